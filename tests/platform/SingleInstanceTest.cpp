/*
 * Tests the single-instance guard. A SingleInstance made for a key takes a lock file under
 * XDG_RUNTIME_DIR. A later one for the same key reports AlreadyRunning and can NotifyFirst, and
 * the lock holder counts those notices through TakeNotifications. The fixture gives each test its
 * own temporary folder as the runtime directory, so lock and socket files never carry over between
 * tests. The cases cover a holder going away, a forked child letting go of the lock it inherited,
 * a stale socket file, a holder that never listens, how keys become file names, the /tmp fallback
 * and an unusable folder.
 */
#include "platform/SingleInstance.h"
#include "platform/headless/CapturingSink.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiedChild.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Quib {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    Testing::TempDir dir;
    // Declared after dir so the folder exists before the variable points at it. Members are
    // destroyed in reverse order, so the variable is restored before the folder is removed.
    Testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.Path().c_str()};
};

TEST_F(SingleInstanceTest, TheSecondHolderFindsTheFirstAndAsksItForward)
{
    SingleInstance first("Pelleranthe");
    EXPECT_FALSE(first.AlreadyRunning());
    EXPECT_EQ(first.TakeNotifications(), 0);
    EXPECT_FALSE(first.NotifyFirst()); // the first has no one to ask
    {
        SingleInstance second("Pelleranthe");
        EXPECT_TRUE(second.AlreadyRunning());
        EXPECT_TRUE(second.NotifyFirst());
        // Each notify is counted on its own and not merged: two calls here show up as 2 in the
        // first copy below.
        EXPECT_TRUE(second.NotifyFirst());
        // Only the lock holder receives notices, so a copy that notifies counts nothing itself.
        EXPECT_EQ(second.TakeNotifications(), 0);
    }
    // The second copy is gone by now, but the notices it sent stay counted. Taking them resets the
    // count, as the next check shows.
    EXPECT_EQ(first.TakeNotifications(), 2);
    EXPECT_EQ(first.TakeNotifications(), 0);
    // Another product runs beside it.
    SingleInstance other("OtherProduct");
    EXPECT_FALSE(other.AlreadyRunning());
}

TEST_F(SingleInstanceTest, TheLockIsFreeOnceTheFirstHasGone)
{
    {
        SingleInstance first("Pelleranthe");
        EXPECT_FALSE(first.AlreadyRunning());
    }
    SingleInstance next("Pelleranthe");
    // Once the first copy is destroyed the lock is free. So next becomes the holder, and also the
    // listener, as the notify below proves.
    EXPECT_FALSE(next.AlreadyRunning());
    SingleInstance second("Pelleranthe");
    EXPECT_TRUE(second.NotifyFirst());
    EXPECT_EQ(next.TakeNotifications(), 1);
}

// A child forked to do something for a while (a message box) and let go of
// the lock leaves it to its parent alone: once the parent's copy is gone,
// the next copy runs, though the child still lives.
TEST_F(SingleInstanceTest, AForkedChildThatLetsGoHoldsNoLock)
{
    // Each pass runs once with the child letting go and once without. The same check then shows
    // that letting go frees the key, and that an inherited lock otherwise keeps it taken.
    for (const bool letGo : {true, false}) {
        SCOPED_TRACE(letGo);
        int ready[2];
        // The pipe makes the parent wait until the child has finished any release, so the lock
        // check afterwards does not race the child.
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = -1;
        {
            SingleInstance first("Pelleranthe");
            ASSERT_FALSE(first.AlreadyRunning());
            child = Testing::ForkTiedChild();
            if (child == 0) {
                if (letGo)
                    SingleInstance::ReleaseInForkedChild();
                const char byte = 1;
                if (write(ready[1], &byte, 1) != 1)
                    _exit(1);
                // The child sleeps until it is killed, so it is still alive while the parent
                // checks the lock.
                pause();
                _exit(0);
            }
            char byte = 0;
            ASSERT_EQ(read(ready[0], &byte, 1), 1);
        }
        SingleInstance next("Pelleranthe");
        // A child that did not let go still holds the inherited lock, so next sees another copy
        // running.
        EXPECT_EQ(next.AlreadyRunning(), !letGo);
        // Killing and reaping the child drops any lock it held; the check after the loop relies on
        // that.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(ready[0]);
        close(ready[1]);
    }
    SingleInstance after("Pelleranthe");
    EXPECT_FALSE(after.AlreadyRunning());
}

TEST_F(SingleInstanceTest, AStaleSocketIsReplaced)
{
    const std::string socketPath = SingleInstance::SocketPath("Pelleranthe");
    // Puts a plain file where the socket belongs. The first copy must replace it in order to
    // listen, and the notify below proves it did.
    dir.WriteFile(std::filesystem::path(socketPath).filename().string(), "left over");
    SingleInstance first("Pelleranthe");
    ASSERT_FALSE(first.AlreadyRunning());
    SingleInstance second("Pelleranthe");
    EXPECT_TRUE(second.NotifyFirst());
    EXPECT_EQ(first.TakeNotifications(), 1);
}

TEST_F(SingleInstanceTest, ANotifyWithoutAListenerGivesUp)
{
    CapturingSink sink;
    // Someone holds the lock but never listens.
    const std::string lockPath = SingleInstance::LockPath("Quiet");
    // Locking the file directly with flock holds the key without ever opening a socket.
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    SingleInstance second("Quiet");
    EXPECT_TRUE(second.AlreadyRunning());
    // With no socket to connect to, NotifyFirst returns false and leaves a debug line.
    EXPECT_FALSE(second.NotifyFirst());
    EXPECT_FALSE(sink.debugLines.empty());
    close(fd);
}

TEST_F(SingleInstanceTest, NamesComeFromTheKeyAndStayInTheFolder)
{
    EXPECT_EQ(SingleInstance::LockPath("Pelleranthe"), dir.Path() + "/Pelleranthe.lock");
    EXPECT_EQ(SingleInstance::SocketPath("Pelleranthe"), dir.Path() + "/Pelleranthe.sock");
    // Characters outside the allowed set are percent-escaped, so a slash cannot lead out of the
    // folder: '/' becomes %2F, a space %20 and '%' itself %25.
    EXPECT_EQ(SingleInstance::LockPath("../a b%"), dir.Path() + "/..%2Fa%20b%25.lock");
    // Different keys never share a file.
    EXPECT_NE(SingleInstance::LockPath("a/b"), SingleInstance::LockPath("a_b"));
    // Long keys are shortened to fit a socket name, and still differ.
    const std::string longA(300, 'a'), longB = std::string(299, 'a') + "b";
    const std::string socketA = SingleInstance::SocketPath(longA), socketB = SingleInstance::SocketPath(longB);
    // sun_path bounds a Unix socket address, so the name must be strictly shorter, leaving room
    // for the terminating zero.
    EXPECT_LT(socketA.size(), sizeof(sockaddr_un::sun_path));
    EXPECT_NE(socketA, socketB);
    // Shortened names still work end to end, for the lock as well as for the notify.
    SingleInstance first(longA);
    SingleInstance second(longA);
    EXPECT_TRUE(second.AlreadyRunning());
    EXPECT_TRUE(second.NotifyFirst());
    EXPECT_EQ(first.TakeNotifications(), 1);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTmpIsUsedWithTheUserInTheName)
{
    Testing::ScopedEnv none("XDG_RUNTIME_DIR", nullptr);
    // Without a runtime folder the name carries the user id, so different users sharing /tmp get
    // different files.
    EXPECT_EQ(SingleInstance::LockPath("P"), "/tmp/quib-" + std::to_string(getuid()) + "-P.lock");
}

TEST_F(SingleInstanceTest, AnUnusableFolderLetsTheCopyRun)
{
    Testing::ScopedEnv missing("XDG_RUNTIME_DIR", (dir.Path() + "/missing").c_str());
    CapturingSink sink;
    SingleInstance first("Pelleranthe");
    // An unusable folder does not block the program: the copy counts as the only one, receives
    // nothing and logs a debug line.
    EXPECT_FALSE(first.AlreadyRunning());
    EXPECT_EQ(first.TakeNotifications(), 0);
    EXPECT_FALSE(sink.debugLines.empty());
}

} // namespace
} // namespace Quib
