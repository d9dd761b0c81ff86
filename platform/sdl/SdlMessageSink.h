#pragma once
#include "platform/MessageSink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quib {

class SdlWindowSystem;

// Message boxes through SDL (SDL_ShowMessageBox, owned by the main window
// when there is one); debugger output to stderr. With SDL's drivers that
// show nothing (offscreen, dummy), without a window system, or when SDL
// cannot show the box, the box goes to stderr and answers with its first
// button, so nothing waits for a user who is not there.
//
// On X11 (and Wayland) SDL shows a box from a child process it forks, and
// waits for it while the main loop stands still. So that a box never
// outlives its game nor keeps the game's single-instance lock, a child
// forked while a box shows dies with the game and lets go of the lock;
// and SIGTERM or SIGINT arriving while a box shows ends the game at once
// (the box with it) instead of waiting for the box to be closed. At other
// times those signals go on to the handler that was there before (SDL's,
// which asks for an orderly exit), or, caught before SDL started, ask for
// that exit as SDL's would; a box that opens before the game has begun the
// exit asked for so ends the game at once as well, since the request would
// wait for the box. The handlers are in place while a sink lives, and from
// the program's start on once it catches the signals. A box's process
// draws its text in a UTF-8 locale (C.UTF-8 where the environment names
// another), so that every character reaches the screen.
class SdlMessageSink : public MessageSink {
public:
    explicit SdlMessageSink(SdlWindowSystem* windows);
    ~SdlMessageSink() override;
    SdlMessageSink(const SdlMessageSink&) = delete;
    SdlMessageSink& operator=(const SdlMessageSink&) = delete;

    void DebugOutput(std::string_view text) override { console.DebugOutput(text); }
    int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) override;
    int ShowMessageBoxW(std::u16string_view text, std::u16string_view caption, unsigned style) override;
    void NoteExitBegun() override;

    // The game's handlers in place from now on, for as long as the process
    // runs. The program calls it first thing, before SDL starts: SDL then
    // puts no handlers of its own (it does only where there are none), so no
    // signal of the start reaches SDL's alone, which would only ask for an
    // exit, and where no handler was there before, the game's ask for the
    // exit as SDL's would (SdlWindowSystem::AskQuitFromSignal).
    static void CatchEndSignals();

    // The program's end, past its last write: from now on SIGTERM or
    // SIGINT ends the process at once with this exit code.
    static void EndAtSignalWith(int exitCode);

    // The buttons of a style, left to right: the answer, the label, and
    // whether Enter or Escape chooses it.
    struct Button {
        int answer;
        const char* label;
        bool onReturn;
        bool onEscape;
    };
    static std::vector<Button> ButtonsFor(unsigned style);
    // SDL's icon flag for a style.
    static uint32_t IconFlagsFor(unsigned style);
    // The answer when the box is closed without a button.
    static int ClosedAnswer(unsigned style);
    // The UTF-8 text as the box shows it. SDL's box on X11 is as wide as its
    // longest line and stands centred over the main window (else the
    // screen): there, lines too long for the screen are broken into rows
    // (WrapMessageLines) of at most three quarters of the screen's width,
    // within the room the box has on either side of its centre; and of a
    // text too tall for the screen, the rows that fit the screen beside
    // the box's button and margins are kept, the last ending in "...".
    // Elsewhere the text is left as it is.
    std::string TextAsShown(const std::string& utf8Text) const;

private:
    SdlWindowSystem* windows;
    StderrSink console;
};

} // namespace Quib
