/*
 * Keeps a picture in memory in several interchangeable forms and converts between them on demand.
 * The bits are the editable form: width * height 0xAARRGGBB words plus a trailing guard word.
 * TryPalettize can replace the bits with a palette and index bytes, and GetDisplayFormatPixels
 * adds a display-layout copy; when that copy is the only form left, Pixels rebuilds the bits from
 * it. Each edit goes through NotePixelsEdited, which drops the display copy and both run tables
 * and marks the transparency flags stale; ApplyBitsChange rescans lazily before the flags are
 * used. An image with a registry sits in its image set, changed only under the registry lock, from
 * construction to destruction.
 */
#include "framework/graphics/MemoryImage.h"

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/ImageDisplay.h"
#include "framework/graphics/TextureData.h"
#include "framework/graphics/loops/PixelLoops.h"
#include "platform/LargePages.h"
#include "platform/MessageSink.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <type_traits>

namespace Quib {

namespace {

// Allocates without throwing, so a huge size gives null instead of an exception; a negative count,
// such as the -1 from ImagePixelCount, also gives null.
template <typename T>
std::unique_ptr<T[]> Allocate(int64_t count)
{
    if (count < 0)
        return nullptr;
    std::unique_ptr<T[]> words(new (std::nothrow) T[static_cast<size_t>(count)]);
    if (words)
        AdviseLargePages(words.get(), static_cast<size_t>(count) * sizeof(T));
    return words;
}

void ReportTooLarge(const char* what, int64_t w, int64_t h)
{
    OutputDebugString(std::string("MemoryImage::") + what + ": no room for a picture of " + std::to_string(w) +
                      " x " + std::to_string(h) + "\n");
}

// Writes the run table of a width x height picture: each byte is the length
// (capped at 255) of the run of pixels of one class from it to the right
// within its row. classOf(i) gives the class of pixel i. Each row is walked
// from its right end, where every run is one pixel longer than the run
// after it.
template <typename ClassOf>
void FillRunTable(uint8_t* table, int width, int height, ClassOf classOf)
{
    // A one-pixel-wide picture has only runs of length 1, so every byte is 1 and no class is asked
    // for.
    if (width == 1) {
        std::memset(table, 1, static_cast<size_t>(height));
        return;
    }
    // Example: classes 2 2 0 in a row, walked from the right, give runs 1, 1 (the class changes),
    // then 2, so the row of the table reads 2 1 1. The width > 0 test skips all rows of an empty
    // picture.
    for (int y = 0; y < height && width > 0; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        int cls = classOf(row + width - 1);
        int run = 0;
        for (int x = width - 1; x >= 0; --x) {
            const int c = classOf(row + x);
            run = c == cls ? run + 1 : 1;
            cls = c;
            // The clamp means a byte can understate a run longer than 255 but never overstate it.
            table[row + x] = static_cast<uint8_t>(std::min(run, 255));
        }
    }
}

// 0 transparent, 1 translucent, 2 opaque; without a branch.
int AlphaClass(uint32_t alpha)
{
    // Example: alpha 0 gives 0 + 0 = 0, alpha 128 gives 1 + 0 = 1, and alpha 255 gives 1 + 1 = 2.
    return int(alpha != 0) + int(alpha == 255);
}

} // namespace

int64_t ImagePixelCount(int64_t w, int64_t h)
{
    if (w < 0 || h < 0)
        return -1;
    // Dividing instead of multiplying keeps the test free of overflow. For w = 32768 the limit is
    // 2^28 / 32768 = 8192 rows, so h = 16384 gives -1. A zero side gives 0 pixels.
    if (w != 0 && h > kMaxImagePixels / w)
        return -1;
    return w * h;
}

MemoryImage::MemoryImage(ImageRegistry* owner) : app(owner)
{
    RegisterWithOwner();
}

MemoryImage::MemoryImage() : MemoryImage(DefaultImageRegistry()) {}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), changeCount(other.changeCount), textureFlags(other.textureFlags),
      paletteCount(other.paletteCount), forced(other.forced), hasTrans(other.hasTrans),
      hasAlpha(other.hasAlpha), isVolatile(other.isVolatile), purgeBits(other.purgeBits),
      wantPalette(other.wantPalette), nativeLayout(other.nativeLayout), bitsChanged(other.bitsChanged),
      app(other.app)
{
    // A size that ImagePixelCount rejects leaves the copy with no pixel forms at all.
    int64_t n = PixelCount();
    if (n >= 0) {
        auto copy = [](auto& to, const auto& from, int64_t count) {
            if (!from)
                return;
            to = Allocate<std::remove_reference_t<decltype(to[0])>>(count);
            if (to)
                std::copy(from.get(), from.get() + count, to.get());
        };
        // The bits are copied together with their guard word (n + 1). In palette form the display
        // copy has 256 words, matching GetDisplayFormatPixels. A failed allocation leaves that
        // form null in the copy.
        copy(bits, other.bits, n + 1);
        copy(palette, other.palette, 256);
        copy(paletteIndices, other.paletteIndices, n);
        copy(nativeAlpha, other.nativeAlpha, other.palette ? 256 : n);
        copy(rlAlpha, other.rlAlpha, n);
        copy(rlAdditive, other.rlAdditive, n);
        // With neither bits nor a palette the other image holds its picture
        // in its display copy or on a surface: the copy gets it as bits.
        if (!other.bits && !other.palette) {
            bits = Allocate<uint32_t>(n + 1);
            if (bits && other.ReadPictureInto(bits.get()))
                bits[n] = kImageGuardWord;
            else
                bits.reset();
        }
    }
    RegisterWithOwner();
}

MemoryImage::~MemoryImage()
{
    // The set is changed only under the registry lock, as in RegisterWithOwner.
    if (app) {
        std::lock_guard lock(app->ImageSetLock());
        app->imageSet.erase(this);
    }
    ReleaseTextures();
}

void MemoryImage::RegisterWithOwner()
{
    if (!app)
        return;
    std::lock_guard lock(app->ImageSetLock());
    app->imageSet.insert(this);
}

int64_t MemoryImage::PixelCount() const
{
    return ImagePixelCount(width, height);
}

ImageDisplay* MemoryImage::AppDisplay() const
{
    return app ? app->Display() : nullptr;
}

uint32_t MemoryImage::GetPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    uint32_t* p = Pixels();
    // Pixels may build the bits from another form, dropping the palette form; it returns null only
    // when the picture cannot be held.
    return p ? p[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] : 0;
}

void MemoryImage::DecodeOtherForm(uint32_t* out) const
{
    // Order of precedence: the palette, then the display copy converted back from its recorded
    // layout, then a read-back from the textures. When none of these works, the output is
    // zero-filled.
    size_t n = static_cast<size_t>(PixelCount());
    if (palette && paletteIndices) {
        for (size_t i = 0; i < n; ++i)
            out[i] = palette[paletteIndices[i]];
    } else if (nativeAlpha) {
        FromDisplayCopyPixels(nativeAlpha.get(), out, n, nativeLayout);
    } else if (!textureData || !textureData->ReadPixelsBack(*this, out)) {
        std::fill(out, out + n, 0u);
    }
}

bool MemoryImage::ReadPictureInto(uint32_t* out) const
{
    // ReadPictureInto is const and writes only into out, so the copy constructor can read the
    // other image without changing its forms.
    if (bits)
        std::copy(bits.get(), bits.get() + PixelCount(), out);
    else
        DecodeOtherForm(out);
    return true;
}

uint32_t* MemoryImage::Pixels()
{
    if (bits)
        return bits.get();
    // Example: a 10 x 10 picture gets 101 words, and the last one holds the guard word.
    int64_t n = PixelCount();
    if (n >= 0)
        bits = Allocate<uint32_t>(n + 1);
    if (!bits) {
        ReportTooLarge("Pixels", width, height);
        return nullptr;
    }
    bits[n] = kImageGuardWord;
    DecodeOtherForm(bits.get());
    // The palette and its indices go together, keeping palette form all-or-nothing, and
    // paletteCount returns to 0.
    if (palette) {
        // A display copy made from the palette no longer fits the pixels.
        paletteIndices.reset();
        palette.reset();
        paletteCount = 0;
        nativeAlpha.reset();
    }
    return bits.get();
}

uint32_t* MemoryImage::GetDisplayFormatPixels(ImageDisplay* display)
{
    // This test comes before the display check, so a cached copy is returned even when display is
    // null.
    if (nativeAlpha)
        return nativeAlpha.get();
    if (!display)
        return nullptr;
    ApplyBitsChange();
    const uint32_t* source;
    int64_t n;
    // In palette form only the 256 entries are converted; pixels are then found through
    // paletteIndices, as GetAdditiveRunTable does.
    if (palette) {
        source = palette.get();
        n = 256;
    } else {
        source = Pixels();
        n = PixelCount();
    }
    if (!source)
        return nullptr;
    auto copy = Allocate<uint32_t>(n);
    if (!copy) {
        ReportTooLarge("GetDisplayFormatPixels", width, height);
        return nullptr;
    }
    ToDisplayCopyPixels(source, copy.get(), static_cast<size_t>(n), display->layout);
    // Assigning through DisplayCopyWords also drops any 16-bit copy made from an earlier display
    // copy.
    nativeAlpha = std::move(copy);
    nativeLayout = display->layout;
    return nativeAlpha.get();
}

const uint16_t* MemoryImage::GetDisplayFormatPixels16(ImageDisplay* display)
{
    const uint32_t* words = GetDisplayFormatPixels(display);
    // A palette-form copy holds 256 palette words, not pixels, so it has no per-pixel 16-bit form.
    if (!words || palette || nativeLayout.bitCount != 16)
        return nullptr;
    if (!nativeAlpha.narrow) {
        auto narrow = Allocate<uint16_t>(PixelCount());
        if (!narrow)
            return nullptr;
        const auto narrowRow = ActiveLoops().narrowRow;
        for (int y = 0; y < height; ++y)
            narrowRow(narrow.get() + size_t(y) * size_t(width), words + size_t(y) * size_t(width), width);
        nativeAlpha.narrow = std::move(narrow);
    }
    return nativeAlpha.narrow.get();
}

uint8_t* MemoryImage::GetAlphaRunTable()
{
    ApplyBitsChange();
    if (rlAlpha)
        return rlAlpha.get();
    int64_t n = PixelCount();
    auto table = Allocate<uint8_t>(n);
    if (!table) {
        ReportTooLarge("GetAlphaRunTable", width, height);
        return nullptr;
    }
    if (width == 1) {
        FillRunTable(table.get(), width, height, [](size_t) { return 0; });
    } else if (palette) {
        const uint32_t* pal = palette.get();
        const uint8_t* idx = paletteIndices.get();
        FillRunTable(table.get(), width, height, [=](size_t i) { return AlphaClass(pal[idx[i]] >> 24); });
    } else if (nativeAlpha) {
        const uint32_t* words = nativeAlpha.get();
        FillRunTable(table.get(), width, height, [=](size_t i) { return AlphaClass(words[i] >> 24); });
    } else {
        const uint32_t* words = Pixels();
        if (!words)
            return nullptr;
        FillRunTable(table.get(), width, height, [=](size_t i) { return AlphaClass(words[i] >> 24); });
    }
    rlAlpha = std::move(table);
    return rlAlpha.get();
}

uint8_t* MemoryImage::GetAdditiveRunTable(ImageDisplay* display)
{
    if (rlAdditive)
        return rlAdditive.get();
    const uint32_t* words = GetDisplayFormatPixels(display);
    if (!words)
        return nullptr;
    int64_t n = PixelCount();
    auto table = Allocate<uint8_t>(n);
    if (!table) {
        ReportTooLarge("GetAdditiveRunTable", width, height);
        return nullptr;
    }
    // In palette form, words holds the 256 converted entries, so each pixel is reached through its
    // index. A pixel is in class 1 when its low 24 bits are non-zero, whatever its alpha.
    if (palette) {
        const uint8_t* idx = paletteIndices.get();
        FillRunTable(table.get(), width, height, [=](size_t i) { return (words[idx[i]] & 0xFFFFFF) != 0; });
    } else {
        FillRunTable(table.get(), width, height, [=](size_t i) { return (words[i] & 0xFFFFFF) != 0; });
    }
    rlAdditive = std::move(table);
    return rlAdditive.get();
}

void MemoryImage::NotePixelsEdited()
{
    // changeCount grows with each edit. The flags are only marked stale here; ApplyBitsChange
    // rescans them.
    ++changeCount;
    bitsChanged = true;
    nativeAlpha.reset();
    rlAlpha.reset();
    rlAdditive.reset();
}

void MemoryImage::ApplyBitsChange()
{
    // Forced flags stay as ForceTransparencyFlags set them, and bitsChanged stays set in that
    // case.
    if (!bitsChanged || forced)
        return;
    hasAlpha = false;
    auto scan = [this](const uint32_t* words, int64_t n) {
        hasTrans = false;
        // Branch-free blocks (the compiler widens them), stopping once both
        // kinds are seen.
        constexpr int64_t kBlock = 1024;
        // Once both flags are true, no later block can change them, so the loop stops there.
        for (int64_t start = 0; start < n && !(hasTrans && hasAlpha); start += kBlock) {
            const int64_t end = std::min(n, start + kBlock);
            uint32_t clear = 0, partial = 0;
            for (int64_t i = start; i < end; ++i) {
                const uint32_t a = words[i] >> 24;
                clear |= uint32_t(a == 0);
                // For alpha 0, a - 1 wraps to 0xFFFFFFFF; for alpha 255 it is 254. So the test is
                // true exactly for alpha 1 to 254.
                partial |= uint32_t(a - 1u < 254u);
            }
            hasTrans = hasTrans || clear != 0;
            hasAlpha = hasAlpha || partial != 0;
        }
    };
    if (bits)
        scan(bits.get(), PixelCount());
    else if (palette)
        scan(palette.get(), paletteCount); // only the entries the builder wrote
    else
        hasTrans = true;
    bitsChanged = false;
}

void MemoryImage::ReleaseBits()
{
    // purgeBits is remembered so that ReapplyStorageOptions releases the bits again later.
    purgeBits = true;
    ImageDisplay* display = AppDisplay();
    // Only textures that hold the current picture stand in for the bits.
    const bool texturesHoldPicture = textureData && textureData->HoldsPicture(*this);
    // On a 3D display the bits go only when textures hold the picture; otherwise they stay.
    if (display && display->is3D) {
        if (texturesHoldPicture)
            bits.reset();
    } else if (bits || paletteIndices) {
        // The display copy must hold the picture before the bits go; with
        // no display to make it for, the bits stay.
        if (GetDisplayFormatPixels(display))
            bits.reset();
    }
    // The palette form is dropped only when textures replace it. The display copy goes with it,
    // since in palette form it holds converted palette entries.
    if (texturesHoldPicture && palette) {
        paletteIndices.reset();
        palette.reset();
        paletteCount = 0;
        nativeAlpha.reset();
    }
}

void MemoryImage::ReleaseSoftwareCaches()
{
    // The display copy may be the last form of the picture: rebuild the
    // bits first, and keep it when they cannot be made.
    if (!bits && !paletteIndices && !Pixels())
        return;
    nativeAlpha.reset();
    rlAdditive.reset();
    rlAlpha.reset();
}

void MemoryImage::ReleaseTextures()
{
    if (textureData && textureData->owner)
        textureData->owner->ForgetImageTextures(this);
}

void MemoryImage::ReleaseCaches()
{
    ReleaseSoftwareCaches();
    ReleaseTextures();
}

void MemoryImage::ReapplyStorageOptions()
{
    // Palettizing runs first: TryPalettize reads the bits through Pixels and drops them itself
    // when it succeeds.
    if (wantPalette)
        TryPalettize();
    if (purgeBits)
        ReleaseBits();
}

void MemoryImage::ReleaseDisplayCopy()
{
    if (!bits && !paletteIndices && !Pixels())
        return;
    // Unlike ReleaseSoftwareCaches, this keeps the alpha run table; the additive table is built
    // from the display copy and goes with it.
    nativeAlpha.reset();
    rlAdditive.reset();
}

void MemoryImage::ZeroPixels()
{
    uint32_t* p = Pixels();
    if (!p)
        return;
    std::fill(p, p + PixelCount(), 0u);
    NotePixelsEdited();
}

void MemoryImage::AssignPixels(const uint32_t* words, int w, int h, bool applyNow)
{
    // Words that already are the bits are left as they are, and no change is noted.
    if (words && words == bits.get())
        return;
    int64_t n = ImagePixelCount(w, h);
    // A null source is accepted only for an empty picture; a 0 x 0 assignment still allocates one
    // word for the guard.
    if (n < 0 || (!words && n > 0)) {
        ReportTooLarge("AssignPixels", w, h);
        return;
    }
    // At the same size with existing bits, the block is overwritten in place instead of
    // reallocated.
    if (w != width || h != height || !bits) {
        auto fresh = Allocate<uint32_t>(n + 1);
        if (!fresh) {
            ReportTooLarge("AssignPixels", w, h);
            return;
        }
        bits = std::move(fresh);
        width = w;
        height = h;
    }
    if (n > 0)
        std::memcpy(bits.get(), words, static_cast<size_t>(n) * sizeof(uint32_t));
    TakeNewBits(n, applyNow);
}

void MemoryImage::AdoptPixels(std::unique_ptr<uint32_t[]> words, int w, int h, bool applyNow)
{
    const int64_t n = ImagePixelCount(w, h);
    // The block must hold n + 1 words, because TakeNewBits writes the guard at index n.
    if (n < 0 || !words) {
        ReportTooLarge("AdoptPixels", w, h);
        return;
    }
    bits = std::move(words);
    width = w;
    height = h;
    TakeNewBits(n, applyNow);
}

void MemoryImage::TakeNewBits(int64_t n, bool applyNow)
{
    // The new bits replace the palette form; NotePixelsEdited then drops the display copy and the
    // run tables.
    paletteIndices.reset();
    palette.reset();
    paletteCount = 0;
    bits[n] = kImageGuardWord;
    NotePixelsEdited();
    if (applyNow)
        ApplyBitsChange();
}

void MemoryImage::Resize(int w, int h)
{
    if (ImagePixelCount(w, h) < 0) {
        ReportTooLarge("Resize", w, h);
        return;
    }
    // All pixel forms go; Pixels later builds bits of the new size through DecodeOtherForm.
    bits.reset();
    paletteIndices.reset();
    palette.reset();
    paletteCount = 0;
    width = w;
    height = h;
    // The flags start pessimistic, and NotePixelsEdited marks them stale. A later ApplyBitsChange
    // that finds no form keeps hasTrans and clears hasAlpha.
    hasTrans = hasAlpha = true;
    NotePixelsEdited();
}

void MemoryImage::ForceTransparencyFlags(bool trans, bool alpha)
{
    // While forced is set, ApplyBitsChange and NoteOpaquePixels leave the flags alone, and
    // RasterFormat reads it.
    forced = true;
    hasTrans = trans;
    hasAlpha = alpha;
}

void MemoryImage::NoteOpaquePixels()
{
    if (forced)
        return;
    hasTrans = false;
    hasAlpha = false;
    // Clearing bitsChanged cancels the scan that has been pending since the last edit.
    bitsChanged = false;
}

void MemoryImage::FlagVolatile(bool v)
{
    isVolatile = v;
}

bool MemoryImage::TryPalettize()
{
    ApplyBitsChange();
    if (palette)
        return true;
    const uint32_t* words = Pixels();
    if (!words)
        return false;
    int64_t n = PixelCount();
    auto indices = Allocate<uint8_t>(n);
    // The palette is zero-filled, so entries past paletteCount read as 0.
    auto colors = std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[256]());
    if (!indices || !colors) {
        wantPalette = false;
        return false;
    }
    // The colours found so far, hashed to their index (open addressing, at
    // most half full); a pixel equal to the one before skips the lookup.
    constexpr int kSlotBits = 9;
    // 512 slots for at most 256 colours keep the table at most half full, so each probe reaches a
    // free or matching slot.
    uint32_t slotColor[1 << kSlotBits];
    int16_t slotIndex[1 << kSlotBits];
    std::fill(std::begin(slotIndex), std::end(slotIndex), int16_t(-1));
    int count = 0;
    uint32_t previous = 0;
    uint8_t previousIndex = 0;
    for (int64_t i = 0; i < n; ++i) {
        const uint32_t p = words[i];
        if (i > 0 && p == previous) {
            indices[i] = previousIndex;
            continue;
        }
        // A multiplicative hash: the top 9 bits of the 32-bit product pick the slot, and a
        // collision moves to the next slot, wrapping at 512.
        uint32_t slot = (p * 0x9E3779B1u) >> (32 - kSlotBits);
        while (slotIndex[slot] >= 0 && slotColor[slot] != p)
            slot = (slot + 1) & ((1u << kSlotBits) - 1);
        if (slotIndex[slot] < 0) {
            // A 257th distinct colour abandons palettizing and clears wantPalette so
            // ReapplyStorageOptions stops retrying; the bits are untouched.
            if (count == 256) {
                wantPalette = false;
                return false;
            }
            slotColor[slot] = p;
            slotIndex[slot] = int16_t(count);
            colors[count++] = p;
        }
        previous = p;
        previousIndex = uint8_t(slotIndex[slot]);
        indices[i] = previousIndex;
    }
    palette = std::move(colors);
    paletteIndices = std::move(indices);
    paletteCount = count;
    // The indices and palette now hold the picture, so the bits and the display copy go; Pixels
    // rebuilds the bits on demand.
    bits.reset();
    nativeAlpha.reset();
    wantPalette = true;
    return true;
}

} // namespace Quib
