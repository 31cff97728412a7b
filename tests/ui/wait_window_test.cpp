// The wait window of the running program: whatever way the work ends, the window is gone and
// nothing modal is left to keep the clerk out; "Mégsem" ends the wait at once and the work
// sees it; handles nest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <stdexcept>

#include "ui/qt_notifier.h"

namespace {

class WaitWindowTest : public ::testing::Test {
  protected:
    ui::QtNotifier notifier;

    static QWidget* waitWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "WaitWindow") return w;
        return nullptr;
    }
    static bool waitShown() { return waitWindow() && waitWindow()->isVisible(); }
    static QString waitText() { return waitWindow()->findChild<QLabel*>()->text(); }
    static QPushButton* cancelButton() {
        return waitWindow()->findChild<QPushButton*>("WaitCancel");
    }
    // Nothing modal on screen: the desk and the menus take clicks.
    static bool nothingModal() {
        return !QApplication::activeModalWidget() && !QGuiApplication::modalWindow();
    }
};

// Every way out of the work closes the window, the cancellable (modal) one included.
TEST_F(WaitWindowTest, EveryWayOutClosesTheWindow) {
    const struct {
        const char* name;
        ui::WaitWindow::Kind kind;
        std::function<bool(ui::WaitWindow&)> work;  // false: an early return
    } cases[] = {
        {"answered", ui::WaitWindow::Cancellable, [](ui::WaitWindow&) { return true; }},
        {"refused early", ui::WaitWindow::Cancellable, [](ui::WaitWindow&) { return false; }},
        {"exception", ui::WaitWindow::Cancellable,
         [](ui::WaitWindow&) -> bool { throw std::runtime_error("hálózati hiba"); }},
        {"plain, new text", ui::WaitWindow::Plain,
         [](ui::WaitWindow& w) {
             w.setText("UPD: 06301234567");
             return true;
         }},
    };
    for (const auto& c : cases) {
        bool sawOpen = false, sawModal = false;
        try {
            [&] {
                ui::WaitWindow w("TokenExchangeV3...", c.kind);
                sawOpen = waitShown();
                sawModal = QApplication::activeModalWidget() == waitWindow();
                if (!c.work(w)) return;
                EXPECT_TRUE(waitShown()) << c.name;
            }();
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(sawOpen) << c.name;
        EXPECT_EQ(sawModal, c.kind == ui::WaitWindow::Cancellable) << c.name;
        EXPECT_FALSE(waitShown()) << c.name;
        EXPECT_TRUE(nothingModal()) << c.name;
    }
}

// An inner wait shows its text and gives the outer one's back; only the outermost closes.
// "Mégsem" hides the window at once, the polling handle and every outer one see it, and the
// next wait starts afresh.
TEST_F(WaitWindowTest, NestedWaitsAndMegsem) {
    {
        ui::WaitWindow outer("VÁRAKOZÁS NAV SZERVERRE: 1", ui::WaitWindow::Cancellable);
        {
            ui::WaitWindow inner("TokenExchangeV3...", ui::WaitWindow::Cancellable);
            EXPECT_EQ(waitText(), "TokenExchangeV3...");
            ASSERT_TRUE(cancelButton()->isVisible());
            EXPECT_FALSE(inner.cancelled());
            cancelButton()->click();
            EXPECT_FALSE(waitShown());  // the clerk is out of the wait at once
            EXPECT_TRUE(nothingModal());
            EXPECT_TRUE(inner.cancelled());
            // A wait opened while the work winds down does not bring the window back.
            ui::WaitWindow late("TokenExchangeV3...", ui::WaitWindow::Cancellable);
            EXPECT_TRUE(late.cancelled());
            EXPECT_FALSE(waitShown());
        }
        EXPECT_TRUE(outer.cancelled());
        EXPECT_FALSE(waitShown());
    }
    ui::WaitWindow next("Település: Szekszárd (12)", ui::WaitWindow::Cancellable);
    EXPECT_FALSE(next.cancelled());
    EXPECT_TRUE(waitShown());
    { ui::WaitWindow inner("QueryTaxpayerRequestV3(12345676)", ui::WaitWindow::Cancellable); }
    EXPECT_TRUE(waitShown());
    EXPECT_EQ(waitText(), "Település: Szekszárd (12)");
}

// A message box asked during a wait is not hidden behind the wait window; the wait comes
// back after it.
TEST_F(WaitWindowTest, MessageDuringAWaitIsOnTop) {
    ui::WaitWindow w("Munkalap küldése munkalapkezelőnek...", ui::WaitWindow::Cancellable);
    bool waitHiddenUnderBox = false;
    QString boxText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        boxText = box->text();
        waitHiddenUnderBox = !waitShown();
        box->accept();
    });
    ui::error("A munkalap nincs elküldve!");
    EXPECT_EQ(boxText, "A munkalap nincs elküldve!");
    EXPECT_TRUE(waitHiddenUnderBox);
    EXPECT_TRUE(waitShown());
}

}  // namespace
