/*
 * Shows one quest scene, taken from the scene controller, inside the game's interface: the item
 * pool strip, the hint clock, the avatar, the journal button, a tooltip and a message bubble. Init
 * starts the scene through the controller, points the scene's and pool's delegates back at this
 * board and saves progress. LoadImages then loads the layout and the scene layers, and
 * CreateInterface builds the widgets from that layout. Each update fades a newly entered scene in
 * over a leaving one, which Draw paints, and ticks the scene, pool, hints and companions. The
 * destructor only detaches the scene and clears every hook that refers to this board.
 */
#include "src/screens/GameBoard.h"

#include "framework/files/PrintfFormat.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/FloatTransformer.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "src/screens/GameApp.h"
#include "src/Lang.h"
#include "src/AmbientSet.h"
#include "src/GameControllerCommon.h"
#include "src/PsdPicture.h"
#include "src/PsdPictureLayer.h"
#include "src/game/quest/QstActor.h"
#include "src/game/quest/QstBook.h"
#include "src/game/quest/QstBookButton.h"
#include "src/game/quest/QstBookRecord.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolExtBoard.h"
#include "src/game/quest/QstPoolWidget.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTutor.h"
#include "src/particles/ParticlesCommon.h"
#include "src/ui/Avatar.h"
#include "src/ui/DarkBack.h"
#include "src/screens/GameProgress.h"
#include "src/ui/HintTimer.h"
#include "src/ui/HintWidget.h"
#include "src/screens/InGameMenu.h"
#include "src/screens/MessageBubble.h"
#include "src/screens/Options.h"
#include "src/screens/MainMenu.h"
#include "src/ui/TGameButton.h"
#include "src/ui/TImageWidget.h"
#include "src/ui/ToolTip.h"
#include "platform/TextCodecs.h"

#include <algorithm>
#include <cmath>

namespace Quib {

namespace {

// Windows virtual-key code for F5; OnKeyDown reloads the texts on it.
constexpr int kKeyF5 = 116;

// False when the cluster has no journal entry; otherwise the entry is read into a record and its
// new flag is returned.
bool JournalHasNews(const std::string& clusterName)
{
    NotebookEntry* entry = GetJournalEntry(clusterName);
    if (!entry)
        return false;
    QstBookRecord record;
    record.Read(*entry);
    return record.isNew;
}

} // namespace

// The companions exist from construction on, so Init, CreateInterface and the destructor can use
// them without checks.
GameBoard::GameBoard(const std::string& sceneName) : GameBase(true, sceneName)
{
    tooltip = std::make_unique<ToolTip>();
    bubble = std::make_unique<MessageBubble>();
    avatar = std::make_unique<Avatar>();
}

GameBoard::~GameBoard()
{
    // The controller keeps the scene.
    if (scene) {
        if (scene->parent == this)
            DetachChild(scene);
        // The avatar belongs to this board; the pointer is cleared only while it is still ours,
        // because the scene outlives the board.
        if (scene->avatar == avatar.get())
            scene->avatar = nullptr;
        // Both delegates capture this board, which is about to go.
        scene->messageDelegate = nullptr;
        scene->journalRecordDelegate = nullptr;
    }
    // The next board of the cluster may have set the pool's hooks already.
    if (poolWidget && poolWidget->pool)
        poolWidget->pool->boardHooks.Clear(this);
    // The companions leave the tree as they go.
    tooltip.reset();
    bubble.reset();
    avatar.reset();
}

void GameBoard::SetLeavingScene(QstScene* previous)
{
    // Null, or the scene this board already shows, leaves no fade.
    if (!previous || previous == scene)
        return;
    leavingScene = previous;
    leavingScene->SetBounds(0, 0, width, height);
    leavingScene->color = Color::White;
    // A factor of 0 makes UpdateBoard fade the new scene in from alpha 0 while the leaving one
    // stays fully visible.
    colorFactor = 0.0f;
    if (scene)
        scene->color = Color(255, 255, 255, 0);
}

void GameBoard::Init()
{
    layout = std::make_unique<PsdPicture>(kInterfaceFolder, false);
    interfaceLayout = layout.get();

    QstGameControllerScene& controller = QstGameControllerScene::Instance();
    QstPoolData* pool = nullptr;
    // The pool of the scene that was current before this board is looked up first and refreshed
    // once Start has run.
    if (!controller.LevelName().empty()) {
        if (QstScene* current = controller.FindLoadedScene(controller.LevelName()))
            pool = controller.GetPoolData(current->GetClusterName());
    }
    // A scene found loaded before Start did not fail just now, so failureShown is set only for a
    // failure whose box this Start has just shown.
    const bool loadedBefore = controller.FindLoadedScene(boardName) != nullptr;
    controller.Start(boardName);
    if (pool)
        pool->RefreshPlaces();
    scene = controller.GetActiveScene();
    // A scene that failed to load just now has told the player in its box.
    const QstScene* failed = scene || loadedBefore ? nullptr : controller.FindLoadedScene(boardName);
    failureShown = failed && failed->LoadFailed();
    if (!scene) {
        QUIB_LOG_ERROR("Game board: the scene \"%s\" cannot be had", boardName);
    } else {
        scene->SetBounds(0, 0, width, height);
        AttachChild(scene);
        // The pool of the new scene's cluster takes this board's layout and its hooks, which are
        // keyed by this board so that the destructor's Clear(this) removes only these.
        pool = controller.GetPoolData(scene->GetClusterName());
        pool->layout = layout.get();
        QstScene* s = scene;
        // The callbacks capture the scene pointer by value and this board, so they hold only while
        // the board lives.
        pool->boardHooks.Set(
            this,
            [s](QstItem* item, const std::string& state) {
                return s->CanTakePoolItem(item, item ? item->GetState(state) : nullptr);
            },
            [this](const std::u16string& text, float seconds) { ShowToolTip(text, seconds); },
            [s]() { return s->GetTutor(); });

        scene->avatar = avatar.get();
        scene->SetPool(pool);
        scene->messageDelegate = [this](const std::u16string& text, float seconds) { bubble->Show(text, seconds); };
        scene->journalRecordDelegate = [this]() { ShowJournalAttention(); };

        poolWidget = new QstPoolWidget(pool);
        AttachChild(poolWidget);
    }

    GameBase::Init();
    // A false value makes GameApp load the images and start the board directly instead of showing
    // the loading screen.
    needsLoading = false;

    // Every scene change saves. The save stores the moment: the scenes'
    // states and the inventory (the scene cache stays, it holds the scene
    // just taken), the hidden-object levels left behind, the level records
    // and the player's values (the journal among them); then the file.
    GameControllerCommon::Instance().SaveProgress();
}

void GameBoard::LoadImages()
{
    if (layout)
        layout->LoadFlaggedImages();
    if (scene)
        QstScene::LoadLayers(scene);
}

void GameBoard::CreateInterface()
{
    PsdPicture& pic = *layout;
    bubble->LoadLayout(pic);
    AddInterfaceWidget(CreateGameButton(pic, kMenuButton, "menu/menu_in", "menu/menu_gl", this, std::u16string()));
    AddInterfaceWidget(new GameProgress(pic.FindLayer("progress/progress_empty"),
                                        pic.FindLayer("progress/progress_full")));
    // The frame layer is drawn by its own widget; clearing drawn keeps the layout from painting it
    // a second time.
    if (PsdPictureLayer* frame = pic.FindLayer("interface"); frame && frame->image) {
        auto* frameWidget = new TImageWidget(frame->image);
        frameWidget->SetBounds(frame->x, frame->y, 0, 0);
        frame->drawn = false;
        AddInterfaceWidget(frameWidget);
    }
    // The pool's layout is loaded only now, after LoadImages, and the strip is placed before the
    // places are refreshed.
    if (poolWidget && poolWidget->pool) {
        QstPoolData* pool = poolWidget->pool;
        pool->LoadLayout();
        poolWidget->PlaceAtStrip();
        pool->RefreshPlaces();
    }
    AddInterfaceWidget(bubble.get());

    QstScene* s = scene;
    hintWidget = new HintWidget(
        &GetHintTimer(), [s]() { return s ? s->UseHint() : false; },
        [this](const std::u16string& text, float seconds) { ShowToolTip(text, seconds); }, pic, "clock_big");
    AttachChild(hintWidget);

    avatar->LoadFaces(pic, scene ? scene->GetClusterName() : std::string());
    AttachChild(avatar.get());

    bookButton = new QstBookButton(this);
    bookButton->SetImagesFromLayers(pic.FindLayer("book/book_in"), pic.FindLayer("book/book_gl"));
    AddInterfaceWidget(bookButton);
    // Dim mode: full opacity when the cluster's journal has a new record, otherwise faded.
    SetNotebookAttention(bookButton, scene && JournalHasNews(scene->GetClusterName()), true);

    AddInterfaceWidget(tooltip.get());
    companionsAttached = true;
}

void GameBoard::UpdateBoard(float seconds)
{
    // leftForMenu makes this run once, even though the board keeps updating until the menu
    // replaces it.
    if (!scene && !leftForMenu) {
        // A scene that failed to load leaves nothing to play: the player is
        // told so (unless its own box did just now) and goes back to the
        // main menu.
        leftForMenu = true;
        QstScene* failed = QstGameControllerScene::Instance().FindLoadedScene(boardName);
        const std::string text = failed && failed->LoadFailed()
                                     ? failed->LoadFailureText()
                                     : StrFormat("Scene \"%s\" cannot be played", boardName);
        GameApp* app = GetGameApp();
        if (app && !failureShown)
            app->ShowMessageBox(Windows1252ToUtf16(text), u"Error");
        ShowMainMenu();
    }
    // While paused nothing below runs, so the fade also stops.
    if (paused)
        return;
    // Once the factor reaches 1 the fade is over and the leaving scene is dropped.
    if (colorFactor != 1.0f) {
        ApproachFloat(colorFactor, seconds, 1.0f);
        if (colorFactor == 1.0f)
            leavingScene = nullptr;
    }
    // Worked example: a factor of 0.5 gives int(127.5), an alpha of 127; the clamp keeps the value
    // within 0 to 255.
    if (scene)
        scene->color = Color(255, 255, 255, std::clamp(int(colorFactor * 255.0f), 0, 255));
    if (leavingScene)
        leavingScene->UpdateScene(seconds);
    tooltip->Update(seconds);
    bubble->Update(seconds);
    if (scene)
        scene->UpdateScene(seconds);
    if (poolWidget && poolWidget->pool) {
        poolWidget->pool->Update(seconds);
        if (poolWidget->board)
            poolWidget->board->UpdateItems(seconds);
    }
    if (hintWidget)
        hintWidget->Update(seconds);
    avatar->Update(seconds);
}

void GameBoard::Draw(Graphics& g)
{
    if (!leavingScene)
        return;
    // The leaving scene borrows this board's manager for its draw and gets its own back
    // afterwards; the saved graphics state keeps its changes from reaching later drawing.
    WidgetManager* saved = leavingScene->manager;
    leavingScene->manager = manager;
    TreeWalkFlags flags;
    g.SaveState();
    leavingScene->DrawTree(flags, g);
    g.RestoreState();
    leavingScene->manager = saved;
}

void GameBoard::OnAttachedToManager(WidgetManager* widgetManager)
{
    GameBase::OnAttachedToManager(widgetManager);
    // Ambient sounds play only while the board is in the widget tree: they start on attach and are
    // reset on detach.
    if (scene && scene->ambientSounds)
        scene->ambientSounds->StartAll();
}

void GameBoard::OnDetachedFromManager(WidgetManager* widgetManager)
{
    GameBase::OnDetachedFromManager(widgetManager);
    if (scene && scene->ambientSounds)
        scene->ambientSounds->ResetAll();
}

void GameBoard::OnKeyDown(int key)
{
    if (key == kKeyF5)
        ReloadTexts();
}

void GameBoard::ReloadTexts()
{
    Lang::Instance().Reload();
    QstGameControllerScene::Instance().RefreshTexts();
    Invalidate();
}

// GameApp passes this to PlayMusic when the transition ends, so each cluster selects its own
// playlist; an empty name when there is no scene.
std::string GameBoard::GetMusicId()
{
    return scene ? scene->GetClusterName() : std::string();
}

void GameBoard::OnLeft()
{
    // A hand, door or aim cursor set by the scene would otherwise stay after the board goes.
    if (GameApp* app = GetGameApp())
        app->SetCursorType(CURSOR_ARROW);
}

void GameBoard::ButtonDepress(int id)
{
    switch (id) {
    case kJournalButton: OpenJournal(); break;
    case kMenuButton: OpenInGameMenu(); break;
    default: GameBase::ButtonDepress(id); break;
    }
}

void GameBoard::OpenJournal()
{
    if (bookButton)
        bookButton->attention = false;
    // Clicking the dark backing closes the book through its closeDelegate; both share one z order
    // so they stack above the scene together.
    auto* back = new DarkBack(Delegate(), 0);
    auto* book = new QstBook(scene ? scene->GetClusterName() : std::string(), back);
    back->closeDelegate = Delegate(book, &QstBook::Close);
    back->zOrder = kJournalZOrder;
    book->zOrder = kJournalZOrder;
    AttachChild(back);
    AttachChild(book);
    // The tutor hears of the click so a lesson waiting on the journal can go on.
    if (scene && scene->GetTutor())
        scene->GetTutor()->OnBookClick();
}

void GameBoard::OpenInGameMenu()
{
    auto* back = new DarkBack(Delegate(), 0);
    PsdPicture* menuLayout = GameControllerCommon::Instance().GetSharedPicture(GameControllerCommon::PICTURE_INGAMEMENU);
    // Leaving from the menu goes to the main menu; its options entry opens the options popup over
    // this board.
    auto* menu = new InGameMenu(menuLayout, [] { ShowMainMenu(); }, [this] { OpenOptions(); }, back);
    back->closeDelegate = Delegate(menu, &InGameMenu::Close);
    back->zOrder = kPopupZOrder;
    menu->zOrder = kPopupZOrder;
    AttachChild(back);
    AttachChild(menu);
}

void GameBoard::OpenOptions()
{
    ShowOptionsPopup(this);
}

void GameBoard::ShowJournalAttention()
{
    SetNotebookAttention(bookButton, true, false);
}

void GameBoard::ShowToolTip(const std::u16string& text, float seconds)
{
    if (tooltip)
        tooltip->SetText(text, seconds);
}

std::unique_ptr<OptionsFunc> GameBoard::MakeBoardFactory()
{
    return std::make_unique<OptionsBoardFunc<GameBoard>>(boardName);
}

void SetNotebookAttention(QstBookButton* button, bool on, bool dimMode)
{
    if (!button)
        return;
    button->attention = on;
    if (dimMode) {
        // Dim mode: 255 when on, otherwise int(178.5) = 178, about 70 percent opacity.
        button->color.alpha = on ? 255 : int(0.7f * 255.0f);
        return;
    }
    // The notebook particle effect is created only once per button and starts at its centre;
    // turning attention off does not remove it.
    if (on && !button->effect) {
        button->effect = CreateParticlesByName("notebook");
        if (button->effect)
            button->effect->StartAt(TPoint<float>(button->width * 0.5f, button->height * 0.5f));
    }
}

} // namespace Quib
