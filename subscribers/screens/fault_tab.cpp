/*
 * The desk's fault-ticket tab lists the current desk subscriber's fault reports in a grid, with
 * buttons to record, correct, repair, delete and print them. The report and repair editors are
 * built from forms that HIBAFELVET and HIBELHARIT prepare. They open modally, and only when
 * something was saved does the tab refill its grid, landing on the ticket concerned. fill reads
 * USEREVENTS for deskSubscriberId each time, so it shows whichever subscriber is current on the
 * desk when it is called.
 */
#include "subscribers/screens/fault_tab.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "common/text.h"
#include "session/screens/item_view_rows.h"
#include "subscribers/desk.h"
#include "subscribers/faults.h"
#include "ui/field_editor_window.h"
#include "ui/grid_widget.h"
#include "ui/notifier.h"
#include "ui/qt_helpers.h"

namespace subscribers {

// The save callback captures base by value, so the record is saved against the form as it was
// prepared. The id the callback receives is ignored.
std::unique_ptr<ui::FieldEditorWindow> reportWindow(const ReportForm& base, QWidget* parent) {
    ui::EditorOptions o;
    o.form = "HibaFel";
    o.okText = "Mentem";
    o.focus = "c1";
    return std::make_unique<ui::FieldEditorWindow>(
        reportFields(base), base.id, reportRecord(base),
        [base](const std::string&, ui::Record& rec) { return saveReportRecord(base, rec); },
        "Hibabejelentő", parent, o);
}

std::unique_ptr<ui::FieldEditorWindow> repairWindow(const RepairForm& base, QWidget* parent) {
    ui::EditorOptions o;
    o.form = "HibaFel2";
    o.okText = "Mentem";
    auto w = std::make_unique<ui::FieldEditorWindow>(
        repairFields(base), base.id, repairRecord(base),
        [base](const std::string&, ui::Record& rec) { return saveRepairRecord(base, rec); },
        base.title, parent, o);
    // The extra button runs appendLevels on a copy of the window's record and writes back only its
    // notes field, so the window's other fields keep what the clerk typed.
    w->addButton("Szint rögzit", "Button_SzintRogzit", [](ui::FieldEditorWindow& win) {
        ui::Record r = win.record();
        appendLevels(r);
        win.setValue("notes", r["notes"]);
    });
    return w;
}

// Returns the saved report's id, or an empty string when the form could not be prepared or the
// window closed without a save. A kChooseItem problem is shown as information, any other problem
// as an error.
std::string openReportForm(bool edit, const std::string& id, QWidget* parent) {
    std::string problem;
    const std::optional<ReportForm> f = HIBAFELVET(deskSubscriberId(), edit, id, problem);
    if (!f) {
        if (problem == kChooseItem)
            ui::info(problem, kChooseItemTitle);
        else
            ui::error(problem);
        return "";
    }
    auto w = reportWindow(*f, parent);
    w->exec();
    return w->savedCount() > 0 ? w->result().id : "";
}

// Unlike the report form, every preparation problem here is shown as information under the
// choose-item title.
bool openRepairForm(const std::string& id, QWidget* parent) {
    std::string problem;
    const std::optional<RepairForm> f = HIBELHARIT(id, problem);
    if (!f) {
        ui::info(problem, kChooseItemTitle);
        return false;
    }
    auto w = repairWindow(*f, parent);
    w->exec();
    return w->savedCount() > 0;
}

FaultTab::FaultTab(QWidget* parent) : QWidget(parent) {
    setObjectName("Tab_Hibajegyek");
    auto* lay = new QVBoxLayout(this);
    grid_ = new ui::GridWidget(this);
    grid_->setObjectName("Grid_UserEvents");
    grid_->setColumns({{"Id", 70},
                       {"Dátum", 100},
                       {"Időpont", 80},
                       {"Panasz", 100},
                       {"Panasz kat.", 130},
                       {"Hiba leírás", 400},
                       {" Elhárítás", 400}});
    // Activating any cell opens the current ticket for correction, the same as the button does.
    connect(grid_, &ui::GridWidget::cellActivated, this, [this] { editReport(); });
    lay->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    auto add = [&](const char* text, const char* name, void (FaultTab::*slot)()) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    add("Hiba felvétel", "Button_HibaFelvetel", &FaultTab::newReport);
    add("Felvételt javít", "Button_FelvetelJavit", &FaultTab::editReport);
    add("Elhárítás", "Button_Elharitas", &FaultTab::repairReport);
    add("Töröl", "Button_HibaTorol", &FaultTab::deleteReport);
    add("Munkalap nyomtatás", "Button_Munkalap", &FaultTab::printSheet);
    buttons->addStretch(1);
    lay->addLayout(buttons);
}

// Returns an empty string when no row is current or the row lies outside the model. Otherwise it
// returns the trimmed Id column.
std::string FaultTab::selectedId() const {
    const int row = grid_->currentRow();
    if (row < 0 || row >= grid_->model().rowCount()) return "";
    return tlv::trim(grid_->model().cell(row, 0));
}

// On an SQL error the grid keeps its old rows. The row whose id equals select is chosen; failing
// that, the former row index is clamped into the new count (row 5 before with 3 rows now gives row
// 2). An empty grid gets no current cell.
void FaultTab::fill(const std::string& select) {
    const int before = grid_->currentRow();
    const FaultRows rows = USEREVENTS(deskSubscriberId());
    if (!rows.error.empty()) {
        ui::error("Hibajegyek SQL hiba: " + rows.error);
        return;
    }
    std::vector<std::vector<std::string>> cells;
    int chosen = -1;
    for (const FaultRow& r : rows.rows) {
        if (!select.empty() && r.id == select) chosen = static_cast<int>(cells.size());
        cells.push_back({r.id, r.datum, r.ora, r.panasz, r.panaszkat, r.leiras, r.elharitas});
    }
    grid_->model().setRows(std::move(cells));
    const int count = grid_->model().rowCount();
    if (chosen < 0 && count > 0) chosen = std::clamp(before, 0, count - 1);
    if (chosen >= 0) grid_->setCurrentCell(chosen, 0);
}

void FaultTab::newReport() {
    // The id returned by the form is passed to fill, so the grid lands on the newly recorded
    // ticket.
    if (const std::string id = openReportForm(false, "", window()); !id.empty()) fill(id);
}

void FaultTab::editReport() {
    // The id is read before the modal form opens, and that same id is reselected after saving.
    const std::string id = selectedId();
    if (!openReportForm(true, id, window()).empty()) fill(id);
}

void FaultTab::repairReport() {
    const std::string id = selectedId();
    if (openRepairForm(id, window())) fill(id);
}

void FaultTab::deleteReport() {
    data::ItemViewRows rows(grid_);
    // After a successful delete, fill gets no id, so the former row index is kept within the
    // shortened list.
    if (data::DELETE_RECORD("events", rows, 2)) fill();
}

void FaultTab::printSheet() {
    // The selected id goes through even when it is empty, because no row is current.
    printWorkSheet(selectedId());
}

}  // namespace subscribers
