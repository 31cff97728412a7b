// Service locations: the editor's save with its refusals, the delete rules (fee items and
// numbers refuse, devices are released) and the lists other screens read.
#include "subscribers/locations.h"

#include <gtest/gtest.h>

#include "common/session.h"
#include "data/sql.h"
#include "registers/references.h"
#include "tests/support/test_db.h"

namespace {

using namespace subscribers;
using V = std::vector<std::string>;

// Each test starts from the rows SetUp inserts: locations 7 and 8 belong to subscriber 12,
// location 9 to subscriber 13, and locations point at towns 1–2 and streets 1–2.
class Locations : public testsupport::SessionTest {
  protected:
    Locations()
        : SessionTest({"subs", "cities", "streets", "provlocations", "rates", "phones", "digits",
                       "products"}) {}
    void SetUp() override {
        SessionTest::SetUp();
        for (const char* sql :
             {"INSERT INTO cities (id, name, irsz) VALUES (1, 'Szekszárd', '7100'), "
              "(2, 'Bonyhád', '7150')",
              "INSERT INTO streets (id, name) VALUES (1, 'Kossuth Lajos utca'), (2, 'Fő tér')",
              "INSERT INTO subs (id, name, aktiv) VALUES (12, 'Kiss Anna', 'A'), (13, 'Nagy Béla', 'A')",
              "INSERT INTO provlocations (id, sub_id, provname, city_id, street_id, hsz) VALUES "
              "(7, 12, 'Kiss Anna', 1, 1, '12'), (8, 12, 'Kiss Anna', 2, 2, '3/A'), "
              "(9, 13, 'Nagy Béla', 2, 2, '5')"})
            ASSERT_FALSE(data::SQL(sql).NetErr()) << sql;
        tlv::S().AUSER.jog = "00010001";  // right 2 at level 1
        // Subscriber 12 is current, so a new location saved without a prefill is expected to
        // belong to 12.
        setCurrentSubscriber("12");
    }
    std::string scalar(const std::string& sql) {
        data::QueryResult r = data::SQL(sql);
        return r.LastRec() ? r.GetRow(1).FieldGet("v").trimmed() : "<none>";
    }
};

// Each step fills one more field, and the expected refusal is the one for the next missing field.
// An empty house number gives the town refusal, the town gives the street refusal, and the street
// gives the house-number refusal. A house number of spaces still counts as empty. Only the street
// refusal carries the title "Hiba".
TEST_F(Locations, SaveRefusalsInOrderThenInsertAndUpdate) {
    ui::Record rec = newLocationRecord(nullptr);
    rec["name"] = "Kiss Anna";
    struct Step {
        const char* key;
        const char* value;
        const char* refusal;
        const char* title;
    } steps[] = {{"hsz", "", "Válassz települést!", "!"},
                 {"city_id", "1", "Válassz utcát!", "Hiba"},
                 {"street_id", "2", "Töltsd ki a házszámot!", "!"},
                 {"hsz", "   ", "Töltsd ki a házszámot!", "!"}};
    for (const Step& s : steps) {
        rec[s.key] = s.value;
        // Notes are cleared so that each attempt must produce exactly one entry.
        notes.clear();
        EXPECT_FALSE(HELYMENT("", rec).ok) << s.refusal;
        ASSERT_EQ(notes.entries().size(), 1u);
        EXPECT_EQ(notes.entries()[0].text, s.refusal);
        EXPECT_EQ(notes.entries()[0].title, s.title);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) AS v FROM provlocations"), "3");

    // The padded house number is expected back trimmed as "14".
    rec["hsz"] = " 14 ";
    rec["oszlop"] = "A 2 3 7";
    ui::SaveResult r = HELYMENT("", rec);
    ASSERT_TRUE(r.ok);
    ui::Record back = loadLocation(r.id);
    EXPECT_EQ(back.at("sub_id"), "12");  // the current subscriber
    EXPECT_EQ(back.at("hsz"), "14");
    // city_text is the postcode and the town name joined by one space.
    EXPECT_EQ(back.at("city_text"), "7100 Szekszárd");
    EXPECT_EQ(back.at("street_name"), "Fő tér");
    EXPECT_EQ(back.at("oszlop"), "A 2 3 7");

    // An update moves the location to the current subscriber.
    setCurrentSubscriber("13");
    // Even with sub_id emptied in the record, the stored owner becomes the current subscriber 13.
    back["sub_id"] = "";
    back["hsz"] = "16";
    ASSERT_TRUE(HELYMENT(r.id, back).ok);
    EXPECT_EQ(scalar("SELECT CONCAT(sub_id, ' ', hsz) AS v FROM provlocations WHERE id = " + r.id),
              "13 16");
}

// The location belongs to the prefill's subscriber 13 although 12 is current, and the prefill's
// detail is stored in oszlop.
TEST_F(Locations, PrefillOfANewSubscriberOwnsTheLocation) {
    LocationPrefill p;
    p.subId = 13;
    p.name = "Nagy Béla";
    p.cityId = "2";
    p.cityText = "7150 Bonyhád";
    p.streetId = "1";
    p.streetName = "Kossuth Lajos utca";
    p.hazszam = "8";
    p.detail = "B 4";
    ui::Record rec = newLocationRecord(&p);
    ui::SaveResult r = HELYMENT("", rec);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(scalar("SELECT CONCAT_WS('|', sub_id, provname, city_id, street_id, hsz, oszlop) "
                     "AS v FROM provlocations WHERE id = " + r.id),
              "13|Nagy Béla|2|1|8|B 4");
}

TEST_F(Locations, WritesAndDeletesNeedRightTwoAtLevelOne) {
    // "00010002" does not carry the right the fixture grants, so both the save and the delete are
    // refused.
    tlv::S().AUSER.jog = "00010002";
    ui::Record rec = loadLocation("7");
    EXPECT_FALSE(HELYMENT("7", rec).ok);
    // A "yes" is queued so the delete's refusal cannot come from a declined confirmation.
    notes.answer(true);
    EXPECT_FALSE(HELYTOROL("9", "Bonyhád Fő tér 5"));
    EXPECT_TRUE(notes.saw("Önnek nincs jogosultsága, erre a funkcióra!"));
    EXPECT_EQ(scalar("SELECT COUNT(*) AS v FROM provlocations"), "3");
}

// A rate on location 7 and a number on location 8 each block the delete. The refusal comes before
// any confirmation question is asked.
TEST_F(Locations, DeleteRefusedWhileFeeItemsOrNumbersBelongToIt) {
    ASSERT_FALSE(data::SQL("INSERT INTO rates (provlocation_id, product_id, sub_id) VALUES (7, 1, 12)")
                     .NetErr());
    ASSERT_FALSE(data::SQL("INSERT INTO phones (telszam, sub_id, provlocation_id, status) VALUES "
                           "('74400100', 12, 8, '1')")
                     .NetErr());
    for (const char* id : {"7", "8"}) {
        notes.clear();
        EXPECT_FALSE(HELYTOROL(id, "x"));
        EXPECT_EQ(notes.messages(), V{"Nem törölheti, mert van hozzárendelve szolgáltatás!"});
        EXPECT_TRUE(notes.questions().empty());
    }
    notes.clear();
    // An empty id is refused with its own message and asks nothing.
    EXPECT_FALSE(HELYTOROL("", ""));
    EXPECT_EQ(notes.messages(), V{"Válassszon helyet!"});
    EXPECT_EQ(scalar("SELECT COUNT(*) AS v FROM provlocations"), "3");
}

TEST_F(Locations, DeleteReleasesTheDevicesPlacedThere) {
    // SC1 and BOX1 sit at location 9 and SC2 at location 7. Only the first two should be affected
    // by deleting 9.
    ASSERT_FALSE(data::SQL("INSERT INTO digits (serial, digit_type_id, sub_id, provlocation_id) "
                           "VALUES ('SC1', 5, 13, 9), ('BOX1', 2, 13, 9), ('SC2', 5, 12, 7)")
                     .NetErr());
    // A device that is placed at a location is refused by the register's own delete.
    EXPECT_EQ(registers::deleteRefusal("digits",
                                       scalar("SELECT id AS v FROM digits WHERE serial='SC1'")),
              "Az eszköz ki van helyezve, nem törölhető!");
    // "No" to the location, then "no" to the devices: nothing changes.
    notes.answer(false);
    EXPECT_FALSE(HELYTOROL("9", "Bonyhád, Fő tér 5"));
    EXPECT_EQ(notes.questions(), V{"Biztosan törli a [Bonyhád, Fő tér 5] helyet ?"});
    notes.clear();
    notes.answer(true);
    notes.answer(false);
    EXPECT_FALSE(HELYTOROL("9", "Bonyhád, Fő tér 5"));
    ASSERT_EQ(notes.questions().size(), 2u);
    // The second question lists the serials in sorted order, joined by ", ", before a CRLF.
    EXPECT_EQ(notes.questions()[1],
              "A helyen eszközök vannak: BOX1, SC1.\r\nA törlés után szabadok lesznek. Folytatja?");
    // Declining the second question leaves both devices at location 9.
    EXPECT_EQ(scalar("SELECT COUNT(*) AS v FROM digits WHERE provlocation_id = 9"), "2");
    // Yes to both: the location is gone and its devices are free again.
    notes.answer(true);
    notes.answer(true);
    EXPECT_TRUE(HELYTOROL("9", "Bonyhád, Fő tér 5"));
    EXPECT_EQ(scalar("SELECT COUNT(*) AS v FROM provlocations WHERE id = 9"), "0");
    // Released devices get both provlocation_id and sub_id set to 0.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(serial ORDER BY serial) AS v FROM digits "
                     "WHERE provlocation_id = 0 AND sub_id = 0"),
              "BOX1,SC1");
    // A device at another location keeps its place.
    EXPECT_EQ(scalar("SELECT provlocation_id AS v FROM digits WHERE serial = 'SC2'"), "7");
}

TEST_F(Locations, ListsOfTheSubscriberAndProductLookups) {
    // ids and labels are parallel lists in id order, and each label is "town, street house
    // number".
    LocationList l = HELYFELGYUJT("12");
    EXPECT_EQ(l.ids, V({"7", "8"}));
    EXPECT_EQ(l.labels, V({"Szekszárd, Kossuth Lajos utca 12", "Bonyhád, Fő tér 3/A"}));
    EXPECT_EQ(HELYKOD("13"), V{"9"});
    // An unknown subscriber gives an empty list rather than an error.
    EXPECT_TRUE(HELYKOD("99").empty());

    ASSERT_FALSE(data::SQL("INSERT INTO products (id, csoport, nev, ext_package) VALUES "
                           "(1, 9, 'HD alap', 'AC100'), (2, 9, 'Analóg', ' '), (3, 4, 'Tel', 'NF1')")
                     .NetErr());
    // Only product 1 is expected true: it is in group 9 with a non-blank ext_package. Product 2
    // has a blank package, product 3 is in group 4 and product 4 does not exist.
    EXPECT_TRUE(HADIGICSOMAG("1"));
    EXPECT_FALSE(HADIGICSOMAG("2"));
    EXPECT_FALSE(HADIGICSOMAG("3"));
    EXPECT_FALSE(HADIGICSOMAG("4"));

    ASSERT_FALSE(data::SQL("INSERT INTO digits (serial, digit_type_id) VALUES ('S9', 5), ('S9', 15)")
                     .NetErr());
    EXPECT_EQ(DIGIT_CSOPORT("S9"), 15);  // the last matching row
    // A serial with no row gives 0.
    EXPECT_EQ(DIGIT_CSOPORT("nincs"), 0);
}

}  // namespace
