// A unit of work that the server refuses (deadlock, lock-wait time-out) runs again as a
// whole; what a refused run wrote is never kept, and a unit that keeps being refused tells
// the clerk and stores nothing.
#include <gtest/gtest.h>

#include "tests/data/sql_fixture.h"
#include "tests/support/link_relay.h"

namespace {

class UnitOfWorkTest : public SqlTest {
  protected:
    void SetUp() override {
        SqlTest::SetUp();
        for (const char* sql :
             {"DROP TABLE IF EXISTS acct", "DROP TABLE IF EXISTS booked",
              "DROP TABLE IF EXISTS bulk",
              "CREATE TABLE acct (id INT PRIMARY KEY, v INT NOT NULL) ENGINE=InnoDB",
              "INSERT INTO acct VALUES (1, 0), (2, 0)",
              "CREATE TABLE booked (id INT AUTO_INCREMENT PRIMARY KEY, v INT) ENGINE=InnoDB",
              "CREATE TABLE bulk (id INT PRIMARY KEY) ENGINE=InnoDB"})
            ASSERT_FALSE(data::SQL(sql).NetErr()) << sql;
        ASSERT_TRUE(db().open(side));
        sleeps.clear();
    }
    long long value(const std::string& sql) { return data::SQL(sql).FieldGet(1).toInt(); }

    data::Connection side;  // another workstation
};

// Two workstations lock the same two rows in opposite order: InnoDB breaks the deadlock by
// refusing the lighter transaction (ours: the other one has written more). The unit runs
// again and writes once; a statement sent after the refusal, by a unit that does not check
// its results, is not run outside the transaction.
TEST_F(UnitOfWorkTest, ARealDeadlockRerunsTheWholeUnitWhichThenWritesOnce) {
    ASSERT_TRUE(side.exec("START TRANSACTION"));
    ASSERT_TRUE(side.exec("INSERT INTO bulk VALUES (1),(2),(3),(4),(5),(6),(7),(8),(9),(10)"));
    ASSERT_TRUE(side.exec("UPDATE acct SET v = v + 10 WHERE id = 2"));

    int runs = 0;
    unsigned firstError = 0;
    std::string err = data::runUnit([&]() -> std::string {
        ++runs;
        data::SQL("UPDATE acct SET v = v + 1 WHERE id = 1");
        if (runs == 1) {
            // The other workstation now waits for our row 1 while holding row 2...
            const std::string q = "UPDATE acct SET v = v + 10 WHERE id = 1";
            EXPECT_EQ(mysql_send_query(side.handle(), q.c_str(), q.size()), 0);
        }
        // ... and we ask for its row 2: a deadlock.
        data::QueryResult r = data::SQL("UPDATE acct SET v = v + 1 WHERE id = 2");
        if (runs == 1) {
            firstError = r.errorNumber();
            // Our refusal let the other one through; it finishes.
            EXPECT_EQ(mysql_read_query_result(side.handle()), 0) << mysql_error(side.handle());
            EXPECT_TRUE(side.exec("COMMIT"));
        }
        data::SQL(data::sqlf("INSERT INTO booked (v) VALUES (?)", runs));
        return "";  // careless: does not look at its results
    });
    EXPECT_EQ(err, "");
    EXPECT_EQ(firstError, 1213u);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM booked"), 1);
    EXPECT_EQ(value("SELECT v FROM booked"), 2);
    EXPECT_EQ(value("SELECT SUM(v) FROM acct"), 22);  // both workstations' changes, once
    ASSERT_EQ(sleeps.size(), 1u);                     // one short pause before the second run
    EXPECT_GE(sleeps[0], 1);
    EXPECT_LE(sleeps[0], 10);
    for (const auto& e : notes.entries())  // telling the clerk is the caller's job
        EXPECT_NE(e.kind, "message") << e.text;
}

// A lock-wait time-out leaves the rest of the transaction open on the server: the unit's
// first insert must still be rolled back, not committed with the second run.
TEST_F(UnitOfWorkTest, ALockWaitTimeOutRerunsAndDropsWhatTheRefusedRunWrote) {
    ASSERT_FALSE(data::SQL("SET SESSION innodb_lock_wait_timeout = 1").NetErr());
    ASSERT_TRUE(side.exec("START TRANSACTION"));
    ASSERT_TRUE(side.exec("UPDATE acct SET v = 5 WHERE id = 2"));
    int runs = 0;
    std::string err = data::runUnit([&]() -> std::string {
        ++runs;
        if (data::SQL(data::sqlf("INSERT INTO booked (v) VALUES (?)", runs)).NetErr())
            return "insert";
        data::QueryResult r = data::SQL("UPDATE acct SET v = v + 1 WHERE id = 2");
        if (runs == 1) {
            EXPECT_EQ(r.errorNumber(), 1205u);
            EXPECT_TRUE(side.exec("COMMIT"));
        }
        return r.NetErr() ? "Nem sikerült: " + r.Error() : "";
    });
    EXPECT_EQ(err, "");
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM booked"), 1);
    EXPECT_EQ(value("SELECT v FROM booked"), 2);
    EXPECT_EQ(value("SELECT v FROM acct WHERE id = 2"), 6);
}

// Refused on every run: a bounded number of runs with growing short pauses, then the clerk's
// plain Hungarian text, and nothing stored. A unit that fails for its own reason is not run
// again and its text comes back unchanged.
TEST_F(UnitOfWorkTest, AUnitRefusedEveryTimeGivesUpAndStoresNothing) {
    int runs = 0;
    std::string err = data::runUnit([&]() -> std::string {
        ++runs;
        data::SQL("INSERT INTO booked (v) VALUES (1)");
        data::QueryResult r = data::SQL(
            "SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found'");
        EXPECT_EQ(r.errorNumber(), 1213u);
        return r.NetErr() ? "Nem sikerült." : "";
    });
    EXPECT_EQ(err, data::kUnitRefusedText);
    EXPECT_EQ(runs, data::kUnitAttempts);
    EXPECT_EQ(value("SELECT COUNT(*) FROM booked"), 0);
    ASSERT_EQ(sleeps.size(), static_cast<size_t>(data::kUnitAttempts - 1));
    int total = 0;
    for (int ms : sleeps) total += ms;
    EXPECT_LE(total, 3200);  // the clerk waits a few seconds at most
    EXPECT_LT(sleeps.front(), sleeps.back());

    runs = 0;
    err = data::runUnit([&]() -> std::string {
        ++runs;
        data::SQL("INSERT INTO booked (v) VALUES (2)");
        return "A tétel hiányos.";
    });
    EXPECT_EQ(err, "A tétel hiányos.");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM booked"), 0);
}

// The link breaks after the server committed but before the program heard it: the unit is
// not run again (that would store it twice) and the clerk is told to check first.
TEST_F(UnitOfWorkTest, AUnitWhoseCommitWasCutOffIsNeverRunAgain) {
    testsupport::CommitCutter cutter;
    ASSERT_TRUE(cutter.connectMain(db().name()));
    int runs = 0;
    std::string err = data::runUnit([&]() -> std::string {
        ++runs;
        return data::SQL("INSERT INTO booked (v) VALUES (7)").Error();
    });
    EXPECT_TRUE(cutter.cut());
    EXPECT_EQ(err, data::kUnitUnknownOutcomeText);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(side.scalar("SELECT COUNT(*) FROM booked"), "1");  // it was stored, once
    // The clerk is told to look first: the next reads run on a new link, and so does the
    // next unit.
    EXPECT_FALSE(data::inTransaction());
    EXPECT_EQ(value("SELECT COUNT(*) FROM booked"), 1);
    EXPECT_EQ(data::runUnit([] { return data::SQL("INSERT INTO booked (v) VALUES (8)").Error(); }),
              "");
    EXPECT_EQ(side.scalar("SELECT COUNT(*) FROM booked"), "2");
}

// The server refuses a COMMIT (a cluster's certification failure, or any other error): the
// transaction is over on both sides, so inTransaction() says what the server says, the
// caller gets the COMMIT's own message, and the next unit runs in a transaction of its own.
// A refused unit runs again and is stored once.
TEST_F(UnitOfWorkTest, ARefusedCommitLeavesNoTransactionBehind) {
    struct Case {
        unsigned refusal;
        const char* message;  // in the caller's error
    };
    for (const Case& c : {Case{1213, "Deadlock found"}, Case{1180, "during COMMIT"}}) {
        SCOPED_TRACE(c.refusal);
        ASSERT_FALSE(data::SQL("DELETE FROM booked").NetErr());
        testsupport::LinkRelay relay(testsupport::LinkRelay::Mode::RefuseCommit, c.refusal);
        data::resetConnections();
        const auto& srv = testsupport::TestServer::get();
        data::setCredentials(data::Family::Main,
                             {relay.server(), db().name(), srv.user, srv.password});
        ASSERT_TRUE(data::SQL_CONNECT() && data::SQL_DATABASE_CONNECT());

        auto serverInTransaction = [] {
            return data::OSERVER().scalar("SELECT @@in_transaction") == "1";
        };
        {
            data::Transaction tx;
            ASSERT_TRUE(tx.ok());
            ASSERT_FALSE(data::SQL("INSERT INTO booked (v) VALUES (1)").NetErr());
            EXPECT_FALSE(tx.commit());
            EXPECT_NE(tx.error().find(c.message), std::string::npos) << tx.error();
            EXPECT_FALSE(tx.outcomeUnknown());
        }
        EXPECT_EQ(relay.refused(), 1);
        const bool client = data::inTransaction();
        EXPECT_FALSE(client);
        EXPECT_EQ(client, serverInTransaction());

        // The next unit is a unit: START TRANSACTION ... COMMIT, not statements on their own.
        sent.clear();
        std::string err =
            data::runUnit([] { return data::SQL("INSERT INTO booked (v) VALUES (2)").Error(); });
        EXPECT_EQ(err, "");
        EXPECT_EQ(count("START TRANSACTION"), 1);
        EXPECT_EQ(count("COMMIT"), 1);
        EXPECT_EQ(side.scalar("SELECT GROUP_CONCAT(v) FROM booked"), "2");
        EXPECT_FALSE(data::inTransaction());
        EXPECT_FALSE(serverInTransaction());
        data::resetConnections();
        ASSERT_TRUE(testsupport::useAsMainConnection(db()));
    }

    // Inside runUnit a refused COMMIT runs the unit again; it is stored once.
    ASSERT_FALSE(data::SQL("DELETE FROM booked").NetErr());
    testsupport::LinkRelay relay(testsupport::LinkRelay::Mode::RefuseCommit, 1213);
    data::resetConnections();
    const auto& srv = testsupport::TestServer::get();
    data::setCredentials(data::Family::Main, {relay.server(), db().name(), srv.user, srv.password});
    ASSERT_TRUE(data::SQL_CONNECT() && data::SQL_DATABASE_CONNECT());
    int runs = 0;
    std::string err = data::runUnit([&] {
        ++runs;
        return data::SQL(data::sqlf("INSERT INTO booked (v) VALUES (?)", runs)).Error();
    });
    EXPECT_EQ(err, "");
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(side.scalar("SELECT GROUP_CONCAT(v) FROM booked"), "2");
    EXPECT_FALSE(data::inTransaction());
}

}  // namespace
