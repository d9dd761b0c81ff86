/*
 * Runs the music box close-up. The player sets one pin per column on the large drum and presses
 * the play button; the drum then rolls column by column, checking each column's set pin against
 * the current melody's note shown on the small drum. A right note plays and moves on; a wrong or
 * missing one rolls the drum back to its start. After a whole melody the drums turn to the next
 * stage, and finishing at stage 2 or later wins. Pins, columns and notes exist on two pages: page
 * 0 is played, page 1 holds the next melody drawn rolling in above it. Layout must run before pin
 * positions or the play button exist.
 */
#include "src/game/minigames/QstFieldMusicBox.h"

#include "framework/files/FloatTransformer.h"
#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/Sounds.h"
#include "src/PsdPictureLayer.h"
#include "src/game/quest/QstPixelAlpha.h"
#include "src/ui/TGameButton.h"

#include <algorithm>
#include <cmath>

namespace Quib {

namespace {

constexpr float kMusicTwoPi = 6.2831855f;

// 0 when the picture or its image is missing, so sizes and offsets fall to zero instead of
// failing.
int ImageWidth(const MinigamePicture* p) { return p && p->image ? p->image->width : 0; }
int ImageHeight(const MinigamePicture* p) { return p && p->image ? p->image->height : 0; }

// The play button's pictures and places, as the buttons laid out from a
// layout get them.
void SetButtonPictures(TGameButton* button, const MinigamePicture* normal, const MinigamePicture* over, int fieldX,
                       int fieldY)
{
    PsdPictureLayer normalLayer;
    PsdPictureLayer overLayer;
    normalLayer.image = normal ? normal->image.get() : nullptr;
    // Button layers are placed relative to the field, so the field origin is taken off the scene
    // picture positions.
    normalLayer.x = normal ? int(normal->x) - fieldX : 0;
    normalLayer.y = normal ? int(normal->y) - fieldY : 0;
    overLayer.image = over ? over->image.get() : nullptr;
    overLayer.x = over ? int(over->x) - fieldX : 0;
    overLayer.y = over ? int(over->y) - fieldY : 0;
    // The layers show the box's pictures and own none of them.
    button->SetImagesFromLayers(normal ? &normalLayer : nullptr, over ? &overLayer : nullptr);
}

} // namespace

QstFieldMusicBox::QstFieldMusicBox(QstScene* owner, const std::string& type)
    : QstFieldMinigame(owner, type)
{
}

QstFieldMusicBox::~QstFieldMusicBox()
{
    if (playButton) {
        // The button is detached before it is freed so the field's child list keeps no pointer to
        // it.
        if (ContainsChild(playButton.get()))
            DetachChild(playButton.get());
        playButton.reset();
    }
}

bool QstFieldMusicBox::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context)
{
    // The base result is returned, but pictures and melodies are set up even when it fails.
    const bool loaded = QstFieldMinigame::DoInitFromXML(element, context);
    notePictures.clear();
    // notes/1 to notes/kRows fill indices 0 to kRows - 1, matching the row values a melody holds.
    for (int v = 1; v <= kRows; ++v)
        notePictures.push_back(LoadFieldPicture(context, StrFormat("notes/%d", v), this, true));
    for (int page = 0; page < 2; ++page) {
        for (auto& row : pins[size_t(page)])
            row.fill(Pin());
        columns[size_t(page)].fill(Column());
    }
    largeDrumBase = LoadFieldPicture(context, "baraban/_base", this, true);
    smallDrumBase = LoadFieldPicture(context, "baraban_small/_base_small", this, true);
    pinPicture = LoadFieldPicture(context, "buttons/button", this, true);
    pinLight = LoadFieldPicture(context, "_button_light", this, true);
    // Until Layout these are top-left corners: the first pin, the pin one row over and the pin one
    // column down; Layout turns them into spacing.
    firstPinX = pinPicture ? int32_t(pinPicture->x) : 0;
    firstPinY = pinPicture ? int32_t(pinPicture->y) : 0;
    const MinigamePicture* right = LoadFieldPicture(context, "buttons/button_right", this, true);
    const MinigamePicture* bottom = LoadFieldPicture(context, "buttons/button_bottom", this, true);
    secondRowX = right ? int32_t(right->x) : firstPinX;
    lastColumnY = bottom ? int32_t(bottom->y) : firstPinY;
    overlays.clear();
    for (const char* overlay : {"baraban_small/_lines2", "baraban/_lines", "_volume", "_kolki", "_volume2"})
        overlays.push_back(LoadFieldPicture(context, overlay, this, true));
    smallMask = LoadFieldPicture(context, "_mask_small", this, true);
    largeMask = LoadFieldPicture(context, "_mask_big", this, true);
    playNormal = LoadFieldPicture(context, "lock_button/lock_in", this, true);
    playHover = LoadFieldPicture(context, "lock_button/lock_ac", this, true);
    // Missing pictures are logged, not fatal; the drawing code skips what is null.
    if (!HasAllPictures())
        QUIB_LOG_ERROR("Music box \"%s\": the scene picture \"%s\" lacks some of its pictures; those are not drawn",
                       name, context.pictureFile);
    MakeMelodies();
    // Page 0 holds the melody being played, page 1 the next one.
    ShowMelody(0, 0);
    ShowMelody(1, 1);
    return loaded;
}

bool QstFieldMusicBox::HasAllPictures() const
{
    for (const MinigamePicture* p : notePictures)
        if (!p)
            return false;
    return largeDrumBase && smallDrumBase && pinPicture && pinLight && smallMask && largeMask && playNormal &&
           playHover;
}

void QstFieldMusicBox::MakeMelodies()
{
    for (auto& melody : melodies) {
        melody.clear();
        for (int c = 0; c < kColumns; ++c)
            melody.push_back(int32_t(MersenneNext() % kRows));
    }
}

void QstFieldMusicBox::ShowMelody(int melody, int page)
{
    // Out-of-range melody or page indices are ignored.
    if (melody < 0 || melody > 2 || page < 0 || page > 1)
        return;
    for (int c = 0; c < kColumns; ++c) {
        const int32_t value = melodies[size_t(melody)][size_t(c)];
        columns[size_t(page)][size_t(c)].notePicture =
            value >= 0 && size_t(value) < notePictures.size() ? notePictures[size_t(value)] : nullptr;
    }
}

void QstFieldMusicBox::Layout()
{
    QstFieldMinigame::Layout();
    // Pin positions and the button are made once; the button's pictures are set again on every
    // layout because UnloadLayers clears them.
    if (!layoutDone) {
        layoutDone = true;
        const int32_t oldX = firstPinX;
        const int32_t oldY = firstPinY;
        firstPinX += ImageWidth(pinPicture) / 2;
        firstPinY += ImageHeight(pinPicture) / 2;
        // Spacing comes from the top-left corners before the first pin moves to its centre. A 30
        // by 30 pin at (100, 200) with the next row's pin at x 140 gives centre (115, 215) and row
        // step 40, so row 2 sits at x 195.
        const int32_t dx = secondRowX - oldX;
        const int32_t dy = lastColumnY - oldY;
        for (auto& grid : pins) {
            for (int r = 0; r < kRows; ++r) {
                for (int c = 0; c < kColumns; ++c) {
                    Pin& pin = grid[size_t(r)][size_t(c)];
                    pin.x = firstPinX + r * dx;
                    // The last column lies on the first pin's line and column 0 farthest off,
                    // kColumns - 1 steps of dy away.
                    pin.y = firstPinY + (kColumns - 1 - c) * dy;
                }
            }
        }
        playButton = std::make_unique<TGameButton>(kPlayButtonId, this);
        AttachChild(playButton.get());
    }
    SetButtonPictures(playButton.get(), playNormal, playHover, x, y);
}

void QstFieldMusicBox::UnloadLayers()
{
    QstFieldMinigame::UnloadLayers();
    // The button shows the box's pictures, which are gone now.
    if (playButton) {
        playButton->normalPicture = nullptr;
        playButton->overPicture = nullptr;
        playButton->normalImage = nullptr;
        playButton->overImage = nullptr;
    }
}

void QstFieldMusicBox::ButtonDepress(int id)
{
    if (id == kPlayButtonId)
        StartPlay();
    else
        QstFieldMinigame::ButtonDepress(id);
}

void QstFieldMusicBox::StartPlay()
{
    if (playing)
        return;
    column = 0;
    playPosition = 0.0f;
    playing = true;
}

void QstFieldMusicBox::OnMouseMove(int px, int py)
{
    QstFieldMinigame::OnMouseMove(px, py);
    // Pins do not react to the pointer while the drum plays.
    if (playing)
        return;
    const int w = ImageWidth(pinPicture);
    const int h = ImageHeight(pinPicture);
    for (auto& grid : pins) {
        for (auto& row : grid) {
            for (Pin& pin : row) {
                // The field-relative pointer in the pin image's own pixels; a pin is hovered where
                // its image alpha exceeds 5.
                const int lx = int(float(px) - (float(pin.x) - float(w) * 0.5f - float(x)));
                const int ly = int(float(py) - (float(pin.y) - float(h) * 0.5f - float(y)));
                pin.hovered = pinPicture && PictureAlphaAt(pinPicture->image.get(), lx, ly) > 5;
            }
        }
    }
}

void QstFieldMusicBox::OnMouseLeave()
{
    QstFieldMinigame::OnMouseLeave();
    for (auto& grid : pins)
        for (auto& row : grid)
            for (Pin& pin : row)
                pin.hovered = false;
}

void QstFieldMusicBox::OnMouseDownButton(int px, int py, int button, int count)
{
    QstFieldMinigame::OnMouseDownButton(px, py, button, count);
    if (playing)
        return;
    // Only page 0's pins can be set; setting one clears the others in its column, so a column
    // holds at most one set pin.
    PinGrid& grid = pins[0];
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (!grid[size_t(r)][size_t(c)].hovered)
                continue;
            grid[size_t(r)][size_t(c)].set = true;
            for (int other = 0; other < kRows; ++other)
                if (other != r)
                    grid[size_t(other)][size_t(c)].set = false;
            break;
        }
    }
}

int QstFieldMusicBox::LargeDrumOffset() const
{
    // The large drum moves one fifth of its mask height per column, half of it for column 0 and
    // for the step past the last column. With a 500-pixel mask, column 2 at playPosition 0.4 gives
    // 100 * 1.9 = 190; column 0 ends at 50, where column 1 starts.
    const float h = float(ImageHeight(largeMask)) / 5.0f;
    return int(h * (column == 0 ? playPosition : float(column) - 0.5f + playPosition));
}

void QstFieldMusicBox::ClearPins()
{
    for (auto& row : pins[0]) {
        for (Pin& pin : row) {
            pin.set = false;
            pin.setFade = 0.0f;
        }
    }
}

void QstFieldMusicBox::Update(float seconds)
{
    QstFieldMinigame::Update(seconds);
    for (int page = 0; page < 2; ++page) {
        for (auto& row : pins[size_t(page)]) {
            for (Pin& pin : row) {
                // Hover fades in 0.2 s, set lights in a third of a second, and flashes fall from 1
                // to 0 in half a second.
                ApproachFloat(pin.hoverFade, 5.0f * seconds, pin.hovered ? 1.0f : 0.0f);
                ApproachFloat(pin.setFade, 3.0f * seconds, pin.set ? 1.0f : 0.0f);
                ApproachFloat(pin.flash, 2.0f * seconds, 0.0f);
            }
        }
        for (Column& col : columns[size_t(page)])
            ApproachFloat(col.flash, 2.0f * seconds, 0.0f);
    }
    if (!playing)
        return;
    // After a melody the drums turn for half a second; then the next stage's melody moves to page
    // 0 and the one after to page 1, and play stops so the player can set pins again.
    if (advancing) {
        if (ApproachFloat(advanceProgress, 2.0f * seconds, 1.0f)) {
            advanceProgress = 0.0f;
            drumTurns += 1.0f;
            stage += 1;
            advancing = false;
            playing = false;
            ShowMelody(stage, 0);
            if (stage < 2)
                ShowMelody(stage + 1, 1);
        }
        return;
    }
    if (rewinding) {
        // Rolling back undoes each column's travel at 2 per second; stepping back into column 0
        // resumes from its half step (0.5), other columns from 1, until column 0 is back at its
        // start.
        if (ApproachFloat(playPosition, 2.0f * seconds, 0.0f)) {
            if (column == 0) {
                rewinding = false;
                playing = false;
            } else {
                playPosition = column == 1 ? 0.5f : 1.0f;
                column -= 1;
            }
        }
        return;
    }
    // Column 0 and the step past the last column travel half a column, the rest a whole one; a
    // column is judged once its travel is done.
    const float target = (column == 0 || column == kColumns) ? 0.5f : 1.0f;
    if (!ApproachFloat(playPosition, 2.0f * seconds, target))
        return;
    if (column == kColumns) {
        column = 0;
        playPosition = 0.0f;
        // Finishing a melody at stage 2 or later wins; earlier stages clear the set pins and start
        // the drum turn.
        if (stage >= 2) {
            playing = false;
            Win();
        } else {
            ClearPins();
            advancing = true;
        }
        return;
    }
    const int c = column;
    PinGrid& grid = pins[0];
    Pin* found = nullptr;
    // By the click rule at most one pin per column is set, so the first found is the player's
    // choice, and it is right exactly when it sits in the melody's row.
    for (int r = 0; r < kRows && !found; ++r)
        if (grid[size_t(r)][size_t(c)].set)
            found = &grid[size_t(r)][size_t(c)];
    if (found) {
        found->flash = 1.0f;
        const int32_t wanted = melodies[size_t(std::clamp(stage, 0, 2))][size_t(c)];
        const bool right = grid[size_t(wanted)][size_t(c)].set;
        found->right = right;
        if (right) {
            // Column 0 plays note_01, column 4 note_05.
            PlaySoundEffect(StrFormat("note_%02d", c + 1));
            columns[0][size_t(c)].flash = 1.0f;
            columns[0][size_t(c)].right = true;
            column += 1;
            playPosition = 0.0f;
            return;
        }
    }
    // A column without a set pin counts as wrong too: it flashes red and the drum rolls back.
    PlaySoundEffect("wrong_note");
    columns[0][size_t(c)].flash = 1.0f;
    columns[0][size_t(c)].right = false;
    rewinding = true;
}

void QstFieldMusicBox::DrawDrums(Graphics& g, int largeOffset) const
{
    const float fx = float(x);
    const float fy = float(y);
    if (largeDrumBase && largeDrumBase->image) {
        const MinigamePicture* p = largeDrumBase;
        // Clipped to the drum picture's own rectangle; the second copy, one image height above,
        // fills what the first leaves as it scrolls down.
        g.ReplaceClip(int(p->x) - x, int(p->y) - y, p->image->width, p->image->height);
        g.DrawImageAt(p->image.get(), int(p->x - fx), int(p->y - fy) + largeOffset);
        g.DrawImageAt(p->image.get(), int(p->x - fx), int(p->y - fy) + largeOffset - p->image->height);
    }
    if (smallDrumBase && smallDrumBase->image && smallMask && smallMask->image && smallMask->image->height > 0) {
        const MinigamePicture* p = smallDrumBase;
        const float maskH = float(smallMask->image->height);
        // The small drum scrolls one mask height per turn and wraps every image height: a
        // 100-pixel mask and 300-pixel image give u 3, and 4.5 turns give k 1 and s = 100 * 1.5 =
        // 150.
        const float u = float(p->image->height) / maskH;
        const float w = drumTurns + advanceProgress;
        const float k = u > 0.0f ? std::trunc(w / u) : 0.0f;
        const int s = int(maskH * (w - u * k));
        g.ReplaceClip(int(smallMask->x) - x, int(smallMask->y) - y, smallMask->image->width, smallMask->image->height);
        g.DrawImageAt(p->image.get(), int(p->x - fx), int(p->y - fy) + s);
        g.DrawImageAt(p->image.get(), int(p->x - fx), int(p->y - fy) + s - p->image->height);
    }
}

void QstFieldMusicBox::DrawNotes(Graphics& g, Color base, int page, float noteOffset) const
{
    if (!smallMask || !smallMask->image)
        return;
    const float fx = float(x);
    const float fy = float(y);
    g.ReplaceClip(int(smallMask->x) - x, int(smallMask->y) - y, smallMask->image->width, smallMask->image->height);
    for (int c = 0; c < kColumns; ++c) {
        const Column& col = columns[size_t(page)][size_t(c)];
        const MinigamePicture* note = col.notePicture;
        // The c-th note picture doubles as the column's place: the note is centred horizontally on
        // it and keeps its own y.
        const MinigamePicture* place = size_t(c) < notePictures.size() ? notePictures[size_t(c)] : nullptr;
        if (!note || !note->image || !place || !place->image)
            continue;
        const int nx = int((place->x + float(place->image->width) * 0.5f) - float(note->image->width) * 0.5f - fx);
        const int ny = int(note->y - fy + noteOffset);
        g.colorizeImages = true;
        g.drawMode = DRAWMODE_NORMAL;
        g.color = base;
        g.DrawImageAt(note->image.get(), nx, ny);
        if (col.flash != 0.0f) {
            // This pulse is 0 at flash 1 and 0 and peaks at 1 at flash 0.5, so a fading flash
            // brightens and dims once.
            const float p = 0.5f - std::cos(kMusicTwoPi * col.flash) * 0.5f;
            // A right note brightens additively; a wrong one lays a red tint of the same strength,
            // at most 30%, in normal mode.
            if (col.right) {
                g.drawMode = DRAWMODE_ADDITIVE;
                g.color = MultiplyColors(base, ColorWithAlpha(p * 0.3f, Color::White));
            } else {
                g.color = MultiplyColors(base, ColorWithAlpha(p * 0.3f, Color(255, 0, 0, 255)));
            }
            g.DrawImageAt(note->image.get(), nx, ny);
            g.drawMode = DRAWMODE_NORMAL;
        }
    }
}

void QstFieldMusicBox::DrawPins(Graphics& g, Color base, int page, int pinOffset) const
{
    if (!largeMask || !largeMask->image || !pinPicture || !pinPicture->image)
        return;
    const float fx = float(x);
    const float fy = float(y);
    g.ReplaceClip(int(largeMask->x) - x, int(largeMask->y) - y, largeMask->image->width, largeMask->image->height);
    Image* pinImage = pinPicture->image.get();
    for (const auto& row : pins[size_t(page)]) {
        for (const Pin& pin : row) {
            const int px = int(float(pin.x) - float(pinImage->width) * 0.5f - fx);
            const int py = int(float(pin.y) - float(pinImage->height) * 0.5f - fy) + pinOffset;
            g.drawMode = DRAWMODE_NORMAL;
            g.color = base;
            g.DrawImageAt(pinImage, px, py);
            if (pin.hoverFade != 0.0f) {
                g.drawMode = DRAWMODE_ADDITIVE;
                g.color = MultiplyColors(base, ColorWithAlpha(pin.hoverFade * 0.3f, Color::White));
                g.DrawImageAt(pinImage, px, py);
                g.drawMode = DRAWMODE_NORMAL;
            }
            // Set pins show the light with setFade as its alpha, plus a flash on top capped at
            // 60%.
            if (pin.setFade == 0.0f || !pinLight || !pinLight->image)
                continue;
            Image* light = pinLight->image.get();
            const int lx = int(float(pin.x) - float(light->width) * 0.5f - fx);
            const int ly = int(float(pin.y) - float(light->height) * 0.5f - fy) + pinOffset;
            g.color = MultiplyColors(base, ColorWithAlpha(pin.setFade, Color::White));
            g.DrawImageAt(light, lx, ly);
            const float p = 0.5f - std::cos(kMusicTwoPi * pin.flash) * 0.5f;
            const float q = std::min(p * 0.6f * pin.setFade, 0.6f);
            if (q != 0.0f) {
                if (pin.right) {
                    g.drawMode = DRAWMODE_ADDITIVE;
                    g.color = MultiplyColors(base, ColorWithAlpha(q, Color::White));
                } else {
                    g.color = MultiplyColors(base, ColorWithAlpha(q, Color(255, 0, 0, 255)));
                }
                g.DrawImageAt(light, lx, ly);
                g.drawMode = DRAWMODE_NORMAL;
            }
        }
    }
}

void QstFieldMusicBox::Draw(Graphics& g)
{
    QstFieldMinigame::Draw(g);
    g.SaveState();
    // The inner saves keep each part's clip from reaching the next, so the overlays are drawn
    // unclipped on top.
    const Color base = BeginPuzzlePass(g);
    int B = LargeDrumOffset();
    float A = float(ImageHeight(smallMask)) * advanceProgress;

    g.SaveState();
    DrawDrums(g, B);
    g.RestoreState();

    // The drums turn: page 1 is the one rolling in above page 0.
    g.SaveState();
    for (int page = 0; page < 2; ++page) {
        if (page == 1) {
            // Shifted up by one full mask height on each drum.
            A -= float(ImageHeight(smallMask));
            B -= ImageHeight(largeMask);
        }
        DrawNotes(g, base, page, A);
        DrawPins(g, base, page, B);
    }
    g.RestoreState();
    g.color = base;
    for (const MinigamePicture* overlay : overlays)
        DrawPicture(g, overlay);
    g.RestoreState();
}

} // namespace Quib
