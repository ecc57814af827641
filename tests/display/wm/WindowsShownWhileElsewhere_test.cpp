// A window the program shows while a person types into another program
// (xev, a client of the test's own X server in a process of its own) takes
// nothing from that program, under openbox, icewm and i3: a message box (the
// error at the end of a scan), a modeless form and a modal form, each shown
// from the program's loop while xdotool types into xev. Every key typed
// reaches xev, the server's keyboard focus stays on it and the new window
// does not stand over it (but under i3, which floats a dialog over the tiled
// windows); the new window activated (as a task bar does) then has the
// keyboard, and Escape typed there answers the box.
#include "display/DisplayKit.h"
#include "display/ScreenReadBack.h"
#include "display/wm/Managers.h"
#include "display/wm/XWindows.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/StdCtrls.h"
#include "support/TypingForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace Managers;
using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;
using DisplayKit::ShownMessageBox;

namespace {

// The other program: xev's window, which prints every key it gets.
class TOtherProgram {
public:
    bool Start(QRect place)
    {
        Xev.Process.start(QStringLiteral("xev"),
                          {QStringLiteral("-geometry"),
                           QStringLiteral("%1x%2+%3+%4").arg(place.width()).arg(place.height()).arg(place.x()).arg(place.y()),
                           QStringLiteral("-name"), QStringLiteral("kal-other-program"), QStringLiteral("-event"),
                           QStringLiteral("keyboard")});
        if (!Xev.Process.waitForStarted(5000))
            return false;
        return PumpUntil([&] {
            const QString ids = RunTool(QStringLiteral("xdotool"),
                                        {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("kal-other-program")});
            Id = ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toULong();
            return Id != 0 && Viewable(Id);
        }, 10000);
    }
    // The letters xev got since the last call.
    QString Typed()
    {
        Out += QString::fromLocal8Bit(Xev.Process.readAllStandardOutput());
        static const QRegularExpression press(
            QStringLiteral(R"(KeyPress event[^\n]*\n[^\n]*\n[^\n]*keysym 0x[0-9a-f]+, (\w+)\))"));
        QString letters;
        for (auto m = press.globalMatch(Out); m.hasNext();)
            letters += m.next().captured(1);
        Out.clear();
        return letters;
    }
    bool HasKeyboard() const { return XWindows::HoldsFocus(Id); }
    TStartedProcess Xev;
    WId Id = 0;
    QString Out;
};

// What the program shows while the keys go to the other program.
enum class TShown { MessageBox, ModelessForm, ModalForm };

// What a case saw while the new window was up.
struct TSeen {
    bool Shown = false;
    bool OtherKept = false;    // the other program had the server's focus once the typing ended
    bool Over = false;         // the new window stood over the other program's, overlapping it
    bool TookKeyboard = false; // activated, it had the keyboard
    QString Note;
};

class WindowsShownWhileElsewhere : public TUnderEachManager {};

}  // namespace

TEST_P(WindowsShownWhileElsewhere, EveryKeyTypedStaysWithTheOtherProgram)
{
    TTypingForm main = MakeTypingForm(QStringLiteral("Shown while elsewhere: main"), Rect(40, 80, 440, 380));
    TCustomForm* savedMain = Application()->MainForm();
    Application()->SetMainForm(main.Form.get());
    main.Form->Show();
    ASSERT_TRUE(ScreenReadBack::Shown(main.Form.get()));
    TOtherProgram other;
    ASSERT_TRUE(other.Start(QRect(300, 200, 700, 500))) << "xev did not show";

    struct Case {
        const char* Name;
        TShown What;
    };
    const Case cases[] = {
        {"a message box", TShown::MessageBox},
        {"a modeless form", TShown::ModelessForm},
        {"a modal form", TShown::ModalForm},
    };
    const QString text = QStringLiteral("thekeystypedintotheotherprogramstaythere").repeated(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The other program has the keyboard.
        Xdotool({GetParam().Program ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"),
                 QString::number(other.Id)});
        ASSERT_TRUE(PumpUntil([&] { return other.HasKeyboard(); })) << "xev did not get the keyboard";
        PumpFor(300);
        other.Typed();

        std::unique_ptr<TForm> form;
        if (c.What != TShown::MessageBox) {
            form.reset(NewObject<TForm>(nullptr));
            form->SetCaption(QStringLiteral("Shown while elsewhere: form"));
            form->SetBounds(420, 300, 300, 160);
            form->SetKeyPreview(true);
            form->OnKeyDown = [&form](TObject*, unsigned& key, TShiftState) {
                if (key == VK_ESCAPE)
                    form->IsModal() ? form->SetModalResult(mrCancel) : form->Hide();
            };
        }
        QWidget* shownWindow = nullptr;
        TSeen seen;
        // Typing goes on while the program shows the window.
        TStartedProcess typer;
        typer.Process.start(QStringLiteral("xdotool"),
                            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
        ASSERT_TRUE(typer.Process.waitForStarted(5000));
        // Once the typing ended: who has the keyboard, what stands over what,
        // then a click on the new window and Escape typed there.
        QTimer watch;
        watch.setInterval(50);
        int step = 0;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* w = c.What == TShown::MessageBox ? static_cast<QWidget*>(ShownMessageBox())
                                                      : (form && form->HostWidget() && form->HostWidget()->isVisible()
                                                             ? form->HostWidget() : nullptr);
            if (clock.elapsed() > 30000) {
                seen.Note = QStringLiteral("gave up at step %1").arg(step);
                if (QMessageBox* box = ShownMessageBox())
                    box->reject();
                if (form && form->IsModal())
                    form->SetModalResult(mrCancel);
                else if (form)
                    form->Hide();
                watch.stop();
                return;
            }
            if (!w)
                return;
            shownWindow = w;
            seen.Shown = true;
            if (step == 0) {
                if (typer.Process.state() != QProcess::NotRunning)
                    return;
                PumpFor(300);
                seen.OtherKept = other.HasKeyboard();
                const QRect mine = PlaceOf(w->winId()), theirs = PlaceOf(other.Id);
                seen.Over = mine.intersects(theirs) &&
                            XWindows::StackingIndex(w->winId()) > XWindows::StackingIndex(other.Id);
                // The person comes to the new window (its task-bar button,
                // a pager: a request to the manager).
                Xdotool({QStringLiteral("windowactivate"), QString::number(w->winId())});
                step = 1;
                return;
            }
            if (step == 1) {
                if (!XWindows::HoldsFocus(w->winId()) && clock.elapsed() < 25000)
                    return;
                seen.TookKeyboard = XWindows::HoldsFocus(w->winId());
                Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                step = 2;
            }
        });
        watch.start();
        QTimer::singleShot(400, [&] {
            switch (c.What) {
            case TShown::MessageBox:
                MessageDlg(QStringLiteral("The scan ended: the address did not answer."), mtError,
                           MsgDlgButtons({mbOK}));
                break;
            case TShown::ModelessForm: form->Show(); break;
            case TShown::ModalForm: form->ShowModal(); break;
            }
        });
        PumpUntil([&] { return step == 2 && !ShownMessageBox() && (!form || !form->Showing()); }, 40000);
        watch.stop();
        PumpFor(300);
        if (form && form->Showing())
            form->Hide();
        const QString got = other.Typed();

        EXPECT_TRUE(seen.Shown) << "the program showed nothing " << seen.Note.toStdString();
        EXPECT_EQ(got.size(), text.size()) << "keys the other program got: " << got.toStdString();
        EXPECT_TRUE(seen.OtherKept) << "the other program lost the keyboard";
        // i3 floats a dialog over the tiled windows, whatever asks for it.
        if (qstrcmp(GetParam().Name, "i3") != 0)
            EXPECT_FALSE(seen.Over) << "the new window stands over the other program's";
        EXPECT_TRUE(seen.TookKeyboard) << "the new window activated took no keyboard";
        EXPECT_FALSE(ShownMessageBox()) << "Escape did not answer the box";
        (void)shownWindow;
    }
    main.Form->Hide();
    Application()->SetMainForm(savedMain);
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowsShownWhileElsewhere,
                         ::testing::Values(ManagerNamed("openbox"), ManagerNamed("icewm"), ManagerNamed("i3")),
                         ManagerCaseName);
