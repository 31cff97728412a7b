#include "reports/print_surface.h"

#include <zint.h>

#include <algorithm>
#include <cctype>

#include "reports/font_metrics.h"

namespace reports {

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

void Document::startPage() {
    Page p;
    p.orientation = orientation_;
    pages_.push_back(std::move(p));
}

Page& Document::current() {
    if (pages_.empty()) startPage();
    return pages_.back();
}

void Document::text(double row, double col, std::string text, const TextStyle& style) {
    current().ops.emplace_back(TextOp{row, col, std::move(text), style});
}

void Document::line(double row1, double col1, double row2, double col2, double width) {
    current().ops.emplace_back(LineOp{row1, col1, row2, col2, width});
}

void Document::rect(double row, double col, double height, double width, double lineWidth) {
    current().ops.emplace_back(RectOp{row, col, height, width, lineWidth, false, {}});
}

void Document::fillRect(double row, double col, double height, double width, tlv::Rgb colour) {
    current().ops.emplace_back(RectOp{row, col, height, width, 0, true, colour});
}

void Document::picture(const std::string& path, double row, double col, double height,
                       double width) {
    if (!lastPicture_ || *lastPicture_ != path)
        lastPicture_ = std::make_shared<const std::string>(path);
    current().ops.emplace_back(PictureOp{row, col, height, width, lastPicture_});
}

bool Document::barcode(Symbology kind, const std::string& data, double row, double col,
                       double height, double width) {
    zint_symbol* sym = ZBarcode_Create();
    if (!sym) return false;
    sym->symbology = kind == Symbology::Code39 ? BARCODE_CODE39 : BARCODE_QRCODE;
    sym->show_hrt = 0;
    sym->whitespace_width = 0;
    sym->border_width = 0;
    if (kind == Symbology::QrCode) sym->input_mode = UNICODE_MODE;
    int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()), 0);
    if (rc >= ZINT_ERROR || !sym->vector || sym->vector->width <= 0 || sym->vector->height <= 0) {
        ZBarcode_Delete(sym);
        return false;
    }
    auto bars = std::make_shared<std::vector<BarcodeOp::Bar>>();
    const float vw = sym->vector->width, vh = sym->vector->height;
    for (auto* r = sym->vector->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7) continue;  // only the dark modules
        bars->push_back({r->x / vw, r->y / vh, r->width / vw, r->height / vh});
    }
    ZBarcode_Delete(sym);
    current().ops.emplace_back(BarcodeOp{row, col, height, width, std::move(bars), data});
    return true;
}

namespace {

struct Dispatch {
    Backend& b;
    void operator()(const TextOp& t) const {
        const TextStyle& s = t.style;
        PlacedText p{&t, t.col, 0, 0, toLatin2(t.text)};
        p.width = textWidthMm(p.latin2, s.face, s.bold, s.italic, s.size);
        if (s.align == Align::Right) p.x = t.col - p.width;
        if (s.align == Align::Center) p.x = t.col - p.width / 2;
        p.baseline = t.row + ascentMm(s.face, s.bold, s.italic, s.size);
        b.text(p);
        if (s.underline && p.width > 0) {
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
    for (const Op& op : page.ops) std::visit(d, op);
    backend.endPage();
}

void renderAll(const Document& doc, Backend& backend) {
    for (int i = 0; i < doc.pageCount(); ++i) renderPage(doc, i, backend);
}

}  // namespace reports
