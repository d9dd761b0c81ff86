// One element of a hidden-object picture: its frames, animation, drawing
// and hit test.
#include "src/game/ispy/TPaintElement.h"

#include "framework/files/IniData.h"
#include "framework/files/ProcessLog.h"
#include "framework/graphics/Graphics.h"
#include "src/game/ispy/ElementImageQueue.h"
#include "src/game/ispy/ElementSprite.h"
#include "src/particles/ParticlesCommon.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Quib {

namespace {

constexpr float kPiF = 3.14159265f;

// The size check comes first, so compare never starts before the beginning of the text.
bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The key belongs to the element: equal to its name, or the name and '/'.
bool KeyOfElement(const std::string& key, const std::string& elementName)
{
    // "lamp" takes the keys "lamp" and "lamp/on" but not "lamps": the '/' check stops a name from
    // claiming the keys of a longer name that starts the same way.
    if (key == elementName)
        return true;
    return key.size() > elementName.size() && key.compare(0, elementName.size(), elementName) == 0 &&
           key[elementName.size()] == '/';
}

// The keys of the current section that belong to the element.
std::vector<const IniDataKey*> KeysOfElement(IniData& layers, const std::string& elementName)
{
    // Scans the whole current section for each element and returns pointers into it; the result is
    // empty when no section is current.
    std::vector<const IniDataKey*> keys;
    if (IniDataSection* section = layers.GetCurrentSection())
        for (const IniDataKey& key : section->keys)
            if (KeyOfElement(key.name, elementName))
                keys.push_back(&key);
    return keys;
}

} // namespace

TPaintElement::TPaintElement() = default;

TPaintElement::TPaintElement(const std::string& elementName, const std::string& folder, IniData& layers,
                             IniData& picIni, bool loadImagesNow)
    : TPaintElement(elementName, folder, KeysOfElement(layers, elementName), picIni, loadImagesNow)
{
}

TPaintElement::TPaintElement(const std::string& elementName, const std::string& folder,
                             const std::vector<const IniDataKey*>& keys, IniData& picIni, bool loadImagesNow)
    : name(elementName)
{
    // A name of just "_fx" is not enough; "lamp_fx" marks the element as an effect, and CanBeHitAt
    // never hits an effect.
    if (name.size() > 3 && EndsWith(name, "_fx"))
        isEffect = true;
    // Each key is one frame, kept in the order of the list.
    for (const IniDataKey* keyOfElement : keys) {
        const IniDataKey& key = *keyOfElement;
        const std::string value = key.values.empty() ? std::string() : key.values.front();
        // A short line: what is missing is 0, the opacity full and z
        // that of the frame before.
        int v[7] = {0, 0, 0, 0, 0, 255, z};
        // "10 20" gives x 10, y 20, the other fields 0, opacity 255, and z carried over from the
        // previous frame.
        std::sscanf(value.c_str(), "%d%d%d%d%d%d%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
        // The opacity becomes the alpha byte over white: 128 gives 0x80FFFFFF. Each frame
        // overwrites colour, so the last key's opacity wins.
        const uint32_t opacity = uint32_t(std::clamp(v[5], 0, 255));
        colour = (opacity << 24) | 0xFFFFFFu;
        z = v[6];
        auto sprite = std::make_unique<ElementSprite>();
        // The half pixel is undone in GetFramePosition: an x of 10 is stored as 10.5 and reads
        // back as 10.
        sprite->x = float(v[0]) + 0.5f;
        sprite->y = float(v[1]) + 0.5f;
        const std::string path = folder + key.name;
        // A queued sprite is held by raw pointer, which the destructor withdraws with Forget.
        if (loadImagesNow)
            ElementImageQueue::LoadNow(path, *sprite);
        else
            ElementImageQueue::Add(path, sprite.get());
        frames.push_back({path, std::move(sprite)});
        // Only the first "_effect" key builds particles, started at its frame position and
        // looping. isEffect is set even when no particles could be made.
        if (!particles && EndsWith(key.name, "_effect") && key.name.size() >= 8) {
            std::string effect = key.name.substr(0, key.name.size() - 8);
            const size_t slash = effect.rfind('/');
            if (slash != std::string::npos)
                effect = effect.substr(slash + 1);
            particles = CreateParticlesByName(effect);
            if (particles) {
                particles->StartAt(TPoint<float>(float(v[0]) + 0.5f, float(v[1]) + 0.5f));
                particles->SetLooping(true);
            }
            isEffect = true;
        }
    }
    // The entry is the names separated by '/', then period, mode and pause. Empty parts are
    // skipped: "cup//mug" gives cup and mug. The loop ends when start passes the end.
    if (IniDataSection* section = picIni.GetCurrentSection()) {
        IniData::SelectKey(section, name);
        if (section->currentKey && section->currentKey->name == name) {
            IniDataKey* key = section->currentKey;
            const std::string list = key->values.empty() ? std::string() : key->values.front();
            size_t start = 0;
            while (start <= list.size()) {
                size_t slash = list.find('/', start);
                if (slash == std::string::npos)
                    slash = list.size();
                if (slash > start)
                    names.push_back(list.substr(start, slash - start));
                start = slash + 1;
            }
            // A cursor of 1 skips the name list, so the next reads take the second, third and
            // fourth values, each with the current value as its default.
            key->cursor = 1;
            period = IniData::NextFloat(section, std::string(), period);
            mode = IniData::NextInt(section, std::string(), mode);
            // Written as "%.2f": read back as a number with its fraction.
            pause = IniData::NextFloat(section, std::string(), pause);
        }
    }
    // Catches zero, negative, NaN (the comparison fails) and infinite periods, since Update
    // divides by period.
    if (!(period > 0.0f) || !std::isfinite(period)) {
        QUIB_LOG_ERROR("Hidden-object element \"%s\": period %g refused, 1.0 used", name.c_str(), double(period));
        period = 1.0f;
    }
    // Only a non-finite pause is replaced; a negative one stays.
    if (!std::isfinite(pause))
        pause = 1.0f;
    // With period 3 the particles get Rewind(2); periods of 1 or less skip this call.
    if (particles && period - 1.0f > 0.0f)
        particles->Rewind(period - 1.0f);
    // Mode 2 starts in its waiting phase.
    phase = mode == 2 ? 2 : 0;
    // Only the built element gets frame ticks; the placeholder constructor does not subscribe.
    Subscribe(this, MSG_FRAME_TICK);
}

TPaintElement::~TPaintElement()
{
    for (Frame& frame : frames) {
        ElementImageQueue::Forget(frame.sprite.get());
    }
}

void TPaintElement::OnMessage(int32_t id, TMessenger*, TMessageData* data)
{
    if (id == MSG_FRAME_TICK && data)
        Update(data->floatValue);
}

void TPaintElement::OnValue(FloatTransformer*, float value, int id)
{
    // A new value also clears the finished flag, so a tween restarted with the same id reads as
    // running.
    tweenValues[id] = value;
    tweenFinished[id] = false;
}

void TPaintElement::OnFinished(FloatTransformer*, int id) { tweenFinished[id] = true; }

float TPaintElement::TweenValue(int id) const
{
    auto it = tweenValues.find(id);
    // An id never seen reads as 0 and as not finished.
    return it == tweenValues.end() ? 0.0f : it->second;
}

bool TPaintElement::TweenFinished(int id) const
{
    auto it = tweenFinished.find(id);
    return it != tweenFinished.end() && it->second;
}

int TPaintElement::CurrentFrameIndex() const
{
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].sprite.get() == currentFrame)
            return int(i);
    // -1 while no frame is current, before ResetAnimation or the first frame change.
    return -1;
}

void TPaintElement::Update(float seconds)
{
    clock += seconds;
    if (particles)
        particles->Update(seconds);
    const int n = int(frames.size());
    // The clock and particles still advance when there are no frames.
    if (n == 0)
        return;
    const float p = period;
    float& t = clock;
    int index = CurrentFrameIndex();
    bool changeFrame = false;
    switch (mode) {
    case 0:
        // Looping: with n 4 and p 2, t 1.5 gives frame 3, and t 2.3 wraps to 0.3, which gives
        // frame 0.
        if (p <= t)
            t = std::fmod(t, p);
        index = int(t * float(n) / p);
        changeFrame = true;
        break;
    // Forward then back over 2p: with p 2 and n 4, t 2.5 gives 4·(1−0.25) = 3. The second test
    // uses fmod for jumps of more than 4p.
    case 1:
        if (t >= 2.0f * p)
            t -= 2.0f * p;
        if (t >= 2.0f * p)
            t = std::fmod(t, 2.0f * p);
        index = t < p ? int(t * float(n) / p) : int(float(n) * (1.0f - (t - p) / p));
        changeFrame = true;
        break;
    case 2:
        if (phase == 2) {
            // Frame 0 stays up while waiting; when the wait ends the frames play once.
            if (t >= pause) {
                phase = 1;
                t = 0.0f;
            }
        } else if (t >= p) {
            phase = 2;
            // t restarts in [−0.25, 0.245]·pause, so the next wait lasts 0.755 to 1.25 pauses;
            // with pause 2 and a draw of 0 it starts at −0.5 and waits 2.5 s.
            t = (float(Quib::rand() % 100) * 0.5f / 100.0f - 0.25f) * pause;
            index = 0;
            changeFrame = true;
        } else {
            index = int(t * float(n) / p);
            changeFrame = true;
        }
        break;
    case 4:
        // Mode 4 never changes frame; its clock only drives the slide in Draw.
        if (p <= t)
            t = std::fmod(t, p);
        break;
    default:
        break;
    }
    if (changeFrame)
        currentFrame = frames[size_t(std::clamp(index, 0, n - 1))].sprite.get();
}

void TPaintElement::ResetAnimation()
{
    // Without frames currentFrame stays null, so Draw and CanBeHitAt do nothing.
    if (frames.empty())
        return;
    currentFrame = frames.front().sprite.get();
    scale = 1.0f;
    glowColour = 0;
}

void TPaintElement::ApplyScale(ElementSprite& sprite) const
{
    sprite.scaleX = baseScale * scale;
    sprite.scaleY = baseScale * scale;
    // rotation is in degrees, turned to radians here.
    sprite.angle = float(rotation) * kPiF / 180.0f;
}

void TPaintElement::Draw(Graphics& g, const Point& offset, uint32_t drawColour)
{
    if (hidden || !currentFrame)
        return;
    // The translation is truncated to whole pixels and put back after drawing.
    const float oldX = float(int(g.transX));
    const float oldY = float(int(g.transY));
    if (mode == 4) {
        const float q = clock / period;
        const Point size = GetFrameSize();
        // The element slides by clock/period × frame size × pause: q 0.5, width 100 and pause 1
        // give 50 px.
        g.transX = oldX + float(offset.x + int(q * float(size.x) * pause));
        g.transY = oldY + float(offset.y + int(q * float(size.y) * pause));
    } else {
        g.transX = oldX + float(offset.x);
        g.transY = oldY + float(offset.y);
    }
    ApplyScale(*currentFrame);
    const bool oldColorize = g.colorizeImages;
    const Color oldColor = g.color;
    g.colorizeImages = true;
    // 0xFFFFFFFF means the element's own colour, so it cannot ask for plain opaque white.
    g.color = Color(drawColour == 0xFFFFFFFFu ? colour : drawColour);
    if (particles) {
        particles->Draw(&g);
    } else {
        currentFrame->Draw(g);
        // The glow is a second, additive pass of the same frame in glowColour.
        if (glowColour != 0) {
            const DrawMode oldMode = g.drawMode;
            g.drawMode = DRAWMODE_ADDITIVE;
            g.color = Color(glowColour);
            currentFrame->Draw(g);
            g.drawMode = oldMode;
        }
    }
    g.colorizeImages = oldColorize;
    g.color = oldColor;
    g.transX = oldX;
    g.transY = oldY;
}

bool TPaintElement::CanBeHitAt(int x, int y) const
{
    // z 0, which includes the placeholder, is never hit; the pixel test takes picture-relative
    // coordinates.
    if (z == 0 || hidden || isEffect || !currentFrame)
        return false;
    return PixelHitTest(*currentFrame, x, y);
}

Point TPaintElement::GetFramePosition() const
{
    if (!currentFrame)
        return Point(0, 0);
    return Point(int32_t(currentFrame->x - 0.5f), int32_t(currentFrame->y - 0.5f));
}

Point TPaintElement::GetFrameSize() const
{
    // (0, 0) until a queued image has loaded.
    if (!currentFrame || !currentFrame->image)
        return Point(0, 0);
    return Point(currentFrame->image->width, currentFrame->image->height);
}

TPoint<float> TPaintElement::GetFrameCentre(const Point& offset) const
{
    if (!currentFrame)
        return TPoint<float>(0.0f, 0.0f);
    return TPoint<float>(currentFrame->x + float(offset.x) + float(currentFrame->bounds.width / 2),
                  currentFrame->y + float(offset.y) + float(currentFrame->bounds.height / 2));
}

void TPaintElement::WritePicEntry(IniData& picIni) const
{
    IniDataSection* section = picIni.GetCurrentSection();
    if (!section)
        return;
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i)
        joined += (i ? "/" : "") + names[i];
    char numbers[96];
    // %.2f writes period 1.5, mode 0 and pause 1 as ",1.50,0,1.00".
    std::snprintf(numbers, sizeof numbers, ",%.2f,%d,%.2f", double(period), mode, double(pause));
    std::string lowerName = name;
    std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // The entry is parsed into picIni as a one-key text under the current section's name and the
    // lowercased element name.
    picIni.Parse("[" + section->name + "]\n" + lowerName + " = " + joined + numbers + "\n");
}

} // namespace Quib
