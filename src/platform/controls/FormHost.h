#pragma once
// The toolkit window that shows a form to a person. Only the form has one:
// it paints the form's control tree and hands its input events to the input
// layer, which finds the control under the mouse and the focused control.
#include "platform/controls/Messages.h"

#include <memory>
#include <optional>

class QRect;
class QRegion;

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
