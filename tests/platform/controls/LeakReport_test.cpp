// The leak checker of the sanitizer build, with the project's suppression
// file, reports a leak that our code makes in a handler the toolkit's event
// loop calls, while the toolkit's own leaks stay suppressed. The test runs
// this same program again as a child (one test of it, picked by the filter)
// and reads the child's error output. Only a build with the address
// sanitizer has a leak checker; elsewhere the tests skip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define KAL_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAL_LEAK_CHECKER 1
#endif
#endif

namespace {

const char* const kChildMode = "KAL_LEAK_CHILD";

// Kept out of line so the report names it.
[[gnu::noinline]] void LeakFourHundredBytesFromTimer()
{
    char* lost = new char[400];
    std::memset(lost, 0x5a, 400);
    // `lost` goes out of scope: nothing refers to the block any more.
}

} // namespace

// The child: a shown window, painted by the toolkit, and a toolkit timer
// whose handler leaks in mode "leak" and does the same work without the leak
// in mode "clean". Disabled, so that only the LeakReport tests run it (as a
// child, with the mode set); it skips when run otherwise.
TEST(LeakReportChild, DISABLED_RunsTheEventLoopWithATimerHandler)
{
    const QByteArray mode = qgetenv(kChildMode);
    if (mode.isEmpty())
        GTEST_SKIP() << "run as the child of LeakReport tests only";
    const bool leak = mode == "leak";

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
    EXPECT_EQ(ticks, 4);
}

#ifdef KAL_LEAK_CHECKER
namespace {

struct ChildRun {
    int exitCode = -1;
    QString errors;
};

ChildRun RunChild(const char* mode)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildMode), QString::fromLatin1(mode));
    const QString supp = QDir::cleanPath(QStringLiteral(KAL_TEST_DIR "/../../../scripts/lsan.supp"));
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=%1:print_suppressions=0").arg(supp));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=LeakReportChild.*")});
    ChildRun run;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        run.errors = QStringLiteral("the child did not finish");
        return run;
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(child.readAllStandardError());
    return run;
}

} // namespace

// The leak checker is part of the sanitizer build only (make asan): a build
// without it has nothing here to check, so these cases are not in it.
TEST(LeakReport, ALeakInATimerHandlerIsReportedWithItsAllocatingFunction)
{
    const ChildRun run = RunChild("leak");
    EXPECT_NE(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Direct leak of 400 byte(s) in 1 object(s)")))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("LeakFourHundredBytesFromTimer"))) << run.errors.toStdString();
}

TEST(LeakReport, TheSameEventLoopWithoutTheLeakReportsNothing)
{
    const ChildRun run = RunChild("clean");
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("LeakSanitizer"))) << run.errors.toStdString();
}
#endif
