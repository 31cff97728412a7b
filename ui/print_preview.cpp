/*
 * Lays pages out one under another with a fixed gap and paints only those that reach into the
 * viewport. The few most recently painted page images are cached. relayout turns the zoom (pixels
 * per mm) into page offsets and scroll ranges and empties the cache, so each zoom change runs it
 * before showPage scrolls back to the page that was current. Scrolling works out the current page
 * from the offsets and emits currentPageChanged. The dialog copies that into its page spin box
 * under a signal blocker, and the spin box in turn calls showPage.
 */
#include "ui/print_preview.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {
// Pixels of grey around and between pages. It also sits above the first page, which is why
// showPage scrolls to the offset minus kGap.
constexpr int kGap = 12;
// Number of page images kept in cache_; the least recently used ones are dropped from its back.
constexpr int kCachedPages = 8;
}  // namespace

PreviewPages::PreviewPages(PreviewSource src, QWidget* parent)
    : QAbstractScrollArea(parent), src_(std::move(src)) {
    setObjectName("PreviewPages");
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(40);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        updateCurrent();
        viewport()->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
    relayout();
}

QSize PreviewPages::pixelSize(int index) const {
    // A page with no size function is laid out as 210 by 297 mm; at the default zoom of 3.0 that
    // is 630 by 891 pixels.
    QSizeF mm = src_.pageSizeMm ? src_.pageSizeMm(index) : QSizeF(210, 297);
    return QSize(qRound(mm.width() * zoom_), qRound(mm.height() * zoom_));
}

void PreviewPages::relayout() {
    // The extra last entry holds the total height. Example: two 210 by 297 pages at zoom 3 give
    // offsets 12, 915 and 1818.
    offsets_.assign(src_.pageCount + 1, 0);
    qint64 y = kGap;
    int widest = 0;
    for (int i = 0; i < src_.pageCount; ++i) {
        offsets_[i] = y;
        QSize s = pixelSize(i);
        y += s.height() + kGap;
        widest = std::max(widest, s.width());
    }
    offsets_[src_.pageCount] = y;
    QScrollBar* v = verticalScrollBar();
    // The scroll range is the total height minus the viewport height, never below zero.
    v->setRange(0, static_cast<int>(std::max<qint64>(0, y - viewport()->height())));
    v->setPageStep(viewport()->height());
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, widest + 2 * kGap - viewport()->width()));
    h->setPageStep(viewport()->width());
    // The cached images were drawn at the old zoom, so they are thrown away.
    cache_.clear();
    viewport()->update();
}

void PreviewPages::setZoom(double pixelsPerMm) {
    // The page is saved first because relayout changes the scroll range, which can move the
    // scrollbar and update current_ through valueChanged.
    int keep = current_;
    // Zoom is held between 0.5 and 12 pixels per mm. A manual zoom ends fit-width mode, so later
    // resizes keep this zoom.
    zoom_ = std::clamp(pixelsPerMm, 0.5, 12.0);
    fitting_ = false;
    relayout();
    showPage(keep);
}

void PreviewPages::fitWidth() {
    double w = src_.pageCount > 0 && src_.pageSizeMm ? src_.pageSizeMm(current_).width() : 210;
    int keep = current_;
    // Example: a viewport 900 pixels wide and a 210 mm page give (900 - 24) / 210 ≈ 4.17 pixels
    // per mm. Only the lower bound of 0.5 applies here.
    zoom_ = std::max(0.5, (viewport()->width() - 2.0 * kGap) / w);
    fitting_ = true;
    relayout();
    showPage(keep);
}

void PreviewPages::fitPage() {
    QSizeF mm =
        src_.pageCount > 0 && src_.pageSizeMm ? src_.pageSizeMm(current_) : QSizeF(210, 297);
    int keep = current_;
    // Takes the smaller of the width and height ratios so the whole page fits both ways. Unlike
    // fit-width, this is not redone on resize.
    zoom_ = std::max(0.5, std::min((viewport()->width() - 2.0 * kGap) / mm.width(),
                                   (viewport()->height() - 2.0 * kGap) / mm.height()));
    fitting_ = false;
    relayout();
    showPage(keep);
}

void PreviewPages::showPage(int index) {
    if (src_.pageCount == 0) return;
    index = std::clamp(index, 0, src_.pageCount - 1);
    // Puts the page's top gap at the top of the viewport. Near the end the scrollbar clamps the
    // value, so the last pages may not reach the top.
    verticalScrollBar()->setValue(static_cast<int>(offsets_[index] - kGap));
    current_ = index;
    emit currentPageChanged(index);
}

void PreviewPages::updateCurrent() {
    if (src_.pageCount == 0) return;
    // The page at one third of the way down the viewport counts as current. upper_bound finds the
    // first page that starts below that point, and the page before it is taken.
    qint64 mid = verticalScrollBar()->value() + viewport()->height() / 3;
    auto it = std::upper_bound(offsets_.begin(), offsets_.begin() + src_.pageCount, mid);
    int idx = std::max(0, static_cast<int>(it - offsets_.begin()) - 1);
    if (idx != current_) {
        current_ = idx;
        emit currentPageChanged(idx);
    }
}

const QImage& PreviewPages::pageImage(int index) {
    // A hit is moved to the front, so the back of the list always holds the page used longest ago.
    for (int i = 0; i < cache_.size(); ++i)
        if (cache_[i].index == index) {
            if (i > 0) cache_.move(i, 0);
            return cache_[0].image;
        }
    QSize s = pixelSize(index);
    QImage img(s, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (src_.paintPage) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Scaling by zoom lets the source paint in millimetres.
        p.scale(zoom_, zoom_);
        src_.paintPage(p, index);
    }
    // Counts cache misses only; pages served from the cache are not counted.
    ++painted_;
    cache_.prepend({index, std::move(img)});
    while (cache_.size() > kCachedPages) cache_.removeLast();
    // The reference points into cache_ and holds only until the next pageImage call reorders or
    // trims the list.
    return cache_[0].image;
}

void PreviewPages::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(128, 128, 128));
    if (src_.pageCount == 0) return;
    qint64 top = verticalScrollBar()->value();
    qint64 bottom = top + viewport()->height();
    int left0 = kGap - horizontalScrollBar()->value();
    auto it = std::upper_bound(offsets_.begin(), offsets_.begin() + src_.pageCount, top);
    // first is the last page that starts at or above the viewport top, that is the page partly
    // scrolled off.
    int first = std::max(0, static_cast<int>(it - offsets_.begin()) - 1);
    for (int i = first; i < src_.pageCount && offsets_[i] < bottom; ++i) {
        const QImage& img = pageImage(i);
        // A page narrower than the viewport is centred; a wider one starts at the gap and follows
        // the horizontal scroll.
        int x = std::max(left0, (viewport()->width() - img.width()) / 2);
        int y = static_cast<int>(offsets_[i] - top);
        // A dark rectangle offset by 3 pixels acts as the page's shadow.
        p.fillRect(QRect(x + 3, y + 3, img.width(), img.height()), QColor(60, 60, 60));
        p.drawImage(x, y, img);
    }
}

void PreviewPages::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // In fit-width mode a resize works out the zoom again; otherwise the zoom stays and only the
    // offsets and scroll ranges change.
    if (fitting_)
        fitWidth();
    else
        relayout();
}

void PreviewPages::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_PageDown:
            showPage(current_ + 1);
            return;
        case Qt::Key_PageUp:
            showPage(current_ - 1);
            return;
        case Qt::Key_Home:
            // Only Ctrl+Home jumps to the first page; a plain Home falls through to the base
            // class's scrolling.
            if (e->modifiers() & Qt::ControlModifier) return showPage(0);
            break;
        case Qt::Key_End:
            if (e->modifiers() & Qt::ControlModifier) return showPage(src_.pageCount - 1);
            break;
        default:
            break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

PrintPreview::PrintPreview(PreviewSource src, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setObjectName("Preview");
    setWindowTitle(title.isEmpty() ? QStringLiteral("Nyomtatási kép") : title);
    resize(900, 1000);
    // Read before src is moved into the pages widget.
    const int count = src.pageCount;
    auto print = src.print;
    pages_ = new PreviewPages(std::move(src), this);

    auto* bar = new QToolBar(this);
    bar->setObjectName("PreviewToolbar");
    if (print) {
        QAction* a = bar->addAction("Nyomtatás...", this, [this, print] { print(this); });
        a->setObjectName("Nyomtat");
        bar->addSeparator();
    }
    bar->addAction("|◀", this, [this] { pages_->showPage(0); })->setToolTip("Első oldal");
    bar->addAction("◀", this, [this] { pages_->showPage(pages_->currentPage() - 1); })
        ->setToolTip("Előző oldal");
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName("Oldal");
    pageBox_->setRange(count > 0 ? 1 : 0, std::max(1, count));
    bar->addWidget(pageBox_);
    pageCount_ = new QLabel(QStringLiteral(" / %1 oldal ").arg(count), this);
    bar->addWidget(pageCount_);
    bar->addAction("▶", this, [this] { pages_->showPage(pages_->currentPage() + 1); })
        ->setToolTip("Következő oldal");
    bar->addAction("▶|", this, [this, count] { pages_->showPage(count - 1); })
        ->setToolTip("Utolsó oldal");
    bar->addSeparator();
    bar->addAction("−", this, [this] { pages_->setZoom(pages_->zoom() / 1.25); })
        ->setToolTip("Kicsinyítés");
    bar->addAction("+", this, [this] { pages_->setZoom(pages_->zoom() * 1.25); })
        ->setToolTip("Nagyítás");
    bar->addAction("Oldalszélesség", pages_, &PreviewPages::fitWidth);
    bar->addAction("Egész oldal", pages_, &PreviewPages::fitPage);
    bar->addSeparator();
    bar->addAction("Bezárás", this, &QDialog::accept);

    connect(pageBox_, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        // The box counts from 1 and pages from 0. The check skips showPage when the box already
        // matches the current page.
        if (v - 1 != pages_->currentPage()) pages_->showPage(v - 1);
    });
    connect(pages_, &PreviewPages::currentPageChanged, this, [this](int i) {
        // Blocked so that setting the box does not come back through valueChanged into showPage.
        // That would snap the view to the page top while the clerk scrolls.
        QSignalBlocker b(pageBox_);
        pageBox_->setValue(i + 1);
    });

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(bar);
    lay->addWidget(pages_, 1);
}

}  // namespace ui
