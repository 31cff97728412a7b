/*
 * Builds the subscriber editor dialog by hand as a grid of named line edits kept in edits_. fill
 * loads them from a SubscriberForm, and collect reads them back into a copy of that form. Picker
 * buttons write register ids straight into form_ and only the display text into the edits, so
 * collect keeps those ids by starting from form_. The tax-number fields go through state_, built
 * from form_ after filling: the check results colour each field and turn "Mentés" on or off, and
 * PARTMENT saves. A separate radio-button dialog changes the status, and ELOFIZETO and
 * STATUSZCSERE open the two dialogs.
 */
#include "subscribers/screens/subscriber_window.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include "common/session.h"
#include "common/text.h"
#include "registers/screens/register_screens.h"
#include "registers/screens/register_window.h"
#include "session/rights.h"
#include "subscribers/screens/fee_item_window.h"
#include "subscribers/screens/location_window.h"
#include "taxauthority/nav_session.h"
#include "taxauthority/screens/check_tax_number_window.h"
#include "ui/grid_widget.h"
#include "ui/list_choice.h"
#include "ui/notifier.h"
#include "ui/qt_helpers.h"

namespace subscribers {

using ui::q;

namespace {

// Indexed as n - 1 for the tax field numbers n = 1..3 that onTaxChanged and onTaxCheck receive.
const char* const kTaxFields[3] = {"T_Adosz", "T_GroupMemberTaxNumber", "T_CommunityVatNumber"};

// A missing edit reads as an empty string.
std::string text(const QLineEdit* e) {
    return e ? e->text().toStdString() : std::string();
}

// Unchanged leaves both the colour and "Mentés" as they are. Accepted turns the field green and
// enables saving; any other state turns it red and disables saving.
void paintTaxField(QLineEdit* e, QPushButton* save, TaxFieldState s) {
    if (s == TaxFieldState::Unchanged) return;
    const bool ok = s == TaxFieldState::Accepted;
    e->setStyleSheet(ok ? "QLineEdit { background: rgb(200,255,200); color: black; }"
                        : "QLineEdit { background: rgb(160,0,0); color: white; }");
    save->setEnabled(ok);
}

}  // namespace

SubscriberWindow::SubscriberWindow(const std::string& mode, const SubscriberForm& form,
                                   QWidget* parent)
    : QDialog(parent), form_(form) {
    setObjectName("WElofiz");
    setWindowTitle("Elofizetok");
    ui::applyBackground(this);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    int row = 0;
    auto label = [&](const char* t, int r, int c) { grid->addWidget(new QLabel(t, this), r, c); };
    // With auto-default off, pressing Enter in an edit does not click the button. The handler type
    // is generic, so each call can pass its own lambda.
    auto button = [&](const char* t, const char* name, int r, int c, auto fn) {
        auto* b = new QPushButton(t, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        grid->addWidget(b, r, c);
        connect(b, &QPushButton::clicked, this, fn);
        return b;
    };
    auto place = [&](QWidget* w, int r, int c, int span = 1) { grid->addWidget(w, r, c, 1, span); };

    label("Kód", row, 0);
    place(addEdit("T_Kod", 10, true), row, 1);
    label("Számlázási ciklus:", row, 2);
    cycle_ = new QComboBox(this);
    cycle_->setObjectName("Combo_BillingCycle");
    // The cycle choices come from the session's BILLINGCYCLE list.
    for (const std::string& c : tlv::S().BILLINGCYCLE) cycle_->addItem(q(c));
    place(cycle_, row++, 3);

    label("Név", row, 0);
    place(addEdit("T_Nev", 40), row++, 1, 3);
    edit("T_Nev")->setToolTip("Ügyfél neve 40 hosszan");
    place(addEdit("T_Nev1", 40), row++, 1, 3);

    label("Település", row, 0);
    place(addEdit("T_Varos", 60, true), row, 1);
    // typical_ is created further down, which works because this handler only runs on a click
    // after construction. A town pick also copies the town's typical delivery into the delivery
    // field.
    button("Települések", "Gomb_Varos", row, 2, [this] {
        registers::TownPick p = registers::TELEPULES(this);
        if (p.id.empty() || p.id == "0") return;
        form_.cityId = p.id;
        edit("T_Varos")->setText(q(p.irsz + " " + p.name));
        const std::string typical = townDelivery(p.id);
        typical_->setText(q("Jellemzo: " + typical));
        edit("T_kezbesites")->setText(q(typical));
    });
    label("Kerület", row, 3);
    place(addEdit("T_Kerulet", 2), row++, 4);

    label("Utca", row, 0);
    place(addEdit("T_Utca", 60, true), row, 1);
    button("Utcák", "Gomb_Utca", row, 2, [this] {
        registers::Pick p = registers::UTCA(this);
        if (p.id.empty() || p.id == "0") return;
        form_.streetId = p.id;
        edit("T_Utca")->setText(q(p.name));
    });
    label("Házszám", row, 3);
    QLineEdit* house = addEdit("T_Hazszam", 5);
    // Only digits are accepted, up to five of them.
    house->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), house));
    place(house, row++, 4);

    auto* parts = new QHBoxLayout;
    // Each entry maps a caption to the object name and maximum length of its edit.
    const std::pair<const char*, std::pair<const char*, int>> houseParts[] = {
        {"Épület", {"T_Ep", 5}},  {"Lépcsoház", {"T_Lh", 4}},   {"Szint", {"T_Sz", 3}},
        {"Ajtó", {"T_Ajto", 3}}, {"Hrsz", {"T_Hrsz", 20}}};
    for (const auto& [caption, field] : houseParts) {
        parts->addWidget(new QLabel(caption, this));
        parts->addWidget(addEdit(field.first, field.second));
    }
    grid->addLayout(parts, row++, 0, 1, 5);

    // The current text is passed to TOMBVAL as the preselection, and its result replaces the text.
    auto pickFrom = [this](const char* field, std::vector<std::string> list) {
        QLineEdit* e = edit(field);
        e->setText(q(ui::TOMBVAL(list, text(e))));
    };
    label("Típus", row, 0);
    place(addEdit("T_Tipus", 30), row, 1);
    button("Típus", "Gomb_Tipus", row, 2, [=] { pickFrom("T_Tipus", typeList()); });
    label("Fiz.mód", row, 3);
    place(addEdit("T_Fizmod", 30, true), row, 4);
    button("Fizetési mód", "Gomb_Fizmod", row++, 5,
           [=] { pickFrom("T_Fizmod", paymentModeList()); });

    label("Kézbesítés", row, 0);
    place(addEdit("T_kezbesites", 20, true), row, 1);
    button("Kézbesítési mód", "Gomb_Kezbesites", row, 2,
           [=] { pickFrom("T_kezbesites", tlv::S().KEZBESITES); });
    typical_ = new QLabel(this);
    typical_->setObjectName("Label_jellemzo_kezbesites");
    place(typical_, row, 3);
    // Körlevél goes one row lower because the typical-delivery label shares the Kézbesítés row;
    // the row counter then advances by two.
    label("Körlevél", row + 1, 0);
    place(addEdit("T_Korlevel", 30, true), row + 1, 1);
    button("Körlevél módok", "Gomb_Korlevel", row + 1, 2,
           [=] { pickFrom("T_Korlevel", circularLetterList()); });
    row += 2;

    label("Anyja neve", row, 0);
    place(addEdit("T_Aneve", 30), row, 1);
    label("Születési helye", row, 3);
    place(addEdit("T_Szulhely", 30), row++, 4, 2);
    label("Születési ido", row, 0);
    place(addEdit("T_Szido", 10), row, 1);
    edit("T_Szido")->setPlaceholderText("éééé.hh.nn");
    label("Szem.ig. száma", row, 3);
    place(addEdit("T_Szig", 15), row++, 4, 2);

    const char* taxLabels[3] = {"Adószám", "Csop.t.adósz:", "Köz.adósz.:"};
    // n is captured by value, so each row's button and edit report their own field number. The
    // third row is hidden but is still filled and collected.
    for (int n = 1; n <= 3; ++n) {
        auto* l = new QLabel(taxLabels[n - 1], this);
        grid->addWidget(l, row, 0);
        QLineEdit* e = addEdit(kTaxFields[n - 1], 15);
        place(e, row, 1);
        QPushButton* b = button("<- Adószám ellenorzése", "", row, 2, [this, n] { onTaxCheck(n); });
        connect(e, &QLineEdit::textChanged, this, [this, n] { onTaxChanged(n); });
        if (n == 1) grid->addWidget(new QLabel("Formátum: 12345678-9-01", this), row, 3);
        if (n == 3) {  // kept on the record, not edited here
            l->hide();
            e->hide();
            b->hide();
        }
        ++row;
    }
    // The href is only "#"; activating the link opens the captured URL instead.
    auto link = [&](const char* caption, std::string url, int c) {
        auto* l = new QLabel(q(std::string("<a href=\"#\">") + caption + "</a>"), this);
        connect(l, &QLabel::linkActivated, this,
                [url] { QDesktopServices::openUrl(QUrl(q(url))); });
        grid->addWidget(l, row, c, 1, 2);
    };
    // The tax-authority settings are loaded before the two URLs are read from NAV().
    taxauthority::LOADNAVSETTINGS();
    link("1. adószám lekérdezés web adatbázisból",
         taxauthority::NAV().CNAVVATCHECKURL + "/taxation_customs/vies/vatResponse.html", 0);
    link("2. adószám lekérdezés web adatbázisból",
         taxauthority::NAV().CNAVSOLETRADERURL + "/evny-lekerdezo/", 3);
    ++row;

    label("Cégjegyzék sz.", row, 0);
    place(addEdit("T_Cegj", 15), row, 1);
    label("Email cím", row, 3);
    place(addEdit("T_Email", 100), row++, 4, 2);
    // Only the clerk's own typing is lowercased. Text that is already lowercase is left alone, so
    // setText runs only when something changes.
    connect(edit("T_Email"), &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toLower()) edit("T_Email")->setText(t.toLower());
    });

    label("Számlaszám", row, 0);
    QLineEdit* account = addEdit("T_Bankszla", 24);
    account->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,24}"), account));
    account->setToolTip("Bankszámla száma 24 karakter hosszan");
    place(account, row, 1);
    label("Ugiro bank", row, 3);
    place(addEdit("T_Bank", 60, true), row, 4);
    button("<- Bankok", "Gomb_Bank", row++, 5, [this] {
        registers::Pick p = registers::BANK(this);
        if (p.id.empty() || p.id == "0") return;
        form_.bankId = p.id;
        edit("T_Bank")->setText(q(p.name));
    });

    label("Nyitó összeg", row, 0);
    QLineEdit* opening = addEdit("T_Nyito", 11);
    // Allows an optional leading minus and up to ten digits, which fits the maximum length of 11.
    opening->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]{0,10}"), opening));
    opening->setToolTip("Túlfizetés(+) Hátralék(-)");
    place(opening, row, 1);
    label("Szerzodéskötés", row, 3);
    place(addEdit("T_Szd", 10), row++, 4);
    edit("T_Szd")->setPlaceholderText("éééé.hh.nn");
    label("Fiz.Státusz (1..5):", row, 0);
    place(addEdit("T_FizStatus", 5), row++, 1);

    auto* red = new QLabel("Ha TLV nélküli Internetet kér, kérem ne felejtse el a körlevélmódoknál "
                           "beállítani a 'TlvNelkuli'-re!",
                           this);
    red->setStyleSheet("color: rgb(200,0,0); font-weight: bold;");
    grid->addWidget(red, row++, 0, 1, 6);
    auto* green = new QLabel("Ha több szolgáltatási helye van, akkor Egyeb-re állítsa be!!! Ez a "
                             "huségnyomtatásnál fontos!!!",
                             this);
    green->setStyleSheet("color: rgb(0,140,0); font-weight: bold;");
    grid->addWidget(green, row++, 0, 1, 6);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    save_ = new QPushButton("Mentés", this);
    save_->setObjectName("Gomb_Ment");
    auto* cancel = new QPushButton("Mégsem", this);
    cancel->setObjectName("Gomb_Megsem");
    buttons->addWidget(save_);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(save_, &QPushButton::clicked, this, &SubscriberWindow::onSave);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the contract date moves focus to "Mentés" instead of saving.
    connect(edit("T_Szd"), &QLineEdit::returnPressed, save_, [this] { save_->setFocus(); });

    status_ = new QStatusBar(this);
    status_->setObjectName("StatusBar");
    status_->setSizeGripEnabled(false);
    // The mode is compared exactly with "UJ", without trimming.
    status_->showMessage(q(std::string(5, ' ') + (mode == "UJ" ? "Új felvitel" : "Módosítás")));
    outer->addWidget(status_);

    if (session::JOGOSULT(2) != 1) save_->hide();  // view only
    fill();
    // The tax-check state is built from the loaded form after the edits have been filled.
    state_ = editorStateFor(form_);
    edit("T_Nev")->setFocus();
}

// Registers the edit under its object name, which edit() later looks up. A repeated name replaces
// the earlier entry.
QLineEdit* SubscriberWindow::addEdit(const char* name, int maxLength, bool readOnly) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    e->setReadOnly(readOnly);
    edits_[name] = e;
    return e;
}

QLineEdit* SubscriberWindow::edit(const char* objectName) const {
    auto it = edits_.find(objectName);
    // Gives nullptr for any name not registered through addEdit.
    return it == edits_.end() ? nullptr : it->second;
}

void SubscriberWindow::fill() {
    const SubscriberForm& f = form_;
    const std::pair<const char*, std::string> values[] = {
        {"T_Kod", f.id},
        {"T_Nev", f.name},
        {"T_Nev1", f.name2},
        {"T_Varos", f.cityText},
        {"T_Kerulet", f.kerulet},
        {"T_Utca", f.streetName},
        {"T_Hazszam", f.house.hazszam},
        {"T_Ep", f.house.epulet},
        {"T_Lh", f.house.lepcsohaz},
        {"T_Sz", f.house.szint},
        {"T_Ajto", f.house.ajto},
        {"T_Hrsz", f.house.hrsz},
        {"T_Tipus", f.tipus},
        {"T_Fizmod", f.fizmod},
        {"T_kezbesites", f.kezbesites},
        {"T_Korlevel", f.korlevel},
        {"T_Aneve", f.anyanev},
        {"T_Szulhely", f.szulhely},
        {"T_Szido", f.szulido},
        {"T_Szig", f.szigszam},
        {"T_Adosz", f.adoszam},
        {"T_GroupMemberTaxNumber", f.groupMemberTaxNumber},
        {"T_CommunityVatNumber", f.communityVatNumber},
        {"T_Cegj", f.cegszam},
        {"T_Email", f.email},
        {"T_Bankszla", f.bankszla},
        {"T_Bank", f.bankName},
        {"T_Nyito", f.nyitoft},
        {"T_Szd", f.szerzdat},
        {"T_FizStatus", f.fizStatus},
    };
    for (const auto& [name, value] : values) edit(name)->setText(q(value));
    // An empty cycle clears the selection. A value missing from the list also ends up with no
    // selection, because findText returns -1.
    cycle_->setCurrentIndex(f.billingCycle.empty() ? -1 : cycle_->findText(q(f.billingCycle)));
    typical_->setText(q("Jellemzo: " + f.cityDelivery));
}

SubscriberForm SubscriberWindow::collect() const {
    // Starting from form_ carries over what the edits do not hold, such as the picked city, street
    // and bank ids and the subscriber id.
    SubscriberForm f = form_;
    f.name = text(edit("T_Nev"));
    f.name2 = text(edit("T_Nev1"));
    f.cityText = text(edit("T_Varos"));
    f.kerulet = text(edit("T_Kerulet"));
    f.streetName = text(edit("T_Utca"));
    // Same order as in fill: house number, building, staircase, floor, door, lot number.
    f.house = {text(edit("T_Hazszam")), text(edit("T_Ep")), text(edit("T_Lh")),
               text(edit("T_Sz")),      text(edit("T_Ajto")), text(edit("T_Hrsz"))};
    f.tipus = text(edit("T_Tipus"));
    f.fizmod = text(edit("T_Fizmod"));
    f.kezbesites = text(edit("T_kezbesites"));
    f.korlevel = text(edit("T_Korlevel"));
    f.anyanev = text(edit("T_Aneve"));
    f.szulhely = text(edit("T_Szulhely"));
    f.szulido = text(edit("T_Szido"));
    f.szigszam = text(edit("T_Szig"));
    f.adoszam = text(edit("T_Adosz"));
    f.groupMemberTaxNumber = text(edit("T_GroupMemberTaxNumber"));
    f.communityVatNumber = text(edit("T_CommunityVatNumber"));
    f.cegszam = text(edit("T_Cegj"));
    f.email = text(edit("T_Email"));
    f.bankszla = text(edit("T_Bankszla"));
    f.bankName = text(edit("T_Bank"));
    f.nyitoft = text(edit("T_Nyito"));
    f.szerzdat = text(edit("T_Szd"));
    f.fizStatus = text(edit("T_FizStatus"));
    f.billingCycle = cycle_->currentText().toStdString();
    return f;
}

void SubscriberWindow::onTaxChanged(int n) {
    if (state_.outcomeUnknown) return;  // "Mentés" stays off
    paintTaxField(edit(kTaxFields[n - 1]), save_,
                  CHECKTAXNUMBER(state_, n, text(edit(kTaxFields[n - 1]))));
}

void SubscriberWindow::onTaxCheck(int n) {
    // The callback lets the check open the tax-authority lookup window for the typed number. The
    // field is coloured only when the outcome is known.
    TaxFieldState s = CHECKTAXNUMBERFROMNAV(
        state_, n, text(edit(kTaxFields[n - 1])),
        [this](const std::string& v) { taxauthority::CHECKTAXNUMBERNAV(v, this); });
    if (state_.outcomeUnknown) return;
    paintTaxField(edit(kTaxFields[n - 1]), save_, s);
}

void SubscriberWindow::onSave() {
    // On success the collected form becomes form_ and the dialog closes as accepted.
    SubscriberForm f = collect();
    if (!PARTMENT(state_, f)) {  // told already; the editor stays open
        if (state_.outcomeUnknown) {
            // The typed data stay readable, but a second save could store a second row.
            save_->setEnabled(false);
            status_->showMessage(
                "     A mentés kimenetele ismeretlen: ellenőrizze az ügyfelet, "
                "mielőtt újra rögzítené!");
        }
        return;
    }
    form_ = f;
    accept();
}

// ---- status dialog -----------------------------------------------------------------------

StatusWindow::StatusWindow(const StatusSubject& s, QWidget* parent)
    : QDialog(parent), subject_(s) {
    setObjectName("StatusCsere");
    setWindowTitle("Ügyfél státusz csere");
    ui::applyBackground(this);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(q(s.name), this);
    frame->setObjectName("Frame_Nev");
    auto* radios = new QVBoxLayout(frame);
    group_ = new QButtonGroup(this);
    int i = 0;
    // Each radio's id is its position in statusCaptions(). chosen() and choose() map back through
    // that position, so they rely on statusCaptions() returning the same list on each call.
    for (const auto& [code, caption] : statusCaptions()) {
        auto* r = new QRadioButton(q(caption), frame);
        r->setObjectName(q("Radio_" + code));
        // The subject's current status starts checked.
        r->setChecked(code == s.aktiv);
        group_->addButton(r, i++);
        radios->addWidget(r);
    }
    outer->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton("Mégsem", this);
    auto* apply = new QPushButton("Változtat", this);
    apply->setObjectName("Gomb_Valtoztat");
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &StatusWindow::onApply);
    resize(320, 240);
}

std::string StatusWindow::chosen() const {
    // checkedId is -1 when nothing is checked, which gives "".
    int id = group_->checkedId();
    return id < 0 ? std::string() : statusCaptions().at(static_cast<size_t>(id)).first;
}

void StatusWindow::choose(const std::string& code) {
    int i = 0;
    for (const auto& [c, caption] : statusCaptions()) {
        // An unknown code leaves the selection as it was.
        if (c == code) group_->button(i)->setChecked(true);
        ++i;
    }
}

void StatusWindow::onApply() {
    const std::string code = chosen();
    // Nothing happens when no status is checked. The dialog closes only when STATUSCSEREL
    // succeeds.
    if (code.empty()) return;
    if (STATUSCSEREL(subject_.id, code, subject_.bankszla)) accept();
}

// ---- entry points ------------------------------------------------------------------------

bool ELOFIZETO(const std::string& mode, QWidget* parent) {
    // When JOGOSULT(2, true) returns 3, no dialog opens.
    if (session::JOGOSULT(2, true) == 3) return false;
    SubscriberForm f;
    // "UJ", compared exactly, starts a blank form. Any other mode edits the current subscriber,
    // who must exist and load.
    if (mode == "UJ") {
        f = newSubscriberForm();
    } else {
        if (currentSubscriber().empty()) {
            ui::info("Válassz ügyfelet");
            return false;
        }
        std::optional<SubscriberForm> loaded = loadSubscriber(currentSubscriber());
        if (!loaded) {
            ui::info("Nem taláom az ügyfél rekordot!", "Hiba!");
            return false;
        }
        f = *loaded;
    }
    SubscriberWindow w(mode, f, parent);
    // True only when the dialog was accepted, which onSave does only after PARTMENT succeeds.
    return w.exec() == QDialog::Accepted;
}

bool STATUSZCSERE(QWidget* parent) {
    std::optional<StatusSubject> s = statusChangeSubject(currentSubscriber());
    // Without a subject no dialog opens.
    if (!s) return false;
    StatusWindow w(*s, parent);
    return w.exec() == QDialog::Accepted;
}

}  // namespace subscribers
