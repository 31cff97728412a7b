/*
 * Reads and writes fault reports in the events table and backs their two edit forms. HIBAFELVET
 * prepares a ReportForm, either new or loaded; saveReportRecord reads the form's record back, and
 * HIBBEJMENT inserts or updates the report columns. HIBELHARIT, repairRecord and saveRepairRecord
 * with HIBBEJMENT2 do the same for the repair columns of an existing row. Combo choices travel
 * through a record as 1-based positions and come back as list indexes. A stored value that is
 * missing from a list is appended to it, so saving keeps that value. USEREVENTS lists a
 * subscriber's reports newest first, and work sheets are printed through a function installed with
 * setWorkSheetPrinter.
 */
#include "subscribers/faults.h"

#include <algorithm>

#include "common/clock.h"
#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "subscribers/locations.h"
#include "ui/notifier.h"

namespace subscribers {

namespace {

// loadFaultReport and USEREVENTS both select these columns, so fromRow can read every field by
// name.
constexpr const char* kColumns =
    "id, sub_id, provlocation_id, datum, ora, panasz, panaszkat, c1, c2, c3, felv, othon, "
    "hibaleir, kiszal, kiszalora, elharleir, c4, c5, c6, szerelo, elhar, elharora, c7, "
    "ertdat, ertora, jogos";

FaultReport fromRow(const data::Row& row) {
    auto t = [&](const char* c) { return row.FieldGet(c).trimmed(); };
    auto d = [&](const char* c) { return row.FieldGet(c).toDate(); };
    FaultReport r;
    r.id = std::to_string(row.FieldGet("id").toInt());
    r.subId = std::to_string(row.FieldGet("sub_id").toInt());
    r.locationId = std::to_string(row.FieldGet("provlocation_id").toInt());
    r.datum = d("datum");
    r.ora = t("ora");
    r.panasz = t("panasz");
    r.panaszkat = t("panaszkat");
    r.c1 = t("c1");
    r.c2 = t("c2");
    r.c3 = t("c3");
    r.felv = t("felv");
    r.othon = t("othon");
    r.hibaleir = t("hibaleir");
    r.kiszal = d("kiszal");
    r.kiszalora = t("kiszalora");
    // The notes and the older note lines keep their own spacing: they are joined as stored.
    r.elharleir = row.FieldGet("elharleir").str();
    r.c4 = row.FieldGet("c4").str();
    r.c5 = row.FieldGet("c5").str();
    r.c6 = row.FieldGet("c6").str();
    r.szerelo = t("szerelo");
    r.elhar = d("elhar");
    r.elharora = t("elharora");
    r.c7 = t("c7");
    r.ertdat = d("ertdat");
    r.ertora = t("ertora");
    r.jogos = t("jogos");
    return r;
}

// Characters, not bytes: "ő" is one.
size_t charCount(const std::string& s) {
    // Every byte that is not a UTF-8 continuation byte (10xxxxxx) is counted, so the two bytes of
    // "ő" count as one character.
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The index of `value` in `list`; a value the list no longer holds is added to it.
int choose(std::vector<std::string>& list, const std::string& value) {
    // An empty stored value picks the first entry, or -1 when the list is empty.
    if (value.empty()) return list.empty() ? -1 : 0;
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) return static_cast<int>(it - list.begin());
    // With list {"A", "B"} and value "C", the list becomes {"A", "B", "C"} and the result is 2, so
    // a save writes "C" back unchanged.
    list.push_back(value);
    return static_cast<int>(list.size()) - 1;
}

std::string pick(const std::vector<std::string>& list, int i) {
    // An index of -1 or one past the end gives "", which the callers treat as no choice.
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : "";
}

// A date column: NULL for an empty date.
data::Value dateOrNull(const tlv::Date& d) {
    return data::Value::date(d, d.empty());
}

}  // namespace

std::string nowHHMM() {
    const tlv::LocalTime t = tlv::toLocal(tlv::Clock::now());
    char buf[8];
    // For example, 9:05 becomes "09:05". The buffer holds the five characters and the terminator.
    std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour, t.minute);
    return buf;
}

std::optional<FaultReport> loadFaultReport(const std::string& id, std::string* error) {
    data::QueryResult r =
        data::SQL(data::sqlf(std::string("SELECT ") + kColumns + " FROM events WHERE id = ?", id));
    if (r.NetErr()) {
        if (error) *error = r.Error();
        return std::nullopt;
    }
    // A missing row returns nullopt without setting error. The callers read an empty error as
    // "nothing chosen" rather than a database fault.
    if (r.LastRec() == 0) return std::nullopt;
    // Rows are numbered from 1, as the loop in USEREVENTS also shows.
    return fromRow(r.GetRow(1));
}

std::string faultDescription(const FaultReport& r) {
    return r.hibaleir + " " + r.c1 + "; " + r.c2 + "; " + r.c3;
}

FaultRows USEREVENTS(const std::string& subId) {
    FaultRows out;
    data::QueryResult r = data::SQL(data::sqlf(
        std::string("SELECT ") + kColumns + " FROM events WHERE sub_id = ? ORDER BY id DESC",
        subId.empty() ? std::string("0") : subId));
    if (r.NetErr()) {
        out.error = r.Error();
        return out;
    }
    for (int i = 1; i <= r.LastRec(); ++i) {
        const FaultReport f = fromRow(r.GetRow(i));
        out.rows.push_back({f.id, f.datum.empty() ? "" : f.datum.text(), f.ora, f.panasz,
                            f.panaszkat, faultDescription(f), f.elharleir});
    }
    return out;
}

std::string deleteQuestion(const FaultRow& row) {
    return "Törlöd: " + row.id + "  " + row.datum + "???";
}

std::optional<ReportForm> HIBAFELVET(const std::string& subId, bool edit, const std::string& id,
                                     std::string& problem) {
    if (edit && id.empty()) {
        problem = kChooseItem;
        return std::nullopt;
    }
    ReportForm f;
    f.subId = subId;
    // Location lists are read even when editing, because the form's location combo needs them.
    // Only a new report requires at least one location.
    const LocationList locs = HELYFELGYUJT(subId);
    f.locationIds = locs.ids;
    f.locationLabels = locs.labels;
    f.complaints = tlv::S().TPANASZ;
    f.categories = tlv::S().TKAT;
    if (!edit) {
        if (f.locationIds.empty()) {
            problem = kNoLocation;
            return std::nullopt;
        }
        f.datum = tlv::Date::today();
        f.ora = nowHHMM();
        f.location = 0;
        // A new report starts with the first location, complaint and category selected. A list
        // with no entries gets -1.
        f.complaint = f.complaints.empty() ? -1 : 0;
        f.category = f.categories.empty() ? -1 : 0;
        return f;
    }
    std::string error;
    const std::optional<FaultReport> r = loadFaultReport(id, &error);
    if (!r) {
        // An empty error means the id matched no row, so the clerk is asked to choose an item.
        // Otherwise the database message is shown.
        problem = error.empty() ? std::string(kChooseItem) : "SQL hiba: " + error;
        return std::nullopt;
    }
    f.id = r->id;
    f.subId = r->subId;
    f.complaint = choose(f.complaints, r->panasz);
    f.category = choose(f.categories, r->panaszkat);
    auto loc = std::find(f.locationIds.begin(), f.locationIds.end(), r->locationId);
    if (loc != f.locationIds.end()) {
        f.location = static_cast<int>(loc - f.locationIds.begin());
    } else {
        // A location deleted since: kept under its number.
        f.locationIds.push_back(r->locationId);
        f.locationLabels.push_back("[" + r->locationId + "]");
        f.location = static_cast<int>(f.locationIds.size()) - 1;
    }
    f.datum = r->datum;
    f.ora = r->ora;
    f.c1 = r->c1;
    f.c2 = r->c2;
    f.c3 = r->c3;
    f.felv = r->felv;
    f.othon = r->othon;
    return f;
}

FaultSave HIBBEJMENT(const ReportForm& f) {
    FaultSave out;
    // Each field may hold at most 40 characters after trimming, matching the 40-character boxes of
    // reportFields. Only the first field that is too long is reported.
    const std::pair<const char*, const std::string*> limited[] = {
        {"A hiba leírásának 1. sora", &f.c1},
        {"A hiba leírásának 2. sora", &f.c2},
        {"A hiba leírásának 3. sora", &f.c3},
        {"Felvette", &f.felv},
        {"Otthon van", &f.othon}};
    for (const auto& [what, text] : limited) {
        if (charCount(tlv::trim(*text)) > 40) {
            out.error = std::string(what) + " legfeljebb 40 karakter lehet.";
            return out;
        }
    }
    const std::string location = pick(f.locationIds, f.location);
    // A location index of -1 or one outside the list stops the save before any statement is built.
    if (location.empty()) {
        out.error = kNoLocation;
        return out;
    }
    const data::Value datum = dateOrNull(f.datum);
    // A new report is stored with product_id 0. An edit rewrites every report column but leaves
    // the repair columns alone.
    data::Statement st =
        f.id.empty()
            ? data::sqlf(
                  "INSERT INTO events (sub_id, provlocation_id, product_id, datum, ora, "
                  "panasz, panaszkat, c1, c2, c3, felv, othon) "
                  "VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  f.subId, location, datum, tlv::trim(f.ora), pick(f.complaints, f.complaint),
                  pick(f.categories, f.category), tlv::trim(f.c1), tlv::trim(f.c2), tlv::trim(f.c3),
                  tlv::trim(f.felv), tlv::trim(f.othon))
            : data::sqlf(
                  "UPDATE events SET sub_id = ?, provlocation_id = ?, datum = ?, ora = ?, "
                  "panasz = ?, panaszkat = ?, c1 = ?, c2 = ?, c3 = ?, felv = ?, "
                  "othon = ? WHERE id = ?",
                  f.subId, location, datum, tlv::trim(f.ora), pick(f.complaints, f.complaint),
                  pick(f.categories, f.category), tlv::trim(f.c1), tlv::trim(f.c2), tlv::trim(f.c3),
                  tlv::trim(f.felv), tlv::trim(f.othon), f.id);
    data::QueryResult r = data::SQL(st);
    if (r.NetErr()) {
        out.error = "A hibajegy mentése nem sikerült: " + r.Error();
        return out;
    }
    out.ok = true;
    // A new row's id comes from insertId; an edited row keeps its own id.
    out.id = f.id.empty() ? std::to_string(r.insertId()) : f.id;
    return out;
}

RepairForm repairForm(const FaultReport& r) {
    RepairForm f;
    f.id = r.id;
    f.title = "Hibabejelentő - Szerelői opció -" + r.id;
    f.kiszal = r.kiszal;
    f.kiszalora = r.kiszalora;
    // Older note lines c4–c6 are joined before elharleir exactly as stored. HIBBEJMENT2 writes the
    // joined text to elharleir and empties c4–c6, so after one repair save all notes are in
    // elharleir.
    f.notes = r.c4 + r.c5 + r.c6 + r.elharleir;
    f.szerelo = r.szerelo;
    f.elhar = r.elhar;
    // An empty stored time defaults to the current time. The two repair dates are kept as stored.
    f.elharora = r.elharora.empty() ? nowHHMM() : r.elharora;
    f.modes.assign(std::begin(kNotifyModes), std::end(kNotifyModes));
    f.mode = choose(f.modes, r.c7);
    f.ertdat = r.ertdat;
    f.ertora = r.ertora.empty() ? nowHHMM() : r.ertora;
    f.jogos = r.jogos == "I";
    return f;
}

std::optional<RepairForm> HIBELHARIT(const std::string& id, std::string& problem) {
    if (id.empty()) {
        problem = kChooseItem;
        return std::nullopt;
    }
    std::string error;
    const std::optional<FaultReport> r = loadFaultReport(id, &error);
    if (!r) {
        problem = error.empty() ? std::string(kChooseItem) : "SQL hiba: " + error;
        return std::nullopt;
    }
    return repairForm(*r);
}

std::string LEVEL_UPDATE(const std::string& notes, const std::vector<std::string>& levels) {
    static const char* const labels[] = {
        " Modem DS szint:", " DS SNR:", " US szint:", " US SNR:", " Box szint:", " SNR:"};
    std::string out = notes;
    // All six labels are always appended, with empty text for missing levels. Notes "x" with
    // levels {"5", "38"} becomes "x Modem DS szint:5 DS SNR:38 US szint: US SNR: Box szint: SNR:".
    for (size_t i = 0; i < 6; ++i) out += labels[i] + (i < levels.size() ? levels[i] : "");
    return out;
}

FaultSave HIBBEJMENT2(const RepairForm& f) {
    FaultSave out;
    // An empty elhar is saved as today. The kiszal and ertdat dates are written as NULL when
    // empty.
    const tlv::Date elhar = f.elhar.empty() ? tlv::Date::today() : f.elhar;
    data::QueryResult r = data::SQL(data::sqlf(
        "UPDATE events SET kiszal = ?, kiszalora = ?, elharleir = ?, c4 = '', c5 = '', c6 = '', "
        "szerelo = ?, elhar = ?, elharora = ?, c7 = ?, ertdat = ?, ertora = ?, jogos = ? "
        "WHERE id = ?",
        dateOrNull(f.kiszal), tlv::trim(f.kiszalora), f.notes, tlv::trim(f.szerelo), elhar,
        tlv::trim(f.elharora), pick(f.modes, f.mode), dateOrNull(f.ertdat), tlv::trim(f.ertora),
        std::string(f.jogos ? "I" : "N"), f.id));
    if (r.NetErr()) {
        out.error = "Az elhárítás mentése nem sikerült: " + r.Error();
        return out;
    }
    out.ok = true;
    out.id = f.id;
    return out;
}

namespace {

// A function-local static holds the installed printer. It stays empty until setWorkSheetPrinter is
// called.
std::function<bool(const std::string&)>& sheetPrinter() {
    static std::function<bool(const std::string&)> fn;
    return fn;
}

std::string position(int i) {
    // The 1-based position of a combo index, so -1 becomes "0".
    return std::to_string(i + 1);
}
int fromPosition(const std::string& v) {
    const std::string t = tlv::trim(v);
    // Text that is empty or not all digits gives -1. "1" gives index 0, and "0" gives -1, which
    // pick turns into "".
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(t) - 1;
}

// A date box: empty stays empty; anything else must be a date.
bool readDate(const ui::Record& rec, const std::string& key, const std::string& label,
              tlv::Date& out) {
    const std::string t = ui::recordText(rec, key);
    out = tlv::Date::parse(t);
    // A non-empty box that does not parse shows the expected form and returns false, and the
    // caller then saves nothing.
    if (!t.empty() && out.empty()) {
        ui::error("Hibás dátum (" + label + "): " + t + "\nFormája: éééé.hh.nn");
        return false;
    }
    return true;
}

ui::Field limited(const char* key, const char* label, int len = 40) {
    return ui::Field(key, label, ui::FieldKind::Text, len);
}

ui::Field combo(const char* key, const char* label, std::vector<std::string> choices) {
    ui::Field f(key, label, ui::FieldKind::Combo, 0, std::move(choices));
    // This combo's value is the 1-based position that position() writes and fromPosition() reads
    // back, not the entry's text.
    f.byPosition = true;
    return f;
}

const char* const kLevelLabels[] = {"Modem DS szint", "Modem DS SNR", "Modem US szint",
                                    "Modem US SNR",   "Box szint",    "Box SNR"};

}  // namespace

std::vector<ui::Field> reportFields(const ReportForm& f) {
    // The unlabelled c2 and c3 boxes continue the description. The 40-character width matches the
    // limit HIBBEJMENT enforces.
    return {ui::Field("datum", "Dátum", ui::FieldKind::Text, 10),
            ui::Field("ora", "Idő", ui::FieldKind::Text, 5),
            combo("location", "Cím", f.locationLabels),
            combo("panasz", "Panasz", f.complaints),
            combo("panaszkat", "Kategória", f.categories),
            limited("c1", "Hiba leírása"),
            limited("c2", ""),
            limited("c3", ""),
            limited("felv", "Felvette"),
            limited("othon", "Otthon van")};
}

ui::Record reportRecord(const ReportForm& f) {
    return {{"datum", f.datum.text()},
            {"ora", f.ora},
            {"location", position(f.location)},
            {"panasz", position(f.complaint)},
            {"panaszkat", position(f.category)},
            {"c1", f.c1},
            {"c2", f.c2},
            {"c3", f.c3},
            {"felv", f.felv},
            {"othon", f.othon}};
}

ui::SaveResult saveReportRecord(const ReportForm& base, ui::Record& rec) {
    ReportForm f = base;
    // A bad date returns an empty SaveResult before the rest of the record is read.
    if (!readDate(rec, "datum", "Dátum", f.datum)) return {};
    f.ora = ui::recordText(rec, "ora");
    f.location = fromPosition(ui::recordValue(rec, "location"));
    f.complaint = fromPosition(ui::recordValue(rec, "panasz"));
    f.category = fromPosition(ui::recordValue(rec, "panaszkat"));
    f.c1 = ui::recordValue(rec, "c1");
    f.c2 = ui::recordValue(rec, "c2");
    f.c3 = ui::recordValue(rec, "c3");
    f.felv = ui::recordValue(rec, "felv");
    f.othon = ui::recordValue(rec, "othon");
    const FaultSave s = HIBBEJMENT(f);
    if (!s.ok) {
        ui::error(s.error);
        return {};
    }
    return {true, s.id, ui::kKeepSearch};
}

std::vector<ui::Field> repairFields(const RepairForm& f) {
    std::vector<ui::Field> out = {
        ui::Field("kiszal", "Kiszállás", ui::FieldKind::Text, 10),
        ui::Field("kiszalora", "Kiszállás ideje", ui::FieldKind::Text, 5)};
    // The six level boxes are named level_1 to level_6. They have no column of their own and reach
    // the database only through appendLevels.
    for (int i = 0; i < 6; ++i)
        out.emplace_back("level_" + std::to_string(i + 1), kLevelLabels[i], ui::FieldKind::Text,
                         10);
    out.emplace_back("notes", "Megjegyzés");
    out.emplace_back("szerelo", "Szerelő", ui::FieldKind::Text, 100);
    out.emplace_back("elhar", "Elhárítva", ui::FieldKind::Text, 10);
    out.emplace_back("elharora", "Elhárítás ideje", ui::FieldKind::Text, 5);
    out.push_back(combo("mode", "Értesítés módja", f.modes));
    out.emplace_back("ertdat", "Ideje", ui::FieldKind::Text, 10);
    out.emplace_back("ertora", "Értesítés ideje", ui::FieldKind::Text, 5);
    out.emplace_back("jogos", "Jogos", ui::FieldKind::Check);
    return out;
}

ui::Record repairRecord(const RepairForm& f) {
    ui::Record r = {{"kiszal", f.kiszal.text()}, {"kiszalora", f.kiszalora},
                    {"notes", f.notes},          {"szerelo", f.szerelo},
                    {"elhar", f.elhar.text()},   {"elharora", f.elharora},
                    {"mode", position(f.mode)},  {"ertdat", f.ertdat.text()},
                    {"ertora", f.ertora},        {"jogos", f.jogos ? "1" : "0"}};
    // The level boxes always open empty, whatever was saved before.
    for (int i = 1; i <= 6; ++i) r["level_" + std::to_string(i)] = "";
    return r;
}

ui::SaveResult saveRepairRecord(const RepairForm& base, ui::Record& rec) {
    RepairForm f = base;
    // The checks short-circuit, so an error in the first date leaves the other two unread and
    // nothing is saved.
    if (!readDate(rec, "kiszal", "Kiszállás", f.kiszal) ||
        !readDate(rec, "elhar", "Elhárítva", f.elhar) ||
        !readDate(rec, "ertdat", "Értesítés ideje", f.ertdat))
        return {};
    f.kiszalora = ui::recordText(rec, "kiszalora");
    f.notes = ui::recordValue(rec, "notes");
    f.szerelo = ui::recordValue(rec, "szerelo");
    f.elharora = ui::recordText(rec, "elharora");
    f.mode = fromPosition(ui::recordValue(rec, "mode"));
    f.ertora = ui::recordText(rec, "ertora");
    f.jogos = ui::recordValue(rec, "jogos") == "1";
    const FaultSave s = HIBBEJMENT2(f);
    if (!s.ok) {
        ui::error(s.error);
        return {};
    }
    return {true, s.id, ui::kKeepSearch};
}

void appendLevels(ui::Record& rec) {
    std::vector<std::string> levels;
    for (int i = 1; i <= 6; ++i)
        levels.push_back(ui::recordText(rec, "level_" + std::to_string(i)));
    // The labels go onto the record's current notes. Each call appends all six again, so two calls
    // repeat them.
    rec["notes"] = LEVEL_UPDATE(ui::recordValue(rec, "notes"), levels);
}

void setWorkSheetPrinter(std::function<bool(const std::string& id)> print) {
    sheetPrinter() = std::move(print);
}

bool printWorkSheet(const std::string& id) {
    // A blank id asks the clerk to choose an item and prints nothing.
    if (tlv::trim(id).empty()) {
        ui::info(kChooseItem, kChooseItemTitle);
        return false;
    }
    // Without an installed printer the result is false and no message is shown.
    return sheetPrinter() ? sheetPrinter()(id) : false;
}

}  // namespace subscribers
