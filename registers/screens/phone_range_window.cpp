/*
 * A modal dialog that takes the first and last number of a telephone range and passes them to
 * insertPhoneRange. START stores the returned count in inserted_ and closes the dialog with accept
 * only when that count is zero or more. Otherwise the dialog stays open and inserted_ holds the
 * negative value. Callers read inserted() after exec returns.
 */
#include "registers/screens/phone_range_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "registers/phones.h"
#include "ui/field_editor_window.h"
#include "ui/qt_helpers.h"

namespace registers {

PhoneRangeWindow::PhoneRangeWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("AbTel");
    setWindowTitle("Tartomány hozzáadás");
    setModal(true);
    resize(360, 150);
    ui::applyBackground(this);
    // Each box takes at most nine digits. The validator also allows an empty box, so empty text
    // can still reach insertPhoneRange.
    auto digits = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(9);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), e));
        e->setToolTip("Telefon körzetszámmal együtt kell megadni!");
        return e;
    };
    start_ = digits("Text_Kezdete");
    end_ = digits("Text_Vege");
    auto* form = new QFormLayout;
    form->addRow("Tartomány kezdete", start_);
    form->addRow("Tartomány vége", end_);
    auto* start = new QPushButton("START", this);
    start->setObjectName("Button_Start");
    auto* cancel = new QPushButton("Mégsem", this);
    cancel->setObjectName("Button_Megsem");
    // Mégsem is not auto-default, so Enter in a box does not cancel the dialog.
    cancel->setAutoDefault(false);
    connect(start, &QPushButton::clicked, this, &PhoneRangeWindow::onStart);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(cancel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
}

void PhoneRangeWindow::onStart() {
    inserted_ = insertPhoneRange(start_->text().toStdString(), end_->text().toStdString());
    if (inserted_ >= 0) accept();
}

}  // namespace registers
