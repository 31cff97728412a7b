// Login step 11: the main window opens the customer desk under its strip with the desk's
// title and test banner; the desk's alert check drives the alert picture, and a double
// click in the alert window selects the subscriber on the desk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/main_window.h"
#include "common/session.h"
#include "data/sql.h"
#include "payments/screens/befiz_window.h"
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

// The desk wired to the money side as the program wires it: the list, the data sheet and
// the invoice-number search follow the ledger.
class DeskFollowsTheMoney : public testsupport::SessionTest {
  protected:
    DeskFollowsTheMoney()
        : SessionTest({"subs", "cities", "streets", "invoices", "invoices_archive",
                       "subs_searchhistories", "system_events"},
                      tlv::fromLocal(2026, 3, 2, 10, 0, 0)) {}
    void SetUp() override {
        SessionTest::SetUp();
        for (const char* sql :
             {"INSERT INTO cities (id, name) VALUES (1, 'Szekszárd')",
              "INSERT INTO streets (id, name) VALUES (1, 'Fő utca')",
              "INSERT INTO subs (id, name, city_id, street_id, hsz, aktiv, nyitoft) VALUES "
              "(7, 'Adós Ádám', 1, 1, '1', 'A', -5000), (8, 'Rendes Rita', 1, 1, '2', 'A', 0)",
              "INSERT INTO invoices (sub_id, jel, biz, datum, db, ft, tipus, storno) VALUES "
              "(7, 'S', '501', '2026-01-31', 1, 700.40, 'SZAMLA', ' '), "
              "(7, 'B', '500', '2026-02-10', 1, 700, 'PTAR', ' ')",
              "INSERT INTO invoices_archive (sub_id, jel, biz, datum, db, ft, tipus, storno) "
              "VALUES (8, 'S', '500', '2025-06-30', 1, 4000, 'SZAMLA', ' ')",
              "DELETE FROM rendszer WHERE Azonositonev = 'BizSzam'",
              "INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, 'BizSzam', '500')"})
            ASSERT_FALSE(data::SQL(sql).NetErr()) << sql;
        tlv::S().AUSER.usernev = "kovacs";
        tlv::S().AUSER.jog = "00010001";
        payments::connectDesk();
    }
    void TearDown() override {
        subscribers::setBalanceTable({});
        subscribers::setInvoiceLookup({});
        subscribers::setDeskBalance({});
        SessionTest::TearDown();
    }
    static int rowOf(subscribers::Pult& desk, const std::string& id) {
        for (int r = 0; r < desk.grid()->model().rowCount(); ++r)
            if (desk.grid()->model().cell(r, 1) == id) return r;
        return -1;
    }
};

// A payment taken at the desk: the subscriber's balance in the "Egyenlegek" list and on the
// data sheet follow at once; the other rows and the selection stay.
TEST_F(DeskFollowsTheMoney, APaymentAtTheDeskRereadsTheSubscribersRowAndSheet) {
    subscribers::Pult desk;
    desk.filterCombo()->setCurrentIndex(subscribers::kEgyenlegek - 1);
    desk.PULTGRID_FILL();
    ASSERT_EQ(desk.grid()->model().rowCount(), 2);
    const int row = rowOf(desk, "7");
    ASSERT_GE(row, 0);
    EXPECT_EQ(desk.grid()->model().cell(row, 6), "-5000");  // -5 000.40 in whole forints
    desk.grid()->setCurrentCell(row, 1);
    EXPECT_EQ(subscribers::currentSubscriber(), "7");
    EXPECT_EQ(desk.sheetValue("Adatlap_Egyenleg")->text().toStdString(), "Hátralék: 5 000 Ft");

    // The clerk takes 2 000 Ft in the payment window the desk's button opens.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<payments::BefizWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->amountBox()->setText("2000");
        w->onOk();
    });
    desk.button("Button_Befizetes")->click();
    EXPECT_TRUE(notes.messages().empty()) << notes.messages().front();
    EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM invoices WHERE jel = 'B' AND sub_id = 7")
                  .FieldGet("n")
                  .toInt(),
              2);

    EXPECT_EQ(desk.grid()->currentRow(), row);
    EXPECT_EQ(desk.grid()->model().cell(row, 6), "-3000");
    EXPECT_EQ(desk.grid()->model().cell(rowOf(desk, "8"), 6), "0");
    EXPECT_EQ(desk.sheetValue("Adatlap_Egyenleg")->text().toStdString(), "Hátralék: 3 000 Ft");

    // Another workstation's payment shows when the row is read again.
    ASSERT_FALSE(data::SQL("INSERT INTO invoices (sub_id, jel, biz, datum, db, ft, tipus, storno) "
                           "VALUES (8, 'B', '900', '2026-03-02', 1, 150.50, 'PTAR', ' ')")
                     .NetErr());
    desk.refreshSubscriberRow("8");
    EXPECT_EQ(desk.grid()->model().cell(rowOf(desk, "8"), 6), "151");
    EXPECT_EQ(desk.grid()->currentRow(), row);
}

// A status change read again: in place under "Összes" (the selection stays); under "Aktív"
// the subscriber leaves the list, the others stay.
TEST_F(DeskFollowsTheMoney, AStatusChangeIsReadAgainUnderTheFilter) {
    subscribers::Pult desk;
    desk.PULTGRID_FILL();
    ASSERT_EQ(desk.grid()->model().rowCount(), 2);
    const int row = rowOf(desk, "7");
    desk.grid()->setCurrentCell(row, 1);
    ASSERT_FALSE(data::SQL("UPDATE subs SET aktiv = 'S' WHERE id = 7").NetErr());
    desk.refreshSubscriberRow("7");
    EXPECT_EQ(desk.grid()->model().cell(row, 0), "S");
    EXPECT_EQ(desk.grid()->currentRow(), row);

    desk.filterCombo()->setCurrentIndex(subscribers::kAktiv - 1);
    ASSERT_FALSE(data::SQL("UPDATE subs SET aktiv = 'A' WHERE id = 7").NetErr());
    desk.PULTGRID_FILL();
    ASSERT_EQ(desk.grid()->model().rowCount(), 2);
    ASSERT_FALSE(data::SQL("UPDATE subs SET aktiv = 'M' WHERE id = 7").NetErr());
    desk.refreshSubscriberRow("7");
    ASSERT_EQ(desk.grid()->model().rowCount(), 1);
    EXPECT_EQ(desk.grid()->model().cell(0, 1), "8");
}

// The invoice-number search finds invoices only, the earlier years' too: a payment that
// carries the same digits is another document.
TEST_F(DeskFollowsTheMoney, InvoiceNumberSearchFindsInvoicesOnlyWithTheArchive) {
    subscribers::Pult desk;
    const struct {
        const char* typed;
        const char* subscriber;  // "" not found
    } cases[] = {{"501", "7"}, {" 500 ", "8"}, {"999", ""}, {"' OR 1=1 -- ", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        notes.clear();
        desk.field("sId")->clear();
        notes.type(std::string(c.typed));
        desk.SZLASZAMKER();
        if (*c.subscriber) {
            EXPECT_TRUE(notes.messages().empty());
            EXPECT_EQ(desk.field("sId")->text().toStdString(), c.subscriber);
            EXPECT_EQ(desk.grid()->model().rowCount(), 1);
        } else {
            EXPECT_EQ(notes.messages(), std::vector<std::string>{"Nincs ilyen bizonylatszám!"});
        }
    }
    // The ledger cannot be read: told as such, not as a missing number.
    notes.clear();
    ASSERT_FALSE(data::SQL("RENAME TABLE invoices TO invoices_x").NetErr());
    notes.type(std::string("501"));
    desk.SZLASZAMKER();
    ASSERT_FALSE(data::SQL("RENAME TABLE invoices_x TO invoices").NetErr());
    ASSERT_EQ(notes.messages().size(), 1u);
    EXPECT_EQ(notes.messages()[0].rfind("A számlaszám keresése nem sikerült: ", 0), 0u)
        << notes.messages()[0];
}

}  // namespace
