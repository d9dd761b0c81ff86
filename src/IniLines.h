#pragma once
#include "framework/files/IniData.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace Quib {

// The data files in ini form that the game checks before it uses them (a
// picture's layers.ini, a level's pic.ini): reading them, their lines as
// IniData reads them, and the words that tell what a file written whole
// never holds.

// A data file read whole through the archive layer.
struct IniFileText {
    std::string text;
    bool found = false; // it opened
    int openError = 0;  // why it did not open (an errno value)
    bool fits = true;   // false: larger than the bound; text holds its start
    // Not there at all, as opposed to there but not to be opened (a pipe,
    // a device, a folder, no permission).
    bool Missing() const;
    // Why it did not open: "not found", or "cannot be opened (not a
    // file)" and the like.
    std::string OpenProblem() const;
};

// At most maxSize bytes of the file; only a plain file is opened.
IniFileText ReadIniFile(const std::string& path, size_t maxSize);

// One line of an ini text.
struct IniLine {
    std::string_view text; // without its line end
    int number = 1;        // counted from 1; CR LF ends one line
    bool ended = true;     // a line end follows it
};

// Calls visit for every line that is not empty, in order, while it returns
// true.
template <class Visit>
void ForEachIniLine(std::string_view text, Visit visit)
{
    int lineNumber = 1;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t stop = std::min(text.find_first_of("\r\n", pos), text.size());
        const IniLine line{text.substr(pos, stop - pos), lineNumber, stop < text.size()};
        for (pos = stop; pos < text.size() && (text[pos] == '\r' || text[pos] == '\n'); ++pos, ++lineNumber)
            if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
                ++pos;
        if (!line.text.empty() && !visit(line))
            return;
    }
}

// The last line of the text when no line end follows it.
std::optional<IniLine> UnendedLastLine(std::string_view text);
// The line a file written whole never ends with: its last line, not blank,
// without a line end. A file that ends so was most likely cut short inside
// that line, however whole the line reads.
std::optional<IniLine> CutLastLine(std::string_view text);
// The line where a byte offset lies, counted as ForEachIniLine counts.
int LineAtOffset(std::string_view text, size_t offset);
// A line as a message shows it: its first 60 characters, followed by "..."
// when it goes on, bytes that are no text (control bytes, the code page's
// undefined ones) as '?'.
std::string ShownLine(std::string_view line);
// White space as the C scanner reads it.
bool IsIniSpace(char c);
// Nothing but white space.
bool IsBlankText(std::string_view text);

// Lines that a file written whole never holds: the first is told with its
// number and text, the others counted.
class DamagedLines {
public:
    // why: what is wrong with the line ("is not a layer").
    void Add(const IniLine& line, std::string_view why);
    // "line 4 is not a layer ("..."), and 2 more such lines"; empty when
    // there is none.
    std::string Told() const;

private:
    std::string first;
    int count = 0;
};

// Walks the lines as IniData reads them: a section header goes to
// onSection (its name), a key line after a header to onKey (the line and
// the text after its '='), which returns false to end the walk. Text that
// is neither, and a key before the first header, is noted in damaged as
// not `what` ("a layer"). A last line without its end is never
// noted: the caller tells a cut.
template <class OnSection, class OnKey>
void WalkIniLines(std::string_view text, std::string_view what, DamagedLines& damaged, OnSection onSection,
                  OnKey onKey)
{
    bool inSection = false;
    ForEachIniLine(text, [&](const IniLine& line) {
        if (const std::optional<std::string_view> name = IniSectionName(line.text)) {
            inSection = true;
            onSection(*name);
            return true;
        }
        const size_t equals = line.text.find('=');
        if (equals == std::string_view::npos) {
            if (!IsBlankText(line.text) && line.ended)
                damaged.Add(line, "is not " + std::string(what));
            return true;
        }
        if (!inSection) {
            if (line.ended)
                damaged.Add(line, "comes before the section header");
            return true;
        }
        return onKey(line, line.text.substr(equals + 1));
    });
}

// "a zero byte in line N, where the reading stops", or empty when the text
// holds none.
std::string ZeroByteProblem(std::string_view text);
// A file whose last line has no end, told by that line and what the reading
// makes of it: "it ends inside line N ("..."), as if cut short; the entries
// before it are kept, and that line is read as far as it goes, ..." (or "is
// left out"), with the entries read before that line named by one and many
// ("entry", "entries"), and not at all when there is none. last is the
// text's CutLastLine.
std::string CutShortProblem(std::string_view text, const IniLine& last, std::string_view one,
                            std::string_view many);

// "1 object", "2 objects".
std::string Counted(size_t count, std::string_view one, std::string_view many);
// one for a count of 1, else many: the words that go with a count.
std::string_view OneOrMany(size_t count, std::string_view one, std::string_view many);

} // namespace Quib
