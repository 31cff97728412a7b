#pragma once
// Subscriber codes with check digits. The id travels on paper and in bank transfers as
// "1" + six digits + a Luhn digit (printed after "IDS"), or as the bank deposit reference
// "IDS" + a weighted check digit + six digits, so a mistyped reference is not booked to
// the wrong subscriber.
#include <string>
#include <string_view>

#include "common/row_id.h"

namespace tlv {

// The digits followed by their Luhn (mod 10) check digit; a non-digit counts as 0.
std::string LUHN(std::string_view digits);
std::string LUHN(long long number);
// True when the last character is the Luhn check digit of the characters before it.
bool CHECKLUHN(std::string_view code);
// The code with its check digit recomputed.
std::string GETNUMFROMLUHN(std::string_view code);
// The 8-digit subscriber code: "1" + the last 6 digits of the id + Luhn digit.
std::string SUBID2LUHN(std::string_view id);
std::string SUBID2LUHN(RowId id);
// The id in a subscriber code (characters 2-7) without leading zeros.
std::string GETIDFROMLUHN(std::string_view code);

// "IDS" + weighted check digit + the last 6 digits of the id.
std::string ENCODEBANKDEPOSITID(std::string_view id);
// The id of a bank deposit reference without leading zeros, or "error".
std::string DECODEBANKDEPOSITID(std::string_view reference);

// The id of the first "IDS" subscriber code in a statement line's free text; "NotFound"
// when a code is there but does not check, "" when there is no "IDS".
std::string GETIDSFROMCSVRECORD(std::string_view text);
// The id written after "ID" in a statement line's free text (ID004711), or "".
std::string GETIDFROMCSVRECORD(std::string_view text);

}  // namespace tlv
