// The notepad of a level picture.
#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "platform/TextCodecs.h"
#include "src/GameResources.h"
#include "src/GameSettings.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/game/ispy/HexKey.h"
#include "src/game/ispy/TNotepad.h"
#include "src/game/ispy/TPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <random>

namespace Quib {

namespace {

// Measures at scale 1 with the Corbel font. If the font is not loaded, the width is 0 and Layout's
// columns get zero width.
int FontMeasure(const std::u16string& text) { return FONT_CORBEL ? FONT_CORBEL->WidthOfText(text, 1.0f, 1.0f, 0.0f) : 0; }

// A function-local static holds the current measure, starting as FontMeasure.
NotepadMeasure& Measure()
{
    static NotepadMeasure measure = &FontMeasure;
    return measure;
}

// Splits at '|' into exactly five parts (missing ones empty).
void SplitFive(const std::u16string& text, std::u16string parts[5])
{
    // The fifth part takes the rest, bars included. For "cup|s|pl|pl2" the parts are "cup", "s",
    // "pl" and "pl2"; start then passes the end, so the fifth part is empty.
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        if (start > text.size()) {
            parts[i].clear();
            continue;
        }
        size_t bar = i == 4 ? std::u16string::npos : text.find(u'|', start);
        if (bar == std::u16string::npos)
            bar = text.size();
        parts[i] = text.substr(start, bar - start);
        start = bar + 1;
    }
}

uint32_t WithAlpha(uint32_t rgb, float alpha)
{
    // The alpha goes into the top byte, clamped to 0..255, and the low 24 bits keep the colour.
    // Alpha 0.5 gives int(127.5) = 127.
    const uint32_t a = uint32_t(std::clamp(int(alpha * 255.0f), 0, 255));
    return (rgb & 0xFFFFFFu) | (a << 24);
}

// The game's own generator behind std::shuffle (seeded by demos too).
struct GameRandom {
    using result_type = unsigned;
    // std::shuffle scales its draws by min and max, so these must bound what Quib::rand returns.
    static constexpr unsigned min() { return 0; }
    static constexpr unsigned max() { return 0x7FFF; }
    unsigned operator()() { return unsigned(Quib::rand()); }
};

} // namespace

// A null measure restores FontMeasure. The previous measure is returned so the caller can put it
// back.
NotepadMeasure SetNotepadMeasure(NotepadMeasure measure)
{
    NotepadMeasure before = Measure();
    Measure() = measure ? measure : &FontMeasure;
    return before;
}

// ---- TRecord ----------------------------------------------------------------------

TNotepad::TRecord::~TRecord() = default;

// k[4] picks the number-word ending: n[1] by default, n[2] for "w", n[3] for "o", n[4] for "n". A
// count of 0 or 1 shows k0+k1 with no number. A count of 2–4 adds k2, and 5 or more adds k3. With
// keyText "cup||s|s|" and count 3, the result is the word from Num_3, a space, then "cups".
void TNotepad::TRecord::SetText()
{
    std::u16string k[5];
    SplitFive(keyText, k);
    std::u16string n[5];
    SplitFive(Lang::Instance()("Keys", "Num_" + std::to_string(count)), n);
    std::u16string word = n[0] + n[1];
    if (k[4] == u"w")
        word = n[0] + n[2];
    else if (k[4] == u"o")
        word = n[0] + n[3];
    else if (k[4] == u"n")
        word = n[0] + n[4];
    if (count <= 1)
        shownText = k[0] + k[1];
    else if (count <= 4)
        shownText = word + u" " + k[0] + k[2];
    else
        shownText = word + u" " + k[0] + k[3];
}

// Shows a finished line at once, without the strike and fade tweens. Half alpha is the fade-out's
// end value.
void TNotepad::TRecord::ShowComplete()
{
    struck = true;
    strikeProgress = 1.0f;
    alpha = 0.5f;
    fadingIn = false;
}

// Fade-in adds 0.025 per draw, so it takes 40 draws from 0 to 1. A currentY of 0 counts as
// unplaced and jumps to the layout row. A placed line whose row changed moves by decreasing
// currentY one pixel per draw.
void TNotepad::TRecord::Draw(Graphics& g, int atX, int atY, int width)
{
    if (fadingIn) {
        alpha += 0.025f;
        if (alpha >= 1.0f) {
            alpha = 1.0f;
            fadingIn = false;
        }
    }
    if (currentY != 0 && currentY != atY)
        currentY -= 1;
    else
        currentY = atY;
    g.color = Color(WithAlpha(colour, alpha * alphaFactor));
    g.DrawTextInWidth(shownText, atX, currentY, width, 0, true, 0, -1, -1);
}

void TNotepad::TRecord::StartTween(float from, float to, int id)
{
    // A tween still running lets go of this line and ends by itself in the
    // process list; nothing here deletes a listed tween.
    DetachFrom(true);
    // Each tween lasts 0.5, and its id tells OnValue and OnFinished whether it drives the strike
    // (1) or the fade (0).
    auto* tween = new FloatTrLine(from, to, 0.5f, id);
    FloatTransformer::AddListener(tween, this);
    Process::AddToList(tween);
}

void TNotepad::TRecord::StartStrike()
{
    struck = true;
    fadingIn = false;
    StartTween(0.0f, 1.0f, 1);
}

void TNotepad::TRecord::StartFadeOut() { StartTween(1.0f, 0.0f, 0); }

// The fade maps 1→1 and 0→0.5, so a faded line stays half visible.
void TNotepad::TRecord::OnValue(FloatTransformer*, float value, int id)
{
    if (id == 1)
        strikeProgress = value;
    else if (id == 0)
        alpha = value * 0.5f + 0.5f;
}

// Strike then fade-out. The end of the fade sends MSG_LINE_FADED, which the notepad answers with
// ActivateLines to bring in the next line.
void TNotepad::TRecord::OnFinished(FloatTransformer*, int id)
{
    if (id == 1) {
        strikeProgress = 1.0f;
        StartFadeOut();
    } else if (id == 0) {
        SendNoData(this, MSG_LINE_FADED);
    }
}

void TNotepad::TRecord::OnMessage(int32_t id, TMessenger*, TMessageData*)
{
    if (id == MSG_LINE_FADE_OUT)
        StartFadeOut();
}

// ---- TNotepad ----------------------------------------------------------------------

TNotepad::TNotepad()
{
    textColour = uint32_t(GetGameIniValue("Notepad", "Game", 0));
    strikeColour = uint32_t(GetGameIniValue("", "", 0));
    // The same rectangle bounds the widget and anchors the title and Layout.
    rectangle = GetGameIniRect("NotepadPosition", "Game", Rect(0, 0, 0, 0));
    SetBoundsRect(rectangle);
    mouseVisible = false;
    Subscribe(static_cast<TMessenger*>(this), MSG_LINE_FADED);
}

TNotepad::~TNotepad() = default;

void TNotepad::OnMessage(int32_t id, TMessenger*, TMessageData*)
{
    if (id == MSG_LINE_FADED)
        ActivateLines();
}

// The owner is kept for ActivateLines and for LoadState's trimming of counts.
void TNotepad::Clear(TPicture* owner)
{
    lineCount = 0;
    picture = owner;
    lines.clear();
}

TNotepad::TRecord* TNotepad::FindRecord(const std::u16string& text) const
{
    for (const auto& line : lines)
        if (line->keyText == text)
            return line.get();
    return nullptr;
}

// A repeated key adds to the existing line, so 3 plus 2 makes 5. A line given count 0 shows as
// complete at once.
void TNotepad::AddRecord(const std::u16string& text, int32_t count)
{
    TRecord* line = FindRecord(text);
    if (line) {
        line->count += count;
        line->SetText();
    } else {
        auto made = std::make_unique<TRecord>();
        made->keyText = text;
        made->count = count;
        made->colour = textColour;
        made->SetText();
        line = made.get();
        lines.push_back(std::move(made));
    }
    lineCount = int32_t(lines.size());
    if (count == 0)
        line->ShowComplete();
}

// Only active lines with a positive count take a find. The result is true when this find brings
// the count to zero: 1 becomes 0 and returns true.
bool TNotepad::ItemFound(const std::u16string& text)
{
    TRecord* line = FindRecord(text);
    if (!line || line->count <= 0 || !line->active)
        return false;
    line->count -= 1;
    line->SetText();
    return line->count < 1;
}

int32_t TNotepad::CountRecordsLeft() const
{
    return int32_t(std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l->count != 0; }));
}

bool TNotepad::AllFound() const { return CountRecordsLeft() == 0; }

// If HintNoRandomRecord is nonzero, the first eligible line in list order is chosen; otherwise a
// random one.
TNotepad::TRecord* TNotepad::PickHintRecord()
{
    const bool inOrder = GetGameIniInt("HintNoRandomRecord", "Game", -1, 0) != 0;
    std::vector<TRecord*> candidates;
    for (const auto& l : lines)
        if (l->active && l->count != 0)
            candidates.push_back(l.get());
    if (candidates.empty())
        return nullptr;
    return inOrder ? candidates.front() : candidates[size_t(Quib::rand()) % candidates.size()];
}

// k starts at 1 and stops at k >= shown, so at most shown-1 incomplete lines are active.
// NotepadLines 4 activates three, and 1 or less activates none. Complete lines passed over are
// activated without using a slot. Each pass calls ReleaseElementsOfText again for every counted
// line, including lines already active.
void TNotepad::ActivateLines()
{
    const int shown = GetGameIniInt("NotepadLines", "Game", -1, 0);
    int k = 1;
    for (const auto& l : lines) {
        if (k >= shown)
            break;
        l->active = true;
        // A complete line is shown where it stands but gives its place to
        // the next.
        if (l->count == 0)
            continue;
        if (picture)
            picture->ReleaseElementsOfText(l->keyText);
        ++k;
    }
}

// Lines are stably sorted by width, so equal widths keep list order. They are chunked perColumn at
// a time, and each column takes its widest line's width. The gap spreads the spare width: for a
// width of 600 and columns of 100, 150 and 200, the gap is (600−450)/2 = 75. Lines within each
// column and the column order are then shuffled, and x follows the shuffled order.
void TNotepad::Layout()
{
    const int perColumn = GetGameIniInt("NotepadItemsInCol", "Game", -1, 0);
    const int top = GetGameIniInt("NotepadLines", "Game", 1, 0);
    if (perColumn <= 0 || lines.empty())
        return;
    std::vector<std::pair<int, TRecord*>> measured;
    for (const auto& l : lines)
        measured.emplace_back(Measure()(l->shownText), l.get());
    std::stable_sort(measured.begin(), measured.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<TRecord*>> columns;
    std::vector<int> widths;
    for (size_t i = 0; i < measured.size(); ++i) {
        if (i % size_t(perColumn) == 0) {
            columns.emplace_back();
            widths.push_back(0);
        }
        columns.back().push_back(measured[i].second);
        widths.back() = std::max(widths.back(), measured[i].first);
    }
    int gap = 0;
    if (columns.size() > 1)
        gap = (rectangle.width - std::accumulate(widths.begin(), widths.end(), 0)) / int(columns.size() - 1);
    std::vector<size_t> order(columns.size());
    std::iota(order.begin(), order.end(), size_t(0));
    for (auto& column : columns)
        std::shuffle(column.begin(), column.end(), GameRandom());
    std::shuffle(order.begin(), order.end(), GameRandom());
    // The line height is 20 when the font is not loaded.
    const int lineHeight = FONT_CORBEL ? FONT_CORBEL->Height() : 20;
    int atX = rectangle.x;
    for (size_t c : order) {
        int atY = rectangle.y + top;
        for (TRecord* l : columns[c]) {
            l->x = atX;
            l->layoutY = atY;
            l->columnWidth = widths[c];
            atY += lineHeight;
        }
        atX += widths[c] + gap;
    }
}

void TNotepad::Draw(Graphics& g)
{
    // Font and colour are set before the early return, so they are set even when nothing is drawn.
    g.font = FONT_CORBEL;
    g.color = Color(textColour);
    if (disabled || AllFound())
        return;
    g.DrawTextInWidth(Lang::Instance()("Interface", "NotepadTitle"), rectangle.x, rectangle.y, rectangle.width, 0,
                      true, 0, -1, -1);
    for (const auto& l : lines) {
        if (!l->active)
            continue;
        l->Draw(g, l->x, l->layoutY, l->columnWidth);
        if (l->count != 0)
            continue;
        // A complete line starts its strike on its first draw. Later draws stretch the stroke
        // image over strikeProgress of the text width, centred in the column, with 5 pixels of
        // padding each side and a box 20 high starting 15 above the row.
        if (!l->struck) {
            l->StartStrike();
            continue;
        }
        if (!IMAGE_LINE)
            continue;
        const int w = g.TextWidth(l->shownText);
        const Rect box((l->columnWidth - w) / 2 + l->x - 5, l->layoutY - 15, int(l->strikeProgress * float(w)) + 10,
                       20);
        const bool oldColorize = g.colorizeImages;
        g.color = Color(WithAlpha(strikeColour, l->alpha));
        g.colorizeImages = true;
        g.DrawImageStretched(IMAGE_LINE, box,
                             Rect(0, 0, int(l->strikeProgress * float(IMAGE_LINE->width)), IMAGE_LINE->height));
        g.colorizeImages = oldColorize;
    }
}

void TNotepad::SaveState(const std::string& section) const
{
    std::string value;
    for (size_t i = 0; i < lines.size(); ++i)
        value += (i ? "," : "") + EncodeHexKey(lines[i]->keyText) + "/" + std::to_string(lines[i]->count);
    Profiles::Instance().SetString(section, "Notepad", value);
}

void TNotepad::LoadState(const std::string& section)
{
    lines.clear();
    lineCount = 0;
    std::string value;
    if (Profiles::Instance().Lookup(section, "Notepad", value)) {
        size_t start = 0;
        while (start < value.size()) {
            size_t comma = value.find(',', start);
            if (comma == std::string::npos)
                comma = value.size();
            const std::string entry = value.substr(start, comma - start);
            start = comma + 1;
            if (entry.empty())
                continue;
            const size_t slash = entry.find('/');
            const std::string key = entry.substr(0, slash);
            // An entry without a slash gets count 0, and negative counts are clamped to 0.
            // Repeated keys merge through AddRecord.
            const int count = slash == std::string::npos ? 0 : std::atoi(entry.c_str() + slash + 1);
            AddRecord(DecodeHexKey(key), std::max(count, 0));
        }
    }
    // A line never asks for more objects than the picture still has of its
    // text: the level's files may have lost some since the save.
    std::string cut;
    for (const auto& line : lines) {
        // Without a picture, left equals the count, so nothing is cut. A line saved at 3 whose
        // picture has 1 left is cut to 1 and logged as "<name> 1 of 3", using the key text up to
        // its first bar.
        const int32_t left = picture ? picture->CountObjectsOfText(line->keyText) : line->count;
        if (line->count <= left)
            continue;
        cut += StrFormat("%s%s %d of %d", cut.empty() ? "" : ", ",
                         Utf16ToUtf8(line->keyText.substr(0, line->keyText.find(u'|'))), int(left),
                         int(line->count));
        line->count = left;
        line->SetText();
        if (left == 0)
            line->ShowComplete();
    }
    if (!cut.empty())
        QUIB_LOG_ERROR("Hidden-object picture \"%s\": saved notepad lines count only the objects the picture has "
                       "left: %s",
                       picture->name, cut);
    // Activation, then Layout: both work on the rebuilt lines, and Layout places the complete
    // lines too.
    ActivateLines();
    Layout();
}

} // namespace Quib
