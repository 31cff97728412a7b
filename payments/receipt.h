#pragma once
// The payment receipt (BEFIZNYOM): one A4 page under the letterhead, printed on the printer
// the clerk chooses.
#include <memory>
#include <optional>
#include <string>

#include "billing/ledger.h"
#include "common/dates.h"
#include "common/decimal.h"
#include "common/row_id.h"
#include "reports/print_surface.h"

namespace payments {

// The balance sentence of the receipt by the balance in whole forints (billing::wholeBalance):
// "Az ön egyenlege 2026.03.02-n: 0 Ft" / "... 7 700 Ft túlfizetés!" / "... 7 700 Ft TARTOZÁS!".
std::string balanceSentence(const tlv::Decimal& balance, const tlv::Date& day);
// "Befizetve: 1 230 Ft, kerekítés: -2 Ft" for a cash payment whose amount is not a
// multiple of 5; "" otherwise (other types carry no rounding).
std::string roundingText(const tlv::Decimal& amount, const std::string& tipus);
// A stored time "yyyy-mm-dd hh:mm:ss" as "yyyy.mm.dd. hh:mm:ss".
std::string creationTimeText(const std::string& dbTime);

struct Receipt {
    billing::LedgerLine payment;
    tlv::Decimal balance;  // F_Egyenleg of its subscriber
};

// What looking up a receipt's payment gave: the receipt, or the clerk's message why there
// is none ("" with no receipt: no such payment).
struct ReceiptLookup {
    std::optional<Receipt> receipt;
    std::string refusal;
};

// The payment row `id` (jel "B") of the ledger table the clerk picked it from, with its
// subscriber's balance. Refused when its number is carried by another subscriber's payment
// as well (a receipt must name one payment) and when the database could not be read.
ReceiptLookup receiptFor(tlv::RowId id, billing::LedgerTable table = billing::LedgerTable::Current);

// The receipt page.
std::shared_ptr<reports::Document> receiptDocument(const Receipt& r);

// BEFIZNYOM: the receipt of the picked payment on the chosen printer. No payment (or none by
// that id): "Válassz nyomtatandó befizetést!"; a database failure or a shared number gets
// its own message. False when nothing was printed.
bool BEFIZNYOM(tlv::RowId id, billing::LedgerTable table = billing::LedgerTable::Current);

}  // namespace payments
