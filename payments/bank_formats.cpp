/*
 * Holds the fixed tables for the three delivery formats: the deposit sources, one field layout per
 * format and the direct-debit reasons. Every record is read at 1-based, inclusive positions
 * through RecordLine. An import classifies each line with classifyLine and reads the first line
 * with readHeader. It names a statement's bank by matching the header against the configured
 * account numbers, then turns each data line into DepositValues via the format's parse function.
 * detailRows walks the same catalogue that defines those positions and builds each row's note in
 * noteOf.
 */
#include "payments/bank_formats.h"

#include <algorithm>

#include "common/codepage.h"
#include "common/text.h"
#include "common/workdir.h"

namespace payments {

// ---- Sources ---------------------------------------------------------------------------

const std::vector<BankSource>& bankSources() {
    // Built once on the first call; the returned reference and the pointers the find functions
    // hand out into it stay valid for the rest of the program.
    static const std::vector<BankSource> v = {
        {2, "DASKI TKSZ", BankFormat::Statement, "dask", "DASKI ", "DASKI TKSZ"},
        {3, "KELMÁR TKSZ", BankFormat::Statement, "kelmar", "KELMÁR", "KELMÁR TKSZ"},
        {4, "VARNOKVIDÉKE TKSZ", BankFormat::Statement, "varnok", "VARNOK", "VARNOKVIDÉKE TKSZ"},
        {5, "KAVORA TKSZ", BankFormat::Statement, "kavora", "KAVORA", "KAVORA TKSZ"},
        {11, "UGIRO DASK", BankFormat::DirectDebit, "ugiro_dask", "UGIRO ", "UGIRO DASK"},
        {12, "OTP", BankFormat::Statement, "otp", "OTP", "OTP"},
        {13, "UGIRO OTP", BankFormat::DirectDebit, "ugiro_otp", "UGROTP", "UGIRO OTP"},
        {14, "SÁRGA CSEKK", BankFormat::PostalCheque, "sarga_csekk", "SCSEKK", "SÁRGA CSEKK"},
    };
    return v;
}

// Linear scan returning the first match; an id absent from the table, such as 1 or 6, gives
// nullptr.
const BankSource* findBankSource(int bankId) {
    for (const auto& s : bankSources())
        if (s.bankId == bankId) return &s;
    return nullptr;
}

// Compares bytes exactly, accents included, so "KELMAR TKSZ" finds nothing while "KELMÁR TKSZ"
// finds bank 3.
const BankSource* findBankSourceByLabel(std::string_view label) {
    for (const auto& s : bankSources())
        if (label == s.label) return &s;
    return nullptr;
}

// ---- Field catalogue -------------------------------------------------------------------

namespace {

constexpr const char* kUnused = "Üres/nem használt mező";
constexpr const char* kYmd = "ÉÉÉÉHHNN";
constexpr const char* kFinalAmount = " Ft - 2 tizedes, tizedesvessző nélkül";

// The last field ends at 933, which is the statement length recordLength reports.
const std::vector<FieldDef> kStatement = {
    {1, 2, "Rekordtípus", "\"12\" (minden adatrekordban állandó)"},
    {3, 8, "Tranzakciótípus", "Bankfüggő!"},
    {9, 23, "A tranzakció banki azonosítója", ""},
    // Sign, 13 digits of forints, 2 of fillér: only the forints are shown and stored.
    {24, 39, "A megbízás összege", "", NoteKind::Fixed, 0, 0, 24, 37},
    {40, 42, "A megbízás devizaneme", ""},
    {43, 77, "A megbízó bankja 1", ""},
    {78, 112, "A megbízó bankja 2", ""},
    {113, 147, "A megbízó bankja 3", ""},
    {148, 182, "A megbízó bankja 4", ""},
    {183, 217, "A megbízó neve 1", ""},
    {218, 252, "A megbízó neve 2", ""},
    {253, 287, "A megbízó neve 3", ""},
    {288, 322, "A megbízó neve 4", ""},
    {323, 356, "A megbízó számlaszáma", ""},
    {357, 391, "Közlemény 1", ""},
    {392, 426, "Közlemény 2", ""},
    {427, 461, "Közlemény 3", ""},
    {462, 496, "Közlemény 4", ""},
    {497, 531, "A kedvezményezett bankja 1", ""},
    {532, 566, "A kedvezményezett bankja 2", ""},
    {567, 601, "A kedvezményezett bankja 3", ""},
    {602, 636, "A kedvezményezett bankja 4", ""},
    {637, 671, "A kedvezményezett neve 1", ""},
    {672, 706, "A kedvezményezett neve 2", ""},
    {707, 741, "A kedvezményezett neve 3", ""},
    {742, 776, "A kedvezményezett neve 4", ""},
    {777, 810, "A kedvezményezett számlaszáma", ""},
    {811, 816, "Bizonylatszám", ""},
    {817, 824, "Határidő", "Csak határidős inkasszó esetén"},
    {825, 848, "A jóváírás számlaszáma", ""},
    {849, 851, "A jóváírás devizaneme", ""},
    {852, 867, "A jóváírás végső összege", kFinalAmount, NoteKind::AfterForints, 852, 865},
    {868, 875, "A jóváírás értéknapja", kYmd},
    {876, 899, "A terhelés számlaszáma", ""},
    {900, 902, "A terhelés devizaneme", ""},
    {903, 918, "A terhelés végső összege", kFinalAmount, NoteKind::AfterForints, 903, 916},
    {919, 926, "A terhelés értéknapja", kYmd},
    {927, 928, "Megbízó országkód", kUnused},
    {929, 930, "Kedvezményezett országkód", kUnused},
    {931, 933, "Jogcímkód", kUnused},
};

// The last field ends at 126, yet recordLength fixes no length for this format, so hasWrongLength
// never flags these lines.
const std::vector<FieldDef> kDirectDebit = {
    {1, 2, "Tétel típus", "02"},
    {3, 8, "Tételsorszám",
     "A tétel eredeti, csoportos megbízás üzeneten belüli (T211 mezőjén jelzett) sorszáma"},
    {9, 18, "Összeg", "Megegyezik az eredeti tétel T213 mezőjének értékével"},
    {19, 26, "Az eredeti tétel feldolgozási dátuma", ""},
    {27, 28, "A tételre vonatkozó, címzett bank általi visszajelzés-információ", "",
     NoteKind::ReasonText},
    {29, 36, "A válasz feldolgozási dátuma", ""},
    {37, 44, "Ügyfélszámla terhelési dátuma", ""},
    {45, 73, "A válasz hivatkozási dátuma", ""},
    {74, 102, "Az eredeti BZSR hivatkozási kód", ""},
    {103, 126, "Ügyfélazonosító", ""},
};

// The last field ends at 127, matching the postal record length and the header check in
// readHeader.
const std::vector<FieldDef> kPostalCheque = {
    {1, 6, "Feldolgozás kelte", "ÉÉHHNN"},
    {7, 30, "Kedvezményezett számlaszám", "Balra igazítva"},
    {31, 36, "Tételrekord sorszáma", ""},
    // The payer code ends in the 8-digit subscriber code: 54–59 is the subscriber id.
    {37, 60, "Befizető azonosító", "Jobbra ütköztetve: ID", NoteKind::BeforeField, 54, 59},
    {61, 61, "Hibajel", ""},
    {62, 70, "Befizetett összeg", ""},
    {71, 74, "Felvevő postahivatal azonosítója", ""},
    {75, 80, "Befizetés kelte", "ÉÉHHNN"},
    {81, 82, "Tranzakciókód", ""},
    {83, 85, "Gyártó kód", ""},
    {86, 93, "Bizonylatsorszám", ""},
    {94, 95, "Output kód", "31 v. 32"},
    {96, 111, "A postai rendszer egyedi belső azonosítója", ""},
    {112, 119, "Feldolgozás kelte", kYmd},
    {120, 127, "Befizetés kelte", kYmd},
};

}  // namespace

// PostalCheque breaks out of the switch and takes the return below. An enum value outside the
// three named ones therefore also gets the postal table.
const std::vector<FieldDef>& fieldCatalogue(BankFormat format) {
    switch (format) {
        case BankFormat::Statement:
            return kStatement;
        case BankFormat::DirectDebit:
            return kDirectDebit;
        case BankFormat::PostalCheque:
            break;
    }
    return kPostalCheque;
}

std::optional<int> recordLength(BankFormat format) {
    switch (format) {
        case BankFormat::Statement:
            return 933;
        case BankFormat::PostalCheque:
            return 127;
        case BankFormat::DirectDebit:
            break;
    }
    return std::nullopt;
}

// ---- Lines and headers -----------------------------------------------------------------

LineKind classifyLine(BankFormat format, int index, const RecordLine& line) {
    if (index == 0) return LineKind::Header;
    if (tlv::trim(line.win1250()).empty()) return LineKind::Empty;
    // In direct-debit files only lines starting with "02" are data, and every other non-blank line
    // is Other. In the other formats, a non-blank line shorter than 10 characters is treated as
    // Empty.
    if (format == BankFormat::DirectDebit)
        return line.bytes(1, 2) == "02" ? LineKind::Data : LineKind::Other;
    return line.length() < 10 ? LineKind::Empty : LineKind::Data;
}

bool hasWrongLength(BankFormat format, const RecordLine& line) {
    const auto len = recordLength(format);
    // Always false for direct debit, which has no length. A 932-character statement line gives
    // true.
    return len && line.length() != *len;
}

namespace {

FileHeader headerWithDate(std::optional<tlv::Date> date, bool lengthOk) {
    FileHeader h;
    h.date = date;
    // Appends a period to the date's text; an unreadable date shows as "-".
    h.dateText = date ? date->text() + "." : "-";
    h.lengthOk = lengthOk;
    return h;
}

}  // namespace

FileHeader readHeader(BankFormat format, const RecordLine& first) {
    switch (format) {
        case BankFormat::Statement:
            // The date sits at 86–93 (yyyymmdd). lengthOk only asks that the line reach position
            // 93, so a longer header still passes. Direct-debit headers work the same way with
            // 23–30.
            return headerWithDate(parseYyyymmdd(first.bytes(86, 93)), first.length() >= 93);
        case BankFormat::DirectDebit:
            return headerWithDate(parseYyyymmdd(first.bytes(23, 30)), first.length() >= 30);
        case BankFormat::PostalCheque:
            break;
    }
    // Every line of a postal file, the header too, is 127 characters; the length is taken
    // of the trimmed line, so a header cut short or padded out both show.
    const bool ok = tlv::trim(first.win1250()).size() == 127;
    FileHeader h = headerWithDate(parseYymmdd(first.bytes(1, 6)), ok);
    // Only postal headers ever get a flag.
    if (!ok) h.flag = " #HIBA (Elso sor nem 127 chr hosszú)";
    return h;
}

namespace {

// Keeps the digits only, so a setting written as "11773016-12345678" becomes "1177301612345678".
// The header must then hold those digits contiguously.
std::string digitsOnly(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

// An unset account number must not match every header.
bool holds(const RecordLine& header, const std::string& account) {
    return !account.empty() && header.win1250().find(account) != std::string::npos;
}

}  // namespace

StatementAccounts StatementAccounts::fromInstallSettings() {
    // Each setting passes through digitsOnly, so an empty or digit-free setting becomes "" and,
    // through holds(), never matches.
    auto get = [](const char* key) { return digitsOnly(tlv::InstallSettings::get(key)); };
    StatementAccounts a;
    a.daski = get("BANK_ACCOUNT_DASKI");
    a.kavora = get("BANK_ACCOUNT_KAVORA");
    a.kelmar1 = get("BANK_ACCOUNT_KELMAR1");
    a.kelmar2 = get("BANK_ACCOUNT_KELMAR2");
    a.varnok = get("BANK_ACCOUNT_VARNOK");
    a.otp = get("BANK_ACCOUNT_OTP");
    a.otpBranchPrefix = get("OTP_BRANCH_PREFIX");
    return a;
}

std::string statementBankOf(const RecordLine& header, const StatementAccounts& a) {
    // Later tests override earlier ones.
    std::string bank;
    // The literal "Daski" match is case-sensitive and needs no account setting.
    if (holds(header, a.daski) || header.win1250().find("Daski") != std::string::npos)
        bank = "DASKI TKSZ";
    if (holds(header, a.kavora)) bank = "KAVORA TKSZ";
    if (holds(header, a.kelmar1) || holds(header, a.kelmar2)) bank = "KELMÁR TKSZ";
    if (holds(header, a.varnok)) bank = "VARNOKVIDÉKE TKSZ";
    if (holds(header, a.otp)) bank = "OTP";
    // For example, a header holding both the DASKI and the OTP account gives "OTP", because the
    // OTP test runs last. A header matching nothing gives "".
    return bank;
}

std::string otpExportBankOf(const RecordLine& header, const StatementAccounts& a) {
    return holds(header, a.otpBranchPrefix) ? "OTP" : "";
}

// ---- Records ---------------------------------------------------------------------------

namespace {

std::optional<tlv::RowId> parseId(std::string_view s) {
    const std::string t = tlv::trim(s);
    // Only trimmed all-digit text is accepted: " 000123" gives 123, while "12a" or a blank field
    // gives nullopt.
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(t);
}

std::string trimmed(const RecordLine& l, int from, int to) {
    return tlv::trim(l.field(from, to));
}

}  // namespace

std::optional<tlv::Date> StatementRecord::depositDate() const {
    // A negative amount selects the debit value date. An unreadable amount (nullopt) falls to the
    // credit value date.
    return amount && amount->isNegative() ? debitValueDate : creditValueDate;
}

std::string StatementRecord::listDate() const {
    // Unlike depositDate, this prefers the credit value date whatever the sign, and falls back to
    // the debit value date only when the credit one is unreadable.
    return dateText(creditValueDate ? creditValueDate : debitValueDate);
}

StatementRecord parseStatement(const RecordLine& l) {
    StatementRecord r;
    r.transactionType = trimmed(l, 3, 8);
    r.stmRecordId = trimmed(l, 9, 23);
    // The amount is the sign plus 13 forint digits. The fillér at 38–39 is taken only when both
    // characters are digits, and otherwise stays 0.
    r.amount = parseForints(l.bytes(24, 37));
    r.outgoing = l.bytes(24, 24) == "-";
    if (const auto f = l.bytes(38, 39);
        f.size() == 2 && f[0] >= '0' && f[0] <= '9' && f[1] >= '0' && f[1] <= '9')
        r.fillers = (f[0] - '0') * 10 + (f[1] - '0');
    // "-0000000000000" is still an outgoing payment; keep the fillér's sign with it.
    if (r.outgoing) r.fillers = -r.fillers;
    r.currency = trimmed(l, 40, 42);
    // The name and the remittance each span four 35-character fields. They are only right-trimmed,
    // so padding between the parts stays.
    r.payerName = tlv::rtrim(l.field(183, 322));
    r.payerAccount = trimmed(l, 323, 356);
    r.remittance = tlv::rtrim(l.field(357, 496));
    r.creditValueDate = parseYyyymmdd(l.bytes(868, 875));
    r.debitValueDate = parseYyyymmdd(l.bytes(919, 926));
    return r;
}

std::optional<tlv::Date> DirectDebitRecord::depositDate(const tlv::Date& importDay) const {
    // A readable debit date wins; a blank field falls back to the import day; a non-blank but
    // unreadable field gives nullopt.
    if (debitDate) return debitDate;
    if (tlv::trim(debitDateField).empty()) return importDay;
    return std::nullopt;
}

DirectDebitRecord parseDirectDebit(const RecordLine& l) {
    DirectDebitRecord r;
    r.item = l.bytes(1, 2) == "02";
    r.itemNo = trimmed(l, 3, 8);
    r.amount = parseForints(l.bytes(9, 18));
    r.reasonCode = trimmed(l, 27, 28);
    r.answerDate = parseYyyymmdd(l.bytes(29, 36));
    r.debitDateField = std::string(l.bytes(37, 44));
    r.debitDate = parseYyyymmdd(r.debitDateField);
    r.customerRef = trimmed(l, 103, 126);
    // The subscriber id is read from 105–110, which lies inside the customer reference at 103–126.
    r.subId = parseId(l.bytes(105, 110));
    return r;
}

PostalChequeRecord parsePostalCheque(const RecordLine& l) {
    PostalChequeRecord r;
    r.payerCode = trimmed(l, 37, 60);
    // 54–59 lies inside the payer code at 37–60; a non-numeric part there leaves subId empty.
    r.subId = parseId(l.bytes(54, 59));
    r.errorFlag = trimmed(l, 61, 61);
    r.amount = parseForints(l.bytes(62, 70));
    r.paymentDate = parseYymmdd(l.bytes(75, 80));
    r.stmRecordId = trimmed(l, 96, 111);
    r.processedDate = parseYyyymmdd(l.bytes(112, 119));
    r.depositDate = parseYyyymmdd(l.bytes(120, 127));
    return r;
}

DepositValues depositValuesOf(BankFormat format, const RecordLine& line,
                              const tlv::Date& importDay) {
    DepositValues v;
    switch (format) {
        case BankFormat::Statement: {
            // A statement sets all three values; a direct debit leaves stmRecordId empty; a postal
            // cheque leaves amount unset.
            const auto r = parseStatement(line);
            v.stmRecordId = r.stmRecordId;
            v.amount = r.amount;
            v.depositDate = r.depositDate();
            break;
        }
        case BankFormat::DirectDebit: {
            const auto r = parseDirectDebit(line);
            v.amount = r.amount;
            v.depositDate = r.depositDate(importDay);
            break;
        }
        case BankFormat::PostalCheque: {
            // The amount is filled in when the cheque is booked.
            const auto r = parsePostalCheque(line);
            v.stmRecordId = r.stmRecordId;
            v.depositDate = r.depositDate;
            break;
        }
    }
    return v;
}

// ---- Direct-debit reasons --------------------------------------------------------------

const std::vector<DirectDebitReason>& directDebitReasons() {
    static const std::vector<DirectDebitReason> v = {
        {"02", "02 Nem létezo számlaszám", "02 Nem létezo számlaszám"},
        {"03", "03 Megszunt számlaszám", "03 Megszunt számlaszám"},
        {"06", "06 Számlaszám nem értelmezheto", "06 Számlaszám nem értelmezheto"},
        {"10", "10 Érvénytelen név", "10 Érvénytelen név"},
        {"50", "50 Fedezethiány", "50 Fedezethiány"},
        {"51", "51 Nincs felhatalmazás", "51 Nincs felhatalmazás"},
        {"54", "54 Általános visszaküldés", "54 Általános visszaküldés"},
        {"65", "65 Összeghatár túllépés", "65 Összeghatár túllépés"},
        {"99", "99 Egyéb hiba", "99 Egyéb hiba"},
        {"NO", "NO Banktól nem érkezett válasz (Dátum: helyi feldolgozás dátum)",
         "NO Banktól nem érkezett válasz"},
    };
    return v;
}

namespace {

const DirectDebitReason* findReason(std::string_view code) {
    for (const auto& r : directDebitReasons())
        if (code == r.code) return &r;
    return nullptr;
}

}  // namespace

std::string reasonText(std::string_view code) {
    const auto* r = findReason(code);
    // An unknown code comes back as itself, e.g. reasonText("00") is "00".
    return r ? r->text : std::string(code);
}

std::string reasonArchiveText(std::string_view code) {
    const auto* r = findReason(code);
    return r ? r->archiveText : std::string(code);
}

// ---- Record details --------------------------------------------------------------------

std::string detailsHeading(BankFormat format) {
    switch (format) {
        case BankFormat::Statement:
            return "STM rekord";
        case BankFormat::DirectDebit:
            return "UGIRO rekord";
        case BankFormat::PostalCheque:
            break;
    }
    return "Postai sárgacsekk rekord";
}

namespace {

std::string noteOf(const FieldDef& f, const RecordLine& line, const std::string& value) {
    switch (f.kind) {
        case NoteKind::Fixed:
            return f.note;
        case NoteKind::AfterForints: {
            // For example, a final credit amount reads its forints from 852–865 and puts them
            // before kFinalAmount. If they do not parse, the trimmed raw characters are used
            // instead.
            const auto ft = parseForints(line.bytes(f.refFrom, f.refTo));
            return (ft ? ft->toString() : trimmed(line, f.refFrom, f.refTo)) + f.note;
        }
        case NoteKind::BeforeField:
            // The referenced positions are appended as they stand, leading zeros included.
            return f.note + line.field(f.refFrom, f.refTo);
        case NoteKind::ReasonText: {
            const std::string code = tlv::trim(value);
            // Only a known reason code gets a note, so "00" or a blank field yields an empty note
            // rather than the code echoed back.
            return findReason(code) ? reasonText(code) : "";
        }
    }
    // Reached only for a NoteKind value outside the four handled above.
    return f.note;
}

}  // namespace

std::vector<DetailRow> detailRows(BankFormat format, const RecordLine& line) {
    std::vector<DetailRow> rows;
    for (const auto& f : fieldCatalogue(format)) {
        // A zero shownFrom or shownTo means the whole field. The statement amount shows 24–37,
        // leaving out the fillér.
        const int from = f.shownFrom ? f.shownFrom : f.from;
        const int to = f.shownTo ? f.shownTo : f.to;
        const std::string value = tlv::rtrim(line.field(from, to));
        // Blank fields produce no row. The value is only right-trimmed, so leading spaces are
        // kept.
        if (tlv::trim(value).empty()) continue;
        rows.push_back({f.label, value, noteOf(f, line, value)});
    }
    return rows;
}

}  // namespace payments
