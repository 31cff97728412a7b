// The QPainter back-end and the preview: same placement as the PDF, pages drawn on demand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "reports/screens/filter_window.h"
#include "reports/screens/painter_renderer.h"
#include "reports/screens/qt_output.h"
#include "ui/print_preview.h"
#include "ui/recording_notifier.h"

using namespace reports;

namespace {

// Leftmost and rightmost dark columns of a band of rows (pixels).
std::pair<int, int> inkSpan(const QImage& img, int y0, int y1) {
    // lo starts at the image width and hi at -1, so a band with no dark pixel returns (width, -1)
    // and the callers' near-checks fail. Rows run from y0 up to, but not including, y1. A pixel
    // counts as dark when its grey value is below 128.
    int lo = img.width(), hi = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

// Draws with the painter back-end and measures the ink, to check it uses the same millimetre
// placement the PDF tests check in points.
TEST(PainterRenderer, PlacesTextAndLinesWhereThePdfDoes) {
    auto doc = std::make_shared<Document>();
    // Row 20, right-aligned so the text ends at column 200.
    doc->text(20, 200, "Lap: 12", TextStyle::pt(20).right());
    // Row 60, centred on column 105.
    doc->text(60, 105, "Árvíztűrő", TextStyle::pt(20).center());
    // The rule at row 100 is expected to span columns 20 to 200; the band 99-101 mm below picks it
    // up.
    doc->hline(100, 20, 200, 0.5);
    PainterRenderer r(doc);
    // At 4 pixels per mm, the A4 page is 840 × 1188 pixels.
    const double px = 4;  // pixels per mm
    QImage img(210 * px, 297 * px, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Scaling the painter lets paintPage work in millimetres.
    p.scale(px, px);
    // Pages are numbered from 0.
    r.paintPage(p, 0);
    p.end();

    // The band 20-28 mm (pixels 80-112) starts at the text's row, because a row is the top of the
    // line.
    auto right = inkSpan(img, 20 * px, 28 * px);
    // Pixels are divided by 4 to get millimetres; the 1 mm tolerance is 4 pixels.
    EXPECT_NEAR(right.second / px, 200, 1.0);  // right end at 200 mm
    auto centred = inkSpan(img, 58 * px, 68 * px);
    // The centre of the ink is the mean of its leftmost and rightmost columns.
    EXPECT_NEAR((centred.first + centred.second) / 2.0 / px, 105, 1.0);
    auto rule = inkSpan(img, 99 * px, 101 * px);
    EXPECT_NEAR(rule.first / px, 20, 0.5);
    EXPECT_NEAR(rule.second / px, 200, 0.5);
}

TEST(Preview, ThousandsOfPagesOpenAtOnceAndDrawOnDemand) {
    auto doc = std::make_shared<Document>();
    // Each of the 5000 pages gets a page label and 48 "Sor" lines, for rows 40 to 275 in steps of
    // 5.
    for (int i = 1; i <= 5000; ++i) {
        doc->startPage();
        doc->text(20, 200, "Lap: " + std::to_string(i), TextStyle::pt(7).right());
        for (int row = 40; row <= 275; row += 5) doc->text(row, 20, "Sor", TextStyle::pt(7));
    }
    QWidget* w = makePreviewWindow(doc, {"Hosszú lista", ""});
    w->resize(800, 900);
    w->show();
    // processEvents lets the window show and lay itself out before anything is counted.
    QApplication::processEvents();
    auto* pages = w->findChild<ui::PreviewPages*>();
    ASSERT_TRUE(pages);
    // repaint() paints at once, so pagesPainted() is up to date on the next line. With 5000 pages,
    // at most 3 may have been drawn: only what the 800×900 viewport shows.
    pages->viewport()->repaint();
    EXPECT_GT(pages->pagesPainted(), 0);
    EXPECT_LE(pages->pagesPainted(), 3);
    int before = pages->pagesPainted();
    // Jumping to the last page (index 4999) must paint no more than 2 further pages.
    pages->showPage(4999);
    pages->viewport()->repaint();
    EXPECT_EQ(pages->currentPage(), 4999);
    EXPECT_LE(pages->pagesPainted() - before, 2);
    EXPECT_EQ(w->objectName(), "Preview");
    w->close();
}

TEST(FilterWindow, ProgressAndPrinterCombo) {
    // The source gives the installed printers and the default printer's name. "nincs-ilyen" is not
    // in the list, so the combo is expected to have no selection (index -1).
    setPrinterSource([] { return InstalledPrinters{{"Lézer", "alfa"}, "nincs-ilyen"}; });
    FilterWindow w("WTeszt");
    EXPECT_EQ(w.windowTitle(), QString("Szűrőfeltétel megadása"));
    EXPECT_EQ(w.Nyomtval->count(), 2);
    EXPECT_EQ(w.Nyomtval->currentIndex(), -1);  // default printer not among them
    w.show();
    // 50 out of 200 shows as 25 percent. indexPercent(0, 0) must give 0 rather than divide by
    // zero, and 3 out of 3 gives 100.
    INDEXCSIK("WTeszt", 200, 50);
    EXPECT_EQ(w.ProgressBar1->value(), 25);
    EXPECT_EQ(indexPercent(0, 0), 0);
    EXPECT_EQ(indexPercent(3, 3), 100);
    bool started = false;
    w.onStart = [&] { started = true; };
    w.Start->click();
    EXPECT_TRUE(started);
    // The from-date is expected as ten characters with a '.' at index 4.
    EXPECT_EQ(w.fromDate().size(), 10u);
    EXPECT_EQ(w.fromDate()[4], '.');
}

// Keys as the clerk types them into a widget.
void typeInto(QWidget* w, const QString& text) {
    // Sends only key presses. Digits map to Key_0 through Key_9; any other character uses its code
    // point as the key, which for ASCII such as '.' and '-' equals Qt's key code.
    for (QChar c : text) {
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// A tab-out focus event, which is what makes the box take in the text typed into it in the "Tab"
// cases.
void leave(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// A date typed whole is kept like the calendar's pick, in an empty box and over today's
// date, when the clerk leaves the box or presses "Start" at once.
TEST(FilterWindow, TypedDatesAreKept) {
    setPrinterSource([] { return InstalledPrinters{{"Lézer"}, "Lézer"}; });
    // Each case pairs the text typed with the form the window must keep. Undotted, unpadded and
    // dashed input all become yyyy.mm.dd.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"2025.11.30", "2025.11.30"},
                 {"20251130", "2025.11.30"},
                 {"2025.2.3", "2025.02.03"},
                 {"2025-11-30", "2025.11.30"}};
    // Two starting periods × 4 cases × 2 ways of leaving the box give 16 fresh windows.
    for (auto period : {FilterWindow::Period::Empty, FilterWindow::Period::Today})
        for (const auto& c : cases)
            for (bool viaStart : {false, true}) {
                // A label naming the case, so a failing expectation says which combination broke.
                const std::string at = std::string(c.typed) + (viaStart ? " Start" : " Tab") +
                                       (period == FilterWindow::Period::Empty ? " empty" : "");
                FilterWindow w("WTeszt", period);
                std::string seenFrom, seenTo;
                w.onStart = [&] {
                    seenFrom = w.fromDate();
                    seenTo = w.toDate();
                };
                // The to-date is set so that Start is usable, and so the test can check that
                // typing into the from-box leaves the to-date alone.
                w.setToDate("2026.12.31");
                typeInto(w.VMtol, c.typed);
                // In the Tab path, both the stored date and the text the line edit shows must
                // already be normalised.
                if (!viaStart) {
                    leave(w.VMtol);
                    EXPECT_EQ(w.fromDate(), c.kept) << at;
                    EXPECT_EQ(w.VMtol->findChild<QLineEdit*>()->text().toStdString(), c.kept) << at;
                }
                // In the Start path the box was never left, so clicking Start itself must take in
                // the typed text.
                ASSERT_TRUE(w.Start->isEnabled()) << at;
                w.Start->click();
                EXPECT_EQ(seenFrom, c.kept) << at;
                EXPECT_EQ(seenTo, "2026.12.31") << at;
            }

    // The calendar's pick, then a new date typed over it, then arrows still step the day.
    FilterWindow w("WTeszt", FilterWindow::Period::Empty);
    // Emitting the calendar's clicked signal stands for a pick made with the mouse.
    emit w.VMtol->calendarWidget()->clicked(QDate(2026, 12, 1));
    EXPECT_EQ(w.fromDate(), "2026.12.01");
    typeInto(w.VMtol, "20251130");
    leave(w.VMtol);
    EXPECT_EQ(w.fromDate(), "2025.11.30");
    // Stepping the day section down from 2025.11.30 gives 2025.11.29, which shows the typed text
    // became the widget's real date.
    w.VMtol->setCurrentSection(QDateTimeEdit::DaySection);
    w.VMtol->stepDown();
    EXPECT_EQ(w.fromDate(), "2025.11.29");
}

// A typed text that is not a date stays in the box and "Start" says what is wrong; nothing
// runs.
TEST(FilterWindow, BadTypedDateIsKeptAndRefused) {
    ui::RecordingNotifier notes;
    FilterWindow w("WTeszt", FilterWindow::Period::Empty);
    bool started = false;
    w.onStart = [&] { started = true; };
    w.setToDate("2026.12.31");
    // Month 13 makes the text invalid; after leaving the box it must stay as typed, not be reset.
    typeInto(w.VMtol, "2026.13.01");
    leave(w.VMtol);
    EXPECT_EQ(w.VMtol->findChild<QLineEdit*>()->text(), "2026.13.01");
    ASSERT_TRUE(w.Start->isEnabled());
    // Start must refuse, show exactly the one message quoting the text, and leave the text in
    // place.
    w.Start->click();
    EXPECT_FALSE(started);
    EXPECT_EQ(notes.messages(),
              std::vector<std::string>{"Hibás dátum: \"2026.13.01\"\nÍgy írja be: éééé.hh.nn "
                                       "vagy ééééhhnn, vagy válassza a naptárból."});
    EXPECT_EQ(w.VMtol->findChild<QLineEdit*>()->text(), "2026.13.01");
    // Mended: the run starts.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // The same event object is sent five times. Five backspaces remove "13.01" and leave "2026.";
    // typing "12.01" then gives a valid date.
    for (int i = 0; i < 5; ++i) QApplication::sendEvent(w.VMtol, &end);
    typeInto(w.VMtol, "12.01");
    w.Start->click();
    EXPECT_TRUE(started);
    EXPECT_EQ(w.fromDate(), "2026.12.01");
}

// Every report started from a filter window previews: the window closes once the preview is
// open, and the preview stays.
TEST(FilterWindow, PreviewOutlivesTheFilterWindow) {
    // With the Qt output installed, runList opens a real preview window. setOutput(nullptr) at the
    // end removes it again.
    installQtOutput();
    setPrinterSource([] { return InstalledPrinters{{"Lézer"}, "Lézer"}; });
    QWidget desk;
    desk.setObjectName("Desk");
    desk.show();
    auto* w = new FilterWindow("WTeszt", FilterWindow::Period::Today, &desk);
    bool filterWasActive = false;
    // Records whether the filter window was active when the run started, prints with the printer
    // chosen there, and then accept() ends exec().
    w->onStart = [w, &filterWasActive] {
        filterWasActive = QApplication::activeWindow() == w;
        ListSpec listSpec;
        listSpec.options.listName = "Teszt lista";
        listSpec.options.printer = w->printer();
        Rows rows;
        rows.values = {{"egy"}, {"kettő"}};
        runList(listSpec, rows, w->progress());
        w->accept();
    };
    // A zero timer fires once exec()'s event loop is running. The window is activated and events
    // are processed before the click, so the activeWindow check can see it.
    QTimer::singleShot(0, w, [w] {
        w->activateWindow();
        QApplication::processEvents();
        w->Start->click();
    });
    w->exec();
    // The filter window is deleted before the search, so the preview must survive its deletion.
    delete w;
    EXPECT_TRUE(filterWasActive);  // the preview was started from the filter window
    ui::PrintPreview* preview = nullptr;
    // Searches the visible top-level windows for the preview.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ui::PrintPreview*>(t); p && p->isVisible()) preview = p;
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle(), "Teszt lista");
    preview->close();
    setOutput(nullptr);
}

}  // namespace
