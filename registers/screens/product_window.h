#pragma once
// The price list (Cikk): the register window over productDef(), plus "Akciók" (the promotion
// recipe of the selected product).
#include <functional>
#include <string>
#include <vector>

#include "common/row_id.h"
#include "registers/products.h"
#include "registers/screens/register_window.h"

namespace registers {

// The promotion recipe editor lives in a module above this one; the main window hands it
// over here. Without it "Akciók" says the editor is not available.
using PromotionEditor = std::function<void(QWidget* parent, tlv::RowId productId)>;
void setPromotionEditor(PromotionEditor fn);

class ProductWindow : public RegisterWindow {
    Q_OBJECT
  public:
    explicit ProductWindow(const std::string& mode = "", QWidget* parent = nullptr);

    QCheckBox* statusBox() const { return checkBox(); }
    QComboBox* groupFilter() const { return choiceBox(); }

  public slots:
    void onHeaderClicked(int column) { sortBy(column + 1); }  // 0-based
    void onPromotions();
};

// CIKK: the picked product's 14 cells, else {"", "", ""}.
std::vector<std::string> CIKK(QWidget* parent = nullptr, const std::string& mode = "");

}  // namespace registers
