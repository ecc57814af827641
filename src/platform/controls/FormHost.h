#pragma once
// The toolkit window that shows a form to a person. Only the form has one:
// it paints the form's control tree and hands its input events to the input
// layer, which finds the control under the mouse and the focused control.
#include "platform/controls/Messages.h"

#include <QPoint>
#include <QPointF>
#include <memory>
#include <optional>

class QRect;
class QRegion;
class QWindow;

class QWidget;
class TCustomForm;
class TWinControl;

class TFormHost {
public:
    explicit TFormHost(TCustomForm* form);
    ~TFormHost();
    void Show(bool activate);
    void Hide();
    void Update();
    // Asks the toolkit to show this part of the client area again.
    void UpdateArea(const QRect& r);
    // Moves what the window shows inside `r` by (dx, dy); false when the
    // window cannot move it alone (it is not on the screen, or a widget drawn
    // inside it covers the area), and nothing happened.
    bool ScrollArea(int dx, int dy, const QRect& r);
    void SyncGeometry();
    // The program made the form its active one by itself (no key, press or
    // window-system change brought it): on X11 its window asks the server for
    // the keyboard while the program has it, so the keys typed next come
    // through that window and stay with the form.
    void AskKeyboard();
    QWidget* Widget() const;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

// Whether the toolkit shows windows to a person (a toolkit application on a
// platform with a screen, not a headless run).
bool PersonCanSee();
// Forms get toolkit windows only where a person can see them (not in a
// headless run), unless a test asks for them.
bool FormHostsEnabled();
void SetFormHostsEnabled(bool enabled);
// The window of the active form (else of the main form) as a person sees it;
// nullptr when none shows.
QWidget* ActiveFormWindow();
// Makes the active form's window (else the main form's) the transient parent
// of a toolkit dialog, so the window system keeps it over that window.
void GiveOwnerWindow(QWidget* dialog);
// Gives the form's window the shape `shape` (an empty region: the whole
// window); a Wayland pop-up's see-through strip stays out of it.
void ApplyWindowShape(QWidget* w, const QRegion& shape);
// Shows the screen cursor (crDefault gives the control's own back).
void ApplyScreenCursor(int cursor);
// Where the pointer is, where the window system tells only the window under
// it and the point on that window (Wayland): the form whose window that is
// (none for a window of the toolkit's own, a message box) and the pointer's
// screen point as the program reckons that form's place. Nothing elsewhere,
// and while the pointer is over none of the program's windows.
struct TPointerOnForm {
    TCustomForm* Form = nullptr;
    TPoint Screen;
};
std::optional<TPointerOnForm> PointerOnForm();

// The program's screen points as the toolkit takes them, and back: the one
// conversion between the two. On X11 (and headless) they are one. A Wayland
// compositor tells no client where its windows are: the program keeps the
// place it gave each form as its screen (GetCursorPos, ClientToScreen and
// every place it reckons agree in it), while the toolkit reckons each
// top-level window at the top-left of the output it shows on (and moves it
// there when the compositor puts the window on another output), and places a
// pop-up, a menu among them, relative to its parent window. So a point goes
// through the window of a form: its offset from that form's client area is
// its offset from the window's client area, wherever the compositor shows
// the window. Every screen point the program hands the toolkit (a menu's
// place, a pop-up's, a screen or window looked up at a point) goes through
// ToolkitPoint; every point on a window the toolkit hands the program (the
// pointer, a drop) through ProgramPoint.
struct TToolkitPoint {
    QPoint At;
    // The top-level window the point is reckoned on, whose pop-up a menu
    // opened at it is; nullptr where the screen is one for every window.
    QWidget* Window = nullptr;
};
// Reckoned on the form the point lies on as the program sees it (the form
// under the pointer for the pointer's own point, pop-ups first), else on the
// active form, else on the main form; a pop-up's point on the top-level
// window it belongs to.
TToolkitPoint ToolkitPoint(TPoint screen);
// Reckoned on the form `on` (a pop-up's place beside its parent; nullptr:
// the active form, else the main form).
TToolkitPoint ToolkitPointOn(TCustomForm* on, TPoint screen);
// The program's screen point of the point `local` of the toolkit window
// `window` (a form's: its client point; another of the toolkit's: through
// the toolkit's place for it).
TPoint ProgramPoint(const QWindow* window, QPointF local);
