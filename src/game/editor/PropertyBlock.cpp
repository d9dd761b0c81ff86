/*
 * Lays out and draws a titled block whose children are hidden and shown together. LayoutAll
 * measures the wrapped title to set the header height and pushes the content down by that much
 * through topMargin. Collapsing sets each child's visibility, shrinks the block to its header and
 * reports the change. Only presses on the header reach the block, and each press toggles it.
 */
#include "src/game/editor/PropertyBlock.h"

#include "framework/graphics/Graphics.h"
#include "src/GameResources.h"

namespace Quib {

// contentTopMargin takes topMargin's starting value before LayoutAll overwrites topMargin with
// header plus content gap.
PropertyBlock::PropertyBlock(const std::u16string& blockTitle, bool isCollapsed, bool isIndented)
    : title(blockTitle), collapsed(isCollapsed), contentTopMargin(topMargin), font(FONT_DEFAULT),
      indented(isIndented)
{
}

void PropertyBlock::AddProperty(std::unique_ptr<PropertyBase> owned)
{
    PropertyBase* child = owned.get();
    PropertyBase::AddProperty(std::move(owned));
    // A child added to a collapsed block starts hidden, so it stays out of the height until the
    // block opens.
    if (child && collapsed)
        child->SetVisible(false);
}

void PropertyBlock::LayoutAll(int newX, int newY, int newWidth)
{
    Graphics measure;
    measure.font = font;
    const int textHeight = measure.MeasureWrappedText(newWidth - headerRightPad - headerLeftPad, title, -1, nullptr);
    // With width 300 the title wraps in 275 pixels; a text height of 16 gives a header of 28 and,
    // with the default gap, content starting at 38.
    headerHeight = textHeight + headerBottomPad + headerTopPad;
    topMargin = headerHeight + contentTopMargin;
    PropertyBase::LayoutAll(newX, newY, newWidth);
}

void PropertyBlock::UpdateHeight()
{
    if (collapsed)
        height = headerHeight;
    else
        PropertyBase::UpdateHeight();
}

void PropertyBlock::GetIndent(int& left, int& right)
{
    if (indented) {
        // Overwrites the margins the owner passed in, so an indented block sits 2 pixels in from
        // each side.
        left = 2;
        right = 2;
    }
}

void PropertyBlock::SetCollapsed(bool value)
{
    if (value == collapsed)
        return;
    collapsed = value;
    // Each child's SetVisible reports to this block in turn; the height is then settled and
    // reported once more for the block itself.
    for (const std::unique_ptr<PropertyBase>& child : properties)
        child->SetVisible(!value);
    UpdateHeight();
    NotifyResized();
}

void PropertyBlock::OnMouseDownButton(int, int, int, int)
{
    SetCollapsed(!collapsed);
}

bool PropertyBlock::AcceptsPoint(int, int py)
{
    // Only the header takes presses; points below it fall through to the children.
    return py < headerHeight;
}

void PropertyBlock::Draw(Graphics& g)
{
    g.font = font;
    g.color = Color(0xff888888u);
    g.FillRectangle(0, 0, width, headerHeight);
    g.OutlineRectangle(0, 0, width - 1, height - 1);
    g.color = Color(0, 0, 0, 255);
    g.DrawWrappedText(title, Rect(headerLeftPad, headerTopPad, width - headerRightPad - headerLeftPad, headerHeight),
                      -1, 0, nullptr);
    // Centres a 10-pixel marker in the header: with header height 28, m is 9 and the horizontal
    // bar runs from y 13 to 15. The vertical bar is added only while expanded.
    const int m = (headerHeight - 10) / 2;
    g.FillRectangle(5, m + 4, 10, 2);
    if (!collapsed)
        g.FillRectangle(9, m, 2, 10);
}

} // namespace Quib
