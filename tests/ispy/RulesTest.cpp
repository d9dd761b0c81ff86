// Level rules on small levels written by the tests: the messages of a take,
// blocking, the choice of a search, pic.ini kept in step with the layers,
// spheres, and a search saved and restored.
#include "framework/files/IniData.h"
#include "framework/files/ProcessLog.h"
#include "src/Lang.h"
#include "src/GameControllerCommon.h"
#include "src/game/ispy/GameControllerISpy.h"
#include "src/game/ispy/HexKey.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/ispy/TLevel.h"
#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"
#include "src/PsdPicture.h"
#include "platform/TextCodecs.h"
#include "platform/headless/CapturingSink.h"
#include "tests/ispy/IspyTestSupport.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/PipePartner.h"
#include "tests/support/NotPlainFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quib::IspyTesting {

namespace {

// One layer: its key, position, size and z; an opaque square picture.
struct LayerSpec {
    std::string key;
    int x, y, size, z;
};

const char* const kRulesIni = "[Game]\nItemsInHog=2\nNotepadLines=10,0\nNotepadItemsInCol=3\n"
                              "NotepadPosition=0,600,900,100\nPicture=0,0,800,600\nHintNoRandomRecord=1\n";

const std::u16string kKeysLang = u"[Keys]\r\ncup=Cup\r\nmug=Cup\r\nkey=Key\r\nbox=Box\r\nnet=Net\r\n"
                                 u"rope=Rope\r\ncoin=Coin||s|s\r\nNum_2=Two||||\r\n";

void WriteLevel(IspyWorld& world, const std::string& name, const std::vector<LayerSpec>& layers,
                const std::string& picLines)
{
    std::string ini = "[" + name + "]\r\n";
    for (const LayerSpec& l : layers) {
        ini += l.key + " = " + std::to_string(l.x) + " " + std::to_string(l.y) + " " + std::to_string(l.size) + " " +
               std::to_string(l.size) + " 0 255 " + std::to_string(l.z) + "\r\n";
        world.dir.WriteFile("data/hog/" + name + "/" + l.key + ".tga",
                            Testing::MakeTga(l.size, l.size, 32, 0x28,
                                             std::vector<uint32_t>(size_t(l.size * l.size), 0xff808080u)));
    }
    world.dir.WriteFile("data/hog/" + name + "/layers.ini", ini);
    if (!picLines.empty())
        world.dir.WriteFile("data/hog/" + name + "/pic.ini", "[" + name + "]\r\n" + picLines);
}

void WriteKeys(IspyWorld& world)
{
    std::string bytes = "\xff\xfe";
    for (char16_t c : kKeysLang) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    world.dir.WriteFile("res/lang.ini", bytes);
    Lang::Instance().Reload();
}

class Recorder : public TMessenger {
public:
    explicit Recorder(std::vector<int32_t> ids, TPicture* watched = nullptr) : picture(watched)
    {
        for (int32_t id : ids)
            Subscribe(this, id);
    }
    void OnMessage(int32_t id, TMessenger*, TMessageData*) override
    {
        seen.push_back(id);
        if (id == MSG_LEVEL_BLOCKED && picture)
            pictureBlockedAtSend = picture->blocked;
    }
    std::vector<int32_t> seen;
    TPicture* picture = nullptr;
    bool pictureBlockedAtSend = true;
};

std::vector<std::u16string> Lines(TPicture& picture)
{
    std::vector<std::u16string> out;
    for (auto& line : picture.notepad.lines)
        out.push_back(line->keyText);
    return out;
}

TLevel* MakeLevel(const std::string& name)
{
    GameControllerISpy& controller = GameControllerISpy::Instance();
    controller.SetLevelName(name);
    TLevel* level = controller.GetCurrentLevel();
    while (ElementImageQueue::Count() != 0)
        ElementImageQueue::LoadFirst();
    return level;
}

} // namespace

class RulesTest : public ::testing::Test {
protected:
    RulesTest() : world(kRulesIni) { WriteKeys(world); }
    ~RulesTest() override
    {
        GameControllerCommon::Instance().ReleaseActiveLevel();
        GameControllerISpy::Instance().ClearLevels();
    }
    IspyWorld world;
};

TEST_F(RulesTest, TheLastTakeScoresThenWinsThenCompletesTheLevel)
{
    WriteLevel(world, "one", {{"back", 0, 0, 8, 1}, {"trash/key", 10, 10, 8, 5}}, "trash/key = key,1,0,1\r\n");
    TLevel* level = MakeLevel("one");
    level->SetCurrentList("key");
    TPicture* picture = level->pictures[0].get();
    ASSERT_EQ(Lines(*picture), std::vector<std::u16string>{u"Key"});
    Recorder recorder({MSG_SCORE_CHANGED, MSG_PICTURE_COMPLETE, MSG_LEVEL_COMPLETE, MSG_FIRST_MISS_BURST});
    TPaintElement* key = picture->FindItem("trash/key");
    ASSERT_TRUE(picture->notepad.ItemFound(key->text));
    TMessageData data(key);
    TMessenger::Send(nullptr, MSG_ELEMENT_TAKEN, &data);
    EXPECT_EQ(recorder.seen, (std::vector<int32_t>{MSG_SCORE_CHANGED, MSG_PICTURE_COMPLETE, MSG_LEVEL_COMPLETE}));
    EXPECT_EQ(level->score, 50);
    // After the level is complete a burst of misses sends no notice.
    TMessageData burst(int32_t(20));
    TMessenger::Send(nullptr, MSG_MISS_BURST, &burst);
    EXPECT_EQ(recorder.seen.size(), 3u);
}

TEST_F(RulesTest, MissNoticeOnceAndBlockedBeforeThePicturesKnow)
{
    WriteLevel(world, "two", {{"trash/key", 10, 10, 8, 5}, {"trash/box", 30, 10, 8, 6}},
               "trash/key = key,1,0,1\r\ntrash/box = box,1,0,1\r\n");
    TLevel* level = MakeLevel("two");
    level->SetCurrentList("");
    Recorder recorder({MSG_FIRST_MISS_BURST, MSG_LEVEL_BLOCKED, MSG_LEVEL_UNBLOCKED}, level->pictures[0].get());
    TMessageData burst(int32_t(20));
    TMessenger::Send(nullptr, MSG_MISS_BURST, &burst);
    TMessenger::Send(nullptr, MSG_MISS_BURST, &burst);
    level->SetBlocked(true);
    EXPECT_FALSE(recorder.pictureBlockedAtSend);
    EXPECT_TRUE(level->pictures[0]->blocked);
    TMessenger::SendNoData(nullptr, MSG_TOGGLE_BLOCK);
    EXPECT_FALSE(level->pictures[0]->blocked);
    EXPECT_EQ(recorder.seen, (std::vector<int32_t>{MSG_FIRST_MISS_BURST, MSG_LEVEL_BLOCKED, MSG_LEVEL_UNBLOCKED}));
}

TEST_F(RulesTest, EmptySearchIsNoWin)
{
    // A level entered with no list name still gets a search; a picture with
    // no lines at all is not finished.
    WriteLevel(world, "three", {{"trash/key", 10, 10, 8, 5}}, "trash/key = key,1,0,1\r\n");
    TLevel* level = MakeLevel("three");
    EXPECT_FALSE(level->IsComplete());
    Recorder recorder({MSG_PICTURE_COMPLETE});
    level->SetCurrentList("");
    EXPECT_EQ(Lines(*level->pictures[0]), std::vector<std::u16string>{u"Key"});
    EXPECT_FALSE(level->IsComplete());
    EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(RulesTest, SearchPrefersTextsUsedLeastAndAlwaysListsTheRequiredOne)
{
    WriteLevel(world, "four",
               {{"trash/key", 10, 10, 8, 5}, {"trash/box", 30, 10, 8, 6}, {"trash/net", 50, 10, 8, 7},
                {"trash/rope", 70, 10, 8, 8}},
               "trash/key = key,1,0,1\r\ntrash/box = box,1,0,1\r\ntrash/net = net,1,0,1\r\n"
               "trash/rope = rope,1,0,1\r\n");
    TLevel* level = MakeLevel("four");
    TPicture* picture = level->pictures[0].get();
    // Box, Net and Rope used; Key never: Key first, then the least used.
    Profiles::Instance().SetString("ispy_four_used", EncodeHexKey(u"Box"), "3");
    Profiles::Instance().SetString("ispy_four_used", EncodeHexKey(u"Net"), "1");
    Profiles::Instance().SetString("ispy_four_used", EncodeHexKey(u"Rope"), "2");
    for (int i = 0; i < 5; ++i) {
        level->SetCurrentList(i % 2 ? "x" : "");
        std::vector<std::u16string> lines = Lines(*picture);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, (std::vector<std::u16string>{u"Key", u"Net"}));
    }
    // The required object is listed whatever its count; one other is drawn.
    level->SetCurrentList("box");
    std::vector<std::u16string> lines = Lines(*picture);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"Box");
    EXPECT_EQ(lines[1], u"Key");
    // Completing a line counts its use.
    picture->CountItemUse(u"Key");
    picture->CountItemUse(u"Key");
    std::string uses;
    ASSERT_TRUE(Profiles::Instance().Lookup("ispy_four_used", EncodeHexKey(u"Key"), uses));
    EXPECT_EQ(uses, "2");
    // Objects not listed stay in the picture, but cannot be found.
    TPaintElement* rope = picture->FindItem("trash/rope");
    EXPECT_TRUE(std::find(picture->drawList.begin(), picture->drawList.end(), rope) != picture->drawList.end());
    EXPECT_TRUE(rope->taken);
}

TEST_F(RulesTest, SharedTextsMakeOneLine)
{
    WriteLevel(world, "five",
               {{"trash/cup", 10, 10, 8, 5}, {"trash/mug", 30, 10, 8, 6}, {"trash/coin1", 50, 10, 8, 7},
                {"trash/coin2", 70, 10, 8, 8}},
               "trash/cup = cup/mug,1,0,1\r\ntrash/mug = mug,1,0,1\r\ntrash/coin1 = coin,1,0,1\r\n"
               "trash/coin2 = coin,1,0,1\r\n");
    TLevel* level = MakeLevel("five");
    level->SetCurrentList("coin");
    TPicture* picture = level->pictures[0].get();
    ASSERT_EQ(picture->notepad.RecordCount(), 2u);
    EXPECT_EQ(picture->notepad.lines[0]->keyText, u"Coin||s|s");
    EXPECT_EQ(picture->notepad.lines[0]->count, 2);
    EXPECT_EQ(picture->notepad.lines[0]->shownText, u"Two Coins");
    EXPECT_EQ(picture->notepad.lines[1]->keyText, u"Cup");
    EXPECT_EQ(picture->notepad.lines[1]->count, 2);
}

// An object new to the layers gets an entry with default values; the entry
// of an object taken out of the layers stays as it was. Neither is damage:
// no box.
TEST_F(RulesTest, PicIniFollowsTheLayers)
{
    WriteLevel(world, "six", {{"Trash/Key", 10, 10, 8, 5}, {"trash/box/1", 30, 10, 8, 6}},
               "trash/key = key,0.5,1,0.25\r\ntrash/gone = gone,1,0,1\r\n");
    CapturingSink sink;
    TLevel* level = MakeLevel("six");
    EXPECT_EQ(level->pictures[0]->items.size(), 2u);
    EXPECT_TRUE(sink.boxes.empty());
    IniData pic;
    pic.LoadFile("data/hog/six/pic.ini");
    std::vector<std::string> keys;
    pic.GetKeyNames("six", keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"trash/key", "trash/gone", "trash/box"}));
    const std::map<std::string, std::vector<std::string>> expected = {
        {"trash/key", {"key", "0.50", "1", "0.25"}},
        {"trash/gone", {"gone", "1", "0", "1"}},
        {"trash/box", {"", "1.00", "0", "1.00"}},
    };
    for (const auto& [key, want] : expected) {
        std::vector<std::string> values;
        pic.GetValues(values, key, "six");
        EXPECT_EQ(values, want) << key;
    }
}

// Told once each, by the file: what pic.ini lacks, what it has too much
// and entries short of their values; a whole file says nothing.
TEST_F(RulesTest, PicIniThatDoesNotMatchTheLayersIsToldByName)
{
    const std::vector<LayerSpec> layers = {{"trash/key", 10, 10, 8, 5}, {"trash/box", 30, 10, 8, 6},
                                           {"trash/net", 50, 10, 8, 7}};
    const std::string whole = "trash/key = key,1.00,0,1.00\r\ntrash/box = box,1.00,0,1.00\r\n"
                              "trash/net = net,1.00,0,1.00\r\n";
    struct Case {
        const char* level;
        std::string pic;
        std::vector<std::string> told;
    } cases[] = {
        {"whole", whole, {}},
        {"cut", whole.substr(0, whole.find("0,1.00\r\ntrash/net")),
         {"data/hog/cut/pic.ini has no entry for 1 object (trash/net); it gets default values",
          "data/hog/cut/pic.ini has 1 entry short of its four values (trash/box); the file may be cut short"}},
        {"lacking", whole.substr(0, whole.find("trash/box")),
         {"data/hog/lacking/pic.ini has no entry for 2 objects (trash/box, trash/net); they get default values"}},
        {"short", "trash/key = key,1.00\r\ntrash/box = box,1.00,0\r\ntrash/net = net,1.00,0,1.00\r\n",
         {"data/hog/short/pic.ini has 2 entries short of their four values (trash/key, trash/box); the file may "
          "be cut short"}},
        {"extra", whole + "trash/old = old,1.00,0,1.00\r\ntrash/older = old,1.00,0,1.00\r\n",
         {"data/hog/extra/pic.ini has entries for 2 objects without layers (trash/old, trash/older)"}},
        // An entry stays when it and a layer agree as far as the shorter
        // goes, either way round.
        {"prefixes",
         whole + "trash = t,1.00,0,1.00\r\ntrash/key/2 = k,1.00,0,1.00\r\ntrash/ne = n,1.00,0,1.00\r\n"
                 "trash/nex = x,1.00,0,1.00\r\n",
         {"data/hog/prefixes/pic.ini has an entry for 1 object without layers (trash/nex)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        WriteLevel(world, c.level, layers, c.pic);
        // Entries reach the sink only from an open log.
        ProcessLog::GetInstance()->Open(world.dir / "log.html");
        CapturingSink sink;
        TLevel* level = MakeLevel(c.level);
        ASSERT_EQ(level->pictures.size(), 1u);
        EXPECT_EQ(level->pictures[0]->items.size(), 3u);
        std::vector<std::string> told;
        for (const std::string& line : sink.debugLines)
            if (line.find("pic.ini has") != std::string::npos)
                told.push_back(line.substr(line.find("data/hog/"), line.find_last_not_of("\r\n") + 1 -
                                                                       line.find("data/hog/")));
        EXPECT_EQ(told, c.told);
    }
}

TEST_F(RulesTest, EveryElementTakesTheLayersItsNameOwns)
{
    // Names that begin alike, scenery named like the groups of objects and
    // spheres, empty parts.
    const std::vector<std::string> keys = {"back",      "fire/1",    "trash/cup/1", "fire/2",       "firework/1",
                                           "trash",     "trash/cup", "trash/mug/a", "spheres/s1/1", "spheres",
                                           "fire",      "/odd",      "trash//x",    "spheres/s1",   "trash/mug/a/b"};
    std::string ini = "[mix]\r\n";
    for (size_t i = 0; i < keys.size(); ++i)
        ini += keys[i] + " = " + std::to_string(i) + " 0 1 1 0 255 " + std::to_string(i + 1) + "\r\n";
    world.dir.WriteFile("data/hog/mix/layers.ini", ini);
    TPicture picture("mix", nullptr, false);

    auto paths = [](const TPaintElement& e) {
        std::vector<std::string> out;
        for (const TPaintElement::Frame& frame : e.frames)
            out.push_back(frame.path.substr(std::string("data/hog/mix/").size()));
        return out;
    };
    std::map<std::string, std::vector<std::string>> byName;
    for (const auto* list : {&picture.scenery, &picture.items, &picture.spheres})
        for (const std::unique_ptr<TPaintElement>& e : *list)
            byName[e->name] = paths(*e);
    const std::map<std::string, std::vector<std::string>> expected = {
        {"back", {"back"}},
        {"fire", {"fire/1", "fire/2", "fire"}},
        {"firework", {"firework/1"}},
        {"trash", {"trash/cup/1", "trash", "trash/cup", "trash/mug/a", "trash//x", "trash/mug/a/b"}},
        {"spheres", {"spheres/s1/1", "spheres", "spheres/s1"}},
        {"", {"/odd"}},
        {"trash/cup", {"trash/cup/1", "trash/cup"}},
        {"trash/mug", {"trash/mug/a", "trash/mug/a/b"}},
        {"trash/", {"trash//x"}},
        {"spheres/s1", {"spheres/s1/1", "spheres/s1"}},
    };
    EXPECT_EQ(byName, expected);
    EXPECT_EQ(picture.items.size(), 3u);
    EXPECT_EQ(picture.spheres.size(), 1u);
}

TEST_F(RulesTest, ALayersFileOfThousandsOfKeysLoadsInTimeGrowingWithIt)
{
    // One section of plain keys, as a damaged file may hold, up to the most
    // a file may hold: scenery, and objects of a frame each. Sixteen times
    // the keys may take about sixteen times as long (twice that with the
    // caches outgrown), far from the 256 of a reader that looks through all
    // the keys for each element.
    auto seconds = [&](int keys) {
        const std::string level = "wide" + std::to_string(keys);
        std::string ini = "[" + level + "]\r\n";
        for (int i = 0; i < keys; ++i)
            ini += (i % 2 ? "k" : "trash/k") + std::to_string(i) + " = 0 0 1 1 0 255 " + std::to_string(i) + "\r\n";
        world.dir.WriteFile("data/hog/" + level + "/layers.ini", ini);
        // The processor time of the fastest of three loads: other programs
        // running at the same time count for nothing.
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            const std::clock_t start = std::clock();
            {
                TPicture picture(level, nullptr, false);
                EXPECT_EQ(picture.scenery.size() + picture.items.size(), size_t(keys));
            }
            best = std::min(best, double(std::clock() - start) / CLOCKS_PER_SEC);
        }
        return best;
    };
    const double few = seconds(PsdPicture::kMaxLayers / 16);
    const double many = seconds(PsdPicture::kMaxLayers);
    EXPECT_LT(many, 64 * few) << few << " s for " << PsdPicture::kMaxLayers / 16 << " keys, " << many << " s for "
                              << PsdPicture::kMaxLayers;
}

// A layers.ini past the bounds of a layered picture (its bytes, its layers,
// the values and sections the reader would keep) gives no layers, told by
// the file's name, and leaves pic.ini as it is; one at the bounds loads.
TEST_F(RulesTest, ALayersFilePastTheBoundsIsRefusedByName)
{
    const int most = PsdPicture::kMaxLayers;
    auto keys = [](int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += "k" + std::to_string(i) + " = 0 0 1 1 0 255 1\r\n";
        return out;
    };
    auto sections = [](int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += "[x" + std::to_string(i) + "]\r\n";
        return out;
    };
    struct Case {
        const char* level;
        std::string body; // after the level's section line
        size_t elements;
        std::string told; // why it is refused
    };
    const Case cases[] = {
        {"most", keys(most), size_t(most), ""},
        {"onemore", keys(most + 1), 0, "line " + std::to_string(most + 2) + ": more than 10000 layers"},
        {"commas", "k = 0 0 1 1 0 255 1" + std::string(most, ',') + "\r\n", 0, "line 2: more than 10000 layers"},
        {"sections", sections(most), 0, "line " + std::to_string(most + 1) + ": more than 10000 sections"},
        {"large", std::string(PsdPicture::kMaxFileSize, 'k') + " = 0 0 1 1 0 255 1\r\n", 0,
         "larger than 4194304 bytes"},
    };
    const std::string pic = "[old]\r\ntrash/x = x,1.00,0,1.00\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string folder = std::string("data/hog/") + c.level + "/";
        world.dir.WriteFile(folder + "layers.ini", "[" + std::string(c.level) + "]\r\n" + c.body);
        world.dir.WriteFile(folder + "pic.ini", pic);
        ProcessLog::GetInstance()->Open(world.dir / "log.html");
        CapturingSink sink;
        {
            TPicture picture(c.level, nullptr, false);
            EXPECT_EQ(picture.scenery.size() + picture.items.size() + picture.spheres.size(), c.elements);
        }
        std::vector<std::string> told;
        for (const std::string& line : sink.debugLines)
            if (line.find("is refused") != std::string::npos)
                told.push_back(line.substr(line.find("Hidden-object picture")));
        if (c.told.empty()) {
            EXPECT_TRUE(told.empty());
            EXPECT_TRUE(sink.boxes.empty());
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], "Hidden-object picture \"" + std::string(c.level) + "\": " + folder +
                               "layers.ini is refused (" + c.told + "); none of its layers is used\n");
        // The player is told as of a scene's picture.
        ASSERT_EQ(sink.boxes.size(), 1u);
        EXPECT_EQ(sink.boxes[0].text, "The hidden-object picture \"" + folder + "layers.ini\" cannot be read as it "
                                      "should: " + c.told + "; none of its layers is used.");
        EXPECT_EQ(Testing::TempDir::ReadFile(world.dir / (folder + "pic.ini")), pic);
    }
}

// A damaged layers.ini or pic.ini (cut short, bytes flipped, its section
// renamed, missing, no plain file) is told to the player in a box naming
// the file and its line, as a scene's picture is; the level gets what read,
// and pic.ini, which a damaged level cannot speak for, is left as it is. A
// layers.ini cut at a line's end reads whole: the level is written back
// with an entry for every object it has. A pic.ini that is not there at
// all is written.
TEST_F(RulesTest, ADamagedLevelFileIsToldByItsLineAndLeavesPicIniAsItIs)
{
    using Testing::NotPlainFile;
    const std::vector<LayerSpec> layers = {{"back", 0, 0, 8, 1}, {"trash/key", 10, 10, 8, 5},
                                           {"trash/box", 30, 10, 8, 6}, {"trash/net", 50, 10, 8, 7}};
    const std::string pic = "trash/key = key,1.00,0,1.00\r\ntrash/box = box,1.00,0,1.00\r\n"
                            "trash/net = net,1.00,0,1.00\r\n";
    const std::string body = "back = 0 0 8 8 0 255 1\r\ntrash/key = 10 10 8 8 0 255 5\r\n"
                             "trash/box = 30 10 8 8 0 255 6\r\ntrash/net = 50 10 8 8 0 255 7\r\n";
    const char* const kLayers = "layers.ini";
    const char* const kPic = "pic.ini";
    // The layers with the box at z 60, to be cut inside that number.
    std::string tens = body;
    tens.replace(tens.find("255 6\r\n"), 5, "255 60");
    const std::string longLine = "trash/box = a box with a name as long as a sentence,1\xb0.00,0,1.00";
    struct Case {
        const char* level;
        std::string layers;  // "-": none; "": the whole one
        std::string pic;     // "-": none; "": the whole one
        const char* file;    // the file told
        const char* problem; // "": told nothing
        size_t items;
        std::optional<NotPlainFile> picIs = std::nullopt; // in place of pic.ini
    } cases[] = {
        {"whole", "", "", "", "", 3},
        {"cut", "[cut]\r\n" + body.substr(0, body.find("8 0 255 6")), "", kLayers,
         "it ends inside line 4 (\"trash/box = 30 10 8 \"), as if cut short; the layers before it are kept, and "
         "that line is read as far as it goes, with default values for what it lacks",
         2},
        {"cutname", "[cutname]\r\n" + body.substr(0, body.find(" = 30 10")), "", kLayers,
         "it ends inside line 4 (\"trash/box\"), as if cut short; the layers before it are kept, and that line is "
         "left out",
         1},
        {"flipped",
         "[flipped]\r\nback = 0 0 8 8 0 255 1\r\ntrash/key = 10 10 8 8 0 255 5\r\n"
         "trash/b\xefx = 30 1\xb0 8 8 0 255 6\r\ntrash/net \xc2 50 10 8 8 0 255 7\r\n",
         "", kLayers,
         "line 4 holds a damaged layer (\"trash/b\xefx = 30 1\xb0 8 8 0 255 6\"), and 1 more such line", 2},
        // A last line without its line end is a cut however whole it reads:
        // cut inside its last number (z 60 read as 6), or the file's last
        // line end gone.
        {"cutz", "[cutz]\r\n" + tens.substr(0, tens.find("255 60") + 5), "", kLayers,
         "it ends inside line 4 (\"trash/box = 30 10 8 8 0 255 6\"), as if cut short; the layers before it are "
         "kept, and that line is read as far as it goes, with default values for what it lacks",
         2},
        {"noend", "[noend]\r\n" + body.substr(0, body.size() - 2), "", kLayers,
         "it ends inside line 5 (\"trash/net = 50 10 8 8 0 255 7\"), as if cut short; the layers before it are "
         "kept, and that line is read as far as it goes, with default values for what it lacks",
         3},
        // Cut in line 1, nothing is before the cut.
        {"cutline", "[cutl", "", kLayers,
         "it ends inside line 1 (\"[cutl\"), as if cut short, and that line is left out", 0},
        {"renamed", "[renbmed]\r\n" + body, "", kLayers, "no section [renamed]", 0},
        {"missing", "-", "", kLayers, "not found", 0},
        {"atend", "[atend]\r\n" + body.substr(0, body.find("trash/net")), "", "", "", 2},
        {"picempty", "", "\r\n", kPic, "empty", 3},
        {"picheader", "", "[picheader]\r", kPic, "no entry in its section [picheader]", 3},
        {"piccut", "", "[piccut]\r\n" + pic.substr(0, pic.find("0\r\ntrash/net")), kPic,
         "it ends inside line 3 (\"trash/box = box,1.00,0,1.0\"), as if cut short; the entry before it is kept, "
         "and that line is read as far as it goes, with default values for what it lacks",
         3},
        {"piccutline", "", "[piccut", kPic,
         "it ends inside line 1 (\"[piccut\"), as if cut short, and that line is left out", 3},
        // A long line is shown by its start, and that it goes on.
        {"piclong", "", "[piclong]\r\ntrash/key = key,1.00,0,1.00\r\n" + longLine + "\r\n", kPic,
         "line 3 holds a damaged entry (\"trash/box = a box with a name as long as a sentence,1\xb0.00,0,...\")", 3},
        {"picflipped", "",
         "[picflipped]\r\ntrash/key = key,1.00,0,1.00\r\ntrash/box = box,1\xb0.00,0,1.00\r\n"
         "trash/net \xc2 net,1.00,0,1.00\r\n",
         kPic, "line 3 holds a damaged entry (\"trash/box = box,1\xb0.00,0,1.00\"), and 1 more such line", 3},
        // Bytes that are no text are shown as '?', and the message goes on.
        {"picbinary", "",
         "[picbinary]\r\n\x81\x9d\x01\x8f\x90\x8d\x7f\xe9trash\r\ntrash/key = key,1.00,0,1.00\r\n\x81\r\n\x90\r\n",
         kPic, "line 2 is not an entry (\"???????\xe9trash\"), and 2 more such lines", 3},
        {"picmissing", "", "-", "", "", 3},
        {"pipe", "", "", kPic, "cannot be opened (not a file)", 3, NotPlainFile::Pipe},
        {"socket", "", "", kPic, "cannot be opened (not a file)", 3, NotPlainFile::Socket},
        {"device", "", "", kPic, "cannot be opened (not a file)", 3, NotPlainFile::DeviceLink},
        {"folder", "", "", kPic, "cannot be opened (a folder, not a file)", 3, NotPlainFile::Folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string folder = std::string("data/hog/") + c.level + "/";
        const std::string picPath = world.dir / (folder + "pic.ini");
        WriteLevel(world, c.level, layers, pic);
        if (c.layers == "-")
            std::filesystem::remove(world.dir / (folder + "layers.ini"));
        else if (!c.layers.empty())
            world.dir.WriteFile(folder + "layers.ini", c.layers);
        if (c.pic == "-")
            std::filesystem::remove(picPath);
        else if (!c.pic.empty())
            world.dir.WriteFile(folder + "pic.ini", c.pic);
        std::optional<Testing::PipePartner> partner;
        if (c.picIs) {
            ASSERT_TRUE(Testing::MakeNotPlainFile(picPath, *c.picIs)) << Testing::NotPlainFileName(*c.picIs);
            if (*c.picIs == NotPlainFile::Pipe)
                partner.emplace(picPath); // an open that waits for a writer fails here, not hangs
        }
        const std::string picBefore = c.picIs ? std::string() : Testing::TempDir::ReadFile(picPath);
        CapturingSink sink;
        TLevel* level = MakeLevel(c.level);
        ASSERT_EQ(level->pictures.size(), 1u);
        EXPECT_EQ(level->pictures[0]->items.size(), c.items);
        std::vector<std::string> boxes;
        for (const CapturingSink::Box& box : sink.boxes)
            boxes.push_back(box.caption + ": " + box.text);
        if (!*c.problem) {
            EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
            // A pic.ini that is not there gets an entry for every object.
            IniData written;
            written.LoadFile(picPath);
            std::vector<std::string> keys;
            written.GetKeyNames(c.level, keys);
            EXPECT_EQ(keys, (std::vector<std::string>{"trash/key", "trash/box", "trash/net"}));
            continue;
        }
        EXPECT_EQ(boxes, std::vector<std::string>{"Error: The hidden-object picture \"" + folder + c.file +
                                                  "\" cannot be read as it should: " + c.problem + "."});
        if (c.picIs)
            EXPECT_EQ(Testing::FileTypeAt(picPath), Testing::FileTypeOf(*c.picIs));
        else
            EXPECT_EQ(Testing::TempDir::ReadFile(picPath), picBefore);
    }
}

TEST_F(RulesTest, SpheresArePlacedTakenSavedAndRestored)
{
    WriteLevel(world, "seven",
               {{"back", 0, 0, 8, 1}, {"trash/key", 10, 10, 8, 5}, {"spheres/a", 100, 100, 8, 9},
                {"spheres/b", 200, 100, 8, 9}},
               "trash/key = key,1,0,1\r\n");
    TLevel* level = MakeLevel("seven");
    TPicture* picture = level->pictures[0].get();
    ASSERT_EQ(picture->spheres.size(), 2u);
    EXPECT_TRUE(picture->spheres[0]->IsSphere());
    EXPECT_EQ(picture->FindScenery("spheres"), nullptr);
    Recorder placed({MSG_SPHERES_PLACED, MSG_SPHERE_TAKEN});
    level->SetCurrentList("");
    EXPECT_EQ(placed.seen, std::vector<int32_t>{MSG_SPHERES_PLACED});
    auto isSphere = [](TPaintElement* e) { return e->IsSphere(); };
    EXPECT_EQ(std::count_if(picture->drawList.begin(), picture->drawList.end(), isSphere), 2);
    level->SaveState();
    // Each sphere saved at its place, in the order the random draw placed them.
    std::vector<std::string> orbs(2);
    ASSERT_TRUE(Profiles::Instance().Lookup("seven_seven", "Orb0", orbs[0]));
    ASSERT_TRUE(Profiles::Instance().Lookup("seven_seven", "Orb1", orbs[1]));
    std::sort(orbs.begin(), orbs.end());
    EXPECT_EQ(orbs, (std::vector<std::string>{"100,100", "200,100"}));
    // Restored on the next search of the level.
    level->SetCurrentList("other");
    EXPECT_EQ(std::count_if(picture->drawList.begin(), picture->drawList.end(), isSphere), 2);

    // A sphere on the board: a take that is not an object of the notepad.
    RecordingHost host;
    ISpy board;
    board.SetBounds(0, 0, 1024, 768);
    board.picture = picture;
    board.OnMouseDown(103, 103, CLICK_LEFT);
    EXPECT_EQ(placed.seen.back(), MSG_SPHERE_TAKEN);
    EXPECT_FALSE(board.missFlag);
    EXPECT_EQ(level->score, 50);
}

TEST_F(RulesTest, RestoredSearchCanFindItsLowestObject)
{
    // The key lies under the box: only the key's corner is free.
    WriteLevel(world, "eight", {{"trash/key", 10, 10, 8, 2}, {"trash/box", 14, 14, 8, 3}},
               "trash/key = key,1,0,1\r\ntrash/box = box,1,0,1\r\n");
    TLevel* level = MakeLevel("eight");
    level->SetCurrentList("");
    TPicture* picture = level->pictures[0].get();
    level->SaveState();
    level->LoadState();
    EXPECT_EQ(picture->HitTest(10, 10), picture->FindItem("trash/key"));
    EXPECT_EQ(picture->HitTest(17, 17), picture->FindItem("trash/box"));
    EXPECT_EQ(picture->HitTest(40, 40), nullptr);
}

// A saved search restored on a level whose files have lost objects since
// (no box: an object taken out of the layers is no damage): no line asks
// for more objects than the picture still has of its text, a line with
// none left is complete as one saved complete is, the log names what went,
// and the level is won when what is left is found; with nothing left, as
// soon as the board shows.
TEST_F(RulesTest, ASavedSearchAsksOnlyForTheObjectsTheLevelStillHas)
{
    const std::vector<LayerSpec> all = {{"trash/key", 10, 10, 8, 5}, {"trash/coin1", 30, 10, 8, 6},
                                        {"trash/coin2", 50, 10, 8, 7}, {"trash/box", 70, 10, 8, 8}};
    const std::string pic = "trash/key = key,1,0,1\r\ntrash/coin1 = coin,1,0,1\r\ntrash/coin2 = coin,1,0,1\r\n"
                            "trash/box = box,1,0,1\r\n";
    const std::string key = EncodeHexKey(u"Key"), coin = EncodeHexKey(u"Coin||s|s");
    // Key and two coins listed, the box left in the picture.
    const std::string listed = ",trash/key|" + key + ",trash/coin1|" + coin + ",trash/coin2|" + coin + ",trash/box";
    struct Case {
        const char* level;
        std::vector<std::string> gone; // objects without layers now
        std::string list;
        std::string notepad;
        std::vector<std::string> lines; // as restored: shown text, count, struck
        std::vector<std::string> told;
    } cases[] = {
        {"whole", {}, listed, key + "/1," + coin + "/2", {"Key 1", "Two Coins 2"}, {}},
        // A coin found before the save is not asked for again.
        {"found", {}, ",trash/key|" + key + ",trash/coin2|" + coin, key + "/1," + coin + "/1",
         {"Key 1", "Coin 1"}, {}},
        {"linegone", {"trash/key"}, listed, key + "/1," + coin + "/2",
         {"Key 0 struck", "Two Coins 2"},
         {"the saved search names elements the picture no longer has, left out of it: trash/key",
          "saved notepad lines count only the objects the picture has left: Key 0 of 1"}},
        {"partgone", {"trash/coin2"}, listed, key + "/1," + coin + "/2", {"Key 1", "Coin 1"},
         {"the saved search names elements the picture no longer has, left out of it: trash/coin2",
          "saved notepad lines count only the objects the picture has left: Coin 1 of 2"}},
        {"allgone", {"trash/key", "trash/coin1", "trash/coin2"}, listed, key + "/1," + coin + "/2",
         {"Key 0 struck", "Coin 0 struck"},
         {"the saved search names elements the picture no longer has, left out of it: trash/key, trash/coin1, "
          "trash/coin2",
          "saved notepad lines count only the objects the picture has left: Key 0 of 1, Coin 0 of 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::vector<LayerSpec> layers;
        for (const LayerSpec& l : all)
            if (std::find(c.gone.begin(), c.gone.end(), l.key) == c.gone.end())
                layers.push_back(l);
        WriteLevel(world, c.level, layers, pic);
        const std::string section = std::string(c.level) + "_" + c.level;
        Profiles::Instance().SetString(section, "CurrList", c.list);
        Profiles::Instance().SetString(section, "Notepad", c.notepad);
        ProcessLog::GetInstance()->Open(world.dir / "log.html");
        CapturingSink sink;
        TLevel* level = MakeLevel(c.level);
        level->SetCurrentList("");
        TPicture* picture = level->pictures[0].get();
        std::vector<std::string> lines;
        for (auto& line : picture->notepad.lines)
            lines.push_back(Utf16ToUtf8(line->shownText) + " " + std::to_string(line->count) +
                            (line->struck ? " struck" : ""));
        EXPECT_EQ(lines, c.lines);
        std::vector<std::string> told;
        const std::string by = "Hidden-object picture \"" + std::string(c.level) + "\": ";
        for (const std::string& line : sink.debugLines)
            if (const size_t at = line.find(by); at != std::string::npos && line.find("saved") != std::string::npos)
                told.push_back(line.substr(at + by.size(), line.find_last_not_of("\r\n") + 1 - at - by.size()));
        EXPECT_EQ(told, c.told);
        EXPECT_TRUE(sink.boxes.empty());

        // The player clicks what is listed: the level is won, and only then.
        RecordingHost host;
        ISpy board;
        board.SetBounds(0, 0, 1024, 768);
        board.picture = picture;
        Recorder complete({MSG_PICTURE_COMPLETE});
        board.OnBecameCurrent();
        for (const LayerSpec& l : layers) {
            TPaintElement* e = picture->FindItem(l.key);
            if (!e || e->taken ||
                std::find(picture->drawList.begin(), picture->drawList.end(), e) == picture->drawList.end())
                continue;
            EXPECT_FALSE(board.won) << l.key;
            board.OnMouseDown(l.x + 4, l.y + 4, CLICK_LEFT);
        }
        EXPECT_TRUE(board.won);
        EXPECT_EQ(complete.seen, std::vector<int32_t>{MSG_PICTURE_COMPLETE});
        EXPECT_EQ(host.handedBack.size(), 1u);
    }
}

TEST_F(RulesTest, SaveAllWritesLevelsWhenNoneIsActive)
{
    WriteLevel(world, "nine", {{"trash/key", 10, 10, 8, 5}}, "trash/key = key,1,0,1\r\n");
    TLevel* level = MakeLevel("nine");
    level->SetCurrentList("");
    GameControllerCommon::Instance().ReleaseActiveLevel();
    GameControllerISpy::Instance().UnloadLevels();
    std::string list;
    EXPECT_TRUE(Profiles::Instance().Lookup("nine_nine", "CurrList", list));
    // The hidden placeholder in front gives an empty entry.
    EXPECT_EQ(list, ",trash/key|" + EncodeHexKey(u"Key"));
}

} // namespace Quib::IspyTesting

namespace Quib::IspyTesting {

TEST_F(RulesTest, BoardIgnoresOtherPicturesAndKeepsOneShove)
{
    WriteLevel(world, "ten", {{"trash/key", 10, 10, 8, 5}}, "trash/key = key,1,0,1\r\n");
    TLevel* level = MakeLevel("ten");
    level->SetCurrentList("");
    RecordingHost host;
    ISpy board;
    board.SetBounds(0, 0, 1024, 768);
    board.picture = level->pictures[0].get();
    // A finished picture that is not the board's: no win.
    TPicture other("other", nullptr, false);
    TMessageData data(&other);
    TMessenger::Send(nullptr, MSG_PICTURE_COMPLETE, &data);
    // The board's own picture while the level is not complete: no win either.
    TMessageData own(board.picture);
    TMessenger::Send(nullptr, MSG_PICTURE_COMPLETE, &own);
    EXPECT_FALSE(board.won);
    EXPECT_TRUE(host.handedBack.empty());

    TMessageData burst(int32_t(20));
    TMessenger::Send(nullptr, MSG_MISS_BURST, &burst);
    ASSERT_TRUE(board.shoveActive);
    const Point target = board.shoveTarget;
    const int dx = target.x - board.shoveStart.x, dy = target.y - board.shoveStart.y;
    EXPECT_NEAR(std::sqrt(double(dx * dx + dy * dy)), 300.0, 2.0);
    board.UpdateBoard(1.0f);
    TMessenger::Send(nullptr, MSG_MISS_BURST, &burst);
    EXPECT_EQ(board.shoveTarget, target);
    board.UpdateBoard(1.0f);
    board.UpdateBoard(1.01f);
    EXPECT_FALSE(board.shoveActive);
}

} // namespace Quib::IspyTesting
