#include "billing/collectors.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>

#include "common/codepage.h"
#include "common/text.h"
#include "data/sql.h"

namespace billing {

namespace {

std::string cellText(const data::Row& r, const char* n) {
    return r.FieldGet(n).trimmed();
}

// "A27" → 27: the rate is the number after the key's first character.
int rateOfVatKey(const std::string& key) {
    return key.size() > 1 ? std::atoi(key.c_str() + 1) : 0;
}


// Whose items a statement collects: one subscriber, one location, or the active
// subscribers of a town and billing cycle (the batch run, one statement for all of them).
struct Scope {
    tlv::RowId subId = 0, locationId = 0;
    long long cityId = 0;
    std::string cycle;
};
Scope subscriberScope(tlv::RowId subId) {
    Scope s;
    s.subId = subId;
    return s;
}

// "FROM <table> <alias>" with the subscribers' rows first for a town: every statement joins
// in the order written (STRAIGHT_JOIN), from the most selective row on.
void addFrom(data::Stmt& s, const Scope& sc, const char* table, const char* alias) {
    if (sc.cityId) {
        s.add(" FROM subs JOIN ").name(table).add(" ").name(alias).add(" ON ").name(alias);
        s.add(".sub_id = subs.id");
    } else {
        s.add(" FROM ").name(table).add(" ").name(alias);
    }
}

void addWhere(data::Stmt& s, const Scope& sc, const char* alias) {
    if (sc.cityId)
        s.add(" WHERE subs.aktiv = 'A' AND subs.city_id = ? AND subs.billing_cycle = ?", sc.cityId,
              sc.cycle);
    else if (sc.locationId)
        s.add(" WHERE ").name(alias).add(".id = ?", sc.locationId);
    else
        s.add(" WHERE ").name(alias).add(".sub_id = ?", sc.subId);
}

// The fee items running on `today` at the scope's locations (pl), with their products
// (`productJoin` narrows them).
void addRunningRates(data::Stmt& s, const Scope& sc, const char* productJoin,
                     const tlv::Date& today) {
    addFrom(s, sc, "provlocations", "pl");
    s.add(" JOIN rates ON rates.provlocation_id = pl.id "
          "JOIN products ON products.id = rates.product_id").add(productJoin);
    addWhere(s, sc, "pl");
    s.add(" AND rates.kezdete <= ? AND rates.lej > ?", today, today);
}

using BySubscriber = std::map<tlv::RowId, std::vector<InvoiceItem>>;

BySubscriber feeItems(const Scope& sc, bool billable, const tlv::Date& today, std::string* error) {
    data::Stmt s(
        "SELECT STRAIGHT_JOIN pl.sub_id AS sub, pl.id AS loc, products.id AS pid, products.nev, "
        "rates.db, IF(rates.eft <> 0, rates.eft, products.ft) AS price, products.afa, "
        "products.itj, products.me, rates.kezdete, rates.lej, "
        "IF(IFNULL(rates.comment, '') <> '', rates.comment, products.comment) AS note, "
        "products.NavLineNatureIndicator AS nature");
    addRunningRates(s, sc, "", today);
    if (billable)
        s.add(" AND products.csoport <> 8 AND IF(rates.eft <> 0, rates.eft, products.ft) <> 0");
    s.add(" ORDER BY pl.sub_id, pl.id, products.itj, products.nev, rates.id");
    data::QueryResult r = data::SQL(s.statement());
    if (r.NetErr() && error->empty()) *error = r.Error();
    BySubscriber out;
    for (const data::Row& row : r.rows()) {
        InvoiceItem it;
        it.provlocation_id = row.FieldGet("loc").toInt();
        it.product_id = row.FieldGet("pid").toInt();
        it.cikk = cellText(row, "nev");
        it.db = row.FieldGet("db").toDecimal();
        it.ft = row.FieldGet("price").toDecimal();
        it.afa = static_cast<int>(row.FieldGet("afa").toInt());
        it.itj = cellText(row, "itj");
        it.me = cellText(row, "me");
        it.forras = "N";
        it.kezdete = row.FieldGet("kezdete").toDate();
        it.lej = row.FieldGet("lej").toDate();
        it.comment = cellText(row, "note");
        it.NavLineNatureIndicator = cellText(row, "nature");
        out[row.FieldGet("sub").toInt()].push_back(std::move(it));
    }
    return out;
}

BySubscriber phoneItems(const Scope& sc, std::string* error) {
    data::Stmt s("SELECT STRAIGHT_JOIN nf.sub_id AS sub, nf.id, nf.provlocation_id, nf.a_number, "
                 "nf.vat_key, nf.netto, nf.szj_num, nf.date_from, nf.date_to");
    addFrom(s, sc, "nf_invoices", "nf");
    addWhere(s, sc, "nf");
    s.add(" AND nf.szlazva IS NULL ORDER BY nf.sub_id, nf.a_number, nf.vat_key, nf.id");
    data::QueryResult r = data::SQL(s.statement());
    if (r.NetErr() && error->empty()) *error = r.Error();
    struct Group {
        InvoiceItem item;
        tlv::Decimal net;
        tlv::Date from, to;
    };
    // Per subscriber, one group per telephone number and VAT key.
    std::map<tlv::RowId, std::map<std::pair<std::string, std::string>, Group>> groups;
    for (const data::Row& row : r.rows()) {
        const std::string number = cellText(row, "a_number"), key = cellText(row, "vat_key");
        auto [it, fresh] = groups[row.FieldGet("sub").toInt()].try_emplace({number, key});
        Group& g = it->second;
        const tlv::Date from = row.FieldGet("date_from").toDate(),
                        to = row.FieldGet("date_to").toDate();
        if (fresh) {
            g.item.provlocation_id = row.FieldGet("provlocation_id").toInt();
            g.item.product_id = kPhoneProductId;
            g.item.cikk = number + " - telefon forgalmi díj";
            g.item.db = 1;
            g.item.afa = rateOfVatKey(key);
            g.item.itj = cellText(row, "szj_num");
            g.item.me = "Db";
            g.item.forras = "T";
            g.item.NavLineNatureIndicator = "SERVICE";
            g.from = from;
            g.to = to;
        }
        if (!from.empty() && (g.from.empty() || from.iso() < g.from.iso())) g.from = from;
        if (to.iso() > g.to.iso()) g.to = to;
        g.net += row.FieldGet("netto").toDecimal();
        g.item.nfInvoiceIds.push_back(row.FieldGet("id").toInt());
    }
    BySubscriber out;
    for (auto& [sub, numbers] : groups)
        for (auto& [k, g] : numbers) {
            g.item.ft = tlv::Decimal::divide(g.net * (100 + g.item.afa), tlv::Decimal(100));
            g.item.comment = g.from.text() + "-" + g.to.text();
            out[sub].push_back(std::move(g.item));
        }
    return out;
}

// For each location, one item per running component fee item of each bundle running there
// ("<bundle> {<component>}", quantity 1, the tier's discount), by location id.
BySubscriber discountItems(const Scope& sc, const tlv::Date& today, std::string* error) {
    // The bundles running at the locations, then each running fee item there whose product
    // is one of a bundle's components.
    data::Stmt s(
        "SELECT STRAIGHT_JOIN b.sub_id AS sub, b.loc, b.nev AS bnev, c.nev AS cnev, c.afa, "
        "c.itj, c.me, c.NavLineNatureIndicator AS nature, a.akcios_kedv, a.duo_kedv, "
        "a.trio_kedv, F_akcios_csomagok(b.loc, b.id) AS tier "
        "FROM (SELECT DISTINCT STRAIGHT_JOIN pl.sub_id, pl.id AS loc, products.id, products.nev");
    addRunningRates(s, sc, " AND products.csoport = 8", today);
    // The location's running fee items before the bundle's components: rates are read by
    // location, never by product (a product has fee items everywhere).
    s.add(") b JOIN rates r ON r.provlocation_id = b.loc AND r.kezdete <= ? AND r.lej > ? "
          "JOIN akcios a ON a.focikk = b.id AND a.cikk = r.product_id "
          "JOIN products c ON c.id = r.product_id "
          "ORDER BY b.sub_id, b.loc, b.id, a.id, r.id",
          today, today);
    data::QueryResult r = data::SQL(s.statement());
    if (r.NetErr() && error->empty()) *error = r.Error();
    BySubscriber out;
    for (const data::Row& row : r.rows()) {
        InvoiceItem it;
        it.provlocation_id = row.FieldGet("loc").toInt();
        it.product_id = 0;
        it.cikk = cellText(row, "bnev") + " {" + cellText(row, "cnev") + "}";
        it.db = 1;
        it.ft = discountForTier(static_cast<int>(row.FieldGet("tier").toInt()),
                                row.FieldGet("akcios_kedv").toDecimal(),
                                row.FieldGet("duo_kedv").toDecimal(),
                                row.FieldGet("trio_kedv").toDecimal());
        it.afa = static_cast<int>(row.FieldGet("afa").toInt());
        it.itj = cellText(row, "itj");
        it.me = cellText(row, "me");
        it.forras = "N";
        it.NavLineNatureIndicator = cellText(row, "nature");
        out[row.FieldGet("sub").toInt()].push_back(std::move(it));
    }
    return out;
}

std::vector<InvoiceItem> flatten(BySubscriber&& bySub) {
    std::vector<InvoiceItem> out;
    for (auto& [sub, items] : bySub)
        out.insert(out.end(), std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()));
    return out;
}

// Every subscriber's billable items of the scope, sorted: fee items, telephone, discounts.
// A failed statement leaves its part out and its message in *error.
BySubscriber invoiceItems(const Scope& sc, const tlv::Date& today, std::string* error) {
    BySubscriber out = feeItems(sc, true, today, error);
    BySubscriber phone = phoneItems(sc, error);
    BySubscriber discount = discountItems(sc, today, error);
    for (BySubscriber* part : {&phone, &discount})
        for (auto& [sub, items] : *part) {
            std::vector<InvoiceItem>& all = out[sub];
            all.insert(all.end(), std::make_move_iterator(items.begin()),
                       std::make_move_iterator(items.end()));
        }
    for (auto& [sub, items] : out) sortInvoiceItems(items);
    return out;
}

}  // namespace

std::vector<InvoiceItem> DIJFELGYUJT(tlv::RowId subId, bool billable, const tlv::Date& today) {
    std::string error;
    return flatten(feeItems(subscriberScope(subId), billable, today, &error));
}

std::vector<InvoiceItem> TELFELGYUJT2020(tlv::RowId subId) {
    std::string error;
    return flatten(phoneItems(subscriberScope(subId), &error));
}

tlv::Decimal discountForTier(int tier, const tlv::Decimal& single, const tlv::Decimal& duo,
                             const tlv::Decimal& trio) {
    switch (tier) {
        case 0: return tlv::Decimal();
        case 1: return single;
        case 2: return duo;
        default: return trio;
    }
}

std::vector<InvoiceItem> KEDVEZMENYGYUJT(const std::vector<tlv::RowId>& locations,
                                         const tlv::Date& today) {
    std::vector<InvoiceItem> out;
    for (tlv::RowId loc : locations) {
        Scope one;
        one.locationId = loc;
        std::string error;
        std::vector<InvoiceItem> items = flatten(discountItems(one, today, &error));
        out.insert(out.end(), std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()));
    }
    return out;
}

std::string itemSortKey(const InvoiceItem& item) {
    const std::string& code = item.itj;
    std::string suffix;
    // Within a package code the charged items come before their discounts.
    if (code == "64.20.31" || code == "64.20.32")
        suffix = "3" + item.cikk;
    else if (code.rfind("64.20", 0) == 0)
        suffix = item.ft > tlv::Decimal() ? "0" : "1";
    else
        suffix = "4";
    return std::to_string(item.provlocation_id) + code + suffix;
}

namespace {

// The database's text order (utf8mb4_hungarian_ci) in the program: each character's
// collation weights, asked from the server once per character (WEIGHT_STRING) and kept for
// the process. The collation has no contractions ("cs" is "c" then "s"), so a text's weights
// are its characters' weights in a row.
using Weights = std::vector<uint16_t>;

std::unordered_map<char32_t, Weights>& knownWeights() {
    static std::unordered_map<char32_t, Weights> known;
    return known;
}

// Asks the server for the characters not known yet; false when it could not answer.
bool learnWeights(const std::vector<std::u32string>& texts) {
    auto& known = knownWeights();
    std::vector<char32_t> missing;
    for (const auto& t : texts)
        for (char32_t c : t)
            if (!known.count(c) && std::find(missing.begin(), missing.end(), c) == missing.end())
                missing.push_back(c);
    constexpr size_t kPerStatement = 100;
    for (size_t from = 0; from < missing.size(); from += kPerStatement) {
        const size_t to = std::min(missing.size(), from + kPerStatement);
        data::Stmt s("SELECT ");
        for (size_t i = from; i < to; ++i)
            s.add(i == from ? "" : ", ")
                .add("HEX(WEIGHT_STRING(CONVERT(? USING utf8mb4) COLLATE utf8mb4_hungarian_ci))",
                     tlv::utf8Encode(std::u32string(1, missing[i])));
        data::QueryResult r = data::SQL(s.statement());
        if (r.NetErr() || r.LastRec() == 0) return false;
        const data::Row row = r.GetRow(1);
        for (size_t i = from; i < to; ++i) {
            const std::string hex = row.FieldGet(static_cast<int>(i - from + 1)).trimmed();
            Weights w;
            for (size_t k = 0; k + 4 <= hex.size(); k += 4)
                w.push_back(static_cast<uint16_t>(std::stoul(hex.substr(k, 4), nullptr, 16)));
            known[missing[i]] = std::move(w);
        }
    }
    return true;
}

Weights weightsOf(const std::u32string& text, bool learned) {
    Weights out;
    const auto& known = knownWeights();
    for (char32_t c : text) {
        auto it = learned ? known.find(c) : known.end();
        if (it != known.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
        else  // the server could not be asked: the character's code stands in
            out.push_back(static_cast<uint16_t>(std::min<char32_t>(c, 0xFFFF)));
    }
    return out;
}

// Trailing blanks do not count (PAD SPACE): the shorter text goes on as if with blanks.
bool weightsLess(const Weights& a, const Weights& b, uint16_t blank) {
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint16_t x = i < a.size() ? a[i] : blank, y = i < b.size() ? b[i] : blank;
        if (x != y) return x < y;
    }
    return false;
}

}  // namespace

void sortInvoiceItems(std::vector<InvoiceItem>& items) {
    std::vector<std::u32string> texts;
    for (const InvoiceItem& it : items) texts.push_back(tlv::utf8Decode(itemSortKey(it)));
    texts.push_back(U" ");  // the blank a shorter key goes on with
    const bool learned = learnWeights(texts);
    texts.pop_back();
    const Weights blankWeights = weightsOf(U" ", learned);
    const uint16_t blank = blankWeights.empty() ? 0x20 : blankWeights.front();
    std::vector<std::pair<Weights, size_t>> keys;
    for (size_t i = 0; i < items.size(); ++i) keys.emplace_back(weightsOf(texts[i], learned), i);
    std::stable_sort(keys.begin(), keys.end(), [blank](const auto& a, const auto& b) {
        return weightsLess(a.first, b.first, blank);
    });
    std::vector<InvoiceItem> sorted;
    sorted.reserve(items.size());
    for (const auto& k : keys) sorted.push_back(std::move(items[k.second]));
    items = std::move(sorted);
}

std::vector<InvoiceItem> collectInvoiceItems(tlv::RowId subId, const tlv::Date& today,
                                             std::string* error) {
    std::string failed;
    std::vector<InvoiceItem> items = flatten(invoiceItems(subscriberScope(subId), today, &failed));
    if (error) *error = failed;
    // A part that could not be read makes the list short: nothing of it is given out.
    if (!failed.empty()) items.clear();
    return items;
}

std::optional<std::map<tlv::RowId, std::vector<InvoiceItem>>> collectTownItems(
    long long cityId, const std::string& cycle, const tlv::Date& today, std::string* error) {
    Scope town;
    town.cityId = cityId;
    town.cycle = cycle;
    std::string failed;
    BySubscriber out = invoiceItems(town, today, &failed);
    if (!failed.empty()) {
        if (error) *error = failed;
        return std::nullopt;
    }
    return out;
}

tlv::Decimal itemsNet(const std::vector<InvoiceItem>& items) {
    tlv::Decimal net;
    for (const InvoiceItem& it : items)
        net += tlv::Decimal::divide(it.db * it.ft * 100, tlv::Decimal(100 + it.afa));
    return net;
}

}  // namespace billing
