/*
 * Formats and parses dates and times for files and services. The current moment is always read
 * through Clock::now, so a pinned clock moves every function here together. Date holds year, month
 * and day, with year 0 as the empty date, and D2C and XMLDATE put today in place of the empty date
 * through orToday. Local outputs come from toLocal and UTC outputs from toUtc.
 */
#include "common/dates.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/text.h"

namespace tlv {

namespace {
std::string fmt(const char* f, int a, int b, int c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}
Ymd orToday(const Ymd& d) {
    return d.empty() ? Ymd::today() : d;
}
}  // namespace

Date Date::today() {
    LocalTime t = toLocal(Clock::now());
    return {t.year, t.month, t.day};
}

std::string Date::text() const {
    return empty() ? "" : fmt("%04d.%02d.%02d", year, month, day);
}

std::string Date::iso() const {
    return empty() ? "" : fmt("%04d-%02d-%02d", year, month, day);
}

Date Date::parse(std::string_view s) {
    std::string t = trim(s);
    // Only the part before the first blank is examined, so "2024.03.15 10:20" parses as the date.
    auto blank = t.find(' ');
    if (blank != std::string::npos) t = t.substr(0, blank);
    std::string digits;
    // The separators '.', '-' and '/' are dropped wherever they appear, and any other character
    // rejects the text. Exactly 8 digits must remain, so "2024-3-15", with 7 digits, gives the
    // empty date.
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c != '.' && c != '-' && c != '/') {
            return {};
        }
    }
    if (digits.size() != 8) return {};
    Date d{std::atoi(digits.substr(0, 4).c_str()), std::atoi(digits.substr(4, 2).c_str()),
           std::atoi(digits.substr(6, 2).c_str())};
    // Month must be 1-12 and day 1-31 whatever the month, and year 0 gives the empty date.
    if (d.year == 0 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return {};
    return d;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // This is the Gregorian leap rule: 1900 is not a leap year, 2000 is.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::string D2C(const Ymd& date) {
    Ymd d = orToday(date);
    return fmt("%04d-%02d-%02d", d.year, d.month, d.day);
}

std::string T2C(std::string_view time) {
    // An empty text, or one of only blanks, means now. Otherwise colons and blanks are removed and
    // every other character is kept, so "09:05:30" gives "090530".
    if (time.find_first_not_of(' ') == std::string_view::npos) {
        LocalTime t = toLocal(Clock::now());
        return fmt("%02d%02d%02d", t.hour, t.minute, t.second);
    }
    std::string out;
    for (char c : time)
        if (c != ':' && c != ' ') out += c;
    return out;
}

std::string LOGTIMESTAMP() {
    LocalTime t = toLocal(Clock::now());
    return fmt("%04d%02d%02d", t.year, t.month, t.day) +
           fmt("%02d%02d%02d", t.hour, t.minute, t.second);
}

std::string DATETIME() {
    LocalTime t = toLocal(Clock::now());
    return fmt("%04d-%02d-%02d", t.year, t.month, t.day) +
           fmt(" %02d:%02d:%02d", t.hour, t.minute, t.second);
}

LocalTime GMT() {
    return toUtc(Clock::now());
}

std::string TIMESTAMP(int hours) {
    TimePoint p = Clock::now() + std::chrono::hours(hours);
    LocalTime t = toUtc(p);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(p.time_since_epoch()).count();
    // ms % 1000 is negative before the epoch. Adding 1000 and taking the remainder again keeps the
    // millisecond within 0-999.
    int milli = static_cast<int>(((ms % 1000) + 1000) % 1000);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, milli);
    return buf;
}

std::string XMLDATE(const Ymd& date, std::string_view mode) {
    Ymd d = orToday(date);
    if (mode == "S") return fmt("%04d-%02d-%02d", d.year, d.month, 1) + "T00:00:00Z";
    // daysInMonth supplies the last day, so February 2024 gives "2024-02-29T12:00:00Z".
    return fmt("%04d-%02d-%02d", d.year, d.month, daysInMonth(d.year, d.month)) + "T12:00:00Z";
}

}  // namespace tlv
