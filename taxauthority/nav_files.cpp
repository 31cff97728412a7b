/*
 * Writes the client's logs and XML archive files below the work folder, under a root chosen by
 * interface version and the session's test flag. One process-wide mutex covers every log append
 * and every archive write, and each write first creates its folders as owner-only. navLog turns
 * text into one timestamped line per entry, masks credentials and raises the session's error or
 * warning flag. navStepError writes its six lines through it. navArchive masks the XML and picks
 * an unused file name with O_EXCL, counting up instead of overwriting.
 */
#include "taxauthority/nav_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/clock.h"
#include "common/logs.h"
#include "common/session.h"
#include "common/text.h"
#include "common/workdir.h"
#include "taxauthority/nav_session.h"
#include "ui/notifier.h"

namespace taxauthority {

namespace fs = std::filesystem;

namespace {

// The categories ensureNavFolders makes under each root; navArchive also creates any other
// category on demand.
const char* kCategories[] = {"LOG",
                             "ManageInvoice",
                             "InvoiceAnnulment",
                             "TransactionStatus",
                             "TransactionErrors",
                             "Error",
                             "QueryTaxpayer",
                             "TokenExchange",
                             "InvoiceDataResponse"};

// A function-local static, so the mutex exists before its first use from any caller.
std::mutex& fileMutex() {
    static std::mutex m;
    return m;
}

// V3 in a test session gives "NAV3-TESZT"; V2 outside one gives "NAV".
std::string rootName(Api api, bool test) {
    return std::string(api == Api::V3 ? "NAV3" : "NAV") + (test ? "-TESZT" : "");
}

// Creates every missing folder of `dir` with mode 0700 and makes `dir` itself 0700.
void privateDirs(const fs::path& dir) {
    fs::path p;
    for (const auto& part : dir) {
        p /= part;
        // A bare root such as "/" has no relative path and is skipped.
        if (!p.has_relative_path()) continue;
        ::mkdir(p.c_str(), 0700);  // EEXIST leaves an existing folder as it is
    }
    std::error_code ec;
    // Only the last folder gets its mode replaced; the 0700 given to mkdir is further narrowed by
    // umask, and a failure here is ignored through ec.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
}

std::string entryStamp() {
    auto now = tlv::Clock::now();
    tlv::LocalTime t = tlv::toLocal(now);
    // The milliseconds come from the same instant as the local time, so seconds and fraction
    // agree.
    long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    now.time_since_epoch())
                                    .count() %
                                1000);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03ld", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, ms);
    return buf;
}

bool appendBytes(const fs::path& file, const std::string& bytes, std::string& err) {
    // The same mutex as navArchive, so entries from several threads never interleave within a
    // file.
    std::lock_guard<std::mutex> lock(fileMutex());
    privateDirs(file.parent_path());
    int fd = tlv::openLogFile(file);
    if (fd < 0) {
        err = std::strerror(errno);
        return false;
    }
    // If fdopen fails the descriptor is closed by hand; after success fclose closes it.
    FILE* f = ::fdopen(fd, "ab");
    if (!f) {
        err = std::strerror(errno);
        ::close(fd);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes the buffer, so a write error can first show up here.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) err = "írási hiba";
    return ok;
}

}  // namespace

std::string safeFilePart(std::string_view s) {
    std::string out;
    for (char c : s) {
        // Only ASCII letters and digits pass, so each byte of a multibyte character becomes its
        // own '_': "é" turns into "__".
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == '.';
        out += ok ? c : '_';
    }
    // A leading dot becomes '_', so no hidden name and no ".." can result: ".." gives "_.".
    if (!out.empty() && out[0] == '.') out[0] = '_';
    return out;
}

fs::path navDir(Api api) {
    // LDEV selects the -TESZT root.
    return tlv::workDir() / "Xml" / rootName(api, tlv::S().LDEV);
}

void ensureNavFolders(Api api) {
    // The log folders are made only when absent, leaving an existing folder's mode alone; the
    // roots and categories go through privateDirs on every call.
    for (const char* log : {"LOG", "LOG-TESZT"})
        if (!fs::exists(tlv::workDir() / log)) privateDirs(tlv::workDir() / log);
    for (bool test : {false, true}) {
        fs::path root = tlv::workDir() / "Xml" / rootName(api, test);
        privateDirs(root);
        for (const char* c : kCategories) privateDirs(root / c);
    }
}

fs::path navLogPath(Api api, LogKind kind) {
    tlv::LocalTime t = tlv::toLocal(tlv::Clock::now());
    std::string name = "NavRestApiV2_";
    if (kind == LogKind::Error) name += "ERROR_";
    if (kind == LogKind::Warning) name += "WARNING_";
    // One file per user per month; the month has no leading zero, so March ends in "_3.log". Both
    // versions use the same name prefix and differ only by root folder.
    name += safeFilePart(tlv::S().AUSER.usernev) + "_" + std::to_string(t.year) + "_" +
            std::to_string(t.month) + ".log";
    return navDir(api) / "LOG" / name;
}

void navLog(Api api, LogKind kind, const std::string& text) {
    // The flags are raised before writing, so they stand even when the file cannot be written.
    if (kind == LogKind::Error) NAV().LGLOBALNAVERROR = true;
    if (kind == LogKind::Warning) NAV().LGLOBALNAVWARNING = true;
    std::string line = text;
    // Line breaks become blanks so each entry is a single line ending in CRLF.
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    std::string entry =
        entryStamp() + ": " + tlv::S().AUSER.usernev + " : " + maskSecrets(line) + "\r\n";
    std::string err;
    // A failure is shown through the notifier, not logged, since a log entry would go to the same
    // file.
    if (!appendBytes(navLogPath(api, kind), entry, err)) {
        const char* who = kind == LogKind::Error     ? "NavErrorLog: "
                          : kind == LogKind::Warning ? "NavWarningLog: "
                                                     : "NavLog: ";
        ui::info(std::string(who) + "\n- Ole2TxtError(): " + err +
                     "\n- oErr:description: " + navLogPath(api, kind).string(),
                 "TRY-CACHE Hibaüzenet:");
    }
}

void NAVLOGV3(const std::string& text) {
    navLog(Api::V3, LogKind::Trace, text);
}
void NAVERRORLOGV3(const std::string& text) {
    navLog(Api::V3, LogKind::Error, text);
}
void NAVWARNINGLOGV3(const std::string& text) {
    navLog(Api::V3, LogKind::Warning, text);
}

void navStepError(Api api, const std::string& where, const std::string& step,
                  const std::string& errorText, const std::string& description) {
    // Each call raises LGLOBALNAVERROR through the navErrorLog lines below.
    navTraceLog(api, "  * * * ERROR * * * " + where + " -> " + step);
    navTraceLog(api, "  - Ole2TxtError: " + errorText);
    navTraceLog(api, "  - oErr:description: " + description);
    navErrorLog(api, where + " -> " + step);
    navErrorLog(api, "- Ole2TxtError(): " + errorText);
    navErrorLog(api, "- oErr:description: " + description);
}

void navArchive(Api api, const std::string& fileName, const std::string& xml,
                const std::string& category) {
    fs::path dir = navDir(api) / safeFilePart(category);
    std::string name = safeFilePart(fileName);
    std::string stem = name, ext;
    // The split at the last dot puts a counter before the extension: with "a.xml" taken the next
    // tries are "a_2.xml", then "a_3.xml".
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    }
    std::string err;
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(fileMutex());
        privateDirs(dir);
        // Masked once, before the name search.
        std::string bytes = maskSecrets(xml);
        // At most 999 names are tried; when every one is taken, ok stays false and the reason is
        // empty.
        for (int n = 1; n < 1000 && !ok; ++n) {
            fs::path file = dir / (n == 1 ? name : stem + "_" + std::to_string(n) + ext);
            int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                // An existing file of that name, including one made meanwhile, means the next
                // counter; any other error ends the search.
                if (errno == EEXIST) continue;
                err = std::strerror(errno);
                break;
            }
            ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            if (::close(fd) != 0) ok = false;
            if (!ok) err = "írási hiba";
            break;
        }
    }
    // The error names the file as requested, not a counter variant.
    if (!ok)
        navStepError(api, "TRY-CACHE ERROR in UTIL: XmlLogV3()", fileName, err,
                     "Az XML archív fájl nem írható: " + (dir / name).string());
}

void XMLLOGV3(const std::string& fileName, const std::string& xml, const std::string& category) {
    navArchive(Api::V3, fileName, xml, category);
}

bool isSecretElement(std::string_view localName) {
    // Compared with the local name only; maskSecrets strips any prefix before calling.
    return localName == "passwordHash" || localName == "exchangeToken" ||
           localName == "encodedExchangeToken";
}

std::string maskSecret(std::string_view value) {
    if (value.empty()) return "";
    // Whole characters only, so a shortened value stays valid UTF-8.
    size_t cut = 0;
    // Counts up to 4 code points, each being one lead byte plus its 10xxxxxx continuation bytes:
    // "abcdef" gives "abcd…", and a 3-character value keeps all 3 plus "…".
    for (int chars = 0; cut < value.size() && chars < 4; ++chars) {
        ++cut;
        while (cut < value.size() && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
            ++cut;
    }
    return std::string(value.substr(0, cut)) + "…";
}

std::string maskSecrets(std::string_view xml) {
    std::string out;
    out.reserve(xml.size());
    size_t pos = 0;
    while (pos < xml.size()) {
        size_t lt = xml.find('<', pos);
        if (lt == std::string_view::npos) break;
        // The name ends at whitespace, '/' or '>', so a closing tag "</x>" yields an empty name
        // and is copied unchanged.
        size_t nameEnd = xml.find_first_of(" \t\r\n/>", lt + 1);
        if (nameEnd == std::string_view::npos) break;
        std::string_view name = xml.substr(lt + 1, nameEnd - lt - 1);
        if (auto colon = name.find(':'); colon != std::string_view::npos)
            name = name.substr(colon + 1);
        size_t gt = xml.find('>', nameEnd);
        if (gt == std::string_view::npos) break;
        // Self-closing secret elements have no value to mask.
        if (!isSecretElement(name) || xml[gt - 1] == '/') {
            out.append(xml.substr(pos, gt + 1 - pos));
            pos = gt + 1;
            continue;
        }
        // The value runs to the next '<': "<ns:passwordHash>ABCDEF12</ns:passwordHash>" becomes
        // "<ns:passwordHash>ABCD…</ns:passwordHash>".
        size_t valueEnd = xml.find('<', gt + 1);
        if (valueEnd == std::string_view::npos) valueEnd = xml.size();
        out.append(xml.substr(pos, gt + 1 - pos));
        out += maskSecret(xml.substr(gt + 1, valueEnd - gt - 1));
        pos = valueEnd;
    }
    // Copies what follows the last tag, or everything from an unfinished tag onward.
    out.append(xml.substr(std::min(pos, xml.size())));
    return out;
}

}  // namespace taxauthority
