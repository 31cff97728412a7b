// The subscriber record: tax-number rules, the save with its refusals and side effects
// (taxpayer queries against the fake), the status change and the address lookups.
#include "subscribers/subscriber.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/logs.h"
#include "common/session.h"
#include "data/sql.h"
#include "registers/phones.h"
#include "registers/references.h"
#include "subscribers/desk.h"
#include "subscribers/locations.h"
#include "taxauthority/nav_session.h"
#include "tests/support/link_relay.h"
#include "tests/taxauthority/nav_fixtures.h"

namespace {

using namespace subscribers;

// This is the path of the taxpayer query on the fake server, and requestsTo counts the requests
// sent to it.
const char* kQueryV2 = "/invoiceService/v2/queryTaxpayer";

// The only accepted shape is eight digits, a hyphen, one digit, a hyphen and two digits. Other
// separators, shifted groups, letters, spaces, extra characters and the empty string are all
// rejected.
TEST(TaxNumberFormat, OnlyTheThirteenCharacterForm) {
    struct {
        const char* value;
        bool valid;
    } cases[] = {
        {"12345678-1-12", true},  {"24681353-2-17", true}, {"12345678112", false},
        {"12345678-1-1A", false}, {"1234567-81-12", false}, {"12345678-1-123", false},
        {"1234 678-1-12", false}, {"12345678-1-1 ", false}, {"", false},
        {"12345678+1-12", false},
    };
    // The value is streamed so that a failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(ISVALIDTAXNUMBERFORMAT(c.value), c.valid) << c.value;
}

// composeHsz builds the stored house number from the trimmed parts, for example
// {"12","A","2","3","7",""} gives "12 A/2 3/7". locationDetail leaves out the first part and joins
// the other non-blank trimmed parts with spaces, so {"3","","B","","4",""} gives "B 4".
TEST(HouseNumber, ComposedFromItsTrimmedParts) {
    struct {
        HouseNumber h;
        const char* hsz;
        const char* detail;
    } cases[] = {
        {{"12", "A", "2", "3", "7", ""}, "12 A/2 3/7", "A 2 3 7"},
        {{"5", "", "", "", "", "1234/5"}, "5 1234/5", "1234/5"},
        {{" 8 ", " ", "", " 1 ", "", ""}, "8 1", "1"},
        {{"3", "", "B", "", "4", ""}, "3/B/4", "B 4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(composeHsz(c.h), c.hsz);
        EXPECT_EQ(locationDetail(c.h), c.detail);
    }
}

// The colouring result of the live tax-number check depends on whether the editor is loaded,
// whether the value is complete, and whether the value matches the one last verified.
TEST(LiveTaxCheck, ColouringStates) {
    EditorState fresh;  // not loaded yet: nothing happens
    fresh.loaded = false;
    EXPECT_EQ(CHECKTAXNUMBER(fresh, 1, "12345678-1-12"), TaxFieldState::Unchanged);

    EditorState st;  // new subscriber
    st.loaded = true;
    // A value one character short is still being typed, so it stays Unchanged. A full-length value
    // that was never checked is Refused.
    EXPECT_EQ(CHECKTAXNUMBER(st, 1, "12345678-1-1"), TaxFieldState::Unchanged);
    EXPECT_EQ(CHECKTAXNUMBER(st, 1, "12345678-1-12"), TaxFieldState::Refused);  // not checked
    st.checkPressed = true;
    st.verifiedTax = "12345678-1-12";
    // The value is trimmed before it is compared with verifiedTax, so the padded number is
    // accepted.
    EXPECT_EQ(CHECKTAXNUMBER(st, 1, " 12345678-1-12 "), TaxFieldState::Accepted);
    EXPECT_EQ(CHECKTAXNUMBER(st, 1, "12345678-1-13"), TaxFieldState::Refused);
    st.verifiedTax = "1234567811234";
    // A verified value still fails if it lacks the hyphenated form.
    EXPECT_EQ(CHECKTAXNUMBER(st, 1, "1234567811234"), TaxFieldState::Refused);  // format

    SubscriberForm saved;  // existing subscriber with a saved number
    saved.id = "7";
    saved.adoszam = "24681353-2-17";
    // For an existing subscriber, editorStateFor treats the saved tax number as verified.
    EditorState ex = editorStateFor(saved);
    EXPECT_EQ(CHECKTAXNUMBER(ex, 1, "24681353-2-17"), TaxFieldState::Accepted);
    EXPECT_EQ(CHECKTAXNUMBER(ex, 1, "24681353-2-18"), TaxFieldState::Refused);

    // The check button accepts exactly the value it checked.
    std::vector<std::string> shown;
    auto window = [&](const std::string& v) { shown.push_back(v); };
    // The button passes the value to the window callback and accepts exactly that value.
    // Afterwards a third value is refused and the saved number is accepted again.
    EXPECT_EQ(CHECKTAXNUMBERFROMNAV(ex, 1, "24681353-2-18", window), TaxFieldState::Accepted);
    EXPECT_EQ(CHECKTAXNUMBER(ex, 1, "24681353-2-19"), TaxFieldState::Refused);
    EXPECT_EQ(CHECKTAXNUMBER(ex, 1, "24681353-2-17"), TaxFieldState::Accepted);  // restored
    // An empty value never reaches the window, so shown holds only the one checked number.
    EXPECT_EQ(CHECKTAXNUMBERFROMNAV(ex, 1, "", window), TaxFieldState::Unchanged);
    EXPECT_EQ(shown, std::vector<std::string>{"24681353-2-18"});
}

// This fixture runs against the fake tax-authority server. It replaces the towns, streets and
// banks, empties subs and system_events, and installs hooks that record the location editor's
// prefills and the phone flag updates. TearDown removes every hook so that later tests do not call
// into a destroyed fixture.
class SubscriberTest : public navtest::NavFakeTest {
  protected:
    void SetUp() override {
        NavFakeTest::SetUp();
        for (const char* sql :
             {"DELETE FROM subs", "DELETE FROM system_events", "DELETE FROM cities",
              "DELETE FROM streets", "DELETE FROM banks",
              "INSERT INTO cities (id, name, irsz, delivery) VALUES (1, 'Szekszárd', '7100', "
              "'Dijbeszedo'), (2, 'Bonyhád', '7150', 'Kihordo')",
              "INSERT INTO streets (id, name, kozterulet_neve, kozterulet_tipusa) VALUES "
              "(1, 'Kossuth Lajos utca', 'Kossuth Lajos', 'utca'), (2, 'Fő tér', 'Fő', 'tér')",
              "INSERT INTO banks (Id, Name) VALUES (3, 'OTP Bank Nyrt.')"})
            ASSERT_FALSE(data::SQL(sql).NetErr()) << sql;
        tlv::S().AUSER.jog = "00010001";  // right 2 at level 1
        // These are the type, payment and circular-letter choices the form is checked against.
        // "CÉG" is the type the company helper uses.
        tlv::S().TIPUSTOMB = {"MAGÁNSZEMÉLY", "NYARALÓ", "CÉG", "INTÉZMÉNY"};
        tlv::S().FIZMODTOMB = {"CSEKK", "BANK"};
        tlv::S().KORLEVELMODOK = {"Altalanos", "TlvNelkul"};
        setLocationEditor([this](const LocationPrefill& p) { prefills.push_back(p); });
        setPhoneBusinessFlagUpdate([this](long long id) { flagged.push_back(id); });
        // With no current subscriber, a successful new save is expected to make the new id
        // current.
        setCurrentSubscriber("");
    }
    void TearDown() override {
        setLocationEditor(nullptr);
        setPhoneBusinessFlagUpdate(nullptr);
        setOpenDebtCheck(nullptr);
        NavFakeTest::TearDown();
    }

    // The form is complete and valid for a private person, so each refusal case only needs to
    // break one rule. The apostrophe in the name checks that quoting survives the write.
    static SubscriberForm person() {
        SubscriberForm f = newSubscriberForm();
        f.name = "O'Brien Károly";
        f.cityId = "1";
        f.cityText = "7100 Szekszárd";
        f.streetId = "1";
        f.streetName = "Kossuth Lajos utca";
        f.house = {"12", "A", "2", "3", "7", ""};
        f.kezbesites = "Posta";
        return f;
    }
    // The company type with a tax number is what makes a save query the tax authority.
    static SubscriberForm company(const std::string& tax) {
        SubscriberForm f = person();
        f.name = "Tolnai Fuvarozó Kft.";
        f.tipus = "CÉG";
        f.adoszam = tax;
        return f;
    }
    // This registers a taxpayer on the fake through its control endpoint. An empty name makes the
    // fake answer OK without a name.
    void addTaxpayer(const std::string& id, const std::string& name) {
        ASSERT_TRUE(control("/_nav/taxpayer", {{"taxNumber", id}, {"name", name}}));
    }
    // The where text is pasted into the query as it stands, so callers must write valid SQL.
    long long count(const std::string& where = "1") {
        return data::SQL("SELECT COUNT(*) AS n FROM subs WHERE " + where).FieldGet("n").toInt();
    }
    // Each event is formatted as "type: msg", in insertion order, for one module.
    std::vector<std::string> events(const std::string& modul) {
        std::vector<std::string> out;
        auto r = data::SQL(
            data::sqlf("SELECT msg, type FROM system_events WHERE modul = ? ORDER BY id", modul));
        for (const auto& row : r.rows())
            out.push_back(row.FieldGet("type").trimmed() + ": " + row.FieldGet("msg").trimmed());
        return out;
    }

    std::vector<LocationPrefill> prefills;
    std::vector<long long> flagged;
};

// Each refusal in its order: the first failing rule wins and nothing is written or sent.
TEST_F(SubscriberTest, SaveRefusalsInOrder) {
    // Several cases break more than one rule. The test only passes if the earlier rule is
    // reported. For example, "no street" also clears delivery but expects the street refusal, and
    // "company without tax number" also empties the name.
    struct Case {
        const char* what;
        std::function<void(SubscriberForm&)> change;
        std::string message;
    };
    const std::string formatBox =
        "Hibás az adószám formátuma és/vagy tartalma!\r\nFormátum példa: 12345678-1-12\r\n"
        "Használjon mínusz jelet a szeparáláshoz!\r\n\r\nNE FELEJTSE EL ELLENORIZNI AZ "
        "ADÓSZÁMOT A NAV GOMBBAL!!!!!!!!!";
    std::vector<Case> cases = {
        {"company without tax number",
         [](SubscriberForm& f) { f.tipus = "CÉG"; f.name = ""; f.bankszla = "1"; },
         "CÉG vagy INTÉZTMÉNY esetén kötelező adószámot megadni!"},
        {"short tax number", [](SubscriberForm& f) { f.adoszam = "24681353-2-1"; f.name = ""; },
         "Az adószám nem 13 karakter hosszú. Kérem javítsa."},
        {"malformed tax number", [](SubscriberForm& f) { f.adoszam = "24681353/2/17"; },
         formatBox},
        {"malformed group number",
         [](SubscriberForm& f) { f.groupMemberTaxNumber = "2468135321712"; },
         "Hibás a csoport adószám formátuma és/vagy tartalma!\r\nFormátum példa: "
         "12345678-1-12\r\nHasználjon mínusz jelet a szeparáláshoz!\r\n\r\nNE FELEJTSE EL "
         "ELLENORIZNI AZ ADÓSZÁMOT A NAV GOMBBAL!!!!!!!!!"},
        {"no name", [](SubscriberForm& f) { f.name = " "; f.streetId = "0"; },
         "Töltsd ki a nevet!"},
        {"no town", [](SubscriberForm& f) { f.cityId = "0"; }, "Válassz települést!"},
        {"no street", [](SubscriberForm& f) { f.streetId = "0"; f.kezbesites = ""; },
         "Válassz utcát!"},
        {"no house number", [](SubscriberForm& f) { f.house.hazszam = ""; },
         "Töltsd ki a házszámot!"},
        {"no delivery", [](SubscriberForm& f) { f.kezbesites = ""; f.korlevel = ""; },
         "Töltsd ki a kézbesítés módját!"},
        {"no circular letter", [](SubscriberForm& f) { f.korlevel = ""; },
         "Válassz körlevél módot!"},
        {"bank payment without bank",
         [](SubscriberForm& f) { f.fizmod = "BANK"; f.bankszla = "1170000012345678"; },
         "Nem adtál meg bankot vagy bankszámla számot!"},
        {"bank payment without account",
         [](SubscriberForm& f) { f.fizmod = "BANK"; f.bankId = "3"; f.bankszla = "   "; },
         "Nem adtál meg bankot vagy bankszámla számot!"},
        {"20-digit account", [](SubscriberForm& f) { f.bankszla = "11700000123456781234"; },
         "A bankszámlaszám 16 vagy 24 számból állhat! Nem történt mentés!"},
    };
    // Registering a taxpayer means a query would succeed. The test still expects no request at
    // all, because every case is refused first.
    addTaxpayer("24681353", "Tolnai Fuvarozó Kft.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        SubscriberForm f = person();
        c.change(f);
        EditorState st = editorStateFor(f);
        EXPECT_FALSE(PARTMENT(st, f));
        EXPECT_EQ(notes.messages(), std::vector<std::string>{c.message});
        // A refused save leaves the form without an id.
        EXPECT_EQ(f.id, "");
    }
    EXPECT_EQ(count(), 0);
    // A refused save asks the tax authority nothing.
    EXPECT_TRUE(requestsTo(kQueryV2).empty());

    // An account of blanks is stored empty.
    notes.clear();
    SubscriberForm f = person();
    // An account made only of spaces passes the 16-or-24-digit rule and is stored as the empty
    // string.
    f.bankszla = "    ";
    EditorState st = editorStateFor(f);
    ASSERT_TRUE(PARTMENT(st, f));
    EXPECT_EQ(count("bankszla = '' AND id = " + f.id), 1);
}

// A private person: saved without any request; apostrophes kept; status "U"; the folder
// and the location editor's start values belong to the inserted row.
TEST_F(SubscriberTest, NewPrivatePersonSavesWithoutQuery) {
    // With row 41 already present, the new subscriber is expected to get id 42.
    ASSERT_FALSE(data::SQL("INSERT INTO subs (id, name) VALUES (41, 'Régi')").NetErr());
    SubscriberForm f = person();
    f.name2 = "d'Artagnan ág";
    EditorState st = editorStateFor(f);
    ASSERT_TRUE(PARTMENT(st, f)) << testing::PrintToString(notes.messages());
    EXPECT_EQ(f.id, "42");
    EXPECT_EQ(currentSubscriber(), "42");
    EXPECT_TRUE(requestsTo(kQueryV2).empty());
    EXPECT_TRUE(notes.messages().empty());
    auto r = data::SQL("SELECT * FROM subs WHERE id = 42");
    EXPECT_EQ(r.FieldGet("name").trimmed(), "O'Brien Károly");
    EXPECT_EQ(r.FieldGet("name2").trimmed(), "d'Artagnan ág");
    EXPECT_EQ(r.FieldGet("aktiv").trimmed(), "U");
    // hsz is stored in the composeHsz form of the house parts.
    EXPECT_EQ(r.FieldGet("hsz").trimmed(), "12 A/2 3/7");
    EXPECT_EQ(r.FieldGet("tipus2").trimmed(), "lakossági");
    EXPECT_EQ(r.FieldGet("billing_cycle").trimmed(), "Havi");
    // The folder name is the id padded to six digits.
    EXPECT_TRUE(std::filesystem::is_directory(home.path() / "subs" / "000042"));
    ASSERT_EQ(prefills.size(), 1u);
    EXPECT_EQ(prefills[0].subId, 42);
    // The prefill name joins name and name2 with one space. hazszam takes only the first house
    // part, and detail is the locationDetail form.
    EXPECT_EQ(prefills[0].name, "O'Brien Károly d'Artagnan ág");
    EXPECT_EQ(prefills[0].cityId, "1");
    EXPECT_EQ(prefills[0].cityText, "7100 Szekszárd");
    EXPECT_EQ(prefills[0].streetName, "Kossuth Lajos utca");
    EXPECT_EQ(prefills[0].hazszam, "12");
    EXPECT_EQ(prefills[0].detail, "A 2 3 7");
    // The phone flag update runs once, with the new id.
    EXPECT_EQ(flagged, std::vector<long long>{42});

    // Saved again as the existing subscriber: same type, no second flag update, no folder
    // or location; a name change is pointed out; the opening balance change is recorded.
    f.name = "O'Brien Károlyné";
    f.nyitoft = "-2500";
    ASSERT_TRUE(PARTMENT(st, f));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(prefills.size(), 1u);
    EXPECT_EQ(flagged.size(), 1u);
    EXPECT_EQ(notes.messages(),
              std::vector<std::string>{"Név változás esetén, kérem ellenorizze a szolgáltatási "
                                       "helyhez tartozó elofizetoi neve(ke)t!"});
    // The opening-balance event records the old value, the new value and the session user.
    EXPECT_EQ(events("PartMent"),
              std::vector<std::string>{"default: Nyitó összeg változás: 0 -> -2500 (kovacs)"});
    // The balance is read back with two decimals.
    EXPECT_EQ(data::SQL("SELECT nyitoft FROM subs WHERE id = 42").FieldGet("nyitoft").decimal(),
              "-2500.00");
}

// A write the server refuses is never reported as saved.
TEST_F(SubscriberTest, FailedWriteKeepsTheEditorOpen) {
    SubscriberForm f = person();
    // 41 characters are more than the name column holds, so the server rejects the row. Nothing
    // that follows a successful insert may run: no prefill and no folder.
    f.name = std::string(41, 'x');  // longer than the column
    EditorState st = editorStateFor(f);
    EXPECT_FALSE(PARTMENT(st, f));
    EXPECT_EQ(f.id, "");
    ASSERT_EQ(notes.messages().size(), 1u);
    // The box only has to start with the failure text; the server's own message follows it.
    EXPECT_EQ(notes.messages()[0].rfind("Sikertelen mentés!\n", 0), 0u);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(prefills.empty());
    EXPECT_FALSE(std::filesystem::exists(home.path() / "subs"));
}

// The taxpayer query's outcomes warn, and the save still happens.
TEST_F(SubscriberTest, TaxpayerQueryWarningsNeverBlock) {
    // A failed query writes two events, one with each warning number, each ending with the
    // answer's fields.
    const std::string warn1 =
        "warning: Warning #1 - Ügyfél mentésekor a NAV-os adószám ellenorzés hibát adott. A "
        "hiba elofordulhat a NAV rendszerében is! Hiba: ";
    const std::string warn2 =
        "warning: Warning #2 - Ügyfél mentésekor a NAV-os adószám ellenorzés hibát adott. A "
        "hiba elofordulhat a NAV rendszerében is! Hiba: ";
    const std::string noName =
        "A NAV adószám lekérdezés nem adott eredményt a NÉV mezoben.\r\nAz adószám vagy nem "
        "létezik vagy hibás!\r\nÜgyféladatok mentése megtörtént!";

    // Found: no warning at all.
    addTaxpayer("24681353", "Tolnai Fuvarozó Kft.");
    SubscriberForm ok = company("24681353-2-17");
    EditorState st = editorStateFor(ok);
    ASSERT_TRUE(PARTMENT(st, ok));
    EXPECT_TRUE(notes.messages().empty());
    EXPECT_TRUE(events("PartMent").empty());
    EXPECT_EQ(requestsTo(kQueryV2).size(), 1u);
    // A company is stored with tipus2 "nem lakossági", while the private person got "lakossági".
    EXPECT_EQ(data::SQL("SELECT tipus2 FROM subs WHERE id = " + ok.id).FieldGet(1).trimmed(),
              "nem lakossági");

    // Not OK (the service answers an error; its name is then empty too).
    ASSERT_TRUE(control("/_nav/error", {{"path", kQueryV2},
                                        {"errorCode", "OPERATION_FAILED"},
                                        {"message", "Átmeneti hiba"}}));
    notes.clear();
    SubscriberForm bad = company("24681353-2-17");
    st = editorStateFor(bad);
    ASSERT_TRUE(PARTMENT(st, bad));
    EXPECT_EQ(events("PartMent"),
              (std::vector<std::string>{warn1 + "ERROR; OPERATION_FAILED; Átmeneti hiba",
                                        warn2 + "ERROR; OPERATION_FAILED; Átmeneti hiba"}));
    EXPECT_EQ(notes.messages(),
              (std::vector<std::string>{
                  "ERROR\nOPERATION_FAILED\nÁtmeneti hiba\n\nÜgyfél mentése megtörténik!", noName}));
    ASSERT_EQ(notes.entries().size() >= 2, true);

    // Answered OK with no name.
    ASSERT_FALSE(data::SQL("DELETE FROM system_events").NetErr());
    // A nameless OK answer gives only warning #2, whose fields are "OK; ;", and only the
    // missing-name box.
    addTaxpayer("11112222", "");
    notes.clear();
    SubscriberForm unnamed = company("11112222-2-17");
    st = editorStateFor(unnamed);
    ASSERT_TRUE(PARTMENT(st, unnamed));
    EXPECT_EQ(events("PartMent"), std::vector<std::string>{warn2 + "OK; ;"});
    EXPECT_EQ(notes.messages(), std::vector<std::string>{noName});

    // The service is down: logged as a failed query, saved all the same.
    ASSERT_FALSE(data::SQL("DELETE FROM system_events").NetErr());
    // With the query dropped by the fake, both warnings have empty fields, and the save still
    // happens.
    ASSERT_TRUE(fakes_->fail(kQueryV2, "drop", 0, 10));
    notes.clear();
    SubscriberForm down = company("24681353-2-17");
    st = editorStateFor(down);
    ASSERT_TRUE(PARTMENT(st, down));
    EXPECT_EQ(events("PartMent"), (std::vector<std::string>{warn1 + "; ;", warn2 + "; ;"}));
    // Every company save in this test is stored, making four rows.
    EXPECT_EQ(count(), 4);

    // No settings: no request, one warning event, no box.
    ASSERT_FALSE(data::SQL("DELETE FROM system_events").NetErr());
    // Removing the query settings rows means no request is sent and no box is shown, yet exactly
    // one warning event is written.
    ASSERT_FALSE(data::SQL("DELETE FROM rendszer WHERE Azonositonev LIKE 'NavTeszt%'").NetErr());
    const size_t sent = requestsTo(kQueryV2).size();
    notes.clear();
    SubscriberForm unset = company("24681353-2-17");
    unset.groupMemberTaxNumber = "24681353-4-17";
    st = editorStateFor(unset);
    ASSERT_TRUE(PARTMENT(st, unset));
    EXPECT_EQ(requestsTo(kQueryV2).size(), sent);
    EXPECT_TRUE(notes.messages().empty());
    EXPECT_EQ(events("PartMent").size(), 1u);
    EXPECT_EQ(count(), 5);
}

TEST_F(SubscriberTest, SharedAccountIsNamedAfterTheSave) {
    ASSERT_FALSE(data::SQL("INSERT INTO subs (id, name, bankszla) VALUES "
                           "(7, 'Első', '1170000012345678'), (9, 'Második', '1170000012345678')")
                     .NetErr());
    SubscriberForm f = person();
    f.fizmod = "BANK";
    f.bankId = "3";
    // The account is trimmed before it is compared, so the padded value matches subscribers 7 and
    // 9.
    f.bankszla = " 1170000012345678 ";
    EditorState st = editorStateFor(f);
    ASSERT_TRUE(PARTMENT(st, f));
    const std::string text =
        "Ellenorzés: Ügyfél mentéskor. Az elofizeto bankszámlaszámával megegyezo számlaszámok a "
        "következo ügyfeleknél fordulnak elo: 7, 9. Kérem ellenorizze, hogy így helyes-e.";
    // The same text is shown in a box and logged as a warning under "ElofizetoMent(fg)". It names
    // the other ids, not the new one.
    EXPECT_EQ(notes.messages(), std::vector<std::string>{text});
    EXPECT_EQ(events("ElofizetoMent(fg)"), std::vector<std::string>{"warning: " + text});
    EXPECT_EQ(count("bankszla = '1170000012345678'"), 3);
}

TEST_F(SubscriberTest, WritesNeedRightTwoAtLevelOne) {
    // Neither "00010002" nor "00010003" carries the right the fixture grants. One save and two
    // status changes give three identical refusals.
    tlv::S().AUSER.jog = "00010002";
    SubscriberForm f = person();
    EditorState st = editorStateFor(f);
    EXPECT_FALSE(PARTMENT(st, f));
    ASSERT_FALSE(data::SQL("INSERT INTO subs (id, name, aktiv) VALUES (5, 'X', 'U')").NetErr());
    EXPECT_FALSE(STATUSCSEREL(5, "A", ""));
    tlv::S().AUSER.jog = "00010003";
    EXPECT_FALSE(STATUSCSEREL(5, "M", ""));
    EXPECT_EQ(notes.messages(),
              std::vector<std::string>(3, "Önnek nincs jogosultsága, erre a funkcióra!"));
    EXPECT_EQ(count("aktiv = 'U'"), 1);
}

// Each refusal of the status dialog has its own message and title.
TEST_F(SubscriberTest, StatusDialogRefusals) {
    ASSERT_FALSE(data::SQL("INSERT INTO subs (id, name, tipus, adoszam, aktiv, bankszla) VALUES "
                           "(1, 'Cég adószám nélkül', 'CÉG', '', 'U', ''), "
                           "(2, 'Ismeretlen Kft.', 'CÉG', '99999999-2-17', 'U', ''), "
                           "(3, 'Kiss Anna', 'MAGÁNSZEMÉLY', '', 'S', '1170000012345678'), "
                           "(4, 'Nagy Béla', 'MAGÁNSZEMÉLY', '', 'A', '1170000012345678')")
                     .NetErr());
    // The refusals cover an empty id, an unknown id, a company without a tax number, and a company
    // whose tax number the fake does not know.
    struct {
        const char* id;
        const char* message;
        const char* title;
    } refusals[] = {
        {"", "Válaszd ki az ügyfelet!", "!"},
        {"77", "Nem taláom az ügyfél rekordot!", "Hiba!"},
        {"1",
         "CÉG vagy INTÉZMÉNY csak akkor állítható, ha van adószáma. Előbb, kérem pótolni az "
         "adószámot!",
         "Hiba!"},
        {"2", "Hibás adószám. Nem lehet státuszt cserélni ameddig nem kerül javításra!",
         "Információ"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.id);
        notes.clear();
        EXPECT_FALSE(statusChangeSubject(c.id));
        ASSERT_EQ(notes.messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(notes.entries().back().title, c.title);
    }
    // Only the unknown tax number queries the authority, leaving one warning #2 event.
    EXPECT_EQ(events("PartMent").size(), 1u);  // the unknown number: warning #2

    // An open debt case keeps "A" away; another status is still allowed.
    ASSERT_FALSE(data::SQL("CREATE TABLE IF NOT EXISTS recuperations (id INT AUTO_INCREMENT "
                           "PRIMARY KEY, sub_id INT, status VARCHAR(30))")
                     .NetErr());
    ASSERT_FALSE(
        data::SQL("INSERT INTO recuperations (sub_id, status) VALUES (3, 'atadva')").NetErr());
    auto subject = statusChangeSubject("3");
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->aktiv, "S");
    notes.clear();
    EXPECT_FALSE(STATUSCSEREL(3, "A", subject->bankszla));
    EXPECT_EQ(notes.entries().back().title, "* * * Nem történt módosítás! * * *");
    EXPECT_EQ(count("id = 3 AND aktiv = 'S'"), 1);
    EXPECT_TRUE(STATUSCSEREL(3, "M", subject->bankszla));
    EXPECT_EQ(count("id = 3 AND aktiv = 'M'"), 1);

    // Settled case: "A" is set, the shared account is named.
    ASSERT_FALSE(data::SQL("UPDATE recuperations SET status = 'behajtva'").NetErr());
    notes.clear();
    EXPECT_TRUE(STATUSCSEREL(3, "A", subject->bankszla));
    ASSERT_FALSE(data::SQL("DROP TABLE recuperations").NetErr());
    EXPECT_EQ(count("id = 3 AND aktiv = 'A'"), 1);
    EXPECT_EQ(events("StatusCserel(fg)"),
              std::vector<std::string>{
                  "warning: Ellenőrzés: Státusz A-ra váltáskor. Az előfizető "
                  "bankszámlaszámával megegyező számlaszámok a következő ügyfeleknél fordulnak "
                  "elő: 4. Kérem ellenőrizze, hogy így helyes-e."});

    // The installed check replaces the table.
    setOpenDebtCheck([](long long id) { return id == 4; });
    EXPECT_FALSE(STATUSCSEREL(4, "A", ""));
    EXPECT_TRUE(STATUSCSEREL(4, "L", ""));
}

TEST_F(SubscriberTest, LookupsAndReferences) {
    ASSERT_FALSE(data::SQL("INSERT INTO subs (id, name, name2, city_id, kerulet, street_id, "
                           "hazszam, epulet, hrsz, hsz, tipus, fizmod, tel, bankszla, adoszam) "
                           "VALUES (12, 'Mészáros & Fia Bt.', 'Iroda', 2, '', 2, 5, 'B', "
                           "'1234/5', '5 B 1234/5', 'CÉG', 'CSEKK', '74/123456', '', "
                           "'13572468-2-17')")
                     .NetErr());
    // UGYFELADAT returns 14 fields. The first two are the postcode with the town and the street
    // with the house number.
    EXPECT_EQ(UGYFELADAT("12"),
              (std::vector<std::string>{"7150 Bonyhád", "Fő tér 5 B 1234/5", "12",
                                        "Mészáros & Fia Bt.", "Iroda", "7150", "Bonyhád",
                                        "Fő tér", "5 B 1234/5", "CÉG", "CSEKK", "74/123456", "",
                                        "13572468-2-17"}));
    // An id that is not numeric, or empty, gives 14 empty strings instead of a query.
    EXPECT_EQ(UGYFELADAT("1x"), std::vector<std::string>(14));
    EXPECT_EQ(UGYFELADAT(""), std::vector<std::string>(14));
    // ELOFIZETOCIM returns 15 fields. It splits the street into name and type and gives the house
    // parts one by one.
    EXPECT_EQ(ELOFIZETOCIM("12"),
              (std::vector<std::string>{"12", "Mészáros & Fia Bt.", "Iroda", "7150", "",
                                        "Bonyhád", "Fő", "tér", "5 B 1234/5", "5", "B", "", "",
                                        "", "1234/5"}));
    // The summary joins the name and the address with " • ". An empty id gives "".
    EXPECT_EQ(GETSUBRECORD("12"), "Mészáros & Fia Bt. • Bonyhád, Fő tér 5 B 1234/5");
    EXPECT_EQ(GETSUBRECORD(""), "");

    auto form = loadSubscriber("12");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->cityText, "7150 Bonyhád");
    // The delivery value comes from the town row. The billing cycle was not inserted and reads
    // back "Havi".
    EXPECT_EQ(form->cityDelivery, "Kihordo");
    EXPECT_EQ(form->billingCycle, "Havi");
    EXPECT_FALSE(loadSubscriber("99"));

    // Towns, streets and banks used by a subscriber are refused with their own messages. Town 1 is
    // unused, so it gives "".
    EXPECT_EQ(registers::deleteRefusal("cities", "2"),
              "A települést előfizető címe használja, nem törölhető!");
    EXPECT_EQ(registers::deleteRefusal("streets", "2"),
              "Az utcát előfizető címe használja, nem törölhető!");
    EXPECT_EQ(registers::deleteRefusal("cities", "1"), "");
    ASSERT_FALSE(data::SQL("UPDATE subs SET bank_id = 3").NetErr());
    EXPECT_EQ(registers::deleteRefusal("banks", "3"), "A bankot előfizető használja, nem törölhető!");

    // The numbers register names the subscriber of a number and finds it by name.
    ASSERT_FALSE(data::SQL("INSERT INTO phones (telszam, sub_id) VALUES ('74411222', 12), "
                           "('74411333', NULL)")
                     .NetErr());
    // The numbers list, filtered by a name part, returns only the number whose subscriber matches.
    // The number with no subscriber is left out.
    auto phones = data::SQL(registers::phoneListStatement("", "Mészáros"));
    ASSERT_EQ(phones.LastRec(), 1);
    EXPECT_EQ(phones.FieldGet("name").trimmed(), "Mészáros & Fia Bt.");
    ASSERT_FALSE(data::SQL("DELETE FROM phones").NetErr());

    // The desk finds by name part or by id; a percent sign is only itself.
    auto found = [](const std::string& name, const std::string& id) {
        SearchFields f;
        f.name = name;
        f.id = id;
        return runSearch(f).rows.size();
    };
    EXPECT_EQ(found("fia", ""), 1u);
    EXPECT_EQ(found("", "12"), 1u);
    // A percent sign is matched literally, and no name contains one.
    EXPECT_EQ(found("%", ""), 0u);
}

TEST_F(SubscriberTest, FolderFromTheNumericIdOnly) {
    // Ids are padded to six digits, and longer ids keep all their digits. A zero or negative id
    // gives no folder.
    auto dir = subscriberFolder(42);
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, home.path() / "subs" / "000042");
    EXPECT_TRUE(std::filesystem::is_directory(*dir));
    EXPECT_EQ(subscriberFolder(1234567)->filename(), "1234567");
    EXPECT_FALSE(subscriberFolder(0));
    EXPECT_FALSE(subscriberFolder(-3));
}

// Every check of the form runs before the tax authority is asked: a company with a valid
// tax number and a faulty account is refused without a request and without being told
// "saved" first. The account takes digits only.
TEST_F(SubscriberTest, FormChecksComeBeforeTheTaxpayerQuery) {
    // The nameless taxpayer would produce the "saved" box if the query ran. Its absence shows the
    // query was never reached.
    addTaxpayer("11112222", "");  // answered without a name: the "saved" box
    const std::string refusal = "A bankszámlaszám 16 vagy 24 számból állhat! Nem történt mentés!";
    // A 20-digit account, a hyphen, a space and a letter are each refused by the 16-or-24-digit
    // rule.
    for (const char* account :
         {"11700000123456781234", "11700000-1234567", "1170000012345 78", "1170000012345678x"}) {
        SCOPED_TRACE(account);
        notes.clear();
        SubscriberForm f = company("11112222-2-17");
        f.bankszla = account;
        EditorState st = editorStateFor(f);
        EXPECT_FALSE(PARTMENT(st, f));
        EXPECT_EQ(notes.messages(), std::vector<std::string>{refusal});
    }
    EXPECT_TRUE(requestsTo(kQueryV2).empty());
    EXPECT_TRUE(events("PartMent").empty());
    EXPECT_EQ(count(), 0);
}

// The query's boxes say the data are saved: they come only after the row is stored, and
// not at all when the write fails.
TEST_F(SubscriberTest, TaxpayerBoxesOnlyAfterTheRowIsStored) {
    // Here the form passes its checks, so the query is sent once and logs its warning. The boxes
    // that follow a query are still not shown, because the write fails.
    addTaxpayer("11112222", "");
    SubscriberForm f = company("11112222-2-17");
    f.name = std::string(41, 'x');  // longer than the column: the server refuses the row
    EditorState st = editorStateFor(f);
    EXPECT_FALSE(PARTMENT(st, f));
    ASSERT_EQ(notes.messages().size(), 1u) << testing::PrintToString(notes.messages());
    EXPECT_EQ(notes.messages()[0].rfind("Sikertelen mentés!\n", 0), 0u);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(requestsTo(kQueryV2).size(), 1u);  // asked; the warning is in the event log
    EXPECT_EQ(events("PartMent").size(), 1u);
}

// A failing tax-number check is logged to run.log in the log folder, nowhere above it.
TEST_F(SubscriberTest, TaxCheckFailureGoesToTheRunLog) {
    tlv::S().AUSER.usernev = "kovacs";
    // A window callback that throws is caught. The check returns Unchanged and shows a box titled
    // with error code #1.
    EditorState st = editorStateFor(person());
    EXPECT_EQ(CHECKTAXNUMBERFROMNAV(
                  st, 1, "24681353-2-17",
                  [](const std::string&) -> void { throw std::runtime_error("nincs válasz"); }),
              TaxFieldState::Unchanged);
    ASSERT_EQ(notes.entries().back().title, "Hibakód: #1");
    // The log is Windows-1250 text: its plain-ASCII parts are compared.
    const std::string log = testsupport::readFile(tlv::sqlLogPath("run.log"));
    EXPECT_NE(log.find("* * * ERROR * * * Hib"), std::string::npos) << log;
    EXPECT_NE(log.find("CheckTaxNumberFromNav(24681353-2-17): nincs v"), std::string::npos) << log;
    // The log path stays inside the log folder. A "../" name creates nothing above it.
    EXPECT_EQ(tlv::sqlLogPath("run.log").parent_path(), tlv::logDir());
    EXPECT_FALSE(std::filesystem::exists(tlv::sqlLogPath("../run.log")));
}

// The link breaks after the server stored the new subscriber but before the program heard
// it: the clerk reads the "check first" text with the id the row got, nothing of the
// follow-up runs (folder, location editor), and the editor refuses a second save that
// would store a second subscriber.
TEST_F(SubscriberTest, ASaveWhoseCommitWasCutOffIsNeverSavedAgain) {
    // The cutter relays the main connection so the link can break after the server has stored the
    // row.
    testsupport::CommitCutter cutter;
    ASSERT_TRUE(cutter.connectMain(db().name()));
    SubscriberForm f = person();
    EditorState st = editorStateFor(f);
    EXPECT_FALSE(PARTMENT(st, f));
    EXPECT_TRUE(cutter.cut());
    // The editor state records the unknown outcome. This is what makes the second save below
    // refuse before anything is sent.
    EXPECT_TRUE(st.outcomeUnknown);
    EXPECT_EQ(f.id, "");
    EXPECT_TRUE(prefills.empty());
    EXPECT_FALSE(std::filesystem::exists(home.path() / "subs"));
    // The id in the message must equal the row the server actually stored.
    const std::string stored = db().conn().scalar("SELECT MAX(id) FROM subs").value_or("");
    ASSERT_EQ(notes.messages().size(), 1u);
    const std::string told = notes.messages()[0];
    EXPECT_EQ(told.rfind(data::kUnitUnknownOutcomeText, 0), 0u) << told;
    EXPECT_NE(told.find("az új ügyfél kódja: " + stored + "."), std::string::npos) << told;

    notes.clear();
    EXPECT_FALSE(PARTMENT(st, f));  // "Mentés" again: refused, nothing sent
    ASSERT_EQ(notes.messages().size(), 1u);
    EXPECT_EQ(notes.messages()[0].rfind(data::kUnitUnknownOutcomeText, 0), 0u);
    // The refused second save leaves exactly one stored subscriber.
    EXPECT_EQ(db().conn().scalar("SELECT COUNT(*) FROM subs"), "1");  // stored, once
}

// A position text longer than the location's field is not cut silently: the editor's note
// names it whole, and a save never truncates it on the way.
TEST_F(SubscriberTest, LongLocationPrefillIsShownToTheClerk) {
    LocationPrefill p;
    p.detail = "A 2 3 7";
    // The notice is empty while the detail fits in 14 characters. Its text names the whole value
    // once the detail is longer.
    EXPECT_EQ(prefillNotice(p), "");
    p.detail = "B/2 10 12 1234/56";  // 17 characters
    EXPECT_EQ(prefillNotice(p),
              "Az előfizető címkiegészítése (B/2 10 12 1234/56) hosszabb 14 karakternél, a "
              "\"Helyr/Oszl szám\" mezőbe csak az eleje fért be. Kérem ellenőrizze, és írja be "
              "röviden!");
    p.detail = "Épület ÁÉ 1 ő";  // 14 characters, more bytes
    EXPECT_EQ(prefillNotice(p), "");

    ASSERT_FALSE(data::SQL("INSERT INTO subs (id, name) VALUES (5, 'Kiss Anna')").NetErr());
    const long long locations =
        data::SQL("SELECT COUNT(*) AS n FROM provlocations").FieldGet("n").toInt();
    setCurrentSubscriber("5");
    // The location editor itself refuses an oszlop over 14 characters, and the location count
    // stays the same.
    ui::Record rec = newLocationRecord(nullptr);
    rec["city_id"] = "1";
    rec["street_id"] = "1";
    rec["hsz"] = "3";
    rec["oszlop"] = "B/2 10 12 1234/56";
    EXPECT_FALSE(HELYMENT("", rec).ok);
    EXPECT_EQ(notes.messages(),
              std::vector<std::string>{"A \"Helyr/Oszl szám\" legfeljebb 14 karakter lehet!"});
    EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM provlocations").FieldGet("n").toInt(),
              locations);
}

}  // namespace
