#pragma once
// The grid every register and list screen shows: a ui::GridModel on screen, with column
// widths and alignment, per-cell colours, row or cell navigation and, where a screen asks
// for it, sorting by a click on a column header. The exports and the grid print read the
// model, so they get the rows exactly as shown (sorted included).
#include <QAbstractTableModel>
#include <QDialog>
#include <QTableView>
#include <optional>
#include <string>

#include "common/session.h"
#include "ui/grid_model.h"

class QVBoxLayout;

namespace ui {

class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit GridTableModel(GridModel& model, QObject* parent = nullptr);
    ~GridTableModel() override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

  private:
    GridModel& m_;
};

class GridWidget : public QTableView {
    Q_OBJECT
  public:
    explicit GridWidget(QWidget* parent = nullptr);
    ~GridWidget() override;

    GridModel& model() { return model_; }
    const GridModel& model() const { return model_; }
    // Sets the columns and applies their widths.
    void setColumns(std::vector<GridColumn> columns);

    // Row navigation (whole rows selected, the default) or cell navigation.
    void setCellNavigation(bool on);
    // Header clicks sort the rows (off unless a screen asks for it).
    void setSortable(bool on);
    bool sortable() const { return sortable_; }
    void sortBy(int column, bool ascending = true);

    int currentRow() const;     // -1 when none
    int currentColumn() const;  // -1 when none
    void setCurrentCell(int row, int column);

  signals:
    // Double-click or Enter on a cell.
    void cellActivated(int row, int column);
    void currentCellChanged(int row, int column);

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void applyWidths();
    GridModel model_;
    GridTableModel* qt_;
    bool sortable_ = false;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
};

// The cell-navigation shape of the grid (street types, users): a new-record button and
// "ESC Kilép" above, the grid Grid1 moving cell by cell (double-click or Enter on a cell
// acts on that cell), a hint under it. Screens fill in the setup and handle the cells.
struct CellGridSetup {
    std::string form, title;
    int width = 550, height = 500;
    std::string newText = "Új tétel";
    std::string hint = "Dupla kattintás: JAVÍT!";
    std::optional<tlv::Rgb> background;  // default AHATTERSZIN
    std::optional<tlv::Rgb> hintColour;  // bold in this colour when given
    std::vector<GridColumn> columns;
};

class CellGridWindow : public QDialog {
    Q_OBJECT
  public:
    CellGridWindow(const CellGridSetup& setup, QWidget* parent = nullptr);
    GridWidget* grid() const { return grid_; }

  public slots:
    // Double-click or Enter on a cell: 0-based row and column.
    virtual void onCellActivated(int row, int column) = 0;
    // The new-record button.
    virtual void onNew() = 0;

  protected:
    // Adds a row (a search box) between the grid and the hint.
    void addUnderGrid(QLayout* row);

  private:
    GridWidget* grid_;
    QVBoxLayout* layout_;
};

}  // namespace ui
