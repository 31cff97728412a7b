#pragma once
// The user register "Felhasználók" (administrators only).
#include <QDialog>
#include <string>

namespace ui {
class GridWidget;
}

namespace session {

class UsersWindow : public QDialog {
    Q_OBJECT
  public:
    explicit UsersWindow(QWidget* parent = nullptr);
    ui::GridWidget* grid() const { return grid_; }
    // Refills Grid1 and selects the row of `id`.
    void fill(const std::string& id = "1");

  public slots:
    // Double-click (or Enter) on a cell: 0-based row and column.
    void onCellActivated(int row, int column);
    void onNewUser();

  private:
    ui::GridWidget* grid_;
};

// USERS: the menu entry ADMIN / "Felhasználók". Administrators only, after the password
// re-check; both are checked here, whoever calls it.
void USERS(QWidget* parent = nullptr);

}  // namespace session
