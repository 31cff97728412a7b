#pragma once
// GridRows over any Qt item view (QTableWidget, QTableView with a model). The screens side
// of the data layer's delete helpers, so it keeps their namespace.
#include <QAbstractItemView>

#include "data/record_delete.h"

namespace data {

class ItemViewRows : public GridRows {
  public:
    explicit ItemViewRows(QAbstractItemView* view) : view_(view) {}
    int rowCount() const override;
    int currentRow() const override;
    std::string cell(int row, int column) const override;
    void removeRow(int row) override;
    void selectRow(int row, int column) override;
    void focus() override;

  private:
    QAbstractItemView* view_;
};

// The item view `grid` inside the window `form` (both object names); nullptr when absent.
QAbstractItemView* findGrid(const std::string& form, const std::string& grid);

// DELETE_RECORD and SQLDELETE_RECORD on the grid of an open window, found by the window's
// and its own object name (any item view).
bool DELETE_RECORD(std::string_view table, const std::string& form, const std::string& grid,
                   int column);
bool SQLDELETE_RECORD(std::string_view table, const std::string& form, const std::string& grid,
                      int column, std::string_view keyColumn);

}  // namespace data
