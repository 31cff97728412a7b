#pragma once
// A subscriber's account: the opening balance of the year, plus the valid payments, minus
// the valid invoice lines of the current-year ledger (invoices). Positive is overpayment.
//
// One SQL text computes it for one subscriber (EGYENLEG), for all of them at once (the
// grouped balance the lists, debt recovery and direct debit join on) and, in the database,
// for F_Egyenleg and P_ft_status; the tests hold all of them to the same figures.
//
// The balance is whole forints everywhere, rounded half away from zero: the ledger keeps
// fractions of a forint (db × ft, VAT splits), but a clerk, a receipt or a debtor list never
// sees -0.40 Ft as a debt; -0.50 Ft is 1 Ft debt. The three sums stay exact.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/decimal.h"
#include "common/row_id.h"
#include "common/session.h"
#include "data/connection.h"

namespace billing {

struct Balance {
    tlv::Decimal nyito;       // subs.nyitoft
    tlv::Decimal szamlazott;  // Σ db × ft of the valid "S" lines
    tlv::Decimal befizetett;  // Σ ft of the valid "B" rows
    tlv::Decimal egyenleg;    // nyito + befizetett − szamlazott, in whole forints
};

// A balance in whole forints, halves away from zero (-0.40 → 0, -0.50 → -1).
tlv::Decimal wholeBalance(const tlv::Decimal& exact);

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

// The balance routines the program installs (F_Egyenleg, P_ft_status) as the database has
// them: one Hungarian line for each that is missing or whose body is not the program's own
// (a hand edit, an old copy brought back). Empty when both are the program's. nullopt when
// the server could not be asked (the reason in c.errorText()).
std::optional<std::vector<std::string>> balanceRoutineProblems(data::Connection& c);

// What `tlv-db status` reports about money: the balance routines above and the counters
// (billing::counterProblems), one line each; nullopt when the server could not be asked.
std::optional<std::vector<std::string>> moneyStatusProblems(data::Connection& c);

}  // namespace billing
