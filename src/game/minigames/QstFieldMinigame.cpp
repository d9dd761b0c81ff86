/*
 * The base of the minigame fields. It keeps the pictures found in the scene's layer list and
 * reloads their images at each layout, hands the OnWin action group to the scene, and charges the
 * skip control over a set time. Win marks the puzzle as finishing and queues a DelayActor, and
 * RunOnWin informs the tutor and runs the OnWin actions by name. State is saved only while the
 * puzzle is opened; it holds the waited skip time and the tutor flag, and subclasses extend it
 * through SaveMinigameState and LoadMinigameState. The drawing and hit helpers convert between the
 * field's coordinates and the pictures' stored places.
 */
#include "src/game/minigames/QstFieldMinigame.h"

#include "framework/core/Color.h"
#include "framework/files/FloatTransformer.h"
#include "framework/files/PrintfFormat.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetApp.h"
#include "src/GameSettings.h"
#include "src/Profiles.h"
#include "src/game/minigames/DelayActor.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstPixelAlpha.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTutor.h"
#include "src/game/quest/QstTutorDialog.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/Layer/QstLayerImages.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"
#include "src/game/quest/actions/QstActionsGroupData.h"
#include "src/ui/PopupAnimation.h"

#include <cmath>
#include <numbers>
#include <tinyxml.h>

namespace Quib {

namespace {

// The skip wait used when the game settings give no MinigameSkipTime.
constexpr float kDefaultSkipTime = 120.0f;

} // namespace

QstFieldMinigame::QstFieldMinigame(QstScene* owner, const std::string& type)
    : QstField(owner), typeName(type), self(std::make_shared<QstFieldMinigame*>(this))
{
    // Subclasses that start with the skip control hidden set skipShown back to false.
    skipShown = true;
}

QstFieldMinigame::~QstFieldMinigame()
{
    // A DelayActor still queued finds no owner.
    *self = nullptr;
    pictures.clear();
}

// ---------------------------------------------------------------------------
// Loading

bool QstFieldMinigame::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context)
{
    // The base result is returned at the end, so a missing OnWin is reported but does not fail the
    // load.
    const bool loaded = QstField::DoInitFromXML(element, context);
    TiXmlElement* xml = element.GetElement();
    TiXmlElement* onWin = xml ? xml->FirstChildElement("OnWin") : nullptr;
    if (onWin) {
        QstXmlElement cursor(onWin, element);
        // RunOnWin runs the group under this name.
        onWinName = name + "_OnWin";
        std::unique_ptr<QstActionsGroupData> group = QstActionsGroupData::Create(&cursor, onWinName);
        // Every description of the tree goes to the scene; without a scene
        // the whole tree goes.
        if (scene)
            HandOverActionTree(std::move(group), [owner = scene](std::unique_ptr<QstActionData> data) {
                owner->DoAddActionData(std::move(data));
            });
    } else {
        element.ReportError("Tag \"OnWin\" not found");
    }
    // The settings' wait applies unless the puzzle's own skip_time attribute replaces it.
    float skipTime = GetGameIniFloat("MinigameSkipTime", "Game", kDefaultSkipTime);
    if (element.HasAttr("skip_time"))
        skipTime = element.GetAttrFloat("skip_time", skipTime);
    QstFieldControl* skip = GetSkipControl();
    // The skip control starts empty, with nothing waited yet.
    skip->chargeRatio = 0.0f;
    skip->chargeTime = skipTime;
    skip->chargeElapsed = 0.0f;
    storedSkipTime = 0.0f;
    return loaded;
}

// ---------------------------------------------------------------------------
// Saved state

bool QstFieldMinigame::SaveState(QstXmlElement& element)
{
    if (!QstField::SaveState(element))
        return false;
    // A closed or won puzzle adds nothing beyond the base field's state.
    if (!opened)
        return true;
    return SaveMinigameState(element);
}

bool QstFieldMinigame::LoadState(QstXmlElement& element)
{
    if (!QstField::LoadState(element))
        return false;
    // opened is passed so that a subclass that finds its own state can mark the puzzle as open.
    return LoadMinigameState(element, &opened);
}

bool QstFieldMinigame::SaveMinigameState(QstXmlElement& element)
{
    // The waited time alone is no change of play: while the profile looks
    // for changes it gets the time stored last, and a write the time now.
    const Profiles* profiles = Profiles::Existing();
    if (!profiles || !profiles->TimersHeld())
        storedSkipTime = GetSkipControl()->chargeElapsed;
    SetAttrFloat(element, "skip_time", storedSkipTime);
    element.SetAttrBool("tutor", tutorShown);
    return true;
}

bool QstFieldMinigame::LoadMinigameState(QstXmlElement& element, bool* openedFlag)
{
    QstFieldControl* skip = GetSkipControl();
    // Only an opened puzzle writes its state: finding it means the puzzle
    // was open, so that the waited time is saved again.
    if (element.HasAttr("skip_time") && openedFlag)
        *openedFlag = true;
    float elapsed = element.GetAttrFloat("skip_time", 0.0f);
    // The saved time is clamped: NaN or a negative value gives 0, and more than the charge time is
    // cut to it. For example, 150 with a charge time of 120 gives 120 and a full charge ratio of
    // 1.
    if (!std::isfinite(elapsed) || elapsed < 0.0f)
        elapsed = 0.0f;
    if (skip->chargeTime > 0.0f && elapsed > skip->chargeTime)
        elapsed = skip->chargeTime;
    skip->chargeElapsed = elapsed;
    storedSkipTime = elapsed;
    // With no charge time the ratio is left as it was.
    if (skip->chargeTime != 0.0f)
        skip->chargeRatio = elapsed / skip->chargeTime;
    if (element.HasAttr("tutor"))
        tutorShown = element.GetAttrBool("tutor", tutorShown);
    return true;
}

// ---------------------------------------------------------------------------
// Images

void QstFieldMinigame::Layout()
{
    QstField::Layout();
    for (MinigamePicture& picture : pictures) {
        picture.image.reset(); // the old one goes before the new one loads
        // Each picture's image is loaded again from its path.
        picture.image = LoadQstLayerImage(picture.imagePath);
    }
}

void QstFieldMinigame::UnloadLayers()
{
    QstField::UnloadLayers();
    // The picture records stay; only their images go until the next Layout.
    for (MinigamePicture& picture : pictures)
        picture.image.reset();
}

// ---------------------------------------------------------------------------
// Opening, skipping, winning

void QstFieldMinigame::Open()
{
    QstField::Open();
    opened = true;
    // tutorShown goes into the saved state.
    tutorShown = true;
    // The help comes with every opening.
    if (showTutorial)
        ShowMinigameTutorDialog(this, typeName);
}

bool QstFieldMinigame::IsHintStop() { return true; }

void QstFieldMinigame::ButtonDepressByMouse(int id, int) { ButtonDepress(id); }

void QstFieldMinigame::ButtonDepress(int id)
{
    // The skip button wins outright; the close button closes the field without a win.
    if (id == QstFieldControl::kSkipId)
        Win();
    else if (id == QstFieldControl::kCloseId)
        Close(false);
}

void QstFieldMinigame::Win()
{
    // Only the first win counts: a further skip or solve while finishing does nothing.
    if (finishing)
        return;
    finishing = true;
    // A won puzzle is no longer opened, so SaveState stops writing its state.
    opened = false;
    auto actor = std::make_unique<DelayActor>(this);
    // The application deletes it after the current step; without an
    // application loop it goes (and the win runs) at once.
    if (WidgetApp* app = TheWidgetApp())
        app->QueueDeferredDelete(actor.release());
}

void QstFieldMinigame::RunOnWin()
{
    // The tutor hears of every win, even one without OnWin actions.
    if (QstTutor* tutor = scene ? scene->GetTutor() : nullptr)
        tutor->OnWinMinigame();
    if (onWinName.empty() || !scene)
        return;
    scene->RunAction(nullptr, onWinName);
}

// ---------------------------------------------------------------------------
// Drawing helpers

Color QstFieldMinigame::BeginPuzzlePass(Graphics& g) const
{
    // The popup transform uses the field's alpha and size, and the scaling is then reset to 1.
    ApplyPopupTransform(g, alpha, width, height);
    g.scaleX = 1.0f;
    g.scaleY = 1.0f;
    const Color sceneColor = scene ? scene->color : Color(255, 255, 255, 255);
    // The scene's colour tints everything drawn after this; callers fade pictures by multiplying
    // the returned colour.
    g.color = MultiplyColors(sceneColor, g.color);
    return g.color;
}

bool QstFieldMinigame::PictureHitAt(const MinigamePicture* picture, int px, int py, int limit) const
{
    if (!picture || !picture->image)
        return false;
    // The point is in field coordinates and the picture's place in the scene's, so x and y are
    // added back.
    const int lx = int(float(px + x) - picture->x);
    const int ly = int(float(py + y) - picture->y);
    // The alpha must be strictly above limit: a pixel whose alpha equals the limit misses.
    return PictureAlphaAt(picture->image.get(), lx, ly) > limit;
}

void QstFieldMinigame::DrawPicture(Graphics& g, const MinigamePicture* picture) const
{
    if (!picture || !picture->image)
        return;
    // Drawn at whole pixels.
    g.DrawImageAt(picture->image.get(), int(picture->x - float(x)), int(picture->y - float(y)));
}

void QstFieldMinigame::DrawPictureRotated(Graphics& g, const MinigamePicture* picture, float angle, float cx,
                                          float cy, float dx, float dy) const
{
    if (!picture || !picture->image)
        return;
    // Unlike DrawPicture, the place is not truncated, and dx and dy shift it.
    g.DrawImageRotatedAbout(picture->image.get(), picture->x - float(x) + dx, picture->y - float(y) + dy, cx, cy,
                            nullptr, angle);
}

// ---------------------------------------------------------------------------
// Shared operations

MinigamePicture* LoadFieldPicture(SLoadLayerDataCont& context, const std::string& pictureName,
                                  QstFieldMinigame* field, bool withMask)
{
    if (!field)
        return nullptr;
    // With withMask, the field's mask is put in front of the name.
    const std::string full = (withMask ? field->GetMask() : std::string()) + pictureName;
    // The first layer with exactly that name is used and marked as used. When none matches, the
    // result is null, which the subclasses' loading loops take as their end.
    for (PsdLayerInfo& info : context.layers) {
        if (info.name != full)
            continue;
        info.used = true;
        MinigamePicture picture;
        picture.imagePath = context.directory + info.name;
        picture.name = info.name;
        picture.x = info.x;
        picture.y = info.y;
        picture.z = info.baseZ;
        field->pictures.push_back(std::move(picture));
        return &field->pictures.back();
    }
    return nullptr;
}

void SetAttrFloat(QstXmlElement& element, const char* attrName, float value)
{
    // Written in %g form, with six significant digits: 3.14159265 is stored as 3.14159.
    element.SetAttr(StrFormat("%g", double(value)), attrName);
}

} // namespace Quib
