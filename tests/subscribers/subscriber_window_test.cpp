// The subscriber editor and the status dialog over the demo subscribers.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <cstdlib>
#include <filesystem>

#include "common/session.h"
#include "data/sql.h"
#include "registers/screens/register_window.h"
#include "subscribers/desk.h"
#include "subscribers/fee_items.h"
#include "subscribers/locations.h"
#include "subscribers/screens/fee_item_window.h"
#include "subscribers/screens/location_window.h"
#include "subscribers/screens/subscriber_window.h"
#include "subscribers/subscriber.h"
#include "tests/support/link_relay.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_db.h"
#include "ui/grid_widget.h"
#include "ui/recording_notifier.h"

namespace {

using namespace subscribers;

class SubscriberWindowTest : public testsupport::DbTest {
  protected:
    // The suite loads only the register and subscriber demo scripts, once for all tests, so
    // statuses changed by one test are visible to every test that runs after it.
    static void SetUpTestSuite() {
        DbTest::SetUpTestSuite();
        ASSERT_TRUE(testsupport::freshSessionOn(db()));
        ASSERT_EQ(testsupport::loadDemoData(db(), [](const std::string& f) {
                      return f == "0200_registers.sql" || f == "0500_subscribers.sql";
                  }),
                  "");
    }
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(testsupport::freshSessionOn(db()));
        // The user and the permission string are reset before each test, because the view-only
        // case below changes the permission string in the session.
        tlv::S().AUSER.usernev = "kovacs";
        tlv::S().AUSER.jog = "00010001";
        // Each subscriber type that the demo data uses is listed here, so that the editor can
        // offer the type stored on a demo subscriber.
        tlv::S().TIPUSTOMB = {"MAGÁNSZEMÉLY", "NYARALÓ", "CÉG", "INTÉZMÉNY"};
        // Messages are captured rather than shown, so tests can compare the exact texts; TearDown
        // detaches the notifier before it resets connections and the session.
        ui::setNotifier(&notes);
    }
    void TearDown() override {
        ui::setNotifier(nullptr);
        data::resetConnections();
        tlv::resetSession();
    }
    // Saved as a PNG when TLV_SCREENSHOT_DIR is set (to look at the window).
    static void shoot(QWidget& w, const char* name) { testsupport::screenshot(w, name); }
    // The condition is pasted into the query as it is, so callers write literal SQL with
    // apostrophes doubled; the count comes back through the "n" alias.
    long long count(const std::string& where) {
        return data::SQL("SELECT COUNT(*) AS n FROM subs WHERE " + where).FieldGet("n").toInt();
    }
    ui::RecordingNotifier notes;
};

// The demo subscribers cover what billing, printing and payments branch on.
TEST_F(SubscriberWindowTest, DemoSubscribersAreComplete) {
    // The exact total pins the demo set, so any later check that a value merely occurs is made
    // against a known population.
    EXPECT_EQ(count("1"), 300);
    // The streamed value after each check names the failing status, delivery mode or type in the
    // test output.
    for (const char* s : {"A", "S", "M", "L", "U"}) EXPECT_GT(count(std::string("aktiv='") + s + "'"), 0) << s;
    for (const std::string& d : tlv::S().KEZBESITES)
        EXPECT_GT(count("szla_kezbesites='" + d + "'"), 0) << d;
    for (const char* c : {"Havi", "Időszakos"}) EXPECT_GT(count(std::string("billing_cycle='") + c + "'"), 0);
    for (const char* t : {"MAGÁNSZEMÉLY", "NYARALÓ", "CÉG", "INTÉZMÉNY"})
        EXPECT_GT(count(std::string("tipus='") + t + "'"), 0) << t;
    EXPECT_GT(count("fizmod='BANK'"), 0);
    EXPECT_EQ(count("fizmod='BANK' AND (bank_id=0 OR LENGTH(bankszla) NOT IN (16,24))"), 0);
    EXPECT_EQ(count("bankszla<>'' AND LENGTH(bankszla) NOT IN (16,24)"), 0);
    EXPECT_EQ(count("city_id NOT IN (SELECT id FROM cities) OR street_id NOT IN (SELECT id FROM streets)"), 0);
    EXPECT_GT(count("name LIKE '%''%'"), 0);  // apostrophes as written
    // Rows with a tax number, and every company or institution whether it has one or not, must
    // pass the format check, so a company with an empty number fails here.
    auto r = data::SQL("SELECT adoszam, tipus FROM subs WHERE adoszam <> '' OR tipus IN ('CÉG','INTÉZMÉNY')");
    for (const auto& row : r.rows())
        EXPECT_TRUE(ISVALIDTAXNUMBERFORMAT(row.FieldGet("adoszam").trimmed()))
            << row.FieldGet("adoszam").trimmed();
}

// Before the tests below change statuses.
TEST_F(SubscriberWindowTest, DemoSubscribersHaveLocationsWithFeeItemsByStatus) {
    auto n = [](const std::string& sql) { return data::SQL(sql).FieldGet("n").toInt(); };
    // Every subscriber needs at least one service location, or the location editor tests further
    // down would find nothing to open.
    EXPECT_EQ(n("SELECT COUNT(*) AS n FROM subs WHERE NOT EXISTS (SELECT 1 FROM provlocations p "
                "WHERE p.sub_id = subs.id)"),
              0);
    // Active subscribers have running items; those who left have none; new ones none at all.
    EXPECT_EQ(n("SELECT COUNT(*) AS n FROM subs WHERE aktiv = 'A' AND NOT EXISTS (SELECT 1 "
                "FROM rates r WHERE r.sub_id = subs.id AND r.lej >= '2050-01-01')"),
              0);
    // An expiry on or after the far-future date counts as a running item here, so subscribers with
    // status M may keep only ended items.
    EXPECT_EQ(n("SELECT COUNT(*) AS n FROM rates r JOIN subs ON r.sub_id = subs.id "
                "WHERE subs.aktiv = 'M' AND r.lej >= '2050-01-01'"),
              0);
    EXPECT_EQ(n("SELECT COUNT(*) AS n FROM rates r JOIN subs ON r.sub_id = subs.id "
                "WHERE subs.aktiv = 'U'"),
              0);
    EXPECT_GT(n("SELECT COUNT(*) AS n FROM rates WHERE huseg_lej IS NOT NULL"), 0);
    EXPECT_GT(n("SELECT COUNT(*) AS n FROM rates WHERE lej < '2026-01-01'"), 0);
    EXPECT_EQ(n("SELECT COUNT(*) AS n FROM rates WHERE db < 1 OR lej < kezdete"), 0);
}

TEST_F(SubscriberWindowTest, EditorColoursTheTaxNumberAsTyped) {
    auto form = loadSubscriber("17");  // a company of the demo with its tax number
    ASSERT_TRUE(form);
    SubscriberWindow w("", *form);
    EXPECT_EQ(w.edit("T_Nev")->text().toStdString(), form->name);
    EXPECT_EQ(w.edit("T_Varos")->text().toStdString(), form->cityText);
    QLineEdit* tax = w.edit("T_Adosz");
    ASSERT_EQ(tax->text().toStdString(), "24681353-2-17");
    shoot(w, "subscriber_editor.png");

    // The changed last digit must disable saving and turn the field red at once, while the text is
    // being typed.
    tax->setText("24681353-2-18");
    EXPECT_FALSE(w.saveButton()->isEnabled());
    EXPECT_NE(tax->styleSheet().indexOf("rgb(160,0,0)"), -1);
    // With one character too few the field is not judged, so saving stays in the state left by the
    // previous, refused text.
    tax->setText("24681353-2-1");  // too short to judge: unchanged
    EXPECT_FALSE(w.saveButton()->isEnabled());
    tax->setText("24681353-2-17");
    EXPECT_TRUE(w.saveButton()->isEnabled());
    EXPECT_NE(tax->styleSheet().indexOf("rgb(200,255,200)"), -1);

    // The check button with a wrong length tells and changes nothing.
    tax->setText("24681353217");
    // Eleven characters fall short of the 13 that include both hyphens, so exactly one message
    // appears and nothing else is changed.
    w.onTaxCheck(1);
    EXPECT_EQ(notes.messages(),
              std::vector<std::string>{"Az adószámnak legalább 13 karakterből kell állnia amiben "
                                       "benne van a 2 \"-\" jel is!"});

    // View only without level 1.
    tlv::S().AUSER.jog = "00010002";
    // The same form opened with the second permission string gives a window whose save button is
    // hidden, not just disabled.
    SubscriberWindow view("", *form);
    EXPECT_TRUE(view.saveButton()->isHidden());
}

TEST_F(SubscriberWindowTest, EditorSavesWhatWasTyped) {
    // The current subscriber is set before saving, because the editor saves against the session's
    // current subscriber as well as the form.
    setCurrentSubscriber("25");
    auto form = loadSubscriber("25");
    ASSERT_TRUE(form);
    SubscriberWindow w("", *form);
    // The apostrophe checks that the text is quoted on its way into SQL; the result is read back
    // from the database, not from the form.
    w.edit("T_Nev1")->setText("c/o Kis'Anna");
    w.edit("T_Sz")->setText("4");
    w.onSave();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    auto saved = loadSubscriber("25");
    EXPECT_EQ(saved->name2, "c/o Kis'Anna");
    EXPECT_EQ(saved->house.szint, "4");
}

TEST_F(SubscriberWindowTest, StatusDialogStartsAtTheCurrentStatus) {
    auto s = statusChangeSubject("5");  // a private person: no tax-authority query
    ASSERT_TRUE(s);
    StatusWindow w(*s);
    EXPECT_EQ(w.chosen(), s->aktiv);
    EXPECT_EQ(w.windowTitle().toStdString(), "Ügyfél státusz csere");
    shoot(w, "status_dialog.png");
    w.choose("M");
    w.onApply();
    EXPECT_EQ(count("id = 5 AND aktiv = 'M'"), 1);
}

TEST_F(SubscriberWindowTest, DeskSearchFindsByNameAndId) {
    SearchFields f;
    // The ampersand in the name must reach the query as a literal, and the search must return one
    // row; searching by id then finds the same subscriber.
    f.name = "Mészáros & Fia";
    SearchOutcome byName = runSearch(f);
    ASSERT_EQ(byName.rows.size(), 1u);
    EXPECT_EQ(byName.rows[0].kod, "23");
    f.name.clear();
    f.id = "23";
    SearchOutcome byId = runSearch(f);
    ASSERT_EQ(byId.rows.size(), 1u);
    // rfind with position 0 tests for a prefix, so extra text after the name in the list column is
    // allowed.
    EXPECT_EQ(byId.rows[0].nev.rfind("Mészáros & Fia Bt.", 0), 0u);
}

TEST_F(SubscriberWindowTest, LocationEditorShowsTheStoredLocation) {
    setCurrentSubscriber("1");
    const std::string id = HELYKOD("1").front();
    // A stored location id with no prefill opens the location in edit mode, and its city and
    // street come from the database.
    LocationWindow w(id, nullptr);
    EXPECT_EQ(w.windowTitle().toStdString(), "Szolgáltatási helyek");
    EXPECT_FALSE(w.box("city_text")->text().isEmpty());
    EXPECT_FALSE(w.box("street_name")->text().isEmpty());
    shoot(w, "location_editor.png");
}

// A new subscriber's position text longer than the field: the field holds what fits and
// the note under it names the whole text.
TEST_F(SubscriberWindowTest, LocationEditorNamesAPrefillTooLongForItsField) {
    LocationPrefill p;
    p.subId = 1;
    p.detail = "B/2 10 12 1234/56";
    LocationWindow w("", &p);
    // The 17-character detail is cut to its first 14 characters, "B/2 10 12 1234", which is what
    // the oszlop field can hold.
    EXPECT_EQ(w.box("oszlop")->text().toStdString(), "B/2 10 12 1234");
    auto* note = w.findChild<QLabel*>("Label_OszlopNotice");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text().toStdString(), prefillNotice(p));
    p.detail = "A 2 3 7";
    LocationWindow fits("", &p);
    // The 7-character detail fits, so the window creates no notice label at all, and findChild
    // returns null.
    EXPECT_EQ(fits.findChild<QLabel*>("Label_OszlopNotice"), nullptr);
}

TEST_F(SubscriberWindowTest, FeeItemEditorNewAndModifyModes) {
    setCurrentSubscriber("1");
    {
        FeeItemWindow w("");
        EXPECT_EQ(w.windowTitle().toStdString(), "Díjtételek");
        // In new mode the yesterday button is hidden, and lej starts at the default far-future
        // date.
        EXPECT_TRUE(w.button("Gomb_Datum_Tegnap")->isHidden());
        EXPECT_EQ(w.box("lej")->text().toStdString(), "2050.01.02");
        // Choosing this product moves lej one day earlier, fills huseg_lej and hides the button
        // for that date; the next product restores the default.
        w.setProduct("31", "TV+Net+Tel Trió", "64.20");
        EXPECT_EQ(w.box("lej")->text().toStdString(), "2050.01.01");
        EXPECT_FALSE(w.box("huseg_lej")->text().isEmpty());
        EXPECT_TRUE(w.button("Gomb_Datum_2050.01.01.")->isHidden());
        w.setProduct("1", "Alapcsomag", "64.20.30");
        EXPECT_EQ(w.box("lej")->text().toStdString(), "2050.01.02");
        shoot(w, "fee_item_new.png");
    }
    const std::vector<FeeItemLine> lines = feeItemLines("1");
    ASSERT_FALSE(lines.empty());
    // Opening an existing item switches to modify mode: location and product can no longer be
    // changed, and the yesterday button appears.
    FeeItemWindow w(lines.front().id);
    EXPECT_FALSE(w.fieldWidget("hely")->isEnabled());
    EXPECT_FALSE(w.button("Gomb_Cikk_Tlv")->isEnabled());
    EXPECT_FALSE(w.button("Gomb_Datum_Tegnap")->isHidden());
    EXPECT_FALSE(w.box("dij")->text().isEmpty());
    shoot(w, "fee_item_modify.png");
}

// A save whose outcome is unknown leaves what was typed on screen, but "Mentés" goes off
// until the editor is opened again.
TEST_F(SubscriberWindowTest, UnknownOutcomeTurnsSavingOff) {
    auto form = loadSubscriber("25");
    ASSERT_TRUE(form);
    // With the id cleared and no tax data, the form counts as a new private subscriber at the same
    // address, which is the case the "UJ" mode saves.
    form->id.clear();  // a new subscriber at 25's address
    form->name = "Kimenet Ismeretlen";
    form->tipus = "MAGÁNSZEMÉLY";
    form->adoszam = form->groupMemberTaxNumber = form->communityVatNumber = "";
    SubscriberWindow w("UJ", *form);
    // The cutter attaches to the main connection and drops it around the commit, so the editor
    // never learns whether the insert landed.
    testsupport::CommitCutter cutter;
    ASSERT_TRUE(cutter.connectMain(db().name()));
    w.onSave();
    EXPECT_TRUE(cutter.cut());
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.saveButton()->isEnabled());
    EXPECT_EQ(w.edit("T_Nev")->text().toStdString(), "Kimenet Ismeretlen");
    // Exactly one row exists although the editor got no answer, which is why saving stays off: a
    // second save would insert the subscriber twice.
    EXPECT_EQ(db().conn().scalar("SELECT COUNT(*) FROM subs WHERE name = 'Kimenet Ismeretlen'"),
              "1");
}

}  // namespace
