/*
 * A fading tutorial hint drawn at a step's centre with an optional arrow, built from a shared
 * frame layout. The constructor centres the "_back" image on the step's centre, grows the widget
 * to include the arrow, and shifts background, arrow, text and close button into widget
 * coordinates. Update fades the box in. Once closing is set by StartClosing, a timeout, a click
 * with hideByClick, the close button or the tutorial being switched off, Update fades it out,
 * calls the close delegate once and removes the box.
 */
#include "src/game/quest/QstTutorialBox.h"

#include "framework/files/FloatTransformer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/GameResources.h"
#include "src/Lang.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstPixelAlpha.h"
#include "src/game/quest/QstTutor.h"
#include "src/game/quest/QstTutorStep.h"
#include "src/ui/PopupAnimation.h"
#include "src/ui/ScaleButton.h"

#include <algorithm>

namespace Quib {

QstTutorialBox::QstTutorialBox(CloseDelegate onClose, PsdPicture* layout, const QstTutorStep& step)
    : closeDelegate(std::move(onClose))
{
    zOrder = kZOrder;
    hideByClick = step.hideByClick;
    // A timeout of 0 means the box never closes by time.
    if (step.timeOut != 0.0f) {
        hasTimeOut = true;
        timeOut = step.timeOut;
    }
    textKey = step.textKey;
    text = Lang::Instance()("Tutorial", textKey);

    Rect backRect;
    std::unique_ptr<ScaleButton> button;
    if (layout) {
        if (PsdPictureLayer* backLayer = layout->FindLayer("_back")) {
            background = backLayer->image;
            layout->GetLayerRect(backRect, "_back", false);
        }
        Rect r;
        if (layout->GetLayerRect(r, "text", false))
            textRect = Rect(r.x - backRect.x, r.y - backRect.y, r.width, r.height);
        button = CreateScaleButton(*layout, 0, "close/close_in", "close/close_ac", this,
                                   Lang::Instance()("Tutorial", "CloseButton"), Color(0xff2b0e00u));
    }
    // Example: centre (400,300) and back 200 by 100 place the background at (300,250).
    backgroundX = step.centerX - backRect.width / 2;
    backgroundY = step.centerY - backRect.height / 2;
    arrow = step.arrow;
    arrowX = step.arrowX;
    arrowY = step.arrowY;

    Rect area(backgroundX, backgroundY, backRect.width, backRect.height);
    // Example: an arrow at (250,240), 40 by 40, with that background gives area (250,240,250,110).
    // Background then becomes (50,10) and the arrow (0,0).
    if (arrow)
        area = area.Union(Rect(arrowX, arrowY, arrow->width, arrow->height));
    SetBounds(area.x, area.y, area.width, area.height);
    backgroundX -= area.x;
    backgroundY -= area.y;
    arrowX -= area.x;
    arrowY -= area.y;
    textRect.x += backgroundX;
    textRect.y += backgroundY;
    if (button) {
        // From the layout's place relative to "_back" to the box's.
        const int dx = backgroundX - backRect.x, dy = backgroundY - backRect.y;
        button->MoveTo(button->x + dx, button->y + dy);
        button->homeX += dx;
        button->homeY += dy;
        // The button starts transparent, and Update gives it the box's alpha each frame.
        button->color = Color(255, 255, 255, 0);
        closeButton = AdoptChild(std::move(button));
    }
}

QstTutorialBox::~QstTutorialBox()
{
    DetachAllChildren(true, false);
    closeButton = nullptr;
}

void QstTutorialBox::RefreshTexts()
{
    text = Lang::Instance()("Tutorial", textKey);
    if (closeButton)
        closeButton->label = Lang::Instance()("Tutorial", "CloseButton");
}

void QstTutorialBox::StartClosing()
{
    closing = true;
}

void QstTutorialBox::Update()
{
    Widget::Update();
    // Switching the tutorial off anywhere closes every box on its next update.
    if (!IsPlayerTutorialOn())
        closing = true;
    if (ApproachFloat(alpha, kFadeStep, closing ? 0.0f : 1.0f) && closing && !removed) {
        removed = true;
        // The delegate runs before removal, so the tutor can clear its pointer while the box still
        // exists.
        if (closeDelegate)
            closeDelegate(this);
        RemoveAndDeleteWidget(this);
        return;
    }
    if (closeButton)
        closeButton->color = ColorWithAlpha(alpha, Color::White);
    if (hasTimeOut) {
        timeOut -= kTimeStep;
        // Half a step of slack absorbs the rounding of the steps taken.
        if (timeOut <= kTimeStep * 0.5f) {
            timeOut = 0.0f;
            hasTimeOut = false;
            closing = true;
        }
    }
    Invalidate();
}

void QstTutorialBox::Draw(Graphics& g)
{
    g.colorizeImages = true;
    g.color = ColorWithAlpha(alpha, Color::White);
    // The background is drawn after the arrow, so it covers any overlap.
    if (arrow)
        g.DrawImageAt(arrow.get(), arrowX, arrowY);
    if (background)
        g.DrawImageAt(background, backgroundX, backgroundY);
    g.font = FONT_TEXT;
    g.color = ColorWithAlpha(alpha, Color(255, 243, 152));
    g.DrawWrappedText(text, textRect, -1, -1, nullptr);
}

void QstTutorialBox::OnMouseDownButton(int px, int py, int button, int count)
{
    Widget::OnMouseDownButton(px, py, button, count);
    if (hideByClick)
        closing = true;
}

bool QstTutorialBox::AcceptsPoint(int px, int py)
{
    // Only background pixels with alpha above 0x0a accept the point. The arrow and transparent
    // areas do not.
    return PictureAlphaAt(background, px - backgroundX, py - backgroundY) > 0x0a;
}

void QstTutorialBox::ButtonDepress(int)
{
    // The close button switches the player's tutorial off, which makes every other box close
    // through Update as well.
    SetPlayerTutorialOn(false);
    closing = true;
}

} // namespace Quib
