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

}  // namespace data
