#pragma once
#include "platform/FrameUpdater.h"
#include "platform/Presenter.h"
#include "platform/sdl/SdlGraphicsAdapter.h"

#include <SDL.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Quib {

class SdlWindow;

// The surface format of an SDL pixel format: bitCount is the memory a
// pixel takes (32 for SDL's 24-bit RGB888, whose pixels are 32-bit words),
// masks as SDL gives them, no alpha. bitCount 0 for formats that are not
// packed RGB.
SurfacePixelFormat SdlToSurfaceFormat(Uint32 sdlFormat);
// The SDL pixel format of a surface format; SDL_PIXELFORMAT_UNKNOWN when
// SDL has none.
Uint32 SurfaceToSdlFormat(const SurfacePixelFormat& format);

// Shows frames in an SDL window through an SDL_Renderer: the frame's part
// is uploaded into streaming textures (tiles of at most the renderer's
// largest texture size), or, for a frame a device of this renderer drew,
// taken from the device's render target texture without a read-back, and
// drawn scaled into the fitted display, nearest
// pixel at 1:1 and linear otherwise. The display is also the renderer's
// logical size, so SDL reports mouse positions of the window in display
// pixels. Presents wait for the vertical blank only when asked to
// (SetVSync); where the renderer cannot, SDL waits out a refresh interval
// on the clock instead.
//
// Where the renderer draws on the processor (SDL's software renderer, or
// an OpenGL renderer on a software rasterizer, which gives way to SDL's
// software renderer at the first frame no device of it drew), a frame
// goes into the window's own surface instead: only the rectangles that
// changed since the last present are drawn and handed to the window
// system, scaled with linear filtering by the program; a present that
// waits for the refresh waits out a refresh interval on the clock.
//
// The renderer is there for a 3-D device to draw with (Renderer()). Such a
// device registers a release listener: the renderer goes when the window
// closes, and the device's textures must go first. Presents set the
// window as the render target and put back the device's target after.
class SdlPresenter : public Presenter {
public:
    // Makes the device a presenter offers; null: none.
    using DeviceFactory = std::function<std::unique_ptr<Device3D>(SdlPresenter&)>;

    // A presenter for the window: SDL's choice of renderer (an accelerated
    // one where there is one; SDL_RENDER_DRIVER picks one by name), or
    // SDL's software renderer when that fails, when software is asked for
    // or when an accelerated renderer failed in this window before. Null
    // (and a log line) when none can be made.
    static std::unique_ptr<SdlPresenter> Create(SdlWindow& window, bool software, DeviceFactory factory = {});
    ~SdlPresenter() override;

    SurfacePixelFormat ScreenFormat() const override;
    void OutputSize(int& width, int& height) const override;
    // On a failed SDL call of an accelerated renderer that no device
    // draws with (none has a release listener), the presenter moves to
    // SDL's software renderer and tries the frame once more there.
    HRESULT Present(const PresentRequest& request) override;
    // The adapter of the renderer; null once the window has gone.
    GraphicsAdapter* Adapter() override { return adapter.get(); }
    // The factory's device, else the adapter's (an SdlDevice3D).
    std::unique_ptr<Device3D> CreateDevice3D(uint32_t width, uint32_t height) override;
    std::string Name() const override;
    bool SetVSync(bool on) override;

    // Null once the window has gone.
    SDL_Renderer* Renderer() const { return renderer; }
    bool IsSoftware() const;
    // Listeners run before the renderer is destroyed.
    int AddReleaseListener(std::function<void()> listener) override;
    void RemoveReleaseListener(int id) override;
    // Render resets SDL reported: device resets (every texture's contents
    // were lost) and render-target resets.
    int DeviceResets() const { return deviceResets.load(); }
    int TargetResets() const { return targetResets.load(); }

    // While on, every presented picture is read back from the renderer
    // just before it is shown and kept as 0xAARRGGBB words.
    void SetCapture(bool value) { capture = value; }
    const std::vector<uint32_t>& Captured() const { return captured; }
    int CapturedWidth() const { return capturedWidth; }
    int CapturedHeight() const { return capturedHeight; }
    // The window's rectangles the last present drew through the window's
    // own surface (none when nothing changed or the frame took the
    // renderer).
    const std::vector<ScreenRect>& UpdatedRects() const;

    // Gives up the textures and the renderer (after the release
    // listeners); presents fail from then on.
    void ReleaseRenderer();

private:
    struct Tile {
        SDL_Texture* texture = nullptr;
        SDL_Rect part; // of the uploaded picture
    };

    SdlPresenter(SdlWindow& window, SDL_Renderer* renderer, DeviceFactory factory);
    static int EventWatch(void* self, SDL_Event* event);
    void DropTiles();
    HRESULT PresentOnce(const PresentRequest& request);
    // Through the window's own surface where the renderer draws on the
    // processor; false when the frame must take the renderer.
    bool PresentThroughWindowSurface(const PresentRequest& request, uint32_t format);
    void Capture();
    HRESULT FinishPresent(HRESULT result);
    // SDL's own wait for a renderer that cannot wait for the refresh.
    void WaitForRefresh();
    // Tiles covering width x height in the format; false when they cannot
    // be made.
    bool EnsureTiles(int width, int height, Uint32 format);
    // Moves to SDL's software renderer; false when it cannot be made.
    // `failed`: the renderer failed, and the window's later presenters
    // take software too.
    bool FallBackToSoftware(bool failed = true);

    SdlWindow* window;
    SDL_Renderer* renderer;
    std::unique_ptr<SdlGraphicsAdapter> adapter;
    DeviceFactory factory;
    std::vector<Tile> tiles;
    int tileWidth = 0; // the picture the tiles cover
    int tileHeight = 0;
    Uint32 tileFormat = SDL_PIXELFORMAT_UNKNOWN;
    int logicalWidth = 0;
    int logicalHeight = 0;
    bool vSync = false;
    std::map<int, std::function<void()>> listeners;
    int nextListener = 1;
    std::atomic<int> deviceResets{0};
    std::atomic<int> targetResets{0};
    std::atomic<bool> resetPending{false};
    bool processorChecked = false; // whether the renderer draws on the processor was asked
    FrameUpdater surfaceFrame;        // what the window's own surface shows
    std::atomic<bool> surfaceLost{true};
    bool surfaceShown = false; // the last present took the window's own surface
    Uint32 lastRefresh = 0;    // for WaitForRefresh
    bool capture = false;
    std::vector<uint32_t> captured;
    int capturedWidth = 0;
    int capturedHeight = 0;
};

} // namespace Quib
