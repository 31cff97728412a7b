/*
 * Tests the user register end to end against a test database. It covers the packed rights string,
 * the stale-password mark, the administrator re-check, the gate in front of the register, the grid
 * fill, deleting and re-enabling users, saving new and edited users, the windows that drive these
 * rules, and the migration that makes login names unique. The Users fixture fixes the salt and
 * empties users and system_events before each test. Its helpers add users with a backdated
 * pw_update, put one in the session as logged in, read the event log as one string and try a real
 * login.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "common/hashing.h"
#include "common/session.h"
#include "data/migrations.h"
#include "data/sql.h"
#include "session/login.h"
#include "session/screens/rights_window.h"
#include "session/screens/sudo_password_window.h"
#include "session/screens/user_editor_window.h"
#include "session/screens/users_window.h"
#include "session/sudo.h"
#include "session/users.h"
#include "tests/support/test_db.h"
#include "ui/grid_model.h"
#include "ui/grid_widget.h"
#include "ui/recording_notifier.h"

namespace {

const char* kSalt = "9a8b7c6d5e4f30211203f4e5d6c7b8a99a8b7c6d5e4f30211203f4e5d6c7b8a9";

// Each right takes four characters: the third is the right's number and the fourth its level. So
// 0011 is right 1 at level 1, 0023 is right 2 at level 3, and 0031 is right 3 at level 1. A right
// past the string's end, or a non-digit level, reads as 0.
TEST(RightsString, LevelsReadAndBuilt) {
    EXPECT_EQ(session::rightLevel("00110023", 1), 1);
    EXPECT_EQ(session::rightLevel("00110023", 2), 3);
    EXPECT_EQ(session::rightLevel("0011", 2), 0);
    EXPECT_EQ(session::rightLevel("001x", 1), 0);
    // Level 0 (or any unknown digit) is offered as "Jogosult" and saved as 1.
    EXPECT_EQ(session::rightsString({0, 2}), "00110022");
    EXPECT_EQ(session::rightsString({3, 7}), "00130021");
    // Rights the editor does not list survive an edit.
    EXPECT_EQ(session::rightsString({2, 1}, "001100230031"), "001200210031");
}

// The boundary is 200 days: 199 is still unmarked and 200 is marked. A user who never set a
// password is marked whatever the age.
TEST(UserGrid, StaleMarkFollowsTheLoginListsLimit) {
    struct Case {
        bool never;
        long long age;
        const char* mark;
    } cases[] = {
        {true, 0, "X"}, {false, 199, "-"}, {false, 200, "X"}, {false, 201, "X"}, {false, 0, "-"}};
    for (const auto& c : cases) EXPECT_EQ(session::staleMark(c.never, c.age), c.mark) << c.age;
}

// The focused row of a grid model, for the delete helper.
class ModelRows : public data::GridRows {
  public:
    // Holds a reference, so the model must outlive this adapter.
    explicit ModelRows(ui::GridModel& m) : m_(m) {}
    // One-based, like every row number this adapter takes. Tests set it directly to move the
    // focus.
    int current = 0;
    int rowCount() const override { return m_.rowCount(); }
    int currentRow() const override { return current; }
    // Both row and column are one-based here and shifted down by one for the model's zero-based
    // cell.
    std::string cell(int row, int column) const override { return m_.cell(row - 1, column - 1); }
    void removeRow(int row) override { m_.removeRow(row - 1); }
    // Selecting only moves current; the column argument is ignored.
    void selectRow(int row, int) override { current = row; }
    void focus() override {}

  private:
    ui::GridModel& m_;
};

class Users : public testsupport::DbTest {
  protected:
    ui::RecordingNotifier rec;
    testsupport::TempWorkDir home;
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(testsupport::freshSessionOn(db()));
        // The same kSalt as add uses, so the hashes the helper stores match what the code computes
        // from a typed password.
        tlv::S().CSALT = kSalt;
        auto& c = db().conn();
        c.exec("DELETE FROM users");
        c.exec("DELETE FROM system_events");
        // Empties the cached login user list so users from an earlier test are not seen.
        session::loginState().users.clear();
    }
    void TearDown() override { data::resetConnections(); }

    // Adds a user; pwAge < 0 leaves pw_update empty. Returns its id.
    std::string add(const std::string& nev, int pwAge, int admin = 0, int enabled = 1) {
        // For example, pwAge 201 gives DATE_SUB(CURDATE(), INTERVAL 201 DAY), a password set 201
        // days ago. A negative age stores NULL, as for a user who never set one. Every added user
        // gets the password Titok1234 and the rights 00110021.
        std::string upd =
            pwAge < 0 ? "NULL" : "DATE_SUB(CURDATE(), INTERVAL " + std::to_string(pwAge) + " DAY)";
        EXPECT_TRUE(db().conn().exec(
            "INSERT INTO users (usernev, jelszo, jog, enabled, admin, pw_update) VALUES ('" + nev +
            "', '" + tlv::SHA512SALT("Titok1234", kSalt) + "', '00110021', " +
            std::to_string(enabled) + ", " + std::to_string(admin) + ", " + upd + ")"))
            << db().conn().errorText();
        // LAST_INSERT_ID on the same connection yields the id of the row just inserted.
        return sc("SELECT LAST_INSERT_ID()");
    }
    // An empty result becomes "?", so a missing row makes a comparison fail instead of throwing.
    std::string sc(const std::string& q) { return db().conn().scalar(q).value_or("?"); }
    void logIn(const std::string& id) {
        std::string nev = sc("SELECT usernev FROM users WHERE id=" + id);
        int admin = std::stoi(sc("SELECT admin FROM users WHERE id=" + id));
        // Reads admin from the stored row at the time of the call, so a later change to the row is
        // not reflected in the session user.
        tlv::S().AUSER = {id, nev, tlv::SHA512SALT("Titok1234", kSalt), "", "00110021", admin};
    }
    std::string events() {
        // Gives every event as modul/msg in id order, one per line, or an empty string when there
        // are none. A whole log can then be compared at once.
        return sc(
            "SELECT IFNULL(GROUP_CONCAT(CONCAT(modul,'/',msg) ORDER BY id SEPARATOR '\n'),'') "
            "FROM system_events");
    }
    std::string count(const std::string& where) {
        return sc("SELECT COUNT(*) FROM users WHERE " + where);
    }
    // Returns -1 when no row holds that id.
    int rowOf(const ui::GridModel& g, const std::string& id) {
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.cell(r, 0) == id) return r;
        return -1;
    }
    // Points the login at one server entry for the test database and runs the real login with the
    // shared password. The callback stands in for the forced password change: it counts the call
    // and sets pw_update to today so the login can go on.
    bool canLogIn(const std::string& nev, int* forcedChanges) {
        const data::Credentials main = data::credentials(data::Family::Main);
        session::loginState().servers = {
            {"1", "Teszt", main.server, db().name(), main.user, main.password}};
        session::SZERVERINFO(0);
        return session::LOGINSTART(nev, "Titok1234", [&] {
                   ++*forcedChanges;
                   db().conn().exec("UPDATE users SET pw_update=CURDATE() WHERE id=" +
                                    tlv::S().AUSER.id);
                   return true;
               }) == session::LoginResult::Ok;
    }
};

TEST_F(Users, SudoCheckAcceptsOnlyAnAdministratorsOwnPassword) {
    // The user named admin is stored with admin=0, yet its case below expects to pass.
    std::string boss = add("fonok", 5, 1), kata = add("kata", 5), builtin = add("admin", 5, 0);
    struct Case {
        std::string id;
        const char* typed;
        bool passes;
        const char* message;  // "" for none
    } cases[] = {
        {boss, " Titok1234 ", true, ""},  // trimmed as the hash is taken
        {boss, "titok1234", false, "Hibás jelszót adott meg!"},
        {kata, "Titok1234", false, ""},  // not an administrator: refused without a word
        {kata, "rossz", false, ""},
        {builtin, "Titok1234", true, ""},
    };
    for (const auto& c : cases) {
        rec.clear();
        logIn(c.id);
        tlv::S().LSUDO = true;  // a stale success must not survive a failed check
        EXPECT_EQ(session::sudoCheck(c.typed), c.passes) << c.id << " " << c.typed;
        EXPECT_EQ(tlv::S().LSUDO, c.passes);
        // A message is expected only for an administrator who typed a wrong password; a
        // non-administrator gets none.
        EXPECT_EQ(rec.messages(),
                  *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    // The stored flag decides: an administrator demoted since login is refused.
    logIn(boss);
    // The session user still carries admin=1 from logIn here.
    db().conn().exec("UPDATE users SET admin=0 WHERE id=" + boss);
    EXPECT_FALSE(session::sudoCheck("Titok1234"));
}

TEST_F(Users, RegisterOpensOnlyForAnAdministratorAfterTheRecheck) {
    std::string boss = add("fonok", 5, 1), kata = add("kata", 5);
    int rechecks = 0;
    // recheck(ok) builds a callback that counts its calls and sets LSUDO to ok, standing in for
    // the password prompt.
    auto recheck = [&](bool ok) {
        return [&, ok] {
            ++rechecks;
            tlv::S().LSUDO = ok;
        };
    };
    logIn(kata);
    // A non-administrator is turned away before the recheck runs, so the count stays 0.
    EXPECT_FALSE(session::usersAccess(recheck(true)));
    EXPECT_EQ(rechecks, 0);
    EXPECT_EQ(rec.messages(),
              std::vector<std::string>{"Ezt a funkciót csak a rendszergazda használhatja!"});

    logIn(boss);
    // A failed recheck opens nothing and logs no event.
    EXPECT_FALSE(session::usersAccess(recheck(false)));
    EXPECT_EQ(events(), "");
    EXPECT_TRUE(session::usersAccess(recheck(true)));
    // Two rechecks, one per administrator call; the non-administrator call never reached its
    // recheck.
    EXPECT_EQ(rechecks, 2);
    EXPECT_EQ(events(), "Users/Felhasználók karbantartása ablak betöltése");

    // The register's actions check for themselves too.
    logIn(kata);
    session::UserRecord u{"", "uj", "Titok1234", "", "", "", "", "00110021", true, false};
    EXPECT_FALSE(session::saveUser(u));
    EXPECT_EQ(count("usernev='uj'"), "0");
}

TEST_F(Users, GridRowsMarkOldPasswordsAndDisabledUsers) {
    // Four users: an administrator at 10 days, a disabled user at 201, one at 199, and one who
    // never set a password.
    std::string adm = add("admin", 10, 1), old = add("kata", 201, 0, 0), fresh = add("bea", 199),
                never = add("uj", -1);
    db().conn().exec(
        "UPDATE users SET last_login='2024-03-05 08:15:00', teljesnev='Kovács Béla' "
        "WHERE id=" +
        adm);
    ui::GridModel g;
    EXPECT_EQ(g.rowCount(), 0);
    // fillUserGrid returns the grid row of the id it is given.
    int sel = session::fillUserGrid(g, old);
    ASSERT_EQ(g.rowCount(), 4);
    ASSERT_EQ(g.columnCount(), 10);
    EXPECT_EQ(g.columns()[6].title, ">90 napja");
    EXPECT_EQ(g.cell(sel, 0), old);
    // Ordered by login name.
    EXPECT_EQ(g.cell(0, 1), "admin");
    EXPECT_EQ(g.row(rowOf(g, adm)),
              (std::vector<std::string>{adm, "admin", "-", "Kovács Béla", g.cell(0, 4), "X", "-",
                                        "admin", "2024.03.05 08:15:00", g.cell(0, 9)}));
    EXPECT_NE(g.cell(rowOf(g, adm), 4), "-");  // modositva comes from the database
    // A disabled user's name gets the " (tiltott)" suffix.
    EXPECT_EQ(g.cell(rowOf(g, old), 1), "kata (tiltott)");
    EXPECT_EQ(g.cell(rowOf(g, old), 6), "X");
    EXPECT_EQ(g.cell(rowOf(g, fresh), 6), "-");
    // Never having set a password marks the user just as 201 days does. Columns 8 and 9 show "-"
    // for a user with no login.
    EXPECT_EQ(g.cell(rowOf(g, never), 6), "X");
    EXPECT_EQ(g.cell(rowOf(g, never), 9), "-");
    EXPECT_EQ(g.cell(rowOf(g, never), 8), "-");
    // The "Admin" column, and only it, is red; every other column is blue.
    const auto& sz = tlv::S();
    // Compares only the three colour channels.
    auto same = [](const tlv::Rgb& a, const tlv::Rgb& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    };
    // The colours are checked on the administrator's row, column by column.
    for (int c = 0; c < g.columnCount(); ++c) {
        auto fg = g.colors(rowOf(g, adm), c).fg;
        ASSERT_TRUE(fg) << g.columns()[c].title;
        const bool admin = g.columns()[c].title == "Admin";
        EXPECT_TRUE(same(*fg, admin ? sz.SZIN_PIROS : sz.SZIN_KEK)) << g.columns()[c].title;
    }
}

TEST_F(Users, DeleteRefusesTheStoredAdminAndNamesTheDeletedUser) {
    // The built-in administrator is stored disabled, so its name cell carries the suffix.
    std::string adm = add("admin", 10, 1, 0), anna = add("anna", 5), bela = add("bela", 5);
    logIn(add("fonok", 5, 1));
    ui::GridModel g;
    session::fillUserGrid(g);
    ModelRows rows(g);

    // Disabled, its cell reads "admin (tiltott)": still the built-in administrator.
    rows.current = rowOf(g, adm) + 1;
    ASSERT_EQ(g.cell(rows.current - 1, 1), "admin (tiltott)");
    // Refused before any question is asked.
    EXPECT_FALSE(session::deleteUser(rows));
    EXPECT_EQ(rec.messages(), std::vector<std::string>{"Admin nem törölhető!"});
    EXPECT_TRUE(rec.questions().empty());
    EXPECT_EQ(count("id=" + adm), "1");

    rows.current = rowOf(g, anna) + 1;
    EXPECT_FALSE(session::deleteUser(rows));  // the clerk answers no
    EXPECT_EQ(count("id=" + anna), "1");
    EXPECT_EQ(events(), "");

    rec.answer(true);
    EXPECT_TRUE(session::deleteUser(rows));
    // The question is "Törlöd: " followed by the id, two spaces, the name and a question mark.
    EXPECT_EQ(rec.questions().back(), "Törlöd: " + anna + "  anna?");
    EXPECT_EQ(count("id=" + anna), "0");
    EXPECT_EQ(g.cell(rows.current - 1, 0), bela);  // the next row took its place
    EXPECT_EQ(events(), "Felhasználók/Felhasználó törlés! Neve: anna");
}

TEST_F(Users, AllowLoginAgainBackdatesThePasswordSoTheNextLoginForcesAChange) {
    // At 201 days the user is past the login list's limit.
    std::string kata = add("kata", 201);
    int changes = 0;
    EXPECT_FALSE(canLogIn("kata", &changes));  // out of the login list
    logIn(add("fonok", 5, 1));

    // The recorder answers no until answer(true) is called, so pw_update is left at 201 days.
    EXPECT_FALSE(session::allowLoginAgain(kata, "kata"));  // answered no
    EXPECT_EQ(count("id=" + kata + " AND pw_update=DATE_SUB(CURDATE(), INTERVAL 201 DAY)"), "1");
    EXPECT_EQ(events(), "");

    rec.answer(true);
    EXPECT_TRUE(session::allowLoginAgain(kata, "kata"));
    EXPECT_EQ(rec.questions().back(),
              "A felhasználó már több mint 100 napja nem lépett be.\r\nEngedélyezi a felhasználó "
              "bejelentkezését?\r\nEngedélyezés után a felhasználónak 5 napja van, hogy belépjen.");
    EXPECT_EQ(
        rec.messages().back(),
        "A felhasználónak 5 napja van, hogy belépjen. Belépés után jelszót kell módosítania.");
    // After a yes, pw_update moves to 95 days back. That matches the promised 5 days, and 95 is
    // under the 200-day mark, so the grid shows "-".
    EXPECT_EQ(count("id=" + kata + " AND pw_update=DATE_SUB(CURDATE(), INTERVAL 95 DAY)"), "1");
    EXPECT_EQ(events(),
              "Users/100 napon túl belépett (kata) felhasználó bejelentkezésének engedélyezése.");

    ui::GridModel g;
    EXPECT_EQ(g.cell(session::fillUserGrid(g, kata), 6), "-");
    EXPECT_TRUE(canLogIn("kata", &changes));
    // The login went through once and forced exactly one password change.
    EXPECT_EQ(changes, 1);
}

TEST_F(Users, NewUserIsStoredWithoutPasswordDateAndMustChangeItFirst) {
    logIn(add("fonok", 5, 1));
    // The name and password carry surrounding blanks, which the save trims.
    session::UserRecord u{"",         " Kis Éva ", " Titok1234 ", "Kis Éva", "12",
                          "eva@x.hu", "KASSZA1",   "00110023",    true,      false};

    // Each required field is blanked in turn through a pointer to member. Each attempt is refused
    // with the same message.
    for (auto blank :
         {&session::UserRecord::usernev, &session::UserRecord::jelszo, &session::UserRecord::jog}) {
        session::UserRecord b = u;
        b.*blank = "  ";
        rec.clear();
        EXPECT_FALSE(session::saveUser(b));
        EXPECT_EQ(rec.messages(),
                  std::vector<std::string>{"A név, jelszó, jogok mezők nem lehetnek üresek!"});
    }
    // Only the administrator added in this test remains.
    EXPECT_EQ(count("1"), "1");

    ASSERT_TRUE(session::saveUser(u));
    ASSERT_FALSE(u.id.empty());
    // A new user is stored with no password date. The grid therefore marks it and the first login
    // forces a change.
    EXPECT_EQ(count("id=" + u.id +
                    " AND usernev='Kis Éva' AND pw_update IS NULL AND enabled=1 "
                    "AND admin=0 AND jog='00110023' AND jelszo='" +
                    tlv::SHA512SALT("Titok1234", kSalt) + "'"),
              "1");
    // Creating a user logs a rights event with the new rights string.
    EXPECT_EQ(events(), "Jogosultság/Jogosultság változtatás: Kis Éva Új jogosultság: 00110023");
    ui::GridModel g;
    EXPECT_EQ(g.cell(session::fillUserGrid(g, u.id), 6), "X");

    int changes = 0;
    EXPECT_TRUE(canLogIn("Kis Éva", &changes));
    EXPECT_EQ(changes, 1);
}

TEST_F(Users, DuplicateNamesAndFailedSavesWriteNothing) {
    std::string kata = add("kata", 5);
    logIn(add("fonok", 5, 1));
    // "KATA " counts as taken by kata, so the name check ignores case and trailing blanks.
    for (const char* nev : {"kata", "KATA ", "fonok"}) {
        rec.clear();
        session::UserRecord u{"", nev, "Titok1234", "", "", "", "", "00110021", true, false};
        EXPECT_FALSE(session::saveUser(u)) << nev;
        ASSERT_EQ(rec.messages().size(), 1u);
        EXPECT_EQ(rec.messages()[0].rfind("Ilyen nevű felhasználó már van: ", 0), 0u);
    }
    // Only the two users added above exist.
    EXPECT_EQ(count("1"), "2");

    // Editing keeps the password, may not take another user's name.
    auto edited = session::loadUser(kata);
    ASSERT_TRUE(edited);
    edited->teljesnev = "Nagy Kata";
    edited->jog = "00120023";
    edited->jelszo = "Masik999";  // ignored in edit mode
    EXPECT_TRUE(session::saveUser(*edited));
    EXPECT_EQ(count("id=" + kata + " AND teljesnev='Nagy Kata' AND jog='00120023' AND jelszo='" +
                    tlv::SHA512SALT("Titok1234", kSalt) + "'"),
              "1");
    // Renaming onto another user's name is refused and stores nothing.
    edited->usernev = "fonok";
    EXPECT_FALSE(session::saveUser(*edited));
    EXPECT_EQ(count("usernev='fonok'"), "1");

    // A failed write: false, no event, row unchanged (the editor stays open on false).
    db().conn().exec("DELETE FROM system_events");
    edited = session::loadUser(kata);
    // 150 characters, longer than the column, so the database refuses the update.
    edited->teljesnev = std::string(150, 'x');  // longer than the column
    rec.clear();
    EXPECT_FALSE(session::saveUser(*edited));
    EXPECT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(events(), "");
    EXPECT_EQ(count("id=" + kata + " AND teljesnev='Nagy Kata'"), "1");
}

TEST_F(Users, WindowsDriveTheSameRules) {
    std::string boss = add("fonok", 5, 1), kata = add("kata", 201);
    logIn(boss);

    session::SudoPassword sudo;
    sudo.passwordEdit()->setText("Titok1234");
    // On success the window sets LSUDO and clears the typed password.
    sudo.onMehet();
    EXPECT_TRUE(tlv::S().LSUDO);
    EXPECT_TRUE(sudo.passwordEdit()->text().isEmpty());

    session::RightsWindow rights("0011", "kata");
    EXPECT_EQ(rights.windowTitle().toStdString(), "Jogosultságok beállítása: kata");
    // A right missing from the string is offered at level 1.
    EXPECT_EQ(rights.chosenLevel(2), 1);  // unset shows as "Jogosult"
    rights.choose(2, 3);
    rights.onMentem();
    EXPECT_EQ(rights.result(), "00110023");

    // A refused save keeps the editor open with what was typed.
    session::UserEditorWindow fresh("", "");
    EXPECT_EQ(fresh.windowTitle().toStdString(), "Új tétel");
    EXPECT_EQ(fresh.objectName().toStdString(), "Form1");
    EXPECT_EQ(fresh.field(3)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(fresh.field(8)->isEnabled());  // rights only through "Jogok..."
    EXPECT_NE(fresh.findChild<QPushButton*>("Button_Jogok"), nullptr);
    fresh.field(2)->setText("kata");
    fresh.field(3)->setText("Titok1234");
    fresh.setRights("00110021");
    // The name kata is taken, so the dialog stays rejected and keeps what was typed.
    fresh.onOk();
    EXPECT_EQ(fresh.result(), QDialog::Rejected);
    EXPECT_EQ(fresh.field(2)->text().toStdString(), "kata");
    fresh.field(2)->setText("zoli");
    fresh.enabledBox()->setChecked(true);
    fresh.onOk();
    EXPECT_EQ(fresh.result(), QDialog::Accepted);
    EXPECT_EQ(count("usernev='zoli' AND enabled=1 AND pw_update IS NULL"), "1");
    EXPECT_EQ(count("usernev='zoli' AND id='" + fresh.saved().id + "'"), "1");

    // The second argument is the stale mark: with "X" the editor offers the allow-login button,
    // with "-" it offers none.
    session::UserEditorWindow old(kata, "X");
    EXPECT_EQ(old.windowTitle().toStdString(), "Módosít");
    EXPECT_EQ(old.field(1)->text().toStdString(), kata);
    EXPECT_FALSE(old.field(2)->isEnabled());
    EXPECT_TRUE(old.field(3)->isHidden());  // the password is changed elsewhere
    EXPECT_EQ(old.field(2)->text().toStdString(), "kata");
    ASSERT_NE(old.belephetButton(), nullptr);
    EXPECT_EQ(session::UserEditorWindow(kata, "-").belephetButton(), nullptr);

    session::UsersWindow users;
    // Three users: the administrator, kata, and zoli just saved through the editor.
    EXPECT_EQ(users.grid()->model().rowCount(), 3);
}

// Two administrators save the same new login name at once: both looked the name up before
// either wrote. The unique key lets one row through; the other gets the "already exists"
// message, not a second user of that name whom nobody could log in as.
TEST_F(Users, TwoAdministratorsSavingTheSameNameAtOnceStoreOneRow) {
    logIn(add("fonok", 5, 1));
    // The other workstation stores the name between this one's look-up and its write.
    bool raced = false;
    // On the first INSERT into users, the same name in other capitals is stored first, as another
    // workstation would do. The unique key then refuses the program's row.
    data::setStatementObserver([&](data::Family, std::string_view sql) {
        if (raced || sql.rfind("INSERT INTO", 0) != 0 || sql.find("users") == sql.npos) return;
        raced = true;
        EXPECT_TRUE(
            db().conn().exec("INSERT INTO users (usernev, jog) VALUES ('Kis Éva', '00110021')"))
            << db().conn().errorText();
    });
    session::UserRecord u{"", "kis éva", "Titok1234", "", "", "", "", "00110023", true, false};
    rec.clear();
    const bool saved = session::saveUser(u);
    data::setStatementObserver(nullptr);
    EXPECT_TRUE(raced);
    EXPECT_FALSE(saved);
    EXPECT_EQ(rec.messages(), std::vector<std::string>{"Ilyen nevű felhasználó már van: kis éva! "
                                                       "Válasszon másik nevet."});
    EXPECT_EQ(count("usernev='Kis Éva'"), "1");
    // No row carries the rights of the refused save.
    EXPECT_EQ(count("jog='00110023'"), "0");
    EXPECT_EQ(events(), "");  // no rights event for a user that was not stored

    // Renaming into a name taken meanwhile: refused the same way.
    const std::string bea = add("bea", 5);
    auto edited = session::loadUser(bea);
    ASSERT_TRUE(edited);
    edited->usernev = "zoli";
    raced = false;
    // On the rename's UPDATE, ZOLI is inserted first, so the rename collides on the unique key.
    data::setStatementObserver([&](data::Family, std::string_view sql) {
        if (raced || sql.rfind("UPDATE users", 0) != 0) return;
        raced = true;
        EXPECT_TRUE(db().conn().exec("INSERT INTO users (usernev) VALUES ('ZOLI')"));
    });
    rec.clear();
    EXPECT_FALSE(session::saveUser(*edited));
    data::setStatementObserver(nullptr);
    EXPECT_EQ(rec.messages(), std::vector<std::string>{"Ilyen nevű felhasználó már van: zoli! "
                                                       "Válasszon másik nevet."});
    EXPECT_EQ(count("usernev='bea' AND id=" + bea), "1");
}

// An operator's database whose users share a login name: the migration names every row of
// each shared name and stops; once they are mended it goes through and the name is unique.
TEST(UsersMigration, SharedLoginNamesAreNamedBeforeTheKeyIsAdded) {
    testsupport::TestDatabase db(false);
    ASSERT_TRUE(db.ok()) << db.error();
    std::vector<data::SqlFile> before, all = data::builtinMigrations();
    // Only the migrations numbered below 1140 are applied first, so 1140 meets the duplicate rows
    // below.
    for (const auto& f : all)
        if (f.number < 1140) before.push_back(f);
    ASSERT_TRUE(data::migrate(db.conn(), before).ok);
    // Two groups share a name: kata with "KATA ", and admin with Admin and admin. bea stands
    // alone.
    ASSERT_TRUE(
        db.conn().exec("INSERT INTO users (id, usernev) VALUES (1, 'kata'), (2, 'admin'), "
                       "(3, 'bea'), (4, 'KATA '), (5, 'Admin'), (6, 'admin')"));

    data::MigrationResult r = data::migrate(db.conn(), all);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedFile, "1140_users_login_name_unique.sql");
    // The message names each shared name once per row with its id, counts the groups, and tells
    // how to rerun.
    EXPECT_EQ(r.error,
              "Több felhasználó viseli ugyanazt a belépési nevet (2 név): \"kata\" (1) = "
              "\"KATA \" (4), \"admin\" (2) = \"Admin\" (5) = \"admin\" (6). Nevezze át vagy "
              "törölje a fölöslegeseket, majd futtassa újra: tlv-db migrate");
    EXPECT_EQ(db.conn().scalar("SELECT COUNT(*) FROM users"), "6");  // nothing changed

    // Renaming id 4 to kata4 and deleting ids 5 and 6 leaves every name unique.
    ASSERT_TRUE(db.conn().exec("UPDATE users SET usernev = CONCAT('kata', id) WHERE id = 4"));
    ASSERT_TRUE(db.conn().exec("DELETE FROM users WHERE id IN (5, 6)"));
    r = data::migrate(db.conn(), all);
    EXPECT_TRUE(r.ok) << r.error;
    // With the key in place, "Bea " clashes with bea even though the case and the trailing blank
    // differ.
    EXPECT_FALSE(db.conn().exec("INSERT INTO users (usernev) VALUES ('Bea ')"));
}

}  // namespace
