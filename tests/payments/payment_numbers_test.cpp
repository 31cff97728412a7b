// Payment numbers after the "BizSzam" counter was put back below the stored payments (a
// restore, a hand edit): no number is handed out twice, the clerk is told why, and
// `tlv-db status` names the counter.
#include <gtest/gtest.h>

#include "billing/numbering.h"
#include "data/sql.h"
#include "payments/cash_desk.h"
#include "tests/support/test_db.h"

using namespace payments;

namespace {

class PaymentNumbersTest : public testsupport::SessionTest {
  protected:
    PaymentNumbersTest()
        : SessionTest({"invoices", "invoices_archive", "subs"},
                      tlv::fromLocal(2026, 3, 2, 10, 0, 0)) {}
    void SetUp() override {
        SessionTest::SetUp();
        exec("INSERT INTO subs (id, name) VALUES (5, 'Kiss Anna')");
        counterAt("41");
    }
    static void exec(const std::string& sql) { ASSERT_FALSE(data::SQL(sql).NetErr()) << sql; }
    static void counterAt(const std::string& v) {
        exec("DELETE FROM rendszer WHERE Azonositonev = 'BizSzam'");
        exec("INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, 'BizSzam', '" + v +
             "')");
    }
    static std::string counter() {
        return data::SQL("SELECT Ertek FROM rendszer WHERE Azonositonev = 'BizSzam'")
            .FieldGet("Ertek")
            .trimmed();
    }
    static void payment(const char* table, const char* biz, const char* jel = "B") {
        exec(std::string("INSERT INTO ") + table +
             " (sub_id, jel, biz, datum, db, ft, tipus, storno) VALUES (5, '" + jel + "', '" + biz +
             "', '2026-02-01', 1, 1000, 'PTAR', ' ')");
    }
    static long long payments() {
        return data::SQL("SELECT COUNT(*) AS n FROM invoices WHERE jel = 'B'")
            .FieldGet("n")
            .toInt();
    }
};

std::string behind(const char* counter, const char* highest) {
    return std::string("A bizonylatszám-számláló (BizSzam: ") + counter +
           ") elmaradt a tárolt befizetésektől: a legnagyobb tárolt bizonylatszám " + highest +
           ". Amíg a számlálót legalább erre az értékre nem állítják (Rendszer paraméterek), nem "
           "adok ki bizonylatszámot, mert kettős számok keletkeznének.";
}

}  // namespace

// The counter stands at 41 while the ledger already holds payments up to 57 (and an
// invoice numbered 42, which is another sequence): every way of drawing refuses, the
// counter stays, nothing is stored; set right, numbering goes on from there.
TEST_F(PaymentNumbersTest, ACounterBehindTheStoredPaymentsIsRefusedEverywhere) {
    payment("invoices", "42", "S");
    payment("invoices_archive", "30");
    payment("invoices", "44");
    payment("invoices", "57");
    const long long before = payments();

    std::string error;
    EXPECT_EQ(billing::BIZSZAM(&error), "");
    EXPECT_EQ(error, behind("41", "57"));
    EXPECT_EQ(counter(), "41");

    PaymentForm f = newPayment(5);
    f.amount = 1000;
    EXPECT_FALSE(BEFIZMENT(f));
    EXPECT_EQ(notes.messages(), std::vector<std::string>{behind("41", "57")});
    EXPECT_EQ(payments(), before);
    EXPECT_EQ(counter(), "41");

    auto problems = billing::counterProblems(db().conn());
    ASSERT_TRUE(problems.has_value()) << db().conn().errorText();
    EXPECT_EQ(*problems, std::vector<std::string>{behind("41", "57")});

    counterAt("57");
    EXPECT_TRUE(billing::counterProblems(db().conn())->empty());
    notes.clear();
    ASSERT_TRUE(BEFIZMENT(f)) << (notes.messages().empty() ? "" : notes.messages().front());
    EXPECT_EQ(f.biz, "58");
    EXPECT_EQ(counter(), "58");
}

// Only the newest stored payment and the numbers drawn are looked at when drawing: a number
// an older payment (or a payment of an earlier year) already carries is refused as well.
TEST_F(PaymentNumbersTest, ANumberAlreadyCarriedIsNeverHandedOut) {
    struct Case {
        const char* name;
        const char* table;
        const char* stored;
        const char* newest;  // a later payment with a lower number ("" none)
    };
    const Case cases[] = {
        {"current year", "invoices", "42", "12"},
        {"earlier year", "invoices_archive", "42", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM invoices");
        exec("DELETE FROM invoices_archive");
        counterAt("41");
        notes.clear();
        payment(c.table, c.stored);
        if (*c.newest) payment("invoices", c.newest);
        std::string error;
        EXPECT_EQ(billing::BIZSZAM(&error), "");
        EXPECT_EQ(error, behind("41", "42"));
        EXPECT_EQ(counter(), "41");
        EXPECT_EQ(billing::counterProblems(db().conn())->size(), 1u);
    }
    // A counter that is right draws as ever.
    counterAt("42");
    EXPECT_EQ(billing::BIZSZAM(), "43");
    EXPECT_TRUE(billing::counterProblems(db().conn())->empty());
}
