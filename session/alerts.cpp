/*
 * Reads and resolves rows of the system_events journal for the alert window. loadAlerts builds a
 * single query and joins the subscriber's name and address only when subscriberTablesExist finds
 * every needed column. That answer is cached per server/database until forgetSubscriberTables
 * clears it. alertGridRows flattens loaded rows into eleven text columns. openAlertsExist and
 * hasOpenAlerts check for unresolved alerts and drive the notifier, while resolveEvent marks one
 * alert resolved by the session's user, but only if nobody has done so already.
 */
#include "session/alerts.h"

#include <map>

#include "common/logs.h"
#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "ui/notifier.h"

namespace session {

namespace {

// Holds one answer per databaseKey. A failed check is never stored.
std::map<std::string, bool>& tableCache() {
    static std::map<std::string, bool> cache;
    return cache;
}

// Keyed by server and database, so connecting elsewhere checks the tables again.
std::string databaseKey() {
    const data::Credentials c = data::credentials(data::Family::Main);
    return c.server + "/" + c.database;
}

std::string text(const data::Row& r, const char* field) {
    return data::HU_WIN(r.FieldGet(field));
}

}  // namespace

bool subscriberTablesExist() {
    auto& cache = tableCache();
    const std::string key = databaseKey();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // Every column the join reads, so a half-built table does not break the alert window.
    data::QueryResult r = data::SQL(
        "SELECT COUNT(*) AS n FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
        "AND ((TABLE_NAME = 'subs' AND COLUMN_NAME IN ('id', 'name', 'name2', 'city_id', "
        "'street_id', 'hsz')) OR (TABLE_NAME IN ('cities', 'streets') AND COLUMN_NAME IN "
        "('id', 'name')))");
    // A failed query returns false without caching, so the next call asks again.
    if (r.NetErr()) return false;  // asked again next time
    // 10 is the six subs columns plus two each for cities and streets. Any missing column gives
    // fewer, and the join is then left out.
    bool exists = r.FieldGet("n").toInt() == 10;
    cache[key] = exists;
    return exists;
}

void forgetSubscriberTables() {
    tableCache().clear();
}

std::vector<AlertRow> loadAlerts(bool showSolved, bool* ok) {
    const bool join = subscriberTablesExist();
    std::string sql =
        "SELECT e.id, e.sub_id, DATE_FORMAT(e.`date`, '%Y.%m.%d %H:%i:%s') AS edate, e.modul, "
        "e.msg, e.`user`, e.`type`, DATE_FORMAT(e.resolved, '%Y.%m.%d %H:%i:%s') AS eresolved, "
        "e.resolver, ";
    // Without the tables, the five columns come back as empty strings under the same names, so the
    // row reading below is unchanged.
    if (join)
        sql +=
            "s.name AS sname, s.name2 AS sname2, c.name AS city, st.name AS street, s.hsz AS hsz "
            "FROM system_events e "
            "LEFT JOIN subs s ON e.sub_id <> '' AND s.id = CAST(e.sub_id AS SIGNED) "
            "LEFT JOIN cities c ON c.id = s.city_id "
            "LEFT JOIN streets st ON st.id = s.street_id ";
    else
        sql +=
            "'' AS sname, '' AS sname2, '' AS city, '' AS street, '' AS hsz "
            "FROM system_events e ";
    sql += "WHERE e.`type` NOT IN ('default', 'hidden') ";
    // Open means both resolved and resolver are NULL, the same test used by openAlertsExist and
    // resolveEvent.
    if (!showSolved) sql += "AND e.resolved IS NULL AND e.resolver IS NULL ";
    sql += "ORDER BY e.id DESC";

    std::vector<AlertRow> out;
    data::QueryResult r = data::SQL(sql);
    // On error, *ok is false and an empty list follows the error message, so callers can tell a
    // failure from no alerts.
    if (ok) *ok = !r.NetErr();
    if (r.NetErr()) {
        ui::error("SQL SELECT hiba: " + r.Error());
        return out;
    }
    out.reserve(r.LastRec());
    // Result rows are numbered from 1 to LastRec.
    for (int i = 1; i <= r.LastRec(); ++i) {
        data::Row row = r.GetRow(i);
        AlertRow a;
        a.id = row.FieldGet("id").toInt();
        a.subId = text(row, "sub_id");
        // Trimming keeps a missing name2 from leaving a trailing space.
        a.name = tlv::trim(text(row, "sname") + " " + text(row, "sname2"));
        std::string city = text(row, "city"), street = text(row, "street"), hsz = text(row, "hsz");
        // The address is built only when some part exists. A city alone gives the city followed by
        // ", ".
        if (!city.empty() || !street.empty() || !hsz.empty())
            a.address = city + ", " + tlv::trim(street + " " + hsz);
        a.date = text(row, "edate");
        a.modul = text(row, "modul");
        a.msg = text(row, "msg");
        a.user = text(row, "user");
        a.type = text(row, "type");
        a.resolved = text(row, "eresolved");
        a.resolver = text(row, "resolver");
        out.push_back(std::move(a));
    }
    return out;
}

std::vector<std::vector<std::string>> alertGridRows(const std::vector<AlertRow>& rows) {
    std::vector<std::vector<std::string>> out;
    out.reserve(rows.size());
    // The order of these columns is the order of the grid's columns, from id to resolver.
    for (const auto& a : rows)
        out.push_back({std::to_string(a.id), a.subId, a.name, a.address, a.date, a.modul, a.msg,
                       a.user, a.type, a.resolved, a.resolver});
    return out;
}

bool openAlertsExist(bool* ok) {
    // "warning" and "error" are looked up as two points of the (type, resolved) index, where
    // the open rows sort first; any other class a foreign writer may have used is a range
    // that holds no rows at all in a normal journal. A single NOT IN would walk every
    // resolved alert whenever none is open.
    data::QueryResult r = data::SQL(
        "SELECT EXISTS (SELECT 1 FROM system_events WHERE `type` IN ('warning', 'error') "
        "AND resolved IS NULL AND resolver IS NULL) "
        "OR EXISTS (SELECT 1 FROM system_events WHERE `type` NOT IN ('default', 'hidden', "
        "'warning', 'error') AND resolved IS NULL AND resolver IS NULL) AS open_alerts");
    // A network error returns false with *ok false, so it is not taken as "no open alerts".
    if (ok) *ok = !r.NetErr();
    if (r.NetErr()) {
        tlv::SQLLOG("EVENTS_ALERT - " + r.Error(), "sql_func.log");
        return false;
    }
    return r.FieldGet("open_alerts").toInt() != 0;
}

bool hasOpenAlerts() {
    bool ok = false;
    bool open = openAlertsExist(&ok);
    // The alert indicator changes only after a successful query, so an error leaves it as it was.
    if (ok) ui::notifier().showAlert(open);
    return open;
}

std::string resolveQuestion(const std::string& msg) {
    return "Megoldottnak állítsam be a következő eseményt: \r\n\"" + tlv::trim(msg) + "\"\r\n (?)";
}

bool resolveEvent(long long id) {
    // The NULL conditions make the update conditional. If two clerks resolve the same event, only
    // the first changes the row, and the second sees 0 affected rows.
    data::QueryResult r =
        data::SQL(data::sqlf("UPDATE system_events SET resolved = NOW(), resolver = ? "
                             "WHERE id = ? AND resolved IS NULL AND resolver IS NULL",
                             tlv::trim(tlv::S().AUSER.usernev), id));
    if (r.NetErr()) {
        ui::error("SQL UPDATE hiba: " + r.Error());
        return false;
    }
    // No row changed means someone else resolved it first. The clerk is told this and false is
    // returned.
    if (r.affectedRows() == 0) {
        ui::info("Ezt az eseményt közben már más megoldottnak jelölte.");
        return false;
    }
    return true;
}

}  // namespace session
