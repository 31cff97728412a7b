#include "common/values.h"

#include <charconv>
#include <cstdio>

#include "common/codepage.h"
#include "common/text.h"

namespace tlv {

bool isUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n;
        if (c < 0x80)
            n = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            n = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3;
        else
            return false;
        if (i + n >= s.size() && n > 0) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

std::string asUtf8(std::string_view bytes) {
    return isUtf8(bytes) ? std::string(bytes) : fromWin1250(bytes);
}

std::string ANY2STR(std::nullopt_t) {
    return "Nil";
}
std::string ANY2STR(bool b) {
    return b ? "True" : "False";
}
std::string ANY2STR(long long n) {
    return std::to_string(n);
}

std::string ANY2STR(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::string ANY2STR(const Decimal& d) {
    return d.toString();
}

std::string ANY2STR(const Ymd& date) {
    if (date.empty()) return "";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", date.year, date.month, date.day);
    return buf;
}

std::string ANY2STR(std::string_view text) {
    return asUtf8(trim(text));
}

bool NUMERIKUS(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace tlv
