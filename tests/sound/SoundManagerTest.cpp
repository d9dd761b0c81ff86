/*
 * Tests the manager's ids, instances and mixing. Sounds load from a small in-memory file set into
 * ids 0 to 255. Each GetSoundInstance call hands out one of a fixed number of channels, and
 * instances play through the headless device, whose rendered output is compared with the reference
 * mixer. Other cases pin down the volume, pan, pitch and master-volume laws, the once-a-second
 * purge of finished instances, behavior with no device or window, and the library calls that fmod
 * mode makes.
 */
#include "framework/sound/DSoundInstance.h"
#include "framework/sound/FmodInstance.h"
#include "platform/headless/FakeClock.h"
#include "tests/sound/SoundFixtures.h"

#include <cmath>
#include <cstdlib>

namespace Quib::Testing {
namespace {

// A constant mono 44.1 kHz sound of `frames` frames.
std::string ConstantWav(int16_t value, size_t frames)
{
    // At 44.1 kHz, 44100 frames last one second and 100 frames about 2.3 ms.
    return MakeWav16(std::vector<int16_t>(frames, value));
}

class SoundManagerTest : public SoundTest {
protected:
    void SetUp() override
    {
        // long outlasts every render in these tests. short ends after 100 frames, so a 150- or
        // 500-frame render finishes it. slow is stored at 22050 Hz for the pitch test.
        AddFiles({{"sfx\\long.wav", ConstantWav(8000, 44100), {}},
            {"sfx\\short.wav", ConstantWav(8000, 100), {}},
            {"sfx\\slow.wav", MakeWav16(std::vector<int16_t>(100, 1), 1, 22050), {}}});
    }

    DSoundInstance* Instance(unsigned id) { return static_cast<DSoundInstance*>(manager.GetSoundInstance(id)); }
    // The buffer's use count: one reference held by the manager plus one per instance not yet
    // deleted. The channel tests use it to see when a purge happens.
    long Users(unsigned id) { return manager.Buffer(id).use_count(); }
};

TEST_F(SoundManagerTest, PlaysAtTheLevelAndPanOfTheLaws)
{
    const int id = manager.FindOrLoadSound("sfx\\long");
    // The first name looked up takes id 255, the top of the range.
    ASSERT_EQ(id, 255);
    // Base pan -1000 plus instance pan -2000 gives the -3000 checked below. Volume 0.5 maps to
    // -605 by the law tested in VolumeLaw.
    manager.SetBasePan(id, -1000);
    manager.SetVolume(0.5);
    DSoundInstance* instance = Instance(id);
    ASSERT_NE(instance, nullptr);
    instance->SetPan(-2000);
    ASSERT_TRUE(instance->Play(false, false));
    EXPECT_TRUE(instance->IsPlaying());
    EXPECT_EQ(instance->Buffer()->Volume(), -605);
    EXPECT_EQ(instance->Buffer()->Pan(), -3000);

    // The same samples, volume and pan straight on the reference mixer.
    HeadlessAudioDevice reference;
    reference.UseReferenceMixer(true);
    // 2000 bytes hold 1000 mono 16-bit frames, all set to 8000, which matches the 1000 frames
    // rendered from the manager's device.
    auto expected = reference.CreateBuffer(SoundFormat{1, 16, 44100}, 2000);
    size_t locked = 0;
    auto* p = reinterpret_cast<int16_t*>(expected->Lock(0, 2000, &locked));
    std::fill(p, p + 1000, int16_t(8000));
    expected->Unlock();
    expected->SetVolume(-605);
    expected->SetPan(-3000);
    expected->Play(false);

    const std::vector<int16_t> got = device.Render(1000);
    const std::vector<int16_t> want = reference.Render(1000);
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_LE(std::abs(got[i] - want[i]), 1) << "sample " << i;
    // The negative pan puts more of the mono signal on the left, output index 0, yet the right
    // channel is not silenced.
    EXPECT_GT(got[0], got[1]); // left louder
    EXPECT_GT(got[1], 0);
}

TEST_F(SoundManagerTest, LoopsStopsAndReleasesItselfWhenAsked)
{
    const int id = manager.FindOrLoadSound("sfx\\short");
    DSoundInstance* looping = Instance(id);
    // The first Play flag loops, and the second releases the instance when it ends. Looping the
    // 100-frame sound, 1000 rendered frames run it ten times over.
    ASSERT_TRUE(looping->Play(true, false));
    std::vector<int16_t> out = device.Render(1000);
    EXPECT_TRUE(looping->IsPlaying());
    EXPECT_NE(out[2 * 999], 0); // still sounding after ten rounds

    looping->Stop();
    EXPECT_FALSE(looping->IsPlaying());
    // Stop halts the output but keeps the instance, so its channel stays taken.
    EXPECT_FALSE(looping->IsReleased());
    out = device.Render(100);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));

    DSoundInstance* once = Instance(id);
    ASSERT_TRUE(once->Play(false, true));
    EXPECT_FALSE(once->IsReleased());
    // 150 frames run past the 100-frame sound, so this auto-release instance finishes and releases
    // itself.
    device.Render(150);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(once->IsReleased());
    // Stop keeps the instance until Release; StopAllSounds leaves it to be reclaimed.
    ASSERT_TRUE(looping->Play(false, true));
    looping->Stop();
    EXPECT_FALSE(looping->IsReleased());
    ASSERT_TRUE(looping->Play(false, true));
    // StopAllSounds marks even a stopped auto-release instance as released, which Stop alone did
    // not.
    manager.StopAllSounds();
    EXPECT_TRUE(looping->IsReleased());
}

TEST_F(SoundManagerTest, ThirtyTwoChannelsThenNull)
{
    const int id = manager.FindOrLoadSound("sfx\\short");
    std::vector<DSoundInstance*> instances;
    // Each instance loops with auto-release, so none ever ends and frees its channel. Once all 32
    // are taken, the next request gets null.
    for (int i = 0; i < DSoundManager::kMaxChannels; ++i) {
        instances.push_back(Instance(id));
        ASSERT_NE(instances.back(), nullptr);
        instances.back()->Play(true, true);
    }
    device.Render(500);
    EXPECT_EQ(manager.GetSoundInstance(id), nullptr);
    // The manager's reference plus one for each of the 32 instances.
    EXPECT_EQ(Users(id), 1 + 32);

    instances[7]->Release(); // its channel goes to the next instance
    instances[7] = Instance(id);
    EXPECT_NE(instances[7], nullptr);
    EXPECT_EQ(manager.GetSoundInstance(id), nullptr);

    // Sounds that played to their end with auto-release free their channels.
    manager.StopAllSounds();
    // After StopAllSounds, each instance plays once with auto-release. A 500-frame render finishes
    // the 100-frame sound, the instances release themselves and a channel comes free again.
    for (DSoundInstance* instance : instances)
        instance->Play(false, true);
    device.Render(500);
    EXPECT_NE(manager.GetSoundInstance(id), nullptr);
}

TEST_F(SoundManagerTest, PurgeRunsOncePerSecondOfTheClock)
{
    // The second start lies 512 ms below the 32-bit wrap, so the later 1001 ms step crosses zero.
    // The purge must fire after the same elapsed time either way.
    for (uint32_t start : {5000u, 0xFFFFFE00u}) {
        SCOPED_TRACE(start);
        // Frees the channels left by the previous pass so that counting starts afresh.
        manager.ReleaseChannels();
        ScopedFakeClock clock(start);
        const int id = manager.FindOrLoadSound("sfx\\short");
        DSoundInstance* live = Instance(id); // channel 0, the search purges now
        DSoundInstance* b = Instance(id);
        DSoundInstance* c = Instance(id);
        b->Play(false, true);
        c->Play(false, true);
        // 200 frames end both 100-frame sounds. b and c are then released but still counted by
        // Users.
        device.Render(200);
        ASSERT_TRUE(b->IsReleased());
        EXPECT_EQ(Users(id), 1 + 3); // finished, not yet deleted

        clock.Advance(500);
        DSoundInstance* d = Instance(id); // reclaims b's channel only
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Users(id), 1 + 3);

        clock.Advance(500); // exactly 1000 ms: still no purge
        d->Release();
        DSoundInstance* e = Instance(id); // reclaims d's channel; c lives on
        EXPECT_EQ(Users(id), 1 + 3);

        clock.Advance(1);
        e->Release();
        // 1001 ms after the last purge, the search purges again and drops c and the released e.
        // That leaves live and this new instance.
        Instance(id); // the purge deletes c and e
        EXPECT_EQ(Users(id), 1 + 2);
        (void)live;
    }
}

TEST_F(SoundManagerTest, VolumeLaw)
{
    // Attenuation of a linear level: 1.0 gives 0, and lower levels go negative down to -2000. Any
    // level that would fall below -2000, as well as zero, negative and NaN levels, gives -10000.
    // Levels above 1 give positive values.
    const struct {
        double level;
        int attenuation;
    } cases[] = {{1.0, 0}, {0.5, -605}, {0.1, -1682}, {0.0433, -1999}, {0.0432, -2000}, {0.04308, -10000},
        {0.0, -10000}, {1.5, 376}, {-1.0, -10000}, {NAN, -10000}};
    for (const auto& c : cases)
        EXPECT_EQ(DSoundInstance::Attenuation(c.level), c.attenuation) << c.level;

    // The level is instance volume x the id's base volume x the manager's volume.
    const int id = manager.FindOrLoadSound("sfx\\long");
    // Base volume 0.5 alone gives -605. The instance's 0.2 times that 0.5 is 0.1, which gives
    // -1682.
    manager.SetBaseVolume(id, 0.5);
    DSoundInstance* instance = Instance(id);
    EXPECT_EQ(instance->Buffer()->Volume(), -605);
    instance->SetVolume(0.2);
    EXPECT_EQ(instance->GetVolume(), 0.2);
    EXPECT_EQ(instance->Buffer()->Volume(), -1682);
    // A manager volume of 0 silences the instance whatever its own levels are.
    manager.SetVolume(0.0);
    EXPECT_EQ(instance->Buffer()->Volume(), -10000);
    manager.SetVolume(1.0);
    instance->SetBaseVolume(1.0);
    instance->SetVolume(1.0);
    EXPECT_EQ(instance->Buffer()->Volume(), 0);
}

TEST_F(SoundManagerTest, PitchStartsFromTheBaseFrequency)
{
    // Each semitone scales the base by 2^(1/12); the result is truncated and held between 100 and
    // 100000 Hz. For example, 44100 down 100 semitones is about 136.7 Hz, which gives 136. 22050
    // down 100 falls under 100 and gives 100, 44100 up 40 exceeds 100000, and NaN gives the 100 Hz
    // floor.
    const struct {
        uint32_t base;
        double semitones;
        uint32_t hz;
    } cases[] = {{22050, 12, 44100}, {22050, -100, 100}, {44100, -100, 136}, {44100, 40, 100000}, {44100, 0, 44100},
        {44100, NAN, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(DSoundInstance::PitchedFrequency(c.base, c.semitones), c.hz) << c.base << " " << c.semitones;

    // Two +12 steps from 22050 Hz reach 44100, not 88200, so each AdjustPitch call is applied to
    // the base frequency instead of accumulating.
    DSoundInstance* instance = Instance(manager.FindOrLoadSound("sfx\\slow"));
    instance->AdjustPitch(12);
    instance->AdjustPitch(12);
    EXPECT_EQ(instance->Buffer()->Frequency(), 44100u);
}

TEST_F(SoundManagerTest, IdsComeFromTheTopAndFreeIdsFromTheBottom)
{
    // FindOrLoadSound hands out ids from 255 downward and returns the existing id for a name
    // already loaded, while GetFreeSoundId searches upward from 0.
    EXPECT_EQ(manager.FindOrLoadSound("sfx\\long"), 255);
    EXPECT_EQ(manager.FindOrLoadSound("sfx\\short"), 254);
    EXPECT_EQ(manager.FindOrLoadSound("sfx\\long"), 255);
    EXPECT_EQ(manager.GetFreeSoundId(), 0);
    EXPECT_TRUE(manager.LoadSound(0, "sfx\\slow"));
    EXPECT_EQ(manager.GetFreeSoundId(), 1);
    EXPECT_EQ(manager.GetNumSounds(), 3);

    manager.ReleaseSound(255); // forgets the name
    EXPECT_EQ(manager.FileName(255), "");
    EXPECT_EQ(manager.FindOrLoadSound("sfx\\short"), 254);
    EXPECT_EQ(manager.FindOrLoadSound("sfx\\slow"), 0);
    manager.ReleaseSounds(); // keeps the names
    EXPECT_EQ(manager.GetNumSounds(), 0);
    EXPECT_EQ(manager.FindOrLoadSound("sfx\\short"), 254);
    EXPECT_EQ(manager.GetSoundInstance(254), nullptr); // no buffer

    // Id 256 is out of range for every call. Each one returns false or null without touching a
    // slot.
    EXPECT_FALSE(manager.LoadSound(256, "sfx\\long"));
    EXPECT_EQ(manager.GetSoundInstance(256), nullptr);
    EXPECT_FALSE(manager.SetBaseVolume(256, 1.0));
    EXPECT_FALSE(manager.SetBasePan(256, 0));
    EXPECT_TRUE(manager.SetBasePan(255, 0));
}

TEST_F(SoundManagerTest, AFailedLoadLeavesTheIdFreeAndNameless)
{
    ASSERT_TRUE(manager.LoadSound(5, "sfx\\long"));
    // A failed load over a loaded id drops its buffer and name. A failed FindOrLoadSound returns
    // -1 without claiming 255 or counting a sound.
    EXPECT_FALSE(manager.LoadSound(5, "sfx\\missing"));
    EXPECT_EQ(manager.Buffer(5), nullptr);
    EXPECT_EQ(manager.FileName(5), "");
    EXPECT_EQ(manager.FindOrLoadSound("sfx\\missing"), -1);
    EXPECT_EQ(manager.FileName(255), "");
    EXPECT_EQ(manager.GetNumSounds(), 0);
    // The id is still free for the next sound, under its own name.
    EXPECT_EQ(manager.FindOrLoadSound("sfx\\short"), 255);
    EXPECT_EQ(manager.FileName(255), "sfx\\short");
    // A name kept by ReleaseSounds goes too when its id fails to load.
    manager.ReleaseSounds();
    EXPECT_EQ(manager.FileName(255), "sfx\\short");
    EXPECT_FALSE(manager.LoadSound(255, "sfx\\missing"));
    EXPECT_EQ(manager.FileName(255), "");
}

TEST_F(SoundManagerTest, WithoutDeviceOrWindowEverythingAnswersSilently)
{
    // Each manager lacks one of its two device arguments, so neither initializes.
    DSoundManager noDevice(nullptr, &device, false);
    DSoundManager noWindow(&device, nullptr, false);
    for (DSoundManager* m : {&noDevice, &noWindow}) {
        EXPECT_FALSE(m->IsInitialized());
        // A load of a present file still reports success, but it keeps no buffer or name, as the
        // counts below show.
        EXPECT_TRUE(m->LoadSound(0, "sfx\\long"));
        // A sound that would not load fails as it does with a device, so
        // that the game goes the same way with or without one.
        EXPECT_FALSE(m->LoadSound(255, "sfx\\missing"));
        EXPECT_EQ(m->FindOrLoadSound("sfx\\missing"), -1);
        EXPECT_EQ(m->GetNumSounds(), 0);
        EXPECT_EQ(m->FileName(0), "");
        // Instances are still handed out and accept every call, but they never play and report
        // themselves released.
        SoundInstance* instance = m->GetSoundInstance(0);
        ASSERT_NE(instance, nullptr);
        instance->SetVolume(0.5);
        instance->SetPan(100);
        instance->AdjustPitch(3);
        EXPECT_FALSE(instance->Play(false, true));
        EXPECT_FALSE(instance->IsPlaying());
        EXPECT_TRUE(instance->IsReleased());
        EXPECT_EQ(m->GetSoundInstance(256), nullptr);
        // 0.25 is still stored in 1/65535 steps (16383), yet the shared device's master volume
        // stays at 1.0.
        m->SetMasterVolume(0.25);
        EXPECT_DOUBLE_EQ(m->GetMasterVolume(), 16383.0 / 65535.0);
    }
    EXPECT_EQ(device.MasterVolume(), 1.0);
}

TEST_F(SoundManagerTest, MasterVolumeIsKeptInSixteenBitSteps)
{
    // The level is scaled by 65535 and truncated, so 0.5 gives 32767 and reads back as
    // 32767/65535. Negative levels are held at 0.
    manager.SetMasterVolume(0.5);
    EXPECT_DOUBLE_EQ(device.MasterVolume(), 32767.0 / 65535.0);
    EXPECT_EQ(manager.GetMasterVolume(), 32767.0 / 65535.0);
    manager.SetMasterVolume(1.0);
    EXPECT_EQ(manager.GetMasterVolume(), 1.0);
    manager.SetMasterVolume(-3.0);
    EXPECT_EQ(manager.GetMasterVolume(), 0.0);
}

// A manager whose buffer copies always fail, used to check how an instance behaves without a
// buffer of its own.
class FailingDuplicates : public DSoundManager {
public:
    using DSoundManager::DSoundManager;
    std::shared_ptr<SoundBuffer> DuplicateBuffer(const SoundBuffer&) override { return nullptr; }
};

TEST_F(SoundManagerTest, AFailedDuplicateGivesASilentInstance)
{
    FailingDuplicates failing(&device, &device, false);
    ASSERT_TRUE(failing.LoadSound(1, "sfx\\long"));
    SoundInstance* instance = failing.GetSoundInstance(1);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->Play(false, false));
    EXPECT_FALSE(instance->IsPlaying());
}

// The library's own exports, with the four the manager calls recorded.
LibraryExports RecordingFmodExports(std::vector<std::string>& calls)
{
    // Starts from the library's defaults and replaces only these four exports. The lambdas hold
    // calls by reference, so the vector must outlive the exports; the test ends by setting the
    // exports back to std::nullopt.
    LibraryExports exports = DefaultFmodExports();
    AddExport<bool(void*)>(exports, "_FSOUND_SetHWND@4", [&calls](void* w) {
        calls.push_back(w ? "hwnd" : "hwnd null");
        return true;
    });
    AddExport<bool(int)>(exports, "_FSOUND_SetBufferSize@4", [&calls](int ms) {
        calls.push_back("buffer " + std::to_string(ms));
        return true;
    });
    AddExport<bool(int, int, uint32_t)>(exports, "_FSOUND_Init@12", [&calls](int rate, int channels, uint32_t flags) {
        calls.push_back("init " + std::to_string(rate) + " " + std::to_string(channels) + " " + std::to_string(flags));
        return true;
    });
    AddExport<void()>(exports, "_FSOUND_Close@0", [&calls] { calls.push_back("close"); });
    return exports;
}

TEST_F(SoundManagerTest, FmodModeBringsTheLibraryUpAndDown)
{
    const struct {
        bool device, window, fmod;
        std::vector<std::string> calls;
    } cases[] = {
        {true, true, true, {"hwnd", "buffer 200", "init 44100 64 2", "close"}},
        {true, true, false, {}},
        {false, true, true, {}},
        {true, false, true, {}},
    };
    std::vector<std::string> calls;
    SetFmodExports(RecordingFmodExports(calls));
    for (const auto& c : cases) {
        calls.clear();
        {
            // Only a manager with a device, a window and the fmod flag opens the library: it sets
            // the window, a buffer size of 200, then init with rate 44100, 64 channels and flags
            // 2, and it closes the library when destroyed. Any other combination makes no calls.
            DSoundManager m(c.device ? &device : nullptr, c.window ? &device : nullptr, c.fmod);
            // An fmod instance exists exactly while a manager that made library calls is alive.
            EXPECT_EQ(CurrentFmodInstance() != nullptr, !c.calls.empty());
        }
        EXPECT_EQ(calls, c.calls) << c.device << c.window << c.fmod;
        EXPECT_EQ(CurrentFmodInstance(), nullptr) << "the manager gives back its reference";
    }
    SetFmodExports(std::nullopt);
}

} // namespace
} // namespace Quib::Testing
