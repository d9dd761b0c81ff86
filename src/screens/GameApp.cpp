#include "src/screens/GameApp.h"
#include "src/DesignSize.h"

#include "framework/app/ResourceManager.h"
#include "framework/files/IniData.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PathUtils.h"
#include "framework/files/Process.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "framework/app/DDInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/TextCodecs.h"
#include "src/GameResources.h"
#include "src/GameSettings.h"
#include "src/Lang.h"
#include "src/PlayerFilesCopy.h"
#include "src/Profiles.h"
#include "src/UserFolders.h"
#include "src/AmbientSet.h"
#include "src/BuildGameDat.h"
#include "src/FindDuplicateImages.h"
#include "src/GameControllerCommon.h"
#include "src/Musics.h"
#include "src/Sounds.h"
#include "src/game/minigames/QstMinigameMakers.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstScene.h"
#include "src/particles/EmitterFile.h"
#include "src/particles/cGlobalParticles.h"
#include "src/ui/BaseBoard.h"
#include "src/screens/BoardTransformer.h"
#include "src/screens/CursorWidget.h"
#include "src/screens/LoadingScreen.h"
#include "src/screens/GameBoard.h"
#include "src/screens/ScreenBoardHooks.h"
#include "src/screens/TitleScreen.h"

namespace Quib {

namespace {

GameApp* gGameApp = nullptr;

constexpr const char* kProductName = "Pelleranthe";

} // namespace

GameApp* GetGameApp()
{
    return gGameApp;
}

GameApp::GameApp()
{
    Config().SetProductKey(kProductName);
    Config().SetProductVersion("1.02");
    Config().SetWindowTitle(u"Pelleranthe: Harbor of Lanterns");
    Config().SetRegistryKey(std::string("Oaken Hill\\") + kProductName);
    Volumes().SetMusicVolume(0.5);
    Volumes().SetSfxVolume(0.5);
    Screen().SetAppWidth(kDesignWidth);
    Screen().SetAppHeight(kDesignHeight);
    Screen().SetAuto3D(true);
    Timing().SetSmoothUpdates(true);
    Threads().SetStartLoadingOnRun(false);
    Screen().SetWindowedWanted(true);
    Cursors().SetCustomCursors(true);
    gGameApp = this;
    SetGameShellHost(this);
    SetGameAppHost(this);
    Quib::srand(GetTickCount());
}

GameApp::~GameApp()
{
    // The loading thread works on the current board: it ends before any
    // board goes.
    WaitForLoadingThread();

    if (boardTransformer) {
        GetWidgetManager()->DetachChild(boardTransformer.get());
        boardTransformer.reset();
    }
    if (nextBoard) {
        BaseBoard* board = nextBoard;
        nextBoard = nullptr;
        if (board == currentBoard)
            currentBoard = nullptr;
        board->OnLeft();
        DeleteBoard(board);
    }
    if (currentBoard) {
        BaseBoard* board = currentBoard;
        currentBoard = nullptr;
        board->OnLeft();
        DeleteBoard(board);
    }
    // A switch still waiting: its board was never made ready.
    queuedBoard.reset();
    if (loadingScreen) {
        GetWidgetManager()->DetachChild(loadingScreen.get());
        loadingScreen.reset();
    }
    loadingScreenPicture.reset();
    // Deferred deletes queued by the boards (their widgets) go now, while
    // everything they may touch still exists.
    ProcessDeferredDeletes();

    // The game-wide parts belong to a run that went through start-up: a copy
    // that handed over to a running one leaves them alone.
    if (startUpRan) {
        // The cached scenes hold pictures of this run's display: they go
        // before it does, whichever common controller they registered with.
        if (QstGameControllerScene* scenes = QstGameControllerScene::Existing())
            scenes->ClearLevels();
        GameControllerCommon::Instance().FreeSharedPictures();
        GameControllerCommon::Instance().ReleaseAll();
        if (Profiles* profiles = Profiles::Existing())
            profiles->SetSaveHook(nullptr);

        if (cGlobalParticles* particles = cGlobalParticles::Instance()) {
            GetWidgetManager()->DetachChild(particles);
            particles->ClearEffects();
            particles->ClearTemplates();
        }
        UnloadParticleFiles();

        Process::DeleteAll();

        Sounds::Instance().UnloadAll();
        DestroyAmbientSetCache();
    }
    musics.reset();
    if (GetMusicInterface())
        GetMusicInterface()->UnloadAllMusic();

    GetWidgetManager()->overlayWidget = nullptr;
    cursorWidget.reset();
    for (int i = 0; i < 4; ++i)
        SetCustomCursorImage(i, nullptr);
    blankCursorImage.reset();
    UnbindResources();
    if (startUpRan)
        ScreenBoardHooks::Uninstall();
    if (&GetGameShellHost() == static_cast<GameShellHost*>(this))
        SetGameShellHost(nullptr);
    if (GetGameAppHost() == static_cast<GameAppHost*>(this))
        SetGameAppHost(nullptr);
    if (gGameApp == this)
        gGameApp = nullptr;
}

void GameApp::DeleteBoard(BaseBoard* board)
{
    if (board->manager || board->parent)
        GetWidgetManager()->DetachChild(board);
    delete board;
}

// ---- Start-up

void GameApp::Initialize()
{
    std::string folder = AppDataFolder();
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    SetUserDataFolder(Utf8ToUtf16(folder.empty() ? std::string(".") : folder + "/" + kProductName));
    QuibAppBase::Initialize();
}

void GameApp::BeforeSettingsHook()
{
    Volumes().SetMusicVolume(double(0.3f));
    Volumes().SetSfxVolume(double(0.3f));
    ambientVolume = double(0.3f);
    // The game settings are read here already, so that the first start
    // takes its screen mode from them; the registry then decides.
    LoadGameSettings();
    Screen().SetWindowedWanted(Quib::GetGameIniString("FullScreen", "Options") == "0");
}

bool GameApp::LoadGroupOrExit(const std::string& group, bool bind)
{
    bool ok = GetResourceManager()->LoadResources(group);
    if (ok && bind) {
        try {
            BindResources(*GetResourceManager());
        } catch (const ResourceManagerException&) {
            ok = false;
        }
    }
    if (!ok)
        ShowResourceErrorAndExit();
    return ok;
}

void GameApp::ShowResourceErrorAndExit()
{
    std::string text = GetResourceManager()->GetErrorText();
    if (!gameDatRefused.empty())
        text += "\nThe data archive game.dat was refused: " + gameDatRefused;
    ShowFatalErrorA(text);
    FatalExit(kFatalExitCode);
    Lifecycle().SetExiting(true);
}

void GameApp::InitHook()
{
    startUpRan = true;
    // 1-2: the data archive and the path aliases.
    // Into the interface the file helpers read through.
    PakInterface* pak = GetSharedPakInterface();
    PakInterface& archives = pak ? *pak : GlobalPakInterface();
    gameDatOpened = archives.AddPakFile("game.dat");
    gameDatRefused = archives.refusedReason;
    LoadCommonIni();

    // 3: the developer's duplicate-image pass ends the run.
    if (splitImages)
        FindDuplicateImages();

    // 4-6: the settings and the player's folders.
    LoadGameSettings();
    RegisterMinigameKinds();
    const std::string profileDir = Quib::GetGameIniString("ProfileDir", "Game");
    if (!profileDir.empty()) {
        std::u16string folder = UserDataFolder();
        folder += u'\\';
        folder += Utf8ToUtf16(profileDir);
        SetUserDataFolder(folder);
    }
    CreateDirectoryTreeW(UserDataFolder());
    CreateDirectoryTreeW(ProfilesFolder());
    if (Quib::GetGameIniInt("CreateDeveloperProfile", "Game", -1, 0) != 0)
        Lang::Instance().SetMissingTextsFolder(UserDataFolder());

    // 7: the archive for the next start.
    if (Quib::GetGameIniInt("AutoCreatePak", "Game", -1, 0) != 0 && !gameDatOpened)
        BuildGameDat();

    // 8: the process log, by its path in the user data folder.
    ProcessLog::GetInstance()->Open(FileInFolder(UserDataFolder(), "log.html"));
    Config().LogSettingsProblems();
    if (!gameDatRefused.empty())
        QUIB_LOG_ERROR("The data archive game.dat is damaged (%s); the loose files are read instead",
                       gameDatRefused);
    UsePlayerFilesOfDemo();

    // 9-11: the resources; any failure ends the program.
    if (!GetResourceManager()->ParseManifest("data\\properties\\resources.xml")) {
        ShowResourceErrorAndExit();
        return;
    }
    if (!LoadGroupOrExit("Common", true) || !LoadGroupOrExit("Game", false))
        return;

    // 12: two tracks kept ready; silence when they are missing.
    static const char* const kPreloaded[] = {"data\\music\\track02ispy.ogg", "data\\music\\track01boevik.ogg"};
    for (int id = 0; id < 2; ++id)
        if (!GetMusicInterface() || !GetMusicInterface()->LoadMusic(id, kPreloaded[id]))
            QUIB_LOG_ERROR("Can't load music %s", kPreloaded[id]);

    // 13-14: the cursors.
    blankCursorImage = std::make_unique<DDImage>(static_cast<ImageDisplay*>(DisplayInterface()));
    const uint32_t clear = 0;
    blankCursorImage->AssignPixels(&clear, 1, 1, true);
    cursorWidget = std::make_unique<CursorWidget>();
    GetWidgetManager()->overlayWidget = cursorWidget.get();
    SetCursorType(CURSOR_ARROW);

    // 15-18: music, particles, sounds, the shared layouts.
    // The playlists draw from the run's seed too (the recorded one when a
    // demo plays), but from a generator of their own.
    if (GetMusicInterface())
        musics = std::make_unique<Musics>(*GetMusicInterface(), Lifecycle().RandomSeed());
    if (cGlobalParticles* particles = cGlobalParticles::Instance()) {
        particles->SetBounds(0, 0, Screen().AppWidth(), Screen().AppHeight());
        GetWidgetManager()->AttachChild(particles);
    }
    LoadParticleFiles();
    Sounds::Instance().LoadIni();
    LoadCommonLayouts();
    ScreenBoardHooks::Install();

    // 19-20: the player. Every write of the profile holds one moment of
    // the game, which the common controller stores first.
    Profiles& profiles = Profiles::Instance();
    profiles.SetSaveHook([] { GameControllerCommon::Instance().StoreMoment(); });
    // Not when settings.ini lost who played last: the player chooses.
    if (Quib::GetGameIniInt("CreateDeveloperProfile", "Game", -1, 0) != 0 && !profiles.LoadCurrent() &&
        !profiles.LastPlayerUnknown()) {
        profiles.AddProfile(u"Developer");
        profiles.SelectProfile(u"Developer");
    }
    if (profiles.LoadCurrent())
        GameControllerCommon::Instance().LoadProgress();

    // 21: the first board.
    SwitchToBoard(std::make_unique<TitleScreen>());
}

void GameApp::UsePlayerFilesOfDemo()
{
    if (!Demo().Recording() && !Demo().Playing())
        return;
    // A recording carries the player files it began with; a playback
    // starts from them in a folder of its own, so that it never changes the
    // player's files and every replay of a demo starts alike.
    std::vector<uint8_t> files = Demo().Recording() ? PackPlayerFiles(UserDataFolder()) : std::vector<uint8_t>();
    RecordOrReplayValue(files);
    if (!Demo().Playing())
        return;
    const std::u16string folder = PlaybackFolderOf(UserDataFolder());
    SetUserDataFolder(folder);
    CreateDirectoryTreeW(ProfilesFolder());
    UnpackPlayerFiles(files, folder);
}

void GameApp::HandleCmdLineParam(const std::string& name, const std::string& value)
{
    if (name == "-split") {
        splitImages = true;
        return;
    }
    QuibAppBase::HandleCmdLineParam(name, value);
}

// ---- Per frame

void GameApp::UpdateOneFrame()
{
    QuibAppBase::UpdateOneFrame();
    // The saved game follows play: what changed is on disk within a second
    // of update time, never from the middle of a script.
    if (Profiles* profiles = startUpRan ? Profiles::Existing() : nullptr)
        profiles->AutoSave(float(Timing().PeriodMs()) / 1000.0f, !MidMoment());
    if (musics)
        musics->Update();
    UpdateAmbientSounds(0.01f);
}

void GameApp::LoadingThreadProc()
{
    if (currentBoard)
        currentBoard->LoadImages();
}

void GameApp::OnLoadingComplete()
{
    if (loadingScreen) {
        loadingScreen->finished = true;
        loadingScreen->Invalidate();
    }
}

void GameApp::LoadingTaskDone()
{
    Threads().CountLoadingTaskDone();
    // Only the counter is touched here: the screen redraws every frame.
}

// ---- Settings

void GameApp::SaveRegistrySettings()
{
    const bool current = Cursors().CustomCursors();
    Cursors().SetCustomCursors(customCursorPreference);
    QuibAppBase::SaveRegistrySettings();
    Cursors().SetCustomCursors(current);
    RegistryWriteDWord("AmbientVolume", int32_t(ambientVolume * 100.0));
}

void GameApp::LoadRegistrySettings()
{
    QuibAppBase::LoadRegistrySettings();
    customCursorPreference = Cursors().CustomCursors();
    int32_t value = 0;
    if (RegistryReadDWord("AmbientVolume", value))
        ambientVolume = std::clamp(value, 0, 100) / 100.0;
}

void GameApp::SetSfxVolume(double volume)
{
    QuibAppBase::SetSfxVolume(1.0);
    Volumes().SetSfxVolume(volume);
}

void GameApp::EnableCustomCursors(bool enable)
{
    QuibAppBase::EnableCustomCursors(enable);
    customCursorPreference = enable;
    RefreshCursor();
}

void GameApp::OnGotFocus()
{
    QuibAppBase::EnableCustomCursors(customCursorPreference);
    RefreshCursor();
    if (currentBoard)
        currentBoard->OnAppActivated();
}

void GameApp::OnLostFocus()
{
    QuibAppBase::EnableCustomCursors(false);
    RefreshCursor();
    if (currentBoard)
        currentBoard->OnAppDeactivated();
}

// ---- Boards

void GameApp::SwitchToBoard(std::unique_ptr<BaseBoard> board)
{
    if (!board)
        return;
    // A board the running transition or the loading thread still uses must
    // stay: the switch waits for their end; a later switch replaces it.
    if (boardTransformer || loadingScreen) {
        queuedBoard = std::move(board);
        return;
    }
    DoSwitchToBoard(std::move(board));
}

void GameApp::DoSwitchToBoard(std::unique_ptr<BaseBoard> made)
{
    // A widget of the tree from here, deleted through the deferred-delete
    // list when a later board replaces it.
    BaseBoard* board = made.release();
    nextBoard = board;
    board->SetBounds(0, 0, Screen().AppWidth(), Screen().AppHeight());
    board->Init();

    if (!currentBoard) {
        currentBoard = board;
        if (board->needsLoading) {
            StartBoardLoading();
            return;
        }
        board->LoadImages();
        board->Start();
        GetWidgetManager()->AttachChild(board);
        GetWidgetManager()->SetFocusWidget(board);
        return;
    }

    if (!board->needsLoading) {
        board->LoadImages();
        board->Start();
        GetWidgetManager()->AttachChild(board);
        boardTransformer = CreateBoardTransformer(currentBoard, board, this);
    } else {
        boardTransformer = CreateBoardTransformer(currentBoard, nullptr, this);
    }
    if (BoardTransformer* transformer = boardTransformer.get()) {
        // Nothing the player does reaches a board while it runs: a click or
        // a key could otherwise start another switch.
        currentBoard->SetDisabled(true);
        board->SetDisabled(true);
        GetWidgetManager()->AttachChild(transformer);
        GetWidgetManager()->SetFocusWidget(transformer);
    }
}

void GameApp::StartBoardLoading()
{
    Threads().SetLoadingTasksDone(0);
    Threads().SetLoadingStarted(false);
    Threads().SetLoadingFinished(false);
    Threads().SetLoadingAcknowledged(false);
    Threads().SetLoadingThrottle(false);

    loadingScreen = std::make_unique<LoadingScreen>(loadingScreenPicture.get());
    loadingScreen->SetBounds(0, 0, Screen().AppWidth(), Screen().AppHeight());
    GetWidgetManager()->AttachChild(loadingScreen.get());
    Threads().SetLoadingTasksTotal(currentBoard->GetImagesToLoad());
    StartLoadingThread();
}

void GameApp::FinishLoadingScreen()
{
    if (loadingScreen) {
        GetWidgetManager()->DetachChild(loadingScreen.get());
        QueueDeferredDelete(loadingScreen.release());
    }
    if (currentBoard) {
        currentBoard->Start();
        GetWidgetManager()->AttachChild(currentBoard);
        GetWidgetManager()->SetFocusWidget(currentBoard);
        currentBoard->OnBecameCurrent();
    }
    if (queuedBoard)
        SwitchToBoard(std::move(queuedBoard));
}

void GameApp::OnTransitionDone()
{
    if (boardTransformer) {
        GetWidgetManager()->DetachChild(boardTransformer.get());
        QueueDeferredDelete(boardTransformer.release());
    }
    BaseBoard* old = currentBoard;
    if (old && old != nextBoard) {
        old->OnLeft();
        if (old->manager || old->parent)
            GetWidgetManager()->DetachChild(old);
        QueueDeferredDelete(old);
    }
    currentBoard = nullptr;
    if (!nextBoard)
        return;
    PlayMusic(nextBoard->GetMusicId());
    nextBoard->SetDisabled(false);
    currentBoard = nextBoard;

    if (currentBoard->needsLoading) {
        StartBoardLoading();
        return;
    }
    currentBoard->OnBecameCurrent();
    if (DialogList().empty())
        GetWidgetManager()->SetFocusWidget(currentBoard);
    if (queuedBoard)
        SwitchToBoard(std::move(queuedBoard));
}

void GameApp::PlayMusic(const std::string& name)
{
    if (musics)
        musics->SelectPlaylist(name);
}

// ---- Cursors

void GameApp::SetCursorType(int32_t kind)
{
    if (cursorLocked) {
        deferredCursorKind = kind;
        return;
    }
    cursorKind = kind;

    Image* systemImage = nullptr;
    Image* widgetImage = nullptr;
    switch (kind) {
    case CURSOR_NONE: systemImage = blankCursorImage.get(); break;
    case CURSOR_ARROW: systemImage = IMAGE_CURSOR_ARROW; break;
    case CURSOR_ARROW_RED: systemImage = IMAGE_CURSOR_ARROW_RED; break;
    case CURSOR_DOOR:
        systemImage = blankCursorImage.get();
        widgetImage = IMAGE_CURSOR_DOOR;
        break;
    case CURSOR_HAND:
        systemImage = blankCursorImage.get();
        widgetImage = IMAGE_CURSOR_HAND;
        break;
    case CURSOR_MAGNIFIER:
        systemImage = blankCursorImage.get();
        widgetImage = IMAGE_CURSOR_MAGNIFIER;
        break;
    case CURSOR_AIM: systemImage = IMAGE_CURSOR_AIM; break;
    case CURSOR_AIM_HIT: systemImage = IMAGE_CURSOR_AIM_HIT; break;
    case CURSOR_AIM_MISS: systemImage = IMAGE_CURSOR_AIM_MISS; break;
    default: break;
    }

    for (int slot = 0; slot < 4; ++slot) {
        SetCustomCursorImage(slot, systemImage);
        RefreshCursor();
    }
    SetCursorNum(0);
    RefreshCursor();

    if (!cursorWidget)
        return;
    cursorWidget->image = widgetImage;
    cursorWidget->useSecond = false;
    cursorWidget->scale = 1.0f;
    cursorWidget->phase = 0.0f;
    if (kind == CURSOR_HAND) {
        cursorWidget->secondImage = IMAGE_CURSOR_HAND2;
        cursorWidget->pulse = false;
        cursorWidget->largestScale = 0.0f;
    } else {
        cursorWidget->pulse = widgetImage != nullptr;
        cursorWidget->largestScale = 0.9f;
    }
}

void GameApp::LockCursor()
{
    cursorLocked = true;
    deferredCursorKind = cursorKind;
    if (cursorKind == CURSOR_HAND && cursorWidget)
        cursorWidget->useSecond = true;
}

void GameApp::UnlockCursor()
{
    if (!cursorLocked)
        return;
    cursorLocked = false;
    if (cursorKind == CURSOR_HAND && cursorWidget)
        cursorWidget->useSecond = false;
    SetCursorType(deferredCursorKind);
}

void GameApp::SwitchScreenMode(bool windowedFlag, bool is3D, bool force)
{
    (void)force;
    // A forced switch is not the player's choice.
    const bool forced = Screen().FullScreenForced();
    QuibAppBase::SwitchScreenMode(windowedFlag, is3D, false);
    Profiles& profiles = Profiles::Instance();
    if (!forced && !profiles.CurrentName().empty())
        profiles.SetString("Options", "FullScreen", windowedFlag ? "0" : "1");
    for (Dialog* dialog : std::list<Dialog*>(DialogList()))
        dialog->OnScreenModeChanged(windowedFlag);
    SetCursorType(cursorKind);
    if (currentBoard)
        currentBoard->OnScreenModeChanged(windowedFlag);
}

// ---- What the game shell asks of the application

SoundManager* GameApp::GetSoundManager()
{
    return QuibAppBase::GetSoundManager();
}

double GameApp::GetSfxVolume()
{
    return Volumes().SfxVolume();
}

double GameApp::GetAmbientVolume()
{
    return ambientVolume;
}

int GameApp::GetGameIniInt(const std::string& key, const std::string& section, int position, int def)
{
    return Quib::GetGameIniInt(key, section, position, def);
}

float GameApp::GetGameIniFloat(const std::string& key, const std::string& section, float def)
{
    return Quib::GetGameIniFloat(key, section, def);
}

bool GameApp::WriteCommonIni()
{
    return Quib::WriteCommonIni();
}

bool GameApp::MidMoment() const
{
    auto* board = dynamic_cast<GameBoard*>(currentBoard);
    return (board && board->scene && board->scene->runningActions.Busy()) ||
           Threads().LoadingUnderWay();
}

bool GameApp::HasActiveLevel()
{
    return GameControllerCommon::Instance().activeLevel != nullptr;
}

void GameApp::ReleaseActiveLevel()
{
    GameControllerCommon::Instance().ReleaseActiveLevel();
}

void GameApp::ShowLevelBoard(const std::string& levelName)
{
    SwitchToBoard(std::make_unique<GameBoard>(levelName));
}

void GameApp::RestoreLevelStates()
{
    QstGameControllerScene& scenes = QstGameControllerScene::Instance();
    // Scenes loaded later read their state as they load.
    for (const auto& [name, scene] : scenes.Scenes())
        scene->LoadState();
    scenes.LoadPools();
    // Loads every scene of every cluster (their state comes with them) and
    // builds the lists of what can be used where.
    scenes.PrepareHints();
}

void GameApp::ShowMessageBox(const std::u16string& text, const std::u16string& caption)
{
    ShowMessageBoxW(text, caption, 0);
}

void GameApp::SetExiting()
{
    Lifecycle().SetExiting(true);
}

} // namespace Quib
