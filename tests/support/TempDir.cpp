/*
 * Creates a uniquely named temporary folder, removes it with its contents on destruction, writes
 * and reads files inside it, and keeps one such folder for the whole program. It can also point
 * TMPDIR at a chosen folder, and it switches the file layer's working directory for a scope and
 * back.
 */
#include "tests/support/TempDir.h"

#include "platform/FileNames.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Quib::Testing {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quibtest-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so the buffer holds the created folder's name
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(path, ec);
}

std::string TempDir::WriteFile(std::string_view name, std::string_view bytes) const
{
    std::filesystem::path file = std::filesystem::path(path) / std::string(name);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return file.string();
}

std::string TempDir::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const TempDir& TempDir::ForProgram()
{
    static const TempDir dir;
    return dir;
}

void KeepTemporaryFilesIn(const std::string& folder)
{
    const std::string tmp = folder + "/tmp";
    std::error_code ignored;
    std::filesystem::create_directories(tmp, ignored);
    setenv("TMPDIR", tmp.c_str(), 1);
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& dir) : old(GetWorkingDirectory())
{
    if (!SetWorkingDirectory(dir))
        throw std::runtime_error("cannot enter " + dir);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() { SetWorkingDirectory(old); }

} // namespace Quib::Testing
