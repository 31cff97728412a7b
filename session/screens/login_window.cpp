/*
 * Runs the login dialog. The constructor fills the server combo from loginState() and wires Enter
 * in either field and the login button to onLogin. Once the event loop is running, it connects to
 * the first server. onLogin passes name and password to LOGINSTART together with a callback that
 * opens the password change dialog, then focuses, clears, accepts or rejects by the result.
 * loggedIn_ is set only on Ok. LOGIN prepares the server list before building the dialog, because
 * the constructor's refillServers reads it.
 */
#include "session/screens/login_window.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/qt_helpers.h"
#include "common/session.h"
#include "session/login.h"
#include "session/screens/password_window.h"
#include "session/screens/server_list_window.h"
#include "ui/notifier.h"

namespace session {

using ui::q;

namespace {

void paint(QWidget* w, const tlv::Rgb& c) {
    ui::applyBackground(w, c);
}

QLabel* yellowLabel(const QString& text, QWidget* parent, int size = 12) {
    auto* l = new QLabel(text, parent);
    // If the Algerian family is not installed, the decorative style hint steers Qt's font
    // substitution.
    QFont f("Algerian", size);
    f.setStyleHint(QFont::Decorative);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet("color: rgb(255,255,0);");
    return l;
}
}  // namespace

LoginWindow::LoginWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("Login");
    setWindowTitle("Bejelentkezés a programba");
    resize(499, 359);
    paint(this, tlv::S().CHATTER);

    auto* lay = new QVBoxLayout(this);
    auto* title = yellowLabel("Bejelentkezés", this, 20);
    title->setAlignment(Qt::AlignCenter);
    lay->addWidget(title);

    auto* grid = new QGridLayout;
    combo_ = new QComboBox(this);
    combo_->setObjectName("Server_Combo");
    combo_->setFixedWidth(320);
    name_ = new QLineEdit(this);
    name_->setObjectName("Text_Nev");
    name_->setMaxLength(30);
    pw_ = new QLineEdit(this);
    pw_->setObjectName("Text_Pw");
    pw_->setMaxLength(30);
    pw_->setEchoMode(QLineEdit::Password);
    pw_->setToolTip("Adja meg a jelszavát! (Max: 30 karakter)");
    grid->addWidget(yellowLabel("Szerver:", this), 0, 0);
    grid->addWidget(combo_, 0, 1);
    grid->addWidget(yellowLabel("Neve:", this), 1, 0);
    grid->addWidget(name_, 1, 1);
    grid->addWidget(yellowLabel("Jelszava:", this), 2, 0);
    grid->addWidget(pw_, 2, 1);
    lay->addLayout(grid);

    auto* small = new QHBoxLayout;
    auto* show = new QPushButton("Mutasd a jelszót", this);
    show->setFixedSize(100, 28);
    auto* servers = new QPushButton("+/- Szerver", this);
    servers->setFixedSize(100, 28);
    // Enter in a field logs in; it must not also press one of these (the first would show the
    // typed password in a box).
    show->setAutoDefault(false);
    servers->setAutoDefault(false);
    small->addStretch();
    small->addWidget(show);
    small->addWidget(servers);
    lay->addLayout(small);

    auto* big = new QHBoxLayout;
    auto* login = new QPushButton("Belépek", this);
    login->setObjectName("Button_Login");
    login->setFixedSize(210, 50);
    // Login and cancel also stay out of the default-button role, so Enter in a field reaches
    // onLogin only through returnPressed.
    login->setAutoDefault(false);
    auto* cancel = new QPushButton("Mégsem", this);
    cancel->setFixedSize(90, 50);
    cancel->setAutoDefault(false);
    big->addStretch();
    big->addWidget(login);
    big->addWidget(cancel);
    big->addStretch();
    lay->addLayout(big);

    refillServers();
    connect(combo_, qOverload<int>(&QComboBox::activated), this, &LoginWindow::onServerChanged);
    connect(name_, &QLineEdit::returnPressed, this, &LoginWindow::onLogin);
    connect(pw_, &QLineEdit::returnPressed, this, &LoginWindow::onLogin);
    connect(login, &QPushButton::clicked, this, &LoginWindow::onLogin);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(show, &QPushButton::clicked, this, &LoginWindow::onShowPassword);
    connect(servers, &QPushButton::clicked, this, &LoginWindow::onServers);
    name_->setFocus();
    // The first server is connected as soon as the screen is up.
    QTimer::singleShot(0, this, [this] { onServerChanged(combo_->currentIndex()); });
}

void LoginWindow::refillServers() {
    // Refilling always moves the selection back to the first server; with no servers the combo
    // stays empty and currentIndex is -1, which onServerChanged still passes to SZERVERINFO.
    combo_->clear();
    for (const auto& e : loginState().servers) combo_->addItem(q(e.name));
    if (combo_->count() > 0) combo_->setCurrentIndex(0);
}

void LoginWindow::onServerChanged(int index) {
    // The wait cursor is shown only while SZERVERINFO runs; each override is paired with one
    // restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SZERVERINFO(index);
    QApplication::restoreOverrideCursor();
    name_->setFocus();
}

void LoginWindow::onLogin() {
    // The lambda is how LOGINSTART asks for a password change: it runs PasswordWindow modally and
    // reports whether it was accepted.
    auto result = LOGINSTART(name_->text().toStdString(), pw_->text().toStdString(), [this] {
        PasswordWindow w(this);
        return w.exec() == QDialog::Accepted;
    });
    switch (result) {
        case LoginResult::EmptyName: name_->setFocus(); break;
        case LoginResult::EmptyPassword: pw_->setFocus(); break;
        // A failed login clears both fields so the user starts again from the name.
        case LoginResult::Failed:
            name_->clear();
            pw_->clear();
            name_->setFocus();
            break;
        case LoginResult::Ok:
            loggedIn_ = true;
            accept();
            break;
        // Aborted closes the dialog with loggedIn_ still false, which LOGIN reports as no user.
        case LoginResult::Aborted: reject(); break;
    }
}

// Shows the typed password in plain text in an info box.
void LoginWindow::onShowPassword() { ui::info(pw_->text().toStdString()); }

void LoginWindow::onServers() {
    // The combo is refilled and the first server reconnected only when SZERVEREK returns true.
    if (SZERVEREK(this)) {
        refillServers();
        onServerChanged(combo_->currentIndex());
    }
}

// True only if onLogin saw LoginResult::Ok; cancel, Esc or an aborted login give false.
bool LOGIN(QWidget* parent) {
    prepareServerList();
    LoginWindow w(parent);
    w.exec();
    return w.loggedIn();
}

}  // namespace session
