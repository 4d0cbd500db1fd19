// The MCI command interpreter and the beep stand-ins, over a recording backend.
#include "platform/Mci.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace {

// Stands in for the sound output: logs each call as a short text in calls, answers probes from
// probeResults, and returns playResult from every file or tone play.
class RecordingAudio final : public AudioBackend {
  public:
    uint32_t ProbeFile(const std::string& path) override {
        calls.push_back("probe " + path);
        const auto known = probeResults.find(path);
        // A path not in the map probes as 0, so any file opens unless a test lists it.
        return known == probeResults.end() ? 0 : known->second;
    }
    uint32_t PlayFile(const std::string& path) override {
        calls.push_back("file " + path);
        return playResult;
    }
    uint32_t PlayTone(int32_t frequency, int32_t milliseconds) override {
        calls.push_back("tone " + std::to_string(frequency) + " " + std::to_string(milliseconds));
        return playResult;
    }
    void Pause(int32_t milliseconds) override {
        calls.push_back("pause " + std::to_string(milliseconds));
    }

    std::vector<std::string> calls;
    std::map<std::string, uint32_t> probeResults;
    // Shared by PlayFile and PlayTone, so one setting makes both fail.
    uint32_t playResult = 0;
};

class Mci : public ::testing::Test {
  protected:
    // Routes every mci, beep and sleep call in the test to the recorder.
    void SetUp() override { SetAudioBackend(&audio); }
    void TearDown() override {
        // Closing all devices first keeps aliases from one test from causing duplicate-alias
        // failures in the next. Unsetting the backend afterwards stops the interpreter from using
        // this fixture's recorder once it is destroyed.
        mciSendString("close all");
        SetAudioBackend(nullptr);
    }
    RecordingAudio audio;
};

using Calls = std::vector<std::string>;

TEST_F(Mci, OpensPlaysAndClosesAFileWhosePathHasBlanks) {
    const std::string path = "/home/mira/My Sounds/new message.wav";
    EXPECT_EQ(mciSendString("open " + path + " alias VostelSnd wait"), 0u);
    EXPECT_EQ(mciSendString("play VostelSnd wait"), 0u);
    EXPECT_EQ(mciSendString("close VostelSnd wait"), 0u);
    // Open only probes the file and play sends it to the output; close makes no call to the output
    // at all.
    EXPECT_EQ(audio.calls, (Calls{"probe " + path, "file " + path}));
    // The alias is free again once closed.
    EXPECT_EQ(mciSendString("play VostelSnd wait"), MCIERR_INVALID_DEVICE_NAME);
}

// Each form must yield the same probe and play of its file name: quotes are stripped, keywords
// match in any case and runs of blanks are skipped. A word alias inside a path such as "/tmp/alias
// dir/x.wav" stays part of the name.
TEST_F(Mci, ReadsTheFileNameOfEachForm) {
    struct Case {
        const char* command;
        const char* file;
    };
    const Case cases[] = {
        {"open /tmp/ding.wav alias Snd wait", "/tmp/ding.wav"},
        {"open \"/tmp/a b/ding.wav\" alias Snd wait", "/tmp/a b/ding.wav"},
        {"OPEN /tmp/x.wav ALIAS Snd WAIT", "/tmp/x.wav"},
        {"open /tmp/alias dir/x.wav alias Snd", "/tmp/alias dir/x.wav"},
        {"  open   /tmp/y.wav   alias   Snd   wait  ", "/tmp/y.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        audio.calls.clear();
        ASSERT_EQ(mciSendString(c.command), 0u);
        // The alias ignores case as well.
        EXPECT_EQ(mciSendString("play snd"), 0u);
        EXPECT_EQ(mciSendString("close SND"), 0u);
        EXPECT_EQ(audio.calls,
                  (Calls{std::string("probe ") + c.file, std::string("file ") + c.file}));
    }
}

TEST_F(Mci, ADeviceOpenedWithoutAliasIsNamedByItsFile) {
    EXPECT_EQ(mciSendString("open /tmp/ding.wav wait"), 0u);
    EXPECT_EQ(mciSendString("play /tmp/ding.wav wait"), 0u);
    EXPECT_EQ(mciSendString("close /tmp/ding.wav"), 0u);
    // Without an alias the path itself serves as the device name for play and close.
    EXPECT_EQ(audio.calls.back(), "file /tmp/ding.wav");
}

TEST_F(Mci, ReportsEachFailureWithItsCode) {
    audio.probeResults["/missing.wav"] = MCIERR_FILE_NOT_FOUND;
    audio.probeResults["/notes.txt"] = MCIERR_INVALID_FILE;
    struct Case {
        const char* command;
        uint32_t code;
    };
    // None of these opens succeeds, so no device is open at any row; play and close of VostelSnd
    // therefore find nothing.
    const Case cases[] = {
        {"open /missing.wav alias VostelSnd wait", MCIERR_FILE_NOT_FOUND},
        {"open /notes.txt alias VostelSnd wait", MCIERR_INVALID_FILE},
        // An empty file name, as an empty sound setting gives.
        {"open  alias VostelSnd wait", MCIERR_MISSING_DEVICE_NAME},
        {"open \"\" alias VostelSnd wait", MCIERR_MISSING_DEVICE_NAME},
        {"play VostelSnd wait", MCIERR_INVALID_DEVICE_NAME},
        {"close VostelSnd wait", MCIERR_INVALID_DEVICE_NAME},
        {"play", MCIERR_MISSING_DEVICE_NAME},
        {"open /x.wav alias Snd shareable", MCIERR_UNRECOGNIZED_KEYWORD},
        {"seek VostelSnd to start", MCIERR_UNRECOGNIZED_COMMAND},
        {"", MCIERR_MISSING_COMMAND_STRING},
        {"   ", MCIERR_MISSING_COMMAND_STRING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(mciSendString(c.command), c.code);
    }
    // Nothing failed far enough to reach the output.
    for (const std::string& call : audio.calls) EXPECT_NE(call.rfind("file ", 0), 0u) << call;
}

TEST_F(Mci, AnAliasInUseCannotBeOpenedAgain) {
    EXPECT_EQ(mciSendString("open /a.wav alias VostelSnd wait"), 0u);
    // Aliases ignore case, so vostelsnd clashes with VostelSnd; the first device keeps the alias,
    // as the later play shows.
    EXPECT_EQ(mciSendString("open /b.wav alias vostelsnd wait"), MCIERR_DUPLICATE_ALIAS);
    EXPECT_EQ(mciSendString("play VostelSnd wait"), 0u);
    EXPECT_EQ(audio.calls.back(), "file /a.wav");
}

TEST_F(Mci, PlayPassesOnTheOutputsFailure) {
    audio.playResult = MCIERR_HARDWARE;
    ASSERT_EQ(mciSendString("open /a.wav alias VostelSnd wait"), 0u);
    EXPECT_EQ(mciSendString("play VostelSnd wait"), MCIERR_HARDWARE);
    // The device stays open until closed, also after a failed play.
    EXPECT_EQ(mciSendString("close VostelSnd wait"), 0u);
}

TEST_F(Mci, CloseAllClosesEveryDevice) {
    ASSERT_EQ(mciSendString("open /a.wav alias One"), 0u);
    ASSERT_EQ(mciSendString("open /b.wav alias Two"), 0u);
    // The trailing wait is accepted together with all, and both aliases are freed.
    EXPECT_EQ(mciSendString("close all wait"), 0u);
    EXPECT_EQ(mciSendString("play One"), MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(mciSendString("play Two"), MCIERR_INVALID_DEVICE_NAME);
}

TEST(MciErrorText, EveryCodeTheCommandsGiveHasItsOwnText) {
    // Every code the interpreter returns must map to a distinct text longer than 10 characters
    // that fits in 128 characters plus its terminator.
    const uint32_t codes[] = {
        MCIERR_UNRECOGNIZED_KEYWORD, MCIERR_UNRECOGNIZED_COMMAND,   MCIERR_HARDWARE,
        MCIERR_INVALID_DEVICE_NAME,  MCIERR_MISSING_COMMAND_STRING, MCIERR_FILE_NOT_FOUND,
        MCIERR_DUPLICATE_ALIAS,      MCIERR_MISSING_DEVICE_NAME,    MCIERR_INVALID_FILE};
    std::vector<std::string> texts;
    for (uint32_t code : codes) {
        SCOPED_TRACE(code);
        char buffer[129];
        ASSERT_TRUE(mciGetErrorString(code, buffer, sizeof buffer));
        const std::string text = buffer;
        EXPECT_GT(text.size(), 10u);
        EXPECT_LT(text.size(), 129u);
        for (const std::string& other : texts) EXPECT_NE(text, other);
        texts.push_back(text);
    }
    char buffer[129];
    ASSERT_TRUE(mciGetErrorString(MCIERR_INVALID_DEVICE_NAME, buffer, sizeof buffer));
    EXPECT_NE(std::string(buffer).find("not open"), std::string::npos);
    ASSERT_TRUE(mciGetErrorString(MCIERR_FILE_NOT_FOUND, buffer, sizeof buffer));
    EXPECT_NE(std::string(buffer).find("cannot be found"), std::string::npos);
    ASSERT_TRUE(mciGetErrorString(MCIERR_HARDWARE, buffer, sizeof buffer));
    EXPECT_NE(std::string(buffer).find("sound server"), std::string::npos);
}

TEST(MciErrorText, CutsTheTextToTheBufferAndRejectsUnknownCodes) {
    char full[129];
    ASSERT_TRUE(mciGetErrorString(MCIERR_FILE_NOT_FOUND, full, sizeof full));
    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_TRUE(mciGetErrorString(MCIERR_FILE_NOT_FOUND, small, sizeof small));
    // With 8 bytes the text is cut to its first 7 characters and still terminated.
    EXPECT_EQ(std::string(small), std::string(full, 7));

    char buffer[16] = "previous";
    // An unknown code, 0 included, returns false and leaves an empty string rather than the old
    // buffer contents.
    EXPECT_FALSE(mciGetErrorString(0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(mciGetErrorString(9999, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    // A zero size or a null buffer is refused with false.
    EXPECT_FALSE(mciGetErrorString(MCIERR_HARDWARE, buffer, 0));
    EXPECT_FALSE(mciGetErrorString(MCIERR_HARDWARE, nullptr, 16));
}

TEST_F(Mci, BeepSoundsOnlyFrequenciesTheSystemBeepAccepts) {
    struct Case {
        int32_t frequency;
        int32_t milliseconds;
        bool result;
        const char* call;  // null: nothing reaches the output
    };
    // Frequencies from 37 to 32767 Hz reach the output; outside that range Beep returns false and
    // plays nothing. A duration of zero or below returns true without any call.
    const Case cases[] = {
        {440, 200, true, "tone 440 200"},   {37, 10, true, "tone 37 10"},
        {32767, 10, true, "tone 32767 10"}, {36, 200, false, nullptr},
        {0, 200, false, nullptr},           {-440, 200, false, nullptr},
        {32768, 200, false, nullptr},       {440, 0, true, nullptr},
        {440, -200, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frequency) + " Hz " + std::to_string(c.milliseconds) + " ms");
        audio.calls.clear();
        EXPECT_EQ(Beep(c.frequency, c.milliseconds), c.result);
        // Comparing whole call lists also checks that nothing else, such as a pause, reached the
        // output.
        EXPECT_EQ(audio.calls, c.call ? Calls{c.call} : Calls{});
    }
    audio.playResult = MCIERR_HARDWARE;
    // A failing output makes Beep return false even for an accepted frequency.
    EXPECT_FALSE(Beep(440, 100));
}

TEST_F(Mci, SleepWaitsOnlyForPositiveTimes) {
    Sleep(100);
    Sleep(0);
    Sleep(-100);
    // Only the positive time becomes a pause; zero and negative times make no call.
    EXPECT_EQ(audio.calls, Calls{"pause 100"});
}

}  // namespace
