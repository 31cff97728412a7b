// The work sheet of a fault report: every field where the technician expects it, the dotted
// lines of an empty report, the balance caption, a long fee-item list kept above the rule,
// and the printer dialog.
#include "billing/work_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/sql.h"
#include "reports/output.h"
#include "reports/pdf_writer.h"
#include "reports/recording_backend.h"
#include "subscribers/desk.h"
#include "tests/support/test_db.h"

using reports::RecordingBackend;

namespace {

// Fixture with the clock fixed on 2026-03-02 10:00. SetUp inserts one city, one street and
// subscriber 42 with a zero opening balance. It also adds location 7 at Fő utca 12/B, and two
// products whose rates the items helper adds.
class WorkSheet : public testsupport::SessionTest {
  protected:
    WorkSheet()
        : SessionTest({"subs", "cities", "streets", "provlocations", "products", "rates", "events",
                       "invoices", "invoices_archive"},
                      tlv::fromLocal(2026, 3, 2, 10, 0, 0)) {}
    void SetUp() override {
        SessionTest::SetUp();
        tlv::S().CEGTOMB = {"Dorvik Kábel Kft.", "7100 Szekszárd, Fő u. 1.", "12345678-2-17",
                            "11700000-12345678", "info@dorvik.hu",           "+36 74 555 123"};
        exec("INSERT INTO cities (id, name) VALUES (1, 'Szekszárd')");
        exec("INSERT INTO streets (id, name) VALUES (1, 'Fő utca')");
        exec(
            "INSERT INTO subs (id, name, nyitoft, tel) VALUES (42, 'Őri Ödön', 0, "
            "'+36 30 111 2222')");
        exec(
            "INSERT INTO provlocations (id, sub_id, provname, city_id, street_id, hsz) VALUES "
            "(7, 42, 'Családi ház', 1, 1, '12/B')");
        exec("INSERT INTO products (id, nev, ft) VALUES (1, 'Net 100', 5990), (2, 'TV Alap', 0)");
    }
    static void exec(const std::string& sql) { ASSERT_FALSE(data::SQL(sql).NetErr()) << sql; }
    // Adds n rates on location 7 that alternate between product 1 and product 2, all valid from
    // 2025 to 2050. For example, items(2) gives Net 100 then TV Alap, which print at rows 74 and
    // 76.
    static void items(int n) {
        for (int i = 0; i < n; ++i)
            exec(
                "INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej) "
                "VALUES (7, " +
                std::to_string(1 + i % 2) + ", 42, 1, 0, '2025-01-01', '2050-01-01')");
    }
    // When MLAPNYOMT yields nothing, the expectation fails and an empty document is recorded.
    // Later lookups then find no text instead of dereferencing an empty result.
    static RecordingBackend sheet(const std::string& id) {
        auto doc = billing::MLAPNYOMT(id);
        EXPECT_TRUE(doc);
        return doc ? RecordingBackend(*doc) : RecordingBackend(reports::Document());
    }
    // Returns "<nincs>" when nothing is drawn at that spot. An empty string therefore means an
    // empty text was drawn there.
    static std::string at(const RecordingBackend& rec, double row, double col) {
        auto t = rec.at(1, row, col);
        return t ? t->text : "<nincs>";
    }
    testsupport::TempWorkDir dir;
};

TEST_F(WorkSheet, FullReportFillsTheLayout) {
    items(2);
    // The repair description's two sentences, split by \n in the SQL text, print on one note line
    // at row 126 joined by a space. c4 follows at row 132, and the remaining note lines are
    // dotted.
    exec(
        "INSERT INTO events (id, sub_id, provlocation_id, datum, ora, panasz, panaszkat, c1, "
        "c2, c3, felv, othon, kiszal, kiszalora, elharleir, c4, szerelo, elhar, elharora, c7, "
        "ertdat, ertora, jogos) VALUES (17, 42, 7, '2026-02-27', '09:15', 'Nincs kép', "
        "'Minőségi', 'Fekete a képernyő', 'minden csatornán', 'reggel óta', 'Szabó Éva', "
        "'délután 4-től', '2026-02-28', '13:00', 'Csatlakozó csere.\\nModem jó.', 'régi sor', "
        "'Kovács Pál', '2026-02-28', '14:30', 'Telefonon', '2026-03-01', '08:00', 'I')");
    const RecordingBackend rec = sheet("17");
    ASSERT_EQ(rec.pages(), 1);
    // Each entry is row, column and text on page 1. Dates print as yyyy.mm.dd, and jogos 'I'
    // prints as "Igen". Fee items start at row 74, two units apart, with their validity at column
    // 175. The balance follows the last item.
    const std::vector<std::tuple<double, double, std::string>> expected = {
        {8, 200, "M u n k a l a p"},
        {15, 200, "Sorszám: 17"},
        {55, 10, "Bejelentés helye: [ID: 7]  Családi ház"},
        {60, 35, "Szekszárd Fő utca 12/B"},
        {70, 10, "Bejelentés ideje: "},
        {70, 40, "2026.02.27 09:15"},
        {75, 40, "Nincs kép"},
        {80, 10, "Kategória:"},
        {80, 40, "Minőségi"},
        {85, 10, "Jogos: "},
        {95, 40, "Fekete a képernyő"},
        {100, 40, "minden csatornán"},
        {105, 40, "reggel óta"},
        {110, 40, "Szabó Éva"},
        {110, 80, "Otthon van:"},
        {110, 110, "délután 4-től"},
        {70, 130, "Díjcsomagok: "},
        {74, 130, "Net 100"},
        {74, 175, "2025.01.01 - 2050.01.01"},
        {76, 130, "TV Alap"},
        {78, 130, "Hátralék: 0 Ft"},
        {120, 10, "Megjegyzés:"},
        {126, 50, "Csatlakozó csere. Modem jó."},
        {132, 50, "régi sor"},
        {138, 50, std::string(145, '.')},
        {190, 10, "Kiszállás ideje : 2026.02.28"},
        {190, 70, " időpontja :13:00"},
        {200, 10, "Elhárítás dátuma : 2026.02.28"},
        {200, 70, " időpontja :14:30"},
        {210, 10, "Előfizető értesítve :2026.03.01"},
        {210, 70, " időpontja :08:00"},
        {220, 10, "Előfizető értesítésének módja: Telefonon"},
        {235, 10, "Szerelő:Kovács Pál"},
        {245, 10, "Jogos : Igen"},
    };
    for (const auto& [row, col, text] : expected)
        EXPECT_EQ(at(rec, row, col), text) << row << "/" << col;
    // Exactly one rule is drawn at row 120, above the note lines.
    EXPECT_EQ(rec.rulesAt(1, 120).size(), 1u);
    const auto phone = rec.find("+36 30 111 2222");  // the subscriber's, in its block
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->col, 110);

    // The same page as a PDF, as the printer gets it.
    const auto pdf = dir.path() / "munkalap.pdf";
    std::string err;
    // The sheet is built a second time for the PDF, so MLAPNYOMT must give the same page on each
    // call.
    ASSERT_TRUE(
        reports::writePdf(*billing::MLAPNYOMT("17"), pdf, reports::reportPdfInfo("Hiba", ""), &err))
        << err;
    const std::string text = testsupport::pdfToText(pdf);
    EXPECT_NE(text.find("Csatlakozó csere. Modem jó."), std::string::npos) << text;
    EXPECT_NE(text.find("Sorszám: 17"), std::string::npos) << text;
}

TEST_F(WorkSheet, EmptyReportPrintsDottedLines) {
    // Location 99 has no row, so the place line shows only the id followed by an empty name.
    exec(
        "INSERT INTO events (id, sub_id, provlocation_id, datum, ora) VALUES "
        "(18, 42, 99, '2026-03-01', '10:00')");  // its location deleted since
    const RecordingBackend rec = sheet("18");
    const std::string dots145(145, '.'), dots30(30, '.');
    // The description rows hold empty texts rather than nothing, since at would otherwise return
    // "<nincs>".
    for (double row : {95.0, 100.0, 105.0}) EXPECT_EQ(at(rec, row, 40), "") << row;
    // Five dotted note lines of 145 dots follow from row 126, six units apart.
    for (double row : {126.0, 132.0, 138.0, 144.0, 150.0}) EXPECT_EQ(at(rec, row, 50), dots145);
    EXPECT_EQ(at(rec, 55, 10), "Bejelentés helye: [ID: 99]  ");
    EXPECT_EQ(at(rec, 190, 10), "Kiszállás ideje : " + dots30);
    EXPECT_EQ(at(rec, 190, 70), " időpontja :" + dots30);
    EXPECT_EQ(at(rec, 200, 10), "Elhárítás dátuma : " + dots30);
    EXPECT_EQ(at(rec, 210, 70), " időpontja :" + dots30);
    // With no recorded mode, the three possible modes are printed for the technician to mark.
    EXPECT_EQ(at(rec, 220, 10), "Előfizető értesítésének módja: helyszínen  telefonon  emailben");
    EXPECT_EQ(at(rec, 235, 10), "Szerelő:" + std::string(50, '.'));
    EXPECT_EQ(at(rec, 245, 10), "Jogos : ");
    EXPECT_EQ(at(rec, 74, 130), "Hátralék: 0 Ft");  // no fee items: the balance right under
}

TEST_F(WorkSheet, BalanceCaptionAndLongItemListStayAboveTheRule) {
    exec(
        "INSERT INTO events (id, sub_id, provlocation_id, datum) VALUES (19, 42, 7, "
        "'2026-03-01')");
    struct Case {
        const char* nyito;
        const char* expected;
    } cases[] = {
        {"0", "Hátralék: 0 Ft"}, {"1500", "Túlfizetés: 1 500 Ft"}, {"-2300", "Hátralék: 2 300 Ft"}};
    // The loop updates the same subscriber and rebuilds the sheet each time. A positive opening
    // balance shows as Túlfizetés, and a negative one as Hátralék with its absolute value. The
    // last case leaves -2300 in place for the long list below.
    for (const Case& c : cases) {
        exec(std::string("UPDATE subs SET nyitoft = ") + c.nyito + " WHERE id = 42");
        EXPECT_EQ(at(sheet("19"), 74, 130), c.expected) << c.nyito;
    }
    // Items print at 74 + 2k, so the 22nd item, k = 21, falls on row 116. An odd index picks
    // product 2, which is why that item is TV Alap. Items 23 to 40 are dropped, the balance takes
    // row 118, and row 120 stays free for the rule.
    items(40);
    const RecordingBackend rec = sheet("19");
    EXPECT_EQ(at(rec, 116, 130), "TV Alap");  // the 22nd item, the last that fits
    EXPECT_FALSE(rec.at(1, 120, 130));
    EXPECT_EQ(at(rec, 118, 130), "Hátralék: 2 300 Ft");
    // Every text in the item columns, 130 and 175, must stay above the rule at row 120.
    for (const auto& t : rec.texts())
        if (t.col == 130 || t.col == 175) {
            EXPECT_LT(t.row, 120) << t.text;
        }
}

TEST_F(WorkSheet, PrinterDialogAndSelection) {
    exec(
        "INSERT INTO events (id, sub_id, provlocation_id, datum) VALUES (20, 42, 7, "
        "'2026-03-01')");
    reports::RecordingOutput out;
    // An empty id stops before any printer choice, with an error note titled "Hiba".
    EXPECT_FALSE(billing::MUNKALAP(""));
    EXPECT_EQ(notes.entries().back().text, "Válassz tételt!");
    EXPECT_EQ(notes.entries().back().title, "Hiba");
    out.printerChoice.reset();
    EXPECT_FALSE(billing::MUNKALAP("20"));
    EXPECT_TRUE(out.printed.empty());
    out.printerChoice = "Műhely";
    // Even with a printer chosen, an unknown report id prints nothing and returns false.
    EXPECT_FALSE(billing::MUNKALAP("999"));  // no such report: nothing printed
    EXPECT_TRUE(out.printed.empty());
    // A successful print sends one one-page job named "Hiba" to the chosen printer, with no
    // preview.
    EXPECT_TRUE(billing::MUNKALAP("20"));
    ASSERT_EQ(out.printed.size(), 1u);
    EXPECT_EQ(out.printed[0].job.name, "Hiba");
    EXPECT_EQ(out.printed[0].job.printer, "Műhely");
    EXPECT_EQ(out.printed[0].doc->pageCount(), 1);
    EXPECT_TRUE(out.previews.empty());
}

}  // namespace

namespace {

// The demo's fault reports as a clerk meets them: the long package list on a work sheet,
// the older report's note lines, and the desk's report filters.
class DemoWorkSheet : public testsupport::DbTest {
  protected:
    // Loads only the company, parameter, register, subscriber and fault-report demo files, once
    // for the whole suite.
    static void SetUpTestSuite() {
        DbTest::SetUpTestSuite();
        ASSERT_TRUE(testsupport::freshSessionOn(db()));
        ASSERT_EQ(testsupport::loadDemoData(db(),
                                            [](const std::string& f) {
                                                return f == "0100_company.sql" ||
                                                       f == "0110_parameters.sql" ||
                                                       f == "0200_registers.sql" ||
                                                       f == "0500_subscribers.sql" ||
                                                       f == "1190_fault_reports.sql";
                                            }),
                  "");
    }
    // Each test starts on a fresh session, and TearDown resets it so no session state leaks into
    // the next test.
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(testsupport::freshSessionOn(db()));
    }
    void TearDown() override { tlv::resetSession(); }
};

TEST_F(DemoWorkSheet, ThirtyItemsStayAboveTheNotesAndOlderLinesPrint) {
    // The test needs subscriber 5 to have exactly one fault report.
    data::QueryResult r = data::SQL("SELECT id FROM events WHERE sub_id = 5");
    ASSERT_EQ(r.LastRec(), 1);
    const std::string id = std::to_string(r.FieldGet("id").toInt());
    auto doc = billing::MLAPNYOMT(id);
    ASSERT_TRUE(doc);
    RecordingBackend rec(*doc);
    ASSERT_EQ(rec.pages(), 1);
    // Validity texts at column 175 count the fee items printed. The list is cut at 22 lines, none
    // below row 116.
    int items = 0;
    for (const auto& t : rec.texts())
        if (t.col == 175) {
            ++items;
            EXPECT_LE(t.row, 116);
        }
    EXPECT_EQ(items, 22);
    const auto balance = rec.at(1, 118, 130);
    ASSERT_TRUE(balance);
    // rfind with start 0 matches only at position 0, so this is a prefix test for either balance
    // caption.
    EXPECT_TRUE(balance->text.rfind("Hátralék:", 0) == 0 ||
                balance->text.rfind("Túlfizetés:", 0) == 0)
        << balance->text;
    // The demo report's note lines print at rows 132 and 144, while row 126 stays dotted.
    EXPECT_EQ(rec.at(1, 132, 50)->text, "Erősítő cseréje a lépcsőházban. ");
    EXPECT_EQ(rec.at(1, 144, 50)->text, "Ügyfél elégedett.");
    EXPECT_EQ(rec.at(1, 126, 50)->text, std::string(145, '.'));

    // The same page as the printer gets it, kept for a look.
    const auto out = std::filesystem::temp_directory_path() / "tlv_demo_munkalap.pdf";
    std::string err;
    ASSERT_TRUE(reports::writePdf(*doc, out, reports::reportPdfInfo("Hiba", ""), &err)) << err;
}

TEST_F(DemoWorkSheet, DeskFiltersFindTheDemoReports) {
    subscribers::SearchFields f;
    f.filter = subscribers::kLezaratlanHibajegy;
    std::vector<std::string> open;
    for (const auto& row : subscribers::runSearch(f).rows) open.push_back(row.kod);
    // Oldest open report first; the repaired ones (subscribers 1's older, 3) are left out,
    // the older report without a repair date stays open.
    EXPECT_EQ(open, (std::vector<std::string>{"5", "2", "1", "4"}));
    // The same search fields are reused with only the filter changed.
    f.filter = subscribers::kMinosegiHibajegy;
    std::vector<std::string> quality;
    for (const auto& row : subscribers::runSearch(f).rows) quality.push_back(row.kod);
    EXPECT_EQ(quality, (std::vector<std::string>{"2"}));
}

}  // namespace
