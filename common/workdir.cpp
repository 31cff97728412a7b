/*
 * Locates the work folder, keeps the installation's key=value settings cached in process-wide
 * statics and writes them back through writePrivateFile. The settings file lives under workDir, so
 * changing the folder reloads the cache. safeChild guards paths built from outside input, and
 * randomHex makes random tokens.
 */
#include "common/workdir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace tlv {

namespace {
fs::path& overrideDir() {
    static fs::path p;
    return p;
}
}  // namespace

fs::path workDir() {
    if (!overrideDir().empty()) return overrideDir();
    // Checked in order: the test override, a non-empty TLV_HOME, then "Telvario" below HOME, or
    // below /tmp when HOME is unset or empty.
    if (const char* h = std::getenv("TLV_HOME"); h && *h) return fs::path(h);
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / "Telvario";
}

void setWorkDir(const fs::path& dir) {
    overrideDir() = dir;
    // The settings file path depends on workDir, so the cache must be read again from the new
    // folder.
    InstallSettings::reload();
}

// Both paths are normalised lexically, without touching the disk, and base must be a
// component-wise prefix of the result. With base "/srv/w", "a/../../x" becomes "/srv/x" and is
// refused, while "../w/f" becomes "/srv/w/f" and is accepted.
std::optional<fs::path> safeChild(const fs::path& base, const std::string& relative) {
    if (relative.empty()) return std::nullopt;
    fs::path rel(relative);
    if (rel.is_absolute()) return std::nullopt;
    fs::path joined = (base / rel).lexically_normal();
    fs::path b = base.lexically_normal();
    auto bi = b.begin();
    auto ji = joined.begin();
    for (; bi != b.end(); ++bi, ++ji) {
        if (bi->empty()) continue;  // trailing separator
        if (ji == joined.end() || *bi != *ji) return std::nullopt;
    }
    for (auto it = ji; it != joined.end(); ++it)
        if (*it == "..") return std::nullopt;
    return joined;
}

std::map<std::string, std::string>& InstallSettings::cache() {
    static std::map<std::string, std::string> m;
    return m;
}
bool& InstallSettings::loaded() {
    static bool l = false;
    return l;
}

fs::path InstallSettings::file() { return workDir() / "telvario.conf"; }

// Duplicate keys keep the last line's value. A value keeps everything after the first "=",
// including further "=" signs.
void InstallSettings::reload() {
    cache().clear();
    loaded() = true;
    std::ifstream in(file());
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        cache()[line.substr(0, eq)] = line.substr(eq + 1);
    }
}

std::string InstallSettings::get(const std::string& key, const std::string& fallback) {
    std::string env = "TLV_" + key;
    // An environment variable wins even when it is set to the empty text.
    if (const char* v = std::getenv(env.c_str()); v) return v;
    if (!loaded()) reload();
    auto it = cache().find(key);
    return it == cache().end() ? fallback : it->second;
}

void InstallSettings::set(const std::string& key, const std::string& value) {
    if (!loaded()) reload();
    cache()[key] = value;
    std::string text = "# Telvario installation settings (secrets: keep this file private)\n";
    // The whole cache is written back in key order. Comments and line order of the old file are
    // not kept.
    for (const auto& [k, v] : cache()) text += k + '=' + v + '\n';
    if (!writePrivateFile(file(), text))
        throw std::runtime_error("A beállítások fájlja nem írható: " + file().string());
}

bool writePrivateFile(const fs::path& path, const std::string& content) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".new";
    ::unlink(tmp.c_str());  // a leftover (perhaps wider) temporary is never reused
    // O_EXCL with O_NOFOLLOW makes the open fail, rather than write through, when a file or
    // symbolic link already sits at the temporary name.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0;  // whatever the umask
    size_t done = 0;
    while (ok && done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    // fsync and close run even after a failed write, because ok is tested last. The data is
    // flushed before the rename, so the old file is replaced only by a complete new one.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

std::string randomHex(int chars) {
    std::random_device rd;  // /dev/urandom
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(chars);
    for (int i = 0; i < chars; ++i) s += digits[rd() % 16];
    return s;
}

}  // namespace tlv
