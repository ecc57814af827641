#include "platform/controls/Input.h"

#include "platform/controls/FormHost.h"
#include "platform/controls/KeyboardRouting.h"
#include "platform/controls/Forms.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <utility>

namespace Input {
namespace {

void ApplyModifiers(TShiftState shift) {
    SetKeyDown(VK_LSHIFT, (shift & ssShift) != 0);
    SetKeyDown(VK_LCONTROL, (shift & ssCtrl) != 0);
    SetKeyDown(VK_LMENU, (shift & ssAlt) != 0);
}

TWinControl* KeyTarget() {
    if (TWinControl* f = FocusedControl()) return f;
    TCustomForm* form = Screen()->ActiveForm();
    return form && form->IsShownOnScreen() ? form : nullptr;
}

WPARAM MouseKeys(TShiftState shift) {
    WPARAM k = 0;
    if (shift & ssShift) k |= MK_SHIFT;
    if (shift & ssCtrl) k |= MK_CONTROL;
    if (GetKeyState(VK_LBUTTON) < 0) k |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0) k |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0) k |= MK_MBUTTON;
    return k;
}

unsigned ButtonVk(TMouseButton b) {
    return b == mbLeft ? VK_LBUTTON : b == mbRight ? VK_RBUTTON : VK_MBUTTON;
}

unsigned DownMsg(TMouseButton b) {
    return b == mbLeft ? WM_LBUTTONDOWN : b == mbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
}
unsigned UpMsg(TMouseButton b) { return b == mbLeft ? WM_LBUTTONUP : b == mbRight ? WM_RBUTTONUP : WM_MBUTTONUP; }

// Where the input layer last put the mouse, in screen coordinates.
TPoint gInputCursor;
TPoint GetCursorPosFromInput() { return gInputCursor; }

// The control that receives mouse input at a client point of `c`, and the
// point in its coordinates.
TControl* MouseTarget(TControl* c, int x, int y, TPoint& local) {
    const TPoint screen = c->ClientToScreen(Point(x, y));
    gInputCursor = screen;
    SetCursorPos(screen);
    TControl* t = GetCaptureControl() ? GetCaptureControl() : c;
    local = t->ScreenToClient(screen);
    return t;
}

// A click outside a shown popup form ends it: it hears its deactivation.
void DeactivatePopupsOutside(TControl* c) {
    TCustomForm* target = GetParentForm(c);
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        auto* popup = dynamic_cast<TPopupForm*>(Screen()->Forms(i));
        if (popup && popup != target && popup->IsShownOnScreen()) popup->Perform(CM_DEACTIVATE);
    }
}

// A press on another form while a frameless stay-on-top form that takes the
// activation (a drop-down's popup) holds it activates the pressed form first,
// as the platform does: the popup hears WM_ACTIVATE with WA_INACTIVE.
void ActivatePressedForm(TControl* c) {
    TCustomForm* active = Screen()->ActiveForm();
    if (!active || !active->Active() || !active->IsShownOnScreen()) return;
    if (active->BorderStyle() != bsNone || active->FormStyle() != fsStayOnTop || dynamic_cast<TPopupForm*>(active))
        return;
    TCustomForm* target = GetParentForm(c);
    if (!target || target == active || dynamic_cast<TPopupForm*>(target)) return;
    if (target->IsShownOnScreen() && target->CanFocus()) target->SetFocus();
}

// The part of a windowed control's window under the mouse, by WM_NCHITTEST:
// HTCLIENT for the client area, or a non-client part (border, scroll bar).
// A control holding the capture, and a control without a window, have only
// their client area.
int HitTestAt(TControl* t, TPoint screen) {
    auto* w = dynamic_cast<TWinControl*>(t);
    if (!w || t == GetCaptureControl()) return HTCLIENT;
    return int(w->Perform(WM_NCHITTEST, 0, MakeLParam(screen.X, screen.Y)));
}

bool IsNonClient(int hit) { return hit != HTCLIENT && hit != HTNOWHERE; }

// A mouse message for the non-client part: its WM_NC* counterpart with the
// hit-test code and the screen point.
void SendNonClient(TControl* t, unsigned clientMsg, int hit, TPoint screen) {
    t->Perform(clientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, WPARAM(hit), MakeLParam(screen.X, screen.Y));
}

void SendButtonDown(TControl* c, TMouseButton button, int x, int y, TShiftState shift, unsigned msg) {
    ApplyModifiers(shift);
    SetKeyDown(int(ButtonVk(button)), true);
    Application()->CancelHint();
    DeactivatePopupsOutside(c);
    ActivatePressedForm(c);
    TPoint p;
    TControl* t = MouseTarget(c, x, y, p);
    // A disabled control gets no mouse input.
    if (t != GetCaptureControl() && !t->Enabled()) return;
    const TPoint screen = GetCursorPosFromInput();
    const int hit = HitTestAt(t, screen);
    const TControlWatch pressed(t);
    if (IsNonClient(hit)) SendNonClient(t, msg, hit, screen);
    else t->Perform(msg, MouseKeys(shift), MakeLParam(p.X, p.Y));
    // A question box shown while the press was told (by a handler of the
    // control, or of the focus the press moved) took its release and counted
    // the button up: what the control started after the box (a hold, a
    // selection, a sizing) ends unfinished, as a press whose hold is taken
    // does.
    if (GetKeyState(int(ButtonVk(button))) >= 0) {
        Application()->Guard([&pressed, t] {
            if (TControl* held = GetCaptureControl()) {
                SetCaptureControl(nullptr);
                held->Perform(WM_CANCELMODE);
            }
            if (!pressed.Gone()) t->Perform(WM_CANCELMODE);
        });
    }
}

}  // namespace

bool IsExtendedKey(unsigned vk) {
    switch (vk) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT:
    case VK_DOWN: case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_RCONTROL: case VK_RMENU:
    case VK_NUMLOCK:
        return true;
    default: return false;
    }
}

namespace {
// The key event being translated: its virtual key, its Shift and Alt state
// and the character the keyboard layout gives it (null when none).
struct TKeyInHand {
    unsigned Vk = 0;
    TShiftState Shift = 0;
    QChar Char;
};
TKeyInHand gKeyInHand;

// The characters of keys whose character is the same on every layout.
QChar FixedCharForKey(unsigned vk, TShiftState shift) {
    const bool ctrl = (shift & ssCtrl) && !(shift & ssAlt);
    const bool upper = (shift & ssShift) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return QChar(char16_t(vk - 'A' + 1));
        return QChar(char16_t(upper ? vk : vk + 32));
    }
    if (ctrl) {
        if (vk == VK_RETURN) return QChar(char16_t(10));
        if (vk == VK_BACK) return QChar(char16_t(127));
        if (vk == VK_ESCAPE) return QChar(char16_t(27));
        return QChar();
    }
    if (vk >= '0' && vk <= '9') return QChar(char16_t(vk));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return QChar(char16_t('0' + vk - VK_NUMPAD0));
    switch (vk) {
    case VK_RETURN: return QChar(char16_t(13));
    case VK_ESCAPE: return QChar(char16_t(27));
    case VK_TAB: return QChar(char16_t(9));
    case VK_BACK: return QChar(char16_t(8));
    case VK_SPACE: return QChar(char16_t(' '));
    case VK_MULTIPLY: return QChar(char16_t('*'));
    case VK_ADD: return QChar(char16_t('+'));
    case VK_SUBTRACT: return QChar(char16_t('-'));
    case VK_DECIMAL: return QChar(char16_t('.'));
    case VK_DIVIDE: return QChar(char16_t('/'));
    default: return QChar();
    }
}
}  // namespace

QChar CharForKey(unsigned vk, TShiftState shift) {
    const QChar fixed = FixedCharForKey(vk, shift);
    if (!fixed.isNull()) return fixed;
    // Any other key makes what the layout made of it: while a key press is
    // translated, its own key with its own Shift and Alt state ("+", "-",
    // "*" and "/" of the main keyboard, wherever the layout puts them).
    const TKeyInHand& k = gKeyInHand;
    if (vk != 0 && vk == k.Vk && !(shift & ssCtrl) && (shift & (ssShift | ssAlt)) == k.Shift) return k.Char;
    return QChar();
}

namespace {
// The keyboard's context-menu request, as the platform's default key
// handling makes it: a key the focused control did not take (its answer 0)
// sends that control WM_CONTEXTMENU with the keyboard's position (-1, -1),
// Shift+F10 at its press and the Menu key at its release. The control must
// still hold the focus after its own handling of the key.
void ContextMenuFromKey(TWinControl* t, LRESULT answer) {
    if (answer != 0 || KeyTarget() != t) return;
    t->Perform(WM_CONTEXTMENU, WPARAM(t->Handle()), MakeLParam(-1, -1));
}
}  // namespace

bool KeyDown(unsigned vk, TShiftState shift, bool extended) {
    bool taken = false;
    Application()->Guard([&] {
        ApplyModifiers(shift);
        SetKeyDown(int(vk), true);
        Application()->CancelHint();
        TWinControl* t = KeyTarget();
        if (!t) return;
        const bool alt = (shift & ssAlt) != 0;
        const LPARAM data = KeyDataFor(vk, extended || IsExtendedKey(vk), alt, false);
        if (t->DialogKeyTaken(vk, data)) {
            taken = true;
            return;
        }
        const LRESULT answer = t->Perform(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, data);
        if (vk == VK_F10 && (shift & (ssShift | ssCtrl | ssAlt)) == ssShift) ContextMenuFromKey(t, answer);
    });
    return taken;
}

namespace {
// The main-block key that types a character (0 when none is known).
unsigned KeyOfChar(QChar ch) {
    const char16_t c = ch.toUpper().unicode();
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return c;
    switch (c) {
    case 8: return VK_BACK;
    case 9: return VK_TAB;
    case 13: return VK_RETURN;
    case 27: return VK_ESCAPE;
    case u' ': return VK_SPACE;
    case u'-': return 0xBD;
    case u'=': return 0xBB;
    case u',': return 0xBC;
    case u'.': return 0xBE;
    case u'/': return 0xBF;
    case u';': return 0xBA;
    default: return 0;
    }
}
}  // namespace

void Char(QChar ch, bool alt, unsigned vk) {
    Application()->Guard([&] {
        TWinControl* t = KeyTarget();
        if (!t) return;
        const unsigned key = vk ? vk : KeyOfChar(ch);
        const LPARAM data = KeyDataFor(key, key && IsExtendedKey(key), alt, false);
        if (t->DialogCharTaken(ch, data)) return;
        t->Perform(alt ? WM_SYSCHAR : WM_CHAR, ch.unicode(), data);
    });
}

void KeyUp(unsigned vk, TShiftState shift, bool extended) {
    Application()->Guard([&] {
        ApplyModifiers(shift);
        TWinControl* t = KeyTarget();
        if (!t) return;
        const bool alt = (shift & ssAlt) != 0;
        const LRESULT answer =
            t->Perform(alt ? WM_SYSKEYUP : WM_KEYUP, vk, KeyDataFor(vk, extended || IsExtendedKey(vk), alt, true));
        if (vk == VK_APPS) ContextMenuFromKey(t, answer);
    });
    SetKeyDown(int(vk), false);
}

void KeyStroke(unsigned vk, TShiftState shift) {
    const bool taken = KeyDown(vk, shift);
    if (!taken) {
        const QChar ch = CharForKey(vk, shift);
        if (!ch.isNull()) Char(ch, (shift & ssAlt) != 0, vk);
    }
    KeyUp(vk, shift);
    ApplyModifiers(0);
}

void MouseDown(TControl* c, TMouseButton button, int x, int y, TShiftState shift) {
    Application()->Guard([&] { SendButtonDown(c, button, x, y, shift, DownMsg(button)); });
}

void MouseUp(TControl* c, TMouseButton button, int x, int y, TShiftState shift) {
    Application()->Guard([&] {
        ApplyModifiers(shift);
        SetKeyDown(int(ButtonVk(button)), false);
        TPoint p;
        TControl* t = MouseTarget(c, x, y, p);
        const bool captured = t == GetCaptureControl();
        if (!captured && !t->Enabled()) return;
        const TPoint screen = GetCursorPosFromInput();
        const int hit = HitTestAt(t, screen);
        if (IsNonClient(hit)) {
            SendNonClient(t, UpMsg(button), hit, screen);
            return;
        }
        t->Perform(UpMsg(button), MouseKeys(shift), MakeLParam(p.X, p.Y));
        // The platform follows a right-button release with the context menu.
        if (button == mbRight) {
            const TPoint s = GetCursorPos();
            t->Perform(WM_CONTEXTMENU, 0, MakeLParam(s.X, s.Y));
        }
    });
}

void Click(TControl* c, int x, int y, TMouseButton button, TShiftState shift) {
    MouseDown(c, button, x, y, shift);
    MouseUp(c, button, x, y, shift);
}

void DoubleClick(TControl* c, int x, int y, TShiftState shift) {
    Click(c, x, y, mbLeft, shift);
    Application()->Guard([&] { SendButtonDown(c, mbLeft, x, y, shift, WM_LBUTTONDBLCLK); });
    MouseUp(c, mbLeft, x, y, shift);
}

void MouseMove(TControl* c, int x, int y, TShiftState shift) {
    Application()->Guard([&] {
        ApplyModifiers(shift);
        TControl* old = Application()->MouseControl();
        if (old != c) {
            Application()->SetMouseControl(c);
            if (old) old->Perform(CM_MOUSELEAVE);
            c->Perform(CM_MOUSEENTER);
        }
        TPoint p;
        TControl* t = MouseTarget(c, x, y, p);
        const TPoint screen = GetCursorPosFromInput();
        const int hit = HitTestAt(t, screen);
        // The control under the mouse chooses the cursor (none while a
        // control holds the mouse).
        if (!GetCaptureControl()) {
            auto* w = dynamic_cast<TWinControl*>(c);
            const HWND h = w ? w->Handle() : (c->Parent() ? c->Parent()->Handle() : 0);
            c->Perform(WM_SETCURSOR, WPARAM(h), MakeLParam(hit == HTNOWHERE ? HTCLIENT : hit, WM_MOUSEMOVE));
        }
        if (IsNonClient(hit)) SendNonClient(t, WM_MOUSEMOVE, hit, screen);
        else t->Perform(WM_MOUSEMOVE, MouseKeys(shift), MakeLParam(p.X, p.Y));
        Application()->HintMouseMessage(c, Point(x, y));
    });
}

void MouseLeave() {
    Application()->Guard([&] {
        TControl* old = Application()->MouseControl();
        Application()->SetMouseControl(nullptr);
        Application()->CancelHint();
        if (old) old->Perform(CM_MOUSELEAVE);
    });
}

int WheelUnitsOf(int angleY, int pixelY) {
    const long long units = angleY != 0 ? (long long)angleY : 12LL * pixelY;
    return int(std::clamp<long long>(units, -WheelTurnBound, WheelTurnBound));
}

void Wheel(TControl* c, int delta, TShiftState shift) {
    delta = std::clamp(delta, -WheelTurnBound, WheelTurnBound);
    Application()->Guard([&] {
        ApplyModifiers(shift);
        const TPoint s = GetCursorPos();
        const WPARAM w = (MouseKeys(shift) & 0xFFFF) | (WPARAM(std::uint16_t(delta)) << 16);
        c->Perform(WM_MOUSEWHEEL, w, MakeLParam(s.X, s.Y));
    });
}

// ---------------------------------------------------------------------------
// The toolkit's events
// ---------------------------------------------------------------------------

unsigned VkFromQtKey(int k, bool keypad) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return unsigned('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return keypad ? unsigned(VK_NUMPAD0 + (k - Qt::Key_0)) : unsigned('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return unsigned(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return keypad ? unsigned(VK_MULTIPLY) : 0u;
    case Qt::Key_Plus: return keypad ? unsigned(VK_ADD) : 0xBBu;
    case Qt::Key_Minus: return keypad ? unsigned(VK_SUBTRACT) : 0xBDu;
    case Qt::Key_Period: return keypad ? unsigned(VK_DECIMAL) : 0xBEu;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Slash: return keypad ? unsigned(VK_DIVIDE) : 0xBFu;
    default: return 0;
    }
}

namespace {
TShiftState ShiftOf(Qt::KeyboardModifiers m) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    return s;
}

TMouseButton ButtonOf(Qt::MouseButton b) {
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

// The control under a point of the form's client area, and the point in it.
TControl* HitTest(TCustomForm* form, const QPointF& pos, TPoint& local) {
    const TPoint p(int(pos.x()), int(pos.y()));
    TControl* c = form->ControlAtPos(p);
    local = c->ScreenToClient(form->ClientToScreen(p));
    return c;
}
}  // namespace

namespace {
// Messages posted before an input arrived are handled before it, as the
// platform's queue hands out posted messages ahead of input: a character
// that a grid posts to the editor it opens reaches the editor before the
// keys typed after it. A handler that posts again is served too, a few
// rounds at most, so a message that re-posts itself cannot hold the input.
void DeliverPostedBeforeInput() {
    for (int round = 0; round < 8 && PostedMessageCount() > 0; ++round) DrainPostedMessages();
}

// Text a key event types: printable characters, not the control characters
// the toolkit attaches to Enter, Tab, Backspace, Escape or Delete.
bool TypesText(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127) return false;
    return true;
}

// Each UTF-16 unit of `text` as one character, in order. What the handling
// of one unit posts (the first character a grid hands to the editor it
// opens) is delivered before the next unit, as it is before the next key.
void CharsOf(const QString& text, bool alt, unsigned vk) {
    for (int i = 0; i < text.size(); ++i) {
        if (i > 0) DeliverPostedBeforeInput();
        Char(text[i], alt, vk);
    }
}

// The virtual key of a key event; a key without one of its own is
// VK_PACKET, which controls ignore.
unsigned VkOf(const QKeyEvent* k) {
    const unsigned mapped = VkFromQtKey(k->key(), k->modifiers() & Qt::KeypadModifier);
    return mapped ? mapped : unsigned(VK_PACKET);
}

// The character the layout gives a key event, Ctrl left out: its text, or
// with Ctrl the symbol the toolkit names the key by (Ctrl turns some of
// them into control characters in the text).
QChar LayoutCharOf(const QKeyEvent* k) {
    const QString text = k->text();
    if (!(k->modifiers() & Qt::ControlModifier) && text.size() == 1 && TypesText(text)) return text[0];
    const int key = k->key();
    if (key > 0x20 && key < 0x7F && !QChar(char16_t(key)).isLetter()) return QChar(char16_t(key));
    return QChar();
}

void TranslateKeyPress(QKeyEvent* k) {
    const bool keypad = k->modifiers() & Qt::KeypadModifier;
    const unsigned vk = VkOf(k);
    const bool mapped = vk != VK_PACKET;
    const TShiftState shift = ShiftOf(k->modifiers());
    // CharForKey answers for this key as the layout has it while the key's
    // messages are handled (a key that opens a modal loop keeps its own).
    const TKeyInHand outer = gKeyInHand;
    gKeyInHand = {vk, shift & (ssShift | ssAlt), LayoutCharOf(k)};
    struct TRestore {
        TKeyInHand Saved;
        ~TRestore() { gKeyInHand = Saved; }
    } restore{outer};
    if (KeyDown(vk, shift, keypad)) return;
    const QString text = k->text();
    const bool ctrl = (shift & ssCtrl) != 0, alt = (shift & ssAlt) != 0;
    // Typed text follows the keyboard layout, whatever key made it (AltGr
    // combinations included); control characters and Ctrl or Alt
    // combinations of mapped keys come from the key itself.
    if (!ctrl && !alt && TypesText(text)) {
        CharsOf(text, false, vk);
        return;
    }
    if (mapped) {
        const QChar ch = FixedCharForKey(vk, shift);
        if (!ch.isNull()) Char(ch, alt, vk);
        return;
    }
    // Alt with a key that has no virtual key of its own: the system
    // character of its text, as an accelerator would read it.
    if (alt && !ctrl && TypesText(text)) Char(text[0], true, vk);
}
}  // namespace

namespace {
TCustomForm* gMouseEventWindow = nullptr;
// Names the window of the mouse event being handled for as long as it is.
struct MouseEventWindowScope {
    TCustomForm* Saved;
    explicit MouseEventWindowScope(TCustomForm* f) : Saved(gMouseEventWindow) { gMouseEventWindow = f; }
    ~MouseEventWindowScope() { gMouseEventWindow = Saved; }
};
}  // namespace

TCustomForm* MouseEventWindow() { return gMouseEventWindow; }

namespace {
// A frameless form kept over the others (a list, a drop-down form, a hint).
bool IsPopupOnTop(TCustomForm* f) {
    return dynamic_cast<TPopupForm*>(f) || (f->BorderStyle() == bsNone && f->FormStyle() == fsStayOnTop);
}

// A press of a button the program still counts down: the release of the
// press before never came through a form's window (it was let go over a
// window of no form, or over a window a question blocked, the question
// closing since). What that press started ends first, as a cancelled press
// does: the control it held the mouse for lets go unclicked, so this press
// is the control's under the mouse and not the stale holder's. A hold taken
// with the button up (a combo box's list down) is left to the press.
void EndPressWhoseReleaseWentElsewhere(TMouseButton b) {
    const int vk = int(ButtonVk(b));
    if (GetKeyState(vk) >= 0) return;
    SetKeyDown(vk, false);
    EndMouseHold();
}

// A press that came through the window of `form` onto `c` (at `local`)
// activates that form. While a control of another form holds the mouse (a
// combo box with its list down), the press is the holder's, and ends what it
// holds the mouse for (the list closes); it then goes on to the control under
// the mouse in the window it came through, as it does where the window
// system moved the keyboard to that window first (X11's window managers; a
// compositor may have given it the keyboard long before).
void PressThrough(TCustomForm* form, const QPointF& pos, TControl* c, TMouseButton b, TPoint local,
                  TShiftState shift) {
    EndPressWhoseReleaseWentElsewhere(b);
    TControl* held = GetCaptureControl();
    TCustomForm* heldForm = held ? GetParentForm(held) : nullptr;
    // The press's handler may free the form (its window goes with it).
    const QPointer<QWidget> alive(form->HostWidget());
    const bool hosted = alive;
    MouseDown(c, b, local.X, local.Y, shift);
    if (hosted && !alive) return;
    const bool goesOn = held && !GetCaptureControl() && heldForm != form && !IsPopupOnTop(form);
    if (!form->IsShownOnScreen()) return;
    InputCameThrough(form, true);
    if (!goesOn || !form->IsShownOnScreen()) return;
    TControl* under = HitTest(form, pos, local);
    MouseDown(under, b, local.X, local.Y, shift);
}

// The buttons the program counts down that are not among `held` are counted
// up: their release went elsewhere.
void CountUpButtonsNotHeld(Qt::MouseButtons held) {
    for (const auto [button, vk] : {std::pair{Qt::LeftButton, VK_LBUTTON}, std::pair{Qt::RightButton, VK_RBUTTON},
                                    std::pair{Qt::MiddleButton, VK_MBUTTON}})
        if (GetKeyState(int(vk)) < 0 && !(held & button)) SetKeyDown(int(vk), false);
}
}  // namespace

namespace {
// A key, a press or a release (not a move, a turn of the wheel or a hover).
bool IsPersonsAct(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod ||
           type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
}
}  // namespace

bool TranslateQtEvent(TCustomForm* form, QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        DeliverPostedBeforeInput();
        break;
    default: break;
    }
    // A key, a press or a release is the person's own act: a window its
    // handling shows takes the keyboard.
    std::optional<TPersonsAct> act;
    if (IsPersonsAct(e->type())) act.emplace();
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        // A button's release may never come through a form's window (the
        // window it was pressed on closed under it, a modal window keeps the
        // toolkit from handing it on): a key finds held only the buttons the
        // toolkit knows to be down.
        CountUpButtonsNotHeld(QGuiApplication::mouseButtons());
        break;
    default: break;
    }
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // A modal window shown while the person was in another program
        // keeps the input from the program's other windows, as the
        // toolkit's modal windows do (it comes forward instead).
        if (QWidget* w = form->HostWidget(); w && InputWaitsForAModalAside(w->window()->windowHandle())) return true;
        break;
    default: break;
    }
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
        // A key goes to the form whose window the window system gave it to:
        // that form becomes the active one first (a compositor may give the
        // keyboard to a window before the program hears of any change).
        InputCameThrough(form, false);
        break;
    default: break;
    }
    switch (e->type()) {
    case QEvent::KeyPress:
        TranslateKeyPress(static_cast<QKeyEvent*>(e));
        return true;
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->isAutoRepeat()) return true;
        KeyUp(VkOf(k), ShiftOf(k->modifiers()), k->modifiers() & Qt::KeypadModifier);
        return true;
    }
    case QEvent::InputMethod: {
        // What an input method commits (a dead key's letter, a compose
        // sequence, a word of another script) comes as typed characters;
        // text still being composed is not the control's yet.
        auto* im = static_cast<QInputMethodEvent*>(e);
        const QString text = im->commitString();
        if (TypesText(text)) CharsOf(text, false, VK_PACKET);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        const MouseEventWindowScope scope(form);
        TPoint local;
        TControl* c = HitTest(form, m->position(), local);
        const TMouseButton b = ButtonOf(m->button());
        const TShiftState shift = ShiftOf(m->modifiers());
        if (e->type() == QEvent::MouseButtonPress) PressThrough(form, m->position(), c, b, local, shift);
        else if (e->type() == QEvent::MouseButtonRelease) MouseUp(c, b, local.X, local.Y, shift);
        else Application()->Guard([&] { SendButtonDown(c, b, local.X, local.Y, shift, b == mbLeft ? WM_LBUTTONDBLCLK : b == mbRight ? WM_RBUTTONDBLCLK : WM_MBUTTONDBLCLK); });
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        // So does a move, with the buttons it comes with.
        CountUpButtonsNotHeld(m->buttons());
        const MouseEventWindowScope scope(form);
        TPoint local;
        TControl* c = HitTest(form, m->position(), local);
        MouseMove(c, local.X, local.Y, ShiftOf(m->modifiers()));
        return true;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        TPoint local;
        TControl* c = HitTest(form, w->position(), local);
        // A touchpad's new gesture starts afresh: what an earlier one left
        // of a notch is dropped. A turn of nothing (a gesture's start or end)
        // sends nothing.
        if (w->phase() == Qt::ScrollBegin) WheelGestureBegins();
        const int delta = WheelUnitsOf(w->angleDelta().y(), w->pixelDelta().y());
        if (delta != 0) Wheel(c, delta, ShiftOf(w->modifiers()));
        return true;
    }
    case QEvent::Leave: MouseLeave(); return true;
    case QEvent::WindowDeactivate:
        if (dynamic_cast<TPopupForm*>(form)) Application()->Guard([&] { form->Perform(CM_DEACTIVATE); });
        return true;
    default: return false;
    }
}

}  // namespace Input
