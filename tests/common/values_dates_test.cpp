#include <gtest/gtest.h>

#include <fstream>

#include "common/clock.h"
#include "common/codepage.h"
#include "common/dates.h"
#include "common/lists.h"
#include "common/values.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

namespace {

struct PinnedClock {
    explicit PinnedClock(tlv::TimePoint t) {
        tlv::Clock::setNow([t] { return t; });
    }
    ~PinnedClock() { tlv::Clock::reset(); }
};

TEST(Values, Any2Str) {
    EXPECT_EQ(tlv::ANY2STR(true), "True");
    EXPECT_EQ(tlv::ANY2STR(false), "False");
    EXPECT_EQ(tlv::ANY2STR(std::nullopt), "Nil");
    EXPECT_EQ(tlv::ANY2STR(std::optional<int>()), "Nil");
    EXPECT_EQ(tlv::ANY2STR(5), "5");
    EXPECT_EQ(tlv::ANY2STR(-12LL), "-12");
    EXPECT_EQ(tlv::ANY2STR(1.5), "1.5");
    EXPECT_EQ(tlv::ANY2STR(tlv::Decimal::parseOr0("1234.50")), "1234.5");
    EXPECT_EQ(tlv::ANY2STR(tlv::Ymd(2020, 2, 9)), "2020.02.09");
    EXPECT_EQ(tlv::ANY2STR(tlv::Ymd()), "");
    EXPECT_EQ(tlv::ANY2STR("  Kovács Ödön  "), "Kovács Ödön");
    // Old Windows-1250 bytes come back as UTF-8.
    EXPECT_EQ(tlv::ANY2STR(tlv::toWin1250("Árvíztűrő ")), "Árvíztűrő");
    EXPECT_EQ(tlv::A2S(7), "7");
    EXPECT_EQ(tlv::NTRIM(tlv::Decimal::parseOr0("-3.10")), "-3.1");
}

TEST(Values, Numerikus) {
    EXPECT_TRUE(tlv::NUMERIKUS(""));
    EXPECT_TRUE(tlv::NUMERIKUS("0123456789"));
    EXPECT_FALSE(tlv::NUMERIKUS("12a"));
    EXPECT_FALSE(tlv::NUMERIKUS(" 12"));
    EXPECT_FALSE(tlv::NUMERIKUS("-1"));
}

TEST(Values, Utf8Check) {
    EXPECT_TRUE(tlv::isUtf8("Árvíztűrő tükörfúrógép"));
    EXPECT_FALSE(tlv::isUtf8(tlv::toWin1250("Árvíztűrő")));
    EXPECT_FALSE(tlv::isUtf8("\xC3"));      // cut in the middle of a character
    EXPECT_FALSE(tlv::isUtf8("\xC0\xAF"));  // overlong form
}

// The one Windows-1250 codec: the Hungarian double-acute letters, a byte the code page
// leaves undefined, and a character it does not have.
TEST(Codepage, Windows1250BothWays) {
    EXPECT_EQ(tlv::toWin1250("űŰőŐ"), "\xFB\xDB\xF5\xD5");
    EXPECT_EQ(tlv::fromWin1250("\xFB\xDB\xF5\xD5"), "űŰőŐ");
    EXPECT_EQ(tlv::fromWin1250("a\x81" "b"), "a\uFFFDb");  // 0x81 is undefined
    EXPECT_EQ(tlv::toWin1250("ñ€ű"), "?\x80\xFB");      // ñ is not in the code page
    // Mixed input: valid UTF-8 stays, each stray byte is read as Windows-1250.
    EXPECT_EQ(tlv::fromMixedUtf8("Győr \xFBr"), "Győr űr");
}

TEST(Dates, TextForms) {
    PinnedClock clock(tlv::fromLocal(2021, 3, 4, 5, 6, 7));
    EXPECT_EQ(tlv::D2C(), "2021-03-04");
    EXPECT_EQ(tlv::D2C(tlv::Ymd(2020, 12, 31)), "2020-12-31");
    EXPECT_EQ(tlv::T2C(), "050607");
    EXPECT_EQ(tlv::T2C("14:05:09"), "140509");
    EXPECT_EQ(tlv::LOGTIMESTAMP(), "20210304050607");
    EXPECT_EQ(tlv::XMLDATE(tlv::Ymd(2020, 2, 10), "E"), "2020-02-29T12:00:00Z");
    EXPECT_EQ(tlv::XMLDATE(tlv::Ymd(2021, 2, 10), "E"), "2021-02-28T12:00:00Z");
    EXPECT_EQ(tlv::XMLDATE(tlv::Ymd(1900, 2, 10), "E"), "1900-02-28T12:00:00Z");
    EXPECT_EQ(tlv::XMLDATE(tlv::Ymd(2020, 2, 10), "S"), "2020-02-01T00:00:00Z");
    EXPECT_EQ(tlv::XMLDATE(tlv::Ymd(), "S"), "2021-03-01T00:00:00Z");
}

TEST(Dates, TimestampCarriesIntoTheNextDayAndYear) {
    PinnedClock clock(tlv::fromUtc(2020, 12, 31, 23, 30, 0) + std::chrono::milliseconds(250));
    EXPECT_EQ(tlv::TIMESTAMP(1), "2021-01-01T00:30:00.250Z");
    EXPECT_EQ(tlv::TIMESTAMP(0), "2020-12-31T23:30:00.250Z");
    EXPECT_EQ(tlv::TIMESTAMP(-24), "2020-12-30T23:30:00.250Z");
    tlv::LocalTime g = tlv::GMT();
    EXPECT_EQ((std::array<int, 5>{g.year, g.month, g.day, g.hour, g.minute}),
              (std::array<int, 5>{2020, 12, 31, 23, 30}));
}

TEST(Lists, ExtractCsvRecord) {
    using V = std::vector<std::string>;
    EXPECT_EQ(tlv::EXTRACTCSVRECORD("a;;b"), (V{"a", "", "b"}));
    EXPECT_EQ(tlv::EXTRACTCSVRECORD("a;"), (V{"a", ""}));
    EXPECT_EQ(tlv::EXTRACTCSVRECORD("  x ; y  "), (V{"x ", " y"}));
    EXPECT_EQ(tlv::EXTRACTCSVRECORD(""), (V{""}));
    EXPECT_EQ(tlv::EXTRACTCSVRECORD("1,2", ','), (V{"1", "2"}));
}

TEST(Lists, Searches) {
    std::vector<std::string> l{"Alma", "Alfa", "Körte", " Alfa "};
    EXPECT_EQ(tlv::ZS_ASCAN(l, "Al"), 1);
    EXPECT_EQ(tlv::ZS_ASCAN(l, " Alf "), 2);
    EXPECT_EQ(tlv::ZS_ASCAN(l, "Szilva"), -1);
    EXPECT_EQ(tlv::TOMBKER(l, "Alfa"), 4);
    EXPECT_EQ(tlv::TOMBKER(l, "alfa"), 0);
    std::vector<tlv::Decimal> n{tlv::Decimal(5), tlv::Decimal::parseOr0("5.00"), 7};
    EXPECT_EQ(tlv::TOMBKER(n, tlv::Decimal(5)), 2);
    EXPECT_EQ(tlv::TOMBKER(n, tlv::Decimal(6)), 0);
}

TEST(Lists, TextFilesOfTheWorkFolder) {
    testsupport::TempWorkDir wd;
    ui::RecordingNotifier rec;
    {
        // Site file written by the old program: Windows-1250, CR LF, name in lower case.
        std::ofstream f(wd.path() / "szamla.txt", std::ios::binary);
        f << tlv::toWin1250("Köszönjük, hogy fizet!\r\nSecond line\r\n");
    }
    EXPECT_EQ(tlv::SZLADUMA(), (std::vector<std::string>{"Köszönjük, hogy fizet!", "Second line"}));
    EXPECT_TRUE(tlv::SZLADUMA2().empty());
    EXPECT_TRUE(rec.messages().empty());

    EXPECT_EQ(tlv::TOMBTOLT("szamla.txt").size(), 2u);
    EXPECT_TRUE(tlv::TOMBTOLT("nincs.txt").empty());
    EXPECT_EQ(rec.messages(),
              (std::vector<std::string>{"Rendszerhiba! Hiányzó állomány: nincs.txt"}));
}

// Site files were named on a case-insensitive file system: every part of the path matches
// regardless of letter case, folders as folders and the last part as a file.
TEST(SiteFiles, AreFoundWithoutRegardToLetterCase) {
    testsupport::TempWorkDir home;
    std::filesystem::create_directories(home.path() / "KEPEK");
    std::ofstream(home.path() / "KEPEK" / "Alert.BMP") << "x";
    std::filesystem::create_directories(home.path() / "alert.bmp");  // a folder, not the file
    EXPECT_EQ(tlv::findNoCase(home.path(), "Kepek/alert.bmp"), home.path() / "KEPEK" / "Alert.BMP");
    EXPECT_FALSE(tlv::findNoCase(home.path(), "alert.bmp"));
    EXPECT_FALSE(tlv::findNoCase(home.path(), "Kepek/nincs.bmp"));
}

}  // namespace
