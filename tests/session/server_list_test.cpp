#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "common/dbf.h"
#include "common/workdir.h"
#include "session/server_list.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

namespace {

using session::ServerListFile;

TEST(ServerList, CreatedWithLocalhostThenAddEditDeleteKeepIds) {
    testsupport::TempWorkDir home;
    ui::RecordingNotifier rec;
    ASSERT_FALSE(std::filesystem::exists(ServerListFile::path()));
    auto list = (ServerListFile::ensureExists(), ServerListFile::read());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, "1");
    EXPECT_EQ(list[0].name, "Localhost");
    EXPECT_EQ(list[0].server, "");

    EXPECT_EQ(
        ServerListFile::save({"", "Központ", "10.0.0.5:3307", "kordex_prod", "tlv", "Jelsz'6\"x"}),
        "");
    EXPECT_EQ(ServerListFile::save({"", "Alfa", "db1", "kordex_demo", "u", "p"}), "");
    EXPECT_EQ(ServerListFile::save({"", "Béta", "db2", "kordex_teszt", "u", "p"}), "");
    EXPECT_TRUE(ServerListFile::remove("2"));
    EXPECT_EQ(ServerListFile::save({"3", "Alfa2", "db1b", "kordex_demo", "u", "p"}), "");
    list = ServerListFile::read();
    ASSERT_EQ(list.size(), 3u);  // sorted by name; the deleted record keeps its number
    EXPECT_EQ(list[0].name, "Alfa2");
    EXPECT_EQ(list[0].id, "3");
    EXPECT_EQ(list[1].name, "Béta");
    EXPECT_EQ(list[1].id, "4");
    EXPECT_EQ(list[2].name, "Localhost");
    EXPECT_EQ(list[2].id, "1");

    // The file is a dBase table and holds the connection fields scrambled.
    std::string bytes = testsupport::readFile(ServerListFile::path());
    EXPECT_EQ(bytes[0], '\x03');
    EXPECT_EQ(bytes.back(), '\x1A');
    EXPECT_EQ(bytes.find("kordex_prod"), std::string::npos);
    EXPECT_EQ(bytes.find("db2"), std::string::npos);
    EXPECT_NE(bytes.find("Localhost"), std::string::npos);
    tlv::DbfFile f;
    ASSERT_TRUE(f.open(ServerListFile::path()));
    EXPECT_EQ(f.recordCount(), 4);
    EXPECT_TRUE(f.deleted(2));
}

TEST(ServerList, EveryPrintableCharacterRoundTripsAndOverlongIsRefused) {
    testsupport::TempWorkDir home;
    std::string all;
    for (char c = 0x21; c < 0x7F; ++c) all += c;
    for (size_t i = 0; i < all.size(); i += 5) {
        std::string piece = all.substr(i, 5);
        auto s = session::CRYPT(piece);
        ASSERT_TRUE(s) << piece;
        EXPECT_EQ(s->find(' '), std::string::npos);
        EXPECT_EQ(s->find('\0'), std::string::npos);
        EXPECT_EQ(session::DECRYPT("  " + *s + "   "), piece);
    }
    EXPECT_EQ(session::DECRYPT(*session::CRYPT("a b c")), "a b c");
    EXPECT_NE(ServerListFile::save({"", "x", "host", "0123456789012345678901", "u", "p"}), "");
}

}  // namespace

namespace {

unsigned modeOf(const std::filesystem::path& p) {
    return static_cast<unsigned>(std::filesystem::status(p).permissions()) & 0777;
}

}  // namespace

// The list and the settings hold secrets: private from their first byte, whatever the umask.
// A lost telvario.conf must not quietly get a new key: the stored passwords would be garbage.
TEST(ServerList, SecretsArePrivateAndALostKeyStopsInsteadOfReplacingIt) {
    testsupport::TempWorkDir home;
    ui::RecordingNotifier rec;
    mode_t old = ::umask(0);
    ASSERT_EQ(ServerListFile::save({"", "Központ", "db1", "kordex_prod", "tlv", "titok"}), "");
    ::umask(old);
    EXPECT_EQ(modeOf(ServerListFile::path()), 0600u);
    EXPECT_EQ(modeOf(tlv::InstallSettings::file()), 0600u);
    EXPECT_EQ(session::scrambleKeyProblem(), "");

    std::filesystem::remove(tlv::InstallSettings::file());
    tlv::InstallSettings::reload();
    std::string problem = session::scrambleKeyProblem();
    EXPECT_NE(problem.find("\"ScrambleKey\""), std::string::npos) << problem;
    EXPECT_THROW(session::scrambleKey(), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(tlv::InstallSettings::file()));  // nothing generated

    // A fresh list with only the blank "Localhost" entry may get a new key.
    std::filesystem::remove(ServerListFile::path());
    ASSERT_TRUE(ServerListFile::ensureExists());
    EXPECT_EQ(session::scrambleKeyProblem(), "");
    EXPECT_EQ(session::scrambleKey().size(), 10u);
}

TEST(ServerList, ARecordCountLargerThanTheFileIsRefused) {
    testsupport::TempWorkDir home;
    ASSERT_TRUE(ServerListFile::ensureExists());
    {
        std::fstream f(ServerListFile::path(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4);
        const char count[4] = {'\x10', '\x27', 0, 0};  // 10 000 records in a one-record file
        f.write(count, 4);
    }
    tlv::DbfFile f;
    EXPECT_FALSE(f.open(ServerListFile::path()));
    EXPECT_NE(f.error().find("10000"), std::string::npos) << f.error();
    EXPECT_TRUE(ServerListFile::read().empty());
}
