// The display's set-up and presentation on headless windows: surfaces,
// pixel format, the aspect plan and its bars, refresh, the 3-D start, the
// capability test's say, and the software cursor on every path.
#include "framework/app/D3DInterfaceImpl.h"
#include "framework/app/DDInterface.h"
#include "framework/app/DisplayTester.h"
#include "framework/app/QuibAppBase.h"
#include "framework/graphics/D3DResult.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SoftwareDevice3D.h"
#include "platform/headless/HeadlessPresenter.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quib {
namespace {

// Fully opaque colours in the 0xAARRGGBB form that Drawn and ScreenPixel return. Tests compare
// them through Hex, so a failure prints both sides as eight hex digits instead of decimals.
constexpr uint32_t kBlue = 0xFF2040C0u;
constexpr uint32_t kRed = 0xFFF01010u;
constexpr uint32_t kBlack = 0xFF000000u;

// A headless window system whose presenters offer a 3-D device.
class DeviceWindowSystem : public HeadlessWindowSystem {
public:
    // The base WindowSystem makes the presenter, and the presenterDevice factory is then copied
    // into it. The factory has to be set before Init creates the presenter, because changing it
    // later does not reach a presenter that already exists.
    std::unique_ptr<Presenter> CreatePresenter(Window& window) override
    {
        auto presenter = WindowSystem::CreatePresenter(window);
        // The static_cast assumes the base always returns a HeadlessPresenter and does no runtime
        // check. Rig::Screen uses dynamic_cast for the same object.
        static_cast<HeadlessPresenter&>(*presenter).deviceFactory = presenterDevice;
        return presenter;
    }
    std::function<std::unique_ptr<Device3D>()> presenterDevice;
};

// Counts OnFreshDisplayTest calls so the capability test can check that the hook fires only when
// the tester ran and its result was fresh.
class CountingApp : public QuibAppBase {
public:
    void OnFreshDisplayTest() override { ++freshTests; }
    int freshTests = 0;
};

// An application of the given size with its display and a window.
struct Rig {
    // The desktop size, work area and window are set up before the DDInterface is attached, so
    // that Init later finds them in place. The app width and height are set before SetDisplay. The
    // default desktop is 1280 x 1024, and the display pointer is borrowed from the app, which owns
    // it.
    Rig(int appWidth, int appHeight, int clientWidth, int clientHeight, WindowMode mode = WindowMode::Windowed,
        int desktopWidth = 1280, int desktopHeight = 1024)
    {
        windows.screen.width = desktopWidth;
        windows.screen.height = desktopHeight;
        windows.screen.workArea = {0, 0, desktopWidth, desktopHeight};
        WindowSpec spec;
        spec.width = clientWidth;
        spec.height = clientHeight;
        spec.mode = mode;
        window = windows.CreateMainWindow(spec);
        app.Screen().SetAppWidth(appWidth);
        app.Screen().SetAppHeight(appHeight);
        app.SetDisplay(std::make_unique<DDInterface>(&app));
        display = app.DisplayInterface();
    }
    // The destructor body runs before any member is destroyed, so the display is torn down while
    // the app, window and window system still exist.
    ~Rig() { app.SetDisplay(nullptr); }

    // The one-argument overload takes is3D and reads inWindow from the window's mode. Init(true)
    // therefore asks for 3-D; it does not ask for windowed.
    int Init(bool is3D = false) { return Init(mode(), is3D); }
    int Init(bool inWindow, bool is3D)
    {
        // is3D is only the request. Init may clear it or set it, depending on the capability test
        // or a device failure.
        display->is3D = is3D;
        return display->Init(window.get(), inWindow);
    }
    bool mode() const { return window->Mode() == WindowMode::Windowed; }
    // dynamic_cast on a reference throws if the presenter is not headless. The presenter is
    // dereferenced, so this is valid only after a successful Init.
    HeadlessPresenter& Screen() const { return dynamic_cast<HeadlessPresenter&>(*display->presenter); }

    // Fills a rectangle of the screen image; the colour it took there.
    uint32_t Fill(uint32_t argb, int x = 0, int y = 0, int w = -1, int h = -1)
    {
        {
            // The Graphics object lives in an inner scope, so it is destroyed before the 3-D draw
            // is ended and the pixel is read back.
            Graphics g(display->screenImage.get());
            g.color = Color(argb);
            // A negative width or height means the whole draw area, drawWidth x drawHeight.
            g.FillRectangle(x, y, w < 0 ? display->drawWidth : w, h < 0 ? display->drawHeight : h);
        }
        // In 3-D the fill goes through the device. EndDraw finishes that draw before Drawn reads
        // the surface.
        if (display->is3D)
            display->D3D()->EndDraw();
        // Returns the colour as it was stored at the rectangle's top-left corner. Tests compare
        // the screen to this value rather than to argb, because the surface format or the device
        // can change the exact colour.
        return Drawn(x, y);
    }
    // The surface the application draws into, as 0xFFRRGGBB.
    uint32_t Drawn(int x, int y) const
    {
        // ScreenSurface is the back buffer while video-memory drawing is on, and the draw surface
        // otherwise. The pixel is converted with that surface's own format.
        DisplaySurface* s = display->ScreenSurface();
        return SurfacePixelToArgb(s->PixelAt(uint32_t(x), uint32_t(y)), s->Format());
    }
    // This only stores the packed position. Nothing is drawn until the next Redraw.
    void MoveCursor(int x, int y) { display->cursorPosition = PackCursorPosition(x, y); }

    // Members are destroyed in reverse order: the display (already detached), then the app, the
    // window and the window system last. The window therefore outlives everything that uses it.
    DeviceWindowSystem windows;
    std::unique_ptr<Window> window;
    CountingApp app;
    DDInterface* display = nullptr;
};

// A square cursor of one colour.
std::unique_ptr<DDImage> SolidCursor(DDInterface& display, int side, uint32_t argb)
{
    // side * side is computed in size_t so that large sides cannot overflow int. Every pixel of
    // the image has the same ARGB value.
    auto image = std::make_unique<DDImage>(&display);
    std::vector<uint32_t> pixels(size_t(side) * size_t(side), argb);
    image->AssignPixels(pixels.data(), side, side, true);
    return image;
}

// %08X zero-pads to exactly eight upper-case digits. Sixteen bytes leave room for those digits and
// the terminating NUL.
std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// ---------------------------------------------------------------- helpers

TEST(DisplayGeometry, RatiosReduceAndCompare)
{
    // The ratio is reduced by the common divisor. 1024:768 shares 256, giving 4:3; 1920:1080
    // shares 120, giving 16:9; 1280:1024 shares 256, giving 5:4. Zero by zero must give 0:0 and
    // not divide.
    Point r;
    ReduceRatio(r, 1024, 768);
    EXPECT_EQ(r, Point(4, 3));
    ReduceRatio(r, 1920, 1080);
    EXPECT_EQ(r, Point(16, 9));
    ReduceRatio(r, 1280, 1024);
    EXPECT_EQ(r, Point(5, 4));
    ReduceRatio(r, 0, 0); // no division by zero
    EXPECT_EQ(r, Point(0, 0));

    // True only when the second ratio is wider than the first. Equal ratios, a narrower ratio (5:4
    // against 4:3) and an unknown 0:0 all give false.
    EXPECT_TRUE(IsRatioWider(Point(4, 3), Point(16, 9)));
    EXPECT_FALSE(IsRatioWider(Point(16, 9), Point(4, 3)));
    EXPECT_FALSE(IsRatioWider(Point(4, 3), Point(4, 3)));
    EXPECT_FALSE(IsRatioWider(Point(4, 3), Point(5, 4)));
    EXPECT_FALSE(IsRatioWider(Point(4, 3), Point(0, 0)));
}

// Each case gives the draw size, desktop size, mode and 3-D flag, then the expected display size,
// the present rectangle as x, y, width, height, and whether bars were added. In the corrected 16:9
// case the frame is 1080 high, so it is 1080*4/3 = 1440 wide and each bar is (1920-1440)/2 = 240.
// For 800x600 on 1366x768 the frame is 1024 wide and each bar is (1366-1024)/2 = 171.
TEST(DisplayGeometry, PlanFollowsTheAspectRules)
{
    struct Case {
        const char* name;
        int drawW, drawH, desktopW, desktopH;
        bool windowed, is3D;
        int displayW, displayH;
        Rect present;
        bool corrected;
    };
    const Case cases[] = {
        {"4:3 on 16:9 full screen, no 3-D: the draw size is the mode", 1024, 768, 1920, 1080, false, false, 1024,
         768, Rect(0, 0, 1024, 768), false},
        {"4:3 on 16:9 full screen with 3-D: desktop size, side bars", 1024, 768, 1920, 1080, false, true, 1920,
         1080, Rect(240, 0, 1440, 1080), true},
        {"narrower desktop (5:4), 3-D: no correction", 1024, 768, 1280, 1024, false, true, 1024, 768,
         Rect(0, 0, 1024, 768), false},
        {"windowed, 3-D: never corrected", 1024, 768, 1920, 1080, true, true, 1024, 768, Rect(0, 0, 1024, 768),
         false},
        {"odd bar split rounds towards zero", 800, 600, 1366, 768, false, true, 1366, 768, Rect(171, 0, 1024, 768),
         true},
        {"no desktop size known", 1024, 768, 0, 0, false, true, 1024, 768, Rect(0, 0, 1024, 768), false},
    };
    // SCOPED_TRACE attaches the case name to any failure inside this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayPlan plan = PlanDisplay(c.drawW, c.drawH, c.desktopW, c.desktopH, c.windowed, c.is3D);
        EXPECT_EQ(plan.displayWidth, c.displayW);
        EXPECT_EQ(plan.displayHeight, c.displayH);
        EXPECT_EQ(plan.presentRect, c.present);
        EXPECT_EQ(plan.aspectCorrected, c.corrected);
    }
}

// Each of the four texture formats must survive building a pixel format from it and classifying
// that format back. Formats without alpha classify as 0, and an id that the test expects to be
// rejected builds a format whose bitCount is 0.
TEST(DisplayGeometry, TexturePixelFormatsRoundTrip)
{
    for (TextureFormat f :
         {TEXTURE_FORMAT_A8R8G8B8, TEXTURE_FORMAT_A4R4G4B4, TEXTURE_FORMAT_R5G6B5, TEXTURE_FORMAT_PALETTE8})
        EXPECT_EQ(ClassifyTexturePixelFormat(MakeTexturePixelFormat(f)), f);
    EXPECT_EQ(ClassifyTexturePixelFormat(SurfacePixelFormat::X8R8G8B8()), 0u); // no alpha
    EXPECT_EQ(ClassifyTexturePixelFormat(SurfacePixelFormat::X1R5G5B5()), 0u);
    EXPECT_EQ(MakeTexturePixelFormat(3).bitCount, 0u);
}

// 7 x 5 at two bytes per pixel gives 14-byte rows. Every pixel is set before the clear, so any row
// the clear skipped would still read 0xFFFF.
TEST(DisplayGeometry, ClearSurfaceZeroesEveryRow)
{
    DisplaySurface* s = nullptr;
    SurfaceDesc desc;
    desc.flags = DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = 7;
    desc.height = 5;
    // The flags mark which fields of the description are valid; here that is only the width and
    // height.
    ASSERT_EQ(DisplaySurface::Create(desc, SurfacePixelFormat::R5G6B5(), &s), DD_OK);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 7; ++x)
            s->SetPixelAt(x, y, 0xFFFF);
    EXPECT_EQ(ClearSurface(s), DD_OK);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 7; ++x)
            ASSERT_EQ(s->PixelAt(x, y), 0u);
    // The surface is released before the null case. The null case must return DDERR_INVALIDPARAMS
    // rather than touch memory.
    s->Release();
    EXPECT_EQ(ClearSurface(nullptr), DDERR_INVALIDPARAMS);
}

// ---------------------------------------------------------------- set-up

TEST(DisplayInit, BuildsTheSurfacesInTheScreensFormat)
{
    // A 160 x 120 app in a window of the same size. The surfaces take the default screen's 32-bit
    // X8R8G8B8 format, and drawAspect reduces 160:120 by 40 to 4:3.
    Rig rig(160, 120, 160, 120);
    ASSERT_EQ(rig.Init(), RESULT_OK) << rig.display->errorText;
    DDInterface& d = *rig.display;
    EXPECT_TRUE(d.initialized);
    ASSERT_NE(d.drawSurface, nullptr);
    EXPECT_EQ(d.drawSurface->Width(), 160u);
    EXPECT_EQ(d.drawSurface->Height(), 120u);
    EXPECT_EQ(d.drawSurface->Format(), SurfacePixelFormat::X8R8G8B8());
    EXPECT_EQ(d.layout.bitCount, 32);
    ASSERT_NE(d.screenImage, nullptr);
    EXPECT_EQ(d.screenImage->surface, d.drawSurface);
    EXPECT_EQ(d.drawAspect, Point(4, 3));
    EXPECT_EQ(d.presentRect, Rect(0, 0, 160, 120));
    ASSERT_NE(d.cursorAreaSurfaces[0], nullptr);
    // The cursor-area surfaces are 128 wide. This is the same 128 that limits a large cursor in
    // EdgesAndLargeImages.
    EXPECT_EQ(d.cursorAreaSurfaces[1]->Width(), 128u);
    EXPECT_EQ(d.cursorAreaImages[0]->surface, d.cursorAreaSurfaces[0]);
    EXPECT_EQ(d.redClamp.size(), 511u);
    EXPECT_FALSE(d.is3D);

    // Again: everything is rebuilt.
    DisplaySurface* first = d.drawSurface;
    // Calling Init on a live display rebuilds it. first is kept only to show the old pointer, and
    // the void cast silences the unused-variable warning.
    ASSERT_EQ(rig.Init(), RESULT_OK);
    EXPECT_NE(d.drawSurface, nullptr);
    EXPECT_TRUE(d.initialized);
    (void)first;
    // Cleanup must null every surface, image and the presenter and clear initialized. After that,
    // Redraw must refuse and return false.
    d.Cleanup();
    EXPECT_FALSE(d.initialized);
    EXPECT_EQ(d.drawSurface, nullptr);
    EXPECT_EQ(d.screenImage, nullptr);
    EXPECT_EQ(d.presenter, nullptr);
    EXPECT_EQ(d.cursorAreaImages[1], nullptr);
    EXPECT_FALSE(d.Redraw(nullptr));
}

// Each case gives a screen depth and mode, then the expected Init result and, on success, the draw
// surface's bit count. 32- and 16-bit desktops work. A window on a 24- or 8-bit desktop is an
// invalid colour depth, while full screen at 24 bits fails when the surface is created.
TEST(DisplayInit, ScreenDepthDecidesTheFormatOrTheFailure)
{
    struct Case {
        int bits;
        bool windowed;
        int result;
        uint32_t bitCount;
    };
    const Case cases[] = {
        {32, true, RESULT_OK, 32},
        {16, true, RESULT_OK, 16},
        {24, true, RESULT_INVALID_COLORDEPTH, 0}, // a window on a 24-bit desktop
        {24, false, RESULT_SURFACE_FAIL, 0},      // full screen takes the desktop's depth
        {8, true, RESULT_INVALID_COLORDEPTH, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.windowed ? " windowed" : " full screen"));
        // The desktop is made the same 64 x 48 as the app, so the full-screen cases need no bars.
        Rig rig(64, 48, 64, 48, c.windowed ? WindowMode::Windowed : WindowMode::FullScreen, 64, 48);
        rig.windows.screen.bitsPerPixel = c.bits;
        EXPECT_EQ(rig.Init(), c.result);
        if (c.result == RESULT_OK) {
            EXPECT_EQ(rig.display->drawSurface->Format().bitCount, c.bitCount);
        } else {
            // The error text names the mode and the surface that failed, followed by the result
            // name. Only the draw-surface test below checks just a prefix.
            EXPECT_EQ(rig.display->errorText, std::string(c.windowed ? "CreateSurface Windowed Primary"
                                                                     : "CreateSurface FullScreen Primary") +
                                                  ": DDERR_INVALIDPIXELFORMAT");
            EXPECT_FALSE(rig.display->initialized);
            EXPECT_FALSE(rig.display->Redraw(nullptr));
        }
    }
}

// Zero, negative, and too large (100000 squared, or INT32_MAX wide) sizes must fail before any
// surface exists. The draw surface therefore stays null and Redraw refuses.
TEST(DisplayInit, SizesWithoutRoomAreRefusedBeforeAnythingIsMade)
{
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{0, 0}, Case{-640, 480}, Case{100000, 100000}, Case{INT32_MAX, 2}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Rig rig(c.w, c.h, 64, 48, WindowMode::FullScreen, 1920, 1080);
        // Init(true) is the is3D overload. The window is full screen, so Init runs with inWindow
        // false.
        EXPECT_EQ(rig.Init(true), RESULT_SURFACE_FAIL);
        // rfind with a start position of 0 tests only whether the text begins with the prefix.
        EXPECT_EQ(rig.display->errorText.rfind("CreateSurface FullScreen DrawSurface: ", 0), 0u)
            << rig.display->errorText;
        EXPECT_EQ(rig.display->drawSurface, nullptr);
        EXPECT_FALSE(rig.display->Redraw(nullptr));
    }
}

TEST(DisplayInit, WithoutAWindowThereIsNoDisplay)
{
    QuibAppBase app;
    DDInterface display(&app);
    // Without a window nothing can be created, so Init must return RESULT_DD_CREATE_FAIL and leave
    // a non-empty error text.
    EXPECT_EQ(display.Init(nullptr, true), RESULT_DD_CREATE_FAIL);
    EXPECT_FALSE(display.errorText.empty());
}

// Each case gives the reported rate, the clamped rate, the frame interval in ms, and whether the
// reported rate was out of range. The rate is held within 60..100, so 0 and 59 become 60 and 120
// becomes 100. The interval is 1000 / rate truncated: 1000/60 = 16, 1000/75 = 13, 1000/100 = 10.
TEST(DisplayInit, RefreshRateIsClampedAndReported)
{
    struct Case {
        int rate;
        int expected;
        int ms;
        bool broken;
    };
    for (const Case c : {Case{0, 60, 16, true}, Case{59, 60, 16, true}, Case{60, 60, 16, false},
                         Case{75, 75, 13, false}, Case{100, 100, 10, false}, Case{120, 100, 10, true}}) {
        SCOPED_TRACE(c.rate);
        Rig rig(64, 48, 64, 48);
        rig.windows.screen.refreshRate = c.rate;
        ASSERT_EQ(rig.Init(), RESULT_OK);
        EXPECT_EQ(rig.display->refreshRate, c.expected);
        EXPECT_EQ(rig.display->FrameIntervalMs(), c.ms);
        // A refresh out of range cannot pace smooth updates in full screen.
        rig.app.Timing().SetSmoothUpdates(true);
        // Pacing by refresh has to be off exactly when the reported rate had to be clamped.
        EXPECT_EQ(rig.app.Timing().Pace(false, false, false).refreshPaced, !c.broken);
    }
}

TEST(DisplayInit, ScreenImageFollowsVideoMemoryDrawing)
{
    Rig rig(64, 48, 64, 48);
    ASSERT_EQ(rig.Init(), RESULT_OK);
    DDInterface& d = *rig.display;
    // Turning on video-memory drawing creates a back buffer. The screen image then points at it
    // and prefers video memory; turning it off points the image back at the draw surface.
    d.UseVideoMemoryBackBuffer(true);
    ASSERT_NE(d.backBuffer, nullptr);
    EXPECT_EQ(d.screenImage->surface, d.backBuffer);
    EXPECT_TRUE(d.screenImage->preferVideoMemory);
    EXPECT_EQ(d.ScreenSurface(), d.backBuffer);
    d.UseVideoMemoryBackBuffer(false);
    EXPECT_EQ(d.screenImage->surface, d.drawSurface);

    // The flag survives a new Init, and falls when the buffer cannot be made.
    d.UseVideoMemoryBackBuffer(true);
    ASSERT_EQ(rig.Init(), RESULT_OK);
    EXPECT_EQ(d.screenImage->surface, d.backBuffer);
    // The next surface creation is made to fail, so the following Init must return
    // RESULT_SURFACE_FAIL. The value is then put back to 0 so that later tests start without it.
    GetSurfaceFaults().failCreate = 1;
    d.Cleanup();
    d.UseVideoMemoryBackBuffer(true); // nothing to make it for: no draw surface
    ASSERT_EQ(rig.Init(), RESULT_SURFACE_FAIL);
    GetSurfaceFaults().failCreate = 0;
}

// ---------------------------------------------------------------- 3-D

TEST(Display3D, StartsTheDeviceOnTheDrawSurface)
{
    Rig rig(64, 48, 64, 48);
    // This Init asks for 3-D. With no device factory set, the device must be a SoftwareDevice3D,
    // and the screen image becomes its render target.
    ASSERT_EQ(rig.Init(true), RESULT_OK) << rig.display->errorText;
    ASSERT_NE(rig.display->D3D()->Device(), nullptr);
    EXPECT_NE(dynamic_cast<SoftwareDevice3D*>(rig.display->D3D()->Device()), nullptr);
    EXPECT_EQ(rig.display->d3d, rig.display->D3D());
    EXPECT_TRUE(rig.display->screenImage->IsRenderTarget());

    // Drawn through the device, then shown.
    {
        Graphics g(rig.display->screenImage.get());
        g.color = Color(kBlue);
        g.FillRectangle(0, 0, 64, 48);
    }
    // Drawing through the screen image leaves a scene open. Redraw must close it before
    // presenting, and the screen must then show what was drawn.
    EXPECT_TRUE(rig.display->D3D()->SceneOpen());
    ASSERT_TRUE(rig.display->Redraw(nullptr));
    EXPECT_FALSE(rig.display->D3D()->SceneOpen());
    EXPECT_EQ(Hex(rig.Screen().ScreenPixel(10, 10)), Hex(rig.Drawn(10, 10)));
    EXPECT_NE(Hex(rig.Drawn(10, 10)), Hex(kBlack));
}

TEST(Display3D, AFailingPresenterDeviceGivesWayToTheSoftwareDevice)
{
    Rig rig(64, 48, 64, 48);
    int made = 0;
    // The presenter's device fails every SetRenderTarget it is given. Init must still succeed with
    // exactly one call to the factory, and it must end up with a device that can draw.
    rig.windows.presenterDevice = [&made] {
        auto device = std::make_unique<SoftwareDevice3D>();
        device->faults().setRenderTarget = 100;
        ++made;
        return device;
    };
    ASSERT_EQ(rig.Init(true), RESULT_OK) << rig.display->errorText;
    EXPECT_EQ(made, 1);
    ASSERT_NE(rig.display->D3D()->Device(), nullptr);
    const uint32_t red = rig.Fill(kRed);
    EXPECT_NE(Hex(red), Hex(kBlack));
    ASSERT_TRUE(rig.display->Redraw(nullptr));
    EXPECT_EQ(Hex(rig.Screen().ScreenPixel(1, 1)), Hex(red));
}

TEST(Display3D, AnExplicitDeviceThatFailsEndsInit)
{
    Rig rig(64, 48, 64, 48);
    // A device factory set on the display itself is not replaced when it fails, unlike a
    // presenter's device. Init ends with RESULT_3D_FAIL and a "3D init error: CreateDevice: "
    // prefix.
    rig.display->deviceFactory = [] {
        auto device = std::make_unique<SoftwareDevice3D>();
        device->faults().setRenderTarget = 100;
        return device;
    };
    EXPECT_EQ(rig.Init(true), RESULT_3D_FAIL);
    EXPECT_EQ(rig.display->errorText.rfind("3D init error: CreateDevice: ", 0), 0u) << rig.display->errorText;
    EXPECT_FALSE(rig.display->initialized);
}

TEST(Display3D, AFailedDrawLeavesThreeDModeAtThePresent)
{
    Rig rig(64, 48, 64, 48);
    ASSERT_EQ(rig.Init(true), RESULT_OK);
    const uint32_t blue = rig.Fill(kBlue);
    ASSERT_TRUE(rig.display->Redraw(nullptr));
    EXPECT_EQ(Hex(rig.Screen().ScreenPixel(5, 5)), Hex(blue));
    const int shown = rig.Screen().presentCount;
    rig.Fill(kRed);
    // Reporting DDERR_GENERIC for a draw call through D3DCheckResult must make the next Redraw
    // fail. That Redraw must not present the frame and must clear is3D.
    D3DCheckResult("DrawPrimitive (Rect)", DDERR_GENERIC);
    EXPECT_FALSE(rig.display->Redraw(nullptr));
    EXPECT_FALSE(rig.display->is3D);
    EXPECT_EQ(rig.Screen().presentCount, shown) << "the broken frame is not shown";
    // The application starts again without 3-D; frames are software drawn.
    ASSERT_EQ(rig.Init(rig.mode(), false), RESULT_OK);
    const uint32_t red = rig.Fill(kRed);
    ASSERT_TRUE(rig.display->Redraw(nullptr));
    EXPECT_EQ(Hex(rig.Screen().ScreenPixel(5, 5)), Hex(red));
}

TEST(Display3D, AFailedPresentReportsAndLeavesThreeDMode)
{
    for (bool is3D : {false, true}) {
        SCOPED_TRACE(is3D);
        Rig rig(64, 48, 64, 48);
        ASSERT_EQ(rig.Init(is3D), RESULT_OK);
        // The next present fails. In both the software and 3-D cases, Redraw must return false,
        // report the windowed error and leave 3-D mode.
        rig.Screen().failPresents = 1;
        EXPECT_FALSE(rig.display->Redraw(nullptr));
        EXPECT_EQ(rig.display->errorText, "Redraw Windowed: DDERR_SURFACELOST");
        EXPECT_FALSE(rig.display->is3D);
    }
    Rig full(64, 48, 64, 48, WindowMode::FullScreen, 64, 48);
    ASSERT_EQ(full.Init(), RESULT_OK);
    full.Screen().failPresents = 1;
    EXPECT_FALSE(full.display->Redraw(nullptr));
    // Full screen reports the failure under "Flip" instead of "Windowed".
    EXPECT_EQ(full.display->errorText, "Redraw FullScreen Flip: DDERR_SURFACELOST");
}

// ---------------------------------------------------------------- capability test

class FakeTester : public DisplayTester {
public:
    // The tester is given the outcome it should report; runs counts calls across every tester that
    // one factory makes.
    FakeTester(std::string failure, std::string warn, bool fresh, int* runs)
        : failureToGive(std::move(failure)), warningToGive(std::move(warn)), fresh(fresh), runs(runs)
    {
    }
    // The test runs after the presenter exists and with a real window. It copies the preset
    // outcome into the fields the display reads and records the application's memory limits as it
    // saw them.
    void RunWithCache(DDInterface& display, Window* window) override
    {
        EXPECT_NE(display.GetPresenter(), nullptr);
        EXPECT_NE(window, nullptr);
        failureReason = failureToGive;
        warning = warningToGive;
        freshResult = fresh;
        limits = {minVideoMemoryMB, recVideoMemoryMB};
        ++*runs;
    }
    std::pair<uint32_t, uint32_t> limits;

private:
    std::string failureToGive, warningToGive;
    bool fresh;
    int* runs;
};

// Each case gives whether auto 3-D or checked 3-D is asked for, and the 3-D state before Init.
// Then come the tester's failure, warning and freshness, whether the tester must run, and the 3-D
// state after. A failure always turns 3-D off, and a warning turns it off only when the result is
// fresh. A clean result turns 3-D on in auto mode but keeps a stored choice in check mode.
TEST(DisplayCapabilityTest, DecidesTheThreeDMode)
{
    struct Case {
        const char* name;
        bool auto3D, check3D, before;
        const char* failure;
        const char* warning;
        bool fresh;
        bool ran, after;
    };
    const Case cases[] = {
        {"auto, clean: on", true, false, false, "", "", true, true, true},
        {"auto, fresh warning: off", true, false, true, "", "Low video memory.", true, true, false},
        {"auto, cached warning: a stored choice stays", true, false, true, "", "Low video memory.", false, true,
         true},
        {"check, failure: off", false, true, true, "Not enough video memory.", "", false, true, false},
        {"check, clean from the cache: stays", false, true, true, "", "", false, true, true},
        {"check, clean, off: stays off", false, true, false, "", "", true, true, false},
        {"not asked: no test", false, false, true, "x", "", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(64, 48, 64, 48);
        // Either request enables the automatic decision. Only the check cases also store a
        // previous choice, and that choice is tested, not taken as it stands.
        rig.app.Screen().SetAuto3D(c.auto3D || c.check3D);
        if (c.check3D)
            rig.app.Screen().TakeStored3D(c.before); // a stored choice: tested, not trusted blindly
        int runs = 0;
        FakeTester* made = nullptr;
        // The factory captures by reference, so made and runs refer to the variables of this
        // iteration.
        rig.display->testerFactory = [&] {
            auto tester = std::make_unique<FakeTester>(c.failure, c.warning, c.fresh, &runs);
            made = tester.get();
            return tester;
        };
        EXPECT_EQ(rig.Init(c.before), RESULT_OK);
        EXPECT_EQ(runs, c.ran ? 1 : 0);
        EXPECT_EQ(rig.display->is3D, c.after);
        // The fresh-test hook must fire once when a fresh result came from a run, and never
        // otherwise.
        EXPECT_EQ(rig.app.freshTests, c.ran && c.fresh ? 1 : 0);
        if (made) {
            EXPECT_EQ(made->limits, std::make_pair(6u, 14u)); // the application's
        }
        // Once per display.
        EXPECT_EQ(rig.Init(rig.display->is3D), RESULT_OK);
        EXPECT_EQ(runs, c.ran ? 1 : 0);
    }
}

// ---------------------------------------------------------------- presentation

TEST(DisplayPresent, FrameIsFittedIntoTheWindowWithBlackBars)
{
    // A 160 x 120 frame: left half blue, right half red.
    struct Case {
        // content is the frame's area on screen as left, top, right, bottom, with right and bottom
        // exclusive. The frame is scaled by the smaller of the two client-to-frame ratios and
        // centred. At 400x240 the scale is 2, giving a width of 320, so the bars are 40 each and
        // the content is 40..360. At 320x400 the height is 240 and the bars are 80, so the content
        // is 80..320. At 80x90 the scale is one half, so the frame is 60 high and the content is
        // 15..75.
        int clientW, clientH;
        ScreenRect content;
    };
    const Case cases[] = {
        {160, 120, {0, 0, 160, 120}},  // 1:1
        {320, 240, {0, 0, 320, 240}},  // twice the size
        {400, 240, {40, 0, 360, 240}}, // wider: pillar-boxed
        {320, 400, {0, 80, 320, 320}}, // taller: letter-boxed
        {161, 120, {0, 0, 160, 120}},  // the spare column is a bar on the right
        {80, 90, {0, 15, 80, 75}},     // smaller
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clientW) + " x " + std::to_string(c.clientH));
        Rig rig(160, 120, c.clientW, c.clientH);
        ASSERT_EQ(rig.Init(), RESULT_OK);
        // The left and right halves are filled separately, and each returned colour is the one
        // expected on its side of midX.
        const uint32_t blue = rig.Fill(kBlue, 0, 0, 80, 120);
        const uint32_t red = rig.Fill(kRed, 80, 0, 80, 120);
        ASSERT_TRUE(rig.display->Redraw(nullptr));
        const HeadlessPresenter& screen = rig.Screen();
        ASSERT_EQ(screen.screenWidth, c.clientW);
        ASSERT_EQ(screen.screenHeight, c.clientH);
        // Screen pixels left of the content's horizontal middle show the blue half and the rest
        // show red; anything outside content is a black bar.
        const int midX = (c.content.left + c.content.right) / 2;
        for (int y = 0; y < c.clientH; ++y)
            for (int x = 0; x < c.clientW; ++x) {
                const bool inside = x >= c.content.left && x < c.content.right && y >= c.content.top &&
                                    y < c.content.bottom;
                const uint32_t want = !inside ? kBlack : x < midX ? blue : red;
                ASSERT_EQ(Hex(screen.ScreenPixel(x, y)), Hex(want)) << x << "," << y;
            }
    }
}

TEST(DisplayPresent, FullScreenThreeDOnAWideDesktopShowsSideBars)
{
    // 4:3 drawn, 16:9 desktop: the display is the desktop, the frame in the
    // middle. Without 3-D the display is the draw size, which the presenter
    // fits into the same place.
    for (bool is3D : {true, false}) {
        SCOPED_TRACE(is3D);
        // 640 x 360 is 16:9. The 160 x 120 frame scales by 3 to 480 x 360, leaving 80-pixel bars
        // at 0..79 and 560..639 on row 180.
        Rig rig(160, 120, 640, 360, WindowMode::FullScreen, 640, 360);
        ASSERT_EQ(rig.Init(is3D), RESULT_OK);
        EXPECT_EQ(rig.display->aspectCorrected, is3D);
        EXPECT_EQ(rig.display->presentRect, is3D ? Rect(80, 0, 480, 360) : Rect(0, 0, 160, 120));
        EXPECT_EQ(rig.display->displayWidth, is3D ? 640 : 160);
        const uint32_t blue = rig.Fill(kBlue);
        ASSERT_TRUE(rig.display->Redraw(nullptr));
        const HeadlessPresenter& screen = rig.Screen();
        for (int x : {0, 79, 560, 639})
            EXPECT_EQ(Hex(screen.ScreenPixel(x, 180)), Hex(kBlack)) << x;
        for (int x : {80, 320, 559})
            EXPECT_EQ(Hex(screen.ScreenPixel(x, 180)), Hex(blue)) << x;
    }
}

// Every path of the software cursor: drawn at its place in the shown
// frame, never left in the surface the application draws into, so that a
// cursor that moved leaves no ghost even where nothing was redrawn.
TEST(DisplayCursor, ShownAtItsPlaceAndNeverLeftBehind)
{
    struct Case {
        const char* name;
        bool windowed, videoMemory, is3D;
    };
    // The cases cover both window modes, the video-memory back buffer and 3-D, so every
    // presentation path restores what the cursor covered.
    const Case cases[] = {
        {"windowed", true, false, false},
        {"windowed, video-memory back buffer", true, true, false},
        {"full screen", false, false, false},
        {"full screen, video-memory back buffer", false, true, false},
        {"windowed, 3-D", true, false, true},
        {"full screen, 3-D", false, false, true},
        {"windowed, 3-D, video-memory back buffer", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(160, 120, 160, 120, c.windowed ? WindowMode::Windowed : WindowMode::FullScreen, 160, 120);
        // This must be set before Init, because Init builds the back buffer. The assertion below
        // confirms that the screen surface follows it.
        rig.display->UseVideoMemoryBackBuffer(c.videoMemory);
        ASSERT_EQ(rig.Init(c.is3D), RESULT_OK);
        ASSERT_EQ(rig.display->ScreenSurface() == rig.display->backBuffer, c.videoMemory);
        auto cursor = SolidCursor(*rig.display, 10, kRed);
        rig.display->SetCursorImage(cursor.get());
        const uint32_t blue = rig.Fill(kBlue);

        // A 10 x 10 cursor centred on (50, 40) covers 45..54 x 35..44.
        rig.MoveCursor(50, 40);
        ASSERT_TRUE(rig.display->Redraw(nullptr));
        const HeadlessPresenter& screen = rig.Screen();
        EXPECT_EQ(Hex(screen.ScreenPixel(45, 35)), Hex(kRed));
        EXPECT_EQ(Hex(screen.ScreenPixel(54, 44)), Hex(kRed));
        // 44 and 55 lie one pixel outside the 45..54 span, so they must still show the frame.
        EXPECT_EQ(Hex(screen.ScreenPixel(44, 35)), Hex(blue));
        EXPECT_EQ(Hex(screen.ScreenPixel(55, 44)), Hex(blue));
        EXPECT_TRUE(rig.display->cursorDrawn);
        // A 20 x 20 region around the cursor is read from the surface the application draws into.
        // It must be all blue, so the cursor was drawn only into the shown frame.
        for (int y = 30; y < 50; ++y)
            for (int x = 40; x < 60; ++x)
                ASSERT_EQ(Hex(rig.Drawn(x, y)), Hex(blue))
                    << "cursor left in the drawn surface at " << x << "," << y;

        // Moved, nothing redrawn by the application.
        rig.MoveCursor(100, 80);
        ASSERT_TRUE(rig.display->Redraw(nullptr));
        // The application drew nothing between the two Redraws. The old spot must still come back
        // as frame colour.
        EXPECT_EQ(Hex(screen.ScreenPixel(50, 40)), Hex(blue)) << "ghost";
        EXPECT_EQ(Hex(screen.ScreenPixel(100, 80)), Hex(kRed));
        EXPECT_EQ(Hex(rig.Drawn(100, 80)), Hex(blue));

        // Gone.
        rig.display->SetCursorImage(nullptr);
        ASSERT_TRUE(rig.display->Redraw(nullptr));
        EXPECT_EQ(Hex(screen.ScreenPixel(100, 80)), Hex(blue));
        EXPECT_FALSE(rig.display->cursorDrawn);
    }
}

TEST(DisplayCursor, EdgesAndLargeImages)
{
    for (bool is3D : {false, true}) {
        SCOPED_TRACE(is3D);
        Rig rig(160, 120, 160, 120);
        ASSERT_EQ(rig.Init(is3D), RESULT_OK);
        const uint32_t blue = rig.Fill(kBlue);
        const HeadlessPresenter& screen = rig.Screen();

        // Near the bottom right corner: its top left part shows.
        auto small = SolidCursor(*rig.display, 10, kRed);
        rig.display->SetCursorImage(small.get());
        // Centred on (158, 118), the 10 x 10 cursor would cover 153..162 x 113..122. Only the part
        // up to (159, 119) lies inside the frame.
        rig.MoveCursor(158, 118);
        ASSERT_TRUE(rig.display->Redraw(nullptr));
        EXPECT_EQ(Hex(screen.ScreenPixel(153, 113)), Hex(kRed));
        EXPECT_EQ(Hex(screen.ScreenPixel(159, 119)), Hex(kRed));
        EXPECT_EQ(Hex(rig.Drawn(159, 119)), Hex(blue));

        // Off the frame: nothing drawn, nothing to restore.
        rig.MoveCursor(-500, 40);
        ASSERT_TRUE(rig.display->Redraw(nullptr));
        EXPECT_FALSE(rig.display->cursorDrawn);
        EXPECT_EQ(Hex(screen.ScreenPixel(159, 119)), Hex(blue));

        // 200 x 200: only its middle 128 x 128 shows, in every mode, and
        // nothing of it stays behind.
        auto large = SolidCursor(*rig.display, 200, kRed);
        rig.display->SetCursorImage(large.get());
        rig.MoveCursor(80, 60);
        ASSERT_TRUE(rig.display->Redraw(nullptr));
        // The 200-pixel image is cut to the 128-pixel cursor area around its centre. Around x = 80
        // it spans 80-64 = 16 to 80+63 = 143, so 15 and 144 must stay blue.
        EXPECT_EQ(Hex(screen.ScreenPixel(16, 60)), Hex(kRed));  // 64 left of the centre
        EXPECT_EQ(Hex(screen.ScreenPixel(15, 60)), Hex(blue));  // 65 left: outside the area
        EXPECT_EQ(Hex(screen.ScreenPixel(143, 60)), Hex(kRed)); // 63 right
        EXPECT_EQ(Hex(screen.ScreenPixel(144, 60)), Hex(blue)); // 64 right
        // The surface the application draws into must be entirely blue afterwards, with no trace
        // of the large cursor anywhere.
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                ASSERT_EQ(Hex(rig.Drawn(x, y)), Hex(blue)) << x << "," << y;
    }
}

TEST(DisplayCursor, PositionIsInDisplayPixels)
{
    // Full screen, 3-D, 4:3 on 16:9: the frame lands at (80, 0) three times
    // its size; the window reports the cursor in display pixels.
    Rig rig(160, 120, 640, 360, WindowMode::FullScreen, 640, 360);
    ASSERT_EQ(rig.Init(true), RESULT_OK);
    ASSERT_TRUE(rig.display->aspectCorrected);
    const uint32_t blue = rig.Fill(kBlue);
    auto cursor = SolidCursor(*rig.display, 10, kRed);
    rig.display->SetCursorImage(cursor.get());
    // The display position (320, 180) maps back to the frame as ((320-80)/3, 180/3) = (80, 60).
    rig.MoveCursor(320, 180); // the frame's (80, 60): the cursor covers 75..84 x 55..64
    ASSERT_TRUE(rig.display->Redraw(nullptr));
    const HeadlessPresenter& screen = rig.Screen();
    EXPECT_EQ(Hex(screen.ScreenPixel(320, 180)), Hex(kRed));
    // The frame's cursor edge at x 75, y 55 lands on the display at 80+75*3 = 305 and 55*3 = 165.
    // The frame columns 74 and 85, at 302 and 335, lie just outside the cursor.
    EXPECT_EQ(Hex(screen.ScreenPixel(80 + 75 * 3, 55 * 3)), Hex(kRed));
    EXPECT_EQ(Hex(screen.ScreenPixel(80 + 74 * 3, 180)), Hex(blue));
    EXPECT_EQ(Hex(screen.ScreenPixel(80 + 85 * 3, 180)), Hex(blue));
}

TEST(DisplayCursor, NotDrawnWhileAFullScreenMessageBoxIsUp)
{
    for (const bool popup : {true, false}) {
        SCOPED_TRACE(popup);
        Rig rig(64, 48, 64, 48, WindowMode::FullScreen, 64, 48);
        ASSERT_EQ(rig.Init(), RESULT_OK);
        const uint32_t blue = rig.Fill(kBlue);
        auto cursor = SolidCursor(*rig.display, 10, kRed);
        rig.display->SetCursorImage(cursor.get());
        rig.MoveCursor(20, 20);
        // With a full-screen message box up, Redraw must present the frame without the cursor and
        // leave cursorDrawn false.
        if (popup)
            rig.app.WindowState().BeginPopup(false); // a box up in full screen
        ASSERT_TRUE(rig.display->Redraw(nullptr));
        EXPECT_EQ(Hex(rig.Screen().ScreenPixel(20, 20)), Hex(popup ? blue : kRed));
        EXPECT_EQ(rig.display->cursorDrawn, !popup);
        // EndPopup runs in both cases, so the window state is reset before the rig is destroyed.
        rig.app.WindowState().EndPopup(false);
    }
}

TEST(DisplayCursor, ACursorWithAlphaBlendsOverTheFrame)
{
    for (bool is3D : {false, true}) {
        SCOPED_TRACE(is3D);
        Rig rig(64, 48, 64, 48);
        ASSERT_EQ(rig.Init(is3D), RESULT_OK);
        rig.Fill(kBlack);
        // White with half alpha (0x80, 128 of 255) over black should give about 128 in the blue
        // byte. EXPECT_NEAR allows 2 either way for rounding in the blend.
        auto cursor = SolidCursor(*rig.display, 4, 0x80FFFFFFu);
        rig.display->SetCursorImage(cursor.get());
        rig.MoveCursor(30, 30);
        ASSERT_TRUE(rig.display->Redraw(nullptr));
        const uint32_t p = rig.Screen().ScreenPixel(30, 30);
        EXPECT_NEAR(int(p & 0xFF), 128, 2) << Hex(p);
        // The blend happens only in the shown frame; the surface the application draws into stays
        // black.
        EXPECT_EQ(Hex(rig.Drawn(30, 30)), Hex(kBlack));
    }
}

} // namespace
} // namespace Quib
