// The desk's "Egyenlegek" filter over the grouped balance of the ledger: a bound in Kieg keeps
// the subscribers below it, those who never paid (or never were invoiced) included.
#include <gtest/gtest.h>

#include <algorithm>

#include "billing/balance.h"
#include "data/sql.h"
#include "subscribers/desk.h"
#include "tests/support/test_db.h"

namespace {

using namespace subscribers;
using V = std::vector<std::string>;

class DeskBalanceFilter : public testsupport::SessionTest {
  protected:
    // The fixture names the tables that SetUp fills with its rows.
    DeskBalanceFilter() : SessionTest({"invoices", "invoices_archive", "subs", "cities", "streets"}) {}
    void SetUp() override {
        SessionTest::SetUp();
        // The filter reads balances through this provider, and TearDown clears it so the provider
        // does not stay installed after the fixture.
        setBalanceTable([] { return billing::balanceTableSql(); });
        // The balances these rows give: subscriber 1 owes 2 × 5000 − 2000 = −8000 and 2 owes −6000
        // with no payment. Subscriber 3 nets to 0, and 4 has only its nyitoft of −5500.50.
        // Subscriber 5's payment is marked 'F' in storno and does not count, so it owes −6000.
        // Subscriber 6 sits exactly at −5000.
        for (const char* sql : {
                 "INSERT INTO cities (id, name) VALUES (1, 'Szekszárd')",
                 "INSERT INTO streets (id, name) VALUES (1, 'Fő utca')",
                 "INSERT INTO subs (id, name, city_id, street_id, nyitoft) VALUES "
                 "(1, 'Adós Ádám', 1, 1, 0), (2, 'Sosem Fizet', 1, 1, 0), "
                 "(3, 'Rendes Rita', 1, 1, 0), (4, 'Nyitó Nóra', 1, 1, -5500.50), "
                 "(5, 'Stornó Sándor', 1, 1, 0), (6, 'Határ Henrik', 1, 1, -5000)",
                 "INSERT INTO invoices (sub_id, biz, jel, db, ft, storno) VALUES "
                 "(1, '1', 'S', 2, 5000, ' '), (1, 'B1', 'B', 1, 2000, ' '), "
                 "(2, '2', 'S', 1, 6000, ' '), "
                 "(3, '3', 'S', 1, 3000, ' '), (3, 'B3', 'B', 1, 3000, ' '), "
                 "(5, '5', 'S', 1, 6000, ' '), (5, 'B5', 'B', 1, 6000, 'F')",
             })
            ASSERT_FALSE(data::SQL(sql).NetErr()) << sql;
    }
    void TearDown() override {
        setBalanceTable({});
        SessionTest::TearDown();
    }
};

TEST_F(DeskBalanceFilter, BelowTheBoundIncludingThoseWhoNeverPaid) {
    SearchFields f;
    f.filter = kEgyenlegek;
    // The bound is strict: 6 at −5000 and 3 at 0 are left out. Subscriber 4's −5500.50 is shown
    // rounded to −5501.
    f.kieg = "-5000";
    const SearchOutcome o = runSearch(f);
    ASSERT_TRUE(o.ran && !o.failed) << o.error;
    V got;
    for (const DeskRow& r : o.rows) got.push_back(r.kod + ":" + r.kieg);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (V{"1:-8000", "2:-6000", "4:-5501", "5:-6000"}));

    // An empty bound drops the balance condition, so all six subscribers come back.
    f.kieg = "";
    EXPECT_EQ(runSearch(f).rows.size(), 6u);
    // With a limit, the list stops at the limit-th name and still carries every balance.
    f.limit = "3";
    got.clear();
    for (const DeskRow& r : runSearch(f).rows) got.push_back(r.kod + ":" + r.kieg);
    // This list is not sorted, so the order 1, 6, 4 is the search's own. Row 6 at −5000 shows that
    // a bound-less search still fills in each balance.
    EXPECT_EQ(got, (V{"1:-8000", "6:-5000", "4:-5501"}));
    f.limit = "300";
    // A bound that is not a number stops the search before it runs.
    f.kieg = "-";
    EXPECT_FALSE(runSearch(f).ran);
    EXPECT_TRUE(filterAvailable(kEgyenlegek));
    // With no balance provider the filter is reported unavailable.
    setBalanceTable({});
    EXPECT_FALSE(filterAvailable(kEgyenlegek));
}

}  // namespace
