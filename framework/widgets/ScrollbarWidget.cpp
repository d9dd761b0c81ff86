/*
 * Keeps a scroll value within 0 .. max value minus page size and maps it to a thumb drawn between
 * two arrow buttons. Direct changes go through SetValue, which clamps with ClampQuietly and then
 * tells the listener. ClampQuietly also enables the bar and buttons, and shows or hides them,
 * according to whether there is anything to scroll. SetMaxValue and SetPageSize tell the listener
 * only when clamping moved the value. A press beside the thumb steps a page and sets heldPart,
 * which Update repeats while the mouse stays on that side. Dragging the thumb turns its pixel
 * offset back into a value, and the arrow buttons step by one through ButtonPress and
 * ButtonHeldTick.
 */
#include "framework/widgets/ScrollbarWidget.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/ScrollbuttonWidget.h"

namespace Quib {

namespace {

// The ids given to the two arrow buttons, which come back as buttonId in ButtonPress and
// ButtonHeldTick.
enum : int { BUTTON_BACK = 0, BUTTON_FORWARD = 1 };
// The values heldPart takes.
enum : int { HELD_NONE = 0, HELD_BEFORE = 1, HELD_AFTER = 2 };
// Colour table indices: the plain track, and the side of the track that is being held down.
enum : int { COLOR_TRACK = 0, COLOR_HELD = 1 };

// Frames before a held part or arrow starts repeating, and where the
// counter goes back to after each repeat.
constexpr int kRepeatDelay = 25;
// After the first page repeat at 25 frames the counter drops to 20, so later repeats come every 5
// frames.
constexpr int kPageRepeatRestart = 20;
// The counter drops to 24 after the first arrow repeat, so later repeats come on every tick.
constexpr int kArrowRepeatRestart = 24;

} // namespace

// upPart and downPart copy the button pointers, so DetachChild can still recognise the buttons
// after upButton or downButton has been cleared.
ScrollbarWidget::ScrollbarWidget(ScrollListener* scrollListener)
    : upButton(new ScrollbuttonWidget(BUTTON_BACK, this)), downButton(new ScrollbuttonWidget(BUTTON_FORWARD, this)),
      listener(scrollListener), upPart(upButton), downPart(downButton)
{
    disabled = true;
    upButton->disabled = true;
    downButton->disabled = true;
    AttachChild(upButton);
    AttachChild(downButton);
    SetColor(COLOR_TRACK, Color(232, 232, 232));
    SetColor(COLOR_HELD, Color(48, 48, 48));
}

ScrollbarWidget::~ScrollbarWidget()
{
    // Each deletion detaches the button, which clears its pointer.
    delete upButton;
    delete downButton;
}

// Only a widget that really was a child clears its pointer; the bar then stops owning it, and the
// destructor does not delete it a second time.
void ScrollbarWidget::DetachChild(Widget* widget)
{
    const bool wasChild = ContainsChild(widget);
    Widget::DetachChild(widget);
    if (!wasChild)
        return;
    if (widget == upPart)
        upButton = nullptr;
    if (widget == downPart)
        downButton = nullptr;
}

// The buttons are laid out square, so the up button's width is each end's length along the bar;
// once it is taken out, the track spans the whole bar.
int ScrollbarWidget::ButtonLength() const
{
    return upButton ? upButton->width : 0;
}

void ScrollbarWidget::Notify()
{
    if (listener)
        listener->OnScroll(id, value);
}

// Turning this off leaves the current visibility as it is.
void ScrollbarWidget::SetInvisibleWhenUnused(bool invisible)
{
    invisibleWhenUnused = invisible;
    if (invisible) {
        SetVisible(false);
        for (ScrollbuttonWidget* button : {upButton, downButton})
            if (button)
                button->SetVisible(false);
    }
}

// Unlike SetValue, the listener hears of this only if the value had to move.
void ScrollbarWidget::SetMaxValue(double newMax)
{
    maxValue = newMax;
    ClampValue();
    Invalidate();
}

void ScrollbarWidget::SetPageSize(double newPageSize)
{
    pageSize = newPageSize;
    ClampValue();
    Invalidate();
}

// Tells the listener even when the clamped value equals the old one.
void ScrollbarWidget::SetValue(double newValue)
{
    value = newValue;
    ClampQuietly();
    Notify();
    Invalidate();
}

// The buttons keep their bounds until ResizeScrollbar lays them out again.
void ScrollbarWidget::SetHorizontal(bool isHorizontal)
{
    horizontal = isHorizontal;
    for (ScrollbuttonWidget* button : {upButton, downButton})
        if (button)
            button->horizontal = isHorizontal;
}

// Example: a vertical bar 16 by 200 puts 16x16 buttons at y 0 and y 184, which leaves a track of
// 168.
void ScrollbarWidget::ResizeScrollbar(int newX, int newY, int newWidth, int newHeight)
{
    SetBounds(newX, newY, newWidth, newHeight);
    const int side = horizontal ? newHeight : newWidth;
    if (upButton)
        upButton->SetBounds(0, 0, side, side);
    if (downButton) {
        if (horizontal)
            downButton->SetBounds(newWidth - side, 0, side, side);
        else
            downButton->SetBounds(0, newHeight - side, side, side);
    }
}

// Example: with max 100 and page 20, a value of 79 counts as at the end and 78.9 does not.
bool ScrollbarWidget::AtEnd()
{
    return maxValue - pageSize - value <= 1.0;
}

void ScrollbarWidget::ScrollToEnd()
{
    SetValue(maxValue - pageSize);
}

int ScrollbarWidget::TrackLength()
{
    return (horizontal ? width : height) - 2 * ButtonLength();
}

// Example: track 168, page 20, max 100 gives 168 * 0.2 = 33.6, rounded to 34. Sizes below 8 become
// 8, and the size is 0 when everything fits, so Draw shows no thumb.
int ScrollbarWidget::ThumbSize()
{
    if (maxValue <= pageSize)
        return 0;
    if (fixedThumb)
        return horizontal ? height : width;
    const int size = int(TrackLength() * pageSize / maxValue + 0.5);
    return size < 8 ? 8 : size;
}

// Spreads the value over the free room past the back button. Example: room 168 - 34 = 134 and
// value 40 of 80 give 67, plus 16, so the thumb starts at 83.
int ScrollbarWidget::ThumbPosition()
{
    if (maxValue <= pageSize)
        return ButtonLength();
    return int((TrackLength() - ThumbSize()) * value / (maxValue - pageSize) + 0.5) + ButtonLength();
}

// The upper limit comes first, so when the page exceeds the max the negative limit is raised to 0.
// Example: max 10 and page 20 turn -10 into 0.
bool ScrollbarWidget::ClampQuietly()
{
    const double old = value;
    if (value > maxValue - pageSize)
        value = maxValue - pageSize;
    // Also catches NaN, which no comparison above moves.
    if (!(value >= 0.0))
        value = 0.0;

    const bool usable = maxValue > pageSize;
    SetDisabled(!usable);
    for (ScrollbuttonWidget* button : {upButton, downButton})
        if (button)
            button->SetDisabled(!usable);
    if (invisibleWhenUnused) {
        SetVisible(usable);
        for (ScrollbuttonWidget* button : {upButton, downButton})
            if (button)
                button->SetVisible(usable);
    }
    return value != old;
}

void ScrollbarWidget::ClampValue()
{
    if (ClampQuietly())
        Notify();
}

// The inverse of ThumbPosition. Example: position 83 gives (83 - 16) * 80 / 134 = 40.
void ScrollbarWidget::SetValueFromThumbPos(int position)
{
    // A thumb that fills its track (or a bar with nothing to scroll) has no
    // position to take a value from.
    const int room = TrackLength() - ThumbSize();
    if (room <= 0 || maxValue <= pageSize)
        return;
    SetValue(double(position - ButtonLength()) * (maxValue - pageSize) / double(room));
}

// Only the coordinate along the bar counts.
int ScrollbarWidget::HitTest(int px, int py)
{
    const int along = horizontal ? px : py;
    const int position = ThumbPosition();
    if (along < position)
        return -1;
    if (along >= position + ThumbSize())
        return 1;
    return 0;
}

// Any button works. The press point is stored even while the bar is disabled, because Update
// hit-tests the latest mouse position.
void ScrollbarWidget::OnMouseDownButton(int px, int py, int /*button*/, int /*count*/)
{
    if (!disabled) {
        switch (HitTest(px, py)) {
        case -1:
            SetValue(value - pageSize);
            heldPart = HELD_BEFORE;
            repeatCounter = 0;
            break;
        case 1:
            SetValue(value + pageSize);
            heldPart = HELD_AFTER;
            repeatCounter = 0;
            break;
        default:
            dragging = true;
            dragStartThumbPos = ThumbPosition();
            dragStartX = px;
            dragStartY = py;
            break;
        }
    }
    lastMouseX = px;
    lastMouseY = py;
}

// The thumb follows the mouse's travel since the press, so the point where it was grabbed stays
// under the mouse.
void ScrollbarWidget::OnMouseDrag(int px, int py)
{
    if (dragging)
        SetValueFromThumbPos(dragStartThumbPos + (horizontal ? px - dragStartX : py - dragStartY));
    lastMouseX = px;
    lastMouseY = py;
}

// Repaints so that a held side goes back to the track colour.
void ScrollbarWidget::OnMouseUpButton(int /*px*/, int /*py*/, int /*button*/, int /*count*/)
{
    heldPart = HELD_NONE;
    dragging = false;
    Invalidate();
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    if (heldPart == HELD_NONE)
        return;
    const int wanted = heldPart == HELD_BEFORE ? -1 : 1;
    // Once paging has carried the thumb under the mouse, the hold ends instead of paging past the
    // pointer.
    if (HitTest(lastMouseX, lastMouseY) != wanted) {
        heldPart = HELD_NONE;
        Invalidate();
        return;
    }
    if (++repeatCounter >= kRepeatDelay) {
        SetValue(value + wanted * pageSize);
        repeatCounter = kPageRepeatRestart;
    }
}

// Steps by one and restarts the hold counter used by ButtonHeldTick.
void ScrollbarWidget::ButtonPress(int buttonId)
{
    buttonHeldCounter = 0;
    SetValue(buttonId == BUTTON_FORWARD ? value + 1.0 : value - 1.0);
}

void ScrollbarWidget::ButtonHeldTick(int buttonId)
{
    if (++buttonHeldCounter >= kRepeatDelay) {
        SetValue(buttonId == BUTTON_FORWARD ? value + 1.0 : value - 1.0);
        buttonHeldCounter = kArrowRepeatRestart;
    }
}

void ScrollbarWidget::DrawThumb(Graphics& g, int thumbX, int thumbY, int thumbWidth, int thumbHeight)
{
    DrawRaisedBevel(g, thumbX, thumbY, thumbWidth, thumbHeight);
}

// Fills the track before and after the thumb separately, so only the held side is drawn in the
// held colour. The first fill runs from 0, under the back button.
void ScrollbarWidget::Draw(Graphics& g)
{
    const int t = ThumbSize();
    const int p = ThumbPosition();
    g.color = GetColor(heldPart == HELD_BEFORE ? COLOR_HELD : COLOR_TRACK);
    if (horizontal)
        g.FillRectangle(0, 0, p, height);
    else
        g.FillRectangle(0, 0, width, p);
    if (t > 0) {
        if (horizontal)
            DrawThumb(g, p, 0, t, height);
        else
            DrawThumb(g, 0, p, width, t);
    }
    g.color = GetColor(heldPart == HELD_AFTER ? COLOR_HELD : COLOR_TRACK);
    if (horizontal)
        g.FillRectangle(p + t, 0, width - p - t, height);
    else
        g.FillRectangle(0, p + t, width, height - p - t);
}

} // namespace Quib
