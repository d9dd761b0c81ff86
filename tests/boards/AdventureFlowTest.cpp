// The game played headless on the generated data, in a program of its own
// (scenes, settings and the hint timer live for the process): the main
// menu's Play into the first scene, an item clicked, the journal, a hint,
// the in-game menu; a movie played to its end; the movie board's commands.
#include "framework/files/Singletone.h"
#include "src/game/quest/Layer/QstTextLayerData.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/QstTutorialBox.h"
#include "src/game/quest/QstTutor.h"
#include "src/game/quest/QstPoolEntry.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstFieldControl.h"
#include "framework/files/StringUtils.h"
#include "framework/files/IniDocument.h"
#include "framework/files/IniFile.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/FlashWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "src/screens/GameApp.h"
#include "src/GameSettings.h"
#include "src/Profiles.h"
#include "src/Scenario.h"
#include "src/screens/ProfileScreen.h"
#include "src/screens/TPsdEditDialog.h"
#include "src/UserFolders.h"
#include "src/AmbientSet.h"
#include "src/game/quest/QstBook.h"
#include "src/game/quest/QstBookButton.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstScene.h"
#include "src/game/ispy/ISpy.h"
#include "platform/WindowMessages.h"
#include "src/screens/GameBoard.h"
#include "src/ui/HintTimer.h"
#include "src/ui/HintWidget.h"
#include "src/screens/InGameMenu.h"
#include "src/screens/MainMenu.h"
#include "src/screens/MessageBubble.h"
#include "src/screens/Movie.h"
#include "src/ui/ScaleButton.h"
#include "src/screens/ScreenBoardHooks.h"
#include "src/ui/TGameButton.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/GameFlowSupport.h"
#include "tests/support/ScopedPak.h"
#include "tests/support/WidgetSearch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <typeinfo>
#include <memory>
#include <thread>

namespace Quib::AdventureFlowTests {
namespace {

using namespace Testing;
namespace fs = std::filesystem;

using AdventureFlow = GameFlowTest;

TEST_F(AdventureFlow, PlayEntersTheStartSceneWithItsInterface)
{
    // PlayIntoFirstScene comes from the GameFlowTest fixture. Its result is checked against null
    // before anything is read from it.
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->scene, nullptr);
    EXPECT_EQ(board->scene->GetSceneName(), "harbour");
    EXPECT_EQ(board->scene->parent, board);
    EXPECT_EQ(board->GetMusicId(), "harbour");
    EXPECT_NE(board->hintWidget, nullptr);
    // The compass's back image comes from the scene layout.
    EXPECT_NE(board->hintWidget->back, nullptr); // the layout has the compass
    EXPECT_NE(board->bookButton, nullptr);
    EXPECT_NE(board->poolWidget, nullptr);
    EXPECT_EQ(board->scene->avatar, board->avatar.get());
    std::string last;
    // Entering a scene records it in the current profile as "scene:" followed by the scene name.
    EXPECT_TRUE(Profiles::Instance().Lookup("Main", "LastScene", last));
    EXPECT_EQ(last, "scene:harbour");
}

TEST_F(AdventureFlow, ASceneThatCannotLoadSendsThePlayerBackToTheMenu)
{
    app->SwitchToBoard(std::make_unique<MainMenu>());
    ASSERT_NE(Settled<MainMenu>(), nullptr);
    // The wait's result is not checked. What the test requires is that the application settles on
    // the main menu again after the unknown scene.
    app->SwitchToBoard(std::make_unique<GameBoard>("no_such_scene"));
    StepUntil([&] { return dynamic_cast<GameBoard*>(app->CurrentBoard()) != nullptr; });
    EXPECT_NE(Settled<MainMenu>(), nullptr);
}

TEST_F(AdventureFlow, AClickedItemRunsItsScriptAndTheJournalOpensAndCloses)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    QstScene* scene = board->scene;
    QstItem* crate = scene->GetItem("crate");
    ASSERT_NE(crate, nullptr);
    // The crate starts closed. A click runs its script, which opens it and puts the match in its
    // normal state.
    ASSERT_EQ(crate->GetCurrentState()->GetName(), "closed");
    ClickItem(scene, "crate");
    // 300 is the step limit. The wait's result is ignored here, so a timeout shows up in the
    // EXPECT that follows.
    StepUntil([&] { return crate->GetCurrentState()->GetName() == "open"; }, 300);
    EXPECT_EQ(crate->GetCurrentState()->GetName(), "open");
    EXPECT_EQ(scene->GetItem("match")->GetCurrentState()->GetName(), "normal");
    // The script said something and added a journal record: the button calls.
    StepUntil([&] { return board->bubble->alpha > 0.0f; }, 300);
    EXPECT_GT(board->bubble->alpha, 0.0f);
    EXPECT_TRUE(board->bookButton->attention);

    // Opening the journal clears the attention flag. The book must finish opening (progress 1)
    // before the click outside it closes it.
    ClickWidget(board->bookButton);
    QstBook* book = FindChild<QstBook>(board);
    ASSERT_NE(book, nullptr);
    EXPECT_FALSE(board->bookButton->attention);
    StepUntil([&] { return book->progress >= 1.0f; }, 300);
    Click(4, 4); // the backdrop closes it
    EXPECT_TRUE(StepUntil([&] { return FindChild<QstBook>(board) == nullptr; }, 500));
}

TEST_F(AdventureFlow, EverySceneChangeWritesTheScenesTheInventoryAndTheJournalToTheProfileFile)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    QstScene* harbour = board->scene;
    ClickItem(harbour, "crate");
    StepUntil([&] { return harbour->GetItem("match")->GetCurrentState()->GetName() == "normal"; }, 300);
    // Extra steps let the crate's script finish. Clicking the match then puts it in the pool
    // state, where the wait must see it within 300 steps.
    Steps(100);
    ClickItem(harbour, "match");
    ASSERT_TRUE(StepUntil([&] { return harbour->GetItem("match")->GetCurrentState()->GetName() == "pool"; }, 300));
    Steps(200);

    // To the pier, as a way out does: the file on disk holds what was done,
    // whatever happens to the process from now on.
    app->SwitchToBoard(std::make_unique<GameBoard>("pier"));
    // The wait ends when the new board has loaded the pier scene. By then, the leaving scene's
    // state must already be on disk.
    ASSERT_TRUE(StepUntil([&] {
        auto* pier = dynamic_cast<GameBoard*>(app->CurrentBoard());
        return pier && pier->scene && pier->scene->GetSceneName() == "pier";
    }));
    Profiles& profiles = Profiles::Instance();
    std::unique_ptr<IniDocument> doc;
    // The profile is read back from its file in the profiles folder, found through the current
    // player's entry, so the checks see what was saved rather than memory.
    ASSERT_EQ(Profiles::ReadProfileFile(FileInFolder(ProfilesFolder(), profiles.Entries().at(profiles.CurrentName()).fileName),
                                        doc),
              Profiles::ReadResult::Ok);
    auto value = [&](const char* section, const char* key) {
        auto it = doc->FindKey(section, key);
        return it == IniDocument::End() ? std::string("<none>") : it.Value();
    };
    // Each scene's item states are saved as Item elements inside that scene's value in the Scenes
    // section.
    EXPECT_NE(value("Scenes", "harbour").find("<Item state=\"open\" name=\"crate\" />"), std::string::npos)
        << value("Scenes", "harbour");
    EXPECT_NE(value("Scenes", "harbour").find("<Item state=\"pool\" name=\"match\" />"), std::string::npos);
    // A pool entry names its item as scene:item together with the item's state.
    EXPECT_NE(value("Pools", "harbour").find("item=\"harbour:match\" item_state=\"pool\""), std::string::npos)
        << value("Pools", "harbour");
    EXPECT_EQ(value("Main", "Pools"), "harbour");
    EXPECT_EQ(value("Main", "LastScene"), "scene:pier");
    // The crate's journal record.
    EXPECT_EQ(value("Main", "Notebook"), "harbour");
    EXPECT_NE(value("Notebook", "harbour"), "<none>");
    // Checked as a substring, so the rest of the record's format may vary.
    EXPECT_NE(value("Notebook", "harbour").find(":2,"), std::string::npos) << value("Notebook", "harbour");
}

// A player leaves the game on the boat's deck; another is made in the list
// of players and begins. The new player's profile holds the harbour's
// inventory alone, as any first game's does, and nothing of the boat.
TEST_F(AdventureFlow, ANewPlayerAfterAnotherLeftAboardKeepsOnlyTheInventoryOfTheirOwnScenes)
{
    ASSERT_NE(PlayIntoFirstScene(), nullptr);
    // Jumps straight to the deck. The wait also requires no transition and no loading screen, and
    // allows up to 3000 steps.
    Scenario::Instance().StartLevel("deck");
    ASSERT_TRUE(StepUntil([&] {
        auto* deck = dynamic_cast<GameBoard*>(app->CurrentBoard());
        return deck && deck->scene && deck->scene->GetSceneName() == "deck" && !app->Transformer() &&
               !app->GetLoadingScreen();
    }, 3000));
    app->SwitchToBoard(std::make_unique<MainMenu>());
    MainMenu* menu = Settled<MainMenu>();
    ASSERT_NE(menu, nullptr);
    // Opens the player list from the main menu and waits until it has finished appearing.
    ClickWidget(menu->buttons[MainMenu::kProfiles].get());
    ProfileScreen* players = nullptr;
    ASSERT_TRUE(StepUntil([&] { return (players = FindChild<ProfileScreen>(menu)) && players->progress >= 1.0f; }, 300));
    // Replaces the dialog the list would show: it names the new player Ann and answers OK, so no
    // real dialog waits for input.
    players->ask = [](const std::string&, const std::string&, const std::string&, std::u16string* name, bool) {
        if (name)
            *name = u"Ann";
        return TPsdEditDialog::kOk;
    };
    ClickWidget(players->buttons[ProfileScreen::kCreate]);
    // The list closes once the player is made, and Ann becomes the current player.
    ASSERT_TRUE(StepUntil([&] { return FindChild<ProfileScreen>(menu) == nullptr; }, 300));
    Profiles& profiles = Profiles::Instance();
    ASSERT_EQ(profiles.CurrentName(), u"Ann");

    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->scene->GetSceneName(), "harbour");
    // The new player plays into the harbour, then leaves it for the main menu before Ann's file is
    // read from disk.
    app->SwitchToBoard(std::make_unique<MainMenu>());
    ASSERT_NE(Settled<MainMenu>(), nullptr);
    std::unique_ptr<IniDocument> doc;
    ASSERT_EQ(Profiles::ReadProfileFile(FileInFolder(ProfilesFolder(), profiles.Entries().at(u"Ann").fileName), doc),
              Profiles::ReadResult::Ok);
    // Pools must list only the harbour, with nothing left over from the deck the first player
    // visited.
    auto it = doc->FindKey("Main", "Pools");
    ASSERT_NE(it, IniDocument::End());
    EXPECT_EQ(it.Value(), "harbour");
}

TEST_F(AdventureFlow, TheCompassGivesAHintOnlyWhenCharged)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    HintTimer& timer = GetHintTimer();
    // Use empties the charge, so the first click on the compass finds it recharging and gives no
    // hint.
    timer.Use();
    ClickWidget(board->hintWidget); // recharging: nothing
    EXPECT_FALSE(timer.IsCharged());
    // Setting the recharge value to the full recharge time charges the timer. The click then
    // spends it, and usedFlash becomes positive.
    timer.rechargeValue = timer.rechargeTime;
    ClickWidget(board->hintWidget);
    EXPECT_FALSE(timer.IsCharged()) << "the harbour has something to hint at";
    EXPECT_GT(timer.usedFlash, 0.0f);
}

TEST_F(AdventureFlow, TheMenuButtonOpensTheMenuAfterAHint)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    HintTimer& timer = GetHintTimer();
    ButtonWidget* menuButton = FindButton(board, GameBoard::kMenuButton);
    ASSERT_NE(menuButton, nullptr);
    // Straight from the compass to the menu button, and again once the
    // hint's glint and flash have run out.
    for (int wait : {0, 300}) {
        SCOPED_TRACE(wait);
        timer.rechargeValue = timer.rechargeTime;
        ClickWidget(board->hintWidget);
        EXPECT_FALSE(timer.IsCharged());
        for (int i = 0; i < wait; ++i)
            Steps(1);
        ClickWidget(menuButton);
        // In each round the menu must appear within 50 steps and finish appearing, and Resume must
        // remove it within 500.
        EXPECT_TRUE(StepUntil([&] { return FindChild<InGameMenu>(board) != nullptr; }, 50));
        InGameMenu* menu = FindChild<InGameMenu>(board);
        ASSERT_NE(menu, nullptr);
        StepUntil([&] { return menu->appear.progress >= 1.0f; }, 300);
        ClickWidget(menu->resumeButton);
        EXPECT_TRUE(StepUntil([&] { return FindChild<InGameMenu>(board) == nullptr; }, 500));
    }
}

TEST_F(AdventureFlow, TheInGameMenuResumesOrLeavesForTheMainMenu)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);

    ClickWidget(FindButton(board, GameBoard::kMenuButton));
    InGameMenu* menu = FindChild<InGameMenu>(board);
    ASSERT_NE(menu, nullptr);
    StepUntil([&] { return menu->appear.progress >= 1.0f; }, 300);
    ClickWidget(menu->resumeButton);
    EXPECT_TRUE(StepUntil([&] { return FindChild<InGameMenu>(board) == nullptr; }, 500));
    // Resume leaves the same scene board current.
    EXPECT_EQ(app->CurrentBoard(), board);

    ClickWidget(FindButton(board, GameBoard::kMenuButton));
    StepUntil([&] { return FindChild<InGameMenu>(board) != nullptr; }, 100);
    menu = FindChild<InGameMenu>(board);
    ASSERT_NE(menu, nullptr);
    StepUntil([&] { return menu->appear.progress >= 1.0f; }, 300);
    // The main menu button leaves the scene, and the main menu must become the settled board.
    ClickWidget(menu->mainMenuButton);
    EXPECT_NE(Settled<MainMenu>(), nullptr);
}

TEST_F(AdventureFlow, TheMovieBetweenScenesPlaysToItsEndAndTheNextSceneFollows)
{
    // The return data names the scene to go to after the movie and the scene it was started from.
    SMovieReturnData back;
    back.nextScene = "harbour";
    back.sceneName = "pier";
    StartMovieBoard("storm", back);
    Movie* movie = Settled<Movie>();
    ASSERT_NE(movie, nullptr);
    std::string last;
    EXPECT_TRUE(Profiles::Instance().Lookup("Main", "LastScene", last));
    // The record must begin with "movie:" followed by the movie, the next scene and the scene
    // name. rfind with position 0 tests it as a prefix.
    EXPECT_EQ(last.rfind("movie:storm,harbour,pier", 0), 0u) << last;
    ASSERT_NE(movie->flash, nullptr);
    EXPECT_NE(movie->flash->state, FlashWidget::kNotPlaying);
    bool subtitled = false, ambience = false;
    // While the movie is current, the predicate notes whether a subtitle ever showed and an
    // ambience set was ever active. It ends once a GameBoard takes over, within 8000 iterations.
    ASSERT_TRUE(StepUntil(
        [&] {
            if (dynamic_cast<Movie*>(app->CurrentBoard()) == movie) {
                subtitled = subtitled || movie->subtitleTimeLeft > 0.0f;
                ambience = ambience || movie->CurrentAmbientSet() != nullptr;
            }
            return dynamic_cast<GameBoard*>(app->CurrentBoard()) != nullptr;
        },
        8000, 10));
    EXPECT_TRUE(subtitled);
    EXPECT_TRUE(ambience);
    auto* board = Settled<GameBoard>();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->scene->GetSceneName(), "harbour");
}

// The movie board alone: subtitles, fast forward, the two ambience slots.
TEST(MovieBoard, SubtitlesWaitTheirTimeFastForwardQuartersItAndAmbienceSwapsSlots)
{
    // ScopedGameIni supplies a game ini holding only MovieTextRect, which Init reads into
    // textRect.
    ScopedGameIni ini("[Game]\nMovieTextRect=10,20,300,40\n");
    Movie movie("intro");
    movie.SetBounds(0, 0, 1024, 768);
    movie.Init();
    EXPECT_EQ(movie.textRect, Rect(10, 20, 300, 40));
    // The path is built from the movie name under res\movies, with backslashes and a .dat
    // extension.
    EXPECT_EQ(movie.moviePath, "res\\movies\\intro.dat");
    ASSERT_NE(movie.flash, nullptr);
    EXPECT_EQ(movie.flash->x, 0);
    EXPECT_EQ(movie.flash->y, 96);

    // The "next" command with argument 2 selects subtitle 2 and sets its time left to
    // TextDisplayTime of its text.
    movie.OnFlashCommand(0, "next", "2");
    EXPECT_EQ(movie.subtitleNumber, 2);
    const float full = movie.subtitleTimeLeft;
    ASSERT_GT(full, 0.0f);
    EXPECT_EQ(full, TextDisplayTime(movie.subtitleText));
    // Fast forward runs the subtitle clock four times as fast. A step of a quarter of the full
    // time plus 0.001 uses it up, leaving exactly 0 and ending the wait.
    movie.SetFast();
    movie.UpdateBoard(full / 4.0f + 0.001f);
    EXPECT_EQ(movie.subtitleTimeLeft, 0.0f);
    EXPECT_FALSE(movie.subtitleWaiting);
    movie.SetNormal();
    EXPECT_FALSE(movie.fast);

    // Ambience alternates between two slots. The first set goes to B; the second goes to A, with B
    // kept; a third replaces the older set in B.
    movie.OnFlashCommand(0, "ambient", "harbour");
    AmbientSet* first = movie.ambientB;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(movie.usingB);
    movie.OnFlashCommand(0, "ambient", "storm");
    EXPECT_FALSE(movie.usingB);
    ASSERT_NE(movie.ambientA, nullptr);
    EXPECT_EQ(movie.ambientB, first);
    movie.OnFlashCommand(0, "ambient", "harbour"); // the first set goes, its slot is reused
    EXPECT_TRUE(movie.usingB);
    EXPECT_NE(movie.ambientB, nullptr);

    movie.OnFlashCommand(0, "unknown", "x"); // ignored
    // The "end" command marks the movie finished, and the skip button afterwards leaves it that
    // way.
    movie.OnFlashCommand(0, "end", "");
    EXPECT_TRUE(movie.finished);
    movie.ButtonDepress(Movie::kSkipButton); // once only
    EXPECT_TRUE(movie.finished);
}

TEST_F(AdventureFlow, TheGameEndsCleanlyWhileAScenePlays)
{
    // The window closed in a scene: the scenes and their pictures go with the
    // application, before its display, and the end of the process finds
    // nothing left to free.
    ASSERT_NE(PlayIntoFirstScene(), nullptr);
    // The scene controller caches levels while a scene plays. Resetting the application must empty
    // that cache.
    ASSERT_GT(QstGameControllerScene::Instance().CachedLevelCount(), 0u);
    app.reset();
    EXPECT_EQ(QstGameControllerScene::Instance().CachedLevelCount(), 0u);
}

TEST_F(AdventureFlow, F5ShowsTheReloadedTextsEverywhereInTheScene)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    QstScene* scene = board->scene;
    // The match in the inventory, the chest's close-up open, a step of the
    // tutorial shown and the exits' labels made.
    QstItem* match = scene->GetItem("match");
    // The match is put straight into the inventory, and the chest's close-up is opened, so their
    // texts exist before the reload.
    scene->GetPool()->AddItem(match, "pool", "", nullptr, true, nullptr, nullptr);
    QstField* chest = scene->AddPopupField("chest", true);
    ASSERT_NE(chest, nullptr);
    // A few steps let the field's exit labels and the tutorial box be built.
    Steps(5);
    QstField* mainField = scene->GetField("main");
    ASSERT_FALSE(mainField->exitLabels.empty());
    ASSERT_NE(scene->GetTutor(), nullptr);
    QstTutorialBox* box = scene->GetTutor()->box;
    ASSERT_NE(box, nullptr);
    QstTextLayerData* sign = nullptr;
    // The sign's text layer is found by type among its current state's layers. If there are
    // several, the last one found is used.
    for (QstFieldItemLayer* layer : scene->GetItem("sign")->GetCurrentState()->layers)
        if (auto* text = dynamic_cast<QstTextLayerData*>(layer->GetLayer()->data))
            sign = text;
    ASSERT_NE(sign, nullptr);
    QstPoolEntry* entry = scene->GetPool()->FindEntry(match);
    ASSERT_NE(entry, nullptr);

    // The texts edited on disk, then F5.
    IniDocumentW lang;
    // Edits the language file on disk. Each key goes into its section, created if missing. The
    // keys are the sign's tag, the first exit's destination, the match's pool key, the close and
    // skip labels, and the tutorial step's key.
    ASSERT_TRUE(LoadIniFileW(lang, "res\\lang.ini"));
    auto set = [&](const char* section, const std::string& key, const std::u16string& value) {
        lang.GetOrAddKey(lang.AddSection(StringToWString(section)), StringToWString(key)).SetValue(value);
    };
    set("TextLayers", sign->textTag, u"Notices, renewed");
    set("Scenes", mainField->exitLabels.front().destination, u"Far away");
    set("PoolItems", "harbour:match_pool", u"A new match");
    set("Interface", "FieldClose", u"Shut");
    set("Interface", "FieldSkip", u"Pass");
    set("Tutorial", box->textKey, u"New words for the first step.");
    ASSERT_TRUE(SaveIniFileW("res\\lang.ini", lang));
    // Before F5 the sign still shows its old text, so the later check proves a real reload.
    EXPECT_NE(sign->text, u"Notices, renewed");
    // 116 is the Windows virtual-key code for F5. Two steps let the reload reach every widget
    // checked below.
    app->GetWidgetManager()->HandleKeyDown(116);
    Steps(2);
    EXPECT_EQ(sign->text, u"Notices, renewed");
    EXPECT_EQ(mainField->exitLabels.front().text, u"Far away");
    EXPECT_EQ(entry->caption, u"A new match");
    EXPECT_EQ(chest->GetCloseControl()->text, u"Shut");
    EXPECT_EQ(chest->GetSkipControl()->text, u"Pass");
    EXPECT_EQ(box->text, u"New words for the first step.");
}

TEST_F(AdventureFlow, AHiddenObjectLevelOpensItsMenuByTheButtonAndCtrlShiftWithTheButtonWinsIt)
{
    GameBoard* board = PlayIntoFirstScene();
    ASSERT_NE(board, nullptr);
    // The harbour's sign, once the lantern lights it, leads to the market's
    // hidden objects.
    board->scene->GetItem("lantern")->SetState("lit", true);
    board->scene->GetItem("sign")->SetState("normal", true);
    board->scene->GetItem("sign")->GetCurrentState()->OnClick();
    ISpy* level = Settled<ISpy>();
    ASSERT_NE(level, nullptr);
    WidgetManager& wm = *app->GetWidgetManager();
    // Escape does nothing here, with Ctrl and Shift held or not.
    for (const bool held : {false, true}) {
        if (held) {
            wm.HandleKeyDown(VK_CONTROL);
            wm.HandleKeyDown(VK_SHIFT);
        }
        wm.HandleKeyDown(VK_ESCAPE);
        wm.HandleKeyUp(VK_ESCAPE);
        Steps(5);
        if (held) {
            wm.HandleKeyUp(VK_SHIFT);
            wm.HandleKeyUp(VK_CONTROL);
        }
        EXPECT_EQ(app->CurrentBoard(), level) << held;
        EXPECT_EQ(FindChild<InGameMenu>(level), nullptr) << held;
        EXPECT_FALSE(level->won) << held;
    }
    // The menu button opens the in-game menu; its Resume closes it.
    ButtonWidget* menuButton = FindButton(level, 1);
    ASSERT_NE(menuButton, nullptr);
    ClickWidget(menuButton);
    InGameMenu* menu = FindChild<InGameMenu>(level);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(level->won);
    // The menu is closed directly, and the wait makes sure it is gone before the next click.
    menu->Close();
    ASSERT_TRUE(StepUntil([&] { return FindChild<InGameMenu>(level) == nullptr; }, 500));
    // Ctrl and Shift held with a click on the menu button: the level is won.
    wm.HandleKeyDown(VK_CONTROL);
    wm.HandleKeyDown(VK_SHIFT);
    ClickWidget(menuButton);
    wm.HandleKeyUp(VK_SHIFT);
    wm.HandleKeyUp(VK_CONTROL);
    EXPECT_TRUE(level->won);
    EXPECT_EQ(FindChild<InGameMenu>(level), nullptr);
}

} // namespace
} // namespace Quib::AdventureFlowTests
