#pragma once
// Dates and times in the textual forms that files and web services use. "Now" is
// tlv::Clock's, so tests can stand on any date.
#include <string>
#include <string_view>

#include "common/clock.h"

namespace tlv {

// A calendar date as these functions take it. Any type with year/month/day members
// (data::Date among them) converts to it; year 0 is the empty date.
struct Ymd {
    int year = 0, month = 0, day = 0;
    Ymd() = default;
    Ymd(int y, int m, int d) : year(y), month(m), day(d) {}
    template <class D>
    requires requires(const D& d) {
        d.year;
        d.month;
        d.day;
    }
    Ymd(const D& d) : year(d.year), month(d.month), day(d.day) {}
    bool empty() const { return year == 0; }
    static Ymd today();
};

int daysInMonth(int year, int month);

// "YYYY-MM-DD"; the empty date means today.
std::string D2C(const Ymd& date = Ymd());
// A time "hh:mm:ss" as "hhmmss"; the empty time means now.
std::string T2C(std::string_view time = "");
// Local now as 14 digits: YYYYMMDDhhmmss (file names of archives).
std::string LOGTIMESTAMP();
// Local now as "yyyy-mm-dd hh:mm:ss" (report headers, stamps written into rows).
std::string DATETIME();
// The current date and time in UTC.
LocalTime GMT();
// UTC now plus `hours` whole hours as "YYYY-MM-DDThh:mm:ss.fffZ" (milliseconds from the
// clock); the hours carry into the date.
std::string TIMESTAMP(int hours = 0);
// Mode "S": "YYYY-MM-01T00:00:00Z" of the date's month; any other mode: its last day as
// "YYYY-MM-DDT12:00:00Z". The empty date means today.
std::string XMLDATE(const Ymd& date, std::string_view mode);

}  // namespace tlv
