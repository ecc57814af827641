#include "platform/windowsystem/WindowSystemQueue.h"

#include <QGuiApplication>
#include <QWindow>

#include <private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>

namespace {
// The modal window that keeps input from the window `win` (a dialog shown
// over it, a box), if any.
QWindow* ModalWindowBlocking(QWindow* win) {
    QGuiApplicationPrivate* app = QGuiApplicationPrivate::instance();
    QWindow* blocking = nullptr;
    if (!win || !app || !app->isWindowBlocked(win, &blocking)) return nullptr;
    return blocking && blocking != win && blocking->isVisible() ? blocking : nullptr;
}

// Keys typed ahead of a dialog: the window system hands a key to the window
// that has its keyboard, which is still the window the dialog was opened
// from until the window manager (or compositor) gives the dialog the
// keyboard; the toolkit drops a key for a window its modal window blocks.
// As the platform's thread queue hands the keys to whoever reads next, such
// a key goes to the modal window that blocks the window it came to (its
// focused control takes it, the dialog keys first), in the order the
// window system reported the keys: the toolkit's queue of window-system
// events is the one order, and only the window a key is for changes there.
class TKeysToTheBlockingModalWindow final : public QWindowSystemEventHandler {
public:
    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* e) override {
        if (e->type == QWindowSystemInterfacePrivate::Key) {
            auto* k = static_cast<QWindowSystemInterfacePrivate::KeyEvent*>(e);
            QWindow* to = k->nullWindow() ? QGuiApplication::focusWindow() : k->window.data();
            if (QWindow* modal = ModalWindowBlocking(to)) {
                k->window = modal;
                k->flags &= ~QWindowSystemInterfacePrivate::WindowSystemEvent::NullWindow;
            }
        }
        return QWindowSystemEventHandler::sendEvent(e);
    }
};
}  // namespace

void HandKeysToTheBlockingModalWindow() {
    static TKeysToTheBlockingModalWindow handler;
    static bool installed = false;
    if (installed || !QGuiApplication::instance()) return;
    installed = true;
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&handler);
}

