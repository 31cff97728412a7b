// tlv-db: the operator's tool for the database: migrate, status, create-demo, create-scale.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "app/scale_data.h"
#include "billing/balance.h"
#include "common/hashing.h"
#include "common/session.h"
#include "common/workdir.h"
#include "data/cluster_check.h"
#include "data/connection.h"
#include "data/migrations.h"
#include "session/rights.h"
#include "session/server_list.h"

namespace {

// Filled from environment variables first and command-line flags second. seed and subscribers stay
// text until cmdCreateScale validates them, so a bad value reaches the operator as a message.
struct Options {
    std::string server = "127.0.0.1";
    std::string user = "root";
    std::string password;
    std::string database;
    std::string command;
    // create-scale
    std::string seed = "1", subscribers = "50000";
    bool replace = false;
};

// An unset variable and one set to the empty string both give the fallback, so an empty
// TLV_DB_PORT leaves the server without a port.
std::string env(const char* name, const std::string& fallback = "") {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// Returns 2, the exit code for a bad command line, so callers can end with return usage().
int usage() {
    std::cerr << "Használat: tlv-db [--server HOST[:PORT]] [--user NÉV] [--database ADATBÁZIS] "
                 "migrate|status|create-demo|add-server\n"
                 "       tlv-db [...] create-scale [--seed N] [--subscribers N] [--replace]\n"
                 "A jelszót a TLV_DB_PASSWORD környezeti változó adja.\n";
    return 2;
}

// db may be empty to connect without selecting a database, which create-demo and create-scale need
// before their database exists; on failure the server address and the driver's error go to stderr.
bool openServer(data::Connection& c, const Options& o, const std::string& db) {
    if (!c.open(o.server, o.user, o.password, db, "tlv-db")) {
        std::cerr << "Nem sikerült kapcsolódni a szerverhez (" << o.server << "): " << c.errorText()
                  << "\n";
        return false;
    }
    return true;
}

int cmdMigrate(const Options& o) {
    data::Connection c;
    if (!openServer(c, o, o.database)) return 1;
    auto r = data::migrate(c);
    // Every applied migration is listed even when a later one fails, so the output shows how far
    // the schema got before the error.
    for (const auto& n : r.applied) std::cout << "Alkalmazva: " << n << "\n";
    if (!r.ok) {
        std::cerr << "HIBA a(z) " << r.failedFile << " futtatásakor: " << r.error << "\n";
        return 1;
    }
    if (r.applied.empty())
        std::cout << "Az adatbázis naprakész (séma: " << data::latestMigration()
                  << "), nincs teendő.\n";
    else
        std::cout << "Kész: " << r.applied.size()
                  << " migráció alkalmazva, séma: " << data::latestMigration() << ".\n";
    return 0;
}

int cmdStatus(const Options& o) {
    data::Connection c;
    if (!openServer(c, o, o.database)) return 1;
    // A non-empty list of money tables that cannot take part in transactions ends the check at
    // once with exit 1, before migrations are counted; a check that returns nothing is passed
    // over.
    if (auto bad = data::nonTransactionalMoneyTables(c); bad && !bad->empty()) {
        std::cerr << data::nonTransactionalText(*bad) << "\n";
        return 1;
    }
    auto done = data::appliedMigrations(c);
    int pending = 0;
    for (const auto& f : data::builtinMigrations()) {
        bool applied = false;
        // A migration counts as applied when its number is among the numbers recorded in the
        // database; names are not compared.
        for (int d : done) applied = applied || d == f.number;
        std::cout << (applied ? "  kész    " : "  hiányzik ") << f.name << "\n";
        if (!applied) ++pending;
    }
    std::cout << (pending ? std::to_string(pending) +
                                " migráció hiányzik: futtassa a 'tlv-db migrate' parancsot.\n"
                          : std::string("Az adatbázis naprakész.\n"));
    // A cluster replicates InnoDB tables with a primary key only: say which would break.
    auto problems = data::clusterProblems(c);
    if (!problems) {
        std::cerr << "A táblák fürtképességét nem sikerült ellenőrizni: " << c.errorText() << "\n";
        // When the cluster check cannot run, missing migrations still give exit 3, and only
        // otherwise is the exit code 1.
        return pending ? 3 : 1;
    }
    if (problems->empty()) {
        std::cout << "Minden tábla fürtön is használható (InnoDB, elsődleges kulccsal).\n";
    } else {
        std::cout << "Fürtön (Galera) hibát okozó táblák:\n";
        for (const auto& p : *problems) std::cout << "  " << p.table << ": " << p.reason << "\n";
    }
    // The money routines and counters the program relies on.
    auto money = billing::moneyStatusProblems(c);
    if (!money) {
        std::cerr << "A pénzügyi rutinokat és számlálókat nem sikerült ellenőrizni: "
                  << c.errorText() << "\n";
        return pending ? 3 : 1;
    }
    for (const auto& m : *money) std::cout << "  " << m << "\n";
    // The exit codes follow a fixed precedence: 3 for missing migrations beats 4 for cluster
    // problems, which beats 5 for money problems, and 0 means nothing was found; for example, one
    // missing migration plus a cluster problem gives 3.
    return pending ? 3 : !problems->empty() ? 4 : money->empty() ? 0 : 5;
}

// Takes Options by value so it can fill in the default name. An existing database is only
// migrated, with no demo data, admin user or password file. A new one is created, migrated, filled
// with the demo SQL files and given an admin.
int cmdCreateDemo(Options o) {
    if (o.database.empty()) o.database = "kordex_demo";
    // The name must pass isPlainName before it is used in SHOW DATABASES or CREATE DATABASE; a
    // rejected name exits with 2, like a bad argument.
    if (!data::isPlainName(o.database)) {
        std::cerr << "Érvénytelen adatbázisnév: " << o.database << "\n";
        return 2;
    }
    data::Connection c;
    if (!openServer(c, o, "")) return 1;
    auto exists = c.query("SHOW DATABASES LIKE " + c.quote(o.database));
    if (exists && !exists->rows.empty()) {
        std::cout << "A(z) " << o.database << " adatbázis már létezik; migrálás.\n";
        if (!c.selectDatabase(o.database)) return 1;
        auto r = data::migrate(c);
        if (!r.ok) {
            std::cerr << "HIBA a(z) " << r.failedFile << " futtatásakor: " << r.error << "\n";
            return 1;
        }
        return 0;
    }
    if (!c.exec("CREATE DATABASE " + data::quoteName(o.database) +
                " CHARACTER SET utf8mb4 COLLATE utf8mb4_hungarian_ci") ||
        !c.selectDatabase(o.database)) {
        std::cerr << "Nem sikerült létrehozni az adatbázist: " << c.errorText() << "\n";
        return 1;
    }
    auto r = data::migrate(c);
    if (!r.ok) {
        std::cerr << "HIBA a(z) " << r.failedFile << " futtatásakor: " << r.error << "\n";
        return 1;
    }
    // The demo files run in the order builtinDemoData gives; the first failure stops the load with
    // exit 1 and leaves the earlier files applied.
    for (const auto& f : data::builtinDemoData()) {
        std::string err;
        if (!data::runSqlFile(c, f, &err)) {
            std::cerr << "HIBA a(z) " << f.name << " demó adat betöltésekor: " << err << "\n";
            return 1;
        }
    }
    // The admin's first password: generated, shown once, kept 0600 for scripts/run.
    std::string salt = tlv::InstallSettings::get("CSALT");
    // The salt is made only when the installation has none, and is reused afterwards so that
    // hashes made with it keep matching.
    if (salt.empty()) {
        salt = tlv::randomHex(64);
        tlv::InstallSettings::set("CSALT", salt);
    }
    // The admin password always starts with "Tlv" and ends with "7" around the random hex part;
    // only its salted SHA-512 hash is stored in users.
    std::string pw = "Tlv" + tlv::randomHex(8) + "7";
    std::string hash = tlv::SHA512SALT(pw, salt);
    std::string sql =
        "INSERT INTO users (usernev, jelszo, teljesnev, gepnev, jog, enabled, admin, pw_update) "
        "VALUES ('admin', " +
        c.quote(hash) + ", 'Rendszergazda', " + c.quote(session::computerName()) +
        ", '00110021', 1, 1, NULL)";
    if (!c.exec(sql)) {
        std::cerr << "Nem sikerült létrehozni az admin felhasználót: " << c.errorText() << "\n";
        return 1;
    }
    // The server-list editor's password: generated too, kept only as a hash in the settings.
    std::string editorPw;
    // A new editor password is made only when no editor hash exists yet; otherwise editorPw stays
    // empty, and neither the file nor the output mention it.
    if (tlv::InstallSettings::get("ServerListPasswordHash").empty()) {
        // Each hex character becomes a lowercase letter by its character code modulo 26: '0' (48)
        // gives 48 % 26 = 22, which is 'w', and 'a' (97) gives 19, which is 't'. This c hides the
        // connection c only inside the loop.
        for (char c : tlv::randomHex(12)) editorPw += static_cast<char>('a' + (c % 26));
        tlv::InstallSettings::set("ServerListPasswordHash", tlv::SHA512SALT(editorPw, salt));
    }
    auto file = tlv::workDir() / "admin-first-password.txt";
    std::string kept = pw + "\n";
    if (!editorPw.empty()) kept += "Szerverlista szerkesztő jelszava: " + editorPw + "\n";
    // A failed write only warns, because the database and admin already exist and the passwords
    // are still printed below.
    if (!tlv::writePrivateFile(file, kept))
        std::cerr << "Figyelem: a jelszavak fájlja nem írható: " << file.string() << "\n";
    std::cout << "A(z) " << o.database << " demó adatbázis elkészült.\n\n"
              << "  Bejelentkezés: admin / " << pw << "\n";
    if (!editorPw.empty()) std::cout << "  Szerverlista szerkesztő jelszava: " << editorPw << "\n";
    std::cout << "  (az első jelszót belépéskor meg kell változtatni; megőrizve: " << file.string()
              << ")\n\n";
    return 0;
}

// A whole number in [lo, hi] from the command line, or nullopt.
std::optional<long long> wholeNumber(const std::string& s, long long lo, long long hi) {
    // Only digits are accepted, and at most 18 of them, so std::stoll cannot overflow or throw; a
    // sign, a blank or an empty string gives nullopt. For example, "0042" gives 42.
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long long v = std::stoll(s);
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

// The load's progress on one line of stderr, rewritten in place.
void showProgress(const std::string& label, double done) {
    // Keeps the last line written across calls, so an unchanged bar is not written again and a
    // shorter new line knows how much to blank out.
    static std::string last;
    // Both values are rounded: done = 0.456 gives 45.6 + 0.5, which is 46 %, and 0.456 × 30 + 0.5
    // = 14.18, which is 14 '#' followed by 16 '.'.
    const int percent = static_cast<int>(done * 100 + 0.5);
    const int width = 30, filled = static_cast<int>(done * width + 0.5);
    // The percent is padded to three characters: 5 becomes "  5", 46 becomes " 46" and 100 stays
    // "100".
    std::string line = "\r[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(width - filled), '.') + "] " +
                       (percent < 10 ? "  " : percent < 100 ? " " : "") + std::to_string(percent) +
                       " %  " + label;
    if (line == last) return;
    // Blanks over the end of a longer earlier line.
    const size_t shown = last.size();
    last = line;
    if (line.size() < shown) line += std::string(shown - line.size(), ' ');
    std::cerr << line << std::flush;
}

// Both numbers are checked before connecting. The exit code is 2 for bad arguments, 3 when
// createScale refuses an existing database that holds subscribers (no --replace), 1 for any other
// failure, and 0 with the row counts.
int cmdCreateScale(Options o) {
    if (o.database.empty()) o.database = "telvario_scale";
    const auto seed = wholeNumber(o.seed, 0, 999999999999999999LL);
    const auto count = wholeNumber(o.subscribers, scale::kMinSubscribers, scale::kMaxSubscribers);
    if (!seed || !count) {
        std::cerr << (!seed ? "A --seed egy nemnegatív egész szám."
                            : "A --subscribers " + std::to_string(scale::kMinSubscribers) + " és " +
                                  std::to_string(scale::kMaxSubscribers) +
                                  " közötti egész szám.")
                  << "\n";
        return 2;
    }
    data::Connection c;
    if (!openServer(c, o, "")) return 1;
    scale::Options so;
    so.seed = static_cast<std::uint64_t>(*seed);
    so.subscribers = static_cast<int>(*count);
    so.replace = o.replace;
    so.progress = showProgress;
    // The lambda captures o by reference and opens another link with the same server and
    // credentials and no database selected; o outlives the createScale call that uses it.
    so.openLink = [&o](data::Connection& link) {
        return link.open(o.server, o.user, o.password, "", "tlv-db");
    };
    const auto t0 = std::chrono::steady_clock::now();
    scale::Outcome out = scale::createScale(c, o.database, so);
    // Ends the progress line, which showProgress leaves without a newline, before any result or
    // error is printed.
    std::cerr << "\n";
    if (!out.ok()) {
        std::cerr << out.error << "\n";
        return out.refused ? 3 : 1;
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cout << "A(z) " << o.database << " adatbázis elkészült (mag: " << so.seed << ", "
              << so.subscribers << " előfizető) " << static_cast<long long>(secs + 0.5)
              << " másodperc alatt.\n";
    for (const auto& [table, rows] : out.counts)
        std::cout << "  " << table << ": " << rows << " sor\n";
    return 0;
}

}  // namespace

// Adds a server-list entry for a database unless one names it already.
int cmdAddServer(const Options& o, const std::string& name) {
    // A missing database or name prints the usage and returns 2. An entry with the same database
    // and server counts as present and returns 0 without saving, even under a different name.
    if (o.database.empty() || name.empty()) return usage();
    session::ServerListFile::ensureExists();
    for (const auto& e : session::ServerListFile::read())
        if (e.database == o.database && e.server == o.server) return 0;
    std::string err =
        session::ServerListFile::save({"", name, o.server, o.database, o.user, o.password});
    if (!err.empty()) {
        std::cerr << err << "\n";
        return 1;
    }
    std::cout << "Szerverlista: \"" << name << "\" felvéve (" << o.server << ", " << o.database
              << ").\n";
    return 0;
}

int main(int argc, char** argv) {
    Options o;
    // Variables are read first and flags second, so a flag overrides its variable; --server
    // replaces host and port together.
    std::string host = env("TLV_DB_HOST", "127.0.0.1");
    std::string port = env("TLV_DB_PORT");
    o.server = port.empty() ? host : host + ":" + port;
    o.user = env("TLV_DB_USER", "root");
    o.password = env("TLV_DB_PASSWORD");
    o.database = env("TLV_DB_NAME");
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // next() moves i past the value it returns; a flag at the end of the line gets "" instead
        // of reading past argv.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--server")
            o.server = next();
        else if (a == "--user")
            o.user = next();
        else if (a == "--database")
            o.database = next();
        else if (a == "--seed")
            o.seed = next();
        else if (a == "--subscribers")
            o.subscribers = next();
        else if (a == "--replace")
            o.replace = true;
        else if (a == "-h" || a == "--help")
            return usage();
        else if (o.command.empty())
            o.command = a;
        else
            return usage();
    }
    if (o.command == "migrate" || o.command == "status") {
        // Only migrate and status need a database name; create-demo and create-scale fall back to
        // their own defaults.
        if (o.database.empty()) {
            std::cerr << "Adja meg az adatbázist (--database vagy TLV_DB_NAME).\n";
            return 2;
        }
        return o.command == "migrate" ? cmdMigrate(o) : cmdStatus(o);
    }
    if (o.command == "create-demo") return cmdCreateDemo(o);
    if (o.command == "create-scale") return cmdCreateScale(o);
    if (o.command == "add-server") {
        // add-server is the only command run inside try; an exception from the server-list code
        // becomes exit 1 with its message.
        try {
            return cmdAddServer(o, env("TLV_SERVER_NAME", "Demó"));
        } catch (const std::exception& e) {  // e.g. the server list's key is missing
            std::cerr << e.what() << "\n";
            return 1;
        }
    }
    // An empty or unknown command prints the usage and exits with 2.
    return usage();
}
