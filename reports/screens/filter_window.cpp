#include "reports/screens/filter_window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "common/clock.h"
#include "common/session.h"
#include "reports/output.h"
#include "ui/notifier.h"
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

// A date as the clerk types it: yyyy.mm.dd (also with "-" or "/", one-digit month and day
// allowed) or yyyymmdd; invalid when it is none of them.
QDate typedDate(const QString& text) {
    static const QRegularExpression digits("^(\\d{4})(\\d{2})(\\d{2})$");
    static const QRegularExpression dotted("^(\\d{4})[.\\-/](\\d{1,2})[.\\-/](\\d{1,2})\\.?$");
    const QString t = text.trimmed();
    for (const QRegularExpression* re : {&digits, &dotted})
        if (QRegularExpressionMatch m = re->match(t); m.hasMatch())
            return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {};
}

// A date box that keeps a date typed whole, as the calendar's pick is kept. The stock box
// edits one section at a time: "20261214" never reaches the month, and an empty box takes
// nothing at all. Here typing starts a fresh entry, read when the clerk leaves the box or
// presses Enter or "Start"; arrows and the calendar work as before.
class DateBox : public QDateEdit {
  public:
    DateBox(const QDate& d, QWidget* parent) : QDateEdit(d, parent) {
        setKeyboardTracking(false);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { typing_ = true; });
        // A date taken (typed, picked or set) ends the typing.
        connect(this, &QDateEdit::dateChanged, this, [this] { typing_ = false; });
    }

    bool typing() const { return typing_; }
    // What the box holds now: the typed date while typing (invalid when it is not a date).
    QDate current() const { return typing_ ? typedDate(lineEdit()->text()) : date(); }
    QString typedText() const { return lineEdit()->text().trimmed(); }
    // Takes the typed date as the box's date; false (text kept) when it is not one.
    bool commit() {
        if (!typing_) return true;
        const QDate d = current();
        if (!d.isValid() || d <= minimumDate() || d > maximumDate()) return false;
        typing_ = false;
        setDate(d);
        lineEdit()->setText(textFromDateTime(dateTime()));  // also when the date was the same
        return true;
    }
    void take(const QDate& d) {
        typing_ = false;
        setDate(d);
    }

  protected:
    QValidator::State validate(QString& input, int& pos) const override {
        if (!typing_) return QDateEdit::validate(input, pos);
        const QDate d = typedDate(input);
        if (d.isValid() && d > minimumDate() && d <= maximumDate()) return QValidator::Acceptable;
        static const QRegularExpression partial("^\\s*[0-9.\\-/]{0,10}\\s*$");
        return partial.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
    }
    QDateTime dateTimeFromText(const QString& text) const override {
        const QDate d = typedDate(text);
        return d.isValid() ? QDateTime(d, QTime()) : QDateEdit::dateTimeFromText(text);
    }
    void keyPressEvent(QKeyEvent* e) override {
        static const QRegularExpression dateChar("^[0-9.\\-/]$");
        const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // The stock box would put its sections back at every change of the text, so the text
        // changes quietly while the clerk types.
        if (plain && dateChar.match(e->text()).hasMatch()) {
            {
                const QSignalBlocker quiet(lineEdit());
                if (!typing_) {
                    typing_ = true;
                    lineEdit()->clear();
                }
                lineEdit()->insert(e->text());
            }
            emit lineEdit()->textEdited(lineEdit()->text());
            return;
        }
        if (typing_ && (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)) {
            {
                const QSignalBlocker quiet(lineEdit());
                QApplication::sendEvent(lineEdit(), e);
            }
            emit lineEdit()->textEdited(lineEdit()->text());
            return;
        }
        if (typing_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) commit();
        QDateEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        // A typed text that is not a date stays for the clerk to mend; "Start" says what is
        // wrong with it.
        if (typing_ && !commit()) {
            QWidget::focusOutEvent(e);
            return;
        }
        QDateEdit::focusOutEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        if (!typing_)
            QDateEdit::focusInEvent(e);
        else
            QWidget::focusInEvent(e);
    }

  private:
    bool typing_ = false;
};

QDateEdit* dateBox(QWidget* parent, const char* name, bool empty) {
    auto* d = new DateBox(today(), parent);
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
    const QDate v = d ? static_cast<const DateBox*>(d)->current() : QDate();
    if (v == kNoDate || !v.isValid()) return "";
    return v.toString("yyyy.MM.dd").toStdString();
}

// The box's typed text when it is not a date ("" otherwise).
QString badTypedText(QDateEdit* d) {
    auto* box = static_cast<DateBox*>(d);
    return box && box->typing() && !box->commit() ? box->typedText() : QString();
}

void setDateText(QDateEdit* d, const std::string& text) {
    QDate v = QDate::fromString(QString::fromStdString(text), "yyyy.MM.dd");
    static_cast<DateBox*>(d)->take(v.isValid() ? v : kNoDate);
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
        for (QDateEdit* d : {VMtol, VMig}) {
            connect(d, &QDateEdit::dateChanged, this, [this] { updateStart(); });
            connect(d->findChild<QLineEdit*>(), &QLineEdit::textEdited, this,
                    [this] { updateStart(); });
        }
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
    // A box being typed counts as filled: "Start" tells when its text is not a date.
    auto filled = [](QDateEdit* d) {
        auto* box = static_cast<DateBox*>(d);
        return !dateText(d).empty() || (box->typing() && !box->typedText().isEmpty());
    };
    if (period_ == Period::Empty) Start->setEnabled(filled(VMtol) && filled(VMig));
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
    for (QDateEdit* d : {VMtol, VMig}) {
        if (!d) continue;
        if (QString bad = badTypedText(d); !bad.isEmpty()) {
            ui::error("Hibás dátum: \"" + bad.toStdString() +
                      "\"\nÍgy írja be: éééé.hh.nn vagy ééééhhnn, vagy válassza a naptárból.");
            d->setFocus();
            return;
        }
    }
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
