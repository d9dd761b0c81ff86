/*
 * Checks that a layout has a layer. When it does not, logs the lack and, unless an exit is already
 * under way, shows the fatal error box and ends the program.
 */
#include "src/ui/RequiredLayer.h"

#include "framework/app/AppLifecycle.h"
#include "framework/app/QuibAppBase.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "src/PsdPicture.h"
#include "src/ui/GameAppHost.h"

namespace Quib {

bool RequireLayoutLayer(const PsdPicture& layout, const std::string& name)
{
    if (layout.FindLayer(name))
        return true;
    QUIB_LOG_ERROR("Layered picture \"%s\" has no layer \"%s\": the screen cannot be built", layout.FilePath(),
                   name);
    GameAppHost* host = GetGameAppHost();
    if (!host)
        return false;
    QuibAppBase& app = host->Base();
    // An exit already under way shows no further box.
    if (app.Lifecycle().Exiting())
        return false;
    app.ShowFatalErrorA(StrFormat("Image resource not found: %s in File '%s'", name, layout.FilePath()));
    app.FatalExit(kFatalExitCode);
    // Marked as exiting, so later misses return false without another box.
    app.Lifecycle().SetExiting(true);
    return false;
}

} // namespace Quib
