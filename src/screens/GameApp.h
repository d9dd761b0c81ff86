#pragma once
#include "src/DesignSize.h"
#include "framework/app/QuibAppBase.h"
#include "src/ui/GameAppHost.h"
#include "src/GameShellHost.h"
#include "src/screens/BoardTransformerListener.h"

#include <memory>
#include <string>

namespace Quib {

class BaseBoard;
class BoardTransformer;
class CursorWidget;
class LoadingScreen;
class Musics;
class DDImage;

// The game's application object: start-up, the boards, cursors, music and
// ambient sounds on top of the framework's application.
class GameApp : public QuibAppBase, public BoardTransformerListener, public GameShellHost, public GameAppHost {
public:
    GameApp();
    ~GameApp() override;

    // ---- QuibAppBase ----
    void UpdateOneFrame() override;
    void OnLoadingComplete() override;
    void InitHook() override;
    void LoadingThreadProc() override;
    void SaveRegistrySettings() override;
    void LoadRegistrySettings() override;
    void HandleCmdLineParam(const std::string& name, const std::string& value) override;
    void Initialize() override;
    void SetSfxVolume(double volume) override;
    void EnableCustomCursors(bool enable) override;
    void SwitchScreenMode(bool windowed, bool is3D, bool force) override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    void BeforeSettingsHook() override;

    // ---- Boards (any thread for LoadingTaskDone, else the main thread) ----
    // One finished loading task of the board being loaded.
    void LoadingTaskDone() override;
    // Makes the board current.
    void SwitchToBoard(std::unique_ptr<BaseBoard> board) override;
    void OnTransitionDone() override;
    // The loading screen has finished: puts the loaded board in its place.
    void FinishLoadingScreen();
    // Selects the named playlist ("do_not_change_music" keeps the music).
    void PlayMusic(const std::string& name);

    // ---- Cursors ----
    void SetCursorType(int32_t kind) override;
    void LockCursor() override;
    void UnlockCursor() override;

    // ---- GameShellHost ----
    SoundManager* GetSoundManager() override;
    double GetSfxVolume() override;
    double GetAmbientVolume() override;
    int GetGameIniInt(const std::string& key, const std::string& section, int position, int def) override;
    float GetGameIniFloat(const std::string& key, const std::string& section, float def) override;
    bool WriteCommonIni() override;
    bool HasActiveLevel() override;
    void ReleaseActiveLevel() override;
    void ShowLevelBoard(const std::string& levelName) override;
    void RestoreLevelStates() override;
    void ShowMessageBox(const std::u16string& text, const std::u16string& caption) override;
    void SetExiting() override;

    BaseBoard* CurrentBoard() const { return currentBoard; }
    BaseBoard* NextBoard() const { return nextBoard; }
    LoadingScreen* GetLoadingScreen() const { return loadingScreen.get(); }
    BoardTransformer* Transformer() const { return boardTransformer.get(); }
    CursorWidget* GetCursorWidget() const { return cursorWidget.get(); }
    Musics* GetMusics() const { return musics.get(); }
    // ---- GameAppHost ----
    QuibAppBase& Base() override { return *this; }
    int32_t CursorKindShown() const override { return cursorKind; }
    bool IsActive() const override { return WindowState().Active(); }
    int32_t AppWidth() const override { return Screen().AppWidth(); }
    int32_t AppHeight() const override { return Screen().AppHeight(); }
    int32_t DesignHeight() const override { return designHeight; }
    int LoadingTasksTotal() const { return Threads().LoadingTasksTotal(); }
    int LoadingTasksDone() const { return Threads().LoadingTasksDone(); }

    BaseBoard* currentBoard = nullptr;
    BaseBoard* nextBoard = nullptr;
    std::unique_ptr<LoadingScreen> loadingScreen;
    std::unique_ptr<DDImage> loadingScreenPicture; // never set
    std::unique_ptr<DDImage> blankCursorImage;
    std::unique_ptr<Musics> musics;
    bool splitImages = false;
    int32_t designWidth = kDesignWidth;
    int32_t designHeight = kDesignHeight;
    std::unique_ptr<CursorWidget> cursorWidget;
    int32_t cursorKind = -1;
    int32_t deferredCursorKind = CURSOR_ARROW;
    bool cursorLocked = false;
    bool customCursorPreference = true;
    std::unique_ptr<BoardTransformer> boardTransformer;
    double ambientVolume = 0.5;

private:
    void StartBoardLoading();
    void DoSwitchToBoard(std::unique_ptr<BaseBoard> board);
    void DeleteBoard(BaseBoard* board);
    bool LoadGroupOrExit(const std::string& group, bool bind);
    // The resource manager's error as a fatal error, and the end (with a
    // refused archive named: the files it held are missing for that).
    void ShowResourceErrorAndExit();
    // Recording: the player files go into the demo; playback: the run's
    // player files are the demo's, in a folder of their own.
    void UsePlayerFilesOfDemo();
    // A script of the scene on screen has not finished, or a board loads:
    // no moment of the game to save.
    bool MidMoment() const;

    // A switch asked for while a transition runs waits for its end.
    std::unique_ptr<BaseBoard> queuedBoard;
    bool gameDatOpened = false;
    std::string gameDatRefused; // why game.dat was refused, when it was
    // InitHook has run: the game-wide parts are this run's to take down.
    bool startUpRan = false;
};

// The game application; null while none exists.
GameApp* GetGameApp();

} // namespace Quib
