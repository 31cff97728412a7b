#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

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
    // Everything the child needs is made before fork: after it, the child only takes the
    // lock, waits and exits (no allocation in a copy of a threaded process). Record 1 of a
    // file with one 10-wide field: header 65 bytes, records 11 bytes, as other workstations
    // lock it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 65;
    fl.l_len = 11;
    const pid_t parent = ::getpid();
    pid_t child = fork();
    if (child == 0) {
        // Never outlives the test: killed with its parent, and gone if the parent already is.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) _exit(1);
        char c = ::fcntl(fd, F_SETLK, &fl) == 0 ? '1' : '0';
        (void)!::write(locked[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        _exit(0);
    }
    ::close(fd);
    // Whatever ends the test, the child does not stay behind.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{child};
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
}

}  // namespace
