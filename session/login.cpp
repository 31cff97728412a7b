/*
 * Runs the login sequence. prepareServerList fills loginState().servers; SZERVERINFO picks one
 * entry, connects, checks the schema version and caches the users who may log in; LOGINSTART then
 * checks the typed name and password against that cache and finishes setting up the session.
 * LOGINSTART depends on SZERVERINFO having loaded users for the current server: with an empty list
 * every login fails. The remaining functions read host-side facts (host name, IPv4 address, domain
 * or workgroup, operating-system user) for display.
 */
#include "session/login.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "common/codepage.h"
#include "common/hashing.h"
#include "common/text.h"
#include "common/workdir.h"
#include "data/cluster_check.h"
#include "data/migrations.h"
#include "data/sql.h"
#include "session/event_log.h"
#include "session/system_params.h"
#include "ui/notifier.h"

namespace session {

LoginState& loginState() {
    static LoginState s;
    return s;
}

void prepareServerList() {
    ServerListFile::ensureExists();
    loginState().servers = ServerListFile::read();
}

// Loads only enabled users whose password changed within the last 200 days or was never set.
// Anyone else cannot log in, because LOGINSTART searches only this list.
static std::vector<tlv::User> loadUsers() {
    std::vector<tlv::User> users;
    auto r = data::SQL(
        "SELECT * FROM users WHERE enabled=1\tAND ( (pw_update>(DATE_ADD(CURDATE(), INTERVAL -200 "
        "DAY))) OR (pw_update IS NULL) ) ORDER BY usernev");
    for (int i = 1; i <= r.LastRec(); ++i) {
        auto row = r.GetRow(i);
        tlv::User u;
        u.id = std::to_string(row.FieldGet("id").toInt());
        u.usernev = data::HU_WIN(row.FieldGet("usernev"));
        u.jelszo = data::HU_WIN(row.FieldGet("jelszo"));
        u.gepnev = data::HU_WIN(row.FieldGet("gepnev"));
        u.jog = data::HU_WIN(row.FieldGet("jog"));
        u.admin = static_cast<int>(row.FieldGet("admin").toInt());
        users.push_back(u);
    }
    return users;
}

// The program refuses a database whose schema is behind it: its screens would fail on
// missing tables and columns.
static bool schemaCurrent() {
    auto r = data::SQL("SELECT MAX(version) AS v FROM schema_migrations");
    // A failed query counts as version 0, so the database is refused.
    int have = r.NetErr() ? 0 : static_cast<int>(r.FieldGet("v").toInt());
    if (have >= data::latestMigration()) return true;
    ui::error("Az adatbázis szerkezete régebbi, mint amit a program igényel (" +
                  std::to_string(have) + " < " + std::to_string(data::latestMigration()) +
                  ").\r\nFrissítse: tlv-db --database " +
                  data::credentials(data::Family::Main).database + " migrate",
              "Hiba");
    return false;
}

void SZERVERINFO(int n) {
    auto& st = loginState();
    auto& s = tlv::S();
    if (st.servers.empty()) {
        ui::info("Üres az adatbázis szerverek tábla!");
        return;
    }
    // An index outside the list falls back to the first entry.
    if (n < 0 || n >= static_cast<int>(st.servers.size())) n = 0;
    const auto& e = st.servers[n];
    data::setCredentials(data::Family::Main, {e.server, e.database, e.user, e.password});
    // Database names are matched without letter case when selected, so the test-session
    // rule does the same: "Kordex_Prod" is production too.
    s.LDEV = tlv::utf8Lower(tlv::trim(e.database)) != "kordex_prod";
    // Nobody is logged in on the new server yet.
    s.AUSER = tlv::User{};
    if (!data::SQL_CONNECT()) return;
    st.users.clear();
    if (!data::SQL_DATABASE_CONNECT()) return;  // its message was shown
    st.schemaOk = schemaCurrent();
    if (!st.schemaOk) return;
    // Users are loaded only when the schema check passes, so an outdated database leaves the list
    // empty.
    st.users = loadUsers();
    if (st.users.empty()) ui::info("Üres a szerveren a felhasználó lista!");
}

namespace {

const char* kEngineModul = "Adatbázis";

// A money table on an engine without transactions: the administrator gets one open
// warning in the event log (not one per login) until someone marks it resolved.
void warnNonTransactionalTables() {
    auto bad = data::nonTransactionalMoneyTables(data::OSERVER());
    // No result, or an empty set of tables, means there is nothing to warn about.
    if (!bad || bad->empty()) return;
    const std::string msg = data::nonTransactionalText(*bad);
    data::QueryResult open =
        data::SQL(data::sqlf("SELECT COUNT(*) AS n FROM system_events WHERE modul=? AND msg=? AND "
                             "`type`='warning' AND resolved IS NULL",
                             kEngineModul, msg));
    // A failed count query also skips the warning, so a database problem never adds a duplicate
    // warning.
    if (open.NetErr() || open.FieldGet("n").toInt() > 0) return;
    ESEMENYNAPLO(kEngineModul, msg, "", "warning");
}

struct PasswordAge {
    bool empty = true;  // never changed
    long long days = 0;
};

PasswordAge passwordAge(const std::string& id) {
    PasswordAge a;
    auto r = data::SQL(data::sqlf(
        "SELECT pw_update, DATEDIFF(CURDATE(), pw_update) AS age FROM users WHERE id=?", id));
    if (r.LastRec() == 0) return a;
    a.empty = r.FieldGet("pw_update").toDate().empty();
    // A password that was never changed counts as 1,000,000 days old, which forces the same change
    // as an expired one.
    a.days = a.empty ? 1000000 : r.FieldGet("age").toInt();
    return a;
}

}  // namespace

LoginResult LOGINSTART(const std::string& typedName, const std::string& password,
                       const PasswordChanger& changePassword) {
    auto& s = tlv::S();
    std::string name = tlv::trim(typedName);
    if (name.empty()) return LoginResult::EmptyName;
    if (tlv::trim(password).empty()) return LoginResult::EmptyPassword;
    // Without the salt, no hash could match the stored ones, so the check stops before searching.
    if (s.CSALT.empty()) {
        ui::error(
            "A jelszavak ellenőrzéséhez szükséges beállítás (CSALT) hiányzik a "
            "telvario.conf fájlból. Szóljon a rendszergazdának!",
            "Hiba");
        return LoginResult::Failed;
    }
    std::string hash = tlv::SHA512SALT(password);
    const tlv::User* found = nullptr;
    // Names are compared exactly after trimming, so letter case matters.
    for (const auto& u : loginState().users)
        if (tlv::trim(u.usernev) == name) {
            found = &u;
            break;
        }
    // The user becomes the session's user only once the password matched.
    if (!found || tlv::trim(found->jelszo) != hash) {
        ui::info("Sikertelen belépés!");
        return LoginResult::Failed;
    }
    s.AUSER = *found;
    // Puts the login name into the connection's @username variable.
    data::SQL(data::sqlf("SET @username=?", s.AUSER.usernev));
    SQLTOMBTOLT("1");
    ESEMENYNAPLO("Login", "Bejelentkezés");
    warnNonTransactionalTables();

    PasswordAge age = passwordAge(s.AUSER.id);
    // Warns from day 80 to day 90. Example: age 85 shows "5 nap"; at 90 it shows 0, and the loop
    // below also forces a change.
    if (age.days >= 80 && 90 - age.days >= 0)
        ui::info("Jelszava " + std::to_string(90 - age.days) +
                 " nap múlva lejár. Kérem, ne felejtse el megváltoztatni!\r\n(Admin menü / "
                 "Jelszó módosítás)");
    // Repeats until a successful change brings the age under 90. Cancelling returns Aborted, but
    // AUSER stays set.
    while (age.days >= 90) {
        if (age.empty)
            ui::info("A kezdeti jelszavad meg kell változtatni!",
                     "Üdvözöllek a Telvario programban!");
        else
            ui::info(
                "A jelszavad meg kell változtatni!\r\n(Több mint 90 napja változtattad meg "
                "utoljára!)",
                "Üzenet");
        if (!changePassword || !changePassword()) return LoginResult::Aborted;
        age = passwordAge(s.AUSER.id);
    }
    // last_login is written only once the password is current.
    data::SQL(data::sqlf("UPDATE users SET last_login=NOW() WHERE id=?", s.AUSER.id));
    return LoginResult::Ok;
}

void LOGOUT() {
    // The logout event is written only when someone is logged in and the connection is open.
    if (!tlv::S().AUSER.empty() && data::OSERVER().isOpen())
        ESEMENYNAPLO("Logout", "Kijelentkezés");
    data::SQL_LOGOUT();
}

std::string GETHOSTNAME() {
    char buf[256] = {0};
    ::gethostname(buf, sizeof buf - 1);
    return buf;
}

std::string GETHOSTBYNAME(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &hints, &res) != 0 || !res)
        return "0.0.0.0";
    char out[INET_ADDRSTRLEN] = "0.0.0.0";
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr, out, sizeof out);
    ::freeaddrinfo(res);
    return out;
}

std::string IPINFO() {
    return GETHOSTBYNAME(GETHOSTNAME());
}

std::string workgroupName() {
    std::string w = tlv::InstallSettings::get("Workgroup");
    if (!w.empty()) return w;
    char buf[256] = {0};
    // Uses the installation setting first, then the system domain name unless it is unset
    // ("(none)"), and otherwise "WORKGROUP".
    if (::getdomainname(buf, sizeof buf - 1) == 0) {
        std::string d = buf;
        if (!d.empty() && d != "(none)") return d;
    }
    return "WORKGROUP";
}

std::string osUserName() {
    // Uses the password entry for the current uid, then the USER environment variable, else "".
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
    const char* u = std::getenv("USER");
    return u ? u : "";
}

}  // namespace session
