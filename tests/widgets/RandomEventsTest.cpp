// Thousands of seeded random events thrown at a tree of widgets of every
// kind in the table below, with the tree changed between events and from
// inside the widgets' own handlers; after each event the tree and the
// manager's references must still be consistent.
//
// To add a widget kind, add one line to kWidgetKinds.

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/CheckboxListener.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/support/TestWidgetApp.h"
#include "tests/widgets/RandomFlashWidget.h"
#include "tests/widgets/RecordingWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Quib {
namespace {

using namespace Testing;

// Declared ahead because WidgetKind factories and MischiefWidget both take a RandomWorld reference
// before its full definition below.
class RandomWorld;

// One row of kWidgetKinds; the factory receives the world so it can draw its own random settings
// and reach the listeners and images the world shares among all widgets.
struct WidgetKind {
    const char* name;
    // Returns a new heap widget; MakeWidget then records it in live, and from there the harness
    // queues and flushes it, either through ChangeTree, Act or the RandomWorld destructor.
    Widget* (*make)(RandomWorld& world);
    // False for kinds that delete their own children: the harness then
    // attaches none of its widgets to them.
    bool takesForeignChildren;
};

// A widget that changes the tree from inside its own handlers.
class MischiefWidget : public Widget {
public:
    // Only made through MakeWidget, so every instance is in live, and the RandomWorld destructor
    // queues and flushes it before the world's members are destroyed, keeping this reference valid
    // for the widget's whole life.
    explicit MischiefWidget(RandomWorld& world) : world(world) {}
    // Each handler below may call Act, with odds that differ per handler (always on mouse down,
    // 10% per update, 20% on focus changes), so the tree changes at each point where the manager
    // calls into a widget.
    void Update() override;
    void OnMouseDownButton(int, int, int, int) override;
    void OnMouseUpButton(int, int, int, int) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseDrag(int, int) override;
    void OnKeyDown(int key) override;
    void OnKeyChar(char16_t) override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void Draw(Graphics& g) override;

private:
    // Picks one of thirteen outcomes uniformly, ranging from deleting or moving itself to running
    // a nested loop or a general ChangeTree.
    void Act();
    RandomWorld& world;
};

// Closes (queues for deletion) the dialog whose button was pressed or
// released, as an application closing a dialog from its button handler does.
class ClosingDialogListener : public DialogListener {
public:
    // Both press and release close, so one click can ask to close the same dialog twice.
    void OnDialogButtonPress(int dialogId, int) override { Close(dialogId); }
    void OnDialogButtonDepress(int dialogId, int) override { Close(dialogId); }
    void Close(int dialogId)
    {
        // Unknown ids (dialogs given another listener) and the case of no current app both do
        // nothing.
        const auto it = dialogs.find(dialogId);
        if (it != dialogs.end() && TheWidgetApp())
            TheWidgetApp()->QueueDeferredDelete(it->second);
    }
    // Filled by MakeDialog for each dialog given this listener, keyed by the id the dialog reports
    // in its callbacks.
    std::map<int, Dialog*> dialogs; // by their unique ids
};

class RandomWorld {
public:
    // Seeding the generator here makes every random choice below follow from the test parameter;
    // the screen image becomes the manager's drawing target.
    explicit RandomWorld(uint32_t seed) : rng(seed)
    {
        screen.Resize(kSize, kSize);
        wm.screenImage = &screen;
        trackImage.Resize(30, 8);
        thumbImage.Resize(10, 12);
        // Pasted into edit fields: longer than their limits, two lines.
        app.clipboard = std::string(300, 'p') + "\r\nsecond line";
    }
    // Queues every widget still in live, attached or not, then flushes; nesting is zero here, so
    // FlushDeletes does not return early and the harness's widgets are all deleted.
    ~RandomWorld()
    {
        // Everything still alive goes through the queue.
        wm.PopModalLayer(nullptr);
        for (Widget* w : live)
            app.QueueDeferredDelete(w);
        FlushDeletes();
    }

    // Both bounds are inclusive: Rand(0, 3) yields one of 0, 1, 2 or 3.
    int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // True for draws 0 to percent - 1, so Chance(20) succeeds on 20 of the 100 outcomes.
    bool Chance(int percent) { return Rand(0, 99) < percent; }
    // The index is seeded, but the set orders pointers by address, so which widget a given draw
    // lands on also depends on where the widgets were allocated.
    Widget* AnyLive()
    {
        if (live.empty())
            return nullptr;
        // Set iterators only step one at a time; with live capped near 60 the linear walk stays
        // short.
        auto it = live.begin();
        std::advance(it, Rand(0, static_cast<int>(live.size()) - 1));
        return *it;
    }

    Widget* MakeWidget();
    void ChangeTree();
    void Event();
    // A nested loop (as a modal dialog runs) that throws events of its own;
    // deletions wait until it has returned.
    void NestedLoop();
    // Deletes what is queued, when no step runs, after dropping the
    // harness's own references to it.
    void FlushDeletes();
    void CheckInvariants();

    // Widget bounds are drawn from -20 up to kSize, so some widgets lie partly or wholly off the
    // 160-square screen.
    static constexpr int kSize = 160;
    // Declared before wm, which binds to *app.manager; members initialise in declaration order, so
    // this order is required.
    TestWidgetApp app{kSize, kSize};
    WidgetManager& wm = *app.manager;
    MemoryImage screen{nullptr};
    std::mt19937 rng;
    // Widgets leave this set only in FlushDeletes, just before they are freed, so it never holds a
    // dangling pointer between events.
    std::set<Widget*> live; // every widget the harness made and not yet deleted
    // Holds the live widgets whose kind passes takesForeignChildren false; every row of
    // kWidgetKinds passes true, so the set stays empty.
    std::set<Widget*> noForeignChildren;
    // Depth of NestedLoop calls, capped at 3 because handlers reached from a nested loop can start
    // another.
    int nesting = 0;
    // Do-nothing listeners for kinds that need one.
    ButtonListener buttonListener;
    DialogListener dialogListener;
    CheckboxListener checkboxListener;
    SliderListener sliderListener;
    EditListener editListener;
    ClosingDialogListener closingDialogListener;
    // Post-incremented in MakeDialog, so dialogs get 1, 2, 3 and so on and never share a key in
    // closingDialogListener.dialogs.
    int nextDialogId = 1;
    ScrollListener scrollListener;
    MemoryImage trackImage{nullptr};
    MemoryImage thumbImage{nullptr};
};

// Buttons with random looks: frame or colours only, a label or none, fades.
template <typename Button>
Widget* MakeButton(RandomWorld& w)
{
    // Instantiated for ButtonWidget and DialogButton, so both kinds get the same spread of random
    // looks.
    auto* b = new Button(w.Rand(0, 3), &w.buttonListener);
    if (w.Chance(50))
        b->label = u"Press";
    // Each fade is either off (0) or 0.25 per step, independently for in and out.
    b->fadeInStep = w.Chance(50) ? 0.25 : 0.0;
    b->fadeOutStep = w.Chance(50) ? 0.25 : 0.0;
    b->noFrame = w.Chance(20);
    b->invertDownLook = w.Chance(20);
    b->depressWhenNotHovered = w.Chance(20);
    return b;
}

Widget* MakeDialog(RandomWorld& w)
{
    const int id = w.nextDialogId++;
    auto* d = new Dialog(id, w.Chance(50), u"Header", u"Body text that wraps over lines", u"Footer", w.Rand(0, 3));
    // Small insets leave room for buttons the mouse can hit.
    const int inset = w.Rand(0, 24);
    d->contentInsets = {inset, inset, inset, inset};
    // The three listener setups are equally likely: none, the do-nothing one, or the one that
    // closes the dialog from its own button callback.
    switch (w.Rand(0, 2)) {
    case 0: d->dialogListener = nullptr; break;
    case 1: d->dialogListener = &w.dialogListener; break;
    default:
        d->dialogListener = &w.closingDialogListener;
        // Registered by id so the closing listener can map the id passed to its callback back to
        // this dialog.
        w.closingDialogListener.dialogs[id] = d;
        break;
    }
    return d;
}

// MakeWidget draws a row uniformly, so each of the eleven kinds is picked about one time in
// eleven.
const WidgetKind kWidgetKinds[] = {
    {"Widget", [](RandomWorld&) -> Widget* { return new Widget; }, true},
    {"RecordingWidget", [](RandomWorld&) -> Widget* { return new RecordingWidget("r", nullptr); }, true},
    {"MischiefWidget", [](RandomWorld& w) -> Widget* { return new MischiefWidget(w); }, true},
    {"ButtonWidget", MakeButton<ButtonWidget>, true},
    {"DialogButton", MakeButton<DialogButton>, true},
    {"Dialog", MakeDialog, true},
    {"Checkbox",
     [](RandomWorld& w) -> Widget* {
         // About one checkbox in five gets no listener, exercising the null case.
         auto* box = new Checkbox(w.Chance(80) ? &w.checkboxListener : nullptr);
         if (w.Chance(30))
             box->uncheckedImage = &w.thumbImage;
         if (w.Chance(30))
             box->checkedRect = Rect(0, 0, 5, 5);
         return box;
     },
     true},
    {"Slider",
     [](RandomWorld& w) -> Widget* {
         // Track, thumb and listener are each left out at times (30%, 20%, 10%), and the 1 is the
         // id the slider reports with its changes.
         auto* slider = new Slider(w.Chance(70) ? &w.trackImage : nullptr, w.Chance(80) ? &w.thumbImage : nullptr,
                                   1, w.Chance(90) ? &w.sliderListener : nullptr);
         slider->horizontal = w.Chance(60);
         return slider;
     },
     true},
    {"EditWidget",
     [](RandomWorld& w) -> Widget* {
         auto* edit = new EditWidget(w.Chance(90) ? &w.editListener : nullptr);
         // Half the fields get a length limit of 0 to 20, far below the 300-character clipboard
         // text set in the constructor.
         edit->maxLength = w.Chance(50) ? w.Rand(0, 20) : -1;
         edit->maxPixelWidth = w.Chance(30) ? w.Rand(0, 100) : -1;
         edit->passwordChar = w.Chance(20) ? u'*' : 0;
         if (w.Chance(50))
             edit->SetText(u"some text", w.Chance(50));
         return edit;
     },
     true},
    {"ScrollbarWidget",
     [](RandomWorld& w) -> Widget* {
         auto* bar = new ScrollbarWidget(w.Chance(90) ? &w.scrollListener : nullptr);
         bar->SetHorizontal(w.Chance(40));
         bar->fixedThumb = w.Chance(20);
         // Width 0 to 40 and height 0 to 90, so zero-sized bars occur.
         bar->ResizeScrollbar(0, 0, w.Rand(0, 40), w.Rand(0, 90));
         bar->SetInvisibleWhenUnused(w.Chance(20));
         bar->SetMaxValue(w.Rand(0, 200));
         bar->SetPageSize(w.Rand(0, 60));
         // Drawn from -10 to 210, so the value can lie below zero or above the maximum just set.
         bar->SetValue(w.Rand(-10, 210));
         return bar;
     },
     true},
    {"FlashWidget", [](RandomWorld& w) -> Widget* { return new RandomFlashWidget(uint32_t(w.Rand(0, 1 << 30))); },
     true},
};

Widget* RandomWorld::MakeWidget()
{
    const WidgetKind& kind = kWidgetKinds[Rand(0, static_cast<int>(std::size(kWidgetKinds)) - 1)];
    Widget* w = kind.make(*this);
    // Position from -20 to kSize and size from 0 to 90 on each axis, so empty and off-screen
    // widgets occur.
    w->SetBounds(Rand(-20, kSize), Rand(-20, kSize), Rand(0, 90), Rand(0, 90));
    w->zOrder = Rand(0, 3);
    w->takesFocus = Chance(50);
    w->mouseVisible = Chance(85);
    w->translucent = Chance(20);
    w->transparentParts = Chance(20);
    w->handCursorOnHover = Chance(30);
    w->overlayPriority = Rand(0, 3);
    if (Chance(20))
        w->insetLeft = Rand(0, 10);
    if (Chance(10))
        w->flagsMod = WidgetFlagsMod(Rand(0, 63), Rand(0, 63));
    w->SetColor(0, Color(Rand(0, 255), Rand(0, 255), Rand(0, 255)));
    // Recorded before returning; attaching is left to the caller, which may attach it or leave it
    // detached.
    live.insert(w);
    if (!kind.takesForeignChildren)
        noForeignChildren.insert(w);
    return w;
}

// Picks one live widget and one of fourteen changes with equal odds; the default branch (13) adds
// a new widget instead of changing w.
void RandomWorld::ChangeTree()
{
    Widget* w = AnyLive();
    if (!w)
        return;
    switch (Rand(0, 13)) {
    case 0: {
        // 40% go to the manager's root; otherwise the parent is any live widget, which can be w
        // itself or one of its descendants, so AttachChild must refuse such cycles.
        Widget* parent = Chance(40) ? nullptr : AnyLive();
        if (parent && noForeignChildren.count(parent))
            parent = nullptr;
        if (parent)
            parent->AttachChild(w);
        else
            wm.AttachChild(w);
        break;
    }
    case 1:
        if (w->parent)
            w->parent->DetachChild(w);
        break;
    case 2:
        if (w->parent)
            w->parent->RaiseToTop(w);
        break;
    case 3:
        if (w->parent)
            w->parent->LowerToBottom(w);
        break;
    case 4:
        if (w->parent) {
            // The hint is any live widget, so it may be w itself or a widget with a different
            // parent.
            Widget* sibling = AnyLive();
            if (Chance(50))
                w->parent->PlaceChildBelow(w, sibling);
            else
                w->parent->PlaceChildAbove(w, sibling);
        }
        break;
    case 5: w->SetVisible(!w->visible); break;
    case 6: w->SetDisabled(!w->disabled); break;
    case 7: w->SetBounds(Rand(-20, kSize), Rand(-20, kSize), Rand(0, 90), Rand(0, 90)); break;
    // Only queued; w stays in live and in the tree until FlushDeletes runs at step depth zero.
    case 8: app.QueueDeferredDelete(w); break;
    case 9:
        // Pushes with the manager's default mod half the time, otherwise a mask drawn from 0 to
        // 63.
        if (Chance(50))
            wm.PushModalLayer(w, Chance(50) ? wm.defaultModalMod : WidgetFlagsMod(0, Rand(0, 63)));
        else
            wm.PopModalLayer(Chance(70) && !wm.modalLayers.empty() ? wm.modalLayers.back().opener : w);
        break;
    // Focus can be asked for any widget, detached or not, focusable or not.
    case 10: wm.SetFocusWidget(w); break;
    case 11:
        if (Chance(50))
            w->tabNext = AnyLive();
        else
            w->tabPrev = AnyLive();
        break;
    case 12:
        // The popup is set only for direct children of the manager and the ctrl-tab target only
        // for attached widgets; a detached widget changes neither.
        if (w->manager && !w->parent)
            break;
        if (Chance(30) && w->parent == &wm)
            wm.popupWidget = w;
        else if (w->manager)
            wm.ctrlTabTarget = w;
        break;
    default:
        // Creation stops at 60 live widgets; new ones always go to the manager's root.
        if (live.size() < 60)
            wm.AttachChild(MakeWidget());
        break;
    }
}

// Twenty equally likely outcomes; mouse moves take four of them and tree changes (cases 18 and 19)
// two.
void RandomWorld::Event()
{
    // Coordinates reach 30 pixels beyond each screen edge, so points outside the screen are also
    // sent.
    const int x = Rand(-30, kSize + 30);
    const int y = Rand(-30, kSize + 30);
    static constexpr ClickCode kCodes[] = {CLICK_LEFT, CLICK_LEFT_DOUBLE, CLICK_RIGHT, CLICK_RIGHT_DOUBLE,
                                           CLICK_MIDDLE};
    // Includes a negative code and codes above 255 next to ordinary keys.
    static constexpr int kKeys[] = {
        KEYCODE_TAB, KEYCODE_SHIFT, KEYCODE_CONTROL, 8, 13, 18, 27, 35, 36, 37, 39, 46, 65, 90, 254, 300, -1};
    // Typed characters, the editing controls among them (copy, paste, cut, undo).
    static constexpr char16_t kChars[] = {3, 22, 24, 26, 8, 13, u'a', u'Z', u' '};
    switch (Rand(0, 19)) {
    case 0:
    case 1:
    case 2:
    case 3: wm.HandleMouseMove(x, y); break;
    case 4:
    case 5: wm.HandleMouseDown(x, y, kCodes[Rand(0, 4)]); break;
    case 6:
    case 7: wm.HandleMouseUp(x, y, kCodes[Rand(0, 4)]); break;
    case 8: wm.HandleMouseWheel(Rand(-240, 240)); break;
    case 9: wm.HandleKeyDown(kKeys[Rand(0, static_cast<int>(std::size(kKeys)) - 1)]); break;
    case 10: wm.HandleKeyUp(kKeys[Rand(0, static_cast<int>(std::size(kKeys)) - 1)]); break;
    case 11:
        // Tab 30% of the time, a listed character 0.7 x 0.4 = 28%, and any UTF-16 unit the
        // remaining 42%.
        if (Chance(30))
            wm.HandleKeyChar(u'\t');
        else if (Chance(40))
            wm.HandleKeyChar(kChars[Rand(0, static_cast<int>(std::size(kChars)) - 1)]);
        else
            wm.HandleKeyChar(static_cast<char16_t>(Rand(0, 0xFFFF)));
        break;
    case 12:
        if (Chance(50))
            wm.OnAppFocusLost();
        else
            wm.OnAppFocusGained();
        break;
    case 13:
        if (Chance(50))
            wm.ReleaseHeldButtons();
        else
            wm.HandleMouseExit();
        break;
    case 14: wm.UpdateFrame(); break;
    case 15: wm.DrawScreen(); break;
    case 16: NestedLoop(); break;
    case 17: {
        TreeWalkFlags flags;
        wm.InitTreeWalkFlags(flags);
        // Walks the whole tree with an elapsed time of 0.5, using flags the manager fills first.
        wm.UpdateTreeElapsed(flags, 0.5f);
        break;
    }
    default: ChangeTree(); break;
    }
}

void RandomWorld::NestedLoop()
{
    // Beyond three levels, Act and Event keep running but no deeper loop starts.
    if (nesting >= 3)
        return;
    ++nesting;
    // The outer handler is moved aside and restored afterwards, so a loop running around this one
    // resumes with its own handler.
    auto saved = std::move(app.onAppStep);
    int steps = Rand(1, 4);
    // steps is captured by reference; the handler is replaced before steps goes out of scope. With
    // steps 2, two app steps each run one Event and one ChangeTree.
    app.onAppStep = [this, &steps](TestWidgetApp&) {
        Event();
        ChangeTree();
        return --steps > 0;
    };
    while (app.AppStep(nullptr)) {
    }
    app.onAppStep = std::move(saved);
    --nesting;
}

void RandomWorld::FlushDeletes()
{
    // Inside a step nothing is freed; queued widgets stay in live until a call made outside every
    // step.
    if (app.deferredDeletes.StepDepth() > 0)
        return;
    // Collected first, because erasing from live while iterating it would invalidate the loop.
    std::vector<Widget*> doomed;
    for (Widget* w : live)
        if (app.deferredDeletes.Contains(w))
            doomed.push_back(w);
    for (Widget* w : doomed) {
        live.erase(w);
        noForeignChildren.erase(w);
    }
    // Tab links are the harness's own references; the manager's references are left to the
    // framework and checked by CheckInvariants.
    for (Widget* other : live) {
        for (Widget* w : doomed) {
            if (other->tabNext == w)
                other->tabNext = nullptr;
            if (other->tabPrev == w)
                other->tabPrev = nullptr;
        }
    }
    // Freed only after live and the tab links no longer name these widgets.
    app.FlushDeferredDeletes();
}

// An ASSERT failure returns only from this call, so the test loop relies on HasFailure to stop.
// Equal z-orders pass, since each child needs only to be no lower than the one before it.
void CheckSubtree(WidgetContainer* node, WidgetManager* wm, std::set<const Widget*>& seen)
{
    int lastZ = -1000000;
    for (Widget* child : node->children) {
        ASSERT_TRUE(seen.insert(child).second) << "a widget is in the tree twice";
        ASSERT_EQ(child->parent, node);
        ASSERT_EQ(child->manager, wm);
        ASSERT_GE(child->zOrder, lastZ) << "children out of z-order";
        lastZ = child->zOrder;
        CheckSubtree(child, wm, seen);
    }
}

void RandomWorld::CheckInvariants()
{
    std::set<const Widget*> attached;
    // attached collects every widget reachable from the manager; the checks below split live
    // widgets on membership in it.
    CheckSubtree(&wm, &wm, attached);
    for (Widget* w : live) {
        if (attached.count(w))
            continue;
        EXPECT_EQ(w->manager, nullptr) << "a detached widget keeps its manager";
        // A detached widget may still hang under another detached widget; that parent must still
        // list it.
        if (w->parent) {
            ASSERT_TRUE(w->parent->ContainsChild(w)) << "a parent lost its child";
        }
    }
    // Each manager reference must be null or point into the attached tree.
    auto attachedOrNull = [&](const Widget* w) { return !w || attached.count(w) > 0; };
    EXPECT_TRUE(attachedOrNull(wm.hoverWidget));
    EXPECT_TRUE(attachedOrNull(wm.pressedWidget));
    EXPECT_TRUE(attachedOrNull(wm.focusWidget));
    EXPECT_TRUE(attachedOrNull(wm.modalBase));
    EXPECT_TRUE(attachedOrNull(wm.popupWidget));
    EXPECT_TRUE(attachedOrNull(wm.ctrlTabTarget));
    for (const ModalLayer& layer : wm.modalLayers) {
        EXPECT_TRUE(attachedOrNull(layer.prevBase));
        EXPECT_TRUE(attachedOrNull(layer.prevFocus));
    }
    // Any pressed widget implies that at least one button is held.
    if (wm.pressedWidget) {
        EXPECT_NE(wm.buttonsOnPressed, 0);
    }
    // The per-widget flags agree with the manager.
    for (const Widget* w : attached) {
        EXPECT_EQ(w->hovered, w == wm.hoverWidget);
        if (w->pressed) {
            EXPECT_EQ(w, wm.pressedWidget);
        }
        if (w->hasFocus) {
            EXPECT_EQ(w, wm.focusWidget);
        }
    }
    // Drawing leaves no state behind: overlays queued during DrawScreen are gone and no screen
    // graphics remain.
    EXPECT_TRUE(wm.deferredOverlays.empty());
    EXPECT_EQ(wm.screenGraphics, nullptr);
}

void MischiefWidget::Act()
{
    RandomWorld& w = world;
    switch (w.Rand(0, 12)) {
    // Running a nested loop from here starts one from inside a handler or an update walk, where
    // the tree is already being walked.
    case 11:
        w.NestedLoop(); // from inside a handler or an update walk
        break;
    // Only queued, so this object stays valid for the rest of the handler.
    case 0: TheWidgetApp()->QueueDeferredDelete(this); break;
    case 1:
        if (parent)
            parent->DetachChild(this);
        break;
    case 2:
        if (parent)
            parent->RaiseToTop(this);
        break;
    case 3: SetVisible(!visible); break;
    // Act only disables; ChangeTree's case 6 toggles, so a disabled widget can come back.
    case 4: SetDisabled(true); break;
    case 5:
        if (manager)
            manager->PushModalLayer(this);
        break;
    case 6:
        if (manager)
            manager->PopModalLayer(this);
        break;
    case 7:
        if (!children.empty())
            DetachChild(children.back());
        break;
    case 8:
        // other may be this widget or one of its descendants, which AttachChild has to refuse.
        if (Widget* other = w.AnyLive(); other && !w.noForeignChildren.count(other))
            other->AttachChild(this);
        break;
    case 9:
        if (manager)
            manager->SetFocusWidget(w.AnyLive());
        break;
    case 10:
        SetBounds(w.Rand(-20, RandomWorld::kSize), w.Rand(-20, RandomWorld::kSize), w.Rand(0, 90), w.Rand(0, 90));
        break;
    default: w.ChangeTree(); break;
    }
}

void MischiefWidget::Update()
{
    Widget::Update();
    if (world.Chance(10))
        Act();
}

void MischiefWidget::OnMouseDownButton(int, int, int, int)
{
    Act();
}

void MischiefWidget::OnMouseUpButton(int, int, int, int)
{
    if (world.Chance(50))
        Act();
}

void MischiefWidget::OnMouseEnter()
{
    if (world.Chance(30))
        Act();
}

void MischiefWidget::OnMouseLeave()
{
    if (world.Chance(30))
        Act();
}

void MischiefWidget::OnMouseDrag(int, int)
{
    if (world.Chance(30))
        Act();
}

void MischiefWidget::OnKeyDown(int key)
{
    Widget::OnKeyDown(key);
    if (world.Chance(30))
        Act();
}

void MischiefWidget::OnKeyChar(char16_t)
{
    if (world.Chance(30))
        Act();
}

void MischiefWidget::OnFocusGained()
{
    Widget::OnFocusGained();
    if (world.Chance(20))
        Act();
}

void MischiefWidget::OnFocusLost()
{
    Widget::OnFocusLost();
    if (world.Chance(20))
        Act();
}

void MischiefWidget::Draw(Graphics& g)
{
    g.color = GetColor(0);
    g.FillRectangle(0, 0, width, height);
    // Asks for an overlay with priority 0 to 4 during drawing; CheckInvariants then expects the
    // manager's overlay list to be empty again.
    if (manager && world.Chance(30))
        manager->AddDeferredOverlay(this, world.Rand(0, 4));
}

// The test parameter is the seed for RandomWorld.
class RandomEvents : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RandomEvents, TreeAndManagerStayConsistent)
{
    RandomWorld world(GetParam());
    // Twelve top-level widgets to start with; the rest come from ChangeTree.
    for (int i = 0; i < 12; ++i)
        world.wm.AttachChild(world.MakeWidget());
    for (int i = 0; i < 5000; ++i) {
        world.Event();
        // Flushing on only 5% of events lets queued deletions pile up, so events and nested loops
        // meet widgets that are queued but still attached.
        if (world.Chance(5))
            world.FlushDeletes();
        world.CheckInvariants();
        // Catches ASSERT failures from helper calls, reports which seed and event failed, and
        // stops that seed's run.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "seed " << GetParam() << ", event " << i;
            return;
        }
    }
}

// Range excludes its end, so seeds 1 to 16 run.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomEvents, ::testing::Range(1u, 17u));

} // namespace
} // namespace Quib
