/*
 * Builds the game's music from res\sounds.ini. Each MusicList file is loaded with its list
 * position as its track id, and every other key of [Music] becomes a playlist of those ids.
 * SelectPlaylist cross-fades to a playlist's opening track. Update, called each frame, moves on to
 * the next track once the playing one stops. Both pick positions through NextIndex and share
 * currentName, position and currentTrack.
 */
#include "src/Musics.h"

#include "framework/files/IniData.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/StringUtils.h"
#include "framework/sound/MusicInterface.h"

namespace Quib {

namespace {

constexpr const char* kMusicSection = "music";
constexpr const char* kTrackList = "musiclist";

bool AllEmpty(const std::vector<std::string>& tokens)
{
    for (const std::string& token : tokens)
        if (!token.empty())
            return false;
    return true;
}

} // namespace

Musics::Musics(MusicInterface& player, uint32_t seed) : music(player), random(seed)
{
    IniData ini;
    ini.LoadFile("res\\sounds.ini");
    std::vector<std::string> files;
    ini.GetValues(files, kTrackList, kMusicSection);
    // A list whose tokens are all empty counts as no tracks, so nothing is loaded.
    if (AllEmpty(files))
        files.clear();
    const int trackCount = int(files.size());
    for (int i = 0; i < trackCount; ++i)
        if (!music.LoadMusic(i, "data\\music\\" + files[size_t(i)]))
            QUIB_LOG_ERROR("Can't load music \"%s\"", files[size_t(i)]);

    std::vector<std::string> keys;
    ini.GetKeyNames(kMusicSection, keys);
    for (const std::string& key : keys) {
        if (key == kTrackList)
            continue;
        std::vector<std::string> tokens;
        ini.GetValues(tokens, key, kMusicSection);
        if (AllEmpty(tokens))
            continue;
        Playlist playlist;
        size_t first = 0;
        if (tokens[0] == "rand") {
            playlist.random = true;
            first = 1;
        }
        // "play_first_once" counts as the first token, or as the second
        // when the list has more than two.
        size_t skip = tokens.size();
        // For "rand,play_first_once,3,5", skip is 1 and first is 1, so the tracks are 3 and 5. For
        // "play_first_once,2", skip is 0 and the only track is 2.
        if (tokens[0] == "play_first_once")
            skip = 0;
        else if (tokens.size() > 2 && tokens[1] == "play_first_once")
            skip = 1;
        playlist.playFirstOnce = skip != tokens.size();
        for (size_t i = first; i < tokens.size(); ++i) {
            if (i == skip)
                continue;
            const int track = StringToIntAtoi(tokens[i]);
            // Ids outside the loaded track list are dropped.
            if (track >= 0 && track < trackCount)
                playlist.tracks.push_back(track);
        }
        playlists[key] = std::move(playlist);
    }
}

Playlist& Musics::Find(const std::string& name)
{
    auto found = playlists.find(name);
    // Unknown names share one empty playlist, which callers treat as no music.
    return found == playlists.end() ? empty : found->second;
}

int Musics::NextIndex(MersenneTwister& random, const Playlist& playlist, int position, bool next)
{
    const int n = int(playlist.tracks.size());
    if (n <= 2)
        return 0;
    if (playlist.random) {
        if (playlist.playFirstOnce && !playlist.played)
            return 0;
        // A next draw leaves out the current position: it draws over n - 1 values and shifts those
        // at or past the position up by one. A random play-first-once list that has already been
        // played leaves out position 0 the same way. With n = 5, position 2 and the first left
        // out, d becomes 3 and e values of 0, 1 and 2 become 1, 3 and 4.
        int d = next ? n - 1 : n;
        const bool skipFirst = playlist.playFirstOnce && playlist.played && d > 1;
        if (skipFirst)
            --d;
        int e = int(random.Next() % uint32_t(d));
        if (skipFirst)
            ++e;
        if (next && e >= position)
            ++e;
        return e;
    }
    int c = next ? position + 1 : 0;
    if (c >= n)
        c = 0;
    return c;
}

void Musics::SelectPlaylist(const std::string& name)
{
    // The playlists carry the ini file's lower-cased names.
    const std::string lower = StringToLower(name);
    if (lower == currentName || lower == kKeepMusic)
        return;
    currentName = lower;
    Playlist& playlist = Find(lower);
    int track = -1, first = 0;
    if (!playlist.tracks.empty()) {
        // NextIndex runs before played is set. So a random play-first-once list opens with its
        // first track the first time it is selected, and with one of its other tracks after that.
        first = NextIndex(random, playlist, 0, false);
        track = playlist.tracks[size_t(first)];
        playlist.played = true;
    }
    CrossFadeMusic(music, currentTrack, track, false);
    position = first;
    currentTrack = track;
}

void Musics::Update()
{
    if (currentTrack == -1 || music.IsPlaying(currentTrack))
        return;
    const Playlist& playlist = Find(currentName);
    if (playlist.tracks.empty())
        return;
    const int next = NextIndex(random, playlist, position, true);
    const int track = playlist.tracks[size_t(next)];
    // The fade is forced, so a list that comes back to the same track, such as one of one or two
    // tracks, restarts that track.
    CrossFadeMusic(music, currentTrack, track, true);
    position = next;
    currentTrack = track;
}

void CrossFadeMusic(MusicInterface& music, int oldId, int newId, bool force)
{
    if (!force && oldId == newId)
        return;
    if (oldId != -1)
        music.FadeOut(oldId, true, Musics::kFadeOutSpeed);
    if (newId != -1)
        music.FadeIn(newId, 0, Musics::kFadeInSpeed, true);
}

} // namespace Quib
