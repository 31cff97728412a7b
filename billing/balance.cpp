#include "billing/balance.h"

#include <cctype>
#include <regex>

#include "billing/ledger.h"
#include "billing/numbering.h"
#include "data/migrations.h"
#include "data/sql.h"
#include "reports/amount.h"

namespace billing {

namespace {

// The ledger sums per subscriber; a cancelled row never counts. `extra` narrows the rows
// (date limit, one subscriber).
std::string ledgerSums(const std::string& extra) {
    return "SELECT sub_id, SUM(IF(jel = 'S', db * ft, 0)) AS szamlazott, "
           "SUM(IF(jel = 'B', ft, 0)) AS befizetett FROM invoices "
           "WHERE jel IN ('S', 'B') AND " +
           std::string(kValidRowSql) + extra + " GROUP BY sub_id";
}

// The balance column in whole forints: ROUND of an exact (DECIMAL) value rounds halves
// away from zero, as wholeBalance does.
std::string whole(const std::string& exact) {
    return "ROUND(" + exact + ", 0)";
}

std::string balanceSelect(const std::string& ledgerExtra, const std::string& subsWhere) {
    return "SELECT subs.id AS sub_id, subs.nyitoft AS nyito, "
           "COALESCE(l.szamlazott, 0) AS szamlazott, COALESCE(l.befizetett, 0) AS befizetett, " +
           whole("subs.nyitoft + COALESCE(l.befizetett, 0) - COALESCE(l.szamlazott, 0)") +
           " AS egyenleg FROM subs LEFT JOIN (" + ledgerSums(ledgerExtra) +
           ") l ON l.sub_id = subs.id" + subsWhere;
}

std::string dateLimit(const std::optional<tlv::Date>& upTo, const char* column = "datum") {
    return upTo ? data::sqlf(std::string(" AND ") + column + " <= ?", *upTo).str()
                : std::string();
}

// The same figures per subscriber, grouped by the subscriber: a statement that joins on it
// and reaches only some subscribers (the desk's lists) has only their ledger rows read,
// through the index, instead of the whole year's.
std::string joinableBalanceSelect(const std::string& ledgerExtra) {
    const std::string szamlazott = "COALESCE(SUM(IF(i.jel = 'S', i.db * i.ft, 0)), 0)";
    const std::string befizetett = "COALESCE(SUM(IF(i.jel = 'B', i.ft, 0)), 0)";
    return "SELECT subs.id AS sub_id, MAX(subs.nyitoft) AS nyito, " + szamlazott +
           " AS szamlazott, " + befizetett + " AS befizetett, " +
           whole("MAX(subs.nyitoft) + " + befizetett + " - " + szamlazott) +
           " AS egyenleg FROM subs LEFT JOIN invoices i ON i.sub_id = subs.id "
           "AND i.jel IN ('S', 'B') AND i." +
           kValidRowSql + ledgerExtra + " GROUP BY subs.id";
}

Balance fromRow(const data::Row& r) {
    return {r.FieldGet("nyito").toDecimal(), r.FieldGet("szamlazott").toDecimal(),
            r.FieldGet("befizetett").toDecimal(), r.FieldGet("egyenleg").toDecimal()};
}

}  // namespace

tlv::Decimal wholeBalance(const tlv::Decimal& exact) {
    return exact.rounded(0);
}

BalanceDisplay balanceDisplay(const Balance& b) {
    BalanceDisplay d;
    d.nyito = reports::FTPIC(b.nyito);
    d.szamlazott = reports::FTPIC(b.szamlazott);
    d.befizetett = reports::FTPIC(b.befizetett);
    // A balance put together by hand may still carry fractions: the caption follows the
    // whole forints shown, never a fraction below them.
    const tlv::Decimal balance = wholeBalance(b.egyenleg);
    d.egyenleg = reports::FTPIC(balance.abs());
    const bool over = !balance.isNegative();
    d.caption = over ? "Túlfizetés:" : "Hátralék:";
    d.colour = over ? tlv::Rgb{0, 128, 255} : tlv::S().SZIN_PIROS;
    return d;
}

std::optional<Balance> EGYENLEG(tlv::RowId subId, std::optional<tlv::Date> upTo) {
    const std::string sql =
        balanceSelect(dateLimit(upTo) + data::sqlf(" AND sub_id = ?", subId).str(),
                      data::sqlf(" WHERE subs.id = ?", subId).str());
    data::QueryResult r = data::SQL(sql);
    if (r.NetErr()) return std::nullopt;
    if (r.LastRec() == 0) return Balance{};
    return fromRow(r.GetRow(1));
}

std::string balanceTableSql(std::optional<tlv::Date> upTo) {
    return joinableBalanceSelect(dateLimit(upTo, "i.datum"));
}

std::optional<std::map<tlv::RowId, Balance>> allBalances(std::optional<tlv::Date> upTo) {
    // Every subscriber: one pass over the year's ledger index, grouped, is the cheapest.
    data::QueryResult r = data::SQL(balanceSelect(dateLimit(upTo), ""));
    if (r.NetErr()) return std::nullopt;
    std::map<tlv::RowId, Balance> out;
    for (const data::Row& row : r.rows()) out[row.FieldGet("sub_id").toInt()] = fromRow(row);
    return out;
}

std::optional<tlv::Decimal> F_Egyenleg(tlv::RowId subId) {
    data::QueryResult r = data::SQL(data::sqlf("SELECT F_Egyenleg(?) AS egyenleg", subId));
    if (r.NetErr() || r.LastRec() == 0) return std::nullopt;
    return r.FieldGet("egyenleg").toDecimal();
}

bool P_ft_status() {
    return !data::SQL("CALL P_ft_status()").NetErr();
}

namespace {

// Runs of blanks as one space, no blanks at the ends: a body compared by what it says.
std::string squeezed(const std::string& s) {
    std::string out;
    bool blank = false;
    for (char ch : s) {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += ch;
    }
    return out;
}

// The body (from BEGIN) of the routine as the newest migration that replaces it writes it,
// and that migration's file name; both "" when no migration does.
struct ProgramBody {
    std::string body, file;
};
ProgramBody programBody(const std::string& routine) {
    const std::regex create(
        "^\\s*CREATE\\s+OR\\s+REPLACE\\s+(FUNCTION|PROCEDURE)\\s+`?" + routine + "`?\\s*\\(",
        std::regex::icase);
    const std::regex begin("\\bBEGIN\\b", std::regex::icase);
    ProgramBody out;
    for (const data::SqlFile& f : data::builtinMigrations())
        for (const std::string& st : data::splitStatements(f.content)) {
            std::smatch m;
            if (!std::regex_search(st, create) || !std::regex_search(st, m, begin)) continue;
            out.body = squeezed(st.substr(static_cast<size_t>(m.position(0))));
            out.file = f.name;
        }
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> balanceRoutineProblems(data::Connection& c) {
    std::vector<std::string> out;
    for (const char* name : {"F_Egyenleg", "P_ft_status"}) {
        const ProgramBody want = programBody(name);
        std::optional<data::Connection::Rows> found =
            c.query(data::sqlf("SELECT ROUTINE_DEFINITION FROM information_schema.ROUTINES "
                               "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = ?",
                               name)
                        .bind(&c));
        if (!found) return std::nullopt;
        if (found->rows.empty() || !found->rows[0][0]) {
            out.push_back(std::string(name) + ": hiányzik az adatbázisból (tlv-db migrate)");
        } else if (squeezed(*found->rows[0][0]) != want.body) {
            out.push_back(std::string(name) +
                          ": a törzse eltér a program sajátjától (kézi módosítás vagy régi "
                          "mentés?); a program szerinti törzs: " +
                          want.file);
        }
    }
    return out;
}

std::optional<std::vector<std::string>> moneyStatusProblems(data::Connection& c) {
    std::optional<std::vector<std::string>> out = balanceRoutineProblems(c);
    if (!out) return std::nullopt;
    std::optional<std::vector<std::string>> counters = counterProblems(c);
    if (!counters) return std::nullopt;
    out->insert(out->end(), counters->begin(), counters->end());
    return out;
}

}  // namespace billing
