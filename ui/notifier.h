#pragma once
// How module logic talks to the clerk: message boxes, questions, input boxes, wait windows
// and the main window's indicators. The program installs the Qt implementation; tests
// install a RecordingNotifier that answers from a script.
#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace ui {

enum class Icon { Info, Warning, Error, Exclamation, Question };

class Notifier {
  public:
    virtual ~Notifier() = default;
    // A message box with one OK button.
    virtual void message(const std::string& text, const std::string& title, Icon icon) = 0;
    // A yes/no question; true for yes.
    virtual bool ask(const std::string& text, const std::string& title) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                             const std::string& initial, bool password) = 0;
    // A wait window with a text; an empty text closes it. Work opens its wait window through
    // a WaitWindow handle (below), which closes it on every way out.
    virtual void wait(const std::string& text) = 0;
    // A wait window with a "Mégsem" button, for work that runs on another thread while the
    // window stays on screen; an empty text closes it, as with wait().
    virtual void waitCancellable(const std::string& text) { wait(text); }
    // Repaints the open wait window and handles the clerk's clicks; true once "Mégsem" was
    // pressed since the wait window was last closed.
    virtual bool waitCancelled() { return false; }
    // The main window's database-error and alert pictures.
    virtual void showDbError(bool shown) = 0;
    virtual void showAlert(bool shown) = 0;
};

Notifier& notifier();

// A wait window held while a piece of work runs. It closes when the handle goes, on every way
// out: the answer, a refusal, an error return, an exception. A window left open would keep
// the clerk out of every other window.
//
//     ui::WaitWindow w("TokenExchangeV3...", ui::WaitWindow::Cancellable);
//     while (!done) if (w.cancelled()) return false;   // closes here too
//
// Handles nest: an inner one shows its text while it lives and the outer one's text comes
// back when it ends; only the outermost one closes the window. "Mégsem", once pressed, is
// seen by the handle that polls and by every handle around it.
class WaitWindow {
  public:
    enum Kind { Plain, Cancellable };
    explicit WaitWindow(std::string text, Kind kind = Plain);
    ~WaitWindow();
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;

    void setText(std::string text);
    // Handles the clerk's clicks; true once "Mégsem" was pressed on this wait or an outer one.
    bool cancelled();
    // Runs `work` on a worker thread while this window keeps painting and watching its
    // "Mégsem"; sets `cancel` (which the work watches) once it is pressed. Returns when the
    // work is done.
    void runOnWorker(const std::function<void()>& work, std::atomic<bool>& cancel);

  private:
    void show() const;
    std::string text_;
    Kind kind_;
    bool cancelled_ = false;
    WaitWindow* outer_;
};
// Installs a notifier (not owned); nullptr restores the silent default.
void setNotifier(Notifier* n);

// Shorthands used all over the program.
inline void info(const std::string& text, const std::string& title = "Információ") {
    notifier().message(text, title, Icon::Info);
}
inline void error(const std::string& text, const std::string& title = "Hiba") {
    notifier().message(text, title, Icon::Error);
}
inline void exclamation(const std::string& text, const std::string& title = "Figyelem") {
    notifier().message(text, title, Icon::Exclamation);
}
inline bool ask(const std::string& text, const std::string& title = "Kérdés") {
    return notifier().ask(text, title);
}

}  // namespace ui
