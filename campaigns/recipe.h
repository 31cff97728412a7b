#pragma once
// Promotion recipes: the component products of a bundle (a product of group 8) with the
// discount amounts for a customer who takes one ("Akciós"), two ("Duo") or three or more
// ("Trio") of the bundle's services. Amounts are kept as the clerk typed them: a discount
// is negative and invoicing adds it as it is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/decimal.h"

namespace campaigns {

// Product group of the promotional bundles.
inline constexpr int kBundleGroup = 8;

struct RecipeLine {
    long long cikk = 0;  // component: products.id
    std::string nev;     // component name (price list)
    tlv::Decimal ft;     // component list price
    tlv::Decimal akcios, duo, trio;
    bool operator==(const RecipeLine&) const = default;
};

struct Recipe {
    bool ok = false;
    std::string error;  // the server's message when !ok
    std::vector<RecipeLine> lines;
};

// The stored recipe of a bundle, in the order it was saved.
Recipe readRecipe(long long focikk);

// Rewrites the recipe of a bundle whole: the old rows go and `lines` take their place, in
// one transaction, so a failure leaves the old recipe as it was. On failure the clerk is
// told so (with the server's message) and false is returned. An empty list deletes the recipe.
bool saveRecipe(long long focikk, const std::vector<RecipeLine>& lines);

// A discount amount as typed in the recipe grid: a whole number of at most six digits,
// with an optional leading minus (a discount is negative); surrounding blanks are ignored
// and an empty cell is 0. Anything else gives nullopt.
std::optional<tlv::Decimal> parseDiscount(std::string_view typed);
// How an amount shows in the grid: "-1500", "0", "12.5".
std::string amountText(const tlv::Decimal& d);
// The message for an amount parseDiscount refused.
std::string badDiscountMessage(const std::string& column, const std::string& typed);

struct Product {
    long long id = 0;
    std::string nev;
    tlv::Decimal ft;
};

// Products a recipe may list: not of the bundle group, status other than 0, names
// containing `filter` (any letter case), ordered by name. nullopt when the query failed
// (the clerk has been told).
std::optional<std::vector<Product>> componentProducts(const std::string& filter = "");

// The name of a product; nullopt when there is no such product or the query failed.
std::optional<std::string> productName(long long id);

}  // namespace campaigns
