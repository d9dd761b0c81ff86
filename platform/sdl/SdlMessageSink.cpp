#include "platform/sdl/SdlMessageSink.h"

#include "platform/SingleInstance.h"
#include "platform/TextCodecs.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "platform/sdl/X11MessageFont.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace Quib {

namespace {

// Boxes showing now, from any thread.
std::atomic<int> gBoxesShowing{0};
// The last SIGTERM or SIGINT that came while no box showed, until the game
// begins its exit (0 for none).
std::atomic<int> gUnansweredSignal{0};
// The exit code a signal ends the process with at its end (-1 before).
std::atomic<int> gExitCodeAtSignal{-1};
// The game's process id, for its box children.
std::atomic<pid_t> gGamePid{0};

constexpr int kEndSignals[] = {SIGTERM, SIGINT};
std::mutex gHandlersMutex;
// The sinks, and the program once it catches the signals for good.
int gHolders = 0;
struct sigaction gPrevious[2];
struct sigaction gOurs;
// Whether the handlers were in place before SDL started, which then put
// none of its own: where no handler was there before, they ask for the
// exit as SDL's would.
std::atomic<bool> gInPlaceOfSdl{false};

struct sigaction& PreviousFor(int sig)
{
    return gPrevious[sig == SIGTERM ? 0 : 1];
}

// SDL's box on X11 draws its UTF-8 text in the locale the environment names
// (it calls setlocale(LC_ALL, "") in its own process); in one that is not
// UTF-8, such as C or POSIX, Xlib cuts every line at its first character
// beyond ASCII. Such a box takes C.UTF-8 instead, and where there is none,
// its text is shown with '?' for those characters.
enum class BoxLocale { AsTheEnvironment, CUtf8, AsciiOnly };
std::atomic<BoxLocale> gBoxLocale{BoxLocale::AsTheEnvironment};

bool IsUtf8Locale(const char* name)
{
    const locale_t locale = newlocale(LC_ALL_MASK, name, locale_t(0));
    if (!locale)
        return false;
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    return utf8;
}

BoxLocale BoxLocaleFor()
{
    if (IsUtf8Locale(""))
        return BoxLocale::AsTheEnvironment;
    return IsUtf8Locale("C.UTF-8") ? BoxLocale::CUtf8 : BoxLocale::AsciiOnly;
}

std::string AsciiOnly(std::string_view utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80)
            out += char(byte);
        else if ((byte & 0xC0) != 0x80)
            out += '?'; // one for each character's lead byte
    }
    return out;
}

// Runs in every child forked from the game; acts in those forked to show a
// box (SDL's), which run no program of their own and end with _exit.
void OnForkedChild()
{
    if (gBoxesShowing.load() == 0)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != gGamePid.load())
        _exit(1); // the game ended before the line above
    SingleInstance::ReleaseInForkedChild();
    if (gBoxLocale.load() == BoxLocale::CUtf8)
        setenv("LC_ALL", "C.UTF-8", 1);
}

void ActAsByDefault(int sig)
{
    signal(sig, SIG_DFL);
    raise(sig);
}

void OnEndSignal(int sig, siginfo_t* info, void* context)
{
    if (const int exitCode = gExitCodeAtSignal.load(); exitCode >= 0)
        _exit(exitCode);
    // Noted before the boxes are counted, while a box counts itself before
    // it looks for the note: of a box opening now, one of the two sees
    // the other.
    gUnansweredSignal.store(sig);
    if (gBoxesShowing.load() > 0) {
        // The main loop waits for the box: the game ends here, and the box
        // (its child) with it.
        ActAsByDefault(sig);
        return;
    }
    const struct sigaction& previous = PreviousFor(sig);
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction)
            previous.sa_sigaction(sig, info, context);
    } else if (previous.sa_handler == SIG_DFL) {
        if (gInPlaceOfSdl.load())
            SdlWindowSystem::AskQuitFromSignal();
        else
            ActAsByDefault(sig); // raised again, it ends the process as this handler returns
        return;
    } else if (previous.sa_handler != SIG_IGN) {
        previous.sa_handler(sig);
    }
    // SDL's handler puts itself back in place: ours comes first again.
    sigaction(sig, &gOurs, nullptr);
}

// Counts a box as showing for as long as it lives.
class ShowingBox {
public:
    ShowingBox()
    {
        gBoxesShowing.fetch_add(1);
        // A request to end that came just before would wait for the box.
        if (const int sig = gUnansweredSignal.load())
            ActAsByDefault(sig);
    }
    ~ShowingBox() { gBoxesShowing.fetch_sub(1); }
    ShowingBox(const ShowingBox&) = delete;
    ShowingBox& operator=(const ShowingBox&) = delete;
};

// Puts the game's handlers in place for one more holder; under gHandlersMutex.
void HoldEndSignals()
{
    if (gHolders++ > 0)
        return;
    static std::once_flag forkHandler;
    std::call_once(forkHandler, [] { pthread_atfork(nullptr, nullptr, &OnForkedChild); });
    gOurs = {};
    gOurs.sa_sigaction = &OnEndSignal;
    gOurs.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&gOurs.sa_mask);
    for (int sig : kEndSignals) {
        struct sigaction& previous = PreviousFor(sig);
        sigaction(sig, nullptr, &previous);
        // One ignored when the game started (a job a shell put in the
        // background) stays ignored.
        if ((previous.sa_flags & SA_SIGINFO) || previous.sa_handler != SIG_IGN)
            sigaction(sig, &gOurs, nullptr);
    }
}

} // namespace

SdlMessageSink::SdlMessageSink(SdlWindowSystem* windows) : windows(windows)
{
    gGamePid.store(getpid());
    gBoxLocale.store(BoxLocaleFor());
    std::lock_guard lock(gHandlersMutex);
    HoldEndSignals();
}

SdlMessageSink::~SdlMessageSink()
{
    std::lock_guard lock(gHandlersMutex);
    if (--gHolders > 0)
        return;
    for (int sig : kEndSignals)
        sigaction(sig, &PreviousFor(sig), nullptr);
}

void SdlMessageSink::CatchEndSignals()
{
    std::lock_guard lock(gHandlersMutex);
    if (gInPlaceOfSdl.exchange(true))
        return;
    HoldEndSignals();
}

void SdlMessageSink::NoteExitBegun()
{
    gUnansweredSignal.store(0);
}

void SdlMessageSink::EndAtSignalWith(int exitCode)
{
    gExitCodeAtSignal.store(exitCode & 0xFF);
}

std::vector<SdlMessageSink::Button> SdlMessageSink::ButtonsFor(unsigned style)
{
    switch (style & kMessageBoxButtonsMask) {
    case MB_OKCANCEL: return {{IDOK, "OK", true, false}, {IDCANCEL, "Cancel", false, true}};
    case MB_YESNO: return {{IDYES, "Yes", true, false}, {IDNO, "No", false, true}};
    default: return {{IDOK, "OK", true, true}};
    }
}

uint32_t SdlMessageSink::IconFlagsFor(unsigned style)
{
    switch (style & kMessageBoxIconMask) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

int SdlMessageSink::ClosedAnswer(unsigned style)
{
    for (const Button& button : ButtonsFor(style))
        if (button.onEscape)
            return button.answer;
    return DefaultAnswer(style);
}

std::string SdlMessageSink::TextAsShown(const std::string& utf8Text) const
{
    if (!windows || std::string_view(windows->DriverName()) != "x11")
        return utf8Text;
    const std::unique_ptr<X11MessageFont> font = X11MessageFont::Open();
    if (!font)
        return utf8Text;
    SdlWindow* owner = windows->MainWindow();
    const int display = owner ? std::max(0, SDL_GetWindowDisplayIndex(owner->Sdl())) : 0;
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(display, &screen) != 0 || screen.w <= 0)
        return utf8Text;
    // The box's centre: the window's, else the screen's.
    int centre = screen.x + screen.w / 2;
    if (owner) {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(owner->Sdl(), &x, &y);
        SDL_GetWindowSize(owner->Sdl(), &w, &h);
        centre = std::clamp(x + w / 2, screen.x, screen.x + screen.w);
    }
    // The box's frame and margins beside its text.
    constexpr int kBoxMargins = 64;
    constexpr int kNarrowest = 200;
    const int room = 2 * std::min(centre - screen.x, screen.x + screen.w - centre) - kBoxMargins;
    const int width = std::max(kNarrowest, std::min(screen.w * 3 / 4, room));
    // Below the rows the box has its button and margins, some six rows
    // high, and a window manager may frame it: two rows more.
    constexpr int kRowsBesideText = 8;
    const int rows = std::max(1, screen.h / std::max(font->RowHeight(), 1) - kRowsBesideText);
    return WrapMessageLines(utf8Text, width, [&](std::string_view c) { return font->CharWidth(c); }, rows);
}

int SdlMessageSink::ShowMessageBox(std::string_view text, std::string_view caption, unsigned style)
{
    return ShowMessageBoxW(Windows1252ToUtf16(text), Windows1252ToUtf16(caption), style);
}

int SdlMessageSink::ShowMessageBoxW(std::u16string_view text, std::u16string_view caption, unsigned style)
{
    const std::string utf8Text = Utf16ToUtf8(text);
    const std::string utf8Caption = Utf16ToUtf8(caption);
    if (!windows || windows->IsHeadlessDriver())
        return console.ShowMessageBox(utf8Text, utf8Caption, style);
    const bool asciiOnly = gBoxLocale.load() == BoxLocale::AsciiOnly;
    const std::string shownText = TextAsShown(asciiOnly ? AsciiOnly(utf8Text) : utf8Text);

    const std::vector<Button> buttons = ButtonsFor(style);
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (buttons[i].onReturn)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].onEscape)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, int(i), buttons[i].label});
    }
    SDL_MessageBoxData box{};
    box.flags = IconFlagsFor(style) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    SdlWindow* owner = windows->MainWindow();
    box.window = owner ? owner->Sdl() : nullptr;
    const std::string shownCaption = asciiOnly ? AsciiOnly(utf8Caption) : utf8Caption;
    box.title = shownCaption.c_str();
    box.message = shownText.c_str();
    box.numbuttons = int(data.size());
    box.buttons = data.data();
    int chosen = -1;
    int shown;
    {
        ShowingBox showing;
        shown = SDL_ShowMessageBox(&box, &chosen);
    }
    if (shown != 0) {
        console.DebugOutput(std::string("Message box not shown: ") + SDL_GetError());
        return console.ShowMessageBox(utf8Text, utf8Caption, style);
    }
    if (chosen < 0 || size_t(chosen) >= buttons.size())
        return ClosedAnswer(style);
    return buttons[size_t(chosen)].answer;
}

} // namespace Quib
