// Login step 11: the main window opens the customer desk under its strip with the desk's
// title and test banner; the desk's alert check drives the alert picture, and a double
// click in the alert window selects the subscriber on the desk.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "app/main_window.h"
#include "common/session.h"
#include "data/sql.h"
#include "session/screens/events_alert_window.h"
#include "subscribers/screens/desk_window.h"
#include "subscribers/subscriber.h"
#include "tests/support/test_db.h"
#include "ui/grid_widget.h"

namespace {

class DeskInMainWindow : public testsupport::SessionTest {
  protected:
    DeskInMainWindow()
        : SessionTest({"subs", "cities", "streets", "system_events", "subs_searchhistories"}) {}
    void SetUp() override {
        SessionTest::SetUp();
        for (const char* sql :
             {"INSERT INTO cities (id, name) VALUES (1, 'Szekszárd')",
              "INSERT INTO streets (id, name) VALUES (1, 'Fő utca')",
              "INSERT INTO subs (id, name, city_id, street_id, hsz, aktiv) VALUES "
              "(7, 'Teszt Elek', 1, 1, '1', 'A'), (8, 'Próba Pál', 1, 1, '2', 'A')"})
            ASSERT_FALSE(data::SQL(sql).NetErr()) << sql;
        tlv::S().AUSER.usernev = "kovacs";
        tlv::S().AUSER.jog = "00010001";
        tlv::S().LDEV = true;
    }
};

TEST_F(DeskInMainWindow, OpensWithTitleBannerAndTakesOverTheAlertCheck) {
    app::MainWindow w;
    ASSERT_EQ(w.desk(), nullptr);
    w.openDesk();
    ASSERT_NE(w.desk(), nullptr);
    EXPECT_EQ(w.desk()->grid()->model().rowCount(), 2);
    EXPECT_EQ(w.devLabel()->text().left(56).toStdString(),
              "* * * Teszt környezet! * * * Teszt környezet! * * * :: ");
    const std::string title = w.windowTitle().toStdString();
    EXPECT_NE(title.find(" Adatbázis: " + db().name() + " Felhasználó: kovacs  - ["),
              std::string::npos)
        << title;
    EXPECT_NE(title.find("; NAV:"), std::string::npos);
    EXPECT_FALSE(notes.alertShown);
    EXPECT_TRUE(subscribers::timerMayRun(false));
    EXPECT_FALSE(subscribers::timerMayRun(true));

    ASSERT_FALSE(data::SQL("INSERT INTO system_events (modul, msg, sub_id, `type`, `user`) VALUES "
                           "('Teszt', 'Nézd meg!', '8', 'warning', 'kovacs')")
                     .NetErr());
    w.desk()->EVENTS_ALERT();
    EXPECT_TRUE(notes.alertShown);

    session::WinEventsAlert alerts(&w);
    ASSERT_EQ(alerts.grid()->model().rowCount(), 1);
    alerts.grid()->setCurrentCell(0, 0);
    alerts.ONDBCLICK_EVENTGRID();
    EXPECT_EQ(subscribers::currentSubscriber(), "8");
    EXPECT_EQ(w.desk()->field("sId")->text(), "8");

    w.closeDesk();
    EXPECT_EQ(w.desk(), nullptr);
    EXPECT_TRUE(w.devLabel()->text().isEmpty());
}

}  // namespace
