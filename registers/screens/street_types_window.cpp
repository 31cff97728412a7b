/*
 * Shows the street types in a CellGridWindow whose column 1 holds the id and column 2 the name,
 * refilled by fillStreetTypes on each change of the search box. A double-click is routed by
 * column: column 0 picks {id, name} and accepts, column 3 deletes, and any other opens a two-field
 * editor whose save refills and reselects.
 */
#include "registers/screens/street_types_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "common/text.h"
#include "registers/registers.h"
#include "ui/field_editor_window.h"
#include "registers/screens/register_window.h"
#include "ui/grid_widget.h"

namespace registers {

namespace {
ui::CellGridSetup streetTypesSetup() {
    ui::CellGridSetup g;
    g.form = "Form_TCsop";
    g.title = "Közterület típusok";
    g.columns = streetTypeColumns();
    return g;
}
}  // namespace

StreetTypesWindow::StreetTypesWindow(QWidget* parent)
    : ui::CellGridWindow(streetTypesSetup(), parent) {
    search_ = new QLineEdit(this);
    search_->setObjectName("cSearch");
    connect(search_, &QLineEdit::textChanged, this, [this] { fill(); });
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel("Névre keres:", this));
    searchRow->addWidget(search_, 1);
    addUnderGrid(searchRow);
    fill();
    search_->setFocus();
}

// After a new item the last row is selected. Otherwise it is the row whose trimmed id equals id,
// or row 0 when none does.
void StreetTypesWindow::fill(const std::string& id, bool last) {
    fillStreetTypes(grid()->model(), search_->text().toStdString());
    int rows = grid()->model().rowCount();
    if (rows == 0) return;
    if (last) {
        grid()->setCurrentCell(rows - 1, 1);
        return;
    }
    int row = 0;
    for (int r = 0; r < rows; ++r)
        if (tlv::trim(grid()->model().cell(r, 1)) == id) row = r;
    grid()->setCurrentCell(row, 1);
}

void StreetTypesWindow::onCellActivated(int row, int column) {
    if (row < 0 || row >= grid()->model().rowCount()) return;
    std::string id = tlv::trim(grid()->model().cell(row, 1));
    std::string name = tlv::trim(grid()->model().cell(row, 2));
    if (column == 0) {
        picked_ = {id, name};
        accept();
    } else if (column == 3) {
        if (deleteStreetType(id, name)) {
            // The row is removed from the model without a refill. The selection moves up one row,
            // or stays on row 0 when the first row was deleted.
            grid()->model().removeRow(row);
            if (grid()->model().rowCount() > 0) grid()->setCurrentCell(std::max(0, row - 1), 1);
        }
    } else {
        edit(id, name);
    }
}

void StreetTypesWindow::onNew() {
    edit("", "");
}

void StreetTypesWindow::edit(const std::string& id, const std::string& name) {
    std::vector<Field> fields = {{"id", "Id", FieldKind::ReadOnly},
                                 {"ktnev", "Megnevezés", FieldKind::Text, 20}};
    Record rec = {{"id", id}, {"ktnev", name}};
    auto save = [](const std::string& key, Record& r) {
        SaveResult s;
        // The new or kept key comes back through s.id, which fill uses to reselect.
        s.ok = saveStreetType(key, r["ktnev"], &s.id);
        return s;
    };
    ui::FieldEditorWindow w(fields, id, rec, save, id.empty() ? "Új tétel" : "Módosít", this);
    w.resize(360, 160);
    if (w.exec() != QDialog::Accepted) return;
    // For a new item last is true, so the last row is selected rather than the row with the
    // returned id.
    fill(w.result().id, id.empty());
}

}  // namespace registers
