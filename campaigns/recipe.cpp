/*
 * Reads, checks and rewrites the promotion recipes stored in the akcios table, and lists the
 * products a recipe may use. readRecipe joins each row to products for its name and list price.
 * saveRecipe runs writeRecipe's delete-then-insert inside data::runUnit and tells the clerk about
 * a failure only after the unit has ended. parseDiscount and badDiscountMessage check the typed
 * grid amounts; componentProducts and productName serve the product picker.
 */
#include "campaigns/recipe.h"

#include <cctype>

#include "common/text.h"
#include "data/sql.h"
#include "ui/notifier.h"

namespace campaigns {

Recipe readRecipe(long long focikk) {
    Recipe out;
    // Ordered by row id: the recipe reads back in the order it was saved.
    data::QueryResult r = data::SQL(data::sqlf(
        "Select akcios.cikk as Cikkszam, products.nev as Cikknev, products.ft as CikkFt, "
        "akcios.akcios_kedv as Akcios, akcios.duo_kedv as Duo, akcios.trio_kedv as Trio "
        "from akcios left join products on akcios.cikk = products.id "
        "where akcios.focikk=? order by akcios.id",
        focikk));
    // On failure ok stays false and lines stays empty, so callers must test ok before reading an
    // empty list as "no recipe".
    if (r.NetErr()) {
        out.error = r.Error();
        return out;
    }
    out.ok = true;
    for (const data::Row& row : r.rows()) {
        RecipeLine l;
        // Because of the LEFT JOIN, a component whose product row is gone still reads back, with
        // its name and price taken from empty fields.
        l.cikk = row.FieldGet("Cikkszam").toInt();
        l.nev = row.FieldGet("Cikknev").trimmed();
        l.ft = row.FieldGet("CikkFt").toDecimal();
        l.akcios = row.FieldGet("Akcios").toDecimal();
        l.duo = row.FieldGet("Duo").toDecimal();
        l.trio = row.FieldGet("Trio").toDecimal();
        out.lines.push_back(std::move(l));
    }
    return out;
}

namespace {

void saveFailed(const std::string& serverMessage) {
    std::string text = "A recept mentése nem sikerült, a korábbi recept változatlan maradt.";
    // The server's message goes on a line of its own, and only when there is one.
    if (!serverMessage.empty()) text += "\n" + serverMessage;
    ui::error(text);
}

}  // namespace

namespace {

// Delete and rewrite in one unit. Returns "" or the failing statement's own message; the
// unit is rolled back by the time the caller sees it (unless its outcome is unknown).
std::string writeRecipe(long long focikk, const std::vector<RecipeLine>& lines) {
    // A failed statement always stops the unit, even one whose message is empty.
    auto failed = [](const data::QueryResult& r) {
        // The generic text makes sure a failed statement never yields "", which the caller would
        // read as success.
        return r.Error().empty() ? std::string("Adatbázis hiba.") : r.Error();
    };
    // runUnit hands back the lambda's text: "" means saved, and anything else is a failure message
    // or kUnitUnknownOutcomeText.
    return data::runUnit([&]() -> std::string {
        data::QueryResult del =
            data::SQL(data::sqlf("DELETE From akcios WHERE akcios.focikk=?", focikk));
        if (del.NetErr()) return failed(del);
        // For an empty list only the delete runs, so the bundle is left without a recipe.
        if (lines.empty()) return "";
        // One multi-row insert keeps the rows in the grid's order (ascending ids).
        data::Stmt ins(
            "INSERT INTO akcios (focikk, cikk, akcios_kedv, duo_kedv, trio_kedv) VALUES ");
        for (size_t i = 0; i < lines.size(); ++i) {
            const RecipeLine& l = lines[i];
            // Two lines build "VALUES (?, ?, ?, ?, ?), (?, ?, ?, ?, ?)" with ten bound values. The
            // name and price are not stored, because readRecipe takes them from products.
            ins.add(i == 0 ? "(?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?)", focikk, l.cikk, l.akcios,
                    l.duo, l.trio);
        }
        data::QueryResult r = data::SQL(ins.str());
        return r.NetErr() ? failed(r) : "";
    });
}

}  // namespace

bool saveRecipe(long long focikk, const std::vector<RecipeLine>& lines) {
    const std::string failure = writeRecipe(focikk, lines);
    if (failure.empty()) return true;
    // Told only now, after the unit ended: no message box inside a transaction.
    if (failure == data::kUnitUnknownOutcomeText)
        ui::error("A recept mentése közben megszakadt a kapcsolat.\n" + failure);
    else
        saveFailed(failure);
    return false;
}

std::optional<tlv::Decimal> parseDiscount(std::string_view typed) {
    std::string t = tlv::trim(typed);
    // A blank cell counts as 0, not as an error.
    if (t.empty()) return tlv::Decimal(0);
    size_t i = t[0] == '-' ? 1 : 0;
    size_t digits = t.size() - i;
    // "-1500" gives i = 1 and four digits and is accepted. A lone "-" has no digits and "1234567"
    // has seven, so both are refused. "+5" and inner blanks fail the digit test below.
    if (digits == 0 || digits > 6) return std::nullopt;
    for (size_t k = i; k < t.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(t[k]))) return std::nullopt;
    return tlv::Decimal::parse(t);
}

std::string amountText(const tlv::Decimal& d) {
    return d.toString();
}

std::string badDiscountMessage(const std::string& column, const std::string& typed) {
    return "Hibás összeg a(z) \"" + column + "\" oszlopban: \"" + typed +
           "\"\nEgész számot adjon meg (legfeljebb 6 számjegy), kedvezményt mínusz előjellel.";
}

std::optional<std::vector<Product>> componentProducts(const std::string& filter) {
    // Products of the bundle group and those of status 0 are excluded, so a bundle cannot list
    // another bundle.
    data::Stmt s("SELECT id, nev, ft FROM products WHERE csoport <> ");
    s.add("? AND status <> 0", kBundleGroup);
    std::string f = tlv::trim(filter);
    // The typed filter is LIKE-escaped so that % or _ match literally, then wrapped in % so any
    // name containing it matches.
    if (!f.empty()) s.add(" AND nev LIKE ?", "%" + data::likeEscape(f) + "%");
    s.add(" ORDER BY nev, id");
    data::QueryResult r = data::SQL(s.str());
    if (r.NetErr()) {
        ui::error("SQL SELECT hiba: " + r.Error());
        return std::nullopt;
    }
    std::vector<Product> out;
    out.reserve(r.LastRec());
    for (const data::Row& row : r.rows())
        out.push_back({row.FieldGet("id").toInt(), row.FieldGet("nev").trimmed(),
                       row.FieldGet("ft").toDecimal()});
    return out;
}

std::optional<std::string> productName(long long id) {
    data::QueryResult r = data::SQL(data::sqlf("SELECT nev FROM products WHERE id=?", id));
    // A missing product and a failed query both give nullopt, and neither shows a message.
    if (r.NetErr() || r.LastRec() == 0) return std::nullopt;
    return r.FieldGet("nev").trimmed();
}

}  // namespace campaigns
