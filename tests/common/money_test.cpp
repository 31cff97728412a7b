#include <gtest/gtest.h>

#include "common/decimal.h"
#include "common/money.h"

using tlv::Decimal;

namespace {

Decimal D(const char* s) {
    return Decimal::parse(s).value();
}

TEST(Decimal, ParsesAndPrintsExactly) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"0", "0"},
                 {"1234.5600", "1234.56"},
                 {"-0.25", "-0.25"},
                 {"+3", "3"},
                 {"1 234 567,5", "1234567.5"},
                 {" 12 ", "12"},
                 {"0.0000005", "0.000001"},
                 {"-0.0000005", "-0.000001"},
                 {"0.1", "0.1"}};
    for (const auto& c : cases) EXPECT_EQ(D(c.in).toString(), c.out) << c.in;
    for (const char* bad : {"", "abc", "1.2.3", "12a", "1  2", "-", ". "})
        EXPECT_FALSE(Decimal::parse(bad)) << bad;
    // 0.1 + 0.2 is exactly 0.3 here, unlike in binary floating point.
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    EXPECT_LT(D("-6000.01"), Decimal(-6000));
}

TEST(Decimal, RoundsHalfAwayFromZero) {
    EXPECT_EQ(D("2.5").toWhole(), 3);
    EXPECT_EQ(D("-2.5").toWhole(), -3);
    EXPECT_EQ(D("2.4999").toWhole(), 2);
    EXPECT_EQ(D("1.005").rounded(2).toString(2), "1.01");
    EXPECT_EQ(D("-1.005").toString(2), "-1.01");
    EXPECT_EQ(D("-0.001").toString(2), "0.00");
    EXPECT_EQ(Decimal::divide(Decimal(10), Decimal(3), 2).toString(), "3.33");
    EXPECT_EQ(Decimal::divide(Decimal(20), Decimal(3), 2).toString(), "6.67");
    EXPECT_EQ(Decimal::divide(Decimal(1), Decimal(0)), Decimal(0));
    EXPECT_EQ((D("1.5") * D("-1.5")).toString(), "-2.25");
}

// The largest amount is 9 223 372 036 854.775807; one millionth more must never wrap
// round to a large negative number.
TEST(Decimal, OverflowIsAnErrorNeverAWrappedValue) {
    const Decimal max = Decimal::fromUnits(INT64_MAX);
    EXPECT_EQ(D("9223372036854.775807"), max);
    for (const char* big : {"9223372036854.775808", "9223372036854.9999999", "99999999999999",
                            "-9223372036854.775809"})
        EXPECT_FALSE(Decimal::parse(big)) << big;
    EXPECT_THROW(max + Decimal::fromUnits(1), tlv::DecimalOverflow);
    EXPECT_THROW(-max - Decimal(2), tlv::DecimalOverflow);
    EXPECT_THROW(D("5000000000") * D("5000000000"), tlv::DecimalOverflow);
    EXPECT_THROW(Decimal(9'300'000'000'000LL), tlv::DecimalOverflow);
    EXPECT_THROW(Decimal::divide(max, D("0.5")), tlv::DecimalOverflow);
    EXPECT_THROW(max.rounded(0), tlv::DecimalOverflow);
    Decimal sum = max - Decimal(1);
    EXPECT_NO_THROW(sum += Decimal(1) - Decimal::fromUnits(1));  // up to the limit is fine
    EXPECT_EQ(sum, max - Decimal::fromUnits(1));
}

TEST(Vat, GrossAndNet) {
    // {net or gross, rate, BRUTTO, NETTO, BRUTTO2020}
    struct Case {
        const char *amount, *rate, *brutto, *netto, *brutto2020;
    } cases[] = {
        {"1000", "27", "1270", "787.4", "1270"},
        {"3990", "27", "5067.3", "3141.73", "5067.3"},
        {"99.99", "27", "126.99", "78.73", "126.9873"},
        {"1", "5", "1.05", "0.95", "1.05"},
        {"-1000", "27", "-1270", "-787.4", "-1270"},
        {"1000", "0", "1000", "1000", "1000"},
        // VAT landing on half a fillér: rounded away from zero on both sides.
        {"0.5", "27", "0.64", "0.39", "0.635"},
        {"-0.5", "27", "-0.64", "-0.39", "-0.635"},
        {"10.5", "5", "11.03", "10", "11.025"},
        {"-10.5", "5", "-11.03", "-10", "-11.025"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tlv::BRUTTO(D(c.amount), D(c.rate)).toString(), c.brutto) << c.amount;
        EXPECT_EQ(tlv::NETTO(D(c.amount), D(c.rate)).toString(), c.netto) << c.amount;
        EXPECT_EQ(tlv::BRUTTO2020(D(c.amount), D(c.rate)).toString(), c.brutto2020) << c.amount;
    }
}

TEST(AmountInWords, Ftki) {
    struct Case {
        long long amount;
        const char* words;
    } cases[] = {
        {0, ""},
        {1, "egy"},
        {10, "tiz"},
        {12, "tizenkettő"},
        {20, "husz"},
        {21, "huszonegy"},
        {100, "egyszáz"},
        {110, "egyszáztiz"},
        {999, "kilencszázkilencvenkilenc"},
        {1000, "egyezer"},
        {2020, "kettőezer-husz"},
        {1000005, "egymillio-öt"},
        {1001000, "egymillio-egyezer"},
        {2000000, "kettőmillio"},
        {1234567, "egymillio-kettőszázharmincnégyezer-ötszázhatvanhét"},
        {1000000000, ""},
        {1000000012, "tizenkettő"},
    };
    for (const auto& c : cases) EXPECT_EQ(tlv::FTKI(Decimal(c.amount)), c.words) << c.amount;
}

TEST(AmountInWords, NegativeAndFractionalWordTheRoundedAbsoluteValue) {
    EXPECT_EQ(tlv::FTKI(D("-1234.5")), "egyezer-kettőszázharmincöt");
    EXPECT_EQ(tlv::wordedAmount(D("-1234.5")), 1235);
    EXPECT_EQ(tlv::FTKI(D("0.49")), "");
    EXPECT_EQ(tlv::FTKI(D("0.5")), "egy");
    EXPECT_EQ(tlv::FTKI(D("19.5")), tlv::FTKI(Decimal(tlv::wordedAmount(D("19.5")))));
}

TEST(AmountInWords, ChequeSplitIsUpperCaseWithAccents) {
    using A = std::array<std::string, 3>;
    EXPECT_EQ(tlv::FTKICSEKK(Decimal(1234567)),
              (A{"EGYMILLIO-KETTŐSZÁZHARMINCNÉGYEZER-", "-ÖTSZÁZHATVANHÉT", ""}));
    EXPECT_EQ(tlv::FTKICSEKK(Decimal(5000)), (A{"ÖTEZER-", "", ""}));
    EXPECT_EQ(tlv::FTKICSEKK(Decimal(42)), (A{"", "-NEGYVENKETTŐ", ""}));
    EXPECT_EQ(tlv::FTKICSEKK(Decimal(0)), (A{"", "", ""}));
}

}  // namespace
