/*
 * Drives EditWidget through a WidgetManager with simulated keys, characters, mouse events, frames
 * and drawing, and checks its text, cursor, anchor, scrolling, undo, clipboard and caret state.
 * FixedFont gives exact pixel widths so positions can be worked out by hand, and it can record
 * what it is asked to draw. RecordingEditListener notes what the field reports and can refuse
 * keys, characters or whole texts. EditFixture attaches one focused field and offers helpers that
 * send events in the order a keyboard would: key down, then its character, then key up.
 */
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/EditWidget.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/TestWidgetApp.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Quib {
namespace EditWidgetTesting {

using namespace Testing;

// Every character 10 pixels wide unless listed; nothing is drawn.
class FixedFont : public Font {
public:
    using Font::LayoutText;
    using Font::RenderText;

    FixedFont()
    {
        // Height 12 and ascent 8 set the vertical numbers the drawing test expects, e.g. baseline
        // (20 - 12) / 2 + 8 = 12 in a 20-high field.
        ascent = 8;
        height = 12;
        loaded = true;
    }
    std::unique_ptr<Font> Clone() const override { return std::make_unique<FixedFont>(*this); }
    // Width is the sum of per-character widths scaled by sx; height is the font height scaled by
    // sy. The trailing parameters are ignored.
    void LayoutText(FRect& r, std::u16string_view text, float x, float y, float sx, float sy, float, int,
                    int) const override
    {
        // Example: "aw" with widths['w'] = 30 gives 10 + 30 = 40.
        int w = 0;
        for (char16_t c : text) {
            auto it = widths.find(c);
            w += it == widths.end() ? 10 : it->second;
        }
        r = FRect(x, y, float(w) * sx, float(height) * sy);
    }
    void RenderText(Graphics&, int x, int y, std::u16string_view text, const Color& color, const Rect& clip, float,
                    float, float, int, int) const override
    {
        // Records only when a test has pointed drawn at a vector; otherwise drawing does nothing.
        if (drawn)
            drawn->push_back({std::u16string(text), x, y, color, clip});
    }

    struct Drawn {
        std::u16string text;
        int x, y;
        Color color;
        Rect clip;
    };
    // The one preset entry makes that character measure 0 wide, which
    // ZeroWidthCharactersAreNotEntered relies on.
    std::map<char16_t, int> widths{{u'\u200B', 0}};
    // Not owned; the test that sets it keeps the vector alive across Draw.
    std::vector<Drawn>* drawn = nullptr;
};

struct RecordingEditListener : EditListener {
    std::vector<int> keysAsked;
    std::vector<std::u16string> entered;
    // Texts longer than this are refused by AllowText; the default is large enough not to matter.
    size_t maxTextLength = 1000000;
    bool refuseDigits = false;
    // -1 matches no key code used here, so by default every key is allowed.
    int refusedKey = -1;

    void EditTextEntered(int, const std::u16string& text) override { entered.push_back(text); }
    bool AllowKey(int, int key) override
    {
        // Records every key asked about, so a test can check which keys reach the listener at all.
        keysAsked.push_back(key);
        return key != refusedKey;
    }
    bool AllowChar(int, char16_t c) override { return !(refuseDigits && c >= u'0' && c <= u'9'); }
    bool AllowText(int, const std::u16string& text) override { return text.size() <= maxTextLength; }
};

enum : int { VK_BACK = 8, VK_RETURN = 13, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_RIGHT = 39, VK_DELETE = 46 };

// An edit field 200 x 20 at (10, 10) with the 10-pixel font, focused.
struct EditFixture {
    TestWidgetApp app;
    RecordingEditListener listener;
    EditWidget edit{&listener};

    // Sets the font before the bounds, so the field has its 10-pixel measurements from the start.
    EditFixture()
    {
        FixedFont font;
        edit.SetFont(&font, nullptr);
        edit.SetBounds(10, 10, 200, 20);
        app.manager->AttachChild(&edit);
        app.manager->SetFocusWidget(&edit);
    }
    // Runs before the members are destroyed, so the field leaves the manager while the manager and
    // listener still exist.
    ~EditFixture() { app.manager->DetachChild(&edit); }

    WidgetManager& M() { return *app.manager; }
    // Down then up, with no character between, which is how keys without a character arrive.
    void Key(int key) { M().HandleKeyDown(key), M().HandleKeyUp(key); }
    void Type(std::u16string_view s)
    {
        for (char16_t c : s)
            M().HandleKeyChar(c);
    }
    // Holds a modifier across a whole key press: 16 acts as Shift and 17 as Ctrl in the tests.
    void WithHeld(int held, int key)
    {
        M().HandleKeyDown(held);
        Key(key);
        M().HandleKeyUp(held);
    }
    // A control character as the keyboard sends it: Ctrl down, the letter
    // key, its control character.
    void Control(char letter)
    {
        M().HandleKeyDown(17);
        M().HandleKeyDown(letter);
        // Maps the letter to its control code, e.g. 'C' - 'A' + 1 = 3 and 'V' gives 22.
        M().HandleKeyChar(char16_t(letter - 'A' + 1));
        M().HandleKeyUp(letter);
        M().HandleKeyUp(17);
    }
    // Writes cursor and anchor directly after SetText, skipping key handling; an anchor of -1
    // means no selection.
    void Set(const std::u16string& text, int cursor, int anchor)
    {
        edit.SetText(text, true);
        edit.cursor = cursor;
        edit.anchor = anchor;
    }
};

TEST(EditWidget, CopyTakesTheSelectionOfTheShownText)
{
    EditFixture f;
    // Anchor 2, cursor 8 covers the characters at 2..7, "llo wo", six characters.
    f.Set(u"hello world", 8, 2);
    f.Control('C');
    EXPECT_EQ(f.app.clipboard, "llo wo");
    EXPECT_EQ(f.edit.anchor, 2); // the selection stays
    EXPECT_EQ(f.edit.cursor, 8);

    // With a password character the copy is that character repeated once per selected character,
    // six here.
    f.edit.passwordChar = u'*';
    f.app.clipboard.clear();
    f.Control('C');
    EXPECT_EQ(f.app.clipboard, "******");

    // Nothing selected: the clipboard is left alone.
    f.edit.anchor = -1;
    f.Control('C');
    EXPECT_EQ(f.app.clipboard, "******");
}

TEST(EditWidget, CopyConvertsToNarrowText)
{
    EditFixture f;
    f.Set(u"caf\u00E9 \u20AC \u4E2D", 8, 0);
    f.Control('C');
    // The two characters with one-byte narrow forms become those bytes; the one without becomes
    // '?'.
    EXPECT_EQ(f.app.clipboard, "caf\xE9 \x80 ?");
}

TEST(EditWidget, CutRemovesTheSelectionAndUndoBringsItBack)
{
    EditFixture f;
    // Cursor 5 with anchor 11 selects " world"; after the cut the cursor stays at the selection's
    // start and the selection is gone.
    f.Set(u"hello world", 5, 11);
    f.Control('X');
    EXPECT_EQ(f.app.clipboard, " world");
    EXPECT_EQ(f.edit.text, u"hello");
    EXPECT_EQ(f.edit.cursor, 5);
    EXPECT_EQ(f.edit.anchor, -1);
    // Undo restores the cursor and anchor as well as the text.
    f.Control('Z');
    EXPECT_EQ(f.edit.text, u"hello world");
    EXPECT_EQ(f.edit.cursor, 5);
    EXPECT_EQ(f.edit.anchor, 11);
}

TEST(EditWidget, PasteTakesTheFirstLineOfAllowedDrawableCharacters)
{
    struct Case {
        const char* clipboard;
        std::u16string text;
        int cursor, anchor;
        // -1 leaves the length unlimited.
        int maxLength;
        std::u16string result;
        int resultCursor;
    };
    const Case cases[] = {
        {"abc\r\ndef", u"", 0, -1, -1, u"abc", 3},
        {"xyz", u"hello", 1, 4, -1, u"hxyzo", 4}, // replaces the selection
        {"a1b2", u"", 0, -1, -1, u"ab", 2},       // digits refused by the listener
        {"a\tb\x7F"
         "c",
         u"", 0, -1, -1, u"abc", 3},                      // control characters never go in
        {"abcdefgh", u"", 0, -1, 5, u"abcde", 5},         // cut to the maximum length
        {"\xE9\x80", u"", 0, -1, -1, u"\u00E9\u20AC", 2}, // widened from Windows-1252
        {"", u"keep", 2, 0, -1, u"keep", 2},              // empty clipboard: nothing
    };
    // A fresh fixture per case keeps clipboard, undo and listener state from leaking between
    // cases.
    for (const Case& c : cases) {
        EditFixture f;
        // Digits are refused for every case, which the "a1b2" case checks.
        f.listener.refuseDigits = true;
        f.edit.maxLength = c.maxLength;
        f.Set(c.text, c.cursor, c.anchor);
        f.app.clipboard = c.clipboard;
        f.Control('V');
        EXPECT_EQ(f.edit.text, c.result) << c.clipboard;
        EXPECT_EQ(f.edit.cursor, c.resultCursor) << c.clipboard;
    }
}

TEST(EditWidget, ZeroWidthCharactersAreNotEntered)
{
    EditFixture f;
    f.Type(u"a\u200Bb");
    EXPECT_EQ(f.edit.text, u"ab");
    EXPECT_EQ(f.edit.cursor, 2);
}

TEST(EditWidget, TypingRunsUndoAsOneStep)
{
    EditFixture f;
    // The second argument is passed as true here; the typed run below counts as one undo step.
    f.edit.SetText(u"xy", true);
    f.Type(u"abcde");
    EXPECT_EQ(f.edit.text, u"xyabcde");
    f.Control('Z');
    EXPECT_EQ(f.edit.text, u"xy");
    EXPECT_EQ(f.edit.cursor, 2);
    // A second Ctrl+Z reverses the first, so undo toggles between the two states.
    f.Control('Z');
    EXPECT_EQ(f.edit.text, u"xyabcde");

    // A run of Backspaces is one step as well.
    f.Key(VK_END);
    f.Key(VK_BACK);
    f.Key(VK_BACK);
    f.Key(VK_BACK);
    EXPECT_EQ(f.edit.text, u"xyab");
    f.Control('Z');
    EXPECT_EQ(f.edit.text, u"xyabcde");
}

TEST(EditWidget, TypingAtTheStartAfterSetTextCanBeUndone)
{
    EditFixture f;
    f.edit.SetText(u"hello", true);
    f.Key(VK_HOME);
    f.Type(u"x");
    EXPECT_EQ(f.edit.text, u"xhello");
    f.Control('Z');
    EXPECT_EQ(f.edit.text, u"hello");
}

TEST(EditWidget, KeysThatChangeNothingKeepTheUndoStep)
{
    EditFixture f;
    f.edit.SetText(u"ab", true);
    // The typed "c" is the undo step the keys below must leave in place.
    f.Type(u"c");
    f.Key(VK_HOME);
    f.Key(VK_BACK); // nothing before the cursor
    EXPECT_EQ(f.edit.text, u"abc");
    EXPECT_EQ(f.edit.cursor, 0);
    f.app.clipboard.clear();
    f.Control('V'); // nothing to paste
    // Still undoes the typed "c", so Home, the empty Backspace and the empty paste opened no step
    // of their own.
    f.Control('Z');
    EXPECT_EQ(f.edit.text, u"ab");
}

TEST(EditWidget, CursorMovesAndSelections)
{
    struct Case {
        const char16_t* text;
        int cursor, anchor;
        int held; // 0, or the key held during the key
        int key;
        int resultCursor, resultAnchor;
        const char16_t* resultText;
    };
    const Case cases[] = {
        {u"abcdef", 3, -1, 16, VK_RIGHT, 4, 3, u"abcdef"}, // Shift+Right selects one
        {u"abcdef", 4, 3, 0, VK_RIGHT, 4, -1, u"abcdef"},  // Right: selection's right end
        {u"abcdef", 4, 1, 0, VK_LEFT, 1, -1, u"abcdef"},   // Left: selection's left end
        {u"abcdef", 3, -1, 0, VK_LEFT, 2, -1, u"abcdef"},
        {u"abcdef", 0, -1, 0, VK_LEFT, 0, -1, u"abcdef"},
        {u"abcdef", 6, -1, 0, VK_RIGHT, 6, -1, u"abcdef"},
        {u"abcdef", 3, -1, 0, VK_HOME, 0, -1, u"abcdef"},
        {u"abcdef", 3, -1, 16, VK_END, 6, 3, u"abcdef"},
        {u"foo bar", 0, -1, 17, VK_RIGHT, 4, -1, u"foo bar"}, // word jumps
        {u"foo bar", 4, -1, 17, VK_RIGHT, 7, -1, u"foo bar"},
        {u"foo bar", 7, -1, 17, VK_LEFT, 4, -1, u"foo bar"},
        {u"foo  bar", 5, -1, 17, VK_LEFT, 0, -1, u"foo  bar"},
        {u"abcdef", 3, -1, 0, VK_BACK, 2, -1, u"abdef"},
        {u"abcdef", 0, -1, 0, VK_BACK, 0, -1, u"abcdef"},
        {u"abcdef", 4, 1, 0, VK_BACK, 1, -1, u"aef"},
        {u"abcdef", 3, -1, 0, VK_DELETE, 3, -1, u"abcef"},
        {u"abcdef", 6, -1, 0, VK_DELETE, 6, -1, u"abcdef"},
        {u"abcdef", 1, 4, 0, VK_DELETE, 1, -1, u"aef"},
        {u"abcdef", 2, 4, 0, '5', 2, 4, u"abcdef"}, // a key without editing meaning keeps the selection
    };
    // Each case starts from a new field, so held modifiers or undo steps cannot carry over.
    for (const Case& c : cases) {
        EditFixture f;
        f.Set(c.text, c.cursor, c.anchor);
        if (c.held)
            f.WithHeld(c.held, c.key);
        else
            f.Key(c.key);
        EXPECT_EQ(f.edit.cursor, c.resultCursor) << c.key << " from " << c.cursor;
        EXPECT_EQ(f.edit.anchor, c.resultAnchor) << c.key << " from " << c.cursor;
        EXPECT_EQ(f.edit.text, c.resultText) << c.key << " from " << c.cursor;
    }
}

TEST(EditWidget, TypingReplacesTheSelection)
{
    EditFixture f;
    // Cursor 4 with anchor 1 selects "ell", so typing gives "h" + "i" + "o" and a cursor of 2.
    f.Set(u"hello", 4, 1);
    f.Type(u"i");
    EXPECT_EQ(f.edit.text, u"hio");
    EXPECT_EQ(f.edit.cursor, 2);
    EXPECT_EQ(f.edit.anchor, -1);

    // Typed with Control held: nothing, and the selection stays.
    f.edit.anchor = 0;
    // A character arriving while key 17 is down is not entered.
    f.M().HandleKeyDown(17);
    f.M().HandleKeyChar(u'q');
    f.M().HandleKeyUp(17);
    EXPECT_EQ(f.edit.text, u"hio");
    EXPECT_EQ(f.edit.anchor, 0);
}

TEST(EditWidget, LetterKeysAreLeftToTheirCharacters)
{
    EditFixture f;
    f.Set(u"hello", 5, 0);
    // Every letter key, 'Z' included, is left out of AllowKey and HandleKey,
    // so the character that follows replaces the selection.
    for (int key = 'A'; key <= 'Z'; ++key)
        f.Key(key);
    // No letter key reached AllowKey, and none cleared the selection.
    EXPECT_TRUE(f.listener.keysAsked.empty());
    EXPECT_EQ(f.edit.anchor, 0);
    f.M().HandleKeyDown('Z');
    // The 'z' character then replaces all of "hello", selected from 0 to 5.
    f.M().HandleKeyChar(u'z');
    f.M().HandleKeyUp('Z');
    EXPECT_EQ(f.edit.text, u"z");

    f.Key('0');
    f.Key(VK_HOME);
    // Digit and Home keys, unlike letter keys, are asked about in order.
    EXPECT_EQ(f.listener.keysAsked, (std::vector<int>{'0', VK_HOME}));
}

TEST(EditWidget, RefusedKeysCharactersAndTexts)
{
    EditFixture f;
    f.Set(u"abc", 3, -1);
    // Refusing Home leaves the cursor where it was.
    f.listener.refusedKey = VK_HOME;
    f.Key(VK_HOME);
    EXPECT_EQ(f.edit.cursor, 3);

    f.listener.refuseDigits = true;
    f.Type(u"1");
    EXPECT_EQ(f.edit.text, u"abc");

    // A refused text restores everything, the cursor included.
    f.listener.maxTextLength = 3;
    f.Type(u"d");
    EXPECT_EQ(f.edit.text, u"abc");
    EXPECT_EQ(f.edit.cursor, 3);
    f.Key(VK_LEFT);
    f.Type(u"d");
    EXPECT_EQ(f.edit.text, u"abc");
    // After Left the cursor is at 2; the refused insertion puts it back there, not at 3.
    EXPECT_EQ(f.edit.cursor, 2);

    // Nor does SetText get past the listener.
    f.edit.SetText(u"abcd", true);
    EXPECT_EQ(f.edit.text, u"abc");
}

TEST(EditWidget, RefusedUndoKeepsTheUndoStep)
{
    EditFixture f;
    f.edit.SetText(u"ab", true);
    f.Type(u"cd");
    // Both texts are checked at undo time, not when they were typed.
    f.listener.maxTextLength = 3; // the undone text "ab" is fine, "abcd" is not
    f.Control('Z');
    EXPECT_EQ(f.edit.text, u"ab");
    // The refusal keeps the step, so once the limit is raised the same Ctrl+Z restores "abcd".
    f.Control('Z'); // back to "abcd": refused
    EXPECT_EQ(f.edit.text, u"ab");
    f.listener.maxTextLength = 100;
    f.Control('Z');
    EXPECT_EQ(f.edit.text, u"abcd");
}

TEST(EditWidget, EnterReportsTheText)
{
    EditFixture f;
    f.edit.SetText(u"name", true);
    // Sends both the Return key and the carriage return character; only one report is expected,
    // and neither inserts anything.
    f.Key(VK_RETURN);
    f.Type(u"\r");
    EXPECT_EQ(f.listener.entered, (std::vector<std::u16string>{u"name"}));
    EXPECT_EQ(f.edit.text, u"name");
}

TEST(EditWidget, LengthAndPixelLimits)
{
    EditFixture f;
    // A text set longer than the limit is cut by the next key.
    f.edit.maxLength = 5;
    // SetText with false puts the cursor at the end of the text, 100 here, even past maxLength.
    f.edit.SetText(std::u16string(100, u'x'), false);
    EXPECT_EQ(f.edit.cursor, 100);
    f.Key(VK_END);
    // The next key enforces the limit, cutting the text to 5 and the cursor with it.
    EXPECT_EQ(f.edit.text, u"xxxxx");
    EXPECT_EQ(f.edit.cursor, 5);
    f.Type(u"yyy");
    EXPECT_EQ(f.edit.text, u"xxxxx");

    f.edit.maxLength = -1;
    // 35 pixels fits three 10-pixel characters (30) but not four (40).
    f.edit.maxPixelWidth = 35;
    f.edit.SetText(u"", true);
    f.Type(u"abcdef");
    EXPECT_EQ(f.edit.text, u"abc");

    // A width-check font measures with its own widths.
    FixedFont wide;
    wide.widths[u'w'] = 30;
    // The drawing font stays the same; only the font used for the width limit changes.
    f.edit.SetFont(f.edit.font.get(), &wide);
    f.edit.SetText(u"", true);
    // 'a' 10 + 'w' 30 = 40 exceeds 35, so the 'w' is dropped, while "abc" at 30 still fits.
    f.Type(u"aw");
    EXPECT_EQ(f.edit.text, u"a");
    f.Type(u"bc");
    EXPECT_EQ(f.edit.text, u"abc");

    // With neither the font's nor the field's limit set nothing is cut.
    f.edit.maxPixelWidth = -1;
    // All ten 'w' characters go in once the field's pixel limit is -1.
    f.Type(u"wwwwwwwwww");
    EXPECT_EQ(f.edit.text, u"abcwwwwwwwwww");
}

TEST(EditWidget, DoubleClickSelectsTheWord)
{
    EditFixture f;
    f.edit.SetText(u"foo bar", true);
    // The b spans 44..53 of the field (text starts at x 4).
    const int bx = 10 + 45;
    // x 55 is 45 inside the field, in the left half of the 'b' at 44..53, so the click puts the
    // cursor before it, at 4.
    f.M().HandleMouseDown(bx, 20, CLICK_LEFT);
    f.M().HandleMouseUp(bx, 20, CLICK_LEFT);
    EXPECT_EQ(f.edit.cursor, 4);
    EXPECT_EQ(f.edit.anchor, -1);
    // The double click selects from the word's start, 4, to its end, 7.
    f.M().HandleMouseDown(bx, 20, CLICK_LEFT_DOUBLE);
    EXPECT_EQ(f.edit.anchor, 4);
    EXPECT_EQ(f.edit.cursor, 7);
    f.M().HandleMouseUp(bx, 20, CLICK_LEFT_DOUBLE);
    EXPECT_EQ(f.edit.anchor, 4);
    EXPECT_EQ(f.edit.cursor, 7);
    // The mouse up that ends the double click leaves no pending state behind.
    EXPECT_FALSE(f.edit.doubleClickPending);

    // Selecting around cursor 1 in "foo" gives anchor 0 and cursor 3.
    f.edit.cursor = 1;
    f.edit.SelectWordAtCursor();
    EXPECT_EQ(f.edit.anchor, 0);
    EXPECT_EQ(f.edit.cursor, 3);
}

TEST(EditWidget, DragSelects)
{
    EditFixture f;
    f.edit.SetText(u"abcdefgh", true);
    // 24 inside the field is the left edge of 'c' at 24..33, so the cursor goes to 2; 64 is
    // likewise the edge of 'g', index 6.
    f.M().HandleMouseDown(10 + 24, 20, CLICK_LEFT); // cursor 2
    f.M().HandleMouseMove(10 + 64, 20);             // drag to 6
    EXPECT_EQ(f.edit.anchor, 2);
    EXPECT_EQ(f.edit.cursor, 6);
    f.M().HandleMouseUp(10 + 64, 20, CLICK_LEFT);
    EXPECT_EQ(f.edit.anchor, 2);
    // A click that does not move leaves no selection.
    f.M().HandleMouseDown(10 + 64, 20, CLICK_LEFT);
    f.M().HandleMouseUp(10 + 64, 20, CLICK_LEFT);
    EXPECT_EQ(f.edit.anchor, -1);
}

TEST(EditWidget, WordCharacters)
{
    EditWidget edit(nullptr);
    // ASCII letters, digits and '_' count; the ASCII neighbours of the letter ranges do not. The
    // true cases at 0410 and 044F and the false ones just outside them mark the ends of the other
    // accepted span.
    const std::pair<char16_t, bool> cases[] = {
        {u'A', true},  {u'Z', true},  {u'a', true},       {u'z', true},       {u'0', true},
        {u'9', true},  {u'_', true},  {u'\u0410', true},  {u'\u044F', true},  {u'@', false},
        {u'[', false}, {u'`', false}, {u'{', false},      {u' ', false},      {u'-', false},
        {u'/', false}, {u':', false}, {u'\u040F', false}, {u'\u0450', false}, {u'\u00E9', false},
    };
    for (const auto& [c, word] : cases)
        EXPECT_EQ(edit.IsWordChar(c), word) << int(c);
}

TEST(EditWidget, DefaultFontIsMadeOnFirstUse)
{
    // Typing before the first draw measures with the default font.
    EditWidget edit(nullptr);
    // No font exists until one is needed; measuring for the typed characters creates a default
    // one.
    EXPECT_EQ(edit.font, nullptr);
    edit.OnKeyChar(u'a');
    edit.OnKeyChar(u'b');
    EXPECT_EQ(edit.text, u"ab");
    ASSERT_NE(edit.font, nullptr);
    EXPECT_GT(edit.font->Height(), 0);
}

TEST(EditWidget, CharIndexAtTheMiddlesOfCharacters)
{
    EditWidget edit(nullptr);
    FixedFont font;
    edit.SetFont(&font, nullptr);
    edit.width = 100;
    edit.height = 20;
    edit.text = u"abcdefghijklmnopqrstuvwxyz";
    // With text starting at x 4, character i spans 4 + 10i to 13 + 10i, and x past its middle (9 +
    // 10i) selects i + 1: 9 gives 0 and 10 gives 1. Out-of-range x is held to 0 and to the text
    // length, 26.
    const std::pair<int, int> atFirst0[] = {{-5, 0}, {9, 0},    {10, 1},   {19, 1},
                                            {20, 2}, {259, 25}, {260, 26}, {900, 26}};
    for (const auto& [x, index] : atFirst0)
        EXPECT_EQ(edit.CharIndexAt(x, 0), index) << x;
    // Scrolled: left of the first visible character stays on it.
    edit.firstVisible = 10;
    // The same rule counts from the first visible character, so x 10 gives 11 and any x before it
    // gives 10.
    const std::pair<int, int> atFirst10[] = {{-5, 10}, {9, 10}, {10, 11}, {20, 12}};
    for (const auto& [x, index] : atFirst10)
        EXPECT_EQ(edit.CharIndexAt(x, 0), index) << x;
}

TEST(EditWidget, ScrollKeepsTheCursorInView)
{
    EditFixture f; // 200 wide: 19 characters of 10 fill the field
    // Setting the text this way does not scroll by itself; the explicit ScrollToCursor does.
    f.edit.SetText(std::u16string(40, u'a'), true);
    EXPECT_EQ(f.edit.firstVisible, 0);
    f.edit.ScrollToCursor(false);
    // The cursor sits at 40 and 19 characters fit in the field, so scrolling to show it gives 40 -
    // 19 = 21.
    EXPECT_EQ(f.edit.firstVisible, 21); // 19 characters shown before the cursor
    f.Key(VK_HOME);
    EXPECT_EQ(f.edit.firstVisible, 0);
    f.Key(VK_END); // large steps: by ten
    // End scrolls in steps of ten, landing on 30, the first multiple of ten not below 21.
    EXPECT_EQ(f.edit.firstVisible, 30);
    f.Key(VK_LEFT);
    // Cursor 39 is still in view, so firstVisible does not change.
    EXPECT_EQ(f.edit.firstVisible, 30);
}

TEST(EditWidget, ScrollEndsWhenOneCharacterIsWiderThanTheField)
{
    // Each character alone fills the field: scrolling stops at the last one
    // instead of going on for ever.
    EditFixture f;
    FixedFont wide;
    // A 500-pixel character is wider than the 192 pixels inside the field, so at most one
    // character is shown.
    wide.widths[u'W'] = 500;
    f.edit.SetFont(&wide, nullptr);
    f.edit.SetText(u"WWWW", false);
    EXPECT_EQ(f.edit.cursor, 4);
    // The cursor is at 4 after SetText with false, and scrolling stops at index 3, the last
    // character.
    EXPECT_EQ(f.edit.firstVisible, 3);
    f.edit.ScrollToCursor(false);
    EXPECT_EQ(f.edit.firstVisible, 3);
    f.Key(VK_LEFT);
    f.Key(VK_LEFT);
    EXPECT_LE(f.edit.firstVisible, f.edit.cursor);

    // A field narrower than its margins never scrolls forward.
    f.edit.SetBounds(10, 10, 8, 20);
    f.Key(VK_END);
    EXPECT_LE(f.edit.firstVisible, 3);
}

TEST(EditWidget, LongTextStaysUsable)
{
    EditFixture f;
    // Twenty thousand characters check that paste, Home, End, clicks and Draw all still work on a
    // long text.
    f.app.clipboard = std::string(20000, 'q');
    f.Control('V');
    EXPECT_EQ(f.edit.text.size(), 20000u);
    f.Key(VK_HOME);
    f.Key(VK_END);
    EXPECT_EQ(f.edit.cursor, 20000);
    EXPECT_GT(f.edit.firstVisible, 19900);
    // x 100 is 90 inside the field; with the view scrolled to the end, the click must land near
    // the end of the text.
    f.M().HandleMouseDown(100, 20, CLICK_LEFT);
    f.M().HandleMouseUp(100, 20, CLICK_LEFT);
    EXPECT_GT(f.edit.cursor, 19900);
    RecordingImage dest(400, 100);
    Graphics g(&dest);
    f.edit.Draw(g);
}

TEST(EditWidget, KeysWithoutFocusOrManager)
{
    TestWidgetApp app;
    // Keys with no focused field must do nothing.
    app.manager->HandleKeyDown(VK_LEFT);
    app.manager->HandleKeyChar(u'a');
    app.manager->HandleKeyUp(VK_LEFT);

    // A detached field still edits (no keys read as held).
    EditWidget edit(nullptr);
    FixedFont font;
    edit.SetFont(&font, nullptr);
    edit.OnKeyChar(u'a');
    // Left moves the cursor before the 'a', so the 'b' goes in front of it, giving "ba".
    edit.OnKeyDown(VK_LEFT);
    edit.OnKeyChar(u'b');
    EXPECT_EQ(edit.text, u"ba");
    // 22 is what Control('V') sends; with no held keys read, it neither pastes nor inserts.
    edit.OnKeyChar(22);
    EXPECT_EQ(edit.text, u"ba");
}

TEST(EditWidget, CaretBlinksWhileFocused)
{
    EditFixture f;
    EXPECT_TRUE(f.edit.caretShown);
    // The caret stays shown through 40 frames and hides on the 41st.
    for (int i = 0; i < 40; ++i)
        f.M().UpdateFrame();
    EXPECT_TRUE(f.edit.caretShown);
    f.M().UpdateFrame();
    EXPECT_FALSE(f.edit.caretShown);
    f.Type(u"a"); // moving the cursor shows it again
    EXPECT_TRUE(f.edit.caretShown);
    // Typing resets the blink counter, so the caret stays shown for another full period.
    EXPECT_EQ(f.edit.blinkCounter, 0);

    // Losing focus hides the caret, and the blink counter stays at 0 while unfocused.
    f.M().SetFocusWidget(nullptr);
    EXPECT_FALSE(f.edit.caretShown);
    for (int i = 0; i < 100; ++i)
        f.M().UpdateFrame();
    EXPECT_FALSE(f.edit.caretShown);
    EXPECT_EQ(f.edit.blinkCounter, 0);
}

TEST(EditWidget, MouseShowsTheTextCursor)
{
    EditFixture f;
    // (50, 20) is inside the field at (10, 10, 200, 20); (500, 500) is outside it.
    f.M().HandleMouseMove(50, 20);
    EXPECT_EQ(f.app.cursorNum, 3);
    f.M().HandleMouseMove(500, 500);
    EXPECT_EQ(f.app.cursorNum, 0);
}

TEST(EditWidget, SystemCaretFollowsTheFocusedField)
{
    TestWidgetApp app(300, 200);
    app.systemCaret = true;
    EditWidget edit(nullptr);
    edit.SetBounds(295, 3, 50, 20);
    app.manager->AttachChild(&edit);
    app.manager->SetFocusWidget(&edit);
    ASSERT_FALSE(app.systemCarets.empty());
    // Focusing the field shows the system caret at the position it reports, here (290, 10).
    EXPECT_EQ(app.systemCarets.back(), (TestWidgetApp::SystemCaret{true, 290, 10}));
    app.manager->SetFocusWidget(nullptr);
    EXPECT_FALSE(app.systemCarets.back().shown);
    app.manager->DetachChild(&edit);

    // A focused field deleted while attached takes its caret with it.
    auto* doomed = new EditWidget(nullptr);
    doomed->SetBounds(0, 0, 50, 20);
    app.manager->AttachChild(doomed);
    app.manager->SetFocusWidget(doomed);
    EXPECT_TRUE(app.systemCarets.back().shown);
    // Deleting the focused field hides the system caret and clears the manager's focus.
    delete doomed;
    EXPECT_FALSE(app.systemCarets.back().shown);
    EXPECT_EQ(app.manager->focusWidget, nullptr);
}

TEST(EditWidget, DrawsFieldTextCaretAndFrame)
{
    EditFixture f;
    std::vector<FixedFont::Drawn> drawn;
    // The cast holds because the fixture gave the field a FixedFont.
    static_cast<FixedFont*>(f.edit.font.get())->drawn = &drawn;
    f.edit.SetText(u"abc", true);
    f.edit.cursor = 1;
    RecordingImage dest(400, 100);
    Graphics g(&dest);
    // The translation of (10, 10) matches the field's bounds, so the drawn rectangles come out in
    // app coordinates.
    g.transX = 10;
    g.transY = 10;
    f.edit.Draw(g);

    // Background, caret bar (2 wide after the first character), frame.
    std::vector<std::pair<Rect, Color>> fills;
    for (const SlotCall& c : dest.calls)
        if (c.slot == "FillRectangle" || c.slot == "OutlineRectangle")
            fills.emplace_back(c.rect, c.color);
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0], std::make_pair(Rect(10, 10, 200, 20), Color(255, 255, 255)));
    // The caret is 2 wide at 4 + 10 = 14, just after 'a', from y 4 with the font height of 12.
    EXPECT_EQ(fills[1], std::make_pair(Rect(10 + 14, 10 + 4, 2, 12), Color(0, 0, 0)));
    // The frame rectangle is one pixel smaller than the field in each direction.
    EXPECT_EQ(fills[2], std::make_pair(Rect(10, 10, 199, 19), Color(0, 0, 0)));

    // The text twice at x 4, baseline (20 - 12) / 2 + 8: plain, then inverted
    // within the caret.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, u"abc");
    // The text position is field-relative, while the clip below is in translated coordinates: 10 +
    // 4 = 14, and 200 - 8 = 192 wide.
    EXPECT_EQ(std::make_pair(drawn[0].x, drawn[0].y), std::make_pair(4, 12));
    EXPECT_EQ(drawn[0].clip, Rect(14, 10, 192, 20));
    EXPECT_EQ(drawn[1].color, Color(255, 255, 255));
    // The second, white pass is clipped to the caret bar, (10 + 14, 10 + 4, 2, 12).
    EXPECT_EQ(drawn[1].clip, Rect(24, 14, 2, 12));

    // A selection is an inverted band from the anchor to the cursor.
    dest.calls.clear();
    drawn.clear();
    f.edit.anchor = 3;
    f.edit.Draw(g);
    // With anchor 3 and cursor 1 the band starts after 'a' at 24 and is two characters, 20 pixels,
    // wide.
    EXPECT_EQ(drawn[1].clip, Rect(24, 14, 20, 12));
}

} // namespace EditWidgetTesting
} // namespace Quib
