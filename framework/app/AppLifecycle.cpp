/*
 * Keeps the run's start time, seed, single-instance lock and exit flags. NotifyFirstCopy and
 * TakeNotifications do nothing until ClaimInstance has made the lock, and ReleaseInstance drops it
 * again.
 */
#include "framework/app/AppLifecycle.h"

#include "framework/files/Random.h"
#include "platform/Clock.h"
#include "platform/SingleInstance.h"
#include "platform/WindowMessages.h"

namespace Quib {

AppLifecycle::AppLifecycle() : loadTime(GetTickCount()) {}

AppLifecycle::~AppLifecycle() = default;

void AppLifecycle::SeedRandom(uint32_t seed)
{
    randomSeed = seed;
    // Both generators take the same seed, so randomSeed alone is enough to restart them.
    MersenneSeed(seed);
    Quib::srand(seed);
}

void AppLifecycle::RunAsScreenSaver()
{
    screenSaverMode = true;
    singleInstance = false;
}

bool AppLifecycle::ClaimInstance(const std::string& productKey)
{
    notifyMessage = RegisterWindowMessage("Notify" + productKey);
    instanceLock = std::make_unique<SingleInstance>(productKey);
    return !instanceLock->AlreadyRunning();
}

void AppLifecycle::NotifyFirstCopy()
{
    if (instanceLock)
        instanceLock->NotifyFirst();
}

int AppLifecycle::TakeNotifications()
{
    return instanceLock ? instanceLock->TakeNotifications() : 0;
}

void AppLifecycle::ReleaseInstance()
{
    instanceLock.reset();
}

bool AppLifecycle::BeginExit()
{
    // A second call returns false, so the exit's work is done only once.
    if (exiting)
        return false;
    exiting = true;
    stepAbort = true;
    return true;
}

} // namespace Quib
