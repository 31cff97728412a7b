/*
 * Computes VAT with Decimal arithmetic and writes amounts in Hungarian words. groups reduces an
 * amount to three three-digit groups, and groupWords spells each one; FTKI joins the groups with
 * "-", while FTKICSEKK splits them for the cheque form.
 */
#include "common/money.h"

#include <cstdlib>

#include "common/codepage.h"
#include "common/text.h"

namespace tlv {

Decimal BRUTTO(const Decimal& net, const Decimal& rate) {
    // Example: net 100 at rate 27 gives 100 × 127 / 100 = 127.00, and NETTO(127, 27) gives back
    // 100.00.
    return Decimal::divide(net * (Decimal(100) + rate), Decimal(100), 2);
}

Decimal NETTO(const Decimal& gross, const Decimal& rate) {
    return Decimal::divide(gross * Decimal(100), Decimal(100) + rate, 2);
}

Decimal BRUTTO2020(const Decimal& net, const Decimal& rate) {
    return Decimal::divide(net * (Decimal(100) + rate), Decimal(100));
}

long long wordedAmount(const Decimal& amount) {
    return amount.abs().toWhole();
}

namespace {

const char* const kOnes[] = {"",   "egy", "kettő", "három", "négy",
                             "öt", "hat", "hét",   "nyolc", "kilenc"};
const char* const kTens[] = {"",      "tizen",  "huszon", "harminc",  "negyven",
                             "ötven", "hatvan", "hetven", "nyolcvan", "kilencven"};

// Words of one group of three digits with its group word; "" for 000.
std::string groupWords(int group, const char* groupWord) {
    if (group == 0) return "";
    int h = group / 100, t = group / 10 % 10, o = group % 10;
    std::string w;
    if (h > 0) w += std::string(kOnes[h]) + "száz";
    // A round ten or twenty drops the "-en"/"-on" ending: 20 gives "husz" and 110 gives
    // "egyszáztiz". Other tens use kTens.
    if ((t == 1 || t == 2) && o == 0) return w + (t == 1 ? "tiz" : "husz") + groupWord;
    if (t > 0) w += kTens[t];
    if (o > 0) w += kOnes[o];
    return w + groupWord;
}

// Millions, thousands and units words of the amount (billions and above are dropped).
std::array<std::string, 3> groups(const Decimal& amount) {
    // Only the last nine digits remain: 1 234 567 890 is worded as 234 567 890.
    long long n = wordedAmount(amount) % 1'000'000'000LL;
    return {groupWords(static_cast<int>(n / 1'000'000), "millio"),
            groupWords(static_cast<int>(n / 1'000 % 1'000), "ezer"),
            groupWords(static_cast<int>(n % 1'000), "")};
}

}  // namespace

std::string FTKI(const Decimal& amount) {
    auto g = groups(amount);
    std::string out;
    for (const auto& w : g) {
        // Empty groups are skipped, so 1 000 005 becomes "egymillio-öt" with no empty part between
        // the dashes.
        if (w.empty()) continue;
        if (!out.empty()) out += "-";
        out += w;
    }
    return trim(out);
}

std::array<std::string, 3> FTKICSEKK(const Decimal& amount) {
    auto g = groups(amount);
    std::string upper;
    for (int i = 0; i < 2; ++i)
        if (!g[i].empty()) upper += g[i] + "-";
    // Example: 1 001 001 gives {"EGYMILLIO-EGYEZER-", "-EGY", ""}.
    return {utf8Upper(upper), g[2].empty() ? std::string() : "-" + utf8Upper(g[2]), ""};
}

}  // namespace tlv
