// The four connection families: connect, select database, logout, and the statement
// runner with its recovery passes.
#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "common/clock.h"
#include "common/codepage.h"
#include "common/logs.h"
#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "ui/notifier.h"

namespace data {

namespace {

struct FamilyState {
    Connection conn;
    Credentials creds;
    Credentials testCreds;    // the ticketing family's test database
    std::string appliedUser;  // @username as set on this connection
    std::vector<std::pair<std::string, std::string>> variables;  // set at every connect
    uint64_t lastInsertId = 0;
    bool brokenTxn = false;    // the connection was lost inside a transaction
    unsigned refusedTxn = 0;   // the server refused the open transaction (1213/1205)
    std::string refusedError;  // the refused statement's own message
    unsigned readTimeout = LinkOptions().readTimeout;  // of the link made at the last connect
    unsigned unitRefusal = 0;  // a refusal seen since runUnit started the current run
    bool refused = false;      // the server refused the session settings at the last connect
};

struct Names {
    const char* run;      // "SQL", "SQL_EXT", ...
    const char* connect;  // "SQL_Connect", ...
    const char* select;   // "SQL_Database_Connect", ...
    const char* logout;
    const char* stmtLog;  // file the failed statement is appended to ("" for none)
};

const Names& names(Family f) {
    static const Names n[] = {
        {"SQL", "SQL_Connect", "SQL_Database_Connect", "SQL_Logout", ""},
        {"SQL_EXT", "SQL_Ext_Connect", "SQL_Ext_Database_Connect", "SQL_Ext_Logout",
         "sql_func_ext.log"},
        {"SQL_Ticket", "SQL_Ticket_Connect", "SQL_Ticket_Database_Connect", "SQL_Ticket_Logout",
         "sql_func_ticket.log"},
        {"SQL_Channels", "SQL_Channels_Connect", "SQL_Channels_Database_Connect",
         "SQL_Channels_Logout", "sql_func_channels.log"},
    };
    return n[static_cast<int>(f)];
}

FamilyState& state(Family f) {
    static FamilyState s[4];
    return s[static_cast<int>(f)];
}

std::function<void(Family, std::string_view)>& observer() {
    static std::function<void(Family, std::string_view)> fn;
    return fn;
}

int& depth() {
    static int d = 0;
    return d;
}

// One wait budget per action of the clerk (a statement with its recovery, a connect, a
// database selection): once a call has waited out its time-out, the server is hung, and
// every further pass would wait as long again. The action then ends at once.
bool& budgetSpent() {
    static bool spent = false;
    return spent;
}

using SteadyTime = std::chrono::steady_clock::time_point;

SteadyTime steadyNow() {
    return std::chrono::steady_clock::now();
}

// A call that failed after `t0` used up the budget when it waited (nearly) its time-out.
void noteFailedWait(SteadyTime t0, unsigned timeoutSeconds) {
    const double took = std::chrono::duration<double>(steadyNow() - t0).count();
    if (took >= 0.9 * timeoutSeconds) budgetSpent() = true;
}

// Marks a runner or connect as on its way; its waits process window events, and whatever
// those start must not slip into the middle of it. The outermost one starts a new budget.
struct BusyScope {
    BusyScope() {
        if (depth()++ == 0) budgetSpent() = false;
    }
    ~BusyScope() { --depth(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

std::string& deferredMessage() {
    static std::string m;
    return m;
}

// Statements that only read (or set session variables) may be sent again safely.
bool isRead(const std::string& word) {
    static const char* reads[] = {"SELECT",  "(SELECT", "SHOW", "DESCRIBE", "DESC",
                                  "EXPLAIN", "SET",     "USE",  "WITH",     "HELP"};
    for (const char* r : reads)
        if (word == r) return true;
    return false;
}

const char* kUnknownOutcome =
    "Megszakadt a kapcsolat az adatbázis-szerverrel, miközben a módosítás úton volt. Nem "
    "tudható, hogy a szerver végrehajtotta-e, ezért a program nem küldte el újra. Ellenőrizze "
    "az adatokat, mielőtt megismétli a műveletet!";

constexpr int kMaxAttempts = 6;
const char* kLog = "sql_func.log";

void defaultTicketingNames(FamilyState& st) {
    if (st.creds.database.empty()) st.creds.database = "ticketing";
    if (st.testCreds.database.empty()) st.testCreds.database = "ticketing_dev";
}

// The parameters a family connects with, read at every connect.
Credentials params(Family f) {
    FamilyState& st = state(f);
    switch (f) {
        case Family::Main:
        case Family::Ext:
            return st.creds;
        case Family::Ticket:
            defaultTicketingNames(st);
            return tlv::S().LDEV ? st.testCreds : st.creds;
        case Family::Channels: {
            // From the system parameters of the main database when it is open.
            if (state(Family::Main).conn.isOpen()) {
                auto rows = state(Family::Main)
                                .conn.query(
                                    "SELECT Azonositonev, Ertek FROM rendszer WHERE (Csoport=1 AND "
                                    "Azonositonev "
                                    "IN ('ChannelsServer','ChannelsDatabase')) OR (Csoport=3 AND "
                                    "Azonositonev IN "
                                    "('ChannelsLoginUser','ChannelsLoginPassword')) ORDER BY Id");
                if (rows) {
                    for (const auto& r : rows->rows) {
                        std::string key = r[0].value_or(""), val = tlv::trim(r[1].value_or(""));
                        if (key == "ChannelsServer") st.creds.server = val;
                        if (key == "ChannelsDatabase") st.creds.database = val;
                        if (key == "ChannelsLoginUser") st.creds.user = val;
                        if (key == "ChannelsLoginPassword") st.creds.password = val;
                    }
                }
            }
            return st.creds;
        }
    }
    return st.creds;
}

std::string timeOfDay() {
    tlv::LocalTime t = tlv::toLocal(tlv::Clock::now());
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

void logFault(const std::string& function, int step, const std::string& description) {
    const std::string head = function + "/" + std::to_string(step);
    tlv::SQLLOG(head + " - Ole2TxtError(): ", kLog);
    tlv::SQLLOG(head + " - oErr:description: " + description, kLog);
}

void waitWithWindow(const std::string& text, int seconds) {
    std::optional<ui::WaitWindow> wait;
    if (!text.empty()) wait.emplace(text);
    tlv::Clock::sleepMs(seconds * 1000);
}

bool connectionLost(unsigned err) {
    return err == CR_SERVER_GONE_ERROR || err == CR_SERVER_LOST || err == CR_SERVER_LOST_EXTENDED ||
           err == ER_CONNECTION_KILLED || err == CR_CONNECTION_ERROR || err == CR_CONN_HOST_ERROR ||
           err == 4031;  // disconnected for inactivity
}

// The server refused the transaction as a whole: InnoDB chose it as a deadlock victim, or a
// cluster node failed its certification (both 1213), or a lock was not granted in time
// (1205). Running the whole unit again is the cure.
bool refusedUnit(unsigned err) {
    return err == ER_LOCK_DEADLOCK || err == ER_LOCK_WAIT_TIMEOUT;
}

const char* kRefusedStatement =
    "Az adatbázis-szerver visszautasította a tranzakciót (holtpont vagy zárolási időtúllépés); "
    "a művelet nem történt meg.";

bool ieq(std::string_view a, std::string_view b) {
    return tlv::utf8Lower(a) == tlv::utf8Lower(b);
}

// The first word of a statement, upper-cased.
std::string firstWord(std::string_view sql) {
    std::string t = tlv::trim(sql), w;
    for (char c : t) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';') break;
        w += c;
    }
    return tlv::utf8Upper(w);
}

QueryResult send(Family f, FamilyState& st, const std::string& sql) {
    MYSQL* h = st.conn.handle();
    if (!h)
        return QueryResult::failure("Nincs kapcsolat az adatbázis-szerverrel.",
                                    CR_SERVER_GONE_ERROR);
    if (observer()) observer()(f, sql);  // only what really goes to the server
    const SteadyTime t0 = steadyNow();
    QueryResult r = mysql_real_query(h, sql.data(), sql.size()) != 0
                        ? QueryResult::failure(mysql_error(h), mysql_errno(h))
                        : QueryResult::fromHandle(h);
    if (r.NetErr() && connectionLost(r.errorNumber())) noteFailedWait(t0, st.readTimeout);
    if (r.insertId() != 0) st.lastInsertId = r.insertId();
    return r;
}

// @username follows the login name: set once per connection, and again only when the
// login name changed since (login happens after the connect).
void ensureUsername(FamilyState& st) {
    const std::string& user = tlv::S().AUSER.usernev;
    if (!st.conn.isOpen() || st.appliedUser == user) return;
    if (st.conn.exec("SET @username=" + st.conn.quote(user))) st.appliedUser = user;
}

void applyVariables(FamilyState& st) {
    for (const auto& [name, value] : st.variables)
        st.conn.exec("SET @" + name + "=" + st.conn.quote(value));
}

bool connectFamily(Family f) {
    BusyScope busy;
    FamilyState& st = state(f);
    const Names& n = names(f);
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        Credentials p = params(f);
        // Without parameters the client would try a default local server: not ours.
        if (p.server.empty() && p.user.empty()) return false;
        const std::string user = tlv::S().AUSER.usernev;
        st.brokenTxn = false;
        st.refusedTxn = 0;
        st.refused = false;
        const LinkOptions link = LinkOptions::fromSettings();
        st.readTimeout = link.readTimeout;
        const SteadyTime t0 = steadyNow();
        if (st.conn.open(link, p.server, p.user, p.password, "", user)) {
            st.appliedUser = user;
            applyVariables(st);
            ui::notifier().showDbError(false);
            return true;
        }
        if (!st.conn.isOpen()) {
            noteFailedWait(t0, link.connectTimeout);
            return false;  // could not be opened: no retry
        }
        unsigned err = st.conn.errorNumber();
        if (!connectionLost(err)) {
            // The server refused the session settings (character set, sql_mode): a link
            // without them would store text and numbers differently, so there is none.
            const std::string why = st.conn.errorText();
            tlv::SQLLOG(std::string(n.connect) + "/5. : Nem tudom beállítani az UTF8-at: " + why,
                        kLog);
            st.conn.close();
            st.appliedUser = "";
            st.refused = true;
            ui::notifier().showDbError(false);
            ui::error(
                "Az adatbázis-szerver nem fogadta el a kapcsolat beállításait "
                "(karakterkészlet, sql_mode), ezért a program nem kapcsolódik:\n" +
                why + "\nNem tudom beállítani az UTF8-at");
            return false;
        }
        // Lost while setting up: a fault; wait and try again.
        logFault(n.connect, 3, st.conn.errorText());
        noteFailedWait(t0, link.connectTimeout);
        st.conn.close();
        ui::notifier().showDbError(true);
        if (attempt == kMaxAttempts || budgetSpent()) break;
        int secs = 1;
        std::string text;
        switch (f) {
            case Family::Main:
                text = "SQL_Connect() • Count:" + std::to_string(attempt) + ". • 1 sec. • " +
                       timeOfDay();
                break;
            case Family::Ext:
                text = "VÁRAKOZÁS SQL_Ext_Connect() • Count:" + std::to_string(attempt) +
                       ". • 1 sec. • " + timeOfDay();
                break;
            case Family::Ticket:
            case Family::Channels:
                secs = 2 * attempt;
                text = std::string("VÁRAKOZÁS ") +
                       (f == Family::Ticket ? "SQL_Tickets" : "SQL_Channels") +
                       " VLÉGREHAJTÁSRA • Próba:" + std::to_string(attempt) + ". / " +
                       std::to_string(secs) + " sec. • " + timeOfDay();
                break;
        }
        waitWithWindow(text, secs);
        tlv::SQLLOG(std::string(n.connect) + " tryCounter: " + std::to_string(attempt), kLog);
        tlv::SQLLOG(std::string(n.connect) + " WAIT: 100 sec...", kLog);
    }
    ui::notifier().showDbError(false);
    return false;
}

void missingDatabase(Family f, const std::string& db) {
    if (f == Family::Ticket)
        tlv::SQLLOG("SQL_Ticket_Database_Connect/5. - Adatbázis: " + db + " nem létezik!", kLog);
    else
        ui::info("Adatbázis " + db + " nem létezik!");
}

enum class Pass { Ok, Failed, Missing };

Pass selectPass(Family f, const std::string& db) {
    FamilyState& st = state(f);
    const std::string sel = names(f).select;
    if (!st.conn.isOpen()) {
        tlv::SQLLOG(sel + "/1. - Nincs kapcsolat az SQL szerverrel", kLog);
        return Pass::Failed;
    }
    const SteadyTime t0 = steadyNow();
    auto list = st.conn.query("SHOW DATABASES");
    if (!list) {
        if (connectionLost(st.conn.errorNumber())) noteFailedWait(t0, st.readTimeout);
        tlv::SQLLOG(sel + "/3. - Adatbázis ellenőrzés hiba: " + st.conn.errorText(), kLog);
        return Pass::Failed;
    }
    if (list->rows.empty()) {
        tlv::SQLLOG(sel + "/2. - aDatabaseList ÜRES!!!", kLog);
        return Pass::Failed;
    }
    // The server may list the name in other letter case: that is the same database.
    std::string found;
    for (const auto& r : list->rows)
        if (r[0] && ieq(*r[0], tlv::trim(db))) found = *r[0];
    if (found.empty()) return Pass::Missing;
    if (!st.conn.selectDatabase(found)) return Pass::Failed;
    ensureUsername(st);
    return Pass::Ok;
}

bool selectFamily(Family f) {
    BusyScope busy;
    FamilyState& st = state(f);
    const Names& n = names(f);
    // Waits between passes of the other families: 1, 1, 2, 6, 24, 120 s.
    static const int kWaits[] = {1, 1, 2, 6, 24, 120};
    const int passes = f == Family::Main ? 7 : 6;
    for (int pass = 1; pass <= passes; ++pass) {
        std::string db = params(f).database;
        Pass r = selectPass(f, db);
        if (r == Pass::Ok) {
            ui::notifier().showDbError(false);
            return true;
        }
        if (r == Pass::Missing) {
            // Once per connect: another pass cannot make the database appear.
            missingDatabase(f, db);
            ui::notifier().showDbError(false);
            return false;
        }
        st.conn.close();
        ui::notifier().showDbError(true);
        if (pass == passes || budgetSpent()) break;
        if (f == Family::Main) {
            waitWithWindow("VÁRAKOZÁS SQL_Database_Connect() • Count:" + std::to_string(pass) +
                               ". " + timeOfDay(),
                           1);
        } else {
            waitWithWindow("", kWaits[pass - 1]);
        }
        tlv::SQLLOG(std::string(n.select) + " tryCounter: " + std::to_string(pass), kLog);
        tlv::SQLLOG(std::string(n.select) + " WAIT: 100 sec...", kLog);
        // A closed connection cannot select anything: open it again for the next pass.
        connectFamily(f);
    }
    ui::notifier().showDbError(false);
    return false;
}

void logoutFamily(Family f) {
    FamilyState& st = state(f);
    st.conn.close();
    st.appliedUser.clear();
}

int recoveryWait(Family f, int pass) {
    switch (f) {
        case Family::Main:
            return 1;
        case Family::Ext:
            return 2 * pass;
        case Family::Ticket: {
            static const int w[] = {1, 1, 2, 6, 24, 24};
            return w[pass - 1];
        }
        case Family::Channels: {
            static const int w[] = {1, 1, 2, 6, 24, 120};
            return w[pass - 1];
        }
    }
    return 1;
}

std::string recoveryWindow(Family f, int pass, int secs) {
    switch (f) {
        case Family::Main:
            return "SQL() • Próba:" + std::to_string(pass) + ". " + timeOfDay();
        case Family::Ext:
            return "VÁRAKOZÁS SQL_EXT VLÉGREHAJTÁSRA • Próba:" + std::to_string(pass) + ". / " +
                   std::to_string(secs) + " sec. • " + timeOfDay();
        default:
            return "";
    }
}

void lostUsername(Family f) {
    if (!tlv::S().AUSER.usernev.empty()) return;
    if (f != Family::Ext && f != Family::Channels) return;
    const char* osUser = std::getenv("USER");
    tlv::SQLLOG(std::string(f == Family::Ext ? "SQL_EXT" : "SQL") + "/6 - Lost USERNAME: Gépnév: " +
                    tlv::S().CGEPNEV + " Felhasználó: " + (osUser ? osUser : ""),
                kLog);
}

bool configured(Family f) {
    return params(f).configured();
}

}  // namespace

void setCredentials(Family f, Credentials c) {
    state(f).creds = std::move(c);
}

void setTicketingCredentials(Credentials live, Credentials test) {
    state(Family::Ticket).creds = std::move(live);
    state(Family::Ticket).testCreds = std::move(test);
}

Credentials credentials(Family f) {
    return params(f);
}

void setSessionVariable(Family f, const std::string& name, const std::string& value) {
    if (!isPlainName(name)) {
        reportMisuse("setSessionVariable: érvénytelen változónév: " + name);
        return;
    }
    FamilyState& st = state(f);
    bool found = false;
    for (auto& [n, v] : st.variables)
        if (n == name) {
            v = value;
            found = true;
        }
    if (!found) st.variables.emplace_back(name, value);
    if (st.conn.isOpen()) st.conn.exec("SET @" + name + "=" + st.conn.quote(value));
}

Connection& connectionOf(Family f) {
    return state(f).conn;
}
Connection& OSERVER() {
    return state(Family::Main).conn;
}

bool inTransaction(Family f) {
    MYSQL* h = state(f).conn.handle();
    if (!h) return false;
    unsigned status = 0;
    if (mariadb_get_infov(h, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0) return false;
    return (status & SERVER_STATUS_IN_TRANS) != 0;
}

bool busy() {
    return depth() > 0;
}

namespace {

// The change was on its way when the link broke; the server may have run it. Sending it
// again could store a payment or an invoice line twice, so the caller and the clerk are
// told that the outcome is unknown instead.
QueryResult changeLostOnItsWay(Family f, FamilyState& st, const std::string& sql,
                               const QueryResult& r) {
    st.conn.close();
    tlv::SQLLOG(std::string(names(f).run) + " - ismeretlen kimenetelű módosítás: " +
                    tlv::utf8Left(sql, 200) + " (" + r.Error() + ")",
                kLog);
    tlv::ERRORLOG("Ismeretlen kimenetelű adatbázis-módosítás: " + r.Error());
    ui::notifier().showDbError(false);
    ui::error(kUnknownOutcome);
    tlv::S().LSQLERROR = true;
    return QueryResult::unknownOutcome(std::string(kUnknownOutcome) + " (" + r.Error() + ")",
                                       r.errorNumber());
}

}  // namespace

void deferMessage(const std::string& text) {
    if (!deferredMessage().empty()) deferredMessage() += "\n";
    deferredMessage() += text;
}

namespace {

QueryResult runStatement(Family f, std::string_view statement) {
    auto& s = tlv::S();
    if (busy()) {
        // Started from a wait window's event loop: sending it now would slip a statement
        // into the middle of another one's recovery.
        tlv::ERRORLOG("SQL: futó adatbázis-művelet közben indult újabb, nem küldtem el: " +
                      tlv::utf8Left(tlv::trim(statement), 100));
        s.LSQLERROR = true;
        return QueryResult::failure(
            "Az adatbázis-kapcsolat helyreállítása még tart; a művelet nem indult el. Próbálja "
            "újra egy kis idő múlva!");
    }
    BusyScope busyScope;
    s.LSQLERROR = false;
    if (!deferredMessage().empty() && !inTransaction(Family::Main)) {
        std::string text = std::move(deferredMessage());
        deferredMessage().clear();
        ui::error(text);
    }
    FamilyState& st = state(f);
    const std::string sql = UTF8(statement);
    if (sql.empty()) {
        // What a statement with a wrong number of values binds to: never sent.
        s.LSQLERROR = true;
        return QueryResult::failure("Hibásan összeállított (üres) SQL utasítás; nem küldtem el.");
    }
    const std::string word = firstWord(sql);

    if (st.brokenTxn) {
        // The server already rolled the unit back; nothing of it may run on its own.
        if (word == "ROLLBACK") {
            st.brokenTxn = false;
            return QueryResult();
        }
        if (word != "START" && word != "BEGIN") {
            if (word == "COMMIT") st.brokenTxn = false;
            s.LSQLERROR = true;
            return QueryResult::failure(
                "A kapcsolat megszakadt a tranzakció közben; a művelet nem történt meg.",
                CR_SERVER_LOST);
        }
        st.brokenTxn = false;
    }

    if (st.refusedTxn) {
        // Refused by the server: only ending the transaction may go. COMMIT becomes a
        // rollback (after a lock-wait time-out the rest of the unit is still open); a new
        // START first ends the old one the same way.
        const unsigned why = st.refusedTxn;
        const std::string refusal =
            std::string(kRefusedStatement) +
            (st.refusedError.empty() ? std::string() : "\n" + st.refusedError);
        if (word == "SET") {
            // Session settings change no data; they may still be put back.
        } else if (word == "ROLLBACK" || word == "COMMIT" || word == "START" || word == "BEGIN") {
            st.refusedTxn = 0;
            if (st.conn.isOpen()) send(f, st, "ROLLBACK");
            if (word == "ROLLBACK") return QueryResult();
            if (word == "COMMIT") {
                s.LSQLERROR = true;
                return QueryResult::failure(refusal, why);
            }
        } else {
            s.LSQLERROR = true;
            return QueryResult::failure(refusal, why);
        }
    }

    const bool inTx = inTransaction(f);
    QueryResult r;
    bool sent = false;
    if (st.conn.isOpen() && !st.conn.idleLinkAlive()) {
        // The server closed the link while it was idle: nothing was sent on it, so the
        // statement may go again on a new link (outside a transaction).
        st.conn.close();
        if (inTx) st.brokenTxn = true;
        r = QueryResult::failure("Nincs kapcsolat az adatbázis-szerverrel.", CR_SERVER_GONE_ERROR);
    } else {
        ensureUsername(st);
        sent = st.conn.isOpen();
        r = send(f, st, sql);
    }
    bool got = st.conn.isOpen();

    if (!got || r.NetErr()) {
        const bool lost = connectionLost(r.errorNumber());
        if (inTx) {
            // No reconnect and re-run inside a transaction: the unit fails as a whole.
            if (lost) {
                st.conn.close();
                // A COMMIT lost on its way ended the transaction either way (stored, or
                // rolled back with the session): nothing of it is left to refuse, and the
                // clerk told to look first must be able to read.
                st.brokenTxn = word != "COMMIT";
                if (sent && word == "COMMIT") {
                    tlv::SQLLOG(std::string(names(f).run) + " - ismeretlen kimenetelű COMMIT (" +
                                    r.Error() + ")",
                                kLog);
                    tlv::ERRORLOG("Ismeretlen kimenetelű adatbázis-módosítás (COMMIT): " +
                                  r.Error());
                    r = QueryResult::unknownOutcome(
                        std::string(kUnknownOutcome) + " (" + r.Error() + ")", r.errorNumber());
                }
            } else if (refusedUnit(r.errorNumber())) {
                // After a deadlock the server already rolled back; after a time-out the
                // rest is still open. Either way nothing more of the unit is sent.
                st.unitRefusal = r.errorNumber();
                if (word != "COMMIT") {
                    st.refusedTxn = r.errorNumber();
                    st.refusedError = r.Error();
                }
            }
            if (word == "COMMIT" && !lost && st.conn.isOpen()) {
                // A refused COMMIT ends the transaction on the server (or must end it), but
                // an error packet carries no status: the link would still look to be in the
                // transaction, and the next unit would join one that is not there. The
                // ROLLBACK's answer sets both sides straight; failing that, the link goes
                // (the server rolls back a closed session's transaction).
                if (send(f, st, "ROLLBACK").NetErr()) st.conn.close();
            }
        } else if (sent && lost && !isRead(word)) {
            return changeLostOnItsWay(f, st, sql, r);
        } else if (configured(f)) {
            const Names& n = names(f);
            if (*n.stmtLog) tlv::SQLLOG(sql, n.stmtLog);
            lostUsername(f);
            for (int pass = 1; pass <= kMaxAttempts; ++pass) {
                logoutFamily(f);
                if (budgetSpent()) break;  // the server is hung: another pass waits as long
                if (connectFamily(f)) {
                    selectFamily(f);
                    r = send(f, st, sql);
                    got = true;
                    if (r.NetErr() && connectionLost(r.errorNumber()) && !isRead(word))
                        return changeLostOnItsWay(f, st, sql, r);
                    break;
                }
                if (st.refused) break;  // told once; another pass would be refused alike
                ui::notifier().showDbError(true);
                int secs = recoveryWait(f, pass);
                waitWithWindow(recoveryWindow(f, pass, secs), secs);
                tlv::SQLLOG(std::string(n.run) + " tryCounter: " + std::to_string(pass), kLog);
                tlv::SQLLOG(std::string(n.run) + " WAIT: 100 sec...", kLog);
                got = false;
            }
        }
    }
    ui::notifier().showDbError(false);
    if (!got && !r.NetErr())
        r = QueryResult::failure("Nincs kapcsolat az adatbázis-szerverrel.", CR_SERVER_GONE_ERROR);
    s.LSQLERROR = r.NetErr();
    return r;
}

}  // namespace

QueryResult run(Family f, std::string_view statement) {
    QueryResult r = runStatement(f, statement);
    // The link's last error is this statement's, never an earlier one's.
    state(f).conn.noteOutcome(r.errorNumber(), r.NetErr() ? r.Error() : std::string());
    return r;
}

QueryResult run(Family f, const Statement& statement) {
    if (!statement.ok()) {
        tlv::S().LSQLERROR = true;
        return QueryResult::failure("Hibásan összeállított SQL utasítás; nem küldtem el.");
    }
    const Connection& c = state(f).conn;
    return run(f, statement.bind(c.isOpen() ? &c : nullptr));
}

bool SQL_CONNECT() {
    return connectFamily(Family::Main);
}
bool SQL_DATABASE_CONNECT() {
    return selectFamily(Family::Main);
}
void SQL_LOGOUT() {
    logoutFamily(Family::Main);
}
QueryResult SQL(std::string_view statement) {
    return run(Family::Main, statement);
}
QueryResult SQL(const Statement& statement) {
    return run(Family::Main, statement);
}

bool SQL_EXT_CONNECT() {
    return connectFamily(Family::Ext);
}
bool SQL_EXT_DATABASE_CONNECT() {
    return selectFamily(Family::Ext);
}
void SQL_EXT_LOGOUT() {
    logoutFamily(Family::Ext);
}
QueryResult SQL_EXT(std::string_view statement) {
    return run(Family::Ext, statement);
}
QueryResult SQL_EXT(const Statement& statement) {
    return run(Family::Ext, statement);
}

bool SQL_TICKET_CONNECT() {
    return connectFamily(Family::Ticket);
}
bool SQL_TICKET_DATABASE_CONNECT() {
    return selectFamily(Family::Ticket);
}
void SQL_TICKET_LOGOUT() {
    logoutFamily(Family::Ticket);
}
QueryResult SQL_TICKET(std::string_view statement) {
    return run(Family::Ticket, statement);
}
QueryResult SQL_TICKET(const Statement& statement) {
    return run(Family::Ticket, statement);
}

bool SQL_CHANNELS_CONNECT() {
    return connectFamily(Family::Channels);
}
bool SQL_CHANNELS_DATABASE_CONNECT() {
    return selectFamily(Family::Channels);
}
void SQL_CHANNELS_LOGOUT() {
    logoutFamily(Family::Channels);
}
QueryResult SQL_CHANNELS(std::string_view statement) {
    return run(Family::Channels, statement);
}
QueryResult SQL_CHANNELS(const Statement& statement) {
    return run(Family::Channels, statement);
}

std::string UTOLSO_ID() {
    uint64_t id = state(Family::Main).lastInsertId;
    return id ? std::to_string(id) : std::string();
}

void resetConnections() {
    for (Family f : {Family::Main, Family::Ext, Family::Ticket, Family::Channels}) {
        logoutFamily(f);
        state(f).lastInsertId = 0;
        state(f).brokenTxn = false;
        state(f).refusedTxn = 0;
        state(f).creds = {};
        state(f).testCreds = {};
        state(f).variables.clear();
    }
    deferredMessage().clear();
}

void setStatementObserver(std::function<void(Family, std::string_view)> fn) {
    observer() = std::move(fn);
}

Transaction::Transaction(Family f) : f_(f) {
    QueryResult r = run(f_, "START TRANSACTION");
    ok_ = !r.NetErr();
    if (!ok_) error_ = r.Error();
    done_ = !ok_;
}

Transaction::~Transaction() {
    if (!done_) rollback();
}

bool Transaction::commit() {
    if (done_) return false;
    done_ = true;
    QueryResult r = run(f_, "COMMIT");
    unknown_ = r.outcomeUnknown();
    if (r.NetErr()) {
        error_ = r.Error();
        // Never left looking open after a refusal (the runner normally ended it already).
        if (!unknown_ && inTransaction(f_)) run(f_, "ROLLBACK");
    }
    return !r.NetErr();
}

void Transaction::rollback() {
    if (done_) return;
    done_ = true;
    run(f_, "ROLLBACK");
}

const char* const kUnitRefusedText =
    "Az adatbázis-szerver többszöri próbálkozás után sem tudta végrehajtani a műveletet, mert "
    "közben más munkaállomások ugyanazokat az adatokat módosították. Semmi sem került "
    "mentésre; kérem, próbálja újra egy kis idő múlva!";
const char* const kUnitUnknownOutcomeText = kUnknownOutcome;

namespace {

// A short random pause before the next run, doubling with each refusal: workstations that
// collided once spread apart instead of colliding again in step.
void pauseBeforeRerun(int attempt) {
    static std::random_device rd;
    const int ceiling = std::min(5 << std::min(attempt - 1, 6), 160);
    tlv::Clock::sleepMs(std::uniform_int_distribution<int>(ceiling / 2, ceiling)(rd));
}

}  // namespace

std::string runUnit(const std::function<std::string()>& unit, Family f) {
    if (inTransaction(f)) return unit();
    FamilyState& st = state(f);
    for (int attempt = 1;; ++attempt) {
        st.unitRefusal = 0;
        std::string err;
        {
            Transaction tx(f);
            if (!tx.ok()) {
                return "Nem sikerült elkezdeni az adatbázis-műveletet; semmi sem került "
                       "mentésre.\n" +
                       tx.error();
            }
            err = unit();
            if (err.empty() && st.unitRefusal == 0) {
                if (tx.commit()) return "";
                if (tx.outcomeUnknown()) return kUnitUnknownOutcomeText;
                if (st.unitRefusal == 0)
                    return "A mentés nem sikerült; semmi sem került mentésre.\n" + tx.error();
            }
        }  // rolled back unless committed
        if (st.unitRefusal == 0) return err;
        tlv::SQLLOG(std::string(names(f).run) + " - a szerver visszautasította az egységet (" +
                        std::to_string(st.unitRefusal) + "), " + std::to_string(attempt) +
                        ". futás",
                    kLog);
        if (attempt >= kUnitAttempts) {
            tlv::ERRORLOG("Adatbázis-egység " + std::to_string(attempt) +
                          " futás után is visszautasítva (" + std::to_string(st.unitRefusal) + ")");
            return kUnitRefusedText;
        }
        pauseBeforeRerun(attempt);
    }
}

}  // namespace data
