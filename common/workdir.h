#pragma once
// The work folder ($TLV_HOME, default ~/Telvario) and the installation's settings file.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tlv {

namespace fs = std::filesystem;

// The program folder: every working folder, log, archive and the server list live below it.
fs::path workDir();
// Override for tests; an empty path goes back to $TLV_HOME.
void setWorkDir(const fs::path& dir);

// A path below `base` built from outside input; nullopt when it would leave `base`.
std::optional<fs::path> safeChild(const fs::path& base, const std::string& relative);

// Settings of the installation: $TLV_HOME/telvario.conf (key=value lines, kept 0600),
// each overridable by the environment variable TLV_<KEY>. Secrets (the password salt, the
// server-list scrambling key) live here, never in the code.
class InstallSettings {
public:
    static std::string get(const std::string& key, const std::string& fallback = "");
    static void set(const std::string& key, const std::string& value);
    static fs::path file();
    static void reload();

private:
    static std::map<std::string, std::string>& cache();
    static bool& loaded();
};

// Writes `content` to `path` through a temporary file that is created with mode 0600 from
// its first byte (never a moment with wider rights), then renamed over the old file.
// False when the folder or the file could not be written.
bool writePrivateFile(const fs::path& path, const std::string& content);

// A random text of lower-case hex digits, from the system's random source.
std::string randomHex(int chars);

}  // namespace tlv
