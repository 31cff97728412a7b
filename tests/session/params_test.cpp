// System parameters: the company keys on a fresh table, verbatim values, secret masking, the
// parameter screen and its editor, the information panel and the title after the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>

#include "common/logs.h"
#include "common/session.h"
#include "data/sql.h"
#include "session/screens/info_ceg_adatok_window.h"
#include "session/screens/rendszer_window.h"
#include "session/system_params.h"
#include "session/system_params_screen.h"
#include "tests/support/test_db.h"
#include "ui/clipboard.h"
#include "ui/grid_widget.h"
#include "ui/recording_notifier.h"

namespace {

// Only rendszer and system_events are listed for the session setup; the user name "admin" set in
// SetUp makes adminRecheck pass without asking unless the flag is set.
class Params : public testsupport::SessionTest {
  protected:
    Params() : SessionTest({"rendszer", "system_events"}) {}
    void SetUp() override {
        SessionTest::SetUp();
        tlv::S().AUSER.usernev = "admin";
    }
    // where is pasted as raw SQL; the count comes back as text.
    static std::string count(const std::string& where) {
        return data::SQL("SELECT COUNT(*) AS n FROM rendszer WHERE " + where).FieldGet("n").str();
    }
    // Joins the keys in the order loadParams returned them, which lets the tests compare that
    // order too.
    static std::string keysOf(const std::vector<session::ParamRow>& rows) {
        std::string s;
        for (const auto& r : rows) s += (s.empty() ? "" : ",") + r.azonositonev;
        return s;
    }
};

}  // namespace

// Loading group 1 from an empty table inserts the eight company keys with empty values, and later
// loads add none; group 2 gets no defaults.
TEST_F(Params, GroupOneOnAnEmptyTableGetsTheEightKeysOnce) {
    const std::string eight =
        "CegNev,CegCim,CegAdoSzam,CegBankSzla,CegEmail,CegTel,SzamlaSzam,BizSzam";
    EXPECT_TRUE(session::loadParams(2).empty());  // another group stays empty
    EXPECT_EQ(count("1"), "0");

    EXPECT_EQ(keysOf(session::loadParams(1)), eight);
    EXPECT_EQ(keysOf(session::loadParams(1)), eight);  // not again
    // With group 1 already filled, ensureGroupOneKeys reports false and the count stays 8.
    EXPECT_FALSE(session::ensureGroupOneKeys());
    EXPECT_EQ(count("Csoport=1"), "8");
    EXPECT_EQ(count("Csoport=1 AND Ertek=''"), "8");

    // A group 1 that has any row is left alone, even without the company keys.
    ASSERT_FALSE(data::SQL("DELETE FROM rendszer").NetErr());
    ASSERT_FALSE(data::SQL("INSERT INTO rendszer (Csoport, Azonositonev, Ertek) "
                           "VALUES (1, 'TelefonAfa', '27')")
                     .NetErr());
    EXPECT_EQ(keysOf(session::loadParams(1)), "TelefonAfa");
    EXPECT_TRUE(notes.messages().empty());
}

TEST_F(Params, ValuesAreStoredAsTypedAndTheTitleFollowsTheCompanyName) {
    tlv::S().PROGNEV = "Dorvik Telvario 4.0.1";
    auto rows = session::loadParams(1);
    ASSERT_EQ(rows.size(), 8u);
    // The first row is CegNev, the first of the eight keys; its id is kept to read Leiras back.
    const long long cegNev = rows[0].id;

    // The editor writes what the clerk typed: apostrophes, quotes, backslashes, accents.
    session::WRend editor(1, rows[0]);
    EXPECT_EQ(editor.statusBar()->text().toStdString(), "     Módosítás");
    editor.valueEdit()->setText("Kovács 'Kft'");
    editor.descriptionEdit()->setText("A cég \"neve\" \\ hosszan");
    editor.onMentem();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(session::GETSYSTEMTEXT(1, "CegNev"), "Kovács 'Kft'");
    EXPECT_EQ(data::SQL(data::sqlf("SELECT Leiras FROM rendszer WHERE id=?", cegNev))
                  .FieldGet("Leiras")
                  .trimmed(),
              "A cég \"neve\" \\ hosszan");

    // A new row with a quote in its key.
    ASSERT_TRUE(session::saveParam(1, 0, "T_Tipus'x", "{Magán|Cég}", ""));
    EXPECT_EQ(session::GETSYSTEMTEXT(1, "T_Tipus'x"), "{Magán|Cég}");

    // After the screen: CEGTOMB reloaded and the main window retitled.
    EXPECT_EQ(session::reloadCompanyData(), "Dorvik Telvario 4.0.1          [ Kovács 'Kft' ]");
    EXPECT_EQ(tlv::S().CEGTOMB.at(0), "Kovács 'Kft'");
}

TEST_F(Params, MissingFieldsKeepTheEditorOpenAndWriteNothing) {
    struct Case {
        const char *name, *value, *message;
    } cases[] = {
        {"", "x", "Hiányzó azonosító!"},
        {"  ", "x", "Hiányzó azonosító!"},
        {"Kulcs", "", "Hiányzó érték!"},
        {"Kulcs", "   ", "Hiányzó érték!"},
    };
    // A name or value of spaces only counts as missing; each case leaves the editor not accepted
    // and gives one note titled "Hiba", and no row is written in any case.
    for (const auto& c : cases) {
        notes.clear();
        session::WRend editor(2, {});
        EXPECT_EQ(editor.statusBar()->text().toStdString(), "     Új felvitel");
        editor.nameEdit()->setText(c.name);
        editor.valueEdit()->setText(c.value);
        editor.onMentem();
        EXPECT_NE(editor.result(), QDialog::Accepted) << c.message;
        ASSERT_EQ(notes.entries().size(), 1u);
        EXPECT_EQ(notes.entries()[0].text, c.message);
        EXPECT_EQ(notes.entries()[0].title, "Hiba");
    }
    EXPECT_EQ(count("1"), "0");
}

TEST_F(Params, SecretsAreMaskedInTheGridButEditableAndNeverLogged) {
    struct Case {
        const char* key;
        bool secret;
    } cases[] = {{"NavTeszt_Password", true},    {"HfcSmartConnPassWord", true},
                 {"Nav_SignKey", true},          {"NavTeszt_KeyExchange", true},
                 {"Nav_UserName", false},        {"PasswordHint", false},
                 {"TicketingPostPassword", true}};
    // "PasswordHint" is not secret while "TicketingPostPassword" is, so the check is not a plain
    // search for "Password" in the key.
    for (const auto& c : cases) EXPECT_EQ(session::isSecretKey(c.key), c.secret) << c.key;

    const std::string secret = "s3cr'et-Kulcs";
    ASSERT_TRUE(session::saveParam(1, 0, "NavTeszt_Password", secret, "Technikai jelszó"));
    session::RendszerWindow w(1);
    const auto& m = w.grid()->model();
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.cell(0, 2), "NavTeszt_Password");
    // The grid shows kSecretMask in the value column, while currentRow still gives the editor the
    // real value.
    EXPECT_EQ(m.cell(0, 3), session::kSecretMask);
    // The editor gets the real value of the row it edits.
    auto row = w.currentRow();
    ASSERT_TRUE(row);
    session::WRend editor(1, *row);
    EXPECT_EQ(editor.valueEdit()->text().toStdString(), secret);

    // Nothing the screens did put the secret into a log file.
    for (const auto& f : std::filesystem::recursive_directory_iterator(home.path()))
        if (f.is_regular_file()) {
            EXPECT_EQ(testsupport::readFile(f.path()).find("s3cr"), std::string::npos) << f.path();
        }
}

// With no row selected, edit and delete only show their notes.
TEST_F(Params, ScreenButtonsNeedARowAndDeleteAsksFirst) {
    session::RendszerWindow w(2);
    w.onEdit();
    w.onDelete();
    EXPECT_EQ(notes.messages(), (std::vector<std::string>{"Válaszd ki a szerkesztendő sort!",
                                                          "Válaszd ki a törlendő sort!"}));

    ASSERT_TRUE(session::saveParam(2, 0, "BehajtoSzamlaszamUzenet", "Utaljon!", "Üzenet"));
    // fill reloads the grid so the row just saved can be selected; a declined question keeps it,
    // an accepted one deletes it and empties the grid.
    w.fill();
    notes.clear();
    notes.answer(false);
    w.onDelete();
    EXPECT_EQ(notes.questions(),
              std::vector<std::string>{"Biztosan törli a [BehajtoSzamlaszamUzenet] sort ?"});
    EXPECT_EQ(count("Csoport=2"), "1");
    notes.answer(true);
    w.onDelete();
    EXPECT_EQ(count("Csoport=2"), "0");
    EXPECT_EQ(w.grid()->model().rowCount(), 0);
}

TEST_F(Params, TheScreenOpensForLsudoOrAdminAfterTheRecheck) {
    auto& s = tlv::S();
    int rechecks = 0;
    // Each call builds a callback that counts itself and sets LSUDO to its own ok; ok is captured
    // by value, the counter and the session by reference.
    auto recheck = [&](bool ok) {
        return [&, ok] {
            ++rechecks;
            s.LSUDO = ok;
        };
    };
    struct Case {
        const char* name;
        int flag;
        bool recheckOk;
        bool passes, opens;
        int rechecks;
    } cases[] = {
        {"admin", 0, false, true, true, 0},    // "admin" by name: no password asked
        {"fonok", 1, false, false, false, 1},  // the flag asks; a wrong password stops
        {"fonok", 1, true, true, true, 1},
        {"admin", 1, false, false, false, 1},
    };
    for (const auto& c : cases) {
        s.AUSER.usernev = c.name;
        s.AUSER.admin = c.flag;
        s.LSUDO = false;
        rechecks = 0;
        bool passes = session::adminRecheck(recheck(c.recheckOk));
        EXPECT_EQ(passes, c.passes) << c.name << c.flag;
        EXPECT_EQ(rechecks, c.rechecks);
        if (passes) {
            EXPECT_EQ(session::paramsScreenOpens(), c.opens);
        }
    }
    // Two cases pass and open the screen, and each opening writes one "Rendszer" event, so the
    // count is 2.
    EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM system_events WHERE modul='Rendszer' AND "
                        "msg='Rendszer adatok ablak betöltése'")
                  .FieldGet("n")
                  .toInt(),
              2);
}

// Only group-2 rows are listed, sorted by description, so the group-1 CegNev row is absent.
TEST_F(Params, InformationPanelListsGroupTwoByDescriptionAndCopiesARow) {
    ASSERT_TRUE(session::saveParam(2, 0, "WebCim", "https://dorvik-kabel.hu", "Weboldal"));
    ASSERT_TRUE(session::saveParam(2, 0, "Ugyelet", "+36 30 555 0101", "Hibabejelentés éjjel"));
    ASSERT_TRUE(session::saveParam(1, 0, "CegNev", "Dorvik", "Cégnév"));
    session::InfoCegAdatok w;
    const auto& m = w.grid()->model();
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.cell(0, 1), "Hibabejelentés éjjel");
    EXPECT_EQ(m.cell(1, 1), "Weboldal");
    // Activating a row copies its description and value joined by a space, and shows them on two
    // lines.
    w.onRowActivated(1);
    EXPECT_EQ(ui::clipboardText(), "Weboldal https://dorvik-kabel.hu");
    EXPECT_EQ(notes.messages(), std::vector<std::string>{"Weboldal\r\nhttps://dorvik-kabel.hu"});
}
