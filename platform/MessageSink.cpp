#include "platform/MessageSink.h"

#include "platform/ServiceSlot.h"
#include "platform/TextCodecs.h"

#include <cstdio>
#include <mutex>

namespace Quib {

namespace {
constinit ServiceSlot<MessageSink, StderrSink> gSink;
std::mutex gStderrMutex;
} // namespace

int DefaultAnswer(unsigned style)
{
    return (style & kMessageBoxButtonsMask) == MB_YESNO ? IDYES : IDOK;
}

namespace {

// A file name as texts are searched for it: lower case, forward slashes.
std::string FileKey(std::string_view file)
{
    std::string key;
    key.reserve(file.size());
    for (char c : file)
        key += c == '\\' ? '/' : (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return key;
}

} // namespace

std::string TextNamingFile(std::string_view text, std::string_view file)
{
    std::string result(text);
    if (file.empty() || FileKey(text).find(FileKey(file)) != std::string::npos)
        return result;
    if (!result.empty() && result.back() != '\n')
        result += '\n';
    result += "File: ";
    result += file;
    return result;
}

bool MessageSink::Repeats(std::u16string_view text, std::u16string_view caption, unsigned style)
{
    if ((style & kMessageBoxButtonsMask) != MB_OK)
        return false;
    // Boxes of distinct texts are each shown; past this many, the oldest are forgotten.
    constexpr size_t kRemembered = 256;
    std::u16string key(caption);
    key += u'\0';
    key += text;
    std::lock_guard lock(repeatsMutex);
    if (shownSinceAction.count(key))
        return true;
    if (shownSinceAction.size() >= kRemembered)
        shownSinceAction.clear();
    shownSinceAction.insert(std::move(key));
    return false;
}

int MessageSink::ShowMessageBoxOnce(std::string_view text, std::string_view caption, unsigned style)
{
    if (Repeats(Windows1252ToUtf16(text), Windows1252ToUtf16(caption), style))
        return IDOK;
    return ShowMessageBox(text, caption, style);
}

int MessageSink::ShowMessageBoxOnceW(std::u16string_view text, std::u16string_view caption, unsigned style)
{
    if (Repeats(text, caption, style))
        return IDOK;
    return ShowMessageBoxW(text, caption, style);
}

void MessageSink::NotePlayerAction()
{
    std::lock_guard lock(repeatsMutex);
    shownSinceAction.clear();
}

int MessageSink::ShowMessageBoxW(std::u16string_view text, std::u16string_view caption, unsigned style)
{
    return ShowMessageBox(Utf16ToWindows1252(text), Utf16ToWindows1252(caption), style);
}

void StderrSink::DebugOutput(std::string_view text)
{
    std::lock_guard lock(gStderrMutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (text.empty() || text.back() != '\n')
        std::fputc('\n', stderr);
}

int StderrSink::ShowMessageBox(std::string_view text, std::string_view caption, unsigned style)
{
    std::lock_guard lock(gStderrMutex);
    std::fprintf(stderr, "[%.*s] %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
    return DefaultAnswer(style);
}

MessageSink& GetMessageSink()
{
    return gSink.Get();
}

void SetMessageSink(MessageSink* sink)
{
    gSink.Set(sink);
}

void OutputDebugString(std::string_view text)
{
    GetMessageSink().DebugOutput(text);
}

int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style)
{
    return GetMessageSink().ShowMessageBoxOnce(text, caption, style);
}

int ShowMessageBoxW(std::u16string_view text, std::u16string_view caption, unsigned style)
{
    return GetMessageSink().ShowMessageBoxOnceW(text, caption, style);
}

void NotePlayerAction()
{
    GetMessageSink().NotePlayerAction();
}

} // namespace Quib
