#include "src/PsdPicture.h"

#include "framework/files/IniData.h"
#include "framework/files/PakInterface.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageDisplay.h"
#include "platform/MessageSink.h"

#include <algorithm>
#include <map>
#include <memory>

namespace Quib {

namespace {

constexpr int kLayerNumbers = 7;

bool IsScanSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads up to seven decimal integers separated by white space, as the
// format "%d%d%d%d%d%d%d" does, into numbers (those not reached stay 0).
// Returns how many were read, or -1 when one is beyond kMaxNumber; stop,
// when given, is where the scan ended.
int ScanLayerNumbers(std::string_view text, int32_t (&numbers)[kLayerNumbers], size_t* stop = nullptr)
{
    std::fill(std::begin(numbers), std::end(numbers), 0);
    size_t pos = 0;
    int count = 0;
    for (; count < kLayerNumbers; ++count) {
        size_t at = pos;
        while (at < text.size() && IsScanSpace(text[at]))
            ++at;
        bool negative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            negative = text[at++] == '-';
        if (at >= text.size() || text[at] < '0' || text[at] > '9')
            break;
        int64_t value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + (text[at++] - '0');
            if (value > PsdPicture::kMaxNumber)
                return -1;
        }
        numbers[count] = int32_t(negative ? -value : value);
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

bool IsBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsScanSpace);
}

// A line as a message shows it: the first characters, control bytes as '?'.
std::string Shown(std::string_view line)
{
    std::string out(line.substr(0, 60));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return out;
}

// What a pass over the lines of a layer list finds.
struct LineCheck {
    std::string refusal; // the file is refused: no layer of it is used
    std::string damage;  // the first line that is no part of a layer list
    int damagedLines = 0;

    void Damaged(std::string text)
    {
        if (++damagedLines == 1)
            damage = std::move(text);
    }
};

// Walks the lines as IniData reads them, with their line numbers: refuses
// absurd numbers and too many keys per section, and notes the lines a
// layer list written whole never holds (text that is neither a section
// header nor a layer, a layer before the header, a value that is not
// numbers). A last line without its end is left to EndsInsideALine.
LineCheck CheckLayerLines(std::string_view text)
{
    LineCheck check;
    std::map<std::string, int32_t, std::less<>> keysPerSection;
    int32_t* keyCount = nullptr; // of the current section
    int lineNumber = 1;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t stop = std::min(text.find_first_of("\r\n", pos), text.size());
        std::string_view line = text.substr(pos, stop - pos);
        const int thisLine = lineNumber;
        // Count the line ends (CR LF is one) up to the next line.
        pos = stop;
        while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) {
            if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
                ++pos;
            ++pos;
            ++lineNumber;
        }
        if (line.empty())
            continue;
        const bool unended = stop == text.size();
        if (const std::optional<std::string_view> name = IniSectionName(line)) {
            keyCount = &keysPerSection[std::string(*name)];
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            if (!IsBlank(line) && !unended)
                check.Damaged(StrFormat("line %d is not a layer (\"%s\")", thisLine, Shown(line)));
            continue;
        }
        if (!keyCount) {
            if (!unended)
                check.Damaged(StrFormat("line %d comes before the section header (\"%s\")", thisLine, Shown(line)));
            continue;
        }
        if (++*keyCount > PsdPicture::kMaxLayers) {
            check.refusal = StrFormat("line %d: more than %d layers", thisLine, PsdPicture::kMaxLayers);
            return check;
        }
        int32_t numbers[kLayerNumbers];
        const std::string_view value = FirstValue(line.substr(equals + 1));
        size_t end = 0;
        if (ScanLayerNumbers(value, numbers, &end) < 0) {
            check.refusal = StrFormat("line %d: a number beyond %d", thisLine, PsdPicture::kMaxNumber);
            return check;
        }
        if (!IsBlank(value.substr(end)) && !unended)
            check.Damaged(StrFormat("line %d holds a damaged layer (\"%s\")", thisLine, Shown(line)));
    }
    return check;
}

// The line (1-based, as CheckLayerLines counts) where a byte offset lies.
int LineAt(std::string_view text, size_t offset)
{
    int lineNumber = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++lineNumber;
    }
    return lineNumber;
}

// A layer list is written whole, every line ended and every layer with its
// seven numbers. A file whose last line has no end and is not a whole layer
// (a name without numbers, fewer than seven, a header without its bracket)
// was most likely cut short: its line number and text are told.
bool EndsInsideALine(std::string_view text, int& lineNumber, std::string& lastLine)
{
    text = text.substr(0, text.find('\0'));
    if (text.empty() || text.back() == '\n' || text.back() == '\r')
        return false;
    const size_t start = text.find_last_of("\r\n") == std::string_view::npos ? 0 : text.find_last_of("\r\n") + 1;
    const std::string_view line = text.substr(start);
    const size_t equals = line.find('=');
    if (line.find(']') != std::string_view::npos && equals == std::string_view::npos)
        return false; // a whole section header
    if (equals != std::string_view::npos) {
        int32_t numbers[kLayerNumbers];
        if (ScanLayerNumbers(FirstValue(line.substr(equals + 1)), numbers) == kLayerNumbers)
            return false;
    }
    lineNumber = LineAt(text, start);
    lastLine = Shown(line);
    return true;
}

} // namespace

bool PsdPicture::ReadLayersFile(const std::string& path, std::string& text, bool& found)
{
    text.clear();
    PakFile* file = PakFOpen(path);
    found = file != nullptr;
    if (!file)
        return true;
    char buffer[16384];
    bool fits = true;
    while (size_t count = PakFRead(buffer, 1, sizeof buffer, file)) {
        if (text.size() + count > size_t(PsdPicture::kMaxFileSize)) {
            fits = false;
            break;
        }
        text.append(buffer, count);
    }
    PakFClose(file);
    return fits;
}

PsdPicture::PsdPicture(const std::string& directory, bool loadImages)
{
    Load(directory, loadImages);
}

PsdPicture::~PsdPicture()
{
    Clear();
}

std::string PsdPicture::CheckLayersFile(std::string_view text, bool found, bool fits, bool& refused)
{
    refused = false;
    if (!fits) {
        refused = true;
        return StrFormat("larger than %d bytes", kMaxFileSize);
    }
    if (!found)
        return "not found";
    const std::string_view read = text.substr(0, text.find('\0'));
    LineCheck check = CheckLayerLines(StringToLower(read));
    if (!check.refusal.empty()) {
        refused = true;
        return check.refusal;
    }
    if (const size_t zero = text.find('\0'); zero != std::string_view::npos)
        return StrFormat("a zero byte in line %d, where the reading stops", LineAt(text, zero));
    if (!check.damage.empty()) {
        if (check.damagedLines > 1)
            check.damage += StrFormat(", and %d more such lines", check.damagedLines - 1);
        return check.damage;
    }
    int lineNumber = 0;
    std::string lastLine;
    if (EndsInsideALine(text, lineNumber, lastLine))
        return StrFormat("it ends inside line %d (\"%s\"), as if cut short; the layers before it are kept", lineNumber,
                         lastLine);
    if (IsBlank(text))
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
    IniDataSection* section = ini.GetCurrentSection();
    if (!section)
        return;
    for (const IniDataKey& key : section->keys) {
        auto layer = std::make_unique<PsdPictureLayer>();
        layer->name = key.name;
        int32_t numbers[kLayerNumbers];
        ScanLayerNumbers(key.values.empty() ? std::string_view() : FirstValue(key.values[0]), numbers);
        layer->x = layer->homeX = numbers[0];
        layer->y = layer->homeY = numbers[1];
        layer->z = numbers[6];
        out.push_back(std::move(layer));
    }
}

std::string PsdPicture::FilePath() const
{
    const bool separated = !directory.empty() && (directory.back() == '\\' || directory.back() == '/');
    return directory + (separated ? "layers.ini" : "/layers.ini");
}

void PsdPicture::Load(const std::string& dir, bool loadImages)
{
    Clear();
    directory = dir;
    std::string text;
    bool found = false;
    const bool fits = ReadLayersFile(dir + "/layers.ini", text, found);
    bool refused = false;
    problem = CheckLayersFile(text, found, fits, refused);
    if (refused)
        problem += kNoneUsed;
    else
        ParseLayers(text, layers);
    if (!problem.empty())
        QUIB_LOG_ERROR("Layered picture \"%s\": %s", FilePath(), problem);
    std::stable_sort(layers.begin(), layers.end(),
                     [](const std::unique_ptr<PsdPictureLayer>& a, const std::unique_ptr<PsdPictureLayer>& b) {
                         return a->z < b->z;
                     });
    if (loadImages)
        LoadFlaggedImages();
}

PsdPictureLayer* PsdPicture::FindLayer(const std::string& name) const
{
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
            layer->loadPending = false;
        }
    }
}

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
    if (!layer || layer->image)
        return;
    ImageRegistry* registry = DefaultImageRegistry();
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
            layer->ReleaseImage();
            layer->releasePending = false;
        }
    }
}

void PsdPicture::DrawLayer(PsdPictureLayer* layer, Graphics& g, const Point& origin)
{
    if (!layer || !layer->image)
        return;
    if (layer->drawCallback) {
        layer->drawCallback(g, *layer);
        return;
    }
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
    layers.shrink_to_fit();
    directory.clear();
    directory.shrink_to_fit();
}

void PsdPicture::Delete(std::unique_ptr<PsdPicture> picture)
{
    if (picture)
        picture->Clear();
}

std::unique_ptr<PsdPicture> PsdPicture::CopySharingImages() const
{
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
        entry->image = layer->image;
        entry->drawCallback = layer->drawCallback;
        entry->missingReported = layer->missingReported;
        copy->layers.push_back(std::move(entry));
    }
    return copy;
}

} // namespace Quib
