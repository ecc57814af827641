// The program's printer against a print system that is silent or refuses,
// on a CUPS scheduler of the test's own: a silence fails the print that met
// it and no later one, a print with no printer chosen names the silence as
// its reason, a read of the printers waits at most one silence, a silence
// from the request for a PPD on fails the print as soon, and a queue
// that asks for a password raises its reason at once, also from a program
// that has a terminal, where nobody is to be asked.
#include "CupsScheduler.h"
#include "ChildRun.h"
#include "PrintCases.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Printers.h"
#include "support/GridOnFormTest.h"
#include "support/PtyPair.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace KalTest;

namespace {

const QString kQueue = QStringLiteral("S1");
// A queue that takes a job only from a user who gives a password.
const QString kSecret = QStringLiteral("Secret");
// A class of two PPD queues.
const QString kClass = QStringLiteral("SClass");
// Queues whose default paper is not the one a print system falls back on
// (Letter): Legal, and A4 with Letter available.
const QString kLegalQueue = QStringLiteral("SLegal");
const QString kA4LetterQueue = QStringLiteral("SA4Letter");
// A queue whose PPD states its papers' sizes before their printable areas:
// cut between them, its copy names A4 with no printable area.
const QString kDimsFirst = QStringLiteral("SDimsFirst");

// The PPD of kDimsFirst: A4 alone, with the printable area of kA4.
QString DimsFirstPpd()
{
    return QStringLiteral("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                          "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                          "*PCFileName: \"KALDIMS.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n"
                          "*ModelName: \"Dims\"\n*ShortNickName: \"Dims\"\n*NickName: \"Dims\"\n"
                          "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
                          "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n*cupsVersion: 2.4\n"
                          "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
                          "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
                          "*DefaultPageSize: A4\n*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                          "*CloseUI: *PageSize\n"
                          "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n"
                          "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"12 12 583 830\"\n"
                          "*DefaultFont: Courier\n");
}

TCupsScheduler* gSched = nullptr;
QString gNoSched;

// The scheduler stopped (SIGSTOP) while the object lives: it takes
// connections and answers nothing. It stops at once, or (AtPpdRequest) as
// the next request for a PPD reaches it, unread. A watchdog lets it go on
// after LimitS seconds should the code under test still wait, so that one
// failure does not hold up the tests after it.
class TStopped {
public:
    explicit TStopped(int LimitS = 45, bool AtPpdRequest = false) : FAtPpdRequest(AtPpdRequest)
    {
        FStopped = AtPpdRequest ? gSched->FaultAtPpdRequest(TPpdFault::Stop) : gSched->Pause();
        FWatchdog = std::thread([this, LimitS] {
            std::unique_lock<std::mutex> lock(FMutex);
            if (!FCv.wait_for(lock, std::chrono::seconds(LimitS), [this] { return FDone; }))
                gSched->Resume();
        });
    }
    ~TStopped() { Resume(); }
    TStopped(const TStopped&) = delete;
    TStopped& operator=(const TStopped&) = delete;
    // The scheduler was stopped (as a PPD was asked for, when so armed).
    bool Stopped() const { return FStopped && (!FAtPpdRequest || gSched->PpdFaultMet()); }
    // Lets the scheduler go on.
    void Resume()
    {
        if (!FWatchdog.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FDone = true;
        }
        FCv.notify_all();
        FWatchdog.join();
        gSched->Resume();
    }

private:
    bool FStopped = false;
    const bool FAtPpdRequest;
    std::mutex FMutex;
    std::condition_variable FCv;
    bool FDone = false;
    std::thread FWatchdog;
};

// What a print raised; empty when it raised nothing.
std::string Raised(const std::function<void()>& Print)
{
    return RaisedBy(Print).toStdString();
}

// The grid's next print on the queue raises nothing and gives the queue one
// job more.
void ExpectTheNextPrintReaches(TExStringGrid* g, const QString& Queue)
{
    const qsizetype before = gSched->Jobs(Queue).size();
    EXPECT_EQ(Raised([&] { g->Print(); }), "") << "the print after";
    EXPECT_EQ(gSched->Jobs(Queue).size(), before + 1);
    EXPECT_TRUE(gSched->WaitIdle(Queue));
}

// A job of one page on the printer, asked as a print asks: the page first,
// then the job.
void PrintOnePage(TPrinter& P)
{
    P.PageWidth();
    P.MeasureCanvas();
    P.BeginDoc();
    P.Canvas()->TextOut(100, 100, QStringLiteral("one page"));
    P.EndDoc();
}

class CupsSilenceTest : public GridOnFormTest {
protected:
    static void SetUpTestSuite()
    {
        // The queues are made once on the program's scheduler.
        if (gSched || !gNoSched.isEmpty())
            return;
        gSched = SharedCupsScheduler(gNoSched);
        if (!gSched)
            return;
        gSched->AddQueue(kQueue, {kA4});
        gSched->AddQueue(kSecret, {kA4});
        gSched->RequirePassword(kSecret);
        gSched->AddQueue(QStringLiteral("SMember1"), {kA4, kLetter});
        gSched->AddQueue(QStringLiteral("SMember2"), {kA4, kLetter});
        gSched->AddClass(kClass, {QStringLiteral("SMember1"), QStringLiteral("SMember2")});
        gSched->AddPpdQueue(kDimsFirst, DimsFirstPpd());
        gSched->AddQueue(kLegalQueue, {kLegal, kLetter});
        gSched->AddQueue(kA4LetterQueue, {kA4, kLetter});
    }
    void SetUp() override
    {
        GridOnFormTest::SetUp();
        if (!gSched)
            GTEST_SKIP() << "no CUPS scheduler of the test's own could start here: " << gNoSched.toStdString();
    }

    // Chooses the queue as the program's printer.
    void Choose(const QString& queue) { ChoosePrinter(queue); }

    TExStringGrid* SmallGrid()
    {
        return WithCellNames(NewGrid(3, 5));
    }
};

// A silence met outside a print, or by a print that sent nothing, fails no
// later print: once the scheduler answers again, each of the next two prints
// reaches the queue.
TEST_F(CupsSilenceTest, ASilenceFailsNoLaterPrint)
{
    enum TMet { mPrintersChosenAgain, mPrinters, mPrintOfNoPage };
    struct TCase {
        const char* Name;
        TMet Met;
    };
    const TCase cases[] = {
        {"met by Printers(), the printer chosen again after", mPrintersChosenAgain},
        {"met by Printers()", mPrinters},
        {"met by a print cancelled at its start", mPrintOfNoPage},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Choose(kQueue);
        TExStringGrid* g = SmallGrid();
        {
            TStopped stopped;
            ASSERT_TRUE(stopped.Stopped());
            if (c.Met == mPrintOfNoPage) {
                g->OnPrintStart = [](TObject*, int, int& from, int& to) { from = to = 0; };
                EXPECT_EQ(Raised([&] { g->Print(); }), "");
                g->OnPrintStart = nullptr;
            } else {
                Printer()->Printers();
            }
        }
        if (c.Met == mPrintersChosenAgain)
            Choose(kQueue);
        for (int i = 1; i <= 2; ++i) {
            SCOPED_TRACE("print " + std::to_string(i));
            const qsizetype before = gSched->Jobs(kQueue).size();
            QElapsedTimer t;
            t.start();
            const std::string raised = Raised([&] { g->Print(); });
            EXPECT_EQ(raised, "") << "after " << t.elapsed() << " ms";
            EXPECT_EQ(gSched->Jobs(kQueue).size(), before + 1);
            if (!raised.empty())
                std::cout << "[          ] " << c.Name << ", print " << i << ": " << raised << " after "
                          << t.elapsed() << " ms\n";
        }
        EXPECT_TRUE(gSched->WaitIdle(kQueue));
    }
}

// A print with no printer chosen whose question for the printers met the
// scheduler's silence fails with the silence as its reason, soon.
TEST_F(CupsSilenceTest, APrintWithNoPrinterChosenRaisesTheSilence)
{
    ASSERT_TRUE(gSched->SetDefault(kQueue));
    // Nothing asked yet, no printer chosen: the default queue gets the job.
    TPrinter printer;
    TStopped stopped;
    ASSERT_TRUE(stopped.Stopped());
    QElapsedTimer t;
    t.start();
    const std::string raised = Raised([&] { PrintOnePage(printer); });
    const qint64 ms = t.elapsed();
    stopped.Resume();
    EXPECT_NE(raised.find("did not answer"), std::string::npos) << raised;
    EXPECT_LT(ms, 15000);
    EXPECT_FALSE(printer.Printing());
    std::cout << "[          ] raised: " << raised << " after " << ms << " ms\n";
}

// A read of the printers waits for at most one silence, however many
// requests the print system's client makes for it.
TEST_F(CupsSilenceTest, AReadOfThePrintersWaitsAtMostOneSilence)
{
    struct TCase {
        const char* Name;
        std::function<void(TPrinter&)> Read;
    };
    const TCase cases[] = {
        {"Printers()", [](TPrinter& p) { p.Printers(); }},
        {"PrinterIndex()", [](TPrinter& p) { p.PrinterIndex(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPrinter printer;
        TStopped stopped;
        ASSERT_TRUE(stopped.Stopped());
        QElapsedTimer t;
        t.start();
        c.Read(printer);
        const qint64 ms = t.elapsed();
        stopped.Resume();
        EXPECT_LT(ms, 15000);
        std::cout << "[          ] " << c.Name << " returned after " << ms << " ms\n";
    }
}

// This client cannot read the scheduler's PPD files and fetches a printer's
// PPD from the scheduler: that request too gives up after ten seconds of
// silence. With the scheduler stopped from the request for a PPD on, a
// print on a PPD queue and one on a class of PPD queues raise the silence
// within about ten seconds, not when the scheduler goes on after 30; once
// it answers again the next print reaches the queue.
TEST_F(CupsSilenceTest, ASilenceAtThePpdRequestFailsThePrintWithinTenSeconds)
{
    for (const QString& printer : {kQueue, kClass}) {
        SCOPED_TRACE(printer.toStdString());
        Choose(printer);
        TExStringGrid* g = SmallGrid();
        std::string raised;
        qint64 ms = 0;
        {
            TStopped stopped(30, true);
            QElapsedTimer t;
            t.start();
            raised = Raised([&] { g->Print(); });
            ms = t.elapsed();
            EXPECT_TRUE(stopped.Stopped()) << "the print asked for no PPD";
        }
        EXPECT_NE(raised.find("did not answer"), std::string::npos) << "raised \"" << raised << "\" after " << ms << " ms";
        EXPECT_LT(ms, 13000);
        std::cout << "[          ] " << printer.toStdString() << ": raised \"" << raised << "\" after " << ms << " ms\n";

        ExpectTheNextPrintReaches(g, printer);
    }
}

// The request for a PPD meets a fault other than a silence from its start.
// A print on the PPD queue ends within the silence bound: an answer cut
// short and then silent fails it with the silence; a PPD not had otherwise
// (the connection closed, "not found", an answer cut short and closed,
// with its length stated or chunked) leaves the queue's paper to its
// attributes, and a slow answer or a chunked one that ends as such an
// answer ends is waited for, so those prints reach the queue laid out on
// its paper. A queue whose PPD states its paper's size before its
// printable area is not laid out on the size with no printable area that a
// copy cut between them names. The print after each reaches the queue.
TEST_F(CupsSilenceTest, APpdRequestThatFailsEndsThePrintWithinTenSeconds)
{
    // Where kDimsFirst's PPD, as the scheduler sends it, names its size and
    // not yet its printable area.
    const qsizetype beforeAreas = gSched->ServedPpd(kDimsFirst).toLatin1().indexOf("*DefaultImageableArea");
    ASSERT_GT(beforeAreas, 0) << "the scheduler keeps no PPD of " << kDimsFirst.toStdString();
    ASSERT_GT(gSched->ServedPpd(kDimsFirst).toLatin1().indexOf("*PaperDimension A4"), 0);
    ASSERT_LT(gSched->ServedPpd(kDimsFirst).toLatin1().indexOf("*PaperDimension A4"), beforeAreas);
    struct TCase {
        const char* Name;
        TPpdFault Fault;
        int Seconds;
        bool Silence; // the print raises the silence, else it prints
        int Bytes = -1;
        QString Queue = kQueue;
    };
    const TCase cases[] = {
        {"the connection closed", TPpdFault::Close, 0, false},
        {"not found", TPpdFault::NotFound, 0, false},
        {"answered after 8 seconds", TPpdFault::Slow, 8, false},
        // The relay closes the connection after 30 seconds.
        {"silent in the middle of the PPD", TPpdFault::CutBody, 30, true},
        {"cut 300 bytes in, the connection closed", TPpdFault::CutClose, 0, false, 300},
        {"chunked", TPpdFault::Chunked, 0, false},
        {"chunked, cut 300 bytes in", TPpdFault::Chunked, 0, false, 300},
        {"cut before the printable area", TPpdFault::CutClose, 0, false, int(beforeAreas), kDimsFirst},
        {"chunked, cut before the printable area", TPpdFault::Chunked, 0, false, int(beforeAreas), kDimsFirst},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString queue = c.Queue;
        Choose(queue);
        TExStringGrid* g = SmallGrid();
        // The page the print laid out on, as it starts printing.
        int width = 0, height = 0;
        g->OnPrintStart = [&](TObject*, int, int&, int&) {
            width = Printer()->PageWidth();
            height = Printer()->PageHeight();
        };
        const qsizetype before = gSched->Jobs(queue).size();
        ASSERT_TRUE(gSched->FaultAtPpdRequest(c.Fault, c.Seconds, c.Bytes));
        QElapsedTimer t;
        t.start();
        const std::string raised = Raised([&] { g->Print(); });
        const qint64 ms = t.elapsed();
        g->OnPrintStart = nullptr;
        EXPECT_TRUE(gSched->PpdFaultMet()) << "the print asked for no PPD";
        EXPECT_LT(ms, 13000);
        if (c.Silence) {
            EXPECT_NE(raised.find("did not answer"), std::string::npos) << raised;
            EXPECT_EQ(gSched->Jobs(queue).size(), before);
        } else {
            EXPECT_EQ(raised, "");
            EXPECT_EQ(gSched->Jobs(queue).size(), before + 1);
            // The printable area of the queue's A4 at the printer's 1200 dpi.
            EXPECT_NEAR(width, (kA4.Right - kA4.Left) / 72.0 * 1200, 1.0);
            EXPECT_NEAR(height, (kA4.Top - kA4.Bottom) / 72.0 * 1200, 1.0);
        }
        std::cout << "[          ] " << c.Name << ": raised \"" << raised << "\" after " << ms << " ms, laid out on "
                  << width << " x " << height << "\n";
        EXPECT_TRUE(gSched->WaitIdle(queue));
        ExpectTheNextPrintReaches(g, queue);
    }
}

// A class's job names its paper so that every member prints it, which
// needs every member's PPD: when one is not had whole (the answer cut short
// and closed, with its length stated or chunked), what that member reads is
// not known, and the print raises at once why, naming the class and the
// member, and gives the class no job. A chunked answer that ends as such an
// answer ends is whole, a request met by the connection's end before any
// answer is asked again on a new connection, and a member the scheduler
// says has no PPD ("not found") is taken for a raw queue: those prints
// reach the class. The print after each reaches it.
TEST_F(CupsSilenceTest, AClassWhoseMembersPpdIsNotHadWholeSaysWhy)
{
    struct TCase {
        const char* Name;
        TPpdFault Fault;
        int Bytes;
        QString Member;  // whose PPD's request meets the fault
        const char* Why; // in what the print raises; nullptr: it prints
    };
    const QString first = QStringLiteral("SMember1"), second = QStringLiteral("SMember2");
    const TCase cases[] = {
        {"the second member's cut 300 bytes in", TPpdFault::CutClose, 300, second, "300 of the"},
        {"the first member's cut 300 bytes in", TPpdFault::CutClose, 300, first, "300 of the"},
        {"the second member's chunked, cut 300 bytes in", TPpdFault::Chunked, 300, second, "broke off after 300 bytes"},
        // Asked again on a new connection.
        {"the second member's connection closed", TPpdFault::Close, -1, second, nullptr},
        {"the second member's chunked", TPpdFault::Chunked, -1, second, nullptr},
        {"the second member's not found", TPpdFault::NotFound, -1, second, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Choose(kClass);
        TExStringGrid* g = SmallGrid();
        const qsizetype before = gSched->Jobs(kClass).size();
        ASSERT_TRUE(gSched->FaultAtPpdRequest(c.Fault, 0, c.Bytes, c.Member));
        QElapsedTimer t;
        t.start();
        const std::string raised = Raised([&] { g->Print(); });
        const qint64 ms = t.elapsed();
        EXPECT_TRUE(gSched->PpdFaultMet()) << "the print asked for no PPD of " << c.Member.toStdString();
        EXPECT_LT(ms, 13000);
        if (c.Why) {
            EXPECT_NE(raised.find("Printer \"SClass\""), std::string::npos) << raised;
            EXPECT_NE(raised.find("\"" + c.Member.toStdString() + "\""), std::string::npos) << raised;
            EXPECT_NE(raised.find(c.Why), std::string::npos) << raised;
            EXPECT_EQ(gSched->Jobs(kClass).size(), before);
        } else {
            EXPECT_EQ(raised, "");
            EXPECT_EQ(gSched->Jobs(kClass).size(), before + 1);
        }
        std::cout << "[          ] " << c.Name << ": raised \"" << raised << "\" after " << ms << " ms\n";
        EXPECT_TRUE(gSched->WaitIdle(kClass));
        ExpectTheNextPrintReaches(g, kClass);
    }
}

// Where the client keeps its temporary files (TMPDIR) has no say in the
// paper: when nothing can be kept there (a folder that does not exist, one
// on a read-only or a full file system, a file size limit), the queues whose
// default paper is not the one a print system falls back on (Legal; A4
// with Letter available) print on their own paper, and the class of two A4
// queues on its members' A4, each one page, as lp prints them. Each print
// runs in a child process of its own whose TMPDIR is made so.
TEST_F(CupsSilenceTest, WhereTemporaryFilesGoHasNoSayInThePaper)
{
    struct TCase {
        const char* Name;
        TTmpDirKind Kind;
    };
    const TCase cases[] = {
        {"a folder that does not exist", TTmpDirKind::Missing},
        {"a read-only file system", TTmpDirKind::ReadOnly},
        {"a full file system", TTmpDirKind::Full},
        {"a file size limit", TTmpDirKind::SizeLimit},
    };
    struct TPrinterCase {
        QString Name;
        QStringList Queues; // whose devices its jobs come out of
        TCupsPaper Paper;
    };
    const TPrinterCase printers[] = {
        {kLegalQueue, {kLegalQueue}, kLegal},
        {kA4LetterQueue, {kA4LetterQueue}, kA4},
        {kClass, {QStringLiteral("SMember1"), QStringLiteral("SMember2")}, kA4},
    };
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QStringList notMade;
    for (const TCase& c : cases) {
        for (const TPrinterCase& printer : printers) {
            SCOPED_TRACE(std::string(c.Name) + ", " + printer.Name.toStdString());
            const QStringList outputs = OutputsOf(*gSched, printer.Queues);
            const QString lp = LpPrinted(*gSched, printer.Name, outputs);
            EXPECT_EQ(lp, OnePageOf(printer.Paper)) << "what lp printed";

            Choose(printer.Name);
            TExStringGrid* g = SmallGrid();
            const QString dir = scratch.path() + QLatin1Char('/') + QString::number(int(c.Kind)) + printer.Name;
            ASSERT_TRUE(QDir().mkpath(dir));
            RemoveFiles(outputs);
            const qsizetype before = gSched->Jobs(printer.Name).size();
            const TChildRun r = RunInChild(
                false,
                [&]() -> std::string {
                    const std::string why = MakeTmpDir(c.Kind, dir.toStdString());
                    if (!why.empty())
                        return "NOT MADE: " + why;
                    // The page laid out, and what the print raised.
                    const int width = Printer()->PageWidth(), height = Printer()->PageHeight();
                    return std::to_string(width) + "x" + std::to_string(height) + " " +
                           Raised([&] { g->Print(); });
                },
                60000);
            ASSERT_EQ(r.Exit, 0) << "the child ran " << r.Ms << " ms";
            if (r.Raised.rfind("NOT MADE: ", 0) == 0) {
                notMade << QString::fromLatin1(c.Name) + QStringLiteral(": ") + QString::fromStdString(r.Raised.substr(10));
                break;
            }
            EXPECT_TRUE(gSched->WaitIdle(printer.Name));
            const QString program = CameOut(outputs);
            std::cout << "[ tmpdir   ] " << c.Name << " | " << printer.Name.toStdString() << " | laid out on, raised: "
                      << r.Raised << " | program: " << program.toStdString() << " | lp: " << lp.toStdString() << "\n";
            const std::string raised = r.Raised.substr(r.Raised.find(' ') + 1);
            // The printable area of the paper at the printer's 1200 dpi.
            const std::string area = std::to_string(qRound((printer.Paper.Right - printer.Paper.Left) / 72.0 * 1200)) +
                                     "x" + std::to_string(qRound((printer.Paper.Top - printer.Paper.Bottom) / 72.0 * 1200));
            EXPECT_EQ(r.Raised.substr(0, r.Raised.find(' ')), area) << "the page laid out";
            EXPECT_EQ(raised, "");
            EXPECT_EQ(gSched->Jobs(printer.Name).size(), before + 1);
            EXPECT_EQ(program, OnePageOf(printer.Paper)) << "what the program printed";
        }
    }
    if (!notMade.isEmpty())
        GTEST_SKIP() << "made here only in part: " << notMade.join(QStringLiteral("; ")).toStdString();
}

// A queue that asks for a password: the print raises the print system's
// reason at once and asks nobody on the terminal, whether the program has a
// terminal or not and whichever thread prints. Each print runs in a child
// process of a session of its own, killed after 20 seconds.
TEST_F(CupsSilenceTest, AQueueAskingForAPasswordRaisesItsReasonWithoutAsking)
{
    struct TCase {
        const char* Name;
        bool Terminal;
        bool OwnThread; // the printer's own job on a thread of its own, else a grid's print
    };
    const TCase cases[] = {
        {"a terminal, a grid's print", true, false},
        {"a terminal, a thread of its own", true, true},
        {"no terminal, a grid's print", false, false},
    };
    Choose(kSecret);
    TExStringGrid* g = SmallGrid();
    std::string first;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const qsizetype before = gSched->Jobs(kSecret).size();
        const TChildRun r = RunInChild(
            c.Terminal,
            [&] {
                if (!c.OwnThread)
                    return Raised([&] { g->Print(); });
                std::string raised;
                std::thread th([&] { raised = Raised([&] { PrintOnePage(*Printer()); }); });
                th.join();
                return raised;
            },
            20000);
        EXPECT_EQ(r.Exit, 0) << "the child ran " << r.Ms << " ms; its terminal shows: " << r.Terminal;
        EXPECT_LT(r.Ms, 15000);
        EXPECT_EQ(r.Terminal, "") << "asked on the terminal";
        EXPECT_FALSE(r.Raised.empty()) << "the print raised nothing";
        if (first.empty())
            first = r.Raised;
        EXPECT_EQ(r.Raised, first) << "the reason differs from the first case's";
        EXPECT_EQ(gSched->Jobs(kSecret).size(), before) << "a job reached the queue";
        std::cout << "[          ] " << c.Name << ": exit " << r.Exit << " after " << r.Ms << " ms, raised \""
                  << r.Raised << "\", terminal \"" << r.Terminal << "\"\n";
    }
}

} // namespace
