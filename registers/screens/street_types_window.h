#pragma once
// The street types (Form_TCsop): a cell-navigation grid; double-click on "Választ" picks,
// on "Töröl" deletes, elsewhere edits.
#include <string>

#include "registers/screens/register_screens.h"
#include "ui/grid_widget.h"

class QLineEdit;

namespace registers {

class StreetTypesWindow : public ui::CellGridWindow {
    Q_OBJECT
  public:
    explicit StreetTypesWindow(QWidget* parent = nullptr);
    QLineEdit* searchBox() const { return search_; }
    const Pick& picked() const { return picked_; }

  public slots:
    void fill(const std::string& id = "", bool last = false);
    void onCellActivated(int row, int column) override;
    void onNew() override;

  private:
    void edit(const std::string& id, const std::string& name);
    QLineEdit* search_;
    Pick picked_;
};

}  // namespace registers
