#pragma once
#include "framework/core/Point.h"
#include "platform/Cursors.h"

#include <cstdint>

namespace Quib {

class Image;
class QuibAppBase;

// The cursor shown over the window: its number, the custom cursor images,
// the system cursors, and the system caret.
class AppCursors {
public:
    int32_t CursorNum() const { return cursorNum; }
    Image* CustomCursorImages(int index) const { return customCursorImages[index]; }
    bool CustomCursors() const { return customCursors; }
    void SetCustomCursors(bool value) { customCursors = value; }
    bool SystemCursorShown() const { return systemCursorShown; }

private:
    friend class QuibAppBase; // its own code works on the fields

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
