#pragma once
// Values as text, the way logs, grids and outside peers expect them.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/codepage.h"
#include "common/dates.h"
#include "common/decimal.h"

namespace tlv {

// The text as UTF-8: kept when it already is, otherwise each stray byte read as
// Windows-1250 (old files); see fromMixedUtf8. isUtf8 is in common/codepage.h.
std::string asUtf8(std::string_view bytes);

// ANY2STR: a date "yyyy.mm.dd" (empty date ""), a logical "True"/"False", a number its
// decimal text without blanks, no value "Nil", a text trimmed; always UTF-8.
std::string ANY2STR(std::nullopt_t);
std::string ANY2STR(bool b);
std::string ANY2STR(long long n);
std::string ANY2STR(double d);
std::string ANY2STR(const Decimal& d);
std::string ANY2STR(const Ymd& date);
std::string ANY2STR(std::string_view text);
inline std::string ANY2STR(const char* text) {
    return ANY2STR(std::string_view(text ? text : ""));
}
inline std::string ANY2STR(const std::string& text) {
    return ANY2STR(std::string_view(text));
}
template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool> &&
         !std::is_same_v<I, long long>) std::string ANY2STR(I n) {
    return ANY2STR(static_cast<long long>(n));
}
template <class T>
std::string ANY2STR(const std::optional<T>& v) {
    return v ? ANY2STR(*v) : ANY2STR(std::nullopt);
}
template <class T>
std::string A2S(const T& v) {
    return ANY2STR(v);
}

// A number's decimal text without blanks.
inline std::string NTRIM(long long n) {
    return std::to_string(n);
}
inline std::string NTRIM(const Decimal& d) {
    return d.toString();
}

// True when every character is a digit 0-9 (also for the empty text).
bool NUMERIKUS(std::string_view text);

}  // namespace tlv
