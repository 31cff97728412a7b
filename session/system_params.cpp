/*
 * Reads site settings from table rendszer by group and key, giving the newest row's value as text.
 * The integer overload, the braced-list reader and SQLTOMBTOLT all go through that one lookup.
 */
#include "session/system_params.h"

#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "ui/notifier.h"

namespace session {

std::string GETSYSTEMTEXT(const std::string& group, const std::string& key) {
    // Read in Id order so that "the last row" is deterministically the newest one.
    auto r = data::SQL(
        data::sqlf("SELECT Ertek FROM rendszer WHERE Csoport=? AND Azonositonev=? ORDER BY Id",
                   data::Value(std::atoll(tlv::trim(group).c_str())), key));
    // A failed query and a missing key both give "", the same as an empty stored value.
    if (r.NetErr() || r.LastRec() == 0) return "";
    return data::HU_WIN(r.GetRow(r.LastRec()).FieldGet("Ertek"));
}

std::string GETSYSTEMTEXT(int group, const std::string& key) {
    return GETSYSTEMTEXT(std::to_string(group), key);
}

std::optional<std::vector<std::string>> splitBracedList(const std::string& value) {
    // A missing value fails here too, because "" is shorter than two characters, so the caller
    // shows the box.
    if (value.size() < 2 || value.front() != '{' || value.back() != '}') return std::nullopt;
    std::string inner = value.substr(1, value.size() - 2);
    std::vector<std::string> out;
    std::string cur;
    for (char c : inner) {
        if (c == '|') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Only a non-empty tail is kept: "{a||b}" gives a, "", b, but "{a|}" gives just a, and "{}"
    // gives an empty list.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::optional<std::vector<std::string>> GETSYSTEMTEXTTOARRAY(int group, const std::string& key) {
    auto list = splitBracedList(GETSYSTEMTEXT(group, key));
    if (!list)
        ui::info("A rendszertábla " + key +
                 " értékei nem \"{}\" jelek közé zárt értékek vagy hiányzó bejegyzések a "
                 "rendszer tálában!\r\n\r\n* * * Szóljon a programozónak! * * *");
    return list;
}

void SQLTOMBTOLT(const std::string& group) {
    // Other groups leave CEGTOMB unchanged; group 1 always yields six entries in this order, with
    // "" for any missing key.
    if (tlv::trim(group) != "1") return;
    std::vector<std::string> v;
    for (const char* k : {"CegNev", "CegCim", "CegAdoSzam", "CegBankSzla", "CegEmail", "CegTel"})
        v.push_back(GETSYSTEMTEXT(1, k));
    tlv::S().CEGTOMB = v;
}

}  // namespace session
