/*
 * Provides the cash-desk payment dialog and hooks the payment actions and balance lookups into the
 * subscriber desk. BefizWindow is built from a PaymentForm, keeps the change label in step with
 * the two amount boxes, and refills the type combo when the bank-list box is toggled. On OK it
 * collects the widgets into a copy of its form and hands it to BEFIZMENT, and closes only when
 * that stores the payment. BEFIZET opens the dialog for a new payment or for a correction loaded
 * through paymentForCorrection. connectDesk registers the desk buttons and callbacks.
 */
#include "payments/screens/befiz_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "billing/balance.h"
#include "billing/numbering.h"
#include "billing/statement.h"
#include "common/text.h"
#include "payments/receipt.h"
#include "session/rights.h"
#include "subscribers/screens/desk_window.h"
#include "subscribers/subscriber.h"
#include "ui/list_choice.h"
#include "ui/qt_helpers.h"

namespace payments {

using ui::q;

namespace {

QString colourCss(const tlv::Rgb& c) {
    return QString("rgb(%1,%2,%3)").arg(c.r).arg(c.g).arg(c.b);
}

QLineEdit* bigAmountBox(const char* name, const QString& tip, int maxDigits, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setToolTip(tip);
    e->setAlignment(Qt::AlignRight);
    e->setFont(QFont("Arial", 24, QFont::Bold));
    // Whole forints; a refund may be negative.
    const QString digits = maxDigits > 0 ? QString("{0,%1}").arg(maxDigits) : QString("*");
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("-?\\d" + digits), e));
    return e;
}

tlv::Decimal amountOf(const QLineEdit* e) {
    return tlv::Decimal::parseOr0(e->text().toStdString());
}

}  // namespace

BefizWindow::BefizWindow(const PaymentForm& form, QWidget* parent) : QDialog(parent), form_(form) {
    setObjectName("Befiz");
    setWindowTitle("Befizetés");
    resize(437, 506);
    ui::applyBackground(this);

    auto* frame = new QGroupBox("Pénztári befizetés", this);
    auto* grid = new QFormLayout(frame);

    subId_ = new QLabel(QString::number(form.subId), frame);
    subId_->setObjectName("sub_id");
    subId_->setStyleSheet("color: grey");
    auto* name = new QLabel(q(subscribers::GETSUBRECORD(std::to_string(form.subId))), frame);
    name->setObjectName("Label_Elofizeto");
    name->setStyleSheet("color: grey");
    // A long name and address wraps onto more lines: the whole line stays readable and the
    // window keeps its width.
    name->setWordWrap(true);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* who = new QHBoxLayout;
    who->addWidget(subId_);
    who->addWidget(name, 1);
    name_ = name;
    grid->addRow("Előfizető:", who);

    date_ = new QDateEdit(frame);
    date_->setObjectName("BDatum");
    date_->setCalendarPopup(true);
    date_->setDisplayFormat("yyyy.MM.dd");
    date_->setDate(QDate(form.datum.year, form.datum.month, form.datum.day));
    grid->addRow("Befizetés dátuma", date_);

    amount_ = bigAmountBox("BefizFt", "Befizetendő összeg", 7, frame);
    grid->addRow("Befizetés összege", amount_);
    given_ = bigAmountBox("inputAdottKp", "Adott összeg", 9, frame);
    grid->addRow("Adott összeg:", given_);

    change_ = new QLabel(frame);
    change_->setObjectName("labelVisszaJaroOsszeg");
    change_->setFont(QFont("Arial", 28, QFont::Bold));
    change_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    change_->setAutoFillBackground(true);
    grid->addRow("Visszajáró:", change_);

    comment_ = new QLineEdit(q(form.megj), frame);
    comment_->setObjectName("VMegj");
    comment_->setMaxLength(40);
    // Upper-casing replaces the whole text, which would move the cursor to the end; the saved
    // position puts it back where the clerk was typing.
    connect(comment_, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = comment_->cursorPosition();
        comment_->setText(t.toUpper());
        comment_->setCursorPosition(pos);
    });
    grid->addRow("Megjegyzés", comment_);

    type_ = new QComboBox(frame);
    type_->setObjectName("CTipus");
    grid->addRow("Típus", type_);

    bank_ = new QCheckBox("Bankok listája a típusoknál", frame);
    bank_->setObjectName("Check_Bank");
    bank_->setStyleSheet("color: red");
    warning_ = new QLabel(
        "Figyelem! A Bankok listája a típusoknál pipát csak nagyon indokolt esetben szabad "
        "bekapcsolni!",
        frame);
    warning_->setObjectName("labelBankFigyelem");
    warning_->setWordWrap(true);
    warning_->setStyleSheet("color: red");
    grid->addRow(bank_);
    grid->addRow(warning_);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Mégsem", this);
    cancel->setObjectName("Megsem");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* top = new QVBoxLayout(this);
    top->addWidget(frame);
    top->addStretch();
    top->addLayout(buttons);

    // A correction of a bank-type payment keeps the bank labels and cannot switch back.
    const bool fixedBankList = !form.isNew() && form.bankList;
    // This runs before the toggled signal is connected, so it triggers no refill, and fillTypes
    // fills the combo once.
    bank_->setChecked(form.bankList);
    const bool switchVisible = session::JOGOSULT(1) == 1 && !fixedBankList;
    bank_->setVisible(switchVisible);
    warning_->setVisible(switchVisible);
    fillTypes(form.bankList, form.type);
    // A new payment starts with an empty amount box; a correction shows its stored amount.
    if (!form.isNew()) amount_->setText(q(form.amount.toString()));

    connect(amount_, &QLineEdit::textChanged, this, &BefizWindow::ONCHANGE_VISSZAJAROKISZAMOL);
    connect(given_, &QLineEdit::textChanged, this, &BefizWindow::ONCHANGE_VISSZAJAROKISZAMOL);
    connect(bank_, &QCheckBox::toggled, this, &BefizWindow::ONCHANGE_CHECKBOXBEFIZBANK);
    connect(ok, &QPushButton::clicked, this, &BefizWindow::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The setText above ran before the textChanged connections, so the change label is computed
    // once here by hand.
    ONCHANGE_VISSZAJAROKISZAMOL();
    amount_->setFocus();
}

void BefizWindow::fillTypes(bool bankList, const std::string& select) {
    type_->clear();
    const std::vector<std::string> list = bankList ? bankLabels() : cashDeskTypes();
    for (const std::string& t : list) type_->addItem(q(t));
    // A corrected payment's label that the list no longer has is still shown.
    if (!form_.isNew() && select == form_.type && type_->findText(q(select)) < 0)
        type_->addItem(q(select));
    // The extra item keeps a stored label that the list has lost, but only for a correction whose
    // own type is being selected. findText gives −1 when select is absent, which leaves no
    // selection, so collect returns an empty type and BEFIZMENT asks for one.
    type_->setCurrentIndex(type_->findText(q(select)));
}

void BefizWindow::ONCHANGE_VISSZAJAROKISZAMOL() {
    const Change c = payments::ONCHANGE_VISSZAJAROKISZAMOL(amountOf(given_), amountOf(amount_));
    change_->setText(QString::number(c.amount));
    change_->setStyleSheet(
        QString("color: white; background-color: %1").arg(colourCss(c.background)));
}

void BefizWindow::ONCHANGE_CHECKBOXBEFIZBANK() {
    // The current label stays selected only if the bank list holds it (or it is the correction's
    // own label); otherwise nothing is selected until the clerk picks one. Unchecking refills the
    // desk types with the cash type selected.
    if (bank_->isChecked())
        fillTypes(true, collect().type);
    else
        fillTypes(false, kCashType);
}

PaymentForm BefizWindow::collect() const {
    // Starting from form_ carries paymentId, storedType and biz over, which BEFIZMENT needs to
    // tell a correction from a new payment.
    PaymentForm f = form_;
    const QDate d = date_->date();
    f.datum = tlv::Date(d.year(), d.month(), d.day());
    f.amount = amountOf(amount_);
    f.megj = comment_->text().trimmed().toStdString();
    f.type = type_->currentIndex() < 0 ? std::string() : type_->currentText().toStdString();
    f.bankList = bank_->isChecked();
    return f;
}

void BefizWindow::onOk() {
    PaymentForm f = collect();
    // On a refusal the dialog stays open with the clerk's input. On success, form_ takes the
    // number and id that BEFIZMENT filled in.
    if (!BEFIZMENT(f)) return;
    form_ = f;
    accept();
}

bool BEFIZET(const std::string& mode, tlv::RowId subId, tlv::RowId paymentId, QWidget* parent) {
    std::optional<PaymentForm> form;
    // Any mode other than "UJ" is treated as a correction.
    if (mode == "UJ")
        form = newPayment(subId);
    else
        form = paymentForCorrection(subId, paymentId);
    if (!form) return false;
    BefizWindow w(*form, parent);
    // Returns true only when OK stored the payment; Cancel or closing the window gives false.
    return w.exec() == QDialog::Accepted;
}

namespace {

tlv::RowId currentSubscriberId() {
    // A current-subscriber text that is not a number gives id 0.
    return std::atoll(subscribers::currentSubscriber().c_str());
}

// Until the account tab's payment grid exists, the payment is picked from the subscriber's
// list.
std::optional<PaymentChoice> pickPayment() {
    const std::vector<PaymentChoice> list = paymentChoices(currentSubscriberId());
    if (list.empty()) return std::nullopt;
    std::vector<std::string> texts;
    for (const PaymentChoice& c : list) texts.push_back(c.text);
    const std::string chosen = ui::TOMBVAL(texts, "");
    // The chosen text is matched back to its entry. If two texts are identical the first wins, and
    // a text that matches none gives nullopt.
    for (const PaymentChoice& c : list)
        if (c.text == chosen) return c;
    return std::nullopt;
}

}  // namespace

void addDeskActions() {
    subscribers::addDeskAction({"Befizetés", "Button_Befizetes", [](QWidget* parent) {
                                    BEFIZET("UJ", currentSubscriberId(), 0, parent);
                                }});
    subscribers::addDeskAction({"Befizetés javítása", "Button_BefizJavit", [](QWidget* parent) {
                                    std::optional<PaymentChoice> c = pickPayment();
                                    // With nothing picked the id is 0, and paymentForCorrection
                                    // then shows the pick-one refusal through correctionRefusal.
                                    BEFIZET("", currentSubscriberId(), c ? c->id : 0, parent);
                                }});
    subscribers::addDeskAction({"Nyugta", "Button_BefizNyom", [](QWidget*) {
                                    std::optional<PaymentChoice> c = pickPayment();
                                    // An id of 0 makes BEFIZNYOM show its pick-one message.
                                    BEFIZNYOM(c ? c->id : 0);
                                }});
    subscribers::addDeskAction({"Egyenlegközlő", "Button_Ekozlo",
                                [](QWidget*) { billing::EKOZLO(currentSubscriberId(), false); }});
}

void connectDesk() {
    addDeskActions();
    subscribers::setBalanceTable([] { return billing::balanceTableSql(); });
    subscribers::setInvoiceLookup([](const std::string& number) {
        // A subscriber id of 0 becomes an empty text, and the lookup's error is passed on.
        const billing::NumberOwner found = billing::invoiceNumberOwner(number);
        return subscribers::InvoiceOwner{found.subId ? std::to_string(found.subId) : "",
                                         found.error};
    });
    subscribers::setDeskBalance([](const std::string& subId)
                                    -> std::optional<subscribers::DeskBalance> {
        const std::optional<billing::Balance> b = billing::EGYENLEG(std::atoll(subId.c_str()));
        // A failed balance read gives nullopt to the desk. Otherwise the caption, the trimmed
        // amount and "Ft" form one text, shown in the display colour.
        if (!b) return std::nullopt;
        const billing::BalanceDisplay d = billing::balanceDisplay(*b);
        return subscribers::DeskBalance{d.caption + " " + tlv::trim(d.egyenleg) + " Ft", d.colour};
    });
}

}  // namespace payments
