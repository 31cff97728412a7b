/*
 * Serves the device register: devicesDef gathers the list columns, the filter (serial, free-only
 * check, type choice), the list statement, the row formatter and the editor's field table, loader
 * and saver into one definition. The list and the loader build the place text from provlocations,
 * cities and streets only when the provlocations table exists, and fall back to an empty place
 * otherwise. Dates read from the database are shown with dots and blanked when zero. Dates typed
 * in the editor are checked and turned into database values, or NULL when blank, before saveDevice
 * writes the row.
 */
#include "registers/devices.h"

#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "registers/code_lists.h"
#include "ui/notifier.h"

namespace registers {

namespace {

// An empty value or one starting with "0000" counts as no date and shows blank; otherwise dashes
// become dots, so yyyy-mm-dd hh:mm:ss reads yyyy.mm.dd hh:mm:ss.
std::string dateTimeText(const data::Value& v) {
    std::string t = data::HU_WIN(v);
    if (t.empty() || tlv::startsWith(t, "0000")) return "";
    return tlv::replaceAll(t, "-", ".");
}

std::vector<std::string> deviceRow(const data::Row& row) {
    std::vector<std::string> cells = registerRow(row);
    // The seventh and eighth selected columns, ch_date and buy_date, replace cells 6 and 7 with
    // their display form; a shorter row stays as registerRow built it.
    if (cells.size() >= 8) {
        cells[6] = dateTimeText(row.FieldGet(7));
        cells[7] = dateTimeText(row.FieldGet(8));
    }
    return cells;
}

// A date typed as yyyy.mm.dd (or yyyy-mm-dd): nullopt when it is not a date.
std::optional<data::Value> dateValue(const std::string& text, bool withTime) {
    std::string t = tlv::trim(text);
    // A blank field is stored as NULL rather than refused.
    if (t.empty()) return data::Value();  // NULL
    data::Date d = data::Date::parse(t);
    if (d.empty()) return std::nullopt;
    if (!withTime) return data::Value(d.iso());
    // With no time part, the placement time is midnight.
    std::string time = "00:00:00";
    size_t blank = t.find(' ');
    if (blank != std::string::npos) {
        std::string rest = tlv::trim(t.substr(blank + 1));
        // After the first blank, hh:mm:ss is taken as it is and hh:mm gets ":00", so "14:30"
        // becomes "14:30:00"; any other tail makes the whole text invalid.
        if (rest.size() == 8 && rest[2] == ':' && rest[5] == ':')
            time = rest;
        else if (rest.size() == 5 && rest[2] == ':')
            time = rest + ":00";
        else
            return std::nullopt;
    }
    return data::Value(d.iso() + " " + time);
}

}  // namespace

std::string deviceListStatement(const std::string& serial, bool freeOnly, const std::string& type) {
    // Without the provlocations table, the place column is a constant empty string and the joins
    // are left out, so the statement names no absent table.
    const bool places = tableExists("provlocations");
    data::Stmt s("SELECT digits.id AS Id, ");
    s.add(places ? "TRIM(CONCAT_WS(' ', cities.name, streets.name, provlocations.hsz)) AS Hely, "
                 : "'' AS Hely, ");
    s.add(
        "digit_types.name AS Tipus, digits.serial, digits.l_mac, digits.d_mac, "
        "digits.ch_date, digits.buy_date FROM digits ");
    if (places)
        s.add(
            "LEFT JOIN provlocations ON digits.provlocation_id = provlocations.id "
            "LEFT JOIN cities ON provlocations.city_id = cities.id "
            "LEFT JOIN streets ON provlocations.street_id = streets.id ");
    s.add("LEFT JOIN digit_types ON digits.digit_type_id = digit_types.id ");
    s.add("WHERE digits.serial LIKE ?", contains(serial));
    // Free means the device has no place, which is provlocation_id 0.
    if (freeOnly) s.add(" AND digits.provlocation_id = 0");
    std::string t = tlv::trim(type);
    // Blank or "Összes" adds no type condition; any other choice must match digit_types.type
    // exactly.
    if (!t.empty() && t != "Összes") s.add(" AND digit_types.`type` = ?", t);
    s.add(" ORDER BY digits.digit_type_id, digits.serial LIMIT 300 ");
    return s.str();
}

RegisterDef devicesDef() {
    // The code lists are loaded first because the type choices below are copied from DIGITTYPE.
    ensureCodeLists();
    RegisterDef d;
    d.form = "WForm";
    d.title = "Digitális eszköz nyilvántartás (Max 300 tétel listázva)";
    d.width = 900;
    d.height = 550;
    d.table = "digits";
    d.nameColumn = 4;
    d.columns = {{"Id", 50, ui::GridAlign::Right},
                 {"Hely", 200},
                 {"Típus", 122},
                 {"Gyári szám", 122},
                 {"L_Mac", 90},
                 {"D_Mac", 90},
                 {"Kihelyezve", 90},
                 {"Megvéve", 90}};
    d.searchLabel = "Gyári szám: ";
    d.liveSearch = true;
    d.checkLabel = "Szabad";
    d.checkInitially = true;
    d.choiceList = {"Összes"};
    // "Összes" stays first, so the filter starts on every type.
    for (const auto& t : tlv::S().DIGITTYPE) d.choiceList.push_back(t);
    d.showCount = true;
    d.waitText = "Adatok betöltése...";
    d.statement = [](const Filter& f) {
        return deviceListStatement(f.texts.at(0), f.check, f.choice);
    };
    d.format = deviceRow;
    d.pickerMessage = "Válassz terméket";
    d.fields = deviceFields();
    d.newTitle = "Új tétel";
    d.editorWidth = 510;
    d.editorHeight = 400;
    d.load = loadDevice;
    // The editor marks a picked type with type_picked "1", and only then is the type id written.
    d.save = [](const std::string& id, Record& rec) {
        return saveDevice(id, rec, ui::recordText(rec, "type_picked") == "1");
    };
    return d;
}

std::vector<Field> deviceFields() {
    return {{"id", "Id", FieldKind::ReadOnly},
            {"hely", "Hely", FieldKind::ReadOnly},
            {"type_name", "Típus", FieldKind::Picker, 0, {}, "Típus"},
            {"serial", "Gyári sz.", FieldKind::Text, 40},
            {"l_mac", "L_Mac", FieldKind::Text, 20},
            {"d_mac", "D_Mac", FieldKind::Text, 20},
            {"ch_date", "Kihelyezve", FieldKind::Text, 21},
            {"buy_date", "Megvásárolva", FieldKind::Text, 21}};
}

ui::EditorOptions deviceEditorOptions() {
    ui::EditorOptions o;
    o.form = "Form2";
    o.okText = "Mentem";
    o.okName = "Button_Mentem";
    o.clearAfterInsert = {"serial", "l_mac", "d_mac", "ch_date", "buy_date"};
    o.focus = "serial";
    return o;
}

Record loadDevice(const std::string& id) {
    Record rec = {{"id", ""},      {"hely", ""},    {"type_name", ""},
                  {"type_id", ""}, {"serial", ""},  {"l_mac", ""},
                  {"d_mac", ""},   {"ch_date", ""}, {"buy_date", data::Date::today().text()}};
    // An empty id gives the blank record of a new device, with today's date as the purchase date.
    if (id.empty()) return rec;
    const bool places = tableExists("provlocations");
    data::Stmt s("SELECT digits.id, digits.digit_type_id, digit_types.name AS type_name, ");
    s.add(places ? "TRIM(CONCAT_WS(' ', cities.name, streets.name, provlocations.hsz)) AS hely, "
                 : "'' AS hely, ");
    s.add(
        "digits.serial, digits.l_mac, digits.d_mac, digits.ch_date, digits.buy_date "
        "FROM digits LEFT JOIN digit_types ON digits.digit_type_id = digit_types.id ");
    if (places)
        s.add(
            "LEFT JOIN provlocations ON digits.provlocation_id = provlocations.id "
            "LEFT JOIN cities ON provlocations.city_id = cities.id "
            "LEFT JOIN streets ON provlocations.street_id = streets.id ");
    s.add("WHERE digits.id = ?", id);
    data::QueryResult r = data::SQL(s.str());
    // A failed query, or an id with no row, gives an empty record instead of the defaults.
    if (r.NetErr() || r.LastRec() == 0) return {};
    data::Row row = r.GetRow(1);
    rec["id"] = std::to_string(row.FieldGet("id").toInt());
    rec["type_id"] = std::to_string(row.FieldGet("digit_type_id").toInt());
    rec["type_name"] = data::HU_WIN(row.FieldGet("type_name"));
    rec["hely"] = data::HU_WIN(row.FieldGet("hely"));
    for (const char* k : {"serial", "l_mac", "d_mac"}) rec[k] = data::HU_WIN(row.FieldGet(k));
    rec["ch_date"] = dateTimeText(row.FieldGet("ch_date"));
    rec["buy_date"] = dateTimeText(row.FieldGet("buy_date"));
    return rec;
}

SaveResult saveDevice(const std::string& id, Record& rec, bool typePicked) {
    SaveResult res;
    bool insert = id.empty();
    // A new device always needs a type picked here; an edit passes without a pick only when it
    // already shows a type name.
    if ((insert && !typePicked) || (ui::recordText(rec, "type_name").empty() && !typePicked)) {
        ui::info("Adjál meg típust!");
        return res;
    }
    std::string serial = ui::recordText(rec, "serial");
    if (serial.empty()) {
        ui::info("Adjál meg szériaszámot!");
        return res;
    }
    data::QueryResult dup =
        data::SQL(data::sqlf("SELECT id FROM digits WHERE serial = ? AND id <> ?", serial,
                             insert ? 0LL : std::atoll(id.c_str())));
    if (dup.LastRec() > 0) {
        ui::info("Ez a gyári szám már szerepel a nyilvántartásban!");
        return res;
    }
    // The placement date may carry a time and the purchase date may not; the message names the
    // invalid one, checking placement first.
    auto ch = dateValue(ui::recordText(rec, "ch_date"), true);
    auto buy = dateValue(ui::recordText(rec, "buy_date"), false);
    if (!ch || !buy) {
        ui::info(!ch ? "A kihelyezés dátuma hibás (éééé.hh.nn)!"
                     : "A vásárlás dátuma hibás (éééé.hh.nn)!");
        return res;
    }
    data::Pairs p;
    // Without a pick the column is left out, so an edit keeps the stored type.
    if (typePicked) p.emplace_back("digit_type_id", data::Value::number(ui::recordText(rec, "type_id")));
    p.emplace_back("serial", serial);
    p.emplace_back("l_mac", ui::recordText(rec, "l_mac"));
    p.emplace_back("d_mac", ui::recordText(rec, "d_mac"));
    p.emplace_back("ch_date", *ch);
    p.emplace_back("buy_date", *buy);
    std::string newId = writeRecord(insert, "digits", p, id);
    // An empty id from writeRecord means nothing was stored, and the result stays not ok.
    if (newId.empty()) return res;
    res.ok = true;
    res.id = newId;
    res.search = kKeepSearch;
    return res;
}

}  // namespace registers
