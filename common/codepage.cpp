/*
 * Converts text between UTF-8 and the Windows-1250 single-byte page through a table for each page
 * name, which byteTable builds once from iconv and caches behind a mutex. nextCp and appendUtf8
 * are the shared UTF-8 decoder and encoder, used by the code-page converters, the substring
 * helpers and the case mapping. fromMixedUtf8 relies instead on validUtf8Prefix, a stricter check,
 * to decide byte by byte which input is UTF-8 and which is Windows-1250. The case functions decode
 * to code points, map each one and encode again.
 */
#include "common/codepage.h"

#include <iconv.h>

#include <array>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace tlv {

namespace {

// Every Windows-1250 conversion shares this cached table, and only the first call pays for
// building it.
const ByteTable& table() {
    return byteTable("CP1250");
}

// The number of bytes follows from the range: below 0x80 one byte, below 0x800 two, below 0x10000
// three, otherwise four. For example, U+00E1 gives 0xC3 0xA1.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one code point at i, advancing i; malformed bytes decode as U+FFFD.
char32_t nextCp(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
    // 11110xxx gives 4. A continuation byte or a byte from 0xF8 up gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A truncated sequence or a bad continuation byte consumes only the lead byte, so the bytes
    // after it are decoded afresh.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

}  // namespace

// Built from glibc's own tables, so they cannot drift from the standard.
const ByteTable& byteTable(const std::string& iconvName) {
    static std::mutex m;
    static std::map<std::string, std::unique_ptr<ByteTable>> tables;
    std::lock_guard<std::mutex> lock(m);
    // operator[] creates an empty slot on the first lookup of a name, and a slot that is already
    // filled is returned without a rebuild. The mutex lets concurrent first calls build the table
    // only once.
    auto& slot = tables[iconvName];
    if (slot) return *slot;
    slot = std::make_unique<ByteTable>();
    ByteTable& t = *slot;
    iconv_t cd = iconv_open("UTF-32LE", iconvName.c_str());
    // When iconv does not know the name, a table is still built: every byte becomes U+FFFD except
    // ASCII, which the loop below fills in.
    bool ok = cd != reinterpret_cast<iconv_t>(-1);
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char32_t out = 0;
        char* ip = &in;
        size_t il = 1;
        char* op = reinterpret_cast<char*>(&out);
        size_t ol = sizeof(out);
        // Each byte is converted on its own. A byte that iconv rejects becomes U+FFFD and gets no
        // reverse entry.
        if (ok && iconv(cd, &ip, &il, &op, &ol) != size_t(-1)) {
            t.toUni[b] = out;
            // emplace keeps the first byte found when two bytes decode to the same code point.
            t.fromUni.emplace(out, static_cast<unsigned char>(b));
        } else {
            t.toUni[b] = 0xFFFD;
        }
        // Resetting the conversion state after each byte keeps one failed byte from affecting the
        // next.
        if (ok) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    if (ok) iconv_close(cd);
    for (int b = 0; b < 128; ++b) {  // ASCII always maps to itself
        t.toUni[b] = static_cast<char32_t>(b);
        t.fromUni[static_cast<char32_t>(b)] = static_cast<unsigned char>(b);
    }
    return t;
}

std::u32string utf8Decode(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) out += nextCp(utf8, i);
    return out;
}

std::string utf8Encode(std::u32string_view cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t c : cps) appendUtf8(out, c);
    return out;
}

std::string toWin1250(std::string_view utf8) {
    const auto& t = table();
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = nextCp(utf8, i);
        auto it = t.fromUni.find(c);
        // Each decoded code point that has no byte in fromUni becomes one '?'.
        out += it == t.fromUni.end() ? '?' : static_cast<char>(it->second);
    }
    return out;
}

std::string fromWin1250(std::string_view bytes) {
    const auto& t = table();
    std::string out;
    // A quarter extra is reserved, since non-ASCII bytes grow into two or three UTF-8 bytes.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) appendUtf8(out, t.toUni[static_cast<unsigned char>(ch)]);
    return out;
}

// Returns the length of a valid UTF-8 sequence that starts at i, or 0. i must be below s.size().
// The lead bytes 0xC0, 0xC1 and 0xF5 and above fall to the final else and are rejected outright.
size_t validUtf8Prefix(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3;
    else if (c >= 0xF0 && c <= 0xF4) n = 4;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 > 0x8F))
        return 0;
    return n;
}

bool isUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = validUtf8Prefix(s, i);
        if (!n) return false;
        i += n;
    }
    return true;
}

std::string fromMixedUtf8(std::string_view s) {
    // Input that is valid as a whole is returned unchanged, and the table is never touched.
    if (isUtf8(s)) return std::string(s);
    const auto& t = table();
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (size_t i = 0; i < s.size();) {
        // The choice is made at each position. In the bytes 'K', 0xE1, 'r', the 0xE1 starts a
        // three-byte form but too few bytes follow, so 0xE1 alone is read as a Windows-1250 byte
        // and 'r' is then copied as ASCII.
        if (size_t n = validUtf8Prefix(s, i)) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            appendUtf8(out, t.toUni[static_cast<unsigned char>(s[i++])]);
        }
    }
    return out;
}

// Counts every byte that is not a continuation byte (10xxxxxx), without decoding. For example,
// "ár" is 3 bytes and 2 characters.
size_t utf8Length(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Walks the text with nextCp: it skips `from` characters, then takes up to n more and returns the
// bytes in between. A `from` past the end gives "", and n = npos takes the rest.
std::string utf8Mid(std::string_view utf8, size_t from, size_t n) {
    size_t i = 0, cp = 0;
    while (i < utf8.size() && cp < from) {
        nextCp(utf8, i);
        ++cp;
    }
    size_t start = i, taken = 0;
    while (i < utf8.size() && taken < n) {
        nextCp(utf8, i);
        ++taken;
    }
    return std::string(utf8.substr(start, i - start));
}

std::string utf8Left(std::string_view utf8, size_t n) {
    return utf8Mid(utf8, 0, n);
}

namespace {
// ASCII is mapped by hand, apart from the locale. Other code points change only if the page has
// them. towupper or towlower is tried first, and the fixed ranges below are used only when it
// leaves the character unchanged.
char32_t caseMap(char32_t c, bool upper) {
    if (c < 0x80) {
        if (upper && c >= 'a' && c <= 'z') return c - 32;
        if (!upper && c >= 'A' && c <= 'Z') return c + 32;
        return c;
    }
    // Only letters of the Windows-1250 repertoire change case; everything else stays.
    if (table().fromUni.find(c) == table().fromUni.end()) return c;
    wint_t m =
        upper ? std::towupper(static_cast<wint_t>(c)) : std::towlower(static_cast<wint_t>(c));
    if (m != static_cast<wint_t>(c)) return static_cast<char32_t>(m);
    // towupper depends on the C locale; fall back to the Latin-1/Latin-A rules.
    if (upper) {
        // The Latin-1 lower-case letters 0xE0-0xFE lie 0x20 above their capitals; 0xF7, the
        // division sign, is excluded.
        if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
        // In Latin Extended-A the capital usually sits at the even code point, so U+0151 becomes
        // U+0150. In the two ranges noted, the capital sits at the odd code point.
        if (c >= 0x100 && c <= 0x17F && (c & 1)) {
            // pairs are (even upper, odd lower) except in 0x139-0x148 and 0x179-0x17E
            if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c;
            return c - 1;
        }
        // In those shifted ranges the lower-case letters are even, so U+013E becomes U+013D.
        if ((c >= 0x13A && c <= 0x148 && !(c & 1)) || (c >= 0x17A && c <= 0x17E && !(c & 1)))
            return c - 1;
    } else {
        // These rules mirror the upper-case ones: the capitals 0xC0-0xDE gain 0x20, except 0xD7,
        // the multiplication sign.
        if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
        if (c >= 0x100 && c <= 0x17F && !(c & 1)) {
            if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c;
            return c + 1;
        }
        if ((c >= 0x139 && c <= 0x147 && (c & 1)) || (c >= 0x179 && c <= 0x17D && (c & 1)))
            return c + 1;
    }
    return c;
}
}  // namespace

std::string utf8Upper(std::string_view utf8) {
    std::u32string cps = utf8Decode(utf8);
    for (auto& c : cps) c = caseMap(c, true);
    return utf8Encode(cps);
}

std::string utf8Lower(std::string_view utf8) {
    std::u32string cps = utf8Decode(utf8);
    for (auto& c : cps) c = caseMap(c, false);
    return utf8Encode(cps);
}

}  // namespace tlv
