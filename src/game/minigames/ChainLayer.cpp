/*
 * Simulates and draws a hanging rope whose loose end follows a point given at each step. Simulate
 * integrates the nodes and pulls them to their link lengths outward from the anchor. It then adds
 * or drops nodes at the anchor end so the count matches the end's distance in link lengths, and
 * pins the last node to the end. Draw walks the nodes from the anchor and draws one cropped,
 * rotated link image per segment.
 */
#include "src/game/minigames/ChainLayer.h"

#include "framework/core/Color.h"
#include "framework/files/FloatTransformer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/game/minigames/MinigamePicture.h"
#include "src/game/minigames/QstChainLayerData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quib {

void SatisfyDistance(float& x1, float& y1, float w1, float& x2, float& y2, float w2, float rest)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float len = std::sqrt(dx * dx + dy * dy);
    const float w = w1 + w2;
    if (!(len > 0.0f) || !(w > 0.0f))
        return;
    // k shares the length error by inverse mass. With len 10, rest 8, w1 0 and w2 1, k is 0.2, so
    // point 2 moves 2 units toward point 1 and the gap becomes 8.
    const float k = (len - rest) / (len * w);
    x1 += dx * k * w1;
    y1 += dy * k * w1;
    x2 -= dx * k * w2;
    y2 -= dy * k * w2;
}

ChainLayer::ChainLayer(std::unique_ptr<QstChainLayerData> layerData, float g, float length)
    : QstLayer(std::move(layerData)), chainData(static_cast<QstChainLayerData*>(data)), gravity(g),
      linkLength(length)
{
}

ChainLayer::ChainLayer(const ChainLayer& other)
    : QstLayer(other), chainData(other.chainData), gravity(other.gravity), nodes(other.nodes), links(other.links),
      timeStepSquared(other.timeStepSquared), linkLength(other.linkLength)
{
}

ChainLayer::~ChainLayer() = default;

std::unique_ptr<QstLayer> ChainLayer::Clone() const
{
    return std::make_unique<ChainLayer>(*this);
}

void ChainLayer::DoAddProperties(QstPropertySink*, std::string&) {}

void ChainLayer::Start() {}

bool ChainLayer::HitTest(int, int) const { return false; }

void ChainLayer::Simulate(float vx, float vy)
{
    const float L = linkLength;
    // The end distance is divided by L below, and a non-finite end would spread into every node.
    if (!(L > 0.0f) || !std::isfinite(vx) || !std::isfinite(vy))
        return;
    for (ChainLink& link : links)
        ApproachFloat(link.length, 10.0f, link.targetLength);
    for (ChainNode& n : nodes) {
        n.forceY += gravity;
        const float ax = n.forceX * n.inverseMass * timeStepSquared;
        const float ay = n.forceY * n.inverseMass * timeStepSquared;
        // Verlet step: the move since the last step acts as velocity, and the force's acceleration
        // is added; forces are cleared after use.
        const float nx = n.x + (n.x - n.prevX) + ax;
        const float ny = n.y + (n.y - n.prevY) + ay;
        n.prevX = n.x;
        n.prevY = n.y;
        n.x = nx;
        n.y = ny;
        n.forceX = 0.0f;
        n.forceY = 0.0f;
    }
    if (links.size() >= 2 && !nodes.empty()) {
        for (int pass = 0; pass < 2; ++pass) {
            float ax = 0.0f;
            float ay = 0.0f;
            // The anchor is a fresh fixed point at the origin with inverse mass 0, so only node 0
            // moves toward links[0].length. The rest of the chain is then relaxed outward, twice.
            SatisfyDistance(ax, ay, 0.0f, nodes[0].x, nodes[0].y, nodes[0].inverseMass, links[0].length);
            for (size_t i = 1; i < links.size() && i < nodes.size(); ++i)
                SatisfyDistance(nodes[i - 1].x, nodes[i - 1].y, nodes[i - 1].inverseMass, nodes[i].x, nodes[i].y,
                                nodes[i].inverseMass, links[i].length);
        }
    }
    float ex = vx;
    float ey = vy;
    float len = std::sqrt(vx * vx + vy * vy);
    // An end nearer than one link is pushed out to L along its own direction: v (0, 30) with L 55
    // gives an end of (0, 55).
    if (len < L) {
        const float a = std::atan2(vx, vy);
        ex = std::sin(a) * L;
        ey = std::cos(a) * L;
        len = L;
    }
    // Far ends are limited so the rope stays a sane size.
    const int n = int(std::min(len / L, 1000.0f));
    const float rem = len - float(n) * L;
    const size_t wanted = size_t(rem == 0.0f ? n : n + 1);
    if (wanted > nodes.size()) {
        // A new chain is laid straight from the end back toward the anchor, one L apart. In the
        // example the nodes sit 130, 75 and 20 from the anchor, and the front link takes the 20
        // remainder.
        if (nodes.empty()) {
            const float a = std::atan2(ex, ey);
            const float sx = std::sin(a) * L;
            const float sy = std::cos(a) * L;
            nodes.resize(wanted);
            links.assign(wanted, ChainLink{L, L});
            float px = ex;
            float py = ey;
            for (size_t k = wanted; k-- > 0;) {
                nodes[k] = ChainNode{px, py, px, py, 0.0f, 0.0f, 1.0f};
                px -= sx;
                py -= sy;
            }
            if (rem != 0.0f)
                links[0] = ChainLink{rem, rem};
        } else {
            // Growing adds nodes at the anchor end, stepping from the current front node toward
            // the anchor by spans scaled by ratio, so the added spans fit that node's present
            // distance.
            links[0].targetLength = L;
            const size_t extra = wanted - nodes.size();
            const float fx = nodes[0].x;
            const float fy = nodes[0].y;
            const float a = std::atan2(fx, fy);
            const float ratio = std::sqrt(fx * fx + fy * fy) / (float(extra) * L + rem);
            const float seg = L * ratio;
            const float sx = std::sin(a) * seg;
            const float sy = std::cos(a) * seg;
            float px = fx;
            float py = fy;
            for (size_t k = 0; k < extra; ++k) {
                nodes.push_front(ChainNode{px, py, px, py, 0.0f, 0.0f, 1.0f});
                links.push_front(ChainLink{seg, L});
                px -= sx;
                py -= sy;
            }
            if (rem != 0.0f)
                links[0] = ChainLink{ratio * rem, rem};
        }
    }
    // Shrinking drops nodes and links from the anchor end, so the pinned end is kept.
    while (nodes.size() > wanted) {
        nodes.pop_front();
        links.pop_front();
    }
    if (links.empty() || nodes.empty())
        return;
    links[0].targetLength = rem;
    ChainNode& last = nodes.back();
    last.x = ex;
    last.y = ey;
    // Inverse mass 0 keeps the end still in the next step's constraints; only this line moves it.
    last.inverseMass = 0.0f;
}

// Each segment runs from the previous point (the anchor first) to a node. A segment shorter than
// linkLength crops that share of rows off the image's top: half a link with a 40-pixel image cuts
// 20 rows.
void ChainLayer::Draw(Graphics& g, DrawTransform&, QstSceneDistortion*)
{
    if (!chainData || !chainData->linkPicture || !chainData->linkPicture->image)
        return;
    Image* link = chainData->linkPicture->image.get();
    g.SaveState();
    g.colorizeImages = true;
    g.ModulateColor(chainData->color);
    if (g.color.alpha > 0) {
        const float half = float(link->width) * 0.5f;
        const float ox = x;
        const float oy = y;
        float qx = ox;
        float qy = oy;
        for (const ChainNode& n : nodes) {
            const float px = n.x + ox;
            const float py = n.y + oy;
            const float dx = qx - px;
            const float dy = qy - py;
            const float angle = std::atan2(dx, dy);
            const float len = std::sqrt(dx * dx + dy * dy);
            const int cut = int((1.0f - std::min(len / linkLength, 1.0f)) * float(link->height));
            const Rect source(0, cut, link->width, link->height - cut);
            if (source.height > 0)
                g.DrawImageRotatedAbout(link, qx - half, qy, half, 0.0f, &source, double(angle + std::numbers::pi_v<float>));
            qx = px;
            qy = py;
        }
    }
    g.RestoreState();
}

} // namespace Quib
