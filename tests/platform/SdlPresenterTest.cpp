// The SDL presenter on SDL's offscreen driver: formats, presented frames
// read back from the renderer, a device's frame shown without read-back,
// bars, frames through the window's own surface where they changed, the
// window going first, and mouse positions in display pixels.
#include "platform/sdl/SdlDevice3D.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SdlTestRenderer.h"
#include "tests/support/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Quib {
namespace {

using Testing::DrainMessages;
using Testing::ScopedEnv;

// Each SDL format must map to a format whose bitCount is the memory a pixel takes. RGB888 keeps 24
// colour bits in a 4-byte pixel, so it maps to X8R8G8B8 and 32 bits. RGB555 likewise maps to
// X1R5G5B5 at 16 bits. RGB24 really takes three bytes, so it keeps 24. Indexed, planar and unknown
// formats get no display format at all.
TEST(SdlPixelFormats, ScreenFormatsCountTheMemoryAPixelTakes)
{
    struct Case {
        Uint32 sdl;
        SurfacePixelFormat format;
    };
    const Case cases[] = {
        {SDL_PIXELFORMAT_RGB888, SurfacePixelFormat::X8R8G8B8()}, // SDL says 24 bits
        {SDL_PIXELFORMAT_ARGB8888, SurfacePixelFormat::X8R8G8B8()},
        {SDL_PIXELFORMAT_BGR888, SurfacePixelFormat::X8B8G8R8()},
        {SDL_PIXELFORMAT_RGB565, SurfacePixelFormat::R5G6B5()},
        {SDL_PIXELFORMAT_RGB555, SurfacePixelFormat::X1R5G5B5()}, // SDL says 15 bits
        {SDL_PIXELFORMAT_RGB24, {24, 0, 0, 0, 0}},                // three bytes: no display format
        {SDL_PIXELFORMAT_INDEX8, {0, 0, 0, 0, 0}},
        {SDL_PIXELFORMAT_YV12, {0, 0, 0, 0, 0}},
        {SDL_PIXELFORMAT_UNKNOWN, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetPixelFormatName(c.sdl));
        const SurfacePixelFormat f = SdlToSurfaceFormat(c.sdl);
        EXPECT_EQ(f.bitCount, c.format.bitCount);
        if (c.format.bitCount != 24) { // byte order decides the masks of 3-byte pixels
            EXPECT_EQ(f, c.format);
        }
    }
    // Each of the four display formats must survive the trip to SDL and back unchanged, so the two
    // conversions agree wherever both are defined.
    for (const SurfacePixelFormat& f : {SurfacePixelFormat::X8R8G8B8(), SurfacePixelFormat::X8B8G8R8(),
                                        SurfacePixelFormat::R5G6B5(), SurfacePixelFormat::X1R5G5B5()})
        EXPECT_EQ(SdlToSurfaceFormat(SurfaceToSdlFormat(f)), f) << SDL_GetPixelFormatName(SurfaceToSdlFormat(f));
    // A three-byte 24-bit format has no SDL counterpart in this direction, so it maps to UNKNOWN
    // rather than RGB24.
    EXPECT_EQ(SurfaceToSdlFormat({24, 0xFF0000, 0xFF00, 0xFF, 0}), Uint32(SDL_PIXELFORMAT_UNKNOWN));
}

// The ScopedEnv members are built before SetUp runs, so SDL sees the driver choices when the
// window system is created. `system` is declared last, so it is destroyed first, before the
// variables are restored.
class SdlPresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = SdlWindowSystem::Create();
        ASSERT_NE(system, nullptr) << SDL_GetError();
    }

    std::unique_ptr<Window> MakeWindow(int w, int h)
    {
        WindowSpec spec;
        spec.width = w;
        spec.height = h;
        return system->CreateMainWindow(spec);
    }
    // The reference dynamic_cast throws std::bad_cast if CreatePresenter made another kind of
    // presenter, so such a test fails instead of touching the wrong type.
    static SdlPresenter& Sdl(std::unique_ptr<Presenter>& p) { return dynamic_cast<SdlPresenter&>(*p); }

    // A 64 x 48 frame whose every pixel differs from its neighbours.
    static DisplaySurface* MakeNoiseFrame()
    {
        // The colour mixes x and y and keeps only the low 24 bits, so the unused top byte stays
        // zero and a shifted or mirrored copy cannot match.
        DisplaySurface* frame = MakeSurface(64, 48, SurfacePixelFormat::X8R8G8B8());
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                frame->SetPixelAt(x, y, (x * 2654435761u + y * 40503u) & 0xFFFFFF);
        return frame;
    }

    // The window system tells the window that its pixels were lost.
    void ExposeWindow(Window& window)
    {
        // The EXPOSED event is aimed at this window's SDL id. DrainMessages then lets the window
        // system handle it before the next Present.
        SDL_Event exposed{};
        exposed.type = SDL_WINDOWEVENT;
        exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
        exposed.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window.NativeHandle()));
        ASSERT_EQ(SDL_PushEvent(&exposed), 1);
        DrainMessages(*system);
    }

    // EXPECT_EQ is used here rather than ASSERT_EQ, because gtest's ASSERT macros only work in
    // functions that return void.
    static DisplaySurface* MakeSurface(int w, int h, const SurfacePixelFormat& format)
    {
        SurfaceDesc desc;
        desc.flags = DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = uint32_t(w);
        desc.height = uint32_t(h);
        DisplaySurface* s = nullptr;
        EXPECT_EQ(DisplaySurface::Create(desc, format, &s), DD_OK);
        return s;
    }

    // Only the low three bytes are compared, so alpha or padding in the top byte never counts. For
    // example, 0xFF102030 against 0x00122030 gives 2.
    static int MaxChannelDifference(uint32_t a, uint32_t b)
    {
        int d = 0;
        for (int s = 0; s < 24; s += 8)
            d = std::max(d, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
        return d;
    }

    // A driver already chosen in the environment is kept; otherwise SDL's offscreen driver runs
    // without a display.
    ScopedEnv driver{"SDL_VIDEODRIVER",
                     std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "offscreen"};
    // The software render driver is forced, so IsSoftware() holds and every frame goes through the
    // window surface.
    ScopedEnv renderDriver{"SDL_RENDER_DRIVER", "software"};
    // The window's own framebuffer, not one SDL would make through a GPU
    // renderer (whose driver libraries keep memory to the end).
    ScopedEnv framebuffer{"SDL_FRAMEBUFFER_ACCELERATION", "0"};
    std::unique_ptr<SdlWindowSystem> system;
};

TEST_F(SdlPresenterTest, OneToOneFramesReadBackExactly)
{
    struct Case {
        const char* name;
        SurfacePixelFormat format;
        int tolerance; // SDL widens 5 and 6 bits its own way
    };
    const Case cases[] = {
        {"X8R8G8B8", SurfacePixelFormat::X8R8G8B8(), 0},
        {"X8B8G8R8", SurfacePixelFormat::X8B8G8R8(), 0},
        {"R5G6B5", SurfacePixelFormat::R5G6B5(), 8},
        {"X1R5G5B5", SurfacePixelFormat::X1R5G5B5(), 8},
    };
    auto window = MakeWindow(64, 48);
    ASSERT_NE(window, nullptr);
    auto made = system->CreatePresenter(*window);
    ASSERT_NE(made, nullptr);
    SdlPresenter& presenter = Sdl(made);
    EXPECT_NE(presenter.Renderer(), nullptr);
    EXPECT_TRUE(presenter.IsSoftware()) << presenter.Name();
    const SurfacePixelFormat screen = presenter.ScreenFormat();
    EXPECT_TRUE(screen.bitCount == 32 || screen.bitCount == 16) << screen.bitCount;
    // With capture on, each Present copies the shown window pixels into Captured() as 32-bit ARGB.
    // They compare directly with SurfacePixelToArgb.
    presenter.SetCapture(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplaySurface* frame = MakeSurface(64, 48, c.format);
        // The 0x7FFF mask keeps 16-bit pixels inside 16 bits and leaves the X1R5G5B5 padding bit
        // clear.
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                frame->SetPixelAt(x, y,
                                  (x * 2654435761u + y * 40503u) & (c.format.bitCount == 16 ? 0x7FFF : 0xFFFFFF));
        // The arguments are the frame, the source rectangle within it, where that lands on the
        // display, and the display size. A 1:1 window means no scaling can blur the comparison.
        ASSERT_EQ(presenter.Present({frame, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48}), DD_OK);
        ASSERT_EQ(presenter.CapturedWidth(), 64);
        ASSERT_EQ(presenter.CapturedHeight(), 48);
        int worst = 0;
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                worst = std::max(worst, MaxChannelDifference(presenter.Captured()[y * 64 + x],
                                                             SurfacePixelToArgb(frame->PixelAt(x, y), c.format)));
        EXPECT_LE(worst, c.tolerance);
        frame->Release();
    }
}

TEST_F(SdlPresenterTest, DisplayIsFittedWithBlackBars)
{
    // A 64 x 48 display of four solid quadrants.
    const uint32_t quadrant[4] = {0xFF2040C0u, 0xFFC04020u, 0xFF20C040u, 0xFFE0E0E0u};
    DisplaySurface* frame = MakeSurface(64, 48, SurfacePixelFormat::X8R8G8B8());
    for (uint32_t y = 0; y < 48; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            frame->SetPixelAt(x, y, quadrant[(y / 24) * 2 + x / 32] & 0xFFFFFF);
    struct Case {
        int w, h;
    };
    // The cases cover an exact fit, a 2x scale, side bars (160 x 96 gives 128 x 96 at x 16), top
    // and bottom bars (128 x 128 gives 128 x 96 at y 16), an odd width, and shrinking.
    for (const Case c : {Case{64, 48}, Case{128, 96}, Case{160, 96}, Case{128, 128}, Case{67, 48}, Case{48, 48}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        auto window = MakeWindow(c.w, c.h);
        auto made = system->CreatePresenter(*window);
        ASSERT_NE(made, nullptr);
        SdlPresenter& presenter = Sdl(made);
        presenter.SetCapture(true);
        ASSERT_EQ(presenter.Present({frame, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48}), DD_OK);
        ASSERT_EQ(presenter.CapturedWidth(), c.w);
        const ScreenRect fit = FitDisplay(64, 48, c.w, c.h);
        const auto at = [&](int x, int y) { return presenter.Captured()[size_t(y) * size_t(c.w) + size_t(x)]; };
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const bool inside = x >= fit.left && x < fit.right && y >= fit.top && y < fit.bottom;
                if (!inside) {
                    // ASSERT stops at the first wrong pixel, so a bad case cannot flood the log
                    // with thousands of failures.
                    ASSERT_EQ(at(x, y) & 0xFFFFFF, 0u) << "bar at " << x << "," << y;
                    continue;
                }
                // Away from the quadrant borders, where linear scaling mixes.
                const int fx = (x - fit.left) * 64 / fit.Width(), fy = (y - fit.top) * 48 / fit.Height();
                if (std::abs(fx - 32) < 3 || std::abs(fy - 24) < 3 || fx < 2 || fy < 2 || fx > 61 || fy > 45)
                    continue;
                // A difference of 1 allows for rounding when the renderer scales a solid area.
                ASSERT_LE(MaxChannelDifference(at(x, y), quadrant[(fy / 24) * 2 + fx / 32]), 1) << x << "," << y;
            }
    }
    frame->Release();
}

// A frame over the whole output is copied without the clear; a later frame
// over part of the display still gets black around it, not the old frame.
TEST_F(SdlPresenterTest, APartFrameAfterAWholeOneIsClearedAround)
{
    DisplaySurface* frame = MakeSurface(64, 48, SurfacePixelFormat::X8R8G8B8());
    for (uint32_t y = 0; y < 48; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            frame->SetPixelAt(x, y, 0xE0C0A0u);
    auto window = MakeWindow(64, 48);
    auto made = system->CreatePresenter(*window);
    ASSERT_NE(made, nullptr);
    SdlPresenter& presenter = Sdl(made);
    presenter.SetCapture(true);
    // The first present covers the whole 64 x 48 output, so both corners show the frame colour.
    ASSERT_EQ(presenter.Present({frame, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48}), DD_OK);
    ASSERT_EQ(presenter.CapturedWidth(), 64);
    EXPECT_EQ(presenter.Captured()[0] & 0xFFFFFF, 0xE0C0A0u);
    EXPECT_EQ(presenter.Captured()[47 * 64 + 63] & 0xFFFFFF, 0xE0C0A0u);
    // The frame's top-left 32 x 24 is shown unscaled at 16,12 to 48,36. Everything outside must
    // now be black, even though the previous present filled it.
    ASSERT_EQ(presenter.Present({frame, {0, 0, 32, 24}, {16, 12, 48, 36}, 64, 48}), DD_OK);
    ASSERT_EQ(presenter.CapturedWidth(), 64);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 16 && x < 48 && y >= 12 && y < 36;
            ASSERT_EQ(presenter.Captured()[size_t(y) * 64 + size_t(x)] & 0xFFFFFF, inside ? 0xE0C0A0u : 0u)
                << x << "," << y;
        }
    frame->Release();
}

TEST_F(SdlPresenterTest, TheWindowGoingTakesTheRendererFirst)
{
    auto window = MakeWindow(32, 32);
    auto made = system->CreatePresenter(*window);
    ASSERT_NE(made, nullptr);
    SdlPresenter& presenter = Sdl(made);
    // One presenter per window.
    EXPECT_EQ(system->CreatePresenter(*window), nullptr);

    int released = 0;
    // The listener checks that the renderer still exists while it runs.
    presenter.AddReleaseListener([&] {
        ++released;
        EXPECT_NE(presenter.Renderer(), nullptr) << "listeners run while the renderer lives";
    });
    // AddReleaseListener returns an id, and RemoveReleaseListener uses that id to take the
    // listener out.
    const int removed = presenter.AddReleaseListener([&] { ADD_FAILURE() << "removed listener ran"; });
    presenter.RemoveReleaseListener(removed);
    // Destroying the window releases the renderer and runs the remaining listener once, before the
    // presenter itself goes.
    window.reset();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(presenter.Renderer(), nullptr);
    DisplaySurface* frame = MakeSurface(32, 32, SurfacePixelFormat::X8R8G8B8());
    // With its renderer gone, the presenter reports the surface as lost instead of drawing.
    EXPECT_EQ(presenter.Present({frame, {0, 0, 32, 32}, {0, 0, 32, 32}, 32, 32}), DDERR_SURFACELOST);
    made.reset();
    // Destroying the presenter after its renderer was released does not run the listeners a second
    // time.
    EXPECT_EQ(released, 1);
    frame->Release();
}

TEST_F(SdlPresenterTest, ADevicesRenderTargetComesBackAfterThePresent)
{
    auto window = MakeWindow(32, 32);
    auto made = system->CreatePresenter(*window);
    ASSERT_NE(made, nullptr);
    SdlPresenter& presenter = Sdl(made);
    SDL_Texture* target = SDL_CreateTexture(presenter.Renderer(), SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, 16, 16);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    // This sets up the state a device leaves behind: the renderer drawing into an offscreen
    // texture instead of the window.
    ASSERT_EQ(SDL_SetRenderTarget(presenter.Renderer(), target), 0);
    DisplaySurface* frame = MakeSurface(32, 32, SurfacePixelFormat::X8R8G8B8());
    frame->SetPixelAt(3, 3, 0x00FF00);
    presenter.SetCapture(true);
    ASSERT_EQ(presenter.Present({frame, {0, 0, 32, 32}, {0, 0, 32, 32}, 32, 32}), DD_OK);
    // A captured pixel at 3,3 shows the frame reached the window despite the texture target.
    EXPECT_EQ(presenter.Captured()[3 * 32 + 3], 0xFF00FF00u) << "shown in the window, not the target";
    // Present must put the caller's render target back when it finishes.
    EXPECT_EQ(SDL_GetRenderTarget(presenter.Renderer()), target);
    SDL_SetRenderTarget(presenter.Renderer(), nullptr);
    SDL_DestroyTexture(target);
    frame->Release();
}

// A frame a device of the presenter's renderer drew is shown straight from
// the device's render target: no pixel comes back from the renderer, and
// what the program wrote into the frame's memory is shown as well.
TEST_F(SdlPresenterTest, AFrameADeviceDrewIsShownWithoutReadingItBack)
{
    auto window = MakeWindow(64, 48);
    ASSERT_NE(window, nullptr);
    auto made = system->CreatePresenter(*window);
    ASSERT_NE(made, nullptr);
    SdlPresenter& presenter = Sdl(made);
    std::unique_ptr<Device3D> device = presenter.CreateDevice3D(64, 48);
    // The cast fails when the presenter's renderer cannot back a device, and the assertion then
    // names that renderer.
    auto* gpu = dynamic_cast<SdlDevice3D*>(device.get());
    ASSERT_NE(gpu, nullptr) << presenter.Name();
    DisplaySurface* frame = MakeSurface(64, 48, SurfacePixelFormat::X8R8G8B8());
    ASSERT_EQ(device->SetRenderTarget(frame), DD_OK);
    presenter.SetCapture(true);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The write changes each round (0x0000FF, 0x000100, 0x000101), so a stale frame from an
        // earlier round would not match.
        frame->SetPixelAt(1, 1, 0x0000FFu + uint32_t(i)); // written in memory
        ASSERT_EQ(device->BeginScene(), DD_OK);
        ASSERT_EQ(device->SetViewport({8, 8, 16, 16}), DD_OK);
        // The clear only touches the viewport, which holds 10,10 but not 40,40. Its colour also
        // changes each round, by 0x100 in green.
        ASSERT_EQ(device->Clear(0xFFFF0000u + uint32_t(i) * 0x100u), DD_OK); // drawn by the device
        ASSERT_EQ(device->EndScene(), DD_OK);
        // PixelsReadBack counts pixels copied from the device's target into memory. An unchanged
        // count proves Present showed the target directly.
        const uint64_t readBefore = gpu->PixelsReadBack();
        ASSERT_EQ(presenter.Present({frame, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48}), DD_OK);
        EXPECT_EQ(gpu->PixelsReadBack(), readBefore) << "the present read pixels back";
        ASSERT_EQ(presenter.Captured().size(), size_t(64 * 48));
        EXPECT_EQ(presenter.Captured()[10 * 64 + 10], 0xFFFF0000u + uint32_t(i) * 0x100u);
        // The pixel written in memory appears too, as 0xFF0000FF plus i, so memory writes are
        // merged into the shown frame.
        EXPECT_EQ(presenter.Captured()[1 * 64 + 1], 0xFF0000FFu + uint32_t(i));
        EXPECT_EQ(presenter.Captured()[40 * 64 + 40], 0xFF000000u);
    }
    // The memory still has the drawn picture when it is read.
    const uint64_t readBefore = gpu->PixelsReadBack();
    // Reading a pixel pulls the drawn picture back into memory, and the read-back counter grows.
    // The last round cleared with 0xFFFF0000 + 2 * 0x100 = 0xFFFF0200, whose low 24 bits are
    // 0xFF0200.
    EXPECT_EQ(frame->PixelAt(10, 10) & 0xFFFFFFu, 0xFF0200u);
    EXPECT_GT(gpu->PixelsReadBack(), readBefore);
    // The target is detached before the device and the frame are released.
    device->SetRenderTarget(nullptr);
    device.reset();
    frame->Release();
}

TEST_F(SdlPresenterTest, RefusesWhatItCannotShow)
{
    auto window = MakeWindow(32, 32);
    auto made = system->CreatePresenter(*window);
    ASSERT_NE(made, nullptr);
    DisplaySurface* frame = MakeSurface(32, 32, SurfacePixelFormat::X8R8G8B8());
    // A source rectangle 33 wide does not fit a frame 32 wide.
    EXPECT_EQ(made->Present({frame, {0, 0, 33, 32}, {0, 0, 32, 32}, 32, 32}), DDERR_INVALIDRECT);
    // A display width of 20000 is refused, even though both rectangles are valid.
    EXPECT_EQ(made->Present({frame, {0, 0, 32, 32}, {0, 0, 32, 32}, 20000, 32}), DDERR_INVALIDRECT);
    // A destination starting at a negative x is refused.
    EXPECT_EQ(made->Present({frame, {0, 0, 32, 32}, {-1, 0, 32, 32}, 32, 32}), DDERR_INVALIDRECT);
    EXPECT_EQ(made->Present({nullptr, {0, 0, 32, 32}, {0, 0, 32, 32}, 32, 32}), DDERR_INVALIDPARAMS);
    // The earlier refusals leave the presenter usable, so a valid present still succeeds.
    EXPECT_EQ(made->Present({frame, {0, 0, 32, 32}, {0, 0, 32, 32}, 32, 32}), DD_OK);
    frame->Release();
}

TEST_F(SdlPresenterTest, MousePositionsArriveInDisplayPixels)
{
    // A 64 x 48 display in a 160 x 96 window: 128 x 96 at x 16.
    auto window = MakeWindow(160, 96);
    auto made = system->CreatePresenter(*window);
    ASSERT_NE(made, nullptr);
    DisplaySurface* frame = MakeSurface(64, 48, SurfacePixelFormat::X8R8G8B8());
    // Presenting first gives the presenter a display size, which it needs to map mouse positions.
    ASSERT_EQ(made->Present({frame, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48}), DD_OK);
    // Messages from creating the window and presenting are drained, so only the motion's messages
    // are examined below.
    DrainMessages(*system);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->NativeHandle()));
    // The 160 x 96 window shows the display at twice its size after a 16-pixel bar. Window x 36
    // therefore maps back to (36 - 16) / 2 = 10, and window y 40 to 20.
    motion.motion.x = 16 + 2 * 10;
    motion.motion.y = 2 * 20;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    bool seen = false;
    for (const WindowMessage& m : DrainMessages(*system))
        if (m.message == WM_MOUSEMOVE) {
            // As in Windows mouse messages, x is the signed low word of lParam and y the signed
            // high word.
            EXPECT_EQ(int(int16_t(m.lParam & 0xFFFF)), 10);
            EXPECT_EQ(int(int16_t((m.lParam >> 16) & 0xFFFF)), 20);
            seen = true;
        }
    EXPECT_TRUE(seen);
    frame->Release();
}

// SDL's software renderer shows frames through the window's own surface:
// the first whole, later ones only where they changed, and whole again
// once the window was exposed.
TEST_F(SdlPresenterTest, SoftwareFramesGoIntoTheWindowSurfaceWhereTheyChanged)
{
    auto window = MakeWindow(64, 48);
    auto made = system->CreatePresenter(*window);
    ASSERT_NE(made, nullptr);
    SdlPresenter& presenter = Sdl(made);
    presenter.SetCapture(true);
    DisplaySurface* frame = MakeNoiseFrame();
    // Frame pixels carry no alpha, so a captured pixel must equal the frame pixel with an opaque
    // top byte.
    const auto shownExactly = [&] {
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                if (presenter.Captured()[y * 64 + x] != (0xFF000000u | frame->PixelAt(x, y)))
                    return false;
        return true;
    };
    const ScreenRect whole{0, 0, 64, 48};
    ASSERT_EQ(presenter.Present({frame, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48}), DD_OK);
    // The first frame has nothing earlier to compare with, so it updates the whole window as a
    // single rectangle.
    ASSERT_EQ(presenter.UpdatedRects().size(), 1u);
    EXPECT_EQ(presenter.UpdatedRects()[0], whole);
    EXPECT_TRUE(shownExactly());

    ASSERT_EQ(presenter.Present({frame, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48}), DD_OK);
    // An identical frame copies nothing into the window surface, yet the captured picture is still
    // exact.
    EXPECT_TRUE(presenter.UpdatedRects().empty()) << "nothing changed";
    EXPECT_TRUE(shownExactly());

    // This changes a block of 3 x 2 pixels at 40,30.
    for (uint32_t y = 30; y < 32; ++y)
        for (uint32_t x = 40; x < 43; ++x)
            frame->SetPixelAt(x, y, 0x123456);
    ASSERT_EQ(presenter.Present({frame, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48}), DD_OK);
    ASSERT_FALSE(presenter.UpdatedRects().empty());
    int area = 0;
    for (const ScreenRect& r : presenter.UpdatedRects()) {
        area += r.Width() * r.Height();
        // Every updated rectangle must cover the changed block.
        EXPECT_TRUE(r.left <= 40 && r.right >= 43 && r.top <= 30 && r.bottom >= 32);
    }
    // At most 512 pixels may be updated, which is eight full 64-pixel rows, so a change must not
    // resend the whole frame.
    EXPECT_LE(area, 64 * 8) << "one band of rows at most";
    EXPECT_TRUE(shownExactly());

    // After the window reports its pixels lost, the next present redraws the whole window even
    // though the frame did not change.
    ExposeWindow(*window);
    ASSERT_EQ(presenter.Present({frame, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48}), DD_OK);
    ASSERT_EQ(presenter.UpdatedRects().size(), 1u);
    EXPECT_EQ(presenter.UpdatedRects()[0], whole);
    EXPECT_TRUE(shownExactly());
    frame->Release();
}

// Scaled into a larger window with bars, a frame drawn where it changed
// shows the very picture it shows drawn whole.
TEST_F(SdlPresenterTest, ScaledChangesShowWhatAWholeFrameShows)
{
    // The scale is 80 / 64 = 1.25, so the 48 rows become 60. That leaves (76 - 60) / 2 = 8 black
    // rows above and 8 below.
    auto window = MakeWindow(80, 76); // 64 x 48 scaled to 80 x 60 at y 8
    auto made = system->CreatePresenter(*window);
    ASSERT_NE(made, nullptr);
    SdlPresenter& presenter = Sdl(made);
    presenter.SetCapture(true);
    DisplaySurface* frame = MakeNoiseFrame();
    ASSERT_EQ(presenter.Present({frame, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48}), DD_OK);
    for (uint32_t y = 20; y < 23; ++y)
        for (uint32_t x = 10; x < 30; ++x)
            frame->SetPixelAt(x, y, 0xF0E0D0);
    ASSERT_EQ(presenter.Present({frame, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48}), DD_OK);
    ASSERT_FALSE(presenter.UpdatedRects().empty());
    for (const ScreenRect& r : presenter.UpdatedRects())
        EXPECT_LT(r.Width() * r.Height(), 80 * 60 / 2);
    const std::vector<uint32_t> parts = presenter.Captured();
    ASSERT_EQ(parts.size(), size_t(80 * 76));
    for (int x = 0; x < 80; ++x) {
        EXPECT_EQ(parts[size_t(x)], 0xFF000000u) << "bar above at " << x;
        EXPECT_EQ(parts[size_t(75 * 80 + x)], 0xFF000000u) << "bar below at " << x;
    }
    // Window row 8 + 21 * 5 / 4 = 34 maps back to display row 20, and column 25 maps back to
    // display column 20. Both fall inside the patch at 10 to 30 and 20 to 23.
    EXPECT_EQ(parts[size_t(8 + 21 * 5 / 4) * 80 + 25], 0xFFF0E0D0u) << "the change is shown";

    ExposeWindow(*window);
    ASSERT_EQ(presenter.Present({frame, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48}), DD_OK);
    ASSERT_EQ(presenter.UpdatedRects().size(), 1u);
    // A whole redraw after the expose must match, pixel for pixel, the picture the partial updates
    // built.
    EXPECT_EQ(presenter.Captured(), parts);
    frame->Release();
}

// An OpenGL renderer on a software rasterizer gives way to SDL's software
// renderer at the first frame it would draw in software; one a device
// draws with stays.
TEST_F(SdlPresenterTest, AGlRendererOnTheProcessorGivesWayToTheWindowSurface)
{
    // This test asks for OpenGL instead of the fixture's software renderer.
    ScopedEnv gl{"SDL_RENDER_DRIVER", "opengl"};
    for (const bool device : {false, true}) {
        SCOPED_TRACE(device ? "a device draws with it" : "no device");
        auto window = MakeWindow(64, 48);
        auto made = system->CreatePresenter(*window);
        ASSERT_NE(made, nullptr);
        SdlPresenter& presenter = Sdl(made);
        Testing::SdlTestRenderer::KeepLoadedLibraries();
        // The test only applies when SDL gave an OpenGL renderer that draws on the processor.
        if (presenter.Name() != "opengl" || !presenter.Adapter()->DrawsOnProcessor())
            GTEST_SKIP() << "no OpenGL renderer on a software rasterizer (" << presenter.Name() << ")";
        int released = 0;
        // With a release listener registered, the presenter keeps OpenGL, shows no updated
        // rectangles, and releases once when destroyed. Without one, it switches to the software
        // renderer at the first present.
        if (device)
            presenter.AddReleaseListener([&] { ++released; });
        presenter.SetCapture(true);
        // The frame uses the presenter's screen format, so any mismatch shows up as a wrong pixel
        // rather than a conversion difference.
        DisplaySurface* frame = MakeSurface(64, 48, presenter.ScreenFormat());
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                frame->SetPixelAt(x, y, (x * 2654435761u + y * 40503u) & 0xFFFFFF);
        ASSERT_EQ(presenter.Present({frame, {0, 0, 64, 48}, {0, 0, 64, 48}, 64, 48}), DD_OK);
        EXPECT_EQ(presenter.Name(), device ? "opengl" : "software");
        EXPECT_EQ(presenter.UpdatedRects().size(), device ? 0u : 1u);
        ASSERT_EQ(presenter.Captured().size(), size_t(64 * 48));
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                ASSERT_EQ(presenter.Captured()[y * 64 + x], 0xFF000000u | frame->PixelAt(x, y)) << x << "," << y;
        frame->Release();
        made.reset();
        // Only the listener registered in the device case runs, once, when the presenter is
        // destroyed.
        EXPECT_EQ(released, device ? 1 : 0);
    }
}

TEST_F(SdlPresenterTest, OtherWindowsGetTheHeadlessPresenter)
{
    // This Window is built directly rather than through CreateMainWindow, and it gets the
    // presenter named "headless".
    Window plain(*system, u"plain");
    auto made = system->CreatePresenter(plain);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "headless");
}

} // namespace
} // namespace Quib
