#pragma once
// The program itself (src/Main.cpp) started as a player starts it, on a copy
// of the generated data with a home of its own. The including test program
// defines QUIB_GAME_PROGRAM and QUIB_GAME_DATA.
#include "tests/support/TempDir.h"
#include "tests/support/TiedChild.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Quib::Testing {

// Time enough for a start on a loaded machine.
inline constexpr auto kStartLimit = std::chrono::seconds(90);

// A copy of the data and a home of its own for one start of the program.
struct ProgramHome {
    TempDir dir;
    std::string data = dir / "game";
    ProgramHome()
    {
        std::filesystem::copy(QUIB_GAME_DATA, data, std::filesystem::copy_options::recursive);
        for (const char* folder : {"home", "share", "config", "run"})
            std::filesystem::create_directories(dir / folder);
        chmod((dir / "run").c_str(), 0700);
    }
    std::string Log() const { return TempDir::ReadFile(dir / "share/Pelleranthe/log.html"); }
};

// Descriptors of the test program's to stand as the program's stdout and
// stderr; -1 for the output file.
struct ConsoleEnds {
    int out = -1;
    int err = -1;
};

// One start of the program; its stderr (and stdout) go to a file, or where
// `console` says. It ends with the test program, however that ends.
class Program {
public:
    Program(const ProgramHome& home, std::vector<std::string> arguments,
            std::vector<std::pair<std::string, std::string>> environment = {}, ConsoleEnds console = {})
        : output(home.dir / ("output" + std::to_string(++sStarts) + ".txt"))
    {
        arguments.insert(arguments.begin(), "-changedir=" + home.data);
        environment.insert(environment.begin(), {{"HOME", home.dir / "home"},
                                                 {"XDG_DATA_HOME", home.dir / "share"},
                                                 {"XDG_CONFIG_HOME", home.dir / "config"},
                                                 {"XDG_RUNTIME_DIR", home.dir / "run"},
                                                 {"SDL_AUDIODRIVER", "dummy"}});
        std::cout.flush();
        pid = ForkTiedChild();
        if (pid != 0)
            return;
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        // As from a terminal, whatever the test program was started with.
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(console.out >= 0 ? console.out : out, 1);
        dup2(console.err >= 0 ? console.err : out, 2);
        std::vector<char*> argv{const_cast<char*>(QUIB_GAME_PROGRAM)};
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(QUIB_GAME_PROGRAM, argv.data());
        _exit(127);
    }
    ~Program()
    {
        if (!ended && pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return pid; }
    std::string Output() const { return TempDir::ReadFile(output); }
    // Whether it ended within the time; its status then in Status().
    bool WaitForEnd(std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!ended) {
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid)
                ended = true;
            else if (std::chrono::steady_clock::now() > until)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    int Status() const { return status; }
    // Steps until the output holds the text, or the program ends, or time is up.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (Output().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until || (waitpid(pid, &status, WNOHANG) == pid && (ended = true)))
                return Output().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

private:
    static inline int sStarts = 0;
    std::string output;
    pid_t pid = -1;
    int status = 0;
    bool ended = false;
};

inline std::string Describe(int status)
{
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

} // namespace Quib::Testing
