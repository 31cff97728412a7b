// Field extraction from the three bank file formats: positions on Windows-1250 bytes, signs,
// dates, short and wrong-length lines, headers and the direct-debit reasons.
#include <gtest/gtest.h>

#include "common/codepage.h"
#include "payments/bank_formats.h"
#include "tests/payments/bank_file_fixtures.h"

using namespace payments;
using fixtures::FixedRecord;

namespace {

// Tests hand parsers raw Windows-1250 bytes, the same form an imported file gives.
RecordLine bytesLine(const std::string& b) {
    return RecordLine::fromWin1250(b);
}

// The detail row with the given label, or an empty row.
DetailRow rowOf(const std::vector<DetailRow>& rows, const std::string& label) {
    // The first row with a matching label wins.
    for (const auto& r : rows)
        if (r.label == label) return r;
    // The default row has an empty label, which later tests use to show that a row is absent.
    return {};
}

}  // namespace

// Each case writes a 16-byte field at 24–39 into an otherwise blank record: sign, 13 forint
// digits, 2 fillér digits. "+000000001234599" gives forints 0000000012345, which is 12345; the
// fillér 99 is dropped. A non-digit or a blank field gives no amount, and only '-' marks an item
// as outgoing.
TEST(StatementRecord, AmountTakesSignAndWholeForintsOf24To37) {
    struct Case {
        const char* field;  // positions 24–39
        std::optional<tlv::Decimal> amount;
        bool outgoing;
    };
    const Case cases[] = {
        {"+000000001234500", 12345, false},
        {"-000000001234500", -12345, true},
        {"+000000001234599", 12345, false},  // fillér are not part of the amount
        {"+000000000000050", 0, false},
        {"+0000000012X4500", std::nullopt, false},
        {"                ", std::nullopt, false},
        {"+999999999999900", std::nullopt, false},  // past what an amount holds: no wrap
    };
    for (const auto& c : cases) {
        const auto r = parseStatement(bytesLine(FixedRecord(933).raw(24, c.field).bytes()));
        EXPECT_EQ(r.amount, c.amount) << c.field;
        EXPECT_EQ(r.outgoing, c.outgoing) << c.field;
    }
}

// Both items carry both dates, so the chosen deposit date shows the choice follows the sign:
// credit date for money in, debit date for money out. stmRecordId is the item's txId.
TEST(StatementRecord, DepositDateIsCreditDateInAndDebitDateOut) {
    fixtures::StatementItem in;
    in.forints = 12345;
    in.creditDate = "20240315";
    in.debitDate = "20240316";
    fixtures::StatementItem out = in;
    out.forints = -12345;

    const auto vin = depositValuesOf(BankFormat::Statement, bytesLine(statementLine(in)), {});
    EXPECT_EQ(vin.amount, 12345);
    EXPECT_EQ(vin.depositDate, (tlv::Date{2024, 3, 15}));
    EXPECT_EQ(vin.stmRecordId, "000000000000001");

    const auto vout = depositValuesOf(BankFormat::Statement, bytesLine(statementLine(out)), {});
    EXPECT_EQ(vout.amount, -12345);
    EXPECT_EQ(vout.depositDate, (tlv::Date{2024, 3, 16}));
}

// Valid dates list as YYYY.MM.DD. 2023 has no 29 February, so the valid debit date is used
// instead. When neither date is valid, the result is "-" and depositValuesOf gives no date rather
// than a made-up one.
TEST(StatementRecord, InvalidValueDatesGiveDashNeverABogusDate) {
    struct Case {
        const char* credit;
        const char* debit;
        const char* listDate;
    };
    const Case cases[] = {
        {"20240229", "", "2024.02.29"},          // leap day
        {"20230229", "20230301", "2023.03.01"},  // no such day: falls back to the debit date
        {"20241301", "", "-"},
        {"2024031 ", "", "-"},
        {"20240A15", "00000000", "-"},
        {"", "", "-"},
    };
    for (const auto& c : cases) {
        fixtures::StatementItem it;
        it.forints = 100;
        it.creditDate = c.credit;
        it.debitDate = c.debit;
        const auto r = parseStatement(bytesLine(statementLine(it)));
        EXPECT_EQ(r.listDate(), c.listDate) << c.credit << "/" << c.debit;
    }
    fixtures::StatementItem bad;
    bad.forints = 100;
    bad.creditDate = "20241301";
    EXPECT_FALSE(depositValuesOf(BankFormat::Statement, bytesLine(statementLine(bad)), {})
                     .depositDate.has_value());
}

// The name is longer than the 35-byte first name field, so it flows into the next field. The first
// 35 letters, "Őrszigethy Árpádné Ügyvédi Iroda Kf", are what row "A megbízó neve 1" must show.
TEST(StatementRecord, AccentedPayerNameDoesNotMoveLaterFields) {
    fixtures::StatementItem it;
    it.forints = 4990;
    it.payerName = "Őrszigethy Árpádné Ügyvédi Iroda Kft. Székesfehérvár";
    it.remittance = "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP díj IDS10047116";
    it.creditDate = "20240315";
    it.debitDate = "20240318";
    const std::string bytes = statementLine(it);
    ASSERT_EQ(bytes.size(), 933u);
    // As the database keeps it: UTF-8, where each accented letter takes two bytes.
    const std::string stored = tlv::fromWin1250(bytes);
    // Every accented letter adds a byte in UTF-8, so the stored form is longer.
    ASSERT_GT(stored.size(), 933u + 20);

    // Both forms must give identical fields, so RecordLine must count positions in Windows-1250
    // bytes even when built from UTF-8.
    for (const RecordLine& line : {RecordLine::fromWin1250(bytes), RecordLine::fromUtf8(stored)}) {
        const auto r = parseStatement(line);
        EXPECT_EQ(r.payerName, it.payerName);
        EXPECT_EQ(r.remittance, it.remittance);
        EXPECT_EQ(r.amount, 4990);
        EXPECT_EQ(r.creditValueDate, (tlv::Date{2024, 3, 15}));
        EXPECT_EQ(r.debitValueDate, (tlv::Date{2024, 3, 18}));
        EXPECT_FALSE(hasWrongLength(BankFormat::Statement, line));
        const auto rows = detailRows(BankFormat::Statement, line);
        EXPECT_EQ(rowOf(rows, "A jóváírás értéknapja").value, "20240315");
        EXPECT_EQ(rowOf(rows, "A terhelés értéknapja").value, "20240318");
        EXPECT_EQ(rowOf(rows, "A megbízó neve 1").value, "Őrszigethy Árpádné Ügyvédi Iroda Kf");
    }
}

// Fields past the end come back empty and a field the line only partly covers is cut. For the
// 30-byte line, field(9, 23) has 30 - 8 = 22 bytes left, capped at the field's 15; for "12", none.
// The 870-byte line stops before the debit date at 919, so there is no debit value date. Every one
// of these lines is flagged as the wrong length.
TEST(StatementRecord, ShortLineGivesEmptyFieldsAndIsFlagged) {
    for (const std::string& b : {std::string(), std::string("12"), std::string(30, '1'),
                                 FixedRecord(933).bytes().substr(0, 870)}) {
        const auto line = bytesLine(b);
        EXPECT_EQ(line.field(920, 940), "");
        EXPECT_EQ(line.field(9, 23).size(), b.size() > 8 ? std::min<size_t>(b.size() - 8, 15) : 0);
        const auto r = parseStatement(line);
        EXPECT_FALSE(r.debitValueDate.has_value());
        EXPECT_EQ(r.listDate(), "-");
        EXPECT_TRUE(hasWrongLength(BankFormat::Statement, line));
    }
    // Line index 3 is past any header. A five-byte line with the "12" type and a blank line count
    // as Empty, while a 40-byte line with no type code counts as Data.
    EXPECT_EQ(classifyLine(BankFormat::Statement, 3, bytesLine("12ABC")), LineKind::Empty);
    EXPECT_EQ(classifyLine(BankFormat::Statement, 3, bytesLine("   \t ")), LineKind::Empty);
    EXPECT_EQ(classifyLine(BankFormat::Statement, 3, bytesLine(std::string(40, 'x'))),
              LineKind::Data);
}

// The order amount is the sign plus the 13 digits of 24–37. The final credit amount spans 852–867
// and keeps the two fillér digits, hence 16 characters and the note about two decimals.
TEST(StatementRecord, DetailRowsSkipBlankFieldsAndExplainAmounts) {
    fixtures::StatementItem it;
    it.forints = 12345;
    it.payerName = "Kiss Béla";
    const auto rows = detailRows(BankFormat::Statement, bytesLine(statementLine(it)));
    const auto amount = rowOf(rows, "A megbízás összege");
    EXPECT_EQ(amount.value, "+0000000012345");
    const auto credit = rowOf(rows, "A jóváírás végső összege");
    EXPECT_EQ(credit.value, "+000000001234500");
    EXPECT_EQ(credit.note, "12345 Ft - 2 tizedes, tizedesvessző nélkül");
    EXPECT_EQ(rowOf(rows, "Rekordtípus").note, "\"12\" (minden adatrekordban állandó)");
    // The payer's name fields 2–4, the debit side and the country codes are blank.
    EXPECT_EQ(rowOf(rows, "A megbízó neve 2").label, "");
    EXPECT_EQ(rowOf(rows, "A terhelés végső összege").label, "");
    EXPECT_EQ(rowOf(rows, "Jogcímkód").label, "");
    // Blank fields produce no row at all, so no returned row has an empty value.
    for (const auto& r : rows) EXPECT_FALSE(r.value.empty()) << r.label;
}

// In every format the catalogue must start at position 1, run without gaps or overlaps and have no
// empty field. When the format has a fixed record length, the last field must end exactly there.
TEST(StatementCatalogue, FieldsTileTheWholeRecord) {
    for (auto f : {BankFormat::Statement, BankFormat::DirectDebit, BankFormat::PostalCheque}) {
        int next = 1;
        for (const auto& d : fieldCatalogue(f)) {
            EXPECT_EQ(d.from, next) << d.label;
            EXPECT_GE(d.to, d.from) << d.label;
            next = d.to + 1;
        }
        if (recordLength(f)) {
            EXPECT_EQ(next - 1, *recordLength(f));
        }
    }
}

// Reason "NO" comes with blank dates. The long text names the date source, and the archive text
// leaves it out.
TEST(DirectDebitRecord, NoAnswerReasonHasLongAndShortText) {
    fixtures::DirectDebitItem it;
    it.forints = 3500;
    it.reason = "NO";
    it.answerDate = "";
    it.debitDate = "";
    it.subId = 4711;
    const auto line = bytesLine(directDebitLine(it));
    const auto r = parseDirectDebit(line);
    EXPECT_TRUE(r.item);
    EXPECT_FALSE(r.collected());
    EXPECT_EQ(r.reasonCode, "NO");
    EXPECT_EQ(r.subId, 4711);
    EXPECT_EQ(r.amount, 3500);
    EXPECT_EQ(reasonText(r.reasonCode),
              "NO Banktól nem érkezett válasz (Dátum: helyi feldolgozás dátum)");
    EXPECT_EQ(reasonArchiveText(r.reasonCode), "NO Banktól nem érkezett válasz");
    // No debit date: the deposit takes the day of the import.
    const tlv::Date today{2024, 4, 2};
    // With no debit date, the deposit falls back to the import day passed in. Direct-debit items
    // give no statement record id.
    const auto v = depositValuesOf(BankFormat::DirectDebit, line, today);
    EXPECT_EQ(v.depositDate, today);
    EXPECT_EQ(v.amount, 3500);
    EXPECT_EQ(v.stmRecordId, "");
    EXPECT_EQ(rowOf(detailRows(BankFormat::DirectDebit, line),
                    "A tételre vonatkozó, címzett bank általi visszajelzés-információ")
                  .note,
              "NO Banktól nem érkezett válasz (Dátum: helyi feldolgozás dátum)");
}

TEST(DirectDebitRecord, CollectedAndRejectedItems) {
    fixtures::DirectDebitItem ok;
    ok.forints = 4200;
    ok.subId = 123;
    ok.debitDate = "20240312";
    const auto r = parseDirectDebit(bytesLine(directDebitLine(ok)));
    EXPECT_TRUE(r.collected());
    EXPECT_EQ(r.customerRef, "ID000123");
    EXPECT_EQ(r.subId, 123);
    // The debit date is used, not the import day given as fallback.
    EXPECT_EQ(r.depositDate({2024, 4, 2}), (tlv::Date{2024, 3, 12}));

    fixtures::DirectDebitItem garbled = ok;
    // A garbled debit date yields no deposit date at all; the import-day fallback applies only to
    // a blank date.
    garbled.debitDate = "2024AB12";
    EXPECT_FALSE(parseDirectDebit(bytesLine(directDebitLine(garbled)))
                     .depositDate({2024, 4, 2})
                     .has_value());

    EXPECT_EQ(reasonText("50"), "50 Fedezethiány");
    EXPECT_EQ(reasonArchiveText("50"), "50 Fedezethiány");
    // An unknown code comes back as the bare code.
    EXPECT_EQ(reasonText("77"), "77");
    // Each listed text starts with its code and a space, the form shared by reasonText's results.
    for (const auto& reason : directDebitReasons())
        EXPECT_EQ(std::string(reason.text).substr(0, 3), std::string(reason.code) + " ");
}

// Line index 0 is the header, whose date is shown with a trailing dot. The "03" closing line is
// Other. A bare "02" still counts as Data, but it parses without a subscriber id.
TEST(DirectDebitFile, OnlyItemLinesAreData) {
    const auto header = bytesLine(fixtures::directDebitHeader("20240312"));
    EXPECT_EQ(classifyLine(BankFormat::DirectDebit, 0, header), LineKind::Header);
    EXPECT_EQ(readHeader(BankFormat::DirectDebit, header).dateText, "2024.03.12.");
    EXPECT_EQ(classifyLine(BankFormat::DirectDebit, 1, bytesLine(fixtures::directDebitLine({}))),
              LineKind::Data);
    EXPECT_EQ(
        classifyLine(BankFormat::DirectDebit, 2, bytesLine(fixtures::directDebitTrailer(1, 0))),
        LineKind::Other);
    EXPECT_EQ(classifyLine(BankFormat::DirectDebit, 2, bytesLine("02")), LineKind::Data);
    EXPECT_FALSE(parseDirectDebit(bytesLine("02")).subId.has_value());
}

TEST(PostalChequeRecord, SubscriberIdDatesAndAmount) {
    fixtures::PostalChequeItem it;
    it.subId = 4711;
    it.forints = 7990;
    it.paidYymmdd = "240315";
    it.paidYyyymmdd = "20240315";
    it.postalId = "PST0000000004711";
    const std::string bytes = postalChequeLine(it);
    ASSERT_EQ(bytes.size(), 127u);
    // Bytes 54–59 hold the six digits of the id inside the right-aligned code that ends at 60.
    ASSERT_EQ(bytes.substr(53, 6), "004711");
    const auto line = bytesLine(bytes);
    const auto r = parsePostalCheque(line);
    EXPECT_EQ(r.subId, 4711);
    EXPECT_EQ(r.payerCode, "000000000000000010047116");
    EXPECT_EQ(r.amount, 7990);
    // The payment date here is read from the short paid date, since both forms agree.
    EXPECT_EQ(r.paymentDate, (tlv::Date{2024, 3, 15}));
    EXPECT_EQ(r.stmRecordId, "PST0000000004711");
    EXPECT_FALSE(hasWrongLength(BankFormat::PostalCheque, line));

    // The amount waits for the booking; the deposit date is the long payment date.
    const auto v = depositValuesOf(BankFormat::PostalCheque, line, {2024, 4, 2});
    EXPECT_EQ(v.stmRecordId, "PST0000000004711");
    EXPECT_FALSE(v.amount.has_value());
    EXPECT_EQ(v.depositDate, (tlv::Date{2024, 3, 15}));

    const auto rows = detailRows(BankFormat::PostalCheque, line);
    EXPECT_EQ(rowOf(rows, "Befizető azonosító").note, "Jobbra ütköztetve: ID004711");
    EXPECT_EQ(rowOf(rows, "Befizetés kelte").value, "240315");

    // No 31 February, so the date is invalid and dateText shows "-".
    it.paidYymmdd = "240231";
    EXPECT_EQ(dateText(parsePostalCheque(bytesLine(postalChequeLine(it))).paymentDate), "-");
}

// A postal-cheque header must be exactly 127 bytes: shorter, longer and empty headers all get the
// error flag, and the date is still read when present. A statement header that is too short or has
// a bad date shows "-" as its date, but it never gets the flag text.
TEST(FileHeader, WrongLengthAndDates) {
    struct Case {
        BankFormat format;
        std::string line;
        bool lengthOk;
        std::string flag;
        std::string dateText;
    };
    const std::string longHeader = fixtures::postalChequeHeader("240318") + "X";
    const Case cases[] = {
        {BankFormat::PostalCheque, fixtures::postalChequeHeader("240318"), true, "", "2024.03.18."},
        {BankFormat::PostalCheque, fixtures::postalChequeHeader("240318", 126), false,
         " #HIBA (Elso sor nem 127 chr hosszú)", "2024.03.18."},
        {BankFormat::PostalCheque, longHeader, false, " #HIBA (Elso sor nem 127 chr hosszú)",
         "2024.03.18."},
        {BankFormat::PostalCheque, "", false, " #HIBA (Elso sor nem 127 chr hosszú)", "-"},
        {BankFormat::Statement, fixtures::statementHeader("6550000110001234", "20240315"), true, "",
         "2024.03.15."},
        {BankFormat::Statement, fixtures::statementHeader("6550000110001234", "20240315", 90),
         false, "", "-"},
        {BankFormat::Statement, fixtures::statementHeader("6550000110001234", "20241315"), true, "",
         "-"},
    };
    for (const auto& c : cases) {
        const auto h = readHeader(c.format, bytesLine(c.line));
        EXPECT_EQ(h.lengthOk, c.lengthOk) << c.line.size();
        EXPECT_EQ(h.flag, c.flag) << c.line.size();
        EXPECT_EQ(h.dateText, c.dateText) << c.line.size();
    }
    // The 128-byte header also counts as the wrong length in a line check.
    EXPECT_TRUE(hasWrongLength(BankFormat::PostalCheque, bytesLine(longHeader)));
}

// The bank is chosen by matching the account in the statement header against the configured
// numbers.
TEST(FileHeader, StatementBankFromAccountNumbers) {
    StatementAccounts a;
    a.daski = "1111111122222222";
    a.kavora = "3333333344444444";
    a.kelmar2 = "5555555566666666";
    a.otp = "1177301699999999";
    a.otpBranchPrefix = "11773016";
    auto bankOf = [&](const std::string& account) {
        return statementBankOf(bytesLine(fixtures::statementHeader(account, "20240315")), a);
    };
    EXPECT_EQ(bankOf("1111111122222222"), "DASKI TKSZ");
    EXPECT_EQ(bankOf("5555555566666666"), "KELMÁR TKSZ");
    EXPECT_EQ(bankOf("3333333344444444"), "KAVORA TKSZ");
    EXPECT_EQ(bankOf("Daski 1177301699999999"), "OTP");  // later tests win
    // Numbers left unset in StatementAccounts match no account.
    EXPECT_EQ(bankOf("9999999999999999"), "");           // unset numbers match nothing
    // The export check matches on the branch prefix at the start of the account.
    EXPECT_EQ(otpExportBankOf(bytesLine(fixtures::statementHeader("117730160000", "20240315")), a),
              "OTP");
    EXPECT_EQ(otpExportBankOf(bytesLine("11773016"), StatementAccounts{}), "");
}

TEST(BankFile, LinesEndAtLineFeedAndCtrlZEndsTheFile) {
    fixtures::StatementItem it;
    it.payerName = "Ács Ödön";
    const std::vector<std::string> lines = {fixtures::statementHeader("1", "20240315"),
                                            statementLine(it), statementLine(it)};
    // splitBankFile must undo bankFile for CR LF and LF line ends, with and without the closing
    // Ctrl-Z.
    for (auto style : {fixtures::FileStyle{fixtures::Eol::CrLf, true},
                       fixtures::FileStyle{fixtures::Eol::Lf, false},
                       fixtures::FileStyle{fixtures::Eol::Lf, true}}) {
        EXPECT_EQ(splitBankFile(fixtures::bankFile(lines, style)), lines);
    }
    // Everything after the Ctrl-Z is dropped.
    const std::string withCtrlZ = fixtures::bankFile(lines) + "garbage after the mark\r\n";
    EXPECT_EQ(splitBankFile(withCtrlZ), lines);
    // A last line with no line end is still returned.
    EXPECT_EQ(splitBankFile("a\r\nb"), (std::vector<std::string>{"a", "b"}));
    // The file is Windows-1250: one byte per accented letter.
    EXPECT_NE(fixtures::bankFile(lines).find("\xc1"
                                             "cs \xd6"
                                             "d\xf6"
                                             "n"),
              std::string::npos);
}

// Source ids map to formats, and an unknown id gives nullptr. The type text's length is counted in
// UTF-8 code points with tlv::utf8Length, not in bytes.
TEST(BankSources, FormatsAndLabels) {
    EXPECT_EQ(findBankSource(12)->format, BankFormat::Statement);
    EXPECT_EQ(findBankSource(13)->format, BankFormat::DirectDebit);
    EXPECT_EQ(findBankSource(14)->format, BankFormat::PostalCheque);
    EXPECT_EQ(findBankSource(1), nullptr);
    EXPECT_EQ(findBankSourceByLabel("KELMÁR TKSZ")->bankId, 3);
    EXPECT_EQ(tlv::utf8Length(findBankSource(3)->tipus), 6u);
}
