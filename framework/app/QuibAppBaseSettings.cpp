// Settings under the registry key, their demo recording, and the command
// line.
#include "framework/app/QuibAppBase.h"

#include "framework/files/PathUtils.h"
#include "framework/files/ProcessLog.h"
#include "platform/CommandLine.h"
#include "platform/MessageSink.h"
#include "platform/SettingsFile.h"
#include "framework/app/SettingsRanges.h"
#include "platform/TextCodecs.h"

#include <cstdlib>
#include <cstring>

namespace Quib {

SettingsFile* QuibAppBase::Settings()
{
    return config.Settings();
}

bool QuibAppBase::RegistryWrite(const std::string& name, uint32_t type, const uint8_t* data, uint32_t size)
{
    // With no registry key set, every read and write fails at once, and nothing reaches the demo
    // or the settings file.
    if (config.RegistryKey().empty())
        return false;
    // While a demo plays, the result comes from the replay and not from the file, so the user's
    // settings are left as they are.
    if (demo.Playing())
        return demo.ReplayRegistryWrite(name, window.ClosedByUser());
    SettingsFile* file = Settings();
    const bool written = file && file->Write(name, type, data, size);
    // The outcome goes to the demo object whether the write succeeded or failed.
    demo.RecordRegistryWrite(written);
    return written;
}

bool QuibAppBase::RegistryRead(const std::string& name, uint32_t& type, uint8_t* data, uint32_t& size)
{
    if (config.RegistryKey().empty())
        return false;
    if (demo.Playing())
        return demo.ReplayRegistryRead(name, window.ClosedByUser(), type, data, size);
    SettingsFile* file = Settings();
    uint32_t readType = 0;
    // readSize goes in as the caller's buffer capacity; ReadInto leaves the bytes read, or the
    // length needed, in it.
    uint32_t readSize = size;
    const bool found = file && data && file->ReadInto(name, readType, data, readSize);
    if (found)
        type = readType;
    // The caller's size changes only on success or when the value outgrew the buffer. For example,
    // with a 4-byte buffer and a 10-byte value, ReadInto fails and 10 > 4, so size becomes 10 and
    // false is returned.
    if (found || (file && data && readSize > size))
        size = readSize; // read, or the length needed
    demo.RecordRegistryRead(found, readType, data, readSize);
    return found;
}

bool QuibAppBase::RegistryReadDWord(const std::string& name, int32_t& value)
{
    uint8_t bytes[4] = {};
    uint32_t type = 0;
    uint32_t size = sizeof bytes;
    // A value of another type or length is refused, and value is left untouched.
    if (!RegistryRead(name, type, bytes, size) || type != REG_DWORD || size != 4)
        return false;
    // The bytes are read little-endian whatever the host order: 01 02 00 00 gives 513.
    const int32_t stored = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                   uint32_t(bytes[3]) << 24);
    // ClampSetting keeps the stored number within the range kept for this name.
    value = ClampSetting(name, stored);
    return true;
}

bool QuibAppBase::RegistryReadBool(const std::string& name, bool& value)
{
    int32_t stored = 0;
    if (!RegistryReadDWord(name, stored))
        return false;
    value = stored != 0;
    return true;
}

bool QuibAppBase::RegistryWriteDWord(const std::string& name, int32_t value)
{
    // The same little-endian order as RegistryReadDWord: -1 becomes FF FF FF FF.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(uint32_t(value) >> 8), uint8_t(uint32_t(value) >> 16),
                              uint8_t(uint32_t(value) >> 24)};
    return RegistryWrite(name, REG_DWORD, bytes, 4);
}

bool QuibAppBase::RegistryWriteBool(const std::string& name, bool value)
{
    return RegistryWriteDWord(name, value ? 1 : 0);
}

bool QuibAppBase::RegistryDeleteValue(const std::u16string& name)
{
    // A played demo leaves the user's settings as they are.
    if (demo.Playing())
        return false;
    SettingsFile* file = Settings();
    // The name is converted to Windows-1252, and the delete is not passed to the demo.
    return file && file->DeleteValue(Utf16ToWindows1252(name));
}

void QuibAppBase::LoadRegistrySettings()
{
    config.BeginLoadingSettings();
    screen.BeginLoadingSettings();
    // Both BeginLoadingSettings calls run even without a key, so the defaults hold when nothing is
    // read.
    if (config.RegistryKey().empty())
        return;

    int32_t value = 0;
    // Each setting changes only when it is present as a 4-byte DWORD; missing ones keep their
    // defaults.
    if (RegistryReadDWord("MusicVolume", value))
        volumes.LoadStoredMusicVolume(value);
    if (RegistryReadDWord("SfxVolume", value))
        volumes.LoadStoredSfxVolume(value);
    if (RegistryReadDWord("ScreenMode", value))
        screen.LoadStoredScreenMode(value);
    if (RegistryReadDWord("Muted", value))
        volumes.LoadStoredMuted(value);
    if (RegistryReadDWord("PreferredX", value))
        window.LoadStoredPreferredX(value);
    if (RegistryReadDWord("PreferredY", value))
        window.LoadStoredPreferredY(value);
    if (RegistryReadDWord("CustomCursors", value))
        EnableCustomCursors(value != 0);
    if (RegistryReadDWord("WaitForVSync", value))
        timing.SetWaitForVSync(value != 0);
    // The stored flag is taken before this run sets it to 1; SaveRegistrySettings sets it back to
    // 0.
    if (RegistryReadDWord("InProgress", value))
        config.TakeStoredInProgress(value);
    if (!lifecycle.ScreenSaverMode())
        RegistryWriteDWord("InProgress", 1);
}

void QuibAppBase::SaveRegistrySettings()
{
    if (config.RegistryKey().empty())
        return;
    // One save of the whole file for all of them.
    SettingsFile* file = Settings();
    // The batch lives until the function returns, after the last write. In playback there is none,
    // since those writes never reach the file.
    std::unique_ptr<SettingsFile::Batch> batch;
    if (file && !demo.Playing())
        batch = std::make_unique<SettingsFile::Batch>(*file);
    RegistryWriteDWord("MusicVolume", volumes.StoredMusicVolume());
    RegistryWriteDWord("SfxVolume", volumes.StoredSfxVolume());
    RegistryWriteDWord("Muted", volumes.StoredMuted());
    RegistryWriteDWord("ScreenMode", screen.StoredScreenMode());
    RegistryWriteDWord("PreferredX", window.PreferredX());
    RegistryWriteDWord("PreferredY", window.PreferredY());
    RegistryWriteDWord("CustomCursors", cursors.CustomCursors() ? 1 : 0);
    RegistryWriteDWord("InProgress", 0);
    RegistryWriteDWord("WaitForVSync", timing.WaitForVSync() ? 1 : 0);
}

void QuibAppBase::ReadCommandLine()
{
    config.MarkCommandLineRead();
    // The shell has split and unquoted the arguments already.
    for (const CommandLineParam& param : SplitArguments(ProcessArguments()))
        HandleCmdLineParam(param.name, param.value);
}

void QuibAppBase::SplitCommandLine(const std::string& text)
{
    std::string name;
    std::string value;
    bool inValue = false;
    bool quoting = false;
    // Names left empty by a quote or a run of spaces are dropped.
    auto endToken = [&] {
        if (!name.empty())
            HandleCmdLineParam(name, value);
        name.clear();
        value.clear();
        inValue = false;
    };
    // Tracing -demofile="a b.dem" -play: the '=' switches to the value, the quoted space is kept,
    // the closing quote hands over ("-demofile", "a b.dem"), the space after it ends an empty
    // token, and -play is handed over at the end.
    for (char c : text) {
        if (c == '"') {
            if (quoting)
                endToken();
            quoting = !quoting;
        } else if (c == ' ' && !quoting) {
            endToken();
        } else if (c == '=') {
            // A later '=' is dropped too, and the text after it joins the value.
            inValue = true; // not kept
        } else {
            (inValue ? value : name) += c;
        }
    }
    endToken();
}

void QuibAppBase::HandleCmdLineParam(const std::string& name, const std::string& value)
{
    if (name == "-play") {
        demo.Play();
    } else if (name == "-recnum") {
        const int keep = std::atoi(value.c_str());
        // A missing or non-numeric value makes atoi return 0, so 5 is kept; "-recnum=3" keeps 3.
        demo.RecordNumbered(keep < 1 ? 5 : keep);
    } else if (name == "-playnum") {
        // The number is 1-based: 1 gives 0, and a missing value or 0 also gives 0.
        demo.PlayNumbered(std::max(0, std::atoi(value.c_str()) - 1));
    } else if (name == "-record") {
        demo.Record();
    } else if (name == "-demofile") {
        demo.UseFile(value);
    } else if (name == "-crash") {
        // For testing what an abnormal end leaves behind.
        OutputDebugString("-crash: ending abnormally\r\n");
        std::abort();
    } else if (name == "-screensaver") {
        lifecycle.RunAsScreenSaver();
    } else if (name == "-changedir") {
        config.SetProgramFolder(value);
    } else {
        // Any other name, including a misspelt one, shows the error and ends the program with
        // kFatalExitCode.
        ShowFatalErrorW(GetStringEntry("INVALID_COMMANDLINE_PARAM", u"Invalid command line parameter: ") +
                        Windows1252ToUtf16(name));
        FatalExit(kFatalExitCode);
    }
}

} // namespace Quib
