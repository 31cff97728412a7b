// Befiz: the change label's colours, the bank switch and its right, a correction of a
// bank-type payment, and OK storing through BEFIZMENT.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

#include "data/sql.h"
#include "payments/screens/befiz_window.h"
#include "session/rights.h"
#include "tests/support/test_db.h"

using namespace payments;

namespace {

// Fixture opening a session on the invoices, subs, cities and streets tables with the session time
// fixed at 2026-03-02 10:00, so payment dates default to a day in the current year.
class BefizWindowTest : public testsupport::SessionTest {
  protected:
    BefizWindowTest()
        : SessionTest({"invoices", "subs", "cities", "streets"},
                      tlv::fromLocal(2026, 3, 2, 10, 0, 0)) {}
    void SetUp() override {
        SessionTest::SetUp();
        // CSOPFIZ holds the bank labels that the type combo lists once the bank switch is on;
        // these three give the count of 3 checked after switching.
        tlv::S().CSOPFIZ = {"PÉNZTÁR", "DASKI TKSZ", "ÁTUTALÁS"};
        // Every test opens newPayment(5), so subscriber 5 must exist; ASSERT in SetUp stops the
        // test if the insert reports a network error.
        ASSERT_FALSE(data::SQL("INSERT INTO subs (id, name) VALUES (5, 'Kiss Anna')").NetErr());
    }
};

}  // namespace

// A new payment opens as cash (PTAR) with the default comment, and the change label recomputes as
// amounts are typed: 5000 given against 4270 due shows 730 on green, 4000 against 4270 shows -270
// on red with white text.
TEST_F(BefizWindowTest, ChangeIsGreenOrRed) {
    BefizWindow w(newPayment(5));
    EXPECT_EQ(w.objectName(), "Befiz");
    EXPECT_EQ(w.windowTitle(), "Befizetés");
    EXPECT_EQ(w.commentBox()->text(), "PÉNZTÁRI BEFIZETÉS");
    EXPECT_EQ(w.typeCombo()->currentText(), "PTAR");
    w.amountBox()->setText("4270");
    w.givenBox()->setText("5000");
    EXPECT_EQ(w.changeLabel()->text(), "730");
    EXPECT_TRUE(w.changeLabel()->styleSheet().contains("rgb(0,128,0)"));
    w.givenBox()->setText("4000");
    EXPECT_EQ(w.changeLabel()->text(), "-270");
    EXPECT_TRUE(w.changeLabel()->styleSheet().contains("rgb(255,0,0)"));
    EXPECT_TRUE(w.changeLabel()->styleSheet().contains("color: white"));
}

// The first window has no right 1, so the switch and its warning stay hidden; the test then sets
// both jog and gepnev to this computer before opening a second window.
TEST_F(BefizWindowTest, BankSwitchOnlyWithRightOne) {
    {
        BefizWindow w(newPayment(5));
        EXPECT_TRUE(w.bankSwitch()->isHidden());
        EXPECT_TRUE(w.bankWarning()->isHidden());
    }
    tlv::S().AUSER.jog = "0001";
    tlv::S().AUSER.gepnev = session::computerName();
    BefizWindow w(newPayment(5));
    EXPECT_FALSE(w.bankSwitch()->isHidden());
    w.bankSwitch()->setChecked(true);
    EXPECT_EQ(w.typeCombo()->count(), 3);
    // Switching to bank replaces the list with the three CSOPFIZ labels, and because PTAR is not
    // among them nothing is selected.
    EXPECT_EQ(w.typeCombo()->currentIndex(), -1);  // PTAR is no bank label: choose one
    w.typeCombo()->setCurrentText("ÁTUTALÁS");
    w.amountBox()->setText("1232");
    // onOk stores through BEFIZMENT and accepts the dialog; the label ÁTUTALÁS is stored cut to
    // six characters, ÁTUTAL.
    w.onOk();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(data::SQL("SELECT tipus, kerekites FROM invoices").FieldGet("tipus").trimmed(),
              "ÁTUTAL");
    // Turning the switch off brings back the cash list with PTAR selected.
    w.bankSwitch()->setChecked(false);
    EXPECT_EQ(w.typeCombo()->currentText(), "PTAR");
}

// A stored row with tipus 'DASKI ' opened for correction shows its full label DASKI TKSZ while the
// switch stays hidden, even with right 1; amount and date come from the row.
TEST_F(BefizWindowTest, BankPaymentCorrectionShowsItsLabelWithoutTheSwitch) {
    tlv::S().AUSER.jog = "0001";
    tlv::S().AUSER.gepnev = session::computerName();
    data::QueryResult r = data::SQL(
        "INSERT INTO invoices (sub_id, jel, biz, datum, db, ft, megj, tipus, storno) VALUES "
        "(5, 'B', '9', '2026-02-01', 1, 4000, 'ÁTUTALÁS', 'DASKI ', ' ')");
    std::optional<PaymentForm> f = paymentForCorrection(5, static_cast<long long>(r.insertId()));
    ASSERT_TRUE(f);
    BefizWindow w(*f);
    EXPECT_TRUE(w.bankSwitch()->isHidden());
    EXPECT_TRUE(w.bankWarning()->isHidden());
    EXPECT_EQ(w.typeCombo()->currentText(), "DASKI TKSZ");
    EXPECT_EQ(w.amountBox()->text(), "4000");
    EXPECT_EQ(w.dateBox()->date(), QDate(2026, 2, 1));
}

// With no amount, onOk shows only the no-amount message, the dialog is not accepted and no
// invoices row is written.
TEST_F(BefizWindowTest, RefusedSaveKeepsTheScreenOpen) {
    BefizWindow w(newPayment(5));
    w.onOk();  // no amount
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(notes.messages(), std::vector<std::string>{"Nem adott meg összeget..."});
    EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM invoices").FieldGet("n").toInt(), 0);
}

// A long name and address is shown whole at the window's starting size: it wraps inside
// the window instead of running off its edge.
TEST_F(BefizWindowTest, TheWholeSubscriberLineShowsAtTheStartingSize) {
    // Long city, street, name and house-number texts make a subscriber line that can fit only by
    // wrapping; the expected text joins the name and address with a bullet.
    for (const char* sql :
         {"INSERT INTO cities (id, name) VALUES (1, 'Balatonfüred-Arácsi szőlőhegy')",
          "INSERT INTO streets (id, name) VALUES (1, 'Szent István király körönd mellékútja')",
          "INSERT INTO subs (id, name, city_id, street_id, hsz) VALUES (6, "
          "'Dr. Szentgyörgyváry-Kovácsné Nagy Mária', 1, 1, "
          "'112/B. 3. lph. 4. em. 14.')"})
        ASSERT_FALSE(data::SQL(sql).NetErr()) << sql;
    BefizWindow w(newPayment(6));
    // Showing the window and processing events lets the layout run, so the label's geometry
    // matches the real starting size.
    w.show();
    QApplication::processEvents();
    QLabel* line = w.subscriberLine();
    const QString text = line->text();
    EXPECT_EQ(text.toStdString(),
              "Dr. Szentgyörgyváry-Kovácsné Nagy Mária • "
              "Balatonfüred-Arácsi szőlőhegy, Szent István király körönd mellékútja 112/B. 3. "
              "lph. 4. em. 14.");
    EXPECT_EQ(w.width(), 437);
    const QRect room = line->contentsRect();
    // The text is measured in the label's own font within its width and a practically unbounded
    // height; with word wrap, fitting both width and height means nothing is clipped.
    const QRect needed = line->fontMetrics().boundingRect(
        QRect(0, 0, room.width(), 100000), line->wordWrap() ? int(Qt::TextWordWrap) : 0, text);
    EXPECT_LE(needed.width(), room.width());
    EXPECT_LE(needed.height(), room.height());
    // Inside the window.
    EXPECT_LE(line->mapTo(&w, QPoint(line->width(), 0)).x(), w.width());
}
