// The window managers of the window-manager display tests and the server's
// tools they read windows with (Managers.h).
#include "display/wm/Managers.h"

#include "display/DisplayKit.h"
#include "display/ScreenReadBack.h"
#include "app/UComon.h"
#include "platform/controls/FormHost.h"
#include "support/ToolkitApp.h"

#include <QGuiApplication>

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <memory>

#include <csignal>
#include <unistd.h>

using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;
using ScreenReadBack::XProp;

namespace Managers {

void PrintTo(const TManager& m, std::ostream* os) { *os << m.Name; }

void TStartedProcess::StartInGroup(const QString& program, const QStringList& args)
{
    Group = true;
    Process.setChildProcessModifier([] { ::setsid(); });
    Process.start(program, args);
}

TStartedProcess::~TStartedProcess()
{
    if (Process.state() == QProcess::NotRunning)
        return;
    const qint64 pid = Process.processId();
    if (Group && pid > 0)
        ::kill(-pid_t(pid), SIGTERM);
    else
        Process.terminate();
    if (!Process.waitForFinished(3000)) {
        if (Group && pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        Process.kill();
    }
    Process.waitForFinished(3000);
}

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(int(KalTest::UnderLoad(60000))))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

void Xdotool(const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); }

// xdotool's `key` releases the keys some milliseconds after it pressed them,
// far sooner than a person's hand does. fluxbox, bound to a key with a
// modifier (its desktop keys: Ctrl+F1...), grabs the keyboard once it has
// done the key's work and holds it until it sees the modifier released: a
// release that came before its grab never reaches it (a desktop with windows
// to show, a busy machine), and it keeps the keyboard until the next key's
// release, taking that key from the window that has the focus.
bool PressHeldUntil(const QString& keys, const std::function<bool()>& answered)
{
    Xdotool({QStringLiteral("keydown"), keys});
    const bool done = PumpUntil(answered, 3000);
    // A person's press lasts a tenth of a second or more.
    PumpFor(150);
    Xdotool({QStringLiteral("keyup"), keys});
    return done;
}

// The window ids a root-window property lists (window ids, in its order).
QList<WId> RootWindowList(const QString& property)
{
    QList<WId> ids;
    const QString out = RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), property});
    const int hash = int(out.indexOf(QLatin1Char('#')));
    if (hash < 0)
        return ids;
    for (const QString& part : out.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << WId(part.trimmed().toULongLong(nullptr, 16));
    return ids;
}

// Whether the server shows the window (mapped and all its ancestors too).
bool Viewable(WId id)
{
    return RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)})
        .contains(QLatin1String("IsViewable"));
}

// The client area's place on the screen, as the server has it.
QRect PlaceOf(WId id)
{
    const QString out = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    auto value = [&](const char* label) {
        const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label)));
        const auto m = re.match(out);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}

// The height of the frame's title bar above the client area (the window
// manager's _NET_FRAME_EXTENTS: left, right, top, bottom).
int TitleHeight(WId id)
{
    const QString out = XProp(id, QStringLiteral("_NET_FRAME_EXTENTS"));
    const QStringList parts = out.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    return parts.size() == 4 ? parts[2].trimmed().toInt() : 0;
}


const TManager kManagers[] = {
    {"none", nullptr, {}, ""},
    // Its default bindings maximise by no key (only by the title bar and the
    // window menu).
    {"openbox", "openbox",
     {"_NET_SUPPORTING_WM_CHECK(", "_NET_WORKAREA(", "_NET_CLIENT_LIST_STACKING("}, ""},
    // Bound by the test's configuration, as the default one does with its
    // modifier key.
    {"i3", "i3", {"_NET_SUPPORTING_WM_CHECK(", "_NET_CLIENT_LIST_STACKING("}, "alt+f"},
    {"icewm", "icewm", {"_NET_SUPPORTING_WM_CHECK(", "_NET_WORKAREA(", "_NET_CLIENT_LIST_STACKING("}, "alt+F10"},
};

// Managers a person may run the same tests under by hand, named in
// KAL_MORE_WINDOW_MANAGERS (blank-separated), and those a suite names for
// itself (ManagerNamed): fluxbox, a second manager with virtual desktops
// beside i3, and openbox with margins; scripts/install-deps installs both.
const TManager kMoreManagers[] = {
    // Its toolbar keeps the screen's foot for itself (a strut).
    {"fluxbox", "fluxbox", {"_NET_SUPPORTING_WM_CHECK(", "_NET_CLIENT_LIST_STACKING("}, ""},
    // Margins along every edge of the screen that no window covers: a work
    // area smaller than the screen on all four sides.
    {"openboxWithMargins", "openbox",
     {"_NET_SUPPORTING_WM_CHECK(", "_NET_WORKAREA(", "_NET_CLIENT_LIST_STACKING("}, ""},
    {"metacity", "metacity", {"_NET_SUPPORTING_WM_CHECK(", "_NET_CLIENT_LIST_STACKING("}, "alt+F10"},
    // XFCE's, on a session bus of its own (its settings daemon answers
    // there; without it xfwm4 does not start).
    {"xfwm4", "xfwm4", {"_NET_SUPPORTING_WM_CHECK(", "_NET_WORKAREA("}, ""},
};

std::vector<TManager> ManagersToRun()
{
    std::vector<TManager> all(std::begin(kManagers), std::end(kManagers));
    const QStringList more = qEnvironmentVariable("KAL_MORE_WINDOW_MANAGERS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const TManager& m : kMoreManagers)
        if (more.contains(QLatin1String(m.Name)))
            all.push_back(m);
    return all;
}

// The window manager running on the test's server, started by the test.
struct TManagerRun {
    QString Name = QStringLiteral("none");
    std::unique_ptr<TStartedProcess> Process;
    std::unique_ptr<QTemporaryDir> Config;
};
TManagerRun& Running()
{
    static TManagerRun run;
    return run;
}

void StopManager()
{
    TManagerRun& r = Running();
    r.Process.reset();
    r.Config.reset();
    r.Name = QStringLiteral("none");
    // What it named on the root window would make the next one look ready
    // before it is; its desktops would be the next one's (openbox keeps the
    // number of desktops it finds named, and i3's is the workspaces it had).
    for (const char* p : {"_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA", "_NET_CLIENT_LIST_STACKING",
                          "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW", "_NET_SUPPORTED", "_NET_NUMBER_OF_DESKTOPS",
                          "_NET_CURRENT_DESKTOP", "_NET_DESKTOP_NAMES", "_NET_DESKTOP_VIEWPORT"})
        RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-remove"), QLatin1String(p)});
}

// The manager's command line, its configuration written under `dir`: i3
// gets one of its own (the default one runs a first-start wizard and a bar),
// focus staying where it is when the mouse moves (the test's clicks move it
// over other windows), the full-screen key on Alt and workspaces 1 to 3 on
// Super+1 to 3 (as the default one binds them on its modifier key); icewm reads its
// settings from an empty folder, so its defaults hold.
QStringList ArgumentsOf(const TManager& m, const QString& dir, QProcessEnvironment& env)
{
    const QString name = QLatin1String(m.Name);
    QStringList args;
    if (name == QLatin1String("openbox") || name == QLatin1String("openboxWithMargins"))
        args << QStringLiteral("--sm-disable");
    if (name == QLatin1String("openboxWithMargins")) {
        QFile f(dir + QStringLiteral("/rc.xml"));
        if (f.open(QIODevice::WriteOnly))
            f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                    "  <margins><top>17</top><bottom>31</bottom><left>13</left><right>23</right></margins>\n"
                    "</openbox_config>\n");
        args << QStringLiteral("--config-file") << f.fileName();
    }
    if (name == QLatin1String("i3")) {
        QFile f(dir + QStringLiteral("/i3.conf"));
        if (f.open(QIODevice::WriteOnly))
            f.write("# i3 config file (v4)\n"
                    "font pango:DejaVu Sans 8\n"
                    "focus_follows_mouse no\n"
                    "bindsym Mod1+f fullscreen toggle\n"
                    "bindsym Mod4+1 workspace number 1\n"
                    "bindsym Mod4+2 workspace number 2\n"
                    "bindsym Mod4+3 workspace number 3\n");
        return {QStringLiteral("-c"), f.fileName()};
    }
    if (name == QLatin1String("icewm"))
        env.insert(QStringLiteral("ICEWM_PRIVCFG"), dir);
    if (name == QLatin1String("fluxbox")) {
        // Its style's wallpaper left alone: on a first run fluxbox hands it
        // to fbsetbg, which on a machine without a wallpaper setter (a fresh
        // one) shows an xmessage that takes the keyboard as it maps, a while
        // after fluxbox is ready, and outlives fluxbox into the next cases.
        QDir(dir).mkpath(QStringLiteral(".fluxbox"));
        QFile overlay(dir + QStringLiteral("/.fluxbox/overlay"));
        if (overlay.open(QIODevice::WriteOnly))
            overlay.write("background: unset\n");
    }
    // The others read and keep their settings in the test's folder, not in
    // the user's.
    env.insert(QStringLiteral("HOME"), dir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir);
    return args;
}

// Runs `m` on the test's server (ending another the test started first);
// an empty answer when it runs, else why not.
QString UseManager(const TManager& m)
{
    TManagerRun& r = Running();
    if (r.Name == QLatin1String(m.Name) && (!m.Program || (r.Process && r.Process->Process.state() == QProcess::Running)))
        return QString();
    StopManager();
    if (!m.Program)
        return QString();
    if (QStandardPaths::findExecutable(QLatin1String(m.Program)).isEmpty())
        return QStringLiteral("%1 is not installed (scripts/install-deps installs it)").arg(QLatin1String(m.Program));
    r.Config = std::make_unique<QTemporaryDir>();
    r.Process = std::make_unique<TStartedProcess>();
    QProcess& wm = r.Process->Process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList args = ArgumentsOf(m, r.Config->path(), env);
    wm.setProcessEnvironment(env);
    wm.setProcessChannelMode(QProcess::MergedChannels);
    wm.setStandardInputFile(QProcess::nullDevice());
    if (qstrcmp(m.Name, "xfwm4") == 0) {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty())
            return QStringLiteral("dbus-run-session is not installed (scripts/install-deps installs dbus)");
        r.Process->StartInGroup(QStringLiteral("dbus-run-session"), QStringList{QStringLiteral("--"), QLatin1String(m.Program)} + args);
    } else {
        wm.start(QLatin1String(m.Program), args);
    }
    const bool up = wm.waitForStarted(int(KalTest::UnderLoad(30000))) && PumpUntil([&]() -> bool {
        if (wm.state() != QProcess::Running)
            return true;
        const QString root = RunTool(QStringLiteral("xprop"), {QStringLiteral("-root")});
        for (const QString& p : m.ReadyWhen)
            if (!root.contains(p))
                return false;
        return true;
    }, 10000) && wm.state() == QProcess::Running;
    // Ready once it manages a window shown now (the root's properties may
    // come before it takes windows).
    bool manages = false;
    if (up) {
        QWidget probe;
        probe.setGeometry(1200, 950, 20, 20);
        probe.show();
        const auto managed = [&] {
            return RootWindowList(QStringLiteral("_NET_CLIENT_LIST")).contains(probe.winId()) &&
                   probe.windowHandle()->isExposed();
        };
        manages = PumpUntil(managed, 10000);
        // Mapped while the manager was still taking over the screen, the
        // window may have been passed over (a loaded machine): shown again,
        // it is a new window to the manager.
        if (!manages && wm.state() == QProcess::Running) {
            probe.hide();
            PumpFor(300);
            probe.show();
            manages = PumpUntil(managed, 15000);
        }
    }
    if (!up || !manages) {
        const QString why = QString::fromLatin1(up ? "%1 managed no window: " : "%1 did not start: ")
                                .arg(QLatin1String(m.Program)) +
                            QString::fromLocal8Bit(wm.readAll()).trimmed();
        StopManager();
        return why;
    }
    PumpFor(200);
    r.Name = QLatin1String(m.Name);
    return QString();
}

const TManager& ManagerNamed(const char* name)
{
    for (const TManager& m : kManagers)
        if (qstrcmp(m.Name, name) == 0)
            return m;
    for (const TManager& m : kMoreManagers)
        if (qstrcmp(m.Name, name) == 0)
            return m;
    return kManagers[0];
}

void ClickAt(QPoint p)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}

// Points of a control on the screen, taken from where the server has its
// form's window (the window manager may have placed it elsewhere than the
// program asked).
QPoint OnScreen(TControl* c, TPoint local)
{
    TCustomForm* f = GetParentForm(c);
    const QRect fw = PlaceOf(f->HostWidget()->winId());
    const TPoint s = c->ClientToScreen(local);
    const TPoint o = f->ClientOrigin();
    return QPoint(fw.x() + s.X - o.X, fw.y() + s.Y - o.Y);
}

// Drags the window by the middle of its frame's title bar by (dx, dy), as a
// person's mouse does: press, moves past the window manager's threshold,
// release.
void DragTitle(WId id, int dx, int dy)
{
    const QRect c = PlaceOf(id);
    const int title = std::max(TitleHeight(id), 8);
    const QPoint from(c.x() + c.width() / 2, c.y() - title / 2);
    Xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
             QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 5; ++step) {
        QThread::msleep(40);
        Xdotool({QStringLiteral("mousemove"), QString::number(from.x() + dx * step / 5),
                 QString::number(from.y() + dy * step / 5)});
    }
    QThread::msleep(40);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

void TUnderEachManager::TearDownTestSuite() { StopManager(); }

void TUnderEachManager::SetUp()
{
    KalTest::EnsureToolkitApp();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs a real X server";
    const QString why = UseManager(GetParam());
    if (!why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    SetFormHostsEnabled(true);
}

void TUnderEachManager::TearDown() { SetFocusedWindowQuietly(nullptr); }

void TProgramUnderEachManager::SetUp()
{
    TUnderEachManager::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(Tmp.isValid());
    DisplayKit::UseProgramFolder(Tmp.path());
    Saved_Dir = Dir_Project;
    Dir_Project = Tmp.path();
    Set_Files();
}

void TProgramUnderEachManager::TearDown()
{
    Dir_Project = Saved_Dir;
    Set_Files();
    Set_Program_Start_Folder(QString());
    TUnderEachManager::TearDown();
}

std::string ManagerCaseName(const ::testing::TestParamInfo<TManager>& info) { return info.param.Name; }

}  // namespace Managers
