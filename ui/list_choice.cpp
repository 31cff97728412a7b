/*
 * Sends TOMBVAL and FTOMBVAL to the answer functions installed through setListChoiceAnswers, or,
 * when none are installed, to the real modal dialogs parented to the active window.
 */
#include "ui/list_choice.h"

#include <QApplication>

#include "ui/list_choice_dialog.h"

namespace ui {

namespace {
ChooseOneFn& oneFn() {
    // Function-local statics exist from first use, whatever the order of static initialisation.
    static ChooseOneFn f;
    return f;
}
ChooseManyFn& manyFn() {
    static ChooseManyFn f;
    return f;
}
}  // namespace

void setListChoiceAnswers(ChooseOneFn one, ChooseManyFn many) {
    oneFn() = std::move(one);
    manyFn() = std::move(many);
}

std::string TOMBVAL(const std::vector<std::string>& list, const std::string& current) {
    if (oneFn()) return oneFn()(list, current);
    SingleChoiceDialog d(list, current, QApplication::activeWindow());
    d.exec();
    return d.result();
}

std::vector<std::string> FTOMBVAL(const std::vector<std::string>& list) {
    if (manyFn()) return manyFn()(list);
    MultiChoiceDialog d(list, QApplication::activeWindow());
    d.exec();
    return d.result();
}

}  // namespace ui
