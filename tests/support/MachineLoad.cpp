#include "support/MachineLoad.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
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

double ReadLoad()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    bool ok = false;
    const double load = f.readLine().split(' ').value(0).toDouble(&ok);
    return ok ? load : 1;
}

}  // namespace

double LoadFactor()
{
    static std::mutex guard;
    static QElapsedTimer read;
    static double factor = 1;
    const std::lock_guard<std::mutex> lock(guard);
    if (!read.isValid() || read.elapsed() > 1000) {
        factor = std::clamp(ReadLoad() / Processors(), 1.0, 20.0);
        read.start();
    }
    return factor;
}

qint64 UnderLoad(qint64 ms) { return qint64(double(ms) * LoadFactor()); }

qint64 BoundForFile(qint64 bytes)
{
    return UnderLoad(120000 + 60000 * (std::max<qint64>(bytes, 0) / (1024 * 1024) + 1));
}

QString BoundReached(const QString& What, qint64 ms)
{
    return QStringLiteral("%1 did not end within %2 s (a bound against a hang, the machine's load counted %3 times)")
        .arg(What)
        .arg(double(ms) / 1000, 0, 'f', 1)
        .arg(LoadFactor(), 0, 'f', 1);
}

}  // namespace KalTest
