#pragma once
// A test process that sees its children's children end: the orphans of its
// children (a box's process, a game whose test copy was killed) come to it.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Quib::Testing {

// Orphans of this process's children come to it while it lives.
class Subreaper {
public:
    Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    Subreaper(const Subreaper&) = delete;
    Subreaper& operator=(const Subreaper&) = delete;
};

// Whether a child, or an orphan that came to this process, ended within the
// time; it is killed when not, if asked to. Its wait status goes to
// `status` where one is given and this process reaped it.
inline bool OrphanEnds(pid_t pid, std::chrono::milliseconds limit, bool killWhenNot = true, int* status = nullptr)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD && kill(pid, 0) != 0))
            return true;
        if (std::chrono::steady_clock::now() > until) {
            if (killWhenNot) {
                kill(pid, SIGKILL);
                waitpid(pid, status, 0);
            }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace Quib::Testing
