#pragma once
// The program as a Wayland client of a weston of its own (scripts/run-on-weston
// starts it nested in an Xvfb): where each window really is, as the
// compositor's scene graph tells it (weston-debug scene-graph), and the
// pointer and keys of the X server weston shows its output on (xdotool with
// KAL_X_DISPLAY; the program itself has no DISPLAY). Weston's output is one
// window at the X server's origin, so output and X coordinates agree.
#include "display/ScreenReadBack.h"

#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMargins>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace WaylandKit {

// One surface the compositor shows: its role (xdg_toplevel, xdg_popup), the
// client's process, the window title (top-levels) and its place on the
// output. Views come in the compositor's stacking order, top first.
struct TView {
    QString Role;
    qint64 Pid = 0;
    QString Title;
    QRect Place;
};

// The compositor's views now; the scene graph's text as it came in `raw`.
inline QList<TView> SceneGraph(QString* raw = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
    QList<TView> views;
    if (!p.waitForStarted(5000))
        return views;
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return views;
    }
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    if (raw)
        *raw = text;
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*View \d+ \(role ([^,]*), PID (\d+), surface ID \d+, (.*)\):\s*$)"));
    static const QRegularExpression title(QStringLiteral(R"('(.*)')"));
    static const QRegularExpression pos(QStringLiteral(R"(position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const auto h = head.match(lines[i]);
        if (!h.hasMatch())
            continue;
        TView v;
        v.Role = h.captured(1);
        v.Pid = h.captured(2).toLongLong();
        if (const auto t = title.match(h.captured(3)); t.hasMatch())
            v.Title = t.captured(1);
        for (int j = i + 1; j < lines.size() && j <= i + 3; ++j)
            if (const auto m = pos.match(lines[j]); m.hasMatch()) {
                v.Place = QRect(QPoint(m.captured(1).toInt(), m.captured(2).toInt()),
                                QPoint(m.captured(3).toInt() - 1, m.captured(4).toInt() - 1));
                break;
            }
        views << v;
    }
    return views;
}

// This program's views of a role.
inline QList<TView> OwnViews(const QString& role)
{
    QList<TView> out;
    for (const TView& v : SceneGraph())
        if (v.Pid == QCoreApplication::applicationPid() && v.Role == role)
            out << v;
    return out;
}

// Starts the toolkit as the program does, once for the whole test program.
inline void StartToolkit()
{
    static int argc = 1;
    static char name[] = "kal_wayland_test";
    static char* argv[] = {name, nullptr};
    InitializeToolkit(argc, argv);
}

// Runs the program's loop for `ms` of real time.
inline void Pump(int ms) { ScreenReadBack::Settle(ms); }

// Runs the program's loop until `done` holds, for at most `ms`; whether it
// came to hold.
template <class Done> bool PumpUntil(Done done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        ScreenReadBack::Settle(20);
    }
    return true;
}

// Runs the program's loop until `found` gives a view, for at most `ms`.
inline std::optional<TView> WaitForView(const std::function<std::optional<TView>()>& found, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        ScreenReadBack::Settle(60);
        if (auto v = found())
            return v;
    }
    return std::nullopt;
}

// The top-level window titled `title`.
inline std::optional<TView> TopLevel(const QString& title, int ms = 5000)
{
    return WaitForView([&]() -> std::optional<TView> {
        for (const TView& v : OwnViews(QStringLiteral("xdg_toplevel")))
            if (v.Title == title)
                return v;
        return std::nullopt;
    }, ms);
}

// The pop-up surface of the size of `w`.
inline std::optional<TView> PopupOf(QWidget* w, int ms = 5000)
{
    return WaitForView([&]() -> std::optional<TView> {
        if (!w)
            return std::nullopt;
        for (const TView& v : OwnViews(QStringLiteral("xdg_popup")))
            if (v.Place.size() == w->size())
                return v;
        return std::nullopt;
    }, ms);
}

// Where the form's client area starts on the output: the top-level's place
// plus the caption and border the toolkit draws inside the surface.
inline QPoint ContentOrigin(const TView& view, QWidget* w)
{
    const QMargins m = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
    return view.Place.topLeft() + QPoint(m.left(), m.top());
}

// The environment of a tool that works on the X server the compositor shows
// its output on (the program itself has no DISPLAY).
inline QProcessEnvironment XEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("KAL_X_DISPLAY"));
    if (!qEnvironmentVariable("KAL_X_AUTHORITY").isEmpty())
        env.insert(QStringLiteral("XAUTHORITY"), qEnvironmentVariable("KAL_X_AUTHORITY"));
    return env;
}

// xdotool on the X server weston shows its output on.
inline bool XDo(const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(XEnvironment());
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return false;
    // The program's loop runs meanwhile: the compositor waits on its answers.
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Keys pressed on the X server weston shows on: weston hands them to the
// window it has given the keyboard, or acts on them itself (its bindings).
inline bool PressKeys(const QStringList& keys)
{
    return XDo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys);
}

inline bool MoveMouseTo(QPoint at)
{
    return XDo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// What weston's output shows now, as weston composes it (weston-screenshooter;
// weston lets it take the picture because it runs with --debug). A null image
// when no picture came.
inline QImage OutputPicture()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return QImage();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("weston-screenshooter"), QStringList());
    if (!p.waitForStarted(5000))
        return QImage();
    // The program's loop runs meanwhile, as with xdotool.
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (files.isEmpty())
        return QImage();
    return QImage(dir.filePath(files.first())).convertToFormat(QImage::Format_RGB32);
}

inline bool ClickAt(QPoint at)
{
    const bool ok = XDo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("click"), QStringLiteral("1")});
    ScreenReadBack::Settle(200);
    return ok;
}

// The maximise box of the caption the toolkit draws on Wayland: the second
// box from the right of the title bar.
inline QPoint MaximizeBox(const TView& view)
{
    return QPoint(view.Place.right() - 37, view.Place.top() + 13);
}

// A test of the program as a Wayland client: the toolkit started once for the
// test program, on its Wayland plug-in with no X server to fall back to, and
// the program's form windows on. A suite's own SetUp calls this one first
// and returns when it failed.
class TWaylandClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartToolkit(); }
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland")) << "runs as a Wayland client";
        ASSERT_TRUE(qEnvironmentVariable("DISPLAY").isEmpty()) << "no X server in the program's environment";
        SetFormHostsEnabled(true);
    }
};

} // namespace WaylandKit
