#include "platform/controls/FormHost.h"

#include "platform/windowsystem/CompositorSizes.h"
#include "platform/controls/InboundDrag.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Input.h"
#include "platform/windowsystem/XkbKeyRepeat.h"
#include "platform/controls/AsideKeyboard.h"
#include "platform/controls/KeyboardRouting.h"
#include "platform/controls/PopupPlacement.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/ToolTips.h"
#include "platform/windowsystem/WindowSystem.h"
#include "platform/windowsystem/WaylandSeat.h"
#include "platform/windowsystem/WindowSystemQueue.h"
#include "platform/windowsystem/X11Server.h"
#include "platform/windowsystem/X11Withdrawn.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMenu>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

bool PersonCanSee() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr && !WindowSystem::Offscreen();
}

namespace {
std::optional<bool> gHostsEnabled;
bool FixedSize(const TCreateParams& p);
bool ShownAsX11Popup(TCustomForm* f);
using WindowSystem::OnX11;
using WindowSystem::OnWayland;
QMargins FrameGuess(TCustomForm* f);
bool SizedBySystem(const QWidget* w);

class HostWidget : public QWidget {
public:
    explicit HostWidget(TCustomForm* form) : FForm(form) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_DeleteOnClose, false);
        // What other programs drag (and the program's own drags that went
        // out and come back) reach the drop target under the mouse.
        setAcceptDrops(true);
        // Every paint draws the form's surface over all it repaints, so the
        // toolkit neither clears the area first nor keeps it from moving the
        // pixels already shown when a control scrolls.
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        // Text of an input method (dead keys, compose sequences, other
        // scripts) reaches the form as committed text, typed as characters.
        setAttribute(Qt::WA_InputMethodEnabled, true);
    }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        switch (query) {
        case Qt::ImEnabled: return true;
        case Qt::ImHints: return int(Qt::ImhNone);
        default: return QWidget::inputMethodQuery(query);
        }
    }

protected:
    bool event(QEvent* e) override {
        // A form minimised (by its caption's box or the window manager) takes
        // what was open over it with it.
        if (e->type() == QEvent::WindowStateChange && isWindow() && isMinimized() && !ShownAsPopup(FForm))
            Application()->Guard([this] { CancelPopupsOf(FForm); });
        if (e->type() == QEvent::Close) {
            // The close box closes the form the form's way (Cancel when modal).
            e->ignore();
            // Not while a modal window shown aside keeps the input.
            if (isWindow() && InputWaitsForAModalAside(windowHandle())) return true;
            Application()->Guard([this] { FForm->Close(); });
            return true;
        }
        // About to show: its window's showing tells when it is framed.
        if (e->type() == QEvent::Show && PlaceWhenFramed && isWindow() && windowHandle())
            windowHandle()->installEventFilter(this);
        // Given the keyboard by the window manager: framed by now, once the
        // manager has told the window's frame (fluxbox gives a new window
        // the keyboard as it maps it, which may come first: a fit by another
        // window's frame would stand).
        if (e->type() == QEvent::WindowActivate && PlaceWhenFramed && OwnFrameKnown(this)) {
            PlaceWhenFramed = false;
            StayWithinWorkArea();
        }
        // Tab must reach the form's dialog keyboard, not the toolkit's.
        if (Input::TranslateQtEvent(FForm, e)) return true;
        return QWidget::event(e);
    }
    void dragEnterEvent(QDragEnterEvent* e) override { Inbound(TInboundDragStep::Enter, e, e->mimeData(), e->position()); }
    void dragMoveEvent(QDragMoveEvent* e) override { Inbound(TInboundDragStep::Move, e, e->mimeData(), e->position()); }
    void dragLeaveEvent(QDragLeaveEvent* e) override {
        Application()->Guard([] { DeliverInboundDrag(TInboundDragStep::Leave, nullptr, TPoint(), 0); });
        e->accept();
    }
    void dropEvent(QDropEvent* e) override { Inbound(TInboundDragStep::Drop, e, e->mimeData(), e->position()); }
    void Inbound(TInboundDragStep step, QDropEvent* e, const QMimeData* mime, QPointF pos) {
        const TPoint g = ProgramPoint(window()->windowHandle(), QPointF(mapTo(window(), pos.toPoint())));
        std::uint32_t keys = 0;
        if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
        if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
        if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
        std::uint32_t effect = DROPEFFECT_NONE;
        Application()->Guard([&] { effect = DeliverInboundDrag(step, mime, g, keys); });
        if (effect == DROPEFFECT_NONE) {
            // The drag stays with the window while it carries something the
            // program takes: another control may accept it further on.
            if (step == TInboundDragStep::Enter && (ToolkitDragData() || InboundDataObject(mime)))
                e->acceptProposedAction();
            else e->ignore();
            return;
        }
        e->setDropAction(DropActionOfEffect(effect));
        e->accept();
    }
    void paintEvent(QPaintEvent* e) override {
        // Only the form's update region is painted; the toolkit asks for the
        // part of the window it needs and gets it from the form's surface,
        // brought up to date there first.
        const QRegion asked = e->region();
        QImage* img = nullptr;
        Application()->Guard([&] {
            FForm->PaintPending();
            img = FForm->SurfaceFor(asked);
        });
        if (!img) return;
        // A window larger than the form (given a size the form does not
        // take) shows the form's colour around it.
        // A Wayland pop-up's strip under the form is see-through.
        const QRect strip(0, height() - Strip, width(), Strip);
        if (Strip > 0 && asked.intersects(strip)) {
            QPainter p(this);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(strip, Qt::transparent);
        }
        const QRegion outside = asked - QRect(QPoint(0, 0), img->size()) - strip;
        if (!outside.isEmpty()) {
            QPainter p(this);
            p.setClipRegion(outside);
            p.fillRect(rect(), ColorToQColor(FForm->Color()));
        }
        const QImage& layered = FForm->LayeredImage();
        if (!layered.isNull()) {
            // The window has no alpha channel: the picture's colours show
            // opaque, and its transparent pixels are outside the window's
            // shape.
            QPainter p(this);
            p.setClipRegion(asked);
            p.drawImage(0, 0, layered.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32));
            return;
        }
        if (!CopyRows(*img, asked)) {
            // Only the rectangles asked for are copied: a whole-window draw
            // cut by a clip still walks the whole picture.
            QPainter p(this);
            p.setClipRegion(asked);
            for (const QRect& r : asked) p.drawImage(r.topLeft(), *img, r);
        }
        // A colour key's holes follow what was painted.
        FForm->ApplyShownShape();
    }
    // Copies the rectangles of `area` from the surface straight into the
    // window's backing store when both hold the same opaque 32-bit pixels
    // at one device pixel per pixel: row copies, where a painter would hand
    // a small strip to helper threads. False when they differ.
    bool CopyRows(const QImage& from, const QRegion& area) {
        if (!isWindow() || from.format() != QImage::Format_RGB32 || devicePixelRatio() != 1.0) return false;
        QBackingStore* store = backingStore();
        auto* to = store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
        // An opaque RGB32 pixel is the same bytes in premultiplied ARGB32.
        if (!to || to->devicePixelRatio() != 1.0 ||
            (to->format() != QImage::Format_RGB32 && to->format() != QImage::Format_ARGB32_Premultiplied))
            return false;
        const QRect bounds = to->rect() & from.rect();
        uchar* bits = to->bits();
        const qsizetype toStride = to->bytesPerLine();
        for (const QRect& asked : area) {
            const QRect r = asked & bounds;
            if (r.isEmpty()) continue;
            const std::size_t bytes = std::size_t(r.width()) * 4;
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::memcpy(bits + y * toStride + r.left() * 4, from.constScanLine(y) + r.left() * 4, bytes);
        }
        return true;
    }
    void moveEvent(QMoveEvent*) override { Follow(); }
    void resizeEvent(QResizeEvent*) override { Follow(); }
    // The window shows, mapped by the window manager once it framed it (or
    // by the server, where no manager runs to frame it), or is placed or
    // sized by the manager as it frames it: fitted once its frame is known.
    bool eventFilter(QObject* o, QEvent* e) override {
        const bool framing = e->type() == QEvent::Expose || e->type() == QEvent::Move || e->type() == QEvent::Resize;
        if (o == windowHandle() && framing && PlaceWhenFramed && windowHandle()->isExposed() && OwnFrameKnown(this)) {
            PlaceWhenFramed = false;
            QTimer::singleShot(0, this, [this] { StayWithinWorkArea(); });
        }
        return false;
    }

public:
    // The form takes the window's place and size now: a window already at
    // the size it was asked for (one kept within the screen's work area)
    // reports no resize.
    void FollowNow() { Follow(); }
    // Set while the form takes its place from the window: the form must not
    // hand a place back to the window then (it would undo what the window
    // manager or a person just did).
    bool Following = false;
    // A Wayland pop-up: its window's place is its offset from its parent
    // window's, not a screen point (see TFormHost::SyncGeometry).
    bool PlacedByParent = false;
    // The rows such a pop-up's window reaches below the form, see-through
    // and taking no input (PopupFlipStrip).
    int Strip = 0;
    // An X11 window about to show, sized and placed within the work area by
    // a frame not its own (the one a window before was given, else the
    // form's own): it is sized and placed again once framed
    // (StayWithinWorkArea).
    bool PlaceWhenFramed = false;
    // Until then, the size the program asked for such a window and the size
    // the fit gave it: a width or height asked again that is the fitted one
    // is the fit's, not the program's.
    QSize Unfitted, Fitted;

private:
    // The window was placed or sized (by the window manager, by a person, or
    // by the form itself): the form takes the window's place and size as the
    // toolkit reports them now.
    void Follow() {
        if (Following) return;
        const QRect g = geometry();
        Following = true;
        Application()->Guard([&] {
            const TPoint o = FForm->ClientOrigin();
            const TRect area = FForm->WindowAreaRect();
            // A pop-up on Wayland stands where the program put it beside its
            // parent: its window's place is taken relative to the parent's.
            // A Wayland top-level's place is the toolkit's own reckoning (the
            // top-left of the output it shows on), never where the compositor
            // shows it: the toolkit moves it as the compositor puts the
            // window on another output, which is no move of the form (a hold
            // under way goes on; the form's screen stays the program's, see
            // ToolkitPoint).
            const bool moved = isWindow() && !PlacedByParent && !OnWayland() && (g.x() != o.X || g.y() != o.Y);
            const bool sized = area.Width() != g.width() || area.Height() != g.height() - Strip;
            // An X11 pop-up's place and size are the program's alone: no
            // window manager handles its window, and what another client
            // does to it is undone, so the form never keeps a place or size
            // it did not ask for (the next opening would take it again).
            if (isWindow() && ShownAsX11Popup(FForm)) {
                if (moved || sized) setGeometry(o.X, o.Y, std::max(1, area.Width()), std::max(1, area.Height()));
                return;
            }
            // A person moving or sizing the window (by its frame, which the
            // window manager holds) ends what was open over it, as a press
            // outside a list does: the list would stay where the window was.
            if ((moved || sized) && isWindow() && !ShownAsPopup(FForm)) CancelPopupsOf(FForm);
            if (moved)
                FForm->SetBounds(FForm->Left() + g.x() - o.X, FForm->Top() + g.y() - o.Y, FForm->Width(),
                                 FForm->Height());
            // A form whose size is fixed keeps it as its own (a window the
            // compositor makes larger for a moment shows the form at its top
            // left; a smaller one shows its part of the form, which scrolls).
            if (sized) FForm->TakeWindowArea(g.width(), g.height() - Strip, FixedSize(FForm->Params()));
        });
        Following = false;
    }

    // An X11 window sized and placed to fit its screen's work area by a
    // frame not its own fits it by its own once the window manager has
    // framed it (the window system does not tell the frame before; whatever
    // the manager or a person does to the window later is theirs): the size
    // the program asked for (a fixed-size form's own) in each direction in
    // which the window with that frame fits, the work area less the frame in
    // the other, within the work area.
    void StayWithinWorkArea() {
        // A maximised or full-screen window has the size the manager gave.
        if (!isWindow() || !OnX11() || ShownAsPopup(FForm) || SizedBySystem(this)) return;
        const QRect g = geometry();
        const TSize own = FForm->OwnAreaSize();
        const QRect asked(g.topLeft(), Unfitted.isValid() ? Unfitted : QSize(std::max(1, own.cx), std::max(1, own.cy)));
        const QRect within = WithinWorkArea(this, asked, FrameGuess(FForm), true, FixedSize(FForm->Params()));
        if (within == g) return;
        if (minimumSize() == maximumSize()) setFixedSize(within.size());
        setGeometry(within);
    }

    TCustomForm* FForm;
};
}  // namespace

namespace {
// A popup's window is a child window of its owner form's, so a modal owner
// does not block it.
HostWidget* MakeHostWidget(TCustomForm* form) {
    auto* w = new HostWidget(form);
    if (dynamic_cast<TPopupForm*>(form))
        if (TCustomForm* owner = GetOwnerForm(form->Owner()))
            if (QWidget* parent = owner->HostWidget()) w->setParent(parent);
    return w;
}
}  // namespace


struct TFormHost::Impl {
    TCustomForm* Form;
    // A popup's window is a child window of its owner form's, so a modal
    // owner does not block it; the owner's window may free it first.
    QPointer<HostWidget> Widget;
    // On Wayland, the window a pop-up is placed beside (its transient parent).
    QPointer<QWindow> PopupParent;
    // A Wayland pop-up's place (beside its parent) and size as last asked
    // for, and as the compositor was told when its window last showed.
    QRect Asked, Announced;
    // A Wayland pop-up the form showed while it had no area: its window
    // shows once the form has one (activated when the form asked for it).
    bool ShowWhenSized = false;
    bool ActivateWhenShown = false;
    // Shows the window of a Wayland pop-up at the place and size asked for:
    // what the compositor hears of it as it shows is what it places.
    void ShowPopupWindow(bool activate);
    // While the form, shown aside on Wayland, waits unshown for the person
    // to come back (WhenThePersonIsBack): the wait's context; dropping it
    // drops the wait.
    std::unique_ptr<QObject> Waiting;
    ~Impl() { delete Widget.data(); }
};

TFormHost::TFormHost(TCustomForm* form) : FImpl(std::make_unique<Impl>()) {
    // Before the first window takes keys: a held key repeats as presses.
    RepeatKeysAsPressesOnly();
    WatchKeyboard();
    HandKeysToTheBlockingModalWindow();
    WithdrawWindowsMappedWhileHidden();
    FImpl->Form = form;
    FImpl->Widget = MakeHostWidget(form);
}

TFormHost::~TFormHost() = default;

QWidget* TFormHost::Widget() const { return FImpl->Widget.data(); }

namespace {

// The kind of pop-up a form is, as X11 names it to a compositing manager
// (which may draw shadows or fades by it): a hint or tip, a combo box's
// list, a picture the mouse passes through (the drag picture), else a
// drop-down (a drop-down form, a calendar, the grid's pop-up editor).
Qt::WidgetAttribute X11PopupType(TCustomForm* f) {
    if (dynamic_cast<THintWindow*>(f) || dynamic_cast<TToolTipWindow*>(f)) return Qt::WA_X11NetWmWindowTypeToolTip;
    if (dynamic_cast<TComboListWindow*>(f)) return Qt::WA_X11NetWmWindowTypeCombo;
    if (f->ClickThrough()) return Qt::WA_X11NetWmWindowTypeDND;
    return Qt::WA_X11NetWmWindowTypeDropDownMenu;
}

// A caption is both of its bits: a thin border alone (WS_BORDER, the grid's
// cell picture) is none.
bool HasCaption(const TCreateParams& p) { return (p.Style & WS_CAPTION) == WS_CAPTION; }

Qt::WindowFlags WindowFlags(const TCreateParams& p) {
    Qt::WindowFlags flags = Qt::Window;
    if (p.Style & WS_POPUP && !HasCaption(p)) flags |= Qt::FramelessWindowHint;
    if (p.ExStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    if (p.ExStyle & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
    if (HasCaption(p)) {
        // The caption shows exactly the boxes the form's style names.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (p.Style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (p.Style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
        if (p.Style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
        if (!(p.Style & WS_THICKFRAME)) flags |= Qt::MSWindowsFixedSizeDialogHint;
    }
    return flags;
}

bool FixedSize(const TCreateParams& p) {
    return HasCaption(p) && !(p.Style & WS_THICKFRAME) && !(p.Style & WS_MAXIMIZEBOX);
}

// A frameless form without a caption: a pop-up (a list, a hint, a drop-down
// form) drawn beside the window it belongs to.
bool IsPopupStyle(const TCreateParams& p) { return (p.Style & WS_POPUP) && !HasCaption(p); }

bool Usable(const TCustomForm* f, const TCustomForm* of) {
    return f && f != of && f->IsShownOnScreen() && f->HostWidget() && f->HostWidget()->isVisible() &&
           f->HostWidget()->windowHandle();
}

}  // namespace

// The shown form a form's window belongs to: its owner form, else the form
// active when it opens, else the main form; none for the main form itself.
TCustomForm* OwnerFormOf(TCustomForm* f) {
    if (TCustomForm* o = GetOwnerForm(f->Owner()); Usable(o, f)) return o;
    TCustomForm* main = Application()->MainForm();
    if (f == main) return nullptr;
    if (TCustomForm* o = Screen()->ActiveForm(); Usable(o, f)) return o;
    if (Usable(main, f)) return main;
    return nullptr;
}

// Whether the form shows as a pop-up (a list, a hint, a drop-down form).
bool ShownAsPopup(TCustomForm* f) { return IsPopupStyle(f->Params()) && !f->IsModal(); }

// The window a form that is no pop-up is kept over: a pop-up it belongs to
// (a dialog opened from a drop-down form) gives way to that pop-up's own
// owner. A pop-up closes as soon as it loses the mouse or the keys, and on
// Wayland a top-level window with a pop-up as its parent ends the program
// (the toolkit's plug-in asks the pop-up for a top-level it does not have).
TCustomForm* TopLevelOwnerOf(TCustomForm* o) {
    for (int depth = 0; o && ShownAsPopup(o) && depth < 16; ++depth) o = OwnerFormOf(o);
    return o && ShownAsPopup(o) ? nullptr : o;
}

namespace {
// Whether X11 shows the form as a window no window manager handles: a
// pop-up kept over the others (a list, a hint, the drag picture, a
// drop-down form). A frameless form that is not is a window of its own.
bool ShownAsX11Popup(TCustomForm* f) {
    return OnX11() && ShownAsPopup(f) && (f->Params().ExStyle & WS_EX_TOPMOST);
}

// The owner's toolkit window, when giving it to `f` as its transient parent
// closes no circle.
QWindow* OwnerWindowOf(TCustomForm* f, QWidget* w) {
    TCustomForm* o = OwnerFormOf(f);
    if (o && !ShownAsPopup(f)) o = TopLevelOwnerOf(o);
    if (!o) return nullptr;
    QWindow* ow = o->HostWidget()->window()->windowHandle();
    if (!ow || (w->windowHandle() && KeptOver(ow, w->windowHandle()))) return nullptr;
    return ow;
}

// The frame the form's size reckons around its window area (its border and
// caption): what a window manager's frame is taken to be until it tells its
// own.
QMargins FrameGuess(TCustomForm* f) {
    const TPoint o = f->ClientOrigin();
    const TRect area = f->WindowAreaRect();
    const int left = o.X - f->Left(), top = o.Y - f->Top();
    return QMargins(left, top, std::max(0, f->Width() - area.Width() - left),
                    std::max(0, f->Height() - area.Height() - top));
}

// Maximised or full screen: the window's size is the window system's.
bool SizedBySystem(const QWidget* w) {
    return w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}
}  // namespace

QWidget* ActiveFormWindow() {
    TCustomForm* active = Screen()->ActiveForm();
    if (Usable(active, nullptr) && !dynamic_cast<TPopupForm*>(active)) active = TopLevelOwnerOf(active);
    else active = nullptr;
    if (!Usable(active, nullptr)) active = Application()->MainForm();
    return Usable(active, nullptr) ? active->HostWidget()->window() : nullptr;
}


std::optional<TPointerOnForm> PointerOnForm() {
    QWindow* win = nullptr;
    QPointF at;
    if (!OnWayland() || !WaylandSeat::PointerInWindow(&win, &at)) return std::nullopt;
    return TPointerOnForm{FormOfWindow(win), ProgramPoint(win, at)};
}

TPoint ProgramPoint(const QWindow* window, QPointF local) {
    const TPoint p(int(std::floor(local.x())), int(std::floor(local.y())));
    if (!window) return p;
    if (!OnWayland()) {
        const QPoint g = window->mapToGlobal(QPoint(p.X, p.Y));
        return Point(g.x(), g.y());
    }
    // A form's window shows its client area: the point on it is the form's
    // client point, wherever the compositor put or sized the window.
    if (TCustomForm* f = FormOfWindow(window)) return f->ClientToScreen(p);
    const QPoint g = window->geometry().topLeft();
    return Point(g.x() + p.X, g.y() + p.Y);
}

namespace {
bool HasToolkitWindow(TCustomForm* f) {
    return f && f->HostWidget() && f->HostWidget()->window()->windowHandle();
}

// A Wayland pop-up (placed relative to the window it belongs to) stands for
// that window, whose pop-up a menu at its points is made.
TCustomForm* TopLevelFor(TCustomForm* f) {
    auto* h = f ? dynamic_cast<HostWidget*>(f->HostWidget()) : nullptr;
    if (!h || !h->PlacedByParent) return f;
    TCustomForm* top = TopLevelOwnerOf(f);
    return HasToolkitWindow(top) ? top : f;
}

// The form a screen point lies on as the program sees it: for the pointer's
// own point the form under the pointer (the mouse event's in hand first);
// else the one WindowFromPoint names there. A Wayland pop-up, placed
// relative to the window it belongs to, stands for that window.
TCustomForm* FormAtPoint(TPoint screen) {
    TCustomForm* f = nullptr;
    if (const std::optional<TPointerOnForm> on = PointerOnForm(); on && on->Screen == screen) f = on->Form;
    if (TCustomForm* m = Input::MouseEventWindow(); !f && m && m->ClientRect().Contains(m->ScreenToClient(screen)))
        f = m;
    if (!f)
        if (TControl* c = WindowFromPoint(screen)) f = GetParentForm(c);
    return TopLevelFor(f);
}
}  // namespace

TToolkitPoint ToolkitPointOn(TCustomForm* on, TPoint screen) {
    const TToolkitPoint same{QPoint(screen.X, screen.Y), nullptr};
    if (!OnWayland() || !PersonCanSee()) return same;
    TCustomForm* f = HasToolkitWindow(on) ? on : nullptr;
    if (!f)
        if (TCustomForm* a = TopLevelFor(Screen()->ActiveForm()); HasToolkitWindow(a)) f = a;
    if (!f && HasToolkitWindow(Application()->MainForm())) f = Application()->MainForm();
    if (!f) return same;
    QWidget* w = f->HostWidget()->window();
    const TPoint o = f->ClientOrigin();
    return TToolkitPoint{w->windowHandle()->geometry().topLeft() + QPoint(screen.X - o.X, screen.Y - o.Y), w};
}

TToolkitPoint ToolkitPoint(TPoint screen) {
    if (!OnWayland() || !PersonCanSee()) return TToolkitPoint{QPoint(screen.X, screen.Y), nullptr};
    return ToolkitPointOn(FormAtPoint(screen), screen);
}

void GiveOwnerWindow(QWidget* dialog) {
    QWidget* owner = dialog ? ActiveFormWindow() : nullptr;
    if (!owner) return;
    dialog->winId();
    if (QWindow* win = dialog->windowHandle()) win->setTransientParent(owner->windowHandle());
}

namespace {
// Where the window of a form whose client area starts at the screen point
// `o` goes. On Wayland a pop-up is placed relative to its parent window, at
// the parent's place as the toolkit holds it; the program's idea of the
// parent's screen place may differ from that (a top-level's place is the
// compositor's there, and a form may move itself meanwhile: General
// parameters keeps its top at 0 when activated), so the pop-up keeps its
// offset from the parent form's client area instead. Elsewhere the screen
// point itself.
QPoint PopupPlace(HostWidget* w, QWindow* parent, TPoint o) {
    TCustomForm* pf = w->windowType() == Qt::ToolTip && OnWayland() ? FormOfWindow(parent) : nullptr;
    w->PlacedByParent = pf != nullptr;
    if (!pf) return QPoint(o.X, o.Y);
    return ToolkitPointOn(pf, o).At;
}
}  // namespace

void TFormHost::Impl::ShowPopupWindow(bool activate) {
    HostWidget* w = Widget.data();
    ShowWhenSized = false;
    Announced = Asked;
    w->show();
    if (activate) {
        w->raise();
        AskActivation(w);
    }
}

void TFormHost::SyncGeometry() {
    TCustomForm* f = FImpl->Form;
    const TPoint o = f->ClientOrigin();
    // A fixed size is the form's own, not the part of it a smaller window
    // shows (a kiosk's full screen): the window system keeps hearing that.
    const TRect shown = f->WindowAreaRect();
    const TSize own = f->OwnAreaSize();
    const bool fixed = FixedSize(f->Params());
    const QSize size(std::max(1, fixed ? own.cx : shown.Width()), std::max(1, fixed ? own.cy : shown.Height()));
    HostWidget* w = FImpl->Widget.data();
    // The form is taking its place from the window: nothing to hand back.
    if (!w || w->Following) return;
    // A maximised or full-screen window has the size the window system gave
    // it (on Wayland any other size ends the program).
    if (OnWayland() && w->isWindow() && SizedBySystem(w)) return;
    // Away at a size the compositor gave: the normal state comes back first.
    if (CompositorSizeKeeper* k = KeeperOf(w); k && k->Away()) return;
    // A window larger than its screen's work area shows within it, the
    // form's own bars reaching the rest (a maximised or full-screen one has
    // the size the window system gave).
    const bool topLevel = w->isWindow() && !ShownAsPopup(f) && !SizedBySystem(w);
    // A window the program makes larger or smaller is kept within the work
    // area too, where it was within it, and so is one about to show.
    const QRect within = topLevel ? WithinWorkArea(w, QRect(QPoint(o.X, o.Y), size), FrameGuess(f),
                                                   w->size() != size || !w->isVisible(), fixed)
                                  : QRect();
    // A window without a sizing border tells the window manager that its
    // smallest and largest sizes are its size: nobody can drag it larger or
    // smaller, and only the program changes it. On Wayland the form's own
    // size goes to the window's keeper instead, before the toolkit can bound
    // a size the compositor gives by it.
    CompositorSizeKeeper* k = KeeperOf(w);
    if (fixed) {
        if (k) k->Keep(size);
        else w->setFixedSize(topLevel ? within.size() : size);
    } else if (k) k->Sizable(size);
    else if (w->minimumSize() == w->maximumSize()) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    const QPoint at = PopupPlace(w, FImpl->PopupParent, o);
    // A Wayland pop-up right under its control reaches below itself by a
    // see-through strip: flipped by the compositor, it ends above the
    // control, not over it.
    w->Strip = w->PlacedByParent ? PopupFlipStrip(PopupAnchorOf(f), Bounds(o.X, o.Y, size.width(), size.height())) : 0;
    FImpl->Asked = topLevel ? within : QRect(at, size + QSize(0, w->Strip));
    if (!w->PlacedByParent) {
        // A window about to show on X11 is sized and placed again by its own
        // frame.
        if (topLevel && OnX11() && (!w->isVisible() || w->PlaceWhenFramed)) {
            if (size.width() != w->Fitted.width()) w->Unfitted.setWidth(size.width());
            if (size.height() != w->Fitted.height()) w->Unfitted.setHeight(size.height());
            w->Fitted = within.size();
            w->PlaceWhenFramed = true;
        }
        w->setGeometry(FImpl->Asked);
        if (topLevel) w->FollowNow();
        return;
    }
    // A Wayland pop-up is placed by the compositor as it shows, at the size
    // it is told then (the toolkit can place none again): one that moves or
    // changes its size shows again, so the compositor keeps it whole on the
    // output at its new place and size. Not again for a place and size it
    // shows at already: the toolkit holds the compositor's place for the
    // window then.
    const bool hasArea = shown.Width() > 0 && shown.Height() > 0;
    if (w->isVisible()) {
        if (FImpl->Announced == FImpl->Asked) return;
        // During a drag of its sizing corner the window grows where it
        // stands and goes on taking the pointer; the size the drag ends at is
        // placed then.
        if (f->SizingDrag()) {
            if (hasArea) w->resize(FImpl->Asked.size());
            return;
        }
        w->hide();
        w->setGeometry(FImpl->Asked);
        // One that has no area shows nothing until it has one again.
        FImpl->ActivateWhenShown = false;
        if (hasArea) FImpl->ShowPopupWindow(false);
        else FImpl->ShowWhenSized = true;
        return;
    }
    w->setGeometry(FImpl->Asked);
    // Shown by the form before it had a size (a drop-down form opens at no
    // size, then takes its own): its window shows now, at that size.
    if (FImpl->ShowWhenSized && hasArea && f->Showing()) FImpl->ShowPopupWindow(FImpl->ActivateWhenShown);
}

void TFormHost::Show(bool activate) {
    TCustomForm* f = FImpl->Form;
    // Waiting for the person: it shows when they are back.
    if (FImpl->Waiting) return;
    FImpl->ShowWhenSized = false;
    // The owner's window may have freed a popup's: it gets a new one.
    if (!FImpl->Widget) FImpl->Widget = MakeHostWidget(f);
    QWidget* w = FImpl->Widget.data();
    Qt::WindowFlags flags = WindowFlags(f->Params());
    QWindow* owner = OwnerWindowOf(f, w);
    // A modal form without a caption (the key entry the scan window opens at
    // the mouse) takes the keys itself: it stays a window of its own.
    const bool popup = IsPopupStyle(f->Params()) && !f->IsModal();
    // On Wayland a window asked for at a screen point goes wherever the
    // compositor likes, and only a pop-up of a parent window is placed where
    // asked (relative to that parent): the program's pop-ups are the
    // toolkit's tool-tip windows there (pop-ups that take no grab, so the
    // program's own mouse handling stays as it is).
    if (OnWayland() && popup && owner) {
        flags = Qt::ToolTip | Qt::FramelessWindowHint;
        // Its window may have a see-through strip (SyncGeometry).
        w->setAttribute(Qt::WA_TranslucentBackground, true);
    }
    // On X11 a pop-up is a window no window manager handles
    // (override-redirect), as the lists and menus of X11's toolkits are:
    // none stacks, focuses, tiles, decorates or maximises it or gives it a
    // task-bar button. It never takes the focus (the toolkit's pop-up and
    // tool-tip windows would grab the mouse or ask a manager for it): the
    // window of the form it belongs to keeps the keys, and the input layer
    // hands them to the focused control wherever it is, in the pop-up too.
    const bool x11Popup = ShownAsX11Popup(f);
    if (x11Popup) flags = Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint;
    // A window that belongs to another is a dialog of the toolkit: only
    // such a window tells the X server whom it belongs to (WM_TRANSIENT_FOR).
    else if (owner && !popup && (flags & Qt::WindowType_Mask) == Qt::Window)
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
    // A window the mouse passes through is no window to the server's
    // pointer either: a drag over it reaches the window below (another
    // program's too).
    if (f->ClickThrough()) flags |= Qt::WindowTransparentForInput;
    if (w->windowFlags() != flags) w->setWindowFlags(flags);
    // A form the program shows by itself while the person is elsewhere
    // leaves the keyboard where it is: it asks for nothing, rises over
    // nothing, and asks for attention instead; a modal one is no modal
    // window to the toolkit then (which would ask for the keyboard), the
    // program keeps the input itself. The program's first window while the
    // keys go to another program shows aside when the person went on
    // elsewhere since the program started, and takes the keyboard when they
    // waited (HowAWindowShows).
    bool byTheRecord = false;
    const TShowing how = popup ? TShowing::WithTheKeyboard : HowAWindowShows(&byTheRecord);
    const bool aside = how == TShowing::Aside;
    // The first window the person waited for: a press or key before it
    // shows on the screen still puts it aside, and it asks for the keyboard
    // only once it shows (WatchShownOnTrial). A modal one takes it now.
    const bool onTrial = byTheRecord && activate && OnX11() && !x11Popup && !f->IsModal();
    if (onTrial) activate = false;
    // On Wayland a compositor gives a window the keyboard as it maps it
    // (mutter does): a modeless form shown aside waits unshown until the
    // person is back, and shows then as shown now (a modal one waited in
    // ShowModal).
    if (aside && !f->IsModal()) {
        auto waiting = std::make_unique<QObject>();
        if (WhenThePersonIsBack(waiting.get(), [this, activate] {
                FImpl->Waiting.release()->deleteLater();
                Show(activate);
            })) {
            FImpl->Waiting = std::move(waiting);
            return;
        }
    }
    // The first window left to the window manager shows as any program's
    // window does: it asks for nothing, and takes what the manager gives.
    const bool leftToTheManager = how == TShowing::LeftToTheManager;
    if (how != TShowing::WithTheKeyboard) activate = false;
    // A modal form keeps the input from the other windows while it shows.
    w->setWindowModality(f->IsModal() && !aside ? Qt::ApplicationModal : Qt::NonModal);
    if (aside && f->IsModal()) NoteModalAside(w);
    ShowWithoutActivating(w, (!activate && !leftToTheManager) || x11Popup);
    w->setWindowTitle(f->Caption());
    FImpl->PopupParent = OnWayland() && popup ? owner : nullptr;
    // On Wayland the window's keeper holds the form's own size from its
    // first showing on, whatever size within the screen the window shows at.
    if (!popup) FollowCompositorSizes(w);
    SyncGeometry();
    f->ApplyShownShape();
    // Every window but the main form's is kept over the window it belongs
    // to (a dialog over its owner, a pop-up beside it). X11's pop-ups keep
    // their screen places (the list windows are children of their owner's
    // window there).
    w->winId();
    // The toolkit names the type to the server when the attribute changes
    // on a window that exists (the window is made anew with new flags).
    if (OnX11()) {
        w->setAttribute(X11PopupType(f), false);
        if (x11Popup) w->setAttribute(X11PopupType(f), true);
    }
    if (QWindow* win = w->windowHandle()) {
        if (owner && (!popup || OnWayland())) win->setTransientParent(owner);
        if (!popup) {
            FollowCompositorSizes(w);
            // What the form changed while the window was away (maximised,
            // full screen) goes out once it is back.
            if (CompositorSizeKeeper* k = KeeperOf(w); k && !k->OnBack) k->OnBack = [this] { SyncGeometry(); };
        }
    }
    // A Wayland pop-up is announced to the compositor at the size it shows
    // at: one whose form has no area yet (a drop-down form shows at no size,
    // then takes its size) waits for it (SyncGeometry).
    if (static_cast<HostWidget*>(w)->PlacedByParent) {
        const TRect cr = f->WindowAreaRect();
        FImpl->ActivateWhenShown = activate;
        if (cr.Width() > 0 && cr.Height() > 0) FImpl->ShowPopupWindow(activate);
        else FImpl->ShowWhenSized = true;
        return;
    }
    ShowOnOwnersDesktop(w);
    // The window a launcher started the program for names its startup
    // identification (the first one shown).
    if (OnX11() && !x11Popup) X11NameStartupOn(w->winId());
    // Shown aside, it keeps no key a window manager hands it before the
    // person comes to it.
    if (aside) WatchShownAside(w);
    else if (onTrial) WatchShownOnTrial(w);
    w->show();
    if (aside) ShownAside(w);
    else if (onTrial) ShownOnTrial(w);
    // Over every window the manager stacks, the one it belongs to included.
    if (x11Popup) w->raise();
    else if (activate) {
        w->raise();
        AskActivation(w);
    }
}

void TFormHost::Hide() {
    // A form hidden while it waits for the person never shows.
    FImpl->Waiting.reset();
    QWidget* w = FImpl->Widget.data();
    if (!w) return;
    // The toolkit's own idea of the active window, as it tells it (the
    // widgets' follows later: not yet when the program loses the activation),
    // and the program's while the keyboard is on its way back from a window
    // over it that closed first (a question asked as a dialog closes).
    const bool hadActivation = w->windowHandle() && HeldTheKeyboard(w->windowHandle(), FImpl->Form);
    w->hide();
    // An active window that hides hands the activation to the window it
    // belongs to (a drop-down form to its dialog, a dialog to the window it
    // was opened over), as the platform does: without a window manager
    // nobody else would, a window manager may give the keyboard to a window
    // of its own instead (its answer to the closing of the window over the
    // form comes after the form closed too), and the program would count as
    // deactivated, which closes whatever it opens next.
    if (!hadActivation) return;
    TCustomForm* owner = OwnerFormOf(FImpl->Form);
    if (owner && ShownAsPopup(owner)) owner = TopLevelOwnerOf(owner);
    if (owner && owner->HostWidget() && owner->HostWidget()->isVisible())
        HandActivationBack(owner->HostWidget()->window());
}

void TFormHost::AskKeyboard() {
    QWidget* w = FImpl->Widget.data();
    if (!w || !OnX11() || !w->isWindow() || !w->isVisible() || ShownAsPopup(FImpl->Form)) return;
    QWindow* win = w->windowHandle();
    if (!win || win == QGuiApplication::focusWindow() ||
        QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    if (QWindow* modal = QGuiApplication::modalWindow(); modal && !KeptOver(win, modal)) return;
    AskActivation(w);
}

void TFormHost::Update() {
    if (!FImpl->Widget) return;
    FImpl->Widget->setWindowTitle(FImpl->Form->Caption());
    FImpl->Widget->update();
}

void TFormHost::UpdateArea(const QRect& r) {
    if (FImpl->Widget) FImpl->Widget->update(r);
}

bool TFormHost::ScrollArea(int dx, int dy, const QRect& r) {
    QWidget* w = FImpl->Widget.data();
    if (!w || !w->isVisible()) return false;
    // Pop-ups are windows of their own: the window system keeps what they
    // cover. A widget drawn inside this window over the area would have its
    // pixels carried along by the toolkit's move, so the area is shown again
    // from the surface instead.
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (child && !child->isWindow() && child->isVisible() && child->geometry().intersects(r)) return false;
    }
    w->scroll(dx, dy, r);
    return true;
}

void ApplyWindowShape(QWidget* w, const QRegion& shown) {
    QRegion shape = shown;
    // A pop-up's see-through strip takes no input: the control under it does.
    if (auto* h = dynamic_cast<HostWidget*>(w); h && h->Strip > 0) {
        const QRect form(0, 0, w->width(), std::max(1, w->height() - h->Strip));
        shape = shape.isEmpty() ? QRegion(form) : shape & form;
        if (shape.isEmpty()) shape = QRegion(0, 0, 1, 1);
    }
    if (shape.isEmpty()) {
        if (!w->mask().isEmpty()) w->clearMask();
    } else if (w->mask() != shape) {
        w->setMask(shape);
    }
}

bool FormHostsEnabled() { return gHostsEnabled.value_or(PersonCanSee()); }
void SetFormHostsEnabled(bool enabled) { gHostsEnabled = enabled; }

void ApplyScreenCursor(int cursor) {
    if (!PersonCanSee()) return;
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    if (cursor != crDefault) QGuiApplication::setOverrideCursor(CursorFor(cursor));
}

namespace {
void AddItems(QMenu* menu, TMenuItem* parent, QHash<QAction*, TMenuItem*>& map) {
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (!item->Visible) continue;
        if (item->Caption == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        if (item->Count() > 0) {
            QMenu* sub = menu->addMenu(item->Caption);
            AddItems(sub, item, map);
            continue;
        }
        QAction* a = menu->addAction(item->Caption);
        a->setEnabled(item->Enabled);
        a->setCheckable(item->Checked);
        a->setChecked(item->Checked);
        map.insert(a, item);
    }
}
}  // namespace

TMenuItem* PopupMenuOnScreen(TPopupMenu* menu, TPoint at) {
    if (!PersonCanSee()) return nullptr;
    // On Wayland the menu is a pop-up of the window its point is reckoned
    // on, placed relative to it.
    const TToolkitPoint place = ToolkitPoint(at);
    QMenu qm(place.Window);
    QHash<QAction*, TMenuItem*> map;
    AddItems(&qm, menu->Items(), map);
    QAction* chosen = qm.exec(place.At);
    return chosen ? map.value(chosen, nullptr) : nullptr;
}
