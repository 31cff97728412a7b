// The grid every screen uses: data, colours, navigation and sorting on request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/grid_widget.h"

using namespace ui;

namespace {

std::vector<std::string> column(const GridModel& m, int c) {
    std::vector<std::string> out;
    for (int r = 0; r < m.rowCount(); ++r) out.push_back(m.cell(r, c));
    return out;
}

TEST(GridModel, RowsFitColumnsAndColoursLayer) {
    GridModel m;
    m.setColumns({{"Id", 60, GridAlign::Right}, {"Név", 150}});
    m.addRow({"1", "Szeged", "extra"});
    m.addRow({"2"});
    EXPECT_EQ(m.row(0), (std::vector<std::string>{"1", "Szeged"}));
    EXPECT_EQ(m.row(1), (std::vector<std::string>{"2", ""}));
    EXPECT_EQ(m.cell(5, 0), "");

    const tlv::Rgb red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
    m.setColumnColors(0, {red, std::nullopt});
    m.setColumnColors(1, {blue, std::nullopt});
    m.setRowColors(1, {std::nullopt, tlv::Rgb{255, 255, 128}});
    m.setCellColors(1, 1, {black, std::nullopt});
    EXPECT_EQ(m.colors(0, 0).fg->r, 255);
    EXPECT_FALSE(m.colors(0, 0).bg);
    EXPECT_EQ(m.colors(1, 1).fg->b, 0);  // the cell's own beats the column's
    EXPECT_EQ(m.colors(1, 1).bg->g, 255);
    EXPECT_EQ(m.colors(1, 0).fg->r, 255);

    // Colours travel with their row when sorting.
    m.sortRows(0, false, gridLess);
    EXPECT_EQ(column(m, 0), (std::vector<std::string>{"2", "1"}));
    EXPECT_TRUE(m.colors(0, 0).bg);
    EXPECT_FALSE(m.colors(1, 0).bg);
}

TEST(GridModel, SortsNumbersByValueAndNamesTheHungarianWay) {
    struct Case {
        std::vector<std::string> in, out;
    };
    const Case cases[] = {
        {{"        305", "          7", "         12"},
         {"          7", "         12", "        305"}},
        {{"1 234", "999", "-5"}, {"-5", "999", "1 234"}},
        {{"Ödön", "Olga", "Ábel", "Zoltán", "Adél", "őz", "ól"},
         {"Ábel", "Adél", "ól", "Olga", "Ödön", "őz", "Zoltán"}},
        {{"ub", "üa", "ua"}, {"ua", "ub", "üa"}},
    };
    for (const Case& c : cases) {
        GridModel m;
        m.setColumns({{"X", 50}});
        for (const auto& v : c.in) m.addRow({v});
        m.sortRows(0, true, gridLess);
        EXPECT_EQ(column(m, 0), c.out);
    }
}

TEST(GridWidget, ShowsModelAndSortsOnlyWhenAsked) {
    GridWidget g;
    g.setObjectName("Grid1");
    g.setColumns({{"Id", 70, GridAlign::Right}, {"Név", 230}});
    g.model().addRow({"3", "Cegléd"});
    g.model().addRow({"1", "Békés"});
    g.model().addRow({"2", "Ártánd"});
    g.model().setCellColors(0, 1, {tlv::Rgb{255, 0, 0}, std::nullopt});
    g.resize(400, 300);
    g.show();

    QAbstractItemModel* qm = g.QTableView::model();
    EXPECT_EQ(qm->rowCount(), 3);
    EXPECT_EQ(qm->headerData(1, Qt::Horizontal).toString(), QString("Név"));
    EXPECT_EQ(g.columnWidth(1), 230);
    EXPECT_EQ(qm->data(qm->index(1, 1)).toString(), QString("Békés"));
    EXPECT_TRUE(qm->data(qm->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
    EXPECT_EQ(qm->data(qm->index(0, 1), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(255, 0, 0));

    // Not sortable: a header click changes nothing.
    emit g.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(g.model().cell(0, 1), "Cegléd");
    g.setSortable(true);
    emit g.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(g.model(), 1), (std::vector<std::string>{"Ártánd", "Békés", "Cegléd"}));
    EXPECT_EQ(qm->data(qm->index(0, 1)).toString(), QString("Ártánd"));
    emit g.horizontalHeader()->sectionClicked(1);  // again: descending
    EXPECT_EQ(g.model().cell(0, 1), "Cegléd");

    // Cell navigation: Enter and double-click report the cell.
    g.setCellNavigation(true);
    std::vector<std::pair<int, int>> activated;
    QObject::connect(&g, &GridWidget::cellActivated, [&](int r, int c) {
        activated.push_back({r, c});
    });
    g.setCurrentCell(2, 1);
    EXPECT_EQ(g.currentRow(), 2);
    EXPECT_EQ(g.currentColumn(), 1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&g, &enter);
    EXPECT_EQ(activated, (std::vector<std::pair<int, int>>{{2, 1}}));

    g.model().removeRow(0);
    g.model().setCell(0, 1, "Dévaványa");
    EXPECT_EQ(qm->rowCount(), 2);
    EXPECT_EQ(qm->data(qm->index(0, 1)).toString(), QString("Dévaványa"));
    g.model().clear();
    EXPECT_EQ(qm->rowCount(), 0);
}

// A screen on the cell-navigation shape: records what the shape hands it.
class CellScreen : public CellGridWindow {
  public:
    explicit CellScreen(const CellGridSetup& g) : CellGridWindow(g) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLineEdit(this));
        addUnderGrid(row);
    }
    void onCellActivated(int row, int column) override { cells.push_back({row, column}); }
    void onNew() override { ++news; }
    std::vector<std::pair<int, int>> cells;
    int news = 0;
};

TEST(CellGridWindow, OneShapeForCellNavigationScreens) {
    CellGridSetup g;
    g.form = "Form_TCsop";
    g.title = "Közterület típusok";
    g.newText = "Új felhasználó";
    g.columns = {{"Választ", 60}, {"Id", 60}, {"Jelszó", 1}};
    CellScreen w(g);
    EXPECT_EQ(w.objectName(), QString("Form_TCsop"));
    EXPECT_EQ(w.windowTitle(), QString("Közterület típusok"));
    EXPECT_EQ(w.findChild<QPushButton*>("Button_Uj")->text(), QString("Új felhasználó"));
    EXPECT_EQ(w.findChild<QLabel*>("Label_Hint")->text(), QString("Dupla kattintás: JAVÍT!"));
    ASSERT_EQ(w.findChild<GridWidget*>("Grid1"), w.grid());
    EXPECT_EQ(w.grid()->selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_EQ(w.grid()->columnWidth(2), 1);  // a hidden column keeps its one pixel

    // The screen's own row sits between the grid and the hint.
    auto* lay = qobject_cast<QVBoxLayout*>(w.layout());
    ASSERT_TRUE(lay);
    const int gridAt = lay->indexOf(w.grid());
    EXPECT_TRUE(lay->itemAt(gridAt + 1)->layout());
    EXPECT_EQ(lay->indexOf(w.findChild<QLabel*>("Label_Hint")), gridAt + 2);

    // The new-record button and Enter on a cell reach the screen; "ESC Kilép" closes.
    w.findChild<QPushButton*>("Button_Uj")->click();
    EXPECT_EQ(w.news, 1);
    w.grid()->model().addRow({"Választ", "7", "-"});
    w.grid()->setCurrentCell(0, 1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.grid(), &enter);
    EXPECT_EQ(w.cells, (std::vector<std::pair<int, int>>{{0, 1}}));
    w.show();
    w.findChild<QPushButton*>("Button_Kilep")->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
