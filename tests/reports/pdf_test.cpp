// The PDF back-end read back with poppler: Hungarian text, positions, document information,
// pictures loaded once, and the PDF mode's questions and messages.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdio>
#include <regex>

#include "common/clock.h"
#include "common/session.h"
#include "common/workdir.h"
#include "reports/list_report.h"
#include "reports/output.h"
#include "reports/pdf_writer.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

using namespace reports;

namespace {

// Runs `cmd` through the shell with popen and collects everything it prints to stdout, in chunks
// of up to 4096 bytes, until fread returns 0. If popen fails, the result is an empty string, so
// the callers' find() checks fail instead of crashing.
std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // pclose waits for the tool to exit and closes the pipe, so the output is complete before
        // it is returned.
        pclose(p);
    }
    return out;
}

// Coordinates in points, as the bbox output gives them, with y growing downward from the top of
// the page.
struct Box {
    double xMin, yMin, xMax, yMax;
};
// The bounding box (points, from the top-left) of the first word equal to `word`.
std::optional<Box> wordBox(const std::string& bbox, const std::string& word) {
    // Groups 1-4 capture the coordinates in the fixed order xMin, yMin, xMax, yMax, and group 5
    // captures the word's text. Only unsigned decimal numbers match, so a word whose attributes
    // are written differently is skipped.
    std::regex re(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    // Words are scanned in the order they appear in the output, and the first exact match wins. A
    // check therefore depends on no earlier word having the same text.
    for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), re); it != std::sregex_iterator();
         ++it)
        if ((*it)[5] == word)
            return Box{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                       std::stod((*it)[4])};
    // The result is empty when no word matches; every caller asserts on it before reading the box.
    return std::nullopt;
}

// Points per millimetre: 72 points per inch divided by 25.4 mm per inch, about 2.8346. For
// example, 20 mm is 56.69 pt, 200 mm is 566.93 pt and 105 mm is 297.64 pt.
constexpr double kPt = 72.0 / 25.4;

// Each test starts from a reset session with a fixed program name, company and user, and a frozen
// clock. The session is reset before its fields are set so that nothing carries over from another
// test. TearDown restores the real clock.
class PdfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tlv::resetSession();
        tlv::S().PROGNEV = "Telvario 4.0.1";
        tlv::S().CEGTOMB = {"Dorvik Kábel Kft.", "Szeged"};
        tlv::S().AUSER.usernev = "kovacs.eva";
        // The frozen date is what lets the document-information check find "2024" in the creation
        // date.
        tlv::Clock::setNow([] { return tlv::fromLocal(2024, 3, 5, 14, 7, 9); });
    }
    void TearDown() override { tlv::Clock::reset(); }

    // Export files land under this temporary home: the first test expects pdfExportDir() to
    // resolve to home/PDF_EXPORT.
    testsupport::TempWorkDir home;
    // Records questions and messages and gives scripted answers, so the replace-file dialog can be
    // driven from the test.
    ui::RecordingNotifier notes;
    RecordingOutput out;
};

TEST_F(PdfTest, HungarianTextPositionsAndDocumentInformation) {
    ListSpec listSpec;
    listSpec.options.listName = "Árvíztűrő tükörfúrógép";
    // The second column is right-aligned at 200 mm and formatted as an amount. Its values 3500 +
    // 2500.75 = 6000.75 are expected to print as "6 001".
    listSpec.options.columns = {{"Ügyfél", 20},
                            {"Összeg", 200, Align::Right, 7, CellFormat::Amount, true}};
    // The second and third fields become the PDF's Title and Subject, as the pdfinfo checks below
    // show.
    listSpec.pdf = PdfTarget{pdfExportDir() / "lista.pdf", "Díjtételek", "Összesítő"};
    Rows rows;
    rows.values = {{"Őri Ödön", "3500"}, {"Űrhajós Ágnes", "2500.75"}};
    ASSERT_TRUE(runList(listSpec, rows));
    const auto file = home.path() / "PDF_EXPORT" / "lista.pdf";
    // The success message is the fixed text, then \r\n, then the full path of the file.
    EXPECT_TRUE(notes.saw("A PDF file létrejött az adott helyen!\r\n" + file.string()));

    std::string text = testsupport::pdfToText(file);
    EXPECT_NE(text.find("Árvíztűrő tükörfúrógép"), std::string::npos) << text;
    EXPECT_NE(text.find("Őri Ödön"), std::string::npos);
    EXPECT_NE(text.find("Űrhajós Ágnes"), std::string::npos);
    EXPECT_NE(text.find("6 001"), std::string::npos);  // 6000.75 rounded

    // Positions: program name left at 20 mm, page label ending at 200 mm, title centred at
    // 105 mm, all near their rows (row = top of the line).
    std::string bbox = testsupport::pdfToBbox(file);
    auto prog = wordBox(bbox, "Telvario");
    ASSERT_TRUE(prog) << bbox;
    EXPECT_NEAR(prog->xMin, 20 * kPt, 1.0);
    EXPECT_NEAR(prog->yMin, 20 * kPt, 2.0);
    // The page label "Lap: 1" is split into words, and its "1" is expected to be the first
    // standalone "1" in the file.
    auto page = wordBox(bbox, "1");
    ASSERT_TRUE(page);
    EXPECT_NEAR(page->xMax, 200 * kPt, 1.0);
    auto first = wordBox(bbox, "Árvíztűrő"), last = wordBox(bbox, "tükörfúrógép");
    ASSERT_TRUE(first && last);
    // The title's centre is the midpoint of its first and last words: 105 mm is 297.64 pt, checked
    // within 1.5 pt.
    EXPECT_NEAR((first->xMin + last->xMax) / 2, 105 * kPt, 1.5);
    // The title row is at 25 mm, 70.87 pt. yMin is the top of the glyph box, so a 2 pt tolerance
    // is allowed.
    EXPECT_NEAR(first->yMin, 25 * kPt, 2.0);
    // "001" is the second word of "6 001". Its right edge must sit at the column's right end, 200
    // mm or 566.93 pt.
    auto sum = wordBox(bbox, "001");
    ASSERT_TRUE(sum);
    EXPECT_NEAR(sum->xMax, 200 * kPt, 1.0);

    // pdfinfo pads its labels with spaces, so each expected string includes the exact padding.
    std::string info = run("pdfinfo '" + file.string() + "'");
    EXPECT_NE(info.find("Title:           Díjtételek"), std::string::npos) << info;
    EXPECT_NE(info.find("Subject:         Összesítő"), std::string::npos);
    EXPECT_NE(info.find("Author:          kovacs.eva"), std::string::npos);
    EXPECT_NE(info.find("Creator:         Dorvik Kábel Kft."), std::string::npos);
    EXPECT_NE(info.find("Keywords:        Report, Dorvik Kábel Kft., TLV, Internet, Telefon"),
              std::string::npos);
    EXPECT_NE(info.find("2024"), std::string::npos);
    // A4 in points: 210 mm × 2.8346 = 595.276 and 297 mm × 2.8346 = 841.89.
    EXPECT_NE(info.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos);
}

TEST_F(PdfTest, ExistingFileIsReplacedOnlyWhenTheClerkAgrees) {
    const auto file = pdfExportDir() / "meglevo.pdf";
    ListSpec listSpec;
    listSpec.options.listName = "Lista";
    listSpec.pdf = PdfTarget{file, "Lista", ""};
    {
        // Writes a few bytes that are not a PDF, so the test can later tell whether the file was
        // kept or replaced.
        FILE* f = std::fopen(file.c_str(), "w");
        std::fputs("régi", f);
        std::fclose(f);
    }
    // The question is built beforehand so the test can check that this exact text, and only it,
    // was asked.
    const std::string question = pdfExistsQuestion(file.string());
    EXPECT_EQ(question, "A " + file.string() +
                            " file már létezik!\r\nTörölheto? (Törlés után ismét létrejön majd, "
                            "ha úgy van, akkor az új tartalommal!)");

    // Answering no must make runList fail, show the "not made" message and leave the old bytes
    // untouched.
    notes.answer(false);
    EXPECT_FALSE(runList(listSpec, Rows{}));
    EXPECT_EQ(notes.questions(), std::vector<std::string>{question});
    EXPECT_TRUE(notes.saw("A PDF nem jött létre!"));
    EXPECT_EQ(testsupport::readFile(file), "régi");

    notes.clear();
    // Answering yes replaces the file with a real PDF, which begins with "%PDF-". The page label
    // is printed even though there are no rows.
    notes.answer(true);
    EXPECT_TRUE(runList(listSpec, Rows{}));
    EXPECT_EQ(testsupport::readFile(file).substr(0, 5), "%PDF-");
    EXPECT_NE(testsupport::pdfToText(file).find("Lap: 1"), std::string::npos);
    EXPECT_TRUE(out.previews.empty());  // PDF mode shows no preview
}

// A document may turn a page to landscape: that page is 297 mm wide in the file, and text
// placed near its right edge is there.
TEST_F(PdfTest, ALandscapePageHasItsOwnSize) {
    Document doc;
    doc.text(20, 20, "Álló");
    // The orientation is set before startPage, so only the second page is landscape and the first
    // stays portrait.
    doc.setOrientation(Orientation::Landscape);
    doc.startPage();
    // text() takes the row first and then the column. Column 250 mm is 708.66 pt, which lies past
    // the 595.276 pt width of a portrait page.
    doc.text(20, 250, "Fekvő");
    doc.finish();
    const auto file = home.path() / "fekvo.pdf";
    ASSERT_TRUE(writePdf(doc, file, reportPdfInfo("Fekvő", "")));
    // With -f and -l, pdfinfo prints a separate size line for each of pages 1 and 2; on page 2 the
    // width and height are swapped.
    std::string info = run("pdfinfo -f 1 -l 2 '" + file.string() + "'");
    EXPECT_NE(info.find("Page    1 size:  595.276 x 841.89 pts (A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  841.89 x 595.276 pts (A4)"), std::string::npos) << info;
    auto word = wordBox(testsupport::pdfToBbox(file), "Fekvő");
    ASSERT_TRUE(word);
    EXPECT_NEAR(word->xMin, 250 * kPt, 1.0);
    EXPECT_GT(word->xMin, 595.276);  // beyond a portrait page's edge
}

// Without the Liberation fonts (a workstation missing the package) the document is still
// made, in the built-in Helvetica; only ő and ű may be lost.
TEST_F(PdfTest, WithoutTheTrueTypeFontsTheDocumentIsStillMade) {
    std::filesystem::create_directories(home.path() / "nincs-font");
    // The font directory is pointed at an empty folder, so no TrueType font can be found and the
    // writer has to fall back.
    tlv::InstallSettings::set("FONTDIR", (home.path() / "nincs-font").string());
    Document doc;
    doc.text(20, 20, "Számla összesen 1 270 Ft");
    doc.finish();
    const auto file = home.path() / "helvetica.pdf";
    std::string error;
    // On failure, writePdf fills `error`, and the assertion prints it.
    ASSERT_TRUE(writePdf(doc, file, reportPdfInfo("Számla", ""), &error)) << error;
    // The sample text avoids ő and ű, so it must survive the fallback font whole.
    EXPECT_NE(testsupport::pdfToText(file).find("Számla összesen 1 270 Ft"), std::string::npos);
    // pdffonts lists the fonts the file uses: Helvetica must be there and no Liberation font.
    std::string fonts = run("pdffonts '" + file.string() + "'");
    EXPECT_NE(fonts.find("Helvetica"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find("Liberation"), std::string::npos) << fonts;
}

TEST_F(PdfTest, UnwritableTargetSaysThePdfWasNotMade) {
    ListSpec listSpec;
    listSpec.options.listName = "Lista";
    // The parent folder is never created, so the write cannot succeed.
    listSpec.pdf = PdfTarget{home.path() / "nincs-ilyen-mappa" / "a.pdf", "Lista", ""};
    // The return value is ignored here; the test checks the message and that no file, not even a
    // partial one, is left behind.
    runList(listSpec, Rows{});
    EXPECT_TRUE(notes.saw("A PDF nem jött létre!"));
    EXPECT_FALSE(std::filesystem::exists(listSpec.pdf->path));
}

TEST_F(PdfTest, PictureOnEveryPageIsEmbeddedOnceAndBarcodesDraw) {
    const auto logo = home.path() / "ceges.png";
    // A 40×30 solid-colour image. QImage::save picks the PNG format from the file's extension.
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    ASSERT_TRUE(img.save(QString::fromStdString(logo.string())));

    Document doc;
    // The same picture path is placed on all five pages.
    for (int p = 0; p < 5; ++p) {
        doc.startPage();
        doc.picture(logo.string(), 5, 8, 30, 27);
        doc.text(50, 20, "Oldal " + std::to_string(p + 1));
    }
    // barcode() returns true when the symbol was drawn. The QR content includes non-ASCII
    // characters.
    EXPECT_TRUE(doc.barcode(Symbology::Code39, "IDS123456789", 60, 20, 12, 60));
    EXPECT_TRUE(doc.barcode(Symbology::QrCode, "https://példa.hu/számla?id=ő", 80, 20, 25, 25));
    doc.picture((home.path() / "nincs.png").string(), 5, 100, 10, 10);  // missing: skipped

    const auto file = home.path() / "kepes.pdf";
    std::string err;
    ASSERT_TRUE(writePdf(doc, file, reportPdfInfo("Képek", ""), &err)) << err;
    std::string bytes = testsupport::readFile(file);
    // Counts image dictionaries by searching the raw file bytes. An expected count of 1 means the
    // five placements share one image, and neither barcode nor the missing picture adds another.
    size_t images = 0;
    for (size_t at = bytes.find("/Subtype /Image"); at != std::string::npos;
         at = bytes.find("/Subtype /Image", at + 1))
        ++images;
    EXPECT_EQ(images, 1u);
    // The text of the fifth page is still readable after the pictures.
    EXPECT_NE(testsupport::pdfToText(file).find("Oldal 5"), std::string::npos);
}

}  // namespace
