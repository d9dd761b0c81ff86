// The property panel stacks its children, re-stacks after a change and
// reports height changes up to its root.
#include "src/game/editor/BorderProp.h"
#include "src/game/editor/PropertyBase.h"
#include "src/game/editor/PropertyBlock.h"

#include <gtest/gtest.h>

#include <memory>

namespace Quib::Testing {
namespace {

// A property of a fixed height.
class FixedHeightProp : public PropertyBase {
public:
    explicit FixedHeightProp(int h) : fixed(h) {}
    // Sets height to the constructor's value on each call, so every expected position below is a
    // plain sum of these heights, 10-unit margins and 15-unit gaps.
    void UpdateHeight() override { height = fixed; }
    int fixed;
};

// Counts the root's height reports.
struct RootListener : PropertyListener {
    // Records each report. lastHeight starts at -1, so a test can tell when no report arrived.
    void OnChildResized(PropertyBase* child) override
    {
        ++reports;
        lastHeight = child->height;
    }
    int reports = 0;
    int lastHeight = -1;
};

TEST(PropertyLayout, ChildrenStackWithSpacingAndHiddenOnesTakeNoRoom)
{
    RootListener listener;
    PropertyBase panel(&listener);
    auto* a = panel.Add(std::make_unique<FixedHeightProp>(20));
    auto* b = panel.Add(std::make_unique<FixedHeightProp>(30));
    auto* c = panel.Add(std::make_unique<FixedHeightProp>(20));
    // At width 200, children start at x 10 with width 180. Their y values run 10, then 10+20+15 =
    // 45, then 45+30+15 = 90, and the panel ends at 90+20+10 = 120.
    panel.LayoutAll(0, 0, 200);
    EXPECT_EQ(a->y, 10);
    EXPECT_EQ(b->y, 45);
    EXPECT_EQ(c->y, 90);
    for (PropertyBase* p : {static_cast<PropertyBase*>(a), static_cast<PropertyBase*>(b), static_cast<PropertyBase*>(c)}) {
        EXPECT_EQ(p->x, 10);
        EXPECT_EQ(p->width, 180);
    }
    EXPECT_EQ(panel.height, 120);

    b->SetVisible(false);
    // Hiding b re-stacks at once, with no new LayoutAll. c moves up to 10+20+15 = 45, and the
    // panel becomes 45+20+10 = 75, the height the listener receives.
    EXPECT_EQ(c->y, 45);
    EXPECT_EQ(panel.height, 75);
    EXPECT_EQ(listener.lastHeight, 75);

    // Added after the layout: placed at once below the last child.
    auto* d = panel.Add(std::make_unique<FixedHeightProp>(5));
    // d goes below c's bottom (45+20) after a 15 gap, and the panel grows to 80+5+10 = 95.
    EXPECT_EQ(d->y, 45 + 20 + 15);
    EXPECT_EQ(panel.height, 80 + 5 + 10);
    EXPECT_EQ(listener.lastHeight, 95);
}

TEST(PropertyLayout, NestedChangesTravelUpTheOwnerChain)
{
    RootListener listener;
    PropertyBase panel(&listener);
    auto* inner = panel.Add(std::make_unique<PropertyBase>());
    auto* leaf = inner->Add(std::make_unique<FixedHeightProp>(20));
    auto* after = panel.Add(std::make_unique<FixedHeightProp>(10));
    panel.LayoutAll(0, 0, 200);
    // An empty PropertyBase still puts 10 margins above and below its child: 10+20+10 = 40.
    ASSERT_EQ(inner->height, 40);
    EXPECT_EQ(after->y, 10 + 40 + 15);
    leaf->SetVisible(false); // inner shrinks to its margins
    EXPECT_EQ(inner->height, 20);
    EXPECT_EQ(after->y, 10 + 20 + 15);
    // after is 10 tall and the panel keeps a 10 bottom margin. So the inner shrink moved the later
    // sibling and also resized the root.
    EXPECT_EQ(panel.height, after->y + 10 + 10);
}

TEST(PropertyLayout, CollapsedBlockIsItsHeaderAndHidesNewChildren)
{
    PropertyBase panel;
    auto* block = panel.Add(std::make_unique<PropertyBlock>(u"Block", true, false));
    panel.LayoutAll(0, 0, 200);
    const int header = block->HeaderHeight();
    EXPECT_EQ(header, 12); // no font in the tests: the pads alone
    // A child added to a collapsed block starts hidden, so adding it does not grow the block past
    // its header.
    auto* child = block->Add(std::make_unique<FixedHeightProp>(20));
    EXPECT_FALSE(child->visible);
    EXPECT_EQ(block->height, header);
    block->SetCollapsed(false);
    EXPECT_TRUE(child->visible);
    // Expanded, the block is its header plus 10 margins around the 20-tall child.
    EXPECT_EQ(block->height, header + 10 + 20 + 10);
    EXPECT_EQ(panel.height, 10 + block->height + 10);
    // Only the header takes the mouse; a press toggles.
    EXPECT_TRUE(block->AcceptsPoint(5, header - 1));
    EXPECT_FALSE(block->AcceptsPoint(5, header));
    // The press at (5,5) falls inside the header, so it collapses the block again. The panel
    // shrinks back to header plus margins.
    block->OnMouseDownButton(5, 5, 1, 1);
    EXPECT_TRUE(block->IsCollapsed());
    EXPECT_EQ(panel.height, 10 + header + 10);
}

TEST(PropertyLayout, IndentedBlockAndBorderMargins)
{
    PropertyBase panel;
    auto* block = panel.Add(std::make_unique<PropertyBlock>(u"Indented", false, true));
    auto* border = panel.Add(
        std::make_unique<BorderProp>(std::make_unique<FixedHeightProp>(8), Color(0xff888888u), Color(0, 0, 0, 0)));
    panel.LayoutAll(0, 0, 200);
    // The indented block sits 2 from each side of the 200-wide panel instead of 10, while the
    // border keeps the usual 10. The border adds 2 above and 2 below its 8-tall child.
    EXPECT_EQ(block->x, 2);
    EXPECT_EQ(block->x + block->width, 198);
    EXPECT_EQ(border->x, 10);
    EXPECT_EQ(border->height, 2 + 8 + 2);
}

} // namespace
} // namespace Quib::Testing
