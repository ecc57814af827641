#pragma once
// What the Wayland display program reads back under any compositor, weston
// or mutter (scripts/run-on-weston, scripts/run-on-mutter): the X server's
// frame buffer that the nested compositor draws its output into (xwd of the
// root window on KAL_X_DISPLAY), where a window's pixels show in it, and the
// protocol the program and the compositor traded (the client's WAYLAND_DEBUG
// lines, which the run script copies to KAL_WAYLAND_TRACE).
#include "display/wayland/WaylandKit.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cstring>
#include <optional>

namespace CompositorKit {

// The compositor the program runs under, as the run script names it.
inline QString Compositor()
{
    const QString c = qEnvironmentVariable("KAL_COMPOSITOR");
    return c.isEmpty() ? QStringLiteral("weston") : c;
}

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
    QProcess p;
    p.setProcessEnvironment(WaylandKit::XEnvironment());
    p.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
    if (!p.waitForStarted(5000))
        return QImage();
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // The program's loop runs meanwhile: the compositor may wait on it.
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        out += p.readAllStandardOutput();
    }
    out += p.readAllStandardOutput();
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

// The program's side of the protocol, from the trace the run script keeps:
// every line from `from` bytes on.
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

} // namespace CompositorKit
