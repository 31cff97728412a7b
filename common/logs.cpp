#include "common/logs.h"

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

// Appends one entry: CR LF before it unless the file is new or empty, so the file never
// ends with a line break. Errors drop the entry.
void appendLine(const fs::path& file, const std::string& utf8Line) {
    std::lock_guard<std::mutex> lock(logMutex());
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    bool first = !fs::exists(file, ec) || fs::file_size(file, ec) == 0;
    FILE* f = std::fopen(file.c_str(), "ab");
    if (!f) return;
    std::string bytes = (first ? "" : "\r\n") + toWin1250(utf8Line);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

fs::path logDir() {
    fs::path dir = workDir() / (S().LDEV ? "LOG-TESZT" : "LOG");
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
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
