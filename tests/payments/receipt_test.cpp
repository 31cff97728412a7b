// The payment receipt: its balance sentence, the rounding line, the layout, and the page as
// a PDF.
#include <gtest/gtest.h>

#include "data/sql.h"
#include "payments/receipt.h"
#include "reports/output.h"
#include "reports/pdf_writer.h"
#include "reports/recording_backend.h"
#include "tests/support/test_db.h"

using namespace payments;
using tlv::Decimal;

// Whole forints, halves away from zero, as every other form of the balance.
TEST(ReceiptTexts, BalanceSentenceInWholeForints) {
    // The session is reset first, so the expected texts do not depend on anything earlier tests in
    // the same process left in it.
    tlv::resetSession();
    const tlv::Date day(2026, 3, 2);
    // The sign word follows the rounded value, not the raw one. -0.40 rounds to 0 and reads as a
    // bare "0 Ft", while -0.50 rounds away from zero to 1 and becomes a debt. 1500.4 gives 1 500
    // and 1500.9 gives 1 501, with a space as the thousands separator.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0 Ft"},
        {"-0.40", "0 Ft"},
        {"0.49", "0 Ft"},
        {"-0.50", "1 Ft TARTOZÁS!"},
        {"-0.75", "1 Ft TARTOZÁS!"},
        {"1500.4", "1 500 Ft túlfizetés!"},
        {"1500.9", "1 501 Ft túlfizetés!"},
        {"-7700", "7 700 Ft TARTOZÁS!"},
        {"-7700.60", "7 701 Ft TARTOZÁS!"},
    };
    // Each case string is parsed and dereferenced without a check, so every entry must be a valid
    // decimal. The day is rendered as 2026.03.02 with the "-n" suffix.
    for (const auto& [balance, tail] : cases)
        EXPECT_EQ(balanceSentence(*Decimal::parse(balance), day),
                  std::string("Az ön egyenlege 2026.03.02-n: ") + tail)
            << balance;
}

// The cash rounding goes to the nearest five. 1232 becomes 1230, a difference of -2, and 1233
// becomes 1235, a difference of +2. An amount already on a five, or a payment of type DASKI rather
// than PTAR, gets an empty line.
TEST(ReceiptTexts, RoundingLineOnlyForCashNotOnFives) {
    tlv::resetSession();
    EXPECT_EQ(roundingText(1232, "PTAR"), "Befizetve: 1 230 Ft, kerekítés: -2 Ft");
    EXPECT_EQ(roundingText(1233, "PTAR"), "Befizetve: 1 235 Ft, kerekítés: 2 Ft");
    EXPECT_EQ(roundingText(1235, "PTAR"), "");
    EXPECT_EQ(roundingText(1232, "DASKI"), "");
    // The stored ISO timestamp is turned into the dotted date with a trailing dot, and the time is
    // kept as it is.
    EXPECT_EQ(creationTimeText("2026-03-02 09:05:07"), "2026.03.02. 09:05:07");
}

namespace {

// The fixture pins the clock at 2026-03-02 10:00:00, and that is the "Nyomtatva" time the receipt
// footer shows further down.
class ReceiptTest : public testsupport::SessionTest {
  protected:
    ReceiptTest()
        : SessionTest({"invoices", "invoices_archive", "subs"},
                      tlv::fromLocal(2026, 3, 2, 10, 0, 0)) {}
    void SetUp() override {
        SessionTest::SetUp();
        tlv::S().PROGNEV = "Dorvik Telvario";
        tlv::S().CEGTOMB = {"Dorvik Kábel Kft.", "7100 Szekszárd, Fő u. 1.", "12345678-2-17",
                            "11700000-12345678", "info@dorvik.hu",           "+36 74 555 123"};
        // Subscriber 8 opens at -5000, so the balance on the receipt starts from a debt.
        ASSERT_FALSE(data::SQL("INSERT INTO subs (id, name, nyitoft) VALUES (8, 'Tóth Éva', -5000)")
                         .NetErr());
        // One invoice of 12700 and one payment of 1232 numbered 55 give a balance of -5000 - 12700
        // + 1232 = -16468. That is the "16 468 Ft TARTOZÁS!" expected on the page.
        ASSERT_FALSE(
            data::SQL("INSERT INTO invoices (sub_id, jel, biz, datum, db, ft, tipus, storno) "
                      "VALUES (8, 'S', '300', '2026-01-31', 1, 12700, 'SZAMLA', ' '), "
                      "(8, 'B', '55', '2026-03-02', 1, 1232, 'PTAR', ' ')")
                .NetErr());
        // The note, the -2 rounding and db_time feed the item line, the rounding line and the
        // footer time checked below.
        ASSERT_FALSE(data::SQL("UPDATE invoices SET megj = 'PÉNZTÁRI BEFIZETÉS', kerekites = -2, "
                               "db_time = '2026-03-02 09:05:07' WHERE biz = '55'")
                         .NetErr());
    }
    // The id of the payment row with this number (the first one).
    static tlv::RowId idOf(const char* biz, const char* table = "invoices") {
        // MIN(id) picks the first row carrying the number, which is why a number shared by two
        // rows needs care in the later tests.
        data::Stmt s("SELECT MIN(id) AS id FROM ");
        // The table name goes in through name() and the number as a bound parameter.
        s.name(table).add(" WHERE jel = 'B' AND biz = ?", biz);
        return data::SQL(s.statement()).FieldGet("id").toInt();
    }
    static void exec(const std::string& sql) { ASSERT_FALSE(data::SQL(sql).NetErr()) << sql; }
};

}  // namespace

TEST_F(ReceiptTest, ReceiptPageFromTheLedgerAndAsPdf) {
    // On failure the lookup's refusal text is streamed, so a broken setup shows why no receipt
    // came back.
    ReceiptLookup found = receiptFor(idOf("55"));
    ASSERT_TRUE(found.receipt) << found.refusal;
    const Receipt* r = &*found.receipt;
    EXPECT_EQ(r->payment.sub_id, 8);
    EXPECT_EQ(r->balance, Decimal(-5000 - 12700 + 1232));
    auto doc = receiptDocument(*r);
    // Each at() call reads the text placed at a given spot on page 1, so these checks pin the
    // layout as well as the wording.
    reports::RecordingBackend rec(*doc);
    EXPECT_EQ(rec.pages(), 1);
    EXPECT_EQ(rec.at(1, 8, 200)->text, "Befizetés");
    EXPECT_EQ(rec.at(1, 15, 200)->text, "Bizonylat száma: 55");
    EXPECT_EQ(rec.at(1, 75, 200)->text, "2026.03.02. 09:05:07    PÉNZTÁRI BEFIZETÉS     1 232  Ft");
    // The amount 1232 is also written out in words.
    EXPECT_EQ(rec.at(1, 82, 200)->text, "Azaz, egyezer-kettőszázharminckettő Ft");
    EXPECT_EQ(rec.at(1, 85, 10)->text, "Az ön egyenlege 2026.03.02-n: 16 468 Ft TARTOZÁS!");
    EXPECT_EQ(rec.at(1, 90, 200)->text, "Befizetve: 1 230 Ft, kerekítés: -2 Ft");
    EXPECT_EQ(rec.at(1, 95, 200)->text, "KÖSZÖNJÜK A BEFIZETÉST !");
    // The footer joins the payment's stored db_time with the fixture's pinned print time.
    EXPECT_EQ(rec.at(1, 280, 10)->text,
              "Befizetve: 2026.03.02. 09:05:07, Nyomtatva: 2026.03.02 10:00:00");
    EXPECT_EQ(rec.rulesAt(1, 80).at(0).width, 0.2);
    EXPECT_EQ(rec.rulesAt(1, 120).size(), 1u);

    // The PDF goes into the test's home directory, and its extracted text must still carry the key
    // lines. ID000008 is subscriber 8 padded with zeros.
    const auto pdf = home.path() / "nyugta.pdf";
    std::string err;
    ASSERT_TRUE(reports::writePdf(*doc, pdf, reports::reportPdfInfo("Befizetés", ""), &err)) << err;
    const std::string text = testsupport::pdfToText(pdf);
    for (const char* want : {"Bizonylat száma: 55", "16 468 Ft TARTOZÁS!",
                             "Befizetve: 1 230 Ft, kerekítés: -2 Ft", "ID000008", "Tóth Éva"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

// Both id 0 and an id with no row refuse with the same "pick a payment" message.
TEST_F(ReceiptTest, PrintsOnTheChosenPrinterOrRefuses) {
    // The recording output captures print jobs and previews; printerChoice is the answer given
    // when a printer is asked for.
    reports::RecordingOutput out;
    EXPECT_FALSE(BEFIZNYOM(0));
    EXPECT_FALSE(BEFIZNYOM(999999));
    EXPECT_EQ(notes.messages(), (std::vector<std::string>{"Válassz nyomtatandó befizetést!",
                                                          "Válassz nyomtatandó befizetést!"}));
    out.printerChoice = "Pénztár";
    ASSERT_TRUE(BEFIZNYOM(idOf("55")));
    ASSERT_EQ(out.printed.size(), 1u);
    EXPECT_EQ(out.printed[0].job.printer, "Pénztár");
    EXPECT_TRUE(out.previews.empty());
    // Moved to the archive by the year-end close: still found there.
    ASSERT_FALSE(data::SQL("INSERT INTO invoices_archive (sub_id, jel, biz, datum, db, ft, tipus, "
                           "storno) VALUES (8, 'B', '12', '2025-05-05', 1, 800, 'PTAR', ' ')")
                     .NetErr());
    // A row in the archive is only found when LedgerTable::Archive is passed. printed[1] is the
    // second job, the one after the first print above.
    ASSERT_TRUE(BEFIZNYOM(idOf("12", "invoices_archive"), billing::LedgerTable::Archive));
    EXPECT_EQ(reports::RecordingBackend(*out.printed[1].doc).at(1, 15, 200)->text,
              "Bizonylat száma: 12");
}

// The clerk picks a payment row: the receipt is of that row, not of the first row that
// happens to carry its number; a number another subscriber's payment carries as well (a
// counter put back) is refused, and a database failure is told as such.
TEST_F(ReceiptTest, TheReceiptIsOfThePickedRowAndRefusesASharedNumber) {
    reports::RecordingOutput out;
    out.printerChoice = "Pénztár";
    exec("INSERT INTO subs (id, name, nyitoft) VALUES (9, 'Kiss Ádám', 0)");
    exec(
        "INSERT INTO invoices (sub_id, jel, biz, datum, db, ft, tipus, storno) VALUES "
        "(8, 'B', '56', '2026-03-02', 1, 2000, 'PTAR', ' ')");
    // Payment 56 is a second row of the same subscriber, and the receipt must show 56 and its own
    // 2000, not row 55.
    ReceiptLookup second = receiptFor(idOf("56"));
    ASSERT_TRUE(second.receipt);
    EXPECT_EQ(second.receipt->payment.biz, "56");
    EXPECT_EQ(second.receipt->payment.gross(), Decimal(2000));

    // Number 55 is stored once more, for another subscriber: neither row gets a receipt.
    exec(
        "INSERT INTO invoices (sub_id, jel, biz, datum, db, ft, tipus, storno) VALUES "
        "(9, 'B', '55', '2026-03-02', 1, 700, 'PTAR', ' ')");
    // Each of the two rows carrying 55 is picked by its subscriber, and both are refused with the
    // same message, hence two notes.
    for (int sub : {8, 9})
        EXPECT_FALSE(BEFIZNYOM(
            data::SQL(data::sqlf("SELECT id FROM invoices WHERE biz = '55' AND sub_id = ?", sub))
                .FieldGet("id")
                .toInt()));
    EXPECT_TRUE(out.printed.empty());
    ASSERT_EQ(notes.messages().size(), 2u);
    for (const std::string& m : notes.messages())
        EXPECT_EQ(m,
                  "A(z) 55 bizonylatszámot más előfizető befizetése is viseli, ezért a nyugta "
                  "nem nyomtatható. Javíttassa a bizonylatszámokat!");

    // The ledger cannot be read: not "pick a payment".
    const tlv::RowId id = idOf("56");
    // The table is renamed back right after the call, before any check, so the following lines and
    // the teardown still find the ledger.
    exec("RENAME TABLE invoices TO invoices_olvashatatlan");
    const bool printed = BEFIZNYOM(id);
    exec("RENAME TABLE invoices_olvashatatlan TO invoices");
    EXPECT_FALSE(printed);
    ASSERT_EQ(notes.messages().size(), 3u);
    // rfind with position 0 is a prefix test; the rest of the message carries the database's own
    // error text.
    EXPECT_EQ(notes.messages()[2].rfind(
                  "A befizetés nem olvasható az adatbázisból, a nyugta nem készült el: ", 0),
              0u)
        << notes.messages()[2];
    EXPECT_TRUE(out.printed.empty());
}

// The balance line of the receipt from the database: the same whole forints as everywhere.
TEST_F(ReceiptTest, BalanceLineInWholeForintsFromTheDatabase) {
    // Each opening balance plus the 100 payment gives the raw balance. -100.40 gives -0.40, which
    // is 0. -100.50 gives -0.50, which is a debt of 1. -7800.60 gives -7700.60, which is a debt of
    // 7 701.
    const std::pair<const char*, const char*> cases[] = {
        {"-100.40", "0 Ft"}, {"-100.50", "1 Ft TARTOZÁS!"}, {"-7800.60", "7 701 Ft TARTOZÁS!"}};
    // Subscribers 21 to 23 get numbers 121 to 123, each unique, so no case meets the shared-number
    // refusal.
    long long sub = 20;
    for (const auto& [nyito, tail] : cases) {
        SCOPED_TRACE(nyito);
        ++sub;
        exec("INSERT INTO subs (id, name, nyitoft) VALUES (" + std::to_string(sub) + ", 'Próba', " +
             nyito + ")");
        const std::string biz = std::to_string(100 + sub);
        exec("INSERT INTO invoices (sub_id, jel, biz, datum, db, ft, tipus, storno) VALUES (" +
             std::to_string(sub) + ", 'B', '" + biz + "', '2026-03-02', 1, 100, 'PTAR', ' ')");
        ReceiptLookup found = receiptFor(idOf(biz.c_str()));
        ASSERT_TRUE(found.receipt) << found.refusal;
        reports::RecordingBackend rec(*receiptDocument(*found.receipt));
        EXPECT_EQ(rec.at(1, 85, 10)->text, std::string("Az ön egyenlege 2026.03.02-n: ") + tail);
    }
}
