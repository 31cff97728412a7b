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

// The balance sentence of the receipt by the whole part of the balance:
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

// The payment by its number (jel "B"), from invoices or else invoices_archive, with the
// subscriber's balance. nullopt when there is none or the database could not be read.
std::optional<Receipt> receiptFor(const std::string& biz);

// The receipt page.
std::shared_ptr<reports::Document> receiptDocument(const Receipt& r);

// BEFIZNYOM: the receipt of the payment with this number on the chosen printer. No number:
// "Válassz nyomtatandó befizetést!". False when nothing was printed.
bool BEFIZNYOM(const std::string& biz);

}  // namespace payments
