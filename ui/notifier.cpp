/*
 * Holds one process-wide notifier pointer, which starts at a silent notifier and is repointed by
 * setNotifier. WaitWindow handles form a stack linked through outer_, with the innermost handle
 * kept in a static: each handle pushes itself when built and pops itself when destroyed. On pop it
 * shows the outer handle's text again, or closes the window through wait(""). runOnWorker runs the
 * work on a thread and polls for cancel every 25 ms while it waits.
 */
#include "ui/notifier.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ui {

namespace {
// Before the program installs its own: says nothing, declines every question.
class SilentNotifier : public Notifier {
  public:
    void message(const std::string&, const std::string&, Icon) override {}
    bool ask(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> input(const std::string&, const std::string&, const std::string&,
                                     bool) override {
        return std::nullopt;
    }
    void wait(const std::string&) override {}
    void showDbError(bool) override {}
    void showAlert(bool) override {}
};

// Returns a reference so setNotifier can repoint the same static that notifier() reads.
Notifier*& current() {
    static SilentNotifier silent;
    static Notifier* n = &silent;
    return n;
}
}  // namespace

Notifier& notifier() {
    return *current();
}

void setNotifier(Notifier* n) {
    static SilentNotifier silent;
    current() = n ? n : &silent;
}

namespace {
// Wait windows belong to the user-interface thread; workers never open one.
WaitWindow*& innermost() {
    static WaitWindow* w = nullptr;
    return w;
}
}  // namespace

WaitWindow::WaitWindow(std::string text, Kind kind)
    : text_(std::move(text)), kind_(kind), outer_(innermost()) {
    if (text_.empty()) text_ = " ";  // an empty text would close the window
    // A new inner handle starts out cancelled when its outer one is, so nested work sees an
    // earlier "Mégsem" at once.
    cancelled_ = outer_ && outer_->cancelled_;
    innermost() = this;
    show();
}

WaitWindow::~WaitWindow() {
    innermost() = outer_;
    if (outer_)
        outer_->show();
    else
        notifier().wait("");
}

void WaitWindow::setText(std::string text) {
    text_ = text.empty() ? " " : std::move(text);
    if (innermost() == this) show();
}

bool WaitWindow::cancelled() {
    if (!cancelled_ && notifier().waitCancelled())
        for (WaitWindow* w = this; w; w = w->outer_) w->cancelled_ = true;
    return cancelled_;
}

void WaitWindow::runOnWorker(const std::function<void()>& work, std::atomic<bool>& cancel) {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    std::thread worker([&] {
        work();
        std::lock_guard<std::mutex> lock(mu);
        done = true;
        cv.notify_one();
    });
    std::unique_lock<std::mutex> lock(mu);
    while (!done) {
        // The lock is dropped while polling so the worker can set done in the meantime. The timed
        // wait below wakes at least every 25 ms, so clicks keep being handled even without a
        // notification.
        lock.unlock();
        if (!cancel && cancelled()) cancel = true;
        lock.lock();
        cv.wait_for(lock, std::chrono::milliseconds(25), [&] { return done; });
    }
    lock.unlock();
    worker.join();
}

void WaitWindow::show() const {
    if (kind_ == Cancellable)
        notifier().waitCancellable(text_);
    else
        notifier().wait(text_);
}

}  // namespace ui
