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
    // Closes the output unless CloseOutput did.
    ~SdlAudioDevice() override;

    // Stops the output for good: SDL closes its device, joining its audio
    // thread, which a write to an output that takes no more samples (an
    // audio server stopped, a device unplugged) can hold for good; a caller
    // that must not wait so runs it on a thread of its own. The mixer stays
    // for whoever holds the device, no longer pulled.
    void CloseOutput();

    // Frames the output has pulled so far.
    uint64_t FramesPlayed() const { return framesPlayed.load(); }

private:
    SdlAudioDevice(uint32_t outputRate, uint32_t deviceId);
    static void Callback(void* self, uint8_t* stream, int bytes);
    void DecodeLoop();

    uint32_t deviceId;
    bool closed = false;
    std::atomic<uint64_t> framesPlayed{0};
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool quit = false;
    std::thread decoder;
};

} // namespace Quib
