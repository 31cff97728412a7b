#pragma once
// How module logic talks to the clerk: message boxes, questions, input boxes, wait windows
// and the main window's indicators. The program installs the Qt implementation; tests
// install a RecordingNotifier that answers from a script.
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
    // A wait window with a text; an empty text closes it.
    virtual void wait(const std::string& text) = 0;
    // A wait window with a "Mégsem" button, for work that runs on another thread while the
    // window stays on screen; an empty text closes it, as with wait().
    virtual void waitCancellable(const std::string& text) { wait(text); }
    // Repaints the open wait window and handles the clerk's clicks; true once "Mégsem" was
    // pressed since waitCancellable opened it.
    virtual bool waitCancelled() { return false; }
    // The main window's database-error and alert pictures.
    virtual void showDbError(bool shown) = 0;
    virtual void showAlert(bool shown) = 0;
};

Notifier& notifier();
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
