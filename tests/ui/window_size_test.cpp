// Window sizes in the settings that no screen can show: the window opens cut to the
// screen's area for windows, and painting it does not fail.
#include <QScreen>
#include <QtTest>
#include <string>

#include "platform/OemCodePage.h"
#include "support/ProgramFixture.h"
#include "ui/MainForm.h"

class WindowSizeTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { SetOemCodePage(437); }

    void aSizeBeyondTheScreenOpensCutToIt_data() {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QSize>("wanted");  // within the screen: kept as it is
        QTest::newRow("largest height") << "cx=500\ncy=2147483647\n" << QSize(500, 2147483647);
        QTest::newRow("largest, in hexadecimal") << "cx=0x7fffffff\ncy=$7FFFFFFF\n"
                                                 << QSize(2147483647, 2147483647);
        QTest::newRow("100000 by 100000") << "cx=100000\ncy=100000\n" << QSize(100000, 100000);
        QTest::newRow("widest a widget may be") << "cx=16777215\ncy=300\n" << QSize(16777215, 300);
        QTest::newRow("ordinary") << "cx=520\ncy=310\n" << QSize(520, 310);
    }

    void aSizeBeyondTheScreenOpensCutToIt() {
        QFETCH(QString, main);
        QFETCH(QSize, wanted);
        ProgramFixture program("[Main]\n" + main.toStdString());
        TMainForm& form = program.Form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect area = form.screen()->availableGeometry();
        const QSize outer = form.frameGeometry().size();
        QCOMPARE(outer, wanted.boundedTo(area.size()).expandedTo(QSize(409, 140)));
        // The whole window is painted into one picture of its size.
        const QPixmap picture = form.grab();
        QCOMPARE(picture.size(), form.size());
        QVERIFY(!picture.isNull());
    }
};

QTEST_MAIN(WindowSizeTest)
#include "window_size_test.moc"
