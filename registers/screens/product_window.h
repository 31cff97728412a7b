#pragma once
// The price list (Cikk): grid with header sort, search, status and group filters, the
// editor, delete, exports, print, picker and the promotion recipe ("Akciók").
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "registers/products.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
namespace ui {
class GridWidget;
}

namespace registers {

// The promotion recipe editor lives in a module above this one; the main window hands it
// over here. Without it "Akciók" says the editor is not available.
using PromotionEditor = std::function<void(QWidget* parent, long long productId)>;
void setPromotionEditor(PromotionEditor fn);

class ProductWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ProductWindow(const std::string& mode = "", QWidget* parent = nullptr);

    ui::GridWidget* grid() const { return grid_; }
    QLineEdit* searchBox() const { return search_; }
    QCheckBox* statusBox() const { return status_; }
    QComboBox* groupFilter() const { return group_; }
    ProductListState state() const;
    // The picked row's 14 trimmed cells; empty unless "Kiválaszt" closed the window.
    const std::vector<std::string>& picked() const { return picked_; }

  public slots:
    // Refills with the current filters and `sort` (0: the current one) and stores them.
    void fill(int sort = 0);
    void onHeaderClicked(int column);  // 0-based
    void onReset();
    void onNew();
    void onEdit();
    void onDelete();
    void onPick();
    void onPromotions();

  private:
    void edit(const std::string& id);
    ui::GridWidget* grid_;
    QLineEdit* search_;
    QCheckBox* status_;
    QComboBox* group_;
    int sort_ = kProductDefaultSort;
    bool ready_ = false;
    std::vector<std::string> picked_;
};

// CIKK: the picked product's 14 cells, else {"", "", ""}.
std::vector<std::string> CIKK(QWidget* parent = nullptr, const std::string& mode = "");

}  // namespace registers
