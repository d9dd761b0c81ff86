/*
 * Connects the quest scripts and the hidden-object board to the screens through one static
 * instance serving as both hook objects. Scene changes, movies and hidden-object levels each
 * switch the application's board. The in-game menu is attached as a popup to the hidden-object
 * board. Install and Uninstall set and clear both hooks together.
 */
#include "src/screens/ScreenBoardHooks.h"

#include "framework/files/ProcessLog.h"
#include "src/screens/GameApp.h"
#include "src/GameControllerCommon.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstScene.h"
#include "src/ui/DarkBack.h"
#include "src/screens/GameBoard.h"
#include "src/screens/InGameMenu.h"
#include "src/screens/Movie.h"
#include "src/screens/Options.h"
#include "src/screens/MainMenu.h"

namespace Quib {

namespace {

ScreenBoardHooks& Hooks()
{
    // A function-local static is created on first use and lives until exit.
    static ScreenBoardHooks hooks;
    return hooks;
}

} // namespace

void ScreenBoardHooks::Install()
{
    QstBoardHooks::Set(&Hooks());
    SetISpyHost(&Hooks());
}

void ScreenBoardHooks::Uninstall()
{
    // Each hook is cleared only while it still points at this instance, so a hook set by other
    // code stays.
    if (QstBoardHooks::Get() == &Hooks())
        QstBoardHooks::Set(nullptr);
    if (&GetISpyHost() == static_cast<ISpyHost*>(&Hooks()))
        SetISpyHost(nullptr);
}

void ScreenBoardHooks::StartHOG(const std::string& levelName, const SBackFromHOGData& data)
{
    EnterHogLevel(levelName, data);
}

void ScreenBoardHooks::StartMovie(const std::string& movieName, const SMovieReturnData& data)
{
    StartMovieBoard(movieName, data);
}

void StartMovieBoard(const std::string& movieName, const SMovieReturnData& data)
{
    GameApp* app = GetGameApp();
    // Without an application, the error is logged and nothing is shown.
    if (!app) {
        QUIB_LOG_ERROR("Movie \"%s\": no application to show it", movieName);
        return;
    }
    auto board = std::make_unique<Movie>(movieName);
    MovieStartData start;
    // The level after the movie is nextScene when set, otherwise the scene the movie returns to.
    start.level = !data.nextScene.empty() ? data.nextScene : data.sceneName;
    start.returnScene = data.sceneName;
    start.itemReference = data.itemRef;
    StoreLastSceneForMovie(board.get(), start, data.onDoneGroup);
    app->SwitchToBoard(std::move(board));
}

void ScreenBoardHooks::GoToScene(const std::string& sceneName)
{
    GameApp* app = GetGameApp();
    if (!app) {
        QUIB_LOG_ERROR("Scene \"%s\": no application to show it", sceneName);
        return;
    }
    QstScene* previous = nullptr;
    // The scene shown before the switch, when the current board is a GameBoard.
    if (auto* current = dynamic_cast<GameBoard*>(app->CurrentBoard()))
        previous = current->scene;
    auto made = std::make_unique<GameBoard>(sceneName);
    GameBoard* board = made.get();
    app->SwitchToBoard(std::move(made));
    // Only a different scene is passed as the one being left; re-entering the same scene passes
    // none.
    if (previous && previous->GetSceneName() != sceneName)
        board->SetLeavingScene(previous);
}

void ScreenBoardHooks::OpenInGameMenu(ISpy& board)
{
    // Backdrop and menu both go on the board with the popup z-order; a click on the backdrop
    // closes the menu through closeDelegate.
    auto* back = new DarkBack(Delegate(), 0);
    PsdPicture* menuLayout =
        GameControllerCommon::Instance().GetSharedPicture(GameControllerCommon::PICTURE_INGAMEMENU);
    ISpy* owner = &board;
    auto* menu = new InGameMenu(
        menuLayout, [] { ShowMainMenu(); },
        [owner] { ShowOptionsPopup(owner); },
        back);
    back->closeDelegate = Delegate(menu, &InGameMenu::Close);
    back->zOrder = GameBoard::kPopupZOrder;
    menu->zOrder = GameBoard::kPopupZOrder;
    board.AttachChild(back);
    board.AttachChild(menu);
}

} // namespace Quib
