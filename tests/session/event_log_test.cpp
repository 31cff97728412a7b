/*
 * Checks ESEMENYNAPLO by reading back the rows it leaves in system_events: the defaults a
 * two-argument call takes, the message, subscriber id and type stored unchanged, the filter that
 * counts open alerts, and a write that cannot reach any database returning to its caller with
 * LSQLERROR set.
 */
#include "session/event_log.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/session.h"
#include "data/sql.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

namespace {

class EventLogTest : public testsupport::SessionTest {
  protected:
    // Every test counts rows starting from one, so each one relies on system_events holding no
    // rows when it starts.
    EventLogTest() : SessionTest({"system_events"}) {}
};

}  // namespace

TEST_F(EventLogTest, ALoginEventTakesTheDefaults) {
    tlv::S().AUSER.usernev = "kovacs";
    session::ESEMENYNAPLO("Login", "Bejelentkezés");
    data::QueryResult r = data::SQL(
        "SELECT modul, msg, `user`, sub_id, `type`, resolved, resolver, "
        "TIMESTAMPDIFF(SECOND, `date`, NOW()) AS age FROM system_events");
    ASSERT_EQ(r.LastRec(), 1);
    EXPECT_EQ(data::HU_WIN(r.FieldGet("modul")), "Login");
    EXPECT_EQ(data::HU_WIN(r.FieldGet("msg")), "Bejelentkezés");
    EXPECT_EQ(data::HU_WIN(r.FieldGet("user")), "kovacs");
    // The column comes back padded to 20 characters, so an empty subscriber id reads as 20 spaces
    // and not as an empty string.
    EXPECT_EQ(r.FieldGet("sub_id").str(), std::string(20, ' '));  // the empty text
    EXPECT_EQ(data::HU_WIN(r.FieldGet("type")), "default");
    EXPECT_TRUE(r.FieldGet("resolved").isNull());
    EXPECT_TRUE(r.FieldGet("resolver").isNull());
    // The date is set on the server when the row is written; allowing up to five seconds of age
    // covers a slow run without pinning a timestamp.
    EXPECT_LE(r.FieldGet("age").toInt(), 5);
}

TEST_F(EventLogTest, QuotesAndSubscriberIdsAreStoredVerbatim) {
    const std::string msg = "Számla nem készült: 'O'Brien' \"Kft\" \\ vége";
    // The subscriber id is passed as an int and comes back as its digits; the second call passes
    // an empty type, which row 2 shows is stored as "default".
    session::ESEMENYNAPLO("CsopSzlaKesz", msg, 1234, "warning");
    session::ESEMENYNAPLO("PartMent", "x", "", "");
    data::QueryResult r =
        data::SQL("SELECT msg, `user`, sub_id, `type` FROM system_events ORDER BY id");
    ASSERT_EQ(r.LastRec(), 2);
    EXPECT_EQ(r.GetRow(1).FieldGet("msg").str(), msg);
    EXPECT_EQ(data::HU_WIN(r.GetRow(1).FieldGet("sub_id")), "1234");
    EXPECT_EQ(data::HU_WIN(r.GetRow(1).FieldGet("type")), "warning");
    EXPECT_EQ(data::HU_WIN(r.GetRow(1).FieldGet("user")), "");  // nobody logged in
    EXPECT_EQ(data::HU_WIN(r.GetRow(2).FieldGet("type")), "default");

    // Rows written without a class (the legacy imports) are no alerts.
    ASSERT_FALSE(
        data::SQL("INSERT INTO system_events (`date`, modul, msg) VALUES (NOW(), 'a', 'b')")
            .NetErr());
    // Three rows exist at this point: the "warning" row is counted, the "default" row is excluded
    // by type, and the row inserted without a type is not counted either, so the result stays 1.
    EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM system_events WHERE `type` NOT IN "
                        "('default','hidden') AND resolved IS NULL")
                  .FieldGet("n")
                  .toInt(),
              1);
}

TEST_F(EventLogTest, AWriterWithoutADatabaseDoesNotFailItsCaller) {
    data::resetConnections();
    // Constructed with false, the held port gives a server address whose connections are refused.
    testsupport::HeldPort nobody(false);
    data::setCredentials(data::Family::Main, {nobody.server(), "x", "u", "p"});
    // Sleeps become no-ops so any waits inside the failing write pass at once; reset restores the
    // normal clock before the flag is checked.
    tlv::Clock::setSleep([](int) {});
    session::ESEMENYNAPLO("Login", "Bejelentkezés");  // returns; nothing to assert but that
    tlv::Clock::reset();
    EXPECT_TRUE(tlv::S().LSQLERROR);
}
