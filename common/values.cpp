/*
 * Text forms of values for logs, grids and peers, built by the ANY2STR overloads; every text
 * passes through asUtf8, so stray single-byte characters become UTF-8.
 */
#include "common/values.h"

#include <charconv>
#include <cstdio>

#include "common/codepage.h"
#include "common/text.h"

namespace tlv {

std::string asUtf8(std::string_view bytes) {
    return fromMixedUtf8(bytes);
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
    // std::to_chars without a format gives the shortest text that reads back to the same double,
    // so 0.1 prints as "0.1".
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
