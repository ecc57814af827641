// How a test program reports cases that skipped: never as a plain pass. The
// printing tests' program is run with the scheduler's client tools out of
// reach, and this program's own probe cases are run in a child process.
#include "support/MachineLoad.h"
#include "support/SkipReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Probe cases for the child runs only: disabled, so a plain run of this
// program never meets them.
TEST(HarnessProbe, DISABLED_Skips) { GTEST_SKIP() << "the probe's own reason"; }

TEST(HarnessProbe, DISABLED_PassesOrFails)
{
    if (qEnvironmentVariableIsSet("KAL_PROBE_FAIL"))
        ADD_FAILURE() << "the probe's failure";
}

struct TRun {
    int ExitCode = -1;
    QString Output;
};

TRun RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    TRun r;
    const qint64 bound = KalTest::UnderLoad(300000);
    if (!p.waitForStarted(int(KalTest::UnderLoad(60000))) || !p.waitForFinished(int(bound))) {
        p.kill();
        p.waitForFinished(5000);
        r.Output = QStringLiteral("did not run: ") + KalTest::BoundReached(program, bound);
        return r;
    }
    r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Output = QString::fromLocal8Bit(p.readAll());
    return r;
}

QString ThisProgram() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }

QString ReportText(const QTemporaryDir& dir, const QString& program)
{
    QFile f(dir.filePath(QStringLiteral("report/") + QFileInfo(program).fileName() + QStringLiteral(".txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A folder that stands for PATH: every program of the usual folders but the
// ones named.
bool PathWithout(const QString& folder, const QStringList& hidden)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString& from : {QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin"),
                                QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}) {
        const QFileInfoList entries = QDir(from).entryInfoList(QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
        for (const QFileInfo& e : entries)
            if (!hidden.contains(e.fileName()) && !QFileInfo::exists(folder + QLatin1Char('/') + e.fileName()))
                QFile::link(e.absoluteFilePath(), folder + QLatin1Char('/') + e.fileName());
    }
    return true;
}

struct TProbeCase {
    const char* Name;
    const char* Filter;
    bool Fail;
    int ExitCode;
    bool Listed; // the skipped probe named with its reason
};

class ProbeRun : public testing::TestWithParam<TProbeCase> {};

TEST_P(ProbeRun, ExitCodeAndListFollowWhatRan)
{
    const TProbeCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAL_SKIP_REPORT"), dir.filePath(QStringLiteral("report")));
    env.remove(QStringLiteral("KAL_PROBE_FAIL"));
    if (c.Fail)
        env.insert(QStringLiteral("KAL_PROBE_FAIL"), QStringLiteral("1"));
    const TRun r = RunProgram(ThisProgram(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=") + QString::fromLatin1(c.Filter)},
                       env);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Output.toStdString();
    const QString line = QStringLiteral("HarnessProbe.DISABLED_Skips: the probe's own reason");
    EXPECT_EQ(r.Output.contains(QStringLiteral("SKIPPED ") + line), c.Listed) << r.Output.toStdString();
    EXPECT_EQ(ReportText(dir, ThisProgram()).contains(line), c.Listed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeRun,
    testing::Values(
        // A skip among passes: the run is skipped, the case named with its reason.
        TProbeCase{"SkipAndPass", "HarnessProbe.*", false, KalTest::kSkippedExitCode, true},
        // A failure beside a skip stays a failure.
        TProbeCase{"SkipAndFail", "HarnessProbe.*", true, 1, false},
        // Nothing skipped: a plain pass, no report.
        TProbeCase{"PassOnly", "HarnessProbe.DISABLED_PassesOrFails", false, 0, false}),
    [](const testing::TestParamInfo<TProbeCase>& i) { return std::string(i.param.Name); });

TEST(SkipReport, PrintingTestsWithoutTheSchedulerClientSaySoAndWhy)
{
    const QString program = QStringLiteral(KAL_BUILD_DIR "/tests/test_gridpack_gridexchange_cupsprint");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString() << " was not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(PathWithout(bin, {QStringLiteral("lpstat")}));
    ASSERT_TRUE(QStandardPaths::findExecutable(QStringLiteral("lpstat"), {bin}).isEmpty());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const TRun listed = RunProgram(program, {QStringLiteral("--gtest_list_tests")}, env);
    ASSERT_EQ(listed.ExitCode, 0) << listed.Output.toStdString();
    QStringList cases;
    QString suite;
    for (const QString& l : listed.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!l.startsWith(QLatin1Char(' ')))
            suite = l.trimmed();
        else if (const QString name = l.trimmed().section(QLatin1Char(' '), 0, 0);
                 !suite.startsWith(QLatin1String("DISABLED_")) && !name.startsWith(QLatin1String("DISABLED_")))
            // A disabled case is listed but never run, so it is never skipped either.
            cases << suite + name;
    }
    ASSERT_FALSE(cases.isEmpty()) << listed.Output.toStdString();

    env.insert(QStringLiteral("PATH"), bin);
    env.insert(QStringLiteral("KAL_SKIP_REPORT"), dir.filePath(QStringLiteral("report")));
    const TRun r = RunProgram(program, {}, env);
    EXPECT_EQ(r.ExitCode, KalTest::kSkippedExitCode) << r.Output.toStdString();
    const QString report = ReportText(dir, program);
    const QString reason = QStringLiteral("lpadmin or lpstat not found");
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString line = QStringLiteral("SKIPPED ") + name + QStringLiteral(": ");
        const qsizetype at = r.Output.indexOf(line);
        ASSERT_GE(at, 0) << r.Output.toStdString();
        EXPECT_TRUE(r.Output.mid(at, r.Output.indexOf(QLatin1Char('\n'), at) - at).contains(reason))
            << r.Output.toStdString();
        EXPECT_TRUE(report.contains(name + QStringLiteral(": "))) << report.toStdString();
    }
    EXPECT_TRUE(report.contains(reason)) << report.toStdString();
}

} // namespace
