/*
 * Runs one controller object that keeps an editor scene per scene name and a pool per cluster,
 * apart from the game's own. GetCurrentEditor releases the shared active-level slot until it holds
 * nothing or the wanted scene, then creates the editor if needed and puts it in that slot. Editors
 * are loaded once, on first request, and reused after that. ClearLevels drops the active level,
 * every editor and every pool together.
 */
#include "src/game/editor/QstGameControllerSceneEditor.h"

#include "src/game/quest/QstPoolData.h"

namespace Quib {

namespace {

// Set by each constructor and cleared by the destructor only if it still points at that object, so
// Existing gives null once the controller is gone.
QstGameControllerSceneEditor* g_editorController = nullptr;

QstSceneEditor* GetOrCreateSceneEditor(std::map<std::string, std::unique_ptr<QstSceneEditor>>& editors,
                                       const std::string& name, QstGameControllerSceneEditor& owner)
{
    auto found = editors.find(name);
    if (found != editors.end())
        return found->second.get();
    auto editor = std::make_unique<QstSceneEditor>(name);
    QstSceneEditor* raw = editor.get();
    editors.emplace(name, std::move(editor));
    // Loading happens only on first creation; later requests for the same name return the loaded
    // editor unchanged.
    raw->LoadLevel();
    // Inventory changes made while editing stay out of the player's pools.
    raw->SetPool(owner.GetPoolData(raw->GetClusterName()));
    return raw;
}

} // namespace

QstGameControllerSceneEditor& QstGameControllerSceneEditor::Instance()
{
    static QstGameControllerSceneEditor instance;
    return instance;
}

QstGameControllerSceneEditor* QstGameControllerSceneEditor::Existing()
{
    return g_editorController;
}

QstGameControllerSceneEditor::QstGameControllerSceneEditor()
{
    g_editorController = this;
}

QstGameControllerSceneEditor::~QstGameControllerSceneEditor()
{
    DropLevels();
    pools.clear();
    if (g_editorController == this)
        g_editorController = nullptr;
}

void QstGameControllerSceneEditor::ClearLevels()
{
    // The shared slot is released before the editors are destroyed, so it is left pointing at none
    // of them.
    if (activeLevel)
        GameControllerCommon::Instance().ReleaseActiveLevel();
    activeLevel = nullptr;
    for (auto& [name, editor] : levels)
        editor->SaveState();
    levels.clear();
    pools.clear();
}

void QstGameControllerSceneEditor::StoreAll()
{
    // Nothing is saved while no editor is active.
    if (activeLevel)
        for (auto& [name, editor] : levels)
            editor->SaveState();
}

QstSceneEditor* QstGameControllerSceneEditor::GetCurrentEditor()
{
    GameControllerCommon& common = GameControllerCommon::Instance();
    while (activeLevel && activeLevel->levelName != levelName) {
        QstSceneEditor* before = activeLevel;
        common.ReleaseActiveLevel();
        if (activeLevel == before) // the common controller held another level
            activeLevel = nullptr;
    }
    if (activeLevel)
        return activeLevel;
    if (levelName.empty())
        return nullptr;
    // Whatever the shared controller still holds is released before the new editor takes the slot.
    common.ReleaseActiveLevel();
    QstSceneEditor* editor = GetOrCreateSceneEditor(levels, levelName, *this);
    activeLevel = editor;
    // The callback runs ForgetActiveLevel on this controller.
    common.SetActiveLevel(editor, [this] { ForgetActiveLevel(); });
    return editor;
}

QstPoolData* QstGameControllerSceneEditor::GetPoolData(const std::string& clusterName)
{
    // operator[] adds an empty entry on the first lookup of a cluster, filled here; each later
    // call with that name returns the same pool.
    std::unique_ptr<QstPoolData>& pool = pools[clusterName];
    if (!pool)
        pool = std::make_unique<QstPoolData>();
    return pool.get();
}

namespace {
// The controller exists from start-up.
[[maybe_unused]] QstGameControllerSceneEditor* const g_editorControllerAtStart = &QstGameControllerSceneEditor::Instance();
} // namespace

} // namespace Quib
