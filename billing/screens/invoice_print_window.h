#pragma once
// The desk's single-invoice print dialog "Számla nyomtatása", the invoice view, and the
// subscriber's invoice list that offers them (with the PDF and blank-cheque actions) until
// the desk's account tab does.
#include <QDialog>
#include <string>

#include "billing/invoice_document.h"

class QComboBox;

namespace billing {

// The invoice as the desk's list shows it.
struct InvoiceListEntry {
    std::string number;
    tlv::Date date;
    std::string mark;  // "Sárga csekk", "PDF" or "Csekk"
};
// The entry of one invoice number (mark from its header); nullopt when there is no header.
std::optional<InvoiceListEntry> invoiceListEntry(const std::string& number);

class InvoicePrintWindow : public QDialog {
    Q_OBJECT
  public:
    InvoicePrintWindow(const InvoiceListEntry& invoice, QWidget* parent = nullptr);
    QComboBox* printerBox() const { return printer_; }
    QComboBox* kindBox() const { return kind_; }
    // The kind of the chosen "Nyomtatandó:" entry.
    ChequeKind chosenKind() const;

  public slots:
    void onStart();

  private:
    InvoiceListEntry invoice_;
    QComboBox* printer_;
    QComboBox* kind_;
};

// EGYSZLANYOMNEW: a PDF invoice is shown from the archive after the warning; any other
// opens the print dialog. True when the invoice was printed.
bool EGYSZLANYOMNEW(const std::string& number, QWidget* parent = nullptr);
// The desk's "Számlát néz": the preview of an invoice after the printer choice (none for
// users whose first right is above 2).
void viewInvoice(const std::string& number);
// The invoices of the current subscriber with their print, view and PDF actions.
void SZAMLALISTA(QWidget* parent = nullptr);

}  // namespace billing
