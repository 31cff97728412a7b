/*
 * Offers a filter window for the printed event log, adding a user combo filled from eventLogUsers.
 * Start checks both dates and their order, runs printEventLog for the chosen user, then closes.
 * NAPLO opens the window only after the administrator re-check succeeds.
 */
#include "session/screens/datumbe_naplo_window.h"

#include <QComboBox>
#include <QFormLayout>

#include "session/event_log_report.h"
#include "session/sudo.h"
#include "session/system_params_screen.h"
#include "ui/notifier.h"
#include "ui/qt_helpers.h"

namespace session {

DatumbeNaplo::DatumbeNaplo(QWidget* parent)
    : reports::FilterWindow("DatumbeNaplo", Period::Empty, parent) {
    resize(400, 300);
    user_ = new QComboBox(this);
    user_->setObjectName("Combo_UserSelect");
    for (const auto& n : eventLogUsers()) user_->addItem(ui::q(n));
    if (user_->count() > 0) user_->setCurrentIndex(0);
    conditions()->addRow("Felhasználó:", user_);
    // Sends the base window's start hook to this class's onStart.
    FilterWindow::onStart = [this] { DatumbeNaplo::onStart(); };
}

data::Date DatumbeNaplo::from() const {
    return data::Date::parse(fromDate());
}
data::Date DatumbeNaplo::to() const {
    return data::Date::parse(toDate());
}
void DatumbeNaplo::setFrom(const data::Date& d) {
    setFromDate(d.text());
}
void DatumbeNaplo::setTo(const data::Date& d) {
    setToDate(d.text());
}

void DatumbeNaplo::onStart() {
    data::Date a = from(), b = to();
    if (a.empty() || b.empty()) return;  // Start is disabled meanwhile
    // ISO dates sort as text, so comparing the strings compares the dates.
    if (b.iso() < a.iso()) {
        ui::error("A kezdő dátum nem lehet későbbi a záró dátumnál!");
        return;
    }
    // The returned document is not kept here, and the window closes once the list is built.
    printEventLog(a, b, user_->currentText().toStdString(), printer(), progress());
    accept();
}

void NAPLO(QWidget* parent) {
    if (!adminRecheck(GETPASSWDFORSUDO)) return;
    DatumbeNaplo w(parent);
    w.exec();
}

}  // namespace session
