#include "reports/amount.h"

#include <cstdlib>

#include "common/session.h"
#include "common/text.h"

namespace reports {

std::optional<Amount> Amount::parse(std::string_view text) {
    std::string t = tlv::trim(text);
    bool neg = false;
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    int64_t whole = 0, frac = 0;
    int fracDigits = 0, digits = 0;
    bool inFrac = false, roundUp = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c == ' ' && !inFrac && digits > 0) continue;
        if ((c == '.' || c == ',') && !inFrac) {
            inFrac = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        ++digits;
        if (!inFrac) {
            if (whole > 90000000000000LL) return std::nullopt;  // beyond any amount we keep
            whole = whole * 10 + (c - '0');
        } else if (fracDigits < 4) {
            frac = frac * 10 + (c - '0');
            ++fracDigits;
        } else if (fracDigits == 4) {
            roundUp = c >= '5';
            ++fracDigits;
        }
    }
    if (digits == 0) return std::nullopt;
    for (int k = std::min(fracDigits, 4); k < 4; ++k) frac *= 10;
    int64_t v = whole * 10000 + frac + (roundUp ? 1 : 0);
    return units(neg ? -v : v);
}

std::string Amount::picture(std::string_view pic) const {
    auto dot = pic.find('.');
    int decimals = 0;
    if (dot != std::string_view::npos)
        for (size_t k = dot + 1; k < pic.size() && pic[k] == '9'; ++k) ++decimals;
    bool group = pic.substr(0, dot).find(' ') != std::string_view::npos;

    int64_t div = 1;
    for (int k = decimals; k < 4; ++k) div *= 10;
    int64_t a = v_ < 0 ? -v_ : v_;
    int64_t q = (a + div / 2) / div;  // half away from zero
    int64_t scale = 1;
    for (int k = 0; k < decimals; ++k) scale *= 10;
    std::string w = std::to_string(q / scale);
    if (group)
        for (int pos = static_cast<int>(w.size()) - 3; pos > 0; pos -= 3) w.insert(pos, " ");
    std::string out = (v_ < 0 && q != 0 ? "-" : "") + w;
    if (decimals > 0) {
        std::string f = std::to_string(q % scale);
        out += "." + std::string(decimals - f.size(), '0') + f;
    }
    return out;
}

std::string FTPIC(Amount value) {
    const std::string& pic = tlv::S().FTPIC;
    return value.picture(pic.empty() ? "999 999 999" : pic);
}

std::string FTPIC(std::string_view value) {
    auto a = Amount::parse(value);
    return a ? FTPIC(*a) : tlv::trim(value);
}

}  // namespace reports
