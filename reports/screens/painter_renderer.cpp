/*
 * Draws a report Document's pages with QPainter, both for the on-screen preview and for printers.
 * PainterRenderer holds the document and caches fonts by face and style and images by path.
 * paintPage hands a PainterBackend to renderPage, which calls it back for each text, line, box,
 * picture and barcode on the page, in painter units of one millimetre. print walks a page range,
 * sets each printer page to A4 in that page's orientation, and scales the painter from printer
 * dots to millimetres before painting. Text is placed glyph by glyph from charWidthUnits, not from
 * the font's own advances.
 */
#include "reports/screens/painter_renderer.h"

#include <QFile>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "reports/font_metrics.h"

namespace reports {

namespace {
// Glyphs are laid out at this pixel size and scaled down to the text's size in mm.
constexpr double kLayoutPx = 100.0;
}  // namespace

// The callbacks that renderPage drives. beginPage and endPage do nothing because paintPage and
// print do the page setup.
class PainterBackend : public Backend {
  public:
    PainterBackend(PainterRenderer& r, QPainter& p) : r_(r), p_(p) {}

    void beginPage(int, const Page&) override {}
    void endPage() override {}

    void text(const PlacedText& t) override {
        if (t.latin2.empty()) return;
        const TextStyle& s = t.op->style;
        const QRawFont& f = r_.font(s.face, s.bold, s.italic);
        // A font whose file could not be loaded is cached as invalid, so its text is silently left
        // out.
        if (!f.isValid()) return;
        QString str = QString::fromStdString(fromLatin2(t.latin2));
        QList<quint32> glyphs = f.glyphIndexesForString(str);
        QList<QPointF> pos;
        pos.reserve(glyphs.size());
        double x = 0;
        // Each Latin-2 byte advances by its width in thousandths of an em, scaled to the layout
        // size: a character 500 units wide moves the next one 50 px.
        for (unsigned char c : t.latin2) {
            pos.push_back(QPointF(x, 0));
            x += charWidthUnits(c, s.face, s.bold, s.italic) / 1000.0 * kLayoutPx;
        }
        // If the string maps to a different number of glyphs than bytes, the positions would not
        // line up, so nothing is drawn.
        if (pos.size() != glyphs.size()) return;
        QGlyphRun run;
        run.setRawFont(f);
        run.setGlyphIndexes(glyphs);
        run.setPositions(pos);
        // Shrinks the 100 px layout to the text's point size in mm. At 10 pt the scale is 10 ×
        // kMmPerPoint / 100.
        double scale = s.size * kMmPerPoint / kLayoutPx;
        // The save and restore keep this text's translation, scale and pen from reaching the next
        // operation.
        p_.save();
        p_.translate(t.x, t.baseline);
        p_.scale(scale, scale);
        p_.setPen(QColor(s.color.r, s.color.g, s.color.b));
        p_.drawGlyphRun(QPointF(0, 0), run);
        p_.restore();
    }

    void line(const LineOp& l) override {
        QPen pen(Qt::black);
        pen.setWidthF(l.width);
        // A flat cap ends the line exactly at its end points instead of extending it by half the
        // pen width.
        pen.setCapStyle(Qt::FlatCap);
        p_.setPen(pen);
        p_.drawLine(QPointF(l.col1, l.row1), QPointF(l.col2, l.row2));
    }

    void rect(const RectOp& r) override {
        QRectF box(r.col, r.row, r.width, r.height);
        // A filled box gets its fill only, with no outline.
        if (r.filled) {
            p_.fillRect(box, QColor(r.fill.r, r.fill.g, r.fill.b));
            return;
        }
        QPen pen(Qt::black);
        pen.setWidthF(r.lineWidth);
        p_.setPen(pen);
        // Without NoBrush, a brush left over from earlier drawing would fill the outlined box.
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(box);
    }

    void picture(const PictureOp& p) override {
        const QImage& img = r_.image(*p.path);
        if (!img.isNull()) p_.drawImage(QRectF(p.col, p.row, p.width, p.height), img);
    }

    void barcode(const BarcodeOp& b) override {
        // Bar coordinates are scaled by the barcode box. For example, bar.x 0.5 in a 40 mm wide
        // box starts 20 mm right of col.
        for (const auto& bar : *b.bars)
            p_.fillRect(QRectF(b.col + bar.x * b.width, b.row + bar.y * b.height, bar.w * b.width,
                               bar.h * b.height),
                        Qt::black);
    }

  private:
    PainterRenderer& r_;
    QPainter& p_;
};

PainterRenderer::PainterRenderer(std::shared_ptr<const Document> doc) : doc_(std::move(doc)) {}
PainterRenderer::~PainterRenderer() = default;

QSizeF PainterRenderer::pageSizeMm(int index) const {
    // An index out of range gets A4 portrait size.
    if (index < 0 || index >= doc_->pageCount()) return QSizeF(210, 297);
    const Page& p = doc_->page(index);
    return QSizeF(p.widthMm(), p.heightMm());
}

const QRawFont& PainterRenderer::font(Face face, bool bold, bool italic) {
    // Each face and style pair gets its own key: face 3, bold, not italic gives 3×4+2 = 14.
    int key = static_cast<int>(face) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return *it;
    QRawFont f;
    QFile file(QString::fromStdString(fontFile(face, bold, italic)));
    if (file.open(QIODevice::ReadOnly))
        f.loadFromData(file.readAll(), kLayoutPx, QFont::PreferNoHinting);
    return *fonts_.insert(key, f);
}

const QImage& PainterRenderer::image(const std::string& path) {
    QString key = QString::fromStdString(path);
    auto it = images_.find(key);
    if (it != images_.end()) return *it;
    // An unreadable picture is cached as a null QImage and skipped when drawn.
    return *images_.insert(key, QImage(key));
}

void PainterRenderer::paintPage(QPainter& painter, int index) {
    if (index < 0 || index >= doc_->pageCount()) return;
    // Saving and restoring leaves the caller's painter state unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PainterBackend b(*this, painter);
    renderPage(*doc_, index, b);
    painter.restore();
}

bool PainterRenderer::print(QPrinter& printer, int from, int to) {
    // A to of 0 or past the end means the last page, and from is raised to 1. With 5 pages, (0, 0)
    // prints 1..5.
    int last = to <= 0 || to > pageCount() ? pageCount() : to;
    int first = std::max(1, from);
    // Full-page mode puts the origin at the paper's corner, which matches the top-left origin that
    // paintPage expects.
    printer.setFullPage(true);
    auto layoutFor = [&](int i) {
        return QPageLayout(QPageSize(QPageSize::A4),
                           doc_->page(i).orientation == Orientation::Portrait
                               ? QPageLayout::Portrait
                               : QPageLayout::Landscape,
                           QMarginsF());
    };
    // An empty range, or a document with no pages, returns false before the printer is opened.
    if (first > last) return false;
    // The first page's layout must be set before begin(). Later pages change it just before
    // newPage().
    printer.setPageLayout(layoutFor(first - 1));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (int i = first - 1; i < last; ++i) {
        if (i > first - 1) {
            printer.setPageLayout(layoutFor(i));
            printer.newPage();
        }
        // The transform is reset so the millimetre scale is applied once per page and not
        // multiplied. At 600 dpi this gives about 23.6 dots per mm.
        painter.resetTransform();
        double dotsPerMm = printer.resolution() / 25.4;
        painter.scale(dotsPerMm, dotsPerMm);
        paintPage(painter, i);
    }
    return painter.end();
}

}  // namespace reports
