/*
 * Asks the administrator's password again before a sensitive screen. GETPASSWDFORSUDO clears
 * tlv::S().LSUDO and runs SudoPassword modally over the active window. "Mehet" hands the typed
 * text to sudoCheck and accepts or rejects by its result. "Mégsem" clears LSUDO again and rejects.
 * Both paths empty the password field before the dialog closes.
 */
#include "session/screens/sudo_password_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/session.h"
#include "session/sudo.h"

namespace session {

SudoPassword::SudoPassword(QWidget* parent) : QDialog(parent) {
    setObjectName("SudoPassword");
    setWindowTitle("SuDo");
    resize(449, 265);
    setModal(true);

    auto* lay = new QVBoxLayout(this);
    auto* ask = new QLabel("Kérem adja meg a jelszavát a továbblépéshez!", this);
    ask->setObjectName("Label_Kerem");
    ask->setWordWrap(true);
    ask->setAlignment(Qt::AlignCenter);
    // The prompt is drawn in the session's red colour, given as separate r, g and b components.
    const auto& red = tlv::S().SZIN_PIROS;
    ask->setStyleSheet(QString("color: rgb(%1,%2,%3); font-weight: bold; font-size: 12pt;")
                           .arg(red.r)
                           .arg(red.g)
                           .arg(red.b));
    lay->addStretch();
    lay->addWidget(ask);
    lay->addSpacing(16);

    auto* row = new QHBoxLayout;
    auto* label = new QLabel("Jelszó:", this);
    password_ = new QLineEdit(this);
    password_->setObjectName("input_Password");
    password_->setEchoMode(QLineEdit::Password);
    QFont f = password_->font();
    f.setPointSize(14);
    password_->setFont(f);
    row->addWidget(label);
    row->addWidget(password_, 1);
    lay->addLayout(row);
    lay->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* mehet = new QPushButton("Mehet", this);
    mehet->setObjectName("Button_Mehet");
    // As the default button, Mehet is also triggered by Enter in the password field.
    mehet->setDefault(true);
    auto* megsem = new QPushButton("Mégsem", this);
    megsem->setObjectName("Button_Megsem");
    buttons->addStretch();
    buttons->addWidget(mehet);
    buttons->addWidget(megsem);
    lay->addLayout(buttons);

    connect(mehet, &QPushButton::clicked, this, &SudoPassword::onMehet);
    connect(megsem, &QPushButton::clicked, this, &SudoPassword::onMegsem);
    password_->setFocus();
}

void SudoPassword::onMehet() {
    bool ok = sudoCheck(password_->text().toStdString());
    password_->clear();  // the typed password does not outlive the check
    // A wrong password closes the dialog just as a cancel does; there is no second try within the
    // same dialog.
    ok ? accept() : reject();
}

void SudoPassword::onMegsem() {
    tlv::S().LSUDO = false;
    password_->clear();
    reject();
}

void GETPASSWDFORSUDO() {
    // LSUDO starts each request false; only the check behind "Mehet" is involved in changing it
    // while the dialog runs.
    tlv::S().LSUDO = false;
    SudoPassword w(QApplication::activeWindow());
    w.exec();
}

}  // namespace session
