/*
 * Shows the alert list in a modal dialog. rows_ holds the loaded AlertRows in grid order, so
 * selected() turns the grid's current row into a row record. Each refill reloads rows_, resets the
 * grid and updates the message label and the resolve button. Resolving asks first, calls
 * resolveEvent, re-runs hasOpenAlerts so the main window's picture updates, then refills. A
 * double-click passes the row's subscriber id to the callback installed with setDeskJump.
 */
#include "session/screens/events_alert_window.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/qt_helpers.h"
#include "common/text.h"
#include "data/sql.h"
#include "ui/grid_widget.h"
#include "ui/notifier.h"

namespace session {

using ui::q;

namespace {

// Holds the jump callback for the whole process; until setDeskJump is called, double-clicks do
// nothing.
DeskJump& deskJump() {
    static DeskJump jump;
    return jump;
}


}  // namespace

void setDeskJump(DeskJump jump) {
    deskJump() = std::move(jump);
}

WinEventsAlert::WinEventsAlert(QWidget* parent) : QDialog(parent) {
    setObjectName("WinEventsAlert");
    setWindowTitle("Események, amelyekkel foglalkozni kell");
    resize(1356, 626);
    setModal(true);

    showSolved_ = new QCheckBox("Megoldottak is jelenjenek meg", this);
    showSolved_->setObjectName("Check_ShowSolved");
    // Toggling the checkbox reloads the list with or without resolved events.
    connect(showSolved_, &QCheckBox::toggled, this, &WinEventsAlert::GRIDFILL_EVENTALERTS);

    grid_ = new ui::GridWidget(this);
    grid_->setObjectName("Grid_Events");
    grid_->setFont(QFont("Arial", 9));
    const auto c = ui::GridAlign::Center, l = ui::GridAlign::Left;
    // The eleven columns follow the order of alertGridRows' fields.
    grid_->setColumns({{"SysId", 5, c},
                       {"SubId", 65, c},
                       {"Name", 100, l},
                       {"Cím", 200, l},
                       {"Dátum", 140, c},
                       {"Modul", 120, c},
                       {"Üzenet", 270, l},
                       {"User", 60, c},
                       {"Típus", 100, c},
                       {"Megoldva", 110, c},
                       {"Megoldó", 80, c}});
    grid_->setMinimumHeight(350);
    connect(grid_, &ui::GridWidget::currentCellChanged, this, &WinEventsAlert::ONCHANGE_GRIDEVENTS);
    connect(grid_, &ui::GridWidget::cellActivated, this, &WinEventsAlert::ONDBCLICK_EVENTGRID);

    auto* hint = new QLabel("A kijelölt tételen dupla klikkelés az előfizetőhöz ugrik.", this);
    hint->setObjectName("Label_Hint");

    label_ = new QLabel("Üzenet bővebb helye...", this);
    label_->setObjectName("Label");
    QFont lf("Arial", 12);
    lf.setBold(true);
    label_->setFont(lf);
    label_->setStyleSheet("color: rgb(255, 0, 0);");
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label_->setFixedHeight(100);

    auto* autoSolve = new QPushButton("Próbálja automatikusan megoldani", this);
    autoSolve->setObjectName("Button_AutoSolve");
    solved_ = new QPushButton("A kijelölt bejegyzést megoldottam", this);
    solved_->setObjectName("Button_EventSolved");
    solved_->setFont(QFont("Arial", 12));
    auto* close = new QPushButton("Bezár", this);
    close->setObjectName("Button_Bezar");
    connect(autoSolve, &QPushButton::clicked, this, &WinEventsAlert::ONCLICK_TRYALLAUTOSOLVE);
    connect(solved_, &QPushButton::clicked, this, &WinEventsAlert::ONCLICK_EVENTRESOLVED);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(showSolved_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(autoSolve);
    bottom->addStretch();
    bottom->addWidget(solved_);
    bottom->addStretch();
    bottom->addWidget(close);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(grid_, 1);
    lay->addWidget(hint);
    lay->addWidget(label_);
    lay->addLayout(bottom);

    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    GRIDFILL_EVENTALERTS();
}

const AlertRow* WinEventsAlert::selected() const {
    int r = grid_->currentRow();
    // Returns null when there is no current row (-1) or the grid row is outside rows_.
    if (r < 0 || r >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[r];
}

void WinEventsAlert::GRIDFILL_EVENTALERTS() {
    rows_ = loadAlerts(showSolved_->isChecked());
    label_->clear();
    grid_->model().setRows(alertGridRows(rows_));
    if (!rows_.empty()) {
        grid_->setCurrentCell(0, 0);
        grid_->setFocus();
    } else {
        // With nothing to list, hides the main window's alert picture directly.
        ui::notifier().showAlert(false);
    }
    // Called directly so the label and button match the new rows even if setCurrentCell emits no
    // change.
    ONCHANGE_GRIDEVENTS();
}

void WinEventsAlert::ONCHANGE_GRIDEVENTS() {
    const AlertRow* a = selected();
    label_->setText(a ? q(a->msg) : QString());
    // The button appears only for a row without a resolved time.
    solved_->setVisible(a && a->resolved.empty());
}

void WinEventsAlert::ONDBCLICK_EVENTGRID() {
    const AlertRow* a = selected();
    if (!a) return;
    std::string subId = tlv::trim(a->subId);
    // Without a subscriber id or a jump callback, the window stays open.
    if (subId.empty() || !deskJump()) return;
    deskJump()(subId);
    accept();
}

void WinEventsAlert::ONCLICK_EVENTRESOLVED() {
    const AlertRow* a = selected();
    if (!a) {
        ui::info("Kérem válassza ki a megfelelő esemény tételt!");
        return;
    }
    if (ui::ask(resolveQuestion(a->msg))) {
        // The result is not checked: if another clerk resolved the event first, the refill shows
        // it as resolved anyway.
        resolveEvent(a->id);
        // The picture follows at once, also while resolved rows keep the grid filled.
        hasOpenAlerts();
    }
    // The grid is refilled whether or not the clerk confirmed.
    GRIDFILL_EVENTALERTS();
}

void WinEventsAlert::ONCLICK_TRYALLAUTOSOLVE() {
    if (!ui::ask("Próbáljam automatikusan megoldani a listázott hibákat?")) return;
    ui::info("3. Current DateTime: " + data::DATETIME());
}

void WINEVENTSALERT(QWidget* parent) {
    WinEventsAlert w(parent);
    w.exec();
}

}  // namespace session
