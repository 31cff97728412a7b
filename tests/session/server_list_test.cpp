#include <gtest/gtest.h>

#include "common/dbf.h"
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
