#pragma once
// Amounts in reports are tlv::Decimal (exact sums); this is their number pictures
// ("999 999 999", "999 999 999.99").
#include <string>
#include <string_view>

#include "common/decimal.h"

namespace reports {

// Formatted by a picture: the digits after its '.' give the decimals (rounded half away
// from zero), blanks in it group thousands. No padding: reports align the text.
std::string picture(const tlv::Decimal& value, std::string_view pic);

// A number (as the database returns it) in the session picture FTPIC; a text that is not
// a number comes back trimmed.
std::string FTPIC(std::string_view value);
std::string FTPIC(const tlv::Decimal& value);

}  // namespace reports
