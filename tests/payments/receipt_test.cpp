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

TEST(ReceiptTexts, BalanceSentenceByTheWholePart) {
    tlv::resetSession();
    const tlv::Date day(2026, 3, 2);
    EXPECT_EQ(balanceSentence(0, day), "Az ön egyenlege 2026.03.02-n: 0 Ft");
    EXPECT_EQ(balanceSentence(*Decimal::parse("-0.75"), day), "Az ön egyenlege 2026.03.02-n: 0 Ft");
    EXPECT_EQ(balanceSentence(*Decimal::parse("1500.9"), day),
              "Az ön egyenlege 2026.03.02-n: 1 500 Ft túlfizetés!");
    EXPECT_EQ(balanceSentence(-7700, day), "Az ön egyenlege 2026.03.02-n: 7 700 Ft TARTOZÁS!");
}

TEST(ReceiptTexts, RoundingLineOnlyForCashNotOnFives) {
    tlv::resetSession();
    EXPECT_EQ(roundingText(1232, "PTAR"), "Befizetve: 1 230 Ft, kerekítés: -2 Ft");
    EXPECT_EQ(roundingText(1233, "PTAR"), "Befizetve: 1 235 Ft, kerekítés: 2 Ft");
    EXPECT_EQ(roundingText(1235, "PTAR"), "");
    EXPECT_EQ(roundingText(1232, "DASKI"), "");
    EXPECT_EQ(creationTimeText("2026-03-02 09:05:07"), "2026.03.02. 09:05:07");
}

namespace {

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
        ASSERT_FALSE(data::SQL("INSERT INTO subs (id, name, nyitoft) VALUES (8, 'Tóth Éva', -5000)")
                         .NetErr());
        ASSERT_FALSE(
            data::SQL("INSERT INTO invoices (sub_id, jel, biz, datum, db, ft, tipus, storno) "
                      "VALUES (8, 'S', '300', '2026-01-31', 1, 12700, 'SZAMLA', ' '), "
                      "(8, 'B', '55', '2026-03-02', 1, 1232, 'PTAR', ' ')")
                .NetErr());
        ASSERT_FALSE(data::SQL("UPDATE invoices SET megj = 'PÉNZTÁRI BEFIZETÉS', kerekites = -2, "
                               "db_time = '2026-03-02 09:05:07' WHERE biz = '55'")
                         .NetErr());
    }
};

}  // namespace

TEST_F(ReceiptTest, ReceiptPageFromTheLedgerAndAsPdf) {
    std::optional<Receipt> r = receiptFor("55");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->payment.sub_id, 8);
    EXPECT_EQ(r->balance, Decimal(-5000 - 12700 + 1232));
    auto doc = receiptDocument(*r);
    reports::RecordingBackend rec(*doc);
    EXPECT_EQ(rec.pages(), 1);
    EXPECT_EQ(rec.at(1, 8, 200)->text, "Befizetés");
    EXPECT_EQ(rec.at(1, 15, 200)->text, "Bizonylat száma: 55");
    EXPECT_EQ(rec.at(1, 75, 200)->text, "2026.03.02. 09:05:07    PÉNZTÁRI BEFIZETÉS     1 232  Ft");
    EXPECT_EQ(rec.at(1, 82, 200)->text, "Azaz, egyezer-kettőszázharminckettő Ft");
    EXPECT_EQ(rec.at(1, 85, 10)->text, "Az ön egyenlege 2026.03.02-n: 16 468 Ft TARTOZÁS!");
    EXPECT_EQ(rec.at(1, 90, 200)->text, "Befizetve: 1 230 Ft, kerekítés: -2 Ft");
    EXPECT_EQ(rec.at(1, 95, 200)->text, "KÖSZÖNJÜK A BEFIZETÉST !");
    EXPECT_EQ(rec.at(1, 280, 10)->text,
              "Befizetve: 2026.03.02. 09:05:07, Nyomtatva: 2026.03.02 10:00:00");
    EXPECT_EQ(rec.rulesAt(1, 80).at(0).width, 0.2);
    EXPECT_EQ(rec.rulesAt(1, 120).size(), 1u);

    const auto pdf = home.path() / "nyugta.pdf";
    std::string err;
    ASSERT_TRUE(reports::writePdf(*doc, pdf, reports::reportPdfInfo("Befizetés", ""), &err)) << err;
    const std::string text = testsupport::pdfToText(pdf);
    for (const char* want : {"Bizonylat száma: 55", "16 468 Ft TARTOZÁS!",
                             "Befizetve: 1 230 Ft, kerekítés: -2 Ft", "ID000008", "Tóth Éva"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

TEST_F(ReceiptTest, PrintsOnTheChosenPrinterOrRefuses) {
    reports::RecordingOutput out;
    EXPECT_FALSE(BEFIZNYOM(""));
    EXPECT_EQ(notes.messages(), std::vector<std::string>{"Válassz nyomtatandó befizetést!"});
    out.printerChoice = "Pénztár";
    ASSERT_TRUE(BEFIZNYOM("55"));
    ASSERT_EQ(out.printed.size(), 1u);
    EXPECT_EQ(out.printed[0].job.printer, "Pénztár");
    EXPECT_TRUE(out.previews.empty());
    // Moved to the archive by the year-end close: still found there.
    ASSERT_FALSE(data::SQL("INSERT INTO invoices_archive (sub_id, jel, biz, datum, db, ft, tipus, "
                           "storno) VALUES (8, 'B', '12', '2025-05-05', 1, 800, 'PTAR', ' ')")
                     .NetErr());
    ASSERT_TRUE(BEFIZNYOM("12"));
    EXPECT_EQ(reports::RecordingBackend(*out.printed[1].doc).at(1, 15, 200)->text,
              "Bizonylat száma: 12");
}
