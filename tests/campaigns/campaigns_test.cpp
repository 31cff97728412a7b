// The campaigns table as the desk and the fee-item editor read and mark it.
#include "campaigns/campaigns.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/session.h"
#include "data/sql.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

namespace {

// Fixture with the clock fixed on 2024-05-06 07:08:09 and the user "kovacs". Marking a row stamps
// both onto it.
class CampaignsTest : public testsupport::SessionTest {
  protected:
    CampaignsTest() : SessionTest({"campaigns"}, tlv::fromLocal(2024, 5, 6, 7, 8, 9)) {}
    void SetUp() override {
        SessionTest::SetUp();
        tlv::S().AUSER.usernev = "kovacs";
    }
    // Inserts one "Tavasz 2024" row for the subscriber with the given letter type and processed
    // value, using placeholders for the varying fields.
    void row(long long sub, const char* name, const char* letter, int processed) {
        data::QueryResult r = data::SQL(data::sqlf(
            "INSERT INTO campaigns (campaign_id, sub_id, sub_name, city_name, korlevel_tipus, "
            "processed, created) VALUES ('Tavasz 2024', ?, ?, 'Szekszárd', ?, ?, NOW())",
            sub, name, letter, processed));
        ASSERT_FALSE(r.NetErr()) << r.Error();
    }
};

}  // namespace

TEST_F(CampaignsTest, DeskAndFeeItemChecksFollowTheRows) {
    row(1, "Kovács Anna", "Altalanos", 0);
    row(2, "Nagy Béla", "TlvNelkul", 1);  // already processed
    row(3, "Szabó Cili", "Nincs", 0);     // no circular letter
    row(4, "Tóth Dénes", "TlvNelkul", 0);
    struct Case {
        long long sub;
        bool any, openLetter;
    } cases[] = {
        {1, true, true}, {2, true, false}, {3, true, false}, {4, true, true}, {5, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(campaigns::hasCampaign(c.sub), c.any) << c.sub;
        EXPECT_EQ(campaigns::hasOpenLetterCampaign(c.sub), c.openLetter) << c.sub;
    }
    // Subscribers 1, 3 and 4 have unprocessed rows of any letter type and come back in that order.
    // Subscriber 2's only row is processed.
    auto open = campaigns::subscribersWithOpenCampaigns().value();
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(open[0].subName, "Kovács Anna");
    EXPECT_EQ(open[1].subName, "Szabó Cili");
    EXPECT_EQ(open[2].subId, 4);
}

TEST_F(CampaignsTest, MarkingAtTheDeskSetsOnlyTheUnprocessedRowsOfTheSubscriber) {
    row(1, "Kovács Anna", "Altalanos", 0);
    row(1, "Kovács Anna", "Altalanos", 0);
    row(1, "Kovács Anna", "Altalanos", 1);
    row(2, "Nagy Béla", "Altalanos", 0);

    // Only subscriber 1's two unprocessed rows are set, to 2, and stamped with the fixed clock and
    // the user. The row already at 1 and subscriber 2's row stay as they were.
    EXPECT_EQ(campaigns::markProcessedAtDesk(1), 2);
    data::QueryResult r = data::SQL(
        "SELECT sub_id, processed, processed_datetime, processed_user FROM campaigns ORDER BY id");
    ASSERT_EQ(r.LastRec(), 4);
    // GetRow counts from 1, matching LastRec's count of 4.
    for (int i : {1, 2}) {
        EXPECT_EQ(r.GetRow(i).FieldGet("processed").toInt(), 2);
        EXPECT_EQ(r.GetRow(i).FieldGet("processed_datetime").trimmed(), "2024-05-06 07:08:09");
        EXPECT_EQ(r.GetRow(i).FieldGet("processed_user").trimmed(), "kovacs");
    }
    EXPECT_EQ(r.GetRow(3).FieldGet("processed").toInt(), 1);
    EXPECT_TRUE(r.GetRow(3).FieldGet("processed_datetime").trimmed().empty());
    EXPECT_EQ(r.GetRow(4).FieldGet("processed").toInt(), 0);
    EXPECT_EQ(campaigns::hasOpenLetterCampaign(1), false);
    EXPECT_EQ(campaigns::markProcessedAtDesk(1), 0);  // nothing left to set
}
