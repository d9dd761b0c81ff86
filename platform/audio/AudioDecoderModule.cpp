// Tracker modules (MOD, S3M, XM, IT and the other formats libopenmpt reads),
// rendered at 44100 Hz stereo and played once (no repeat).
#include "platform/audio/AudioDecoderFormats.h"

#include <algorithm>
#include <cmath>
#include <libopenmpt/libopenmpt.h>
#include <string>

namespace Quib::AudioDecoding {

namespace {

constexpr const char* kModuleKind = "module";
constexpr int kRate = 44100;

class ModuleDecoder final : public ForwardDecoder {
public:
    explicit ModuleDecoder(AudioBytes bytes) : bytes(std::move(bytes)) {}
    ~ModuleDecoder() override { Unload(); }
    ModuleDecoder(const ModuleDecoder&) = delete;
    ModuleDecoder& operator=(const ModuleDecoder&) = delete;

    bool Open()
    {
        if (!Load())
            return false;
        const double seconds = openmpt_module_get_duration_seconds(moduleHandle);
        const double frames = std::round(seconds * kRate);
        if (!(frames >= 0)) // also not a number
            length = -1;
        else
            length = CappedLength(kModuleKind, frames >= 0x1p62 ? INT64_MAX : int64_t(frames), 2);
        return true;
    }

    int SampleRate() const override { return kRate; }
    int Channels() const override { return 2; }
    int64_t LengthFrames() const override { return length; }

    // libopenmpt renders a little (0.1 s) past the song's end; the song
    // stops at its stated length.
    size_t Read(int16_t* out, size_t frames) override
    {
        frames = FramesWithin(length, pos, frames);
        size_t done = 0;
        while (done < frames && moduleHandle && !ended) {
            const size_t got = openmpt_module_read_interleaved_stereo(moduleHandle, kRate, frames - done,
                                                                      out + 2 * done);
            if (got == 0)
                ended = true;
            done += got;
        }
        pos += done;
        return done;
    }

    std::optional<uint64_t> SeekOrder(int order, int row) override
    {
        if (!moduleHandle || order < 0 || row < 0 || order >= openmpt_module_get_num_orders(moduleHandle))
            return std::nullopt;
        // The very start as the first time, not as a jump back there.
        if (order == 0 && row == 0)
            return Restart() ? std::optional<uint64_t>(0) : std::nullopt;
        // Skip and end markers in the order list are not positions.
        const int pattern = openmpt_module_get_order_pattern(moduleHandle, order);
        if (pattern < 0 || pattern >= openmpt_module_get_num_patterns(moduleHandle) ||
            row >= openmpt_module_get_pattern_num_rows(moduleHandle, pattern))
            return std::nullopt;
        const uint64_t from = pos;
        const double frame = std::round(openmpt_module_set_position_order_row(moduleHandle, order, row) * kRate);
        const double end = double(length >= 0 ? length : MaxFrames(2));
        if (!(frame >= 0 && frame < end)) { // also not a number
            // Some orders of other sub-songs are timed past the end of
            // the one that plays, where nothing is read: back to where it was.
            Restart();
            Seek(from);
            return std::nullopt;
        }
        pos = uint64_t(frame);
        ended = false;
        return pos;
    }

private:
    // Modules seek only to rows, and the mixer's state after a jump is not
    // what playing through gives.
    bool Restart() override { return Load(); }
    std::string_view Kind() const override { return kModuleKind; }

    // Parses the bytes afresh: the module then renders from its start
    // exactly as the first time.
    bool Load()
    {
        Unload();
        int error = 0;
        const char* message = nullptr;
        moduleHandle = openmpt_module_create_from_memory2(bytes->data(), bytes->size(), openmpt_log_func_silent,
                                                          nullptr, openmpt_error_func_ignore, nullptr, &error,
                                                          &message, nullptr);
        if (!moduleHandle) {
            Log(kModuleKind, std::string("cannot load: ") + (message ? message : "not a module"));
            openmpt_free_string(message);
            return false;
        }
        openmpt_free_string(message);
        openmpt_module_set_repeat_count(moduleHandle, 0);
        // No dither: the same module renders the same samples every time.
        openmpt_module_ctl_set_integer(moduleHandle, "dither", 0);
        // A seek by order sets the samples playing as playing through would.
        openmpt_module_ctl_set_boolean(moduleHandle, "seek.sync_samples", 1);
        pos = 0;
        ended = false;
        return true;
    }

    void Unload()
    {
        if (moduleHandle)
            openmpt_module_destroy(moduleHandle);
        moduleHandle = nullptr;
    }

    AudioBytes bytes;
    openmpt_module* moduleHandle = nullptr;
    bool ended = false;
};

} // namespace

bool LooksLikeModule(const uint8_t* data, size_t size)
{
    int error = 0;
    return openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, data, size, size,
                                     openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr, &error,
                                     nullptr) == OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS;
}

std::unique_ptr<AudioDecoder> OpenModuleDecoder(AudioBytes bytes)
{
    return OpenDecoder<ModuleDecoder>(std::move(bytes));
}

} // namespace Quib::AudioDecoding
