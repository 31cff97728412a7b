// System alerts and the printed event log: what counts as an open alert, the alert window's
// handlers and the alert picture, the subscriber join, and the list "Eseménynapló".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "common/clock.h"
#include "common/session.h"
#include "data/sql.h"
#include "reports/output.h"
#include "reports/recording_backend.h"
#include "session/alerts.h"
#include "session/event_log_report.h"
#include "session/screens/datumbe_naplo_window.h"
#include "session/screens/events_alert_window.h"
#include "tests/support/test_db.h"
#include "ui/grid_widget.h"
#include "ui/recording_notifier.h"

namespace {

class Alerts : public testsupport::SessionTest {
  protected:
    // The base fixture is given the system_events table and a frozen time, which the auto-solve
    // message and the printed header both show.
    Alerts() : SessionTest({"system_events"}, tlv::fromLocal(2024, 3, 5, 14, 7, 9)) {}
    void SetUp() override {
        // The subscriber-table knowledge is forgotten before the base setup. The join test shows
        // that whether those tables exist is remembered until forgetSubscriberTables is called.
        session::forgetSubscriberTables();
        SessionTest::SetUp();
        tlv::S().AUSER.usernev = "kata";
        tlv::S().PROGNEV = "Dorvik Telvario 4.0.1";
    }
    void TearDown() override {
        // Clears the desk jump so that a callback capturing a test's local variables does not
        // outlive the test.
        session::setDeskJump({});
        SessionTest::TearDown();
    }
    // Writes an event with every column given; returns its id.
    static long long event(const std::string& type, const std::string& msg,
                           const std::string& subId = "", const std::string& user = "kata",
                           const std::string& date = "2024-03-05 10:00:00",
                           const std::string& modul = "CsopSzlaKesz") {
        // Every column is bound as a parameter, so the message text can contain quotes. The
        // returned id is the row's insertId.
        auto r =
            data::SQL(data::sqlf("INSERT INTO system_events (`date`, modul, msg, `user`, "
                                 "sub_id, `type`) VALUES (?, ?, ?, ?, ?, ?)",
                                 date, modul, msg, user, subId, type));
        // EXPECT rather than ASSERT, because this helper returns a value.
        EXPECT_FALSE(r.NetErr()) << r.Error();
        return static_cast<long long>(r.insertId());
    }
    // Returns the index of the row with this id in the window's current list, or -1 when it is not
    // listed.
    static int findRow(const session::WinEventsAlert& w, long long id) {
        for (size_t i = 0; i < w.rows().size(); ++i)
            if (w.rows()[i].id == id) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace

TEST_F(Alerts, OpenMeansNeitherDefaultNorHiddenAndBothResolvedColumnsNull) {
    struct Case {
        const char* type;
        const char* update;  // applied to the row after writing it
        bool open;
    } cases[] = {
        {"default", "", false},
        {"hidden", "", false},
        {"warning", "", true},
        {"error", "", true},
        {"info", "", true},  // a class some other writer used: still an alert
        {"warning", "resolved = NOW(), resolver = 'bea'", false},
        {"error", "resolver = 'bea'", false},
        {"error", "resolved = NOW()", false},
    };
    for (const auto& c : cases) {
        // The table is emptied for each case, so exactly one row decides the result.
        ASSERT_FALSE(data::SQL("DELETE FROM system_events").NetErr());
        long long id = event(c.type, "x");
        // An empty update string means the row is left exactly as written.
        if (*c.update) {
            ASSERT_FALSE(data::SQL(data::sqlf(std::string("UPDATE system_events SET ") + c.update +
                                                  " WHERE id = ?",
                                              id))
                             .NetErr());
        }
        bool ok = false;
        // `ok` reports whether the query itself succeeded, apart from the answer.
        EXPECT_EQ(session::openAlertsExist(&ok), c.open) << c.type << " " << c.update;
        EXPECT_TRUE(ok);
        EXPECT_EQ(session::loadAlerts(false).size(), c.open ? 1u : 0u) << c.type;
    }
}

TEST_F(Alerts, AWarningIsListedUntilResolvedAndTheLastResolveHidesThePicture) {
    // All four rows share the default date, so the newest-first order comes down to the higher id.
    // The default and hidden rows must not be listed.
    event("default", "Bejelentkezés");
    event("hidden", "Munkalap szerver válasz");
    long long warning = event("warning", "Adószám ellenőrzés sikertelen: 'Kovács' Kft", "1234");
    long long error = event("error", "A számla PDF nem készült el");

    // A true result is expected to also turn on the alert picture, recorded as notes.alertShown.
    EXPECT_TRUE(session::hasOpenAlerts());
    EXPECT_TRUE(notes.alertShown);

    session::WinEventsAlert w;
    ASSERT_EQ(w.rows().size(), 2u);
    EXPECT_EQ(w.rows()[0].id, error);  // newest first
    EXPECT_EQ(w.grid()->currentRow(), 0);
    EXPECT_EQ(w.messageLabel()->text().toStdString(), "A számla PDF nem készült el");
    EXPECT_FALSE(w.solvedButton()->isHidden());
    const auto& cells = w.grid()->model();
    // Columns 1, 4 and 8 hold the subscriber id, the date in dotted form and the type. Row 1 is
    // the warning.
    EXPECT_EQ(cells.cell(1, 1), "1234");
    EXPECT_EQ(cells.cell(1, 4), "2024.03.05 10:00:00");
    EXPECT_EQ(cells.cell(1, 8), "warning");

    // Resolving the warning asks with its message and takes it off the list.
    w.grid()->setCurrentCell(findRow(w, warning), 0);
    notes.answer(true);
    // The question quotes the message between \r\n breaks.
    w.ONCLICK_EVENTRESOLVED();
    EXPECT_EQ(notes.questions(),
              std::vector<std::string>{"Megoldottnak állítsam be a következő eseményt: \r\n"
                                       "\"Adószám ellenőrzés sikertelen: 'Kovács' Kft\"\r\n (?)"});
    ASSERT_EQ(w.rows().size(), 1u);
    EXPECT_EQ(w.rows()[0].id, error);
    EXPECT_TRUE(notes.alertShown);  // the error is still open

    // With "Megoldottak is" the resolved row is back, filled, and cannot be resolved again.
    w.showSolved()->setChecked(true);
    ASSERT_EQ(w.rows().size(), 2u);
    int at = findRow(w, warning);
    EXPECT_EQ(cells.cell(at, 9).size(), 19u);  // yyyy.mm.dd hh:mm:ss
    EXPECT_EQ(cells.cell(at, 9)[4], '.');
    EXPECT_EQ(cells.cell(at, 10), "kata");
    w.grid()->setCurrentCell(at, 0);
    // The resolve button is hidden whenever the selected row is already resolved.
    EXPECT_TRUE(w.solvedButton()->isHidden());
    w.grid()->setCurrentCell(findRow(w, error), 0);
    EXPECT_FALSE(w.solvedButton()->isHidden());

    // "No" changes nothing; the last resolve hides the picture, even with the resolved shown.
    notes.answer(false);
    w.ONCLICK_EVENTRESOLVED();
    EXPECT_TRUE(session::openAlertsExist());
    // Resolving the last open row turns the picture off, even though the list still shows resolved
    // rows.
    notes.answer(true);
    w.ONCLICK_EVENTRESOLVED();
    EXPECT_FALSE(notes.alertShown);
    // With only open rows shown, the list is empty, the button is hidden and the message label is
    // cleared.
    w.showSolved()->setChecked(false);
    EXPECT_EQ(w.grid()->model().rowCount(), 0);
    EXPECT_TRUE(w.solvedButton()->isHidden());
    EXPECT_EQ(w.messageLabel()->text().toStdString(), "");

    notes.clear();
    // With no row selected, resolving only shows a message asking for a row to be chosen.
    w.ONCLICK_EVENTRESOLVED();
    EXPECT_EQ(notes.messages(),
              std::vector<std::string>{"Kérem válassza ki a megfelelő esemény tételt!"});
}

TEST_F(Alerts, TheFirstResolverKeepsTheRow) {
    long long id = event("error", "Dupla telefon csomag");
    // The second call, made by another user, returns false and shows a message. The resolver
    // column keeps the first user's name.
    EXPECT_TRUE(session::resolveEvent(id));
    tlv::S().AUSER.usernev = "bea";
    EXPECT_FALSE(session::resolveEvent(id));
    EXPECT_EQ(notes.messages(),
              std::vector<std::string>{"Ezt az eseményt közben már más megoldottnak jelölte."});
    EXPECT_EQ(data::SQL(data::sqlf("SELECT resolver FROM system_events WHERE id=?", id))
                  .FieldGet("resolver")
                  .trimmed(),
              "kata");
}

TEST_F(Alerts, SubscriberNameAndAddressJoinOnceTheTablesExist) {
    // Newest first puts this row at index 1. Before the subscriber tables exist, its name and
    // address stay empty.
    event("warning", "Nincs díjtétel", "17");
    event("warning", "Rendszerhiba");
    auto rows = session::loadAlerts(false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].subId, "17");
    EXPECT_EQ(rows[1].name, "");
    EXPECT_EQ(rows[1].address, "");

    // The registers' tables may already be there; the subscriber table comes later.
    auto& c = db().conn();
    // ownSubs records whether this test creates the subs table, so the cleanup drops only a table
    // it made and otherwise deletes only its own row.
    bool ownSubs = data::SQL(
                       "SELECT COUNT(*) AS n FROM information_schema.TABLES WHERE "
                       "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'subs'")
                       .FieldGet("n")
                       .toInt() == 0;
    ASSERT_TRUE(
        c.exec("CREATE TABLE IF NOT EXISTS subs (id INT PRIMARY KEY, name VARCHAR(40), "
               "name2 VARCHAR(40), city_id INT, street_id INT, hsz VARCHAR(40))"));
    ASSERT_TRUE(c.exec("CREATE TABLE IF NOT EXISTS cities (id INT PRIMARY KEY, name VARCHAR(30))"));
    ASSERT_TRUE(
        c.exec("CREATE TABLE IF NOT EXISTS streets (id INT PRIMARY KEY, name VARCHAR(40))"));
    ASSERT_TRUE(
        c.exec("INSERT INTO subs (id, name, name2, city_id, street_id, hsz) "
               "VALUES (17, 'Kovács', 'János', 3, 5, '12/A')"));
    ASSERT_TRUE(c.exec("INSERT INTO cities (id, name) VALUES (3, 'Szekszárd')"));
    ASSERT_TRUE(c.exec("INSERT INTO streets (id, name) VALUES (5, 'Malom utca')"));
    // Forgotten so the next load looks for the tables again and joins them.
    session::forgetSubscriberTables();
    rows = session::loadAlerts(false);
    // The cleanup runs before the assertions, so a failing ASSERT cannot leave the test's rows
    // behind.
    c.exec("DELETE FROM cities WHERE id = 3");
    c.exec("DELETE FROM streets WHERE id = 5");
    c.exec(ownSubs ? "DROP TABLE subs" : "DELETE FROM subs WHERE id = 17");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "");  // no subscriber: nothing joined
    // The name is joined from the name and name2 columns with a space. The address is city, a
    // comma, then the street and house number.
    EXPECT_EQ(rows[1].name, "Kovács János");
    EXPECT_EQ(rows[1].address, "Szekszárd, Malom utca 12/A");
}

TEST_F(Alerts, DoubleClickGoesToTheDeskOnlyForASubscriber) {
    event("warning", "Nincs díjtétel", "1234");
    event("error", "Rendszerhiba");
    std::vector<std::string> jumps;
    session::WinEventsAlert w;
    // Row 0 is the error, which has no subscriber id, so a double click neither jumps nor accepts
    // the dialog.
    w.grid()->setCurrentCell(0, 0);  // the error, without a subscriber
    session::setDeskJump([&](const std::string& id) { jumps.push_back(id); });
    w.ONDBCLICK_EVENTGRID();
    EXPECT_TRUE(jumps.empty());
    EXPECT_NE(w.result(), QDialog::Accepted);

    w.grid()->setCurrentCell(1, 0);
    w.ONDBCLICK_EVENTGRID();
    // For a row with a subscriber, the callback gets that row's id and the dialog is accepted.
    EXPECT_EQ(jumps, std::vector<std::string>{"1234"});
    EXPECT_EQ(w.result(), QDialog::Accepted);

    notes.answer(true);
    // Auto-solve asks first, then reports the frozen clock's time, and resolves nothing.
    w.ONCLICK_TRYALLAUTOSOLVE();
    EXPECT_EQ(notes.questions(),
              std::vector<std::string>{"Próbáljam automatikusan megoldani a listázott hibákat?"});
    EXPECT_EQ(notes.messages(),
              std::vector<std::string>{"3. Current DateTime: 2024-03-05 14:07:09"});
    EXPECT_TRUE(session::openAlertsExist());  // changes nothing
}

// ---------------------------------------------------------------------------------------
// The printed event log

TEST_F(Alerts, PrintedLogOfOneEventHasPageOneAndTotalOne) {
    // Of the four events, only this one falls both on the chosen day and on the chosen user. The
    // others are outside the range at either end or belong to another user.
    event("default", "Bejelentkezés", "", "kata", "2024-03-04 08:15:00", "Login");
    event("default", "más felhasználó", "", "bea", "2024-03-04 09:00:00");
    event("default", "túl korán", "", "kata", "2024-03-03 23:59:59");
    event("default", "túl későn", "", "kata", "2024-03-05 00:00:00");
    reports::RecordingOutput out;
    auto doc = session::printEventLog({2024, 3, 4}, {2024, 3, 4}, "kata", "Iroda");
    ASSERT_EQ(out.previews.size(), 1u);
    EXPECT_EQ(out.previews[0].job.name, "Eseménynapló");
    EXPECT_EQ(out.previews[0].job.printer, "Iroda");
    // The backend records what was placed, by page, row and column; at(page, row, column) finds
    // one item there.
    reports::RecordingBackend rec(*doc);
    EXPECT_EQ(rec.pages(), 1);

    // Header layout: row 20 holds the program at column 10 and the page label at 200, row 25 the
    // time and the title centred at 105, row 35 the column headings, row 38 a rule, and the data
    // starts at row 40.
    auto page = rec.at(1, 20, 200);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->text, "Lap: 1");
    EXPECT_EQ(rec.at(1, 20, 10)->text, "Dorvik Telvario 4.0.1");
    EXPECT_EQ(rec.at(1, 25, 10)->text, "2024-03-05 14:07:09");
    EXPECT_EQ(rec.at(1, 25, 105)->text, "Eseménynapló Időszak: 2024.03.04-2024.03.04");
    EXPECT_EQ(rec.at(1, 35, 37)->text, "Ügyfél Id");
    EXPECT_EQ(rec.rulesAt(1, 38).size(), 1u);

    // Data columns: date at 10, module at 42, message at 65 and user right-aligned at 200.
    EXPECT_EQ(rec.at(1, 40, 10)->text, "2024.03.04 08:15:00");
    EXPECT_EQ(rec.at(1, 40, 42)->text, "Login");
    EXPECT_EQ(rec.at(1, 40, 65)->text, "Bejelentkezés");
    EXPECT_EQ(rec.at(1, 40, 200)->text, "kata");
    EXPECT_FALSE(rec.find("más felhasználó") || rec.find("túl korán") || rec.find("túl későn"));

    // Closing: a rule at the next row, 2 mm lower the label (right at 170) and the count.
    EXPECT_EQ(rec.rulesAt(1, 45).size(), 1u);
    auto label = rec.at(1, 47, 170);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "Összesen: ");
    // The right end of a text is x + width. The label ends at 170 and the count at 200.
    EXPECT_NEAR(label->x + label->width, 170, 1e-6);
    auto total = rec.at(1, 47, 200);
    ASSERT_TRUE(total);
    EXPECT_EQ(total->text, "1");
    EXPECT_NEAR(total->x + total->width, 200, 1e-6);
}

TEST_F(Alerts, PrintedLogOrdersByDateAndIdWrapsLongMessagesAndPages) {
    // The message is far wider than its column and contains words of 60 and 300 letters, so even
    // single words have to be broken across lines.
    const std::string longMsg =
        std::string("Hosszú üzenet ") + std::string(60, 'x') + " " + "szó " + std::string(300, 'y');
    long long a = event("warning", "második", "42", "kata", "2024-03-02 10:00:00", "");
    long long b = event("default", "első", "", "kata", "2024-03-01 10:00:00");
    event("default", longMsg, "", "kata", "2024-03-02 10:00:00");
    // a has the smaller id but the later date. The list sorts by date first, so b prints before a.
    ASSERT_LT(a, b);  // the later row comes first by date
    // With these 60 rows, the range holds 3 + 60 = 63 events, which overflows the first page.
    for (int i = 0; i < 60; ++i)
        event("default", "sor " + std::to_string(i), "", "kata", "2024-03-03 10:00:00");

    reports::RecordingOutput out;
    auto doc = session::printEventLog({2024, 3, 1}, {2024, 3, 3}, "kata", "");
    reports::RecordingBackend rec(*doc);
    EXPECT_EQ(rec.at(1, 40, 65)->text, "első");
    EXPECT_EQ(rec.at(1, 45, 65)->text, "második");
    // A row with an empty module prints "ISMERETLEN" in its place.
    EXPECT_EQ(rec.at(1, 45, 42)->text, "ISMERETLEN");  // an empty module
    EXPECT_EQ(rec.at(1, 45, 37)->text, "42");
    // The long message stays left of the user column, on as many lines as it needs.
    double lastRow = 0;
    std::string joined;
    for (const auto& t : rec.onPage(1)) {
        // Keeps only message-column lines from row 50 on that are not the "sor" rows; these are
        // the lines of the long message.
        if (t.col != 65 || t.row < 50 || t.text.rfind("sor ", 0) == 0) continue;
        // Every line must end more than 3 mm short of the user column at 200.
        EXPECT_LT(t.x + t.width, 200 - 3);
        joined += (joined.empty() ? "" : " ") + t.text;
        lastRow = t.row;
    }
    auto noBlanks = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
        return t;
    };
    // Spaces are removed before comparing, so line breaks made inside a word still count as
    // nothing lost.
    EXPECT_EQ(noBlanks(joined), noBlanks(longMsg));  // nothing lost
    EXPECT_GT(lastRow, 50);
    // Each wrapped line takes 5 mm, and the next event starts on the row after the message's last
    // line.
    EXPECT_EQ(rec.at(1, lastRow + 5, 65)->text, "sor 0");

    EXPECT_EQ(rec.pages(), 2);
    EXPECT_EQ(rec.at(2, 20, 200)->text, "Lap: 2");
    // The closing appears exactly once, on the last page, with the total 63.
    EXPECT_EQ(rec.find("Összesen: ")->page, 2);
    EXPECT_EQ(rec.startingWith("Összesen").size(), 1u);
    auto total = rec.find("63");
    ASSERT_TRUE(total);
    EXPECT_EQ(total->page, 2);
}

TEST_F(Alerts, FilterWindowStartsOnlyWithBothDates) {
    auto& c = db().conn();
    // The users table is replaced with exactly three names, which fill the user combo.
    ASSERT_TRUE(c.exec("DELETE FROM users"));
    ASSERT_TRUE(c.exec("INSERT INTO users (usernev) VALUES ('kata'), ('admin'), ('bea')"));
    event("default", "Bejelentkezés", "", "admin", "2024-03-04 08:15:00", "Login");
    reports::setPrinterSource([] { return reports::InstalledPrinters{{"B", "A"}, "B"}; });
    reports::RecordingOutput out;

    session::DatumbeNaplo w;
    EXPECT_EQ(w.userCombo()->currentText().toStdString(), "admin");
    EXPECT_EQ(w.userCombo()->count(), 3);
    EXPECT_EQ(w.printerCombo()->currentText().toStdString(), "B");
    // The from-date starts empty, and Start stays disabled until both dates are set.
    EXPECT_TRUE(w.from().empty());
    EXPECT_FALSE(w.startButton()->isEnabled());
    w.setFrom({2024, 3, 4});
    EXPECT_FALSE(w.startButton()->isEnabled());
    w.setTo({2024, 3, 1});
    EXPECT_TRUE(w.startButton()->isEnabled());

    // A from-date later than the to-date only shows a message, and nothing is printed.
    w.onStart();  // the range is upside down
    EXPECT_EQ(notes.messages(),
              std::vector<std::string>{"A kezdő dátum nem lehet későbbi a záró dátumnál!"});
    EXPECT_TRUE(out.previews.empty());

    // Equal dates are accepted. The report goes to the printer chosen in the combo, the dialog is
    // accepted and the progress bar ends at 100.
    w.setTo({2024, 3, 4});
    w.onStart();
    ASSERT_EQ(out.previews.size(), 1u);
    EXPECT_EQ(out.previews[0].job.printer, "B");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.progressBar()->value(), 100);
    reports::RecordingBackend rec(*out.previews[0].doc);
    // The event written for the selected user shows up in the user column.
    EXPECT_EQ(rec.at(1, 40, 200)->text, "admin");
}
