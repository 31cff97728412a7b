#pragma once
// The notifier of the running program: Qt message boxes, input dialogs and a wait window.
#include <QPointer>
#include <functional>

#include "ui/notifier.h"

class QWidget;
class QLabel;
class QPushButton;

namespace ui {

class QtNotifier : public Notifier {
public:
    QtNotifier();
    ~QtNotifier() override;

    void message(const std::string& text, const std::string& title, Icon icon) override;
    bool ask(const std::string& text, const std::string& title) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& initial, bool password) override;
    void wait(const std::string& text) override;
    void waitCancellable(const std::string& text) override;
    bool waitCancelled() override;
    void showDbError(bool shown) override;
    void showAlert(bool shown) override;

    // The main window hooks its indicator pictures here.
    std::function<void(bool)> onDbError;
    std::function<void(bool)> onAlert;

private:
    QPointer<QWidget> waitWindow_;
    QLabel* waitLabel_ = nullptr;
    QPushButton* waitCancel_ = nullptr;
    bool cancelled_ = false;
};

}  // namespace ui
