/*
 * Loads, checks, saves and looks up subscriber rows, and changes their status. An editor gets its
 * form from newSubscriberForm or loadSubscriber and its state from editorStateFor. While the clerk
 * types, CHECKTAXNUMBERFROMNAV records the pressed check and the verified tax number, and
 * CHECKTAXNUMBER judges each field against that state. PARTMENT runs every form check first, then
 * the taxpayer queries (whose warning boxes wait), then one database unit through writeSubscriber,
 * then the after-save steps, and finally rebuilds the state. The hooks and the current subscriber
 * id live in function-local statics shared by every caller; an empty hook falls back to a default
 * query or skips the call. A status change runs statusChangeSubject before STATUSCSEREL.
 */
#include "subscribers/subscriber.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <system_error>

#include "common/codepage.h"
#include "common/decimal.h"
#include "common/logs.h"
#include "common/session.h"
#include "common/text.h"
#include "common/workdir.h"
#include "data/sql.h"
#include "session/event_log.h"
#include "session/rights.h"
#include "session/system_params.h"
#include "taxauthority/nav_session.h"
#include "taxauthority/taxpayer.h"
#include "ui/notifier.h"

namespace subscribers {

// The right number that mayWrite passes to JOGOSULT.
constexpr int kRightSubscribers = 2;

// Any other level is refused with the rights' own message (level 3 shows it through
// JOGOSULT).
bool mayWrite() {
    // Only level 1 allows writing; every other level returns false, so each write path can stop at
    // a single call.
    const int level = session::JOGOSULT(kRightSubscribers, true);
    if (level == 1) return true;
    if (level != 3) ui::info("Önnek nincs jogosultsága, erre a funkcióra!");
    return false;
}

namespace {

// Every text read from a result is trimmed here, so padding stored in a column never reaches the
// form or a comparison.
std::string cell(const data::QueryResult& r, const char* name) {
    return r.FieldGet(name).trimmed();
}

// Numeric columns become the decimal text of their integer value, for example 42 gives "42"; ids
// in the form are therefore plain digits.
std::string numberText(const data::Value& v) {
    return std::to_string(v.toInt());
}

// An empty string counts as not digits, so callers refuse blanks as well. The unsigned char cast
// keeps isdigit defined for bytes above 127, such as those of accented UTF-8 letters.
bool isDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// An id or number typed or picked: 0 unless it is plain digits.
long long idNumber(const std::string& text) {
    const std::string t = tlv::trim(text);
    // The 12-digit cap keeps stoll from overflowing: 999999999999 fits in long long. A sign, an
    // inner space or a letter gives 0; for example "0042" gives 42 and "12a" gives 0.
    return isDigits(t) && t.size() <= 12 ? std::stoll(t) : 0;
}

std::vector<std::string> configuredList(const std::vector<std::string>& session, const char* key) {
    // A non-empty session list wins. Otherwise the system text under `key` is read, and a missing
    // value gives an empty list.
    if (!session.empty()) return session;
    return session::GETSYSTEMTEXTTOARRAY(1, key).value_or(std::vector<std::string>{});
}

std::string firstOf(const std::vector<std::string>& list) {
    // An empty list gives an empty string, so newSubscriberForm leaves that field blank.
    return list.empty() ? std::string() : list.front();
}

// ---- outside hooks -------------------------------------------------------------------

std::vector<std::string> defaultTaxpayerQuery(const std::string& taxpayerId) {
    std::vector<std::string> t = taxauthority::NAVRESTAPIV2("QueryTaxpayerRequest", taxpayerId);
    // Pads with empty strings (or cuts) to four entries so callers may read indexes 0 to 3 without
    // a bounds check.
    t.resize(4);
    return t;
}

// Each hook starts empty and is set only through its setter; every caller tests it before calling
// and otherwise takes the default path or skips the step.
TaxpayerQueryFn& taxpayerQuery() {
    static TaxpayerQueryFn fn;
    return fn;
}
std::function<void(const LocationPrefill&)>& locationEditor() {
    static std::function<void(const LocationPrefill&)> fn;
    return fn;
}
std::function<void(long long)>& phoneFlagUpdate() {
    static std::function<void(long long)> fn;
    return fn;
}

bool defaultOpenDebtCheck(long long subId) {
    // Used only when no openDebtCheck hook is installed. A missing table or a failed query answers
    // false, so in those cases activation is not blocked.
    if (!registers::tableExists("recuperations")) return false;
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT COUNT(*) AS n FROM recuperations WHERE sub_id = ? AND status IN "
        "('felhivni','felhivva','atadni','atadva','levelben_ertesitve','levelet_atvette',"
        "'levelet_nem_vette_at','uj')",
        subId));
    return !r.NetErr() && r.FieldGet("n").toInt() > 0;
}
std::function<bool(long long)>& openDebtCheck() {
    static std::function<bool(long long)> fn;
    return fn;
}

// The current subscriber id; it is empty until setCurrentSubscriber runs, and PARTMENT sets it
// after each successful save.
std::string& current() {
    static std::string id;
    return id;
}

// ---- the tax-number checks of the save -----------------------------------------------

struct TaxTexts {
    // The messages for one tax field. kTaxTexts is indexed n - 1, with n as in
    // SubscriberForm::tax: 1 the tax number, 2 the group member number, 3 the community VAT
    // number.
    const char* wrongLength;
    const char* wrongFormat;
    const char* warnNotOk;
    const char* warnNoName;
    const char* noNameBox;
};

// Appended by taxFormatOk to the field's wrongFormat text.
const char* const kFormatTail =
    " formátuma és/vagy tartalma!\r\nFormátum példa: 12345678-1-12\r\nHasználjon mínusz jelet "
    "a szeparáláshoz!\r\n\r\nNE FELEJTSE EL ELLENORIZNI AZ ADÓSZÁMOT A NAV GOMBBAL!!!!!!!!!";

// Callers pass n from 1 to 3 only; no index outside that range is checked.
const TaxTexts kTaxTexts[3] = {
    {"Az adószám nem 13 karakter hosszú. Kérem javítsa.", "Hibás az adószám",
     "Warning #1 - Ügyfél mentésekor a NAV-os adószám ellenorzés hibát adott. A hiba "
     "elofordulhat a NAV rendszerében is! Hiba: ",
     "Warning #2 - Ügyfél mentésekor a NAV-os adószám ellenorzés hibát adott. A hiba "
     "elofordulhat a NAV rendszerében is! Hiba: ",
     "A NAV adószám lekérdezés nem adott eredményt a NÉV mezoben.\r\nAz adószám vagy nem "
     "létezik vagy hibás!\r\nÜgyféladatok mentése megtörtént!"},
    {"A csoport adószám nem 13 karakter hosszú. Kérem javítsa.", "Hibás a csoport adószám",
     "Warning #3 - Ügyfél mentésekor a NAV-os csoport adószám ellenorzés hibát adott. A hiba "
     "elofordulhat a NAV rendszerében is! Hiba: ",
     "Warning #4 - Ügyfél mentésekor a NAV-os csoport adószám ellenorzés hibát adott. A hiba "
     "elofordulhat a NAV rendszerében is! Hiba: ",
     "A NAV csoport adószám lekérdezés nem adott eredményt a NÉV mezoben.\r\nAz adószám vagy "
     "nem létezik vagy hibás!\r\nÜgyféladatok mentése megtörtént!"},
    {"Az közösségi adószám nem 13 karakter hosszú. Kérem javítsa.",
     "Hibás a közösségi adószám",
     "Warning #5 - Ügyfél mentésekor a NAV-os közösségi adószám ellenorzés hibát adott. A "
     "hiba elofordulhat a NAV rendszerében is! Hiba: ",
     "Warning #6 - Ügyfél mentésekor a NAV-os közösségi adószám ellenorzés hibát adott. A "
     "hiba elofordulhat a NAV rendszerében is! Hiba: ",
     "A NAV közösségi adószám lekérdezés nem adott eredményt a NÉV mezoben.\r\nAz adószám "
     "vagy nem létezik vagy hibás!\r\nÜgyféladatok mentése megtörtént!"},
};

// The settings of the tax-authority client are present (else no query is sent).
bool navConfigured() {
    // When a query hook is installed, the settings are not loaded at all. Otherwise the settings
    // are loaded, and both the endpoint URL and the user name must be non-empty.
    if (taxpayerQuery()) return true;  // an installed query brings its own
    taxauthority::LOADNAVSETTINGS();
    const auto& n = taxauthority::NAV();
    return !n.CNAVENDPOINTURL.empty() && !n.CNAVUSERNAME.empty();
}

// Format test of a non-empty tax field (message shown on refusal).
bool taxFormatOk(int n, const std::string& value) {
    const TaxTexts& t = kTaxTexts[n - 1];
    // Length is counted in UTF-8 characters, so 13 characters including accented letters pass here
    // and then fail the byte-based format test. The length message is an info box, the format
    // message an error box.
    if (tlv::utf8Length(value) != 13) {
        ui::info(t.wrongLength);
        return false;
    }
    if (!ISVALIDTAXNUMBERFORMAT(value)) {
        ui::error(std::string(t.wrongFormat) + kFormatTail, "!");
        return false;
    }
    return true;
}

// A box to show once the save is done.
struct Box {
    std::string text, title;
};

// The taxpayer query of a valid tax field: warnings are logged at once and their boxes
// collected for after the save; they never refuse.
void queryForSave(int n, const std::string& value, const std::string& subId,
                  std::vector<Box>& boxes) {
    // Called only for values that already passed taxFormatOk, so the first 8 characters are the
    // digits before the first '-'.
    const TaxTexts& t = kTaxTexts[n - 1];
    std::vector<std::string> r;
    try {
        r = taxpayerQuery() ? taxpayerQuery()(value.substr(0, 8))
                            : defaultTaxpayerQuery(value.substr(0, 8));
    } catch (const std::exception& e) {
        tlv::ERRORLOG("PartMent: adószám lekérdezés (" + value + "): " + e.what());
        return;
    }
    // The answer is resized because a hook may return fewer than four entries.
    r.resize(4);
    const std::string detail = r[0] + "; " + r[1] + "; " + r[2];
    // A non-OK status and an empty name are tested separately, so one field can add two boxes.
    if (r[0] != "OK") {
        session::ESEMENYNAPLO("PartMent", t.warnNotOk + detail, subId, "warning");
        boxes.push_back({r[0] + "\n" + r[1] + "\n" + r[2] + "\n\nÜgyfél mentése megtörténik!",
                         "Figyelmeztetés:"});
    }
    if (tlv::trim(r[3]).empty()) {
        session::ESEMENYNAPLO("PartMent", t.warnNoName + detail, subId, "warning");
        boxes.push_back({t.noNameBox, "Hibaüzenet:"});
    }
}

// ---- writing ---------------------------------------------------------------------------

struct WriteOutcome {
    // An empty error means the unit committed.
    std::string error;  // "" saved
    long long id = 0;   // also when the outcome is unknown: the id the row got if stored
    bool unknown = false;
};

// PARTMENT has already refused non-empty date text that does not parse, so an empty Date here
// comes only from a blank field.
data::Value dateValue(const std::string& typed) {
    data::Date d = data::Date::parse(tlv::trim(typed));
    return data::Value::date(d, d.empty());
}

// The order of the pairs is the order of the SET clauses. Ids pass through idNumber, so a
// non-numeric id is written as 0. The email is lowercased.
data::Pairs collectColumns(const SubscriberForm& f, const tlv::Decimal& nyito) {
    const HouseNumber& h = f.house;
    data::Pairs p = {
        {"name", tlv::trim(f.name)},
        {"name2", tlv::trim(f.name2)},
        {"city_id", idNumber(f.cityId)},
        {"kerulet", tlv::trim(f.kerulet)},
        {"street_id", idNumber(f.streetId)},
        {"hazszam", idNumber(tlv::trim(h.hazszam))},
        {"epulet", tlv::trim(h.epulet)},
        {"lepcsohaz", tlv::trim(h.lepcsohaz)},
        {"szint", tlv::trim(h.szint)},
        {"ajto", tlv::trim(h.ajto)},
        {"hrsz", tlv::trim(h.hrsz)},
        {"hsz", composeHsz(h)},
        {"tipus", tlv::trim(f.tipus)},
        {"fizmod", tlv::trim(f.fizmod)},
        {"anyanev", tlv::trim(f.anyanev)},
        {"szulhely", tlv::trim(f.szulhely)},
        {"szulido", dateValue(f.szulido)},
        {"szigszam", tlv::trim(f.szigszam)},
        {"adoszam", tlv::trim(f.adoszam)},
        {"groupMemberTaxNumber", tlv::trim(f.groupMemberTaxNumber)},
        {"communityVatNumber", tlv::trim(f.communityVatNumber)},
        {"cegszam", tlv::trim(f.cegszam)},
        {"email", tlv::utf8Lower(tlv::trim(f.email))},
        {"bankszla", tlv::trim(f.bankszla)},
        {"bank_id", idNumber(f.bankId)},
        {"nyitoft", nyito},
        {"szerzdat", dateValue(f.szerzdat)},
        {"szla_kezbesites", tlv::trim(f.kezbesites)},
        {"circular_letter", tlv::trim(f.korlevel)},
        {"fiz_status", tlv::trim(f.fizStatus)},
        {"billing_cycle", f.billingCycle},
    };
    // tipus2 follows the type: MAGÁNSZEMÉLY gives "lakossági", CÉG or INTÉZMÉNY gives "nem
    // lakossági". Any other type, such as NYARALÓ, adds no tipus2 column, so an update keeps the
    // stored value.
    const std::string type = tlv::trim(f.tipus);
    if (type == "MAGÁNSZEMÉLY")
        p.push_back({"tipus2", std::string("lakossági")});
    else if (type == "CÉG" || type == "INTÉZMÉNY")
        p.push_back({"tipus2", std::string("nem lakossági")});
    // Only an insert sets aktiv; an update never touches it, and status changes go through
    // STATUSCSEREL.
    if (f.id.empty()) p.push_back({"aktiv", std::string("U")});
    return p;
}

// The editor's text when the save's outcome is unknown.
std::string saveUnknownText() {
    // Starts with the data layer's unknown-outcome text, then tells the clerk why this editor
    // refuses any further save.
    return std::string(data::kUnitUnknownOutcomeText) +
           "\nA szerkesztőből nem lehet újra menteni: zárja be, keresse meg az ügyfelet a "
           "pultban, és csak akkor rögzítse újra, ha nincs meg.";
}

std::string failureText(const data::QueryResult& r) {
    // A lost connection gets its own text, because the row may or may not have been stored.
    if (r.outcomeUnknown())
        return "A kapcsolat megszakadt mentés közben, nem tudni, hogy a mentés megtörtént-e. "
               "Kérem ellenőrizze az ügyfelet, mielőtt újra mentene!\n" +
               r.Error();
    // Never empty: inside a unit an empty text would let the unit commit.
    return r.Error().empty() ? std::string("Adatbázis hiba.") : r.Error();
}

// The row and, for a changed opening balance, its event: one unit. No message inside.
// A refused unit (deadlock) runs again whole; the id is set on every run.
WriteOutcome writeSubscriber(const SubscriberForm& f, const tlv::Decimal& nyito) {
    // The columns are collected once outside the unit; each run rebuilds only the statement.
    // out.id is reset first, so a run that fails early leaves no id from an earlier run.
    WriteOutcome out;
    const data::Pairs cols = collectColumns(f, nyito);
    out.error = data::runUnit([&]() -> std::string {
        out.id = 0;
        // A new form (empty id) is inserted; otherwise the row is updated, and the WHERE clause is
        // added after the columns.
        data::Stmt s(f.id.empty() ? "INSERT INTO subs SET " : "UPDATE subs SET ");
        bool first = true;
        // A comma goes before every pair except the first.
        for (const auto& [name, value] : cols) {
            if (!first) s.add(", ");
            first = false;
            s.name(name);
            s.addValues(" = ?", {value});
        }
        std::string oldNyito;
        if (!f.id.empty()) {
            // FOR UPDATE locks the row inside the unit, so the old balance compared below is the
            // one the UPDATE overwrites.
            data::QueryResult old =
                data::SQL(data::sqlf("SELECT nyitoft FROM subs WHERE id = ? FOR UPDATE", f.id));
            if (old.NetErr()) return failureText(old);
            if (old.LastRec() == 0)
                return "Az ügyfél rekordja nem található, talán időközben törölték.";
            // Old and new balances are compared as their toString(0) texts, so a difference that
            // does not show in those texts logs no event.
            oldNyito = old.FieldGet("nyitoft").toDecimal().toString(0);
            s.add(" WHERE id = ?", f.id);
        }
        data::QueryResult r = data::SQL(s.str());
        if (r.NetErr()) return failureText(r);
        // An insert takes the generated id. An update parses the form id, which is plain digits
        // because loading built it with numberText.
        out.id = f.id.empty() ? static_cast<long long>(r.insertId()) : std::stoll(f.id);
        // Any non-empty text returned refuses the unit, as failureText's own comment explains.
        if (out.id <= 0) return "Az adatbázis nem adott azonosítót az új ügyfélnek.";
        const std::string newNyito = nyito.toString(0);
        // The balance event is logged only for an update whose balance text changed. Because it
        // runs inside the same unit, the row and its event commit or roll back together.
        if (!f.id.empty() && oldNyito != newNyito) {
            data::QueryResult e = data::SQL(data::sqlf(
                "INSERT INTO system_events (`date`, `modul`, `msg`, `user`, `sub_id`, `type`) "
                "VALUES (NOW(), 'PartMent', ?, ?, ?, 'default')",
                "Nyitó összeg változás: " + oldNyito + " -> " + newNyito + " (" +
                    tlv::S().AUSER.usernev + ")",
                tlv::S().AUSER.usernev, std::to_string(out.id)));
            if (e.NetErr()) return failureText(e);
        }
        return "";
    });
    // unknown is true only when runUnit returned exactly the unknown-outcome text.
    out.unknown = out.error == data::kUnitUnknownOutcomeText;
    return out;
}

// Does nothing when no other subscriber shares the account. Otherwise it logs one warning and
// shows it; for example, ids 12 and 40 give head + "12, 40" + tail.
void sharedAccountWarning(const std::string& account, const std::string& subId,
                          const std::string& textHead, const std::string& textTail,
                          const std::string& modul) {
    std::vector<std::string> ids = sharedAccountIds(account, subId);
    if (ids.empty()) return;
    std::string list;
    for (const std::string& id : ids) list += (list.empty() ? "" : ", ") + id;
    const std::string text = textHead + list + textTail;
    session::ESEMENYNAPLO(modul, text, subId, "warning");
    ui::info(text);
}

}  // namespace

// ---- formats -------------------------------------------------------------------------

bool ISVALIDTAXNUMBERFORMAT(const std::string& text) {
    // Exactly 13 bytes: 8 digits, '-', 1 digit, '-', 2 digits, as in "12345678-1-12".
    if (text.size() != 13) return false;
    for (size_t i = 0; i < 13; ++i) {
        const char c = text[i];
        if (i == 8 || i == 10) {
            if (c != '-') return false;
        } else if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// Empty parts are dropped together with their separator. For example "12", "A", "2", "3", "4" and
// an empty hrsz give "12 A/2 3/4"; with only a staircase "2" the result is "12/2".
std::string composeHsz(const HouseNumber& h) {
    std::string s = tlv::trim(h.hazszam);
    auto add = [&](const char* sep, const std::string& part) {
        std::string p = tlv::trim(part);
        if (!p.empty()) s += sep + p;
    };
    add(" ", h.epulet);
    add("/", h.lepcsohaz);
    add(" ", h.szint);
    add("/", h.ajto);
    add(" ", h.hrsz);
    return s;
}

// The same parts without the house number, joined by single spaces; the example above gives "A 2 3
// 4".
std::string locationDetail(const HouseNumber& h) {
    std::string s;
    for (const std::string* part : {&h.epulet, &h.lepcsohaz, &h.szint, &h.ajto, &h.hrsz}) {
        std::string p = tlv::trim(*part);
        if (!p.empty()) s += (s.empty() ? "" : " ") + p;
    }
    return s;
}

const std::string& SubscriberForm::tax(int n) const {
    // Any n other than 1 or 2, including 0 or 4, returns the community VAT number.
    return n == 1 ? adoszam : n == 2 ? groupMemberTaxNumber : communityVatNumber;
}

// ---- loading ---------------------------------------------------------------------------

std::vector<std::string> typeList() {
    return configuredList(tlv::S().TIPUSTOMB, "T_Tipus");
}
std::vector<std::string> paymentModeList() {
    return configuredList(tlv::S().FIZMODTOMB, "T_FizMod");
}
std::vector<std::string> circularLetterList() {
    return configuredList(tlv::S().KORLEVELMODOK, "T_KorlevelModok");
}

std::string townDelivery(const std::string& cityId) {
    // The id goes through idNumber, so text that is not digits queries id 0. An error or a missing
    // row gives "".
    data::QueryResult r = data::SQL(
        data::sqlf("SELECT delivery FROM cities WHERE id = ?", idNumber(tlv::trim(cityId))));
    return r.NetErr() || r.LastRec() == 0 ? "" : cell(r, "delivery");
}

SubscriberForm newSubscriberForm() {
    SubscriberForm f;
    // The id stays empty, which editorStateFor and PARTMENT read as a new subscriber. The other
    // lists default to their first entry, or to blank when the list is empty.
    f.billingCycle = "Havi";
    f.tipus = firstOf(typeList());
    f.fizmod = firstOf(paymentModeList());
    f.korlevel = firstOf(circularLetterList());
    return f;
}

std::string billingCycleFor(const std::string& stored) {
    std::string v = tlv::trim(stored);
    // A blank stored value means "Havi". Otherwise the first configured cycle that starts with the
    // stored text is used; with no match the result is "".
    if (v.empty()) return "Havi";
    for (const std::string& c : tlv::S().BILLINGCYCLE)
        if (tlv::startsWith(c, v)) return c;
    return "";
}

std::optional<SubscriberForm> loadSubscriber(const std::string& id) {
    // An id that is not digits returns nothing without a query. The inner JOINs on cities and
    // streets mean a row whose city or street is missing is not found either; the bank is a LEFT
    // JOIN, so a missing bank gives an empty bank name.
    if (!isDigits(tlv::trim(id))) return std::nullopt;
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT subs.*, cities.irsz, cities.name AS city_name, cities.delivery, "
        "streets.name AS street_name, banks.Name AS bank_name FROM subs "
        "JOIN cities ON cities.id = subs.city_id JOIN streets ON streets.id = subs.street_id "
        "LEFT JOIN banks ON banks.Id = subs.bank_id WHERE subs.id = ?",
        tlv::trim(id)));
    if (r.NetErr() || r.LastRec() == 0) return std::nullopt;
    SubscriberForm f;
    f.id = numberText(r.FieldGet("id"));
    f.name = cell(r, "name");
    f.name2 = cell(r, "name2");
    f.cityId = numberText(r.FieldGet("city_id"));
    f.cityText = cell(r, "irsz") + " " + cell(r, "city_name");
    f.cityDelivery = cell(r, "delivery");
    f.kerulet = cell(r, "kerulet");
    f.streetId = numberText(r.FieldGet("street_id"));
    f.streetName = cell(r, "street_name");
    long long hazszam = r.FieldGet("hazszam").toInt();
    // House number 0 is shown as blank, so the required-field check refuses it on the next save.
    f.house = {hazszam ? std::to_string(hazszam) : "", cell(r, "epulet"), cell(r, "lepcsohaz"),
               cell(r, "szint"), cell(r, "ajto"), cell(r, "hrsz")};
    f.tipus = cell(r, "tipus");
    f.fizmod = cell(r, "fizmod");
    f.kezbesites = cell(r, "szla_kezbesites");
    f.korlevel = cell(r, "circular_letter");
    f.anyanev = cell(r, "anyanev");
    f.szulhely = cell(r, "szulhely");
    f.szulido = r.FieldGet("szulido").toDate().text();
    f.szigszam = cell(r, "szigszam");
    f.adoszam = cell(r, "adoszam");
    f.groupMemberTaxNumber = cell(r, "groupMemberTaxNumber");
    f.communityVatNumber = cell(r, "communityVatNumber");
    f.cegszam = cell(r, "cegszam");
    f.email = cell(r, "email");
    f.bankszla = cell(r, "bankszla");
    f.bankId = numberText(r.FieldGet("bank_id"));
    f.bankName = cell(r, "bank_name");
    // The opening balance is shown as toString(0) text, the same form writeSubscriber compares.
    f.nyitoft = r.FieldGet("nyitoft").toDecimal().toString(0);
    f.szerzdat = r.FieldGet("szerzdat").toDate().text();
    f.fizStatus = cell(r, "fiz_status");
    f.billingCycle = billingCycleFor(cell(r, "billing_cycle"));
    f.aktiv = cell(r, "aktiv");
    return f;
}

EditorState editorStateFor(const SubscriberForm& f) {
    EditorState st;
    // A new form leaves the loaded name, type and saved taxes blank. A loaded form keeps them, so
    // an unchanged tax field is accepted without a new check.
    st.isNew = f.id.empty();
    if (!st.isNew) {
        st.loadedName = f.name;
        st.loadedType = f.tipus;
        for (int n = 1; n <= 3; ++n) st.savedTax[n - 1] = f.tax(n);
        // verifiedTax starts as the first tax number only, whatever the other two fields hold.
        st.verifiedTax = f.adoszam;
    }
    // loaded is set for both new and loaded forms; until then CHECKTAXNUMBER returns Unchanged.
    st.loaded = true;
    return st;
}

// ---- live tax checks -------------------------------------------------------------------

TaxFieldState CHECKTAXNUMBER(const EditorState& st, int n, const std::string& value) {
    const std::string v = tlv::trim(value);
    // Before loading, or while fewer than 13 characters are typed, no verdict is given.
    if (!st.loaded || tlv::utf8Length(v) < 13) return TaxFieldState::Unchanged;
    if (!st.isNew && v == st.savedTax[n - 1]) return TaxFieldState::Accepted;
    // A new or changed value needs a valid format, a pressed check, and equality with the last
    // value sent through the check. verifiedTax is one value shared by all three fields, so
    // checking one field replaces the verified value of another. For example, a saved
    // "12345678-1-12" retyped as it was is Accepted, while "12345678-1-13" is Refused until
    // checked.
    const bool ok = ISVALIDTAXNUMBERFORMAT(v) && st.checkPressed && v == st.verifiedTax;
    return ok ? TaxFieldState::Accepted : TaxFieldState::Refused;
}

TaxFieldState CHECKTAXNUMBERFROMNAV(EditorState& st, int n, const std::string& value,
                                    const TaxCheckWindowFn& showCheck) {
    const std::string v = tlv::trim(value);
    // An empty field returns silently; a length other than 13 shows a message and gives no
    // verdict.
    if (v.empty()) return TaxFieldState::Unchanged;
    if (tlv::utf8Length(v) != 13) {
        ui::info("Az adószámnak legalább 13 karakterből kell állnia amiben benne van a 2 \"-\" "
                 "jel is!");
        return TaxFieldState::Unchanged;
    }
    // Logs to run.log and shows an info box carrying the error code. It always answers Unchanged,
    // so a failed check leaves the field's display as it was.
    auto fail = [&](const std::string& head, const std::string& arg, const std::string& tail,
                    const char* code, const std::string& what) {
        tlv::SQLLOG("* * * ERROR * * * " + head + arg + tail + ": " + what, "run.log");
        ui::info(head + arg + tail + " függvény. Kérem nézze át a logokat!", code);
        return TaxFieldState::Unchanged;
    };
    const std::string head = "Hibára futott az Elofizeto -> CheckTaxNumberFromNav(";
    try {
        st.checkPressed = true;
        if (showCheck) showCheck(v);
    } catch (const std::exception& e) {
        return fail(head, v, ")", "Hibakód: #1", e.what());
    }
    // verifiedTax is set only after the check window returned normally.
    st.verifiedTax = v;
    try {
        // The untrimmed value is passed on; CHECKTAXNUMBER trims it again.
        return CHECKTAXNUMBER(st, n, value);
    } catch (const std::exception& e) {
        return fail("Hibára futott az Elofizeto ->  CheckTaxNumberFromNav(", std::to_string(n),
                    ") -> CheckTaxNumber(" + std::to_string(n) + ")", "Hibakód: #3", e.what());
    }
}

// ---- hooks ---------------------------------------------------------------------------

void setTaxpayerQuery(TaxpayerQueryFn fn) { taxpayerQuery() = std::move(fn); }
// Each setter replaces the stored hook. An empty function brings back the default query or debt
// check, and makes PARTMENT skip the location editor or the phone flag update.
void setLocationEditor(std::function<void(const LocationPrefill&)> fn) {
    locationEditor() = std::move(fn);
}
void setPhoneBusinessFlagUpdate(std::function<void(long long)> fn) {
    phoneFlagUpdate() = std::move(fn);
}
void setOpenDebtCheck(std::function<bool(long long)> fn) { openDebtCheck() = std::move(fn); }

// Returns a reference to the shared static, so the caller sees later changes made by
// setCurrentSubscriber.
const std::string& currentSubscriber() { return current(); }
void setCurrentSubscriber(const std::string& id) { current() = id; }

// ---- saving ----------------------------------------------------------------------------

bool PARTMENT(EditorState& st, SubscriberForm& f) {
    // Once an unknown outcome is recorded, every later save with this state is refused before any
    // other check.
    if (st.outcomeUnknown) {
        ui::error(saveUnknownText());
        return false;
    }
    if (!mayWrite()) return false;
    const std::string type = tlv::trim(f.tipus);
    // The house number is trimmed in place, so the digit check, the length check and the written
    // value all use the trimmed text.
    f.house.hazszam = tlv::trim(f.house.hazszam);
    // Only the first tax number is required, and only for types other than MAGÁNSZEMÉLY and
    // NYARALÓ; the other two numbers are always optional.
    if (type != "MAGÁNSZEMÉLY" && type != "NYARALÓ" && tlv::trim(f.adoszam).empty()) {
        ui::info("CÉG vagy INTÉZTMÉNY esetén kötelező adószámot megadni!");
        return false;
    }
    // Every check of the form comes before the taxpayer query: a form refused afterwards
    // would have told the clerk "saved" for nothing.
    for (int n = 1; n <= 3; ++n) {
        const std::string v = tlv::trim(f.tax(n));
        if (!v.empty() && !taxFormatOk(n, v)) return false;
    }
    struct Required {
        std::string value;
        const char* message;
    };
    // City and street ids of "0", which loading gives for an unset column, count as not picked.
    const Required required[] = {
        {f.name, "Töltsd ki a nevet!"},
        {f.cityId == "0" ? std::string() : f.cityId, "Válassz települést!"},
        {f.streetId == "0" ? std::string() : f.streetId, "Válassz utcát!"},
        {f.house.hazszam, "Töltsd ki a házszámot!"},
        {f.kezbesites, "Töltsd ki a kézbesítés módját!"},
        {f.korlevel, "Válassz körlevél módot!"},
    };
    for (const Required& r : required)
        if (tlv::trim(r.value).empty()) {
            ui::error(r.message, "!");
            return false;
        }
    // Digits only and at most 5, so "12" passes while "12A" or "123456" are refused; letters
    // belong in the building and door parts.
    if (!isDigits(f.house.hazszam) || f.house.hazszam.size() > 5) {
        ui::error("A házszám legfeljebb 5 számjegy lehet!", "!");
        return false;
    }
    const std::string account = tlv::trim(f.bankszla);
    // BANK payment needs both a bank id (not "0" or empty) and an account number.
    if (tlv::trim(f.fizmod) == "BANK" && (f.bankId == "0" || f.bankId.empty() || account.empty())) {
        ui::info("Nem adtál meg bankot vagy bankszámla számot!");
        return false;
    }
    // Digits only: the shared-account check and the bank files compare the stored text.
    if (!account.empty() &&
        (!isDigits(account) || (account.size() != 16 && account.size() != 24))) {
        ui::info("A bankszámlaszám 16 vagy 24 számból állhat! Nem történt mentés!");
        return false;
    }
    std::optional<tlv::Decimal> nyito =
        tlv::trim(f.nyitoft).empty() ? tlv::Decimal(0) : tlv::Decimal::parse(tlv::trim(f.nyitoft));
    if (!nyito) {
        ui::error("A nyitó összeg nem szám!", "!");
        return false;
    }
    // Blank dates are allowed; only filled ones must parse.
    for (const std::string* d : {&f.szulido, &f.szerzdat})
        if (!tlv::trim(*d).empty() && data::Date::parse(tlv::trim(*d)).empty()) {
            ui::error("Hibás dátum: " + tlv::trim(*d) + " (formátum: éééé.hh.nn)", "!");
            return false;
        }
    // The trimmed account is stored back, so the write and the shared-account check use the same
    // text.
    f.bankszla = account;

    // The query's answer never stops the save; its boxes wait until the row is stored.
    std::vector<Box> boxes;
    // The settings are looked up at most once per save, and only when some tax field is filled.
    // Missing settings are logged once, and then no field is queried.
    bool settingsChecked = false, configured = false;
    for (int n = 1; n <= 3; ++n) {
        const std::string v = tlv::trim(f.tax(n));
        if (v.empty()) continue;
        if (!settingsChecked) {
            settingsChecked = true;
            configured = navConfigured();
            if (!configured)
                session::ESEMENYNAPLO("PartMent",
                                      "Ügyfél mentésekor az adószám ellenőrzés elmaradt: a NAV "
                                      "kapcsolat beállításai hiányoznak.",
                                      f.id, "warning");
        }
        if (configured) queryForSave(n, v, f.id, boxes);
    }

    // Taken before the write, because f.id is filled in after it.
    const bool isNew = f.id.empty();
    WriteOutcome w = writeSubscriber(f, *nyito);
    if (w.unknown) {
        // Saving again could store the subscriber twice: this editor saves no more.
        st.outcomeUnknown = true;
        std::string text = saveUnknownText();
        // An insert's id may be known even when the outcome is not, so the clerk can search for
        // it.
        if (isNew && w.id > 0)
            text += "\nHa a mentés megtörtént, az új ügyfél kódja: " + std::to_string(w.id) + ".";
        ui::error(text);
        return false;
    }
    if (!w.error.empty()) {  // after the rollback: the clerk is told, the editor stays open
        ui::error("Sikertelen mentés!\n" + w.error);
        return false;
    }
    // The query boxes appear only after a successful save, in field order.
    for (const Box& b : boxes) ui::info(b.text, b.title);
    // The form now carries the saved id and becomes the current subscriber.
    f.id = std::to_string(w.id);
    if (isNew) f.aktiv = "U";
    setCurrentSubscriber(f.id);
    // The name-change warning compares trimmed names and never shows for a new subscriber.
    if (!isNew && tlv::trim(f.name) != tlv::trim(st.loadedName))
        ui::info("Név változás esetén, kérem ellenorizze a szolgáltatási helyhez tartozó "
                 "elofizetoi neve(ke)t!",
                 "Figyelmeztetés!");
    if (isNew) {
        // A folder that cannot be created is reported only; the save stands.
        if (!subscriberFolder(w.id))
            ui::error("Az ügyfél mappája nem hozható létre: subs/" + f.id);
        if (locationEditor()) {
            LocationPrefill p;
            p.subId = w.id;
            // Name and name2 are joined and trimmed again, so an empty name2 leaves no trailing
            // space.
            p.name = tlv::trim(tlv::trim(f.name) + " " + tlv::trim(f.name2));
            p.cityId = f.cityId;
            p.cityText = f.cityText;
            p.streetId = f.streetId;
            p.streetName = f.streetName;
            p.hazszam = f.house.hazszam;
            p.detail = locationDetail(f.house);
            locationEditor()(p);
        }
    }
    // The phone flag hook runs for a new subscriber or a changed type, and only when installed.
    if (isNew || type != tlv::trim(st.loadedType))
        if (phoneFlagUpdate()) phoneFlagUpdate()(w.id);
    // f.id now holds the saved id, so the subscriber's own row is left out of the list.
    sharedAccountWarning(
        account, f.id,
        "Ellenorzés: Ügyfél mentéskor. Az elofizeto bankszámlaszámával megegyezo számlaszámok a "
        "következo ügyfeleknél fordulnak elo: ",
        ". Kérem ellenorizze, hogy így helyes-e.", "ElofizetoMent(fg)");
    // The editor now shows the saved subscriber.
    st = editorStateFor(f);
    return true;
}

std::vector<std::string> sharedAccountIds(const std::string& account, const std::string& exceptId) {
    const std::string a = tlv::trim(account);
    // Accounts of 8 characters or fewer are not searched.
    if (a.size() <= 8) return {};
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT id FROM subs WHERE bankszla = ? AND id <> ? ORDER BY id", a,
        idNumber(tlv::trim(exceptId))));
    std::vector<std::string> ids;
    // A failed query gives the same empty list as no match, so no warning is shown.
    if (r.NetErr()) return ids;
    for (const data::Row& row : r.rows()) ids.push_back(numberText(row.FieldGet("id")));
    return ids;
}

std::optional<std::filesystem::path> subscriberFolder(long long id) {
    // The 1 to 999999999 range keeps the name within the 16-byte buffer. Names are zero-padded to
    // six digits: 42 gives "000042", while 1234567 stays "1234567".
    if (id <= 0 || id > 999999999) return std::nullopt;
    char name[16];
    std::snprintf(name, sizeof name, "%06lld", id);
    std::filesystem::path dir = tlv::workDir() / "subs" / name;
    std::error_code ec;
    // The error_code overload does not throw; an existing folder is no error, and only a missing
    // directory afterwards fails.
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) return std::nullopt;
    return dir;
}

// ---- status ----------------------------------------------------------------------------

const std::vector<std::pair<std::string, std::string>>& statusCaptions() {
    // The status codes and their captions; STATUSCSEREL accepts only these codes.
    static const std::vector<std::pair<std::string, std::string>> c = {
        {"A", "Aktív"},
        {"S", "Szüneteltet"},
        {"M", "Megszűnt"},
        {"L", "Letiltva"},
        {"U", "Új (még nem aktív)"}};
    return c;
}

std::optional<StatusSubject> statusChangeSubject(const std::string& id) {
    const std::string sid = tlv::trim(id);
    // A blank id refuses with a message before any query.
    if (sid.empty()) {
        ui::info("Válaszd ki az ügyfelet!", "!");
        return std::nullopt;
    }
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT id, name, tipus, adoszam, aktiv, bankszla FROM subs WHERE id = ?", sid));
    if (r.NetErr() || r.LastRec() == 0) {
        ui::info("Nem taláom az ügyfél rekordot!", "Hiba!");
        return std::nullopt;
    }
    StatusSubject s{r.FieldGet("id").toInt(), cell(r, "name"),    cell(r, "tipus"),
                    cell(r, "adoszam"),       cell(r, "aktiv"),   cell(r, "bankszla")};
    // A CÉG or INTÉZMÉNY without a tax number cannot change status.
    if ((s.tipus == "CÉG" || s.tipus == "INTÉZMÉNY") && s.adoszam.empty()) {
        ui::info("CÉG vagy INTÉZMÉNY csak akkor állítható, ha van adószáma. Előbb, kérem pótolni "
                 "az adószámot!",
                 "Hiba!");
        return std::nullopt;
    }
    // Unlike the save, here a non-OK answer, an empty name or a throwing query all refuse the
    // status change. The field-1 texts are used, and the first 8 characters are counted in UTF-8
    // characters. A subscriber without a tax number skips the query.
    if (!s.adoszam.empty()) {
        bool failed = false;
        const std::string subId = std::to_string(s.id);
        try {
            std::vector<std::string> t =
                taxpayerQuery() ? taxpayerQuery()(tlv::utf8Left(s.adoszam, 8))
                                : defaultTaxpayerQuery(tlv::utf8Left(s.adoszam, 8));
            t.resize(4);
            const std::string detail = t[0] + "; " + t[1] + "; " + t[2];
            if (t[0] != "OK") {
                session::ESEMENYNAPLO("PartMent", kTaxTexts[0].warnNotOk + detail, subId,
                                      "warning");
                failed = true;
            }
            if (tlv::trim(t[3]).empty()) {
                session::ESEMENYNAPLO("PartMent", kTaxTexts[0].warnNoName + detail, subId,
                                      "warning");
                failed = true;
            }
        } catch (const std::exception& e) {
            tlv::ERRORLOG("StatuszCsere: adószám lekérdezés (" + s.adoszam + "): " + e.what());
            failed = true;
        }
        if (failed) {
            ui::info("Hibás adószám. Nem lehet státuszt cserélni ameddig nem kerül javításra!");
            return std::nullopt;
        }
    }
    return s;
}

bool STATUSCSEREL(long long id, const std::string& code, const std::string& account) {
    // Rights are checked first; an unknown code or an id of 0 or less then returns false without a
    // message.
    if (!mayWrite()) return false;
    bool known = false;
    for (const auto& [c, caption] : statusCaptions()) known = known || c == code;
    if (!known || id <= 0) return false;
    // Only activation checks for open debt and warns about a shared account.
    if (code == "A") {
        const bool open = openDebtCheck() ? openDebtCheck()(id) : defaultOpenDebtCheck(id);
        if (open) {
            ui::info("Figyelem! Az ügyfélhez tartoik aktív behajtás bejegyzés! Ameddig az nincs "
                     "lerendezve (pl.: behajtva sátuszra állítva), addig az ügyfél rekord nem "
                     "állítható Aktív státuszra!",
                     "* * * Nem történt módosítás! * * *");
            return false;
        }
        sharedAccountWarning(account, std::to_string(id),
                             "Ellenőrzés: Státusz A-ra váltáskor. Az előfizető bankszámlaszámával "
                             "megegyező számlaszámok a következő ügyfeleknél fordulnak elő: ",
                             ". Kérem ellenőrizze, hogy így helyes-e.", "StatusCserel(fg)");
    }
    // A single UPDATE outside any unit. Its failure uses the same failure text as the save.
    data::QueryResult r = data::SQL(data::sqlf("UPDATE subs SET aktiv = ? WHERE id = ?", code, id));
    if (r.NetErr()) {
        ui::error("Sikertelen mentés!\n" + failureText(r));
        return false;
    }
    return true;
}

// ---- lookups ---------------------------------------------------------------------------

namespace {
data::QueryResult addressRow(const std::string& id) {
    // Callers check for digits and at most 12 characters before calling, so stoll here gets plain
    // digits. The LEFT JOINs give empty city and street texts for missing rows, unlike
    // loadSubscriber.
    return data::SQL(data::sqlf(
        "SELECT subs.id, subs.name, subs.name2, subs.kerulet, subs.hsz, subs.hazszam, "
        "subs.epulet, subs.lepcsohaz, subs.szint, subs.ajto, subs.hrsz, subs.tipus, "
        "subs.fizmod, subs.tel, subs.bankszla, subs.adoszam, cities.irsz, "
        "cities.name AS city_name, streets.name AS street_name, streets.kozterulet_neve, "
        "streets.kozterulet_tipusa FROM subs LEFT JOIN cities ON cities.id = subs.city_id "
        "LEFT JOIN streets ON streets.id = subs.street_id WHERE subs.id = ?",
        std::stoll(id)));
}
}  // namespace

std::vector<std::string> UGYFELADAT(const std::string& id) {
    // Always 14 entries, all empty for a bad id, a failed query or a missing row. The first two
    // entries are the joined "irsz city" and "street hsz" lines, followed by the id and the single
    // fields, with the tax number last.
    std::vector<std::string> out(14);
    const std::string sid = tlv::trim(id);
    if (!isDigits(sid) || sid.size() > 12) return out;
    data::QueryResult r = addressRow(sid);
    if (r.NetErr() || r.LastRec() == 0) return out;
    const std::string irsz = cell(r, "irsz"), city = cell(r, "city_name"),
                      street = cell(r, "street_name"), hsz = cell(r, "hsz");
    out = {irsz + " " + city,      street + " " + hsz,     numberText(r.FieldGet("id")),
           cell(r, "name"),        cell(r, "name2"),       irsz,
           city,                   street,                 hsz,
           cell(r, "tipus"),       cell(r, "fizmod"),      cell(r, "tel"),
           cell(r, "bankszla"),    cell(r, "adoszam")};
    return out;
}

std::vector<std::string> ELOFIZETOCIM(const std::string& id) {
    // Always 15 entries, all empty on a bad id or a missing row. House number 0 gives an empty
    // entry, as in loadSubscriber.
    std::vector<std::string> out(15);
    const std::string sid = tlv::trim(id);
    if (!isDigits(sid) || sid.size() > 12) return out;
    data::QueryResult r = addressRow(sid);
    if (r.NetErr() || r.LastRec() == 0) return out;
    long long hazszam = r.FieldGet("hazszam").toInt();
    out = {numberText(r.FieldGet("id")),
           cell(r, "name"),
           cell(r, "name2"),
           cell(r, "irsz"),
           cell(r, "kerulet"),
           cell(r, "city_name"),
           cell(r, "kozterulet_neve"),
           cell(r, "kozterulet_tipusa"),
           cell(r, "hsz"),
           hazszam ? std::to_string(hazszam) : "",
           cell(r, "epulet"),
           cell(r, "lepcsohaz"),
           cell(r, "szint"),
           cell(r, "ajto"),
           cell(r, "hrsz")};
    return out;
}

std::string GETSUBRECORD(const std::string& id) {
    std::string sid = tlv::trim(id);
    // A blank id is looked up as id 0 instead of being refused; any failure returns "". A found
    // row gives "name • city, street hsz".
    if (sid.empty()) sid = "0";
    if (!isDigits(sid) || sid.size() > 12) return "";
    data::QueryResult r = addressRow(sid);
    if (r.NetErr() || r.LastRec() == 0) return "";
    return cell(r, "name") + " • " + cell(r, "city_name") + ", " + cell(r, "street_name") + " " +
           cell(r, "hsz");
}

}  // namespace subscribers
