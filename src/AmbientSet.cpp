/*
 * Keeps every loaded ambient set in a process-wide registry, steps each sound's timing and fade,
 * and frees released sets once their sounds are done. LoadAmbientSet reads an ini file into sounds
 * and registers the set. Its owner starts and stops the sounds through StartAll and ResetAll, and
 * UpdateAmbientSounds drives every sound's Update. ReleaseAmbientSet only marks the entry and
 * fades its sounds out. Each instance plays at its drawn base volume times the fade level, the
 * host's ambient volume and [Game] AmbientMul, which is read once and cached until
 * DestroyAmbientSetCache.
 */
#include "src/AmbientSet.h"

#include "framework/files/IniData.h"
#include "framework/files/ProcessLog.h"
#include "framework/files/Random.h"
#include "framework/files/StringUtils.h"
#include "framework/sound/SoundInstance.h"
#include "src/GameShellHost.h"
#include "src/Sounds.h"

#include <list>
#include <memory>
#include <optional>

namespace Quib {

namespace {

// released marks a set its owner has let go; the entry stays until every sound of the set has
// finished.
struct RegisteredSet {
    std::unique_ptr<AmbientSet> set;
    bool released = false;
};

// Never destroyed: scenes that other objects of static life hold release
// their sets when the process exits (a fatal error ends it through exit).
std::list<RegisteredSet>& Registry()
{
    // A list, so erasing one entry while walking it in UpdateAmbientSounds leaves the other
    // iterators valid.
    static auto* registry = new std::list<RegisteredSet>;
    return *registry;
}

std::optional<float>& CachedAmbientMul()
{
    // Kept apart from AmbientMul so that DestroyAmbientSetCache can reset it and the next read
    // goes to the ini again.
    static std::optional<float> mul;
    return mul;
}

// [Game] AmbientMul, read once. Its default of 0 silences every ambient
// sound, which is said once in the log.
float AmbientMul()
{
    std::optional<float>& mul = CachedAmbientMul();
    if (!mul) {
        // A value of 0 is cached like any other, so the log line comes only once.
        mul = GetGameShellHost().GetGameIniFloat("AmbientMul", "Game", 0.0f);
        if (*mul == 0.0f)
            QUIB_LOG_ERROR("Ambient sounds are silent: [Game] AmbientMul is 0 or missing in res\\game.ini");
    }
    return *mul;
}

// A fade lasting a random fade value; none or a value of 0 (or less) is
// immediate.
float FadeSpeed(const AmbientRangeList& fade)
{
    const float seconds = RandomAmbientValue(fade);
    // Example: 0.5 s gives a speed of 2. A fade of 0 gives 1000, which finishes in one 0.01 s
    // update (1000 × 0.01 = 10 ≥ 1).
    return seconds > 0.0f ? 1.0f / seconds : 1000.0f;
}

AmbientRangeList ReadRanges(IniData& ini, const std::string& section, const std::string& key)
{
    std::vector<std::string> values;
    ini.GetValues(values, key, section);
    // All values found for the key are joined with commas into one range list, e.g. "0.5/1" and
    // "0.8" become "0.5/1,0.8".
    return values.empty() ? AmbientRangeList() : ParseFloatRanges(JoinStrings(values, ","));
}

} // namespace

float RandomAmbientValue(const AmbientRangeList& ranges)
{
    if (ranges.empty())
        return 0.0f;
    // The first rand picks the range and the second the fraction. Example: range 2/4 with rand %
    // 10000 = 2500 gives 2 + 0.25 × 2 = 2.5.
    const FloatRange& range = ranges[size_t(Quib::rand()) % ranges.size()];
    return range.min + float(Quib::rand() % 10000) / 10000.0f * (range.max - range.min);
}

AmbientSound::~AmbientSound()
{
    ReleaseInstances();
}

void AmbientSound::ReleaseInstances()
{
    for (auto& [instance, base] : instances) {
        instance->Stop();
        instance->Release();
    }
    instances.clear();
}

float AmbientSound::EffectiveVolume() const
{
    // Example: level 0.5, ambient volume 0.8 and AmbientMul 2 give 0.8.
    return level * float(GetGameShellHost().GetAmbientVolume()) * AmbientMul();
}

void AmbientSound::ApplyVolume()
{
    const float effective = EffectiveVolume();
    // The base drawn at play time is kept per instance, so a fade rescales the volume without
    // drawing again.
    for (auto& [instance, base] : instances)
        instance->SetVolume(base * effective);
}

void AmbientSound::StartFade(float endLevel)
{
    // The fade starts from the current level, so a Stop halfway through a fade-in fades out from
    // there.
    fading = true;
    fadeStartLevel = level;
    fadeEndLevel = endLevel;
    fadeProgress = 0.0f;
    fadeSpeed = FadeSpeed(fade);
}

void AmbientSound::Start()
{
    // finished is cleared so that Update works on the sound again.
    elapsed = wait = 0.0f;
    active = true;
    finished = false;
    StartFade(1.0f);
    if (loop) {
        // Loops stopped by an earlier fade-out are replayed, not made anew.
        if (!instances.empty()) {
            for (auto& [instance, base] : instances)
                if (!instance->IsPlaying())
                    instance->Play(true, false);
        } else if (waitingLoop) {
            // The values already drawn for the waiting loop are reused.
            StartWaitingLoop(false);
        } else {
            // Drawn in this order whether or not the sound finds a channel.
            const float base = RandomAmbientValue(volume);
            const float panValue = RandomAmbientValue(pan);
            const int file = Sounds::Instance().PickFile(soundName);
            // A negative file means there is nothing to play; no loop then waits and the sound
            // stays silent.
            if (file >= 0) {
                waitingLoop = WaitingLoop{file, base, panValue};
                StartWaitingLoop(true);
            }
        }
    } else {
        // One-shots wait one delay before their first play.
        wait = RandomAmbientValue(delay);
    }
}

void AmbientSound::StartWaitingLoop(bool firstTry)
{
    SoundInstance* instance = Sounds::Instance().StartFile(soundName, waitingLoop->file, false, true,
                                                           waitingLoop->base * EffectiveVolume(), waitingLoop->pan,
                                                           firstTry);
    // With no free channel, waitingLoop is kept and Update retries it each step while the sound is
    // active.
    if (!instance)
        return;
    instances.emplace_back(instance, waitingLoop->base);
    waitingLoop.reset();
}

void AmbientSound::Stop()
{
    elapsed = wait = 0.0f;
    // Only an active sound begins a fade-out; a second Stop only resets the timers.
    if (active) {
        active = false;
        StartFade(0.0f);
    }
}

void AmbientSound::Update(float dt)
{
    if (finished)
        return;
    if (active && waitingLoop)
        StartWaitingLoop(false);
    if (active && !loop) {
        elapsed += dt;
        // Example: a wait of 3 s at dt 0.01 plays on the 300th update; elapsed restarts at 0 and
        // any excess is dropped.
        if (elapsed >= wait) {
            elapsed = 0.0f;
            wait = RandomAmbientValue(pause);
            const float base = RandomAmbientValue(volume);
            SoundInstance* instance = Sounds::Instance().Play(soundName, false, false, fading,
                                                              base * EffectiveVolume(), RandomAmbientValue(pan));
            if (instance)
                instances.emplace_back(instance, base);
        }
    }
    if (!loop) {
        // An index walk, because erase shifts the later instances down.
        for (size_t i = 0; i < instances.size();) {
            if (instances[i].first->IsPlaying()) {
                ++i;
                continue;
            }
            instances[i].first->Release();
            instances.erase(instances.begin() + std::ptrdiff_t(i));
        }
    }
    if (!fading)
        return;
    // Example: a speed of 2 at dt 0.01 finishes the fade after 50 updates.
    fadeProgress += fadeSpeed * dt;
    if (fadeProgress < 1.0f) {
        level = fadeStartLevel + (fadeEndLevel - fadeStartLevel) * fadeProgress;
    } else {
        fadeProgress = 0.0f;
        level = fadeEndLevel;
        fading = false;
        // At the end of a fade-out, loops are stopped but kept so that Start can replay them,
        // while one-shots are released.
        if (fadeEndLevel == 0.0f) {
            if (loop) {
                for (auto& [instance, base] : instances)
                    instance->Stop();
            } else {
                ReleaseInstances();
            }
            finished = true;
        }
    }
    // Runs on every fading step, the last one included, so the instances reach the final level.
    ApplyVolume();
}

void AmbientSet::StartAll()
{
    for (AmbientSound& sound : sounds)
        sound.Start();
}

void AmbientSet::ResetAll()
{
    for (AmbientSound& sound : sounds)
        sound.Stop();
}

void AmbientSet::PreloadAll()
{
    for (AmbientSound& sound : sounds)
        Sounds::Instance().Preload(sound.soundName);
}

bool AmbientSet::AllFinished() const
{
    for (const AmbientSound& sound : sounds)
        if (!sound.finished && (sound.active || sound.fading))
            return false;
    return true;
}

AmbientSet* LoadAmbientSet(const std::string& name)
{
    IniData ini;
    ini.LoadFile("data/ambient/" + name + ".ini");
    std::vector<std::string> sections;
    ini.GetSectionNames(sections);
    auto set = std::make_unique<AmbientSet>();
    // Reserving keeps the sound reference taken below valid while the vector grows.
    set->sounds.reserve(sections.size());
    for (const std::string& section : sections) {
        AmbientSound& sound = set->sounds.emplace_back();
        sound.soundName = section;
        sound.volume = ReadRanges(ini, section, "volume");
        sound.delay = ReadRanges(ini, section, "delay");
        sound.pause = ReadRanges(ini, section, "pause");
        sound.pan = ReadRanges(ini, section, "pan");
        sound.fade = ReadRanges(ini, section, "fade");
        // Only the exact text "1" makes a loop.
        sound.loop = ini.GetString(section, "loop") == "1";
        // Loops start silent and are faded in by Start; one-shots start at the full level.
        sound.level = sound.loop ? 0.0f : 1.0f;
    }
    AmbientSet* result = set.get();
    // The registry owns the set; the returned pointer stays valid until the entry is erased.
    Registry().push_back({std::move(set), false});
    return result;
}

void ReleaseAmbientSet(AmbientSet* set)
{
    // A pointer that is not registered changes nothing.
    for (RegisteredSet& entry : Registry()) {
        if (entry.set.get() != set)
            continue;
        entry.released = true;
        // Nobody can stop them any more: sounds left playing fade out.
        set->ResetAll();
        return;
    }
}

void UpdateAmbientSounds(float elapsed)
{
    std::list<RegisteredSet>& registry = Registry();
    for (auto it = registry.begin(); it != registry.end();) {
        for (AmbientSound& sound : it->set->sounds)
            sound.Update(elapsed);
        // A released set keeps being updated so that its fade-outs can end; it is erased only
        // after this update.
        if (it->released && it->set->AllFinished())
            it = registry.erase(it);
        else
            ++it;
    }
}

void ApplyAmbientVolume()
{
    for (RegisteredSet& entry : Registry())
        for (AmbientSound& sound : entry.set->sounds)
            sound.ApplyVolume();
}

void DestroyAmbientSetCache()
{
    Registry().clear();
    CachedAmbientMul().reset();
}

size_t AmbientSetCount()
{
    return Registry().size();
}

} // namespace Quib
