// Invoice generation: the collectors (fee items, telephone charges, bundle discounts), the
// invoice's order, the batch checks with their event texts, the batch run of a town (its
// counters, the PDF of e-mailed invoices, a stopped run resumed, the row claimed by one
// workstation, a unit whose outcome is unknown, a run that lost its row) and the single
// invoice's refusals and save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "billing/collectors.h"
#include "billing/invoice_checks.h"
#include "billing/invoice_generation.h"
#include "billing/pdf_archive.h"
#include "common/session.h"
#include "data/sql.h"
#include "tests/support/link_relay.h"
#include "tests/support/test_db.h"

using namespace billing;
using tlv::Decimal;

namespace {

// The constructor pins the session clock to this day at 10:00, so the collectors' and the checks'
// notion of today matches this constant.
const tlv::Date kToday{2026, 3, 5};

class InvoiceGeneration : public testsupport::SessionTest {
  protected:
    InvoiceGeneration()
        : SessionTest({"invoices", "invoiceheaders", "nf_invoices", "cities_for_invoices", "subs",
                       "provlocations", "rates", "products", "akcios", "cities", "streets",
                       "system_events"},
                      tlv::fromLocal(2026, 3, 5, 10, 0, 0)) {}

    // The company data feeds the own-tax-number check. The user and workstation names are joined
    // as user@workstation in the claim text the takeover tests expect.
    void SetUp() override {
        SessionTest::SetUp();
        tlv::S().CEGTOMB = {"Dorvik Kábel-TV Kft.", "7100 Szekszárd, Kossuth Lajos utca 12.",
                            "12345676-2-17", "11746005-20012345-00000000", "info@dorvik.hu",
                            "+36 74 555 123"};
        tlv::S().AUSER.usernev = "kata";
        tlv::S().CGEPNEV = "PENZTAR1";
        // The counter starts at 500, so the first number drawn is 501; tests read it back to prove
        // that refused or unsaved invoices drew no number.
        exec("UPDATE rendszer SET Ertek = '500' WHERE Azonositonev = 'SzamlaSzam'");
        exec("INSERT INTO cities (id, name, irsz) VALUES (1, 'Szekszárd', '7100'), "
             "(2, 'Tolna', '7130')");
        exec("INSERT INTO streets (id, name, kozterulet_neve, kozterulet_tipusa) VALUES "
             "(1, 'Fő utca', 'Fő', 'utca')");
        exec("INSERT INTO products (id, csoport, nev, itj, afa, me, ft, comment, "
             "NavLineNatureIndicator) VALUES "
             "(1, 1, 'Kábel TV alapcsomag', '64.20.11', 27, 'hó', 5080, 'Havidíj', 'SERVICE'), "
             "(2, 2, 'Internet 100M', '64.20.18', 27, 'hó', 6350, '', 'SERVICE'), "
             "(3, 8, 'Duo csomag', '64.20', 27, 'hó', 0, '', 'SERVICE'), "
             "(4, 1, 'Ingyenes csatorna', '64.20.11', 27, 'hó', 0, '', 'SERVICE'), "
             "(5, 4, 'Kábelmodem bérlet', '77.39', 27, 'db', 1000, '', 'PRODUCT')");
        // Product 3 is a bundle that discounts components 1 and 2, with one amount for each of
        // three tiers.
        exec("INSERT INTO akcios (focikk, cikk, akcios_kedv, duo_kedv, trio_kedv) VALUES "
             "(3, 1, -500, -800, -1000), (3, 2, -500, -800, -1000)");
    }

    // A failed ASSERT here returns only from this helper, not from the calling test, though the
    // failure is still recorded with the server error and the SQL.
    static void exec(const std::string& sql) {
        data::QueryResult r = data::SQL(sql);
        ASSERT_FALSE(r.NetErr()) << r.Error() << "\n" << sql;
    }
    static std::string value(const std::string& sql) {
        data::QueryResult r = data::SQL(sql);
        EXPECT_FALSE(r.NetErr()) << r.Error() << "\n" << sql;
        return r.LastRec() ? r.FieldGet(1).trimmed() : "<none>";
    }
    // A subscriber of town 1 with one location (id = subscriber id × 10).
    static void subscriber(int id, const std::string& extra = "", const std::string& values = "") {
        // The extra column names and values are pasted raw into the INSERT, so callers pass each
        // one with a leading comma; the location id is the subscriber id times 10.
        exec("INSERT INTO subs (id, name, city_id, street_id, hazszam, hsz, aktiv, billing_cycle, "
             "szla_kezbesites, fizmod" + extra + ") VALUES (" + std::to_string(id) +
             ", 'Előfizető " + std::to_string(id) + "', 1, 1, 3, '3', 'A', 'Havi', 'Posta', "
             "'Készpénz'" + values + ")");
        exec("INSERT INTO provlocations (id, sub_id, city_id, street_id, hsz) VALUES (" +
             std::to_string(id * 10) + ", " + std::to_string(id) + ", 1, 1, '3')");
    }
    // The subscriber is derived from the location as location / 10. The default period covers the
    // fixed day, and a non-zero eft becomes the item's own price, as the fee-item test shows.
    static void rate(int location, int product, const std::string& from = "2020-01-01",
                     const std::string& to = "2050-01-02", int eft = 0) {
        exec("INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej) "
             "VALUES (" + std::to_string(location) + ", " + std::to_string(product) + ", " +
             std::to_string(location / 10) + ", 1, " + std::to_string(eft) + ", '" + from +
             "', '" + to + "')");
    }
    // A telephone charge at location sub × 10 for a closed period, which the collector copies into
    // the item's comment.
    static void charge(int sub, const std::string& number, const std::string& net,
                       const std::string& key = "A27") {
        exec("INSERT INTO nf_invoices (sub_id, provlocation_id, a_number, netto, vat_key, "
             "szj_num, date_from, date_to) VALUES (" + std::to_string(sub) + ", " +
             std::to_string(sub * 10) + ", '" + number + "', " + net + ", '" + key +
             "', '64.20.16', '2026-02-01', '2026-02-28')");
    }
    // Renders items as "name price" strings so whole lists compare in one assertion.
    static std::vector<std::string> names(const std::vector<InvoiceItem>& items) {
        std::vector<std::string> out;
        for (const auto& it : items) out.push_back(it.cikk + " " + it.ft.toString());
        return out;
    }
    // Adds an open (status 0) March row for the town and returns its id as the highest id, which
    // relies on no other row being inserted in between.
    static tlv::RowId batchRow(int city = 1) {
        exec("INSERT INTO cities_for_invoices (city_id, year, month, billing_cycle, status) "
             "VALUES (" + std::to_string(city) + ", 2026, 3, 'Havi', 0)");
        return std::stoll(value("SELECT MAX(id) FROM cities_for_invoices"));
    }
    // Confirmed settings whose token exchange succeeds and whose default taxpayer query answers OK
    // with a name.
    static BatchSettings settings(TaxpayerQuery q = {}) {
        BatchSettings s;
        s.period = "Március";
        s.telj = s.kelt = kToday;
        s.fizhat = {2026, 3, 22};
        s.confirmed = true;
        s.tokenExchange = [] { return true; };
        s.taxpayerQuery = q ? q : [](const std::string&) -> std::vector<std::string> {
            return {"OK", "", "", "Adózó Kft."};
        };
        return s;
    }
    // Reads the events as module|subscriber|message, in insertion order.
    std::vector<std::string> events() {
        data::QueryResult r = data::SQL(
            "SELECT CONCAT(modul, '|', sub_id, '|', msg) FROM system_events ORDER BY id");
        std::vector<std::string> out;
        for (const auto& row : r.rows()) out.push_back(row.FieldGet(1).trimmed());
        return out;
    }
};

TEST_F(InvoiceGeneration, FeeItemsBilledOnTheDayWithTheirPrice) {
    subscriber(1);
    rate(10, 1, "2026-03-05");                          // starts today: billed
    rate(10, 2, "2020-01-01", "2026-03-05");            // ends today: not billed
    rate(10, 2, "2020-01-01", "2050-01-02", 4000);      // own price
    rate(10, 3);                                        // bundle: only in the full list
    rate(10, 4);                                        // priced 0: only in the full list
    rate(10, 1, "2026-03-06");                          // starts tomorrow
    // The true flag keeps only the billable items: the bundle, the zero-priced item, the rate
    // ending today and the rate starting tomorrow are dropped.
    std::vector<InvoiceItem> billable = DIJFELGYUJT(1, true, kToday);
    EXPECT_EQ(names(billable),
              (std::vector<std::string>{"Kábel TV alapcsomag 5080", "Internet 100M 4000"}));
    const InvoiceItem& tv = billable[0];
    EXPECT_EQ(tv.provlocation_id, 10);
    EXPECT_EQ(tv.kezdete, kToday);
    EXPECT_EQ(tv.lej, (tlv::Date{2050, 1, 2}));
    EXPECT_EQ(tv.comment, "Havidíj");
    EXPECT_EQ(tv.forras, "N");
    EXPECT_EQ(tv.me, "hó");
    // The full list has four of the six rates: both priced items plus the bundle and the free one.
    // The rate that ended and the one that starts tomorrow are still excluded.
    EXPECT_EQ(DIJFELGYUJT(1, false, kToday).size(), 4u);
}

TEST_F(InvoiceGeneration, TelephoneChargesOneLinePerNumberAndKey) {
    subscriber(1);
    charge(1, "74555001", "600");
    charge(1, "74555001", "400");
    charge(1, "74555002", "333.333");
    charge(1, "74555001", "200", "A5");
    charge(2, "74555999", "100");
    // The charges group by number and VAT key. Number 74555001 at A27 sums 600 + 400 = 1000 net,
    // or 1270 gross. The same number at A5 gives 200 × 1.05 = 210. Subscriber 2's charge is
    // ignored.
    std::vector<InvoiceItem> phone = TELFELGYUJT2020(1);
    ASSERT_EQ(phone.size(), 3u);
    EXPECT_EQ(phone[0].cikk, "74555001 - telefon forgalmi díj");
    EXPECT_EQ(phone[0].ft, Decimal(1270));
    EXPECT_EQ(phone[0].afa, 27);
    EXPECT_EQ(phone[0].product_id, 11);
    EXPECT_EQ(phone[0].forras, "T");
    EXPECT_EQ(phone[0].me, "Db");
    EXPECT_EQ(phone[0].comment, "2026.02.01-2026.02.28");
    // Both charge rows behind the first line are linked to it, so saving marks them billed.
    EXPECT_EQ(phone[0].nfInvoiceIds.size(), 2u);
    EXPECT_EQ(phone[1].ft, Decimal(210));  // the same number at 5 %
    // Gross 333.333 × 1.27 = 423.33291 is kept unrounded in the item.
    EXPECT_EQ(phone[2].ft.toString(), "423.33291");  // not rounded in the item

    // The invoice bills exactly the collected rows; one that came in later stays unbilled,
    // and the stored line (two decimals) gives the header's totals.
    rate(10, 1);
    TaxpayerCache none;
    // The screen opens with the TV fee and the three phone lines; the charge inserted after this
    // call is not among them.
    std::optional<SingleInvoice> opened = UJSZAMLA(1, none, [] { return true; });
    ASSERT_TRUE(opened);
    charge(1, "74555001", "50");
    opened->confirmed = true;
    notes.answer(true);
    const std::string n = SZLAMENT(*opened, [] { return true; });
    ASSERT_EQ(n, "501");
    // The four collected rows carry number 501, and the late 50 stays unbilled.
    EXPECT_EQ(value("SELECT COUNT(*) FROM nf_invoices WHERE sub_id = 1 AND invoice_biz = 501"),
              "4");
    EXPECT_EQ(value("SELECT netto FROM nf_invoices WHERE sub_id = 1 AND szlazva IS NULL"),
              "50.000000");
    EXPECT_EQ(value("SELECT brutto = (SELECT SUM(db * ft) FROM invoices WHERE biz = '501') "
                    "FROM invoiceheaders WHERE bizszam = 501"),
              "1");
    // Header gross 5080 + 1270 + 210 + 423.33 = 6983.33, the phone line stored at two decimals.
    EXPECT_EQ(value("SELECT brutto FROM invoiceheaders WHERE bizszam = 501"), "6983.330000");
}

TEST_F(InvoiceGeneration, DiscountTiersAndBundleComponents) {
    struct Case {
        int tier;
        int want;
    } cases[] = {{0, 0}, {1, -500}, {2, -800}, {3, -1000}, {5, -1000}};
    // Tier 0 gives no discount, tiers 1 to 3 pick the three amounts in turn, and anything above 3
    // keeps the third.
    for (const Case& c : cases)
        EXPECT_EQ(discountForTier(c.tier, -500, -800, -1000), Decimal(c.want)) << c.tier;

    subscriber(1);
    rate(10, 3);
    rate(10, 1);
    rate(10, 2);
    rate(10, 5);  // not a component
    // The running bundle covers both components at location 10, which gives the −800 amount on
    // each; product 5 is not in the discount table and gets none.
    std::vector<InvoiceItem> d = KEDVEZMENYGYUJT({10}, kToday);
    EXPECT_EQ(names(d), (std::vector<std::string>{"Duo csomag {Kábel TV alapcsomag} -800",
                                                  "Duo csomag {Internet 100M} -800"}));
    // A discount item takes its component's classification code, so it sorts next to that
    // component.
    EXPECT_EQ(d[0].itj, "64.20.11");
    // Without the bundle running there is no discount.
    subscriber(2);
    rate(20, 1);
    // A component without its bundle running gets no discount.
    EXPECT_TRUE(KEDVEZMENYGYUJT({20}, kToday).empty());

    // The whole invoice: charged items before their discounts, other codes last.
    EXPECT_EQ(names(collectInvoiceItems(1, kToday)),
              (std::vector<std::string>{"Kábel TV alapcsomag 5080",
                                        "Duo csomag {Kábel TV alapcsomag} -800",
                                        "Internet 100M 6350", "Duo csomag {Internet 100M} -800",
                                        "Kábelmodem bérlet 1000"}));
}

TEST_F(InvoiceGeneration, SortByLocationTextChargesBeforeDiscountsStable) {
    auto item = [](tlv::RowId loc, const char* itj, int ft, const char* name) {
        InvoiceItem it;
        it.provlocation_id = loc;
        it.itj = itj;
        it.ft = ft;
        it.cikk = name;
        return it;
    };
    std::vector<InvoiceItem> items = {
        item(9, "64.20.11", 1000, "a"),     item(10, "77.39", 500, "b"),
        item(10, "64.20.11", -200, "c"),    item(10, "64.20.11", 3000, "d"),
        item(10, "64.20.32", 100, "Zeta"),  item(10, "64.20.32", 100, "Alfa"),
        item(10, "64.20.11", 0, "e"),       item(10, "64.20.11", 2000, "f"),
    };
    // Locations compare as text, so 10 comes before 9. Within a location the codes ascend:
    // 64.20.11, then 64.20.32, then 77.39. Under 64.20.11 the positive d and f come before c
    // (−200) and e (0). Under 64.20.32, Alfa comes before Zeta even though Zeta was added first.
    sortInvoiceItems(items);
    std::string order;
    for (const auto& it : items) order += it.cikk + ",";
    EXPECT_EQ(order, "d,f,c,e,Alfa,Zeta,b,a,");
}

// Items whose keys differ only in their names ("64.20.31" lines sort by name) come in the
// order the database's own ORDER BY gives the same names (its collation, utf8mb4_hungarian_ci).
TEST_F(InvoiceGeneration, ItemsSortAsTheDatabaseOrdersTheirNames) {
    const std::vector<std::string> names = {"Zsuzsa csomag",
                                            "Árvíztűrő",
                                            "Arany",
                                            "Alma",
                                            "Csoki",
                                            "Cukor",
                                            "Czinege",
                                            "Zoltán",
                                            "Öröm",
                                            "Ócska",
                                            "Ostor",
                                            "Őz",
                                            "Üveg",
                                            "Ugrál",
                                            "Űr",
                                            "Egér",
                                            "Édes",
                                            "Ezüst",
                                            "csatorna",
                                            "Csatorna 2",
                                            "Csatorna 10",
                                            "HBO",
                                            "hbo go",
                                            "Internet-100",
                                            "Internet 100",
                                            "Internet_100",
                                            "Internet (100)",
                                            "Internet{100}",
                                            "Kábel-TV",
                                            "Kábel TV",
                                            "Kábeltv",
                                            "1. csomag",
                                            "Duo csomag {Kábel TV}",
                                            "Íj",
                                            "Ibolya",
                                            "Lyuk",
                                            "Ly",
                                            "Lz",
                                            "Dzsungel",
                                            "Dz",
                                            "Dzz",
                                            "Nyúl",
                                            "Nz",
                                            "Sz",
                                            "Sr",
                                            "Tyúk",
                                            "Tz",
                                            "Gy",
                                            "Gz"};
    // Drops any leftover table on this connection so that CREATE starts empty.
    exec("DROP TEMPORARY TABLE IF EXISTS sort_names");
    // The expected order comes from the database itself, through a table declared with the
    // Hungarian collation.
    exec(
        "CREATE TEMPORARY TABLE sort_names (id INT AUTO_INCREMENT PRIMARY KEY, "
        "name VARCHAR(60)) DEFAULT CHARSET utf8mb4 COLLATE utf8mb4_hungarian_ci");
    std::vector<InvoiceItem> items;
    for (const std::string& n : names) {
        exec(data::sqlf("INSERT INTO sort_names (name) VALUES (?)", n));
        InvoiceItem it;
        it.provlocation_id = 10;
        it.itj = "64.20.31";
        it.cikk = n;
        items.push_back(it);
    }
    // The id breaks ties between names the collation counts as equal, giving insertion order,
    // which is what a stable sort keeps for equal items.
    data::QueryResult r = data::SQL("SELECT name FROM sort_names ORDER BY name, id");
    ASSERT_FALSE(r.NetErr()) << r.Error();
    std::vector<std::string> want;
    for (const auto& row : r.rows()) want.push_back(row.FieldGet(1).trimmed());
    sortInvoiceItems(items);
    std::vector<std::string> got;
    for (const auto& it : items) got.push_back(it.cikk);
    EXPECT_EQ(got, want);
    exec("DROP TEMPORARY TABLE sort_names");
}

TEST_F(InvoiceGeneration, BatchRefusalsAreLoggedAndUseNoNumber) {
    subscriber(1);                                           // no fee item
    subscriber(2);
    rate(20, 5);
    // Item 5's 1000 plus an own-priced row of −3000 gives −2000 gross, or −2000 / 1.27 = −1574.80
    // net, so the invoice is refused for a negative net.
    exec("INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej) "
         "VALUES (20, 5, 2, 1, -3000, '2020-01-01', '2050-01-02')");  // net below 0
    subscriber(3, ", tipus", ", 'CÉG'");                    // company without tax number
    rate(30, 1);
    subscriber(4, ", adoszam", ", '1234567-1-12'");          // malformed
    rate(40, 1);
    subscriber(5, ", adoszam", ", '11111111-1-11'");         // refused by the authority
    rate(50, 1);
    subscriber(6, ", adoszam", ", '22222222-2-22'");         // no name
    rate(60, 1);
    subscriber(7, ", adoszam", ", '33333333-2-22'");         // the query fails
    rate(70, 1);
    subscriber(8, ", adoszam", ", '44444444-2-22'");         // fine
    rate(80, 1);
    subscriber(9, ", adoszam", ", '44444444-1-11'");         // same taxpayer: answer kept
    rate(90, 1);
    // Four queries, for subscribers 5, 6, 7 and 8. Subscribers 3 and 4 fail before any query, and
    // 9 has the same first eight digits as 8, so the cache answers for it.
    int queries = 0;
    // The answer is chosen by tax-number prefix: an error, an OK with no name, a thrown exception,
    // or a named OK.
    TaxpayerQuery query = [&](const std::string& tax) -> std::vector<std::string> {
        ++queries;
        if (tax.rfind("1111", 0) == 0) return {"ERROR", "INVALID_TAXNUMBER", "Nincs ilyen", ""};
        if (tax.rfind("2222", 0) == 0) return {"OK", "", "", ""};
        if (tax.rfind("3333", 0) == 0) throw std::runtime_error("kapcsolat megszakadt");
        return {"OK", "", "", "Adózó Kft."};
    };
    const tlv::RowId row = batchRow();
    TaxpayerCache cache(query);
    BatchRowOutcome r = invoiceBatchRow(row, settings(query), cache);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.issued, 2);
    EXPECT_EQ(r.refused, 7);
    EXPECT_EQ(queries, 4);
    // Only 8 and 9 are issued, with consecutive numbers, because no refused subscriber drew one.
    EXPECT_EQ(value("SELECT GROUP_CONCAT(CONCAT(sub_id, ':', bizszam) ORDER BY bizszam) "
                    "FROM invoiceheaders"),
              "8:501,9:502");
    // Subscriber 5 logs two events, since its error answer also has an empty name field.
    const std::vector<std::string> want = {
        "Do_CreateInvoices|1|Számla nem készült, nincs érvényes szolgáltatási díjtétele a(z) [1] "
        "elofizetonek! Ellenőrizni kell a díjtételeket és a számát egyedileg elkészíteni!",
        "Do_CreateInvoices|2|Számla nem készült! Eredeti (CREATE) számla nettó öszege "
        "(-1574.80) nem lehet negatív! Ügyfélszám: [2] elofizetonek! Ellenőrizni kell a "
        "díjtételeket és a számát egyedileg elkészíteni! Negatív NETTÓ végösszegű eredeti "
        "számla (CREATE) nem küldhető fel a NAV szerverére!",
        "CsopSzlaKesz|3|Error #0 - CÉG vagy INTÉZMÉNY esetén kötelező érvényes adószámmal "
        "rendelkeznie! Számla nem készült!",
        "CsopSzlaKesz|4|Error #1 - elofizeto(-ben)::isValidTaxNumberFormat(1234567-1-12) -> "
        "FALSE",
        "CsopSzlaKesz|5|Error #2 - Csoportos számla készítésnél a(z) #5 ügyfélnek nem készült "
        "számla, mert az adószáma a NAV rendszerétől való lekérdezéskor nem adott vissza OK "
        "választ. A hiba előfordulhat a NAV rendszerében is! Hiba: ERROR; INVALID_TAXNUMBER; "
        "Nincs ilyen",
        "CsopSzlaKesz|5|Error #3 - Csoportos számla készítésnél a(z) #5 ügyfélnek nem készült "
        "számla, mert az adószáma a NAV rendszerétől való lekérdezéskor a név mező üres. A hiba "
        "előfordulhat a NAV rendszerében is! Hiba: ERROR; INVALID_TAXNUMBER; Nincs ilyen",
        "CsopSzlaKesz|6|Error #3 - Csoportos számla készítésnél a(z) #6 ügyfélnek nem készült "
        "számla, mert az adószáma a NAV rendszerétől való lekérdezéskor a név mező üres. A hiba "
        "előfordulhat a NAV rendszerében is! Hiba: OK; ;",  // read back trimmed
    };
    std::vector<std::string> got = events();
    // One more event follows, for subscriber 7. Its text ends with the exception's message, so
    // only its prefix is compared.
    ASSERT_EQ(got.size(), want.size() + 1) << ::testing::PrintToString(got);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]);
    EXPECT_EQ(got.back().rfind("CsopSzlaKesz|7|Error #4 - Csoportos számla készítésnél "
                               "(QueryTaxpayerRequest -> CACHE) a(z) #7 ügyfélnek nem készült "
                               "számla, mert az adószáma a NAV rendszerétől való lekérdezéskor "
                               "(CACHE ág) hibás volt. A hiba előfordulhat a NAV rendszerében "
                               "is! Hiba: ",
                               0),
              0u)
        << got.back();
    // The refused subscribers used no number.
    EXPECT_EQ(value("SELECT Ertek FROM rendszer WHERE Azonositonev = 'SzamlaSzam'"), "502");
    // The batch row itself raises no message box; every refusal goes to the events.
    EXPECT_EQ(notes.messages(), std::vector<std::string>{});
}

TEST_F(InvoiceGeneration, TownRunCountsByModeAndArchivesTheEmailedPdf) {
    subscriber(1);
    subscriber(2);
    subscriber(3, ", email", ", 'harmadik@example.hu'");
    exec("UPDATE subs SET szla_kezbesites = 'Email' WHERE id = 3");
    subscriber(4);
    exec("UPDATE subs SET street_id = 77 WHERE id = 4");  // no such street: not selected
    subscriber(5);
    // A subscriber marked 'M' in aktiv is not selected, so only 1, 2 and 3 are invoiced.
    exec("UPDATE subs SET aktiv = 'M' WHERE id = 5");
    for (int loc : {10, 20, 30, 40, 50}) rate(loc, 1);
    const tlv::RowId row = batchRow();
    // Answers yes to the start question asked before the run.
    notes.answer(true);
    std::pair<long, long> progress;
    BatchSettings run = settings();
    // Keeps the last (done, total) pair reported by the run.
    run.progress = [&](long total, long done) { progress = {done, total}; };
    BatchOutcome out = DO_CREATEINVOICES({row}, run);
    ASSERT_TRUE(out.started);
    EXPECT_EQ(out.issued, 3);
    ASSERT_EQ(notes.messages().size(), 1u);
    EXPECT_EQ(notes.messages()[0].rfind("Kész, 3 db számla készült!\r\n", 0), 0u)
        << notes.messages()[0];
    EXPECT_EQ(notes.questions(), std::vector<std::string>{"Indulhat a számlák készítése?"});
    // The next-to-last wait text shows the town with its count and the final 3 / 3.
    EXPECT_EQ(notes.waits().at(notes.waits().size() - 2), "Település: Szekszárd (3)\n3 / 3");
    EXPECT_EQ(progress, (std::pair<long, long>{3, 3}));
    // The row is closed (status 1) with 3 invoices: 2 by post and 1 by e-mail, that one printed.
    // It has 3 headers, no errors, and its claim released to empty.
    EXPECT_EQ(value("SELECT CONCAT_WS(',', status, count_invoices, count_inv_posta, "
                    "count_inv_email, count_prn_email, invoiceheader_count, "
                    "count_invoice_errors, claimed_by) FROM cities_for_invoices"),
              "1,3,2,1,1,3,0,");
    // Only the e-mailed invoice is marked printed and ELECTRONIC; the paper ones keep 0 and PAPER.
    EXPECT_EQ(value("SELECT GROUP_CONCAT(CONCAT_WS(':', sub_id, bizszam, keszites_mod, "
                    "cities_for_invoices_id = " + std::to_string(row) + ", HaveToUploadToNAV, "
                    "UploadedToNAV, finished, megjegyzes, nyomtatva, NavInvoiceAppearance) "
                    "ORDER BY sub_id) FROM invoiceheaders"),
              "1:501:csoportos:1:1:0:1:Március:0:PAPER,2:502:csoportos:1:1:0:1:Március:0:PAPER,"
              "3:503:csoportos:1:1:0:1:Március:1:ELECTRONIC");
    const auto pdf = pdfInvoicePath("503", kToday);
    ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
    // The stored hash is the SHA-256 of the archived PDF, 64 hex characters long.
    EXPECT_EQ(value("SELECT NavElectronicInvoiceHash FROM invoiceheaders WHERE bizszam = 503"),
              fileSha256(pdf));
    EXPECT_EQ(fileSha256(pdf).size(), 64u);
    // Paper invoices get no PDF.
    EXPECT_FALSE(std::filesystem::exists(pdfInvoicePath("501", kToday)));
    // A closed row is not run again.
    notes.answer(true);
    // A closed row is refused with a message and issues nothing.
    BatchOutcome again = DO_CREATEINVOICES({row}, settings());
    EXPECT_EQ(again.issued, 0);
    EXPECT_EQ(again.rows.at(0).error, "A(z) Szekszárd település számlái már elkészültek.");
}

TEST_F(InvoiceGeneration, StoppedRunResumesAndEachSubscriberIsInvoicedOnce) {
    for (int id = 1; id <= 4; ++id) {
        subscriber(id);
        rate(id * 10, 1);
    }
    const tlv::RowId row = batchRow();
    notes.cancelWaitAt(3);  // "Mégsem" after two invoices
    notes.answer(true);
    BatchOutcome first = DO_CREATEINVOICES({row}, settings());
    // The cancelled run issued two invoices, left the row open (status 0) and released its claim.
    EXPECT_TRUE(first.stopped);
    EXPECT_EQ(first.issued, 2);
    EXPECT_EQ(value("SELECT CONCAT_WS(',', status, count_invoices, claimed_by) "
                    "FROM cities_for_invoices"),
              "0,2,");

    // Another workstation holds the row: refused while its claim is fresh.
    exec("UPDATE cities_for_invoices SET claimed_by = 'peter@PENZTAR2', claimed_at = NOW()");
    TaxpayerCache cache;
    BatchRowOutcome busy = invoiceBatchRow(row, settings(), cache);
    EXPECT_NE(busy.error.find("most peter@PENZTAR2 futtatja"), std::string::npos) << busy.error;
    EXPECT_EQ(busy.issued, 0);
    // Its run was killed: the stale claim is taken over and the row resumed.
    exec("UPDATE cities_for_invoices SET claimed_at = NOW() - INTERVAL 1 HOUR");
    // Zero clears the cancel set earlier, so this run goes to the end.
    notes.cancelWaitAt(0);
    BatchRowOutcome rest = invoiceBatchRow(row, settings(), cache);
    EXPECT_EQ(rest.error, "");
    EXPECT_EQ(rest.issued, 2);
    // The two subscribers invoiced earlier are counted as resumed and are not invoiced again.
    EXPECT_EQ(rest.resumed, 2);
    EXPECT_EQ(value("SELECT GROUP_CONCAT(n) FROM (SELECT COUNT(*) AS n FROM invoiceheaders "
                    "GROUP BY sub_id) x"),
              "1,1,1,1");
    EXPECT_EQ(value("SELECT CONCAT_WS(',', status, count_invoices, invoiceheader_count) "
                    "FROM cities_for_invoices"),
              "1,4,4");
    // Four numbers in all, 501 to 504, one per subscriber.
    EXPECT_EQ(value("SELECT Ertek FROM rendszer WHERE Azonositonev = 'SzamlaSzam'"), "504");
}

// The run writes several invoices in one unit; when the server refuses one of them, the
// others are issued one by one with consecutive numbers and only the faulty one is left out.
TEST_F(InvoiceGeneration, FaultyInvoiceInAUnitIsLeftOutAndTheOthersNumberedWithoutGap) {
    for (int id = 1; id <= 4; ++id) {
        subscriber(id);
        rate(id * 10, 1);
    }
    // Subscriber 3 also has a phone charge, so its invoice has two items.
    charge(3, "74555003", "100");
    // A note longer than the invoice line's column: the server refuses the line.
    exec("UPDATE rates SET comment = REPEAT('x', 300) WHERE provlocation_id = 20");
    const tlv::RowId row = batchRow();
    TaxpayerCache cache;
    // Subscriber 2's invoice is refused; 1, 3 and 4 get 501, 502 and 503 with no gap.
    BatchRowOutcome r = invoiceBatchRow(row, settings(), cache);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.issued, 3);
    EXPECT_EQ(r.refused, 1);
    EXPECT_EQ(value("SELECT GROUP_CONCAT(CONCAT(sub_id, ':', bizszam, ':', finished, ':', "
                    "itemCount) ORDER BY bizszam) FROM invoiceheaders"),
              "1:501:1:1,3:502:1:2,4:503:1:1");
    EXPECT_EQ(value("SELECT GROUP_CONCAT(DISTINCT biz ORDER BY biz) FROM invoices"),
              "501,502,503");
    // The charge is billed on 502, subscriber 3's invoice.
    EXPECT_EQ(value("SELECT CONCAT(szlazva, invoice_biz) FROM nf_invoices"), "I502");
    // The refused invoice drew no number, so the counter stops at 503.
    EXPECT_EQ(value("SELECT Ertek FROM rendszer WHERE Azonositonev = 'SzamlaSzam'"), "503");
    EXPECT_EQ(value("SELECT CONCAT_WS(',', status, count_invoices, count_inv_posta, "
                    "invoiceheader_count) FROM cities_for_invoices"),
              "1,3,3,3");
    // The only event is subscriber 2's refusal; its cause is server text, so only the prefix is
    // compared.
    const std::vector<std::string> got = events();
    ASSERT_EQ(got.size(), 1u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[0].rfind("Do_CreateInvoices|2|Számla nem készült: A számla tételeinek mentése "
                           "nem sikerült: ",
                           0),
              0u)
        << got[0];
}

// The link breaks right after the server committed a unit of three invoices: the run stops
// and tells the clerk to look, instead of writing the unit again invoice by invoice; the
// row stays open, and its next run finds the three invoiced and closes it.
TEST_F(InvoiceGeneration, UnitWithUnknownOutcomeStopsTheRunAndIsNeverWrittenAgain) {
    for (int id = 1; id <= 3; ++id) {
        subscriber(id);
        rate(id * 10, 1);
    }
    const tlv::RowId row = batchRow();
    {
        testsupport::CommitCutter cutter;
        ASSERT_TRUE(cutter.connectMain(db().name()));
        notes.answer(true);
        BatchOutcome out = DO_CREATEINVOICES({row}, settings());
        // The cut is confirmed, and the run counted nothing as issued or refused, since it could
        // not know the outcome.
        EXPECT_TRUE(cutter.cut());
        EXPECT_TRUE(out.stopped);
        ASSERT_EQ(out.rows.size(), 1u);
        EXPECT_EQ(out.rows[0].issued, 0);
        EXPECT_EQ(out.rows[0].refused, 0);
        // The error names all three subscribers of the unit.
        EXPECT_NE(out.rows[0].error.find("nem tudható, hogy elkészültek-e (ügyfelek: ID000001, "
                                         "ID000002, ID000003)"),
                  std::string::npos)
            << out.rows[0].error;
        // The clerk hears it in the closing message, after the run.
        ASSERT_FALSE(notes.messages().empty());
        EXPECT_NE(notes.messages().back().find(out.rows[0].error), std::string::npos);
    }
    // The main connection was cut, so it is opened again before the database is read.
    data::resetConnections();
    ASSERT_TRUE(testsupport::useAsMainConnection(db()));
    // The server did commit the unit: each subscriber has its header and number.
    EXPECT_EQ(value("SELECT GROUP_CONCAT(CONCAT(sub_id, ':', bizszam) ORDER BY sub_id) "
                    "FROM invoiceheaders"),
              "1:501,2:502,3:503");
    // The row stays open with its three invoices counted and the claim released.
    EXPECT_EQ(value("SELECT CONCAT_WS(',', status, count_invoices, claimed_by) "
                    "FROM cities_for_invoices"),
              "0,3,");
    // No invoice is logged as refused, because the outcome was unknown rather than failed.
    for (const std::string& e : events())
        EXPECT_EQ(e.find("Számla nem készült"), std::string::npos) << e;

    TaxpayerCache cache;
    // The next run finds all three invoiced, resumes them, issues nothing and closes the row with
    // no errors.
    BatchRowOutcome again = invoiceBatchRow(row, settings(), cache);
    EXPECT_EQ(again.error, "");
    EXPECT_EQ(again.issued, 0);
    EXPECT_EQ(again.resumed, 3);
    EXPECT_EQ(value("SELECT COUNT(*) FROM invoiceheaders"), "3");
    EXPECT_EQ(value("SELECT CONCAT_WS(',', status, count_invoices, invoiceheader_count, "
                    "count_invoice_errors) FROM cities_for_invoices"),
              "1,3,3,0");
}

// A run waits past the stale time inside a taxpayer query; another workstation takes the
// row over and invoices the town. The first run must not go on invoicing beside it: it
// stops on its next look at the claim and writes nothing more.
TEST_F(InvoiceGeneration, RunThatLostItsRowToATakeOverStopsAndInvoicesNobodyTwice) {
    for (int id = 1; id <= 6; ++id) {
        subscriber(id);
        rate(id * 10, 1);
    }
    // Only subscriber 2 has a tax number, so the first query is made for it.
    exec("UPDATE subs SET adoszam = '44444444-2-22' WHERE id = 2");
    const tlv::RowId row = batchRow();
    BatchRowOutcome other;
    bool waited = false;
    // The first call ages the claim past the stale time and runs the other workstation's whole run
    // nested inside it. Later calls, the nested run's own included, just answer OK.
    TaxpayerQuery slow = [&](const std::string&) -> std::vector<std::string> {
        if (!waited) {
            waited = true;
            // Eleven minutes pass in the query: the claim goes stale, and the other
            // workstation's run takes the row over meanwhile.
            exec("UPDATE cities_for_invoices SET claimed_at = NOW() - INTERVAL 11 MINUTE");
            // The workstation name is part of the claim's owner, so switching it makes the nested
            // run a different claimant.
            tlv::S().CGEPNEV = "PENZTAR2";
            TaxpayerCache theirs(slow);
            other = invoiceBatchRow(row, settings(slow), theirs);
            tlv::S().CGEPNEV = "PENZTAR1";
        }
        return {"OK", "", "", "Adózó Kft."};
    };
    TaxpayerCache cache(slow);
    BatchRowOutcome mine = invoiceBatchRow(row, settings(slow), cache);
    ASSERT_TRUE(waited);
    EXPECT_EQ(other.error, "");
    EXPECT_EQ(other.issued, 6);
    // After its query this run sees the takeover and stops without writing anything.
    EXPECT_TRUE(mine.stopped);
    EXPECT_NE(mine.error.find("átvette a település számlázását"), std::string::npos) << mine.error;
    EXPECT_EQ(mine.issued, 0);
    // Each of the six subscribers is invoiced exactly once, all by the other run.
    EXPECT_EQ(value("SELECT GROUP_CONCAT(n) FROM (SELECT COUNT(*) AS n FROM invoiceheaders "
                    "GROUP BY sub_id) x"),
              "1,1,1,1,1,1");
    EXPECT_EQ(value("SELECT CONCAT_WS(',', status, count_invoices, invoiceheader_count, "
                    "count_invoice_errors, claimed_by) FROM cities_for_invoices"),
              "1,6,6,0,");
    // Six numbers were drawn, 501 to 506, none of them by the stopped run.
    EXPECT_EQ(value("SELECT Ertek FROM rendszer WHERE Azonositonev = 'SzamlaSzam'"), "506");
    for (const std::string& e : events())
        EXPECT_EQ(e.find("Számla nem készült"), std::string::npos) << e;
}

// The claim is refreshed right before a wait that may be long: a run whose last refresh is
// older than the stale time (a slow PDF step) is not taken over during its taxpayer query.
TEST_F(InvoiceGeneration, ClaimRefreshedBeforeATaxpayerQueryKeepsTheRow) {
    for (int id = 1; id <= 3; ++id) {
        subscriber(id);
        rate(id * 10, 1);
    }
    // Subscriber 1 has a tax number, so its invoice triggers the query.
    exec("UPDATE subs SET adoszam = '44444444-2-22' WHERE id = 1");
    const tlv::RowId row = batchRow();
    BatchSettings run = settings();
    // Ages the claim past the stale time when the progress reports done = 1; the refresh before
    // the query makes it fresh again.
    run.progress = [&](long, long done) {
        if (done == 1)
            exec("UPDATE cities_for_invoices SET claimed_at = NOW() - INTERVAL 11 MINUTE");
    };
    BatchRowOutcome other;
    // Inside the query, the other workstation tries the row and should find it claimed.
    run.taxpayerQuery = [&](const std::string&) -> std::vector<std::string> {
        tlv::S().CGEPNEV = "PENZTAR2";
        TaxpayerCache theirs;
        other = invoiceBatchRow(row, settings(), theirs);
        tlv::S().CGEPNEV = "PENZTAR1";
        return {"OK", "", "", "Adózó Kft."};
    };
    TaxpayerCache cache(run.taxpayerQuery);
    BatchRowOutcome mine = invoiceBatchRow(row, run, cache);
    // The other run is refused by a fresh claim that names this run's user@workstation.
    EXPECT_NE(other.error.find("most kata@PENZTAR1 futtatja"), std::string::npos) << other.error;
    EXPECT_EQ(other.issued, 0);
    EXPECT_EQ(mine.error, "");
    EXPECT_EQ(mine.issued, 3);
    EXPECT_EQ(value("SELECT CONCAT_WS(',', status, count_invoices, claimed_by) "
                    "FROM cities_for_invoices"),
              "1,3,");
}

// A run that lost its row between preparing a unit and writing it: the unit checks the
// claim as its first write and leaves everything out.
TEST_F(InvoiceGeneration, UnitWritesOnlyWhileTheRowIsStillClaimedByTheRun) {
    for (int id = 1; id <= 3; ++id) {
        subscriber(id);
        rate(id * 10, 1);
    }
    const tlv::RowId row = batchRow();
    // Another workstation takes the row over while this run is on its second subscriber
    // (the progress bar is drawn before each subscriber; its units are not written yet).
    BatchSettings run = settings();
    // At done = 2 the claim's owner is switched to another workstation, before any unit has been
    // written.
    run.progress = [&](long, long done) {
        if (done == 2) exec("UPDATE cities_for_invoices SET claimed_by = 'peter@PENZTAR2'");
    };
    TaxpayerCache cache;
    BatchRowOutcome r = invoiceBatchRow(row, run, cache);
    // The unit checks the claim as its first write and stops, so nothing is written, even for
    // subscriber 1.
    EXPECT_TRUE(r.stopped);
    EXPECT_NE(r.error.find("peter@PENZTAR2 átvette"), std::string::npos) << r.error;
    EXPECT_EQ(r.issued, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM invoiceheaders"), "0");
    EXPECT_EQ(value("SELECT CONCAT_WS(',', status, count_invoices, claimed_by) "
                    "FROM cities_for_invoices"),
              "0,0,peter@PENZTAR2");
    // The counter is untouched: no number is drawn for an unwritten unit.
    EXPECT_EQ(value("SELECT Ertek FROM rendszer WHERE Azonositonev = 'SzamlaSzam'"), "500");
}

// An e-mailed invoice whose PDF was not made (the spool folder could not be written, the
// run ended before the PDF) gets it when the row is run again.
TEST_F(InvoiceGeneration, ResumedRowMakesTheMissingPdfOfAnEmailedInvoice) {
    for (int id = 1; id <= 4; ++id) {
        subscriber(id);
        rate(id * 10, 1);
    }
    exec("UPDATE subs SET szla_kezbesites = 'Email', email = 'elso@example.hu' WHERE id = 1");
    const tlv::RowId row = batchRow();
    // A file where the month's folder should be: no PDF can be written.
    const auto folder = pdfSpoolDir(kToday);
    std::filesystem::create_directories(folder.parent_path());
    { std::ofstream(folder) << "x"; }
    notes.cancelWaitAt(3);  // "Mégsem" after two invoices
    TaxpayerCache cache;
    BatchRowOutcome first = invoiceBatchRow(row, settings(), cache);
    EXPECT_TRUE(first.stopped);
    EXPECT_EQ(first.issued, 2);
    // No PDF was made, so subscriber 1's header stays unprinted and PAPER.
    EXPECT_EQ(first.pdfs, 0);
    EXPECT_EQ(value("SELECT CONCAT_WS(',', nyomtatva, NavInvoiceAppearance) FROM invoiceheaders "
                    "WHERE sub_id = 1"),
              "0,PAPER");

    // With the blocking file removed, the folder can be created on the next run.
    std::filesystem::remove(folder);
    notes.cancelWaitAt(0);
    BatchRowOutcome rest = invoiceBatchRow(row, settings(), cache);
    EXPECT_EQ(rest.error, "");
    EXPECT_EQ(rest.resumed, 2);
    EXPECT_EQ(rest.issued, 2);
    // The resumed run makes the missing PDF for 501, even though that invoice was issued by the
    // first run.
    EXPECT_EQ(rest.pdfs, 1);
    ASSERT_TRUE(std::filesystem::exists(pdfInvoicePath("501", kToday)));
    // The header is updated to printed and ELECTRONIC, with the new PDF's hash.
    EXPECT_EQ(value("SELECT CONCAT_WS(',', nyomtatva, NavInvoiceAppearance, "
                    "NavElectronicInvoiceHash) FROM invoiceheaders WHERE sub_id = 1"),
              "1,ELECTRONIC," + fileSha256(pdfInvoicePath("501", kToday)));
    // The closed row counts one e-mailed invoice and one e-mailed print.
    EXPECT_EQ(value("SELECT CONCAT_WS(',', status, count_inv_email, count_prn_email) "
                    "FROM cities_for_invoices"),
              "1,1,1");
}

// A subscriber whose invoice the server refused to write is an error of its row, shown on
// the row at once; a later run that tries it again counts it once, not once per run.
TEST_F(InvoiceGeneration, SubscriberLeftOutByAFailedWriteCountsAsAnErrorOfTheRow) {
    for (int id = 1; id <= 4; ++id) {
        subscriber(id);
        rate(id * 10, 1);
    }
    // Subscriber 2's oversized comment makes the server refuse its lines.
    exec("UPDATE rates SET comment = REPEAT('x', 300) WHERE provlocation_id = 20");
    const tlv::RowId row = batchRow();
    notes.cancelWaitAt(3);  // stopped after the faulty one was prepared
    TaxpayerCache cache;
    BatchRowOutcome first = invoiceBatchRow(row, settings(), cache);
    EXPECT_TRUE(first.stopped);
    EXPECT_EQ(first.issued, 1);
    EXPECT_EQ(first.refused, 1);
    // The row is still open, with one invoice and one error.
    EXPECT_EQ(value("SELECT CONCAT_WS(',', status, count_invoices, count_invoice_errors) "
                    "FROM cities_for_invoices"),
              "0,1,1");
    notes.cancelWaitAt(0);
    // The retry refuses subscriber 2 again, but the row's error count stays at 1.
    BatchRowOutcome rest = invoiceBatchRow(row, settings(), cache);
    EXPECT_EQ(rest.issued, 2);
    EXPECT_EQ(rest.refused, 1);
    // Three invoices in all, 1 + 2, three headers and a single error.
    EXPECT_EQ(value("SELECT CONCAT_WS(',', status, count_invoices, invoiceheader_count, "
                    "count_invoice_errors) FROM cities_for_invoices"),
              "1,3,3,1");
}

TEST_F(InvoiceGeneration, SingleInvoiceRefusalsBeforeOpening) {
    subscriber(1, ", tipus", ", 'CÉG'");
    subscriber(2, ", adoszam", ", '12345676-2-17'");  // our own tax number
    subscriber(3, ", adoszam", ", '1234567-1-12'");
    subscriber(4, ", adoszam", ", '11111111-1-11'");
    subscriber(5);
    rate(50, 1);
    int queries = 0;
    // Every query answers with an error; the counter shows how many were made.
    TaxpayerCache cache([&](const std::string&) -> std::vector<std::string> {
        ++queries;
        return {"ERROR", "INVALID", "Nincs", ""};
    });
    auto ok = [] { return true; };
    struct Case {
        tlv::RowId id;
        int failure;  // -1: no failure box
        std::string event;
    } cases[] = {
        {99, 7, "UjSzamla()|99|Warning #7 - Nem találom a kiválasztott ügyfelet az adatbázisban!"},
        {1, 0,
         "UjSzamla()|1|Warning #0 - CÉG vagy INTÉZMÉNY részére csak meglévő adószám esetén van "
         "lehetőség számlát kiállítani! Kérem pótolja a hiányzó adószámot!"},
        {2, -1, ""},
        {3, 2, "UjSzamla()|3|Warning #2 - elofizeto(-ben)::isValidTaxNumberFormat(1234567-1-12) -> FALSE"},
        {4, 3,
         "UjSzamla()|4|Warning #3 - Számla készítésnél a(z) #4 ügyfélnek nem készült számla, mert "
         "az adószáma a NAV rendszerétől való lekérdezéskor nem adott vissza OK választ. A hiba "
         "előfordulhat a NAV rendszerében is! Hiba: ERROR; INVALID; Nincs"},
    };
    for (const Case& c : cases) {
        notes.clear();
        exec("DELETE FROM system_events");
        // Each subscriber is refused before the screen opens.
        EXPECT_FALSE(UJSZAMLA(c.id, cache, ok)) << c.id;
        if (c.failure >= 0) {
            ASSERT_FALSE(notes.entries().empty());
            // The failure box's ErrorPoint number matches the Warning number in the logged event.
            EXPECT_EQ(notes.entries().back().title,
                      "Hibaüzenet: [ErrorPoint: #" + std::to_string(c.failure) + "]");
            EXPECT_EQ(events(), std::vector<std::string>{c.event});
        } else {
            // Our own tax number is refused with a plain message and no failure box.
            EXPECT_EQ(notes.messages(),
                      std::vector<std::string>{"Saját magunknak nem állithatunk ki számlát!\r\n"
                                               "(Adószám egyezőség van a saját cég és a partner "
                                               "cég között!)"});
        }
    }
    // Only subscriber 4 reached a query; the others were refused by earlier checks.
    EXPECT_EQ(queries, 1);
    // A private subscriber without a tax number opens without a query; a failed token
    // exchange is told but does not stop the screen.
    notes.clear();
    // A failed token exchange is told, but the screen still opens.
    std::optional<SingleInvoice> inv = UJSZAMLA(5, cache, [] { return false; });
    ASSERT_TRUE(inv);
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(notes.messages(), std::vector<std::string>{kNoTokenText});
    // A private subscriber with one rate gets just the TV fee.
    EXPECT_EQ(names(inv->items), std::vector<std::string>{"Kábel TV alapcsomag 5080"});
}

// A collector statement that fails (here: its table renamed away) refuses the single-invoice
// screen with the server's message, before any taxpayer query; never a shorter item list
// that the clerk could save as the invoice.
TEST_F(InvoiceGeneration, SingleInvoiceRefusedWhenAnItemCollectorFails) {
    subscriber(1, ", adoszam", ", '44444444-2-22'");
    rate(10, 3);  // the bundle and its two components: fee items and discounts
    rate(10, 1);
    rate(10, 2);
    charge(1, "74555001", "1000");
    int queries = 0;
    TaxpayerCache cache([&](const std::string&) -> std::vector<std::string> {
        ++queries;
        return {"OK", "", "", "Adózó Kft."};
    });
    auto ok = [] { return true; };
    std::optional<SingleInvoice> whole = UJSZAMLA(1, cache, ok);
    ASSERT_TRUE(whole);
    // Five items: the two component fees, their two discounts, and one phone line.
    ASSERT_EQ(whole->items.size(), 5u);
    // Queries made so far; a refused opening must not add any.
    const int asked = queries;

    // Each collector's table is renamed away in turn.
    for (const char* table : {"rates", "nf_invoices", "akcios"}) {
        SCOPED_TRACE(table);
        notes.clear();
        exec("DELETE FROM system_events");
        exec(std::string("RENAME TABLE ") + table + " TO moved_away");
        std::optional<SingleInvoice> inv = UJSZAMLA(1, cache, ok);
        // The table is restored before any assertion, so a failing ASSERT cannot leave it renamed
        // for later tests.
        exec(std::string("RENAME TABLE moved_away TO ") + table);
        EXPECT_FALSE(inv);
        ASSERT_EQ(notes.messages().size(), 1u);
        const std::string text = notes.messages()[0];
        EXPECT_EQ(text.rfind("A számla tételeit nem sikerült beolvasni", 0), 0u) << text;
        EXPECT_NE(text.find("doesn't exist"), std::string::npos) << text;  // the server's word
        // The same text is logged as the subscriber's event.
        EXPECT_EQ(events(), std::vector<std::string>{"UjSzamla()|1|" + text});
    }
    // The collector failure refuses the screen before the taxpayer query.
    EXPECT_EQ(queries, asked);
    std::string error;
    // With the tables back, the collector returns all five items and reports no error.
    EXPECT_EQ(collectInvoiceItems(1, kToday, &error).size(), 5u);
    EXPECT_EQ(error, "");
}

TEST_F(InvoiceGeneration, SingleInvoiceSaveRefusalsAndTheEditedLines) {
    subscriber(1);
    rate(10, 1);
    charge(1, "74555001", "1000");
    TaxpayerCache cache;
    auto ok = [] { return true; };
    std::optional<SingleInvoice> opened = UJSZAMLA(1, cache, ok);
    ASSERT_TRUE(opened);
    // The TV fee and one phone line.
    ASSERT_EQ(opened->items.size(), 2u);
    // Reads the invoice counter; it should stay at 500 through every refusal below.
    auto counter = [&] { return value("SELECT Ertek FROM rendszer WHERE Azonositonev = 'SzamlaSzam'"); };

    SingleInvoice inv = *opened;
    // An unconfirmed save is refused and returns no number.
    EXPECT_EQ(SZLAMENT(inv, ok), "");  // box not ticked
    inv.confirmed = true;
    inv.telj = {2026, 2, 17};  // 16 days before: asked, answered no
    EXPECT_EQ(SZLAMENT(inv, ok), "");
    EXPECT_EQ(notes.questions().back().rfind("A teljesítés és a számla kelte", 0), 0u);
    inv.telj = kToday;
    // An issue date before today is refused.
    inv.kelt = {2026, 3, 4};
    EXPECT_EQ(SZLAMENT(inv, ok), "");
    EXPECT_EQ(notes.messages().back(), "Visszadátumozva nem készíthet számlát, csak a mai napra!");
    inv.kelt = kToday;
    // An invoice with no items is refused.
    SingleInvoice empty = inv;
    empty.items.clear();
    EXPECT_EQ(SZLAMENT(empty, ok), "");
    EXPECT_EQ(notes.messages().back().rfind("A számlának nincs tétele", 0), 0u);
    EXPECT_EQ(SZLAMENT(inv, ok), "");  // "Mehet a számla mentése ?" answered no
    EXPECT_EQ(notes.questions().back(), "Mehet a számla mentése ?");
    notes.answer(true);
    EXPECT_EQ(SZLAMENT(inv, [] { return false; }), "");  // no token: no number drawn
    EXPECT_EQ(notes.messages().back(), kNoTokenText);
    // None of the refusals drew a number.
    EXPECT_EQ(counter(), "500");

    // Saved as edited: the telephone line removed, the TV line's quantity raised; the
    // collected charge is billed all the same.
    inv.items.erase(inv.items.begin() + 1);
    inv.items[0].db = 2;
    inv.comment = "Pótszámla";
    notes.answer(true);
    // The edited invoice is saved as 501.
    ASSERT_EQ(SZLAMENT(inv, ok), "501");
    // Gross 2 × 5080 = 10160 over one item; a single invoice has no batch row, so its row id is 0.
    EXPECT_EQ(value("SELECT CONCAT_WS(':', keszites_mod, cities_for_invoices_id, brutto, "
                    "itemCount, megjegyzes, HaveToUploadToNAV, UploadedToNAV, fizmod) FROM "
                    "invoiceheaders"),
              "egyedi:0:10160.000000:1:Pótszámla:1:0:Készpénz");
    // The collected charge is marked billed on 501 even though its line was removed.
    EXPECT_EQ(value("SELECT CONCAT_WS(':', szlazva, invoice_biz) FROM nf_invoices"), "I:501");
    EXPECT_EQ(itemTotals(inv.items).gross, Decimal(10160));
    // VAT is 10160 − 10160 / 1.27 = 10160 − 8000 = 2160.
    EXPECT_EQ(itemTotals(inv.items).vat.rounded(0), Decimal(2160));
}

}  // namespace
