/*
 * Tests the data layer's runners and text helpers against the suite's database: how result values
 * are typed and filled, when a statement is sent again, and how helpers build, quote and format
 * statements and values. Each SqlTest case runs on the main connection that the fixture points at
 * that database. The fixture records every statement sent in `sent`, every sleep asked for in
 * `sleeps` (none really happens), and every message, wait and question in `notes`, so the tests
 * count those instead of measuring time. The SqlText cases use no server and check only formatting
 * and rounding.
 */
#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/logs.h"
#include "data/record_delete.h"
#include "tests/data/sql_fixture.h"

using data::Date;
using data::Value;

// The first row holds the NULL cases and the second the empty and zero ones: empty strings, a zero
// date, a NULL datetime and text, and an amount under one unit.
TEST_F(SqlTest, TypedValuesAreFilledByCharactersAndNullsBecomeEmpty) {
    ASSERT_FALSE(data::SQL("CREATE TABLE tv (id INT AUTO_INCREMENT PRIMARY KEY, v20 VARCHAR(20), "
                           "v10 VARCHAR(10), vn VARCHAR(10), n INT NULL, d DATE NULL, "
                           "dt DATETIME NULL, tx TEXT, amount DECIMAL(12,2))")
                     .NetErr());
    ASSERT_FALSE(data::SQL("INSERT INTO tv (v20, v10, vn, n, d, dt, tx, amount) VALUES "
                           "('ab', 'Győr', NULL, NULL, NULL, '2020-06-09 14:05:00', 'hosszú  ', "
                           "1234.50), ('x', '', '', 7, '0000-00-00', NULL, NULL, -0.05)")
                     .NetErr());
    data::QueryResult r = data::SQL("SELECT * FROM tv ORDER BY id");
    ASSERT_FALSE(r.NetErr()) << r.Error();
    // LastRec is the number of rows, here 2, and rows are numbered from 1, so GetRow(1) is the
    // first.
    ASSERT_EQ(r.LastRec(), 2);

    data::Row a = r.GetRow(1);
    // VARCHAR values come back filled with spaces to their declared length: "ab" in a VARCHAR(20)
    // gets 18 spaces, and HU_WIN trims them again.
    EXPECT_EQ(a.FieldGet("V20").str(), "ab" + std::string(18, ' '));  // name in any case
    EXPECT_EQ(data::HU_WIN(a.FieldGet("v20")), "ab");
    EXPECT_EQ(a.FieldGet("v10").str(), "Győr      ");  // 10 characters, 11 bytes
    // A NULL text reads as an empty string but still reports isNull, so a caller can tell it from
    // a stored ''.
    EXPECT_EQ(a.FieldGet("vn").str(), "");
    EXPECT_TRUE(a.FieldGet("vn").isNull());
    // A NULL INT keeps its kind: it is a number that reads 0, not an empty string.
    EXPECT_TRUE(a.FieldGet("n").isNumber());
    EXPECT_EQ(a.FieldGet("n").toInt(), 0);
    // A NULL DATE is likewise a date, with an empty value.
    EXPECT_TRUE(a.FieldGet("d").isDate());
    EXPECT_TRUE(a.FieldGet("d").toDate().empty());
    // A DATETIME is neither filled nor reformatted, and the column table below gives it a length
    // of 19, the size of this text.
    EXPECT_EQ(a.FieldGet("dt").str(), "2020-06-09 14:05:00");
    EXPECT_EQ(a.FieldGet("tx").str(), "hosszú  ");  // long text keeps what it holds, no fill
    // 1234.50 reads as the text "1234.50" and as 123450 minor units. As a Decimal it is
    // 1'234'500'000 units, one million per whole unit, and at that scale -50'000 units binds as
    // -0.05.
    EXPECT_EQ(a.FieldGet("amount").decimal(), "1234.50");
    EXPECT_EQ(a.FieldGet("amount").toMinorUnits(), 123450);
    EXPECT_EQ(a.FieldGet("amount").toDecimal(), tlv::Decimal::fromUnits(1'234'500'000));
    EXPECT_EQ(data::sqlf("?", tlv::Decimal::fromUnits(-50'000)), "-0.05");
    {
        // A column the result does not have is a mistake in the caller: never silent.
        testsupport::MisuseCapture misuse;
        // Three misuses: an unknown name on a row, an unknown name on the result, and index 10 on
        // a result of nine columns. Each gives None and adds one report.
        EXPECT_TRUE(a.FieldGet("nincs ilyen").isNone());
        EXPECT_TRUE(r.FieldGet("nincs_ilyen").isNone());
        EXPECT_TRUE(a.FieldGet(10).isNone());
        ASSERT_EQ(misuse.reports.size(), 3u);
        EXPECT_NE(misuse.reports[0].find("\"nincs ilyen\""), std::string::npos);
        EXPECT_NE(misuse.reports[0].find("v20"), std::string::npos);  // names what there is
    }

    data::Row b = r.GetRow(2);
    // The stored '0000-00-00' reads as a default Date, the same as an empty one.
    EXPECT_EQ(b.FieldGet("d").toDate(), Date{});  // zero date
    EXPECT_EQ(b.FieldGet("n").toInt(), 7);
    EXPECT_EQ(b.FieldGet("v10").str(), std::string(10, ' '));
    // -0.05 is -5 minor units, so the sign stays on a value under one unit.
    EXPECT_EQ(b.FieldGet("amount").toMinorUnits(), -5);
    EXPECT_EQ(r.FieldGet("v20").str(), "x" + std::string(19, ' '));  // current row follows GetRow

    // FCount counts all nine columns, id included. FieldName and the others count from 1, so index
    // 2 is v20.
    EXPECT_EQ(r.FCount(), 9);
    struct Col {
        int i;
        const char* name;
        const char* type;
        int len;
    };
    // The INT column reports a length of 11 and the TEXT column 65535, while VARCHAR and DATE
    // report their declared or fixed widths.
    for (Col c : {Col{2, "v20", "C", 20}, Col{3, "v10", "C", 10}, Col{5, "n", "N", 11},
                  Col{6, "d", "D", 10}, Col{7, "dt", "C", 19}, Col{8, "tx", "M", 65535}}) {
        EXPECT_EQ(r.FieldName(c.i), c.name);
        EXPECT_EQ(r.FieldType(c.i), c.type) << c.name;
        EXPECT_EQ(r.FieldLen(c.i), c.len) << c.name;
    }
    // GoTop makes the first row current again. aRow() counts from 0 with id at 0, so [1] is v20,
    // unlike FieldName's index 2.
    r.GoTop();
    EXPECT_EQ(r.aRow()[1].str(), "ab" + std::string(18, ' '));
}

// A result with no rows still knows its column types, so any row asked for, 0 or 1, is blank of
// each column's kind.
TEST_F(SqlTest, RowsOutsideAnEmptyResultAreBlankOfTheirKind) {
    data::QueryResult r =
        data::SQL("SELECT usernev, admin, pw_update FROM users WHERE usernev = 'senki'");
    ASSERT_FALSE(r.NetErr());
    EXPECT_EQ(r.LastRec(), 0);
    for (int n : {0, 1}) {
        data::Row row = r.GetRow(n);
        EXPECT_EQ(row.FieldGet("usernev").str(), "");
        EXPECT_TRUE(row.FieldGet("admin").isNumber());
        EXPECT_EQ(row.FieldGet("admin").toInt(), 0);
        EXPECT_TRUE(row.FieldGet("pw_update").isDate());
        EXPECT_TRUE(row.FieldGet("pw_update").toDate().empty());
    }
    EXPECT_EQ(r.FieldGet("usernev").str(), "");
}

// A statement the server refuses outright is sent twice (the count is 2). The second refusal ends
// it with no wait window, no sleep and no database error window, and LSQLERROR is set.
TEST_F(SqlTest, ARejectedStatementIsSentTwiceAndFailsWithoutWaiting) {
    data::QueryResult r = data::SQL("SELEC 1");
    EXPECT_EQ(count("SELEC 1"), 2);
    EXPECT_TRUE(r.NetErr());
    EXPECT_TRUE(tlv::S().LSQLERROR);
    EXPECT_EQ(r.LastRec(), 0);
    EXPECT_NE(r.Error().find("SQL syntax"), std::string::npos) << r.Error();
    EXPECT_TRUE(notes.waits().empty());
    EXPECT_TRUE(sleeps.empty());
    EXPECT_FALSE(notes.dbErrorShown);

    // The next good statement clears the flag.
    EXPECT_FALSE(data::SQL("SELECT 1").NetErr());
    EXPECT_FALSE(tlv::S().LSQLERROR);
}

// After a kill, recovery must restore what the session had set: @username is "kovacs" from the
// fixture's user, and sql_mode is the layer's own kSqlMode.
TEST_F(SqlTest, AKilledConnectionIsRecoveredInOnePassWithTheSessionState) {
    ASSERT_FALSE(data::SQL("CREATE TABLE ids (id INT AUTO_INCREMENT PRIMARY KEY, v INT)").NetErr());
    ASSERT_FALSE(data::SQL("INSERT INTO ids (v) VALUES (1), (2)").NetErr());
    ASSERT_FALSE(data::SQL("INSERT INTO ids (v) VALUES (3)").NetErr());
    // The single-row INSERT got id 3 because the one before took ids 1 and 2.
    EXPECT_EQ(data::UTOLSO_ID(), "3");

    killMainConnection();
    data::QueryResult r = data::SQL("SELECT @username AS u, @@sql_mode AS m");
    ASSERT_FALSE(r.NetErr()) << r.Error();
    EXPECT_FALSE(tlv::S().LSQLERROR);
    EXPECT_EQ(data::HU_WIN(r.FieldGet("u")), "kovacs");
    EXPECT_EQ(r.FieldGet("m").trimmed(), data::Connection::kSqlMode);
    // The link was found closed before anything was sent on it: sent once, on the new link.
    EXPECT_EQ(count("SELECT @username AS u, @@sql_mode AS m"), 1);
    EXPECT_TRUE(sleeps.empty());  // the first pass reconnected
    // The id of the last INSERT survives the new connection.
    EXPECT_EQ(data::UTOLSO_ID(), "3");
    // Characters still travel as utf8mb4 after the reconnect.
    EXPECT_EQ(data::SQL("SELECT 'Győr' AS v").FieldGet("v").trimmed(), "Győr");
}

TEST_F(SqlTest, AStatementInsideATransactionIsNeverRerun) {
    ASSERT_FALSE(data::SQL("CREATE TABLE tx (id INT AUTO_INCREMENT PRIMARY KEY, v INT)").NetErr());
    {
        // Inside a Transaction, inTransaction() is true, and that switches recovery off for the
        // statements that follow.
        data::Transaction t;
        ASSERT_TRUE(t.ok());
        EXPECT_TRUE(data::inTransaction());
        EXPECT_FALSE(data::SQL("INSERT INTO tx (v) VALUES (1)").NetErr());
        killMainConnection();
        // Killing the link in the middle of the unit makes the next statement fail without being
        // sent, because running it on a new link would commit it apart from the rest.
        data::QueryResult r = data::SQL("INSERT INTO tx (v) VALUES (2)");
        EXPECT_TRUE(r.NetErr());
        EXPECT_TRUE(tlv::S().LSQLERROR);
        EXPECT_EQ(count("INSERT INTO tx (v) VALUES (2)"), 0);  // the link was gone already
        // Later statements of the lost unit must not run on their own either.
        EXPECT_TRUE(data::SQL("INSERT INTO tx (v) VALUES (3)").NetErr());
        EXPECT_EQ(count("INSERT INTO tx (v) VALUES (3)"), 0);
        // commit fails because the unit's link is gone, and leaving the scope ends the
        // Transaction.
        EXPECT_FALSE(t.commit());
    }
    // Outside the transaction the layer reconnects again; nothing of the unit was kept.
    data::QueryResult n = data::SQL("SELECT COUNT(*) AS n FROM tx");
    ASSERT_FALSE(n.NetErr()) << n.Error();
    EXPECT_EQ(n.FieldGet("n").toInt(), 0);
}

TEST_F(SqlTest, AFailedStatementInsideATransactionLeavesTheRestToTheCaller) {
    ASSERT_FALSE(data::SQL("CREATE TABLE tq (id INT PRIMARY KEY)").NetErr());
    {
        data::Transaction t;
        // Both INSERTs have the same text, so the count of 2 means each was sent once. Outside a
        // unit the refused duplicate would have been sent a second time.
        EXPECT_FALSE(data::SQL("INSERT INTO tq VALUES (1)").NetErr());
        EXPECT_TRUE(data::SQL("INSERT INTO tq VALUES (1)").NetErr());  // duplicate key
        EXPECT_EQ(count("INSERT INTO tq VALUES (1)"), 2);              // not re-run
    }                                                                  // rolled back
    EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM tq").FieldGet("n").toInt(), 0);
}

TEST_F(SqlTest, SqlbeQuotesItsValuesAndStoresThemVerbatim) {
    // The register's own table is replaced by a small one of known shape.
    ASSERT_FALSE(data::SQL("DROP TABLE IF EXISTS koztertip").NetErr());
    ASSERT_FALSE(data::SQL("CREATE TABLE koztertip (id INT AUTO_INCREMENT PRIMARY KEY, "
                           "ktnev VARCHAR(20), aktiv CHAR(1), nap DATE NULL, db INT)")
                     .NetErr());
    // For INS the condition argument is ignored: only the SET list is sent, with names in
    // backquotes and the value trimmed from " Út " to "Út".
    EXPECT_TRUE(data::SQLBE("INS", "koztertip", {{"ktnev", " Út "}}, "ez nem számít"));
    EXPECT_EQ(sent.back(), "INSERT INTO `koztertip` SET `ktnev`='Út'");
    std::string id = data::UTOLSO_ID();
    EXPECT_EQ(id, "1");

    // In UPD values true becomes 'I', a date is written with dots, a number is quoted like text,
    // an apostrophe is escaped with a backslash, and the condition follows a lowercase "where".
    EXPECT_TRUE(
        data::SQLBE("UPD", "koztertip",
                    {{"ktnev", "O'Neil"}, {"aktiv", true}, {"nap", Date{2020, 6, 9}}, {"db", 42}},
                    data::sqlf("id=?", id)));
    EXPECT_EQ(sent.back(),
              "UPDATE `koztertip` SET `ktnev`='O\\'Neil',`aktiv`='I',`nap`='2020.06.09',"
              "`db`='42' where id='1'");
    data::QueryResult r = data::SQL("SELECT * FROM koztertip");
    EXPECT_EQ(data::HU_WIN(r.FieldGet("ktnev")), "O'Neil");
    EXPECT_EQ(r.FieldGet("aktiv").trimmed(), "I");
    EXPECT_EQ(r.FieldGet("nap").toDate(), (Date{2020, 6, 9}));
    // SQLKERES is true only while a row matches, so after the update "Út" is no longer found.
    EXPECT_TRUE(data::SQLKERES("koztertip", data::sqlf("ktnev=?", "O'Neil")));
    EXPECT_FALSE(data::SQLKERES("koztertip", data::sqlf("ktnev=?", "Út")));

    // Names that are not plain names never reach the server; nor does an UPDATE without
    // a condition.
    sent.clear();
    // A table name with a semicolon and a column name with '=' and ',' are refused before sending,
    // and so is an UPD with an empty condition. All three set LSQLERROR.
    EXPECT_FALSE(data::SQLBE("INS", "koztertip; DROP TABLE users", {{"ktnev", "x"}}));
    EXPECT_FALSE(data::SQLBE("INS", "koztertip", {{"ktnev=1,aktiv", "x"}}));
    EXPECT_FALSE(data::SQLBE("UPD", "koztertip", {{"ktnev", "x"}}, ""));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(tlv::S().LSQLERROR);
}

TEST_F(SqlTest, SqlfBindsValuesAndLikeEscapeMatchesLiterally) {
    // sqlf escapes text with a backslash and puts numbers in bare. It writes dates with dashes,
    // unlike SQLBE's dots, and binds an empty Date or an empty Value as NULL.
    EXPECT_EQ(data::sqlf("SELECT * FROM t WHERE a=? AND b=? AND c=? AND d=? AND e=?", "O'Brien", 12,
                         Date{2024, 1, 31}, Date{}, Value()),
              "SELECT * FROM t WHERE a='O\\'Brien' AND b=12 AND c='2024-01-31' AND d=NULL AND "
              "e=NULL");
    // A '?' inside a quoted literal of the statement is text, not a place holder.
    EXPECT_EQ(data::sqlf("SELECT '?', `a?`, ? ", "x"), "SELECT '?', `a?`, 'x' ");
    {
        // A wrong count is misuse: reported, bound to nothing, and never sent.
        testsupport::MisuseCapture misuse;
        // Too few or too many values, or a place holder with no value in a Stmt, leave "" rather
        // than a half-bound statement.
        EXPECT_EQ(data::sqlf("SELECT ?, ?", 1), "");  // too few values
        EXPECT_EQ(data::sqlf("SELECT ?", 1, 2), "");  // too many
        EXPECT_EQ(data::Stmt("SELECT ? ").add(", ?", 1).str(), "");
        EXPECT_EQ(misuse.reports.size(), 3u);
        EXPECT_NE(misuse.reports[0].find("2 értéket vár, de 1"), std::string::npos)
            << misuse.reports[0];
        sent.clear();
        // The empty text left by the extra value is not sent. SQL reports it as a failure and sets
        // LSQLERROR, so the "OR 1" never reaches the server.
        data::QueryResult r = data::SQL(data::sqlf("DELETE FROM users WHERE id=? OR 1", 1, 2));
        EXPECT_TRUE(r.NetErr());
        EXPECT_TRUE(tlv::S().LSQLERROR);
        EXPECT_TRUE(sent.empty());
    }
    // A name that is not a plain name empties the whole Stmt too, so the text after it is dropped
    // with it.
    EXPECT_EQ(data::Stmt("SELECT ").name("users; x").add(" ?", 1).str(), "");

    ASSERT_FALSE(data::SQL("CREATE TABLE lk (s VARCHAR(20))").NetErr());
    // The C++ text 'c\\\\d' is the SQL literal 'c\\d', which stores c\d with one backslash.
    ASSERT_FALSE(data::SQL("INSERT INTO lk VALUES ('50% kedvezmény'), ('50 kedvezmény'), "
                           "('a_b'), ('axb'), ('c\\\\d')")
                     .NetErr());
    // Each needle matches once because likeEscape makes %, _ and backslash literal. Unescaped,
    // "50%" would also match "50 kedvezmény" and "a_b" would match "axb".
    for (auto [needle, expect] : {std::pair<const char*, int>{"50%", 1}, {"a_b", 1}, {"c\\d", 1}}) {
        data::QueryResult r = data::SQL(
            data::sqlf("SELECT s FROM lk WHERE s LIKE ?", "%" + data::likeEscape(needle) + "%"));
        EXPECT_EQ(r.LastRec(), expect) << needle;
    }
    // Bound with sqlf, the backslash is escaped again, so an equality test finds the stored c\d.
    data::QueryResult stored =
        data::SQL(data::sqlf("SELECT COUNT(*) AS n FROM lk WHERE s=?", "c\\d"));
    EXPECT_EQ(stored.FieldGet("n").toInt(), 1);
}

TEST(SqlText, HuWinPrintsNumbersWithThePictureAndAllTheirDigits) {
    struct Case {
        Value v;
        const char* out;
    };
    // HU_WIN puts numbers right-aligned in 11 characters with a space between thousands and rounds
    // them to whole numbers: 1234.5 gives "1 235". A longer number widens the field instead of
    // losing digits: 12345678901 takes 14. Text is trimmed and dates use dots.
    for (const Case& c :
         {Case{Value(1234.5), "      1 235"}, Case{Value(1234567), "  1 234 567"},
          Case{Value(), ""}, Case{Value::number("12345678901"), "12 345 678 901"},
          Case{Value(-1234), "     -1 234"}, Case{Value(0), "          0"},
          Case{Value("  Győr  "), "Győr"}, Case{Value(Date{2020, 6, 9}), "2020.06.09"}}) {
        EXPECT_EQ(data::HU_WIN(c.v), c.out);
    }
    // AUTOCONVERT writes true as ".T." and keeps a decimal's own digits. ITEMCHAR converts each
    // value but does not trim: "a " stays.
    EXPECT_EQ(data::AUTOCONVERT(Value(true)), ".T.");
    EXPECT_EQ(data::AUTOCONVERT(Value::number("12.50")), "12.50");
    EXPECT_EQ(data::ITEMCHAR({Value(Date{2021, 2, 3}), Value("a ")}),
              (std::vector<std::string>{"2021.02.03", "a "}));
    // Windows-1250 bytes from a file or a peer are read into UTF-8; UTF-8 stays as it is.
    EXPECT_EQ(data::UTF8(" Gy\xF5r "), "Győr");
    // UTF8 also trims the surrounding spaces, whichever encoding the bytes came in.
    EXPECT_EQ(data::UTF8(" Győr "), "Győr");
}

// Minor units round halves away from zero, exactly (a double would make 2.675 → 267).
TEST(SqlText, MinorUnitsRoundHalvesAwayFromZero) {
    struct Case {
        const char* decimal;
        long long fillér;
    };
    // 1.994999 is 199.4999 minor units and rounds down to 199. -0.004 rounds to 0, and only an
    // exact half like 2.675 goes away from zero, to 268.
    for (Case c : {Case{"0.005", 1}, Case{"-0.005", -1}, Case{"0.0049", 0}, Case{"2.675", 268},
                   Case{"-2.675", -268}, Case{"1.994999", 199}, Case{"12", 1200},
                   Case{"-0.004", 0}}) {
        EXPECT_EQ(Value::number(c.decimal).toMinorUnits(), c.fillér) << c.decimal;
    }
    // An argument of 0 rounds to whole units, so 2.5 gives 3 and -2.5 gives -3.
    EXPECT_EQ(Value::number("2.5").toMinorUnits(0), 3);
    EXPECT_EQ(Value::number("-2.5").toMinorUnits(0), -3);
}

TEST_F(SqlTest, DatabaseNamesAreComparedWithoutLetterCase) {
    data::SQL_LOGOUT();
    data::Credentials c = data::credentials(data::Family::Main);
    // The database name in upper case must still match the lowercase name the server lists, with
    // no message to the clerk.
    c.database = tlv::utf8Upper(db().name());
    data::setCredentials(data::Family::Main, c);
    ASSERT_TRUE(data::SQL_CONNECT());
    EXPECT_TRUE(data::SQL_DATABASE_CONNECT());
    EXPECT_TRUE(notes.messages().empty());

    c.database = "nincs_ilyen_adatbazis";
    data::setCredentials(data::Family::Main, c);
    // A database that does not exist fails the call and gives exactly one message, which names it.
    EXPECT_FALSE(data::SQL_DATABASE_CONNECT());
    EXPECT_EQ(notes.messages(),
              std::vector<std::string>{"Adatbázis nincs_ilyen_adatbazis nem létezik!"});
}

TEST_F(SqlTest, AnUnreachableServerGivesAnEmptyFailedResultAfterSixPasses) {
    data::SQL_LOGOUT();
    data::Credentials c = data::credentials(data::Family::Main);
    testsupport::HeldPort nobody(false);
    c.server = nobody.server();  // connections are refused
    data::setCredentials(data::Family::Main, c);
    data::QueryResult r = data::SQL("SELECT 1");
    EXPECT_TRUE(r.NetErr());
    EXPECT_EQ(r.LastRec(), 0);
    // A failed result has no rows, so even field 1 of row 1 is None, not a blank value.
    EXPECT_TRUE(r.GetRow(1).FieldGet(1).isNone());
    EXPECT_TRUE(tlv::S().LSQLERROR);
    // The fixture's sleep hook records the milliseconds instead of waiting, so six entries of 1000
    // mean six recovery passes with a one-second pause after each.
    EXPECT_EQ(sleeps, std::vector<int>(6, 1000));
    ASSERT_EQ(notes.waits().size(), 12u);  // each pass opens and closes its window
    EXPECT_EQ(notes.waits()[0].rfind("SQL() • Próba:1. ", 0), 0u) << notes.waits()[0];
    EXPECT_FALSE(notes.dbErrorShown);  // hidden again at the end
    std::string log = testsupport::readFile(tlv::sqlLogPath("sql_func.log"));
    EXPECT_NE(log.find("SQL tryCounter: 6"), std::string::npos);
    EXPECT_NE(log.find("SQL WAIT: 100 sec..."), std::string::npos);
}

using FakeGrid = testsupport::StandInGrid;

TEST_F(SqlTest, DeleteRecordAsksDeletesAndReselects) {
    ASSERT_FALSE(data::SQL("CREATE TABLE dr (Id INT PRIMARY KEY, nev VARCHAR(20))").NetErr());
    struct Case {
        int remove;
        int expectSelected;
    };
    // After a delete the grid selects the row that took the removed one's place, or the new last
    // row: removing 3 selects 2, removing 1 selects 1, removing 2 selects 2.
    for (Case c : {Case{3, 2}, Case{1, 1}, Case{2, 2}}) {
        ASSERT_FALSE(data::SQL("DELETE FROM dr").NetErr());
        ASSERT_FALSE(data::SQL("INSERT INTO dr VALUES (1,'egy'),(2,'kettő'),(3,'három')").NetErr());
        FakeGrid g;
        // The key "1 " carries a trailing space, yet row 1 is still deleted, as the count of 2
        // shows.
        g.rows = {{"1 ", "egy"}, {"2", "kettő"}, {"3", "három"}};
        g.current = c.remove;
        // The recording notifier answers yes to the next question, so the delete goes ahead.
        notes.answer(true);
        EXPECT_TRUE(data::DELETE_RECORD("dr", g, 2));
        const std::string names[] = {"egy", "kettő", "három"};
        EXPECT_EQ(notes.questions().back(),
                  "Törlöd: " + std::to_string(c.remove) + "  " + names[c.remove - 1] + "???");
        EXPECT_EQ(g.selected, c.expectSelected) << "removed " << c.remove;
        EXPECT_EQ(g.rows.size(), 2u);
        EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM dr").FieldGet("n").toInt(), 2);
    }

    // No selection, an empty key and a "no" answer delete nothing.
    FakeGrid g;
    // Row 1 has an empty key, which must stop the delete before any question is asked.
    g.rows = {{"", "üres kulcs"}, {"1", "egy"}};
    notes.clear();
    // With nothing selected (current unset) the clerk is asked to choose a row, and nothing is
    // deleted.
    EXPECT_FALSE(data::DELETE_RECORD("dr", g, 2));
    EXPECT_EQ(notes.messages(), std::vector<std::string>{"Válassz tételt!"});
    g.current = 1;
    EXPECT_FALSE(data::DELETE_RECORD("dr", g, 2));
    EXPECT_TRUE(notes.questions().empty());
    g.current = 2;
    EXPECT_FALSE(data::SQLDELETE_RECORD("dr", g, 2, "Id"));  // answered no
    EXPECT_EQ(notes.questions().back(), "Törlöd: 1  egy?");
    EXPECT_EQ(g.rows.size(), 2u);
    EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM dr").FieldGet("n").toInt(), 2);
}
