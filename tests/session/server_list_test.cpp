#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

namespace {

// A server list written by an independent writer (tests/session/data, made once with the
// key 8a9b8c9d8e): the current code must read it, and write the same bytes for the same
// entry. A fault that cancels out between our own writer and reader would pass a round trip
// but not this.
TEST(ServerList, AGoldenFileWithAKnownKeyReadsBackAndIsWrittenAlike) {
    testsupport::TempWorkDir home;
    tlv::InstallSettings::set("ScrambleKey", "8a9b8c9d8e");
    std::filesystem::create_directories(home.path() / "Rendszer");
    const auto golden = std::filesystem::path(TLV_TESTS_DIR) / "session/data/server_golden.dbf";
    std::filesystem::copy_file(golden, ServerListFile::path());

    auto list = ServerListFile::read();
    ASSERT_EQ(list.size(), 3u);  // record 3 is deleted
    EXPECT_EQ(list[0].name, "Központ");
    EXPECT_EQ(list[0].id, "2");
    EXPECT_EQ(list[0].server, "10.0.0.5:3307");
    EXPECT_EQ(list[0].database, "kordex_prod");
    EXPECT_EQ(list[0].user, "tlv_iroda");
    EXPECT_EQ(list[0].password, "Jelsz'ó6\"x");
    EXPECT_EQ(list[2].name, "Teszt gép");
    EXPECT_EQ(list[2].user, "Árvíz");
    EXPECT_EQ(list[2].password, "Tűr~ő{1}");

    // Record 2 written again by the program is byte for byte the golden one.
    ASSERT_EQ(ServerListFile::save(
                  {"2", "Központ", "10.0.0.5:3307", "kordex_prod", "tlv_iroda", "Jelsz'ó6\"x"}),
              "");
    const std::string want = testsupport::readFile(golden);
    const std::string got = testsupport::readFile(ServerListFile::path());
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got.substr(225 + 96, 96), want.substr(225 + 96, 96));
}

// With the key 8a…, "Š" (0x8A) scrambles to NUL and "Ş" (0xAA) to a blank in the first place:
// neither could be read back, so they are refused, never stored.
TEST(ServerList, AccentedCharactersThatWouldScrambleToBlankOrNulAreRefused) {
    testsupport::TempWorkDir home;
    tlv::InstallSettings::set("ScrambleKey", "8a9b8c9d8e");
    EXPECT_FALSE(session::CRYPT("Šarló"));
    EXPECT_FALSE(session::CRYPT("Şzép"));
    EXPECT_TRUE(session::CRYPT("xŠ"));  // elsewhere the key byte differs
    ASSERT_TRUE(session::CRYPT("Árvíztűrő"));
    EXPECT_EQ(session::DECRYPT(*session::CRYPT("Árvíztűrő")), "Árvíztűrő");
    EXPECT_NE(ServerListFile::save({"", "Új", "db", "kordex_x", "Šanyi", "p"}), "");
    EXPECT_FALSE(std::filesystem::exists(ServerListFile::path()));  // nothing was written
}

}  // namespace

namespace {

// A disk that fills up in the middle of a write: the first write of more than a few bytes
// stops halfway, the rest of it fails; later writes go through.
int shortWrites = 0;
ssize_t fillingDisk(int fd, const void* buf, size_t n, off_t off) {
    if (n > 8 && shortWrites == 0) {
        ++shortWrites;
        return ::pwrite(fd, buf, n / 2, off);
    }
    if (shortWrites == 1) {
        ++shortWrites;
        errno = ENOSPC;
        return -1;
    }
    return ::pwrite(fd, buf, n, off);
}

struct WriterGuard {
    explicit WriterGuard(tlv::DbfFile::Writer w) {
        shortWrites = 0;
        tlv::DbfFile::setWriter(w);
    }
    ~WriterGuard() { tlv::DbfFile::setWriter(nullptr); }
};

}  // namespace

// A write cut short (a full disk) is a failed save, told to the clerk, and the list reads as
// it was: no half entry, no new host with the old password.
TEST(ServerList, AShortWriteFailsTheSaveAndKeepsTheOldList) {
    testsupport::TempWorkDir home;
    ui::RecordingNotifier rec;
    ASSERT_EQ(ServerListFile::save({"", "Központ", "10.0.0.5", "kordex_prod", "tlv", "Regi1"}), "");
    const auto before = ServerListFile::read();
    ASSERT_EQ(before.size(), 2u);
    auto same = [](const std::vector<session::ServerEntry>& a,
                   const std::vector<session::ServerEntry>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].server != b[i].server ||
                a[i].database != b[i].database || a[i].user != b[i].user ||
                a[i].password != b[i].password)
                return false;
        return true;
    };
    struct Case {
        const char* what;
        session::ServerEntry entry;
    };
    for (const Case& c :
         {Case{"új", {"", "Fiók", "10.0.0.9", "kordex_prod", "tlv", "Uj2"}},
          Case{"módosítás", {"2", "Központ", "10.0.0.6", "kordex_prod", "tlv", "Uj3"}}}) {
        WriterGuard full(fillingDisk);
        const std::string err = ServerListFile::save(c.entry);
        EXPECT_NE(err.find("Nem sikerült a szerverlistába írni"), std::string::npos)
            << c.what << ": " << err;
        EXPECT_EQ(shortWrites, 2) << c.what;
        EXPECT_TRUE(same(ServerListFile::read(), before)) << c.what;
    }
    // With room again the next save lands where the failed one would have.
    EXPECT_EQ(ServerListFile::save({"", "Fiók", "10.0.0.9", "kordex_prod", "tlv", "Uj2"}), "");
    auto after = ServerListFile::read();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].name, "Fiók");
    EXPECT_EQ(after[0].id, "3");
}

// A new list is made whole or not at all (a file-size limit cuts its header short), and a
// symbolic link in its place is refused: the list is never written through it.
TEST(ServerList, ANewListIsCreatedWholeAndNeverThroughALink) {
    testsupport::TempWorkDir home;
    ui::RecordingNotifier rec;
    {
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 100;  // less than the header
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool made = ServerListFile::ensureExists();
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(made);
        EXPECT_FALSE(std::filesystem::exists(ServerListFile::path()));
        EXPECT_FALSE(std::filesystem::exists(ServerListFile::path() + ".new"));
    }
    ASSERT_TRUE(ServerListFile::ensureExists());
    EXPECT_EQ(ServerListFile::read().size(), 1u);
    std::filesystem::remove(ServerListFile::path());

    const auto elsewhere = home.path() / "masik.dbf";
    std::filesystem::create_symlink(elsewhere, ServerListFile::path());
    EXPECT_FALSE(ServerListFile::ensureExists());
    EXPECT_NE(ServerListFile::save({"", "Fiók", "db9", "kordex_prod", "tlv", "x"}), "");
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    EXPECT_TRUE(std::filesystem::is_symlink(ServerListFile::path()));
}
