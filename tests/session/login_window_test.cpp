/*
 * Drives the login and server-list windows against the test database. SetUp writes one user whose
 * hash uses kSalt, saves one server entry for the test database to the server list file and calls
 * prepareServerList; the combo then shows a "Localhost" entry before the saved one. A test selects
 * index 1 with onServerChanged to load the users before calling onLogin. The tests cover a failed
 * and a successful login through the window, Enter in the password field, the password that guards
 * the server editor, masked passwords in its grid, and editing and deleting rows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

#include "common/hashing.h"
#include "common/session.h"
#include "common/workdir.h"
#include "data/sql.h"
#include "session/login.h"
#include "session/screens/login_window.h"
#include "session/screens/server_list_window.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

namespace {

const char* kSalt = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

class LoginWindowTest : public testsupport::DbTest {
protected:
    ui::RecordingNotifier rec;
    testsupport::TempWorkDir home;
    void SetUp() override {
        DbTest::SetUp();
        tlv::resetSession();
        tlv::S().CSALT = kSalt;
        auto& c = db().conn();
        c.exec("DELETE FROM users");
        ASSERT_TRUE(c.exec("INSERT INTO users (usernev, jelszo, jog, pw_update) VALUES ('kata', '" +
                           tlv::SHA512SALT("Titok1234", kSalt) + "', '00110021', CURDATE())"));
        const auto& srv = testsupport::TestServer::get();
        session::ServerListFile::ensureExists();
        // save is expected to return an empty string for the entry to count as stored.
        ASSERT_EQ(session::ServerListFile::save(
                      {"", "Teszt", srv.server, db().name(), srv.user, srv.password}),
                  "");
        session::prepareServerList();
    }
    void TearDown() override { data::resetConnections(); }
};

TEST_F(LoginWindowTest, ChoosingTheServerConnectsAndTheRightPasswordLogsIn) {
    session::LoginWindow w;
    EXPECT_EQ(w.objectName(), "Login");
    ASSERT_EQ(w.serverCombo()->count(), 2);  // "Localhost" and "Teszt", sorted by name
    EXPECT_EQ(w.serverCombo()->itemText(1), "Teszt");
    // Selecting the saved server connects to it and loads its single user.
    w.onServerChanged(1);
    ASSERT_EQ(session::loginState().users.size(), 1u);

    w.nameEdit()->setText("kata");
    w.passwordEdit()->setText("rossz");
    // A failed login clears both fields and leaves the window not logged in.
    w.onLogin();
    EXPECT_FALSE(w.loggedIn());
    EXPECT_TRUE(w.nameEdit()->text().isEmpty());
    EXPECT_TRUE(w.passwordEdit()->text().isEmpty());
    EXPECT_EQ(rec.messages().back(), "Sikertelen belépés!");

    w.nameEdit()->setText("kata");
    w.passwordEdit()->setText("Titok1234");
    w.onLogin();
    EXPECT_TRUE(w.loggedIn());
    EXPECT_EQ(tlv::S().AUSER.usernev, "kata");
}

// Enter in the password field logs in and nothing else: the dialog must not also press
// "Mutasd a jelszót", whose box shows what was typed.
TEST_F(LoginWindowTest, EnterInAFieldOnlyLogsIn) {
    session::LoginWindow w;
    // The window is shown and events are processed so that focus and key handling behave as they
    // would for a user.
    w.show();
    QApplication::processEvents();
    w.onServerChanged(1);
    w.nameEdit()->setText("kata");
    w.passwordEdit()->setText("rossz");
    w.passwordEdit()->setFocus();
    const size_t before = rec.messages().size();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.passwordEdit(), &press);
    QApplication::processEvents();
    // Exactly one new message, the failure, proves that Enter triggered the login and no other
    // button.
    ASSERT_EQ(rec.messages().size(), before + 1);
    EXPECT_EQ(rec.messages().back(), "Sikertelen belépés!");
    EXPECT_FALSE(w.loggedIn());
}

TEST_F(LoginWindowTest, ServerEditorNeedsItsPasswordAndMasksPasswords) {
    // With no stored hash and no password typed, the editor refuses to open.
    EXPECT_FALSE(session::SZERVEREK(nullptr));  // no password typed
    EXPECT_EQ(rec.messages().back(), "Hibás a jelszó!");
    tlv::InstallSettings::set("ServerListPasswordHash", tlv::SHA512SALT("titkosszerver", kSalt));
    tlv::InstallSettings::set("CSALT", kSalt);
    // The typed password is hashed with the CSALT setting and compared with the stored hash;
    // dropping one letter fails.
    EXPECT_TRUE(session::serverEditorPasswordOk("titkosszerver"));
    EXPECT_FALSE(session::serverEditorPasswordOk("titkosszerve"));

    session::ServerListWindow w;
    auto* g = w.grid();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->item(1, 1)->text(), "Teszt");
    // Column 5 shows a fixed mask instead of the stored password.
    EXPECT_EQ(g->item(1, 5)->text(), "********");
    g->setCurrentCell(1, 0);
    // "JAV" overwrites the current row, here row 1, and marks the list as changed.
    w.SZERVER_FEL("JAV", session::ServerEntry{"", "Teszt2", "h:1", "kordex_x", "u", "p"});
    EXPECT_TRUE(w.changed());
    EXPECT_EQ(g->item(1, 1)->text(), "Teszt2");
    // The answer is queued before the delete, so its confirmation returns yes and the first row
    // goes; the question names the row by its name column.
    rec.answer(true);
    g->setCurrentCell(0, 0);
    w.SZERVER_DEL();
    EXPECT_EQ(rec.questions().back(), "Biztosan törli: Localhost ?");
    EXPECT_EQ(g->rowCount(), 1);
}

}  // namespace
