/*
 * Adapts a ui::GridWidget to the GridRows interface of the delete helpers. Each call subtracts one
 * from the helpers' 1-based rows and columns, so row 1, column 2 becomes model cell (0, 1).
 */
#pragma once
// The delete helpers' view of a ui::GridWidget (rows and columns 1-based).
#include "data/record_delete.h"
#include "ui/grid_widget.h"

namespace data {

class GridWidgetRows : public GridRows {
  public:
    explicit GridWidgetRows(ui::GridWidget* g) : g_(g) {}
    int rowCount() const override { return g_->model().rowCount(); }
    // The widget's 0-based row plus one, so a widget value of -1 comes out as 0.
    int currentRow() const override { return g_->currentRow() + 1; }
    std::string cell(int row, int column) const override {
        return g_->model().cell(row - 1, column - 1);
    }
    void removeRow(int row) override { g_->model().removeRow(row - 1); }
    void selectRow(int row, int column) override { g_->setCurrentCell(row - 1, column - 1); }
    void focus() override { g_->setFocus(); }

  private:
    ui::GridWidget* g_;
};

}  // namespace data
