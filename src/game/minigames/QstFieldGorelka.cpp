/*
 * An assembly puzzle: numbered parts are dragged as child widgets and dropped onto the picture of
 * the current stage. OnDrop accepts only the part whose number is one past the stage index, steps
 * to the next stage and starts a cross-fade. Update runs that fade at one unit per second, and
 * Draw shows it by blending the previous and current stage pictures. Reaching the last stage sets
 * won, and Win runs once the fade has finished. The stage index, fade and won flag go into the
 * saved state, and loading them marks the earlier parts as placed.
 */
#include "src/game/minigames/QstFieldGorelka.h"

#include "framework/core/Color.h"
#include "framework/files/FloatTransformer.h"
#include "framework/files/PrintfFormat.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/Sounds.h"
#include "src/game/quest/QstXmlElement.h"

#include <algorithm>
#include <cmath>

namespace Quib {

namespace {

void DrawStagePicture(Graphics& g, const MinigamePicture* p)
{
    // Stage pictures are drawn at their stored place as it is; DoInitFromXML has already shifted
    // that place by the inner-area offset.
    if (p && p->image)
        g.DrawImageAt(p->image.get(), int(p->x), int(p->y));
}

// Touching edges do not overlap.
bool RectsOverlap(const Rect& a, const Rect& b)
{
    // Strict comparisons: a rectangle ending at x 10 and one starting at x 10 share an edge but do
    // not overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

QstFieldGorelka::QstFieldGorelka(QstScene* owner, const std::string& type)
    : QstFieldMinigame(owner, type)
{
    // Unlike the base, this puzzle starts with the skip control hidden.
    skipShown = false;
}

QstFieldGorelka::~QstFieldGorelka()
{
    for (std::unique_ptr<Part>& part : parts) {
        // Each part was attached as a child in DoInitFromXML; it is detached from its parent
        // before it is freed.
        if (part->parent)
            part->parent->DetachChild(part.get());
        part.reset();
    }
    parts.clear();
}

bool QstFieldGorelka::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context)
{
    if (!QstFieldMinigame::DoInitFromXML(element, context))
        return false;
    // A fresh load starts on stage 0 with no fade in progress.
    currentStage = 0;
    stageFade = 1.0f;
    // The burner's pictures are placed against the corner of the close-up's
    // inner area: the field's place minus that corner takes them to field
    // coordinates.
    const Rect inner = GetInnerArea();
    const float offsetX = float(x - inner.x);
    const float offsetY = float(y - inner.y);
    // Parts are numbered from 1 with no gaps: the first missing part_NN ends the list. The shadow
    // and hit mask may be missing, and they are then passed as null.
    for (int n = 1;; ++n) {
        MinigamePicture* main = LoadFieldPicture(context, StrFormat("parts/part_%02d", n), this, true);
        if (!main)
            break;
        MinigamePicture* shadow = LoadFieldPicture(context, StrFormat("parts/_part_%02d_sh", n), this, true);
        MinigamePicture* hitMask = LoadFieldPicture(context, StrFormat("parts/part_%02d_alfa", n), this, true);
        auto part = std::make_unique<Part>(this);
        part->Setup(n, main, shadow, hitMask, offsetX, offsetY);
        AttachChild(part.get());
        parts.push_back(std::move(part));
    }
    // Stages likewise end at the first missing st_NN; each stage and its shadow are moved by the
    // same offset the parts get.
    for (int n = 1;; ++n) {
        MinigamePicture* stage = LoadFieldPicture(context, StrFormat("gorelka/st_%02d", n), this, true);
        if (!stage)
            break;
        MinigamePicture* shadow = LoadFieldPicture(context, StrFormat("gorelka/_st_%02d_sh", n), this, true);
        for (MinigamePicture* p : {stage, shadow}) {
            if (p) {
                p->x -= offsetX;
                p->y -= offsetY;
            }
        }
        stages.emplace_back(stage, shadow);
    }
    return true;
}

void QstFieldGorelka::Layout()
{
    QstFieldMinigame::Layout();
    for (const std::unique_ptr<Part>& part : parts)
        part->FitSize();
}

bool QstFieldGorelka::IsHintStop() { return false; }

void QstFieldGorelka::OnTake(const Point&, SPart*) { PlaySoundEffect("take_item"); }

bool QstFieldGorelka::OnDrop(SPart* part)
{
    // While a cross-fade runs, or once the puzzle is finishing or won, nothing is accepted: the
    // part flies back and the drop still counts as handled.
    if (stageFade != 1.0f || finishing || won) {
        part->ReturnHome();
        return true;
    }
    ClampStage();
    const MinigamePicture* stage = currentStage < int32_t(stages.size()) ? stages[size_t(currentStage)].first : nullptr;
    // The last stage takes no further part.
    const bool last = currentStage + 1 >= int32_t(stages.size());
    if (stage && stage->image && !last &&
        RectsOverlap(Rect(int(stage->x), int(stage->y), stage->image->width, stage->image->height),
                     Rect(part->x, part->y, part->width, part->height))) {
        // Part n fits stage n - 1: on stage 0 only part 1 is taken, and it moves the assembly to
        // stage 1.
        if (part->number == currentStage + 1) {
            stageFade = 0.0f;
            currentStage += 1;
            // With five stage pictures, the fourth right part reaches index 4 and wins.
            if (currentStage + 1 == int32_t(stages.size()))
                won = true;
            part->SetPlaced(false);
            part->SetDraggable(false);
            PlaySoundEffect("right_item");
            return true;
        }
    }
    PlaySoundEffect("wrong_item");
    part->ReturnHome();
    return true;
}

void QstFieldGorelka::Update(float seconds)
{
    QstFieldMinigame::Update(seconds);
    for (const std::unique_ptr<Part>& part : parts)
        part->UpdatePart(seconds);
    // The fade rises by the elapsed seconds, so a cross-fade lasts about one second.
    ApproachFloat(stageFade, seconds, 1.0f);
    if (stageFade == 1.0f && won) {
        // Cleared before Win so that the win fires only once.
        won = false;
        Win();
    }
}

void QstFieldGorelka::Draw(Graphics& g)
{
    QstFieldMinigame::Draw(g);
    if (stages.empty())
        return;
    ClampStage();
    g.SaveState();
    const Color base = BeginPuzzlePass(g);
    g.colorizeImages = true;
    const auto& current = stages[size_t(currentStage)];
    // The current stage fades in over the previous one, which fades out. At a fade of 1 only the
    // current stage is drawn, its shadow first.
    if (stageFade != 0.0f) {
        g.color = MultiplyColors(base, ColorWithAlpha(stageFade, Color::White));
        DrawStagePicture(g, current.second);
        DrawStagePicture(g, current.first);
    }
    if (currentStage > 0 && stageFade != 1.0f) {
        const auto& previous = stages[size_t(currentStage - 1)];
        g.color = MultiplyColors(base, ColorWithAlpha(1.0f - stageFade, Color::White));
        DrawStagePicture(g, previous.second);
        DrawStagePicture(g, previous.first);
    }
    g.colorizeImages = false;
    g.RestoreState();
}

void QstFieldGorelka::ClampStage()
{
    // With no stages the index stays 0.
    const int32_t last = std::max(0, int32_t(stages.size()) - 1);
    currentStage = std::clamp(currentStage, 0, last);
}

bool QstFieldGorelka::SaveMinigameState(QstXmlElement& element)
{
    if (!QstFieldMinigame::SaveMinigameState(element))
        return false;
    element.SetAttrInt("cur_ind", currentStage);
    SetAttrFloat(element, "cur_part", stageFade);
    element.SetAttrBool("is_win", won);
    return true;
}

bool QstFieldGorelka::LoadMinigameState(QstXmlElement& element, bool* openedFlag)
{
    if (!QstFieldMinigame::LoadMinigameState(element, openedFlag))
        return false;
    // Without cur_ind nothing of this puzzle was saved, and the freshly loaded stage is kept.
    if (!element.HasAttr("cur_ind"))
        return true;
    currentStage = element.GetAttrInt("cur_ind", currentStage);
    stageFade = element.GetAttrFloat("cur_part", stageFade);
    won = element.GetAttrBool("is_win", won);
    // A stage beyond the pictures, or a fade out of range, is brought back.
    ClampStage();
    if (!std::isfinite(stageFade))
        stageFade = 1.0f;
    stageFade = std::clamp(stageFade, 0.0f, 1.0f);
    // won is derived again from the stage: a single-stage assembly starts on its last stage and
    // must not win at once.
    if (currentStage + 1 == int32_t(stages.size()) && stages.size() > 1)
        won = true;
    // The first currentStage parts of the list are the ones already used: on stage 2, parts 1 and
    // 2 are marked placed.
    int32_t k = 0;
    for (const std::unique_ptr<Part>& part : parts) {
        if (k++ >= currentStage)
            break;
        part->SetPlaced(true);
    }
    if (openedFlag)
        *openedFlag = true;
    return true;
}

} // namespace Quib
