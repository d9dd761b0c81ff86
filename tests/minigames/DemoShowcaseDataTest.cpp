// What the demo game lets a player meet, checked on the generated data as
// the game loads it: every scene of every cluster through the scene loader,
// the settings, the texts, the particle libraries and the resource
// manifest. Each behaviour below has a place in the story; the test fails
// when the data stops using one.
#include "framework/app/QuibAppBase.h"
#include "framework/app/ResourceManager.h"
#include "framework/files/IniFile.h"
#include "framework/files/StringUtils.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Font.h"
#include "framework/sound/DSoundManager.h"
#include "framework/widgets/movie/TextMoviePlayer.h"
#include "platform/headless/HeadlessAudio.h"
#include "src/GameResources.h"
#include "src/GameSettings.h"
#include "src/Lang.h"
#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/minigames/QstMinigameMakers.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstFieldExitLabel.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstFieldVisibleGroup.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTutor.h"
#include "src/game/quest/QstTutorialBox.h"
#include "src/PsdPicture.h"
#include "src/GameControllerCommon.h"
#include "src/game/quest/Layer/QstAnimLayerData.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstParticlesLayerData.h"
#include "src/game/quest/Layer/QstTextLayerData.h"
#include "src/game/quest/actions/QstActionAddProgress.h"
#include "src/game/quest/actions/QstActionMsgBook.h"
#include "src/game/quest/actions/QstActionMsgBubble.h"
#include "src/game/quest/actions/QstActionSound.h"
#include "src/game/quest/actions/QstActionSetState.h"
#include "src/game/quest/actions/QstActionToHOG.h"
#include "src/game/quest/actions/QstActionToMovie.h"
#include "src/game/quest/actions/QstActionToPool.h"
#include "src/game/quest/actions/QstActionToScene.h"
#include "src/game/quest/actions/QstActionVisibleGroup.h"
#include "src/game/quest/actions/QstActionsGroupData.h"
#include "src/particles/EmitterFile.h"
#include "src/particles/ParticlesCommon.h"
#include "tests/support/GameProfileSupport.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <vector>

namespace Quib::Testing {
namespace {

class DemoShowcase : public ::testing::Test {
protected:
    DemoShowcase() : cwd(QUIB_GAME_DATA)
    {
        MakeTestDisplay(app, kDisplayLayouts[0]);
        RegisterMinigameKinds();
        BeginGameProfile(user.Path(), u"showcase", true);
        // As the game starts: the manifest's groups (the deck's log is
        // written in a font of the group "Game") and the particle libraries.
        manager.soundManager = &sounds;
        EXPECT_TRUE(manager.ParseManifest("data\\properties\\resources.xml")) << manager.GetErrorText();
        EXPECT_TRUE(manager.LoadResources("Common")) << manager.GetErrorText();
        EXPECT_TRUE(manager.LoadResources("Game")) << manager.GetErrorText();
        BindResources(manager);
        LoadParticleFiles();
        // The close-ups' frame and controls, before the scenes make their fields.
        LoadCommonLayouts();
        QstGameControllerScene::Instance().CollectAllScenes(scenes);
    }
    ~DemoShowcase() override
    {
        EndGameProfile();
        UnloadParticleFiles();
        UnbindResources();
    }

    using StateVisit = std::function<void(QstScene&, QstItemState&)>;
    using LayerVisit = std::function<void(QstScene&, QstItemState&, QstLayerData&, QstFieldItemLayer&)>;
    using ActionVisit = std::function<void(QstScene&, QstActionData&)>;
    void ForEachState(const StateVisit& visit)
    {
        for (QstScene* scene : scenes)
            for (const auto& [name, item] : scene->items) {
                std::vector<QstItemState*> states;
                item->GetStates(states);
                for (QstItemState* state : states)
                    visit(*scene, *state);
            }
    }
    void ForEachLayer(const LayerVisit& visit)
    {
        ForEachState([&](QstScene& scene, QstItemState& state) {
            for (QstFieldItemLayer* layer : state.layers)
                if (layer && layer != state.exitLayer && layer->GetLayer() && layer->GetLayer()->data)
                    visit(scene, state, *layer->GetLayer()->data, *layer);
        });
    }
    void ForEachAction(const ActionVisit& visit)
    {
        for (QstScene* scene : scenes)
            for (const auto& [name, data] : scene->actionData)
                visit(*scene, *data);
    }
    template <class Data>
    bool AnyAction(const std::function<bool(QstScene&, Data&)>& test)
    {
        bool found = false;
        ForEachAction([&](QstScene& scene, QstActionData& data) {
            if (auto* typed = dynamic_cast<Data*>(&data))
                found = found || test(scene, *typed);
        });
        return found;
    }
    template <class Data>
    bool AnyLayer(const std::function<bool(QstScene&, QstItemState&, Data&)>& test)
    {
        bool found = false;
        ForEachLayer([&](QstScene& scene, QstItemState& state, QstLayerData& data, QstFieldItemLayer&) {
            if (auto* typed = dynamic_cast<Data*>(&data))
                found = found || test(scene, state, *typed);
        });
        return found;
    }
    bool AnyState(const std::function<bool(QstScene&, QstItemState&)>& test)
    {
        bool found = false;
        ForEachState([&](QstScene& scene, QstItemState& state) { found = found || test(scene, state); });
        return found;
    }
    QstScene* Scene(const std::string& name)
    {
        for (QstScene* scene : scenes)
            if (scene->GetSceneName() == name)
                return scene;
        return nullptr;
    }
    // The tutorial's steps (a fresh player: all of them still to come).
    const std::vector<QstTutorStep>& TutorSteps()
    {
        static const std::vector<QstTutorStep> none;
        for (QstScene* scene : scenes)
            if (scene->GetTutor())
                return scene->GetTutor()->steps;
        return none;
    }
    bool AnyStep(const std::function<bool(const QstTutorStep&)>& test)
    {
        for (const QstTutorStep& step : TutorSteps())
            if (test(step))
                return true;
        return false;
    }
    // Every state of every item of the scene.
    static std::vector<QstItemState*> StatesOf(QstScene& scene)
    {
        std::vector<QstItemState*> states;
        for (const auto& [name, item] : scene.items)
            item->GetStates(states);
        return states;
    }
    // Runs body while the exit's label is the only one the field answers for.
    static void WithOnlyTheLabelOf(QstField& field, QstItemState* exit, const std::function<void()>& body)
    {
        std::vector<QstFieldExitLabel> labels(1);
        labels[0].state = exit;
        labels.swap(field.exitLabels);
        body();
        labels.swap(field.exitLabels);
    }
    // How many of the pixels that take the mouse in a layer's picture (at
    // their places in the field) the test picks, and the first of them.
    static int CountPixels(const QstLayer& picture, const std::function<bool(const Point&)>& pick, Point& first)
    {
        int count = 0;
        for (int y = 0; y < int(picture.data->height); ++y)
            for (int x = 0; x < int(picture.data->width); ++x) {
                const Point at(int(picture.x) + x, int(picture.y) + y);
                if (picture.HitTest(x, y) && pick(at) && count++ == 0)
                    first = at;
            }
        return count;
    }
    // The names of the actions a group runs, its nested groups' included.
    void GroupActions(QstScene& scene, const std::string& group, std::vector<QstActionData*>& out)
    {
        QstActionData* data = scene.FindActionData(group);
        out.push_back(data);
        if (auto* children = dynamic_cast<QstActionsGroupData*>(data))
            for (const SActionChild& child : children->children)
                GroupActions(scene, child.name, out);
    }

    // Declared first: the application's resources release their sounds into it.
    HeadlessAudioDevice device;
    DSoundManager sounds{&device, &device, false};
    QuibAppBase app;
    TempDir user;
    ScopedWorkingDirectory cwd;
    CapturingSink sink;
    ResourceManager& manager = *app.GetResourceManager();
    std::vector<QstScene*> scenes;
};

TEST_F(DemoShowcase, EverySceneOfEveryClusterLoads)
{
    ASSERT_GE(scenes.size(), 6u);
    for (QstScene* scene : scenes)
        EXPECT_FALSE(scene->LoadFailed()) << scene->GetSceneName();
    for (const auto& box : sink.boxes)
        ADD_FAILURE() << box.text;
}

TEST_F(DemoShowcase, TheDataUsesEveryBehaviourAPlayerCanMeet)
{
    using Check = std::pair<const char*, std::function<bool()>>;
    const std::vector<Check> behaviours = {
        // Hidden-object levels.
        {"a scene leads to the hidden-object level cabin",
         [&] { return AnyAction<QstActionDataToHOG>([](QstScene&, auto& d) { return d.sceneName == "cabin"; }); }},
        {"a scene leads to the hidden-object level workshop",
         [&] { return AnyAction<QstActionDataToHOG>([](QstScene&, auto& d) { return d.sceneName == "workshop"; }); }},
        {"what a won level gives goes into the bag, as its dialog says",
         [&] {
             return !AnyAction<QstActionDataToHOG>([](QstScene&, auto& d) { return d.noToPool && !d.items.empty(); });
         }},
        // The boat: a cluster of its own.
        {"the cluster boat has scenes with their own sounds",
         [&] {
             QstScene* deck = Scene("deck");
             QstScene* hold = Scene("hold");
             QstScene* harbour = Scene("harbour");
             return deck && hold && harbour && deck->GetClusterName() == "boat" && hold->GetClusterName() == "boat" &&
                    deck->ambientSounds && deck->ambientSounds != harbour->ambientSounds;
         }},
        {"the boat's journal records are in the old book",
         [&] {
             bool any = false, all = true;
             ForEachAction([&](QstScene& scene, QstActionData& data) {
                 auto* book = dynamic_cast<QstActionDataMsgBook*>(&data);
                 if (!book || scene.GetClusterName() != "boat")
                     return;
                 any = true;
                 const std::u16string head =
                     Lang::Instance()("book_old", "head" + std::string(book->record.size() < 2 ? "0" : "") + book->record);
                 all = all && !head.empty() && head != u"???";
             });
             return any && all;
         }},
        {"the boat's bag gets items of its own",
         [&] {
             return AnyAction<QstActionDataToHOG>(
                 [](QstScene& s, auto& d) { return s.GetClusterName() == "boat" && !d.items.empty(); });
         }},
        {"every cluster has its idle glint",
         [&] {
             std::set<std::string> clusters;
             for (QstScene* scene : scenes)
                 clusters.insert(scene->GetClusterName());
             for (const std::string& cluster : clusters)
                 if (!CreateParticlesByName("flash_" + cluster))
                     return false;
             return clusters.count("boat") == 1;
         }},
        // Board transitions.
        {"a board change slides",
         [&] { return GetGameIniString("MovieTo", "ScreenEffect") == "slide"; }},
        {"the loading keys GameTo and HOGTo are set",
         [&] {
             return !GetGameIniString("GameTo", "ScreenEffect").empty() &&
                    !GetGameIniString("HOGTo", "ScreenEffect").empty();
         }},
        // Inventory.
        {"an item goes into another's place in the bag (dst_item)",
         [&] { return AnyAction<QstActionDataToPool>([](QstScene&, auto& d) { return !d.dstItem.empty(); }); }},
        {"an item flies from another item (fly_from_item)",
         [&] { return AnyAction<QstActionDataToPool>([](QstScene&, auto& d) { return !d.flyFromItem.empty(); }); }},
        {"an item goes into the bag without flying (no_fly)",
         [&] { return AnyAction<QstActionDataToPool>([](QstScene&, auto& d) { return d.noFly; }); }},
        {"an item's picture in the bag changes (is_update_pool)",
         [&] { return AnyAction<QstActionDataSetState>([](QstScene&, auto& d) { return d.isUpdatePool; }); }},
        // Layers.
        {"a state shows an Image child beside its picture",
         [&] {
             return AnyState([](QstScene&, QstItemState& state) {
                 int images = 0;
                 for (QstFieldItemLayer* layer : state.layers)
                     images += layer && layer != state.exitLayer && layer->GetLayer() &&
                               dynamic_cast<QstImageLayerData*>(layer->GetLayer()->data) != nullptr;
                 return images >= 2;
             });
         }},
        {"a layer is tinted (color)",
         [&] {
             return AnyLayer<QstLayerData>([](QstScene&, QstItemState&, QstLayerData& d) {
                 return !dynamic_cast<QstTextLayerData*>(&d) && d.color != Color(255, 255, 255, 255);
             });
         }},
        {"a layer fades at its own speed (fade_time)",
         [&] {
             return AnyLayer<QstLayerData>([](QstScene&, QstItemState&, QstLayerData& d) { return d.fadeSpeed != 2.0f; });
         }},
        {"a hidden layer is loaded at once (force_load)",
         [&] { return AnyLayer<QstLayerData>([](QstScene&, QstItemState&, QstLayerData& d) { return d.forceLoad; }); }},
        {"a layer is drawn but takes no clicks (disabled)",
         [&] {
             return AnyLayer<QstImageLayerData>([](QstScene&, QstItemState&, QstImageLayerData& d) {
                 return d.disabled && d.name.find("/_") == std::string::npos;
             });
         }},
        {"particles are drawn just below a picture (insert_before)",
         [&] {
             bool found = false;
             for (QstScene* scene : scenes)
                 for (const auto& [name, field] : scene->fields)
                     for (const auto& p : field->layers) {
                         QstLayer* pl = p->GetLayer();
                         if (!pl || !dynamic_cast<QstParticlesLayerData*>(pl->data))
                             continue;
                         for (const auto& i : field->layers) {
                             QstLayer* il = i->GetLayer();
                             if (il && dynamic_cast<QstImageLayerData*>(il->data) && il->data->z > pl->data->z &&
                                 il->data->z - pl->data->z < 100 && il->data->z % 100 == 0)
                                 found = true;
                         }
                     }
             return found;
         }},
        {"particles start already running (start_time)",
         [&] {
             return AnyLayer<QstParticlesLayerData>(
                 [](QstScene&, QstItemState&, QstParticlesLayerData& d) { return d.startTime > 0.0f; });
         }},
        {"an animation is read as ping_pong",
         [&] { return AnyLayer<QstAnimLayerData>([](QstScene&, QstItemState&, QstAnimLayerData& d) { return d.pingPong; }); }},
        {"an animation plays once",
         [&] { return AnyLayer<QstAnimLayerData>([](QstScene&, QstItemState&, QstAnimLayerData& d) { return !d.loop; }); }},
        {"a text is written in a font of its own",
         [&] {
             return AnyLayer<QstTextLayerData>(
                 [](QstScene&, QstItemState&, QstTextLayerData& d) { return d.font && d.font != FONT_TEXT; });
         }},
        {"a text is aligned left",
         [&] {
             return AnyLayer<QstTextLayerData>([](QstScene&, QstItemState&, QstTextLayerData& d) { return d.alignment == -1; });
         }},
        {"a text is aligned right",
         [&] {
             return AnyLayer<QstTextLayerData>([](QstScene&, QstItemState&, QstTextLayerData& d) { return d.alignment == 1; });
         }},
        // Items.
        {"an exit state has its own highlight picture (exit)",
         [&] { return AnyState([](QstScene&, QstItemState& s) { return s.exitLayer != nullptr; }); }},
        {"a state leaves its pictures out of its rectangle (is_ignore_brect)",
         [&] { return AnyState([](QstScene&, QstItemState& s) { return s.ignoreBoundingRect && s.hasHintPos; }); }},
        {"a use is never offered as a hint (no_hint on OnUse)",
         [&] {
             return AnyState([](QstScene&, QstItemState& s) {
                 for (const QstUseEntry& use : s.useEntries)
                     if (use.noHint)
                         return true;
                 return false;
             });
         }},
        // Visible groups.
        {"a visible group is hidden at the start and shown by the story",
         [&] {
             QstScene* harbour = Scene("harbour");
             auto* start = harbour ? dynamic_cast<QstActionDataToMovie*>(harbour->FindActionData("StartAction")) : nullptr;
             if (!start)
                 return false;
             std::vector<QstActionData*> atStart;
             GroupActions(*harbour, start->onDoneName, atStart);
             for (QstActionData* data : atStart) {
                 auto* hide = dynamic_cast<QstActionDataVisibleGroup*>(data);
                 if (!hide || hide->show || !harbour->GetField("main")->FindVisibleGroup(hide->groupName))
                     continue;
                 bool shown = false;
                 ForEachAction([&](QstScene& scene, QstActionData& other) {
                     auto* show = dynamic_cast<QstActionDataVisibleGroup*>(&other);
                     shown = shown || (&scene == harbour && show && show->show && show->groupName == hide->groupName);
                 });
                 if (shown)
                     return true;
             }
             return false;
         }},
        // Tutorial.
        {"the tutorial has a GetDrag step",
         [&] { return AnyStep([](const QstTutorStep& s) { return s.kind == QstTutorStepKind::GetDrag; }); }},
        {"the tutorial has a CloseClick step",
         [&] { return AnyStep([](const QstTutorStep& s) { return s.kind == QstTutorStepKind::CloseClick; }); }},
        {"the tutorial has a WinMinigame step",
         [&] { return AnyStep([](const QstTutorStep& s) { return s.kind == QstTutorStepKind::WinMinigame; }); }},
        {"a tutorial box closes by itself (time_out)",
         [&] { return AnyStep([](const QstTutorStep& s) { return s.timeOut > 0.0f; }); }},
        {"a tutorial step shows no box (no_box)",
         [&] { return AnyStep([](const QstTutorStep& s) { return s.noBox; }); }},
        {"a tutorial step waits for a won level (next_on_win_hog)",
         [&] { return AnyStep([](const QstTutorStep& s) { return s.nextOnWinHog; }); }},
        {"a tutorial step keeps close-ups open (close_field_disabled)",
         [&] { return AnyStep([](const QstTutorStep& s) { return s.closeFieldDisabled; }); }},
        // Particles.
        {"the Smoke, Dust and Leaves emitters are in scenes",
         [&] {
             std::set<std::string> used;
             AnyLayer<QstParticlesLayerData>([&](QstScene&, QstItemState&, QstParticlesLayerData& d) {
                 used.insert(d.effectName);
                 return false;
             });
             for (const char* name : {"Smoke", "Dust", "Leaves"})
                 if (!used.count(name) || !CreateParticlesByName(name))
                     return false;
             return true;
         }},
        // Resources.
        {"the manifest's group Game holds sounds, a cel animation and alpha pictures",
         [&] {
             bool sound = false, animation = false, alpha = false;
             for (const auto& [id, res] : manager.soundMap)
                 sound = sound || (res->group == "Game" && static_cast<ResourceManager::SoundRes*>(res.get())->soundId >= 0);
             for (const auto& [id, res] : manager.imageMap) {
                 auto* image = static_cast<ResourceManager::ImageRes*>(res.get());
                 animation = animation || (image->group == "Game" && image->animation.type != 0);
                 alpha = alpha || !image->alphaImage.empty() || !image->alphaGrid.empty();
             }
             return sound && animation && alpha;
         }},
        // Progress.
        {"the story's milestones add up to the whole progress bar",
         [&] {
             int parts = 0;
             ForEachAction([&](QstScene&, QstActionData& d) { parts += dynamic_cast<QstActionDataAddProgress*>(&d) != nullptr; });
             // The skipped chain reaches the milestone of its last post
             // another way, and the chart or the compass used on the sails
             // the voyage's: one milestone, written more than once.
             std::vector<QstActionData*> skipped;
             for (QstScene* scene : scenes)
                 for (const char* another :
                      {"workshop_chain_skipped", "study_chart_sets_sail", "workshop_compass_sets_sail"})
                     if (scene->FindActionData(another))
                         GroupActions(*scene, another, skipped);
             for (QstActionData* d : skipped)
                 parts -= dynamic_cast<QstActionDataAddProgress*>(d) != nullptr;
             return parts == GetGameIniInt("ProgressParts", "Game", -1, 0) && parts > 0 && !skipped.empty();
         }},
    };
    ASSERT_EQ(TutorSteps().size(), 10u);

    for (const auto& [behaviour, check] : behaviours)
        EXPECT_TRUE(check()) << behaviour;
}

// No scene can be left without a way back. The game starts in the harbour;
// a movie that moves the player into another cluster (the voyage onto the
// boat, with its own bag) is the story's one-way step, and the scene it
// opens on is that cluster's hub. From every scene a player can reach, by
// exits or by movies, the hub of its cluster is reachable again by exits
// that are always there. Each exit's label has its text.
TEST_F(DemoShowcase, FromEverySceneTheExitsLeadBackToItsClustersHub)
{
    const std::string start = "harbour"; // where a new game begins
    std::map<std::string, std::set<std::string>> anyWay; // every door, movie or exit, in any state
    std::map<std::string, std::set<std::string>> openWay; // exits always there
    std::map<std::string, std::string> hubOf;             // cluster -> the scene it is entered at
    hubOf[Scene(start) ? Scene(start)->GetClusterName() : ""] = start;
    for (QstScene* scene : scenes) {
        const std::string from = scene->GetSceneName();
        for (const auto& [name, data] : scene->actionData) {
            if (auto* exit = dynamic_cast<QstActionDataToScene*>(data.get())) {
                anyWay[from].insert(exit->sceneName);
                EXPECT_NE(Lang::Instance()("Scenes", "scene_" + exit->sceneName), Lang::kMissingText)
                    << "the label of " << from << "'s exit to " << exit->sceneName;
            }
            if (auto* movie = dynamic_cast<QstActionDataToMovie*>(data.get()); movie && !movie->nextScene.empty()) {
                anyWay[from].insert(movie->nextScene);
                QstScene* next = Scene(movie->nextScene);
                if (next && next->GetClusterName() != scene->GetClusterName())
                    hubOf.emplace(next->GetClusterName(), movie->nextScene);
            }
        }
        for (const auto& [name, item] : scene->items) {
            // An exit always there: the item shows it from the start, and
            // has no other state to be put into (but "off", which every
            // item has).
            std::vector<QstItemState*> states;
            item->GetStates(states);
            std::erase_if(states, [](QstItemState* state) { return state->GetName() == "off"; });
            if (states.size() != 1 || item->GetCurrentState() != states[0] || states[0]->clickGroup.empty())
                continue;
            std::vector<QstActionData*> actions;
            GroupActions(*scene, states[0]->clickGroup, actions);
            for (QstActionData* data : actions)
                if (auto* exit = dynamic_cast<QstActionDataToScene*>(data))
                    openWay[from].insert(exit->sceneName);
        }
    }
    auto reach = [](const std::map<std::string, std::set<std::string>>& ways, const std::string& from) {
        std::set<std::string> seen{from};
        std::queue<std::string> next;
        next.push(from);
        while (!next.empty()) {
            const auto found = ways.find(next.front());
            next.pop();
            if (found == ways.end())
                continue;
            for (const std::string& to : found->second)
                if (seen.insert(to).second)
                    next.push(to);
        }
        return seen;
    };
    const std::set<std::string> reachable = reach(anyWay, start);
    EXPECT_TRUE(reachable.count("pier") && reachable.count("deck")) << "the story's scenes are reachable";
    for (const std::string& name : reachable) {
        QstScene* scene = Scene(name);
        ASSERT_NE(scene, nullptr) << name;
        const std::string cluster = scene->GetClusterName();
        ASSERT_TRUE(hubOf.count(cluster)) << "the cluster " << cluster << " has a hub";
        const std::set<std::string> back = reach(openWay, name);
        EXPECT_TRUE(back.count(hubOf[cluster])) << "from " << name << " the exits lead back to " << hubOf[cluster];
    }
}

// No exit's click zone covers a thing the player can use there: a click
// meant for the thing would leave the scene. An exit's zone is the circle
// its label answers to (the field's own hit test), a usable thing is a state
// whose click does something other than leave, or that an item of the bag is
// used on, and its hot spot every pixel of its pictures that takes the
// mouse. Every exit is checked against every such state of another item,
// whether or not the story can show the two together.
TEST_F(DemoShowcase, NoExitZoneCoversAThingThePlayerCanUse)
{
    std::set<std::pair<std::string, std::string>> useTargets;
    ForEachState([&](QstScene&, QstItemState& state) {
        for (const QstUseEntry& use : state.useEntries)
            useTargets.emplace(use.targetItem, use.targetState);
    });
    auto clickKind = [](QstItemState& state) {
        std::string popup;
        return state.clickGroup.empty() ? QST_CURSOR_NONE
                                        : state.GetItem()->DoItemActionHitTest(state.clickGroup, popup, nullptr);
    };
    // A layer's size comes with its picture.
    auto load = [](QstFieldItemLayer* layer) {
        if (layer && layer->GetLayer() && layer->GetLayer()->data)
            layer->GetLayer()->data->Load();
    };

    int exits = 0;
    int spots = 0;
    for (QstScene* scene : scenes) {
        const std::vector<QstItemState*> states = StatesOf(*scene);
        for (QstItemState* exit : states) {
            if (clickKind(*exit) != QST_CURSOR_LEAVE)
                continue;
            QstField* field = nullptr;
            for (QstFieldItemLayer* layer : exit->layers) {
                load(layer);
                if (layer && !field)
                    field = layer->GetField();
            }
            if (!field)
                continue;
            ++exits;
            // The field answers for this exit's label alone.
            WithOnlyTheLabelOf(*field, exit, [&] {
                for (QstItemState* thing : states) {
                    const EQstCursorType click = clickKind(*thing);
                    const bool used = useTargets.count({thing->GetItem()->GetFullName(), thing->GetName()}) ||
                                      useTargets.count({thing->GetItem()->GetFullName(), ""});
                    if (thing->GetItem() == exit->GetItem() ||
                        ((click == QST_CURSOR_NONE || click == QST_CURSOR_LEAVE) && !used))
                        continue;
                    for (QstFieldItemLayer* spot : thing->layers) {
                        QstLayer* picture = spot ? spot->GetLayer() : nullptr;
                        if (!picture || !picture->data || spot->GetField() != field || spot == thing->exitLayer ||
                            !picture->data->mouseVisible || picture->data->disabled)
                            continue;
                        ++spots;
                        load(spot);
                        Point first;
                        const int inside = CountPixels(
                            *picture, [&](const Point& at) { return field->ExitLabelHitTest(at.x, at.y); }, first);
                        EXPECT_EQ(inside, 0)
                            << scene->GetSceneName() << ": " << inside << " pixels of "
                            << thing->GetItem()->GetName() << "/" << thing->GetName() << " (the first at "
                            << first.x << "," << first.y << ") lie in the zone of " << exit->GetItem()->GetName()
                            << "/" << exit->GetName() << "'s exit";
                    }
                }
            });
        }
    }
    EXPECT_GE(exits, 8);
    EXPECT_GE(spots, 20);
}

// Every exit shows the door: its label draws the door picture, either the
// game's own (an exit without a picture of its own) or, for an exit with a
// highlight picture of its own, that picture, which holds the same door in
// its middle. Resting the mouse anywhere on the exit's picture brings its
// label up (and a click there follows it). Exits that only some moments of
// the story open (a click that leaves once its conditions hold) count too.
TEST_F(DemoShowcase, EveryExitShowsTheDoorOverItsWholePicture)
{
    ASSERT_NE(IMAGE_CURSOR_DOOR, nullptr);
    Image& door = *IMAGE_CURSOR_DOOR;
    int exits = 0;
    int ownPictures = 0;
    for (QstScene* scene : scenes) {
        for (QstItemState* exit : StatesOf(*scene)) {
            if (exit->clickGroup.empty())
                continue;
            std::vector<QstActionData*> actions;
            GroupActions(*scene, exit->clickGroup, actions);
            bool leaves = false;
            for (QstActionData* data : actions) {
                auto* movie = dynamic_cast<QstActionDataToMovie*>(data);
                leaves = leaves || dynamic_cast<QstActionDataToScene*>(data) || (movie && !movie->handCursor);
            }
            if (!leaves)
                continue;
            const std::string where = scene->GetSceneName() + ": " + exit->GetItem()->GetName() + "/" +
                                      exit->GetName();
            QstField* field = nullptr;
            for (QstFieldItemLayer* layer : exit->layers) {
                if (layer && layer->GetLayer() && layer->GetLayer()->data)
                    layer->GetLayer()->data->Load();
                if (layer && layer != exit->exitLayer && layer->GetField())
                    field = layer->GetField();
            }
            if (!field)
                continue;
            ++exits;
            if (QstLayer* own = exit->exitLayer ? exit->exitLayer->GetLayer() : nullptr) {
                ++ownPictures;
                auto* data = dynamic_cast<QstImageLayerData*>(own->data);
                ASSERT_TRUE(data && data->image) << where;
                Image& picture = *data->image;
                const int left = (picture.width - door.width) / 2;
                const int top = (picture.height - door.height) / 2;
                int missing = 0;
                for (int y = 0; y < door.height; ++y)
                    for (int x = 0; x < door.width; ++x) {
                        const uint32_t want = QstImageLayer::ImagePixel(&door, x, y);
                        const uint32_t got = QstImageLayer::ImagePixel(&picture, left + x, top + y);
                        if (want >> 24 != 0xFF)
                            continue;
                        bool same = got >> 24 == 0xFF;
                        for (int shift = 0; shift < 24; shift += 8)
                            same = same && std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) <= 2;
                        missing += !same;
                    }
                EXPECT_EQ(missing, 0) << where << ": its label's picture lacks the door in its middle (" << missing
                                      << " pixels differ)";
            }
            int outside = 0;
            Point first;
            WithOnlyTheLabelOf(*field, exit, [&] {
                for (QstFieldItemLayer* spot : exit->layers) {
                    QstLayer* picture = spot ? spot->GetLayer() : nullptr;
                    if (!picture || !picture->data || spot == exit->exitLayer || !picture->data->mouseVisible)
                        continue;
                    Point at;
                    const int out = CountPixels(
                        *picture, [&](const Point& p) { return !field->ExitLabelHitTest(p.x, p.y); }, at);
                    if (out && !outside)
                        first = at;
                    outside += out;
                }
            });
            EXPECT_EQ(outside, 0) << where << ": " << outside << " pixels of its picture (the first at " << first.x
                                  << "," << first.y << ") lie outside its label's zone";
        }
    }
    EXPECT_GE(exits, 10);
    EXPECT_GE(ownPictures, 1);
}

// The shape a player sees of a picture: its pixels of half alpha or more,
// with the narrow gaps between its parts and the holes they enclose
// filled (the inside of a hook's curve, a ring's middle), as an eye takes
// a thing in. Row by row, width w.
std::vector<uint8_t> SeenShape(const std::vector<uint8_t>& seen, int w, int h)
{
    constexpr int r = 8; // gaps up to about twice this close
    auto grow = [&](const std::vector<uint8_t>& in, uint8_t keep) {
        std::vector<uint8_t> rows(in.size(), uint8_t(1 - keep));
        std::vector<uint8_t> out(in.size(), uint8_t(1 - keep));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int d = -r; d <= r; ++d)
                    if (x + d < 0 || x + d >= w ? !keep : in[size_t(y * w + x + d)] == keep) {
                        rows[size_t(y * w + x)] = keep;
                        break;
                    }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int d = -r; d <= r; ++d)
                    if (y + d < 0 || y + d >= h ? !keep : rows[size_t((y + d) * w + x)] == keep) {
                        out[size_t(y * w + x)] = keep;
                        break;
                    }
        return out;
    };
    // Grown, then shrunk back (outside the picture counts as empty).
    std::vector<uint8_t> shape = grow(grow(seen, 1), 0);
    // What the outside cannot reach is a hole.
    std::vector<uint8_t> outside(shape.size(), 0);
    std::vector<int> next;
    auto reach = [&](int x, int y) {
        const size_t at = size_t(y * w + x);
        if (!shape[at] && !outside[at]) {
            outside[at] = 1;
            next.push_back(int(at));
        }
    };
    for (int x = 0; x < w; ++x) {
        reach(x, 0);
        reach(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        reach(0, y);
        reach(w - 1, y);
    }
    while (!next.empty()) {
        const int at = next.back();
        next.pop_back();
        const int x = at % w, y = at / w;
        if (x > 0)
            reach(x - 1, y);
        if (x + 1 < w)
            reach(x + 1, y);
        if (y > 0)
            reach(x, y - 1);
        if (y + 1 < h)
            reach(x, y + 1);
    }
    for (size_t i = 0; i < shape.size(); ++i)
        shape[i] = uint8_t(!outside[i] || seen[i]);
    return shape;
}

// The most pixels set in one 4-connected patch of a w x h grid, and that
// patch's bounds.
int LargestPatch(std::vector<uint8_t> grid, int w, int h, Rect& bounds)
{
    int best = 0;
    std::vector<int> next;
    for (int start = 0; start < w * h; ++start) {
        if (!grid[size_t(start)])
            continue;
        grid[size_t(start)] = 0;
        next.assign(1, start);
        int count = 0;
        int x0 = w, y0 = h, x1 = 0, y1 = 0;
        while (!next.empty()) {
            const int at = next.back();
            next.pop_back();
            ++count;
            const int x = at % w, y = at / w;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            for (const int n :
                 {x > 0 ? at - 1 : -1, x + 1 < w ? at + 1 : -1, y > 0 ? at - w : -1, y + 1 < h ? at + w : -1})
                if (n >= 0 && grid[size_t(n)]) {
                    grid[size_t(n)] = 0;
                    next.push_back(n);
                }
        }
        if (count > best) {
            best = count;
            bounds = Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        }
    }
    return best;
}

// Every thing the player can use takes the click wherever it is seen: over
// each pixel of the shape a player sees of it (SeenShape), the field's own
// search for the layer under the mouse finds the thing, or another thing
// that is itself plainly seen there. Nothing unseen (a shadow's faint edge,
// an empty corner of a picture, an overlay) takes the click away, and a
// thin thing takes it between its parts too. Each state is checked as the
// current one, the other items in their start states.
TEST_F(DemoShowcase, EveryUsableThingTakesClicksOverItsPicture)
{
    std::set<std::pair<std::string, std::string>> useTargets;
    ForEachState([&](QstScene&, QstItemState& state) {
        for (const QstUseEntry& use : state.useEntries)
            useTargets.emplace(use.targetItem, use.targetState);
    });
    auto alphaAt = [](QstFieldLayer* layer, int x, int y) -> int {
        QstLayer* picture = layer ? layer->GetLayer() : nullptr;
        auto* data = picture ? dynamic_cast<QstImageLayerData*>(picture->data) : nullptr;
        if (!data || !data->image)
            return 0;
        return int(QstImageLayer::ImagePixel(data->image.get(), x - int(picture->x), y - int(picture->y)) >> 24);
    };
    int things = 0;
    for (QstScene* scene : scenes) {
        for (const auto& [fieldName, field] : scene->fields)
            for (const auto& layer : field->layers)
                if (layer->GetLayer() && layer->GetLayer()->data)
                    layer->GetLayer()->data->Load();
        for (const auto& [itemName, item] : scene->items) {
            std::vector<QstItemState*> states;
            item->GetStates(states);
            QstItemState* start = item->GetCurrentState();
            for (QstItemState* thing : states) {
                std::string popup;
                const EQstCursorType click = thing->clickGroup.empty()
                                                 ? QST_CURSOR_NONE
                                                 : item->DoItemActionHitTest(thing->clickGroup, popup, nullptr);
                const bool used = useTargets.count({item->GetFullName(), thing->GetName()}) ||
                                  useTargets.count({item->GetFullName(), ""});
                if ((click == QST_CURSOR_NONE || click == QST_CURSOR_LEAVE) && !used)
                    continue;
                item->SetState(thing->GetName(), true);
                for (QstFieldItemLayer* spot : thing->layers) {
                    QstLayer* picture = spot ? spot->GetLayer() : nullptr;
                    QstField* field = spot ? spot->GetField() : nullptr;
                    auto* data = picture ? dynamic_cast<QstImageLayerData*>(picture->data) : nullptr;
                    if (!data || !data->image || !field || field->GetName() == "pool" || spot == thing->exitLayer ||
                        !data->mouseVisible || data->disabled)
                        continue;
                    const int w = data->image->width;
                    const int h = data->image->height;
                    const Point corner(int(picture->x), int(picture->y));
                    // What the layers drawn over it hide is not seen of it.
                    std::vector<QstFieldLayer*> above;
                    bool over = false;
                    for (const auto& layer : field->layers) {
                        QstLayer* drawn = layer->GetLayer();
                        if (over && drawn && drawn->data && drawn->data->shown && drawn->data->groupVisible &&
                            drawn->visible)
                            above.push_back(layer.get());
                        over = over || layer.get() == spot;
                    }
                    std::vector<uint8_t> seen(size_t(w) * size_t(h));
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            bool hidden = false;
                            for (QstFieldLayer* layer : above)
                                hidden = hidden || alphaAt(layer, corner.x + x, corner.y + y) >= 128;
                            seen[size_t(y * w + x)] = !hidden && alphaAt(spot, corner.x + x, corner.y + y) >= 128;
                        }
                    if (std::find(seen.begin(), seen.end(), 1) == seen.end())
                        continue; // unseen (in the dark): nothing to aim at
                    ++things;
                    const std::vector<uint8_t> shape = SeenShape(seen, w, h);
                    std::vector<uint8_t> lostAt(shape.size(), 0);
                    std::map<std::string, int> takers;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            if (!shape[size_t(y * w + x)])
                                continue;
                            const Point at(corner.x + x, corner.y + y);
                            QstFieldLayer* found = field->FindLayerAt(at.x, at.y);
                            auto* other = dynamic_cast<QstFieldItemLayer*>(found);
                            if (other && other->GetItem() == item.get())
                                continue;
                            int shown = 0;
                            for (int dy = -2; found && dy <= 2; ++dy)
                                for (int dx = -2; dx <= 2; ++dx)
                                    shown = std::max(shown, alphaAt(found, at.x + dx, at.y + dy));
                            if (other && shown >= 128)
                                continue;
                            lostAt[size_t(y * w + x)] = 1;
                            ++takers[!found  ? std::string("nothing")
                                     : other ? other->GetItem()->GetName() + "/" + other->GetState()->GetName()
                                     : found->GetLayer() && found->GetLayer()->data
                                         ? "the plain layer " + found->GetLayer()->data->GetResName()
                                         : std::string("a plain layer")];
                        }
                    // A fingertip's worth of it that misses is a fault; a
                    // pixel here and there along a ragged edge is not.
                    Rect worst;
                    const int largest = LargestPatch(lostAt, w, h, worst);
                    std::string by;
                    for (const auto& [name, count] : takers)
                        by += (by.empty() ? "" : ", ") + name + " " + std::to_string(count);
                    EXPECT_LT(largest, 64) << scene->GetSceneName() << "." << field->GetName() << ": a patch of "
                                           << largest << " pixels where " << itemName << "/" << thing->GetName()
                                           << " is seen does not take its click, at (" << corner.x + worst.x << ","
                                           << corner.y + worst.y << ") " << worst.width << "x" << worst.height
                                           << " (the click goes to: " << by << ")";
                }
            }
            if (start)
                item->SetState(start->GetName(), true);
        }
    }
    EXPECT_GE(things, 30);
}

// Every exit's label stands whole on the screen: its name is centred under
// (or, low on the screen, over) its exit and is not moved to fit.
TEST_F(DemoShowcase, EveryExitLabelStandsWholeOnTheScreen)
{
    ASSERT_NE(FONT_TEXT_BOLD, nullptr);
    Font& font = *FONT_TEXT_BOLD;
    int labels = 0;
    for (QstScene* scene : scenes) {
        QstScene::LoadLayers(scene);
        ForEachState([&](QstScene& owner, QstItemState& state) {
            std::string popup, destination;
            if (&owner != scene || state.clickGroup.empty() ||
                state.GetItem()->DoItemActionHitTest(state.clickGroup, popup, &destination) != QST_CURSOR_LEAVE)
                return;
            QstField* field = nullptr;
            for (QstFieldItemLayer* layer : state.layers) {
                if (!layer || !layer->GetLayer() || !layer->GetLayer()->data)
                    continue;
                layer->GetLayer()->data->Load(); // its size comes with its picture
                if (!field)
                    field = layer->GetField();
            }
            if (!field)
                return;
            ++labels;
            QstFieldExitLabel label;
            label.state = &state;
            const FRect r = field->GetExitLabelRect(label);
            // Where the label's text goes (the exit layer's case; without
            // one the door picture's centre is the rectangle's).
            const std::u16string text = Lang::Instance()("Scenes", destination);
            const int textWidth = font.WidthOfText(text, 1.0f, 1.0f, 0.0f);
            int anchorY = int(r.y + r.height);
            if (!state.exitLayer)
                anchorY = int(r.y + r.height * 0.5f) + (IMAGE_CURSOR_DOOR ? IMAGE_CURSOR_DOOR->height / 2 : 0);
            else if (anchorY > 700)
                anchorY = int(r.y - float(font.Ascent()) - 20.0f);
            const int left = field->x + int(r.x + r.width * 0.5f) - textWidth / 2;
            const int baseline = field->y + anchorY + font.Ascent() + 5;
            const std::string where = scene->GetSceneName() + ": " + state.GetItem()->GetName() + "/" +
                                      state.GetName() + " (\"" + WStringToString(text) + "\")";
            // The outline reaches a pixel further on each side.
            EXPECT_GE(left - 1, 0) << where;
            EXPECT_LE(left + textWidth + 1, 1024) << where;
            EXPECT_GE(baseline - font.Ascent() - 1, 0) << where;
            EXPECT_LE(baseline + font.Descent() + 1, 768) << where;
        });
    }
    EXPECT_GE(labels, 8);
}

// A control of a close-up holds the mouse over its picture even while it
// is hidden (the skip control of a plain close-up, both controls of a
// scene's main view), and a press there does nothing. So no thing the
// player can click or use, and no part of a puzzle's play area, lies under
// a control's picture.
TEST_F(DemoShowcase, NoUsableThingLiesUnderACloseUpControl)
{
    std::set<std::pair<std::string, std::string>> useTargets;
    ForEachState([&](QstScene&, QstItemState& state) {
        for (const QstUseEntry& use : state.useEntries)
            useTargets.emplace(use.targetItem, use.targetState);
    });
    int fields = 0;
    int things = 0;
    for (QstScene* scene : scenes) {
        QstScene::LoadLayers(scene);
        for (const auto& entry : scene->fields) {
            const std::string& fieldName = entry.first;
            const auto& field = entry.second;
            ++fields;
            const bool puzzle = dynamic_cast<QstFieldMinigame*>(field.get()) != nullptr;
            for (const auto& control : field->controls) {
                ASSERT_NE(control->chargePicture, nullptr);
                const int px = control->x + control->chargeOffsetX;
                const int py = control->y + control->chargeOffsetY;
                const std::string which = scene->GetSceneName() + "/" + fieldName + " control " +
                                          std::to_string(control->id);
                int inPlay = 0;
                for (int y = py; y < py + control->chargePicture->height; ++y)
                    for (int x = px; x < px + control->chargePicture->width; ++x)
                        inPlay += puzzle && QstFieldControl::PictureHit(control->chargePicture, px, py, x, y) &&
                                  field->IsInInnerArea(x, y);
                EXPECT_EQ(inPlay, 0) << which << ": pixels over the puzzle's play area";
            }
            ForEachState([&](QstScene& owner, QstItemState& state) {
                if (&owner != scene)
                    return;
                std::string popup;
                const bool clicked = !state.clickGroup.empty() &&
                                     state.GetItem()->DoItemActionHitTest(state.clickGroup, popup, nullptr) !=
                                         QST_CURSOR_NONE;
                const std::string full = state.GetItem()->GetFullName();
                if (!clicked && !useTargets.count({full, state.GetName()}) && !useTargets.count({full, ""}))
                    return;
                for (QstFieldItemLayer* spot : state.layers) {
                    QstLayer* picture = spot ? spot->GetLayer() : nullptr;
                    if (!picture || !picture->data || spot->GetField() != field.get() || spot == state.exitLayer ||
                        !picture->data->mouseVisible)
                        continue;
                    picture->data->Load(); // its size comes with its picture
                    ++things;
                    int under = 0;
                    for (const auto& control : field->controls) {
                        const int px = control->x + control->chargeOffsetX;
                        const int py = control->y + control->chargeOffsetY;
                        for (int y = py; y < py + control->chargePicture->height; ++y)
                            for (int x = px; x < px + control->chargePicture->width; ++x)
                                under += QstFieldControl::PictureHit(control->chargePicture, px, py, x, y) &&
                                         picture->HitTest(x - int(picture->x), y - int(picture->y));
                    }
                    EXPECT_EQ(under, 0) << scene->GetSceneName() << "/" << fieldName << ": " << under
                                        << " pixels of " << state.GetItem()->GetName() << "/" << state.GetName()
                                        << " lie under a control's picture";
                }
            });
        }
    }
    EXPECT_GE(fields, 12);
    EXPECT_GE(things, 30);
}

// Every close-up stands in the middle of the screen, its frame as far from
// the left edge as from the right one, wherever the thing it shows stands
// in the scene behind it.
TEST_F(DemoShowcase, EveryCloseUpStandsInTheMiddleOfTheScreen)
{
    int closeUps = 0;
    for (QstScene* scene : scenes) {
        QstScene::LoadLayers(scene);
        for (const auto& [fieldName, field] : scene->fields) {
            if (fieldName == "main" || fieldName == "pool")
                continue;
            ++closeUps;
            // Its middle column is the screen's, or one beside it (the
            // bounds take in one column more than the frame's width).
            const int middle = field->x + field->width / 2;
            EXPECT_LE(std::abs(middle - 512), 1)
                << scene->GetSceneName() << "/" << fieldName << ": the frame spans " << field->x << " to "
                << field->x + field->width;
        }
    }
    EXPECT_GE(closeUps, 12);
}

// The name-entry dialog writes its message on one line, centred in the
// layout's "dialog" rectangle: every message it is given fits there.
TEST_F(DemoShowcase, EveryNameDialogMessageFitsItsLine)
{
    ASSERT_NE(FONT_HEAD, nullptr);
    PsdPicture layout("data/gui/dialog/", true);
    Rect line;
    ASSERT_TRUE(layout.GetLayerRect(line, "dialog", false));
    for (const char* key : {"ProfDlgCreateText", "ProfDlgNoMoreText", "ProfDlgExistsText", "ProfDlgDeleteText",
                            "ProfDlgRenameText", "ProfDlgAnyProfileText"}) {
        const std::u16string text = Lang::Instance()("Interface", key);
        EXPECT_EQ(text.find(u'\n'), std::u16string::npos) << key;
        EXPECT_LE(FONT_HEAD->WidthOfText(text, 1.0f, 1.0f, 0.0f), line.width) << key;
    }
    EXPECT_LE(FONT_HEAD->Ascent() + FONT_HEAD->Descent(), line.height);
}

// A coin in a hidden-object level is coin-sized: no bigger than the middle
// of the clutter it hides among (a large disc reads as a plate).
TEST_F(DemoShowcase, CoinsInTheHiddenObjectLevelsAreCoinSized)
{
    namespace fs = std::filesystem;
    int coins = 0;
    for (const fs::directory_entry& level : fs::directory_iterator(fs::path(QUIB_GAME_DATA) / "data" / "hog")) {
        std::ifstream pic(level.path() / "pic.ini");
        std::ifstream layers(level.path() / "layers.ini");
        if (!pic || !layers)
            continue;
        std::set<std::string> coinLayers;
        for (std::string line; std::getline(pic, line);) {
            // "trash/<key> = <name>,...": a coin's name is "coin" or ends in "_coin".
            const size_t eq = line.find(" = ");
            const size_t comma = line.find(',');
            if (eq == std::string::npos || comma == std::string::npos || comma < eq)
                continue;
            const std::string name = line.substr(eq + 3, comma - eq - 3);
            if (name == "coin" || (name.size() > 5 && name.compare(name.size() - 5, 5, "_coin") == 0))
                coinLayers.insert(line.substr(0, eq));
        }
        std::vector<int> clutter;
        std::map<std::string, int> coinSize;
        for (std::string line; std::getline(layers, line);) {
            const size_t eq = line.find(" = ");
            if (eq == std::string::npos)
                continue;
            const std::string name = line.substr(0, eq);
            int x = 0, y = 0, w = 0, h = 0;
            if (std::sscanf(line.c_str() + eq + 3, "%d %d %d %d", &x, &y, &w, &h) != 4)
                continue;
            if (name.rfind("clutter", 0) == 0)
                clutter.push_back(std::max(w, h));
            if (coinLayers.count(name))
                coinSize[name] = std::max(w, h);
        }
        if (coinSize.empty())
            continue;
        ASSERT_FALSE(clutter.empty()) << level.path();
        std::sort(clutter.begin(), clutter.end());
        const int middle = clutter[clutter.size() / 2];
        for (const auto& [name, size] : coinSize) {
            ++coins;
            EXPECT_LE(size, middle) << level.path().filename() << " " << name << ": " << size << " px, clutter "
                                    << middle << " px";
        }
    }
    EXPECT_GE(coins, 4);
}

// Each thing to find has a name of its own in its level: a line counting two
// ("Two Coins") is struck through under the singular name, so the list would
// cross out a text it never showed. Each name has its text in the table.
TEST_F(DemoShowcase, EveryHiddenObjectNameIsOneThingOfItsLevel)
{
    namespace fs = std::filesystem;
    int levels = 0;
    for (const fs::directory_entry& level : fs::directory_iterator(fs::path(QUIB_GAME_DATA) / "data" / "hog")) {
        std::ifstream pic(level.path() / "pic.ini");
        if (!pic)
            continue;
        ++levels;
        std::map<std::string, int> uses;
        for (std::string line; std::getline(pic, line);) {
            const size_t eq = line.find(" = ");
            const size_t comma = line.find(',');
            if (line.rfind("trash/", 0) != 0 || eq == std::string::npos || comma == std::string::npos || comma < eq)
                continue;
            ++uses[line.substr(eq + 3, comma - eq - 3)];
        }
        EXPECT_GE(uses.size(), 12u) << level.path().filename();
        for (const auto& use : uses) {
            EXPECT_EQ(use.second, 1) << level.path().filename() << ": " << use.first;
            EXPECT_NE(Lang::Instance()("Keys", use.first), Lang::kMissingText) << use.first;
        }
    }
    EXPECT_GE(levels, 4);
}

// Every movie ends on a picture: its last frame, the one that stays on show
// as the game moves on, is a painted scene, not a flat black (or white)
// frame. A movie that waits is let go on at once.
TEST_F(DemoShowcase, EveryMovieEndsOnAPicture)
{
    namespace fs = std::filesystem;
    int movies = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(QUIB_GAME_DATA) / "res" / "movies")) {
        if (entry.path().extension() != ".dat")
            continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++movies;
        TextMoviePlayer player;
        ASSERT_TRUE(player.LoadMovie("res\\movies\\" + name));
        ASSERT_TRUE(player.Play());
        player.SetVariable("_root.speed", "fast");
        for (int step = 0; step < 10000 && player.IsPlaying(); ++step) {
            if (player.IsWaiting())
                player.SetVariable("myPlay", "1");
            player.Advance(TextMoviePlayer::kMaxAdvanceMs);
        }
        ASSERT_FALSE(player.IsPlaying()) << "the movie does not end";

        constexpr int kWidth = 1024, kHeight = 576;
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0xFF000000u);
        player.Draw(MovieSurface{pixels.data(), kWidth, kHeight, kWidth}, MovieRect{0, 0, kWidth, kHeight});
        double sum = 0.0, squares = 0.0;
        std::set<uint32_t> colours;
        for (uint32_t p : pixels) {
            const double luma = 0.299 * double((p >> 16) & 0xFF) + 0.587 * double((p >> 8) & 0xFF) + 0.114 * double(p & 0xFF);
            sum += luma;
            squares += luma * luma;
            colours.insert((p >> 3) & 0x1F1F1Fu);
        }
        const double mean = sum / double(pixels.size());
        const double deviation = std::sqrt(std::max(0.0, squares / double(pixels.size()) - mean * mean));
        EXPECT_GE(mean, 20.0) << "the last frame is all but black";
        EXPECT_LE(mean, 235.0) << "the last frame is all but white";
        EXPECT_GE(deviation, 12.0) << "the last frame is flat";
        EXPECT_GE(colours.size(), 200u) << "the last frame has few colours";
    }
    EXPECT_GE(movies, 5);
}

// Every text the scenes can show is in the text table (a missing one shows
// as its raw key or "???"), and the sentences of bubbles and hints end as
// sentences do.
TEST_F(DemoShowcase, EveryTextTheScenesShowIsInTheTextTable)
{
    Lang& lang = Lang::Instance();
    std::vector<std::string> missing;
    std::vector<std::string> unfinished;
    auto need = [&](const std::string& section, const std::string& key, const std::string& where, bool sentence) {
        const std::u16string text = lang(section, key);
        if (text == Lang::kMissingText) {
            missing.push_back("[" + section + "] " + key + " (" + where + ")");
            return;
        }
        std::u16string_view end = text;
        while (!end.empty() && (end.back() == u'"' || end.back() == u'\u201D' || end.back() == u'\'' || end.back() == u' '))
            end.remove_suffix(1);
        const char16_t last = end.empty() ? u' ' : end.back();
        if (sentence && last != u'.' && last != u'!' && last != u'?' && last != u':')
            unfinished.push_back("[" + section + "] " + key);
    };
    ForEachState([&](QstScene& scene, QstItemState& state) {
        const std::string where = scene.GetSceneName() + ":" + state.GetItem()->GetName() + "/" + state.GetName();
        // The inventory's pictures are never clicked in a field.
        bool inScene = false;
        for (QstFieldItemLayer* layer : state.layers)
            inScene = inScene || (layer && layer->GetField() && layer->GetField()->GetName() != "pool");
        state.hintIdComputed = false;
        state.ComputeHintId();
        if (inScene && !state.hintId.empty())
            need("Hint", state.hintId, where, true);
        if (state.GetName().rfind("pool", 0) == 0 && !state.layers.empty())
            need("PoolItems", state.GetItem()->GetFullName() + "_" + state.GetName(), where, false);
    });
    ForEachAction([&](QstScene& scene, QstActionData& data) {
        if (auto* bubble = dynamic_cast<QstActionDataMsgBubble*>(&data))
            need("MsgBubble", bubble->text, scene.GetSceneName() + " " + data.name, true);
    });
    // A journal record's heading and its pages, each page ending as a
    // sentence (not on a colon that the next spread answers).
    ForEachAction([&](QstScene& scene, QstActionData& data) {
        auto* book = dynamic_cast<QstActionDataMsgBook*>(&data);
        if (!book)
            return;
        const std::string section = scene.GetClusterName() == "boat" ? "book_old" : "book_new";
        const std::string number = (book->record.size() < 2 ? "0" : "") + book->record;
        const std::string where = scene.GetSceneName() + " " + data.name;
        need(section, "head" + number, where, false);
        need(section, "rec" + number, where, true);
        for (int page = 1; lang(section, "rec" + number + "_" + std::to_string(page)) != Lang::kMissingText; ++page)
            need(section, "rec" + number + "_" + std::to_string(page), where, true);
        const std::u16string first = lang(section, "rec" + number);
        if (!first.empty() && first.back() == u':')
            unfinished.push_back("[" + section + "] rec" + number + " ends on a colon");
    });
    for (QstScene* scene : scenes)
        for (const auto& [name, field] : scene->fields)
            if (auto* game = dynamic_cast<QstFieldMinigame*>(field.get()); game && game->ShowsTutorial())
                need("Tutor", game->GetTypeName(), scene->GetSceneName() + "." + name, true);
    for (const std::string& line : missing)
        ADD_FAILURE() << "missing text " << line;
    for (const std::string& line : unfinished)
        ADD_FAILURE() << "the text does not end as a sentence: " << line;
}

// Every sound name the data plays (scene scripts, movies, ambient sets and
// the close-up puzzles the scenes use) is in the sound table, with its files.
// The boxes of the tutorial's steps and of the hidden-object levels' help
// stand whole on the screen where their steps centre them.
TEST_F(DemoShowcase, EveryTutorialBoxStandsWholeOnTheScreen)
{
    PsdPicture* frame = GetTutorialFrameLayout();
    ASSERT_NE(frame, nullptr);
    const Rect screen(0, 0, 1024, 768);
    auto check = [&](const QstTutorialBox& box, const std::string& which) {
        ASSERT_NE(box.background, nullptr) << which;
        const Rect back(box.x + box.backgroundX, box.y + box.backgroundY, box.background->width,
                        box.background->height);
        EXPECT_EQ(back.Intersection(screen), back) << which << ": " << back.x << "," << back.y;
        if (box.arrow) {
            const Rect arrow(box.x + box.arrowX, box.y + box.arrowY, box.arrow->width, box.arrow->height);
            EXPECT_EQ(arrow.Intersection(screen), arrow) << which << "'s arrow";
        }
    };
    ASSERT_GE(TutorSteps().size(), 8u);
    for (const QstTutorStep& step : TutorSteps()) {
        if (step.noBox)
            continue;
        const QstTutorialBox box(nullptr, frame, step);
        check(box, step.textKey);
    }
    PsdPicture hogHelp("data\\gui\\tutorial_hog\\", true);
    Widget owner;
    QstTutor hogTutor(&owner);
    hogTutor.ShowHogHelp3(&hogHelp);
    hogTutor.ShowHogHelp6(&hogHelp);
    int shown = 0;
    for (Widget* child : owner.children)
        if (auto* box = dynamic_cast<QstTutorialBox*>(child)) {
            check(*box, "hidden-object help " + std::to_string(++shown));
        }
    EXPECT_EQ(shown, 2);
    owner.DetachAllChildren(true, false);
}

// A step's box fades in as the box of the step before it fades out (and
// a step that goes back shows the earlier box again as its own fades): the
// two never stand over each other, so neither text is read through the
// other.
TEST_F(DemoShowcase, NoTutorialBoxFadesInOverTheOneItFollows)
{
    PsdPicture* frame = GetTutorialFrameLayout();
    ASSERT_NE(frame, nullptr);
    const std::vector<QstTutorStep>& steps = TutorSteps();
    ASSERT_GE(steps.size(), 8u);
    auto backOf = [&](const QstTutorStep& step) {
        const QstTutorialBox box(nullptr, frame, step);
        return box.background ? Rect(box.x + box.backgroundX, box.y + box.backgroundY, box.background->width,
                                     box.background->height)
                              : Rect();
    };
    int pairs = 0;
    for (size_t i = 1; i < steps.size(); ++i) {
        const QstTutorStep& before = steps[i - 1];
        const QstTutorStep& after = steps[i];
        if (before.noBox || after.noBox)
            continue;
        ++pairs;
        const Rect a = backOf(before);
        const Rect b = backOf(after);
        const Rect common = a.Intersection(b);
        EXPECT_TRUE(common.width <= 0 || common.height <= 0)
            << "the box of " << after.textKey << " (" << b.x << "," << b.y << ") fades in over that of "
            << before.textKey << " (" << a.x << "," << a.y << ")";
    }
    EXPECT_GE(pairs, 6);
}

TEST_F(DemoShowcase, EverySoundTheDataNamesIsInTheSoundTable)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> used; // name -> where
    ForEachAction([&](QstScene& scene, QstActionData& data) {
        if (auto* sound = dynamic_cast<QstActionDataSound*>(&data))
            used.emplace(sound->soundName, scene.GetSceneName() + " " + data.name);
    });
    for (const auto& entry : fs::directory_iterator(fs::path(QUIB_GAME_DATA) / "res" / "movies")) {
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find(" sound ");
            if (line.rfind("cmd", 0) == 0 && at != std::string::npos) {
                std::string name = line.substr(at + 7);
                while (!name.empty() && (name.back() == '\r' || name.back() == ' '))
                    name.pop_back();
                used.emplace(name, entry.path().filename().string());
            }
        }
    }
    for (const auto& entry : fs::directory_iterator(fs::path(QUIB_GAME_DATA) / "data" / "ambient")) {
        IniDocument set;
        ASSERT_TRUE(LoadIniFile(set, "data\\ambient\\" + entry.path().filename().string()));
        for (int32_t i = 0; i < set.SectionCount(); ++i)
            used.emplace(set.SectionAt(i)->name, entry.path().filename().string());
    }
    // What the close-up puzzles play, by kind.
    const std::map<std::string, std::vector<std::string>> byKind = {
        {"puzzle", {"take_pic", "right_pic"}},
        {"gorelka", {"take_item", "right_item", "wrong_item"}},
        {"lock15", {"key_01", "key_02", "key_03", "key_04", "open_door"}},
        {"musicbox", {"note_01", "note_02", "note_03", "note_04", "note_05", "wrong_note"}},
        {"safe", {"turn_right", "safe_open", "wrong_turn"}},
    };
    for (QstScene* scene : scenes)
        for (const auto& [name, field] : scene->fields)
            if (auto* game = dynamic_cast<QstFieldMinigame*>(field.get()))
                if (auto kind = byKind.find(game->GetTypeName()); kind != byKind.end())
                    for (const std::string& sound : kind->second)
                        used.emplace(sound, scene->GetSceneName() + "." + name);
    ASSERT_GT(used.size(), 20u);

    IniDocument table;
    ASSERT_TRUE(LoadIniFile(table, "res\\sounds.ini"));
    const IniSection* sounds = table.FindSectionRecord("sounds");
    ASSERT_NE(sounds, nullptr);
    for (const auto& [name, where] : used) {
        const IniEntry* entry = sounds->FindKey(name);
        if (!entry) {
            ADD_FAILURE() << "sound \"" << name << "\" (" << where << ") is not in res\\sounds.ini";
            continue;
        }
        std::vector<std::string> files;
        SplitCommaTrimmed(entry->value, files);
        for (const std::string& file : files)
            EXPECT_TRUE(fs::exists(fs::path(QUIB_GAME_DATA) / "data" / "sound" / (file + ".wav")) ||
                        fs::exists(fs::path(QUIB_GAME_DATA) / "data" / "sound" / (file + ".ogg")))
                << name << ": " << file;
    }
}

} // namespace
} // namespace Quib::Testing
