#include "platform/controls/DragDrop.h"

#include "platform/controls/Clipboard.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QEventLoop>
#include <QHash>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

// ---------------------------------------------------------------------------
// TEnumFormatEtc
// ---------------------------------------------------------------------------

HRESULT TEnumFormatEtc::Next(std::uint32_t celt, FORMATETC* rgelt, std::uint32_t* pceltFetched) {
    std::uint32_t n = 0;
    while (n < celt && FIndex < FFormats.size()) rgelt[n++] = FFormats[FIndex++];
    if (pceltFetched) *pceltFetched = n;
    return n == celt ? S_OK : S_FALSE;
}

HRESULT TEnumFormatEtc::Skip(std::uint32_t celt) {
    const qsizetype target = FIndex + qsizetype(celt);
    FIndex = int(std::min<qsizetype>(target, FFormats.size()));
    return target <= FFormats.size() ? S_OK : S_FALSE;
}

HRESULT TEnumFormatEtc::Reset() {
    FIndex = 0;
    return S_OK;
}

HRESULT TEnumFormatEtc::Clone(std::shared_ptr<IEnumFORMATETC>& out) {
    out = std::make_shared<TEnumFormatEtc>(FFormats, FIndex);
    return S_OK;
}

// ---------------------------------------------------------------------------
// TDataObject
// ---------------------------------------------------------------------------

void TDataObject::SetFormat(TClipFormat format, const QByteArray& bytes) {
    for (auto& item : FItems)
        if (item.first == format) {
            item.second = bytes;
            return;
        }
    FItems.append({format, bytes});
}

void TDataObject::SetText(const QString& text) {
    SetFormat(CF_UNICODETEXT, TextToClipboardBytes(CF_UNICODETEXT, text));
    SetFormat(CF_TEXT, TextToClipboardBytes(CF_TEXT, text));
}

bool TDataObject::HasFormat(TClipFormat format) const {
    for (const auto& item : FItems)
        if (item.first == format) return true;
    return false;
}

QByteArray TDataObject::Bytes(TClipFormat format) const {
    for (const auto& item : FItems)
        if (item.first == format) return item.second;
    return QByteArray();
}

QList<TClipFormat> TDataObject::FormatList() const {
    QList<TClipFormat> list;
    for (const auto& item : FItems) list << item.first;
    return list;
}

HRESULT TDataObject::QueryGetData(const FORMATETC& format) {
    if (format.dwAspect != DVASPECT_CONTENT || !(format.tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    return HasFormat(format.cfFormat) ? S_OK : DV_E_FORMATETC;
}

HRESULT TDataObject::GetData(const FORMATETC& format, STGMEDIUM& medium) {
    medium = STGMEDIUM();
    const HRESULT hr = QueryGetData(format);
    if (FAILED(hr)) return hr;
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = Bytes(format.cfFormat);
    return S_OK;
}

HRESULT TDataObject::GetDataHere(const FORMATETC&, STGMEDIUM&) { return DV_E_FORMATETC; }

HRESULT TDataObject::GetCanonicalFormatEtc(const FORMATETC& in, FORMATETC& out) {
    out = in;
    out.ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT TDataObject::SetData(const FORMATETC& format, const STGMEDIUM& medium, bool) {
    if (medium.tymed != TYMED_HGLOBAL) return DV_E_FORMATETC;
    SetFormat(format.cfFormat, medium.hGlobal);
    return S_OK;
}

HRESULT TDataObject::EnumFormatEtc(std::uint32_t direction, std::shared_ptr<IEnumFORMATETC>& out) {
    out.reset();
    if (direction != DATADIR_GET) return E_NOTIMPL;
    QList<FORMATETC> list;
    for (const auto& item : FItems) list << FORMATETC{item.first, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    out = std::make_shared<TEnumFormatEtc>(list);
    return S_OK;
}

bool GetDataBytes(IDataObject* data, TClipFormat format, QByteArray& bytes) {
    if (!data) return false;
    const FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m;
    if (data->GetData(f, m) != S_OK || m.tymed != TYMED_HGLOBAL) return false;
    bytes = m.hGlobal;
    return true;
}

// ---------------------------------------------------------------------------
// Clipboard bridge
// ---------------------------------------------------------------------------

HRESULT OleSetClipboard(IDataObject* data) {
    TClipboard* cb = Clipboard();
    if (!data) {
        cb->Clear();
        return S_OK;
    }
    std::shared_ptr<IEnumFORMATETC> e;
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, e)) || !e) return E_FAIL;
    cb->Open();
    cb->Clear();
    FORMATETC f;
    std::uint32_t got = 0;
    e->Reset();
    while (e->Next(1, &f, &got) == S_OK && got == 1) {
        QByteArray bytes;
        if (f.tymed & TYMED_HGLOBAL && GetDataBytes(data, f.cfFormat, bytes)) cb->SetAsBytes(f.cfFormat, bytes);
    }
    cb->Close();
    return S_OK;
}

HRESULT OleGetClipboard(std::shared_ptr<IDataObject>& out) {
    auto obj = std::make_shared<TDataObject>();
    TClipboard* cb = Clipboard();
    for (TClipFormat f : cb->Formats()) obj->SetFormat(f, cb->GetAsBytes(f));
    out = obj;
    return S_OK;
}

// ---------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------

namespace {
QHash<HWND, std::shared_ptr<IDropTarget>>& Targets() {
    static QHash<HWND, std::shared_ptr<IDropTarget>> targets;
    return targets;
}

struct DragImageState {
    IDataObject* Data = nullptr;
    TDragImageInfo Info;
};
DragImageState& PendingImage() {
    static DragImageState s;
    return s;
}
const TDragImageInfo* gRunningImage = nullptr;
bool gDragRunning = false;
TDragInputSource gInputSource;
}  // namespace

HRESULT RegisterDragDrop(TWinControl* window, std::shared_ptr<IDropTarget> target) {
    if (!window) return DRAGDROP_E_INVALIDHWND;
    if (!target) return E_INVALIDARG;
    // Targets of windows that went without revoking are let go.
    for (auto it = Targets().begin(); it != Targets().end();)
        it = FindControl(it.key()) ? std::next(it) : Targets().erase(it);
    const HWND h = window->Handle();
    if (Targets().contains(h)) return DRAGDROP_E_ALREADYREGISTERED;
    Targets().insert(h, std::move(target));
    return S_OK;
}

HRESULT RevokeDragDrop(TWinControl* window) {
    if (!window || !window->HandleAllocated()) return DRAGDROP_E_NOTREGISTERED;
    return Targets().remove(window->Handle()) ? S_OK : DRAGDROP_E_NOTREGISTERED;
}

std::shared_ptr<IDropTarget> DropTargetOf(TWinControl* window) {
    if (!window || !window->HandleAllocated()) return nullptr;
    return Targets().value(window->Handle());
}

TWinControl* DropWindowAt(TPoint screen) {
    // Forms later in the list lie above earlier ones; the active form lies
    // above all.
    QList<TCustomForm*> forms;
    for (int i = 0; i < Screen()->FormCount(); ++i) forms << Screen()->Forms(i);
    if (TCustomForm* active = Screen()->ActiveForm(); active && forms.removeAll(active)) forms << active;
    for (int i = int(forms.size()) - 1; i >= 0; --i) {
        TCustomForm* f = forms[i];
        // A window the mouse passes through (the drag picture) is no target.
        if (!f->Showing() || f->ClickThrough()) continue;
        const TPoint p = f->ScreenToClient(screen);
        // A shaped window (a drop mark) is there only where its shape lies.
        if (!f->ClientRect().Contains(p) || !f->HitsWindowRegion(p)) continue;
        TControl* c = f->ControlAtPos(p);
        // The deepest control first, then up through its parents.
        for (TControl* w = c; w; w = w->Parent())
            if (auto* win = dynamic_cast<TWinControl*>(w); win && DropTargetOf(win)) return win;
        return nullptr;
    }
    return nullptr;
}

bool InitializeDragImage(IDataObject* data, const QImage& image, TPoint hotSpot, TColor colorKey) {
    if (!data || image.isNull()) return false;
    DragImageState& s = PendingImage();
    s.Data = data;
    s.Info = TDragImageInfo{image, hotSpot, colorKey, TPoint(), false};
    return true;
}

const TDragImageInfo* CurrentDragImage() { return gRunningImage; }

void SetDragInputSource(TDragInputSource source) { gInputSource = std::move(source); }

void ScriptDrag(QList<TDragInput> steps) {
    auto queue = std::make_shared<QList<TDragInput>>(std::move(steps));
    SetDragInputSource([queue](TDragInput& next) {
        if (queue->isEmpty()) return false;
        next = queue->takeFirst();
        return true;
    });
}

bool DragRunning() { return gDragRunning; }

// ---------------------------------------------------------------------------
// The drag run
// ---------------------------------------------------------------------------

namespace {
// Reads a person's input while a drag runs: each mouse move, button or key
// change ends the wait with the new state.
class PersonInput : public QObject {
public:
    bool Next(TDragInput& in) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !FormHostsEnabled()) return false;
        QEventLoop loop;
        FLoop = &loop;
        qApp->installEventFilter(this);
        loop.exec();
        // Let go already when the drag was cancelled from within the wait.
        qApp->removeEventFilter(this);
        FLoop = nullptr;
        in.Screen = GetCursorPos();
        const Qt::MouseButtons b = QGuiApplication::mouseButtons();
        const Qt::KeyboardModifiers k = QGuiApplication::keyboardModifiers();
        auto bit = [](bool on, std::uint32_t mk) { return on ? mk : 0u; };
        in.KeyState = bit(b & Qt::LeftButton, MK_LBUTTON) | bit(b & Qt::RightButton, MK_RBUTTON) |
                      bit(b & Qt::MiddleButton, MK_MBUTTON) | bit(k & Qt::ShiftModifier, MK_SHIFT) |
                      bit(k & Qt::ControlModifier, MK_CONTROL) | bit(k & Qt::AltModifier, MK_ALT);
        in.Escape = FEscape;
        FEscape = false;
        return true;
    }
    // The drag lets go of the input now, from within its wait: a window
    // shown meanwhile (a box's loop runs inside the wait) takes the input,
    // and the wait ends once that window's loop has returned.
    void Stop() {
        qApp->removeEventFilter(this);
        if (FLoop) FLoop->quit();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseMove: case QEvent::MouseButtonRelease: case QEvent::MouseButtonPress:
        case QEvent::KeyRelease:
            if (FLoop) FLoop->quit();
            return true;  // the drag has the input to itself
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) FEscape = true;
            if (FLoop) FLoop->quit();
            return true;
        default: return false;
        }
    }

private:
    QEventLoop* FLoop = nullptr;
    bool FEscape = false;
};

// The drag picture's pixels: its own alpha shows what lies below
// (per-pixel alpha) and the colour key is a hole.
QImage KeyedDragPicture(const TDragImageInfo& info) {
    QImage img = info.Image.convertToFormat(QImage::Format_ARGB32);
    if (info.ColorKey != clNone) {
        const QRgb key = ColorToQColor(info.ColorKey).rgb() & 0xFFFFFF;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == key) img.setPixel(x, y, 0);
    }
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
// The whole picture is three quarters opaque.
constexpr int kDragPictureAlpha = 191;

// The picture that follows the mouse: a pop-up window of the platform (no
// frame, above the forms, never active) that lets the mouse through to the
// drop targets below, three quarters opaque, its colour key a hole.
class DragPictureWindow : public TPopupForm {
public:
    explicit DragPictureWindow(const TDragImageInfo& info) : TPopupForm(nullptr), FImage(info.Image) {
        SetClickThrough(true);
        SetBounds(0, 0, std::max(1, FImage.width()), std::max(1, FImage.height()));
        SetLayeredImage(KeyedDragPicture(info));
        SetLayeredWindowAttributes(this, clBlack, kDragPictureAlpha, LWA_ALPHA);
    }

protected:
    void PaintWindow(const TPaintTarget& t) override {
        QPainter p(t.Surface);
        p.setClipRegion(t.Clip.translated(t.Origin.X, t.Origin.Y));
        p.drawImage(t.Origin.X, t.Origin.Y, FImage);
    }

public:
    void MoveTo(TPoint at) {
        SetBounds(at.X, at.Y, Width(), Height());
        if (FHost) FHost->SyncGeometry();
    }

private:
    QImage FImage;
};

class DragPicture {
public:
    ~DragPicture() { delete FWindow; }
    void Show(const TDragImageInfo& info) {
        if (!FWindow) {
            FWindow = new DragPictureWindow(info);
            FWindow->AfterConstruction();
        }
        FWindow->MoveTo(info.Position);
        ShowWindow(FWindow, SW_SHOWNOACTIVATE);
    }
    void Hide() {
        delete FWindow;
        FWindow = nullptr;
    }
    TCustomForm* Window() const { return FWindow; }

private:
    DragPictureWindow* FWindow = nullptr;
};

// The drag running now, as much of it as a cancel from outside its loop
// (CancelRunningDrag) ends.
struct RunningDrag {
    IDropSource* Source = nullptr;
    std::shared_ptr<IDropTarget>* Target = nullptr;
    TWinControl** Window = nullptr;
    DragPicture* Picture = nullptr;
    TDragImageInfo* Image = nullptr;
    PersonInput* Person = nullptr;
    std::uint32_t Keys = 0;  // the buttons and keys of the last input
    bool Cancelled = false;
    bool Ending = false;  // dropping or leaving: the drag is past cancelling
};
RunningDrag* gRunning = nullptr;

bool CancelledNow() { return gRunning && gRunning->Cancelled; }

// The mouse buttons the input layer counts down, as MK_ bits.
std::uint32_t ButtonsCountedDown() {
    std::uint32_t keys = 0;
    for (const auto& [vk, mk] : {std::pair{VK_LBUTTON, MK_LBUTTON}, std::pair{VK_RBUTTON, MK_RBUTTON},
                                 std::pair{VK_MBUTTON, MK_MBUTTON}})
        if (GetKeyState(vk) < 0) keys |= mk;
    return keys;
}
}  // namespace

// ---------------------------------------------------------------------------
// The toolkit's drag between programs
// ---------------------------------------------------------------------------

QMimeData* DragMimeDataOf(IDataObject* data) {
    auto* mime = new QMimeData;
    std::shared_ptr<IEnumFORMATETC> e;
    if (!data || FAILED(data->EnumFormatEtc(DATADIR_GET, e)) || !e) return mime;
    e->Reset();
    FORMATETC f;
    std::uint32_t got = 0;
    while (e->Next(1, &f, &got) == S_OK && got == 1) {
        QByteArray bytes;
        if (f.tymed & TYMED_HGLOBAL && GetDataBytes(data, f.cfFormat, bytes))
            AddFormatToDragMimeData(mime, f.cfFormat, bytes);
    }
    return mime;
}

Qt::DropAction DropActionOfEffect(std::uint32_t effect) {
    if (effect & DROPEFFECT_COPY) return Qt::CopyAction;
    if (effect & DROPEFFECT_MOVE) return Qt::MoveAction;
    if (effect & DROPEFFECT_LINK) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

std::uint32_t EffectOfDropAction(Qt::DropAction action) {
    switch (action) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction: case Qt::TargetMoveAction: return DROPEFFECT_MOVE;
    case Qt::LinkAction: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
    }
}

namespace {
struct ToolkitDragState {
    IDataObject* Data = nullptr;
    std::uint32_t OkEffects = DROPEFFECT_NONE;
    // Dropped back on one of the program's own windows, and what its
    // target answered.
    bool DroppedHere = false;
    std::uint32_t HereEffect = DROPEFFECT_NONE;
};
ToolkitDragState gToolkitDrag;

std::uint32_t ToolkitKeyState() {
    const Qt::MouseButtons b = QGuiApplication::mouseButtons();
    const Qt::KeyboardModifiers k = QGuiApplication::keyboardModifiers();
    auto bit = [](bool on, std::uint32_t mk) { return on ? mk : 0u; };
    return bit(b & Qt::LeftButton, MK_LBUTTON) | bit(b & Qt::RightButton, MK_RBUTTON) |
           bit(b & Qt::MiddleButton, MK_MBUTTON) | bit(k & Qt::ShiftModifier, MK_SHIFT) |
           bit(k & Qt::ControlModifier, MK_CONTROL) | bit(k & Qt::AltModifier, MK_ALT);
}

// Whether a person's mouse at a screen point is over one of the program's
// own windows. The toolkit names the topmost window there when it is ours
// (other programs' windows above ours hide them); under a window the mouse
// passes through (the drag picture) our forms' places decide.
bool OverOwnWindow(TPoint screen) {
    const QPoint p = ToolkitPoint(screen).At;
    QWindow* top = QGuiApplication::topLevelAt(p);
    if (!top) return false;
    bool seeThrough = false;
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        TCustomForm* f = Screen()->Forms(i);
        QWidget* w = f->HostWidget();
        if (!w || w->window()->windowHandle() != top) continue;
        if (!f->ClickThrough()) return true;
        seeThrough = true;
    }
    if (!seeThrough) return true;  // a toolkit window of the program's own
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        TCustomForm* f = Screen()->Forms(i);
        QWidget* w = f->HostWidget();
        if (f->ClickThrough() || !w || !w->isVisible()) continue;
        if (w->window()->frameGeometry().contains(p)) return true;
    }
    return false;
}

// Notes an Escape pressed while the toolkit's drag runs. Installed once the
// drag's loop runs, after the toolkit's own filter, it hears the key first
// and leaves it to the toolkit.
class EscapeWatch : public QObject {
public:
    bool Seen = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) Seen = true;
        return false;
    }
};

// The rest of a drag, run as the toolkit's drag once the mouse left the
// program's windows. Every format is rendered now: the other program may
// ask for them after the drag has ended here. `keys`: the buttons and keys
// held at its end.
HRESULT RunToolkitDrag(IDataObject* data, IDropSource* source, std::uint32_t okEffects, std::uint32_t& effect,
                       const TDragImageInfo* image, std::uint32_t& keys) {
    effect = DROPEFFECT_NONE;
    keys = ToolkitKeyState();
    // The toolkit deletes the drag (and its data) when the other program
    // has finished with it.
    QPointer<QDrag> drag = new QDrag(qApp);
    drag->setMimeData(DragMimeDataOf(data));
    if (image) {
        QImage picture(image->Image.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setOpacity(kDragPictureAlpha / 255.0);
        p.drawImage(0, 0, KeyedDragPicture(*image));
        p.end();
        drag->setPixmap(QPixmap::fromImage(picture));
        drag->setHotSpot(QPoint(image->HotSpot.X, image->HotSpot.Y));
    }
    QObject::connect(drag.data(), &QDrag::actionChanged, [source](Qt::DropAction a) {
        Application()->Guard([&] { source->GiveFeedback(EffectOfDropAction(a)); });
    });
    // The source hears each step while a button is held (and may cancel);
    // the end is the toolkit's.
    QTimer steps;
    steps.setInterval(25);
    bool sourceCancelled = false;
    QObject::connect(&steps, &QTimer::timeout, [source, &sourceCancelled] {
        // Dropped: a button pressed in a window the drop shows (a box
        // answered by a click) is that window's.
        if (gRunning && gRunning->Ending) return;
        const std::uint32_t keys = ToolkitKeyState();
        if (!(keys & (MK_LBUTTON | MK_RBUTTON))) return;
        HRESULT go = S_OK;
        Application()->Guard([&] { go = source->QueryContinueDrag(false, keys); });
        if (go == DRAGDROP_S_CANCEL) {
            sourceCancelled = true;
            QDrag::cancel();
        }
    });
    Qt::DropActions actions;
    if (okEffects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
    if (okEffects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
    if (okEffects & DROPEFFECT_LINK) actions |= Qt::LinkAction;
    // Without keys a drag proposes a move where it may, as the program's
    // own targets do.
    const Qt::DropAction proposed = (okEffects & DROPEFFECT_MOVE) ? Qt::MoveAction : DropActionOfEffect(okEffects);
    gToolkitDrag = ToolkitDragState{data, okEffects};
    struct End {
        ~End() { gToolkitDrag = ToolkitDragState(); }
    } end;
    steps.start();
    EscapeWatch escape;
    QTimer::singleShot(0, &escape, [&escape] { qApp->installEventFilter(&escape); });
    const Qt::DropAction done = drag->exec(actions, proposed);
    qApp->removeEventFilter(&escape);
    steps.stop();
    // A drag not cancelled (by Escape, the source or from outside) ended by
    // the release of its button, wherever it was let go: no button is held
    // any more. The toolkit may go on counting it down: on Wayland the
    // compositor's drag holds the pointer (the program's window hears it
    // leave as the drag starts), and a release over another program or over
    // no window at all never reaches the program.
    const bool released = !escape.Seen && !sourceCancelled && !CancelledNow();
    keys = ToolkitKeyState();
    if (released) keys &= ~std::uint32_t(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
    // Cancelled from outside (a box shown while the drag was under way): the
    // source has heard Escape. A box the drop's handler showed came after
    // the drop marked the drag as ending (DragEnding): the drop stands and
    // the source hears its effect.
    if (CancelledNow()) return DRAGDROP_S_CANCEL;
    if (gToolkitDrag.DroppedHere) {
        // Back on the program's own window: the drop its target made (or
        // refused), as if the drag had never left.
        effect = gToolkitDrag.HereEffect & okEffects;
        source->QueryContinueDrag(false, 0);
        if (effect != DROPEFFECT_NONE) source->GiveFeedback(effect);
        return DRAGDROP_S_DROP;
    }
    effect = EffectOfDropAction(done) & okEffects;
    // Nothing taken and no release: Escape (or the source) cancelled.
    const bool cancelled = effect == DROPEFFECT_NONE && !released;
    source->QueryContinueDrag(cancelled, cancelled ? std::uint32_t(MK_LBUTTON) : 0u);
    source->GiveFeedback(effect);
    return cancelled ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
}
}  // namespace

IDataObject* ToolkitDragData(std::uint32_t* okEffects) {
    if (okEffects) *okEffects = gToolkitDrag.OkEffects;
    return gToolkitDrag.Data;
}

namespace {
HRESULT RunDrag(IDataObject* data, IDropSource* source, std::uint32_t okEffects, std::uint32_t& effect,
                std::uint32_t& keys) {
    TDragImageInfo image;
    const bool hasImage = PendingImage().Data == data;
    if (hasImage) image = PendingImage().Info;
    PendingImage() = DragImageState();
    DragPicture picture;
    PersonInput person;

    gDragRunning = true;
    gRunningImage = hasImage ? &image : nullptr;
    TWinControl* window = nullptr;
    std::shared_ptr<IDropTarget> target;  // kept alive while it is talked to
    std::uint32_t current = DROPEFFECT_NONE;
    HRESULT result = DRAGDROP_S_CANCEL;
    RunningDrag running{source, &target, &window, &picture, &image, &person, keys};
    gRunning = &running;

    struct End {
        RunningDrag& Running;
        std::uint32_t& Keys;
        ~End() {
            Keys = Running.Keys;
            gRunning = nullptr;
            gDragRunning = false;
            gRunningImage = nullptr;
        }
    } end{running, keys};

    // A cancel from outside (CancelRunningDrag) has told the target and the
    // source already: the loop only ends, cancelled.
    while (!running.Cancelled) {
        TDragInput in;
        const bool got = gInputSource ? gInputSource(in) : person.Next(in);
        if (got) running.Keys = in.KeyState;
        if (running.Cancelled) break;
        // No more input at all ends the drag as Escape would.
        if (!got) in = TDragInput{in.Screen, 0, true};
        const HRESULT go = source->QueryContinueDrag(in.Escape, in.KeyState);
        if (running.Cancelled) break;
        if (go == DRAGDROP_S_DROP) {
            // A box the drop asks shows over a drag that has ended.
            running.Ending = true;
            if (target && current != DROPEFFECT_NONE) {
                std::uint32_t e = okEffects;
                // A drop that failed took nothing, whatever effect it left.
                if (SUCCEEDED(target->Drop(data, in.KeyState, in.Screen, e))) effect = e & okEffects;
            } else if (target) {
                target->DragLeave();
            }
            result = DRAGDROP_S_DROP;
            break;
        }
        if (go != S_OK) {
            running.Ending = true;
            if (target) target->DragLeave();
            result = DRAGDROP_S_CANCEL;
            break;
        }
        // A person's mouse that leaves the program's windows takes the drag
        // to other programs.
        if (!gInputSource && PersonCanSee() && !OverOwnWindow(in.Screen)) {
            if (target) target->DragLeave();
            target.reset();
            window = nullptr;
            picture.Hide();
            image.Shown = false;
            if (running.Cancelled) break;
            // The release went to the toolkit's drag.
            return RunToolkitDrag(data, source, okEffects, effect, hasImage ? &image : nullptr, running.Keys);
        }
        // The picture moves first, so a target that looks sees it where
        // the mouse is.
        if (hasImage) {
            image.Position = Point(in.Screen.X - image.HotSpot.X, in.Screen.Y - image.HotSpot.Y);
            image.Shown = true;
            picture.Show(image);
        }
        // The window under the mouse: leave the old one, enter the new one,
        // or move over the same one.
        TWinControl* under = DropWindowAt(in.Screen);
        std::uint32_t e = okEffects;
        if (under != window || DropTargetOf(under) != target) {
            if (target) target->DragLeave();
            if (running.Cancelled) break;
            window = under;
            target = DropTargetOf(under);
            if (target) target->DragEnter(data, in.KeyState, in.Screen, e);
        } else if (target) {
            target->DragOver(in.KeyState, in.Screen, e);
        }
        if (running.Cancelled) break;
        current = target ? (e & (okEffects | DROPEFFECT_SCROLL)) : DROPEFFECT_NONE;
        current &= ~DROPEFFECT_SCROLL;
        source->GiveFeedback(current);
    }
    if (running.Cancelled) effect = DROPEFFECT_NONE;
    return running.Cancelled ? DRAGDROP_S_CANCEL : result;
}

// After a drag the mouse is let go: the buttons the drag's last input did
// not hold are counted up (the drag's loop took their release), and the
// control that held the mouse for the press ends its hold unclicked.
void LetGoOfTheMouse(std::uint32_t keys) {
    for (const auto& [vk, mk] : {std::pair{VK_LBUTTON, MK_LBUTTON}, std::pair{VK_RBUTTON, MK_RBUTTON},
                                 std::pair{VK_MBUTTON, MK_MBUTTON}})
        if (!(keys & mk)) SetKeyDown(vk, false);
    EndMouseHold();
}
}  // namespace

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, std::uint32_t okEffects, std::uint32_t& effect) {
    effect = DROPEFFECT_NONE;
    if (!data || !source) return E_INVALIDARG;
    if (gDragRunning) return E_FAIL;  // one drag at a time
    // Without any input read, the buttons stay as they are counted.
    std::uint32_t keys = ButtonsCountedDown();
    HRESULT result = DRAGDROP_S_CANCEL;
    try {
        result = RunDrag(data, source, okEffects, effect, keys);
    } catch (...) {
        // A handler of the drop (or of a step) raised: its error goes on to
        // the caller, and the mouse is let go as after any drop.
        LetGoOfTheMouse(keys);
        throw;
    }
    LetGoOfTheMouse(keys);
    return result;
}

void DragEnding() {
    if (gRunning) gRunning->Ending = true;
}

void DroppedOnOwnWindow(std::uint32_t effect) {
    if (!gToolkitDrag.Data) return;
    gToolkitDrag.DroppedHere = true;
    gToolkitDrag.HereEffect = effect;
}

void CancelRunningDrag() {
    RunningDrag* r = gRunning;
    if (!r || r->Cancelled || r->Ending) return;
    r->Cancelled = true;
    // The input first: whatever the handlers below do, the window that
    // cancelled takes the input.
    r->Person->Stop();
    if (gToolkitDrag.Data) QDrag::cancel();
    r->Picture->Hide();
    r->Image->Shown = false;
    *r->Window = nullptr;
    if (const std::shared_ptr<IDropTarget> t = std::exchange(*r->Target, nullptr)) t->DragLeave();
    r->Source->QueryContinueDrag(true, r->Keys);
}
