/*
 * Shows game frames in an SDL window through an SDL_Renderer. Create picks a GPU renderer unless
 * software is asked for or the window is marked, and falls back to SDL's software renderer.
 * PresentOnce checks the request and then takes one of three routes. A texture drawn by a device
 * of this renderer is copied as it stands. Otherwise, on the software renderer, changed pixels go
 * straight into the window's surface. Failing that, the frame is uploaded into streaming tiles and
 * scaled into the fitted area. An event watch flags lost surfaces and device resets for the next
 * present. Release listeners mark devices that share the renderer: the renderer is never swapped
 * while any are registered, and they are called before it is destroyed.
 */
#include "platform/sdl/SdlPresenter.h"

#include "platform/Device3D.h"
#include "platform/MessageSink.h"
#include "platform/sdl/SdlWindowSystem.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Quib {

namespace {

// Frames larger than this on a side are refused before anything is made.
constexpr int kMaxFrameSide = 16384;

// SDL_GetError is appended, so callers log right after the failing SDL call.
void LogPresenterFailure(const std::string& what)
{
    OutputDebugString("Presenter: " + what + ": " + SDL_GetError() + "\n");
}

// Edges are half-open. So {0,0,640,480} lies inside 640×480, while an empty rect or one reaching
// past an edge does not.
bool Inside(const SurfaceRect& r, int width, int height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
           r.bottom <= height;
}

// The source shown one to one over a display of its own size.
bool OneToOne(const PresentRequest& request)
{
    // This holds only when no scaling or offset applies. PresentOnce uses it to skip the clear.
    const SurfaceRect& src = request.source;
    const int srcW = src.right - src.left, srcH = src.bottom - src.top;
    return request.displayWidth == srcW && request.displayHeight == srcH && request.dest.left == 0 &&
           request.dest.top == 0 && request.dest.right == srcW && request.dest.bottom == srcH;
}

// SDL's software renderer for the window, whatever SDL_RENDER_DRIVER
// names (SDL would make that one for any index of -1).
SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window)
{
    // The driver is found by name, which gets around an SDL_RENDER_DRIVER hint that would
    // otherwise decide what index -1 gives.
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0)
            return SDL_CreateRenderer(window, i, SDL_RENDERER_SOFTWARE);
    }
    // No driver is named "software", so SDL's choice with the software flag is the last try.
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

} // namespace

SurfacePixelFormat SdlToSurfaceFormat(Uint32 sdlFormat)
{
    SurfacePixelFormat format{0, 0, 0, 0, 0};
    // An all-zero format marks a format with no RGB masks: unknown, FOURCC or palette formats.
    if (sdlFormat == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_FOURCC(sdlFormat) ||
        SDL_ISPIXELFORMAT_INDEXED(sdlFormat))
        return format;
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (!SDL_PixelFormatEnumToMasks(sdlFormat, &bpp, &r, &g, &b, &a) || r == 0 || g == 0 || b == 0)
        return format;
    // SDL counts the colour bits (24 for RGB888, 15 for RGB555); the
    // pixel takes whole bytes.
    format.bitCount = uint32_t(SDL_BYTESPERPIXEL(sdlFormat)) * 8;
    format.redMask = r;
    format.greenMask = g;
    format.blueMask = b;
    return format;
}

// Only 16- and 32-bit masks map, with alpha dropped. Masks SDL cannot match give
// SDL_PIXELFORMAT_UNKNOWN, which PresentOnce turns into DDERR_INVALIDPIXELFORMAT.
Uint32 SurfaceToSdlFormat(const SurfacePixelFormat& format)
{
    if (format.bitCount != 16 && format.bitCount != 32)
        return SDL_PIXELFORMAT_UNKNOWN;
    return SDL_MasksToPixelFormatEnum(int(format.bitCount), format.redMask, format.greenMask, format.blueMask, 0);
}

std::unique_ptr<SdlPresenter> SdlPresenter::Create(SdlWindow& window, bool software, DeviceFactory factory)
{
    // One renderer per window: SDL_GetRenderer also catches a renderer made outside any presenter.
    if (window.presenter || SDL_GetRenderer(window.Sdl())) {
        OutputDebugString("Presenter: the window already has a renderer\n");
        return nullptr;
    }
    // softwareRendering is set on the window after a failure with a device attached, so every
    // later presenter of that window starts on software.
    software = software || window.softwareRendering;
    SDL_Renderer* renderer = nullptr;
    if (!software) {
        // Index -1 with no flags lets SDL choose, which normally means hardware first.
        renderer = SDL_CreateRenderer(window.Sdl(), -1, 0);
        if (!renderer)
            LogPresenterFailure("no renderer");
    }
    if (!renderer) {
        renderer = CreateSoftwareRenderer(window.Sdl());
        if (!renderer) {
            LogPresenterFailure("no software renderer");
            return nullptr;
        }
    }
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<SdlPresenter>(new SdlPresenter(window, renderer, std::move(factory)));
}

SdlPresenter::SdlPresenter(SdlWindow& target, SDL_Renderer* renderer, DeviceFactory factory)
    : window(&target), renderer(renderer), adapter(std::make_unique<SdlGraphicsAdapter>(renderer)),
      factory(std::move(factory))
{
    // This back pointer is how Create refuses a second presenter. ReleaseRenderer clears it.
    window->presenter = this;
    // SDL can call watches from whichever thread pushes the event. The flags set there are taken
    // with exchange by the present code.
    SDL_AddEventWatch(&SdlPresenter::EventWatch, this);
    OutputDebugString("Presenter: " + Name() + "\n");
}

SdlPresenter::~SdlPresenter()
{
    ReleaseRenderer();
}

int SdlPresenter::EventWatch(void* self, SDL_Event* event)
{
    auto* presenter = static_cast<SdlPresenter*>(self);
    if (event->type == SDL_WINDOWEVENT) {
        // What the window showed may be gone: the next present through its
        // surface draws all of it.
        switch (event->window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            if (presenter->window && event->window.windowID == SDL_GetWindowID(presenter->window->Sdl()))
                presenter->surfaceLost = true;
            break;
        default: break;
        }
    } else if (event->type == SDL_RENDER_DEVICE_RESET) {
        // After a device reset the streaming textures are gone. resetPending makes the next
        // PresentOnce rebuild the tiles.
        ++presenter->deviceResets;
        presenter->resetPending = true;
    } else if (event->type == SDL_RENDER_TARGETS_RESET) {
        ++presenter->targetResets;
    }
    return 1;
}

void SdlPresenter::ReleaseRenderer()
{
    // If an earlier fallback left no renderer, only the window link is undone.
    if (!renderer) {
        if (window)
            window->presenter = nullptr;
        window = nullptr;
        return;
    }
    // Listeners may remove themselves while they run.
    const auto toCall = listeners;
    // Listeners run while the renderer still exists, so devices can free their textures and
    // targets on it first.
    for (const auto& [id, listener] : toCall)
        if (listener)
            listener();
    // The watch is removed before the renderer goes, so no event reaches a dying presenter.
    SDL_DelEventWatch(&SdlPresenter::EventWatch, this);
    // The tiles are textures of this renderer and must go before SDL_DestroyRenderer.
    DropTiles();
    adapter.reset();
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    if (window)
        window->presenter = nullptr;
    window = nullptr;
}

void SdlPresenter::DropTiles()
{
    for (Tile& tile : tiles)
        if (tile.texture)
            SDL_DestroyTexture(tile.texture);
    tiles.clear();
    tileWidth = tileHeight = 0;
    // Clearing the size and format forces EnsureTiles to rebuild on the next call.
    tileFormat = SDL_PIXELFORMAT_UNKNOWN;
}

SurfacePixelFormat SdlPresenter::ScreenFormat() const
{
    // With no window, or an unknown window format, the format reported is X8R8G8B8.
    if (!window)
        return SurfacePixelFormat::X8R8G8B8();
    const Uint32 sdl = SDL_GetWindowPixelFormat(window->Sdl());
    if (sdl == SDL_PIXELFORMAT_UNKNOWN) {
        LogPresenterFailure("the window's pixel format is unknown; taking X8R8G8B8");
        return SurfacePixelFormat::X8R8G8B8();
    }
    return SdlToSurfaceFormat(sdl);
}

void SdlPresenter::OutputSize(int& width, int& height) const
{
    // Zero on any failure. PresentOnce then finds an empty fit and only clears and presents.
    width = height = 0;
    if (renderer && SDL_GetRendererOutputSize(renderer, &width, &height) != 0)
        width = height = 0;
}

std::string SdlPresenter::Name() const
{
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name)
        return "none";
    return info.name;
}

bool SdlPresenter::SetVSync(bool on)
{
    if (!renderer || SDL_RenderSetVSync(renderer, on ? 1 : 0) != 0) {
        if (renderer)
            LogPresenterFailure(on ? "no vsync" : "vsync stays on");
        return false;
    }
    // vSync is remembered so FallBackToSoftware can reapply it, and the window-surface path can
    // pace itself with WaitForRefresh.
    vSync = on;
    return true;
}

bool SdlPresenter::IsSoftware() const
{
    SDL_RendererInfo info{};
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

std::unique_ptr<Device3D> SdlPresenter::CreateDevice3D(uint32_t width, uint32_t height)
{
    if (!renderer)
        return nullptr;
    // A factory takes precedence over the base device. It receives this presenter rather than the
    // requested size.
    if (factory)
        return factory(*this);
    return Presenter::CreateDevice3D(width, height);
}

int SdlPresenter::AddReleaseListener(std::function<void()> listener)
{
    // IDs only increase, so a removed ID is never handed out again.
    const int id = nextListener++;
    listeners[id] = std::move(listener);
    return id;
}

void SdlPresenter::RemoveReleaseListener(int id)
{
    listeners.erase(id);
}

bool SdlPresenter::EnsureTiles(int width, int height, Uint32 format)
{
    // Tiles are rebuilt only when the size or format changes.
    if (!tiles.empty() && tileWidth == width && tileHeight == height && tileFormat == format)
        return true;
    DropTiles();
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        LogPresenterFailure("no renderer information");
        return false;
    }
    // Tiles are capped at the renderer's largest texture. A 10000-wide source with a maximum of
    // 8192 gives columns 8192 and 1808 wide.
    const int tileW = info.max_texture_width > 0 ? std::min(width, info.max_texture_width) : width;
    const int tileH = info.max_texture_height > 0 ? std::min(height, info.max_texture_height) : height;
    for (int y = 0; y < height; y += tileH) {
        for (int x = 0; x < width; x += tileW) {
            Tile tile;
            tile.part = {x, y, std::min(tileW, width - x), std::min(tileH, height - y)};
            tile.texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, tile.part.w,
                                             tile.part.h);
            if (!tile.texture) {
                LogPresenterFailure("no frame texture of " + std::to_string(tile.part.w) + " x " +
                              std::to_string(tile.part.h));
                // Half-built tile sets are never kept.
                DropTiles();
                return false;
            }
            // Without blending, the frame replaces what is under it, including any alpha bits.
            SDL_SetTextureBlendMode(tile.texture, SDL_BLENDMODE_NONE);
            tiles.push_back(tile);
        }
    }
    tileWidth = width;
    tileHeight = height;
    tileFormat = format;
    return true;
}

HRESULT SdlPresenter::Present(const PresentRequest& request)
{
    if (!renderer)
        return DDERR_SURFACELOST;
    const HRESULT result = PresentOnce(request);
    // Only a failed renderer call, shown by these two codes, leads to a retry. Bad requests return
    // as they are.
    if (result != DDERR_GENERIC && result != DDERR_OUTOFVIDEOMEMORY)
        return result;
    // A failed renderer call: unless a device draws with this renderer,
    // the frame is shown by SDL's software renderer instead of not at all.
    // With a device, the next presenter of the window takes software.
    if (IsSoftware())
        return result;
    // Listeners mean a device draws with this renderer, so it cannot be swapped now.
    if (!listeners.empty()) {
        window->softwareRendering = true;
        return result;
    }
    if (!FallBackToSoftware())
        return result;
    return PresentOnce(request);
}

// This tears down every renderer-owned object before swapping renderers. failed marks the window
// for good. Without it the move is an economy: if no software renderer can be made, SDL's choice
// is made again so the presenter still has one. A false return leaves renderer null, so later
// presents give DDERR_SURFACELOST.
bool SdlPresenter::FallBackToSoftware(bool failed)
{
    OutputDebugString("Presenter: " + Name() +
                      (failed ? " failed; moving to the software renderer\n"
                              : " draws on the processor; the window's own surface shows the frames\n"));
    DropTiles();
    adapter.reset();
    SDL_DestroyRenderer(renderer);
    if (failed)
        window->softwareRendering = true;
    // The logical-size cache is zeroed so the new renderer receives SDL_RenderSetLogicalSize on
    // its first present.
    logicalWidth = logicalHeight = 0;
    // The surface copy cannot be trusted across renderers, so the next surface present redraws
    // everything.
    surfaceFrame.Invalidate();
    renderer = CreateSoftwareRenderer(window->Sdl());
    if (!renderer) {
        LogPresenterFailure("no software renderer");
        // No surface of the window for it: the renderer SDL chooses again.
        if (!failed)
            renderer = SDL_CreateRenderer(window->Sdl(), -1, 0);
        if (!renderer)
            return false;
    }
    adapter = std::make_unique<SdlGraphicsAdapter>(renderer);
    if (vSync && SDL_RenderSetVSync(renderer, 1) != 0)
        LogPresenterFailure("no vsync on the software renderer");
    return true;
}

HRESULT SdlPresenter::PresentOnce(const PresentRequest& request)
{
    DisplaySurface* frame = request.frame;
    if (!frame)
        return DDERR_INVALIDPARAMS;
    const int frameW = int(frame->Width()), frameH = int(frame->Height());
    // Both rects must lie within their areas, and the display may be at most 16384 on a side.
    if (!Inside(request.source, frameW, frameH) ||
        !Inside(request.dest, request.displayWidth, request.displayHeight) ||
        request.displayWidth > kMaxFrameSide || request.displayHeight > kMaxFrameSide)
        return DDERR_INVALIDRECT;
    const Uint32 format = SurfaceToSdlFormat(frame->Format());
    if (format == SDL_PIXELFORMAT_UNKNOWN)
        return DDERR_INVALIDPIXELFORMAT;
    // Tiles made before a device reset are dropped and recreated by EnsureTiles below.
    if (resetPending.exchange(false))
        DropTiles();

    const SurfaceRect& src = request.source;
    const int srcW = src.right - src.left, srcH = src.bottom - src.top;
    if (srcW > kMaxFrameSide || srcH > kMaxFrameSide)
        return DDERR_INVALIDRECT;
    // A frame a device of this renderer drew is shown from its render
    // target texture as it stands: nothing is read back or uploaded.
    SDL_Texture* drawn = nullptr;
    // The mirror may return null, for example for another renderer. The frame is then uploaded
    // from its bits.
    if (SurfaceMirror* mirror = frame->Mirror())
        drawn = static_cast<SDL_Texture*>(mirror->PresentableTexture(*frame, renderer));
    // This check runs at most once per presenter.
    if (!drawn && !processorChecked && listeners.empty() && !IsSoftware()) {
        // A GPU renderer on a software rasterizer that no device draws
        // with: SDL's software renderer and the window's own surface show
        // the frames for less.
        processorChecked = true;
        // The software move here is not a failure, so the window stays unmarked.
        if (adapter && adapter->DrawsOnProcessor() && !FallBackToSoftware(false))
            return DDERR_SURFACELOST;
    }
    // A false result falls through to the renderer path instead of failing.
    if (!drawn && PresentThroughWindowSurface(request, format))
        return DD_OK;
    // The renderer draws over what the window's surface showed.
    surfaceShown = false;
    surfaceFrame.Invalidate();
    std::vector<Tile> direct;
    if (drawn) {
        SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_NONE);
        // A single tile at the origin covers the source. The offset into the device's texture
        // comes from part below.
        direct.push_back(Tile{drawn, SDL_Rect{0, 0, srcW, srcH}});
    } else {
        if (!EnsureTiles(srcW, srcH, format))
            return DDERR_OUTOFVIDEOMEMORY;
        const int bytes = int(frame->Format().bitCount / 8);
        const uint8_t* bits = frame->Bits();
        for (const Tile& tile : tiles) {
            // The tile's first pixel sits at row src.top+tile.y and column src.left+tile.x. With 4
            // bytes per pixel, tile.x = 8192 starts 32768 bytes into the row. Passing the frame's
            // pitch lets SDL step over the rest of each row.
            const uint8_t* first = bits + size_t(src.top + tile.part.y) * size_t(frame->Pitch()) +
                                   size_t(src.left + tile.part.x) * size_t(bytes);
            if (SDL_UpdateTexture(tile.texture, nullptr, first, frame->Pitch()) != 0) {
                LogPresenterFailure("frame upload");
                return DDERR_GENERIC;
            }
        }
    }
    const std::vector<Tile>& shown = drawn ? direct : tiles;

    // The window is the target while the frame is shown; a device's target
    // comes back afterwards.
    SDL_Texture* deviceTarget = SDL_GetRenderTarget(renderer);
    if (deviceTarget)
        SDL_SetRenderTarget(renderer, nullptr);
    // done runs on every exit after this point, so the device's render target always comes back.
    const auto done = [&](HRESULT result) {
        if (deviceTarget)
            SDL_SetRenderTarget(renderer, deviceTarget);
        return result;
    };

    int outW = 0, outH = 0;
    OutputSize(outW, outH);
    if (logicalWidth != request.displayWidth || logicalHeight != request.displayHeight) {
        // Only for SDL's mapping of mouse positions; the fit below is ours.
        SDL_RenderSetLogicalSize(renderer, request.displayWidth, request.displayHeight);
        logicalWidth = request.displayWidth;
        logicalHeight = request.displayHeight;
    }
    const ScreenRect fit = FitDisplay(request.displayWidth, request.displayHeight, outW, outH);
    // SDL_RenderSetLogicalSize sets its own scale and viewport. Resetting both lets the clear
    // reach the whole output, bars included.
    SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    SDL_RenderSetViewport(renderer, nullptr);
    // A frame copied one to one over the whole output leaves nothing of the
    // clear to be seen: the clear is skipped.
    const bool wholeOutput =
        fit == ScreenRect{0, 0, outW, outH} && fit.Width() == srcW && fit.Height() == srcH && OneToOne(request);
    if (!wholeOutput &&
        (SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer) != 0)) {
        LogPresenterFailure("clear");
        return done(DDERR_GENERIC);
    }
    if (fit.Width() > 0 && fit.Height() > 0) {
        const SDL_Rect viewport{fit.left, fit.top, fit.Width(), fit.Height()};
        SDL_RenderSetViewport(renderer, &viewport);
        // After this, drawing coordinates are display units. A 640×480 display fitted to 1280×960
        // gives a scale of 2.
        const float scaleX = float(fit.Width()) / float(request.displayWidth);
        const float scaleY = float(fit.Height()) / float(request.displayHeight);
        SDL_RenderSetScale(renderer, scaleX, scaleY);
        const ScreenRect dest = DisplayToClient(request.dest, request.displayWidth, request.displayHeight, fit);
        // At exactly one output pixel per source pixel, nearest filtering avoids the blur linear
        // would add.
        const SDL_ScaleMode scaleMode = dest.Width() == srcW && dest.Height() == srcH ? SDL_ScaleModeNearest
                                                                                      : SDL_ScaleModeLinear;
        // Display units per source pixel. A dest 640 wide over a 320-wide source gives 2, so a
        // tile at x 160 lands at dest.left + 320.
        const float unitX = float(request.dest.right - request.dest.left) / float(srcW);
        const float unitY = float(request.dest.bottom - request.dest.top) / float(srcH);
        for (const Tile& tile : shown) {
            SDL_SetTextureScaleMode(tile.texture, scaleMode);
            const SDL_FRect to{float(request.dest.left) + float(tile.part.x) * unitX,
                               float(request.dest.top) + float(tile.part.y) * unitY, float(tile.part.w) * unitX,
                               float(tile.part.h) * unitY};
            // The device's texture holds the whole frame: the source's part
            // of it.
            const SDL_Rect part{src.left, src.top, srcW, srcH};
            if (SDL_RenderCopyF(renderer, tile.texture, drawn ? &part : nullptr, &to) != 0) {
                LogPresenterFailure("frame copy");
                return done(DDERR_GENERIC);
            }
        }
    }
    // done wraps FinishPresent, so the target is restored after SDL_RenderPresent.
    return done(FinishPresent(DD_OK));
}

// SDL's software renderer draws into the window's own surface: the frame
// goes there itself, only where it changed, and the window system is told
// those rectangles alone.
bool SdlPresenter::PresentThroughWindowSurface(const PresentRequest& request, uint32_t format)
{
    // Not while a device draws with the renderer: what it has queued is
    // drawn at the present.
    if (!IsSoftware() || !listeners.empty() || SDL_GetRenderTarget(renderer))
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window->Sdl());
    // Only a surface in exactly the frame's SDL format is written directly. Any other goes to the
    // renderer path.
    if (!surface || !surface->format || surface->format->format != format)
        return false;
    DisplaySurface* frame = request.frame;
    const SurfaceRect& src = request.source;
    const int bytes = int(frame->Format().bitCount / 8);
    const ScreenRect fit = FitDisplay(request.displayWidth, request.displayHeight, surface->w, surface->h);
    const ScreenRect place = DisplayToClient(request.dest, request.displayWidth, request.displayHeight, fit);
    // This view of the frame starts at the source's top-left and spans its width and height.
    const FrameUpdater::Frame shown{frame->Bits() + size_t(src.top) * size_t(frame->Pitch()) +
                                        size_t(src.left) * size_t(bytes),
                                    int(frame->Pitch()), src.right - src.left, src.bottom - src.top, bytes};
    if (SDL_LockSurface(surface) != 0)
        return false;
    const FrameUpdater::Pixels target{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h,
                                      surface->format->BytesPerPixel};
    // exchange consumes the EventWatch flag, so only one present redraws the whole surface for it.
    const bool whole = surfaceLost.exchange(false);
    const bool updated = surfaceFrame.Update(shown, target, place, whole);
    SDL_UnlockSurface(surface);
    // If nothing was updated, the renderer path shows the frame instead.
    if (!updated)
        return false;
    // The logical size is kept current even here, for SDL's mouse mapping.
    if (logicalWidth != request.displayWidth || logicalHeight != request.displayHeight) {
        // Only for SDL's mapping of mouse positions.
        SDL_RenderSetLogicalSize(renderer, request.displayWidth, request.displayHeight);
        logicalWidth = request.displayWidth;
        logicalHeight = request.displayHeight;
    }
    surfaceShown = true;
    Capture();
    const std::vector<ScreenRect>& drawn = surfaceFrame.Drawn();
    if (!drawn.empty()) {
        std::vector<SDL_Rect> rects;
        rects.reserve(drawn.size());
        for (const ScreenRect& r : drawn)
            rects.push_back({r.left, r.top, r.Width(), r.Height()});
        // A failed update leaves the window's picture unknown, so the next present redraws
        // everything.
        if (SDL_UpdateWindowSurfaceRects(window->Sdl(), rects.data(), int(rects.size())) != 0) {
            LogPresenterFailure("window update");
            surfaceFrame.Invalidate();
        }
    }
    // Updating the window surface has no vsync of its own, so pacing is done here.
    if (vSync)
        WaitForRefresh();
    return true;
}

const std::vector<ScreenRect>& SdlPresenter::UpdatedRects() const
{
    static const std::vector<ScreenRect> none;
    // The drawn rects are valid only while the last frame went through the window surface.
    return surfaceShown ? surfaceFrame.Drawn() : none;
}

// As SDL waits for a renderer that cannot wait for the vertical blank:
// until a refresh interval of the display has passed since the last one.
void SdlPresenter::WaitForRefresh()
{
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window->Sdl());
    // If the display or its refresh rate cannot be read, 60 Hz is assumed.
    const int rate = display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                         ? mode.refresh_rate
                         : 60;
    // Integer milliseconds: 60 Hz gives 16 and 144 Hz gives 6.
    const Uint32 interval = Uint32(1000 / rate);
    Uint32 now = SDL_GetTicks();
    // Unsigned subtraction still measures correctly when SDL_GetTicks wraps around.
    if (now - lastRefresh < interval) {
        SDL_Delay(interval - (now - lastRefresh));
        now = SDL_GetTicks();
    }
    const Uint32 elapsed = now - lastRefresh;
    if (lastRefresh == 0 || elapsed > 1000)
        lastRefresh = now; // too long ago: the count starts again
    else
        lastRefresh += elapsed / interval * interval;
}

// The picture the window shows, read back when asked for.
void SdlPresenter::Capture()
{
    // capture is off unless read-back is asked for, so normal presents do no readback.
    if (!capture)
        return;
    int outW = 0, outH = 0;
    OutputSize(outW, outH);
    SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    SDL_RenderSetViewport(renderer, nullptr);
    // The buffer is zero-filled ARGB8888 at 4 bytes per pixel. It stays zeros when the output is
    // empty or the read fails.
    captured.assign(size_t(outW) * size_t(outH), 0);
    capturedWidth = outW;
    capturedHeight = outH;
    if (outW > 0 && outH > 0 &&
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, captured.data(), outW * 4) != 0)
        LogPresenterFailure("read-back");
}

// The read-back when asked for, then the frame shown.
HRESULT SdlPresenter::FinishPresent(HRESULT result)
{
    // The read comes before SDL_RenderPresent, since SDL does not keep the back buffer valid after
    // presenting.
    Capture();
    SDL_RenderPresent(renderer);
    return result;
}

} // namespace Quib
