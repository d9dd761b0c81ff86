#pragma once
#include <map>
#include <memory>
#include <string>

namespace Quib {

class SettingsFile;

// Who the application is and where it keeps its settings: names, folders,
// the string table of framework texts, the settings file of the registry
// key, and what the start learnt of the last run.
class AppConfig {
public:
    // The folder of the program file; the eight texts of the string table.
    AppConfig();
    ~AppConfig();
    AppConfig(const AppConfig&) = delete;
    AppConfig& operator=(const AppConfig&) = delete;

    // Identity, given by the application before it starts.
    const std::string& ProductKey() const { return productKey; }
    void SetProductKey(const std::string& value) { productKey = value; }
    const std::u16string& WindowTitle() const { return windowTitle; }
    void SetWindowTitle(const std::u16string& value) { windowTitle = value; }
    const std::string& RegistryKey() const { return registryKey; }
    void SetRegistryKey(const std::string& value) { registryKey = value; }
    const std::string& ProductVersion() const { return productVersion; }
    void SetProductVersion(const std::string& value) { productVersion = value; }

    // The working directory unless the application keeps its own; the
    // command line may name another.
    const std::string& ProgramFolder() const { return programFolder; }
    void SetProgramFolder(const std::string& value) { programFolder = value; }
    // The per-user data folder: the application-data folder, the parent
    // level when there is one, the product key.
    std::string DataFolder() const;

    // The table's text for the id, else the default.
    std::u16string StringEntry(const std::string& id, const std::u16string& defaultText) const;
    // The caption of the hardware-acceleration questions at exit.
    std::u16string HardwareQuestionCaption() const;

    // The settings file of the registry key; null without a key. A new key
    // opens its own file.
    SettingsFile* Settings();
    // From now on (the process log is open) the settings file's problems go
    // into the log, those met before among them.
    void LogSettingsProblems();
    // Loading the settings: marked loaded (so they are saved at exit), and
    // the string table may give the key.
    void BeginLoadingSettings();
    bool RegistryLoaded() const { return registryLoaded; }
    // "InProgress" as it was found: 0 (or missing) is a clean end.
    void TakeStoredInProgress(int32_t stored) { lastRunEndedCleanly = stored == 0; }

    void MarkCommandLineRead() { commandLineRead = true; }
    bool CommandLineRead() const { return commandLineRead; }

private:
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
    bool logSettingsProblems = false;
    bool lastRunEndedCleanly = true;
    bool registryLoaded = false;
    bool commandLineRead = false;
};

} // namespace Quib
