/*
 * Reads text files into line lists, splits separated records and searches lists by position. Files
 * are resolved against the work folder; invoice texts are found by a case-insensitive walk of the
 * folder tree through findNoCase before readLines reads them.
 */
#include "common/lists.h"

#include <fstream>
#include <sstream>

#include "common/codepage.h"
#include "common/text.h"
#include "common/values.h"
#include "common/workdir.h"
#include "ui/notifier.h"

namespace tlv {

namespace fs = std::filesystem;

std::optional<std::vector<std::string>> readLines(const fs::path& file) {
    fs::path p = file.is_absolute() ? file : workDir() / file;
    // Opened in binary mode, so CR LF pairs arrive intact and each line's trailing CR is removed
    // below.
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    // The text is converted to UTF-8 before splitting, so the line break search runs on the
    // converted text.
    std::string text = asUtf8(ss.str());
    std::vector<std::string> lines = split(text, '\n');
    // A final line break leaves one empty field after the split; dropping it turns "a\r\nb\r\n"
    // into {"a", "b"} rather than three lines.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (auto& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    return lines;
}

std::vector<std::string> TOMBTOLT(const std::string& file) {
    auto lines = readLines(file);
    if (!lines) {
        ui::info("Rendszerhiba! Hiányzó állomány: " + file);
        return {};
    }
    return *lines;
}

// The exact name is tried first, so the folder walk only runs when the letter case differs.
std::optional<fs::path> findNoCase(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    fs::path exact = dir / std::string(name);
    if (fs::is_regular_file(exact, ec)) return exact;
    fs::path at = dir;
    fs::path relative{std::string(name)};
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        bool last = std::next(part) == relative.end();
        std::string want = utf8Upper(part->string());
        fs::path next;
        // A folder that cannot be listed sets ec and yields no entries, so the part goes unmatched
        // and the result is nullopt. When two names differ only in case, the first in listing
        // order wins.
        for (const auto& e : fs::directory_iterator(at, ec)) {
            // Every part but the last must name a folder, and the last must name a regular file.
            bool kindOk = last ? e.is_regular_file(ec) : e.is_directory(ec);
            if (kindOk && utf8Upper(e.path().filename().string()) == want) {
                next = e.path();
                break;
            }
        }
        if (next.empty()) return std::nullopt;
        at = next;
    }
    return at;
}

// A missing or unreadable file both give an empty list here, with no message, unlike TOMBTOLT.
static std::vector<std::string> invoiceTexts(std::string_view name) {
    auto p = findNoCase(workDir(), name);
    if (!p) return {};
    return readLines(*p).value_or(std::vector<std::string>{});
}

std::vector<std::string> SZLADUMA() {
    return invoiceTexts("SZAMLA.TXT");
}
std::vector<std::string> SZLADUMA2() {
    return invoiceTexts("SZAMLA2.TXT");
}

std::vector<std::string> EXTRACTCSVRECORD(std::string_view line, char separator) {
    return split(trim(line), separator);
}

int ZS_ASCAN(const std::vector<std::string>& list, std::string_view text) {
    std::string t = trim(text);
    // Elements are compared as stored, leading blanks included; only the searched text is trimmed.
    for (size_t i = 0; i < list.size(); ++i)
        if (startsWith(list[i], t)) return static_cast<int>(i) + 1;
    return -1;
}

int TOMBKER(const std::vector<std::string>& list, std::string_view value) {
    std::string v = trim(value);
    // Searches from the end, so the last equal element wins: {"A", " B", "B "} searched for "B"
    // gives 3.
    for (size_t i = list.size(); i > 0; --i)
        if (trim(list[i - 1]) == v) return static_cast<int>(i);
    return 0;
}

int TOMBKER(const std::vector<Decimal>& list, const Decimal& value) {
    for (size_t i = list.size(); i > 0; --i)
        if (list[i - 1] == value) return static_cast<int>(i);
    return 0;
}

}  // namespace tlv
