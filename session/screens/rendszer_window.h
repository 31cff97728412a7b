#pragma once
// The parameter screen "Rendszer" of one group of table rendszer, and its editor "WRend".
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "session/system_params_screen.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class GridWidget;
}

namespace session {

// WRend: a new row (id 0) or a change of `row`. "Mentem" writes and closes; bad input keeps
// the editor open with its message.
class WRend : public QDialog {
    Q_OBJECT
  public:
    WRend(int group, const ParamRow& row, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* valueEdit() const { return value_; }
    QLineEdit* descriptionEdit() const { return description_; }
    QLabel* statusBar() const { return status_; }

  public slots:
    void onMentem();

  private:
    int group_;
    long long id_;
    QLineEdit* name_;
    QLineEdit* value_;
    QLineEdit* description_;
    QLabel* status_;
};

class RendszerWindow : public QDialog {
    Q_OBJECT
  public:
    explicit RendszerWindow(int group, QWidget* parent = nullptr);

    ui::GridWidget* grid() const { return grid_; }
    // The row behind the grid's current line (real values, secrets included).
    std::optional<ParamRow> currentRow() const;
    // Refills the grid and puts the cursor on the row `id` (-1: the last row; the first row
    // when 0 or gone).
    void fill(long long id = 0);

  public slots:
    void onNew();
    void onEdit();
    void onDelete();

  private:
    void edit(const ParamRow& row);
    int group_;
    ui::GridWidget* grid_;
    std::vector<ParamRow> rows_;
};

// RENDSZER(group): the screen itself (the gate is RENDSZERADATOKSUDO's).
void RENDSZER(int group, QWidget* parent);

// The ADMIN menu's "Cégadatok, paraméterek..." (group "1") and "Információs adatok..." ("2"):
// the administrator re-check, the screen, then the company data reloaded. Returns the main
// window's new title (PROGNEV + 10 blanks + "[ " + company name + " ]"), which is also set on
// the parent's top-level window; nullopt when the re-check failed.
std::optional<std::string> RENDSZERADATOKSUDO(const std::string& group, QWidget* parent);

}  // namespace session
