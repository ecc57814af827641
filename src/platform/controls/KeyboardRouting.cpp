#include "platform/controls/KeyboardRouting.h"

#include "platform/controls/AsideKeyboard.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"
#include "platform/windowsystem/WaylandSeat.h"
#include "platform/windowsystem/X11Server.h"
#include "platform/windowsystem/WindowSystem.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

namespace {
using WindowSystem::OnX11;
using WindowSystem::OnWayland;

// The program lost the activation: another program's window became the
// active one (a person clicked it, or the window manager chose it). The
// toolkit reports that once none of the program's windows holds the
// activation any longer, not while it passes between them (a drop-down form
// that takes it as it opens, a list clicked), so what is open closes only
// when the person went elsewhere; nothing of the program then stays over
// the other program's windows.
void KeyboardLeft(QWindow* was, QWindow* now);
void KeyboardCame(QWindow* now);
// On Wayland: input heard on a window of the program beside the toolkit,
// and the modal window that blocks a window.
void HeardOnWayland(QWindow* win, bool pressed, bool onFrame);
QWindow* ModalBlocking(QWindow* win);
void BringBlockingModalForward(QWindow* modal);
// Whether the keyboard last left the program for another program's window.
bool gKeyboardWentElsewhere = false;
// The window of the form a press last chose, as long as the window system
// has moved the keyboard to no window since: the keys that come through
// another window of the program are that form's (weston leaves the keyboard
// with a child window whatever is clicked on its parent).
QPointer<QWindow> gChosenByPress;

// The modal windows shown while the keyboard was with another program, the
// latest last.
std::vector<QPointer<QWidget>>& ModalsAside() {
    static std::vector<QPointer<QWidget>> aside;
    return aside;
}
// The modal window shown aside that stands now, if any.
QWidget* ModalAside() {
    auto& aside = ModalsAside();
    std::erase_if(aside, [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    return aside.empty() ? nullptr : aside.back().data();
}
// How many boxes wait, unshown, for the person to come back to the
// program (on Wayland).
int gBoxesWaiting = 0;

// The modal window shown aside comes forward and takes the keyboard. A
// Wayland compositor grants it only through its activation protocol with the
// serial of the person's latest input (the press or key that brought them
// back).
void BringModalAsideForward() {
    QWidget* w = ModalAside();
    if (!w || w->isActiveWindow()) return;
    // Still refusing the keyboard a moment after it showed, it would take no
    // activation.
    AsideIsThePersons(w->windowHandle());
    w->raise();
    AskActivation(w);
    if (OnWayland()) WaylandSeat::AskActivation(w->windowHandle());
}
// The windows shown aside that ask for attention by their urgency hint on
// X11, until the keyboard comes to them.
std::vector<QPointer<QWindow>>& WindowsAskingAttention() {
    static std::vector<QPointer<QWindow>> asking;
    return asking;
}
// A window of the program has had the keyboard: a window shown later while
// none of the program's shows is the program's own doing, not the window the
// person started (HowAWindowShows).
bool gHadTheKeyboard = false;
// The person's presses and keys the start's record had counted when its
// minute ran out; -1 when it ended otherwise, or had no record.
long gStartInputCounted = -1;
void AttentionGiven(QWindow* now) {
    auto& asking = WindowsAskingAttention();
    std::erase_if(asking, [now](const QPointer<QWindow>& w) {
        if (w && w != now && w->isVisible()) return false;
        if (w && w->handle()) X11AskAttention(w->winId(), false);
        return true;
    });
}
}  // namespace

void WatchKeyboard() {
    static bool watching = false;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (watching || !app) return;
    watching = true;
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) Application()->Guard([] { CancelPopupsOf(nullptr); });
    });
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [](QWindow* now) {
        static QPointer<QWindow> last;
        QWindow* was = last;
        last = now;
        // A window shown aside the window manager gave the keyboard as it
        // mapped it: the keyboard went back, nothing changes.
        if (KeyboardGivenBack(now)) return;
        // A window that asked for attention has the person's.
        if (now) AttentionGiven(now);
        // The keyboard left for no window of the program: another program
        // took it while the window that had it still shows. A window that
        // closed takes the keyboard with it, and the window system may pass
        // it on only later (a busy machine, a window manager that gives it to
        // its own window meanwhile): the program still holds the activation.
        gKeyboardWentElsewhere = !now && was && was->isVisible();
        // The window system moved the keyboard after the last press: the
        // keys follow it from now on.
        if (now) gChosenByPress = nullptr;
        // The person is at the program: the record of their input since it
        // started has served (HowAWindowShows).
        if (now) {
            gHadTheKeyboard = true;
            X11StartInputEnds();
        }
        // The person came back to the program while a modal window shown
        // aside stands: it takes the keyboard.
        if (QWidget* aside = ModalAside(); now && aside && !KeptOver(now, aside->windowHandle()))
            BringModalAsideForward();
        // A Wayland compositor gave the keyboard to a window a modal window
        // blocks (mutter, kwin and sway do on a click on it): the modal
        // window asks for it back.
        if (QWindow* modal = OnWayland() ? ModalBlocking(now) : nullptr) BringBlockingModalForward(modal);
        // No window at either end: the program's activation, above. The
        // form left closes its pop-ups first; then the form come to (from
        // another window of the program or another program) takes the keys.
        if (!now) return;
        Application()->Guard([&] {
            if (was) KeyboardLeft(was, now);
            KeyboardCame(now);
        });
    });
    WaylandSeat::Listen(HeardOnWayland);
}

namespace {
// The keyboard went from a form's window to another window of the program
// (a compositor that minimised the form gives it to the next window, and
// tells nothing else on Wayland; a person chose another form): what was open
// over the form closes, cancelled, unless the window now holding the keyboard
// stands over the form (a dialog or message box opened from it) or is a
// pop-up (a frameless form that is no stay-on-top pop-up keeps the keys it is
// given as it opens).
void KeyboardLeft(QWindow* was, QWindow* now) {
    TCustomForm* left = FormOfWindow(was);
    if (!left || ShownAsPopup(left) || KeptOver(now, was)) return;
    if (TCustomForm* to = FormOfWindow(now); to && ShownAsPopup(to)) return;
    CancelPopupsOf(left);
}

// The windows the program asked the window system to activate (a form
// shown, the window a hidden form hands the activation to), the latest last,
// each while its answer may still be on its way.
struct TAskedActivation {
    QPointer<QWindow> Window;
    QElapsedTimer Since;
};
constexpr qint64 kActivationAnswerMs = 1500;
std::vector<TAskedActivation>& AskedActivations() {
    static std::vector<TAskedActivation> asked;
    return asked;
}

}  // namespace

void AskActivation(QWidget* w) {
    QWindow* win = w->windowHandle();
    w->activateWindow();
    // Recorded even for the window the toolkit counts as focused now: its
    // report may lag behind changes still on their way.
    if (!win) return;
    auto& asked = AskedActivations();
    // A request for a window asked for before replaces the earlier one: the
    // answer to either is no late answer.
    std::erase_if(asked, [win](const TAskedActivation& a) { return a.Window == win; });
    if (asked.size() >= 8) asked.erase(asked.begin());
    asked.push_back({win, {}});
    asked.back().Since.start();
}

namespace {
// Whether the keyboard coming to `now` is the window system's late answer to
// a request the program has since made for another window (two forms shown
// one after the other): the later request stands.
bool LateAnswer(QWindow* now) {
    auto& asked = AskedActivations();
    std::erase_if(asked, [](const TAskedActivation& a) {
        return !a.Window || a.Since.elapsed() > kActivationAnswerMs;
    });
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (asked[i].Window != now) continue;
        const bool late = i + 1 < asked.size();
        asked.erase(asked.begin(), asked.begin() + std::ptrdiff_t(i) + 1);
        return late;
    }
    return false;
}

// Whether the program asked the window system to activate `win` and the
// answer has not come yet.
bool ActivationPending(QWindow* win) {
    if (!win) return false;
    for (const TAskedActivation& a : AskedActivations())
        if (a.Window == win && a.Since.elapsed() <= kActivationAnswerMs) return true;
    return false;
}

// The modal window of the toolkit that blocks the window `win` (`win` is
// not kept over it), if any.
QWindow* ModalBlocking(QWindow* win) {
    QWindow* modal = QGuiApplication::modalWindow();
    return win && modal && modal->isVisible() && !KeptOver(win, modal) ? modal : nullptr;
}

// On Wayland the modal window `modal`, whose owner the person used (a press,
// a key, the compositor's keyboard given to it), comes forward and asks for
// the keyboard back: through the compositor's activation protocol with the
// serial of that input, which the compositor grants for input the person
// gave just now; where it has no such protocol, through the toolkit's
// request. The toolkit drops what came through the blocked window, so the
// key itself answers nothing. When the keyboard has not come within the
// time an answer takes, the modal window asks for attention instead.
void BringBlockingModalForward(QWindow* modal) {
    QWindow* focus = QGuiApplication::focusWindow();
    if (!modal || (focus && KeptOver(focus, modal))) return;
    modal->raise();
    if (!WaylandSeat::AskActivation(modal)) {
        // Without the protocol the toolkit can only warn: the keyboard stays
        // where the compositor put it, and the attention below is asked.
        if (WaylandSeat::HasActivation()) modal->requestActivate();
    }
    const QPointer<QWindow> asked(modal);
    QTimer::singleShot(kActivationAnswerMs, modal, [asked] {
        QWindow* now = QGuiApplication::focusWindow();
        if (!asked || !asked->isVisible() || (now && KeptOver(now, asked))) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == asked) QApplication::alert(w);
    });
}

// A press or key the Wayland compositor sent to the window `win` of the
// program, heard beside the toolkit: on a window a modal window blocks, the
// modal window comes forward; a press on the frame the toolkit draws (its
// title bar) chooses the form for the keys as a press in its client area
// does (weston leaves the keyboard where it was when the form it gives the
// keyboard to already had it, and the toolkit tells nothing of such a
// press).
void HeardOnWayland(QWindow* win, bool pressed, bool onFrame) {
    if (!win || !win->isVisible()) return;
    if (QWindow* modal = ModalBlocking(win)) {
        BringBlockingModalForward(modal);
        return;
    }
    if (!pressed || !onFrame) return;
    // What a control holds the mouse for (a drop-down list open) ends, as
    // at a press anywhere outside it.
    EndMouseHold();
    if (TCustomForm* f = FormOfWindow(win); f && !ShownAsPopup(f)) InputCameThrough(f, true);
}

// The form a pop-up belongs to: the first form up its owners that is no
// pop-up; for a pop-up of no form (the date picker's calendar), the form
// activated before it. The form itself for a form that is no pop-up.
TCustomForm* FormBelow(TCustomForm* f) {
    for (int depth = 0; f && ShownAsPopup(f) && depth < 16; ++depth) {
        TCustomForm* o = GetOwnerForm(f->Owner());
        f = o ? o : Screen()->PreviousActiveForm(f);
    }
    return f && !ShownAsPopup(f) ? f : nullptr;
}

// The keyboard came to a window of the program from the window system (a
// person chose it by the window manager's or the compositor's key, a click
// on its frame or its client area, a pager's request; a window of the
// program closed and the manager chose the next): a form's window makes the
// form the active one, its focused control taking the keys, as long as the
// window is not blocked by a modal window (the window manager may still give
// it the keyboard; the modal form keeps the keys). What was open over the
// form that was active closes first, cancelled, as a click away from it
// would close it (the form come to may stand over it for the window system,
// a form opened from it, which KeyboardLeft leaves alone). A window of no
// form (the toolkit's message boxes, file dialogs and menus) and a pop-up's
// change nothing, nor does the late answer to an activation the program
// asked for before another one, nor the keyboard coming back to the window
// of a form whose pop-up holds the activation (a drop-down form: on X11 its
// own window never has the keyboard, the keys reach its focused control
// through its form's window).
void TakeActivation(TCustomForm* to, QWindow* now);

void KeyboardCame(QWindow* now) {
    if (LateAnswer(now)) return;
    TakeActivation(FormOfWindow(now), now);
}

// The form `to`, whose window `now` is, becomes the active form, its focused
// control taking the keys, by the rules KeyboardCame describes.
void TakeActivation(TCustomForm* to, QWindow* now) {
    if (!to || !now || ShownAsPopup(to) || !to->IsShownOnScreen() || !to->Visible() || !to->Enabled() ||
        !to->HostWidget() || !to->HostWidget()->isVisible())
        return;
    if (QWindow* modal = QGuiApplication::modalWindow(); modal && !KeptOver(now, modal)) return;
    if (QWidget* aside = ModalAside(); aside && !KeptOver(now, aside->windowHandle())) return;
    TCustomForm* active = Screen()->ActiveForm();
    TWinControl* focused = FocusedControl();
    if (active == to && to->Active() && (!focused || GetParentForm(focused) == to)) return;
    const bool popupActive = active && active != to && active->IsShownOnScreen() && ShownAsPopup(active);
    TCustomForm* left = active ? FormBelow(active) : nullptr;
    if (popupActive && left == to) return;
    if (left != to && (left || popupActive)) CancelPopupsOf(left);
    if (to->IsShownOnScreen() && to->CanFocus()) to->SetFocus();
}
}  // namespace

// Whether `w` stands below `above` in the chain of windows each is kept
// over: making `above` a window over `w` would close a circle.
bool KeptOver(QWindow* w, QWindow* above) {
    for (QWindow* p = w; p; p = p->transientParent())
        if (p == above) return true;
    return false;
}

// The form whose toolkit window `win` is.
TCustomForm* FormOfWindow(const QWindow* win) {
    for (int i = 0; win && i < Screen()->FormCount(); ++i)
        if (TCustomForm* f = Screen()->Forms(i); f->HostWidget() && f->HostWidget()->windowHandle() == win) return f;
    return nullptr;
}


// Whether the window `win` of the form `form` (none for a toolkit dialog)
// held the keyboard as it closes: the toolkit counts it, or a window over it
// that closed before it (a message box), as focused; or no window of the
// program has the keyboard since such a window closed (the window system
// has yet to give it to another) while the form was the program's active
// one.
bool HeldTheKeyboard(QWindow* win, TCustomForm* form) {
    // The program's active form (no pop-up) closing: its window had the
    // keyboard, or was about to have it (the toolkit may not have heard yet
    // that the window system gave it the keyboard: it still names the
    // window the keyboard came from).
    TCustomForm* active = Screen()->ActiveForm();
    const bool wasActive = form && !ShownAsPopup(form) && active && (active == form || FormBelow(active) == form);
    if (QWindow* focus = QGuiApplication::focusWindow())
        return (focus == win || (KeptOver(focus, win) && !focus->isVisible()) || wasActive) &&
               QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (gKeyboardWentElsewhere) return false;
    return !form || wasActive;
}

// After the program asked for the keyboard for the window of a form a
// closing window was kept over, it looks again this often, this many times.
constexpr int kLookAgainMs = 250;
constexpr int kLooks = 10;
constexpr int kMostAsks = 3;
// How many watches for the person's presses run (those below, and the
// windows shown aside waiting for the person, AsideKeyboard.h).
int gKeyboardWatches = 0;

void PressWatchBegins() { ++gKeyboardWatches; }
void PressWatchEnds() {
    if (--gKeyboardWatches == 0) X11PressesNoLongerCounted();
}

// Asks the window system to give the keyboard to the window `w` of a form a
// window over it closed on, and asks again when, in the next moments, the
// form is still the active one and the X server has given the keyboard to no
// program's window: openbox on a busy machine may still be handling the
// closed windows as the request comes, and puts the keyboard on its own
// window, at once or a while later (after it gave it to the form's window
// first). It never takes the keyboard from another program, and stops at
// once when the person went elsewhere meanwhile: a press anywhere (on the
// desktop, where openbox puts the keyboard on its own window as well; on
// another program; on the program's own windows, whose press takes the
// keyboard by itself) or another virtual desktop shown.
void HandActivationBack(QWidget* w) {
    AskActivation(w);
    if (!OnX11()) return;
    // The presses are counted while a watch runs, and only then (the one
    // it replaces ends below).
    PressWatchBegins();
    const long pressesBefore = X11PressesSoFar(), desktopBefore = X11CurrentDesktop();
    static const QString kName = QStringLiteral("kal-keyboard-back");
    // One watch a window: a later hand-over starts it afresh.
    delete w->findChild<QTimer*>(kName, Qt::FindDirectChildrenOnly);
    auto* watch = new QTimer(w);
    watch->setObjectName(kName);
    QObject::connect(watch, &QObject::destroyed, [] { PressWatchEnds(); });
    watch->setInterval(kLookAgainMs);
    auto looks = std::make_shared<int>(0), asks = std::make_shared<int>(0);
    QObject::connect(watch, &QTimer::timeout, w, [w, watch, looks, asks, pressesBefore, desktopBefore] {
        if ((pressesBefore >= 0 && X11PressesSoFar() != pressesBefore) || X11CurrentDesktop() != desktopBefore) {
            watch->deleteLater();
            return;
        }
        TCustomForm* f = FormOfWindow(w->windowHandle());
        TCustomForm* active = Screen()->ActiveForm();
        QWindow* focus = QGuiApplication::focusWindow();
        const bool ours = f && w->isVisible() && active && (active == f || FormBelow(active) == f);
        // Done: the form is gone or no longer the active one, or a window of
        // the program holds the keyboard, or it is another program's.
        const bool done = !ours || (focus && focus->isVisible()) || !X11KeyboardOnNoClient();
        if (!done && *asks < kMostAsks) {
            ++*asks;
            AskActivation(w);
        }
        // A window of the program holding the keyboard now may lose it to
        // the manager's window still: the looks go on for their time.
        if (++*looks >= kLooks || !ours) watch->deleteLater();
    });
    watch->start();
}

namespace {
// Asks the window system to give the keyboard to the window of a shown form
// (or to a window of no form, as the toolkit's dialogs are).
void HandActivationTo(QWindow* to) {
    if (!to || !to->isVisible()) return;
    if (TCustomForm* f = FormOfWindow(to)) {
        if (f->HostWidget() && f->HostWidget()->isVisible()) HandActivationBack(f->HostWidget()->window());
        return;
    }
    to->requestActivate();
}
}  // namespace

void InputCameThrough(TCustomForm* form, bool pressed) {
    QWidget* w = form ? form->HostWidget() : nullptr;
    QWindow* win = w && w->isWindow() ? w->windowHandle() : nullptr;
    if (!win) return;
    // Keys typed while the window system has still to answer the program's
    // activation of another form's window (a form just shown) are that
    // form's: they left before the keyboard moved.
    if (!pressed)
        if (TCustomForm* active = Screen()->ActiveForm(); active && active != form)
            if (TCustomForm* below = FormBelow(active); below && below != form && below->HostWidget() &&
                                                        ActivationPending(below->HostWidget()->windowHandle()))
                return;
    // Keys that come through another window of the program than the one a
    // press chose, the keyboard not moved since, are the chosen form's while
    // it is still the active one (or holds the activation through its
    // pop-up).
    if (!pressed && gChosenByPress && gChosenByPress != win && gChosenByPress->isVisible())
        if (TCustomForm* chosen = FormOfWindow(gChosenByPress))
            if (TCustomForm* active = Screen()->ActiveForm(); active && FormBelow(active) == chosen) return;
    // The form's activation handler may hide the form or free its window.
    const QPointer<QWidget> alive(w);
    Application()->Guard([&] { TakeActivation(form, win); });
    // A press makes its form the one the keys go to (a pop-up's press
    // leaves the choice to the form it belongs to).
    if (pressed && alive && alive->isVisible() && !ShownAsPopup(form)) {
        TCustomForm* active = Screen()->ActiveForm();
        if (active && FormBelow(active) == form) gChosenByPress = alive->windowHandle();
    }
    // A form a press made the active one takes the X server's keyboard too,
    // where no window manager gives it on a click (on Wayland only the
    // compositor moves the keyboard); a pop-up's window never takes it (a
    // drop-down form clicked into).
    if (pressed && alive && OnX11() && alive->isVisible() && Screen()->ActiveForm() == form &&
        !ShownAsPopup(form) && alive->windowHandle() != QGuiApplication::focusWindow())
        AskActivation(alive.data());
}

void DialogClosed(QWidget* dialog) {
    QWindow* win = dialog ? dialog->windowHandle() : nullptr;
    if (!win || !HeldTheKeyboard(win, nullptr)) return;
    HandActivationTo(win->transientParent());
}

namespace {
// The shown window of the program whose X window is `id`, if any.
QWindow* X11WindowOfOurs(unsigned long id) {
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && w->isVisible() && w->winId() == id) return w;
    return nullptr;
}

// Whether the window `win` is on the virtual desktop shown (or the manager
// names no desktop for it).
bool OnTheDesktopShown(QWindow* win) {
    const long on = X11DesktopOf(win->winId());
    return on < 0 || on == X11CurrentDesktop();
}

// Whether the program has asked the X server for the keyboard for a window
// of its own on the desktop shown, and the answer has not come yet: a form
// shown, the hand-back after a window of its own closed (the window manager
// may put the keyboard on its own window or on none meanwhile).
bool X11KeyboardOnItsWay() {
    for (const TAskedActivation& a : AskedActivations())
        if (a.Window && a.Window->isVisible() && a.Since.elapsed() <= kActivationAnswerMs && OnTheDesktopShown(a.Window))
            return true;
    return false;
}
}  // namespace

bool KeyboardWithAnotherProgram() {
    if (OnX11()) {
        // The keys go to a window of the program on the desktop shown: the
        // person is at it. On no program's window (the focus on none, on the
        // root, on the window manager's own window: an empty desktop shown, a
        // click on the desktop), on the window under the pointer that is
        // another program's, or on a window of the program while the manager
        // shows another desktop, the person is elsewhere; but for the moment
        // the program's own request for the keyboard is on its way (the
        // hand-back after a window of its own closed, a form just shown).
        // With no window manager the focus on the root follows the pointer
        // as PointerRoot does (X11KeysWindow), and on none the keys go
        // nowhere: a window the program shows by itself then waits aside.
        const unsigned long keys = X11KeysWindow();
        if (!keys) return !X11KeyboardOnItsWay();
        QWindow* ours = X11WindowOfOurs(keys);
        return !ours || !OnTheDesktopShown(ours);
    }
    // Elsewhere the program knows only that the keyboard left a window of
    // its own that still shows, for none of its windows.
    return gKeyboardWentElsewhere && !QGuiApplication::focusWindow();
}

namespace {
// How many of the person's acts are being handled now, within the loop that
// runs now.
int gPersonsActs = 0;
}  // namespace

TPersonsAct::TPersonsAct() { ++gPersonsActs; }
TPersonsAct::~TPersonsAct() { --gPersonsActs; }
TLoopOfItsOwn::TLoopOfItsOwn() : FSaved(gPersonsActs) { gPersonsActs = 0; }
TLoopOfItsOwn::~TLoopOfItsOwn() { gPersonsActs = FSaved; }

namespace {
std::vector<QWindow*> WindowsToComeBackTo();
}  // namespace

namespace {
// The person's input is counted from the program's start until a window of
// the program has the keyboard, and for this long at most: its first window
// shows well before (a start slower than this keeps what was counted by
// then: the person who went on elsewhere meanwhile still has; one who did
// not counts as one with no record).
constexpr int kStartRecordMs = 60000;
}  // namespace

void ProgramStarts() {
    if (!OnX11()) {
        X11StartInputEnds();
        return;
    }
    X11StartInputBegins();
    // What was counted by then still tells a slower start that the person
    // went on elsewhere.
    QTimer::singleShot(kStartRecordMs, qApp, [] {
        gStartInputCounted = X11StartInputSoFar();
        X11StartInputEnds();
    });
}

namespace {
// The person's presses and keys the start's record counted so far (what it
// had counted when its minute ran out); -1 without a record.
long StartInputCounted() {
    const long since = X11StartInputSoFar();
    return since < 0 && gStartInputCounted > 0 ? gStartInputCounted : since;
}
}  // namespace

bool WentElsewhereSinceTheStart() { return StartInputCounted() > 0; }

bool WentElsewhereBefore(unsigned long time) {
    const long until = X11StartInputUntil(time);
    return until < 0 ? gStartInputCounted > 0 : until > 0;
}

TShowing HowAWindowShows(bool* byTheRecord) {
    if (byTheRecord) *byTheRecord = false;
    if (gPersonsActs > 0 || !KeyboardWithAnotherProgram()) return TShowing::WithTheKeyboard;
    // Nothing of the program shows yet: the person started it, and its first
    // window takes the keyboard, unless the keys go to another program's
    // window now (started from a terminal) and the person typed or clicked
    // anywhere since the program started (the terminal they went on
    // working in): then it shows aside. Where the server keeps no record of
    // that (no input extension), the window shows as any program's does,
    // asking nothing, and the window manager decides by its own rules; with
    // no window manager, none would give it the keyboard: it takes it.
    if (WindowsToComeBackTo().empty()) {
        if (!OnX11() || X11KeysWindow() == 0) return TShowing::WithTheKeyboard;
        // A window of the program had the keyboard before, and none shows
        // now: the program shows this one by itself.
        if (gHadTheKeyboard) return TShowing::Aside;
        const long since = StartInputCounted();
        if (since < 0) return X11WindowManagerRuns() ? TShowing::LeftToTheManager : TShowing::WithTheKeyboard;
        if (since > 0) return TShowing::Aside;
        if (byTheRecord) *byTheRecord = true;
        return TShowing::WithTheKeyboard;
    }
    return TShowing::Aside;
}

void NoteModalAside(QWidget* w) {
    auto& aside = ModalsAside();
    std::erase_if(aside, [w](const QPointer<QWidget>& a) { return !a || a == w; });
    aside.push_back(w);
}

bool InputWaitsForAModalAside(QWindow* win) {
    // A box waiting to show is modal already: the press that brings the
    // person back acts on nothing beneath it.
    if (gBoxesWaiting > 0 && win) return true;
    QWidget* aside = ModalAside();
    if (!aside || !win || KeptOver(win, aside->windowHandle())) return false;
    BringModalAsideForward();
    return true;
}

namespace {
// The program's windows the person could come back to: the shown ones
// that are no pop-up.
std::vector<QWindow*> WindowsToComeBackTo() {
    std::vector<QWindow*> shown;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->type() != Qt::Popup && w->type() != Qt::ToolTip &&
            !(w->flags() & Qt::X11BypassWindowManagerHint))
            shown.push_back(w);
    return shown;
}
}  // namespace

namespace {
// Whether a window due now waits, unshown, for the person to come back to
// the program: on Wayland, the person elsewhere, with a window of the
// program shown that they could come back to. Then the program asks for
// attention, and `back` runs (through `watch`, while it lives) when a window
// of the program gets the keyboard, or when none that the person could come
// back to shows any longer (the last one closed meanwhile).
bool WatchForThePersonsReturn(QObject* watch, const std::function<void()>& back) {
    if (!OnWayland() || HowAWindowShows() != TShowing::Aside) return false;
    // With no window of the program shown (none, or the last one closed
    // meanwhile) there is nothing to come back to: the window shows at once.
    const std::vector<QWindow*> shown = WindowsToComeBackTo();
    if (shown.empty()) return false;
    if (QWidget* window = ActiveFormWindow()) QApplication::alert(window);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watch, [back](QWindow* now) {
        if (now) back();
    });
    for (QWindow* w : shown)
        QObject::connect(w, &QWindow::visibleChanged, watch, [back] {
            if (WindowsToComeBackTo().empty()) back();
        });
    return true;
}
}  // namespace

bool WhenThePersonIsBack(QObject* context, std::function<void()> then) {
    auto* watch = new QObject(context);
    // Once: what waited runs from the program's loop, after the change that
    // brought the person back is handled, unless `context` ended meanwhile.
    auto fired = std::make_shared<bool>(false);
    const bool waits = WatchForThePersonsReturn(watch, [watch, fired, then = std::move(then)] {
        if (*fired) return;
        *fired = true;
        QObject* owner = watch->parent();
        watch->deleteLater();
        QTimer::singleShot(0, owner, then);
    });
    if (!waits) delete watch;
    return waits;
}

bool WaitUntilThePersonIsBack(const std::function<bool()>& ended) {
    // Meanwhile the program's windows take no input (as under a modal
    // window shown), and the program runs on through its own loop: its
    // timers, posted messages and calls from other threads; what it does
    // may end the window due (`ended`), or end the program.
    bool back = false;
    QObject watch;
    if (!WatchForThePersonsReturn(&watch, [&back] { back = true; })) return false;
    const auto done = [&] { return back || (ended && ended()); };
    ++gBoxesWaiting;
    while (!done() && !Application()->Terminated()) Application()->HandleMessage(done);
    --gBoxesWaiting;
    return true;
}

void RunModalBox(QDialog* box) {
    // A modal box ends what the mouse was doing in the forms, as a modal form
    // does: the toolkit drops the release of a press held on a window the box
    // blocks, and the control pressed would keep the mouse. The buttons held
    // are counted up: their release will not come through a form.
    for (const int vk : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON}) SetKeyDown(vk, false);
    EndMouseHold();
    // On its owner's desktop, whichever desktop is shown.
    ShowOnOwnersDesktop(box);
    if (HowAWindowShows() == TShowing::WithTheKeyboard) {
        const TLoopOfItsOwn own;
        box->exec();
        return;
    }
    if (!OnX11()) {
        WaitUntilThePersonIsBack();
        const TLoopOfItsOwn own;
        box->exec();
        return;
    }
    // Shown as a window that asks for nothing: the toolkit's modal run
    // would ask for the keyboard as the box shows.
    box->setWindowModality(Qt::NonModal);
    ShowWithoutActivating(box, true);
    QEventLoop loop;
    QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
    WatchShownAside(box);
    box->show();
    ShownAside(box);
    // The key the box is answered by once it has the keyboard.
    if (auto* mb = qobject_cast<QMessageBox*>(box); mb && mb->defaultButton()) mb->defaultButton()->setFocus();
    NoteModalAside(box);
    const TLoopOfItsOwn own;
    if (box->isVisible()) loop.exec(QEventLoop::DialogExec);
    box->hide();
    ShowWithoutActivating(box, false);
}

void ShowOnOwnersDesktop(QWidget* w) {
    QWindow* win = w ? w->windowHandle() : nullptr;
    QWindow* owner = win ? win->transientParent() : nullptr;
    if (!OnX11() || !owner || win->isVisible()) return;
    X11ShowOnDesktop(win->winId(), X11DesktopOf(owner->winId()));
}

void ShowWithoutActivating(QWidget* w, bool without) {
    w->setAttribute(Qt::WA_ShowWithoutActivating, without);
    // The toolkit reads the attribute into its window as it makes it: a
    // window made before (a box given its owner, a form shown before) hears
    // of it through the window's own property.
    if (QWindow* win = w->windowHandle()) win->setProperty("_q_showWithoutActivating", without);
}

void ShownAside(QWidget* w) {
    QApplication::alert(w);
    if (OnX11()) {
        X11AskAttention(w->winId(), true);
        auto& asking = WindowsAskingAttention();
        std::erase_if(asking, [w](const QPointer<QWindow>& a) { return !a || a == w->windowHandle(); });
        asking.push_back(w->windowHandle());
    }
    // Below the window that has the keyboard, under the window manager's
    // stacking rules (a dialog stays over its owner).
    w->lower();
}

