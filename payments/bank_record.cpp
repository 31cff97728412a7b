/*
 * Holds one fixed-position bank line as Windows-1250 bytes and cuts fields out of it by 1-based
 * byte positions, converting only the cut slice to UTF-8. Beside it sit strict digit-only parsers
 * for dates and forint amounts, and the splitter that turns a whole file into lines.
 */
#include "payments/bank_record.h"

#include <cstdio>

#include "common/codepage.h"
#include "common/dates.h"
#include "common/text.h"

namespace payments {

RecordLine RecordLine::fromWin1250(std::string_view bytes) {
    RecordLine r;
    r.bytes_ = std::string(bytes);
    return r;
}

RecordLine RecordLine::fromUtf8(std::string_view text) {
    RecordLine r;
    r.bytes_ = tlv::toWin1250(text);
    return r;
}

// Clamps rather than fails: bytes(0,3) reads positions 1..3, and on a 10-byte line bytes(8,15)
// gives start 7 and length 8, of which substr keeps only the 3 bytes that exist. The view points
// into bytes_, so it is valid only while this line lives unchanged.
std::string_view RecordLine::bytes(int from, int to) const {
    if (from < 1) from = 1;
    if (to < from) return {};
    const size_t start = static_cast<size_t>(from - 1);
    if (start >= bytes_.size()) return {};
    const size_t len = static_cast<size_t>(to - from + 1);
    return std::string_view(bytes_).substr(start, len);
}

std::string RecordLine::field(int from, int to) const {
    return tlv::fromWin1250(bytes(from, to));
}

std::string RecordLine::utf8() const {
    return tlv::fromWin1250(bytes_);
}

namespace {

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

int toInt(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

std::optional<tlv::Date> makeDate(int y, int m, int d) {
    // The day is checked against the month's real length, so the 29th of February passes only in a
    // leap year.
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > tlv::daysInMonth(y, m)) return std::nullopt;
    return tlv::Date{y, m, d};
}

}  // namespace

std::optional<tlv::Date> parseYyyymmdd(std::string_view text) {
    if (text.size() != 8 || !allDigits(text)) return std::nullopt;
    return makeDate(toInt(text.substr(0, 4)), toInt(text.substr(4, 2)), toInt(text.substr(6, 2)));
}

std::optional<tlv::Date> parseYymmdd(std::string_view text) {
    if (text.size() != 6 || !allDigits(text)) return std::nullopt;
    // Six digits always land in 2000..2099; "991231" gives year 2099.
    return makeDate(2000 + toInt(text.substr(0, 2)), toInt(text.substr(2, 2)),
                    toInt(text.substr(4, 2)));
}

std::string dateText(const std::optional<tlv::Date>& d) {
    return d ? d->text() : "-";
}

std::optional<tlv::Decimal> parseForints(std::string_view text) {
    const std::string t = tlv::trim(text);
    std::string_view s = t;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (!allDigits(s)) return std::nullopt;
    // Decimal::parse refuses a number too large to hold instead of wrapping it.
    return tlv::Decimal::parse((negative ? "-" : "") + std::string(s));
}

std::vector<std::string> splitBankFile(std::string_view fileBytes) {
    std::vector<std::string> lines;
    std::string cur;
    for (char c : fileBytes) {
        // Anything after the Ctrl-Z byte is ignored, but text already gathered on the same line is
        // still kept by the push after the loop.
        if (c == '\x1a') break;
        if (c == '\n') {
            lines.push_back(std::move(cur));
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(std::move(cur));
    return lines;
}

}  // namespace payments
