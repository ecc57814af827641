#pragma once
// A copy of the program beside the test: this test program started again
// (`--box-copy`) as the program starts (InitializeToolkit on the test's X
// server), showing a main window with an edit, and, told so on its standard
// input, a box by itself (the error at the end of a scan: MessageDlg from
// its loop, no key or click of the person's behind it). What it says on its
// standard output, a line each:
//   main <window>     its main window shows (the server's id)
//   box               the box is about to show
//   answered <result> the box was answered (the modal result)
//   edit <text>       what its main window's edit holds ("report")
//   shown <0|1>       whether its box still shows ("report")
// Lines it takes: "box", "report", "end" (it ends at once).
#include "display/wm/Managers.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace BoxCopy {

inline constexpr const char* kOption = "--box-copy";

// The copy's main block (this program started with kOption).
int RunCopy(int argc, char** argv);

// A copy started by the test, ended with it.
class TBoxCopy {
public:
    // Starts it with its main window at (x, y) on the test's X server;
    // false, with why not, when it did not start or show its window.
    bool Start(int x, int y, QString& why);
    void Tell(const char* line);
    // The lines it said so far.
    QStringList Said();
    // The last line it said that begins with `word` and a space (the rest),
    // waiting for one that comes after the call at most `ms` (stretched by
    // the machine's load); empty when none came.
    QString Await(const QString& word, int ms = 5000);
    unsigned long Main = 0;
    Managers::TStartedProcess Run;

private:
    QString FOut;
    QStringList FLines;
};

}  // namespace BoxCopy
