#pragma once
// Children of a test program that end with it, however it ends.
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace Quib::Testing {

// fork(); the child is killed (SIGKILL) when this process ends, however it
// ends (a failed check's abort, a crash, SIGKILL, a library's exit), and
// stays so across exec: a program started from it (the game, Xvfb) never
// outlives the test program. The kernel ties the child to the thread that
// forks: fork from one that lives as long as the child (the main thread).
// The child's own children are its own to tie.
inline pid_t ForkTiedChild()
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0 && (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent))
        _exit(127); // no tie, or the parent ended before it was made
    return pid;
}

} // namespace Quib::Testing
