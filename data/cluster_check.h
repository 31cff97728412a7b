#pragma once
// What would break when the database runs on a Galera cluster (several MariaDB servers
// replicating each other synchronously): a table that is not InnoDB is not replicated, and
// a table without a primary key (or a unique key of NOT NULL columns, which the server takes
// for one) has rows the other nodes cannot tell apart.
#include <optional>
#include <string>
#include <vector>

#include "data/connection.h"

namespace data {

struct ClusterProblem {
    std::string table;
    std::string reason;  // Hungarian: "nincs elsődleges kulcsa", "nem InnoDB (MyISAM)"
};

// The base tables of the connection's database that a cluster would not carry safely, by
// name; nullopt when the server could not be asked (the reason in c.errorText()).
std::optional<std::vector<ClusterProblem>> clusterProblems(Connection& c);

// Tables that money is written to (the ledger, the counters in rendszer, the balances and
// the bank deposits). Rollback and the unit rules hold only on a transactional engine: on
// another one a refused or broken unit would leave its half behind.
const std::vector<std::string>& moneyTables();
// The money tables of the connection's database (those present) that are not InnoDB,
// reason "nem InnoDB (MyISAM)"; nullopt when the server could not be asked.
std::optional<std::vector<ClusterProblem>> nonTransactionalMoneyTables(Connection& c);
// The refusal naming them (Hungarian), "" for none.
std::string nonTransactionalText(const std::vector<ClusterProblem>& tables);

}  // namespace data
