/*
 * Implements GridRows over any Qt item view, turning the helpers' 1-based rows and columns into
 * 0-based model indexes. Without a model it returns 0 or an empty string, or does nothing.
 * findGrid looks up a view by object names among the top-level windows. The two name-addressed
 * delete functions wrap the found view in an ItemViewRows and call the GridRows overloads.
 */
#include "session/screens/item_view_rows.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QWidget>

namespace data {

int ItemViewRows::rowCount() const {
    return view_->model() ? view_->model()->rowCount() : 0;
}

int ItemViewRows::currentRow() const {
    QItemSelectionModel* sel = view_->selectionModel();
    if (!sel) return 0;
    QModelIndex idx = sel->currentIndex();
    // The current index counts only if its row is actually selected; otherwise the first selected
    // index is used, and nothing selected gives 0. A selected current row 3 returns 4.
    if (!idx.isValid() || !sel->isRowSelected(idx.row(), idx.parent())) {
        QModelIndexList rows = sel->selectedIndexes();
        if (rows.isEmpty()) return 0;
        idx = rows.first();
    }
    return idx.row() + 1;
}

std::string ItemViewRows::cell(int row, int column) const {
    QAbstractItemModel* m = view_->model();
    if (!m) return "";
    return m->data(m->index(row - 1, column - 1)).toString().toStdString();
}

void ItemViewRows::removeRow(int row) {
    if (view_->model()) view_->model()->removeRow(row - 1);
}

void ItemViewRows::selectRow(int row, int column) {
    QAbstractItemModel* m = view_->model();
    if (!m || !view_->selectionModel()) return;
    QModelIndex idx = m->index(row - 1, column - 1);
    view_->selectionModel()->setCurrentIndex(
        idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ItemViewRows::focus() {
    view_->setFocus();
}

QAbstractItemView* findGrid(const std::string& form, const std::string& grid) {
    const QString f = QString::fromStdString(form), g = QString::fromStdString(grid);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The window may be a top-level widget itself or a descendant of one; the first top-level
        // window holding a matching view wins.
        QWidget* win = w->objectName() == f ? w : w->findChild<QWidget*>(f);
        if (!win) continue;
        if (auto* v = win->findChild<QAbstractItemView*>(g)) return v;
    }
    return nullptr;
}

bool DELETE_RECORD(std::string_view table, const std::string& form, const std::string& grid,
                   int column) {
    QAbstractItemView* v = findGrid(form, grid);
    if (!v) return false;
    ItemViewRows rows(v);
    return DELETE_RECORD(table, rows, column);
}

bool SQLDELETE_RECORD(std::string_view table, const std::string& form, const std::string& grid,
                      int column, std::string_view keyColumn) {
    QAbstractItemView* v = findGrid(form, grid);
    if (!v) return false;
    ItemViewRows rows(v);
    return SQLDELETE_RECORD(table, rows, column, keyColumn);
}

}  // namespace data
