#pragma once
// A virtual X server (Xvfb, Debian package xvfb) for the time of a test.
#include "tests/support/TiedChild.h"

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace Quib::Testing {

// An X server of 1024 x 768 pixels; Display() (":N") is empty when none
// could be started. It ends with the test program, however that ends.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        int pipeFds[2];
        if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(pipeFds) != 0)
            return;
        pid = ForkTiedChild();
        if (pid == 0) {
            close(pipeFds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(pipeFds[1]);
            // -noreset: the server would otherwise reset as its last client
            // goes and refuse the next one for a moment.
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                  "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        std::string number;
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeFds[0]);
        if (!number.empty())
            display = ":" + number;
    }
    ~VirtualDisplay() { Stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& Display() const { return display; }
    // The server's process, -1 once it ended.
    pid_t Pid() const { return pid; }
    // Ends the server (a test of what a server that goes leaves).
    void Stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }

    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

private:
    pid_t pid = -1;
    std::string display;
};

} // namespace Quib::Testing
