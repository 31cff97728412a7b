/*
 * Records drawing operations per page and replays them into any Backend. Texts are packed as items
 * holding a position, a byte range in the page's chars_ and an index into the document's style
 * table; other operations are stored whole in others_, and items_ keeps the drawing order for
 * both. renderPage rebuilds each text as a TextOp, resolves its alignment, baseline and width
 * through Dispatch, and calls the backend. With a page sink set, each page is handed over once the
 * next one starts, or at finish(), then emptied, and its buffers are reused by the next page.
 */
#include "reports/print_surface.h"

#include <zint.h>

#include <algorithm>
#include <cctype>

#include "reports/font_metrics.h"

namespace reports {

// Matching is case-insensitive on substrings; a name containing both "serif" and "sans" gives
// Arial, and unmatched names give Arial.
Face faceFromName(const std::string& fontName) {
    std::string n;
    for (char c : fontName)
        n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (n.find("times") != std::string::npos || n.find("serif") != std::string::npos)
        return n.find("sans") != std::string::npos ? Face::Arial : Face::Times;
    if (n.find("courier") != std::string::npos || n.find("mono") != std::string::npos)
        return Face::Courier;
    return Face::Arial;
}

void Document::handOver() {
    if (!sink_) return;
    // Handed-over pages stay in pages_ as empty entries, so indexes and pageCount() still count
    // every page; the sink must draw the page during this call, before it is emptied.
    for (; handedOver_ < pageCount(); ++handedOver_) {
        sink_(*this, handedOver_);
        // The next page reuses the buffers, so a long list does not leave a trail of freed
        // blocks between the PDF library's allocations.
        Page& p = pages_[handedOver_];
        spare_ = std::move(p);
        // clear() keeps the vectors' capacity for the next page; only one spare is held, so when
        // several pages are handed over at once the last one's buffers are kept.
        spare_.items_.clear();
        spare_.chars_.clear();
        spare_.others_.clear();
        p = Page();
        p.orientation = spare_.orientation;
    }
}

void Document::finish() {
    handOver();
}

void Document::startPage() {
    // Every page recorded so far is complete at this point, so all of them are handed over before
    // the new one is added.
    handOver();
    Page p = std::move(spare_);
    p.orientation = orientation_;
    pages_.push_back(std::move(p));
}

Page& Document::current() {
    if (pages_.empty()) startPage();
    return pages_.back();
}

void Document::add(Op op) {
    Page& p = current();
    // Non-text items use only `pos`, the index into others_; row and column stay in the Op itself.
    p.items_.push_back({0, 0, static_cast<uint32_t>(p.others_.size()), 0, 0, Page::Kind::Other});
    p.others_.push_back(std::move(op));
}

void Document::text(double row, double col, std::string text, const TextStyle& style) {
    Page& p = current();
    size_t s = lastStyle_;
    // Consecutive texts usually share a style, so the last index is checked before the linear
    // search of the table.
    if (s >= styles_.size() || !(styles_[s] == style)) {
        s = std::find(styles_.begin(), styles_.end(), style) - styles_.begin();
        // The table stops at 256 entries, the range of the uint8_t index; the 257th distinct style
        // yields s = 256 and falls back to an unpacked TextOp.
        if (s == styles_.size() && s < 256) styles_.push_back(style);
        lastStyle_ = s;
    }
    // Texts over 65535 bytes (uint16_t length) or past the uint32_t offset range are also kept
    // unpacked.
    if (s >= 256 || text.size() > 0xFFFF || p.chars_.size() + text.size() > 0xFFFFFFFFu) {
        add(TextOp{row, col, std::move(text), style});  // rare: kept unpacked
        return;
    }
    p.items_.push_back({row, col, static_cast<uint32_t>(p.chars_.size()),
                        static_cast<uint16_t>(text.size()), static_cast<uint8_t>(s),
                        Page::Kind::Text});
    p.chars_ += text;
}

void Document::line(double row1, double col1, double row2, double col2, double width) {
    add(LineOp{row1, col1, row2, col2, width});
}

void Document::rect(double row, double col, double height, double width, double lineWidth) {
    add(RectOp{row, col, height, width, lineWidth, false, {}});
}

void Document::fillRect(double row, double col, double height, double width, tlv::Rgb colour) {
    add(RectOp{row, col, height, width, 0, true, colour});
}

void Document::picture(const std::string& path, double row, double col, double height,
                       double width) {
    // Consecutive pictures of the same file share one path string.
    if (!lastPicture_ || *lastPicture_ != path)
        lastPicture_ = std::make_shared<const std::string>(path);
    add(PictureOp{row, col, height, width, lastPicture_});
}

bool Document::barcode(Symbology kind, const std::string& data, double row, double col,
                       double height, double width) {
    zint_symbol* sym = ZBarcode_Create();
    if (!sym) return false;
    sym->symbology = kind == Symbology::Code39 ? BARCODE_CODE39 : BARCODE_QRCODE;
    sym->show_hrt = 0;
    sym->whitespace_width = 0;
    sym->border_width = 0;
    // In Unicode mode the QR data is read as UTF-8.
    if (kind == Symbology::QrCode) sym->input_mode = UNICODE_MODE;
    int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()), 0);
    // Results below ZINT_ERROR are warnings and still produce a barcode.
    if (rc >= ZINT_ERROR || !sym->vector || sym->vector->width <= 0 || sym->vector->height <= 0) {
        ZBarcode_Delete(sym);
        return false;
    }
    auto bars = std::make_shared<std::vector<BarcodeOp::Bar>>();
    const float vw = sym->vector->width, vh = sym->vector->height;
    for (auto* r = sym->vector->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7) continue;  // only the dark modules
        // Positions are stored as fractions of the symbol: x = 10 in a symbol 50 wide becomes 0.2.
        bars->push_back({r->x / vw, r->y / vh, r->width / vw, r->height / vh});
    }
    ZBarcode_Delete(sym);
    add(BarcodeOp{row, col, height, width, std::move(bars), data});
    return true;
}

namespace {

struct Dispatch {
    Backend& b;
    void operator()(const TextOp& t) const {
        const TextStyle& s = t.style;
        // Right alignment at col 100 with width 20 gives x = 80; centre gives 90.
        PlacedText p{&t, t.col, 0, 0, toLatin2(t.text)};
        p.width = textWidthMm(p.latin2, s.face, s.bold, s.italic, s.size);
        if (s.align == Align::Right) p.x = t.col - p.width;
        if (s.align == Align::Center) p.x = t.col - p.width / 2;
        p.baseline = t.row + ascentMm(s.face, s.bold, s.italic, s.size);
        b.text(p);
        if (s.underline && p.width > 0) {
            // The underline sits a tenth of the font size below the baseline; its width is 2% of
            // the size in mm, at least 0.1 (10 pt gives 0.2 mm).
            double under = p.baseline + s.size * kMmPerPoint * 0.1;
            b.line(LineOp{under, p.x, under, p.x + p.width, std::max(0.1, s.size * 0.02)});
        }
    }
    void operator()(const LineOp& l) const { b.line(l); }
    void operator()(const RectOp& r) const { b.rect(r); }
    void operator()(const PictureOp& p) const { b.picture(p); }
    void operator()(const BarcodeOp& c) const { b.barcode(c); }
};

}  // namespace

void renderPage(const Document& doc, int index, Backend& backend) {
    const Page& page = doc.page(index);
    backend.beginPage(index, page);
    Dispatch d{backend};
    // One TextOp is reused for all packed texts so its string buffer is not reallocated per text.
    TextOp t;
    for (const Page::Item& it : page.items_) {
        if (it.kind == Page::Kind::Other) {
            // For Other items `pos` indexes others_, and std::visit picks the matching Dispatch
            // overload.
            std::visit(d, page.others_[it.pos]);
            continue;
        }
        t.row = it.row;
        t.col = it.col;
        t.text.assign(page.chars_, it.pos, it.len);
        t.style = doc.styles_[it.style];
        d(t);
    }
    backend.endPage();
}

void renderAll(const Document& doc, Backend& backend) {
    for (int i = 0; i < doc.pageCount(); ++i) renderPage(doc, i, backend);
}

}  // namespace reports
