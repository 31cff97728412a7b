// The QPainter back-end and the preview: same placement as the PDF, pages drawn on demand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include "reports/screens/painter_renderer.h"
#include "reports/screens/filter_window.h"
#include "reports/screens/qt_output.h"
#include "ui/print_preview.h"

using namespace reports;

namespace {

// Leftmost and rightmost dark columns of a band of rows (pixels).
std::pair<int, int> inkSpan(const QImage& img, int y0, int y1) {
    int lo = img.width(), hi = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

TEST(PainterRenderer, PlacesTextAndLinesWhereThePdfDoes) {
    auto doc = std::make_shared<Document>();
    doc->text(20, 200, "Lap: 12", TextStyle::pt(20).right());
    doc->text(60, 105, "Árvíztűrő", TextStyle::pt(20).center());
    doc->hline(100, 20, 200, 0.5);
    PainterRenderer r(doc);
    const double px = 4;  // pixels per mm
    QImage img(210 * px, 297 * px, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(px, px);
    r.paintPage(p, 0);
    p.end();

    auto right = inkSpan(img, 20 * px, 28 * px);
    EXPECT_NEAR(right.second / px, 200, 1.0);  // right end at 200 mm
    auto centred = inkSpan(img, 58 * px, 68 * px);
    EXPECT_NEAR((centred.first + centred.second) / 2.0 / px, 105, 1.0);
    auto rule = inkSpan(img, 99 * px, 101 * px);
    EXPECT_NEAR(rule.first / px, 20, 0.5);
    EXPECT_NEAR(rule.second / px, 200, 0.5);
}

TEST(Preview, ThousandsOfPagesOpenAtOnceAndDrawOnDemand) {
    auto doc = std::make_shared<Document>();
    for (int i = 1; i <= 5000; ++i) {
        doc->startPage();
        doc->text(20, 200, "Lap: " + std::to_string(i), TextStyle::pt(7).right());
        for (int row = 40; row <= 275; row += 5) doc->text(row, 20, "Sor", TextStyle::pt(7));
    }
    QWidget* w = makePreviewWindow(doc, {"Hosszú lista", ""});
    w->resize(800, 900);
    w->show();
    QApplication::processEvents();
    auto* pages = w->findChild<ui::PreviewPages*>();
    ASSERT_TRUE(pages);
    pages->viewport()->repaint();
    EXPECT_GT(pages->pagesPainted(), 0);
    EXPECT_LE(pages->pagesPainted(), 3);
    int before = pages->pagesPainted();
    pages->showPage(4999);
    pages->viewport()->repaint();
    EXPECT_EQ(pages->currentPage(), 4999);
    EXPECT_LE(pages->pagesPainted() - before, 2);
    EXPECT_EQ(w->objectName(), "Preview");
    w->close();
}

TEST(FilterWindow, ProgressAndPrinterCombo) {
    setPrinterSource([] { return InstalledPrinters{{"Lézer", "alfa"}, "nincs-ilyen"}; });
    FilterWindow w("WTeszt");
    EXPECT_EQ(w.windowTitle(), QString("Szűrőfeltétel megadása"));
    EXPECT_EQ(w.Nyomtval->count(), 2);
    EXPECT_EQ(w.Nyomtval->currentIndex(), -1);  // default printer not among them
    w.show();
    INDEXCSIK("WTeszt", 200, 50);
    EXPECT_EQ(w.ProgressBar1->value(), 25);
    EXPECT_EQ(indexPercent(0, 0), 0);
    EXPECT_EQ(indexPercent(3, 3), 100);
    bool started = false;
    w.onStart = [&] { started = true; };
    w.Start->click();
    EXPECT_TRUE(started);
    EXPECT_EQ(w.fromDate().size(), 10u);
    EXPECT_EQ(w.fromDate()[4], '.');
}

}  // namespace
