// The invoice document drawn from typed sheets on the recording back-end: line values, the
// VAT summary, words, copy notes, page breaks, the telephone detail and the cheques.
#include <gtest/gtest.h>

#include <algorithm>

#include "billing/cheque.h"
#include "billing/invoice_document.h"
#include "common/clock.h"
#include "common/session.h"
#include "reports/recording_backend.h"
#include "tests/support/test_db.h"

using namespace billing;
using reports::RecordingBackend;
using tlv::Decimal;

namespace {

// Builds one printed invoice line with fixed header fields. Location 11 gets one address and any
// other location another, which the page-break test needs to force a second location heading.
InvoicePrintRecord line(const std::string& item, int qty, const char* price, int rate,
                        long long location = 11) {
    InvoicePrintRecord r;
    r.locationId = location;
    r.locAddress = location == 11 ? "Szekszárd Fő utca 1" : "Tolna Kossuth utca 7";
    r.number = "1234";
    r.date = {2024, 3, 5};
    r.delivery = {2024, 3, 5};
    r.due = {2024, 3, 13};
    r.item = item;
    r.quantity = qty;
    r.unitPrice = *Decimal::parse(price);
    r.rate = rate;
    r.comment = "Március";
    r.printed = 1;
    r.name = "Kovács Éva";
    r.postcode = "7100";
    r.town = "Szekszárd";
    r.street = "Fő utca";
    r.house = "1";
    r.payMethod = "Készpénz";
    r.unit = "hó";
    r.classCode = "SZJ 64.20.11";
    r.subId = 4711;
    return r;
}

// Wraps the lines in a printer-mode sheet with a balance of −3000, so the balance notice and the
// cheque read 3 000 Ft unless a test changes the balance.
InvoiceSheet sheet(std::vector<InvoicePrintRecord> lines) {
    InvoiceSheet s;
    s.lines = std::move(lines);
    s.mode = OutputMode::Printer;
    s.company = {"Dorvik Kábel-TV Kft.", "7100 Szekszárd, Kossuth Lajos utca 12.",
                 "12345676-2-17",        "11746005-20012345-00000000",
                 "info@dorvik.hu",       "+36 74 555 123"};
    s.balance = Decimal(-3000);
    s.today = {2024, 3, 5};
    return s;
}

// Draws the invoice, finishes the document and records it; every assertion reads texts, pages,
// rows and columns from this recorder.
RecordingBackend draw(const InvoiceSheet& s) {
    reports::Document doc;
    drawInvoice(doc, s);
    doc.finish();
    return RecordingBackend(doc);
}

// Counts exact matches only; a text that merely contains the string is not counted.
int count(const RecordingBackend& rec, const std::string& text) {
    return static_cast<int>(std::count_if(rec.texts().begin(), rec.texts().end(),
                                          [&](const auto& t) { return t.text == text; }));
}

class InvoiceDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tlv::resetSession();
        // The clock is pinned so that "today" (for the balance notice and for the cheque's
        // today-plus-eight due date) is the same as the sheet's issue day.
        tlv::Clock::setNow([] { return tlv::fromLocal(2024, 3, 5, 10, 0, 0); });
    }
    void TearDown() override { tlv::Clock::reset(); }
    testsupport::TempWorkDir home;
};

TEST_F(InvoiceDocumentTest, LineValuesVatSummaryAndWords) {
    auto rec = draw(sheet({line("Kábel TV", 1, "1000", 27), line("Internet", 1, "1000", 27),
                           line("Telefon", 1, "1000", 27)}));
    EXPECT_EQ(count(rec, "787.40"), 6);  // net unit and net value of each line
    // The VAT of each line is 1000 − 787.40 = 212.60, and 1 000.00 is each line's gross value.
    EXPECT_EQ(count(rec, "212.60"), 3);
    EXPECT_EQ(count(rec, "1 000.00"), 3);
    // The summary row of a rate is found by its label; the net, VAT and gross totals sit in
    // columns 40, 55 and 70 of that row on page 1.
    auto label = rec.find("0000000027%-os ÁFA:");
    ASSERT_TRUE(label);
    auto row = [&](double col) { return rec.at(1, label->row, col); };
    ASSERT_TRUE(row(40) && row(55) && row(70));
    // The summary is in whole forints: 3 × 787.40 = 2362.20 gives 2 362, 3 × 212.60 = 637.80 gives
    // 638, and the gross is 3 000.
    EXPECT_EQ(row(40)->text, "2 362");
    EXPECT_EQ(row(55)->text, "638");
    EXPECT_EQ(row(70)->text, "3 000");
    EXPECT_TRUE(rec.find("3 000 Ft"));
    EXPECT_TRUE(rec.find("Azaz, háromezer Ft"));
    // Location heading once, classification code without its prefix.
    EXPECT_EQ(rec.startingWith("Szolgáltatás helye: ").size(), 1u);
    EXPECT_EQ(count(rec, "64.20.11"), 3);
}

TEST_F(InvoiceDocumentTest, MixedRatesSummedPerRateInOrderOfAppearance) {
    auto rec = draw(sheet({line("Kábel TV", 1, "12700", 27), line("Újság", 1, "1050", 5),
                           line("Internet", 2, "1270", 27)}));
    // Each label carries its rate zero-padded, and one label is made per distinct rate. The label
    // order follows each rate's first line, so 27 % comes before 5 %.
    auto labels = rec.startingWith("00000000");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "0000000027%-os ÁFA:");
    EXPECT_EQ(labels[1].text, "0000000005%-os ÁFA:");
    // At 27 % the net is 12700 / 1.27 = 10000 plus 2 × 1270 / 1.27 = 2000. At 5 % it is 1050 /
    // 1.05 = 1000, with 50 of VAT.
    EXPECT_EQ(rec.at(1, labels[0].row, 40)->text, "12 000");
    EXPECT_EQ(rec.at(1, labels[1].row, 40)->text, "1 000");
    EXPECT_EQ(rec.at(1, labels[1].row, 55)->text, "50");
    // The gross total 12700 + 1050 + 2540 = 16290 is spelled out with hyphens between its parts.
    EXPECT_TRUE(rec.find("Azaz, tizenhatezer-kettőszázkilencven Ft"));
}

TEST_F(InvoiceDocumentTest, TitleAndCopyNoteByModeAndCounter) {
    struct Case {
        OutputMode mode;
        int printed;
        const char* title;
        const char* note;
    } cases[] = {{OutputMode::Printer, 1, "S z á m l a", "eredeti példány"},
                 {OutputMode::Printer, 2, "S z á m l a", "eredetivel egyező másolat"},
                 {OutputMode::Pdf, 1, "S z á m l a", "eredeti példány"},
                 {OutputMode::Preview, 0, "Próba", "eredetivel egyező másolat"}};
    // A printer copy with counter 1 is the original and with counter 2 a copy. A PDF with counter
    // 1 is also marked as the original. A preview gets its own title even with counter 0.
    for (const Case& c : cases) {
        auto s = sheet({line("Kábel TV", 1, "1000", 27)});
        s.mode = c.mode;
        // The sheet keeps the PDF flag apart from the mode, so the case sets both.
        s.pdf = c.mode == OutputMode::Pdf;
        s.lines[0].printed = c.printed;
        auto rec = draw(s);
        // The title is at row 8 and the copy note at row 15, both in column 200 of page 1.
        auto title = rec.at(1, 8, 200);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text, c.title);
        EXPECT_EQ(rec.at(1, 15, 200)->text, c.note) << c.title << c.printed;
        EXPECT_TRUE(rec.find("Számlaszám: 1234"));
        // Both header identifiers come from subscriber id 4711 and appear in every mode.
        EXPECT_TRUE(rec.find("IDS10047116"));
        EXPECT_TRUE(rec.find("ID004711"));
    }
}

TEST_F(InvoiceDocumentTest, LongInvoiceBreaksPagesWithContinuationTextsAndHeadings) {
    std::vector<InvoicePrintRecord> lines;
    // Seventy lines at one rate; the first 35 are at location 11 and the rest at 12, so a second
    // location heading has to appear where the location changes.
    for (int i = 0; i < 70; ++i)
        lines.push_back(line("Tétel " + std::to_string(i), 1, "1000", 27, i < 35 ? 11 : 12));
    auto rec = draw(sheet(lines));
    ASSERT_GE(rec.pages(), 2);
    EXPECT_EQ(rec.startingWith("Szolgáltatás helye: ").size(), 2u);
    EXPECT_TRUE(rec.find("Szolgáltatás helye: Tolna Kossuth utca 7 "));
    // Page 1 closes with a continuation text, and page 2 opens with one naming the invoice number.
    EXPECT_TRUE(rec.find("1. oldal vége, folytatás a következo lapon", 1));
    EXPECT_TRUE(rec.find("1234 sz. számla folytatása", 2));
    EXPECT_TRUE(rec.find("Számlaszám: 1234", 2));  // the header repeats
    // Every item line on page 1 has a row of 248 or less, which keeps it clear of the page-end
    // text.
    for (const auto& t : rec.texts())
        if (t.page == 1 && t.text.rfind("Tétel", 0) == 0) {
            EXPECT_LE(t.row, 248);
        }
}

TEST_F(InvoiceDocumentTest, BalanceNoticeOnTheIssueDayAndArchiveInvoicesWithout) {
    auto s = sheet({line("Kábel TV", 1, "1000", 27)});
    // The payment notice and the balance line are printed only because today equals the sheet's
    // issue day.
    s.lastPayment = LastPayment{{2024, 2, 10}, Decimal(4500)};
    auto rec = draw(s);
    EXPECT_TRUE(rec.find("Utolsó befizetés dátuma:  2024.02.10  Összege: 4 500 Ft  Köszönjük! "));
    EXPECT_TRUE(rec.find("Aktuális egyenleg, befizetendo: 3 000 Ft"));

    // One day after the issue day the balance line is no longer printed.
    s.today = {2024, 3, 6};
    EXPECT_TRUE(draw(s).startingWith("Aktuális egyenleg").empty());

    // Found only in the archive: no balance, and the cheque asks the invoice's own total.
    s.balance.reset();
    s.lastPayment.reset();
    auto archived = draw(s);
    EXPECT_TRUE(archived.startingWith("Utolsó befizetés").empty());
    EXPECT_TRUE(archived.find("***1 000 Ft***"));
}

TEST_F(InvoiceDocumentTest, CreditNoteWordsItsAmountWithMinusAndHasNoCheque) {
    // Quantity −3 makes a credit note of −3000. Its words get a minus prefix, and no cheque is
    // drawn.
    auto s = sheet({line("Kábel TV", -3, "1000", 27)});
    auto rec = draw(s);
    EXPECT_TRUE(rec.find("Azaz, mínusz háromezer Ft"));
    EXPECT_TRUE(rec.find("-3 000 Ft"));
    EXPECT_TRUE(rec.startingWith("***").empty());
    EXPECT_TRUE(rec.startingWith("Befizetőazonosító:").size() == 1u);  // the header's only
}

TEST_F(InvoiceDocumentTest, ChequeAmountFollowsTheBalanceAndTheKind) {
    auto s = sheet({line("Kábel TV", 3, "1000", 27)});
    // A positive balance is an overpayment, so the cheque asks for 0 Ft and spells zero.
    s.balance = Decimal(500);  // overpayment
    auto rec = draw(s);
    EXPECT_TRUE(rec.find("***0 Ft***"));
    EXPECT_TRUE(rec.find("nulla forint"));
    // The line's due date is printed on the cheque.
    EXPECT_TRUE(rec.find("2024.03.13"));

    // An owed balance is shown rounded to whole forints: −7700.40 becomes 7 700.
    s.balance = *Decimal::parse("-7700.40");
    EXPECT_TRUE(draw(s).find("***7 700 Ft***"));
    // With the balance switched off, the cheque asks for the invoice's 3 × 1000 instead.
    s.chequeShowsBalance = false;
    EXPECT_TRUE(draw(s).find("***3 000 Ft***"));
    s.chequeOff = true;
    EXPECT_TRUE(draw(s).startingWith("***").empty());
    s.chequeOff = false;
    // This kind draws no cheque on paper, but a PDF still gets the form with the invoice total.
    s.kind = ChequeKind::CsakSzamla;
    EXPECT_TRUE(draw(s).startingWith("***").empty());
    s.pdf = true;  // a PDF always carries the TAKSZÖV form
    EXPECT_TRUE(draw(s).find("***3 000 Ft***"));
    s.pdf = false;
    // The yellow cheque prints the amount without "Ft", the words in upper case behind an
    // asterisk, and the invoice number.
    s.kind = ChequeKind::SargaCsekk;
    auto yellow = draw(s);
    EXPECT_TRUE(yellow.find("***3 000***"));
    EXPECT_TRUE(yellow.find("*HÁROMEZER-"));
    EXPECT_TRUE(yellow.find("Számlaszám: 1234"));
}

TEST_F(InvoiceDocumentTest, TakszovChequeWordsDueDateAndCodes) {
    Cheque c;
    c.party = {4711, "Kovács Éva", "", "7100 Szekszárd", "7100", "Fő utca 1"};
    // The words for 1 234 567 are found both split after the millions part and joined whole.
    c.amount = Decimal(1234567);
    c.company = {"Dorvik Kábel-TV Kft.", "7100 Szekszárd", "", "", "", ""};
    reports::Document doc;
    drawTakszovCheque(doc, c, true);
    RecordingBackend rec(doc);
    EXPECT_TRUE(rec.find("egymillio-", 1));
    EXPECT_TRUE(rec.find("-kettőszázharmincnégyezer-ötszázhatvanhét forint"));
    EXPECT_TRUE(rec.find("egymillio-kettőszázharmincnégyezer-ötszázhatvanhét forint"));
    EXPECT_TRUE(rec.find("2024.03.13"));  // today + 8
    EXPECT_TRUE(rec.find("IDS10047116"));
    EXPECT_TRUE(rec.find("Ügyfélszám: ID004711"));
    auto amount = rec.find("***1 234 567 Ft***");
    ASSERT_TRUE(amount);
    // The amount lands on row 215 with the flag true and on row 212 with it false.
    EXPECT_EQ(amount->row, 215);

    reports::Document paper;
    drawTakszovCheque(paper, c, false);
    EXPECT_EQ(RecordingBackend(paper).find("***1 234 567 Ft***")->row, 212);
    // Zero is spelled as a single word.
    EXPECT_EQ(takszovWords(Decimal(0))[0], "nulla");
    // Adding eight days crosses the end of the year into January of the next year.
    EXPECT_EQ(addDays({2024, 12, 28}, 8), tlv::Date(2025, 1, 5));
}

TEST_F(InvoiceDocumentTest, YellowChequeNameLines) {
    struct Case {
        std::string name, name2;
        std::array<std::string, 3> lines;
    } cases[] = {
        {"Kiss Ádám", "", {"KISS ÁDÁM", "SZEKSZÁRD", "FŐ UTCA 1"}},
        // 40 characters: two name lines, the address on one.
        {"Nagy-Szentgyörgyi Árpádné Kovács Erzsébet",
         "",
         {"NAGY-SZENTGYÖRGYI ÁRPÁDNÉ", "KOVÁCS ERZSÉBET", "SZEKSZÁRD, FŐ UTCA 1"}},
        // A word longer than the line is cut hard.
        {"Kábeltelevíziósszolgáltatásfejlesztőkft Bt",
         "",
         {"KÁBELTELEVÍZIÓSSZOLGÁLTATÁSFEJ", "LESZTŐKFT BT", "SZEKSZÁRD, FŐ UTCA 1"}},
    };
    // Names are upper-cased. A short name keeps the town and the street on separate lines. A long
    // name takes two lines and joins the town and street with a comma, and a single word longer
    // than a line is cut hard.
    for (const Case& c : cases) {
        ChequeParty p{1, c.name, c.name2, "7100 Szekszárd", "7100", "Fő utca 1"};
        EXPECT_EQ(yellowNameLines(p), c.lines) << c.name;
    }
}

TEST_F(InvoiceDocumentTest, PhoneEntriesFromCharges) {
    // The two rows that share a code merge into one connection-fee entry: 2 + 3 = 5 pieces and a
    // net of 20 + 30 = 50, times 1.27 = 63.5. The named call with a net of 60 becomes 76.2.
    std::vector<PhoneCharge> rows = {
        {1, "74555001", "Helyi hívás", "", "", "A27", "1", Decimal(125), Decimal(0), Decimal(0)},
        {1, "74555001", "Mobil hívás", "", "", "A27", "2", Decimal(3), Decimal(20), Decimal(60)},
        {1, "74555001", "Üres", "", "", "A27", "3", Decimal(0), Decimal(0), Decimal(0)},
        {1, "74555001", "", "KD", "Alap", "A27", "4", Decimal(2), Decimal(10), Decimal(20)},
        {1, "74555001", "", "KD", "Alap", "A27", "4", Decimal(3), Decimal(10), Decimal(30)},
    };
    auto e = phoneEntries(rows);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].name, "Helyi hívás");
    EXPECT_EQ(e[0].quantity, Decimal(2));
    EXPECT_EQ(e[0].unit, "Perc");
    EXPECT_EQ(e[1].name, "Kapcsolási díj");
    EXPECT_EQ(e[1].quantity, Decimal(5));
    EXPECT_EQ(e[1].unit, "db");
    EXPECT_EQ(e[1].amount, *Decimal::parse("63.5"));
    EXPECT_EQ(e[2].quantity, Decimal(3));
    EXPECT_EQ(e[2].amount, *Decimal::parse("76.2"));
    EXPECT_EQ(e[3].quantity, Decimal(0));
}

TEST_F(InvoiceDocumentTest, PhoneDetailKeepsClearOfTheCheque) {
    auto s = sheet({line("Kábel TV", 1, "1000", 27)});
    // Forty-five entries, 20 for one number and 25 for another, so the detail runs over more than
    // one page.
    for (int i = 0; i < 45; ++i)
        s.phone.push_back({i < 20 ? "74555001" : "74555002", "Hívás " + std::to_string(i),
                           Decimal(2), "Perc", Decimal(10)});
    auto rec = draw(s);
    EXPECT_TRUE(rec.find("Telefon részletező:"));
    int lastPage = rec.pages();
    auto cheque = rec.find("***3 000 Ft***");
    ASSERT_TRUE(cheque);
    // The cheque is on the last page.
    EXPECT_EQ(cheque->page, lastPage);
    int entries = 0;
    for (const auto& t : rec.texts()) {
        if (t.text.rfind("Hívás ", 0) != 0) continue;
        ++entries;
        // Entries stay at row 245 or above on every page, and above row 191 on the cheque's page,
        // so they never overlap the cheque.
        EXPECT_LE(t.row, 245) << t.text;
        if (t.page == lastPage) {
            EXPECT_LT(t.row, 191) << t.text;
        }
    }
    EXPECT_EQ(entries, 45);
}

}  // namespace
