/*
 * Decides whether a graphics adapter is fit for 3-D drawing and keeps that verdict in settings.
 * RunWithCache drives the run: RunTest checks video memory, looks up a cached verdict, checks the
 * card against lists, and builds a 100 x 100 test surface with a device and textures.
 * RunBlendTests then draws fixed colour patterns, reads the surface back into testImage and
 * compares pixels. WriteCache stores failureReason and warning, and Close releases everything.
 * Device and surface failures travel as TestException, thrown by LogDXError and caught by the test
 * methods, which turn them into failureReason.
 */
#include "framework/app/D3DTester.h"

#include "framework/files/PrintfFormat.h"
#include "platform/FileNames.h"
#include "platform/MessageSink.h"
#include "platform/ResultNames.h"
#include "platform/SettingsFile.h"
#include "platform/WindowSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Quib {

namespace {

// The test surface and its read-back image are 100 x 100, textures and upload tiles are 64 x 64,
// and checks look at 10 x 10 blocks.
constexpr int kTestSurfaceSide = 100;
constexpr int kTextureSide = 64;
constexpr int kBlockSide = 10;
// Threshold on the summed squared RGB differences: each channel off by 16 gives 3 x 256 = 768,
// which still passes, while any larger error fails.
constexpr int kFarDistance = 768;
// Rows and columns of the clipping test's check.
constexpr int kClipCheckSide = 62;
// Lines of the card lists are read up to this many characters.
constexpr size_t kListLineLength = 4000;

// Names of the settings values that hold the cached verdict and the conditions it was made under.
const char* const kVersion = "Test3D\\Version";
const char* const kMinVidMemory = "Test3D\\MinVidMemory";
const char* const kRecVidMemory = "Test3D\\RecVidMemory";
const char* const kDisplayGuid = "Test3D\\DisplayGUID";
const char* const kFailureReason = "Test3D\\FailureReason";
const char* const kWarning = "Test3D\\Warning";

// Converts through unsigned char, so bytes above 127 never reach tolower as negative values.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Only text is lowered, so part must already be lowercase to match.
bool Contains(const std::string& text, const char* part)
{
    return Lower(text).find(part) != std::string::npos;
}

// Also strips the newline that fgets leaves on each line.
std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// The lines of a card list, trimmed, empty ones left out; false when the
// file does not open.
bool ReadCardList(const std::string& file, std::vector<std::string>& lines)
{
    FILE* f = OpenFile(file, "r");
    if (!f)
        return false;
    char buffer[kListLineLength + 1];
    // A line longer than kListLineLength arrives in several reads, and each piece is trimmed and
    // kept as a line of its own.
    while (std::fgets(buffer, sizeof buffer, f)) {
        std::string line = Trim(buffer);
        if (!line.empty())
            lines.push_back(std::move(line));
    }
    std::fclose(f);
    return true;
}

// Where a channel's mask puts its highest bit: the shift that moves it to
// bit `top`.
uint32_t MoveChannel(uint32_t value, uint32_t mask, int top)
{
    // A zero mask means the format lacks the channel, so it reads as 0.
    if (!mask)
        return 0;
    int high = 31;
    while (!(mask & (1u << high)))
        --high;
    const uint32_t bits = value & mask;
    // Example: the R5G6B5 green mask 0x07E0 has its top bit at 10, so with top 15 the bits shift
    // left by 5 and 0x07E0 becomes 0xFC00. The low bits stay zero, so full green reads as 0xFC
    // rather than 0xFF.
    return high > top ? (bits >> (high - top)) : (bits << (top - high));
}

SurfacePixelFormat FormatForDepth(uint32_t bits)
{
    // Any depth other than 16 gets the 32-bit format, 24 included.
    return bits == 16 ? SurfacePixelFormat::R5G6B5() : SurfacePixelFormat::X8R8G8B8();
}

} // namespace

// Writes no log: a failed result becomes a TestException whose text names the call site and the
// result, and success returns quietly.
void LogDXError(HRESULT result, const std::string& where)
{
    if (Succeeded(result))
        return;
    throw D3DTester::TestException("DXError - " + where + ": " + HResultToName(result));
}

// ---------------------------------------------------------------- image

D3DTestImage::D3DTestImage()
{
    // A new image is 64 x 64 and all zero.
    Resize(kTextureSide, kTextureSide);
}

D3DTestImage::~D3DTestImage() = default;

void D3DTestImage::Resize(int newWidth, int newHeight)
{
    pixels.reset();
    width = height = 0;
    if (newWidth <= 0 || newHeight <= 0)
        return;
    // The trailing () value-initialises the pixels, so a resized image starts as transparent
    // black. A non-positive side leaves a 0 x 0 image with no pixels.
    pixels.reset(new uint32_t[size_t(newWidth) * size_t(newHeight)]());
    width = newWidth;
    height = newHeight;
}

void D3DTestImage::Fill(uint32_t argb)
{
    std::fill(pixels.get(), pixels.get() + size_t(width) * size_t(height), argb);
}

// Counts pixels in the top-left block, at most 10 x 10, whose colour is farther than kFarDistance
// from expected; alpha is ignored. uniform reports whether every pixel's RGB equals the first
// pixel's.
int D3DTestImage::CheckBlock(uint32_t expected, bool* uniform) const
{
    int far = 0;
    bool same = true;
    const int w = std::min(width, kBlockSide), h = std::min(height, kBlockSide);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = At(x, y);
            int distance = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = int((p >> shift) & 255) - int((expected >> shift) & 255);
                distance += d * d;
            }
            if (distance > kFarDistance)
                ++far;
            if ((p & 0xFFFFFF) != (At(0, 0) & 0xFFFFFF))
                same = false;
        }
    if (uniform)
        *uniform = same;
    return far;
}

// ---------------------------------------------------------------- tester

D3DTester::D3DTester() = default;

D3DTester::~D3DTester()
{
    Close();
}

void D3DTester::Close()
{
    adapter = nullptr;
    // The device lets go of the surface and the textures first.
    texture1.reset();
    texture2.reset();
    device.reset();
    if (testSurface) {
        testSurface->Release();
        testSurface = nullptr;
    }
    // Without an open key, ReadCache and WriteCache do nothing until RunTest opens one again.
    keyOpen = false;
}

void D3DTester::RunWithCache(GraphicsAdapter* adapter)
{
    // While a demo plays, no test runs and nothing is written; demoSync still gets the current
    // texts.
    if (!(demoPlaying && demoPlaying())) {
        writeCache = false;
        // writeCache is cleared first so that only RunTest's cache miss, or the branch below,
        // leads to a write.
        if (RunTest(adapter)) {
            // A software rasterizer that draws correctly still draws 3-D
            // slower than the 2-D blitters: that is the warning to give.
            if (RunBlendTests() && adapter->DrawsOnProcessor())
                warning = "Draws on the processor: " + identity.description;
        } else if (useRegistry && settings && !writeCache) {
            // Stopped before the cache lookup, or a valid entry stands.
            freshResult = !settings->HasValue(kFailureReason);
            writeCache = true;
        }
        if (writeCache)
            WriteCache();
        Close();
    }
    if (demoSync)
        demoSync(failureReason, warning, freshResult);
}

// True only when the device and both textures are ready for the pattern tests. False either with
// failureReason set, or after a cached pass, which leaves failureReason empty.
bool D3DTester::RunTest(GraphicsAdapter* testedAdapter)
{
    try {
        Close();
        driverYear = 0;
        freshResult = true;
        keyOpen = useRegistry && settings;
        if (!testedAdapter) {
            // A null adapter fails with this fixed text before any cache is read.
            failureReason = "No DirectDrawCreateEx";
            return false;
        }
        adapter = testedAdapter;
        LogDXError(testedAdapter->Identify(&identity), "GetDeviceIdentifier");

        // Video memory: the desktop's own picture plus what the adapter has.
        const ScreenMetrics screen = GetWindowSystem().Screen();
        screenBits = uint32_t(std::max(screen.bitsPerPixel, 0));
        std::string memoryWarning;
        uint64_t total = 0, free = 0;
        const HRESULT memory = testedAdapter->GetAvailableVideoMemory(&total, &free);
        if (Failed(memory)) {
            memoryWarning = StrFormat("GetAvailableVidMem failed: %s", HResultToName(memory));
        } else {
            // Example: a 32-bit 1024 x 768 desktop takes 4 x 768 x 1024 bytes, which is 3 MiB.
            // That is added to the adapter's total before shifting down to megabytes and capping
            // the result at UINT32_MAX.
            const uint64_t desktop = uint64_t(screenBits / 8) * uint64_t(std::max(screen.height, 0)) *
                                     uint64_t(std::max(screen.width, 0));
            const uint64_t megabytes = std::min<uint64_t>((desktop + total) >> 20, UINT32_MAX);
            if (megabytes < minVideoMemoryMB) {
                failureReason = "Not enough video memory.";
                // This return comes before the cache lookup, so RunWithCache still writes this
                // failure.
                return false;
            }
            if (megabytes < recVideoMemoryMB)
                memoryWarning = "Low video memory.";
        }
        // Set before ReadCache, which may replace it with the cached warning.
        warning = memoryWarning;

        if (keyOpen) {
            // Only a cached pass is taken as is. A cached failure, or no matching entry, falls
            // through to a fresh test whose outcome will be written.
            if (ReadCache())
                return false; // the cached result stands
            writeCache = true;
        }
        // What the cache held goes; the memory check's warning stays.
        failureReason.clear();
        warning = memoryWarning;

        // Must come before IsRecommendedCard, whose fallback compares driverYear.
        FindDriverYear();
        if (!IsRecommendedCard(identity.description))
            warning = "Unsupported video card: " + identity.description;

        // The test surface in the desktop's depth, and a device on it.
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = desc.height = kTestSurfaceSide;
        desc.caps = DDSCAPS_VIDEOMEMORY;
        // surfaceFormat, when set, overrides the format chosen from the desktop's depth.
        LogDXError(DisplaySurface::Create(desc, surfaceFormat ? *surfaceFormat : FormatForDepth(screenBits),
                                          &testSurface),
                   "CreateSurface (Primary)");
        testImage.Resize(kTestSurfaceSide, kTestSurfaceSide);
        LogDXError(testedAdapter->CreateDevice(kTestSurfaceSide, kTestSurfaceSide, &device), "CreateDevice");
        // A device call that reports success but yields no device is treated as an init failure.
        if (!device)
            LogDXError(D3DERR_INITFAILED, "CreateDevice");
        LogDXError(device->SetRenderTarget(testSurface), "CreateDevice");
        DeviceCaps caps;
        LogDXError(device->GetCaps(&caps), "EnumTextureFormats");

        // A8R8G8B8 is preferred. A4R4G4B4 is accepted with a warning, and when neither is offered
        // the test fails without throwing.
        if (caps.textureFormats & TEXTURE_FORMAT_A8R8G8B8) {
            textureFormat = TEXTURE_FORMAT_A8R8G8B8;
        } else {
            warning = "A8R8G8B8 texture format not supported.";
            if (!(caps.textureFormats & TEXTURE_FORMAT_A4R4G4B4)) {
                failureReason = "A4R4G4B4 and A8R8G8B8 texture formats not supported.";
                return false;
            }
            textureFormat = TEXTURE_FORMAT_A4R4G4B4;
        }
        LogDXError(device->CreateTexture(kTextureSide, kTextureSide, textureFormat, &texture1),
                   "CreateSurface (TextureSurface1)");
        LogDXError(device->CreateTexture(kTextureSide, kTextureSide, textureFormat, &texture2),
                   "CreateSurface (TextureSurfacd2)");
        return true;
    } catch (const TestException& e) {
        failureReason = e.what();
        return false;
    }
}

// Takes the year from the driver file's modification time. A bare file name is looked up under
// /usr/lib/, and an empty name or a failed stat leaves the year at 0.
void D3DTester::FindDriverYear()
{
    driverYear = 0;
    std::string path = identity.driver;
    if (path.empty())
        return;
    if (path.find('/') == std::string::npos && path.find('\\') == std::string::npos)
        path = "/usr/lib/" + path;
    struct stat info {};
    if (stat(ToSlashes(path).c_str(), &info) != 0)
        return;
    std::tm when{};
    const time_t seconds = info.st_mtime;
    if (localtime_r(&seconds, &when))
        driverYear = when.tm_year + 1900;
}

// An entry counts only when its cache version, both memory thresholds and every byte of the
// adapter GUID match the current ones; any mismatch or missing value is a miss. freshResult turns
// false only once both texts are read, and true comes back only for a cached pass.
bool D3DTester::ReadCache()
{
    freshResult = true;
    if (!keyOpen || !settings)
        return false;
    int32_t value = 0;
    if (!settings->ReadDWord(kVersion, value) || uint32_t(value) != kCacheVersion)
        return false;
    if (!settings->ReadDWord(kMinVidMemory, value) || uint32_t(value) != minVideoMemoryMB)
        return false;
    if (!settings->ReadDWord(kRecVidMemory, value) || uint32_t(value) != recVideoMemoryMB)
        return false;
    SettingsValue guid;
    if (!settings->Read(kDisplayGuid, guid) || guid.data.size() != identity.guid.size() ||
        !std::equal(guid.data.begin(), guid.data.end(), identity.guid.begin()))
        return false;
    // The texts with the length they were stored with: one that fills the
    // whole buffer has no terminator and ends there.
    const auto readText = [&](const char* name, std::string& out) {
        char buffer[kMaxCachedText];
        uint32_t type = 0, size = sizeof buffer;
        // A value stored as any type other than a string counts as a miss.
        if (!settings->ReadInto(name, type, buffer, size) || type != REG_SZ)
            return false;
        out.assign(buffer, strnlen(buffer, size));
        return true;
    };
    if (!readText(kFailureReason, failureReason) || !readText(kWarning, warning))
        return false;
    freshResult = false;
    return failureReason.empty();
}

void D3DTester::WriteCache()
{
    if (!keyOpen || !settings)
        return;
    // All of the writes below are made while batch is alive.
    SettingsFile::Batch batch(*settings);
    settings->WriteDWord(kVersion, int32_t(kCacheVersion));
    settings->WriteDWord(kMinVidMemory, int32_t(minVideoMemoryMB));
    settings->WriteDWord(kRecVidMemory, int32_t(recVideoMemoryMB));
    settings->Write(kDisplayGuid, REG_BINARY, identity.guid.data(), identity.guid.size());
    // With the terminating zero, and never longer than a read takes back.
    const auto writeText = [&](const char* name, const std::string& text) {
        // Example: if kMaxCachedText were 256, at most 255 characters plus the zero would be
        // written, which is exactly what readText's buffer holds.
        std::string stored = text.substr(0, kMaxCachedText - 1);
        settings->Write(name, REG_SZ, stored.c_str(), stored.size() + 1);
    };
    writeText(kFailureReason, failureReason);
    writeText(kWarning, warning);
}

// True when any non-empty line of the file, lowercased, occurs inside the lowercased description.
// A missing file gives false.
bool D3DTester::FileListMatches(const std::string& file, const std::string& description)
{
    std::vector<std::string> lines;
    if (!ReadCardList(file, lines))
        return false;
    const std::string card = Lower(description);
    for (const std::string& line : lines)
        if (card.find(Lower(line)) != std::string::npos)
            return true;
    return false;
}

bool D3DTester::IsRecommendedCard(const std::string& description) const
{
    // A card on the vhwb.dat list is never recommended, whatever the other checks say.
    if (FileListMatches("vhwb.dat", description))
        return false;
    std::vector<std::string> whiteList;
    // When vhw.dat opens, its list alone decides. An empty file then recommends no card.
    if (ReadCardList("vhw.dat", whiteList))
        return FileListMatches("vhw.dat", description);
    // Without a list, a driver file dated 2002 or later is enough, and so is a description naming
    // either of these makers.
    if (driverYear >= 2002 || Contains(description, "nvidia") || Contains(description, "radeon"))
        return true;
    // The trailing space keeps words that merely contain these three letters from matching.
    return Contains(description, "ati ");
}

// ---------------------------------------------------------------- patterns

struct D3DTester::BlendCase {
    // The two blend factors the case sets. destinationText is the call site reported when SetBlend
    // fails.
    BlendFactor source, destination;
    const char* destinationText;
    bool modulateAlpha;
    // Two 64 x 64 fills, drawn in order with their vertex colours, and the RGB the top-left block
    // must show afterwards.
    uint32_t image1, vertex1, image2, vertex2;
    uint32_t expected;
    // failure becomes failureReason when a pixel is too far off. notUniform is only a warning, for
    // a block that passes but varies.
    const char* failure;
    const char* notUniform;
};

void D3DTester::BeginPattern(BlendFactor source, BlendFactor destination, const char* destinationText)
{
    // The scene is opened and cleared to opaque black, so each pattern blends over a known
    // background. A failed BeginScene reports an empty call site.
    LogDXError(device->BeginScene(), "");
    LogDXError(device->Clear(0xFF000000u), "Clear");
    // One call sets both factors; it is checked under the destination's name.
    LogDXError(device->SetBlend(source, destination), destinationText);
}

// Copies the 64 x 64 tile of image at (tileX, tileY) into texture1, row by row using the locked
// pitch.
void D3DTester::UploadTile(const D3DTestImage& image, int tileX, int tileY)
{
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    LogDXError(texture1->Lock(TextureLockMode::WriteOnly, &bits, &pitch), "Lock Texture");
    const int w = std::min(kTextureSide, image.Width() - tileX), h = std::min(kTextureSide, image.Height() - tileY);
    // When the image's edge cuts the tile, the whole texture is zeroed first, so the part beyond
    // the image draws as transparent black.
    if (w < kTextureSide || h < kTextureSide)
        for (int y = 0; y < kTextureSide; ++y)
            std::memset(bits + size_t(y) * size_t(pitch), 0,
                        size_t(kTextureSide) * TextureFormatBytes(textureFormat));
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = image.Pixels() + size_t(tileY + y) * size_t(image.Width()) + size_t(tileX);
        uint8_t* row = bits + size_t(y) * size_t(pitch);
        if (textureFormat == TEXTURE_FORMAT_A8R8G8B8) {
            std::memcpy(row, in, size_t(w) * 4);
        } else {
            for (int x = 0; x < w; ++x) {
                const uint32_t p = in[x];
                // Keeps the top four bits of each channel. Example: 0x80FF0000 gives alpha 8, red
                // F, green 0 and blue 0, which is 0x8F00.
                const uint16_t t = uint16_t(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) |
                                            ((p >> 4) & 0x000F));
                std::memcpy(row + size_t(x) * 2, &t, 2);
            }
        }
    }
    LogDXError(texture1->Unlock(), "Texture Unlock");
}

void D3DTester::DrawTestImage(const D3DTestImage& image, int x, int y, uint32_t vertexColor)
{
    // The image is drawn one 64-pixel tile at a time, each uploaded into the same texture just
    // before its draw.
    for (int ty = 0; ty < image.Height(); ty += kTextureSide)
        for (int tx = 0; tx < image.Width(); tx += kTextureSide) {
            UploadTile(image, tx, ty);
            // The half-pixel shift puts texel centres on pixel centres, so each texel lands on
            // exactly one pixel.
            const float left = float(x + tx) - 0.5f, top = float(y + ty) - 0.5f;
            const float side = float(kTextureSide);
            DeviceVertex v[4];
            // Corner order top-left, bottom-left, top-right, bottom-right makes the 4-vertex strip
            // two triangles covering the square. u and v run from 0 to 1 over the full texture,
            // even for a partial tile.
            const float corners[4][4] = {{left, top, 0, 0},
                                         {left, top + side, 0, 1},
                                         {left + side, top, 1, 0},
                                         {left + side, top + side, 1, 1}};
            for (int i = 0; i < 4; ++i) {
                v[i].x = corners[i][0];
                v[i].y = corners[i][1];
                v[i].tu = corners[i][2];
                v[i].tv = corners[i][3];
                v[i].diffuse = vertexColor;
            }
            LogDXError(device->SetTexture(texture1), "SetTexture theTexture");
            LogDXError(device->DrawPrimitive(PrimitiveType::TriangleStrip, v, 4), "DrawPrimitive");
            // The texture is unbound after each draw because the next tile rewrites it.
            LogDXError(device->SetTexture(nullptr), "SetTexture NULL");
        }
}

// Converts the locked surface into opaque ARGB pixels in image, covering only the area both share.
// 24-bit screens are rejected with their own message, and any other depth outside 16 and 32 counts
// as invalid.
void D3DTester::CopySurfacePixels(const SurfaceDesc& locked, uint32_t screenBits, D3DTestImage& image)
{
    if (screenBits == 24)
        throw TestException("Can't test 24-bit mode.");
    if ((screenBits != 16 && screenBits != 32) || (locked.format.bitCount != 16 && locked.format.bitCount != 32))
        throw TestException("Invalid Color Depth");
    const SurfacePixelFormat& f = locked.format;
    const int w = std::min<int>(image.Width(), int(locked.width)),
              h = std::min<int>(image.Height(), int(locked.height));
    const auto* bits = static_cast<const uint8_t*>(locked.bits);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bits + size_t(y) * size_t(locked.pitch);
        uint32_t* out = image.Pixels() + size_t(y) * size_t(image.Width());
        for (int x = 0; x < w; ++x) {
            uint32_t p;
            if (f.bitCount == 32) {
                std::memcpy(&p, row + size_t(x) * 4, 4);
            } else {
                uint16_t q;
                std::memcpy(&q, row + size_t(x) * 2, 2);
                // A 16-bit pixel is read as two bytes and widened, so the masks apply to its low
                // 16 bits.
                p = q;
            }
            out[x] = 0xFF000000u | (MoveChannel(p, f.redMask, 23) & 0xFF0000) |
                     (MoveChannel(p, f.greenMask, 15) & 0xFF00) | (MoveChannel(p, f.blueMask, 7) & 0xFF);
        }
    }
}

void D3DTester::CopyPrimary()
{
    SurfaceDesc desc;
    // Locked read-only. The surface is unlocked on both the normal path and the failing one, and
    // any exception goes on to the caller's handler.
    LogDXError(testSurface->Lock(&desc, DDLOCK_WAIT | DDLOCK_READONLY), "CopyPrimary Lock");
    try {
        CopySurfacePixels(desc, screenBits, testImage);
    } catch (...) {
        testSurface->Unlock();
        throw;
    }
    testSurface->Unlock();
}

// Draws the case's two fills over black with its blend, reads the surface back, and judges the
// top-left block. The scene is ended on failure too, so the device is not left mid-scene.
bool D3DTester::RunBlendCase(const BlendCase& c)
{
    if (!device)
        return false;
    try {
        BeginPattern(c.source, c.destination, c.destinationText);
        if (c.modulateAlpha)
            LogDXError(device->SetAlphaOp(AlphaOp::Modulate), "D3DTSS_ALPHAOP, D3DTOP_MODULATE");
        D3DTestImage image;
        image.Fill(c.image1);
        DrawTestImage(image, 0, 0, c.vertex1);
        image.Fill(c.image2);
        DrawTestImage(image, 0, 0, c.vertex2);
        device->EndScene();
        CopyPrimary();
    } catch (const TestException& e) {
        device->EndScene();
        failureReason = e.what();
        return false;
    }
    bool uniform = false;
    // Any single far pixel fails the case. A block that is close enough but not uniform only
    // replaces the warning.
    if (testImage.CheckBlock(c.expected, &uniform) > 0) {
        failureReason = c.failure;
        return false;
    }
    if (!uniform)
        warning = c.notUniform;
    return true;
}

bool D3DTester::TestAlphaBlend()
{
    // Example: opaque blue drawn first, then red with alpha 0x80 blends to roughly 128 red and 127
    // blue, close to the expected 0x7F007F.
    static const BlendCase c{BlendFactor::SourceAlpha,
                             BlendFactor::InverseSourceAlpha,
                             "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA",
                             false,
                             0xFF0000FF,
                             0xFFFFFFFF,
                             0x80FF0000,
                             0xFFFFFFFF,
                             0x7F007F,
                             "Alpha blend Not Supported",
                             "Alpha blend test not uniform."};
    return RunBlendCase(c);
}

bool D3DTester::TestAdditiveBlend()
{
    // With One and One, 0x40 is added to black and then 0x40 more, which gives 0x80 in each
    // channel.
    static const BlendCase c{BlendFactor::One,
                             BlendFactor::One,
                             "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE",
                             false,
                             0xFF404040,
                             0xFFFFFFFF,
                             0xFF404040,
                             0xFFFFFFFF,
                             0x808080,
                             "Additive blend not supported.",
                             "Additive blend test not uniform."};
    return RunBlendCase(c);
}

bool D3DTester::TestAlphaAddBlend()
{
    // The first fill is opaque and gives 0x40 over black. The second adds 0x80 scaled by its alpha
    // of about one half, which is again about 0x40, for 0x808080 in all.
    static const BlendCase c{BlendFactor::SourceAlpha,
                             BlendFactor::One,
                             "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE",
                             false,
                             0xFF404040,
                             0xFFFFFFFF,
                             0x80808080,
                             0xFFFFFFFF,
                             0x808080,
                             "AlphaAdd blend not supported.",
                             "AlphaAdd blend test not uniform."};
    return RunBlendCase(c);
}

bool D3DTester::TestAlphaModulatedBlend()
{
    // The second image is opaque red and only the vertex alpha is 0x80. The expected colour
    // matches plain alpha blending only if Modulate multiplies the two alphas.
    static const BlendCase c{BlendFactor::SourceAlpha,
                             BlendFactor::InverseSourceAlpha,
                             "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA",
                             true,
                             0xFF0000FF,
                             0xFFFFFFFF,
                             0xFFFF0000,
                             0x80FFFFFF,
                             0x7F007F,
                             "AlphaModulated blend not supported.",
                             "AlphaModulated blend test not uniform."};
    return RunBlendCase(c);
}

bool D3DTester::TestClipping()
{
    if (!device)
        return false;
    try {
        BeginPattern(BlendFactor::SourceAlpha, BlendFactor::InverseSourceAlpha,
                     "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA");
        D3DTestImage image;
        // Columns alternate: even x is black, odd x is white.
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                image.Pixels()[size_t(y) * size_t(image.Width()) + size_t(x)] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
        // Drawn at (-2, -2), so two rows and two columns fall off the surface and 62 of each
        // remain. That is why kClipCheckSide is 62.
        DrawTestImage(image, -2, -2, 0xFFFFFFFF);
        device->EndScene();
        CopyPrimary();
    } catch (const TestException& e) {
        device->EndScene();
        failureReason = e.what();
        return false;
    }
    int far = 0;
    for (int y = 0; y < kClipCheckSide; ++y)
        for (int x = 0; x < kClipCheckSide; ++x) {
            const uint32_t p = testImage.At(x, y);
            // The shift of two keeps each column's parity, so the surface's own x tells which
            // colour it must show.
            const int want = (x & 1) ? 255 : 0;
            int distance = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = int((p >> shift) & 255) - want;
                distance += d * d;
            }
            if (distance > kFarDistance)
                ++far;
        }
    // Misplaced pixels only warn. The clipping test fails only when a device call fails.
    if (far > 0)
        warning = "Clip problem detected.";
    return true;
}

bool D3DTester::RunBlendTests()
{
    // Stops at the first failing case, whose failureReason then stands.
    return TestAlphaBlend() && TestAdditiveBlend() && TestAlphaAddBlend() && TestAlphaModulatedBlend() &&
           TestClipping();
}

} // namespace Quib
