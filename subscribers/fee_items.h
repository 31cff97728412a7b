#pragma once
// Fee items (table rates): which product runs at a location, how many, at what price, from
// when to when. The editor's date shortcuts and loyalty rules, the save with its telephone
// package checks, the delete, and the price a list shows.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/row_id.h"

namespace subscribers {

// The date shortcut buttons, all relative to `today`.
enum class DateShortcut {
    MonthEnd,      // "Hóvége": last day of this month
    NextMonthEnd,  // "Köv.hóvége": last day of next month
    Yesterday,     // "Tegnap"
    Year2050,      // "2050.01.01."
    PlusOne,       // "+1" (loyalty end): last day of this month one year later
    PlusTwo,       // "+2": two years later
};
tlv::Date shortcutDate(DateShortcut s, const tlv::Date& today);

// Expiry of an open-ended item, and of a new loyalty item.
inline const tlv::Date kOpenExpiry{2050, 1, 2};
inline const tlv::Date kLoyaltyExpiry{2050, 1, 1};

// A product whose entry shows the loyalty controls ("64.20" exactly, after trimming).
bool isLoyaltyItj(const std::string& itj);

// What the loyalty controls do after a product was chosen.
struct LoyaltyView {
    bool shown = false;         // loyalty label, date and "+1"/"+2"
    bool expiryButtons = true;  // "Tegnap" and "2050.01.01."
    std::optional<tlv::Date> expiry, loyaltyEnd;  // set when the field is filled
};
LoyaltyView HUSEGIDOMUTATREJT(const std::string& itj, bool isNew, const tlv::Date& today);

// The editor's form; dates as yyyy.mm.dd.
struct FeeItemForm {
    std::string id;  // "" for a new item
    std::string locationId, productId, productName;
    std::string db = "1", eft = "0";
    std::string kezdete, lej, husegLej, comment;
};
// A new item's form (quantity 1, today, open-ended).
FeeItemForm newFeeItemForm(const tlv::Date& today);
// A stored item; nullopt when there is none.
std::optional<FeeItemForm> loadFeeItem(const std::string& id);
// The product's group (0 when unknown).
int productGroup(const std::string& productId);

// The campaign notice of a new item, "" when the subscriber has no unprocessed campaign row.
std::string campaignNotice(const std::string& subId);

// The outside providers a save or delete informs. Later modules install them; until then
// nothing is called, and each call that would have gone writes a "warning" event saying
// the provider was not told (an open alert until someone tells it by hand).
struct FeeProviders {
    // Grant access for the location at the conditional-access provider (ACJOGOSIT).
    std::function<bool(tlv::RowId locationId)> authorize;
    // An existing digital-TV item was saved / is being deleted: the provider follows its
    // dates (authorize, or deauthorize the location's node and cards).
    std::function<void(tlv::RowId itemId)> digitalItemSaved;
    std::function<void(tlv::RowId itemId)> digitalItemDeleted;
    // Re-send a telephone number's settings to the telephone provider (SERKOD "UPD").
    std::function<bool(tlv::RowId phoneId, const std::string& limit)> resendPhone;
};
void setFeeProviders(FeeProviders p);

// DIJMENT for the current subscriber. Refusals and warnings are shown. True when the
// editor may close. A new item that was saved but whose telephone check failed afterwards
// ("#2") gets its id in the form and keeps the editor open.
bool DIJMENT(FeeItemForm& f);

// DIJTOROL for the item `id` whose tree text is `itemText` (asks first). True when deleted.
bool DIJTOROL(const std::string& id, const std::string& itemText);

// The subscriber's fee items as "C <id> product  start - expiry" lines (until the desk's
// tree lists them), with their ids.
struct FeeItemLine {
    std::string id, text;
};
std::vector<FeeItemLine> feeItemLines(const std::string& subId);

// The monthly price a list shows: the own price, else for a promotional product (group 8)
// the promotion's price at the location, else the list price.
std::string shownPrice(const std::string& itemId);
// The same price as an SQL expression over rates and products (lists join on it).
std::string shownPriceSql();

}  // namespace subscribers
