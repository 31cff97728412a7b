#include "common/workdir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace tlv {

namespace {
fs::path& overrideDir() {
    static fs::path p;
    return p;
}
}  // namespace

fs::path workDir() {
    if (!overrideDir().empty()) return overrideDir();
    if (const char* h = std::getenv("TLV_HOME"); h && *h) return fs::path(h);
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / "Telvario";
}

void setWorkDir(const fs::path& dir) {
    overrideDir() = dir;
    InstallSettings::reload();
}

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
    if (const char* v = std::getenv(env.c_str()); v) return v;
    if (!loaded()) reload();
    auto it = cache().find(key);
    return it == cache().end() ? fallback : it->second;
}

void InstallSettings::set(const std::string& key, const std::string& value) {
    if (!loaded()) reload();
    cache()[key] = value;
    fs::create_directories(file().parent_path());
    fs::path tmp = file();
    tmp += ".new";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << "# Telvario installation settings (secrets: keep this file private)\n";
        for (const auto& [k, v] : cache()) out << k << '=' << v << '\n';
    }
    ::chmod(tmp.c_str(), 0600);
    fs::rename(tmp, file());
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
