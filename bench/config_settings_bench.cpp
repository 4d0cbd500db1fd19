// The settings file at hostile sizes: many host keys, and a large section that the
// program does not read. Times the start's ReadSettings and a close's WriteSettings
// that changes nothing (every key already holds its value), and a close after the
// window has moved (four keys change).
//
// Arguments: number of host keys, megabytes of foreign keys.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/ProgramState.h"
#include "config/Settings.h"

namespace {

namespace fs = std::filesystem;

std::string MakeDir() {
    std::string pattern = (fs::temp_directory_path() / "vostel_settings_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern + "/";
}

// A file as a close writes it, with hosts host keys, and a foreign section of about
// foreignMb megabytes before it.
std::string SettingsText(int64_t hosts, int64_t foreignMb) {
    std::string text;
    if (foreignMb > 0) {
        text += "[Foreign]\n";
        for (int64_t i = 0; text.size() < static_cast<size_t>(foreignMb) << 20; ++i) {
            text += "Entry" + std::to_string(i) + "=some value that nobody reads here " +
                    std::to_string(i * 7919) + "\n";
        }
        text += "\n";
    }
    text +=
        "[Main]\nx=10\ny=20\ncx=500\ncy=300\nUserName=User\nUserName2=\nUserInfo=\n\n"
        "[Hosts]\nHosts=" +
        std::to_string(hosts) + "\n";
    for (int64_t i = 0; i < hosts; ++i) {
        text += "Host" + std::to_string(i) + "=10." + std::to_string(i / 65536 % 256) + "." +
                std::to_string(i / 256 % 256) + "." + std::to_string(i % 256) + "\n";
    }
    text +=
        "\n[Settings]\nStatus=0\nIntervalBroadcast=0\nClearInput=1\nOnTop=0\n"
        "ShowScrollBar=1\nInsertTime=0\nPopUp=0\nEnableLog=0\nLogFile=/tmp/vostel.log\n"
        "EnableMonitor=0\nConfirmQuit=0\nEverlasting=0\nEscMinimizeKey=0\n\n"
        "[Sound]\nPlaySound=0\nPlayMessage=0\nPlayFile=\nBeepFreq=\nBeepTime=\n\n"
        "[Colours]\nDialogFG=0\nDialogBG=cccccc\nUsersFG=0\nUsersBG=ffffff\nMessagesFG=0\n"
        "MessagesBG=ffffff\nMessageFG=0\nMessageBG=ffffff\n\n"
        "[Fonts]\nFacename=WarpSans\nPointSize=9\n";
    return text;
}

struct SettingsFile {
    SettingsFile(int64_t hosts, int64_t foreignMb) : Dir(MakeDir()), Path(Dir + "vostel.ini") {
        std::ofstream(Path, std::ios::binary) << SettingsText(hosts, foreignMb);
        Bytes = static_cast<double>(fs::file_size(Path));
        // As at a start, the file was last written some time ago: a file changed within
        // the last few milliseconds is read afresh at every key.
        usleep(100000);
    }
    ~SettingsFile() { fs::remove_all(Dir); }
    void Start() const {
        InitState();
        State.ExeDir = Dir;
        ReadSettings();
    }
    std::string Dir;
    std::string Path;
    double Bytes = 0;
};

void BM_ReadSettings(benchmark::State& state) {
    const SettingsFile file(state.range(0), state.range(1));
    for (auto _ : state) {
        file.Start();
        state.PauseTiming();
        if (State.HostList->GetCount() != state.range(0)) state.SkipWithError("hosts lost");
        FreeState();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = file.Bytes / (1 << 20);
}

void BM_WriteSettingsUnchanged(benchmark::State& state) {
    const SettingsFile file(state.range(0), state.range(1));
    file.Start();
    const std::string before =
        std::to_string(fs::last_write_time(file.Path).time_since_epoch().count());
    for (auto _ : state) WriteSettings({State.x, State.y, State.cx, State.cy});
    if (std::to_string(fs::last_write_time(file.Path).time_since_epoch().count()) != before) {
        state.SkipWithError("the file was written");
    }
    FreeState();
    state.counters["file_MB"] = file.Bytes / (1 << 20);
}

// The window moved and was resized: x, y, cx and cy change, every other key holds
// its value.
void BM_WriteSettingsMoved(benchmark::State& state) {
    const SettingsFile file(state.range(0), state.range(1));
    file.Start();
    int32_t shift = 0;
    for (auto _ : state) {
        ++shift;
        WriteSettings({State.x + shift, State.y + shift, State.cx + shift, State.cy + shift});
    }
    FreeState();
    state.counters["file_MB"] = file.Bytes / (1 << 20);
}

#define SETTINGS_SIZES                  \
    ->Args({20000, 0})                  \
        ->Args({100, 20})               \
        ->Args({20000, 20})             \
        ->Unit(benchmark::kMillisecond) \
        ->UseRealTime()
BENCHMARK(BM_ReadSettings) SETTINGS_SIZES;
BENCHMARK(BM_WriteSettingsUnchanged) SETTINGS_SIZES;
BENCHMARK(BM_WriteSettingsMoved) SETTINGS_SIZES;

}  // namespace

BENCHMARK_MAIN();
