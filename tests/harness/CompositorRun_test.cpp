// The scripts that run a display test program under a compositor of their
// own leave nothing of theirs running once the program's run ends: neither
// the compositor nor anything it needed (its session bus).
#include "support/MachineLoad.h"
#include "support/SkipReport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The processes whose environment holds `entry` ("NAME=value").
QStringList ProcessesWith(const QByteArray& entry)
{
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        pid.toInt(&number);
        if (!number)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        if (!environ.readAll().split('\0').contains(entry))
            continue;
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        const QByteArray line = cmd.open(QIODevice::ReadOnly) ? cmd.readAll().replace('\0', ' ').trimmed() : QByteArray();
        // A process that ended and waits for its parent to take its status
        // runs nothing.
        if (!line.isEmpty())
            found << pid + QStringLiteral(" ") + QString::fromLocal8Bit(line);
    }
    return found;
}

TEST(CompositorRun, NothingOfTheCompositorsRunOutlivesTheProgram)
{
    for (const char* tool : {"xvfb-run", "mutter", "dbus-run-session", "xwd"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The program run tells where the run keeps its compositor's things.
    const QString told = dir.filePath(QStringLiteral("runtime"));
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("xvfb-run"),
              {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24 -nolisten tcp"),
               QStringLiteral(KAL_TEST_DIR "/../../scripts/run-on-mutter"), QStringLiteral("/bin/sh"),
               QStringLiteral("-c"), QStringLiteral("printf %s \"$XDG_RUNTIME_DIR\" > '%1'").arg(told)});
    ASSERT_TRUE(run.waitForStarted(int(KalTest::UnderLoad(60000))));
    const qint64 bound = KalTest::UnderLoad(300000);
    ASSERT_TRUE(run.waitForFinished(int(bound))) << KalTest::BoundReached(QStringLiteral("the run"), bound).toStdString();
    const QString output = QString::fromLocal8Bit(run.readAll());
    if (run.exitCode() == KalTest::kSkippedExitCode)
        GTEST_SKIP() << qPrintable(output.trimmed());
    ASSERT_EQ(run.exitCode(), 0) << qPrintable(output);
    QFile f(told);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the program did not run";
    const QByteArray runtime = f.readAll();
    ASSERT_FALSE(runtime.isEmpty());
    // What ends with the X server, or on being told to, has a moment.
    QStringList left;
    for (int i = 0; i < 50; ++i) {
        left = ProcessesWith("XDG_RUNTIME_DIR=" + runtime);
        if (left.isEmpty())
            break;
        QThread::msleep(100);
    }
    EXPECT_TRUE(left.isEmpty()) << "still running: " << qPrintable(left.join(QStringLiteral("; ")));
}

}  // namespace
