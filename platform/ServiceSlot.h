#pragma once
#include <atomic>

namespace Quib {

// A process-wide service that a test or a backend may put in place; while
// none is, a Fallback made on first use serves.
template <class Service, class Fallback>
class ServiceSlot {
public:
    Service& Get()
    {
        static Fallback fallback;
        Service* installed = current.load(std::memory_order_acquire);
        return installed ? *installed : fallback;
    }
    // nullptr goes back to the fallback.
    void Set(Service* service) { current.store(service, std::memory_order_release); }

private:
    std::atomic<Service*> current{nullptr};
};

} // namespace Quib
