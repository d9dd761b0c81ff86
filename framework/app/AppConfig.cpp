/*
 * Holds the application's identity, folders and framework texts, and opens the settings file for
 * the registry key when it is first asked for. StringEntry looks texts up in the string table and
 * falls back to a given default. BeginLoadingSettings may replace the key from that table, so it
 * runs before Settings opens a file.
 */
#include "framework/app/AppConfig.h"

#include "framework/files/PathUtils.h"
#include "framework/files/ProcessLog.h"
#include "platform/Folders.h"
#include "platform/SettingsFile.h"
#include "platform/TextCodecs.h"

namespace Quib {

// programFolder starts as the folder part of the executable's path, not the working directory.
AppConfig::AppConfig() : programFolder(GetDirectoryPart(ExecutablePath()))
{
    stringTable["DIALOG_BUTTON_OK"] = u"OK";
    stringTable["DIALOG_BUTTON_CANCEL"] = u"CANCEL";
    stringTable["UPDATE_CHECK_TITLE"] = u"Update Check";
    stringTable["UPDATE_CHECK_BODY"] = u"Checking if there are any updates available for this product ...";
    stringTable["UP_TO_DATE_TITLE"] = u"Up to Date";
    stringTable["UP_TO_DATE_BODY"] = u"There are no updates available for this product at this time.";
    stringTable["NEW_VERSION_TITLE"] = u"New Version";
    stringTable["NEW_VERSION_BODY"] =
        u"There is an update available for this product.  Would you like to visit the web site to download it?";
}

AppConfig::~AppConfig() = default;

std::string AppConfig::DataFolder() const
{
    // Example: an application-data folder "D:/Data/" with parent "Parent" and the default key
    // gives "D:/Data/Parent/Product".
    std::string folder = StripTrailingSlash(AppDataFolder());
    if (!dataFolderParent.empty())
        folder += "/" + dataFolderParent;
    return folder + "/" + productKey;
}

std::u16string AppConfig::StringEntry(const std::string& id, const std::u16string& defaultText) const
{
    const auto it = stringTable.find(id);
    return it == stringTable.end() ? defaultText : it->second;
}

std::u16string AppConfig::HardwareQuestionCaption() const
{
    // The prefix is stored as UTF-8 and converted here; an empty prefix leaves the caption
    // starting with a space.
    return Utf8ToUtf16(captionPrefix) + u" " +
           StringEntry("HARDWARE_ACCEL_CONFIRMATION", u"Hardware Acceleration Confirmation");
}

SettingsFile* AppConfig::Settings()
{
    if (registryKey.empty())
        return nullptr;
    // The file is reopened whenever the key has changed since the last open, and the problem
    // reporter is attached again to the new file.
    if (!settingsFile || settingsFileKey != registryKey) {
        settingsFile = std::make_unique<SettingsFile>(SettingsFile::PathForKey(registryKey));
        settingsFileKey = registryKey;
        if (logSettingsProblems)
            LogSettingsProblems();
    }
    return settingsFile.get();
}

void AppConfig::LogSettingsProblems()
{
    // The flag is kept so that files opened later get the reporter too.
    logSettingsProblems = true;
    if (settingsFile)
        settingsFile->SetProblemReporter([](const std::string& problem) { QUIB_LOG_ERROR("%s", problem); });
}

void AppConfig::BeginLoadingSettings()
{
    registryLoaded = true;
    // A "RegistryKey" entry in the string table replaces the key; without one the current key
    // comes back unchanged after passing through UTF-16 and Windows-1252.
    registryKey = Utf16ToWindows1252(StringEntry("RegistryKey", Windows1252ToUtf16(registryKey)));
}

} // namespace Quib
