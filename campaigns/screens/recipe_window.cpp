/*
 * Dialog that edits a bundle's recipe, with the recipe lines in the left grid and the products
 * that may be added in the right one. The grid is read once through readRecipe and then changed
 * only in memory: a double-clicked product adds a row, Töröl removes one, and amounts are typed
 * into the three discount columns. "Ment és kilép" reads the grid back through gridLines and
 * saveRecipe rewrites the stored recipe whole. shown_ holds the products behind the right grid so
 * an activated row maps back to its Product.
 */
#include "campaigns/screens/recipe_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/qt_helpers.h"
#include "campaigns/recipe_print.h"
#include "ui/grid_widget.h"
#include "ui/notifier.h"

namespace campaigns {

using ui::q;

namespace {

// The entries are indexed by column number, as the Col constants and gridLines use them, so they
// must stay in grid column order.
const char* const kColumnTitles[] = {"Id", "Név", "Ft", "Akciós", "Duo", "Trio"};
const int kColumnWidths[] = {50, 220, 90, 60, 60, 60};


// The amount cells take what the picture "999999" allows, with a leading minus for a
// discount.
class AmountDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* e = new QLineEdit(parent);
        // Seven characters allow a minus and six digits. The validator also lets an empty cell or
        // a lone "-" through, and parseDiscount in gridLines refuses the lone "-" when saving.
        e->setMaxLength(7);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]{0,6}"), e));
        return e;
    }
};

// A cell is read-only unless editable is set, so the Id, name and price columns cannot be typed
// into.
QTableWidgetItem* cell(const std::string& text, bool editable, bool right) {
    auto* it = new QTableWidgetItem(q(text));
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable) f |= Qt::ItemIsEditable;
    it->setFlags(f);
    if (right) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return it;
}

QToolButton* pictureButton(QWidget* parent, const char* name, const QString& text,
                           QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize({40, 40});
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(80, 80);
    return b;
}

}  // namespace

RecipeWindow::RecipeWindow(long long focikk, const std::string& bundleName, QWidget* parent)
    : QDialog(parent), focikk_(focikk), bundleName_(bundleName) {
    setObjectName("Form_Recept");
    setWindowTitle(q(bundleName + " Receptje"));
    resize(990, 650);

    auto* torol = pictureButton(this, "Button_Torol", "Töröl", QStyle::SP_TrashIcon);
    auto* nyomtat =
        pictureButton(this, "Button_Nyomtat", "Nyomtat", QStyle::SP_FileDialogDetailedView);
    auto* ment = pictureButton(this, "Button_Ment", "Ment és kilép", QStyle::SP_DialogSaveButton);
    auto* kilep = pictureButton(this, "Button_Kilep", "Kilép", QStyle::SP_DialogCloseButton);
    ment->setStyleSheet("font-size: 8pt;");
    connect(torol, &QToolButton::clicked, this, &RecipeWindow::onTorol);
    connect(nyomtat, &QToolButton::clicked, this, &RecipeWindow::onNyomtat);
    connect(ment, &QToolButton::clicked, this, &RecipeWindow::onMentEsKilep);
    connect(kilep, &QToolButton::clicked, this, &RecipeWindow::onKilep);

    recipe_ = new QTableWidget(0, 6, this);
    recipe_->setObjectName("Grid_Recept");
    for (int c = 0; c < 6; ++c) {
        recipe_->setHorizontalHeaderItem(c, new QTableWidgetItem(kColumnTitles[c]));
        recipe_->setColumnWidth(c, kColumnWidths[c]);
    }
    recipe_->verticalHeader()->hide();
    recipe_->verticalHeader()->setDefaultSectionSize(22);
    recipe_->setSelectionBehavior(QAbstractItemView::SelectRows);
    recipe_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts only on a double-click or the platform's edit key, not on a single click or
    // on typing.
    recipe_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    auto* amounts = new AmountDelegate(recipe_);
    // The one delegate serves all three amount columns and is owned by the grid.
    for (int c = ColAkcios; c <= ColTrio; ++c) recipe_->setItemDelegateForColumn(c, amounts);
    recipe_->setMinimumWidth(550);

    products_ = new ui::GridWidget(this);
    products_->setObjectName("Grid_Cikk");
    products_->setColumns(
        {{"Id", 50, ui::GridAlign::Right}, {"Név", 260}, {"Ft", 65, ui::GridAlign::Right}});
    products_->setStyleSheet("QTableView { background-color: rgb(204, 232, 255); }");
    products_->setMinimumWidth(410);
    // The activated row is an index into shown_, which addProduct checks against the list's size.
    connect(products_, &ui::GridWidget::cellActivated, this,
            [this](int row, int) { addProduct(row); });

    search_ = new QLineEdit(this);
    search_->setObjectName("cSearch");
    search_->setMaxLength(30);
    search_->setFixedWidth(220);
    // textEdited fires only for the clerk's edits, so the setText below does not re-enter this
    // lambda. It does fire textChanged, which refreshes the list with the capitalised text. The
    // cursor is put back because setText moves it to the end.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // An upper-case box: what the clerk types shows in capitals.
        const QString up = t.toUpper();
        if (up != t) {
            const int pos = search_->cursorPosition();
            search_->setText(up);
            search_->setCursorPosition(pos);
        }
    });
    // Every change to the box queries the products again.
    connect(search_, &QLineEdit::textChanged, this, &RecipeWindow::fillProducts);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(torol);
    buttons->addSpacing(90);
    buttons->addWidget(nyomtat);
    buttons->addSpacing(90);
    buttons->addWidget(ment);
    buttons->addWidget(kilep);
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(buttons);
    auto* receptLabel = new QLabel("RECEPT", this);
    receptLabel->setObjectName("Label_Recept");
    left->addWidget(receptLabel);
    left->addWidget(recipe_, 1);
    auto* hint = new QLabel("Dupla kattintás a mennyiségre: Módosít", this);
    hint->setObjectName("Label_Modosit");
    left->addWidget(hint);
    left->addStretch();

    auto* right = new QVBoxLayout;
    auto* cikkLabel = new QLabel("Díjtételek, dupla kattintás új tétel", this);
    cikkLabel->setObjectName("Label_Cikk");
    right->addWidget(cikkLabel);
    right->addWidget(products_, 1);
    auto* filter = new QHBoxLayout;
    filter->addSpacing(50);
    filter->addWidget(new QLabel("Szűrő", this));
    filter->addWidget(search_);
    filter->addStretch();
    right->addLayout(filter);

    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(5, 2, 10, 10);
    main->addLayout(left, 55);
    main->addLayout(right, 41);

    // Both grids are filled after all widgets exist, because fillProducts reads search_.
    fillRecipe();
    fillProducts();
}

void RecipeWindow::appendLine(const RecipeLine& l) {
    const int r = recipe_->rowCount();
    recipe_->insertRow(r);
    recipe_->setItem(r, ColId, cell(std::to_string(l.cikk), false, true));
    recipe_->setItem(r, ColNev, cell(l.nev, false, false));
    recipe_->setItem(r, ColFt, cell(amountText(l.ft), false, true));
    recipe_->setItem(r, ColAkcios, cell(amountText(l.akcios), true, true));
    recipe_->setItem(r, ColDuo, cell(amountText(l.duo), true, true));
    recipe_->setItem(r, ColTrio, cell(amountText(l.trio), true, true));
}

void RecipeWindow::fillRecipe() {
    recipe_->setRowCount(0);
    Recipe r = readRecipe(focikk_);
    // A failed load is remembered so that saving is refused, instead of replacing a stored recipe
    // the window never showed.
    recipeLoaded_ = r.ok;
    if (!r.ok) {
        ui::error("SQL SELECT hiba: " + r.error);
        return;
    }
    for (const RecipeLine& l : r.lines) appendLine(l);
    if (recipe_->rowCount() > 0) recipe_->setCurrentCell(0, ColNev);
}

void RecipeWindow::fillProducts() {
    std::optional<std::vector<Product>> list = componentProducts(search_->text().toStdString());
    // A failed query shows an empty list, since componentProducts has already told the clerk.
    shown_ = list ? std::move(*list) : std::vector<Product>();
    std::vector<std::vector<std::string>> rows;
    rows.reserve(shown_.size());
    for (const Product& p : shown_) rows.push_back({std::to_string(p.id), p.nev, amountText(p.ft)});
    products_->model().setRows(std::move(rows));
}

void RecipeWindow::addProduct(int productRow) {
    if (productRow < 0 || productRow >= static_cast<int>(shown_.size())) return;
    const Product& p = shown_[productRow];
    RecipeLine l;
    l.cikk = p.id;
    l.nev = p.nev;
    l.ft = p.ft;
    appendLine(l);
    // The new line lives only in the grid until the recipe is saved.
    recipe_->setCurrentCell(recipe_->rowCount() - 1, ColNev);
}

void RecipeWindow::onTorol() {
    const int row = recipe_->currentRow();
    // A current cell alone is not enough: a row must actually be selected.
    if (row < 0 || row >= recipe_->rowCount() || recipe_->selectedItems().isEmpty()) {
        ui::exclamation("Válassz tételt a recept táblában");
        return;
    }
    const std::string nev = recipe_->item(row, ColNev)->text().toStdString();
    if (!ui::ask("Biztosan törlöd?\nNév : " + nev, "TÖRLÉS !")) return;
    recipe_->removeRow(row);
    // Selection moves to the row above the removed one, or to the new first row when the first row
    // was removed.
    if (recipe_->rowCount() > 0) recipe_->setCurrentCell(row > 0 ? row - 1 : 0, ColNev);
}

// In strict mode the first bad amount stops the read: the cursor moves to that cell, the clerk is
// told, and false is returned with out only partly filled. Otherwise a bad amount such as "12a"
// becomes 0.
bool RecipeWindow::gridLines(std::vector<RecipeLine>& out, bool strict) {
    out.clear();
    for (int r = 0; r < recipe_->rowCount(); ++r) {
        RecipeLine l;
        l.cikk = recipe_->item(r, ColId)->text().toLongLong();
        l.nev = recipe_->item(r, ColNev)->text().toStdString();
        // The price is read back only for the printout, since writeRecipe does not store it.
        l.ft = tlv::Decimal::parseOr0(recipe_->item(r, ColFt)->text().toStdString());
        tlv::Decimal* amounts[] = {&l.akcios, &l.duo, &l.trio};
        for (int c = ColAkcios; c <= ColTrio; ++c) {
            const std::string typed = recipe_->item(r, c)->text().toStdString();
            std::optional<tlv::Decimal> v = parseDiscount(typed);
            if (!v && strict) {
                recipe_->setCurrentCell(r, c);
                ui::exclamation(badDiscountMessage(kColumnTitles[c], typed));
                return false;
            }
            *amounts[c - ColAkcios] = v.value_or(tlv::Decimal(0));
        }
        out.push_back(std::move(l));
    }
    return true;
}

void RecipeWindow::onNyomtat() {
    std::vector<RecipeLine> lines;
    // Printing never stops on bad amounts, because the printout shows only id, name and price.
    gridLines(lines, false);
    printRecipe(bundleName_, lines);
}

void RecipeWindow::onMentEsKilep() {
    if (!recipeLoaded_) {
        // Saving would replace a recipe the window never showed.
        ui::error("A tárolt recept nem olvasható be, ezért nem menthető.");
        return;
    }
    std::vector<RecipeLine> lines;
    if (!gridLines(lines, true)) return;
    if (!saveRecipe(focikk_, lines)) return;  // the clerk keeps the edited grid
    // The dialog closes only after the save succeeded.
    done(QDialog::Accepted);
}

bool RecipeWindow::confirmClose() {
    return ui::ask("Biztosan bezárod?");
}

void RecipeWindow::onKilep() {
    if (confirmClose()) done(QDialog::Rejected);
}

// Esc and the window's close button go through the same confirmation as Kilép, and saying no keeps
// the dialog open.
void RecipeWindow::reject() {
    onKilep();
}

void AKCIORECEPT(QWidget* parent, long long productId) {
    // An unknown product or a failed query shows a message and opens no dialog.
    std::optional<std::string> name = productName(productId);
    if (!name) {
        ui::exclamation("A termék nem található (Id: " + std::to_string(productId) + ").");
        return;
    }
    RecipeWindow w(productId, *name, parent);
    // exec runs the dialog modally and returns only when done has been called.
    w.exec();
}

}  // namespace campaigns
