#pragma once
// A small price list for the recipe tests: one bundle (group 8) and the components A..D,
// plus the products a recipe may not list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaigns/recipe.h"
#include "common/session.h"
#include "data/sql.h"
#include "reports/output.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

namespace fixtures {

class RecipeTest : public testsupport::SessionTest {
  protected:
    RecipeTest() : SessionTest({"akcios", "products"}) {}
    void SetUp() override;

    long long insertProduct(const std::string& nev, int csoport, int status, const char* ft);
    // Stores a recipe directly (not through the code under test).
    void storeRecipe(long long focikk, const std::vector<long long>& components);
    // Components of the stored recipe, in order.
    std::vector<long long> storedComponents(long long focikk);
    campaigns::RecipeLine line(long long cikk) const;

    long long bundle = 0, otherBundle = 0, inactive = 0;
    long long A = 0, B = 0, C = 0, D = 0;
    reports::RecordingOutput output;
};

}  // namespace fixtures
