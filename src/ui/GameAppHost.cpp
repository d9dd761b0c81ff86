/*
 * Stores the single running GameAppHost in a file-local pointer, which stays null until one is
 * installed.
 */
#include "src/ui/GameAppHost.h"

namespace Quib {

namespace {

GameAppHost* gAppHost = nullptr;

} // namespace

GameAppHost* GetGameAppHost()
{
    return gAppHost;
}

void SetGameAppHost(GameAppHost* host)
{
    gAppHost = host;
}

} // namespace Quib
