// The picture side of a hidden-object level: the frame pictures still to
// load, the elements, the level picture and the choice of each search.
#include "framework/files/IniData.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageDisplay.h"
#include "platform/TextCodecs.h"
#include "src/GameResources.h"
#include "src/GameSettings.h"
#include "src/Lang.h"
#include "src/game/ispy/ElementImageQueue.h"
#include "src/game/ispy/ElementSprite.h"
#include "src/game/ispy/HexKey.h"
#include "src/game/ispy/HogProfile.h"
#include "src/game/ispy/TLevel.h"
#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"
#include "src/particles/ParticlesCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Quib {

// ---- ElementImageQueue -------------------------------------------------------

namespace {

// The pairs in order, and where each sprite's pairs are: a sprite that
// goes away leaves in the time of its own pairs, however many are waiting.
struct PendingList {
    using Pairs = std::list<std::pair<std::string, ElementSprite*>>;
    // Pending (path, sprite) pairs in the order they were added; LoadFirst always takes the front
    // one.
    Pairs pairs;
    // Each sprite maps to iterators into pairs. std::list iterators stay valid when other nodes
    // are erased, so these entries remain usable until their own pair goes.
    std::unordered_multimap<const ElementSprite*, Pairs::iterator> bySprite;
};

// Never destroyed: elements that live in other statics leave it at exit.
PendingList& PendingImages()
{
    static auto* pending = new PendingList();
    return *pending;
}

// Returns null when there is no default registry or it gives no image; callers log that and still
// hand the null to the sprite.
std::unique_ptr<DDImage> CreateElementImage(const std::string& path)
{
    ImageRegistry* registry = DefaultImageRegistry();
    return registry ? registry->CreateImage(path, true) : nullptr;
}

} // namespace

// Null sprites are ignored. One sprite may be added more than once, and each of its pairs is
// indexed under it.
void ElementImageQueue::Add(const std::string& path, ElementSprite* sprite)
{
    if (!sprite)
        return;
    PendingList& pending = PendingImages();
    pending.bySprite.emplace(sprite, pending.pairs.emplace(pending.pairs.end(), path, sprite));
}

size_t ElementImageQueue::Count() { return PendingImages().pairs.size(); }

// Loads one image per call. The front pair's index entry is found among its sprite's entries by
// matching the list head, and it is erased before the node is popped, so the index never keeps an
// iterator to a removed node.
void ElementImageQueue::LoadFirst()
{
    PendingList& pending = PendingImages();
    if (pending.pairs.empty())
        return;
    // Copies, not references: pop_front below destroys the pair.
    auto [path, sprite] = pending.pairs.front();
    auto [from, to] = pending.bySprite.equal_range(sprite);
    for (auto it = from; it != to; ++it) {
        if (it->second == pending.pairs.begin()) {
            pending.bySprite.erase(it);
            break;
        }
    }
    pending.pairs.pop_front();
    // Even a failed load hands a null image to the sprite, so the pair leaves the queue either
    // way.
    std::unique_ptr<DDImage> image = CreateElementImage(path);
    if (!image)
        QUIB_LOG_ERROR("Hidden-object picture: no image \"%s\"", path.c_str());
    // The element's frames own their pictures.
    sprite->TakeImage(std::move(image));
}

// Drops every pending pair of the sprite, so a destroyed sprite never gets an image. The cost
// depends only on that sprite's own pairs.
void ElementImageQueue::Forget(const ElementSprite* sprite)
{
    PendingList& pending = PendingImages();
    auto [from, to] = pending.bySprite.equal_range(sprite);
    for (auto it = from; it != to; ++it)
        pending.pairs.erase(it->second);
    pending.bySprite.erase(from, to);
}

// Both containers are emptied together, so no index entry outlives its list node.
void ElementImageQueue::Clear()
{
    PendingImages().pairs.clear();
    PendingImages().bySprite.clear();
}

// ---- TPaintElement ------------------------------------------------------------

namespace {

constexpr float kPiF = 3.14159265f;

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The key belongs to the element: equal to its name, or the name and '/'.
bool KeyOfElement(const std::string& key, const std::string& elementName)
{
    // For example, "door" matches the keys "door" and "door/open", but not "doorway" or "door2".
    if (key == elementName)
        return true;
    return key.size() > elementName.size() && key.compare(0, elementName.size(), elementName) == 0 &&
           key[elementName.size()] == '/';
}

// The keys of the current section that belong to the element.
std::vector<const IniDataKey*> KeysOfElement(IniData& layers, const std::string& elementName)
{
    std::vector<const IniDataKey*> keys;
    // With no current section the element gets no keys.
    if (IniDataSection* section = layers.GetCurrentSection())
        for (const IniDataKey& key : section->keys)
            if (KeyOfElement(key.name, elementName))
                keys.push_back(&key);
    return keys;
}

} // namespace

TPaintElement::TPaintElement() = default;

// Scans the whole current section for this one element. TPicture uses the other overload, with the
// keys already grouped by KeysByElement.
TPaintElement::TPaintElement(const std::string& elementName, const std::string& folder, IniData& layers,
                             IniData& picIni, bool loadImagesNow)
    : TPaintElement(elementName, folder, KeysOfElement(layers, elementName), picIni, loadImagesNow)
{
}

TPaintElement::TPaintElement(const std::string& elementName, const std::string& folder,
                             const std::vector<const IniDataKey*>& keys, IniData& picIni, bool loadImagesNow)
    : name(elementName)
{
    // An effect is never hit by CanBeHitAt. A name that is exactly "_fx" does not count, because
    // the size must exceed 3.
    if (name.size() > 3 && EndsWith(name, "_fx"))
        isEffect = true;
    for (const IniDataKey* keyOfElement : keys) {
        const IniDataKey& key = *keyOfElement;
        // Only the first value of the key is parsed; a key with no values gives an empty line, so
        // every default applies.
        const std::string value = key.values.empty() ? std::string() : key.values.front();
        // A short line: what is missing is 0, the opacity full and z
        // that of the frame before.
        int v[7] = {0, 0, 0, 0, 0, 255, z};
        std::sscanf(value.c_str(), "%d%d%d%d%d%d%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
        // Opacity is clamped to 0..255 and placed in the top byte over white, so 128 gives
        // 0x80FFFFFF. Every key overwrites colour and z, so the last key's values stay on the
        // element.
        const uint32_t opacity = uint32_t(std::clamp(v[5], 0, 255));
        colour = (opacity << 24) | 0xFFFFFFu;
        z = v[6];
        auto sprite = std::make_unique<ElementSprite>();
        // Positions are stored half a pixel off; GetFramePosition subtracts the half again.
        sprite->x = float(v[0]) + 0.5f;
        sprite->y = float(v[1]) + 0.5f;
        // The image path is the folder joined with the key name.
        const std::string path = folder + key.name;
        // Loading now creates the image at once. Otherwise the sprite waits in ElementImageQueue
        // until LoadFirst reaches it, and the destructor takes it out if that has not happened.
        if (loadImagesNow) {
            std::unique_ptr<DDImage> image = CreateElementImage(path);
            if (!image)
                QUIB_LOG_ERROR("Hidden-object picture: no image \"%s\"", path.c_str());
            sprite->TakeImage(std::move(image));
        } else {
            ElementImageQueue::Add(path, sprite.get());
        }
        // Moving the unique_ptr keeps the sprite's address, so the pointer queued above stays
        // valid while frames owns it.
        frames.push_back({path, std::move(sprite)});
        // Only the first key ending in "_effect" gets a particle system, started at that frame's
        // position and looping. The element counts as an effect even when no system is created.
        if (!particles && EndsWith(key.name, "_effect") && key.name.size() >= 8) {
            std::string effect = key.name.substr(0, key.name.size() - 8);
            // Only the part after the last '/' names the effect.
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
    if (IniDataSection* section = picIni.GetCurrentSection()) {
        IniData::SelectKey(section, name);
        // The entry must match the element's name exactly. Its first value is a '/'-separated list
        // of names; the period, mode and pause follow it.
        if (section->currentKey && section->currentKey->name == name) {
            IniDataKey* key = section->currentKey;
            const std::string list = key->values.empty() ? std::string() : key->values.front();
            size_t start = 0;
            // Empty parts are skipped: "a//b/" gives a and b. The loop ends once start passes the
            // end of the list.
            while (start <= list.size()) {
                size_t slash = list.find('/', start);
                if (slash == std::string::npos)
                    slash = list.size();
                if (slash > start)
                    names.push_back(list.substr(start, slash - start));
                start = slash + 1;
            }
            // Cursor 1 skips the name list, so the next three reads take the second, third and
            // fourth values. Each read is given the member's present value as its fallback.
            key->cursor = 1;
            period = IniData::NextFloat(section, std::string(), period);
            mode = IniData::NextInt(section, std::string(), mode);
            // Written as "%.2f": read back as a number with its fraction.
            pause = IniData::NextFloat(section, std::string(), pause);
        }
    }
    // Update and Draw divide by the period and take fmod of it, so a zero, negative, NaN or
    // infinite period becomes 1.0. The negated comparison is what lets NaN through to this branch.
    if (!(period > 0.0f) || !std::isfinite(period)) {
        QUIB_LOG_ERROR("Hidden-object element \"%s\": period %g refused, 1.0 used", name.c_str(), double(period));
        period = 1.0f;
    }
    // Only a non-finite pause is replaced; zero or negative values are kept.
    if (!std::isfinite(pause))
        pause = 1.0f;
    // Rewind is called only when period minus one is positive; a period of 3 passes 2.
    if (particles && period - 1.0f > 0.0f)
        particles->Rewind(period - 1.0f);
    // Mode 2 starts in its pause phase, so the first cycle waits a full pause, starting from a
    // clock of 0.
    phase = mode == 2 ? 2 : 0;
    // Frame ticks reach Update through OnMessage.
    Subscribe(this, MSG_FRAME_TICK);
}

TPaintElement::~TPaintElement()
{
    // Pending loads of this element's sprites are removed before frames destroys the sprites, so
    // LoadFirst cannot reach a freed one.
    for (Frame& frame : frames) {
        ElementImageQueue::Forget(frame.sprite.get());
    }
}

void TPaintElement::OnMessage(int32_t id, TMessenger*, TMessageData* data)
{
    // A tick without data is ignored; floatValue is taken as the elapsed seconds.
    if (id == MSG_FRAME_TICK && data)
        Update(data->floatValue);
}

void TPaintElement::OnValue(FloatTransformer*, float value, int id)
{
    // Values are kept per tween id, and a new value clears that id's finished flag. TakeElement's
    // flight uses id 0.
    tweenValues[id] = value;
    tweenFinished[id] = false;
}

void TPaintElement::OnFinished(FloatTransformer*, int id) { tweenFinished[id] = true; }

// An id never reported reads as 0.
float TPaintElement::TweenValue(int id) const
{
    auto it = tweenValues.find(id);
    return it == tweenValues.end() ? 0.0f : it->second;
}

// An id never reported counts as not finished.
bool TPaintElement::TweenFinished(int id) const
{
    auto it = tweenFinished.find(id);
    return it != tweenFinished.end() && it->second;
}

// Linear search; returns -1 when there is no current frame or it is not among frames.
int TPaintElement::CurrentFrameIndex() const
{
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].sprite.get() == currentFrame)
            return int(i);
    return -1;
}

void TPaintElement::Update(float seconds)
{
    // The clock and the particles advance even for an element without frames.
    clock += seconds;
    if (particles)
        particles->Update(seconds);
    const int n = int(frames.size());
    if (n == 0)
        return;
    const float p = period;
    float& t = clock;
    // Starting from the current index lets cases that set no new frame keep the one shown.
    int index = CurrentFrameIndex();
    bool changeFrame = false;
    switch (mode) {
    // Loop. With 4 frames, period 2 and clock 2.5, fmod gives 0.5, and 0.5 * 4 / 2 selects frame
    // 1.
    case 0:
        if (p <= t)
            t = std::fmod(t, p);
        index = int(t * float(n) / p);
        changeFrame = true;
        break;
    // Ping-pong over twice the period: forward in the first half, backward in the second. With 4
    // frames, period 1 and clock 1.5, the index is int(4 * 0.5) = 2. A subtraction handles the
    // usual overrun, and fmod handles larger jumps.
    case 1:
        if (t >= 2.0f * p)
            t -= 2.0f * p;
        if (t >= 2.0f * p)
            t = std::fmod(t, 2.0f * p);
        // At a clock of exactly p the backward formula gives n, which the clamp below turns into
        // the last frame.
        index = t < p ? int(t * float(n) / p) : int(float(n) * (1.0f - (t - p) / p));
        changeFrame = true;
        break;
    // Plays once, then waits. Entering the wait shows frame 0 and sets the clock to between -0.25
    // and +0.245 times the pause. The wait therefore lasts between 1.25 and 0.755 pauses, so
    // elements do not stay in step.
    case 2:
        if (phase == 2) {
            if (t >= pause) {
                phase = 1;
                t = 0.0f;
            }
        } else if (t >= p) {
            phase = 2;
            t = (float(Quib::rand() % 100) * 0.5f / 100.0f - 0.25f) * pause;
            index = 0;
            changeFrame = true;
        } else {
            index = int(t * float(n) / p);
            changeFrame = true;
        }
        break;
    // The clock only wraps and the frame stays put; Draw uses the clock to slide the element.
    case 4:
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
    // Does nothing without frames. Otherwise it shows the first frame, with scale 1 and the glow
    // off, and leaves the clock and phase as they are.
    if (frames.empty())
        return;
    currentFrame = frames.front().sprite.get();
    scale = 1.0f;
    glowColour = 0;
}

void TPaintElement::ApplyScale(ElementSprite& sprite) const
{
    // The scale is baseScale times the pulse that DrawPicture sets during a flight; the rotation
    // is kept in degrees and set in radians.
    sprite.scaleX = baseScale * scale;
    sprite.scaleY = baseScale * scale;
    sprite.angle = float(rotation) * kPiF / 180.0f;
}

void TPaintElement::Draw(Graphics& g, const Point& offset, uint32_t drawColour)
{
    if (hidden || !currentFrame)
        return;
    // The translation is saved truncated to whole pixels and restored to those values at the end.
    const float oldX = float(int(g.transX));
    const float oldY = float(int(g.transY));
    if (mode == 4) {
        // Mode 4 shifts by the cycle fraction times the frame size times pause. With a 100x50
        // frame, pause 0.5 and half the period gone, the shift is (25, 12).
        const float q = clock / period;
        const Point size = GetFrameSize();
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
    // 0xFFFFFFFF means "use the element's own colour". DrawPicture passes it for elements in place
    // and a faded white for flying ones.
    g.color = Color(drawColour == 0xFFFFFFFFu ? colour : drawColour);
    if (particles) {
        // A particle element draws only its particles, not its frame.
        particles->Draw(&g);
    } else {
        currentFrame->Draw(g);
        // A non-zero glow draws the same frame a second time, additively, in the glow colour.
        if (glowColour != 0) {
            const DrawMode oldMode = g.drawMode;
            g.drawMode = DRAWMODE_ADDITIVE;
            g.color = Color(glowColour);
            currentFrame->Draw(g);
            g.drawMode = oldMode;
        }
    }
    // The graphics state is put back, so later elements see the caller's colour and translation.
    g.colorizeImages = oldColorize;
    g.color = oldColor;
    g.transX = oldX;
    g.transY = oldY;
}

bool TPaintElement::CanBeHitAt(int x, int y) const
{
    // z 0 (the placeholder), hidden elements, effects and frameless elements are never hit;
    // otherwise the hit is decided per pixel of the current frame.
    if (z == 0 || hidden || isEffect || !currentFrame)
        return false;
    return PixelHitTest(*currentFrame, x, y);
}

Point TPaintElement::GetFramePosition() const
{
    if (!currentFrame)
        return Point(0, 0);
    // Removes the half-pixel added at construction, giving the layer file's integer position.
    return Point(int32_t(currentFrame->x - 0.5f), int32_t(currentFrame->y - 0.5f));
}

Point TPaintElement::GetFrameSize() const
{
    // The size is 0x0 while the frame's image is missing or still waiting in the queue.
    if (!currentFrame || !currentFrame->image)
        return Point(0, 0);
    return Point(currentFrame->image->width, currentFrame->image->height);
}

TPoint<float> TPaintElement::GetFrameCentre(const Point& offset) const
{
    if (!currentFrame)
        return TPoint<float>(0.0f, 0.0f);
    // The half sizes use integer division, so a width of 7 adds 3.
    return TPoint<float>(currentFrame->x + float(offset.x) + float(currentFrame->bounds.width / 2),
                  currentFrame->y + float(offset.y) + float(currentFrame->bounds.height / 2));
}

// Writes the entry in the form that the constructor reads: names "a" and "b", period 1, mode 0 and
// pause 1 give "name = a/b,1.00,0,1.00". The name is lowercased first. The entry is fed to picIni
// by parsing a one-key text under the current section's header.
void TPaintElement::WritePicEntry(IniData& picIni) const
{
    IniDataSection* section = picIni.GetCurrentSection();
    if (!section)
        return;
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i)
        joined += (i ? "/" : "") + names[i];
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ",%.2f,%d,%.2f", double(period), mode, double(pause));
    std::string lowerName = name;
    std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    picIni.Parse("[" + section->name + "]\n" + lowerName + " = " + joined + numbers + "\n");
}

// ---- TPicture -------------------------------------------------------------------

namespace {

// The enum value also indexes the made sets in LoadLayers.
enum class ElementKind { Scenery, Item, Sphere };

// The element a layer key belongs to: "trash/<name>" objects to find,
// "spheres/<name>" spheres, anything else scenery named by its first part.
std::string ElementNameOf(const std::string& key, ElementKind& kind)
{
    // "trash/key/open" gives "trash/key" (Item), "spheres/red" gives itself (Sphere), and
    // "door/open" gives "door" (Scenery).
    for (auto [prefix, k] : {std::pair<std::string, ElementKind>{"trash/", ElementKind::Item},
                             std::pair<std::string, ElementKind>{"spheres/", ElementKind::Sphere}}) {
        if (key.compare(0, prefix.size(), prefix) == 0) {
            kind = k;
            const size_t slash = key.find('/', prefix.size());
            return slash == std::string::npos ? key : key.substr(0, slash);
        }
    }
    kind = ElementKind::Scenery;
    const size_t slash = key.find('/');
    return slash == std::string::npos ? key : key.substr(0, slash);
}

// Returns the first element with that exact name, or null.
TPaintElement* FindByName(const std::vector<std::unique_ptr<TPaintElement>>& list, const std::string& elementName)
{
    for (const std::unique_ptr<TPaintElement>& e : list)
        if (e->name == elementName)
            return e.get();
    return nullptr;
}

// The keys of a layers section by the names of the elements they may
// belong to: the key itself and its parts before its first and its second
// '/' (an element's name has at most two parts). Each key is named at most
// three times, so the elements of a long file are built in linear time.
std::unordered_map<std::string, std::vector<const IniDataKey*>> KeysByElement(const IniDataSection* section)
{
    std::unordered_map<std::string, std::vector<const IniDataKey*>> byElement;
    if (!section)
        return byElement;
    // For example, "trash/key/open" is filed under "trash/key/open", "trash" and "trash/key".
    // ElementNameOf looks the key up under "trash/key".
    for (const IniDataKey& key : section->keys) {
        byElement[key.name].push_back(&key);
        const size_t first = key.name.find('/');
        if (first == std::string::npos)
            continue;
        byElement[key.name.substr(0, first)].push_back(&key);
        const size_t second = key.name.find('/', first + 1);
        if (second != std::string::npos)
            byElement[key.name.substr(0, second)].push_back(&key);
    }
    return byElement;
}

// A set of keys that answers, in the time of reading a name, whether the
// name and one of the keys agree as far as the shorter of them goes. A
// radix tree: each edge holds the run of characters its keys share, so the
// tree takes memory in proportion to the keys' characters, and a long key
// is one node.
class PrefixTree {
public:
    explicit PrefixTree(const std::vector<std::string>& keys)
    {
        // Node 0 is the root, with an empty label; children are kept as indices, which stay valid
        // as nodes grows.
        nodes.emplace_back();
        for (const std::string& key : keys)
            Insert(key);
        empty = keys.empty();
    }

    // With the key "trash/key/open", the name "trash/key" and the name "trash/key/open/x" share a
    // prefix with it, but "trash/cup" does not. With an empty key list the answer is always false.
    bool SharesPrefix(const std::string& name) const
    {
        if (empty)
            return false;
        size_t node = 0;
        size_t pos = 0;
        for (;;) {
            if (nodes[node].ends || pos == name.size())
                return true; // a key is where the name starts, or the name where a key starts
            const size_t child = ChildFor(node, name[pos]);
            if (child == kNone)
                return false;
            const std::string& label = nodes[child].label;
            // Compares only as far as both the edge and the rest of the name go.
            const size_t n = std::min(label.size(), name.size() - pos);
            if (name.compare(pos, n, label, 0, n) != 0)
                return false;
            if (n < label.size())
                return true; // the name ends inside a key
            pos += n;
            node = child;
        }
    }

private:
    static constexpr size_t kNone = size_t(-1);

    struct Node {
        std::string label; // the characters of the edge into the node
        bool ends = false; // a key ends here
        std::vector<size_t> children;
    };

    // Children differ in their first character, so at most one can match.
    size_t ChildFor(size_t node, char c) const
    {
        for (size_t child : nodes[node].children)
            if (nodes[child].label[0] == c)
                return child;
        return kNone;
    }

    // Inserting "ab" and then "ac" splits the edge "ab" into "a", which has children "b" and "c".
    // Inserting "ab" after "abc" splits the edge at "ab" and marks that middle node as a key end.
    void Insert(const std::string& key)
    {
        size_t node = 0;
        size_t pos = 0;
        while (pos < key.size()) {
            const size_t child = ChildFor(node, key[pos]);
            if (child == kNone) {
                nodes.push_back(Node{key.substr(pos), true, {}});
                nodes[node].children.push_back(nodes.size() - 1);
                return;
            }
            const std::string& label = nodes[child].label;
            size_t common = 0;
            while (common < label.size() && pos + common < key.size() && label[common] == key[pos + common])
                ++common;
            if (common < label.size()) {
                // Split the edge where the key leaves it.
                Node middle{label.substr(0, common), false, {child}};
                nodes[child].label.erase(0, common);
                nodes.push_back(std::move(middle));
                // The parent's link to the old child now points to the middle node.
                std::replace(nodes[node].children.begin(), nodes[node].children.end(), child, nodes.size() - 1);
                node = nodes.size() - 1;
            } else {
                node = child;
            }
            pos += common;
        }
        // Reached when the key ends exactly at a node, including one just made by a split.
        nodes[node].ends = true;
    }

    std::vector<Node> nodes;
    bool empty = true;
};

template <class Element>
void StableSortByZ(std::vector<Element>& list)
{
    // A stable sort keeps file order among elements with equal z, so drawing and hit order stay
    // predictable.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->z < b->z; });
}

// Only ASCII letters are lowered; this gives the section names used for both ini files.
std::string LowerAsciiCopy(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

} // namespace

void SortByZ(std::vector<TPaintElement*>& list)
{
    StableSortByZ(list);
}

// Returns non-owning pointers in the same order; the unique_ptrs keep ownership.
std::vector<TPaintElement*> ElementList(const std::vector<std::unique_ptr<TPaintElement>>& elements)
{
    std::vector<TPaintElement*> list;
    list.reserve(elements.size());
    for (const std::unique_ptr<TPaintElement>& e : elements)
        list.push_back(e.get());
    return list;
}

std::u16string LookupKeyText(const std::string& section, const std::string& key)
{
    return Lang::Instance()(section, key);
}

TPicture::TPicture(const std::string& pictureName, TLevel* owner, bool loadImagesNow)
    : level(owner), name(pictureName)
{
    LoadLayers(loadImagesNow);
    const Rect corners = GetGameIniRect("Picture", "Game", Rect(0, 0, 0, 0));
    // The rectangle is read as two corners and normalised: (100, 50, 20, 300) gives x 20, y 50,
    // width 80 and height 250.
    pictureRect = Rect(std::min(corners.x, corners.width), std::min(corners.y, corners.height),
                       std::abs(corners.x - corners.width), std::abs(corners.y - corners.height));
    placeholder = std::make_unique<TPaintElement>();
    // The placeholder is hidden and has z 0, so it is never drawn or hit; Reset appends it to each
    // search's draw list.
    placeholder->hidden = true;
    placeholder->z = 0;
    // Hint requests arrive as messages; OnMessage acts on them only after NotifyReady.
    Subscribe(static_cast<TMessenger*>(this), MSG_HINT_REQUESTED);
}

TPicture::~TPicture()
{
    // The notepad is a member that was attached to the parent, so it is detached before it is
    // destroyed.
    if (notepad.parent)
        notepad.parent->DetachChild(&notepad);
    // The lists of non-owning pointers are emptied before the owning lists release the elements.
    drawList.clear();
    flying.clear();
    for (auto* list : {&scenery, &items, &spheres})
        list->clear();
}

void TPicture::OnAttachedToManager(WidgetManager* widgetManager)
{
    Widget::OnAttachedToManager(widgetManager);
    // The notepad joins the same parent as the picture; the check prevents attaching it twice.
    if (parent && notepad.parent != parent)
        parent->AttachChild(&notepad);
}

void TPicture::OnMessage(int32_t id, TMessenger*, TMessageData*)
{
    if (id == MSG_HINT_REQUESTED && hintsEnabled)
        ShowHint();
}

void TPicture::OnValue(FloatTransformer*, float, int) {}
void TPicture::OnFinished(FloatTransformer*, int) {}

void TPicture::LoadLayers(bool loadImagesNow)
{
    scenery.clear();
    items.clear();
    spheres.clear();
    const std::string folder = Folder();
    // Both layers.ini and pic.ini are read under the picture's lowercased name.
    const std::string section = LowerAsciiCopy(name);
    IniData layersIni;
    layersIni.LoadFile(folder + "layers.ini");
    std::vector<std::string> layerKeys;
    layersIni.GetKeyNames(section, layerKeys);
    const std::string picPath = folder + "pic.ini";
    IniData picIni;
    picIni.LoadFile(picPath);
    std::vector<std::string> objectKeys;
    picIni.GetKeyNames(section, objectKeys);
    // What does not match is told by the file's name: entries without
    // layers, objects without entries, entries short of their four values
    // (a file cut short shows as all three).
    std::vector<std::string> dropped, added, incomplete;
    bool rewrite = false;
    // A pic.ini entry is kept when a layer key and the entry's name agree as far as the shorter
    // goes, so "trash/key" is kept for the layer "trash/key/open". Other entries are logged as
    // dropped and force a rewrite.
    const PrefixTree layerTree(layerKeys);
    std::erase_if(objectKeys, [&](const std::string& objectKey) {
        if (layerTree.SharesPrefix(objectKey))
            return false;
        rewrite = true;
        dropped.push_back(objectKey);
        return true;
    });
    const std::unordered_set<std::string> objectSet(objectKeys.begin(), objectKeys.end());
    picIni.SelectSection(section);
    if (IniDataSection* picSection = picIni.GetCurrentSection()) {
        // Short entries are only logged; by themselves they do not force a rewrite.
        for (const IniDataKey& key : picSection->keys)
            if (key.values.size() < 4)
                incomplete.push_back(key.name);
    }
    // The keys are grouped once, so each element is built without rescanning the section.
    const auto keysByElement = KeysByElement(layersIni.SelectSection(section));
    std::unordered_set<std::string> made[3];
    std::unordered_set<std::string> addedSet;
    for (const std::string& key : layerKeys) {
        ElementKind kind;
        const std::string elementName = ElementNameOf(key, kind);
        std::vector<std::unique_ptr<TPaintElement>>& list = kind == ElementKind::Item     ? items
                                                            : kind == ElementKind::Sphere ? spheres
                                                                                          : scenery;
        // An element is built on the first layer key that names it, and later keys of the same
        // element are skipped. Each kind has its own set, so an item and a scenery element may
        // share a name.
        if (made[int(kind)].insert(elementName).second) {
            const auto keys = keysByElement.find(elementName);
            auto element = std::make_unique<TPaintElement>(
                elementName, folder, keys == keysByElement.end() ? std::vector<const IniDataKey*>() : keys->second,
                picIni, loadImagesNow);
            element->sphere = kind == ElementKind::Sphere;
            list.push_back(std::move(element));
        }
        // An item with no pic.ini entry forces a rewrite and is logged once, however many layer
        // keys it has.
        if (kind == ElementKind::Item && !objectSet.count(elementName)) {
            rewrite = true;
            if (addedSet.insert(elementName).second)
                added.push_back(elementName);
        }
    }
    // Logs list at most five names, with ", ..." when there are more.
    auto some = [](const std::vector<std::string>& names) {
        std::string out;
        for (size_t i = 0; i < names.size() && i < 5; ++i)
            out += (i ? ", " : "") + names[i];
        return names.size() > 5 ? out + ", ..." : out;
    };
    if (!added.empty())
        QUIB_LOG_ERROR("Hidden-object picture \"%s\": %s has no entry for %d objects (%s); they get default values",
                       name.c_str(), picPath.c_str(), int(added.size()), some(added).c_str());
    if (!dropped.empty())
        QUIB_LOG_ERROR("Hidden-object picture \"%s\": %s has entries for %d objects without layers (%s)", name.c_str(),
                       picPath.c_str(), int(dropped.size()), some(dropped).c_str());
    if (!incomplete.empty())
        QUIB_LOG_ERROR("Hidden-object picture \"%s\": %s has %d entries short of their four values (%s); the file "
                       "may be cut short",
                       name.c_str(), picPath.c_str(), int(incomplete.size()), some(incomplete).c_str());
    // The entries of all items are written, not only the new ones, and the file is saved back to
    // the same path.
    if (rewrite) {
        picIni.SelectSection(section);
        WriteItemEntries(picIni);
        if (!picIni.WriteFile(picPath))
            QUIB_LOG_ERROR("Hidden-object picture \"%s\": pic.ini not written", name.c_str());
    }
    StableSortByZ(scenery);
    StableSortByZ(items);
    StableSortByZ(spheres);
    // Spheres are placed and restored by their frame position.
    for (const std::unique_ptr<TPaintElement>& e : spheres)
        e->ResetAnimation();
}

void TPicture::WriteItemEntries(IniData& picIni) const
{
    picIni.SelectSection(LowerAsciiCopy(name));
    for (const std::unique_ptr<TPaintElement>& e : items)
        e->WritePicEntry(picIni);
}

TPaintElement* TPicture::FindItem(const std::string& elementName) const { return FindByName(items, elementName); }

TPaintElement* TPicture::FindScenery(const std::string& elementName) const
{
    return FindByName(scenery, elementName);
}

TPaintElement* TPicture::FindElementByText(const std::u16string& itemText) const
{
    // Only the current search's draw list is searched, so items left out of the search are not
    // found.
    for (TPaintElement* e : drawList)
        if (e->text == itemText)
            return e;
    return nullptr;
}

void TPicture::ReleaseElementsOfText(const std::u16string& itemText)
{
    // Items outside the search have empty text after Reset, so an empty text is ignored rather
    // than matching them.
    if (itemText.empty())
        return;
    for (TPaintElement* e : drawList)
        if (e->text == itemText)
            e->SetTaken(false);
}

TPaintElement* TPicture::HitTest(int px, int py) const
{
    if (blocked || drawList.empty())
        return nullptr;
    // Coordinates are made relative to the picture rectangle, as the elements' positions are.
    const float fx = float(px - pictureRect.x);
    const float fy = float(py - pictureRect.y);
    // Nine probes, the point itself and offsets of 2 pixels around it, make small or thin elements
    // easier to hit.
    const float probes[9][2] = {{0, 0}, {0, -2}, {0, 2}, {-2, 0}, {2, 0}, {-2, -2}, {-2, 2}, {2, -2}, {2, 2}};
    TPaintElement* takenHit = nullptr;
    // Every element is examined, the first too: a search restored from the
    // profile has no placeholder in front, and the placeholder (z 0) is
    // never hit anyway.
    for (size_t i = drawList.size(); i-- > 0;) {
        TPaintElement* e = drawList[i];
        for (const auto& probe : probes) {
            if (e->CanBeHitAt(int(fx + probe[0]), int(fy + probe[1]))) {
                if (!e->taken)
                    return e;
                takenHit = e;
                break;
            }
        }
    }
    return takenHit;
}

void TPicture::TakeElement(TPaintElement* element)
{
    // An element that is not in the draw list (already taken or never listed) is left alone.
    auto it = std::find(drawList.begin(), drawList.end(), element);
    if (it == drawList.end())
        return;
    drawList.erase(it);
    flying.push_back(element);
    // The old id-0 state is cleared, so a finished flag from an earlier flight cannot end this one
    // at once.
    element->tweenValues.erase(0);
    element->tweenFinished.erase(0);
    // A line tween from 0 to 1 with id 0 reports to the element's OnValue and OnFinished, and
    // Process takes it over.
    auto* tween = new FloatTrLine(0.0f, 1.0f, 2.0f, 0);
    FloatTransformer::AddListener(tween, element);
    Process::AddToList(tween);
}

void TPicture::DrawPicture(Graphics& g)
{
    const bool oldSmooth = g.smooth;
    const Rect oldClip = g.clipRect;
    g.smooth = false;
    const Point origin(pictureRect.x, pictureRect.y);
    for (TPaintElement* e : drawList)
        e->Draw(g, origin, 0xFFFFFFFFu);
    // Finished flights are erased in place without advancing i.
    for (size_t i = 0; i < flying.size();) {
        TPaintElement* e = flying[i];
        if (e->TweenFinished(0)) {
            flying.erase(flying.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
        // The first quarter of the tween is a pulse: at v 0.125 the scale is about 1.2. The rest,
        // c from 0 to 1, carries the element toward screen point (512, 768) on an arc up to 100
        // pixels high at c 0.5, fading out as it goes.
        const float v = e->TweenValue(0);
        const float a = std::min(0.25f, v) * 4.0f;
        const float c = std::max(v - 0.25f, 0.0f) / 0.75f;
        e->scale = std::sin(a * 3.14f) * 0.2f + 1.0f;
        const Point pos = e->GetFramePosition();
        const Point size = e->GetFrameSize();
        const int dx = int(float(512 - pictureRect.x - pos.x) * c);
        const int dy = int(double(float(768 - pos.y - pictureRect.y) * c) - std::sin(double(c) * 3.14) * 100.0);
        // These offsets keep the scaled frame centred on its unscaled place.
        const int ox = int((1.0f - e->scale) * float(size.x) * 0.5f);
        const int oy = int((1.0f - e->scale) * float(size.y) * 0.5f);
        const uint32_t alpha = uint32_t(std::clamp(int((1.0f - c) * 255.0f), 0, 255));
        e->Draw(g, Point(pictureRect.x + ox + dx, pictureRect.y + oy + dy), (alpha << 24) | 0xFFFFFFu);
    }
    // While blocked, the picture is darkened and a "Pause" text is drawn in a band a quarter of
    // its height, centred vertically.
    if (blocked) {
        g.color = Color(0xCF000000u);
        g.FillRectangle(pictureRect);
        const int h = pictureRect.height;
        g.SaveState();
        g.font = FONT_BUTTON;
        g.color = Color(0xFFFFFFFFu);
        g.font = FONT_CORBEL;
        g.DrawWrappedText(Lang::Instance()("Interface", "Pause"),
                          Rect(pictureRect.x, pictureRect.y + h / 2 - h / 8, pictureRect.width, 2 * h / 8), -1, 0,
                          nullptr);
        g.RestoreState();
    }
    g.smooth = oldSmooth;
    g.clipRect = oldClip;
    // The notepad is drawn last, over the picture and any flying elements.
    notepad.Draw(g);
}

void TPicture::ShowHint()
{
    // When the notepad offers no line, or the picture is blocked, no hint is given and no message
    // is sent.
    TNotepad::TRecord* record = notepad.PickHintRecord();
    if (!record || blocked)
        return;
    TPaintElement* element = FindElementByText(record->keyText);
    if (!element)
        return;
    // MSG_HINT_GIVEN goes first, then MSG_HINT_TARGET with the element that carries the chosen
    // line's text.
    SendNoData(static_cast<TMessenger*>(this), MSG_HINT_GIVEN);
    TMessageData data(element);
    Send(static_cast<TMessenger*>(this), MSG_HINT_TARGET, &data);
}

void TPicture::NotifyReady()
{
    // Hint requests are ignored until this point.
    hintsEnabled = true;
    TMessageData data(this);
    Send(static_cast<TMessenger*>(this), MSG_PICTURE_READY, &data);
}

bool TPicture::CheckFinished()
{
    // A search with no lines at all (none built yet) is not a win.
    if (!finishedSent && notepad.RecordCount() > 0 && notepad.AllFound()) {
        // The latch sends the completion message once per search; Reset clears it, and later calls
        // just return true.
        finishedSent = true;
        TMessageData data(this);
        Send(static_cast<TMessenger*>(this), MSG_PICTURE_COMPLETE, &data);
    }
    return finishedSent;
}

// ---- The search -------------------------------------------------------------------

void TPicture::Reset()
{
    // Scenery is always drawn; items are added below as search lines or as unlisted extras.
    drawList = ElementList(scenery);
    notepad.Clear(this);
    // Objects left out of this search keep no text of an earlier one.
    for (const std::unique_ptr<TPaintElement>& e : items)
        e->text.clear();
    // The hog item, when found, counts toward this total.
    int count = itemsInHog;
    const std::string usedSection = "ispy_" + name + "_used";

    // Items are grouped by the translated text of each of their names, so elements sharing a text
    // form one line, and an element with two names sits in two groups.
    std::map<std::u16string, std::vector<TPaintElement*>> groups;
    for (TPaintElement* e : ElementList(items))
        for (const std::string& n : e->names) {
            if (n.empty())
                continue;
            std::vector<TPaintElement*>& group = groups[LookupKeyText("Keys", n)];
            if (std::find(group.begin(), group.end(), e) == group.end())
                group.push_back(e);
        }
    const std::u16string target = LookupKeyText("Keys", hogItem);

    // Candidates by use count: the texts with a profile key in key order,
    // then the others in text order.
    std::map<int, std::vector<std::u16string>> candidates;
    std::vector<std::u16string> filed;
    std::vector<std::string> keys;
    ListProfileSectionKeys(usedSection, keys);
    for (const std::string& key : keys) {
        const std::u16string t = DecodeHexKey(key);
        // Skips the hog item's text, texts with no group in this picture, and texts already filed.
        if (t == target || !groups.count(t) || std::find(filed.begin(), filed.end(), t) != filed.end())
            continue;
        int uses = 0;
        ProfileGetInt(usedSection, key, uses);
        candidates[uses].push_back(t);
        filed.push_back(t);
    }
    // Texts never counted in the profile join the zero-use bucket after the counted ones.
    for (const auto& [t, group] : groups)
        if (t != target && std::find(filed.begin(), filed.end(), t) == filed.end())
            candidates[0].push_back(t);

    std::vector<TPaintElement*> rest = ElementList(items);
    // Removes a text from the groups and from every bucket, and drops buckets that become empty,
    // so candidates.begin() always has a text while any remain.
    auto removeGroup = [&](const std::u16string& t) {
        groups.erase(t);
        for (auto it = candidates.begin(); it != candidates.end();) {
            std::erase(it->second, t);
            it = it->second.empty() ? candidates.erase(it) : std::next(it);
        }
    };
    // A line's count is its group size, and each element in the group takes the line's text and
    // moves from rest to the draw list.
    auto list = [&](const std::u16string& t, const std::vector<TPaintElement*>& group) {
        notepad.AddRecord(t, int32_t(group.size()));
        for (TPaintElement* e : group) {
            e->text = t;
            drawList.push_back(e);
            auto at = std::find(rest.begin(), rest.end(), e);
            if (at != rest.end())
                rest.erase(at);
            else
                ProcessLog::GetInstance()->LogInfo("%s->%s", e->name, name);
        }
    };
    // The groups of all names of the listed elements are removed, so no element can end up on two
    // lines.
    auto removeGroupsOfNames = [&](const std::vector<TPaintElement*>& group) {
        for (TPaintElement* e : group)
            for (const std::string& n : e->names)
                if (!n.empty())
                    removeGroup(LookupKeyText("Keys", n));
    };

    // The hog item's group, when found, is listed first and uses up one of the lines; an unmatched
    // hog item is logged and the search goes on without it.
    if (!hogItem.empty()) {
        auto found = groups.find(target);
        if (found != groups.end()) {
            --count;
            const std::vector<TPaintElement*> group = found->second;
            list(target, group);
            removeGroup(target);
            removeGroupsOfNames(group);
        } else {
            QUIB_LOG_ERROR("hog item not found: \"%s\"", Utf16ToUtf8(target));
        }
    }
    while (count != 0) {
        --count;
        if (groups.empty() || candidates.empty())
            break;
        std::vector<std::u16string>& texts = candidates.begin()->second;
        // Each line is a random pick from the least-used bucket: with the counts {0: [a, b], 3:
        // [c]}, only a or b can be chosen.
        const size_t r = size_t(Quib::rand()) % texts.size();
        const std::u16string t = texts[r];
        const std::vector<TPaintElement*> group = groups[t];
        list(t, group);
        removeGroup(t);
        removeGroupsOfNames(group);
    }
    notepad.Layout();
    // Items left off every line are still drawn, with empty text.
    for (TPaintElement* e : rest)
        drawList.push_back(e);
    drawList.push_back(placeholder.get());
    for (TPaintElement* e : drawList)
        e->SetTaken(true);
    notepad.ActivateLines();
    for (TPaintElement* e : drawList)
        e->ResetAnimation();
    // The sort places the z-0 placeholder before every element with positive z.
    SortByZ(drawList);
    finishedSent = false;
}

void TPicture::CountItemUse(const std::u16string& itemText)
{
    // The key is the hex encoding of the text, matching the keys that Reset decodes.
    const std::string section = "ispy_" + name + "_used";
    const std::string key = EncodeHexKey(itemText);
    int uses = 0;
    // The first use writes 1 and later ones add 1, which Reset reads to prefer less-used texts.
    if (ProfileGetInt(section, key, uses))
        ProfileSet(section, key, std::to_string(uses + 1));
    else
        ProfileSet(section, key, "1");
}

void TPicture::PlaceSphere(TPaintElement* element)
{
    // A null element is ignored; the draw list is re-sorted so the sphere lands at its z.
    if (!element)
        return;
    drawList.push_back(element);
    SortByZ(drawList);
}

void TPicture::RestoreSphereAt(const Point& point)
{
    for (TPaintElement* e : ElementList(spheres)) {
        // The sphere is matched by its frame position, which LoadLayers made available. Only the
        // first match is used, it is not added twice, and nothing happens when no sphere matches.
        if (e->GetFramePosition() == point) {
            if (std::find(drawList.begin(), drawList.end(), e) == drawList.end())
                drawList.push_back(e);
            SortByZ(drawList);
            return;
        }
    }
}

} // namespace Quib
