#pragma once
// A pseudo-terminal pair for tests of the serial port on a real terminal: the
// code under test opens the terminal side by name, the test plays the device
// on the controlling side (and hangs up by closing it). Also the process's
// processor time, for tests that a wait does not spin.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

namespace KalTest {

struct PtyPair {
    int Master = -1;
    QString SlavePath;

    PtyPair()
    {
        Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (Master >= 0 && grantpt(Master) == 0 && unlockpt(Master) == 0)
            SlavePath = QString::fromLocal8Bit(ptsname(Master));
    }
    ~PtyPair() { HangUp(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // Up to `want` bytes that the terminal side sent, waiting at most timeoutMs.
    QByteArray ReadMaster(int want, int timeoutMs = 1000)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < want && t.elapsed() < timeoutMs) {
            pollfd p{Master, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char buf[256];
                const ssize_t n = read(Master, buf, sizeof buf);
                if (n > 0)
                    got.append(buf, n);
            }
        }
        return got;
    }
    void WriteMaster(const QByteArray& b)
    {
        ASSERT_EQ(write(Master, b.constData(), size_t(b.size())), b.size());
    }
    // The other side goes away, as a pulled USB adapter does.
    void HangUp()
    {
        if (Master >= 0)
            close(Master);
        Master = -1;
    }
};

// Processor time the whole process has used, in seconds.
inline double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace KalTest
