/*
 * Shows a GridModel in a Qt table. GridTableModel reads cells, alignment and layered colours
 * straight from the model and turns the model's change reports into Qt model signals; GridWidget
 * owns the model, its Qt adapter and the view settings. Header clicks become sorting, and
 * double-clicks and Enter become cellActivated. Every model reset re-applies the column widths.
 * CellGridWindow puts a GridWidget in cell navigation between a button row and a hint, for screens
 * that subclass it.
 */
#include "ui/grid_widget.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_helpers.h"

namespace ui {

namespace {
Qt::Alignment toQt(GridAlign a) {
    switch (a) {
        case GridAlign::Right:
            // Every alignment is also centred vertically; Left falls through to the return below.
            return Qt::AlignRight | Qt::AlignVCenter;
        case GridAlign::Center:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case GridAlign::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}
}  // namespace

GridTableModel::GridTableModel(GridModel& model, QObject* parent)
    : QAbstractTableModel(parent), m_(model) {
    // The model has one listener slot, so this adapter replaces any listener set before it.
    m_.setListener([this](GridModel::Change c, int first, int last) {
        switch (c) {
            case GridModel::Change::Reset:
                beginResetModel();
                endResetModel();
                break;
            case GridModel::Change::RowsInserted:
                // The model already holds the rows; announce them after the fact.
                beginInsertRows({}, first, last);
                endInsertRows();
                break;
            case GridModel::Change::RowsRemoved:
                // A removal is announced as a full reset, because the row is already gone from the
                // model.
                beginResetModel();
                endResetModel();
                break;
            case GridModel::Change::CellsChanged:
                // std::max keeps the last column index at 0 when there are no columns.
                emit dataChanged(index(first, 0), index(last, std::max(0, m_.columnCount() - 1)));
                break;
        }
    });
}

GridTableModel::~GridTableModel() {
    // Unhooks the listener so the model no longer calls into this destroyed adapter.
    m_.setListener({});
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has rows and columns.
    return parent.isValid() ? 0 : m_.rowCount();
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_.columnCount();
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    int r = index.row(), c = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromStdString(m_.cell(r, c));
        case Qt::TextAlignmentRole:
            // The index is valid here, so c is within the column list.
            return QVariant::fromValue(toQt(m_.columns()[c].align));
        case Qt::ForegroundRole:
            if (auto fg = m_.colors(r, c).fg) return QBrush(QColor(fg->r, fg->g, fg->b));
            return {};
        case Qt::BackgroundRole:
            if (auto bg = m_.colors(r, c).bg) return QBrush(QColor(bg->r, bg->g, bg->b));
            return {};
        default:
            return {};
    }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= m_.columnCount()) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(m_.columns()[section].title);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(toQt(m_.columns()[section].align));
    return {};
}

GridWidget::GridWidget(QWidget* parent) : QTableView(parent) {
    qt_ = new GridTableModel(model_, this);
    setModel(qt_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid is read-only: Enter and double-click only raise cellActivated.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSortIndicatorShown(false);
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { emit cellActivated(i.row(), i.column()); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur, const QModelIndex&) {
                emit currentCellChanged(cur.isValid() ? cur.row() : -1,
                                        cur.isValid() ? cur.column() : -1);
            });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (!sortable_) return;
        // Clicking the sorted column again flips the direction; any other column starts ascending.
        sortBy(col, col == sortColumn_ ? !sortAscending_ : true);
    });
    // Each reset re-applies the widths from the column list. Resets come from new columns, new
    // rows, clear, a sort or a removal.
    connect(qt_, &QAbstractItemModel::modelReset, this, [this] { applyWidths(); });
}

GridWidget::~GridWidget() {
    // The Qt model listens to model_, which dies before the children do.
    setModel(nullptr);
    delete qt_;
}

void GridWidget::setColumns(std::vector<GridColumn> columns) {
    model_.setColumns(std::move(columns));
    applyWidths();
}

void GridWidget::applyWidths() {
    for (int c = 0; c < model_.columnCount(); ++c) setColumnWidth(c, model_.columns()[c].width);
}

void GridWidget::setCellNavigation(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

void GridWidget::setSortable(bool on) {
    sortable_ = on;
    horizontalHeader()->setSectionsClickable(on);
    horizontalHeader()->setSortIndicatorShown(on);
}

void GridWidget::sortBy(int column, bool ascending) {
    // A column out of range changes neither the sort state nor the rows.
    if (column < 0 || column >= model_.columnCount()) return;
    sortColumn_ = column;
    sortAscending_ = ascending;
    model_.sortRows(column, ascending, gridLess);
    horizontalHeader()->setSortIndicator(column,
                                         ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

int GridWidget::currentRow() const {
    QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

int GridWidget::currentColumn() const {
    QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

void GridWidget::setCurrentCell(int row, int column) {
    QModelIndex i = qt_->index(row, column);
    // A row or column outside the model gives an invalid index, and the call is ignored.
    if (!i.isValid()) return;
    setCurrentIndex(i);
    scrollTo(i);
}

void GridWidget::keyPressEvent(QKeyEvent* e) {
    // Enter with a current cell is consumed as an activation. Without a current cell, Enter goes
    // to QTableView as usual.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit cellActivated(currentRow(), currentColumn());
        return;
    }
    QTableView::keyPressEvent(e);
}

CellGridWindow::CellGridWindow(const CellGridSetup& setup, QWidget* parent) : QDialog(parent) {
    setObjectName(q(setup.form));
    setWindowTitle(q(setup.title));
    resize(setup.width, setup.height);
    setModal(true);
    if (setup.background)
        applyBackground(this, *setup.background);
    else
        applyBackground(this);

    auto* uj = new QPushButton(q(setup.newText), this);
    uj->setObjectName("Button_Uj");
    // With autoDefault off, these buttons do not become the dialog's default button for Enter.
    uj->setAutoDefault(false);
    auto* kilep = new QPushButton("ESC Kilép", this);
    kilep->setObjectName("Button_Kilep");
    kilep->setAutoDefault(false);
    connect(uj, &QPushButton::clicked, this, [this] { onNew(); });
    connect(kilep, &QPushButton::clicked, this, &QDialog::reject);
    auto* top = new QHBoxLayout;
    top->addWidget(uj);
    top->addStretch();
    top->addWidget(kilep);

    grid_ = new GridWidget(this);
    grid_->setObjectName("Grid1");
    grid_->setCellNavigation(true);
    grid_->horizontalHeader()->setMinimumSectionSize(1);  // a hidden column is 1 pixel wide
    grid_->setColumns(setup.columns);
    connect(grid_, &GridWidget::cellActivated, this,
            [this](int row, int column) { onCellActivated(row, column); });

    auto* hint = new QLabel(q(setup.hint), this);
    hint->setObjectName("Label_Hint");
    if (const auto& c = setup.hintColour)
        hint->setStyleSheet(
            QString("color: rgb(%1,%2,%3); font-weight: bold;").arg(c->r).arg(c->g).arg(c->b));

    layout_ = new QVBoxLayout(this);
    layout_->addLayout(top);
    // Stretch factor 1 gives the grid all the spare height.
    layout_->addWidget(grid_, 1);
    layout_->addWidget(hint);
}

void CellGridWindow::addUnderGrid(QLayout* row) {
    // Each row goes directly under the grid, above rows added earlier: adding A and then B gives
    // grid, B, A, hint.
    layout_->insertLayout(layout_->indexOf(grid_) + 1, row);
}

}  // namespace ui
