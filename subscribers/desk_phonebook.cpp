/*
 * Builds the data sheet's phone book from two sources: the subscriber's own active numbers from
 * the phones table of the main database, and the contact numbers in the phonebooks table of the
 * ticketing database. Own rows come first, newest installation first, and contact rows follow only
 * while ticketingAvailable() reports the link usable. phoneFieldsOf splits a selected row's full
 * number back into edit fields. savePhone and deletePhone write to the ticketing database only
 * after the number passes checkedPhone and the link answers. A read error is logged to
 * sql_func.log and keeps whatever rows were already gathered.
 */
#include "subscribers/desk_phonebook.h"

#include "common/logs.h"
#include "common/text.h"
#include "data/sql.h"
#include "subscribers/desk.h"
#include "ui/notifier.h"

namespace subscribers {

const char* const kPhoneRefusal =
    "NINCS MENTVE!\rHibás a megadott telefonszám túl rövid vagy érvénytelen karaktereket "
    "tartalmaz!\rA telefonszám csak számokat tartalmazhat!";
const char* const kPhoneRefusalTitle = "NINCS MENTVE!!";

namespace {

// Characters from..to of s, 1-based and inclusive (shorter when s ends before).
std::string chars(const std::string& s, size_t from, size_t to) {
    // The positions are 1-based, and substr clamps the length, so a string that ends early gives a
    // shorter piece: chars("+3672", 4, 5) is "72", and chars("+367", 4, 5) is "7".
    if (from > s.size()) return "";
    return s.substr(from - 1, to - from + 1);
}

std::string dottedDate(const data::Value& v) {
    const tlv::Date d = v.toDate();
    // An empty date gives "" rather than a lone dot.
    return d.empty() ? "" : d.text() + ".";
}

}  // namespace

std::string phoneBookNumber(const std::string& phone) {
    const std::string p = tlv::trim(phone);
    if (p.empty() || p[0] != '+') return "  HIBÁS: " + p;
    // The eleven-character form is "+36" plus eight digits. For "+3672123456", characters 4–5 are
    // "72", 6–8 are "123" and 9–11 are "456".
    if (p.rfind("+36", 0) == 0 && p.size() == 11)
        return "  " + chars(p, 4, 5) + "/" + chars(p, 6, 8) + "-" + chars(p, 9, 11);
    // Only characters 4 to 12 are shown, as 2/3/2/2 digits. "+36201234567" becomes "20/123-45-67".
    if (p.rfind("+36", 0) == 0 && p.size() > 11)
        return "  " + chars(p, 4, 5) + "/" + chars(p, 6, 8) + "-" + chars(p, 9, 10) + "-" +
               chars(p, 11, 12);
    return "  " + p;
}

std::string ownNumber(const std::string& telszam) {
    const std::string t = tlv::trim(telszam);
    return "  " + chars(t, 1, 2) + "/" + chars(t, 3, 5) + "-" + chars(t, 6, 8);
}

std::vector<PhoneBookRow> phoneBookRows(const std::string& subId) {
    std::vector<PhoneBookRow> out;
    // A non-numeric id returns an empty list before std::stoll could throw. isWholeNumber accepts
    // "-1", so kNoSubscriberId queries normally and matches nothing.
    if (!isWholeNumber(subId)) return out;
    data::QueryResult own = data::SQL(data::sqlf(
        "SELECT id, telszam, beszerelve, netfone_package FROM phones "
        "WHERE sub_id = ? AND status > 0 ORDER BY beszerelve DESC, id DESC",
        std::stoll(subId)));
    // A failed own-number read still goes on to the contacts.
    if (own.NetErr()) {
        tlv::SQLLOG("Pult.Adatlap_fill() - " + own.Error(), "sql_func.log");
    } else {
        for (const data::Row& r : own.rows()) {
            PhoneBookRow row;
            row.id = std::to_string(r.FieldGet("id").toInt());
            row.shown = ownNumber(r.FieldGet("telszam").trimmed());
            row.name = "* P.Sat tel.";
            row.date = dottedDate(r.FieldGet("beszerelve"));
            row.note = r.FieldGet("netfone_package").trimmed();
            // The "+36" prefix is added so that phoneFieldsOf can split an own number the same way
            // as a contact number.
            row.full = "+36" + r.FieldGet("telszam").trimmed();
            row.own = true;
            out.push_back(row);
        }
    }
    if (!ticketingAvailable()) return out;
    data::QueryResult book = data::SQL_TICKET(data::sqlf(
        "SELECT id, phone, Name, date FROM phonebooks WHERE customer_id = ? "
        "ORDER BY lastcall DESC, date DESC",
        std::stoll(subId)));
    if (book.NetErr()) {
        tlv::SQLLOG("Pult.Adatlap_fill() - " + book.Error(), "sql_func.log");
        return out;
    }
    for (const data::Row& r : book.rows()) {
        PhoneBookRow row;
        row.id = std::to_string(r.FieldGet("id").toInt());
        row.shown = phoneBookNumber(r.FieldGet("phone").trimmed());
        row.name = r.FieldGet("Name").trimmed();
        row.date = dottedDate(r.FieldGet("date"));
        row.full = r.FieldGet("phone").trimmed();
        out.push_back(row);
    }
    return out;
}

// The split uses fixed positions. "+36201234567" gives country "36", area "20" and number
// "1234567".
PhoneFields phoneFieldsOf(const PhoneBookRow& row) {
    PhoneFields f;
    f.country = chars(row.full, 2, 3);
    f.area = chars(row.full, 4, 5);
    f.number = row.full.size() >= 6 ? row.full.substr(5) : "";
    f.name = row.name;
    return f;
}

std::string checkedPhone(const PhoneFields& f) {
    const std::string phone =
        "+" + tlv::trim(f.country) + tlv::trim(f.area) + tlv::trim(f.number);
    // The length counts the "+", so "+" + "36" + "72" + "123456" is the shortest accepted number.
    // Every character after the "+" must be a digit.
    bool ok = phone.size() >= 11;
    for (size_t i = 1; i < phone.size(); ++i)
        if (phone[i] < '0' || phone[i] > '9') ok = false;
    if (!ok) {
        ui::info(kPhoneRefusal, kPhoneRefusalTitle);
        return "";
    }
    return phone;
}

bool savePhone(const std::string& id, const std::string& subId, const PhoneFields& f) {
    const std::string phone = checkedPhone(f);
    if (phone.empty()) return false;
    // The number is checked first, so the refusal is shown even when no subscriber is selected.
    // kNoSubscriberId passes isWholeNumber, so it is rejected separately.
    if (!isWholeNumber(subId) || subId == kNoSubscriberId) return false;
    if (!ticketingAvailable()) {
        ui::info("A ticketing adatbázis most nem érhető el, a telefonszám nincs mentve.",
                 kPhoneRefusalTitle);
        return false;
    }
    // With an empty id, a row is inserted and stamped with the current date and time. Otherwise
    // only the phone and name change and the stored date is kept.
    data::QueryResult r =
        id.empty()
            ? data::SQL_TICKET(data::sqlf(
                  "INSERT INTO phonebooks (customer_id, phone, Name, date) VALUES (?, ?, ?, ?)",
                  std::stoll(subId), phone, tlv::trim(f.name), data::DATETIME()))
            : data::SQL_TICKET(
                  data::sqlf("UPDATE phonebooks SET phone = ?, Name = ? WHERE id = ?", phone,
                             tlv::trim(f.name), id));
    if (r.NetErr()) {
        ui::error("Adatlap_fill() SQL hiba: " + r.Error());
        return false;
    }
    return true;
}

bool deletePhone(const std::string& id) {
    if (id.empty()) {
        ui::info("Kérlek válassz telefonszámot!");
        return false;
    }
    if (!ui::ask("Valóban törölni szeretnéd a telefonszámot?", "Kérdés:")) return false;
    // The clerk has already confirmed. An unusable link returns false without another message.
    if (!ticketingAvailable()) return false;
    data::QueryResult r = data::SQL_TICKET(data::sqlf("DELETE FROM phonebooks WHERE id = ?", id));
    if (r.NetErr()) {
        ui::error("Adatlap_fill() SQL hiba: " + r.Error());
        return false;
    }
    // An id that matched no row also returns false.
    return r.affectedRows() > 0;
}

}  // namespace subscribers
