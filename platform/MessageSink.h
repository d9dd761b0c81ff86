#pragma once
#include <climits>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace Quib {

// Message-box style bits and answers, with their Windows values.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
// The style's button set and icon.
constexpr unsigned kMessageBoxButtonsMask = 0xF;
constexpr unsigned kMessageBoxIconMask = 0xF0;

// Where message boxes and debugger output go.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void DebugOutput(std::string_view text) = 0;
    // Shows a box and returns the answer (IDOK, IDYES, ...). The text is
    // narrow Windows-1252.
    virtual int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) = 0;
    // The same for 16-bit text; sinks that cannot show it narrow it
    // (characters without a Windows-1252 byte become '?').
    virtual int ShowMessageBoxW(std::u16string_view text, std::u16string_view caption, unsigned style);

    // ShowMessageBox, unless the box asks nothing (an OK button only) and
    // one with the same caption and text was shown since the player last
    // pressed a key or a button: a message that recurs for one cause waits
    // for one click, not for each time. A box not shown answers IDOK.
    int ShowMessageBoxOnce(std::string_view text, std::string_view caption, unsigned style);
    int ShowMessageBoxOnceW(std::u16string_view text, std::u16string_view caption, unsigned style);
    // The player pressed a key or a button: every box may be shown again.
    void NotePlayerAction();
    // The program begins its orderly exit: a request to end it that came
    // before (a signal) has its answer.
    virtual void NoteExitBegun() {}

private:
    // Whether the box is one to hold back; notes it as shown otherwise.
    bool Repeats(std::u16string_view text, std::u16string_view caption, unsigned style);

    std::mutex repeatsMutex;
    std::set<std::u16string> shownSinceAction;
};

// Without a window: both go to stderr (ConsoleWriter::Stderr, which never
// holds the caller); a box answers as if its first button were pressed, so
// nothing ever waits for a user.
class StderrSink : public MessageSink {
public:
    void DebugOutput(std::string_view text) override;
    int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) override;
};

MessageSink& GetMessageSink();
// Installs a sink; null goes back to stderr.
void SetMessageSink(MessageSink* sink);

// Shorthands for the two calls the code makes everywhere (the boxes through
// MessageSink::ShowMessageBoxOnce).
void OutputDebugString(std::string_view text);
int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style = MB_OK);
int ShowMessageBoxW(std::u16string_view text, std::u16string_view caption, unsigned style = MB_OK);

// MessageSink::NotePlayerAction and NoteExitBegun of the installed sink.
void NotePlayerAction();
void NoteExitBegun();

// The first-button answer for a style: IDYES for yes/no boxes, else IDOK.
int DefaultAnswer(unsigned style);

// The text, with a last line "File: " + file unless it names the file
// already (in any letter case, with either slash).
std::string TextNamingFile(std::string_view text, std::string_view file);

// The UTF-8 text with every line wider than `width` broken into rows that
// fit, as a system message box shows a long line: after the last blank that
// fits (the blank becomes the line end), or between two characters of a
// word wider than a row (a long path). `charWidth` gives the width of one
// character (its UTF-8 bytes); the widths of a row add up. Lines that fit
// stay as they are, line ends too. Of more than `maxRows` rows the first
// ones are kept, the last of them ending in "..." within the width.
std::string WrapMessageLines(std::string_view text, int width,
                             const std::function<int(std::string_view)>& charWidth, int maxRows = INT_MAX);

} // namespace Quib
