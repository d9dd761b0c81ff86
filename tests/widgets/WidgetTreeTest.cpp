/*
 * Checks the widget tree and its manager through widgets that log each event as "name:event" text
 * in an EventLog. Covered are: children kept in z-order with reorder hints; attach and detach
 * rules and the manager set over whole subtrees; update walks that survive changes made during
 * them; which widgets are marked dirty when another changes; clipping; mapping of click codes;
 * digit and centred-text drawing; the colour table; and the clean-up done when a widget is
 * deleted, disabled or loses its manager.
 */
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/support/TestWidgetApp.h"
#include "tests/widgets/RecordingWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;

// Casts every child to RecordingWidget, so it only suits trees built entirely from them.
std::vector<std::string> ChildNames(const WidgetContainer& c)
{
    std::vector<std::string> names;
    for (Widget* w : c.children)
        names.push_back(static_cast<RecordingWidget*>(w)->name);
    return names;
}

// Resets the flags across the whole subtree, so later checks see only what the step under test
// marked dirty.
void ClearDirty(WidgetContainer& c)
{
    c.dirty = false;
    for (Widget* w : c.children)
        ClearDirty(*w);
}

// Owns the widgets of a test; they are detached by their destructors.
struct TreeFixture {
    TestWidgetApp app{100, 100};
    WidgetManager& wm = *app.manager;
    EventLog log;
    // Widgets are held here so a test can wire them freely; each one detaches itself when freed.
    std::vector<std::unique_ptr<RecordingWidget>> owned;

    RecordingWidget* Make(const std::string& name, int x, int y, int w, int h, int z = 0)
    {
        owned.push_back(std::make_unique<RecordingWidget>(name, &log, x, y, w, h));
        owned.back()->zOrder = z;
        return owned.back().get();
    }
    // The clear runs in the destructor body, before app and log are destroyed, so widgets detach
    // from a manager that still exists and log into a log that still exists.
    ~TreeFixture()
    {
        // Children before parents does not matter: each detaches itself.
        owned.clear();
    }
};

TEST(WidgetTree, ChildrenStayInZOrderAndReorderAsNearTheHintAsAllowed)
{
    TreeFixture t;
    Widget parent;
    parent.AttachChild(t.Make("z0", 0, 0, 1, 1, 0));
    parent.AttachChild(t.Make("z5a", 0, 0, 1, 1, 5));
    parent.AttachChild(t.Make("z5b", 0, 0, 1, 1, 5));
    RecordingWidget* c = t.Make("z5c", 0, 0, 1, 1, 5);
    parent.AttachChild(c);
    // Children stay sorted by zOrder, and a new child with equal z goes after the others.
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"z0", "z5a", "z5b", "z5c"}));
    parent.LowerToBottom(c);
    // Lowering moves c only to the bottom of its own z group of 5, not below z0.
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"z0", "z5c", "z5a", "z5b"}));
    parent.AttachChild(t.Make("z3", 0, 0, 1, 1, 3));
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"z0", "z3", "z5c", "z5a", "z5b"}));
    parent.RaiseToTop(c);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"z0", "z3", "z5a", "z5b", "z5c"}));
    // The third child, which is z5a at this point.
    RecordingWidget* a = static_cast<RecordingWidget*>(*std::next(parent.children.begin(), 2));
    parent.PlaceChildBelow(c, a);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"z0", "z3", "z5c", "z5a", "z5b"}));
    parent.PlaceChildAbove(c, a);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"z0", "z3", "z5a", "z5c", "z5b"}));
    // A lower z-order never goes above a higher one, whatever the hint.
    RecordingWidget* z0 = static_cast<RecordingWidget*>(parent.children.front());
    // The hint would put a 0 above a 5, so nothing moves.
    parent.PlaceChildAbove(z0, c);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"z0", "z3", "z5a", "z5c", "z5b"}));
    // Each reorder told the child; reordering does not invalidate.
    EXPECT_EQ(std::count(t.log.begin(), t.log.end(), "z5c:order"), 4);
    ClearDirty(parent);
    parent.RaiseToTop(a);
    EXPECT_FALSE(a->dirty);
    EXPECT_FALSE(parent.dirty);
}

TEST(WidgetTree, AttachTwiceDetachOrReorderAStrangerAreIgnored)
{
    TreeFixture t;
    Widget parent;
    RecordingWidget* a = t.Make("a", 0, 0, 1, 1);
    RecordingWidget* stranger = t.Make("s", 0, 0, 1, 1);
    parent.AttachChild(a);
    parent.AttachChild(a);
    EXPECT_EQ(parent.children.size(), 1u);
    parent.DetachChild(stranger);
    parent.RaiseToTop(stranger);
    parent.PlaceChildBelow(stranger, a);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"a"}));
    // Calls that name a widget which is not a child leave both the tree and the stranger
    // untouched.
    EXPECT_EQ(stranger->parent, nullptr);
    // A widget cannot become its own ancestor.
    a->AttachChild(static_cast<Widget*>(&parent));
    EXPECT_TRUE(a->children.empty());
    // Attaching to another parent moves it there.
    Widget other;
    other.AttachChild(a);
    EXPECT_TRUE(parent.children.empty());
    EXPECT_EQ(a->parent, &other);
}

TEST(WidgetTree, AttachingSetsTheManagerOnTheWholeSubtreeAndDetachingClearsIt)
{
    TreeFixture t;
    RecordingWidget* top = t.Make("top", 0, 0, 50, 50);
    RecordingWidget* mid = t.Make("mid", 0, 0, 40, 40);
    RecordingWidget* leaf = t.Make("leaf", 0, 0, 30, 30);
    top->AttachChild(mid);
    mid->AttachChild(leaf);
    EXPECT_EQ(leaf->manager, nullptr);
    t.wm.AttachChild(top);
    EXPECT_EQ(top->manager, &t.wm);
    EXPECT_EQ(leaf->manager, &t.wm);
    EXPECT_TRUE(t.wm.dirty);
    t.wm.SetFocusWidget(leaf);
    // A layer opened by mid, while the focus sits on leaf, inside the subtree about to go.
    t.wm.PushModalLayer(mid);
    t.wm.DetachChild(top);
    EXPECT_EQ(top->manager, nullptr);
    EXPECT_EQ(leaf->manager, nullptr);
    // Detaching from the manager clears the manager field down the subtree but keeps its internal
    // links.
    EXPECT_EQ(leaf->parent, mid); // the subtree stays together
    EXPECT_EQ(t.wm.focusWidget, nullptr);
    EXPECT_EQ(t.wm.modalBase, nullptr);
    EXPECT_FALSE(leaf->hasFocus);
    ASSERT_EQ(t.wm.modalLayers.size(), 1u);
    // The layer survives the detach, but its saved focus no longer names the detached leaf.
    EXPECT_EQ(t.wm.modalLayers.back().prevFocus, nullptr);
}

TEST(WidgetTree, IsDrawnBeforeWalksInPreOrder)
{
    TreeFixture t;
    RecordingWidget* a = t.Make("a", 0, 0, 1, 1);
    RecordingWidget* a1 = t.Make("a1", 0, 0, 1, 1);
    RecordingWidget* b = t.Make("b", 0, 0, 1, 1);
    a->AttachChild(a1);
    t.wm.AttachChild(a);
    t.wm.AttachChild(b);
    // Pre-order: a parent before its child, and a's whole subtree before the later sibling b.
    EXPECT_TRUE(t.wm.IsDrawnBefore(a, a1));
    EXPECT_TRUE(t.wm.IsDrawnBefore(a1, b));
    EXPECT_FALSE(t.wm.IsDrawnBefore(b, a1));
    RecordingWidget* none = t.Make("none", 0, 0, 1, 1);
    // A detached widget counts as drawn after every attached one, so only the b-first order holds.
    EXPECT_FALSE(t.wm.IsDrawnBefore(none, b));
    EXPECT_TRUE(t.wm.IsDrawnBefore(b, none));
}

struct RemovalCase {
    const char* name;
    // Index of the widget that child 1's update detaches or raises.
    int removedIndex; // removed during the update of child 1
    bool reorderInstead;
};

class WidgetTreeRemovalDuringUpdate : public ::testing::TestWithParam<RemovalCase> {};

// Whatever w1's update does to the list, each widget still attached must be updated exactly once.
TEST_P(WidgetTreeRemovalDuringUpdate, NothingIsSkippedOrUpdatedTwice)
{
    const RemovalCase& c = GetParam();
    TreeFixture t;
    std::vector<RecordingWidget*> w;
    for (int i = 0; i < 4; ++i) {
        w.push_back(t.Make("w" + std::to_string(i), 0, 0, 1, 1));
        t.wm.AttachChild(w.back());
    }
    w[1]->onUpdate = [&](RecordingWidget&) {
        if (c.reorderInstead)
            t.wm.RaiseToTop(w[static_cast<size_t>(c.removedIndex)]);
        else
            t.wm.DetachChild(w[static_cast<size_t>(c.removedIndex)]);
    };
    t.wm.UpdateFrame();
    for (int i = 0; i < 4; ++i) {
        const auto count = std::count(t.log.begin(), t.log.end(), "w" + std::to_string(i) + ":update");
        // Only a widget detached before its turn is skipped: "next" detaches w2 first, so it logs
        // no update, while "previous" detaches w0, which has already logged one.
        const bool removedUnseen = !c.reorderInstead && c.removedIndex > 1 && i == c.removedIndex;
        EXPECT_EQ(count, removedUnseen ? 0 : 1) << "w" << i;
    }
}

// The case name becomes the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Cases, WidgetTreeRemovalDuringUpdate,
                         ::testing::Values(RemovalCase{"self", 1, false}, RemovalCase{"next", 2, false},
                                           RemovalCase{"previous", 0, false}, RemovalCase{"raiseSelf", 1, true},
                                           RemovalCase{"raisePrevious", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WidgetTree, UnchangedBoundsOrVisibilityInvalidateNothing)
{
    TreeFixture t;
    RecordingWidget* a = t.Make("a", 10, 10, 20, 20);
    t.wm.AttachChild(a);
    ClearDirty(t.wm);
    // Setting the values already held marks nothing dirty.
    a->SetBounds(10, 10, 20, 20);
    a->SetVisible(true);
    a->SetDisabled(false);
    EXPECT_FALSE(a->dirty);
    EXPECT_FALSE(t.wm.dirty);
    // A move of one pixel marks both the widget and the manager.
    a->MoveTo(11, 10);
    EXPECT_TRUE(a->dirty);
    EXPECT_TRUE(t.wm.dirty);
}

TEST(WidgetTree, HidingRedrawsWhatShowsThroughButNotBeneathAnOpaqueCover)
{
    TreeFixture t;
    RecordingWidget* floor = t.Make("floor", 0, 0, 100, 100);
    RecordingWidget* cover = t.Make("cover", 0, 0, 60, 60);
    RecordingWidget* aside = t.Make("aside", 70, 70, 10, 10);
    RecordingWidget* hidden = t.Make("hidden", 10, 10, 20, 20);
    for (RecordingWidget* w : {floor, cover, aside, hidden})
        t.wm.AttachChild(w);
    ClearDirty(t.wm);
    // The hidden widget (10 to 30) lies inside the opaque cover (0 to 60), so the floor behind it
    // need not redraw, and aside (70 to 80) does not overlap.
    hidden->SetVisible(false);
    EXPECT_TRUE(hidden->dirty);
    EXPECT_TRUE(cover->dirty);
    EXPECT_FALSE(floor->dirty); // the cover hides it
    EXPECT_FALSE(aside->dirty);
    // Without the cover's opacity the floor shows through.
    ClearDirty(t.wm);
    cover->transparentParts = true;
    hidden->SetVisible(true);
    ClearDirty(t.wm);
    hidden->SetVisible(false);
    EXPECT_TRUE(cover->dirty);
    EXPECT_TRUE(floor->dirty);
    // With transparent parts, the floor shows through and is redrawn whole, which then dirties
    // aside lying on it.
    EXPECT_TRUE(aside->dirty); // over the floor, which is redrawn whole
}

TEST(WidgetTree, TranslucentWidgetInsideAnOpaqueOneDirtiesOnlyThatAndWhatIsAbove)
{
    TreeFixture t;
    RecordingWidget* floor = t.Make("floor", 0, 0, 100, 100);
    RecordingWidget* panel = t.Make("panel", 10, 10, 50, 50);
    RecordingWidget* glass = t.Make("glass", 20, 20, 10, 10);
    RecordingWidget* over = t.Make("over", 25, 25, 30, 30);
    RecordingWidget* far = t.Make("far", 80, 80, 5, 5);
    glass->translucent = true;
    for (RecordingWidget* w : {floor, panel, glass, over, far})
        t.wm.AttachChild(w);
    ClearDirty(t.wm);
    // The glass (20 to 30) shows the panel (10 to 60) through it, and the panel, being opaque,
    // shields the floor. Over (25 to 55) overlaps it; far (80 to 85) does not.
    glass->Invalidate();
    EXPECT_TRUE(glass->dirty);
    EXPECT_TRUE(panel->dirty);
    EXPECT_TRUE(over->dirty);
    EXPECT_FALSE(floor->dirty);
    EXPECT_FALSE(far->dirty);
    EXPECT_TRUE(t.wm.dirty);
}

TEST(WidgetTree, InvalidatingAChildDirtiesVisibleOverlappingWidgetsAbove)
{
    TreeFixture t;
    RecordingWidget* a = t.Make("a", 0, 0, 20, 20);
    // Covers x 20 to 29 against a's 0 to 19, so the two touch without overlapping.
    RecordingWidget* touching = t.Make("touching", 20, 0, 10, 10); // shares an edge only
    RecordingWidget* over = t.Make("over", 10, 10, 20, 20);
    RecordingWidget* hiddenOver = t.Make("hiddenOver", 10, 10, 20, 20);
    // Invisible widgets are not marked even where they overlap.
    hiddenOver->visible = false;
    for (RecordingWidget* w : {a, touching, over, hiddenOver})
        t.wm.AttachChild(w);
    ClearDirty(t.wm);
    a->Invalidate();
    EXPECT_TRUE(a->dirty);
    EXPECT_TRUE(over->dirty);
    EXPECT_FALSE(touching->dirty);
    EXPECT_FALSE(hiddenOver->dirty);
}

// Writes down the clip rectangle it draws with.
struct ClipProbe : RecordingWidget {
    using RecordingWidget::RecordingWidget;
    // Records the clip rectangle in effect during its own Draw.
    void Draw(Graphics& g) override { seen.push_back(g.clipRect); }
    std::vector<Rect> seen;
};

TEST(WidgetTree, DrawClipsToBoundsAndAChildOutsideItsParentGetsAnEmptyClip)
{
    TreeFixture t;
    MemoryImage screen(nullptr);
    screen.Resize(100, 100);
    Widget parent;
    parent.SetBounds(10, 10, 30, 30);
    ClipProbe inside("in", &t.log, 5, 5, 50, 50);
    ClipProbe outside("out", &t.log, 40, 40, 10, 10);
    parent.AttachChild(&inside);
    parent.AttachChild(&outside);
    Graphics g(&screen);
    // The translation puts the parent's origin at (10, 10) on screen.
    g.transX = 10;
    g.transY = 10;
    TreeWalkFlags flags{WIDGETFLAGS_DEFAULT, WIDGETFLAGS_DEFAULT, true};
    parent.DrawTree(flags, g);
    ASSERT_EQ(inside.seen.size(), 1u);
    // The child spans 15 to 65 on screen and is cut to the parent's 10 to 40, giving x 15, y 15,
    // width 25, height 25.
    EXPECT_EQ(inside.seen[0], Rect(15, 15, 25, 25));
    ASSERT_EQ(outside.seen.size(), 1u);
    // At 50 to 60 on screen the child lies wholly outside the parent's 10 to 40, so its clip is
    // empty.
    EXPECT_EQ(outside.seen[0], Rect(0, 0, 0, 0));
    // Without the clip flag the child keeps its parent's clip.
    inside.seen.clear();
    inside.clip = false;
    Graphics g2(&screen);
    g2.transX = 10;
    g2.transY = 10;
    parent.DrawTree(flags, g2);
    EXPECT_EQ(inside.seen[0], Rect(10, 10, 30, 30));
    // Both flags false, unlike the deleting call in the test below; the children here are local
    // objects.
    parent.DetachAllChildren(false, false);
}

struct ClickCase {
    ClickCode code;
    int button;
    int count;
};

TEST(WidgetTree, ClickCodesBecomeButtonAndCount)
{
    // Left is button 0, right 1 and middle 2; doubles count 2, and right clicks carry a negative
    // count.
    const ClickCase cases[] = {{CLICK_LEFT, 0, 1},
                               {CLICK_LEFT_DOUBLE, 0, 2},
                               {CLICK_RIGHT, 1, -1},
                               {CLICK_RIGHT_DOUBLE, 1, -2},
                               {CLICK_MIDDLE, 2, 1}};
    for (const ClickCase& c : cases) {
        EventLog log;
        RecordingWidget w("w", &log);
        w.OnMouseDown(3, 4, c.code);
        w.OnMouseUp(5, 6, c.code);
        const std::string b = " b" + std::to_string(c.button) + " c" + std::to_string(c.count);
        EXPECT_EQ(log, (EventLog{"w:down 3,4" + b, "w:up 5,6" + b})) << c.code;
    }
}

TEST(WidgetTree, CountDigits)
{
    Widget w;
    // The sign of -5 adds no digit; the largest int has ten.
    const std::pair<int, int> cases[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {1000, 4}, {-5, 1}, {2147483647, 10}};
    for (auto [n, digits] : cases)
        EXPECT_EQ(w.CountDigits(n), digits) << n;
}

// Each pixel is opaque with blue 16 x (d + 1), so digit 3 has blue 64.
TEST(WidgetTree, DrawDigitStripDrawsOneCellPerDigit)
{
    // Cells 4 wide; digit d is opaque with blue 16 * (d + 1).
    MemoryImage strip(nullptr);
    strip.Resize(40, 2);
    for (int d = 0; d < 10; ++d)
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 2; ++y)
                strip.Pixels()[y * 40 + d * 4 + x] = 0xFF000000u + 16u * static_cast<uint32_t>(d + 1);
    strip.NotePixelsEdited();
    // The digit each column shows, -1 where nothing was drawn.
    auto draw = [&](int number) {
        MemoryImage screen(nullptr);
        screen.Resize(30, 2);
        Graphics g(&screen);
        Widget w;
        w.DrawDigitStrip(g, number, 1, 0, &strip, 2);
        std::vector<int> row;
        for (int x = 0; x < 30; ++x) {
            const uint32_t p = screen.GetPixel(x, 0);
            // Rounds blue back to a digit, (64 + 8) / 16 - 1 = 3, which tolerates blending off by
            // up to 7. A zero alpha reads as -1.
            row.push_back(p >> 24 ? static_cast<int>(((p & 255) + 8) / 16) - 1 : -1);
        }
        return row;
    };
    std::vector<int> expectedZero(30, -1);
    for (int x = 1; x < 5; ++x)
        expectedZero[static_cast<size_t>(x)] = 0;
    // Zero still draws one cell, at x 1 to 4.
    EXPECT_EQ(draw(0), expectedZero);
    std::vector<int> expected305(30, -1);
    const int digits[3] = {3, 0, 5};
    for (int d = 0; d < 3; ++d)
        for (int x = 1 + d * 6; x < 5 + d * 6; ++x)
            expected305[static_cast<size_t>(x)] = digits[d];
    EXPECT_EQ(draw(305), expected305);
}

TEST(WidgetTree, ColourTableGrowsAndReadsPastTheEndAreSafe)
{
    Widget w;
    const Color six[6] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}};
    w.SetColors(six, 6);
    EXPECT_EQ(w.GetColor(5), Color(16, 17, 18));
    // Reads past either end of the table give opaque black.
    EXPECT_EQ(w.GetColor(7), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColor(-1), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColorOr(7, Color(9, 9, 9, 9)), Color(9, 9, 9, 9));
    // Writing index 9 in a six-entry table grows it to ten, filling 6 to 8 with opaque black.
    w.SetColor(9, Color(1, 1, 1, 1));
    ASSERT_EQ(w.colors.size(), 10u);
    EXPECT_EQ(w.colors[7], Color(0, 0, 0, 255));
    const int rgb[2][3] = {{1, 2, 3}, {4, 5, 6}};
    // Replaces the whole table and gives each colour alpha 255.
    w.SetColorsRGB(rgb, 2);
    ASSERT_EQ(w.colors.size(), 2u);
    EXPECT_EQ(w.colors[1], Color(4, 5, 6, 255));
}

TEST(WidgetTree, DeletingAnAttachedWidgetDetachesItFirst)
{
    TreeFixture t;
    auto* doomed = new RecordingWidget("doomed", &t.log, 10, 10, 20, 20);
    RecordingWidget* child = t.Make("child", 0, 0, 10, 10);
    RecordingWidget* below = t.Make("below", 0, 0, 100, 100);
    t.wm.AttachChild(below);
    t.wm.AttachChild(doomed);
    doomed->AttachChild(child);
    doomed->takesFocus = true;
    t.wm.HandleMouseMove(15, 15);
    // Doomed's child covers screen 10 to 20 and sits on top, so the press goes to the child.
    t.wm.HandleMouseDown(15, 15, CLICK_LEFT);
    ASSERT_EQ(t.wm.pressedWidget, child);
    t.wm.SetFocusWidget(doomed);
    t.wm.PushModalLayer(doomed);
    ClearDirty(t.wm);
    // Deleting detaches first, which clears every manager reference into the subtree and marks
    // below dirty where doomed was.
    delete doomed;
    EXPECT_EQ(t.wm.children.size(), 1u);
    EXPECT_EQ(t.wm.focusWidget, nullptr);
    EXPECT_EQ(t.wm.pressedWidget, nullptr);
    EXPECT_EQ(t.wm.hoverWidget, nullptr);
    EXPECT_EQ(t.wm.modalBase, nullptr);
    EXPECT_TRUE(below->dirty); // its former area is redrawn
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(child->manager, nullptr);
    // The pressed child was told of the release.
    EXPECT_NE(std::find(t.log.begin(), t.log.end(), "child:up 5,5 b0 c1"), t.log.end());
    // The layer pushed for doomed can still be popped by its address.
    t.wm.PopModalLayer(doomed);
    EXPECT_TRUE(t.wm.modalLayers.empty());
    // The manager takes input as before.
    t.wm.HandleMouseUp(15, 15, CLICK_LEFT);
    t.wm.HandleMouseMove(50, 50);
    EXPECT_EQ(t.wm.hoverWidget, below);
}

TEST(WidgetTree, DestroyingTheManagerLeavesChildrenUnattached)
{
    EventLog log;
    RecordingWidget w("w", &log, 0, 0, 10, 10);
    RecordingWidget leaf("leaf", &log, 0, 0, 5, 5);
    w.AttachChild(&leaf);
    {
        TestWidgetApp app;
        // The app and its manager are destroyed at the end of this scope, while w and leaf remain.
        app.manager->AttachChild(&w);
    }
    EXPECT_EQ(w.parent, nullptr);
    EXPECT_EQ(w.manager, nullptr);
    EXPECT_EQ(leaf.manager, nullptr);
    EXPECT_EQ(leaf.parent, &w);
}

TEST(WidgetTree, DetachAllChildrenCanDeleteTheWholeSubtree)
{
    TestWidgetApp app;
    int deleted = 0;
    struct Counted : Widget {
        int* n;
        explicit Counted(int* count) : n(count) {}
        ~Counted() override { ++*n; }
    };
    auto* a = new Counted(&deleted);
    auto* a1 = new Counted(&deleted);
    auto* b = new Counted(&deleted);
    a->AttachChild(a1);
    app.manager->AttachChild(a);
    app.manager->AttachChild(b);
    app.manager->DetachAllChildren(true, true);
    // Deleting reaches the nested a1 as well as the two top-level widgets.
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(app.manager->children.empty());
}

TEST(WidgetTree, SetDisabledForgetsTheWidgetAndReenablingRehovers)
{
    TreeFixture t;
    RecordingWidget* a = t.Make("a", 10, 10, 20, 20);
    a->takesFocus = true;
    t.wm.AttachChild(a);
    t.wm.HandleMouseMove(15, 15);
    t.wm.HandleMouseDown(15, 15, CLICK_LEFT);
    t.log.clear();
    a->SetDisabled(true);
    // Disabling sends leave, a release at the press point and the loss of focus, in that order.
    EXPECT_EQ(t.log, (EventLog{"a:leave", "a:up 5,5 b0 c1", "a:unfocus"}));
    EXPECT_EQ(t.wm.hoverWidget, nullptr);
    t.wm.HandleMouseUp(16, 16, CLICK_LEFT);
    EXPECT_EQ(t.wm.hoverWidget, nullptr); // a disabled widget is not hit
    t.log.clear();
    a->SetDisabled(false);
    EXPECT_EQ(t.wm.hoverWidget, a);
    // Re-enabling hit-tests the last mouse position (16, 16) again, giving enter then a move at
    // 6,6 in local coordinates.
    EXPECT_EQ(t.log, (EventLog{"a:enter", "a:move 6,6"}));
}

// Fixed metrics; records what it draws.
class StubFont : public Font {
public:
    StubFont()
    {
        ascent = 8;
        height = 10;
    }
    using Font::LayoutText;
    using Font::RenderText;
    using Font::WidthOfText;
    std::unique_ptr<Font> Clone() const override { return std::make_unique<StubFont>(*this); }
    // Six pixels per character and fixed metrics keep the expected positions simple to work out.
    int WidthOfText(std::u16string_view text, float, float, float) const override
    {
        return 6 * static_cast<int>(text.size());
    }
    void LayoutText(FRect&, std::u16string_view, float, float, float, float, float, int, int) const override {}
    // Records only the position and colour of each draw.
    void RenderText(Graphics&, int px, int py, std::u16string_view, const Color& color, const Rect&, float, float,
                    float, int, int) const override
    {
        drawn.push_back({px, py, color});
    }
    struct Drawn {
        int x, y;
        Color color;
    };
    mutable std::vector<Drawn> drawn;
};

TEST(WidgetTree, CentredTextWithShadowDrawsTheShadowFirstAndReturnsTheCoveredArea)
{
    StubFont font;
    Graphics g;
    g.font = &font;
    Widget w;
    w.width = 100;
    // "abcd" is 24 wide, so it is centred at (100 - 24) / 2 = 38; the shadow, offset by (-2, 3),
    // goes to (36, 33) and is drawn first.
    const Rect r = w.DrawCenteredTextShadowed(g, 30, u"abcd", Color(1, 2, 3), Color(4, 5, 6), Point(-2, 3));
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].x, 36);
    EXPECT_EQ(font.drawn[0].y, 33);
    EXPECT_EQ(font.drawn[0].color, Color(4, 5, 6));
    EXPECT_EQ(font.drawn[1].x, 38);
    EXPECT_EQ(font.drawn[1].y, 30);
    EXPECT_EQ(g.color, Color(1, 2, 3));
    // The union of text and shadow: x 36 to 62 is 26 wide; tops are baseline less the ascent of 8,
    // so 22 for the text and 25 for the shadow, and the shadow's bottom at 35 makes the height 13.
    EXPECT_EQ(r, Rect(36, 22, 26, 13));
    EXPECT_EQ(w.DrawCenteredText(g, 30, u"ab"), Rect(44, 22, 12, 10));
    // Without a font nothing is drawn and nothing is measured.
    Graphics plain;
    // Without a font the result is an empty rectangle at the centre x and the given y.
    EXPECT_EQ(w.DrawCenteredText(plain, 30, u"ab"), Rect(50, 30, 0, 0));
}

} // namespace
} // namespace Quib
