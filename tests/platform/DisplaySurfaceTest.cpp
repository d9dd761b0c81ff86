/*
 * Tests DisplaySurface only through its public calls. Each test builds surfaces with MakeSurface
 * and wraps them in SurfacePtr, so Release runs at scope end. It then locks, blits, fills, draws
 * text or reads pixels, and checks both the return codes and the pixel values. Faults are injected
 * by setting a GetSurfaceFaults counter just before the call that should fail. A second group
 * attaches a RecordingMirror to one surface and checks, for each kind of access, which
 * BringToMemory and MemoryChanged calls come, in what order, and with which rectangle.
 */
#include "platform/DisplaySurface.h"
#include "platform/SystemFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace Quib {
namespace {

// The caps default to system memory. A failed Create is reported through EXPECT_EQ, so the test
// goes on and gets back whatever Create left in the pointer, which starts as null.
DisplaySurface* MakeSurface(uint32_t w, uint32_t h, SurfacePixelFormat format = SurfacePixelFormat::X8R8G8B8(),
                            uint32_t caps = DDSCAPS_SYSTEMMEMORY)
{
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = w;
    desc.height = h;
    desc.caps = caps;
    DisplaySurface* surface = nullptr;
    EXPECT_EQ(DisplaySurface::Create(desc, format, &surface), DD_OK);
    return surface;
}

// Lets a unique_ptr hand the surface back through its reference count instead of deleting it.
struct Releaser {
    void operator()(DisplaySurface* s) const { s->Release(); }
};
using SurfacePtr = std::unique_ptr<DisplaySurface, Releaser>;

TEST(DisplaySurface, LockDescribesTheLayoutAndDoesNotNest)
{
    const SurfacePixelFormat formats[] = {SurfacePixelFormat::X8R8G8B8(), SurfacePixelFormat::X8B8G8R8(),
                                          SurfacePixelFormat::R5G6B5(), SurfacePixelFormat::X1R5G5B5()};
    for (const auto& format : formats) {
        SurfacePtr s(MakeSurface(5, 3, format));
        SurfaceDesc desc;
        ASSERT_EQ(s->Lock(&desc, DDLOCK_WAIT), DD_OK);
        EXPECT_NE(desc.bits, nullptr);
        EXPECT_EQ(desc.width, 5u);
        EXPECT_EQ(desc.height, 3u);
        // The pitch must hold a full row and be a multiple of four. For example, 5 pixels of
        // R5G6B5 take 10 bytes, so the modulo check below then needs a pitch of at least 12.
        EXPECT_GE(desc.pitch, int32_t(5 * format.bitCount / 8));
        EXPECT_EQ(desc.pitch % 4, 0);
        EXPECT_EQ(desc.format, format);
        // A second Lock while the first is held is refused, and after one Unlock a second Unlock
        // reports that nothing is locked.
        EXPECT_EQ(s->Lock(&desc, DDLOCK_WAIT), DDERR_SURFACEBUSY);
        EXPECT_EQ(s->Unlock(), DD_OK);
        EXPECT_EQ(s->Unlock(), DDERR_NOTLOCKED);
    }
}

// A new surface is black, small or screen-sized (whose memory is put on
// large pages where the system has them), and keeps what is written.
TEST(DisplaySurface, NewSurfacesAreBlackAndKeepTheirPixels)
{
    for (const auto& [w, h] : {std::pair{3, 2}, std::pair{1024, 768}, std::pair{1600, 1200}}) {
        SurfacePtr s(MakeSurface(w, h, SurfacePixelFormat::X8R8G8B8()));
        SurfaceDesc desc;
        ASSERT_EQ(s->Lock(&desc, DDLOCK_WAIT), DD_OK);
        auto* bytes = static_cast<uint8_t*>(desc.bits);
        // Pitch times height also covers the padding at the end of each row, so that padding must
        // be black too.
        const size_t size = size_t(desc.pitch) * size_t(h);
        EXPECT_TRUE(std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; })) << w << "x" << h;
        // The byte i*7+1 wraps at 256 (i=37 gives 4), and neighbouring bytes always differ, so a
        // shifted or partly lost copy is caught.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 7 + 1);
        EXPECT_EQ(s->Unlock(), DD_OK);
        // Takes the pointer afresh from the new Lock rather than reusing the old one.
        ASSERT_EQ(s->Lock(&desc, DDLOCK_WAIT), DD_OK);
        bytes = static_cast<uint8_t*>(desc.bits);
        size_t wrong = 0;
        for (size_t i = 0; i < size; ++i)
            wrong += bytes[i] != uint8_t(i * 7 + 1);
        EXPECT_EQ(wrong, 0u) << w << "x" << h;
        EXPECT_EQ(s->Unlock(), DD_OK);
    }
}

TEST(DisplaySurface, InjectedFailuresAndBadDescriptions)
{
    DisplaySurface* s = nullptr;
    SurfaceDesc desc;
    desc.flags = DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = 4;
    desc.height = 4;
    // With failCreate set to 1, the next Create is expected to fail with OUTOFVIDEOMEMORY and to
    // leave s null.
    GetSurfaceFaults().failCreate = 1;
    EXPECT_EQ(DisplaySurface::Create(desc, SurfacePixelFormat::R5G6B5(), &s), DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(s, nullptr);
    // Eight bits per pixel with no masks is not a format a surface accepts.
    SurfacePixelFormat eightBit{8, 0, 0, 0, 0};
    EXPECT_EQ(DisplaySurface::Create(desc, eightBit, &s), DDERR_INVALIDPIXELFORMAT);
    desc.width = 0;
    EXPECT_EQ(DisplaySurface::Create(desc, SurfacePixelFormat::R5G6B5(), &s), DDERR_INVALIDPARAMS);
    desc.width = 1u << 30; // far too large: refused, never allocated
    EXPECT_EQ(DisplaySurface::Create(desc, SurfacePixelFormat::X8R8G8B8(), &s), DDERR_OUTOFMEMORY);

    SurfacePtr ok(MakeSurface(2, 2));
    // One injected lock fault: the first Lock reports SURFACELOST and the very next one succeeds.
    GetSurfaceFaults().failLock = 1;
    SurfaceDesc lockDesc;
    EXPECT_EQ(ok->Lock(&lockDesc, DDLOCK_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(ok->Lock(&lockDesc, DDLOCK_WAIT), DD_OK);
    ok->Unlock();
}

TEST(DisplaySurface, ReferenceCounting)
{
    DisplaySurface* s = MakeSurface(1, 1);
    // MakeSurface hands back a count of one, so the first AddRef gives 2.
    EXPECT_EQ(s->AddRef(), 2u);
    EXPECT_EQ(s->Release(), 1u);
    EXPECT_EQ(s->Release(), 0u); // freed; the sanitizer build checks nothing leaks
}

TEST(DisplaySurface, BltStretchesByNearestPixelAndHonoursTheKey)
{
    SurfacePtr src(MakeSurface(2, 2, SurfacePixelFormat::R5G6B5()));
    src->SetPixelAt(0, 0, 0x1111);
    src->SetPixelAt(1, 0, 0xF81F); // key
    src->SetPixelAt(0, 1, 0x3333);
    src->SetPixelAt(1, 1, 0x4444);
    SurfacePtr dst(MakeSurface(6, 4, SurfacePixelFormat::R5G6B5()));
    // Rectangles are left, top, right, bottom with the far edges excluded. This one is 4x4, so
    // each pixel of the 2x2 source covers 2x2 destination pixels: columns 1–2 take source column 0
    // and columns 3–4 take source column 1.
    SurfaceRect where{1, 0, 5, 4};
    ASSERT_EQ(dst->Blt(&where, src.get(), nullptr, DDBLT_WAIT), DD_OK);
    EXPECT_EQ(dst->PixelAt(0, 0), 0u);
    EXPECT_EQ(dst->PixelAt(1, 0), 0x1111u);
    EXPECT_EQ(dst->PixelAt(2, 1), 0x1111u);
    // No key is set yet, so the key value is copied like any other pixel.
    EXPECT_EQ(dst->PixelAt(3, 0), 0xF81Fu);
    EXPECT_EQ(dst->PixelAt(4, 3), 0x4444u);
    EXPECT_EQ(dst->PixelAt(5, 3), 0u);

    SurfaceColorKey key{0xF81F, 0xF81F};
    src->SetColorKey(DDCKEY_SRCBLT, &key);
    SurfaceRect fill{0, 0, 6, 4};
    // Fills with a non-black value so that a pixel skipped by the key is told apart from one never
    // touched.
    dst->Blt(&fill, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, 0x0101);
    ASSERT_EQ(dst->Blt(&where, src.get(), nullptr, DDBLT_WAIT | DDBLT_KEYSRC), DD_OK);
    EXPECT_EQ(dst->PixelAt(3, 0), 0x0101u); // keyed pixel left alone
    EXPECT_EQ(dst->PixelAt(1, 0), 0x1111u);
}

// Random blits, stretched or not, keyed or not, in both pixel widths,
// against the nearest-pixel rule applied pixel by pixel.
TEST(DisplaySurface, BltMatchesNearestPixelRuleOverRandomCases)
{
    // A fixed seed makes every failing case number repeatable.
    std::mt19937 rng(21);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int n = 0; n < 300; ++n) {
        const SurfacePixelFormat format = n % 2 ? SurfacePixelFormat::R5G6B5() : SurfacePixelFormat::X8R8G8B8();
        // Random values are cut to the pixel width so that reading them back through PixelAt
        // compares equal.
        const uint32_t valueMask = format.bitCount == 32 ? 0xFFFFFFFFu : 0xFFFFu;
        const int sw = pick(1, 24), sh = pick(1, 12), dw = pick(1, 40), dh = pick(1, 16);
        SurfacePtr src(MakeSurface(sw, sh, format));
        SurfacePtr dst(MakeSurface(dw, dh, format));
        // Few distinct values, so that the key range catches some.
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                src->SetPixelAt(x, y, uint32_t(pick(0, 7)) * 0x01010101u & valueMask);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                dst->SetPixelAt(x, y, uint32_t(rng()) & valueMask);
        // The source rectangle is never empty and always lies inside the source.
        const int sl = pick(0, sw - 1), st = pick(0, sh - 1);
        const SurfaceRect from{sl, st, pick(sl + 1, sw), pick(st + 1, sh)};
        const int dl = pick(0, dw - 1), dt = pick(0, dh - 1);
        // Every third case copies unstretched, cut to fit the destination; the others stretch or
        // shrink to a random size.
        const SurfaceRect to = n % 3 == 0 ? SurfaceRect{dl, dt, std::min(dw, dl + from.right - from.left),
                                                        std::min(dh, dt + from.bottom - from.top)}
                                          : SurfaceRect{dl, dt, pick(dl + 1, dw), pick(dt + 1, dh)};
        const bool keyed = pick(0, 1);
        const uint32_t low = uint32_t(pick(0, 3)) * 0x01010101u & valueMask;
        // The key is an inclusive range one to three steps wide. For example, low 0x0101 plus two
        // steps gives high 0x0303 on a 16-bit surface.
        const SurfaceColorKey key{low, (low + uint32_t(pick(0, 2)) * 0x01010101u) & valueMask};
        src->SetColorKey(DDCKEY_SRCBLT, &key);

        // The expected result starts as the destination's own pixels, since everything outside the
        // target rectangle must stay untouched.
        std::vector<uint32_t> want(size_t(dw) * dh);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                want[size_t(y) * dw + x] = dst->PixelAt(x, y);
        const int tw = to.right - to.left, th = to.bottom - to.top;
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                // Nearest pixel by integer division: 3 source columns onto 5 give columns 0, 0, 1,
                // 1, 2.
                const uint32_t v = src->PixelAt(from.left + x * (from.right - from.left) / tw,
                                                from.top + y * (from.bottom - from.top) / th);
                // A keyed pixel is skipped when it lies between low and high, both ends included.
                if (!keyed || v < key.low || v > key.high)
                    want[size_t(to.top + y) * dw + to.left + x] = v;
            }
        ASSERT_EQ(dst->Blt(&to, src.get(), &from, DDBLT_WAIT | (keyed ? uint32_t(DDBLT_KEYSRC) : 0u)), DD_OK);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                ASSERT_EQ(dst->PixelAt(x, y), want[size_t(y) * dw + x]) << "case " << n << " at " << x << "," << y;
    }
}

TEST(DisplaySurface, BltRefusesRectanglesOutsideAndBusySurfaces)
{
    SurfacePtr a(MakeSurface(4, 4));
    SurfacePtr b(MakeSurface(4, 4));
    // In order: a negative left, a right edge of 5 past a width of 4, an empty width, and a right
    // edge left of the left edge. Each is checked both as the destination and as the source
    // rectangle.
    const SurfaceRect bad[] = {{-1, 0, 2, 2}, {0, 0, 5, 4}, {2, 2, 2, 3}, {3, 1, 1, 3}};
    for (const SurfaceRect& r : bad) {
        EXPECT_EQ(a->Blt(&r, b.get(), nullptr, DDBLT_WAIT), DDERR_INVALIDRECT);
        EXPECT_EQ(a->Blt(nullptr, b.get(), &r, DDBLT_WAIT), DDERR_INVALIDRECT);
    }
    SurfacePtr other(MakeSurface(4, 4, SurfacePixelFormat::R5G6B5()));
    // Surfaces of different pixel formats are not blitted between.
    EXPECT_EQ(a->Blt(nullptr, other.get(), nullptr, DDBLT_WAIT), DDERR_INVALIDPIXELFORMAT);
    // A key blit from a surface that has no source key set is refused.
    EXPECT_EQ(a->Blt(nullptr, b.get(), nullptr, DDBLT_KEYSRC), DDERR_NOCOLORKEY);
    SurfaceDesc desc;
    b->Lock(&desc, DDLOCK_WAIT);
    // A locked source is busy even when it is only read.
    EXPECT_EQ(a->Blt(nullptr, b.get(), nullptr, DDBLT_WAIT), DDERR_SURFACEBUSY);
    b->Unlock();
}

TEST(DisplaySurface, OverlappingBltOntoItselfReadsTheOldPixels)
{
    SurfacePtr s(MakeSurface(4, 1));
    for (uint32_t x = 0; x < 4; ++x)
        s->SetPixelAt(x, 0, x + 1);
    // The destination lies one pixel to the right of the source on the same row. Reading old
    // pixels gives 1,1,2,3, whereas copying in place from the left would spread the first pixel
    // and give 1,1,1,1.
    SurfaceRect from{0, 0, 3, 1}, to{1, 0, 4, 1};
    ASSERT_EQ(s->Blt(&to, s.get(), &from, DDBLT_WAIT), DD_OK);
    EXPECT_EQ(s->PixelAt(0, 0), 1u);
    EXPECT_EQ(s->PixelAt(1, 0), 1u);
    EXPECT_EQ(s->PixelAt(2, 0), 2u);
    EXPECT_EQ(s->PixelAt(3, 0), 3u);
}

TEST(DisplaySurface, TextGoesInsideTheClipAndNotWhileLocked)
{
    SystemFontRequest request;
    request.face = "DejaVu Sans";
    auto font = SystemFont::Create(request);
    SurfacePtr s(MakeSurface(64, 24));
    SurfaceDesc desc;
    s->Lock(&desc, DDLOCK_WAIT);
    // Text is refused while the surface is locked, before any font work.
    EXPECT_EQ(s->DrawText(*font, u"Hi", 0xFFFFFFFF, 0, 0, {0, 0, 64, 24}), DDERR_SURFACEBUSY);
    s->Unlock();
    // One injected text fault makes the next DrawText fail with CANTCREATEDC; the DrawText after
    // it succeeds.
    GetSurfaceFaults().failText = 1;
    EXPECT_EQ(s->DrawText(*font, u"Hi", 0xFFFFFFFF, 0, 0, {0, 0, 64, 24}), DDERR_CANTCREATEDC);
    // Four wide letters are clipped to the left 20 columns.
    ASSERT_EQ(s->DrawText(*font, u"WWWW", 0xFFFFFFFF, 0, 0, {0, 0, 20, 24}), DD_OK);
    bool any = false;
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // Nothing may land right of the clip, while 'any' proves that something was drawn
            // inside it.
            if (x >= 20) {
                ASSERT_EQ(s->PixelAt(x, y), 0u);
            }
            any |= s->PixelAt(x, y) != 0;
        }
    EXPECT_TRUE(any);
}

} // namespace
} // namespace Quib

namespace Quib {
namespace {

// Records what a surface tells its mirror.
struct RecordingMirror : SurfaceMirror {
    // Stores each call as text so that a whole sequence compares with a single EXPECT_EQ.
    void BringToMemory(const DisplaySurface&, uint8_t*, const SurfaceRect* rect) override
    {
        calls.push_back("bring " + Text(rect));
    }
    void MemoryChanged(const DisplaySurface&, const SurfaceRect* rect) override
    {
        calls.push_back("changed " + Text(rect));
    }
    // A null rectangle, meaning the whole surface, is written as "all".
    static std::string Text(const SurfaceRect* r)
    {
        return r ? std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
                       std::to_string(r->bottom)
                 : "all";
    }
    std::vector<std::string> calls;
};

TEST(DisplaySurface, TellsItsMirrorBeforeReadsAndAfterWrites)
{
    SurfacePtr s(MakeSurface(8, 6)), other(MakeSurface(8, 6));
    RecordingMirror mirror;
    s->SetMirror(&mirror);
    using Calls = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void()> act;
        Calls want;
    };
    const SurfaceRect part{1, 2, 4, 5};
    // A write is announced by a bring and then a changed for the same area. A read-only lock, a
    // blit out of the surface, PixelAt and Bits only bring. A blit onto itself brings the source
    // area, then the target area, and marks only the target. SetPixelAt marks the single pixel
    // 2,3,3,4. A null target rectangle is named as the full 0,0,8,6 rather than "all".
    const Case cases[] = {
        {"lock to write",
         [&] {
             SurfaceDesc d;
             s->Lock(&d, DDLOCK_WAIT);
             s->Unlock();
         },
         {"bring all", "changed all"}},
        {"lock to read",
         [&] {
             SurfaceDesc d;
             s->Lock(&d, DDLOCK_WAIT | DDLOCK_READONLY);
             s->Unlock();
         },
         {"bring all"}},
        {"fill",
         [&] { s->Blt(&part, nullptr, nullptr, DDBLT_COLORFILL, 1); },
         {"bring 1,2,4,5", "changed 1,2,4,5"}},
        {"blit into it",
         [&] { s->Blt(&part, other.get(), &part, DDBLT_WAIT); },
         {"bring 1,2,4,5", "changed 1,2,4,5"}},
        {"blit out of it", [&] { other->Blt(&part, s.get(), &part, DDBLT_WAIT); }, {"bring 1,2,4,5"}},
        {"blit onto itself",
         [&] {
             const SurfaceRect to{4, 0, 7, 3};
             s->Blt(&to, s.get(), &part, DDBLT_WAIT);
         },
         {"bring 1,2,4,5", "bring 4,0,7,3", "changed 4,0,7,3"}},
        {"read a pixel", [&] { s->PixelAt(2, 2); }, {"bring all"}},
        {"write a pixel", [&] { s->SetPixelAt(2, 3, 7); }, {"bring all", "changed 2,3,3,4"}},
        {"the pixels", [&] { s->Bits(); }, {"bring all"}},
        {"stretched over all of it",
         [&] { s->Blt(nullptr, other.get(), &part, DDBLT_WAIT); },
         {"bring 0,0,8,6", "changed 0,0,8,6"}},
    };
    for (const Case& c : cases) {
        // Cleared before each case so that only that case's own calls are compared.
        mirror.calls.clear();
        c.act();
        EXPECT_EQ(mirror.calls, c.want) << c.name;
    }
    // Nothing is told once the mirror is gone.
    s->SetMirror(nullptr);
    mirror.calls.clear();
    // The fill would be announced if a mirror were still set, so an empty list shows that
    // SetMirror(nullptr) stops the calls.
    s->Blt(&part, nullptr, nullptr, DDBLT_COLORFILL, 1);
    EXPECT_TRUE(mirror.calls.empty());
}

} // namespace
} // namespace Quib
