/*
 * Fee-item (rates row) logic behind the subscriber's fee editor: date shortcuts, the loyalty
 * fields' visibility, loading and listing items, and saving or deleting them with their checks.
 * DIJMENT validates the form, guards against conflicting telephone packages at a location, inserts
 * or updates the row, may move a new subscriber to active, then tells the providers through the
 * hooks installed by setFeeProviders. The hooks live in one function-local static; each is tested
 * before it is called, and an empty one leaves a warning in the event log instead. Query results
 * are read row by row from 1 through LastRec().
 */
#include "subscribers/fee_items.h"

#include "campaigns/campaigns.h"
#include "common/decimal.h"
#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "session/event_log.h"
#include "subscribers/subscriber.h"
#include "ui/notifier.h"

namespace subscribers {

namespace {

// Product group codes as read from products.csoport; the promotion group decides whether huseg_lej
// is stored on insert, and its value matches the literal 8 inside shownPriceSql.
constexpr int kGroupPhone = 4;
constexpr int kGroupPromotion = 8;
constexpr int kGroupDigital = 9;
// Trimmed products.itj of the telephone packages; compared exactly with readProduct's trimmed itj,
// and in SQL against TRIM(products.itj).
const char* kPhoneItj = "64.20.16";

// Shown on each refusal of a new telephone package, with the error code (#1, #1b, #2) as its
// title.
const char* kPhoneRefusal =
    "Nem menthető!!! OKA: Eltérő érvényben lévő Netfone-os díjcsomag van beállítva. Kérem "
    "ellenőrizze a meglévő díjcsomagokat. (Díjcsomag váltáshoz járassa le a régi dátumát "
    "minimum a tegnapi nappal és akkor felvehet újat)!";

// Function-local static, so the hooks exist on first use; setFeeProviders replaces all of them at
// once.
FeeProviders& providers() {
    static FeeProviders p;
    return p;
}

// A provider call that has no link installed: the change is stored here but the provider
// was not told. The warning stays open in the alerts until someone tells it by hand.
void providerNotTold(const std::string& modul, const std::string& what, const std::string& sub) {
    // The caller's message with the fixed note appended, logged at level "warning".
    session::ESEMENYNAPLO(modul,
                          what +
                              " A szolgáltató nem kapott értesítést (nincs beépítve a "
                              "kapcsolat), kérem intézze kézzel!",
                          sub, "warning");
}

// The month may run past 12, as callers pass month + 1; each extra 12 moves into the next year,
// e.g. year 2024, month 13 gives 2025-01-31 through daysInMonth.
tlv::Date monthEnd(int year, int month) {
    while (month > 12) {
        month -= 12;
        ++year;
    }
    return {year, month, tlv::daysInMonth(year, month)};
}

// Steps back one day across month and year bounds: March 1 gives the last day of February from
// monthEnd, and January 1 gives December 31 of the year before.
tlv::Date yesterday(const tlv::Date& d) {
    if (d.day > 1) return {d.year, d.month, d.day - 1};
    if (d.month > 1) return monthEnd(d.year, d.month - 1);
    return {d.year - 1, 12, 31};
}

// Date order is taken from the iso() text, so it relies on that text sorting like the dates.
bool before(const tlv::Date& a, const tlv::Date& b) {
    return a.iso() < b.iso();
}

struct Product {
    std::string ext, itj;
    int group = 0;
    bool found = false;
};

// found stays false and every field empty (group 0) on a database error or when no row matches, so
// callers' group and itj checks then match nothing.
Product readProduct(const std::string& id) {
    Product p;
    data::QueryResult r = data::SQL(
        data::sqlf("SELECT ext_package, itj, csoport FROM products WHERE id = ?", id));
    if (r.NetErr() || r.LastRec() == 0) return p;
    p.ext = r.FieldGet("ext_package").trimmed();
    p.itj = r.FieldGet("itj").trimmed();
    p.group = static_cast<int>(r.FieldGet("csoport").toInt());
    p.found = true;
    return p;
}

// The external codes of the telephone packages running today at the location; the checks
// before a new item look only at codes longer than 2 characters.
std::vector<std::string> runningPhoneCodes(const std::string& locationId, bool longCodesOnly) {
    // Today bounds both ends: a package counts when it started on or before today and expires on
    // or after today.
    const std::string today = tlv::Date::today().iso();
    data::Stmt s(
        "SELECT products.ext_package AS code FROM rates "
        "JOIN products ON rates.product_id = products.id ");
    s.add("WHERE rates.provlocation_id = ? AND TRIM(products.itj) = ? "
          "AND rates.kezdete <= ? AND rates.lej >= ? ",
          locationId, std::string(kPhoneItj), today, today);
    if (longCodesOnly) s.add("AND CHAR_LENGTH(TRIM(products.ext_package)) > 2 ");
    // One entry per distinct code, so the callers' size checks count different codes, not rows.
    s.add("GROUP BY products.ext_package");
    std::vector<std::string> out;
    data::QueryResult r = data::SQL(s.str());
    for (int i = 1; i <= r.LastRec(); ++i) out.push_back(r.GetRow(i).FieldGet("code").trimmed());
    return out;
}

struct ActivePhone {
    tlv::RowId id = 0;
    std::string number, limit;
};
// Only phones with status '1', ordered by id; each carries its row id and ftlimit, which
// resendPhones passes to the provider hook.
std::vector<ActivePhone> activePhones(const std::string& locationId) {
    std::vector<ActivePhone> out;
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT id, telszam, ftlimit FROM phones WHERE provlocation_id = ? AND status = '1' "
        "ORDER BY id",
        locationId));
    for (int i = 1; i <= r.LastRec(); ++i) {
        data::Row row = r.GetRow(i);
        out.push_back({row.FieldGet("id").toInt(), row.FieldGet("telszam").trimmed(),
                       row.FieldGet("ftlimit").trimmed()});
    }
    return out;
}

// Every active number of the location to the telephone provider. In a test session the
// clerk is shown what would be sent.
void resendPhones(const std::string& locationId, const Product& p) {
    std::vector<ActivePhone> phones = activePhones(locationId);
    if (phones.empty()) return;
    const std::string sub = currentSubscriber();
    // In an LDEV session each number is only shown: no provider call and no log entry.
    if (tlv::S().LDEV) {
        for (const ActivePhone& ph : phones) ui::info("UPD: " + ph.number);
        return;
    }
    if (!providers().resendPhone) {
        // No provider link yet: the provider is not told, and the log says so.
        for (const ActivePhone& ph : phones)
            providerNotTold("DijCsomag",
                            "NETFONE díjcsomag frissítés nem ment el! Tel: " + ph.number +
                                " -> ExtPackage: " + p.ext,
                            sub);
        return;
    }
    // The wait window shows the number being sent; each phone gets its own log entry, "default" on
    // success and "error" on failure, and a failure does not stop the remaining phones.
    ui::WaitWindow wait("NETFONE Frissítés");
    for (const ActivePhone& ph : phones) {
        wait.setText("UPD: " + ph.number);
        if (providers().resendPhone(ph.id, ph.limit))
            session::ESEMENYNAPLO("DijCsomag",
                                  "NETFONE díjcsomag frissítve! Tel: " + ph.number +
                                      " -> ExtPackage: " + p.ext,
                                  sub, "default");
        else
            session::ESEMENYNAPLO("DijCsomag",
                                  "NETFONE díjcsomag frissítése sikertelen! Tel: " + ph.number +
                                      " -> ExtPackage: " + p.ext,
                                  sub, "error");
    }
}

// Called after the item is already stored; neither a missing hook nor a failed call undoes the
// save, they only leave a warning or an error in the log.
void authorizeLocation(const std::string& locationId) {
    if (!providers().authorize) {
        providerNotTold("AcJogosit(Activate)", "Jogosítás nem ment el. Hely: " + locationId,
                        currentSubscriber());
        return;
    }
    const tlv::RowId loc = std::stoll(locationId);
    if (!providers().authorize(loc))
        session::ESEMENYNAPLO("AcJogosit(Activate)",
                              "Sikertelen jogosítás. Hely: " + locationId, currentSubscriber(),
                              "error");
}

// A text whose parse yields an empty date becomes SQL NULL; otherwise the ISO form is stored.
data::Value dateOrNull(const std::string& text) {
    tlv::Date d = tlv::Date::parse(text);
    return d.empty() ? data::Value() : data::Value(d.iso());
}
data::Value textOrNull(const std::string& text) {
    const std::string t = tlv::trim(text);
    return t.empty() ? data::Value() : data::Value(t);
}

// True only for digit-only text above zero after trimming: "3" passes, while "0", "-1", "1.5" and
// "" fail.
bool positive(const std::string& s) {
    const std::string t = tlv::trim(s);
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return std::stoll(t) > 0;
}

}  // namespace

// Worked for today 2024-11-15: MonthEnd 2024-11-30, NextMonthEnd 2024-12-31, Yesterday 2024-11-14,
// PlusOne 2025-11-30, PlusTwo 2026-11-30, Year2050 the fixed kLoyaltyExpiry; a value outside the
// switch falls back to today.
tlv::Date shortcutDate(DateShortcut s, const tlv::Date& today) {
    switch (s) {
        case DateShortcut::MonthEnd: return monthEnd(today.year, today.month);
        case DateShortcut::NextMonthEnd: return monthEnd(today.year, today.month + 1);
        case DateShortcut::Yesterday: return yesterday(today);
        case DateShortcut::Year2050: return kLoyaltyExpiry;
        case DateShortcut::PlusOne: return monthEnd(today.year + 1, today.month);
        case DateShortcut::PlusTwo: return monthEnd(today.year + 2, today.month);
    }
    return today;
}

// Loyalty items are recognised by the trimmed itj alone, not by product group.
bool isLoyaltyItj(const std::string& itj) {
    return tlv::trim(itj) == "64.20";
}

// With the loyalty itj the panel is shown and its expiry buttons only when editing; a new item
// gets kLoyaltyExpiry as expiry and the loyalty end at this month's end a year on (2024-11-15
// gives 2025-11-30). Any other itj keeps the panel hidden, and only a new item gets kOpenExpiry.
LoyaltyView HUSEGIDOMUTATREJT(const std::string& itj, bool isNew, const tlv::Date& today) {
    LoyaltyView v;
    if (isLoyaltyItj(itj)) {
        v.shown = true;
        v.expiryButtons = !isNew;
        if (isNew) {
            v.expiry = kLoyaltyExpiry;
            v.loyaltyEnd = monthEnd(today.year + 1, today.month);
        }
        return v;
    }
    if (isNew) v.expiry = kOpenExpiry;
    return v;
}

// Dates are held as display text; DIJMENT parses them back when saving.
FeeItemForm newFeeItemForm(const tlv::Date& today) {
    FeeItemForm f;
    f.kezdete = today.text();
    f.lej = kOpenExpiry.text();
    return f;
}

// The LEFT JOIN keeps an item whose product is gone, with an empty name; numbers pass through
// toInt and dates are reparsed into display text. nullopt on a database error or a missing row,
// which DIJMENT reports as a deleted item.
std::optional<FeeItemForm> loadFeeItem(const std::string& id) {
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT rates.provlocation_id, rates.product_id, products.nev, rates.db, rates.eft, "
        "rates.kezdete, rates.lej, rates.huseg_lej, rates.comment "
        "FROM rates LEFT JOIN products ON rates.product_id = products.id WHERE rates.id = ?",
        id));
    if (r.NetErr() || r.LastRec() == 0) return std::nullopt;
    FeeItemForm f;
    f.id = tlv::trim(id);
    f.locationId = std::to_string(r.FieldGet("provlocation_id").toInt());
    f.productId = std::to_string(r.FieldGet("product_id").toInt());
    f.productName = r.FieldGet("nev").trimmed();
    f.db = std::to_string(r.FieldGet("db").toInt());
    f.eft = std::to_string(r.FieldGet("eft").toInt());
    f.kezdete = tlv::Date::parse(r.FieldGet("kezdete").trimmed()).text();
    f.lej = tlv::Date::parse(r.FieldGet("lej").trimmed()).text();
    f.husegLej = tlv::Date::parse(r.FieldGet("huseg_lej").trimmed()).text();
    f.comment = r.FieldGet("comment").trimmed();
    return f;
}

// 0 when the product cannot be read, which matches none of the group codes.
int productGroup(const std::string& productId) {
    return readProduct(productId).group;
}

// Only a digit-only id is looked up; an empty result from the campaign check counts as no
// campaign, and every negative case returns "".
std::string campaignNotice(const std::string& subId) {
    const std::string t = tlv::trim(subId);
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return "";
    if (!campaigns::hasOpenLetterCampaign(std::stoll(t)).value_or(false)) return "";
    return "Az előfizető szerepel a kapmánytáblában és szkenneléssel lesznek feldolgozva a "
           "tételei.\r\nKérem ne rögzítsen szolgáltatási díjtételt illetve csak indokolt "
           "esetben.";
}

void setFeeProviders(FeeProviders p) {
    providers() = std::move(p);
}

// Checks run in order location, product, quantity, dates, subscriber, write permission; each
// failure stops before any write and returns false. True means stored; on insert f.id then holds
// the new row's id.
bool DIJMENT(FeeItemForm& f) {
    if (tlv::trim(f.locationId).empty() || tlv::trim(f.locationId) == "0") {
        ui::error("Válassz szolgáltatási helyet!", "!");
        return false;
    }
    if (tlv::trim(f.productId).empty() || tlv::trim(f.productId) == "0") {
        ui::error("Válassz szolgáltatást!", "!");
        return false;
    }
    if (!positive(f.db)) {
        ui::error("A mennyiség nem lehet 0!", "!");
        return false;
    }
    const tlv::Date start = tlv::Date::parse(f.kezdete), expiry = tlv::Date::parse(f.lej);
    if (start.empty() || expiry.empty()) {
        ui::error("Hibás dátum!", "!");
        return false;
    }
    const std::string sub = currentSubscriber();
    if (sub.empty()) {
        ui::info("Válaszd ki az ügyfelet!", "!");
        return false;
    }
    // mayWrite's refusal returns false with no message shown here.
    if (!mayWrite()) return false;
    const Product p = readProduct(f.productId);
    const tlv::Date today = tlv::Date::today();
    const bool isNew = tlv::trim(f.id).empty();
    const bool phonePackage = p.itj == kPhoneItj;

    if (isNew) {
        // Before an insert: two or more distinct long codes already running refuse (#1); one
        // running code that differs from this product's ext refuses (#1b); no running code, or the
        // same one, passes.
        if (phonePackage) {
            std::vector<std::string> codes = runningPhoneCodes(f.locationId, true);
            if (codes.size() >= 2) {
                ui::info(kPhoneRefusal, "Hibakód: #1");
                return false;
            }
            if (codes.size() == 1 && codes[0] != p.ext) {
                ui::info(kPhoneRefusal, "Hibakód: #1b");
                return false;
            }
        }
        // An empty eft is stored as 0, an empty comment as NULL, and huseg_lej only for the
        // promotion group, NULL for every other.
        data::QueryResult r = data::SQL(data::sqlf(
            "INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, huseg_lej, "
            "lej, comment) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            tlv::trim(f.locationId), tlv::trim(f.productId), sub, tlv::trim(f.db),
            tlv::trim(f.eft).empty() ? std::string("0") : tlv::trim(f.eft), start.iso(),
            p.group == kGroupPromotion ? dateOrNull(f.husegLej) : data::Value(), expiry.iso(),
            textOrNull(f.comment)));
        if (r.NetErr()) {
            // outcomeUnknown means the row may or may not exist, so the clerk is asked to check
            // instead of being told it failed.
            ui::error(r.outcomeUnknown()
                          ? "A mentés eredménye nem ismert, kérem ellenőrizze a díjtételeket!"
                          : "Sikertelen mentés!\n" + r.Error());
            return false;
        }
        // Set at once, so any later return false leaves the editor on the saved row and a second
        // save updates it rather than inserting again.
        f.id = std::to_string(r.insertId());
        data::QueryResult st = data::SQL(data::sqlf("SELECT aktiv FROM subs WHERE id = ?", sub));
        if (st.LastRec() && st.FieldGet("aktiv").trimmed() == "U" &&
            ui::ask("Az előfizető most UJ státuszban van!\nSzeretné most átállítani a státuszát "
                    "Újról -> AKTÍV-ra?",
                    "Kérdés")) {
            // Only while still new: another workstation may have changed it meanwhile.
            data::QueryResult a = data::SQL(
                data::sqlf("UPDATE subs SET aktiv = 'A' WHERE id = ? AND aktiv = 'U'", sub));
            if (a.NetErr())  // the item is saved; only the status stayed as it was
                ui::error(a.outcomeUnknown()
                              ? "A díjtétel mentése megtörtént, de az előfizető státuszának "
                                "átállítása közben megszakadt a kapcsolat: kérem ellenőrizze "
                                "a státuszát!"
                              : "A díjtétel mentése megtörtént, de az előfizető státusza nem "
                                "változott Aktívra:\n" +
                                    a.Error());
            else if (a.affectedRows() == 0)
                ui::info("Az előfizető státusza közben megváltozott, nem állítottam Aktívra.");
        }
        // Checked again after the insert: if two distinct codes now run, nothing is sent to the
        // provider and the duplication is logged as an error.
        if (phonePackage) {
            if (runningPhoneCodes(f.locationId, true).size() >= 2) {
                ui::info(kPhoneRefusal, "Hibakód: #2");
                session::ESEMENYNAPLO(
                    "DijMent",
                    "(duplicated netfone package) Nem történt frissítés a netfone felé! Oka: "
                    "Netfone-os díjcsomag duplikáció! Kérem nézze át a telefon díjtételeket a(z) "
                    "ID00" + sub +
                        " ügyfélnél! Díjcsomag váltáskor kérem futtassa a "
                        "Deaktiválás/Aktiválás funkciót a szolgáltatási hely összes "
                        "telefonjához egyesével!",
                    sub, "error");
                return false;  // saved: the editor now edits this item
            }
            // The provider is told only when the new item expires today or later.
            if (!before(expiry, today)) resendPhones(f.locationId, p);
        }
        // A digital item with an external code authorizes the location on insert; on edit
        // digitalItemSaved is called instead.
        if (p.group == kGroupDigital && !p.ext.empty()) authorizeLocation(f.locationId);
        return true;
    }

    // The stored row supplies the expiry before the change, needed for the back-dating check.
    std::optional<FeeItemForm> stored = loadFeeItem(f.id);
    if (!stored) {
        ui::error("A díjtétel már nem létezik!", "!");
        return false;
    }
    const tlv::Date storedExpiry = tlv::Date::parse(stored->lej);
    bool resendAfter = false;
    // A phone-group item whose expiry moves later and is not in the past is being revived: e.g.
    // stored expiry 2024-10-31, new expiry kOpenExpiry, today 2024-11-15. All running codes count
    // here, short ones too.
    if (p.group == kGroupPhone && before(storedExpiry, expiry) && !before(expiry, today)) {
        std::vector<std::string> codes = runningPhoneCodes(f.locationId, false);
        if (codes.size() >= 2) {
            ui::info("NEM MENTHETŐ! Oka: a meglévő telefonos díjcsomagok között több, eltérő "
                     "NETFONE-s díjcsomag is szerepel. Mentés előtt kérem, hogy javítsa őket. "
                     "Javítás után DEAKTIVÁLJA majd AKTIVÁLJA a telefonszámokat!!!",
                     "#3");
            return false;
        }
        if (codes.size() == 1 && codes[0] != p.ext) {
            ui::info("NEM MENTHETŐ! Oka: a visszadátumozni kívánt telefonos díjtétel NETFONE-s "
                     "id-je nem egyezik meg a már meglévő díjtétel(ek) NETFONE-s id-jével! "
                     "(ext_package)",
                     "#4");
            return false;
        }
        // A resend is needed only when no code is running; one equal code means the provider
        // already has this package.
        resendAfter = codes.empty();
    }
    data::Stmt s("UPDATE rates SET ");
    s.add("provlocation_id = ?, product_id = ?, sub_id = ?, db = ?, ", tlv::trim(f.locationId),
          tlv::trim(f.productId), sub, tlv::trim(f.db));
    s.add("eft = ?, kezdete = ?, lej = ?, ",
          tlv::trim(f.eft).empty() ? std::string("0") : tlv::trim(f.eft), start.iso(),
          expiry.iso());
    // huseg_lej is only written for the loyalty itj; other items keep their stored value.
    if (isLoyaltyItj(p.itj)) s.add("huseg_lej = ?, ", dateOrNull(f.husegLej));
    s.add("comment = ? WHERE id = ?", textOrNull(f.comment), f.id);
    data::QueryResult r = data::SQL(s.str());
    if (r.NetErr()) {
        ui::error(r.outcomeUnknown()
                      ? "A mentés eredménye nem ismert, kérem ellenőrizze a díjtételt!"
                      : "Sikertelen mentés!\n" + r.Error());
        return false;
    }
    // Re-sent after the save, so the provider finds the package running.
    if (resendAfter) resendPhones(f.locationId, p);
    // Expiring a phone-group item into the past is saved anyway; with active phones left the clerk
    // is only warned.
    if (p.group == kGroupPhone && before(expiry, today)) {
        const size_t n = activePhones(f.locationId).size();
        if (n > 0)
            ui::info("Aktív telefonok száma: " + std::to_string(n) +
                         "\r\nÖn egy telefonos díjcsomagot járatott le! Kérem ügyeljen arra, "
                         "hogy az aktív telefonszámokhoz tartozzon aktív, érvényes telefon "
                         "díjcsomag!",
                     "Figyelem!");
    }
    if (p.group == kGroupDigital && !p.ext.empty()) {
        if (providers().digitalItemSaved)
            providers().digitalItemSaved(std::stoll(f.id));
        else
            providerNotTold("DijMent(" + f.id + ")",
                            "Digitális díjtétel módosítása (" + f.id + ", kezdete:" + start.text() +
                                ", lej:" + expiry.text() + ") nem ment el.",
                            sub);
    }
    return true;
}

// An empty id or a declined question returns false before mayWrite is checked; the deletion is
// logged (hidden) before the row is read.
bool DIJTOROL(const std::string& id, const std::string& itemText) {
    if (tlv::trim(id).empty()) {
        ui::info("Válassszon díjcsomagot!");
        return false;
    }
    if (!ui::ask("Biztosan törli a [" + itemText + "] díjtételt ?")) return false;
    if (!mayWrite()) return false;
    const std::string sub = currentSubscriber();
    session::ESEMENYNAPLO("DijTorol(fg)", tlv::trim(id) + " díjkód törlése", sub, "hidden");
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT rates.provlocation_id, rates.product_id FROM rates WHERE rates.id = ?", id));
    std::string location;
    Product p;
    // When the row cannot be read, location stays empty and the product keeps group 0, so the
    // phone warning is skipped and only a hidden log entry is made for the provider; the DELETE
    // still runs.
    if (r.NetErr() || r.LastRec() == 0) {
        session::ESEMENYNAPLO("DijTorol(fg)",
                              "Sikertelen díjkód törlése. Az SQL 0 sor eredményt hozott... Szólj "
                              "a programozónak!",
                              sub, "hidden");
    } else {
        location = std::to_string(r.FieldGet("provlocation_id").toInt());
        p = readProduct(std::to_string(r.FieldGet("product_id").toInt()));
    }
    // The provider is told before the row is deleted, and the deletion goes ahead whatever the
    // hook returns.
    if (p.group == kGroupDigital && providers().digitalItemDeleted)
        providers().digitalItemDeleted(std::stoll(tlv::trim(id)));
    else if (p.group == kGroupDigital)
        providerNotTold("SoapFunc",
                        "deauthorizeNode - díjtétel " + tlv::trim(id) + " törlése nem ment el.",
                        sub);
    else
        session::ESEMENYNAPLO("SoapFunc", "deauthorizeNode - nodehash - NEM FUTOTT LE!!", sub,
                              "hidden");
    if (p.itj == kPhoneItj && !location.empty()) {
        const size_t n = activePhones(location).size();
        if (n > 0)
            ui::info("Aktív telefonok száma: " + std::to_string(n) +
                         "\r\nÖn egy telefonos díjcsomagot törölt! Kérem ügyeljen arra, hogy az "
                         "aktív telefonszámokhoz tartozzon aktív, érvényes telefon díjcsomag!"
                         "\r\n-----------\r\nHa a törlés a cél, akkor kérem, hogy DEAKTIVÁLJA a "
                         "telefonszámo(ka)t!",
                     "Figyelem!");
    }
    // True as soon as the DELETE reports no error; affected rows are not checked.
    data::QueryResult d = data::SQL(data::sqlf("DELETE FROM rates WHERE id = ?", id));
    if (d.NetErr()) {
        ui::error("Sikertelen törlés!\n" + d.Error());
        return false;
    }
    return true;
}

// Items of every location of the subscriber, grouped by location with the latest expiry first; an
// empty subId queries id "0". Each line reads "C <id> <name>  <start> - <expiry>".
std::vector<FeeItemLine> feeItemLines(const std::string& subId) {
    std::vector<FeeItemLine> out;
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT rates.id, products.nev, rates.kezdete, rates.lej FROM rates "
        "JOIN provlocations ON rates.provlocation_id = provlocations.id "
        "LEFT JOIN products ON rates.product_id = products.id "
        "WHERE provlocations.sub_id = ? ORDER BY rates.provlocation_id, rates.lej DESC, rates.id",
        subId.empty() ? "0" : subId));
    for (int i = 1; i <= r.LastRec(); ++i) {
        data::Row row = r.GetRow(i);
        const std::string id = std::to_string(row.FieldGet("id").toInt());
        out.push_back({id, "C " + id + " " + row.FieldGet("nev").trimmed() + "  " +
                               tlv::Date::parse(row.FieldGet("kezdete").trimmed()).text() +
                               " - " + tlv::Date::parse(row.FieldGet("lej").trimmed()).text()});
    }
    return out;
}

// The item's own eft when nonzero; otherwise the promotion group's price from F_akcio_kalk2 and
// every other product's list price ft. Also used as an SQL fragment by callers of this function.
std::string shownPriceSql() {
    return "CASE WHEN rates.eft <> 0 THEN rates.eft "
           "WHEN products.csoport = 8 THEN F_akcio_kalk2(rates.provlocation_id, rates.product_id) "
           "ELSE products.ft END";
}

std::string shownPrice(const std::string& itemId) {
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT " + shownPriceSql() + " AS ar FROM rates "
        "LEFT JOIN products ON rates.product_id = products.id WHERE rates.id = ?",
        itemId));
    // "" when the price cannot be read; a value that does not parse is shown as 0 through
    // parseOr0.
    if (r.NetErr() || r.LastRec() == 0) return "";
    return tlv::Decimal::parseOr0(r.FieldGet("ar").trimmed()).toString();
}

}  // namespace subscribers
