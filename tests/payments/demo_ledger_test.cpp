// The demo ledger: loads after the demo subscribers, its headers carry their lines' totals,
// the counters end at the last numbers used, and it has debtors and overpayers whose
// balance reads the same in every form.
#include <gtest/gtest.h>

#include "billing/balance.h"
#include "data/sql.h"
#include "tests/support/test_db.h"

namespace {
// Resetting connections and the session after each test keeps state from one test out of the next.
class DemoLedgerTest : public testsupport::DbTest {
  protected:
    void TearDown() override {
        data::resetConnections();
        tlv::resetSession();
    }
};
}  // namespace

TEST_F(DemoLedgerTest, HeadersCountersDebtorsAndOverpayersAgree) {
    ASSERT_TRUE(testsupport::freshSessionOn(db()));
    // Only the company, registers, subscribers and payments demo files are loaded, chosen by file
    // name.
    ASSERT_EQ(testsupport::loadDemoData(db(), [](const std::string& f) {
                  return f == "0100_company.sql" || f == "0200_registers.sql" ||
                         f == "0500_subscribers.sql" || f == "0700_payments.sql";
              }),
              "");

    // Counts headers whose brutto and itemCount differ from the sum of db * ft and the count of
    // their S lines with the same biz, or that are not finished; the inner join leaves headers
    // without lines unchecked.
    EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM invoiceheaders h JOIN (SELECT biz, "
                        "SUM(db * ft) AS s, COUNT(*) AS c FROM invoices WHERE jel = 'S' GROUP BY "
                        "biz) l ON l.biz = h.bizszam WHERE h.brutto <> l.s OR h.itemCount <> l.c "
                        "OR h.finished <> 1")
                  .FieldGet("n")
                  .toInt(),
              0);
    // The highest numeric biz among S lines and among B lines must equal the SzamlaSzam and
    // BizSzam counters.
    data::QueryResult last = data::SQL(
        "SELECT (SELECT MAX(CAST(biz AS UNSIGNED)) FROM invoices WHERE jel = 'S') AS s, "
        "(SELECT MAX(CAST(biz AS UNSIGNED)) FROM invoices WHERE jel = 'B') AS b, "
        "(SELECT Ertek FROM rendszer WHERE Azonositonev = 'SzamlaSzam') AS sc, "
        "(SELECT Ertek FROM rendszer WHERE Azonositonev = 'BizSzam') AS bc");
    EXPECT_EQ(last.FieldGet("s").decimal(), last.FieldGet("sc").trimmed());
    EXPECT_EQ(last.FieldGet("b").decimal(), last.FieldGet("bc").trimmed());
    // Each of the four payment types must appear on more than 10 B rows.
    for (const char* tipus : {"PTAR", "ÁTUTAL", "UGROTP", "SCSEKK"})
        EXPECT_GT(data::SQL(data::sqlf("SELECT COUNT(*) AS n FROM invoices WHERE jel = 'B' AND "
                                       "tipus = ?",
                                       tipus))
                      .FieldGet("n")
                      .toInt(),
                  10)
            << tipus;

    // Among the invoiced subscribers: some in debt, some overpaid, every form agreeing.
    const auto all = billing::allBalances();
    ASSERT_TRUE(all);
    int debtors = 0, overpayers = 0;
    data::QueryResult invoiced = data::SQL(
        "SELECT DISTINCT i.sub_id, s.ft_status FROM invoices i JOIN subs s ON s.id = i.sub_id");
    for (const data::Row& row : invoiced.rows()) {
        const long long id = row.FieldGet("sub_id").toInt();
        const tlv::Decimal b = all->at(id).egyenleg;
        EXPECT_EQ(billing::F_Egyenleg(id), b) << id;
        const std::string status = row.FieldGet("ft_status").trimmed();
        EXPECT_EQ(status, b.isZero()       ? "nem tartozik"
                          : b.isNegative() ? "tartozik"
                                           : "tulfizet")
            << id;
        debtors += b.isNegative();
        overpayers += !b.isNegative() && !b.isZero();
    }
    // At least 4 debtors and 3 overpayers must be among the invoiced subscribers.
    EXPECT_GE(debtors, 4);
    EXPECT_GE(overpayers, 3);
}
