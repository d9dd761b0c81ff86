#pragma once
#include <map>
#include <memory>
#include <string>

namespace Quib {

class SettingsFile;
class QuibAppBase;

// Who the application is and where it keeps its settings: names, folders,
// the string table, the settings file of the registry key.
class AppConfig {
public:
    const std::string& ProductKey() const { return productKey; }
    void SetProductKey(const std::string& value) { productKey = value; }
    const std::u16string& WindowTitle() const { return windowTitle; }
    void SetWindowTitle(const std::u16string& value) { windowTitle = value; }
    const std::string& RegistryKey() const { return registryKey; }
    void SetRegistryKey(const std::string& value) { registryKey = value; }
    const std::string& ProgramFolder() const { return programFolder; }
    const std::string& ProductVersion() const { return productVersion; }
    void SetProductVersion(const std::string& value) { productVersion = value; }
    std::map<std::string, std::u16string>& StringTable() { return stringTable; }
    const std::map<std::string, std::u16string>& StringTable() const { return stringTable; }
    bool LastRunEndedCleanly() const { return lastRunEndedCleanly; }
    bool RegistryLoaded() const { return registryLoaded; }
    bool CommandLineRead() const { return commandLineRead; }

private:
    friend class QuibAppBase; // its own code works on the fields

    std::string captionPrefix;
    std::string dataFolderParent;
    std::string productKey = "Product";
    std::u16string windowTitle = u"QuibApp";
    std::string registryKey;
    std::string programFolder;
    std::string productVersion;
    std::map<std::string, std::u16string> stringTable;
    std::unique_ptr<SettingsFile> settingsFile; // of settingsFileKey
    std::string settingsFileKey;
    bool lastRunEndedCleanly = true; // "InProgress" was 0 or missing
    bool registryLoaded = false;
    bool commandLineRead = false;
};

} // namespace Quib
