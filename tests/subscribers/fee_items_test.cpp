// Fee items: the date shortcuts on a pinned day, the loyalty rule, the save's refusals and
// telephone-package checks, the status offer, the shown price and the routines the other
// modules' statements call.
#include "subscribers/fee_items.h"

#include <gtest/gtest.h>

#include "common/session.h"
#include "data/sql.h"
#include "subscribers/subscriber.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

namespace {

using namespace subscribers;
using D = tlv::Date;

// Each case pins today and compares ISO text. PlusOne goes to the month's last day a year on:
// 2024-02-01 becomes 2025-02-28 and 2027-02-01 becomes 2028-02-29. MonthEnd and Yesterday respect
// the leap day, and NextMonthEnd from Dec 5 crosses the year.
TEST(FeeItemDates, ShortcutsOnAPinnedDay) {
    struct {
        DateShortcut s;
        D today, expected;
    } cases[] = {
        {DateShortcut::MonthEnd, {2024, 2, 10}, {2024, 2, 29}},
        {DateShortcut::MonthEnd, {2023, 12, 31}, {2023, 12, 31}},
        {DateShortcut::NextMonthEnd, {2024, 1, 31}, {2024, 2, 29}},
        {DateShortcut::NextMonthEnd, {2023, 12, 5}, {2024, 1, 31}},
        {DateShortcut::Yesterday, {2024, 3, 1}, {2024, 2, 29}},
        {DateShortcut::Yesterday, {2024, 1, 1}, {2023, 12, 31}},
        {DateShortcut::Year2050, {2024, 1, 1}, {2050, 1, 1}},
        {DateShortcut::PlusOne, {2024, 2, 1}, {2025, 2, 28}},
        {DateShortcut::PlusOne, {2024, 2, 29}, {2025, 2, 28}},
        {DateShortcut::PlusOne, {2027, 2, 1}, {2028, 2, 29}},
        {DateShortcut::PlusOne, {2027, 2, 28}, {2028, 2, 29}},
        {DateShortcut::PlusTwo, {2026, 2, 14}, {2028, 2, 29}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortcutDate(c.s, c.today).iso(), c.expected.iso())
            << static_cast<int>(c.s) << " on " << c.today.iso();
}

// Only "64.20" shows the loyalty controls; surrounding spaces are ignored. A new item then gets
// expiry 2050-01-01 and a loyalty end one year on (2024-01-31 becomes 2025-01-31). Every other
// code gets expiry 2050-01-02 and no loyalty end.
TEST(FeeItemDates, LoyaltyOnlyForExactly6420) {
    const D today{2024, 1, 31};
    for (const char* itj : {"64.20", " 64.20 "}) {
        LoyaltyView v = HUSEGIDOMUTATREJT(itj, true, today);
        EXPECT_TRUE(v.shown) << itj;
        EXPECT_FALSE(v.expiryButtons);
        EXPECT_EQ(v.expiry->iso(), "2050-01-01");
        EXPECT_EQ(v.loyaltyEnd->iso(), "2025-01-31");
    }
    for (const char* itj : {"64.20.16", "64.20.18", "64.2", "", "64.200"}) {
        LoyaltyView v = HUSEGIDOMUTATREJT(itj, true, today);
        EXPECT_FALSE(v.shown) << itj;
        EXPECT_EQ(v.expiry->iso(), "2050-01-02");
        EXPECT_FALSE(v.loyaltyEnd);
    }
    // Editing: the controls show, the dates stay as stored.
    LoyaltyView edit = HUSEGIDOMUTATREJT("64.20", false, today);
    EXPECT_TRUE(edit.shown);
    EXPECT_TRUE(edit.expiryButtons);
    EXPECT_FALSE(edit.expiry);
    EXPECT_FALSE(HUSEGIDOMUTATREJT("64.20.16", false, today).expiry);
}

class FeeItems : public testsupport::SessionTest {
  protected:
    // Each test has its own tables and a clock pinned to 2024-02-15 10:00. Products 2 and 3 share
    // group 4 with different package codes, product 4 is the group 8 "64.20" bundle, and product 5
    // carries AC100.
    FeeItems()
        : SessionTest({"subs", "provlocations", "rates", "phones", "products", "akcios",
                       "campaigns", "system_events"},
                      tlv::fromLocal(2024, 2, 15, 10, 0, 0)) {}
    void SetUp() override {
        SessionTest::SetUp();
        for (const char* sql :
             {"INSERT INTO subs (id, name, aktiv) VALUES (12, 'Kiss Anna', 'U'), "
              "(13, 'Nagy Béla', 'A')",
              "INSERT INTO provlocations (id, sub_id, hsz) VALUES (7, 12, '1'), (8, 12, '2'), "
              "(9, 13, '3')",
              "INSERT INTO products (id, csoport, nev, itj, ft, ext_package) VALUES "
              "(1, 1, 'Alapcsomag', '64.20.11', 3990, ''), "
              "(2, 4, 'Netfone Alap', '64.20.16', 990, 'NF_ALAP'), "
              "(3, 4, 'Netfone Plusz', '64.20.16', 1990, 'NF_PLUSZ'), "
              "(4, 8, 'Duo akció', '64.20', 7990, ''), "
              "(5, 9, 'HD csomag', '64.20.11', 2490, 'AC100')"})
            ASSERT_FALSE(data::SQL(sql).NetErr()) << sql;
        tlv::S().AUSER.jog = "00010001";
        // The saved rate rows carry the current subscriber's id, 12, whose status starts as 'U'.
        setCurrentSubscriber("12");
    }
    void TearDown() override {
        // The providers are reset so lambdas that capture a test's locals are never called after
        // that test ends.
        setFeeProviders({});
        SessionTest::TearDown();
    }
    std::string scalar(const std::string& sql) {
        data::QueryResult r = data::SQL(sql);
        return r.LastRec() ? r.GetRow(1).FieldGet("v").trimmed() : "<none>";
    }
    // The message boxes shown (the database indicator's updates left out).
    std::vector<ui::RecordingNotifier::Entry> boxes() const {
        // Only entries of kind "message" are kept; questions are left out.
        std::vector<ui::RecordingNotifier::Entry> out;
        for (const auto& e : notes.entries())
            if (e.kind == "message") out.push_back(e);
        return out;
    }
    // An ASSERT in a void helper returns only from the helper, so the calling test goes on.
    void exec(const std::string& sql) { ASSERT_FALSE(data::SQL(sql).NetErr()) << sql; }
    FeeItemForm item(const char* location, const char* product) {
        // A fresh form dated by the pinned clock, with the location and product given as id
        // strings.
        FeeItemForm f = newFeeItemForm(D::today());
        f.locationId = location;
        f.productId = product;
        return f;
    }
};

TEST_F(FeeItems, RefusalsNameTheMissingField) {
    struct {
        const char *location, *product, *db, *refusal;
    } cases[] = {{"", "1", "1", "Válassz szolgáltatási helyet!"},
                 {"7", "", "1", "Válassz szolgáltatást!"},
                 {"7", "1", "0", "A mennyiség nem lehet 0!"},
                 {"7", "1", "", "A mennyiség nem lehet 0!"},
                 {"7", "1", "000", "A mennyiség nem lehet 0!"}};
    // Each case is refused with exactly one message naming what is missing. "000" gives the same
    // message as "0", and the rates table stays empty.
    for (const auto& c : cases) {
        notes.clear();
        FeeItemForm f = item(c.location, c.product);
        f.db = c.db;
        EXPECT_FALSE(DIJMENT(f));
        EXPECT_EQ(notes.messages(), std::vector<std::string>{c.refusal});
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) AS v FROM rates"), "0");
}

TEST_F(FeeItems, NewItemSavesAndOffersTheStatusChange) {
    FeeItemForm f = item("7", "4");  // loyalty bundle: the loyalty end is written
    // The dates are given in dotted form. The blank comment is stored as NULL, eft is 0, and
    // kezdete is the pinned today.
    f.husegLej = "2025.02.28";
    f.lej = "2050.01.01";
    f.comment = "  ";
    // The yes answer accepts the offer, so subscriber 12 moves from U to A after the save.
    notes.answer(true);
    ASSERT_TRUE(DIJMENT(f));
    EXPECT_EQ(notes.questions(),
              std::vector<std::string>{"Az előfizető most UJ státuszban van!\nSzeretné most "
                                       "átállítani a státuszát Újról -> AKTÍV-ra?"});
    EXPECT_EQ(scalar("SELECT aktiv AS v FROM subs WHERE id = 12"), "A");
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', provlocation_id, sub_id, db, eft, kezdete, lej, "
                     "huseg_lej, IFNULL(comment, 'NULL')) AS v FROM rates WHERE id = " + f.id),
              "7|12|1|0|2024-02-15|2050-01-01|2025-02-28|NULL");
    // Outside group 8 no loyalty end is written; no second offer once active.
    notes.clear();
    // Product 1 is in group 1, so husegLej is stored as NULL. The subscriber is already A, so no
    // question is asked.
    FeeItemForm g = item("7", "1");
    g.husegLej = "2025.02.28";
    ASSERT_TRUE(DIJMENT(g));
    EXPECT_TRUE(notes.questions().empty());
    EXPECT_EQ(scalar("SELECT IFNULL(huseg_lej, 'NULL') AS v FROM rates WHERE id = " + g.id), "NULL");
}

TEST_F(FeeItems, TelephonePackageChecks) {
    // Every subscriber is made active so the status question cannot interfere.
    exec("UPDATE subs SET aktiv = 'A'");
    // A running package with one code at location 7, an expired one with another code.
    exec("INSERT INTO rates (provlocation_id, product_id, sub_id, kezdete, lej) VALUES "
         "(7, 2, 12, '2023-01-01', '2050-01-02'), (7, 3, 12, '2022-01-01', '2023-12-31')");
    const std::string hint = "Hibakód: #1b";
    // Product 3 is offered while product 2 runs at location 7. It is refused with one box titled
    // with the hint. The expired product 3 row does not make product 3 acceptable, and product 2
    // itself is saved.
    FeeItemForm other = item("7", "3");
    EXPECT_FALSE(DIJMENT(other));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, hint);
    FeeItemForm same = item("7", "2");
    EXPECT_TRUE(DIJMENT(same));
    // Two different running codes (data entered elsewhere): "#1".
    exec("INSERT INTO rates (provlocation_id, product_id, sub_id, kezdete, lej) VALUES "
         "(8, 2, 12, '2023-01-01', '2050-01-02'), (8, 3, 12, '2023-01-01', '2050-01-02')");
    notes.clear();
    // Two different codes already run at location 8, so even product 2 is refused, with title
    // "#1". The 5 rows are the 4 inserted plus the one accepted save.
    FeeItemForm third = item("8", "2");
    EXPECT_FALSE(DIJMENT(third));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Hibakód: #1");
    EXPECT_EQ(scalar("SELECT COUNT(*) AS v FROM rates"), "5");
}

TEST_F(FeeItems, ReDatingAPhonePackageResendsAfterTheSave) {
    exec("UPDATE subs SET aktiv = 'A'");
    // Package 40 expired on 2023-12-31. At location 7, phone 1 has status '1' and a limit of 5000;
    // phone 2 has an empty status and a limit of 0.
    exec("INSERT INTO rates (id, provlocation_id, product_id, sub_id, kezdete, lej) VALUES "
         "(40, 7, 2, 12, '2022-01-01', '2023-12-31')");
    exec("INSERT INTO phones (id, telszam, sub_id, provlocation_id, status, ftlimit) VALUES "
         "(1, '74400100', 12, 7, '1', 5000), (2, '74400101', 12, 7, '', 0)");
    std::vector<std::string> sent;
    FeeProviders p;
    // The provider reads lej during the call; seeing 2050-01-02 shows the resend happens after the
    // row is written. Only phone 1 is resent, with its limit printed as 5000.00.
    p.resendPhone = [&](tlv::RowId id, const std::string& limit) {
        // The provider sees the package running already.
        sent.push_back(std::to_string(id) + " " + limit + " " +
                       scalar("SELECT CAST(lej AS CHAR) AS v FROM rates WHERE id = 40"));
        return true;
    };
    setFeeProviders(p);
    FeeItemForm f = *loadFeeItem("40");
    f.lej = "2050.01.02";
    ASSERT_TRUE(DIJMENT(f));
    EXPECT_EQ(sent, std::vector<std::string>{"1 5000.00 2050-01-02"});
    EXPECT_EQ(scalar("SELECT msg AS v FROM system_events WHERE modul = 'DijCsomag'"),
              "NETFONE díjcsomag frissítve! Tel: 74400100 -> ExtPackage: NF_ALAP");

    // Ending it again warns about the active number.
    notes.clear();
    // A date before today ends the package while phone 1 is active. This gives one "Figyelem!" box
    // that starts with the active count and CR LF.
    f.lej = "2024.02.14";
    ASSERT_TRUE(DIJMENT(f));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Figyelem!");
    EXPECT_EQ(boxes()[0].text.rfind("Aktív telefonok száma: 1\r\n", 0), 0u);
}

// An item expiring today still runs: a new telephone package ending today is re-sent, and
// one moved back to today gives no warning; yesterday does.
TEST_F(FeeItems, ExpiryOfTodayCountsAsRunning) {
    exec("UPDATE subs SET aktiv = 'A'");
    exec("INSERT INTO phones (id, telszam, sub_id, provlocation_id, status) VALUES "
         "(1, '74400100', 12, 7, '1')");
    int sent = 0;
    FeeProviders p;
    // ++sent > 0 is true on every call, so each resend reports success and sent counts the calls.
    p.resendPhone = [&](tlv::RowId, const std::string&) { return ++sent > 0; };
    setFeeProviders(p);
    FeeItemForm f = item("7", "2");
    // A new package ending on the pinned today counts as running, so phone 1 is resent once.
    f.lej = "2024.02.15";
    ASSERT_TRUE(DIJMENT(f));
    EXPECT_EQ(sent, 1);
    // Moving the end back to yesterday ends the package, which brings the warning box.
    f.lej = "2024.02.14";
    ASSERT_TRUE(DIJMENT(f));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Figyelem!");
    notes.clear();
    f.lej = "2024.02.15";  // later than stored and not before today: checked and re-sent
    ASSERT_TRUE(DIJMENT(f));
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(sent, 2);
}

TEST_F(FeeItems, ShownPriceOwnThenPromotionThenList) {
    // Rate 1 shows its own eft of 2500. Rate 2 falls back to the product price of 3990. The group
    // 8 bundle with eft 0 shows 7990 through the promotion routine, and an eft of 6000 beats it.
    exec("INSERT INTO rates (id, provlocation_id, product_id, sub_id, eft, kezdete, lej) VALUES "
         "(1, 7, 1, 12, 2500, '2024-01-01', '2050-01-02'), "
         "(2, 7, 1, 12, 0, '2024-01-01', '2050-01-02'), "
         "(3, 7, 4, 12, 0, '2024-01-01', '2050-01-02'), "
         "(4, 7, 4, 12, 6000, '2024-01-01', '2050-01-02')");
    EXPECT_EQ(shownPrice("1"), "2500");
    EXPECT_EQ(shownPrice("2"), "3990");
    EXPECT_EQ(shownPrice("3"), "7990");  // the promotion routine: the bundle's price
    EXPECT_EQ(shownPrice("4"), "6000");
}

TEST_F(FeeItems, CampaignRowWarnsButAllowsEntry) {
    // Subscriber 12 has no campaign row yet, so there is no notice. After the insert its
    // unprocessed row brings the notice. Subscriber 13 still gets none, although it has an
    // unprocessed row of another type.
    EXPECT_EQ(campaignNotice("12"), "");
    exec("INSERT INTO campaigns (sub_id, korlevel_tipus, processed) VALUES (12, 'TlvNelkul', 0), "
         "(13, 'Altalanos', 1), (13, 'Egyeb', 0)");
    EXPECT_EQ(campaignNotice("12").rfind("Az előfizető szerepel a kapmánytáblában", 0), 0u);
    EXPECT_EQ(campaignNotice("13"), "");
}

// The routines against a hand-worked fixture: items running on the server's today are the
// ones from 2000 to 2050; the 2000 item has expired, the 2049 one has not started.
TEST_F(FeeItems, RoutinesCountRunningItems) {
    exec("INSERT INTO rates (provlocation_id, product_id, sub_id, kezdete, lej) VALUES "
         "(7, 1, 12, '2000-01-01', '2050-01-02'), (7, 4, 12, '2000-01-01', '2050-01-01'), "
         "(7, 5, 12, '2000-01-01', '2000-12-31'), (8, 2, 12, '2049-01-01', '2050-01-02'), "
         "(8, 1, 12, '2000-01-01', '2050-01-02'), (9, 2, 13, '2000-01-01', '2050-01-02')");
    // Location 7 has three items and one expired in 2000, which gives 2. Location 8's 2049 item
    // has not started, which gives 1. The unknown location gives 0.
    EXPECT_EQ(scalar("SELECT F_hany_aktiv_dijtetele_van_provnak(7) AS v"), "2");
    EXPECT_EQ(scalar("SELECT F_hany_aktiv_dijtetele_van_provnak(8) AS v"), "1");
    EXPECT_EQ(scalar("SELECT F_hany_aktiv_dijtetele_van_provnak(99) AS v"), "0");
    // Subscriber 12 is 2 + 1 = 3 from locations 7 and 8, and subscriber 13 has one item at
    // location 9.
    EXPECT_EQ(scalar("SELECT F_hany_aktiv_dijtetele_van_subnak(12) AS v"), "3");
    EXPECT_EQ(scalar("SELECT F_hany_aktiv_dijtetele_van_subnak(13) AS v"), "1");
    // For bundle 4 at location 7 the routine returns the product's list price with two decimals.
    EXPECT_EQ(scalar("SELECT F_akcio_kalk2(7, 4) AS v"), "7990.00");
    // Bundle 4 of the components 1, 5 and 2: at location 7 only 1 runs (5 expired).
    exec("INSERT INTO akcios (focikk, cikk, akcios_kedv) VALUES (4, 1, -500), (4, 5, -500), "
         "(4, 2, -500)");
    // At location 8, component 2 starts in 2049 and component 1 runs, so the result is again 1.
    EXPECT_EQ(scalar("SELECT F_akcios_csomagok(7, 4) AS v"), "1");
    EXPECT_EQ(scalar("SELECT F_akcios_csomagok(8, 4) AS v"), "1");
    exec("INSERT INTO rates (provlocation_id, product_id, sub_id, kezdete, lej) VALUES "
         "(7, 2, 12, '2000-01-01', '2050-01-02'), (7, 2, 12, '2000-01-01', '2050-01-02')");
    // Two more running rows of product 2 at location 7 raise the count to 2, not 3, because each
    // component counts once.
    EXPECT_EQ(scalar("SELECT F_akcios_csomagok(7, 4) AS v"), "2");  // each service once
    // Bundle 1 has no akcios components, so it counts 0.
    EXPECT_EQ(scalar("SELECT F_akcios_csomagok(9, 1) AS v"), "0");
}

// The status offer's update is checked: when the server refuses it the clerk is told that
// the item is saved but the status did not change.
TEST_F(FeeItems, StatusOfferTellsWhenTheUpdateFails) {
    // The trigger refuses every update of subs. The item still saves, the status stays U, and one
    // box gives the server's message.
    exec(
        "CREATE TRIGGER subs_refuse BEFORE UPDATE ON subs FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'zárolt ügyfél'");
    notes.answer(true);
    FeeItemForm f = item("7", "1");
    const bool saved = DIJMENT(f);
    data::SQL("DROP TRIGGER subs_refuse");
    EXPECT_TRUE(saved);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text,
              "A díjtétel mentése megtörtént, de az előfizető státusza nem "
              "változott Aktívra:\nzárolt ügyfél");
    EXPECT_EQ(scalar("SELECT aktiv AS v FROM subs WHERE id = 12"), "U");
    EXPECT_EQ(scalar("SELECT COUNT(*) AS v FROM rates"), "1");

    // Ended on another workstation while the question was open: not set active behind it.
    data::setStatementObserver([&](data::Family, std::string_view sql) {
        if (sql.rfind("UPDATE subs SET aktiv", 0) == 0) {
            EXPECT_TRUE(db().conn().exec("UPDATE subs SET aktiv = 'M' WHERE id = 12"));
        }
    });
    notes.clear();
    notes.answer(true);
    FeeItemForm g = item("7", "1");
    const bool savedAgain = DIJMENT(g);
    // The observer is removed before the checks so that later statements run untouched.
    data::setStatementObserver(nullptr);
    EXPECT_TRUE(savedAgain);
    EXPECT_EQ(scalar("SELECT aktiv AS v FROM subs WHERE id = 12"), "M");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text,
              "Az előfizető státusza közben megváltozott, nem állítottam Aktívra.");
}

// Until the provider links are installed, every call that would have gone leaves a warning
// (an open alert) saying the provider was not told; installed links are called instead
// and leave no such warning.
TEST_F(FeeItems, SkippedProviderCallsLeaveAWarningEach) {
    exec("UPDATE subs SET aktiv = 'A'");
    exec(
        "INSERT INTO phones (id, telszam, sub_id, provlocation_id, status) VALUES "
        "(1, '74400100', 12, 7, '1'), (2, '74400101', 12, 7, '1'), (3, '74400102', 12, 7, '')");
    // Each run makes the same five provider-relevant steps. Phones 1 and 2 (status '1') are resent
    // and phone 3 is skipped. Location 8 is authorized, the re-dated item is reported, and the
    // deleted item is reported. The rates are then cleared so the second run starts alike.
    auto run = [&] {
        FeeItemForm phone = item("7", "2");  // a telephone package: the numbers re-sent
        EXPECT_TRUE(DIJMENT(phone));
        FeeItemForm digital = item("8", "5");  // a digital-TV package: access granted
        EXPECT_TRUE(DIJMENT(digital));
        digital.lej = "2024.12.31";  // changed: the provider follows its dates
        EXPECT_TRUE(DIJMENT(digital));
        notes.answer(true);
        // The confirmation is answered yes, so the item is really deleted.
        EXPECT_TRUE(DIJTOROL(digital.id, "C " + digital.id));  // deleted: access taken back
        exec("DELETE FROM rates");
        return digital.id;
    };
    auto warnings = [&] {
        std::vector<std::string> out;
        // Ordering by id makes the list follow the order of the calls.
        data::QueryResult r =
            data::SQL("SELECT modul, msg FROM system_events WHERE type = 'warning' ORDER BY id");
        for (const auto& row : r.rows())
            out.push_back(row.FieldGet("modul").trimmed() + ": " + row.FieldGet("msg").trimmed());
        return out;
    };
    const std::string notTold =
        " A szolgáltató nem kapott értesítést (nincs beépítve a kapcsolat), kérem intézze "
        "kézzel!";
    // With no providers installed, each of the five skipped calls leaves one warning ending in
    // notTold. The item id appears in the texts.
    const std::string id = run();
    EXPECT_EQ(
        warnings(),
        (std::vector<std::string>{
            "DijCsomag: NETFONE díjcsomag frissítés nem ment el! Tel: 74400100 -> "
            "ExtPackage: NF_ALAP" +
                notTold,
            "DijCsomag: NETFONE díjcsomag frissítés nem ment el! Tel: 74400101 -> "
            "ExtPackage: NF_ALAP" +
                notTold,
            "AcJogosit(Activate): Jogosítás nem ment el. Hely: 8" + notTold,
            "DijMent(" + id + "): Digitális díjtétel módosítása (" + id +
                ", kezdete:2024.02.15, lej:2024.12.31) nem ment el." + notTold,
            "SoapFunc: deauthorizeNode - díjtétel " + id + " törlése nem ment el." + notTold}));

    // After the warnings are cleared and all four links installed, a rerun gives the same calls in
    // the same order and no warning.
    exec("DELETE FROM system_events");
    std::vector<std::string> calls;
    FeeProviders p;
    p.resendPhone = [&](tlv::RowId ph, const std::string&) {
        calls.push_back("UPD " + std::to_string(ph));
        return true;
    };
    p.authorize = [&](tlv::RowId loc) {
        calls.push_back("auth " + std::to_string(loc));
        return true;
    };
    p.digitalItemSaved = [&](tlv::RowId) { calls.push_back("saved"); };
    p.digitalItemDeleted = [&](tlv::RowId) { calls.push_back("deleted"); };
    setFeeProviders(p);
    run();
    EXPECT_EQ(calls, (std::vector<std::string>{"UPD 1", "UPD 2", "auth 8", "saved", "deleted"}));
    EXPECT_TRUE(warnings().empty());
}

}  // namespace
