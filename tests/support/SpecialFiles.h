#pragma once
#include <filesystem>
#include <string>

namespace Quib::Testing {

// What can stand where a file is expected and is no plain file.
enum class SpecialFile { Pipe, Socket, DeviceLink, Folder };

const char* SpecialFileName(SpecialFile kind);
// Puts one in place of whatever is at the path; false when it cannot.
bool MakeSpecialFile(const std::string& path, SpecialFile kind);
// What is at the path, a link not followed.
std::filesystem::file_type FileTypeAt(const std::string& path);
// What MakeSpecialFile puts there.
std::filesystem::file_type FileTypeOf(SpecialFile kind);

} // namespace Quib::Testing
