#pragma once
// Deleting the selected grid row's record: DELETE_RECORD (key column Id) and
// SQLDELETE_RECORD (grids with cell navigation, any key column). The forms that find a grid
// by its window's name are in session/screens/item_view_rows.h.
#include <string>
#include <string_view>

namespace data {

// What the delete helpers need from a grid; the screens adapt their grid widget to it.
// Rows and columns are 1-based.
class GridRows {
  public:
    virtual ~GridRows() = default;
    virtual int rowCount() const = 0;
    virtual int currentRow() const = 0;  // 0: no row selected
    virtual std::string cell(int row, int column) const = 0;
    virtual void removeRow(int row) = 0;
    virtual void selectRow(int row, int column) = 0;
    virtual void focus() = 0;
};

// The row selected after deleting row `removed` of `countBefore` rows (0: none left).
int rowAfterDelete(int removed, int countBefore);

// Asks "Törlöd: <key>  <cell>???", deletes the record whose Id is the row's first cell and
// removes the row. An empty key is refused. Returns true when a record was deleted.
bool DELETE_RECORD(std::string_view table, GridRows& grid, int column);
// The same for grids with cell navigation, keyed by `keyColumn`.
bool SQLDELETE_RECORD(std::string_view table, GridRows& grid, int column,
                      std::string_view keyColumn);

}  // namespace data
