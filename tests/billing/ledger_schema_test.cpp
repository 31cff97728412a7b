// What the ledger adds to the schema and to the registers: the unique invoice number on a
// database that already has headers, the promotional discount routine, and the delete
// refusals of rows the ledger points at.
#include <gtest/gtest.h>

#include "data/migrations.h"
#include "data/sql.h"
#include "registers/references.h"
#include "subscribers/locations.h"
#include "tests/support/test_db.h"

namespace {

// An operator's database whose headers share numbers: the migration names them and stops;
// once they are mended it goes through and the number is unique.
TEST(LedgerMigration, SharedInvoiceNumbersAreNamedBeforeTheIndexIsAdded) {
    // The test brings the schema up in two stages itself: first up to 0017, then with the full
    // migration list.
    testsupport::TestDatabase db(false);
    ASSERT_TRUE(db.ok()) << db.error();
    // `before` keeps the migrations numbered up to 16, so the unique invoice number migration,
    // 0017, is still to come.
    std::vector<data::SqlFile> before, all = data::builtinMigrations();
    for (const auto& f : all)
        if (f.number <= 16) before.push_back(f);
    ASSERT_TRUE(data::migrate(db.conn(), before).ok);
    // Seven headers are inserted: 17 twice, 42 three times, and 5 and 43 once each. The expected
    // error counts two shared numbers and lists only those, in ascending order, each with its
    // count.
    ASSERT_TRUE(
        db.conn().exec("INSERT INTO invoiceheaders (bizszam) VALUES "
                       "(17), (17), (5), (42), (42), (42), (43)"));

    data::MigrationResult r = data::migrate(db.conn(), all);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedFile, "0017_invoice_number_unique.sql");
    EXPECT_EQ(r.error,
              "Több számlafej viseli ugyanazt a számlaszámot (2 szám): 17 (2 db), 42 (3 db). "
              "Javítsa ki ezeket, majd futtassa újra: tlv-db migrate");

    // Mending step: in a fresh table the ids follow insert order, so ids 2, 5 and 6 are the second
    // 17 and the second and third 42. They become 17+2000=2017, 42+5000=5042 and 42+6000=6042, and
    // every number is then unique.
    ASSERT_TRUE(db.conn().exec(
        "UPDATE invoiceheaders SET bizszam = bizszam + id * 1000 WHERE id IN (2, 5, 6)"));
    r = data::migrate(db.conn(), all);
    EXPECT_TRUE(r.ok) << r.error;
    // Once the index exists, a second header numbered 43 is refused.
    EXPECT_FALSE(db.conn().exec("INSERT INTO invoiceheaders (bizszam) VALUES (43)"));
}

// A database where one batch row invoiced a subscriber twice: the migration names the pairs
// and their numbers and stops; single invoices (batch row 0) and a cancelled second invoice
// are no duplicates. Once mended, a batch row cannot invoice a subscriber twice.
TEST(LedgerMigration, SubscribersInvoicedTwiceByABatchRowAreNamedBeforeTheKeyIsAdded) {
    testsupport::TestDatabase db(false);
    ASSERT_TRUE(db.ok()) << db.error();
    std::vector<data::SqlFile> before, all = data::builtinMigrations();
    // `before` stops just short of 1120, the migration that adds the one-invoice-per-subscriber
    // key for a batch row.
    for (const auto& f : all)
        if (f.number < 1120) before.push_back(f);
    ASSERT_TRUE(data::migrate(db.conn(), before).ok);
    // Traced by (batch row, subscriber): (3,7) has 501 and 502, a duplicate; (0,7) has 503 and
    // 504, exempt because row 0 means single invoices; (4,7) and (3,8) have one invoice each;
    // (4,8) has 507 plus the cancelled 508; (5,12) has 509, 510 and 511. That leaves two cases.
    ASSERT_TRUE(db.conn().exec(
        "INSERT INTO invoiceheaders (bizszam, cities_for_invoices_id, sub_id, storno) VALUES "
        "(501, 3, 7, ' '), (502, 3, 7, ' '), (503, 0, 7, ' '), (504, 0, 7, ' '), "
        "(505, 4, 7, ' '), (506, 3, 8, ' '), (507, 4, 8, ' '), (508, 4, 8, 'F'), "
        "(509, 5, 12, ' '), (510, 5, 12, ' '), (511, 5, 12, ' ')"));

    data::MigrationResult r = data::migrate(db.conn(), all);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedFile, "1120_batch_invoice_per_subscriber.sql");
    // Each case is listed as "#batch row / subscriber ID padded to six digits: its invoice
    // numbers", so subscriber 7 appears as ID000007.
    EXPECT_EQ(r.error,
              "Egy csoportos számlázási sor több számlát készített ugyanannak az előfizetőnek "
              "(2 eset; sor / ügyfél: számlák): #3 / ID000007: 501, 502; #5 / ID000012: 509, "
              "510, 511. Sztornózza a fölös számlákat, majd futtassa újra: tlv-db migrate");

    // Cancelling 502, 510 and 511 leaves one valid invoice per pair, so the rerun can add the key.
    ASSERT_TRUE(
        db.conn().exec("UPDATE invoiceheaders SET storno = 'F' WHERE bizszam IN (502, "
                       "510, 511)"));
    r = data::migrate(db.conn(), all);
    EXPECT_TRUE(r.ok) << r.error;
    // Batch row 3 already has the valid invoice 501 for subscriber 7, so another is refused; batch
    // row 0 accepts a further invoice for the same subscriber.
    EXPECT_FALSE(db.conn().exec(
        "INSERT INTO invoiceheaders (bizszam, cities_for_invoices_id, sub_id) VALUES (520, 3, 7)"));
    EXPECT_TRUE(db.conn().exec(
        "INSERT INTO invoiceheaders (bizszam, cities_for_invoices_id, sub_id) VALUES (521, 0, 7)"));
    // The key's column is the table's own business: copies by SELECT * still go through.
    EXPECT_TRUE(db.conn().exec("CREATE TABLE headers_copy LIKE invoiceheaders"));
    EXPECT_TRUE(db.conn().exec("INSERT INTO headers_copy SELECT * FROM invoiceheaders"))
        << db.conn().errorText();
}

// Fixture for the discount routine and the delete refusals; the constructor passes SessionTest the
// tables that these tests fill.
class LedgerReferences : public testsupport::SessionTest {
  protected:
    LedgerReferences()
        : SessionTest({"invoices", "invoices_archive", "nf_invoices", "cities_for_invoices", "subs",
                       "provlocations", "rates", "products", "cities", "phones"}) {}
    // Runs each statement and stops at the first one with a network error, naming its SQL; the
    // fatal assertion leaves only this helper, not the calling test.
    void run(const std::vector<const char*>& statements) {
        for (const char* sql : statements) ASSERT_FALSE(data::SQL(sql).NetErr()) << sql;
    }
    std::string scalar(const std::string& sql) {
        data::QueryResult r = data::SQL(sql);
        EXPECT_FALSE(r.NetErr()) << sql << ": " << r.Error();
        return r.LastRec() ? r.GetRow(1).FieldGet(1).trimmed() : "<none>";
    }
};

// Discount lines count while one of the subscriber's bundles ran; everything else not.
TEST_F(LedgerReferences, PromotionalDiscountReceived) {
    // Product 20, group 8, is a bundle that ran for subscriber 12 from 2025-06-01 to 2026-06-30.
    // Summing quantity × amount: −500 + (−1 × −500) + (2 × −300) = −600. The archive row dated
    // 2025-05-31 falls before the bundle starts, so it is not counted.
    run({"INSERT INTO products (id, csoport, nev) VALUES (20, 8, 'Duó akció'), (21, 1, 'Alap')",
         "INSERT INTO subs (id, name) VALUES (12, 'Kiss Anna'), (13, 'Nagy Béla')",
         "INSERT INTO provlocations (id, sub_id) VALUES (7, 12), (8, 13)",
         "INSERT INTO rates (provlocation_id, product_id, sub_id, kezdete, lej) VALUES "
         "(7, 20, 12, '2025-06-01', '2026-06-30'), (7, 21, 12, '2020-01-01', '2050-12-31'), "
         "(8, 21, 13, '2020-01-01', '2050-12-31')",
         // counted: -500, -2 × 300 (archive), the credit note's +500
         "INSERT INTO invoices (sub_id, jel, storno, product_id, itj, datum, db, ft) VALUES "
         "(12, 'S', ' ', 21, '64.20.11', '2026-03-05', 1, -500), "
         "(12, 'S', ' ', 21, '64.20.11', '2026-03-10', -1, -500), "
         // not counted: cancelled, a charge, telephone, SZJ code, after the bundle, a payment
         "(12, 'S', 'F', 21, '64.20.11', '2026-03-05', 1, -500), "
         "(12, 'S', ' ', 21, '64.20.11', '2026-03-05', 1, 3000), "
         "(12, 'S', ' ', 11, '64.20.11', '2026-03-05', 1, -70), "
         "(12, 'S', ' ', 21, 'SZJ 61.10', '2026-03-05', 1, -80), "
         "(12, 'S', ' ', 21, '64.20.11', '2026-07-01', 1, -90), "
         "(12, 'B', ' ', 0, '', '2026-03-05', 1, -100), "
         "(13, 'S', ' ', 21, '64.20.11', '2026-03-05', 1, -500)",
         "INSERT INTO invoices_archive (sub_id, jel, storno, product_id, itj, datum, db, ft) "
         "VALUES "
         "(12, 'S', ' ', 21, '64.20.11', '2025-07-01', 2, -300), "
         "(12, 'S', ' ', 21, '64.20.11', '2025-05-31', 1, -400)"});
    EXPECT_EQ(scalar("SELECT F_akcio_igenybevett_kedvezmeny(12)"), "-600.0000");
    EXPECT_EQ(scalar("SELECT F_akcio_igenybevett_kedvezmeny(13)"), "0.0000");
    // Subscriber 13 never had a bundle, and 99 does not exist; both yield zero rather than no
    // value.
    EXPECT_EQ(scalar("SELECT F_akcio_igenybevett_kedvezmeny(99)"), "0.0000");
}

TEST_F(LedgerReferences, RegisterRowsTheLedgerPointsAtAreKept) {
    // Product 30 is used by a current line, 31 only by an archive line, and 32 by nothing; city 1
    // has a batch invoicing row, and city 2 has none.
    run({"INSERT INTO products (id, nev) VALUES (30, 'Régi csomag'), (31, 'Régebbi'), (32, 'Új')",
         "INSERT INTO cities (id, name) VALUES (1, 'Szekszárd'), (2, 'Bonyhád')",
         "INSERT INTO invoices (sub_id, jel, product_id) VALUES (12, 'S', 30)",
         "INSERT INTO invoices_archive (sub_id, jel, product_id) VALUES (12, 'S', 31)",
         "INSERT INTO cities_for_invoices (city_id, year, month) VALUES (1, 2026, 3)"});
    struct Case {
        const char* table;
        const char* id;
        const char* refusal;
    } cases[] = {
        {"products", "30", "A terméket számlatétel használja, nem törölhető!"},
        {"products", "31", "A terméket korábbi évek számlatétele használja, nem törölhető!"},
        {"products", "32", ""},
        {"cities", "1", "A településnek csoportos számlázása van, nem törölhető!"},
        {"cities", "2", ""},
    };
    // An empty refusal means the row may be deleted; any other value is the exact message the user
    // sees.
    for (const Case& c : cases)
        EXPECT_EQ(registers::deleteRefusal(c.table, c.id), c.refusal) << c.table << " " << c.id;
}

TEST_F(LedgerReferences, BilledLocationIsNotDeleted) {
    // Location 7 has a current line, 8 an archive line and 9 a phone charge row; location 10 has
    // nothing, so it is the only one that can be deleted.
    run({"INSERT INTO subs (id, name) VALUES (12, 'Kiss Anna')",
         "INSERT INTO provlocations (id, sub_id) VALUES (7, 12), (8, 12), (9, 12), (10, 12)",
         "INSERT INTO invoices (sub_id, jel, provlocation_id) VALUES (12, 'S', 7)",
         "INSERT INTO invoices_archive (sub_id, jel, provlocation_id) VALUES (12, 'S', 8)",
         "INSERT INTO nf_invoices (sub_id, provlocation_id) VALUES (12, 9)"});
    tlv::S().AUSER.jog = "00010001";
    for (const char* id : {"7", "8", "9"}) {
        // The notes are cleared on every pass, so each check sees just the single refusal message
        // for that id.
        notes.clear();
        EXPECT_FALSE(subscribers::HELYTOROL(id, "hely")) << id;
        EXPECT_EQ(notes.messages(),
                  std::vector<std::string>{
                      "Nem törölheti, mert a helyhez számlatétel vagy telefonforgalom tartozik!"});
    }
    // The confirmation is answered "yes" in advance; deleting location 10 succeeds and the four
    // locations drop to three.
    notes.answer(true);
    EXPECT_TRUE(subscribers::HELYTOROL("10", "hely"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM provlocations"), "3");
}

}  // namespace
