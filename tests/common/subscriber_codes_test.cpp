/*
 * Checks the subscriber codes: a Luhn check digit added to a number, eight-character codes built
 * from a subscriber id, bank deposit references starting with IDS, and ids found again in free
 * bank statement text, each compared as an exact string.
 */
#include <gtest/gtest.h>

#include "common/subscriber_codes.h"

namespace {

TEST(SubscriberCode, LuhnAndCodes) {
    // The digit follows the Luhn sum: digits of 1004711 from the right, doubling every other one
    // starting with the last, give 2+1+5+4+0+0+2 = 14, and 10 − 4 = 6.
    EXPECT_EQ(tlv::LUHN("1004711"), "10047116");
    EXPECT_EQ(tlv::LUHN(7992739871LL), "79927398713");  // the textbook example
    // A non-digit counts as zero, so 12a gets the check digit of 120.
    EXPECT_EQ(tlv::LUHN("12a"), "12a" + tlv::LUHN("120").substr(3));
    EXPECT_TRUE(tlv::CHECKLUHN("10047116"));
    EXPECT_FALSE(tlv::CHECKLUHN("10047117"));
    EXPECT_FALSE(tlv::CHECKLUHN(""));
    // The last digit is dropped and recomputed, so a wrong check digit comes back corrected.
    EXPECT_EQ(tlv::GETNUMFROMLUHN("10047110"), "10047116");

    // Codes are a 1, the id as six digits with leading zeros, then the check digit; spaces around
    // the id are trimmed and a longer id keeps only its last six digits.
    struct Case {
        const char* id;
        const char* code;
    } cases[] = {{"4711", "10047116"},
                 {"123456", "11234564"},
                 {"1234567", "12345674"},
                 {" 1 ", "10000016"},
                 {"0", "10000008"}};
    for (const auto& c : cases) {
        EXPECT_EQ(tlv::SUBID2LUHN(c.id), c.code) << c.id;
        EXPECT_TRUE(tlv::CHECKLUHN(c.code)) << c.code;
    }
    EXPECT_EQ(tlv::SUBID2LUHN(4711LL), "10047116");
    EXPECT_EQ(tlv::GETIDFROMLUHN("10047116"), "4711");
    // The leading 1, the check digit and leading zeros are dropped, so 1234567 comes back as
    // 234567.
    EXPECT_EQ(tlv::GETIDFROMLUHN("12345674"), "234567");
}

TEST(SubscriberCode, BankDepositReference) {
    // Ten characters: IDS, one digit that decoding checks against the id, then the id as six
    // digits.
    EXPECT_EQ(tlv::ENCODEBANKDEPOSITID("4711"), "IDS9004711");
    EXPECT_EQ(tlv::ENCODEBANKDEPOSITID("0"), "IDS0000000");
    EXPECT_EQ(tlv::ENCODEBANKDEPOSITID("1234567"), tlv::ENCODEBANKDEPOSITID("234567"));
    struct Case {
        const char* ref;
        const char* id;
    } cases[] = {
        {"IDS9004711", "4711"},  {" IDS9004711 ", "4711"}, {"IDS8004711", "error"},
        {"IDS0000000", ""},      {"IDS900471", "error"},   {"ids9004711", "error"},
        {"XDS9004711", "error"}, {"IDS900471A", "error"},  {"IDSA004711", "error"},
    };
    // Decoding trims spaces but wants upper-case IDS, exactly ten characters and digits only, and
    // answers error otherwise; the all-zero reference gives an empty id.
    for (const auto& c : cases) EXPECT_EQ(tlv::DECODEBANKDEPOSITID(c.ref), c.id) << c.ref;
    // Every id survives the round trip.
    for (int id : {1, 9, 10, 4711, 99999, 100000, 123456, 999999})
        EXPECT_EQ(tlv::DECODEBANKDEPOSITID(tlv::ENCODEBANKDEPOSITID(std::to_string(id))),
                  std::to_string(id));
}

// IDS is searched case-sensitively: without it the answer is empty; with it, the eight characters
// after it must be a valid code whose six id digits start with 0, else NotFound.
TEST(SubscriberCode, IdsFromStatementText) {
    struct Case {
        const char* text;
        const char* id;
    } cases[] = {
        {"ATUTALAS IDS10047116 DIJ", "4711"},
        {"  IDS10047116", "4711"},
        {"IDS 1004 7116 befizetés", "NotFound"},  // only 8 characters after IDS are read
        {"IDS10047117", "NotFound"},
        {"IDS11234564", "NotFound"},  // id 123456: its six digits do not start with 0
        {"IDS", "NotFound"},
        {"IDSABCDEFGH", "NotFound"},
        {"ids10047116", ""},
        {"ATUTALAS 10047116", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(tlv::GETIDSFROMCSVRECORD(c.text), c.id) << c.text;
}

// ID in any letter case must be followed by exactly six digits; an earlier ID without digits, as
// in IDEGEN, is skipped, and an all-zero id gives an empty answer.
TEST(SubscriberCode, IdFromStatementText) {
    struct Case {
        const char* text;
        const char* id;
    } cases[] = {
        {"BEFIZETES ID004711", "4711"},
        {"befizetes id004711", "4711"},
        {"ID004711 havidij", "4711"},
        {"ID0047115", ""},
        {"ID12345", ""},
        {"SZ004711 x", ""},
        {"VALAMI IDEGEN ID004711", "4711"},
        {"ID000000", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(tlv::GETIDFROMCSVRECORD(c.text), c.id) << c.text;
}

}  // namespace
