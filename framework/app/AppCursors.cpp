/*
 * Chooses and shows the cursor over the window from the current cursor number. That cursor is
 * either a custom image drawn by the display or a system cursor: an override, a built-in mask
 * cursor or a standard one. CreateBuiltinCursors must run before Show can use the built-in
 * cursors, and DestroyBuiltinCursors releases them.
 */
#include "framework/app/AppCursors.h"

#include "framework/app/DDInterface.h"

namespace Quib {

bool AppCursors::SetCustomCursorImage(int cursorNumber, Image* image)
{
    // A number outside the slots changes nothing.
    if (!IsCursorSlot(cursorNumber))
        return false;
    customCursorImages[cursorNumber] = image;
    return true;
}

void AppCursors::CreateBuiltinCursors(CursorSystem& system)
{
    for (int i = 0; i < 2; ++i) {
        CursorMasks masks;
        // Mask numbers 1 and 2 fill slots 0 and 1; a mask that cannot be had leaves its slot at 0.
        if (GetBuiltinCursorMasks(i + 1, masks))
            builtinCursors[i] = system.CreateMaskCursor(masks);
    }
}

void AppCursors::DestroyBuiltinCursors(CursorSystem& system)
{
    for (CursorId& cursor : builtinCursors) {
        if (cursor)
            system.DestroyCursor(cursor);
        // Slots are zeroed, so a second destroy does nothing.
        cursor = 0;
    }
}

bool AppCursors::Show(CursorSystem& system, DDInterface& display, const CursorSituation& situation)
{
    if (situation.arrowOnly) {
        system.SetCursor(system.GetStandardCursor(StandardCursor::Arrow));
        // The display's image is left untouched, so no frame is due.
        return false;
    }
    const int n = cursorNum;
    Image* custom = IsCursorSlot(n) ? customCursorImages[n] : nullptr;
    if (custom && (situation.demoPlaying || customCursors || n == 12)) {
        const bool changed = display.SetCursorImage(custom);
        CursorId shown = 0;
        // Outside a replay, system cursor 0 is set, which hides the system cursor while the
        // display draws the custom image.
        if (situation.demoPlaying)
            shown = system.GetStandardCursor(situation.pointerOverApp ? StandardCursor::No : StandardCursor::Arrow);
        system.SetCursor(shown);
        systemCursorShown = false;
        return changed;
    }
    // A set override cursor wins over the number's choice; a choice of neither kind leaves cursor
    // 0.
    CursorId cursor = overrideCursor;
    if (!cursor) {
        const CursorChoice choice = CursorChoiceFor(n);
        if (choice.kind == CursorChoice::Builtin)
            cursor = builtinCursors[choice.builtin - 1];
        else if (choice.kind == CursorChoice::Standard)
            cursor = system.GetStandardCursor(choice.standard);
    }
    system.SetCursor(cursor);
    const bool changed = display.SetCursorImage(nullptr);
    systemCursorShown = true;
    return changed;
}

void AppCursors::SetSystemCaret(bool shown, int x, int y)
{
    systemCaretShown = shown;
    // A hidden caret keeps its last position.
    if (shown)
        systemCaretPos = Point(x, y);
}

} // namespace Quib
