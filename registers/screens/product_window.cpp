/*
 * The price-list window adds an "Akciók" button. It passes the selected product's id to a
 * promotion editor that is set from outside through setPromotionEditor. CIKK runs the window
 * modally and returns the picked row.
 */
#include "registers/screens/product_window.h"

#include "common/text.h"
#include "ui/grid_widget.h"
#include "ui/notifier.h"

namespace registers {

namespace {
// A function-local static, so the editor stays empty until setPromotionEditor is called.
PromotionEditor& promotionEditor() {
    static PromotionEditor fn;
    return fn;
}
}  // namespace

void setPromotionEditor(PromotionEditor fn) {
    promotionEditor() = std::move(fn);
}

ProductWindow::ProductWindow(const std::string& mode, QWidget* parent)
    : RegisterWindow(productDef(mode), parent) {
    grid()->setMinimumSize(900, 320);
    addButton("Akciók", "Button_Akciok", [this] { onPromotions(); });
}

void ProductWindow::onPromotions() {
    int row = grid()->currentRow();
    if (row < 0 || row >= grid()->model().rowCount()) {
        ui::info("Válassz terméket");
        return;
    }
    if (!promotionEditor()) {
        ui::info("Az akciós recept szerkesztő nem érhető el.");
        return;
    }
    // The id comes from the trimmed first cell. atoll gives 0 for text that is not a number.
    promotionEditor()(this, std::atoll(tlv::trim(grid()->model().cell(row, 0)).c_str()));
}

std::vector<std::string> CIKK(QWidget* parent, const std::string& mode) {
    ProductWindow w(mode, parent);
    w.exec();
    if (w.picked().empty()) return {"", "", ""};
    return w.picked();
}

}  // namespace registers
