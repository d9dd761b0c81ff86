/*
 * A popup widget that shows an item's text from the text table and, when the item exists with a
 * "pool" state, flies its picture from the dialog's item placeholder toward the bottom centre of
 * the screen. The constructor sizes the widget to the union of the "back" and "bottom" layers and
 * shifts the layout into widget coordinates. Close starts the flight and shrinks the popup. Update
 * steps the popup and the flight, and once the popup has shrunk to zero and the item has arrived
 * it calls the done delegate once and removes itself. The fly's arrival callback captures this, so
 * the destructor clears it before releasing the fly.
 */
#include "src/game/quest/QstTrashDialog.h"

#include "framework/files/ProcessLog.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/ui/GameAppHost.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstPoolItemFly.h"
#include "src/game/quest/QstScene.h"
#include "src/ui/DarkBack.h"
#include "src/ui/PopupAnimation.h"
#include "src/ui/ScaleButton.h"

#include <algorithm>

namespace Quib {

namespace {

// The state the item must have; it also ends the text key and names the state the fly carries.
constexpr const char* kPoolState = "pool";

// The format with its first "%s" replaced by the argument and "%%" read as
// "%"; other conversions are left as they are, since the format comes from
// the text table.
std::u16string ApplyTextFormat(const std::u16string& format, const std::u16string& argument)
{
    std::u16string out;
    bool substituted = false;
    for (size_t i = 0; i < format.size(); ++i) {
        // A lone '%' at the very end is copied as is, and any "%s" after the first is copied
        // literally. Example: "Put %s here: 100%%" with "key" gives "Put key here: 100%".
        if (format[i] == u'%' && i + 1 < format.size()) {
            if (format[i + 1] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if (format[i + 1] == u's' && !substituted) {
                out += argument;
                substituted = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

} // namespace

std::unique_ptr<PsdPicture> LoadTrashLayout()
{
    return std::make_unique<PsdPicture>("data/gui/closeup_trash/", true);
}

QstTrashDialog::QstTrashDialog(DarkBack* back, const std::string& reference, Delegate onDone,
                               std::unique_ptr<PsdPicture> layoutPicture)
    : layout(layoutPicture ? std::move(layoutPicture) : LoadTrashLayout()), itemReference(reference),
      backdrop(back), doneDelegate(onDone)
{
    layout->SetLayerDrawFlag("dark", false);
    Rect backRect, bottomRect;
    layout->GetLayerRect(backRect, "back", false);
    layout->GetLayerRect(bottomRect, "bottom", false);
    // Example: back (100,50,400,300) and bottom (100,330,400,80) give bounds (100,50,400,360), and
    // the layout is then offset by (-100,-50), so later layer rects are local to the widget.
    const Rect bounds = backRect.Union(bottomRect);
    SetBounds(bounds.x, bounds.y, bounds.width, bounds.height);
    layout->Offset(-bounds.x, -bounds.y);
    layout->GetLayerRect(textRect, "placeholders/text", true);

    // An item without the "pool" state is treated as missing, so no fly is made and the text key
    // falls back to the raw reference.
    QstItem* item = QstScene::GetItemByRef(itemReference);
    if (item && !item->GetState(kPoolState)) {
        QUIB_LOG_ERROR("Trash dialog: item \"%s\" has no state \"%s\"", itemReference, kPoolState);
        item = nullptr;
    } else if (!item) {
        QUIB_LOG_ERROR("Trash dialog: item \"%s\" not found", itemReference);
    }
    Lang& lang = Lang::Instance();
    const std::string fullName = item ? item->GetFullName() : itemReference;
    // The entry [TrashDialog] <full name>_pool is inserted into the [Interface] TrashDialog
    // format.
    text = ApplyTextFormat(lang("Interface", "TrashDialog"), lang("TrashDialog", fullName + "_" + kPoolState));

    Rect itemRect;
    layout->GetLayerRect(itemRect, "placeholders/item", true);
    if (item) {
        // Adding x and y turns the local placeholder centre into the parent's coordinates.
        // Example: x = 100 and itemRect (40,60,80,80) give from.x = 100 + 40 + 40 = 180.
        const TPoint<float> from(float(x + itemRect.x) + float(itemRect.width) / 2.0f,
                                 float(y + itemRect.y) + float(itemRect.height) / 2.0f);
        GameAppHost* app = GetGameAppHost();
        // The target is the horizontal centre, 50 pixels above the bottom edge. Without an app
        // host, the same formula is applied to a 1024 by 768 screen.
        const TPoint<float> to(app ? float(app->AppWidth()) / 2.0f : 512.0f,
                               app ? float(app->AppHeight()) - 50.0f : 718.0f);
        fly = std::make_unique<QstPoolItemFly>(item, kPoolState, from, to, std::string());
        // The callback points at this dialog, which is why the destructor clears it before the fly
        // goes.
        fly->arrivalCallback = [this]() { itemArrived = true; };
    }

    closeButton = AdoptChild(
        CreateDialogScaleButton(*layout, this, "close/close_in", "close/close_ac", std::u16string()));
    AnimatePopupButton(*this, closeButton, progress);
}

QstTrashDialog::~QstTrashDialog()
{
    // Clearing the callback first means the fly cannot reach this dialog through it while the
    // dialog is being destroyed.
    if (fly) {
        fly->arrivalCallback = nullptr;
        fly.reset();
    }
    DetachAllChildren(true, false);
    closeButton = nullptr;
}

void QstTrashDialog::Close()
{
    // The fly advances only from here on, and the dialog cannot finish before Close, because
    // itemArrived is only set by the fly's arrival or by the line below.
    flyStarted = true;
    // Nothing to carry: the item counts as arrived.
    if (!fly)
        itemArrived = true;
    target = 0.0f;
    DismissBackdrop(backdrop);
}

void QstTrashDialog::ButtonDepress(int id)
{
    if (id == 0)
        Close();
}

void QstTrashDialog::Update()
{
    Widget::Update();
    StepPopupProgress(progress, target);
    // Removal needs the popup fully shrunk, closing requested and the item arrived. finished keeps
    // the delegate from running twice, and the return keeps members from being touched after
    // RemoveAndDeleteWidget.
    if (progress == 0.0f && target == 0.0f && itemArrived && !finished) {
        finished = true;
        if (doneDelegate)
            doneDelegate();
        RemoveAndDeleteWidget(this);
        return;
    }
    AnimatePopupButton(*this, closeButton, progress);
    // The flight moves kFlyStep per update, and only after Close.
    if (flyStarted && fly)
        fly->Update(kFlyStep);
    Invalidate();
}

void QstTrashDialog::Draw(Graphics& g)
{
    ApplyPopupTransform(g, progress, width, height);
    layout->DrawAll(g);
    g.font = FONT_TEXT_BOLD;
    g.color = Color(kTextColor);
    g.DrawWrappedText(text, textRect, -1, 0, nullptr);

    if (!fly)
        return;
    // The transform and clip set up for the popup are reset, so the fly is drawn in screen
    // coordinates over the whole destination image rather than inside the dialog.
    g.transX = 0.0f;
    g.transY = 0.0f;
    g.scaleX = g.scaleY = 1.0f;
    g.clipRect = Rect(0, 0, g.destImage ? g.destImage->width : 0, g.destImage ? g.destImage->height : 0);
    g.colorizeImages = true;
    g.color = Color::White;
    const float flight = fly->Progress();
    // The fly fades over the last 30% of its flight. At 0.85 the alpha is 1 - 0.15 / 0.3 = 0.5,
    // and at 1.0 it is 0.
    if (flight > 0.7f)
        g.color = ColorWithAlpha(std::clamp(1.0f - (flight - 0.7f) / 0.3f, 0.0f, 1.0f), Color::White);
    fly->Draw(g);
}

} // namespace Quib
