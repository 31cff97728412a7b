// The account balance: EGYENLEG, F_Egyenleg in the database, the grouped balance of every
// subscriber and P_ft_status must give the same figures on every case.
#include <gtest/gtest.h>

#include "billing/balance.h"
#include "billing/statement.h"
#include "data/migrations.h"
#include "data/sql.h"
#include "tests/support/test_db.h"

using tlv::Decimal;

namespace {

// One ledger row as the cases write it. The amount it adds is db times ft, so db 2 and ft 5000
// count 10 000. storno defaults to a blank, and the cases that set it to "F" expect the row to be
// left out.
struct Row {
    const char* jel;
    const char* db;
    const char* ft;
    const char* datum;
    const char* storno = " ";
    const char* tipus = "";
};

// One subscriber's setup and every expected figure. The balance is the opening balance plus
// payments minus invoiced, in whole forints. For example, the debt case gives -5000 - 12700 +
// 10000 = -7700, shown as 7 700 without a sign.
struct Case {
    const char* name;
    const char* nyito;
    std::vector<Row> rows;
    const char* balance;  // without a date limit
    const char* caption;
    const char* shown;  // the balance as the desk shows it
    const char* ftStatus;
};

// Built once. The order matters because load gives the cases subscriber ids 101, 102 and onward in
// this order, and later tests pick 101 and 104 by that order.
const std::vector<Case>& cases() {
    // The fraction cases round the exact sum. 3 × 333.33 = 999.99 against a payment of 1000 leaves
    // +0.01, which is 0. 2 × 500.25 = 1000.50 leaves -0.50, which is -1. -5000.60 - 12700 + 10000
    // = -7700.60, which is -7701. The Z row of 9999 adds nothing.
    static const std::vector<Case> c = {
        {"debt",
         "-5000",
         {{"S", "1", "12700", "2026-01-31", " ", "SZAMLA"}, {"B", "1", "10000", "2026-02-10"}},
         "-7700",
         "Hátralék:",
         "7 700",
         "tartozik"},
        {"cancelled invoice line stays out",
         "0",
         {{"S", "1", "12700", "2026-01-31"},
          {"S", "2", "3000", "2026-01-31", "F"},
          {"B", "1", "12700", "2026-02-10"}},
         "0",
         "Túlfizetés:",
         "0",
         "nem tartozik"},
        {"credit note raises it",
         "0",
         {{"S", "2", "5000", "2026-01-31", " ", "SZAMLA"},
          {"S", "-1", "5000", "2026-02-01", " ", "JOVAIR"},
          {"B", "1", "3000", "2026-02-10"}},
         "-2000",
         "Hátralék:",
         "2 000",
         "tartozik"},
        {"overpayment, cancelled payment and closing row ignored",
         "1000",
         {{"B", "1", "500", "2026-02-10"},
          {"B", "1", "5000", "2026-02-11", "F"},
          {"Z", "1", "9999", "2026-01-01"}},
         "1500",
         "Túlfizetés:",
         "1 500",
         "tulfizet"},
        // Whole forints, halves away from zero: a fraction below a forint is no debt and
        // no overpayment, half a forint is one.
        {"a fraction of a forint over is settled",
         "0",
         {{"S", "3", "333.33", "2026-01-31"}, {"B", "1", "1000", "2026-02-10"}},
         "0",
         "Túlfizetés:",
         "0",
         "nem tartozik"},
        {"-0.40 is settled",
         "0",
         {{"S", "1", "1000.40", "2026-01-31"}, {"B", "1", "1000", "2026-02-10"}},
         "0",
         "Túlfizetés:",
         "0",
         "nem tartozik"},
        {"-0.50 is 1 Ft debt",
         "0",
         {{"S", "2", "500.25", "2026-01-31"}, {"B", "1", "1000", "2026-02-10"}},
         "-1",
         "Hátralék:",
         "1",
         "tartozik"},
        {"-7 700.60 is 7 701 Ft debt",
         "-5000.60",
         {{"S", "1", "12700", "2026-01-31"}, {"B", "1", "10000", "2026-02-10"}},
         "-7701",
         "Hátralék:",
         "7 701",
         "tartozik"},
        {"+0.50 is 1 Ft over", "0.50", {}, "1", "Túlfizetés:", "1", "tulfizet"},
        {"no ledger rows", "-450", {}, "-450", "Hátralék:", "450", "tartozik"},
    };
    return c;
}

class BalanceTest : public testsupport::SessionTest {
  protected:
    // Hands SessionTest the three tables these tests insert into and a fixed local time.
    BalanceTest()
        : SessionTest({"invoices", "invoices_archive", "subs"},
                      tlv::fromLocal(2026, 3, 2, 10, 0, 0)) {}

    static void insertSub(long long id, const char* nyito) {
        ASSERT_FALSE(
            data::SQL(data::sqlf("INSERT INTO subs (id, name, nyitoft) VALUES (?, ?, ?)", id,
                                 "Próba " + std::to_string(id), data::Value::number(nyito)))
                .NetErr());
    }
    // The table name goes in through name() rather than as a bound value. The other fields are
    // bound, with the invoice number stored as text.
    static void insertRow(const char* table, long long sub, const Row& r, int biz) {
        data::Stmt s("INSERT INTO ");
        s.name(table).add(
            " (sub_id, jel, biz, datum, db, ft, storno, tipus) VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?)",
            sub, r.jel, std::to_string(biz), tlv::Date::parse(r.datum), data::Value::number(r.db),
            data::Value::number(r.ft), r.storno, r.tipus);
        ASSERT_FALSE(data::SQL(s.statement()).NetErr()) << s.str();
    }
    // Each case gets the next id from 101, and every row gets a fresh number from one counter, so
    // no two rows share a biz. The archive row of 77777 would shift every expected balance by that
    // amount if the balance read the archive.
    void load() {
        long long id = 100;
        int biz = 1;
        for (const Case& c : cases()) {
            insertSub(++id, c.nyito);
            for (const Row& r : c.rows) insertRow("invoices", id, r, biz++);
            // The previous years enter only through the opening balance.
            insertRow("invoices_archive", id, {"S", "1", "77777", "2025-06-30"}, biz++);
        }
    }
};

// P_ft_status runs first, so the stored ft_status checked at the end is the one it writes. Each
// case's balance is then read in every form: EGYENLEG, F_Egyenleg, allBalances, balanceTableSql
// used as a subquery, and the statement data. All must equal the case's figure.
TEST_F(BalanceTest, EveryFormGivesTheSameFigures) {
    load();
    ASSERT_TRUE(billing::P_ft_status());
    const auto all = billing::allBalances();
    ASSERT_TRUE(all.has_value());
    long long id = 100;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        ++id;
        const Decimal expected = *Decimal::parse(c.balance);
        const auto b = billing::EGYENLEG(id);
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(b->egyenleg, expected);
        // The sums stay exact; only the balance is whole forints.
        EXPECT_EQ(billing::wholeBalance(b->nyito + b->befizetett - b->szamlazott), b->egyenleg);
        EXPECT_EQ(billing::F_Egyenleg(id), expected);
        ASSERT_TRUE(all->count(id));
        EXPECT_EQ(all->at(id).egyenleg, expected);
        data::QueryResult joined =
            data::SQL("SELECT b.egyenleg FROM (" + billing::balanceTableSql() +
                      ") b WHERE b.sub_id = " + std::to_string(id));
        ASSERT_EQ(joined.LastRec(), 1);
        EXPECT_EQ(joined.FieldGet("egyenleg").toDecimal(), expected);
        const auto statement = billing::statementData(id, false);
        ASSERT_TRUE(statement.has_value());
        EXPECT_EQ(statement->egyenleg, expected);
        // The grouped form must also keep the same exact invoiced and paid sums as EGYENLEG, not
        // only the rounded balance.
        EXPECT_EQ(all->at(id).szamlazott, b->szamlazott);
        EXPECT_EQ(all->at(id).befizetett, b->befizetett);
        const billing::BalanceDisplay d = billing::balanceDisplay(*b);
        EXPECT_EQ(d.caption, c.caption);
        EXPECT_EQ(d.egyenleg, c.shown);
        EXPECT_EQ(data::SQL(data::sqlf("SELECT ft_status FROM subs WHERE id = ?", id))
                      .FieldGet("ft_status")
                      .trimmed(),
                  c.ftStatus);
    }
}

// The desk's display of a balance that still carries a fraction (a caller's own sum): the
// caption follows the whole forints it shows.
TEST(BalanceDisplay, CaptionFollowsTheWholeForintsShown) {
    // Resets the session with no database involved. balanceDisplay gets a Balance filled by hand,
    // carrying fractions that EGYENLEG would already have rounded.
    tlv::resetSession();
    // -0.50 shows 1 under the debt caption, while 0.49 shows 0 under the same caption as -0.40.
    // The caption therefore follows the rounded figure, not the sign of the exact one.
    const struct {
        const char* exact;
        const char* caption;
        const char* shown;
    } cases[] = {{"-0.40", "Túlfizetés:", "0"},
                 {"-0.50", "Hátralék:", "1"},
                 {"-7700.60", "Hátralék:", "7 701"},
                 {"0.49", "Túlfizetés:", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exact);
        billing::Balance b;
        b.egyenleg = *Decimal::parse(c.exact);
        const billing::BalanceDisplay d = billing::balanceDisplay(b);
        EXPECT_EQ(d.caption, c.caption);
        EXPECT_EQ(d.egyenleg, c.shown);
    }
}

// Subscriber 101 is the debt case and 104 the overpayment case, by their order in cases(). Figures
// are shown with a space between thousands, and the opening balance keeps its minus sign.
TEST_F(BalanceTest, TheDebtCaseShowsItsFourFiguresInRedAndBlue) {
    load();
    const billing::BalanceDisplay d = billing::balanceDisplay(*billing::EGYENLEG(101));
    EXPECT_EQ(d.nyito, "-5 000");
    EXPECT_EQ(d.szamlazott, "12 700");
    EXPECT_EQ(d.befizetett, "10 000");
    EXPECT_EQ(d.colour.r, 255);
    EXPECT_EQ(d.colour.g, 0);
    const billing::BalanceDisplay over = billing::balanceDisplay(*billing::EGYENLEG(104));
    EXPECT_EQ(over.colour.r, 0);
    EXPECT_EQ(over.colour.g, 128);
    EXPECT_EQ(over.colour.b, 255);
}

// Subscriber 7 lies outside the ids load uses and has one invoice and two payments on three days.
// A limit on the second day keeps the invoice and the first payment: -4000 + 1500 = -2500. Without
// a limit the second payment brings it to 0, and a limit before every row leaves 0.
TEST_F(BalanceTest, DateLimitLeavesOutLaterRowsInEveryForm) {
    insertSub(7, "0");
    insertRow("invoices", 7, {"S", "1", "4000", "2026-03-01"}, 1);
    insertRow("invoices", 7, {"B", "1", "1500", "2026-03-02"}, 2);
    insertRow("invoices", 7, {"B", "1", "2500", "2026-03-03"}, 3);
    const tlv::Date limit(2026, 3, 2);
    EXPECT_EQ(billing::EGYENLEG(7, limit)->egyenleg, Decimal(-2500));
    EXPECT_EQ(billing::allBalances(limit)->at(7).egyenleg, Decimal(-2500));
    EXPECT_EQ(billing::EGYENLEG(7)->egyenleg, Decimal(0));
    EXPECT_EQ(billing::EGYENLEG(7, tlv::Date(2026, 2, 28))->egyenleg, Decimal(0));
    // The grouped text joins onto other statements.
    data::QueryResult r =
        data::SQL("SELECT s.name, b.egyenleg FROM subs s JOIN (" + billing::balanceTableSql(limit) +
                  ") b ON b.sub_id = s.id WHERE b.egyenleg < 0");
    ASSERT_EQ(r.LastRec(), 1);
    EXPECT_EQ(r.FieldGet("egyenleg").toDecimal(), Decimal(-2500));
}

// Id 999 is never inserted, yet EGYENLEG still returns a value, and both forms give zero rather
// than failing.
TEST_F(BalanceTest, UnknownSubscriberHasNothing) {
    const auto b = billing::EGYENLEG(999);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->egyenleg, Decimal(0));
    EXPECT_EQ(billing::F_Egyenleg(999), Decimal(0));
}

}  // namespace

namespace {

// The balance routines as the program's migration writes them, put back after a test
// changed them on the suite's database.
void reinstallBalanceRoutines(data::Connection& c) {
    for (const data::SqlFile& f : data::builtinMigrations())
        if (f.name.find("balance_whole_forints") != std::string::npos) {
            std::string err;
            ASSERT_TRUE(data::runSqlFile(c, f, &err)) << err;
        }
}

}  // namespace

// The untouched database must first report no problems.
TEST_F(BalanceTest, StatusNamesABalanceRoutineThatIsNotTheProgramsOwn) {
    data::Connection& c = db().conn();
    auto problems = billing::balanceRoutineProblems(c);
    ASSERT_TRUE(problems.has_value()) << c.errorText();
    EXPECT_TRUE(problems->empty()) << problems->front();

    // An old copy without the rounding comes back (a restore, a hand edit), and the
    // status procedure is lost.
    ASSERT_TRUE(
        c.exec("CREATE OR REPLACE FUNCTION F_Egyenleg(p_sub INT) RETURNS DECIMAL(20,6) "
               "READS SQL DATA BEGIN RETURN COALESCE((SELECT nyitoft FROM subs WHERE "
               "id = p_sub), 0); END"))
        << c.errorText();
    ASSERT_TRUE(c.exec("DROP PROCEDURE P_ft_status")) << c.errorText();
    problems = billing::balanceRoutineProblems(c);
    // The routines are reinstalled before any assertion on the result, so a failing check cannot
    // leave the suite's database with the changed function and no procedure.
    reinstallBalanceRoutines(c);
    ASSERT_TRUE(problems.has_value());
    // Exactly two problems are expected, the function first. The first message must start with the
    // given text and name the migration file to restore from. The second is the exact text for a
    // missing procedure.
    ASSERT_EQ(problems->size(), 2u);
    EXPECT_EQ((*problems)[0].rfind("F_Egyenleg: a törzse eltér a program sajátjától", 0), 0u)
        << (*problems)[0];
    EXPECT_NE((*problems)[0].find("1130_balance_whole_forints.sql"), std::string::npos);
    EXPECT_EQ((*problems)[1], "P_ft_status: hiányzik az adatbázisból (tlv-db migrate)");

    // Put back from the migration (its line breaks and indents as written), both are the
    // program's own again.
    problems = billing::balanceRoutineProblems(c);
    ASSERT_TRUE(problems.has_value());
    EXPECT_TRUE(problems->empty()) << problems->front();
}
