/*
 * Loads, checks, writes and deletes service locations in provlocations, and answers the small
 * lookups other screens make about locations, packages and devices. The location editor takes its
 * fields and options from here and starts from newLocationRecord or loadLocation. HELYMENT then
 * validates the record and writes it through registers::writeRecord. HELYTOROL first counts the
 * rates, phones and invoice rows that point at the location and asks the clerk; only then does
 * deleteLocationUnit free the devices and remove the row. The subscriber lists are read in id
 * order, with "0" standing in when no subscriber id is given.
 */
#include "subscribers/locations.h"

#include "common/codepage.h"
#include "common/text.h"
#include "data/sql.h"
#include "registers/register.h"
#include "session/login.h"
#include "ui/notifier.h"

namespace subscribers {

using ui::Field;
using ui::FieldKind;
using ui::Record;

namespace {

// Returns the trimmed text of a named column of r. loadLocation uses it on its one-row result.
std::string cell(const data::QueryResult& r, const char* name) {
    return r.FieldGet(name).trimmed();
}

// A picker id counts as chosen only when, after trimming, it is neither empty nor "0". New records
// start their city and street ids at "0", so an untouched picker fails this test.
bool chosen(const std::string& id) {
    const std::string t = tlv::trim(id);
    return !t.empty() && t != "0";
}

// Expects a query whose single result column is aliased n. A read error gives -1, so callers can
// tell a failed count from a real zero.
long long count(const data::Statement& s) {
    data::QueryResult r = data::SQL(s);
    return r.NetErr() ? -1 : r.FieldGet("n").toInt();
}

// Devices still placed at the location, as "serial" lines.
std::vector<std::string> placedDevices(const std::string& id) {
    std::vector<std::string> out;
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT serial FROM digits WHERE provlocation_id = ? ORDER BY serial", id));
    // Result rows are numbered from 1 to LastRec().
    for (int i = 1; i <= r.LastRec(); ++i) out.push_back(r.GetRow(i).FieldGet("serial").trimmed());
    return out;
}

// The location and the release of its devices in one unit; "" on success, else the failing
// statement's own message or the unit's text (an unknown outcome among them).
std::string deleteLocationUnit(const std::string& id) {
    // Uses the failing statement's own error text, or a generic database-error message when the
    // result carries none.
    auto failed = [](const data::QueryResult& r) {
        return r.Error().empty() ? std::string("Adatbázis hiba.") : r.Error();
    };
    // The unit's lambda returns "" for success and any other text as the failure message. The
    // devices are freed first, and if that UPDATE fails the DELETE is never attempted.
    return data::runUnit([&]() -> std::string {
        data::QueryResult r = data::SQL(data::sqlf(
            "UPDATE digits SET provlocation_id = 0, sub_id = 0 WHERE provlocation_id = ?", id));
        if (r.NetErr()) return failed(r);
        r = data::SQL(data::sqlf("DELETE FROM provlocations WHERE id = ?", id));
        return r.NetErr() ? failed(r) : "";
    });
}

}  // namespace

std::vector<Field> locationFields() {
    // The position field is built separately so its length comes from kOszlopMax, the same limit
    // that prefillNotice and HELYMENT check.
    Field oszlop{"oszlop", "Helyr/Oszl szám", FieldKind::Text, kOszlopMax};
    return {{"name", "Név:", FieldKind::Text, 100},
            {"city_text", "Település", FieldKind::Picker, 0, {}, "Települések"},
            {"street_name", "Utca", FieldKind::Picker, 0, {}, "Utcák"},
            {"hsz", "Házszám", FieldKind::Text, 10},
            oszlop};
}

ui::EditorOptions locationEditorOptions() {
    ui::EditorOptions o;
    o.form = "WHely";
    o.okText = "Mentem";
    o.focus = "name";
    return o;
}

std::string locationStatusText(bool isNew) {
    return std::string("     ") + (isNew ? "Új felvitel" : "Módosítás");
}

std::string prefillNotice(const LocationPrefill& p) {
    const std::string detail = tlv::trim(p.detail);
    // Length is counted in UTF-8 characters, not bytes, so an accented letter counts once. With
    // kOszlopMax 14, a 14-character detail returns "" and a 15-character one returns the notice.
    if (tlv::utf8Length(detail) <= static_cast<size_t>(kOszlopMax)) return "";
    return "Az előfizető címkiegészítése (" + detail + ") hosszabb " + std::to_string(kOszlopMax) +
           " karakternél, a \"Helyr/Oszl szám\" mezőbe csak az eleje fért be. Kérem "
           "ellenőrizze, és írja be röviden!";
}

Record newLocationRecord(const LocationPrefill* p) {
    // Ids start as "0" so that chosen() treats an empty picker as not chosen. sub_id starts empty,
    // so HELYMENT falls back to the current subscriber.
    Record r = {{"name", ""},        {"city_id", "0"}, {"city_text", ""}, {"street_id", "0"},
                {"street_name", ""}, {"hsz", ""},      {"oszlop", ""},    {"sub_id", ""}};
    if (!p) return r;
    // A subId of zero or less leaves sub_id empty, which HELYMENT then replaces with the current
    // subscriber.
    r["sub_id"] = p->subId > 0 ? std::to_string(p->subId) : "";
    r["name"] = p->name;
    // An empty prefill id becomes "0", keeping the same "not chosen" form as an empty record.
    r["city_id"] = p->cityId.empty() ? "0" : p->cityId;
    r["city_text"] = p->cityText;
    r["street_id"] = p->streetId.empty() ? "0" : p->streetId;
    r["street_name"] = p->streetName;
    r["hsz"] = p->hazszam;
    // The whole detail goes into the record even when it is longer than kOszlopMax; HELYMENT
    // refuses to save until it is shortened.
    r["oszlop"] = p->detail;
    return r;
}

Record loadLocation(const std::string& id) {
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT provlocations.provname, provlocations.city_id, provlocations.street_id, "
        "provlocations.hsz, provlocations.oszlop, provlocations.sub_id, "
        "cities.irsz, cities.name AS city_name, streets.name AS street_name "
        "FROM provlocations LEFT JOIN cities ON provlocations.city_id = cities.id "
        "LEFT JOIN streets ON provlocations.street_id = streets.id "
        "WHERE provlocations.id = ?",
        id));
    // A read error and a missing row both give an empty record.
    if (r.NetErr() || r.LastRec() == 0) return {};
    // Ids are passed through toInt and written back as plain digits. The town text is "irsz name"
    // trimmed, so a missing postcode leaves no leading space.
    return {{"name", cell(r, "provname")},
            {"city_id", std::to_string(r.FieldGet("city_id").toInt())},
            {"city_text", tlv::trim(cell(r, "irsz") + " " + cell(r, "city_name"))},
            {"street_id", std::to_string(r.FieldGet("street_id").toInt())},
            {"street_name", cell(r, "street_name")},
            {"hsz", cell(r, "hsz")},
            {"oszlop", cell(r, "oszlop")},
            {"sub_id", std::to_string(r.FieldGet("sub_id").toInt())}};
}

ui::SaveResult HELYMENT(const std::string& id, Record& rec) {
    ui::SaveResult res;
    // Checks run in this order: town, street, house number, position length, then owner. The first
    // failure is shown and returns with ok false, which keeps the editor open.
    if (!chosen(rec["city_id"])) {
        ui::error("Válassz települést!", "!");
        return res;
    }
    if (!chosen(rec["street_id"])) {
        ui::error("Válassz utcát!", "Hiba");
        return res;
    }
    if (tlv::trim(rec["hsz"]).empty()) {
        ui::error("Töltsd ki a házszámot!", "!");
        return res;
    }
    if (tlv::utf8Length(tlv::trim(rec["oszlop"])) > static_cast<size_t>(kOszlopMax)) {
        ui::error(
            "A \"Helyr/Oszl szám\" legfeljebb " + std::to_string(kOszlopMax) + " karakter lehet!",
            "!");
        return res;
    }
    // The owner: the subscriber the editor was opened for, else the current one.
    std::string sub = tlv::trim(rec["sub_id"]);
    // For example, a record opened from a prefill with subId 0 has an empty sub_id here, so the
    // location goes to the desk's current subscriber.
    if (!chosen(sub)) sub = currentSubscriber();
    if (!chosen(sub)) {
        ui::info("Válaszd ki az ügyfelet!", "!");
        return res;
    }
    // Write permission is checked only after every field check has passed.
    if (!mayWrite()) return res;
    // An empty id inserts a new row; any other id updates that row.
    const bool insert = tlv::trim(id).empty();
    data::Pairs p = {{"sub_id", data::Value(sub)},
                     {"provname", data::Value(rec["name"])},
                     {"city_id", data::Value(tlv::trim(rec["city_id"]))},
                     {"street_id", data::Value(tlv::trim(rec["street_id"]))},
                     {"hsz", data::Value(rec["hsz"])},
                     {"oszlop", data::Value(rec["oszlop"])}};
    // writeRecord gives back the saved row's id, or "" on failure. After an insert this is the new
    // id, returned to the caller in res.id.
    std::string saved = registers::writeRecord(insert, "provlocations", p, id);
    if (saved.empty()) return res;
    res.ok = true;
    res.id = saved;
    return res;
}

bool HELYTOROL(const std::string& id, const std::string& itemText) {
    if (!chosen(id)) {
        ui::info("Válassszon helyet!");
        return false;
    }
    // Each count is -1 on a read error; see count().
    const long long items = count(data::sqlf(
        "SELECT COUNT(*) AS n FROM rates WHERE provlocation_id = ?", id));
    const long long numbers = count(data::sqlf(
        "SELECT COUNT(*) AS n FROM phones WHERE provlocation_id = ?", id));
    // Invoice lines and telephone charges keep pointing at the location they billed.
    const long long billed = count(data::sqlf(
        "SELECT (SELECT COUNT(*) FROM invoices WHERE provlocation_id = ?) + "
        "(SELECT COUNT(*) FROM invoices_archive WHERE provlocation_id = ?) + "
        "(SELECT COUNT(*) FROM nf_invoices WHERE provlocation_id = ?) AS n",
        id, id, id));
    // A count that could not be read blocks the delete instead of being taken as zero.
    if (items < 0 || numbers < 0 || billed < 0) {
        ui::error("A szolgáltatási hely adatai nem olvashatók, a hely nem törölhető.");
        return false;
    }
    // Refusals come in order: attached fee items or numbers first, then billing history. Only a
    // location with all three counts at zero reaches the question.
    if (items != 0 || numbers != 0) {
        ui::error("Nem törölheti, mert van hozzárendelve szolgáltatás!", "Hiba");
        return false;
    }
    if (billed != 0) {
        ui::error("Nem törölheti, mert a helyhez számlatétel vagy telefonforgalom tartozik!",
                  "Hiba");
        return false;
    }
    // The clerk confirms the delete itself first, and then, if any devices are placed there,
    // confirms their release as well.
    if (!ui::ask("Biztosan törli a [" + itemText + "] helyet ?")) return false;
    // Devices are never left pointing at a location that is gone: they become free.
    const std::vector<std::string> devices = placedDevices(id);
    if (!devices.empty()) {
        std::string list;
        // Joins the serials with ", " and no separator before the first, e.g. "A1, B2".
        for (const std::string& d : devices) list += (list.empty() ? "" : ", ") + d;
        if (!ui::ask("A helyen eszközök vannak: " + list +
                     ".\r\nA törlés után szabadok lesznek. Folytatja?"))
            return false;
    }
    if (!mayWrite()) return false;
    const std::string err = deleteLocationUnit(id);
    // The unit's unknown-outcome text is matched first so that a broken connection gets its own
    // message; any other non-empty text is a plain failure.
    if (err == data::kUnitUnknownOutcomeText) {
        ui::error("A hely törlése közben megszakadt a kapcsolat.\n" + err);
        return false;
    }
    if (!err.empty()) {
        ui::error("Sikertelen törlés!\n" + err);
        return false;
    }
    return true;
}

LocationList HELYFELGYUJT(const std::string& subId) {
    LocationList out;
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT provlocations.id AS Helykod, cities.name AS Varos, streets.name AS Utca, "
        "provlocations.hsz AS Hsz FROM provlocations "
        "LEFT JOIN cities ON provlocations.city_id = cities.id "
        "LEFT JOIN streets ON provlocations.street_id = streets.id "
        "WHERE provlocations.sub_id = ? ORDER BY provlocations.id",
        subId.empty() ? std::string("0") : subId));
    // A read error here is shown and then ends the session through LOGOUT; the empty list is still
    // returned.
    if (r.NetErr()) {
        ui::error("DijFel Szolg hely SQL hiba: " + r.Error());
        session::LOGOUT();
        return out;
    }
    for (int i = 1; i <= r.LastRec(); ++i) {
        data::Row row = r.GetRow(i);
        out.ids.push_back(std::to_string(row.FieldGet("Helykod").toInt()));
        out.labels.push_back(row.FieldGet("Varos").trimmed() + ", " +
                             row.FieldGet("Utca").trimmed() + " " + row.FieldGet("Hsz").trimmed());
    }
    return out;
}

std::vector<std::string> HELYKOD(const std::string& subId) {
    std::vector<std::string> out;
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT id FROM provlocations WHERE sub_id = ? ORDER BY id", subId.empty() ? "0" : subId));
    for (int i = 1; i <= r.LastRec(); ++i) out.push_back(std::to_string(r.GetRow(i).FieldGet("id").toInt()));
    return out;
}

bool HADIGICSOMAG(const std::string& productId) {
    // Needs product group 9 and a non-blank ext_package. A failed count gives -1, so a read error
    // answers false.
    return count(data::sqlf("SELECT COUNT(*) AS n FROM products WHERE id = ? AND csoport = 9 "
                            "AND TRIM(ext_package) <> ''",
                            productId)) > 0;
}

int DIGIT_CSOPORT(const std::string& serial) {
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT digit_type_id FROM digits WHERE serial = ? ORDER BY id DESC LIMIT 1", serial));
    if (r.NetErr() || r.LastRec() == 0) return 0;
    return static_cast<int>(r.FieldGet("digit_type_id").toInt());
}

}  // namespace subscribers
