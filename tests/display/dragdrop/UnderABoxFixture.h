#pragma once
// Drags under way when a message box comes up by itself (a timer, the button
// still held): the mouse presses and moves through the server (XTest, by
// xdotool), the box is let go under and answered by Return. What the tree's,
// the grid's and the list's cases share.
#include "DragOutFixture.h"
#include "display/LoopKit.h"

#include "platform/controls/DragControls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "support/TimerScope.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>
#include <functional>

namespace UnderABox {

using DisplayKit::PumpUntil;
using DisplayKit::ShownMessageBox;

inline QStringList MoveTo(QPoint p, const char* pause = "0.05")
{
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("sleep"),
            QString::fromLatin1(pause)};
}

// Runs xdotool and waits for it (the server queues what it sends while the
// program's loop waits).
inline void Xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForStarted(5000));
    ASSERT_TRUE(p.waitForFinished(int(KalTest::UnderLoad(20000))));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

// Off the form and off the box that shows over it.
inline const QPoint kOutside(1180, 60);

// Once the program's box shows (within 5 s): `underTheBox` looks at what
// the box came over, then the button is let go off the form and Return
// typed. Whether Return closed the box (one it did not close is rejected).
inline bool AnswerTheBoxByReturnOutside(const std::function<void()>& underTheBox = {})
{
    QMessageBox* box = nullptr;
    if (!PumpUntil([&] { return (box = ShownMessageBox()) != nullptr; }, 5000))
        return false;
    ScreenReadBack::RunLoopFor(200);
    if (underTheBox)
        underTheBox();
    Xdotool(MoveTo(kOutside, "0.2") << QStringLiteral("mouseup") << QStringLiteral("1") << QStringLiteral("sleep")
                                    << QStringLiteral("0.3") << QStringLiteral("key") << QStringLiteral("Return"));
    const bool closed = PumpUntil([box] { return !box->isVisible(); }, 5000);
    if (!closed)
        box->reject();
    return closed;
}

// What happened to a drag that a box came over.
struct TBoxRun {
    bool Asked = false;            // the box came while the drag ran
    bool PictureWhenAsked = false;  // as the timer came: the drag's picture shown
    bool MarkWhenAsked = false;     // and the target's drop mark
    bool ClosedByReturn = false;   // Return answered it
    int Answer = -1;
    bool PictureUnderTheBox = true;  // a drag picture (a pop-up form) still shown
    bool MarkUnderTheBox = true;     // the target's drop mark still shown
};

class DragUnderABoxTest : public DragOutTest {
protected:
    void SetUp() override
    {
        DragOutTest::SetUp();
        // The boxes are the person's to answer.
        InstallDialogScript(nullptr);
    }

    // Whether a pop-up form (a drag picture) shows.
    static bool PopupShown()
    {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto* f = dynamic_cast<TPopupForm*>(Screen()->Forms(i)); f && f->IsShownOnScreen())
                return true;
        return false;
    }

    // The test's form, shown and given the keyboard.
    void ShowWithKeys()
    {
        ShownForm(600, 400);
        QWidget* w = ScreenReadBack::Shown(Form);
        ASSERT_TRUE(w);
        w->activateWindow();
        ASSERT_TRUE(PumpUntil([w] { return QGuiApplication::focusWindow() == w->windowHandle(); }, 5000))
            << "the form did not get the keyboard";
    }

    // Presses at `from` and moves 75 pixels down with the button held; once
    // `dragging` holds (and the mouse rests), a timer shows a question box.
    // Under the box the mouse is let go outside the form and Return typed.
    // `mark` tells whether the target's drop mark shows.
    TBoxRun DragAndAsk(QPoint from, const std::function<bool()>& dragging, const std::function<bool()>& mark)
    {
        TBoxRun run;
        bool done = false;
        auto* person = new QProcess;
        QStringList steps = MoveTo(from, "0.3");
        steps << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.2");
        for (int i = 1; i <= 10; ++i)
            steps << MoveTo(from + QPoint(i % 2, 75 * i / 10));
        KalTest::TTimerScope timers;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (run.Asked || person->state() != QProcess::NotRunning || !dragging())
                return;
            run.Asked = true;
            run.PictureWhenAsked = PopupShown();
            run.MarkWhenAsked = mark();
            watch.stop();
            timers.After(0, [&] {
                run.ClosedByReturn = AnswerTheBoxByReturnOutside([&] {
                    run.MarkUnderTheBox = mark();
                    run.PictureUnderTheBox = PopupShown();
                });
            });
            run.Answer = MessageDlg(QStringLiteral("The scan has ended. Save what it found?"), mtConfirmation,
                                    MsgDlgButtons({mbYes, mbNo}));
            // A drag whose loop still holds the input ends with a move.
            QProcess::startDetached(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QString::number(kOutside.x() - 20),
                                     QString::number(kOutside.y() + 20)});
            done = true;
        });
        watch.start();
        person->start(QStringLiteral("xdotool"), steps);
        PumpUntil([&] { return done; }, 40000);
        watch.stop();
        if (!run.Asked) {
            // The drag did not start: let go, so the next case starts clean.
            person->waitForFinished(int(KalTest::UnderLoad(20000)));
            Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        }
        delete person;
        Pump(300);
        return run;
    }

    // What every drag must show once the box has been answered.
    void ExpectAnsweredAndLetGo(const TBoxRun& run)
    {
        ASSERT_TRUE(run.Asked) << "the drag did not start";
        EXPECT_TRUE(run.ClosedByReturn) << "Return did not reach the box";
        EXPECT_EQ(run.Answer, int(mrYes));
        EXPECT_FALSE(run.PictureUnderTheBox) << "the drag picture stayed shown under the box";
        EXPECT_FALSE(run.MarkUnderTheBox) << "the drop mark stayed shown under the box";
        EXPECT_TRUE(PumpUntil([] { return !DragRunning() && !ActiveDragSource(); }, 5000)) << "the drag went on";
        EXPECT_EQ(GetCaptureControl(), nullptr);
        EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the left button is still counted down";
    }

    void Click(QPoint p)
    {
        Xdotool(MoveTo(p, "0.2") << QStringLiteral("click") << QStringLiteral("1") << QStringLiteral("sleep")
                                 << QStringLiteral("0.2"));
        Pump(300);
    }
};

}  // namespace UnderABox
