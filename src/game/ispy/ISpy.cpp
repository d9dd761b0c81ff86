// The hidden-object board.
#include "src/game/ispy/ISpy.h"

#include "framework/files/ProcessLog.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetFlags.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/files/UpdateClock.h"
#include "platform/Cursors.h"
#include "platform/WindowSystem.h"
#include "framework/app/QuibAppBase.h"
#include "src/ui/GameAppHost.h"
#include "src/GameResources.h"
#include "src/GameSettings.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/GameControllerCommon.h"
#include "framework/files/Random.h"
#include "src/Sounds.h"
#include "src/game/ispy/ElementImageQueue.h"
#include "src/game/ispy/GameControllerISpy.h"
#include "src/game/ispy/ISpyHost.h"
#include "src/game/ispy/TLevel.h"
#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"
#include "src/PsdPicture.h"
#include "src/PsdPictureLayer.h"
#include "src/game/quest/QstTutor.h"
#include "src/particles/ParticlesRef.h"
#include "src/particles/cGlobalParticles.h"
#include "src/ui/HintWidget.h"
#include "src/ui/TGameButton.h"
#include "src/ui/TImageWidget.h"
#include "src/ui/ToolTip.h"

#include <algorithm>
#include <cmath>

namespace Quib {

namespace {

// Escape is passed to ButtonPress as button 0.
constexpr int kEscapeKey = 27;

// Calls the host only when the cursor kind would change, so mouse moves that keep the same kind
// make no call. Does nothing without an application.
void WantCursor(int32_t kind)
{
    GameAppHost* app = GetGameAppHost();
    if (app && app->CursorKindShown() != kind)
        app->SetCursorType(kind);
}

void PlayBoardSound(const std::string& name) { PlaySoundEffect(name); }

} // namespace

// Walks the text once. A '%' in the last position has no character after it and is copied as it
// is. Example: u"%d left, 100%%" with 7 gives u"7 left, 100%". A negative value keeps the minus
// sign from std::to_string.
std::u16string FormatCount(std::u16string_view text, int value)
{
    const std::string number = std::to_string(value);
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size()) {
            const char16_t next = text[i + 1];
            if (next == u'd' || next == u'i') {
                out.append(number.begin(), number.end());
                ++i;
                continue;
            }
            if (next == u'%') {
                out.push_back(u'%');
                ++i;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// ---- HintEffect ---------------------------------------------------------------------

HintEffect::HintEffect(TPaintElement* target, const std::string& effectName, float seconds, const Point& offset)
    : element(target), timeLeft(seconds), duration(seconds)
{
    // Without the particle system, or if no effect is made, effect stays null and the marker only
    // glows. Otherwise the effect starts at the element's frame centre moved by offset and loops
    // until the destructor stops it.
    if (cGlobalParticles* particles = cGlobalParticles::Instance())
        effect = particles->NewEffect(effectName, false);
    if (effect && element) {
        effect->Emit(element->GetFrameCentre(offset));
        effect->SetLooping(true);
    }
}

HintEffect::~HintEffect()
{
    // Clears the glow that UpdateBoard wrote, so an element stops glowing when its marker expires
    // or is dropped.
    if (element)
        element->glowColour = 0;
    if (effect)
        effect->Stop();
}

// ---- ISpy -------------------------------------------------------------------------

ISpy::ISpy() : GameBase(false, std::string())
{
    // True when pictures were queued before the board was made, so loading steps run. Init clears
    // it.
    needsLoading = ElementImageQueue::Count() != 0;
    tooltip = std::make_unique<ToolTip>();
    interfaceLayoutOwned = std::make_unique<PsdPicture>("DATA/gui/hog_interface/", true);
    // OnMessage acts on five of these messages; the others reach its default case.
    for (int32_t id : {MSG_HINT_TARGET, MSG_LEVEL_BLOCKED, MSG_LEVEL_UNBLOCKED, MSG_PICTURE_COMPLETE,
                       MSG_FIRST_MISS_BURST, MSG_MISS, MSG_NOTEPAD_HINT_START, MSG_HINT_GIVEN, MSG_MISS_BURST})
        Subscribe(static_cast<TMessenger*>(this), id);
}

ISpy::~ISpy()
{
    // The tutor goes before the layout it was shown with.
    tutor.reset();
    tutorialLayout.reset();
    // A won level's picture is reset when the board goes.
    if (won && picture)
        picture->Reset();
    // Detaches from the tween so its finish can no longer call OnFinished on this board.
    DropMissTween();
    // The tooltip is the board's own: out of the tree before the children go.
    if (tooltip && tooltip->parent)
        tooltip->parent->DetachChild(tooltip.get());
    tooltip.reset();
    DetachAllChildren(true, true);
    // These raw pointers point into the children just detached, so they are nulled.
    fader = nullptr;
    pauseWidget = nullptr;
    hintCompass = nullptr;
    interfaceWidgets.clear();
    hintMarkers.clear();
    interfaceLayoutOwned.reset();
}

std::string HogLastSceneValue(const std::string& pictureName, const SBackFromHOGData& data)
{
    // Example: picture "kitchen" gives "hog:kitchen," followed by the return record's text.
    return "hog:" + pictureName + "," + data.Serialize();
}

void StoreLastSceneForHog(ISpy* board, const SBackFromHOGData& data)
{
    // A null board stores nothing, not even the profile value.
    if (!board)
        return;
    board->returnData = data;
    // Without a picture the name is empty, and the value is still written.
    const std::string pictureName = board->picture ? board->picture->name : std::string();
    Profiles::Instance().SetString("Main", "LastScene", HogLastSceneValue(pictureName, data));
    if (board->picture && board->picture->level)
        board->picture->level->SetCurrentList(data.hogItem);
}

ISpy* EnterHogLevel(const std::string& levelName, const SBackFromHOGData& data)
{
    GameAppHost* app = GetGameAppHost();
    if (!app) {
        QUIB_LOG_ERROR("Hidden-object level \"%s\": no application to show it", levelName);
        return nullptr;
    }
    auto made = std::make_unique<ISpy>();
    ISpy* board = made.get();
    // The board covers the whole application area.
    board->SetBounds(0, 0, app->AppWidth(), app->AppHeight());
    GameControllerISpy& controller = GameControllerISpy::Instance();
    // The name is set before GetCurrentLevel, which loads or finds that level.
    controller.SetLevelName(levelName);
    // Draw, the mouse handlers and BuildInterface each check picture before using it.
    board->picture = FindLevelEntryByName(controller.GetCurrentLevel(), levelName);
    StoreLastSceneForHog(board, data);
    // The application takes ownership; the returned pointer stays valid only while it keeps the
    // board.
    app->SwitchToBoard(std::move(made));
    return board;
}

ISpy* ContinueHogLevel(const std::string& levelName, const std::string& returnDataText)
{
    SBackFromHOGData data;
    // If the text does not parse, nothing is entered and no board is made.
    if (!data.Deserialize(returnDataText)) {
        QUIB_LOG_ERROR("Hidden-object level \"%s\": the return data \"%s\" is not a record", levelName,
                       returnDataText);
        return nullptr;
    }
    return EnterHogLevel(levelName, data);
}

void ISpy::OnAttachedToManager(WidgetManager* widgetManager)
{
    // The plain behaviour: the fader stays with the board.
    BaseBoard::OnAttachedToManager(widgetManager);
}

void ISpy::OnDetachedFromManager(WidgetManager* widgetManager)
{
    BaseBoard::OnDetachedFromManager(widgetManager);
    // The tooltip is the board's own: out of the tree before the children go.
    if (tooltip && tooltip->parent)
        tooltip->parent->DetachChild(tooltip.get());
    // The tooltip is destroyed here, so a later BuildInterface finds none to attach.
    tooltip.reset();
    DetachAllChildren(true, true);
    fader = nullptr;
    pauseWidget = nullptr;
    hintCompass = nullptr;
    interfaceWidgets.clear();
}

void ISpy::Init()
{
    GameBase::Init();
    needsLoading = false;
}

int ISpy::GetImagesToLoad() { return int(ElementImageQueue::Count()); }

// Drains the whole queue in one call and reports one loading task per picture. The loop ends
// because each LoadFirst removes one pair.
void ISpy::LoadImages()
{
    GameAppHost* app = GetGameAppHost();
    while (GetImagesToLoad() != 0) {
        ElementImageQueue::LoadFirst();
        if (app)
            app->LoadingTaskDone();
    }
}

std::string ISpy::GetMusicId()
{
    std::string music;
    // The music is looked up by the return scene. An empty id is returned, with a log line, when
    // the host has none.
    if (GetISpyHost().GetSceneMusicId(returnData.sceneName, music))
        return music;
    QUIB_LOG_ERROR("Internal error: can't get music name for hog");
    return std::string();
}

void ISpy::OnStart() { BuildInterface(); }

void ISpy::BuildInterface()
{
    PsdPicture& layout = *interfaceLayoutOwned;
    // The compass is adopted only when the host makes one. The dynamic_cast leaves hintCompass
    // null for any other widget type.
    if (Widget* compass = AdoptChild(GetISpyHost().CreateHintWidget(*this, layout)))
        hintCompass = dynamic_cast<HintWidget*>(compass);
    AdoptChild(CreateGameButton(layout, kMenuButton, "menu/menu_in", "menu/menu_gl", this, std::u16string()));
    if (PsdPictureLayer* frame = layout.FindLayer("interface")) {
        auto* frameWidget = new TImageWidget(frame->image);
        frameWidget->SetBounds(frame->x, frame->y, 0, 0);
        // The layer is marked not drawn, leaving the frame to its widget.
        frame->drawn = false;
        AttachChild(frameWidget);
    }
    layout.SetLayerDrawFlag("inventory/place", false);
    if (picture)
        picture->NotifyReady();
    PlayerInfo& player = GameControllerCommon::Instance().Player();
    // The tutorial is built only while one of the two hidden-object steps is unseen. The items
    // help shows at once and is flagged so it never repeats; the hint help waits for OnMouseDown.
    if (player.showTutorial && (!player.tutorialHogItems || !player.tutorialHogHint)) {
        tutorialLayout = std::make_unique<PsdPicture>("data\\gui\\tutorial_hog\\", true);
        tutor = std::make_unique<QstTutor>(this);
        if (!player.tutorialHogItems) {
            tutor->ShowHogHelp3(tutorialLayout.get());
            player.tutorialHogItems = true;
        }
    }
    // The parent check stops a second call from attaching the tooltip twice.
    if (tooltip && !tooltip->parent)
        AttachChild(tooltip.get());
}

void ISpy::ShowTooltip(const std::u16string& text, float seconds)
{
    if (tooltip)
        tooltip->SetText(text, seconds);
}

bool ISpy::RequestHint()
{
    // Always true: the hint itself arrives later as MSG_HINT_TARGET.
    SendNoData(static_cast<TMessenger*>(this), MSG_HINT_REQUESTED);
    return true;
}

bool ISpy::IsInExitZone(int py) const
{
    if (won || !picture)
        return false;
    const int h = height;
    const int top = picture->notepad.y;
    // The zone is the lower half of the strip below the notepad's top. Example: height 768 and
    // notepad.y 600 give 768 - 84 = 684, so py ≥ 684 exits.
    return py >= h - (h - top) / 2;
}

void ISpy::OnMouseDown(int px, int py, ClickCode code)
{
    if (!picture || code != CLICK_LEFT)
        return;
    if (IsInExitZone(py)) {
        GetISpyHost().ReturnToScene(returnData.sceneName);
        return;
    }
    TPaintElement* element = picture->HitTest(px, py);
    // Clicking nothing, or an element already taken, counts as a miss: a sound, then MSG_MISS,
    // which turns the cursor red.
    if (!element || element->taken) {
        PlayBoardSound("mouseMiss");
        SendNoData(static_cast<TMessenger*>(this), MSG_MISS);
        return;
    }
    picture->TakeElement(element);
    const std::u16string text = element->text;
    // The use is counted only when the notepad matched the element's text.
    if (picture->notepad.ItemFound(text))
        picture->CountItemUse(text);
    TMessageData data(element);
    Send(static_cast<TMessenger*>(this), MSG_ELEMENT_TAKEN, &data);
    if (element->IsSphere())
        SendNoData(static_cast<TMessenger*>(this), MSG_SPHERE_TAKEN);
    else
        PlayBoardSound("trashRemove");
    // Dropping an element's markers runs their destructors, which clear its glow.
    RemoveMarkersOf(element);
    const size_t records = picture->notepad.RecordCount();
    // No records means no share to compute, which also avoids dividing by zero.
    if (records == 0)
        return;
    // Example: 10 records with 4 left gives 0.6 > 0.5, so help 6 shows once.
    const float share = 1.0f - float(picture->notepad.CountRecordsLeft()) / float(records);
    PlayerInfo& player = GameControllerCommon::Instance().Player();
    if (share > 0.5f && tutor && player.showTutorial && !player.tutorialHogHint) {
        tutor->ShowHogHelp6(tutorialLayout.get());
        player.tutorialHogHint = true;
    }
}

void ISpy::OnMouseMove(int, int py)
{
    // The door cursor wins over the red arrow, and the red arrow over the plain one.
    WantCursor(IsInExitZone(py) ? CURSOR_DOOR : missFlag ? CURSOR_ARROW_RED : CURSOR_ARROW);
}

void ISpy::OnMouseLeave() { WantCursor(missFlag ? CURSOR_ARROW_RED : CURSOR_ARROW); }

void ISpy::OnKeyDown(int key)
{
    if (key == kEscapeKey)
        ButtonPress(0);
}

void ISpy::RemoveMarkersOf(const TPaintElement* element)
{
    std::erase_if(hintMarkers, [element](const auto& marker) { return marker->element == element; });
}

void ISpy::DropMissTween()
{
    // The tween stays in the process list: without a listener it ends by
    // itself there and the list deletes it.
    if (missTween)
        DetachFrom(true, missTween);
    // The pointer is nulled even when there was nothing to detach.
    missTween = nullptr;
}

void ISpy::OnSenderRemoved(MessageSender* sender)
{
    // Forgets the tween pointer when the sender going away is that tween, so it is never detached
    // again.
    if (missTween && sender == static_cast<MessageSender*>(missTween))
        missTween = nullptr;
    FloatTransformerListener::OnSenderRemoved(sender);
}

void ISpy::OnMessage(int32_t id, TMessenger*, TMessageData* data)
{
    switch (id) {
    case MSG_HINT_TARGET:
        // At most one marker at a time: a new hint drops the old one and its glow. The 5000 is
        // subtracted by seconds in UpdateBoard, so a take or a new hint normally ends the marker
        // first.
        hintMarkers.clear();
        if (data && data->element && picture)
            hintMarkers.push_back(std::make_unique<HintEffect>(data->element, "Hint", 5000.0f,
                                                               Point(picture->pictureRect.x, picture->pictureRect.y)));
        break;
    case MSG_PICTURE_COMPLETE:
        // The win runs once, only for this board's picture, and only when the level reports itself
        // complete.
        if (!won && data && picture && data->picture == picture && picture->level && picture->level->IsComplete()) {
            PlayBoardSound("winCheme");
            HandOverWin();
        }
        break;
    case MSG_MISS: {
        // A repeated miss replaces the running tween. The new one, with id 0, ends the red cursor
        // through OnFinished.
        DropMissTween();
        if (GameAppHost* app = GetGameAppHost())
            app->SetCursorType(CURSOR_ARROW_RED);
        missFlag = true;
        missTween = new FloatTrLine(0.0f, 1.0f, 1.0f, 0);
        FloatTransformer::AddListener(missTween, this);
        Process::AddToList(missTween);
        break;
    }
    case MSG_MISS_BURST:
        ShoveCursor();
        break;
    case MSG_NOTEPAD_HINT_START:
        notepadHintFlag = data && data->flag;
        // Stamps the time on the update clock at each start, whatever the flag.
        notepadHintTime = uint32_t(UpdateClock::Milliseconds());
        break;
    default:
        break;
    }
}

void ISpy::OnFinished(FloatTransformer*, int id)
{
    // Only the miss tween's id 0 resets the cursor.
    if (id != 0)
        return;
    missFlag = false;
    if (GameAppHost* app = GetGameAppHost())
        app->SetCursorType(CURSOR_ARROW);
    missTween = nullptr;
}

void ISpy::HandOverWin()
{
    // The scene gets the result before the profile names that scene again.
    GetISpyHost().BackFromHOG(returnData);
    Profiles::Instance().SetString("Main", "LastScene", "scene:" + returnData.sceneName);
    if (TLevel* level = picture ? picture->level : nullptr) {
        // A won search is not kept: what the saves wrote of it while it ran
        // goes, so that a later visit starts a new one.
        level->changed = false;
        for (const std::unique_ptr<TPicture>& p : level->pictures)
            level->EraseLists(p.get(), level->levelName);
    }
    won = true;
}

void ISpy::ButtonPress(int id)
{
    if (id != kMenuButton)
        return;
    GameAppHost* app = GetGameAppHost();
    WidgetManager* wm = app ? app->Base().GetWidgetManager() : nullptr;
    // Ctrl+Shift with the menu button wins the level at once (once only). Otherwise the button
    // opens the in-game menu.
    if (wm && wm->IsKeyDown(KEYCODE_CONTROL) && wm->IsKeyDown(KEYCODE_SHIFT)) {
        if (!won)
            HandOverWin();
        return;
    }
    GetISpyHost().OpenInGameMenu(*this);
}

void ISpy::ShoveCursor()
{
    // A shove already running is left to finish.
    if (shoveActive)
        return;
    GameAppHost* app = GetGameAppHost();
    WidgetManager* wm = app ? app->Base().GetWidgetManager() : nullptr;
    const Point at = wm ? Point(wm->mouseX, wm->mouseY) : Point(0, 0);
    shoveActive = true;
    shoveProgress = 0.0f;
    shoveStart = lastCursorPoint = at;
    const float w = float(app ? app->AppWidth() : width);
    const float h = float(app ? app->AppHeight() : height);
    const float x = float(at.x), y = float(at.y);
    // Each flag means there is more than 350 of room on that side. The quadrants run clockwise
    // from 0 (right and down) to 3 (right and up), matching cos and sin of the angle.
    const bool left = x > 350.0f, right = x < w - 350.0f, up = y > 350.0f, down = y < h - 350.0f;
    int candidates[4];
    int n = 0;
    if (right && down)
        candidates[n++] = 0;
    if (left && down)
        candidates[n++] = 1;
    if (left && up)
        candidates[n++] = 2;
    if (right && up)
        candidates[n++] = 3;
    // When no quadrant fits, as in a small window, quadrant 0 is used.
    if (n == 0)
        candidates[n++] = 0;
    const int q = candidates[MersenneNext() % uint32_t(n)];
    const float halfPi = 3.14159265f / 2.0f;
    const float angle = RandomFloatMT(halfPi) + float(q) * halfPi;
    // Example: a cursor at (100, 100) on 1024×768 allows only quadrant 0, so the target lies 300
    // pixels away, down and to the right.
    shoveTarget = Point(at.x - int(std::cos(angle) * -300.0f), at.y - int(std::sin(angle) * -300.0f));
}

void ISpy::UpdateBoard(float seconds)
{
    TMessageData tick(seconds);
    // The tick message goes out before anything else in the frame.
    Send(static_cast<TMessenger*>(this), MSG_FRAME_TICK, &tick);
    if (hintCompass)
        hintCompass->Update(seconds);
    if (tooltip)
        tooltip->Update(seconds);
    for (size_t i = 0; i < hintMarkers.size();) {
        HintEffect& marker = *hintMarkers[i];
        if (marker.effect)
            marker.effect->Update(seconds);
        marker.timeLeft -= seconds;
        // f is the fractional part of the time left, so the glow pulses once a second. f = 0.5
        // gives 255 in all four bytes (0xFFFFFFFF); f = 0 gives 1 (0x01010101).
        const float f = marker.timeLeft - std::trunc(marker.timeLeft);
        if (marker.element)
            marker.element->glowColour = 0x01010101u * uint32_t(std::clamp(
                                                            int(std::sin(f * 3.1415926f) * 254.0f + 1.0f), 0, 255));
        // The index advances only when nothing was erased.
        if (marker.timeLeft < 0.0f)
            hintMarkers.erase(hintMarkers.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    if (shoveActive) {
        // Progress reaches 1 over 3 seconds.
        const bool arrived = ApproachFloat(shoveProgress, seconds / 3.0f, 1.0f);
        const float dx = float(shoveTarget.x - shoveStart.x), dy = float(shoveTarget.y - shoveStart.y);
        const float length = std::sqrt(dx * dx + dy * dy);
        const float ux = length > 0.0f ? dx / length : 0.0f, uy = length > 0.0f ? dy / length : 0.0f;
        const float b = 5.0f * 3.14159265f * shoveProgress;
        // The point runs along the line while circling it: e goes along the direction and gg
        // across it. b runs 0..5π, so at the end e is 100 and gg is 0, leaving the cursor 100 past
        // the target.
        const float e = 50.0f * std::cos(b + 3.14159265f) + 50.0f;
        const float gg = 50.0f * std::sin(b);
        const Point point(int(shoveProgress * dx + float(shoveStart.x) + e * ux - gg * uy),
                          int(shoveProgress * dy + float(shoveStart.y) + gg * ux + e * uy));
        // The cursor warps by the change since the last point, so the player's own motion during
        // the shove is kept.
        if (point != lastCursorPoint) {
            GameAppHost* app = GetGameAppHost();
            if (app && app->Base().MainWindow() && app->Base().GetWidgetManager())
                GetWindowSystem().Cursors().WarpCursor(*app->Base().MainWindow(),
                                                       app->Base().GetWidgetManager()->mouseX + point.x - lastCursorPoint.x,
                                                       app->Base().GetWidgetManager()->mouseY + point.y - lastCursorPoint.y);
            lastCursorPoint = point;
        }
        if (arrived)
            shoveActive = false;
    }
    if (won) {
        // Arrival is the delay at 0 after the step: a step exactly as long
        // as what is left lands on 0 without reporting it.
        if (!dialogShown) {
            ApproachFloat(winDelay, seconds, 0.0f);
            // The dialog names the first found item as scene:item, or nothing.
            if (winDelay == 0.0f) {
                dialogShown = true;
                const std::string item = returnData.foundItems.empty()
                                             ? std::string()
                                             : returnData.sceneName + ":" + returnData.foundItems.front();
                GetISpyHost().ShowItemDialog(*this, item);
            }
        }
        if (dialogClosed && !returned) {
            ApproachFloat(returnDelay, seconds, 0.0f);
            // The return waits for the dialog to close, then a further 0.1 second.
            if (returnDelay == 0.0f) {
                returned = true;
                GetISpyHost().ReturnToScene(returnData.sceneName);
            }
        }
    }
}

void ISpy::Draw(Graphics& g)
{
    g.color = Color(0, 0, 0, 255);
    g.FillRectangle(0, 0, width, height);
    if (!picture)
        return;
    picture->DrawPicture(g);
    const Rect whole = g.clipRect;
    // Hint effects are clipped to the picture, and the clip is restored before the interface is
    // drawn.
    g.ReplaceClip(picture->pictureRect);
    for (auto& marker : hintMarkers)
        if (marker->effect)
            marker->effect->Draw(&g);
    g.clipRect = whole;
    interfaceLayoutOwned->DrawAll(g);
    picture->notepad.Draw(g);
    g.font = FONT_CORBEL;
    g.color = Color(uint32_t(GetGameIniValue("Notepad", "Game", 0)));
    const Point at = GetGameIniPoint("GameItemsLeftPos", "Game", Point(0, 0));
    // The count comes from the level when there is one, otherwise from the notepad.
    const int left = picture->level ? picture->level->CountRecordsLeft() : picture->notepad.CountRecordsLeft();
    // The translated text is never a format: only its "%d" is replaced.
    g.DrawTextInWidth(FormatCount(Lang::Instance()("Interface", "GameItemsLeft"), left), at.x, at.y, 120, 0, true, 0,
                      -1, -1);
}

void ISpy::OnBecameCurrent()
{
    // Every line of a restored search may be complete when the objects it
    // still asked for are gone from the level's files: the check that a
    // find runs is run once here.
    if (!won && picture && picture->level)
        picture->level->IsComplete();
}

void ISpy::OnLeft()
{
    // Leaving detaches from every tween and disables hints. The cursor goes back to the plain
    // arrow, so no red miss state carries over.
    FloatTransformerListener::DetachFrom(true);
    missTween = nullptr;
    if (picture)
        picture->hintsEnabled = false;
    if (GameAppHost* app = GetGameAppHost())
        app->SetCursorType(CURSOR_ARROW);
    missFlag = false;
}

} // namespace Quib
