#include "src/Lang.h"

#include "framework/files/IniFile.h"
#include "framework/files/PakInterface.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"
#include "src/UserFolders.h"

#include <mutex>

namespace Quib {

Lang& Lang::Instance()
{
    // The lock makes the check and the creation one step, so two callers cannot each build a
    // table.
    std::lock_guard lock(InstanceMutex());
    Lang* instance = Singletone<Lang>::Instance();
    if (!instance) {
        instance = new Lang;
        SetInstance(instance);
    }
    return *instance;
}

Lang::Lang(std::string file) : path(std::move(file))
{
    Load();
}

Lang::~Lang()
{
    std::lock_guard lock(InstanceMutex());
    // Only the registered instance clears the registration, so a Lang built directly with another
    // file leaves the shared one in place.
    if (Singletone<Lang>::Instance() == this)
        SetInstance(nullptr);
}

void Lang::Load()
{
    texts.Clear();
    missingReported = false;
    endCheckPending = false;
    if (!LoadIniFileW(texts, path)) {
        QUIB_LOG_ERROR("Can't load texts: \"%s\"", path);
        return;
    }
    // Checked at the first lookup: the table may be read before the
    // process log is open.
    endCheckPending = true;
}

void Lang::Reload()
{
    Load();
}

void Lang::CheckEnd()
{
    endCheckPending = false;
    // The table is written whole, every line ended; one that stops inside
    // a line (or inside a 16-bit character) was most likely cut short.
    const std::string bytes = PakReadWholeFile(path);
    const size_t size = bytes.size();
    // A complete file ends in a 16-bit line end, stored as '\n' or '\r' followed by a zero byte.
    // An odd size, fewer than two bytes or any other last pair counts as cut.
    const bool cut = size % 2 != 0 || size < 2 || (bytes[size - 2] != '\n' && bytes[size - 2] != '\r') ||
                     bytes[size - 1] != '\0';
    if (!bytes.empty() && cut)
        QUIB_LOG_ERROR("Texts \"%s\" end inside a line (%d bytes): the file may be cut short", path,
                       int(bytes.size()));
}

std::u16string Lang::operator()(std::string_view section, std::string_view key)
{
    if (endCheckPending)
        CheckEnd();
    if (key.empty())
        return std::u16string();
    const std::u16string wideSection = StringToWString(section);
    const std::u16string wideKey = StringToWString(key);
    auto it = texts.FindKey(wideSection, wideKey);
    if (it != IniDocumentW::End())
        return it.Value();
    QUIB_LOG_ERROR("Lang string not found: [\"%s\"][\"%s\"]", std::string(section), std::string(key));
    if (!missingReported) {
        missingReported = true;
        QUIB_LOG_ERROR("Texts \"%s\" lack the text [\"%s\"][\"%s\"]; missing texts read as \"???\"", path,
                       std::string(section), std::string(key));
    }
    SetMissingText(section, key);
    RecordMissing(wideSection, wideKey);
    return std::u16string(kMissingText);
}

void Lang::SetMissingText(std::string_view section, std::string_view key)
{
    texts.GetOrAddKey(texts.AddSection(StringToWString(section)), StringToWString(key))
        .SetValue(std::u16string(kMissingText));
}

void Lang::SetMissingTextsFolder(std::u16string_view folder)
{
    missing.Clear();
    missingPath.clear();
    if (folder.empty())
        return;
    missingPath = FileInFolder(folder, kMissingTextsFile);
    LoadIniFileW(missing, missingPath); // texts recorded by earlier runs stay
}

void Lang::RecordMissing(const std::u16string& section, const std::u16string& key)
{
    if (missingPath.empty())
        return;
    auto added = missing.GetOrAddKey(missing.AddSection(section), key);
    // A key that already holds a value was recorded earlier, so nothing is saved. Each new miss
    // saves the whole document.
    if (!added.Value().empty())
        return; // recorded by an earlier run
    added.SetValue(std::u16string(kMissingText));
    if (!SaveIniFileW(missingPath, missing))
        QUIB_LOG_ERROR("Can't write missing texts: \"%s\"", missingPath);
}

} // namespace Quib
