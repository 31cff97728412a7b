#pragma once
// A subscriber's account: the opening balance of the year, plus the valid payments, minus
// the valid invoice lines of the current-year ledger (invoices). Positive is overpayment.
//
// One SQL text computes it for one subscriber (EGYENLEG), for all of them at once (the
// grouped balance the lists, debt recovery and direct debit join on) and, in the database,
// for F_Egyenleg and P_ft_status; the tests hold all of them to the same figures.
#include <map>
#include <optional>
#include <string>

#include "common/dates.h"
#include "common/decimal.h"
#include "common/row_id.h"
#include "common/session.h"

namespace billing {

struct Balance {
    tlv::Decimal nyito;       // subs.nyitoft
    tlv::Decimal szamlazott;  // Σ db × ft of the valid "S" lines
    tlv::Decimal befizetett;  // Σ ft of the valid "B" rows
    tlv::Decimal egyenleg;    // nyito + befizetett − szamlazott
};

// The four figures as the desk shows them: whole forints in FTPIC, the balance without its
// sign under the caption "Túlfizetés:" (blue) when it is 0 or more, else "Hátralék:" (red).
struct BalanceDisplay {
    std::string nyito, szamlazott, befizetett, egyenleg;
    std::string caption;
    tlv::Rgb colour;
};
BalanceDisplay balanceDisplay(const Balance& b);

// EGYENLEG: the balance of one subscriber; with `upTo`, only ledger rows dated on or before
// it. A subscriber that does not exist has all four figures 0. nullopt when the database
// could not be read (the data layer has already reported it).
std::optional<Balance> EGYENLEG(tlv::RowId subId, std::optional<tlv::Date> upTo = std::nullopt);

// The grouped balance of every subscriber as SQL text to join on: columns sub_id, nyito,
// szamlazott, befizetett, egyenleg, one row per subscriber (those without ledger rows too).
// Grouped by the subscriber, so a statement that reaches a few subscribers reads only their
// ledger rows; allBalances reads the whole year in one grouped pass instead.
//   SELECT s.name, b.egyenleg FROM subs s JOIN (<balanceTableSql()>) b ON b.sub_id = s.id
// The date, when given, is bound as a quoted literal.
std::string balanceTableSql(std::optional<tlv::Date> upTo = std::nullopt);

// The grouped balance read into a map by subscriber id; nullopt on a database error.
std::optional<std::map<tlv::RowId, Balance>> allBalances(
    std::optional<tlv::Date> upTo = std::nullopt);

// F_Egyenleg(sub_id) as the database computes it; nullopt on a database error.
std::optional<tlv::Decimal> F_Egyenleg(tlv::RowId subId);

// P_ft_status(): recomputes subs.ft_status of every subscriber ("nem tartozik",
// "tulfizet", "tartozik") in one statement. False on a database error.
bool P_ft_status();

}  // namespace billing
