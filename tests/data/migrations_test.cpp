#include <gtest/gtest.h>

#include <thread>

#include "data/cluster_check.h"
#include "data/migrations.h"
#include "tests/support/test_db.h"

using data::SqlFile;

namespace {

TEST(SplitStatements, KeepsSemicolonsInQuotesCommentsAndRoutines) {
    auto s = data::splitStatements(
        "-- a comment; not a statement\n"
        "INSERT INTO t VALUES ('a;b', \"c;d\");\n"
        "/* block ; comment */ SELECT 1;\n"
        "DELIMITER $$\n"
        "CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END$$\n"
        "DELIMITER ;\n"
        "SELECT 'it''s';");
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0], "INSERT INTO t VALUES ('a;b', \"c;d\")");
    EXPECT_EQ(s[2], "CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END");
    EXPECT_EQ(s[3], "SELECT 'it''s'");
}

TEST(BuiltinMigrations, AreNumberedInStrictlyIncreasingOrder) {
    const auto& m = data::builtinMigrations();
    ASSERT_FALSE(m.empty());
    for (size_t i = 1; i < m.size(); ++i) EXPECT_LT(m[i - 1].number, m[i].number) << m[i].name;
    EXPECT_EQ(data::latestMigration(), m.back().number);
}

class MigrationRunner : public ::testing::Test {
  protected:
    testsupport::TestDatabase db{false};
    void SetUp() override { ASSERT_TRUE(db.ok()) << db.error(); }
};

TEST_F(MigrationRunner, AppliesInOrderRecordsAndIsIdempotent) {
    std::vector<SqlFile> files = {
        {1, "0001_a.sql", "CREATE TABLE a (id INT);"},
        {2, "0002_b.sql", "CREATE TABLE b (id INT); INSERT INTO a VALUES (1);"},
    };
    auto r = data::migrate(db.conn(), files);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.applied, (std::vector<std::string>{"0001_a.sql", "0002_b.sql"}));
    EXPECT_EQ(data::appliedMigrations(db.conn()), (std::vector<int>{1, 2}));
    EXPECT_EQ(db.conn().scalar("SELECT COUNT(*) FROM a"), "1");

    // A second run does nothing; a new file is applied alone.
    files.push_back({3, "0003_c.sql", "ALTER TABLE a ADD COLUMN x INT;"});
    r = data::migrate(db.conn(), files);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.applied, (std::vector<std::string>{"0003_c.sql"}));
    EXPECT_EQ(db.conn().scalar("SELECT COUNT(*) FROM a"), "1");
}

TEST_F(MigrationRunner, FailingMigrationStopsWithServerMessageAndIsNotRecorded) {
    std::vector<SqlFile> files = {
        {1, "0001_ok.sql", "CREATE TABLE ok1 (id INT);"},
        {2, "0002_bad.sql", "CREATE TABLE bad (id INT); INSERT INTO nosuchtable VALUES (1);"},
        {3, "0003_later.sql", "CREATE TABLE later (id INT);"},
    };
    auto r = data::migrate(db.conn(), files);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedFile, "0002_bad.sql");
    EXPECT_NE(r.error.find("nosuchtable"), std::string::npos) << r.error;
    EXPECT_EQ(data::appliedMigrations(db.conn()), (std::vector<int>{1}));
    EXPECT_FALSE(db.conn().query("SELECT * FROM later"));
}

// Two workstations upgrading at once: the second waits for the first and finds nothing left
// to do. Without the lock both would run the (not repeatable) files.
TEST_F(MigrationRunner, TwoParallelRunsApplyEachMigrationOnce) {
    const std::vector<SqlFile> files = {
        {1, "0001_a.sql", "CREATE TABLE a (id INT); DO SLEEP(1);"},
        {2, "0002_b.sql", "INSERT INTO a VALUES (1); DO SLEEP(1);"},
    };
    data::Connection c1, c2;
    ASSERT_TRUE(db.open(c1) && db.open(c2));
    data::MigrationResult r1, r2;
    std::thread t1([&] { r1 = data::migrate(c1, files); });
    std::thread t2([&] { r2 = data::migrate(c2, files); });
    t1.join();
    t2.join();
    EXPECT_TRUE(r1.ok) << r1.error;
    EXPECT_TRUE(r2.ok) << r2.error;
    EXPECT_EQ(r1.applied.size() + r2.applied.size(), 2u);
    EXPECT_EQ(data::appliedMigrations(db.conn()), (std::vector<int>{1, 2}));
    EXPECT_EQ(db.conn().scalar("SELECT COUNT(*) FROM a"), "1");
    EXPECT_EQ(db.conn().scalar("SELECT COUNT(*) FROM schema_migrations"), "2");
}

// The real schema builds on an empty database and the fixture gives every suite its own.
class Fixture : public testsupport::DbTest {};

TEST_F(Fixture, BuildsTheRealSchemaInAFreshDatabase) {
    EXPECT_EQ(data::appliedMigrations(db().conn()).size(), data::builtinMigrations().size());
    auto coll = db().conn().scalar(
        "SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE "
        "SCHEMA_NAME=DATABASE()");
    EXPECT_EQ(coll, "utf8mb4_hungarian_ci");
    // A second fixture database is a different, empty one.
    testsupport::TestDatabase other;
    ASSERT_TRUE(other.ok()) << other.error();
    EXPECT_NE(other.name(), db().name());
    ASSERT_TRUE(db().conn().exec("INSERT INTO users (usernev) VALUES ('O''Brien')"));
    EXPECT_EQ(other.conn().scalar("SELECT COUNT(*) FROM users"), "0");
}

}  // namespace

// The whole schema can live on a cluster (every table InnoDB with a primary key, or a unique
// key of NOT NULL columns, which the server takes for one); a table that cannot is named
// with its reason.
TEST(ClusterCheck, TheSchemaIsClusterReadyAndOffendersAreNamed) {
    testsupport::TestDatabase db;
    ASSERT_TRUE(db.ok()) << db.error();
    auto none = data::clusterProblems(db.conn());
    ASSERT_TRUE(none);
    for (const auto& p : *none) ADD_FAILURE() << p.table << ": " << p.reason;

    ASSERT_TRUE(db.conn().exec("CREATE TABLE naplo_regi (sor INT) ENGINE=MyISAM"));
    ASSERT_TRUE(db.conn().exec("CREATE TABLE kulcs_nelkul (a INT, b INT, KEY (a)) ENGINE=InnoDB"));
    ASSERT_TRUE(db.conn().exec("CREATE TABLE egyedi_null (a INT NULL, UNIQUE KEY (a))"));
    ASSERT_TRUE(db.conn().exec("CREATE TABLE egyedi (a INT NOT NULL, b INT, UNIQUE KEY (a))"));
    ASSERT_TRUE(db.conn().exec("CREATE VIEW nezet AS SELECT a FROM kulcs_nelkul"));
    auto found = data::clusterProblems(db.conn());
    ASSERT_TRUE(found);
    std::vector<std::string> got;
    for (const auto& p : *found) got.push_back(p.table + ": " + p.reason);
    EXPECT_EQ(got,
              (std::vector<std::string>{
                  "egyedi_null: nincs elsődleges kulcsa", "kulcs_nelkul: nincs elsődleges kulcsa",
                  "naplo_regi: nem InnoDB (MyISAM)", "naplo_regi: nincs elsődleges kulcsa"}));
}

// A money table on an engine without transactions (a MyISAM copy of a ledger table) stops
// migrate before it applies anything, with a message naming the table; other tables that
// are not InnoDB are no reason to stop. Back on InnoDB, migrate goes on.
TEST(ClusterCheck, AMoneyTableThatIsNotInnoDbStopsMigrate) {
    testsupport::TestDatabase db;
    ASSERT_TRUE(db.ok()) << db.error();
    auto& c = db.conn();
    ASSERT_TRUE(c.exec("CREATE TABLE naplo_regi (sor INT PRIMARY KEY) ENGINE=MyISAM"));
    auto none = data::nonTransactionalMoneyTables(c);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    const int latest = data::latestMigration();
    ASSERT_TRUE(c.exec("DELETE FROM schema_migrations WHERE version = " + std::to_string(latest)));
    for (const char* table : {"nf_invoices", "rendszer"}) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(c.exec(std::string("ALTER TABLE ") + table + " ENGINE=MyISAM"));
        data::MigrationResult r = data::migrate(c);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.applied.empty());
        EXPECT_NE(r.error.find(std::string(table) + ": nem InnoDB (MyISAM)"), std::string::npos)
            << r.error;
        EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM schema_migrations WHERE version = " +
                           std::to_string(latest)),
                  "0");
        ASSERT_TRUE(c.exec(std::string("ALTER TABLE ") + table + " ENGINE=InnoDB"));
    }
    data::MigrationResult r = data::migrate(c);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.applied.size(), 1u);
}
