/*
 * Keeps the phone-number register and adds whole number ranges. phonesDef ties the two search
 * boxes, the list statement and the editor's load and save into one definition. savePhone refuses
 * a number that another row already has, both by a lookup and through the unique key at write
 * time. insertPhoneRange checks the range bounds, asks before a large range, and hands the numbers
 * to writePhoneRange. writePhoneRange writes them in one unit, in chunks of up to kChunk numbers,
 * skipping those already stored. phonePickRefusal tells a picker whether a number still belongs to
 * a subscriber.
 */
#include "registers/phones.h"

#include <algorithm>
#include <set>

#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "ui/notifier.h"

namespace registers {

namespace {

bool allDigits(const std::string& s) {
    // The empty string does not count as all digits, so a blank bound fails here too.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Statements of at most this many numbers each.
constexpr size_t kChunk = 1000;

// A failed statement's own message (never empty, so it always stops the unit).
std::string failureOf(const data::QueryResult& r) {
    return r.Error().empty() ? std::string("adatbázis hiba") : r.Error();
}

}  // namespace

std::string phoneListStatement(const std::string& number, const std::string& subscriber) {
    // Without the subs table, the name column is a constant empty string and no join is made.
    const bool subs = tableExists("subs");
    data::Stmt s(subs ? "Select phones.id, phones.telszam, subs.name, phones.szamhordoz, "
                        "phones.status From phones Left JOIN subs ON (phones.sub_id = subs.id) "
                      : "Select phones.id, phones.telszam, '' AS name, phones.szamhordoz, "
                        "phones.status From phones ");
    // Both the number and the subscriber name match as prefixes of their trimmed text.
    s.add("WHERE phones.telszam LIKE ?", startsWith(tlv::trim(number)));
    std::string who = tlv::trim(subscriber);
    if (!who.empty()) {
        if (subs)
            s.add(" AND subs.name LIKE ?", startsWith(who));
        else
            s.add(" AND 1=0");  // no subscribers yet: no number has a name
    }
    s.add(" order by telszam");
    return s.str();
}

RegisterDef phonesDef() {
    RegisterDef d;
    d.form = "Tel";
    d.title = "Telefonszámok";
    d.width = 700;
    d.height = 520;
    d.table = "phones";
    d.columns = {{"Id", 70, ui::GridAlign::Right},
                 {"Telefonszám", 100},
                 {"Ügyfél", 250},
                 {"Hozott", 60},
                 {"Státusz", 60}};
    d.searchLabel = "Keres: ";
    d.searchBoxes = 2;
    d.statement = [](const Filter& f) {
        // When the filter has no second search box, the subscriber filter is empty.
        return phoneListStatement(f.texts.at(0), f.texts.size() > 1 ? f.texts[1] : "");
    };
    d.pickerMessage = "Válassz telefonszámot";
    d.browseTable = "phones";
    d.fields = {{"id", "Id", FieldKind::ReadOnly},
                {"telszam", "Telefonszám", FieldKind::Digits, 9},
                {"szamhordoz", "Hozott szám (I/N)", FieldKind::Check}};
    d.load = loadPhone;
    d.save = savePhone;
    return d;
}

Record loadPhone(const std::string& id) {
    Record rec = {{"id", ""}, {"telszam", ""}, {"szamhordoz", "0"}};
    if (id.empty()) return rec;
    data::QueryResult r =
        data::SQL(data::sqlf("SELECT id, telszam, szamhordoz FROM phones WHERE id = ?", id));
    if (r.NetErr() || r.LastRec() == 0) return {};
    rec["id"] = std::to_string(r.FieldGet("id").toInt());
    rec["telszam"] = data::HU_WIN(r.FieldGet("telszam"));
    // A stored "I" becomes the checked editor value "1"; any other value leaves the box unchecked.
    rec["szamhordoz"] = data::HU_WIN(r.FieldGet("szamhordoz")) == "I" ? "1" : "0";
    return rec;
}

SaveResult savePhone(const std::string& id, Record& rec) {
    SaveResult res;
    std::string number = ui::recordText(rec, "telszam");
    if (number.empty()) {
        ui::info("Adjál meg telefonszámot!");
        return res;
    }
    bool insert = id.empty();
    // Unique on edit as on insert: another row with the same number is refused.
    if (data::SQLKERES("phones", data::sqlf("Telszam = ? AND id <> ?", number,
                                            insert ? 0LL : std::atoll(id.c_str())))) {
        ui::info("A szám már létezik!");
        return res;
    }
    data::Pairs p = {{"telszam", number},
                     {"szamhordoz", std::string(ui::recordText(rec, "szamhordoz") == "1" ? "I" : "N")}};
    // Two clerks saving the same number at once: the unique key lets one through.
    std::string newId = writeRecord(insert, "phones", p, id, "id", "A szám már létezik!");
    if (newId.empty()) return res;
    res.ok = true;
    res.id = newId;
    res.search = number;
    return res;
}

namespace {

// The range in one unit, in chunks; existing numbers are skipped. Returns "" or the failing
// statement's own message (the unit is rolled back by then, unless its outcome is unknown).
std::string writePhoneRange(long long from, long long to, long long& inserted) {
    return data::runUnit([&]() -> std::string {
        inserted = 0;  // set on every run: a refused run starts again
        for (long long first = from; first <= to; first += kChunk) {
            // Example: from 100 to 2599 gives the chunks 100–1099, 1100–2099 and 2100–2599; the
            // last chunk is cut at `to`.
            long long last = std::min(to, first + static_cast<long long>(kChunk) - 1);
            // The numbers of this chunk that exist already are skipped.
            std::string in;
            // The numbers are quoted, as in '100','101', so they compare as text with telszam.
            for (long long n = first; n <= last; ++n)
                in += (n == first ? "'" : ",'") + std::to_string(n) + "'";
            data::QueryResult have =
                data::SQL("SELECT telszam FROM phones WHERE telszam IN (" + in + ")");
            if (have.NetErr()) return failureOf(have);
            std::set<std::string> existing;
            for (const data::Row& row : have.rows()) existing.insert(data::HU_WIN(row.FieldGet(1)));
            std::string values;
            long long rows = 0;
            for (long long n = first; n <= last; ++n) {
                std::string num = std::to_string(n);
                if (existing.count(num)) continue;
                // Each new number is stored with szamhordoz 'N', meaning it was not brought over.
                values += (rows ? ",('" : "('") + num + "','N')";
                ++rows;
            }
            // A chunk whose numbers all exist writes nothing, and the loop goes on to the next
            // chunk.
            if (rows == 0) continue;
            data::QueryResult ins =
                data::SQL("INSERT INTO phones (telszam, szamhordoz) VALUES " + values);
            if (ins.NetErr()) {
                // A duplicate key here means another workstation stored some of these numbers
                // after the check above; the unit ends with its own message.
                if (ins.errorNumber() == kDuplicateKey)
                    return "közben egy másik munkaállomás is felvett számokat ebből a "
                           "tartományból. Semmi sem került mentésre; indítsa újra, a meglévő "
                           "számokat a program kihagyja.";
                return failureOf(ins);
            }
            inserted += rows;
        }
        return "";
    });
}

}  // namespace

long long insertPhoneRange(const std::string& startText, const std::string& endText) {
    std::string a = tlv::trim(startText), b = tlv::trim(endText);
    if (a.empty()) {
        ui::info("Töltse ki a kezdőértéket !", "HIBA");
        return -1;
    }
    if (b.empty()) {
        ui::info("Töltse ki a záróértéket !", "HIBA");
        return -1;
    }
    // Allowing at most nine digits keeps every bound far inside long long, so stoll cannot
    // overflow.
    if (!allDigits(a) || !allDigits(b) || a.size() > 9 || b.size() > 9) {
        ui::info("A tartomány határai legfeljebb 9 számjegyből állhatnak!", "HIBA");
        return -1;
    }
    long long from = std::stoll(a), to = std::stoll(b);
    if (to < from) {
        ui::info("A tartomány vége nem lehet kisebb a kezdeténél!", "HIBA");
        return -1;
    }
    // Example: 100 to 2599 gives 2500 numbers. Above kRangeAskAbove the clerk must confirm first,
    // and a no returns -1 with nothing written.
    long long count = to - from + 1;
    if (count > kRangeAskAbove && !ui::ask("A tartomány " + std::to_string(count) +
                                           " telefonszámot tartalmaz. Biztosan felveszed mindet?"))
        return -1;

    long long inserted = 0;
    std::string failure = writePhoneRange(from, to, inserted);
    // The unknown-outcome text is checked before any other failure, because the numbers may or may
    // not have been stored.
    if (failure == data::kUnitUnknownOutcomeText) {
        // Running it again is harmless (stored numbers are skipped), but look first.
        ui::error("A tartomány felvétele közben megszakadt a kapcsolat.\n" + failure);
        return -1;
    }
    if (!failure.empty()) {
        // Told only now: the unit has been rolled back by then.
        ui::error("Nem sikerült a tartomány felvétele: " + failure);
        return -1;
    }
    ui::info("Feladat végrehajtva!");
    // The count leaves out skipped numbers, so 0 means every number in the range existed already.
    return inserted;
}

std::string phonePickRefusal(const std::string& id) {
    data::QueryResult r = data::SQL(data::sqlf("SELECT sub_id FROM phones WHERE id = ?", id));
    // A number with a subscriber is refused. No row, or a sub_id of 0, gives an empty text, which
    // lets the pick through.
    if (r.LastRec() > 0 && r.FieldGet("sub_id").toInt() != 0)
        return "Válassz mást, ez a szám nem szabad!";
    return "";
}

}  // namespace registers
