#pragma once
// A pseudo-terminal pair for tests of the serial port on a real terminal: the
// code under test opens the terminal side by name, the test plays the device
// on the controlling side (and hangs up by closing it). Also the process's
// processor time, for tests that a wait does not spin.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cerrno>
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
    // Writes as much of `b` as the terminal side takes within timeoutMs and
    // says how much that was; it never blocks past the limit, so a thread
    // that feeds a port that stops reading ends on its own.
    qsizetype WriteMasterWithin(const QByteArray& b, int timeoutMs)
    {
        const int flags = fcntl(Master, F_GETFL);
        fcntl(Master, F_SETFL, flags | O_NONBLOCK);
        qsizetype done = 0;
        QElapsedTimer t;
        t.start();
        while (done < b.size() && t.elapsed() < timeoutMs) {
            pollfd p{Master, POLLOUT, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = write(Master, b.constData() + done, size_t(b.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
        }
        fcntl(Master, F_SETFL, flags);
        return done;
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
