#pragma once
// One line of a bank, direct-debit or postal-cheque file, addressed by position.
//
// The banks write Windows-1250 text with fixed positions counted in bytes. The database
// keeps the lines as UTF-8, where an accented letter takes two bytes; so a line is always
// held in Windows-1250 and positions are counted there, whichever form it came in. A field
// that lies (partly) past the end of a short line is empty or cut short: never an error.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dates.h"
#include "common/decimal.h"

namespace payments {

class RecordLine {
  public:
    RecordLine() = default;
    // A line as read from the bank's file (Windows-1250 bytes, line end already removed).
    static RecordLine fromWin1250(std::string_view bytes);
    // A line as stored in the database (UTF-8).
    static RecordLine fromUtf8(std::string_view text);

    // Positions from..to (1-based, inclusive) as UTF-8 text, blanks kept.
    std::string field(int from, int to) const;
    // The same positions as Windows-1250 bytes.
    std::string_view bytes(int from, int to) const;
    // Length in bytes of the Windows-1250 form.
    int length() const { return static_cast<int>(bytes_.size()); }
    const std::string& win1250() const { return bytes_; }
    std::string utf8() const;

  private:
    std::string bytes_;
};

// "yyyymmdd" → a date; nullopt when blank or not a real calendar day.
std::optional<tlv::Date> parseYyyymmdd(std::string_view text);
// "yymmdd" (the postal system's short form, always in the 2000s) → a date.
std::optional<tlv::Date> parseYymmdd(std::string_view text);
// "yyyy.mm.dd", or "-" when there is no valid date: a bad field never shows a made-up day.
std::string dateText(const std::optional<tlv::Date>& d);

// A whole number of forints written with an optional leading "+" or "-" and digits,
// blanks around it allowed; nullopt when blank, not such a number, or too large to hold.
std::optional<tlv::Decimal> parseForints(std::string_view text);

// Splits a bank file into lines the way the import reads it: a line ends at a line feed,
// carriage returns are dropped, a Ctrl-Z (byte 26) ends the file. A last line without a
// line feed counts; the empty remainder after a final line feed does not.
std::vector<std::string> splitBankFile(std::string_view fileBytes);

}  // namespace payments
