#pragma once
// What the window-manager test programs' files share: the managers the
// tests run under (started on the test's own server, one at a time), and
// where the server has a window or a control. Defined in
// WindowManager_test.cpp.
#include "platform/controls/Controls.h"

#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <ostream>
#include <vector>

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

inline void PrintTo(const TManager& m, std::ostream* os) { *os << m.Name; }

namespace WmShared {

// None, openbox, i3 and icewm, and those named in KAL_MORE_WINDOW_MANAGERS.
std::vector<TManager> ManagersToRun();
// Runs `m` on the test's server (ending the one running); an empty answer
// when it runs, else why not. StopManager ends it.
QString UseManager(const TManager& m);
void StopManager();
// The window's client area on the screen, as the server has it.
QRect PlaceOf(WId id);
bool Viewable(WId id);
// A click of the first button at a screen point, through the server.
void ClickAt(QPoint p);
// Drags the window by its frame's title bar by (dx, dy), as a person does.
void DragTitle(WId id, int dx, int dy);
// A point of a control on the screen, from where the server has its form.
QPoint OnScreen(TControl* c, TPoint local);

}  // namespace WmShared
