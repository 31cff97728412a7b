/*
 * Builds the program's main window and runs the login cycle around it. A 40-pixel strip holds the
 * alert and database-error pictures, a label and the help button; the menu bar is built from
 * mainMenu's rows; a vertical layout below the strip receives the customer desk after a login.
 * startLogin shows the login screen, and on success retitles the window and opens the desk;
 * logoutAndLogin and closeEvent both take the desk down and log out first. Menu entries go through
 * openWhenFree, which waits out a busy database layer and then checks the entry's condition.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "ui/qt_helpers.h"
#include "app/menu.h"
#include "app/startup.h"
#include "common/lists.h"
#include "common/session.h"
#include "data/sql.h"
#include "common/workdir.h"
#include "session/alerts.h"
#include "session/login.h"
#include "session/screens/events_alert_window.h"
#include "session/screens/login_window.h"
#include "session/screens/system_menu.h"
#include "subscribers/screens/desk_window.h"
#include "ui/notifier.h"

namespace app {

namespace {

// Turns the settings' colour triple into a QColor, used for the menu bar's window and button
// roles.
QColor rgb(const tlv::Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

// A site picture of the program folder, found without regard to letter case; a drawn
// stand-in when the site has none.
QPixmap sitePicture(const std::string& relative, QSize size, const QString& fallbackText,
                    QColor fallbackColor) {
    // The search ignores letter case, so "kepek/ALERT.BMP" on disk is found as well.
    auto file = tlv::findNoCase(tlv::workDir(), relative);
    QPixmap pm;
    // A file that exists but cannot be loaded gets the drawn picture too, just like a missing one.
    if (file && pm.load(QString::fromStdString(file->string())))
        return pm.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The drawn picture has the same size as a loaded one, so the strip's layout does not change
    // between sites.
    pm = QPixmap(size);
    pm.fill(fallbackColor);
    QPainter p(&pm);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPointSize(11);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, fallbackText);
    return pm;
}

}  // namespace

void HELP() {
    // Searched without regard to case; the message below names the expected path in the work
    // folder, whatever case the file would have had.
    auto file = tlv::findNoCase(tlv::workDir(), "SUGO.HLP");
    if (!file) {
        ui::info("A súgó fájl nem található: " + (tlv::workDir() / "SUGO.HLP").string());
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file->string())));
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("FoAblak");
    setWindowTitle(QString::fromStdString(tlv::S().PROGNEV));
    auto* central = new QWidget(this);
    central->setObjectName("Hatter");
    ui::applyBackground(central);
    // Lets eventFilter paint the site's background picture over the central widget.
    central->installEventFilter(this);
    setCentralWidget(central);
    buildStrip();
    buildMenu();
    // F1 works anywhere in the main window, not only on the help button.
    new QShortcut(QKeySequence(Qt::Key_F1), this, [] { HELP(); });
    // The alert picture is kept up to date by the customer desk's timer while it is open.
    resize(1280, 800);
}

// Must run before openDesk: it creates desk_, the layout that openDesk adds the desk to, and it
// needs the central widget set by the constructor.
void MainWindow::buildStrip() {
    auto* outer = new QVBoxLayout(centralWidget());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QWidget(centralWidget());
    strip->setObjectName("GombKeret");
    strip->setFixedHeight(40);
    auto* lay = new QHBoxLayout(strip);
    lay->setContentsMargins(4, 2, 50, 2);
    alert_ = new QLabel(strip);
    alert_->setObjectName("image_alert");
    alert_->setPixmap(
        sitePicture("Kepek/alert.bmp", {170, 35}, "Esemény! (alert)", QColor(200, 0, 0)));
    alert_->setCursor(Qt::PointingHandCursor);
    alert_->setToolTip("Események, amelyekkel foglalkozni kell");
    alert_->installEventFilter(this);
    // Hidden until the notifier callbacks set up in main show it.
    alert_->hide();
    dbError_ = new QLabel(strip);
    dbError_->setObjectName("image_db_error");
    dbError_->setPixmap(sitePicture("Kepek/db_error.jpg", {336, 35}, "Adatbázis kapcsolati hiba!",
                                    QColor(120, 0, 0)));
    dbError_->hide();
    dev_ = new QLabel(strip);
    dev_->setObjectName("DevLabel1");
    QFont f("MS Sans Serif", 18);
    f.setBold(true);
    dev_->setFont(f);
    dev_->setStyleSheet("color: rgb(160,40,40);");
    auto* help = new QToolButton(strip);
    help->setObjectName("GombSugo");
    help->setText("?");
    help->setToolTip("Súgó");
    help->setFixedSize(40, 27);
    connect(help, &QToolButton::clicked, this, [] { HELP(); });
    lay->addWidget(alert_);
    lay->addWidget(dbError_);
    // Stretch 1 lets the label take the free width, which pushes the help button to the right
    // edge.
    lay->addWidget(dev_, 1);
    lay->addWidget(help);
    outer->addWidget(strip);
    desk_ = new QVBoxLayout;
    outer->addLayout(desk_, 1);
}

void MainWindow::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, rgb(tlv::S().AHATTERSZIN));
    p.setColor(QPalette::Button, rgb(tlv::S().AHATTERSZIN));
    bar->setPalette(p);
    std::map<QString, QMenu*> menus;
    // Returns the menu for a path, creating it on first use; "RIPORTOK/Befizetések" finds or
    // creates "RIPORTOK" and adds the submenu "Befizetések" under it. Menus appear in the order
    // the rows first name them.
    auto menuFor = [&](const QString& path) {
        if (auto it = menus.find(path); it != menus.end()) return it->second;
        QMenu* m;
        int slash = path.lastIndexOf('/');
        if (slash < 0) {
            m = bar->addMenu(path);
        } else {
            // An existing top menu is reused, so entries listed before and after a submenu end up
            // in the same menu.
            QMenu* parentMenu = menus.count(path.left(slash)) ? menus[path.left(slash)]
                                                              : bar->addMenu(path.left(slash));
            menus[path.left(slash)] = parentMenu;
            m = parentMenu->addMenu(path.mid(slash + 1));
        }
        m->setPalette(p);
        menus[path] = m;
        return m;
    };
    for (const auto& item : mainMenu()) {
        QMenu* m = menuFor(item.menu);
        // The object name lets retitle find this menu again among the menu bar's actions.
        if (item.menu == "NAV-2-TESZT") m->menuAction()->setObjectName("NAV-2-TESZT");
        if (item.entry == "-") {
            m->addSeparator();
            continue;
        }
        QAction* a = m->addAction(item.entry);
        // Keyed by the top menu only, so "Befizetések (új)" under "RIPORTOK/Befizetések" is stored
        // as "RIPORTOK/Befizetések (új)".
        entries_[item.menu.section('/', 0, 0) + "/" + item.entry] = a;
        // Checked before the open test: the VÉGE row carries no function and would otherwise be
        // disabled.
        if (item.menu == "VÉGE") {
            connect(a, &QAction::triggered, this, &MainWindow::logoutAndLogin);
            continue;
        }
        if (!item.open) {
            a->setEnabled(false);
            continue;
        }
        auto open = item.open;
        Condition cond = item.condition;
        // The function and the condition are copied into the lambda, so the temporary menu rows
        // can go away.
        connect(a, &QAction::triggered, this, [this, open, cond] { openWhenFree(open, cond); });
    }
    // Hidden unless the settings mark a development setup; retitle repeats this after a login.
    if (auto it = menus.find("NAV-2-TESZT"); it != menus.end())
        it->second->menuAction()->setVisible(tlv::S().LDEV);
}

// A menu entry chosen while the database layer waits (its wait window lets clicks through)
// opens once the wait is over, never in the middle of it.
void MainWindow::openWhenFree(const std::function<void(QWidget*)>& open, Condition cond) {
    // Polls every 200 ms until the database layer is free; each click queues its own retry.
    if (data::busy()) {
        QTimer::singleShot(200, this, [this, open, cond] { openWhenFree(open, cond); });
        return;
    }
    // The condition is tested when the screen is about to open, not when clicked, and the screen
    // gets the main window as parent.
    if (conditionMet(cond)) open(this);
}

QAction* MainWindow::entry(const QString& path) const {
    auto it = entries_.find(path);
    return it == entries_.end() ? nullptr : it->second;
}

void MainWindow::retitle() {
    setWindowTitle(QString::fromStdString(mainTitle()));
    for (QAction* a : menuBar()->actions())
        if (a->objectName() == "NAV-2-TESZT") a->setVisible(tlv::S().LDEV);
}

// Closing here runs closeEvent, which closes the desk and logs out.
void MainWindow::startLogin() {
    if (!session::LOGIN(this)) {
        close();
        return;
    }
    // Retitled after a login because the title and the test menu's visibility follow the logged-in
    // session's settings.
    retitle();
    openDesk();
}

void MainWindow::openDesk() {
    subscribers::PULT();
    dev_->setText(QString::fromStdString(subscribers::devBanner()));
    alert_->hide();
    setWindowTitle(QString::fromStdString(
        subscribers::deskTitle(std::filesystem::current_path().string())));
    // The desk is parented to the central widget and stacked under the strip by desk_.
    pult_ = new subscribers::Pult(centralWidget());
    pult_->onLogout = [this] { logoutAndLogin(); };
    desk_->addWidget(pult_);
    // A double click on an alert with a subscriber selects it on the desk.
    session::setDeskJump([this](const std::string& id) {
        if (pult_) pult_->jumpTo(id);
    });
}

void MainWindow::closeDesk() {
    // Cleared first, so a double click on an alert cannot reach a desk that is being deleted.
    session::setDeskJump({});
    if (pult_) {
        pult_->hide();
        // deleteLater, because closeDesk can be reached from the desk's own onLogout callback, and
        // the desk must outlive the handler that is running.
        pult_->deleteLater();
        pult_ = nullptr;
    }
    dev_->clear();
}

void MainWindow::logoutAndLogin() {
    closeDesk();
    alert_->hide();
    session::LOGOUT();
    // The previous user's data is dropped before the login screen shows, so nothing of it remains
    // for the next user.
    tlv::S().AUSER = tlv::User{};
    startLogin();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    closeDesk();
    session::LOGOUT();
    e->accept();
}

bool MainWindow::eventFilter(QObject* o, QEvent* e) {
    // A click on the alert picture opens the list of alerts; returning true keeps the click from
    // the label.
    if (o == alert_ && e->type() == QEvent::MouseButtonRelease) {
        session::menuEventAlerts(this);
        return true;
    }
    if (o == centralWidget() && e->type() == QEvent::Paint) {
        // The site's background picture stretched over the window, when there is one.
        static const QPixmap bg = [] {
            QPixmap pm;
            if (auto file = tlv::findNoCase(tlv::workDir(), "Hatter.jpg"))
                pm.load(QString::fromStdString(file->string()));
            return pm;
        }();
        // With no picture nothing is drawn here; the paint event still goes on to the widget
        // afterwards.
        if (!bg.isNull()) {
            QPainter p(centralWidget());
            p.drawPixmap(centralWidget()->rect(), bg);
        }
    }
    return QMainWindow::eventFilter(o, e);
}

}  // namespace app
