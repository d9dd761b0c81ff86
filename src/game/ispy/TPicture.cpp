// The picture of a hidden-object level: its elements and the choice of
// each search.
#include "framework/files/IniData.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "framework/files/StringUtils.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageDisplay.h"
#include "platform/TextCodecs.h"
#include "src/GameResources.h"
#include "src/GameSettings.h"
#include "src/IniLines.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/PsdPicture.h"
#include "src/game/ispy/ElementImageQueue.h"
#include "src/game/ispy/ElementSprite.h"
#include "src/game/ispy/HexKey.h"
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

namespace {

enum class ElementKind { Scenery, Item, Sphere };

// The element a layer key belongs to: "trash/<name>" objects to find,
// "spheres/<name>" spheres, anything else scenery named by its first part.
std::string ElementNameOf(const std::string& key, ElementKind& kind)
{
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
        nodes.emplace_back();
        for (const std::string& key : keys)
            Insert(key);
        empty = keys.empty();
    }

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

    size_t ChildFor(size_t node, char c) const
    {
        for (size_t child : nodes[node].children)
            if (nodes[child].label[0] == c)
                return child;
        return kNone;
    }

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
                std::replace(nodes[node].children.begin(), nodes[node].children.end(), child, nodes.size() - 1);
                node = nodes.size() - 1;
            } else {
                node = child;
            }
            pos += common;
        }
        nodes[node].ends = true;
    }

    std::vector<Node> nodes;
    bool empty = true;
};

template <class Element>
void StableSortByZ(std::vector<Element>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->z < b->z; });
}

// Why the layers.ini of a level is refused, with the line where it goes
// past the bound; empty when it is not. It is bounded as a layered picture
// is, in bytes and in layers; as the reader keeps every value of a key
// (values are separated by commas) and every section, values count as
// layers, and sections are bounded alike.
std::string LayersRefusal(std::string_view text)
{
    int32_t layers = 0;
    int32_t sections = 0;
    std::string refusal;
    ForEachIniLine(text.substr(0, text.find('\0')), [&](const IniLine& line) {
        const size_t equals = line.text.find('=');
        if (IniSectionName(line.text)) {
            if (++sections > PsdPicture::kMaxLayers)
                refusal = StrFormat("line %d: more than %d sections", line.number, PsdPicture::kMaxLayers);
        } else if (equals != std::string_view::npos && sections > 0) {
            layers += 1 + int32_t(std::count(line.text.begin() + equals, line.text.end(), ','));
            if (layers > PsdPicture::kMaxLayers)
                refusal = StrFormat("line %d: more than %d layers", line.number, PsdPicture::kMaxLayers);
        }
        return refusal.empty();
    });
    return refusal;
}

// An entry of pic.ini as the level writes it: the names, then three
// numbers (period, mode, pause).
bool IsWholeEntry(std::string_view value)
{
    std::vector<std::string> values;
    SplitCommaTrimmed(value, values);
    if (values.size() < 4)
        return false;
    for (size_t i = 1; i < 4; ++i) {
        size_t end = 0;
        ParseDoubleC(values[i], &end);
        if (end == 0 || end != values[i].size())
            return false;
    }
    return true;
}

// What is wrong with a level's pic.ini as it was read: empty when it reads
// whole or is not there at all (the level then writes it). A file that
// cannot be opened or is past the bound, holds lines an entry list written
// whole never holds, ends inside a line, or (for a level with objects)
// holds no entry for the level, is not written back.
std::string PicFileProblem(const IniFileText& file, const std::string& section, bool hasObjects)
{
    if (!file.found)
        return file.Missing() ? std::string() : file.OpenProblem();
    if (!file.fits)
        return StrFormat("larger than %d bytes; none of its entries is used", PsdPicture::kMaxFileSize);
    const std::string_view text = file.text;
    if (std::string zero = ZeroByteProblem(text); !zero.empty())
        return zero;
    DamagedLines damaged;
    bool current = false, sectionSeen = false;
    int entries = 0;
    WalkIniLines(
        StringToLower(text), "an entry", damaged,
        [&](std::string_view name) {
            current = name == section;
            sectionSeen = sectionSeen || current;
        },
        [&](const IniLine& line, std::string_view value) {
            if (current) {
                ++entries;
                if (line.ended && !IsWholeEntry(value))
                    damaged.Add(line, "holds a damaged entry");
            }
            return true;
        });
    if (std::string told = damaged.Told(); !told.empty())
        return told;
    if (const std::optional<IniLine> last = CutLastLine(text))
        return CutShortProblem(text, *last, "entry", "entries");
    if (IsBlankText(text))
        return "empty";
    if (hasObjects && !sectionSeen)
        return StrFormat("no section [%s]", section);
    if (hasObjects && entries == 0)
        return StrFormat("no entry in its section [%s]", section);
    return std::string();
}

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
    pictureRect = Rect(std::min(corners.x, corners.width), std::min(corners.y, corners.height),
                       std::abs(corners.x - corners.width), std::abs(corners.y - corners.height));
    placeholder = std::make_unique<TPaintElement>();
    placeholder->hidden = true;
    placeholder->z = 0;
    Subscribe(static_cast<TMessenger*>(this), MSG_HINT_REQUESTED);
}

TPicture::~TPicture()
{
    if (notepad.parent)
        notepad.parent->DetachChild(&notepad);
    drawList.clear();
    flying.clear();
    for (auto* list : {&scenery, &items, &spheres})
        list->clear();
}

void TPicture::OnAttachedToManager(WidgetManager* widgetManager)
{
    Widget::OnAttachedToManager(widgetManager);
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
    const std::string section = LowerAsciiCopy(name);
    // A layers.ini is checked as a scene's picture is, and told to the
    // player alike. A file past the bounds gives no layers; a damaged one
    // gives the layers as they read.
    const std::string layersPath = folder + "layers.ini";
    const IniFileText layersFile = ReadIniFile(layersPath, PsdPicture::kMaxFileSize);
    // The level's own bounds first: they stop a file of countless sections
    // before the lines are looked at.
    std::string problem = layersFile.fits && layersFile.found ? LayersRefusal(layersFile.text) : std::string();
    bool refused = !problem.empty();
    if (!refused)
        problem = PsdPicture::CheckLayersFile(layersFile, refused);
    if (refused) {
        QUIB_LOG_ERROR("Hidden-object picture \"%s\": %s is refused (%s); none of its layers is used", name,
                       layersPath, problem);
        PsdPicture::TellProblem("hidden-object picture", layersPath, problem + PsdPicture::kNoneUsed);
        return;
    }
    IniData layersIni;
    layersIni.fileName = layersPath;
    layersIni.Parse(StringToLower(layersFile.text));
    std::vector<std::string> layerKeys;
    std::vector<std::string> sections;
    layersIni.GetSectionNames(sections);
    if (problem.empty() && std::find(sections.begin(), sections.end(), section) == sections.end())
        problem = StrFormat("no section [%s]", section);
    layersIni.GetKeyNames(section, layerKeys);
    // pic.ini is read as it is, and written back only when both files read
    // whole: a file that cannot be opened is never replaced, and one read
    // badly never made permanent.
    const std::string picPath = folder + "pic.ini";
    const IniFileText picFile = ReadIniFile(picPath, PsdPicture::kMaxFileSize);
    IniData picIni;
    picIni.fileName = picPath;
    if (picFile.fits)
        picIni.Parse(StringToLower(picFile.text));
    std::vector<std::string> objectKeys;
    picIni.GetKeyNames(section, objectKeys);
    // What does not match is told by the file's name: entries without
    // layers, objects without entries, entries short of their four values
    // (a file cut short shows as all three).
    std::vector<std::string> dropped, added, incomplete;
    bool rewrite = false;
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
        for (const IniDataKey& key : picSection->keys)
            if (key.values.size() < 4)
                incomplete.push_back(key.name);
    }
    const auto keysByElement = KeysByElement(layersIni.SelectSection(section));
    std::unordered_set<std::string> made[3];
    std::unordered_set<std::string> addedSet;
    for (const std::string& key : layerKeys) {
        ElementKind kind;
        const std::string elementName = ElementNameOf(key, kind);
        std::vector<std::unique_ptr<TPaintElement>>& list = kind == ElementKind::Item     ? items
                                                            : kind == ElementKind::Sphere ? spheres
                                                                                          : scenery;
        if (made[int(kind)].insert(elementName).second) {
            const auto keys = keysByElement.find(elementName);
            auto element = std::make_unique<TPaintElement>(
                elementName, folder, keys == keysByElement.end() ? std::vector<const IniDataKey*>() : keys->second,
                picIni, loadImagesNow);
            element->sphere = kind == ElementKind::Sphere;
            list.push_back(std::move(element));
        }
        if (kind == ElementKind::Item && !objectSet.count(elementName)) {
            rewrite = true;
            if (addedSet.insert(elementName).second)
                added.push_back(elementName);
        }
    }
    auto some = [](const std::vector<std::string>& names) {
        std::string out;
        for (size_t i = 0; i < names.size() && i < 5; ++i)
            out += (i ? ", " : "") + names[i];
        return names.size() > 5 ? out + ", ..." : out;
    };
    if (!added.empty())
        QUIB_LOG_ERROR("Hidden-object picture \"%s\": %s has no entry for %s (%s); %s default values", name,
                       picPath, Counted(added.size(), "object", "objects"), some(added),
                       OneOrMany(added.size(), "it gets", "they get"));
    // An entry whose object has no layers any more stays in the file; the
    // level goes on without it.
    if (!dropped.empty())
        QUIB_LOG_ERROR("Hidden-object picture \"%s\": %s has %s for %s without layers (%s)", name, picPath,
                       OneOrMany(dropped.size(), "an entry", "entries"),
                       Counted(dropped.size(), "object", "objects"), some(dropped));
    if (!incomplete.empty())
        QUIB_LOG_ERROR("Hidden-object picture \"%s\": %s has %s short of %s four values (%s); the file may be "
                       "cut short",
                       name, picPath, Counted(incomplete.size(), "entry", "entries"),
                       OneOrMany(incomplete.size(), "its", "their"), some(incomplete));
    const std::string picProblem = PicFileProblem(picFile, section, !items.empty());
    const auto tell = [this](const std::string& path, const std::string& told) {
        if (told.empty())
            return;
        QUIB_LOG_ERROR("Hidden-object picture \"%s\": %s: %s", name, path, told);
        PsdPicture::TellProblem("hidden-object picture", path, told);
    };
    tell(layersPath, problem);
    tell(picPath, picProblem);
    if (rewrite && problem.empty() && picProblem.empty()) {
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
    for (TPaintElement* e : drawList)
        if (e->text == itemText)
            return e;
    return nullptr;
}

void TPicture::ReleaseElementsOfText(const std::u16string& itemText)
{
    if (itemText.empty())
        return;
    for (TPaintElement* e : drawList)
        if (e->text == itemText)
            e->SetTaken(false);
}

int32_t TPicture::CountObjectsOfText(const std::u16string& itemText) const
{
    if (itemText.empty())
        return 0;
    return int32_t(std::count_if(drawList.begin(), drawList.end(),
                                 [&](const TPaintElement* e) { return e->text == itemText; }));
}

TPaintElement* TPicture::HitTest(int px, int py) const
{
    if (blocked || drawList.empty())
        return nullptr;
    const float fx = float(px - pictureRect.x);
    const float fy = float(py - pictureRect.y);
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
    auto it = std::find(drawList.begin(), drawList.end(), element);
    if (it == drawList.end())
        return;
    drawList.erase(it);
    flying.push_back(element);
    element->tweenValues.erase(0);
    element->tweenFinished.erase(0);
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
    for (size_t i = 0; i < flying.size();) {
        TPaintElement* e = flying[i];
        if (e->TweenFinished(0)) {
            flying.erase(flying.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
        const float v = e->TweenValue(0);
        const float a = std::min(0.25f, v) * 4.0f;
        const float c = std::max(v - 0.25f, 0.0f) / 0.75f;
        e->scale = std::sin(a * 3.14f) * 0.2f + 1.0f;
        const Point pos = e->GetFramePosition();
        const Point size = e->GetFrameSize();
        const int dx = int(float(512 - pictureRect.x - pos.x) * c);
        const int dy = int(double(float(768 - pos.y - pictureRect.y) * c) - std::sin(double(c) * 3.14) * 100.0);
        const int ox = int((1.0f - e->scale) * float(size.x) * 0.5f);
        const int oy = int((1.0f - e->scale) * float(size.y) * 0.5f);
        const uint32_t alpha = uint32_t(std::clamp(int((1.0f - c) * 255.0f), 0, 255));
        e->Draw(g, Point(pictureRect.x + ox + dx, pictureRect.y + oy + dy), (alpha << 24) | 0xFFFFFFu);
    }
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
    notepad.Draw(g);
}

void TPicture::ShowHint()
{
    TNotepad::TRecord* record = notepad.PickHintRecord();
    if (!record || blocked)
        return;
    TPaintElement* element = FindElementByText(record->keyText);
    if (!element)
        return;
    SendNoData(static_cast<TMessenger*>(this), MSG_HINT_GIVEN);
    TMessageData data(element);
    Send(static_cast<TMessenger*>(this), MSG_HINT_TARGET, &data);
}

void TPicture::NotifyReady()
{
    hintsEnabled = true;
    TMessageData data(this);
    Send(static_cast<TMessenger*>(this), MSG_PICTURE_READY, &data);
}

bool TPicture::CheckFinished()
{
    // A search with no lines at all (none built yet) is not a win.
    if (!finishedSent && notepad.RecordCount() > 0 && notepad.AllFound()) {
        finishedSent = true;
        TMessageData data(this);
        Send(static_cast<TMessenger*>(this), MSG_PICTURE_COMPLETE, &data);
    }
    return finishedSent;
}

// ---- The search -------------------------------------------------------------------

void TPicture::Reset()
{
    drawList = ElementList(scenery);
    notepad.Clear(this);
    // Objects left out of this search keep no text of an earlier one.
    for (const std::unique_ptr<TPaintElement>& e : items)
        e->text.clear();
    int count = itemsInHog;
    const std::string usedSection = "ispy_" + name + "_used";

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
    Profiles& profile = Profiles::Instance();
    profile.SectionKeys(usedSection, keys);
    for (const std::string& key : keys) {
        const std::u16string t = DecodeHexKey(key);
        if (t == target || !groups.count(t) || std::find(filed.begin(), filed.end(), t) != filed.end())
            continue;
        std::string uses;
        profile.Lookup(usedSection, key, uses);
        candidates[int(ParseLongC(uses))].push_back(t);
        filed.push_back(t);
    }
    for (const auto& [t, group] : groups)
        if (t != target && std::find(filed.begin(), filed.end(), t) == filed.end())
            candidates[0].push_back(t);

    std::vector<TPaintElement*> rest = ElementList(items);
    auto removeGroup = [&](const std::u16string& t) {
        groups.erase(t);
        for (auto it = candidates.begin(); it != candidates.end();) {
            std::erase(it->second, t);
            it = it->second.empty() ? candidates.erase(it) : std::next(it);
        }
    };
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
    auto removeGroupsOfNames = [&](const std::vector<TPaintElement*>& group) {
        for (TPaintElement* e : group)
            for (const std::string& n : e->names)
                if (!n.empty())
                    removeGroup(LookupKeyText("Keys", n));
    };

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
        const size_t r = size_t(Quib::rand()) % texts.size();
        const std::u16string t = texts[r];
        const std::vector<TPaintElement*> group = groups[t];
        list(t, group);
        removeGroup(t);
        removeGroupsOfNames(group);
    }
    notepad.Layout();
    for (TPaintElement* e : rest)
        drawList.push_back(e);
    drawList.push_back(placeholder.get());
    for (TPaintElement* e : drawList)
        e->SetTaken(true);
    notepad.ActivateLines();
    for (TPaintElement* e : drawList)
        e->ResetAnimation();
    SortByZ(drawList);
    finishedSent = false;
}

void TPicture::CountItemUse(const std::u16string& itemText)
{
    const std::string section = "ispy_" + name + "_used";
    const std::string key = EncodeHexKey(itemText);
    Profiles& profile = Profiles::Instance();
    std::string uses;
    if (profile.Lookup(section, key, uses))
        profile.SetString(section, key, std::to_string(int(ParseLongC(uses)) + 1));
    else
        profile.SetString(section, key, "1");
}

void TPicture::PlaceSphere(TPaintElement* element)
{
    if (!element)
        return;
    drawList.push_back(element);
    SortByZ(drawList);
}

void TPicture::RestoreSphereAt(const Point& point)
{
    for (TPaintElement* e : ElementList(spheres)) {
        if (e->GetFramePosition() == point) {
            if (std::find(drawList.begin(), drawList.end(), e) == drawList.end())
                drawList.push_back(e);
            SortByZ(drawList);
            return;
        }
    }
}

} // namespace Quib
