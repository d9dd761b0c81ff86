/*
 * Parses a line-based movie text into a MovieScript: a movie header, named images, layers that
 * point at images, per-layer keys, frame-stamped commands and waits, and an end frame.
 * ParseMovieScript resets the script and runs a Parser. The Parser cuts the text into lines,
 * rejects oversized lines and control characters, skips blank and '#' lines, and passes each
 * remaining line as Words to one statement handler. Each handler checks its word count, names and
 * number ranges against MovieLimits and fills the script, keeping name-to-index maps and source
 * lines as it goes. CheckFrames then runs the checks that need the whole file and sorts commands
 * and waits by frame; the first failure stops parsing with a "line N: message" error.
 */
#include "framework/widgets/movie/MovieScript.h"

#include "framework/files/PrintfFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace Quib {

namespace {

using L = MovieLimits;

// Only space and tab separate words; Run rejects every other control character before lines are
// split.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The characters allowed in image, layer and variable names, as checked by Name.
bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

// Strips spaces and tabs from both ends; a line of only blanks becomes empty.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// One line split into blank-separated words; Rest(i) is the text from word
// i to the end of the line.
class Words {
public:
    // Keeps each word's start offset next to the word, so Rest can return the tail of the line
    // with its inner blanks. For "image a my file.png" the words are image, a, my and file.png,
    // and Rest(2) is "my file.png".
    explicit Words(std::string_view line) : line(line)
    {
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && IsBlank(line[i]))
                ++i;
            if (i == line.size())
                break;
            const size_t start = i;
            while (i < line.size() && !IsBlank(line[i]))
                ++i;
            starts.push_back(start);
            words.push_back(line.substr(start, i - start));
        }
    }
    size_t Count() const { return words.size(); }
    std::string_view operator[](size_t i) const { return words[i]; }
    // A start offset always points at a non-blank, so Trim only removes trailing blanks here; an
    // index past the last word gives an empty view.
    std::string_view Rest(size_t i) const { return i < words.size() ? Trim(line.substr(starts[i])) : ""; }

private:
    // A view into the caller's text, so a Words must not outlive the line it was built from.
    std::string_view line;
    std::vector<size_t> starts;
    std::vector<std::string_view> words;
};

class Parser {
public:
    Parser(MovieScript& script, std::string& error) : script(script), error(error) {}

    bool Run(std::string_view text);

private:
    // Puts the current line into the message and returns false, so handlers can end with return
    // Fail(...); CheckFrames sets line first, so the error points at an earlier statement.
    bool Fail(const std::string& message)
    {
        error = StrFormat("line %d: %s", line, message.c_str());
        return false;
    }
    bool Statement(const Words& w);
    bool Movie(const Words& w);
    bool Image(const Words& w);
    bool Layer(const Words& w);
    bool Key(const Words& w);
    bool Command(const Words& w);
    bool Wait(const Words& w);
    bool End(const Words& w);
    bool CheckFrames();

    bool WholeNumber(std::string_view word, const char* what, int32_t low, int32_t high, int32_t& out);
    bool Real(std::string_view word, const char* what, double low, double high, double& out);
    bool Name(std::string_view word, const char* what, std::string& out);

    MovieScript& script;
    std::string& error;
    // Lines read so far, counted from 1; it is also the line of the statement being parsed.
    int line = 0;
    bool haveMovie = false;
    // Zero means no 'end' yet, since real line numbers start at 1.
    int endLine = 0;
    // std::less<> lets find take a string_view word without building a std::string.
    std::map<std::string, size_t, std::less<>> imageIndex;
    std::map<std::string, size_t, std::less<>> layerIndex;
    // Source line of each layer, by index in script.layers, for the "has no keys" error.
    std::vector<int> layerLines;
    size_t keyCount = 0;
    // Lines of the statements with frames, to name the line of a frame that
    // lies after the end.
    std::vector<std::pair<int32_t, int>> frameLines;
    // Maps each wait's frame to its line, to reject a second wait on a frame and a wait on the end
    // frame.
    std::map<int32_t, int> waitLines;
};

// Accepts only unsigned digit strings of at most 9 digits, so from_chars cannot overflow int32 (at
// most 999999999); "-1" and "+1" are refused, while "010" reads as 10.
bool Parser::WholeNumber(std::string_view word, const char* what, int32_t low, int32_t high, int32_t& out)
{
    const bool digits = !word.empty() && word.size() <= 9 &&
                        std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
    int32_t value = 0;
    if (digits)
        std::from_chars(word.data(), word.data() + word.size(), value);
    if (!digits || value < low || value > high)
        return Fail(StrFormat("%s must be a whole number from %d to %d, not '%s'", what, low, high,
                              std::string(word).c_str()));
    out = value;
    return true;
}

bool Parser::Real(std::string_view word, const char* what, double low, double high, double& out)
{
    // -?digits(.digits)? or -?.digits: no exponent, no inf or nan.
    std::string_view body = word;
    if (!body.empty() && body.front() == '-')
        body.remove_prefix(1);
    const size_t dot = body.find('.');
    const std::string_view whole = body.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
    auto allDigits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Examples: "-.5" has an empty whole part and fraction "5" and passes; "5." has a dot with no
    // fraction and fails; "-" has neither part and fails; in "1.2.3" the fraction holds a dot and
    // fails.
    bool ok = word.size() <= 32 && allDigits(whole) && allDigits(fraction) &&
              (!whole.empty() || !fraction.empty()) && !(dot != std::string_view::npos && fraction.empty());
    double value = 0;
    if (ok) {
        // from_chars reads the whole word, minus sign included, and must consume every character
        // and give a finite value.
        const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
        ok = result.ec == std::errc() && result.ptr == word.data() + word.size() && std::isfinite(value);
    }
    if (!ok || value < low || value > high)
        return Fail(
            StrFormat("%s must be a number from %g to %g, not '%s'", what, low, high, std::string(word).c_str()));
    // "-0.0" compares equal to 0 and is stored as +0.0.
    out = value == 0 ? 0.0 : value; // no negative zero
    return true;
}

bool Parser::Name(std::string_view word, const char* what, std::string& out)
{
    // Names are 1 to kMaxNameBytes bytes of IsNameChar characters.
    if (word.empty() || word.size() > L::kMaxNameBytes || !std::all_of(word.begin(), word.end(), IsNameChar))
        return Fail(StrFormat("%s '%s' must be 1 to %d letters, digits, '_', '.' or '-'", what,
                              std::string(word).c_str(), int(L::kMaxNameBytes)));
    out = std::string(word);
    return true;
}

bool Parser::Run(std::string_view text)
{
    // The size is checked before any line is counted, so line is set to 1 to give the message a
    // line.
    if (text.size() > L::kMaxFileBytes) {
        line = 1;
        return Fail(StrFormat("the file is larger than %d bytes", int(L::kMaxFileBytes)));
    }
    size_t pos = 0;
    while (pos < text.size()) {
        // The last line may have no newline; a final newline ends the loop with no extra empty
        // line, because pos then passes the size.
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view lineText = text.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        // Drops one trailing CR so CRLF text reads like LF; a CR anywhere else is refused as a
        // control character.
        if (!lineText.empty() && lineText.back() == '\r')
            lineText.remove_suffix(1);
        if (lineText.size() > L::kMaxLineBytes)
            return Fail(StrFormat("the line is longer than %d characters", int(L::kMaxLineBytes)));
        // The cast keeps bytes of 0x80 and above, which may be negative as char, from counting as
        // control characters; they pass, and tab is allowed.
        for (char c : lineText)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
                return Fail(StrFormat("control character 0x%02X in the text", int(static_cast<unsigned char>(c))));
        lineText = Trim(lineText);
        // A comment needs '#' as the first non-blank character; a '#' later in a line belongs to
        // the statement.
        if (lineText.empty() || lineText.front() == '#')
            continue;
        // The trimmed line is non-empty, so Words has at least one word and Statement may read
        // w[0].
        if (!Statement(Words(lineText)))
            return false;
    }
    if (!haveMovie) {
        line = std::max(line, 1);
        return Fail("the file has no 'movie' statement");
    }
    if (endLine == 0)
        return Fail("the movie has no 'end' statement");
    return CheckFrames();
}

bool Parser::Statement(const Words& w)
{
    const std::string_view keyword = w[0];
    // Every statement before 'movie' is refused; a second 'movie' is caught in Movie.
    if (!haveMovie && keyword != "movie")
        return Fail("the file must begin with 'movie <width> <height> <frames per second>'");
    if (keyword == "movie")
        return Movie(w);
    if (keyword == "image")
        return Image(w);
    if (keyword == "layer")
        return Layer(w);
    if (keyword == "key")
        return Key(w);
    if (keyword == "cmd")
        return Command(w);
    if (keyword == "wait")
        return Wait(w);
    if (keyword == "end")
        return End(w);
    return Fail(StrFormat("unknown statement '%s'", std::string(keyword).c_str()));
}

bool Parser::Movie(const Words& w)
{
    if (haveMovie)
        return Fail("a second 'movie' statement");
    if (w.Count() != 4)
        return Fail("'movie' takes a width, a height and frames per second");
    // Stops at the first bad number; fields already written are cleared by ParseMovieScript on
    // failure.
    if (!WholeNumber(w[1], "the width", 1, L::kMaxStageSize, script.width) ||
        !WholeNumber(w[2], "the height", 1, L::kMaxStageSize, script.height) ||
        !WholeNumber(w[3], "frames per second", 1, L::kMaxFramesPerSecond, script.framesPerSecond))
        return false;
    haveMovie = true;
    return true;
}

bool Parser::Image(const Words& w)
{
    // The path is everything after the name and may hold blanks, so only a minimum word count is
    // checked.
    if (w.Count() < 3)
        return Fail("'image' takes a name and a path");
    MovieImageRef image;
    if (!Name(w[1], "image name", image.name))
        return false;
    if (imageIndex.count(image.name))
        return Fail(StrFormat("image '%s' is declared twice", image.name.c_str()));
    if (script.images.size() >= L::kMaxImages)
        return Fail(StrFormat("more than %d images", int(L::kMaxImages)));
    const std::string_view path = w.Rest(2);
    if (path.size() > L::kMaxPathBytes)
        return Fail(StrFormat("the path is longer than %d characters", int(L::kMaxPathBytes)));
    image.path = std::string(path);
    image.line = line;
    // The index is recorded before push_back, so it equals the new image's position.
    imageIndex.emplace(image.name, script.images.size());
    script.images.push_back(std::move(image));
    return true;
}

bool Parser::Layer(const Words& w)
{
    if (w.Count() != 3)
        return Fail("'layer' takes a name and an image name");
    MovieLayer layer;
    if (!Name(w[1], "layer name", layer.name))
        return false;
    if (layerIndex.count(layer.name))
        return Fail(StrFormat("layer '%s' is declared twice", layer.name.c_str()));
    // Images must be declared before a layer names them; a later declaration does not count.
    const auto image = imageIndex.find(w[2]);
    if (image == imageIndex.end())
        return Fail(StrFormat("no image named '%s'", std::string(w[2]).c_str()));
    if (script.layers.size() >= L::kMaxLayers)
        return Fail(StrFormat("more than %d layers", int(L::kMaxLayers)));
    // The layer keeps the image's index in script.images, not its name.
    layer.image = image->second;
    layerIndex.emplace(layer.name, script.layers.size());
    layerLines.push_back(line);
    script.layers.push_back(std::move(layer));
    return true;
}

bool Parser::Key(const Words& w)
{
    // The word count must be 3 plus two words per property pair: "key 10 hero x 5" has 5 words.
    // With no pairs, the key copies the previous key at the new frame.
    if (w.Count() < 3 || w.Count() % 2 == 0)
        return Fail("'key' takes a frame, a layer name and pairs of property and value");
    int32_t frame = 0;
    if (!WholeNumber(w[1], "the frame", 0, L::kMaxFrame, frame))
        return false;
    const auto found = layerIndex.find(w[2]);
    if (found == layerIndex.end())
        return Fail(StrFormat("no layer named '%s'", std::string(w[2]).c_str()));
    MovieLayer& layer = script.layers[found->second];
    // Key frames rise strictly within one layer; keys of different layers may come in any order.
    if (!layer.keys.empty() && frame <= layer.keys.back().frame)
        return Fail(StrFormat("key at frame %d of layer '%s' is not after its key at frame %d", frame,
                              layer.name.c_str(), layer.keys.back().frame));
    if (keyCount >= L::kMaxKeys)
        return Fail(StrFormat("more than %d keys", int(L::kMaxKeys)));
    // Unnamed properties keep the values of the layer's previous key.
    MovieKey key = layer.keys.empty() ? MovieKey() : layer.keys.back();
    key.frame = frame;
    // Indexed like kNames; refuses a property given twice in one statement.
    bool given[4] = {};
    for (size_t i = 3; i + 1 < w.Count(); i += 2) {
        static constexpr const char* kNames[4] = {"x", "y", "alpha", "scale"};
        const std::string_view property = w[i];
        const auto it = std::find(std::begin(kNames), std::end(kNames), property);
        if (it == std::end(kNames))
            return Fail(StrFormat("unknown property '%s' (x, y, alpha or scale)", std::string(property).c_str()));
        const size_t index = size_t(it - std::begin(kNames));
        if (given[index])
            return Fail(StrFormat("property '%s' given twice", *it));
        given[index] = true;
        bool ok = false;
        switch (index) {
        // x and y lie within plus or minus kMaxPosition, alpha within 0 to 1, scale within 0 to
        // kMaxScale.
        case 0: ok = Real(w[i + 1], "x", -L::kMaxPosition, L::kMaxPosition, key.x); break;
        case 1: ok = Real(w[i + 1], "y", -L::kMaxPosition, L::kMaxPosition, key.y); break;
        case 2: ok = Real(w[i + 1], "alpha", 0, 1, key.alpha); break;
        default: ok = Real(w[i + 1], "scale", 0, L::kMaxScale, key.scale); break;
        }
        if (!ok)
            return false;
    }
    layer.keys.push_back(key);
    ++keyCount;
    // Frames are checked against the end frame only in CheckFrames, because 'end' may come later
    // in the file.
    frameLines.emplace_back(frame, line);
    return true;
}

bool Parser::Command(const Words& w)
{
    if (w.Count() < 3)
        return Fail("'cmd' takes a frame, a command and an optional argument");
    MovieCommand command;
    if (!WholeNumber(w[1], "the frame", 0, L::kMaxFrame, command.frame))
        return false;
    // The command word is only length-checked, not limited to name characters.
    if (w[2].size() > L::kMaxNameBytes)
        return Fail(StrFormat("the command is longer than %d characters", int(L::kMaxNameBytes)));
    // The argument may be empty when only three words are given, and it keeps its inner blanks.
    const std::string_view argument = w.Rest(3);
    if (argument.size() > L::kMaxTextBytes)
        return Fail(StrFormat("the argument is longer than %d characters", int(L::kMaxTextBytes)));
    if (script.commands.size() >= L::kMaxCommands)
        return Fail(StrFormat("more than %d commands", int(L::kMaxCommands)));
    command.command = std::string(w[2]);
    command.argument = std::string(argument);
    script.commands.push_back(std::move(command));
    // Reads the frame through back() because command has been moved from.
    frameLines.emplace_back(script.commands.back().frame, line);
    return true;
}

bool Parser::Wait(const Words& w)
{
    if (w.Count() != 4)
        return Fail("'wait' takes a frame, a variable name and a value");
    MovieWait wait;
    // Exactly four words are required, so the value is a single word with no blanks.
    if (!WholeNumber(w[1], "the frame", 0, L::kMaxFrame, wait.frame) || !Name(w[2], "variable", wait.variable))
        return false;
    if (w[3].size() > L::kMaxTextBytes)
        return Fail(StrFormat("the value is longer than %d characters", int(L::kMaxTextBytes)));
    const auto earlier = waitLines.find(wait.frame);
    if (earlier != waitLines.end())
        return Fail(StrFormat("a second wait at frame %d (the first is on line %d)", wait.frame, earlier->second));
    if (script.waits.size() >= L::kMaxWaits)
        return Fail(StrFormat("more than %d waits", int(L::kMaxWaits)));
    wait.value = std::string(w[3]);
    waitLines.emplace(wait.frame, line);
    frameLines.emplace_back(wait.frame, line);
    script.waits.push_back(std::move(wait));
    return true;
}

bool Parser::End(const Words& w)
{
    // The error names the line of the first 'end'.
    if (endLine != 0)
        return Fail(StrFormat("a second 'end' statement (the first is on line %d)", endLine));
    if (w.Count() != 2)
        return Fail("'end' takes the number of the last frame");
    // The end frame is stored at once; frames of other statements are compared with it after the
    // whole file is read.
    if (!WholeNumber(w[1], "the end frame", 0, L::kMaxFrame, script.endFrame))
        return false;
    endLine = line;
    return true;
}

// After the whole file: frames within the movie, no wait on the last frame,
// every layer keyed; then commands and waits in frame order.
bool Parser::CheckFrames()
{
    // Reports the first statement in file order that names a frame past the end: with "end 100"
    // and a key at 120, the key's line is named.
    for (const auto& [frame, frameLine] : frameLines)
        if (frame > script.endFrame) {
            line = frameLine;
            return Fail(StrFormat("frame %d is after the end frame %d", frame, script.endFrame));
        }
    // A wait on the final frame is refused.
    const auto last = waitLines.find(script.endFrame);
    if (last != waitLines.end()) {
        line = last->second;
        return Fail("a wait on the end frame");
    }
    for (size_t i = 0; i < script.layers.size(); ++i)
        if (script.layers[i].keys.empty()) {
            line = layerLines[i];
            return Fail(StrFormat("layer '%s' has no keys", script.layers[i].name.c_str()));
        }
    // stable_sort keeps file order among commands on the same frame; waits have unique frames, so
    // a plain sort is enough.
    std::stable_sort(script.commands.begin(), script.commands.end(),
                     [](const MovieCommand& a, const MovieCommand& b) { return a.frame < b.frame; });
    std::sort(script.waits.begin(), script.waits.end(),
              [](const MovieWait& a, const MovieWait& b) { return a.frame < b.frame; });
    return true;
}

} // namespace

bool ParseMovieScript(std::string_view text, MovieScript& script, std::string& error)
{
    // Cleared first so nothing left from an earlier parse mixes with the new one.
    script = MovieScript();
    error.clear();
    Parser parser(script, error);
    if (parser.Run(text))
        return true;
    // On failure the caller gets a reset script and the message in error, never a partly filled
    // script.
    script = MovieScript();
    return false;
}

} // namespace Quib
