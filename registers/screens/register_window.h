#pragma once
// The common register screen: the grid, the search box(es) with the register's filters,
// "Új", "Szerkeszt", "Töröl", "Bezár", "Excelbe", "OpenOffice-ba", "Nyomtat",
// "Kiválaszt". Configured by a RegisterDef.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "registers/register.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class GridWidget;
}

namespace registers {

class RegisterWindow : public QDialog {
    Q_OBJECT
  public:
    explicit RegisterWindow(RegisterDef def, QWidget* parent = nullptr);

    // A register with its own editor window: returns the save result (ok false: nothing
    // saved). Without it the common editor over def.fields is used.
    using EditorFn = std::function<SaveResult(QWidget* parent, const std::string& id)>;
    void setEditor(EditorFn fn) { editor_ = std::move(fn); }
    // "Kiválaszt" asks this first; a non-empty text refuses the pick with that message.
    void setPickCheck(std::function<std::string(const std::vector<std::string>& row)> fn) {
        pickCheck_ = std::move(fn);
    }
    // Adds a button to the first button row.
    QPushButton* addButton(const QString& text, const QString& objectName,
                           std::function<void()> fn);

    ui::GridWidget* grid() const { return grid_; }
    QLineEdit* searchBox(int i = 0) const { return search_.at(i); }
    QCheckBox* checkBox() const { return check_; }
    QComboBox* choiceBox() const { return choice_; }
    QLabel* countLabel() const { return count_; }
    const RegisterDef& def() const { return def_; }
    Filter filter() const;
    // Puts a filter into the boxes (without refilling).
    void setFilter(const Filter& f);
    // The picked row's trimmed cells; empty unless "Kiválaszt" closed the window.
    const std::vector<std::string>& picked() const { return picked_; }

  public slots:
    // Refills the grid and selects the row whose first cell is `id` (else row 1).
    void fill(const std::string& id = "");
    void onNew();
    void onEdit();
    void onDelete();
    void onExcel();
    void onOpenOffice();
    void onPrint();
    void onPick();
    void sortBy(int column);  // 1-based, a header click
    void onReset();           // "X"

  private:
    void edit(const std::string& id);
    RegisterDef def_;
    EditorFn editor_;
    std::function<std::string(const std::vector<std::string>&)> pickCheck_;
    ui::GridWidget* grid_;
    std::vector<QLineEdit*> search_;
    QCheckBox* check_ = nullptr;
    QComboBox* choice_ = nullptr;
    QLabel* count_ = nullptr;
    QHBoxLayout* row1_ = nullptr;
    std::vector<std::string> picked_;
    int sort_ = 0;
};

// Selects the row whose first cell (trimmed) is `id`; row 1 when none is; nothing when empty.
void selectRowById(ui::GridWidget* grid, const std::string& id);

}  // namespace registers
