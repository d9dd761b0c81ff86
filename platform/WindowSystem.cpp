#include "platform/WindowSystem.h"

#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Cursors.h"
#include "platform/MessageSink.h"
#include "platform/headless/HeadlessPresenter.h"

#include <algorithm>
#include <atomic>

namespace Quib {

namespace {

// What stands in while no window system is installed: it makes no main
// window and no presenter (each refusal a log line), its clipboard and
// cursors hold nothing, and no input ever comes.
class AbsentClipboard : public Clipboard {
public:
    bool SetUtf8(const std::string&) override { return false; }
    std::string GetUtf8() override { return {}; }
};

class AbsentCursors : public CursorSystem {
public:
    CursorId CreateMaskCursor(const uint8_t*, const uint8_t*, int, int, int, int) override { return 0; }
    CursorId CreateColorCursor(const uint32_t*, int, int, int, int, int) override { return 0; }
    CursorId GetStandardCursor(StandardCursor) override { return 0; }
    void DestroyCursor(CursorId) override {}
    void SetCursor(CursorId) override {}
    CursorId CurrentCursor() const override { return 0; }
    void ShowCursor(bool) override {}
    bool IsCursorShown() const override { return false; }
    void WarpCursor(Window&, int, int) override {}
};

class AbsentWindowSystem : public WindowSystem {
public:
    std::unique_ptr<Window> CreateMainWindow(const WindowSpec&) override
    {
        OutputDebugString("WindowSystem: no window system is installed; no main window is made\n");
        return nullptr;
    }
    ScreenMetrics Screen() override { return ScreenMetrics{}; }
    Clipboard& GetClipboard() override { return clipboard; }
    CursorSystem& Cursors() override { return cursors; }
    void AllowScreenSaver(bool) override {}
    std::unique_ptr<Presenter> CreatePresenter(Window&) override
    {
        OutputDebugString("WindowSystem: no window system is installed; nothing can show frames\n");
        return nullptr;
    }

protected:
    void CollectInput() override {}

private:
    AbsentClipboard clipboard;
    AbsentCursors cursors;
};

// Atomic so that GetWindowSystem reads it on any thread without taking a system's mutex.
constinit std::atomic<WindowSystem*> gWindowSystem{nullptr};
// Set when the absence has been reported, until a system is installed.
constinit std::atomic<bool> gAbsenceReported{false};

} // namespace

WindowSystem& GetWindowSystem()
{
    if (WindowSystem* installed = gWindowSystem.load(std::memory_order_acquire))
        return *installed;
    static AbsentWindowSystem absent;
    // exchange hands back the old flag, so only the first caller after a reset logs, even when
    // threads race.
    if (!gAbsenceReported.exchange(true))
        OutputDebugString("WindowSystem: no window system is installed (the program installs its backend first)\n");
    return absent;
}

WindowSystem* SetWindowSystem(WindowSystem* system)
{
    // Cleared on every install, null included, so that removing a system reports the absence again
    // on the next ask.
    gAbsenceReported = false;
    return gWindowSystem.exchange(system, std::memory_order_acq_rel);
}

WindowSystem::~WindowSystem() = default;

std::unique_ptr<Presenter> WindowSystem::CreatePresenter(Window& window)
{
    const int bits = Screen().bitsPerPixel;
    // 16 bits gives R5G6B5; any other depth keeps the X8R8G8B8 layout with its own bit count, e.g.
    // 24, and a negative depth becomes 0.
    SurfacePixelFormat format = bits == 16 ? SurfacePixelFormat::R5G6B5() : SurfacePixelFormat::X8R8G8B8();
    format.bitCount = uint32_t(std::max(bits, 0));
    return std::make_unique<HeadlessPresenter>(&window, format);
}

std::unique_ptr<Window> WindowSystem::CreateInvisibleWindow(std::u16string title)
{
    // The Window constructor registers itself before this lock is taken. The session role goes to
    // the first invisible window still alive, so after it is destroyed the next one made takes it
    // over.
    auto window = std::make_unique<Window>(*this, std::move(title));
    std::lock_guard lock(mutex);
    if (!sessionWindow)
        sessionWindow = window.get();
    return window;
}

void WindowSystem::Register(Window* window)
{
    std::lock_guard lock(mutex);
    windows.push_back(window);
    translator.ForgetActivation();
}

void WindowSystem::Unregister(Window* window)
{
    std::lock_guard lock(mutex);
    // Every reference goes, so nothing queued, painted or timed can reach the destroyed window
    // later.
    std::erase(windows, window);
    std::erase(needPaint, window);
    std::erase_if(timers, [window](const Timer& timer) { return timer.window == window; });
    std::erase_if(queue, [window](const WindowMessage& message) { return message.window == window; });
    if (sessionWindow == window)
        sessionWindow = nullptr;
}

bool WindowSystem::IsLive(const Window* window) const
{
    std::lock_guard lock(mutex);
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

Window* WindowSystem::SessionWindow() const
{
    std::lock_guard lock(mutex);
    return sessionWindow;
}

void WindowSystem::SetTimer(Window* window, uint32_t id, uint32_t periodMs)
{
    std::lock_guard lock(mutex);
    // Setting an existing id also counts the period afresh from now.
    const uint32_t now = GetTickCount();
    for (Timer& timer : timers) {
        if (timer.window == window && timer.id == id) {
            timer.periodMs = periodMs;
            timer.lastMs = now;
            return;
        }
    }
    timers.push_back({window, id, periodMs, now});
}

bool WindowSystem::KillTimer(Window* window, uint32_t id)
{
    std::lock_guard lock(mutex);
    // erase_if returns how many were removed: false when the window had no timer with that id.
    return std::erase_if(timers, [&](const Timer& timer) { return timer.window == window && timer.id == id; }) > 0;
}

void WindowSystem::Enqueue(const WindowMessage& message)
{
    // Called with the mutex held, by Deliver and PostMessage. Two paints for a window before
    // PeekMessage runs come out as one.
    if (message.message == WM_PAINT) {
        // Paints wait until nothing else does, one per window.
        if (std::find(needPaint.begin(), needPaint.end(), message.window) == needPaint.end())
            needPaint.push_back(message.window);
        return;
    }
    queue.push_back(message);
}

void WindowSystem::Deliver(const InputEvent& event, Window* window)
{
    std::lock_guard lock(mutex);
    if (!window || std::find(windows.begin(), windows.end(), window) == windows.end())
        return;
    // scratch is a member, so it still holds the previous event's messages until cleared.
    scratch.clear();
    translator.Translate(event, window, scratch);
    for (const WindowMessage& message : scratch) {
        // Mouse messages pack signed client coordinates in lParam, x in the low word and y in the
        // high, so a low word of 0xFFFF stores x = -1.
        if (message.message >= WM_MOUSEMOVE && message.message <= WM_MBUTTONDBLCLK)
            window->SetLastMousePosition(LowWordSigned(message.lParam), HighWordSigned(message.lParam));
        Enqueue(message);
    }
}

bool WindowSystem::PostMessage(Window* window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard lock(mutex);
    if (!window || std::find(windows.begin(), windows.end(), window) == windows.end())
        return false;
    Enqueue({window, message, wParam, lParam});
    return true;
}

size_t WindowSystem::QueuedMessageCount() const
{
    std::lock_guard lock(mutex);
    return queue.size();
}

bool WindowSystem::PeekMessage(WindowMessage& message)
{
    std::lock_guard lock(mutex);
    // Input is only pulled when nothing is queued, so posted messages never wait behind a flood of
    // new input.
    if (queue.empty())
        CollectInput();
    if (!queue.empty()) {
        message = queue.front();
        queue.pop_front();
        return true;
    }
    if (!needPaint.empty()) {
        message = {needPaint.front(), WM_PAINT, 0, 0};
        needPaint.erase(needPaint.begin());
        return true;
    }
    if (!timers.empty()) {
        // Round robin, so that a short timer cannot starve the others.
        const uint32_t now = GetTickCount();
        for (size_t n = 0; n < timers.size(); ++n) {
            Timer& timer = timers[(nextTimer + n) % timers.size()];
            // Unsigned subtraction stays right across the tick counter's wrap: lastMs 0xFFFFFF00
            // and now 0x100 give 512.
            if (now - timer.lastMs >= timer.periodMs) {
                timer.lastMs = now;
                message = {timer.window, WM_TIMER, timer.id, 0};
                // The search next starts one past the timer that fired: with 3 timers, nextTimer 1
                // and the timer at index 2 due (n = 1), nextTimer becomes 0. The modulo also copes
                // with nextTimer left past the end after timers were removed.
                nextTimer = (nextTimer + n + 1) % timers.size();
                return true;
            }
        }
    }
    return false;
}

LPARAM WindowSystem::DispatchMessage(const WindowMessage& message)
{
    // A message taken by PeekMessage can outlive its window before it is dispatched.
    if (!IsLive(message.window))
        return 0;
    if (WindowProcedure* procedure = message.window->Procedure())
        return procedure->WindowProc(*message.window, message.message, message.wParam, message.lParam);
    return DefWindowProc(*message.window, message.message, message.wParam, message.lParam);
}

LPARAM WindowSystem::DefWindowProc(Window& window, uint32_t message, WPARAM wParam, LPARAM)
{
    if (message == WM_SYSKEYDOWN && wParam == VK_F4)
        PostMessage(&window, WM_CLOSE);
    return 0;
}

} // namespace Quib
