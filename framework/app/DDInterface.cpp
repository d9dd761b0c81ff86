/*
 * Sets up and drives a window's display. Init runs the 3-D capability test at most once per
 * object, plans the display size, takes the screen's 16- or 32-bit pixel format, and makes the
 * draw surface, the two cursor areas and the screen image. When 3-D is on, it also starts the 3-D
 * device. Each Redraw ends 3-D drawing, saves the pixels under the cursor, draws the cursor,
 * presents the draw buffer into presentRect and then puts the saved pixels back. Cleanup tears
 * this down in dependency order and runs from Init, from the destructor and, for the 3-D part,
 * from the presenter's release listener. Most of this shared state is guarded by critSect.
 */
#include "framework/app/DDInterface.h"

#include "framework/app/AdapterTester.h"
#include "framework/app/D3DInterfaceImpl.h"
#include "framework/app/DisplayTester.h"
#include "framework/app/QuibAppBase.h"
#include "framework/files/PrintfFormat.h"
#include "framework/graphics/D3DResult.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SoftwareDevice3D.h"

#include "platform/MessageSink.h"
#include "platform/Presenter.h"
#include "platform/ResultNames.h"
#include "platform/WindowSystem.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <numeric>

namespace Quib {

// Set to the layout's channel order whenever SetPixelFormat accepts a format or CreateSurface
// makes a surface.
std::atomic<bool> gDisplayChannelOrderRGB{false};

namespace {

// A saturation table for one channel: an index up to twice the channel's top value maps to at most
// that top. For 5 bits, top is 31 and the table has 63 entries; entries 0 to 30 hold their index
// and entries 31 to 62 hold 31.
std::vector<int32_t> MakeClampTable(int bits)
{
    int32_t top = (1 << bits) - 1;
    std::vector<int32_t> table(2 * top + 1);
    for (int32_t i = 0; i < static_cast<int32_t>(table.size()); ++i)
        table[i] = i < top ? i : top;
    return table;
}

// Two rectangles' common part; all zero when they do not meet.
Rect Meet(const Rect& a, const Rect& b)
{
    // The edges are computed in 64 bits so that x + width cannot overflow. For example,
    // (0,0,10,10) met with (5,5,10,10) gives (5,5,5,5).
    const int64_t left = std::max<int64_t>(a.x, b.x);
    const int64_t top = std::max<int64_t>(a.y, b.y);
    const int64_t right = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    const int64_t bottom = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    if (left >= right || top >= bottom)
        return {};
    return Rect(int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top));
}

// Converts from x, y, width, height to left, top, right, bottom edges.
SurfaceRect ToSurfaceRect(const Rect& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

} // namespace

// ---------------------------------------------------------------- helpers

const char* DisplayResultName(int result)
{
    static const char* const kNames[] = {"RESULT_OK",
                                         "RESULT_FAIL",
                                         "RESULT_DD_CREATE_FAIL",
                                         "RESULT_SURFACE_FAIL",
                                         "RESULT_EXCLUSIVE_FAIL",
                                         "RESULT_DISPCHANGE_FAIL",
                                         "RESULT_INVALID_COLORDEPTH"};
    // Codes outside 0 to 6 get "RESULT_UNKNOWN" instead of indexing past the table.
    if (result >= 0 && result < int(std::size(kNames)))
        return kNames[result];
    return "RESULT_UNKNOWN";
}

// Divides both sides by their greatest common divisor, so 1920 x 1080 becomes 16:9. A zero or
// negative side leaves the ratio as the raw size.
void ReduceRatio(Point& ratio, int width, int height)
{
    ratio = Point(width, height);
    if (width <= 0 || height <= 0)
        return;
    const int divisor = std::gcd(width, height);
    ratio = Point(width / divisor, height / divisor);
}

bool IsRatioWider(const Point& a, const Point& b)
{
    // Non-positive ratios never compare as wider.
    if (a.x <= 0 || a.y <= 0 || b.x <= 0 || b.y <= 0)
        return false;
    // Both tests ask whether b is wider than a, with the truncating division on different sides.
    // For a = 4:3 and b = 16:9, 9 * 4 / 3 = 12 < 16, so the result is true.
    return int64_t(b.y) * a.x / a.y < b.x || a.x < int64_t(b.x) * a.y / b.y;
}

// Full screen 3-D on a desktop whose ratio is wider than the drawing's shows the drawing at
// desktop height, centred with side bars. Every other case shows it at its own size.
DisplayPlan PlanDisplay(int drawWidth, int drawHeight, int desktopWidth, int desktopHeight, bool windowed,
                        bool is3D)
{
    DisplayPlan plan;
    plan.displayWidth = drawWidth;
    plan.displayHeight = drawHeight;
    ReduceRatio(plan.displayAspect, drawWidth, drawHeight);
    plan.presentRect = Rect(0, 0, drawWidth, drawHeight);
    Point desktopAspect;
    ReduceRatio(desktopAspect, desktopWidth, desktopHeight);
    if (windowed || !is3D || drawHeight <= 0 || !IsRatioWider(plan.displayAspect, desktopAspect))
        return plan;
    plan.aspectCorrected = true;
    plan.displayWidth = desktopWidth;
    plan.displayHeight = desktopHeight;
    plan.displayAspect = desktopAspect;
    // For 640 x 480 on 1920 x 1080, the width is 640 * 1080 / 480 = 1440 and the rectangle is
    // (240, 0, 1440, 1080).
    const int width = int(int64_t(drawWidth) * desktopHeight / drawHeight);
    plan.presentRect = Rect((desktopWidth - width) / 2, 0, width, desktopHeight);
    return plan;
}

HRESULT ClearSurface(DisplaySurface* surface)
{
    if (!surface)
        return DDERR_INVALIDPARAMS;
    SurfaceDesc desc;
    // A failed lock returns its code without an unlock.
    const HRESULT hr = surface->Lock(&desc, DDLOCK_WAIT);
    if (Failed(hr))
        return hr;
    // Only the visible bytes of each row are zeroed; the rest of the pitch is stepped over.
    const size_t rowBytes = size_t(desc.width) * desc.format.bitCount / 8;
    auto* row = static_cast<uint8_t*>(desc.bits);
    for (uint32_t y = 0; y < desc.height; ++y, row += desc.pitch)
        std::fill(row, row + rowBytes, uint8_t(0));
    return surface->Unlock();
}

TextureFormat ClassifyTexturePixelFormat(const SurfacePixelFormat& f)
{
    // Compares against the three masked formats. An 8-bit format with no masks counts as a
    // palette, and anything else gives 0.
    for (TextureFormat format : {TEXTURE_FORMAT_A8R8G8B8, TEXTURE_FORMAT_A4R4G4B4, TEXTURE_FORMAT_R5G6B5})
        if (f == MakeTexturePixelFormat(format))
            return format;
    if (f.bitCount == 8 && !f.redMask && !f.greenMask && !f.blueMask && !f.alphaMask)
        return TEXTURE_FORMAT_PALETTE8;
    return 0;
}

SurfacePixelFormat MakeTexturePixelFormat(TextureFormat format)
{
    // The inverse of ClassifyTexturePixelFormat for the four known formats. Other values give an
    // all-zero format, which classifies back to 0.
    switch (format) {
    case TEXTURE_FORMAT_A8R8G8B8: return {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    case TEXTURE_FORMAT_A4R4G4B4: return {16, 0x0F00, 0x00F0, 0x000F, 0xF000};
    case TEXTURE_FORMAT_R5G6B5: return {16, 0xF800, 0x07E0, 0x001F, 0};
    case TEXTURE_FORMAT_PALETTE8: return {8, 0, 0, 0, 0};
    default: return {0, 0, 0, 0, 0};
    }
}

// ---------------------------------------------------------------- display

DDInterface::DDInterface(QuibAppBase* owner) : app(owner), d3dImpl(std::make_unique<D3DInterfaceImpl>(this))
{
    // The base-class pointer d3d points at the owned implementation; the destructor clears it
    // before the implementation goes.
    d3d = d3dImpl.get();
    // Nothing reaches the device while the window is minimised.
    d3dImpl->drawingSuspended = [this] { return app && app->WindowState().MinimisedNow(); };
}

DDInterface::~DDInterface()
{
    // Cleanup needs d3dImpl alive, so it runs before the reset.
    Cleanup();
    if (d3d == d3dImpl.get())
        d3d = nullptr;
    d3dImpl.reset();
    tester.reset();
}

ImageRegistry* DDInterface::Registry() const
{
    return app;
}

namespace {

// A channel the drawing code can handle: one run of 1 to 8 bits inside the
// colour part of the pixel (below the alpha byte of 32-bit words).
bool UsableMask(uint32_t mask, uint32_t room)
{
    // The mask must be non-empty and lie inside room.
    if (mask == 0 || (mask & ~room) != 0)
        return false;
    // The mask is shifted down to one run. 0xF800 gives 0x1F, and 0x1F & 0x20 is 0, so it is
    // accepted. 0xFF00FF stays split and fails the run test.
    const uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0 && run <= 0xFF;
}

} // namespace

bool DDInterface::SetPixelFormat(int bitCount, uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
{
    // The room for 32-bit words excludes the top byte, which is kept for alpha.
    const uint32_t room = bitCount == 16 ? 0xFFFFu : 0xFFFFFFu;
    // The three channels must also be disjoint.
    if ((bitCount != 16 && bitCount != 32) || !UsableMask(redMask, room) || !UsableMask(greenMask, room) ||
        !UsableMask(blueMask, room) || (redMask & greenMask) || (redMask & blueMask) || (greenMask & blueMask)) {
        OutputDebugString("DDInterface: unsupported pixel format\n");
        return false;
    }
    layout = PixelFormat::FromMasks(bitCount, redMask, greenMask, blueMask);
    // Each channel gets a table sized to its own bit count.
    redClamp = MakeClampTable(layout.red.bits);
    greenClamp = MakeClampTable(layout.green.bits);
    blueClamp = MakeClampTable(layout.blue.bits);
    gDisplayChannelOrderRGB = layout.RedAboveGreenAboveBlue();
    return true;
}

SurfacePixelFormat DDInterface::SurfaceFormat() const
{
    SurfacePixelFormat format;
    format.bitCount = uint32_t(layout.bitCount);
    format.redMask = layout.red.mask;
    format.greenMask = layout.green.mask;
    format.blueMask = layout.blue.mask;
    // The display surfaces carry no alpha channel.
    format.alphaMask = 0;
    return format;
}

HRESULT DDInterface::CreateSurface(const SurfaceDesc& desc, DisplaySurface** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Init and UseVideoMemoryBackBuffer call this while already holding critSect, so the same
    // thread takes the lock again.
    std::lock_guard lock(critSect);
    // Surfaces are refused until SetPixelFormat has accepted a format.
    if (layout.bitCount != 16 && layout.bitCount != 32)
        return DDERR_INVALIDPIXELFORMAT;
    HRESULT hr = DisplaySurface::Create(desc, SurfaceFormat(), out);
    if (Succeeded(hr))
        gDisplayChannelOrderRGB = layout.RedAboveGreenAboveBlue();
    return hr;
}

} // namespace Quib

namespace Quib {

// ---------------------------------------------------------------- set-up

bool DDInterface::CheckResult(const char* callName, HRESULT result)
{
    // Returns true on a failure code, so callers write "if (CheckResult(...)) fail". A success
    // leaves errorText as it was.
    if (!Failed(result))
        return false;
    errorText = StrFormat("%s: %s", callName, HResultToName(result));
    OutputDebugString(errorText + "\n");
    return true;
}

bool DDInterface::RunCapabilityTest(Window* target)
{
    // Runs only once, since an existing tester returns false. It also runs only when the screen
    // settings ask for Auto3D or Check3D.
    if (tester || !app || (!app->Screen().Auto3D() && !app->Screen().Check3D()))
        return false;
    tester = testerFactory ? testerFactory() : std::make_unique<AdapterTester>();
    if (!tester)
        return false;
    // Negative memory limits from the settings become 0.
    tester->minVideoMemoryMB = uint32_t(std::max(app->Screen().MinVideoMemoryMB(), 0));
    tester->recVideoMemoryMB = uint32_t(std::max(app->Screen().RecVideoMemoryMB(), 0));
    tester->RunWithCache(*this, target);
    // Auto3D with a clean result turns 3-D on. Any failure, or a freshly tested warning, turns it
    // off. A cached warning, or a clean result without Auto3D, leaves is3D as it was.
    if (app->Screen().Auto3D() && tester->IsClean())
        is3D = true;
    else if (tester->HasFailure())
        is3D = false;
    else if (tester->freshResult && !tester->IsClean())
        is3D = false;
    // Why the drawing takes the path it takes.
    const std::string reason = tester->HasFailure()   ? "failed: " + tester->failureReason
                               : tester->HasWarning() ? "not recommended: " + tester->warning
                                                      : std::string("passed");
    OutputDebugString(StrFormat("3-D capability test %s (%s); 3-D %s\n", reason.c_str(),
                                tester->freshResult ? "tested now" : "from the cache", is3D ? "on" : "off"));
    return true;
}

std::unique_ptr<Device3D> DDInterface::MakeDevice3D()
{
    bool fallback = false;
    // The overload's flag is discarded.
    return MakeDevice3D(fallback);
}

std::unique_ptr<Device3D> DDInterface::MakeDevice3D(bool& isDefault)
{
    std::unique_ptr<Device3D> device;
    // An injected deviceFactory wins over the presenter. The presenter is given the draw size with
    // each side at least 1.
    if (deviceFactory)
        device = deviceFactory();
    else if (presenter)
        device = presenter->CreateDevice3D(uint32_t(std::max(drawWidth, 1)), uint32_t(std::max(drawHeight, 1)));
    // isDefault reports that neither source gave a device and the software device stands in.
    isDefault = !device;
    if (!device)
        device = std::make_unique<SoftwareDevice3D>();
    return device;
}

bool DDInterface::MakeCursorAreas()
{
    // Index 0 holds the pixels saved from under the cursor; index 1 is where the cursor is
    // composed.
    const char* const names[2] = {"CreateSurface OldCursorArea", "CreateSurface NewCursorArea"};
    for (int i = 0; i < 2; ++i) {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = uint32_t(cursorAreaWidth);
        desc.height = uint32_t(cursorAreaHeight);
        desc.caps = DDSCAPS_SYSTEMMEMORY;
        // A failure on the second surface leaves the first one and its image for Cleanup to
        // release.
        if (CheckResult(names[i], CreateSurface(desc, &cursorAreaSurfaces[i])))
            return false;
        auto* image = new DDImage(this);
        image->AttachSurface(cursorAreaSurfaces[i]);
        // Transparency is forced off on the wrapper images.
        image->ForceTransparencyFlags(false, false);
        cursorAreaImages[i] = image;
    }
    return true;
}

int DDInterface::Init(Window* target, bool inWindow)
{
    std::lock_guard lock(critSect);
    // initialized stays false on every early return below and is set only at the end.
    initialized = false;
    Cleanup();
    errorText.clear();

    // The primary surface: what shows frames in the window.
    window = target;
    if (!window) {
        CheckResult("CreatePresenter", DDERR_INVALIDPARAMS);
        return RESULT_DD_CREATE_FAIL;
    }
    presenter = window->System().CreatePresenter(*window);
    if (!presenter) {
        CheckResult("CreatePresenter", DDERR_GENERIC);
        return RESULT_DD_CREATE_FAIL;
    }

    // freshTestResult is true only when the test ran now rather than coming from the cache.
    freshTestResult = RunCapabilityTest(window) && tester->freshResult;
    if (freshTestResult && app)
        app->OnFreshDisplayTest();

    // Without an app, the draw size is 640 x 480 and the full-screen depth is 32.
    drawWidth = app ? app->Screen().AppWidth() : 640;
    drawHeight = app ? app->Screen().AppHeight() : 480;
    ReduceRatio(drawAspect, drawWidth, drawHeight);
    const ScreenMetrics screen = window->System().Screen();
    desktopWidth = screen.width;
    desktopHeight = screen.height;
    ReduceRatio(desktopAspect, desktopWidth, desktopHeight);
    fullScreenDepth = app ? app->Screen().ColorDepth() : 32;
    windowed = inWindow;
    cursorDrawn = false;
    cursorSaved = false;
    // is3D, as the test left it, decides whether the display is aspect-corrected.
    const DisplayPlan plan = PlanDisplay(drawWidth, drawHeight, desktopWidth, desktopHeight, windowed, is3D);
    displayWidth = plan.displayWidth;
    displayHeight = plan.displayHeight;
    displayAspect = plan.displayAspect;
    presentRect = plan.presentRect;
    aspectCorrected = plan.aspectCorrected;
    if (app)
        app->Screen().SetDrawArea(presentRect);
    OutputDebugString(StrFormat("Application requests %4lu x %4lu [%2d:%2d]\n", drawWidth, drawHeight, drawAspect.x,
                                drawAspect.y));
    int clientWidth = 0, clientHeight = 0;
    window->GetClientSize(clientWidth, clientHeight);
    if (!windowed) {
        OutputDebugString(StrFormat("Desktop is           %4lu x %4lu [%2d:%2d]\n", desktopWidth, desktopHeight,
                                    desktopAspect.x, desktopAspect.y));
        OutputDebugString(StrFormat("Display is           %4lu x %4lu [%2d:%2d]\n", displayWidth, displayHeight,
                                    displayAspect.x, displayAspect.y));
    } else {
        const Point hack = app ? app->Screen().WindowAspect() : Point(4, 3);
        OutputDebugString(StrFormat("Hack aspect is                   [%2d:%2d]\n", hack.x, hack.y));
        Point clientAspect;
        ReduceRatio(clientAspect, clientWidth, clientHeight);
        OutputDebugString(StrFormat("Window is            %4lu x %4lu [%2d:%2d]\n", clientWidth, clientHeight,
                                    clientAspect.x, clientAspect.y));
    }

    // The screen's pixel format: every surface of the display takes it.
    const SurfacePixelFormat screenFormat = presenter->ScreenFormat();
    // The screen must be 16 or 32 bits and its masks acceptable. A windowed run reports the colour
    // depth; full screen reports a surface failure.
    if ((screenFormat.bitCount != 16 && screenFormat.bitCount != 32) ||
        !SetPixelFormat(int(screenFormat.bitCount), screenFormat.redMask, screenFormat.greenMask,
                        screenFormat.blueMask)) {
        OutputDebugString(StrFormat("Screen has %d bits per pixel\n", int(screenFormat.bitCount)));
        if (windowed) {
            CheckResult("CreateSurface Windowed Primary", DDERR_INVALIDPIXELFORMAT);
            return RESULT_INVALID_COLORDEPTH;
        }
        CheckResult("CreateSurface FullScreen Primary", DDERR_INVALIDPIXELFORMAT);
        return RESULT_SURFACE_FAIL;
    }

    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = uint32_t(std::max(drawWidth, 0));
    desc.height = uint32_t(std::max(drawHeight, 0));
    // In 3-D mode the draw surface goes to video memory; otherwise it stays in system memory.
    desc.caps = is3D ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    if (CheckResult(windowed ? "CreateSurface Windowed DrawSurface" : "CreateSurface FullScreen DrawSurface",
                    CreateSurface(desc, &drawSurface)))
        return RESULT_SURFACE_FAIL;
    OutputDebugString(StrFormat("Draw buffer is       %4lu x %4lu [%2d:%2d]\n", drawWidth, drawHeight, drawAspect.x,
                                drawAspect.y));

    // Refresh: 60 to 100 Hz; anything else (or nothing known) is clamped
    // and refresh-paced updating is off for the run.
    int rate = screen.refreshRate;
    // An unknown rate of 0 is clamped to 60, giving 1000 / 60 = 16 ms per refresh, and marks vsync
    // broken. A rate of 120 becomes 100, giving 10 ms.
    const bool broken = rate < 60 || rate > 100;
    rate = std::clamp(rate, 60, 100);
    if (broken && app)
        app->Timing().SetVsyncBroken(true);
    refreshRate = rate;
    msPerRefresh = 1000 / rate;
    // Refresh pacing (full screen with smooth updates) counts on presents
    // that wait for the display's refresh; where they cannot, the clock
    // paces the updates.
    const bool wantVSync = !windowed && app && app->Timing().SmoothUpdates();
    // Only a wanted but refused vsync marks pacing broken; wantVSync is false without an app.
    if (!presenter->SetVSync(wantVSync) && wantVSync) {
        OutputDebugString("Presents do not wait for the display's refresh; updates follow the clock\n");
        app->Timing().SetVsyncBroken(true);
    }

    if (!MakeCursorAreas())
        return RESULT_SURFACE_FAIL;
    // This makes the back buffer, when asked for, and the screen image over whichever surface
    // ScreenSurface picks.
    UseVideoMemoryBackBuffer(videoMemoryDrawing);

    if (is3D) {
        bool software = false;
        std::unique_ptr<Device3D> chosen = MakeDevice3D(software);
        // The factory hands the already chosen device to d3dImpl by moving it out of the local.
        d3dImpl->deviceFactory = [&chosen] { return std::move(chosen); };
        bool started = d3dImpl->Init(drawSurface);
        // A retry happens only when a presenter-made device failed and no device was injected. The
        // retry clears the factory so d3dImpl makes its own device.
        if (!started && !software && !deviceFactory) {
            // The software device draws what the failed one would have.
            OutputDebugString("3-D device: " + D3DErrorText() + "; the software device draws instead\n");
            d3dImpl->deviceFactory = {};
            started = d3dImpl->Init(drawSurface);
        }
        // The factory captures the local by reference, so it is cleared before chosen goes out of
        // scope.
        d3dImpl->deviceFactory = {};
        if (!started) {
            errorText = "3D init error: " + D3DErrorText();
            return RESULT_3D_FAIL;
        }
        // The release listener is added only when the device came from the presenter.
        if (!software && !deviceFactory) {
            // The device draws with what the presenter made: it goes first
            // when the window does.
            releaseListener = presenter->AddReleaseListener([this] {
                // The listener shuts 3-D down under the lock and marks the display uninitialised,
                // so Redraw draws nothing afterwards.
                std::lock_guard lock(critSect);
                d3dImpl->Cleanup();
                initialized = false;
            });
        }
    }
    OutputDebugString("Display: " + presenter->Name() + (is3D ? ", 3-D\n" : "\n"));
    initialized = true;
    return RESULT_OK;
}

void DDInterface::Cleanup()
{
    std::lock_guard lock(critSect);
    initialized = false;
    // Teardown order matters. The 3-D device goes first because it draws into the draw surface.
    // Each wrapper image is deleted before the surface it wraps, and the listener is removed
    // before the presenter. Every pointer is nulled, so a second call does nothing.
    d3dImpl->Cleanup();
    for (DDImage*& image : cursorAreaImages) {
        delete image;
        image = nullptr;
    }
    for (DisplaySurface*& surface : cursorAreaSurfaces) {
        if (surface)
            surface->Release();
        surface = nullptr;
    }
    cursorSaved = false;
    cursorDrawn = false;
    screenImage.reset();
    if (drawSurface) {
        drawSurface->Release();
        drawSurface = nullptr;
    }
    if (backBuffer) {
        backBuffer->Release();
        backBuffer = nullptr;
    }
    if (presenter && releaseListener)
        presenter->RemoveReleaseListener(releaseListener);
    releaseListener = 0;
    presenter.reset();
}

DisplaySurface* DDInterface::ScreenSurface() const
{
    // The back buffer is used only while video-memory drawing is on and the buffer exists.
    return videoMemoryDrawing && backBuffer ? backBuffer : drawSurface;
}

void DDInterface::UseVideoMemoryBackBuffer(bool use)
{
    std::lock_guard lock(critSect);
    videoMemoryDrawing = use;
    // The back buffer is made once and only after the draw surface exists. If making it fails,
    // video-memory drawing is switched off.
    if (use && !backBuffer && drawSurface) {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = uint32_t(drawWidth);
        desc.height = uint32_t(drawHeight);
        desc.caps = DDSCAPS_VIDEOMEMORY;
        if (Failed(CreateSurface(desc, &backBuffer)))
            videoMemoryDrawing = false;
    }
    // The screen image is rebuilt each time, so it always wraps the surface ScreenSurface returns
    // now. Before Init there is no surface and no image.
    screenImage.reset();
    if (DisplaySurface* target = ScreenSurface()) {
        screenImage = std::make_unique<DDImage>(this);
        screenImage->AttachSurface(target);
        screenImage->preferVideoMemory = videoMemoryDrawing;
        screenImage->ForceTransparencyFlags(false, false);
    }
}

bool DDInterface::SetCursorImage(Image* image)
{
    std::lock_guard lock(critSect);
    // Returns whether the cursor image changed.
    if (cursorImage == image)
        return false;
    cursorImage = image;
    return true;
}

// ---------------------------------------------------------------- presentation

HRESULT DDInterface::PresentSurface(DisplaySurface* surface)
{
    if (!surface)
        return DDERR_INVALIDOBJECT;
    PresentRequest request;
    request.frame = surface;
    // The whole draw buffer goes into presentRect at the display size.
    request.source = {0, 0, drawWidth, drawHeight};
    request.dest = ToSurfaceRect(presentRect);
    request.displayWidth = displayWidth;
    request.displayHeight = displayHeight;
    return presenter->Present(request);
}

bool DDInterface::Redraw(const Rect*)
{
    std::lock_guard lock(critSect);
    // This holds before Init, after a failed Init and after the presenter has released its
    // resources.
    if (!initialized || !presenter)
        return false;
    if (is3D) {
        const std::string failure = D3DErrorText();
        // Any 3-D error drops 3-D mode for good and skips this frame.
        if (!failure.empty() || gD3DRenderTargetFailed) {
            // The frame is incomplete: it is not shown, and the next one
            // is drawn in software.
            OutputDebugString("Redraw: 3-D drawing failed (" + failure + "); leaving 3-D mode\n");
            is3D = false;
            return false;
        }
        d3dImpl->EndDraw();
    }
    // One snapshot of the cursor position is taken, so drawing and CursorInFrame agree even while
    // cursorPosition keeps changing.
    drawnCursorPosition.store(cursorPosition.load(std::memory_order_relaxed), std::memory_order_relaxed);

    // Every path saves what lies under the cursor, draws it, presents and
    // then puts the saved pixels back, so the surface the application
    // draws into never keeps a cursor.
    const bool popup = app && app->WindowState().PopupShown();
    const bool flipping = !app || app->Screen().PageFlipping();
    // The cursor is drawn in a window, or full screen with page flipping and no popup.
    const bool withCursor = windowed || (!popup && flipping);
    DisplaySurface* shown = ScreenSurface();
    if (withCursor)
        DrawCursor(shown, shown == backBuffer);
    const HRESULT result = PresentSurface(shown);
    // cursorSaved is read before RestoreCursorArea clears it.
    const bool cursorShown = cursorSaved;
    if (withCursor)
        RestoreCursorArea(shown);
    cursorDrawn = cursorShown;

    const char* callName = windowed     ? "Redraw Windowed"
                           : withCursor ? "Redraw FullScreen Flip"
                                        : "Redraw FullScreen Blt";
    // A failed present also drops 3-D mode.
    if (CheckResult(callName, result)) {
        if (is3D) {
            OutputDebugString("Redraw: leaving 3-D mode\n");
            is3D = false;
        }
        return false;
    }
    ++presentCount;
    return true;
}

Point DDInterface::CursorInFrame() const
{
    int x = 0, y = 0;
    UnpackCursorPosition(drawnCursorPosition.load(std::memory_order_relaxed), x, y);
    // On the corrected display, a point inside presentRect maps back to draw-buffer pixels. With
    // (240,0,1440,1080) and 640 x 480, the point (960, 540) becomes (320, 240).
    if (aspectCorrected && presentRect.width > 0 && presentRect.height > 0) {
        // Display pixels to the frame's.
        x = int((int64_t(x) - presentRect.x) * drawWidth / presentRect.width);
        y = int((int64_t(y) - presentRect.y) * drawHeight / presentRect.height);
    }
    return Point(x, y);
}

Rect DDInterface::CursorRect(Point& offset) const
{
    const Point at = CursorInFrame();
    const int x = at.x, y = at.y;
    // For a 128 x 128 area and a cursor at (10, 10), the area is (-54, -54, 128, 128). The cut is
    // (0, 0, 74, 74) and the offset is (54, 54).
    const Rect area(int32_t(int64_t(x) - cursorAreaWidth / 2), int32_t(int64_t(y) - cursorAreaHeight / 2),
                    cursorAreaWidth, cursorAreaHeight);
    const Rect cut = Meet(area, Rect(0, 0, drawWidth, drawHeight));
    // offset is where the cut part begins inside the cursor area.
    offset = Point(cut.x - area.x, cut.y - area.y);
    return cut;
}

void DDInterface::DrawCursor(DisplaySurface* surface, bool)
{
    // The old saved area counts as gone once a new draw starts.
    cursorSaved = false;
    DisplaySurface* oldArea = cursorAreaSurfaces[0];
    DisplaySurface* newArea = cursorAreaSurfaces[1];
    if (!cursorImage || !presenter || !surface || !oldArea || !newArea) {
        cursorDrawn = false;
        return;
    }
    Point offset;
    const Rect cut = CursorRect(offset);
    if (cut.width <= 0 || cut.height <= 0)
        return;
    SurfaceRect from = ToSurfaceRect(cut);
    SurfaceRect to = {offset.x, offset.y, offset.x + cut.width, offset.y + cut.height};
    // The pixels under the cursor are copied into the old area at the same offset.
    HRESULT hr = oldArea->Blt(&to, surface, &from, DDBLT_WAIT);
    if (Failed(hr)) {
        // Once more, cut to the surface itself.
        const Rect inside = Meet(cut, Rect(0, 0, int32_t(surface->Width()), int32_t(surface->Height())));
        if (inside.width > 0) {
            to.left += inside.x - cut.x;
            to.top += inside.y - cut.y;
            to.right = to.left + inside.width;
            to.bottom = to.top + inside.height;
            from = ToSurfaceRect(inside);
            hr = oldArea->Blt(&to, surface, &from, DDBLT_WAIT);
        }
    }
    if (Failed(hr))
        return;
    cursorSaved = true;
    savedFrom = from;
    savedTo = to;

    // x and y centre the cursor image in its area.
    const int x = (cursorAreaWidth - cursorImage->width) / 2;
    const int y = (cursorAreaHeight - cursorImage->height) / 2;
    // In 2-D mode the cursor is drawn straight onto the screen image when it wraps this surface,
    // clipped to the saved rectangle.
    if (!is3D && screenImage && screenImage->surface == surface) {
        // Straight onto the screen image, kept to the saved area.
        const Point at = CursorInFrame();
        Graphics g(screenImage.get());
        g.ReplaceClip(Rect(from.left, from.top, from.right - from.left, from.bottom - from.top));
        g.DrawImageAt(cursorImage, at.x + x - cursorAreaWidth / 2, at.y + y - cursorAreaHeight / 2);
        return;
    }
    // Composed over a copy of the saved area, then copied in: the cursor
    // is kept to its 128 x 128 area.
    newArea->Blt(&to, oldArea, &to, DDBLT_WAIT);
    {
        Graphics g(cursorAreaImages[1]);
        g.DrawImageAt(cursorImage, x, y);
    }
    surface->Blt(&from, newArea, &to, DDBLT_WAIT);
}

void DDInterface::RestoreCursorArea(DisplaySurface* surface)
{
    // This does nothing unless DrawCursor saved an area.
    if (!cursorSaved || !presenter || !surface || !cursorAreaSurfaces[0])
        return;
    cursorSaved = false;
    cursorDrawn = false;
    // The saved pixels are copied back from the old area to where they were taken from.
    surface->Blt(&savedFrom, cursorAreaSurfaces[0], &savedTo, DDBLT_WAIT);
}

} // namespace Quib
