// The whole demo database bills as an operator's would: every running location of an active
// subscriber gets a positive share of the invoice proposal, by the single invoice's collector
// and by the batch run's town collector alike; a loyalty bundle's location carries its
// components and the recipe's discounts; product 11 is only the telephone traffic line; and
// every ledger line names its product and VAT rate as the price list does. A batch run over
// every town invoices every active subscriber, none refused.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "billing/collectors.h"
#include "billing/invoice_generation.h"
#include "common/session.h"
#include "data/sql.h"
#include "tests/support/test_db.h"

namespace {

class DemoBillingTest : public testsupport::DbTest {
  protected:
    static void SetUpTestSuite() {
        DbTest::SetUpTestSuite();
        ASSERT_TRUE(testsupport::freshSessionOn(db()));
        ASSERT_EQ(testsupport::loadDemoData(db()), "");
    }
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(testsupport::freshSessionOn(db()));
    }
    void TearDown() override {
        data::resetConnections();
        tlv::resetSession();
    }
    static std::vector<std::string> column(const std::string& sql) {
        data::QueryResult r = data::SQL(sql);
        EXPECT_FALSE(r.NetErr()) << r.Error();
        std::vector<std::string> out;
        for (const data::Row& row : r.rows()) out.push_back(row.FieldGet(1).trimmed());
        return out;
    }
};

// The demo data is relative to the server's date (this month's invoices, last months' calls),
// so the proposal is made for the server's today.
tlv::Date serverToday() {
    return tlv::Date::parse(
        data::SQL("SELECT DATE_FORMAT(CURDATE(), '%Y-%m-%d') AS d").FieldGet("d").trimmed());
}

using ByLocation = std::map<tlv::RowId, tlv::Decimal>;

ByLocation totalsByLocation(const std::vector<billing::InvoiceItem>& items) {
    ByLocation out;
    for (const billing::InvoiceItem& it : items) out[it.provlocation_id] += it.db * it.ft;
    return out;
}

TEST_F(DemoBillingTest, EveryRunningLocationOfAnActiveSubscriberIsBilledByBothCollectors) {
    const tlv::Date today = serverToday();
    ASSERT_FALSE(today.empty());
    const std::string running = data::sqlf("r.kezdete <= ? AND r.lej > ?", today, today).str();
    data::QueryResult locs = data::SQL(
        "SELECT DISTINCT s.id AS sub, r.provlocation_id AS loc, s.city_id, s.billing_cycle, "
        "EXISTS (SELECT 1 FROM rates b JOIN products bp ON bp.id = b.product_id AND "
        "bp.csoport = 8 WHERE b.provlocation_id = r.provlocation_id AND " +
        data::sqlf("b.kezdete <= ? AND b.lej > ?", today, today).str() +
        ") AS bundle FROM subs s JOIN rates r ON r.sub_id = s.id JOIN cities c ON c.id = "
        "s.city_id JOIN streets st ON st.id = s.street_id WHERE s.aktiv = 'A' AND " +
        running + " ORDER BY s.id, r.provlocation_id");
    ASSERT_FALSE(locs.NetErr()) << locs.Error();
    ASSERT_GT(locs.LastRec(), 100);

    std::map<tlv::RowId, std::vector<billing::InvoiceItem>> bySub;
    std::map<std::pair<long long, std::string>, std::map<tlv::RowId, ByLocation>> byTown;
    int bundles = 0;
    for (const data::Row& row : locs.rows()) {
        const tlv::RowId sub = row.FieldGet("sub").toInt(), loc = row.FieldGet("loc").toInt();
        const std::pair<long long, std::string> town{row.FieldGet("city_id").toInt(),
                                                     row.FieldGet("billing_cycle").trimmed()};
        if (!bySub.count(sub)) bySub[sub] = billing::collectInvoiceItems(sub, today);
        if (!byTown.count(town)) {
            std::string error;
            auto items = billing::collectTownItems(town.first, town.second, today, &error);
            ASSERT_TRUE(items) << error;
            for (const auto& [id, list] : *items) byTown[town][id] = totalsByLocation(list);
        }
        const ByLocation single = totalsByLocation(bySub[sub]);
        const auto it = single.find(loc);
        ASSERT_TRUE(it != single.end()) << "subscriber " << sub << ", location " << loc;
        EXPECT_FALSE(it->second.isNegative() || it->second.isZero())
            << "subscriber " << sub << ", location " << loc << ": " << it->second.toString();
        EXPECT_EQ(byTown[town][sub][loc], it->second)
            << "subscriber " << sub << ", location " << loc;

        // A bundle's location: its components billed, each with the recipe's discount.
        if (row.FieldGet("bundle").toInt()) {
            ++bundles;
            int discounts = 0;
            for (const billing::InvoiceItem& item : bySub[sub])
                if (item.provlocation_id == loc && item.product_id == 0 &&
                    item.cikk.find(" {") != std::string::npos && item.ft.isNegative())
                    ++discounts;
            EXPECT_GE(discounts, 2) << "bundle at location " << loc;
        }
    }
    EXPECT_GE(bundles, 5);
}

TEST_F(DemoBillingTest, BatchRunOverEveryTownInvoicesEveryActiveSubscriber) {
    const tlv::Date today = serverToday();
    data::QueryResult towns = data::SQL(
        "SELECT s.city_id, s.billing_cycle, COUNT(*) AS n FROM subs s JOIN cities c ON c.id = "
        "s.city_id JOIN streets st ON st.id = s.street_id WHERE s.aktiv = 'A' "
        "GROUP BY s.city_id, s.billing_cycle ORDER BY s.city_id, s.billing_cycle");
    ASSERT_FALSE(towns.NetErr()) << towns.Error();
    billing::BatchSettings run;
    run.period = "Demó";
    run.telj = run.kelt = run.fizhat = today;
    run.confirmed = true;
    run.tokenExchange = [] { return true; };
    // The demo's companies as the tax authority knows them (scripts/run tells its stand-in).
    run.taxpayerQuery = [](const std::string& taxNumber) -> std::vector<std::string> {
        return {"OK", "", "", "Adózó " + taxNumber};
    };
    billing::TaxpayerCache taxpayers(run.taxpayerQuery);
    const std::string lastEvent = column("SELECT IFNULL(MAX(id), 0) FROM system_events").at(0);
    int subscribers = 0, issued = 0;
    for (const data::Row& t : towns.rows()) {
        ASSERT_FALSE(data::SQL(data::sqlf("INSERT INTO cities_for_invoices (city_id, year, month, "
                                          "billing_cycle, status) VALUES (?, ?, ?, ?, 0)",
                                          t.FieldGet("city_id").toInt(), today.year, today.month,
                                          t.FieldGet("billing_cycle").trimmed()))
                         .NetErr());
        const tlv::RowId row = std::stoll(column("SELECT MAX(id) FROM cities_for_invoices").at(0));
        const billing::BatchRowOutcome out = billing::invoiceBatchRow(row, run, taxpayers);
        EXPECT_EQ(out.error, "") << out.town;
        EXPECT_EQ(out.refused, 0) << out.town;
        EXPECT_EQ(out.issued, t.FieldGet("n").toInt()) << out.town;
        subscribers += static_cast<int>(t.FieldGet("n").toInt());
        issued += out.issued;
    }
    EXPECT_GT(subscribers, 100);
    EXPECT_EQ(issued, subscribers);
    EXPECT_EQ(column("SELECT CONCAT(modul, ': ', msg) FROM system_events WHERE id > " + lastEvent +
                     " AND modul IN ('Do_CreateInvoices', 'CsopSzlaKesz') LIMIT 5"),
              std::vector<std::string>{});
}

TEST_F(DemoBillingTest, ProductElevenIsTheTelephoneTrafficLineOnly) {
    EXPECT_EQ(column("SELECT CONCAT(csoport, '|', ft = 0) FROM products WHERE id = 11"),
              std::vector<std::string>{"5|1"});
    EXPECT_EQ(column("SELECT COUNT(*) FROM rates WHERE product_id = 11"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(column("SELECT COUNT(*) FROM akcios WHERE cikk = 11 OR focikk = 11"),
              std::vector<std::string>{"0"});
    // The internet packages, wherever their ids are, at the internet's VAT rate.
    EXPECT_EQ(column("SELECT DISTINCT afa FROM products WHERE itj = '64.20.18' AND csoport = 2 "
                     "AND nev LIKE 'Net %'"),
              std::vector<std::string>{"5"});
}

TEST_F(DemoBillingTest, EveryLedgerLineNamesItsProductAsThePriceListDoes) {
    ASSERT_GT(std::stoi(column("SELECT COUNT(*) FROM invoices WHERE jel = 'S'").at(0)), 400);
    // Fee-item lines carry the product's name and rate; telephone lines are product 11 named
    // after their number; discount lines are product 0 named "<bundle> {<component>}" at the
    // component's rate. Anything else is listed.
    const std::vector<std::string> wrong = column(
        "SELECT CONCAT(i.biz, ': ', i.product_id, ' ', i.cikk, ' ', i.afa, '%') FROM invoices i "
        "LEFT JOIN products p ON p.id = i.product_id WHERE i.jel = 'S' AND NOT ("
        "(i.forras = 'N' AND i.product_id <> 11 AND p.id IS NOT NULL AND i.cikk = p.nev AND "
        "i.afa = p.afa) OR "
        "(i.forras = 'T' AND i.product_id = 11 AND i.cikk LIKE '% - telefon forgalmi díj') OR "
        "(i.forras = 'N' AND i.product_id = 0 AND EXISTS (SELECT 1 FROM akcios a "
        "JOIN products b ON b.id = a.focikk JOIN products c ON c.id = a.cikk "
        "WHERE i.cikk = CONCAT(b.nev, ' {', c.nev, '}') AND i.afa = c.afa)))");
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " lines, first: " << wrong.front();
}

}  // namespace
