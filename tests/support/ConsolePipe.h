#pragma once
// A pipe standing as a console: the test holds both ends, gives the write
// end to what it tests, and reads, or fills the pipe as a reader that
// takes no more leaves it, or closes its read end as a reader that has gone.
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Quib::Testing {

struct ConsolePipe {
    int read = -1;
    int write = -1;

    ConsolePipe()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0)
            read = ends[0], write = ends[1];
    }
    ~ConsolePipe()
    {
        CloseRead();
        CloseWrite();
    }
    ConsolePipe(const ConsolePipe&) = delete;
    ConsolePipe& operator=(const ConsolePipe&) = delete;

    void CloseRead()
    {
        if (read >= 0)
            close(read);
        read = -1;
    }
    void CloseWrite()
    {
        if (write >= 0)
            close(write);
        write = -1;
    }
    // Writes until the pipe holds no more byte; the file description is
    // blocking again after. The bytes written.
    std::string Fill()
    {
        std::string filled;
        const int flags = fcntl(write, F_GETFL);
        fcntl(write, F_SETFL, flags | O_NONBLOCK);
        const std::string block(4096, 'f');
        for (size_t size : {block.size(), size_t(1)})
            while (::write(write, block.data(), size) == ssize_t(size))
                filled.append(block, 0, size);
        fcntl(write, F_SETFL, flags & ~O_NONBLOCK);
        return filled;
    }
    // Whether the write end's description is non-blocking.
    bool NonBlocking() const { return (fcntl(write, F_GETFL) & O_NONBLOCK) != 0; }
    // Everything until every holder of the write end has closed it.
    std::string ReadAll() const
    {
        std::string text;
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(read, buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, size_t(n));
            else if (n == 0 || errno != EINTR)
                return text;
        }
    }
};

} // namespace Quib::Testing
