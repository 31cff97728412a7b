// The desk window Pult over the demo data: search fields and filter, the list's selection,
// the data sheet with the phone book, the tree, the buttons by rights, the history combo.
#include "subscribers/screens/desk_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>

#include "common/clock.h"
#include "common/session.h"
#include "common/subscriber_codes.h"
#include "data/sql.h"
#include "session/rights.h"
#include "subscribers/screens/fault_tab.h"
#include "subscribers/subscriber.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_db.h"
#include "ui/grid_widget.h"
#include "ui/recording_notifier.h"

namespace {

using namespace subscribers;

class DeskWindow : public testsupport::DbTest {
  protected:
    // Runs once before the suite's first test. The loader's predicate keeps the parameter,
    // register, promotion and subscriber scripts, plus every script whose name begins with "10";
    // all other demo scripts are skipped. An empty string back from the loader means the load
    // succeeded.
    static void SetUpTestSuite() {
        DbTest::SetUpTestSuite();
        ASSERT_TRUE(testsupport::freshSessionOn(db()));
        ASSERT_EQ(testsupport::loadDemoData(db(), [](const std::string& f) {
                      // rfind(prefix, 0) == 0 is a starts-with test because the search may only
                      // match at position 0. For example, "1000_x.sql" passes and "0100_x.sql"
                      // does not.
                      return f == "0110_parameters.sql" || f == "0200_registers.sql" ||
                             f == "0300_promotions.sql" || f == "0500_subscribers.sql" ||
                             f.rfind("10", 0) == 0;
                  }),
                  "");
    }
    // The order matters here. The notifier and the session user are set before PULT() runs, and
    // the phone-book credentials are set before connectOutsideDatabases opens the extra
    // connections.
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(testsupport::freshSessionOn(db()));
        // Every message box and question goes to the recording notifier, so tests read them from
        // notes instead of waiting on a dialog.
        ui::setNotifier(&notes);
        auto& s = tlv::S();
        s.AUSER.usernev = "admin";
        s.AUSER.gepnev = session::computerName();
        // Tests that need other rights overwrite this string before they construct a Pult.
        s.AUSER.jog = "00010001";
        s.LDEV = true;
        PULT();
        const auto& srv = testsupport::TestServer::get();
        // The demo keeps the phone book in its own database; the test server's account.
        data::setTicketingCredentials({}, {srv.server, db().name(), srv.user, srv.password});
        connectOutsideDatabases();
    }
    // Undoes SetUp: the pinned clock, the notifier pointer (which points at this fixture's own
    // member), the connections and the session. Without this, state would leak into the next test.
    void TearDown() override {
        tlv::Clock::reset();
        ui::setNotifier(nullptr);
        data::resetConnections();
        tlv::resetSession();
    }
    // Every screenshot is taken at the same 1500x900 size so the pictures are comparable.
    static void shoot(QWidget& w, const char* name) {
        testsupport::screenshot(w, name, {1500, 900});
    }
    // Records every message and question for the test's lifetime. SetUp hands its address to
    // ui::setNotifier and TearDown clears that pointer before the member is destroyed.
    ui::RecordingNotifier notes;
};

TEST_F(DeskWindow, OpensWithTheListAndSearchesOncePerBulkFill) {
    Pult p;
    // Discards whatever the window reported while it was being built, so later checks see only
    // this test's messages.
    notes.clear();
    EXPECT_EQ(p.objectName(), "Pult");
    // The first fill obeys the limit box: the default filter "Összes" with a limit of 300 gives
    // exactly 300 rows. The label reads 0 before any row is selected.
    EXPECT_EQ(p.filterCombo()->count(), 18);
    EXPECT_EQ(p.filterCombo()->currentText(), "Összes");
    EXPECT_EQ(p.limitBox()->text(), "300");
    EXPECT_EQ(p.grid()->model().rowCount(), 300);
    EXPECT_EQ(p.recordLabel()->text(), "0 / 300 sor");
    EXPECT_EQ(p.tabs()->count(), 7);
    EXPECT_FALSE(p.searchPending());
    // The history of the demo admin, newest first.
    ASSERT_EQ(p.historyCombo()->count(), 5);
    EXPECT_EQ(p.historyCombo()->itemText(0).left(8), "    1 - ");

    // Typing starts one delayed search; a name that matches one subscriber selects it.
    p.field("sName")->setText("Mészáros & F");
    // setText only marks a search as pending. The test then calls PULTGRID_FILL directly instead
    // of waiting for the delay.
    EXPECT_TRUE(p.searchPending());
    p.PULTGRID_FILL();
    ASSERT_EQ(p.grid()->model().rowCount(), 1);
    EXPECT_EQ(p.grid()->currentRow(), 0);
    // The single hit is selected both in the grid and as the session's current subscriber, so the
    // data sheet shows id 23 and the label reads "1 / 1 sor".
    EXPECT_EQ(currentSubscriber(), "23");
    EXPECT_EQ(p.recordLabel()->text(), "1 / 1 sor");
    EXPECT_EQ(p.sheetValue("Adatlap_Id")->text(), "23");
    shoot(p, "desk_search.png");

    // A letter in the id field or a quote in the name never reaches the clerk as an error.
    p.field("sName")->clear();
    // "2x" is not an integer. The fill is refused with the message shown in the record label, and
    // the previous one-row list stays on screen.
    p.field("sId")->setText("2x");
    p.PULTGRID_FILL();
    EXPECT_EQ(p.grid()->model().rowCount(), 1);  // the list stays
    EXPECT_EQ(p.recordLabel()->text(), "A kód csak egész szám lehet!");
    p.field("sId")->clear();
    // A lone quote typed in the name must reach the query without an error. notes staying empty
    // shows that no message box was raised.
    p.field("sName")->setText("'");
    p.PULTGRID_FILL();
    EXPECT_TRUE(notes.messages().empty());

    // The history jump fills the fields in one go: one search, the subscriber selected.
    p.jumpTo("17");
    // No search is pending after jumpTo. The id is set and the name cleared in one step and
    // searched once, not through the typing path.
    EXPECT_FALSE(p.searchPending());
    EXPECT_EQ(p.field("sId")->text(), "17");
    EXPECT_EQ(p.field("sName")->text(), "");
    EXPECT_EQ(currentSubscriber(), "17");
}

TEST_F(DeskWindow, DataSheetWithThePhoneBookAndTheTree) {
    Pult p;
    p.jumpTo("1");
    EXPECT_EQ(p.sheetValue("Adatlap_Nev")->text(), "Bakos Imre");
    // The expected payment label is computed here with tlv::SUBID2LUHN from the subscriber id.
    EXPECT_EQ(p.findChild<QLabel*>("Label_BefizAzon")->text().toStdString(),
              tlv::SUBID2LUHN(std::string("1")));
    const auto& rows = p.phoneRows();
    ASSERT_GE(rows.size(), 3u);
    // Both flags are ORed over all rows, so row order does not matter. At least one row must show
    // the landline as "  74/555-123", and no row may start with the "  HIBÁS: " prefix.
    bool landline = false, wrong = false;
    for (const PhoneBookRow& r : rows) {
        landline |= r.shown == "  74/555-123";
        wrong |= r.shown.rfind("  HIBÁS: ", 0) == 0;
    }
    EXPECT_TRUE(landline);
    EXPECT_FALSE(wrong);
    shoot(p, "desk_data_sheet.png");

    // A new number through the buttons, refused while too short.
    p.button("Button_UjTelefonszam")->click();
    // The new-number form comes prefilled with country code 36. The two-digit number "12" is
    // refused, and kPhoneRefusal is the last message. After a full number and a name, the save
    // adds exactly one row.
    EXPECT_EQ(p.findChild<QLineEdit*>("phoneCountry")->text(), "36");
    p.findChild<QLineEdit*>("phoneArea")->setText("30");
    p.findChild<QLineEdit*>("phoneNumber")->setText("12");
    p.button("Button_MentTelefonszam")->click();
    EXPECT_EQ(notes.messages().back(), kPhoneRefusal);
    p.findChild<QLineEdit*>("phoneNumber")->setText("9876543");
    p.findChild<QLineEdit*>("phoneName")->setText("Új szám");
    const size_t before = p.phoneRows().size();
    p.button("Button_MentTelefonszam")->click();
    EXPECT_EQ(p.phoneRows().size(), before + 1);

    // Tab 1 holds the tree. It has a single root, and the text of that root's first child starts
    // with "H ".
    p.tabs()->setCurrentIndex(1);
    ASSERT_EQ(p.tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = p.tree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Szolgáltatási helyek");
    ASSERT_GE(root->childCount(), 1);
    EXPECT_TRUE(root->child(0)->text(0).startsWith("H "));
    shoot(p, "desk_tree.png");
}

TEST_F(DeskWindow, RightsHideButtonsAndEmptyTheSheet) {
    {
        tlv::S().AUSER.jog = "00020002";
        Pult p;
        EXPECT_TRUE(p.button("Button_UjElofizeto")->isHidden());
        EXPECT_EQ(p.button("Button_Szerkesztes")->text(), "Megnéz");
    }
    // With this rights string all six listed buttons are hidden. Jumping to subscriber 1 still
    // selects it, but the name and the phone grid stay empty.
    tlv::S().AUSER.jog = "00010003";
    Pult p;
    for (const char* b : {"Button_UjElofizeto", "Button_Szerkesztes", "Button_SzerzSugo",
                          "Button_Statusz", "Button_SzerzNyomt", "Button_Office"})
        EXPECT_TRUE(p.button(b)->isHidden()) << b;
    p.jumpTo("1");
    EXPECT_EQ(currentSubscriber(), "1");
    EXPECT_EQ(p.sheetValue("Adatlap_Nev")->text(), "");
    EXPECT_EQ(p.phoneGrid()->model().rowCount(), 0);
}

TEST_F(DeskWindow, HistoryTimerRecordsTheViewedSubscriber) {
    // now is static so the capture-less lambda given to setNow can read it. Moving now forward
    // changes what the pinned clock returns.
    static tlv::TimePoint now;
    now = tlv::Clock::now();
    tlv::Clock::setNow([] { return now; });
    Pult p;
    p.jumpTo("42");
    // PARTHISTORYNEW is called directly instead of through its timer. Item 0 of the combo is the
    // id just recorded, because the history lists the newest entry first.
    p.PARTHISTORYNEW();
    EXPECT_EQ(historyId(p.historyCombo()->itemText(0).toStdString()), "42");
    now += std::chrono::seconds(8);
    p.jumpTo("23");
    p.PARTHISTORYNEW();
    EXPECT_EQ(historyId(p.historyCombo()->itemText(0).toStdString()), "23");
    // Item 1 is the earlier view, so selecting it makes 42 the current subscriber again.
    p.ONCHANGE_COMBO_HISTORY(1);
    EXPECT_EQ(currentSubscriber(), "42");
}

}  // namespace

namespace {

// The fault-report tab: enabled, filled when shown and on each selection while shown; its
// buttons refuse without a selected report.
TEST_F(DeskWindow, FaultTabFillsWhenShownAndRefusesWithoutSelection) {
    // Two reports for subscriber 1 on different days, both at location 0. They are inserted before
    // the window is built.
    ASSERT_FALSE(data::SQL("INSERT INTO events (sub_id, provlocation_id, datum, ora, panasz, "
                           "panaszkat, c1) VALUES (1, 0, '2024-02-01', '09:00', 'Nincs kép', "
                           "'Kábel-TV', 'első'), (1, 0, '2024-02-03', '10:00', 'Lassú internet', "
                           "'Internet', 'második')")
                     .NetErr());
    Pult p;
    p.jumpTo("1");
    FaultTab* tab = p.faultTab();
    ASSERT_TRUE(tab);
    const int index = p.tabs()->indexOf(tab);
    EXPECT_EQ(p.tabs()->tabText(index), "Hibajegyek");
    EXPECT_TRUE(p.tabs()->isTabEnabled(index));
    // The tab is enabled but holds no rows until it is shown. Making it current fills it with 2
    // rows, and the Feb 3 report comes first.
    EXPECT_EQ(tab->grid()->model().rowCount(), 0);  // not filled while hidden
    p.tabs()->setCurrentIndex(index);
    ASSERT_EQ(tab->grid()->model().rowCount(), 2);
    EXPECT_EQ(tab->grid()->model().cell(0, 3), "Lassú internet");  // newest first
    // Column 5 is a leading space, then c1, the empty c2 and the empty c3 joined by "; ".
    EXPECT_EQ(tab->grid()->model().cell(0, 5), " második; ; ");
    // Filling selects the first row, so selectedId equals that row's id column.
    EXPECT_EQ(tab->selectedId(), tab->grid()->model().cell(0, 0));
    EXPECT_FALSE(tab->selectedId().empty());
    shoot(p, "desk_fault_tab.png");

    // The two forms as the clerk sees them; "Szint rögzit" appends to the notes.
    std::string problem;
    // true together with the selected id opens the stored report. The window built from it carries
    // the stored c1 text.
    const auto report = HIBAFELVET("1", true, tab->selectedId(), problem);
    ASSERT_TRUE(report) << problem;
    auto rw = reportWindow(*report, &p);
    EXPECT_EQ(rw->objectName(), "HibaFel");
    EXPECT_EQ(rw->record().at("c1"), "második");
    shoot(*rw, "fault_report_form.png");
    const auto repair = HIBELHARIT(tab->selectedId(), problem);
    ASSERT_TRUE(repair) << problem;
    auto pw = repairWindow(*repair, &p);
    // Only level_1 is set, so only the first label carries a value. Clicking "Button_SzintRogzit"
    // appends all six labels to the empty notes in LEVEL_UPDATE's pattern.
    pw->setValue("level_1", "50");
    pw->findChild<QPushButton*>("Button_SzintRogzit")->click();
    EXPECT_EQ(pw->record().at("notes"),
              " Modem DS szint:50 DS SNR: US szint: US SNR: Box szint: SNR:");
    shoot(*pw, "fault_repair_form.png");

    p.jumpTo("2");  // another subscriber while shown: refilled
    // Subscriber 2 has no reports. Because the tab is showing, the jump refills it down to zero
    // rows.
    EXPECT_EQ(tab->grid()->model().rowCount(), 0);
    notes.clear();
    // With no row selected, each of the three buttons must add a "Hiba" entry reading "Válassz
    // tételt!". The last entry is checked after each click.
    for (const char* b : {"Button_FelvetelJavit", "Button_Elharitas", "Button_Munkalap"}) {
        tab->findChild<QPushButton*>(b)->click();
        ASSERT_FALSE(notes.entries().empty()) << b;
        EXPECT_EQ(notes.entries().back().text, "Válassz tételt!") << b;
        EXPECT_EQ(notes.entries().back().title, "Hiba") << b;
    }
}

}  // namespace
