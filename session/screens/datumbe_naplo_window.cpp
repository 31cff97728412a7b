#include "session/screens/datumbe_naplo_window.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/clock.h"
#include "common/session.h"
#include "reports/output.h"
#include "session/event_log_report.h"
#include "session/sudo.h"
#include "session/system_params_screen.h"
#include "ui/notifier.h"

namespace session {

namespace {

// A date box starts empty: its lowest date stands for "not chosen" and shows as a blank.
const QDate kNoDate(1900, 1, 1);

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Opens the calendar of an empty box on today's month instead of January 1900.
class TodayPage : public QObject {
  public:
    TodayPage(QDateEdit* edit) : QObject(edit), edit_(edit) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show && edit_->date() == kNoDate) {
            tlv::LocalTime t = tlv::toLocal(tlv::Clock::now());
            edit_->calendarWidget()->setCurrentPage(t.year, t.month);
        }
        return false;
    }

  private:
    QDateEdit* edit_;
};

QDateEdit* dateBox(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat("yyyy.MM.dd");
    d->setCalendarPopup(true);
    d->setMinimumDate(kNoDate);
    d->setSpecialValueText(" ");
    d->setDate(kNoDate);
    d->calendarWidget()->window()->installEventFilter(new TodayPage(d));
    return d;
}

data::Date dateOf(const QDateEdit* d) {
    QDate v = d->date();
    if (v == kNoDate || !v.isValid()) return {};
    return {v.year(), v.month(), v.day()};
}

}  // namespace

DatumbeNaplo::DatumbeNaplo(QWidget* parent) : QDialog(parent) {
    setObjectName("DatumbeNaplo");
    setWindowTitle("Szűrőfeltétel megadása");
    resize(400, 300);
    setModal(true);
    const auto& c = tlv::S().AHATTERSZIN;
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
    setPalette(p);

    from_ = dateBox(this, "VMtol");
    to_ = dateBox(this, "VMig");
    connect(from_, &QDateEdit::dateChanged, this, [this] { updateStart(); });
    connect(to_, &QDateEdit::dateChanged, this, [this] { updateStart(); });

    printer_ = new QComboBox(this);
    printer_->setObjectName("Nyomtval");
    reports::PrinterList printers = reports::NYOMTATOVAL();
    for (const auto& n : printers.names) printer_->addItem(q(n));
    if (printers.defaultPos > 0) printer_->setCurrentIndex(printers.defaultPos - 1);

    user_ = new QComboBox(this);
    user_->setObjectName("Combo_UserSelect");
    for (const auto& n : eventLogUsers()) user_->addItem(q(n));
    if (user_->count() > 0) user_->setCurrentIndex(0);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel("Mettől", this), 0, 0);
    form->addWidget(from_, 0, 1);
    form->addWidget(new QLabel("Meddig", this), 1, 0);
    form->addWidget(to_, 1, 1);
    form->addWidget(new QLabel("Nyomtató", this), 2, 0);
    form->addWidget(printer_, 2, 1);
    form->addWidget(new QLabel("Felhasználó:", this), 3, 0);
    form->addWidget(user_, 3, 1);

    auto* cancel = new QPushButton("Mégsem", this);
    cancel->setObjectName("Button_Megsem");
    start_ = new QPushButton("Start", this);
    start_->setObjectName("Button_Start");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(start_, &QPushButton::clicked, this, &DatumbeNaplo::onStart);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(start_);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("Progress");
    progress_->setRange(1, 100);
    progress_->setValue(1);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addStretch();
    lay->addLayout(buttons);
    lay->addWidget(progress_);
    updateStart();
}

data::Date DatumbeNaplo::from() const {
    return dateOf(from_);
}
data::Date DatumbeNaplo::to() const {
    return dateOf(to_);
}
void DatumbeNaplo::setFrom(const data::Date& d) {
    from_->setDate(d.empty() ? kNoDate : QDate(d.year, d.month, d.day));
}
void DatumbeNaplo::setTo(const data::Date& d) {
    to_->setDate(d.empty() ? kNoDate : QDate(d.year, d.month, d.day));
}

void DatumbeNaplo::updateStart() {
    start_->setEnabled(!from().empty() && !to().empty());
}

void DatumbeNaplo::onStart() {
    data::Date a = from(), b = to();
    if (a.empty() || b.empty()) return;  // Start is disabled meanwhile
    if (b.iso() < a.iso()) {
        ui::error("A kezdő dátum nem lehet későbbi a záró dátumnál!");
        return;
    }
    start_->setEnabled(false);
    printEventLog(a, b, user_->currentText().toStdString(), printer_->currentText().toStdString(),
                  [this](long total, long done) {
                      progress_->setValue(total > 0 ? std::max(1L, done * 100 / total) : 100);
                  });
    accept();
}

void NAPLO(QWidget* parent) {
    if (!adminRecheck(GETPASSWDFORSUDO)) return;
    DatumbeNaplo w(parent);
    w.exec();
}

}  // namespace session
