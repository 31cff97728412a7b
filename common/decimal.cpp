/*
 * Implements Decimal's parsing, rounding, text output, division and multiplication over its 64-bit
 * count of millionths. Intermediate values are held in 128-bit integers and rounded once by
 * divRound, half away from zero. They are then narrowed back to 64 bits, and anything out of range
 * raises DecimalOverflow instead of wrapping. toString, rounded, divide and operator* all round
 * through divRound, so a printed value and a rounded value agree.
 */
#include "common/decimal.h"

#include <cctype>

namespace tlv {

namespace {

using i128 = __int128;

// Indexed by kScale - decimals to get the rounding step: 2 decimals picks kPow10[4] = 10000
// millionths.
constexpr int64_t kPow10[] = {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000};

// n / d rounded half away from zero (d > 0 or d < 0).
i128 divRound(i128 n, i128 d) {
    // Making d positive lets the remainder's sign follow n. For example, n = -25 and d = 10 give q
    // = -2 and |r| = 5; since 2*5 >= 10, q becomes -3, so -2.5 rounds to -3.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    i128 q = n / d;
    i128 r = n % d;
    if (r < 0) r = -r;
    if (2 * r >= d) q += (n < 0 ? -1 : 1);
    return q;
}

// Back from the 128-bit intermediate; a result beyond 64 bits is an error, never wrapped.
int64_t narrow(i128 v) {
    if (v > static_cast<i128>(INT64_MAX) || v < static_cast<i128>(INT64_MIN)) throw DecimalOverflow();
    return static_cast<int64_t>(v);
}

int clampDecimals(int decimals) {
    return decimals < 0 ? 0 : (decimals > 6 ? 6 : decimals);
}

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    text = text.substr(b, e - b);
    if (text.empty()) return std::nullopt;
    bool neg = false;
    size_t i = 0;
    if (text[0] == '-' || text[0] == '+') {
        neg = text[0] == '-';
        ++i;
    }
    i128 whole = 0;
    i128 frac = 0;  // first 7 decimals, the 7th for rounding
    int fracDigits = 0;
    bool anyDigit = false, inFrac = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (!inFrac) {
                whole = whole * 10 + (c - '0');
                // The check runs on every digit, so whole never grows past what whole * kOne can
                // hold in 64 bits.
                if (whole > static_cast<i128>(INT64_MAX / kOne)) return std::nullopt;
            } else if (fracDigits < 7) {  // the 7th decimal only decides the rounding
                frac = frac * 10 + (c - '0');
                ++fracDigits;
            }
        } else if ((c == '.' || c == ',') && !inFrac) {
            inFrac = true;
        } else if (c == ' ' && !inFrac && anyDigit && i + 1 < text.size() &&
                   std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            continue;  // group blank: "1 234"
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit) return std::nullopt;
    // Pads the fraction to exactly 7 digits: "0.25" gives frac 25, which becomes 2500000.
    while (fracDigits < 7) {
        frac *= 10;
        ++fracDigits;
    }
    // The 7th decimal decides the rounding. "1.2345675" gives units 1234567 and last 5, so units
    // becomes 1234568. The sign is applied only afterwards, so a negative value rounds
    // symmetrically.
    i128 units = whole * kOne + frac / 10;
    int last = static_cast<int>(frac % 10);
    if (last >= 5) ++units;  // half away from zero on the magnitude
    if (units > static_cast<i128>(INT64_MAX)) return std::nullopt;
    return fromUnits(static_cast<int64_t>(neg ? -units : units));
}

Decimal Decimal::parseOr0(std::string_view text) {
    return parse(text).value_or(Decimal());
}

Decimal Decimal::rounded(int decimals) const {
    decimals = clampDecimals(decimals);
    int64_t step = kPow10[kScale - decimals];
    // 1.234567 rounded to 2 places: step 10000, divRound gives 123, times 10000 is 1230000.
    // Rounding up near the 64-bit limit is what narrow catches.
    return fromUnits(narrow(divRound(units_, step) * step));
}

long long Decimal::toWhole() const {
    return static_cast<long long>(divRound(units_, kOne));
}

std::string Decimal::toString(int decimals) const {
    decimals = clampDecimals(decimals);
    int64_t step = kPow10[kScale - decimals];
    // The sign is taken after rounding, so -0.004 printed with 2 decimals is "0.00", not "-0.00".
    i128 v = divRound(units_, step);  // in units of 10^-decimals
    bool neg = v < 0;
    if (neg) v = -v;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v > 0);
    if (decimals > 0) {
        // Pads so at least one digit stands before the point: v = 5 with 2 decimals becomes "005"
        // and then "0.05".
        if (digits.size() <= static_cast<size_t>(decimals))
            digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    bool allZero = digits.find_first_not_of("0.") == std::string::npos;
    return (neg && !allZero ? "-" : "") + digits;
}

std::string Decimal::toString() const {
    std::string s = toString(kScale);
    // Strips trailing zeros and then a bare point: "12.500000" becomes "12.5", and "0.000000"
    // becomes "0". At least one digit always remains before the point.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

Decimal Decimal::divide(const Decimal& a, const Decimal& b, int decimals) {
    if (b.units_ == 0) return Decimal();
    decimals = clampDecimals(decimals);
    // a/b in units of 10^-decimals, rounded once, then scaled back to millionths.
    i128 q = divRound(static_cast<i128>(a.units_) * kPow10[decimals], b.units_);
    return fromUnits(narrow(q * kPow10[kScale - decimals]));
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    // The 128-bit product of two 64-bit values cannot overflow. It carries 12 decimal places, and
    // dividing by kOne brings it back to 6.
    return Decimal::fromUnits(
        narrow(divRound(static_cast<i128>(a.units_) * b.units_, Decimal::kOne)));
}

}  // namespace tlv
