#include "platform/sdl/SdlDevice3D.h"

#include "platform/MemoryTexture.h"
#include "platform/MessageSink.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

namespace Quib {

namespace {

// The largest texture side offered when the renderer names no limit.
constexpr uint32_t kDefaultMaxTextureSide = 4096;
constexpr uint64_t kDefaultTextureMemory = uint64_t(256) << 20;
// How far a line's quad is moved along a reversed segment so that its end
// pixel, not its start pixel, is the one left out (well above a GPU's
// sub-pixel step, well below a pixel).
constexpr float kLineEndShift = 1.0f / 16.0f;

void LogDeviceFailure(const std::string& what)
{
    OutputDebugString("SdlDevice3D: " + what + ": " + SDL_GetError() + "\n");
}

SDL_BlendFactor ToSdlFactor(BlendFactor f)
{
    switch (f) {
    case BlendFactor::One: return SDL_BLENDFACTOR_ONE;
    case BlendFactor::SourceAlpha: return SDL_BLENDFACTOR_SRC_ALPHA;
    case BlendFactor::InverseSourceAlpha: break;
    }
    return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
}

// The SDL format of a surface's pixels; SDL_PIXELFORMAT_UNKNOWN for those
// the device does not draw into (it takes 32-bit surfaces of 8-bit channels
// in either order and 5-6-5 and 5-5-5 ones).
uint32_t SdlFormatOf(const SurfacePixelFormat& f)
{
    if (f.bitCount != 16 && f.bitCount != 32)
        return SDL_PIXELFORMAT_UNKNOWN;
    const uint32_t format = SDL_MasksToPixelFormatEnum(int(f.bitCount), f.redMask, f.greenMask, f.blueMask, 0);
    switch (format) {
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_RGB565:
    case SDL_PIXELFORMAT_RGB555: return format;
    default: return SDL_PIXELFORMAT_UNKNOWN;
    }
}

} // namespace

// The texel kinds a texture is drawn from: its own texels, white with the
// texels' alpha (the vertex colour with the texture's alpha), or the texels
// with alpha 1 (factors that ignore the source alpha).
enum SdlTextureVariant { kNormal, kWhiteAlpha, kOpaque, kVariantCount };

// What the device and its textures share; the textures may outlive the
// device, and give their SDL textures back only while it lives.
struct SdlDevice3D::Shared {
    SDL_Renderer* renderer = nullptr;
    TextureMemory memory;
    std::mutex mutex;
    std::set<class SdlTexture*> textures; // live ones, under the mutex
    bool alive = true;                    // under the mutex
};

class SdlTexture : public MemoryTexture {
public:
    SdlTexture(uint32_t width, uint32_t height, TextureFormat format, uint64_t bytes,
               std::shared_ptr<SdlDevice3D::Shared> shared)
        : MemoryTexture(width, height, format, bytes, std::shared_ptr<TextureMemory>(shared, &shared->memory)),
          shared(std::move(shared))
    {
    }
    ~SdlTexture() override
    {
        std::lock_guard lock(shared->mutex);
        if (shared->alive) {
            shared->textures.erase(this);
            DestroyTexturesLocked();
        }
    }

    // Memory for the texels and the SDL texture of the texels themselves.
    bool Make()
    {
        if (!AllocateTexels())
            return false;
        std::lock_guard lock(shared->mutex);
        shared->textures.insert(this);
        return Texture(kNormal) != nullptr;
    }

    // A texel of a variant as 0xAARRGGBB.
    uint32_t Texel(SdlTextureVariant variant, uint32_t x, uint32_t y) const
    {
        x = std::min(x, Width() - 1);
        y = std::min(y, Height() - 1);
        const size_t i = size_t(y) * Width() + x;
        uint32_t p;
        if (Format() == TEXTURE_FORMAT_A8R8G8B8) {
            std::memcpy(&p, TexelBytes() + i * 4, 4);
        } else {
            uint16_t t;
            std::memcpy(&t, TexelBytes() + i * 2, 2);
            p = ExpandTexel(Format(), t);
        }
        if (variant == kWhiteAlpha)
            p |= 0x00FFFFFFu;
        else if (variant == kOpaque)
            p |= 0xFF000000u;
        return p;
    }

    // The SDL texture of a variant, made on first use and holding the
    // newest texels, with the scale mode asked for; null when SDL could not
    // make or fill it.
    SDL_Texture* Prepare(SdlTextureVariant variant, bool linear)
    {
        SDL_Texture* texture = Texture(variant);
        if (!texture)
            return nullptr;
        Slot& slot = slots[variant];
        if (slot.version != Version()) {
            if (!Upload(texture, variant))
                return nullptr;
            slot.version = Version();
        }
        const int mode = linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        if (slot.scaleMode != mode) {
            // Draws queued with this texture keep the filter they were
            // drawn with.
            SDL_RenderFlush(shared->renderer);
            if (SDL_SetTextureScaleMode(texture, SDL_ScaleMode(mode)) != 0)
                return nullptr;
            slot.scaleMode = mode;
        }
        return texture;
    }

    // Forgets the SDL textures (the renderer lost them or is going).
    void DestroyTexturesLocked()
    {
        for (Slot& slot : slots) {
            if (slot.texture)
                SDL_DestroyTexture(slot.texture);
            slot = Slot{};
        }
    }

private:
    struct Slot {
        SDL_Texture* texture = nullptr;
        uint64_t version = UINT64_MAX;
        int scaleMode = -1;
    };

    SDL_Texture* Texture(SdlTextureVariant variant)
    {
        Slot& slot = slots[variant];
        if (!slot.texture) {
            slot.texture = SDL_CreateTexture(shared->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                             int(Width()), int(Height()));
            if (!slot.texture) {
                LogDeviceFailure("no texture of " + std::to_string(Width()) + " x " + std::to_string(Height()));
                return nullptr;
            }
            slot.version = UINT64_MAX;
            slot.scaleMode = -1;
        }
        return slot.texture;
    }

    // The texels as 0xAARRGGBB words, changed for the variant, into the
    // SDL texture.
    bool Upload(SDL_Texture* texture, SdlTextureVariant variant)
    {
        const size_t n = size_t(Width()) * Height();
        if (Format() == TEXTURE_FORMAT_A8R8G8B8 && variant == kNormal)
            return SDL_UpdateTexture(texture, nullptr, TexelBytes(), int(Width() * 4)) == 0;
        words.resize(n);
        if (Format() == TEXTURE_FORMAT_A8R8G8B8)
            std::memcpy(words.data(), TexelBytes(), n * 4);
        else
            ExpandTexels(Format(), reinterpret_cast<const uint16_t*>(TexelBytes()), words.data(), n);
        if (variant == kWhiteAlpha)
            for (uint32_t& w : words)
                w |= 0x00FFFFFFu;
        else if (variant == kOpaque)
            for (uint32_t& w : words)
                w |= 0xFF000000u;
        const bool ok = SDL_UpdateTexture(texture, nullptr, words.data(), int(Width() * 4)) == 0;
        words.clear();
        words.shrink_to_fit();
        return ok;
    }

    std::shared_ptr<SdlDevice3D::Shared> shared;
    std::vector<uint32_t> words;
    Slot slots[kVariantCount];
};

// Makes the device's texture the renderer's target for its lifetime and
// then puts back the target, draw colour and draw blend mode it found.
class SdlDevice3D::TargetScope {
public:
    explicit TargetScope(SdlDevice3D& device) : renderer(device.renderer)
    {
        previous = SDL_GetRenderTarget(renderer);
        SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
        SDL_GetRenderDrawBlendMode(renderer, &blend);
        bound = previous == device.targetTexture || SDL_SetRenderTarget(renderer, device.targetTexture) == 0;
        if (!bound)
            LogDeviceFailure("the render target texture could not be drawn into");
        if (bound && previous != device.targetTexture)
            device.ApplyClip();
    }
    ~TargetScope()
    {
        if (bound && SDL_GetRenderTarget(renderer) != previous)
            SDL_SetRenderTarget(renderer, previous);
        SDL_SetRenderDrawColor(renderer, r, g, b, a);
        SDL_SetRenderDrawBlendMode(renderer, blend);
    }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;
    bool Bound() const { return bound; }

private:
    SDL_Renderer* renderer;
    SDL_Texture* previous = nullptr;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    bool bound = false;
};

void SdlDevice3D::Box::Add(const Box& other)
{
    if (other.Empty())
        return;
    if (Empty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

SdlDevice3D::Box SdlDevice3D::Box::Intersect(const Box& other) const
{
    return Box{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
               std::min(bottom, other.bottom)};
}

void SdlDevice3D::Box::Remove(const Box& other)
{
    const Box cut = Intersect(other);
    if (cut.Empty())
        return;
    const bool fullWidth = cut.left == left && cut.right == right;
    const bool fullHeight = cut.top == top && cut.bottom == bottom;
    if (fullWidth && fullHeight)
        *this = Box{};
    else if (fullWidth && cut.top == top)
        top = cut.bottom;
    else if (fullWidth && cut.bottom == bottom)
        bottom = cut.top;
    else if (fullHeight && cut.left == left)
        left = cut.right;
    else if (fullHeight && cut.right == right)
        right = cut.left;
}

std::unique_ptr<SdlDevice3D> SdlDevice3D::Create(SDL_Renderer* renderer, uint32_t width, uint32_t height,
                                                 uint64_t textureMemory)
{
    if (!renderer) {
        OutputDebugString("SdlDevice3D: no renderer\n");
        return nullptr;
    }
    if (!SDL_RenderTargetSupported(renderer)) {
        OutputDebugString("SdlDevice3D: the renderer cannot draw into textures\n");
        return nullptr;
    }
    std::unique_ptr<SdlDevice3D> device(new (std::nothrow) SdlDevice3D(renderer, textureMemory));
    if (!device || !device->MakeTargetTexture(std::max(width, 1u), std::max(height, 1u)))
        return nullptr;
    // Whether the renderer takes blend factors of the device's own: tried
    // on the target texture, which then draws unblended again.
    const SDL_BlendMode custom = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
                                                            SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                            SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    device->customBlending = SDL_SetTextureBlendMode(device->targetTexture, custom) == 0;
    SDL_SetTextureBlendMode(device->targetTexture, SDL_BLENDMODE_NONE);
    device->ApplyBlend();
    // Geometry drawing: one triangle into the target, read back.
    {
        TargetScope scope(*device);
        const SDL_Vertex v[3] = {{{0, 0}, {0, 0, 0, 255}, {0, 0}},
                                 {{1, 0}, {0, 0, 0, 255}, {0, 0}},
                                 {{0, 1}, {0, 0, 0, 255}, {0, 0}}};
        if (!scope.Bound() || SDL_RenderGeometry(renderer, nullptr, v, 3, nullptr, 0) != 0) {
            LogDeviceFailure("the renderer cannot draw geometry");
            return nullptr;
        }
    }
    return device;
}

SdlDevice3D::SdlDevice3D(SDL_Renderer* renderer, uint64_t textureMemory)
    : renderer(renderer), shared(std::make_shared<Shared>())
{
    shared->renderer = renderer;
    SDL_RendererInfo info{};
    uint32_t maxW = 0, maxH = 0;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        rendererName = info.name ? info.name : "";
        maxW = uint32_t(std::max(info.max_texture_width, 0));
        maxH = uint32_t(std::max(info.max_texture_height, 0));
    }
    caps = MemoryTextureCaps(maxW ? std::min(maxW, kDefaultMaxTextureSide) : kDefaultMaxTextureSide,
                             maxH ? std::min(maxH, kDefaultMaxTextureSide) : kDefaultMaxTextureSide,
                             textureMemory ? textureMemory : kDefaultTextureMemory);
    SDL_AddEventWatch(&SdlDevice3D::EventWatch, this);
}

SdlDevice3D::~SdlDevice3D()
{
    SDL_DelEventWatch(&SdlDevice3D::EventWatch, this);
    if (inScene)
        EndScene();
    texture.reset();
    if (target) {
        // The surface keeps the last picture drawn.
        target->Bits();
        if (target->Mirror() == static_cast<SurfaceMirror*>(this))
            target->SetMirror(nullptr);
        target->Release();
        target = nullptr;
    }
    {
        std::lock_guard lock(shared->mutex);
        for (SdlTexture* t : shared->textures)
            t->DestroyTexturesLocked();
        shared->textures.clear();
        shared->alive = false;
    }
    if (targetTexture)
        SDL_DestroyTexture(targetTexture);
}

int SdlDevice3D::EventWatch(void* self, SDL_Event* event)
{
    auto* device = static_cast<SdlDevice3D*>(self);
    if (event->type == SDL_RENDER_TARGETS_RESET)
        device->targetsReset = true;
    else if (event->type == SDL_RENDER_DEVICE_RESET)
        device->deviceLost = true;
    return 0;
}

bool SdlDevice3D::MakeTargetTexture(uint32_t width, uint32_t height)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 &&
        ((info.max_texture_width > 0 && width > uint32_t(info.max_texture_width)) ||
         (info.max_texture_height > 0 && height > uint32_t(info.max_texture_height)))) {
        OutputDebugString("SdlDevice3D: a render target of " + std::to_string(width) + " x " +
                          std::to_string(height) + " is larger than the renderer's textures\n");
        return false;
    }
    if (width > INT32_MAX || height > INT32_MAX)
        return false;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                             int(width), int(height));
    if (!texture) {
        LogDeviceFailure("no render target of " + std::to_string(width) + " x " + std::to_string(height));
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    if (targetTexture)
        SDL_DestroyTexture(targetTexture);
    targetTexture = texture;
    targetWidth = width;
    targetHeight = height;
    return true;
}

HRESULT SdlDevice3D::GetCaps(DeviceCaps* out) const
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = caps;
    return DD_OK;
}

uint64_t SdlDevice3D::TextureMemoryInUse() const
{
    return shared->memory.InUse();
}

HRESULT SdlDevice3D::CreateTexture(uint32_t width, uint32_t height, TextureFormat format,
                                   std::shared_ptr<DeviceTexture>* out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    out->reset();
    if (deviceLost)
        return DDERR_SURFACELOST;
    // The memory counted is the texels kept here; the SDL texture is the
    // same size in 32 bits.
    uint64_t bytes = 0;
    if (const HRESULT refused = CheckTextureRequest(caps, width, height, format, &bytes); Failed(refused))
        return refused;
    if (!shared->memory.Reserve(bytes, caps.textureMemory))
        return DDERR_OUTOFVIDEOMEMORY;
    auto texture = std::make_shared<SdlTexture>(width, height, format, bytes, shared);
    if (!texture->Make())
        return DDERR_OUTOFVIDEOMEMORY; // the texture gives its reservation back
    *out = std::move(texture);
    return DD_OK;
}

HRESULT SdlDevice3D::SetRenderTarget(DisplaySurface* surface)
{
    if (surface == target) {
        if (surface)
            viewport = DeviceViewport{0, 0, int32_t(surface->Width()), int32_t(surface->Height())};
        if (inScene)
            ApplyClip();
        return DD_OK;
    }
    if (inScene)
        return D3DERR_SCENE_IN_SCENE; // the target stays for the scene
    uint32_t format = SDL_PIXELFORMAT_UNKNOWN;
    if (surface) {
        format = SdlFormatOf(surface->Format());
        if (format == SDL_PIXELFORMAT_UNKNOWN)
            return DDERR_INVALIDPIXELFORMAT;
        if (surface->Width() != targetWidth || surface->Height() != targetHeight) {
            // The old target's picture goes to its memory before its
            // texture is replaced.
            if (target)
                target->Bits();
            if (!MakeTargetTexture(surface->Width(), surface->Height()))
                return DDERR_OUTOFVIDEOMEMORY;
            textureNewer = Box{};
        }
        // Pixels another mirror holds go to memory first.
        if (surface->Mirror())
            surface->Bits();
        surface->AddRef();
    }
    if (target) {
        target->Bits();
        if (target->Mirror() == static_cast<SurfaceMirror*>(this))
            target->SetMirror(nullptr);
        target->Release();
    }
    target = surface;
    targetFormat = format;
    textureNewer = Box{};
    memoryNewer = Box{};
    viewport = DeviceViewport{};
    if (surface) {
        surface->SetMirror(this);
        memoryNewer = Box{0, 0, int32_t(surface->Width()), int32_t(surface->Height())};
        viewport = DeviceViewport{0, 0, int32_t(surface->Width()), int32_t(surface->Height())};
    }
    return DD_OK;
}

SdlDevice3D::Box SdlDevice3D::ViewportBox() const
{
    if (!target)
        return Box{};
    Box box;
    box.left = std::max(viewport.x, 0);
    box.top = std::max(viewport.y, 0);
    box.right = int32_t(std::min<int64_t>(int64_t(viewport.x) + viewport.width, target->Width()));
    box.bottom = int32_t(std::min<int64_t>(int64_t(viewport.y) + viewport.height, target->Height()));
    return box;
}

void SdlDevice3D::ApplyClip()
{
    const Box box = ViewportBox();
    const SDL_Rect rect{box.left, box.top, std::max(box.right - box.left, 0), std::max(box.bottom - box.top, 0)};
    SDL_RenderSetClipRect(renderer, &rect);
}

HRESULT SdlDevice3D::SetViewport(const DeviceViewport& value)
{
    if (value.width < 0 || value.height < 0)
        return DDERR_INVALIDPARAMS;
    viewport = value;
    if (inScene)
        ApplyClip();
    return DD_OK;
}

bool SdlDevice3D::UploadMemoryChanges()
{
    if (targetsReset.exchange(false) && target) {
        // The texture's pixels are gone: those memory had not taken yet
        // are lost, the rest comes back from memory.
        textureNewer = Box{};
        memoryNewer = Box{0, 0, int32_t(target->Width()), int32_t(target->Height())};
    }
    if (!target || memoryNewer.Empty())
        return true;
    const Box box = memoryNewer;
    memoryNewer = Box{};
    // The memory pixels as they are, without asking the mirror (us).
    SurfaceMirror* mirror = target->Mirror();
    target->SetMirror(nullptr);
    const uint8_t* bits = target->Bits();
    target->SetMirror(mirror);
    const int32_t pitch = target->Pitch();
    const int w = box.right - box.left, h = box.bottom - box.top;
    const uint32_t bytesPerPixel = target->Format().bitCount / 8;
    const uint8_t* first = bits + size_t(box.top) * size_t(pitch) + size_t(box.left) * bytesPerPixel;
    const SDL_Rect rect{box.left, box.top, w, h};
    int result;
    if (targetFormat == SDL_PIXELFORMAT_RGB888) {
        result = SDL_UpdateTexture(targetTexture, &rect, first, pitch);
    } else {
        scratch.resize(size_t(w) * size_t(h) * 4);
        result = SDL_ConvertPixels(w, h, targetFormat, first, pitch, SDL_PIXELFORMAT_ARGB8888, scratch.data(),
                                   w * 4);
        if (result == 0)
            result = SDL_UpdateTexture(targetTexture, &rect, scratch.data(), w * 4);
    }
    if (result != 0) {
        LogDeviceFailure("the render target texture did not take the surface's pixels");
        return false;
    }
    pixelsUploaded += uint64_t(w) * uint64_t(h);
    return true;
}

void SdlDevice3D::BringToMemory(const DisplaySurface& surface, uint8_t* bits, const SurfaceRect* rect)
{
    if (&surface != target || textureNewer.Empty() || !bits)
        return;
    const Box wanted = rect ? Box{rect->left, rect->top, rect->right, rect->bottom}
                            : Box{0, 0, int32_t(surface.Width()), int32_t(surface.Height())};
    const Box box = textureNewer.Intersect(wanted);
    if (box.Empty())
        return;
    // Memory pixels the texture has not taken may lie in what is read:
    // they go to the texture first, so that they come back unchanged.
    if (!memoryNewer.Empty() && !UploadMemoryChanges())
        return;
    TargetScope scope(*this);
    if (!scope.Bound())
        return;
    const int32_t pitch = target->Pitch();
    const uint32_t bytesPerPixel = target->Format().bitCount / 8;
    uint8_t* first = bits + size_t(box.top) * size_t(pitch) + size_t(box.left) * bytesPerPixel;
    const SDL_Rect r{box.left, box.top, box.right - box.left, box.bottom - box.top};
    if (SDL_RenderReadPixels(renderer, &r, targetFormat, first, pitch) != 0) {
        LogDeviceFailure("the drawn pixels could not be read back");
        return;
    }
    pixelsReadBack += uint64_t(r.w) * uint64_t(r.h);
    textureNewer.Remove(box);
}

void SdlDevice3D::MemoryChanged(const DisplaySurface& surface, const SurfaceRect* rect)
{
    if (&surface != target)
        return;
    Box box{0, 0, int32_t(surface.Width()), int32_t(surface.Height())};
    if (rect)
        box = box.Intersect(Box{rect->left, rect->top, rect->right, rect->bottom});
    if (box.Empty())
        return;
    // The changed part is kept as one box of pixels memory holds newest: a
    // box around two changes could take in pixels the texture holds newer,
    // so the earlier change goes to the texture first.
    const Box both = [&] {
        Box b = memoryNewer;
        b.Add(box);
        return b;
    }();
    if (!memoryNewer.Empty() && !(both.left == memoryNewer.left && both.top == memoryNewer.top &&
                                  both.right == memoryNewer.right && both.bottom == memoryNewer.bottom))
        UploadMemoryChanges();
    memoryNewer.Add(box);
}

void* SdlDevice3D::PresentableTexture(const DisplaySurface& surface, const void* forRenderer)
{
    if (&surface != target || forRenderer != renderer || inScene || deviceLost)
        return nullptr;
    return TargetTexture();
}

SDL_Texture* SdlDevice3D::TargetTexture()
{
    if (!target)
        return nullptr;
    UploadMemoryChanges();
    // Draws still queued reach the texture before anyone else draws it.
    SDL_RenderFlush(renderer);
    return targetTexture;
}

HRESULT SdlDevice3D::Clear(uint32_t argb)
{
    if (!target)
        return D3DERR_INVALID_DEVICE;
    if (deviceLost)
        return DDERR_SURFACELOST;
    const Box box = ViewportBox();
    if (box.Empty())
        return DD_OK;
    if (!UploadMemoryChanges())
        return DDERR_SURFACELOST;
    TargetScope scope(*this);
    if (!scope.Bound())
        return DDERR_SURFACELOST;
    const SDL_Rect rect{box.left, box.top, box.right - box.left, box.bottom - box.top};
    if (SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE) != 0 ||
        SDL_SetRenderDrawColor(renderer, Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)) !=
            0 ||
        SDL_RenderFillRect(renderer, &rect) != 0) {
        LogDeviceFailure("clear");
        return DDERR_GENERIC;
    }
    textureNewer.Add(box);
    return DD_OK;
}

HRESULT SdlDevice3D::BeginScene()
{
    if (inScene)
        return D3DERR_SCENE_IN_SCENE;
    inScene = true;
    if (target)
        sceneScope = std::make_unique<TargetScope>(*this);
    return DD_OK;
}

HRESULT SdlDevice3D::EndScene()
{
    if (!inScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    inScene = false;
    sceneScope.reset();
    return DD_OK;
}

HRESULT SdlDevice3D::ApplyBlend()
{
    forceOpaque = false;
    if (customBlending) {
        const SDL_BlendFactor s = ToSdlFactor(source), d = ToSdlFactor(destination);
        blendMode = SDL_ComposeCustomBlendMode(s, d, SDL_BLENDOPERATION_ADD, s, d, SDL_BLENDOPERATION_ADD);
        return DD_OK;
    }
    // The renderer's standard modes give the same colours for these.
    if (source == BlendFactor::SourceAlpha && destination == BlendFactor::InverseSourceAlpha) {
        blendMode = SDL_BLENDMODE_BLEND;
        return DD_OK;
    }
    if (source == BlendFactor::SourceAlpha && destination == BlendFactor::One) {
        blendMode = SDL_BLENDMODE_ADD;
        return DD_OK;
    }
    if (source == BlendFactor::One && destination == BlendFactor::One) {
        blendMode = SDL_BLENDMODE_ADD;
        forceOpaque = true;
        return DD_OK;
    }
    blendMode = SDL_BLENDMODE_BLEND;
    return D3DERR_UNSUPPORTEDFACTORVALUE;
}

HRESULT SdlDevice3D::SetBlend(BlendFactor sourceFactor, BlendFactor destinationFactor)
{
    const BlendFactor oldSource = source, oldDestination = destination;
    source = sourceFactor;
    destination = destinationFactor;
    const HRESULT result = ApplyBlend();
    if (Failed(result)) {
        source = oldSource;
        destination = oldDestination;
        ApplyBlend();
    }
    return result;
}

HRESULT SdlDevice3D::SetColorArg(ColorArg arg)
{
    colorFromTexture = arg == ColorArg::Texture;
    return DD_OK;
}

HRESULT SdlDevice3D::SetAlphaOp(AlphaOp op)
{
    alphaModulate = op == AlphaOp::Modulate;
    return DD_OK;
}

HRESULT SdlDevice3D::SetFilter(TextureFilter filter)
{
    linear = filter == TextureFilter::Linear;
    return DD_OK;
}

HRESULT SdlDevice3D::SetTexture(const std::shared_ptr<DeviceTexture>& value)
{
    if (value && !dynamic_cast<SdlTexture*>(value.get()))
        return DDERR_INVALIDPARAMS;
    texture = value;
    return DD_OK;
}

HRESULT SdlDevice3D::Submit(SDL_Texture* texture, size_t first, size_t count)
{
    if (count == 0)
        return DD_OK;
    const GeoVertex* v = geometry.data() + first;
    const int stride = int(sizeof(GeoVertex));
    if (SDL_RenderGeometryRaw(renderer, texture, &v->x, stride, reinterpret_cast<const SDL_Color*>(v->rgba),
                              stride, &v->u, stride, int(count), nullptr, 0, 0) != 0) {
        LogDeviceFailure("geometry");
        return DDERR_GENERIC;
    }
    return DD_OK;
}

// How a draw uses the texture: where colour and alpha come from, as the
// renderer does it (the vertex colour times the texel of one of the
// texture's variants).
struct SdlDevice3D::DrawSetup {
    SdlTexture* texture = nullptr; // null: drawn without a texture
    SdlTextureVariant variant = kNormal;
    SDL_Texture* sdlTexture = nullptr;
    bool opaqueAlpha = false; // the vertex alpha does not weigh in
};

HRESULT SdlDevice3D::PrepareDraw(DrawSetup& setup)
{
    // With the texel's alpha alone the vertex alpha must not weigh in.
    setup.opaqueAlpha = !alphaModulate || forceOpaque;
    setup.texture = static_cast<SdlTexture*>(texture.get());
    if (setup.texture) {
        if (colorFromTexture)
            setup.variant = forceOpaque ? kOpaque : kNormal;
        else if (forceOpaque)
            setup.texture = nullptr; // colour and alpha both from the vertex
        else
            setup.variant = kWhiteAlpha;
    }
    if (!setup.texture)
        return SDL_SetRenderDrawBlendMode(renderer, SDL_BlendMode(blendMode)) == 0 ? DD_OK
                                                                                   : D3DERR_UNSUPPORTEDFACTORVALUE;
    setup.sdlTexture = setup.texture->Prepare(setup.variant, linear);
    if (!setup.sdlTexture)
        return DDERR_OUTOFVIDEOMEMORY;
    if (SDL_SetTextureBlendMode(setup.sdlTexture, SDL_BlendMode(blendMode)) != 0)
        return D3DERR_UNSUPPORTEDFACTORVALUE;
    return DD_OK;
}

// The renderer's pixel centres lie half a pixel in from the device's.
SdlDevice3D::GeoVertex SdlDevice3D::Corner(const DeviceVertex& d, const DrawSetup& setup)
{
    GeoVertex g;
    g.x = d.x + 0.5f;
    g.y = d.y + 0.5f;
    g.rgba[0] = uint8_t(d.diffuse >> 16);
    g.rgba[1] = uint8_t(d.diffuse >> 8);
    g.rgba[2] = uint8_t(d.diffuse);
    g.rgba[3] = setup.opaqueAlpha ? 255 : uint8_t(d.diffuse >> 24);
    g.u = setup.texture ? d.tu : 0.0f;
    g.v = setup.texture ? d.tv : 0.0f;
    return g;
}

namespace {

template <class Vertex>
bool FiniteCorner(const Vertex& g)
{
    return std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.u) && std::isfinite(g.v);
}

template <class Vertex>
bool InsideTexture(const Vertex& g)
{
    return g.u >= 0 && g.u <= 1 && g.v >= 0 && g.v <= 1;
}

} // namespace

// A triangle as the renderer takes it: with the texture, or (a corner
// beyond the texture, one texel's colour) without.
void SdlDevice3D::Emit(const GeoVertex& a, const GeoVertex& b, const GeoVertex& c, bool withTexture)
{
    const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (area == 0.0f)
        return;
    geometry.push_back(a);
    geometry.push_back(b);
    geometry.push_back(c);
    textured.push_back(withTexture);
}

SdlDevice3D::GeoVertex SdlDevice3D::Lerp(const GeoVertex& a, const GeoVertex& b, float t)
{
    GeoVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    for (int i = 0; i < 4; ++i)
        r.rgba[i] = uint8_t(std::lround(a.rgba[i] + (float(b.rgba[i]) - float(a.rgba[i])) * t));
    return r;
}

// Keeps the part of polygon where the coordinate (0 u, 1 v) is below
// (keepBelow) or at least the limit, into clipped.
void SdlDevice3D::ClipPolygon(int component, float limit, bool keepBelow)
{
    clipped.clear();
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const GeoVertex& from = polygon[(i + n - 1) % n];
        const GeoVertex& to = polygon[i];
        const float a = component ? from.v : from.u, b = component ? to.v : to.u;
        const bool inA = keepBelow ? a < limit : a >= limit, inB = keepBelow ? b < limit : b >= limit;
        if (inA != inB)
            clipped.push_back(Lerp(from, to, (limit - a) / (b - a)));
        if (inB)
            clipped.push_back(to);
    }
}

// Keeps band 0 (below 0), 1 (0 to 1) or 2 (above 1) of polygon in the
// coordinate (0 u, 1 v), into clipped.
void SdlDevice3D::ClipBand(int component, int band)
{
    if (band == 0) {
        ClipPolygon(component, 0.0f, true);
    } else if (band == 1) {
        ClipPolygon(component, 0.0f, false);
        polygon.swap(clipped);
        ClipPolygon(component, 1.0f, true);
    } else {
        ClipPolygon(component, 1.0f, false);
    }
}

void SdlDevice3D::AddTriangle(const GeoVertex& a, const GeoVertex& b, const GeoVertex& c, const DrawSetup& setup)
{
    if (!FiniteCorner(a) || !FiniteCorner(b) || !FiniteCorner(c))
        return;
    if (!setup.texture || (InsideTexture(a) && InsideTexture(b) && InsideTexture(c))) {
        Emit(a, b, c, setup.texture != nullptr);
        return;
    }
    AddClampedTriangle(a, b, c, setup);
}

// A triangle whose texture coordinates leave 0..1 is cut where they cross
// 0 and 1: three bands in u, each cut in three bands in v. Each part
// outside takes the edge texels (clamping), which holding its coordinates
// at the edge gives exactly.
void SdlDevice3D::AddClampedTriangle(const GeoVertex& a, const GeoVertex& b, const GeoVertex& c,
                                     const DrawSetup& setup)
{
    const std::vector<GeoVertex> triangle{a, b, c};
    for (int bu = 0; bu < 3; ++bu) {
        polygon = triangle;
        ClipBand(0, bu);
        if (clipped.size() < 3)
            continue;
        const std::vector<GeoVertex> band = clipped;
        for (int bv = 0; bv < 3; ++bv) {
            polygon = band;
            ClipBand(1, bv);
            if (clipped.size() < 3)
                continue;
            // A corner beyond the texture is one texel: its colour times
            // the vertex colour, drawn without the texture.
            const bool corner = bu != 1 && bv != 1;
            const uint32_t texel =
                corner ? setup.texture->Texel(setup.variant, bu == 0 ? 0 : UINT32_MAX, bv == 0 ? 0 : UINT32_MAX) : 0;
            for (GeoVertex& g : clipped) {
                g.u = std::clamp(g.u, 0.0f, 1.0f);
                g.v = std::clamp(g.v, 0.0f, 1.0f);
                if (corner) {
                    const uint32_t t[4] = {(texel >> 16) & 255, (texel >> 8) & 255, texel & 255, texel >> 24};
                    for (int k = 0; k < 4; ++k)
                        g.rgba[k] = uint8_t((g.rgba[k] * t[k] + 127) / 255);
                    g.u = g.v = 0;
                }
            }
            for (size_t i = 1; i + 1 < clipped.size(); ++i)
                Emit(clipped[0], clipped[i], clipped[i + 1], !corner);
        }
    }
}

// A segment as a quad one pixel across: a pixel per column (per row when
// steep) whose centre lies from the start up to, not including, the end,
// on the row nearest the segment.
void SdlDevice3D::AddLine(const GeoVertex& a, const GeoVertex& b, const DrawSetup& setup)
{
    if (!FiniteCorner(a) || !FiniteCorner(b))
        return;
    const float dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0)
        return;
    GeoVertex p0 = a, p1 = b, q0 = a, q1 = b;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const float shift = (xMajor ? dx : dy) < 0 ? kLineEndShift : 0.0f;
    if (xMajor) {
        p0.x += shift, p1.x += shift, q0.x += shift, q1.x += shift;
        p0.y -= 0.5f, p1.y -= 0.5f, q0.y += 0.5f, q1.y += 0.5f;
    } else {
        p0.y += shift, p1.y += shift, q0.y += shift, q1.y += shift;
        p0.x -= 0.5f, p1.x -= 0.5f, q0.x += 0.5f, q1.x += 0.5f;
    }
    AddTriangle(p0, p1, q0, setup);
    AddTriangle(p1, q1, q0, setup);
}

// The part of the target the draw's geometry may change, within the
// viewport.
SdlDevice3D::Box SdlDevice3D::GeometryBox() const
{
    float minX = geometry[0].x, maxX = minX, minY = geometry[0].y, maxY = minY;
    for (const GeoVertex& g : geometry) {
        minX = std::min(minX, g.x);
        maxX = std::max(maxX, g.x);
        minY = std::min(minY, g.y);
        maxY = std::max(maxY, g.y);
    }
    const Box view = ViewportBox();
    const auto cut = [](float v, int32_t lo, int32_t hi) {
        return int32_t(std::clamp<double>(std::floor(double(v)), double(lo), double(hi)));
    };
    Box drawn;
    drawn.left = cut(minX - 1, view.left, view.right);
    drawn.top = cut(minY - 1, view.top, view.bottom);
    drawn.right = cut(maxX + 2, view.left, view.right);
    drawn.bottom = cut(maxY + 2, view.top, view.bottom);
    return drawn;
}

// The runs of triangles with and without the texture, in their order.
HRESULT SdlDevice3D::SubmitRuns(SDL_Texture* texture)
{
    HRESULT result = DD_OK;
    for (size_t first = 0; first < textured.size() && Succeeded(result);) {
        size_t last = first;
        while (last < textured.size() && textured[last] == textured[first])
            ++last;
        result = Submit(textured[first] ? texture : nullptr, first * 3, (last - first) * 3);
        first = last;
    }
    return result;
}

HRESULT SdlDevice3D::DrawPrimitive(PrimitiveType type, const DeviceVertex* vertices, uint32_t count)
{
    if (const HRESULT refused = CheckDraw(inScene, target != nullptr, vertices, count); Failed(refused))
        return refused;
    if (deviceLost)
        return DDERR_SURFACELOST;
    if (texture && static_cast<SdlTexture*>(texture.get())->Locked())
        return D3DERR_TEXTURE_LOCKED;
    if (type != PrimitiveType::TriangleList && type != PrimitiveType::TriangleStrip &&
        type != PrimitiveType::TriangleFan && type != PrimitiveType::LineStrip)
        return D3DERR_INVALIDPRIMITIVETYPE;
    if (!UploadMemoryChanges())
        return DDERR_SURFACELOST;
    if (!sceneScope || !sceneScope->Bound())
        return DDERR_SURFACELOST;
    DrawSetup setup;
    if (const HRESULT refused = PrepareDraw(setup); Failed(refused))
        return refused;

    geometry.clear();
    textured.clear();
    ForEachPrimitive(
        type, count,
        [&](uint32_t i0, uint32_t i1, uint32_t i2) {
            AddTriangle(Corner(vertices[i0], setup), Corner(vertices[i1], setup), Corner(vertices[i2], setup),
                        setup);
        },
        [&](uint32_t i0, uint32_t i1) { AddLine(Corner(vertices[i0], setup), Corner(vertices[i1], setup), setup); });
    if (geometry.empty())
        return DD_OK;
    if (geometry.size() > size_t(INT32_MAX))
        return DDERR_INVALIDPARAMS;

    const Box drawn = GeometryBox();
    if (drawn.Empty())
        return DD_OK;
    if (setup.texture && SDL_SetRenderDrawBlendMode(renderer, SDL_BlendMode(blendMode)) != 0)
        return D3DERR_UNSUPPORTEDFACTORVALUE;
    const HRESULT result = SubmitRuns(setup.sdlTexture);
    textureNewer.Add(drawn);
    return result;
}

} // namespace Quib
