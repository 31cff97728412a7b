#include "session/screens/user_editor_window.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_helpers.h"
#include "common/session.h"
#include "common/text.h"
#include "session/screens/rights_window.h"
#include "ui/notifier.h"

namespace session {

using ui::q;

namespace {
std::string s(const QLineEdit* e) {
    return tlv::trim(e->text().toStdString());
}
QString colour(const tlv::Rgb& c) {
    return QString("rgb(%1,%2,%3)").arg(c.r).arg(c.g).arg(c.b);
}
}  // namespace

UserEditorWindow::UserEditorWindow(const std::string& id, const std::string& mark, QWidget* parent)
    : QDialog(parent), isNew_(tlv::trim(id).empty()) {
    setObjectName("Form1");
    setWindowTitle(isNew_ ? "Új tétel" : "Módosít");
    resize(520, 450);
    setModal(true);
    const auto& ses = tlv::S();
    ui::applyBackground(this, ses.CHATTER);
    // Labels and check boxes are read on the dark background.
    setStyleSheet("QLabel, QCheckBox { color: " + colour(ses.SZIN_FEHER) + "; }");

    auto* form = new QFormLayout;
    const char* labels[8] = {"Id",     "User Név", "Jelszó", "Teljes név", "Telefonmellék",
                             "E-mail", "Gépnév",   "Jogok"};
    const int lengths[8] = {0, 30, 30, 100, 30, 100, 30, 200};
    for (int i = 0; i < 8; ++i) {
        t_[i] = new QLineEdit(this);
        t_[i]->setObjectName(QString("T%1").arg(i + 1));
        if (lengths[i] > 0) t_[i]->setMaxLength(lengths[i]);
        form->addRow(labels[i], t_[i]);
    }
    t_[0]->setEnabled(false);
    t_[2]->setEchoMode(QLineEdit::Password);
    t_[7]->setEnabled(false);  // changed only through "Jogok..."
    c9_ = new QCheckBox("Engedélyezett a belépése", this);
    c9_->setObjectName("C9");
    c10_ = new QCheckBox("Admin jogokkal rendelkezik", this);
    c10_->setObjectName("C10");
    form->addRow("", c9_);
    form->addRow("", c10_);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);

    if (!isNew_) {
        t_[1]->setEnabled(false);
        form->setRowVisible(t_[2], false);
        std::optional<UserRecord> u = loadUser(tlv::trim(id));
        if (!u) {
            loaded_ = false;
            ui::info("A felhasználó nem található, talán már törölték.");
        } else {
            t_[0]->setText(q(u->id));
            t_[1]->setText(q(u->usernev));
            t_[3]->setText(q(u->teljesnev));
            t_[4]->setText(q(u->telefonmellek));
            t_[5]->setText(q(u->emailcim));
            t_[6]->setText(q(u->gepnev));
            t_[7]->setText(q(u->jog));
            c9_->setChecked(u->enabled);
            c10_->setChecked(u->admin);
        }
        if (loaded_ && tlv::trim(mark) == "X") {
            auto* note = new QLabel(
                "Több mint 100 napja lépett be! A 'Beléphet...' gombbal megujíthatja az "
                "engedélyét!",
                this);
            note->setObjectName("Label_Belephet");
            note->setWordWrap(true);
            note->setStyleSheet("font-weight: bold;");
            lay->addWidget(note);
            belephet_ = new QPushButton("Beléphet...", this);
            belephet_->setObjectName("Button_Belephet");
            connect(belephet_, &QPushButton::clicked, this, &UserEditorWindow::onBelephet);
        }
    }
    lay->addStretch();

    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("Button_Ok");
    auto* jogok = new QPushButton("Jogok...", this);
    jogok->setObjectName("Button_Jogok");
    auto* cancel = new QPushButton("Mégsem", this);
    cancel->setObjectName("Button_Megsem");
    ok->setEnabled(loaded_);
    jogok->setEnabled(loaded_);
    connect(ok, &QPushButton::clicked, this, &UserEditorWindow::onOk);
    connect(jogok, &QPushButton::clicked, this, &UserEditorWindow::onJogok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    if (belephet_) buttons->addWidget(belephet_);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(jogok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    (isNew_ ? t_[1] : t_[3])->setFocus();
}

QLineEdit* UserEditorWindow::field(int n) const {
    return n >= 1 && n <= 8 ? t_[n - 1] : nullptr;
}

UserRecord UserEditorWindow::record() const {
    UserRecord u;
    u.id = s(t_[0]);
    u.usernev = s(t_[1]);
    if (isNew_) u.jelszo = t_[2]->text().toStdString();
    u.teljesnev = s(t_[3]);
    u.telefonmellek = s(t_[4]);
    u.emailcim = s(t_[5]);
    u.gepnev = s(t_[6]);
    u.jog = s(t_[7]);
    u.enabled = c9_->isChecked();
    u.admin = c10_->isChecked();
    return u;
}

void UserEditorWindow::setRights(const std::string& jog) {
    t_[7]->setText(q(jog));
}

void UserEditorWindow::onOk() {
    UserRecord u = record();
    // A failed save keeps the window open with everything typed.
    if (!saveUser(u)) return;
    t_[0]->setText(q(u.id));
    t_[2]->clear();
    accept();
}

void UserEditorWindow::onJogok() {
    std::string name = s(t_[1]);
    setRights(JOGFELVISZ(s(t_[7]), name, this));
}

void UserEditorWindow::onBelephet() {
    if (allowLoginAgain(s(t_[0]), s(t_[1])) && belephet_) belephet_->setEnabled(false);
}

}  // namespace session
