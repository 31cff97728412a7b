/*
 * Builds the password change dialog with three masked fields of at most 30 characters each, and
 * leaves all checking to changePassword. OK passes the old, new and repeated passwords to it and
 * closes the dialog only when it returns true, so a rejected change keeps the dialog open with the
 * typed text.
 */
#include "session/screens/password_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_helpers.h"
#include "common/session.h"
#include "session/rights.h"

namespace session {

PasswordWindow::PasswordWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("JelszoForm");
    setWindowTitle("Jelszó csere");
    resize(513, 323);
    ui::applyBackground(this);

    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // One factory keeps the three fields alike: masked echo and the same 30-character limit as the
    // login screen's password field.
    auto box = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(30);
        return e;
    };
    old_ = box("Text_Regi");
    new_ = box("Text_Uj");
    again_ = box("Text_Uj2");
    form->addRow("Régi jelszó:", old_);
    form->addRow("Új jelszó:", new_);
    form->addRow("Új jelszó mégegyszer:", again_);
    lay->addLayout(form);
    auto* rule = new QLabel(
        "A jelszónak minimum 8 karakternek kell lennie. Tartalmaznia kell kisbetűt, nagybetűt és "
        "számot is.",
        this);
    rule->setWordWrap(true);
    rule->setStyleSheet("color: rgb(255,0,0); font-weight: bold;");
    lay->addWidget(rule);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Mégsem", this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &PasswordWindow::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    old_->setFocus();
}

void PasswordWindow::onOk() {
    if (changePassword(old_->text().toStdString(), new_->text().toStdString(),
                       again_->text().toStdString()))
        accept();
}

// The dialog's outcome is not looked at here; the effect is whatever changePassword did.
void JELSZOCSERE(QWidget* parent) {
    PasswordWindow w(parent);
    w.exec();
}

}  // namespace session
