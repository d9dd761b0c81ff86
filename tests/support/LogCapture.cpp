#include "tests/support/LogCapture.h"

#include "framework/files/ProcessLog.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Quib::Testing {

namespace {

std::string LogFilePath()
{
    return TempDir::ForProgram() / "log.html";
}

} // namespace

LogCapture::FreshLog::FreshLog()
{
    // Opened each time: a test may have destroyed the singletons, the log
    // among them, and entries reach the sink only from an open log.
    ProcessLog::GetInstance()->Open(LogFilePath());
}

LogCapture::LogCapture()
{
    std::error_code error;
    const auto size = std::filesystem::file_size(LogFilePath(), error);
    start = error ? 0 : size_t(size);
}

int LogCapture::Count(std::string_view text) const
{
    int n = 0;
    for (const std::string& line : sink.debugLines)
        n += line.find(text) != std::string::npos;
    return n;
}

std::string LogCapture::All() const
{
    std::string all;
    for (const std::string& line : sink.debugLines)
        all += line;
    return all;
}

std::string LogCapture::Written() const
{
    const std::string text = TempDir::ReadFile(LogFilePath());
    return text.substr(std::min(start, text.size()));
}

} // namespace Quib::Testing
