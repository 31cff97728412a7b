#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/clock.h"
#include "common/dbf.h"
#include "tests/support/test_db.h"
#include "ui/recording_notifier.h"

namespace {

// Another workstation (a second process) holds a record lock: ZLOCK shows its box and
// tries again until the lock is free.
TEST(Dbf, RecordLockHeldByAnotherProcessIsWaitedFor) {
    testsupport::TempWorkDir home;
    auto path = home.path() / "t.dbf";
    ASSERT_TRUE(tlv::DbfFile::create(path, {{"Nev", 10}}));
    {
        tlv::DbfFile f;
        ASSERT_TRUE(f.open(path));
        ASSERT_EQ(f.append(), 1);
    }
    int locked[2], release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    if (child == 0) {
        tlv::DbfFile f;
        bool ok = f.open(path) && f.tryLockRecord(1);
        char c = ok ? '1' : '0';
        (void)!write(locked[1], &c, 1);
        (void)!read(release[0], &c, 1);
        f.unlock();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(locked[0], &c, 1), 1);
    ASSERT_EQ(c, '1');

    ui::RecordingNotifier rec;
    int waits = 0;
    tlv::Clock::setSleep([&](int) {
        if (++waits == 2) (void)!write(release[1], "x", 1);  // the other side lets go
        usleep(50000);
    });
    tlv::DbfFile f;
    ASSERT_TRUE(f.open(path));
    bool got = tlv::ZLOCK([&] { return f.tryLockRecord(1); }, "Server", false);
    tlv::Clock::reset();
    EXPECT_TRUE(got);
    ASSERT_GE(rec.messages().size(), 2u);
    EXPECT_EQ(rec.messages()[0], "Dolgoznak: Server tételen Vár: 1");
    EXPECT_EQ(rec.messages()[1], "Dolgoznak: Server tételen Vár: 2");
    EXPECT_EQ(rec.entries()[0].title, "Info");
    waitpid(child, nullptr, 0);
}

}  // namespace
