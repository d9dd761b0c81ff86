/*
 * Checks texture requests against device caps, keeps an atomic count of texture bytes shared by a
 * device and its textures, and holds texels in memory behind a lock and unlock pair. 16-bit texels
 * are widened to 0xAARRGGBB by repeating each channel's top bits into its low bits.
 */
#include "platform/MemoryTexture.h"

#include <algorithm>
#include <new>

namespace Quib {

namespace {

// Four bits to eight by repeating them; five and six likewise.
inline uint32_t Expand4(uint32_t v)
{
    return (v << 4) | v;
}
inline uint32_t Expand5(uint32_t v)
{
    // Five bits map onto the full range: 31 becomes 255, 0 stays 0.
    return (v << 3) | (v >> 2);
}
inline uint32_t Expand6(uint32_t v)
{
    return (v << 2) | (v >> 4);
}

inline uint32_t Expand4444(uint32_t t)
{
    return (Expand4(t >> 12) << 24) | (Expand4((t >> 8) & 15) << 16) | (Expand4((t >> 4) & 15) << 8) |
           Expand4(t & 15);
}
inline uint32_t Expand565(uint32_t t)
{
    // 5-6-5 has no alpha, so the texel is made opaque.
    return 0xFF000000u | (Expand5(t >> 11) << 16) | (Expand6((t >> 5) & 63) << 8) | Expand5(t & 31);
}

} // namespace

DeviceCaps MemoryTextureCaps(uint32_t maxWidth, uint32_t maxHeight, uint64_t memory)
{
    DeviceCaps caps;
    caps.maxTextureWidth = maxWidth;
    caps.maxTextureHeight = maxHeight;
    caps.minTextureWidth = caps.minTextureHeight = 1;
    // Zero means no limit on the proportion, as CheckTextureRequest reads it.
    caps.maxTextureAspect = 0;
    caps.textureFormats = TEXTURE_FORMAT_A8R8G8B8 | TEXTURE_FORMAT_A4R4G4B4 | TEXTURE_FORMAT_R5G6B5;
    caps.textureMemory = memory;
    return caps;
}

HRESULT CheckTextureRequest(const DeviceCaps& caps, uint32_t width, uint32_t height, TextureFormat format,
                            uint64_t* bytes)
{
    const uint32_t bytesPerTexel = TextureFormatBytes(format);
    // Refuses formats with no known texel size and formats the caps do not list.
    if (bytesPerTexel == 0 || !(caps.textureFormats & format))
        return D3DERR_WRONGTEXTUREFORMAT;
    const uint32_t longer = std::max(width, height), shorter = std::min(width, height);
    // Minimums are raised to at least 1, so a zero side is always refused; the aspect product is
    // taken in 64 bits, and with aspect 8 a 1024x64 request fails because 1024 exceeds 512.
    if (width < std::max(caps.minTextureWidth, 1u) || height < std::max(caps.minTextureHeight, 1u) ||
        width > caps.maxTextureWidth || height > caps.maxTextureHeight ||
        (caps.maxTextureAspect != 0 && uint64_t(longer) > uint64_t(caps.maxTextureAspect) * shorter))
        return D3DERR_TEXTURE_BADSIZE;
    *bytes = uint64_t(width) * height * bytesPerTexel;
    return DD_OK;
}

bool TextureMemory::Reserve(uint64_t bytes, uint64_t limit)
{
    uint64_t used = inUse.load();
    do {
        // Subtracting the clamped use keeps this from wrapping when the count already exceeds the
        // limit; a failed exchange reloads `used` and the check repeats.
        if (bytes > limit - std::min(used, limit))
            return false;
    } while (!inUse.compare_exchange_weak(used, used + bytes));
    return true;
}

void ExpandTexels(TextureFormat format, const uint16_t* in, uint32_t* out, size_t count)
{
    if (format == TEXTURE_FORMAT_A4R4G4B4) {
        for (size_t i = 0; i < count; ++i)
            out[i] = Expand4444(in[i]);
    } else {
        for (size_t i = 0; i < count; ++i)
            out[i] = Expand565(in[i]);
    }
}

uint32_t ExpandTexel(TextureFormat format, uint16_t texel)
{
    return format == TEXTURE_FORMAT_A4R4G4B4 ? Expand4444(texel) : Expand565(texel);
}

MemoryTexture::MemoryTexture(uint32_t width, uint32_t height, TextureFormat format, uint64_t bytes,
                             std::shared_ptr<TextureMemory> memory)
    : width(width), height(height), format(format), bytes(bytes), memory(std::move(memory))
{
}

MemoryTexture::~MemoryTexture()
{
    memory->GiveBack(bytes);
}

bool MemoryTexture::AllocateTexels()
{
    // The texels start zeroed; nothrow makes a failed allocation return false instead of throwing.
    texels.reset(new (std::nothrow) uint8_t[bytes]());
    return texels != nullptr;
}

HRESULT MemoryTexture::Lock(TextureLockMode mode, uint8_t** bits, int32_t* pitch)
{
    if (!bits || !pitch)
        return DDERR_INVALIDPARAMS;
    if (locked)
        return D3DERR_TEXTURE_LOCKED;
    if (const HRESULT fault = LockFault(); Failed(fault))
        return fault;
    locked = true;
    // Only write-only locks advance the version on unlock.
    writing = mode == TextureLockMode::WriteOnly;
    *bits = texels.get();
    *pitch = int32_t(width * TextureFormatBytes(format));
    return DD_OK;
}

HRESULT MemoryTexture::Unlock()
{
    if (!locked)
        return D3DERR_TEXTURE_NOT_LOCKED;
    locked = false;
    if (writing)
        ++version;
    return DD_OK;
}

HRESULT CheckDraw(bool inScene, bool hasTarget, const DeviceVertex* vertices, uint32_t count)
{
    if (!inScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    if (!hasTarget)
        return D3DERR_INVALID_DEVICE;
    // Null vertices are allowed only when nothing is drawn.
    if (!vertices && count > 0)
        return DDERR_INVALIDPARAMS;
    return DD_OK;
}

} // namespace Quib
