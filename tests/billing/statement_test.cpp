// The letterhead, the statement body and the balance notice: what is drawn where, the page
// break of a long account, and the same document as a PDF.
#include <gtest/gtest.h>

#include "billing/statement.h"
#include "data/sql.h"
#include "reports/output.h"
#include "reports/pdf_writer.h"
#include "reports/recording_backend.h"
#include "tests/support/test_db.h"

using reports::RecordingBackend;

namespace {

// Fixture for subscriber 42's account, with the clock fixed on 2026-03-02 10:00. SetUp gives the
// company array, and inserts the subscriber with an opening balance of -5000. The ledger and day
// helpers add invoice and payment rows.
class StatementTest : public testsupport::SessionTest {
  protected:
    StatementTest()
        : SessionTest({"invoices", "invoices_archive", "subs"},
                      tlv::fromLocal(2026, 3, 2, 10, 0, 0)) {}

    void SetUp() override {
        SessionTest::SetUp();
        // The letterhead test reads the first entry as the company name, the fourth as the bank
        // account and the sixth as the customer-service phone.
        tlv::S().CEGTOMB = {"Dorvik Kábel Kft.", "7100 Szekszárd, Fő u. 1.", "12345678-2-17",
                            "11700000-12345678", "info@dorvik.hu",           "+36 74 555 123"};
        ASSERT_FALSE(data::SQL("INSERT INTO subs (id, name, name2, nyitoft, adoszam, tel) VALUES "
                               "(42, 'Őri Ödön', 'Űrhajós Ágnes', -5000, '12345676-2-17', "
                               "'+36 30 111 2222')")
                         .NetErr());
    }
    // Inserts one ledger row for subscriber 42 into the named table, with the date parsed and db
    // and ft passed as numbers. The storno field defaults to a single space; "F" marks a cancelled
    // row, which the statement leaves out.
    static void ledger(const char* table, const char* jel, int biz, const std::string& datum,
                       const char* db, const char* ft, const char* storno = " ") {
        data::Stmt s("INSERT INTO ");
        s.name(table).add(
            " (sub_id, jel, biz, datum, db, ft, storno) VALUES (42, ?, ?, ?, ?, ?, ?)", jel,
            std::to_string(biz), tlv::Date::parse(datum), data::Value::number(db),
            data::Value::number(ft), storno);
        ASSERT_FALSE(data::SQL(s.statement()).NetErr());
    }
    // Maps an index to a distinct valid 2026 date, using only days 1 to 28 of each month. For
    // example, n = 0 gives 2026-01-01, n = 28 gives 2026-02-01, and n = 69 gives 2026-03-14.
    static std::string day(int n) { return tlv::Date(2026, 1 + n / 28, 1 + n % 28).iso(); }
    testsupport::TempWorkDir dir;
};

TEST_F(StatementTest, LetterheadBlocksAndCustomerLines) {
    reports::Document doc;
    doc.startPage();
    // rec.at takes page, row and column. The title and document number sit at column 200, and the
    // customer block starts at row 45 in column 110. The returned value is the row of the rule
    // under the block, 69 here.
    const double rule = billing::CEGFEJLEC(doc, 42, "Befizetés", "Bizonylat száma: 17", 45, true);
    RecordingBackend rec(doc);
    EXPECT_EQ(rec.at(1, 8, 200)->text, "Befizetés");
    EXPECT_EQ(rec.at(1, 15, 200)->text, "Bizonylat száma: 17");
    EXPECT_EQ(rec.at(1, 5, 45)->text, "Dorvik Kábel Kft.");
    EXPECT_EQ(rec.at(1, 19, 45)->text, "Bankszámla: 11700000-12345678");
    EXPECT_EQ(rec.at(1, 35, 10)->text, "Ügyfélszolgálat: +36 74 555 123");
    // The subscriber id is zero-padded to six digits after "ID".
    EXPECT_EQ(rec.at(1, 45, 125)->text, "ID000042");
    EXPECT_EQ(rec.at(1, 45, 110)->text,
              "Ügyfél: " + std::string(27, ' ') + "( Adószáma: 12345676-2-17 )");
    EXPECT_EQ(rec.at(1, 49, 110)->text, "Őri Ödön");
    EXPECT_EQ(rec.at(1, 53, 110)->text, "Űrhajós Ágnes");
    EXPECT_EQ(rec.at(1, 65, 110)->text, "+36 30 111 2222");
    EXPECT_EQ(rule, 69);
    EXPECT_EQ(rec.rulesAt(1, 69).size(), 1u);
}

// Seventy uncancelled invoices of 1 000 Ft each do not fit on one page, so the list must break
// onto a second page.
TEST_F(StatementTest, SeventyInvoicesContinueOnPageTwoAndTotalsAddUp) {
    for (int i = 0; i < 70; ++i) ledger("invoices", "S", 1000 + i, day(i), "1", "1000");
    ledger("invoices", "S", 2000, day(3), "1", "999", "F");  // cancelled: left out
    ledger("invoices", "B", 5, day(10), "1", "20000");
    ledger("invoices", "B", 6, day(20), "1", "30000");
    // The payments total of 45 000 Ft is the two B rows plus this Z row's -5 000.
    ledger("invoices", "Z", 7, day(0), "1", "-5000");
    auto doc = billing::balanceNoticeDocument(42, false);
    ASSERT_TRUE(doc);
    RecordingBackend rec(*doc);
    ASSERT_EQ(rec.pages(), 2);
    EXPECT_EQ(rec.at(1, 8, 200)->text, "Egyenleg közlo");
    EXPECT_EQ(rec.at(1, 75, 10)->text, "Számlák:");
    EXPECT_EQ(rec.at(1, 75, 135)->text, "Év eleji nyitó: -5 000 Ft");
    // -5 000 + 50 000 - 70 000
    EXPECT_EQ(rec.at(1, 85, 135)->text, "Hátralék: 25 000 Ft");
    // Invoice numbers print at column 25 and amounts at column 50; payment numbers print at column
    // 90.
    EXPECT_EQ(rec.at(1, 80, 25)->text, "1000");
    EXPECT_EQ(rec.at(1, 80, 50)->text, "1 000 Ft");
    EXPECT_EQ(rec.at(1, 80, 90)->text, "7");  // the closing row, dated first
    EXPECT_EQ(rec.at(2, 30, 10)->text, " folytatás...");
    // Page one holds invoices 1000 to 1047 from row 80, and page two continues from row 34, four
    // units a line. Invoice 1069 therefore lands on 34 + 4 × 21 = 118.
    EXPECT_EQ(rec.find("1069", 2)->row, 34 + 4 * (69 - 48));
    EXPECT_FALSE(rec.find("2000"));
    EXPECT_TRUE(rec.find("Számlák összesen: 70 000 Ft", 2));
    EXPECT_TRUE(rec.find("Befizetések összesen: 45 000 Ft", 2));
    EXPECT_TRUE(
        rec.find("Befizetések bizonylatszámainál a \"Z\" jelű tételek az év végi "
                 "záráskori egyenleget mutatják.",
                 1));

    const auto pdf = dir.path() / "ekozlo.pdf";
    std::string err;
    ASSERT_TRUE(reports::writePdf(*doc, pdf, reports::reportPdfInfo("Egyenleg", ""), &err)) << err;
    const std::string text = testsupport::pdfToText(pdf);
    EXPECT_NE(text.find("Hátralék: 25 000 Ft"), std::string::npos) << text;
    EXPECT_NE(text.find("folytatás..."), std::string::npos);
    EXPECT_NE(text.find("Számlák összesen: 70 000 Ft"), std::string::npos);
    // pdfToText separates pages with a form feed, so finding one shows the PDF kept the page
    // break.
    EXPECT_NE(text.find("\f"), std::string::npos);  // two pages
}

TEST_F(StatementTest, ArchiveListsFollowWhenAsked) {
    ledger("invoices", "S", 1, "2026-01-31", "2", "2500");
    // Both rows share number 1 and merge into one entry of db × ft summed: 2 × 2500 + 700 = 5700.
    ledger("invoices", "S", 1, "2026-01-31", "1", "700");  // one entry per number
    ledger("invoices_archive", "S", 900, "2025-05-31", "1", "3300");
    ledger("invoices_archive", "B", 901, "2025-06-10", "1", "3300");
    const auto data = billing::statementData(42, true);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->invoices.size(), 1u);
    EXPECT_EQ(data->invoices[0].amount, tlv::Decimal(5700));
    reports::Document doc;
    doc.startPage();
    billing::drawStatement(doc, *data);
    RecordingBackend rec(doc);
    // The archive headings share a row, invoices at column 10 and payments at column 70. Their
    // first entries sit five units below.
    const auto heading = rec.find("Elozo évek számlái:");
    ASSERT_TRUE(heading);
    EXPECT_EQ(rec.at(1, heading->row, 70)->text, "Elozo évek befizetései:");
    EXPECT_EQ(rec.at(1, heading->row + 5, 25)->text, "900");
    EXPECT_EQ(rec.at(1, heading->row + 5, 90)->text, "901");
    // Without the flag the archive stays out.
    reports::Document plain;
    plain.startPage();
    ASSERT_TRUE(billing::FOLYOSZAMLA(plain, 42, 75, false));
    EXPECT_FALSE(RecordingBackend(plain).find("900"));
}

// With no printer chosen, EKOZLO returns false and shows nothing. Once a printer is named, it
// makes one preview addressed to that printer.
TEST_F(StatementTest, EkozloAsksForThePrinterThenPreviews) {
    reports::RecordingOutput out;
    out.printerChoice.reset();
    EXPECT_FALSE(billing::EKOZLO(42, false));
    EXPECT_TRUE(out.previews.empty());
    out.printerChoice = "Irodai";
    EXPECT_TRUE(billing::EKOZLO(42, false));
    ASSERT_EQ(out.previews.size(), 1u);
    EXPECT_EQ(out.previews[0].job.printer, "Irodai");
}

}  // namespace
