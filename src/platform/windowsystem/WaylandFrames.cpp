// The toolkit's wait for a window's frame answer, found in its Wayland
// plug-in's library by name (its class is not among the headers the toolkit
// installs), and called as each window of the program hides.
#include "platform/windowsystem/WaylandFrames.h"
#include "platform/windowsystem/WindowSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cxxabi.h>
#include <dlfcn.h>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <vector>

namespace WaylandFrames {
namespace {

// QtWaylandClient::QWaylandWindow::waitForFrameSync(int): waits, up to the
// time given, until the answer to the window's last frame has been handled
// (its callback released, none left on the window); whether it came.
using TWaitForFrame = bool (*)(void* waylandWindow, int timeoutMs);

struct TToolkit {
    TWaitForFrame Wait = nullptr;
    // The toolkit's window class, at the start of every window the plug-in
    // makes.
    const std::type_info* WaylandWindow = nullptr;
};

const TToolkit& Toolkit() {
    static const TToolkit toolkit = [] {
        TToolkit t;
        // Loaded with the platform plug-in already; not loaded otherwise.
        void* lib = dlopen("libQt6WaylandClient.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return t;
        t.Wait = reinterpret_cast<TWaitForFrame>(dlsym(lib, "_ZN15QtWaylandClient14QWaylandWindow16waitForFrameSyncEi"));
        t.WaylandWindow = static_cast<const std::type_info*>(dlsym(lib, "_ZTIN15QtWaylandClient14QWaylandWindowE"));
        // The plug-in keeps the library loaded: the handle taken here goes.
        dlclose(lib);
        if (!t.Wait || !t.WaylandWindow) t = TToolkit();
        return t;
    }();
    return toolkit;
}

// The toolkit's Wayland window behind `pw`, as the member functions of its
// class take it: the whole object, where the window class is the object's
// own class or lies at its start through a chain of single bases (each at
// the start of the class derived from it). None for any other window.
void* WaylandWindowOf(QPlatformWindow* pw) {
    const TToolkit& t = Toolkit();
    if (!pw || !t.WaylandWindow) return nullptr;
    for (const std::type_info* type = &typeid(*pw); type;) {
        if (*type == *t.WaylandWindow) return dynamic_cast<void*>(pw);
        const auto* single = dynamic_cast<const abi::__si_class_type_info*>(type);
        type = single ? single->__base_type : nullptr;
    }
    return nullptr;
}

// Stops every reader of the program's connection to the compositor from
// reading: it prepares to read (on a queue of its own that never holds an
// event) and does not read, and the client library lets no reader read until
// every one that prepared has read or given up. Answers read already stay
// where they are and are handled as before. Taken and given back on the
// program's thread, nested; a thread of its own gives up the reading after
// kMostStoppedMs whatever happens, so that a read of the program's own thread
// meanwhile (a round trip) waits that long rather than for ever.
class TReadingStop {
public:
    explicit TReadingStop(wl_display* display) : Display(display), Queue(wl_display_create_queue(display)) {}

    // Whether reading is stopped now (by this take or an outer one).
    bool Take() {
        std::lock_guard lock(M);
        if (Depth++ > 0) return Prepared;
        if (Closed || !Queue || wl_display_prepare_read_queue(Display, Queue) != 0) return false;
        Prepared = true;
        ++Stops;
        Since = std::chrono::steady_clock::now();
        if (!Watch.joinable()) Watch = std::thread([this] { Watching(); });
        Woken.notify_all();
        return true;
    }
    void GiveBack() {
        std::lock_guard lock(M);
        if (Depth == 0 || --Depth > 0) return;
        GiveUpReading();
    }
    // The toolkit is about to close the connection: a stop still taken ends
    // now, and none is taken from now on.
    void Close() {
        std::lock_guard lock(M);
        Closed = true;
        GiveUpReading();
    }
    // Whether reading is stopped now.
    bool Stopped() {
        std::lock_guard lock(M);
        return Prepared;
    }
    // How much is left of the time answers read before the stop are given to
    // be handled.
    int DrainLeftMs() {
        std::lock_guard lock(M);
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Since);
        return int(std::max<std::int64_t>(0, kDrainWaitMs - since.count()));
    }

private:
    void GiveUpReading() {
        if (!Prepared) return;
        Prepared = false;
        wl_display_cancel_read(Display);
        Woken.notify_all();
    }
    // The watch's thread: lives as long as the program (the stop is never
    // destroyed; the thread waits on it at the program's end).
    void Watching() {
        std::unique_lock lock(M);
        for (;;) {
            Woken.wait(lock, [this] { return Prepared; });
            // This stop's own end: one given back and another taken
            // meanwhile has an end of its own.
            const unsigned stop = Stops;
            if (Woken.wait_until(lock, Since + std::chrono::milliseconds(kMostStoppedMs),
                                 [&] { return !Prepared || Stops != stop; }))
                continue;
            GiveUpReading();
        }
    }

    wl_display* const Display;
    wl_event_queue* const Queue;
    std::mutex M;
    std::condition_variable Woken;
    int Depth = 0;
    bool Prepared = false;
    unsigned Stops = 0;  // stops taken so far
    bool Closed = false;
    std::chrono::steady_clock::time_point Since;  // reading stopped then
    std::thread Watch;
};

TReadingStop* ReadingStop() {
    static TReadingStop* stop = [] {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        auto* display =
            native ? static_cast<wl_display*>(native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")))
                   : nullptr;
        // Never destroyed: its watch waits on it to the program's end.
        return display ? new TReadingStop(display) : nullptr;
    }();
    return stop;
}

int gStoppedHides = 0;

bool IsPopup(const QWindow* w) { return w->type() == Qt::Popup || w->type() == Qt::ToolTip; }

// The window `w` belongs to: its transient parent, else its parent.
QWindow* Above(const QWindow* w) { return w->transientParent() ? w->transientParent() : w->parent(); }

// The window and the pop-ups the toolkit may close with it as it hides:
// those shown whose chain of parents (transient ones included) leads to it,
// and those whose chain ends at a pop-up of no parent (a context menu): the
// toolkit makes such a pop-up one of the window that had the input last,
// which the program cannot tell.
std::vector<QWindow*> HidingWith(QWindow* w) {
    std::vector<QWindow*> windows{w};
    for (QWindow* p : QGuiApplication::allWindows()) {
        if (p == w || !p->isVisible() || !IsPopup(p)) continue;
        QWindow* root = p;
        bool under = false;
        for (QWindow* up = Above(p); up && !under; up = Above(up)) {
            under = up == w;
            root = up;
        }
        if (under || IsPopup(root)) windows.push_back(p);
    }
    return windows;
}

// Hears every window the program makes (its platform window made), each
// one's hide before the toolkit takes it down, and its hide event after.
class TFrameGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto* w = qobject_cast<QWindow*>(o))
                connect(w, &QWindow::visibleChanged, this, &TFrameGuard::VisibleChanged, Qt::UniqueConnection);
        } else if (e->type() == QEvent::Hide && !Stopped.empty()) {
            // The toolkit has taken the window down.
            GoesOn(o);
        }
        return false;
    }

private:
    // Told as the window hides, before the toolkit takes its surface away.
    void VisibleChanged(bool visible) {
        auto* w = qobject_cast<QWindow*>(sender());
        if (visible || !w) return;
        std::vector<void*> hiding;
        for (QWindow* h : HidingWith(w))
            if (void* ww = WaylandWindowOf(h->handle())) hiding.push_back(ww);
        if (hiding.empty()) return;
        TReadingStop* stop = ReadingStop();
        std::vector<void*> waiting;
        if (stop && stop->Stopped()) {
            // Hidden within another's hide: no answer can be read now.
            waiting = hiding;
        } else {
            QElapsedTimer t;
            t.start();
            for (void* ww : hiding)
                if (!Toolkit().Wait(ww, int(std::max<qint64>(0, kHideWaitMs - t.elapsed())))) waiting.push_back(ww);
        }
        if (waiting.empty()) return;
        // No answer yet: the window hides with reading stopped, once the
        // answers read already were handled.
        if (!StopReading()) {
            GoOnReading();
            return;
        }
        ++gStoppedHides;
        for (void* ww : waiting) Toolkit().Wait(ww, stop->DrainLeftMs());
        Stopped.push_back(w);
        // Should no hide event come (the window gone meanwhile), reading goes
        // on at the next turn of the program's loop.
        QTimer::singleShot(0, this, [this, raw = static_cast<QObject*>(w)] { GoesOn(raw); });
    }

    // The window `w` hid with reading stopped: reading goes on (once every
    // window hiding with it hid as well).
    void GoesOn(QObject* w) {
        for (auto it = Stopped.begin(); it != Stopped.end(); ++it)
            if (*it == w) {
                Stopped.erase(it);
                GoOnReading();
                return;
            }
    }

    // The windows hiding with reading stopped, their hide events awaited.
    std::vector<QObject*> Stopped;
};

bool gGuarding = false;

}  // namespace

void Guard() {
    if (gGuarding || !WindowSystem::OnWayland() || !Toolkit().Wait) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    app->installEventFilter(new TFrameGuard(app));
    // Before the toolkit closes its connection (the application's end, which
    // runs these first): a stop of a hide that had no hide event yet ends.
    qAddPostRoutine([] {
        if (TReadingStop* stop = ReadingStop()) stop->Close();
    });
    gGuarding = true;
}

int HidesWithReadingStopped() { return gStoppedHides; }

bool FrameOnItsWay(QWindow* w) {
    void* ww = w && Toolkit().Wait ? WaylandWindowOf(w->handle()) : nullptr;
    return ww && !Toolkit().Wait(ww, 0);
}

bool StopReading() {
    TReadingStop* stop = WindowSystem::OnWayland() ? ReadingStop() : nullptr;
    return stop && stop->Take();
}

void GoOnReading() {
    if (TReadingStop* stop = WindowSystem::OnWayland() ? ReadingStop() : nullptr) stop->GiveBack();
}

}  // namespace WaylandFrames
