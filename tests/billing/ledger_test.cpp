// The document ledger: numbers drawn from the counters (also by several workstations at
// once), the invoice and payment writers as whole units, the header totals, reading and
// counting prints by number with the archive fallback, and the editing guard.
#include "billing/ledger.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "common/session.h"
#include "data/sql.h"
#include "tests/support/test_db.h"

namespace {

using namespace billing;

class Ledger : public testsupport::SessionTest {
  protected:
    Ledger()
        : SessionTest({"invoices", "invoices_archive", "invoiceheaders", "nf_invoices"},
                      tlv::fromLocal(2026, 3, 5, 10, 0, 0)) {}
    void SetUp() override {
        SessionTest::SetUp();
        tlv::S().AUSER.usernev = "kata";
        setCounter("SzamlaSzam", "41");
        setCounter("BizSzam", "7");
    }
    void setCounter(const char* name, const char* value) {
        ASSERT_FALSE(data::SQL(data::sqlf("UPDATE rendszer SET Ertek = ? WHERE Azonositonev = ?",
                                          value, name))
                         .NetErr());
    }
    std::string scalar(const std::string& sql) {
        data::QueryResult r = data::SQL(sql);
        EXPECT_FALSE(r.NetErr()) << sql << ": " << r.Error();
        return r.LastRec() ? r.GetRow(1).FieldGet(1).trimmed() : "<none>";
    }
    std::string counter(const char* name) {
        return scalar(data::sqlf("SELECT Ertek FROM rendszer WHERE Azonositonev = ?", name));
    }
    static InvoiceHeader header() {
        InvoiceHeader h;
        h.sub_id = 12;
        h.megjegyzes = "Március";
        h.telj = h.kelt = {2026, 3, 5};
        h.fizhat = {2026, 3, 22};
        h.customer.nev = "O'Brien Kft.";
        h.customer.utca = "Kossuth Lajos utca";
        h.fizmod = "Átutalás";
        h.keszites_mod = "egyedi";
        return h;
    }
    static InvoiceItem item(const char* name, int gross, int rate) {
        InvoiceItem it;
        it.provlocation_id = 7;
        it.product_id = 3;
        it.cikk = name;
        it.ft = gross;
        it.afa = rate;
        it.itj = "64.20.11";
        it.me = "hó";
        return it;
    }
};

TEST_F(Ledger, CountersStepByOneEachOnItsOwn) {
    EXPECT_EQ(SZLASZAM(), "42");
    EXPECT_EQ(counter("SzamlaSzam"), "42");
    EXPECT_EQ(counter("BizSzam"), "7");
    EXPECT_EQ(BIZSZAM(), "8");
    EXPECT_EQ(counter("SzamlaSzam"), "42");
    // An empty counter counts as 0; a missing one is made.
    setCounter("BizSzam", "");
    EXPECT_EQ(BIZSZAM(), "1");
    ASSERT_FALSE(data::SQL("DELETE FROM rendszer WHERE Azonositonev = 'SzamlaSzam'").NetErr());
    EXPECT_EQ(SZLASZAM(), "1");
    EXPECT_EQ(SZLASZAM(), "2");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM rendszer WHERE Azonositonev = 'SzamlaSzam'"), "1");
    // A counter holding something else than a number is refused, not read as 0.
    setCounter("BizSzam", "12a");
    std::string error;
    EXPECT_EQ(BIZSZAM(&error), "");
    EXPECT_NE(error.find("Nem sikerült új bizonylatszámot kérni"), std::string::npos) << error;
    EXPECT_EQ(counter("BizSzam"), "12a");
}

// Four workstations drawing at once never get the same number and leave no gap.
TEST_F(Ledger, FourLinksDrawDistinctNumbersWithoutGaps) {
    constexpr int kLinks = 4, kEach = 2500;
    std::vector<std::vector<long long>> got(kLinks);
    std::vector<std::string> errors(kLinks);
    std::vector<std::thread> threads;
    for (int t = 0; t < kLinks; ++t)
        threads.emplace_back([&, t] {
            data::Connection link;
            if (!db().open(link)) {
                errors[t] = "no link";
                return;
            }
            for (int i = 0; i < kEach; ++i) {
                NumberDraw d = drawNumber(link, Counter::Invoice);
                if (!d.ok()) {
                    errors[t] = d.error;
                    return;
                }
                got[t].push_back(std::stoll(d.number));
            }
        });
    for (auto& th : threads) th.join();
    std::set<long long> all;
    for (int t = 0; t < kLinks; ++t) {
        EXPECT_EQ(errors[t], "");
        all.insert(got[t].begin(), got[t].end());
    }
    ASSERT_EQ(all.size(), size_t{kLinks * kEach});
    EXPECT_EQ(*all.begin(), 42);
    EXPECT_EQ(*all.rbegin(), 41 + kLinks * kEach);
    EXPECT_EQ(counter("SzamlaSzam"), std::to_string(41 + kLinks * kEach));
}

TEST_F(Ledger, HeaderTotalsFromTheLines) {
    auto line = [](int db, int ft, int afa, const char* storno = " ") {
        LedgerLine l;
        l.db = db;
        l.ft = ft;
        l.afa = afa;
        l.storno = storno;
        return l;
    };
    struct Case {
        std::vector<LedgerLine> lines;
        HeaderTotals want;
    } cases[] = {
        {{line(1, 12700, 27)}, {1, 10000, 2700, 12700, 1}},
        {{line(1, 12700, 27), line(1, 1050, 5)}, {2, 11000, 2750, 13750, 2}},
        // A cancelled line drops out; "" counts as valid.
        {{line(1, 12700, 27, ""), line(3, 1050, 5, "F")}, {1, 10000, 2700, 12700, 1}},
        // A credit note's lines carry negative quantities.
        {{line(-1, 12700, 27), line(-2, 1050, 5)}, {-3, -12000, -2800, -14800, 2}},
        // Net per rate, not per line: 3 × 1000 at 27 % is 2362.204724 once.
        {{line(1, 1000, 27), line(1, 1000, 27), line(1, 1000, 27)},
         {3, tlv::Decimal::fromUnits(2362204724), tlv::Decimal::fromUnits(637795276), 3000, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(headerTotals(c.lines), c.want);
}

TEST_F(Ledger, InvoiceIsWrittenWholeWithTotalsAndPhoneMarks) {
    ASSERT_FALSE(data::SQL("INSERT INTO nf_invoices (sub_id, a_number, netto, vat_key, szlazva) "
                           "VALUES (12, '74555123', 1000, 'A27', NULL), "
                           "(12, '74555123', 10, 'A27', 'I'), (13, '74555999', 5, 'A27', NULL)")
                     .NetErr());
    InvoiceItem second = item("Internet 20M", 1050, 5);
    second.comment = "2026.03.01-2026.03.31";
    // The line carries the charge it bills; a charge that came in later stays unbilled.
    second.nfInvoiceIds = {std::stoll(scalar("SELECT MIN(id) FROM nf_invoices"))};
    ASSERT_FALSE(data::SQL("INSERT INTO nf_invoices (sub_id, a_number, netto, vat_key) "
                           "VALUES (12, '74555123', 7, 'A27')")
                     .NetErr());
    InvoiceWrite w = writeInvoice(header(), {item("Alapcsomag", 12700, 27), second});
    ASSERT_TRUE(w.ok()) << w.error;
    EXPECT_EQ(w.number, "42");
    EXPECT_EQ(w.totals, (HeaderTotals{2, 11000, 2750, 13750, 2}));

    std::optional<InvoiceHeader> h = readInvoiceHeader("42");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->id, w.headerId);
    EXPECT_TRUE(h->finished);
    EXPECT_EQ(h->totals, w.totals);
    EXPECT_EQ(h->customer.nev, "O'Brien Kft.");
    EXPECT_EQ(h->create_user, "kata");
    EXPECT_EQ(h->nyomtatva, 0);

    LedgerRead lines = readInvoiceLines("42");
    ASSERT_TRUE(lines.ok()) << lines.error;
    EXPECT_EQ(lines.table, LedgerTable::Current);
    ASSERT_EQ(lines.lines.size(), 2u);
    const LedgerLine& l2 = lines.lines[1];
    EXPECT_EQ(l2.NavLineNumber, 2);
    EXPECT_EQ(l2.cikk, "Internet 20M");
    EXPECT_EQ(l2.biz, "42");
    EXPECT_EQ(l2.jel, "S");
    EXPECT_EQ(l2.tipus, "SZAMLA");
    EXPECT_TRUE(isValidRow(l2.storno));
    EXPECT_EQ(l2.datum, (tlv::Date{2026, 3, 5}));
    EXPECT_EQ(l2.szhido, (tlv::Date{2026, 3, 22}));
    EXPECT_EQ(l2.megj, "Március");
    EXPECT_EQ(l2.customer.utca, "Kossuth Lajos utca");
    EXPECT_EQ(l2.comment, "2026.03.01-2026.03.31");
    EXPECT_EQ(l2.PrintVersion, 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE biz = '42' AND comment IS NULL"), "1");
    // The subscriber's unbilled charges now carry the number; others are left alone.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT(sub_id, ':', IFNULL(szlazva, '-'), ':', "
                     "IFNULL(invoice_biz, '-')) ORDER BY id) FROM nf_invoices"),
              "12:I:42,12:I:-,13:-:-,12:-:-");
    // A charge billed meanwhile by another invoice fails the whole unit.
    InvoiceItem again = item("Internet 20M", 1050, 5);
    again.nfInvoiceIds = second.nfInvoiceIds;
    InvoiceWrite twice = writeInvoice(header(), {again});
    EXPECT_NE(twice.error.find("másik számla már kiszámlázta"), std::string::npos) << twice.error;
    EXPECT_EQ(counter("SzamlaSzam"), "42");
}

// A credit note is written by the same writer: negative quantities, its own number, the
// lines pointing past the credited invoice's lines, dated today.
TEST_F(Ledger, CreditNoteLinesReferToTheCreditedLines) {
    InvoiceHeader h = header();
    h.tipus = kTipusCreditNote;
    h.megjegyzes = "41 sz. számla jóváírása";
    h.NavOriginalInvoiceNumber = 41;
    std::vector<InvoiceItem> items = {item("Alapcsomag", 12700, 27), item("Internet", 1050, 5)};
    for (int i = 0; i < 2; ++i) {
        items[i].db = -(i + 1);
        items[i].NavLineNumberReference = 2 + i + 1;
        items[i].datum = {2026, 4, 2};
    }
    InvoiceWrite w = writeInvoice(h, items);
    ASSERT_TRUE(w.ok()) << w.error;
    EXPECT_EQ(w.totals, (HeaderTotals{-3, -12000, -2800, -14800, 2}));
    LedgerRead lines = readInvoiceLines(w.number);
    ASSERT_EQ(lines.lines.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines.lines[i].tipus, "JOVAIR");
        EXPECT_EQ(lines.lines[i].NavLineNumber, i + 1);
        EXPECT_EQ(lines.lines[i].NavLineNumberReference, i + 3);
        EXPECT_EQ(lines.lines[i].datum, (tlv::Date{2026, 4, 2}));
        EXPECT_EQ(lines.lines[i].megj, "41 sz. számla jóváírása");
    }
    EXPECT_EQ(readInvoiceHeader(w.number)->kelt, (tlv::Date{2026, 3, 5}));
}

// A unit that fails half-way leaves nothing: no header, no line, no phone mark, and the
// number goes back to the counter.
TEST_F(Ledger, InvoiceBrokenBetweenHeaderAndLinesLeavesNothing) {
    ASSERT_FALSE(data::SQL("INSERT INTO nf_invoices (sub_id, netto, vat_key) VALUES (12, 5, 'A27')")
                     .NetErr());
    auto nothingLeft = [&] {
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoiceheaders"), "0");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), "0");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM nf_invoices WHERE szlazva IS NULL"), "1");
        EXPECT_EQ(counter("SzamlaSzam"), "41");
    };
    // The server refuses a line (an item name longer than the column).
    InvoiceWrite refused = writeInvoice(
        header(), {item("Alapcsomag", 12700, 27), item(std::string(200, 'x').c_str(), 1, 27)});
    EXPECT_NE(refused.error.find("A számla tételeinek mentése nem sikerült"), std::string::npos)
        << refused.error;
    nothingLeft();

    // The link dies after the header went in, before the lines are sent.
    data::setStatementObserver([&](data::Family, std::string_view sql) {
        if (sql.rfind("INSERT INTO `invoices`", 0) == 0) {
            auto id = data::OSERVER().scalar("SELECT CONNECTION_ID()");
            ASSERT_TRUE(id);
            ASSERT_TRUE(db().conn().exec("KILL " + *id)) << db().conn().errorText();
        }
    });
    InvoiceWrite killed = writeInvoice(header(), {item("Alapcsomag", 12700, 27)});
    data::setStatementObserver(nullptr);
    EXPECT_FALSE(killed.ok());
    EXPECT_EQ(notes.messages(), std::vector<std::string>{});
    nothingLeft();

    // The same invoice goes through once the link is back, with the number given back.
    InvoiceWrite again = writeInvoice(header(), {item("Alapcsomag", 12700, 27)});
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_EQ(again.number, "42");
}

TEST_F(Ledger, PaymentIsOneRowWithItsOwnNumber) {
    Payment p;
    p.sub_id = 12;
    p.datum = {2026, 3, 5};
    p.ft = tlv::Decimal::fromUnits(1232500000);
    p.megj = "PÉNZTÁRI BEFIZETÉS";
    p.tipus = "DÍJBESZEDO";
    p.kerekites = -2;
    PaymentWrite w = writePayment(p);
    ASSERT_TRUE(w.ok()) << w.error;
    EXPECT_EQ(w.number, "8");
    EXPECT_EQ(counter("SzamlaSzam"), "41");
    LedgerRead rows = readPaymentRows("8");
    ASSERT_EQ(rows.lines.size(), 1u);
    const LedgerLine& r = rows.lines[0];
    EXPECT_EQ(r.id, w.id);
    EXPECT_EQ(r.jel, "B");
    EXPECT_EQ(r.tipus, "DÍJBES");
    EXPECT_EQ(r.db, 1);
    EXPECT_EQ(r.ft.toString(), "1232.5");
    EXPECT_EQ(r.kerekites, -2);
    EXPECT_EQ(r.create_user, "kata");
    EXPECT_FALSE(r.db_time.empty());
    // An invoice line with the same digits is another document.
    EXPECT_TRUE(readInvoiceLines("8").lines.empty());
}

TEST_F(Ledger, UnitRollsBackOnErrorOrThrowAndIsNotNestable) {
    auto insertRow = [] {
        return data::SQL("INSERT INTO invoices (sub_id, jel, biz) VALUES (1, 'B', '1')").NetErr()
                   ? std::string("insert failed")
                   : std::string();
    };
    EXPECT_EQ(runLedgerUnit([&] { return insertRow() + "Hiba a mentésben"; }), "Hiba a mentésben");
    EXPECT_EQ(runLedgerUnit([&]() -> std::string {
                  insertRow();
                  throw tlv::DecimalOverflow();
              }),
              "Az összeg túl nagy, nem ábrázolható pontosan.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), "0");
    {
        testsupport::MisuseCapture misuse;
        std::string inner;
        EXPECT_EQ(runLedgerUnit([&] {
                      inner = runLedgerUnit(insertRow);
                      return std::string();
                  }),
                  "");
        EXPECT_NE(inner, "");
        EXPECT_EQ(misuse.reports.size(), 1u);
    }
    EXPECT_EQ(runLedgerUnit(insertRow), "");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), "1");
}

TEST_F(Ledger, ListsSortByNumberNotByText) {
    ASSERT_FALSE(data::SQL("INSERT INTO invoices (sub_id, jel, biz) VALUES (1, 'S', '9'), "
                           "(1, 'S', '100'), (1, 'S', '10')")
                     .NetErr());
    EXPECT_EQ(scalar(std::string("SELECT GROUP_CONCAT(biz ORDER BY ") + kNumberOrderSql +
                     " DESC) FROM invoices"),
              "100,10,9");
}

// An invoice of an earlier year lives in the archive only: it is read and counted there.
TEST_F(Ledger, ArchiveOnlyInvoiceIsReadAndCountedInTheArchive) {
    ASSERT_FALSE(
        data::SQL("INSERT INTO invoices_archive (sub_id, jel, biz, cikk, NavLineNumber, "
                  "datum) VALUES (5, 'S', '500', 'B', 2, '2024-06-01'), "
                  "(5, 'S', '500', 'A', 1, '2024-06-01'), (5, 'S', '501', 'C', 1, '2024-06-01')")
            .NetErr());
    // A payment with the same digits in the current year does not hide it.
    ASSERT_FALSE(
        data::SQL("INSERT INTO invoices (sub_id, jel, biz) VALUES (5, 'B', '500')").NetErr());

    LedgerRead lines = readInvoiceLines("500");
    ASSERT_TRUE(lines.ok()) << lines.error;
    EXPECT_EQ(lines.table, LedgerTable::Archive);
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_EQ(lines.lines[0].cikk, "A");

    PrintCount counted = NYOMTATVA("500");
    EXPECT_TRUE(counted.ok()) << counted.error;
    EXPECT_EQ(counted.table, LedgerTable::Archive);
    EXPECT_EQ(counted.lines, 2);
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT(biz, ':', nyomtatva) ORDER BY id) "
                     "FROM invoices_archive"),
              "500:1,500:1,501:0");
    EXPECT_EQ(scalar("SELECT nyomtatva FROM invoices"), "0");

    // A current invoice is counted in the current table only; an unknown number nowhere.
    ASSERT_FALSE(
        data::SQL("INSERT INTO invoices (sub_id, jel, biz) VALUES (5, 'S', '501')").NetErr());
    EXPECT_EQ(NYOMTATVA("501").table, LedgerTable::Current);
    EXPECT_EQ(scalar("SELECT nyomtatva FROM invoices_archive WHERE biz = '501'"), "0");
    PrintCount none = NYOMTATVA("999");
    EXPECT_TRUE(none.ok());
    EXPECT_EQ(none.lines, 0);
    EXPECT_TRUE(readInvoiceLines("999").lines.empty());
}

TEST_F(Ledger, OnlyRowsOfThisYearMayBeChanged) {
    EXPECT_EQ(archiveGuard({2026, 1, 1}), "");
    EXPECT_EQ(archiveGuard({2025, 12, 31}), "Az ARCHIVBAN nem javíthat!");
    EXPECT_EQ(archiveGuard({2027, 1, 1}), "Az ARCHIVBAN nem javíthat!");
}

}  // namespace
