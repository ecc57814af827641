#pragma once
// Every processor of the machine kept busy while an object of it lives: one
// child process spinning per processor this process may use, as other work
// of the machine does. Each spinner is a shell counting on and on; it ends by
// itself once its time is up (it looks at the clock between rounds of its
// count), and the kernel ends it when the test process dies (a crash, a
// bound of ctest's), so no spinner outlives the test for long on any way
// out. The object ends them as it goes.
#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <sys/types.h>
#include <vector>

namespace DisplayKit {

class TBusyMachine {
public:
    // Spinners that end by themselves after `boundSeconds` at most.
    explicit TBusyMachine(int boundSeconds)
    {
        const qint64 end = QDateTime::currentSecsSinceEpoch() + std::max(1, boundSeconds);
        const QString spin = QStringLiteral(
            "while [ \"$(date +%s)\" -lt \"$1\" ]; do i=0; while [ $i -lt 200000 ]; do i=$((i+1)); done; done");
        const int n = std::max(1, QThread::idealThreadCount());
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
            p->start(QStringLiteral("sh"), {QStringLiteral("-c"), spin, QStringLiteral("sh"), QString::number(end)});
            if (p->waitForStarted(3000))
                FSpinners.push_back(std::move(p));
        }
    }
    TBusyMachine(const TBusyMachine&) = delete;
    TBusyMachine& operator=(const TBusyMachine&) = delete;
    ~TBusyMachine()
    {
        for (auto& p : FSpinners)
            p->kill();
        for (auto& p : FSpinners)
            p->waitForFinished(3000);
    }
    // How many spin now.
    int Spinning() const
    {
        return int(std::count_if(FSpinners.begin(), FSpinners.end(),
                                 [](const auto& p) { return p->state() == QProcess::Running; }));
    }

private:
    std::vector<std::unique_ptr<QProcess>> FSpinners;
};

}  // namespace DisplayKit
