// The appear curve of popups, their drawing transform, the dark backdrop
// and the open-close-delete cycle of a popup over its backdrop.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "src/GameResources.h"
#include "src/PsdPicture.h"
#include "src/ui/DarkBack.h"
#include "src/ui/PopupAnimation.h"
#include "src/screens/PopupAppear.h"
#include "src/ui/ScaleButton.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestWidgetApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Quib::PopupTests {
namespace {

using namespace Testing;

// An opaque picture of one colour.
std::unique_ptr<MemoryImage> Solid(int w, int h, uint32_t argb)
{
    // One ARGB word per pixel, w * h in all, for example 200 words for a 20 x 10 picture.
    std::vector<uint32_t> words(size_t(w * h), argb);
    auto image = std::make_unique<MemoryImage>(nullptr);
    image->AssignPixels(words.data(), w, h, true);
    return image;
}

// Binds IMAGE_DARK_BACK for the life of the object.
class ScopedDarkBackImage {
public:
    // The global's previous value is saved before it is replaced, so the destructor restores it
    // even when a failed ASSERT leaves the test early; copying is deleted so two objects cannot
    // both restore the same saved value.
    explicit ScopedDarkBackImage(Image* image) : old(IMAGE_DARK_BACK) { IMAGE_DARK_BACK = image; }
    ~ScopedDarkBackImage() { IMAGE_DARK_BACK = old; }
    ScopedDarkBackImage(const ScopedDarkBackImage&) = delete;
    ScopedDarkBackImage& operator=(const ScopedDarkBackImage&) = delete;

private:
    Image* old;
};

// The expected values rise along 1.2 * sin(p * pi / 1.6), reaching 1.2 at p = 0.8, then settle
// along 1 + 0.1 * (1 + cos((p - 0.8) * 5 * pi)): p = 0.9 gives 1 + 0.1 * (1 + 0) = 1.1, and p = 1
// gives 1 + 0.1 * (1 - 1) = 1.
TEST(PopupAppear, ScaleRisesToOnePointTwoAndSettlesAtOne)
{
    struct Case {
        float p, scale;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {0.4f, 1.2f * std::sin(0.25f * 3.14159265f)},
        {0.7999f, 1.2f},
        {0.8f, 1.2f},
        // Just past 0.8 the cosine branch holds: the sine one gives 1.19977.
        {0.81f, 1.0f + 0.1f * (1.0f + std::cos(0.05f * 3.14159265f))},
        {0.9f, 1.1f},
        {1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PopupAppearScale(c.p), c.scale, 1e-4f) << "p = " << c.p;
}

// Grey rises linearly from 100 to 255 and alpha from 0 to 255, with fractions dropped: at p = 0.5,
// 100 + 155 * 0.5 = 177.5 gives 177 and 255 * 0.5 = 127.5 gives 127.
TEST(PopupAppear, ColourBrightensFromTransparentGreyToOpaqueWhite)
{
    struct Case {
        float p;
        Color color;
    };
    const Case cases[] = {
        {0.0f, Color(100, 100, 100, 0)},
        {0.5f, Color(177, 177, 177, 127)},
        {1.0f, Color(255, 255, 255, 255)},
        {1.5f, Color(255, 255, 255, 255)}, // clamped
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopupAppearColor(c.p), c.color) << "p = " << c.p;
}

// The step count starts at 1 because the call that reports arrival is itself a step. Thirty-three
// steps of 0.03 reach 0.99 and the 34th snaps exactly onto the target, which the exact comparison
// of progress relies on. The cap of 100 ends the loop if arrival is never reported.
TEST(PopupAppear, OpeningAndClosingTakeThirtyFourSteps)
{
    struct Case {
        float from, to;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{1.0f, 0.0f}}) {
        float progress = c.from;
        int steps = 1;
        while (!StepPopupProgress(progress, c.to) && steps < 100)
            ++steps;
        EXPECT_EQ(steps, 34) << c.from << " -> " << c.to;
        EXPECT_EQ(progress, c.to);
    }
}

// With transX 300 and transY 200, a 400 x 300 popup is centred at 300 + 200 = 500 and 200 + 150 =
// 350, so the scale origin is the popup centre in screen coordinates, translation included; the
// tint (177, 177, 177, 127) is PopupAppearColor(0.5).
TEST(PopupTransform, TintsAndScalesAboutThePopupCentre)
{
    MemoryImage screen(nullptr);
    screen.Resize(1024, 768);
    Graphics g(&screen);
    g.transX = 300.0f;
    g.transY = 200.0f;
    ApplyPopupTransform(g, 0.5f, 400, 300);
    EXPECT_TRUE(g.colorizeImages);
    EXPECT_EQ(g.color, Color(177, 177, 177, 127));
    EXPECT_FLOAT_EQ(g.scaleX, PopupAppearScale(0.5f));
    EXPECT_FLOAT_EQ(g.scaleY, PopupAppearScale(0.5f));
    EXPECT_FLOAT_EQ(g.scaleOrigX, 500.0f);
    EXPECT_FLOAT_EQ(g.scaleOrigY, 350.0f);
}

// The expected rects add W = ceil-like w * s to the width and move the left edge by half of it:
// 200 * 1.2 = 240 gives W = 241, so x = 400 - 120 = 280 and width = 200 + 241 = 441. At the right
// edge, 124 + 149 = 273 from x = 826 would end at 1099 and is cut to 1024 - 826 = 198.
TEST(PopupTransform, ClipWidensAboutItsCentreButNeverPastThePicture)
{
    struct Case {
        const char* what;
        Rect clip;
        float p;
        Rect widened;
    };
    const Case cases[] = {
        // s = 1.2: W = 241, H = 121; well inside the picture.
        {"grown, inside", Rect(400, 300, 200, 100), 0.8f, Rect(280, 240, 441, 221)},
        // s < 1: W and H stay w and h.
        {"shrunk, inside", Rect(400, 300, 200, 100), 0.4f, Rect(300, 250, 400, 200)},
        // The whole picture would become (-520, -384, 2253, 1690).
        {"whole picture", Rect(0, 0, 1024, 768), 0.8f, Rect(0, 0, 1024, 768)},
        // W = 149, H = 82, cut at the picture's right and bottom edges.
        {"at the right edge", Rect(900, 700, 124, 68), 0.8f, Rect(826, 659, 198, 109)},
        {"empty", Rect(10, 10, 0, 0), 0.8f, Rect(10, 10, 0, 0)}, // stays empty, not a pixel
    };
    for (const Case& c : cases) {
        MemoryImage screen(nullptr);
        screen.Resize(1024, 768);
        Graphics g(&screen);
        g.clipRect = c.clip;
        ApplyPopupTransform(g, c.p, c.clip.width, c.clip.height);
        EXPECT_EQ(g.clipRect, c.widened) << c.what;
    }
    // Without a picture to draw into nothing is left to draw.
    Graphics measuring(nullptr);
    measuring.clipRect = Rect(0, 0, 1024, 768);
    ApplyPopupTransform(measuring, 0.8f, 1024, 768);
    EXPECT_EQ(measuring.clipRect.width * measuring.clipRect.height, 0);
}

TEST(PopupTransform, ScaledPictureOutgrowsThePopupUpToThePictureEdges)
{
    struct Case {
        const char* what;
        float p;
        Point inside, outside; // drawn / untouched
    };
    // A 60 x 40 white popup at (20, 20) on a 100 x 80 screen, centre (50, 40).
    // (Memory pictures stretch untinted; the tint is the display's.)
    const Case cases[] = {
        // 72 x 48 about the centre: 14..85 by 16..63, past the popup's clip.
        {"swollen", 0.8f, {15, 17}, {12, 40}},
        {"open", 1.0f, {20, 20}, {19, 40}},
        // s = 0.46: 27 x 18 about the centre, 36..63 by 31..49.
        {"small", 0.2f, {37, 32}, {34, 40}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<MemoryImage> screen(NewScreen(100, 80));
        std::unique_ptr<MemoryImage> popup = Solid(60, 40, 0xffffffff);
        Graphics g(screen.get());
        g.transX = 20.0f;
        g.transY = 20.0f;
        // The clip is the popup's own 60 x 40 area in translated coordinates. The transform widens
        // it, which is why the swollen case draws at (15, 17), outside the popup's top-left corner
        // at (20, 20).
        g.ReplaceClip(0, 0, 60, 40);
        ApplyPopupTransform(g, c.p, 60, 40);
        g.DrawImageAt(popup.get(), 0, 0);
        EXPECT_NE(screen->GetPixel(c.inside.x, c.inside.y), 0xff000000u) << c.what;
        // The untouched points are compared with opaque black, so the checks assume NewScreen's
        // pixels start as 0xff000000.
        EXPECT_EQ(screen->GetPixel(c.outside.x, c.outside.y), 0xff000000u) << c.what;
    }
    // A full-screen popup swells past every edge: the picture's border
    // pixels are drawn and nothing is written outside the picture.
    std::vector<uint32_t> guarded(100 * 80, 0xff000000u);
    auto screen = std::make_unique<MemoryImage>(nullptr);
    screen->AssignPixels(guarded.data(), 100, 80, true);
    std::unique_ptr<MemoryImage> popup = Solid(100, 80, 0xffffffff);
    Graphics g(screen.get());
    ApplyPopupTransform(g, 0.8f, 100, 80);
    // Widening a clip that already covers the whole 100 x 80 picture leaves it exactly that size.
    EXPECT_EQ(g.clipRect, Rect(0, 0, 100, 80));
    g.DrawImageAt(popup.get(), 0, 0);
    for (Point p : {Point(0, 0), Point(99, 0), Point(0, 79), Point(99, 79)})
        EXPECT_NE(screen->GetPixel(p.x, p.y), 0xff000000u) << p.x << ", " << p.y;
}

// A destination that notes the colour of every picture drawn into it (the
// tint reaches the display, whatever the software stretch makes of it).
class TintRecorder : public Image {
public:
    // A 200 x 200 destination whose drawing overrides only record the tint and draw nothing, so
    // the size of tints counts the drawing calls that reached it.
    TintRecorder()
    {
        width = 200;
        height = 200;
    }
    void PutImage(Image*, int, int, const Rect&, const Color& c, DrawMode) override { tints.push_back(c); }
    void PutImageSubpixel(Image*, float, float, const Rect&, const Rect&, const Color& c, DrawMode) override
    {
        tints.push_back(c);
    }
    void PutImageStretched(Image*, const Rect&, const Rect&, const Rect&, const Color& c, DrawMode, bool) override
    {
        tints.push_back(c);
    }
    void PutImageMatrix(Image*, float, float, const Matrix3x3&, const Rect&, const Color& c, DrawMode, const Rect&,
                        int) override
    {
        tints.push_back(c);
    }
    void PutImageStretchedMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color& c, DrawMode,
                                   bool) override
    {
        tints.push_back(c);
    }
    std::vector<Color> tints;
};

TEST(PopupTransform, ButtonsTakeTheTintOfTheirPopup)
{
    PsdPicture layout;
    auto layer = std::make_unique<PsdPictureLayer>();
    layer->name = "ok_in";
    layer->x = 10;
    layer->y = 10;
    layer->TakeImage(Solid(20, 10, 0xffffffff));
    layout.layers.push_back(std::move(layer));
    // A one-layer layout holding an "ok_in" picture at (10, 10) gives the button something to
    // draw.
    std::unique_ptr<ScaleButton> button(CreateDialogScaleButton(layout, nullptr, "ok_in", "ok_ac", u""));
    Widget popup;
    popup.SetBounds(0, 0, 40, 30);
    for (float p : {0.1f, 0.5f, 0.8f, 1.0f}) {
        AnimatePopupButton(popup, button.get(), p);
        // A fresh recorder for each p, so the single recorded tint belongs to that progress only.
        TintRecorder screen;
        Graphics g(&screen);
        button->Draw(g);
        ASSERT_EQ(screen.tints.size(), 1u) << p;
        EXPECT_EQ(screen.tints[0], PopupAppearColor(p)) << p;
    }
}

// ---- DarkBack ----

struct Closer {
    // Counts how often the delegate fires, so a test can tell one close from several.
    void Close() { ++closes; }
    int closes = 0;
};

// The backdrop takes the application's 1024 x 768 size. Fading moves 0.03 per update, so the first
// update gives 0.03 and the 34th gives exactly 1, in step with the popup's own appear.
TEST(DarkBack, CoversTheApplicationAndFadesInFromTheFirstUpdate)
{
    TestWidgetApp app(1024, 768);
    DarkBack back(Delegate(), 7);
    EXPECT_EQ(back.GetBounds(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(back.tag, 7);
    EXPECT_EQ(back.fade, 0.0f);
    EXPECT_EQ(back.fadeTarget, 1.0f);
    back.Update();
    EXPECT_FLOAT_EQ(back.fade, 0.03f);
    for (int i = 1; i < 34; ++i)
        back.Update();
    EXPECT_EQ(back.fade, 1.0f);
}

// The expected pixels show the black backdrop drawn at half the fade's strength: fade 0.5 darkens
// white by about a quarter (0xc0), and fade 1 by half (0x80). Near allows for rounding.
TEST(DarkBack, DarkensTheBoardAtMostByHalf)
{
    struct Case {
        float fade;
        uint32_t pixel; // white board under a black backdrop picture
    };
    const Case cases[] = {{0.0f, 0xffffffff}, {0.5f, 0xffc0c0c0}, {1.0f, 0xff808080}};
    std::unique_ptr<MemoryImage> black = Solid(40, 30, 0xff000000);
    // Binds the black picture as the backdrop image for the whole loop and restores the old one
    // when the test ends.
    ScopedDarkBackImage bound(black.get());
    for (const Case& c : cases) {
        std::unique_ptr<MemoryImage> screen = Solid(40, 30, 0xffffffff);
        DarkBack back(Delegate(), 0);
        back.fade = c.fade;
        Graphics g(screen.get());
        back.Draw(g);
        EXPECT_PRED2(Near, screen->GetPixel(20, 15), c.pixel) << "fade " << c.fade;
    }
}

TEST(DarkBack, OnlyTheFirstClickAfterTheFadeClosesThePopup)
{
    TestWidgetApp app(1024, 768);
    Closer closer;
    DarkBack back(Delegate(&closer, &Closer::Close), 0);
    // Each of the first 33 updates leaves the fade below 1, and the clicks made then are ignored.
    for (int i = 0; i < 33; ++i) {
        back.Update();
        back.OnMouseDownButton(5, 5, 0, 1);
    }
    EXPECT_EQ(closer.closes, 0) << "clicks while fading in";
    back.Update();
    // After the 34th update the fade is 1, and the first click closes whatever its button and
    // click count; the click after it does nothing more.
    back.OnMouseDownButton(5, 5, 1, 2); // any button, any count
    EXPECT_EQ(closer.closes, 1);
    back.OnMouseDownButton(5, 5, 0, 1);
    EXPECT_EQ(closer.closes, 1);
}

// Fading from 1 to 0 takes 34 updates. After the 33rd the backdrop is still attached; on the 34th
// it detaches itself and queues itself for deferred deletion only when removeWhenFaded is set.
// Otherwise the test detaches and deletes it.
TEST(DarkBack, FadedOutItRemovesItselfOnlyWhenAsked)
{
    for (bool remove : {false, true}) {
        TestWidgetApp app(1024, 768);
        auto* back = new DarkBack(Delegate(), 0);
        app.manager->AttachChild(back);
        back->fade = 1.0f;
        back->fadeTarget = 0.0f;
        back->removeWhenFaded = remove;
        for (int i = 0; i < 33; ++i)
            back->Update();
        EXPECT_EQ(back->parent, app.manager.get());
        back->Update();
        EXPECT_EQ(back->fade, 0.0f);
        EXPECT_EQ(back->parent != nullptr, !remove) << remove;
        EXPECT_EQ(app.deferredDeletes.Contains(back), remove) << remove;
        if (!remove) {
            app.manager->DetachChild(back);
            delete back;
        }
    }
}

// ---- a popup over its backdrop ----

// A popup with one button away from its centre and one on it.
class TestPopup : public Widget {
public:
    explicit TestPopup(int* deletions) : deleted(deletions)
    {
        // The popup is centred on the 1024 x 768 screen at 312 + 200 = 512 and 234 + 150 = 384.
        // Each home is a button centre in popup coordinates: away's (40, 30, 80, 40) gives (80,
        // 50), and centred's (200, 150) is the popup centre itself.
        SetBounds(312, 234, 400, 300);
        for (ScaleButton*& b : {std::ref(away), std::ref(centred)}) {
            b = new ScaleButton(0, nullptr);
            AttachChild(b);
        }
        away->SetBounds(40, 30, 80, 40);
        away->homeX = 80;
        away->homeY = 50;
        centred->SetBounds(160, 130, 80, 40);
        centred->homeX = 200;
        centred->homeY = 150;
        // Places the buttons for progress 0 straight away, so they start at scale 0.
        Animate();
    }
    ~TestPopup() override
    {
        DetachAllChildren(true, false);
        // Lets the fixture count deletions, including those the widget manager makes.
        ++*deleted;
    }
    // Order matters: base update first, then the appear progress steps, then the buttons are
    // placed for the new progress.
    void Update() override
    {
        Widget::Update();
        appear.Update(*this);
        Animate();
    }
    void Close() { appear.Close(); }
    void Animate()
    {
        AnimatePopupButton(*this, away, appear.progress);
        AnimatePopupButton(*this, centred, appear.progress);
    }

    PopupAppear appear;
    ScaleButton* away = nullptr;
    ScaleButton* centred = nullptr;
    int* deleted;
};

class PopupOverBackdrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.Initialize();
        ASSERT_TRUE(env.fatalExits.empty());
        app.WindowState().EnterMainLoop(TimeGetTime());
        // Shown, as the main loop shows it: a window that cannot be seen pauses the game.
        app.MainWindow()->Show(ShowCommand::ShowNoActivate);
        // The backdrop's close delegate closes the popup, and the popup's darkBack link lets its
        // closing also fade out and remove the backdrop.
        back = new DarkBack(Delegate(), 0);
        popup = new TestPopup(&deletions);
        popup->appear.darkBack = back;
        back->closeDelegate = Delegate(popup, &TestPopup::Close);
        app.GetWidgetManager()->AttachChild(back);
        app.GetWidgetManager()->AttachChild(popup);
    }
    void TearDown() override
    {
        // No deletion means both widgets are still attached to the manager and must be detached
        // and freed here. After a self-deletion, each test that leaves something behind cleans it
        // up itself.
        if (deletions == 0) {
            app.GetWidgetManager()->DetachChild(popup);
            app.GetWidgetManager()->DetachChild(back);
            delete popup;
            delete back;
        }
    }
    // Runs application steps until n more updates have run.
    void RunUpdates(int n)
    {
        // One application step may run zero or more updates, depending on timing. The loop stops
        // at the target count, capped at a million steps. The ASSERT fails if a step overshoots or
        // the count is never reached.
        const int end = app.Timing().UpdateCount() + n;
        for (int steps = 0; app.Timing().UpdateCount() < end && steps < 1000000; ++steps)
            app.AppStep(nullptr);
        ASSERT_EQ(app.Timing().UpdateCount(), end);
    }
    struct Point2 {
        float x, y;
    };
    // The button's centre, with its sub-pixel part, in popup coordinates.
    static Point2 Centre(const ScaleButton& b)
    {
        // Integer half-size plus sub-pixel remainder; at home, the away button gives 40 + 0 + 40 =
        // 80 and 30 + 0 + 20 = 50.
        return {float(b.x) + b.remainderX + float(b.width / 2), float(b.y) + b.remainderY + float(b.height / 2)};
    }

    HeadlessAppEnvironment env;
    TestApp app;
    DarkBack* back = nullptr;
    TestPopup* popup = nullptr;
    int deletions = 0;
};

TEST_F(PopupOverBackdrop, OpensInThirtyFourUpdatesWithItsBackdrop)
{
    // The constructor's Animate ran at progress 0, so the button starts at scale 0.
    EXPECT_EQ(popup->away->scale, 0.0f);
    RunUpdates(33);
    EXPECT_LT(popup->appear.progress, 1.0f);
    EXPECT_LT(back->fade, 1.0f);
    RunUpdates(1);
    EXPECT_EQ(popup->appear.progress, 1.0f);
    EXPECT_EQ(back->fade, 1.0f);
    EXPECT_EQ(popup->away->scale, 1.0f);
    EXPECT_EQ(popup->away->GetBounds(), Rect(40, 30, 80, 40)) << "at its home";
    EXPECT_EQ(popup->away->color, Color::White);
}

TEST_F(PopupOverBackdrop, ABackdropClickClosesBothAndTheyDeleteThemselvesAfterThirtyFourUpdates)
{
    RunUpdates(34);
    // The point (5, 5) lies on the backdrop, well outside the popup's bounds from (312, 234).
    app.GetWidgetManager()->HandleMouseMove(5, 5);
    app.GetWidgetManager()->HandleMouseDown(5, 5, CLICK_LEFT);
    app.GetWidgetManager()->HandleMouseUp(5, 5, CLICK_LEFT);
    EXPECT_EQ(popup->appear.target, 0.0f);
    EXPECT_EQ(back->fadeTarget, 0.0f);
    EXPECT_TRUE(back->removeWhenFaded);

    float farthest = 0.0f; // of the away button from the popup centre
    float last = 0.0f;
    for (int i = 0; i < 33; ++i) {
        RunUpdates(1);
        ASSERT_EQ(deletions, 0) << "update " << i + 1;
        const auto c = Centre(*popup->away);
        last = std::hypot(c.x - 200.0f, c.y - 150.0f);
        farthest = std::max(farthest, last);
        // The centred button keeps its place at every scale.
        EXPECT_EQ(popup->centred->GetBounds(), Rect(160, 130, 80, 40));
        EXPECT_FLOAT_EQ(popup->centred->scale, popup->away->scale);
    }
    // The home distance is hypot(120, 100), about 156.2. A 1.2 swell puts the button near 187,
    // beyond 156.2 * 1.15, about 179.6; at the end of the shrink it must lie within 15.6 of the
    // centre.
    const float home = std::hypot(80.0f - 200.0f, 50.0f - 150.0f);
    EXPECT_GT(farthest, home * 1.15f) << "it swells first";
    EXPECT_LT(last, home * 0.1f) << "then shrinks into the centre";
    EXPECT_EQ(popup->parent, app.GetWidgetManager());
    // The 34th closing update brings progress to 0, and both widgets remove themselves.
    RunUpdates(1);
    // Detached in that update and deleted once the step unwound.
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(app.GetWidgetManager()->ContainsChild(back));
    EXPECT_TRUE(app.GetWidgetManager()->children.empty());
}

TEST_F(PopupOverBackdrop, WithoutABackdropThePopupClosesAlone)
{
    // Without the link, closing the popup leaves the backdrop attached and fully faded in.
    popup->appear.darkBack = nullptr;
    RunUpdates(34);
    popup->Close();
    RunUpdates(34);
    EXPECT_EQ(deletions, 1);
    ASSERT_TRUE(app.GetWidgetManager()->ContainsChild(back));
    EXPECT_EQ(back->fade, 1.0f);
    back->closeDelegate = Delegate(); // its popup is gone
    app.GetWidgetManager()->DetachChild(back);
    delete back;
}

} // namespace
} // namespace Quib::PopupTests
