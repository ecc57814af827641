#pragma once
// Bounds against a hang for work whose time grows with the machine's load:
// a compositor's or an X server's answer, an outside tool, a child process.
// A bound that a quiet machine never comes near is still reached on a
// machine whose every processor is busy with other work, so a bound the
// tests give in the time a quiet machine needs is stretched by how loaded
// the machine is now.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace KalTest {

// How many times slower than a quiet machine this one is likely to run
// now: the number of runnable tasks (the load average of the last minute)
// per processor this process may use, at least 1 and at most 20. Read
// again at most once a second.
double LoadFactor();
// The factor a first line of /proc/loadavg gives on `processors`
// processors: 1 for a line that names no load (none at all, garbage, nan).
double LoadFactorOf(const QByteArray& line, int processors);

// `ms` stretched by LoadFactor(), at most INT_MAX (some 24 days): it fits
// the int the toolkit's waits take.
qint64 UnderLoad(qint64 ms);

// The bound for an outside tool that reads a file of `bytes`: two minutes,
// and a minute more for each megabyte, stretched by the load. Far beyond
// the time poppler's tools take on a slow machine (about a second per
// megabyte).
qint64 BoundForFile(qint64 bytes);

// What a failure says of a bound reached: "<what> did not end within <n> s
// (a bound against a hang, the machine's load counted <f> times)".
QString BoundReached(const QString& What, qint64 ms);

}  // namespace KalTest
