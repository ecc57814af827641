#pragma once
// What a compositor does to a form's window by its own means, and where the
// form then shows on its output, read back from the X server's frame buffer:
// the window moved (a drag with Super held under weston and kwin, mutter's
// move by keys), maximised by the compositor's own key, and the form's
// client area found by its top band at the scale the program's pixels show
// at (QT_SCALE_FACTOR).
#include "display/wayland/WaylandKit.h"

#include <QString>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

namespace WaylandKit {

// The program's pixels per pixel of the output.
inline int Scale() { return qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2") ? 2 : 1; }

// The picture of the form's client area `r` as the program painted it, at
// the scale its window shows it.
inline QImage PaintedAtScale(TCustomForm* f, const QRect& r)
{
    f->PaintPending();
    QImage* surface = f->SurfaceFor(QRegion(r));
    if (!surface)
        return QImage();
    const QImage part = surface->copy(r);
    const int scale = Scale();
    return scale == 1 ? part : part.scaled(part.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Where the form's client area shows on the output, found by its top band.
inline std::optional<QPoint> ClientOnScreen(TCustomForm* f)
{
    return FindIn(ScreenPicture(), PaintedAtScale(f, QRect(0, 0, f->ClientWidth(), 40)));
}

// Waits until the form shows (elsewhere than `notAt`, when given) and stays
// where it shows.
inline std::optional<QPoint> WaitShown(TCustomForm* f, std::optional<QPoint> notAt = std::nullopt)
{
    return SettledPlace([f] { return ClientOnScreen(f); }, notAt);
}

// The compositor moves the window `w` (its form's client area at `client`
// on the output): by a drag with Super held (weston's and kwin's binding;
// kwin's move by keys leaves the window's input where the move began), else
// by keys (mutter's Alt+F7 and arrows). Towards the output's middle, so that
// the form stays whole on it.
inline void MoveByTheCompositor(QWidget* w, const QPoint& client)
{
    const QSize out = OutputWindowSize();
    const int dx = client.x() + w->width() * Scale() / 2 > out.width() / 2 ? -1 : 1;
    const int dy = client.y() + w->height() * Scale() / 2 > out.height() / 2 ? -1 : 1;
    if (CompositorName() == QStringLiteral("weston") || CompositorName() == QStringLiteral("kwin")) {
        const QPoint from = client + QPoint(w->width() / 3, w->height() / 2) * Scale();
        ASSERT_TRUE(PointAt(from, "a drag with Super held"));
        ASSERT_TRUE(RawXDo({QStringLiteral("keydown"), QStringLiteral("super"), QStringLiteral("sleep"), QStringLiteral("0.1"),
                            QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.1"),
                            QStringLiteral("mousemove"), QString::number(from.x() + 20 * dx), QString::number(from.y() + 10 * dy),
                            QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mousemove"),
                            QString::number(from.x() + 90 * dx), QString::number(from.y() + 60 * dy), QStringLiteral("sleep"),
                            QStringLiteral("0.1"), QStringLiteral("mouseup"), QStringLiteral("1"), QStringLiteral("keyup"),
                            QStringLiteral("super")}));
    } else {
        // mutter's move by keys, at a person's pace.
        ASSERT_TRUE(PressKeys({QStringLiteral("alt+F7")}, w));
        Pump(900);
        const QString across = dx > 0 ? QStringLiteral("Right") : QStringLiteral("Left");
        const QString down = dy > 0 ? QStringLiteral("Down") : QStringLiteral("Up");
        for (const QString& k : {across, across, across, down, down}) {
            ASSERT_TRUE(PressCompositorKeys({k}));
            Pump(900);
        }
        ASSERT_TRUE(PressCompositorKeys({QStringLiteral("Return")}));
        Pump(1000);
    }
    Pump(600);
}

// The compositor maximises the window `w` by its own key.
inline void MaximiseByTheCompositor(QWidget* w)
{
    const QString c = CompositorName();
    const QString key = c == QStringLiteral("weston") ? QStringLiteral("super+shift+m")
                        : c == QStringLiteral("kwin") ? QStringLiteral("super+Prior")
                                                      : QStringLiteral("super+Up");
    ASSERT_TRUE(PressKeys({key}, w));
    ASSERT_TRUE(PumpUntil([&] { return bool(w->windowState() & Qt::WindowMaximized); }, 4000))
        << c.toStdString() << " did not maximise the window on " << key.toStdString();
    Pump(600);
}

// Does `act` on the form where it shows (its client area on the output)
// fresh, after the compositor moved it and after the compositor maximised
// it; a tiling compositor (sway) moves none, so there only fresh.
template <typename TAct>
void FreshMovedAndMaximised(TCustomForm* f, QWidget* w, TAct act)
{
    std::optional<QPoint> client = WaitShown(f);
    ASSERT_TRUE(client) << "the form does not show";
    {
        SCOPED_TRACE("fresh");
        ASSERT_NO_FATAL_FAILURE(act(*client));
    }
    if (CompositorName() == QStringLiteral("sway"))
        return;
    {
        SCOPED_TRACE("moved by the compositor");
        ASSERT_NO_FATAL_FAILURE(MoveByTheCompositor(w, *client));
        client = WaitShown(f, client);
        ASSERT_TRUE(client) << "the compositor did not move the form";
        ASSERT_NO_FATAL_FAILURE(act(*client));
    }
    {
        SCOPED_TRACE("maximised by the compositor");
        ASSERT_NO_FATAL_FAILURE(MaximiseByTheCompositor(w));
        client = WaitShown(f);
        ASSERT_TRUE(client) << "the maximised form does not show";
        ASSERT_NO_FATAL_FAILURE(act(*client));
    }
}

} // namespace WaylandKit
