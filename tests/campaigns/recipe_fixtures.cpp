/*
 * Builds the recipe tests' price list and the helpers that read and write recipes behind the code
 * under test. SetUp inserts two bundle products (group 8, price 0), four active components A to D
 * and one inactive product; insertProduct returns each new row's id. storeRecipe writes akcios
 * rows directly with the fixed amounts -100, -200 and -300. storedComponents reads component ids
 * back in id order, so tests compare the order in which rows were written.
 */
#include "tests/campaigns/recipe_fixtures.h"

namespace fixtures {

void RecipeTest::SetUp() {
    SessionTest::SetUp();
    bundle = insertProduct("Trió akció", 8, 1, "0");
    otherBundle = insertProduct("Duó akció", 8, 1, "0");
    A = insertProduct("Alap TV csomag", 1, 1, "4990");
    B = insertProduct("Bővített TV csomag", 1, 1, "7490");
    C = insertProduct("Chili net 20M", 2, 1, "5990.50");
    D = insertProduct("Domino telefon", 4, 1, "1990");
    inactive = insertProduct("Elavult net 1M", 2, 0, "2990");
    // Each test starts with an empty notes record, so a test expecting no messages sees only its
    // own.
    notes.clear();
}


long long RecipeTest::insertProduct(const std::string& nev, int csoport, int status,
                                    const char* ft) {
    // The price goes in as a number built from the text, so "5990.50" keeps its decimals; itj is
    // always '6110'.
    data::QueryResult r = data::SQL(data::sqlf(
        "INSERT INTO products (csoport, nev, itj, ft, status) VALUES (?, ?, '6110', ?, ?)", csoport,
        nev, data::Value::number(ft), status));
    EXPECT_FALSE(r.NetErr()) << r.Error();
    return static_cast<long long>(r.insertId());
}

void RecipeTest::storeRecipe(long long focikk, const std::vector<long long>& components) {
    for (long long c : components) {
        data::QueryResult r = data::SQL(
            data::sqlf("INSERT INTO akcios (focikk, cikk, akcios_kedv, duo_kedv, trio_kedv) "
                       "VALUES (?, ?, -100, -200, -300)",
                       focikk, c));
        // An ASSERT in a void helper leaves only this helper at the first failed insert; the
        // calling test carries on.
        ASSERT_FALSE(r.NetErr()) << r.Error();
    }
}

std::vector<long long> RecipeTest::storedComponents(long long focikk) {
    std::vector<long long> out;
    data::QueryResult r =
        data::SQL(data::sqlf("SELECT cikk FROM akcios WHERE focikk=? ORDER BY id", focikk));
    EXPECT_FALSE(r.NetErr()) << r.Error();
    for (const data::Row& row : r.rows()) out.push_back(row.FieldGet("cikk").toInt());
    return out;
}

// Only the product id is set; every other field keeps RecipeLine's defaults.
campaigns::RecipeLine RecipeTest::line(long long cikk) const {
    campaigns::RecipeLine l;
    l.cikk = cikk;
    return l;
}

}  // namespace fixtures
