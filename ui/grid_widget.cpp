#include "ui/grid_widget.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QKeyEvent>

namespace ui {

namespace {
Qt::Alignment toQt(GridAlign a) {
    switch (a) {
        case GridAlign::Right:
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
                beginResetModel();
                endResetModel();
                break;
            case GridModel::Change::CellsChanged:
                emit dataChanged(index(first, 0), index(last, std::max(0, m_.columnCount() - 1)));
                break;
        }
    });
}

GridTableModel::~GridTableModel() {
    m_.setListener({});
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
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
        sortBy(col, col == sortColumn_ ? !sortAscending_ : true);
    });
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
    if (!i.isValid()) return;
    setCurrentIndex(i);
    scrollTo(i);
}

void GridWidget::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit cellActivated(currentRow(), currentColumn());
        return;
    }
    QTableView::keyPressEvent(e);
}

}  // namespace ui
