/*
 * Implements the pause rules and the fader for playing boards. Paused is the OR of the user pause
 * and the focus-lost pause. SetPaused calls OnPause or OnResume only on a change and applies the
 * overlay and child order. The fader moves between the board and the widget manager as the board
 * is attached or detached. Leaving and exiting are once-only through the leaving flag, and
 * OpenMenuWithFade clears it when its fade ends.
 */
#include "src/ui/GameBase.h"

#include "framework/widgets/WidgetManager.h"
#include "src/ui/GameAppHost.h"
#include "src/GameControllerCommon.h"
#include "src/Scenario.h"
#include "src/PsdPicture.h"
#include "src/ui/FaderBoard.h"
#include "src/ui/PauseWidget.h"

#include <utility>

namespace Quib {

GameBase::GameBase(bool loading, std::string name) : BaseBoard(loading), boardName(std::move(name)) {}

GameBase::~GameBase()
{
    // While the board is on screen the fader sits with the manager.
    if (fader && fader->parent && fader->parent != this)
        fader->parent->DetachChild(fader);
    if (fader && !fader->parent) {
        delete fader;
        fader = nullptr;
    }
    DetachAllChildren(true, true);
}

void GameBase::Init()
{
    pauseWidget = new PauseWidget();
    pauseWidget->SetBounds(0, 0, width, height);
    pauseWidget->SetVisible(false);
    AttachChild(pauseWidget);

    GameAppHost* app = GetGameAppHost();
    // A board built while the window is inactive starts out paused.
    focusLostPause = app && !app->IsActive();
    SetPaused(userPause);

    fader = new FaderBoard();
    fader->SetBounds(0, 0, width, height);
    AttachChild(fader);

    // The answer depends on interfaceLayout, so it is recomputed once the board has its layout.
    needsLoading = GetImagesToLoad() != 0;
}

void GameBase::OnAttachedToManager(WidgetManager* widgetManager)
{
    BaseBoard::OnAttachedToManager(widgetManager);
    // A widget has one parent: on screen the fader is a top-level widget
    // of the manager, above everything of lower z-order.
    if (fader && widgetManager)
        widgetManager->AttachChild(fader);
}

void GameBase::OnDetachedFromManager(WidgetManager* widgetManager)
{
    BaseBoard::OnDetachedFromManager(widgetManager);
    if (!fader || fader->parent != widgetManager)
        return;
    widgetManager->DetachChild(fader);
    // Back among the board's children, without notifications: the board is
    // leaving the manager.
    if (!fader->parent) {
        // The board is leaving the manager, so the fader is inserted directly instead of through
        // AttachChild.
        InsertChildSorted(fader, children.end());
        fader->parent = this;
        fader->manager = nullptr;
    }
}

int GameBase::GetImagesToLoad()
{
    return interfaceLayout ? interfaceLayout->CountImagesToLoad() : 0;
}

void GameBase::LoadImages()
{
    if (!interfaceLayout)
        return;
    GameAppHost* app = GetGameAppHost();
    // Each loaded image reports one finished task, matching the count GetImagesToLoad returns.
    while (interfaceLayout->LoadNextFlaggedImage())
        if (app)
            app->LoadingTaskDone();
}

void GameBase::OnStart()
{
    CreateInterface();
    // The paused pass places the new interface widgets at kInterfaceZOrder, since ApplyPauseState
    // reorders only while the overlay is shown. The second pass clears the user pause, so the
    // board stays paused only without focus.
    SetPaused(true);
    SetPaused(false);
    OnStarted();
}

void GameBase::SetPaused(bool pause)
{
    userPause = pause;
    const bool now = userPause || focusLostPause;
    // A user pause followed by a focus loss keeps the board paused without a second OnPause.
    if (now != paused) {
        paused = now;
        if (paused)
            OnPause();
        else
            OnResume();
    }
    stepsProcesses = !paused;
    ApplyPauseState();
}

void GameBase::ApplyPauseState()
{
    const bool shown = pausingAllowed && paused;
    if (pauseWidget)
        pauseWidget->SetShown(shown, focusLostPause);
    if (!shown)
        return;
    if (pauseWidget) {
        // When focus is lost the overlay (30) covers the interface (10); a user pause (5) leaves
        // the interface above it.
        pauseWidget->zOrder = focusLostPause ? kPauseFocusLostZOrder : kPauseZOrder;
        // Reattaching makes the parent re-sort by the new z-order.
        DetachChild(pauseWidget);
        AttachChild(pauseWidget);
    }
    for (Widget* widget : interfaceWidgets) {
        DetachChild(widget);
        widget->zOrder = kInterfaceZOrder;
        AttachChild(widget);
    }
}

void GameBase::AddInterfaceWidget(Widget* widget)
{
    if (!widget)
        return;
    interfaceWidgets.push_back(widget);
    AttachChild(widget);
}

void GameBase::OnAppDeactivated()
{
    focusLostPause = true;
    SetPaused(userPause);
}

void GameBase::OnAppActivated()
{
    focusLostPause = false;
    SetPaused(userPause);
}

void GameBase::BeginLeave()
{
    if (leaving)
        return;
    leaving = true;
    pausingAllowed = false;
    // With pausing disallowed first, this stops the Process list without showing the overlay.
    SetPaused(true);
    // A board without an active level (a movie) has nothing to record.
    const std::string level = GameControllerCommon::Instance().ActiveLevelName();
    if (!level.empty())
        Scenario::Instance().SetLevelPassed(level);
}

void GameBase::BeginExit()
{
    if (leaving)
        return;
    leaving = true;
    // DoExit runs before pausing is disallowed.
    DoExit();
    pausingAllowed = false;
}

void GameBase::OpenMenuWithFade()
{
    // No leaving guard: the fade's end clears leaving and allows pausing again.
    pausingAllowed = false;
    SetPaused(true);
    if (fader)
        fader->StartFadeOut(Delegate(this, &GameBase::OnFadedToBlack), Delegate(this, &GameBase::OnFadeFinished));
}

void GameBase::OnFadedToBlack()
{
    DoExit();
}

void GameBase::OnFadeFinished()
{
    pausingAllowed = true;
    SetPaused(false);
    leaving = false;
}

void GameBase::ButtonDepress(int id)
{
    switch (id) {
    case kButtonResume: SetPaused(false); break;
    case kButtonPause: SetPaused(true); break;
    case kButtonMenu: OpenMenuWithFade(); break;
    default: break;
    }
}

} // namespace Quib
