/*
 * Builds a modal dialog that lists one stored bank line field by field. The format picks the
 * heading, and detailRows splits the line into rows of label, value and note, which fill a
 * three-column read-only grid. The value column uses a fixed-pitch font and repeats each value as
 * a tooltip. A double click anywhere in a row copies that row's value. WIN_STMDETAILS maps a bank
 * source id to its format before showing the dialog, and stops with a message when the id has no
 * source.
 */
#include "payments/screens/stm_details_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/qt_helpers.h"
#include "common/text.h"
#include "ui/notifier.h"

namespace payments {

using ui::q;

namespace {


// Items get only the selectable and enabled flags, so no cell can be edited in place, apart from
// the grid's own edit triggers.
QTableWidgetItem* cell(const std::string& text) {
    auto* item = new QTableWidgetItem(q(text));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

StmDetailsWindow::StmDetailsWindow(BankFormat format, const std::string& storedLine,
                                   QWidget* parent)
    : QDialog(parent) {
    setObjectName("Win_StmDetails");
    setWindowTitle("Banki befizetések rekord részletezése");
    resize(1066, 548);

    heading_ = new QLabel(q(detailsHeading(format)), this);
    heading_->setObjectName("Label_Heading");
    QFont hf = heading_->font();
    hf.setPointSize(14);
    hf.setBold(true);
    heading_->setFont(hf);

    // The grid's row count comes from this list, so the list is built before the table; an empty
    // list gives an empty grid.
    const auto rows = detailRows(format, RecordLine::fromUtf8(storedLine));
    grid_ = new QTableWidget(static_cast<int>(rows.size()), 3, this);
    grid_->setObjectName("Grid_StmDetails");
    grid_->setHorizontalHeaderLabels({"Megnevezés", "Érték", "Leírás"});
    grid_->setColumnWidth(0, 250);
    grid_->setColumnWidth(1, 250);
    grid_->setColumnWidth(2, 500);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->setVisible(false);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);
    // Values keep their blanks, as the bank wrote them: a fixed-pitch font shows them.
    QFont mono("Liberation Mono");
    mono.setStyleHint(QFont::Monospace);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        grid_->setItem(i, 0, cell(rows[i].label));
        grid_->setItem(i, 1, cell(rows[i].value));
        grid_->item(i, 1)->setFont(mono);
        // The tooltip shows the whole value when the 250-pixel column and the disabled word wrap
        // cut it short.
        grid_->item(i, 1)->setToolTip(q(rows[i].value));
        grid_->setItem(i, 2, cell(rows[i].note));
    }
    grid_->resizeRowsToContents();
    // The column of the click is ignored, so a double click on a label or a note copies the value
    // of the same row.
    connect(grid_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { copyValue(row); });

    auto* hint = new QLabel("Dupla klikkelés az értéket a vágólapra másolja", this);
    hint->setObjectName("Label_Hint");
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("Button_Ok");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint);
    bottom->addStretch();
    bottom->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);
}

void StmDetailsWindow::copyValue(int row) {
    const QTableWidgetItem* item = grid_->item(row, 1);
    if (!item) return;
    // Only the value column is copied, and it is trimmed, so blanks kept for display do not reach
    // the clipboard.
    QApplication::clipboard()->setText(item->text().trimmed());
}

void showStmDetails(BankFormat format, const std::string& storedLine, QWidget* parent) {
    StmDetailsWindow w(format, storedLine, parent);
    w.exec();
}

void WIN_STMDETAILS(int bankId, const std::string& storedLine, QWidget* parent) {
    // The format needed for the details comes only from the source, so a null source ends here
    // with the id in the message.
    const BankSource* src = findBankSource(bankId);
    if (!src) {
        ui::exclamation("Ismeretlen banki forrás (" + std::to_string(bankId) +
                        "), a rekord nem részletezhető.");
        return;
    }
    showStmDetails(src->format, storedLine, parent);
}

}  // namespace payments
