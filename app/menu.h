#pragma once
// The main menu as data: menus, entries, separators, conditions and what each entry opens.
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace app {

enum class Condition { None, Right1, Administrator, TestSession };

struct MenuItem {
    QString menu;     // top-level menu; "Menu/Submenu" for a submenu
    QString entry;    // "-" for a separator
    Condition condition = Condition::None;
    // What the entry opens; an entry without one is shown disabled until its screen exists.
    std::function<void(QWidget* parent)> open;
};

std::vector<MenuItem> mainMenu();

// Runs an entry's condition: right 1 (refusal shown when forbidden, nothing when unset),
// administrator (the box "Ezt a funkciót csak a rendszergazda használhatja!").
bool conditionMet(Condition c);

}  // namespace app
