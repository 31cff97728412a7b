/*
 * Renders a print-surface Document into a PDF through libharu. PdfFile creates the libharu
 * document with full compression, outline page mode, the ISO 8859-2 encoder and the information
 * fields. addPage then replays one page through a PdfBackend, which turns millimetres from the
 * top-left corner into points from the bottom-left and caches fonts, images and graphics state.
 * When a page ends, packPdfPage deflates its content stream at once, so finished pages stay in
 * memory compressed. save writes the file and frees the libharu document, after which addPage does
 * nothing and save fails; writePdf runs this sequence for a whole Document.
 */
#include "reports/pdf_writer.h"

#include <hpdf.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_conf.h>
#include <hpdf_streams.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <unordered_map>

#include "common/session.h"
#include "reports/font_metrics.h"

namespace reports {

namespace {

// 72 points per inch over 25.4 mm per inch: 10 mm becomes about 28.35 pt.
constexpr double kPtPerMm = 72.0 / 25.4;

// Filled by onError; save copies it right after writing to see whether libharu reported a failure
// that the return code missed.
struct ErrorState {
    HPDF_STATUS code = 0;
    HPDF_STATUS detail = 0;
};

// Registered with HPDF_New, with the Impl's ErrorState as `user`; each error overwrites the
// previous one, so only the latest is kept.
void onError(HPDF_STATUS code, HPDF_STATUS detail, void* user) {
    auto* e = static_cast<ErrorState*>(user);
    e->code = code;
    e->detail = detail;
}

// Installed as the contents dictionary's write_fn, so the dictionary names FlateDecode for stream
// bytes that packPdfPage already deflated.
HPDF_STATUS writeFlateFilter(HPDF_Dict, HPDF_Stream out) {
    return HPDF_Stream_WriteStr(out, "/Filter /FlateDecode\012");
}

}  // namespace

// Leaves the page untouched unless its contents stream is marked for Flate, no text or path object
// is open, and no write_fn is set yet; the last check makes a second call on the same page do
// nothing. Any failure keeps the original stream.
void packPdfPage(HPDF_Page page) {
    auto* attr = static_cast<HPDF_PageAttr>(page->attr);
    HPDF_Dict contents = attr ? attr->contents : nullptr;
    if (!contents || !contents->stream || contents->filter != HPDF_STREAM_FILTER_FLATE_DECODE ||
        attr->gmode != HPDF_GMODE_PAGE_DESCRIPTION || contents->write_fn)
        return;
    HPDF_Stream packed = HPDF_MemStream_New(contents->mmgr, HPDF_STREAM_BUF_SIZ);
    if (!packed) return;
    // The page's raw operators are copied through libharu's deflate into the new memory stream.
    if (HPDF_Stream_WriteToStream(contents->stream, packed, HPDF_STREAM_FILTER_FLATE_DECODE,
                                  nullptr) != HPDF_OK) {
        HPDF_Stream_Free(packed);
        return;
    }
    HPDF_Stream_Free(contents->stream);
    // The page attribute points at the same stream, so it must not keep the freed one; anything
    // drawn later would land after the compressed bytes.
    contents->stream = attr->stream = packed;
    // With no filter left, the save writes the deflated bytes unchanged instead of compressing
    // them a second time.
    contents->filter = HPDF_STREAM_FILTER_NONE;
    contents->write_fn = writeFlateFilter;
}

namespace {

// "Logo.PNG" gives "png"; a path without a dot gives "".
std::string lowerExt(const std::string& path) {
    auto dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Keeps the page being drawn and the last font, size, fill colour and line width, so repeated
// settings emit no operators; the -1 values match no real setting and force the first one on each
// page.
class PdfBackend : public Backend {
  public:
    PdfBackend(HPDF_Doc pdf, ErrorState& err) : pdf_(pdf), err_(err) {}

    // Each libharu page starts with default graphics state, so the caches are reset here as well.
    void beginPage(int, const Page& p) override {
        page_ = HPDF_AddPage(pdf_);
        HPDF_Page_SetSize(
            page_, HPDF_PAGE_SIZE_A4,
            p.orientation == Orientation::Portrait ? HPDF_PAGE_PORTRAIT : HPDF_PAGE_LANDSCAPE);
        heightMm_ = p.heightMm();
        font_ = nullptr;
        fontSize_ = -1;
        colour_ = {-1, -1, -1};
        lineWidth_ = -1;
    }
    void endPage() override {
        // The open text object is closed first; otherwise the page is not in page-description mode
        // and packPdfPage would leave it uncompressed.
        endText();
        packPdfPage(page_);
        page_ = nullptr;
    }

    void text(const PlacedText& t) override {
        if (t.latin2.empty()) return;
        const TextStyle& s = t.op->style;
        HPDF_Font f = font(s.face, s.bold, s.italic);
        if (!f) return;
        // A text object is opened lazily and stays open across consecutive texts; line, rect,
        // picture, barcode and endPage close it.
        if (!inText_) {
            HPDF_Page_BeginText(page_);
            inText_ = true;
        }
        if (f != font_ || s.size != fontSize_) {
            HPDF_Page_SetFontAndSize(page_, f, static_cast<HPDF_REAL>(s.size));
            font_ = f;
            fontSize_ = s.size;
        }
        fillColour(s.color);
        HPDF_Page_TextOut(page_, x(t.x), y(t.baseline), t.latin2.c_str());
    }

    void line(const LineOp& l) override {
        endText();
        setLineWidth(l.width);
        HPDF_Page_MoveTo(page_, x(l.col1), y(l.row1));
        HPDF_Page_LineTo(page_, x(l.col2), y(l.row2));
        HPDF_Page_Stroke(page_);
    }

    void rect(const RectOp& r) override {
        endText();
        // PDF rectangles start at the lower-left corner, hence row + height: row 10, height 5 on
        // portrait A4 gives y = (297 - 15) × 2.8346 ≈ 799.4 pt.
        HPDF_Page_Rectangle(page_, x(r.col), y(r.row + r.height),
                            static_cast<HPDF_REAL>(r.width * kPtPerMm),
                            static_cast<HPDF_REAL>(r.height * kPtPerMm));
        if (r.filled) {
            fillColour(r.fill);
            HPDF_Page_Fill(page_);
        } else {
            setLineWidth(r.lineWidth);
            HPDF_Page_Stroke(page_);
        }
    }

    void picture(const PictureOp& p) override {
        HPDF_Image img = image(*p.path);
        // A missing or unreadable picture is skipped before the text object is closed, leaving it
        // open.
        if (!img) return;
        endText();
        HPDF_Page_DrawImage(page_, img, x(p.col), y(p.row + p.height),
                            static_cast<HPDF_REAL>(p.width * kPtPerMm),
                            static_cast<HPDF_REAL>(p.height * kPtPerMm));
    }

    void barcode(const BarcodeOp& b) override {
        endText();
        fillColour({0, 0, 0});
        for (const auto& bar : *b.bars) {
            // Bar fractions are scaled into the barcode's box: col 20, width 40 and bar.x 0.25 put
            // the bar at 30 mm.
            double col = b.col + bar.x * b.width, row = b.row + bar.y * b.height;
            HPDF_Page_Rectangle(page_, x(col), y(row + bar.h * b.height),
                                static_cast<HPDF_REAL>(bar.w * b.width * kPtPerMm),
                                static_cast<HPDF_REAL>(bar.h * b.height * kPtPerMm));
        }
        // All bars form one path filled once; an empty bar list would leave nothing to fill.
        if (!b.bars->empty()) HPDF_Page_Fill(page_);
    }

  private:
    HPDF_REAL x(double mm) const { return static_cast<HPDF_REAL>(mm * kPtPerMm); }
    // The page's top edge is PDF's highest y: row 0 on portrait maps to 297 mm, about 841.9 pt.
    HPDF_REAL y(double mm) const { return static_cast<HPDF_REAL>((heightMm_ - mm) * kPtPerMm); }

    void endText() {
        if (inText_) HPDF_Page_EndText(page_);
        inText_ = false;
    }
    void fillColour(const tlv::Rgb& c) {
        if (c.r == colour_.r && c.g == colour_.g && c.b == colour_.b) return;
        HPDF_Page_SetRGBFill(page_, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f);
        colour_ = c;
    }
    void setLineWidth(double mm) {
        if (mm == lineWidth_) return;
        HPDF_Page_SetLineWidth(page_, static_cast<HPDF_REAL>(mm * kPtPerMm));
        lineWidth_ = mm;
    }

    // The cache key holds face, bold and italic in distinct values (Times bold italic: 1×4+2+1 =
    // 7). A null result is cached too, so each combination is looked up once per document.
    HPDF_Font font(Face face, bool bold, bool italic) {
        int key = static_cast<int>(face) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        HPDF_Font f = nullptr;
        const char* name =
            HPDF_LoadTTFontFromFile(pdf_, fontFile(face, bold, italic).c_str(), HPDF_TRUE);
        if (name) f = HPDF_GetFont(pdf_, name, "ISO8859-2");
        if (!f) {
            // Without the TrueType files Helvetica still prints, minus ő and ű.
            HPDF_ResetError(pdf_);
            // Resetting clears the error libharu recorded for the failed TrueType load before the
            // built-in font is tried.
            f = HPDF_GetFont(pdf_, "Helvetica", "ISO8859-2");
        }
        fonts_[key] = f;
        return f;
    }

    // Each picture file is read once per document, however many pages show it.
    HPDF_Image image(const std::string& path) {
        // Missing files, extensions other than png, jpg and jpeg, and failed loads are all cached
        // as null, so they are not retried on later pages.
        auto it = images_.find(path);
        if (it != images_.end()) return it->second;
        HPDF_Image img = nullptr;
        // Opening the file first keeps a missing file from raising a libharu error.
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
            std::string ext = lowerExt(path);
            if (ext == "png")
                img = HPDF_LoadPngImageFromFile(pdf_, path.c_str());
            else if (ext == "jpg" || ext == "jpeg")
                img = HPDF_LoadJpegImageFromFile(pdf_, path.c_str());
            if (!img) HPDF_ResetError(pdf_);
        }
        images_.emplace(path, img);
        return img;
    }

    HPDF_Doc pdf_;
    ErrorState& err_;
    HPDF_Page page_ = nullptr;
    double heightMm_ = 297;
    bool inText_ = false;
    HPDF_Font font_ = nullptr;
    double fontSize_ = -1;
    tlv::Rgb colour_{-1, -1, -1};
    double lineWidth_ = -1;
    std::map<int, HPDF_Font> fonts_;
    std::unordered_map<std::string, HPDF_Image> images_;
};

// Converts to local time; ' ' is the offset sign, with the hour and minute offsets left at zero.
HPDF_Date pdfDate(tlv::TimePoint t) {
    tlv::LocalTime l = tlv::toLocal(t);
    HPDF_Date d{};
    d.year = l.year;
    d.month = l.month;
    d.day = l.day;
    d.hour = l.hour;
    d.minutes = l.minute;
    d.seconds = l.second;
    d.ind = ' ';
    return d;
}

}  // namespace

PdfInfo reportPdfInfo(const std::string& title, const std::string& subject) {
    const tlv::Session& s = tlv::S();
    PdfInfo info;
    info.author = s.AUSER.usernev;
    // Falls back to the program name when the session has no company name.
    info.creator = s.companyName().empty() ? s.PROGNEV : s.companyName();
    info.title = title;
    info.subject = subject;
    info.keywords = "Report, " + info.creator + ", TLV, Internet, Telefon";
    info.created = tlv::Clock::now();
    return info;
}

// Heap-held so that `err` keeps its address: libharu stores a pointer to it from HPDF_New onwards.
struct PdfFile::Impl {
    ErrorState err;
    HPDF_Doc pdf = nullptr;
    std::unique_ptr<PdfBackend> backend;
};

PdfFile::PdfFile(const PdfInfo& info) : d_(new Impl) {
    HPDF_Doc pdf = HPDF_New(onError, &d_->err);
    d_->pdf = pdf;
    // When HPDF_New fails no backend is created; addPage and save check the null document.
    if (!pdf) return;
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    HPDF_SetPageMode(pdf, HPDF_PAGE_MODE_USE_OUTLINE);
    HPDF_SetCurrentEncoder(pdf, "ISO8859-2");
    auto setInfo = [&](HPDF_InfoType type, const std::string& v) {
        // Empty fields are left out; values go in as ISO 8859-2, matching the encoder set above.
        if (!v.empty()) HPDF_SetInfoAttr(pdf, type, toLatin2(v).c_str());
    };
    setInfo(HPDF_INFO_AUTHOR, info.author);
    setInfo(HPDF_INFO_CREATOR, info.creator);
    setInfo(HPDF_INFO_TITLE, info.title);
    setInfo(HPDF_INFO_SUBJECT, info.subject);
    setInfo(HPDF_INFO_KEYWORDS, info.keywords);
    HPDF_SetInfoDateAttr(
        pdf, HPDF_INFO_CREATION_DATE,
        pdfDate(info.created == tlv::TimePoint{} ? tlv::Clock::now() : info.created));
    // Errors raised while setting up are cleared so they cannot make the later save fail.
    HPDF_ResetError(pdf);
    d_->err = {};
    d_->backend = std::make_unique<PdfBackend>(pdf, d_->err);
}

PdfFile::~PdfFile() {
    // After save the document is already freed and null, so it is not freed twice.
    if (d_->pdf) HPDF_Free(d_->pdf);
    delete d_;
}

void PdfFile::addPage(const Document& doc, int index) {
    if (!d_->pdf) return;
    renderPage(doc, index, *d_->backend);
    ++pages_;
}

bool PdfFile::save(const std::filesystem::path& path, std::string* error) {
    if (!d_->pdf) {
        if (error) *error = "libharu: nincs memória";
        return false;
    }
    HPDF_Doc pdf = d_->pdf;
    // A PDF needs at least one page, so an empty file gets one blank portrait A4 page.
    if (pages_ == 0) {
        HPDF_Page p = HPDF_AddPage(pdf);
        HPDF_Page_SetSize(p, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    }
    // Resetting first makes `err` reflect only the save.
    HPDF_ResetError(pdf);
    d_->err = {};
    HPDF_STATUS rc = HPDF_SaveToFile(pdf, path.c_str());
    // Copied before HPDF_Free, while the handler's state still belongs to this save.
    const ErrorState err = d_->err;
    HPDF_Free(pdf);
    d_->pdf = nullptr;
    if (rc != HPDF_OK || err.code != 0) {
        if (error) {
            char buf[64];
            // The handler's code is reported when set, otherwise the return code, followed by the
            // detail.
            std::snprintf(buf, sizeof buf, "libharu hiba 0x%04X/%u",
                          unsigned(err.code ? err.code : rc), unsigned(err.detail));
            *error = buf;
        }
        std::error_code ec;
        // The partly written file is removed; the error_code overload keeps a failed removal from
        // throwing.
        std::filesystem::remove(path, ec);
        return false;
    }
    return true;
}

bool writePdf(const Document& doc, const std::filesystem::path& path, const PdfInfo& info,
              std::string* error) {
    PdfFile file(info);
    for (int i = 0; i < doc.pageCount(); ++i) file.addPage(doc, i);
    return file.save(path, error);
}

}  // namespace reports
