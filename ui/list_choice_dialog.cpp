/*
 * Builds the two list dialogs. SingleChoiceDialog keeps the chosen element, or the one it was
 * opened with. MultiChoiceDialog keeps a tick flag per element and collects the ticked ones in
 * list order when "Kész" is pressed. Both share the window setup, a read-only grid with single-row
 * selection, and buttons that never act as default. Grid rows follow list order, so a row number
 * indexes list_ directly.
 */
#include "ui/list_choice_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/qt_helpers.h"
#include "common/codepage.h"
#include "common/session.h"
#include "common/text.h"
#include "ui/list_choice.h"
#include "ui/notifier.h"

namespace ui {

namespace {


void prepareWindow(QDialog* d) {
    d->setObjectName("Tv");
    d->setWindowTitle("Válassz");
    d->resize(410, 550);
    const auto& c = tlv::S().AHATTERSZIN;
    // The selector names the dialog by object name, so only the window gets the background, not
    // the widgets inside it.
    d->setStyleSheet(
        QString("QDialog#Tv { background-color: rgb(%1, %2, %3); }").arg(c.r).arg(c.g).arg(c.b));
}

QTableWidget* makeGrid(QWidget* parent, const QStringList& heads) {
    auto* g = new QTableWidget(0, static_cast<int>(heads.size()), parent);
    g->setObjectName("Grid");
    g->setHorizontalHeaderLabels(heads);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

QPushButton* button(const char* text, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

int firstStartingWith(const std::vector<std::string>& list, const std::string& prefix) {
    // Both sides are upper-cased, so the match ignores case: prefix "ba" against {"Alma", "Bab"}
    // gives 1, and no match gives -1.
    std::string p = tlv::utf8Upper(prefix);
    for (size_t i = 0; i < list.size(); ++i)
        if (tlv::startsWith(tlv::utf8Upper(list[i]), p)) return static_cast<int>(i);
    return -1;
}

SingleChoiceDialog::SingleChoiceDialog(const std::vector<std::string>& list,
                                       const std::string& current, QWidget* parent)
    : QDialog(parent), list_(list), result_(current) {
    prepareWindow(this);
    grid_ = makeGrid(this, {"Megnevezés"});
    grid_->setColumnWidth(0, 340);
    grid_->setRowCount(static_cast<int>(list_.size()));
    int currentRow = 0;
    for (size_t i = 0; i < list_.size(); ++i) {
        grid_->setItem(static_cast<int>(i), 0, new QTableWidgetItem(q(list_[i])));
        // With duplicates, the last equal element is preselected. When `current` is not in the
        // list, the first row is preselected.
        if (list_[i] == current) currentRow = static_cast<int>(i);
    }
    // An empty list gets no selection, so "Választ" then only shows the warning.
    if (!list_.empty()) grid_->selectRow(currentRow);
    auto* cancelBtn = button("Mégsem", this);
    auto* chooseBtn = button("Választ", this);
    connect(cancelBtn, &QPushButton::clicked, this, &SingleChoiceDialog::cancel);
    connect(chooseBtn, &QPushButton::clicked, this, &SingleChoiceDialog::choose);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancelBtn);
    buttons->addStretch();
    buttons->addWidget(chooseBtn);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(grid_);
    lay->addLayout(buttons);
}

void SingleChoiceDialog::choose() {
    auto rows = grid_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        // With nothing selected, the dialog stays open.
        info("Válassz valamit!");
        return;
    }
    result_ = list_.at(static_cast<size_t>(rows.first().row()));
    accept();
}

void SingleChoiceDialog::cancel() {
    reject();
}

MultiChoiceDialog::MultiChoiceDialog(const std::vector<std::string>& list, QWidget* parent)
    : QDialog(parent), list_(list), ticked_(list.size(), false) {
    prepareWindow(this);
    grid_ = makeGrid(this, {"", "Megnevezés"});
    // The tick column stays narrow but visible: the clerk has to see what is ticked.
    grid_->setColumnWidth(0, 24);
    grid_->setColumnWidth(1, 310);
    grid_->setRowCount(static_cast<int>(list_.size()));
    for (size_t i = 0; i < list_.size(); ++i) {
        grid_->setItem(static_cast<int>(i), 0, new QTableWidgetItem());
        grid_->setItem(static_cast<int>(i), 1, new QTableWidgetItem(q(list_[i])));
    }
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { toggle(row); });

    search_ = new QLineEdit(this);
    search_->setObjectName("Search");
    search_->setMaxLength(6);
    // Only the clerk's own edits emit textEdited, so the upper-casing setText does not call this
    // again.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) search_->setText(t.toUpper());
    });
    connect(search_, &QLineEdit::returnPressed, this, [this] { search(); });
    auto* findBtn = button("Keres", this);
    auto* allBtn = button("++", this);
    auto* noneBtn = button("--", this);
    auto* doneBtn = button("Kész", this);
    connect(findBtn, &QPushButton::clicked, this, [this] { search(); });
    connect(allBtn, &QPushButton::clicked, this, &MultiChoiceDialog::tickAll);
    connect(noneBtn, &QPushButton::clicked, this, &MultiChoiceDialog::untickAll);
    connect(doneBtn, &QPushButton::clicked, this, &MultiChoiceDialog::finish);

    auto* top = new QHBoxLayout;
    top->addWidget(search_);
    top->addWidget(findBtn);
    top->addStretch();
    top->addWidget(allBtn);
    top->addWidget(noneBtn);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(doneBtn);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(grid_);
    lay->addLayout(bottom);
}

void MultiChoiceDialog::showTick(int row) {
    // The tick is a check-mark text in column 0 with "Igen" as its tooltip; an unticked row gets
    // empty text and an empty tooltip.
    grid_->item(row, 0)->setText(ticked_[static_cast<size_t>(row)] ? QString::fromUtf8("✔") : "");
    grid_->item(row, 0)->setToolTip(ticked_[static_cast<size_t>(row)] ? "Igen" : "");
}

void MultiChoiceDialog::toggle(int row) {
    // Double-clicks outside the rows are ignored.
    if (row < 0 || row >= static_cast<int>(ticked_.size())) return;
    ticked_[static_cast<size_t>(row)] = !ticked_[static_cast<size_t>(row)];
    showTick(row);
}

void MultiChoiceDialog::tickAll() {
    for (size_t i = 0; i < ticked_.size(); ++i) {
        ticked_[i] = true;
        showTick(static_cast<int>(i));
    }
}

void MultiChoiceDialog::untickAll() {
    for (size_t i = 0; i < ticked_.size(); ++i) {
        ticked_[i] = false;
        showTick(static_cast<int>(i));
    }
}

bool MultiChoiceDialog::search() {
    // A search selects and scrolls to the first match but does not tick it. With no match, the
    // grid stays as it was.
    int row = firstStartingWith(list_, search_->text().toUpper().toStdString());
    if (row < 0) return false;
    grid_->selectRow(row);
    grid_->scrollToItem(grid_->item(row, 1));
    return true;
}

void MultiChoiceDialog::finish() {
    // The result is rebuilt from the ticks on each press. When the dialog closes without "Kész",
    // result_ stays empty.
    result_.clear();
    for (size_t i = 0; i < list_.size(); ++i)
        if (ticked_[i]) result_.push_back(list_[i]);
    accept();
}

}  // namespace ui
