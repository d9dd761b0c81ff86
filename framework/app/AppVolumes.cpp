/*
 * Builds the sound back ends from the settings and keeps the counted mutes. Effects get a sound
 * manager given no window when sound is disabled, and music gets a silent player, the FMOD one or
 * the BASS one, checked in that order.
 */
#include "framework/app/AppVolumes.h"

#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/FModMusicInterface.h"
#include "framework/sound/SoundOutput.h"

namespace Quib {

std::unique_ptr<SoundManager> AppVolumes::CreateSoundManager(Window* mainWindow) const
{
    return std::make_unique<DSoundManager>(SoundOutput::Device().get(), soundDisabled ? nullptr : mainWindow,
                                           useFmod);
}

std::unique_ptr<MusicInterface> AppVolumes::CreateMusicInterface(void* window) const
{
    if (soundDisabled)
        return std::make_unique<MusicInterface>();
    if (useFmod)
        return std::make_unique<FModMusicInterface>();
    return std::make_unique<BassMusicInterface>(window);
}

void AppVolumes::Mute(bool automatic)
{
    ++muteCount;
    if (automatic)
        ++autoMuteCount;
}

void AppVolumes::Unmute(bool automatic)
{
    // An unmute with nothing muted leaves both counts at 0 rather than taking them below it.
    if (muteCount <= 0)
        return;
    --muteCount;
    if (automatic && autoMuteCount > 0)
        --autoMuteCount;
}

} // namespace Quib
