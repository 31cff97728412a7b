/*
 * Shows, in a read-only modal dialog, what the tax authority returned for a tax number: the name
 * and address fields, the queried number's first 8 characters in bold, and two links to outside
 * registers. CHECKTAXNUMBERNAV runs checkTaxNumber first and builds the window only when that
 * result is marked found. Each value is read through at(), which gives an empty string for a
 * missing position. Fields are created by addField with fixed widths and object names, and field()
 * finds them again by those names. A std::exception from the check or the window is logged and
 * shown to the clerk instead of being passed on.
 */
#include "taxauthority/screens/check_tax_number_window.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <exception>

#include "common/logs.h"
#include "taxauthority/nav_session.h"
#include "ui/notifier.h"

namespace taxauthority {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Bounds-checked read of a result list. An index past the end gives "", so reading position 13 of
// a 13-position version-2 list never throws.
std::string at(const std::vector<std::string>& v, size_t i) {
    return i < v.size() ? v[i] : "";
}

// Only the URL is HTML-escaped; the text is inserted as given. Clicks open the URL in the system
// browser instead of sending a signal.
QLabel* link(const QString& text, const std::string& url, QWidget* parent) {
    auto* l = new QLabel(QString("<a href=\"%1\">%2</a>").arg(q(url).toHtmlEscaped(), text),
                         parent);
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::TextBrowserInteraction);
    l->setOpenExternalLinks(true);
    return l;
}

}  // namespace

CheckTaxNumberWindow::CheckTaxNumberWindow(const TaxNumberCheck& check, QWidget* parent)
    : QDialog(parent) {
    const auto& t = check.taxpayer;
    setObjectName("CheckTaxNumberNav");
    // Joins the number the clerk typed with the returned taxpayer id, VAT code and position 12. A
    // missing position shows as nothing between the separators.
    setWindowTitle(q("Adószám lekérdezése NAV-tól ügyfél adat ellenőrzés céljából - "
                     "Lekérdezett adószám: " +
                     check.queried + " -> NAV adószám: " + at(t, kTaxpayerId) + " :: " +
                     at(t, kVatCode) + " :: " + at(t, 12)));
    resize(968, 473);
    setAutoFillBackground(true);
    // The object-name selector keeps the green background to this dialog. The QLineEdit rule tints
    // every line edit inside it.
    setStyleSheet("QDialog#CheckTaxNumberNav { background-color: rgb(213, 255, 213); }"
                  "QLineEdit { background-color: rgb(255, 255, 204); }");

    auto* grid = new QGridLayout(this);
    grid->setColumnMinimumWidth(0, 130);
    int row = 0;
    // Puts the caption in column 0 of the current row without moving on a row. Each following
    // addWidget must use row++ so the caption and its value share a row and the next pair starts
    // below.
    auto label = [&](const char* text) {
        grid->addWidget(new QLabel(QString::fromUtf8(text), this), row, 0, Qt::AlignRight);
    };
    label("Neve:");
    // Values span columns 1 and 2. Column 2 gets the stretch at the end, so any extra width goes
    // to the right of the fixed-width fields.
    grid->addWidget(addField("inputName", at(t, kTaxpayerName), 800), row++, 1, 1, 2);
    label("Ir.szám:");
    auto* postRow = new QHBoxLayout;
    postRow->addWidget(addField("inputPostCode", at(t, kPostalCode), 120));
    // The type code goes through addressTypeText, so "HQ" shows as "HQ: Székhely" and an unknown
    // code shows unchanged.
    postRow->addWidget(addField("inputAddressType", addressTypeText(at(t, kAddressType)), 240));
    postRow->addStretch();
    grid->addLayout(postRow, row++, 1, 1, 2);
    label("Település:");
    grid->addWidget(addField("inputCity", at(t, kCity), 400), row++, 1, 1, 2, Qt::AlignLeft);
    label("Utca:");
    grid->addWidget(addField("inputAddress", at(t, kStreetName), 400), row++, 1, 1, 2,
                    Qt::AlignLeft);
    label("Közterület jellege:");
    grid->addWidget(addField("InputPublicPlace", at(t, kPublicPlaceCategory), 240), row++, 1, 1,
                    2, Qt::AlignLeft);
    label("Házszám:");
    grid->addWidget(addField("inputHouseNumber", at(t, kHouseNumber), 120), row++, 1, 1, 2,
                    Qt::AlignLeft);

    label("Adószám:");
    // Shows the number as typed, not the taxpayer id returned by the authority. substr counts
    // bytes on the untrimmed string, so leading spaces take up some of the 8.
    auto* tax = new QLabel(q(check.queried.substr(0, 8)), this);
    tax->setObjectName("labelTaxNumber");
    QFont bold = tax->font();
    bold.setBold(true);
    bold.setPointSize(12);
    tax->setFont(bold);
    grid->addWidget(tax, row++, 1, Qt::AlignLeft);

    label("További ell.:");
    auto* links = new QHBoxLayout;
    auto* vies = link("EU közösségi adószám ellenőrzés", NAV().CNAVVATCHECKURL, this);
    vies->setObjectName("linkVatCheck");
    auto* ev = link("Egyéni vállalkozók nyilvántartása", NAV().CNAVSOLETRADERURL, this);
    ev->setObjectName("linkSoleTrader");
    links->addWidget(vies);
    links->addSpacing(40);
    links->addWidget(ev);
    links->addStretch();
    grid->addLayout(links, row++, 1, 1, 2);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OK");
    ok->setFixedSize(380, 50);
    QFont okFont = ok->font();
    okFont.setBold(true);
    ok->setFont(okFont);
    // Default button, so Enter accepts and closes the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, row++, 1, Qt::AlignLeft);
    // A stretching row after the last one keeps the content at the top when the dialog is
    // enlarged.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
}

// Minimum and maximum widths are equal, so the field is exactly `width` pixels wide. It is
// parented to the dialog, which owns it. Setting the cursor to 0 makes a long value show its start
// rather than its end.
QLineEdit* CheckTaxNumberWindow::addField(const char* objectName, const std::string& value,
                                          int width) {
    auto* e = new QLineEdit(q(value), this);
    e->setObjectName(objectName);
    e->setReadOnly(true);
    e->setMinimumWidth(width);
    e->setMaximumWidth(width);
    e->setCursorPosition(0);
    return e;
}

// findChild searches every descendant, so fields placed in the nested row layouts are still found.
// Gives nullptr for an unknown name.
QLineEdit* CheckTaxNumberWindow::field(const char* objectName) const {
    return findChild<QLineEdit*>(objectName);
}

// False both when the check fails (the clerk has already been told) and after a caught exception.
// True only once the modal window has been closed.
bool CHECKTAXNUMBERNAV(const std::string& taxNumber, QWidget* parent) {
    try {
        TaxNumberCheck c = checkTaxNumber(taxNumber);
        if (!c.found) return false;
        // exec blocks until OK or close. The dialog is destroyed when the function returns.
        CheckTaxNumberWindow w(c, parent);
        w.exec();
        return true;
    } catch (const std::exception& e) {
        // Three lines go to error.log, then a message box asks the clerk to look at the logs.
        tlv::SQLLOG("CheckTaxNumberNav(" + taxNumber + ") ", "error.log");
        tlv::SQLLOG(std::string("- Ole2TxtError(): ") + e.what(), "error.log");
        tlv::SQLLOG("- oErr:description: " + std::string(typeid(e).name()), "error.log");
        ui::info("Hibára futott a CheckTaxNumberNav(" + taxNumber +
                 ") függvény. Kérem nézze át a logokat!");
        return false;
    }
}

}  // namespace taxauthority
