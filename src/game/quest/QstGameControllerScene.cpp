/*
 * Keeps every loaded scene cached by name and one inventory pool per cluster, and carries their
 * progress to and from the player profile. Start records the scene to play, while GetActiveScene
 * turns that name into the active scene: it loads the scene when needed and registers it with the
 * common controller, whose release callback clears activeLevel. SavePools writes each pool's text
 * under "Pools" and the comma list of cluster names under "Main"; LoadPools reads them back.
 * Scenes are saved and dropped before the pools, both in the destructor and in ClearLevels.
 */
#include "src/game/quest/QstGameControllerScene.h"

#include "framework/files/IniData.h"
#include "framework/files/StringTokenizer.h"
#include "framework/files/StringUtils.h"
#include "src/GameSettings.h"
#include "src/Profiles.h"
#include "src/game/quest/QstPoolData.h"

#include <set>

namespace Quib {

namespace {

// Set by the constructor; the destructor clears it only while it still points at that instance.
QstGameControllerScene* g_sceneController = nullptr;

} // namespace

QstGameControllerScene& QstGameControllerScene::Instance()
{
    static QstGameControllerScene instance;
    return instance;
}

QstGameControllerScene* QstGameControllerScene::Existing()
{
    return g_sceneController;
}

QstGameControllerScene::QstGameControllerScene()
{
    g_sceneController = this;
}

QstGameControllerScene::~QstGameControllerScene()
{
    // The scenes go before the pools they point at.
    DropLevels();
    pools.clear();
    if (g_sceneController == this)
        g_sceneController = nullptr;
}

void QstGameControllerScene::Start(const std::string& name)
{
    levelName = name;
    // The value joins the scene key and the name with a colon.
    Profiles::Instance().SetString("Main", "LastScene", QstScene::GetSceneKey() + ":" + name);
    // Replaying the most recent scene changes nothing. Otherwise the name moves to the back, and a
    // third name unloads the oldest one. From [A, B], Start(A) gives [B, A]; Start(C) then gives
    // [B, A, C], which unloads B and leaves [A, C].
    if (!recentScenes.empty() && recentScenes.back() == name)
        return;
    recentScenes.remove(name);
    recentScenes.push_back(name);
    if (recentScenes.size() > 2) {
        QstScene::UnloadScene(GetOrLoadScene(recentScenes.front()));
        recentScenes.pop_front();
    }
}

void QstGameControllerScene::ForgetActiveLevel()
{
    activeLevel = nullptr;
}

void QstGameControllerScene::ClearLevels()
{
    // Pools are saved before the scenes and then the pools are dropped; each scene saves its own
    // state just before the map destroys it.
    SavePools();
    if (activeLevel)
        GameControllerCommon::Instance().ReleaseActiveLevel();
    activeLevel = nullptr;
    for (auto& [name, scene] : levels)
        scene->SaveState();
    levels.clear();
    pools.clear();
    recentScenes.clear();
    // No scene is being played: the next board leaves none behind.
    levelName.clear();
}

void QstGameControllerScene::SaveLevels()
{
    // With no active scene only the pools are written; the scenes' states are left as stored.
    if (activeLevel)
        StoreAll();
    else
        SavePools();
}

void QstGameControllerScene::StoreAll()
{
    // With no cached scene the pools are not saved either.
    if (levels.empty())
        return;
    for (auto& [name, scene] : levels)
        scene->SaveState();
    SavePools();
}

QstScene* QstGameControllerScene::FindLoadedScene(const std::string& name) const
{
    // Exact match first; the case-insensitive scan is a linear walk over every cached scene.
    auto found = levels.find(name);
    if (found != levels.end())
        return found->second.get();
    // Scene names from the game settings come lower-cased.
    for (const auto& [sceneName, scene] : levels)
        if (EqualsNoCase(sceneName, name.c_str()))
            return scene.get();
    return nullptr;
}

QstScene* QstGameControllerScene::GetOrLoadScene(const std::string& name)
{
    if (QstScene* cached = FindLoadedScene(name))
        return cached;
    // An empty name never creates a scene.
    if (name.empty())
        return nullptr;
    // Registered before it loads: a scene whose items refer to itself finds
    // itself here instead of loading again.
    auto scene = std::make_unique<QstScene>(name);
    QstScene* raw = scene.get();
    RegisterForClear();
    levels.emplace(name, std::move(scene));
    // A scene that fails to load stays cached but reads no saved state.
    raw->LoadLevel();
    // The player's progress in it, from the profile: a scene first loaded
    // after the game started (or after a hidden-object level it led to)
    // would otherwise start over.
    if (!raw->LoadFailed())
        raw->LoadState();
    return raw;
}

QstScene* QstGameControllerScene::GetActiveScene()
{
    GameControllerCommon& common = GameControllerCommon::Instance();
    // Releases levels until the common controller's active one is the wanted scene or none. If a
    // release leaves activeLevel unchanged, activeLevel is cleared so the loop ends.
    while (activeLevel && activeLevel->levelName != levelName) {
        QstScene* before = activeLevel;
        common.ReleaseActiveLevel();
        if (activeLevel == before) // the common controller held another level
            activeLevel = nullptr;
    }
    if (activeLevel)
        return activeLevel;
    // Anything the common controller still holds is let go before the new scene is made active.
    common.ReleaseActiveLevel();
    QstScene* scene = GetOrLoadScene(levelName);
    // A scene that failed to load is not shown: the caller goes to a safe board.
    if (!scene || scene->LoadFailed())
        return nullptr;
    activeLevel = scene;
    // The common controller calls back when it releases the scene, so activeLevel never outlives
    // its registration.
    common.SetActiveLevel(scene, [this] { ForgetActiveLevel(); });
    return scene;
}

QstPoolData* QstGameControllerScene::GetPoolData(const std::string& clusterName)
{
    // operator[] adds an empty entry on first use, so every cluster asked for gets a pool and none
    // is null.
    std::unique_ptr<QstPoolData>& pool = pools[clusterName];
    if (!pool)
        pool = std::make_unique<QstPoolData>();
    return pool.get();
}

void QstGameControllerScene::SavePools()
{
    Profiles& profiles = Profiles::Instance();
    // The bags of clusters not loaded in this run (a restart, before the
    // player continues) stay listed as the profile keeps them.
    std::string list;
    std::string kept;
    // Clusters listed in the profile but without a pool here come first, then every cluster with a
    // pool. A profile list "a,b" with pools b and c gives "a,b,c".
    if (profiles.Lookup("Main", "Pools", kept)) {
        StringTokenizer tokens(kept);
        std::string cluster;
        while (tokens.Next(&cluster)) {
            if (cluster.empty() || pools.count(cluster))
                continue;
            if (!list.empty())
                list += ",";
            list += cluster;
        }
    }
    for (auto& [cluster, pool] : pools) {
        if (!list.empty())
            list += ",";
        list += cluster;
        const std::string text = pool->Save();
        std::string old;
        // An empty bag is written only over an existing entry, so an emptied pool overwrites its
        // old text while a never-filled one adds no key.
        if (text.empty() && !profiles.Lookup("Pools", cluster, old))
            continue;
        profiles.SetString("Pools", cluster, text);
    }
    profiles.SetString("Main", "Pools", list);
}

void QstGameControllerScene::LoadPools()
{
    Profiles& profiles = Profiles::Instance();
    std::string list;
    if (!profiles.Lookup("Main", "Pools", list))
        return;
    StringTokenizer tokens(list);
    std::string cluster;
    while (tokens.Next(&cluster)) {
        if (cluster.empty())
            continue;
        std::string text;
        // A cluster with a missing or empty text gets no pool.
        if (!profiles.Lookup("Pools", cluster, text) || text.empty())
            continue;
        GetPoolData(cluster)->Load(text);
    }
}

void QstGameControllerScene::CollectAllSceneNames(std::vector<std::string>& out) const
{
    // Every value of every key in the "clusters" section is a scene name. The names are trimmed,
    // blanks are dropped, and the std::set removes duplicates and sorts them. They are appended to
    // out without clearing it.
    IniData& settings = GetGameSettings();
    std::vector<std::string> keys;
    settings.GetKeyNames("clusters", keys);
    std::set<std::string> names;
    for (const std::string& key : keys) {
        std::vector<std::string> values;
        settings.GetValues(values, key, "clusters");
        for (const std::string& value : values) {
            std::string trimmed = TrimSpaces(value);
            if (!trimmed.empty())
                names.insert(trimmed);
        }
    }
    out.insert(out.end(), names.begin(), names.end());
}

void QstGameControllerScene::CollectAllScenes(std::vector<QstScene*>& out)
{
    std::vector<std::string> names;
    CollectAllSceneNames(names);
    // Loads each listed scene; one that failed to load is still returned and listed.
    for (const std::string& name : names)
        if (QstScene* scene = GetOrLoadScene(name))
            out.push_back(scene);
}

void QstGameControllerScene::RefreshTexts()
{
    for (auto& [name, scene] : levels)
        scene->RefreshTexts();
    for (auto& [cluster, pool] : pools)
        pool->RefreshTexts();
}

void QstGameControllerScene::PrepareHints()
{
    std::vector<QstScene*> scenes;
    CollectAllScenes(scenes);
    for (QstScene* scene : scenes)
        scene->ForEachItemPass1();
    // The first pass runs over all scenes before any second pass. The second pass runs only when
    // the "generatehintids" setting in "game" reads 1.
    if (GetGameIniInt("generatehintids", "game", -1, 0) == 1) {
        for (QstScene* scene : scenes)
            scene->ForEachItemPass2();
    }
}

} // namespace Quib
