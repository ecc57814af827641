/*
 * Runs the gtest cases and gives a run without failures in which some case skipped an exit code of
 * its own. The tests run first, because the results are read from gtest's UnitTest singleton
 * afterwards. The skipped cases are then turned into text lines once, and the same lines go to
 * standard output and to the optional report file. A report that cannot be opened is told on
 * stderr and leaves the exit code as it is.
 */
#include "support/SkipReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace KalTest {

namespace {

// The reason a skipped case gave: the message of its skip result.
std::string SkipReason(const testing::TestResult& r)
{
    for (int i = 0; i < r.total_part_count(); ++i) {
        const testing::TestPartResult& part = r.GetTestPartResult(i);
        if (part.skipped())
            return part.message();
    }
    return {};
}

QStringList SkippedCases(const testing::UnitTest& ut)
{
    QStringList lines;
    for (int s = 0; s < ut.total_test_suite_count(); ++s) {
        const testing::TestSuite* suite = ut.GetTestSuite(s);
        for (int t = 0; t < suite->total_test_count(); ++t) {
            const testing::TestInfo* info = suite->GetTestInfo(t);
            // should_run() drops the cases a filter left out, which have no result of this run.
            if (!info->should_run() || !info->result()->Skipped())
                continue;
            // simplified() folds line breaks into single blanks, so a reason of several lines
            // still makes one line of the report.
            QString reason = QString::fromStdString(SkipReason(*info->result())).simplified();
            if (reason.isEmpty())
                reason = QStringLiteral("no reason given");
            lines << QStringLiteral("%1.%2: %3")
                         .arg(QString::fromUtf8(suite->name()), QString::fromUtf8(info->name()), reason);
        }
    }
    return lines;
}


void WriteReport(const QString& program, const QStringList& lines, int ran)
{
    const QByteArray folder = qgetenv("KAL_SKIP_REPORT");
    if (folder.isEmpty())
        return;
    const QString dir = QString::fromLocal8Bit(folder);
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + program + QStringLiteral(".txt"));
    // Append keeps what earlier runs of the same program wrote to the file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        std::fprintf(stderr, "cannot write the skip report %s: %s\n", qPrintable(f.fileName()),
                     qPrintable(f.errorString()));
        return;
    }
    QByteArray text = QStringLiteral("%1: %2 of %3 cases skipped\n").arg(program).arg(lines.size()).arg(ran).toUtf8();
    for (const QString& l : lines)
        text += "  " + l.toUtf8() + '\n';
    f.write(text);
}

} // namespace

int RunAllTests(const char* argv0)
{
    const int rc = RUN_ALL_TESTS();
    const testing::UnitTest& ut = *testing::UnitTest::GetInstance();
    // A failure outranks a skip: with one case failed and three skipped, gtest's own code is
    // returned and nothing is listed.
    if (rc != 0 || ut.skipped_test_count() == 0)
        return rc;
    const QStringList lines = SkippedCases(ut);
    const QString program = QFileInfo(QString::fromLocal8Bit(argv0 ? argv0 : "tests")).fileName();
    std::printf("%s: %d of %d cases skipped, so the run is reported as skipped:\n", qPrintable(program),
                int(lines.size()), ut.test_to_run_count());
    for (const QString& l : lines)
        std::printf("SKIPPED %s\n", l.toLocal8Bit().constData());
    std::fflush(stdout);
    WriteReport(program, lines, ut.test_to_run_count());
    return kSkippedExitCode;
}

} // namespace KalTest
