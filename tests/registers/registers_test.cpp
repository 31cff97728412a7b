/*
 * These tests check the simple registers (towns, streets, street types, banks, box types, devices
 * and phone numbers) through their RegisterDef descriptions. fillRegister fills a grid from a
 * Filter, the load and save functions pass Record maps and return a SaveResult, deleteRefusal
 * checks references, and RegisterWindow and the editor windows drive the same functions. The seed
 * rows hold quotes, percent signs and underscores so that literal matching can be told from
 * wildcard matching. Statement observers and a commit cutter stage a second workstation's write
 * and a broken link. The last test runs the migrations on a fresh database with shared numbers.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "common/clock.h"
#include "data/migrations.h"
#include "registers/devices.h"
#include "registers/phones.h"
#include "registers/references.h"
#include "registers/registers.h"
#include "registers/screens/device_editor_window.h"
#include "registers/screens/register_screens.h"
#include "registers/screens/register_window.h"
#include "tests/registers/registers_fixtures.h"
#include "tests/support/link_relay.h"
#include "ui/field_editor_window.h"
#include "ui/grid_widget.h"
#include "ui/qt_helpers.h"

namespace {

using registers::Filter;
using registers::Record;
using regtest::RegistersTest;

class Registers : public RegistersTest {
  protected:
    // "O'Bu%ka" and "100% Bank" carry a quote and percent signs, and "HD_77" beside "HDX77" shows
    // whether "_" acts as a wildcard. Device 5 has type 9, which does not exist, and device 2 sits
    // at location 7. The phone rows cover a NULL, a taken (12) and a zero sub_id.
    void fillRegisters() {
        exec(
            "INSERT INTO cities (id, name, irsz, phone_area, delivery) VALUES "
            "(1,'Bátaszék','7140','74','Posta'),(2,'Budapest','1011','1','Posta'),"
            "(3,'Bucsa','5527','66','Posta'),(4,'Kisbudmér','7756','69','Posta'),"
            "(5,'O''Bu%ka','7000','74','Posta')");
        exec("INSERT INTO koztertip (ktid, ktnev) VALUES (1,'utca'),(2,'tér'),(3,'köz')");
        exec(
            "INSERT INTO streets (id, name, kozterulet_neve, kozterulet_tipusa) VALUES "
            "(1,'Malom utca','Malom','utca'),(2,'Mező utca','Mező','utca'),"
            "(3,'Kossuth tér','Kossuth','tér'),(4,'Vámház köz','Vámház','köz')");
        exec(
            "INSERT INTO banks (Id, Name, Bankszla, BankUgiro) VALUES "
            "(1,'OTP Bank','117','OTP'),(2,'K&H Bank','104','KH'),(3,'100% Bank','1','X')");
        exec(
            "INSERT INTO digit_types (id, name, `type`) VALUES (1,'Smart kártya','SMART'),"
            "(2,'HD box','BOX_PAIR'),(3,'Router','ROUTER')");
        exec(
            "INSERT INTO digits (id, serial, digit_type_id, provlocation_id) VALUES "
            "(1,'SC1001',1,0),(2,'SC1002',1,7),(3,'HD_77',2,0),(4,'HDX77',2,0),(5,'R-9',9,0)");
        exec(
            "INSERT INTO phones (id, telszam, sub_id, szamhordoz) VALUES "
            "(1,'74400100',NULL,'N'),(2,'74400101',12,'N'),(3,'66400100',0,'I')");
    }
    // The register's own columns are used, and the chosen column comes back with its leading
    // spaces trimmed.
    std::vector<std::string> list(const registers::RegisterDef& d, Filter f, int col = 1) {
        ui::GridModel m;
        m.setColumns(d.columns);
        EXPECT_TRUE(registers::fillRegister(d, f, m)) << d.title;
        return column(m, col);
    }
};

using V = std::vector<std::string>;

// texts holds one entry per search box; phones use two, the number and the subscriber name.
Filter F(V texts, bool check = false, std::string choice = "") {
    Filter f;
    f.texts = std::move(texts);
    f.check = check;
    f.choice = std::move(choice);
    return f;
}

TEST_F(Registers, SearchesMatchAsEachRegisterSays) {
    fillRegisters();
    struct Case {
        const char* what;
        registers::RegisterDef def;
        Filter filter;
        int col;
        V expected;
    } cases[] = {
        // Towns: starts-with on the name, in name order.
        {"towns Bu", registers::townsDef(), F({"Bu"}), 1, V{"Bucsa", "Budapest"}},
        {"towns quote", registers::townsDef(), F({"O'"}), 1, V{"O'Bu%ka"}},
        {"towns percent", registers::townsDef(), F({"%"}), 1, V{}},
        {"towns O'Bu%", registers::townsDef(), F({"O'Bu%"}), 1, V{"O'Bu%ka"}},
        // Streets: starts-with on the street name alone.
        {"streets M", registers::streetsDef(), F({"M"}), 1, V{"Malom", "Mező"}},
        {"streets utca", registers::streetsDef(), F({"utca"}), 1, V{}},
        // Banks: starts-with; a percent sign is searched for.
        {"banks 100%", registers::banksDef(), F({"100%"}), 1, V{"100% Bank"}},
        {"banks K&", registers::banksDef(), F({"K&"}), 1, V{"K&H Bank"}},
        // Box types: starts-with, table order.
        {"box H", registers::boxTypesDef(), F({"H"}), 1, V{"HD box"}},
        // Devices: contains on the serial; "_" is a character, not a wildcard.
        {"devices D_7", registers::devicesDef(), F({"D_7"}, true, "Összes"), 3, V{"HD_77"}},
        {"devices free", registers::devicesDef(), F({"SC"}, true, "Összes"), 3, V{"SC1001"}},
        {"devices all", registers::devicesDef(), F({"SC"}, false, "Összes"), 3,
         V{"SC1001", "SC1002"}},
        {"devices type", registers::devicesDef(), F({""}, false, "BOX_PAIR"), 3,
         V{"HD_77", "HDX77"}},
        // A device whose type is missing is listed too (left joins).
        {"devices no type", registers::devicesDef(), F({"R-"}, true, "Összes"), 3, V{"R-9"}},
        // Numbers: starts-with on the number.
        {"phones 744", registers::phonesDef(), F({"744", ""}), 1, V{"74400100", "74400101"}},
        {"phones 4001", registers::phonesDef(), F({"4001", ""}), 1, V{}},
    };
    // A "%" alone finds no town because it is taken literally. "utca" finds no street because only
    // the street name is searched. "4001" finds no phone because number search is starts-with.
    // With check set, SC1002, placed at location 7, drops out.
    for (auto& c : cases) EXPECT_EQ(list(c.def, c.filter, c.col), c.expected) << c.what;

    // Street types: contains, with the words of the cell-navigation grid.
    ui::GridModel m;
    m.setColumns(registers::streetTypeColumns());
    // Only "köz" contains "ö". Columns 0 and 3 carry the grid's action words rather than data.
    registers::fillStreetTypes(m, "ö");
    EXPECT_EQ(column(m, 2), V{"köz"});
    EXPECT_EQ(column(m, 0), V{"Választ"});
    EXPECT_EQ(column(m, 3), V{"Töröl"});
    EXPECT_TRUE(rec.messages().empty());
}

TEST_F(Registers, NumberSearchBySubscriberNameJoinsSubscribers) {
    standIns();
    fillRegisters();
    exec("INSERT INTO subs (id, name) VALUES (12, 'Kovács Béla')");
    // The subscriber name is matched from its start, so "Kov" finds Kovács Béla and "Béla" finds
    // nothing.
    EXPECT_EQ(list(registers::phonesDef(), F({"", "Kov"}), 2), V{"Kovács Béla"});
    EXPECT_EQ(list(registers::phonesDef(), F({"", "Béla"}), 2), V{});
}

TEST_F(Registers, BankListStopsAtThousandRows) {
    std::string values;
    // 1005 banks are inserted, but the list stops at 1000 rows.
    for (int i = 1; i <= 1005; ++i)
        values += (i > 1 ? "," : "") + std::string("('Bank ") + std::to_string(i) + "')";
    exec("INSERT INTO banks (Name) VALUES " + values);
    EXPECT_EQ(list(registers::banksDef(), F({""})).size(), 1000u);
}

TEST_F(Registers, StreetSaveComposesNameAndPutsFirstLetterIntoSearch) {
    fillRegisters();
    Record r = registers::loadStreet("");
    // köz, tér, utca in name order, so köz is the default type for a new street.
    EXPECT_EQ(r["kozterulet_tipusa"], "köz");  // the first type (name order) for a new street
    r["kozterulet_neve"] = "Malom";
    r["kozterulet_tipusa"] = "utca";
    registers::SaveResult s = registers::saveStreet("", r);
    ASSERT_TRUE(s.ok);
    // The name is the street name plus a space plus the type, and the search is set to its first
    // letter.
    EXPECT_EQ(scalar("SELECT name FROM streets WHERE id = " + s.id), "Malom utca");
    EXPECT_EQ(s.search, "M");

    r["kozterulet_neve"] = "Ősz";
    r["kozterulet_tipusa"] = "tér";
    s = registers::saveStreet("3", r);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(scalar("SELECT name FROM streets WHERE id = 3"), "Ősz tér");
    // "Ő" takes two bytes in UTF-8, and the search must hold both.
    EXPECT_EQ(s.search, "Ő");  // a whole character, not half of it

    // A name of only a space counts as empty.
    r["kozterulet_neve"] = " ";
    EXPECT_FALSE(registers::saveStreet("", r).ok);
    EXPECT_TRUE(rec.saw("A nevet ki kell tölteni!"));
}

TEST_F(Registers, EditorsRefuseWhatTheRegisterRequires) {
    fillRegisters();
    Record town = registers::loadTown("");
    town["name"] = "Sárpilis";
    EXPECT_FALSE(registers::saveTown("", town).ok);
    EXPECT_TRUE(rec.saw("Kérlek válassz jellemző kézbesítési módot!"));
    town["delivery"] = "Posta";
    town["irsz"] = "7145";
    registers::SaveResult s = registers::saveTown("", town);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(scalar("SELECT CONCAT(name,'/',irsz,'/',delivery) FROM cities WHERE id=" + s.id),
              "Sárpilis/7145/Posta");

    Record box = registers::loadBoxType("");
    EXPECT_FALSE(registers::saveBoxType("", box).ok);
    EXPECT_TRUE(rec.saw("Adjál meg Boxefonszámot!"));

    // A bank name with a quote is stored verbatim.
    Record bank = {{"name", "Gazdák' Bankja"}, {"bankszla", "1"}, {"bankugiro", "G"}};
    s = registers::saveBank("", bank);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(scalar("SELECT Name FROM banks WHERE Id=" + s.id), "Gazdák' Bankja");
    EXPECT_EQ(s.search, "G");
}

TEST_F(Registers, BoxTypeEditorKeepsTheStoredType) {
    fillRegisters();
    registers::RegisterDef d = registers::boxTypesDef();
    ui::FieldEditorWindow w(d.fields, "3", d.load("3"), d.save, d.editTitle);
    auto* combo = qobject_cast<QComboBox*>(w.fieldWidget("type"));
    ASSERT_NE(combo, nullptr);
    // Box type 3 is ROUTER, and the combo shows that type. Setting usb then gives "ROUTER10", with
    // usb 1 and hdmi 0.
    EXPECT_EQ(combo->currentText().toStdString(), "ROUTER");
    w.setValue("usb", "1");
    w.onOk();
    EXPECT_EQ(w.result().ok, true);
    EXPECT_EQ(scalar("SELECT CONCAT(`type`, usb, hdmi) FROM digit_types WHERE id=3"), "ROUTER10");
}

TEST_F(Registers, PhoneRangeInsertsMissingNumbersInOneGo) {
    exec("INSERT INTO phones (telszam, szamhordoz) VALUES ('1002','I')");
    // 1000 to 1005 is six numbers. 1002 already exists, so five are inserted with szamhordoz N,
    // and the existing row keeps its I.
    EXPECT_EQ(registers::insertPhoneRange("1000", "1005"), 5);
    EXPECT_TRUE(rec.saw("Feladat végrehajtva!"));
    EXPECT_EQ(
        scalar("SELECT GROUP_CONCAT(CONCAT(telszam, szamhordoz) ORDER BY telszam) FROM phones"),
        "1000N,1001N,1002I,1003N,1004N,1005N");

    struct Case {
        const char* start;
        const char* end;
        const char* message;
    } refused[] = {{"", "5", "Töltse ki a kezdőértéket !"},
                   {"5", "", "Töltse ki a záróértéket !"},
                   {"2000", "1999", "A tartomány vége nem lehet kisebb a kezdeténél!"}};
    for (const auto& c : refused) {
        rec.clear();
        // Each refusal returns -1 and shows exactly one message titled HIBA.
        EXPECT_EQ(registers::insertPhoneRange(c.start, c.end), -1) << c.message;
        ASSERT_EQ(rec.messages().size(), 1u);
        EXPECT_EQ(rec.messages()[0], c.message);
        EXPECT_EQ(rec.entries()[0].title, "HIBA");
    }
    // A range above 10,000 numbers is asked first; "no" inserts nothing.
    rec.clear();
    // 740000000 to 740010000 is 10001 numbers, so the clerk is asked first. The count stays at the
    // six rows stored above.
    EXPECT_EQ(registers::insertPhoneRange("740000000", "740010000"), -1);
    EXPECT_EQ(rec.questions().size(), 1u);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM phones"), "6");
}

TEST_F(Registers, NumberIsUniqueOnEditAsOnInsert) {
    fillRegisters();
    // "1" is stored as I. The number is row 1's, so a new row and row 3 are refused, while row 1
    // itself may keep it.
    Record r = {{"telszam", "74400100"}, {"szamhordoz", "1"}};
    EXPECT_FALSE(registers::savePhone("", r).ok);
    EXPECT_FALSE(registers::savePhone("3", r).ok);  // another row's number
    EXPECT_EQ(rec.messages(), V({"A szám már létezik!", "A szám már létezik!"}));
    registers::SaveResult s = registers::savePhone("1", r);  // its own number
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.search, "74400100");
    EXPECT_EQ(scalar("SELECT szamhordoz FROM phones WHERE id=1"), "I");
}

TEST_F(Registers, PickersReturnTheRowOrRefuse) {
    fillRegisters();
    {
        registers::RegisterWindow w(registers::townsDef());
        w.grid()->clearSelection();
        w.grid()->setCurrentIndex({});
        w.onPick();
        EXPECT_TRUE(rec.saw("Válassz települést"));
        EXPECT_TRUE(w.picked().empty());
        // The picked values are id, name and postal code.
        w.grid()->setCurrentCell(1, 0);  // Bucsa (name order: Bátaszék, Bucsa, ...)
        w.onPick();
        EXPECT_EQ(w.picked()[0], "3");
        EXPECT_EQ(w.picked()[1], "Bucsa");
        EXPECT_EQ(w.picked()[2], "5527");
    }
    {
        registers::RegisterWindow w(registers::phonesDef());
        registers::setupPhonesWindow(w);
        // In number order the rows are 66400100, 74400100 and 74400101.
        w.grid()->setCurrentCell(2, 0);  // 74400101, held by subscriber 12
        rec.clear();
        w.onPick();
        EXPECT_EQ(rec.messages(), V{"Válassz mást, ez a szám nem szabad!"});
        EXPECT_TRUE(w.picked().empty());
        w.grid()->setCurrentCell(0, 0);  // 66400100, sub_id 0: free
        w.onPick();
        ASSERT_FALSE(w.picked().empty());
        EXPECT_EQ(w.picked()[1], "66400100");
    }
    {
        registers::RegisterWindow w(registers::devicesDef());
        // The type preset lists the two BOX_PAIR devices, and the count label says so.
        registers::setupDevicesWindow(w, "", "BOX_PAIR");
        EXPECT_EQ(w.choiceBox()->currentText().toStdString(), "BOX_PAIR");
        EXPECT_EQ(w.countLabel()->text().toStdString(), "Találat: 2");
        w.grid()->setCurrentCell(1, 0);
        w.onPick();
        EXPECT_EQ(w.picked().at(3), "HDX77");
    }
}

TEST_F(Registers, DeviceEditorStaysOpenForTheNextDevice) {
    fillRegisters();
    // "Today" is the program's clock, pinned: the check below must not depend on the
    // server's date staying the same across midnight.
    tlv::Clock::setNow([] { return tlv::fromLocal(2025, 3, 14, 10, 0, 0); });
    // The clock is restored when the test ends, even when an ASSERT leaves it early.
    struct ClockReset {
        ~ClockReset() { tlv::Clock::reset(); }
    } clockReset;
    registers::DeviceEditorWindow w("");
    w.show();
    w.box("serial")->setText("SC2001");
    // A serial without a picked type is refused.
    w.onSave();
    EXPECT_TRUE(rec.saw("Adjál meg típust!"));
    w.setPickedType("1", "Smart kártya");
    for (const char* serial : {"SC2001", "SC2002", "SC2003"}) {
        w.box("serial")->setText(serial);
        w.box("l_mac")->setText("00:11");
        w.onSave();
        EXPECT_TRUE(w.isVisible()) << serial;
        EXPECT_TRUE(w.box("serial")->text().isEmpty());
        EXPECT_TRUE(w.box("l_mac")->text().isEmpty());
    }
    EXPECT_EQ(w.savedCount(), 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM digits WHERE serial LIKE 'SC200_' AND digit_type_id=1 "
                     "AND buy_date = '2025-03-14'"),
              "1");  // the first one kept today's date; the later ones were cleared
    // A serial that exists is refused.
    rec.clear();
    // The duplicate serial is refused, and the saved count stays at 3.
    w.box("serial")->setText("SC2002");
    w.onSave();
    EXPECT_TRUE(rec.saw("Ez a gyári szám már szerepel a nyilvántartásban!"));
    EXPECT_EQ(w.savedCount(), 3);
}

TEST_F(Registers, DeletingARowInUseIsRefused) {
    standIns();
    fillRegisters();
    // Subscriber 12 uses city 2, street 1 and bank 1, and location 7 uses city 3 and street 4.
    // Together with device 2 at location 7, number 2 held by subscriber 12 and type 1 used by
    // devices 1 and 2, this decides each case below.
    exec("INSERT INTO subs (id, name, city_id, street_id, bank_id) VALUES (12,'Kovács',2,1,1)");
    exec("INSERT INTO provlocations (id, sub_id, city_id, street_id) VALUES (7,12,3,4)");
    struct Case {
        const char* table;
        const char* id;
        bool refused;
    } cases[] = {{"cities", "2", true},       {"cities", "3", true},  {"cities", "1", false},
                 {"streets", "1", true},      {"streets", "4", true}, {"streets", "2", false},
                 {"banks", "1", true},        {"banks", "2", false},  {"digit_types", "1", true},
                 {"digit_types", "3", false}, {"phones", "2", true},  {"phones", "1", false},
                 {"digits", "2", true},       {"digits", "1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(registers::deleteRefusal(c.table, c.id).empty(), !c.refused)
            << c.table << " " << c.id;

    // Through the screen: the refusal is shown and the row stays.
    registers::RegisterWindow w(registers::boxTypesDef());
    w.grid()->setCurrentCell(0, 0);  // Smart kártya, used by two devices
    // The yes answer is ready, but the refusal comes before any question, so none is asked and all
    // three rows remain.
    rec.answer(true);
    w.onDelete();
    EXPECT_TRUE(rec.saw("Ilyen típusú eszköz van a nyilvántartásban, a típus nem törölhető!"));
    EXPECT_TRUE(rec.questions().empty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM digit_types WHERE id=1"), "1");
    EXPECT_EQ(w.grid()->model().rowCount(), 3);
}

TEST_F(Registers, DevicesShowTheirServiceLocation) {
    fillRegisters();
    // Location 7 is city 3 (Bucsa), street 4 (Vámház köz) and house number 12/A. The free SC1001
    // shows an empty place and comes first.
    exec("INSERT INTO provlocations (id, sub_id, city_id, street_id, hsz) VALUES (7,12,3,4,'12/A')");
    // Placed-out device at the location, the free one without a place.
    EXPECT_EQ(list(registers::devicesDef(), F({"SC"}, false, "Összes"), 1),
              V({"", "Bucsa Vámház köz 12/A"}));
    EXPECT_EQ(registers::loadDevice("2").at("hely"), "Bucsa Vámház köz 12/A");
    // A device pointing at a location that is gone shows no place rather than failing.
    exec("UPDATE digits SET provlocation_id = 99 WHERE id = 1");
    EXPECT_EQ(list(registers::devicesDef(), F({"SC1001"}, false, "Összes"), 1), V({""}));
}

TEST_F(Registers, StreetsReuseTheSessionConnection) {
    // A live connection keeps its handle, and a closed one is opened again on the suite's
    // database.
    MYSQL* before = data::OSERVER().handle();
    ASSERT_TRUE(registers::ensureMainConnection());
    EXPECT_EQ(data::OSERVER().handle(), before);
    data::OSERVER().close();  // a dead connection is opened again
    ASSERT_TRUE(registers::ensureMainConnection());
    EXPECT_TRUE(data::OSERVER().isOpen());
    // The program's own link answers again, on the suite's database.
    EXPECT_EQ(data::OSERVER().scalar("SELECT DATABASE()"), db().name());
    data::QueryResult r = data::SQL("SELECT COUNT(*) AS n FROM streets");
    EXPECT_FALSE(r.NetErr()) << r.Error();
}

// Two clerks save the same number at once: both looked it up before either wrote. The
// unique key lets one row through; the other clerk gets "A szám már létezik!".
TEST_F(Registers, TwoClerksSavingTheSameNumberAtOnceStoreOneRow) {
    bool raced = false;
    // The observer sees every statement. At the first INSERT into phones, after savePhone's own
    // look-up has passed, it stores the same number through the test connection, so the unique key
    // rejects the save.
    data::setStatementObserver([&](data::Family, std::string_view sql) {
        if (raced || sql.rfind("INSERT INTO", 0) != 0 || sql.find("phones") == sql.npos) return;
        raced = true;  // the other workstation's save lands between look-up and write
        EXPECT_TRUE(db().conn().exec("INSERT INTO phones (telszam) VALUES ('74400555')"));
    });
    Record r = {{"telszam", "74400555"}, {"szamhordoz", "0"}};
    const bool saved = registers::savePhone("", r).ok;
    data::setStatementObserver(nullptr);
    EXPECT_TRUE(raced);
    EXPECT_FALSE(saved);
    EXPECT_EQ(rec.messages(), V({"A szám már létezik!"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM phones WHERE telszam = '74400555'"), "1");

    // A range meeting a number stored meanwhile: nothing of it is kept, the clerk may
    // simply start it again.
    raced = false;
    // The competing 2003 lands just before the range insert, and none of the range is kept. Run
    // again, the range adds the five numbers around 2003, six in all.
    data::setStatementObserver([&](data::Family, std::string_view sql) {
        if (raced || sql.rfind("INSERT INTO phones", 0) != 0) return;
        raced = true;
        EXPECT_TRUE(db().conn().exec("INSERT INTO phones (telszam) VALUES ('2003')"));
    });
    rec.clear();
    EXPECT_EQ(registers::insertPhoneRange("2000", "2005"), -1);
    data::setStatementObserver(nullptr);
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].rfind("Nem sikerült a tartomány felvétele: közben egy másik "
                                      "munkaállomás is felvett számokat",
                                      0),
              0u)
        << rec.messages()[0];
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(telszam) FROM phones WHERE telszam LIKE '200_'"), "2003");
    rec.clear();
    EXPECT_EQ(registers::insertPhoneRange("2000", "2005"), 5);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM phones WHERE telszam LIKE '200_'"), "6");
}

// The link breaks after the server stored the range but before the program heard it: the
// clerk is told to look first, never that nothing was stored.
TEST_F(Registers, ARangeWhoseCommitWasCutOffSaysSo) {
    // The cutter drops the link after the server commits. The four numbers 3000 to 3003 are
    // stored, yet the clerk is told the outcome is unknown.
    testsupport::CommitCutter cutter;
    ASSERT_TRUE(cutter.connectMain(db().name()));
    EXPECT_EQ(registers::insertPhoneRange("3000", "3003"), -1);
    EXPECT_TRUE(cutter.cut());
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0], std::string("A tartomány felvétele közben megszakadt a "
                                             "kapcsolat.\n") +
                                     data::kUnitUnknownOutcomeText);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM phones WHERE telszam LIKE '300_'"), "4");
}

// A database made before numbers were unique may hold one twice: the migration names the
// rows and stops; once mended it goes through.
TEST(PhonesMigration, SharedNumbersAreNamedBeforeTheKeyIsAdded) {
    testsupport::TestDatabase db(false);
    ASSERT_TRUE(db.ok()) << db.error();
    // before holds the migrations numbered below 1141, so the database is built as it stood before
    // numbers became unique.
    std::vector<data::SqlFile> before, all = data::builtinMigrations();
    for (const auto& f : all)
        if (f.number < 1141) before.push_back(f);
    ASSERT_TRUE(data::migrate(db.conn(), before).ok);
    // Dropping the unique index lets duplicate numbers be inserted, as an older database could
    // hold them.
    ASSERT_TRUE(db.conn().exec("ALTER TABLE phones DROP INDEX uq_phones_telszam"));
    ASSERT_TRUE(
        db.conn().exec("INSERT INTO phones (id, telszam) VALUES (1, '74400100'), "
                       "(2, '74400101'), (3, '74400100'), (4, '1002'), (5, '1002'), "
                       "(6, '74400100')"));
    data::MigrationResult r = data::migrate(db.conn(), all);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedFile, "1141_phones_number_unique.sql");
    // The numbers are listed in ascending order with their ids ascending, and the count in
    // brackets is the number of distinct shared numbers.
    EXPECT_EQ(r.error,
              "Több sor viseli ugyanazt a telefonszámot (2 szám): 1002 (id: 4, 5), 74400100 (id: "
              "1, 3, 6). Javítsa ki ezeket, majd futtassa újra: tlv-db migrate");
    ASSERT_TRUE(db.conn().exec("DELETE FROM phones WHERE id IN (3, 5, 6)"));
    r = data::migrate(db.conn(), all);
    EXPECT_TRUE(r.ok) << r.error;
    // Once the duplicates are gone the migration passes, and the added key now refuses a second
    // 1002.
    EXPECT_FALSE(db.conn().exec("INSERT INTO phones (telszam) VALUES ('1002')"));
}

}  // namespace
