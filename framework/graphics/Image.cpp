/*
 * Gives the base picture its copy and destruction, and an empty body for each drawing operation
 * defined here, so a picture without pixels accepts such draws and changes nothing; pictures with
 * pixels override these virtuals.
 */
#include "framework/graphics/Image.h"

namespace Quib {

// The copy gets its own ImageAnimation built from the other's, so the two pictures never share
// one; a null animation stays null.
Image::Image(const Image& other)
    : width(other.width), height(other.height), rows(other.rows), cols(other.cols),
      animation(other.animation ? std::make_unique<ImageAnimation>(*other.animation) : nullptr)
{
}

Image::~Image() = default;

bool Image::TryFillPolygon(const Point*, int, const Rect&, const Color&, DrawMode, int, int)
{
    // False reports that no polygon was filled.
    return false;
}

void Image::FillRectangle(const Rect&, const Color&, DrawMode) {}

void Image::ClearRectangle(const Rect&) {}

void Image::DrawLineSegment(double, double, double, double, const Color&, DrawMode) {}

void Image::DrawSmoothLineSegment(double, double, double, double, const Color&, DrawMode) {}

void Image::FillSpansWithCoverage(const ScanSpan*, int, const Color&, DrawMode, const uint8_t*, int, int, int)
{
}

void Image::PutImage(Image*, int, int, const Rect&, const Color&, DrawMode) {}

void Image::PutImageSubpixel(Image*, float, float, const Rect&, const Rect&, const Color&, DrawMode) {}

void Image::PutImageSubpixelCached(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                   const Color& color, DrawMode mode, FilteredPieces&)
{
    // The pieces are ignored here, so a subclass that overrides only PutImageSubpixel serves
    // cached draws through that override too.
    PutImageSubpixel(source, x, y, sourceRect, clip, color, mode);
}

void Image::PutImageRotated(Image*, float, float, const Rect&, const Rect&, const Color&, DrawMode, double, float,
                            float)
{
}

void Image::PutImageStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, DrawMode, bool) {}

void Image::PutImageMatrix(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, DrawMode,
                           const Rect&, int)
{
}

void Image::PutTexturedTriangles(Image*, const TriangleVertex*, int, const Rect&, const Color&, DrawMode, float,
                                 float, int)
{
}

void Image::PutImageMirrored(Image*, int, int, const Rect&, const Color&, DrawMode) {}

void Image::PutImageStretchedMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&, DrawMode,
                                      bool)
{
}

} // namespace Quib
