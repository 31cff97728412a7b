/*
 * Builds a modal register dialog from a RegisterDef: the grid on top, a filter row under it, then
 * one or two button rows. fill() is the single refresh path: it reads the widgets into a Filter,
 * has fillRegister load the grid, updates the title, stores the filter through saveSettings and
 * reselects a row by key. Editing goes through a window-supplied editor or the common
 * FieldEditorWindow and ends in a refill that reselects the saved row. "Kiválaszt" stores the
 * row's cells in picked_ and accepts, while "Bezár" rejects. row1_ must exist before addButton is
 * called, and search_ always holds at least one box.
 */
#include "registers/screens/register_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_helpers.h"
#include "common/text.h"
#include "session/screens/sql_browse_window.h"
#include "registers/references.h"
#include "session/screens/grid_widget_rows.h"
#include "ui/field_editor_window.h"
#include "ui/qt_helpers.h"
#include "reports/grid_export.h"
#include "reports/grid_print.h"
#include "ui/grid_widget.h"
#include "ui/notifier.h"

namespace registers {

using ui::q;


// The key is compared with column 0 after trimming both sides. The first matching row wins, and an
// empty or unknown id falls back to row 0, so a non-empty grid always ends with a current row.
void selectRowById(ui::GridWidget* grid, const std::string& id) {
    const ui::GridModel& m = grid->model();
    if (m.rowCount() == 0) return;
    int row = 0;
    std::string want = tlv::trim(id);
    if (!want.empty())
        for (int r = 0; r < m.rowCount(); ++r)
            if (tlv::trim(m.cell(r, 0)) == want) {
                row = r;
                break;
            }
    grid->setCurrentCell(row, 0);
}

RegisterWindow::RegisterWindow(RegisterDef def, QWidget* parent)
    : QDialog(parent), def_(std::move(def)) {
    setObjectName(q(def_.form));
    setWindowTitle(q(def_.title));
    resize(def_.width, def_.height);
    setModal(true);
    ui::applyBackground(this);

    grid_ = new ui::GridWidget(this);
    grid_->setObjectName("Grid1");
    grid_->setColumns(def_.columns);
    // Activating any cell edits the current row, not the activated cell's column.
    connect(grid_, &ui::GridWidget::cellActivated, this, [this](int, int) { onEdit(); });
    // The header reports 0-based sections while sort columns are 1-based, so clicking the first
    // header sorts by column 1.
    if (def_.headerSort)
        connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int column) { sortBy(column + 1); });

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(q(def_.searchLabel), this));
    // A def with zero or fewer search boxes still gets one, which the focus call at the end and
    // searchBox() rely on. The extra boxes are named cSearch2, cSearch3 and so on.
    for (int i = 0; i < std::max(1, def_.searchBoxes); ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(i == 0 ? "cSearch" : QString("cSearch%1").arg(i + 1));
        if (def_.searchMaxLen > 0) e->setMaxLength(def_.searchMaxLen);
        filterRow->addWidget(e, 1);
        search_.push_back(e);
    }
    if (!def_.checkLabel.empty()) {
        check_ = new QCheckBox(q(def_.checkLabel), this);
        // Without a checkName the box is named after its label, so a label X gives "Check_X".
        check_->setObjectName(q(def_.checkName.empty() ? "Check_" + def_.checkLabel
                                                        : def_.checkName));
        check_->setChecked(def_.checkInitially);
        filterRow->addWidget(check_);
    }
    if (def_.resetButton) {
        auto* x = new QPushButton("X", this);
        x->setObjectName("Button_X");
        x->setAutoDefault(false);
        connect(x, &QPushButton::clicked, this, &RegisterWindow::onReset);
        filterRow->addWidget(x);
    }
    if (!def_.choiceList.empty()) {
        choice_ = new QComboBox(this);
        choice_->setObjectName(q(def_.choiceName));
        for (const auto& c : def_.choiceList) choice_->addItem(q(c));
        filterRow->addWidget(choice_);
    }
    if (def_.showCount) {
        count_ = new QLabel(this);
        count_->setObjectName("Label_Talalat");
        filterRow->addWidget(count_);
    }
    // Saved settings go into the boxes before any textChanged, toggled or currentIndexChanged is
    // connected, so restoring them triggers no refill. The one fill at the end loads the grid.
    if (def_.loadSettings) setFilter(def_.loadSettings());
    for (QLineEdit* e : search_) {
        // Live search refills on every keystroke; Enter refills in every case.
        if (def_.liveSearch) connect(e, &QLineEdit::textChanged, this, [this] { fill(); });
        connect(e, &QLineEdit::returnPressed, this, [this] { fill(); });
    }
    if (check_) connect(check_, &QCheckBox::toggled, this, [this] { fill(); });
    if (choice_)
        connect(choice_, &QComboBox::currentIndexChanged, this, [this] { fill(); });

    // Buttons are made non-auto-default so that Enter in a search box refills the grid instead of
    // pressing a focused button.
    auto button = [this](const char* text, const char* name, void (RegisterWindow::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    row1_ = new QHBoxLayout;
    row1_->addWidget(button("Új", "Button_Uj", &RegisterWindow::onNew));
    row1_->addWidget(button("Szerkeszt", "Button_Szerkeszt", &RegisterWindow::onEdit));
    if (def_.deletable) row1_->addWidget(button("Töröl", "Button_Torol", &RegisterWindow::onDelete));
    auto* close = new QPushButton("Bezár", this);
    close->setObjectName("Button_Bezar");
    close->setAutoDefault(false);
    // Closing rejects, so picked_ stays empty and the callers return their defaults.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row1_->addWidget(close);
    // With oneButtonRow all buttons share row1_, and that layout is added only once below.
    auto* row2 = def_.oneButtonRow ? row1_ : new QHBoxLayout;
    row2->addWidget(button("Excelbe", "Button_Excel", &RegisterWindow::onExcel));
    row2->addWidget(button("OpenOffice-ba", "Button_OpenOffice", &RegisterWindow::onOpenOffice));
    row2->addWidget(button("Nyomtat", "Button_Nyomtat", &RegisterWindow::onPrint));
    row2->addWidget(button("Kiválaszt", "Button_Kivalaszt", &RegisterWindow::onPick));
    if (!def_.browseTable.empty()) {
        std::string table = def_.browseTable;
        // Goes into row1_ through addButton, which is why row1_ is built first. The grid is
        // refilled once SQL_BROWSE returns.
        addButton("Browse", "Button_Browse", [this, table] {
            data::SQL_BROWSE(table);
            fill();
        });
    }

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(grid_, 1);
    lay->addLayout(filterRow);
    lay->addLayout(row1_);
    if (row2 != row1_) lay->addLayout(row2);
    // All signals are connected by now. This fill loads the grid with the restored filter and
    // selects row 0.
    fill();
    search_.front()->setFocus();
}

// Texts beyond the number of boxes are dropped, and missing ones leave their boxes untouched. An
// out-of-range choice index is ignored, and a sort of 0 or less keeps the current sort.
void RegisterWindow::setFilter(const Filter& f) {
    for (size_t i = 0; i < search_.size() && i < f.texts.size(); ++i)
        search_[i]->setText(q(f.texts[i]));
    if (check_) check_->setChecked(f.check);
    if (choice_ && f.choiceIndex >= 0 && f.choiceIndex < choice_->count())
        choice_->setCurrentIndex(f.choiceIndex);
    if (f.sort > 0) sort_ = f.sort;
}

void RegisterWindow::sortBy(int column) {
    // The new sort is read by the next filter(), so saveSettings stores it too.
    sort_ = column;
    fill();
}

void RegisterWindow::onReset() {
    {
        // Each QSignalBlocker silences one widget until this scope ends, so clearing several boxes
        // does not run fill once per change. The blockers release before resetSettings and the
        // single fill below. The sort is not reset.
        std::vector<QSignalBlocker> quiet;
        for (QLineEdit* e : search_) quiet.emplace_back(e);
        if (check_) quiet.emplace_back(check_);
        if (choice_) quiet.emplace_back(choice_);
        for (QLineEdit* e : search_) e->clear();
        if (check_) check_->setChecked(def_.checkInitially);
        if (choice_) choice_->setCurrentIndex(0);
    }
    if (def_.resetSettings) def_.resetSettings();
    fill();
}

QPushButton* RegisterWindow::addButton(const QString& text, const QString& objectName,
                                       std::function<void()> fn) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    // fn is copied into the lambda, so the caller's function object need not outlive the window.
    connect(b, &QPushButton::clicked, this, [fn] { fn(); });
    row1_->addWidget(b);
    return b;
}

// A window without a checkbox reports check as false. Without a combo box, choice and choiceIndex
// keep Filter's defaults.
Filter RegisterWindow::filter() const {
    Filter f;
    for (QLineEdit* e : search_) f.texts.push_back(e->text().toStdString());
    f.check = check_ && check_->isChecked();
    if (choice_) {
        f.choice = choice_->currentText().toStdString();
        f.choiceIndex = choice_->currentIndex();
    }
    f.sort = sort_;
    return f;
}

void RegisterWindow::fill(const std::string& id) {
    // saveSettings gets the same filter that filled the grid, so every refill (typing, sorting,
    // resetting) persists it. The row is selected only after the model is reloaded.
    Filter f = filter();
    fillRegister(def_, f, grid_->model());
    if (def_.titleFor) setWindowTitle(q(def_.titleFor(f)));
    if (def_.saveSettings) def_.saveSettings(f);
    selectRowById(grid_, id);
    if (count_) count_->setText(QString("Találat: %1").arg(grid_->model().rowCount()));
}

void RegisterWindow::edit(const std::string& id) {
    // The current row is read before the editor runs, because keepPositionAfterSave restores this
    // index after the refill.
    const int before = grid_->currentRow();
    SaveResult r;
    if (editor_) {
        r = editor_(this, id);
    } else {
        Record rec = def_.load(id);
        // A non-empty key that loads no record shows notFoundMessage and refills instead of
        // opening an empty editor. A new record (empty id) opens with whatever load returns for
        // it.
        if (!id.empty() && rec.empty()) {
            ui::info(def_.notFoundMessage);
            fill();
            return;
        }
        ui::FieldEditorWindow w(def_.fields, id, rec, def_.save,
                               id.empty() ? def_.newTitle : def_.editTitle, this);
        w.resize(def_.editorWidth, def_.editorHeight);
        // A cancelled editor leaves r as constructed.
        if (w.exec() == QDialog::Accepted) r = w.result();
    }
    if (!r.ok) return;
    // The text is set with the box's signals blocked so live search does not refill early. The
    // fill below then runs with the new text.
    if (r.search != kKeepSearch) {
        QSignalBlocker block(search_.front());
        search_.front()->setText(q(r.search));
    }
    if (def_.keepPositionAfterSave) {
        fill();
        int rows = grid_->model().rowCount();
        // A new record selects row 0. An edited one gets its old index clamped into the new row
        // count: row 7 with 5 rows left selects row 4.
        if (rows > 0) grid_->setCurrentCell(id.empty() ? 0 : std::clamp(before, 0, rows - 1), 0);
    } else {
        // Otherwise the saved record is reselected by the id the save returned, falling back to
        // row 0.
        fill(r.id);
    }
    grid_->setFocus();
}

void RegisterWindow::onNew() {
    edit("");
}

void RegisterWindow::onEdit() {
    int row = grid_->currentRow();
    if (row < 0) {
        ui::info(def_.editMessage);
        return;
    }
    // The key is the trimmed first cell, the same column selectRowById matches.
    edit(tlv::trim(grid_->model().cell(row, 0)));
}

void RegisterWindow::onDelete() {
    // The slot is public, so the flag is checked again even though the button exists only for
    // deletable registers.
    if (!def_.deletable) return;
    data::GridWidgetRows rows(grid_);
    // The count label is refreshed only when deleteRegisterRow reports success, reading the grid's
    // row count after it.
    if (deleteRegisterRow(def_.table, rows, def_.nameColumn) && count_)
        count_->setText(QString("Találat: %1").arg(grid_->model().rowCount()));
}

void RegisterWindow::onExcel() {
    // The register title becomes the export file's name stem through fileStem in grid_export.
    reports::GRID_TOEXCEL(grid_->model(), def_.title);
}
void RegisterWindow::onOpenOffice() {
    reports::GRID_TOOPENOFFICE(grid_->model(), def_.title);
}
void RegisterWindow::onPrint() {
    reports::GRID_NYOMTAT(def_.title, grid_->model());
}

void RegisterWindow::onPick() {
    int row = grid_->currentRow();
    // With no valid current row, a register that has a pickerMessage keeps the window open.
    // Without one, the window accepts with picked_ empty.
    if (row < 0 || row >= grid_->model().rowCount()) {
        if (!def_.pickerMessage.empty()) {
            ui::info(def_.pickerMessage);
            return;
        }
        accept();  // nothing picked: the caller gets its empty default
        return;
    }
    std::vector<std::string> cells = rowCells(grid_->model(), row);
    if (pickCheck_) {
        // A refusal keeps the dialog open and leaves picked_ unchanged.
        std::string refusal = pickCheck_(cells);
        if (!refusal.empty()) {
            ui::info(refusal);
            return;
        }
    }
    picked_ = std::move(cells);
    accept();
}

}  // namespace registers
