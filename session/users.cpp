/*
 * Maintains the users table for administrators. userGridRows and fillUserGrid build the register
 * grid, loadUser, the editor helpers and saveUserFromEditor carry one user between the table and
 * the editor record, and deleteUser and allowLoginAgain change single rows. Rights live in the jog
 * string as four-character pieces that rightLevel reads and rightsString writes. Every changing
 * call first passes allowAdministrator, and successful changes are written to the event log.
 */
#include "session/users.h"

#include <cstdio>

#include "common/codepage.h"
#include "common/hashing.h"
#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "session/event_log.h"
#include "session/rights.h"
#include "ui/notifier.h"

namespace session {

namespace {

const char* kEmptyFields = "A név, jelszó, jogok mezők nem lehetnek üresek!";
// The server's error number for a row refused by a unique key.
constexpr unsigned kDuplicateKey = 1062;

// A date or time for the grid, "-" when empty; time stamps get the date form yyyy.mm.dd.
std::string shown(const data::Value& v) {
    std::string s = data::HU_WIN(v);
    // Only the separators of a leading yyyy-mm-dd are replaced; any time after it stays as stored.
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-') s[4] = s[7] = '.';
    return s.empty() ? "-" : s;
}

// The stored login name of a user id; nullopt when the row is gone or the read failed.
std::optional<std::string> storedName(const std::string& id) {
    data::QueryResult r = data::SQL(data::sqlf("SELECT usernev FROM users WHERE id=?", id));
    if (r.NetErr() || r.LastRec() == 0) return std::nullopt;
    return tlv::trim(r.FieldGet("usernev").str());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Rights string

const std::vector<std::string>& rightNames() {
    static const std::vector<std::string> names{"Számlázás", "Partner módosítás"};
    return names;
}

int rightLevel(const std::string& jog, int right) {
    if (right < 1) return 0;
    // Right n's level is the last character of the nth four-character piece: for jog "00120013",
    // right 2 reads jog[7] = '3'. A string too short, a non-digit there, or n < 1 gives 0.
    size_t pos = static_cast<size_t>(4 * right);
    if (pos > jog.size()) return 0;
    char c = jog[pos - 1];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

int shownLevel(int level) {
    // Any level other than 2 or 3, including 0, is written as 1.
    return level == 2 || level == 3 ? level : 1;
}

std::string rightsString(const std::vector<int>& levels, const std::string& previous) {
    std::string s;
    for (size_t i = 0; i < levels.size(); ++i) {
        char piece[8];
        // Each piece is the right number in three digits followed by one level digit, so levels
        // {2, 0} give "0012" + "0021"; the modulo keeps the number to three digits so the piece
        // fits the buffer.
        std::snprintf(piece, sizeof piece, "%03d%d", static_cast<int>(i + 1) % 1000,
                      shownLevel(levels[i]));
        s += piece;
    }
    // Pieces beyond `levels` are kept from the previous string: with previous "001200130012" and
    // two levels, the third piece "0012" survives.
    if (previous.size() > s.size()) s += previous.substr(s.size());
    return s;
}

// ---------------------------------------------------------------------------------------
// The register grid

std::vector<ui::GridColumn> userGridColumns() {
    return {{"Id", 40},         {"Usernév", 100},     {"Jelszó", 1},      {"Teljes név", 180},
            {"Módosítva", 140}, {"Töröl", 55},        {">90 napja", 100}, {"Admin", 80},
            {"Belépett", 140},  {"Jelszó csere", 100}};
}

std::string staleMark(bool neverChanged, long long ageDays) {
    // The login list drops a user at 200 days; every such user must show the mark, since
    // the mark is what offers "Beléphet...".
    return neverChanged || ageDays >= 200 ? "X" : "-";
}

std::optional<std::vector<std::vector<std::string>>> userGridRows() {
    // The age is the server's, as the login list counts it.
    data::QueryResult r = data::SQL(
        "Select CAST(id AS CHAR) as userid, usernev, jelszo, teljesnev, telefonmellek, emailcim, "
        "gepnev, jog, modositva, enabled, pw_update, admin, last_login, "
        "DATEDIFF(CURDATE(), pw_update) AS pw_age FROM users Order By usernev");
    // On failure the clerk has seen the message, and fillUserGrid keeps its old rows.
    if (r.NetErr()) {
        ui::error("SQL SELECT hiba: " + r.Error());
        return std::nullopt;
    }
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= r.LastRec(); ++i) {
        data::Row row = r.GetRow(i);
        std::string nev = data::HU_WIN(row.FieldGet("usernev"));
        // The suffix marks users whose enabled value is not 1; it changes only the shown name.
        if (row.FieldGet("enabled").toInt() != 1) nev += " (tiltott)";
        data::Value pw = row.FieldGet("pw_update");
        // Cells follow userGridColumns: the password is never shown, "Töröl" is always "X", and
        // the last column is the date of the last password change.
        rows.push_back({data::HU_WIN(row.FieldGet("userid")), nev, "-",
                        data::HU_WIN(row.FieldGet("teljesnev")), shown(row.FieldGet("modositva")),
                        "X", staleMark(pw.toDate().empty(), row.FieldGet("pw_age").toInt()),
                        row.FieldGet("admin").toInt() == 1 ? "admin" : "-",
                        shown(row.FieldGet("last_login")), shown(pw)});
    }
    return rows;
}

int fillUserGrid(ui::GridModel& grid, const std::string& selectId) {
    // Columns are set only on the first fill, so a refresh keeps them; colours are reapplied each
    // time, red for the admin column and blue elsewhere, with kColAdmin counted from 1.
    if (grid.columnCount() == 0) grid.setColumns(userGridColumns());
    const auto& s = tlv::S();
    for (int c = 0; c < grid.columnCount(); ++c)
        grid.setColumnColors(c, {c + 1 == kColAdmin ? s.SZIN_PIROS : s.SZIN_KEK, {}});
    auto rows = userGridRows();
    // A failed read leaves the grid as it was: the result is 0 when the grid still has rows and -1
    // when it is empty.
    if (!rows) return grid.rowCount() > 0 ? 0 : -1;
    grid.setRows(*rows);
    // The result is a 0-based row index: the row whose Id cell equals the trimmed selectId,
    // otherwise the first row; -1 means there is nothing to select.
    if (rows->empty()) return -1;
    for (size_t i = 0; i < rows->size(); ++i)
        if ((*rows)[i][kColId - 1] == tlv::trim(selectId)) return static_cast<int>(i);
    return 0;
}

bool usersAccess(const std::function<void()>& recheck) {
    auto& s = tlv::S();
    // Unlike adminRecheck, every administrator is asked for the password, and the screen opens
    // only when the re-check sets LSUDO.
    if (!allowAdministrator()) return false;
    s.LSUDO = false;
    if (recheck) recheck();
    if (!s.LSUDO) return false;
    ESEMENYNAPLO("Users", "Felhasználók karbantartása ablak betöltése");
    return true;
}

bool deleteUser(data::GridRows& grid) {
    if (!allowAdministrator()) return false;
    int row = grid.currentRow();
    // currentRow counts from 1; a missing or out-of-range row is refused without a message.
    if (row < 1 || row > grid.rowCount()) return false;
    std::string id = tlv::trim(grid.cell(row, kColId));
    // The grid cell may carry " (tiltott)"; the stored name decides.
    std::optional<std::string> nev = storedName(id);
    if (!nev) {
        ui::info("A felhasználó nem található, talán már törölték.");
        return false;
    }
    if (*nev == "admin") {
        ui::info("Admin nem törölhető!");
        return false;
    }
    // The event is logged only when the data layer reports the delete done, and it uses the stored
    // name.
    if (!data::SQLDELETE_RECORD("users", grid, kColUsernev, "id")) return false;
    ESEMENYNAPLO("Felhasználók", "Felhasználó törlés! Neve: " + *nev);
    return true;
}

// ---------------------------------------------------------------------------------------
// The editor

std::optional<UserRecord> loadUser(const std::string& id) {
    data::QueryResult r = data::SQL(data::sqlf("SELECT * FROM users WHERE id=?", id));
    if (r.NetErr() || r.LastRec() == 0) return std::nullopt;
    UserRecord u;
    // The id is rebuilt from its integer value; the password hash is never loaded.
    u.id = std::to_string(r.FieldGet("id").toInt());
    u.usernev = data::HU_WIN(r.FieldGet("usernev"));
    u.teljesnev = data::HU_WIN(r.FieldGet("teljesnev"));
    u.telefonmellek = data::HU_WIN(r.FieldGet("telefonmellek"));
    u.emailcim = data::HU_WIN(r.FieldGet("emailcim"));
    u.gepnev = data::HU_WIN(r.FieldGet("gepnev"));
    u.jog = data::HU_WIN(r.FieldGet("jog"));
    u.enabled = r.FieldGet("enabled").toInt() == 1;
    u.admin = r.FieldGet("admin").toInt() == 1;
    return u;
}

bool saveUser(UserRecord& u) {
    if (!allowAdministrator()) return false;
    auto& s = tlv::S();
    const bool isNew = tlv::trim(u.id).empty();
    const std::string nev = tlv::trim(u.usernev), jog = tlv::trim(u.jog);
    // A password is required only for a new user; an existing user's password is never changed
    // here.
    if (nev.empty() || jog.empty() || (isNew && tlv::trim(u.jelszo).empty())) {
        ui::info(kEmptyFields);
        return false;
    }
    // Login picks a user by name: a second user of the same name could never log in.
    // The comparison is the table's (no letter case, no trailing blanks), as login's is.
    // The look-up gives the message early; the unique key on usernev decides when two
    // administrators save the same name at once.
    const std::string taken = "Ilyen nevű felhasználó már van: " + nev + "! Válasszon másik nevet.";
    std::string other = isNew ? data::sqlf("usernev=?", nev)
                              : data::sqlf("usernev=? AND id<>?", nev, tlv::trim(u.id));
    // SQLKERES is true when a matching row exists; for an update, the id<>? test lets a user keep
    // its own name.
    if (data::SQLKERES("users", other)) {
        ui::info(taken);
        return false;
    }
    // LSQLERROR set after the look-up means the check could not be made, so nothing is written.
    if (s.LSQLERROR) {
        ui::error("A felhasználó mentése nem sikerült (adatbázis hiba).");
        return false;
    }
    data::Pairs pairs{{"usernev", nev}};
    // Only a new user's password is stored, as its salted hash; the statement for an existing user
    // has no jelszo column.
    if (isNew) pairs.push_back({"jelszo", tlv::SHA512SALT(u.jelszo)});
    pairs.insert(pairs.end(), {{"teljesnev", tlv::trim(u.teljesnev)},
                               {"telefonmellek", tlv::trim(u.telefonmellek)},
                               {"emailcim", tlv::trim(u.emailcim)},
                               {"gepnev", tlv::trim(u.gepnev)},
                               {"jog", jog},
                               {"enabled", u.enabled ? 1 : 0},
                               {"admin", u.admin ? 1 : 0}});
    data::Stmt st(isNew ? "INSERT INTO users SET " : "UPDATE users SET ");
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) st.add(", ");
        // Each pair becomes "column=?" with its value bound, joined by ", ", for example "UPDATE
        // users SET usernev=?, teljesnev=?, ...".
        st.name(pairs[i].first).addValues("=?", {pairs[i].second});
    }
    if (!isNew) st.add(" WHERE id=?", tlv::trim(u.id));
    data::QueryResult r = data::SQL(st.str());
    if (r.NetErr()) {
        // A duplicate refused by the unique key gets the same message as the early look-up.
        if (r.errorNumber() == kDuplicateKey)
            ui::info(taken);
        else if (!r.outcomeUnknown())  // an unknown outcome has been told by the data layer
            ui::error("A felhasználó mentése nem sikerült: " + r.Error());
        return false;
    }
    // A new user's id comes from the insert, so the editor can show it afterwards.
    if (isNew) u.id = std::to_string(r.insertId());
    ESEMENYNAPLO("Jogosultság", "Jogosultság változtatás: " + nev + " Új jogosultság: " + jog);
    return true;
}

bool allowLoginAgain(const std::string& id, const std::string& usernev) {
    if (!allowAdministrator()) return false;
    if (!ui::ask("A felhasználó már több mint 100 napja nem lépett be.\r\n"
                 "Engedélyezi a felhasználó bejelentkezését?\r\n"
                 "Engedélyezés után a felhasználónak 5 napja van, hogy belépjen.",
                 "Kérdés"))
        return false;
    // Backdated to 95 days: inside the login list's 200 days, past the forced change at 90.
    data::QueryResult r = data::SQL(data::sqlf(
        "UPDATE users SET pw_update=(DATE_ADD(CURDATE(), INTERVAL -95 DAY)) WHERE id=?", id));
    if (r.NetErr()) {
        ui::error("A bejelentkezés engedélyezése nem sikerült: " + r.Error());
        return false;
    }
    // No changed row: either the user is gone or the date was already set today.
    if (r.affectedRows() == 0 && !storedName(id)) {
        ui::info("A felhasználó nem található, talán már törölték.");
        return false;
    }
    ui::info("A felhasználónak 5 napja van, hogy belépjen. Belépés után jelszót kell módosítania.");
    ESEMENYNAPLO("Users", "100 napon túl belépett (" + usernev +
                              ") felhasználó bejelentkezésének engedélyezése.");
    return true;
}

std::vector<ui::Field> userFields(bool isNew) {
    using ui::Field;
    using ui::FieldKind;
    std::vector<Field> f = {
        {"T1", "Id", FieldKind::ReadOnly},
        {"T2", "User Név", FieldKind::Text, 30},
        {"T3", "Jelszó", FieldKind::Password, 30},
        {"T4", "Teljes név", FieldKind::Text, 100},
        {"T5", "Telefonmellék", FieldKind::Text, 30},
        {"T6", "E-mail", FieldKind::Text, 100},
        {"T7", "Gépnév", FieldKind::Text, 30},
        {"T8", "Jogok", FieldKind::Text, 200},
        {"C9", "Engedélyezett a belépése", FieldKind::Check},
        {"C10", "Admin jogokkal rendelkezik", FieldKind::Check},
    };
    // The indexes follow the list: f[1] is the login name, fixed once the user exists, and f[7] is
    // the rights text, which is never typed here.
    f[1].disabled = !isNew;
    f[7].disabled = true;
    return f;
}

ui::EditorOptions userEditorOptions(bool isNew) {
    const auto& s = tlv::S();
    ui::EditorOptions o;
    o.focus = isNew ? "T2" : "T4";
    o.background = s.CHATTER;
    o.labelColour = s.SZIN_FEHER;  // read on the dark background
    return o;
}

ui::Record userEditorRecord(const UserRecord& u) {
    // T3 starts empty, because no password is read back into the editor.
    return {{"T1", u.id},        {"T2", u.usernev},       {"T3", ""},
            {"T4", u.teljesnev}, {"T5", u.telefonmellek}, {"T6", u.emailcim},
            {"T7", u.gepnev},    {"T8", u.jog},           {"C9", u.enabled ? "1" : "0"},
            {"C10", u.admin ? "1" : "0"}};
}

UserRecord userFromEditor(const std::string& id, const ui::Record& r) {
    auto get = [&r](const char* k) { return ui::recordValue(r, k); };
    UserRecord u;
    u.id = tlv::trim(id);
    u.usernev = tlv::trim(get("T2"));
    // The typed password is kept only for a new user (empty id) and, unlike the other fields, is
    // not trimmed.
    if (u.id.empty()) u.jelszo = get("T3");
    u.teljesnev = tlv::trim(get("T4"));
    u.telefonmellek = tlv::trim(get("T5"));
    u.emailcim = tlv::trim(get("T6"));
    u.gepnev = tlv::trim(get("T7"));
    u.jog = tlv::trim(get("T8"));
    u.enabled = get("C9") == "1";
    u.admin = get("C10") == "1";
    return u;
}

ui::SaveResult saveUserFromEditor(const std::string& id, ui::Record& r) {
    UserRecord u = userFromEditor(id, r);
    ui::SaveResult res;
    res.ok = saveUser(u);
    if (res.ok) {
        res.id = u.id;
        // On success the record shows the new id and its password field is cleared, so the typed
        // password does not stay in the record.
        r["T1"] = u.id;
        r["T3"] = "";
    }
    return res;
}

}  // namespace session
