/*
 * Generates scale databases through scale::createScale on the configured test server and checks
 * what they hold with SQL. The fixture's generate opens a server connection and fills
 * scale::Options with the seed, the subscriber count, the replace flag, the fixed day and a
 * connection opener. Each database is named after the process id, and TearDown drops both names
 * afterwards. The thousand-subscriber test fills database a once, then runs four member checks in
 * order on the shared connection a, which number() queries for single integers. The second test
 * compares per-table checksums of two databases built from the same seed, then checks that
 * regenerating a filled database is refused unless replace is set.
 */
#include "app/scale_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "billing/ledger.h"
#include "common/decimal.h"
#include "tests/support/test_db.h"

namespace {

// Small scale databases on the test server, dated to a fixed day so that no check
// straddles a month end. ctest runs every test in a process of its own, so each test
// generates what it looks at.
const tlv::Date kToday(2026, 3, 18);

// The process id in the name keeps test processes that run at once on one server apart. For
// example, pid 4242 and "a" give tlvt_4242_scale_a.
std::string dbName(const char* which) {
    return "tlvt_" + std::to_string(::getpid()) + "_scale_" + which;
}

class ScaleDatabase : public ::testing::Test {
protected:
    // A fatal assertion here stops the test before its body runs when the test server is not
    // configured.
    void SetUp() override { ASSERT_TRUE(testsupport::TestServer::get().configured); }
    // Drops both names a test may have created. IF EXISTS keeps this quiet for a name the test
    // never filled, and a failed admin connection skips the cleanup.
    void TearDown() override {
        const auto& srv = testsupport::TestServer::get();
        data::Connection admin;
        if (admin.open(srv.server, srv.user, srv.password))
            for (const char* w : {"a", "b"}) admin.exec("DROP DATABASE IF EXISTS " + dbName(w));
    }
    // Connects without choosing a database, because createScale is handed the name of the database
    // to create or fill. When that first connection fails, the Outcome carries only its error
    // text.
    static scale::Outcome generate(const char* which, std::uint64_t seed, int subscribers,
                                   bool replace = false) {
        const auto& srv = testsupport::TestServer::get();
        data::Connection link;
        scale::Outcome out;
        if (!link.open(srv.server, srv.user, srv.password)) {
            out.error = link.errorText();
            return out;
        }
        scale::Options o;
        o.seed = seed;
        o.subscribers = subscribers;
        o.replace = replace;
        o.today = kToday;
        // Lets createScale open further connections with the same server credentials.
        o.openLink = [&srv](data::Connection& c) {
            return c.open(srv.server, srv.user, srv.password);
        };
        return scale::createScale(link, dbName(which), o);
    }
    // Opens a connection straight into the generated database, so the checks' queries need no
    // schema prefix.
    static bool open(data::Connection& c, const char* which) {
        const auto& srv = testsupport::TestServer::get();
        return c.open(srv.server, srv.user, srv.password, dbName(which));
    }
    // Runs one single-value query on a. A missing value fails the test with the SQL and the
    // server's error text and yields -1, which falls outside every range and zero check below.
    long long number(const std::string& sql) {
        auto v = a.scalar(sql);
        EXPECT_TRUE(v.has_value()) << sql << ": " << a.errorText();
        return v ? std::stoll(*v) : -1;
    }
    // A sum of each table's stored values. CHECKSUM TABLE is no use here: on a table with a
    // generated column (the headers' batch key) it gives different sums for equal rows.
    static std::map<std::string, std::string> checksums(data::Connection& c) {
        std::map<std::string, std::string> out;
        // For each filled table, builds a column list from information_schema in column order and
        // leaves out generated columns. Each column is wrapped as IFNULL(col, 0x00) so that a NULL
        // still keeps its place, since CONCAT_WS skips NULL arguments and would shift the later
        // values.
        for (const std::string& t : scale::filledTables()) {
            auto cols = c.query(
                "SELECT GROUP_CONCAT(CONCAT('IFNULL(`', COLUMN_NAME, '`, 0x00)') ORDER BY "
                "ORDINAL_POSITION SEPARATOR ', ') FROM information_schema.COLUMNS WHERE "
                "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = " +
                c.quote(t) + " AND EXTRA NOT LIKE '%GENERATED%'");
            const std::string list =
                cols && !cols->rows.empty() ? cols->rows[0][0].value_or("") : "";
            // Joins each row's values with the 0x1F separator, hashes the row with CRC32 and folds
            // the hashes with BIT_XOR, which does not depend on row order. The row count in front
            // separates tables whose hashes happen to fold alike.
            auto r = c.query("SELECT CONCAT(COUNT(*), '/', BIT_XOR(CRC32(CONCAT_WS(0x1F, " + list +
                             ")))) FROM " + t);
            // A failed query records "?" and a NULL result records "NULL", so an unreadable table
            // still compares as a value and the loop goes on.
            out[t] = r && !r->rows.empty() ? r->rows[0][0].value_or("NULL") : "?";
        }
        return out;
    }

public:  // the checks, run one after the other on the same database
    // The checks are public members so the test body can list them as pointers to members.
    void countsAndShares();
    void everyRowBelongsToItsSubscriberAndLocation();
    void headerTotalsAreTheSumsOfTheirLines();
    void ledgerEndsBeforeThisMonthAndCountersAreAboveEveryNumber();

protected:
    // The connection into database a that every check and number() reads. The first test opens it
    // before any check runs.
    data::Connection a;
};

// One database of 1,000 subscribers, every property the benchmarks and the program rely on.
TEST_F(ScaleDatabase, ThousandSubscribersHoldTogether) {
    // Seed 7 and 1,000 subscribers are the size the ranges in countsAndShares are set for.
    const scale::Outcome out = generate("a", 7, 1000);
    ASSERT_TRUE(out.ok()) << out.error;
    ASSERT_TRUE(open(a, "a"));
    // Each check is paired with a label, and SCOPED_TRACE adds that label to every failure inside
    // the check. A fatal assertion in a check returns only from that member function, so the later
    // checks still run.
    const std::pair<const char*, void (ScaleDatabase::*)()> parts[] = {
        {"counts and shares", &ScaleDatabase::countsAndShares},
        {"every row belongs to its subscriber and location",
         &ScaleDatabase::everyRowBelongsToItsSubscriberAndLocation},
        {"header totals", &ScaleDatabase::headerTotalsAreTheSumsOfTheirLines},
        {"ledger end and counters",
         &ScaleDatabase::ledgerEndsBeforeThisMonthAndCountersAreAboveEveryNumber},
    };
    for (const auto& [what, check] : parts) {
        SCOPED_TRACE(what);
        (this->*check)();
    }
}

void ScaleDatabase::countsAndShares() {
    // Each case gives an inclusive range, and equal bounds demand an exact count. For example,
    // 1,000 subscribers with town 1 holding exactly 100, and exactly 1,600 locations.
    struct Case {
        const char* what;
        const char* sql;
        long long lo, hi;
    };
    const Case cases[] = {
        {"subscribers", "SELECT COUNT(*) FROM subs", 1000, 1000},
        {"town 1 holds a tenth", "SELECT COUNT(*) FROM subs WHERE city_id = 1", 100, 100},
        {"towns", "SELECT COUNT(*) FROM cities", 15, 15},
        {"locations", "SELECT COUNT(*) FROM provlocations", 1600, 1600},
        {"fee items (four a subscriber)", "SELECT COUNT(*) FROM rates", 3400, 4600},
        {"devices", "SELECT COUNT(*) FROM digits", 600, 600},
        {"devices in stock", "SELECT COUNT(*) FROM digits WHERE provlocation_id = 0", 1, 60},
        {"telephone numbers", "SELECT COUNT(*) FROM phones", 100, 100},
        {"deactivated numbers", "SELECT COUNT(*) FROM phones WHERE status = ''", 1, 20},
        {"charges: four kinds a number", "SELECT COUNT(*) FROM nf_invoices", 400, 400},
        {"e-mail delivery (about a quarter)",
         "SELECT COUNT(*) FROM subs WHERE szla_kezbesites = 'Email'", 180, 320},
        {"monthly cycle", "SELECT COUNT(*) FROM subs WHERE billing_cycle = 'Havi'", 800, 950},
        {"periodic cycle", "SELECT COUNT(*) FROM subs WHERE billing_cycle = 'Időszakos'", 30, 150},
        {"hand-billed cycle", "SELECT COUNT(*) FROM subs WHERE billing_cycle = 'Kézi'", 10, 90},
        {"active", "SELECT COUNT(*) FROM subs WHERE aktiv = 'A'", 780, 920},
        {"every other state",
         "SELECT COUNT(DISTINCT aktiv) FROM subs WHERE aktiv IN ('S', 'M', 'L', 'U')", 4, 4},
        {"companies", "SELECT COUNT(*) FROM subs WHERE name LIKE '% Kft.' OR name LIKE '% Bt.'",
         40, 200},
        // The invoice run refuses a company whose tax number is not in the 8-1-2 format.
        {"tax numbers out of format",
         "SELECT COUNT(*) FROM subs WHERE adoszam <> '' AND "
         "adoszam NOT REGEXP '^[0-9]{8}-[0-9]-[0-9]{2}$'",
         0, 0},
        {"names with an apostrophe", "SELECT COUNT(*) FROM subs WHERE name LIKE '%''%'", 1, 80},
        {"own prices", "SELECT COUNT(*) FROM rates WHERE eft > 0", 10, 400},
        {"expired items", "SELECT COUNT(*) FROM rates WHERE lej < '2026-03-18'", 100, 1500},
        {"internet items",
         "SELECT COUNT(*) FROM rates JOIN products p ON p.id = rates.product_id "
         "WHERE p.itj = '64.20.18'",
         500, 2000},
        // Product 11 is the telephone traffic line that invoicing fills in, never a fee item.
        {"fee items of the traffic line", "SELECT COUNT(*) FROM rates WHERE product_id = 11", 0, 0},
        {"debtors", "SELECT COUNT(*) FROM subs WHERE ft_status = 'tartozik'", 50, 400},
        {"overpayers", "SELECT COUNT(*) FROM subs WHERE ft_status = 'tulfizet'", 20, 250},
        {"cancelled payments", "SELECT COUNT(*) FROM invoices_archive WHERE storno = 'F'", 1, 200},
        {"fault reports: about two per subscriber", "SELECT COUNT(*) FROM events", 1500, 2000},
        {"open fault reports", "SELECT COUNT(*) FROM events WHERE elhar IS NULL", 5, 15},
        {"quality fault reports", "SELECT COUNT(*) FROM events WHERE panaszkat = 'Minőségi'",
         150, 450},
        {"archived year: invoice lines and payments",
         "SELECT COUNT(*) FROM invoices_archive WHERE jel IN ('S', 'B')", 35000, 70000},
    };
    // A failed query makes number return -1, which is below every lower bound here, so a broken
    // query always fails its case.
    for (const Case& c : cases) {
        const long long n = number(c.sql);
        EXPECT_GE(n, c.lo) << c.what;
        EXPECT_LE(n, c.hi) << c.what;
    }
}

void ScaleDatabase::everyRowBelongsToItsSubscriberAndLocation() {
    // Each query counts rows whose parent is missing or belongs to someone else. A LEFT JOIN
    // leaves the parent's id NULL when no row matches. A sub_id that differs from the location's
    // sub_id marks a row filed under another subscriber's location. Fee items must also not end
    // before they start.
    const char* const orphans[] = {
        "SELECT COUNT(*) FROM subs s LEFT JOIN cities c ON c.id = s.city_id "
        "LEFT JOIN streets st ON st.id = s.street_id WHERE c.id IS NULL OR st.id IS NULL",
        "SELECT COUNT(*) FROM provlocations l LEFT JOIN subs s ON s.id = l.sub_id "
        "LEFT JOIN cities c ON c.id = l.city_id LEFT JOIN streets st ON st.id = l.street_id "
        "WHERE s.id IS NULL OR c.id IS NULL OR st.id IS NULL",
        "SELECT COUNT(*) FROM rates r LEFT JOIN provlocations l ON l.id = r.provlocation_id "
        "LEFT JOIN products p ON p.id = r.product_id "
        "WHERE l.id IS NULL OR l.sub_id <> r.sub_id OR p.id IS NULL OR r.lej < r.kezdete",
        "SELECT COUNT(*) FROM events e LEFT JOIN provlocations l ON l.id = e.provlocation_id "
        "WHERE l.id IS NULL OR l.sub_id <> e.sub_id",
        "SELECT COUNT(*) FROM digits d LEFT JOIN provlocations l ON l.id = d.provlocation_id "
        "WHERE d.provlocation_id <> 0 AND (l.id IS NULL OR l.sub_id <> d.sub_id)",
        "SELECT COUNT(*) FROM phones ph LEFT JOIN provlocations l ON l.id = ph.provlocation_id "
        "WHERE l.id IS NULL OR l.sub_id <> ph.sub_id",
        // a number's fee item runs at its location
        "SELECT COUNT(*) FROM phones ph WHERE NOT EXISTS (SELECT 1 FROM rates r "
        "JOIN products p ON p.id = r.product_id AND p.csoport = 4 "
        "WHERE r.provlocation_id = ph.provlocation_id)",
        "SELECT COUNT(*) FROM nf_invoices n LEFT JOIN phones ph ON ph.telszam = n.a_number "
        "WHERE ph.id IS NULL OR ph.provlocation_id <> n.provlocation_id OR ph.sub_id <> n.sub_id",
        "SELECT COUNT(*) FROM (SELECT sub_id, provlocation_id FROM invoices UNION ALL "
        "SELECT sub_id, provlocation_id FROM invoices_archive) i "
        "LEFT JOIN subs s ON s.id = i.sub_id LEFT JOIN provlocations l ON l.id = i.provlocation_id "
        "WHERE s.id IS NULL OR (i.provlocation_id <> 0 AND (l.id IS NULL OR l.sub_id <> i.sub_id))",
        "SELECT COUNT(*) FROM invoiceheaders h LEFT JOIN subs s ON s.id = h.sub_id "
        "WHERE s.id IS NULL",
        // every invoice has its header and every header its lines
        "SELECT COUNT(*) FROM (SELECT DISTINCT biz FROM invoices WHERE jel = 'S' UNION "
        "SELECT DISTINCT biz FROM invoices_archive WHERE jel = 'S') i "
        "LEFT JOIN invoiceheaders h ON h.bizszam = CAST(i.biz AS UNSIGNED) WHERE h.id IS NULL",
        "SELECT COUNT(*) FROM invoiceheaders h WHERE NOT EXISTS (SELECT 1 FROM invoices i "
        "WHERE i.biz = CAST(h.bizszam AS CHAR) AND i.jel = 'S') AND NOT EXISTS (SELECT 1 FROM "
        "invoices_archive i WHERE i.biz = CAST(h.bizszam AS CHAR) AND i.jel = 'S')",
        "SELECT COUNT(*) FROM invoiceheaders h LEFT JOIN cities_for_invoices f "
        "ON f.id = h.cities_for_invoices_id "
        "WHERE h.cities_for_invoices_id <> 0 AND (f.id IS NULL OR f.city_id <> "
        "(SELECT city_id FROM subs WHERE id = h.sub_id))",
    };
    // Every query must count zero, and the SQL itself is the failure message. Devices at location
    // 0 and invoice lines at location 0 are exempt from the location check. Invoice numbers are
    // text in the line tables and numbers in the headers, hence the casts in both directions.
    for (const char* sql : orphans) EXPECT_EQ(number(sql), 0) << sql;
}

void ScaleDatabase::headerTotalsAreTheSumsOfTheirLines() {
    // Groups invoice lines (jel 'S') from both the current and the archive table by invoice
    // number, so each header is checked against its lines wherever they are stored.
    std::map<long long, std::vector<billing::LedgerLine>> lines;
    for (const char* table : {"invoices", "invoices_archive"}) {
        // biz is parsed to an integer key so it matches the numeric bizszam. A NULL storno counts
        // as empty.
        auto r = a.query(std::string("SELECT biz, db, ft, afa, storno FROM ") + table +
                         " WHERE jel = 'S'");
        ASSERT_TRUE(r) << a.errorText();
        for (const auto& row : r->rows) {
            billing::LedgerLine l;
            l.db = tlv::Decimal::parseOr0(*row[1]);
            l.ft = tlv::Decimal::parseOr0(*row[2]);
            l.afa = std::stoi(*row[3]);
            l.storno = row[4].value_or("");
            lines[std::stoll(*row[0])].push_back(l);
        }
    }
    auto headers = a.query("SELECT bizszam, db, netto, afa, brutto, itemCount FROM invoiceheaders");
    ASSERT_TRUE(headers);
    // The number of headers must equal the number of distinct invoice numbers among the lines. The
    // orphan checks already tie each number to a header.
    ASSERT_EQ(headers->rows.size(), lines.size());
    int wrong = 0;
    for (const auto& h : headers->rows) {
        // The expected figures come from billing::headerTotals over the header's lines. They are
        // compared field by field with the stored db, netto, afa, brutto and itemCount.
        const billing::HeaderTotals t = billing::headerTotals(lines[std::stoll(*h[0])]);
        const bool same = t.db == tlv::Decimal::parseOr0(*h[1]) &&
                          t.netto == tlv::Decimal::parseOr0(*h[2]) &&
                          t.afa == tlv::Decimal::parseOr0(*h[3]) &&
                          t.brutto == tlv::Decimal::parseOr0(*h[4]) && t.itemCount == std::stoi(*h[5]);
        // Only the first three mismatches are printed, with netto and brutto to six decimals, to
        // keep the output short. The final count still reports every mismatch.
        if (!same && ++wrong <= 3)
            ADD_FAILURE() << "invoice " << *h[0] << ": header " << *h[2] << " / " << *h[4]
                          << ", lines " << t.netto.toString(6) << " / " << t.brutto.toString(6);
    }
    EXPECT_EQ(wrong, 0);
}

void ScaleDatabase::ledgerEndsBeforeThisMonthAndCountersAreAboveEveryNumber() {
    // Each query counts rows that fall outside the generated ledger's window or above a counter,
    // and each must be zero.
    const char* const zero[] = {
        // this month (March 2026) is not invoiced yet; the archive is last year's
        "SELECT COUNT(*) FROM invoiceheaders WHERE kelt >= '2026-03-01' OR kelt < '2025-01-01'",
        "SELECT COUNT(*) FROM invoices WHERE jel = 'S' AND datum >= '2026-03-01'",
        "SELECT COUNT(*) FROM invoices WHERE datum < '2026-01-01' OR datum >= '2026-03-18'",
        "SELECT COUNT(*) FROM invoices_archive WHERE datum < '2025-01-01' OR datum > '2025-12-31'",
        // last month's telephone charges wait for the invoice
        "SELECT COUNT(*) FROM nf_invoices WHERE szlazva IS NOT NULL OR invoice_biz IS NOT NULL "
        "OR date_from <> '2026-02-01' OR date_to > '2026-02-28'",
        // the counters stand at (or above) the last numbers used
        "SELECT COUNT(*) FROM invoiceheaders WHERE bizszam > (SELECT CAST(Ertek AS UNSIGNED) "
        "FROM rendszer WHERE Azonositonev = 'SzamlaSzam')",
        "SELECT COUNT(*) FROM (SELECT biz FROM invoices WHERE jel = 'B' UNION ALL SELECT biz "
        "FROM invoices_archive WHERE jel = 'B') p WHERE CAST(p.biz AS UNSIGNED) > (SELECT "
        "CAST(Ertek AS UNSIGNED) FROM rendszer WHERE Azonositonev = 'BizSzam')",
        // the opening balance is what the year-end close carried over
        "SELECT COUNT(*) FROM subs s LEFT JOIN invoices_archive z ON z.sub_id = s.id AND "
        "z.jel = 'Z' WHERE s.nyitoft <> IFNULL(z.ft, 0)",
    };
    for (const char* sql : zero) EXPECT_EQ(number(sql), 0) << sql;
    // More than 500 headers issued in the last month and more than 500 distinct payment numbers
    // show that a month was actually billed and paid, not left empty.
    EXPECT_GT(number("SELECT COUNT(*) FROM invoiceheaders WHERE kelt >= '2026-02-01'"), 500)
        << "last month is invoiced";
    EXPECT_GT(number("SELECT COUNT(DISTINCT biz) FROM invoices WHERE jel = 'B'"), 500);
    // The debt status the generator wrote is the one the database's own routine gives.
    ASSERT_TRUE(a.exec("CREATE TEMPORARY TABLE st SELECT id, ft_status FROM subs"));
    ASSERT_TRUE(a.exec("CALL P_ft_status()"));
    EXPECT_EQ(number("SELECT COUNT(*) FROM subs JOIN st USING (id) "
                     "WHERE st.ft_status <> subs.ft_status"),
              0);
}

TEST_F(ScaleDatabase, SameSeedSameRowsAnotherSeedOthersAndAFilledDatabaseNeedsReplace) {
    // Two databases from the same seed 7 and size. Their per-table checksums and the generator's
    // own counts must match exactly.
    const scale::Outcome first = generate("a", 7, 200), second = generate("b", 7, 200);
    ASSERT_TRUE(first.ok()) << first.error;
    ASSERT_TRUE(second.ok()) << second.error;
    data::Connection b;
    ASSERT_TRUE(open(a, "a"));
    ASSERT_TRUE(open(b, "b"));
    const auto sumsA = checksums(a), sumsB = checksums(b);
    EXPECT_EQ(sumsA, sumsB);
    EXPECT_EQ(first.counts, second.counts);

    // Seed 8 on the already filled database b without replace must be refused. Its message must
    // contain the phrase and the option name checked below.
    const scale::Outcome again = generate("b", 8, 200);
    EXPECT_TRUE(again.refused);
    EXPECT_NE(again.error.find("már 200 előfizető van"), std::string::npos) << again.error;
    EXPECT_NE(again.error.find("--replace"), std::string::npos) << again.error;
    // Comparing b's checksums with the earlier ones shows the refused run wrote nothing.
    EXPECT_EQ(checksums(b), sumsB) << "a refused run changes nothing";

    // With replace set, the same call rebuilds b from seed 8.
    const scale::Outcome other = generate("b", 8, 200, true);
    ASSERT_TRUE(other.ok()) << other.error;
    // The connection opened before the rebuild is closed, and a new one is opened into the rebuilt
    // database before its sums are read.
    b.close();
    ASSERT_TRUE(open(b, "b"));
    const auto sumsOther = checksums(b);
    // Five of the filled tables must differ from the seed-7 sums. Because sumsA equals sumsB, this
    // shows that seed 8 produced other rows.
    for (const char* t : {"subs", "provlocations", "rates", "invoices", "invoiceheaders"})
        EXPECT_NE(sumsOther.at(t), sumsA.at(t)) << t;
}

}  // namespace
