#pragma once
// The schema as numbered SQL files (db/migrations/NNNN_name.sql), built into the program
// and applied in order; each applied file is recorded in schema_migrations.
#include <string>
#include <vector>

#include "data/connection.h"

namespace data {

struct SqlFile {
    int number = 0;       // NNNN of the file name (0 for demo files)
    std::string name;     // file name without folder
    std::string content;  // SQL text
};

// Built-in copies of db/migrations and db/demo, in file-name order.
const std::vector<SqlFile>& builtinMigrations();
const std::vector<SqlFile>& builtinDemoData();
// The newest migration number this build knows.
int latestMigration();

// Splits SQL text into statements: ';' at the end of a statement, outside quotes and
// comments; "DELIMITER xx" lines switch the terminator (for routines and triggers).
std::vector<std::string> splitStatements(const std::string& sql);

struct MigrationResult {
    bool ok = true;
    std::vector<std::string> applied;  // names applied by this run
    std::string failedFile;
    std::string error;  // the server's message
};

// Creates schema_migrations when missing.
bool ensureMigrationTable(Connection& c, std::string* error = nullptr);
// Numbers already applied, ascending; empty when the table is missing.
std::vector<int> appliedMigrations(Connection& c);
// Applies every file not yet recorded, in order; stops at the first failure, which is
// not recorded.
// Refuses to start (nothing applied) while a money table is not InnoDB (cluster_check.h).
MigrationResult migrate(Connection& c, const std::vector<SqlFile>& files);
MigrationResult migrate(Connection& c);
// Runs every statement of a file (demo data); stops at the first failure.
bool runSqlFile(Connection& c, const SqlFile& f, std::string* error);

}  // namespace data
