/*
 * Keeps a fixed table of mini-game kinds by type name and turns a Field element's type attribute
 * into a field through it. RegisterMinigameMaker fills the makers in. A kind without a maker gives
 * a plain field, while a name missing from the table fails.
 */
#include "src/game/quest/QstMinigameFactory.h"

#include "framework/files/ProcessLog.h"
#include "src/game/quest/QstXmlElement.h"

namespace Quib {

namespace {

std::vector<QstMinigameKind>& MutableTable()
{
    // The makers are filled in by the mini-game kinds as they are built.
    static std::vector<QstMinigameKind> table = {
        {"safe", nullptr},    {"buro", nullptr},      {"door_lock", nullptr}, {"lock15", nullptr},
        {"puzzle", nullptr},  {"gorelka", nullptr},   {"spy_glass", nullptr}, {"musicbox", nullptr},
        {"chain", nullptr},   {"mummy", nullptr},
    };
    return table;
}

} // namespace

const std::vector<QstMinigameKind>& MinigameTypeTable() { return MutableTable(); }

bool RegisterMinigameMaker(const std::string& type, QstMinigameMaker make)
{
    for (QstMinigameKind& kind : MutableTable()) {
        if (type == kind.type) {
            // Only the first matching kind is set, and registering the same type again replaces
            // its maker.
            kind.make = make;
            return true;
        }
    }
    return false;
}

std::unique_ptr<QstField> CreateMinigameField(QstScene* scene, QstXmlElement& fieldElement, bool* unknownType)
{
    if (unknownType)
        *unknownType = false;
    std::string type = fieldElement.GetAttrDefault("type", "");
    if (type.empty())
        return nullptr;
    for (const QstMinigameKind& kind : MinigameTypeTable()) {
        if (type != kind.type)
            continue;
        if (kind.make)
            return kind.make(scene, type);
        // A known kind that this build does not have yet: a plain field.
        ProcessLog::GetInstance()->LogInfo("Minigame of type \"%s\" is not available; a plain field is used", type);
        return nullptr;
    }
    // Only a name missing from the table reaches this point.
    fieldElement.ReportError("Can't create minigame of type \"" + type + "\"");
    if (unknownType)
        *unknownType = true;
    return nullptr;
}

} // namespace Quib
