/*
 * Formats Decimal amounts by a picture text. FTPIC applies the session's picture, or "999 999 999"
 * when that is empty, to decimals and to database text.
 */
#include "reports/amount.h"

#include "common/session.h"
#include "common/text.h"

namespace reports {

std::string picture(const tlv::Decimal& value, std::string_view pic) {
    auto dot = pic.find('.');
    int decimals = 0;
    // Counts up to six '9's right after the dot, so "999 999 999.99" gives 2 decimals.
    if (dot != std::string_view::npos)
        for (size_t k = dot + 1; k < pic.size() && pic[k] == '9' && decimals < 6; ++k) ++decimals;
    const bool group = pic.substr(0, dot).find(' ') != std::string_view::npos;

    tlv::Decimal r = value.rounded(decimals).abs();
    std::string w = std::to_string(r.truncated());
    // Blanks go in every three digits from the right. With that picture, 1234567.891 rounds to
    // 1234567.89, its integer part becomes "1 234 567", and the result is "1 234 567.89".
    if (group)
        for (int pos = static_cast<int>(w.size()) - 3; pos > 0; pos -= 3) w.insert(pos, " ");
    // The sign is tested on the rounded value, so -0.004 with two decimals prints "0.00", not
    // "-0.00".
    std::string out = (value.isNegative() && !r.isZero() ? "-" : "") + w;
    if (decimals > 0) {
        std::string t = r.toString(decimals);
        out += t.substr(t.find('.'));
    }
    return out;
}

std::string FTPIC(const tlv::Decimal& value) {
    const std::string& pic = tlv::S().FTPIC;
    return picture(value, pic.empty() ? "999 999 999" : pic);
}

std::string FTPIC(std::string_view value) {
    auto a = tlv::Decimal::parse(value);
    return a ? FTPIC(*a) : tlv::trim(value);
}

}  // namespace reports
