// The toolkit's wait for a window's frame answer, found in its Wayland
// plug-in's library by name (its class is not among the headers the toolkit
// installs), and called as each window of the program hides.
#include "platform/windowsystem/WaylandFrames.h"
#include "platform/windowsystem/WindowSystem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <typeinfo>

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

// Hears every window the program makes (its platform window made), and
// each one's hide before the toolkit hides it.
class TFrameGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            if (auto* w = qobject_cast<QWindow*>(o))
                connect(w, &QWindow::visibleChanged, this, &TFrameGuard::VisibleChanged, Qt::UniqueConnection);
        return false;
    }

private:
    // Told as the window hides, before the toolkit takes its surface away.
    void VisibleChanged(bool visible) {
        auto* w = qobject_cast<QWindow*>(sender());
        if (visible || !w) return;
        if (void* ww = WaylandWindowOf(w->handle())) Toolkit().Wait(ww, kHideWaitMs);
    }
};

bool gGuarding = false;

}  // namespace

void Guard() {
    if (gGuarding || !WindowSystem::OnWayland() || !Toolkit().Wait) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    app->installEventFilter(new TFrameGuard(app));
    gGuarding = true;
}

bool Guarding() { return gGuarding; }

}  // namespace WaylandFrames
