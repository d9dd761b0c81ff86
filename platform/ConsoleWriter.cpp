#include "platform/ConsoleWriter.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Quib {

struct ConsoleWriter::Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::string waiting;      // queued, not yet taken by the thread
    uint64_t queued = 0;      // bytes queued in all
    uint64_t finished = 0;    // of those, bytes written or dropped
    uint64_t dropped = 0;     // bytes dropped in all
    uint64_t untold = 0;      // dropped since the output last went on
    bool readerGone = false;  // nothing more can be written
    bool closing = false;
    int fd = -1;              // the thread's: the console's own description
    int direct = -1;          // the caller's, one that never waits (-1: none)
    bool directIsSocket = false;
    size_t capacity = 0;

    // Bytes queued and not yet written or dropped.
    uint64_t Outstanding() const { return queued - finished; }
    void Run();
    // Writes the text out; false when the console can take nothing more.
    bool WriteOut(const std::string& text);
    void Finished(size_t bytes, bool written);
    // Writes what the console takes now, without waiting; the bytes done
    // with (written, or dropped for a reader that has gone).
    size_t WriteNow(std::string_view text);
    void Drop(size_t bytes);
};

namespace {

// write() that raises no SIGPIPE in the calling thread: a reader that has
// gone gives EPIPE only.
ssize_t WriteWithoutSigpipe(int fd, const char* data, size_t size)
{
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const ssize_t n = write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE && !sigismember(&previous, SIGPIPE)) {
        const timespec none{};
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return n;
}

} // namespace

void ConsoleWriter::Queue::Drop(size_t bytes)
{
    dropped += bytes;
    untold += bytes;
}

size_t ConsoleWriter::Queue::WriteNow(std::string_view text)
{
    size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = directIsSocket
                              ? send(direct, text.data() + at, text.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL)
                              : WriteWithoutSigpipe(direct, text.data() + at, text.size() - at);
        if (n > 0) {
            at += size_t(n);
        } else if (n < 0 && errno == EPIPE) {
            readerGone = true;
            Drop(text.size() - at);
            return text.size();
        } else if (n >= 0 || errno != EINTR) {
            break; // full (or an error): the thread takes the rest
        }
    }
    return at;
}

void ConsoleWriter::Queue::Finished(size_t bytes, bool written)
{
    std::lock_guard lock(mutex);
    finished += bytes;
    if (!written)
        Drop(bytes);
    changed.notify_all();
}

bool ConsoleWriter::Queue::WriteOut(const std::string& text)
{
    size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n > 0) {
            at += size_t(n);
            Finished(size_t(n), true);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Someone else set the description non-blocking: wait here.
            pollfd ready{fd, POLLOUT, 0};
            if (poll(&ready, 1, -1) >= 0 || errno == EINTR)
                continue;
        }
        // EPIPE (the reader went), EBADF, or an error that stays (EIO, a
        // full disk): this text is lost.
        const bool gone = n < 0 && (errno == EPIPE || errno == EBADF);
        Finished(text.size() - at, false);
        return !gone;
    }
    return true;
}

void ConsoleWriter::Queue::Run()
{
    for (;;) {
        std::string text;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return !waiting.empty() || closing; });
            if (waiting.empty())
                break;
            text.swap(waiting);
        }
        if (!WriteOut(text)) {
            std::lock_guard lock(mutex);
            readerGone = true;
        }
    }
    if (direct >= 0 && direct != fd)
        close(direct);
    close(fd);
}

ConsoleWriter::ConsoleWriter(int fd, size_t capacity) : queue(std::make_shared<Queue>())
{
    queue->fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    queue->capacity = capacity;
    if (queue->fd < 0) {
        queue->readerGone = true;
        return;
    }
    // The caller writes itself while the console takes everything at once,
    // so that text reaches it as written even when the process ends
    // abnormally right after: a file (which waits for no reader) through
    // the console's description; a pipe or a terminal through a description
    // of the writer's own that never waits; a socket without waiting.
    struct stat info {};
    if (fstat(queue->fd, &info) == 0) {
        if (S_ISREG(info.st_mode)) {
            queue->direct = queue->fd;
        } else if (S_ISSOCK(info.st_mode)) {
            queue->direct = queue->fd;
            queue->directIsSocket = true;
        } else if (S_ISFIFO(info.st_mode) || isatty(queue->fd)) {
            const std::string path = "/proc/self/fd/" + std::to_string(queue->fd);
            queue->direct = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        }
    }
    // The thread takes no signal: SIGPIPE becomes EPIPE there, and the
    // process's signals go to its other threads as before.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::thread(&Queue::Run, queue).detach();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

ConsoleWriter::~ConsoleWriter()
{
    std::lock_guard lock(queue->mutex);
    queue->closing = true;
    queue->changed.notify_all();
}

void ConsoleWriter::Write(std::string_view text)
{
    if (text.empty())
        return;
    std::lock_guard lock(queue->mutex);
    Queue& q = *queue;
    if (q.readerGone || q.Outstanding() + text.size() > q.capacity) {
        q.Drop(text.size());
        return;
    }
    std::string withNote;
    if (q.untold) {
        char note[96];
        std::snprintf(note, sizeof note, "[%llu bytes of output left out here: the console took no more]\n",
                      static_cast<unsigned long long>(q.untold));
        withNote = note;
        withNote.append(text);
        text = withNote;
        q.untold = 0;
    }
    if (q.direct >= 0 && q.Outstanding() == 0)
        text.remove_prefix(q.WriteNow(text));
    if (text.empty())
        return;
    q.waiting.append(text);
    q.queued += text.size();
    q.changed.notify_all();
}

bool ConsoleWriter::Drain(std::chrono::milliseconds limit)
{
    std::unique_lock lock(queue->mutex);
    const uint64_t target = queue->queued;
    return queue->changed.wait_for(lock, limit, [&] { return queue->finished >= target; });
}

uint64_t ConsoleWriter::Dropped() const
{
    std::lock_guard lock(queue->mutex);
    return queue->dropped;
}

namespace {

// Never destroyed: its thread may wait on the console to the process's end.
std::atomic<ConsoleWriter*> gStderr{nullptr};

void DrainStderrAtExit()
{
    if (ConsoleWriter* writer = gStderr.load())
        writer->Drain(ConsoleWriter::kExitLimit);
}

// A forked child has no writer thread (and the parent writes what it had
// queued): it makes a writer of its own when it writes.
void ForgetStderrInChild() { gStderr.store(nullptr); }

} // namespace

ConsoleWriter& ConsoleWriter::Stderr()
{
    if (ConsoleWriter* writer = gStderr.load())
        return *writer;
    static std::once_flag hooks;
    std::call_once(hooks, [] {
        pthread_atfork(nullptr, nullptr, &ForgetStderrInChild);
        std::atexit(&DrainStderrAtExit);
    });
    auto* made = new ConsoleWriter(STDERR_FILENO, kStderrCapacity);
    ConsoleWriter* expected = nullptr;
    if (!gStderr.compare_exchange_strong(expected, made)) {
        delete made;
        return *expected;
    }
    return *made;
}

} // namespace Quib
