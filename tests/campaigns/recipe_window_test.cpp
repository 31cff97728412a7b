// Form_Recept driven through its handlers: nothing is stored before "Ment és kilép",
// "Kilép" leaves the stored recipe as it was, and the questions read as the clerk sees them.
#include "campaigns/screens/recipe_window.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>

#include "tests/campaigns/recipe_fixtures.h"
#include "ui/grid_widget.h"

using campaigns::RecipeWindow;
using fixtures::RecipeTest;
using V = std::vector<long long>;

namespace {

// A product's row in the shown price list, or -1 when it is not listed; addProduct takes this row
// number.
int productRow(const RecipeWindow& w, long long id) {
    const auto& shown = w.shownProducts();
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].id == id) return static_cast<int>(i);
    return -1;
}

// Text of one recipe grid cell; the item at that cell must exist.
std::string cellText(const RecipeWindow& w, int row, int col) {
    return w.recipeGrid()->item(row, col)->text().toStdString();
}

// B removed with the "Töröl" button, D added twice from the price list.
void editABCtoACDD(RecipeWindow& w, ui::RecordingNotifier& notes, long long D) {
    // Row 1 of A, B, C is B; the yes answer is queued before Töröl asks.
    w.recipeGrid()->setCurrentCell(1, RecipeWindow::ColNev);
    notes.answer(true);
    w.onTorol();
    // D is added twice from its own price list row, which gives A, C, D, D.
    w.addProduct(productRow(w, D));
    w.addProduct(productRow(w, D));
}

}  // namespace

TEST_F(RecipeTest, WindowOpensWithTheStoredRecipeAndThePriceList) {
    storeRecipe(bundle, {A, B, C});
    RecipeWindow w(bundle, "Trió akció");
    EXPECT_EQ(w.objectName(), "Form_Recept");
    EXPECT_EQ(w.windowTitle(), "Trió akció Receptje");
    EXPECT_EQ(w.size(), QSize(990, 650));
    ASSERT_EQ(w.recipeGrid()->rowCount(), 3);
    EXPECT_EQ(cellText(w, 1, RecipeWindow::ColNev), "Bővített TV csomag");
    // 5990.50 shows as "5990.5", and the stored -100 and -300 show as whole numbers.
    EXPECT_EQ(cellText(w, 2, RecipeWindow::ColFt), "5990.5");
    EXPECT_EQ(cellText(w, 2, RecipeWindow::ColAkcios), "-100");
    EXPECT_EQ(cellText(w, 2, RecipeWindow::ColTrio), "-300");
    // Only the amounts are editable.
    EXPECT_FALSE(w.recipeGrid()->item(0, RecipeWindow::ColNev)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(w.recipeGrid()->item(0, RecipeWindow::ColDuo)->flags() & Qt::ItemIsEditable);

    EXPECT_EQ(w.productGrid()->objectName(), "Grid_Cikk");
    // Four rows: the two group 8 bundles and the inactive product are left out.
    EXPECT_EQ(w.productGrid()->model().rowCount(), 4);  // no bundle, no inactive product
    // The search text refilters the price list at once: "net" keeps only Chili net 20M and not the
    // inactive net product.
    w.search()->setText("net");
    ASSERT_EQ(w.productGrid()->model().rowCount(), 1);
    EXPECT_EQ(w.productGrid()->model().cell(0, 1), "Chili net 20M");
}

TEST_F(RecipeTest, KilepAfterEditsLeavesTheStoredRecipeUnchanged) {
    storeRecipe(bundle, {A, B, C});
    RecipeWindow w(bundle, "Trió akció");
    w.show();
    editABCtoACDD(w, notes, D);
    ASSERT_EQ(w.recipeGrid()->rowCount(), 4);
    // After the adds, the current row is the last added line.
    EXPECT_EQ(w.recipeGrid()->currentRow(), 3);

    notes.answer(false);  // "Biztosan bezárod?" no: the window stays
    w.onKilep();
    EXPECT_TRUE(w.isVisible());
    notes.answer(true);
    w.onKilep();
    EXPECT_FALSE(w.isVisible());
    // Closing without saving rejects the dialog.
    EXPECT_EQ(w.result(), QDialog::Rejected);

    // The delete question names the row; the close question comes once for each press of Kilép.
    EXPECT_EQ(notes.questions(),
              (std::vector<std::string>{"Biztosan törlöd?\nNév : Bővített TV csomag",
                                        "Biztosan bezárod?", "Biztosan bezárod?"}));
    for (const auto& e : notes.entries()) {
        if (e.kind == "ask") {
            // Close questions carry the title "Kérdés", the delete question "TÖRLÉS !".
            EXPECT_EQ(e.title, e.text == "Biztosan bezárod?" ? "Kérdés" : "TÖRLÉS !");
        }
    }
    EXPECT_EQ(storedComponents(bundle), (V{A, B, C}));
}

TEST_F(RecipeTest, MentEsKilepStoresTheGridAsShown) {
    storeRecipe(bundle, {A, B, C});
    RecipeWindow w(bundle, "Trió akció");
    w.show();
    editABCtoACDD(w, notes, D);
    EXPECT_EQ(cellText(w, 2, RecipeWindow::ColAkcios), "0");  // a new line has no discounts
    w.recipeGrid()->item(2, RecipeWindow::ColAkcios)->setText("-1500");
    w.recipeGrid()->item(3, RecipeWindow::ColTrio)->setText("-");  // not an amount

    // Row 3's Trio text is refused, so the window stays open and nothing is stored.
    w.onMentEsKilep();
    EXPECT_TRUE(w.isVisible());  // refused: nothing stored, nothing lost
    ASSERT_EQ(notes.messages().size(), 1u);
    EXPECT_EQ(notes.messages()[0],
              "Hibás összeg a(z) \"Trio\" oszlopban: \"-\"\nEgész számot adjon meg (legfeljebb 6 "
              "számjegy), kedvezményt mínusz előjellel.");
    // The refused save makes the faulty line the current row.
    EXPECT_EQ(w.recipeGrid()->currentRow(), 3);
    EXPECT_EQ(storedComponents(bundle), (V{A, B, C}));

    w.recipeGrid()->item(3, RecipeWindow::ColTrio)->setText("-300");
    // The question count before the save shows that a successful save asks nothing.
    const size_t asked = notes.questions().size();
    w.onMentEsKilep();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(notes.questions().size(), asked);  // saving closes without the question
    // The stored order is the grid's, and the edited amounts are stored with it.
    EXPECT_EQ(storedComponents(bundle), (V{A, C, D, D}));
    campaigns::Recipe r = campaigns::readRecipe(bundle);
    EXPECT_EQ(r.lines[2].akcios, tlv::Decimal(-1500));
    EXPECT_EQ(r.lines[3].trio, tlv::Decimal(-300));
}

TEST_F(RecipeTest, TorolAsksForASelectionAndKeepsTheRowOnNo) {
    RecipeWindow w(bundle, "Trió akció");
    // With no row selected, Töröl shows only this message.
    w.onTorol();
    EXPECT_EQ(notes.messages(), (std::vector<std::string>{"Válassz tételt a recept táblában"}));

    w.addProduct(productRow(w, A));
    w.addProduct(productRow(w, B));
    w.recipeGrid()->setCurrentCell(0, RecipeWindow::ColNev);
    notes.answer(false);
    w.onTorol();
    EXPECT_EQ(w.recipeGrid()->rowCount(), 2);
    notes.answer(true);
    w.onTorol();  // the first row goes; the one that is first now is selected
    ASSERT_EQ(w.recipeGrid()->rowCount(), 1);
    // B is now the only row and is selected.
    EXPECT_EQ(cellText(w, 0, RecipeWindow::ColId), std::to_string(B));
    EXPECT_EQ(w.recipeGrid()->currentRow(), 0);
}

TEST_F(RecipeTest, ARecipeThatCouldNotBeReadIsNeverOverwritten) {
    storeRecipe(bundle, {A, B});
    // With the table renamed, the window's read fails while it is built; the name is restored
    // right after, so only that read is affected.
    ASSERT_FALSE(data::SQL("RENAME TABLE akcios TO akcios_away").NetErr());
    std::unique_ptr<RecipeWindow> w = std::make_unique<RecipeWindow>(bundle, "Trió akció");
    ASSERT_FALSE(data::SQL("RENAME TABLE akcios_away TO akcios").NetErr());
    ASSERT_EQ(notes.messages().size(), 1u);
    // The message starts with the SELECT error prefix.
    EXPECT_EQ(notes.messages()[0].rfind("SQL SELECT hiba: ", 0), 0u);

    // The save is refused because the recipe was never read, so an empty grid cannot wipe the
    // stored A and B.
    w->onMentEsKilep();
    EXPECT_EQ(notes.messages().back(), "A tárolt recept nem olvasható be, ezért nem menthető.");
    EXPECT_EQ(storedComponents(bundle), (V{A, B}));
}
