/*
 * Trimming, splitting, padding, replacing and XML escaping of text. Padding counts UTF-8
 * characters rather than bytes; every other helper works on bytes.
 */
#include "common/text.h"

#include "common/codepage.h"

namespace tlv {

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Blanks are spaces, tabs, carriage returns and line feeds, on both ends.
std::string trim(std::string_view s) { return ltrim(rtrim(s)); }

std::string rtrim(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && isBlank(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

std::string ltrim(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && isBlank(s[b])) ++b;
    return std::string(s.substr(b));
}

// Empty fields are kept, so "a,,b" gives three parts, a trailing separator adds an empty last
// part, and "" gives one empty part.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            out.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string padRight(std::string_view s, size_t n) {
    size_t len = utf8Length(s);
    // A text already long enough is cut to n characters, never split inside a UTF-8 sequence,
    // rather than returned whole.
    if (len >= n) return utf8Left(s, n);
    return std::string(s) + std::string(n - len, ' ');
}

std::string padLeft(std::string_view s, size_t n) {
    size_t len = utf8Length(s);
    if (len >= n) return utf8Left(s, n);
    return std::string(n - len, ' ') + std::string(s);
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    if (from.empty()) return s;
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Searching resumes after the inserted text, so a replacement that contains `from` (say
        // "a" to "aa") does not loop forever.
        pos += to.size();
    }
    return s;
}

std::string xmlEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace tlv
