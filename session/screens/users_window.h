#pragma once
// The user register "Felhasználók" (administrators only).
#include <string>

#include "ui/grid_widget.h"

namespace session {

class UsersWindow : public ui::CellGridWindow {
    Q_OBJECT
  public:
    explicit UsersWindow(QWidget* parent = nullptr);
    // Refills Grid1 and selects the row of `id`.
    void fill(const std::string& id = "1");

  public slots:
    // Double-click (or Enter) on a cell: 0-based row and column.
    void onCellActivated(int row, int column) override;
    void onNew() override;

  private:
};

// USERS: the menu entry ADMIN / "Felhasználók". Administrators only, after the password
// re-check; both are checked here, whoever calls it.
void USERS(QWidget* parent = nullptr);

}  // namespace session
