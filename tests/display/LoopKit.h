#pragma once
// Running the program's loop in a display test: until something holds (a
// window shown, a box answered) or for a while of real time; and the message
// box the program shows. Kept apart from DisplayKit.h, whose forms and grids
// some test programs cannot include beside their own controls.
#include "platform/controls/Forms.h"
#include "support/MachineLoad.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>

namespace DisplayKit {

// Runs the program's loop until `done` holds, for at most `ms` of real time
// on a quiet machine, stretched by the machine's load (the server needs real
// time to map, expose and show a window, and takes longer on a busy
// machine); answers whether it came to hold.
template <class Done>
bool PumpUntil(Done done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > KalTest::UnderLoad(ms))
            return false;
        Application()->ProcessMessages();
        QThread::msleep(5);
    }
    return true;
}

// The message box the program shows, if any.
inline QMessageBox* ShownMessageBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Runs the program's loop for `ms` of real time.
inline void PumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() <= ms) {
        Application()->ProcessMessages();
        QThread::msleep(5);
    }
}

}  // namespace DisplayKit
