#pragma once
// Befiz, the cash-desk payment screen: a new payment or the correction of one, with the
// change calculator and the switch to the bank labels.
#include <QDialog>
#include <string>

#include "payments/cash_desk.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace payments {

class BefizWindow : public QDialog {
    Q_OBJECT
  public:
    explicit BefizWindow(const PaymentForm& form, QWidget* parent = nullptr);

    // The form as the controls hold it.
    PaymentForm collect() const;
    const PaymentForm& saved() const { return form_; }

    QLineEdit* amountBox() const { return amount_; }
    QLineEdit* givenBox() const { return given_; }
    QLabel* changeLabel() const { return change_; }
    QLineEdit* commentBox() const { return comment_; }
    QComboBox* typeCombo() const { return type_; }
    QCheckBox* bankSwitch() const { return bank_; }
    QLabel* bankWarning() const { return warning_; }
    QDateEdit* dateBox() const { return date_; }
    QLabel* subscriberLine() const { return name_; }

  public slots:
    void ONCHANGE_VISSZAJAROKISZAMOL();
    void ONCHANGE_CHECKBOXBEFIZBANK();
    void onOk();

  private:
    void fillTypes(bool bankList, const std::string& select);
    PaymentForm form_;
    QLabel* subId_ = nullptr;
    QLabel* name_ = nullptr;
    QDateEdit* date_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* given_ = nullptr;
    QLabel* change_ = nullptr;
    QLineEdit* comment_ = nullptr;
    QComboBox* type_ = nullptr;
    QCheckBox* bank_ = nullptr;
    QLabel* warning_ = nullptr;
};

// BEFIZET: mode "UJ" opens a new payment of the subscriber; any other mode corrects the
// payment with ledger id `paymentId` (refused with its message when it may not be). True
// when a payment was stored.
bool BEFIZET(const std::string& mode, tlv::RowId subId, tlv::RowId paymentId = 0,
             QWidget* parent = nullptr);

// The desk's buttons: payment, correction, receipt, balance notice.
void addDeskActions();

// The desk's money side, as the program wires it: the buttons above, the "Egyenlegek"
// filter over the grouped balance, the balance on the data sheet and the invoice-number
// search through the ledger.
void connectDesk();

}  // namespace payments
