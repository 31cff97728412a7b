// The fault reports' table on a database that already has one: its rows and columns are
// kept, only the look-ups the desk needs are added.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/migrations.h"
#include "tests/support/test_db.h"

namespace {

TEST(EventsMigration, KeepsAnExistingTableAndAddsOnlyTheMissingIndexes) {
    // The database starts without an events table, so the older layout can be created by hand.
    testsupport::TestDatabase db{false};
    ASSERT_TRUE(db.ok()) << db.error();
    // The older layout: an extra column regi_oszlop and idx_events_sub, but no idx_events_open.
    ASSERT_TRUE(db.conn().exec(
        "CREATE TABLE events (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, sub_id INT, "
        "provlocation_id INT, datum DATE, panasz VARCHAR(50), panaszkat VARCHAR(50), "
        "elhar DATE NULL, regi_oszlop VARCHAR(10), KEY idx_events_sub (sub_id, id))"));
    // One row written before the migration; it must come through unchanged, extra column included.
    ASSERT_TRUE(
        db.conn().exec("INSERT INTO events (sub_id, datum, panasz, regi_oszlop) VALUES "
                       "(7, '2012-05-01', 'Nincs kép', 'megmarad')"));
    const auto& all = data::builtinMigrations();
    // Only the events migration runs, found by file name, so the result shows what that one file
    // does to a table that already exists.
    auto it = std::find_if(all.begin(), all.end(),
                           [](const data::SqlFile& f) { return f.name == "1190_events.sql"; });
    ASSERT_NE(it, all.end());
    const data::MigrationResult r = data::migrate(db.conn(), {*it});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(db.conn().scalar("SELECT CONCAT(sub_id, '|', panasz, '|', regi_oszlop) FROM events"),
              "7|Nincs kép|megmarad");
    // The existing index stays and exactly one, idx_events_open, is added beside it.
    EXPECT_EQ(db.conn().scalar("SELECT GROUP_CONCAT(DISTINCT INDEX_NAME ORDER BY INDEX_NAME) "
                               "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                               "DATABASE() AND TABLE_NAME = 'events'"),
              "idx_events_open,idx_events_sub,PRIMARY");
    // The new index covers elhar, panaszkat and datum in that order.
    EXPECT_EQ(db.conn().scalar("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                               "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                               "AND TABLE_NAME = 'events' AND INDEX_NAME = 'idx_events_open'"),
              "elhar,panaszkat,datum");
}

}  // namespace
