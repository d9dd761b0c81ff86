/*
 * Implements an in-memory pixel surface that answers with DirectDraw-style result codes. Create
 * checks the description, rounds each row up to a multiple of 4 bytes and zero-fills the pixels;
 * Lock, Blt, DrawText and the pixel accessors then work on those rows directly. Reads first call
 * BringToMemory so that an attached mirror can write its newer pixels in, and writes end with
 * MemoryChanged naming the rectangle touched, so that the mirror takes them. Failures requested
 * through the shared SurfaceFaults counters are taken before any work is done.
 */
#include "platform/DisplaySurface.h"

#include "platform/LargePages.h"
#include "platform/SystemFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Quib {

namespace {

// Larger surfaces are refused rather than allocated.
constexpr uint64_t kMaxSurfaceBytes = 256ull << 20;

// Takes one fault only while the counter is positive. The compare-exchange loop makes concurrent
// callers each take a distinct one, because a failed exchange reloads `left`. For example, a
// counter of 2 yields true, true, then false, and it never goes below zero.
bool TakeFault(std::atomic<int>& counter)
{
    int left = counter.load();
    while (left > 0)
        if (counter.compare_exchange_weak(left, left - 1))
            return true;
    return false;
}

// Requires a non-empty rectangle lying wholly inside the surface. The non-negative checks come
// first, so right and bottom are already positive when they are cast to uint32_t.
bool InsideSurface(const SurfaceRect& r, uint32_t width, uint32_t height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && uint32_t(r.right) <= width &&
           uint32_t(r.bottom) <= height;
}

// T matches the pixel width, so T(value) keeps only the low 16 bits of a fill on a 16-bit surface.
// Rows lie pitch bytes apart, and left and right count pixels, not bytes.
template <class T>
void FillRows(uint8_t* bits, int32_t pitch, const SurfaceRect& r, uint32_t value)
{
    for (int32_t y = r.top; y < r.bottom; ++y) {
        T* row = reinterpret_cast<T*>(bits + size_t(y) * size_t(pitch));
        std::fill(row + r.left, row + r.right, T(value));
    }
}

// The nearest-pixel copy of the source rectangle onto the destination
// rectangle: destination column x takes source column x * srcW / destW
// (rows alike); with a key, source values inside it are skipped.
template <class T>
void BltRows(uint8_t* destBits, int32_t destPitch, const SurfaceRect& dest, const uint8_t* srcBits,
             int32_t srcPitch, const SurfaceRect& source, const SurfaceColorKey* key)
{
    const int32_t destW = dest.right - dest.left, destH = dest.bottom - dest.top;
    const int32_t srcW = source.right - source.left, srcH = source.bottom - source.top;
    if (srcW == destW && srcH == destH && !key) {
        // A plain copy: one row copy per row, no division.
        const uint8_t* in = srcBits + size_t(source.top) * size_t(srcPitch) + size_t(source.left) * sizeof(T);
        uint8_t* out = destBits + size_t(dest.top) * size_t(destPitch) + size_t(dest.left) * sizeof(T);
        for (int32_t y = 0; y < destH; ++y, in += srcPitch, out += destPitch)
            std::memcpy(out, in, size_t(destW) * sizeof(T));
        return;
    }
    for (int32_t y = 0; y < destH; ++y) {
        // The product is taken in 64 bits so that y * srcH cannot overflow. For example, srcH 3
        // and destH 6 give source rows 0,0,1,1,2,2.
        const int32_t sy = source.top + int32_t(int64_t(y) * srcH / destH);
        const T* in = reinterpret_cast<const T*>(srcBits + size_t(sy) * size_t(srcPitch)) + source.left;
        T* out = reinterpret_cast<T*>(destBits + size_t(dest.top + y) * size_t(destPitch)) + dest.left;
        // Equal widths with no key copy the whole row even when only the rows are stretched.
        if (srcW == destW && !key) {
            std::memcpy(out, in, size_t(destW) * sizeof(T));
            continue;
        }
        // sx steps by srcW / destW: whole part and remainder.
        const int32_t whole = srcW / destW, rest = srcW % destW;
        // sx tracks x * srcW / destW without dividing per pixel. With srcW 5 and destW 2, whole is
        // 2 and rest is 1: x=0 reads column 0, and x=1 reads column 2, which is 1*5/2.
        int32_t sx = 0, remainder = 0;
        for (int32_t x = 0; x < destW; ++x) {
            const T value = in[sx];
            // A value inside the key's inclusive range is skipped, which leaves the destination
            // pixel unchanged.
            if (!key || value < key->low || value > key->high)
                out[x] = value;
            sx += whole;
            remainder += rest;
            if (remainder >= destW) {
                remainder -= destW;
                ++sx;
            }
        }
    }
}

} // namespace

// A function-local static: the one shared instance is made on first call.
SurfaceFaults& GetSurfaceFaults()
{
    static SurfaceFaults faults;
    return faults;
}

DisplaySurface::DisplaySurface(uint32_t width, uint32_t height, const SurfacePixelFormat& format, uint32_t caps,
                               int32_t pitch)
    : width(width), height(height), format(format), caps(caps), pitch(pitch)
{
}

HRESULT DisplaySurface::Create(const SurfaceDesc& desc, const SurfacePixelFormat& format, DisplaySurface** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Both DDSD_WIDTH and DDSD_HEIGHT must be set, and neither size may be zero.
    if ((desc.flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc.width == 0 ||
        desc.height == 0)
        return DDERR_INVALIDPARAMS;
    if (format.bitCount != 16 && format.bitCount != 32)
        return DDERR_INVALIDPIXELFORMAT;
    // Caps count only when DDSD_CAPS is set; asking for neither memory kind means video memory.
    uint32_t caps = (desc.flags & DDSD_CAPS) ? desc.caps : 0;
    if (!(caps & (DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY)))
        caps |= DDSCAPS_VIDEOMEMORY;
    // The fault is taken after caps are settled, so the error it returns matches the memory kind
    // requested.
    if (TakeFault(GetSurfaceFaults().failCreate))
        return (caps & DDSCAPS_VIDEOMEMORY) ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;
    // Bytes per row, rounded up to a multiple of 4. For example, width 3 at 16 bits gives 6 bytes,
    // which rounds up to 8.
    const uint64_t pitch = (uint64_t(desc.width) * (format.bitCount / 8) + 3) & ~uint64_t(3);
    const uint64_t bytes = pitch * desc.height;
    // Both sizes are checked in 64 bits, before pitch is narrowed to int32_t for the constructor.
    if (pitch > kMaxSurfaceBytes || bytes > kMaxSurfaceBytes)
        return DDERR_OUTOFMEMORY;
    auto* surface = new (std::nothrow) DisplaySurface(desc.width, desc.height, format, caps, int32_t(pitch));
    if (!surface)
        return DDERR_OUTOFMEMORY;
    surface->bits.reset(new (std::nothrow) uint8_t[bytes]);
    if (!surface->bits) {
        // The destructor is private; Create, as a member, can still delete the half-made surface.
        delete surface;
        return DDERR_OUTOFMEMORY;
    }
    AdviseLargePages(surface->bits.get(), size_t(bytes));
    std::memset(surface->bits.get(), 0, size_t(bytes));
    *out = surface;
    return DD_OK;
}

uint32_t DisplaySurface::AddRef()
{
    return ++refs;
}

// refs is atomic. The call that takes the count to zero deletes the surface and returns 0, so the
// caller must not touch it afterwards.
uint32_t DisplaySurface::Release()
{
    uint32_t left = --refs;
    if (left == 0)
        delete this;
    return left;
}

// Runs even from const readers, handing the mirror a writable pointer to the rows.
void DisplaySurface::BringToMemory(const SurfaceRect* rect) const
{
    if (mirror)
        mirror->BringToMemory(*this, bits.get(), rect);
}

void DisplaySurface::MemoryChanged(const SurfaceRect* rect)
{
    if (mirror)
        mirror->MemoryChanged(*this, rect);
}

uint8_t* DisplaySurface::Bits()
{
    BringToMemory();
    return bits.get();
}

const uint8_t* DisplaySurface::Bits() const
{
    BringToMemory();
    return bits.get();
}

HRESULT DisplaySurface::Lock(SurfaceDesc* desc, uint32_t flags)
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    // Locks do not nest: a second Lock before Unlock fails as busy.
    if (locked)
        return DDERR_SURFACEBUSY;
    if (TakeFault(GetSurfaceFaults().failLock))
        return DDERR_SURFACELOST;
    // Brings the pixels up to date before the pointer is handed out, since the caller then reads
    // and writes them without further calls.
    BringToMemory();
    GetSurfaceDesc(desc);
    // GetSurfaceDesc resets *desc, so the lock's own fields must be added after it.
    desc->flags |= DDSD_LPSURFACE;
    desc->bits = bits.get();
    locked = true;
    lockedForWrite = !(flags & DDLOCK_READONLY);
    return DD_OK;
}

HRESULT DisplaySurface::Unlock()
{
    if (!locked)
        return DDERR_NOTLOCKED;
    locked = false;
    // Writes through a lock are not tracked, so a write lock reports the whole surface as changed.
    if (lockedForWrite)
        MemoryChanged(nullptr);
    lockedForWrite = false;
    return DD_OK;
}

HRESULT DisplaySurface::GetSurfaceDesc(SurfaceDesc* desc) const
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    *desc = SurfaceDesc{};
    desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->width = width;
    desc->height = height;
    desc->pitch = pitch;
    desc->format = format;
    desc->caps = caps;
    if (hasSourceKey) {
        desc->flags |= DDSD_CKSRCBLT;
        desc->sourceKey = sourceKey;
    }
    return DD_OK;
}

HRESULT DisplaySurface::SetColorKey(uint32_t flags, const SurfaceColorKey* key)
{
    if (!(flags & DDCKEY_SRCBLT))
        return DDERR_INVALIDPARAMS;
    // A null key clears the source key, while a non-null one is copied.
    hasSourceKey = key != nullptr;
    if (key)
        sourceKey = *key;
    return DD_OK;
}

HRESULT DisplaySurface::GetColorKey(uint32_t flags, SurfaceColorKey* key) const
{
    if (!(flags & DDCKEY_SRCBLT) || !key)
        return DDERR_INVALIDPARAMS;
    if (!hasSourceKey)
        return DDERR_NOCOLORKEY;
    *key = sourceKey;
    return DD_OK;
}

uint32_t DisplaySurface::PixelAt(uint32_t x, uint32_t y) const
{
    BringToMemory();
    const uint8_t* row = bits.get() + size_t(y) * size_t(pitch);
    if (format.bitCount == 32) {
        uint32_t v;
        // memcpy reads the pixel without casting the byte pointer; a 16-bit value comes back
        // zero-extended.
        std::memcpy(&v, row + size_t(x) * 4, 4);
        return v;
    }
    uint16_t v;
    std::memcpy(&v, row + size_t(x) * 2, 2);
    return v;
}

void DisplaySurface::SetPixelAt(uint32_t x, uint32_t y, uint32_t value)
{
    BringToMemory();
    // Only this one pixel is reported as changed to the mirror.
    const SurfaceRect changed{int32_t(x), int32_t(y), int32_t(x) + 1, int32_t(y) + 1};
    uint8_t* row = bits.get() + size_t(y) * size_t(pitch);
    if (format.bitCount == 32) {
        std::memcpy(row + size_t(x) * 4, &value, 4);
    } else {
        uint16_t v = uint16_t(value);
        std::memcpy(row + size_t(x) * 2, &v, 2);
    }
    MemoryChanged(&changed);
}

HRESULT DisplaySurface::Blt(const SurfaceRect* destRect, DisplaySurface* src, const SurfaceRect* srcRect,
                            uint32_t flags, uint32_t fillColor)
{
    SurfaceRect dest = destRect ? *destRect : SurfaceRect{0, 0, int32_t(width), int32_t(height)};
    if (!InsideSurface(dest, width, height))
        return DDERR_INVALIDRECT;
    // A self-blit is already covered by the first `locked` test.
    if (locked || (src && src != this && src->locked))
        return DDERR_SURFACEBUSY;
    uint32_t mask = format.bitCount == 32 ? 0xFFFFFFFFu : 0xFFFFu;
    // A colour fill ignores src and srcRect entirely, so it succeeds with a null source.
    if (flags & DDBLT_COLORFILL) {
        BringToMemory(&dest);
        if (format.bitCount == 32)
            FillRows<uint32_t>(bits.get(), pitch, dest, fillColor);
        else
            FillRows<uint16_t>(bits.get(), pitch, dest, fillColor);
        MemoryChanged(&dest);
        return DD_OK;
    }
    if (!src)
        return DDERR_INVALIDPARAMS;
    SurfaceRect source = srcRect ? *srcRect : SurfaceRect{0, 0, int32_t(src->width), int32_t(src->height)};
    if (!InsideSurface(source, src->width, src->height))
        return DDERR_INVALIDRECT;
    // Formats must match in every mask as well as in bit count; no conversion is done.
    if (!(src->format == format))
        return DDERR_INVALIDPIXELFORMAT;
    bool keyed = (flags & DDBLT_KEYSRC) != 0;
    if (keyed && !src->hasSourceKey)
        return DDERR_NOCOLORKEY;
    // The key is cut to the pixel width so that it compares like the pixels it tests. For example,
    // a high of 0x1FFFF on a 16-bit surface becomes 0xFFFF.
    const SurfaceColorKey key{src->sourceKey.low & mask, src->sourceKey.high & mask};
    src->BringToMemory(&source);
    BringToMemory(&dest);
    // A blit of a surface onto itself reads from a copy of the source.
    std::unique_ptr<uint8_t[]> copy;
    const uint8_t* from = src->bits.get();
    // Overlapping rectangles on one surface would otherwise read rows the blit has already
    // written, so the whole surface is copied first.
    if (src == this) {
        size_t bytes = size_t(pitch) * height;
        copy.reset(new (std::nothrow) uint8_t[bytes]);
        if (!copy)
            return DDERR_OUTOFMEMORY;
        std::memcpy(copy.get(), bits.get(), bytes);
        from = copy.get();
    }
    if (format.bitCount == 32)
        BltRows<uint32_t>(bits.get(), pitch, dest, from, src->pitch, source, keyed ? &key : nullptr);
    else
        BltRows<uint16_t>(bits.get(), pitch, dest, from, src->pitch, source, keyed ? &key : nullptr);
    MemoryChanged(&dest);
    return DD_OK;
}

HRESULT DisplaySurface::DrawText(const SystemFont& font, std::u16string_view text, uint32_t argb, int x, int y,
                                 const SurfaceRect& clip, float scaleX, float scaleY)
{
    if (locked)
        return DDERR_SURFACEBUSY;
    if (TakeFault(GetSurfaceFaults().failText))
        return DDERR_CANTCREATEDC;
    // Where the text can land: its cell from (x, y), as far as its advance
    // and a cell height of overhang reach, inside the clip and the surface.
    const double sx = scaleX > 0.0f ? double(scaleX) : 1.0, sy = scaleY > 0.0f ? double(scaleY) : 1.0;
    const double reach = (double(font.LineWidth(text)) + font.Height()) * sx;
    const double tall = std::ceil(double(font.Height()) * sy);
    SurfaceRect touched;
    // Left and top take the larger of the position and the clip, then are clamped to the surface.
    // Right and bottom are worked out in double, so a long text cannot overflow int32_t.
    touched.left = int32_t(std::clamp<int64_t>(std::max<int64_t>(x, clip.left), 0, width));
    touched.top = int32_t(std::clamp<int64_t>(std::max<int64_t>(y, clip.top), 0, height));
    touched.right = int32_t(
        std::clamp<double>(std::min<double>(double(x) + reach, double(clip.right)), 0.0, double(width)));
    touched.bottom = int32_t(
        std::clamp<double>(std::min<double>(double(y) + tall, double(clip.bottom)), 0.0, double(height)));
    // Text falling wholly outside the clip or the surface draws nothing, yet still succeeds.
    if (touched.right <= touched.left || touched.bottom <= touched.top)
        return DD_OK;
    // Only the rectangle the text can reach is brought from the mirror, and only that rectangle is
    // reported as changed afterwards.
    BringToMemory(&touched);
    SurfaceDesc target;
    target.width = width;
    target.height = height;
    target.pitch = pitch;
    target.bits = bits.get();
    target.format = format;
    font.BlendInto(target, text, argb, x, y, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top,
                   scaleX, scaleY);
    MemoryChanged(&touched);
    return DD_OK;
}

} // namespace Quib
