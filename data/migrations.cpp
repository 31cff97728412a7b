/*
 * Splits SQL text into statements and applies the program's numbered schema files, recording each
 * applied number in schema_migrations. migrate holds a server-side lock named after the current
 * database for the whole run and creates the record table. It stops before running anything while
 * the money-table engine check reports a table or cannot run. It then runs each file whose number
 * is not yet recorded, in the order of the given vector, and records it only after all its
 * statements succeeded. The first failure ends the run with that file unrecorded.
 */
#include "data/migrations.h"

#include "data/cluster_check.h"

#include <algorithm>
#include <set>

namespace data {

// Trimmed statements, with empty pieces dropped, so "a;;b;" gives "a" and "b". Comments are
// removed rather than copied.
std::vector<std::string> splitStatements(const std::string& sql) {
    std::vector<std::string> out;
    std::string delim = ";";
    std::string cur;
    size_t i = 0, n = sql.size();
    // Trims blanks at both ends and drops a piece that is only whitespace, so repeated
    // terminators, delimiter switches and trailing blank lines add no empty statement.
    auto flush = [&] {
        size_t b = cur.find_first_not_of(" \t\r\n");
        if (b != std::string::npos) {
            size_t e = cur.find_last_not_of(" \t\r\n");
            out.push_back(cur.substr(b, e - b + 1));
        }
        cur.clear();
    };
    bool lineStart = true;
    while (i < n) {
        // DELIMITER is honoured only at a line start after spaces or tabs, written all upper or
        // all lower case. The rest of the line, less trailing CR and spaces, becomes the
        // terminator ("DELIMITER $$" makes "$$" end statements; an empty rest restores ";").
        // Pending text is flushed first.
        if (lineStart) {
            size_t j = i;
            while (j < n && (sql[j] == ' ' || sql[j] == '\t')) ++j;
            if (sql.compare(j, 10, "DELIMITER ") == 0 || sql.compare(j, 10, "delimiter ") == 0) {
                size_t e = sql.find('\n', j);
                if (e == std::string::npos) e = n;
                std::string d = sql.substr(j + 10, e - j - 10);
                while (!d.empty() && (d.back() == '\r' || d.back() == ' ')) d.pop_back();
                flush();
                delim = d.empty() ? ";" : d;
                i = e;
                continue;
            }
        }
        char c = sql[i];
        lineStart = (c == '\n');
        // A quoted run is copied whole up to its closing quote, so a terminator or comment marker
        // inside it never splits. A backslash takes the next character in '...' and "..." but not
        // in backticks. A quote left open swallows the rest of the text.
        if (c == '\'' || c == '"' || c == '`') {
            char q = c;
            cur += c;
            ++i;
            while (i < n) {
                cur += sql[i];
                if (sql[i] == '\\' && q != '`' && i + 1 < n) {
                    cur += sql[i + 1];
                    i += 2;
                    continue;
                }
                if (sql[i] == q) {
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        // "--" starts a comment only before a space, a newline or the end, so "5--3" stays. The
        // newline itself is kept, which marks the next line as a line start.
        if (c == '-' && i + 1 < n && sql[i + 1] == '-' &&
            (i + 2 >= n || sql[i + 2] == ' ' || sql[i + 2] == '\n')) {
            while (i < n && sql[i] != '\n') ++i;
            continue;
        }
        if (c == '#') {
            while (i < n && sql[i] != '\n') ++i;
            continue;
        }
        // A block comment becomes one space so the words on either side do not join. One left open
        // runs to the end.
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t e = sql.find("*/", i + 2);
            i = e == std::string::npos ? n : e + 2;
            cur += ' ';
            continue;
        }
        // The terminator is matched anywhere outside quotes and comments, not only at a line end.
        if (sql.compare(i, delim.size(), delim) == 0) {
            flush();
            i += delim.size();
            continue;
        }
        cur += c;
        ++i;
    }
    flush();
    return out;
}

// IF NOT EXISTS lets this run on every migrate.
bool ensureMigrationTable(Connection& c, std::string* error) {
    bool ok = c.exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " version INT NOT NULL PRIMARY KEY,"
        " name VARCHAR(200) NOT NULL,"
        " applied_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP"
        ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci");
    if (!ok && error) *error = c.errorText();
    return ok;
}

// A failed query, such as a missing table, gives an empty list. NULL versions are skipped.
std::vector<int> appliedMigrations(Connection& c) {
    std::vector<int> out;
    auto rows = c.query("SELECT version FROM schema_migrations ORDER BY version");
    if (!rows) return out;
    for (const auto& r : rows->rows)
        if (r[0]) out.push_back(std::stoi(*r[0]));
    return out;
}

// No transaction here: statements that already ran stay in effect when a later one fails.
bool runSqlFile(Connection& c, const SqlFile& f, std::string* error) {
    for (const auto& stmt : splitStatements(f.content)) {
        if (!c.exec(stmt)) {
            if (error) *error = c.errorText();
            return false;
        }
    }
    return true;
}

namespace {

// Held for the whole run: two workstations (or two tlv-db runs) never migrate the same
// database at once. The server frees it if this link dies.
class MigrationLock {
  public:
    explicit MigrationLock(Connection& c) : c_(c) {
        // Waits up to 300 s. Only "1" counts as held; a time-out ("0") or an error leaves it
        // unheld.
        auto got = c_.scalar("SELECT GET_LOCK(CONCAT('telvario_migrate.', DATABASE()), 300)");
        held_ = got && *got == "1";
    }
    ~MigrationLock() {
        // DATABASE() is evaluated again, so the same default database must still be selected when
        // the lock goes out of scope.
        if (held_) c_.exec("DO RELEASE_LOCK(CONCAT('telvario_migrate.', DATABASE()))");
    }
    bool held() const { return held_; }

  private:
    Connection& c_;
    bool held_ = false;
};

}  // namespace

MigrationResult migrate(Connection& c, const std::vector<SqlFile>& files) {
    MigrationResult res;
    // Lives until migrate returns, covering every return path.
    MigrationLock lock(c);
    if (!lock.held()) {
        res.ok = false;
        res.failedFile = "schema_migrations";
        res.error =
            "Egy másik munkaállomás már frissíti az adatbázist (5 perce); próbálja újra "
            "később." +
            (c.errorText().empty() ? std::string() : " " + c.errorText());
        return res;
    }
    if (!ensureMigrationTable(c, &res.error)) {
        res.ok = false;
        res.failedFile = "schema_migrations";
        return res;
    }
    // Migrations write into the money tables too: not on a table that cannot roll back.
    if (auto bad = nonTransactionalMoneyTables(c); !bad || !bad->empty()) {
        res.ok = false;
        res.failedFile = "táblamotor-ellenőrzés";
        res.error = bad ? nonTransactionalText(*bad)
                        : "A táblák motorját nem sikerült ellenőrizni: " + c.errorText();
        return res;
    }
    auto done = appliedMigrations(c);
    std::set<int> applied(done.begin(), done.end());
    for (const auto& f : files) {
        // Files already recorded are skipped; the others run in vector order, not sorted by
        // number.
        if (applied.count(f.number)) continue;
        std::string err;
        if (!runSqlFile(c, f, &err)) {
            res.ok = false;
            res.failedFile = f.name;
            res.error = err;
            return res;
        }
        // The file name is escaped by the connection.
        if (!c.exec("INSERT INTO schema_migrations (version, name) VALUES (" +
                    std::to_string(f.number) + ", " + c.quote(f.name) + ")")) {
            res.ok = false;
            res.failedFile = f.name;
            res.error = c.errorText();
            return res;
        }
        res.applied.push_back(f.name);
    }
    return res;
}

MigrationResult migrate(Connection& c) {
    return migrate(c, builtinMigrations());
}

// 0 when there are no built-in files.
int latestMigration() {
    int m = 0;
    for (const auto& f : builtinMigrations()) m = std::max(m, f.number);
    return m;
}

}  // namespace data
