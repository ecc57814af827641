#pragma once
// The window managers the window-manager display tests run under, started
// by the test on its own X server (none, openbox, i3, icewm; more by hand),
// and what those tests ask the server about windows through its tools
// (xprop, xwininfo, xdotool): places, title bars, the managers' lists, and
// clicks where the server shows a control.
#include "platform/controls/Forms.h"

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace Managers {

// A process the test started, ended with the test; with `Group`, started
// as the leader of a process group of its own (StartInGroup), which ends
// whole (a launcher and the program it runs).
struct TStartedProcess {
    QProcess Process;
    bool Group = false;
    void StartInGroup(const QString& program, const QStringList& args);
    ~TStartedProcess();
};

// A window manager as a person runs it, with what the test needs to know.
struct TManager {
    const char* Name;
    // The program; none for a server without a window manager.
    const char* Program;
    // Root-window properties it has set once it manages windows (it names
    // itself, and its client lists and work area come last): a window asking
    // to be shown before that may never be managed.
    QStringList ReadyWhen;
    // The key that maximises or makes full screen the active window, as
    // xdotool names it; empty when its default bindings have none.
    const char* MaximiseKey;
};

void PrintTo(const TManager& m, std::ostream* os);

// The managers every run goes through, and those named in
// KAL_MORE_WINDOW_MANAGERS.
std::vector<TManager> ManagersToRun();
// The manager of that name, among those run by hand too; none when no
// manager has the name.
const TManager& ManagerNamed(const char* name);
// Runs `m` on the test's server (ending another the test started first);
// an empty answer when it runs, else why not.
QString UseManager(const TManager& m);
// Ends the manager the test started, if any.
void StopManager();

// A tool's standard output; empty when it did not finish within 10 s.
QString RunTool(const QString& program, const QStringList& args);
void Xdotool(const QStringList& args);
// Types a key combination (as xdotool names it, "ctrl+F1") as a person
// does: the keys held down until `answered` (the manager has done what the
// keys ask: another desktop shown) and a moment more, then released; false
// when the keys did nothing within the wait.
bool PressHeldUntil(const QString& keys, const std::function<bool()>& answered);
// The window ids a root-window property lists (window ids, in its order).
QList<WId> RootWindowList(const QString& property);
// Whether the server shows the window (mapped and all its ancestors too).
bool Viewable(WId id);
// The client area's place on the screen, as the server has it.
QRect PlaceOf(WId id);
// The height of the frame's title bar above the client area.
int TitleHeight(WId id);
// A click of the first button at a screen point, through the server.
void ClickAt(QPoint p);
// Points of a control on the screen, taken from where the server has its
// form's window (the window manager may have placed it elsewhere than the
// program asked).
QPoint OnScreen(TControl* c, TPoint local);
// Drags the window by the middle of its frame's title bar by (dx, dy), as a
// person's mouse does: press, moves past the window manager's threshold,
// release.
void DragTitle(WId id, int dx, int dy);

// A suite run once under each manager: the toolkit on the test's X server,
// the manager started (the case skipped, with the reason, where it cannot
// run) and the program's form windows on; after each case no window counts
// as focused, after the suite the manager ends. A suite's own SetUp calls
// this one first and returns when it skipped or failed.
class TUnderEachManager : public ::testing::TestWithParam<TManager> {
protected:
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
};

// The same, with the program's folders in a temporary folder of the case's
// own, which is the open project's folder too.
class TProgramUnderEachManager : public TUnderEachManager {
protected:
    void SetUp() override;
    void TearDown() override;
    QTemporaryDir Tmp;
    QString Saved_Dir;
};

// A case's name: its manager's.
std::string ManagerCaseName(const ::testing::TestParamInfo<TManager>& info);

}  // namespace Managers
