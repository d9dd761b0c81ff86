/*
 * Draws an image layer rocked and bobbed by a sea clock held in file-level state, so every sea
 * layer and its clones move in step. The static setters drive that clock and the size turned
 * about, and Draw reads both each frame and hands a shifted copy of the transform to the plain
 * image drawing.
 */
#include "src/game/quest/Layer/QstSeaLayer.h"
#include "src/DesignSize.h"

#include "framework/app/QuibAppBase.h"
#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "src/game/quest/Layer/QstImageLayerData.h"

#include <cmath>
#include <numbers>

namespace Quib {

namespace {

float gSeaClock = 0.0f;
int gSeaWidth = 0; // 0: the application's size
int gSeaHeight = 0;

} // namespace

QstSeaLayer::QstSeaLayer(std::unique_ptr<QstImageLayerData> layerData) : QstImageLayer(std::move(layerData)) {}

std::unique_ptr<QstLayer> QstSeaLayer::Clone() const
{
    return std::make_unique<QstSeaLayer>(*this);
}

float QstSeaLayer::SeaClock()
{
    return gSeaClock;
}

void QstSeaLayer::AdvanceSeaClock(float seconds)
{
    gSeaClock += seconds;
}

void QstSeaLayer::SetSeaClock(float seconds)
{
    gSeaClock = seconds;
}

void QstSeaLayer::SetScreenSize(int width, int height)
{
    gSeaWidth = width;
    gSeaHeight = height;
}

void QstSeaLayer::Draw(Graphics& g, DrawTransform& transform, QstSceneDistortion* distortion)
{
    // A width or height of zero or less means the application's size, or the design size when
    // there is no application.
    int w = gSeaWidth, h = gSeaHeight;
    if (w <= 0 || h <= 0) {
        w = gQuibAppBase ? gQuibAppBase->Screen().AppWidth() : kDesignWidth;
        h = gQuibAppBase ? gQuibAppBase->Screen().AppHeight() : kDesignHeight;
    }
    constexpr float pi = std::numbers::pi_v<float>;
    const float t = gSeaClock;
    DrawTransform rocked = transform;
    rocked.Translate(-float(w) / 2.0f, -float(h) / 2.0f);
    // The tilt swings with an amplitude of 0.15707963 degrees, turned into radians by pi/180, and
    // repeats every 2/0.15, about 13.3 seconds of sea clock.
    rocked.Rotate(std::sin(0.15f * pi * t) * 0.15707963f * pi / 180.0f);
    rocked.Translate(float(w) / 2.0f, float(h) / 2.0f);
    // The vertical bob is 7 units either way and repeats every 2/0.3, about 6.7 seconds, twice as
    // fast as the tilt; the caller's transform is left untouched.
    rocked.Translate(0.0f, 7.0f * std::sin(0.3f * pi * t));
    QstImageLayer::Draw(g, rocked, distortion);
}

} // namespace Quib
