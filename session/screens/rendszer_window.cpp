/*
 * Shows the rows of one parameter group in a grid and edits them through the WRend dialog. rows_
 * is kept in the same order as the grid lines, so currentRow maps the cursor straight to a
 * ParamRow. Each successful save or delete reloads both through fill. WRend only collects the
 * three texts and leaves checking and writing to saveParam, staying open when that fails.
 * RENDSZERADATOKSUDO puts the administrator re-check before the screen and reloads the company
 * data afterwards.
 */
#include "session/screens/rendszer_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_helpers.h"
#include "common/session.h"
#include "common/text.h"
#include "session/sudo.h"
#include "ui/grid_widget.h"
#include "ui/notifier.h"

namespace session {

using ui::q;

namespace {


void paintBackground(QWidget* w) {
    ui::applyBackground(w);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// WRend

WRend::WRend(int group, const ParamRow& row, QWidget* parent)
    : QDialog(parent), group_(group), id_(row.id) {
    setObjectName("WRend");
    setWindowTitle("Rendszer");
    resize(560, 200);
    setModal(true);

    name_ = new QLineEdit(q(row.azonositonev), this);
    name_->setObjectName("Edit_Azonositonev");
    name_->setMaxLength(100);  // the column's width
    value_ = new QLineEdit(q(row.ertek), this);
    value_->setObjectName("Edit_Ertek");
    value_->setMaxLength(1000);
    description_ = new QLineEdit(q(row.leiras), this);
    description_->setObjectName("Edit_Leiras");
    description_->setMaxLength(1000);

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->addRow("Azonosító neve", name_);
    form->addRow("Azonosító értéke", value_);
    form->addRow("Leírás", description_);

    auto* save = new QPushButton("Mentem", this);
    save->setObjectName("Button_Mentem");
    save->setDefault(true);
    auto* cancel = new QPushButton("Mégsem", this);
    cancel->setObjectName("Button_Megsem");
    connect(save, &QPushButton::clicked, this, &WRend::onMentem);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    // The status bar tells a new row from a change by id 0, with five leading blanks.
    status_ = new QLabel(q(std::string(5, ' ') + (id_ == 0 ? "Új felvitel" : "Módosítás")), this);
    status_->setObjectName("StatusBar");
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addStretch();
    lay->addLayout(buttons);
    lay->addWidget(status_);
}

void WRend::onMentem() {
    // saveParam receives the group, the id and the three texts; only a true return closes the
    // editor, so a rejected save keeps the input.
    if (saveParam(group_, id_, name_->text().toStdString(), value_->text().toStdString(),
                  description_->text().toStdString()))
        accept();
}

// ---------------------------------------------------------------------------------------
// Rendszer

RendszerWindow::RendszerWindow(int group, QWidget* parent) : QDialog(parent), group_(group) {
    setObjectName("Rendszer");
    setWindowTitle("Rendszer paraméterek");
    resize(961, 441);
    setModal(true);
    paintBackground(this);

    grid_ = new ui::GridWidget(this);
    grid_->setObjectName("Grid1");
    grid_->setColumns({{"Id", 50, ui::GridAlign::Right},
                       {"Csoport", 75, ui::GridAlign::Right},
                       {"Azonosító Neve", 150},
                       {"Értéke", 300},
                       {"Leírás", 200}});
    grid_->setMinimumSize(820, 350);
    // A double click edits the current row, whichever cell was hit.
    connect(grid_, &ui::GridWidget::cellActivated, this, [this](int, int) { onEdit(); });

    auto* uj = new QPushButton("Új", this);
    uj->setObjectName("Button_Uj");
    auto* modosit = new QPushButton("Módosít", this);
    modosit->setObjectName("Button_Modosit");
    auto* torol = new QPushButton("Töröl", this);
    torol->setObjectName("Button_Torol");
    connect(uj, &QPushButton::clicked, this, &RendszerWindow::onNew);
    connect(modosit, &QPushButton::clicked, this, &RendszerWindow::onEdit);
    connect(torol, &QPushButton::clicked, this, &RendszerWindow::onDelete);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(uj);
    buttons->addWidget(modosit);
    buttons->addWidget(torol);
    buttons->addStretch();
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(grid_, 1);
    lay->addLayout(buttons);
    fill();
}

std::optional<ParamRow> RendszerWindow::currentRow() const {
    int r = grid_->currentRow();
    // No current line, or one past rows_, gives nullopt, which the buttons turn into an error box.
    if (r < 0 || r >= static_cast<int>(rows_.size())) return std::nullopt;
    return rows_[r];
}

void RendszerWindow::fill(long long id) {
    rows_ = loadParams(group_);
    grid_->model().setRows(paramGridRows(rows_));
    if (rows_.empty()) return;
    // The fallback is the last row for id -1 and the first otherwise; the loop then moves to any
    // row whose id matches. With three rows and a fourth just added, fill(-1) puts the cursor on
    // index 3.
    int at = id == -1 ? static_cast<int>(rows_.size()) - 1 : 0;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) at = static_cast<int>(i);
    grid_->setCurrentCell(at, 0);
    grid_->setFocus();
}

void RendszerWindow::edit(const ParamRow& row) {
    long long id = row.id;
    {
        // The editor lives in its own scope, so it is destroyed before the grid is refilled.
        WRend editor(group_, row, this);
        if (editor.exec() != QDialog::Accepted) return;
    }
    fill(id == 0 ? -1 : id);  // a new row is the last one
}

void RendszerWindow::onNew() {
    ParamRow blank;
    blank.csoport = group_;
    edit(blank);
}

void RendszerWindow::onEdit() {
    auto row = currentRow();
    if (!row) {
        ui::error("Válaszd ki a szerkesztendő sort!", "Hiba");
        return;
    }
    edit(*row);
}

void RendszerWindow::onDelete() {
    auto row = currentRow();
    if (!row) {
        ui::error("Válaszd ki a törlendő sort!", "Hiba");
        return;
    }
    // After a delete, fill() runs with id 0, so the cursor goes back to the first row.
    if (deleteParam(*row)) fill();
}

void RENDSZER(int group, QWidget* parent) {
    // When paramsScreenOpens returns false, nothing is shown.
    if (!paramsScreenOpens()) return;
    RendszerWindow w(group, parent);
    w.exec();
}

std::optional<std::string> RENDSZERADATOKSUDO(const std::string& group, QWidget* parent) {
    // A failed re-check returns nullopt before the screen opens and leaves the title untouched.
    if (!adminRecheck(GETPASSWDFORSUDO)) return std::nullopt;
    RENDSZER(groupFromText(group), parent);
    // The company data is reloaded whatever happened in the screen, and the title goes onto the
    // parent's top-level window only when a parent is given.
    std::string title = reloadCompanyData();
    if (parent) parent->window()->setWindowTitle(q(title));
    return title;
}

}  // namespace session
