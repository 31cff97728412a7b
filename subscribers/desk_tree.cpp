/*
 * Builds one subscriber's services tree. Location rows, fee items, phones and three kinds of
 * device are read in turn, and each line is filed under its location in a map keyed by location
 * id. Every item line starts with a kind letter, a space and the id padded to ten characters, so
 * treeTarget can read the kind and id back from characters 1 to 12. After the groups are
 * assembled, one grouped query compares active phones with current telephone fee items for each
 * location and fills the warning. Any database error ends the build, with failed set and the
 * prefixed message in error.
 */
#include "subscribers/desk_tree.h"

#include <map>

#include "common/codepage.h"
#include "common/dates.h"
#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "subscribers/desk.h"
#include "subscribers/fee_items.h"

namespace subscribers {

namespace {

std::string dateText(const data::Value& v) {
    const tlv::Date d = v.toDate();
    return d.empty() ? "" : d.text();
}

std::string wholeForints(const tlv::Decimal& d) {
    return std::to_string(d.toWhole());
}

// A number padded to its column, never cut: a wider one (a price of a million forints, a
// high limit) pushes the rest of the line instead of losing digits.
std::string numberLeft(const std::string& s, size_t width) {
    // Widths are counted in UTF-8 characters, not bytes, so accented text lines up the same as
    // plain digits.
    return tlv::utf8Length(s) >= width ? s : tlv::padLeft(s, width);
}
std::string numberRight(const std::string& s, size_t width) {
    return tlv::utf8Length(s) >= width ? s : tlv::padRight(s, width);
}

// One location's lines. The header is set from the first row that mentions the location; the five
// lists become its sections.
struct Group {
    std::string header;
    std::vector<std::string> fees, phones, tv, placed, sold;
};

// This SQL list is spliced into the device queries to separate TV devices ('B') from the other
// devices ('K' and 'E').
const char* kTvTypes = "('SMART', 'BOX_PAIR', 'CAM_PAIR', 'SMART_PAIR')";

}  // namespace

std::string locationTreeLine(const std::string& id, const std::string& provname,
                             const std::string& town, const std::string& street,
                             const std::string& hsz, const std::string& oszlop) {
    return "H " + numberRight(id, 10) + " Cím: " + provname + "; " + town + ", " + street + " " +
           hsz + " " + oszlop;
}

std::string feeItemTreeLine(const FeeItemText& f) {
    // Layout: "C", the id in 10 columns, the product in 30, the count in 3 with "x", the price in
    // 6 with "Ft", then start, loyalty months with "hó", and expiry.
    std::string line = "C " + numberRight(f.id, 10) + " " + tlv::padRight(f.product, 30) + " " +
                       numberLeft(std::to_string(f.db), 3) + "x" + " " + numberLeft(f.price, 6) +
                       "Ft" + " " + f.start + " " + std::to_string(f.huseg) + "hó  " + f.expiry;
    // Only items whose itj is exactly "64.20" get the loyalty end date; every other item gets a
    // single space before the state.
    line += tlv::trim(f.itj) == "64.20" ? "  [Hűség: " + f.loyaltyEnd + "]  " : " ";
    return line + f.state;
}

std::string phoneTreeLine(const PhoneText& p, const std::string& vatPercent) {
    // Stored limits are net and are shown gross. With vatPercent "27" the factor is 1.27, so a
    // limit of 1000 is shown as "1270 Ft,".
    const tlv::Decimal factor =
        tlv::Decimal(1) + tlv::Decimal::parseOr0(vatPercent) / tlv::Decimal(100);
    return "P " + numberRight(p.id, 10) + " " + p.telszam + std::string(5, ' ') +
           " Kezdet: " + p.installed + "   " + (p.telkonyv ? "Telk." : "     ") +
           " Eseti: " + numberLeft(wholeForints(p.limit * factor) + " Ft,", 9) +
           " Fix: " + numberLeft(wholeForints(p.fixLimit * factor) + " Ft", 9) + " " +
           (p.active ? "Akt." : "Pasz.");
}

std::string deviceTreeLine(const DeviceText& d) {
    std::string line = std::string(1, d.kind) + " " + numberRight(d.id, 10) + " " +
                       tlv::padRight(d.typeName + " (" + d.type + ") :" + d.serial, 55) +
                       tlv::utf8Left(d.installed, 10);
    if (d.kind == 'B') return line;
    // Only WEBKOD codes among the placed devices show a validity mark: [Aktív] when there is no
    // end date, otherwise [Lejárt] with the start -> end range.
    if (d.kind == 'K' && tlv::trim(d.type) == "WEBKOD") {
        line += d.end.empty() ? " [Aktív]  " : " [Lejárt] ";
        line += "[" + d.start + (d.end.empty() ? "" : " -> " + d.end) + "]";
    }
    // Line breaks in the comment become "; " so the tree item stays on one line. "\r\n" is
    // replaced first so that it gives one separator, not two.
    std::string comment = tlv::replaceAll(tlv::replaceAll(d.comment, "\r\n", "; "), "\n", "; ");
    return line + "; Megj:" + tlv::replaceAll(comment, "\r", "; ");
}

TreeTarget treeTarget(const std::string& line) {
    TreeTarget t;
    // Section titles begin with "•", a multi-byte character, so their second byte is not a space
    // and they give an empty target, as does the root.
    if (line.size() < 3 || line[1] != ' ') return t;
    const char k = line[0];
    if (k != 'H' && k != 'C' && k != 'P' && k != 'B' && k != 'K' && k != 'E') return t;
    // Characters 3 to 12 hold the padded id, so "C 123        Internet" gives kind 'C' and id
    // "123".
    const std::string id = tlv::trim(line.substr(2, 10));
    if (!isWholeNumber(id)) return t;
    t.kind = k;
    t.id = id;
    return t;
}

DeskTree TREETOLT(const std::string& subId, bool showExpired) {
    DeskTree tree;
    if (!isWholeNumber(subId)) return tree;
    const long long sub = std::stoll(subId);
    std::map<long long, Group> groups;
    // The std::map keeps groups in ascending location id, and that is the order they are shown.
    // The header is built only the first time a location id is seen.
    auto group = [&](const data::Row& r) -> Group& {
        const long long id = r.FieldGet("hely_id").toInt();
        Group& g = groups[id];
        if (g.header.empty())
            g.header = locationTreeLine(std::to_string(id), r.FieldGet("provname").trimmed(),
                                        r.FieldGet("varos").trimmed(), r.FieldGet("utca").trimmed(),
                                        r.FieldGet("hsz").trimmed(), r.FieldGet("oszlop").trimmed());
        return g;
    };
    // fail returns a copy of the tree with failed set and the message in error. Groups are copied
    // into tree.groups only after all item queries, so an earlier failure returns no groups.
    auto fail = [&](const std::string& prefix, const data::QueryResult& r) {
        tree.failed = true;
        tree.error = prefix + r.Error();
        return tree;
    };
    const std::string location =
        "provs.id AS hely_id, provs.provname, cities.name AS varos, streets.name AS utca, "
        "provs.hsz, provs.oszlop";

    // The LEFT JOINs keep locations without fee items, but when showExpired is false the condition
    // on rates.lej also drops those rows, because their rates columns are NULL.
    data::QueryResult a = data::SQL(data::sqlf(
        "SELECT " + location + ", rates.id AS rate_id, products.nev, products.itj, rates.db, " +
            shownPriceSql() +
            " AS ar, rates.kezdete, rates.huseg, rates.lej, rates.huseg_lej, rates.state "
            "FROM provlocations provs LEFT JOIN cities ON cities.id = provs.city_id "
            "LEFT JOIN streets ON streets.id = provs.street_id "
            "LEFT JOIN rates ON rates.provlocation_id = provs.id "
            "LEFT JOIN products ON products.id = rates.product_id WHERE provs.sub_id = ?" +
            (showExpired ? "" : " AND rates.lej >= CURDATE()") +
            " ORDER BY products.itj DESC, rates.id",
        sub));
    if (a.NetErr()) return fail("TreeTolt Szolg hely SQL hiba: ", a);
    // If no row survives at all, the locations are read again without fee items, so that each one
    // still gets a header.
    if (a.LastRec() == 0) {
        a = data::SQL(data::sqlf(
            "SELECT " + location + ", NULL AS rate_id FROM provlocations provs "
            "LEFT JOIN cities ON cities.id = provs.city_id "
            "LEFT JOIN streets ON streets.id = provs.street_id WHERE provs.sub_id = ?",
            sub));
        if (a.NetErr()) return fail("TreeTolt Szolg hely SQL hiba: ", a);
    }
    for (const data::Row& r : a.rows()) {
        Group& g = group(r);
        // A row with no fee item only makes sure its location's group exists.
        if (r.FieldGet("rate_id").isNull() || r.FieldGet("rate_id").toInt() == 0) continue;
        FeeItemText f;
        f.id = std::to_string(r.FieldGet("rate_id").toInt());
        f.product = r.FieldGet("nev").trimmed();
        f.itj = r.FieldGet("itj").trimmed();
        f.db = r.FieldGet("db").toInt();
        f.price = wholeForints(r.FieldGet("ar").toDecimal());
        f.start = dateText(r.FieldGet("kezdete"));
        f.huseg = static_cast<int>(r.FieldGet("huseg").toInt());
        f.expiry = dateText(r.FieldGet("lej"));
        f.loyaltyEnd = dateText(r.FieldGet("huseg_lej"));
        f.state = r.FieldGet("state").trimmed();
        g.fees.push_back(feeItemTreeLine(f));
    }

    // The "%" is replaced by phones or digits. The INNER JOINs leave out any item whose location
    // has no matching city or street row.
    const std::string locJoin =
        " INNER JOIN provlocations provs ON provs.id = %.provlocation_id"
        " INNER JOIN cities ON cities.id = provs.city_id"
        " INNER JOIN streets ON streets.id = provs.street_id";
    data::QueryResult c = data::SQL(data::sqlf(
        "SELECT " + location + ", phones.id AS phone_id, phones.telszam, phones.beszerelve, "
            "phones.telkonyv, phones.ftlimit, phones.ftlimit_fix, phones.status FROM phones" +
            tlv::replaceAll(locJoin, "%", "phones") + " WHERE phones.sub_id = ?" +
            (showExpired ? "" : " AND phones.status = '1'") + " ORDER BY phones.id",
        sub));
    if (c.NetErr()) return fail("SQL SELECT hiba: ", c);
    for (const data::Row& r : c.rows()) {
        PhoneText p;
        p.id = std::to_string(r.FieldGet("phone_id").toInt());
        p.telszam = r.FieldGet("telszam").trimmed();
        p.installed = dateText(r.FieldGet("beszerelve"));
        p.telkonyv = r.FieldGet("telkonyv").trimmed() == "I";
        p.limit = r.FieldGet("ftlimit").toDecimal();
        p.fixLimit = r.FieldGet("ftlimit_fix").toDecimal();
        p.active = r.FieldGet("status").trimmed() == "1";
        group(r).phones.push_back(phoneTreeLine(p, tlv::S().CTELEFONAFA));
    }

    struct DeviceQuery {
        char kind;
        std::string cond;
    };
    // Three passes over the devices: TV types under 'B', other unsold devices under 'K', and other
    // sold devices under 'E'.
    const DeviceQuery devices[] = {
        {'B', std::string(" AND digit_types.type IN ") + kTvTypes},
        {'K', std::string(" AND digit_types.type NOT IN ") + kTvTypes + " AND digits.sold = 0"},
        {'E', std::string(" AND digit_types.type NOT IN ") + kTvTypes + " AND digits.sold = 1"},
    };
    for (const DeviceQuery& q : devices) {
        data::QueryResult d = data::SQL(data::sqlf(
            "SELECT " + location + ", digits.id AS digit_id, digit_types.name AS type_name, "
                "digit_types.type, digits.serial, digits.start_date, digits.end_date, "
                "digits.comment FROM digits" +
                tlv::replaceAll(locJoin, "%", "digits") +
                " INNER JOIN digit_types ON digit_types.id = digits.digit_type_id"
                " WHERE provs.sub_id = ?" +
                q.cond + " ORDER BY digits.id",
            sub));
        if (d.NetErr()) return fail("SQL SELECT hiba: ", d);
        for (const data::Row& r : d.rows()) {
            DeviceText t;
            t.kind = q.kind;
            t.id = std::to_string(r.FieldGet("digit_id").toInt());
            t.typeName = r.FieldGet("type_name").trimmed();
            t.type = r.FieldGet("type").trimmed();
            t.serial = r.FieldGet("serial").trimmed();
            t.start = dateText(r.FieldGet("start_date"));
            t.installed = t.start;
            t.end = dateText(r.FieldGet("end_date"));
            t.comment = r.FieldGet("comment").trimmed();
            Group& g = group(r);
            (q.kind == 'B' ? g.tv : q.kind == 'K' ? g.placed : g.sold).push_back(deviceTreeLine(t));
        }
    }

    // Sections with no lines are left out, so a location with nothing current shows only its
    // header.
    for (auto& [id, g] : groups) {
        TreeNode node{g.header, {}};
        auto section = [&](const std::string& title, const std::vector<std::string>& items) {
            if (items.empty()) return;
            TreeNode n{title, {}};
            for (const std::string& i : items) n.children.push_back({i, {}});
            node.children.push_back(std::move(n));
        };
        section("•Dijcsomag(ok)   Csomag név                      Db    Ára    Kezdet    Hűség "
            "Lejárat Státus",
            g.fees);
        section("•Telefon(ok)", g.phones);
        section("•Digitális TV", g.tv);
        section("•Kihelyezett eszközök", g.placed);
        section("•Értékesített eszközök", g.sold);
        tree.groups.push_back(std::move(node));
    }

    // The telephone items and numbers of every location, counted in one grouped pass.
    data::QueryResult w = data::SQL(data::sqlf(
        "SELECT provs.id, (SELECT COUNT(*) FROM phones WHERE phones.provlocation_id = provs.id "
        "AND phones.status = '1') AS active_phones, COUNT(products.id) AS tel_items, "
        "COUNT(DISTINCT products.ext_package) AS packages FROM provlocations provs "
        "LEFT JOIN rates ON rates.provlocation_id = provs.id AND rates.kezdete <= CURDATE() "
        "AND rates.lej >= CURDATE() LEFT JOIN products ON products.id = rates.product_id "
        "AND products.itj = '64.20.16' WHERE provs.sub_id = ? GROUP BY provs.id ORDER BY provs.id",
        sub));
    if (w.NetErr()) return fail("SQL SELECT hiba: ", w);
    for (const data::Row& r : w.rows()) {
        const bool phones = r.FieldGet("active_phones").toInt() > 0;
        const bool items = r.FieldGet("tel_items").toInt() > 0;
        if (phones && !items) tree.warning += "Aktív telefon számhoz nincs tel. díjtétel! ";
        if (!phones && items) tree.warning += "Aktív tel. díjtétel, hiányzó aktív telefonszám! ";
        // Warnings from every location are appended one after another, each ending in a space.
        if (r.FieldGet("packages").toInt() > 1) tree.warning += "Eltérő NETFONE díjcsomagok! ";
    }
    return tree;
}

}  // namespace subscribers
