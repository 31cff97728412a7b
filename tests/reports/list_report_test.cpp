// The list-report skeleton: paging, headers, totals, failed queries, printer list.
#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/session.h"
#include "reports/list_report.h"
#include "reports/output.h"
#include "reports/recording_backend.h"
#include "ui/recording_notifier.h"

using namespace reports;

namespace {

class ListReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tlv::resetSession();
        tlv::S().PROGNEV = "Telvario 4.0.1";
        tlv::Clock::setNow([] { return tlv::fromLocal(2024, 3, 5, 14, 7, 9); });
    }
    void TearDown() override { tlv::Clock::reset(); }

    // Amount column: right-aligned, 7 pt, amount format. Its trailing true goes with the totals
    // that appear at x 200.
    static ListSpec amountsList() {
        ListSpec listSpec;
        listSpec.options.listName = "Befizetések";
        listSpec.options.periodFrom = "2024.03.01";
        listSpec.options.periodTo = "2024.03.31";
        listSpec.options.columns = {{"Név", 20},
                                {"Összeg", 200, Align::Right, 7, CellFormat::Amount, true}};
        listSpec.totalsLabel = "Összesen:";
        return listSpec;
    }
    // Every row carries 1000.50, so the total is n × 1000.50.
    static Rows numbered(int n) {
        Rows rows;
        for (int i = 1; i <= n; ++i) rows.values.push_back({"Sor " + std::to_string(i), "1000.50"});
        return rows;
    }

    ui::RecordingNotifier notes;
    RecordingOutput out;
};

TEST_F(ListReportTest, LinesRunFrom40To275ThenContinueOnPage2At40) {
    auto doc = runList(amountsList(), numbered(49));
    ASSERT_EQ(out.previews.size(), 1u);
    EXPECT_EQ(out.previews[0].job.name, "Befizetések");
    RecordingBackend rec(*doc);

    EXPECT_EQ(rec.pages(), 2);
    auto first = rec.find("Sor 1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->page, 1);
    EXPECT_DOUBLE_EQ(first->row, 40);
    auto l48 = rec.find("Sor 48");
    ASSERT_TRUE(l48);
    EXPECT_EQ(l48->page, 1);
    EXPECT_DOUBLE_EQ(l48->row, 275);
    auto l49 = rec.find("Sor 49");
    ASSERT_TRUE(l49);
    EXPECT_EQ(l49->page, 2);
    EXPECT_DOUBLE_EQ(l49->row, 40);

    // Page numbers from 1, right-aligned at 200 in italics; header repeated on page 2.
    auto p1 = rec.at(1, 20, 200);
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->text, "Lap: 1");
    EXPECT_TRUE(p1->style.italic);
    // Right alignment puts the text's right edge at x 200.
    EXPECT_NEAR(p1->x + p1->width, 200, 1e-6);
    EXPECT_EQ(rec.at(2, 20, 200)->text, "Lap: 2");
    EXPECT_EQ(rec.at(2, 20, 20)->text, "Telvario 4.0.1");
    EXPECT_EQ(rec.at(1, 25, 20)->text, "2024-03-05 14:07:09");
    auto title = rec.at(1, 25, 105);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, "Befizetések Időszak: 2024.03.01-2024.03.31");
    // The title is centred on x 105.
    EXPECT_NEAR(title->x + title->width / 2, 105, 1e-6);
    EXPECT_TRUE(title->style.bold && title->style.italic);
    // On page 2 the column titles repeat at row 35 with their rule at 38.
    EXPECT_EQ(rec.rulesAt(2, 38).size(), 1u);
    EXPECT_EQ(rec.at(2, 35, 200)->text, "Összeg");

    // Totals: rule at the row after the last line, sums 2 mm lower, exact.
    auto total = rec.find("49 025");  // 49 × 1000.50 = 49 024.50, rounded half up
    ASSERT_TRUE(total);
    EXPECT_EQ(total->page, 2);
    EXPECT_DOUBLE_EQ(total->row, 47);
    EXPECT_EQ(rec.rulesAt(2, 45).size(), 1u);
}

TEST_F(ListReportTest, EmptyAndFailedQueriesPrintHeaderAndZeroTotals) {
    struct Case {
        const char* name;
        Rows rows;
        bool message;
    };
    Rows failed;
    failed.failed = true;
    failed.error = "Table 'kordex.befiz' doesn't exist";
    // Both an empty and a failed result print the full header and a zero total. The rule takes the
    // first line row, 40, and the total sits at 42. Only the failed query shows the SQL error.
    for (const Case& c : {Case{"empty", Rows{}, false}, Case{"failed", failed, true}}) {
        SCOPED_TRACE(c.name);
        // Cleared per case so the empty case cannot see the failed case's message.
        notes.clear();
        RecordingBackend rec(*runList(amountsList(), c.rows));
        EXPECT_EQ(rec.pages(), 1);
        EXPECT_TRUE(rec.find("Lap: 1"));
        EXPECT_TRUE(rec.find("Összeg"));
        EXPECT_EQ(rec.rulesAt(1, 40).size(), 1u);
        auto zero = rec.at(1, 42, 200);
        ASSERT_TRUE(zero);
        EXPECT_EQ(zero->text, "0");
        EXPECT_EQ(rec.at(1, 42, 20)->text, "Összesen:");
        EXPECT_EQ(notes.saw("SQL SELECT hiba: Table 'kordex.befiz' doesn't exist"), c.message);
    }
}

TEST_F(ListReportTest, HeaderVariantsDifferOnlyWhereTheyShould) {
    struct Case {
        const char* name;
        HeaderStyle style;
        double left;
        std::string page;
        double programSize;
        bool dateItalic;
        double titleSize;
    };
    const Case cases[] = {
        {"standard", HeaderStyle::standard(), 20, "Lap: 1", 7, true, 8},
        {"event log", HeaderStyle::eventLog(), 10, "Lap: 1", 7, true, 8},
        {"balance", HeaderStyle::balanceStatement(), 10, "Lap: 1", 6, false, 7},
        {"no invoice", HeaderStyle::withoutInvoice(), 20, "Lapszám: 1", 10, false, 10},
        {"packages", HeaderStyle::subscribersAndPackages(), 20, "Lap: 1", 10, false, 10},
        {"grid", HeaderStyle::gridPrint(), 20, "1. Oldal", 10, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListSpec listSpec;
        listSpec.options.listName = "Lista";
        listSpec.options.header = c.style;
        RecordingBackend rec(*buildList(listSpec, Rows{}));
        auto program = rec.find("Telvario 4.0.1");
        ASSERT_TRUE(program);
        // The header's left margin is 20 or 10 depending on the style, and the rule under the
        // header starts at that same margin.
        EXPECT_DOUBLE_EQ(program->col, c.left);
        EXPECT_DOUBLE_EQ(program->style.size, c.programSize);
        EXPECT_TRUE(rec.find(c.page));
        EXPECT_EQ(rec.find("2024-03-05 14:07:09")->style.italic, c.dateItalic);
        EXPECT_DOUBLE_EQ(rec.find("Lista")->style.size, c.titleSize);
        auto rule = rec.rulesAt(1, c.style.ruleRow);
        ASSERT_EQ(rule.size(), 1u);
        EXPECT_DOUBLE_EQ(rule[0].col1, c.left);
    }
}

TEST_F(ListReportTest, OwnRowDrawingKeepsTheSkeleton) {
    // A report with two lines per record and its own header value.
    ListSpec listSpec = amountsList();
    // Runs on each page's header, so its text must appear on page 3 as well.
    listSpec.options.onHeader = [](ReportRun& run) {
        run.document().text(30, 20, "Pénztár: 1", TextStyle::pt(7));
    };
    // Draws each record as two lines and adds the amount to total 1 itself. With 60 records this
    // runs to 3 pages instead of 2.
    listSpec.drawRow = [](ReportRun& run, const std::vector<std::string>& row) {
        run.print(20, row[0]);
        run.LAPDOB(3);
        run.print(200, FTPIC(row[1]), TextStyle::pt(7).right());
        run.add(1, row[1]);
        run.LAPDOB();
    };
    RecordingBackend rec(*buildList(listSpec, numbered(60)));
    EXPECT_EQ(rec.pages(), 3);
    EXPECT_TRUE(rec.find("Pénztár: 1", 3));
    // Sum of the amounts passed to add: 60 × 1000.50 = 60 030.50, rounded half up.
    EXPECT_TRUE(rec.find("60 030"));  // 60 × 1000.50
}

TEST(PrinterList, SortedWithoutCaseAndDefaultPosition) {
    // Names are sorted without regard to case. defaultPos counts from 1: "brother" is second in
    // Alpha, brother, zebra, so it is 2.
    setPrinterSource([] { return InstalledPrinters{{"zebra", "Alpha", "brother"}, "brother"}; });
    PrinterList p = NYOMTATOVAL();
    EXPECT_EQ(p.names, (std::vector<std::string>{"Alpha", "brother", "zebra"}));
    EXPECT_EQ(p.defaultName, "brother");
    EXPECT_EQ(p.defaultPos, 2);

    setPrinterSource([] { return InstalledPrinters{{"Alpha"}, "Hálózati"}; });
    // A default that is not in the list, or an empty list, gives position 0.
    EXPECT_EQ(NYOMTATOVAL().defaultPos, 0);
    setPrinterSource([] { return InstalledPrinters{{}, ""}; });
    EXPECT_EQ(NYOMTATOVAL().defaultPos, 0);
}

TEST(Amounts, PicturesAndExactSums) {
    struct Case {
        const char* value;
        const char* picture;
        const char* expected;
    };
    // Rounding is half away from zero on the magnitude: -1234.5 gives -1 235. A negative that
    // rounds to zero shows no sign. "999.4999" rounds once, to 999. Group spaces and a decimal
    // comma parse.
    const Case cases[] = {
        {"1234567", "999 999 999", "1 234 567"},
        {"0", "999 999 999", "0"},
        {"-1234.5", "999 999 999", "-1 235"},
        {"999.4999", "999 999 999", "999"},
        {"1234.5", "999 999 999.99", "1 234.50"},
        {"-0.004", "999 999 999.99", "0.00"},
        {"1 234,5", "999999", "1235"},
    };
    for (const Case& c : cases) {
        auto a = tlv::Decimal::parse(c.value);
        ASSERT_TRUE(a) << c.value;
        EXPECT_EQ(picture(*a, c.picture), c.expected) << c.value;
    }
    EXPECT_FALSE(tlv::Decimal::parse("12a"));
    EXPECT_FALSE(tlv::Decimal::parse(""));
    // FTPIC with only text trims the surrounding spaces.
    EXPECT_EQ(FTPIC("  abc "), "abc");
    tlv::Decimal sum;
    // 1000 × 0.1 must equal exactly 100, which holds for decimal arithmetic but not for summing
    // binary doubles.
    for (int i = 0; i < 1000; ++i) sum += *tlv::Decimal::parse("0.1");
    EXPECT_EQ(sum, tlv::Decimal(100));
}

}  // namespace
