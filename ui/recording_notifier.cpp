/*
 * Records each notifier call as an Entry, in call order. Questions and input boxes are answered
 * from FIFO queues, which answer no and cancel once they run dry. Message boxes, questions and
 * input boxes first pass their text to a guard held in one static shared by every instance.
 * Closing a wait window resets the poll counter, and waitCancelled reports "Mégsem" from the
 * scripted poll onward.
 */
#include "ui/recording_notifier.h"

namespace ui {

namespace {
std::function<void(const std::string&)>& dialogGuard() {
    static std::function<void(const std::string&)> fn;
    return fn;
}
}  // namespace

void RecordingNotifier::setDialogGuard(std::function<void(const std::string&)> fn) {
    dialogGuard() = std::move(fn);
}

void RecordingNotifier::message(const std::string& text, const std::string& title, Icon icon) {
    if (dialogGuard()) dialogGuard()(text);
    entries_.push_back({"message", text, title, icon});
}

bool RecordingNotifier::ask(const std::string& text, const std::string& title) {
    if (dialogGuard()) dialogGuard()(text);
    entries_.push_back({"ask", text, title, Icon::Question});
    if (answers_.empty()) return false;
    bool a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<std::string> RecordingNotifier::input(const std::string& prompt,
                                                    const std::string& title,
                                                    const std::string&, bool) {
    if (dialogGuard()) dialogGuard()(prompt);
    entries_.push_back({"input", prompt, title, Icon::Question});
    if (inputs_.empty()) return std::nullopt;
    auto v = inputs_.front();
    inputs_.pop_front();
    return v;
}

void RecordingNotifier::wait(const std::string& text) {
    entries_.push_back({"wait", text, "", Icon::Info});
    // Closing the window restarts the count, so cancelWaitAt counts polls within a single wait.
    if (text.empty()) waitPolls = 0;
}

void RecordingNotifier::waitCancellable(const std::string& text) {
    // The "Mégsem" title marks a cancellable wait among the recorded waits.
    entries_.push_back({"wait", text, "Mégsem", Icon::Info});
    if (text.empty()) waitPolls = 0;
}

bool RecordingNotifier::waitCancelled() {
    ++waitPolls;
    // Example: with cancelWaitAt(3), polls one and two return false, and the third and every later
    // one return true; zero never cancels.
    return cancelAt_ > 0 && waitPolls >= cancelAt_;
}

void RecordingNotifier::showDbError(bool shown) {
    dbErrorShown = shown;
    entries_.push_back({"dberror", shown ? "1" : "0", "", Icon::Info});
}

void RecordingNotifier::showAlert(bool shown) {
    alertShown = shown;
    entries_.push_back({"alert", shown ? "1" : "0", "", Icon::Info});
}

// Collects the texts of the entries of one kind, in the order they were recorded.
static std::vector<std::string> textsOf(const std::vector<RecordingNotifier::Entry>& e,
                                        const char* kind) {
    std::vector<std::string> out;
    for (const auto& x : e)
        if (x.kind == kind) out.push_back(x.text);
    return out;
}

std::vector<std::string> RecordingNotifier::messages() const { return textsOf(entries_, "message"); }
std::vector<std::string> RecordingNotifier::questions() const { return textsOf(entries_, "ask"); }
std::vector<std::string> RecordingNotifier::waits() const { return textsOf(entries_, "wait"); }

bool RecordingNotifier::saw(const std::string& text) const {
    // Compares against entries of every kind, including wait texts and the "1" or "0" of indicator
    // entries.
    for (const auto& x : entries_)
        if (x.text == text) return true;
    return false;
}

}  // namespace ui
