#include "registers/screens/product_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/session.h"
#include "common/text.h"
#include "registers/code_lists.h"
#include "registers/references.h"
#include "data/screens/grid_widget_rows.h"
#include "registers/screens/register_editor_window.h"
#include "reports/grid_export.h"
#include "reports/grid_print.h"
#include "ui/grid_widget.h"
#include "ui/notifier.h"

namespace registers {

namespace {
PromotionEditor& promotionEditor() {
    static PromotionEditor fn;
    return fn;
}
}  // namespace

void setPromotionEditor(PromotionEditor fn) {
    promotionEditor() = std::move(fn);
}

ProductWindow::ProductWindow(const std::string& mode, QWidget* parent) : QDialog(parent) {
    ensureCodeLists();
    setObjectName("Cikk");
    resize(1530, 590);
    setModal(true);
    applyBackground(this);

    grid_ = new ui::GridWidget(this);
    grid_->setObjectName("Grid1");
    grid_->setColumns(productColumns());
    grid_->setMinimumSize(900, 320);
    connect(grid_, &ui::GridWidget::cellActivated, this, [this](int, int) { onEdit(); });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ProductWindow::onHeaderClicked);

    search_ = new QLineEdit(this);
    search_->setObjectName("cSearch");
    search_->setMaxLength(40);
    status_ = new QCheckBox("Státusz", this);
    status_->setObjectName("Check_Statusz");
    status_->setChecked(true);
    auto* reset = new QPushButton("X", this);
    reset->setObjectName("Button_X");
    reset->setAutoDefault(false);
    group_ = new QComboBox(this);
    group_->setObjectName("List_SelectGroupFilter");
    group_->addItem("Mind");
    for (const auto& g : tlv::S().CIKKCSOP) group_->addItem(QString::fromStdString(g));

    ProductListState st = loadProductSettings();
    int groupPos = presetGroupFilter(mode, st.groupFilter);
    if (groupPos < 1 || groupPos > group_->count()) groupPos = 1;
    search_->setText(QString::fromStdString(st.search));
    group_->setCurrentIndex(groupPos - 1);
    sort_ = st.sort;

    connect(search_, &QLineEdit::textChanged, this, [this] { fill(); });
    connect(status_, &QCheckBox::toggled, this, [this] { fill(); });
    connect(group_, &QComboBox::currentIndexChanged, this, [this] { fill(); });
    connect(reset, &QPushButton::clicked, this, &ProductWindow::onReset);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel("Keresés: ", this));
    filters->addWidget(search_, 1);
    filters->addWidget(status_);
    filters->addWidget(reset);
    filters->addWidget(group_);

    auto* buttons = new QHBoxLayout;
    auto add = [&](const char* text, const char* name, std::function<void()> fn) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [fn] { fn(); });
        buttons->addWidget(b);
    };
    add("Új", "Button_Uj", [this] { onNew(); });
    add("Szerkeszt", "Button_Szerkeszt", [this] { onEdit(); });
    add("Töröl", "Button_Torol", [this] { onDelete(); });
    add("Bezár", "Button_Bezar", [this] { reject(); });
    add("Excelbe", "Button_Excel", [this] { reports::GRID_TOEXCEL(grid_->model(), "Termékek"); });
    add("OpenOffice-ba", "Button_OpenOffice",
        [this] { reports::GRID_TOOPENOFFICE(grid_->model(), "Termékek"); });
    add("Nyomtat", "Button_Nyomtat", [this] { reports::GRID_NYOMTAT("Termékek", grid_->model()); });
    add("Kiválaszt", "Button_Kivalaszt", [this] { onPick(); });
    add("Akciók", "Button_Akciok", [this] { onPromotions(); });

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(grid_, 1);
    lay->addLayout(filters);
    lay->addLayout(buttons);

    ready_ = true;
    fill(sort_);
    search_->setFocus();
}

ProductListState ProductWindow::state() const {
    ProductListState st;
    st.search = search_->text().toStdString();
    st.groupFilter = group_->currentIndex() + 1;
    st.activeOnly = status_->isChecked();
    st.sort = sort_;
    return st;
}

void ProductWindow::fill(int sort) {
    if (!ready_) return;
    if (sort >= 1 && sort <= kProductSortColumns) sort_ = sort;
    ProductListState st = state();
    fillProducts(grid_->model(), st);
    setWindowTitle(QString::fromStdString(productListTitle(sort_)));
    saveProductSettings(st);
    if (grid_->model().rowCount() > 0) grid_->setCurrentCell(0, 0);
}

void ProductWindow::onHeaderClicked(int column) {
    fill(column + 1);
}

void ProductWindow::onReset() {
    ready_ = false;
    status_->setChecked(true);
    search_->clear();
    group_->setCurrentIndex(0);
    ready_ = true;
    resetProductSettings();
    fill();
}

void ProductWindow::edit(const std::string& id) {
    int before = grid_->currentRow();
    Record rec = loadProduct(id);
    if (!id.empty() && rec.empty()) {
        ui::info("A termék nem található, talán már törölték.");
        fill();
        return;
    }
    RegisterEditorWindow w(productFields(), id, rec, saveProduct,
                           id.empty() ? "Új tétel" : "Módosít", this);
    w.resize(510, 650);
    if (w.exec() != QDialog::Accepted) return;
    fill();
    // Row 1 after an insert, the previous position after an update.
    int rows = grid_->model().rowCount();
    if (rows > 0) grid_->setCurrentCell(id.empty() ? 0 : std::clamp(before, 0, rows - 1), 0);
}

void ProductWindow::onNew() {
    edit("");
}

void ProductWindow::onEdit() {
    int row = grid_->currentRow();
    if (row < 0) {
        ui::info("Válassz terméket");
        return;
    }
    edit(tlv::trim(grid_->model().cell(row, 0)));
}

void ProductWindow::onDelete() {
    data::GridWidgetRows rows(grid_);
    deleteRegisterRow("products", rows, 3);
}

void ProductWindow::onPick() {
    int row = grid_->currentRow();
    if (row < 0 || row >= grid_->model().rowCount()) {
        ui::info("Válassz terméket");
        return;
    }
    picked_ = rowCells(grid_->model(), row);
    accept();
}

void ProductWindow::onPromotions() {
    int row = grid_->currentRow();
    if (row < 0 || row >= grid_->model().rowCount()) {
        ui::info("Válassz terméket");
        return;
    }
    if (!promotionEditor()) {
        ui::info("Az akciós recept szerkesztő nem érhető el.");
        return;
    }
    promotionEditor()(this, std::atoll(tlv::trim(grid_->model().cell(row, 0)).c_str()));
}

std::vector<std::string> CIKK(QWidget* parent, const std::string& mode) {
    ProductWindow w(mode, parent);
    w.exec();
    if (w.picked().empty()) return {"", "", ""};
    return w.picked();
}

}  // namespace registers
