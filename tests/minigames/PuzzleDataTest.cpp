// Data the puzzles cannot use: field attributes refused with the message
// they report, saved codes and tile lists that do not fit, missing
// pictures, a win whose field is gone.
#include "framework/files/Singletone.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/FileNames.h"
#include "platform/TextCodecs.h"
#include "src/GameSettings.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "src/game/minigames/ChainLayer.h"
#include "src/game/minigames/DelayActor.h"
#include "src/game/minigames/QstChainLayerData.h"
#include "src/game/minigames/QstFieldChain.h"
#include "src/game/minigames/QstFieldLock15.h"
#include "src/game/minigames/QstFieldMummy.h"
#include "src/game/minigames/QstFieldMusicBox.h"
#include "src/game/minigames/QstFieldPuzzle.h"
#include "src/game/minigames/QstFieldSeif.h"
#include "src/game/minigames/QstFieldSpyGlass.h"
#include "src/game/minigames/QstMinigameMakers.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quib::PuzzleDataTests {
namespace {


// Collects every reported text. The handler captures `this`, so this object must outlive any
// element built with it.
struct ReadErrors {
    std::vector<std::string> texts;
    QstXmlErrorHandler Handler()
    {
        return {[this](const std::string& error, TiXmlElement*) {
                    texts.push_back(error);
                    return false;
                }};
    }
};

// Builds a headless 1024×768 application with its main loop entered and its window shown. It also
// sets up a user folder in the temp directory, a game.ini with a 30 s skip time and a "room"
// cluster, and a selected profile "solver".
class PuzzleData : public ::testing::Test {
protected:
    PuzzleData() : cwd(env.temp.Path())
    {
        RegisterMinigameKinds();
        app.Screen().SetAppWidth(1024);
        app.Screen().SetAppHeight(768);
        app.Initialize();
        app.WindowState().EnterMainLoop(TimeGetTime());
        // Shown, as the main loop shows it: a window that cannot be seen pauses the game.
        app.MainWindow()->Show(ShowCommand::ShowNoActivate);
        SetUserDataFolder(Utf8ToUtf16(env.temp / "user"));
        env.temp.WriteFile("res/game.ini", "[Game]\r\nMinigameSkipTime=30\r\n[Clusters]\r\nroom=room\r\n");
        // The directory cache is cleared after writing game.ini so that LoadGameSettings finds the
        // new file.
        ClearDirectoryCache();
        LoadGameSettings();
        Profiles::Instance().AddProfile(u"solver");
        Profiles::Instance().SelectProfile(u"solver");
    }
    ~PuzzleData() override
    {
        // The profiles save as they go: before their folder does.
        SingletoneBase::DestroyAll();
        // Members are destroyed after this body in reverse order: the document, context, errors
        // and app first, then the working directory is restored, and the temp directory goes last.
        SetUserDataFolder(u".");
    }

    // A field of the kind read from the element text, without a scene.
    template <class Kind>
    std::unique_ptr<Kind> Read(const std::string& xml, const char* type, bool* loaded = nullptr)
    {
        // The document is replaced on each call. The collected errors are not cleared here, so
        // tests clear them before a read they check.
        document = std::make_unique<TiXmlDocument>();
        document->Parse(xml.c_str());
        QstXmlElement element(document->RootElement(), errors.Handler());
        auto field = std::make_unique<Kind>(nullptr, type);
        const bool ok = field->DoInitFromXML(element, context);
        // `loaded` is optional and receives DoInitFromXML's result.
        if (loaded)
            *loaded = ok;
        return field;
    }
    // Loads a saved puzzle state (attributes of a Field element).
    static bool LoadSaved(QstFieldMinigame& field, const std::string& attributes)
    {
        TiXmlDocument saved;
        // The attributes are wrapped in a Field element named "f". LoadState's result is returned
        // as is.
        saved.Parse(("<Field name=\"f\" " + attributes + "/>").c_str());
        QstXmlElement element(saved.RootElement(), QstXmlErrorHandler());
        return field.LoadState(element);
    }

    Testing::HeadlessAppEnvironment env;
    Testing::ScopedWorkingDirectory cwd;
    Testing::TestApp app;
    ReadErrors errors;
    SLoadLayerDataCont context;
    std::unique_ptr<TiXmlDocument> document;
};

TEST_F(PuzzleData, SafeRefusesCombinationsThatCannotBeEntered)
{
    // The empty, repeated-digit, letter, space and minus combinations are each refused with
    // exactly one report naming the field. The four distinct digits "9051" load with no report.
    for (const char* combination : {"", "1123", "12a4", "7 1", "-12"}) {
        bool loaded = true;
        errors.texts.clear();
        Read<QstFieldSeif>(std::string("<Field name=\"vault\" mask=\"v/\" type=\"safe\" combination=\"") + combination +
                               "\"><OnWin/></Field>",
                           "safe", &loaded);
        EXPECT_FALSE(loaded) << combination;
        ASSERT_EQ(errors.texts.size(), 1u) << combination;
        EXPECT_NE(errors.texts[0].find("\"vault\""), std::string::npos) << errors.texts[0];
    }
    bool loaded = false;
    errors.texts.clear();
    Read<QstFieldSeif>("<Field name=\"vault\" mask=\"v/\" type=\"safe\" combination=\"9051\"><OnWin/></Field>", "safe",
                       &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(PuzzleData, SafeSceneWithBadCombinationIsReportedWithSceneAndField)
{
    // The combination 4455 repeats digits. The empty layers section gives the scene no layers.
    env.temp.WriteFile("data/scenes/room.xml",
                       "<Scene ambient_sounds=\"none\"><Field name=\"main\" mask=\"main/\"/>"
                       "<Field name=\"vault\" mask=\"v/\" type=\"safe\" combination=\"4455\"><OnWin/></Field></Scene>");
    env.temp.WriteFile("data/scenes/room/layers.ini", "[layers]\r\n");
    ClearDirectoryCache();
    QstScene scene("room");
    scene.LoadLevel();
    // The bad field makes the whole level load fail. Some message box text must quote both "vault"
    // and "room".
    EXPECT_TRUE(scene.LoadFailed());
    bool named = false;
    for (const auto& box : env.sink.boxes)
        named = named || (box.text.find("\"vault\"") != std::string::npos &&
                          box.text.find("\"room\"") != std::string::npos);
    EXPECT_TRUE(named) << "a message names the scene and the field";
}

TEST_F(PuzzleData, SafeIgnoresSavedCodesThatDoNotFit)
{
    // The combination has three digits, so a saved entry is kept only if it is a prefix that fits.
    auto safe = Read<QstFieldSeif>(
        "<Field name=\"vault\" mask=\"v/\" type=\"safe\" combination=\"905\"><OnWin/></Field>", "safe");
    // Each saved code is bad in one way: a letter, a repeated digit, more digits than the
    // combination, a NaN angle, or a non-digit. LoadState still returns true but leaves nothing
    // entered, no digit pressed and no dial targets.
    for (const char* saved : {"cur_combination=\"9x\" ang=\"1\"", "cur_combination=\"99\" ang=\"1\"",
                              "cur_combination=\"9051\" ang=\"1\"", "cur_combination=\"90\" ang=\"nan\"",
                              "cur_combination=\":\" ang=\"1\""}) {
        EXPECT_TRUE(LoadSaved(*safe, saved)) << saved;
        EXPECT_TRUE(safe->entered.empty()) << saved;
        for (const auto& spot : safe->digits)
            EXPECT_FALSE(spot.pressed) << saved;
        EXPECT_TRUE(safe->dialTargets.empty()) << saved;
    }
    // "90" fits as the first two digits, so digits 9 and 0 are pressed and the field is opened.
    // The angle 7.0 wraps to 7.0 - 2 pi ≈ 0.717.
    EXPECT_TRUE(LoadSaved(*safe, "cur_combination=\"90\" ang=\"7.0\""));
    EXPECT_EQ(safe->entered, "90");
    EXPECT_TRUE(safe->digits[9].pressed && safe->digits[0].pressed);
    EXPECT_TRUE(safe->IsOpened());
    EXPECT_LT(safe->dialAngle, 6.2831855f) << "kept in [0, 2 pi)";
    // Without "ang" the saved state is refused.
    EXPECT_FALSE(LoadSaved(*safe, "cur_combination=\"9\""));
}

TEST_F(PuzzleData, TileLockAcceptsOnlyArrangementsOfTheNineTiles)
{
    auto lock = Read<QstFieldLock15>("<Field name=\"tiles\" mask=\"t/\" type=\"lock15\" key1=\"a\" key2=\"a\" "
                                     "key3=\"a\" key4=\"a\"><OnWin/></Field>",
                                     "lock15");
    const auto before = lock->Arrangement();
    // Bad lists here are too short, too long, duplicated, out of 0..8, negative, non-numeric, with
    // an empty item, or "80". Each loads with true but leaves the arrangement as it was.
    for (const char* parts : {"0,1,2", "0,0,1,2,3,4,5,6,7", "0,1,2,3,4,5,6,7,9", "0,1,2,3,4,5,6,7,8,8",
                              "-1,1,2,3,4,5,6,7,8", "a,b,c,d,e,f,g,h,i", "0,1,2,3,4,5,6,7,", ",0,1,2,3,4,5,6,7",
                              "0,1,2,3,4,5,6,7,80", "8,7,6,5,4,3,2,1,1"}) {
        EXPECT_TRUE(LoadSaved(*lock, std::string("lock0=\"0\" parts=\"") + parts + "\"")) << parts;
        EXPECT_EQ(lock->Arrangement(), before) << parts;
    }
    // A full permutation of 0..8 is taken as is. ParseArrangement accepts another permutation and
    // refuses an empty text.
    EXPECT_TRUE(LoadSaved(*lock, "lock0=\"0\" parts=\"8,7,6,5,4,3,2,1,0\""));
    const std::array<int32_t, 9> reversed{8, 7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(lock->Arrangement(), reversed);
    std::array<int32_t, 9> homes{};
    EXPECT_TRUE(QstFieldLock15::ParseArrangement("1,2,0,3,4,5,6,7,8", homes));
    EXPECT_FALSE(QstFieldLock15::ParseArrangement("", homes));
}

TEST_F(PuzzleData, MusicBoxWithoutPicturesNeitherCrashesNorLocks)
{
    bool loaded = false;
    // With no layers in the context the field still loads, but not all its pictures are found.
    auto box = Read<QstFieldMusicBox>("<Field name=\"box\" mask=\"m/\" type=\"musicbox\"><OnWin/></Field>",
                                      "musicbox", &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(box->HasAllPictures());
    // Layout, mouse input, updates, drawing and unloading all run on a field with no pictures. The
    // test passes if none of them fails.
    box->Layout();
    box->OnMouseMove(10, 10);
    box->OnMouseDownButton(10, 10, 0, 1);
    box->ButtonDepress(QstFieldMusicBox::kPlayButtonId);
    EXPECT_TRUE(box->playing);
    // A hundred updates of 0.02 s give 2 s. By then playing has stopped.
    for (int i = 0; i < 100; ++i)
        box->Update(0.02f);
    EXPECT_FALSE(box->playing) << "no pin: the drum rolls back and waits";
    // A 64×64 image in memory is the target for Draw.
    MemoryImage target(nullptr);
    target.Resize(64, 64);
    Graphics g(&target);
    box->Draw(g);
    box->UnloadLayers();
}

TEST_F(PuzzleData, WinWhoseFieldIsGoneRunsNothing)
{
    auto safe = Read<QstFieldSeif>(
        "<Field name=\"vault\" mask=\"v/\" type=\"safe\" combination=\"905\"><OnWin/></Field>", "safe");
    // The actor is made by hand and deleted by hand below. While the field lives, its owner is the
    // field.
    auto* actor = new DelayActor(safe.get());
    EXPECT_EQ(actor->GetOwner(), safe.get());
    safe->Win();
    // The first Win marks the field finishing.
    EXPECT_TRUE(safe->IsFinishing());
    safe->Win(); // a second solve changes nothing
    safe.reset();
    // Destroying the field clears the actor's owner, so later work through the actor sees no
    // owner.
    EXPECT_EQ(actor->GetOwner(), nullptr);
    delete actor;             // the owner is gone: nothing to run
    app.FlushDeferredDeletes(); // the actor queued by Win finds no owner either
}

class PuzzleKindLoading : public ::testing::Test {
protected:
    // Like PuzzleData, but without registering kinds, entering the main loop, showing the window
    // or creating a profile. Fields are built directly by class.
    PuzzleKindLoading() : cwd(env.temp.Path())
    {
        app.Screen().SetAppWidth(1024);
        app.Screen().SetAppHeight(768);
        app.Initialize();
        SetUserDataFolder(Utf8ToUtf16(env.temp / "user"));
        env.temp.WriteFile("res/game.ini", "[Game]\r\nMinigameSkipTime=30\r\n");
        ClearDirectoryCache();
        LoadGameSettings();
    }
    ~PuzzleKindLoading() override
    {
        // The profiles save as they go: before their folder does.
        SingletoneBase::DestroyAll();
        SetUserDataFolder(u".");
    }

    // Reads the element into a new field of the kind; the reports collected.
    bool Read(QstFieldMinigame* field, const std::string& xml)
    {
        // `owned` takes the new field, freeing the one from the previous Read. Errors are cleared
        // for each read.
        owned.reset(field);
        errors.clear();
        document = std::make_unique<TiXmlDocument>();
        document->Parse(xml.c_str());
        QstXmlErrorHandler handler{[this](const std::string& error, TiXmlElement*) {
                                       errors.push_back(error);
                                       return false;
                                   }};
        QstXmlElement element(document->RootElement(), handler);
        return field->DoInitFromXML(element, context);
    }
    bool Reported(const std::string& text) const
    {
        // Matching a substring lets a case give only part of a message, such as "range".
        for (const std::string& e : errors)
            if (e.find(text) != std::string::npos)
                return true;
        return false;
    }

    Testing::HeadlessAppEnvironment env;
    Testing::ScopedWorkingDirectory cwd;
    Testing::TestApp app;
    SLoadLayerDataCont context;
    std::unique_ptr<TiXmlDocument> document;
    std::unique_ptr<QstFieldMinigame> owned;
    std::vector<std::string> errors;
};

TEST_F(PuzzleKindLoading, MissingOrBadAttributesAreReportedAndRefused)
{
    const std::string win = "<OnWin/>";
    struct Case {
        const char* what;
        std::function<QstFieldMinigame*()> make;
        std::string xml;
        // Each `make` returns a new field that Read takes over. A null `message` means the element
        // must load; otherwise the load must fail and some report must contain the message.
        const char* message; // null: loads
    };
    const Case cases[] = {
        {"puzzle without range", [] { return new QstFieldPuzzle(nullptr, "puzzle"); },
         "<Field name=\"p\" mask=\"p/\">" + win + "</Field>", "Attribute \"range\" not found"},
        {"puzzle with a negative range", [] { return new QstFieldPuzzle(nullptr, "puzzle"); },
         "<Field name=\"p\" mask=\"p/\" range=\"-4\">" + win + "</Field>", "range"},
        {"puzzle", [] { return new QstFieldPuzzle(nullptr, "puzzle"); },
         "<Field name=\"p\" mask=\"p/\" range=\"30\">" + win + "</Field>", nullptr},
        {"spy glass without time", [] { return new QstFieldSpyGlass(nullptr, "spy_glass"); },
         "<Field name=\"s\" mask=\"s/\">" + win + "</Field>", "Attribute \"time_out\" not found"},
        {"spy glass", [] { return new QstFieldSpyGlass(nullptr, "spy_glass"); },
         "<Field name=\"s\" mask=\"s/\" time_out=\"3\">" + win + "</Field>", nullptr},
        {"chain without its item", [] { return new QstFieldChain(nullptr, "chain"); },
         "<Field name=\"c\" mask=\"c/\" chain_item_state=\"x\" target_item1=\"t\" chain_pos1=\"1,2\">" + win + "</Field>",
         "Attribute \"chain_item_name\" not found"},
        {"chain without targets", [] { return new QstFieldChain(nullptr, "chain"); },
         "<Field name=\"c\" mask=\"c/\" chain_item_name=\"h\" chain_item_state=\"x\">" + win + "</Field>",
         "No one target item declared"},
        {"chain with an empty anchor", [] { return new QstFieldChain(nullptr, "chain"); },
         "<Field name=\"c\" mask=\"c/\" chain_item_name=\"h\" chain_item_state=\"x\" target_item1=\"t\" chain_pos1=\"\">" + win +
             "</Field>",
         "Attribute \"chain_pos\" can't be empty"},
        {"chain after a layer the scene lacks", [] { return new QstFieldChain(nullptr, "chain"); },
         "<Field name=\"c\" mask=\"c/\" chain_item_name=\"h\" chain_item_state=\"x\" insert_chain_after=\"nope\" "
         "target_item1=\"t\" chain_pos1=\"1,2\">" +
             win + "</Field>",
         "Layer \"nope\" not found (attribute \"insert_chain_after\""},
        {"mummy without hit count", [] { return new QstFieldMummy(nullptr, "mummy"); },
         "<Field name=\"m\" mask=\"m/\" pool_item_name=\"a:b\" mummy_item_name=\"m\" mummy_item_state=\"s\" "
         "mummy_item_new_state=\"n\" mummy_item2_name=\"b\">" +
             win + "</Field>",
         "Attribute \"hit_count\" not found"},
    };
    for (const Case& c : cases) {
        const bool loaded = Read(c.make(), c.xml);
        if (c.message) {
            EXPECT_FALSE(loaded) << c.what;
            EXPECT_TRUE(Reported(c.message)) << c.what << ": " << (errors.empty() ? "" : errors.back());
        } else {
            EXPECT_TRUE(loaded) << c.what << ": " << (errors.empty() ? "" : errors.back());
        }
    }
}

TEST_F(PuzzleKindLoading, ChainAnchorsKeepTheirDefaultsForMissingNumbers)
{
    auto* chain = new QstFieldChain(nullptr, "chain");
    // "12" gives only an X, and ",7" gives only a Y. The missing number keeps its default: Y 300
    // for the first target and X 500 for the second.
    ASSERT_TRUE(Read(chain, "<Field name=\"c\" mask=\"c/\" chain_item_name=\"h\" chain_item_state=\"x\" target_item1=\"t\" "
                            "chain_pos1=\"12\" target_item2=\"u\" chain_pos2=\",7\"><OnWin/></Field>"));
    ASSERT_EQ(chain->targets.size(), 2u);
    EXPECT_EQ(chain->targets[0].layer->chainData->anchorX, 12.0f);
    EXPECT_EQ(chain->targets[0].layer->chainData->anchorY, 300.0f);
    EXPECT_EQ(chain->targets[1].layer->chainData->anchorX, 500.0f);
    EXPECT_EQ(chain->targets[1].layer->chainData->anchorY, 7.0f);
    // The first target's layer is not visible after loading.
    EXPECT_FALSE(chain->targets[0].layer->IsTargetVisible()) << "hidden until the chain is out";
}

} // namespace
} // namespace Quib::PuzzleDataTests
