/*
 * Loads a layered picture from a folder's layers.ini, checks that file, and loads, draws and frees
 * the layers' images. Load reads the file through ReadIniFile and lets CheckLayersFile judge it,
 * which either refuses it or only notes damage. ParseLayers then turns the last section's keys
 * into layers, and Load sorts them by z. The check and the parse both lower-case the text and cut
 * it at the first zero byte, so they see the same lines. Images are loaded and freed through each
 * layer's loadPending and releasePending flags, and drawing walks the layers in their sorted
 * order.
 */
#include "src/PsdPicture.h"

#include "framework/files/IniData.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageDisplay.h"
#include "platform/MessageSink.h"
#include "src/IniLines.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace Quib {

namespace {

// The numbers a layer's value holds; ParseLayers uses only the first, second and seventh.
constexpr int kLayerNumbers = 7;

// Reads up to seven decimal integers separated by white space, as the
// format "%d%d%d%d%d%d%d" does, into numbers (those not reached stay 0).
// Returns how many were read, or -1 when one is beyond kMaxNumber; stop,
// when given, is where the scan ended.
int ScanLayerNumbers(std::string_view text, int32_t (&numbers)[kLayerNumbers], size_t* stop = nullptr)
{
    // Cleared first so that numbers past the last one read come out 0: "10 20" gives count 2 and a
    // seventh number of 0.
    std::fill(std::begin(numbers), std::end(numbers), 0);
    size_t pos = 0;
    int count = 0;
    for (; count < kLayerNumbers; ++count) {
        size_t at = pos;
        while (at < text.size() && IsIniSpace(text[at]))
            ++at;
        bool negative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            negative = text[at++] == '-';
        // A sign with no digit after it, or any other text, ends the scan with pos still before
        // it, so the caller sees that text as left over.
        if (at >= text.size() || text[at] < '0' || text[at] > '9')
            break;
        int64_t value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + (text[at++] - '0');
            // Checked after each digit on the magnitude, before the sign, so 1048577 and -1048577
            // are both refused and the int64 cannot overflow.
            if (value > PsdPicture::kMaxNumber)
                return -1;
        }
        numbers[count] = int32_t(negative ? -value : value);
        // pos moves only past a whole number, so stop lands right after the last number, before
        // any trailing spaces: "1 2 x" stops at 3, leaving " x".
        pos = at;
    }
    if (stop)
        *stop = pos;
    return count;
}

// The first element of a value list: the text before the first comma.
std::string_view FirstValue(std::string_view value)
{
    return value.substr(0, value.find(','));
}

// What a pass over the lines of a layer list finds.
struct LineCheck {
    std::string refusal; // the file is refused: no layer of it is used
    DamagedLines damaged;
};

// Walks the lines as IniData reads them, with their line numbers: refuses
// absurd numbers and too many keys per section, and notes the lines a
// layer list written whole never holds (text that is neither a section
// header nor a layer, a layer before the header, a value that is not
// numbers). A last line without its end is told as a cut.
LineCheck CheckLayerLines(std::string_view text)
{
    LineCheck check;
    // Counts are kept by section name, so keys under a repeated header add to the same count.
    std::map<std::string, int32_t, std::less<>> keysPerSection;
    int32_t* keyCount = nullptr; // of the current section
    WalkIniLines(
        text, "a layer", check.damaged,
        [&](std::string_view name) { keyCount = &keysPerSection[std::string(name)]; },
        [&](const IniLine& line, std::string_view afterEquals) {
            // Every key counts, whether or not it holds numbers; a refusal is recorded and false
            // is handed back to WalkIniLines.
            if (++*keyCount > PsdPicture::kMaxLayers) {
                check.refusal = StrFormat("line %d: more than %d layers", line.number, PsdPicture::kMaxLayers);
                return false;
            }
            int32_t numbers[kLayerNumbers];
            // Only the text before the first comma is checked, since ParseLayers reads only that.
            const std::string_view value = FirstValue(afterEquals);
            size_t end = 0;
            if (ScanLayerNumbers(value, numbers, &end) < 0) {
                check.refusal = StrFormat("line %d: a number beyond %d", line.number, PsdPicture::kMaxNumber);
                return false;
            }
            // Left-over text is damage only on an ended line; an unended last line is told as a
            // cut instead.
            if (!IsBlankText(value.substr(end)) && line.ended)
                check.damaged.Add(line, "holds a damaged layer");
            return true;
        });
    return check;
}

} // namespace

PsdPicture::PsdPicture(const std::string& directory, bool loadImages)
{
    Load(directory, loadImages);
}

PsdPicture::~PsdPicture()
{
    Clear();
}

std::string PsdPicture::CheckLayersFile(const IniFileText& file, bool& refused)
{
    // The first problem found is returned, in this order: size, a file not found, refusals, zero
    // bytes, damaged lines, a cut last line, emptiness.
    refused = false;
    if (!file.fits) {
        refused = true;
        return StrFormat("larger than %d bytes", kMaxFileSize);
    }
    // A file not found is not refused, so Load still passes its text to ParseLayers.
    if (!file.found)
        return file.OpenProblem();
    const std::string_view text = file.text;
    // Lower-cased and cut at the first zero byte as ParseLayers sees it, so the limits are checked
    // on the lines that become layers.
    LineCheck check = CheckLayerLines(StringToLower(text.substr(0, text.find('\0'))));
    if (!check.refusal.empty()) {
        refused = true;
        return check.refusal;
    }
    if (std::string zero = ZeroByteProblem(text); !zero.empty())
        return zero;
    if (std::string damage = check.damaged.Told(); !damage.empty())
        return damage;
    if (const std::optional<IniLine> last = CutLastLine(text.substr(0, text.find('\0'))))
        return CutShortProblem(text, *last, "layer", "layers");
    if (IsBlankText(text))
        return "empty";
    return std::string();
}

void PsdPicture::TellProblem(std::string_view what, const std::string& file, const std::string& problem)
{
    ShowMessageBox(StrFormat("The %s \"%s\" cannot be read as it should: %s.", what, file, problem), "Error", MB_OK);
}

void PsdPicture::ParseLayers(std::string_view text, std::vector<std::unique_ptr<PsdPictureLayer>>& out)
{
    IniData ini;
    ini.Parse(StringToLower(text.substr(0, text.find('\0'))));
    // Only the section parsing ended in gives layers; with no section there are none.
    IniDataSection* section = ini.GetCurrentSection();
    if (!section)
        return;
    for (const IniDataKey& key : section->keys) {
        auto layer = std::make_unique<PsdPictureLayer>();
        layer->name = key.name;
        int32_t numbers[kLayerNumbers];
        // A missing value or missing numbers leave zeros: "door = 10 20 0 0 0 0 5" gives x 10, y
        // 20, z 5, while "door = 10 20" gives z 0.
        ScanLayerNumbers(key.values.empty() ? std::string_view() : FirstValue(key.values[0]), numbers);
        layer->x = layer->homeX = numbers[0];
        layer->y = layer->homeY = numbers[1];
        layer->z = numbers[6];
        out.push_back(std::move(layer));
    }
}

std::string PsdPicture::FilePath() const
{
    // Both "pics" and "pics/" give "pics/layers.ini".
    const bool separated = !directory.empty() && (directory.back() == '\\' || directory.back() == '/');
    return directory + (separated ? "layers.ini" : "/layers.ini");
}

void PsdPicture::Load(const std::string& dir, bool loadImages)
{
    // Clear also empties directory and problem, so directory is set only after it.
    Clear();
    directory = dir;
    const IniFileText file = ReadIniFile(dir + "/layers.ini", kMaxFileSize);
    bool refused = false;
    problem = CheckLayersFile(file, refused);
    // A refused file gives no layers at all; any other problem still lets the layers be parsed.
    if (refused)
        problem += kNoneUsed;
    else
        ParseLayers(file.text, layers);
    if (!problem.empty())
        QUIB_LOG_ERROR("Layered picture \"%s\": %s", FilePath(), problem);
    // A stable sort, so layers of equal z keep their file order; DrawAll draws in this order.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const std::unique_ptr<PsdPictureLayer>& a, const std::unique_ptr<PsdPictureLayer>& b) {
                         return a->z < b->z;
                     });
    // Every parsed layer starts with loadPending set, so this loads every image now.
    if (loadImages)
        LoadFlaggedImages();
}

PsdPictureLayer* PsdPicture::FindLayer(const std::string& name) const
{
    // Names were lower-cased when read; the first match in z order wins.
    const std::string lowered = ToLowerLocale(name);
    for (const std::unique_ptr<PsdPictureLayer>& layer : layers) {
        if (layer->name == lowered)
            return layer.get();
    }
    return nullptr;
}

bool PsdPicture::GetLayerRect(Rect& rect, const std::string& name, bool clearDrawn)
{
    PsdPictureLayer* layer = FindLayer(name);
    if (!layer) {
        rect = Rect();
        return false;
    }
    if (clearDrawn)
        layer->drawn = false;
    // A layer whose image is not loaded gives a zero-sized rectangle at its position.
    rect = Rect(layer->x, layer->y, layer->image ? layer->image->width : 0,
                layer->image ? layer->image->height : 0);
    return true;
}

void PsdPicture::SetLayerDrawFlag(const std::string& name, bool value)
{
    if (PsdPictureLayer* layer = FindLayer(name))
        layer->drawn = value;
}

void PsdPicture::SetLayerFlag(const std::string& text, bool value)
{
    const std::string lowered = ToLowerLocale(text);
    for (const std::unique_ptr<PsdPictureLayer>& layer : layers) {
        // A substring match: "door" matches "door" and "door/open", and an empty text matches
        // every name.
        if (layer->name.find(lowered) != std::string::npos)
            layer->drawn = value;
    }
}

void PsdPicture::Offset(int32_t dx, int32_t dy)
{
    for (const std::unique_ptr<PsdPictureLayer>& layer : layers) {
        layer->x += dx;
        layer->homeX += dx;
        layer->y += dy;
        layer->homeY += dy;
    }
}

void PsdPicture::LoadFlaggedImages()
{
    for (const std::unique_ptr<PsdPictureLayer>& layer : layers) {
        if (layer->loadPending) {
            LoadLayerImage(layer.get());
            // Cleared even when the load failed, so these loaders do not try a missing image
            // again.
            layer->loadPending = false;
        }
    }
}

// Each LoadNextFlaggedImage call that returns true lowers this count by one.
int PsdPicture::CountImagesToLoad() const
{
    return int(std::count_if(layers.begin(), layers.end(), [](const auto& l) { return l->loadPending; }));
}

bool PsdPicture::LoadNextFlaggedImage()
{
    for (const std::unique_ptr<PsdPictureLayer>& layer : layers) {
        if (layer->loadPending) {
            LoadLayerImage(layer.get());
            layer->loadPending = false;
            return true;
        }
    }
    return false;
}

void PsdPicture::LoadLayerImage(PsdPictureLayer* layer)
{
    // A layer that already shows an image, its own or a shared one, is left as it is.
    if (!layer || layer->image)
        return;
    ImageRegistry* registry = DefaultImageRegistry();
    // A plain join: "pics/" and "door" give "pics/door". Without a registry the layer takes no
    // image, and the miss is logged.
    layer->TakeImage(registry ? registry->CreateImage(directory + layer->name, true) : nullptr);
    if (!layer->image && !layer->missingReported) {
        layer->missingReported = true;
        QUIB_LOG_ERROR("Layered picture \"%s\": no image for layer \"%s\"", directory.c_str(), layer->name.c_str());
    }
}

void PsdPicture::UpdateFlagged()
{
    for (const std::unique_ptr<PsdPictureLayer>& layer : layers) {
        if (layer->releasePending) {
            // A shared image is only let go, not deleted. loadPending stays false, so the flagged
            // loaders do not bring the image back.
            layer->ReleaseImage();
            layer->releasePending = false;
        }
    }
}

void PsdPicture::DrawLayer(PsdPictureLayer* layer, Graphics& g, const Point& origin)
{
    // Without an image nothing draws, even when a callback is set.
    if (!layer || !layer->image)
        return;
    if (layer->drawCallback) {
        // The callback replaces the default drawing; origin and offsets are left to it.
        layer->drawCallback(g, *layer);
        return;
    }
    // Example: origin x 100, layer x 10 and offsetX 3 draw at x 113.
    const int x = origin.x + layer->x + layer->offsetX;
    const int y = origin.y + layer->y + layer->offsetY;
    if (layer->mirrored)
        g.DrawImageMirrored(layer->image, x, y);
    else
        g.DrawImageAt(layer->image, x, y);
}

void PsdPicture::DrawAll(Graphics& g)
{
    for (const std::unique_ptr<PsdPictureLayer>& layer : layers) {
        if (layer->drawn)
            DrawLayer(layer.get(), g, Point());
    }
}

void PsdPicture::Clear()
{
    problem.clear();
    layers.clear();
    // shrink_to_fit gives back the storage; destroying the layers deletes the images they own.
    layers.shrink_to_fit();
    directory.clear();
    directory.shrink_to_fit();
}

void PsdPicture::Delete(std::unique_ptr<PsdPicture> picture)
{
    // The picture itself is deleted when the parameter goes out of scope at return; a null one is
    // ignored.
    if (picture)
        picture->Clear();
}

std::unique_ptr<PsdPicture> PsdPicture::CopySharingImages() const
{
    // problem is not copied, and releasePending keeps its default of false.
    auto copy = std::make_unique<PsdPicture>();
    copy->directory = directory;
    for (const std::unique_ptr<PsdPictureLayer>& layer : layers) {
        auto entry = std::make_unique<PsdPictureLayer>();
        entry->name = layer->name;
        entry->loadPending = false;
        entry->x = layer->x;
        entry->y = layer->y;
        entry->homeX = layer->homeX;
        entry->homeY = layer->homeY;
        entry->offsetX = layer->offsetX;
        entry->offsetY = layer->offsetY;
        entry->z = layer->z;
        entry->drawn = layer->drawn;
        entry->mirrored = layer->mirrored;
        // Only the pointer is copied, not ownedImage, so the copy owns no image and releasing its
        // layers deletes nothing.
        entry->image = layer->image;
        entry->drawCallback = layer->drawCallback;
        entry->missingReported = layer->missingReported;
        copy->layers.push_back(std::move(entry));
    }
    return copy;
}

} // namespace Quib
