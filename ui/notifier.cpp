#include "ui/notifier.h"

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

Notifier*& current() {
    static SilentNotifier silent;
    static Notifier* n = &silent;
    return n;
}
}  // namespace

Notifier& notifier() { return *current(); }

void setNotifier(Notifier* n) {
    static SilentNotifier silent;
    current() = n ? n : &silent;
}

}  // namespace ui
