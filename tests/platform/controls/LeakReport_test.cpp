// The leak checker, with the project's suppression file, reports a leak
// that our code makes in a handler the toolkit's event loop calls, while the
// toolkit's own leaks stay suppressed. The tests run a child program built
// with the checker in every build (leakchild/LeakChild.cpp) and read its
// error output.
#include "support/MachineLoad.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct ChildRun {
    int exitCode = -1;
    QString errors;
};

ChildRun RunChild(const char* mode)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString supp = QDir::cleanPath(QStringLiteral(KAL_TEST_DIR "/../../../scripts/lsan.supp"));
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=%1:print_suppressions=0").arg(supp));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(KAL_LEAK_CHILD), {QString::fromLatin1(mode)});
    ChildRun run;
    const qint64 bound = KalTest::UnderLoad(300000);
    if (!child.waitForFinished(int(bound))) {
        child.kill();
        child.waitForFinished();
        run.errors = KalTest::BoundReached(QStringLiteral("the child"), bound);
        return run;
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(child.readAllStandardError());
    return run;
}

} // namespace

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
