/*
 * Puts pipes, sockets, links to /dev/null or folders where a test expects a plain file and reports
 * what ends up there. MakeNotPlainFile creates each kind, and FileTypeOf gives the filesystem type
 * it should leave, so tests can check the result with FileTypeAt.
 */
#include "tests/support/NotPlainFiles.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Quib::Testing {

namespace fs = std::filesystem;

const char* NotPlainFileName(NotPlainFile kind)
{
    switch (kind) {
    case NotPlainFile::Pipe: return "a pipe";
    case NotPlainFile::Socket: return "a socket";
    case NotPlainFile::DeviceLink: return "a link to a device";
    case NotPlainFile::Folder: return "a folder";
    }
    // Reached only for a value outside the four named kinds.
    return "?";
}

bool MakeNotPlainFile(const std::string& path, NotPlainFile kind)
{
    std::error_code error;
    // Whatever was at the path is removed first, and errors from the removal are ignored.
    fs::remove_all(path, error);
    switch (kind) {
    case NotPlainFile::Pipe: return mkfifo(path.c_str(), 0600) == 0;
    case NotPlainFile::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path and its terminating zero must fit in sun_path.
        if (path.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        // Closing the socket leaves the bound socket file in place on disk.
        close(fd);
        return bound;
    }
    case NotPlainFile::DeviceLink: fs::create_symlink("/dev/null", path, error); return !error;
    case NotPlainFile::Folder: return fs::create_directory(path, error);
    }
    return false;
}

fs::file_type FileTypeAt(const std::string& path)
{
    std::error_code error;
    // symlink_status does not follow a link, so the device link reports as a symlink; an error
    // gives the type set with it, such as not_found.
    return fs::symlink_status(path, error).type();
}

fs::file_type FileTypeOf(NotPlainFile kind)
{
    switch (kind) {
    case NotPlainFile::Pipe: return fs::file_type::fifo;
    case NotPlainFile::Socket: return fs::file_type::socket;
    case NotPlainFile::DeviceLink: return fs::file_type::symlink;
    case NotPlainFile::Folder: return fs::file_type::directory;
    }
    return fs::file_type::none;
}

} // namespace Quib::Testing
