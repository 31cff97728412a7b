// Recipes: the whole-recipe rewrite in one transaction, discount amounts as typed, and the
// products a recipe may list.
#include "campaigns/recipe.h"

#include <gtest/gtest.h>

#include "data/migrations.h"
#include "tests/campaigns/recipe_fixtures.h"
#include "tests/support/link_relay.h"

using campaigns::RecipeLine;
using fixtures::RecipeTest;
using V = std::vector<long long>;

TEST_F(RecipeTest, SavingRewritesTheWholeRecipeInTheGridsOrder) {
    // A second bundle shows that the save touches only its own rows.
    storeRecipe(bundle, {A, B, C});
    storeRecipe(otherBundle, {B});

    // B removed, D added twice.
    ASSERT_TRUE(campaigns::saveRecipe(bundle, {line(A), line(C), line(D), line(D)}));
    // D given twice is stored twice: duplicates are kept, and the order is that of the lines
    // passed.
    EXPECT_EQ(storedComponents(bundle), (V{A, C, D, D}));
    EXPECT_EQ(storedComponents(otherBundle), (V{B}));  // another bundle is left alone

    campaigns::Recipe r = campaigns::readRecipe(bundle);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0].nev, "Alap TV csomag");
    EXPECT_EQ(r.lines[1].ft, *tlv::Decimal::parse("5990.50"));
    EXPECT_EQ(r.lines[2].nev, "Domino telefon");
    EXPECT_EQ(r.lines[3].cikk, D);

    // An emptied recipe deletes every row of the bundle.
    ASSERT_TRUE(campaigns::saveRecipe(bundle, {}));
    EXPECT_TRUE(storedComponents(bundle).empty());
    EXPECT_EQ(storedComponents(otherBundle), (V{B}));
    // A successful save adds nothing to notes.
    EXPECT_TRUE(notes.messages().empty());
}

TEST_F(RecipeTest, AFailedSaveKeepsTheOldRecipeAndSaysSo) {
    storeRecipe(bundle, {A, B, C});
    // The delete succeeds, then the insert fails on D.
    ASSERT_FALSE(data::SQL(data::sqlf("CREATE TRIGGER akcios_refuse BEFORE INSERT ON akcios "
                                      "FOR EACH ROW IF NEW.cikk = ? THEN SIGNAL SQLSTATE '45000' "
                                      "SET MESSAGE_TEXT = 'nem menthető'; END IF",
                                      D))
                     .NetErr());
    // A and C get in but D is refused, so the save fails after the old rows were deleted; only a
    // rollback brings A, B and C back.
    const bool saved = campaigns::saveRecipe(bundle, {line(A), line(C), line(D), line(D)});
    // The trigger is dropped right after the save, before any ASSERT could end the test and leave
    // it in place.
    ASSERT_FALSE(data::SQL("DROP TRIGGER akcios_refuse").NetErr());

    EXPECT_FALSE(saved);
    EXPECT_EQ(storedComponents(bundle), (V{A, B, C}));
    campaigns::Recipe r = campaigns::readRecipe(bundle);
    ASSERT_EQ(r.lines.size(), 3u);
    // The stored row still carries storeRecipe's -100, not the default amounts of the new lines.
    EXPECT_EQ(r.lines[1].akcios, tlv::Decimal(-100));  // amounts untouched too
    ASSERT_EQ(notes.messages().size(), 1u);
    // The message is the fixed sentence, then the server's error text on a new line.
    EXPECT_EQ(notes.messages()[0],
              "A recept mentése nem sikerült, a korábbi recept változatlan maradt.\n"
              "nem menthető");
    EXPECT_FALSE(data::inTransaction());  // rolled back, the connection is usable
    // A new save on the same connection succeeds after the failed one.
    EXPECT_TRUE(campaigns::saveRecipe(bundle, {line(C)}));
    EXPECT_EQ(storedComponents(bundle), (V{C}));
}

TEST_F(RecipeTest, ANegativeDiscountIsStoredAsTypedAndReadBack) {
    RecipeLine l = line(A);
    // The inputs here are valid, so the returned optional is dereferenced directly.
    l.akcios = *campaigns::parseDiscount("-1500");
    l.duo = *campaigns::parseDiscount("-2500");
    l.trio = *campaigns::parseDiscount("250");  // a surcharge stays positive
    ASSERT_TRUE(campaigns::saveRecipe(bundle, {l}));

    data::QueryResult raw = data::SQL(
        data::sqlf("SELECT akcios_kedv, duo_kedv, trio_kedv FROM akcios WHERE focikk=?", bundle));
    // Exactly one row; the columns hold two decimals, so -1500 reads back as "-1500.00".
    ASSERT_EQ(raw.LastRec(), 1);
    EXPECT_EQ(raw.FieldGet("akcios_kedv").decimal(), "-1500.00");
    EXPECT_EQ(raw.FieldGet("duo_kedv").decimal(), "-2500.00");
    EXPECT_EQ(raw.FieldGet("trio_kedv").decimal(), "250.00");

    campaigns::Recipe r = campaigns::readRecipe(bundle);
    ASSERT_EQ(r.lines.size(), 1u);
    // amountText shows whole amounts without decimals.
    EXPECT_EQ(campaigns::amountText(r.lines[0].akcios), "-1500");
    EXPECT_EQ(campaigns::amountText(r.lines[0].duo), "-2500");
    EXPECT_EQ(campaigns::amountText(r.lines[0].trio), "250");
}

TEST(RecipeAmounts, TypedAmountsFollowThePictureWithALeadingMinus) {
    // Accepted: an optional leading minus, at most six digits, surrounding spaces and an empty
    // text meaning 0. Refused: a lone or trailing minus, decimals, seven digits, a double sign,
    // inner spaces and letters.
    struct Case {
        const char* typed;
        std::optional<long long> value;
    } cases[] = {
        {"-1500", -1500},
        {" 250 ", 250},
        {"", 0},
        {"0", 0},
        {"-999999", -999999},
        {"999999", 999999},
        {"-", std::nullopt},
        {"1500-", std::nullopt},
        {"12.5", std::nullopt},
        {"1234567", std::nullopt},
        {"--5", std::nullopt},
        {"1 500", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<tlv::Decimal> got = campaigns::parseDiscount(c.typed);
        // Presence is compared first, so a refused input is never dereferenced.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.typed;
        if (got) {
            EXPECT_EQ(*got, tlv::Decimal(*c.value)) << c.typed;
        }
    }
}

TEST_F(RecipeTest, ComponentsAreActiveNonBundleProductsByNameWithAContainsFilter) {
    // Lists the product names for a filter, failing the test when the lookup returns no value.
    auto names = [](const std::string& filter) {
        std::vector<std::string> out;
        const auto products = campaigns::componentProducts(filter);
        EXPECT_TRUE(products.has_value());
        for (const auto& p : products.value_or(std::vector<campaigns::Product>{}))
            out.push_back(p.nev);
        return out;
    };
    using S = std::vector<std::string>;
    EXPECT_EQ(names(""),
              (S{"Alap TV csomag", "Bővített TV csomag", "Chili net 20M", "Domino telefon"}));
    // Matching ignores case: "TV CSOMAG" finds both TV packages.
    EXPECT_EQ(names("TV CSOMAG"), (S{"Alap TV csomag", "Bővített TV csomag"}));
    EXPECT_EQ(names("NET"), (S{"Chili net 20M"}));  // the inactive "Elavult net" is not offered
    insertProduct("Net 100% akció", 2, 1, "100");
    // The % is matched literally, not as a wildcard, so only the new product is listed.
    EXPECT_EQ(names("100%"), (S{"Net 100% akció"}));  // a percent sign matches itself
    // A lone quote finds nothing and raises no error, as the empty notes below confirm.
    EXPECT_EQ(names("'"), S{});
    EXPECT_TRUE(notes.messages().empty());
}

TEST_F(RecipeTest, TheDemoDataGivesThreeBundlesWithDiscountRecipesAndACampaign) {
    const data::SqlFile* demoFile = nullptr;
    // The promotions file is picked out of the built-in demo data by name and run on the test
    // connection.
    for (const auto& f : data::builtinDemoData())
        if (f.name == "0300_promotions.sql") demoFile = &f;
    ASSERT_TRUE(demoFile);
    std::string error;
    ASSERT_TRUE(data::runSqlFile(db().conn(), *demoFile, &error)) << error;

    // The LEFT JOIN keeps a bundle with no recipe rows at count 0, which then fails the
    // at-least-two check.
    data::QueryResult r = data::SQL(
        "SELECT b.nev, COUNT(a.id) AS db, MAX(a.akcios_kedv) AS maxa, MAX(a.duo_kedv) AS maxd, "
        "MIN(a.trio_kedv) AS mint FROM products b LEFT JOIN akcios a ON a.focikk = b.id "
        "WHERE b.csoport = 8 AND b.nev IN ('Akciós TV+Net csomag', 'Trió akció', "
        "'Digitális TV akció') GROUP BY b.id ORDER BY b.id");
    ASSERT_EQ(r.LastRec(), 3) << r.Error();
    for (int i = 1; i <= 3; ++i) {
        data::Row row = r.GetRow(i);
        EXPECT_GE(row.FieldGet("db").toInt(), 2) << row.FieldGet("nev").trimmed();
        // A maximum of at most 0 means no akcios amount is positive; the strict checks mean every
        // duo amount and at least one trio amount are negative.
        EXPECT_LE(row.FieldGet("maxa").toDecimal(), tlv::Decimal(0));  // discounts are negative
        EXPECT_LT(row.FieldGet("maxd").toDecimal(), tlv::Decimal(0));
        EXPECT_LT(row.FieldGet("mint").toDecimal(), tlv::Decimal(0));
    }
    // The components come from the price list, never a bundle.
    EXPECT_EQ(data::SQL("SELECT COUNT(*) AS n FROM akcios a JOIN products c ON c.id = a.cikk "
                        "WHERE c.csoport = 8")
                  .FieldGet("n")
                  .toInt(),
              0);
    EXPECT_EQ(
        data::SQL("SELECT COUNT(*) AS n FROM campaigns WHERE processed = 0").FieldGet("n").toInt(),
        3);
    // The demo campaigns are deleted before the test ends.
    ASSERT_FALSE(data::SQL("DELETE FROM campaigns").NetErr());
}

// The link breaks after the server stored the new recipe but before the program heard it:
// the clerk is told to look first, not that the old recipe stayed.
TEST_F(RecipeTest, ASaveWhoseCommitWasCutOffSaysSo) {
    storeRecipe(bundle, {A, B});
    testsupport::CommitCutter cutter;
    ASSERT_TRUE(cutter.connectMain(db().name()));
    // The save reports failure although the server kept the new recipe.
    EXPECT_FALSE(campaigns::saveRecipe(bundle, {line(C)}));
    EXPECT_TRUE(cutter.cut());
    // The connection-lost sentence is followed by the shared unknown-outcome text.
    EXPECT_EQ(notes.messages(),
              std::vector<std::string>{std::string("A recept mentése közben megszakadt a "
                                                   "kapcsolat.\n") +
                                       data::kUnitUnknownOutcomeText});
    // GROUP_CONCAT gives just C's id: A and B are gone and C was written only once.
    EXPECT_EQ(db().conn().scalar("SELECT GROUP_CONCAT(cikk) FROM akcios WHERE focikk = " +
                                 std::to_string(bundle)),
              std::to_string(C));  // stored, once
}
