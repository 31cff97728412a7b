/*
 * Deletes the database record behind the grid's selected row after asking the clerk, then removes
 * the row and selects a neighbour. Both entry points share deleteRow and differ only in the key
 * column name and the question's ending.
 */
#include "data/record_delete.h"

#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "ui/notifier.h"

namespace data {

// With 5 rows: removing row 5 selects 4, and removing row 2 selects 2, the former row 3. With 1
// row, 0 is returned: none is left.
int rowAfterDelete(int removed, int countBefore) {
    if (countBefore <= 1) return 0;
    if (removed >= countBefore) return countBefore - 1;  // the last: the row before it
    return removed;  // the first stays 1; others: the row that took its place
}

namespace {

// The key value always comes from grid column 1; keyColumn only names the database column it is
// matched against.
bool deleteRow(std::string_view table, GridRows& grid, int column, std::string_view keyColumn,
               bool cellNavigation) {
    int row = grid.currentRow();
    if (row < 1 || row > grid.rowCount()) {
        ui::info("Válassz tételt!");
        return false;
    }
    int keyCol = 1;
    std::string key = tlv::trim(grid.cell(row, keyCol));
    std::string cell = tlv::trim(grid.cell(row, column));
    std::string name = quoteName(table), keyName = quoteName(keyColumn);
    if (key.empty() || name.empty() || keyName.empty()) {
        // Without a key the statement would match nothing or everything: refuse it.
        ui::info("A kijelölt sornak nincs azonosítója, nem törölhető.");
        return false;
    }
    if (!ui::ask("Törlöd: " + key + "  " + cell + (cellNavigation ? "?" : "???"))) return false;
    QueryResult r = SQL(sqlf("DELETE FROM " + name + " WHERE " + keyName + " = ?", key));
    r.Destroy();
    // Success is judged by the runner's LSQLERROR flag, not by the result object.
    if (tlv::S().LSQLERROR) {
        ui::error("Sikertelen törlés: " + r.Error());
        return false;
    }
    // The count is read before removeRow, so rowAfterDelete sees the count before the delete.
    int count = grid.rowCount();
    grid.removeRow(row);
    int next = rowAfterDelete(row, count);
    if (next > 0) grid.selectRow(next, 1);
    grid.focus();
    return true;
}

}  // namespace

bool DELETE_RECORD(std::string_view table, GridRows& grid, int column) {
    return deleteRow(table, grid, column, "Id", false);
}

bool SQLDELETE_RECORD(std::string_view table, GridRows& grid, int column,
                      std::string_view keyColumn) {
    return deleteRow(table, grid, column, keyColumn, true);
}

}  // namespace data
