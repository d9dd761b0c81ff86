/*
 * Clips device polygons against axis-parallel lines, one edge line per pass. VertexList keeps up
 * to 100 vertices inline and moves them all to the heap once more arrive. ClipPass walks each edge
 * and keeps the inside vertices plus a blended vertex wherever an edge crosses the line. The
 * rectangle and unit-texture clippers run four passes that alternate between the polygon and a
 * scratch list, so the result ends back in the polygon. ClipAndDrawFan clips a copy and draws it
 * as a fan.
 */
#include "framework/graphics/PolygonClip.h"

#include "framework/graphics/D3DResult.h"

namespace Quib {

namespace {

// Edge i runs from the previous vertex to vertex i, with edge 0 wrapping from the last vertex.
// Example, keeping x at least 10: an edge from x = 4 to x = 16 gives t = (10 - 4) / 12 = 0.5, so a
// vertex at x = 10 is added, then the vertex at 16.
template <class Outside>
void ClipPass(int component, float limit, const VertexList& polygon, VertexList& out, Outside outside)
{
    out.Clear();
    const size_t n = polygon.Size();
    // Fewer than 2 vertices leave out empty; a 2-vertex input is still clipped.
    if (n < 2)
        return;
    for (size_t i = 0; i < n; ++i) {
        const DeviceVertex& from = polygon[i == 0 ? n - 1 : i - 1];
        const DeviceVertex& to = polygon[i];
        const float a = VertexComponent(from, component), b = VertexComponent(to, component);
        const bool fromOut = outside(a), toOut = outside(b);
        if (fromOut && toOut)
            continue;
        // This branch runs only when a and b lie on opposite sides of the limit, so b - a is not
        // zero.
        if (fromOut != toOut)
            out.Add(LerpVertex(from, to, (limit - a) / (b - a)));
        if (!toOut)
            out.Add(to);
    }
}

} // namespace

// Any index other than the five named ones reads as 0.
float VertexComponent(const DeviceVertex& vertex, int component)
{
    switch (component) {
    case VERTEX_X: return vertex.x;
    case VERTEX_Y: return vertex.y;
    case VERTEX_Z: return vertex.z;
    case VERTEX_U: return vertex.tu;
    case VERTEX_V: return vertex.tv;
    default: return 0.0f;
    }
}

// When the 101st vertex arrives, the 100 inline vertices are copied to a heap vector with room for
// 200. Clear keeps that vector, so later Adds overwrite its slots in place before pushing new
// ones.
void VertexList::Add(const DeviceVertex& vertex)
{
    if (heap.empty() && size == kInline) {
        heap.reserve(2 * kInline);
        heap.assign(inlineVertices.begin(), inlineVertices.end());
    }
    if (!heap.empty()) {
        if (size < heap.size())
            heap[size] = vertex;
        else
            heap.push_back(vertex);
    } else {
        inlineVertices[size] = vertex;
    }
    ++size;
}

DeviceVertex LerpVertex(const DeviceVertex& from, const DeviceVertex& to, float t)
{
    // Starting from a copy of from keeps z, rhw and specular unchanged.
    DeviceVertex v = from;
    v.x = from.x + t * (to.x - from.x);
    v.y = from.y + t * (to.y - from.y);
    v.tu = from.tu + t * (to.tu - from.tu);
    v.tv = from.tv + t * (to.tv - from.tv);
    if (from.diffuse != to.diffuse) {
        uint32_t colour = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const float a = float((from.diffuse >> shift) & 255), b = float((to.diffuse >> shift) & 255);
            const float c = a + t * (b - a);
            // Each of the four bytes is blended, clamped to 0..255 and truncated; for example 0
            // and 255 at t = 0.5 give 127.5, stored as 127.
            const uint32_t channel = c <= 0.0f ? 0u : c >= 255.0f ? 255u : uint32_t(c);
            colour |= channel << shift;
        }
        v.diffuse = colour;
    }
    return v;
}

void ClipPolygonKeepBelow(int component, float limit, const VertexList& polygon, VertexList& out)
{
    // The negated test counts a NaN component as outside, as well as any c >= limit.
    ClipPass(component, limit, polygon, out, [limit](float c) { return !(c < limit); });
}

void ClipPolygonKeepAtLeast(int component, float limit, const VertexList& polygon, VertexList& out)
{
    // Outside means c < limit, or NaN.
    ClipPass(component, limit, polygon, out, [limit](float c) { return !(c >= limit); });
}

void ClipVerticesToRect(VertexList& polygon, const Rect& rect)
{
    VertexList scratch;
    // The passes alternate polygon to scratch and back, so the fourth pass leaves the result in
    // polygon; the int64 sums keep x + width from overflowing int.
    ClipPolygonKeepAtLeast(VERTEX_X, float(rect.x), polygon, scratch);
    ClipPolygonKeepAtLeast(VERTEX_Y, float(rect.y), scratch, polygon);
    ClipPolygonKeepBelow(VERTEX_X, float(int64_t(rect.x) + rect.width), polygon, scratch);
    ClipPolygonKeepBelow(VERTEX_Y, float(int64_t(rect.y) + rect.height), scratch, polygon);
}

void ClipToUnitTexture(VertexList& polygon)
{
    VertexList scratch;
    // Same four-pass alternation, ending back in polygon.
    ClipPolygonKeepAtLeast(VERTEX_U, 0.0f, polygon, scratch);
    ClipPolygonKeepAtLeast(VERTEX_V, 0.0f, scratch, polygon);
    ClipPolygonKeepBelow(VERTEX_U, 1.0f, polygon, scratch);
    ClipPolygonKeepBelow(VERTEX_V, 1.0f, scratch, polygon);
}

void ClipAndDrawFan(Device3D& device, const Rect& clip, const VertexList& polygon)
{
    // The input is const, so clipping works on a copy built vertex by vertex.
    VertexList copy;
    for (size_t i = 0; i < polygon.Size(); ++i)
        copy.Add(polygon[i]);
    ClipVerticesToRect(copy, clip);
    // Anything left with fewer than 3 vertices is not drawn.
    if (copy.Size() > 2)
        D3DCheckResult("DrawPrimitive (Tri) 2",
                       device.DrawPrimitive(PrimitiveType::TriangleFan, copy.Data(), uint32_t(copy.Size())));
}

} // namespace Quib
