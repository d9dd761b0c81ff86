#include "framework/app/D3DInterfaceImpl.h"

#include "framework/core/TriangleVertex.h"
#include "framework/graphics/D3DResult.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageDisplay.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PolygonClip.h"
#include "framework/graphics/SoftwareDevice3D.h"
#include "platform/MessageSink.h"
#include "platform/ResultNames.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Quib {

namespace {

// The largest texture side used, whatever the device offers.
constexpr int32_t kTextureSideCap = 1024;
// Triangles per draw of a one-piece image.
constexpr int kTrianglesPerDraw = 100;

// Locks the texture map of an interface made without a display.
std::recursive_mutex gNoDisplayLock;

} // namespace

D3DInterfaceImpl::D3DInterfaceImpl(ImageDisplay* display) : display(display) {}

D3DInterfaceImpl::DeviceFactory D3DInterfaceImpl::AdapterDeviceFactory(GraphicsAdapter* adapter, uint32_t width,
                                                                       uint32_t height)
{
    // The factory is called at each CreateDevice. A missing adapter or a failed or empty result is
    // logged and falls back to the software device, so the factory never returns null.
    return [adapter, width, height]() -> std::unique_ptr<Device3D> {
        std::unique_ptr<Device3D> device;
        const HRESULT made = adapter ? adapter->CreateDevice(width, height, &device) : D3DERR_INITFAILED;
        if (Succeeded(made) && device)
            return device;
        OutputDebugString("3-D device: the adapter made none (" + HResultToName(made) +
                          "); drawing with the software device\n");
        return std::make_unique<SoftwareDevice3D>();
    };
}

D3DInterfaceImpl::~D3DInterfaceImpl()
{
    Cleanup();
}

bool D3DInterfaceImpl::Init(DisplaySurface* surface)
{
    // Init may be called again, so whatever an earlier call held is dropped first.
    Cleanup();
    ClearD3DErrorText();
    if (!surface) {
        D3DCheckResult("Query DrawSurface", DDERR_INVALIDOBJECT);
        return false;
    }
    // The reference taken here is released in Cleanup.
    surface->AddRef();
    drawSurface = surface;
    return CreateDevice();
}

bool D3DInterfaceImpl::CreateDevice()
{
    device = deviceFactory ? deviceFactory() : std::make_unique<SoftwareDevice3D>();
    if (!device) {
        D3DCheckResult("CreateDevice", D3DERR_INITFAILED);
        return false;
    }
    // D3DCheckResult is true here on failure; the device is dropped so that BeginDraw finds none
    // and draws nothing.
    if (D3DCheckResult("CreateDevice", device->SetRenderTarget(drawSurface))) {
        device.reset();
        return false;
    }
    DeviceCaps caps;
    if (D3DCheckResult("", device->GetCaps(&caps))) {
        device.reset();
        return false;
    }
    // A device that reports no maximum width gets fixed 64-pixel textures with a square aspect.
    if (caps.maxTextureWidth == 0) {
        limits.maxWidth = limits.maxHeight = limits.minWidth = limits.minHeight = 64;
        limits.maxAspect = 1;
    } else {
        // The caps are unsigned, so sides above INT32_MAX are cut to keep the int limits from
        // going negative.
        const auto side = [](uint32_t v) { return int32_t(std::min<uint32_t>(v, INT32_MAX)); };
        limits.maxWidth = side(caps.maxTextureWidth);
        limits.maxHeight = side(caps.maxTextureHeight);
        limits.minWidth = side(caps.minTextureWidth);
        limits.minHeight = side(caps.minTextureHeight);
        limits.maxAspect = side(caps.maxTextureAspect);
    }
    // Example: caps of 4096 x 4096 with a minimum of 0 end as 1024 x 1024 with a minimum of 1; a
    // minimum can never exceed its maximum.
    limits.maxWidth = std::clamp(limits.maxWidth, 1, kTextureSideCap);
    limits.maxHeight = std::clamp(limits.maxHeight, 1, kTextureSideCap);
    limits.minWidth = std::clamp(limits.minWidth, 1, limits.maxWidth);
    limits.minHeight = std::clamp(limits.minHeight, 1, limits.maxHeight);
    // An aspect of 0 is taken as no limit.
    if (limits.maxAspect == 0)
        limits.maxAspect = 65536;
    limits.memory = caps.textureMemory;
    linearFilter = false;
    // Only these three texture formats are ever used, whatever else the device offers.
    supportedFormats = caps.textureFormats &
                       (TEXTURE_FORMAT_A8R8G8B8 | TEXTURE_FORMAT_A4R4G4B4 | TEXTURE_FORMAT_R5G6B5);
    SetupViewport();
    // The surface starts opaque black.
    device->Clear(0xFF000000u);
    return true;
}

void D3DInterfaceImpl::SetupViewport()
{
    if (!device || !drawSurface)
        return;
    viewport = DeviceViewport{0, 0, int32_t(drawSurface->Width()), int32_t(drawSurface->Height())};
    device->SetViewport(viewport);
}

void D3DInterfaceImpl::Cleanup()
{
    // An open scene is ended before the device goes.
    if (sceneOpen && device)
        device->EndScene();
    sceneOpen = false;
    {
        // Every image's texture pointer is cleared under the same lock as the map, so no image
        // still points into the data that clear() frees.
        std::lock_guard lock(display ? display->critSect : gNoDisplayLock);
        for (auto& [image, data] : textures) {
            // Where the textures are the only copy of the picture, it is
            // read back before they go.
            auto* dd = dynamic_cast<DDImage*>(image);
            // An image counts as holding its own picture only through bits, a palette, native
            // alpha or a DDImage surface; Pixels() runs while the textures still exist.
            if (!image->bits && !image->palette && !image->nativeAlpha && !(dd && dd->surface))
                image->Pixels();
            image->textureData = nullptr;
        }
        textures.clear();
    }
    // The device goes before the surface it renders to is released.
    device.reset();
    if (drawSurface) {
        drawSurface->Release();
        drawSurface = nullptr;
    }
}

void D3DInterfaceImpl::EndDraw()
{
    if (sceneOpen && device)
        device->EndScene();
    sceneOpen = false;
    ClearD3DErrorText();
}

size_t D3DInterfaceImpl::TexturedImageCount() const
{
    // The count is read under the lock that guards the map's changes.
    std::lock_guard lock(display ? display->critSect : gNoDisplayLock);
    return textures.size();
}

bool D3DInterfaceImpl::BeginDraw()
{
    // An optional callback can refuse drawing, and while it does no scene is opened.
    if (drawingSuspended && drawingSuspended())
        return false;
    if (!device)
        return false;
    // A scene that is already open keeps its states; only a new scene resets them below.
    if (sceneOpen)
        return true;
    const HRESULT target = device->SetRenderTarget(drawSurface);
    if (Failed(target)) {
        // The shared flag is set on each target failure and cleared on each success.
        gD3DRenderTargetFailed = true;
        D3DCheckResult("SetRenderTarget", target);
        return false;
    }
    gD3DRenderTargetFailed = false;
    device->BeginScene();
    device->SetViewport(viewport);
    // Each scene starts from alpha blending, point filtering and modulated alpha, and linearFilter
    // is reset to match so that SetLinearFilter's shortcut agrees with the device.
    device->SetBlend(BlendFactor::SourceAlpha, BlendFactor::InverseSourceAlpha);
    device->SetFilter(TextureFilter::Point);
    device->SetAlphaOp(AlphaOp::Modulate);
    sceneOpen = true;
    linearFilter = false;
    return true;
}

void D3DInterfaceImpl::SetBlendMode(DrawMode mode)
{
    if (!device)
        return;
    // The normal modes blend by inverse source alpha and the others add (destination factor One).
    // Normal and additive take colour from the texture, the colour modes from the vertex colour.
    const bool blended = mode == DRAWMODE_NORMAL || mode == DRAWMODE_NORMAL_COLOR;
    const bool textureColor = mode == DRAWMODE_NORMAL || mode == DRAWMODE_ADDITIVE;
    device->SetBlend(BlendFactor::SourceAlpha, blended ? BlendFactor::InverseSourceAlpha : BlendFactor::One);
    device->SetColorArg(textureColor ? ColorArg::Texture : ColorArg::Diffuse);
}

void D3DInterfaceImpl::SetLinearFilter(bool linear)
{
    // The cached flag skips filter changes that change nothing; BeginDraw resets the device filter
    // and the flag together.
    if (!device || linear == linearFilter)
        return;
    D3DCheckResult(linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point",
                   device->SetFilter(linear ? TextureFilter::Linear : TextureFilter::Point));
    linearFilter = linear;
}

void D3DInterfaceImpl::Transform(float& x, float& y) const
{
    // Only the top transform applies, with rows 0 and 1 of the 3x3 matrix used as an affine map.
    if (!HasTransform())
        return;
    const auto& m = TopTransform().m;
    const float px = x, py = y;
    x = m[0][0] * px + m[0][1] * py + m[0][2];
    y = m[1][0] * px + m[1][1] * py + m[1][2];
}

void D3DInterfaceImpl::DrawUntextured(PrimitiveType type, DeviceVertex* vertices, uint32_t count, const char* what)
{
    D3DCheckResult("SetTexture NULL", device->SetTexture(nullptr));
    D3DCheckResult(what, device->DrawPrimitive(type, vertices, count));
}

void D3DInterfaceImpl::FillRect(const Rect& rect, const Color& color, DrawMode mode)
{
    if (!BeginDraw())
        return;
    SetBlendMode(mode);
    const uint32_t c = PackDeviceColor(color);
    const float left = float(rect.x), top = float(rect.y);
    // The far edges are summed in 64 bits so that a large x plus width cannot overflow int.
    const float right = float(int64_t(rect.x) + rect.width), bottom = float(int64_t(rect.y) + rect.height);
    DeviceVertex quad[4] = {MakeDeviceVertex(left, top, c), MakeDeviceVertex(left, bottom, c),
                            MakeDeviceVertex(right, top, c), MakeDeviceVertex(right, bottom, c)};
    for (DeviceVertex& v : quad) {
        Transform(v.x, v.y);
        // All four corners move half a pixel up and left, after the transform and in device
        // pixels.
        v.x -= 0.5f;
        v.y -= 0.5f;
    }
    DrawUntextured(PrimitiveType::TriangleStrip, quad, 4, "DrawPrimitive (Rect)");
}

void D3DInterfaceImpl::FillPoly(const Point* points, int count, const Rect* clip, const Color& color, DrawMode mode,
                                int tx, int ty)
{
    // Fewer than three points enclose no area.
    if (!points || count < 3 || !BeginDraw())
        return;
    SetBlendMode(mode);
    const uint32_t c = PackDeviceColor(color);
    VertexList polygon;
    for (int i = 0; i < count; ++i) {
        float x = float(int64_t(points[i].x) + tx), y = float(int64_t(points[i].y) + ty);
        Transform(x, y);
        polygon.Add(MakeDeviceVertex(x, y, c));
    }
    // Without a clip, the transformed points go out as one triangle fan from the first point; with
    // one, ClipAndDrawFan cuts and draws them.
    if (!clip) {
        DrawUntextured(PrimitiveType::TriangleFan, polygon.Data(), uint32_t(polygon.Size()),
                       "DrawPrimitive (FillPoly)");
        return;
    }
    D3DCheckResult("SetTexture NULL", device->SetTexture(nullptr));
    ClipAndDrawFan(*device, *clip, polygon);
}

void D3DInterfaceImpl::DrawLine(const Color& color, DrawMode mode, double x1, double y1, double x2, double y2)
{
    if (!BeginDraw())
        return;
    SetBlendMode(mode);
    const uint32_t c = PackDeviceColor(color);
    float ax = float(x1), ay = float(y1), bx = float(x2), by = float(y2);
    Transform(ax, ay);
    Transform(bx, by);
    // The third vertex adds a short segment half a pixel beyond the end point.
    DeviceVertex line[3] = {MakeDeviceVertex(ax, ay, c), MakeDeviceVertex(bx, by, c),
                            MakeDeviceVertex(bx + 0.5f, by + 0.5f, c)};
    DrawUntextured(PrimitiveType::LineStrip, line, 3, "DrawPrimitive (Line)");
}

bool D3DInterfaceImpl::PrepareTextures(MemoryImage* image)
{
    if (!image || !device)
        return false;
    bool created = false;
    // An image's first preparation makes its TextureData, which the map owns and the image points
    // to, under the lock.
    if (!image->textureData) {
        auto data = std::make_unique<TextureData>();
        data->owner = this;
        std::lock_guard lock(display ? display->critSect : gNoDisplayLock);
        image->textureData = data.get();
        textures[image] = std::move(data);
        created = true;
    }
    // Only on an image's first preparation, after the upload, are its bits released when purgeBits
    // asks for it.
    const bool purge = created && image->purgeBits;
    image->textureData->Refresh(*image, *device, limits, supportedFormats);
    if (purge)
        image->ReleaseBits();
    // A format of 0 means Refresh made no usable texture, and the callers then draw nothing.
    return image->textureData && image->textureData->format != 0;
}

void D3DInterfaceImpl::ForgetImageTextures(MemoryImage* image)
{
    if (!image)
        return;
    // The data leaves the map under the lock, but its textures are released after the lock is let
    // go.
    std::unique_ptr<TextureData> data;
    {
        std::lock_guard lock(display ? display->critSect : gNoDisplayLock);
        const auto found = textures.find(image);
        if (found == textures.end())
            return;
        data = std::move(found->second);
        textures.erase(found);
        image->textureData = nullptr;
    }
    data->ReleaseTextures();
}

void D3DInterfaceImpl::Blt(const TriangleVertex* vertices, int triangleCount, const Color& color, DrawMode mode,
                           Image* source, float x, float y, bool smooth)
{
    if (!vertices || triangleCount <= 0 || !BeginDraw())
        return;
    auto* image = dynamic_cast<MemoryImage*>(source);
    // Only MemoryImage sources can be textured; any other image draws nothing.
    if (!image || !PrepareTextures(image))
        return;
    SetBlendMode(mode);
    SetLinearFilter(smooth);
    const TextureData& data = *image->textureData;
    if (data.pieces.empty())
        return;
    const uint32_t drawColor = PackDeviceColor(color);
    const auto corner = [&](const TriangleVertex& t) {
        // A vertex colour of 0 takes the draw colour. Texture coordinates are scaled by the extent
        // into piece units, so with an extent of 2.5 a u of 1.0 becomes 2.5.
        return MakeDeviceVertex(x + t.x, y + t.y, t.color ? t.color : drawColor, t.u * data.extentU,
                                t.v * data.extentV);
    };

    // Extents of at most 1 mean the whole image lies in the first piece.
    if (data.extentU <= 1.0f && data.extentV <= 1.0f) {
        // One piece: triangle lists of at most 100 triangles.
        D3DCheckResult("SetTexture gTexture", device->SetTexture(data.pieces[0].texture));
        DeviceVertex batch[3 * kTrianglesPerDraw];
        // Example: 250 triangles go out as draws of 100, 100 and 50.
        for (int first = 0; first < triangleCount; first += kTrianglesPerDraw) {
            const int n = std::min(kTrianglesPerDraw, triangleCount - first);
            for (int i = 0; i < 3 * n; ++i)
                batch[i] = corner(vertices[3 * size_t(first) + size_t(i)]);
            D3DCheckResult("DrawPrimitive (TriList)",
                           device->DrawPrimitive(PrimitiveType::TriangleList, batch, uint32_t(3 * n)));
        }
        return;
    }

    // Several pieces: each triangle is cut into the pieces its texture
    // coordinates cover, in the pieces' own coordinates.
    for (int t = 0; t < triangleCount; ++t) {
        const DeviceVertex tri[3] = {corner(vertices[3 * size_t(t)]), corner(vertices[3 * size_t(t) + 1]),
                                     corner(vertices[3 * size_t(t) + 2])};
        float minU = tri[0].tu, maxU = minU, minV = tri[0].tv, maxV = minV;
        for (const DeviceVertex& v : tri) {
            minU = std::min(minU, v.tu);
            maxU = std::max(maxU, v.tu);
            minV = std::min(minV, v.tv);
            maxV = std::max(maxV, v.tv);
        }
        // Triangles with non-finite texture coordinates are skipped.
        if (!std::isfinite(minU) || !std::isfinite(maxU) || !std::isfinite(minV) || !std::isfinite(maxV))
            continue;
        // Example: u from 0.4 to 2.3 with an extent of 3 and 3 columns covers columns 0 to 2
        // (floor 0, ceil 3).
        const int firstColumn = int(std::floor(std::clamp(minU, 0.0f, data.extentU)));
        const int endColumn = std::min(data.columns, int(std::ceil(std::clamp(maxU, 0.0f, data.extentU))));
        const int firstRow = int(std::floor(std::clamp(minV, 0.0f, data.extentV)));
        const int endRow = std::min(data.rows, int(std::ceil(std::clamp(maxV, 0.0f, data.extentV))));
        for (int row = firstRow; row < endRow; ++row) {
            for (int column = firstColumn; column < endColumn; ++column) {
                const TexturePiece& piece = data.pieces[size_t(row) * size_t(data.columns) + size_t(column)];
                // A piece's texture can be larger than the piece, so piece units are scaled by the
                // used share: a 256-wide piece in a 512-wide texture maps 1.0 to 0.5.
                const float scaleU = float(data.pieceWidth) / float(piece.textureWidth);
                const float scaleV = float(data.pieceHeight) / float(piece.textureHeight);
                VertexList polygon;
                for (DeviceVertex v : tri) {
                    v.tu = (v.tu - float(column)) * scaleU;
                    v.tv = (v.tv - float(row)) * scaleV;
                    polygon.Add(v);
                }
                // Clipping to the unit texture square keeps only the part inside this piece; two
                // vertices or fewer leave nothing to draw.
                ClipToUnitTexture(polygon);
                if (polygon.Size() <= 2)
                    continue;
                D3DCheckResult("SetTexture gTexture", device->SetTexture(piece.texture));
                D3DCheckResult("DrawPrimitive (Tri) 4",
                               device->DrawPrimitive(PrimitiveType::TriangleFan, polygon.Data(),
                                                     uint32_t(polygon.Size())));
            }
        }
    }
}

void D3DInterfaceImpl::BltTransformed(const Color& color, const Rect& sourceRect, Image* source, const Rect* clip,
                                      DrawMode mode, const Matrix3x3& matrix, bool linear, float x, float y,
                                      bool center)
{
    if (!BeginDraw())
        return;
    auto* image = dynamic_cast<MemoryImage*>(source);
    if (!image || !PrepareTextures(image))
        return;
    SetBlendMode(mode);
    const uint32_t c = PackDeviceColor(color);
    const TextureData& data = *image->textureData;
    // With a transform pushed, the offset and the centring are folded into one matrix, linear
    // filtering is forced, and the data draws at 0,0 uncentred.
    if (HasTransform()) {
        SetLinearFilter(true);
        Matrix3x3 m = Matrix3x3::Product(TopTransform(), Matrix3x3::Product(Matrix3x3::Translation(x, y), matrix));
        // Centring moves the middle of the source rectangle to the origin before the matrix
        // applies.
        if (center)
            m = Matrix3x3::Product(m, Matrix3x3::Translation(-float(sourceRect.width) / 2.0f,
                                                             -float(sourceRect.height) / 2.0f));
        data.BltTransformed(*device, m, c, sourceRect, clip, 0.0f, 0.0f, false);
        return;
    }
    SetLinearFilter(linear);
    data.BltTransformed(*device, matrix, c, sourceRect, clip, x, y, center);
}

void D3DInterfaceImpl::PutImageMirrored(Image* source, float x, float y, const Rect& sourceRect, const Color& color,
                                        DrawMode mode)
{
    // Read right to left: shift left by the width, mirror x, then move to x,y, so the mirrored
    // image still covers x to x plus the width.
    const Matrix3x3 m = Matrix3x3::Product(Matrix3x3::Product(Matrix3x3::Translation(x, y),
                                                              Matrix3x3::Scaling(-1.0f, 1.0f)),
                                           Matrix3x3::Translation(-float(sourceRect.width), 0.0f));
    BltTransformed(color, sourceRect, source, nullptr, mode, m, false, 0.0f, 0.0f, false);
}

void D3DInterfaceImpl::PutImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                                 const Rect& clip, const Color& color, DrawMode mode, bool fast,
                                                 bool mirror)
{
    // An empty source rectangle would divide by zero below.
    if (sourceRect.width == 0 || sourceRect.height == 0)
        return;
    float sx = float(destRect.width) / float(sourceRect.width);
    const float sy = float(destRect.height) / float(sourceRect.height);
    Matrix3x3 m;
    // Mirroring shifts the source left by its width before the negative scale, so it lands back
    // inside the destination rectangle.
    if (mirror) {
        m = Matrix3x3::Translation(-float(sourceRect.width), 0.0f);
        sx = -sx;
    }
    m = Matrix3x3::Product(Matrix3x3::Scaling(sx, sy), m);
    m = Matrix3x3::Product(Matrix3x3::Translation(float(destRect.x), float(destRect.y)), m);
    // A fast draw uses point filtering.
    BltTransformed(color, sourceRect, source, &clip, mode, m, !fast, 0.0f, 0.0f, false);
}

bool D3DInterfaceImpl::PrepareTexture(MemoryImage* source, DrawMode mode, bool linear)
{
    // PrepareTexture opens the scene and uploads the textures; TextureBlt and
    // TextureBltTransformed then draw with only an open scene and texture data checked.
    if (!BeginDraw() || !PrepareTextures(source))
        return false;
    SetBlendMode(mode);
    SetLinearFilter(linear);
    return true;
}

void D3DInterfaceImpl::DrawTexturePieces(MemoryImage* source, int x, int y, const Rect& sourceRect,
                                         const Color& color)
{
    TextureBlt(source, float(x), float(y), sourceRect, color);
}

void D3DInterfaceImpl::TextureBlt(MemoryImage* source, float x, float y, const Rect& sourceRect, const Color& color)
{
    // Draws only inside a scene opened earlier, for example by PrepareTexture; nothing here opens
    // one.
    if (!device || !sceneOpen || !source || !source->textureData)
        return;
    source->textureData->Blt(*device, x, y, sourceRect, PackDeviceColor(color));
}

void D3DInterfaceImpl::TextureBltTransformed(MemoryImage* source, const Matrix3x3& matrix, const Color& color,
                                             const Rect& sourceRect, const Rect& clip, float x, float y,
                                             bool center)
{
    if (!device || !sceneOpen || !source || !source->textureData)
        return;
    source->textureData->BltTransformed(*device, matrix, PackDeviceColor(color), sourceRect, &clip, x, y, center);
}

} // namespace Quib
