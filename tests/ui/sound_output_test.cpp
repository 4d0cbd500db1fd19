// The alerts on a real sound server: a PulseAudio server of the test's own with a
// null sink, whose monitor is recorded while the program plays its beep sequence
// and a WAV file. The recording must hold the beeps at their frequencies for their
// durations with the pause between them, and the file's two tones in order. With
// the server gone, the file gives the MCI error line and nothing hangs.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "platform/Audio.h"
#include "support/FormControls.h"
#include "support/ProgramFixture.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"
#include "ui/core/Alerts.h"

namespace {

constexpr int kRate = 48000;
constexpr int kWindow = kRate / 100;  // 10 ms
const double kProbes[] = {440, 880, 1200, 1800};

// The amplitude of one frequency in a stretch of samples (Goertzel).
double Amplitude(const float* x, int n, double frequency) {
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / kRate);
    double s1 = 0;
    double s2 = 0;
    for (int i = 0; i < n; ++i) {
        const double s0 = x[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / n;
}

struct Run {
    int label;  // a frequency of kProbes, or 0 for silence
    int windows;
};

// The recording cut into 10 ms windows, each named by its strongest probe
// frequency, and joined into runs of equal names.
std::vector<Run> Runs(const std::vector<float>& samples) {
    std::vector<Run> runs;
    for (size_t start = 0; start + kWindow <= samples.size(); start += kWindow) {
        const float* x = samples.data() + start;
        double energy = 0;
        for (int i = 0; i < kWindow; ++i) energy += double{x[i]} * x[i];
        const double rms = std::sqrt(energy / kWindow);
        int label = 0;
        if (rms >= 0.02) {
            double best = 0;
            for (double probe : kProbes) {
                const double amplitude = Amplitude(x, kWindow, probe);
                if (amplitude > best) {
                    best = amplitude;
                    label = static_cast<int>(probe);
                }
            }
            // A window where no probe dominates (the edge of a sound, the change
            // between two tones) is left out; a wrong sound then shows as a run
            // that is missing or too short. Sounds are measured to within a window
            // at each end.
            if (best < 0.5 * rms * std::numbers::sqrt2) continue;
        }
        if (!runs.empty() && runs.back().label == label) {
            ++runs.back().windows;
        } else {
            runs.push_back({label, 1});
        }
    }
    return runs;
}

QString Describe(const std::vector<Run>& runs) {
    QStringList parts;
    for (const Run& run : runs)
        parts << QStringLiteral("%1x%2").arg(run.label).arg(run.windows * 10);
    return parts.join(QLatin1Char(' '));
}

void Put(QByteArray& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A 16-bit stereo WAV at 44.1 kHz: 150 ms at 1200 Hz, then 150 ms at 1800 Hz.
QByteArray TwoToneWav() {
    constexpr int rate = 44100;
    QByteArray data;
    for (int i = 0; i < rate * 3 / 10; ++i) {
        const double frequency = i < rate * 15 / 100 ? 1200 : 1800;
        const auto sample = static_cast<int16_t>(
            std::lround(13000 * std::sin(2 * std::numbers::pi * frequency * i / rate)));
        Put(data, static_cast<uint16_t>(sample), 2);
        Put(data, static_cast<uint16_t>(sample), 2);
    }
    QByteArray wav("RIFF");
    Put(wav, 36 + static_cast<uint32_t>(data.size()), 4);
    wav.append("WAVEfmt ");
    Put(wav, 16, 4);
    Put(wav, 1, 2);
    Put(wav, 2, 2);
    Put(wav, rate, 4);
    Put(wav, rate * 4, 4);
    Put(wav, 4, 2);
    Put(wav, 16, 2);
    wav.append("data");
    Put(wav, static_cast<uint32_t>(data.size()), 4);
    return wav + data;
}

}  // namespace

class SoundOutputTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;
    QProcess server_;
    QProcess recorder_;

    QString Path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        QVERIFY2(!pulseaudio.isEmpty(), "pulseaudio is needed (package pulseaudio)");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty(),
                 "parec is needed (package pulseaudio-utils)");
        QDir().mkpath(Path(QStringLiteral("runtime")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), dir_.path());
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), Path(QStringLiteral("runtime")));
        server_.setProcessEnvironment(environment);
        server_.setStandardErrorFile(Path(QStringLiteral("pulseaudio.log")));
        // As root too (CI): no configuration files, only a null sink and the socket.
        server_.start(
            pulseaudio,
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
             QStringLiteral("--system=false"), QStringLiteral("--exit-idle-time=-1"),
             QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
             QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
             QStringLiteral("module-null-sink sink_name=vostel_null rate=48000 channels=1"),
             QStringLiteral("-L"),
             QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") +
                 Path(QStringLiteral("native"))});
        QVERIFY(server_.waitForStarted());
        qputenv("PULSE_SERVER", ("unix:" + Path(QStringLiteral("native"))).toLocal8Bit());
        QTRY_VERIFY_WITH_TIMEOUT(SoundServerReachable(500), 15000);

        recorder_.setStandardOutputFile(Path(QStringLiteral("monitor.raw")));
        recorder_.start(QStringLiteral("parec"),
                        {QStringLiteral("--device=vostel_null.monitor"),
                         QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                         QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
        QVERIFY(recorder_.waitForStarted());
        // Recording is under way once the monitor's silence arrives.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo(Path(QStringLiteral("monitor.raw"))).size() > kRate * 4 / 5, 15000);
    }

    void cleanupTestCase() {
        for (QProcess* process : {&recorder_, &server_}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) process->kill();
            }
        }
    }

    void beepsAndFileReachTheOutput() {
        ProgramFixture program;
        TMainForm& form = program.Form();
        const int linesBefore = Memo1(form)->LineCount();

        State.PlaySound = 2;
        State.BeepFreqList->Clear();
        State.BeepTimeList->Clear();
        for (int f : {440, 0, 880}) State.BeepFreqList->Append(NewShort(static_cast<int16_t>(f)));
        for (int t : {20, 10, 20}) State.BeepTimeList->Append(NewShort(static_cast<int16_t>(t)));
        PlayAlert(form);
        QTest::qWait(300);

        const QString wav = Path(QStringLiteral("alert sounds/two tones.wav"));
        QDir().mkpath(QFileInfo(wav).path());
        QFile file(wav);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TwoToneWav());
        file.close();
        State.PlaySound = 1;
        State.PlayFile = wav.toStdString();
        PlayAlert(form);
        QTest::qWait(300);
        QCOMPARE(Memo1(form)->LineCount(), linesBefore);

        recorder_.terminate();
        QVERIFY(recorder_.waitForFinished(5000));
        QFile raw(Path(QStringLiteral("monitor.raw")));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        std::vector<float> samples(static_cast<size_t>(bytes.size()) / sizeof(float));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));

        std::vector<Run> runs = Runs(samples);
        const QString seen = Describe(runs);
        // Silence around and between the sounds goes; what is left are the sounds in order.
        std::vector<Run> sounds;
        std::vector<int> gaps;
        int silence = 0;
        for (const Run& run : runs) {
            if (run.label == 0) {
                silence += run.windows;
                continue;
            }
            if (!sounds.empty()) gaps.push_back(silence);
            silence = 0;
            sounds.push_back(run);
        }
        QVERIFY2(sounds.size() == 4, qPrintable(seen));
        const int expected[][2] = {{440, 20}, {880, 20}, {1200, 15}, {1800, 15}};
        for (size_t i = 0; i < 4; ++i) {
            QVERIFY2(sounds[i].label == expected[i][0], qPrintable(seen));
            // Durations to within three windows (30 ms).
            QVERIFY2(std::abs(sounds[i].windows - expected[i][1]) <= 3, qPrintable(seen));
        }
        // The pause between the beeps: at least its 100 ms, plus no more than the
        // time a new stream takes to start.
        QVERIFY2(gaps[0] >= 9 && gaps[0] <= 25, qPrintable(seen));
        // The file's two tones follow each other without a gap.
        QVERIFY2(gaps[2] == 0, qPrintable(seen));
        qInfo("recorded: %s", qPrintable(seen));
    }

    void withoutAServerTheFileGivesAnErrorLine() {
        server_.terminate();
        QVERIFY(server_.waitForFinished(5000));
        ProgramFixture program;
        TMainForm& form = program.Form();
        const QString wav = Path(QStringLiteral("alert sounds/two tones.wav"));
        QVERIFY(QFileInfo::exists(wav));
        State.PlaySound = 1;
        State.PlayFile = wav.toStdString();
        PlayAlert(form);
        QCOMPARE(Memo1(form)->LineCount(), 2);
        QVERIFY2(Memo1(form)->Line(0).contains(QStringLiteral("MCI error (262): ")),
                 qPrintable(Memo1(form)->Line(0)));
        // Beeps report nothing and return.
        State.PlaySound = 2;
        State.BeepFreqList->Append(NewShort(440));
        State.BeepTimeList->Append(NewShort(10));
        PlayAlert(form);
        QCOMPARE(Memo1(form)->LineCount(), 2);
    }
};

QTEST_MAIN(SoundOutputTest)
#include "sound_output_test.moc"
