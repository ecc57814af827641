/*
 * Questions and requests go to the X server over one connection that Server() opens at its first
 * use, while the keyboard calls and the gone-manager scene open connections of their own. A call
 * on the shared connection first checks that it exists, then holds a TErrorsIgnored while it
 * talks, so a vanished window ends in 0, -1, false or a default state instead of ending the test.
 * The helpers build on each other: ParentOf serves TopOf, which serves StackingIndex and
 * HoldsFocus. WindowAfterAGoneManager leaves its clients connected, and
 * EndClientsAfterAGoneManager must follow it to close them.
 */
#include "display/wm/XWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <initializer_list>
#include <vector>

namespace XWindows {

namespace {
// One connection for the whole run; the program's own is the toolkit's.
Display* Server()
{
    // Opened once: a failed open is kept as null too, and later calls do not try again.
    static Display* d = XOpenDisplay(nullptr);
    return d;
}

// Errors (a window that went away meanwhile) are answers, not the end.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Xlib's default handler ends the process on an error, so this one stands in for a scope. The
// handler belongs to the whole process, not to one connection. Make it only after Server() gave a
// connection, as the destructor uses it unchecked.
struct TErrorsIgnored {
    int (*Saved)(Display*, XErrorEvent*);
    TErrorsIgnored() : Saved(XSetErrorHandler(IgnoreErrors)) {}
    ~TErrorsIgnored()
    {
        // Errors arrive later than the requests that caused them. The round trip brings them in
        // while IgnoreErrors is still set; restoring first would hand them to the saved handler.
        // It also means the server has handled the scope's requests when the caller returns.
        XSync(Server(), False);
        XSetErrorHandler(Saved);
    }
};

// 0 means either that the query failed or that `w` is the root, which has no parent. `root` is
// filled in only when the query succeeds.
Window ParentOf(Display* d, Window w, Window& root)
{
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

// A 32-bit client message of `type` about `window` with `data`, sent to
// `to` (0: the root window) with `mask`.
void SendClientMessage(Window to, long mask, Window window, const char* type, std::initializer_list<long> data)
{
    Display* d = Server();
    if (!d)
        return;
    TErrorsIgnored guard;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, type, False);
    e.xclient.format = 32;
    // The event carries five longs, so `data` may hold no more than that; those not given stay 0
    // from the initialiser.
    int i = 0;
    for (const long l : data)
        e.xclient.data.l[i++] = l;
    XSendEvent(d, to ? to : DefaultRootWindow(d), False, mask, &e);
    XFlush(d);
}

// A 32-bit CARDINAL property of `window`; -1 when it has none.
long CardinalOf(Window window, const char* name)
{
    Display* d = Server();
    if (!d)
        return -1;
    TErrorsIgnored guard;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    // Xlib hands out 32-bit property items as an array of longs, also where a long has 64 bits,
    // hence the unsigned long read below. A property of another type comes back without items and
    // leaves -1.
    if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count == 1)
            value = long(*reinterpret_cast<const unsigned long*>(data));
        XFree(data);
    }
    return value;
}

long AtomOf(const char* name)
{
    Display* d = Server();
    return d ? long(XInternAtom(d, name, False)) : 0;
}
}  // namespace

TState StateOf(unsigned long window)
{
    TState s;
    Display* d = Server();
    if (!d)
        return s;
    TErrorsIgnored guard;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a))
        return s;
    // From here on the window counts as existing; a missing type property only leaves Types empty.
    s.Exists = true;
    s.OverrideRedirect = a.override_redirect;
    // Viewable needs every ancestor mapped too: a mapped client in an unmapped frame is not.
    s.Viewable = a.map_state == IsViewable;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    if (XGetWindowProperty(d, window, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(d, atoms[i]);
            if (name) {
                s.Types << QString::fromLatin1(name);
                XFree(name);
            }
        }
        XFree(data);
    }
    return s;
}

// Climbs until the parent is the root. With client 5 in frame 4 on the root, the first step gives
// 4, the second gives the root, and 4 is returned. The root itself gives 0, as does a window that
// goes away during the climb or lies deeper than 32 steps.
unsigned long TopOf(unsigned long window)
{
    Display* d = Server();
    if (!d || !window)
        return 0;
    TErrorsIgnored guard;
    Window w = window, root = 0;
    for (int depth = 0; depth < 32; ++depth) {
        const Window parent = ParentOf(d, w, root);
        if (!parent)
            return 0;
        if (parent == root)
            return w;
        w = parent;
    }
    return 0;
}

int StackingIndex(unsigned long window)
{
    Display* d = Server();
    const unsigned long top = TopOf(window);
    if (!d || !top)
        return -1;
    TErrorsIgnored guard;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return -1;
    // The server lists the root's children bottom first.
    int index = -1;
    // With root children 7, 4, 9 and a client framed by 4, the result is 1. If the child went away
    // after TopOf found it, nothing matches and -1 stays.
    for (unsigned int i = 0; i < count; ++i)
        if (children[i] == top)
            index = int(i);
    if (children)
        XFree(children);
    return index;
}

unsigned long FocusHolder()
{
    Display* d = Server();
    if (!d)
        return 0;
    TErrorsIgnored guard;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // These two are special values rather than windows, so they must not reach TopOf as ids.
    if (focus == None || focus == PointerRoot)
        return 0;
    return focus;
}

bool HoldsFocus(unsigned long window)
{
    const unsigned long focus = FocusHolder();
    // Comparing root children lets focus on the frame count for its client: frame 4 and client 5
    // both lead to 4.
    return focus && (focus == window || TopOf(focus) == TopOf(window));
}

void AskMaximised(unsigned long window)
{
    // 1: add; the last 2: from a pager or a person's binding.
    SendClientMessage(0, SubstructureRedirectMask | SubstructureNotifyMask, window, "_NET_WM_STATE",
                      {1, AtomOf("_NET_WM_STATE_MAXIMIZED_VERT"), AtomOf("_NET_WM_STATE_MAXIMIZED_HORZ"), 2});
}

void AskClosed(unsigned long window)
{
    // With an empty event mask the server delivers the message to the client that created the
    // window. It is only a request, so the window may still be there on return.
    SendClientMessage(window, NoEventMask, window, "WM_PROTOCOLS", {AtomOf("WM_DELETE_WINDOW"), CurrentTime});
}

long CurrentDesktop()
{
    Display* d = Server();
    return d ? CardinalOf(DefaultRootWindow(d), "_NET_CURRENT_DESKTOP") : -1;
}

long DesktopOf(unsigned long window) { return CardinalOf(window, "_NET_WM_DESKTOP"); }

void FocusFollowsPointer()
{
    Display* d = Server();
    if (!d)
        return;
    TErrorsIgnored guard;
    // PointerRoot as the revert value as well keeps the pointer rule if the focus has to revert.
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XFlush(d);
}

namespace {
void FocusOn(Window to, int revert)
{
    Display* d = Server();
    if (!d)
        return;
    TErrorsIgnored guard;
    XSetInputFocus(d, to, revert, CurrentTime);
    XFlush(d);
}
}  // namespace

void FocusOnRoot()
{
    if (Display* d = Server())
        FocusOn(DefaultRootWindow(d), RevertToPointerRoot);
}

void FocusOnNone() { FocusOn(None, RevertToNone); }

unsigned long ServerTime()
{
    Display* d = Server();
    if (!d)
        return 0;
    TErrorsIgnored guard;
    XSetWindowAttributes a{};
    // Selected as the window is made, so the property change below cannot come before the
    // selection.
    a.event_mask = PropertyChangeMask;
    const Window w = XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                   CopyFromParent, CWEventMask, &a);
    const Atom name = XInternAtom(d, "KAL_TEST_TIME", False);
    const unsigned char nothing = 0;
    // Writing no bytes still counts as a change, and the server stamps the resulting event with
    // its time.
    XChangeProperty(d, w, name, XA_CARDINAL, 8, PropModeReplace, &nothing, 0);
    // The check below does not wait for events; this round trip makes sure the notification is
    // already queued.
    XSync(d, False);
    unsigned long time = 0;
    XEvent e;
    while (XCheckTypedWindowEvent(d, w, PropertyNotify, &e))
        if (e.xproperty.atom == name)
            time = e.xproperty.time;
    XDestroyWindow(d, w);
    return time;
}

long UnreadOnSockets()
{
    long unread = 0;
    // Sockets are listed only with the System filter.
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        // readlink adds no terminator; the zeroed buffer, read one byte short, supplies it. A
        // descriptor closed since the listing fails here and is skipped.
        const ssize_t n = readlink(QFile::encodeName(fd.filePath()).constData(), target, sizeof target - 1);
        if (n <= 0 || QByteArray(target, int(n)).left(7) != "socket:")
            continue;
        int bytes = 0;
        // Counts what the kernel still holds, not events Xlib has already read into its own queue.
        // A socket that refuses the question adds nothing.
        if (ioctl(fd.fileName().toInt(), FIONREAD, &bytes) == 0)
            unread += bytes;
    }
    return unread;
}

namespace {
std::vector<Display*>& ClientsAfterAGoneManager()
{
    static std::vector<Display*> clients;
    return clients;
}
// The first id a connection just opened makes: the same for two
// connections only when the server gave them the same ids.
unsigned long FirstIdOf(Display* d) { return XAllocID(d); }
}  // namespace

unsigned long WindowAfterAGoneManager()
{
    Display* manager = XOpenDisplay(nullptr);
    if (!manager)
        return 0;
    // Taken before anything else is created on the connection, as XAllocID uses up an id at each
    // call; the clients below are compared at the same point.
    const unsigned long managersIds = FirstIdOf(manager);
    const Window root = DefaultRootWindow(manager);
    const Window own =
        XCreateWindow(manager, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0, nullptr);
    // As a manager names itself: on the root window and on its own window.
    const Atom check = XInternAtom(manager, "_NET_SUPPORTING_WM_CHECK", False);
    for (const Window on : {root, own})
        XChangeProperty(manager, on, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&own), 1);
    XSync(manager, False);
    // Closing destroys the manager's own window, but the property on the root stays and now names
    // an id without a window.
    XCloseDisplay(manager);
    // Clients connect until one gets the manager's ids, the others kept
    // open meanwhile.
    Display* next = nullptr;
    // Each open client occupies its own id range, which pushes the server on to others; closing
    // the misses at once could bring the same range back. Every client is stored before the
    // comparison, so those of a failed search can be ended too.
    for (int i = 0; i < 20 && !next; ++i) {
        Display* d = XOpenDisplay(nullptr);
        if (!d)
            break;
        ClientsAfterAGoneManager().push_back(d);
        if (FirstIdOf(d) == managersIds)
            next = d;
    }
    if (!next)
        return 0;
    const Window w = XCreateSimpleWindow(next, DefaultRootWindow(next), 10, 10, 200, 100, 0, 0, 0xFFFFFF);
    XMapWindow(next, w);
    // The server refuses focus to a window that is not viewable, so the mapping has to be handled
    // first.
    XSync(next, False);
    XSetInputFocus(next, w, RevertToPointerRoot, CurrentTime);
    XSync(next, False);
    return w;
}

void EndClientsAfterAGoneManager()
{
    for (Display* d : ClientsAfterAGoneManager())
        XCloseDisplay(d);
    // Emptied so that a second call closes nothing twice. The window handed out earlier is gone
    // with its connection.
    ClientsAfterAGoneManager().clear();
}

void UnlockKeyboard()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    // The mask selects all eight modifiers and the value 0 unlocks them: locked modifiers 0x12
    // become 0. The locks are the server's state, so the result outlasts this connection.
    XkbLockModifiers(d, XkbUseCoreKbd, 0xFF, 0);
    XkbLockGroup(d, XkbUseCoreKbd, 0);
    XSync(d, False);
    XCloseDisplay(d);
}

TKeyboardLocks KeyboardLocks()
{
    // Without a connection or an answer the zeros stay, which reads the same as nothing locked and
    // the first group.
    TKeyboardLocks locks;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return locks;
    XkbStateRec state{};
    if (XkbGetState(d, XkbUseCoreKbd, &state) == Success) {
        locks.Mods = state.locked_mods;
        locks.Group = state.locked_group;
        // This also takes in the base and latched groups, so it can differ from the locked group.
        locks.Effective = state.group;
    }
    XCloseDisplay(d);
    return locks;
}

void LockKeyboardGroup(int group)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    XkbLockGroup(d, XkbUseCoreKbd, unsigned(group));
    XSync(d, False);
    XCloseDisplay(d);
}

void TypeKeycode(unsigned keycode)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    // The last argument is a delay here, and CurrentTime, being 0, means none. The release must
    // follow, or the server would take the key as held down.
    XTestFakeKeyEvent(d, keycode, True, CurrentTime);
    XTestFakeKeyEvent(d, keycode, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

}  // namespace XWindows
