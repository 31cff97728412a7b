/*
 * Shows a database table for in-place editing. The constructor builds the grid and status bar,
 * then calls fill(). fill() reads up to 5000 rows, finds the Id column, and stores in each cell
 * both its row's key and its last saved value. Each edit reaches onItemChanged, which writes that
 * one cell back with an UPDATE by Id and restores the saved value if the database refuses.
 * filling_ keeps the grid's own changes during a fill or a restore from being sent as edits. "Sort
 * töröl" passes the grid to DELETE_RECORD.
 */
#include "session/screens/sql_browse_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/qt_helpers.h"
#include "common/codepage.h"
#include "common/session.h"
#include "common/text.h"
#include "data/record_delete.h"
#include "session/screens/item_view_rows.h"
#include "data/sql.h"
#include "ui/notifier.h"

namespace data {

using ui::q;

namespace {
// Set on every cell in fill(); onItemChanged reads the key from here, so a row stays addressable
// whatever its visible cells show.
constexpr int kKeyRole = Qt::UserRole + 1;  // the id a row had when it was read
}  // namespace

SqlBrowseWindow::SqlBrowseWindow(const std::string& table, QWidget* parent)
    : QDialog(parent), table_(table) {
    setObjectName("Win_1");
    setWindowTitle("Szerkeszt");
    resize(1000, 600);
    setModal(true);

    auto* frame = new QGroupBox("Adatok", this);
    grid_ = new QTableWidget(frame);
    grid_->setObjectName("Grid_Data");
    grid_->setMinimumSize(940, 420);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on double-click, but fill() makes only the non-key cells of a table with an
    // Id column editable.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked);
    grid_->verticalHeader()->setVisible(false);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(grid_);

    auto* del = new QPushButton("Sort töröl", this);
    del->setObjectName("Button_Delete");
    connect(del, &QPushButton::clicked, this, &SqlBrowseWindow::deleteRow);

    status1_ = new QLabel(this);
    status2_ = new QLabel(this);
    status2_->setFixedWidth(200);
    for (QLabel* l : {status1_, status2_}) l->setFrameShape(QFrame::StyledPanel);
    auto* statusBar = new QHBoxLayout;
    statusBar->addWidget(status1_, 1);
    statusBar->addWidget(status2_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(del);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    layout->addLayout(statusBar);

    connect(grid_, &QTableWidget::itemSelectionChanged, this, &SqlBrowseWindow::onSelectionChanged);
    connect(grid_, &QTableWidget::itemChanged, this, &SqlBrowseWindow::onItemChanged);
    fill();
}

QString SqlBrowseWindow::status1() const {
    return status1_->text();
}
QString SqlBrowseWindow::status2() const {
    return status2_->text();
}

void SqlBrowseWindow::fill() {
    std::string name = quoteName(table_);
    // An unusable table name ends the fill with a message in the status bar and nothing read.
    if (name.empty()) {
        status1_->setText(q(" Érvénytelen táblanév: " + table_));
        return;
    }
    std::string sql = "select * from " + name + " limit 0,5000";
    status1_->setText(q(" " + sql));
    QueryResult r = SQL(sql);
    if (r.NetErr()) return;  // the grid stays as it was

    // Raised before clear() so the itemChanged signals sent while cells are created are ignored by
    // onItemChanged.
    filling_ = true;
    grid_->clear();
    grid_->setRowCount(0);
    grid_->setColumnCount(r.FCount());
    idColumn_ = -1;
    QStringList heads;
    for (int c = 1; c <= r.FCount(); ++c) {
        std::string fname = r.FieldName(c);
        heads << q(fname);
        // Planned width is 6 points per character of the wider of field length and name, capped at
        // 250: length 10 named "Megnevezes" gives 60, length 60 gives 250 instead of 360.
        int chars = std::max<int>(r.FieldLen(c), static_cast<int>(fname.size()));
        grid_->setColumnWidth(c - 1, std::min(250, 6 * chars));
        // The first column whose lowercased name is "id" becomes the key; later matches are
        // ignored.
        if (idColumn_ < 0 && tlv::utf8Lower(fname) == "id") idColumn_ = c - 1;
    }
    grid_->setHorizontalHeaderLabels(heads);
    // Without an Id column, column 0 supplies the stored key, although no cell is editable then.
    int keyCol = idColumn_ >= 0 ? idColumn_ : 0;
    for (const Row& row : r.rows()) {
        // Rows whose first field is blank are left out, so the record count shown later counts
        // only the rows displayed.
        if (row.FieldGet(1).empty() && row.FieldGet(1).isText()) continue;
        if (row.FieldGet(1).trimmed().empty()) continue;
        int at = grid_->rowCount();
        grid_->insertRow(at);
        for (int c = 1; c <= r.FCount(); ++c) {
            Value v = row.FieldGet(c);
            // Text is shown without its fill: blanks in a cell only hide what was typed.
            std::string shown = v.isText() ? tlv::rtrim(AUTOCONVERT(v)) : AUTOCONVERT(v);
            auto* item = new QTableWidgetItem(q(shown));
            // Only the first letter of the field type is used: C and M columns align left, all
            // others right.
            char type = r.FieldType(c)[0];
            item->setTextAlignment(Qt::AlignVCenter |
                                   (type == 'C' || type == 'M' ? Qt::AlignLeft : Qt::AlignRight));
            Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            // The key is never edited, and without a key no row can be addressed.
            if (idColumn_ >= 0 && c - 1 != idColumn_) flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            item->setData(kKeyRole, q(row.FieldGet(keyCol + 1).trimmed()));
            item->setData(Qt::UserRole, q(shown));  // value before any edit
            grid_->setItem(at, c - 1, item);
        }
    }
    // 6 points a character was sized for the old font; never cut what the cells hold.
    for (int c = 0; c < grid_->columnCount(); ++c) {
        int planned = grid_->columnWidth(c);
        grid_->resizeColumnToContents(c);
        int need = grid_->columnWidth(c);
        // Example: planned 60 and contents need 90 gives 90; contents need 40 keeps 60; contents
        // need 400 gives 250.
        grid_->setColumnWidth(c, need > planned ? std::min(250, need) : planned);
    }
    filling_ = false;
    status2_->setText(q(" Rekord: " + std::to_string(grid_->rowCount())));
}

void SqlBrowseWindow::onSelectionChanged() {
    int row = grid_->currentRow();
    // Shows the 1-based position of the current row, replacing the row count that fill() put
    // there.
    if (row >= 0) status2_->setText(q(" Rekord: " + std::to_string(row + 1)));
}

void SqlBrowseWindow::onItemChanged(QTableWidgetItem* item) {
    // Changes made by fill or by a restore are not written back, and neither are edits to the key
    // column or to a table without Id.
    if (filling_ || !item || idColumn_ < 0 || item->column() == idColumn_) return;
    std::string column = grid_->horizontalHeaderItem(item->column())->text().toStdString();
    std::string key = item->data(kKeyRole).toString().toStdString();
    // The value and the key fill the statement's two ? placeholders in that order.
    std::string value = AUTOCONVERT(Value(item->text().toStdString()));
    std::string sql =
        sqlf("UPDATE " + quoteName(table_) + " SET " + quoteName(column) + " = ? WHERE Id = ?",
             value, key);
    status1_->setText(q(" " + sql));
    QueryResult r = SQL(sql);
    // Raised so the setText and setData below do not re-enter onItemChanged and send another
    // UPDATE.
    filling_ = true;
    if (r.NetErr()) {
        // The database kept the old value: so does the grid.
        item->setText(item->data(Qt::UserRole).toString());
        ui::error("Sikertelen módosítás: " + r.Error());
    } else {
        // The accepted text becomes the value to restore if a later edit of this cell fails.
        item->setData(Qt::UserRole, item->text());
    }
    filling_ = false;
}

void SqlBrowseWindow::deleteRow() {
    ItemViewRows rows(grid_);
    DELETE_RECORD(table_, rows, 5);
}

void SQL_BROWSE(const std::string& table) {
    // Opened without a parent; exec() blocks until the window is closed.
    SqlBrowseWindow w(table);
    w.exec();
}

}  // namespace data
