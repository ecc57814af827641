// The child of the LeakReport tests, a program of its own built with the
// leak checker in every build: a shown window, painted by the toolkit, and a
// toolkit timer whose handler leaks with the argument "leak" and does the
// same work without the leak with "clean". The checker reports at exit.
#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// Kept out of line so the report names it.
[[gnu::noinline]] void LeakFourHundredBytesFromTimer()
{
    char* lost = new char[400];
    std::memset(lost, 0x5a, 400);
    // `lost` goes out of scope: nothing refers to the block any more.
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "leak" && mode != "clean") {
        std::fprintf(stderr, "usage: %s leak|clean\n", argv[0]);
        return 2;
    }
    const bool leak = mode == "leak";
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Kalmetor 0123456789"));
    window.resize(240, 60);
    window.show();
    QEventLoop loop;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 2) {
            if (leak)
                LeakFourHundredBytesFromTimer();
            window.setText(QStringLiteral("tick"));
        }
        if (ticks == 4)
            loop.quit();
    });
    timer.start();
    loop.exec();
    return ticks == 4 ? 0 : 3;
}
