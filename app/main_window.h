#pragma once
// The main window FoAblak: the strip with help, alert and database-error pictures and the
// test-environment label, the background, the main menu, and the customer desk under them.
#include <QMainWindow>
#include <functional>
#include <map>

#include "app/menu.h"

class QLabel;
class QToolButton;
class QAction;
class QTimer;
class QVBoxLayout;

namespace subscribers {
class Pult;
}

namespace app {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QLabel* alertImage() const { return alert_; }
    QLabel* dbErrorImage() const { return dbError_; }
    QLabel* devLabel() const { return dev_; }
    // The customer desk while someone is logged in, else nullptr.
    subscribers::Pult* desk() const { return pult_; }
    // Login step 11: the desk's start-up and the desk itself, under the strip.
    void openDesk();
    void closeDesk();
    // A menu entry by "MENU/Entry" text (for tests), nullptr when missing.
    QAction* entry(const QString& path) const;
    void retitle();

public slots:
    // The main window's first action: the login screen; ends the program when nobody logs in.
    void startLogin();
    // "VÉGE": logs out and shows the login screen again.
    void logoutAndLogin();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildStrip();
    void buildMenu();
    void openWhenFree(const std::function<void(QWidget*)>& open, Condition cond);
    QLabel* alert_ = nullptr;
    QLabel* dbError_ = nullptr;
    QLabel* dev_ = nullptr;
    std::map<QString, QAction*> entries_;
    QVBoxLayout* desk_ = nullptr;
    subscribers::Pult* pult_ = nullptr;
};

// HELP: opens the help file of the program folder.
void HELP();

}  // namespace app
