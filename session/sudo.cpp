#include "session/sudo.h"

#include "common/hashing.h"
#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "ui/notifier.h"

namespace session {

bool sudoCheck(const std::string& typed) {
    auto& s = tlv::S();
    s.LSUDO = false;
    if (tlv::trim(s.AUSER.id).empty()) return false;
    // The stored row decides, not the session: rights taken away since login count.
    data::QueryResult r = data::SQL(data::sqlf("SELECT * FROM users WHERE id=?", s.AUSER.id));
    if (r.NetErr() || r.LastRec() == 0) return false;
    // The built-in "admin" is an administrator by name, as everywhere else in the program.
    bool admin =
        r.FieldGet("admin").toInt() == 1 || tlv::trim(r.FieldGet("usernev").str()) == "admin";
    if (!admin) return false;
    if (tlv::trim(r.FieldGet("jelszo").str()) != tlv::SHA512SALT(typed)) {
        ui::info("Hibás jelszót adott meg!");
        return false;
    }
    s.LSUDO = true;
    return true;
}

}  // namespace session
