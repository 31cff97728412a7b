#pragma once
// Exact sums for report totals, and the number pictures ("999 999 999", "999 999 999.99").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace reports {

// A decimal with four fractional digits, kept as an integer: totals never drift.
class Amount {
  public:
    Amount() = default;
    static Amount units(int64_t tenThousandths) {
        Amount a;
        a.v_ = tenThousandths;
        return a;
    }
    static Amount whole(int64_t n) { return units(n * 10000); }
    // "1234.5", "-12", "1 234,50" → the value; nullopt for anything that is not a number.
    static std::optional<Amount> parse(std::string_view text);

    int64_t raw() const { return v_; }
    Amount& operator+=(Amount o) {
        v_ += o.v_;
        return *this;
    }
    friend Amount operator+(Amount a, Amount b) { return a += b; }
    friend bool operator==(Amount a, Amount b) { return a.v_ == b.v_; }

    // Formatted by a picture: the digits after its '.' give the decimals (rounded half away
    // from zero), blanks in it group thousands. No padding: reports align the text.
    std::string picture(std::string_view pic) const;

  private:
    int64_t v_ = 0;
};

// A number (as the database returns it) in the session picture FTPIC; a text that is not
// a number comes back trimmed.
std::string FTPIC(std::string_view value);
std::string FTPIC(Amount value);

}  // namespace reports
