#include "registers/screens/street_types_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "common/text.h"
#include "registers/registers.h"
#include "ui/field_editor_window.h"
#include "ui/qt_helpers.h"
#include "registers/screens/register_window.h"
#include "ui/grid_widget.h"

namespace registers {

StreetTypesWindow::StreetTypesWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_TCsop");
    setWindowTitle("Közterület típusok");
    resize(550, 500);
    setModal(true);
    ui::applyBackground(this);
    auto* uj = new QPushButton("Új tétel", this);
    uj->setObjectName("Button_Uj");
    uj->setAutoDefault(false);
    auto* kilep = new QPushButton("ESC Kilép", this);
    kilep->setObjectName("Button_Kilep");
    kilep->setAutoDefault(false);
    connect(uj, &QPushButton::clicked, this, &StreetTypesWindow::onNew);
    connect(kilep, &QPushButton::clicked, this, &QDialog::reject);
    auto* top = new QHBoxLayout;
    top->addWidget(uj);
    top->addStretch();
    top->addWidget(kilep);

    grid_ = new ui::GridWidget(this);
    grid_->setObjectName("Grid1");
    grid_->setCellNavigation(true);
    grid_->setColumns(streetTypeColumns());
    connect(grid_, &ui::GridWidget::cellActivated, this, &StreetTypesWindow::onCellActivated);

    search_ = new QLineEdit(this);
    search_->setObjectName("cSearch");
    connect(search_, &QLineEdit::textChanged, this, [this] { fill(); });
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel("Névre keres:", this));
    searchRow->addWidget(search_, 1);
    auto* hint = new QLabel("Dupla kattintás: JAVÍT!", this);
    hint->setObjectName("Label_Hint");

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(grid_, 1);
    lay->addLayout(searchRow);
    lay->addWidget(hint);
    fill();
    search_->setFocus();
}

void StreetTypesWindow::fill(const std::string& id, bool last) {
    fillStreetTypes(grid_->model(), search_->text().toStdString());
    int rows = grid_->model().rowCount();
    if (rows == 0) return;
    if (last) {
        grid_->setCurrentCell(rows - 1, 1);
        return;
    }
    int row = 0;
    for (int r = 0; r < rows; ++r)
        if (tlv::trim(grid_->model().cell(r, 1)) == id) row = r;
    grid_->setCurrentCell(row, 1);
}

void StreetTypesWindow::onCellActivated(int row, int column) {
    if (row < 0 || row >= grid_->model().rowCount()) return;
    std::string id = tlv::trim(grid_->model().cell(row, 1));
    std::string name = tlv::trim(grid_->model().cell(row, 2));
    if (column == 0) {
        picked_ = {id, name};
        accept();
    } else if (column == 3) {
        if (deleteStreetType(id, name)) {
            grid_->model().removeRow(row);
            if (grid_->model().rowCount() > 0) grid_->setCurrentCell(std::max(0, row - 1), 1);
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
        s.ok = saveStreetType(key, r["ktnev"], &s.id);
        return s;
    };
    ui::FieldEditorWindow w(fields, id, rec, save, id.empty() ? "Új tétel" : "Módosít", this);
    w.resize(360, 160);
    if (w.exec() != QDialog::Accepted) return;
    fill(w.result().id, id.empty());
}

}  // namespace registers
