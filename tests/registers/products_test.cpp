/*
 * These tests check the product register: a grid filled from the products table, filtered and
 * sorted by a ProductListState, with mode codes presetting the group filter. The state is kept in
 * QSettings, which the fixture points at a temporary home. The Products fixture seeds six products
 * and reads back column 0 (the ids) to check order and filtering. ProductWindow ties the same
 * state to its widgets and stores it when the window goes away. The editor's load and save
 * functions turn Record values into typed columns.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "registers/products.h"
#include "registers/references.h"
#include "registers/screens/product_window.h"
#include "ui/field_editor_window.h"
#include "ui/qt_helpers.h"
#include "tests/registers/registers_fixtures.h"
#include "ui/grid_widget.h"

namespace {

using registers::ProductListState;
using registers::Record;
using V = std::vector<std::string>;

class Products : public regtest::RegistersTest {
  protected:
    // Groups are 1, 2, 2, 4, 4 and 0. Product 3 is inactive (status 0), and product 6 alone is in
    // group 0 with nature OTHER.
    void fillProducts() {
        exec(
            "INSERT INTO products (id, csoport, nev, itj, afa, me, ft, status, "
            "NavLineNatureIndicator) VALUES "
            "(1,1,'Alapcsomag','64.20.30',27,'hó',3990,1,'SERVICE'),"
            "(2,2,'Internet 100','61.10.11',27,'hó',5990,1,'SERVICE'),"
            "(3,2,'Internet 30 (régi)','61.10.11',27,'hó',2990,0,'SERVICE'),"
            "(4,4,'Telefon alapdíj','61.10.12',27,'hó',1490,1,'SERVICE'),"
            "(5,4,'Telefon 50% kedvezmény','61.10.12',27,'hó',1990,1,'SERVICE'),"
            "(6,0,'Bekötési díj','43.21.10',27,'alkalom',10000,1,'OTHER')");
    }
    // activeOnly is cleared so the inactive product 3 is listed too.
    static ProductListState all(int sort = registers::kProductDefaultSort) {
        ProductListState st;
        st.activeOnly = false;
        st.sort = sort;
        return st;
    }
    V ids(const ProductListState& st) {
        ui::GridModel m;
        m.setColumns(registers::productColumns());
        EXPECT_TRUE(registers::fillProducts(m, st));
        return column(m, 0);
    }
};

// Each mode code maps to a filter value, and an empty or unknown code returns the fallback passed
// in, 7 here.
TEST_F(Products, ModesPresetTheGroupFilter) {
    struct Case {
        const char* mode;
        int expected;
    } cases[] = {{"TLV", 2},   {"INT", 3}, {"TEL", 5}, {"AKC", 9},
                 {"DIGI", 10}, {"ALL", 1}, {"", 7},    {"XYZ", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(registers::presetGroupFilter(c.mode, 7), c.expected) << c.mode;
}

// Each sort choice is checked by the order the rows come back in, not by its SQL text; an
// unknown choice falls back to group + name.
TEST_F(Products, SortChoicesOrderTheRowsAndNameThemselvesInTheTitle) {
    fillProducts();
    struct Case {
        int sort;
        V order;
        const char* words;
    } cases[] = {{1, {"1", "2", "3", "4", "5", "6"}, "Id szerint"},
                 {2, {"6", "1", "2", "3", "5", "4"}, "Csoport+Név szerint"},
                 {7, {"4", "5", "3", "1", "2", "6"}, "Ft szerint"},
                 {0, {"6", "1", "2", "3", "5", "4"}, "Csoport+Név szerint"},
                 {15, {"6", "1", "2", "3", "5", "4"}, "Csoport+Név szerint"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ids(all(c.sort)), c.order) << c.sort;
        EXPECT_EQ(registers::productSortWords(c.sort), c.words) << c.sort;
    }
    // By the nature indicator: the one "OTHER" before the "SERVICE" rows.
    EXPECT_EQ(ids(all(14)).front(), "6");
    EXPECT_EQ(registers::productSortWords(14), "NavLineNatureIndicator szerint");
    EXPECT_EQ(registers::productListTitle(7), "Termékek - Növekvő rendezés: Ft szerint");
}

TEST_F(Products, ListFiltersSortsAndShowsGroupNames) {
    fillProducts();
    EXPECT_EQ(ids(all(1)), V({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(ids(all(7)), V({"4", "5", "3", "1", "2", "6"}));  // by price
    ProductListState st = all(1);
    // "net" is matched anywhere in the name, and with activeOnly set the inactive "Internet 30"
    // drops out, leaving only product 2.
    st.search = "net";
    st.activeOnly = true;
    EXPECT_EQ(ids(st), V{"2"});
    st.search = "50%";  // a percent sign is searched for
    EXPECT_EQ(ids(st), V{"5"});
    // A lone quote finds nothing, and the fill still succeeds because ids() expects it to.
    st.search = "'";
    EXPECT_EQ(ids(st), V{});
    st.search.clear();
    // From these cases, filter value 5 selects group 4 and 1 means all groups.
    st.groupFilter = 5;  // "Telefon": group 4
    EXPECT_EQ(ids(st), V({"4", "5"}));

    ui::GridModel m;
    m.setColumns(registers::productColumns());
    registers::fillProducts(m, all(1));
    // Column 1 holds the group name, column 6 the price and column 8 the number of fee items using
    // the product.
    EXPECT_EQ(m.cell(0, 1), "Kábeltévé");
    EXPECT_EQ(m.cell(5, 1), "Kábeltévé");  // group 0 shows the first group's name
    EXPECT_EQ(m.cell(0, 6), "3990");
    EXPECT_EQ(m.cell(0, 8), "0");  // no fee items yet: nobody uses it
}

TEST_F(Products, DarabCountsFeeItemsWithALeftJoin) {
    standIns();
    fillProducts();
    // Product 2 is used by three rates and product 4 by one. The left join still lists unused
    // products with 0, and sort 9 puts product 2, with the highest count, last.
    exec("INSERT INTO rates (product_id) VALUES (2),(2),(2),(4)");
    ui::GridModel m;
    m.setColumns(registers::productColumns());
    registers::fillProducts(m, all(1));
    EXPECT_EQ(column(m, 8), V({"0", "3", "0", "1", "0", "0"}));
    EXPECT_EQ(ids(all(9)).back(), "2");

    // A product used by fee items is not deleted.
    EXPECT_EQ(registers::deleteRefusal("products", "2"),
              "A terméket díjtétel használja, nem törölhető!");
    EXPECT_EQ(registers::deleteRefusal("products", "3"), "");
}

TEST_F(Products, SettingsAreKeptAndOutOfRangeValuesFallBack) {
    ProductListState st;
    st.search = "net";
    st.groupFilter = 3;
    st.sort = 7;
    registers::saveProductSettings(st);
    ProductListState back = registers::loadProductSettings();
    EXPECT_EQ(back.search, "net");
    EXPECT_EQ(back.groupFilter, 3);
    EXPECT_EQ(back.sort, 7);

    QSettings s("Dorvik", "TLV");
    s.setValue("Cikk_List_SelectGroupFilter", 99);
    s.setValue("Cikk_SQL_ORDER_BY", "abc");
    // A stored group filter of 99 falls back to 1, and a sort that is not a number, or 0, falls
    // back to 2 (group+name).
    back = registers::loadProductSettings();
    EXPECT_EQ(back.groupFilter, 1);
    EXPECT_EQ(back.sort, 2);
    s.setValue("Cikk_SQL_ORDER_BY", 0);
    EXPECT_EQ(registers::loadProductSettings().sort, 2);
}

TEST_F(Products, WindowAppliesModeHeaderSortAndReset) {
    fillProducts();
    {
        // Mode TEL gives filter 5, which the combo shows as index 4. Only the two Telefon products
        // are listed, by name: 5 before 4.
        registers::ProductWindow w("TEL");
        EXPECT_EQ(w.groupFilter()->currentIndex(), 4);
        EXPECT_EQ(w.windowTitle().toStdString(),
                  "Termékek - Növekvő rendezés: Csoport+Név szerint");
        EXPECT_EQ(column(w.grid()->model(), 0), V({"5", "4"}));
        // Clicking header 6 switches to price order, turning 5, 4 into 4, 5, and the title names
        // the new sort.
        w.onHeaderClicked(6);  // "B Ft"
        EXPECT_EQ(w.windowTitle().toStdString(), "Termékek - Növekvő rendezés: Ft szerint");
        EXPECT_EQ(column(w.grid()->model(), 0), V({"4", "5"}));
    }
    QSettings s("Dorvik", "TLV");
    EXPECT_EQ(s.value("Cikk_List_SelectGroupFilter").toInt(), 5);
    EXPECT_EQ(s.value("Cikk_SQL_ORDER_BY").toInt(), 7);
    {
        // With no mode the window takes the filter and the sort the previous window stored. Reset
        // then ticks active-only, clears the search and the group filter, keeps the price sort and
        // drops the inactive product 3.
        registers::ProductWindow w;  // no mode: the stored filter and order
        EXPECT_EQ(w.groupFilter()->currentIndex(), 4);
        EXPECT_EQ(w.windowTitle().toStdString(), "Termékek - Növekvő rendezés: Ft szerint");
        w.searchBox()->setText("alap");
        EXPECT_EQ(column(w.grid()->model(), 0), V{"4"});
        w.onReset();
        EXPECT_TRUE(w.statusBox()->isChecked());
        EXPECT_EQ(w.groupFilter()->currentIndex(), 0);
        EXPECT_EQ(column(w.grid()->model(), 0), V({"4", "5", "1", "2", "6"}));
    }
    EXPECT_EQ(s.value("Cikk_cSearch").toString().toStdString(), "");
    EXPECT_EQ(s.value("Cikk_List_SelectGroupFilter").toInt(), 1);
}

TEST_F(Products, PickAndPromotionsButton) {
    fillProducts();
    registers::ProductWindow w("ALL");
    // Sorting by id makes row 1 product 2. Without a promotion editor a message is shown; with
    // one, the editor is called with that id.
    w.onHeaderClicked(0);
    w.grid()->setCurrentCell(1, 0);
    registers::setPromotionEditor({});
    w.onPromotions();
    EXPECT_TRUE(rec.saw("Az akciós recept szerkesztő nem érhető el."));
    long long opened = 0;
    registers::setPromotionEditor([&](QWidget*, long long id) { opened = id; });
    w.onPromotions();
    EXPECT_EQ(opened, 2);
    registers::setPromotionEditor({});
    w.onPick();
    // Pick returns every column of the row: 14 values, the name at index 2 and the nature
    // indicator at index 13.
    ASSERT_EQ(w.picked().size(), 14u);
    EXPECT_EQ(w.picked()[2], "Internet 100");
    EXPECT_EQ(w.picked()[13], "SERVICE");
}

TEST_F(Products, EditorSavesNumbersNullAndKeepsAnUnknownUnit) {
    fillProducts();
    // A new record starts as active with unit "db", and saving is refused until the ITJ number is
    // filled.
    Record r = registers::loadProduct("");
    EXPECT_EQ(r["status"], "1");
    EXPECT_EQ(r["me"], "db");
    r["nev"] = "Kábelnet 500";
    EXPECT_FALSE(registers::saveProduct("", r).ok);
    EXPECT_TRUE(rec.saw("Adjon meg ITJ/Szj számot!"));

    r["itj"] = "61.10.11";
    r["csoport"] = "2";
    r["ft"] = "8990";
    r["afa"] = "";                   // empty numbers are 0
    r["channels_package_id"] = "0";  // 0 is NULL
    registers::SaveResult s = registers::saveProduct("", r);
    ASSERT_TRUE(s.ok);
    // An empty afa is stored as 0, channels_package_id 0 as NULL, and the price with two decimals.
    EXPECT_EQ(scalar("SELECT CONCAT_WS('/', csoport, afa, ft, status, akcios_utod_id, "
                     "IFNULL(channels_package_id,'NULL')) FROM products WHERE id=" +
                     s.id),
              "2/0/8990.00/1/0/NULL");
    r = registers::loadProduct(s.id);
    r["channels_package_id"] = "12";
    ASSERT_TRUE(registers::saveProduct(s.id, r).ok);
    EXPECT_EQ(scalar("SELECT channels_package_id FROM products WHERE id=" + s.id), "12");

    // Text in a number field is refused; a statement the server refuses keeps the editor
    // open with the server's message.
    rec.clear();
    r["ft"] = "sok";
    EXPECT_FALSE(registers::saveProduct(s.id, r).ok);
    EXPECT_EQ(rec.messages(), V{"\"B Összeg\": ide csak számot írhatsz!"});
    // 99999999999 exceeds the largest DECIMAL(12,2) value, 9999999999.99, so the server refuses it
    // and the window stays open with the server's message.
    r["ft"] = "99999999999";  // past DECIMAL(12,2)
    rec.clear();
    ui::FieldEditorWindow w(registers::productFields(), s.id, r, registers::saveProduct,
                                      "Módosít");
    w.show();
    w.onOk();
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_NE(rec.messages()[0].find("Out of range"), std::string::npos) << rec.messages()[0];

    // A unit missing from the list shows no selection and is saved unchanged.
    exec("UPDATE products SET me = 'perc' WHERE id = 1");
    ui::FieldEditorWindow e(registers::productFields(), "1", registers::loadProduct("1"),
                                      registers::saveProduct, "Módosít");
    // "perc" is not in the unit list, so the combo shows no selection (-1), yet saving writes it
    // back unchanged next to the new price.
    EXPECT_EQ(qobject_cast<QComboBox*>(e.fieldWidget("me"))->currentIndex(), -1);
    EXPECT_EQ(qobject_cast<QComboBox*>(e.fieldWidget("csoport"))->currentIndex(), 0);
    e.setValue("ft", "4190");
    e.onOk();
    EXPECT_TRUE(e.result().ok);
    EXPECT_EQ(scalar("SELECT CONCAT(me, '/', ft) FROM products WHERE id=1"), "perc/4190.00");
}

}  // namespace
