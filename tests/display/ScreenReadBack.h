#pragma once
// Reading the program's windows back from the X server they are shown on:
// waiting until the server has them, their pixels as the server holds them
// (one window, or the screen where it stands), simple judgements of the
// pictures, their window-manager properties through xprop, and the grabs
// kept as PNG files under the build folder for a person to look at.
#include "platform/controls/Forms.h"
#include "support/MachineLoad.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ScreenReadBack {

// Runs the loop for a while, so the server and the program trade their
// events (map, expose, paint).
inline void Settle(int ms = 150)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Runs the toolkit's loop for `ms` milliseconds (serving what other
// programs ask of the clipboard or a drag meanwhile), then what the program
// has posted and queued.
inline void RunLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    Application()->ProcessMessages();
}

// The form's window once the server shows it, or nullptr after a while
// (`timeoutMs` on a quiet machine, stretched by the machine's load).
inline QWidget* Shown(TCustomForm* form, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < KalTest::UnderLoad(timeoutMs)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QWidget* w = form->HostWidget();
        if (w && w->windowHandle() && w->windowHandle()->isExposed()) {
            Settle();
            return w;
        }
        QThread::msleep(5);
    }
    return nullptr;
}

// The window's pixels as the X server holds them.
inline QImage Grab(QWidget* w)
{
    Settle(100);
    return QGuiApplication::primaryScreen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// What the screen shows in `r` (screen coordinates): a copy of the root
// window with its inferiors, every window there composed as a person sees it.
// (xwd -root composes windows of a private colormap one by one and shows a
// toolkit window over another as black; the screen shows it.)
inline QImage GrabScreenRect(const QRect& r)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// The number of different colours in the picture, counting at most `cap`.
inline int DistinctColours(const QImage& img, int cap = 16)
{
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> seen;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            seen.insert(row[x] & 0xFFFFFF);
            if (seen.size() >= cap)
                return cap;
        }
    }
    return int(seen.size());
}

// Every pixel black.
inline bool AllBlack(const QImage& img)
{
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (row[x] & 0xFFFFFF)
                return false;
    }
    return true;
}

// A picture that can hold text: two colours at least and not all black.
inline bool ShowsSomething(const QImage& img)
{
    return !img.isNull() && !AllBlack(img) && DistinctColours(img, 2) >= 2;
}

// One property of the window with the server's id `id` (any client's), as
// xprop prints it.
inline QString XProp(WId id, const QString& property)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), property});
    if (!p.waitForFinished(int(KalTest::UnderLoad(60000))))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

inline QString XProp(QWidget* w, const QString& property) { return XProp(w->winId(), property); }

// Where the X server has the window: its top-left corner on the screen and
// its size, as xwininfo reads them from the server (not the program's idea
// of its place). An empty rectangle when the server cannot be asked.
inline QRect XWindowPlace(QWidget* w)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())});
    if (!p.waitForFinished(int(KalTest::UnderLoad(60000))))
        return QRect();
    int x = 0, y = 0, width = 0, height = 0, found = 0;
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        const QString value = t.section(QLatin1Char(':'), 1).trimmed();
        if (t.startsWith(QLatin1String("Absolute upper-left X:"))) x = value.toInt(), ++found;
        else if (t.startsWith(QLatin1String("Absolute upper-left Y:"))) y = value.toInt(), ++found;
        else if (t.startsWith(QLatin1String("Width:"))) width = value.toInt(), ++found;
        else if (t.startsWith(QLatin1String("Height:"))) height = value.toInt(), ++found;
    }
    return found == 4 ? QRect(x, y, width, height) : QRect();
}

// Keeps an image under <build>/display/<folder>/<name>.png.
inline bool Keep(const QImage& img, const QString& folder, const QString& name)
{
    const QString dir = QStringLiteral(KAL_BUILD_DIR) + QStringLiteral("/display/") + folder;
    QDir().mkpath(dir);
    return img.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// How many pixels two images of one size differ in.
inline int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if ((ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF))
                ++n;
    }
    return n;
}

} // namespace ScreenReadBack
