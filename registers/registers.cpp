/*
 * Defines the smaller registers (towns, streets, banks, box types and street types), each as a
 * list statement with a starts-with or contains search, a loader and a saver of a Record keyed by
 * lower-case column names, and a RegisterDef wiring them together for the register windows.
 * Loaders give a prefilled record for a new row and otherwise read one row through readRecord.
 * Savers check required fields, write through writeRecord (banks with their own statement) and
 * return a SaveResult whose search, for streets and banks, is the first letter of the saved name.
 * Street types are listed in their own grid with Választ and Töröl cells and saved or deleted one
 * at a time.
 */
#include "registers/registers.h"

#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "registers/code_lists.h"
#include "ui/notifier.h"

namespace registers {

namespace {

using data::Value;
using ui::GridAlign;

// The row of `statement` as a record of trimmed texts keyed by lower-case column names.
Record readRecord(const std::string& statement) {
    Record rec;
    data::QueryResult r = data::SQL(statement);
    // A failed query or no row gives an empty record; numbers keep the server's decimal text here,
    // unlike plainNumber in the product list.
    if (r.NetErr() || r.LastRec() == 0) return rec;
    data::Row row = r.GetRow(1);
    for (int c = 1; c <= r.FCount(); ++c) {
        std::string name = r.FieldName(c);
        // Lower-casing lets "Name" and "BankUgiro" from the banks query match the field keys name
        // and bankugiro.
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        Value v = row.FieldGet(c);
        rec[name] = v.isNumber() ? v.decimal() : data::HU_WIN(v);
    }
    return rec;
}

// A default-constructed SaveResult, the failure answer of every saver here.
SaveResult failed() {
    return {};
}

// A successful result for row id; the search defaults to kKeepSearch, which leaves the list's
// search unchanged.
SaveResult saved(const std::string& id, std::string search = kKeepSearch) {
    SaveResult s;
    s.ok = true;
    s.id = id;
    s.search = std::move(search);
    return s;
}

}  // namespace

std::string firstLetter(const std::string& text) {
    std::string t = tlv::trim(text);
    if (t.empty()) return "";
    // Takes the whole first UTF-8 character: continuation bytes (10xxxxxx) are added to it, so "
    // Ábel" gives both bytes of "Á", not half of it.
    size_t n = 1;
    while (n < t.size() && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) ++n;
    return t.substr(0, n);
}

// ---------------------------------------------------------------------------------------
// Towns

std::string townListStatement(const std::string& search) {
    // Names that start with the search text, ordered by name; an empty search lists every town.
    return data::sqlf(
        "SELECT id AS Id, name AS Nev, irsz AS Irsz, phone_area AS Korzet FROM cities "
        "WHERE name LIKE ? ORDER BY name",
        startsWith(search));
}

Record loadTown(const std::string& id) {
    if (id.empty())
        return {{"id", ""}, {"name", ""}, {"irsz", ""}, {"phone_area", ""}, {"delivery", ""}};
    return readRecord(
        data::sqlf("SELECT id, name, irsz, phone_area, delivery FROM cities WHERE id = ?", id));
}

SaveResult saveTown(const std::string& id, Record& rec) {
    if (ui::recordText(rec, "name").empty()) {
        ui::info("Add meg a település nevét!");
        return failed();
    }
    // The delivery mode is required and reported with an error box, unlike the name.
    if (ui::recordText(rec, "delivery").empty()) {
        ui::error("Kérlek válassz jellemző kézbesítési módot!");
        return failed();
    }
    data::Pairs p = {{"name", ui::recordText(rec, "name")},
                     {"irsz", ui::recordText(rec, "irsz")},
                     {"Phone_area", ui::recordText(rec, "phone_area")},
                     {"delivery", ui::recordText(rec, "delivery")}};
    // An empty id inserts a new town; writeRecord has shown any failure.
    std::string newId = writeRecord(id.empty(), "cities", p, id);
    if (newId.empty()) return failed();
    return saved(newId);
}

RegisterDef townsDef() {
    RegisterDef d;
    d.form = "Falu";
    d.title = "Települések";
    d.width = 510;
    d.height = 520;
    d.table = "cities";
    d.nameColumn = 2;
    d.columns = {{"Id", 70, GridAlign::Right}, {"Név", 230}, {"Irányítószám", 90}, {"Körzet", 60}};
    d.searchLabel = "Névre keres: ";
    // The list reads the first search box's text.
    d.statement = [](const Filter& f) { return townListStatement(f.texts.at(0)); };
    d.pickerMessage = "Válassz települést";
    d.fields = {{"id", "Id", FieldKind::ReadOnly},
                {"name", "Település neve", FieldKind::Text, 30},
                {"irsz", "Irányítószám", FieldKind::Digits, 4},
                {"phone_area", "Körzet", FieldKind::Digits, 2},
                {"delivery", "Jell.kézbesít.:", FieldKind::Choice, 0, tlv::S().KEZBESITES,
                 "Kézbesítési mód"}};
    d.load = loadTown;
    d.save = saveTown;
    return d;
}

// ---------------------------------------------------------------------------------------
// Streets

std::string streetListStatement(const std::string& search) {
    return data::sqlf(
        "SELECT id AS Id, kozterulet_neve, kozterulet_tipusa FROM streets "
        "WHERE kozterulet_neve LIKE ? ORDER BY kozterulet_neve",
        startsWith(search));
}

std::vector<std::string> streetTypeNames() {
    std::vector<std::string> out;
    data::QueryResult r = data::SQL("SELECT ktnev FROM koztertip ORDER BY ktnev");
    for (const data::Row& row : r.rows()) out.push_back(data::HU_WIN(row.FieldGet(1)));
    return out;
}

Record loadStreet(const std::string& id) {
    Record rec;
    if (id.empty())
        rec = {{"id", ""}, {"kozterulet_neve", ""}, {"kozterulet_tipusa", ""}};
    else
        rec = readRecord(data::sqlf(
            "SELECT id, kozterulet_neve, kozterulet_tipusa FROM streets WHERE id = ?", id));
    // The stored type selected, else the first type.
    std::vector<std::string> types = streetTypeNames();
    // A stored type missing from koztertip, and the empty type of a new street, is replaced by the
    // first type name in alphabetical order; with no types at all the record is left as read.
    if (!types.empty() &&
        std::find(types.begin(), types.end(), rec["kozterulet_tipusa"]) == types.end())
        rec["kozterulet_tipusa"] = types.front();
    return rec;
}

SaveResult saveStreet(const std::string& id, Record& rec) {
    std::string name = ui::recordText(rec, "kozterulet_neve"), type = ui::recordText(rec, "kozterulet_tipusa");
    if (name.empty()) {
        ui::info("A nevet ki kell tölteni!");
        return failed();
    }
    // The name column holds the full street name: "Petőfi" with type "utca" is stored as "Petőfi
    // utca", and the name alone when no type was chosen.
    data::Pairs p = {{"name", type.empty() ? name : name + " " + type},
                     {"kozterulet_neve", name},
                     {"kozterulet_tipusa", type}};
    std::string newId = writeRecord(id.empty(), "streets", p, id);
    if (newId.empty()) return failed();
    // The list is then searched by the saved name's first letter, so the new or changed street
    // stays in view.
    return saved(newId, firstLetter(name));
}

bool ensureMainConnection() {
    data::Connection& c = data::OSERVER();
    // An open connection that answers a ping is reused; otherwise the server is connected again,
    // and the database is selected only when that succeeded.
    if (c.isOpen() && c.ping()) return true;
    return data::SQL_CONNECT() && data::SQL_DATABASE_CONNECT();
}

RegisterDef streetsDef() {
    RegisterDef d;
    d.form = "Utca";
    d.title = "Utcanevek";
    d.width = 500;
    d.height = 520;
    d.table = "streets";
    d.columns = {{"Id", 70, GridAlign::Right}, {"Név", 250}, {"Típus", 120}};
    d.searchLabel = "Névre keres: ";
    d.statement = [](const Filter& f) { return streetListStatement(f.texts.at(0)); };
    d.pickerMessage = "Válassz utcát";
    d.fields = {{"id", "Id", FieldKind::ReadOnly},
                {"kozterulet_neve", "Utca neve", FieldKind::Text, 30},
                {"kozterulet_tipusa", "Közt. típusa", FieldKind::Combo, 0, streetTypeNames()}};
    d.load = loadStreet;
    d.save = saveStreet;
    return d;
}

// ---------------------------------------------------------------------------------------
// Banks

std::string bankListStatement(const std::string& search) {
    // At most 1000 banks are listed, in name order.
    return data::sqlf(
        "SELECT Id, Name, Bankszla, BankUgiro FROM banks WHERE Name LIKE ? ORDER BY Name "
        "LIMIT 1000",
        startsWith(search));
}

Record loadBank(const std::string& id) {
    if (id.empty()) return {{"id", ""}, {"name", ""}, {"bankszla", ""}, {"bankugiro", ""}};
    return readRecord(
        data::sqlf("SELECT Id, Name, Bankszla, BankUgiro FROM banks WHERE Id = ?", id));
}

SaveResult saveBank(const std::string& id, Record& rec) {
    std::string name = ui::recordText(rec, "name"), account = ui::recordText(rec, "bankszla"),
                code = ui::recordText(rec, "bankugiro");
    bool insert = id.empty();
    // Banks are written with their own INSERT or UPDATE rather than writeRecord, so values are
    // bound as recordText returns them and every failure shows the server's message.
    std::string sql =
        insert ? data::sqlf("INSERT INTO banks (Name, Bankszla, BankUgiro) VALUES (?, ?, ?)", name,
                            account, code)
               : data::sqlf("UPDATE banks SET Name = ?, BankSzla = ?, BankUgiro = ? WHERE Id = ?",
                            name, account, code, id);
    data::QueryResult r = data::SQL(sql);
    if (r.NetErr()) {
        ui::error("Sikertelen mentés!\n" + r.Error());
        return failed();
    }
    SaveResult s;
    s.ok = true;
    // An insert takes the id reported for the new row, an update keeps the given one.
    s.id = insert ? std::to_string(r.insertId()) : id;
    // The list is then searched by the bank name's first letter.
    s.search = firstLetter(name);
    return s;
}

RegisterDef banksDef() {
    RegisterDef d;
    d.form = "Bank";
    d.title = "Pénzintézetek";
    d.width = 600;
    d.height = 520;
    d.table = "banks";
    d.columns = {{"Id", 70, GridAlign::Right}, {"Név", 230}, {"Bankszla", 150}, {"Ugiro kód", 110}};
    d.searchLabel = "Névre keres: ";
    d.statement = [](const Filter& f) { return bankListStatement(f.texts.at(0)); };
    d.pickerMessage = "Válassz bankot";
    d.fields = {{"id", "Id", FieldKind::ReadOnly},
                {"name", "Bank neve", FieldKind::Text, 30},
                {"bankszla", "Bankszámla sz.", FieldKind::Text, 30},
                {"bankugiro", "Ugiro kód", FieldKind::Text, 10}};
    d.load = loadBank;
    d.save = saveBank;
    return d;
}

// ---------------------------------------------------------------------------------------
// Box and card types

std::string boxTypeListStatement(const std::string& search) {
    // No ORDER BY, so rows come in the order the server returns them.
    return data::sqlf(
        "SELECT id AS Id, name, `type`, rca, hdmi, scart, usb, disk, docsis, lan "
        "FROM digit_types WHERE name LIKE ?",
        startsWith(search));
}

Record loadBoxType(const std::string& id) {
    if (id.empty()) {
        Record r = {{"id", ""}, {"name", ""}, {"type", ""}};
        // A new box type has every flag at "0" and, when DIGITTYPE is not empty, its first entry
        // as the type; the code lists are loaded before that list is read.
        for (const auto& f : kBoxFlags) r[f] = "0";
        ensureCodeLists();
        if (!tlv::S().DIGITTYPE.empty()) r["type"] = tlv::S().DIGITTYPE.front();
        return r;
    }
    return readRecord(data::sqlf(
        "SELECT id, name, `type`, rca, hdmi, scart, usb, disk, docsis, lan FROM digit_types "
        "WHERE id = ?",
        id));
}

SaveResult saveBoxType(const std::string& id, Record& rec) {
    if (ui::recordText(rec, "name").empty()) {
        ui::info("Adjál meg Boxefonszámot!");
        return failed();
    }
    data::Pairs p = {{"name", ui::recordText(rec, "name")}, {"type", ui::recordText(rec, "type")}};
    // A flag is stored as "1" only when the field text is exactly "1"; anything else, empty
    // included, is stored as "0".
    for (const auto& f : kBoxFlags)
        p.emplace_back(f, std::string(ui::recordText(rec, f) == "1" ? "1" : "0"));
    std::string newId = writeRecord(id.empty(), "digit_types", p, id);
    if (newId.empty()) return failed();
    return saved(newId);
}

RegisterDef boxTypesDef() {
    ensureCodeLists();
    RegisterDef d;
    d.form = "Box";
    d.title = "Boxok";
    d.width = 740;
    d.height = 520;
    d.table = "digit_types";
    d.columns = {{"Id", 60, GridAlign::Right}, {"Név", 160}, {"Tipus", 60}};
    // The seven flag columns follow Id, Név and Tipus, in the order of the statement's rca to lan
    // columns.
    for (const char* t : {"RCA", "HDMI", "SCART", "USB", "Disk", "Docsis", "Lan"})
        d.columns.push_back({t, 60, GridAlign::Right});
    d.searchLabel = "Névre keres: ";
    d.statement = [](const Filter& f) { return boxTypeListStatement(f.texts.at(0)); };
    d.browseTable = "digit_types";
    d.newTitle = "Új téBox";
    d.fields = {{"id", "Id", FieldKind::ReadOnly},
                {"name", "Név", FieldKind::Text, 30},
                {"type", "Tipus", FieldKind::Combo, 0, tlv::S().DIGITTYPE}};
    // labels[i] names the check box of kBoxFlags[i], so the two lists must stay in the same order.
    const char* labels[] = {"RCA", "HDMI", "SCART", "USB", "DISC", "DOCSIS", "LAN"};
    for (size_t i = 0; i < kBoxFlags.size(); ++i)
        d.fields.push_back({kBoxFlags[i], labels[i], FieldKind::Check});
    d.load = loadBoxType;
    d.save = saveBoxType;
    return d;
}

// ---------------------------------------------------------------------------------------
// Street types

std::vector<ui::GridColumn> streetTypeColumns() {
    // The first and last columns hold fixed texts that serve as each row's pick and delete cells.
    return {{"Választ", 60, GridAlign::Center},
            {"Id", 60, GridAlign::Right},
            {"Megnevezés", 150},
            {"Töröl", 60, GridAlign::Center}};
}

std::string streetTypeListStatement(const std::string& search) {
    // The id is cast to text on the server; unlike the other registers, the name matches anywhere,
    // not only at its start.
    return data::sqlf("Select CAST(ktid AS CHAR) as Id, ktnev from koztertip WHERE ktnev LIKE ?",
                      contains(search));
}

void fillStreetTypes(ui::GridModel& model, const std::string& search) {
    // Every row becomes the fixed "Választ", the id, the name and the fixed "Töröl".
    fillGrid(model, streetTypeListStatement(search), [](const data::Row& row) {
        return std::vector<std::string>{"Választ", data::HU_WIN(row.FieldGet(1)),
                                        data::HU_WIN(row.FieldGet(2)), "Töröl"};
    });
    const auto& s = tlv::S();
    // Each of the four columns gets its own colour as the first of the pair, the second left
    // unset; this runs even when the fill failed and left the model empty.
    model.setColumnColors(0, {s.SZIN_PIROS, std::nullopt});
    model.setColumnColors(1, {s.SZIN_KEKES, std::nullopt});
    model.setColumnColors(2, {s.SZIN_KEKES, std::nullopt});
    model.setColumnColors(3, {s.SZIN_FEKETE, std::nullopt});
}

bool saveStreetType(const std::string& id, const std::string& name, std::string* savedId) {
    std::string n = tlv::trim(name);
    if (n.empty()) {
        ui::info("A név nem lehet üres!");
        return false;
    }
    // The row is keyed by ktid, so an update targets the row whose ktid is id; an empty id
    // inserts.
    std::string newId = writeRecord(id.empty(), "koztertip", {{"ktnev", n}}, id, "ktid");
    if (newId.empty()) return false;
    // savedId may be null when the caller does not need the new id.
    if (savedId) *savedId = newId;
    return true;
}

bool deleteStreetType(const std::string& id, const std::string& name) {
    // An empty id deletes nothing and asks nothing.
    if (tlv::trim(id).empty()) return false;
    if (!ui::ask("Törlöd: " + tlv::trim(name))) return false;
    data::QueryResult r = data::SQL(data::sqlf("DELETE FROM koztertip WHERE ktid = ?", id));
    // Failure is read from the session's LSQLERROR flag; the message comes from the query result.
    if (tlv::S().LSQLERROR) {
        ui::error("Sikertelen törlés: " + r.Error());
        return false;
    }
    return true;
}

}  // namespace registers
