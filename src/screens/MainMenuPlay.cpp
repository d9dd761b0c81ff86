// The main menu's continue decision.
#include "framework/files/ProcessLog.h"
#include "src/screens/GameApp.h"
#include "src/GameSettings.h"
#include "src/Profiles.h"
#include "src/GameControllerCommon.h"
#include "src/Scenario.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstScene.h"
#include "src/screens/ContinueRequest.h"
#include "src/screens/MainMenu.h"
#include "src/screens/Movie.h"
#include "src/screens/MovieStartData.h"

namespace Quib {

namespace {

// The sixth token of a movie's return data: the group run after it.
std::string OnDoneGroupOf(const std::string& returnData)
{
    // The loop skips five commas, so for "a,b,c,d,e,f,g" it stops just after the fifth, at "f",
    // and fewer than five commas give an empty group.
    size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        at = returnData.find(',', at);
        if (at == std::string::npos)
            return std::string();
        ++at;
    }
    // When no comma follows, find returns npos and substr takes the rest, so "a,b,c,d,e,f" gives
    // "f".
    return returnData.substr(at, returnData.find(',', at) - at);
}

} // namespace

void MainMenu::Play()
{
    std::string lastScene;
    const bool gameComplete = GameControllerCommon::Instance().Player().gameComplete;
    // A complete game ignores the stored scene, and a missing "LastScene" entry leaves
    // hasLastScene false.
    const bool hasLastScene = !gameComplete && Profiles::Instance().Lookup("Main", "LastScene", lastScene);
    // ContinueRequest::Make chooses the kind of request from these values and the ini's start
    // scene.
    StartRequest(ContinueRequest::Make(gameComplete, hasLastScene, lastScene,
                                       GetGameIniString("StartScene", "Game", "hold")));
}

void MainMenu::StartRequest(const ContinueRequest& request)
{
    GameApp* app = GetGameApp();
    // A complete game always goes to the final movie, whatever name the request carries.
    if (request.gameComplete) {
        ProcessLog::GetInstance()->LogInfo("Main menu: the movie \"%s\" was asked for (the game is complete)", request.name);
        if (app)
            app->SwitchToBoard(std::make_unique<Movie>(ContinueRequest::kFinalMovie));
    } else if (request.kind == ContinueRequest::kKindScene) {
        ProcessLog::GetInstance()->LogInfo("Main menu: the scene \"%s\" was asked for (%s)", request.name,
                request.freshStart ? "fresh start" : "continued");
        // A fresh start runs the scene's "StartAction" when there is one and returns. Otherwise,
        // or when the scene cannot be had, the level starts by name.
        if (request.freshStart) {
            QstScene* scene = QstGameControllerScene::Instance().GetOrLoadScene(request.name);
            if (scene && scene->FindActionData("StartAction")) {
                scene->RunAction(nullptr, "StartAction");
                return;
            }
        }
        Scenario::Instance().StartLevel(request.name);
    } else if (request.kind == ContinueRequest::kKindHog) {
        // Hidden-object levels are continued with the return data stored alongside them.
        ProcessLog::GetInstance()->LogInfo("Main menu: the hidden-object level \"%s\" was asked for, return data \"%s\"", request.name,
                request.returnData);
        ContinueHogLevel(request.name, request.returnData);
    } else if (request.kind == ContinueRequest::kKindMovie) {
        const MovieStartData start = MovieStartData::Read(request.returnData);
        ProcessLog::GetInstance()->LogInfo("Main menu: the movie \"%s\" was asked for, then level \"%s\", return scene \"%s\", sound \"%s\", "
                "item \"%s\"",
                request.name, start.level, start.returnScene, start.sound, start.itemReference);
        auto movie = std::make_unique<Movie>(request.name);
        // The sixth token of the return data names the group stored with the movie for when it
        // ends.
        StoreLastSceneForMovie(movie.get(), start, OnDoneGroupOf(request.returnData));
        // Without an application the movie is built and then dropped.
        if (app)
            app->SwitchToBoard(std::move(movie));
    } else {
        // Any other kind only logs an error, and the menu stays as it is.
        QUIB_LOG_ERROR("Main menu: LastScene \"%s\" is of no known kind; play does nothing", request.kind);
    }
}

} // namespace Quib
