// The alerts after an incoming message: which message kinds bring the program
// forward and sound, the beep sequence, the sound file through the MCI commands
// with its error line, and the three failures of the foreground permission. Sounds
// go to a recorder.
#include "ui/core/Alerts.h"

#include <QApplication>
#include <QtTest>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "platform/Audio.h"
#include "platform/Foreground.h"
#include "platform/Mci.h"
#include "support/FormControls.h"
#include "support/ProgramFixture.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"
#include "ui/TrayIcon.h"

namespace {

// Records every sound and pause instead of playing it; notes whether the main
// window was on show when each one started.
class RecordingAudio final : public AudioBackend {
  public:
    // Reports the not-found code only for the path held in missing and success for any other path,
    // so a test picks which file is absent without touching the file system.
    uint32_t ProbeFile(const std::string& path) override {
        return missing == path ? MCIERR_FILE_NOT_FOUND : 0;
    }
    // Records the file and returns playResult, so a test can make the play itself fail after the
    // probe has passed.
    uint32_t PlayFile(const std::string& path) override {
        Record("file " + path);
        return playResult;
    }
    // Tones and pauses are kept as text with their numbers, so the expected sequences in the tests
    // are plain string lists such as "tone 440 200".
    uint32_t PlayTone(int32_t frequency, int32_t milliseconds) override {
        Record("tone " + std::to_string(frequency) + " " + std::to_string(milliseconds));
        return playResult;
    }
    void Pause(int32_t milliseconds) override { Record("pause " + std::to_string(milliseconds)); }

    // Each call appends to calls and, at the same index, to windowShownAtSound whether the main
    // form existed and was visible at that moment, so the two vectors stay the same length.
    void Record(const std::string& call) {
        calls.push_back(call);
        const TMainForm* form = MainFormWindow();
        windowShownAtSound.push_back(form != nullptr && form->isVisible());
    }

    std::vector<std::string> calls;
    std::vector<bool> windowShownAtSound;
    // The one path that ProbeFile reports as not found.
    std::string missing;
    // Code returned by every play of a file or tone; zero means the play succeeded.
    uint32_t playResult = 0;
};

using Calls = std::vector<std::string>;

// Replaces the list's contents with the given numbers in order, each cast to a signed 16-bit value
// as the program stores them.
void SetList(GrowList<int16_t>& list, std::initializer_list<int> values) {
    list.Clear();
    for (int value : values) list.Append(NewShort(static_cast<int16_t>(value)));
}

// Asks the MCI layer for the text of the code, so the expected error line is built from the same
// source the program uses instead of being written out.
std::string ErrorText(uint32_t code) {
    char text[129];
    mciGetErrorString(code, text, sizeof text);
    return text;
}

// The lines the pane gained above the banner, newest first.
QStringList NewLines(const TMainForm& form) {
    // The loop stops one short of the line count and leaves out the bottom line; a pane that holds
    // only that line gives an empty list.
    QStringList lines;
    for (int i = 0; i + 1 < Memo1(form)->LineCount(); ++i) lines << Memo1(form)->Line(i);
    return lines;
}

}  // namespace

class AlertsTest : public QObject {
    Q_OBJECT

  private:
    RecordingAudio* audio_ = nullptr;

  private slots:
    // A fresh recorder for each test function, installed before the fixture builds the program, so
    // every sound of the test goes to it.
    void init() {
        audio_ = new RecordingAudio;
        SetAudioBackend(audio_);
    }
    void cleanup() {
        // The backend is detached before the recorder is deleted, and the forced foreground
        // failure is reset, so a later test gets the permission granted.
        SetAudioBackend(nullptr);
        delete audio_;
        audio_ = nullptr;
        SetForegroundFailureForTesting(ForegroundFailure::None);
    }

    // Each of popUp and playMessage picks the kind of message it reacts to: 1 for a message to the
    // selected users (UM_USER_TO_MSG), 2 for one to all (UM_USER_MSG), 0 for none. Any nonzero
    // status silences both, a playSound of 0 silences the sound, and an identity reply alerts for
    // no setting.
    void alertsByKindAndStatus_data() {
        QTest::addColumn<int>("popUp");
        QTest::addColumn<int>("playMessage");
        QTest::addColumn<int>("playSound");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("message");
        QTest::addColumn<bool>("popsUp");
        QTest::addColumn<bool>("sounds");
        // Pop-up and sound each name one kind of message.
        QTest::newRow("popup 1, to selected")
            << 1 << 0 << 2 << 0 << UM_USER_TO_MSG << true << false;
        QTest::newRow("popup 1, to all") << 1 << 0 << 2 << 0 << UM_USER_MSG << false << false;
        QTest::newRow("popup 2, to all") << 2 << 0 << 2 << 0 << UM_USER_MSG << true << false;
        QTest::newRow("popup 2, to selected")
            << 2 << 0 << 2 << 0 << UM_USER_TO_MSG << false << false;
        QTest::newRow("sound 1, to selected")
            << 0 << 1 << 2 << 0 << UM_USER_TO_MSG << false << true;
        QTest::newRow("sound 1, to all") << 0 << 1 << 2 << 0 << UM_USER_MSG << false << false;
        QTest::newRow("sound 2, to all") << 0 << 2 << 2 << 0 << UM_USER_MSG << false << true;
        QTest::newRow("sound 2, to selected")
            << 0 << 2 << 2 << 0 << UM_USER_TO_MSG << false << false;
        QTest::newRow("sound 2 but no sound chosen")
            << 0 << 2 << 0 << 0 << UM_USER_MSG << false << false;
        QTest::newRow("both, to all") << 2 << 2 << 2 << 0 << UM_USER_MSG << true << true;
        QTest::newRow("both, away") << 2 << 2 << 2 << 1 << UM_USER_MSG << false << false;
        QTest::newRow("both, dnd") << 1 << 1 << 2 << 2 << UM_USER_TO_MSG << false << false;
        QTest::newRow("nothing chosen") << 0 << 0 << 2 << 0 << UM_USER_MSG << false << false;
        QTest::newRow("identity reply") << 1 << 1 << 2 << 0 << UM_USER_ID << false << false;
    }

    // Runs the two steps that follow an incoming message, in the same order, and checks only what
    // they leave behind: the window's visibility, the recorded sounds and that no box was shown.
    void alertsByKindAndStatus() {
        QFETCH(int, popUp);
        QFETCH(int, playMessage);
        QFETCH(int, playSound);
        QFETCH(int, status);
        QFETCH(int, message);
        QFETCH(bool, popsUp);
        QFETCH(bool, sounds);
        ProgramFixture program;
        TMainForm& form = program.Form();
        State.PopUp = static_cast<int16_t>(popUp);
        State.PlayMessage = static_cast<int16_t>(playMessage);
        State.PlaySound = static_cast<int16_t>(playSound);
        State.Status = static_cast<int16_t>(status);
        // One beep of 440 Hz with a time of 20, which plays as "tone 440 200": the stored time is
        // multiplied by ten.
        SetList(*State.BeepFreqList, {440});
        SetList(*State.BeepTimeList, {20});
        // The window is out of sight, as when the program lives in the tray.
        QVERIFY(form.isHidden());
        PopupStep(form, message);
        SoundStep(form, message);
        QCOMPARE(form.isVisible(), popsUp);
        QCOMPARE(audio_->calls, sounds ? Calls{"tone 440 200"} : Calls{});
        QVERIFY(program.boxes.shown.empty());
        // Focus arrives from the window system later, so the check retries until the form's window
        // holds it.
        if (popsUp) QTRY_COMPARE(QGuiApplication::focusWindow(), form.windowHandle());
    }

    void bothAlertsBringTheWindowForwardBeforeTheSound() {
        ProgramFixture program;
        TMainForm& form = program.Form();
        State.PopUp = 2;
        State.PlayMessage = 2;
        State.PlaySound = 2;
        SetList(*State.BeepFreqList, {440, 880});
        SetList(*State.BeepTimeList, {5, 5});
        PopupStep(form, UM_USER_MSG);
        SoundStep(form, UM_USER_MSG);
        // Both beeps were recorded while the window was already visible, so the pop-up step had
        // shown it before the sound step began.
        QCOMPARE(audio_->windowShownAtSound, (std::vector<bool>{true, true}));
    }

    // Frequencies and times pair up by position and each time is multiplied by ten; a frequency of
    // 0 is a pause of that time. So "tone, pause, tone" gives 440 for 200, a pause of 100, then
    // 880 for 200, and durations beyond the last frequency are ignored.
    void beepSequences_data() {
        QTest::addColumn<QList<int>>("frequencies");
        QTest::addColumn<QList<int>>("durations");
        QTest::addColumn<QStringList>("sounds");
        QTest::newRow("tone, pause, tone")
            << QList<int>{440, 0, 880} << QList<int>{20, 10, 20}
            << QStringList{"tone 440 200", "pause 100", "tone 880 200"};
        QTest::newRow("no beeps") << QList<int>{} << QList<int>{20} << QStringList{};
        QTest::newRow("more durations than beeps")
            << QList<int>{660} << QList<int>{15, 30, 40} << QStringList{"tone 660 150"};
        // A frequency without a duration is skipped.
        QTest::newRow("more beeps than durations")
            << QList<int>{440, 880, 660} << QList<int>{20} << QStringList{"tone 440 200"};
        QTest::newRow("no durations at all") << QList<int>{440} << QList<int>{} << QStringList{};
        // Numbers are read as signed 16-bit values: a negative time sounds nothing
        // and does not wait, and the system beep refuses frequencies below 37 Hz.
        QTest::newRow("negative time and pause")
            << QList<int>{440, 0, 550} << QList<int>{-20, -10, 10} << QStringList{"tone 550 100"};
        // Of 20, -440 and 32767 only the last is accepted, so only it sounds, for 1 times ten, 10
        // ms.
        QTest::newRow("frequency out of range")
            << QList<int>{20, -440, 32767} << QList<int>{10, 10, 1} << QStringList{"tone 32767 10"};
        // The longest time, 32767, gives 327670, a number that no longer fits the 16 bits the
        // times are stored in.
        QTest::newRow("longest duration")
            << QList<int>{1000} << QList<int>{32767} << QStringList{"tone 1000 327670"};
    }

    void beepSequences() {
        QFETCH(QList<int>, frequencies);
        QFETCH(QList<int>, durations);
        QFETCH(QStringList, sounds);
        ProgramFixture program;
        State.PlaySound = 2;
        State.BeepFreqList->Clear();
        State.BeepTimeList->Clear();
        for (int f : frequencies) State.BeepFreqList->Append(NewShort(static_cast<int16_t>(f)));
        for (int t : durations) State.BeepTimeList->Append(NewShort(static_cast<int16_t>(t)));
        const int linesBefore = Memo1(program.Form())->LineCount();
        // With PlaySound at 2 the alert plays the beep lists rather than a file.
        PlayAlert(program.Form());
        QStringList played;
        for (const std::string& call : audio_->calls) played << QString::fromStdString(call);
        QCOMPARE(played, sounds);
        // Beeps report nothing.
        QCOMPARE(Memo1(program.Form())->LineCount(), linesBefore);
    }

    void soundFileGoesThroughTheMciCommands_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("plain path") << QStringLiteral("/usr/share/sounds/ding.wav");
        QTest::newRow("path with blanks") << QStringLiteral("/home/mira/My Sounds/new message.wav");
    }

    void soundFileGoesThroughTheMciCommands() {
        QFETCH(QString, file);
        ProgramFixture program;
        State.PlaySound = 1;
        State.PlayFile = file.toStdString();
        const int linesBefore = Memo1(program.Form())->LineCount();
        PlayAlert(program.Form());
        // The device is closed again, so the next alert opens it anew.
        PlayAlert(program.Form());
        // Both alerts reached PlayFile with the path unchanged, blanks included, and neither added
        // a line to the pane.
        QCOMPARE(audio_->calls, (Calls{"file " + State.PlayFile, "file " + State.PlayFile}));
        QCOMPARE(Memo1(program.Form())->LineCount(), linesBefore);
        // Playing the alias after both alerts fails with an invalid device name, showing the alert
        // closes the device it opened.
        QCOMPARE(mciSendString("play VostelSnd wait"), MCIERR_INVALID_DEVICE_NAME);
    }

    void failedPlaysShowOneMciErrorLine_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<uint>("playResult");
        QTest::addColumn<uint>("code");
        // An empty path, a missing file and an over-long path all end with the same code before
        // any play; the third row lets the probe pass and makes the play return its own code,
        // which the line then reports.
        QTest::newRow("empty PlayFile") << QString() << 0u << 263u;
        QTest::newRow("missing file") << QStringLiteral("/nowhere/ding.wav") << 0u << 263u;
        QTest::newRow("no sound server") << QStringLiteral("/tmp/ding.wav") << 262u << 262u;
        // A path too long for the command buffer is never opened.
        QTest::newRow("path beyond the buffer")
            << QStringLiteral("/tmp/") + QString(600, QLatin1Char('x')) << 0u << 263u;
    }

    void failedPlaysShowOneMciErrorLine() {
        QFETCH(QString, file);
        QFETCH(uint, playResult);
        QFETCH(uint, code);
        ProgramFixture program;
        TMainForm& form = program.Form();
        State.PlaySound = 1;
        State.PlayMessage = 2;
        State.PlayFile = file.toStdString();
        audio_->missing = "/nowhere/ding.wav";
        audio_->playResult = playResult;
        // The expected tail of each line: the numeric code in parentheses, then the error text for
        // that code.
        const QString expected = QStringLiteral("MCI error (%1): %2")
                                     .arg(code)
                                     .arg(QString::fromStdString(ErrorText(code)));
        // One line for every alerted message; the program goes on normally.
        SoundStep(form, UM_USER_MSG);
        SoundStep(form, UM_USER_MSG);
        const QStringList lines = NewLines(form);
        // Two steps give exactly two lines, one per alerted message, each ending with the error
        // and naming the program.
        QCOMPARE(lines.size(), 2);
        for (const QString& line : lines) {
            QVERIFY2(line.endsWith(expected), qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral("Vostel")), qPrintable(line));
        }
        QCOMPARE(mciSendString("play VostelSnd wait"), MCIERR_INVALID_DEVICE_NAME);
    }

    void foregroundFailuresShowTheirBoxAndStillComeForward_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        // Each forced failure stands for one step of getting the permission; None grants it and
        // shows no box.
        QTest::newRow("granted") << int(ForegroundFailure::None) << QString();
        QTest::newRow("library") << int(ForegroundFailure::LoadModule)
                                 << QStringLiteral("LoadModule() failed!");
        QTest::newRow("entry point")
            << int(ForegroundFailure::GetProcAddress) << QStringLiteral("GetProcAddress() failed!");
        QTest::newRow("call") << int(ForegroundFailure::Call)
                              << QStringLiteral("AllowSetForegroundWindow() failed!");
    }

    // Whichever step fails, it is reported in a single message box captioned "Error", and the
    // pop-up still shows the window.
    void foregroundFailuresShowTheirBoxAndStillComeForward() {
        QFETCH(int, failure);
        QFETCH(QString, text);
        ProgramFixture program;
        TMainForm& form = program.Form();
        State.PopUp = 1;
        SetForegroundFailureForTesting(static_cast<ForegroundFailure>(failure));
        PopupStep(form, UM_USER_TO_MSG);
        if (text.isEmpty()) {
            QVERIFY(program.boxes.shown.empty());
        } else {
            QCOMPARE(program.boxes.shown.size(), size_t{1});
            QCOMPARE(program.boxes.shown[0].kind, std::string("message"));
            QCOMPARE(QString::fromStdString(program.boxes.shown[0].text), text);
            QCOMPARE(program.boxes.shown[0].caption, std::string("Error"));
        }
        QVERIFY(form.isVisible());
    }

    void popupRestoresAWindowHiddenInTheTray() {
        // As on a desktop with a notification area, where minimising hides the window.
        TrayIcon::SetHostAvailableForTesting(true);
        // With EnableMonitor set and the tray host forced available, minimising hides the window,
        // which the retried check waits for.
        ProgramFixture program("[Settings]\nEnableMonitor=1\n");
        TMainForm& form = program.Form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.showMinimized();
        QTRY_VERIFY(form.isHidden());
        // The override is dropped before the pop-up, so the restore runs with the host left to the
        // normal detection.
        TrayIcon::SetHostAvailableForTesting(std::nullopt);
        State.PopUp = 2;
        PopupStep(form, UM_USER_MSG);
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(AlertsTest)
#include "alerts_test.moc"
