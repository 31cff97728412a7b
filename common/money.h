#pragma once
// VAT arithmetic and amounts written out in Hungarian words (invoices, postal cheques).
#include <array>
#include <string>

#include "common/decimal.h"

namespace tlv {

// net × (100 + rate) / 100, rounded to 2 decimals.
Decimal BRUTTO(const Decimal& net, const Decimal& rate);
// gross / (100 + rate) × 100, rounded to 2 decimals.
Decimal NETTO(const Decimal& gross, const Decimal& rate);
// net × (100 + rate) / 100, not rounded.
Decimal BRUTTO2020(const Decimal& net, const Decimal& rate);

// The whole number whose words FTKI writes: the absolute value rounded half away from
// zero. Print this figure next to the words so both always agree.
long long wordedAmount(const Decimal& amount);

// The amount in Hungarian words ("egymillio-kettőszázharmincnégyezer-ötszázhatvanhét");
// "" for 0. Only the units, thousands and millions are worded: amounts from one billion
// lose that part. A negative or fractional amount words wordedAmount().
std::string FTKI(const Decimal& amount);
// The words split for the postal cheque: {millions and thousands words, each followed by
// "-", upper case; "-" + the units word in upper case ("" when the units are 000); ""}.
std::array<std::string, 3> FTKICSEKK(const Decimal& amount);

}  // namespace tlv
