/*
 * Implements a Win32-style control tree that draws into its form's Qt surface. Messages reach a
 * control through Perform or the posted queue, go through its replaceable WindowProc, and are
 * split by TWinControl::WndProc and then TControl::WndProc into handlers that call the On...
 * events. A change to a control marks part of its form as waiting to be painted, and PaintArea
 * later walks from parent to children, cut to that damage. Focus, mouse capture, the handle table
 * and the message queue are shared by the whole program, so a control that is removed or destroyed
 * must be taken out of them. Actions push their state into linked controls, and menus run the item
 * that was picked.
 */
#include "platform/controls/Controls.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/WindowPosHook.h"

#include "platform/controls/FormHost.h"
#include "platform/controls/Input.h"
#include "platform/windowsystem/WindowSystem.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdMessages.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <deque>

// ---------------------------------------------------------------------------
// Program-wide window state: handles, focus, capture, posted messages
// ---------------------------------------------------------------------------

namespace {
// Maps a handle to its living control. Handle() enters a control when its handle is first asked
// for, and the destructor takes it out, so a lookup by a stale handle gives null instead of a
// dangling pointer.
QHash<HWND, TWinControl*>& Handles() {
    static QHash<HWND, TWinControl*> h;
    return h;
}
// Handles count up and are not given out again, so a message posted to a freed control cannot
// reach a newer one. Zero stays free to mean "no window".
HWND gNextHandle = 0x100;
// Not owned. RemoveControl and ~TWinControl clear it without a message when the focused control
// leaves the tree or dies.
TWinControl* gFocused = nullptr;
// The control that holds the mouse, not owned; ~TControl clears it. Changes made through
// SetCaptureControl tell the previous holder.
TControl* gCapture = nullptr;

// Keeps the handle and not the pointer, because the control may be destroyed between the post and
// the delivery.
struct Posted {
    HWND Wnd;
    TMessage Msg;
};
std::deque<Posted>& Queue() {
    static std::deque<Posted> q;
    return q;
}

// Asking for the handle creates it when the control has none yet; a null control gives 0, which
// tells the receiver that no control is on the other side.
HWND HandleOf(TWinControl* c) { return c ? c->Handle() : 0; }


// The Alt state comes with the key message; Shift and Ctrl from the keyboard.
TShiftState KeyDataToShiftState(LPARAM keyData) {
    TShiftState s = 0;
    // GetKeyState gives a negative value while the key is held down; the low bit is only the
    // toggle state.
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    // Bit 29 of a key message's LParam is the context code, set while Alt is down.
    if (keyData & (LPARAM(1) << 29)) s |= ssAlt;
    return s;
}
}  // namespace

// Turns the MK_ flags of a mouse message into a shift state. These flags have no bit for Alt, so
// that one is read from the keyboard at the time of the call.
TShiftState KeysToShiftState(WPARAM keys) {
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

namespace {
// The cursor last asked for, kept even while the screen-wide cursor hides it.
TCursor gShownCursor = crDefault;
}

// Remembers the cursor in every case but applies it only while no screen-wide cursor is set, so a
// wait cursor is not replaced by moving over a control. An arrow goes on as crDefault.
void SetCursor(TCursor c) {
    gShownCursor = c;
    if (Screen()->Cursor() == crDefault) ApplyScreenCursor(c == crArrow ? crDefault : c);
}

TCursor ShownCursor() { return gShownCursor; }

// Finds the control at a screen point, first by the window the pointer is known to be on, then by
// searching the forms from top to bottom. Gives null when no form is hit. Within a form
// ControlAtPos picks the innermost control.
TControl* WindowFromPoint(TPoint screen) {
    // Where the window system tells only the window under the pointer
    // (Wayland), the pointer's own point lies on that window (the one the
    // mouse event in hand came through), whatever other form the program
    // reckons at that point.
    TCustomForm* under = nullptr;
    // Only the pointer's own position can be settled this way; another point, or another platform,
    // goes straight to the search below.
    if (WindowSystem::OnWayland() && screen == GetCursorPos()) {
        under = Input::MouseEventWindow();
        // The form of the mouse event in hand wins; PointerOnForm is asked only when there is
        // none.
        if (const std::optional<TPointerOnForm> on = under ? std::nullopt : PointerOnForm()) under = on->Form;
    }
    if (under) {
        const TPoint p = under->ScreenToClient(screen);
        const bool through = under->ClickThrough() || (under->Params().ExStyle & WS_EX_TRANSPARENT);
        // The known form must still be shown, not click-through, and hold the point in its client
        // area and region. If one of these fails, the search below decides.
        if (under->IsShownOnScreen() && !through && under->ClientRect().Contains(p) && under->HitsWindowRegion(p))
            return under->ControlAtPos(p);
    }
    // Pop-ups stand above the forms; among forms the one activated last.
    QList<TCustomForm*> order;
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        TCustomForm* f = Screen()->Forms(i);
        // A click-through window is not hit: the point goes to what is below.
        if (!f->IsShownOnScreen() || f->ClickThrough() || (f->Params().ExStyle & WS_EX_TRANSPARENT)) continue;
        // Pop-ups are put in front, so among themselves they stand in reverse of the screen's
        // list, while the other forms keep the list's order.
        if (dynamic_cast<TPopupForm*>(f)) order.prepend(f);
        else order.append(f);
    }
    // Higher levels come first. The sort has to be stable: forms of equal level keep the order
    // built above, and an unstable sort could put a covered form before the one on top of it.
    std::stable_sort(order.begin(), order.end(), [](TCustomForm* a, TCustomForm* b) {
        return a->PopupLevel() > b->PopupLevel();
    });
    for (TCustomForm* f : order) {
        const TPoint p = f->ScreenToClient(screen);
        if (!f->ClientRect().Contains(p)) continue;
        // A form may have a shape smaller than its rectangle; a point in a cut-away part goes on
        // to the next form below.
        if (!f->HitsWindowRegion(p)) continue;
        return f->ControlAtPos(p);
    }
    return nullptr;
}

TWinControl* FocusedControl() { return gFocused; }

// Moves the focus and tells both sides, each message naming the other control's handle, or 0 for
// none. gFocused changes before the messages go out, so a handler that asks for the focus already
// sees the new state. Setting the same control again sends nothing.
void SetFocusedWindow(TWinControl* c) {
    TWinControl* old = gFocused;
    if (old == c) return;
    gFocused = c;
    if (old) old->Perform(WM_KILLFOCUS, static_cast<WPARAM>(HandleOf(c)));
    // The old control's handler may already have moved the focus elsewhere.
    if (c && gFocused == c) c->Perform(WM_SETFOCUS, static_cast<WPARAM>(HandleOf(old)));
}

// Changes the record only: neither control gets WM_KILLFOCUS or WM_SETFOCUS, so no focus handler
// runs.
void SetFocusedWindowQuietly(TWinControl* c) { gFocused = c; }

// An unknown handle, 0 included, gives null.
TWinControl* FindControl(HWND h) { return Handles().value(h, nullptr); }

TControl* GetCaptureControl() { return gCapture; }

// Hands the mouse over and tells the old holder. LParam is 1 when another control takes it and 0
// when it is just let go; TControl::WndProc cancels the press only for 1, so a normal button
// release does not cancel its own click.
void SetCaptureControl(TControl* c) {
    TControl* old = gCapture;
    if (old == c) return;
    gCapture = c;
    if (old) old->Perform(WM_CAPTURECHANGED, 0, c ? LPARAM(1) : 0);
}

// Ends whatever holds the mouse before something else takes the input: first a running drag, then
// a captured press.
void EndMouseHold() {
    // A drag under way ends first, cancelled, and lets go of the input: what
    // takes the mouse now (a box, a modal form) takes the keys too.
    if (DragRunning()) Application()->Guard([] { CancelRunningDrag(); });
    // Read after the drag was cancelled, since that may itself have changed the capture.
    TControl* held = GetCaptureControl();
    if (!held) return;
    Application()->Guard([held] {
        // Letting go to null sends WM_CAPTURECHANGED with LParam 0, which leaves the press as it
        // is; the WM_CANCELMODE that follows is what ends it without a click.
        SetCaptureControl(nullptr);
        held->Perform(WM_CANCELMODE);
    });
}

// Climbs the parents to the root and gives it if it is a form. A form gives itself; null, or a
// tree that hangs in no form, gives null, which callers have to expect.
TCustomForm* GetParentForm(const TControl* c) {
    const TControl* p = c;
    while (p && p->Parent()) p = p->Parent();
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(p));
}

// Follows owners, not parents, so it also works for components that are not controls, such as
// menus. The component itself counts if it is a form.
TCustomForm* GetOwnerForm(const TComponent* c) {
    for (const TComponent* p = c; p; p = p->Owner())
        if (auto* f = dynamic_cast<const TCustomForm*>(p)) return const_cast<TCustomForm*>(f);
    return nullptr;
}

// Gives the middle of the part of the item that shows, so a menu opened by key appears on visible
// ground. An item (0, 90, 100, 110) in a client area (0, 0, 200, 100) shows from 90 to 100 and
// gives (50, 95). An item scrolled out of view gives (0, 0).
TPoint ItemMenuPoint(const TRect& item, const TRect& client) {
    TRect shown;
    if (!IntersectRect(shown, item, client)) return Point(0, 0);
    return Point((shown.Left + shown.Right) / 2, (shown.Top + shown.Bottom) / 2);
}

// Finds the first letter or digit marked by "&". "R&&D &Copy" gives C, because the doubled "&" is
// passed over; "A & B" gives a null character, because a space is no accelerator. An "&" at the
// very end marks nothing.
QChar AccelChar(const QString& caption) {
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        const QChar next = caption[i + 1];
        // Steps over the second "&" too, or it would be taken for the mark of the letter after it:
        // "R&&D" would answer to D.
        if (next == QLatin1Char('&')) { ++i; continue; }  // a literal "&"
        if (next.isLetter() || next.isDigit()) return next;
    }
    return QChar();
}

// Compares without regard to case. A caption without an accelerator matches nothing, not even a
// null character.
bool IsAccel(QChar ch, const QString& caption) {
    const QChar accel = AccelChar(caption);
    return !accel.isNull() && accel.toUpper() == ch.toUpper();
}

// Drops each marking "&" and keeps the character after it as it is: "&File" becomes "File" and
// "R&&D" becomes "R&D". A single "&" at the end disappears.
QString StripHotkey(const QString& caption) {
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        else if (caption[i] == QLatin1Char('&')) continue;
        out += caption[i];
    }
    return out;
}

// A hint may hold two texts split at the first "|": "Save|Writes the file" gives "Save" here and
// "Writes the file" from GetLongHint. Without a bar both give the whole text.
QString GetShortHint(const QString& hint) {
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString& hint) {
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// Works through the flags in a fixed order: mark, then unmark, then paint at once. Painting has to
// come last, so that it covers what this very call marked. Without an area the whole control is
// meant, its frame included when marking.
void RedrawWindow(TWinControl* c, const TRect* area, unsigned rdwFlags) {
    if (!c) return;
    if (rdwFlags & (RDW_INVALIDATE | RDW_FRAME | RDW_ERASE)) {
        if (area) c->InvalidateClientRect(area);
        else c->Invalidate();
    }
    if (rdwFlags & RDW_VALIDATE) ValidateRect(c, area);
    if (rdwFlags & (RDW_UPDATENOW | RDW_ERASENOW)) c->Update();
}

// A null area marks the whole control, frame and bars included; a given one is in client
// coordinates. The erase flag has no effect.
void InvalidateRect(TWinControl* c, const TRect* area, bool) {
    if (!c) return;
    if (area) c->InvalidateClientRect(area);
    else c->Invalidate();
}

namespace {
// The control's client rectangle in its form's client coordinates, cut to
// where the control shows.
bool ClientRectInForm(TWinControl* c, TRect& out, TPoint& origin) {
    TRect win;
    if (!c->VisibleRectInForm(win)) return false;
    const TPoint o = c->WindowOriginInForm();
    const TRect in = c->NCInsets();
    const TRect cr = c->ClientRect();
    // The corner of the client area before any cutting, so it may lie outside what shows. Callers
    // use it to go between client and form coordinates, which would be off for a partly hidden
    // control if the cut rectangle's corner were used.
    origin = Point(o.X + in.Left, o.Y + in.Top);
    const TRect client = Bounds(origin.X, origin.Y, cr.Width(), cr.Height());
    // False when nothing of the client area shows; callers then have nothing to mark or draw.
    return IntersectRect(out, client, win);
}
}  // namespace

// Takes an area off what the form still has to paint. The area, in client coordinates, is moved to
// the form's and cut to the visible client part, so the waiting paint of neighbours is left alone.
// Null means the whole client area.
void ValidateRect(TWinControl* c, const TRect* area) {
    if (!c) return;
    TCustomForm* f = GetParentForm(c);
    TRect client;
    TPoint origin;
    if (!f || !ClientRectInForm(c, client, origin)) return;
    TRect r = client;
    if (area) {
        TRect a = *area;
        OffsetRect(a, origin.X, origin.Y);
        if (!IntersectRect(r, a, client)) return;
    }
    f->ValidateArea(QRegion(r.Left, r.Top, r.Width(), r.Height()));
}

// Gives the box around what waits to be painted in the control's client area, in client
// coordinates, and whether there is anything. Being one box around a region, it may take in pixels
// that need no paint. With nothing waiting, or a null control, it hands back an empty rectangle.
bool GetUpdateRect(TWinControl* c, TRect* r, bool) {
    TRect box;
    TCustomForm* f = c ? GetParentForm(c) : nullptr;
    TRect client;
    TPoint origin;
    if (f && ClientRectInForm(c, client, origin)) {
        const QRect b = f->UpdateRegion().intersected(QRect(client.Left, client.Top, client.Width(), client.Height()))
                            .boundingRect();
        // Back from form to client coordinates: a waiting area at x 130 in a control whose client
        // area starts at 100 is reported at 30.
        if (!b.isEmpty()) box = Bounds(b.x() - origin.X, b.y() - origin.Y, b.width(), b.height());
    }
    if (r) *r = box;
    return !box.IsEmpty();
}

void UpdateWindow(TWinControl* c) {
    if (c) c->Update();
}

namespace {
// Built from width and height on purpose: QRect's two-corner form counts the last pixel in, while
// TRect's Right and Bottom lie one past it.
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// The part of the form's surface that shows the control's client area: where
// it shows, less its children and every control painted after it over it.
QRegion OwnPixels(TWinControl* c, const TRect& client) {
    QRegion own(ToQRect(client));
    TRect r;
    // Children that show are drawn over the client area, so their pixels belong to them and must
    // not be dragged along by a scroll.
    for (int i = 0; i < c->ControlCount(); ++i) {
        TControl* child = c->Controls(i);
        if (child->Visible() && child->VisibleRectInForm(r)) own -= ToQRect(r);
    }
    // Goes up level by level, as a control may also be covered by a later sibling of its parent or
    // of a parent further up.
    for (TControl* x = c; x->Parent(); x = x->Parent()) {
        TWinControl* p = x->Parent();
        bool after = false;
        for (int i = 0; i < p->ControlCount(); ++i) {
            TControl* sibling = p->Controls(i);
            if (sibling == x) {
                // Siblings before this one in the list are painted earlier and lie below, so only
                // those found after it are taken off.
                after = true;
                continue;
            }
            if (after && sibling->Visible() && sibling->VisibleRectInForm(r)) own -= ToQRect(r);
        }
    }
    return own;
}

// Paints may be switched off on the control or on one of its parents.
bool RedrawOnAlongChain(const TWinControl* c) {
    for (const TWinControl* w = c; w; w = w->Parent())
        if (!w->RedrawEnabled()) return false;
    return true;
}
}  // namespace

// Moves part of a client area by dx and dy, and reports what came free in client coordinates. The
// children are moved first, if asked, so that OwnPixels then leaves out the places they have now.
// The form does the moving of the pixels. The result tells the kind of the uncovered region, as
// the Win32 call of that name does.
int ScrollWindowEx(TWinControl* c, int dx, int dy, const TRect* scroll, const TRect* clip, TRegion* update,
                   TRect* updateRect, unsigned flags) {
    if (!c) return ERROR_REGION;
    if (flags & SW_SCROLLCHILDREN) {
        for (int i = 0; i < c->ControlCount(); ++i) {
            TControl* child = c->Controls(i);
            const TRect b = child->BoundsRect();
            TRect meet;
            // A child that touches the scrolled rectangle moves as a whole, even if part of it
            // lies outside; without a rectangle all children move.
            if (!scroll || IntersectRect(meet, b, *scroll))
                child->SetBounds(b.Left + dx, b.Top + dy, b.Width(), b.Height());
        }
    }
    QRegion uncovered;
    TCustomForm* f = GetParentForm(c);
    TRect client;
    TPoint origin;
    // With nothing visible, or no distance to go, no pixels are moved and the uncovered region
    // stays empty.
    if (f && ClientRectInForm(c, client, origin) && (dx != 0 || dy != 0)) {
        const TRect cr = c->ClientRect();
        const QRect full(origin.X, origin.Y, cr.Width(), cr.Height());
        // Both rectangles arrive in client coordinates and are moved into the form's. The source
        // may reach into hidden parts of the client area, while the target is also cut to what
        // shows.
        const QRect source = scroll ? ToQRect(*scroll).translated(origin.X, origin.Y) & full : full;
        const QRect within = (clip ? ToQRect(*clip).translated(origin.X, origin.Y) & full : full) & ToQRect(client);
        // The control's own pixels, the marking wish and whether painting is switched on along the
        // parents all go with the call, since the surface belongs to the form and not to the
        // control.
        uncovered = f->ScrollSurface(OwnPixels(c, client), source, within, dx, dy, (flags & SW_INVALIDATE) != 0,
                                     RedrawOnAlongChain(c));
        uncovered.translate(-origin.X, -origin.Y);
    }
    // Filled in even when nothing was scrolled, so callers get an empty region and not an old
    // value.
    if (update) *update = TRegion(uncovered);
    if (updateRect) {
        const QRect b = uncovered.boundingRect();
        *updateRect = uncovered.isEmpty() ? TRect() : Bounds(b.x(), b.y(), b.width(), b.height());
    }
    // Nothing uncovered is NULLREGION, one rectangle SIMPLEREGION, more than one COMPLEXREGION. A
    // purely vertical scroll of an uncovered control leaves one strip; a diagonal one leaves an L
    // shape of two rectangles.
    if (uncovered.isEmpty()) return NULLREGION;
    return uncovered.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The plain form of the scroll: what comes free is marked for painting. Children go along only
// when no rectangle is given, as in Win32.
bool ScrollWindow(TWinControl* c, int dx, int dy, const TRect* scroll, const TRect* clip) {
    if (!c) return false;
    ScrollWindowEx(c, dx, dy, scroll, clip, nullptr, nullptr,
                   SW_INVALIDATE | SW_ERASE | (scroll ? 0u : SW_SCROLLCHILDREN));
    return true;
}

// Opens a canvas for drawing on a control outside its paint handler. Each early return leaves the
// canvas unattached: no form, nothing visible, no surface, or a form that is painting just now.
// The destructor tells from that whether there is something to show.
TWindowCanvas::TWindowCanvas(TWinControl* c, bool WholeWindow) {
    FForm = c ? GetParentForm(c) : nullptr;
    TRect win;
    if (!FForm || !c->VisibleRectInForm(win)) return;
    // What waits to be painted is painted first, so the drawing lands on
    // the picture the person sees.
    FForm->PaintPending();
    // A canvas may read what it draws over (an XOR frame): the area it may
    // draw on is brought up to date first.
    QImage* surface = FForm->SurfaceFor(QRegion(win.Left, win.Top, win.Width(), win.Height()));
    // Asked after PaintPending and SurfaceFor, so the state tested is the one the drawing would
    // meet. During a paint the surface is in use by the paint handlers.
    if (!surface || FForm->Painting()) return;
    TPoint origin = c->WindowOriginInForm();
    TSize size(c->Width(), c->Height());
    TRect shown = win;
    // The values set above fit the whole window, frame included; for a client canvas the origin,
    // size and visible part are taken from the client area instead.
    if (!WholeWindow) {
        TPoint co;
        if (!ClientRectInForm(c, shown, co)) return;
        origin = co;
        size = TSize(c->ClientWidth(), c->ClientHeight());
    }
    // Kept in form coordinates, because the destructor hands it to the form.
    FShown = shown;
    // The clip is given relative to the canvas origin, which lies outside the visible part when
    // the control is cut at its left or top: an origin at -20 with pixels showing from 0 gives a
    // clip that starts at 20.
    FCanvas.AttachWindow(surface, origin,
                         size, QRegion(shown.Left - origin.X, shown.Top - origin.Y, shown.Width(), shown.Height()));
    FCanvas.Font().Assign(*c->Font());
}

// Ends the drawing and has the form show the area. Detaching comes first, so the canvas is done
// with the surface before it is shown.
TWindowCanvas::~TWindowCanvas() {
    if (!FCanvas.HandleAllocated()) return;
    FCanvas.Detach();
    if (FForm) FForm->ShowArea(FShown);
}

// The drawing is shown when the returned object is destroyed, so it should not be kept longer than
// the drawing takes. GetDC covers the client area, GetWindowDC the frame and scroll bars too.
std::unique_ptr<TWindowCanvas> GetDC(TWinControl* c) { return std::make_unique<TWindowCanvas>(c, false); }
std::unique_ptr<TWindowCanvas> GetWindowDC(TWinControl* c) { return std::make_unique<TWindowCanvas>(c, true); }

// Queues a message for DrainPostedMessages. It fails when no living control has the handle, which
// includes a control whose handle was not asked for yet.
bool PostMessage(HWND h, unsigned Msg, WPARAM WParam, LPARAM LParam) {
    if (!FindControl(h)) return false;
    Queue().push_back({h, TMessage{Msg, WParam, LParam, 0}});
    return true;
}

int PostedMessageCount() { return int(Queue().size()); }

// Delivers what was queued on entry, in order, and returns how many messages found their control.
// With two queued and the first posting itself again, two are handled and the new one stays for
// the next call.
int DrainPostedMessages() {
    int n = 0;
    // Only what is queued now: a handler that posts again waits for the next
    // round, so a message that re-posts itself cannot hold the loop.
    for (std::size_t left = Queue().size(); left > 0 && !Queue().empty(); --left) {
        // Copied and taken off the queue before delivery. The handler may post more, or drain the
        // queue itself, and must not meet the same message again; such an inner drain is also why
        // the loop tests for an empty queue.
        Posted p = Queue().front();
        Queue().pop_front();
        // A control freed after the post no longer receives it.
        if (TWinControl* c = FindControl(p.Wnd)) {
            // Counted before the handler runs, so a key press that the dialog keyboard takes
            // counts too.
            ++n;
            Application()->Guard([&] {
                // A posted key press passes the dialog keyboard as a typed one
                // does: a control that posts itself Tab moves the focus on.
                const bool keyDown = p.Msg.Msg == WM_KEYDOWN || p.Msg.Msg == WM_SYSKEYDOWN;
                // A key the form used, such as Tab moving the focus, is not passed on to the
                // control as a key press.
                if (keyDown && c->DialogKeyTaken(unsigned(p.Msg.WParam), p.Msg.LParam)) return;
                c->Perform(p.Msg.Msg, p.Msg.WParam, p.Msg.LParam);
            });
        }
    }
    return n;
}

// ---------------------------------------------------------------------------
// Actions
// ---------------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

// Runs over a copy, because SetAction(nullptr) comes back into UnRegisterChanges and changes the
// list. Afterwards no link points at the dead action.
TBasicAction::~TBasicAction() {
    for (TActionLink* l : QList<TActionLink*>(FClients)) l->SetAction(nullptr);
}

// The result tells whether there was a handler to run, not how it went.
bool TBasicAction::Execute() {
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

// A link registered twice is kept once, so it hears of each change once.
void TBasicAction::RegisterChanges(TActionLink* link) {
    if (!FClients.contains(link)) FClients << link;
}

void TBasicAction::UnRegisterChanges(TActionLink* link) { FClients.removeAll(link); }

// Runs over a copy, since a control that reacts to the change may unlink itself or another from
// this action.
void TBasicAction::Change() {
    for (TActionLink* l : QList<TActionLink*>(FClients)) l->Change();
}

TAction::TAction(TComponent* AOwner) : TBasicAction(AOwner) {}

// The setters report only a real change. Setting the same value stays silent, which also ends a
// loop where a handler sets the property it was told about.
void TAction::SetCaption(const QString& v) { if (v != FCaption) { FCaption = v; Change(); } }
void TAction::SetEnabled(bool v) { if (v != FEnabled) { FEnabled = v; Change(); } }
void TAction::SetVisible(bool v) { if (v != FVisible) { FVisible = v; Change(); } }
void TAction::SetChecked(bool v) { if (v != FChecked) { FChecked = v; Change(); } }
void TAction::SetHint(const QString& v) { if (v != FHint) { FHint = v; Change(); } }
void TAction::SetImageIndex(int v) { if (v != FImageIndex) { FImageIndex = v; Change(); } }
void TAction::SetGroupIndex(int v) { if (v != FGroupIndex) { FGroupIndex = v; Change(); } }

// A disabled action gives false without running its handler, even when called directly from code.
bool TAction::Execute() { return FEnabled && TBasicAction::Execute(); }

// Signs off, or the action would go on calling a link that no longer exists.
TActionLink::~TActionLink() {
    if (FAction) FAction->UnRegisterChanges(this);
}

// Moves the link from one action to another. Registering comes before Change, which at once copies
// the new action's state into the client. Setting null leaves the client as the last action made
// it.
void TActionLink::SetAction(TBasicAction* a) {
    if (a == FAction) return;
    if (FAction) FAction->UnRegisterChanges(this);
    FAction = a;
    if (FAction) {
        FAction->RegisterChanges(this);
        Change();
    }
}

bool TActionLink::Execute() { return FAction && FAction->Execute(); }

void TActionLink::Change() {
    if (FAction) FClient->ActionChange(FAction, false);
}

// ---------------------------------------------------------------------------
// TControl
// ---------------------------------------------------------------------------

TControlWatch::TControlWatch(TControl* c) : FControl(c) {
    if (!c) return;
    // Puts the watch at the head of a list that runs through the watches themselves, so watching a
    // control allocates nothing.
    FNext = c->FWatches;
    c->FWatches = this;
}

TControlWatch::~TControlWatch() {
    // ~TControl sets this to null; the list head then lies in freed memory and must not be
    // touched.
    if (!FControl) return;
    // Walks the pointers that lead to each watch, not the watches, so taking out the first needs
    // no case of its own.
    for (TControlWatch** w = &FControl->FWatches; *w; w = &(*w)->FNext)
        if (*w == this) {
            *w = FNext;
            break;
        }
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    // Perform sends messages through this function object, so code outside can replace it to see
    // them before WndProc. By default it goes to the virtual WndProc, and so to the most derived
    // class.
    WindowProc = [this](TMessage& m) { WndProc(m); };
    FFont.OnChange = [this](TGraphicsObject* o) { DoFontChange(o); };
}

TControl::~TControl() {
    // First of all the watches learn that the control is gone, so code further up the call stack
    // that checks Gone() does not touch it again.
    for (TControlWatch* w = FWatches; w; w = w->FNext) w->FControl = nullptr;
    FWatches = nullptr;
    // Cleared directly and not through SetCaptureControl, which would send a message to a control
    // half taken apart.
    if (gCapture == this) gCapture = nullptr;
    ControlDestroying(this);
    FActionLink.reset();
    // This is for controls without a window. A windowed one has already left its parent in
    // ~TWinControl, so its parent is null here.
    if (FParent) FParent->RemoveControl(this);
}

void TControl::AfterConstruction() {}

// Delivers at once and returns the handler's answer, which is 0 unless a handler set it. Use
// PostMessage when the message has to wait for the next round.
LRESULT TControl::Perform(unsigned Msg, WPARAM WParam, LPARAM LParam) {
    TMessage m{Msg, WParam, LParam, 0};
    WindowProc(m);
    return m.Result;
}

void TControl::DefaultHandler(TMessage&) {}

// Sends each known message to its own handler, and the rest to DefaultHandler. For windowed
// controls TWinControl::WndProc comes first and passes on what it does not treat itself.
void TControl::WndProc(TMessage& M) {
    // An automatic drag starts with the press, in place of its usual handling.
    if ((M.Msg == WM_LBUTTONDOWN || M.Msg == WM_LBUTTONDBLCLK) && FDragMode == dmAutomatic && !Dragging()) {
        // Nothing else of the press runs here: no capture, no csClicked and no OnMouseDown, so the
        // release that follows makes no click.
        BeginDrag(true);
        return;
    }
    switch (M.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(M); break;
    case WM_LBUTTONUP: WMLButtonUp(M); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(M); break;
    // A right or middle double click is handled as a press; MouseButtonDown adds ssDouble from the
    // message number. The left button has its own handler because it also raises OnDblClick.
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: WMRButtonDown(M); break;
    case WM_RBUTTONUP: WMRButtonUp(M); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: WMMButtonDown(M); break;
    case WM_MBUTTONUP: WMMButtonUp(M); break;
    case WM_MOUSEMOVE: WMMouseMove(M); break;
    case WM_MOUSEWHEEL: WMMouseWheel(M); break;
    case WM_CONTEXTMENU: WMContextMenu(M); break;
    case WM_SETCURSOR: WMSetCursor(M); break;
    case WM_CANCELMODE:
        // Someone else took the mouse: the press under way ends unfinished.
        CancelMouseHold();
        DefaultHandler(M);
        break;
    case WM_CAPTURECHANGED:
        // The mouse given to another control ends it the same way. Let go to
        // no control, the holder let it go itself (its release), or
        // WM_CANCELMODE follows.
        if (M.LParam) CancelMouseHold();
        DefaultHandler(M);
        break;
    case CM_MOUSEENTER: CMMouseEnter(M); break;
    case CM_MOUSELEAVE: CMMouseLeave(M); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(M); break;
    case CM_TEXTCHANGED: CMTextChanged(M); break;
    case CM_FONTCHANGED: CMFontChanged(M); break;
    case CM_COLORCHANGED: CMColorChanged(M); break;
    case CM_HINTSHOW: CMHintShow(M); break;
    case CM_DIALOGKEY: CMDialogKey(M); break;
    case CM_DIALOGCHAR: CMDialogChar(M); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(M); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(M); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(M); break;
    default: DefaultHandler(M); break;
    }
}

// Moves the control from its old parent to the new one. Removal has to come first: RemoveControl
// sets the parent to null at its end and would wipe out the one InsertControl sets. A null parent
// only takes the control out.
void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    if (AParent == this) throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    if (FParent) FParent->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
}

namespace {
std::vector<std::pair<int, TWindowPosHook>>& WindowPosHooks() {
    static std::vector<std::pair<int, TWindowPosHook>> hooks;
    return hooks;
}
int gNextWindowPosHook = 1;
// A hook that moves windows itself is not called again from inside.
bool gInWindowPosHooks = false;

void NotifyWindowPosHooks(TControl* c) {
    if (gInWindowPosHooks || WindowPosHooks().empty()) return;
    gInWindowPosHooks = true;
    // A copy: a hook may remove itself.
    const auto hooks = WindowPosHooks();
    // The flag must also come down when a hook throws; left standing, it would silence the hooks
    // for the rest of the run.
    try {
        for (const auto& h : hooks) h.second(c);
    } catch (...) {
        gInWindowPosHooks = false;
        throw;
    }
    gInWindowPosHooks = false;
}
}  // namespace

// Returns the id that RemoveWindowPosHook needs, as function objects cannot be compared. The hook
// is called from TControl::SetBounds after a control changed place or size.
int AddWindowPosHook(TWindowPosHook Hook) {
    const int id = gNextWindowPosHook++;
    WindowPosHooks().emplace_back(id, std::move(Hook));
    return id;
}

// An unknown id removes nothing. This may be called from inside a hook, because the round under
// way works on a copy; that round still calls the removed one.
void RemoveWindowPosHook(int Id) {
    auto& v = WindowPosHooks();
    v.erase(std::remove_if(v.begin(), v.end(), [Id](const auto& h) { return h.first == Id; }), v.end());
}

int WindowPosHookCount() { return int(WindowPosHooks().size()); }

// Sets place and size; a negative size becomes 0. Equal bounds return at once, and that is what
// lets layout settle: handlers and parents may set the bounds again without going round for ever.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    const bool resized = AWidth != FWidth || AHeight != FHeight;
    // The place the control leaves is painted again from what lies below.
    TRect left;
    if (VisibleRectInForm(left))
        if (TCustomForm* f = GetParentForm(this)) f->InvalidateArea(QRegion(left.Left, left.Top, left.Width(), left.Height()));
    // The fields change between two markings: the old place was marked above, and Invalidate below
    // marks the new one, as both read the fields.
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    Invalidate();
    if (resized) Resize();
    // An aligned control cannot choose its place freely, so the parent lays out its children
    // again. When the change came from the parent's own AlignControls, its guard makes this call
    // return at once.
    if (FParent && FAlign != alNone) FParent->AlignControls();
    // Comes last, so hooks see the bounds the layout settled on.
    NotifyWindowPosHooks(this);
}

// Adds up the offsets on the way to the root: a control at (10, 5) in a parent whose client area
// starts at (100, 200) gives (110, 205). The parent's call is the windowed version, which counts
// its frame and bars too.
TPoint TControl::ClientOrigin() const {
    TPoint p(FLeft, FTop);
    if (FParent) {
        const TPoint o = FParent->ClientOrigin();
        p.X += o.X;
        p.Y += o.Y;
    }
    return p;
}

TPoint TControl::ClientToScreen(const TPoint& p) const {
    const TPoint o = ClientOrigin();
    return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(const TPoint& p) const {
    const TPoint o = ClientOrigin();
    return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign v) {
    if (v == FAlign) return;
    FAlign = v;
    if (FParent) FParent->AlignControls();
}

// The control hears of it first, so that a windowed one can give up the focus; then the parent
// lays out again, since hidden children take no room, and repaints.
void TControl::SetVisible(bool v) {
    if (v == FVisible) return;
    FVisible = v;
    Perform(CM_VISIBLECHANGED, v ? 1 : 0);
    if (FParent) {
        if (FAlign != alNone) FParent->AlignControls();
        FParent->Invalidate();
    }
}

void TControl::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    Perform(CM_ENABLEDCHANGED);
}

// True only when the control and its parents are visible and the root is a form on the screen. A
// control without a parent that is no form does not show, whatever its own Visible says.
bool TControl::Showing() const {
    if (!FVisible) return false;
    if (FParent) return FParent->Showing();
    // A top-level control shows when it is a form on the screen.
    if (auto* f = dynamic_cast<const TCustomForm*>(this)) return f->IsShownOnScreen();
    return false;
}

void TControl::SetText(const QString& v) {
    if (v == FText) return;
    FText = v;
    Perform(CM_TEXTCHANGED);
}

// A font changed by the program ends following the parent's font. FUpdatingFromParent marks the
// change that ParentFontChanged makes itself, which must not end it.
void TControl::DoFontChange(TGraphicsObject*) {
    if (!FUpdatingFromParent) FParentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool v) {
    FParentFont = v;
    if (v) ParentFontChanged();
}

// Copies the parent's font if this control follows it. The change goes through DoFontChange to
// CM_FONTCHANGED, and a windowed control then tells its children, so a font set on a form reaches
// down the tree as far as controls follow their parents.
void TControl::ParentFontChanged() {
    if (!FParentFont || !FParent) return;
    FUpdatingFromParent = true;
    FFont.Assign(*FParent->Font());
    FUpdatingFromParent = false;
}

void TControl::SetColor(TColor v) {
    // Cleared even when the colour stays the same: naming a colour is a choice, and later changes
    // of the parent's must not replace it.
    FParentColor = false;
    if (v == FColor) return;
    FColor = v;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
    FParentColor = v;
    if (v) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!FParentColor || !FParent) return;
    // No message when the colour is already right, which saves a repaint of this control and the
    // whole branch below it.
    if (FColor != FParent->Color()) {
        FColor = FParent->Color();
        Perform(CM_COLORCHANGED);
    }
}

void TControl::SetCursor(TCursor v) {
    if (v == FCursor) return;
    FCursor = v;
    Perform(CM_CURSORCHANGED);
}

void TControl::WMSetCursor(TMessage& M) {
    // Only the client area shows the control's cursor; over frames and scroll bars the result
    // stays 0, so the sender can tell it was not handled.
    if (LoWord(M.LParam) != HTCLIENT) return;
    // A cursor set for the whole screen goes before the control's own.
    TCursor c = Screen()->Cursor() != crDefault ? Screen()->Cursor() : FCursor;
    ::SetCursor(c == crDefault ? crArrow : c);
    M.Result = 1;
}

// The menu may belong to another owner and be freed first, so the control asks to be told;
// Notification then clears the pointer. The request at the old menu is withdrawn first.
void TControl::SetPopupMenu(TPopupMenu* m) {
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = m;
    if (m) m->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FPopupMenu) FPopupMenu = nullptr;
    // Drops the link along with the action it leads to.
    if (FActionLink && component == FActionLink->Action()) FActionLink.reset();
}

void TControl::SetShowHint(bool v) {
    // Setting the value directly ends following the parent, even if the value does not change.
    FParentShowHint = false;
    if (v == FShowHint) return;
    FShowHint = v;
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool v) {
    FParentShowHint = v;
    if (v && FParent) FShowHint = FParent->ShowHint();
}

TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

void TControl::SetAction(TBasicAction* a) {
    // Withdraws the free notification from the old action before the link lets go of it; after
    // that the old action could not be found from here.
    if (TBasicAction* old = Action()) old->RemoveFreeNotification(this);
    if (!a) {
        FActionLink.reset();
        return;
    }
    // One link is kept and moved from action to action, and made only when first needed.
    if (!FActionLink) FActionLink = CreateActionLink();
    FActionLink->SetAction(a);
    a->FreeNotification(this);
}

std::unique_ptr<TActionLink> TControl::CreateActionLink() { return std::make_unique<TActionLink>(this); }

// Copies an action's state into the control through the ordinary setters, so just the values that
// differ cause messages and repaints. Senders that are no TAction are ignored.
void TControl::ActionChange(TObject* Sender, bool) {
    auto* a = dynamic_cast<TAction*>(Sender);
    if (!a) return;
    SetCaption(a->Caption());
    SetEnabled(a->Enabled());
    SetVisible(a->Visible());
    SetHint(a->Hint());
}

// Marks the visible part of the control as waiting; the painting comes later, or at once through
// Update. The counter goes up even when nothing shows.
void TControl::Invalidate() {
    ++FInvalidateCount;
    TRect r;
    if (!VisibleRectInForm(r)) return;
    if (TCustomForm* f = GetParentForm(this)) f->InvalidateArea(QRegion(r.Left, r.Top, r.Width(), r.Height()));
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

// Paints what waits in the whole form, not only in this control.
void TControl::Update() {
    if (TCustomForm* f = GetParentForm(this)) f->PaintPending();
}

// Gives the control's outer corner on the form's surface, adding each parent's place and frame but
// not the form's own. A control at (5, 5) in a panel at (20, 30) with a frame of 2 gives (27, 37).
TPoint TControl::WindowOriginInForm() const {
    if (!FParent) return Point(0, 0);  // the form: its client area is the surface
    TPoint p(FLeft, FTop);
    for (const TWinControl* w = FParent; w && w->Parent(); w = w->Parent()) {
        const TRect in = w->NCInsets();
        p.X += w->Left() + in.Left;
        p.Y += w->Top() + in.Top;
    }
    return p;
}

// Gives the part of the control that is not cut off by its parents, in form coordinates, or false
// when none shows. Siblings lying on top are not taken off; OwnPixels does that where it matters.
bool TControl::VisibleRectInForm(TRect& out) const {
    TCustomForm* f = GetParentForm(this);
    if (!f || !Showing()) return false;
    if (!FParent) {
        // The form's whole surface, its own scroll bars included.
        out = f->WindowAreaRect();
        return !out.IsEmpty();
    }
    TRect r = Bounds(FLeft, FTop, FWidth, FHeight);
    // A control at 90, 50 wide, in a panel at 20 whose client area is 100 wide is cut to 90 to 100
    // and becomes 110 to 120 in the form, if the panel has no frame.
    for (const TWinControl* w = FParent; w; w = w->Parent()) {
        // Cut by the parent's client area, then into the parent's parent.
        if (!IntersectRect(r, r, w->ClientRect())) return false;
        // The root's client area still cuts the rectangle, but its place is not added: the surface
        // begins there.
        if (!w->Parent()) break;
        const TRect in = w->NCInsets();
        OffsetRect(r, w->Left() + in.Left, w->Top() + in.Top);
    }
    out = r;
    return true;
}

void TControl::PaintTo(QImage& surface, TPoint at) {
    PaintArea(surface, at, QRegion(at.X, at.Y, FWidth, FHeight));
}

void TControl::PaintArea(QImage&, TPoint, const QRegion&) {}

void TControl::Click() {
    // A linked action runs in place of OnClick only when there is no OnClick.
    if (OnClick) OnClick(this);
    else if (FActionLink) FActionLink->Execute();
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

bool TControl::MouseCapture() const { return gCapture == this; }

// Letting go works only for the holder, so a control cannot take the mouse from another one by
// releasing it.
void TControl::SetMouseCapture(bool v) {
    if (v) SetCaptureControl(this);
    else if (gCapture == this) SetCaptureControl(nullptr);
}

void TControl::CancelMouseHold() {
    // The press clicks nothing.
    ControlState &= ~csClicked;
    // When another control has already taken the mouse, gCapture is that one and stays. Otherwise
    // the release sends LParam 0, which does not come back into this method.
    if (gCapture == this) SetCaptureControl(nullptr);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

// Offers the turn to OnMouseWheel first; if that does not take it, the turn is gathered into whole
// notches, each of which runs the up or down handler. True means it is used up, and false lets
// WMMouseWheel pass it to the parent.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (handled) return true;
    const int notches = FWheelTurns.Add(WheelDelta);
    // Less than a whole notch so far: the answer of the last notch holds for the parts too, so a
    // smooth turn keeps going to the same taker.
    if (notches == 0) return FWheelTaken;
    // A handler may free the control: the notches left go nowhere then.
    const TControlWatch watch(this);
    // A count of -2 runs DoMouseWheelDown twice. The answer of the last notch is the one that
    // stands.
    for (int i = 0; i < std::abs(notches); ++i) {
        handled = notches < 0 ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
        // True here is needed, not just handy: WMMouseWheel then returns without reading the freed
        // control's parent.
        if (watch.Gone()) return true;
    }
    FWheelTaken = handled;
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::MouseButtonDown(TMessage& M, TMouseButton button) {
    if (button == mbLeft) {
        // Capture and csClicked are set before the handler runs, so that a handler which opens a
        // box can have both cancelled by EndMouseHold and the later release makes no click.
        if (ControlStyle & csCaptureMouse) SetMouseCapture(true);
        if (ControlStyle & csClickEvents) ControlState |= csClicked;
    }
    TShiftState shift = KeysToShiftState(M.WParam);
    if (M.Msg == WM_LBUTTONDBLCLK || M.Msg == WM_RBUTTONDBLCLK || M.Msg == WM_MBUTTONDBLCLK) shift |= ssDouble;
    MouseDown(button, shift, GetXLParam(M.LParam), GetYLParam(M.LParam));
}

// Ends a press. The capture is let go before Click, so that the click's code is free to open
// something that takes the mouse; OnMouseUp comes after OnClick.
void TControl::MouseButtonUp(TMessage& M, TMouseButton button) {
    const int x = GetXLParam(M.LParam), y = GetYLParam(M.LParam);
    if (button == mbLeft) {
        if (ControlStyle & csCaptureMouse) SetMouseCapture(false);
        // The flag is cleared before Click runs, so one press gives one click. A release outside
        // the client area gives none, though OnMouseUp still follows.
        if (ControlState & csClicked) {
            ControlState &= ~csClicked;
            if (ClientRect().Contains(Point(x, y))) Click();
        }
    }
    MouseUp(button, KeysToShiftState(M.WParam), x, y);
}

void TControl::WMLButtonDown(TMessage& M) { MouseButtonDown(M, mbLeft); }
void TControl::WMLButtonUp(TMessage& M) { MouseButtonUp(M, mbLeft); }
void TControl::WMRButtonDown(TMessage& M) { MouseButtonDown(M, mbRight); }
void TControl::WMRButtonUp(TMessage& M) { MouseButtonUp(M, mbRight); }
void TControl::WMMButtonDown(TMessage& M) { MouseButtonDown(M, mbMiddle); }
void TControl::WMMButtonUp(TMessage& M) { MouseButtonUp(M, mbMiddle); }

// Runs DblClick on the second press and does not set csClicked, so the release after a double
// click brings no further click. OnMouseDown follows, with ssDouble set.
void TControl::WMLButtonDblClk(TMessage& M) {
    if (ControlStyle & csCaptureMouse) SetMouseCapture(true);
    if (ControlStyle & csClickEvents) DblClick();
    TShiftState shift = KeysToShiftState(M.WParam) | ssDouble;
    MouseDown(mbLeft, shift, GetXLParam(M.LParam), GetYLParam(M.LParam));
}

void TControl::WMMouseMove(TMessage& M) {
    MouseMove(KeysToShiftState(M.WParam), GetXLParam(M.LParam), GetYLParam(M.LParam));
}

void TControl::WMMouseWheel(TMessage& M) {
    // The distance is the signed upper half of WParam: 0xFF88 has to become -120, not 65416, which
    // is why it is cast to 16 bits. The lower half holds the key flags.
    const int delta = static_cast<std::int16_t>((M.WParam >> 16) & 0xFFFF);
    const TPoint pos(GetXLParam(M.LParam), GetYLParam(M.LParam));
    if (DoMouseWheel(KeysToShiftState(M.WParam & 0xFFFF), delta, pos)) {
        M.Result = 1;
        return;
    }
    // Not taken: the parent may scroll instead.
    if (FParent) M.Result = FParent->Perform(M.Msg, M.WParam, M.LParam);
}

// Opens the control's own menu or that of the nearest parent that has one. Without a menu the
// result stays 0.
void TControl::WMContextMenu(TMessage& M) {
    TPopupMenu* menu = FPopupMenu;
    for (TControl* p = FParent; !menu && p; p = p->Parent()) menu = p->PopupMenu();
    if (!menu) return;
    TPoint at(GetXLParam(M.LParam), GetYLParam(M.LParam));
    // A key press has no mouse position and sends (-1, -1), so the control names a point of its
    // own, which is turned into screen coordinates.
    if (at.X == -1 && at.Y == -1) at = ClientToScreen(KeyboardMenuPoint());  // from the keyboard
    // Names the control asked, even when the menu is a parent's, so that one menu can serve
    // several controls. It has to be set before Popup, whose handlers may read it.
    menu->PopupComponent = this;
    menu->Popup(at.X, at.Y);
    M.Result = 1;
}

// The corner of the client area unless a control knows better; ItemMenuPoint helps those with a
// selected item.
TPoint TControl::KeyboardMenuPoint() { return Point(0, 0); }

void TControl::CMMouseEnter(TMessage&) {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage&) {
    if (OnMouseLeave) OnMouseLeave(this);
}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMVisibleChanged(TMessage&) {}
void TControl::CMTextChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMHintShow(TMessage&) {}
void TControl::CMDialogKey(TMessage&) {}
void TControl::CMDialogChar(TMessage&) {}
void TControl::CMParentFontChanged(TMessage&) { ParentFontChanged(); }
void TControl::CMParentColorChanged(TMessage&) { ParentColorChanged(); }

void TControl::CMParentShowHintChanged(TMessage&) {
    if (FParentShowHint && FParent) FShowHint = FParent->ShowHint();
}

// ---------------------------------------------------------------------------
// TGraphicControl
// ---------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()), FScratch(std::make_unique<QImage>(1, 1, QImage::Format_RGB32)) {
    // Between paints the canvas rests on a one-pixel image, so that it is usable, for instance to
    // measure text, when there is no surface to draw on.
    FCanvas->Attach(FScratch.get());
}

TGraphicControl::~TGraphicControl() { FCanvas->Detach(); }

// Paints the control at a point of the surface. The damage comes in surface coordinates, is cut to
// the control, and goes to the canvas relative to the control's corner, so Paint draws from (0,
// 0).
void TGraphicControl::PaintArea(QImage& surface, TPoint at, const QRegion& damage) {
    if (Width() <= 0 || Height() <= 0) return;
    const QRegion d = damage.intersected(QRect(at.X, at.Y, Width(), Height()));
    if (d.isEmpty()) return;
    ++FPaintCount;
    FCanvas->Detach();
    FCanvas->AttachWindow(&surface, at, TSize(Width(), Height()), d.translated(-at.X, -at.Y));
    FCanvas->Font().Assign(*Font());
    try {
        // Whether Paint ends normally or throws, the canvas must leave the surface, which is only
        // lent for this call, and go back to its scratch image.
        Paint();
    } catch (...) {
        FCanvas->Detach();
        FCanvas->Attach(FScratch.get());
        throw;
    }
    FCanvas->Detach();
    FCanvas->Attach(FScratch.get());
}

// ---------------------------------------------------------------------------
// TWinControl
// ---------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // Leave the parent while still a windowed control, so the tab list and
    // the form's focus bookkeeping let go of this control.
    if (FParent) FParent->RemoveControl(this);
    // Children the control does not own leave it; owned ones are freed by
    // their owner.
    while (!FControls.isEmpty()) FControls.back()->SetParent(nullptr);
    // A control without a parent may still hold the focus. It gets no WM_KILLFOCUS, being already
    // half destroyed.
    if (gFocused == this) gFocused = nullptr;
    if (FHandle) {
        // Timers are kept by handle, so they are stopped before the handle leaves the table.
        KillTimersOf(FHandle);
        Handles().remove(FHandle);
    }
}

// Makes the handle on first use and keeps it for the control's life; even RecreateWnd does not
// change the number, so stored handles stay good.
HWND TWinControl::Handle() {
    if (!FHandle) {
        FHandle = gNextHandle++;
        Handles().insert(FHandle, this);
    }
    return FHandle;
}

// Fills in the window style from the control's present state. The result is kept by Params(), so a
// change to something used here has to clear FParamsValid to be seen.
void TWinControl::CreateParams(TCreateParams& P) {
    P.Caption = Text();
    P.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (TabStop()) P.Style |= WS_TABSTOP;
    if (!Enabled()) P.Style |= WS_DISABLED;
    P.ExStyle = 0;
    P.X = Left();
    P.Y = Top();
    P.Width = Width();
    P.Height = Height();
    P.WinClassName = ClassName();
}

// Creates the window once, on the first paint or when recreated. FWndCreating stops a second entry
// while creation runs, and the small guard object takes it down again even if CreateWnd throws.
void TWinControl::HandleNeeded() {
    if (FWndCreated || FWndCreating) return;
    FWndCreating = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FWndCreating};
    Handle();
    FWndCreated = true;
    CreateWnd();
}

void TWinControl::CreateWnd() {}

void TWinControl::DestroyWnd() {
    // Sent while handle and timers still exist, so a handler can still use them to clean up.
    Perform(WM_DESTROY);
    if (FHandle) KillTimersOf(FHandle);
}

void TWinControl::BeforeDestruction() {
    TControl::BeforeDestruction();
    if (!FWndCreated) return;
    // Cleared first, so that DestroyWnd runs once for each time the window was created.
    FWndCreated = false;
    DestroyWnd();
}

// Takes up changed style settings. A window already created gets WM_DESTROY and CreateWnd again;
// one not created yet only has its kept parameters, bars and frame worked out anew.
void TWinControl::RecreateWnd() {
    if (FWndCreated) {
        FWndCreated = false;
        DestroyWnd();
        FParamsValid = false;
        HandleNeeded();
    }
    FParamsValid = false;
    const std::uint32_t style = Params().Style;
    // The window's bars follow its style again, as a new window's would.
    if (FScrollBars || (style & (WS_VSCROLL | WS_HSCROLL))) ScrollBarsState()->TakeStyle(style);
    RecalcNCArea();
    Invalidate();
}

// Makes the scroll bar state when it is first needed and sets it from the window style, so
// controls without bars carry none.
TWinScrollBars* TWinControl::ScrollBarsState() {
    if (!FScrollBars) {
        FScrollBars = std::make_unique<TWinScrollBars>(this);
        FScrollBars->TakeStyle(Params().Style);
    }
    return FScrollBars.get();
}

// Works out the frame by handing the whole window rectangle to WM_NCCALCSIZE and measuring what
// the handlers took off. At 200 by 100 with a vertical bar 17 wide, Right comes back as 183 and
// the right inset is 17. Results below 0 become 0.
void TWinControl::ComputeNCInsets() const {
    // A handler of the message may ask for the client area itself; without this guard that would
    // start the same calculation again.
    if (FNCComputing) return;
    FNCComputing = true;
    TRect r = Rect(0, 0, Width(), Height());
    TMessage m{WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r), 0};
    const_cast<TWinControl*>(this)->WindowProc(m);
    FNCInsets = Rect(std::max(0, r.Left), std::max(0, r.Top), std::max(0, Width() - r.Right),
                     std::max(0, Height() - r.Bottom));
    FNCValid = true;
    FNCComputing = false;
}

TRect TWinControl::NCInsets() const {
    if (!FNCValid && !FNCComputing) ComputeNCInsets();
    // During the calculation there is no valid value yet and the frame counts as empty, so
    // ClientRect then gives the whole window.
    return FNCValid ? FNCInsets : TRect();
}

TRect TWinControl::ClientRect() const {
    const TRect in = NCInsets();
    return Rect(0, 0, std::max(0, Width() - in.Left - in.Right), std::max(0, Height() - in.Top - in.Bottom));
}

TPoint TWinControl::ClientOrigin() const {
    TPoint p = TControl::ClientOrigin();
    const TRect in = NCInsets();
    return Point(p.X + in.Left, p.Y + in.Top);
}

// Works out the frame again, for instance when a bar appears. If the client area changed size, the
// control hears WM_SIZE and its children are laid out again, just as if the window had been
// resized.
void TWinControl::RecalcNCArea() {
    const TRect before = FNCValid ? ClientRect() : TRect();
    // Without an earlier value there is nothing to compare with, so no WM_SIZE goes out.
    const bool known = FNCValid;
    FNCValid = false;
    const TRect after = ClientRect();
    if (known && (before.Width() != after.Width() || before.Height() != after.Height())) {
        Perform(WM_SIZE, 0, MakeLParam(after.Width(), after.Height()));
        AlignControls();
    }
    Invalidate();
}

void TWinControl::InvalidateClientRect(const TRect* area) {
    if (!area) {
        Invalidate();
        return;
    }
    ++FInvalidateCount;
    TCustomForm* f = GetParentForm(this);
    TRect client;
    TPoint origin;
    if (!f || !ClientRectInForm(this, client, origin)) return;
    TRect a = *area;
    OffsetRect(a, origin.X, origin.Y);
    TRect r;
    if (IntersectRect(r, a, client)) f->InvalidateArea(QRegion(r.Left, r.Top, r.Width(), r.Height()));
}

// Keeps the parameters until FParamsValid is cleared, as they are read on each frame calculation.
// It is set only after CreateParams returned, so one that throws leaves no half-filled result in
// use.
const TCreateParams& TWinControl::Params() {
    if (!FParamsValid) {
        FParams = TCreateParams{};
        CreateParams(FParams);
        FParamsValid = true;
    }
    return FParams;
}

// A control contains itself; null is contained in nothing.
bool TWinControl::ContainsControl(const TControl* c) const {
    for (const TControl* p = c; p; p = p->Parent())
        if (p == this) return true;
    return false;
}

TControl* TWinControl::ControlAtPos(const TPoint& p, bool allowDisabled) {
    // Outside the client area (a form's own scroll bars, over the controls
    // it scrolls) the point is this control's.
    if (!ClientRect().Contains(p)) return this;
    // The last child in z-order lies on top.
    for (int i = int(FControls.size()) - 1; i >= 0; --i) {
        TControl* c = FControls[i];
        // Hidden children, and disabled ones unless asked for, let the point through to a sibling
        // below or to this control.
        if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
        if (!c->BoundsRect().Contains(p)) continue;
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            // Into the child's client coordinates; its non-client part
            // (border, scroll bars) is the child itself.
            const TRect in = w->NCInsets();
            // A child at (20, 30) with a frame of 2 sees the point (25, 40) as (3, 8).
            const TPoint q(p.X - c->Left() - in.Left, p.Y - c->Top() - in.Top);
            if (!w->ClientRect().Contains(q)) return w;
            return w->ControlAtPos(q, allowDisabled);
        }
        return c;
    }
    return this;
}

// Expects a control without a parent, as SetParent leaves it. The parent is set first, because
// taking over font, colour and hint setting reads it. The end of the list is the top of the
// z-order.
void TWinControl::InsertControl(TControl* c) {
    c->FParent = this;
    FControls << c;
    if (auto* w = dynamic_cast<TWinControl*>(c)) FTabList << w;
    c->ParentFontChanged();
    c->ParentColorChanged();
    if (c->ParentShowHint()) c->FShowHint = ShowHint();
    if (c->Align() != alNone) AlignControls();
    Invalidate();
}

void TWinControl::RemoveControl(TControl* c) {
    if (gFocused && ContainsControl(gFocused) && static_cast<TControl*>(gFocused) != this) {
        // Removing the focused control: the focus stays nowhere inside it.
        auto* w = dynamic_cast<TWinControl*>(c);
        // Cleared without WM_KILLFOCUS, as the control is leaving the tree.
        if (w && w->ContainsControl(gFocused)) gFocused = nullptr;
    }
    // Told while the control is still in its place, so the form can still follow its parents to
    // see what is affected.
    if (TCustomForm* f = GetParentForm(this)) f->ControlRemoved(c);
    FControls.removeAll(c);
    if (auto* w = dynamic_cast<TWinControl*>(c)) FTabList.removeAll(w);
    c->FParent = nullptr;
    if (c->Align() != alNone) AlignControls();
    Invalidate();
}

// Offers a message to the children in turn and stops at the first non-zero answer. The list is
// copied, because a handler may add or remove children.
void TWinControl::Broadcast(TMessage& M) {
    for (TControl* c : QList<TControl*>(FControls)) {
        c->WindowProc(M);
        if (M.Result != 0) return;
    }
}

int TWinControl::TabOrder() const {
    return FParent ? int(FParent->FTabList.indexOf(const_cast<TWinControl*>(this))) : -1;
}

void TWinControl::SetTabOrder(int v) {
    if (!FParent) return;
    auto& list = FParent->FTabList;
    const int cur = int(list.indexOf(this));
    if (cur < 0) return;
    // Out-of-range values go to the nearest end. The others shift: with A, B, C, moving C to 0
    // gives C, A, B.
    v = std::clamp(v, 0, int(list.size()) - 1);
    list.move(cur, v);
}

// Lists the windowed controls below this one in tab order, each followed at once by those inside
// it. FindNextControl walks this list.
void TWinControl::GetTabOrderList(QList<TWinControl*>& list) {
    for (TWinControl* c : FTabList) {
        list << c;
        c->GetTabOrderList(list);
    }
}

// Asks by message and not by class, so any control that answers with the radio button code belongs
// to a group.
bool TWinControl::IsRadioButton() { return (Perform(WM_GETDLGCODE) & DLGC_RADIOBUTTON) != 0; }

// The radio buttons with the same parent form the group, in tab order. It is empty for a control
// that is none itself.
QList<TWinControl*> TWinControl::RadioGroup() {
    QList<TWinControl*> group;
    if (!FParent || !IsRadioButton()) return group;
    for (TWinControl* c : FParent->FTabList)
        if (c == this || c->IsRadioButton()) group << c;
    return group;
}

// A radio group counts as one stop for Tab: the checked button that can take the focus, or else
// the first one that can. The TabStop property of radio buttons is not looked at.
bool TWinControl::IsTabStop() {
    if (!IsRadioButton()) return TabStop();
    const QList<TWinControl*> group = RadioGroup();
    for (TWinControl* c : group)
        if (c->CanFocus() && c->Perform(BM_GETCHECK) == BST_CHECKED) return c == this;
    for (TWinControl* c : group)
        if (c->CanFocus()) return c == this;
    return false;
}

TWinControl* TWinControl::NextInRadioGroup(bool GoForward) {
    const QList<TWinControl*> group = RadioGroup();
    const int at = int(group.indexOf(this));
    if (at < 0) return this;
    const int n = int(group.size());
    for (int step = 1; step < n; ++step) {
        // The doubled remainder keeps the index in range when going back: from 0 in a group of 3,
        // -1 % 3 is -1, and adding 3 gives 2, the last button.
        TWinControl* c = group[((GoForward ? at + step : at - step) % n + n) % n];
        if (c->CanFocus()) return c;
    }
    return this;
}

// Searches the controls below this one in tab order, going round at the ends. The starting control
// is tested last, so it may be the answer itself; null means that none fits.
TWinControl* TWinControl::FindNextControl(TWinControl* cur, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
    QList<TWinControl*> list;
    GetTabOrderList(list);
    if (list.isEmpty()) return nullptr;
    int start = int(list.indexOf(cur));
    // With no known start, the search begins one step before the first candidate: going forward
    // from the last entry reaches index 0 first, and going back from 0 reaches the last.
    if (start < 0) start = GoForward ? int(list.size()) - 1 : 0;
    int i = start;
    do {
        if (GoForward) {
            if (++i == list.size()) i = 0;
        } else {
            if (i == 0) i = int(list.size());
            --i;
        }
        TWinControl* c = list[i];
        if (c->CanFocus() && (!CheckTabStop || c->IsTabStop()) && (!CheckParent || c->Parent() == this))
            return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* cur, bool GoForward, bool CheckTabStop) {
    // Without the tab stop test only direct children of this control count, so the focus stays in
    // the group, as arrow keys need; with it, the search covers all levels.
    if (TWinControl* next = FindNextControl(cur, GoForward, CheckTabStop, !CheckTabStop)) next->SetFocus();
}

// Each control from this one up to the form must be visible and enabled; the form is not tested.
// In a tree without a form the whole chain is tested.
bool TWinControl::CanFocus() const {
    TCustomForm* form = GetParentForm(this);
    for (const TControl* c = this; c; c = c->Parent()) {
        if (c == form) return true;  // the form itself may still be hidden
        if (!c->Visible() || !c->Enabled()) return false;
    }
    return form == nullptr;
}

bool TWinControl::Focused() const { return gFocused == this; }

void TWinControl::SetFocus() {
    if (TCustomForm* form = GetParentForm(this)) {
        // The form decides about the focus among its controls; the direct way below is for trees
        // without a form.
        form->FocusControl(this);
        return;
    }
    if (!CanFocus()) throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    SetFocusedWindow(this);
}

// Adds to the base method what a window needs: marking the old rectangle, WM_SIZE with the new
// client size and a new layout of the children.
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const bool resized = std::max(0, AWidth) != Width() || std::max(0, AHeight) != Height();
    if (resized) Invalidate();  // the old rectangle too
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The kept parameters hold the position as well, so a mere move makes them stale too.
    FParamsValid = false;
    if (resized) {
        // Must come before WM_SIZE, whose ClientWidth and ClientHeight would otherwise be reckoned
        // with the frame of the old size.
        FNCValid = false;
        Perform(WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()));
        AlignControls();
    }
}

// Lays out the aligned children. Moving a child makes it ask its parent for a layout again, and
// FAligning ends that loop.
void TWinControl::AlignControls() {
    if (FAligning) return;
    FAligning = true;
    TRect r = ClientRect();
    AdjustClientRect(r);
    // Each child placed takes its strip off r for the next. In a client area of 200 by 100, a top
    // child 20 high and a left child 50 wide leave 150 by 80 to an alClient child.
    auto place = [&](TAlign which) {
        for (TControl* c : FControls) {
            if (c->Align() != which || !c->Visible()) continue;
            switch (which) {
            case alTop:
                c->SetBounds(r.Left, r.Top, r.Width(), c->Height());
                // The height is read again after SetBounds, so a child that settled on another one
                // still leaves no gap or overlap.
                r.Top += c->Height();
                break;
            case alBottom:
                c->SetBounds(r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
                r.Bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(r.Left, r.Top, c->Width(), r.Height());
                r.Left += c->Width();
                break;
            case alRight:
                c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), r.Height());
                r.Right -= c->Width();
                break;
            case alClient:
                // Takes nothing off r, so several alClient children lie over each other on the
                // same rectangle.
                c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
                break;
            default: break;
            }
        }
    };
    // Top and bottom first, then the sides, then what is left to the client.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
    FAligning = false;
}

// Paints the window at a point of the surface, cut to the damage. With painting switched off by
// WM_SETREDRAW it returns before the children, so the whole branch stays unpainted.
void TWinControl::PaintArea(QImage& surface, TPoint at, const QRegion& damage) {
    HandleNeeded();
    if (Width() <= 0 || Height() <= 0 || !FRedraw) return;
    const QRegion d = damage.intersected(QRect(at.X, at.Y, Width(), Height()));
    if (d.isEmpty()) return;
    ++FPaintCount;
    const TRect in = NCInsets();
    const TRect cr = ClientRect();
    const QRect client(at.X + in.Left, at.Y + in.Top, cr.Width(), cr.Height());
    // The non-client part first (borders, scroll bars), then the client
    // area, then the children in z-order, each cut to the damage.
    if (in.Left || in.Top || in.Right || in.Bottom) {
        const QRegion nc = d.subtracted(client);
        if (!nc.isEmpty()) {
            // The target is passed by its address in WParam and lives only during the call, so a
            // handler must not keep it.
            TPaintTarget t{&surface, at, TSize(Width(), Height()), nc.translated(-at.X, -at.Y)};
            Perform(WM_NCPAINT, reinterpret_cast<WPARAM>(&t));
        }
    }
    const QRegion dc = d.intersected(client);
    if (dc.isEmpty()) return;
    // Leaves out what children will cover anyway, which saves work and avoids showing the
    // background for a moment.
    const QRegion own = OwnPaintArea(dc, Point(client.x(), client.y()));
    if (!own.isEmpty()) {
        TPaintTarget t{&surface, Point(client.x(), client.y()), TSize(cr.Width(), cr.Height()),
                       own.translated(-client.x(), -client.y())};
        Perform(WM_PAINT, reinterpret_cast<WPARAM>(&t));
    }
    // The children get the damage cut to the client area, so they cannot draw over the frame or
    // the scroll bars. The list is copied in case a paint handler changes it.
    for (TControl* c : QList<TControl*>(FControls))
        if (c->Visible()) c->PaintArea(surface, Point(client.x() + c->Left(), client.y() + c->Top()), dc);
}

QRegion TWinControl::OwnPaintArea(const QRegion& damage, TPoint clientAt) const {
    QRegion own = damage;
    for (TControl* c : FControls) {
        if (!c->Visible() || !c->PaintsWholeClient()) continue;
        TPoint in(0, 0);
        if (auto* w = dynamic_cast<const TWinControl*>(c)) in = Point(w->NCInsets().Left, w->NCInsets().Top);
        const TRect cr = c->ClientRect();
        // Only the child's client area is taken off. Its frame stays in the parent's share, as
        // PaintsWholeClient says nothing about it.
        own -= QRect(clientAt.X + c->Left() + in.X, clientAt.Y + c->Top() + in.Y, cr.Width(), cr.Height());
    }
    return own;
}

// Tells whether the form used a navigation key in place of the control. The control can claim the
// key by answering CM_WANTSPECIALKEY or by its dialog code; otherwise the form gets CM_DIALOGKEY.
// False means the key goes on to the control as a normal key press.
bool TWinControl::DialogKeyTaken(unsigned vk, LPARAM keyData) {
    unsigned mask = 0;
    switch (vk) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: return false;
    }
    if (Perform(CM_WANTSPECIALKEY, vk, keyData) != 0) return false;
    // Only the key's own bit claims it: a control that wants all keys keeps
    // Enter and Escape, while Tab and the arrows still move the focus unless
    // it also wants those (as a multi-line edit without tabs does).
    const LRESULT code = Perform(WM_GETDLGCODE, vk, keyData);
    if (code & mask) return false;
    TCustomForm* form = GetParentForm(this);
    if (!form) return false;
    return form->Perform(CM_DIALOGKEY, vk, keyData) != 0;
}

// The same for characters: the form looks for an accelerator unless the control wants characters
// itself. With Alt held the control's wish is not asked, so Alt+F reaches a menu even from an
// edit; Alt+Space is left alone.
bool TWinControl::DialogCharTaken(QChar ch, LPARAM keyData) {
    TCustomForm* form = GetParentForm(this);
    if (!form) return false;
    const bool alt = (keyData & (LPARAM(1) << 29)) != 0;
    if (alt) {
        // Alt with a letter always asks the form for an accelerator.
        if (ch == QLatin1Char(' ')) return false;
    } else if (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) {
        return false;
    }
    return form->Perform(CM_DIALOGCHAR, ch.unicode(), keyData) != 0;
}

void TWinControl::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_SETFOCUS: {
        // The form learns of the new focus first: that is where CM_EXIT and
        // CM_ENTER come from.
        if (TCustomForm* form = GetParentForm(this))
            if (!form->SetFocusedControl(this)) return;
        // Reached only if the form accepted the change; when SetFocusedControl says no, the
        // control's own focus handling is skipped.
        WMSetFocus(M);
        return;
    }
    case WM_KEYDOWN: WMKeyDown(M); return;
    case WM_KEYUP: WMKeyUp(M); return;
    case WM_CHAR: WMChar(M); return;
    case WM_SYSKEYDOWN: WMSysKeyDown(M); return;
    case WM_SYSKEYUP: WMSysKeyUp(M); return;
    case WM_SYSCHAR: WMSysChar(M); return;
    case WM_KILLFOCUS: WMKillFocus(M); return;
    case WM_GETDLGCODE: WMGetDlgCode(M); return;
    case WM_PAINT: WMPaint(M); return;
    case WM_NCCALCSIZE: WMNCCalcSize(M); return;
    case WM_NCHITTEST: WMNCHitTest(M); return;
    case WM_NCPAINT: WMNCPaint(M); return;
    case WM_NCMOUSEMOVE: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONUP: case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: case WM_NCRBUTTONUP: case WM_NCRBUTTONDBLCLK: case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP: case WM_NCMBUTTONDBLCLK:
        WMNCMouse(M);
        return;
    case WM_SETREDRAW:
        // Off: the control and its children are not painted; on again, the
        // caller repaints.
        FRedraw = M.WParam != 0;
        return;
    case WM_MOUSEMOVE: case WM_LBUTTONUP: case WM_CANCELMODE: case WM_CAPTURECHANGED:
        // While a scroll bar tracks the mouse, the mouse is the bar's.
        if (FScrollBars && FScrollBars->Tracking()) {
            // The message gives client coordinates, but the bars lie outside the client area and
            // reckon from the window's corner, so the insets are added.
            const TRect in = NCInsets();
            const TPoint w(GetXLParam(M.LParam) + in.Left, GetYLParam(M.LParam) + in.Top);
            if (M.Msg == WM_MOUSEMOVE) FScrollBars->MouseMove(w);
            else if (M.Msg == WM_LBUTTONUP) FScrollBars->MouseUp(w);
            else FScrollBars->CancelTracking();
            return;
        }
        TControl::WndProc(M);
        return;
    case WM_SIZE: WMSize(M); return;
    case WM_TIMER: WMTimer(M); return;
    case CM_ENTER: CMEnter(M); return;
    case CM_EXIT: CMExit(M); return;
    case CM_WANTSPECIALKEY: CMWantSpecialKey(M); return;
    case CM_SHOWHINTCHANGED: {
        TMessage child{CM_PARENTSHOWHINTCHANGED, 0, 0, 0};
        for (TControl* c : QList<TControl*>(FControls)) c->WindowProc(child);
        return;
    }
    default: TControl::WndProc(M); return;
    }
}

// Gives the key to the form first if it has KeyPreview, then to this control. A handler swallows
// it by setting it to 0, which is the true returned here.
bool TWinControl::DoKeyDown(TMessage& M) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(M)) return true;
    unsigned key = static_cast<unsigned>(M.WParam);
    KeyDown(key, KeyDataToShiftState(M.LParam));
    // Written back, so that a key replaced by the form's handler is the one this control sees, and
    // the caller sees the final value.
    M.WParam = key;
    return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& M) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyUp(M)) return true;
    unsigned key = static_cast<unsigned>(M.WParam);
    KeyUp(key, KeyDataToShiftState(M.LParam));
    M.WParam = key;
    return key == 0;
}

// The same order as for keys: form first, then control, with a character of 0 meaning swallowed.
// The possibly changed character is written back for whoever handles it next.
bool TWinControl::DoKeyPress(TMessage& M) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(M)) return true;
    QChar ch(static_cast<char16_t>(M.WParam));
    KeyPress(ch);
    M.WParam = ch.unicode();
    return ch.unicode() == 0;
}

void TWinControl::KeyDown(unsigned& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(unsigned& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(QChar& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::WMKeyDown(TMessage& M) { M.Result = DoKeyDown(M) ? 1 : 0; }
void TWinControl::WMKeyUp(TMessage& M) { M.Result = DoKeyUp(M) ? 1 : 0; }
void TWinControl::WMChar(TMessage& M) { M.Result = DoKeyPress(M) ? 1 : 0; }
void TWinControl::WMSysKeyDown(TMessage& M) { M.Result = DoKeyDown(M) ? 1 : 0; }
void TWinControl::WMSysKeyUp(TMessage& M) { M.Result = DoKeyUp(M) ? 1 : 0; }
void TWinControl::WMSysChar(TMessage& M) { DefaultHandler(M); }
void TWinControl::WMSetFocus(TMessage& M) { DefaultHandler(M); }
void TWinControl::WMKillFocus(TMessage& M) { DefaultHandler(M); }
void TWinControl::WMGetDlgCode(TMessage& M) { M.Result = 0; }
// WParam holds the address of the target that PaintArea prepared; without one there is nothing to
// draw on.
void TWinControl::WMPaint(TMessage& M) {
    if (M.WParam) PaintWindow(*reinterpret_cast<const TPaintTarget*>(M.WParam));
    else DefaultHandler(M);
}

void TWinControl::WMNCCalcSize(TMessage& M) {
    if (!M.LParam) return;
    // The window's scroll bars take their room from the right and bottom.
    std::uint32_t style = Params().Style;
    // A window with neither bar state nor bar style returns before ScrollBarsState would create
    // one.
    if (!FScrollBars && !(style & (WS_VSCROLL | WS_HSCROLL))) return;
    TWinScrollBars* s = ScrollBarsState();
    auto& r = *reinterpret_cast<TRect*>(M.LParam);
    // Held at the left edge, so that a window 10 wide with a bar of 17 ends up with no width and
    // not with -7.
    if (s->Bar(SB_VERT).Shown) r.Right = std::max(r.Left, r.Right - s->Thickness(SB_VERT));
    if (s->Bar(SB_HORZ).Shown) r.Bottom = std::max(r.Top, r.Bottom - s->Thickness(SB_HORZ));
}

// Names the part of the window at a screen point, in the WM_NCHITTEST codes. What is neither
// client area nor a bar counts as border, and points outside the window give HTNOWHERE.
void TWinControl::WMNCHitTest(TMessage& M) {
    const TPoint screen(GetXLParam(M.LParam), GetYLParam(M.LParam));
    const TPoint local = ScreenToClient(screen);
    if (ClientRect().Contains(local)) {
        M.Result = HTCLIENT;
        return;
    }
    const TRect in = NCInsets();
    const TPoint w(local.X + in.Left, local.Y + in.Top);
    if (!Rect(0, 0, Width(), Height()).Contains(w)) M.Result = HTNOWHERE;
    else if (FScrollBars && FScrollBars->BarRect(SB_VERT).Contains(w)) M.Result = HTVSCROLL;
    else if (FScrollBars && FScrollBars->BarRect(SB_HORZ).Contains(w)) M.Result = HTHSCROLL;
    else M.Result = HTBORDER;
}

void TWinControl::WMNCPaint(TMessage& M) {
    // The frame's own drawing is left to subclasses; here only existing scroll bars are painted,
    // on a target reckoned from the window's corner.
    if (!M.WParam || !FScrollBars) return;
    TCanvas c;
    reinterpret_cast<const TPaintTarget*>(M.WParam)->AttachCanvas(c);
    FScrollBars->PaintWindowBars(&c);
}

void TWinControl::WMNCMouse(TMessage& M) {
    const bool press = M.Msg == WM_NCLBUTTONDOWN || M.Msg == WM_NCLBUTTONDBLCLK;
    // Only left presses on a bar start its tracking. Moves and the release then come as client
    // messages, and WndProc passes them to the bar.
    if (press && FScrollBars && (M.WParam == HTVSCROLL || M.WParam == HTHSCROLL)) {
        const TPoint local = ScreenToClient(Point(GetXLParam(M.LParam), GetYLParam(M.LParam)));
        const TRect in = NCInsets();
        FScrollBars->MouseDown(M.WParam == HTVSCROLL ? SB_VERT : SB_HORZ, Point(local.X + in.Left, local.Y + in.Top));
        M.Result = 0;
        return;
    }
    DefaultHandler(M);
}
void TWinControl::WMSize(TMessage& M) { DefaultHandler(M); }
void TWinControl::WMTimer(TMessage& M) { DefaultHandler(M); }
void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }
void TWinControl::CMWantSpecialKey(TMessage& M) { M.Result = 0; }

// Each windowed child passes the key on to its own children the same way, so the whole branch is
// asked until one answers with a non-zero result.
void TWinControl::CMDialogKey(TMessage& M) { Broadcast(M); }
void TWinControl::CMDialogChar(TMessage& M) { Broadcast(M); }

void TWinControl::CMEnabledChanged(TMessage& M) {
    // A disabled control gives up the focus it holds.
    if (!Enabled() && gFocused && ContainsControl(gFocused))
        if (TCustomForm* form = GetParentForm(this); form && form != this) form->DefocusControl(this);
    // WS_DISABLED is part of the kept style.
    FParamsValid = false;
    TControl::CMEnabledChanged(M);
}

void TWinControl::CMVisibleChanged(TMessage& M) {
    if (!Visible() && gFocused && ContainsControl(gFocused))
        if (TCustomForm* form = GetParentForm(this); form && form != this) form->DefocusControl(this);
    TControl::CMVisibleChanged(M);
}

// Repaints, then tells the children, who take the font over if they follow it and in turn tell
// theirs.
void TWinControl::CMFontChanged(TMessage& M) {
    TControl::CMFontChanged(M);
    TMessage child{CM_PARENTFONTCHANGED, 0, 0, 0};
    for (TControl* c : QList<TControl*>(FControls)) c->WindowProc(child);
}

void TWinControl::CMColorChanged(TMessage& M) {
    TControl::CMColorChanged(M);
    TMessage child{CM_PARENTCOLORCHANGED, 0, 0, 0};
    for (TControl* c : QList<TControl*>(FControls)) c->WindowProc(child);
}

// Passed on to all children; each decides by its own ParentShowHint whether to take the value.
void TWinControl::CMParentShowHintChanged(TMessage& M) {
    TControl::CMParentShowHintChanged(M);
    TMessage child{CM_PARENTSHOWHINTCHANGED, 0, 0, 0};
    for (TControl* c : QList<TControl*>(FControls)) c->WindowProc(child);
}

// ---------------------------------------------------------------------------
// TCustomControl
// ---------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()),
      FScratch(std::make_unique<QImage>(1, 1, QImage::Format_RGB32)) {
    // As with graphic controls, the canvas rests on a one-pixel image while nothing is being
    // painted.
    FCanvas->Attach(FScratch.get());
}

TCustomControl::~TCustomControl() { FCanvas->Detach(); }

// Binds the canvas to the surface for the length of Paint, with the control's font and its colour
// as brush. The guard object puts it back on the scratch image on each way out, a throw included,
// as the surface is lent for this call only.
void TCustomControl::PaintWindow(const TPaintTarget& target) {
    FCanvas->Detach();
    target.AttachCanvas(*FCanvas);
    FCanvas->Font().Assign(*Font());
    FCanvas->Brush().SetColor(Color());
    struct Rebind {
        TCustomControl* self;
        ~Rebind() {
            self->FCanvas->Detach();
            self->FCanvas->Attach(self->FScratch.get());
        }
    } rebind{this};
    Paint();
}

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// Leaves its parent and lets go of its children without deleting them; their owners do that.
TMenuItem::~TMenuItem() {
    if (FParent) FParent->FItems.removeAll(this);
    for (TMenuItem* i : FItems) i->FParent = nullptr;
}

void TMenuItem::Add(TMenuItem* item) { Insert(int(FItems.size()), item); }

// An item can be in one menu at a time, so it must be removed before it is inserted elsewhere. An
// index out of range is moved to the nearest end: -5 inserts first, 99 last.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (item->FParent) throw EInvalidOperation(QStringLiteral("Menu inserted twice"));
    item->FParent = this;
    FItems.insert(std::clamp(index, 0, int(FItems.size())), item);
}

// Only takes the item out; it is not deleted, and an item not in this menu is left untouched.
void TMenuItem::Remove(TMenuItem* item) {
    if (FItems.removeAll(item)) item->FParent = nullptr;
}

void TMenuItem::Clear() {
    for (TMenuItem* i : QList<TMenuItem*>(FItems)) {
        Remove(i);
        // Only items without an owner are deleted here; the others would be deleted a second time
        // by their owner.
        if (i->Owner() == nullptr) delete i;
    }
}

void TMenuItem::Click() {
    if (Enabled && OnClick) OnClick(this);
}

namespace {
// Shared by all pop-up menus; when set, it picks the item in place of showing a menu on the
// screen.
TPopupMenu::TChooser gMenuChooser;
}

// The root item has no owner, so the destructor has to delete it.
TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) {}

TPopupMenu::~TPopupMenu() { delete FItems; }

void TPopupMenu::SetChooser(TChooser chooser) { gMenuChooser = std::move(chooser); }

// Shows the menu and runs the chosen item, returning it, or null if nothing usable was picked. The
// point is stored before OnPopup, so that handler can read it, and OnPopup runs before the menu
// appears, so it can still change the items.
TMenuItem* TPopupMenu::Popup(int X, int Y) {
    FPopupPoint = Point(X, Y);
    if (OnPopup) OnPopup(this);
    TMenuItem* chosen = gMenuChooser ? gMenuChooser(this, FPopupPoint) : PopupMenuOnScreen(this, FPopupPoint);
    // Tested again here because a chooser may return an item that is disabled or hidden. An item
    // without an OnClick is still returned as chosen.
    if (chosen && chosen->Enabled && chosen->Visible) {
        chosen->Click();
        return chosen;
    }
    return nullptr;
}
