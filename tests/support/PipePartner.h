#pragma once
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace Quib::Testing {

// Opens each end of a named pipe now and then, without waiting, while it
// lives: an open that waits for the other end of the pipe then returns
// (having opened the pipe, which the test sees) instead of holding the test
// for good. An open that does not wait is not changed by it.
class PipePartner {
public:
    explicit PipePartner(std::string path)
        : thread([this, path = std::move(path)] {
              while (!done) {
                  for (int flags : {O_RDONLY, O_WRONLY})
                      if (const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                          close(fd);
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~PipePartner()
    {
        done = true;
        thread.join();
    }
    PipePartner(const PipePartner&) = delete;
    PipePartner& operator=(const PipePartner&) = delete;

private:
    std::atomic<bool> done{false};
    std::thread thread;
};

} // namespace Quib::Testing
