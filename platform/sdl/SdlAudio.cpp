/*
 * Opens SDL's audio output as 16-bit stereo and plays it through a callback that pulls mixed
 * frames from the device, while a decoder thread decodes streams ahead about every 10 ms. Open
 * starts the decoder before unpausing the output. CloseOutput closes SDL's device, then sets quit
 * under the mutex, wakes and joins the decoder.
 */
#include "platform/sdl/SdlAudio.h"

#include "platform/MessageSink.h"

#include <SDL.h>

#include <chrono>
#include <string>

namespace Quib {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(uint32_t outputRate)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        OutputDebugString(std::string("No audio output: ") + SDL_GetError() + "\n");
        return nullptr;
    }
    // The device exists before SDL opens its output, so the callback's userdata already points at
    // a live object.
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(outputRate, 0));
    SDL_AudioSpec want{}, have{};
    want.freq = int(outputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = device.get();
    // SDL converts when the hardware wants another format.
    device->deviceId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->deviceId == 0) {
        OutputDebugString(std::string("No audio output: ") + SDL_GetError() + "\n");
        device.reset();
        return nullptr;
    }
    device->decoder = std::thread(&SdlAudioDevice::DecodeLoop, device.get());
    SDL_PauseAudioDevice(device->deviceId, 0);
    return device;
}

SdlAudioDevice::SdlAudioDevice(uint32_t outputRate, uint32_t deviceId) : AudioDevice(outputRate), deviceId(deviceId)
{
}

SdlAudioDevice::~SdlAudioDevice()
{
    CloseOutput();
}

void SdlAudioDevice::CloseOutput()
{
    if (closed)
        return;
    // Set first, so a second call, including the one from the destructor, returns at once.
    closed = true;
    if (deviceId != 0)
        SDL_CloseAudioDevice(deviceId);
    {
        std::lock_guard lock(wakeMutex);
        quit = true;
    }
    wake.notify_all();
    if (decoder.joinable())
        decoder.join();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int bytes)
{
    auto* device = static_cast<SdlAudioDevice*>(self);
    // Four bytes per frame (two 16-bit channels): 4096 bytes give 1024 frames.
    const size_t frames = size_t(bytes) / 4;
    device->Mix(reinterpret_cast<int16_t*>(stream), frames);
    device->framesPlayed += frames;
}

void SdlAudioDevice::DecodeLoop()
{
    std::unique_lock lock(wakeMutex);
    while (!quit) {
        // Decoding runs unlocked, so CloseOutput can set quit without waiting on a decode pass;
        // notify_all cuts the 10 ms wait short.
        lock.unlock();
        DecodeAhead();
        lock.lock();
        wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return quit; });
    }
}

} // namespace Quib
