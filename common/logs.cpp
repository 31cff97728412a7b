#include "common/logs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "common/clock.h"
#include "common/codepage.h"
#include "common/session.h"
#include "common/text.h"
#include "common/workdir.h"

namespace tlv {

namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

// A file-name part from outside input: ASCII letters, digits, '-', '_' and '.' stay, any
// other character becomes '_', and a leading dot is replaced, so the name cannot leave the
// log folder or hide itself.
std::string safePart(std::string_view s) {
    std::string out;
    for (char32_t c : utf8Decode(s)) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == '.';
        out += ok ? static_cast<char>(c) : '_';
    }
    if (!out.empty() && out[0] == '.') out[0] = '_';
    return out;
}

std::string stamp() {
    LocalTime t = toLocal(Clock::now());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d.%02d.%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

// Creates the missing folders of `dir` with mode 0700 and makes `dir` itself 0700.
void privateDir(const fs::path& dir) {
    fs::path p;
    for (const auto& part : dir) {
        p /= part;
        if (!p.has_relative_path()) continue;
        ::mkdir(p.c_str(), 0700);  // an existing folder stays as it is
    }
    ::chmod(dir.c_str(), 0700);
}

// Appends one entry: CR LF before it unless the file is new or empty, so the file never
// ends with a line break. Errors drop the entry.
void appendLine(const fs::path& file, const std::string& utf8Line) {
    std::lock_guard<std::mutex> lock(logMutex());
    int fd = openLogFile(file);
    if (fd < 0) return;
    struct stat st {};
    const bool first = ::fstat(fd, &st) != 0 || st.st_size == 0;
    const std::string bytes = (first ? "" : "\r\n") + toWin1250(maskSecrets(utf8Line));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

bool secretName(std::string_view text) {
    std::string low;
    for (char c : text) low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* w : {"passw", "jelsz", "token", "secret", "titok", "kulcs"})
        if (low.find(w) != std::string::npos) return true;
    // "key" only as part of a name (SignKey, api_key), not the SQL word (PRIMARY KEY).
    auto ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = low.find("key"); at != std::string::npos; at = low.find("key", at + 1)) {
        const bool before = at > 0 && ident(low[at - 1]);
        const bool after = at + 3 < low.size() && ident(low[at + 3]);
        if (before || after) return true;
    }
    return false;
}

}  // namespace

fs::path logDir() {
    fs::path dir = workDir() / (S().LDEV ? "LOG-TESZT" : "LOG");
    privateDir(dir);
    return dir;
}

int openLogFile(const fs::path& file) {
    privateDir(file.parent_path());
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fchmod(fd, 0600) != 0) {
        const int err = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

std::string maskSecrets(std::string_view text) {
    if (!secretName(text)) return std::string(text);
    // Every quoted value goes: which one is the secret cannot be told from the text alone.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char q = text[i];
        if (q != '\'' && q != '"') {
            out += q;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size()) {
            if (text[j] == '\\') {
                j += 2;
            } else if (text[j] == q && j + 1 < text.size() && text[j + 1] == q) {
                j += 2;  // a doubled quote inside the value
            } else if (text[j] == q) {
                break;
            } else {
                ++j;
            }
        }
        out += q;
        out += "***";
        if (j < text.size()) out += q;
        i = j;
    }
    return out;
}

fs::path sqlLogPath(const std::string& file) {
    std::string name = safePart(S().AUSER.usernev) + "_" +
                       (trim(file).empty() ? std::string("sql.log") : safePart(trim(file)));
    return logDir() / name;
}

void SQLLOG(const std::string& text, const std::string& file, const std::string& mode) {
    try {
        std::string line;
        if (mode == "NoTime") {
            line = text;
        } else if (trim(text).empty()) {
            line = " ";
        } else if (text == "-" || text == "=" || text == "#") {
            line = std::string(132, text[0]);
        } else {
            line = stamp() + ": " + text;
        }
        appendLine(sqlLogPath(file), line);
    } catch (...) {
        // A log never interrupts its caller.
    }
}

void ERRORLOG(const std::string& text, const std::string& mode) {
    try {
        appendLine(logDir() / "telvario_error.log",
                   mode == "NoTime" ? text : stamp() + ": " + text);
    } catch (...) {
    }
}

}  // namespace tlv
