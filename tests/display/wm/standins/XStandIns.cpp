// Two small X clients the window-manager tests run as programs of their own:
//
//   kal_x_standins manager
//     A window manager that does as some do whatever a window asks: it maps
//     every window asked for (SubstructureRedirect on the root) and puts the
//     keyboard focus on every new top-level window as soon as it is viewable.
//     It names itself on the root (_NET_SUPPORTING_WM_CHECK), and prints a
//     line "focus <window>" for each focus it gives.
//
//   kal_x_standins terminal <x> <y> <width> <height>
//     A terminal-like client: a window named "kal-terminal" that reads its
//     keys through the locale's input method (Xlib's own, with the compose
//     table: compose and dead keys) and writes the text each key press made,
//     in UTF-8, to its standard output, byte for byte as received. It prints
//     "window <id>" first, on a line of its own, to standard error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

int RunManager()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    const Window root = DefaultRootWindow(d);
    XSetErrorHandler(IgnoreErrors);
    XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(d, False);
    // Named as a manager does, on a window of its own that names itself too.
    const Window own = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(d, own, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&own), 1);
    XChangeProperty(d, root, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&own), 1);
    XFlush(d);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        switch (e.type) {
        case MapRequest:
            XMapWindow(d, e.xmaprequest.window);
            break;
        case ConfigureRequest: {
            const XConfigureRequestEvent& r = e.xconfigurerequest;
            XWindowChanges c{};
            c.x = r.x;
            c.y = r.y;
            c.width = r.width;
            c.height = r.height;
            c.border_width = r.border_width;
            c.sibling = r.above;
            c.stack_mode = r.detail;
            XConfigureWindow(d, r.window, unsigned(r.value_mask), &c);
            break;
        }
        case MapNotify: {
            const XMapEvent& m = e.xmap;
            if (m.event != root || m.override_redirect || m.window == own)
                break;
            XSetInputFocus(d, m.window, RevertToPointerRoot, CurrentTime);
            XSync(d, False);
            std::printf("focus %lu\n", m.window);
            std::fflush(stdout);
            break;
        }
        default:
            break;
        }
    }
}

int RunTerminal(int x, int y, int width, int height)
{
    if (!std::setlocale(LC_ALL, "en_US.UTF-8") && !std::setlocale(LC_ALL, "C.UTF-8"))
        return 3;
    // Xlib's own input method, whatever an input method server says.
    XSetLocaleModifiers("@im=none");
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height), 0,
                                         BlackPixel(d, DefaultScreen(d)), WhitePixel(d, DefaultScreen(d)));
    XStoreName(d, w, "kal-terminal");
    XIM im = XOpenIM(d, nullptr, nullptr, nullptr);
    XIC ic = im ? XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w,
                            XNFocusWindow, w, nullptr)
                : nullptr;
    if (!ic)
        return 4;
    long filtered = 0;
    XGetICValues(ic, XNFilterEvents, &filtered, nullptr);
    XSelectInput(d, w, KeyPressMask | KeyReleaseMask | FocusChangeMask | ExposureMask | StructureNotifyMask | filtered);
    XMapWindow(d, w);
    XFlush(d);
    std::fprintf(stderr, "window %lu\n", w);
    std::fflush(stderr);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (XFilterEvent(&e, None))
            continue;
        if (e.type == FocusIn)
            XSetICFocus(ic);
        else if (e.type == FocusOut)
            XUnsetICFocus(ic);
        else if (e.type == KeyPress) {
            char text[64];
            KeySym sym = NoSymbol;
            Status status = 0;
            const int n = Xutf8LookupString(ic, &e.xkey, text, sizeof text, &sym, &status);
            if (n > 0 && (status == XLookupChars || status == XLookupBoth)) {
                std::fwrite(text, 1, size_t(n), stdout);
                std::fflush(stdout);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "manager") == 0)
        return RunManager();
    if (argc >= 6 && std::strcmp(argv[1], "terminal") == 0)
        return RunTerminal(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    std::fprintf(stderr, "usage: %s manager | terminal x y width height\n", argv[0]);
    return 1;
}
