#pragma once
// The recipe printout ("Nyomtat" of the recipe editor): the bundle's components with their
// list prices, on the print surface of the reports, through the printer choice and preview.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "campaigns/recipe.h"
#include "reports/print_surface.h"

namespace campaigns {

// Layout of the printout, in millimetres.
inline constexpr double kRecipeFirstRow = 40;
inline constexpr double kRecipeStep = 5;
// The page break: after a line, a row past this limit starts a new page (as every list
// pages). 260, the recipe's own limit.
inline constexpr double kRecipePageLimit = 260;

// The job name and preview title.
inline constexpr const char* kRecipeJobName = "Recept";

// The company logo "kepek/ceglogo.bmp" of the work folder, found without regard to letter
// case; empty when the site has none.
std::filesystem::path recipeLogo();

// Draws the printout (no output).
std::shared_ptr<reports::Document> recipeDocument(const std::string& bundleName,
                                                  const std::vector<RecipeLine>& lines);

// The printer choice, then the preview; nullptr when the clerk cancelled the choice.
std::shared_ptr<reports::Document> printRecipe(const std::string& bundleName,
                                               const std::vector<RecipeLine>& lines);

}  // namespace campaigns
