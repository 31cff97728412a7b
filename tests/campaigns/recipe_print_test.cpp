// The recipe printout read back through the recording back-end: its header on every page and
// the page break at 260 mm.
#include "campaigns/recipe_print.h"

#include <gtest/gtest.h>

#include <fstream>

#include "campaigns/screens/recipe_window.h"
#include "reports/output.h"
#include "reports/recording_backend.h"
#include "tests/campaigns/recipe_fixtures.h"
#include "tests/support/test_db.h"

using campaigns::RecipeLine;
using fixtures::RecipeTest;
using reports::RecordingBackend;

namespace {

std::vector<RecipeLine> lines(int n) {
    std::vector<RecipeLine> out;
    for (int i = 1; i <= n; ++i) {
        RecipeLine l;
        l.cikk = 100 + i;
        l.nev = "Összetevő " + std::to_string(i);
        l.ft = tlv::Decimal(1000 + i);
        out.push_back(l);
    }
    return out;
}

}  // namespace

TEST(RecipePrint, PagesBreakAfterTheLineAt265AndEveryPageHasItsHeader) {
    // A temporary work directory with no logo file in it.
    testsupport::TempWorkDir home;
    // 46 lines fill one page: rows 40, 45, ..., 265 (the row passes 260 after the last).
    RecordingBackend one(*campaigns::recipeDocument("Trió akció", lines(46)));
    EXPECT_EQ(one.pages(), 1);
    EXPECT_EQ(one.find("146")->row, 265);

    RecordingBackend two(*campaigns::recipeDocument("Trió akció", lines(47)));
    ASSERT_EQ(two.pages(), 2);
    auto last1 = two.find("146", 1), first2 = two.find("147", 2);
    ASSERT_TRUE(last1 && first2);
    EXPECT_EQ(last1->row, 265);
    EXPECT_EQ(first2->row, 40);

    // Every page repeats the header: "RECEPT" at row 10 in bold 16-point Courier, the bundle name
    // at 18, the right-aligned page number, "Alapcsomagok" at 35 and one rule at row 30.
    for (int page = 1; page <= 2; ++page) {
        auto recept = two.find("RECEPT", page);
        ASSERT_TRUE(recept) << page;
        EXPECT_EQ(recept->row, 10);
        EXPECT_EQ(recept->style.face, reports::Face::Courier);
        EXPECT_TRUE(recept->style.bold);
        EXPECT_EQ(recept->style.size, 16);
        EXPECT_EQ(two.find("Trió akció", page)->row, 18);
        auto pageNo = two.find(std::to_string(page) + ". Oldal", page);
        ASSERT_TRUE(pageNo);
        EXPECT_EQ(pageNo->style.align, reports::Align::Right);
        EXPECT_EQ(two.find("Alapcsomagok", page)->row, 35);
        EXPECT_EQ(two.rulesAt(page, 30).size(), 1u);
    }
    // On a line's row, the name is drawn at x 80 and the price at x 140; the first line sits at
    // row 40.
    auto name = two.at(1, 40, 80), price = two.at(1, 40, 140);
    ASSERT_TRUE(name && price);
    EXPECT_EQ(name->text, "Összetevő 1");
    EXPECT_EQ(price->text, "1001");
    EXPECT_EQ(name->style.face, reports::Face::Courier);
    EXPECT_EQ(two.pictures(), 0);  // no logo at this site
}

TEST(RecipePrint, TheLogoIsFoundWithoutRegardToCaseAndDrawnOnEveryPage) {
    testsupport::TempWorkDir home;
    std::filesystem::create_directories(home.path() / "Kepek");
    // The file only has to exist; recipeLogo must return this exact mixed-case path.
    std::ofstream(home.path() / "Kepek" / "CegLogo.BMP") << "BM";
    EXPECT_EQ(campaigns::recipeLogo(), home.path() / "Kepek" / "CegLogo.BMP");
    // 60 lines need two pages, and the logo is drawn once on each.
    RecordingBackend rec(*campaigns::recipeDocument("X", lines(60)));
    EXPECT_EQ(rec.pages(), 2);
    EXPECT_EQ(rec.pictures(), 2);
}

TEST_F(RecipeTest, NyomtatPrintsTheGridAsShownThroughThePrinterChoice) {
    storeRecipe(bundle, {A, B});
    campaigns::RecipeWindow w(bundle, "Trió akció");
    // Price list row 0 is Alap TV csomag, since the list is sorted by name.
    w.addProduct(0);  // an unsaved line prints too

    // An empty printer choice stands for a cancelled dialog, so no preview is made.
    output.printerChoice.reset();  // cancelled: nothing
    w.onNyomtat();
    EXPECT_TRUE(output.previews.empty());

    output.printerChoice = "Iroda";
    w.onNyomtat();
    ASSERT_EQ(output.previews.size(), 1u);
    EXPECT_EQ(output.previews[0].job.name, "Recept");
    EXPECT_EQ(output.previews[0].job.printer, "Iroda");
    RecordingBackend rec(*output.previews[0].doc);
    // Rows 40, 45 and 50 hold the stored A and B, then the unsaved A, in grid order.
    EXPECT_EQ(rec.at(1, 40, 80)->text, "Alap TV csomag");
    EXPECT_EQ(rec.at(1, 45, 80)->text, "Bővített TV csomag");
    EXPECT_EQ(rec.at(1, 50, 80)->text, "Alap TV csomag");
    EXPECT_EQ(rec.at(1, 50, 140)->text, "4990");
}
