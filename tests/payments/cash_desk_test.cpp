// The cash desk: rounding, the stored type, the change, BEFIZMENT's checks and what it
// writes, and the refusals of a correction (at opening and again at saving).
#include <gtest/gtest.h>

#include "data/sql.h"
#include "payments/cash_desk.h"
#include "session/rights.h"
#include "tests/support/test_db.h"

using namespace payments;
using tlv::Decimal;

// Each amount goes to the nearest multiple of 5 with halves away from zero, and cashRounding is
// the rounded value minus the amount in whole forints: 1232 gives 1230 and -2, -1232 gives -1230
// and 2, and 1232.5 gives 1235 and 2, not 2.5.
TEST(CashRounding, FiveForintsHalvesAwayFromZero) {
    struct {
        const char* amount;
        const char* rounded;
        long long rounding;
    } cases[] = {{"1232", "1230", -2},  {"1233", "1235", 2},      {"1235", "1235", 0},
                 {"1232.5", "1235", 2}, {"-1232", "-1230", 2},    {"2.5", "5", 2},
                 {"0", "0", 0},         {"4999999", "5000000", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(KEREKIT5FORINTRA(*Decimal::parse(c.amount)), *Decimal::parse(c.rounded));
        EXPECT_EQ(cashRounding(*Decimal::parse(c.amount)), c.rounding);
    }
}

// storedType keeps the first six characters, counting an accented letter as one, so BÍRÓSÁGI
// VÉGREH. becomes BÍRÓSÁ; typeFor maps that six-character form back to the full label in
// cashDeskTypes().
TEST(CashDeskTypes, StoredAsSixCharactersNotBytes) {
    tlv::resetSession();
    const std::pair<const char*, const char*> cases[] = {
        {"BÍRÓSÁGI VÉGREH.", "BÍRÓSÁ"}, {"DÍJBESZEDO", "DÍJBES"},   {"PTAR", "PTAR"},
        {"BEHAJTHATATLAN", "BEHAJT"},   {"VISSZAUTALÁS", "VISSZA"}, {"ÁTUTALÁS", "ÁTUTAL"}};
    for (const auto& [type, stored] : cases) EXPECT_EQ(storedType(type), stored) << type;
    EXPECT_EQ(typeFor(cashDeskTypes(), "BÍRÓSÁ"), "BÍRÓSÁGI VÉGREH.");
    // TICKET counts as a cash desk type but "UGIRO " does not, and UGROTP and SCSEKK count as
    // import-only.
    EXPECT_TRUE(isCashDeskType("TICKET"));
    EXPECT_FALSE(isCashDeskType("UGIRO "));
    EXPECT_TRUE(isImportOnly("UGROTP"));
    EXPECT_TRUE(isImportOnly("SCSEKK"));
}

// The change is the amount given minus the amount due; the background is green (0,128,0) when the
// result is zero or more, so 4270 against 4270 stays green, and red (255,0,0) when it is short.
TEST(CashDeskChange, GreenWhenEnoughRedWhenShort) {
    tlv::resetSession();
    const Change enough = ONCHANGE_VISSZAJAROKISZAMOL(5000, 4270);
    EXPECT_EQ(enough.amount, 730);
    EXPECT_EQ(enough.background.r, 0);
    EXPECT_EQ(enough.background.g, 128);
    EXPECT_EQ(enough.background.b, 0);
    const Change shortBy = ONCHANGE_VISSZAJAROKISZAMOL(4000, 4270);
    EXPECT_EQ(shortBy.amount, -270);
    EXPECT_EQ(shortBy.background.r, 255);
    EXPECT_EQ(shortBy.background.g, 0);
    EXPECT_EQ(ONCHANGE_VISSZAJAROKISZAMOL(4270, 4270).background.g, 128);
}

namespace {

// Fixture: the session day is 2026-03-02, subscribers 5 and 6 exist, the BizSzam counter stands at
// 41 so the next new payment number is 42, and CSOPFIZ lists four bank labels.
class BefizmentTest : public testsupport::SessionTest {
  protected:
    BefizmentTest() : SessionTest({"invoices", "subs"}, tlv::fromLocal(2026, 3, 2, 10, 0, 0)) {}
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_FALSE(data::SQL("INSERT INTO subs (id, name) VALUES (5, 'Kiss Anna'), "
                               "(6, 'Nagy Béla')")
                         .NetErr());
        // Deleting before inserting leaves exactly one BizSzam row, whatever the session setup
        // seeded.
        ASSERT_FALSE(data::SQL("DELETE FROM rendszer WHERE Azonositonev = 'BizSzam'").NetErr());
        ASSERT_FALSE(data::SQL("INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES "
                               "(1, 'BizSzam', '41')")
                         .NetErr());
        tlv::S().CSOPFIZ = {"PÉNZTÁR", "DASKI TKSZ", "ÁTUTALÁS", "UGIRO OTP"};
    }
    // Right 1 needs both the jog value and gepnev set to this computer; cases that must lack it
    // clear jog instead.
    static void giveRight1() {
        tlv::S().AUSER.jog = "0001";
        tlv::S().AUSER.gepnev = session::computerName();
    }
    static long long count() {
        return data::SQL("SELECT COUNT(*) AS n FROM invoices").FieldGet("n").toInt();
    }
    // Reads one row by id, so rows that share a biz number are told apart.
    static data::QueryResult row(long long id) {
        return data::SQL(data::sqlf(
            "SELECT sub_id, biz, datum, db, ft, megj, jel, tipus, storno, kerekites FROM invoices "
            "WHERE id = ?",
            id));
    }
    // Inserts a finished payment (jel B, biz 7, comment RÉGI, rounding 0) and returns its id;
    // tipus is given in its stored six-character form, such as 'DASKI '.
    static long long storedPayment(const char* datum, const char* tipus, const char* ft,
                                   const char* storno = " ", long long sub = 5) {
        data::QueryResult r = data::SQL(
            data::sqlf("INSERT INTO invoices (sub_id, jel, biz, datum, db, ft, megj, tipus, "
                       "storno, kerekites) "
                       "VALUES (?, 'B', '7', ?, 1, ?, 'RÉGI', ?, ?, 0)",
                       sub, tlv::Date::parse(datum), data::Value::number(ft), tipus, storno));
        EXPECT_FALSE(r.NetErr()) << r.Error();
        return static_cast<long long>(r.insertId());
    }
    // A new payment for subscriber 5 with the amount parsed from text; the parse result is
    // dereferenced, so only valid amounts may be passed.
    PaymentForm cash(const char* amount) {
        PaymentForm f = newPayment(5);
        f.amount = *Decimal::parse(amount);
        return f;
    }
};

}  // namespace

// BEFIZMENT raises the counter from 41 to 42 and writes it to f.biz, the row and rendszer; 1232 is
// stored with rounding -2, type PTAR, blank storno, db 1 and the session's day.
TEST_F(BefizmentTest, NewCashPaymentGetsTheNextNumberAndItsRounding) {
    PaymentForm f = cash("1232");
    f.megj = "PÉNZTÁRI BEFIZETÉS";
    ASSERT_TRUE(BEFIZMENT(f));
    EXPECT_TRUE(notes.messages().empty());
    EXPECT_EQ(f.biz, "42");
    data::QueryResult r = row(f.paymentId);
    ASSERT_EQ(r.LastRec(), 1);
    EXPECT_EQ(r.FieldGet("sub_id").toInt(), 5);
    EXPECT_EQ(r.FieldGet("biz").trimmed(), "42");
    EXPECT_EQ(r.FieldGet("jel").trimmed(), "B");
    EXPECT_EQ(r.FieldGet("db").toDecimal(), Decimal(1));
    EXPECT_EQ(r.FieldGet("ft").toDecimal(), Decimal(1232));
    EXPECT_EQ(r.FieldGet("tipus").trimmed(), "PTAR");
    EXPECT_EQ(r.FieldGet("storno").str(), " ");
    EXPECT_EQ(r.FieldGet("kerekites").toInt(), -2);
    EXPECT_EQ(r.FieldGet("datum").toDate(), tlv::Date(2026, 3, 2));
    EXPECT_EQ(data::SQL("SELECT Ertek FROM rendszer WHERE Azonositonev = 'BizSzam'")
                  .FieldGet("Ertek")
                  .trimmed(),
              "42");
}

// Each case shows the checks' order: the amount first, then the type in any year, then the year
// notice, which still stores. A bank label needs right 1 on a new payment, and a negative amount,
// even -0.5, is refused unless the type is VISSZAUTALÁS.
TEST_F(BefizmentTest, SaveChecksInTheirOrderWithTheirTexts) {
    struct Case {
        const char* name;
        const char* amount;
        tlv::Date datum;
        const char* type;
        bool right1;
        bool stored;
        std::vector<std::pair<std::string, std::string>> messages;  // text, title
    };
    const std::string otherYear =
        "Nem ezévi dátumot adta meg, ha nem ezt szeretné, javítsa a bizonylatot!";
    const std::string noType = "Kérem válasszon befizetés típust!";
    const std::string negative =
        "Új befizetés összege nem lehet negatív! Visszafizetést VISSZAUTALÁS típussal rögzítsen.";
    const Case cases[] = {
        {"no amount",
         "0",
         {2026, 3, 2},
         "PTAR",
         false,
         false,
         {{"Nem adott meg összeget...", "Hiba"}}},
        {"no type", "500", {2026, 3, 2}, "", false, false, {{noType, "Figyelmeztetés"}}},
        // The type is checked whatever the year: never stored without one.
        {"no type in another year",
         "500",
         {2025, 12, 30},
         "",
         false,
         false,
         {{noType, "Figyelmeztetés"}}},
        {"another year is stored after the notice",
         "500",
         {2025, 12, 30},
         "PTAR",
         false,
         true,
         {{otherYear, "Talán hiba"}}},
        {"bank label without right 1",
         "500",
         {2026, 3, 2},
         "DASKI TKSZ",
         false,
         false,
         {{"Bank típusú befizetést csak a pénztári bankválasztás jogával rögzíthet!", "Hiba"}}},
        {"bank label with right 1", "1232", {2026, 3, 2}, "DASKI TKSZ", true, true, {}},
        {"court bailiff", "1232", {2026, 3, 2}, "BÍRÓSÁGI VÉGREH.", false, true, {}},
        // A negative payment would raise the debt it pays: only a refund is entered so.
        {"negative cash payment",
         "-1232",
         {2026, 3, 2},
         "PTAR",
         false,
         false,
         {{negative, "Hiba"}}},
        {"negative bank payment",
         "-500",
         {2026, 3, 2},
         "DASKI TKSZ",
         true,
         false,
         {{negative, "Hiba"}}},
        {"a fraction below zero", "-0.5", {2026, 3, 2}, "PTAR", false, false, {{negative, "Hiba"}}},
        {"refund paid back", "-1500", {2026, 3, 2}, "VISSZAUTALÁS", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.clear();
        // Clearing jog on each pass keeps right 1 from one case out of the next.
        tlv::S().AUSER.jog = "";
        if (c.right1) giveRight1();
        const long long before = count();
        PaymentForm f = cash(c.amount);
        f.datum = c.datum;
        f.type = c.type;
        // Each case checks the return value, every message text with its title in order, and that
        // exactly one row was added when stored.
        EXPECT_EQ(BEFIZMENT(f), c.stored);
        std::vector<std::pair<std::string, std::string>> shown;
        for (const auto& e : notes.entries())
            if (e.kind == "message") shown.emplace_back(e.text, e.title);
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(count(), before + (c.stored ? 1 : 0));
        if (c.stored) {
            // Only cash carries a rounding.
            data::QueryResult r = row(f.paymentId);
            // Only PTAR carries cashRounding of the amount; every other stored type is saved with
            // rounding 0.
            EXPECT_EQ(r.FieldGet("kerekites").toInt(),
                      std::string(c.type) == "PTAR" ? cashRounding(f.amount) : 0);
            EXPECT_EQ(r.FieldGet("tipus").trimmed(), storedType(c.type));
        }
    }
}

// paymentForCorrection returns no form and shows one message for id 0 or a missing row, a
// cancelled row (storno F), a date in 2025 while the session is in 2026, and the import-only types
// UGROTP and SCSEKK.
TEST_F(BefizmentTest, CorrectionRefusalsAtOpening) {
    struct Case {
        const char* name;
        long long id;
        const char* text;
    };
    const long long cancelled = storedPayment("2026-02-01", "PTAR", "100", "F");
    const long long lastYear = storedPayment("2025-12-31", "PTAR", "100");
    const long long directDebit = storedPayment("2026-02-01", "UGROTP", "100");
    const long long cheque = storedPayment("2026-02-01", "SCSEKK", "100");
    const Case cases[] = {{"none selected", 0, "Válassz befizetést!"},
                          {"no such row", 999999, "Válassz befizetést!"},
                          {"cancelled", cancelled, "Rontott tételt nem módosíthat!"},
                          {"last year", lastYear, "Az ARCHIVBAN nem javíthat!"},
                          {"direct debit", directDebit, "Nem javítható tétel!"},
                          {"postal cheque", cheque, "Nem javítható tétel!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.clear();
        EXPECT_FALSE(paymentForCorrection(5, c.id));
        EXPECT_EQ(notes.messages(), std::vector<std::string>{c.text});
    }
}

// A correction rewrites the row with its id: biz stays 7, the new amount 1233 is re-rounded to +2,
// and the twin that shares biz 7 keeps its 500.
TEST_F(BefizmentTest, CorrectionRewritesByIdAndKeepsACancellationMadeMeanwhile) {
    const long long id = storedPayment("2026-02-01", "PTAR", "1235");
    // Another payment with the same number is never touched: the row is found by its id.
    const long long twin = storedPayment("2026-02-01", "PTAR", "500");
    std::optional<PaymentForm> f = paymentForCorrection(5, id);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->amount, Decimal(1235));
    EXPECT_EQ(f->type, "PTAR");
    EXPECT_FALSE(f->bankList);
    f->amount = 1233;
    f->megj = "JAVÍTOTT";
    ASSERT_TRUE(BEFIZMENT(*f));
    data::QueryResult r = row(id);
    EXPECT_EQ(r.FieldGet("ft").toDecimal(), Decimal(1233));
    EXPECT_EQ(r.FieldGet("kerekites").toInt(), 2);
    EXPECT_EQ(r.FieldGet("megj").trimmed(), "JAVÍTOTT");
    EXPECT_EQ(r.FieldGet("biz").trimmed(), "7");
    EXPECT_EQ(row(twin).FieldGet("ft").toDecimal(), Decimal(500));

    // Cancelled at another workstation while the screen was open: refused, storno stays.
    std::optional<PaymentForm> g = paymentForCorrection(5, id);
    ASSERT_TRUE(g);
    ASSERT_FALSE(
        data::SQL(data::sqlf("UPDATE invoices SET storno = 'F' WHERE id = ?", id)).NetErr());
    notes.clear();
    g->amount = 9999;
    EXPECT_FALSE(BEFIZMENT(*g));
    EXPECT_EQ(notes.messages(), std::vector<std::string>{"Rontott tételt nem módosíthat!"});
    r = row(id);
    EXPECT_EQ(r.FieldGet("storno").trimmed(), "F");
    EXPECT_EQ(r.FieldGet("ft").toDecimal(), Decimal(1233));
}

// A row stored as 'DASKI ' opens with bankList set and its full label, and saving it again needs
// no right 1; a bank type keeps rounding 0.
TEST_F(BefizmentTest, BankLabelCorrectionKeepsItsListAndDropsTheRounding) {
    const long long bank = storedPayment("2026-02-01", "DASKI ", "4000");
    std::optional<PaymentForm> f = paymentForCorrection(5, bank);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->bankList);
    EXPECT_EQ(f->type, "DASKI TKSZ");
    f->amount = 4002;
    ASSERT_TRUE(BEFIZMENT(*f));  // its own label needs no right 1
    EXPECT_EQ(row(bank).FieldGet("kerekites").toInt(), 0);

    // A cash payment turned into a bank label (right 1) loses its rounding.
    const long long cashId = storedPayment("2026-02-01", "PTAR", "1232");
    ASSERT_FALSE(
        data::SQL(data::sqlf("UPDATE invoices SET kerekites = -2 WHERE id = ?", cashId)).NetErr());
    giveRight1();
    // The cash row was stored for subscriber 5 but is opened for 6; the saved row takes subscriber
    // 6, the new type ÁTUTAL and rounding 0 in place of -2.
    std::optional<PaymentForm> g = paymentForCorrection(6, cashId);
    ASSERT_TRUE(g);
    g->type = "ÁTUTALÁS";
    ASSERT_TRUE(BEFIZMENT(*g));
    data::QueryResult r = row(cashId);
    EXPECT_EQ(r.FieldGet("kerekites").toInt(), 0);
    EXPECT_EQ(r.FieldGet("tipus").trimmed(), "ÁTUTAL");
    EXPECT_EQ(r.FieldGet("sub_id").toInt(), 6);
}

// A correction keeps its own rules: a stored payment may be corrected below zero (a
// mistyped amount put right, a refund), as before.
TEST_F(BefizmentTest, CorrectionMayStillGoBelowZero) {
    // The negative-amount check covers only new payments: a correction to -1500 is stored without
    // any message.
    const long long id = storedPayment("2026-02-01", "PTAR", "1500");
    std::optional<PaymentForm> f = paymentForCorrection(5, id);
    ASSERT_TRUE(f);
    f->amount = -1500;
    EXPECT_TRUE(BEFIZMENT(*f));
    EXPECT_TRUE(notes.messages().empty());
    EXPECT_EQ(row(id).FieldGet("ft").toDecimal(), Decimal(-1500));
}
