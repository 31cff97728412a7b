/*
 * Tests the login side of the session: the salted password hash against a fixed vector, the order
 * of the password rules, JOGOSULT and the menu checks over AUSER fields, braced-list splitting,
 * and, on a test database, system texts, LOGINSTART with password age, name case and blank fields,
 * the LDEV flag, changePassword and a once-only warning about a MyISAM table. Database tests empty
 * users, rendszer and system_events in SetUp, register one server entry and call SZERVERINFO(0) to
 * load users before LOGINSTART. LOGINSTART calls its callback when a password change is due, and a
 * false return from it ends in Aborted.
 */
#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/hashing.h"
#include "common/session.h"
#include "common/workdir.h"
#include "data/sql.h"
#include "session/login.h"
#include "session/rights.h"
#include "session/system_params.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

namespace {

// A fixed salt lets the expected digest and the hashes that addUser stores be known in advance;
// the same value is set as CSALT in the database fixture.
const char* kSalt = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";

// The input keeps its surrounding spaces and accented letters, so any change to trimming or to the
// byte encoding before hashing changes the digest.
TEST(PasswordHash, MatchesAnIndependentlyComputedVector) {
    // openssl dgst -sha512 -hmac over the Windows-1250 bytes of the password
    EXPECT_EQ(tlv::SHA512SALT("  Árvíztűrő1 ", kSalt),
              "46f6be823fa3d58a93aa84eab88ae13a219cec11de82896fc7c01585556e64fd4b66a5b83050841e"
              "cfa7b48681b4a890560282d7238c631bf4dd41fc36f8d0ed");
}

// Each password breaks at most the first failing rule, checked in order length, digit, capital,
// lowercase: "abcdefg12" passes length and digit and stops at capitals. The accented all-capital
// word fails only the lowercase rule, so accented letters are classified by case as well.
TEST(PasswordRules, AreCheckedInTheirOrder) {
    struct Case {
        const char* pw;
        const char* msg;
    } cases[] = {
        {"Abc1234", "Az új jelszó rövidebb mint 8 karakter, adjon meg hosszabbat!"},
        {"abcdefgh", "A jelszónak számot is kell tartalmaznia!"},
        {"abcdefg12", "A jelszónak nagybetűt is kell tartalmaznia!"},
        {"ABCDEFG1", "A jelszónak kisbetűt is kell tartalmaznia!"},
        {"ÁRVÍZTŰRŐ1", "A jelszónak kisbetűt is kell tartalmaznia!"},
        {"Abcdefg1", ""},
        {"Árvíztűrő1", ""},
        {"árvíztűrŐ1", ""},  // an accented capital counts as a capital
    };
    for (const auto& c : cases) EXPECT_EQ(session::passwordRuleMessage(c.pw), c.msg) << c.pw;
}

// ComputerName is set in lowercase while user() defaults the machine to uppercase, so the rights
// tests show that the machine names are compared without regard to case.
class Rights : public ::testing::Test {
  protected:
    ui::RecordingNotifier rec;
    testsupport::TempWorkDir home;
    void SetUp() override {
        tlv::resetSession();
        tlv::InstallSettings::set("ComputerName", "kassza1");
    }
    // Replaces the whole AUSER record: id, name, an empty third field, machine, right string and
    // admin flag.
    void user(const std::string& jog, const std::string& gep = "KASSZA1", int admin = 0,
              const std::string& nev = "kata") {
        tlv::S().AUSER = {"7", nev, "", gep, jog, admin};
    }
};

TEST_F(Rights, LevelsAndRefusals) {
    // Level 3 comes back together with the refusal message; JOGOSULT(1) returns 1 on this string
    // and shows nothing.
    user("00110023");
    EXPECT_EQ(session::JOGOSULT(1), 1);  // computer name compared without letter case
    EXPECT_EQ(session::JOGOSULT(2, true), 3);
    EXPECT_EQ(rec.messages(),
              std::vector<std::string>{"Önnek nincs jogosultsága, erre a funkcióra!"});

    rec.clear();
    // A right string too short to hold right 2 gives level 0 and no message.
    user("0011");
    EXPECT_EQ(session::JOGOSULT(2, true), 0);
    EXPECT_TRUE(rec.messages().empty());

    // On a machine other than the user's, a right that was allowed above comes back as 3, and the
    // message names the machine as stored in ComputerName, in lowercase.
    user("00110023", "PENZTAR2");
    EXPECT_EQ(session::JOGOSULT(1, true), 3);
    EXPECT_EQ(rec.messages().back(),
              "Ezen a gépen [ kassza1 ] ! Önnek nincs jogosultsága, erre a funkcióra!");
}

// allowRight1 turns the three levels into true, false with one refusal, and false with nothing
// shown; the message count staying at 1 proves the unset case is silent.
TEST_F(Rights, MenuConditions) {
    user("00110021");
    EXPECT_TRUE(session::allowRight1());
    user("00130021");  // forbidden: refusal shown
    EXPECT_FALSE(session::allowRight1());
    EXPECT_EQ(rec.messages().size(), 1u);
    user("001");  // unset: nothing happens, nothing shown
    EXPECT_FALSE(session::allowRight1());
    EXPECT_EQ(rec.messages().size(), 1u);

    // The name "admin" passes even with the flag at 0, the flag passes any name, and only the case
    // with neither adds the administrator-only message.
    user("", "", 0, "admin");
    EXPECT_TRUE(session::allowAdministrator());
    user("", "", 1, "feri");
    EXPECT_TRUE(session::allowAdministrator());
    user("", "", 0, "feri");
    EXPECT_FALSE(session::allowAdministrator());
    EXPECT_EQ(rec.messages().back(), "Ezt a funkciót csak a rendszergazda használhatja!");
}

// Every bar splits, so an empty part between bars or before the first bar is kept, while an empty
// part after the last bar is dropped; "{}" gives an empty list, and text without braces gives an
// empty optional instead of a list.
TEST(BracedLists, SplitAtEveryBar) {
    using L = std::vector<std::string>;
    EXPECT_EQ(session::splitBracedList("{a|b|c}"), (L{"a", "b", "c"}));
    EXPECT_EQ(session::splitBracedList("{a||b}"), (L{"a", "", "b"}));
    EXPECT_EQ(session::splitBracedList("{a|}"), (L{"a"}));
    EXPECT_EQ(session::splitBracedList("{|a}"), (L{"", "a"}));
    EXPECT_EQ(session::splitBracedList("{}"), (L{}));
    EXPECT_FALSE(session::splitBracedList("a|b"));
}

class LoginDb : public testsupport::DbTest {
  protected:
    ui::RecordingNotifier rec;
    testsupport::TempWorkDir home;
    // CSALT must equal the salt used by addUser, or no stored hash matches and every login fails;
    // the loaded user list is emptied as well, so each test sees only the users it loads.
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(testsupport::freshSessionOn(db()));
        tlv::S().CSALT = kSalt;
        auto& c = db().conn();
        c.exec("DELETE FROM users");
        c.exec("DELETE FROM rendszer");
        c.exec("DELETE FROM system_events");
        session::loginState().users.clear();
    }
    // Dropping the connections keeps the next test from reusing one opened against this database.
    void TearDown() override { data::resetConnections(); }
    // pwUpdate is pasted into the statement unquoted, so it can be an SQL expression such as
    // CURDATE() or a DATE_SUB; empty becomes NULL. Every user gets the same hashed password,
    // rights "00110021", enabled 1 and admin 0.
    void addUser(const std::string& nev, const std::string& pwUpdate) {
        std::string upd = pwUpdate.empty() ? "NULL" : pwUpdate;
        ASSERT_TRUE(
            db().conn().exec("INSERT INTO users (usernev, jelszo, jog, gepnev, enabled, admin, "
                             "pw_update) VALUES ('" +
                             nev + "', '" + tlv::SHA512SALT("Titok1234", kSalt) +
                             "', '00110021', '', 1, 0, " + upd + ")"))
            << db().conn().errorText();
    }
    // Registers one server entry that points at the test database with the Main credentials;
    // SZERVERINFO(0) then loads loginState().users from it, which the size checks below depend on.
    void loadUsers() {
        const data::Credentials main = data::credentials(data::Family::Main);
        session::loginState().servers = {
            {"1", "Teszt", main.server, db().name(), main.user, main.password}};
        session::SZERVERINFO(0);
    }
};

// Two group-1 rows share a key and the later one is returned; the group-2 row is ignored, and a
// missing key gives an empty string.
TEST_F(LoginDb, SystemTextTakesTheNewestRowAndCompanyDataFillsCegtomb) {
    auto& c = db().conn();
    c.exec(
        "INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1,'T_Tipus','{régi}'),"
        "(1,'T_Tipus','{Magán|Cég}'),(2,'T_Tipus','{más csoport}'),(1,'CegNev','Kovács ''Kft''')");
    EXPECT_EQ(session::GETSYSTEMTEXT(1, "T_Tipus"), "{Magán|Cég}");
    EXPECT_EQ(session::GETSYSTEMTEXT(1, "Nincs"), "");
    EXPECT_EQ(session::GETSYSTEMTEXTTOARRAY(1, "T_Tipus"),
              (std::vector<std::string>{"Magán", "Cég"}));
    c.exec("INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1,'T_Bank','OTP|K&H')");
    // A value without braces gives an empty optional and exactly one message that names the key.
    EXPECT_FALSE(session::GETSYSTEMTEXTTOARRAY(1, "T_Bank"));
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_NE(rec.messages()[0].find("A rendszertábla T_Bank értékei nem \"{}\" jelek"),
              std::string::npos);
    // The SQL literal doubles each apostrophe, so CEGTOMB holds single ones; six entries come back
    // although CegNev is the only company key among the rows.
    session::SQLTOMBTOLT("1");
    ASSERT_EQ(tlv::S().CEGTOMB.size(), 6u);
    EXPECT_EQ(tlv::S().CEGTOMB[0], "Kovács 'Kft'");
}

// With the 90-day limit: 85 days warns that 5 days remain and does not call the changer; 90 days
// warns with 0 days and then forces the change, calling the changer once; a NULL date asks for the
// initial change; 200 days is not loaded at all.
TEST_F(LoginDb, PasswordAgeRules) {
    addUser("kata85", "DATE_SUB(CURDATE(), INTERVAL 85 DAY)");
    addUser("kata90", "DATE_SUB(CURDATE(), INTERVAL 90 DAY)");
    addUser("uj", "");
    addUser("regi200", "DATE_SUB(CURDATE(), INTERVAL 200 DAY)");
    loadUsers();
    ASSERT_EQ(session::loginState().users.size(), 3u);  // the 200-day user cannot log in at all

    int changes = 0;
    // The changer reads AUSER.id, so LOGINSTART must set the user before it calls back; it counts
    // its calls and marks the password as changed today.
    auto changer = [&] {
        ++changes;
        db().conn().exec("UPDATE users SET pw_update=CURDATE() WHERE id=" + tlv::S().AUSER.id);
        return true;
    };
    const std::string warn5 =
        "Jelszava 5 nap múlva lejár. Kérem, ne felejtse el megváltoztatni!\r\n(Admin menü / Jelszó "
        "módosítás)";
    EXPECT_EQ(session::LOGINSTART("kata85", "Titok1234", changer), session::LoginResult::Ok);
    EXPECT_EQ(rec.messages(), std::vector<std::string>{warn5});
    EXPECT_EQ(changes, 0);
    // A successful login stamps last_login and writes one Login event carrying the user's name.
    EXPECT_EQ(db().conn().scalar(
                  "SELECT COUNT(*) FROM users WHERE usernev='kata85' AND last_login IS NOT NULL"),
              "1");
    EXPECT_EQ(db().conn().scalar("SELECT CONCAT(modul,'/',msg,'/',user) FROM system_events"),
              "Login/Bejelentkezés/kata85");

    rec.clear();
    EXPECT_EQ(session::LOGINSTART("kata90", "Titok1234", changer), session::LoginResult::Ok);
    ASSERT_EQ(rec.messages().size(), 2u);
    // rfind at position 0 checks only that the message starts with this text.
    EXPECT_EQ(rec.messages()[0].rfind("Jelszava 0 nap múlva lejár.", 0), 0u);
    EXPECT_EQ(
        rec.messages()[1],
        "A jelszavad meg kell változtatni!\r\n(Több mint 90 napja változtattad meg utoljára!)");
    EXPECT_EQ(changes, 1);

    rec.clear();
    EXPECT_EQ(session::LOGINSTART("uj", "Titok1234", [] { return false; }),
              session::LoginResult::Aborted);
    std::vector<ui::RecordingNotifier::Entry> boxes;
    // Only entries of kind "message" are counted, as the recorder keeps other kinds too; the
    // aborted login leaves last_login unset.
    for (const auto& e : rec.entries())
        if (e.kind == "message") boxes.push_back(e);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Üdvözöllek a Telvario programban!");
    EXPECT_EQ(boxes[0].text, "A kezdeti jelszavad meg kell változtatni!");
    EXPECT_EQ(db().conn().scalar(
                  "SELECT COUNT(*) FROM users WHERE usernev='uj' AND last_login IS NOT NULL"),
              "0");

    rec.clear();
    EXPECT_EQ(session::LOGINSTART("regi200", "Titok1234", changer), session::LoginResult::Failed);
    EXPECT_EQ(rec.messages(), std::vector<std::string>{"Sikertelen belépés!"});
}

TEST_F(LoginDb, WrongNameCaseOrPasswordFailsAndLeavesTheUserUnset) {
    addUser("kata", "CURDATE()");
    loadUsers();
    tlv::S().AUSER = {};
    // Names are matched with their letter case and passwords exactly; after either failure AUSER
    // stays empty.
    for (auto [name, pw] : {std::pair{"Kata", "Titok1234"}, std::pair{"kata", "titok1234"}}) {
        rec.clear();
        EXPECT_EQ(session::LOGINSTART(name, pw, nullptr), session::LoginResult::Failed);
        EXPECT_EQ(rec.messages(), std::vector<std::string>{"Sikertelen belépés!"});
        EXPECT_TRUE(tlv::S().AUSER.empty());
    }
    // A name or password of spaces only is reported as missing, so both fields are checked trimmed
    // before any lookup.
    EXPECT_EQ(session::LOGINSTART(" ", "x", nullptr), session::LoginResult::EmptyName);
    EXPECT_EQ(session::LOGINSTART("kata", "  ", nullptr), session::LoginResult::EmptyPassword);
    // With CSALT cleared, the right password no longer hashes to the stored value and the login
    // fails.
    tlv::S().CSALT.clear();
    EXPECT_EQ(session::LOGINSTART("kata", "Titok1234", nullptr), session::LoginResult::Failed);
}

TEST_F(LoginDb, TestEnvironmentUnlessProductionDatabase) {
    // The data layer selects a database listed in other letter case as the same one, so
    // "Kordex_Prod" is the production database too: never a test session on it.
    testsupport::HeldPort nobody(false);
    // The production name matches regardless of case and surrounding spaces, but a longer name
    // that only starts with it still counts as a test database.
    for (auto [dbname, dev] : {std::pair{"kordex_prod", false}, std::pair{"Kordex_Prod", false},
                               std::pair{" KORDEX_PROD ", false}, std::pair{"kordex_demo", true},
                               std::pair{"kordex_prod2", true}}) {
        session::loginState().servers = {{"1", "X", nobody.server(), dbname, "u", "p"}};
        session::SZERVERINFO(0);  // refused port: only the flag matters here
        EXPECT_EQ(tlv::S().LDEV, dev) << dbname;
    }
}

TEST_F(LoginDb, PasswordChangeWritesHashAndDate) {
    addUser("kata", "DATE_SUB(CURDATE(), INTERVAL 95 DAY)");
    loadUsers();
    // The change is dated by the program's clock: compared on that side, never with the
    // server's CURDATE(), which may already be tomorrow.
    const std::string before = data::Date::today().iso();
    // The callback changes the password inside the login, which then ends as Ok.
    ASSERT_EQ(session::LOGINSTART(
                  "kata", "Titok1234",
                  [] { return session::changePassword("Titok1234", "Ujjelszo9", "Ujjelszo9"); }),
              session::LoginResult::Ok);
    const std::string after = data::Date::today().iso();
    const std::string stored =
        db().conn().scalar("SELECT pw_update FROM users WHERE usernev='kata'").value_or("");
    // Taking the date both before and after the login lets the check pass when the run crosses
    // midnight.
    EXPECT_TRUE(stored == before || stored == after) << stored;
    // The in-memory user also carries the new hash, not only the table.
    EXPECT_EQ(tlv::S().AUSER.jelszo, tlv::SHA512SALT("Ujjelszo9", kSalt));
    EXPECT_TRUE(rec.saw("A jelszó meg lett változtatva!"));
    rec.clear();
    // Wrong old password, mismatched confirmation, and a new password equal to the old one except
    // for spaces each give one message, in that order, so the comparison with the old password
    // ignores surrounding spaces.
    EXPECT_FALSE(session::changePassword("rossz", "Abcdefg1", "Abcdefg1"));
    EXPECT_FALSE(session::changePassword("Ujjelszo9", "Abcdefg1", "Abcdefg2"));
    EXPECT_FALSE(session::changePassword("Ujjelszo9", " Ujjelszo9", "Ujjelszo9 "));
    EXPECT_EQ(rec.messages(),
              (std::vector<std::string>{
                  "Hibás a régi jelszó!", "Az új jelszót másodszor rosszul adta meg!",
                  "Az új jelszó nem lehet ugyanaz mint a régi!\r\nKérlek válassz újat!"}));
}

// A ledger table on MyISAM: logging in works, and the administrator finds one open warning
// in the event log naming the table, however many times anyone logs in; once it is marked
// resolved and the table is still wrong, the next login opens a new one.
TEST_F(LoginDb, AMoneyTableWithoutTransactionsIsWarnedOnceInTheEventLog) {
    auto& c = db().conn();
    ASSERT_TRUE(c.exec("ALTER TABLE cities_for_invoices ENGINE=MyISAM"));
    // The destructor switches the engine back even when an ASSERT ends the test early, so later
    // tests find the table as before.
    struct Restore {
        data::Connection& c;
        ~Restore() { c.exec("ALTER TABLE cities_for_invoices ENGINE=InnoDB"); }
    } restore{c};
    addUser("kata", "CURDATE()");
    loadUsers();
    auto warnings = [&] {
        return c
            .scalar(
                "SELECT COUNT(*) FROM system_events WHERE `type`='warning' AND "
                "resolved IS NULL AND msg LIKE '%cities_for_invoices: nem InnoDB (MyISAM)%'")
            .value_or("");
    };
    // Two logins still leave one open warning, so an open one is not written again.
    for (int login = 1; login <= 2; ++login) {
        EXPECT_EQ(session::LOGINSTART("kata", "Titok1234", nullptr), session::LoginResult::Ok);
        EXPECT_EQ(warnings(), "1") << login << ". belépés";
    }
    // Marks every event row resolved; the next login finds no open warning for the table and
    // writes a fresh one, so the count of open ones is 1 again.
    ASSERT_TRUE(c.exec("UPDATE system_events SET resolved=NOW(), resolver='admin'"));
    EXPECT_EQ(session::LOGINSTART("kata", "Titok1234", nullptr), session::LoginResult::Ok);
    EXPECT_EQ(warnings(), "1");
    EXPECT_TRUE(rec.messages().empty());  // the clerk at the desk is not the one to act
}

}  // namespace
