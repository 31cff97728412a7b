#pragma once
// UjSzla, the single invoice of a subscriber ("Új számla készítése"): the field editor with
// the payment method, the three dates and the comment, and under them the item grid
// ("Adatok", the editable cells changed by a double-click), "Új sor" / "Sor törlése", the
// totals, the tax authority's status pages and the confirmation box that enables
// "SZÁMLA MENTÉSE" (SZLAMENT).
#include <memory>
#include <string>

#include "billing/invoice_generation.h"
#include "ui/field_editor_window.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace ui {
class GridWidget;
}

namespace billing {

class NewInvoiceWindow : public ui::FieldEditorWindow {
    Q_OBJECT
  public:
    // `token`: the tax authority's token exchange before the number is drawn (empty: the
    // tax authority's own).
    NewInvoiceWindow(const SingleInvoice& inv, QWidget* parent = nullptr,
                     TokenExchange token = {});

    ui::GridWidget* grid() const { return grid_; }
    QCheckBox* confirmBox() const { return confirm_; }
    QPushButton* saveButton() const { return save_; }
    QLabel* totalLabel() const { return total_; }
    QLabel* vatLabel() const { return vat_; }
    const SingleInvoice& invoice() const { return *state_; }
    // The number of the invoice saved, "" until then.
    const std::string& savedNumber() const { return result().id; }

    // Adds a line of the product at the location (what "Új sor" does after its dialogs).
    void addLine(tlv::RowId locationId, tlv::RowId productId);
    // Sets an editable cell as the clerk would type it.
    void editCell(int row, int column, const std::string& text);

  public slots:
    void onNewLine();
    void onDeleteLine();
    void onCellActivated(int row, int column);

  protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

  private:
    NewInvoiceWindow(std::shared_ptr<SingleInvoice> st, QWidget* parent, TokenExchange token);
    void refill(int selectRow);
    std::shared_ptr<SingleInvoice> state_;
    ui::GridWidget* grid_ = nullptr;
    QCheckBox* confirm_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* vat_ = nullptr;
};

// UJSZAMLA for the current subscriber: the checks, then the screen. True when an invoice
// was saved.
bool UJSZAMLA_SCREEN(QWidget* parent = nullptr);

}  // namespace billing
