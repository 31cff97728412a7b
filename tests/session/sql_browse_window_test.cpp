/*
 * Tests the window that shows one database table in an editable grid. Each test starts from a
 * table bt that SetUp drops and recreates with three rows. Opening the window runs a bounded
 * select, fills the grid and sets two status lines. Changing a cell's text sends an UPDATE keyed
 * on Id; if the server refuses it, the old text is put back and a notice is recorded. Deleting
 * asks a question first and removes both the grid row and the table row.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>

#include "session/screens/sql_browse_window.h"
#include "tests/data/sql_fixture.h"

namespace {

// Every test gets the same three rows. Id is the primary key, db is numeric so a text edit can be
// refused, and nap is nullable so a set date and NULL dates sit side by side.
class SqlBrowse : public SqlTest {
  protected:
    void SetUp() override {
        SqlTest::SetUp();
        ASSERT_FALSE(data::SQL("DROP TABLE IF EXISTS bt").NetErr());
        ASSERT_FALSE(data::SQL("CREATE TABLE bt (Id INT PRIMARY KEY, nev VARCHAR(20), db INT, "
                               "nap DATE NULL)")
                         .NetErr());
        ASSERT_FALSE(data::SQL("INSERT INTO bt VALUES (1,'Győr',5,'2024-01-31'),(2,'Pécs',7,NULL),"
                               "(3,'Eger',9,NULL)")
                         .NetErr());
    }
    // Precondition: the grid has an item at (r, c).
    static QString cell(QTableWidget* g, int r, int c) { return g->item(r, c)->text(); }
};

}  // namespace

TEST_F(SqlBrowse, FillsTheGridFromTheTable) {
    data::SqlBrowseWindow w("bt");
    QTableWidget* g = w.findChild<QTableWidget*>("Grid_Data");
    ASSERT_TRUE(g);
    EXPECT_EQ(w.objectName(), "Win_1");
    EXPECT_EQ(w.windowTitle(), "Szerkeszt");
    EXPECT_EQ(w.status1(), " select * from `bt` limit 0,5000");
    EXPECT_EQ(w.status2(), " Rekord: 3");
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->horizontalHeaderItem(1)->text(), "nev");
    // The width follows the declared VARCHAR(20) length at 6 per character.
    EXPECT_EQ(g->columnWidth(1), 6 * 20);
    EXPECT_EQ(cell(g, 0, 1), "Győr");
    // The stored 2024-01-31 is shown as year.month.day with dots.
    EXPECT_EQ(cell(g, 0, 3), "2024.01.31");
    EXPECT_TRUE(g->item(0, 2)->textAlignment() & Qt::AlignRight);
    EXPECT_TRUE(g->item(0, 1)->textAlignment() & Qt::AlignLeft);
    EXPECT_FALSE(g->item(0, 0)->flags() & Qt::ItemIsEditable);  // the key
    EXPECT_TRUE(g->item(0, 1)->flags() & Qt::ItemIsEditable);

    // A name that is not a plain table name is not sent.
    sent.clear();
    // The semicolon and spaces make this more than a plain table name, so building the window must
    // send no statement at all.
    data::SqlBrowseWindow bad("bt; DROP TABLE bt");
    EXPECT_TRUE(sent.empty());
}

TEST_F(SqlBrowse, EditsAreWrittenAndFailedOnesUndone) {
    data::SqlBrowseWindow w("bt");
    QTableWidget* g = w.grid();
    g->item(1, 1)->setText("O'Neil");
    // The apostrophe is escaped with a backslash in the statement, and the key is compared as a
    // quoted value.
    EXPECT_EQ(w.status1(), " UPDATE `bt` SET `nev` = 'O\\'Neil' WHERE Id = '2'");
    EXPECT_EQ(data::SQL("SELECT nev FROM bt WHERE Id=2").FieldGet("nev").trimmed(), "O'Neil");

    g->item(2, 2)->setText("sok");  // not a number: the server refuses it
    EXPECT_EQ(cell(g, 2, 2), "9");
    EXPECT_EQ(data::SQL("SELECT db FROM bt WHERE Id=3").FieldGet("db").toInt(), 9);
    ASSERT_FALSE(notes.messages().empty());
    EXPECT_EQ(notes.messages().back().rfind("Sikertelen módosítás: ", 0), 0u);
}

TEST_F(SqlBrowse, DeleteButtonRemovesTheSelectedRow) {
    data::SqlBrowseWindow w("bt");
    QTableWidget* g = w.grid();
    g->selectRow(2);
    notes.answer(true);
    w.deleteRow();
    // The question joins column 1's value with the text of a column 5 that this table lacks, which
    // comes out empty.
    EXPECT_EQ(notes.questions().back(), "Törlöd: 3  ???");  // column 5 does not exist here
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM bt").FieldGet("n").toInt(), 2);
}
