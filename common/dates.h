#pragma once
// Dates and times in the textual forms that files and web services use. "Now" is
// tlv::Clock's, so tests can stand on any date.
#include <string>
#include <string_view>

#include "common/clock.h"

namespace tlv {

// The program's one calendar date: database values (data::Date), bank files, and the
// functions below. Year 0 is the empty date.
struct Date {
    int year = 0, month = 0, day = 0;
    Date() = default;
    Date(int y, int m, int d) : year(y), month(m), day(d) {}
    bool empty() const { return year == 0; }
    // "yyyy.mm.dd", "" for the empty date.
    std::string text() const;
    // "yyyy-mm-dd", "" for the empty date.
    std::string iso() const;
    // Accepts yyyy.mm.dd, yyyy-mm-dd and yyyymmdd (a time part after a blank is ignored);
    // anything else, and the zero date, gives the empty date.
    static Date parse(std::string_view s);
    // Today by tlv::Clock.
    static Date today();
    bool operator==(const Date&) const = default;
};
// The name these functions have always taken it by.
using Ymd = Date;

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
