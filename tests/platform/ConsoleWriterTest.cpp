// The console writer over a pipe: a reader that comes late and then keeps
// up gets every text in order, and one that keeps up has every text of a
// process that ends at once; a pipe nobody reads holds no caller, drops
// whole texts and tells how much it dropped once the output goes on; a
// reader that has gone ends nothing.
#include "platform/ConsoleWriter.h"
#include "tests/support/ConsolePipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Quib {
namespace {

using namespace std::chrono_literals;

using Testing::ConsolePipe;

std::vector<std::string> NumberedLines(int count, size_t width)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        line.resize(width - 1, '.');
        lines.push_back(line + "\n");
    }
    return lines;
}

// Writes the lines from a thread of its own; whether that was done within
// the time (a write that waits for the console never is).
bool WritesReturn(std::shared_ptr<ConsoleWriter> writer, std::vector<std::string> lines,
                  std::chrono::seconds limit)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([writer, lines = std::move(lines), done] {
        for (const std::string& line : lines)
            writer->Write(line);
        done->store(true);
    }).detach();
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done->load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    return done->load();
}

std::string Joined(const std::vector<std::string>& lines, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += lines[i];
    return text;
}

TEST(ConsoleWriter, AReaderThatComesLateAndKeepsUpGetsEveryTextInOrder)
{
    ConsolePipe console;
    ASSERT_GE(console.read, 0);
    // Four times what the pipe holds: the writer's thread waits for the reader.
    const std::vector<std::string> lines = NumberedLines(2600, 100);
    auto writer = std::make_shared<ConsoleWriter>(console.write, size_t(1) << 20);
    console.CloseWrite();
    ASSERT_TRUE(WritesReturn(writer, lines, 30s));
    std::string got;
    std::thread reader([&] { got = console.ReadAll(); });
    EXPECT_TRUE(writer->Drain(30000ms));
    EXPECT_EQ(writer->Dropped(), 0u);
    writer.reset(); // its end of the pipe closes: the reader ends
    reader.join();
    const std::string expected = Joined(lines, lines.size());
    EXPECT_TRUE(got == expected) << got.size() << " bytes of " << expected.size();
}

TEST(ConsoleWriter, AConsoleThatTakesNoMoreHoldsNoCallerAndTellsWhatWasLeftOut)
{
    ConsolePipe console;
    ASSERT_GE(console.read, 0);
    const std::string filled = console.Fill();
    ASSERT_GT(filled.size(), 0u);
    const std::vector<std::string> lines = NumberedLines(1000, 100);
    auto writer = std::make_shared<ConsoleWriter>(console.write, 4096);
    if (!WritesReturn(writer, lines, 30s)) {
        console.CloseRead(); // lets the caller go
        FAIL() << "a write waited for the console";
    }
    // The first 40 lines fit in the queue; the other 960 are dropped whole.
    EXPECT_EQ(writer->Dropped(), 96000u);
    EXPECT_FALSE(writer->Drain(100ms));
    EXPECT_FALSE(console.NonBlocking()) << "the description's mode changed";

    std::string got;
    std::thread reader([&] { got = console.ReadAll(); });
    writer->Write("after\n");
    EXPECT_TRUE(writer->Drain(30000ms));
    console.CloseWrite();
    writer.reset();
    reader.join();
    const std::string expected =
        filled + Joined(lines, 40) + "[96000 bytes of output left out here: the console took no more]\nafter\n";
    EXPECT_TRUE(got == expected) << got.substr(std::min(got.size(), filled.size()));
}

// Text the console took reaches it even when the process ends at once
// after writing it, as at a crash.
TEST(ConsoleWriter, AReaderThatKeepsUpHasTheTextOfAProcessThatEndsAtOnce)
{
    ConsolePipe console;
    ASSERT_GE(console.read, 0);
    const std::vector<std::string> lines = NumberedLines(100, 100);
    const pid_t child = fork();
    if (child == 0) {
        ConsoleWriter writer(console.write, 4096);
        for (const std::string& line : lines)
            writer.Write(line);
        _exit(0);
    }
    ASSERT_GT(child, 0);
    console.CloseWrite();
    const std::string got = console.ReadAll();
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(got == Joined(lines, lines.size())) << got.size() << " bytes: " << got;
}

TEST(ConsoleWriter, AReaderThatHasGoneEndsNothing)
{
    ConsolePipe console;
    ASSERT_GE(console.read, 0);
    console.CloseRead();
    auto writer = std::make_shared<ConsoleWriter>(console.write, 4096);
    // A SIGPIPE would end this program here.
    ASSERT_TRUE(WritesReturn(writer, NumberedLines(100, 100), 30s));
    EXPECT_TRUE(writer->Drain(30000ms));
    EXPECT_EQ(writer->Dropped(), 10000u);
}

} // namespace
} // namespace Quib
