#pragma once
// A notifier for tests: records everything the clerk would have seen and answers
// questions and input boxes from a script (unscripted questions answer no, inputs cancel).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/notifier.h"

namespace ui {

class RecordingNotifier : public Notifier {
public:
    struct Entry {
        std::string kind;  // "message", "ask", "input", "wait", "dberror", "alert"
        std::string text;
        std::string title;
        Icon icon = Icon::Info;
    };

    RecordingNotifier() { setNotifier(this); }
    ~RecordingNotifier() override { setNotifier(nullptr); }

    void message(const std::string& text, const std::string& title, Icon icon) override;
    bool ask(const std::string& text, const std::string& title) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& initial, bool password) override;
    void wait(const std::string& text) override;
    void waitCancellable(const std::string& text) override;
    bool waitCancelled() override;
    void showDbError(bool shown) override;
    void showAlert(bool shown) override;

    // Called with the text of every message box, question and input box of any recording
    // notifier before it is recorded (tests check no dialog opens inside a transaction).
    static void setDialogGuard(std::function<void(const std::string&)> fn);

    // Script
    void answer(bool yes) { answers_.push_back(yes); }
    void type(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
    // The clerk presses "Mégsem" on the wait window at its n-th poll (0: never).
    void cancelWaitAt(int poll) { cancelAt_ = poll; }
    int waitPolls = 0;  // waitCancelled() calls since the wait window was last closed

    // Inspection
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<std::string> messages() const;  // texts of message boxes, in order
    std::vector<std::string> questions() const;
    std::vector<std::string> waits() const;
    bool saw(const std::string& text) const;  // any entry with exactly this text
    bool dbErrorShown = false;
    bool alertShown = false;
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
    std::deque<bool> answers_;
    std::deque<std::optional<std::string>> inputs_;
    int cancelAt_ = 0;
};

}  // namespace ui
