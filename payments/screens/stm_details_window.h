#pragma once
// Win_StmDetails: one imported bank, direct-debit or postal-cheque line shown field by field
// with the labels and notes of its format. A double click copies a value to the clipboard.
#include <QDialog>
#include <string>

#include "payments/bank_formats.h"

class QLabel;
class QTableWidget;

namespace payments {

class StmDetailsWindow : public QDialog {
    Q_OBJECT
  public:
    // `storedLine` is the line as kept in `bank_deposits.csvrecord` (UTF-8).
    StmDetailsWindow(BankFormat format, const std::string& storedLine, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    QLabel* heading() const { return heading_; }

  public slots:
    // Copies the trimmed value of the row to the clipboard.
    void copyValue(int row);

  private:
    QLabel* heading_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

// Shows the record details of a stored line of the given format (modal).
void showStmDetails(BankFormat format, const std::string& storedLine, QWidget* parent = nullptr);
// The same for a deposit of the source `bankId`; an unknown source gets a message instead.
void WIN_STMDETAILS(int bankId, const std::string& storedLine, QWidget* parent = nullptr);

}  // namespace payments
