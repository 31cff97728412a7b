#include "billing/collectors.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "common/text.h"
#include "data/sql.h"
#include "subscribers/locations.h"

namespace billing {

namespace {

std::string cellText(const data::Row& r, const char* n) {
    return r.FieldGet(n).trimmed();
}

// "A27" → 27: the rate is the number after the key's first character.
int rateOfVatKey(const std::string& key) {
    return key.size() > 1 ? std::atoi(key.c_str() + 1) : 0;
}

}  // namespace

std::vector<InvoiceItem> DIJFELGYUJT(tlv::RowId subId, bool billable, const tlv::Date& today) {
    data::Stmt s;
    s.add(
        "SELECT provlocations.id AS loc, products.id AS pid, products.nev, rates.db, "
        "IF(rates.eft <> 0, rates.eft, products.ft) AS price, products.afa, products.itj, "
        "products.me, rates.kezdete, rates.lej, "
        "IF(IFNULL(rates.comment, '') <> '', rates.comment, products.comment) AS note, "
        "products.NavLineNatureIndicator AS nature "
        "FROM provlocations JOIN rates ON rates.provlocation_id = provlocations.id "
        "JOIN products ON products.id = rates.product_id "
        "WHERE provlocations.sub_id = ? AND rates.kezdete <= ? AND rates.lej > ?",
        subId, today, today);
    if (billable)
        s.add(" AND products.csoport <> 8 AND IF(rates.eft <> 0, rates.eft, products.ft) <> 0");
    s.add(" ORDER BY provlocations.id, products.itj, products.nev, rates.id");
    data::QueryResult r = data::SQL(s.statement());
    std::vector<InvoiceItem> out;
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
        out.push_back(std::move(it));
    }
    return out;
}

std::vector<InvoiceItem> TELFELGYUJT2020(tlv::RowId subId) {
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT id, provlocation_id, a_number, vat_key, netto, szj_num, date_from, date_to "
        "FROM nf_invoices WHERE sub_id = ? AND szlazva IS NULL ORDER BY a_number, vat_key, id",
        subId));
    struct Group {
        InvoiceItem item;
        tlv::Decimal net;
        tlv::Date from, to;
    };
    std::map<std::pair<std::string, std::string>, Group> groups;
    for (const data::Row& row : r.rows()) {
        const std::string number = cellText(row, "a_number"), key = cellText(row, "vat_key");
        auto [it, fresh] = groups.try_emplace({number, key});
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
    std::vector<InvoiceItem> out;
    for (auto& [k, g] : groups) {
        g.item.ft = tlv::Decimal::divide(g.net * (100 + g.item.afa), tlv::Decimal(100));
        g.item.comment = g.from.text() + "-" + g.to.text();
        out.push_back(std::move(g.item));
    }
    return out;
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
        // The bundles running at the location, then each running fee item there whose
        // product is one of a bundle's components.
        data::QueryResult r = data::SQL(data::sqlf(
            "SELECT b.nev AS bnev, c.nev AS cnev, c.afa, c.itj, c.me, "
            "c.NavLineNatureIndicator AS nature, a.akcios_kedv, a.duo_kedv, a.trio_kedv, "
            "F_akcios_csomagok(?, b.id) AS tier "
            "FROM (SELECT DISTINCT products.id, products.nev FROM rates "
            "      JOIN products ON products.id = rates.product_id AND products.csoport = 8 "
            "      WHERE rates.provlocation_id = ? AND rates.kezdete <= ? AND rates.lej > ?) b "
            "JOIN akcios a ON a.focikk = b.id "
            "JOIN rates r ON r.provlocation_id = ? AND r.product_id = a.cikk "
            "  AND r.kezdete <= ? AND r.lej > ? "
            "JOIN products c ON c.id = r.product_id "
            "ORDER BY b.id, a.id, r.id",
            loc, loc, today, today, loc, today, today));
        for (const data::Row& row : r.rows()) {
            InvoiceItem it;
            it.provlocation_id = loc;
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
            out.push_back(std::move(it));
        }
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

void sortInvoiceItems(std::vector<InvoiceItem>& items) {
    std::vector<std::pair<std::string, size_t>> keys;
    for (size_t i = 0; i < items.size(); ++i) keys.emplace_back(itemSortKey(items[i]), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<InvoiceItem> sorted;
    sorted.reserve(items.size());
    for (const auto& k : keys) sorted.push_back(std::move(items[k.second]));
    items = std::move(sorted);
}

std::vector<InvoiceItem> collectInvoiceItems(tlv::RowId subId, const tlv::Date& today) {
    std::vector<InvoiceItem> items = DIJFELGYUJT(subId, true, today);
    std::vector<InvoiceItem> phone = TELFELGYUJT2020(subId);
    std::vector<tlv::RowId> locations;
    for (const std::string& id : subscribers::HELYFELGYUJT(std::to_string(subId)).ids)
        locations.push_back(std::atoll(id.c_str()));
    std::vector<InvoiceItem> discounts = KEDVEZMENYGYUJT(locations, today);
    items.insert(items.end(), std::make_move_iterator(phone.begin()),
                 std::make_move_iterator(phone.end()));
    items.insert(items.end(), std::make_move_iterator(discounts.begin()),
                 std::make_move_iterator(discounts.end()));
    sortInvoiceItems(items);
    return items;
}

tlv::Decimal itemsNet(const std::vector<InvoiceItem>& items) {
    tlv::Decimal net;
    for (const InvoiceItem& it : items)
        net += tlv::Decimal::divide(it.db * it.ft * 100, tlv::Decimal(100 + it.afa));
    return net;
}

}  // namespace billing
