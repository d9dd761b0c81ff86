#pragma once
// What the 3-D devices share: the check of a texture request against the
// caps, the account of texture memory, textures whose texels live in
// memory, and the walk over a draw's primitives.

#include "platform/Device3D.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Quib {

// Caps for textures of 1 to maxWidth x maxHeight texels in any proportion,
// in the three formats every device offers, `memory` bytes of them.
DeviceCaps MemoryTextureCaps(uint32_t maxWidth, uint32_t maxHeight, uint64_t memory);

// Whether the caps allow a texture: D3DERR_WRONGTEXTUREFORMAT,
// D3DERR_TEXTURE_BADSIZE, or DD_OK with *bytes the size of its texels.
HRESULT CheckTextureRequest(const DeviceCaps& caps, uint32_t width, uint32_t height, TextureFormat format,
                            uint64_t* bytes);

// The bytes all textures of a device take together; the textures may
// outlive the device.
class TextureMemory {
public:
    // Takes `bytes` when they fit under `limit`, so that two creations
    // cannot both pass.
    bool Reserve(uint64_t bytes, uint64_t limit);
    void GiveBack(uint64_t bytes) { inUse -= bytes; }
    uint64_t InUse() const { return inUse.load(); }

private:
    std::atomic<uint64_t> inUse{0};
};

// 0xARGB (4 bits a channel) or 5-6-5 texels as 0xAARRGGBB words.
void ExpandTexels(TextureFormat format, const uint16_t* in, uint32_t* out, size_t count);
uint32_t ExpandTexel(TextureFormat format, uint16_t texel);

// A texture whose texels are kept in memory in their own format, locked
// and unlocked by the program; it gives its bytes back to the device's
// account when it goes.
class MemoryTexture : public DeviceTexture {
public:
    MemoryTexture(uint32_t width, uint32_t height, TextureFormat format, uint64_t bytes,
                  std::shared_ptr<TextureMemory> memory);
    ~MemoryTexture() override;

    uint32_t Width() const override { return width; }
    uint32_t Height() const override { return height; }
    TextureFormat Format() const override { return format; }
    HRESULT Lock(TextureLockMode mode, uint8_t** bits, int32_t* pitch) override;
    HRESULT Unlock() override;

    bool Locked() const { return locked; }
    // Counts the write locks: texels copied elsewhere are stale while it
    // differs from the count they were copied at.
    uint64_t Version() const { return version; }

protected:
    // The texels, zeroed; false when memory runs out.
    bool AllocateTexels();
    const uint8_t* TexelBytes() const { return texels.get(); }
    uint64_t Bytes() const { return bytes; }
    // A failure a device may make a lock end with (after the checks).
    virtual HRESULT LockFault() { return DD_OK; }

private:
    uint32_t width, height;
    TextureFormat format;
    uint64_t bytes;
    std::shared_ptr<TextureMemory> memory;
    std::unique_ptr<uint8_t[]> texels;
    bool locked = false;
    bool writing = false;
    uint64_t version = 0;
};

// What every draw checks first: an open scene, a render target, vertices.
HRESULT CheckDraw(bool inScene, bool hasTarget, const DeviceVertex* vertices, uint32_t count);

// Calls triangle(i0, i1, i2) for each whole triangle of the vertex indices
// 0 .. count-1 (or line(i0, i1) for each segment of a line strip).
template <class Triangle, class Line>
void ForEachPrimitive(PrimitiveType type, uint32_t count, Triangle&& triangle, Line&& line)
{
    switch (type) {
    case PrimitiveType::TriangleList:
        for (uint32_t i = 0; i + 2 < count; i += 3)
            triangle(i, i + 1, i + 2);
        break;
    case PrimitiveType::TriangleStrip:
        for (uint32_t i = 0; i + 2 < count; ++i)
            triangle(i, i + 1, i + 2);
        break;
    case PrimitiveType::TriangleFan:
        for (uint32_t i = 1; i + 1 < count; ++i)
            triangle(0, i, i + 1);
        break;
    case PrimitiveType::LineStrip:
        for (uint32_t i = 0; i + 1 < count; ++i)
            line(i, i + 1);
        break;
    }
}

} // namespace Quib
