/*
 * Steps a popup's appear progress each update; Close lowers the target and dismisses the backdrop.
 */
#include "src/screens/PopupAppear.h"

#include "src/ui/DarkBack.h"
#include "src/ui/PopupAnimation.h"

namespace Quib {

bool PopupAppear::Update(Widget& popup)
{
    return StepPopupOrRemove(popup, progress, target);
}

void PopupAppear::Close()
{
    target = 0.0f;
    DismissBackdrop(darkBack);
}

} // namespace Quib
