/*
 * Turns each drawing call into one image call: coordinates are offset by the translation, areas
 * are cut to the clip rectangle, and the result goes to the destination image's fill, outline,
 * clear, line or span routines. The copy constructor, Clone, SaveState and RestoreState all copy
 * only the GraphicsState base; the stack of saved states belongs to one object alone. A polygon is
 * first offered to the image's own TryFillPolygon and is otherwise scan-converted here into spans
 * sampled at pixel centres.
 */
#include "framework/graphics/Graphics.h"

#include "framework/core/ScanSpan.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/LineSteppers.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

namespace Quib {

namespace {

// The destination of a Graphics made without an image: 0 x 0, draws nothing.
Image& EmptyDestination()
{
    static Image empty;
    return empty;
}

bool Transparent(const Color& c) { return c.alpha == 0; }

} // namespace

Graphics::Graphics(Image* destination)
{
    // A null destination falls back to one shared static empty image, so destImage is never null
    // in later calls.
    destImage = destination ? destination : &EmptyDestination();
    clipRect = Rect(0, 0, destImage->width, destImage->height);
}

// Only the base is copied, so the new object starts with an empty saved-state stack.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

std::unique_ptr<Graphics> Graphics::Clone() const
{
    return std::make_unique<Graphics>(*this);
}

std::unique_ptr<Graphics> NewGraphicsForImage(Image* image)
{
    return std::make_unique<Graphics>(image);
}

// The cast slices off everything but the base state before it is stored.
void Graphics::SaveState() { savedStates.push_back(static_cast<const GraphicsState&>(*this)); }

void Graphics::RestoreState()
{
    if (savedStates.empty())
        return;
    // The whole state comes back, including destination, font, clip and filteredPieces.
    static_cast<GraphicsState&>(*this) = savedStates.back();
    savedStates.pop_back();
}

// TruncToInt rounds toward zero, so with transX 0.5 both x = 0 (0.5) and x = -1 (-0.5) land on
// column 0.
int Graphics::X(int x) const { return TruncToInt(transX + static_cast<float>(x)); }

int Graphics::Y(int y) const { return TruncToInt(transY + static_cast<float>(y)); }

void Graphics::ReplaceClip(int x, int y, int width, int height)
{
    // Unlike NarrowClip this can widen the clip, but never past the destination image.
    clipRect = Rect(X(x), Y(y), width, height).Intersection(Rect(0, 0, destImage->width, destImage->height));
}

void Graphics::ReplaceClip(const Rect& r) { ReplaceClip(r.x, r.y, r.width, r.height); }

void Graphics::NarrowClip(int x, int y, int width, int height)
{
    // The result can only shrink; the new rectangle is not cut to the image here.
    clipRect = clipRect.Intersection(Rect(X(x), Y(y), width, height));
}

void Graphics::ModulateColor(const Color& c) { color = MultiplyColors(color, c); }

void Graphics::FillRectangle(int x, int y, int width, int height)
{
    // A fully transparent colour draws nothing, whatever the draw mode.
    if (Transparent(color))
        return;
    destImage->FillRectangle(Rect(X(x), Y(y), width, height).Intersection(clipRect), color, drawMode);
}

void Graphics::FillRectangle(const Rect& r) { FillRectangle(r.x, r.y, r.width, r.height); }

void Graphics::OutlineRectangle(int x, int y, int width, int height)
{
    if (Transparent(color))
        return;
    const Rect whole(X(x), Y(y), width + 1, height + 1);
    // When the whole width + 1 by height + 1 outline lies in the clip, the image draws it in one
    // call; otherwise it is split into four strips, each cut by FillRectangle.
    if (whole.Intersection(clipRect) == whole) {
        destImage->OutlineRectangle(Rect(X(x), Y(y), width, height), color, drawMode);
        return;
    }
    // Example: width 4, height 3 at (0, 0) gives rows y 0 and y 3 of 5 pixels, then columns x 0
    // and x 4 over rows 1 to 2, so no pixel is filled twice.
    FillRectangle(x, y, width + 1, 1);
    FillRectangle(x, y + height, width + 1, 1);
    FillRectangle(x, y + 1, 1, height - 1);
    FillRectangle(x + width, y + 1, 1, height - 1);
}

void Graphics::ClearArea(int x, int y, int width, int height)
{
    // No transparency test here: clearing does not use the colour.
    destImage->ClearRectangle(Rect(X(x), Y(y), width, height).Intersection(clipRect));
}

void Graphics::ClearArea(int width, int height) { ClearArea(0, 0, width, height); }

void Graphics::DrawLineSegment(int x1, int y1, int x2, int y2)
{
    // Doubles keep the fractional translation, which X and Y would truncate.
    double ax = double(transX) + x1, ay = double(transY) + y1;
    double bx = double(transX) + x2, by = double(transY) + y2;
    if (ClipLineSegment(ax, ay, bx, by))
        destImage->DrawLineSegment(ax, ay, bx, by, color, drawMode);
}

// Clips in x with the ends ordered left to right, then in y with them ordered top to bottom,
// sliding each cut end along the line. The right and bottom limits are the last pixel inside,
// right - 1 and bottom - 1.
bool Graphics::ClipLineSegment(double& x1, double& y1, double& x2, double& y2) const
{
    const double cx = clipRect.x, cy = clipRect.y;
    const double right = cx + clipRect.width, bottom = cy + clipRect.height;
    double ax = x1, ay = y1, bx = x2, by = y2;
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (ax < cx) {
        if (bx < cx)
            return false;
        // The divisor is positive here, since ax < cx <= bx. Example: (-10, 0) to (10, 20) with
        // the clip starting at x 0 moves the start to (0, 10).
        ay += (by - ay) / (bx - ax) * (cx - ax);
        ax = cx;
    }
    if (bx >= right) {
        if (ax >= right)
            return false;
        by += (by - ay) / (bx - ax) * ((right - 1) - bx);
        bx = right - 1;
    }
    // The x clip may leave the ends in any y order, so they are ordered again.
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (ay < cy) {
        if (by < cy)
            return false;
        ax += (bx - ax) / (by - ay) * (cy - ay);
        ay = cy;
    }
    if (by >= bottom) {
        if (ay >= bottom)
            return false;
        bx += (bx - ax) / (by - ay) * ((bottom - 1) - by);
        by = bottom - 1;
    }
    x1 = ax;
    y1 = ay;
    x2 = bx;
    y2 = by;
    return true;
}

namespace {

// An edge that crosses the current scan row.
struct ActiveEdge {
    double x;  // at the current row's pixel centre
    double dx; // per row
    // The edge from vertex index to index + 1 (wrapping to 0), which is how removeEdge finds it.
    int index; // runs from vertex index to vertex index + 1
};

} // namespace

void Graphics::FillPolygon(const Point* vertices, int count)
{
    // The image may fill the polygon itself, given a translation truncated to integers; the scan
    // conversion below uses the fractional translation instead.
    if (destImage->TryFillPolygon(vertices, count, clipRect, color, drawMode, TruncToInt(transX),
                                  TruncToInt(transY)))
        return;
    std::vector<ScanSpan> spans;
    if (!vertices || count < 1) {
        // Even with no vertices the image still gets one FillSpans call, with zero spans.
        destImage->FillSpans(spans.data(), 0, color, drawMode);
        return;
    }
    const int n = count;
    const double tx = transX, ty = transY;
    // x1 and y1 are the last column and row inside the clip, inclusive.
    const double x0 = clipRect.x, x1 = double(clipRect.x) + clipRect.width - 1;
    const double y0 = clipRect.y, y1 = double(clipRect.y) + clipRect.height - 1;
    auto vy = [&](int i) { return double(vertices[i].y); };

    std::vector<int> sorted(static_cast<size_t>(n));
    std::iota(sorted.begin(), sorted.end(), 0);
    // Vertex indices in ascending y; k walks this order as the scan rows pass each vertex.
    std::sort(sorted.begin(), sorted.end(), [vertices](int a, int b) { return vertices[a].y < vertices[b].y; });
    std::vector<ActiveEdge> active;
    active.reserve(size_t(n));

    auto insertEdge = [&](int i, int row) {
        const Point& a = vertices[i];
        const Point& b = vertices[(i + 1) % n];
        const Point& p = a.y < b.y ? a : b;
        const Point& q = a.y < b.y ? b : a;
        // The divisor is never zero: an edge is only inserted when its other end lies strictly
        // below the vertex just passed, so no horizontal edge reaches here.
        const double dx = double(q.x - p.x) / double(q.y - p.y);
        // The x where the edge crosses row's centre (row + 0.5). Example: p (0, 0), q (10, 10), no
        // translation, row 0: dx 1, x 0.5.
        active.push_back({dx * (row + 0.5 - p.y - ty) + p.x + tx, dx, i});
    };
    auto removeEdge = [&](int i) {
        auto it = std::find_if(active.begin(), active.end(), [i](const ActiveEdge& e) { return e.index == i; });
        if (it != active.end())
            active.erase(it);
    };

    // The first row whose centre is at or below the top vertex: a top at y 2.3 gives ceil(1.8) =
    // 2, centre 2.5.
    const double first = std::max(y0, std::ceil(vy(sorted[0]) - 0.5 + ty));
    const double last = std::min(y1, std::floor(vy(sorted[size_t(n - 1)]) - 0.5 + ty));
    if (first <= last) {
        int k = 0;
        for (int y = int(first); y <= int(last); ++y) {
            // Each vertex whose y this row's centre has reached updates both its edges: removed
            // when the other end is at or above the previous row's centre, inserted when the other
            // end is below this centre, and skipped when the edge covers no centre at all.
            while (k < n && vy(sorted[size_t(k)]) + ty <= y + 0.5) {
                const int i = sorted[size_t(k)];
                const int p = i == 0 ? n - 1 : i - 1;
                if (vy(p) + ty <= y - 0.5)
                    removeEdge(p);
                else if (vy(p) + ty > y + 0.5)
                    insertEdge(p, y);
                const int q = i == n - 1 ? 0 : i + 1;
                if (vy(q) + ty <= y - 0.5)
                    removeEdge(i);
                else if (vy(q) + ty > y + 0.5)
                    insertEdge(i, y);
                ++k;
            }
            std::sort(active.begin(), active.end(),
                      [](const ActiveEdge& a, const ActiveEdge& b) { return a.x < b.x; });
            // Crossings paired left to right give an even-odd fill; a lone last crossing makes no
            // span.
            for (size_t e = 0; e + 1 < active.size(); e += 2) {
                // Columns whose centres fall inside the pair: crossings at 1.2 and 4.7 give
                // columns 1 to 4 (centres 1.5 to 4.5).
                const double xl = std::max(x0, std::ceil(active[e].x - 0.5));
                const double xr = std::min(x1, std::floor(active[e + 1].x - 0.5));
                if (xl <= xr)
                    spans.push_back({y, int(xl), int(xr) - int(xl) + 1});
                active[e].x += active[e].dx;
                active[e + 1].x += active[e + 1].dx;
            }
        }
    }
    // All rows go to the image in a single call.
    destImage->FillSpans(spans.data(), int(spans.size()), color, drawMode);
}

} // namespace Quib
