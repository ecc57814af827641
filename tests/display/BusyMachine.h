#pragma once
// Every processor of the machine kept busy while an object of it lives: one
// child process spinning per processor this process may use, as other work
// of the machine does. Each spinner runs in a session of its own under
// `timeout`, so it ends by itself after a bound should the test die without
// ending it; the object ends them (the whole session, the shell with its
// `timeout`) as it goes, on every way out of a test.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace DisplayKit {

class TBusyMachine {
public:
    // Spinners that end by themselves after `boundSeconds` at most.
    explicit TBusyMachine(int boundSeconds)
    {
        const int n = std::max(1, QThread::idealThreadCount());
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->setChildProcessModifier([] { ::setsid(); });
            p->start(QStringLiteral("timeout"),
                     {QString::number(std::max(1, boundSeconds)), QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("while :; do :; done")});
            if (p->waitForStarted(3000))
                FSpinners.push_back(std::move(p));
        }
    }
    TBusyMachine(const TBusyMachine&) = delete;
    TBusyMachine& operator=(const TBusyMachine&) = delete;
    ~TBusyMachine()
    {
        for (auto& p : FSpinners) {
            const qint64 pid = p->processId();
            if (p->state() != QProcess::NotRunning && pid > 0)
                ::kill(-pid_t(pid), SIGKILL);
        }
        for (auto& p : FSpinners)
            if (!p->waitForFinished(3000))
                p->kill();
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
