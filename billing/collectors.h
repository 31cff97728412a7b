#pragma once
// What an invoice is made of: the subscriber's running fee items, the unbilled telephone
// charges and the bundle discounts, each collector giving billing::InvoiceItem rows, and the
// order the invoice prints them in. The batch run and the single-invoice screen collect the
// same way (collectInvoiceItems).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "billing/ledger.h"
#include "common/dates.h"
#include "common/row_id.h"

namespace billing {

// Product id of a telephone traffic line.
inline constexpr tlv::RowId kPhoneProductId = 11;

// DIJFELGYUJT: the subscriber's fee items running on `today` (start on or before, expiry
// after it). billable (mode "A"): the form an invoice bills — bundles (group 8) and items
// priced 0 left out; else every running item (statements, reminders). Unit price: the
// item's own price when not 0, else the list price. Ordered by location, code, name.
std::vector<InvoiceItem> DIJFELGYUJT(tlv::RowId subId, bool billable, const tlv::Date& today);

// TELFELGYUJT2020: one item per telephone number and VAT key of the subscriber's unbilled
// charges (nf_invoices with szlazva NULL): gross unit price Σ netto × (100 + rate) / 100,
// unrounded; product 11; the covered period as its comment. Each item carries the ids of
// the charges it bills.
std::vector<InvoiceItem> TELFELGYUJT2020(tlv::RowId subId);

// The discount tier of a bundle: F_akcios_csomagok 0 → 0, 1 → single, 2 → double, more →
// triple discount.
tlv::Decimal discountForTier(int tier, const tlv::Decimal& single, const tlv::Decimal& duo,
                             const tlv::Decimal& trio);

// KEDVEZMENYGYUJT: for each location, one item per running component fee item of each
// bundle running there ("<bundle> {<component>}", quantity 1, the tier's discount).
std::vector<InvoiceItem> KEDVEZMENYGYUJT(const std::vector<tlv::RowId>& locations,
                                         const tlv::Date& today);

// The invoice's order: by location id as text, classification code and class (charged
// "64.20…" items before the zero and discount ones, "64.20.31"/"64.20.32" by name, other
// codes last); items with equal keys keep their collected order. Keys compare as the
// database compares text (utf8mb4_hungarian_ci: "á" with "a", case ignored, "ö" after "o"),
// with the characters' weights asked from the server once.
std::string itemSortKey(const InvoiceItem& item);
void sortInvoiceItems(std::vector<InvoiceItem>& items);

// All of a subscriber's billable items, sorted: fee items (mode "A"), telephone, discounts.
// When a statement failed the list is empty and *error holds the server's message (an
// invoice must never be made from a part of the items).
std::vector<InvoiceItem> collectInvoiceItems(tlv::RowId subId, const tlv::Date& today,
                                             std::string* error = nullptr);
// collectInvoiceItems for every active subscriber of a town and billing cycle at once (the
// batch run), in three statements for the whole town; keyed by subscriber id (a subscriber
// with no item has no entry). nullopt when a statement failed (the server's message in
// *error).
std::optional<std::map<tlv::RowId, std::vector<InvoiceItem>>> collectTownItems(
    long long cityId, const std::string& cycle, const tlv::Date& today,
    std::string* error = nullptr);

// The invoice's net total: Σ quantity × gross unit price × 100 / (100 + rate).
tlv::Decimal itemsNet(const std::vector<InvoiceItem>& items);

}  // namespace billing
