#pragma once
#include "platform/audio/AudioDevice.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace Quib {

// Plays the mix through SDL's audio output (16-bit stereo); the streams are
// decoded ahead on a thread of its own, never in the output callback.
class SdlAudioDevice : public AudioDevice {
public:
    // Null (and a log line) when no audio output opens.
    static std::unique_ptr<SdlAudioDevice> Open(uint32_t outputRate = 44100);
    ~SdlAudioDevice() override;

    // Frames the output has pulled so far.
    uint64_t FramesPlayed() const { return framesPlayed.load(); }

private:
    SdlAudioDevice(uint32_t outputRate, uint32_t deviceId);
    static void Callback(void* self, uint8_t* stream, int bytes);
    void DecodeLoop();

    uint32_t deviceId;
    std::atomic<uint64_t> framesPlayed{0};
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool quit = false;
    std::thread decoder;
};

} // namespace Quib
