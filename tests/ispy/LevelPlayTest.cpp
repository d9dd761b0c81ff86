// The demo levels played on the board without a display: scripted clicks
// at the objects' pixels (found from the level data), misses, hints, the
// win and the hand-back to the scene, a visit saved half-done and finished
// after a restart, and every thing found by a click wherever it shows.
#include "framework/files/ProcessLog.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/GameControllerCommon.h"
#include "src/game/ispy/ElementImageQueue.h"
#include "src/game/ispy/ElementSprite.h"
#include "src/game/ispy/GameControllerISpy.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/ispy/TLevel.h"
#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"
#include "src/ui/HintTimer.h"
#include "src/ui/HintWidget.h"
#include "platform/headless/CapturingSink.h"
#include "tests/ispy/IspyTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Quib::IspyTesting {

namespace {

const char* const kLevels[] = {"market", "cabin", "workshop", "hog_pier"};

// A board on a level, entered as a scene's ToHOG action enters it.
struct Visit {
    Visit(const std::string& level, const SBackFromHOGData& data)
    {
        board = std::make_unique<ISpy>();
        board->SetBounds(0, 0, 1024, 768);
        GameControllerISpy& controller = GameControllerISpy::Instance();
        controller.SetLevelName(level);
        TLevel* current = controller.GetCurrentLevel();
        board->picture = FindLevelEntryByName(current, level);
        StoreLastSceneForHog(board.get(), data);
        board->Init();
        board->LoadImages();
        board->Start();
        screen.reset(new MemoryImage());
        screen->Resize(1024, 768);
    }
    ~Visit() { board->OnLeft(); }

    // One frame: the board's update, the tweens, the drawing.
    void Frame(float seconds = 0.05f)
    {
        board->UpdateBoard(seconds);
        Process::StepAll(seconds);
        Graphics g(screen.get());
        board->Draw(g);
    }
    TPicture& Picture() { return *board->picture; }

    std::unique_ptr<ISpy> board;
    std::unique_ptr<MemoryImage> screen;
};

// The element drawn on top at a screen point, of those that can be hit.
TPaintElement* TopAt(TPicture& picture, const Point& p)
{
    for (size_t i = picture.drawList.size(); i-- > 0;)
        if (picture.drawList[i]->CanBeHitAt(p.x - picture.pictureRect.x, p.y - picture.pictureRect.y))
            return picture.drawList[i];
    return nullptr;
}

// A screen point where the element is in view (nothing drawn over it) and
// the picture's hit test answers it.
std::optional<Point> PointOn(TPicture& picture, TPaintElement* e)
{
    if (!e->currentFrame || !e->currentFrame->image)
        return std::nullopt;
    const Point at = e->GetFramePosition();
    const Point size = e->GetFrameSize();
    for (int y = 0; y < size.y; y += 2)
        for (int x = 0; x < size.x; x += 2) {
            const Point p(picture.pictureRect.x + at.x + x, picture.pictureRect.y + at.y + y);
            if (TopAt(picture, p) == e && picture.HitTest(p.x, p.y) == e)
                return p;
        }
    return std::nullopt;
}

// A screen point inside the picture where nothing can be found.
Point EmptyPoint(TPicture& picture)
{
    for (int y = picture.pictureRect.y + 5; y < picture.pictureRect.y + picture.pictureRect.height; y += 7)
        for (int x = picture.pictureRect.x + 5; x < picture.pictureRect.x + picture.pictureRect.width; x += 7)
            if (TPaintElement* e = picture.HitTest(x, y); !e || e->taken)
                return Point(x, y);
    return Point(-1, -1);
}

// The elements that can be found now (active lines), in notepad order.
std::vector<TPaintElement*> Findable(TPicture& picture)
{
    std::vector<TPaintElement*> out;
    for (auto& line : picture.notepad.lines) {
        if (!line->active || line->count == 0)
            continue;
        for (TPaintElement* e : picture.drawList)
            if (e->text == line->keyText && !e->taken)
                out.push_back(e);
    }
    return out;
}

SBackFromHOGData ReturnFor(const std::string& level)
{
    SBackFromHOGData data;
    data.sceneName = "quay_" + level;
    data.wonActions = "quay_" + level + "_WinHOG";
    data.itemRef = "quay_" + level + ":crate";
    data.foundItems = {"lamp", "rope"};
    data.hogItem = "";
    return data;
}

// Clicks every findable element, `limit` at most; returns the clicks made.
int ClickFindable(Visit& visit, int limit = 1000)
{
    int clicks = 0;
    for (bool progress = true; progress && clicks < limit;) {
        progress = false;
        for (TPaintElement* e : Findable(visit.Picture())) {
            if (clicks >= limit)
                break;
            std::optional<Point> p = PointOn(visit.Picture(), e);
            EXPECT_TRUE(p.has_value()) << e->name << " of " << visit.Picture().name << " cannot be clicked";
            if (!p)
                continue;
            const int left = visit.Picture().notepad.FindRecord(e->text)->count;
            visit.board->OnMouseDown(p->x, p->y, CLICK_LEFT);
            EXPECT_EQ(visit.Picture().notepad.FindRecord(e->text)->count, left - 1) << e->name;
            EXPECT_TRUE(std::find(visit.Picture().drawList.begin(), visit.Picture().drawList.end(), e) ==
                        visit.Picture().drawList.end());
            ++clicks;
            progress = true;
        }
    }
    return clicks;
}

} // namespace

class LevelPlayTest : public ::testing::Test {
protected:
    LevelPlayTest() : world(std::string(), true) {}
    ~LevelPlayTest() override { GameControllerISpy::Instance().ClearLevels(); }

    IspyWorld world;
    RecordingHost host;
};

TEST_F(LevelPlayTest, EveryDemoLevelIsWonByClickingItsObjects)
{
    for (const char* name : kLevels) {
        SCOPED_TRACE(name);
        const SBackFromHOGData data = ReturnFor(name);
        host.handedBack.clear();
        host.menus = 0;
        host.returns.clear();
        host.dialogs.clear();
        Visit visit(name, data);
        TPicture& picture = visit.Picture();
        TLevel& level = *picture.level;
        std::string last;
        ASSERT_TRUE(Profiles::Instance().Lookup("Main", "LastScene", last));
        EXPECT_EQ(last, "hog:" + std::string(name) + "," + data.Serialize());
        EXPECT_EQ(visit.board->GetMusicId(), "cluster_of_" + data.sceneName);
        // The search lists ItemsInHog texts; the other objects are decoration.
        ASSERT_GE(picture.items.size(), 15u);
        EXPECT_EQ(int(picture.notepad.RecordCount()), picture.itemsInHog);
        EXPECT_EQ(level.CountRecordsLeft(), picture.itemsInHog);
        EXPECT_EQ(ElementImageQueue::Count(), 0u);

        // A miss turns the cursor red for a second.
        const Point empty = EmptyPoint(picture);
        ASSERT_GE(empty.x, 0);
        visit.board->OnMouseDown(empty.x, empty.y, CLICK_LEFT);
        EXPECT_TRUE(visit.board->missFlag);
        // A second miss while the first one's tween runs starts it again.
        visit.board->OnMouseDown(empty.x, empty.y, CLICK_LEFT);
        for (int i = 0; i < 25; ++i)
            visit.Frame();
        EXPECT_FALSE(visit.board->missFlag);
        EXPECT_EQ(visit.board->statistic.missTimes.size(), 2u);

        // A hint marks an element of an active line; taking it removes the mark.
        ASSERT_TRUE(visit.board->RequestHint());
        ASSERT_EQ(visit.board->hintMarkers.size(), 1u);
        TPaintElement* hinted = visit.board->hintMarkers[0]->element;
        ASSERT_NE(hinted, nullptr);
        EXPECT_TRUE(picture.notepad.FindRecord(hinted->text)->active);
        visit.Frame(0.25f);
        EXPECT_NE(hinted->glowColour, 0u);
        std::optional<Point> p = PointOn(picture, hinted);
        ASSERT_TRUE(p.has_value());
        const int score = level.score;
        visit.board->OnMouseDown(p->x, p->y, CLICK_LEFT);
        EXPECT_TRUE(visit.board->hintMarkers.empty());
        EXPECT_EQ(hinted->glowColour, 0u);
        EXPECT_EQ(level.score, score + 50);
        EXPECT_TRUE(visit.board->statistic.missTimes.empty());

        // The rest: click what the notepad shows, let finished lines make
        // room for the next, until the level is won.
        int clicks = 1;
        for (int round = 0; round < 40 && !visit.board->won; ++round) {
            clicks += ClickFindable(visit);
            for (int i = 0; i < 25 && !visit.board->won; ++i)
                visit.Frame();
        }
        ASSERT_TRUE(visit.board->won);
        EXPECT_EQ(level.CountRecordsLeft(), 0);
        EXPECT_EQ(level.score, score + 50 * clicks);
        EXPECT_FALSE(level.changed);
        ASSERT_EQ(host.handedBack.size(), 1u);
        EXPECT_EQ(host.handedBack[0].Serialize(), data.Serialize());
        ASSERT_TRUE(Profiles::Instance().Lookup("Main", "LastScene", last));
        EXPECT_EQ(last, "scene:" + data.sceneName);
        EXPECT_FALSE(visit.board->IsInExitZone(767));

        // Two seconds later the item dialog, then back to the scene once.
        for (int i = 0; i < 30; ++i)
            visit.Frame(0.1f);
        EXPECT_EQ(host.dialogs, std::vector<std::string>{data.sceneName + ":lamp"});
        EXPECT_TRUE(host.returns.empty());
        visit.board->OnDialogClosed();
        for (int i = 0; i < 10; ++i)
            visit.Frame(0.1f);
        EXPECT_EQ(host.returns, std::vector<std::string>{data.sceneName});
    }
}

TEST_F(LevelPlayTest, TheDemoScenesFindWhatTheyAskFor)
{
    // The scenes' ToHOG actions: the pier's wreck for its rope, the
    // harbour master's board for a gold coin.
    const std::pair<const char*, const char*> asks[] = {{"hog_pier", "rope"}, {"market", "gold_coin"}};
    for (const auto& [level, item] : asks) {
        SBackFromHOGData data = ReturnFor(level);
        data.hogItem = item;
        data.foundItems = {item};
        Visit visit(level, data);
        ASSERT_FALSE(visit.Picture().notepad.lines.empty()) << level;
        EXPECT_EQ(visit.Picture().notepad.lines[0]->keyText, LookupKeyText("Keys", item)) << level;
        EXPECT_TRUE(visit.Picture().notepad.lines[0]->active) << level;
    }
}

TEST_F(LevelPlayTest, ExitZoneAndClicksThatDoNothing)
{
    Visit visit("market", ReturnFor("market"));
    const int top = visit.Picture().notepad.y;
    const int exitRow = 768 - (768 - top) / 2;
    const size_t listed = visit.Picture().drawList.size();
    visit.board->OnMouseDown(10, exitRow - 1, CLICK_RIGHT);
    visit.board->OnMouseDown(10, exitRow - 1, CLICK_LEFT_DOUBLE);
    visit.board->OnMouseDown(10, exitRow, CLICK_RIGHT);
    EXPECT_TRUE(host.returns.empty());
    EXPECT_FALSE(visit.board->missFlag);
    visit.board->OnMouseDown(10, exitRow - 1, CLICK_LEFT);
    EXPECT_TRUE(visit.board->missFlag);
    EXPECT_TRUE(host.returns.empty());
    visit.board->OnMouseDown(10, exitRow, CLICK_LEFT);
    EXPECT_EQ(host.returns, std::vector<std::string>{"quay_market"});
    EXPECT_EQ(visit.Picture().drawList.size(), listed);
}

TEST_F(LevelPlayTest, ARingIsFoundByAClickInItsMiddle)
{
    int rings = 0;
    for (const char* level : kLevels) {
        Visit visit(level, ReturnFor(level));
        TPicture& picture = visit.Picture();
        TPaintElement* ring = nullptr;
        for (TPaintElement* e : picture.drawList)
            if (e->name == "trash/ring")
                ring = e;
        if (!ring || ring->taken)
            continue; // not searched for in this level's list
        ++rings;
        // Where the eye puts the ring: the middle of its picture, which its
        // band goes round.
        const Point at = ring->GetFramePosition();
        const Point size = ring->GetFrameSize();
        const Point middle(picture.pictureRect.x + at.x + size.x / 2, picture.pictureRect.y + at.y + size.y / 2);
        if (TopAt(picture, middle) != ring && TopAt(picture, middle) != nullptr)
            continue; // something of the picture lies over it there
        visit.board->OnMouseDown(middle.x, middle.y, CLICK_LEFT);
        EXPECT_FALSE(visit.board->missFlag) << level;
        EXPECT_TRUE(std::find(picture.drawList.begin(), picture.drawList.end(), ring) == picture.drawList.end())
            << level;
    }
    EXPECT_GT(rings, 0);
}

TEST_F(LevelPlayTest, HalfDoneLevelIsSavedRestoredAndFinished)
{
    const SBackFromHOGData data = ReturnFor("cabin");
    std::map<std::u16string, int> saved;
    std::set<std::string> taken;
    {
        Visit visit("cabin", data);
        EXPECT_EQ(ClickFindable(visit, 6), 6);
        for (TPaintElement* e : ElementList(visit.Picture().items))
            if (std::find(visit.Picture().drawList.begin(), visit.Picture().drawList.end(), e) ==
                visit.Picture().drawList.end())
                taken.insert(e->name);
        for (auto& line : visit.Picture().notepad.lines)
            saved[line->keyText] = line->count;
        // Back to a scene: the adventure board saves every level that changed.
        visit.board->OnMouseDown(10, 767, CLICK_LEFT);
    }
    GameControllerCommon::Instance().ReleaseActiveLevel();
    GameControllerISpy::Instance().UnloadLevels();
    std::string list;
    ASSERT_TRUE(Profiles::Instance().Lookup("cabin_cabin", "CurrList", list));
    ASSERT_TRUE(Profiles::Instance().SaveCurrent());

    // A new run of the game: the levels are made anew from the profile.
    GameControllerISpy::Instance().ClearLevels();
    Profiles::Instance().Clear();
    SingletoneBase::DestroyAll();
    Profiles::Instance().SelectProfile(u"Tester");
    ASSERT_TRUE(Profiles::Instance().LoadCurrent());

    Visit visit("cabin", data);
    TPicture& picture = visit.Picture();
    std::map<std::u16string, int> restored;
    for (auto& line : picture.notepad.lines)
        restored[line->keyText] = line->count;
    EXPECT_EQ(restored, saved);
    for (TPaintElement* e : picture.drawList)
        EXPECT_EQ(taken.count(e->name), 0u) << e->name << " was found before";
    // The saved state is consumed by the restore.
    EXPECT_FALSE(Profiles::Instance().Lookup("cabin_cabin", "CurrList", list));
    for (int round = 0; round < 40 && !visit.board->won; ++round) {
        ClickFindable(visit);
        for (int i = 0; i < 25 && !visit.board->won; ++i)
            visit.Frame();
    }
    EXPECT_TRUE(visit.board->won);
    EXPECT_EQ(host.handedBack.size(), 1u);
}

// A visit saved half-done, and an object still to find then taken out of
// the level's layers (as a data update does; no box): on the next run the
// notepad no longer asks for it, the log names it, and clicking what is
// left wins the level.
TEST_F(LevelPlayTest, ASavedSearchWhoseObjectIsGoneIsWonWithWhatIsLeft)
{
    const SBackFromHOGData data = ReturnFor("market");
    std::u16string goneText;
    std::set<std::string> gone;
    {
        Visit visit("market", data);
        EXPECT_EQ(ClickFindable(visit, 3), 3);
        for (auto& line : visit.Picture().notepad.lines)
            if (line->active && line->count > 0) {
                goneText = line->keyText;
                break;
            }
        for (TPaintElement* e : visit.Picture().drawList)
            if (e->text == goneText)
                gone.insert(e->name);
        visit.board->OnMouseDown(10, 767, CLICK_LEFT);
    }
    ASSERT_FALSE(gone.empty());
    GameControllerCommon::Instance().ReleaseActiveLevel();
    GameControllerISpy::Instance().UnloadLevels();
    ASSERT_TRUE(Profiles::Instance().SaveCurrent());

    // Its layers go from the level.
    const std::string layersPath = world.dir / "data/hog/market/layers.ini";
    std::istringstream layers(Testing::TempDir::ReadFile(layersPath));
    std::string kept, line;
    while (std::getline(layers, line)) {
        const std::string key = line.substr(0, line.find(" ="));
        const bool ofGone = std::any_of(gone.begin(), gone.end(), [&](const std::string& name) {
            return key == name || key.rfind(name + "/", 0) == 0;
        });
        if (!ofGone)
            kept += line + "\n";
    }
    world.dir.WriteFile("data/hog/market/layers.ini", kept);

    // A new run of the game.
    GameControllerISpy::Instance().ClearLevels();
    Profiles::Instance().Clear();
    SingletoneBase::DestroyAll();
    Profiles::Instance().SelectProfile(u"Tester");
    ASSERT_TRUE(Profiles::Instance().LoadCurrent());
    ProcessLog::GetInstance()->Open(world.dir / "log.html");
    CapturingSink sink;
    Visit visit("market", data);
    TPicture& picture = visit.Picture();
    for (const std::string& name : gone)
        EXPECT_EQ(picture.FindItem(name), nullptr) << name;
    const TNotepad::TRecord* record = picture.notepad.FindRecord(goneText);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->count, 0);
    EXPECT_TRUE(record->struck);
    EXPECT_TRUE(sink.boxes.empty());
    std::string log;
    for (const std::string& entry : sink.debugLines)
        log += entry;
    for (const std::string& name : gone)
        EXPECT_NE(log.find(name), std::string::npos) << name << " is not named in the log:\n" << log;

    for (int round = 0; round < 40 && !visit.board->won; ++round) {
        ClickFindable(visit);
        for (int i = 0; i < 25 && !visit.board->won; ++i)
            visit.Frame();
    }
    EXPECT_TRUE(visit.board->won);
    EXPECT_EQ(picture.level->CountRecordsLeft(), 0);
    EXPECT_EQ(host.handedBack.size(), 1u);
}

TEST_F(LevelPlayTest, HintCompassRechargesOnTheBoardAndGivesAHint)
{
    HintTimer& timer = GetHintTimer();
    const HintTimer before = timer;
    timer.rechargeTime = 2.0f;
    timer.rechargeValue = 0.0f;
    {
        Visit visit("market", ReturnFor("market"));
        HintWidget* compass = visit.board->hintCompass;
        ASSERT_NE(compass, nullptr);
        EXPECT_EQ(compass->parent, visit.board.get());
        // The compass pictures come from the board's layout, in view, clear
        // of the picture and of the notepad's lines.
        ASSERT_NE(compass->back, nullptr);
        ASSERT_NE(compass->arrow, nullptr);
        const Rect bounds(compass->x, compass->y, compass->width, compass->height);
        EXPECT_GT(bounds.width, 0);
        EXPECT_EQ(Rect(0, 0, 1024, 768).Intersection(bounds), bounds);
        EXPECT_EQ(visit.Picture().pictureRect.Intersection(bounds).width, 0);
        // Not charged: a click does nothing.
        compass->OnMouseDownButton(compass->width / 2, compass->height / 2, 1, 1);
        EXPECT_TRUE(visit.board->hintMarkers.empty());
        // The board's frames recharge it.
        for (int i = 0; i < 10; ++i)
            visit.Frame(0.1f);
        EXPECT_FLOAT_EQ(timer.ChargedFraction(), 0.5f);
        EXPECT_FALSE(timer.IsCharged());
        for (int i = 0; i < 11; ++i)
            visit.Frame(0.1f);
        ASSERT_TRUE(timer.IsCharged());
        EXPECT_GT(timer.readyGlow, 0.0f) << "the ready pulse shows";
        // A click spends the charge on a hint for a line being searched.
        compass->OnMouseDownButton(compass->width / 2, compass->height / 2, 1, 1);
        ASSERT_EQ(visit.board->hintMarkers.size(), 1u);
        TPaintElement* hinted = visit.board->hintMarkers[0]->element;
        ASSERT_NE(hinted, nullptr);
        EXPECT_FALSE(hinted->taken);
        EXPECT_TRUE(visit.Picture().notepad.FindRecord(hinted->text)->active);
        EXPECT_FALSE(timer.IsCharged());
        EXPECT_EQ(timer.usedFlash, 1.0f);
        // It draws its face where it stands.
        MemoryImage face;
        face.Resize(compass->width, compass->height);
        Graphics g(&face);
        compass->Draw(g);
        int drawn = 0;
        for (int i = 0; i < compass->width * compass->height; ++i)
            drawn += (face.Pixels()[i] >> 24) != 0;
        EXPECT_GT(drawn, compass->width * compass->height / 4);
    }
    timer = before;
}

TEST_F(LevelPlayTest, SameListKeepsTheSearchAndAnotherBuildsANewOne)
{
    SBackFromHOGData data = ReturnFor("workshop");
    std::vector<std::u16string> first;
    {
        Visit visit("workshop", data);
        ClickFindable(visit, 2);
        for (auto& line : visit.Picture().notepad.lines)
            first.push_back(line->keyText);
    }
    Visit again("workshop", data);
    std::vector<std::u16string> second;
    for (auto& line : again.Picture().notepad.lines)
        second.push_back(line->keyText);
    EXPECT_EQ(second, first);
    EXPECT_EQ(again.Picture().level->CountRecordsLeft() < again.Picture().itemsInHog, true);
    // The scene asks for its key: always listed, whatever the draw.
    data.hogItem = "key";
    StoreLastSceneForHog(again.board.get(), data);
    EXPECT_NE(again.Picture().notepad.FindRecord(LookupKeyText("Keys", "key")), nullptr);
    EXPECT_EQ(again.Picture().level->CountRecordsLeft(), again.Picture().itemsInHog);
}

// Every thing of every level takes the click wherever it shows: over each
// pixel where its picture is drawn (alpha of half or more) and nothing drawn
// above it covers it, the board finds the thing, or another thing plainly
// drawn within the board's reach of the click. Nothing unseen (a shadow's
// faint edge, the see-through middle of a ring) takes the click from what
// shows there. Every thing is searched for at once, as a search may list
// any two of them.
TEST_F(LevelPlayTest, EveryThingTakesClicksWhereverItShows)
{
    constexpr int kReach = 2; // how far from the click the board looks
    // An element's alpha as the board draws it, alone, over its frame's
    // rectangle (and a margin) of the picture.
    struct Alone {
        Rect box;
        std::vector<uint8_t> alpha;
        int At(int x, int y) const
        {
            return x < box.x || y < box.y || x >= box.x + box.width || y >= box.y + box.height
                       ? 0
                       : alpha[size_t((y - box.y) * box.width + x - box.x)];
        }
    };
    for (const char* level : kLevels) {
        SCOPED_TRACE(level);
        Visit visit(level, ReturnFor(level));
        TPicture& picture = visit.Picture();
        const Rect whole(0, 0, picture.pictureRect.width, picture.pictureRect.height);
        const std::vector<TPaintElement*> list = picture.drawList;
        for (TPaintElement* e : ElementList(picture.items))
            e->taken = false;
        std::vector<Alone> drawn;
        for (TPaintElement* e : list) {
            constexpr int kMargin = 8;
            const Point at = e->GetFramePosition();
            const Point size = e->GetFrameSize();
            Alone alone{whole.Intersection(
                            Rect(at.x - kMargin, at.y - kMargin, size.x + 2 * kMargin, size.y + 2 * kMargin)),
                        {}};
            alone.alpha.resize(size_t(alone.box.width) * size_t(alone.box.height));
            if (!alone.alpha.empty()) {
                MemoryImage image;
                image.Resize(alone.box.width, alone.box.height);
                std::fill(image.Pixels(), image.Pixels() + alone.alpha.size(), 0u);
                Graphics g(&image);
                g.smooth = false;
                e->Draw(g, Point(-alone.box.x, -alone.box.y), 0xFFFFFFFFu);
                for (size_t i = 0; i < alone.alpha.size(); ++i)
                    alone.alpha[i] = uint8_t(image.Pixels()[i] >> 24);
            }
            drawn.push_back(std::move(alone));
        }
        auto plainlyNear = [&](const Alone& other, int x, int y) {
            for (int dy = -kReach; dy <= kReach; ++dy)
                for (int dx = -kReach; dx <= kReach; ++dx)
                    if (other.At(x + dx, y + dy) >= 128)
                        return true;
            return false;
        };
        // From the top down, what is drawn above the next element.
        std::vector<uint8_t> above(size_t(whole.width) * size_t(whole.height), 0);
        int things = 0;
        for (size_t k = list.size(); k-- > 0;) {
            TPaintElement* thing = list[k];
            const Rect& box = drawn[k].box;
            if (!thing->taken) {
                int shown = 0, lost = 0;
                int x0 = whole.width, y0 = whole.height, x1 = 0, y1 = 0;
                std::map<std::string, int> takers;
                for (int y = box.y; y < box.y + box.height; ++y)
                    for (int x = box.x; x < box.x + box.width; ++x) {
                        if (drawn[k].At(x, y) < 128 || above[size_t(y * whole.width + x)] >= 128)
                            continue;
                        ++shown;
                        TPaintElement* found = picture.HitTest(picture.pictureRect.x + x,
                                                               picture.pictureRect.y + y);
                        if (found == thing)
                            continue;
                        const auto other = std::find(list.begin(), list.end(), found);
                        if (found && !found->taken && plainlyNear(drawn[size_t(other - list.begin())], x, y))
                            continue;
                        ++lost;
                        ++takers[found ? found->name : std::string("nothing")];
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                    }
                std::string by;
                for (const auto& [name, count] : takers)
                    by += (by.empty() ? "" : ", ") + name + " " + std::to_string(count);
                EXPECT_EQ(lost, 0) << thing->name << ": " << lost << " of the " << shown
                                   << " pixels where it shows do not take its click, within (" << x0 << "," << y0
                                   << ")-(" << x1 << "," << y1 << ") of the picture (the click goes to: " << by
                                   << ")";
                things += shown > 0;
            }
            for (int y = box.y; y < box.y + box.height; ++y)
                for (int x = box.x; x < box.x + box.width; ++x) {
                    uint8_t& cover = above[size_t(y * whole.width + x)];
                    cover = std::max(cover, uint8_t(drawn[k].At(x, y)));
                }
        }
        EXPECT_EQ(things, int(picture.items.size()));
    }
}
} // namespace Quib::IspyTesting
