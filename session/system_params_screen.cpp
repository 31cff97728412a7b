/*
 * Backs the parameter screens over table rendszer. loadParams and loadInfoTexts read rows through
 * readRows into ParamRow values, and paramGridRows and the info texts pass every value through
 * shownValue so secret keys stay masked. saveParam and deleteParam write single rows by id.
 * Opening group 1 first seeds the company keys in one guarded statement, and adminRecheck and
 * paramsScreenOpens gate the screen through the session's LSUDO flag.
 */
#include "session/system_params_screen.h"

#include <cstdlib>

#include "common/codepage.h"
#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "session/event_log.h"
#include "session/system_params.h"
#include "ui/notifier.h"

namespace session {

namespace {

// Only the letters of s are lowered, so suffix must be given in lower case, as every caller here
// does.
bool endsWithNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char a = s[s.size() - suffix.size() + i], b = suffix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// Stored text without the blank fill the access layer adds; leading blanks stay.
std::string stored(const data::Value& v) {
    return tlv::rtrim(v.str());
}

ParamRow rowOf(data::Row r) {
    ParamRow p;
    p.id = r.FieldGet("id").toInt();
    p.csoport = static_cast<int>(r.FieldGet("Csoport").toInt());
    p.azonositonev = stored(r.FieldGet("Azonositonev"));
    p.ertek = stored(r.FieldGet("Ertek"));
    p.leiras = stored(r.FieldGet("Leiras"));
    return p;
}

// `ok` is set before any row is read, so a caller sees false exactly when the query failed; result
// rows are numbered from 1.
std::vector<ParamRow> readRows(const std::string& sql, bool* ok) {
    std::vector<ParamRow> out;
    data::QueryResult r = data::SQL(sql);
    if (ok) *ok = !r.NetErr();
    if (r.NetErr()) {
        ui::error("SQL SELECT hiba: " + r.Error());
        return out;
    }
    for (int i = 1; i <= r.LastRec(); ++i) out.push_back(rowOf(r.GetRow(i)));
    return out;
}

}  // namespace

const std::vector<std::string>& groupOneKeys() {
    static const std::vector<std::string> keys = {"CegNev",   "CegCim", "CegAdoSzam", "CegBankSzla",
                                                  "CegEmail", "CegTel", "SzamlaSzam", "BizSzam"};
    return keys;
}

bool isSecretKey(std::string_view key) {
    // The key is trimmed first, so "DbPassword " still counts as secret, and "MailPassWord"
    // matches because letter case is ignored.
    std::string k = tlv::trim(key);
    return endsWithNoCase(k, "password") || endsWithNoCase(k, "_signkey") ||
           endsWithNoCase(k, "_keyexchange");
}

std::string shownValue(const std::string& key, const std::string& value) {
    // An empty secret is shown as it is, so the clerk can see that nothing is set yet.
    if (!isSecretKey(key) || tlv::trim(value).empty()) return value;
    return kSecretMask;
}

int groupFromText(const std::string& group) {
    // atoi stops at the first non-digit: "12x" gives 12, while "", "abc", "0" and "-3" all fall
    // back to group 1.
    int g = std::atoi(tlv::trim(group).c_str());
    return g > 0 ? g : 1;
}

bool ensureGroupOneKeys() {
    // Builds INSERT ... SELECT 1, k FROM (SELECT ? AS k UNION ALL SELECT ? ...) over the eight
    // keys; the first SELECT names the column k and the rest only add rows.
    data::Stmt s("INSERT INTO rendszer (Csoport, Azonositonev) SELECT 1, k FROM (");
    bool first = true;
    for (const auto& k : groupOneKeys()) {
        s.add(first ? "SELECT ? AS k" : " UNION ALL SELECT ?", k);
        first = false;
    }
    s.add(") AS keys_ WHERE NOT EXISTS (SELECT 1 FROM rendszer WHERE Csoport = 1)");
    data::QueryResult r = data::SQL(s.str());
    if (r.NetErr()) {
        ui::error("SQL INSERT hiba: " + r.Error());
        return false;
    }
    // A failed insert and a group that already had rows both give false.
    return r.affectedRows() > 0;
}

std::vector<ParamRow> loadParams(int group, bool* ok) {
    // The seeding result is not used: the read that follows shows whatever rows exist.
    if (group == 1) ensureGroupOneKeys();
    return readRows(data::sqlf("SELECT id, Csoport, Azonositonev, Ertek, Leiras FROM rendszer "
                               "WHERE Csoport = ? ORDER BY id",
                               group),
                    ok);
}

std::vector<std::vector<std::string>> paramGridRows(const std::vector<ParamRow>& rows) {
    std::vector<std::vector<std::string>> out;
    out.reserve(rows.size());
    for (const auto& p : rows)
        out.push_back({std::to_string(p.id), std::to_string(p.csoport), p.azonositonev,
                       shownValue(p.azonositonev, p.ertek), p.leiras});
    return out;
}

bool saveParam(int group, long long id, const std::string& name, const std::string& value,
               const std::string& description) {
    if (tlv::trim(name).empty()) {
        ui::error("Hiányzó azonosító!", "Hiba");
        return false;
    }
    if (tlv::trim(value).empty()) {
        ui::error("Hiányzó érték!", "Hiba");
        return false;
    }
    // The column limits; a longer text would be refused by the server, so say which field.
    if (tlv::utf8Length(name) > 100) {
        ui::error("Az azonosító neve legfeljebb 100 karakter lehet!", "Hiba");
        return false;
    }
    if (tlv::utf8Length(value) > 1000 || tlv::utf8Length(description) > 1000) {
        ui::error("Az érték és a leírás legfeljebb 1000 karakter lehet!", "Hiba");
        return false;
    }
    // Id 0 inserts into `group`; an update keeps the row's Csoport and ignores `group`.
    std::string sql = id == 0 ? data::sqlf(
                                    "INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) "
                                    "VALUES (?, ?, ?, ?)",
                                    group, name, value, description)
                              : data::sqlf(
                                    "UPDATE rendszer SET Azonositonev = ?, Ertek = ?, Leiras = ? "
                                    "WHERE Id = ?",
                                    name, value, description, id);
    data::QueryResult r = data::SQL(sql);
    if (r.NetErr()) {
        // The server's message names the column, never the value: secrets stay off screen.
        ui::error(std::string(id == 0 ? "SQL INSERT hiba: " : "SQL UPDATE hiba: ") + r.Error());
        return false;
    }
    return true;
}

bool deleteParam(const ParamRow& row) {
    if (!ui::ask("Biztosan törli a [" + tlv::trim(row.azonositonev) + "] sort ?")) return false;
    data::QueryResult r = data::SQL(data::sqlf("DELETE FROM rendszer WHERE id = ?", row.id));
    if (r.NetErr()) {
        ui::error("SQL DELETE hiba: " + r.Error());
        return false;
    }
    return true;
}

std::vector<ParamRow> loadInfoTexts(bool* ok) {
    return readRows(
        "SELECT id, Csoport, Azonositonev, Ertek, Leiras FROM rendszer WHERE Csoport = 2 "
        "ORDER BY Leiras, id",
        ok);
}

std::string infoClipboardText(const ParamRow& row) {
    return tlv::trim(row.leiras) + " " + tlv::trim(shownValue(row.azonositonev, row.ertek));
}

std::string infoMessageText(const ParamRow& row) {
    return tlv::trim(row.leiras) + "\r\n" + tlv::trim(shownValue(row.azonositonev, row.ertek));
}

bool adminRecheck(const std::function<void()>& recheck) {
    auto& s = tlv::S();
    // Only users whose session admin flag is 1 are asked again; LSUDO is left untouched for
    // everyone else.
    if (s.AUSER.admin != 1) return true;
    s.LSUDO = false;
    if (recheck) recheck();
    return s.LSUDO;
}

bool paramsScreenOpens() {
    // The opening event is written before the decision, so refused attempts are logged too.
    ESEMENYNAPLO("Rendszer", "Rendszer adatok ablak betöltése");
    const auto& s = tlv::S();
    return s.LSUDO || tlv::trim(s.AUSER.usernev) == "admin";
}

std::string reloadCompanyData() {
    SQLTOMBTOLT("1");
    return mainWindowTitle();
}

std::string mainWindowTitle() {
    // With PROGNEV "P" and company name "C" the title is "P", then ten blanks, then "[ C ]".
    return tlv::S().PROGNEV + std::string(10, ' ') + "[ " + tlv::S().companyName() + " ]";
}

}  // namespace session
