/*
 * Turns each InputEvent of one window into the window messages its procedure handles, appending
 * them to the caller's vector. Between events it keeps the modifier keys, the held mouse buttons
 * as MK_ flags, the last mouse position in client coordinates, the wheel's leftover fraction and
 * whether the window is active. Translate switches on the event's type; key events take their
 * modifiers from the event, mouse buttons change the held flags before their message is built, and
 * wheel messages place the last client position on the screen through the window's position. After
 * the switch, the key's own modifier bit is set or cleared.
 */
#include "platform/InputTranslator.h"

#include "platform/TextCodecs.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace Quib {

namespace {

constexpr LPARAM kKeySystemBit = LPARAM(1) << 29;
constexpr LPARAM kKeyWasDownBit = LPARAM(1) << 30;
// Built from an unsigned 32-bit value so the shift never reaches a signed type's sign bit.
constexpr LPARAM kKeyReleasedBit = LPARAM(uint32_t(1) << 31);

// Keeps a coordinate within a signed 16-bit word: 40000 becomes 32767, -40000 becomes -32768.
int Clamp16(int value)
{
    return std::clamp(value, -32768, 32767);
}

// Zero for any other button value; Translate then drops the event.
uint32_t ButtonFlag(uint8_t button)
{
    switch (button) {
    case InputEvent::Left: return MK_LBUTTON;
    case InputEvent::Right: return MK_RBUTTON;
    case InputEvent::Middle: return MK_MBUTTON;
    default: return 0;
    }
}

uint8_t ModifierOf(uint8_t vk)
{
    switch (vk) {
    case VK_SHIFT: return InputEvent::Shift;
    case VK_CONTROL: return InputEvent::Ctrl;
    case VK_MENU: return InputEvent::Alt;
    default: return 0;
    }
}

// The condition for the system key and character forms; Ctrl with Alt together gives the ordinary
// forms.
bool AltWithoutCtrl(uint8_t modifiers)
{
    return (modifiers & InputEvent::Alt) && !(modifiers & InputEvent::Ctrl);
}

// The character a key types that comes with no text of its own.
int ControlCharOf(uint8_t vk, uint8_t modifiers)
{
    const bool ctrl = modifiers & InputEvent::Ctrl;
    const bool alt = modifiers & InputEvent::Alt;
    switch (vk) {
    // Backspace gives 8 (127 with Ctrl), Tab 9 (nothing with Ctrl), Enter 13 (10 with Ctrl),
    // Escape 27 whatever the modifiers.
    case VK_BACK: return ctrl ? 0x7F : 0x08;
    case VK_TAB: return ctrl ? -1 : 0x09;
    case VK_RETURN: return ctrl ? 0x0A : 0x0D;
    case VK_ESCAPE: return 0x1B;
    default: break;
    }
    // Letter virtual keys equal the upper-case letters, so Ctrl+C (67) gives 3; -1 means the key
    // types nothing.
    if (ctrl && !alt && vk >= 'A' && vk <= 'Z')
        return vk - 'A' + 1;
    return -1;
}

} // namespace

// The mouse position and the activation state are kept.
void InputTranslator::Reset()
{
    modifiers = 0;
    buttons = 0;
    wheelRest = 0;
}

WPARAM InputTranslator::MouseKeys() const
{
    // The held buttons already are MK_ flags; Alt has no MK_ flag and is left out.
    WPARAM keys = buttons;
    if (modifiers & InputEvent::Shift)
        keys |= MK_SHIFT;
    if (modifiers & InputEvent::Ctrl)
        keys |= MK_CONTROL;
    return keys;
}

void InputTranslator::AddChar(char16_t c, Window* window, std::vector<WindowMessage>& out) const
{
    // lParam 1 is the repeat count.
    out.push_back({window, AltWithoutCtrl(modifiers) ? WM_SYSCHAR : WM_CHAR, WPARAM(c), 1});
}

void InputTranslator::Translate(const InputEvent& event, Window* window, std::vector<WindowMessage>& out)
{
    switch (event.type) {
    case InputEvent::KeyDown:
    case InputEvent::KeyUp: {
        const bool down = event.type == InputEvent::KeyDown;
        // The event's own modifier state replaces the kept one, so a missed key up cannot leave a
        // modifier stuck.
        modifiers = event.modifiers;
        // Alt itself and F10 take the system form even when no modifier is held.
        const bool system = AltWithoutCtrl(modifiers) || event.vk == VK_MENU || event.vk == VK_F10;
        LPARAM lParam = 1;
        if (system)
            lParam |= kKeySystemBit;
        // A release sets both bit 30 and bit 31; a repeated press sets bit 30 only.
        if (!down)
            lParam |= kKeyWasDownBit | kKeyReleasedBit;
        else if (event.repeat)
            lParam |= kKeyWasDownBit;
        const uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        out.push_back({window, message, WPARAM(event.vk), lParam});
        if (down) {
            const int c = ControlCharOf(event.vk, modifiers);
            if (c >= 0)
                AddChar(char16_t(c), window, out);
        }
        break;
    }
    case InputEvent::Text: {
        // Ctrl without Alt types control codes only (made from the keys).
        if ((modifiers & InputEvent::Ctrl) && !(modifiers & InputEvent::Alt))
            break;
        // Each UTF-16 unit becomes its own message; control codes and DEL are dropped because key
        // presses already give them.
        for (char16_t c : Utf8ToUtf16(event.text))
            if (c >= 0x20 && c != 0x7F)
                AddChar(c, window, out);
        break;
    }
    case InputEvent::MouseMove:
        // Kept for the button and wheel messages, which carry the last position.
        mouseX = Clamp16(event.x);
        mouseY = Clamp16(event.y);
        out.push_back({window, WM_MOUSEMOVE, MouseKeys(), MakeLParam(mouseX, mouseY)});
        break;
    case InputEvent::MouseDown:
    case InputEvent::MouseUp: {
        const uint32_t flag = ButtonFlag(event.button);
        if (!flag)
            break;
        const bool down = event.type == InputEvent::MouseDown;
        mouseX = Clamp16(event.x);
        mouseY = Clamp16(event.y);
        // The flags change before the message is built, so left down carries MK_LBUTTON and left
        // up does not.
        if (down)
            buttons |= flag;
        else
            buttons &= ~flag;
        // Clicks 2 and 4 give the double-click form; 1 and 3 give a plain down.
        const bool twice = down && event.clicks >= 2 && event.clicks % 2 == 0;
        uint32_t message;
        switch (event.button) {
        case InputEvent::Left: message = down ? (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP; break;
        case InputEvent::Right: message = down ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP; break;
        default: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        }
        out.push_back({window, message, MouseKeys(), MakeLParam(mouseX, mouseY)});
        break;
    }
    case InputEvent::Wheel: {
        if (!std::isfinite(event.wheel))
            break;
        // Clamped before rounding so the result fits an int; a quarter notch gives 30 units.
        const double units = std::clamp(double(event.wheel) * WHEEL_DELTA, -1e6, 1e6);
        const int delta = int(std::lround(units));
        // Moves under half a unit leave the kept rest untouched.
        if (delta == 0)
            break;
        if ((delta > 0) != (wheelRest > 0) && wheelRest != 0)
            wheelRest = 0; // turning back starts afresh
        // Division truncates toward zero, so the rest keeps the total's sign: rest 90 plus 60
        // gives one step and rest 30, and -150 gives -1 step and rest -30.
        int total = wheelRest + delta;
        const int steps = total / WHEEL_DELTA;
        wheelRest = total - steps * WHEEL_DELTA;
        int screenX = 0, screenY = 0;
        // Without a window the screen origin is taken as 0, 0.
        if (window)
            window->GetPosition(screenX, screenY);
        const LPARAM where = MakeLParam(Clamp16(screenX + mouseX), Clamp16(screenY + mouseY));
        // The delta is a signed 16-bit word: at most 273 notches a message.
        constexpr int kMostSteps = 32767 / WHEEL_DELTA;
        // Splits large totals, such as 600 steps into 273, 273 and 54; zero steps send nothing but
        // keep the rest.
        for (int left = steps; left != 0;) {
            const int part = std::clamp(left, -kMostSteps, kMostSteps);
            out.push_back({window, WM_MOUSEWHEEL, MakeWParam(int(MouseKeys()), part * WHEEL_DELTA), where});
            left -= part;
        }
        break;
    }
    case InputEvent::FocusGained:
    case InputEvent::FocusLost: {
        const int gained = event.type == InputEvent::FocusGained ? 1 : 0;
        if (!gained) {
            // Keys and buttons let go elsewhere never come back here.
            Reset();
        }
        // The -1 start value makes the first focus event always report.
        if (gained != active) {
            active = gained;
            out.push_back({window, WM_ACTIVATEAPP, WPARAM(gained), 0});
        }
        break;
    }
    case InputEvent::Minimised: out.push_back({window, WM_SIZE, SIZE_MINIMIZED, 0}); break;
    case InputEvent::Maximised:
    case InputEvent::Restored: {
        int width = 0, height = 0;
        // Without a window the size sent is 0 by 0.
        if (window)
            window->GetClientSize(width, height);
        out.push_back({window, WM_SIZE, event.type == InputEvent::Maximised ? SIZE_MAXIMIZED : SIZE_RESTORED,
                       MakeLParam(width, height)});
        break;
    }
    case InputEvent::Moved: out.push_back({window, WM_MOVE, 0, MakeLParam(event.x, event.y)}); break;
    case InputEvent::Exposed: out.push_back({window, WM_PAINT, 0, 0}); break;
    case InputEvent::CloseRequest:
    case InputEvent::SessionEnd: out.push_back({window, WM_CLOSE, 0, 0}); break;
    case InputEvent::DisplayChanged:
        out.push_back({window, WM_DISPLAYCHANGE, 32, MakeLParam(event.x, event.y)});
        break;
    case InputEvent::MouseEntered:
        // The hit-test code goes in the low word and the triggering mouse message in the high
        // word.
        out.push_back({window, WM_SETCURSOR, 0, MakeLParam(HTCLIENT, int(WM_MOUSEMOVE))});
        break;
    // No message is sent.
    case InputEvent::MouseLeft: break;
    }
    // Shift, Ctrl and Alt themselves change the modifiers only through the
    // state the key event carries; keep it consistent for backends that
    // leave the key's own bit out.
    if (event.type == InputEvent::KeyDown)
        modifiers |= ModifierOf(event.vk);
    else if (event.type == InputEvent::KeyUp)
        modifiers &= uint8_t(~ModifierOf(event.vk));
}

} // namespace Quib
