#include "reports/screens/filter_window.h"

#include <QApplication>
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

namespace reports {

namespace {
QDate today() {
    tlv::LocalTime t = tlv::toLocal(tlv::Clock::now());
    return QDate(t.year, t.month, t.day);
}
}  // namespace

FilterWindow::FilterWindow(const QString& objectName, bool dated, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle("Szűrőfeltétel megadása");
    setModal(true);
    const tlv::Rgb bg = tlv::S().AHATTERSZIN;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(bg.r, bg.g, bg.b));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    if (dated) {
        VMtol = new QDateEdit(today(), this);
        VMtol->setObjectName("VMtol");
        VMtol->setDisplayFormat("yyyy.MM.dd");
        VMtol->setCalendarPopup(true);
        VMig = new QDateEdit(today(), this);
        VMig->setObjectName("VMig");
        VMig->setDisplayFormat("yyyy.MM.dd");
        VMig->setCalendarPopup(true);
        form->addRow("Mettől", VMtol);
        form->addRow("Meddig", VMig);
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
}

std::string FilterWindow::fromDate() const {
    return VMtol ? VMtol->date().toString("yyyy.MM.dd").toStdString() : std::string();
}

std::string FilterWindow::toDate() const {
    return VMig ? VMig->date().toString("yyyy.MM.dd").toStdString() : std::string();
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
