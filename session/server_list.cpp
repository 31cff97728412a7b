/*
 * Stores the server list in a DBF file under the work directory and scrambles its connection
 * fields. Host, database, user and password are XORed with a key kept as hex in the install
 * settings. scrambleKey makes a new key only while no stored entry depends on one; otherwise it
 * throws with scrambleKeyProblem's message. read() unscrambles and sorts the live records, save()
 * checks lengths, scrambles and writes a whole entry under a file or record lock, and remove()
 * marks a record deleted. serverEditorPasswordOk guards the editor with a salted hash.
 */
#include "session/server_list.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "common/codepage.h"
#include "common/dbf.h"
#include "common/hashing.h"
#include "common/text.h"
#include "common/workdir.h"
#include "ui/notifier.h"

namespace session {

namespace {

// These widths are the limits save() checks for the matching entry fields.
const std::vector<tlv::DbfField> kFields = {{"ServerId", 5},  {"ServerNev", 15}, {"Server", 15},
                                            {"Database", 20}, {"SQLUser", 20},   {"SQLPassw", 20}};

std::string keyBytes() {
    std::string hex = scrambleKey();
    std::string out;
    // Each pair of hex digits becomes one byte, so "8a93" gives two key bytes; a trailing odd
    // digit would be dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    // The fallback keeps the key non-empty, so the modulo in xorWithKey never divides by zero.
    return out.empty() ? std::string("\x81\x8a\x93\x9c\x85", 5) : out;
}

std::string xorWithKey(const std::string& bytes) {
    std::string k = keyBytes();
    std::string out = bytes;
    // XOR with the same key undoes itself, so this one function both scrambles and unscrambles.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ k[i % k.size()]);
    return out;
}

}  // namespace

namespace {

bool validKey(const std::string& k) {
    // Example: "8a93" passes; "8a9" (odd length), "8g" (not hex) and "" fail.
    return k.size() >= 2 && k.size() % 2 == 0 &&
           k.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// True when the list holds an entry with scrambled connection data (the "Localhost" entry
// of a new list has none).
bool listHasScrambledEntries() {
    if (!std::filesystem::exists(ServerListFile::path())) return false;
    tlv::DbfFile f;
    if (!f.open(ServerListFile::path())) return true;  // unreadable: do not risk a new key
    // Only the four scrambled fields count and the name is stored plainly, so a list holding only
    // "Localhost" needs no key.
    for (int r = 1; r <= f.recordCount(); ++r)
        for (const char* field : {"Server", "Database", "SQLUser", "SQLPassw"})
            if (!tlv::trim(f.get(r, field)).empty()) return true;
    return false;
}

}  // namespace

std::string scrambleKeyProblem() {
    // Empty means no problem: either a valid key exists, or nothing stored would be lost with a
    // fresh one.
    if (validKey(tlv::InstallSettings::get("ScrambleKey")) || !listHasScrambledEntries()) return "";
    return "Hiányzik a szerverlista titkosító kulcsa (\"ScrambleKey\" beállítás, " +
           tlv::InstallSettings::file().string() +
           "), pedig a szerverlista tárolt kapcsolatokat tartalmaz. Új kulccsal ezek "
           "olvashatatlanná "
           "válnának, ezért a program leáll. Állítsa vissza a telvario.conf fájlt a mentésből, "
           "vagy adja meg a kulcsot a TLV_ScrambleKey környezeti változóban.";
}

std::string scrambleKey() {
    std::string k = tlv::InstallSettings::get("ScrambleKey");
    if (validKey(k)) return k;
    // A new key would turn every stored password into garbage.
    if (std::string problem = scrambleKeyProblem(); !problem.empty())
        throw std::runtime_error(problem);
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    k.clear();
    for (int i = 0; i < 5; ++i) {
        // Every byte lies in 0x80..0x9F; for example, rd()%0x20 of 3 gives 0x83, written "83", for
        // ten hex digits in all. XOR with such a byte sets the high bit of any byte below 0x80, so
        // plain ASCII never scrambles into a blank or a zero.
        int b = 0x80 + static_cast<int>(rd() % 0x20);
        k += hex[b >> 4];
        k += hex[b & 15];
    }
    // Stored at once, so later calls and later runs reuse the same key.
    tlv::InstallSettings::set("ScrambleKey", k);
    return k;
}

std::optional<std::string> CRYPT(const std::string& text) {
    std::string s = xorWithKey(tlv::toWin1250(tlv::trim(text)));
    // Any blank or zero byte in the result makes the value unstorable, because DECRYPT trims
    // blanks at both ends and could not tell a scrambled blank there from the field's fill. Empty
    // text gives an empty, accepted result.
    for (char c : s)
        if (c == ' ' || c == '\0') return std::nullopt;
    return s;
}

std::string DECRYPT(const std::string& stored) {
    size_t b = stored.find_first_not_of(' ');
    // An all-blank field is an empty value and is not unscrambled.
    if (b == std::string::npos) return "";
    size_t e = stored.find_last_not_of(' ');
    // Only the end blanks are cut; since CRYPT refuses blanks, the bytes between them are exactly
    // those that were stored.
    return tlv::fromWin1250(xorWithKey(stored.substr(b, e - b + 1)));
}

std::string ServerListFile::path() {
    return (tlv::workDir() / "Rendszer" / "Server.Dbf").string();
}

bool ServerListFile::ensureExists() {
    if (std::filesystem::exists(path())) return true;
    // A new file gets owner-only permissions (0600) and one "Localhost" entry, which must land as
    // record 1.
    if (!tlv::DbfFile::create(path(), kFields, 0600)) return false;
    tlv::DbfFile f;
    if (!f.open(path())) return false;
    return f.appendRecord({{"ServerNev", "Localhost"}}, "ServerId") == 1;
}

std::vector<ServerEntry> ServerListFile::read() {
    std::vector<ServerEntry> out;
    tlv::DbfFile f;
    if (!f.open(path())) return out;
    for (int r = 1; r <= f.recordCount(); ++r) {
        // Deleted records stay in the file and are skipped here.
        if (f.deleted(r)) continue;
        ServerEntry e;
        e.id = tlv::trim(f.get(r, "ServerId"));
        e.name = tlv::fromWin1250(tlv::trim(f.get(r, "ServerNev")));
        e.server = DECRYPT(f.get(r, "Server"));
        e.database = DECRYPT(f.get(r, "Database"));
        e.user = DECRYPT(f.get(r, "SQLUser"));
        e.password = DECRYPT(f.get(r, "SQLPassw"));
        out.push_back(std::move(e));
    }
    // Sorted by the byte order of the name; entries with equal names keep their file order.
    std::stable_sort(out.begin(), out.end(),
                     [](const ServerEntry& a, const ServerEntry& b) { return a.name < b.name; });
    return out;
}

std::string ServerListFile::save(const ServerEntry& e) {
    struct Check {
        const char* label;
        std::string value;
        size_t width;
    };
    // Over-long input is refused, not cut: a cut host or password would silently fail.
    for (const Check& c :
         {Check{"Szerver neve", e.name, 15}, Check{"Szerver Ip címe", e.server, 15},
          Check{"Adatbázis neve", e.database, 20}, Check{"User", e.user, 20},
          Check{"Jelszava", e.password, 20}}) {
        // Length is counted in UTF-8 characters after trimming, so a 16-character host is refused
        // with "Szerver Ip címe: legfeljebb 15 karakter lehet!".
        if (tlv::utf8Length(tlv::trim(c.value)) > c.width)
            return std::string(c.label) + ": legfeljebb " + std::to_string(c.width) +
                   " karakter lehet!";
    }
    auto server = CRYPT(e.server), database = CRYPT(e.database), user = CRYPT(e.user),
         password = CRYPT(e.password);
    // All four values are scrambled before the file is opened, so an unstorable value leaves the
    // file untouched.
    if (!server || !database || !user || !password)
        return "A megadott adat olyan karaktert tartalmaz, amelyet a szerverlista nem tud tárolni!";
    if (!ensureExists()) return "A szerverlista nem hozható létre: " + path();
    tlv::DbfFile f;
    if (!f.open(path())) return "A szerverlista nem nyitható meg: " + path();
    // The whole entry in one write, checked: a list with half an entry (a new host with the
    // old password) would be worse than the old list.
    const tlv::DbfFile::FieldValues values = {{"ServerNev", tlv::toWin1250(tlv::trim(e.name))},
                                              {"Server", *server},
                                              {"Database", *database},
                                              {"SQLUser", *user},
                                              {"SQLPassw", *password}};
    const std::string failed =
        "Nem sikerült a szerverlistába írni (megtelt a lemez?); a lista a régi maradt: " + path();
    // An empty id appends under a whole-file lock; otherwise the id is read as a record number and
    // only that record is locked.
    if (e.id.empty()) {
        if (!tlv::ZLOCK([&] { return f.tryLockFile(); }, "Server", true))
            return "A szerverlista foglalt, próbálja később!";
        const int rec = f.appendRecord(values, "ServerId");
        f.unlock();
        // A zero record number from the append is reported as a failed write.
        return rec ? "" : failed;
    }
    const int rec = std::atoi(e.id.c_str());
    // A non-numeric id reads as 0 and is refused here, like any id outside 1..recordCount.
    if (rec < 1 || rec > f.recordCount()) return "Nincs ilyen szerver a listában!";
    if (!tlv::ZLOCK([&] { return f.tryLockRecord(rec); }, "Server", false))
        return "A szerverlista foglalt, próbálja később!";
    const bool ok = f.putFields(rec, values);
    f.unlock();
    return ok ? "" : failed;
}

bool ServerListFile::remove(const std::string& id) {
    tlv::DbfFile f;
    if (!f.open(path())) return false;
    int rec = std::atoi(id.c_str());
    if (rec < 1 || rec > f.recordCount()) return false;
    if (!tlv::ZLOCK([&] { return f.tryLockRecord(rec); }, "Server", false)) return false;
    // The record is only marked deleted; read() skips it from then on.
    bool ok = f.setDeleted(rec, true);
    f.unlock();
    return ok;
}

bool serverEditorPasswordOk(const std::string& typed) {
    std::string stored = tlv::InstallSettings::get("ServerListPasswordHash");
    // With no stored hash, no password is accepted and the editor cannot be opened.
    if (stored.empty()) return false;
    return tlv::SHA512SALT(typed, tlv::InstallSettings::get("CSALT")) == stored;
}

}  // namespace session
