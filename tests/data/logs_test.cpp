#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/logs.h"
#include "common/session.h"
#include "tests/support/test_db.h"

namespace {

class LogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tlv::resetSession();
        tlv::S().AUSER.usernev = "kovacs";
        tlv::Clock::setNow([] { return tlv::fromLocal(2024, 3, 5, 8, 7, 6); });
    }
    void TearDown() override {
        tlv::Clock::reset();
        tlv::resetSession();
    }
    testsupport::TempWorkDir home;
};

}  // namespace

TEST_F(LogsTest, SqlLogWritesWindows1250LinesSeparatedByCrLf) {
    tlv::SQLLOG("első bejegyzés ő", "sql_func.log");
    tlv::SQLLOG("-", "sql_func.log");
    tlv::SQLLOG("", "sql_func.log");
    tlv::SQLLOG("=", "sql_func.log");
    tlv::SQLLOG("szó szerint", "sql_func.log", "NoTime");
    tlv::SQLLOG("#", "sql_func.log", "Force");

    const auto file = home.path() / "LOG" / "kovacs_sql_func.log";
    EXPECT_EQ(testsupport::readFile(file), "2024.03.05 08:07:06: els\xF5 bejegyz\xE9s \xF5\r\n" +
                                               std::string(132, '-') + "\r\n \r\n" +
                                               std::string(132, '=') + "\r\nsz\xF3 szerint\r\n" +
                                               std::string(132, '#'));
}

TEST_F(LogsTest, FoldersAndFileNamesStayInsideTheLogFolder) {
    tlv::SQLLOG("alap");
    EXPECT_TRUE(std::filesystem::exists(home.path() / "LOG" / "kovacs_sql.log"));

    tlv::S().LDEV = true;
    tlv::S().AUSER.usernev = "../../etc/x y";
    tlv::SQLLOG("teszt", "../run.log");
    const auto dir = home.path() / "LOG-TESZT";
    ASSERT_EQ(tlv::sqlLogPath("../run.log").parent_path(), dir);
    EXPECT_TRUE(std::filesystem::exists(tlv::sqlLogPath("../run.log")));
    EXPECT_EQ(tlv::sqlLogPath("../run.log").filename(), "_._.._etc_x_y__._run.log");

    tlv::ERRORLOG("hiba egy");
    tlv::ERRORLOG("hiba kettő", "NoTime");
    EXPECT_EQ(testsupport::readFile(dir / "telvario_error.log"),
              "2024.03.05 08:07:06: hiba egy\r\nhiba kett\xF5");
}
