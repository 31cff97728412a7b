/*
 * Lays out the recipe printout and sends it to preview. recipeDocument writes one line per
 * component (id, name and whole-forint price) kRecipeStep apart. When a row passes
 * kRecipePageLimit it starts a new page with the header repeated. printRecipe asks for the printer
 * first and builds the document only after that. The logo is looked up once per document and
 * reused in every page header.
 */
#include "campaigns/recipe_print.h"

#include "common/lists.h"
#include "common/workdir.h"
#include "reports/output.h"

namespace campaigns {

namespace {

reports::TextStyle courier(double size) {
    return reports::TextStyle::pt(size).withFace(reports::Face::Courier);
}

void header(reports::Document& doc, int page, const std::string& bundleName,
            const std::filesystem::path& logo) {
    // Without a logo file the header is drawn with no picture.
    if (!logo.empty()) doc.picture(logo.string(), 7, 10, 20, 50);
    doc.text(10, 105, "RECEPT", courier(16).withBold().center());
    doc.text(18, 105, bundleName, reports::TextStyle::pt(12).center());
    doc.text(10, 200, std::to_string(page) + ". Oldal", reports::TextStyle::pt(10).right());
    doc.hline(30, 10, 200);
    doc.text(35, 10, "Alapcsomagok", reports::TextStyle::pt(10).withBold());
}

}  // namespace

std::filesystem::path recipeLogo() {
    return tlv::findNoCase(tlv::workDir(), "kepek/ceglogo.bmp").value_or(std::filesystem::path());
}

std::shared_ptr<reports::Document> recipeDocument(const std::string& bundleName,
                                                  const std::vector<RecipeLine>& lines) {
    auto doc = std::make_shared<reports::Document>();
    const std::filesystem::path logo = recipeLogo();
    int page = 1;
    doc->startPage();
    header(*doc, page, bundleName, logo);
    double row = kRecipeFirstRow;
    for (size_t i = 0; i < lines.size(); ++i) {
        const RecipeLine& l = lines[i];
        doc->text(row, 10, std::to_string(l.cikk), courier(10));
        doc->text(row, 80, l.nev, courier(10));
        // Printed amounts are whole forints.
        doc->text(row, 140, std::to_string(l.ft.toWhole()), courier(10));
        // The page advance of every list: tested after the line; no empty last page.
        if (row > kRecipePageLimit && i + 1 < lines.size()) {
            doc->startPage();
            header(*doc, ++page, bundleName, logo);
            row = kRecipeFirstRow;
        } else {
            row += kRecipeStep;
        }
    }
    return doc;
}

std::shared_ptr<reports::Document> printRecipe(const std::string& bundleName,
                                               const std::vector<RecipeLine>& lines) {
    std::optional<std::string> printer = reports::output().choosePrinter("");
    // A cancelled choice builds no document.
    if (!printer) return nullptr;
    auto doc = recipeDocument(bundleName, lines);
    // The document goes to preview rather than straight to the printer, and it is returned either
    // way.
    reports::output().preview(doc, {kRecipeJobName, *printer});
    return doc;
}

}  // namespace campaigns
