/*
 * Runs a second instance of the test program and talks to it over pipes, one line per message. The
 * test side starts the process, writes commands to its standard input and collects its replies;
 * the other side opens a form and serves those commands from its own event loop. Start has to
 * succeed before commands are of use, since it waits for the window's id. Replies pile up in one
 * list that Said and Await share.
 */
#include "display/wm/BoxCopy.h"

#include "display/LoopKit.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "support/MachineLoad.h"
#include "support/TypingForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace BoxCopy {

namespace {
void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QMessageBox* ShownBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}
}  // namespace

int RunCopy(int argc, char** argv)
{
    // Started as the program starts.
    InitializeToolkit(argc, argv);
    // The option itself is argv[1], so both coordinates are present only when argc is at least 4;
    // otherwise the form goes to (40, 80).
    const int x = argc > 3 ? std::atoi(argv[2]) : 40, y = argc > 3 ? std::atoi(argv[3]) : 80;
    TTypingForm main = MakeTypingForm(QStringLiteral("A copy of the program %1").arg(QCoreApplication::applicationPid()),
                                      TRect(x, y, x + 400, y + 300));
    Application()->SetMainForm(main.Form.get());
    main.Form->Show();
    QTimer shown;
    // Polls every 20 ms until the host widget exists and is visible, then stops, so the id is said
    // once.
    QObject::connect(&shown, &QTimer::timeout, [&] {
        if (main.Form->HostWidget() && main.Form->HostWidget()->isVisible()) {
            Say(QStringLiteral("main %1").arg(main.Form->HostWidget()->winId()));
            shown.stop();
        }
    });
    shown.start(20);
    QByteArray input;
    QSocketNotifier lines(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&lines, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input or a read error ends the process, so it does not linger once the test's end
        // of the pipe closes.
        if (n <= 0)
            std::_Exit(0);
        input.append(buffer, int(n));
        // A read can bring several lines or part of one: after "box\nrep" the box is queued and
        // "rep" waits in input for the rest.
        for (int end; (end = input.indexOf('\n')) >= 0;) {
            const QByteArray line = input.left(end);
            input.remove(0, end + 1);
            if (line == "box") {
                // From the loop, as a scan's end shows it.
                QTimer::singleShot(0, [] {
                    Say(QStringLiteral("box"));
                    const int result = MessageDlg(QStringLiteral("The scan ended: the address did not answer."), mtError,
                                                  MsgDlgButtons({mbOK}));
                    Say(QStringLiteral("answered %1").arg(result));
                });
            } else if (line == "report") {
                Say(QStringLiteral("edit %1").arg(main.Edit->Text()));
                Say(QStringLiteral("shown %1").arg(ShownBox() ? 1 : 0));
            } else if (line == "end") {
                std::_Exit(0);
            }
        }
    });
    Application()->Run();
    return 0;
}

bool TBoxCopy::Start(int x, int y, QString& why)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    Run.Process.setProcessEnvironment(env);
    Run.Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Run.Process.setReadChannel(QProcess::StandardOutput);
    Run.Process.start(QCoreApplication::applicationFilePath(),
                      {QLatin1String(kOption), QString::number(x), QString::number(y)});
    if (!Run.Process.waitForStarted(int(KalTest::UnderLoad(10000)))) {
        why = QStringLiteral("the copy did not start");
        return false;
    }
    // An empty answer converts to 0, which therefore stands for no window.
    Main = Await(QStringLiteral("main"), 30000).toULong();
    if (!Main)
        why = QStringLiteral("the copy showed no window") + (Run.Process.state() == QProcess::Running ? QString() : QStringLiteral(" (it ended)"));
    return Main != 0;
}

void TBoxCopy::Tell(const char* line)
{
    Run.Process.write(QByteArray(line) + '\n');
    Run.Process.waitForBytesWritten(1000);
}

QStringList TBoxCopy::Said()
{
    // An unfinished last line stays in FOut until its newline arrives.
    FOut += QString::fromUtf8(Run.Process.readAllStandardOutput());
    for (int end; (end = FOut.indexOf(QLatin1Char('\n'))) >= 0;) {
        FLines << FOut.left(end);
        FOut.remove(0, end + 1);
    }
    return FLines;
}

QString TBoxCopy::Await(const QString& word, int ms)
{
    // Lines already collected are skipped: with three held, the search starts at index 3.
    const int before = int(Said().size());
    const QString prefix = word + QLatin1Char(' ');
    QString found;
    // Kept apart from found because a match may carry no text, as "edit " does for an empty edit.
    bool came = false;
    DisplayKit::PumpUntil([&] {
        const QStringList lines = Said();
        for (int i = before; i < lines.size(); ++i)
            if (lines[i].startsWith(prefix)) {
                found = lines[i].mid(prefix.size());
                came = true;
            }
        // A process that has ended stops the wait early.
        return came || Run.Process.state() != QProcess::Running;
    }, ms);
    return found;
}

}  // namespace BoxCopy
