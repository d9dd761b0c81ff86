/*
 * Opens addresses by spawning an external program with the address as its only argument, and
 * follows the outcome by polling. GetUrlOpener and SetUrlOpener go through one shared slot. Open
 * starts a child and sets the state to Running. Poll must then be called until the state becomes
 * Opened or Failed. Children that are replaced, time out or outlive the opener move to leftOver,
 * and Open, Poll and the destructor each reap the ones that have ended without blocking.
 */
#include "platform/UrlOpener.h"

#include "platform/Clock.h"
#include "platform/MessageSink.h"
#include "platform/ServiceSlot.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Quib {

namespace {
constinit ServiceSlot<UrlOpener, ProgramUrlOpener> gOpener;
} // namespace

UrlOpener& GetUrlOpener()
{
    return gOpener.Get();
}

void SetUrlOpener(UrlOpener* opener)
{
    gOpener.Set(opener);
}

bool IsOpenableAddress(std::string_view address)
{
    // A leading '-' would be read by the program as an option. Control bytes, including newlines
    // and DEL, are refused as well.
    if (address.empty() || address.front() == '-')
        return false;
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

ProgramUrlOpener::ProgramUrlOpener(std::string program, uint32_t timeoutMs)
    : program(std::move(program)), timeoutMs(timeoutMs)
{
}

ProgramUrlOpener::~ProgramUrlOpener()
{
    // Openers still running are left to finish on their own; those that
    // ended are reaped.
    if (current > 0)
        leftOver.push_back(current);
    Reap();
}

bool ProgramUrlOpener::Open(std::string_view address)
{
    if (!IsOpenableAddress(address)) {
        OutputDebugString("OpenUrl: refused address \"" + std::string(address.substr(0, 200)) + "\"\n");
        state = UrlOpenState::Failed;
        return false;
    }
    // The earlier child is not waited for, so only the newest one is polled.
    if (current > 0)
        leftOver.push_back(current);
    current = -1;
    Reap();

    const std::string url(address);
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null so the child cannot read this program's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    // posix_spawnp searches PATH for the program. A nonzero error means no child exists.
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        OutputDebugString("OpenUrl: " + program + " could not be started: " + std::strerror(error) + "\n");
        state = UrlOpenState::Failed;
        return false;
    }
    current = pid;
    startMs = GetTickCount();
    state = UrlOpenState::Running;
    return true;
}

UrlOpenState ProgramUrlOpener::Poll()
{
    Reap();
    if (state != UrlOpenState::Running || current <= 0)
        return state;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, and the state stays Running.
    const pid_t done = waitpid(current, &status, WNOHANG);
    if (done == current) {
        current = -1;
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!ok)
            OutputDebugString("OpenUrl: " + program + " reported a failure\n");
        state = ok ? UrlOpenState::Opened : UrlOpenState::Failed;
    } else if (done < 0 && errno != EINTR) {
        // Someone else reaped it: its outcome is unknown, the address went out.
        current = -1;
        state = UrlOpenState::Opened;
    } else if (GetTickCount() - startMs >= timeoutMs) {
        leftOver.push_back(current);
        current = -1;
        state = UrlOpenState::Opened;
    }
    return state;
}

void ProgramUrlOpener::Reap()
{
    std::erase_if(leftOver, [](pid_t pid) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // A pid leaves the list once it has been reaped or is no longer a child of this process
        // (ECHILD); otherwise it is tried again.
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

} // namespace Quib
