#pragma once
// GridRows over any Qt item view (QTableWidget, QTableView with a model).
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

}  // namespace data
