#pragma once
// The one source of "now" and of waiting. Tests pin the time and make waits instant.
#include <chrono>
#include <functional>
#include <string>

namespace tlv {

using TimePoint = std::chrono::system_clock::time_point;

struct Clock {
    static TimePoint now();
    static void sleepMs(int ms);

    // Test hooks: a fixed (or scripted) now, and a wait that only records.
    static void setNow(std::function<TimePoint()> fn);
    static void setSleep(std::function<void(int)> fn);
    static void reset();
};

// Local date and time parts of a time point.
struct LocalTime {
    int year, month, day, hour, minute, second, weekday;  // weekday: 0 = Sunday
};
LocalTime toLocal(TimePoint t);
LocalTime toUtc(TimePoint t);
// A local date and time as a time point (for tests and date arithmetic).
TimePoint fromLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
TimePoint fromUtc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace tlv
