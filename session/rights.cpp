/*
 * Decides what the logged-in user may do, using the session's AUSER. JOGOSULT reads a level digit
 * from the user's jog string and ties right 1 to the user's own computer; the allow* wrappers turn
 * levels into yes/no answers for menus. changePassword checks a new password against the stored
 * hash and the strength rules, then writes it and updates the session copy.
 */
#include "session/rights.h"

#include <unistd.h>

#include "common/codepage.h"
#include "common/hashing.h"
#include "common/session.h"
#include "common/text.h"
#include "common/workdir.h"
#include "data/sql.h"
#include "session/event_log.h"
#include "ui/notifier.h"

namespace session {

std::string computerName() {
    std::string n = tlv::InstallSettings::get("ComputerName");
    if (!n.empty()) return n;
    char buf[256] = {0};
    ::gethostname(buf, sizeof buf - 1);
    std::string h = buf;
    auto dot = h.find('.');
    // The short host name is the part before the first dot.
    return dot == std::string::npos ? h : h.substr(0, dot);
}

int JOGOSULT(int right, bool showRefusal) {
    const auto& u = tlv::S().AUSER;
    // Each right uses four characters, and its digit is the last of them: right 2 reads position
    // 8, that is jog[7]. A right below 1, a jog string that is too short or a non-digit leaves the
    // level at 0.
    size_t pos = static_cast<size_t>(4 * right);  // 1-based position of the level digit
    int level = 0;
    if (right >= 1 && pos <= u.jog.size()) {
        char c = u.jog[pos - 1];
        if (c >= '0' && c <= '9') level = c - '0';
    }
    std::string prefix;
    // On any other computer, right 1 becomes 3 whatever digit is stored, and the refusal names
    // this computer.
    if (right == 1 && tlv::utf8Upper(tlv::trim(u.gepnev)) != tlv::utf8Upper(computerName())) {
        level = 3;
        prefix = "Ezen a gépen [ " + computerName() + " ] ! ";
    }
    if (showRefusal && level == 3) ui::info(prefix + "Önnek nincs jogosultsága, erre a funkcióra!");
    return level;
}

bool isAdministrator() {
    const auto& u = tlv::S().AUSER;
    return tlv::trim(u.usernev) == "admin" || u.admin == 1;
}

bool allowRight1() {
    return JOGOSULT(1, true) == 1;
}

bool allowAdministrator() {
    if (isAdministrator()) return true;
    ui::info("Ezt a funkciót csak a rendszergazda használhatja!");
    return false;
}

std::string passwordRuleMessage(const std::string& newPassword) {
    std::u32string pw = tlv::utf8Decode(tlv::trim(newPassword));
    if (pw.size() < 8) return "Az új jelszó rövidebb mint 8 karakter, adjon meg hosszabbat!";
    bool digit = false, upper = false, lower = false;
    for (char32_t c : pw) {
        std::string ch = tlv::utf8Encode(std::u32string(1, c));
        digit = digit || (c >= '0' && c <= '9');
        // A character counts as uppercase when lowercasing changes it, and the reverse for
        // lowercase; digits and symbols count as neither.
        upper = upper || tlv::utf8Lower(ch) != ch;
        lower = lower || tlv::utf8Upper(ch) != ch;
    }
    if (!digit) return "A jelszónak számot is kell tartalmaznia!";
    if (!upper) return "A jelszónak nagybetűt is kell tartalmaznia!";
    if (!lower) return "A jelszónak kisbetűt is kell tartalmaznia!";
    return "";
}

bool changePassword(const std::string& oldPw, const std::string& newPw, const std::string& again) {
    auto& s = tlv::S();
    if (tlv::SHA512SALT(oldPw) != tlv::trim(s.AUSER.jelszo)) {
        ui::info("Hibás a régi jelszó!");
        return false;
    }
    // Compared trimmed, as they are hashed.
    if (tlv::trim(newPw) != tlv::trim(again)) {
        ui::info("Az új jelszót másodszor rosszul adta meg!");
        return false;
    }
    if (tlv::trim(oldPw) == tlv::trim(newPw)) {
        ui::info("Az új jelszó nem lehet ugyanaz mint a régi!\r\nKérlek válassz újat!");
        return false;
    }
    if (std::string m = passwordRuleMessage(newPw); !m.empty()) {
        ui::info(m);
        return false;
    }
    std::string hash = tlv::SHA512SALT(newPw);
    bool ok = data::SQLBE("UPD", "users",
                          {{"jelszo", hash}, {"pw_update", data::Value(data::Date::today())}},
                          data::sqlf("id=?", s.AUSER.id));
    // Both the call's result and the session's SQL error flag are checked. On failure the session
    // keeps the old hash.
    if (!ok || s.LSQLERROR) return false;
    // Updates the session copy so that a second change in the same session checks against the new
    // hash.
    s.AUSER.jelszo = hash;
    ESEMENYNAPLO("JelszoCsere", "Jelszó változtatás");
    ui::info("A jelszó meg lett változtatva!");
    return true;
}

}  // namespace session
