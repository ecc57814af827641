#pragma once
// What the Wayland display program reads back under any compositor, weston,
// mutter or sway (scripts/run-on-weston, scripts/run-on-mutter,
// scripts/run-on-sway): the X server's
// frame buffer that the nested compositor draws its output into (xwd of the
// root window on KAL_X_DISPLAY), where a window's pixels show in it, and the
// protocol the program and the compositor traded (the client's WAYLAND_DEBUG
// lines, which the run script copies to KAL_WAYLAND_TRACE).
#include "display/wayland/WaylandKit.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cstring>
#include <optional>

namespace CompositorKit {

// The compositor's name, the X server's frame buffer and the trace of the
// program's side of the protocol are read by the pointer and keyboard of
// WaylandKit too.
inline QString Compositor() { return WaylandKit::CompositorName(); }
using WaylandKit::FindIn;
using WaylandKit::FromXwd;
using WaylandKit::ScreenPicture;
using WaylandKit::TraceEnd;
using WaylandKit::TraceSince;

// One size a configure named or the program answered with.
struct TSizeLine {
    bool FromCompositor;  // a configure; else the program's window geometry
    QSize Size;
    QString States;       // the configure's states array as traced
};

// The configures of the top-level `toplevel` (xdg_toplevel@N) and the
// window geometry the program set on its xdg_surface, in order.
inline QList<TSizeLine> SizeLines(const QStringList& trace, int toplevel, int surface)
{
    const QRegularExpression conf(QStringLiteral(R"(xdg_toplevel@%1\.configure\((\d+), (\d+), (array\[\d+\])\))").arg(toplevel));
    const QRegularExpression geom(
        QStringLiteral(R"(-> xdg_surface@%1\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\))").arg(surface));
    QList<TSizeLine> out;
    for (const QString& l : trace) {
        if (const auto m = conf.match(l); m.hasMatch())
            out << TSizeLine{true, QSize(m.captured(1).toInt(), m.captured(2).toInt()), m.captured(3)};
        else if (const auto g = geom.match(l); g.hasMatch())
            out << TSizeLine{false, QSize(g.captured(1).toInt(), g.captured(2).toInt()), QString()};
    }
    return out;
}

// The ids of the xdg_surface and xdg_toplevel the program made last for a
// window titled `title` (its set_title names it), from the whole trace.
inline std::optional<std::pair<int, int>> ToplevelIds(const QString& title)
{
    const QStringList trace = TraceSince(0);
    const QRegularExpression getTop(QStringLiteral(R"(-> xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\))"));
    const QRegularExpression setTitle(QStringLiteral(R"re(-> xdg_toplevel@(\d+)\.set_title\("(.*)"\))re"));
    QHash<int, int> surfaceOf;
    std::optional<std::pair<int, int>> found;
    for (const QString& l : trace) {
        if (const auto m = getTop.match(l); m.hasMatch())
            surfaceOf[m.captured(2).toInt()] = m.captured(1).toInt();
        else if (const auto t = setTitle.match(l); t.hasMatch() && t.captured(2) == title) {
            const int top = t.captured(1).toInt();
            if (surfaceOf.contains(top))
                found = std::make_pair(surfaceOf[top], top);
        }
    }
    return found;
}

// One commit of a top-level's surface: the size named by the configure the
// program acked last (none where it named none) and the window geometry the
// program had set by then (set_window_geometry, in force until set again).
struct TCommit {
    QSize Acked;
    QSize Geometry;
    QString Line;
};

// The commits of the surface behind the xdg_surface `surface` the program
// made last, from the whole trace, in order.
inline QList<TCommit> Commits(int surface)
{
    const QRegularExpression made(
        QStringLiteral(R"(-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@%1, wl_surface@(\d+)\))").arg(surface));
    const QRegularExpression top(QStringLiteral(R"(-> xdg_surface@%1\.get_toplevel\(new id xdg_toplevel@(\d+)\))").arg(surface));
    const QRegularExpression serial(QStringLiteral(R"(\] xdg_surface@%1\.configure\((\d+)\))").arg(surface));
    const QRegularExpression ack(QStringLiteral(R"(-> xdg_surface@%1\.ack_configure\((\d+)\))").arg(surface));
    const QRegularExpression geom(
        QStringLiteral(R"(-> xdg_surface@%1\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\))").arg(surface));
    QList<TCommit> out;
    QString commit, configure;
    QHash<QString, QSize> named;
    QSize pending, acked, geometry;
    for (const QString& l : TraceSince(0)) {
        if (const auto m = made.match(l); m.hasMatch()) {
            out.clear();
            commit = QStringLiteral("-> wl_surface@%1.commit()").arg(m.captured(1));
            configure.clear();
            named.clear();
            acked = geometry = QSize();
        } else if (commit.isEmpty()) {
            continue;
        } else if (const auto t = top.match(l); t.hasMatch()) {
            configure = QStringLiteral("xdg_toplevel@%1.configure(").arg(t.captured(1));
        } else if (!configure.isEmpty() && l.contains(configure) && !l.contains(QLatin1String(" -> "))) {
            const QStringList wh = l.section(configure, 1).section(QLatin1Char(','), 0, 1).split(QLatin1Char(','));
            pending = QSize(wh.value(0).trimmed().toInt(), wh.value(1).trimmed().toInt());
        } else if (const auto s = serial.match(l); s.hasMatch()) {
            named[s.captured(1)] = pending;
        } else if (const auto a = ack.match(l); a.hasMatch()) {
            acked = named.value(a.captured(1));
        } else if (const auto g = geom.match(l); g.hasMatch()) {
            geometry = QSize(g.captured(1).toInt(), g.captured(2).toInt());
        } else if (l.contains(commit) && acked.isValid()) {
            out << TCommit{acked, geometry, l};
        }
    }
    return out;
}

} // namespace CompositorKit
