/*
 * Plays a frame-based movie described by a text script. LoadMovie reads and parses the file and
 * loads each image the script names. Play shows frame 0, and Advance turns elapsed milliseconds
 * into frames through the ticks counter, calling EnterFrame for each new frame. EnterFrame works
 * out every layer's interpolated state, asks the site to redraw the union of old and new
 * rectangles, arms that frame's wait and queues its commands; Advance then reports the queued
 * commands to the sink. Draw composites the visible layers, clipped to the clip rect, the surface
 * and the movie. SetVariable changes the speed and releases a wait.
 */
#include "framework/widgets/movie/TextMoviePlayer.h"

#include "framework/files/PakInterface.h"
#include "framework/files/ProcessLog.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageDisplay.h"
#include "framework/graphics/OverComposite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Quib {

namespace {

// The file's bytes, at most MovieLimits::kMaxFileBytes; false with a reason
// when it cannot be read.
bool ReadMovieFile(const std::string& path, std::string& text, std::string& error)
{
    PakFile* file = PakFOpen(path);
    if (!file) {
        error = "the file cannot be opened";
        return false;
    }
    // The length comes from seeking to the end and telling; any failure along the way clears ok
    // and ends in the single "cannot be read" error.
    bool ok = PakFSeek(file, 0, SEEK_END) == 0;
    const int32_t length = ok ? PakFTell(file) : -1;
    ok = length >= 0 && PakFSeek(file, 0, SEEK_SET) == 0;
    if (ok && size_t(length) > MovieLimits::kMaxFileBytes) {
        error = StrFormat("the file is larger than %d bytes", int(MovieLimits::kMaxFileBytes));
        PakFClose(file);
        return false;
    }
    if (ok) {
        text.resize(size_t(length));
        // An empty file needs no read and counts as read.
        ok = length == 0 || PakFRead(text.data(), text.size(), 1, file) == 1;
    }
    PakFClose(file);
    if (!ok)
        error = "the file cannot be read";
    return ok;
}

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
int64_t RoundToInt(double v)
{
    return static_cast<int64_t>(std::floor(v + 0.5));
}

// Half-open bounds, for clipping and uniting without overflow.
struct Span {
    int64_t x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    // The intersection can come out inverted, for example x0 > x1; Empty reports that case, so
    // callers test Empty rather than the sizes.
    Span Cut(const Span& o) const
    {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    // An empty side is ignored, so starting from {0,0,0,0} does not stretch the union out to the
    // origin.
    Span Unite(const Span& o) const
    {
        if (Empty())
            return o;
        if (o.Empty())
            return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

} // namespace

TextMoviePlayer::TextMoviePlayer() = default;
TextMoviePlayer::~TextMoviePlayer() = default;

std::unique_ptr<MoviePlayer> CreateMoviePlayer()
{
    return std::make_unique<TextMoviePlayer>();
}

// Returns to the state before any load; site, sink and generation are kept.
void TextMoviePlayer::Unload()
{
    script.reset();
    images.clear();
    states.clear();
    variables.clear();
    pending.clear();
    frame = -1;
    nextCommand = 0;
    nextWait = 0;
    ticks = 0;
    speed = 1;
    playing = false;
    waiting = false;
    waitVariable.clear();
    waitValue.clear();
}

bool TextMoviePlayer::LoadMovie(const std::string& path)
{
    Unload();
    // Bumped first, so an Advance that is still reporting the old movie's commands stops at its
    // next check.
    ++generation;
    if (site)
        site->InvalidateMovieRect(nullptr);

    std::string text;
    std::string error;
    auto loaded = std::make_unique<MovieScript>();
    // On failure the player stays unloaded, so script stays null and Play returns false.
    if (!ReadMovieFile(path, text, error) || !ParseMovieScript(text, *loaded, error)) {
        QUIB_LOG_ERROR("Movie %s: %s", path.c_str(), error.c_str());
        return false;
    }
    ImageRegistry* registry = DefaultImageRegistry();
    std::vector<std::unique_ptr<DDImage>> loadedImages;
    // Images collect in a local vector and are kept only if every one loads, so a failed load
    // leaves no images behind. A missing registry counts as a failed image.
    for (const MovieImageRef& ref : loaded->images) {
        std::unique_ptr<DDImage> image = registry ? registry->CreateImage(ref.path, true) : nullptr;
        if (!image || !image->Pixels()) {
            QUIB_LOG_ERROR("Movie %s: line %d: image '%s' cannot be loaded from '%s'", path.c_str(), ref.line,
                           ref.name.c_str(), ref.path.c_str());
            return false;
        }
        loadedImages.push_back(std::move(image));
    }
    script = std::move(loaded);
    images = std::move(loadedImages);
    // Every layer starts invisible, so the first EnterFrame invalidates each layer that appears.
    states.assign(script->layers.size(), LayerState());
    return true;
}

bool TextMoviePlayer::Play()
{
    // Play returns false only when no movie is loaded.
    if (!script)
        return false;
    // A finished movie is not restarted.
    if (frame >= script->endFrame)
        return true; // over: it stays on its last frame
    playing = true;
    // The first Play shows frame 0 at once. A Play after Stop carries on from the current frame.
    if (frame < 0)
        EnterFrame(0);
    return true;
}

std::string TextMoviePlayer::GetVariable(const std::string& name) const
{
    const auto it = variables.find(name);
    return it == variables.end() ? std::string() : it->second;
}

void TextMoviePlayer::SetVariable(const std::string& name, const std::string& value)
{
    // A name or value that is too long is dropped completely, including its effect on the speed.
    if (name.size() > MovieLimits::kMaxNameBytes || value.size() > MovieLimits::kMaxTextBytes)
        return;
    // Any other value of "_root.speed" leaves the speed unchanged, but the value is still stored.
    if (name == "_root.speed") {
        if (value == "fast")
            speed = kFastSpeed;
        else if (value == "normal")
            speed = 1;
    }
    // Past kMaxVariables a new name is not stored, but the check below can still release a wait on
    // it.
    const auto it = variables.find(name);
    if (it != variables.end())
        it->second = value;
    else if (variables.size() < kMaxVariables)
        variables.emplace(name, value);
    // ticks restarts so that the next frame comes a full frame period after the release.
    if (waiting && name == waitVariable && value == waitValue) {
        waiting = false;
        ticks = 0;
    }
}

void TextMoviePlayer::MouseMessage(int message, int x, int y, int keyFlags)
{
    // Nothing in a movie of this format answers the mouse.
    (void)message;
    (void)x;
    (void)y;
    (void)keyFlags;
}

TextMoviePlayer::LayerState TextMoviePlayer::StateAt(const MovieLayer& layer, int32_t frame) const
{
    const std::vector<MovieKey>& keys = layer.keys;
    // Before its first key a layer is invisible; after its last key it holds that key's values.
    if (keys.empty() || frame < keys.front().frame)
        return {};
    // Keys must be sorted by frame. The key just before the first key past the frame is the one at
    // or before the frame. Example: keys at 10 (x 0) and 20 (x 100), frame 15: t = 0.5, x = 50.
    const auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                       [](int32_t f, const MovieKey& k) { return f < k.frame; });
    const MovieKey& from = *(next - 1);
    MovieKey v = from;
    if (next != keys.end()) {
        const double t = double(frame - from.frame) / double(next->frame - from.frame);
        v.x = from.x + (next->x - from.x) * t;
        v.y = from.y + (next->y - from.y) * t;
        v.alpha = from.alpha + (next->alpha - from.alpha) * t;
        v.scale = from.scale + (next->scale - from.scale) * t;
    }
    const DDImage& image = *images[layer.image];
    LayerState s;
    // An alpha of 0.5 gives 127.5, which rounds to 128 and is clamped into 0..255.
    s.alpha = static_cast<uint32_t>(std::clamp<int64_t>(RoundToInt(v.alpha * 255), 0, 255));
    s.width = RoundToInt(image.width * v.scale);
    s.height = RoundToInt(image.height * v.scale);
    // A layer that is fully transparent or scaled down to no pixels returns the default state,
    // which compares equal to a never-shown layer.
    if (s.alpha == 0 || s.width <= 0 || s.height <= 0)
        return {};
    s.visible = true;
    s.x = RoundToInt(v.x);
    s.y = RoundToInt(v.y);
    return s;
}

void TextMoviePlayer::EnterFrame(int32_t number)
{
    const MovieScript& movie = *script;
    frame = number;

    // The change starts empty and grows through Unite.
    Span changed{0, 0, 0, 0};
    for (size_t i = 0; i < movie.layers.size(); ++i) {
        const LayerState s = StateAt(movie.layers[i], number);
        LayerState& old = states[i];
        // Unchanged layers are skipped, so a still frame invalidates nothing.
        if (s == old)
            continue;
        // Both rectangles are included, so a layer that moved is repainted where it was as well as
        // where it is now.
        if (old.visible)
            changed = changed.Unite({old.x, old.y, old.x + old.width, old.y + old.height});
        if (s.visible)
            changed = changed.Unite({s.x, s.y, s.x + s.width, s.y + s.height});
        old = s;
    }
    changed = changed.Cut({0, 0, movie.width, movie.height});
    if (!changed.Empty() && site) {
        MovieRect rect{int32_t(changed.x0), int32_t(changed.y0), int32_t(changed.x1 - changed.x0),
                       int32_t(changed.y1 - changed.y0)};
        site->InvalidateMovieRect(&rect);
    }

    // The wait clears its variable before the frame's commands go out, so
    // only a value set from now on lets the movie go on.
    while (nextWait < movie.waits.size() && movie.waits[nextWait].frame < number)
        ++nextWait;
    // Earlier waits have been passed over. At most the first wait on this frame is armed.
    if (nextWait < movie.waits.size() && movie.waits[nextWait].frame == number) {
        const MovieWait& wait = movie.waits[nextWait];
        variables[wait.variable].clear();
        waitVariable = wait.variable;
        waitValue = wait.value;
        waiting = true;
    }
    // The cursor only moves forward. Commands for frames already passed are skipped without being
    // queued.
    for (; nextCommand < movie.commands.size() && movie.commands[nextCommand].frame <= number; ++nextCommand) {
        const MovieCommand& command = movie.commands[nextCommand];
        if (command.frame == number)
            pending.emplace_back(command.command, command.argument);
    }
    // Reaching endFrame stops playback; Play after that returns without restarting.
    if (number >= movie.endFrame)
        playing = false;
}

void TextMoviePlayer::Advance(uint32_t milliseconds)
{
    if (script && playing && !waiting && frame >= 0) {
        // The delta is capped, so a long stall runs at most kMaxAdvanceMs of movie time, times
        // speed.
        const uint64_t ms = std::min(milliseconds, kMaxAdvanceMs);
        // One frame costs 1000 ticks. Example: 30 fps and 50 ms at normal speed give 1500 ticks,
        // which is one frame with 500 carried over; at fast speed the same 50 ms give 6000 ticks,
        // which is six frames.
        ticks += ms * uint64_t(speed) * uint64_t(script->framesPerSecond);
        // The loop stops on the frame that arms a wait or reaches the end.
        while (ticks >= 1000 && playing && !waiting) {
            ticks -= 1000;
            EnterFrame(frame + 1);
        }
        // Leftover time is dropped, so resuming starts a fresh frame period.
        if (waiting || !playing)
            ticks = 0;
    }

    // Report what the frames shown so far asked for. A listener may load
    // another movie meanwhile: what is left of the old one is dropped.
    if (pending.empty())
        return;
    std::vector<std::pair<std::string, std::string>> events;
    // The swap empties pending before any listener runs; a load inside a callback clears pending
    // without touching the list being walked.
    events.swap(pending);
    const uint64_t started = generation;
    for (const auto& [command, argument] : events) {
        if (generation != started)
            break;
        if (sink)
            sink->OnMovieCommand(command, argument);
    }
}

// Nothing is drawn before the first frame or onto an empty surface.
void TextMoviePlayer::Draw(const MovieSurface& surface, const MovieRect& clip)
{
    if (!script || frame < 0 || !surface.pixels || surface.width <= 0 || surface.height <= 0)
        return;
    // The sums are 64-bit, so a large clip.x plus clip.width cannot overflow.
    const Span area = Span{clip.x, clip.y, int64_t(clip.x) + clip.width, int64_t(clip.y) + clip.height}
                          .Cut({0, 0, surface.width, surface.height})
                          .Cut({0, 0, script->width, script->height});
    if (area.Empty())
        return;
    const MovieRect cut{int32_t(area.x0), int32_t(area.y0), int32_t(area.x1 - area.x0), int32_t(area.y1 - area.y0)};
    // Layers are drawn in index order, so later layers cover earlier ones.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].visible)
            DrawLayer(surface, cut, i);
}

// Nearest-pixel scaling; each source pixel's alpha times the layer's alpha,
// composited over the surface with the software blits' weights.
void TextMoviePlayer::DrawLayer(const MovieSurface& surface, const MovieRect& clip, size_t layer)
{
    const LayerState& s = states[layer];
    DDImage& image = *images[script->layers[layer].image];
    const uint32_t* src = image.Pixels();
    const int64_t sw = image.width;
    const int64_t sh = image.height;
    if (!src || sw <= 0 || sh <= 0)
        return;
    // The clip is cut down to the layer's scaled rectangle, so only covered pixels are visited.
    const Span area = Span{clip.x, clip.y, int64_t(clip.x) + clip.width, int64_t(clip.y) + clip.height}.Cut(
        {s.x, s.y, s.x + s.width, s.y + s.height});
    if (area.Empty())
        return;

    // Source column or row of destination offset d: the pixel under the
    // centre of d, (2d + 1) * source / (2 * destination).
    auto sample = [](int64_t d, int64_t source, int64_t dest) {
        // Because d < dest, the result is always below source. The 128-bit product cannot
        // overflow. Example: a source 100 wide drawn 50 wide maps d 0 to 1 and d 1 to 3.
        return static_cast<int32_t>((static_cast<unsigned __int128>(2 * d + 1) * uint64_t(source)) /
                                    uint64_t(2 * dest));
    };
    // Source columns are computed once per layer and reused for every row; the member vector is
    // reused between calls.
    const size_t width = size_t(area.x1 - area.x0);
    columns.resize(width);
    for (size_t j = 0; j < width; ++j)
        columns[j] = sample(area.x0 + int64_t(j) - s.x, sw, s.width);
    // Holds each source alpha times the layer's alpha. Example: a layer alpha of 128 maps a source
    // alpha of 255 to 128.
    uint8_t alphaOf[256];
    for (uint32_t a = 0; a < 256; ++a)
        alphaOf[a] = static_cast<uint8_t>(a * s.alpha / 255);

    for (int64_t y = area.y0; y < area.y1; ++y) {
        const uint32_t* row = src + int64_t(sample(y - s.y, sh, s.height)) * sw;
        uint32_t* dst = surface.pixels + y * surface.pitch + area.x0;
        for (size_t j = 0; j < width; ++j) {
            const uint32_t p = row[columns[j]];
            // The top byte of a pixel is its alpha.
            const uint32_t a = alphaOf[p >> 24];
            if (a == 0)
                continue;
            // A table value of 255 needs both the source pixel and the layer to be opaque, so p
            // can be copied as it is.
            if (a == 255) {
                dst[j] = p;
                continue;
            }
            const uint32_t d = dst[j];
            OverWeights w;
            // When no weights are found, the pixel is left as it is.
            if (LookUpOverWeights(a, d >> 24, w))
                dst[j] = (w.alpha << 24) | MixChannelsBlit(d, p, w.g);
        }
    }
}

} // namespace Quib
