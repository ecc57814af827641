#include "support/MachineLoad.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <climits>
#include <mutex>
#include <sched.h>

namespace KalTest {

namespace {

int Processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return 1;
}

// The first line of /proc/loadavg, no more than a line's worth of it;
// empty when there is none.
QByteArray ReadLoadLine()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readLine(256);
}

}  // namespace

double LoadFactorOf(const QByteArray& line, int processors)
{
    bool ok = false;
    const double load = line.split(' ').value(0).trimmed().toDouble(&ok);
    // No number, or none a load can be (nan), counts as a quiet machine.
    if (!ok || !(load >= 0))
        return 1;
    return std::clamp(load / std::max(1, processors), 1.0, 20.0);
}

double LoadFactor()
{
    static std::mutex guard;
    static QElapsedTimer read;
    static double factor = 1;
    const std::lock_guard<std::mutex> lock(guard);
    if (!read.isValid() || read.elapsed() > 1000) {
        factor = LoadFactorOf(ReadLoadLine(), Processors());
        read.start();
    }
    return factor;
}

qint64 UnderLoad(qint64 ms)
{
    return qint64(std::clamp(double(ms) * LoadFactor(), 0.0, double(INT_MAX)));
}

qint64 BoundForFile(qint64 bytes)
{
    // Megabytes past what any bound can take add nothing.
    const qint64 megabytes = std::min<qint64>(std::max<qint64>(bytes, 0) / (1024 * 1024), INT_MAX / 60000);
    return UnderLoad(120000 + 60000 * (megabytes + 1));
}

QString BoundReached(const QString& What, qint64 ms)
{
    return QStringLiteral("%1 did not end within %2 s (a bound against a hang, the machine's load counted %3 times)")
        .arg(What)
        .arg(double(ms) / 1000, 0, 'f', 1)
        .arg(LoadFactor(), 0, 'f', 1);
}

}  // namespace KalTest
