#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Quib {

// Text for a console (stderr) that never holds its caller. While the
// console takes everything at once, the caller writes it itself (so it is
// there even when the process ends abnormally right after); what the
// console does not take at once is queued, and a thread of the writer's
// own writes it out, the only one that waits when the console takes no
// more (a pipe nobody reads, a stopped terminal). While the console takes
// what it gets, every text reaches it whole and in order. A text that does
// not fit in the queue is dropped whole and counted, and where the output
// goes on again a line tells how much was left out. A reader that has gone
// gets nothing more, and no SIGPIPE comes of it. The console's file
// description keeps its mode (it is shared with whoever else holds it,
// such as the shell's terminal): a pipe or a terminal is written without
// waiting through a description of the writer's own.
class ConsoleWriter {
public:
    ConsoleWriter(int fd, size_t capacity);
    // Lets the thread write out what is queued and end; one held by a
    // console that takes no more ends with the process.
    ~ConsoleWriter();
    ConsoleWriter(const ConsoleWriter&) = delete;
    ConsoleWriter& operator=(const ConsoleWriter&) = delete;

    void Write(std::string_view text);
    // Waits until everything written so far is out (or dropped), at most
    // for the limit; whether it is.
    bool Drain(std::chrono::milliseconds limit);
    // Bytes dropped so far.
    uint64_t Dropped() const;

    // The process's stderr, for the console copy of the debug output; made
    // on first use, never destroyed. The process's ordinary exit waits for
    // it as Drain(kExitLimit) does; a child forked from the process gets a
    // writer of its own.
    static ConsoleWriter& Stderr();
    static constexpr std::chrono::milliseconds kExitLimit{2000};
    static constexpr size_t kStderrCapacity = size_t(1) << 20;

private:
    struct Queue;
    std::shared_ptr<Queue> queue;
};

} // namespace Quib
