#pragma once
// The typing tests' common ground: shown forms of the program's controls,
// and a typist on a thread of its own pressing keys through the X server
// (XTest) while the program's loop runs.
#include "display/ScreenReadBack.h"
#include "display/typing/XTyper.h"

#include "app/UComon.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/ULanguage.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/core/Files.h"
#include "project/OpenProject.h"
#include "support/MachineLoad.h"
#include "support/ToolkitApp.h"
#include "support/ToolkitTest.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <X11/keysym.h>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

// One string of symbols and accents fast, one of other scripts at a
// typist's pace: what every free-text control must take as typed.
struct TTyped {
    const char16_t* Text;
    int DelayMs;
};
inline const TTyped Free_Texts[] = {
    {u"Aq_$#%()@!;=&+~[x]{y}^ \u00FC\u00F6\u00E4\u00DF\u00E9\u00F1\u00E7", 1},
    {u"\u03A9\u03BB\u03C6 \u0416\u0443\u043A $_(\u00E9)", 30},
};
// Controls that take numbers only: digits typed fast keep their order.
inline const TTyped Number_Texts[] = {{u"31415926", 1}, {u"2718", 30}};

class TypingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KalTest::EnsureToolkitApp(); }
    void SetUp() override
    {
        ASSERT_TRUE(Tmp.isValid());
        ASSERT_TRUE(Typer.Opened()) << Typer.Error().toStdString();
        Language = QStringLiteral("English");
        Load_Default_Texts();
        InstallDialogScript(&Script);
    }
    void TearDown() override
    {
        Typer.Restore();
        for (TCustomForm* f : Made) {
            f->Hide();
            delete f;
        }
        InstallDialogScript(nullptr);
        SetFocusedWindowQuietly(nullptr);
    }
    template <class T> T* Make()
    {
        T* f = new T(nullptr);
        f->AfterConstruction();
        Made.prepend(f);
        return f;
    }
    // The program as it starts for `model`, over a program folder of the
    // test's own (MASTER, PROJECTS, LANGUAGE), its main window made and a
    // project "p" open.
    TFKalmetoreFirmWare* Start_Program_With_Project(int model)
    {
        Model_Code = model;
        Set_Program_Folders(Tmp.path());
        Force_Program_Folders();
        Set_Program_Start_Folder(Tmp.path());
        TFKalmetoreFirmWare* main = Make<TFKalmetoreFirmWare>();
        Dir_Project = PathJoin(Dir_Projects, QStringLiteral("p"));
        EXPECT_TRUE(ForceDirectories(Dir_Project));
        Set_Files();
        return main;
    }
    TForm* NewForm(int w, int h)
    {
        auto* f = Make<TForm>();
        f->SetBounds(60, 60, w, h);
        return f;
    }
    template <class T> T* Put(TWinControl* parent, int x, int y, int w, int h)
    {
        auto* c = NewObject<T>(parent);
        c->SetParent(parent);
        c->SetBounds(x, y, w, h);
        return c;
    }

    // The time a quiet machine needs for what was typed or clicked to come
    // through the server and be handled, stretched by the machine's load.
    static void Settle(int ms) { Pump(int(KalTest::UnderLoad(ms))); }
    static void Pump(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            Application()->ProcessMessages();
            QThread::msleep(2);
        }
    }
    // Runs `keys` on another thread (the typist) while the program's loop
    // runs, then lets the program handle what is left.
    void Typist(const std::function<void()>& keys)
    {
        Pump(30);
        std::atomic<bool> done{false};
        std::thread typist([&] {
            keys();
            done = true;
        });
        while (!done) {
            Application()->ProcessMessages();
            QThread::msleep(1);
        }
        typist.join();
        Settle(300);
    }
    void Type(const QString& text, int delayMs)
    {
        ASSERT_TRUE(Typer.Prepare(text)) << Typer.Error().toStdString();
        Typist([&] { Typer.Type(text, delayMs); });
    }
    void Tap(unsigned long keysym, const QVector<unsigned long>& modifiers = {})
    {
        if (modifiers.isEmpty())
            Typer.TapKeysym(keysym, 15);
        else
            Typer.Chord(modifiers, keysym, 15);
        Settle(150);
    }
    void ClickOn(TControl* c, int x, int y)
    {
        const TPoint p = c->ClientToScreen(Point(x, y));
        Typer.Click(p.X, p.Y);
        Settle(200);
    }
    void ClickIn(TControl* c) { ClickOn(c, c->Width() / 2, c->Height() / 2); }
    // The pointer brought to the client point (`x`, `y`) of `c`, then the
    // button (2: the middle one) pressed there and held.
    void HoldButtonOn(TControl* c, int x, int y, unsigned button)
    {
        const TPoint p = c->ClientToScreen(Point(x, y));
        Typer.MoveTo(p.X, p.Y);
        Settle(150);
        Typer.Button(button, true);
    }
    template <class TGrid> void ClickCell(TGrid* grid, int col, int row)
    {
        const TRect r = grid->CellRect(col, row);
        ClickOn(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void ShowForm(TCustomForm* f)
    {
        f->Show();
        QWidget* w = ScreenReadBack::Shown(f);
        ASSERT_TRUE(w);
        w->activateWindow();
        Pump(200);
    }

    QTemporaryDir Tmp;
    TDialogScript Script;
    QList<TCustomForm*> Made;
    TXTyper Typer;
};

inline std::string Trace(const TTyped& t)
{
    return QString::fromUtf16(t.Text).toStdString() + " at " + std::to_string(t.DelayMs) + " ms";
}

