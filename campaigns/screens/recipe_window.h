#pragma once
// Form_Recept: the recipe editor of a promotional bundle. The recipe grid on the left (the
// three discount amounts editable in place), the price list on the right (a double click
// adds a component), and the buttons "Töröl", "Nyomtat", "Ment és kilép" and "Kilép".
// Nothing reaches the database before "Ment és kilép", which rewrites the recipe whole.
#include <QDialog>
#include <string>
#include <vector>

#include "common/row_id.h"
#include "campaigns/recipe.h"

class QLineEdit;
class QTableWidget;
class QToolButton;

namespace ui {
class GridWidget;
}

namespace campaigns {

class RecipeWindow : public QDialog {
    Q_OBJECT
  public:
    // Columns of Grid_Recept (0-based).
    enum Column { ColId, ColNev, ColFt, ColAkcios, ColDuo, ColTrio };

    RecipeWindow(long long focikk, const std::string& bundleName, QWidget* parent = nullptr);

    QTableWidget* recipeGrid() const { return recipe_; }
    ui::GridWidget* productGrid() const { return products_; }
    QLineEdit* search() const { return search_; }
    // The products listed in Grid_Cikk, in the order shown.
    const std::vector<Product>& shownProducts() const { return shown_; }

  public slots:
    void fillRecipe();
    void fillProducts();
    // Double click on the price list: the product joins the recipe with no discounts.
    void addProduct(int productRow);
    void onTorol();
    void onNyomtat();
    void onMentEsKilep();
    void onKilep();
    // Esc and the window's close button: closes only when the clerk confirms.
    void reject() override;

  private:
    void appendLine(const RecipeLine& l);
    // The grid's rows as recipe lines; false (after a message) when an amount is bad.
    bool gridLines(std::vector<RecipeLine>& out, bool strict);
    bool confirmClose();

    long long focikk_;
    std::string bundleName_;
    bool recipeLoaded_ = false;  // a recipe that could not be read is never overwritten
    QTableWidget* recipe_ = nullptr;
    ui::GridWidget* products_ = nullptr;
    QLineEdit* search_ = nullptr;
    std::vector<Product> shown_;
};

// Opens the recipe editor of a bundle (modal); the price list's "Akciók" button calls it.
void AKCIORECEPT(QWidget* parent, tlv::RowId productId);

}  // namespace campaigns
