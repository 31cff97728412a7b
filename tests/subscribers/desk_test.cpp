// The customer desk's logic: the search statement of every field and filter, the list rows,
// the history, the invoice-number search, the phone book over the ticketing link (and its
// outage), the subscriber tree's lines and warnings, and the session variables.
#include "subscribers/desk.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/session.h"
#include "data/sql.h"
#include "session/rights.h"
#include "subscribers/desk_phonebook.h"
#include "subscribers/desk_tree.h"
#include "subscribers/subscriber.h"
#include "tests/support/test_db.h"

namespace {

using namespace subscribers;
using V = std::vector<std::string>;

// Fixture for the desk's logic: SetUp seeds four subscribers with the traits the cases need. 11's
// name holds a quote, 13's name holds both LIKE wildcards ("_" and "%") and has no billing cycle,
// 12 is on manual billing. Location 8 has nothing on it, and rate 23 ends in 2024.
class Desk : public testsupport::SessionTest {
  protected:
    Desk()
        : SessionTest({"subs", "cities", "streets", "provlocations", "rates", "phones", "digits",
                       "digit_types", "products", "invoices", "subs_searchhistories",
                       "system_events", "campaigns"}) {}
    // The base SetUp runs first so the session and its tables exist before any row is inserted. An
    // ASSERT inside the loop stops SetUp at the first failing statement and prints that statement.
    void SetUp() override {
        SessionTest::SetUp();
        // Phones: 55 (subscriber 10) and 57 (subscriber 12) have status '1', while 56 (subscriber
        // 11) has an empty status and no location. Rates: 21 is the only one with a loyalty end,
        // 22 is the only one with a nonzero eft (4500), and 23 is 12's telephone product ending
        // 2024-12-31.
        for (const char* sql : {
                 "INSERT INTO cities (id, name, irsz) VALUES (1, 'Szekszárd', '7100'), "
                 "(2, 'Bonyhád', '7150')",
                 "INSERT INTO streets (id, name) VALUES (1, 'Kossuth Lajos utca'), (2, 'Fő tér')",
                 "INSERT INTO subs (id, name, aktiv, city_id, street_id, hsz, hazszam, "
                 "billing_cycle, fizmod, szla_kezbesites) VALUES "
                 "(10, 'Kiss Anna', 'A', 1, 1, '12', 12, 'Havi', 'CSEKK', 'Posta'), "
                 "(11, 'O''Brien Kft.', 'S', 2, 2, '3/A', 3, 'Időszakos', 'BANK', 'Email'), "
                 "(12, 'Nagy Béla', 'M', 1, 2, '120', 120, 'Kézi', 'CSEKK', 'Posta'), "
                 "(13, 'Kovács_Éva 100%', 'A', 2, 1, '5', 5, '', 'CSEKK', 'Posta')",
                 "INSERT INTO products (id, nev, itj, ft, ext_package) VALUES "
                 "(1, 'Net 100', '64.20.18', 5990, ''), (2, 'Telefon alap', '64.20.16', 1500, 'NF1'), "
                 "(3, 'TV+Net+Tel Trió', '64.20', 9990, ''), (4, 'Telefon plusz', '64.20.16', 2500, 'NF2')",
                 "INSERT INTO provlocations (id, sub_id, provname, city_id, street_id, hsz, oszlop) "
                 "VALUES (7, 10, 'Kiss Anna', 1, 1, '12', 'O-3'), (8, 10, 'Nyaraló', 2, 2, '9', ''), "
                 "(9, 12, 'Nagy Béla', 1, 2, '120', '')",
                 "INSERT INTO rates (id, provlocation_id, product_id, sub_id, db, eft, kezdete, lej, "
                 "huseg_lej, huseg, state) VALUES "
                 "(21, 7, 3, 10, 1, 0, '2024-01-01', '2050-01-01', '2026-12-31', 24, 'A'), "
                 "(22, 7, 1, 10, 2, 4500, '2024-02-01', '2050-01-02', NULL, 0, ''), "
                 "(23, 9, 2, 12, 1, 0, '2023-01-01', '2024-12-31', NULL, 0, '')",
                 "INSERT INTO phones (id, telszam, sub_id, provlocation_id, status, beszerelve, "
                 "telkonyv, ftlimit, ftlimit_fix, netfone_package) VALUES "
                 "(55, '74411222', 10, 7, '1', '2024-03-15', 'I', 1000, 2000.50, 'Alap'), "
                 "(56, '74411333', 11, 0, '', '2022-05-01', 'N', 0, 0, ''), "
                 "(57, '74411444', 12, 9, '1', '2023-01-01', 'N', 500, 0, '')",
             })
            ASSERT_FALSE(data::SQL(sql).NetErr()) << sql;
    }
    // Keeps the rows' order, so a comparison with a fixed list also checks how the search sorted
    // them.
    static V ids(const SearchOutcome& o) {
        V v;
        for (const DeskRow& r : o.rows) v.push_back(r.kod);
        return v;
    }
    // Starts from default fields and applies one setter. The case tables pass captureless lambdas,
    // which convert to this plain function pointer.
    static SearchFields with(void (*set)(SearchFields&)) {
        SearchFields f;
        set(f);
        return f;
    }
};

// Each case changes one field or filter on top of the defaults and lists the subscriber ids the
// seeded data must give. For example, a house number "12" matches 10 ('12') and 12 ('120') by
// prefix, but not 11 ('3/A') or 13 ('5').
TEST_F(Desk, EachSearchFieldAddsItsBoundPredicate) {
    // One row of the table: a label for failure output, the setter, and the expected ids.
    struct Case {
        const char* what;
        void (*set)(SearchFields&);
        V expected;
    } cases[] = {
        {"all", [](SearchFields&) {}, {"10", "13", "12", "11"}},
        {"state", [](SearchFields& f) { f.state = "S"; }, {"11"}},
        {"id", [](SearchFields& f) { f.id = "12"; }, {"12"}},
        {"name with a quote", [](SearchFields& f) { f.name = "o'brien"; }, {"11"}},
        {"underscore is itself", [](SearchFields& f) { f.name = "_"; }, {"13"}},
        {"percent is itself", [](SearchFields& f) { f.name = "100%"; }, {"13"}},
        {"town contains", [](SearchFields& f) { f.varos = "bony"; }, {"13", "11"}},
        {"street contains", [](SearchFields& f) { f.utca = "FŐ"; }, {"12", "11"}},
        {"house number begins", [](SearchFields& f) { f.hsz = "12"; }, {"10", "12"}},
        {"limit", [](SearchFields& f) { f.limit = "2"; }, {"10", "13"}},
        {"telephone numbers, Kieg", [](SearchFields& f) {
             // Only 11's number 74411333 contains "4113". 74411222 and 74411444 contain "4112" and
             // "4114" instead.
             f.filter = kTelefonos;
             f.kieg = "4113";
         }, {"11"}},
        {"deactivated numbers", [](SearchFields& f) { f.filter = kDeaktivaltTelefon; }, {"11"}},
        {"internet items, Kieg", [](SearchFields& f) {
             // Subscriber 10 holds both products whose names contain "net" ('Net 100' and
             // 'TV+Net+Tel Trió').
             f.filter = kInternet;
             f.kieg = "net";
         }, {"10"}},
        {"Kieg ignored by a filter without it", [](SearchFields& f) {
             // The active filter with an unrelated Kieg still gives the two subscribers whose
             // aktiv is 'A' (10 and 13), so Kieg does not narrow it.
             f.filter = kAktiv;
             f.kieg = "xyz";
         }, {"10", "13"}},
        {"without running fee items (active only)",
         [](SearchFields& f) { f.filter = kDijtetelNelkul; }, {"13"}},
        {"by location", [](SearchFields& f) {
             // Under the location filter the house number is matched against the locations.
             // Location 8's '9' belongs to 10, while no subscriber's own house number begins with
             // 9.
             f.filter = kSzolgHely;
             f.hsz = "9";
         }, {"10"}},
        {"manual billing", [](SearchFields& f) { f.filter = kKezi; }, {"12"}},
        {"own price", [](SearchFields& f) { f.filter = kEgyediAras; }, {"10"}},
    };
    // Every case must run without a database error or a refusal. The message shows both the error
    // and the problem text.
    for (const Case& c : cases) {
        const SearchOutcome o = runSearch(with(c.set));
        EXPECT_TRUE(o.ran && !o.failed) << c.what << ": " << o.error << o.problem;
        V got = ids(o);
        // The first case (compared by its setter pointer) and "limit" check order as well: all
        // four sorted by name gives 10, 13, 12, 11, and a limit of 2 keeps the first two of these.
        // The other cases are compared as sorted sets.
        if (c.set != cases[0].set && std::string(c.what) != "limit") {
            // Order beyond the name is not what these cases are about.
            std::sort(got.begin(), got.end());
            V want = c.expected;
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << c.what;
        } else {
            EXPECT_EQ(got, c.expected) << c.what;
        }
    }
}

// A broad search first finds the limit-th name and then sorts only the names up to it: the
// list must be what the whole statement gives, namesakes at the cut (in any letter case)
// included, for every limit.
TEST_F(Desk, ABroadSearchListsWhatTheWholeStatementLists) {
    // Adds three more 'Kiss Anna' rows that differ in letter case or state, plus 'Ács Ede'.
    // Together with 10, four namesakes now sit next to each other, so some limit puts the cut
    // inside the group.
    ASSERT_FALSE(data::SQL("INSERT INTO subs (id, name, aktiv, city_id, street_id, hsz) VALUES "
                           "(14, 'Kiss Anna', 'A', 2, 2, '1'), (15, 'KISS ANNA', 'A', 1, 2, '2'), "
                           "(16, 'Ács Ede', 'A', 2, 1, '7'), (17, 'Kiss Anna', 'S', 1, 1, '3')")
                     .NetErr());
    // Numbers for two of the namesakes, so the telephone filter also meets a cut among them.
    ASSERT_FALSE(data::SQL("INSERT INTO phones (id, telszam, sub_id, status) VALUES "
                           "(58, '74411555', 14, '1'), (59, '74411666', 15, '1')")
                     .NetErr());
    // Joins every shown field, so a mismatch prints whole rows, not just ids.
    auto shown = [](const std::vector<DeskRow>& rows) {
        V v;
        for (const DeskRow& r : rows)
            v.push_back(r.kod + "|" + r.nev + "|" + r.varos + "|" + r.utca + "|" + r.hsz + "|" +
                        r.kieg);
        return v;
    };
    // Internet items: two for one of the namesakes, so a cut can fall between its rows.
    ASSERT_FALSE(data::SQL("INSERT INTO rates (id, provlocation_id, product_id, sub_id, db, eft, "
                           "kezdete, lej) VALUES (31, 0, 1, 14, 1, 0, '2024-01-01', '2050-01-01'), "
                           "(32, 0, 1, 14, 1, 0, '2025-01-01', '2050-01-01'), "
                           "(33, 0, 1, 17, 1, 0, '2024-01-01', '2050-01-01'), "
                           "(34, 0, 2, 15, 1, 0, '2024-01-01', '2050-01-01'), "
                           "(35, 0, 1, 16, 1, 0, '2024-01-01', '2050-01-01')")
                     .NetErr());
    // 4 filters × 2 states × 3 name texts × limits 1 to 9 gives 216 searches. Limit 9 is above the
    // eight subscribers, so every list is also checked uncut.
    for (int filter : {int(kOsszes), int(kAktiv), int(kTelefonos), int(kInternet)})
        for (const char* state : {"", "A"})
            for (const char* name : {"", "k", "A"})
                for (int limit = 1; limit <= 9; ++limit) {
                    SearchFields f;
                    f.filter = filter;
                    f.state = state;
                    f.name = name;
                    f.limit = std::to_string(limit);
                    // The reference is the plan's statement run directly and turned into rows by
                    // deskRow. runSearch must give exactly these rows, in this order.
                    data::QueryResult whole = data::SQL(searchPlan(f).statement);
                    ASSERT_FALSE(whole.NetErr()) << whole.Error();
                    std::vector<DeskRow> want;
                    for (const data::Row& row : whole.rows()) want.push_back(deskRow(row));
                    const SearchOutcome o = runSearch(f);
                    ASSERT_TRUE(o.ran && !o.failed) << o.error;
                    EXPECT_EQ(shown(o.rows), shown(want))
                        << "filter " << filter << " state '" << state << "' name '" << name
                        << "' limit " << limit;
                }
}

// A lone "-" or a limit of 0 means nothing to search (Skip). Text that is not a whole number where
// one is needed is refused (Invalid): an empty or negative limit, "3a", and the balance filter's
// "-50a". An id of "-7" is still an integer, so it runs.
TEST_F(Desk, NothingRunsForALoneMinusALimitOfZeroOrAWordInANumberField) {
    struct Case {
        void (*set)(SearchFields&);
        SearchPlan::Kind kind;
    } cases[] = {
        {[](SearchFields& f) { f.kieg = "-"; }, SearchPlan::Kind::Skip},
        {[](SearchFields& f) { f.limit = "0"; }, SearchPlan::Kind::Skip},
        {[](SearchFields& f) { f.limit = ""; }, SearchPlan::Kind::Invalid},
        {[](SearchFields& f) { f.id = "-"; }, SearchPlan::Kind::Skip},
        {[](SearchFields& f) { f.id = "1' OR '1"; }, SearchPlan::Kind::Invalid},
        {[](SearchFields& f) { f.limit = "-5"; }, SearchPlan::Kind::Invalid},
        {[](SearchFields& f) { f.limit = "3a"; }, SearchPlan::Kind::Invalid},
        {[](SearchFields& f) {
             f.filter = kEgyenlegek;
             f.kieg = "-50a";
         }, SearchPlan::Kind::Invalid},
        {[](SearchFields& f) { f.id = "-7"; }, SearchPlan::Kind::Run},
    };
    for (const Case& c : cases) EXPECT_EQ(searchPlan(with(c.set)).kind, c.kind);
    // A skipped or refused search sends nothing and keeps the clerk logged in.
    const SearchOutcome o = runSearch(with([](SearchFields& f) { f.id = "12x"; }));
    EXPECT_FALSE(o.ran);
    EXPECT_EQ(o.problem, "A kód csak egész szám lehet!");
    EXPECT_TRUE(notes.messages().empty());
}

// With payModes on, Kieg carries the pay mode and the delivery joined by ", ". A broad search with
// several rows selects none (-1).
TEST_F(Desk, RowsCarryTheCycleSuffixColourExtraValueAndOneRowIsSelected) {
    SearchOutcome all = runSearch(with([](SearchFields& f) { f.payModes = true; }));
    ASSERT_EQ(all.rows.size(), 4u);
    EXPECT_EQ(all.autoSelect, -1);
    const DeskRow& kiss = all.rows[0];
    EXPECT_EQ((V{kiss.status, kiss.kod, kiss.nev, kiss.varos, kiss.utca, kiss.hsz, kiss.kieg}),
              (V{"A", "10", "Kiss Anna", "Szekszárd", "Kossuth Lajos utca", "12", "CSEKK, Posta"}));
    EXPECT_EQ(kiss.tint, DeskRow::Tint::None);
    // The billing cycle 'Kézi' appends "(Kézi számlázás)" to the name and gives the Manual tint.
    // 'Időszakos' gives the periodic suffix and tint, as the next two checks show.
    EXPECT_EQ(all.rows[2].nev, "Nagy Béla (Kézi számlázás)");
    EXPECT_EQ(all.rows[2].tint, DeskRow::Tint::Manual);
    EXPECT_EQ(all.rows[3].nev, "O'Brien Kft. (Időszakos számlázás)");
    EXPECT_EQ(all.rows[3].tint, DeskRow::Tint::Periodic);
    EXPECT_EQ(all.rows[1].nev, "Kovács_Éva 100%");  // no cycle stored: monthly
    // Checks one channel of each tint's colour: the periodic tint's green and the manual tint's
    // red are both 255.
    EXPECT_EQ(tintColour(DeskRow::Tint::Periodic).g, 255);
    EXPECT_EQ(tintColour(DeskRow::Tint::Manual).r, 255);

    // A name search that finds one row (only 10 is a "kiss" here) selects that row, index 0.
    EXPECT_EQ(runSearch(with([](SearchFields& f) { f.name = "kiss"; })).autoSelect, 0);
    // A typed id selects through the id field, not by itself.
    EXPECT_EQ(runSearch(with([](SearchFields& f) { f.id = "10"; })).autoSelect, -1);

    // With nothing shown the label is just the total. Otherwise it reads "current / total sor".
    EXPECT_EQ(recordLabel(0, 0), "0 sor");
    EXPECT_EQ(recordLabel(2, 4), "2 / 4 sor");
}

// Ticket filters are offered only where their table exists. The balance filter runs only once the
// billing side has installed its source.
TEST_F(Desk, TicketFiltersNeedTheirTableAndTheBalanceFilterItsSource) {
    // The fault reports' table exists (their lists are tested in faults_test.cpp); a
    // database without it does not offer them.
    EXPECT_TRUE(filterAvailable(kLezaratlanHibajegy));
    // A filter that cannot run says so instead of running: here the balance filter, whose
    // source the billing side installs.
    ASSERT_FALSE(balanceTableInstalled());
    // The balance filter, without its source, comes back with this problem text instead of being
    // run.
    EXPECT_EQ(runSearch(with([](SearchFields& f) { f.filter = kEgyenlegek; })).problem,
              "Ez a szűrés ezen az adatbázison nem érhető el.");
    // The open-fault filter joins the unresolved events (elhar IS NULL) to each subscriber and
    // sorts by the event date first.
    const std::string open =
        searchPlan(with([](SearchFields& f) { f.filter = kLezaratlanHibajegy; })).statement.str();
    EXPECT_NE(open.find("INNER JOIN events ON events.sub_id = subs.id AND events.elhar IS NULL"),
              std::string::npos);
    EXPECT_NE(open.find("ORDER BY events.datum,"), std::string::npos);
    EXPECT_TRUE(filterAvailable(kTelefonos));
}

// The invoice-number search goes through the ledger's own look-up (billing installs it;
// the desk with the ledger is tested in tests/app): without it nothing is looked up.
TEST_F(Desk, InvoiceNumberSearchAsksTheInstalledLookup) {
    // The invoice row exists, yet with no look-up installed invoiceOwner finds no owner. The desk
    // does not read the invoices table itself.
    ASSERT_FALSE(
        data::SQL("INSERT INTO invoices (sub_id, biz, jel) VALUES (12, '2025000123', 'S')").NetErr());
    EXPECT_FALSE(invoiceLookupInstalled());
    EXPECT_EQ(invoiceOwner("2025000123").subId, "");
    std::vector<std::string> asked;
    // The installed look-up records every number it is asked for and owns only "2025000123", which
    // maps to subscriber "12".
    setInvoiceLookup([&asked](const std::string& n) {
        asked.push_back(n);
        return InvoiceOwner{n == "2025000123" ? "12" : "", ""};
    });
    // Surrounding spaces are trimmed before asking. An all-blank entry never reaches the look-up,
    // so it was asked exactly once.
    EXPECT_EQ(invoiceOwner(" 2025000123 ").subId, "12");
    EXPECT_EQ(invoiceOwner("   ").subId, "");
    EXPECT_EQ(asked, V{"2025000123"});  // trimmed; blank is never asked
    // An empty function removes the look-up again, and a plain id search is unaffected.
    setInvoiceLookup({});
    const SearchOutcome o = runSearch(with([](SearchFields& f) { f.id = "12"; }));
    EXPECT_EQ(ids(o), V{"12"});
}

// A subscriber's rows read again after an action: the filter's statement narrowed to the
// id, whatever else the search fields hold; one row per location or phone stays so.
TEST_F(Desk, OneSubscribersRowsAreReadAgainUnderTheFilter) {
    // Expected row counts from the seed data. 12's state 'M' fails the active filter, 10 has two
    // locations (7 and 8), and 12 has one number (57).
    const struct {
        const char* name;
        int filter;
        const char* id;
        size_t rows;
    } cases[] = {{"all", kOsszes, "10", 1},
                 {"a status filter it fails", kAktiv, "12", 0},
                 {"one row per location", kSzolgHely, "10", 2},
                 {"one row per phone", kTelefonos, "12", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchFields f;
        f.filter = c.filter;
        // The name and Kieg texts would match nobody. These reads must ignore them and narrow the
        // filter's statement only by id.
        f.name = "Senki";  // typed search text does not hide the subscriber acted on
        f.kieg = "zzz";
        const SearchOutcome o = subscriberRows(f, c.id);
        ASSERT_TRUE(o.ran) << o.problem;
        ASSERT_FALSE(o.failed) << o.error;
        EXPECT_EQ(o.rows.size(), c.rows);
        for (const DeskRow& r : o.rows) EXPECT_EQ(r.kod, c.id);
        EXPECT_EQ(o.autoSelect, -1);
    }
    // An id that is not a number is not run at all.
    EXPECT_FALSE(subscriberRows(SearchFields{}, "x").ran);
}

// The clock is fixed and moved forward by hand, so every history entry has a distinct, known time.
// `now` is static so the captureless lambda given to setNow can read it.
TEST_F(Desk, HistoryKeepsOneRowPerUserAndSubscriberAndShowsTheNewest15) {
    static tlv::TimePoint now;
    now = tlv::TimePoint(std::chrono::seconds(1765000000));
    tlv::Clock::setNow([] { return now; });
    // Twenty subscribers (100 to 119), each recorded one second after the previous one, so 119 is
    // the newest of them.
    for (int i = 100; i < 120; ++i) {
        ASSERT_FALSE(data::SQL(data::sqlf("INSERT INTO subs (id, name, city_id, street_id, "
                                          "hazszam) VALUES (?, ?, 1, 1, ?)",
                                          i, "Ügyfél " + std::to_string(i), i))
                         .NetErr());
        now += std::chrono::seconds(1);
        ASSERT_TRUE(recordHistory("kovacs", std::to_string(i)));
    }
    // A minute later, 10 is recorded twice. The count below shows the second call updates the same
    // row instead of adding one.
    now += std::chrono::seconds(60);
    ASSERT_TRUE(recordHistory("kovacs", "10"));
    ASSERT_TRUE(recordHistory("kovacs", "10"));
    // A second user's entry must not show in kovacs's list.
    ASSERT_TRUE(recordHistory("nagy", "11"));
    EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM subs_searchhistories WHERE name = 'kovacs' "
                        "AND sub_id = 10").FieldGet("n").toInt(), 1);
    // Recording the no-subscriber id is refused.
    EXPECT_FALSE(recordHistory("kovacs", kNoSubscriberId));

    // kovacs has 21 entries: 100 to 119 and 10. The newest 15 are 10, then 119 down to 106. Each
    // line starts with the id right-aligned to width 5, followed by name, town, street and house
    // number.
    const V h = historyEntries("kovacs");
    ASSERT_EQ(h.size(), 15u);
    EXPECT_EQ(h[0], "   10 - Kiss Anna; Szekszárd, Kossuth Lajos utca 12");
    EXPECT_EQ(h[1], "  119 - Ügyfél 119; Szekszárd, Kossuth Lajos utca 119");
    EXPECT_EQ(h[14], "  106 - Ügyfél 106; Szekszárd, Kossuth Lajos utca 106");
    // historyId reads the id back from a shown line, trimming the padding.
    EXPECT_EQ(historyId(h[0]), "10");
    EXPECT_EQ(historyEntries("nagy").size(), 1u);
}

// The first call creates the four folders under the home directory and names them. The second
// finds them all present and returns nothing.
TEST_F(Desk, WorkingFoldersAreMadeOnce) {
    EXPECT_EQ(createDeskFolders(home.path()), (V{"Dokumentumok", "LOG", "LOG-TESZT", "Bank"}));
    EXPECT_TRUE(createDeskFolders(home.path()).empty());
}

// An empty current subscriber becomes kNoSubscriberId, a trailing space is trimmed, and both the
// tree and the phone book come back empty for the no-subscriber id.
TEST_F(Desk, NoSubscriberMeansAnIdThatMatchesNothing) {
    setCurrentSubscriber("");
    EXPECT_EQ(deskSubscriberId(), kNoSubscriberId);
    setCurrentSubscriber("12 ");
    EXPECT_EQ(deskSubscriberId(), "12");
    EXPECT_TRUE(TREETOLT(kNoSubscriberId, false).groups.empty());
    EXPECT_TRUE(phoneBookRows(kNoSubscriberId).empty());
}

// The computer name is set before the cases so that deskRights sees the current machine. Each case
// then swaps only the jog string and checks all five flags and the edit caption together.
TEST_F(Desk, RightsHideRelabelAndEmptyTheSheet) {
    tlv::S().AUSER.gepnev = session::computerName();
    struct Case {
        const char* jog;
        bool invoice, add, edit, buttons, personal;
        const char* caption;
    } cases[] = {
        {"00010001", true, true, true, true, true, "Szerkesztés"},
        {"00020001", false, true, true, true, true, "Szerkesztés"},
        {"00030001", false, true, true, true, true, "Szerkesztés"},
        {"00010002", true, false, true, true, true, "Megnéz"},
        {"00010003", true, false, false, false, false, "Szerkesztés"},
    };
    for (const Case& c : cases) {
        tlv::S().AUSER.jog = c.jog;
        const DeskRights r = deskRights();
        EXPECT_EQ((std::vector<bool>{r.invoiceButtons, r.newSubscriber, r.edit, r.subscriberButtons,
                                     r.personalData}),
                  (std::vector<bool>{c.invoice, c.add, c.edit, c.buttons, c.personal}))
            << c.jog;
        EXPECT_EQ(r.editCaption, c.caption) << c.jog;
    }
}

// The number is shown after two spaces. +36 with a two-digit area and six digits becomes
// "72/123-456", and with seven digits it becomes "20/123-45-67". A number without "+" is marked
// "HIBÁS:". A foreign number, or one too short to split, is shown as stored.
TEST_F(Desk, PhoneBookNumbersAsTheClerkReadsThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"+3672123456", "  72/123-456"},
        {"+36201234567", "  20/123-45-67"},
        {"3672123456", "  HIBÁS: 3672123456"},
        {"+4930123456", "  +4930123456"},
        {"+36123", "  +36123"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(phoneBookNumber(in), out) << in;
    // An own eight-digit number is split as area 74 plus six digits.
    EXPECT_EQ(ownNumber("74411222"), "  74/411-222");

    // A stored full number is split into country, area and subscriber number, and the name is
    // carried over from the row.
    const PhoneFields f = phoneFieldsOf({"3", "", "x", "", "", "+36201234567", false});
    EXPECT_EQ((V{f.country, f.area, f.number, f.name}), (V{"36", "20", "1234567", "x"}));

    // Three numbers refused for different reasons: five digits after area 20, a letter O in the
    // area, and a space in the number. Each gives an empty result and exactly one note with the
    // refusal text and the "NINCS MENTVE!!" title.
    for (const PhoneFields& bad : {PhoneFields{"36", "20", "12345", ""},
                                   PhoneFields{"36", "2O", "1234567", ""},
                                   PhoneFields{"36", "20", "123 4567", ""}}) {
        notes.clear();
        EXPECT_EQ(checkedPhone(bad), "");
        ASSERT_EQ(notes.entries().size(), 1u);
        EXPECT_EQ(notes.entries()[0].text, kPhoneRefusal);
        EXPECT_EQ(notes.entries()[0].title, "NINCS MENTVE!!");
    }
    // A valid set of fields is joined into "+" followed by country, area and number.
    EXPECT_EQ(checkedPhone({"36", "72", "123456", ""}), "+3672123456");
}

// The ticketing link points at the suite's own database, which gets a phonebooks table.
class DeskTicketing : public Desk {
  protected:
    // Builds and fills a phonebooks table in the suite's own database. Row 4 belongs to subscriber
    // 11, and row 3's number lacks the "+". The ticketing credentials then point at this same
    // database before the outside databases are connected, with LDEV set first.
    void SetUp() override {
        Desk::SetUp();
        for (const char* sql :
             {"CREATE TABLE IF NOT EXISTS phonebooks (id INT AUTO_INCREMENT PRIMARY KEY, "
              "customer_id INT, phone VARCHAR(30), Name VARCHAR(100), email VARCHAR(100), "
              "`date` DATETIME, lastcall DATETIME)",
              "DELETE FROM phonebooks",
              "INSERT INTO phonebooks (id, customer_id, phone, Name, `date`, lastcall) VALUES "
              "(1, 10, '+3672123456', 'Otthon', '2024-01-02 10:00:00', NULL), "
              "(2, 10, '+36201234567', 'Anna mobil', '2023-05-06 08:00:00', '2025-01-01 09:00:00'), "
              "(3, 10, '3672999888', 'Rossz', '2022-01-01 00:00:00', NULL), "
              "(4, 11, '+3674000000', 'Más', '2022-01-01 00:00:00', NULL)"})
            ASSERT_FALSE(data::SQL(sql).NetErr()) << sql;
        const auto& srv = testsupport::TestServer::get();
        data::setTicketingCredentials({}, {srv.server, db().name(), srv.user, srv.password});
        tlv::S().LDEV = true;
        connectOutsideDatabases();
    }
};

// Subscriber 10's own number (phone 55) comes first. Then come the contacts: row 2, the only one
// with a lastcall, followed by row 1 and then row 3. Subscriber 11's row is left out.
TEST_F(DeskTicketing, OwnNumbersFirstThenTheContactsByLastCall) {
    const std::vector<PhoneBookRow> rows = phoneBookRows("10");
    ASSERT_EQ(rows.size(), 4u);
    // The own row takes its date from beszerelve and its note from netfone_package. Its full
    // number is the stored eight digits with "+36" in front.
    EXPECT_EQ((V{rows[0].id, rows[0].shown, rows[0].name, rows[0].date, rows[0].note, rows[0].full}),
              (V{"55", "  74/411-222", "* P.Sat tel.", "2024.03.15.", "Alap", "+3674411222"}));
    EXPECT_TRUE(rows[0].own);
    EXPECT_EQ((V{rows[1].id, rows[1].shown, rows[1].name, rows[1].date}),
              (V{"2", "  20/123-45-67", "Anna mobil", "2023.05.06."}));
    EXPECT_EQ(rows[2].shown, "  72/123-456");
    EXPECT_EQ(rows[3].shown, "  HIBÁS: 3672999888");

    // New, changed (a quote in the name is stored as typed) and deleted after the question.
    ASSERT_TRUE(savePhone("", "10", {"36", "30", "5551234", "Kis'Péter"}));
    ASSERT_TRUE(savePhone("1", "10", {"36", "72", "654321", "Otthon 2"}));
    EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM phonebooks WHERE customer_id = 10 AND "
                        "phone = '+36305551234' AND Name = 'Kis''Péter' AND `date` IS NOT NULL")
                  .FieldGet("n").toInt(), 1);
    EXPECT_EQ(data::SQL("SELECT phone FROM phonebooks WHERE id = 1").FieldGet("phone").trimmed(),
              "+3672654321");
    // The same delete is declined once and then confirmed. Only the confirmed call removes the row
    // and returns true, and the question asked is checked.
    notes.answer(false);
    EXPECT_FALSE(deletePhone("2"));
    notes.answer(true);
    EXPECT_TRUE(deletePhone("2"));
    EXPECT_EQ(notes.questions().back(), "Valóban törölni szeretnéd a telefonszámot?");
    notes.clear();
    // An empty id asks the clerk to choose a number and deletes nothing.
    EXPECT_FALSE(deletePhone(""));
    EXPECT_EQ(notes.messages(), V{"Kérlek válassz telefonszámot!"});
}

// The ticketing link is logged out and pointed at a port from HeldPort, so reconnecting fails.
// Three reads in a row each still return the own number only, and the outage is written to
// system_events once, not once per read.
TEST_F(DeskTicketing, AnOutageLeavesOnlyTheOwnNumbersWithOneEvent) {
    testsupport::HeldPort nobody(false);
    data::SQL_TICKET_LOGOUT();
    data::setTicketingCredentials({}, {nobody.server(), "ticketing", "x", "y"});
    connectOutsideDatabases();
    for (int i = 0; i < 3; ++i) {
        const std::vector<PhoneBookRow> rows = phoneBookRows("10");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(rows[0].own);
    }
    EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM system_events WHERE modul = 'Pult'")
                  .FieldGet("n").toInt(), 1);
    // The outage must leave the main connection working and produce no message box, logout or wait
    // window.
    EXPECT_FALSE(data::SQL("SELECT 1").NetErr());  // the main link is untouched
    EXPECT_TRUE(notes.messages().empty());  // no box, no logout
    EXPECT_TRUE(notes.waits().empty());     // and no wait window
}

// A session variable set through data::setSessionVariable must survive the main connection being
// closed. The query after close() still sees @csoportos set, so the variable was applied again on
// reconnect.
TEST_F(Desk, SessionVariablesComeBackAfterAReconnect) {
    data::setSessionVariable(data::Family::Main, "csoportos", "");
    EXPECT_EQ(data::SQL("SELECT @csoportos IS NOT NULL AS v").FieldGet("v").toInt(), 1);
    data::OSERVER().close();
    EXPECT_EQ(data::SQL("SELECT @csoportos IS NOT NULL AS v, @username AS u").FieldGet("v").toInt(),
              1);
}

// Tree lines use fixed columns. A fee item with a loyalty end adds "[Hűség: …]" and then its
// state. Without them, the line ends after the end date with a single space.
TEST_F(Desk, TreeLinesAreFixedWidth) {
    FeeItemText loyal{"21", "TV+Net+Tel Trió", "64.20", "2024.01.01", "2050.01.01", "2026.12.31",
                      "A", 1, "9990", 24};
    EXPECT_EQ(feeItemTreeLine(loyal),
              "C 21         TV+Net+Tel Trió                  1x   9990Ft 2024.01.01 24hó  "
              "2050.01.01  [Hűség: 2026.12.31]  A");
    FeeItemText plain{"22", "Net 100", "64.20.18", "2024.02.01", "2050.01.02", "", "", 2, "4500", 0};
    EXPECT_EQ(feeItemTreeLine(plain),
              "C 22         Net 100                          2x   4500Ft 2024.02.01 0hó  2050.01.02 ");
    // The second argument scales both amounts and the result is rounded. With "27", 1000 becomes
    // 1270 and 2000.50 becomes 2540.635, which rounds to 2541. With "5", they become 1050 and
    // 2100.525, which rounds to 2101. "Telk." and "Akt."/"Pasz." follow the telkonyv and active
    // flags.
    PhoneText p{"55", "74411222", "2024.03.15", true, true, tlv::Decimal(1000),
                tlv::Decimal::parseOr0("2000.50")};
    EXPECT_EQ(phoneTreeLine(p, "27"),
              "P 55         74411222      Kezdet: 2024.03.15   Telk. Eseti:  1270 Ft, Fix:   2541 Ft "
              "Akt.");
    p.telkonyv = p.active = false;
    EXPECT_EQ(phoneTreeLine(p, "5"),
              "P 55         74411222      Kezdet: 2024.03.15         Eseti:  1050 Ft, Fix:   2101 Ft "
              "Pasz.");
    // The label, code and value are padded together to 55 columns. The note's line break is shown
    // as "; ".
    DeviceText web{'K', "8", "Webkód", "WEBKOD", "W-77", "2024.05.01", "2024.05.01", "", "első\nmásik"};
    EXPECT_EQ(deviceTreeLine(web), "K 8          " + tlv::padRight("Webkód (WEBKOD) :W-77", 55) +
                                       "2024.05.01 [Aktív]  [2024.05.01]; Megj:első; másik");
    EXPECT_EQ(locationTreeLine("7", "Kiss Anna", "Szekszárd", "Kossuth Lajos utca", "12", "O-3"),
              "H 7          Cím: Kiss Anna; Szekszárd, Kossuth Lajos utca 12 O-3");
    // treeTarget reads the kind letter and id back from a line. A group header such as
    // "•Telefon(ok)" gives kind 0.
    EXPECT_EQ(treeTarget("C 21         TV+Net").id, "21");
    EXPECT_EQ(treeTarget("C 21         TV+Net").kind, 'C');
    EXPECT_EQ(treeTarget("•Telefon(ok)").kind, 0);
}

// A number wider than its column keeps every digit and pushes the rest of the line.
TEST(DeskTreeLines, NumbersAreNeverCut) {
    // A quantity of 1250 and a price of 1000000 are wider than their columns, so they are printed
    // in full and the rest of the line moves right.
    FeeItemText big{"23", "Üzleti gerinc", "64.20.18", "2024.02.01", "2050.01.02", "", "A",
                    1250, "1000000",       0};
    EXPECT_EQ(feeItemTreeLine(big), "C 23         " + tlv::padRight("Üzleti gerinc", 30) +
                                        " 1250x 1000000Ft 2024.02.01 0hó  2050.01.02 A");
    big.price = "12345678";
    EXPECT_NE(feeItemTreeLine(big).find(" 12345678Ft "), std::string::npos);
    // 1000000 × 1.27 gives 1270000, and 99999999 × 1.27 = 126999998.73 rounds to 126999999. Both
    // are printed in full.
    PhoneText p{
        "56", "74411222", "2024.03.15", false, true, tlv::Decimal(1000000), tlv::Decimal(99999999)};
    EXPECT_EQ(phoneTreeLine(p, "27"),
              "P 56         74411222      Kezdet: 2024.03.15         Eseti: 1270000 Ft, Fix: "
              "126999999 Ft Akt.");
    // Scaled by 27, 999 becomes 1268.73, rounded to 1269 and padded with one space to width 5. The
    // larger limits give 12699, 126999 and 12699999, which fill or exceed that width with no
    // padding.
    const struct {
        const char* limit;
        const char* shown;
    } limits[] = {{"999", " 1269 Ft,"},
                  {"9999", "12699 Ft,"},
                  {"99999", "126999 Ft,"},
                  {"9999999", "12699999 Ft,"}};
    for (const auto& c : limits) {
        // Each limit parses, so the dereference is fine for these literals.
        p.limit = *tlv::Decimal::parse(c.limit);
        EXPECT_NE(phoneTreeLine(p, "27").find(std::string("Eseti: ") + c.shown), std::string::npos)
            << c.limit;
    }
}

// Subscriber 10 has one group: location 8, with no items or numbers, is left out. The group holds
// the fee items and then the phones node.
TEST_F(Desk, TreeShowsLocationsWithSomethingAndWarnsAboutTelephoneItems) {
    DeskTree t = TREETOLT("10", false);
    ASSERT_FALSE(t.failed) << t.error;
    ASSERT_EQ(t.groups.size(), 1u);  // location 8 has nothing on it
    EXPECT_EQ(t.groups[0].text, "H 7          Cím: Kiss Anna; Szekszárd, Kossuth Lajos utca 12 O-3");
    ASSERT_EQ(t.groups[0].children.size(), 2u);
    const TreeNode& fees = t.groups[0].children[0];
    ASSERT_EQ(fees.children.size(), 2u);
    // Rate 22 (itj 64.20.18) comes before rate 21 (itj 64.20), since itj is sorted descending.
    EXPECT_EQ(fees.children[0].text.substr(0, 13), "C 22         ");  // itj descending
    EXPECT_NE(fees.children[1].text.find("[Hűség: 2026.12.31]"), std::string::npos);
    EXPECT_EQ(t.groups[0].children[1].text, "•Telefon(ok)");
    // Phone 55 is active, but neither of 10's products is the telephone product, so the tree
    // warns.
    EXPECT_EQ(t.warning, "Aktív telefon számhoz nincs tel. díjtétel! ");

    // Subscriber 12: an active number whose telephone item has expired.
    t = TREETOLT("12", false);
    EXPECT_EQ(t.warning, "Aktív telefon számhoz nincs tel. díjtétel! ");
    // Two running telephone items with different packages, and no number.
    ASSERT_FALSE(data::SQL("UPDATE phones SET status = '' WHERE id = 57").NetErr());
    ASSERT_FALSE(data::SQL("INSERT INTO rates (provlocation_id, product_id, sub_id, kezdete, lej) "
                           "VALUES (9, 2, 12, '2024-01-01', '2050-01-01'), "
                           "(9, 4, 12, '2024-01-01', '2050-01-01')")
                     .NetErr());
    t = TREETOLT("12", false);
    EXPECT_EQ(t.warning, "Aktív tel. díjtétel, hiányzó aktív telefonszám! Eltérő NETFONE díjcsomagok! ");
    // The expired item appears only when asked for.
    EXPECT_EQ(TREETOLT("12", true).groups[0].children[0].children.size(), 3u);
    EXPECT_EQ(TREETOLT("12", false).groups[0].children[0].children.size(), 2u);
}

}  // namespace
