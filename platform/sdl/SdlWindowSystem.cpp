/*
 * Puts the program's windows, cursors and clipboard on SDL's video subsystem and turns SDL events
 * into the program's input events. Create sets hints and starts the video subsystem;
 * CreateMainWindow wraps each SDL window in an SdlWindow listed in mainWindows, and only listed
 * windows get an SdlPresenter. An SdlWindow leaves the list and has its presenter's renderer
 * released before SDL destroys the window. CollectInput drains SDL's queue through Convert, which
 * finds the target window by SDL window id. Cursors are kept under integer ids, and on headless
 * drivers only the ids are recorded, with no SDL cursor calls.
 */
#include "platform/sdl/SdlWindowSystem.h"

#include "platform/MessageSink.h"
#include "platform/TextCodecs.h"
#include "platform/sdl/SdlEventTranslator.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace Quib {

namespace {

// Appends SDL's last error, so it is called right after the failing SDL call, before another SDL
// call can replace that text.
void LogSdlFailure(const std::string& what)
{
    OutputDebugString(what + ": " + SDL_GetError() + "\n");
}

} // namespace

// ---------------------------------------------------------------- window

SdlWindow::SdlWindow(SdlWindowSystem& system, const WindowSpec& spec, SDL_Window* window)
    : Window(system, spec.title), sdl(system), window(window), mode(spec.mode)
{
}

// Leaving the list first means Convert no longer routes events here; the renderer is released
// while its SDL window still exists.
SdlWindow::~SdlWindow()
{
    sdl.Forget(this);
    // A renderer must not outlive its window.
    if (presenter)
        presenter->ReleaseRenderer();
    SDL_DestroyWindow(window);
}

void SdlWindow::SetTitle(std::u16string title)
{
    SDL_SetWindowTitle(window, Utf16ToUtf8(title).c_str());
    Window::SetTitle(std::move(title));
}

// The flags are read before any change, so ShowNormal restores only a window that was minimised or
// maximised when called.
void SdlWindow::Show(ShowCommand command)
{
    const Uint32 flags = SDL_GetWindowFlags(window);
    switch (command) {
    case ShowCommand::Hide: SDL_HideWindow(window); break;
    case ShowCommand::Show:
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        break;
    case ShowCommand::ShowNormal:
        SDL_ShowWindow(window);
        if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
            SDL_RestoreWindow(window);
        SDL_RaiseWindow(window);
        break;
    case ShowCommand::ShowNoActivate:
        // The hint is on only around this one show, then set to "0" rather than to whatever it
        // held before.
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
        SDL_ShowWindow(window);
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
        break;
    case ShowCommand::Minimise: SDL_MinimizeWindow(window); break;
    case ShowCommand::Maximise: SDL_MaximizeWindow(window); break;
    case ShowCommand::Restore: SDL_RestoreWindow(window); break;
    }
}

void SdlWindow::SetForeground()
{
    SDL_RaiseWindow(window);
}

// The checks go in order of priority: a hidden window reports Hidden even when it is also
// minimised or maximised.
ShowState SdlWindow::State() const
{
    const Uint32 flags = SDL_GetWindowFlags(window);
    if (flags & SDL_WINDOW_HIDDEN)
        return ShowState::Hidden;
    if (flags & SDL_WINDOW_MINIMIZED)
        return ShowState::Minimised;
    if (flags & SDL_WINDOW_MAXIMIZED)
        return ShowState::Maximised;
    return ShowState::Normal;
}

bool SdlWindow::IsActive() const
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SdlWindow::GetClientSize(int& width, int& height) const
{
    SDL_GetWindowSize(window, &width, &height);
}

void SdlWindow::GetPosition(int& x, int& y) const
{
    SDL_GetWindowPosition(window, &x, &y);
}

void SdlWindow::Move(int x, int y)
{
    SDL_SetWindowPosition(window, x, y);
}

FrameBorders SdlWindow::Borders() const
{
    FrameBorders borders;
    // SDL returns nonzero when it cannot tell the borders; any sides it may have written are then
    // dropped, so the result is all zero.
    if (SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0)
        borders = {};
    return borders;
}

void SdlWindow::SetCapture(bool capture)
{
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

bool SdlWindow::IsUnderCursor() const
{
    return SDL_GetMouseFocus() == window;
}

// Always returns true. Outside the mouse focus the position is the global one less the window's
// position, e.g. global 500,300 with the window at 100,50 gives 400,250; it can be negative or
// beyond the client size.
bool SdlWindow::GetCursorClientPosition(int& x, int& y) const
{
    if (SDL_GetMouseFocus() == window) {
        SDL_GetMouseState(&x, &y);
        return true;
    }
    int left = 0, top = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_GetWindowPosition(window, &left, &top);
    x -= left;
    y -= top;
    return true;
}

// ---------------------------------------------------------------- clipboard

bool SdlClipboard::SetUtf8(const std::string& utf8)
{
    // SDL_SetClipboardText returns 0 on success.
    if (SDL_SetClipboardText(utf8.c_str()) != 0) {
        LogSdlFailure("Clipboard: the text could not be put there");
        return false;
    }
    return true;
}

std::string SdlClipboard::GetUtf8()
{
    // An empty string both when there is no text and when SDL returns null; SDL's copy is taken
    // into the result before it is freed with SDL_free.
    if (!SDL_HasClipboardText())
        return {};
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

// ---------------------------------------------------------------- cursors

SdlCursors::~SdlCursors()
{
    ReleaseAll();
}

// Only owned cursors are freed, since SDL's default cursor is borrowed. The standard slots and
// current are cleared too, so GetStandardCursor makes them again afterwards.
void SdlCursors::ReleaseAll()
{
    for (auto& [id, entry] : cursors)
        if (entry.owned)
            SDL_FreeCursor(entry.cursor);
    cursors.clear();
    std::fill(std::begin(standard), std::end(standard), 0);
    current = 0;
}

// Ids come from a counter that only grows, so an id is never given to two cursors.
CursorId SdlCursors::Keep(SDL_Cursor* cursor, bool standard, bool owned)
{
    cursors[next] = {cursor, standard, owned};
    return next++;
}

CursorId SdlCursors::CreateMaskCursor(const uint8_t* andMask, const uint8_t* xorMask, int width, int height,
                                      int hotX, int hotY)
{
    // Returns 0 on any failure. In record-only mode a null entry is kept so the id still works
    // with SetCursor and DestroyCursor.
    if (!CheckMaskCursor(andMask, xorMask, width, height, hotX, hotY))
        return 0;
    if (recordOnly)
        return Keep(nullptr, false, false);
    // Each SDL mask holds one bit per pixel, width/8 bytes per row: a 32x32 cursor takes 4 * 32 =
    // 128 bytes in each of data and mask.
    const size_t bytes = size_t(width / 8) * size_t(height);
    std::vector<uint8_t> data(bytes), mask(bytes);
    MasksToSdlForm(andMask, xorMask, bytes, data.data(), mask.data());
    SDL_Cursor* cursor = SDL_CreateCursor(data.data(), mask.data(), width, height, hotX, hotY);
    if (!cursor) {
        LogSdlFailure("Cursor: no monochrome cursor");
        return 0;
    }
    return Keep(cursor, false, true);
}

CursorId SdlCursors::CreateColorCursor(const uint32_t* pixels, int width, int height, int pitchPixels, int hotX,
                                       int hotY)
{
    if (!CheckColorCursor(pixels, width, height, pitchPixels, hotX, hotY))
        return 0;
    if (recordOnly)
        return Keep(nullptr, false, false);
    // SDL reads the pixels while making the cursor and keeps none of them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                              pitchPixels * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        LogSdlFailure("Cursor: no colour cursor");
        return 0;
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    if (!cursor) {
        LogSdlFailure("Cursor: no colour cursor");
        return 0;
    }
    return Keep(cursor, false, true);
}

CursorId SdlCursors::GetStandardCursor(StandardCursor which)
{
    const size_t index = size_t(which);
    if (index >= std::size(standard))
        return 0;
    // Each standard cursor is made once and cached by index until ReleaseAll.
    if (standard[index])
        return standard[index];
    if (recordOnly)
        return standard[index] = Keep(nullptr, true, false);
    // Indexed by the StandardCursor value, so the order of this table follows that enumeration's.
    static constexpr SDL_SystemCursor kSystem[] = {
        SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_WAIT,
        SDL_SYSTEM_CURSOR_NO,     SDL_SYSTEM_CURSOR_SIZEALL,  SDL_SYSTEM_CURSOR_SIZENESW,
        SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZEWE,
    };
    SDL_Cursor* cursor = SDL_CreateSystemCursor(kSystem[index]);
    bool owned = true;
    if (!cursor) {
        // Drivers without system cursors have at least their default one.
        cursor = SDL_GetDefaultCursor();
        owned = false;
    }
    if (!cursor)
        return 0;
    standard[index] = Keep(cursor, true, owned);
    return standard[index];
}

void SdlCursors::DestroyCursor(CursorId id)
{
    auto it = cursors.find(id);
    // Unknown ids and standard cursors are ignored; standard ones stay cached for the life of the
    // set.
    if (it == cursors.end() || it->second.standard)
        return;
    // The cursor is hidden before it is freed, so SDL is never left holding a freed cursor as its
    // current one.
    if (current == id) {
        current = 0;
        Apply();
    }
    if (it->second.owned)
        SDL_FreeCursor(it->second.cursor);
    cursors.erase(it);
}

void SdlCursors::SetCursor(CursorId id)
{
    // An unknown id becomes 0, which hides the cursor.
    current = cursors.count(id) ? id : 0;
    Apply();
}

void SdlCursors::ShowCursor(bool show)
{
    shown = show;
    Apply();
}

void SdlCursors::Apply()
{
    if (recordOnly)
        return;
    // The cursor shows only with both a current id and the shown flag; either missing hides it.
    if (current && shown) {
        SDL_SetCursor(cursors[current].cursor);
        SDL_ShowCursor(SDL_ENABLE);
    } else {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

void SdlCursors::WarpCursor(Window& window, int x, int y)
{
    if (recordOnly)
        return;
    // A window with no native handle is ignored.
    if (auto* native = static_cast<SDL_Window*>(window.NativeHandle()))
        SDL_WarpMouseInWindow(native, x, y);
}

// ---------------------------------------------------------------- system

std::unique_ptr<SdlWindowSystem> SdlWindowSystem::Create()
{
    // Closing the window is the program's decision, not SDL's.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogSdlFailure("Window: no video");
        return nullptr;
    }
    // Where the window system has surfaces of its own (X11 shared memory,
    // the offscreen driver's memory), a window's surface is one of them,
    // not a texture of a GPU renderer: presenters use it where the
    // renderer draws on the processor, which such a texture would too. The
    // environment's setting stands.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "offscreen") == 0))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The constructor is private, so the object is made with new here rather than with
    // make_unique.
    return std::unique_ptr<SdlWindowSystem>(new SdlWindowSystem());
}

SdlWindowSystem::SdlWindowSystem()
{
    // Headless drivers have no pointer to show, so cursors only record ids there.
    cursors.SetRecordOnly(IsHeadlessDriver());
}

SdlWindowSystem::~SdlWindowSystem()
{
    // Cursors are freed while the video subsystem still runs.
    cursors.ReleaseAll();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char* SdlWindowSystem::DriverName() const
{
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

bool SdlWindowSystem::IsHeadlessDriver() const
{
    const std::string name = DriverName();
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

std::unique_ptr<Window> SdlWindowSystem::CreateMainWindow(const WindowSpec& spec)
{
    // A full-screen window takes the desktop mode, with no mode switch.
    Uint32 flags = spec.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (spec.mode == WindowMode::FullScreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int x = spec.x == WindowSpec::kAnyPosition ? int(SDL_WINDOWPOS_UNDEFINED) : spec.x;
    int y = spec.y == WindowSpec::kAnyPosition ? int(SDL_WINDOWPOS_UNDEFINED) : spec.y;
    // Sizes below 1 become 1; a spec width of 0 gives a 1-pixel-wide window.
    int width = std::max(1, spec.width), height = std::max(1, spec.height);
    SDL_Rect desktop{};
    if (spec.mode == WindowMode::FullScreen && SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.w > 0 &&
        desktop.h > 0) {
        // Made as large as the desktop, so that it covers it even where no
        // window manager applies the full-screen state.
        x = desktop.x;
        y = desktop.y;
        width = desktop.w;
        height = desktop.h;
    }
    SDL_Window* native = SDL_CreateWindow(Utf16ToUtf8(spec.title).c_str(), x, y, width, height, flags);
    if (!native) {
        LogSdlFailure("Window: the main window could not be made");
        return nullptr;
    }
    std::unique_ptr<SdlWindow> window(new SdlWindow(*this, spec, native));
    mainWindows.push_back(window.get());
    return window;
}

std::unique_ptr<Presenter> SdlWindowSystem::CreatePresenter(Window& window)
{
    auto* sdl = dynamic_cast<SdlWindow*>(&window);
    // Only windows this system made and still lists get an SDL presenter; any other window gets
    // the base class's.
    if (!sdl || std::find(mainWindows.begin(), mainWindows.end(), sdl) == mainWindows.end())
        return WindowSystem::CreatePresenter(window);
    return SdlPresenter::Create(*sdl, softwareRendering, deviceFactory);
}

void SdlWindowSystem::Forget(SdlWindow* window)
{
    // Removes every occurrence of the pointer.
    std::erase(mainWindows, window);
}

SdlWindow* SdlWindowSystem::MainWindow() const
{
    // The most recently made window still alive, or null when there is none.
    return mainWindows.empty() ? nullptr : mainWindows.back();
}

ScreenMetrics SdlWindowSystem::Screen()
{
    ScreenMetrics metrics;
    int display = 0;
    // SDL_GetWindowDisplayIndex is negative on failure; that falls back to display 0.
    if (SdlWindow* window = MainWindow())
        display = std::max(0, SDL_GetWindowDisplayIndex(window->Sdl()));
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) {
        LogSdlFailure("Window: no desktop mode");
        // On failure the metrics keep their default values.
        return metrics;
    }
    metrics.width = mode.w;
    metrics.height = mode.h;
    metrics.refreshRate = mode.refresh_rate;
    // SDL counts 24 bits for 32-bit pixels without alpha; the memory holds 32.
    metrics.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) * 8;
    // Formats that report no bytes per pixel are counted as 32 bits.
    if (metrics.bitsPerPixel == 0)
        metrics.bitsPerPixel = 32;
    SDL_Rect bounds{};
    // workArea is left, top, right, bottom: usable bounds x 0, y 0, w 1920, h 1040 give {0, 0,
    // 1920, 1040}.
    if (SDL_GetDisplayUsableBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
        metrics.workArea = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    else
        metrics.workArea = {0, 0, mode.w, mode.h};
    return metrics;
}

void SdlWindowSystem::AllowScreenSaver(bool allow)
{
    if (allow)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

void SdlWindowSystem::Convert(const SDL_Event& event)
{
    InputEvent input;
    if (!SdlEventToInput(event, input))
        return;
    Window* target = nullptr;
    // An event naming a window goes only to that window and is dropped when no listed window has
    // the id; SessionEnd without a window goes to the session window, else the main window;
    // anything else goes to the main window.
    if (const uint32_t id = SdlEventWindowId(event)) {
        for (SdlWindow* window : mainWindows)
            if (SDL_GetWindowID(window->Sdl()) == id)
                target = window;
        if (!target)
            return; // a window that is gone
    } else if (input.type == InputEvent::SessionEnd) {
        target = SessionWindow();
        if (!target)
            target = MainWindow();
    } else {
        target = MainWindow();
    }
    // A display change carries the new screen size in x and y.
    if (input.type == InputEvent::DisplayChanged) {
        const ScreenMetrics screen = Screen();
        input.x = screen.width;
        input.y = screen.height;
    }
    if (target)
        Deliver(input, target);
}

namespace {

std::atomic<bool> gQuitAsked{false};
// A lock-free atomic is the one kind of shared state a signal handler may store to, which
// AskQuitFromSignal needs.
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

void SdlWindowSystem::AskQuitFromSignal()
{
    // Only the flag is set here; the quit event is made later, in CollectInput, outside the signal
    // handler.
    gQuitAsked.store(true);
}

void SdlWindowSystem::CollectInput()
{
    // Pumping first moves pending window-system events into SDL's queue.
    SDL_PumpEvents();
    // exchange clears the flag, so each request adds one SDL_QUIT, and that event is handled in
    // the loop below on this same call.
    if (gQuitAsked.exchange(false)) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    SDL_Event event;
    // SDL_GETEVENT removes each event it returns; the loop ends when the queue holds no event of
    // any type.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        Convert(event);
}

} // namespace Quib
