/*
 * Sends every read of the current time and every wait through two hooks that can be replaced. Each
 * hook is a function-local static, so it exists before its first use. While a hook is empty, now()
 * reads the system clock and sleepMs really sleeps; reset() empties both hooks again. The
 * conversion helpers split a time point into calendar fields, in local time or in UTC, and build a
 * time point back from such fields.
 */
#include "common/clock.h"

#include <ctime>
#include <thread>

namespace tlv {

namespace {
std::function<TimePoint()>& nowFn() {
    static std::function<TimePoint()> f;
    return f;
}
std::function<void(int)>& sleepFn() {
    static std::function<void(int)> f;
    return f;
}
}  // namespace

TimePoint Clock::now() { return nowFn() ? nowFn()() : std::chrono::system_clock::now(); }

void Clock::sleepMs(int ms) {
    if (sleepFn()) {
        sleepFn()(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Clock::setNow(std::function<TimePoint()> fn) { nowFn() = std::move(fn); }
void Clock::setSleep(std::function<void(int)> fn) { sleepFn() = std::move(fn); }
void Clock::reset() {
    nowFn() = nullptr;
    sleepFn() = nullptr;
}

static LocalTime fromTm(const std::tm& tm) {
    // tm counts years from 1900 and months from 0, so both are shifted to calendar values: tm_year
    // 124 with tm_mon 0 gives year 2024, month 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

LocalTime toLocal(TimePoint t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return fromTm(tm);
}

LocalTime toUtc(TimePoint t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    return fromTm(tm);
}

TimePoint fromLocal(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // With tm_isdst at -1, mktime decides for itself whether daylight saving applies on that date,
    // so a summer date is not shifted by an hour.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

TimePoint fromUtc(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC and ignores the local time zone that mktime would apply.
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

}  // namespace tlv
