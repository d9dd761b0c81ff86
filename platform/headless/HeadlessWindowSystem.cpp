/*
 * Simulates a window system for tests without a display. A headless window turns test calls (keys,
 * mouse, show commands, focus) into input events and routes each through Input, which updates its
 * own show state, focus, position and cursor before sending the event on through its system. The
 * clipboard and cursor objects keep what they are given so tests can inspect it. The system
 * creates main windows, tracks them until they are destroyed, and sends session end to the session
 * window or the latest main window.
 */
#include "platform/headless/HeadlessWindowSystem.h"

#include "platform/MessageSink.h"

#include <algorithm>

namespace Quib {

namespace {

// Only the three modifier keys map to a bit; any other key gives 0, leaving the held modifiers
// unchanged.
uint8_t ModifierOf(uint8_t vk)
{
    switch (vk) {
    case VK_SHIFT: return InputEvent::Shift;
    case VK_CONTROL: return InputEvent::Ctrl;
    case VK_MENU: return InputEvent::Alt;
    default: return 0;
    }
}

InputEvent Event(InputEvent::Type type, int x = 0, int y = 0)
{
    InputEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    return event;
}

} // namespace

// ---------------------------------------------------------------- window

HeadlessWindow::HeadlessWindow(HeadlessWindowSystem& system, const WindowSpec& windowSpec)
    : Window(system, windowSpec.title), spec(windowSpec), headless(system)
{
    // Full screen takes the whole screen at the origin, overriding the requested size; otherwise
    // kAnyPosition falls back to the work area's top-left corner.
    const ScreenMetrics screen = system.Screen();
    if (spec.mode == WindowMode::FullScreen) {
        spec.width = screen.width;
        spec.height = screen.height;
        x = y = 0;
    } else {
        x = spec.x != WindowSpec::kAnyPosition ? spec.x : screen.workArea.left;
        y = spec.y != WindowSpec::kAnyPosition ? spec.y : screen.workArea.top;
    }
    if (spec.visible)
        state = ShowState::Normal;
}

HeadlessWindow::~HeadlessWindow()
{
    // Keeps MainWindow from returning a destroyed window.
    headless.Forget(this);
}

void HeadlessWindow::SetTitle(std::u16string title)
{
    spec.title = title;
    Window::SetTitle(std::move(title));
}

void HeadlessWindow::GetClientSize(int& width, int& height) const
{
    // A maximised window reports the work area; spec keeps the restored size, which Restore
    // reports.
    if (state == ShowState::Maximised) {
        const ScreenRect area = headless.screen.workArea;
        width = area.Width();
        height = area.Height();
        return;
    }
    width = spec.width;
    height = spec.height;
}

void HeadlessWindow::GetPosition(int& outX, int& outY) const
{
    outX = x;
    outY = y;
}

void HeadlessWindow::Move(int newX, int newY)
{
    // Moving to the current position sends nothing; otherwise Input stores the new position.
    if (newX == x && newY == y)
        return;
    Input(Event(InputEvent::Moved, newX, newY));
}

bool HeadlessWindow::GetCursorClientPosition(int& x, int& y) const
{
    x = cursorX;
    y = cursorY;
    return true;
}

void HeadlessWindow::Show(ShowCommand command)
{
    // Every command is recorded, including ones that change nothing.
    shows.push_back(command);
    int width = 0, height = 0;
    switch (command) {
    case ShowCommand::Hide:
        if (active)
            Input(Event(InputEvent::FocusLost));
        state = ShowState::Hidden;
        break;
    case ShowCommand::Show:
    case ShowCommand::ShowNormal:
    case ShowCommand::ShowNoActivate:
        // A hidden window comes back in the state it was shown in before, e.g. Maximise, Hide,
        // Show leaves it maximised.
        if (state == ShowState::Hidden)
            state = shownState;
        if (state == ShowState::Minimised ||
            (command == ShowCommand::ShowNormal && state == ShowState::Maximised)) {
            // State becomes Normal before GetClientSize so the Restored event carries spec's size,
            // not the work area.
            shownState = ShowState::Normal;
            state = ShowState::Normal;
            GetClientSize(width, height);
            Input(Event(InputEvent::Restored, width, height));
        }
        // ShowNoActivate never takes focus.
        if (command != ShowCommand::ShowNoActivate && !active)
            Input(Event(InputEvent::FocusGained));
        break;
    case ShowCommand::Minimise:
        // The Minimised event goes first so Input still sees the shown state to remember; focus is
        // lost only on a change.
        if (state != ShowState::Minimised) {
            Input(Event(InputEvent::Minimised));
            if (active)
                Input(Event(InputEvent::FocusLost));
        }
        break;
    case ShowCommand::Maximise:
        if (state != ShowState::Maximised) {
            const ScreenRect area = headless.screen.workArea;
            Input(Event(InputEvent::Maximised, area.Width(), area.Height()));
        }
        if (!active)
            Input(Event(InputEvent::FocusGained));
        break;
    case ShowCommand::Restore:
        // Restore reports spec's size and takes focus even when already normal.
        if (state != ShowState::Normal) {
            Input(Event(InputEvent::Restored, spec.width, spec.height));
        }
        if (!active)
            Input(Event(InputEvent::FocusGained));
        break;
    }
}

void HeadlessWindow::SetForeground()
{
    ++foregroundCalls;
    // Every call is counted, but a hidden window never gains focus from it.
    if (state == ShowState::Hidden)
        return;
    if (!active)
        Input(Event(InputEvent::FocusGained));
}

void HeadlessWindow::Input(const InputEvent& event)
{
    // State is updated here before the event is sent on, so the window already reflects the event
    // when it is delivered.
    switch (event.type) {
    case InputEvent::FocusGained: active = true; break;
    case InputEvent::FocusLost: active = false; break;
    case InputEvent::Minimised:
        // Repeated minimising, or minimising a hidden window, must not overwrite the state to
        // return to.
        if (state != ShowState::Minimised && state != ShowState::Hidden)
            shownState = state;
        state = ShowState::Minimised;
        break;
    case InputEvent::Maximised: state = shownState = ShowState::Maximised; break;
    case InputEvent::Restored: state = shownState = ShowState::Normal; break;
    case InputEvent::Moved:
        x = event.x;
        y = event.y;
        break;
    case InputEvent::MouseMove:
    case InputEvent::MouseDown:
    case InputEvent::MouseUp: {
        int width = 0, height = 0;
        GetClientSize(width, height);
        // Inside means within [0,width) x [0,height): with a 640x480 client, (639,479) is inside
        // and (640,10) outside; the position is kept either way.
        PlaceCursor(event.x >= 0 && event.y >= 0 && event.x < width && event.y < height, event.x, event.y);
        break;
    }
    default: break;
    }
    headless.Send(event, this);
}

void HeadlessWindow::KeyDown(uint8_t vk, bool repeat)
{
    // Held modifiers accumulate across key-downs, and the event carries them including this key:
    // pressing Shift gives a KeyDown with Shift set, its release a KeyUp with Shift clear.
    modifiers |= ModifierOf(vk);
    InputEvent event = Event(InputEvent::KeyDown);
    event.vk = vk;
    event.repeat = repeat;
    event.modifiers = modifiers;
    Input(event);
}

void HeadlessWindow::KeyUp(uint8_t vk)
{
    modifiers &= uint8_t(~ModifierOf(vk));
    InputEvent event = Event(InputEvent::KeyUp);
    event.vk = vk;
    event.modifiers = modifiers;
    Input(event);
}

void HeadlessWindow::Type(std::string_view utf8)
{
    InputEvent event = Event(InputEvent::Text);
    event.text = std::string(utf8);
    Input(event);
}

void HeadlessWindow::MouseMove(int x, int y)
{
    Input(Event(InputEvent::MouseMove, x, y));
}

void HeadlessWindow::MouseDown(uint8_t button, int x, int y, uint8_t clicks)
{
    InputEvent event = Event(InputEvent::MouseDown, x, y);
    event.button = button;
    event.clicks = clicks;
    Input(event);
}

void HeadlessWindow::MouseUp(uint8_t button, int x, int y)
{
    InputEvent event = Event(InputEvent::MouseUp, x, y);
    event.button = button;
    Input(event);
}

void HeadlessWindow::Wheel(float notches)
{
    InputEvent event = Event(InputEvent::Wheel);
    event.wheel = notches;
    Input(event);
}

void HeadlessWindow::Activate(bool active)
{
    // Sent even when focus already matches, so tests can repeat it.
    Input(Event(active ? InputEvent::FocusGained : InputEvent::FocusLost));
}

void HeadlessWindow::RequestClose()
{
    Input(Event(InputEvent::CloseRequest));
}

void HeadlessWindow::Expose()
{
    Input(Event(InputEvent::Exposed));
}

void HeadlessWindow::PlaceCursor(bool inside, int x, int y)
{
    cursorInside = inside;
    cursorX = x;
    cursorY = y;
}

// ---------------------------------------------------------------- clipboard and cursors

bool HeadlessClipboard::SetUtf8(const std::string& utf8)
{
    // An unavailable clipboard refuses and keeps its old text.
    if (!available)
        return false;
    text = utf8;
    return true;
}

namespace {

HeadlessCursors::Made SizedCursor(bool color, int width, int height, int hotX, int hotY)
{
    HeadlessCursors::Made made;
    made.color = color;
    made.width = width;
    made.height = height;
    made.hotX = hotX;
    made.hotY = hotY;
    return made;
}

} // namespace

CursorId HeadlessCursors::CreateMaskCursor(const uint8_t* andMask, const uint8_t* xorMask, int width, int height,
                                           int hotX, int hotY)
{
    // 0 is returned on failure, the same id SetCursor and DestroyCursor use for none.
    if (!CheckMaskCursor(andMask, xorMask, width, height, hotX, hotY))
        return 0;
    Made made = SizedCursor(false, width, height, hotX, hotY);
    // One bit per pixel: a 32x32 cursor takes 4 * 32 = 128 bytes per mask.
    const size_t bytes = size_t(width / 8) * size_t(height);
    made.andMask.assign(andMask, andMask + bytes);
    made.xorMask.assign(xorMask, xorMask + bytes);
    return Keep(std::move(made));
}

CursorId HeadlessCursors::CreateColorCursor(const uint32_t* pixels, int width, int height, int pitchPixels,
                                            int hotX, int hotY)
{
    if (!CheckColorCursor(pixels, width, height, pitchPixels, hotX, hotY))
        return 0;
    Made made = SizedCursor(true, width, height, hotX, hotY);
    // Only width pixels of each row are kept: with pitch 40 and width 32, the 8 padding pixels of
    // each row are dropped.
    for (int y = 0; y < height; ++y)
        made.pixels.insert(made.pixels.end(), pixels + size_t(y) * size_t(pitchPixels),
                           pixels + size_t(y) * size_t(pitchPixels) + width);
    return Keep(std::move(made));
}

CursorId HeadlessCursors::GetStandardCursor(StandardCursor cursor)
{
    // Each standard cursor is made once; later requests return the same id.
    for (const auto& [id, made] : cursors)
        if (made.isStandard && made.standard == cursor)
            return id;
    Made made;
    made.isStandard = true;
    made.standard = cursor;
    return Keep(std::move(made));
}

CursorId HeadlessCursors::Keep(Made made)
{
    // Ids come from a counter that only goes up, so a destroyed id is not reused.
    cursors[next] = std::move(made);
    return next++;
}

void HeadlessCursors::DestroyCursor(CursorId cursor)
{
    auto it = cursors.find(cursor);
    // Unknown ids and standard cursors are ignored; destroying the current cursor resets it to 0.
    if (it == cursors.end() || it->second.isStandard)
        return;
    cursors.erase(it);
    if (current == cursor)
        current = 0;
}

void HeadlessCursors::SetCursor(CursorId cursor)
{
    ++setCalls;
    // Every call is counted; an unknown id selects 0.
    current = cursors.count(cursor) ? cursor : 0;
}

void HeadlessCursors::WarpCursor(Window& window, int x, int y)
{
    // Warps are recorded for any window, but only a headless one moves its cursor and gets a
    // MouseMove.
    warps.push_back({&window, x, y});
    if (auto* headless = dynamic_cast<HeadlessWindow*>(&window))
        headless->MouseMove(x, y);
}

// ---------------------------------------------------------------- system

std::unique_ptr<Window> HeadlessWindowSystem::CreateMainWindow(const WindowSpec& spec)
{
    // A scripted failure logs a line and is not counted in windowsCreated.
    if (failCreate) {
        OutputDebugString("Window: the main window could not be made\n");
        return nullptr;
    }
    auto window = std::make_unique<HeadlessWindow>(*this, spec);
    mainWindows.push_back(window.get());
    ++windowsCreated;
    return window;
}

HeadlessWindow* HeadlessWindowSystem::MainWindow() const
{
    // The most recently created main window that still exists.
    return mainWindows.empty() ? nullptr : mainWindows.back();
}

void HeadlessWindowSystem::Forget(HeadlessWindow* window)
{
    // Removes every entry for the window.
    std::erase(mainWindows, window);
}

void HeadlessWindowSystem::EndSession()
{
    InputEvent event;
    event.type = InputEvent::SessionEnd;
    Window* target = SessionWindow();
    // Goes to the session window when there is one, else to the latest main window.
    Deliver(event, target ? target : MainWindow());
}

} // namespace Quib
