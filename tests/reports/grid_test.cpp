// Grid print and the spreadsheet exports, read back from the files they write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>

#include "common/clock.h"
#include "common/session.h"
#include "reports/grid_export.h"
#include "reports/grid_print.h"
#include "reports/output.h"
#include "reports/pdf_writer.h"
#include "reports/recording_backend.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

using namespace reports;

namespace {

// Streams one archive member to standard output with the unzip tool's -p switch and collects it in
// 4096-byte chunks. A missing archive, a missing entry or a failed popen all give an empty string,
// which the callers catch with ASSERT_FALSE or a failed has().
std::string unzipEntry(const std::filesystem::path& zip, const std::string& entry) {
    std::string out;
    if (FILE* p =
            popen(("unzip -p '" + zip.string() + "' '" + entry + "' 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Plain substring search, so the exported XML is checked by fragments without being parsed.
bool has(const std::string& hay, const std::string& needle) {
    return hay.find(needle) != std::string::npos;
}

class GridTest : public ::testing::Test {
  protected:
    // Pins the program name and the clock so the header text is the same on every run. The ids
    // carry leading spaces, which the exports must trim or keep as space runs, and the first
    // column is right-aligned.
    void SetUp() override {
        tlv::resetSession();
        tlv::S().PROGNEV = "Telvario 4.0.1";
        tlv::Clock::setNow([] { return tlv::fromLocal(2024, 3, 5, 14, 7, 9); });
        grid.setColumns({{"Id", 70, ui::GridAlign::Right}, {"Név", 230}, {"Irányítószám", 90}});
        grid.addRow({"         12", "Szeged", "6720"});
        grid.addRow({"          7", "Hódmezővásárhely", "6800"});
        grid.addRow({"        305", "Őrbottyán", "2162"});
    }
    // Restores the real clock so the pinned time does not reach other tests.
    void TearDown() override { tlv::Clock::reset(); }

    // Working directory for the test; the PDF is written here and the exports are expected in its
    // Export subdirectory.
    testsupport::TempWorkDir home;
    ui::RecordingNotifier notes;
    // Records previews, opened files and the printer choice; the tests read it and change it to
    // steer the code under test.
    RecordingOutput out;
    ui::GridModel grid;
};

TEST_F(GridTest, ColumnPositionsFollowTheWidestCell) {
    auto doc = GRID_NYOMTAT("Települések", grid);
    ASSERT_TRUE(doc);
    ASSERT_EQ(out.previews.size(), 1u);
    EXPECT_EQ(out.previews[0].job.printer, "Teszt nyomtató");
    RecordingBackend rec(*doc);

    // Measured on the printed page (poppler reads the PDF with the font's own metrics): each
    // column starts 5 mm after the widest cell of the column before it ends.
    const auto pdf = home.path() / "racs.pdf";
    ASSERT_TRUE(writePdf(*doc, pdf, reportPdfInfo("Települések", "")));
    const std::string bbox = testsupport::pdfToBbox(pdf);
    // Points per millimetre, 72 per inch over 25.4 mm; dividing a PDF coordinate by it gives
    // millimetres.
    constexpr double kPt = 72.0 / 25.4;
    // Returns the left and right edge, in mm, of the first word element holding exactly this text.
    // The word goes into the pattern verbatim, so it must have no regex metacharacters.
    auto box = [&](const std::string& word) {
        std::smatch m;
        std::regex re("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>" +
                      word + "</word>");
        EXPECT_TRUE(std::regex_search(bbox, m, re)) << word;
        return std::pair<double, double>{std::stod(m[1]) / kPt, std::stod(m[2]) / kPt};
    };
    // "305" is the longest id and "Hódmezővásárhely" the longest name, so their right edges decide
    // where the next two columns start.
    const double widestId = box("305").second, widestName = box("Hódmezővásárhely").second;
    EXPECT_NEAR(box("Szeged").first, widestId + 5, 0.3);
    EXPECT_NEAR(box("6720").first, widestName + 5, 0.3);
    // Cells of one left-aligned column share the same x.
    EXPECT_NEAR(box("2162").first, box("6720").first, 0.01);
    const double nameCol = box("Szeged").first, zipCol = box("6720").first;
    // Titles are not measured: "Irányítószám" is wider than "6720" but the next column would
    // not move; the title sits at its column.
    auto at = [&](double row, double col) -> std::string {
        for (const auto& t : rec.onPage(1))
            if (std::abs(t.row - row) < 0.01 && std::abs(t.x - col) < 0.3) return t.text;
        return "";
    };
    // Titles sit at row 30 and data rows step 5 mm from 35, so the third row is at 45. The rules
    // are at 33 under the titles and at 50 after the last row, and the count is 2 mm lower at 52.
    EXPECT_EQ(at(30, zipCol), "Irányítószám");
    EXPECT_EQ(at(35, nameCol), "Szeged");
    EXPECT_EQ(at(45, zipCol), "2162");
    EXPECT_EQ(rec.at(1, 20, 200)->text, "1. Oldal");
    EXPECT_EQ(rec.at(1, 25, 105)->text, "Települések");
    EXPECT_EQ(rec.rulesAt(1, 33).size(), 1u);
    EXPECT_EQ(rec.at(1, 52, 20)->text, "Tételszám: 3");
    EXPECT_EQ(rec.rulesAt(1, 50).size(), 1u);

    // PRINTLEN grows with size and text.
    EXPECT_DOUBLE_EQ(PRINTLEN("", 7, "Arial"), 0);
    EXPECT_GT(PRINTLEN("WWW", 7, "Arial"), PRINTLEN("iii", 7, "Arial"));
    EXPECT_NEAR(PRINTLEN("Szeged", 14, "Arial"), 2 * PRINTLEN("Szeged", 7, "Arial"), 0.02);
    EXPECT_EQ(GRIDOSZLOPSZAM(grid), 3);
}

// With no rows the count moves up from 52 to 37, the 15 mm that the fixture's three 5 mm rows
// took.
TEST_F(GridTest, EmptyGridPrintsHeaderAndZeroCount) {
    ui::GridModel empty;
    empty.setColumns({{"Id", 60}, {"Megnevezés", 150}});
    RecordingBackend rec(*GRID_NYOMTAT("Közterület típusok", empty));
    EXPECT_EQ(rec.pages(), 1);
    EXPECT_EQ(rec.at(1, 37, 20)->text, "Tételszám: 0");
    EXPECT_TRUE(rec.find("Megnevezés"));
    EXPECT_TRUE(rec.find("1. Oldal"));
}

TEST_F(GridTest, LongGridBreaksPagesAfterRow280AndCancelledPrinterPrintsNothing) {
    // The fixture's 3 rows plus these 60 give 63.
    for (int i = 0; i < 60; ++i) grid.addRow({std::to_string(i), "Utca " + std::to_string(i), ""});
    RecordingBackend rec(*GRID_NYOMTAT("Lista", grid));
    EXPECT_EQ(rec.pages(), 2);
    // 51 rows are the 3 fixture rows plus Utca 0 to Utca 47.
    EXPECT_EQ(rec.find("Utca 47")->page, 1);  // rows 35..285: 51 rows on page 1
    EXPECT_DOUBLE_EQ(rec.find("Utca 47")->row, 285);
    EXPECT_EQ(rec.find("Utca 48")->page, 2);
    EXPECT_DOUBLE_EQ(rec.find("Utca 48")->row, 35);
    EXPECT_TRUE(rec.find("Tételszám: 63"));

    // With previews cleared and no printer chosen, the print is cancelled: GRID_NYOMTAT returns
    // nothing and records no preview.
    out.previews.clear();
    out.printerChoice.reset();
    EXPECT_FALSE(GRID_NYOMTAT("Lista", grid));
    EXPECT_TRUE(out.previews.empty());
}

TEST_F(GridTest, ExcelFileHoldsTypedCellsAndIsOpened) {
    // Adds a leading-zero code, a number with group spaces and a negative decimal to test cell
    // typing.
    grid.addRow({"0612", "1 234 567", "-3.5"});
    auto file = GRID_TOEXCEL(grid, "Települések");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->parent_path(), home.path() / "Export");
    EXPECT_EQ(out.opened, std::vector<std::filesystem::path>{*file});

    std::string sheet = unzipEntry(*file, "xl/worksheets/sheet1.xml");
    std::string strings = unzipEntry(*file, "xl/sharedStrings.xml");
    ASSERT_FALSE(sheet.empty());
    // Cell A1 holds the first id, so the sheet starts with data. Padded ids lose their spaces and
    // become numeric cells without a type attribute.
    EXPECT_TRUE(has(sheet, "<c r=\"A1\"><v>12</v></c>")) << sheet;
    EXPECT_TRUE(has(sheet, "<c r=\"C2\"><v>6800</v></c>"));
    EXPECT_TRUE(has(sheet, "<v>1234567</v>"));
    EXPECT_TRUE(has(sheet, "<v>-3.5</v>"));
    // t="s" marks a shared-string cell, whose text is stored in sharedStrings.xml.
    EXPECT_TRUE(has(sheet, "<c r=\"A4\" t=\"s\">"));  // leading zero: kept as text
    EXPECT_TRUE(has(strings, "Hódmezővásárhely"));
    EXPECT_TRUE(has(strings, "Őrbottyán"));
    EXPECT_TRUE(has(strings, ">0612<"));
    // Only the width prefix is matched.
    EXPECT_TRUE(has(sheet, "<col min=\"2\" max=\"2\" width=\"18.7"));  // 16 characters + 2
    // Accepts a selection on A1 or no selection element at all.
    EXPECT_TRUE(has(sheet, "<selection activeCell=\"A1\" sqref=\"A1\"/>") ||
                !has(sheet, "<selection"));
}

TEST_F(GridTest, OdsFileHoldsTextCellsAfterTheQuestion) {
    // A declined question must stop the export before any file is written or opened.
    notes.answer(false);
    EXPECT_FALSE(GRID_TOOPENOFFICE(grid, "Utcák"));
    EXPECT_EQ(notes.questions(), std::vector<std::string>{"Indulhat az exportálás?"});
    EXPECT_TRUE(out.opened.empty());

    // Row 1, column 1 gets leading spaces and XML special characters to test space runs and
    // escaping.
    grid.setCell(1, 1, "  Fő <utca> & tér");
    notes.answer(true);
    auto file = GRID_TOOPENOFFICE(grid, "Utcák");
    ASSERT_TRUE(file);
    EXPECT_EQ(out.opened, std::vector<std::filesystem::path>{*file});
    EXPECT_EQ(unzipEntry(*file, "mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    std::string content = unzipEntry(*file, "content.xml");
    EXPECT_TRUE(
        has(content, "<table:table-cell office:value-type=\"string\"><text:p>Őrbottyán</text:p>"))
        << content;
    // The nine leading spaces of "         12" are written as one text:s element with a count,
    // since ODF collapses plain space runs.
    EXPECT_TRUE(has(content, "<text:p><text:s text:c=\"9\"/>12</text:p>"));
    EXPECT_TRUE(has(content, "<text:p><text:s text:c=\"2\"/>Fő &lt;utca&gt; &amp; tér</text:p>"));
    EXPECT_TRUE(has(content, "style:use-optimal-column-width=\"true\""));
    EXPECT_TRUE(has(content, "<table:table-column table:style-name=\"co2\"/>"));
    // The mimetype is stored first and uncompressed.
    std::string listing = testsupport::readFile(*file).substr(0, 200);
    // A ZIP local file header has a fixed 30-byte part, so the first entry's name starts at byte
    // 30. Being stored uncompressed, the mimetype text can also be read raw in the first 200
    // bytes.
    EXPECT_EQ(listing.substr(30, 8), "mimetype");
    EXPECT_TRUE(has(listing, "application/vnd.oasis.opendocument.spreadsheet"));

    // Nothing to open it with: the clerk is told, the file stays.
    out.openResult = false;
    notes.answer(true);
    auto again = GRID_TOOPENOFFICE(grid, "Utcák");
    ASSERT_TRUE(again);
    EXPECT_TRUE(notes.saw("OpenOffice Calc nincs telepítve\r\n" + again->string()));
}

TEST(SpreadsheetNumbers, OnlyPlainNumbersBecomeNumbers) {
    struct Case {
        const char* text;
        bool number;
    };
    // Surrounding spaces, group spaces and a decimal comma are accepted. A leading zero (except
    // "0" alone), dotted dates, letters, empty text and the 16-digit value are not.
    const Case cases[] = {
        {"12", true},          {"  -3.5 ", true}, {"1 234 567", true}, {"0", true},
        {"0.25", true},        {"12,5", true},    {"0612", false},     {"06 30 123 4567", false},
        {"2024.03.05", false}, {"12a", false},    {"", false},         {"1234567890123456", false}};
    for (const Case& c : cases)
        EXPECT_EQ(spreadsheetNumber(c.text).has_value(), c.number) << c.text;
}

}  // namespace
