// What the data layer does when the link to the server breaks, hangs or is misused.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "common/logs.h"
#include "common/workdir.h"
#include "tests/support/link_relay.h"
#include "tests/data/sql_fixture.h"

using namespace std::chrono_literals;

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

class SqlFaultTest : public SqlTest {
  protected:
    // The suite shares one database: each case starts without the table the others made.
    void SetUp() override {
        SqlTest::SetUp();
        ASSERT_FALSE(data::SQL("DROP TABLE IF EXISTS lost").NetErr());
        sent.clear();
    }
    // From the suite's own admin link, kills the first other session that is sleeping in a
    // statement carrying `marker`, as soon as it does.
    std::thread killWhenSleeping(const std::string& marker) {
        return std::thread([this, marker] {
            for (int i = 0; i < 400; ++i) {
                auto id = db().conn().scalar(
                    "SELECT ID FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                    "AND STATE = 'User sleep' AND INFO LIKE '%" +
                    marker + "%'");
                if (id) {
                    db().conn().exec("KILL CONNECTION " + *id);
                    return;
                }
                std::this_thread::sleep_for(50ms);
            }
        });
    }
    // Waits until no session runs a statement carrying `marker` any more.
    void waitUntilFinished(const std::string& marker) {
        for (int i = 0; i < 400; ++i) {
            if (!db().conn().scalar("SELECT ID FROM information_schema.PROCESSLIST WHERE ID <> "
                                    "CONNECTION_ID() AND INFO LIKE '%" +
                                    marker + "%'"))
                return;
            std::this_thread::sleep_for(50ms);
        }
    }
    long long rows(const std::string& where) {
        return data::SQL("SELECT COUNT(*) AS n FROM lost WHERE " + where).FieldGet("n").toInt();
    }
    void reconnectMain() {
        data::SQL_LOGOUT();
        ASSERT_TRUE(testsupport::useAsMainConnection(db()));
    }
    const std::string unknownText =
        "Megszakadt a kapcsolat az adatbázis-szerverrel, miközben a módosítás úton volt. Nem "
        "tudható, hogy a szerver végrehajtotta-e, ezért a program nem küldte el újra. Ellenőrizze "
        "az adatokat, mielőtt megismétli a műveletet!";
};

// A change whose link breaks on its way may have been run: it is never sent again, the
// caller's result says the outcome is unknown and the clerk is told. A read, or a change
// whose link was already gone before it was sent, is recovered.
TEST_F(SqlFaultTest, ALostLinkNeverDoublesAChangeButRecoversReads) {
    // MyISAM keeps the rows a killed statement wrote: exactly what a re-run would double.
    ASSERT_FALSE(data::SQL("CREATE TABLE lost (id INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(10)) "
                           "ENGINE=MyISAM")
                     .NetErr());

    // A write killed while it runs: in the table at most once, and the caller knows.
    const std::string insert = "INSERT INTO lost (v) VALUES ('x'), (SLEEP(2)) /* ir1 */";
    std::thread killer = killWhenSleeping("/* ir1 */");
    data::QueryResult w = data::SQL(insert);
    killer.join();
    EXPECT_TRUE(w.NetErr());
    EXPECT_TRUE(w.outcomeUnknown());
    EXPECT_TRUE(tlv::S().LSQLERROR);
    EXPECT_EQ(count(insert), 1);
    EXPECT_EQ(w.Error().rfind(unknownText, 0), 0u) << w.Error();
    EXPECT_EQ(notes.messages(), std::vector<std::string>{unknownText});
    waitUntilFinished("/* ir1 */");
    EXPECT_EQ(rows("v = 'x'"), 1);

    // A read killed while it runs is simply run again.
    const std::string select = "SELECT SLEEP(1) AS s, 'ok' AS t /* rd1 */";
    killer = killWhenSleeping("/* rd1 */");
    data::QueryResult r = data::SQL(select);
    killer.join();
    ASSERT_FALSE(r.NetErr()) << r.Error();
    EXPECT_FALSE(r.outcomeUnknown());
    EXPECT_EQ(r.FieldGet("t").trimmed(), "ok");
    EXPECT_EQ(count(select), 2);

    // A write on a link the server closed while it was idle: found gone before sending,
    // sent once on a new link.
    killMainConnection();
    const std::string later = "INSERT INTO lost (v) VALUES ('y')";
    data::QueryResult y = data::SQL(later);
    EXPECT_FALSE(y.NetErr()) << y.Error();
    EXPECT_EQ(count(later), 1);
    EXPECT_EQ(rows("v = 'y'"), 1);
    EXPECT_EQ(notes.messages().size(), 1u);  // no further message
}

// A server that stops answering costs a bounded wait: the connect time-out for a server
// that never greets, the read time-out for a statement that never returns.
TEST_F(SqlFaultTest, AServerThatStopsAnsweringCostsNoMoreThanTheTimeOut) {
    testsupport::HeldPort silent(true);
    data::LinkOptions o;
    o.connectTimeout = 2;
    data::Connection c;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.open(o, silent.server(), "root", "x"));
    double took = secondsSince(t0);
    EXPECT_GE(took, 1.5);
    EXPECT_LT(took, 8.0) << "a silent server must not hold the program longer than its time-out";

    tlv::InstallSettings::set("DbReadTimeout", "1");
    reconnectMain();
    ASSERT_FALSE(
        data::SQL("CREATE TABLE lost (id INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(10))").NetErr());
    // Without the time-out the read would take 6 s.
    t0 = std::chrono::steady_clock::now();
    data::QueryResult r = data::SQL("SELECT SLEEP(6) AS s /* slow read */");
    took = secondsSince(t0);
    EXPECT_TRUE(r.NetErr());
    EXPECT_LT(took, 5.0);

    // A change that outlives the time-out was on its way: the server finishes it, and it
    // is there exactly once.
    const std::string insert = "INSERT INTO lost (v) VALUES (IF(SLEEP(3) = 0, 'z', '?')) /* w */";
    data::QueryResult w = data::SQL(insert);
    EXPECT_TRUE(w.outcomeUnknown()) << w.Error();
    EXPECT_EQ(count(insert), 1);
    waitUntilFinished("/* w */");
    tlv::InstallSettings::set("DbReadTimeout", "600");
    reconnectMain();
    EXPECT_EQ(rows("v = 'z'"), 1);
}

// A statement that ends up in the SQL log (here: a change whose link broke on its way)
// does not carry the password it was setting into the log.
TEST_F(SqlFaultTest, ALoggedStatementDoesNotCarryAPassword) {
    const std::string insert =
        "INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (3, 'ExtLoginPassword', "
        "IF(SLEEP(2) = 0, 'Titok-42-xyz', '')) /* pw1 */";
    std::thread killer = killWhenSleeping("/* pw1 */");
    data::QueryResult w = data::SQL(insert);
    killer.join();
    ASSERT_TRUE(w.outcomeUnknown()) << w.Error();
    waitUntilFinished("/* pw1 */");
    const std::string log = testsupport::readFile(tlv::sqlLogPath("sql_func.log"));
    EXPECT_NE(log.find("VALUES (3, '***', IF(SLEEP(2) = 0, '***', '***'))"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Titok-42-xyz"), std::string::npos) << log;
}

// A hung server costs the time-out once per action of the clerk, not once per recovery
// pass: neither a server that never greets nor one that stops answering in the middle of
// a statement (which is then not sent again).
TEST_F(SqlFaultTest, AHungServerCostsOneTimeOutPerAction) {
    tlv::InstallSettings::set("DbConnectTimeout", "2");
    tlv::InstallSettings::set("DbReadTimeout", "2");
    const double limit = 2 + 1.5;
    const auto& srv = testsupport::TestServer::get();

    testsupport::HeldPort silent(true);
    data::SQL_LOGOUT();
    data::setCredentials(data::Family::Main,
                         {silent.server(), db().name(), srv.user, srv.password});
    struct Case {
        const char* action;
        std::function<bool()> run;
    };
    for (const Case& c :
         {Case{"SQL", [] { return !data::SQL("SELECT 1").NetErr(); }},
          Case{"SQL_CONNECT", [] { return data::SQL_CONNECT(); }},
          Case{"SQL_DATABASE_CONNECT", [] { return data::SQL_DATABASE_CONNECT(); }}}) {
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(c.run()) << c.action;
        EXPECT_LE(secondsSince(t0), limit) << c.action << ": a silent server";
    }

    {
        // Greets and takes the login, then hangs on the session settings.
        testsupport::LinkRelay hanging(testsupport::LinkRelay::Mode::HangAtFirstQuery);
        data::setCredentials(data::Family::Main,
                             {hanging.server(), db().name(), srv.user, srv.password});
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(data::SQL_CONNECT());
        EXPECT_LE(secondsSince(t0), limit) << "a server that hangs after greeting";
    }

    testsupport::LinkRelay relay;
    data::setCredentials(data::Family::Main, {relay.server(), db().name(), srv.user, srv.password});
    ASSERT_TRUE(data::SQL_CONNECT() && data::SQL_DATABASE_CONNECT());
    relay.freeze();
    sent.clear();
    auto t0 = std::chrono::steady_clock::now();
    data::QueryResult r = data::SQL("SELECT 'hung' AS h");
    EXPECT_LE(secondsSince(t0), limit) << "a server that stops answering mid-statement";
    EXPECT_TRUE(r.NetErr());
    EXPECT_EQ(count("SELECT 'hung' AS h"), 1);
    EXPECT_FALSE(data::OSERVER().isOpen());  // the next action starts on a new link
    tlv::InstallSettings::set("DbConnectTimeout", "10");
    tlv::InstallSettings::set("DbReadTimeout", "600");
}

// The connection's last error is the last statement's own: a caller that shows
// OSERVER().errorText() after a failure shows that failure, and a later success clears it.
// A unit's COMMIT after a refused statement carries that statement's own message.
TEST_F(SqlFaultTest, TheLastErrorIsTheLastStatementsOwn) {
    data::QueryResult bad = data::SQL("SELECT * FROM no_such_table_x");
    ASSERT_TRUE(bad.NetErr());
    EXPECT_NE(bad.Error().find("no_such_table_x"), std::string::npos) << bad.Error();
    EXPECT_EQ(data::OSERVER().errorText(), bad.Error());
    EXPECT_EQ(data::OSERVER().errorNumber(), bad.errorNumber());
    ASSERT_FALSE(data::SQL("SELECT 1").NetErr());
    EXPECT_EQ(data::OSERVER().errorText(), "");
    EXPECT_EQ(data::OSERVER().errorNumber(), 0u);

    data::Transaction tx;
    ASSERT_TRUE(tx.ok());
    data::SQL(
        "SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Holtpont a 7. sornál'");
    EXPECT_FALSE(tx.commit());
    EXPECT_NE(tx.error().find("Holtpont a 7. sornál"), std::string::npos) << tx.error();
    EXPECT_FALSE(data::inTransaction());
}

// While a runner waits in recovery its wait window processes window events; whatever
// they start (an alert timer, a click) must not slip a statement into the middle of it.
TEST_F(SqlFaultTest, TheRunnerIsNotReenteredWhileItWaitsInRecovery) {
    struct TickingNotifier : ui::RecordingNotifier {
        std::vector<data::QueryResult> inner;
        bool sawBusy = false;
        void wait(const std::string& text) override {
            RecordingNotifier::wait(text);
            if (text.empty()) return;
            sawBusy = sawBusy || data::busy();
            inner.push_back(data::SQL("SELECT 'belső' AS x"));
        }
    } ticking;  // replaces the fixture's notifier for this test
    testsupport::HeldPort refusing(false);
    data::SQL_LOGOUT();
    data::Credentials c = data::credentials(data::Family::Main);
    c.server = refusing.server();
    data::setCredentials(data::Family::Main, c);
    data::QueryResult r = data::SQL("SELECT 1");
    EXPECT_TRUE(r.NetErr());
    EXPECT_TRUE(ticking.sawBusy);
    ASSERT_EQ(ticking.inner.size(), 6u);  // one per recovery pass
    for (const auto& i : ticking.inner) {
        EXPECT_TRUE(i.NetErr());
        EXPECT_NE(i.Error().find("helyreállítása még tart"), std::string::npos) << i.Error();
    }
    EXPECT_EQ(count("SELECT 'belső' AS x"), 0);
    EXPECT_FALSE(data::busy());
}

// Text reaches the server value by value: a Windows-1250 byte in one value does not
// change how the accented letters of the rest of the statement are read.
TEST_F(SqlFaultTest, TextIsConvertedValueByValue) {
    data::QueryResult r =
        data::SQL(data::sqlf("SELECT ? AS a, ? AS b, 'Tűzoltó' AS c", "Gy\xF5r", "Győr"));
    ASSERT_FALSE(r.NetErr()) << r.Error();
    EXPECT_EQ(r.FieldGet("a").trimmed(), "Győr");
    EXPECT_EQ(r.FieldGet("b").trimmed(), "Győr");
    EXPECT_EQ(r.FieldGet("c").trimmed(), "Tűzoltó");
    // A stray byte in a composed statement is read on its own, too.
    r = data::SQL("SELECT 'Győr' AS a, 'Gy\xF5r' AS b");
    EXPECT_EQ(r.FieldGet("a").trimmed(), "Győr");
    EXPECT_EQ(r.FieldGet("b").trimmed(), "Győr");
}

// A server that refuses the session settings gives no link at all (one that went on
// without them would store text and numbers differently), and the clerk is told once.
TEST_F(SqlFaultTest, ARefusedSessionSettingIsAFailedConnect) {
    data::SQL_LOGOUT();
    const std::string kept = data::Connection::sessionSqlMode();
    data::Connection::sessionSqlMode() = "NO_SUCH_MODE";
    EXPECT_FALSE(data::SQL_CONNECT());
    EXPECT_FALSE(data::OSERVER().isOpen());
    data::QueryResult r = data::SQL("SELECT 1");  // recovery meets the same refusal
    data::Connection::sessionSqlMode() = kept;
    EXPECT_TRUE(r.NetErr());
    ASSERT_EQ(notes.messages().size(), 2u);  // once for the connect, once for the statement
    EXPECT_NE(notes.messages()[0].find("sql_mode"), std::string::npos) << notes.messages()[0];
    EXPECT_NE(notes.messages()[0].find("NO_SUCH_MODE"), std::string::npos);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_TRUE(data::SQL_CONNECT());
}

// Encrypted links: made against the right CA, refused against a wrong one, and used by the
// connection families when the installation asks for them.
TEST_F(SqlFaultTest, TlsLinksAreVerifiedAgainstTheConfiguredCa) {
    const char* ca = std::getenv("TLV_TEST_DB_TLS_CA");
    const char* wrong = std::getenv("TLV_TEST_DB_TLS_WRONG_CA");
    if (!ca || !wrong) GTEST_SKIP() << "the test server was started without TLS";
    const auto& srv = testsupport::TestServer::get();

    data::LinkOptions o;
    o.tlsCa = ca;
    data::Connection good;
    ASSERT_TRUE(good.open(o, srv.server, srv.user, srv.password)) << good.errorText();
    EXPECT_FALSE(good.cipher().empty());

    o.tlsCa = wrong;
    data::Connection bad;
    EXPECT_FALSE(bad.open(o, srv.server, srv.user, srv.password));
    EXPECT_FALSE(bad.errorText().empty());

    tlv::InstallSettings::set("DbTlsCa", ca);
    reconnectMain();
    auto cipher = [](data::QueryResult q) { return q.FieldGet("Value").trimmed(); };
    EXPECT_FALSE(cipher(data::SQL("SHOW SESSION STATUS LIKE 'Ssl_cipher'")).empty());
    data::setCredentials(data::Family::Ext, {srv.server, db().name(), srv.user, srv.password});
    ASSERT_TRUE(data::SQL_EXT_CONNECT());
    EXPECT_FALSE(cipher(data::SQL_EXT("SHOW SESSION STATUS LIKE 'Ssl_cipher'")).empty());

    tlv::InstallSettings::set("DbTlsCa", wrong);
    data::SQL_LOGOUT();
    EXPECT_FALSE(data::SQL_CONNECT());
    tlv::InstallSettings::set("DbTlsCa", "");
}

}  // namespace
