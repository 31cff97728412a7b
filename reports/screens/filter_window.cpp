#include "reports/screens/filter_window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/clock.h"
#include "common/session.h"
#include "reports/output.h"
#include "ui/qt_helpers.h"

namespace reports {

namespace {

// An empty date box holds its lowest date, shown as a blank.
const QDate kNoDate(1900, 1, 1);

QDate today() {
    tlv::LocalTime t = tlv::toLocal(tlv::Clock::now());
    return QDate(t.year, t.month, t.day);
}

// Opens the calendar of an empty box on today's month instead of January 1900.
class TodayPage : public QObject {
  public:
    explicit TodayPage(QDateEdit* edit) : QObject(edit), edit_(edit) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show && edit_->date() == kNoDate)
            edit_->calendarWidget()->setCurrentPage(today().year(), today().month());
        return false;
    }

  private:
    QDateEdit* edit_;
};

QDateEdit* dateBox(QWidget* parent, const char* name, bool empty) {
    auto* d = new QDateEdit(today(), parent);
    d->setObjectName(name);
    d->setDisplayFormat("yyyy.MM.dd");
    d->setCalendarPopup(true);
    if (empty) {
        d->setMinimumDate(kNoDate);
        d->setSpecialValueText(" ");
        d->setDate(kNoDate);
        d->calendarWidget()->window()->installEventFilter(new TodayPage(d));
    }
    return d;
}

std::string dateText(const QDateEdit* d) {
    if (!d || d->date() == kNoDate || !d->date().isValid()) return "";
    return d->date().toString("yyyy.MM.dd").toStdString();
}

void setDateText(QDateEdit* d, const std::string& text) {
    QDate v = QDate::fromString(QString::fromStdString(text), "yyyy.MM.dd");
    d->setDate(v.isValid() ? v : kNoDate);
}

}  // namespace

FilterWindow::FilterWindow(const QString& objectName, Period period, QWidget* parent)
    : QDialog(parent), period_(period) {
    setObjectName(objectName);
    setWindowTitle("Szűrőfeltétel megadása");
    setModal(true);
    ui::applyBackground(this);

    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    if (period != Period::None) {
        VMtol = dateBox(this, "VMtol", period == Period::Empty);
        VMig = dateBox(this, "VMig", period == Period::Empty);
        form->addRow("Mettől", VMtol);
        form->addRow("Meddig", VMig);
        connect(VMtol, &QDateEdit::dateChanged, this, [this] { updateStart(); });
        connect(VMig, &QDateEdit::dateChanged, this, [this] { updateStart(); });
    }
    conditions_ = new QFormLayout;
    Nyomtval = new QComboBox(this);
    Nyomtval->setObjectName("Nyomtval");
    PrinterList printers = NYOMTATOVAL();
    for (const auto& n : printers.names) Nyomtval->addItem(QString::fromStdString(n));
    // The user's last choice on this window, else the default printer (none when unlisted).
    int pick = printers.defaultPos - 1;
    std::string saved = savedPrinter(objectName.toStdString());
    auto it = std::find(printers.names.begin(), printers.names.end(), saved);
    if (!saved.empty() && it != printers.names.end()) pick = int(it - printers.names.begin());
    Nyomtval->setCurrentIndex(pick);
    connect(Nyomtval, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        savePrinter(this->objectName().toStdString(), t.toStdString());
    });
    lay->addLayout(form);
    lay->addLayout(conditions_);
    auto* pform = new QFormLayout;
    pform->addRow("Nyomtató", Nyomtval);
    lay->addLayout(pform);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    lay->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    Start = new QPushButton("Start", this);
    Start->setObjectName("Start");
    Megsem = new QPushButton("Mégsem", this);
    Megsem->setObjectName("Megsem");
    buttons->addWidget(Start);
    buttons->addWidget(Megsem);
    lay->addLayout(buttons);
    connect(Start, &QPushButton::clicked, this, &FilterWindow::start);
    connect(Megsem, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, sizeHint().height());
    updateStart();
}

void FilterWindow::updateStart() {
    if (period_ == Period::Empty) Start->setEnabled(!fromDate().empty() && !toDate().empty());
}

std::string FilterWindow::fromDate() const {
    return dateText(VMtol);
}

std::string FilterWindow::toDate() const {
    return dateText(VMig);
}

void FilterWindow::setFromDate(const std::string& d) {
    if (VMtol) setDateText(VMtol, d);
}

void FilterWindow::setToDate(const std::string& d) {
    if (VMig) setDateText(VMig, d);
}

std::string FilterWindow::printer() const {
    return Nyomtval->currentText().toStdString();
}

Progress FilterWindow::progress() {
    QProgressBar* bar = ProgressBar1;
    return [bar](long total, long current) {
        int v = indexPercent(total, current);
        if (v != bar->value()) {
            bar->setValue(v);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
}

void FilterWindow::start() {
    Start->setEnabled(false);  // one run at a time
    if (onStart) onStart();
    Start->setEnabled(true);
    updateStart();
}

int indexPercent(long total, long current) {
    if (total <= 0) return 0;
    return static_cast<int>(std::clamp(current * 100 / total, 0L, 100L));
}

void INDEXCSIK(const std::string& windowName, long total, long current) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName().toStdString() != windowName) continue;
        if (auto* bar = w->findChild<QProgressBar*>("ProgressBar1"))
            bar->setValue(indexPercent(total, current));
        return;
    }
}

}  // namespace reports
