#include "subscribers/desk.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

#include "common/clock.h"
#include "common/codepage.h"
#include "common/logs.h"
#include "common/subscriber_codes.h"
#include "common/text.h"
#include "registers/register.h"
#include "session/event_log.h"
#include "session/rights.h"
#include "session/system_params.h"
#include "subscribers/subscriber.h"
#include "taxauthority/nav_session.h"

namespace subscribers {

namespace {

std::function<std::string()>& balanceTable() {
    static std::function<std::string()> fn;
    return fn;
}

// Tables a filter needs beyond subs, cities and streets.
std::vector<std::string> tablesOf(int filter) {
    switch (filter) {
        case kTelefonos:
        case kDeaktivaltTelefon: return {"phones"};
        case kInternet: return {"rates", "products"};
        case kLezaratlanHibajegy:
        case kMinosegiHibajegy: return {"events"};
        case kSzolgHely: return {"provlocations"};
        case kKampany: return {"provlocations", "campaigns"};
        case kEgyediAras: return {"rates"};
        case kDijtetelNelkul: return {"rates", "provlocations"};
        default: return {};
    }
}

bool tableExists(const std::string& table) {
    static std::map<std::string, bool> known;  // per database and table
    const std::string key = data::credentials(data::Family::Main).database + "." + table;
    if (auto it = known.find(key); it != known.end()) return it->second;
    return known[key] = registers::tableExists(table);
}

const char* kOrder = " ORDER BY subs.name, cities.name, streets.name, subs.HSZ";

}  // namespace

const std::vector<DeskFilter>& deskFilters() {
    static const std::vector<DeskFilter> f = {
        {"Összes", false},
        {"Aktív", false},
        {"Szüneteltet", false},
        {"Megszűnt", false},
        {"Letiltott", false},
        {"Telefonos előfizetők", true},
        {"Deaktivált telefonok", true},
        {"Internet előfizetők", true},
        {"Egyenlegek", true},
        {"Lezáratlan hibajegyek", true},
        {"Minőségi hibajegyek", true},
        {"Szolg hely szerint", false},
        {"Kampányban vannak (feldolgozatlan)", false},
        {"Egyedi árasok", true},
        {"Díjtétel nélküliek", true},
        {"Új (még nem aktív)", false},
        {"Kézi számlázás", false},
        {"Időszakos számlázás", false},
    };
    return f;
}

bool isWholeNumber(const std::string& s) {
    size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    // At most 18 digits: every such number fits the statement's integer.
    if (i == s.size() || s.size() - i > 18) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

void setBalanceTable(std::function<std::string()> sql) {
    balanceTable() = std::move(sql);
}

bool balanceTableInstalled() {
    return static_cast<bool>(balanceTable());
}

bool filterAvailable(int filter) {
    if (filter == kEgyenlegek && !balanceTableInstalled()) return false;
    for (const std::string& t : tablesOf(filter))
        if (!tableExists(t)) return false;
    return true;
}

namespace {

// How one search statement is shaped: the list itself, or its probe (the name of the
// limit-th row in name order), and the name the list stops at.
struct Shape {
    bool probe = false;
    std::optional<std::string> nameCeiling;
};

// Whether a probe may find the list's last name by walking the name index: the search keeps
// most subscribers (all of them, the active ones or their balances; no other state, no Kieg,
// at most a name's first letter) and is ordered by name. The probe gives up after
// kProbeRowsPerLine rows read per line of the limit: then the search matches few subscribers
// and reading them all is cheap.
constexpr long long kProbeRowsPerLine = 10;
bool broadSearch(const SearchFields& f, int filter) {
    if (filter != kOsszes && filter != kAktiv && filter != kEgyenlegek && filter != kInternet)
        return false;
    if (!f.state.empty() && f.state != "A") return false;
    return f.id.empty() && f.hsz.empty() && f.varos.empty() && f.utca.empty() && f.kieg.empty() &&
           tlv::utf8Length(f.name) <= 1;
}

SearchPlan composeSearch(const SearchFields& in, const Shape& shape, bool* broad = nullptr);

}  // namespace

SearchPlan searchPlan(const SearchFields& in) {
    return composeSearch(in, {});
}

namespace {

SearchPlan composeSearch(const SearchFields& in, const Shape& shape, bool* broad) {
    SearchPlan plan;
    SearchFields f = in;
    for (std::string* s : {&f.state, &f.id, &f.name, &f.varos, &f.utca, &f.hsz, &f.kieg, &f.limit})
        *s = tlv::trim(*s);
    // A lone minus sign is the start of a number being typed: nothing to run yet.
    if (f.limit == "-" || f.id == "-" || f.kieg == "-") return plan;
    if (!isWholeNumber(f.limit) || f.limit[0] == '-') {
        plan.kind = SearchPlan::Kind::Invalid;
        plan.problem = "A limit csak pozitív egész szám lehet!";
        return plan;
    }
    if (std::stoll(f.limit) == 0) return plan;
    if (!f.id.empty() && !isWholeNumber(f.id)) {
        plan.kind = SearchPlan::Kind::Invalid;
        plan.problem = "A kód csak egész szám lehet!";
        return plan;
    }
    const int filter = f.filter >= 1 && f.filter <= static_cast<int>(deskFilters().size())
                           ? f.filter
                           : static_cast<int>(kOsszes);
    const bool byLocation = filter == kSzolgHely || filter == kKampany;
    if (filter == kEgyenlegek && !f.kieg.empty() && !isWholeNumber(f.kieg)) {
        plan.kind = SearchPlan::Kind::Invalid;
        plan.problem = "Az egyenleg határa csak egész szám lehet!";
        return plan;
    }

    std::string status = "subs.AKTIV";
    std::string hszColumn = byLocation ? "provs.HSZ" : "subs.HSZ";
    std::string extra = f.payModes ? "CONCAT(subs.fizmod, ', ', subs.szla_kezbesites)" : "''";
    if (broad) *broad = broadSearch(f, filter);
    // The join order is set by what was typed: the towns it names lead, else the subscribers
    // (the optimizer would walk the subscribers street by street through an index, which
    // costs more than reading them once); a street alone is left to the optimizer.
    std::string from;
    if (!f.varos.empty())
        from = " FROM cities STRAIGHT_JOIN subs ON cities.id = subs.city_id"
               " INNER JOIN streets ON streets.id = subs.street_id";
    else if (!f.utca.empty())
        from = " FROM subs INNER JOIN cities ON cities.id = subs.city_id"
               " INNER JOIN streets ON streets.id = subs.street_id";
    else
        from = " FROM subs STRAIGHT_JOIN cities ON cities.id = subs.city_id"
               " STRAIGHT_JOIN streets ON streets.id = subs.street_id";
    std::string cond, group, order = kOrder;
    switch (filter) {
        case kAktiv: cond = " AND subs.AKTIV = 'A'"; break;
        case kSzuneteltet: cond = " AND subs.AKTIV = 'S'"; break;
        case kMegszunt: cond = " AND subs.AKTIV = 'M'"; break;
        case kLetiltott: cond = " AND subs.AKTIV = 'L'"; break;
        case kUj: cond = " AND subs.AKTIV = 'U'"; break;
        case kKezi: cond = " AND subs.billing_cycle = 'Kézi'"; break;
        case kIdoszakos: cond = " AND subs.billing_cycle = 'Időszakos'"; break;
        case kTelefonos:
        case kDeaktivaltTelefon:
            extra = "phones.telszam";
            from += " INNER JOIN phones ON phones.sub_id = subs.id AND phones.telszam <> ''";
            if (filter == kDeaktivaltTelefon) from += " AND phones.status = ''";
            break;
        case kInternet: {
            // Most subscribers have internet: a broad search walks the subscribers in name
            // order to their items instead of sorting every internet item.
            const char* join = broadSearch(f, filter) ? " STRAIGHT_JOIN" : " INNER JOIN";
            extra = "products.nev";
            from += std::string(join) + " rates ON rates.sub_id = subs.id" + join +
                    " products ON products.id = rates.product_id AND products.itj = "
                    "'64.20.18'";
            break;
        }
        case kEgyenlegek:
            // One grouped statement over the ledger; a subscriber without ledger rows has
            // its opening balance as its balance, so one who never paid is a debtor too.
            extra = "bal.egyenleg";
            // Every subscriber has its balance row: without a limit on it, the probe for
            // the list's last name needs no balance.
            if (!shape.probe)
                from += " INNER JOIN (" + balanceTable()() + ") bal ON bal.sub_id = subs.id";
            break;
        case kLezaratlanHibajegy:
            extra = "events.DATUM";
            from += " INNER JOIN events ON events.sub_id = subs.id AND events.elhar IS NULL";
            order = " ORDER BY events.datum, subs.name, cities.name, streets.name, subs.HSZ";
            break;
        case kMinosegiHibajegy:
            status = "events.DATUM";
            extra = "events.panasz";
            from +=
                " INNER JOIN events ON events.sub_id = subs.id AND events.elhar IS NULL"
                " AND events.panaszkat = 'Minőségi'";
            order = " ORDER BY events.datum DESC, subs.name, cities.name, streets.name, subs.HSZ";
            break;
        case kSzolgHely:
        case kKampany:
            from =
                " FROM provlocations provs LEFT JOIN subs ON subs.id = provs.sub_id"
                " INNER JOIN cities ON cities.id = provs.city_id"
                " INNER JOIN streets ON streets.id = provs.street_id";
            // A typed state, id or name keeps only the locations of subscribers that match:
            // those subscribers lead the join then, each with its own locations.
            if (filter == kSzolgHely && (!f.state.empty() || !f.id.empty() || !f.name.empty()))
                from =
                    " FROM subs STRAIGHT_JOIN provlocations provs ON provs.sub_id = subs.id"
                    " STRAIGHT_JOIN cities ON cities.id = provs.city_id"
                    " STRAIGHT_JOIN streets ON streets.id = provs.street_id";
            if (filter == kKampany) {
                extra = "campaigns.campaign_id";
                from += " LEFT JOIN campaigns ON campaigns.sub_id = subs.id";
                cond = " AND campaigns.id IS NOT NULL AND campaigns.processed = 0";
            }
            order = " ORDER BY subs.name, cities.name, streets.name, provs.HSZ";
            break;
        case kEgyediAras:
            extra = "'egyedi ár'";
            // Few fee items carry an own price: they lead through their own index, instead
            // of every subscriber's items being read.
            from = " FROM rates STRAIGHT_JOIN subs ON subs.id = rates.sub_id"
                   " STRAIGHT_JOIN cities ON cities.id = subs.city_id"
                   " STRAIGHT_JOIN streets ON streets.id = subs.street_id";
            cond = " AND rates.eft > 0 AND rates.lej >= CURDATE() - INTERVAL 1 MONTH";
            group = " GROUP BY subs.id";
            break;
        case kDijtetelNelkul:
            // Each subscriber's locations are looked up through their indexes, and only until
            // the limit is reached (the list has no order of its own).
            from =
                " FROM subs LEFT JOIN cities ON cities.id = subs.city_id"
                " LEFT JOIN streets ON streets.id = subs.street_id";
            cond =
                " AND NOT EXISTS (SELECT 1 FROM provlocations INNER JOIN rates"
                " ON rates.provlocation_id = provlocations.id WHERE provlocations.sub_id = subs.id"
                " AND rates.kezdete <= CURDATE() AND rates.lej >= CURDATE())";
            if (f.state.empty()) cond += " AND subs.aktiv = 'A'";
            order = "";
            break;
        default: break;
    }

    data::Stmt s(shape.probe ? "SELECT subs.name AS name" + from + " WHERE 1=1 "
                             : "SELECT " + status + " AS status, subs.id AS id, subs.name AS name, " +
                                   "cities.name AS varos, streets.name AS utca, " + hszColumn +
                                   " AS hsz, " + extra + " AS kieg, subs.billing_cycle AS " +
                                   "billing_cycle" + from + " WHERE 1=1 ");
    if (!f.state.empty()) s.add(" AND subs.AKTIV = ?", f.state);
    if (!f.id.empty()) s.add(" AND subs.Id = ?", std::stoll(f.id));
    if (!f.name.empty()) s.add(" AND subs.Name LIKE ?", registers::contains(f.name));
    if (!f.varos.empty()) s.add(" AND cities.name LIKE ?", registers::contains(f.varos));
    if (!f.utca.empty()) s.add(" AND streets.name LIKE ?", registers::contains(f.utca));
    if (!f.hsz.empty()) s.add(" AND " + hszColumn + " LIKE ?", registers::startsWith(f.hsz));
    if (shape.nameCeiling) s.add(" AND subs.name <= ?", *shape.nameCeiling);
    s.add(cond);
    s.add(group);
    if (!f.kieg.empty()) {
        if (filter == kEgyenlegek)
            s.add(" HAVING kieg < ?", std::stoll(f.kieg));
        else if (deskFilters()[filter - 1].kieg)
            s.add(" HAVING kieg LIKE ?", registers::contains(f.kieg));
    }
    if (shape.probe) {
        const long long limit = std::stoll(f.limit);
        const long long most = std::numeric_limits<long long>::max() / kProbeRowsPerLine;
        s.add(" ORDER BY subs.name LIMIT ?, 1 ROWS EXAMINED ?", limit - 1,
              std::min(limit, most) * kProbeRowsPerLine);
    } else {
        s.add(order);
        s.add(" LIMIT ?", std::stoll(f.limit));
    }
    plan.kind = SearchPlan::Kind::Run;
    plan.statement = s.statement();
    return plan;
}

}  // namespace

tlv::Rgb tintColour(DeskRow::Tint t) {
    switch (t) {
        case DeskRow::Tint::Periodic: return {220, 255, 220};
        case DeskRow::Tint::Manual: return {255, 220, 255};
        default: return {255, 255, 255};
    }
}

std::string shownName(const std::string& name, const std::string& billingCycle) {
    const std::string cycle = tlv::trim(billingCycle);
    if (cycle.empty() || cycle == "Havi") return tlv::trim(name);
    return tlv::trim(name) + " (" + cycle + " számlázás)";
}

DeskRow deskRow(const data::Row& r) {
    DeskRow d;
    d.status = data::HU_WIN(r.FieldGet("status"));
    d.kod = r.FieldGet("id").isNull() ? "" : std::to_string(r.FieldGet("id").toInt());
    d.nev = shownName(r.FieldGet("name").trimmed(), r.FieldGet("billing_cycle").trimmed());
    d.varos = r.FieldGet("varos").trimmed();
    d.utca = r.FieldGet("utca").trimmed();
    d.hsz = r.FieldGet("hsz").trimmed();
    const data::Value k = r.FieldGet("kieg");
    // Numbers (balances) in whole forints, as the list shows money.
    d.kieg = k.isNumber() ? k.toDecimal().rounded(0).toString() : data::HU_WIN(k);
    if (d.nev.find("(Időszakos számlázás)") != std::string::npos)
        d.tint = DeskRow::Tint::Periodic;
    else if (d.nev.find("(Kézi számlázás)") != std::string::npos)
        d.tint = DeskRow::Tint::Manual;
    return d;
}

SearchOutcome runSearch(const SearchFields& f) {
    SearchOutcome out;
    // Checked before the statement is built: a filter without its source has no statement.
    if (!filterAvailable(f.filter)) {
        out.problem = "Ez a szűrés ezen az adatbázison nem érhető el.";
        return out;
    }
    bool broad = false;
    const SearchPlan plan = composeSearch(f, {}, &broad);
    if (plan.kind == SearchPlan::Kind::Invalid) out.problem = plan.problem;
    if (plan.kind != SearchPlan::Kind::Run) return out;
    data::Statement statement = plan.statement;
    if (broad) {
        // A broad search sorts only the rows up to the limit-th name (the probe walks the
        // name index and stops there) instead of every subscriber it matches. Rows of the
        // same name all stay in, so the list is the same. A probe that gave up returns no
        // row (the rows it returns are whole and in name order, so a name it does return is
        // never below the true one).
        data::QueryResult p = data::SQL(composeSearch(f, {true, std::nullopt}).statement);
        if (!p.NetErr() && p.LastRec() == 1) {
            std::string last = p.FieldGet("name").str();
            // The data layer fills text to the column width; trailing blanks never count
            // in the comparison.
            last.erase(last.find_last_not_of(' ') + 1);
            statement = composeSearch(f, {false, last}).statement;
        }
    }
    data::QueryResult r = data::SQL(statement);
    out.ran = true;
    if (r.NetErr()) {
        out.failed = true;
        out.error = r.Error();
        return out;
    }
    for (const data::Row& row : r.rows()) out.rows.push_back(deskRow(row));
    if (out.rows.size() == 1 && tlv::trim(f.id).empty()) out.autoSelect = 0;
    return out;
}

std::string recordLabel(int selectedRow1Based, int rowCount) {
    if (rowCount <= 0) return "0 sor";
    return std::to_string(selectedRow1Based) + " / " + std::to_string(rowCount) + " sor";
}

SearchOutcome subscriberRows(const SearchFields& fields, const std::string& subId) {
    SearchFields f;
    f.filter = fields.filter;
    f.payModes = fields.payModes;
    f.limit = fields.limit;
    f.id = tlv::trim(subId);
    if (!isWholeNumber(f.id)) return {};
    SearchOutcome out = runSearch(f);
    out.autoSelect = -1;
    return out;
}

namespace {
std::function<InvoiceOwner(const std::string&)>& invoiceLookup() {
    static std::function<InvoiceOwner(const std::string&)> fn;
    return fn;
}
std::function<std::optional<DeskBalance>(const std::string&)>& balanceShown() {
    static std::function<std::optional<DeskBalance>(const std::string&)> fn;
    return fn;
}
}  // namespace

void setInvoiceLookup(std::function<InvoiceOwner(const std::string& number)> lookup) {
    invoiceLookup() = std::move(lookup);
}

bool invoiceLookupInstalled() {
    return static_cast<bool>(invoiceLookup());
}

InvoiceOwner invoiceOwner(const std::string& number) {
    const std::string n = tlv::trim(number);
    if (n.empty() || !invoiceLookup()) return {};
    return invoiceLookup()(n);
}

void setDeskBalance(std::function<std::optional<DeskBalance>(const std::string& subId)> fn) {
    balanceShown() = std::move(fn);
}

std::optional<DeskBalance> deskBalance(const std::string& subId) {
    if (!balanceShown() || !isWholeNumber(tlv::trim(subId))) return std::nullopt;
    return balanceShown()(tlv::trim(subId));
}

std::string deskSubscriberId() {
    const std::string id = tlv::trim(currentSubscriber());
    return isWholeNumber(id) ? id : kNoSubscriberId;
}

// ---- data sheet -------------------------------------------------------------------------

namespace {
// The parts that are filled, joined by ", ".
std::string joined(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out;
}
}  // namespace

DataSheet dataSheetOf(const SubscriberForm& f) {
    DataSheet d;
    d.id = f.id;
    d.nev = tlv::trim(f.name + " " + f.name2);
    d.cim = f.cityText + ", " + f.streetName + " " + composeHsz(f.house);
    d.tipus = f.tipus;
    d.fizmod = f.fizmod;
    d.anyja = joined({f.anyanev, f.szulhely, f.szulido});
    d.szig = joined({f.szigszam, f.adoszam, f.cegszam});
    d.bank = joined({f.bankszla, f.bankName});
    d.nyito = joined({f.nyitoft + " Ft", f.szerzdat});
    d.fizStatus = f.fizStatus;
    d.szamlazas = f.billingCycle;
    d.payerId = tlv::SUBID2LUHN(f.id);
    return d;
}

// ---- history ----------------------------------------------------------------------------

bool recordHistory(const std::string& user, const std::string& subId) {
    if (!isWholeNumber(subId) || subId == kNoSubscriberId || user.empty()) return false;
    const std::string now = data::DATETIME();
    data::QueryResult u = data::SQL(data::sqlf(
        "UPDATE subs_searchhistories SET searched = ? WHERE name = ? AND sub_id = ?", now, user,
        std::stoll(subId)));
    if (u.NetErr()) {
        tlv::SQLLOG("Pult.PartHistoryNew() - " + u.Error(), "sql_func.log");
        return false;
    }
    // Inserted only when the user has no row for the subscriber (the unique key keeps two
    // workstations of the same user from adding two).
    data::QueryResult i = data::SQL(data::sqlf(
        "INSERT IGNORE INTO subs_searchhistories (name, sub_id, created, searched) "
        "SELECT ?, ?, ?, ? FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM subs_searchhistories "
        "WHERE name = ? AND sub_id = ?)",
        user, std::stoll(subId), now, now, user, std::stoll(subId)));
    if (i.NetErr()) {
        tlv::SQLLOG("Pult.PartHistoryNew() - " + i.Error(), "sql_func.log");
        return false;
    }
    return true;
}

std::vector<std::string> historyEntries(const std::string& user) {
    std::vector<std::string> out;
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT h.sub_id, subs.name, cities.name AS varos, streets.name AS utca, subs.hazszam "
        "FROM subs_searchhistories h INNER JOIN subs ON subs.id = h.sub_id "
        "LEFT JOIN cities ON cities.id = subs.city_id "
        "LEFT JOIN streets ON streets.id = subs.street_id "
        "WHERE h.name = ? ORDER BY h.searched DESC, h.id DESC LIMIT 15",
        user));
    if (r.NetErr()) {
        tlv::SQLLOG("Pult.Combo_PartHistory_FillNew() - " + r.Error(), "sql_func.log");
        return out;
    }
    for (const data::Row& row : r.rows()) {
        std::string id = std::to_string(row.FieldGet("sub_id").toInt());
        if (id.size() < 5) id = std::string(5 - id.size(), ' ') + id;
        out.push_back(id + " - " + row.FieldGet("name").trimmed() + "; " +
                      row.FieldGet("varos").trimmed() + ", " + row.FieldGet("utca").trimmed() +
                      " " + std::to_string(row.FieldGet("hazszam").toInt()));
    }
    return out;
}

std::string historyId(const std::string& entry) {
    const size_t dash = entry.find(" - ");
    const std::string id = tlv::trim(entry.substr(0, dash));
    return isWholeNumber(id) ? id : "";
}

// ---- rights -----------------------------------------------------------------------------

DeskRights deskRights() {
    DeskRights r;
    const int invoicing = session::JOGOSULT(1);
    if (invoicing == 2 || invoicing == 3) r.invoiceButtons = false;
    const int modify = session::JOGOSULT(2);
    if (modify == 2) {
        r.newSubscriber = false;
        r.editCaption = "Megnéz";
    }
    if (modify == 3) {
        r.newSubscriber = false;
        r.edit = false;
        r.subscriberButtons = false;
        r.personalData = false;
    }
    return r;
}

// ---- start-up ---------------------------------------------------------------------------

std::vector<std::string> createDeskFolders(const std::filesystem::path& base) {
    std::vector<std::string> created;
    for (const char* name : {"Dokumentumok", "LOG", "LOG-TESZT", "Bank"}) {
        std::error_code ec;
        if (std::filesystem::create_directories(base / name, ec)) created.push_back(name);
    }
    return created;
}

void SETGLOBALARRAYS() {
    auto& s = tlv::S();
    const std::pair<const char*, std::vector<std::string>*> lists[] = {
        {"T_Tipus", &s.TIPUSTOMB},     {"T_FizMod", &s.FIZMODTOMB},
        {"T_Mertekegyseg", &s.MERTEKEGYSEG}, {"T_Panasz", &s.TPANASZ},
        {"T_Bank", &s.CSOPFIZ},        {"T_PanaszKat", &s.TKAT},
        {"T_CikkCsop", &s.CIKKCSOP},   {"T_DigitType", &s.DIGITTYPE},
        {"T_KorlevelModok", &s.KORLEVELMODOK}, {"T_CegAdatok", &s.ACEG},
    };
    for (const auto& [key, list] : lists)
        if (auto v = session::GETSYSTEMTEXTTOARRAY(1, key)) *list = *v;
}

void loadDeskSettings() {
    auto& s = tlv::S();
    auto t1 = [](const char* k) { return tlv::trim(session::GETSYSTEMTEXT(1, k)); };
    auto t3 = [](const char* k) { return tlv::trim(session::GETSYSTEMTEXT(3, k)); };
    taxauthority::LOADNAVSETTINGS();
    if (std::string afa = t1("TelefonAfa"); !afa.empty()) s.CTELEFONAFA = afa;
    data::setCredentials(data::Family::Ext, {t1("ExtLoginServer"), t1("ExtLoginDatabase"),
                                             t3("ExtLoginUser"), t3("ExtLoginPassword")});
    data::setTicketingCredentials(
        {t1("TicketingServer"), t1("TicketingDatabase"), t3("TicketingLoginUser"),
         t3("TicketingLoginPassword")},
        {t1("TicketingTestServer"), t1("TicketingTestDatabase"), t3("TicketingTestLoginUser"),
         t3("TicketingTestLoginPassword")});
    s.CTICKETINGWEBSERVER = t1("TicketingWebServer");
    s.CTICKETINGWEBTESTSERVER = t1("TicketingWebTestServer");
    s.CTICKETINDEXDIR = t1("TicketingIndexDir");
    s.CTICKETEDITDIR = t1("TicketingEditDir");
    s.CTICKETINGPOSTUSER = t3("TicketingPostUser");
    s.CTICKETINGPOSTPASSWORD = t3("TicketingPostPassword");
    s.CNETADMINURL = t1("NetAdminUrl");
    s.CHFCSOAPENDPOINTURL = t1("HfcSoapEndpointURL");
    s.CHFCSOAPWSDL = t1("HfcSoapWSDL");
    s.CHFCSMARTCONNECTURL = t1("HfcSmartConnectUrl");
    s.CHFCSOAPUSERNAME = t3("HfcSoapUserName");
    s.CHFCSMARTCONNPASSWORD = t3("HfcSmartConnPassWord");
    s.CKSAENDPOINTURL = t1("KsaEndpointURL");
    s.CKSAENDPOINTURL2 = t1("KsaEndpointURL2");
}

std::string devBanner() {
    if (!tlv::S().LDEV) return "";
    return "* * * Teszt környezet! * * * Teszt környezet! * * * :: " +
           taxauthority::NAV().CNAVENDPOINTURL;
}

std::string deskTitle(const std::string& workFolder) {
    const auto& s = tlv::S();
    return s.PROGNEV + std::string(10, ' ') + "[ " + s.companyName() + " ]" +
           " Adatbázis: " + data::credentials(data::Family::Main).database +
           " Felhasználó: " + s.AUSER.usernev + "  - [" + workFolder + "] " +
           "; NAV:" + taxauthority::NAV().CNAVENDPOINTURL;
}

namespace {
struct TicketState {
    bool down = false;
    tlv::TimePoint nextTry{};
};
TicketState& ticketState() {
    static TicketState t;
    return t;
}
// A dead ticketing server is tried again this long after it was found gone.
constexpr auto kTicketRetry = std::chrono::minutes(5);

void ticketingDown(const std::string& why) {
    TicketState& t = ticketState();
    if (!t.down)
        session::ESEMENYNAPLO("Pult", "A ticketing adatbázis nem érhető el, a telefonkönyv "
                                      "üres marad: " + why,
                              "", "warning");
    t.down = true;
    t.nextTry = tlv::Clock::now() + kTicketRetry;
    data::SQL_TICKET_LOGOUT();
}

bool connectTicketing() {
    if (!data::credentials(data::Family::Ticket).configured()) return false;
    if (!data::SQL_TICKET_CONNECT()) {
        ticketingDown("nincs kapcsolat");
        return false;
    }
    if (!data::SQL_TICKET_DATABASE_CONNECT()) {
        ticketingDown("az adatbázis nem választható ki");
        return false;
    }
    ticketState().down = false;
    return true;
}
}  // namespace

void connectOutsideDatabases() {
    data::setSessionVariable(data::Family::Main, "csoportos", "");
    if (data::credentials(data::Family::Ext).configured() && data::SQL_EXT_CONNECT())
        data::SQL_EXT_DATABASE_CONNECT();
    ticketState() = {};
    connectTicketing();
}

bool ticketingAvailable() {
    data::Connection& c = data::connectionOf(data::Family::Ticket);
    if (c.isOpen()) {
        if (c.idleLinkAlive()) return true;
        ticketingDown("a kapcsolat megszakadt");
        return false;
    }
    TicketState& t = ticketState();
    if (t.down && tlv::Clock::now() < t.nextTry) return false;
    return connectTicketing();
}

bool timerMayRun(bool modalOpen) {
    return !modalOpen && !data::busy() && !tlv::S().AUSER.empty();
}

}  // namespace subscribers
