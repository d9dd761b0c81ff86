/*
 * Reads a scene's tutorial steps from XML, keeps the player's step index in the player profile,
 * and shows at most one tracked QstTutorialBox at a time as a child of the owner widget. Each hook
 * goes through CurrentStep, which re-reads the profile, and compares the event with the current
 * step. On a match, Advance saves the next index, closes the box and opens the next one. The tutor
 * holds its box only as a raw pointer, and boxes reach the tutor only through a weak pointer to
 * self, so a box that closes after the tutor is gone calls nothing. ShowHogHelp builds one-off
 * steps from a layout and shows boxes that report back to no one.
 */
#include "src/game/quest/QstTutor.h"

#include "framework/app/QuibAppBase.h"
#include "framework/files/PrintfFormat.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/Widget.h"
#include "src/GameControllerCommon.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstTutorialBox.h"
#include "src/game/quest/QstXmlElement.h"

#include <tinyxml.h>

namespace Quib {

namespace {

std::unique_ptr<Image> LoadAppImage(const std::string& path)
{
    // Null when no app object exists. Steps then have no arrow, and a centre layer counts as
    // having zero size.
    return gQuibAppBase ? gQuibAppBase->CreateImage(path, true) : nullptr;
}

// The first picture layer of exactly that name.
PsdLayerInfo* FindPictureLayer(SLoadLayerDataCont& context, const std::string& name)
{
    // Names are compared exactly, and the first match wins.
    for (PsdLayerInfo& info : context.layers) {
        if (info.name == name)
            return &info;
    }
    return nullptr;
}

std::shared_ptr<Image> LayoutImage(Image* image)
{
    // The deleter does nothing because the layout keeps owning the image. The shared_ptr only lets
    // it sit in step.arrow like a loaded image.
    return std::shared_ptr<Image>(image, [](Image*) {});
}

} // namespace

bool QstTutorStepKindFromName(const std::string& name, QstTutorStepKind& kind)
{
    // Each name's position in this table is its enum value, "Click" 0 through "BookClick" 5. The
    // match is case-sensitive.
    static const char* const kNames[] = {"Click", "Use", "GetDrag", "CloseClick", "WinMinigame", "BookClick"};
    for (int i = 0; i < 6; ++i) {
        if (name == kNames[i]) {
            kind = QstTutorStepKind(i);
            return true;
        }
    }
    return false;
}

int32_t GetPlayerTutorStep()
{
    const int32_t step = GameControllerCommon::Instance().Player().currentTutorialStep;
    // A negative stored step reads as 0.
    return step < 0 ? 0 : step;
}

void SetPlayerTutorStep(int32_t step)
{
    GameControllerCommon::Instance().Player().currentTutorialStep = step < 0 ? 0 : step;
}

bool IsPlayerTutorialOn()
{
    return GameControllerCommon::Instance().Player().showTutorial;
}

void SetPlayerTutorialOn(bool on)
{
    GameControllerCommon::Instance().Player().showTutorial = on;
}

// self is the only strong owner of a pointer to this tutor. Boxes capture weak copies of it.
QstTutor::QstTutor(Widget* ownerWidget) : owner(ownerWidget), self(std::make_shared<QstTutor*>(this)) {}

QstTutor::~QstTutor()
{
    // A box still on screen belongs to the owner, which may be going away
    // as well: it is not touched here, and its delegate no longer reaches
    // this tutor.
    self.reset();
}

bool QstTutor::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context)
{
    // Only direct child elements are read, and elements whose names are not step kinds are
    // skipped.
    TiXmlElement* root = element.GetElement();
    for (TiXmlElement* child = root ? root->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        QstTutorStep step;
        if (!QstTutorStepKindFromName(child->Value(), step.kind))
            continue;
        QstXmlElement cursor(child, element);
        if (step.kind == QstTutorStepKind::Use) {
            // A missing required attribute returns false at once. Steps already pushed are kept,
            // but StartStep at the end is never reached.
            if (!cursor.GetAttr("drag_name", step.dragName) || !cursor.GetAttr("drag_state", step.dragState))
                return false;
        }
        if (step.kind == QstTutorStepKind::Click || step.kind == QstTutorStepKind::Use ||
            step.kind == QstTutorStepKind::GetDrag) {
            if (!cursor.GetAttr("item_name", step.itemName) || !cursor.GetAttr("item_state", step.itemState))
                return false;
        }
        if (!cursor.GetAttr("lang_id", step.textKey))
            return false;
        step.timeOut = cursor.GetAttrFloat("time_out", 0.0f);
        // These flags are set by the attribute's presence alone, whatever its value.
        step.hideByClick = cursor.HasAttr("hide_by_click");
        step.nextOnWinHog = cursor.HasAttr("next_on_win_hog");
        step.closeFieldDisabled = cursor.HasAttr("close_field_disabled");
        step.prevTutorialOnReset = cursor.HasAttr("prev_tutorial_on_reset");
        step.noBox = cursor.HasAttr("no_box");
        std::string arrowName, centerName;
        if (!cursor.GetAttr("arrow", arrowName) || !cursor.GetAttr("dialog_center", centerName))
            return false;

        PsdLayerInfo* arrowLayer = FindPictureLayer(context, arrowName);
        if (!arrowLayer)
            return cursor.ReportError(StrFormat("Can't find arrow layer: %s", arrowName));
        arrowLayer->used = true;
        // The arrow image is loaded from the layer's file name in the context directory and placed
        // at the layer's position.
        step.arrow = LoadAppImage(context.directory + arrowLayer->name);
        step.arrowX = int32_t(arrowLayer->x);
        step.arrowY = int32_t(arrowLayer->y);

        PsdLayerInfo* centerLayer = FindPictureLayer(context, centerName);
        if (!centerLayer)
            return cursor.ReportError(StrFormat("Can't find dialog center layer: %s", centerName));
        centerLayer->used = true;
        // This image is loaded only to measure it. Example: a layer at (300,200) with a 120 by 80
        // image centres the box at (360,240). Without an image the centre is the layer origin.
        std::unique_ptr<Image> measure = LoadAppImage(context.directory + centerLayer->name);
        const int w = measure ? measure->width : 0, h = measure ? measure->height : 0;
        step.centerX = int32_t(centerLayer->x) + w / 2;
        step.centerY = int32_t(centerLayer->y) + h / 2;
        steps.push_back(std::move(step));
    }
    // The profile's step is read and the first box opened only when parsing finished and at least
    // one step exists.
    if (!steps.empty()) {
        frameLayout = GetTutorialFrameLayout();
        current = GetPlayerTutorStep();
        StartStep();
    }
    return true;
}

bool QstTutor::IsFinished()
{
    // Once the cached index is out of range, the profile is not read again here. Otherwise the
    // index is refreshed from the profile, and the tutorial also counts as finished while the
    // player has it switched off.
    if (current < 0 || size_t(current) >= steps.size())
        return true;
    current = GetPlayerTutorStep();
    return !IsPlayerTutorialOn() || size_t(current) >= steps.size();
}

const QstTutorStep* QstTutor::CurrentStep()
{
    return IsFinished() ? nullptr : &steps[size_t(current)];
}

void QstTutor::StartStep()
{
    const QstTutorStep* step = CurrentStep();
    if (!step)
        return;
    // The step stays current even when no box is shown for it.
    if (step->noBox || !owner) {
        box = nullptr;
        return;
    }
    std::weak_ptr<QstTutor*> weak = self;
    box = new QstTutorialBox(
        [weak](QstTutorialBox* closed) {
            if (auto tutor = weak.lock())
                (*tutor)->OnBoxClosed(closed);
        },
        frameLayout, *step);
    owner->AttachChild(box);
}

void QstTutor::OnBoxClosed(QstTutorialBox* closedBox)
{
    // Only the tracked box is forgotten, so a box from an earlier step that finishes fading later
    // leaves the newer box pointer intact.
    if (box == closedBox)
        box = nullptr;
}

void QstTutor::CloseBox()
{
    // The box is forgotten at once, so its later OnBoxClosed call no longer matches.
    if (box)
        box->StartClosing();
    box = nullptr;
}

void QstTutor::Advance(bool wonHog)
{
    const QstTutorStep* step = CurrentStep();
    // A win-HOG event advances only steps marked next_on_win_hog, and every other hook advances
    // only unmarked ones. Example: clicking the item of a Click step marked next_on_win_hog does
    // not advance it.
    if (!step || step->nextOnWinHog != wonHog)
        return;
    // The index is saved before StartStep because CurrentStep re-reads it from the profile.
    ++current;
    SetPlayerTutorStep(current);
    CloseBox();
    StartStep();
}

void QstTutor::StepBack()
{
    const QstTutorStep* step = CurrentStep();
    if (!step || current <= 0 || !step->prevTutorialOnReset)
        return;
    CloseBox();
    --current;
    SetPlayerTutorStep(current);
    StartStep();
}

bool QstTutor::MatchesStep(QstTutorStepKind kind, const std::string& itemFullName, const std::string& stateName)
{
    const QstTutorStep* step = CurrentStep();
    // A finished tutorial matches everything. An empty itemState accepts any state.
    if (!step)
        return true;
    return step->kind == kind && step->itemName == itemFullName &&
           (step->itemState.empty() || step->itemState == stateName);
}

bool QstTutor::OnClickTarget(const std::string& itemFullName, const std::string& stateName)
{
    if (IsFinished())
        return true;
    // False when the click does not match the current Click step. The step then stays current.
    if (!MatchesStep(QstTutorStepKind::Click, itemFullName, stateName))
        return false;
    Advance(false);
    return true;
}

bool QstTutor::IsClickAllowed(const std::string& itemFullName, const std::string& stateName)
{
    const QstTutorStep* step = CurrentStep();
    if (!step)
        return true;
    // Click and Use steps let a click on their item through without advancing.
    return (step->kind == QstTutorStepKind::Click || step->kind == QstTutorStepKind::Use) &&
           step->itemName == itemFullName && (step->itemState.empty() || step->itemState == stateName);
}

bool QstTutor::AllowUse(const std::string& itemFullName, const std::string& stateName,
                        const std::string& dragFullName, const std::string& dragState)
{
    const QstTutorStep* step = CurrentStep();
    if (!step)
        return true;
    // The item, its state, the dragged item's name and, unless it is empty, the drag state must
    // all match.
    if (!MatchesStep(QstTutorStepKind::Use, itemFullName, stateName) || step->dragName != dragFullName ||
        !(step->dragState.empty() || step->dragState == dragState))
        return false;
    Advance(false);
    return true;
}

bool QstTutor::OnGetDrag(const std::string& itemFullName, const std::string& stateName)
{
    // Always true. A matching GetDrag step only advances.
    if (!IsFinished() && MatchesStep(QstTutorStepKind::GetDrag, itemFullName, stateName))
        Advance(false);
    return true;
}

void QstTutor::OnCloseClick()
{
    const QstTutorStep* step = CurrentStep();
    if (step && step->kind == QstTutorStepKind::CloseClick)
        Advance(false);
}

bool QstTutor::IsCloseDisabled()
{
    const QstTutorStep* step = CurrentStep();
    return step && step->closeFieldDisabled;
}

void QstTutor::OnWinMinigame()
{
    const QstTutorStep* step = CurrentStep();
    if (step && step->kind == QstTutorStepKind::WinMinigame)
        Advance(false);
}

void QstTutor::OnBookClick()
{
    const QstTutorStep* step = CurrentStep();
    if (step && step->kind == QstTutorStepKind::BookClick)
        Advance(false);
}

void QstTutor::OnWinHog()
{
    // The current step's kind is not checked here, only its next_on_win_hog flag.
    Advance(true);
}

void QstTutor::ShowHogHelp3(PsdPicture* layout)
{
    ShowHogHelp(layout, "03");
}

void QstTutor::ShowHogHelp6(PsdPicture* layout)
{
    ShowHogHelp(layout, "06");
}

void QstTutor::ShowHogHelp(PsdPicture* layout, const char* number)
{
    QstTutorStep step;
    // For "03": text key "tut03", arrow layer "tut/a_03", and centre layer "tut/b_03", whose
    // centre is computed the same way as in DoInitFromXML.
    step.textKey = StrFormat("tut%s", number);
    if (layout) {
        if (PsdPictureLayer* arrowLayer = layout->FindLayer(StrFormat("tut/a_%s", number))) {
            step.arrow = LayoutImage(arrowLayer->image);
            step.arrowX = arrowLayer->x;
            step.arrowY = arrowLayer->y;
        }
        if (PsdPictureLayer* centerLayer = layout->FindLayer(StrFormat("tut/b_%s", number))) {
            const int w = centerLayer->image ? centerLayer->image->width : 0;
            const int h = centerLayer->image ? centerLayer->image->height : 0;
            step.centerX = centerLayer->x + w / 2;
            step.centerY = centerLayer->y + h / 2;
        }
    }
    // The help closes itself after its timeout or on a click.
    step.timeOut = 5.0f;
    step.hideByClick = true;
    frameLayout = GetTutorialFrameLayout();
    if (!owner)
        return;
    // With a null delegate and no entry in box, the help is never tracked, so CloseBox and Advance
    // leave it alone.
    owner->AttachChild(new QstTutorialBox(nullptr, frameLayout, step));
}

} // namespace Quib
