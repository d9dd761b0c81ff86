// The sound-file readers that decode through the platform's audio decoders.
#include "framework/files/ScopedPakFile.h"
#include "framework/files/ProcessLog.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundFileReaders.h"
#include "framework/sound/SoundFileSupport.h"
#include "platform/audio/AudioDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Quib {

namespace {

// Reads the file whole, decodes it through the platform's decoder of the
// kind and fills the id's buffer. With `wholeLength`, a stream that gives
// fewer frames than it states is taken for damaged. Nothing decoded is no
// sound.
bool LoadDecodedSound(const std::string& fileName, AudioFileKind kind, bool wholeLength, DSoundManager& manager,
                      unsigned int id)
{
    // The file is read through the pak layer; a missing file, an empty one or one larger than
    // kMaxSoundBytes is refused before any byte is read.
    ScopedPakFile scoped = ScopedPakFile::OpenRead(fileName, false);
    PakFile* file = scoped.File();
    if (!file)
        return false;
    const int64_t size = RemainingBytes(file);
    if (size <= 0 || uint64_t(size) > kMaxSoundBytes)
        return false;
    // The bytes go into a shared vector because the decoder takes them over. The file is closed
    // first, since decoding then works from memory alone.
    auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(size));
    if (!ReadBytes(file, bytes->data(), bytes->size()))
        return false;
    scoped.Close();

    std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(kind, std::move(bytes));
    if (!decoder) {
        QUIB_LOG_ERROR("%s cannot be decoded", fileName.c_str());
        return false;
    }
    const int channels = decoder->Channels();
    const int rate = decoder->SampleRate();
    if ((channels != 1 && channels != 2) || rate <= 0)
        return false;
    // Decoded whole, up to the cap.
    const size_t maxSamples = kMaxSoundBytes / 2;
    constexpr size_t kChunkFrames = 4096;
    std::vector<int16_t> pcm;
    const int64_t stated = decoder->LengthFrames();
    // When the stream states its length, room for it plus one chunk is reserved, within the cap;
    // e.g. 10000 stereo frames reserve (10000 + 4096) * 2 = 28192 samples.
    if (stated > 0)
        pcm.reserve(std::min((std::min<size_t>(size_t(stated), maxSamples) + kChunkFrames) * channels, maxSamples));
    for (;;) {
        const size_t at = pcm.size();
        // A chunk that would not fit under the cap fails the whole load rather than cutting the
        // sound short.
        if (at + kChunkFrames * channels > maxSamples) {
            QUIB_LOG_ERROR("%s decodes to more than %d MB", fileName.c_str(), int(kMaxSoundBytes >> 20));
            return false;
        }
        // The vector grows by a full chunk, the decoder fills what it can, and the vector is
        // trimmed to the frames it gave (never more than a chunk); a read of zero frames ends the
        // stream.
        pcm.resize(at + kChunkFrames * channels);
        const size_t frames = decoder->Read(pcm.data() + at, kChunkFrames);
        pcm.resize(at + std::min(frames, kChunkFrames) * channels);
        if (frames == 0)
            break;
    }
    // A stated length below zero counts as unknown and is not compared.
    if (pcm.empty() || (wholeLength && stated >= 0 && pcm.size() != size_t(stated) * size_t(channels)))
        return false;
    const SoundFormat format{channels, 16, uint32_t(rate)};
    std::shared_ptr<SoundBuffer> buffer;
    uint8_t* p = CreateLockedSoundBuffer(manager, id, format, pcm.size() * 2, buffer);
    if (!p)
        return false;
    std::memcpy(p, pcm.data(), pcm.size() * 2);
    return buffer->Unlock();
}

} // namespace

bool LoadMp3Sound(const std::string& fileName, DSoundManager& manager, unsigned int id)
{
    // MP3 is tried only in FMOD mode; otherwise the file is never opened.
    return manager.FmodMode() && LoadDecodedSound(fileName, AudioFileKind::Mp3, false, manager, id);
}

bool LoadOggSound(const std::string& fileName, DSoundManager& manager, unsigned int id)
{
    return LoadDecodedSound(fileName, AudioFileKind::Ogg, true, manager, id);
}

} // namespace Quib
