/*
 * Base of the board transitions. Update measures the milliseconds between frames on the update
 * clock and passes them as seconds to the subclass's Advance, which calls Finish once its
 * animation is done. DrawBoard and DrawBoardOverChildren let subclasses paint the hidden boards
 * themselves by shifting a copy of the graphics by each board's offset from the transformer.
 * Progress and DoneAt turn elapsed time into a 0..1 fraction and an end test.
 */
#include "src/screens/BoardTransformer.h"

#include "framework/files/UpdateClock.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetApp.h"
#include "framework/widgets/WidgetManager.h"
#include "src/ui/BaseBoard.h"
#include "src/screens/BoardTransformerListener.h"

#include <algorithm>

namespace Quib {

void BoardTransformer::Update()
{
    Widget::Update();
    const uint64_t now = UpdateClock::Milliseconds();
    // The first update counts as zero seconds, so time before the start does not push the
    // transition ahead.
    if (!started) {
        started = true;
        lastTime = now;
    }
    const float seconds = float(now - lastTime) / 1000.0f;
    lastTime = now;
    Invalidate();
    // Last: finishing may delete the transformer.
    Advance(seconds);
}

void BoardTransformer::Finish()
{
    // Guard: a second call neither shows the boards again nor tells the listener again.
    if (!notFinished)
        return;
    notFinished = false;
    if (oldBoard)
        oldBoard->SetVisible(true);
    if (newBoard)
        newBoard->SetVisible(true);
    // The listener may delete this transformer, so nothing follows the call.
    if (BoardTransformerListener* told = listener)
        told->OnTransitionDone();
}

void BoardTransformer::DrawBoard(Graphics& g, BaseBoard* board, int dy)
{
    if (!board)
        return;
    TreeWalkFlags flags;
    WidgetManager* widgetManager = manager;
    // Falls back to the app's manager when the transformer has none.
    if (!widgetManager && TheWidgetApp())
        widgetManager = TheWidgetApp()->GetWidgetManager();
    if (widgetManager) {
        widgetManager->InitTreeWalkFlags(flags);
    } else {
        flags.upperFlags = flags.lowerFlags = WIDGETFLAGS_DEFAULT;
        flags.aboveBase = true;
    }
    Graphics boardGraphics(g);
    boardGraphics.transX += float(board->x - x);
    boardGraphics.transY += float(board->y - y + dy);
    board->DrawTree(flags, boardGraphics);
}

void BoardTransformer::DrawBoardOverChildren(Graphics& g, BaseBoard* board)
{
    if (!board)
        return;
    Graphics boardGraphics(g);
    boardGraphics.transX += float(board->x - x);
    boardGraphics.transY += float(board->y - y);
    board->DrawOverChildren(boardGraphics);
}

float BoardTransformer::Progress(float time, float duration)
{
    // The negated test also sends a NaN duration to 1.
    if (!(duration > 0.0f))
        return 1.0f;
    return std::clamp(time / duration, 0.0f, 1.0f);
}

bool BoardTransformer::DoneAt(float time, float duration) const
{
    // Without a new board the transition ends half way; e.g. with a duration of 1 s it ends at 0.5
    // s.
    return time >= duration || (!newBoard && Progress(time, duration) >= 0.5f);
}

} // namespace Quib
