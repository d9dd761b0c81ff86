#pragma once
#include <filesystem>
#include <string>

namespace Quib::Testing {

// What can stand where a file is expected and is no plain file.
enum class NotPlainFile { Pipe, Socket, DeviceLink, Folder };

const char* NotPlainFileName(NotPlainFile kind);
// Puts one in place of whatever is at the path; false when it cannot.
bool MakeNotPlainFile(const std::string& path, NotPlainFile kind);
// What is at the path, a link not followed.
std::filesystem::file_type FileTypeAt(const std::string& path);
// What MakeNotPlainFile puts there.
std::filesystem::file_type FileTypeOf(NotPlainFile kind);

} // namespace Quib::Testing
