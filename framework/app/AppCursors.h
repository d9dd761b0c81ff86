#pragma once
#include "framework/core/Point.h"
#include "platform/Cursors.h"

#include <cstdint>

namespace Quib {

class CursorSystem;
class DDInterface;
class Image;

// Where a cursor is to be shown.
struct CursorSituation {
    bool arrowOnly = false;      // the window is hidden or the mouse is outside it
    bool demoPlaying = false;    // a replay: its own cursor is drawn
    bool pointerOverApp = false; // the live pointer lies over the application's picture
};

// The cursor shown over the window: its number, the custom cursor images
// that stand in for numbers, the system cursors (the two built-in ones
// made from their masks), and the system caret.
class AppCursors {
public:
    int32_t CursorNum() const { return cursorNum; }
    void SetCursorNum(int32_t number) { cursorNum = number; }
    // A custom cursor image for a cursor slot (0 to 12; null for none);
    // false for a number without a slot.
    bool SetCustomCursorImage(int cursorNumber, Image* image);
    bool CustomCursors() const { return customCursors; }
    void SetCustomCursors(bool value) { customCursors = value; }

    void CreateBuiltinCursors(CursorSystem& system);
    void DestroyBuiltinCursors(CursorSystem& system);

    // Shows the cursor of the number. A custom image stands in where there
    // is one and a replay plays, custom cursors are on or the number is
    // 12: the display draws it, and the system shows none (during a replay
    // "hands off" over the application and the arrow around it). Otherwise
    // a system cursor, and the display draws none. True when the display's
    // cursor image changed (a frame is due).
    bool Show(CursorSystem& system, DDInterface& display, const CursorSituation& situation);

    bool UsesSystemCaret() const { return useSystemCaret; }
    void SetSystemCaret(bool shown, int x, int y);

private:
    int32_t cursorNum = 0;
    Image* customCursorImages[kCursorSlotCount] = {};
    CursorId overrideCursor = 0;
    bool customCursors = false;
    bool systemCursorShown = true;
    CursorId builtinCursors[2] = {};
    bool useSystemCaret = false;
    bool systemCaretShown = false;
    Point systemCaretPos;
};

} // namespace Quib
