// Printing a grid on real printer queues through a CUPS scheduler of the
// test's own, with the program's printer (no output file): every row and
// column on the pages the queue printed, the page labels and count, the
// queue's own paper and printable area, nothing queued for a print that
// prints no page, one job for a range, and the queue's refusal raised.
#include "CupsScheduler.h"
#include "PrintCases.h"
#include "support/MachineLoad.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Printers.h"
#include "support/GridOnFormTest.h"
#include "support/PdfReader.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSizeF>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <locale.h>
#include <unistd.h>

using namespace KalTest;

namespace {

// Papers in points: size, then the printable area as a PPD gives it (left,
// bottom, right, top).
const TCupsPaper kA4Letter{QStringLiteral("A4"), 595, 842, 18, 36, 577, 806};
// An inch on the left, an inch and a half at the bottom, half an inch on the
// right and an inch and a quarter at the top cannot be printed on.
const TCupsPaper kA4Margins{QStringLiteral("A4"), 595, 842, 72, 108, 559, 752};

TCupsScheduler* gCups = nullptr;
QString gNoCups;

// Prints a grid of one page on the printer chosen: the scheduler is asked at
// most ten times, and the queue finishes the job.
void ExpectAOnePagePrintAsksAtMostTenTimes(TExStringGrid* g, const QString& queue)
{
    const QStringList before = gCups->Requests();
    g->Print();
    const QStringList after = gCups->Requests();
    ASSERT_EQ(g->PrintNrOfPages(), 1);
    EXPECT_LE(after.size() - before.size(), 10) << after.mid(before.size()).join('\n').toStdString();
    std::cout << "[          ] requests of a one-page print: " << after.size() - before.size() << "\n";
    EXPECT_TRUE(gCups->WaitIdle(queue));
}

// How a page came out, read from its cells' words: "upright" when they run
// along its short side, "turned" when they run along its long side (a page
// turned a quarter, whether the page is wider than high or its text runs up
// or down the page), "mixed" for a page of both, "no cells" for none.
QString HowPrinted(const TPdfPage& p)
{
    const bool wide = p.Width > p.Height;
    int along = 0, across = 0;
    for (const TPdfWord& w : p.Words)
        if (w.Text.startsWith(QLatin1Char('r')) && w.Text.contains(QLatin1Char('c'))) {
            const bool alongX = w.XMax - w.XMin > w.YMax - w.YMin;
            ++(alongX == wide ? along : across);
        }
    if (along == 0 && across == 0)
        return QStringLiteral("no cells");
    if (along > 0 && across > 0)
        return QStringLiteral("mixed");
    return along > 0 ? QStringLiteral("turned") : QStringLiteral("upright");
}

class CupsPrintTest : public GridOnFormTest {
protected:
    static void SetUpTestSuite()
    {
        // The queues are made once, by the first suite that needs them.
        if (gCups || !gNoCups.isEmpty())
            return;
        gCups = SharedCupsScheduler(gNoCups);
        if (!gCups)
            return;
        gCups->AddQueue(QStringLiteral("Plain"), {kA4, kLetter});
        gCups->AddQueue(QStringLiteral("Letter"), {kLetter, kA4Letter});
        gCups->AddQueue(QStringLiteral("Margins"), {kA4Margins});
        gCups->AddQueue(QStringLiteral("Reject"), {kA4});
        // A queue of its own for the tests that stop the scheduler: a job
        // it took while stopped does not hold up the other queues.
        gCups->AddQueue(QStringLiteral("Stall"), {kA4});
        gCups->Reject(QStringLiteral("Reject"), QStringLiteral("Out of paper"));
        gCups->AddRawQueue(QStringLiteral("RejectRaw"));
        gCups->Reject(QStringLiteral("RejectRaw"), QStringLiteral("Out of paper"));
    }
    void SetUp() override
    {
        GridOnFormTest::SetUp();
        if (!gCups)
            GTEST_SKIP() << "no CUPS scheduler of the test's own could start here: " << gNoCups.toStdString();
    }
    void TearDown() override
    {
        Printer()->SetOrientation(pokPortrait);
        GridOnFormTest::TearDown();
    }

    // Chooses the queue as the program's printer.
    void Choose(const QString& queue) { ChoosePrinter(queue); }

    // A grid whose every cell holds "r<row>c<col>", its page numbers at the
    // bottom right after "Page".
    TExStringGrid* FilledGrid(int cols, int rows)
    {
        TExStringGrid* g = WithCellNames(NewGrid(cols, rows));
        g->PrintSettings()->PageNr = ppBottomRight;
        g->PrintSettings()->PagePrefix = QStringLiteral("Page");
        return g;
    }

    // Prints the grid on the queue; the number of jobs it gave the queue,
    // and the pages of its last job once the queue is idle (none when no
    // job came).
    int PrintOn(const QString& queue, TExStringGrid* g, QVector<TPdfPage>& pages)
    {
        pages.clear();
        QFile::remove(gCups->OutputFile(queue));
        const qsizetype before = gCups->Jobs(queue).size();
        g->Print();
        const int jobs = int(gCups->Jobs(queue).size() - before);
        EXPECT_TRUE(gCups->WaitIdle(queue)) << queue.toStdString() << " did not finish its job";
        if (jobs > 0)
            pages = ReadPdfWords(gCups->OutputFile(queue));
        return jobs;
    }
};

// The printer's page is the queue's printable area on its default paper,
// the same before a job and during it; a job dropped reaches no queue.
TEST_F(CupsPrintTest, ThePageIsTheQueuesPrintableAreaBeforeAndDuringAJob)
{
    const std::pair<const char*, TCupsPaper> cases[] = {
        {"Plain", kA4}, {"Letter", kLetter}, {"Margins", kA4Margins}};
    TPrinter* p = Printer();
    for (const auto& [name, paper] : cases) {
        const QString queue = QString::fromLatin1(name);
        SCOPED_TRACE(queue.toStdString());
        Choose(queue);
        const int w = p->PageWidth(), h = p->PageHeight(), dpi = p->PixelsPerInchX();
        ASSERT_GT(dpi, 0);
        EXPECT_NEAR(w, (paper.Right - paper.Left) / 72.0 * dpi, 1.0);
        EXPECT_NEAR(h, (paper.Top - paper.Bottom) / 72.0 * dpi, 1.0);
        const qsizetype before = gCups->Jobs(queue).size();
        p->BeginDoc();
        EXPECT_EQ(p->PageWidth(), w);
        EXPECT_EQ(p->PageHeight(), h);
        EXPECT_EQ(p->PixelsPerInchX(), dpi);
        const TRect clip = p->Canvas()->ClipRect();
        EXPECT_EQ(clip.Width(), w);
        EXPECT_EQ(clip.Height(), h);
        p->Canvas()->TextOut(100, 100, QStringLiteral("dropped"));
        p->Abort();
        EXPECT_EQ(gCups->Jobs(queue).size(), before);
    }
}

// Every cell of the grid is printed once, the pages the queue printed are
// the pages counted, on the queue's default paper: a portrait print's pages
// upright on it, a landscape print's turned onto it.
TEST_F(CupsPrintTest, EveryRowAndColumnReachesThePaper)
{
    struct TCase {
        const char* Queue;
        int Cols, Rows;
        int FixedWidth; // 0.1 mm; 0: measured widths
        TCupsPaper Paper;
        bool OneBand; // page labels "n/total"
        TPrinterOrientation Orientation = poPortrait;
    };
    // 15 columns of 12.6 mm: 189 mm, within an A4 sheet but wider than the
    // printable width of the queue with margins.
    const TCase cases[] = {
        {"Plain", 4, 401, 0, kA4, true},
        {"Margins", 4, 401, 0, kA4Margins, true},
        {"Letter", 4, 401, 0, kLetter, true},
        {"Plain", 15, 20, 126, kA4, true},
        {"Margins", 15, 20, 126, kA4Margins, false},
        {"Plain", 3, 2000, 0, kA4, true, poLandscape},
        {"Plain", 3, 2000, 0, kA4, true, poPortrait},
        {"Letter", 3, 2000, 0, kLetter, true, poLandscape},
    };
    for (const TCase& c : cases) {
        const QString queue = QString::fromLatin1(c.Queue);
        SCOPED_TRACE(queue.toStdString() + ", " + std::to_string(c.Cols) + " columns, " + std::to_string(c.Rows) +
                     " rows" + (c.Orientation == poLandscape ? ", landscape" : ""));
        Choose(queue);
        TExStringGrid* g = FilledGrid(c.Cols, c.Rows);
        g->PrintSettings()->Orientation = c.Orientation;
        if (c.FixedWidth > 0) {
            g->PrintSettings()->UseFixedWidth = true;
            g->PrintSettings()->FixedWidth = c.FixedWidth;
        }
        QVector<TPdfPage> pages;
        ASSERT_EQ(PrintOn(queue, g, pages), 1);
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_EQ(pages.size(), g->PrintNrOfPages());

        const bool landscape = c.Orientation == poLandscape;
        std::set<QString> sizes, ways; // sizes in points, rounded
        for (const TPdfPage& p : pages) {
            sizes.insert(SizeOf(p, landscape));
            ways.insert(HowPrinted(p));
        }
        EXPECT_EQ(sizes, std::set<QString>{SizeOf(c.Paper)}) << "page sizes";
        EXPECT_EQ(ways, std::set<QString>{landscape ? QStringLiteral("turned") : QStringLiteral("upright")})
            << "how the pages came out";
        ExpectEveryCellOnce(pages, c.Cols, c.Rows);

        QStringList labels, expected;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            labels << LabelOf(pages[i]);
            // A total is printed when there is more than one page.
            expected << (pages.size() > 1 ? QStringLiteral("%1/%2").arg(i + 1).arg(pages.size())
                                          : QString::number(i + 1));
        }
        if (c.OneBand) {
            EXPECT_EQ(labels, expected);
        }
        const QStringList media = gCups->LoggedMedia(queue);
        ASSERT_FALSE(media.isEmpty());
        EXPECT_EQ(media.last(), c.Paper.Name) << "the job's media";
    }
}

// A landscape print is turned onto the paper as the queue holds it, at its
// size: not shrunk to fit the paper upright. The grid's rows fill two pages
// upright exactly (read from a print on the paper), so that turned, with
// fewer rows a page, it needs more.
TEST_F(CupsPrintTest, ALandscapePrintIsTurnedOntoThePaper)
{
    Choose(QStringLiteral("Plain"));
    QVector<TPdfPage> upright, turned;
    ASSERT_EQ(PrintOn(QStringLiteral("Plain"), FilledGrid(4, kRowsPastSeveralPages), upright), 1);
    const int rows = RowsOfFirstPages(upright, 2);
    ASSERT_GT(rows, 0);
    TExStringGrid* g = FilledGrid(4, rows);
    // The box of a cell's text: its reading length along x when upright.
    const auto box = [](const QVector<TPdfPage>& pages, const QString& text) {
        for (const TPdfPage& p : pages)
            for (const TPdfWord& w : p.Words)
                if (w.Text == text)
                    return QSizeF(w.XMax - w.XMin, w.YMax - w.YMin);
        return QSizeF();
    };
    ASSERT_EQ(PrintOn(QStringLiteral("Plain"), g, upright), 1);
    ASSERT_EQ(upright.size(), 2);
    g->PrintSettings()->Orientation = poLandscape;
    ASSERT_EQ(PrintOn(QStringLiteral("Plain"), g, turned), 1);
    ASSERT_EQ(turned.size(), g->PrintNrOfPages());
    // Fewer rows fit the short side.
    EXPECT_GT(turned.size(), upright.size());
    std::set<QString> cells;
    for (const TPdfPage& p : turned)
        for (const QString& t : CellsOn(p))
            cells.insert(t);
    EXPECT_EQ(cells.size(), size_t(4 * rows));
    const QSizeF u = box(upright, CellText(2, 7)), t = box(turned, CellText(2, 7));
    ASSERT_TRUE(u.isValid() && t.isValid());
    // Turned a quarter: the text runs along y, as long as upright.
    EXPECT_GT(t.height(), t.width());
    EXPECT_NEAR(t.height(), u.width(), u.width() * 0.03);
}

// A range chosen in OnPrintStart sends the queue those pages and nothing
// else: no job at all when no page is to be printed.
TEST_F(CupsPrintTest, ARangeChosenAtTheStartSendsOnlyItsPages)
{
    Choose(QStringLiteral("Plain"));
    TExStringGrid* g = FilledGrid(4, 401);
    QVector<TPdfPage> all;
    ASSERT_EQ(PrintOn(QStringLiteral("Plain"), g, all), 1);
    const int n = int(all.size());
    ASSERT_GE(n, 3);

    struct TCase {
        int From, To;
        int Jobs;
    };
    const TCase cases[] = {
        {0, 0, 0},         // cancelled
        {2, 3, 1},         // the second and the third page
        {n + 1, n + 2, 0}, // past the last page
        {n, n, 1},         // the last page alone
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("pages " + std::to_string(c.From) + " to " + std::to_string(c.To));
        int asked = -1;
        g->OnPrintStart = [&](TObject*, int pages, int& from, int& to) {
            asked = pages;
            from = c.From;
            to = c.To;
        };
        QVector<TPdfPage> pages;
        EXPECT_EQ(PrintOn(QStringLiteral("Plain"), g, pages), c.Jobs);
        EXPECT_EQ(asked, n);
        if (c.Jobs == 0)
            continue;
        ASSERT_EQ(pages.size(), c.To - c.From + 1);
        for (int p = c.From; p <= c.To; ++p) {
            EXPECT_EQ(CellsOn(pages[p - c.From]), CellsOn(all[p - 1])) << "page " << p;
            // The total printed is the last page asked for.
            EXPECT_EQ(LabelOf(pages[p - c.From]), QStringLiteral("%1/%2").arg(p).arg(c.To));
        }
    }
}

// A queue that takes no jobs, with a PPD or raw: the print fails with the
// scheduler's reason and leaves nothing queued.
TEST_F(CupsPrintTest, ARejectingQueueRaisesItsReason)
{
    for (const char* name : {"Reject", "RejectRaw"}) {
        const QString queue = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        Choose(queue);
        TExStringGrid* g = FilledGrid(3, 10);
        const qsizetype before = gCups->Jobs(queue).size();
        try {
            g->Print();
            ADD_FAILURE() << "the print raised nothing";
        } catch (const EPrinter& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Destination \"%1\" is not accepting jobs.").arg(queue));
        }
        EXPECT_EQ(gCups->Jobs(queue).size(), before);
        EXPECT_FALSE(Printer()->Printing());
    }
}

// A grid of seven pages: a page ends after every tenth row.
TExStringGrid* SevenPages(TExStringGrid* g)
{
    g->OnPrintNewPage = [](TObject*, int row, bool& np) { np = row % 10 == 0; };
    return g;
}

// The printer's job dropped from a handler of the print ends the print
// there: nothing more is drawn, nothing reaches any queue, and the program
// goes on. Each print runs in a child process, so that a crash shows as the
// child's death.
TEST_F(CupsPrintTest, AnAbortFromAPrintHandlerEndsThePrintAndQueuesNothing)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    struct TCase {
        const char* Name;
        bool OnDone; // OnPrintPageDone, else OnPrintPage
        int Page;
    };
    const TCase cases[] = {
        {"done with page 2", true, 2},
        {"done with the last page", true, 7},
        {"starting page 3", false, 3},
        {"starting page 1", false, 1},
    };
    Choose(QStringLiteral("Plain"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TExStringGrid* g = SevenPages(FilledGrid(3, 70));
        int pages = 0;
        g->OnPrintStart = [&](TObject*, int n, int&, int&) { pages = n; };
        if (c.OnDone)
            g->OnPrintPageDone = [&](TObject*, TCanvas*, int, int, int page, int, int) {
                if (page == c.Page)
                    Printer()->Abort();
            };
        else
            g->OnPrintPage = [&](TObject*, TCanvas*, int page, int, int) {
                if (page == c.Page)
                    Printer()->Abort();
            };
        const qsizetype before = gCups->Jobs(QString()).size();
        // The child's exit code: 0 the print ended quietly, 1 it raised,
        // 2 the printer still prints, 3 it counted other than seven pages.
        EXPECT_EXIT(
            {
                int code = 0;
                try {
                    g->Print();
                } catch (...) {
                    code = 1;
                }
                if (!code && Printer()->Printing())
                    code = 2;
                if (!code && pages != 7)
                    code = 3;
                _exit(code);
            },
            testing::ExitedWithCode(0), "");
        EXPECT_EQ(gCups->Jobs(QString()).size(), before) << "a job reached a queue";
    }
}

// The chosen printer is the queue of that name: queues coming or going
// between the page count and the print do not send the job to another one,
// and a chosen queue gone ends the print naming it, with nothing sent.
TEST_F(CupsPrintTest, TheJobGoesToTheChosenQueueOrNowhere)
{
    struct TCase {
        const char* Name;
        bool Remove; // the chosen queue is removed, else one is added before it
    };
    const TCase cases[] = {{"the chosen queue removed", true}, {"a queue added before it", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString chosen = QStringLiteral("Gone"), added = QStringLiteral("Added");
        ASSERT_TRUE(gCups->AddQueue(chosen, {kA4}));
        Choose(chosen);
        TExStringGrid* g = FilledGrid(3, 10);
        g->OnPrintStart = [&](TObject*, int, int&, int&) {
            if (c.Remove)
                gCups->RemoveQueue(chosen);
            else
                gCups->AddQueue(added, {kA4});
        };
        const QStringList before = gCups->Jobs(QString());
        const QString raised = RaisedBy([&] { g->Print(); }, QStringLiteral("<nothing>"));
        EXPECT_FALSE(Printer()->Printing());
        if (c.Remove) {
            EXPECT_TRUE(raised.contains(QStringLiteral("\"Gone\""))) << raised.toStdString();
            EXPECT_EQ(gCups->Jobs(QString()), before) << "a job went to another queue";
            std::cout << "[          ] raised: " << raised.toStdString() << "\n";
        } else {
            EXPECT_EQ(raised, QStringLiteral("<nothing>"));
            EXPECT_EQ(gCups->Jobs(chosen).size(), 1);
            EXPECT_EQ(gCups->Jobs(added).size(), 0);
            EXPECT_TRUE(gCups->WaitIdle(chosen));
        }
        if (!c.Remove) {
            gCups->RemoveQueue(chosen);
            gCups->RemoveQueue(added);
        }
    }
}

// A scheduler that stops answering in the middle of a print ends the print
// with the printer's error well within 30 seconds. A watchdog lets the
// scheduler go on after 45 seconds should the print still wait.
TEST_F(CupsPrintTest, AStoppedSchedulerEndsThePrintWithin30Seconds)
{
    enum TWhen { wBefore, wAtStart, wLastPage };
    struct TCase {
        const char* Name;
        TWhen When;
    };
    const TCase cases[] = {{"stopped before the print", wBefore},
                           {"stopped when the pages are counted", wAtStart},
                           {"stopped when the last page is drawn", wLastPage}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Choose(QStringLiteral("Stall"));
        TExStringGrid* g = FilledGrid(3, 10);
        bool stopped = false;
        const auto stop = [&] {
            if (!stopped)
                stopped = gCups->Pause();
        };
        if (c.When == wAtStart)
            g->OnPrintStart = [&](TObject*, int, int&, int&) { stop(); };
        else if (c.When == wLastPage)
            g->OnPrintPageDone = [&](TObject*, TCanvas*, int, int, int, int, int) { stop(); };

        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(m);
            if (!cv.wait_for(lock, std::chrono::seconds(45), [&] { return done; }))
                gCups->Resume();
        });
        QElapsedTimer t;
        t.start();
        if (c.When == wBefore)
            stop();
        const QString raised = RaisedBy([&] { g->Print(); }, QStringLiteral("<nothing>"));
        const qint64 ms = t.elapsed();
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        cv.notify_all();
        watchdog.join();
        gCups->Resume();
        EXPECT_TRUE(stopped);
        EXPECT_LT(ms, 30000) << "the print took " << ms << " ms";
        EXPECT_NE(raised, QStringLiteral("<nothing>")) << "after " << ms << " ms";
        EXPECT_FALSE(raised.isEmpty());
        EXPECT_FALSE(Printer()->Printing());
        std::cout << "[          ] " << c.Name << ": " << raised.toStdString() << " after " << ms << " ms\n";
        // A request the scheduler reads once it goes on may leave a job.
        gCups->CancelAll(QStringLiteral("Stall"));
    }
}

// A one-page print reads the printers once and hands the job over in few
// requests.
TEST_F(CupsPrintTest, AOnePagePrintAsksTheSchedulerAtMostTenTimes)
{
    Choose(QStringLiteral("Plain"));
    ExpectAOnePagePrintAsksAtMostTenTimes(FilledGrid(3, 5), QStringLiteral("Plain"));
}

// The paper a queue stating none prints on in this run: the one named by
// KALTEST_LOCALE_PAPER (set for a run under a locale of a test's choice),
// else A4, the paper of the C locale this program's paper category is set
// to (TestApp.cpp).
TCupsPaper LocalePaper()
{
    return qgetenv("KALTEST_LOCALE_PAPER") == "Letter" ? kLetterDefault : kA4Default;
}

// A kind of queue a desktop meets, made on the test's scheduler.
struct TQueueKind {
    const char* Name;
    const char* Printer;              // the printer chosen
    const char* Queue;                // the queue or class the job is given to
    std::vector<const char*> Devices; // the queues whose device may print it
    bool (*Make)();                   // (re)makes the kind on the scheduler
    TCupsPaper (*Paper)();            // the paper and printable area of its pages
};

const TQueueKind kQueueKinds[] = {
    {"PpdQueue", "KindPpd", "KindPpd", {"KindPpd"},
     [] { return gCups->AddQueue(QStringLiteral("KindPpd"), {kA4Margins, kLetter}); }, [] { return kA4Margins; }},
    {"RawQueue", "KindRaw", "KindRaw", {"KindRaw"}, [] { return gCups->AddRawQueue(QStringLiteral("KindRaw")); },
     LocalePaper},
    {"ClassOfTwoQueues", "KindClass", "KindClass", {"KindMember1", "KindMember2"},
     [] {
         return gCups->AddQueue(QStringLiteral("KindMember1"), {kA4Letter, kLetter}) &&
                gCups->AddQueue(QStringLiteral("KindMember2"), {kA4Letter, kLetter}) &&
                gCups->AddClass(QStringLiteral("KindClass"),
                                {QStringLiteral("KindMember1"), QStringLiteral("KindMember2")});
     },
     [] { return kA4Letter; }},
    // The queue's default paper is A4; the instance's own is Letter.
    {"InstanceWithItsOptions", "KindBase/letter", "KindBase", {"KindBase"},
     [] {
         return gCups->AddQueue(QStringLiteral("KindBase"), {kA4, kLetter}) &&
                gCups->AddInstance(QStringLiteral("KindBase"), QStringLiteral("letter"),
                                   {QStringLiteral("media=Letter")});
     },
     [] { return kLetter; }},
    {"SleepingDevice", "KindSleep", "KindSleep", {"KindSleep"},
     [] { return gCups->AddSleepingQueue(QStringLiteral("KindSleep"), {kA4}, 2); }, [] { return kA4; }},
};

// A kind shows in a failure by its name.
void PrintTo(const TQueueKind& k, std::ostream* os) { *os << k.Name; }

std::set<QString> gKindsMade;


// The print cases that are about the queue, on every kind of queue, with
// the pages that came out read back.
class CupsQueueKindTest : public CupsPrintTest, public testing::WithParamInterface<TQueueKind> {
protected:
    static void SetUpTestSuite()
    {
        CupsPrintTest::SetUpTestSuite();
        if (!gCups || !gKindsMade.empty())
            return;
        for (const TQueueKind& k : kQueueKinds)
            if (k.Make())
                gKindsMade.insert(QString::fromLatin1(k.Name));
    }
    void SetUp() override
    {
        CupsPrintTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(gKindsMade.count(QString::fromLatin1(Kind().Name))) << "the scheduler did not make the queue";
        Choose(PrinterName());
    }
    const TQueueKind& Kind() const { return GetParam(); }
    QString PrinterName() const { return QString::fromLatin1(Kind().Printer); }
    QString Queue() const { return QString::fromLatin1(Kind().Queue); }

    // Prints the grid on the kind's printer; the number of jobs its queue
    // was given, and the pages of the last one as its device printed them
    // (on one device only).
    int PrintOnKind(TExStringGrid* g, QVector<TPdfPage>& pages)
    {
        pages.clear();
        for (const char* d : Kind().Devices)
            QFile::remove(gCups->OutputFile(QString::fromLatin1(d)));
        const qsizetype before = gCups->Jobs(Queue()).size();
        g->Print();
        const int jobs = int(gCups->Jobs(Queue()).size() - before);
        EXPECT_TRUE(gCups->WaitIdle(Queue())) << Queue().toStdString() << " did not finish its job";
        if (jobs == 0)
            return jobs;
        QStringList printed;
        for (const char* d : Kind().Devices)
            if (QFile::exists(gCups->OutputFile(QString::fromLatin1(d))))
                printed << gCups->OutputFile(QString::fromLatin1(d));
        EXPECT_EQ(printed.size(), 1) << "devices that printed: " << printed.join(' ').toStdString();
        if (!printed.isEmpty())
            pages = ReadPdfWords(printed.first());
        return jobs;
    }
};

// One page: the printer's page is the printable area of the kind's paper,
// the job goes to its queue with that paper as its media, and the page
// comes out on that paper with every cell inside the printable area.
TEST_P(CupsQueueKindTest, OnePage)
{
    const TCupsPaper paper = Kind().Paper();
    ExpectLaidOutOn(paper);
    if (HasFatalFailure())
        return;

    TExStringGrid* g = FilledGrid(3, 5);
    QVector<TPdfPage> pages;
    ASSERT_EQ(PrintOnKind(g, pages), 1);
    ASSERT_EQ(pages.size(), 1);
    ExpectEveryCellOnce(pages, 3, 5);
    EXPECT_EQ(SizeOf(pages[0]), SizeOf(paper)) << "the page's size";
    for (const TPdfWord& w : pages[0].Words) {
        EXPECT_GE(w.XMin, paper.Left - 1) << w.Text.toStdString();
        EXPECT_LE(w.XMax, paper.Right + 1) << w.Text.toStdString();
        EXPECT_GE(w.YMin, paper.Height - paper.Top - 1) << w.Text.toStdString();
        EXPECT_LE(w.YMax, paper.Height - paper.Bottom + 1) << w.Text.toStdString();
    }
    const QStringList media = gCups->LoggedMedia(Queue());
    ASSERT_FALSE(media.isEmpty());
    EXPECT_EQ(media.last(), paper.Name) << "the job's media";
}

// Many pages: the pages counted come out, every cell once, numbered
// "n/total", all on the kind's paper.
TEST_P(CupsQueueKindTest, ManyPages)
{
    const TCupsPaper paper = Kind().Paper();
    TExStringGrid* g = FilledGrid(4, 401);
    QVector<TPdfPage> pages;
    ASSERT_EQ(PrintOnKind(g, pages), 1);
    ASSERT_GT(pages.size(), 1);
    EXPECT_EQ(pages.size(), g->PrintNrOfPages());
    ExpectEveryCellOnce(pages, 4, 401);
    QStringList labels, expected;
    std::set<QString> sizes;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        labels << LabelOf(pages[i]);
        expected << QStringLiteral("%1/%2").arg(i + 1).arg(pages.size());
        sizes.insert(SizeOf(pages[i]));
    }
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(sizes, std::set<QString>{SizeOf(paper)}) << "page sizes";
}

// A range chosen at the start: those pages alone, one job; none for an
// empty range.
TEST_P(CupsQueueKindTest, ARange)
{
    TExStringGrid* g = FilledGrid(4, 401);
    QVector<TPdfPage> all;
    ASSERT_EQ(PrintOnKind(g, all), 1);
    const int n = int(all.size());
    ASSERT_GE(n, 3);
    struct TCase {
        int From, To, Jobs;
    };
    for (const TCase& c : {TCase{2, 3, 1}, TCase{0, 0, 0}}) {
        SCOPED_TRACE("pages " + std::to_string(c.From) + " to " + std::to_string(c.To));
        g->OnPrintStart = [&](TObject*, int, int& from, int& to) {
            from = c.From;
            to = c.To;
        };
        QVector<TPdfPage> pages;
        ASSERT_EQ(PrintOnKind(g, pages), c.Jobs);
        if (c.Jobs == 0)
            continue;
        ASSERT_EQ(pages.size(), c.To - c.From + 1);
        for (int p = c.From; p <= c.To; ++p)
            EXPECT_EQ(CellsOn(pages[p - c.From]), CellsOn(all[p - 1])) << "page " << p;
    }
}

// Landscape: fewer rows a page, every cell, the text at its size, on the
// kind's paper (turned by the queue's filters, or sent turned as it is).
// The grid's rows fill two pages upright exactly, read from a print on the
// kind's paper.
TEST_P(CupsQueueKindTest, Landscape)
{
    const TCupsPaper paper = Kind().Paper();
    QVector<TPdfPage> upright, turned;
    ASSERT_EQ(PrintOnKind(FilledGrid(4, kRowsPastSeveralPages), upright), 1);
    const int rows = RowsOfFirstPages(upright, 2);
    ASSERT_GT(rows, 0);
    TExStringGrid* g = FilledGrid(4, rows);
    ASSERT_EQ(PrintOnKind(g, upright), 1);
    ASSERT_EQ(upright.size(), 2);
    g->PrintSettings()->Orientation = poLandscape;
    ASSERT_EQ(PrintOnKind(g, turned), 1);
    ASSERT_EQ(turned.size(), g->PrintNrOfPages());
    ExpectLandscapePages(turned, upright, 4, rows, SizeOf(paper));
}

// The chosen printer: a queue added during the print gets nothing, the
// kind's queue the job; the kind's queue gone ends the print naming the
// printer, with nothing sent anywhere.
TEST_P(CupsQueueKindTest, TheChosenQueue)
{
    const QString added = QStringLiteral("KindAdded");
    {
        SCOPED_TRACE("a queue added");
        TExStringGrid* g = FilledGrid(3, 10);
        g->OnPrintStart = [&](TObject*, int, int&, int&) { gCups->AddQueue(added, {kA4}); };
        QVector<TPdfPage> pages;
        EXPECT_EQ(PrintOnKind(g, pages), 1);
        EXPECT_EQ(gCups->Jobs(added).size(), 0);
        ExpectEveryCellOnce(pages, 3, 10);
        gCups->RemoveQueue(added);
    }
    {
        SCOPED_TRACE("the kind's queue removed");
        Choose(PrinterName());
        TExStringGrid* g = FilledGrid(3, 10);
        g->OnPrintStart = [&](TObject*, int, int&, int&) { gCups->RemoveQueue(Queue()); };
        const QStringList before = gCups->Jobs(QString());
        const QString raised = RaisedBy([&] { g->Print(); }, QStringLiteral("<nothing>"));
        EXPECT_TRUE(raised.contains(QLatin1Char('"') + PrinterName() + QLatin1Char('"'))) << raised.toStdString();
        EXPECT_FALSE(Printer()->Printing());
        // The queue removed takes its jobs along: no job is new.
        QStringList sent;
        for (const QString& j : gCups->Jobs(QString()))
            if (!before.contains(j))
                sent << j;
        EXPECT_TRUE(sent.isEmpty()) << "a job went to another queue: " << sent.join(' ').toStdString();
        EXPECT_TRUE(Kind().Make()) << "the kind could not be made again";
    }
}

// A one-page print asks the scheduler at most ten times.
TEST_P(CupsQueueKindTest, TheRequestCount)
{
    ExpectAOnePagePrintAsksAtMostTenTimes(FilledGrid(3, 5), Queue());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CupsQueueKindTest, testing::ValuesIn(kQueueKinds),
                         [](const testing::TestParamInfo<TQueueKind>& i) { return std::string(i.param.Name); });

// A locale a raw queue's print runs under: the environment's LANG,
// LC_PAPER and LC_MEASUREMENT (null: not set), and the paper it prints on,
// written out.
struct TLocaleCase {
    const char* Name;
    const char* Lang;
    const char* Paper;       // LC_PAPER
    const char* Measurement; // LC_MEASUREMENT
    const char* Expected;    // "A4" or "Letter"
};

void PrintTo(const TLocaleCase& c, std::ostream* os) { *os << c.Name; }

// The paper is the locale's paper category's, as the C library gives it:
// not the measuring system's, and Letter in the Canadian and Mexican
// locales too.
const TLocaleCase kLocaleCases[] = {
    {"en_US", "en_US.UTF-8", nullptr, nullptr, "Letter"},
    {"de_DE", "de_DE.UTF-8", nullptr, nullptr, "A4"},
    {"C", "C", nullptr, nullptr, "A4"},
    {"PaperAloneUS", "C", "en_US.UTF-8", nullptr, "Letter"},
    {"MeasurementAloneUS", "de_DE.UTF-8", nullptr, "en_US.UTF-8", "A4"},
    {"PaperAloneGerman", "en_US.UTF-8", "de_DE.UTF-8", nullptr, "A4"},
    {"en_CA", "en_CA.UTF-8", nullptr, nullptr, "Letter"},
    {"fr_CA", "fr_CA.UTF-8", nullptr, nullptr, "Letter"},
    {"es_MX", "es_MX.UTF-8", nullptr, nullptr, "Letter"},
};

class CupsLocalePaperTest : public CupsPrintTest, public testing::WithParamInterface<TLocaleCase> {};

// A raw queue prints on the paper of the locale the program runs under: the
// raw queue's cases run in a child of this program under each locale.
TEST_P(CupsLocalePaperTest, ARawQueuePrintsOnTheLocalesPaper)
{
    const TLocaleCase& c = GetParam();
    for (const char* l : {c.Lang, c.Paper, c.Measurement})
        if (l) {
            locale_t loc = newlocale(LC_ALL_MASK, l, locale_t(0));
            if (!loc)
                GTEST_SKIP() << "the locale " << l << " is not installed here";
            freelocale(loc);
        }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"LC_ALL", "LC_MEASUREMENT", "LC_PAPER", "LANGUAGE", "KAL_SKIP_REPORT"})
        env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.Lang));
    if (c.Paper)
        env.insert(QStringLiteral("LC_PAPER"), QString::fromLatin1(c.Paper));
    if (c.Measurement)
        env.insert(QStringLiteral("LC_MEASUREMENT"), QString::fromLatin1(c.Measurement));
    // The scheduler's tools and reasons in English, as the tests read them.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    env.insert(QStringLiteral("KALTEST_LOCALE_PAPER"), QString::fromLatin1(c.Expected));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Kinds/CupsQueueKindTest.*/RawQueue")});
    const qint64 bound = KalTest::UnderLoad(900000);
    ASSERT_TRUE(child.waitForFinished(int(bound)))
        << KalTest::BoundReached(QStringLiteral("the child"), bound).toStdString();
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 6 tests."))) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, CupsLocalePaperTest, testing::ValuesIn(kLocaleCases),
                         [](const testing::TestParamInfo<TLocaleCase>& i) { return std::string(i.param.Name); });

// This program's client is a desktop user's, who is sent the queues' PPDs by
// the scheduler. A user who may read the scheduler's PPD files (the
// client's settings folder is the scheduler's own) prints the same: the
// cases of every kind of queue and of the members of classes run in a
// child of this program whose client is such a user.
TEST_F(CupsPrintTest, AUserWhoMayReadThePpdFilesPrintsTheSame)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KALTEST_CUPS_CLIENT_READS_PPDS"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Kinds/CupsQueueKindTest.*:CupsQueueEdgeTest.EveryKindOfQueueTakesAOnePagePrint:"
                                "CupsQueueEdgeTest.EveryMemberOfAClassPrintsOnThePaperLaidOut")});
    const qint64 bound = KalTest::UnderLoad(1200000);
    ASSERT_TRUE(child.waitForFinished(int(bound)))
        << KalTest::BoundReached(QStringLiteral("the child"), bound).toStdString();
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 32 tests."))) << out.toStdString();
}

} // namespace
