/*
 * Runs one cut-scene board: a centred movie widget plays the .dat file and sends commands that
 * drive subtitles, sounds, ambience and the end. A "next" subtitle holds the movie until its
 * countdown runs out, and UpdateBoard then releases it through the "myPlay" variable. Ambience
 * alternates between two slots so the new set loads while the old one is reset. Fast mode can be
 * held by mouse or by button and speeds both the movie and the subtitle countdown.
 * StoreLastSceneForMovie must fill returnData before Finish runs, or Finish falls back to the main
 * menu.
 */
#include "src/screens/Movie.h"
#include "platform/WindowMessages.h"

#include "framework/files/FloatTransformer.h"
#include "framework/files/ProcessLog.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/FlashWidget.h"
#include "src/screens/GameApp.h"
#include "src/GameResources.h"
#include "src/GameSettings.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/AmbientSet.h"
#include "src/GameControllerCommon.h"
#include "src/Scenario.h"
#include "src/Sounds.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstScene.h"
#include "src/screens/MessageBubble.h"
#include "src/screens/AboutScreen.h"
#include "src/screens/MainMenu.h"
#include "src/ui/TGameButton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace Quib {

namespace {

// Used for both the normal and the highlighted label, so hovering leaves the label colour
// unchanged.
const Color kButtonLabelColor(255, 243, 152, 255);

void StyleButton(TGameButton& button)
{
    button.SetFont(FONT_BUTTON);
    button.SetColor(BUTTON_COLOR_LABEL, kButtonLabelColor);
    button.SetColor(BUTTON_COLOR_LABEL_HILITE, kButtonLabelColor);
}

} // namespace

// The ini reload runs only when ReloadSoundsBeforeMovie is exactly 1; the default of -1 skips it.
Movie::Movie(const std::string& name) : GameBase(false, name), movieName(name)
{
    takesFocus = true;
    textRect = GetGameIniRect("MovieTextRect", "Game", Rect(0, 0, 0, 0));
    moviePath = "res\\movies\\" + movieName + ".dat";
    layout = std::make_unique<PsdPicture>(kLayoutFolder, true);
    if (GetGameIniInt("ReloadSoundsBeforeMovie", "Game", -1, -1) == 1) {
        LoadGameSettings();
        Sounds::Instance().UnloadAll();
        Sounds::Instance().LoadIni();
    }
    if (GameApp* app = GetGameApp())
        fastPicture = app->CreateImage("data\\images\\fast", true);
}

// The movie widget is also attached as a child, so it is detached from its parent before the
// unique_ptr deletes it.
Movie::~Movie()
{
    if (ambientA)
        ReleaseAmbientSet(ambientA);
    if (ambientB)
        ReleaseAmbientSet(ambientB);
    if (flash) {
        if (flash->parent)
            flash->parent->DetachChild(flash.get());
        flash.reset();
    }
}

// Widgets are created here rather than in the constructor, after GameBase::Init has run.
void Movie::Init()
{
    GameBase::Init();
    flash = std::make_unique<FlashWidget>(this);
    // Centred on the board; for example, a 1280-wide board puts it at x = (1280 − 1025) / 2 = 127.
    flash->SetBounds((width - kFlashWidth) / 2, (height - kFlashHeight) / 2, kFlashWidth, kFlashHeight);
    flash->mouseVisible = false;
    AttachChild(flash.get());
    // A failed load is only logged, and the board stays open.
    if (!flash->LoadMovie(moviePath))
        QUIB_LOG_ERROR("Movie board: the movie \"%s\" cannot be played", moviePath);

    // The pressed-state layers are hidden so the layout does not paint them under the buttons.
    layout->SetLayerDrawFlag("skip/skip_pr", false);
    layout->SetLayerDrawFlag("fast/fast_pr", false);
    std::unique_ptr<TGameButton> skip = CreateGameButton(*layout, kSkipButton, "skip/skip_in", "skip/skip_ac", this,
                                                         Lang::Instance()("Interface", "MovieSkip"));
    StyleButton(*skip);
    AddInterfaceWidget(std::move(skip));
    std::unique_ptr<TGameButton> fastButton = CreateGameButton(*layout, kFastButton, "fast/fast_in", "fast/fast_in",
                                                               this, Lang::Instance()("Interface", "MovieFast"));
    StyleButton(*fastButton);
    AddInterfaceWidget(std::move(fastButton));
}

// Commands other than the four handled here are ignored.
void Movie::OnFlashCommand(int, const std::string& command, const std::string& argument)
{
    if (command == "next") {
        // atoi gives 0 for a non-numeric argument; for "mov_3" with argument "2" the key is
        // "mov_3.text2".
        subtitleNumber = std::atoi(argument.c_str());
        subtitleText = Lang::Instance()("Movie", movieName + ".text" + std::to_string(subtitleNumber));
        subtitleTimeLeft = TextDisplayTime(subtitleText);
        subtitleWaiting = true;
    } else if (command == "sound") {
        PlaySoundEffect(argument);
    } else if (command == "ambient") {
        AmbientSet* made = nullptr;
        // The new set goes into the slot not in use: the current set is reset, the set last held
        // in the other slot is released, and usingB flips so that CurrentAmbientSet returns the
        // new set, even when loading gave null.
        if (usingB) {
            usingB = false;
            if (ambientB)
                ambientB->ResetAll();
            if (ambientA)
                ReleaseAmbientSet(ambientA);
            made = ambientA = LoadAmbientSet(argument);
        } else {
            usingB = true;
            if (ambientA)
                ambientA->ResetAll();
            if (ambientB)
                ReleaseAmbientSet(ambientB);
            made = ambientB = LoadAmbientSet(argument);
        }
        // Before the board becomes current, the set is only stored; OnBecameCurrent starts it
        // later.
        if (running && made) {
            made->PreloadAll();
            made->StartAll();
        }
    } else if (command == "end") {
        Finish();
    }
}

void Movie::UpdateBoard(float seconds)
{
    // In fast mode a 3.0 second subtitle counts down in 0.75 seconds.
    const float speed = fast ? kFastSpeed : 1.0f;
    ApproachFloat(subtitleTimeLeft, speed * seconds, 0.0f);
    // subtitleWaiting makes the release to the movie happen once per subtitle.
    if (subtitleTimeLeft == 0.0f && subtitleWaiting) {
        subtitleWaiting = false;
        if (flash)
            flash->SetVariable("myPlay", "1");
    }
    ApproachFloat(fastAlpha, 4.0f * seconds, fast ? 1.0f : 0.0f);
    // Resetting the phase when hidden makes each new pulse start at its dim point.
    if (fastAlpha == 0.0f)
        fastPhase = 0.0f;
    else
        fastPhase += 2.0f * seconds;
    Invalidate();
}

void Movie::Draw(Graphics& g)
{
    g.color = Color(0, 0, 0, 255);
    g.FillRectangle(0, 0, width, height);
    layout->DrawAll(g);
}

void Movie::DrawOverChildren(Graphics& g)
{
    GameBase::DrawOverChildren(g);
    // The 10-pixel black bar starts one pixel above the movie's bottom edge, or at the top when
    // there is no movie.
    const int barY = flash ? flash->y + flash->height - 1 : 0;
    g.color = Color(0, 0, 0, 255);
    g.FillRectangle(0, barY, width, 10);
    // Subtitles are drawn only while their countdown runs and the font is loaded.
    if (subtitleTimeLeft > 0.0f && FONT_CORBEL) {
        g.SaveState();
        g.color = Color::White;
        g.font = FONT_CORBEL;
        g.DrawWrappedText(subtitleText, textRect, -1, -1, nullptr);
        g.RestoreState();
    }
    if (fastPicture && fastAlpha > 0.0f) {
        // At phase 0 the pulse is 0.6, and at phase 1 it is 1.0; the phase grows 2 per second, so
        // one bright-dim cycle takes a second.
        const double pulse = (0.5 - 0.5 * std::cos(fastPhase * std::numbers::pi)) * 0.4 + 0.6;
        g.SaveState();
        g.colorizeImages = true;
        g.color = Color(255, 255, 255, std::clamp(int(pulse * fastAlpha * 255.0), 0, 255));
        g.DrawImageAt(fastPicture.get(), (width - fastPicture->width) / 2, 20);
        g.RestoreState();
    }
}

void Movie::SetFast()
{
    if (flash)
        flash->SetVariable("_root.speed", "fast");
    fast = true;
}

void Movie::SetNormal()
{
    fast = false;
    if (flash)
        flash->SetVariable("_root.speed", "normal");
}

// Holding any mouse button on the board plays fast until it is released.
void Movie::OnMouseDownButton(int, int, int, int) { SetFast(); }

void Movie::OnMouseUpButton(int, int, int, int) { SetNormal(); }

// Fast acts on press and skip acts on depress, so the Fast button plays fast only while it is
// held.
void Movie::ButtonPress(int id)
{
    if (id == kFastButton)
        SetFast();
}

void Movie::ButtonDepress(int id)
{
    GameBase::ButtonDepress(id);
    if (id == kSkipButton)
        Finish();
    else if (id == kFastButton)
        SetNormal();
}

void Movie::OnKeyDown(int key)
{
    if (key == VK_ESCAPE)
        Finish();
}

void Movie::Finish()
{
    // Skip, Escape and the movie's "end" can each call this, so only the first call acts.
    if (finished)
        return;
    finished = true;
    if (movieName == "mov_22") {
        GameControllerCommon::Instance().Player().gameComplete = true;
        GameControllerCommon::Instance().SaveProgress();
        ShowCredits();
        return;
    }
    if (movieName == "final") {
        ShowMainMenu();
        return;
    }
    // level wins over returnScene; with both empty the board falls back to the main menu.
    const std::string level = !returnData.level.empty() ? returnData.level : returnData.returnScene;
    if (level.empty()) {
        QUIB_LOG_ERROR("Movie board: the movie \"%s\" has nowhere to go; back to the main menu", movieName);
        ShowMainMenu();
        return;
    }
    Scenario::Instance().StartLevel(level);
    QstScene* back = returnData.returnScene.empty()
                         ? nullptr
                         : QstGameControllerScene::Instance().GetOrLoadScene(returnData.returnScene);
    // The sound and the on-done group need the return scene to load; the item reference is
    // optional.
    if (back && !returnData.sound.empty())
        PlaySoundEffect(returnData.sound);
    if (back && !onDoneGroup.empty()) {
        QstItem* item = returnData.itemReference.empty() ? nullptr : QstScene::GetItemByRef(returnData.itemReference);
        back->RunAction(item, onDoneGroup);
    }
}

void Movie::OnBecameCurrent()
{
    // From now on, ambient commands start their sets at once.
    running = true;
    if (AmbientSet* set = CurrentAmbientSet()) {
        set->StartAll();
        set->PreloadAll();
    }
}

void Movie::OnAttachedToManager(WidgetManager* widgetManager)
{
    GameBase::OnAttachedToManager(widgetManager);
    // Reattaching restarts the current set only after the board has become current.
    if (running)
        if (AmbientSet* set = CurrentAmbientSet())
            set->StartAll();
}

void Movie::OnDetachedFromManager(WidgetManager* widgetManager)
{
    GameBase::OnDetachedFromManager(widgetManager);
    if (AmbientSet* set = CurrentAmbientSet())
        set->ResetAll();
}

std::string MovieLastSceneValue(const std::string& movieName, const MovieStartData& data,
                                const std::string& onDoneGroup)
{
    // For movie "mov_3", level "L2", scene "s1" and all else empty, the value is
    // "movie:mov_3,L2,s1,,,".
    return "movie:" + movieName + "," + data.level + "," + data.returnScene + "," + data.sound + "," +
           data.itemReference + "," + onDoneGroup;
}

void StoreLastSceneForMovie(Movie* board, const MovieStartData& data, const std::string& onDoneGroup)
{
    // A null board is ignored, and nothing is written to the profile.
    if (!board)
        return;
    board->returnData = data;
    board->onDoneGroup = onDoneGroup;
    Profiles::Instance().SetString("Main", "LastScene", MovieLastSceneValue(board->movieName, data, onDoneGroup));
    // The music comes from the return scene's cluster, or from the level's cluster when no scene
    // is given.
    const std::string& scene = !data.returnScene.empty() ? data.returnScene : data.level;
    if (!scene.empty())
        if (QstScene* s = QstGameControllerScene::Instance().GetOrLoadScene(scene))
            board->musicName = s->GetClusterName();
}

} // namespace Quib
