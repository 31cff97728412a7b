#pragma once
// The street types (Form_TCsop): a cell-navigation grid; double-click on "Választ" picks,
// on "Töröl" deletes, elsewhere edits.
#include <QDialog>
#include <string>

#include "registers/screens/register_screens.h"

class QLineEdit;
namespace ui {
class GridWidget;
}

namespace registers {

class StreetTypesWindow : public QDialog {
    Q_OBJECT
  public:
    explicit StreetTypesWindow(QWidget* parent = nullptr);
    ui::GridWidget* grid() const { return grid_; }
    QLineEdit* searchBox() const { return search_; }
    const Pick& picked() const { return picked_; }

  public slots:
    void fill(const std::string& id = "", bool last = false);
    void onCellActivated(int row, int column);
    void onNew();

  private:
    void edit(const std::string& id, const std::string& name);
    ui::GridWidget* grid_;
    QLineEdit* search_;
    Pick picked_;
};

}  // namespace registers
