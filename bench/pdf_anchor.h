/*
 * Records a drawn document through the reports::Backend interface and replays it with bare libharu
 * calls. Collect opens one slot per page in each of the three vectors of a Placed on every
 * beginPage, then appends that page's texts (style, position and Latin-2 bytes), rules and
 * pictures to the last slot; rects and barcodes are dropped. viaLibharu walks the pages by index
 * and writes each as an A4 portrait page: pictures first, then rules, then all texts in one text
 * object, turning millimetres from the top-left corner into points from the bottom-left. Collect
 * must see beginPage before any text, line or picture, because those append to back().
 */
#pragma once
// The bare anchor of the PDF benchmarks: a drawn document's texts, rules and pictures as
// placed once (Collect), replayed with libharu calls and nothing between (viaLibharu).
#include <hpdf.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "reports/font_metrics.h"
#include "reports/print_surface.h"

namespace {

namespace fs = std::filesystem;

// The page as placed once: what the anchor replays.
struct Placed {
    // Copies the style fields out of the op so the replay needs nothing but the stored position in
    // millimetres and the already encoded Latin-2 string.
    struct Text {
        reports::Face face;
        bool bold, italic;
        double size, x, baseline;
        std::string latin2;
    };
    // The three outer vectors grow together in beginPage, so index p names the same page in each.
    std::vector<std::vector<Text>> texts;
    std::vector<std::vector<reports::LineOp>> lines;
    std::vector<std::vector<reports::PictureOp>> pictures;
};

class Collect : public reports::Backend {
  public:
    explicit Collect(Placed& p) : p_(p) {}
    // The page number and page description are ignored; every replayed page is A4 portrait.
    void beginPage(int, const reports::Page&) override {
        p_.texts.emplace_back();
        p_.lines.emplace_back();
        p_.pictures.emplace_back();
    }
    void endPage() override {}
    void text(const reports::PlacedText& t) override {
        const auto& s = t.op->style;
        p_.texts.back().push_back({s.face, s.bold, s.italic, s.size, t.x, t.baseline, t.latin2});
    }
    void line(const reports::LineOp& l) override { p_.lines.back().push_back(l); }
    void rect(const reports::RectOp&) override {}
    void picture(const reports::PictureOp& p) override { p_.pictures.back().push_back(p); }
    void barcode(const reports::BarcodeOp&) override {}

  private:
    Placed& p_;
};

// The anchor: the same texts and rules with libharu calls only.
void viaLibharu(const Placed& placed, const fs::path& out) {
    // Points per millimetre, about 2.835; for example, the 297 mm page height becomes about 841.9
    // pt.
    constexpr double kPt = 72.0 / 25.4;
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    HPDF_SetCurrentEncoder(pdf, "ISO8859-2");
    std::map<std::tuple<int, bool, bool>, HPDF_Font> fonts;
    std::map<std::string, HPDF_Image> images;
    for (size_t p = 0; p < placed.texts.size(); ++p) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        for (const auto& pic : placed.pictures[p]) {
            const std::string& path = *pic.path;
            // operator[] inserts a null handle on a path's first use, so each file is loaded once;
            // a failed load stays null, the picture is skipped and the next use tries the load
            // again.
            HPDF_Image& img = images[path];
            if (!img) {
                // Only a lowercase ".png" ending selects the PNG loader; any other path goes to
                // the JPEG loader.
                const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
                img = png ? HPDF_LoadPngImageFromFile(pdf, path.c_str())
                          : HPDF_LoadJpegImageFromFile(pdf, path.c_str());
            }
            // Rows count down from the top, so the picture's bottom edge lies at 297 - row -
            // height; row 10 and height 20 give 267 mm, about 756.9 pt.
            if (img)
                HPDF_Page_DrawImage(page, img, static_cast<HPDF_REAL>(pic.col * kPt),
                                    static_cast<HPDF_REAL>((297 - pic.row - pic.height) * kPt),
                                    static_cast<HPDF_REAL>(pic.width * kPt),
                                    static_cast<HPDF_REAL>(pic.height * kPt));
        }
        for (const auto& l : placed.lines[p]) {
            HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(l.width * kPt));
            HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(l.col1 * kPt),
                             static_cast<HPDF_REAL>((297 - l.row1) * kPt));
            HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(l.col2 * kPt),
                             static_cast<HPDF_REAL>((297 - l.row2) * kPt));
            HPDF_Page_Stroke(page);
        }
        HPDF_Page_BeginText(page);
        for (const auto& t : placed.texts[p]) {
            auto key = std::make_tuple(int(t.face), t.bold, t.italic);
            // The font cache key is face, bold and italic, so each combination's TrueType file is
            // loaded and embedded once per document.
            HPDF_Font& f = fonts[key];
            if (!f) {
                const std::string file = reports::fontFile(t.face, t.bold, t.italic);
                f = HPDF_GetFont(pdf, HPDF_LoadTTFontFromFile(pdf, file.c_str(), HPDF_TRUE),
                                 "ISO8859-2");
            }
            HPDF_Page_SetFontAndSize(page, f, static_cast<HPDF_REAL>(t.size));
            HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(t.x * kPt),
                              static_cast<HPDF_REAL>((297 - t.baseline) * kPt), t.latin2.c_str());
        }
        HPDF_Page_EndText(page);
    }
    HPDF_SaveToFile(pdf, out.c_str());
    HPDF_Free(pdf);
}

}  // namespace
