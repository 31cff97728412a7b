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
    QMessageBox box(i, q(title), q(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool QtNotifier::ask(const std::string& text, const std::string& title) {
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
        QObject::connect(waitCancel_, &QPushButton::clicked, w, [this] { cancelled_ = true; });
        lay->addWidget(waitCancel_, 0, Qt::AlignHCenter);
        waitWindow_ = w;
    }
    if (!waitWindow_->isVisible()) waitCancel_->hide();  // a new plain wait window
    waitLabel_->setText(q(text));
    waitWindow_->show();
    waitWindow_->raise();
    QApplication::processEvents();
}

void QtNotifier::waitCancellable(const std::string& text) {
    // A new text on the open window keeps a press of "Mégsem" that was not yet seen.
    bool open = waitWindow_ && waitWindow_->isVisible() && !waitCancel_->isHidden();
    if (!open) cancelled_ = false;
    wait(text);  // creates, fills or closes the window
    if (text.empty() || !waitWindow_) return;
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
