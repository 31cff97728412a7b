#pragma once
// The cash desk: a payment typed in at the desk ("Befiz"), its checks and its storing
// (BEFIZMENT), the change calculator and the 5-forint cash rounding.
//
// A payment is a ledger row with jel "B" (billing/ledger.h). A new one draws its number
// and is written in one unit; a correction finds its row by invoices.id, reads it again at
// save and applies the refusals again, and never touches storno (a cancellation made
// meanwhile at another workstation stays).
#include <optional>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/decimal.h"
#include "common/row_id.h"
#include "common/session.h"

namespace payments {

// ---- amounts ------------------------------------------------------------------------

// KEREKIT5FORINTRA: the amount rounded to 5 forints, halves away from zero.
tlv::Decimal KEREKIT5FORINTRA(const tlv::Decimal& amount);
// The rounding of a cash payment: rounded amount − amount, cut to whole forints
// (1 232 → −2, 1 233 → +2).
long long cashRounding(const tlv::Decimal& amount);

// The change: given − to pay as a whole number, white on red when negative, else on green.
struct Change {
    long long amount = 0;
    tlv::Rgb background;
};
Change ONCHANGE_VISSZAJAROKISZAMOL(const tlv::Decimal& given, const tlv::Decimal& toPay);

// ---- types --------------------------------------------------------------------------

inline constexpr const char* kCashType = "PTAR";
// Money paid back to the subscriber ("VISSZAUTALÁS" as stored): the only new payment that
// may be negative.
inline constexpr const char* kRefundType = "VISSZA";

// A type as stored: its first six characters (characters, not bytes): "BÍRÓSÁGI VÉGREH."
// → "BÍRÓSÁ".
std::string storedType(const std::string& type);
// The cash-desk types (BEFIZTIPUSOK) and the bank labels (the list "T_Bank").
std::vector<std::string> cashDeskTypes();
std::vector<std::string> bankLabels();
// The list entry whose stored form is `stored` ("" when none).
std::string typeFor(const std::vector<std::string>& list, const std::string& stored);
bool isCashDeskType(const std::string& stored);
// Direct-debit and postal-cheque payments are written by the imports only.
bool isImportOnly(const std::string& stored);

// ---- the payment on the screen ------------------------------------------------------

struct PaymentForm {
    tlv::RowId subId = 0;
    tlv::RowId paymentId = 0;  // invoices.id of the payment corrected; 0 for a new one
    tlv::Date datum;
    tlv::Decimal amount;  // db × ft
    std::string megj = "PÉNZTÁRI BEFIZETÉS";
    std::string type = kCashType;  // as the combo shows it
    bool bankList = false;         // the combo offers the bank labels
    std::string storedType;        // a correction: the type the row had when opened
    std::string biz;               // a correction: its number (shown, never searched by)
    bool isNew() const { return paymentId == 0; }
};

// BEFIZET "UJ": a new payment of the subscriber, today, cash.
PaymentForm newPayment(tlv::RowId subId);
// BEFIZET for a correction: the stored payment, or nullopt after the refusal was shown
// ("Válassz befizetést!", "Rontott tételt nem módosíthat!", "Az ARCHIVBAN nem javíthat!",
// "Nem javítható tétel!").
std::optional<PaymentForm> paymentForCorrection(tlv::RowId subId, tlv::RowId paymentId);

// The row a correction reads: by id, jel "B", in the current-year ledger.
struct StoredPayment {
    tlv::RowId id = 0, subId = 0;
    std::string biz, megj, tipus, storno;
    tlv::Date datum;
    tlv::Decimal amount;
    long long kerekites = 0;
    std::string dbTime;  // "yyyy-mm-dd hh:mm:ss"
};
// nullopt: no such payment; a failed read gives `readFailed`.
std::optional<StoredPayment> readPayment(tlv::RowId id, bool* readFailed = nullptr,
                                         bool forUpdate = false);
// The refusal of correcting a stored payment; "" when it may be corrected.
std::string correctionRefusal(const std::optional<StoredPayment>& p);

// The subscriber's payments of the current-year ledger, newest first, for picking one:
// "number  date  amount  type" (a cancelled one flagged "RONTOTT").
struct PaymentChoice {
    tlv::RowId id = 0;
    std::string biz, text;
};
std::vector<PaymentChoice> paymentChoices(tlv::RowId subId);

// BEFIZMENT: checks and stores the screen's payment. A new payment of 0 or below 0 (other
// than a refund) is refused. Refusals and the other-year notice are
// shown; true when stored (the screen closes). The number of a new payment is put in
// `form.biz`, its id in `form.paymentId`.
bool BEFIZMENT(PaymentForm& form);

}  // namespace payments
