// A grid's range selection held past its window's bottom edge while a
// question comes up by itself, with no window manager and under openbox:
// the person lets go while the question shows and answers No with a click.
// Afterwards the grid shows what it showed when the question came (its top
// row, its selection, its cells), whether the time passes or the pointer
// moves over its cells with no button held; the left button is counted up,
// and a click on a cell selects that cell alone. All through the server
// (XTest, by xdotool). Then ten times in a row with every processor of the
// machine busy, for the string grid and for the class library's grid: the
// hand holding the button moves on below the window, and a timer of the
// program (or, every third round, of the toolkit) brings the question up
// after 0.2 to 2.5 s of holding; what the grid shows as the program asks is
// what it shows once the server shows the question, two seconds later with
// the button still held, and after the answer (No clicked after letting go, or Return typed with the button still
// held and let go once the question has gone), with the server's keyboard on
// the form and, every other round, following the pointer (the question then
// shows aside).
#include "display/BusyMachine.h"
#include "display/DisplayKit.h"
#include "display/HeldGridSelection.h"
#include "display/ScreenReadBack.h"
#include "display/wm/Managers.h"
#include "display/wm/XWindows.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Timers.h"
#include "support/MachineLoad.h"
#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

using namespace Managers;
using namespace HeldGridSelection;
using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;

namespace {

QStringList MoveTo(QPoint p) { return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}; }

// The mouse pressed on the grid's first cell and held, dragged down two
// rows and on below the form's bottom edge, where the grid scrolls by
// itself: the point below, where the hand rests.
QPoint PressAndDragBelow(TStringGrid* g, TForm* form)
{
    const QPoint start = OnScreen(g, CellMiddle(g, 1, 1));
    const QPoint below = OnScreen(g, Point(CellMiddle(g, 1, 1).X, form->ClientHeight() + 30));
    QStringList drag = MoveTo(start);
    drag << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mousedown") << QStringLiteral("1")
         << QStringLiteral("sleep") << QStringLiteral("0.1") << MoveTo(OnScreen(g, CellMiddle(g, 1, 3)))
         << QStringLiteral("sleep") << QStringLiteral("0.1") << MoveTo(below);
    Xdotool(drag);
    return below;
}

class AGridSelectionHeld : public TUnderEachManager {};

TEST_P(AGridSelectionHeld, PastTheWindowsEdgeWhileAQuestionShowsStaysAsTheQuestionFoundIt)
{
    TForm* made = nullptr;
    TStringGrid* g = MakeGridForm(QStringLiteral("Scan results"), made);
    const std::unique_ptr<TForm> form(made);
    form->Show();
    ASSERT_TRUE(ScreenReadBack::Shown(form.get())) << "the form did not show";
    PumpFor(300);

    const QPoint below = PressAndDragBelow(g, form.get());
    const bool scrolling = PumpUntil([&] { return GetCaptureControl() == g && g->TopRow() > 2; }, 8000);
    if (!scrolling)
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    const TPoint cursor = g->ScreenToClient(GetCursorPos());
    ASSERT_TRUE(scrolling) << "the drag past the edge did not scroll the grid: " << Shown(g).toStdString()
                           << (GetCaptureControl() == g ? ", holding the mouse" : ", not holding the mouse")
                           << ", grid state " << int(g->GridState()) << ", the pointer at " << cursor.X << ","
                           << cursor.Y << " of the grid";

    QString atShow;
    const int answer = AskWhileHeld([&] { atShow = Shown(g); },
                                    [&](QMessageBox* box) {
                                        // Let go below the window, then No.
                                        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
                                        PumpFor(400);
                                        QAbstractButton* no = box->button(QMessageBox::No);
                                        if (!no) {
                                            box->reject();
                                            return;
                                        }
                                        const QPoint at = no->mapToGlobal(QPoint(no->width() / 2, no->height() / 2));
                                        ClickAt(at);
                                        // A click that missed leaves the box to the test.
                                        if (!PumpUntil([box] { return !box->isVisible(); }, 5000))
                                            box->reject();
                                    },
                                    20000);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_EQ(answer, int(mrNo)) << "the question was not answered by the click on No";

    PumpFor(1500);
    EXPECT_EQ(Shown(g), atShow) << "after the answer";
    QStringList over;
    for (const auto& [c, r] : {std::pair{2, 3}, std::pair{3, 6}, std::pair{1, 2}})
        over << MoveTo(OnScreen(g, CellMiddle(g, c, r))) << QStringLiteral("sleep") << QStringLiteral("0.2");
    Xdotool(over);
    PumpFor(800);
    EXPECT_EQ(Shown(g), atShow) << "after moves over the cells with no button held";
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the left button is still counted down";

    const int row = g->TopRow() + 2;
    ClickAt(OnScreen(g, CellMiddle(g, 3, row)));
    PumpUntil([&] { return g->Row() == row; }, 5000);
    PumpFor(800);
    const TGridRect s = g->Selection();
    EXPECT_TRUE(s.Left == 3 && s.Right == 3 && s.Top == row && s.Bottom == row && g->Row() == row)
        << "the click on a cell left " << Shown(g).toStdString() << ", the cell clicked (3, " << row << ")";
    form->Hide();
}

// What one round of the held selection on a busy machine saw.
struct TBusyRound {
    bool FormShown = false;  // the server showed the form
    bool Scrolled = false;   // the drag past the edge scrolled the grid
    bool Asked = false;      // the program's timer asked its question
    bool BoxShown = false;   // the server showed the question's window
    QString AtAsk;           // the grid as the program asked
    QString AtShow;          // as the server showed the question
    QString Later;           // two seconds later, the button still held
    QString AfterAnswer;     // once the question was answered
    QString HeldLater;       // who held the mouse two seconds later
    QString Load;            // the machine's load as the round ended
};

QString HeldBy(TStringGrid* g)
{
    QString s = GetCaptureControl() == g ? QStringLiteral("the grid holds the mouse")
                : GetCaptureControl()    ? QStringLiteral("another control holds the mouse")
                                         : QStringLiteral("nothing holds the mouse");
    return s + QStringLiteral(", grid state %1").arg(int(g->GridState()));
}

QString LoadNow()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine(64)).section(QLatin1Char(' '), 0, 0)
                                       : QStringLiteral("?");
}

// A round: the form shown, a range selection dragged below the window and
// held there until the grid scrolls, then the program's own timer (as a
// scan's end does) asks a question while the button is still held.
TBusyRound HeldUnderABusyMachine(bool libraryGrid, int round)
{
    TBusyRound seen;
    TForm* made = nullptr;
    const QString caption = QStringLiteral("Scan results %1").arg(round);
    TStringGrid* g = libraryGrid ? MakeGridForm<TExStringGrid>(caption, made) : MakeGridForm(caption, made);
    const std::unique_ptr<TForm> form(made);
    form->Show();
    seen.FormShown = ScreenReadBack::Shown(form.get());
    if (!seen.FormShown)
        return seen;
    PumpFor(300);

    const QPoint below = PressAndDragBelow(g, form.get());
    seen.Scrolled = PumpUntil([&] { return GetCaptureControl() == g && g->TopRow() > 2; }, 8000);
    if (!seen.Scrolled) {
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        return seen;
    }

    // The hand holding the button moves on below the window, a step every
    // 40 ms for some seconds: moves come in all the while the question comes
    // up and shows.
    QStringList hand;
    for (int i = 0; i < 100; ++i)
        hand << MoveTo(below + QPoint(0, 1 + i % 7)) << QStringLiteral("sleep") << QStringLiteral("0.04");
    QProcess moving;
    moving.start(QStringLiteral("xdotool"), hand);
    // In every other round the server's keyboard follows the pointer, as a
    // server without a window manager may have it: with the pointer past the
    // window's edge the keys go to no window of the program, and the question
    // shows aside.
    if (round % 2 == 1)
        XWindows::FocusFollowsPointer();
    // The question comes from a timer of the program, its interval other in
    // each round (from 0.2 to 2.5 s of holding) so it falls at another point
    // between the grid's own ticks; in every third round from the toolkit's
    // own loop instead (as a device's data coming in does), wherever that
    // loop runs.
    bool closed = false;
    bool asked = false;
    // What the question's loop is to do dies with the round, done or not.
    QObject roundsOwn;
    const unsigned after = unsigned(200 + 257 * round);
    TTimer ask(nullptr);
    ask.SetEnabled(false);
    ask.SetInterval(after);
    ask.OnTimer = [&](TObject*) {
        ask.SetEnabled(false);
        if (asked)
            return;
        asked = true;
        seen.Asked = true;
        seen.AtAsk = Shown(g);
        QTimer::singleShot(0, &roundsOwn, [&] {
            QMessageBox* box = nullptr;
            if (!PumpUntil([&] { return (box = DisplayKit::ShownMessageBox()) != nullptr; }, 10000))
                return;
            seen.BoxShown = PumpUntil([&] { return Viewable(box->winId()); }, 10000);
            seen.AtShow = Shown(g);
            PumpFor(2000);
            seen.Later = Shown(g);
            seen.HeldLater = HeldBy(g);
            if (round % 4 == 2) {
                // Answered by Return with the button still held, the hand
                // moving on; it lets go once the question has gone.
                Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                if (!PumpUntil([box] { return !box->isVisible(); }, 5000))
                    box->reject();
                return;
            }
            moving.kill();
            moving.waitForFinished(3000);
            // Let go below the window, then No.
            Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
            PumpFor(300);
            QAbstractButton* no = box->button(QMessageBox::No);
            if (no) {
                ClickAt(no->mapToGlobal(QPoint(no->width() / 2, no->height() / 2)));
                PumpUntil([box] { return !box->isVisible(); }, 5000);
            }
            if (box->isVisible())
                box->reject();
        });
        MessageDlg(QStringLiteral("The scan has ended. Save what it found?"), mtConfirmation,
                   MsgDlgButtons({mbYes, mbNo}));
        closed = true;
    };
    QTimer fromTheToolkit;
    fromTheToolkit.setSingleShot(true);
    QObject::connect(&fromTheToolkit, &QTimer::timeout, &roundsOwn, [&] { ask.OnTimer(nullptr); });
    if (round % 3 == 1)
        fromTheToolkit.start(int(after));
    else
        ask.SetEnabled(true);
    PumpUntil([&] { return closed; }, 30000);
    PumpFor(500);
    moving.kill();
    moving.waitForFinished(3000);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    if (!closed) {
        if (QMessageBox* box = DisplayKit::ShownMessageBox())
            box->reject();
        PumpUntil([&] { return closed; }, 5000);
    }
    PumpFor(500);
    seen.AfterAnswer = Shown(g);
    seen.Load = LoadNow();
    form->Hide();
    PumpFor(100);
    return seen;
}

TEST_P(AGridSelectionHeld, OnABusyMachineStaysAsTheQuestionFoundItTenTimes)
{
    // The platform's string grid and the class library's.
    std::vector<std::pair<const char*, TBusyRound>> rounds;
    {
        const DisplayKit::TBusyMachine busy(600);
        ASSERT_GE(busy.Spinning(), 1) << "no busy process started";
        // The load average follows the spinners within seconds.
        PumpFor(3000);
        for (const bool library : {false, true})
            for (int r = 0; r < 10; ++r)
                rounds.emplace_back(library ? "the class library's grid" : "the string grid",
                                    HeldUnderABusyMachine(library, r));
    }
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        const TBusyRound& s = rounds[r].second;
        SCOPED_TRACE(testing::Message() << rounds[r].first << ", round " << r % 10 + 1 << " (load "
                                        << s.Load.toStdString() << ")");
        if (!s.FormShown || !s.Scrolled) {
            ADD_FAILURE() << (s.FormShown ? "the drag past the edge did not scroll the grid" : "the form did not show");
            continue;
        }
        EXPECT_TRUE(s.Asked && s.BoxShown) << "the question did not show";
        EXPECT_EQ(s.AtShow, s.AtAsk) << "as the question showed";
        EXPECT_EQ(s.Later, s.AtAsk) << "two seconds later, the button held (" << s.HeldLater.toStdString() << ")";
        EXPECT_EQ(s.AfterAnswer, s.AtAsk) << "after the answer";
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, AGridSelectionHeld, ::testing::Values(ManagerNamed("none"), ManagerNamed("openbox")),
                         ManagerCaseName);

}  // namespace
