/*
 * Supplies the process's arguments, without the program name, and splits each into a name and a
 * value. A list given to SetProcessArguments is used until ClearProcessArguments removes it;
 * otherwise ProcessArguments reads them afresh from /proc/self/cmdline.
 */
#include "platform/CommandLine.h"

#include <cstdio>
#include <mutex>
#include <optional>

namespace Quib {

namespace {
std::mutex gArgumentsMutex;
std::optional<std::vector<std::string>> gArguments;
} // namespace

std::vector<CommandLineParam> SplitArguments(const std::vector<std::string>& arguments)
{
    std::vector<CommandLineParam> params;
    for (const std::string& argument : arguments) {
        // Only the first '=' splits: "a=b=c" gives name "a" and value "b=c"; an argument without
        // one keeps the default value, and "=x" is dropped because its name is empty.
        const size_t equals = argument.find('=');
        CommandLineParam param;
        param.name = argument.substr(0, equals);
        if (equals != std::string::npos)
            param.value = argument.substr(equals + 1);
        if (!param.name.empty())
            params.push_back(std::move(param));
    }
    return params;
}

std::vector<std::string> ProcessArguments()
{
    {
        // The lock is held only to look at the stored list, not while the file is read.
        std::lock_guard lock(gArgumentsMutex);
        if (gArguments)
            return *gArguments;
    }
    std::vector<std::string> arguments;
    FILE* file = std::fopen("/proc/self/cmdline", "rb");
    if (!file)
        return arguments;
    std::string all;
    char buffer[4096];
    size_t got;
    // Stops once a mebibyte has been gathered.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && all.size() < (1u << 20))
        all.append(buffer, got);
    std::fclose(file);
    size_t start = 0;
    bool first = true;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        // The first NUL-ended entry is the program path and is skipped; a trailing NUL leaves
        // start at the end, so it adds no empty argument.
        if (!first)
            arguments.push_back(all.substr(start, end - start));
        first = false;
        start = end + 1;
    }
    return arguments;
}

void SetProcessArguments(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    // argv[0] and null entries are skipped.
    for (int i = 1; i < argc && argv; ++i)
        if (argv[i])
            arguments.emplace_back(argv[i]);
    std::lock_guard lock(gArgumentsMutex);
    gArguments = std::move(arguments);
}

void ClearProcessArguments()
{
    std::lock_guard lock(gArgumentsMutex);
    gArguments.reset();
}

} // namespace Quib
