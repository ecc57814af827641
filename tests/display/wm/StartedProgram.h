#pragma once
// The real program started by a window-manager test as a person's desktop
// starts it: its build for a model, copied into a folder of its own (it keeps
// its folders and settings beside itself), with the environment a desktop
// gives it, and its shown windows as the X server lists them.
#include "display/wm/Managers.h"
#include "display/wm/XWindows.h"
#include "support/MachineLoad.h"

#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace StartedProgram {

using namespace Managers;

// The program's build for `model`.
inline QString ProgramOf(int model)
{
    return QStringLiteral(KAL_BUILD_DIR) +
           (model == 9 ? QStringLiteral("/src/kalmetor") : QStringLiteral("/tests/kalmetor_model%1").arg(model));
}

// The shown top windows of the process `pid` (its _NET_WM_PID), as xdotool
// finds them.
inline QList<WId> ShownWindowsOf(qint64 pid)
{
    QList<WId> ids;
    const QString out = RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                          QStringLiteral("--pid"), QString::number(pid)});
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (const WId id = WId(line.trimmed().toULongLong()); id && !ids.contains(id) && Viewable(id))
            ids << id;
    return ids;
}

// The program started in a folder of its own (it keeps its folders and
// settings beside itself), with the arguments `args`, ended with the case.
class TStartedProgram {
public:
    bool Start(int model, const QProcessEnvironment& env, QString& why, const QStringList& args = {})
    {
        if (!Dir.isValid()) {
            why = QStringLiteral("no temporary folder");
            return false;
        }
        const QString copy = Dir.filePath(QStringLiteral("kalmetor"));
        if (!QFile::copy(ProgramOf(model), copy)) {
            why = QStringLiteral("the program %1 is not built").arg(ProgramOf(model));
            return false;
        }
        Run.Process.setWorkingDirectory(Dir.path());
        Run.Process.setProcessEnvironment(env);
        Run.Process.setProcessChannelMode(QProcess::ForwardedChannels);
        Run.Process.setStandardInputFile(QProcess::nullDevice());
        Run.Process.start(copy, args);
        if (!Run.Process.waitForStarted(int(KalTest::UnderLoad(10000)))) {
            why = QStringLiteral("the program did not start");
            return false;
        }
        return true;
    }
    qint64 Pid() const { return Run.Process.processId(); }
    bool Running() const { return Run.Process.state() == QProcess::Running; }
    QTemporaryDir Dir;
    TStartedProcess Run;
};

// The program's environment as a person's desktop gives it: the test's X
// server, the toolkit's X11 plug-in, a home folder of its own.
inline QProcessEnvironment ProgramEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

}  // namespace StartedProgram
