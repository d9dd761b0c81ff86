/*
 * Implements a single-line text field. Its state is the text, a cursor index, an anchor index (-1
 * when nothing is selected), firstVisible as the horizontal scroll position, and a one-step undo
 * buffer. Every measurement and every hit test goes through DisplayedText, so a password field
 * works on its mask. Mouse handlers set the cursor and anchor through CharIndexAt. Key and
 * character events funnel into HandleKey, which edits, enforces the length and width limits,
 * clamps the indices, scrolls, lets the listener veto the result and records undo. Draw paints the
 * visible slice of the text, then repaints it clipped to the caret or selection band in the
 * highlight colours. Several of these searches use bisection over text widths, which only grow
 * with the length.
 */
#include "framework/widgets/EditWidget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/WidgetApp.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/TextCodecs.h"

#include <algorithm>
#include <cstdlib>

namespace Quib {

namespace {

// Key codes compared against those passed to OnKeyDown and HandleKey.
enum : int {
    KEY_BACKSPACE = 8,
    KEY_RETURN = 13,
    KEY_ALT = 18,
    KEY_END = 35,
    KEY_HOME = 36,
    KEY_LEFT = 37,
    KEY_RIGHT = 39,
    KEY_DELETE = 46,
};

// Control characters that arrive through OnKeyChar for the copy, paste, cut and undo shortcuts.
enum : char16_t { CHAR_COPY = 3, CHAR_PASTE = 22, CHAR_CUT = 24, CHAR_UNDO = 26 };

enum : int { CURSOR_ARROW = 0, CURSOR_TEXT = 3 };

// Does nothing when there is no application.
void SetAppCursor(int cursorNum)
{
    if (WidgetApp* app = TheWidgetApp()) {
        app->SetCursorNum(cursorNum);
        app->RefreshCursor();
    }
}

bool UsesSystemCaret()
{
    WidgetApp* app = TheWidgetApp();
    return app && app->UsesSystemCaret();
}

} // namespace

// The colour entries are used by Draw: 0 background, 1 outline, 2 text, 3 caret and selection
// band, and 4 text over that band.
EditWidget::EditWidget(EditListener* editListener) : listener(editListener)
{
    static const int kColors[][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    SetColorsRGB(kColors, 5);
}

// Hides the system caret only if this field showed it.
EditWidget::~EditWidget()
{
    if (systemCaretShown)
        if (WidgetApp* app = TheWidgetApp())
            app->SetSystemCaret(false, 0, 0);
}

// The mask is rebuilt when its length or its character no longer matches, so "abc" with '*' yields
// "***". The reference stays valid only until the next call that changes either string, and
// callers hold string views over it.
const std::u16string& EditWidget::DisplayedText()
{
    if (passwordChar == 0)
        return text;
    if (maskedText.size() != text.size() || (!maskedText.empty() && maskedText[0] != passwordChar))
        maskedText.assign(text.size(), passwordChar);
    return maskedText;
}

Font* EditWidget::GetFont()
{
    if (!font)
        font = std::make_unique<SysFont>("Arial Unicode MS", 10, 0);
    return font.get();
}

int EditWidget::TextWidth(std::u16string_view s)
{
    return GetFont()->WidthOfText(s, 1.0f, 1.0f, 0.0f);
}

// The pixel offset of index i from the first visible character, with both indices clamped to the
// text. It is negative when i lies before firstVisible.
int EditWidget::VisibleWidthTo(int i)
{
    const std::u16string& shown = DisplayedText();
    const int len = int(shown.size());
    i = std::clamp(i, 0, len);
    const int first = std::clamp(firstVisible, 0, len);
    const std::u16string_view view(shown);
    return TextWidth(view.substr(0, size_t(i))) - TextWidth(view.substr(0, size_t(first)));
}

bool EditWidget::KeyDown(int key) const
{
    return manager && manager->IsKeyDown(key);
}

// An opaque background repaints only the field; one that is not fully opaque goes through
// InvalidateFully instead.
void EditWidget::Invalidate()
{
    if (GetColor(0).alpha == 255)
        Widget::Invalidate();
    else
        InvalidateFully();
}

void EditWidget::PlaceSystemCaret()
{
    WidgetApp* app = TheWidgetApp();
    if (!app)
        return;
    const Point at = GetScreenPosition();
    const int appWidth = manager ? manager->width : 0;
    const int appHeight = manager ? manager->height : 0;
    // Kept at least 10 pixels inside the manager's area. Example: field at (5, 700) in 800 by 600
    // gives (10, 590). Without a manager both bounds collapse and the position becomes (10, 10).
    app->SetSystemCaret(true, std::max(10, std::min(at.x, appWidth - 10)),
                        std::max(10, std::min(at.y, appHeight - 10)));
    systemCaretShown = true;
}

void EditWidget::Update()
{
    Widget::Update();
    if (!hasFocus)
        return;
    if (UsesSystemCaret())
        PlaceSystemCaret();
    // The caret toggles once every blinkPeriod + 1 updates; each toggle repaints the field.
    if (++blinkCounter > blinkPeriod) {
        Invalidate();
        blinkCounter = 0;
        caretShown = !caretShown;
    }
}

void EditWidget::SetBounds(int newX, int newY, int newWidth, int newHeight)
{
    Widget::SetBounds(newX, newY, newWidth, newHeight);
    // A new width can change how much text fits, so the scroll position is checked again.
    ScrollToCursor(false);
}

bool EditWidget::TakesFocus()
{
    return true;
}

void EditWidget::OnFocusGained()
{
    Widget::OnFocusGained();
    if (UsesSystemCaret())
        PlaceSystemCaret();
    // The caret shows at once on focus and the blink count starts over.
    blinkCounter = 0;
    caretShown = true;
    Invalidate();
}

void EditWidget::OnFocusLost()
{
    Widget::OnFocusLost();
    if (systemCaretShown) {
        if (WidgetApp* app = TheWidgetApp())
            app->SetSystemCaret(false, 0, 0);
        systemCaretShown = false;
    }
    caretShown = false;
    Invalidate();
}

void EditWidget::OnKeyChar(char16_t ch)
{
    if (!listener || listener->AllowChar(id, ch))
        HandleKey(0, ch);
}

void EditWidget::OnKeyDown(int key)
{
    // Letter keys arrive again as characters.
    if (key < 'A' || key > 'Z')
        if (!listener || listener->AllowKey(id, key))
            HandleKey(key, 0);
    // Called for every key, letters included, after any editing.
    Widget::OnKeyDown(key);
}

void EditWidget::OnMouseEnter()
{
    SetAppCursor(CURSOR_TEXT);
}

void EditWidget::OnMouseLeave()
{
    SetAppCursor(CURSOR_ARROW);
}

void EditWidget::OnMouseDownButton(int px, int py, int /*button*/, int count)
{
    // A click drops the selection and places the cursor; a drag later sets the anchor at this
    // spot.
    anchor = -1;
    cursor = CharIndexAt(px, py);
    if (count > 1) {
        // The word is selected now and again on release, because OnMouseUpButton first collapses a
        // selection whose anchor equals the cursor.
        doubleClickPending = true;
        SelectWordAtCursor();
    }
    Invalidate();
    ScrollToCursor(false);
}

void EditWidget::OnMouseUpButton(int px, int py, int /*button*/, int /*count*/)
{
    // A click without a drag leaves anchor equal to cursor, which counts as no selection.
    if (anchor == cursor)
        anchor = -1;
    if (doubleClickPending) {
        anchor = -1;
        cursor = CharIndexAt(px, py);
        doubleClickPending = false;
        SelectWordAtCursor();
    }
    Invalidate();
}

void EditWidget::OnMouseDrag(int px, int py)
{
    if (anchor < 0)
        anchor = cursor;
    cursor = CharIndexAt(px, py);
    Invalidate();
    ScrollToCursor(false);
}

bool EditWidget::IsWordChar(char16_t ch)
{
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') || ch == u'_' ||
           (ch >= 0x0410 && ch <= 0x044F);
}

// Example "foo bar" with cursor 5: anchor walks back to 4, cursor forward to 6, then one past it
// to 7, selecting "bar". A cursor at or past the end changes nothing.
void EditWidget::SelectWordAtCursor()
{
    const std::u16string& shown = DisplayedText();
    const int len = int(shown.size());
    if (cursor < 0 || cursor >= len)
        return;
    anchor = cursor;
    while (anchor > 0 && IsWordChar(shown[size_t(anchor) - 1]))
        --anchor;
    while (cursor < len - 1 && IsWordChar(shown[size_t(cursor) + 1]))
        ++cursor;
    if (cursor < len)
        ++cursor;
}

int EditWidget::CharIndexAt(int px, int /*py*/)
{
    const std::u16string_view shown(DisplayedText());
    const int len = int(shown.size());
    const int first = std::clamp(firstVisible, 0, len);
    // Index i (from the first visible character) is passed once x reaches
    // the middle of its character; the middles only grow, so the passed
    // ones form a run found by bisection.
    const int base = TextWidth(shown.substr(0, size_t(first)));
    auto passed = [&](int i) {
        const int w1 = TextWidth(shown.substr(0, size_t(i))) - base;
        const int w2 = TextWidth(shown.substr(0, size_t(i) + 1)) - base;
        // The threshold is the middle of character i plus 5 pixels. Example, 10-pixel characters
        // from index 0: index 0 is passed at x >= 10 and index 1 at x >= 20, so x 12 returns 1.
        // Beyond every middle, len is returned.
        return px >= (w1 + w2) / 2 + 5;
    };
    int lo = first; // first index not known to be passed
    int hi = len;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (passed(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    // Left of the first visible character's middle: the cursor stays on
    // the first visible character rather than jumping out of view.
    return lo;
}

void EditWidget::ScrollToCursor(bool largeSteps)
{
    const int step = largeSteps ? 10 : 1;
    const std::u16string_view shown(DisplayedText());
    const int len = int(shown.size());
    const int target = std::clamp(cursor, 0, len);
    const int oldFirst = firstVisible;

    if (target < firstVisible) {
        // Backward scrolling rounds up to whole steps. Example: firstVisible 25, cursor 7, step 10
        // gives 2 steps, so firstVisible becomes 5. With step 1 it lands exactly on the cursor.
        const int steps = (firstVisible - target + step - 1) / step;
        firstVisible = std::max(firstVisible - steps * step, 0);
    }
    // Forward scrolling needs a font already set and a width of at least 9, so limit stays
    // positive.
    if (font && width >= 9) {
        // Move forward while the text from the first visible character to
        // the cursor fills the field, never past the cursor or the last
        // character. The filled test only turns false as the first visible
        // character advances, so the stopping step is found by bisection.
        const int limit = width - 8;
        const int cap = std::min(std::max(len - 1, 0), target);
        const int start = firstVisible;
        if (cap > start) {
            const int cursorWidth = TextWidth(shown.substr(0, size_t(target)));
            auto firstAt = [&](int k) { return std::min(start + k * step, cap); };
            auto fills = [&](int k) {
                return cursorWidth - TextWidth(shown.substr(0, size_t(firstAt(k)))) >= limit;
            };
            int lo = 0;
            // Example with step 1, 10-pixel characters, limit 50, cursor 12, start 0: fills(k)
            // holds while 120 - 10k >= 50, that is for k up to 7, so firstVisible becomes 8 and 40
            // pixels of text precede the cursor.
            int hi = (cap - start + step - 1) / step;
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (fills(mid))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            firstVisible = firstAt(lo);
        }
    }
    if (firstVisible != oldFirst)
        Invalidate();
}

void EditWidget::SetFont(const Font* newFont, const Font* widthCheckFont)
{
    // Cloned before the old fonts go: either argument may be one of them.
    std::unique_ptr<Font> kept = newFont ? newFont->Clone() : nullptr;
    std::unique_ptr<Font> check = widthCheckFont ? widthCheckFont->Clone() : nullptr;
    font = std::move(kept);
    widthCheckFonts.clear();
    if (check)
        widthCheckFonts.push_back({std::move(check), -1});
}

// A refused text leaves everything as it was. Otherwise the cursor goes to the end and the
// selection is dropped.
void EditWidget::SetText(const std::u16string& newText, bool resetScroll)
{
    if (listener && !listener->AllowText(id, newText))
        return;
    text = newText;
    anchor = -1;
    cursor = int(text.size());
    // Resets the edit run, so the next edit records an undo step; undoText itself is kept.
    lastEditPos = kNoEditRun;
    if (resetScroll)
        firstVisible = 0;
    else
        ScrollToCursor(true);
    Invalidate();
}

void EditWidget::EraseSelection()
{
    const int len = int(text.size());
    const int lo = std::clamp(std::min(cursor, anchor), 0, len);
    const int hi = std::clamp(std::max(cursor, anchor), 0, len);
    text.erase(size_t(lo), size_t(hi - lo));
    cursor = lo;
    anchor = -1;
}

bool EditWidget::CanEnter(char16_t ch)
{
    // Control characters, DEL and characters with no width in the field's font are refused before
    // the listener is asked.
    if (ch < 0x20 || ch == 0x7F)
        return false;
    if (TextWidth(std::u16string_view(&ch, 1)) < 1)
        return false;
    return !listener || listener->AllowChar(id, ch);
}

void EditWidget::CutToWidth(Font& measure, int limit)
{
    const std::u16string_view view(text);
    auto widthOf = [&](int n) { return measure.WidthOfText(view.substr(0, size_t(n)), 1.0f, 1.0f, 0.0f); };
    if (widthOf(int(text.size())) <= limit)
        return;
    // The longest prefix that fits (widths only grow with the length).
    int lo = 0;
    // The full text is known not to fit, so the search is limited to shorter prefixes. Example,
    // 10-pixel characters, 8 of them, limit 45: mids 4 (fits), 6 and 5 (too wide) leave 4
    // characters.
    int hi = int(text.size()) - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (widthOf(mid) <= limit)
            lo = mid;
        else
            hi = mid - 1;
    }
    text.resize(size_t(lo));
}

void EditWidget::ApplyWidthLimits()
{
    if (widthCheckFonts.empty()) {
        if (maxPixelWidth > 0)
            CutToWidth(*GetFont(), maxPixelWidth);
        return;
    }
    // Each font cuts the text in turn, so the result fits every check font within its own limit,
    // or within maxPixelWidth when it has none.
    for (WidthCheckFont& check : widthCheckFonts) {
        const int limit = check.maxWidth > 0 ? check.maxWidth : maxPixelWidth;
        // Neither limit set: this font limits nothing.
        if (limit > 0 && check.font)
            CutToWidth(*check.font, limit);
    }
}

void EditWidget::HandleKey(int key, char16_t ch)
{
    // A bare Shift or Control press does nothing, so it cannot disturb the selection.
    if (ch == 0 && (key == KEYCODE_SHIFT || key == KEYCODE_CONTROL))
        return;

    const bool shift = KeyDown(KEYCODE_SHIFT);
    const bool control = KeyDown(KEYCODE_CONTROL);
    const bool alt = KeyDown(KEY_ALT);

    // The state as it was, for a refused text and for undo.
    const std::u16string oldText = text;
    const int oldCursor = cursor;
    const int oldAnchor = anchor;
    const int oldFirstVisible = firstVisible;
    const int oldLastEdit = lastEditPos;
    const std::u16string oldUndoText = undoText;
    const int oldUndoCursor = undoCursor;
    const int oldUndoAnchor = undoAnchor;

    // Shift movement extends from the current cursor when no selection exists yet.
    if (shift && anchor < 0)
        anchor = cursor;
    // Anything other than a Shift movement collapses the selection at the end, unless a branch
    // keeps it.
    bool keepSelection = shift;
    bool recordUndo = false;
    const int len = int(text.size());

    if (ch == CHAR_COPY || ch == CHAR_CUT) {
        if (HasSelection()) {
            // DisplayedText is used, so a password field copies its mask characters, not the text.
            const std::u16string_view shown(DisplayedText());
            const int lo = std::clamp(std::min(cursor, anchor), 0, len);
            const int hi = std::clamp(std::max(cursor, anchor), 0, len);
            if (WidgetApp* app = TheWidgetApp())
                app->CopyToClipboard(Utf16ToWindows1252(shown.substr(size_t(lo), size_t(hi - lo))));
            if (ch == CHAR_CUT) {
                EraseSelection();
                recordUndo = true;
            }
        }
        if (ch == CHAR_COPY)
            keepSelection = true;
    } else if (ch == CHAR_PASTE) {
        WidgetApp* app = TheWidgetApp();
        const std::u16string pasted = app ? Windows1252ToUtf16(app->GetClipboardText()) : std::u16string();
        std::u16string accepted;
        for (char16_t c : pasted) {
            // Pasting stops at the first line break, and characters CanEnter refuses are skipped
            // one by one: "ab\tc\nd" inserts "abc".
            if (c == u'\r' || c == u'\n')
                break;
            if (CanEnter(c))
                accepted += c;
        }
        if (!accepted.empty()) {
            if (HasSelection())
                EraseSelection();
            anchor = -1;
            text.insert(size_t(cursor), accepted);
            cursor += int(accepted.size());
            recordUndo = true;
        }
    } else if (ch == CHAR_UNDO) {
        // A single undo buffer, swapped each time, so a second undo redoes the first.
        std::swap(text, undoText);
        std::swap(cursor, undoCursor);
        std::swap(anchor, undoAnchor);
        lastEditPos = -1;
        keepSelection = true;
    } else {
        const std::u16string& shown = DisplayedText();
        switch (key) {
        case KEY_BACKSPACE:
            if (HasSelection()) {
                EraseSelection();
                recordUndo = true;
            } else if (cursor > 0 && cursor <= len) {
                text.erase(size_t(cursor) - 1, 1);
                // Successive backspaces form one undo run. From cursor 5 this erases index 4, sets
                // lastEditPos to 3 and cursor to 4; the next backspace sees 4 == 3 + 1 and records
                // nothing, so undo restores the text from before the first one.
                recordUndo = cursor != lastEditPos + 1;
                lastEditPos = cursor - 2;
                --cursor;
                anchor = -1;
            }
            break;
        case KEY_RETURN:
            // Return reports the text and does not change it.
            if (listener)
                listener->EditTextEntered(id, text);
            break;
        case KEY_END: cursor = len; break;
        case KEY_HOME: cursor = 0; break;
        case KEY_LEFT:
            if (control) {
                // Control skips non-word characters, then the word, stopping at its start. Plain
                // Left may reach -1, which the clamp below undoes.
                while (cursor > 0 && !IsWordChar(shown[size_t(cursor) - 1]))
                    --cursor;
                while (cursor > 0 && IsWordChar(shown[size_t(cursor) - 1]))
                    --cursor;
            } else if (!shift && HasSelection()) {
                // Plain Left with a selection collapses it to its left end.
                cursor = std::min(cursor, anchor);
            } else {
                --cursor;
            }
            break;
        case KEY_RIGHT: {
            const bool selected = HasSelection();
            const int selectionEnd = std::max(cursor, anchor);
            if (control) {
                // Example "ab cd" from cursor 0: the first loop stops at 1, the second at 2, and
                // the increment below lands on 3, the start of "cd".
                while (cursor < len - 1 && IsWordChar(shown[size_t(cursor) + 1]))
                    ++cursor;
                while (cursor < len - 1 && !IsWordChar(shown[size_t(cursor) + 1]))
                    ++cursor;
            }
            if (shift || !selected)
                ++cursor;
            else
                cursor = selectionEnd;
            break;
        }
        case KEY_DELETE:
            if (HasSelection()) {
                EraseSelection();
                recordUndo = true;
            } else if (cursor >= 0 && cursor < len) {
                text.erase(size_t(cursor), 1);
                // Successive deletes stay at the same index, so a run continues while the cursor
                // equals lastEditPos.
                recordUndo = cursor != lastEditPos;
                lastEditPos = cursor;
            }
            break;
        default:
            if (ch != 0 && !control && !alt && CanEnter(ch)) {
                if (HasSelection()) {
                    EraseSelection();
                    recordUndo = true;
                } else {
                    // Typing continues a run when it follows the previous character. After
                    // inserting at lastEditPos, the cursor is lastEditPos + 1, so typing "ab"
                    // records undo only for 'a'.
                    recordUndo = cursor != lastEditPos + 1;
                    lastEditPos = cursor;
                }
                // Keeps the insertion index inside the text.
                cursor = std::clamp(cursor, 0, int(text.size()));
                text.insert(size_t(cursor), 1, ch);
                anchor = -1;
                ++cursor;
                ScrollToCursor(false);
            } else {
                // Nothing typed (or a key with no editing meaning): the
                // selection stays.
                keepSelection = true;
            }
            break;
        }
    }

    // A negative maxLength means no limit.
    if (maxLength >= 0 && int(text.size()) > maxLength)
        text.resize(size_t(maxLength));
    ApplyWidthLimits();
    const int newLen = int(text.size());
    // Also undoes Left past the start and Right past the end; a shortened text can leave both
    // indices out of range.
    cursor = std::clamp(cursor, 0, newLen);
    if (anchor > newLen)
        anchor = newLen;
    // After a move, the caret shows at once and the blink count restarts.
    if (cursor != oldCursor) {
        blinkCounter = 0;
        caretShown = true;
    }
    ScrollToCursor(true);
    // An anchor equal to the cursor is an empty selection.
    if (!keepSelection || anchor == cursor)
        anchor = -1;

    // The listener also sees texts from pure cursor moves. A refusal restores every field, the
    // undo buffer included, so a refused edit leaves no trace.
    if (listener && !listener->AllowText(id, text)) {
        text = oldText;
        cursor = oldCursor;
        anchor = oldAnchor;
        firstVisible = oldFirstVisible;
        lastEditPos = oldLastEdit;
        undoText = oldUndoText;
        undoCursor = oldUndoCursor;
        undoAnchor = oldUndoAnchor;
    } else if (recordUndo && text != oldText) {
        undoText = oldText;
        undoCursor = oldCursor;
        undoAnchor = oldAnchor;
    }
    Invalidate();
}

void EditWidget::Draw(Graphics& g)
{
    Font* drawFont = GetFont();
    g.color = GetColor(0);
    g.FillRectangle(0, 0, width, height);

    const std::u16string_view shown(DisplayedText());
    const int len = int(shown.size());
    const int first = std::clamp(firstVisible, 0, len);
    // Only the characters that can show in the field are drawn.
    const int room = width - 8;
    int count = 0;
    {
        int lo = 0;
        int hi = len - first;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            // Finds the shortest run of visible characters wider than the room, or the whole rest.
            // One more character is then drawn for the partly visible one. Example, 10-pixel
            // characters and room 50: 6 exceed it, so 7 are drawn.
            if (drawFont->WidthOfText(shown.substr(size_t(first), size_t(mid)), 1.0f, 1.0f, 0.0f) > room)
                hi = mid;
            else
                lo = mid + 1;
        }
        count = std::min(lo + 1, len - first);
    }
    const std::u16string_view visible = shown.substr(size_t(first), size_t(count));
    const int fontHeight = drawFont->Height();
    const int top = (height - fontHeight) / 2;
    const int baseline = top + drawFont->Ascent();

    {
        Graphics textPass(g);
        textPass.font = drawFont;
        // Keeps 4-pixel margins on both sides, matching the x offset of 4 used for the text.
        textPass.NarrowClip(4, 0, width - 8, height);
        textPass.color = GetColor(2);
        textPass.DrawText(visible, 4, baseline);
    }
    {
        Graphics caretPass(g);
        caretPass.font = drawFont;
        const int cx = VisibleWidthTo(cursor);
        // The band runs from the cursor to the anchor, or is a 2-pixel caret. A hidden caret
        // starts at cx + 2, which gives the band zero width. Example: cursor offset 30 gives a
        // band at x 34, 2 pixels wide.
        int end = HasSelection() ? VisibleWidthTo(anchor) : cx + 2;
        int start = caretShown ? cx : cx + 2;
        end = std::clamp(end, 0, std::max(room, 0));
        start = std::clamp(start, 0, std::max(room, 0));
        const Rect band(std::min(start, end) + 4, top, std::abs(end - start), fontHeight);
        caretPass.NarrowClip(band.x, band.y, band.width, band.height);
        // Unfocused, the band is not filled and the text is redrawn in the normal text colour, so
        // the selection does not show.
        if (hasFocus || drawAsFocused) {
            caretPass.color = GetColor(3);
            caretPass.FillRectangle(band);
            caretPass.color = GetColor(4);
        } else {
            caretPass.color = GetColor(2);
        }
        caretPass.DrawText(visible, 4, baseline);
    }

    g.color = GetColor(1);
    // The outline is drawn last, over any text near the edges.
    g.OutlineRectangle(0, 0, width - 1, height - 1);
}

} // namespace Quib
