/*
 * Tests the log writers: SQLLOG and ERRORLOG append Windows-1250 lines, stamped with the pinned
 * local time unless told otherwise, to per-user files under the LOG folder of the work folder.
 * They also check that user and file names cannot lead outside that folder, that files and folders
 * get private modes, that a symbolic link in a log's place is refused, and that maskSecrets hides
 * quoted values on lines naming a secret.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "common/clock.h"
#include "common/logs.h"
#include "common/session.h"
#include "tests/support/test_db.h"

namespace {

class LogsTest : public ::testing::Test {
  protected:
    // Each test starts from a fresh session whose user is kovacs, the prefix of every log file
    // name below, and a clock pinned to 2024-03-05 08:07:06.
    void SetUp() override {
        tlv::resetSession();
        tlv::S().AUSER.usernev = "kovacs";
        tlv::Clock::setNow([] { return tlv::fromLocal(2024, 3, 5, 8, 7, 6); });
    }
    // Clock and session are reset so no later test sees them.
    void TearDown() override {
        tlv::Clock::reset();
        tlv::resetSession();
    }
    testsupport::TempWorkDir home;
};

}  // namespace

TEST_F(LogsTest, SqlLogWritesWindows1250LinesSeparatedByCrLf) {
    tlv::SQLLOG("első bejegyzés ő", "sql_func.log");
    // A lone -, = or # becomes a rule of 132 such characters and an empty text a single space; of
    // these lines only the first carries a timestamp.
    tlv::SQLLOG("-", "sql_func.log");
    tlv::SQLLOG("", "sql_func.log");
    tlv::SQLLOG("=", "sql_func.log");
    // NoTime drops the timestamp; lines are separated by CR LF, with none after the last.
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
    // User and file names are flattened, slashes and spaces becoming underscores, so the file
    // lands directly in LOG-TESZT, the folder used while LDEV is set.
    EXPECT_EQ(tlv::sqlLogPath("../run.log").filename(), "_._.._etc_x_y__._run.log");

    // The error log shares that folder and takes the same NoTime option.
    tlv::ERRORLOG("hiba egy");
    tlv::ERRORLOG("hiba kettő", "NoTime");
    EXPECT_EQ(testsupport::readFile(dir / "telvario_error.log"),
              "2024.03.05 08:07:06: hiba egy\r\nhiba kett\xF5");
}

namespace {
// lstat reports on a link itself rather than its target; the mask keeps permission and special
// bits, and 0 stands for a missing file.
unsigned modeOf(const std::filesystem::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}
}  // namespace

// Every log is private to the user: files 0600 in 0700 folders, whatever the umask, and an
// older log or folder made with looser modes is tightened at the next entry. A symbolic
// link in a log's place is not followed.
TEST_F(LogsTest, LogsArePrivateAndNeverFollowALink) {
    // With umask 0 the expected modes can only come from the log code itself; the old mask is put
    // back before checking.
    const mode_t oldMask = ::umask(0);
    tlv::SQLLOG("sor", "sql_func.log");
    tlv::ERRORLOG("hiba");
    tlv::SQLLOG("futás", "../run.log");
    const auto nav = home.path() / "Xml" / "NAV" / "Log" / "2024_3.log";
    // openLogFile also builds the nested NAV folders.
    int fd = tlv::openLogFile(nav);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ::umask(oldMask);
    const auto dir = home.path() / "LOG";
    for (const auto& f : {tlv::sqlLogPath("sql_func.log"), dir / "telvario_error.log",
                          tlv::sqlLogPath("../run.log"), nav}) {
        EXPECT_EQ(modeOf(f), 0600u) << f;
        EXPECT_EQ(modeOf(f.parent_path()), 0700u) << f.parent_path();
    }

    // Loosened by hand; the next entry must tighten both.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(tlv::sqlLogPath("sql_func.log").c_str(), 0644), 0);
    tlv::SQLLOG("még egy", "sql_func.log");
    EXPECT_EQ(modeOf(tlv::sqlLogPath("sql_func.log")), 0600u);
    EXPECT_EQ(modeOf(dir), 0700u);

    const auto target = home.path() / "masik.txt";
    { std::ofstream(target) << "eredeti"; }
    // The link is made under another name and renamed over the log, replacing the real file.
    std::filesystem::create_symlink(target, dir / "telvario_error.log.link");
    std::filesystem::rename(dir / "telvario_error.log.link", dir / "telvario_error.log");
    tlv::ERRORLOG("ide nem");
    EXPECT_EQ(testsupport::readFile(target), "eredeti");
    // Opening that name fails outright instead of writing through the link.
    EXPECT_LT(tlv::openLogFile(dir / "telvario_error.log"), 0);
}

// A line that names a secret has its quoted values masked; other lines stay as written.
TEST(MaskSecrets, MasksTheQuotedValuesOfLinesNamingASecret) {
    // Cases cover single and double quotes, doubled and backslash-escaped quotes inside one value,
    // a secret word in a comment, an unclosed quote masked to the end, and ordinary lines that
    // stay as written.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"UPDATE users SET jelszo='a1b2c3' WHERE id=7", "UPDATE users SET jelszo='***' WHERE id=7"},
        {"UPDATE rendszer SET Ertek='Ti''tok\\'9' WHERE Azonositonev='ExtLoginPassword'",
         "UPDATE rendszer SET Ertek='***' WHERE Azonositonev='***'"},
        {"INSERT INTO rendszer VALUES (3, \"SignKey\", \"abc\")",
         "INSERT INTO rendszer VALUES (3, \"***\", \"***\")"},
        {"SET @t='x' /* token */", "SET @t='***' /* token */"},
        {"near 'titok' at line 1", "near '***' at line 1"},
        {"UPDATE subs SET nev='Kovács' WHERE id=1", "UPDATE subs SET nev='Kovács' WHERE id=1"},
        {"Duplicate entry 'Kovács' for key 'PRIMARY'",
         "Duplicate entry 'Kovács' for key 'PRIMARY'"},
        {"jelszo='nyitva", "jelszo='***"},
    };
    for (const auto& c : cases) EXPECT_EQ(tlv::maskSecrets(c.in), c.out) << c.in;
}
