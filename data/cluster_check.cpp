#include "data/cluster_check.h"

namespace data {

// Returns one entry per problem, so a table can appear twice: once for its engine and once for a
// missing key.
std::optional<std::vector<ClusterProblem>> clusterProblems(Connection& c) {
    auto rows = c.query(
        // A unique key of NOT NULL columns is the table's primary key to the server (and so
        // to the cluster) when it has no declared one.
        "SELECT t.TABLE_NAME, IFNULL(t.ENGINE, ''), EXISTS (SELECT 1 FROM "
        "information_schema.STATISTICS s WHERE s.TABLE_SCHEMA = t.TABLE_SCHEMA AND "
        "s.TABLE_NAME = t.TABLE_NAME AND s.NON_UNIQUE = 0 GROUP BY s.INDEX_NAME "
        "HAVING SUM(s.NULLABLE = 'YES') = 0) "
        "FROM information_schema.TABLES t WHERE t.TABLE_SCHEMA = DATABASE() AND "
        "t.TABLE_TYPE = 'BASE TABLE' ORDER BY t.TABLE_NAME");
    if (!rows) return std::nullopt;
    std::vector<ClusterProblem> out;
    for (const auto& r : rows->rows) {
        const std::string table = r[0].value_or(""), engine = r[1].value_or("");
        if (engine != "InnoDB")
            out.push_back({table, "nem InnoDB (" + (engine.empty() ? "?" : engine) + ")"});
        // The EXISTS column reads "1" when at least one unique index has no nullable column and
        // "0" otherwise.
        if (r[2].value_or("0") == "0") out.push_back({table, "nincs elsődleges kulcsa"});
    }
    return out;
}

const std::vector<std::string>& moneyTables() {
    static const std::vector<std::string> t = {
        "akcios",         "bank_deposits", "cities_for_invoices",
        "invoiceheaders", "invoices",      "invoices_archive",
        "nf_invoices",    "rendszer",      "subs"};
    return t;
}

std::optional<std::vector<ClusterProblem>> nonTransactionalMoneyTables(Connection& c) {
    std::string names;
    // The names are joined into an IN list, so money tables missing from the database are simply
    // not reported.
    for (const auto& t : moneyTables()) names += (names.empty() ? "" : ", ") + c.quote(t);
    auto rows = c.query(
        "SELECT TABLE_NAME, IFNULL(ENGINE, '') FROM information_schema.TABLES WHERE "
        "TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE' AND IFNULL(ENGINE, '') <> "
        "'InnoDB' AND TABLE_NAME IN (" +
        names + ") ORDER BY TABLE_NAME");
    if (!rows) return std::nullopt;
    std::vector<ClusterProblem> out;
    for (const auto& r : rows->rows) {
        const std::string engine = r[1].value_or("");
        out.push_back({r[0].value_or(""), "nem InnoDB (" + (engine.empty() ? "?" : engine) + ")"});
    }
    return out;
}

std::string nonTransactionalText(const std::vector<ClusterProblem>& tables) {
    if (tables.empty()) return "";
    std::string list;
    // Each table goes on its own indented line inside the message.
    for (const auto& t : tables) list += "\n  " + t.table + ": " + t.reason;
    return "Pénzügyi adatot tároló tábla nem tranzakciós (nem InnoDB) motoron van, ezért egy "
           "megszakadt vagy visszautasított mentés félig benne maradhatna:" +
           list +
           "\nAlakítsa át (ALTER TABLE <tábla> ENGINE=InnoDB), mielőtt a programot "
           "használják.";
}

}  // namespace data
