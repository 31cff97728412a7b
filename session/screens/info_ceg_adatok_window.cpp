/*
 * Builds the read-only information dialog. The constructor loads the information rows once and
 * shows each as id, description, displayed value and key. A double click copies that row's text to
 * the clipboard and also shows it in a message box. rows_ and the grid lines are filled in the
 * same order, so a grid row index is also an index into rows_.
 */
#include "session/screens/info_ceg_adatok_window.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/clipboard.h"
#include "ui/grid_widget.h"
#include "ui/notifier.h"

namespace session {

InfoCegAdatok::InfoCegAdatok(QWidget* parent) : QDialog(parent) {
    setObjectName("InfoCegAdatok");
    setWindowTitle("Info panel - Cégadatok");
    resize(903, 646);
    setModal(true);

    auto* label = new QLabel("Rendszer:", this);
    label->setObjectName("Label_Rendszer");

    grid_ = new ui::GridWidget(this);
    grid_->setObjectName("Grid_InfoCegAdatok");
    QFont f = grid_->font();
    f.setPointSize(12);
    grid_->setFont(f);
    grid_->setColumns({{"id", 5}, {"Leírás", 400}, {"Érték", 430}, {"Azonositó", 5}});
    grid_->setMinimumSize(870, 490);
    // Id and key are only carried along (5 pixels wide originally): kept off screen.
    grid_->setColumnHidden(0, true);
    grid_->setColumnHidden(3, true);
    connect(grid_, &ui::GridWidget::cellActivated, this,
            [this](int row, int) { onRowActivated(row); });

    auto* hint = new QLabel(
        "Dupla klikkelés felhozza MsgBox-ba a rekordot, valamint vágólapra másolja egyben a "
        "tételt. Az adatok módosítása az ADMIN menü/Információs adatok pontban tehető meg admin "
        "jogosultság birtokában természetesen.",
        this);
    hint->setObjectName("Label_Hint");
    hint->setWordWrap(true);

    auto* close = new QPushButton("Bezár", this);
    close->setObjectName("Button_Bezar");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(close);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(label);
    lay->addWidget(grid_, 1);
    lay->addLayout(bottom);

    rows_ = loadInfoTexts();
    std::vector<std::vector<std::string>> lines;
    for (const auto& r : rows_)
        lines.push_back(
            {std::to_string(r.id), r.leiras, shownValue(r.azonositonev, r.ertek), r.azonositonev});
    grid_->model().setRows(std::move(lines));
    // The cursor starts on the description column of the first row, because column 0 is hidden;
    // with no rows no cell is set.
    if (!rows_.empty()) grid_->setCurrentCell(0, 1);
}

void InfoCegAdatok::onRowActivated(int row) {
    // An activation index outside rows_ is ignored instead of indexing past the vector.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    ui::COPYTOCLIPBOARD(infoClipboardText(rows_[row]));
    ui::info(infoMessageText(rows_[row]));
}

void INFOCEGADATOK(QWidget* parent) {
    InfoCegAdatok w(parent);
    w.exec();
}

}  // namespace session
