#include "ui/qt_notifier.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_helpers.h"

namespace ui {

namespace {

// A message box or question never opens behind the wait window: the window steps aside while
// the box is up and comes back after it.
class WaitAside {
  public:
    explicit WaitAside(QWidget* w) : w_(w), shown_(w && w->isVisible()) {
        if (shown_) w_->hide();
    }
    ~WaitAside() {
        if (shown_ && w_) w_->show();
    }

  private:
    QPointer<QWidget> w_;
    bool shown_;
};

}  // namespace

QtNotifier::QtNotifier() { setNotifier(this); }
QtNotifier::~QtNotifier() {
    setNotifier(nullptr);
    delete waitWindow_;
}

void QtNotifier::message(const std::string& text, const std::string& title, Icon icon) {
    QMessageBox::Icon i = QMessageBox::Information;
    switch (icon) {
        case Icon::Warning:
        case Icon::Exclamation: i = QMessageBox::Warning; break;
        case Icon::Error: i = QMessageBox::Critical; break;
        case Icon::Question: i = QMessageBox::Question; break;
        default: break;
    }
    WaitAside aside(waitWindow_);
    QMessageBox box(i, q(title), q(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool QtNotifier::ask(const std::string& text, const std::string& title) {
    WaitAside aside(waitWindow_);
    QMessageBox box(QMessageBox::Question, q(title), q(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* yes = box.addButton("Igen", QMessageBox::YesRole);
    QPushButton* no = box.addButton("Nem", QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

std::optional<std::string> QtNotifier::input(const std::string& prompt, const std::string& title,
                                             const std::string& initial, bool password) {
    WaitAside aside(waitWindow_);
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(q(title));
    dlg.setLabelText(q(prompt));
    dlg.setTextValue(q(initial));
    dlg.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dlg.setOkButtonText("OK");
    dlg.setCancelButtonText("Mégsem");
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.textValue().toStdString();
}

void QtNotifier::wait(const std::string& text) {
    if (text.empty()) {
        if (waitWindow_) {
            waitWindow_->hide();
            waitCancel_->hide();
        }
        cancelled_ = false;  // the next wait starts afresh
        return;
    }
    if (!waitWindow_) {
        auto* w = new QDialog(QApplication::activeWindow(), Qt::Dialog | Qt::FramelessWindowHint);
        w->setObjectName("WaitWindow");
        auto* lay = new QVBoxLayout(w);
        waitLabel_ = new QLabel(w);
        waitLabel_->setAlignment(Qt::AlignCenter);
        waitLabel_->setMinimumSize(360, 80);
        waitLabel_->setStyleSheet("font-weight: bold; padding: 16px;");
        lay->addWidget(waitLabel_);
        waitCancel_ = new QPushButton("Mégsem", w);
        waitCancel_->setObjectName("WaitCancel");
        // "Mégsem" ends the wait for the clerk at once; the work sees it at its next look
        // and stops.
        QObject::connect(waitCancel_, &QPushButton::clicked, w, [this] {
            cancelled_ = true;
            waitWindow_->hide();
        });
        lay->addWidget(waitCancel_, 0, Qt::AlignHCenter);
        waitWindow_ = w;
    }
    waitLabel_->setText(q(text));
    if (cancelled_) return;  // ended by "Mégsem": the work is on its way out
    if (!waitWindow_->isVisible()) {
        // A new plain wait window: no "Mégsem", and events reach the other windows.
        waitCancel_->hide();
        waitWindow_->setWindowModality(Qt::NonModal);
    }
    waitWindow_->show();
    waitWindow_->raise();
    QApplication::processEvents();
}

void QtNotifier::waitCancellable(const std::string& text) {
    wait(text);  // creates, fills or closes the window
    if (text.empty() || !waitWindow_ || cancelled_) return;
    if (waitWindow_->windowModality() != Qt::ApplicationModal) {
        // Modal, so the clerk cannot start anything else while the events are handled.
        waitWindow_->hide();
        waitWindow_->setWindowModality(Qt::ApplicationModal);
        waitWindow_->show();
    }
    waitCancel_->show();
    QApplication::processEvents();
}

bool QtNotifier::waitCancelled() {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    return cancelled_;
}

void QtNotifier::showDbError(bool shown) {
    if (onDbError) onDbError(shown);
}

void QtNotifier::showAlert(bool shown) {
    if (onAlert) onAlert(shown);
}

}  // namespace ui
