#include "platform/Audio.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/sample.h>
#include <pulse/simple.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/Mci.h"

namespace {

PulseAudioBackend gPulseBackend;
std::atomic<AudioBackend*> gBackend{nullptr};

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

struct SimpleCloser {
    void operator()(pa_simple* stream) const { pa_simple_free(stream); }
};
using SimplePtr = std::unique_ptr<pa_simple, SimpleCloser>;

// Opens a sound file for decoding; the code says why it failed.
SndFilePtr OpenSoundFile(const std::string& path, SF_INFO& info, uint32_t& code) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        code = MCIERR_FILE_NOT_FOUND;
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        code = MCIERR_INVALID_FILE;
        return nullptr;
    }
    info = SF_INFO{};
    SndFilePtr file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file || info.channels < 1 || info.channels > static_cast<int>(PA_CHANNELS_MAX) ||
        info.samplerate < 1 || static_cast<uint32_t>(info.samplerate) > PA_RATE_MAX) {
        code = MCIERR_INVALID_FILE;
        return nullptr;
    }
    code = 0;
    return file;
}

// A playback stream on the default sink, or null when no server takes it. The
// server is probed first with a time limit, since the simple API would wait for as
// long as the connection attempt takes.
SimplePtr OpenPlayback(const pa_sample_spec& sampleFormat) {
    if (!SoundServerReachable(PulseAudioBackend::ServerTimeoutMs)) return nullptr;
    int error = 0;
    return SimplePtr(pa_simple_new(nullptr, "Vostel", PA_STREAM_PLAYBACK, nullptr, "Alert",
                                   &sampleFormat, nullptr, nullptr, &error));
}

}  // namespace

bool SoundServerReachable(int timeoutMs) {
    struct LoopFree {
        void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
    };
    struct ContextUnref {
        void operator()(pa_context* context) const {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
    };
    std::unique_ptr<pa_mainloop, LoopFree> loop(pa_mainloop_new());
    if (!loop) return false;
    std::unique_ptr<pa_context, ContextUnref> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "Vostel"));
    if (!context) return false;
    // No autospawn: a missing server is reported, never started behind the user's back.
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (state == PA_CONTEXT_READY) return true;
        if (!PA_CONTEXT_IS_GOOD(state)) return false;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (pa_mainloop_prepare(loop.get(), static_cast<int>(left.count())) < 0 ||
            pa_mainloop_poll(loop.get()) < 0 || pa_mainloop_dispatch(loop.get()) < 0) {
            return false;
        }
    }
}

uint32_t PulseAudioBackend::ProbeFile(const std::string& path) {
    SF_INFO info{};
    uint32_t code = 0;
    OpenSoundFile(path, info, code);
    return code;
}

uint32_t PulseAudioBackend::PlayFile(const std::string& path) {
    SF_INFO info{};
    uint32_t code = 0;
    SndFilePtr file = OpenSoundFile(path, info, code);
    if (!file) return code;
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_FLOAT32LE;
    sampleFormat.rate = static_cast<uint32_t>(info.samplerate);
    sampleFormat.channels = static_cast<uint8_t>(info.channels);
    SimplePtr stream = OpenPlayback(sampleFormat);
    if (!stream) return MCIERR_HARDWARE;
    // The file is streamed in blocks, so a long sound needs no more memory than a short one.
    constexpr sf_count_t kFrames = 4096;
    std::vector<float> block(static_cast<size_t>(kFrames) * static_cast<size_t>(info.channels));
    int error = 0;
    for (;;) {
        const sf_count_t frames = sf_readf_float(file.get(), block.data(), kFrames);
        if (frames <= 0) break;
        const size_t bytes =
            static_cast<size_t>(frames) * static_cast<size_t>(info.channels) * sizeof(float);
        if (pa_simple_write(stream.get(), block.data(), bytes, &error) < 0) return MCIERR_HARDWARE;
    }
    if (pa_simple_drain(stream.get(), &error) < 0) return MCIERR_HARDWARE;
    return 0;
}

uint32_t PulseAudioBackend::PlayTone(int32_t frequency, int32_t milliseconds) {
    if (milliseconds <= 0) return 0;
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_FLOAT32LE;
    sampleFormat.rate = ToneRate;
    sampleFormat.channels = 1;
    const size_t count = static_cast<size_t>(int64_t{ToneRate} * milliseconds / 1000);
    std::vector<float> samples(count);
    // Short ramps at both ends keep the tone free of clicks without shortening it.
    const size_t ramp = std::min<size_t>(ToneRate * 3 / 1000, count / 2);
    const double step = 2.0 * std::numbers::pi * frequency / ToneRate;
    // A tone above half the rate cannot be made at this rate; it would come out as a
    // lower, audible alias. It is as inaudible as intended when left silent.
    const bool audible = frequency < ToneRate / 2;
    for (size_t i = 0; audible && i < count; ++i) {
        double gain = 0.5;
        if (i < ramp) gain *= static_cast<double>(i) / static_cast<double>(ramp);
        if (count - 1 - i < ramp)
            gain *= static_cast<double>(count - 1 - i) / static_cast<double>(ramp);
        samples[i] = static_cast<float>(gain * std::sin(step * static_cast<double>(i)));
    }
    SimplePtr stream = OpenPlayback(sampleFormat);
    if (!stream) return MCIERR_HARDWARE;
    int error = 0;
    if (pa_simple_write(stream.get(), samples.data(), samples.size() * sizeof(float), &error) < 0 ||
        pa_simple_drain(stream.get(), &error) < 0) {
        return MCIERR_HARDWARE;
    }
    return 0;
}

void PulseAudioBackend::Pause(int32_t milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetAudioBackend(AudioBackend* backend) {
    gBackend.store(backend);
}

AudioBackend& Audio() {
    AudioBackend* backend = gBackend.load();
    return backend != nullptr ? *backend : gPulseBackend;
}

bool Beep(int32_t frequency, int32_t milliseconds) {
    if (frequency < 37 || frequency > 32767) return false;
    if (milliseconds <= 0) return true;
    return Audio().PlayTone(frequency, milliseconds) == 0;
}

void Sleep(int32_t milliseconds) {
    if (milliseconds > 0) Audio().Pause(milliseconds);
}
