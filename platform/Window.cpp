/*
 * Binds each Window to its WindowSystem for its whole life, registering at construction and
 * unregistering at destruction, and passes its timers on to that system.
 */
#include "platform/Window.h"

#include "platform/WindowSystem.h"

namespace Quib {

Window::Window(WindowSystem& owner, std::u16string title) : system(owner), title(std::move(title))
{
    system.Register(this);
}

Window::~Window()
{
    system.Unregister(this);
}

bool Window::GetCursorClientPosition(int& x, int& y) const
{
    x = y = 0;
    return false;
}

void Window::GetLastMousePosition(int& x, int& y) const
{
    const uint64_t packed = lastMouse.load(std::memory_order_acquire);
    x = int32_t(uint32_t(packed));
    y = int32_t(uint32_t(packed >> 32));
}

void Window::SetLastMousePosition(int x, int y)
{
    // x fills the low 32 bits and y the high, so one atomic store keeps the pair together; (-1, 2)
    // packs as 0x00000002FFFFFFFF.
    lastMouse.store(uint64_t(uint32_t(x)) | (uint64_t(uint32_t(y)) << 32), std::memory_order_release);
}

void Window::SetTimer(uint32_t id, uint32_t periodMs)
{
    system.SetTimer(this, id, periodMs);
}

bool Window::KillTimer(uint32_t id)
{
    return system.KillTimer(this, id);
}

} // namespace Quib
