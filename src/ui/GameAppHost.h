#pragma once
#include <cstdint>
#include <memory>

namespace Quib {

class BaseBoard;
class QuibAppBase;

// Cursor kinds shown by GameAppHost::SetCursorType.
enum CursorKind : int32_t {
    CURSOR_NONE = 0,
    CURSOR_ARROW = 1,
    CURSOR_ARROW_RED = 2,
    CURSOR_DOOR = 3,
    CURSOR_HAND = 4,
    CURSOR_MAGNIFIER = 5,
    CURSOR_AIM = 6,
    CURSOR_AIM_HIT = 7,
    CURSOR_AIM_MISS = 8,
};

// What the scenes, levels, puzzles and board pieces take from the running
// game application, which installs itself with SetGameAppHost for its
// lifetime. GetGameAppHost is null while there is none.
class GameAppHost {
public:
    virtual ~GameAppHost() = default;

    // The framework's application: the window, the widget manager.
    virtual QuibAppBase& Base() = 0;
    virtual int32_t AppWidth() const = 0;
    virtual int32_t AppHeight() const = 0;
    virtual int32_t DesignHeight() const = 0;
    // The window has the focus.
    virtual bool IsActive() const = 0;
    // One finished loading task of the board being loaded (any thread).
    virtual void LoadingTaskDone() = 0;
    // Makes the board current.
    virtual void SwitchToBoard(std::unique_ptr<BaseBoard> board) = 0;

    virtual void SetCursorType(int32_t kind) = 0;
    virtual int32_t CursorKindShown() const = 0;
    // While locked, SetCursorType keeps the kind for the unlock.
    virtual void LockCursor() = 0;
    virtual void UnlockCursor() = 0;
};

// The running application, or null.
GameAppHost* GetGameAppHost();
// Installs the running application (null when it goes).
void SetGameAppHost(GameAppHost* host);

} // namespace Quib
