/*
 * Tests the separate connection families, ext, ticketing and channels, each with its own
 * parameters and its own retry timing when the server cannot be reached. pointAll aims every
 * family at a given server before a test connects, while the channels database and login come from
 * rendszer rows. The tests read the waits and notices the SqlTest fixture collects in sleeps and
 * notes.
 */
#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/logs.h"
#include "tests/data/sql_fixture.h"

namespace {

class SqlFamilies : public SqlTest {
  protected:
    // The ticketing production and test parameters, the external and the channels ones
    // all point at the suite's server; `db` picks the database of the test parameters.
    void pointAll(const std::string& server) {
        const auto& srv = testsupport::TestServer::get();
        data::setCredentials(data::Family::Ext, {server, db().name(), srv.user, srv.password});
        // Production names a database that does not exist and the test parameters name the suite's
        // own, so which one was chosen is visible.
        data::setTicketingCredentials({server, "kordex_prod_nincs", srv.user, srv.password},
                                      {server, db().name(), srv.user, srv.password});
        // The channels database is left empty here; it is filled from rendszer once those rows
        // exist.
        data::setCredentials(data::Family::Channels, {server, "", srv.user, srv.password});
    }
};

}  // namespace

TEST_F(SqlFamilies, EachFamilyTakesItsOwnParameters) {
    pointAll(testsupport::TestServer::get().server);
    // LDEV selects the ticketing test parameters, so DATABASE() must be the suite's database.
    tlv::S().LDEV = true;  // the ticketing test database
    ASSERT_TRUE(data::SQL_TICKET_CONNECT());
    ASSERT_TRUE(data::SQL_TICKET_DATABASE_CONNECT());
    EXPECT_EQ(data::credentials(data::Family::Ticket).database, db().name());
    EXPECT_EQ(data::SQL_TICKET("SELECT DATABASE() AS d").FieldGet("d").trimmed(), db().name());

    ASSERT_TRUE(data::SQL_EXT_CONNECT());
    ASSERT_TRUE(data::SQL_EXT_DATABASE_CONNECT());
    // The ext connection is expected to carry the session user in @username.
    EXPECT_EQ(data::SQL_EXT("SELECT @username AS u").FieldGet("u").trimmed(), "kovacs");

    // The channels connection reads its parameters from the system parameters.
    const auto& srv = testsupport::TestServer::get();
    // sqlf fills the question marks in order; groups 1 and 3 hold server, database, login user and
    // password.
    ASSERT_FALSE(data::SQL(data::sqlf("INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES "
                                      "(1,'ChannelsServer',?),(1,'ChannelsDatabase',?),"
                                      "(3,'ChannelsLoginUser',?),(3,'ChannelsLoginPassword',?)",
                                      srv.server, db().name(), srv.user, srv.password))
                     .NetErr());
    ASSERT_TRUE(data::SQL_CHANNELS_CONNECT());
    ASSERT_TRUE(data::SQL_CHANNELS_DATABASE_CONNECT());
    EXPECT_EQ(data::credentials(data::Family::Channels).database, db().name());
    // All four Channels rows are counted through the channels connection itself.
    EXPECT_EQ(data::SQL_CHANNELS("SELECT COUNT(*) AS n FROM rendszer WHERE Azonositonev "
                                 "LIKE 'Channels%'")
                  .FieldGet("n")
                  .toInt(),
              4);

    // In production the ticketing database is another one; a missing one is only logged.
    data::SQL_TICKET_LOGOUT();
    // Without LDEV the production parameters apply: the server answers but kordex_prod_nincs does
    // not exist.
    tlv::S().LDEV = false;
    ASSERT_TRUE(data::SQL_TICKET_CONNECT());
    EXPECT_FALSE(data::SQL_TICKET_DATABASE_CONNECT());
    // The user gets no message; the failure only reaches sql_func.log, written in Windows-1250, so
    // the expected text is encoded before searching.
    EXPECT_TRUE(notes.messages().empty());
    EXPECT_NE(
        testsupport::readFile(tlv::sqlLogPath("sql_func.log"))
            .find(tlv::toWin1250(
                "SQL_Ticket_Database_Connect/5. - Adatbázis: kordex_prod_nincs nem létezik!")),
        std::string::npos);
}

TEST_F(SqlFamilies, RecoveryWaitsFollowEachFamily) {
    struct Case {
        data::Family family;
        std::vector<int> seconds;
        const char* window;  // first wait window text, "" for none
        const char* stmtLog;
    };
    // Each family waits its own sequence of seconds before giving up; only ext opens a wait
    // window, whose text begins with the try number and the wait.
    const Case cases[] = {
        {data::Family::Ext,
         {2, 4, 6, 8, 10, 12},
         "VÁRAKOZÁS SQL_EXT VLÉGREHAJTÁSRA • Próba:1. / 2 sec. • ",
         "sql_func_ext.log"},
        {data::Family::Ticket, {1, 1, 2, 6, 24, 24}, "", "sql_func_ticket.log"},
        {data::Family::Channels, {1, 1, 2, 6, 24, 120}, "", "sql_func_channels.log"},
    };
    // The suite's database is shared: forget channels parameters an earlier test stored.
    ASSERT_FALSE(data::SQL("DELETE FROM rendszer WHERE Azonositonev LIKE 'Channels%'").NetErr());
    // A port that refuses connections; the Channels rows were deleted above so the channels family
    // cannot read a working server from rendszer.
    testsupport::HeldPort nobody(false);
    for (const Case& c : cases) {
        pointAll(nobody.server());  // connections are refused
        sleeps.clear();
        notes.clear();
        data::QueryResult r = data::run(c.family, "SELECT 42");
        EXPECT_TRUE(r.NetErr());
        EXPECT_TRUE(tlv::S().LSQLERROR);
        std::vector<int> expect;
        // sleeps is in milliseconds: the ext list 2, 4, … becomes 2000, 4000, …
        for (int s : c.seconds) expect.push_back(s * 1000);
        EXPECT_EQ(sleeps, expect) << c.stmtLog;
        if (*c.window) {
            ASSERT_FALSE(notes.waits().empty());
            // rfind from position 0 is a prefix test.
            EXPECT_EQ(notes.waits()[0].rfind(c.window, 0), 0u) << notes.waits()[0];
        } else {
            EXPECT_TRUE(notes.waits().empty()) << c.stmtLog;
        }
        // Even a failed statement is written to its family's own log.
        EXPECT_NE(testsupport::readFile(tlv::sqlLogPath(c.stmtLog)).find("SELECT 42"),
                  std::string::npos);
    }
}
