#pragma once
// The program as a Wayland client of a weston of its own (scripts/run-on-weston
// starts it nested in an Xvfb): where each window really is, as the
// compositor's scene graph tells it (weston-debug scene-graph), and the
// pointer and keys of the X server weston shows its output on (xdotool with
// KAL_X_DISPLAY; the program itself has no DISPLAY). Weston's output is one
// window at the X server's origin, so output and X coordinates agree.
// The pointer and the keys work the same under mutter and sway
// (scripts/run-on-mutter, scripts/run-on-sway):
// a move leaves the compositor's output window and comes back in, and the
// kit waits until the program's side of the protocol (KAL_WAYLAND_TRACE)
// shows the pointer where the test aimed before it presses, and the keyboard
// with the program before it types; else the test fails as a fault of its
// set-up.
#include "display/ScreenReadBack.h"
#include "support/MachineLoad.h"

#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPixmap>
#include <QtEndian>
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
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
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
    int Surface = 0;  // the surface's id, as the client's side of the protocol names it (wl_surface@N)
};

// The compositor's views now; the scene graph's text as it came in `raw`.
inline QList<TView> SceneGraph(QString* raw = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
    QList<TView> views;
    if (!p.waitForStarted(int(KalTest::UnderLoad(30000))))
        return views;
    if (!p.waitForFinished(int(KalTest::UnderLoad(30000)))) {
        p.kill();
        p.waitForFinished(1000);
        return views;
    }
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    if (raw)
        *raw = text;
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*View \d+ \(role ([^,]*), PID (\d+), surface ID (\d+), (.*)\):\s*$)"));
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
        v.Surface = h.captured(3).toInt();
        if (const auto t = title.match(h.captured(4)); t.hasMatch())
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

// Runs the program's loop until `done` holds, for at most `ms` on a quiet
// machine, stretched by the machine's load (the compositor answers later on
// a busy one); whether it came to hold.
template <class Done> bool PumpUntil(Done done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > KalTest::UnderLoad(ms))
            return false;
        ScreenReadBack::Settle(20);
    }
    return true;
}

// Runs the program's loop until `find` gives a place on the output that is
// not `notAt` and that it gives again a moment later (a tiling compositor
// may lay a window out once more after it first showed, the later the busier
// the machine), for at most `ms`, stretched by the machine's load; that
// place (the last one found where it never stayed), or none.
template <class Find>
std::optional<QPoint> SettledPlace(Find find, std::optional<QPoint> notAt = std::nullopt, int ms = 8000)
{
    std::optional<QPoint> place, before;
    PumpUntil(
        [&] {
            before = place;
            place = find();
            if (!place || place == notAt)
                return false;
            if (place == before)
                return true;
            ScreenReadBack::Settle(150);
            return false;
        },
        ms);
    return place && place != notAt ? place : std::nullopt;
}

// Runs the program's loop until `found` gives a view, for at most `ms`,
// stretched by the machine's load.
inline std::optional<TView> WaitForView(const std::function<std::optional<TView>()>& found, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < KalTest::UnderLoad(ms)) {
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

// The compositor the program runs under, as the run script names it.
inline QString CompositorName()
{
    const QString c = qEnvironmentVariable("KAL_COMPOSITOR");
    return c.isEmpty() ? QStringLiteral("weston") : c;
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

// Runs `tool` on the X server to its end (a minute at most on a quiet
// machine, stretched by the load), the program's loop running meanwhile: the
// compositor waits on its answers. What it printed goes to `out`.
inline bool RunXTool(const QString& tool, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(XEnvironment());
    p.start(tool, args);
    if (!p.waitForStarted(int(KalTest::UnderLoad(30000))))
        return false;
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < KalTest::UnderLoad(60000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (out)
            *out += p.readAllStandardOutput();
        QThread::msleep(2);
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    if (out)
        *out += p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The X server's screen (the one xvfb-run made), read once.
inline QSize XScreenSize()
{
    static QSize size;
    if (!size.isValid()) {
        QByteArray out;
        if (RunXTool(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}, &out)) {
            const QStringList wh = QString::fromLatin1(out).simplified().split(QLatin1Char(' '));
            if (wh.size() == 2)
                size = QSize(wh[0].toInt(), wh[1].toInt());
        }
    }
    return size;
}

// The compositor's output as the run script set it (KAL_OUTPUT_SIZE, WxH):
// one window at the X server's origin.
inline QSize OutputWindowSize()
{
    const QStringList wh = qEnvironmentVariable("KAL_OUTPUT_SIZE").split(QLatin1Char('x'));
    return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
}

// A point of the X server outside the compositor's output window (its
// bottom-right corner); none when the output covers the whole screen.
inline std::optional<QPoint> OffTheOutput()
{
    const QSize screen = XScreenSize(), output = OutputWindowSize();
    if (!screen.isValid() || !output.isValid())
        return std::nullopt;
    const QPoint p(screen.width() - 1, screen.height() - 1);
    if (p.x() < output.width() && p.y() < output.height())
        return std::nullopt;
    return p;
}

// Whether the first button is held down by an earlier xdotool call (a drag
// in steps).
inline bool& ButtonHeld()
{
    static bool held = false;
    return held;
}

// xdotool on the X server the compositor shows its output on, exactly the
// steps given.
inline bool RawXDo(const QStringList& args)
{
    for (const QString& a : args) {
        if (a == QLatin1String("mousedown"))
            ButtonHeld() = true;
        else if (a == QLatin1String("mouseup"))
            ButtonHeld() = false;
    }
    return RunXTool(QStringLiteral("xdotool"), args);
}

// xdotool on the X server the compositor shows its output on. A nested
// compositor may move its own pointer by the difference between one X motion
// and the one before, from a place it never had (weston's X11 back end once
// a toolkit window has shown), or pass no XTest motion to a window that
// appeared under the pointer (nested mutter): every move made with no button
// held first leaves the compositor's output window, so that the compositor
// takes the pointer's place anew as it comes back in. Moves with the button
// held (a drag) stay inside.
inline bool XDo(const QStringList& args)
{
    const std::optional<QPoint> off = OffTheOutput();
    bool held = ButtonHeld();
    QStringList steps;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("mousedown"))
            held = true;
        else if (a == QLatin1String("mouseup"))
            held = false;
        else if (a == QLatin1String("mousemove") && !held && off)
            steps << QStringLiteral("mousemove") << QString::number(off->x()) << QString::number(off->y())
                  << QStringLiteral("sleep") << QStringLiteral("0.05");
        steps << a;
    }
    return RawXDo(steps);
}

// -- the program's side of the protocol ----------------------------------------

// The program's side of the protocol, from the trace the run script keeps
// (KAL_WAYLAND_TRACE): every line from `from` bytes on.
inline QStringList TraceSince(qint64 from)
{
    QFile f(qEnvironmentVariable("KAL_WAYLAND_TRACE"));
    if (!f.open(QIODevice::ReadOnly) || !f.seek(from))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Where the trace ends now.
inline qint64 TraceEnd()
{
    QFile f(qEnvironmentVariable("KAL_WAYLAND_TRACE"));
    return f.exists() ? f.size() : -1;
}

// What the program has heard of the seat, from its side of the protocol:
// the surface the compositor's pointer is over and where on it
// (surface-local), how many enters and motions came so far, and the surface
// that has the keyboard (0: none of the program's).
struct TSeatHeard {
    int PointerSurface = 0;
    QPointF PointerAt;
    int PointerEvents = 0;
    int KeyboardSurface = 0;
};

// The seat as the program heard it up to now: the trace read on from where
// the last call left it.
inline const TSeatHeard& SeatHeard()
{
    static TSeatHeard seat;
    static qint64 read = 0;
    QFile f(qEnvironmentVariable("KAL_WAYLAND_TRACE"));
    if (!f.open(QIODevice::ReadOnly) || f.size() <= read || !f.seek(read))
        return seat;
    const QByteArray data = f.readAll();
    const qsizetype end = data.lastIndexOf('\n');
    if (end < 0)
        return seat;
    read += end + 1;
    static const QRegularExpression enter(
        QStringLiteral(R"(wl_pointer@\d+\.enter\(\d+, wl_surface@(\d+), (-?[0-9.]+), (-?[0-9.]+)\))"));
    static const QRegularExpression motion(QStringLiteral(R"(wl_pointer@\d+\.motion\(\d+, (-?[0-9.]+), (-?[0-9.]+)\))"));
    static const QRegularExpression keyEnter(QStringLiteral(R"(wl_keyboard@\d+\.enter\(\d+, wl_surface@(\d+))"));
    for (const QByteArray& raw : data.left(end).split('\n')) {
        // Events only: the program's requests are written "-> object.request".
        if (raw.contains(" -> ") || !(raw.contains("wl_pointer@") || raw.contains("wl_keyboard@")))
            continue;
        const QString line = QString::fromUtf8(raw);
        if (const auto m = enter.match(line); m.hasMatch()) {
            seat.PointerSurface = m.captured(1).toInt();
            seat.PointerAt = QPointF(m.captured(2).toDouble(), m.captured(3).toDouble());
            ++seat.PointerEvents;
        } else if (const auto mo = motion.match(line); mo.hasMatch()) {
            seat.PointerAt = QPointF(mo.captured(1).toDouble(), mo.captured(2).toDouble());
            ++seat.PointerEvents;
        } else if (line.contains(QLatin1String("wl_pointer@")) && line.contains(QLatin1String(".leave("))) {
            seat.PointerSurface = 0;
        } else if (const auto k = keyEnter.match(line); k.hasMatch()) {
            seat.KeyboardSurface = k.captured(1).toInt();
        } else if (line.contains(QLatin1String("wl_keyboard@")) && line.contains(QLatin1String(".leave("))) {
            seat.KeyboardSurface = 0;
        }
    }
    return seat;
}

// A form of fixed size (a single border, the system menu only), captioned
// `caption`, `width` x `height` at (60, 60); not shown yet.
inline std::unique_ptr<TForm> FixedSizeForm(const QString& caption, int width, int height)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->AfterConstruction();
    form->SetBorderStyle(bsSingle);
    form->SetBorderIcons(biSystemMenu);
    form->SetCaption(caption);
    form->SetBounds(60, 60, width, height);
    return form;
}

// Shows the form with the compositor answering its window's frames late, as
// on a busy machine: the toolkit counts the window unexposed from 1 ms after
// a frame the compositor has not answered yet (QT_WAYLAND_FRAME_CALLBACK_TIMEOUT,
// read as the window is made; other windows keep their wait), and the form is
// drawn again every 4 ms for as long as the timer returned runs, so nearly
// every configure comes while the window counts as unexposed.
inline std::unique_ptr<QTimer> ShowWithFramesAnsweredLate(TCustomForm* f)
{
    const QByteArray before = qgetenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT");
    qputenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", "1");
    f->Show();
    if (before.isNull())
        qunsetenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT");
    else
        qputenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", before);
    auto redraw = std::make_unique<QTimer>();
    if (QWidget* w = f->HostWidget())
        QObject::connect(redraw.get(), &QTimer::timeout, w, [w] { w->update(); });
    redraw->start(4);
    return redraw;
}

// -- the X server's frame buffer -----------------------------------------------

// Reads an X window dump of a TrueColor server (ZPixmap, 24 or 32 bits a
// pixel, blue first) into an image; a null image for anything else.
inline QImage FromXwd(const QByteArray& d)
{
    if (d.size() < 100)
        return QImage();
    auto field = [&](int i) { return qFromBigEndian<quint32>(d.constData() + 4 * i); };
    const quint32 headerSize = field(0), format = field(2), width = field(4), height = field(5), byteOrder = field(7),
                  bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || byteOrder != 0 || width == 0 || height == 0 ||
        bytesPerLine < width * (bitsPerPixel / 8))
        return QImage();
    const qint64 start = qint64(headerSize) + qint64(colours) * 12;
    if (d.size() < start + qint64(bytesPerLine) * height)
        return QImage();
    QImage img(int(width), int(height), QImage::Format_RGB32);
    const int step = int(bitsPerPixel / 8);
    for (int y = 0; y < int(height); ++y) {
        const auto* from = reinterpret_cast<const uchar*>(d.constData() + start + qint64(y) * bytesPerLine);
        auto* to = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < int(width); ++x, from += step)
            to[x] = qRgb(from[2], from[1], from[0]);
    }
    return img;
}

// What the X server the compositor draws on shows now (its root window with
// the compositor's output window), as a monitor would show it.
inline QImage ScreenPicture()
{
    QByteArray out;
    if (!RunXTool(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")}, &out))
        return QImage();
    return FromXwd(out);
}

// Where `part` shows in `screen` pixel for pixel (the top-left corner of its
// first place, rows from the top); none when it shows nowhere.
inline std::optional<QPoint> FindIn(const QImage& screen, const QImage& part)
{
    const QImage s = screen.convertToFormat(QImage::Format_RGB32);
    const QImage p = part.convertToFormat(QImage::Format_RGB32);
    if (p.isNull() || s.width() < p.width() || s.height() < p.height())
        return std::nullopt;
    auto same = [](const uchar* a, const uchar* b, int n) {
        const auto* x = reinterpret_cast<const quint32*>(a);
        const auto* y = reinterpret_cast<const quint32*>(b);
        for (int i = 0; i < n; ++i)
            if ((x[i] & 0xFFFFFF) != (y[i] & 0xFFFFFF))
                return false;
        return true;
    };
    for (int y = 0; y + p.height() <= s.height(); ++y)
        for (int x = 0; x + p.width() <= s.width(); ++x) {
            if (!same(s.constScanLine(y) + 4 * x, p.constScanLine(0), p.width()))
                continue;
            bool all = true;
            for (int r = 1; r < p.height() && all; ++r)
                all = same(s.constScanLine(y + r) + 4 * x, p.constScanLine(r), p.width());
            if (all)
                return QPoint(x, y);
        }
    return std::nullopt;
}

// -- the pointer -----------------------------------------------------------------

// What the program must hear once the pointer stands at a point of the
// output: the surface there and the point on it (surface-local), as the
// compositor shows the program's windows.
struct TAim {
    bool Known = false;  // the program's windows could be placed (else nothing can be checked)
    int Surface = 0;     // the program's surface there; 0: none of its surfaces; -1: one of them, unnamed
    QPointF Local;
    QString Text() const
    {
        if (!Known)
            return QStringLiteral("no window of the program could be placed there");
        if (Surface == 0)
            return QStringLiteral("none of the program's surfaces");
        return QStringLiteral("%1 at (%2, %3)")
            .arg(Surface > 0 ? QStringLiteral("wl_surface@%1").arg(Surface) : QStringLiteral("its window"))
            .arg(Local.x())
            .arg(Local.y());
    }
};

// Under weston: its scene graph, the top window (a top-level or a pop-up, of
// any client) whose view holds the point.
inline TAim AimBySceneGraph(QPoint at, const QList<TView>& views)
{
    TAim aim;
    aim.Known = true;
    for (const TView& v : views) {
        if ((v.Role != QLatin1String("xdg_toplevel") && v.Role != QLatin1String("xdg_popup")) || !v.Place.contains(at))
            continue;
        if (v.Pid == QCoreApplication::applicationPid()) {
            aim.Surface = v.Surface;
            aim.Local = QPointF(at - v.Place.topLeft());
        }
        break;
    }
    return aim;
}

// The picture of a window of the program as it paints it: a form's from its
// own surface, another widget's (a message box) rendered anew.
inline QImage WindowPicture(QWidget* w)
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (TCustomForm* f = Screen()->Forms(i); f && f->HostWidget() == w) {
            const QRect r(0, 0, f->ClientWidth(), f->ClientHeight());
            f->PaintPending();
            QImage* surface = f->SurfaceFor(QRegion(r));
            return surface ? surface->copy(r) : QImage();
        }
    return w->grab().toImage();
}

// Under a compositor that tells no places: the program's windows found in
// the X server's frame buffer (the top band of the picture found, the whole
// picture then matching there but for a caret or a hover), a pop-up before
// a window kept over another, before any other.
inline TAim AimByScreen(QPoint at)
{
    TAim aim;
    const QImage screen = ScreenPicture();
    if (screen.isNull())
        return aim;
    int best = -1;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QWindow* h = w->windowHandle();
        if (!w->isVisible() || !h)
            continue;
        const QImage pic = WindowPicture(w).convertToFormat(QImage::Format_RGB32);
        if (pic.isNull())
            continue;
        const std::optional<QPoint> client = FindIn(screen, pic.copy(0, 0, pic.width(), qMin(pic.height(), 48)));
        if (!client || ScreenReadBack::Differing(pic, screen.copy(QRect(*client, pic.size()))) >
                           pic.width() * pic.height() / 50)
            continue;
        const qreal dpr = w->devicePixelRatioF();
        const QMargins m = h->frameMargins();
        const QRect surface(*client - QPoint(qRound(m.left() * dpr), qRound(m.top() * dpr)),
                            QSize(qRound((w->width() + m.left() + m.right()) * dpr),
                                  qRound((w->height() + m.top() + m.bottom()) * dpr)));
        if (!surface.contains(at))
            continue;
        // A window whose input is a part of it (a pop-up's see-through strip
        // takes none): the pointer there goes to the window under it.
        const QPoint local = at - surface.topLeft();
        if (!w->mask().isEmpty() &&
            !w->mask().contains(QPoint(int(local.x() / dpr) - m.left(), int(local.y() / dpr) - m.top())))
            continue;
        const Qt::WindowType type = h->type();
        const int rank = (type == Qt::Popup || type == Qt::ToolTip) ? 2 : h->transientParent() ? 1 : 0;
        if (rank > best) {
            best = rank;
            aim.Known = true;
            aim.Surface = -1;
            aim.Local = QPointF(at - surface.topLeft());
        }
    }
    return aim;
}

inline TAim AimAt(QPoint at)
{
    if (CompositorName() == QLatin1String("weston"))
        return AimBySceneGraph(at, SceneGraph());
    return AimByScreen(at);
}

// Whether the program heard the pointer where `aim` says, pointer events
// after the first `before` counted.
inline bool Heard(const TAim& aim, int before)
{
    const TSeatHeard& seat = SeatHeard();
    if (!aim.Known)
        return seat.PointerEvents > before;
    if (aim.Surface == 0)
        return seat.PointerSurface == 0;
    if (seat.PointerEvents <= before || seat.PointerSurface == 0 ||
        (aim.Surface > 0 && seat.PointerSurface != aim.Surface))
        return false;
    return qAbs(seat.PointerAt.x() - aim.Local.x()) <= 1.01 && qAbs(seat.PointerAt.y() - aim.Local.y()) <= 1.01;
}

inline QString HeardText(const TSeatHeard& seat, int before)
{
    if (seat.PointerEvents <= before)
        return seat.PointerSurface ? QStringLiteral("heard no pointer enter or motion (it was on wl_surface@%1)")
                                         .arg(seat.PointerSurface)
                                   : QStringLiteral("heard no pointer enter or motion");
    if (seat.PointerSurface == 0)
        return QStringLiteral("heard the pointer leave its surfaces");
    return QStringLiteral("heard the pointer on wl_surface@%1 at (%2, %3)")
        .arg(seat.PointerSurface)
        .arg(seat.PointerAt.x())
        .arg(seat.PointerAt.y());
}

// Whether the X server's pointer was last taken off the compositor's output
// window: the X server then hands the keys to no window of the compositor.
inline bool& PointerOffTheOutput()
{
    static bool off = false;
    return off;
}

// Takes the pointer off the compositor's output (a point of the X server
// outside its window) and waits until the program heard it leave.
inline bool LeaveTheOutput()
{
    const std::optional<QPoint> off = OffTheOutput();
    if (!off) {
        ADD_FAILURE() << "Fault of the test's set-up, not of the program: no point of the X server ("
                      << XScreenSize().width() << "x" << XScreenSize().height()
                      << ") lies outside the compositor's output (KAL_OUTPUT_SIZE '"
                      << qPrintable(qEnvironmentVariable("KAL_OUTPUT_SIZE")) << "')";
        return false;
    }
    if (ButtonHeld())
        RawXDo({QStringLiteral("mouseup"), QStringLiteral("1")});
    const bool ok = RawXDo({QStringLiteral("mousemove"), QString::number(off->x()), QString::number(off->y())});
    PointerOffTheOutput() = true;
    PumpUntil([] { return SeatHeard().PointerSurface == 0; }, 500);
    return ok;
}

// Brings the compositor's pointer to `at` (output coordinates) and makes sure
// the program heard it there: each try leaves the compositor's output and
// comes back in at `at`. When it still did not after a few tries, the test
// fails, as a fault of its set-up, saying what the program heard instead
// (`what`: the action it was for).
inline bool PointAt(QPoint at, const char* what = "a move")
{
    // A point off the output: the pointer leaves it (a compositor need not
    // tell its clients that the X server's pointer left its window).
    if (const QSize out = OutputWindowSize(); out.isValid() && !QRect(QPoint(0, 0), out).contains(at))
        return LeaveTheOutput();
    QString got;
    constexpr int kTries = 4;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        if (!LeaveTheOutput())
            return false;
        Pump(40 * attempt);
        const TAim aim = AimAt(at);
        const int before = SeatHeard().PointerEvents;
        // In a pixel beside the point, then onto it: the program hears the
        // pointer come in and move, as from a hand.
        const int beside = at.x() + 1 < OutputWindowSize().width() ? at.x() + 1 : at.x() - 1;
        if (!RawXDo({QStringLiteral("mousemove"), QString::number(beside), QString::number(at.y()),
                     QStringLiteral("sleep"), QStringLiteral("0.03"), QStringLiteral("mousemove"),
                     QString::number(at.x()), QString::number(at.y())}))
            continue;
        PointerOffTheOutput() = false;
        // Where no window of the program could be placed, nothing is known
        // to wait for: a moment for the program to hear the pointer, then on.
        const bool heard = PumpUntil([&] { return Heard(aim, before); }, aim.Known ? 1000 + 500 * attempt : 600) ||
                           !aim.Known;
        got = QStringLiteral("aimed at %1, the program %2").arg(aim.Text(), HeardText(SeatHeard(), before));
        // KAL_POINTER_LOG=1 tells every try on the error output.
        if (qEnvironmentVariableIsSet("KAL_POINTER_LOG"))
            qInfo("pointer: %s at (%d, %d), try %d: %s", what, at.x(), at.y(), attempt, qPrintable(got));
        if (heard)
            return true;
    }
    ADD_FAILURE() << "Fault of the test's set-up, not of the program: the compositor (" << qPrintable(CompositorName())
                  << ") did not pass the pointer on for " << what << " at (" << at.x() << ", " << at.y()
                  << ") of its output; after " << kTries
                  << " tries, each leaving its output window and coming back: " << qPrintable(got)
                  << ". Nothing was pressed.";
    return false;
}

inline bool MoveMouseTo(QPoint at) { return PointAt(at, "a move"); }

// The pointer near the output's bottom-right corner, where the forms seldom
// are, the program having heard it there.
inline bool ParkThePointer()
{
    const QSize out = OutputWindowSize();
    if (!out.isValid()) {
        ADD_FAILURE() << "Fault of the test's set-up, not of the program: the run script named no output size "
                         "(KAL_OUTPUT_SIZE)";
        return false;
    }
    return PointAt(QPoint(out.width() - 10, out.height() - 10), "the pointer parked in the output's corner");
}

// A click of the first button at `at`, once the program heard the pointer
// there.
inline bool ClickAt(QPoint at)
{
    if (!PointAt(at, "a click"))
        return false;
    const bool ok = RawXDo({QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("click"), QStringLiteral("1")});
    ScreenReadBack::Settle(200);
    return ok;
}

// -- the keyboard ------------------------------------------------------------------

// Whether the compositor has given the keyboard to the program: to the
// window of `into` (the toolkit's focus window) or, with none named, to any
// of its surfaces (its side of the protocol). Waits up to `ms` for it.
inline bool HasKeyboard(QWidget* into = nullptr, int ms = 3000)
{
    QWindow* want = into ? into->window()->windowHandle() : nullptr;
    return PumpUntil([&] {
        return into ? want && QGuiApplication::focusWindow() == want : SeatHeard().KeyboardSurface != 0;
    }, ms);
}

// Fails the test, as a fault of its set-up, when the keyboard is not where
// `keys` are to go.
inline bool KeyboardIsThere(QWidget* into, const QStringList& keys)
{
    // The X server hands its keys to the window under its pointer: the
    // compositor's, once the pointer is back over its output.
    if (PointerOffTheOutput() && !ParkThePointer())
        return false;
    if (HasKeyboard(into))
        return true;
    QWindow* focus = QGuiApplication::focusWindow();
    ADD_FAILURE() << "Fault of the test's set-up, not of the program: the compositor ("
                  << qPrintable(CompositorName()) << ") has not given "
                  << (into ? qPrintable(QStringLiteral("the window \"%1\"").arg(into->window()->windowTitle()))
                           : "any window of the program")
                  << " the keyboard (the toolkit's focus window: "
                  << (focus ? qPrintable(QStringLiteral("\"%1\"").arg(focus->title())) : "none")
                  << "; keyboard on wl_surface@" << SeatHeard().KeyboardSurface << "), so "
                  << qPrintable(keys.join(QLatin1Char(' '))) << " was not typed";
    return false;
}

// Keys pressed on the X server the compositor shows on: it hands them to the
// window it has given the keyboard, or acts on them itself (its bindings).
// They are pressed only once the program has the keyboard (the window of
// `into`, when named).
inline bool PressKeys(const QStringList& keys, QWidget* into = nullptr)
{
    if (!KeyboardIsThere(into, keys))
        return false;
    return RawXDo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys);
}

// Keys for the compositor while one of its own key operations runs (a move or
// a resize by keys, begun with PressKeys): the compositor holds the keyboard
// then, so the program's is not waited for; the pointer is brought back over
// the output when it was taken off.
inline bool PressCompositorKeys(const QStringList& keys)
{
    if (PointerOffTheOutput() && !ParkThePointer())
        return false;
    return RawXDo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys);
}

// `text` typed, `delay` ms between keys, once the program has the keyboard.
inline bool TypeText(const QString& text, QWidget* into = nullptr, int delay = 12)
{
    if (!KeyboardIsThere(into, {text}))
        return false;
    return RawXDo({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delay), text});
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
    if (!p.waitForStarted(int(KalTest::UnderLoad(30000))))
        return QImage();
    // The program's loop runs meanwhile, as with xdotool.
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < KalTest::UnderLoad(60000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (files.isEmpty())
        return QImage();
    return QImage(dir.filePath(files.first())).convertToFormat(QImage::Format_RGB32);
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
