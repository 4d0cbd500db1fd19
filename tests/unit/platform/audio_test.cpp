// The PulseAudio output: what it makes of files, and that a missing sound server
// is an error code rather than a wait or a crash.
#include "platform/Audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/Mci.h"

namespace {

// A temporary directory removed with everything in it.
class TempDir {
  public:
    TempDir() {
        char pattern[] = "/tmp/vostel-audio-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A 16-bit mono PCM WAV file of silence.
void WriteWav(const std::string& path, uint32_t rate, uint32_t frames) {
    const uint32_t dataBytes = frames * 2;
    std::string wav = "RIFF";
    PutLittleEndian(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    PutLittleEndian(wav, 16, 4);
    PutLittleEndian(wav, 1, 2);  // PCM
    PutLittleEndian(wav, 1, 2);  // one channel
    PutLittleEndian(wav, rate, 4);
    PutLittleEndian(wav, rate * 2, 4);
    PutLittleEndian(wav, 2, 2);
    PutLittleEndian(wav, 16, 2);
    wav += "data";
    PutLittleEndian(wav, dataBytes, 4);
    wav.append(dataBytes, '\0');
    std::ofstream(path, std::ios::binary) << wav;
}

// Points the sound library at a server that is not there, for one test.
class NoSoundServer {
  public:
    NoSoundServer() {
        if (const char* old = std::getenv("PULSE_SERVER")) old_ = old;
        setenv("PULSE_SERVER", "unix:/nonexistent/vostel-test/native", 1);
    }
    ~NoSoundServer() {
        if (old_) {
            setenv("PULSE_SERVER", old_->c_str(), 1);
        } else {
            unsetenv("PULSE_SERVER");
        }
    }

  private:
    std::optional<std::string> old_;
};

TEST(PulseAudioOutput, ProbesFilesLikeTheOpenCommand) {
    TempDir dir;
    WriteWav(dir.File("ding with blanks.wav"), 22050, 2205);
    std::ofstream(dir.File("notes.txt")) << "not a sound at all, just some text\n";
    std::ofstream(dir.File("empty.wav"));
    PulseAudioBackend output;
    struct Case {
        std::string path;
        uint32_t code;
    };
    const Case cases[] = {
        {dir.File("ding with blanks.wav"), 0},
        {dir.File("missing.wav"), MCIERR_FILE_NOT_FOUND},
        {dir.File("no such dir/ding.wav"), MCIERR_FILE_NOT_FOUND},
        {"", MCIERR_FILE_NOT_FOUND},
        {dir.File("notes.txt"), MCIERR_INVALID_FILE},
        {dir.File("empty.wav"), MCIERR_INVALID_FILE},
        {dir.File(""), MCIERR_INVALID_FILE},  // the directory itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(output.ProbeFile(c.path), c.code);
    }
}

TEST(PulseAudioOutput, WithoutASoundServerEveryPlayIsAHardwareError) {
    NoSoundServer noServer;
    TempDir dir;
    WriteWav(dir.File("ding.wav"), 8000, 800);
    PulseAudioBackend output;
    EXPECT_FALSE(SoundServerReachable(PulseAudioBackend::ServerTimeoutMs));
    EXPECT_EQ(output.PlayTone(440, 200), MCIERR_HARDWARE);
    EXPECT_EQ(output.PlayFile(dir.File("ding.wav")), MCIERR_HARDWARE);
    // The file is looked at before the server, so a missing file says so.
    EXPECT_EQ(output.PlayFile(dir.File("missing.wav")), MCIERR_FILE_NOT_FOUND);

    // Through the commands as the alerts send them.
    SetAudioBackend(nullptr);
    EXPECT_EQ(mciSendString("open " + dir.File("ding.wav") + " alias VostelSnd wait"), 0u);
    EXPECT_EQ(mciSendString("play VostelSnd wait"), MCIERR_HARDWARE);
    EXPECT_EQ(mciSendString("close VostelSnd wait"), 0u);
    EXPECT_FALSE(Beep(440, 100));
}

}  // namespace
