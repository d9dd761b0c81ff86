/*
 * Implements Device3D in software: textures live in memory under a texture-memory budget and fault
 * counters held in a Shared block, which the device and each texture share through shared_ptr.
 * State setters only record blend, colour, alpha and filter choices. DrawPrimitive checks the
 * scene and target, locks the render target, turns each vertex into a TriangleVertex and
 * rasterizes every triangle or line with the recorded state and the bound texture's 32-bit texels,
 * then unlocks. BeginScene must come before drawing, and a render target must be set before Clear
 * or DrawPrimitive.
 */
#include "framework/graphics/SoftwareDevice3D.h"

#include "framework/core/PixelFormat.h"
#include "platform/MemoryTexture.h"

#include <algorithm>
#include <new>

namespace Quib {

namespace {

// Takes one unit from a positive counter atomically; each unit taken makes one call fail.
// compare_exchange_weak reloads left when another thread changed it, so a counter of 2 fails
// exactly two calls and then stays at 0.
bool TakeFault(std::atomic<int>& counter)
{
    int left = counter.load();
    while (left > 0)
        if (counter.compare_exchange_weak(left, left - 1))
            return true;
    return false;
}

// A texture in memory: its texels in its own format, and for the 16-bit
// formats the same texels as 0xAARRGGBB words, remade after a write lock.
class SoftwareTexture : public MemoryTexture {
public:
    // The base gets an aliasing pointer to shared->memory that keeps the whole Shared block alive;
    // the base is built before the member, so shared is still intact when aliased and is moved
    // only afterwards.
    SoftwareTexture(uint32_t width, uint32_t height, TextureFormat format, uint64_t bytes,
                    std::shared_ptr<SoftwareDevice3D::Shared> shared)
        : MemoryTexture(width, height, format, bytes, std::shared_ptr<TextureMemory>(shared, &shared->memory)),
          shared(std::move(shared))
    {
    }

    // Formats other than A8R8G8B8 also get a zero-filled word buffer of one uint32_t per texel;
    // either allocation failing returns false.
    bool Allocate()
    {
        if (!AllocateTexels())
            return false;
        if (Format() != TEXTURE_FORMAT_A8R8G8B8) {
            words.reset(new (std::nothrow) uint32_t[size_t(Width()) * Height()]());
            if (!words)
                return false;
        }
        return true;
    }

    // The texels as the pixel stage reads them.
    DeviceTexels Texels()
    {
        // 32-bit textures are read in place, with no copy.
        if (Format() == TEXTURE_FORMAT_A8R8G8B8)
            return {reinterpret_cast<const uint32_t*>(TexelBytes()), int(Width()), int(Height())};
        // The 16-bit texels are expanded again only when the texture's version differs from the
        // one recorded at the last expansion.
        if (wordsVersion != Version()) {
            ExpandTexels(Format(), reinterpret_cast<const uint16_t*>(TexelBytes()), words.get(),
                         size_t(Width()) * Height());
            wordsVersion = Version();
        }
        return {words.get(), int(Width()), int(Height())};
    }

private:
    // Each unit taken from the shared lock-fault counter makes one lock report a lost surface.
    HRESULT LockFault() override { return TakeFault(shared->faults.lockTexture) ? DDERR_SURFACELOST : DD_OK; }

    std::shared_ptr<SoftwareDevice3D::Shared> shared;
    std::unique_ptr<uint32_t[]> words;
    uint64_t wordsVersion = 0; // the words are as the texels were then
};

// An ARGB colour as a value of the surface format.
uint32_t SurfaceValue(uint32_t argb, const PixelFormat& f)
{
    // Keeps the top ch.bits of an 8-bit channel and moves them into place; for example, 5-bit red
    // at shift 11 turns 0xFF into 31 << 11 = 0xF800. The alpha byte is dropped.
    const auto put = [](uint32_t c8, const PixelChannel& ch) {
        return ((c8 >> (8 - ch.bits)) << ch.shift) & ch.mask;
    };
    return put((argb >> 16) & 255, f.red) | put((argb >> 8) & 255, f.green) | put(argb & 255, f.blue);
}

// Any value not matched above maps to InverseSourceAlpha.
DeviceFactor ToFactor(BlendFactor f)
{
    switch (f) {
    case BlendFactor::One: return DeviceFactor::One;
    case BlendFactor::SourceAlpha: return DeviceFactor::SourceAlpha;
    case BlendFactor::InverseSourceAlpha: break;
    }
    return DeviceFactor::InverseSourceAlpha;
}

// Only position, texture coordinates and diffuse colour are carried over; z, rhw and specular are
// not.
TriangleVertex ToCorner(const DeviceVertex& v)
{
    TriangleVertex c;
    c.x = v.x;
    c.y = v.y;
    c.u = v.tu;
    c.v = v.tv;
    c.color = v.diffuse;
    return c;
}

} // namespace

DeviceCaps SoftwareDevice3D::DefaultCaps()
{
    // Textures of up to 4096 x 4096 and 256 MiB of texture memory in all.
    return MemoryTextureCaps(4096, 4096, uint64_t(256) << 20);
}

SoftwareDevice3D::SoftwareDevice3D(const DeviceCaps& caps) : caps(caps), shared(std::make_shared<Shared>())
{
    state.alphaModulate = false; // the texel's alpha until told otherwise
}

SoftwareDevice3D::~SoftwareDevice3D()
{
    if (target)
        target->Release();
}

HRESULT SoftwareDevice3D::GetCaps(DeviceCaps* out) const
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = caps;
    return DD_OK;
}

uint64_t SoftwareDevice3D::TextureMemoryInUse() const
{
    return shared->memory.InUse();
}

// out is reset first, so every failure leaves it empty. The checks run before the reservation, and
// a forced fault gives the reservation back itself.
HRESULT SoftwareDevice3D::CreateTexture(uint32_t width, uint32_t height, TextureFormat format,
                                        std::shared_ptr<DeviceTexture>* out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    out->reset();
    uint64_t bytes = 0;
    if (const HRESULT refused = CheckTextureRequest(caps, width, height, format, &bytes); Failed(refused))
        return refused;
    if (!shared->memory.Reserve(bytes, caps.textureMemory))
        return DDERR_OUTOFVIDEOMEMORY;
    if (TakeFault(shared->faults.createTexture)) {
        shared->memory.GiveBack(bytes);
        return DDERR_OUTOFVIDEOMEMORY;
    }
    auto texture = std::make_shared<SoftwareTexture>(width, height, format, bytes, shared);
    if (!texture->Allocate())
        return DDERR_OUTOFMEMORY; // the texture gives its reservation back
    *out = std::move(texture);
    return DD_OK;
}

HRESULT SoftwareDevice3D::SetRenderTarget(DisplaySurface* surface)
{
    // The format check and the fault both come before any reference change. AddRef runs before
    // Release, so setting the surface that is already bound does not drop its last reference, and
    // the viewport is reset to cover the whole surface.
    if (surface && !DeviceCanDrawInto(PixelFormat::FromSurface(surface->Format())))
        return DDERR_INVALIDPIXELFORMAT;
    if (TakeFault(shared->faults.setRenderTarget))
        return DDERR_SURFACELOST;
    if (surface)
        surface->AddRef();
    if (target)
        target->Release();
    target = surface;
    viewport = surface ? DeviceViewport{0, 0, int32_t(surface->Width()), int32_t(surface->Height())}
                       : DeviceViewport{};
    return DD_OK;
}

HRESULT SoftwareDevice3D::SetViewport(const DeviceViewport& value)
{
    // Only negative sizes are refused; the offsets may be anything, and Clear and drawing cut them
    // to the target.
    if (value.width < 0 || value.height < 0)
        return DDERR_INVALIDPARAMS;
    viewport = value;
    return DD_OK;
}

HRESULT SoftwareDevice3D::Clear(uint32_t argb)
{
    if (!target)
        return D3DERR_INVALID_DEVICE;
    // The viewport is clamped to the target in int64 so that x + width cannot overflow; an empty
    // result succeeds without filling.
    const int64_t left = std::max<int64_t>(viewport.x, 0), top = std::max<int64_t>(viewport.y, 0);
    const int64_t right = std::min<int64_t>(int64_t(viewport.x) + viewport.width, target->Width());
    const int64_t bottom = std::min<int64_t>(int64_t(viewport.y) + viewport.height, target->Height());
    if (left >= right || top >= bottom)
        return DD_OK;
    const SurfaceRect rect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    // The ARGB colour is converted to the target's pixel format before the colour-fill blit.
    return target->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT,
                       SurfaceValue(argb, PixelFormat::FromSurface(target->Format())));
}

HRESULT SoftwareDevice3D::BeginScene()
{
    // Scenes do not nest: a second BeginScene fails until EndScene.
    if (inScene)
        return D3DERR_SCENE_IN_SCENE;
    inScene = true;
    return DD_OK;
}

HRESULT SoftwareDevice3D::EndScene()
{
    if (!inScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    inScene = false;
    return DD_OK;
}

HRESULT SoftwareDevice3D::SetBlend(BlendFactor source, BlendFactor destination)
{
    state.source = ToFactor(source);
    state.destination = ToFactor(destination);
    return DD_OK;
}

HRESULT SoftwareDevice3D::SetColorArg(ColorArg arg)
{
    state.colorFromTexture = arg == ColorArg::Texture;
    return DD_OK;
}

HRESULT SoftwareDevice3D::SetAlphaOp(AlphaOp op)
{
    state.alphaModulate = op == AlphaOp::Modulate;
    return DD_OK;
}

HRESULT SoftwareDevice3D::SetFilter(TextureFilter filter)
{
    if (TakeFault(shared->faults.setFilter))
        return D3DERR_UNSUPPORTEDTEXTUREFILTER;
    state.linear = filter == TextureFilter::Linear;
    return DD_OK;
}

HRESULT SoftwareDevice3D::SetTexture(const std::shared_ptr<DeviceTexture>& value)
{
    // A null value unbinds the texture; a texture from another device type is refused.
    if (value && !dynamic_cast<SoftwareTexture*>(value.get()))
        return DDERR_INVALIDPARAMS;
    texture = value;
    return DD_OK;
}

HRESULT SoftwareDevice3D::DrawPrimitive(PrimitiveType type, const DeviceVertex* vertices, uint32_t count)
{
    // CheckDraw receives the scene flag, whether a target is set, the vertices and the count, and
    // its refusal is returned unchanged.
    if (const HRESULT refused = CheckDraw(inScene, target != nullptr, vertices, count); Failed(refused))
        return refused;
    if (TakeFault(shared->faults.draw))
        return DDERR_SURFACELOST;
    auto* bound = static_cast<SoftwareTexture*>(texture.get());
    // The texels cannot be read while the application holds the texture locked.
    if (bound && bound->Locked())
        return D3DERR_TEXTURE_LOCKED;

    SurfaceDesc desc;
    const HRESULT locked = target->Lock(&desc, DDLOCK_WAIT);
    if (Failed(locked))
        return locked;
    const PixelBuffer pixels = PixelBuffer::FromSurface(desc);
    // The clip's right and bottom edges are capped at INT32_MAX so they fit in int.
    const DeviceClip clip{viewport.x, viewport.y,
                          int(std::min<int64_t>(int64_t(viewport.x) + viewport.width, INT32_MAX)),
                          int(std::min<int64_t>(int64_t(viewport.y) + viewport.height, INT32_MAX))};
    DeviceTexels texels;
    // For 16-bit textures this may expand the texels again first.
    if (bound)
        texels = bound->Texels();
    const DeviceTexels* tex = bound ? &texels : nullptr;
    // ForEachPrimitive calls the first lambda with three indices for each triangle and the second
    // with two for each line.
    ForEachPrimitive(
        type, count,
        [&](uint32_t i0, uint32_t i1, uint32_t i2) {
            RasterizeDeviceTriangle(ToCorner(vertices[i0]), ToCorner(vertices[i1]), ToCorner(vertices[i2]), tex,
                                    state, pixels, clip);
        },
        [&](uint32_t i0, uint32_t i1) {
            RasterizeDeviceLine(ToCorner(vertices[i0]), ToCorner(vertices[i1]), tex, state, pixels, clip);
        });
    // The target stays locked for the whole draw and is unlocked once every primitive is done.
    target->Unlock();
    return DD_OK;
}

} // namespace Quib
