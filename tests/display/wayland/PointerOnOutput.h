#pragma once
// The pointer of the X server a compositor shows its output on, aimed at the
// program's forms as a person sees them: a form's client area found on the
// output by its own picture (not by the program's idea of its place), points
// of its controls there, and a drag with the first button from one point to
// another.
#include "display/wayland/PopupForms.h"
#include "display/wayland/WaylandKit.h"

#include <QList>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace WaylandKit {

// Where the form's client area starts on the output: the band of its top
// rows, as the program painted it, found in the X server's frame buffer.
inline std::optional<QPoint> ClientOnOutput(TCustomForm* f)
{
    const QImage band = Painted(f).copy(0, 0, std::min(f->ClientWidth(), 400), 40);
    return FindIn(ScreenPicture(), band);
}

// Waits until the shown form's client area is found on the output.
inline std::optional<QPoint> ShownOnOutput(TCustomForm* f)
{
    std::optional<QPoint> client;
    PumpUntil([&] { return (client = ClientOnOutput(f)).has_value(); }, 8000);
    return client;
}

// A point of the control's client area on the output, its form's client
// area starting at `client`.
inline QPoint OnOutput(const QPoint& client, TControl* c, TPoint p)
{
    const TPoint o = c->WindowOriginInForm();
    return client + QPoint(o.X + p.X, o.Y + p.Y);
}

inline QStringList MoveStep(QPoint p, const char* pause = "0.06")
{
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("sleep"),
            QString::fromLatin1(pause)};
}

// A drag with the first button from `from` to `to` (output points), as a
// hand makes it: pressed once the program heard the pointer at `from`, a
// few short moves past the drag threshold, twelve steps to each of `via`
// and then to `to`, small moves at each, a rest and the release.
inline bool DragOnOutput(QPoint from, QPoint to, const QList<QPoint>& via = {})
{
    if (!PointAt(from, "the drag's press"))
        return false;
    QStringList a{QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1"),
                  QStringLiteral("sleep"), QStringLiteral("0.3")};
    for (const QPoint d : {QPoint(3, 1), QPoint(8, 2), QPoint(14, 3)})
        a << MoveStep(from + d);
    QPoint at = from + QPoint(14, 3);
    for (const QPoint stop : via + QList<QPoint>{to}) {
        for (int i = 1; i <= 12; ++i)
            a << MoveStep(at + (stop - at) * i / 12);
        for (const QPoint d : {QPoint(2, 1), QPoint(-1, 2), QPoint(1, -1), QPoint(0, 0)})
            a << MoveStep(stop + d);
        at = stop;
    }
    a << QStringLiteral("sleep") << QStringLiteral("0.4") << QStringLiteral("mouseup") << QStringLiteral("1")
      << QStringLiteral("sleep") << QStringLiteral("0.3");
    return RawXDo(a);
}

// Another program's window on the output: weston-flower, a client of the
// same compositor, started and found where the X server's frame buffer
// changed as it showed. Ended with the object.
class TOtherClient {
public:
    TOtherClient()
    {
        // The output still first: a window the test hid just before may be
        // on its way off it yet (later on a busy machine), and would count
        // as the other program's.
        QImage before = ScreenPicture();
        PumpUntil([&] {
            Pump(300);
            const QImage now = ScreenPicture();
            const bool still = now == before;
            before = now;
            return still;
        }, 5000);
        FProcess.start(QStringLiteral("weston-flower"), QStringList());
        if (!FProcess.waitForStarted(int(KalTest::UnderLoad(10000))) || before.isNull())
            return;
        // Its window drawn and still: two pictures alike, differing from
        // the one before it came.
        QImage last;
        PumpUntil([&] {
            Pump(300);
            const QImage now = ScreenPicture();
            const bool still = !last.isNull() && now == last;
            last = now;
            return still && now != before;
        }, 10000);
        if (last.isNull() || last.size() != before.size())
            return;
        QRect changed;
        for (int y = 0; y < last.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(last.constScanLine(y));
            for (int x = 0; x < last.width(); ++x)
                if ((a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF))
                    changed |= QRect(x, y, 1, 1);
        }
        if (changed.width() > 40 && changed.height() > 40)
            Place = changed;
    }
    ~TOtherClient()
    {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
    TOtherClient(const TOtherClient&) = delete;
    TOtherClient& operator=(const TOtherClient&) = delete;

    std::optional<QRect> Place;

private:
    QProcess FProcess;
};

} // namespace WaylandKit
