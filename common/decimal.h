#pragma once
// An exact decimal number for money and rates: a 64-bit count of millionths. Amounts are
// summed, compared and rounded in it, so no binary floating point sits between a stored
// DECIMAL and a printed or limit-checked amount.
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tlv {

// An amount beyond what Decimal holds (about ±9.2 billion × 1000, in millionths). Raised
// instead of a wrapped value: a wrong sum must never reach an invoice or a limit check.
class DecimalOverflow : public std::overflow_error {
  public:
    DecimalOverflow() : std::overflow_error("Az összeg túl nagy, nem ábrázolható pontosan.") {}
};

class Decimal {
  public:
    static constexpr int kScale = 6;
    static constexpr int64_t kOne = 1'000'000;

    constexpr Decimal() = default;
    // Whole numbers convert implicitly: Decimal(27), a + 100.
    constexpr Decimal(int v) : units_(static_cast<int64_t>(v) * kOne) {}
    constexpr Decimal(long v) : units_(scaled(v)) {}
    constexpr Decimal(long long v) : units_(scaled(v)) {}

    static constexpr Decimal fromUnits(int64_t millionths) {
        Decimal d;
        d.units_ = millionths;
        return d;
    }
    // "1234", "-12.5", "+0.25", "1 234,50" (blanks between digit groups, comma or point as
    // decimal separator; surrounding blanks ignored). Digits past the sixth decimal are
    // rounded half away from zero. Anything else, and a number too large to hold, gives
    // nullopt.
    static std::optional<Decimal> parse(std::string_view text);
    // parse() or 0 for text that is not a number.
    static Decimal parseOr0(std::string_view text);

    constexpr int64_t units() const { return units_; }
    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }
    bool isWhole() const { return units_ % kOne == 0; }
    Decimal abs() const { return fromUnits(units_ < 0 ? -units_ : units_); }

    // Rounded half away from zero to `decimals` places (0..6).
    Decimal rounded(int decimals) const;
    // The whole number, rounded half away from zero (amounts printed in whole forints).
    long long toWhole() const;
    // Integer part, truncated towards zero.
    long long truncated() const { return units_ / kOne; }

    // Shortest exact text: "12.5", "-3", "0.000001"; decimal point, no group blanks.
    std::string toString() const;
    // Exactly `decimals` places after rounding: toString(2) of 3 is "3.00".
    std::string toString(int decimals) const;

    // a / b rounded once, half away from zero, to `decimals` places (0..6).
    // Division by zero gives 0.
    static Decimal divide(const Decimal& a, const Decimal& b, int decimals = kScale);

    // Arithmetic raises DecimalOverflow instead of wrapping.
    Decimal operator-() const {
        if (units_ == INT64_MIN) throw DecimalOverflow();
        return fromUnits(-units_);
    }
    Decimal& operator+=(const Decimal& o) {
        if (__builtin_add_overflow(units_, o.units_, &units_)) throw DecimalOverflow();
        return *this;
    }
    Decimal& operator-=(const Decimal& o) {
        if (__builtin_sub_overflow(units_, o.units_, &units_)) throw DecimalOverflow();
        return *this;
    }
    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    // Product rounded half away from zero to six places.
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    friend Decimal operator/(const Decimal& a, const Decimal& b) { return divide(a, b); }

    friend constexpr bool operator==(const Decimal&, const Decimal&) = default;
    friend constexpr auto operator<=>(const Decimal&, const Decimal&) = default;

  private:
    int64_t units_ = 0;
    static constexpr int64_t scaled(long long v) {
        int64_t r = 0;
        if (__builtin_mul_overflow(static_cast<int64_t>(v), kOne, &r)) throw DecimalOverflow();
        return r;
    }
};

}  // namespace tlv
