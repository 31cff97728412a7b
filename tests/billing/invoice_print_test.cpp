// Printing stored invoices: the print records from either ledger table, the counters of a
// counted print, the telephone detail from nf_invoices, and the PDF archive with its digest.
#include <gtest/gtest.h>

#include "billing/invoice_document.h"
#include "billing/ledger.h"
#include "billing/pdf_archive.h"
#include "common/hashing.h"
#include "common/session.h"
#include "data/sql.h"
#include "reports/output.h"
#include "reports/recording_backend.h"
#include "subscribers/subscriber.h"
#include "tests/support/test_db.h"

using namespace billing;
using reports::RecordingBackend;
using tlv::Decimal;

namespace {

// Fixture for every test below: a session over the listed tables with a fixed clock, seeded with
// one subscriber (4711) and two of its service locations, and a recording output `out` that keeps
// printed jobs, previews and opened files for inspection.
class InvoicePrintTest : public testsupport::SessionTest {
  protected:
    // The clock of 2024-03-05 10:00 is the "today" of every issue: it gives the issue date, the
    // 2024.03.13 due dates the cheques show, and the 2024/03 folder of the PDF archive.
    InvoicePrintTest()
        : SessionTest({"invoices", "invoices_archive", "invoiceheaders", "nf_invoices", "subs",
                       "provlocations", "cities", "streets", "system_events", "rendszer"},
                      tlv::fromLocal(2024, 3, 5, 10, 0, 0)) {}

    void SetUp() override {
        SessionTest::SetUp();
        // Company identity for the printed header; its bank account is the one invoiceBankAccount
        // returns while rendszer holds no switch settings.
        tlv::S().CEGTOMB = {"Dorvik Kábel-TV Kft.", "7100 Szekszárd, Kossuth Lajos utca 12.",
                            "12345676-2-17",        "11746005-20012345-00000000",
                            "info@dorvik.hu",       "+36 74 555 123"};
        tlv::S().AUSER.usernev = "kovacs.eva";
        exec("INSERT INTO cities (id, name, irsz) VALUES (1, 'Szekszárd', '7100')");
        exec("INSERT INTO streets (id, name) VALUES (1, 'Fő utca'), (2, 'Béla király tér')");
        exec(
            "INSERT INTO subs (id, name, city_id, street_id, hsz) VALUES "
            "(4711, 'Kovács Éva', 1, 1, '1')");
        // Both locations belong to subscriber 4711; only location 12 has a non-empty oszlop, which
        // the long-invoice test expects after the house number of its service address.
        exec(
            "INSERT INTO provlocations (id, sub_id, city_id, street_id, hsz, oszlop) VALUES "
            "(11, 4711, 1, 1, '1', ''), (12, 4711, 1, 2, '3', 'fsz. 2')");
    }

    static void exec(const std::string& sql) {
        data::QueryResult r = data::SQL(sql);
        // ASSERT in a void helper returns only from the helper, so a failed statement is reported
        // with its SQL but the calling test keeps running.
        ASSERT_FALSE(r.NetErr()) << r.Error() << "\n" << sql;
    }
    static std::string value(const std::string& sql) {
        data::QueryResult r = data::SQL(sql);
        // A missing row and an empty or NULL-free blank field both come back as "", so callers
        // cannot tell them apart; values are compared as trimmed text.
        return r.LastRec() ? r.FieldGet(1).trimmed() : "";
    }

    // An invoice of `lines` 27 % lines of gross 1 000, issued today.
    std::string issue(int lines = 3, tlv::RowId location2From = 99) {
        InvoiceHeader h;
        h.sub_id = 4711;
        h.megjegyzes = "Március";
        // Issue and performance date equal the fixture's today; the due date is 8 days later, the
        // date the overpayer's cheque shows.
        h.telj = h.kelt = {2024, 3, 5};
        h.fizhat = {2024, 3, 13};
        h.customer.nev = "Kovács Éva";
        h.customer.irsz = "7100";
        h.customer.varos = "Szekszárd";
        h.customer.utca = "Fő utca";
        h.customer.hsz = "1";
        h.fizmod = "Készpénz";
        h.keszites_mod = "egyedi";
        std::vector<InvoiceItem> items;
        for (int i = 0; i < lines; ++i) {
            InvoiceItem it;
            it.provlocation_id = i + 1 >= location2From ? 12 : 11;
            it.product_id = 1;
            it.cikk = "Kábel TV alapcsomag " + std::to_string(i + 1);
            // Gross 1 000 at 27 % gives a net of 1000 / 1.27 ≈ 787.40, the figure the first print
            // checks; three lines make the 3 000 total written out in words.
            it.ft = 1000;
            it.afa = 27;
            it.itj = "SZJ 64.20.11";
            it.me = "hó";
            items.push_back(it);
        }
        InvoiceWrite w = writeInvoice(h, items);
        // EXPECT rather than ASSERT, because a non-void helper cannot use ASSERT; a failed write
        // still returns w.number and the test fails later on it.
        EXPECT_TRUE(w.ok()) << w.error;
        return w.number;
    }

    PrintRequest request(const std::string& number, OutputMode mode) {
        PrintRequest r;
        r.number = number;
        r.mode = mode;
        // Only a Printer request is counted; a Preview leaves the nyomtatva counters of the header
        // and of the lines as they were.
        r.counting = mode == OutputMode::Printer;
        r.printer = "Irodai";
        return r;
    }

    reports::RecordingOutput out;
};

// First counted print is the original and sets every counter to 1, the second is a copy and raises
// the header to 2, and a preview shows the copy text marked "Próba" without counting.
TEST_F(InvoicePrintTest, CountedPrintsOriginalThenCopiesAndPreviewCountsNothing) {
    const std::string n = issue();
    ASSERT_TRUE(EGYSZLANYOM(request(n, OutputMode::Printer)));
    ASSERT_EQ(out.printed.size(), 1u);
    EXPECT_EQ(out.printed[0].job.printer, "Irodai");
    RecordingBackend first(*out.printed[0].doc);
    EXPECT_TRUE(first.find("eredeti példány"));
    EXPECT_TRUE(first.find("S z á m l a"));
    EXPECT_TRUE(first.find("Számlaszám: " + n));
    EXPECT_EQ(first.startingWith("787.40").size(), 6u);
    EXPECT_TRUE(first.find("Azaz, háromezer Ft"));
    EXPECT_TRUE(first.find("Kábel TV alapcsomag 1"));
    EXPECT_TRUE(first.find("Szolgáltatás helye: Szekszárd Fő utca 1 "));
    // The header counter and MIN over the invoice lines both at 1 mean the print marked the header
    // and every line, not just some.
    EXPECT_EQ(value("SELECT nyomtatva FROM invoiceheaders WHERE bizszam=" + n), "1");
    EXPECT_EQ(value("SELECT MIN(nyomtatva) FROM invoices WHERE biz='" + n + "'"), "1");

    ASSERT_TRUE(EGYSZLANYOM(request(n, OutputMode::Printer)));
    EXPECT_TRUE(RecordingBackend(*out.printed[1].doc).find("eredetivel egyező másolat"));
    EXPECT_EQ(value("SELECT nyomtatva FROM invoiceheaders WHERE bizszam=" + n), "2");

    ASSERT_TRUE(EGYSZLANYOM(request(n, OutputMode::Preview)));
    ASSERT_EQ(out.previews.size(), 1u);
    RecordingBackend preview(*out.previews[0].doc);
    EXPECT_TRUE(preview.find("Próba"));
    EXPECT_TRUE(preview.find("eredetivel egyező másolat"));
    EXPECT_EQ(value("SELECT nyomtatva FROM invoiceheaders WHERE bizszam=" + n), "2");
    // MAX over the lines still 2 after the preview confirms no line was counted by it.
    EXPECT_EQ(value("SELECT MAX(nyomtatva) FROM invoices WHERE biz='" + n + "'"), "2");
}

// A 5 000 payment before a 3 000 invoice leaves an overpayment of 5000 − 3000 = 2 000, so the
// notice shows that balance and the cheque asks for 0 Ft, written as "nulla forint".
TEST_F(InvoicePrintTest, OverpayerGetsTheBalanceNoticeAndANilCheque) {
    Payment pay;
    pay.sub_id = 4711;
    pay.datum = {2024, 3, 1};
    pay.ft = 5000;
    pay.tipus = "PTAR";
    ASSERT_TRUE(writePayment(pay).ok());
    const std::string n = issue();
    ASSERT_TRUE(EGYSZLANYOM(request(n, OutputMode::Preview)));
    RecordingBackend rec(*out.previews.at(0).doc);
    EXPECT_TRUE(rec.find("Utolsó befizetés dátuma:  2024.03.01  Összege: 5 000 Ft  Köszönjük! "));
    EXPECT_TRUE(rec.find("Aktuális egyenleg, túlfizetés: 2 000 Ft"));
    EXPECT_TRUE(rec.find("***0 Ft***"));
    EXPECT_TRUE(rec.find("nulla forint"));
    EXPECT_TRUE(rec.find("2024.03.13"));  // the invoice's due date

    // A blank cheque of the same subscriber for a typed amount, due today + 8 days.
    subscribers::setCurrentSubscriber("4711");
    // The typed amount is queued before ECSEKK, which reads it for the blank cheque of the current
    // subscriber set on the line above.
    notes.type("1500");
    ECSEKK();
    ASSERT_EQ(out.previews.size(), 2u);
    RecordingBackend blank(*out.previews[1].doc);
    EXPECT_TRUE(blank.find("Csekk"));
    EXPECT_TRUE(blank.find("***1 500 Ft***"));
    EXPECT_TRUE(blank.find("egyezer-ötszáz forint"));
    EXPECT_TRUE(blank.find("2024.03.13"));
    EXPECT_TRUE(blank.find("IDS10047116"));
}

TEST_F(InvoicePrintTest, MissingInvoiceAndHeaderWithoutLinesAreRefused) {
    // An unknown number and a header with no invoice lines are refused with different messages,
    // and neither reaches the output.
    EXPECT_FALSE(EGYSZLANYOM(request("999999", OutputMode::Preview)));
    EXPECT_TRUE(notes.saw("A kért számlaszámot nem találom az adatbázisban!"));
    exec("INSERT INTO invoiceheaders (sub_id, bizszam) VALUES (4711, 777)");
    EXPECT_FALSE(EGYSZLANYOM(request("777", OutputMode::Preview)));
    EXPECT_TRUE(notes.saw("Üres a szlaforg tömb! nem tudok nyomtatni!"));
    EXPECT_TRUE(out.previews.empty());
}

TEST_F(InvoicePrintTest, LongInvoiceOfTwoLocationsFromTheArchive) {
    // Seventy lines, the last 31 on location 12, moved wholesale to invoices_archive; the extra
    // archive row has biz '5', so getting exactly 70 lines shows the lookup selects by invoice
    // number.
    const std::string n = issue(70, 40);
    exec("INSERT INTO invoices_archive SELECT * FROM invoices");
    exec("DELETE FROM invoices");
    exec(
        "INSERT INTO invoices_archive (sub_id, biz, datum, db, ft, jel, storno) VALUES "
        "(4711, '5', '2024-01-10', 1, 2500, 'B', ' ')");
    // SZLAFORG2020 reports through fromArchive that the lines came from invoices_archive rather
    // than invoices.
    InvoicePrint p = SZLAFORG2020(n);
    ASSERT_EQ(p.lines.size(), 70u);
    EXPECT_TRUE(p.fromArchive);
    EXPECT_EQ(p.lines[69].locAddress, "Szekszárd Béla király tér 3");
    EXPECT_EQ(p.lines[69].oszlop, "fsz. 2");

    ASSERT_TRUE(EGYSZLANYOM(request(n, OutputMode::Printer)));
    RecordingBackend rec(*out.printed.at(0).doc);
    // Seventy lines need at least two pages; the page-1 footer and the page-2 continuation header
    // are looked up on those page indexes.
    EXPECT_GE(rec.pages(), 2);
    // One service-address heading per location group, so two for the two locations.
    EXPECT_EQ(rec.startingWith("Szolgáltatás helye: ").size(), 2u);
    EXPECT_TRUE(rec.find("Szolgáltatás helye: Szekszárd Béla király tér 3 fsz. 2"));
    EXPECT_TRUE(rec.find("1. oldal vége, folytatás a következo lapon", 1));
    EXPECT_TRUE(rec.find(n + " sz. számla folytatása", 2));
    // Found only in the archive: no balance notice, the cheque asks the invoice's total.
    EXPECT_TRUE(rec.startingWith("Utolsó befizetés").empty());
    // With no balance notice the cheque asks the invoice total, 70 × 1 000 = 70 000 Ft.
    EXPECT_TRUE(rec.find("***70 000 Ft***"));
    // The counted print marks the archived lines, since they are the only copy left.
    EXPECT_EQ(value("SELECT MIN(nyomtatva) FROM invoices_archive WHERE biz='" + n + "'"), "1");
}

TEST_F(InvoicePrintTest, TelephoneDetailFromTheBilledCharges) {
    const std::string n = issue(1);
    // The last row is billed to invoice 999 and must be left out; the two unnamed 'KD' rows are
    // merged into one entry.
    exec(
        "INSERT INTO nf_invoices (sub_id, provlocation_id, a_number, description, quantity, "
        "unit_price, netto, vat_key, szj_num, invoice_group_1, tariff_package, szlazva, "
        "invoice_biz) VALUES "
        "(4711, 11, '74555001', 'Helyi hívás', 125, 0, 0, 'A27', '64.20', 'HH', 'Alap', 'I', " +
        n +
        "),"
        "(4711, 11, '74555001', '', 2, 10, 20, 'A27', '64.20', 'KD', 'Alap', 'I', " +
        n +
        "),"
        "(4711, 11, '74555001', '', 3, 10, 30, 'A27', '64.20', 'KD', 'Alap', 'I', " +
        n +
        "),"
        "(4711, 11, '74555009', 'Más számla', 60, 0, 0, 'A27', '64.20', 'HH', 'Alap', 'I', 999)");
    auto entries = TELFELGYUJTNYOMTATNI2020(n);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Helyi hívás");
    EXPECT_EQ(entries[0].quantity, Decimal(2));
    EXPECT_EQ(entries[0].unit, "Perc");
    EXPECT_EQ(entries[1].name, "Kapcsolási díj");
    // The merged connection-fee entry sums the two rows' quantities, 2 + 3 = 5.
    EXPECT_EQ(entries[1].quantity, Decimal(5));

    ASSERT_TRUE(EGYSZLANYOM(request(n, OutputMode::Preview)));
    RecordingBackend rec(*out.previews.at(0).doc);
    auto call = rec.find("Helyi hívás");
    ASSERT_TRUE(call);
    // On the printed detail the quantity sits 38 columns and the unit 40 columns right of the
    // entry's name.
    EXPECT_EQ(rec.at(call->page, call->row, call->col + 38)->text, "2");
    EXPECT_EQ(rec.at(call->page, call->row, call->col + 40)->text, "Perc");
    EXPECT_EQ(rec.startingWith("Kapcsolási díj").size(), 1u);
    EXPECT_TRUE(rec.find("Telefon részletező:"));
}

// The original PDF is archived under Spool/PdfInvoices/year/month of the issue date; its SHA-256
// in uppercase hex is returned and stored in the header, the header is marked ELECTRONIC and the
// counters become 1.
TEST_F(InvoicePrintTest, PdfIsArchivedByIssueDateWithItsDigestAndNeverWrittenOver) {
    const std::string n = issue();
    PdfInvoiceResult r = makePdfInvoice(n);
    ASSERT_TRUE(r.ok) << r.message;
    const auto expected =
        home.path() / "Spool" / "PdfInvoices" / "2024" / "03" / ("SZAMLA_" + n + ".pdf");
    EXPECT_EQ(r.file, expected);
    const std::string bytes = testsupport::readFile(expected);
    std::string sha = tlv::sha256Hex(bytes);
    // Upper-cased because the returned and stored digest is compared in uppercase hex.
    for (char& c : sha) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(r.hash, sha);
    EXPECT_EQ(value("SELECT NavElectronicInvoiceHash FROM invoiceheaders WHERE bizszam=" + n), sha);
    EXPECT_EQ(value("SELECT NavInvoiceAppearance FROM invoiceheaders WHERE bizszam=" + n),
              "ELECTRONIC");
    EXPECT_EQ(value("SELECT nyomtatva FROM invoiceheaders WHERE bizszam=" + n), "1");
    EXPECT_EQ(value("SELECT MIN(nyomtatva) FROM invoices WHERE biz='" + n + "'"), "1");

    const std::string text = testsupport::pdfToText(expected);
    EXPECT_NE(text.find("Számlaszám: " + n), std::string::npos) << text;
    EXPECT_NE(text.find("eredeti példány"), std::string::npos);
    EXPECT_NE(text.find("Kovács Éva"), std::string::npos);
    EXPECT_NE(text.find("Azaz, háromezer Ft"), std::string::npos);

    // Made again: the archived file and its digest stay, the clerk and the log are told.
    PdfInvoiceResult again = makePdfInvoice(n);
    // A second make finds the file and fails: bytes, stored digest and counter stay, and exactly
    // one error event naming the invoice number is logged.
    EXPECT_FALSE(again.ok);
    EXPECT_NE(again.message.find("már létezett"), std::string::npos);
    EXPECT_EQ(testsupport::readFile(expected), bytes);
    EXPECT_EQ(value("SELECT NavElectronicInvoiceHash FROM invoiceheaders WHERE bizszam=" + n), sha);
    EXPECT_EQ(value("SELECT COUNT(*) FROM system_events WHERE type='error' AND msg LIKE '%" + n +
                    " számlaszámú PDF file már létezett%'"),
              "1");
    EXPECT_EQ(value("SELECT nyomtatva FROM invoiceheaders WHERE bizszam=" + n), "1");
}

// The desk's "PDF számla" on an invoice already printed on paper: a copy, marked as one,
// beside the archive; the invoice stays a paper invoice with its print counters.
TEST_F(InvoicePrintTest, PdfOfAPaperInvoiceIsACopyAndLeavesTheInvoiceOnPaper) {
    const std::string n = issue();
    ASSERT_TRUE(EGYSZLANYOM(request(n, OutputMode::Printer)));
    ASSERT_TRUE(EGYSZLANYOM(request(n, OutputMode::Printer)));
    // The CONCAT_WS result holds header counter, appearance, stored digest and the distinct line
    // counters; "2,PAPER,,2" has four parts, so the digest is an empty string rather than NULL,
    // which CONCAT_WS would skip.
    auto state = [&] {
        return value(
            "SELECT CONCAT_WS(',', nyomtatva, NavInvoiceAppearance, "
            "NavElectronicInvoiceHash, (SELECT GROUP_CONCAT(DISTINCT nyomtatva) FROM "
            "invoices WHERE biz = '" +
            n + "')) FROM invoiceheaders WHERE bizszam=" + n);
    };
    EXPECT_EQ(state(), "2,PAPER,,2");

    PdfInvoiceResult r = makePdfInvoice(n);
    ASSERT_TRUE(r.ok) << r.message;
    // An invoice already printed on paper yields a marked copy at pdfCopyPath with a _MASOLAT
    // name, and no file at the archive path.
    EXPECT_TRUE(r.copy);
    EXPECT_EQ(r.file, pdfCopyPath(n, {2024, 3, 5}));
    EXPECT_EQ(r.file.filename(), "SZAMLA_" + n + "_MASOLAT.pdf");
    EXPECT_FALSE(std::filesystem::exists(pdfInvoicePath(n, {2024, 3, 5})));
    const std::string text = testsupport::pdfToText(r.file);
    EXPECT_NE(text.find("eredetivel egyező másolat"), std::string::npos) << text;
    EXPECT_EQ(text.find("eredeti példány"), std::string::npos);
    EXPECT_EQ(state(), "2,PAPER,,2");
    // Made again: a fresh copy, the invoice still untouched.
    EXPECT_TRUE(makePdfInvoice(n).ok);
    EXPECT_EQ(state(), "2,PAPER,,2");
}

// The header update fails after the document was drawn: no archive file is left behind
// (nor a temporary one), so the retry makes the PDF as the first try should have.
TEST_F(InvoicePrintTest, FailedHeaderUpdateLeavesNoPdfAndTheRetryMakesIt) {
    const std::string n = issue();
    // The trigger makes every update of invoiceheaders fail; it is dropped straight after the
    // attempt so the checks and the retry can write the header.
    exec(
        "CREATE TRIGGER header_refuse BEFORE UPDATE ON invoiceheaders FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'a fejléc most nem írható'");
    PdfInvoiceResult failed = makePdfInvoice(n);
    exec("DROP TRIGGER header_refuse");
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.message.find("a fejléc most nem írható"), std::string::npos) << failed.message;
    const auto file = pdfInvoicePath(n, {2024, 3, 5});
    EXPECT_FALSE(std::filesystem::exists(file));
    // Any entry in the month folder fails the test, temporary files included.
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
        ADD_FAILURE() << "left behind: " << e.path();
    // The failed attempt leaves the counters at 0 and the appearance PAPER on header and lines
    // alike.
    EXPECT_EQ(value("SELECT CONCAT_WS(',', nyomtatva, NavInvoiceAppearance) FROM invoiceheaders "
                    "WHERE bizszam=" +
                    n),
              "0,PAPER");
    EXPECT_EQ(value("SELECT MAX(nyomtatva) FROM invoices WHERE biz='" + n + "'"), "0");

    PdfInvoiceResult retry = makePdfInvoice(n);
    ASSERT_TRUE(retry.ok) << retry.message;
    EXPECT_FALSE(retry.copy);
    // The retry writes the original, not a copy, and its returned digest matches the file on disk
    // and the header.
    EXPECT_EQ(retry.hash, fileSha256(file));
    EXPECT_EQ(value("SELECT CONCAT_WS(',', nyomtatva, NavInvoiceAppearance, "
                    "NavElectronicInvoiceHash) FROM invoiceheaders WHERE bizszam=" +
                    n),
              "1,ELECTRONIC," + retry.hash);
    EXPECT_NE(testsupport::pdfToText(file).find("eredeti példány"), std::string::npos);
}

TEST_F(InvoicePrintTest, BankAccountOfTheInvoiceNumber) {
    // Without the switch settings every invoice prints the company's account.
    EXPECT_EQ(invoiceBankAccount("5"), "11746005-20012345-00000000");
    exec(
        "INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES "
        "(1, 'CegBankSzlaRegi', '10400000-11111111-00000000'), "
        "(1, 'CegBankSzlaValtasSzamlaszam', '364690')");
    // With an old account and switch number 364690 set, 364689 gets the old account and 364690
    // itself the current one.
    EXPECT_EQ(invoiceBankAccount("364689"), "10400000-11111111-00000000");
    EXPECT_EQ(invoiceBankAccount("364690"), "11746005-20012345-00000000");
    const std::string n = issue(1);
    ASSERT_TRUE(EGYSZLANYOM(request(n, OutputMode::Preview)));
    // The preview of the freshly issued invoice shows the old account from rendszer.
    EXPECT_TRUE(
        RecordingBackend(*out.previews.at(0).doc).find("Bankszámla: 10400000-11111111-00000000"));
}

TEST_F(InvoicePrintTest, TestSessionsSpoolApart) {
    // LDEV moves the spool root to Spool-TESZT; months are two-digit, so January 2025 gives "01".
    // LDEV is reset because S() is the session state other calls read.
    tlv::S().LDEV = true;
    EXPECT_EQ(pdfInvoicePath("42", {2024, 11, 30}),
              home.path() / "Spool-TESZT" / "PdfInvoices" / "2024" / "11" / "SZAMLA_42.pdf");
    tlv::S().LDEV = false;
    EXPECT_EQ(pdfInvoicePath("42", {2025, 1, 2}),
              home.path() / "Spool" / "PdfInvoices" / "2025" / "01" / "SZAMLA_42.pdf");
}

TEST_F(InvoicePrintTest, ResendStoresAMissingDigestAndHandsTheFileToTheSender) {
    const std::string n = issue();
    // A first call before any PDF was made only tells the clerk about the archive; the
    // makePdfInvoice afterwards still succeeds.
    CREATEPDFINVOICE(n);
    EXPECT_TRUE(
        notes.saw("A PDF file archívumba lett mozgatva. Ha szeretné ismét elküldeni, "
                  "akkor az archívumból előkeresheti."));
    ASSERT_TRUE(makePdfInvoice(n).ok);
    const std::string hash =
        value("SELECT NavElectronicInvoiceHash FROM invoiceheaders WHERE bizszam=" + n);
    // The header's copy of the address is old: the subscriber's own is the one to use.
    exec(
        "UPDATE invoiceheaders SET NavElectronicInvoiceHash='', email='regi@example.hu' "
        "WHERE bizszam=" +
        n);
    exec("UPDATE subs SET email = 'eva@example.hu' WHERE id = 4711");

    std::vector<PdfDispatch> sent;
    // The sender hook records each dispatch and reports success; it is reset to nullptr after each
    // use so no later call reaches the captured vector.
    setPdfInvoiceSender([&sent](const PdfDispatch& d) {
        sent.push_back(d);
        return true;
    });
    // Answers yes to the question CREATEPDFINVOICE asks before sending.
    notes.answer(true);
    CREATEPDFINVOICE(n);
    setPdfInvoiceSender(nullptr);
    ASSERT_EQ(sent.size(), 1u);
    // The resend stores the same digest as before and passes it on; the customer code is the
    // subscriber id zero-padded to six digits after "ID", and the date is the issue date as
    // year-month-day.
    EXPECT_EQ(sent[0].hash, hash);
    EXPECT_EQ(sent[0].customerCode, "ID004711");
    EXPECT_EQ(sent[0].fileName, "SZAMLA_" + n + ".pdf");
    EXPECT_EQ(sent[0].date, "2024-03-05");
    EXPECT_EQ(sent[0].email, "eva@example.hu");
    EXPECT_EQ(sent[0].kind, "2");
    EXPECT_EQ(value("SELECT NavElectronicInvoiceHash FROM invoiceheaders WHERE bizszam=" + n),
              hash);

    // A subscriber without an address: the clerk is told, nothing is registered.
    exec("UPDATE subs SET email = '' WHERE id = 4711");
    setPdfInvoiceSender([&sent](const PdfDispatch& d) {
        sent.push_back(d);
        return true;
    });
    notes.answer(true);
    CREATEPDFINVOICE(n);
    setPdfInvoiceSender(nullptr);
    // Without an address nothing is sent, so the dispatch count stays 1.
    EXPECT_EQ(sent.size(), 1u);
    // rfind(prefix, 0) == 0 is a starts-with check on the last message.
    EXPECT_EQ(notes.messages().back().rfind("Az ügyfélnek nincs e-mail címe", 0), 0u)
        << notes.messages().back();

    // Viewing a PDF invoice warns first and opens the archived file on yes.
    notes.answer(true);
    // The warning question comes first; on the queued yes the archived file is opened.
    viewPdfInvoice(n, {2024, 3, 5});
    ASSERT_EQ(out.opened.size(), 1u);
    EXPECT_EQ(out.opened[0].filename(), "SZAMLA_" + n + ".pdf");
    ASSERT_FALSE(notes.questions().empty());
    EXPECT_EQ(notes.questions().back().rfind("Felhívnám a figyelmét arra", 0), 0u);
}

}  // namespace
