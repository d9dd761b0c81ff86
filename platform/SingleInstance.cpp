/*
 * Keeps one running copy per product key. The constructor opens a lock file and tries an
 * exclusive, non-blocking flock on it. The copy that gets the lock binds a datagram socket beside
 * it; a copy that finds the lock held marks itself as already running. That second copy calls
 * NotifyFirst to send a short request to the socket, and the first copy drains requests with
 * TakeNotifications whenever it polls. Both paths come from PathFor, and the held descriptors are
 * also published in process-wide atomics so ReleaseInForkedChild can close them without the
 * object.
 */
#include "platform/SingleInstance.h"

#include "platform/Folders.h"
#include "platform/MessageSink.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace Quib {

namespace {

// The whole request datagram, sent without its terminating zero; a received datagram counts only
// when its length and bytes match these exactly.
constexpr char kRequest[] = "raise";

// The descriptors of the copy that holds its lock, for forked children.
std::atomic<int> gHeldLockFd{-1};
// Set only after the constructor holds the lock; the destructor clears each one only if it still
// holds that object's descriptor.
std::atomic<int> gHeldSocketFd{-1};

// Bytes kept as they are in a file name. Everything else, '%' included, is escaped, so the escaped
// name maps back to exactly one key.
bool IsPlain(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// Folds each byte into a 64-bit value by xor then multiply. It is used only to tell apart keys
// whose escaped names get cut short.
uint64_t Fnv1a(std::string_view text)
{
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The path for a key with the given ending, short enough for a socket name.
std::string PathFor(std::string_view productKey, const char* suffix)
{
    std::string folder = RuntimeFolder();
    std::string prefix = folder + "/";
    if (folder == "/tmp")
        prefix += "quib-" + std::to_string(getuid()) + "-"; // a folder other users share
    std::string name;
    static const char kHex[] = "0123456789ABCDEF";
    // Example: the key "My App" becomes "My%20App", and a byte 0xE9 becomes "%E9" (high nibble
    // first, then low nibble).
    for (unsigned char c : productKey) {
        if (IsPlain(c)) {
            name += char(c);
        } else {
            name += '%';
            name += kHex[c >> 4];
            name += kHex[c & 15];
        }
    }
    // sun_path must also hold the terminating zero, so the path may use one byte less than its
    // size. Both suffixes are budgeted at the longer one, so the lock and the socket share one
    // stem.
    constexpr size_t kMostPath = sizeof(sockaddr_un::sun_path) - 1;
    const size_t longestSuffix = 5; // ".sock"
    if (prefix.size() + name.size() + longestSuffix > kMostPath) {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(productKey)));
        // Room left for the escaped name after the prefix, the suffix and the 17 bytes of "~" plus
        // 16 hex digits; zero when the prefix leaves none. Example: with 107 usable bytes and a
        // 20-byte prefix, 107 - 20 - 5 - 17 leaves 65 bytes of the name.
        const size_t room = kMostPath > prefix.size() + longestSuffix + 17
                                ? kMostPath - prefix.size() - longestSuffix - 17
                                : 0;
        // The hash is taken over the whole raw key, not only the part that is kept, so keys that
        // share a long prefix still differ in their hash part.
        name = name.substr(0, room) + "~" + hash;
    }
    return prefix + name + suffix;
}

void SleepBriefly()
{
    // 20 ms, so NotifyFirst's 25 tries wait about half a second in all for the first copy to bind
    // its socket.
    timespec delay{0, 20 * 1000 * 1000};
    nanosleep(&delay, nullptr);
}

} // namespace

std::string SingleInstance::LockPath(std::string_view productKey)
{
    return PathFor(productKey, ".lock");
}

std::string SingleInstance::SocketPath(std::string_view productKey)
{
    return PathFor(productKey, ".sock");
}

SingleInstance::SingleInstance(std::string_view productKey)
    : lockPath(LockPath(productKey)), socketPath(SocketPath(productKey))
{
    // O_NOFOLLOW makes open fail when the path is a symbolic link. O_CLOEXEC keeps the lock
    // descriptor out of programs this process runs, so those programs do not hold the lock.
    lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) {
        OutputDebugString("SingleInstance: no lock file " + lockPath + ": " + std::strerror(errno) +
                          "; running without one\n");
        return;
    }
    // LOCK_NB returns at once. EINTR retries, EWOULDBLOCK marks a second copy, and any other error
    // leaves this copy running unlocked without being marked as second.
    while (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK) {
            alreadyRunning = true;
        } else {
            OutputDebugString("SingleInstance: cannot lock " + lockPath + ": " + std::strerror(errno) + "\n");
        }
        close(lockFd);
        lockFd = -1;
        return;
    }
    // Opened only once the lock is held, because OpenListener removes any socket already at the
    // path. If it fails, socketFd stays -1 and this copy is still the first, only unreachable.
    OpenListener();
    // A copy that lost the lock returned earlier and publishes nothing.
    gHeldLockFd.store(lockFd);
    gHeldSocketFd.store(socketFd);
}

void SingleInstance::ReleaseInForkedChild()
{
    // exchange leaves -1 behind, so a repeated call closes nothing.
    const int lockFd = gHeldLockFd.exchange(-1);
    const int socketFd = gHeldSocketFd.exchange(-1);
    if (lockFd >= 0)
        close(lockFd);
    if (socketFd >= 0)
        close(socketFd);
}

SingleInstance::~SingleInstance()
{
    // Clears each global only while it still holds this object's descriptor, so another object's
    // published values are left alone.
    int held = lockFd;
    gHeldLockFd.compare_exchange_strong(held, -1);
    held = socketFd;
    gHeldSocketFd.compare_exchange_strong(held, -1);
    if (socketFd >= 0) {
        // Only the copy that bound the socket removes its name. A second copy has socketFd -1, so
        // it leaves the first copy's socket in place.
        close(socketFd);
        unlink(socketPath.c_str());
    }
    // The lock file stays: removing it would let a third copy lock a new
    // file while a second still waits on the old one.
    if (lockFd >= 0)
        close(lockFd);
}

bool SingleInstance::OpenListener()
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // Non-blocking, so TakeNotifications can read until the queue is empty without waiting.
    socketFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socketFd < 0) {
        OutputDebugString("SingleInstance: no socket: " + std::string(std::strerror(errno)) + "\n");
        return false;
    }
    // A socket left by a copy that crashed: the lock is ours, so is its name.
    unlink(socketPath.c_str());
    if (bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        OutputDebugString("SingleInstance: cannot listen on " + socketPath + ": " + std::strerror(errno) + "\n");
        close(socketFd);
        socketFd = -1;
        return false;
    }
    // Read and write for the owner only; the result of chmod is not checked.
    chmod(socketPath.c_str(), 0600);
    return true;
}

bool SingleInstance::NotifyFirst()
{
    // Only a copy that found the lock held sends a request. A first copy, or one that could not
    // lock at all, returns false.
    if (!alreadyRunning)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    // The first copy may hold the lock a moment before it listens.
    for (int attempt = 0; attempt < 25 && !sent; ++attempt) {
        // MSG_DONTWAIT keeps a full receive queue from blocking the sender. ENOENT (no socket
        // yet), ECONNREFUSED (a name with no listener), EAGAIN and EINTR are retried after a
        // pause; any other error ends the tries.
        if (sendto(fd, kRequest, sizeof kRequest - 1, MSG_DONTWAIT | MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&address), sizeof address) >= 0)
            sent = true;
        else if (errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN || errno == EINTR)
            SleepBriefly();
        else
            break;
    }
    close(fd);
    if (!sent)
        OutputDebugString("SingleInstance: the running copy did not take the request to come forward\n");
    return sent;
}

int SingleInstance::TakeNotifications()
{
    if (socketFd < 0)
        return 0;
    int count = 0;
    char buffer[64];
    for (;;) {
        // Reads until the queue is empty or another error occurs. Each datagram is taken whole;
        // one longer than the buffer is cut to 64 bytes and then fails the length test.
        const ssize_t got = recv(socketFd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (size_t(got) == sizeof kRequest - 1 && std::memcmp(buffer, kRequest, size_t(got)) == 0)
            ++count;
    }
    return count;
}

} // namespace Quib
