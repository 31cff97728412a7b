#pragma once
// The server list "Rendszer/Server.Dbf": the database servers offered at login. The
// connection fields are stored scrambled with the installation's key.
#include <optional>
#include <string>
#include <vector>

namespace session {

struct ServerEntry {
    std::string id;      // ServerId: the record number as text
    std::string name;    // ServerNev, plain
    std::string server;  // host or host:port
    std::string database;
    std::string user;
    std::string password;
};

// The scrambling key: installation setting "ScrambleKey" (10 hex digits = 5 bytes). A new
// installation gets a random key whose bytes lie in 0x80–0x9F, so no printable character
// scrambles to a blank or a NUL.
// Never generates a key while the list holds scrambled entries: that throws
// std::runtime_error with the text of scrambleKeyProblem().
std::string scrambleKey();
// "" when the key is usable or may be created; otherwise the reason the program must stop
// (the setting is missing but the list holds entries scrambled with the old key).
std::string scrambleKeyProblem();

// Scrambles the trimmed text (UTF-8 in, Windows-1250 bytes out); nullopt when a character
// would scramble to a blank or NUL with this key and so could not be read back.
std::optional<std::string> CRYPT(const std::string& text);
// Trims blanks from both ends of the stored bytes and unscrambles them (UTF-8 out).
std::string DECRYPT(const std::string& stored);

// Field widths of the file, in this order: ServerId, ServerNev, Server, Database,
// SQLUser, SQLPassw.
struct ServerListFile {
    static std::string path();  // <work folder>/Rendszer/Server.Dbf
    // Creates the file with one "Localhost" entry when it does not exist.
    static bool ensureExists();
    // SZERVERLISTAFRISSIT: the live entries, unscrambled, sorted by name.
    static std::vector<ServerEntry> read();
    // Adds (id empty) or changes (id = record number) an entry; checks widths first.
    // Returns "" on success, else the Hungarian reason.
    static std::string save(const ServerEntry& e);
    static bool remove(const std::string& id);
};

// The editor's password check: the installation setting "ServerListPasswordHash" holds
// SHA512SALT of the password; no setting means no access.
bool serverEditorPasswordOk(const std::string& typed);

}  // namespace session
