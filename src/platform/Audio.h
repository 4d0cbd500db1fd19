#pragma once

#include <cstdint>
#include <string>

// Where the program's sounds go. Every call returns only when the sound has been
// played, as the alerts expect. Results are MCI error codes (see Mci.h): 0 when
// the call worked.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Whether the file exists and holds sound that can be played: 0, 275 when it
    // cannot be found, 296 when it is no sound file that can be decoded.
    virtual uint32_t ProbeFile(const std::string& path) = 0;
    // Plays the whole file on the default output.
    virtual uint32_t PlayFile(const std::string& path) = 0;
    // A sine tone of the frequency for the duration.
    virtual uint32_t PlayTone(int32_t frequency, int32_t milliseconds) = 0;
    // Silence for the duration; nothing is sent to the output.
    virtual void Pause(int32_t milliseconds) = 0;
};

// Plays through the PulseAudio simple API on the server's default sink (PipeWire
// serves the same protocol). Files are decoded with libsndfile. When no server
// answers within ServerTimeoutMs, the calls give 262 instead of waiting.
class PulseAudioBackend final : public AudioBackend {
  public:
    static constexpr int ServerTimeoutMs = 2000;
    static constexpr int ToneRate = 48000;

    uint32_t ProbeFile(const std::string& path) override;
    uint32_t PlayFile(const std::string& path) override;
    uint32_t PlayTone(int32_t frequency, int32_t milliseconds) override;
    void Pause(int32_t milliseconds) override;
};

// Whether a sound server accepts a connection within the time limit.
bool SoundServerReachable(int timeoutMs);

// The backend that Beep, Sleep and the MCI commands use: the PulseAudio one until
// another is installed. Null restores it. Not owned.
void SetAudioBackend(AudioBackend* backend);
AudioBackend& Audio();

// The system beep: a tone of `frequency` hertz for `milliseconds`, returning after
// it has sounded. Like the system call it stands for, it accepts 37 to 32767 Hz and
// fails at once for any other frequency. A negative duration sounds nothing.
bool Beep(int32_t frequency, int32_t milliseconds);
// Waits without sound; a negative time does not wait.
void Sleep(int32_t milliseconds);
