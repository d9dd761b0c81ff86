/*
 * Builds a character's face widget from layout layers and animates its mood. LoadFaces gathers
 * four mood faces, two backs and a shared glass into one bounds rectangle. Update steps a state
 * machine over requestedMood, targetMood and shownMood. Draw stacks the layers and cross-fades the
 * target face over the shown one.
 */
#include "src/ui/Avatar.h"

#include "framework/core/Color.h"
#include "framework/files/FloatTransformer.h"
#include "framework/files/ProcessLog.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/PsdPicture.h"

namespace Quib {

namespace {

// Indexed by Mood, so the order must match the enum.
constexpr const char* kMoodNames[Avatar::MOOD_COUNT] = {"neutral", "happy", "mad", "surprise"};

// The layer's image and position; the bounds grow by its rectangle.
bool TakeLayer(PsdPicture& layout, const std::string& layerName, Image*& image, Point& position, Rect& bounds,
               bool& haveBounds)
{
    PsdPictureLayer* layer = layout.FindLayer(layerName);
    // A missing layer leaves the outputs untouched, so its image pointer stays null and Draw skips
    // it.
    if (!layer) {
        QUIB_LOG_ERROR("Avatar: no layer \"%s\" in \"%s\"", layerName.c_str(), layout.directory.c_str());
        return false;
    }
    image = layer->image;
    position = Point(layer->x, layer->y);
    Rect rect;
    layout.GetLayerRect(rect, layerName, false);
    bounds = haveBounds ? bounds.Union(rect) : rect;
    haveBounds = true;
    return true;
}

bool IsMood(int mood)
{
    return mood >= 0 && mood < Avatar::MOOD_COUNT;
}

} // namespace

Avatar::Avatar() = default;

void Avatar::LoadFace(PsdPicture& layout, const std::string& layerName, int mood, Rect& bounds, bool& haveBounds)
{
    if (!IsMood(mood))
        return;
    TakeLayer(layout, layerName, faces[mood], facePositions[mood], bounds, haveBounds);
}

void Avatar::LoadFaces(PsdPicture& layout, const std::string& name)
{
    const std::string character = name == "movie" ? std::string("boat") : name;
    const std::string prefix = "animated_faces/" + character + "/";
    Rect bounds;
    bool haveBounds = false;
    for (int mood = 0; mood < MOOD_COUNT; ++mood)
        LoadFace(layout, prefix + "face_" + kMoodNames[mood], mood, bounds, haveBounds);
    TakeLayer(layout, prefix + "_back_01", back, backPosition, bounds, haveBounds);
    TakeLayer(layout, prefix + "ab", secondBack, secondBackPosition, bounds, haveBounds);
    // The glass layer sits outside the character's folder, so every character shares it.
    TakeLayer(layout, "animated_faces/_glass_02", glass, glassPosition, bounds, haveBounds);
    // The bounds are final only after every layer, so the positions can be made relative only
    // after this call.
    SetBoundsRect(bounds);
    auto relative = [&bounds](Point& p) {
        p.x -= bounds.x;
        p.y -= bounds.y;
    };
    for (Point& p : facePositions)
        relative(p);
    relative(backPosition);
    relative(secondBackPosition);
    relative(glassPosition);
}

void Avatar::Update(float dt)
{
    if (!IsMood(requestedMood)) {
        QUIB_LOG_ERROR("Avatar: mood %d ignored", requestedMood);
        // An out-of-range request is logged and replaced by the current target.
        requestedMood = targetMood;
    }
    if (requestedMood != targetMood) {
        hold = 0.0f;
        // A request made during a cross-fade waits until crossFade is back at 0. Until then it
        // only clears the hold.
        if (crossFade == 0.0f) {
            targetMood = requestedMood;
            hold = kHoldSeconds;
        }
    }
    if (targetMood != shownMood) {
        // At kFadeRate 3 a cross-fade takes a third of a second before the target becomes the
        // shown mood.
        if (ApproachFloat(crossFade, kFadeRate * dt, 1.0f)) {
            shownMood = targetMood;
            crossFade = 0.0f;
        }
    } else if (shownMood != MOOD_NEUTRAL) {
        // A non-neutral mood is held for kHoldSeconds, then neutral is requested. A happy request
        // is therefore fully shown at 0.33 s and starts fading back at 3.33 s.
        if (ApproachFloat(hold, dt, 0.0f))
            requestedMood = MOOD_NEUTRAL;
    }
}

void Avatar::Draw(Graphics& g)
{
    auto drawAt = [&g](Image* image, const Point& p) {
        if (image)
            g.DrawImageAt(image, p.x, p.y);
    };
    drawAt(back, backPosition);
    drawAt(secondBack, secondBackPosition);
    if (IsMood(shownMood))
        drawAt(faces[shownMood], facePositions[shownMood]);
    // The incoming face is tinted white at alpha crossFade over the outgoing one; the saved state
    // keeps that tint off the glass.
    if (targetMood != shownMood && IsMood(targetMood) && faces[targetMood]) {
        g.SaveState();
        g.colorizeImages = true;
        g.color = ColorWithAlpha(crossFade, Color::White);
        drawAt(faces[targetMood], facePositions[targetMood]);
        g.RestoreState();
    }
    drawAt(glass, glassPosition);
}

} // namespace Quib
