// The demo invoices as the clerk meets them: the print dialog's choices and its counted
// print, the PDF invoice's warning, and every demo invoice made into a readable PDF.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "billing/ledger.h"
#include "billing/pdf_archive.h"
#include "billing/screens/invoice_print_window.h"
#include "data/sql.h"
#include "reports/output.h"
#include "reports/recording_backend.h"
#include "tests/support/test_db.h"

using namespace billing;

namespace {

// Fixture for the invoice dialog and PDF tests: the demo data is loaded once for the whole suite,
// each test gets the session's company record and a fixed printer list, and `out` records what the
// code under test prints or opens.
class InvoiceWindowTest : public testsupport::SessionTest {
  protected:
    // The base suite setup has to run before the demo data is loaded into its database;
    // loadDemoData returns an empty string on success, so a failure shows its message in the
    // assertion.
    static void SetUpTestSuite() {
        DbTest::SetUpTestSuite();
        ASSERT_EQ(testsupport::loadDemoData(db()), "");
    }
    void SetUp() override {
        SessionTest::SetUp();
        // Six fields of company data go into the session before each test; the PDF test later
        // looks for the first field's text in every generated PDF.
        tlv::S().CEGTOMB = {"Dorvik Kábel-TV Kft.",
                            "7100 Szekszárd, Kossuth Lajos utca 12.",
                            "12345676-2-17",
                            "11746005-20012345-00000000",
                            "ugyfelszolgalat@dorvik-kabel.hu",
                            "+36 74 555 123"};
        // The dialog reads its printers from this source: two installed printers, with the second
        // as the default, which the first test expects to be preselected.
        reports::setPrinterSource([] {
            return reports::InstalledPrinters{{"Irodai", "Pénztár"}, "Pénztár"};
        });
    }
    // Finds the number of a subscriber's demo invoice by its marker comment and returns it
    // trimmed, or an empty string when no such header exists; the PDF test fails on that empty
    // case before making a PDF.
    static std::string number(int subId) {
        data::QueryResult r = data::SQL(data::sqlf(
            "SELECT bizszam FROM invoiceheaders WHERE sub_id=? AND megjegyzes='Demó számla'",
            subId));
        return r.LastRec() ? r.FieldGet("bizszam").trimmed() : "";
    }
    reports::RecordingOutput out;
};

// First half checks what each dialog preselects; second half prints one invoice on the printer
// that is not the default and checks the recorded job and the print counter.
TEST_F(InvoiceWindowTest, DialogPreselectsByMarkAndStartPrintsCountedOnTheChosenPrinter) {
    struct Case {
        int subId;
        const char* mark;
        int kind;
    } cases[] = {{1, "Csekk", 1}, {8, "Sárga csekk", 2}};
    for (const Case& c : cases) {
        auto entry = invoiceListEntry(number(c.subId));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->mark, c.mark);
        InvoicePrintWindow w(*entry);
        EXPECT_EQ(w.windowTitle(), "Számla nyomtatása");
        EXPECT_EQ(w.printerBox()->currentText(), "Pénztár");
        EXPECT_EQ(w.kindBox()->count(), 3);
        EXPECT_EQ(w.kindBox()->currentIndex(), c.kind);
    }

    const std::string n = number(1);
    InvoicePrintWindow w(*invoiceListEntry(n));
    w.printerBox()->setCurrentText("Irodai");
    // The start button is found by its object name; one click must both accept the dialog and
    // produce exactly one recorded print.
    w.findChild<QPushButton*>("Button_Start")->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    ASSERT_EQ(out.printed.size(), 1u);
    EXPECT_EQ(out.printed[0].job.printer, "Irodai");
    // The recorded document is replayed into a backend that keeps its text lines, so the checks
    // below can search the printed text.
    reports::RecordingBackend rec(*out.printed[0].doc);
    EXPECT_TRUE(rec.find("eredeti példány"));
    EXPECT_EQ(rec.startingWith("Szolgáltatás helye: ").size(), 2u);
    auto paid = rec.startingWith("Utolsó befizetés dátuma:  ");
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_NE(paid[0].text.find("  Összege: "), std::string::npos) << paid[0].text;
    // The header is read back after printing; its print counter must now be 1, so the click
    // counted the print in the ledger.
    auto header = readInvoiceHeader(n);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->nyomtatva, 1);
}

TEST_F(InvoiceWindowTest, DemoInvoicesMakeReadablePdfsAndAPdfInvoiceWarnsBeforeViewing) {
    // Each of these subscribers has a demo invoice; only subscriber 2's invoice is also checked
    // for the phone detail section and its charge line.
    for (int subId : {1, 2, 8, 3}) {
        const std::string n = number(subId);
        ASSERT_FALSE(n.empty()) << subId;
        PdfInvoiceResult r = makePdfInvoice(n);
        ASSERT_TRUE(r.ok) << r.message;
        const std::string text = testsupport::pdfToText(r.file);
        EXPECT_NE(text.find("Számlaszám: " + n), std::string::npos) << text;
        EXPECT_NE(text.find("Dorvik Kábel-TV Kft."), std::string::npos);
        EXPECT_NE(text.find("Számlaösszesítő"), std::string::npos);
        if (subId == 2) {
            EXPECT_NE(text.find("Telefon részletező:"), std::string::npos) << text;
            EXPECT_NE(text.find("Kapcsolási díj"), std::string::npos);
        }
    }
    // Made as a PDF, the invoice is viewed from the archive after the warning.
    const std::string n = number(3);
    EXPECT_EQ(invoiceListEntry(n)->mark, "PDF");
    // The next question is answered "no" in advance; the print call must then return false after
    // asking exactly one question and open nothing.
    notes.answer(false);
    EXPECT_FALSE(EGYSZLANYOMNEW(n));
    ASSERT_EQ(notes.questions().size(), 1u);
    EXPECT_NE(notes.questions()[0].find("Szeretné megtekinteni a PDF számlát?"), std::string::npos);
    EXPECT_TRUE(out.opened.empty());
}

}  // namespace
