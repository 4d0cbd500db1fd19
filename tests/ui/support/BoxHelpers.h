#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/ErrorBox.h"
#include "app/ProgramState.h"
#include "net/Roster.h"
#include "ui/QtBoxes.h"

// Helpers of the error box tests: the boxes on show, steps run while one waits,
// and the program's real boxes in place of the fixture's recorder.

// A roster entry for a user at this address, filed as its identity reply would be.
inline void AddPeer(ChatView& view, const char* name, const char* address) {
    auto entry = std::make_unique<UserEntry>();
    entry->Name = name;
    entry->Address = address;
    entry->LastSeen = State.RefreshCount.load();
    HandleUserId(view, std::move(entry));
}

// The message boxes on show, in no particular order.
inline QList<QMessageBox*> OpenBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) boxes.append(box);
    }
    return boxes;
}

// The box with this text once it is on show; null when none appears in time.
inline QMessageBox* WaitForBox(const QString& text) {
    for (int waited = 0; waited < 5000; waited += 20) {
        for (QMessageBox* box : OpenBoxes()) {
            if (box->text() == text) return box;
        }
        QTest::qWait(20);
    }
    return nullptr;
}

// Runs a step from inside the event loop of the box that opens next.
inline void WhileItWaits(std::function<void()> step) {
    QTimer::singleShot(0, qApp, std::move(step));
}

// Runs a step as soon as this many boxes are on show, from whichever event loop
// runs then. Input that a test sends may run waiting events before it is handled,
// so a step waiting for a box must not go in ahead of the box.
inline void WhenBoxesShown(qsizetype count, std::function<void()> step) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, count, step = std::move(step)] {
        if (OpenBoxes().size() < count) return;
        poll->stop();
        poll->deleteLater();
        step();
    });
    poll->start(10);
}

// A failed check inside a waiting box's loop would leave the box waiting for
// ever: after a while every box is closed (and a main loop the test runs is
// ended), so that the test ends and reports.
class Watchdog {
  public:
    explicit Watchdog(bool endsMainLoop = false) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this, endsMainLoop] {
            fired_ = true;
            for (QMessageBox* box : OpenBoxes()) box->done(0);
            if (endsMainLoop) QCoreApplication::exit(1);
        });
        timer_.start(15000);
    }
    bool Fired() const { return fired_; }

  private:
    QTimer timer_;
    bool fired_ = false;
};

// The program's real boxes instead of the fixture's recorder, for one scope.
class RealBoxes {
  public:
    RealBoxes() { SetBoxPresenter(&boxes_); }
    ~RealBoxes() { SetBoxPresenter(nullptr); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

  private:
    QtBoxes boxes_;
};
