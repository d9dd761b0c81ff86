// The story played inside the running game on the generated data. The
// harbour's tutorial, step by step as a newcomer meets it. Then the whole
// game: the sea chest's lock, through the harbour master's door into the
// study, back and over the pier's boathouse into the workshop, every
// close-up opened with the mouse and solved from its own data, each win
// followed into the story (inventory, journal, the scene's pictures), the
// pier's lamp, boat and sail, and the last chapter aboard the boat to the
// last movie, with the progress bar full.
#include "framework/files/Singletone.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/FileNames.h"
#include "framework/widgets/WidgetManager.h"
#include "src/screens/GameApp.h"
#include "src/GameSettings.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "src/GameControllerCommon.h"
#include "src/PlayerInfo.h"
#include "src/game/minigames/QstFieldBuro.h"
#include "src/game/minigames/QstFieldChain.h"
#include "src/game/minigames/QstFieldDoorLock.h"
#include "src/game/minigames/QstFieldGorelka.h"
#include "src/game/minigames/QstFieldLock15.h"
#include "src/game/minigames/QstFieldMummy.h"
#include "src/game/minigames/QstFieldMusicBox.h"
#include "src/game/minigames/QstFieldPuzzle.h"
#include "src/game/minigames/QstFieldSeif.h"
#include "src/game/minigames/QstFieldSpyGlass.h"
#include "src/game/quest/QstBook.h"
#include "src/game/quest/QstBookButton.h"
#include "src/game/quest/QstBookRecord.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolEntry.h"
#include "src/game/quest/QstPoolPlace.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTutor.h"
#include "src/game/quest/QstTutorDialog.h"
#include "src/game/quest/QstTutorialBox.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/screens/AboutScreen.h"
#include "src/ui/Avatar.h"
#include "src/screens/GameBoard.h"
#include "src/screens/MainMenu.h"
#include "src/screens/MessageBubble.h"
#include "src/screens/Movie.h"
#include "src/ui/ScaleButton.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/GameFlowSupport.h"
#include "src/ui/HintTimer.h"
#include "src/ui/HintWidget.h"
#include "tests/support/JigsawPlay.h"
#include "tests/support/ScopedPak.h"
#include "tests/support/TileLockSolution.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <queue>
#include <sys/stat.h>
#include <thread>
#include <typeinfo>
#include <vector>

namespace Quib::StoryFlowTests {
namespace {

using namespace Testing;
namespace fs = std::filesystem;

template <class T>
T* FindDeep(Widget* root)
{
    if (auto* found = dynamic_cast<T*>(root))
        return found;
    if (auto* container = dynamic_cast<WidgetContainer*>(root))
        for (Widget* child : container->children)
            if (T* found = FindDeep<T>(child))
                return found;
    return nullptr;
}

class StoryFlow : public GameFlowTest {
protected:
    StoryFlow() : GameFlowTest(20, 1500) {}
    void PrepareData() override { SkipHiddenObjectLevels(); }

    // The hidden-object levels (the market, the bench, the wreck, the cabin)
    // are played elsewhere: here they count as won at once.
    void SkipHiddenObjectLevels()
    {
        const fs::path ini = fs::path(data.Path()) / "res" / "game.ini";
        std::ifstream in(ini, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const size_t at = text.find("SkipHOG=0");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 9, "SkipHOG=1");
        std::ofstream(ini, std::ios::binary) << text;
    }

    // ---- Time ----
    void Seconds(float seconds) { Steps(int(seconds * 50.0f) + 1); }

    // ---- Mouse ----
    void MoveTo(int px, int py) { app->GetWidgetManager()->HandleMouseMove(px, py); }
    void Drag(int fromX, int fromY, int toX, int toY, int steps = 6)
    {
        WidgetManager& wm = *app->GetWidgetManager();
        wm.HandleMouseMove(fromX, fromY);
        Steps(1);
        wm.HandleMouseDown(fromX, fromY, CLICK_LEFT);
        for (int i = 1; i <= steps; ++i) {
            wm.HandleMouseMove(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
            Steps(1);
        }
        wm.HandleMouseUp(toX, toY, CLICK_LEFT);
        Steps(1);
    }

    // ---- The scene ----
    GameBoard* Board() const { return dynamic_cast<GameBoard*>(app->CurrentBoard()); }
    // What the hero's bubble says, or is about to.
    std::u16string Said() const
    {
        const MessageBubble& bubble = *Board()->bubble;
        return bubble.pendingText.empty() ? bubble.text : bubble.pendingText;
    }
    QstScene* Scene() const { return Board() ? Board()->scene : nullptr; }
    static std::string StateOf(const std::string& ref)
    {
        QstItem* item = QstScene::GetItemByRef(ref);
        return item && item->GetCurrentState() ? item->GetCurrentState()->name : std::string();
    }
    bool OnScreen(const std::string& fieldName) const
    {
        QstScene* scene = Scene();
        if (!scene)
            return false;
        for (const QstField* f : scene->onScreenFields)
            if (f->name == fieldName)
                return true;
        return false;
    }
    // No other widget (a speech bubble, a tutorial box) covers the field there.
    bool FieldOnTop(QstField* field, int sx, int sy) const
    {
        int lx = 0, ly = 0;
        for (Widget* w = app->GetWidgetManager()->GetWidgetAt(sx, sy, &lx, &ly); w; w = dynamic_cast<Widget*>(w->parent))
            if (w == field)
                return true;
        return false;
    }
    // A screen point of the item's shown picture, near its middle, in the
    // front-most field that shows it, where the mouse reaches it.
    bool ItemPoint(const std::string& itemName, int& px, int& py) const
    {
        QstScene* scene = Scene();
        if (!scene)
            return false;
        for (auto f = scene->onScreenFields.rbegin(); f != scene->onScreenFields.rend(); ++f) {
            QstField* field = *f;
            for (const auto& layer : field->layers) {
                auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(layer.get());
                if (!itemLayer || !itemLayer->GetItem() || itemLayer->GetItem()->name != itemName ||
                    itemLayer->GetState() != itemLayer->GetItem()->GetCurrentState())
                    continue;
                const FRect r = layer->GetRect();
                const Point origin = field->GetScreenPosition();
                const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
                float best = -1.0f;
                for (int y = int(r.y); y < int(r.y + r.height); y += 2)
                    for (int x = int(r.x); x < int(r.x + r.width); x += 2) {
                        if (!itemLayer->HitTest(x, y) || !FieldOnTop(field, origin.x + x, origin.y + y))
                            continue;
                        const float d = (float(x) - cx) * (float(x) - cx) + (float(y) - cy) * (float(y) - cy);
                        if (best < 0.0f || d < best) {
                            best = d;
                            px = origin.x + x;
                            py = origin.y + y;
                        }
                    }
                if (best >= 0.0f)
                    return true;
            }
        }
        return false;
    }
    // The pixels of the picture the item shows in the main field.
    std::vector<uint32_t> ShownPixels(const std::string& itemName) const
    {
        for (const auto& layer : Scene()->GetField("main")->layers) {
            auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(layer.get());
            if (!itemLayer || !itemLayer->GetItem() || itemLayer->GetItem()->name != itemName ||
                itemLayer->GetState() != itemLayer->GetItem()->GetCurrentState())
                continue;
            auto* data = dynamic_cast<QstImageLayerData*>(layer->GetLayer()->data);
            auto* image = data ? dynamic_cast<MemoryImage*>(data->image.get()) : nullptr;
            if (image)
                return std::vector<uint32_t>(image->Pixels(),
                                             image->Pixels() + size_t(image->width) * size_t(image->height));
        }
        return {};
    }
    void ClickItem(const std::string& itemName)
    {
        Steps(25); // a picture that has just appeared fades in first
        int px = 0, py = 0;
        ASSERT_TRUE(ItemPoint(itemName, px, py)) << itemName << " in " << Scene()->GetSceneName();
        Click(px, py);
        Steps(5);
    }
    // A code lock's keys pressed in the code's order: keyOf gives the
    // picture of a key by its index from the first character.
    template <class KeyOf>
    void PressCode(const std::string& code, char first, KeyOf keyOf)
    {
        for (char c : code) {
            ClickPicture(keyOf(size_t(c - first)));
            Steps(3);
        }
    }
    void ClickPicture(const MinigamePicture* picture, bool right = false)
    {
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->image, nullptr) << picture->name;
        const Point origin = Scene()->GetScreenPosition();
        Click(origin.x + int(picture->x) + picture->image->width / 2,
              origin.y + int(picture->y) + picture->image->height / 2, right);
    }
    // Leaves the scene by an exit item and waits for the next one.
    void GoTo(const std::string& exitItem, const std::string& sceneName)
    {
        LeaveBy(exitItem);
        const bool arrived = StepUntil([&] { return Scene() && Scene()->GetSceneName() == sceneName; }, 3000);
        if (!arrived) {
            const auto& lines = env.sink.debugLines;
            for (size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i)
                std::cerr << lines[i] << "\n";
        }
        const BaseBoard* board = app->CurrentBoard();
        ASSERT_TRUE(arrived) << "no way from " << exitItem << " to " << sceneName << ", now "
                             << (board ? typeid(*board).name() : "none");
        ASSERT_NE(Settled<GameBoard>(), nullptr);
        Steps(30);
    }
    void CloseField(QstField* field)
    {
        ASSERT_NE(field, nullptr);
        const QstFieldControl* close = field->GetCloseControl();
        ASSERT_NE(close, nullptr);
        const Point at = field->GetScreenPosition();
        if (close->basePicture)
            Click(at.x + close->x + close->baseOffsetX + close->basePicture->width / 2,
                  at.y + close->y + close->baseOffsetY + close->basePicture->height / 2);
        else
            Click(at.x + close->x + close->width / 2, at.y + close->y + close->height / 2);
    }
    void DismissHelp()
    {
        Steps(40);
        if (!FindDeep<QstTutorDialog>(Scene()))
            return;
        Click(2, 2);
        Steps(40);
        EXPECT_EQ(FindDeep<QstTutorDialog>(Scene()), nullptr);
    }
    // A puzzle opened by a click on its object, or by using an inventory
    // item ("scene:item") on it.
    template <class Field>
    Field* OpenPuzzle(const std::string& object, const std::string& fieldName, const std::string& tool = "")
    {
        if (tool.empty())
            ClickItem(object);
        else
            UseOn(tool, object);
        EXPECT_TRUE(StepUntil([&] { return OnScreen(fieldName); }, 200)) << fieldName;
        DismissHelp();
        Steps(20);
        auto* field = dynamic_cast<Field*>(Scene()->GetField(fieldName));
        EXPECT_NE(field, nullptr) << fieldName;
        return field;
    }
    void ExpectClosedByWin(const std::string& fieldName, const std::string& object, const char* openState = "open")
    {
        EXPECT_TRUE(StepUntil([&] { return !OnScreen(fieldName); }, 1000)) << fieldName << " stays open";
        EXPECT_EQ(StateOf(Scene()->GetSceneName() + ":" + object), openState) << fieldName;
        Steps(50);
    }

    // ---- Inventory and journal ----
    QstPoolData* Pool() const { return Scene() ? Scene()->GetPool() : nullptr; }
    bool InPool(const std::string& ref) const
    {
        QstItem* item = QstScene::GetItemByRef(ref);
        return item && Pool() && Pool()->HasItem(item);
    }
    // Shows the strip and presses the item's place: the item hangs on the
    // mouse (or the front close-up takes it in its own way).
    void TakeFromPool(const std::string& ref)
    {
        QstPoolData* pool = Pool();
        ASSERT_NE(pool, nullptr);
        QstItem* item = QstScene::GetItemByRef(ref);
        ASSERT_TRUE(item && pool->HasItem(item)) << ref << " is not in the inventory";
        const QstPoolPlace* place = nullptr;
        StepUntil([&] {
            // The strip's low arrow stays in view and calls the strip up.
            if (pool->strip.lowArrowImage)
                MoveTo(pool->strip.x + pool->strip.lowArrowX + pool->strip.lowArrowImage->width / 2,
                       pool->strip.y + pool->strip.lowArrowY + pool->strip.lowArrowImage->height / 2);
            for (const QstPoolPlace& p : pool->places)
                if (p.entry && p.entry->item == item && p.entry->placed)
                    place = &p;
            return place && pool->strip.slide == 0.0f;
        }, 400);
        ASSERT_NE(place, nullptr) << ref;
        ASSERT_EQ(pool->strip.slide, 0.0f);
        Steps(20); // the row settles under the mouse
        const int px = pool->strip.x + int(place->x + place->width / 2);
        const int py = pool->strip.y + int(place->y + place->height / 2);
        Click(px, py);
    }
    void UseOn(const std::string& ref, const std::string& target)
    {
        // Still on the mouse after a use that left its next target in view.
        if (Pool()->GetDraggedItem() != QstScene::GetItemByRef(ref))
            TakeFromPool(ref);
        ASSERT_EQ(Pool()->GetDraggedItem(), QstScene::GetItemByRef(ref)) << ref << " does not hang on the mouse";
        int px = 0, py = 0;
        ASSERT_TRUE(ItemPoint(target, px, py)) << target;
        MoveTo(px, py);
        Steps(3);
        Click(px, py);
        Steps(30);
    }
    static bool InJournal(const std::string& record, const char* journal = "harbour")
    {
        NotebookEntry* entry = GetJournalEntry(journal);
        if (!entry)
            return false;
        QstBookRecord book;
        book.Read(*entry);
        return book.Has(record) || book.Has(record.size() == 1 ? "0" + record : record);
    }

    int TutorStep() const { return GameControllerCommon::Instance().Player().currentTutorialStep; }
    float Progress() const { return GameControllerCommon::Instance().Player().progress; }
    bool GroupVisible(const char* group) const
    {
        const QstFieldVisibleGroup* g = Scene()->GetField("main")->FindVisibleGroup(group);
        return g && g->visible;
    }
    // Clicks in the middle of the lock (a speech bubble may still cover its
    // lower corner) until it gives way.
    void TurnLock(QstFieldDoorLock* lock)
    {
        const Rect inner = lock->GetInnerArea();
        const Point at = lock->GetScreenPosition();
        for (int turn = 0; turn < 4 && !lock->solved; ++turn) {
            Click(at.x + inner.x + inner.width / 2, at.y + inner.y + inner.height / 3);
            StepUntil([&] { return !lock->turning; }, 300);
        }
    }
    // Takes a way out through its exit label (which the hover brings up once
    // the picture is fully shown), onto a board of any kind.
    void LeaveBy(const std::string& exitItem)
    {
        Steps(60);
        int px = 0, py = 0;
        ASSERT_TRUE(ItemPoint(exitItem, px, py)) << exitItem;
        MoveTo(px + 3, py + 3);
        Steps(10);
        Click(px, py);
    }

    GameBoard* PlayIntoHarbour()
    {
        GameBoard* board = PlayIntoFirstScene();
        if (!board)
            return nullptr;
        Steps(60);
        // The first scene's tutorial: its box has a button that ends it.
        if (auto* box = FindDeep<QstTutorialBox>(board); box && box->closeButton) {
            ClickWidget(box->closeButton);
            Steps(60);
        }
        return board;
    }

    // ---- The puzzles, as a player solves them ----
    void SolveMusicBox(QstFieldMusicBox* box)
    {
        for (int stage = 0; stage < 3 && box->stage == stage; ++stage) {
            for (int c = 0; c < QstFieldMusicBox::kColumns; ++c) {
                const auto& pin = box->pins[0][size_t(box->melodies[size_t(stage)][size_t(c)])][size_t(c)];
                Click(Scene()->GetScreenPosition().x + int(pin.x), Scene()->GetScreenPosition().y + int(pin.y));
            }
            ClickWidget(box->playButton.get());
            Seconds(4.0f);
        }
    }
    void SolveTileLock(QstFieldLock15* lock)
    {
        for (const auto& l : lock->locks) {
            if (l.inserted)
                continue;
            TakeFromPool("study:key");
            ASSERT_NE(Pool()->GetDraggedItem(), nullptr);
            Board()->avatar->requestedMood = Avatar::MOOD_NEUTRAL;
            ClickPicture(l.lockPicture);
            EXPECT_TRUE(l.inserted);
            EXPECT_NE(Board()->avatar->requestedMood, Avatar::MOOD_MAD) << "a key in its keyhole";
            Steps(30);
        }
        ASSERT_TRUE(lock->AllKeysIn());
        EXPECT_TRUE(InPool("study:key")) << "the key stays in the bag until the box opens";
        EXPECT_EQ(Pool()->GetDraggedItem(), nullptr);
        Seconds(1.2f);
        const auto moves = TileSolution(lock->Arrangement());
        ASSERT_FALSE(moves.empty());
        for (const TileMove& move : moves) {
            ClickPicture(lock->locks[size_t(move.first)].lockPicture, !move.second);
            StepUntil([&] { return !lock->moving; }, 200);
        }
    }
    void SolveJigsaw(QstFieldPuzzle* puzzle)
    {
        SolveJigsawByDragging(puzzle, *app->GetWidgetManager(), [&](int fromX, int fromY, int toX, int toY) {
            Drag(fromX, fromY, toX, toY);
            Steps(2);
        });
    }
    void SolveBurner(QstFieldGorelka* burner)
    {
        const MinigamePicture* stage = burner->stages[0].first;
        ASSERT_NE(stage->image, nullptr);
        const Point at = burner->GetScreenPosition();
        const int sx = at.x + int(stage->x) + stage->image->width / 2;
        const int sy = at.y + int(stage->y) + stage->image->height / 2;
        for (const auto& part : burner->parts) {
            const Point screen = part->GetScreenPosition();
            Drag(screen.x + part->width / 2, screen.y + part->height / 2, sx, sy);
            ASSERT_TRUE(part->placed);
            Seconds(2.0f);
        }
    }

};

// The waited skip time a profile file holds for a close-up of a scene; -1
// when it holds none. The file must be whole.
float StoredSkipTime(const std::string& file, const std::string& scene, const std::string& field)
{
    std::unique_ptr<IniDocument> doc;
    EXPECT_EQ(Profiles::ReadProfileFile(file, doc), Profiles::ReadResult::Ok) << file;
    if (!doc)
        return -1.0f;
    const auto it = doc->FindKey("Scenes", scene);
    if (it == IniDocument::End())
        return -1.0f;
    TiXmlDocument xml;
    xml.Parse(it.Value().c_str());
    for (TiXmlElement* f = xml.RootElement() ? xml.RootElement()->FirstChildElement("Field") : nullptr; f;
         f = f->NextSiblingElement("Field"))
        if (f->Attribute("name") && f->Attribute("name") == field && f->Attribute("skip_time"))
            return std::stof(f->Attribute("skip_time"));
    return -1.0f;
}

// A close-up left open writes nothing: its skip control's waited time
// counts on, but time passing is no change of play. The next change writes
// the profile once, with the time waited, and a kill after that leaves a
// file that gives the time back.
TEST_F(StoryFlow, AnIdleCloseUpWritesNothingAndTheNextChangeKeepsItsWaitedTime)
{
    ASSERT_NE(PlayIntoHarbour(), nullptr);
    app->SwitchToBoard(std::make_unique<GameBoard>("workshop"));
    ASSERT_TRUE(StepUntil([&] { return Scene() && Scene()->GetSceneName() == "workshop"; }, 3000));
    ASSERT_NE(Settled<GameBoard>(), nullptr);
    auto* chain = OpenPuzzle<QstFieldChain>("winch", "chain");
    ASSERT_NE(chain, nullptr);
    Seconds(2.0f); // the opened close-up is written
    Profiles& profiles = Profiles::Instance();
    const std::string file =
        ToSlashes(FileInFolder(ProfilesFolder(), profiles.Entries().at(profiles.CurrentName()).fileName));
    // Each write puts a new file in place of the old one.
    struct stat seen{};
    ASSERT_EQ(stat(file.c_str(), &seen), 0) << file;
    auto writesWithin = [&](float seconds) {
        int writes = 0;
        for (int i = 0; i < int(seconds * 50.0f); ++i) {
            Steps(1);
            struct stat now{};
            stat(file.c_str(), &now);
            writes += now.st_ino != seen.st_ino || now.st_mtim.tv_sec != seen.st_mtim.tv_sec ||
                      now.st_mtim.tv_nsec != seen.st_mtim.tv_nsec || now.st_size != seen.st_size;
            seen = now;
        }
        return writes;
    };
    const QstFieldControl* skip = chain->GetSkipControl();
    ASSERT_TRUE(skip->visible);
    const float before = skip->chargeElapsed;
    EXPECT_EQ(writesWithin(60.0f), 0) << "an idle minute in the close-up";
    ASSERT_TRUE(OnScreen("chain"));
    const float waited = skip->chargeElapsed;
    EXPECT_GT(waited, before + 59.0f);

    // The chain taken up: one write, with the time waited.
    const std::string untouched = TempDir::ReadFile(file);
    ClickItem("hook");
    ASSERT_TRUE(chain->active);
    EXPECT_EQ(writesWithin(3.0f), 1) << "the chain taken up";
    const std::string kept = TempDir::ReadFile(file);
    EXPECT_NE(kept, untouched);
    const float stored = StoredSkipTime(file, "workshop", "chain");
    EXPECT_GE(stored, waited);
    EXPECT_LE(stored, skip->chargeElapsed);

    // Killed from here on, the game leaves this file: the next start gives
    // the close-up the time it had waited.
    EndGame();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << kept;
    StartGame();
    ASSERT_NE(PlayIntoFirstScene(), nullptr);
    ASSERT_EQ(Scene()->GetSceneName(), "workshop");
    auto* again = dynamic_cast<QstFieldChain*>(Scene()->GetField("chain"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->active);
    // Open again, it has counted on for the moments since the start; the
    // exit after the kill's moment would have stored three seconds more.
    EXPECT_GE(again->GetSkipControl()->chargeElapsed, stored);
    EXPECT_LT(again->GetSkipControl()->chargeElapsed, stored + 2.0f);
}

// The pointer rests where the key opened the boathouse; once the hero has
// spoken, the first click there, without a move, goes in.
TEST_F(StoryFlow, TheFirstClickOnADoorJustOpenedUnderTheRestingPointerGoesIn)
{
    ASSERT_NE(PlayIntoHarbour(), nullptr);
    ASSERT_NE(QstGameControllerScene::Instance().GetOrLoadScene("study"), nullptr);
    QstItem* key = QstScene::GetItemByRef("study:boat_key");
    ASSERT_NE(key, nullptr);
    key->SetState("pool", true);
    Pool()->AddItem(key, "pool", "", nullptr, true, nullptr, nullptr);
    GoTo("to_pier", "pier");
    Seconds(3.0f);
    int px = 0, py = 0;
    ASSERT_TRUE(ItemPoint("boathouse", px, py));
    UseOn("study:boat_key", "boathouse");
    ASSERT_EQ(StateOf("pier:boathouse"), "open");
    const WidgetManager& wm = *app->GetWidgetManager();
    ASSERT_EQ(wm.mouseX, px);
    ASSERT_EQ(wm.mouseY, py);
    ASSERT_TRUE(StepUntil([&] { return Board()->bubble->alpha == 0.0f; }, 1000)) << "the hero has spoken";
    Seconds(0.5f);
    Click(px, py);
    EXPECT_TRUE(StepUntil([&] { return Scene() && Scene()->GetSceneName() == "workshop"; }, 1500))
        << "the first click stayed on the pier";
}

TEST_F(StoryFlow, TheHarbourTutorialLeadsThroughEveryKindOfStep)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(Scene()->GetSceneName(), "harbour");
    QstTutor* tutor = Scene()->GetTutor();
    ASSERT_NE(tutor, nullptr);
    ASSERT_EQ(tutor->steps.size(), 10u);
    EXPECT_EQ(TutorStep(), 0);
    // The intro left the quay's lamps dark; the journal has its first page.
    EXPECT_FALSE(GroupVisible("quay_lights"));
    EXPECT_TRUE(InJournal("1"));

    // A click the step does not ask for is refused.
    ClickItem("study_door");
    EXPECT_EQ(TutorStep(), 0);
    ClickItem("crate");
    EXPECT_EQ(TutorStep(), 1);
    ClickItem("match");
    ASSERT_TRUE(StepUntil([&] { return InPool("harbour:match"); }, 300));
    EXPECT_EQ(TutorStep(), 2);
    // Taking the match up is a step; dropping it on nothing goes back to it.
    TakeFromPool("harbour:match");
    EXPECT_EQ(TutorStep(), 3);
    Click(950, 220); // the sky, clear of the boxes
    Steps(20);
    EXPECT_EQ(TutorStep(), 2);
    TakeFromPool("harbour:match");
    EXPECT_EQ(TutorStep(), 3);
    int px = 0, py = 0;
    ASSERT_TRUE(ItemPoint("lantern", px, py));
    MoveTo(px, py);
    Steps(3);
    Click(px, py);
    Steps(30);
    EXPECT_EQ(StateOf("harbour:lantern"), "lit");
    EXPECT_TRUE(GroupVisible("quay_lights")) << "the lantern lights the quay's lamps";
    EXPECT_EQ(TutorStep(), 4);

    ClickWidget(board->bookButton);
    EXPECT_EQ(TutorStep(), 5);
    StepUntil([&] { return FindDeep<QstBook>(board) && FindDeep<QstBook>(board)->progress >= 1.0f; }, 300);
    Click(4, 4);
    StepUntil([&] { return FindDeep<QstBook>(board) == nullptr; }, 300);

    // The board's market: the step ends with the won level only.
    ClickItem("sign");
    ASSERT_TRUE(StepUntil([&] { return InPool("harbour:hairpin"); }, 300));
    EXPECT_EQ(StateOf("harbour:sign"), "read");
    EXPECT_EQ(TutorStep(), 6);

    // The hairpin on the chest: its lock's close-up, with the lock's own
    // help and no tutorial box, which cannot be closed before it is solved.
    auto* lock = OpenPuzzle<QstFieldDoorLock>("chest", "lock", "harbour:hairpin");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(TutorStep(), 7);
    Steps(120);
    EXPECT_EQ(FindDeep<QstTutorialBox>(board), nullptr) << "the step shows no box";
    app->GetWidgetManager()->HandleKeyDown(27);
    Steps(60);
    EXPECT_TRUE(OnScreen("lock")) << "the step keeps the close-up open";
    TurnLock(lock);
    ASSERT_TRUE(StepUntil([&] { return OnScreen("chest") && !OnScreen("lock"); }, 1000));
    EXPECT_EQ(StateOf("harbour:chest"), "open");
    EXPECT_EQ(TutorStep(), 8);
    // The key must be taken first.
    Steps(60);
    CloseField(Scene()->GetField("chest"));
    Steps(60);
    EXPECT_TRUE(OnScreen("chest"));
    ClickItem("key");
    ASSERT_TRUE(StepUntil([&] { return InPool("harbour:key"); }, 300));
    EXPECT_EQ(TutorStep(), 9);
    // The last box goes by itself; the step waits on.
    ASSERT_NE(FindDeep<QstTutorialBox>(board), nullptr);
    EXPECT_TRUE(StepUntil([&] { return FindDeep<QstTutorialBox>(board) == nullptr; }, 1500));
    EXPECT_EQ(TutorStep(), 9);
    CloseField(Scene()->GetField("chest"));
    ASSERT_TRUE(StepUntil([&] { return !OnScreen("chest"); }, 300));
    EXPECT_EQ(TutorStep(), 10);
    EXPECT_TRUE(tutor->IsFinished());
    // Free now: the study's door answers.
    ClickItem("study_door");
    EXPECT_EQ(StateOf("harbour:study_door"), "locked");
    UseOn("harbour:key", "study_door");
    EXPECT_EQ(StateOf("harbour:study_door"), "open");
    // Lantern, market, lock and door: four of the story's milestones.
    EXPECT_NEAR(Progress(), 4.0f / 22.0f, 1e-4f);
}

TEST_F(StoryFlow, TheWholeStoryPlaysFromTheHarbourToTheLastMovieAndFillsTheProgressBar)
{
    ASSERT_NE(PlayIntoHarbour(), nullptr);
    ASSERT_EQ(Scene()->GetSceneName(), "harbour");

    // The board is read by the lantern's light; the market's hairpin picks
    // the sea chest's lock; the chest's key opens the harbour master's door.
    ClickItem("study_door");
    EXPECT_EQ(StateOf("harbour:study_door"), "locked");
    ClickItem("chest");
    EXPECT_FALSE(OnScreen("lock")) << "locked: it only says so";
    ClickItem("sign");
    Steps(30);
    EXPECT_FALSE(InPool("harbour:hairpin")) << "too dark to read the board";
    ClickItem("crate");
    ClickItem("match");
    ASSERT_TRUE(StepUntil([&] { return InPool("harbour:match"); }, 300));
    UseOn("harbour:match", "lantern");
    EXPECT_EQ(StateOf("harbour:lantern"), "lit");
    ClickItem("sign");
    ASSERT_TRUE(StepUntil([&] { return InPool("harbour:hairpin"); }, 300));
    auto* chestLock = OpenPuzzle<QstFieldDoorLock>("chest", "lock", "harbour:hairpin");
    ASSERT_NE(chestLock, nullptr);
    TurnLock(chestLock);
    ASSERT_TRUE(StepUntil([&] { return OnScreen("chest") && !OnScreen("lock"); }, 1000));
    Steps(40);
    ClickItem("key");
    ASSERT_TRUE(StepUntil([&] { return InPool("harbour:key"); }, 300))
        << "key " << StateOf("harbour:key") << " tutorial " << (FindDeep<QstTutorialBox>(Board()) != nullptr);
    CloseField(Scene()->GetField("chest"));
    ASSERT_TRUE(StepUntil([&] { return !OnScreen("chest"); }, 300));
    UseOn("harbour:key", "study_door");
    EXPECT_EQ(StateOf("harbour:study_door"), "open");
    EXPECT_FALSE(InPool("harbour:key"));
    EXPECT_TRUE(InJournal("5"));
    GoTo("study_door", "study");

    // The study: the tune gives the bureau's code, the bureau the safe's.
    auto* music = OpenPuzzle<QstFieldMusicBox>("musicbox", "music");
    ASSERT_NE(music, nullptr);
    SolveMusicBox(music);
    ExpectClosedByWin("music", "musicbox");
    EXPECT_TRUE(InJournal("6"));

    auto* buro = OpenPuzzle<QstFieldBuro>("bureau", "buro");
    ASSERT_NE(buro, nullptr);
    EXPECT_EQ(buro->combination, "2413") << "the slip's code";
    // A puzzle's keys are no item of the close-up: the field takes a click
    // on them as a click on nothing, and the hero frowns.
    Avatar* avatar = Board()->avatar.get();
    ASSERT_NE(avatar, nullptr);
    PressCode(buro->combination, '1', [&](size_t i) { return buro->buttons[i].hoverPicture; });
    EXPECT_EQ(avatar->requestedMood, Avatar::MOOD_MAD) << "the right keys";
    ExpectClosedByWin("buro", "bureau");
    EXPECT_TRUE(InJournal("7"));

    auto* safe = OpenPuzzle<QstFieldSeif>("safe", "safe");
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(safe->combination, "3710") << "the letter's code";
    PressCode(safe->combination, '0', [&](size_t i) { return safe->digits[i].picture; });
    EXPECT_EQ(avatar->requestedMood, Avatar::MOOD_MAD) << "the dial";
    ExpectClosedByWin("safe", "safe");
    EXPECT_TRUE(StepUntil([&] { return InPool("study:chart"); }, 300));
    EXPECT_TRUE(InJournal("8"));
    // Calm again, the hero frowns at a click on nothing as well.
    EXPECT_TRUE(StepUntil([&] { return avatar->shownMood == Avatar::MOOD_NEUTRAL; }, 2000));
    Click(600, 100); // the study's bare wall
    Steps(3);
    EXPECT_EQ(avatar->requestedMood, Avatar::MOOD_MAD) << "a click on nothing";

    // The little door hides the key of the tile box.
    EXPECT_EQ(StateOf("study:key"), "off");
    ClickItem("door");
    EXPECT_FALSE(OnScreen("door")) << "locked: it wants the hairpin";
    auto* door = OpenPuzzle<QstFieldDoorLock>("door", "door", "harbour:hairpin");
    ASSERT_NE(door, nullptr);
    TurnLock(door);
    ExpectClosedByWin("door", "door");
    EXPECT_FALSE(InPool("harbour:hairpin")) << "its work is done";
    ASSERT_EQ(StateOf("study:key"), "normal");
    ClickItem("key");
    ASSERT_TRUE(StepUntil([&] { return InPool("study:key"); }, 300));

    auto* lock = OpenPuzzle<QstFieldLock15>("tiles", "lock");
    ASSERT_NE(lock, nullptr);
    SolveTileLock(lock);
    ExpectClosedByWin("lock", "tiles");
    EXPECT_TRUE(StepUntil([&] { return InPool("study:boat_key"); }, 300));
    EXPECT_FALSE(InPool("study:key")) << "the tile box keeps its key";
    EXPECT_TRUE(InJournal("9"));

    // Back through the harbour to the pier: the boathouse key opens the workshop.
    GoTo("exit", "harbour");
    GoTo("to_pier", "pier");
    ClickItem("boathouse");
    EXPECT_EQ(StateOf("pier:boathouse"), "locked");
    EXPECT_EQ(Said(), Lang::Instance()("MsgBubble", "BoathouseKeyInBag")) << "its key is in the bag already";
    UseOn("study:boat_key", "boathouse");
    EXPECT_EQ(StateOf("pier:boathouse"), "open");
    EXPECT_FALSE(InPool("study:boat_key"));
    GoTo("boathouse", "workshop");

    // The keeper's bench: its level gives the oil can, which no longer
    // stands on the shelf: where the shelf's picture changes, the red can
    // was and is gone.
    const std::vector<uint32_t> cluttered = ShownPixels("bench");
    ClickItem("bench");
    ASSERT_TRUE(StepUntil([&] { return InPool("workshop:oilcan"); }, 300));
    EXPECT_EQ(StateOf("workshop:bench"), "searched");
    const std::vector<uint32_t> searched = ShownPixels("bench");
    ASSERT_EQ(searched.size(), cluttered.size());
    auto red = [](uint32_t p) {
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        return (p >> 24) >= 128 && r >= 90 && r >= 2 * g && r >= 2 * b;
    };
    int redBefore = 0, redAfter = 0;
    for (size_t i = 0; i < cluttered.size(); ++i)
        if (cluttered[i] != searched[i]) {
            redBefore += red(cluttered[i]);
            redAfter += red(searched[i]);
        }
    EXPECT_GE(redBefore, 100) << "the shelf does not change where the red can stood";
    EXPECT_EQ(redAfter, 0) << "the oil can still on the shelf";

    auto* jigsaw = OpenPuzzle<QstFieldPuzzle>("jigsaw", "puzzle");
    ASSERT_NE(jigsaw, nullptr);
    SolveJigsaw(jigsaw);
    ExpectClosedByWin("puzzle", "jigsaw");
    EXPECT_TRUE(InJournal("10"));

    auto* spy = OpenPuzzle<QstFieldSpyGlass>("telescope", "spy");
    ASSERT_NE(spy, nullptr);
    const Point spyAt = spy->GetScreenPosition();
    for (int i = 0; i < 400 && OnScreen("spy"); ++i) {
        MoveTo(spyAt.x + 400 + (i % 200), spyAt.y + 300 + (i % 100));
        Steps(2);
    }
    ExpectClosedByWin("spy", "telescope");
    EXPECT_TRUE(InJournal("11"));

    // The sealed sarcophagus: the winch's chain lifts its lid.
    ClickItem("sarcophagus");
    EXPECT_FALSE(OnScreen("mummy"));
    auto* chain = OpenPuzzle<QstFieldChain>("winch", "chain");
    ASSERT_NE(chain, nullptr);
    ClickItem("hook");
    ASSERT_TRUE(chain->active);
    ClickItem("post1");
    Steps(10);
    ClickItem("post2");
    ExpectClosedByWin("chain", "winch");
    EXPECT_EQ(StateOf("workshop:sarcophagus"), "closed");
    // No fire yet: the lifted lid shows the mummy, but its close-up waits for the torch.
    ClickItem("sarcophagus");
    Steps(10);
    EXPECT_FALSE(OnScreen("mummy"));
    EXPECT_EQ(Said(), Lang::Instance()("MsgBubble", "MummyNoFire"));

    // The burner lights the lamps and the torch.
    EXPECT_EQ(StateOf("workshop:torch"), "off");
    auto* burner = OpenPuzzle<QstFieldGorelka>("burner", "burner");
    ASSERT_NE(burner, nullptr);
    SolveBurner(burner);
    ExpectClosedByWin("burner", "burner");
    ASSERT_EQ(StateOf("workshop:torch"), "normal");
    const QstFieldVisibleGroup* dark = Scene()->GetField("main")->FindVisibleGroup("dark");
    ASSERT_NE(dark, nullptr);
    EXPECT_FALSE(dark->visible) << "the room's dusk is gone";
    // The torch burns where it lies: the mummy is not faced without it in the bag.
    ClickItem("sarcophagus");
    Steps(10);
    EXPECT_FALSE(OnScreen("mummy"));
    EXPECT_EQ(Said(), Lang::Instance()("MsgBubble", "MummyTorchThere"));
    ClickItem("torch");
    ASSERT_TRUE(StepUntil([&] { return InPool("workshop:torch"); }, 300));

    // The mummy: the torch taken up before it starts the aiming.
    auto* mummy = OpenPuzzle<QstFieldMummy>("sarcophagus", "mummy");
    ASSERT_NE(mummy, nullptr);
    TakeFromPool("workshop:torch");
    EXPECT_EQ(Pool()->GetDraggedItem(), nullptr) << "the close-up took the torch for itself";
    ASSERT_TRUE(mummy->fireMode);
    EXPECT_TRUE(Pool()->IsFireMode());
    Seconds(1.0f);
    EXPECT_EQ(Pool()->strip.slide, 1.0f) << "the strip stays hidden while aiming";
    for (int hit = 0; hit < 10 && mummy->fireMode; ++hit) {
        int px = 0, py = 0;
        ASSERT_TRUE(ItemPoint("mummy", px, py));
        Click(px - mummy->virtualOffset.x, py - mummy->virtualOffset.y);
        Seconds(2.3f);
    }
    EXPECT_FALSE(Pool()->IsFireMode());
    ExpectClosedByWin("mummy", "sarcophagus");
    // The hero speaks of the fall, not of the fight the last strike ended.
    EXPECT_EQ(Said(), Lang::Instance()("MsgBubble", "CompassFound"));
    EXPECT_TRUE(StepUntil([&] { return InPool("workshop:compass"); }, 300));
    EXPECT_FALSE(InPool("workshop:torch"));
    EXPECT_TRUE(InJournal("12"));

    // The way back to the pier: the oil lights the lamp, whose light shows
    // the boat; the wreck's rope goes into the bag and moors it.
    GoTo("exit", "pier");
    EXPECT_TRUE(InPool("study:chart"));
    EXPECT_TRUE(InPool("workshop:compass"));
    EXPECT_EQ(StateOf("pier:boat"), "dark");
    UseOn("workshop:oilcan", "lamp");
    EXPECT_EQ(StateOf("pier:lamp"), "lit");
    EXPECT_EQ(StateOf("pier:boat"), "adrift");
    ClickItem("wreck");
    ASSERT_TRUE(StepUntil([&] { return InPool("pier:rope"); }, 300)) << "the dialog's word: into the bag";
    EXPECT_EQ(StateOf("pier:wreck"), "searched");
    // The storm board plays the storm, back on the pier where it was read;
    // the storm trips the pier's lights, which the fuse box's lever brings
    // back. The board has had its say: the compass then points from the
    // rope to the boat.
    ClickItem("sign");
    ASSERT_TRUE(StepUntil([&] { return dynamic_cast<Movie*>(app->CurrentBoard()) != nullptr; }, 500));
    EXPECT_EQ(dynamic_cast<Movie*>(app->CurrentBoard())->movieName, "storm");
    Settled<Movie>();
    app->GetWidgetManager()->HandleKeyDown(27);
    ASSERT_NE(Settled<GameBoard>(), nullptr);
    ASSERT_EQ(Scene()->GetSceneName(), "pier");
    Steps(30);
    // The signpost goes back to the harbour, and the harbour's to the pier.
    GoTo("to_harbour", "harbour");
    GoTo("to_pier", "pier");
    ClickItem("locker");
    ASSERT_TRUE(StepUntil([&] { return OnScreen("locker"); }, 200));
    ClickItem("lever");
    ASSERT_TRUE(StepUntil([&] { return !OnScreen("locker"); }, 300));
    EXPECT_EQ(StateOf("pier:sign"), "read");
    HintWidget* compass = Board()->hintWidget;
    ASSERT_TRUE(compass && compass->timer);
    compass->timer->rechargeValue = compass->timer->rechargeTime;
    Steps(2);
    ClickWidget(compass);
    Steps(5);
    EXPECT_EQ(Pool()->hintItem, QstScene::GetItemByRef("pier:rope")) << "the compass points at the boat";
    UseOn("pier:rope", "boat");
    EXPECT_EQ(StateOf("pier:boat"), "moored");
    EXPECT_TRUE(InJournal("13"));
    ASSERT_TRUE(StepUntil([&] { return StateOf("pier:sail") == "normal"; }, 200));
    LeaveBy("sail");
    ASSERT_TRUE(StepUntil([&] { return dynamic_cast<Movie*>(app->CurrentBoard()) != nullptr; }, 500))
        << "the voyage's movie";
    EXPECT_EQ(dynamic_cast<Movie*>(app->CurrentBoard())->movieName, "voyage");
    Settled<Movie>();
    app->GetWidgetManager()->HandleKeyDown(27);
    ASSERT_NE(Settled<GameBoard>(), nullptr);
    ASSERT_EQ(Scene()->GetSceneName(), "deck");
    Steps(30);

    // Aboard: a cluster of its own, with its own bag and journal.
    EXPECT_EQ(Scene()->GetClusterName(), "boat");
    EXPECT_NE(Pool(), QstGameControllerScene::Instance().GetPoolData("harbour"));
    EXPECT_FALSE(InPool("study:chart"));
    ClickItem("logbook");
    ASSERT_TRUE(StepUntil([&] { return OnScreen("log"); }, 200));
    EXPECT_TRUE(InJournal("1", "boat"));
    CloseField(Scene()->GetField("log"));
    ASSERT_TRUE(StepUntil([&] { return !OnScreen("log"); }, 300));
    ClickWidget(Board()->bookButton);
    QstBook* book = FindDeep<QstBook>(Board());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->style, "book_old");
    StepUntil([&] { return book->progress >= 1.0f; }, 300);
    ASSERT_LE(book->pages.size(), 2u);
    // Its three buttons show, whether there is a spread to turn to or not;
    // a key does nothing, a click beside it closes it.
    EXPECT_TRUE(book->closeButton->visible && book->leftButton->visible && book->rightButton->visible);
    app->GetWidgetManager()->HandleKeyDown(27);
    Steps(100);
    ASSERT_EQ(FindDeep<QstBook>(Board()), book) << "a key leaves the journal open";
    EXPECT_EQ(book->target, 1.0f);
    Click(4, 4);
    EXPECT_TRUE(StepUntil([&] { return FindDeep<QstBook>(Board()) == nullptr; }, 300));
    EXPECT_EQ(Scene()->GetSceneName(), "deck");

    // Below deck: the cabin's lantern, filled at the cask (it stays on the
    // mouse, the stove in view), lit at the stove.
    GoTo("hatch", "hold");
    ClickItem("cabin");
    ASSERT_TRUE(StepUntil([&] { return InPool("hold:lantern"); }, 300));
    UseOn("hold:lantern", "cask");
    EXPECT_EQ(StateOf("hold:lantern"), "pool_full");
    EXPECT_EQ(StateOf("hold:oil"), "pool");
    UseOn("hold:lantern", "stove");
    EXPECT_EQ(StateOf("hold:lantern"), "pool_lit");
    for (const QstPoolPlace& place : Pool()->places) {
        if (place.entry && place.entry->item == QstScene::GetItemByRef("hold:lantern")) {
            ASSERT_TRUE(place.entry->picture && place.entry->picture->state);
            EXPECT_EQ(place.entry->picture->state->name, "pool_lit") << "the bag shows the lit lantern";
        }
    }
    GoTo("ladder", "deck");

    // Hung on the mast it answers the far light; the wheel steers for it.
    // The mast takes it where it will hang (the middle of the hung
    // lantern's picture) and where the compass sparkles for it.
    QstItem* mast = QstScene::GetItemByRef("deck:mast");
    ASSERT_NE(mast, nullptr);
    QstFieldItemLayer* bareMast = nullptr;
    for (QstFieldItemLayer* layer : mast->GetState("bare")->layers)
        bareMast = bareMast ? bareMast : layer;
    ASSERT_NE(bareMast, nullptr);
    bool hungPictureFound = false;
    for (QstFieldItemLayer* layer : mast->GetState("lit")->layers) {
        if (!layer->GetLayer() || !layer->GetLayer()->data || layer->GetLayer()->data->name.find("mast_lamp") == std::string::npos)
            continue;
        hungPictureFound = true;
        const FRect r = layer->GetRect();
        for (float fx : {0.3f, 0.5f, 0.7f})
            for (float fy : {0.3f, 0.5f, 0.7f})
                EXPECT_TRUE(bareMast->HitTest(int(r.x + r.width * fx), int(r.y + r.height * fy)))
                    << "the lantern's place on the mast takes it at " << fx << "," << fy;
    }
    EXPECT_TRUE(hungPictureFound);
    if (Pool()->GetDraggedItem() != QstScene::GetItemByRef("hold:lantern"))
        TakeFromPool("hold:lantern");
    const int* sparkle = mast->GetState("bare")->hintPos;
    MoveTo(sparkle[0], sparkle[1]);
    Steps(3);
    Click(sparkle[0], sparkle[1]);
    Steps(30);
    EXPECT_EQ(StateOf("deck:mast"), "lit");
    EXPECT_FALSE(InPool("hold:lantern"));
    ASSERT_TRUE(StepUntil([&] { return StateOf("deck:wheel") == "ready"; }, 400));
    EXPECT_EQ(StateOf("deck:farlight"), "near");
    EXPECT_TRUE(InJournal("4", "boat"));
    // A click on the hung lantern tells what it did, and where to now.
    Seconds(1.0f);
    Click(sparkle[0], sparkle[1]);
    Steps(5);
    EXPECT_EQ(Said(), Lang::Instance()("MsgBubble", "MastLanternAnswered"));
    EXPECT_NE(Board()->avatar->requestedMood, Avatar::MOOD_MAD);
    EXPECT_FLOAT_EQ(Progress(), 1.0f) << "every milestone of the story counted";
    LeaveBy("wheel");
    ASSERT_TRUE(StepUntil([&] { return dynamic_cast<Movie*>(app->CurrentBoard()) != nullptr; }, 500));
    EXPECT_EQ(dynamic_cast<Movie*>(app->CurrentBoard())->movieName, "mov_22");
    Settled<Movie>();
    app->GetWidgetManager()->HandleKeyDown(27);
    EXPECT_NE(Settled<AboutScreen>(), nullptr);
    EXPECT_TRUE(GameControllerCommon::Instance().Player().gameComplete);
}

} // namespace
} // namespace Quib::StoryFlowTests
