// Where a print with no printer chosen goes: where lp without -d sends a
// job, with the user's options for that printer. The print system's client
// names that printer from the environment (LPDEST, then PRINTER), then the
// user's and the system's lpoptions Default line (with its instance), else
// the scheduler's default; a Dest line gives a printer options without
// making it the default. Each row sets the scheduler's default, the
// lpoptions files and the environment, runs lp as the witness and prints a
// grid with no printer chosen: the grid's job goes to the queue lp's went
// to, with the same sides and copies, laid out on that queue's paper in the
// orientation its options ask for. Where lp finds no default, the print
// raises EPrinter and no job reaches any queue.
#include "CupsScheduler.h"
#include "PrintCases.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Printers.h"
#include "support/GridOnFormTest.h"

#include <QFile>

#include <cups/cups.h>

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <utility>

using namespace KalTest;

namespace {

TCupsScheduler* gDef = nullptr;
QString gNoDef;
bool gDefMade = false;
// The scheduler's default queue before the suite (empty: none), put back
// after it.
QString gServerDefaultBefore;

const TCupsPaper kA5{QStringLiteral("A5"), 420, 595, 12, 12, 408, 583};

// The suite's queues, each on a paper of its own: the page the program lays
// out tells whose paper it read.
const std::map<QString, TCupsPaper>& Queues()
{
    static const std::map<QString, TCupsPaper> queues{{QStringLiteral("DefA"), kA4},
                                                      {QStringLiteral("DefB"), kLetter},
                                                      {QStringLiteral("DefC"), kA5},
                                                      {QStringLiteral("DefNew"), kLegal}};
    return queues;
}

// The scheduler's own default queue (CUPS-Get-Default), whatever the
// user's settings; empty when it has none.
QString ServerDefault()
{
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString name;
    if (response && ippGetStatusCode(response) < IPP_STATUS_REDIRECTION_OTHER_SITE)
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME))
            name = QString::fromUtf8(ippGetString(a, 0, nullptr));
    ippDelete(response);
    return name;
}

// Leaves the scheduler without a default queue: a default cannot be unset,
// but it is gone with its queue.
bool NoServerDefault()
{
    const QString gone = QStringLiteral("DefGone");
    if (!gDef->AddRawQueue(gone) || !gDef->SetDefault(gone) || !gDef->RemoveQueue(gone))
        return false;
    const QString left = ServerDefault();
    if (!left.isEmpty())
        ADD_FAILURE() << "the scheduler's default is still " << left.toStdString();
    return left.isEmpty();
}

// The system's lpoptions file (beside the client's settings), its text
// ("" when there is none), and the file written so or removed for "".
QString SystemOptionsPath()
{
    return QString::fromLocal8Bit(qgetenv("CUPS_SERVERROOT")) + QStringLiteral("/lpoptions");
}
QString SystemOptions()
{
    QFile f(SystemOptionsPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
bool WriteSystemOptions(const QString& Text)
{
    QFile f(SystemOptionsPath());
    if (Text.isEmpty())
        return !f.exists() || f.remove();
    const QByteArray bytes = Text.toUtf8();
    const bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    if (!ok)
        ADD_FAILURE() << "cannot write " << SystemOptionsPath().toStdString();
    return ok;
}

// The lpoptions files and the environment as they were, put back when a
// row ends.
class TSettingsKept {
public:
    TSettingsKept()
        : FUser(gDef->UserOptions()), FSystem(SystemOptions()), FLpdest(SavedEnv("LPDEST")), FPrinter(SavedEnv("PRINTER"))
    {
    }
    ~TSettingsKept()
    {
        gDef->WriteUserOptions(FUser);
        WriteSystemOptions(FSystem);
        RestoreEnv("LPDEST", FLpdest);
        RestoreEnv("PRINTER", FPrinter);
    }
    TSettingsKept(const TSettingsKept&) = delete;
    TSettingsKept& operator=(const TSettingsKept&) = delete;

private:
    QString FUser, FSystem;
    std::optional<QByteArray> FLpdest, FPrinter;
};

// The jobs every queue was ever given, by queue.
std::map<QString, int> JobsByQueue()
{
    std::map<QString, int> jobs;
    // "Queue-<id> user size date"
    for (const QString& line : gDef->Jobs(QString()))
        ++jobs[line.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('-'), 0, -2)];
    return jobs;
}

// The queues given jobs between two counts, as "queue+n ...": "" for none.
QString NewJobs(const std::map<QString, int>& Before, const std::map<QString, int>& After)
{
    QStringList added;
    for (const auto& [queue, n] : After) {
        const auto it = Before.find(queue);
        const int more = n - (it == Before.end() ? 0 : it->second);
        if (more != 0)
            added << QStringLiteral("%1+%2").arg(queue).arg(more);
    }
    return added.join(QLatin1Char(' '));
}

// What a job asks for, as the scheduler keeps it: its sides (empty: none
// stated), its copies (it states none for one copy) and whether its pages
// are turned.
QString SidesOf(const std::map<QString, QString>& Job)
{
    const auto it = Job.find(QStringLiteral("sides"));
    return it == Job.end() ? QString() : it->second;
}
int CopiesOf(const std::map<QString, QString>& Job)
{
    const auto it = Job.find(QStringLiteral("copies"));
    return it == Job.end() ? 1 : it->second.toInt();
}
bool TurnedIn(const std::map<QString, QString>& Job)
{
    const auto it = Job.find(QStringLiteral("orientation-requested"));
    return it != Job.end() && (it->second == QLatin1String("landscape") || it->second == QLatin1String("4"));
}

// A set-up of the default printer and what lp without -d did with it.
struct TRow {
    const char* Name;
    const char* Server = nullptr;  // the scheduler's default queue; nullptr: none
    const char* User = "";         // the user's lpoptions file as written; "": none
    const char* System = "";       // the system's lpoptions file
    const char* Lpdest = nullptr;  // LPDEST; nullptr: unset
    const char* PrinterVar = nullptr; // PRINTER; nullptr: unset
    std::function<bool()> Then = {}; // done with the tools after the rest
    // What lp did: the queue it gave the job to ("": it found no default),
    // the job's sides and copies, and whether its pages were turned.
    const char* Queue = "";
    const char* Sides = "";
    int Copies = 1;
    bool Landscape = false;
};

class CupsDefaultPrinterTest : public GridOnFormTest {
protected:
    static void SetUpTestSuite()
    {
        if (gDef || !gNoDef.isEmpty())
            return;
        gDef = SharedCupsScheduler(gNoDef);
        if (!gDef)
            return;
        gServerDefaultBefore = ServerDefault();
        gDefMade = true;
        for (const auto& [name, paper] : Queues())
            gDefMade = gDefMade && gDef->AddQueue(name, {paper});
    }
    static void TearDownTestSuite()
    {
        if (!gDef)
            return;
        if (gServerDefaultBefore.isEmpty())
            NoServerDefault();
        else
            gDef->SetDefault(gServerDefaultBefore);
    }
    void SetUp() override
    {
        GridOnFormTest::SetUp();
        if (!gDef)
            GTEST_SKIP() << "no CUPS scheduler of the test's own could start here: " << gNoDef.toStdString();
        ASSERT_TRUE(gDefMade) << "the scheduler did not make the queues";
    }
    void TearDown() override
    {
        Printer()->SetOrientation(pokPortrait);
        GridOnFormTest::TearDown();
    }

    // Sets the row up; false with a test failure when it could not.
    static bool Arrange(const TRow& r)
    {
        if (!(r.Server ? gDef->SetDefault(QString::fromLatin1(r.Server)) : NoServerDefault()))
            return false;
        if (!gDef->WriteUserOptions(QString::fromLatin1(r.User)) || !WriteSystemOptions(QString::fromLatin1(r.System)))
            return false;
        RestoreEnv("LPDEST", r.Lpdest ? std::optional<QByteArray>(r.Lpdest) : std::nullopt);
        RestoreEnv("PRINTER", r.PrinterVar ? std::optional<QByteArray>(r.PrinterVar) : std::nullopt);
        if (r.Then && !r.Then()) {
            ADD_FAILURE() << "the tools did not set the row up";
            return false;
        }
        return true;
    }

    // Prints a small grid with no printer chosen; the message of the
    // EPrinter it raised (empty: none).
    QString PrintWithNoPrinterChosen()
    {
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        Printer()->SetPrinterIndex(-1);
        return RaisedBy([&] { g->Print(); });
    }

    // lp without -d went where the row says, and a print with no printer
    // chosen went there too, as lp's job.
    void ExpectAsLp(const TRow& r)
    {
        const QString doc = gDef->PortraitDocument();
        ASSERT_FALSE(doc.isEmpty());
        QString lpError;
        const std::map<QString, int> beforeLp = JobsByQueue();
        const QString queue = gDef->Lp(QString(), doc, {}, &lpError);
        ASSERT_EQ(queue, QString::fromLatin1(r.Queue)) << "lp: " << lpError.toStdString();
        // One job, on that queue.
        const QString oneJob = queue + QStringLiteral("+1");
        ASSERT_EQ(NewJobs(beforeLp, JobsByQueue()), oneJob) << "lp's job";
        const std::map<QString, QString> lpJob = gDef->LastJobAttributes(queue);
        EXPECT_EQ(SidesOf(lpJob), QString::fromLatin1(r.Sides)) << "lp's job";
        EXPECT_EQ(CopiesOf(lpJob), r.Copies) << "lp's job";
        EXPECT_EQ(TurnedIn(lpJob), r.Landscape) << "lp's job";

        // No printer chosen: the default one's orientation and paper.
        Printer()->SetPrinterIndex(-1);
        TPrinter* p = Printer();
        EXPECT_EQ(p->Orientation(), r.Landscape ? pokLandscape : pokPortrait) << "the program's orientation";
        ExpectLaidOutOn(Queues().at(queue), p->Orientation() == pokLandscape);

        const std::map<QString, int> before = JobsByQueue();
        const QString raised = PrintWithNoPrinterChosen();
        EXPECT_EQ(raised, QString()) << raised.toStdString();
        const QString added = NewJobs(before, JobsByQueue());
        EXPECT_EQ(added, oneJob) << "the program's job";
        if (added == oneJob) {
            const std::map<QString, QString> job = gDef->LastJobAttributes(queue);
            EXPECT_EQ(SidesOf(job), SidesOf(lpJob)) << "the program's job beside lp's";
            EXPECT_EQ(CopiesOf(job), CopiesOf(lpJob)) << "the program's job beside lp's";
        }
        EXPECT_TRUE(gDef->WaitIdle(queue));
    }
};

const char* const kLong = "two-sided-long-edge";
const char* const kShort = "two-sided-short-edge";

TEST_F(CupsDefaultPrinterTest, APrintWithNoPrinterChosenGoesWhereLpGoes)
{
    const TRow rows[] = {
        // The scheduler's default with the user's options for it on a Dest line.
        {.Name = "a Dest line with options for the scheduler's default",
         .Server = "DefA",
         .User = "Dest DefA sides=two-sided-long-edge\n",
         .Queue = "DefA",
         .Sides = kLong},
        {.Name = "a Dest line for an instance of the scheduler's default only",
         .Server = "DefA",
         .User = "Dest DefA/draft copies=2\n",
         .Queue = "DefA"},
        {.Name = "a Dest line turning the scheduler's default's pages",
         .Server = "DefA",
         .User = "Dest DefA orientation-requested=4 copies=2\n",
         .Queue = "DefA",
         .Copies = 2,
         .Landscape = true},
        // lpoptions -p with no default on the scheduler writes a Dest line;
        // the queue is made the default after.
        {.Name = "lpoptions -p DefNew, then lpadmin -d DefNew",
         .Then =
             [] {
                 return gDef->SetUserOptions(QStringLiteral("DefNew"), {QStringLiteral("sides=two-sided-long-edge")}) &&
                        gDef->SetDefault(QStringLiteral("DefNew"));
             },
         .Queue = "DefNew",
         .Sides = kLong},
        {.Name = "a Default line", .Server = "DefA", .User = "Default DefB\n", .Queue = "DefB"},
        {.Name = "a Default line with options",
         .Server = "DefA",
         .User = "Default DefB sides=two-sided-long-edge copies=2\n",
         .Queue = "DefB",
         .Sides = kLong,
         .Copies = 2},
        {.Name = "a Default line turning its pages",
         .Server = "DefA",
         .User = "Default DefB orientation-requested=4\n",
         .Queue = "DefB",
         .Landscape = true},
        {.Name = "a Default line naming an instance",
         .Server = "DefA",
         .User = "Default DefB/draft copies=2\n",
         .Queue = "DefB",
         .Copies = 2},
        // lpoptions -d takes only an instance that is there.
        {.Name = "lpoptions -d for an instance",
         .Server = "DefA",
         .Then =
             [] {
                 return gDef->AddInstance(QStringLiteral("DefB"), QStringLiteral("two"),
                                          {QStringLiteral("copies=2"), QStringLiteral("sides=two-sided-short-edge")}) &&
                        gDef->SetUserDefault(QStringLiteral("DefB/two"), {});
             },
         .Queue = "DefB",
         .Sides = kShort,
         .Copies = 2},
        {.Name = "a Dest line for another queue",
         .Server = "DefA",
         .User = "Dest DefB sides=two-sided-long-edge copies=2\n",
         .Queue = "DefA"},
        {.Name = "a Default line beside a Dest line for the scheduler's default",
         .Server = "DefA",
         .User = "Dest DefA copies=2\nDefault DefB sides=two-sided-long-edge\n",
         .Queue = "DefB",
         .Sides = kLong},
        {.Name = "the system's Default line",
         .Server = "DefA",
         .System = "Default DefB copies=2\n",
         .Queue = "DefB",
         .Copies = 2},
        {.Name = "the user's Default line before the system's",
         .Server = "DefA",
         .User = "Default DefC sides=two-sided-long-edge\n",
         .System = "Default DefB copies=2\n",
         .Queue = "DefC",
         .Sides = kLong},
        {.Name = "a Dest line for the scheduler's default in the system's lpoptions",
         .Server = "DefA",
         .System = "Dest DefA copies=2\n",
         .Queue = "DefA",
         .Copies = 2},
        {.Name = "LPDEST before PRINTER and the Default line",
         .Server = "DefA",
         .User = "Default DefB copies=2\n",
         .Lpdest = "DefC",
         .PrinterVar = "DefB",
         .Queue = "DefC"},
        {.Name = "LPDEST with a Dest line for its queue",
         .Server = "DefA",
         .User = "Default DefB copies=2\nDest DefC sides=two-sided-long-edge\n",
         .Lpdest = "DefC",
         .Queue = "DefC",
         .Sides = kLong},
        {.Name = "PRINTER before the Default line",
         .Server = "DefA",
         .User = "Default DefB copies=2\n",
         .PrinterVar = "DefC",
         .Queue = "DefC"},
        {.Name = "PRINTER with a Dest line for its queue",
         .Server = "DefA",
         .User = "Dest DefC copies=2\n",
         .PrinterVar = "DefC",
         .Queue = "DefC",
         .Copies = 2},
        {.Name = "PRINTER=lp names no printer", .Server = "DefA", .PrinterVar = "lp", .Queue = "DefA"},
        {.Name = "LPDEST naming an instance lpoptions defines",
         .Server = "DefA",
         .User = "Dest DefC/two copies=2\n",
         .Lpdest = "DefC/two",
         .Queue = "DefC",
         .Copies = 2},
        {.Name = "LPDEST naming an instance lpoptions does not define",
         .Server = "DefA",
         .User = "Dest DefC copies=2\n",
         .Lpdest = "DefC/none",
         .Queue = "DefC"},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        TSettingsKept kept;
        if (!Arrange(r))
            continue;
        std::cout << "[          ] " << r.Name << ": lpoptions \"" << gDef->UserOptions().trimmed().toStdString()
                  << "\"\n";
        ExpectAsLp(r);
    }
}

// A print with no printer chosen asks which printer is the default, and
// takes that printer's orientation, when it starts: what the program read
// before (the page looked at, as a preview would; an earlier print) does
// not hold once the default changed while the program runs. lp without -d
// is the witness. A printer the caller chose stays chosen, with its
// options as they stand when the print starts.
TEST_F(CupsDefaultPrinterTest, APrintAsksForTheDefaultPrinterWhenItStarts)
{
    TSettingsKept kept;
    const QString going = QStringLiteral("DefGoing"), coming = QStringLiteral("DefComing");
    ASSERT_TRUE(gDef->AddQueue(going, {kA5}) && gDef->AddQueue(coming, {kLetter}));
    ASSERT_TRUE(gDef->WriteUserOptions(QString()) && WriteSystemOptions(QString()));
    RestoreEnv("LPDEST", std::nullopt);
    RestoreEnv("PRINTER", std::nullopt);
    const QString doc = gDef->PortraitDocument();
    ASSERT_FALSE(doc.isEmpty());
    // lp (without -d, or -d Printer): the queue it printed on, and whether
    // the job turned its pages.
    const auto lp = [&](bool& Turned, const QString& Printer = QString()) {
        QString why;
        const QString queue = gDef->Lp(Printer, doc, {}, &why);
        EXPECT_FALSE(queue.isEmpty()) << "lp: " << why.toStdString();
        if (!queue.isEmpty()) {
            Turned = TurnedIn(gDef->LastJobAttributes(queue));
            EXPECT_TRUE(gDef->WaitIdle(queue));
        }
        return queue;
    };
    // The grid printed with no printer chosen since the page was read: the
    // queue that took its one job and the pages that came out.
    const auto print = [&](TExStringGrid* g, QVector<TPdfPage>& Pages) {
        Pages.clear();
        for (const auto& [queue, paper] : Queues())
            QFile::remove(gDef->OutputFile(queue));
        QFile::remove(gDef->OutputFile(going));
        QFile::remove(gDef->OutputFile(coming));
        const std::map<QString, int> before = JobsByQueue();
        const QString raised = RaisedBy([&] { g->Print(); });
        EXPECT_EQ(raised, QString()) << raised.toStdString();
        const QString added = NewJobs(before, JobsByQueue());
        const QString queue = added.section(QLatin1Char('+'), 0, 0);
        if (!queue.isEmpty()) {
            EXPECT_TRUE(gDef->WaitIdle(queue));
            Pages = ReadPdfWords(gDef->OutputFile(queue));
        }
        return added;
    };
    // The 3 x Rows grid.
    const auto grid = [&](bool LeavesOrientation, int Rows) {
        TExStringGrid* g = WithCellNames(NewGrid(3, Rows));
        g->PrintSettings()->UseDefaultOrientation = LeavesOrientation;
        return g;
    };
    QVector<TPdfPage> pages;
    bool turned = false;
    // The rows that fill two pages upright on the Letter queue's paper.
    int rows = 0;

    {
        SCOPED_TRACE("the default queue removed and another made the default after the page was read");
        ASSERT_TRUE(gDef->SetDefault(going));
        Printer()->SetPrinterIndex(-1);
        EXPECT_GT(Printer()->PageWidth(), 0);
        EXPECT_EQ(Printer()->Orientation(), pokPortrait);
        ASSERT_TRUE(gDef->RemoveQueue(going) && gDef->SetDefault(coming));
        ASSERT_EQ(lp(turned), coming);
        EXPECT_EQ(print(grid(false, kRowsPastSeveralPages), pages), coming + QStringLiteral("+1"));
        EXPECT_FALSE(pages.isEmpty());
        for (const TPdfPage& page : pages)
            EXPECT_EQ(SizeOf(page), SizeOf(kLetter)) << "a page that came out";
        ExpectEveryCellOnce(pages, 3, kRowsPastSeveralPages);
        rows = RowsOfFirstPages(pages, 2);
        ASSERT_GT(rows, 0);
    }
    // The grid leaves the orientation to the printer: the default one's,
    // as it stands when the print starts. Each sequence starts with the
    // default printer chosen, its orientation read then. Its rows fill two
    // pages upright.
    struct TStep {
        const char* Name;
        bool Choose;      // the default printer chosen (SetPrinterIndex(-1)) before the print
        const char* User; // the user's lpoptions file
        bool Landscape;   // lp turned its page
    };
    const char* const land = "Dest DefComing/land orientation-requested=4\nDefault DefComing/land\n";
    const TStep steps[] = {
        {"a portrait default", true, "", false},
        {"then a landscape instance made the default", false, land, true},
        {"a landscape default", true, land, true},
        {"then the landscape default's lpoptions removed", false, "", false},
    };
    int upright = 0, across = 0;
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        ASSERT_TRUE(gDef->WriteUserOptions(QString::fromLatin1(step.User)));
        ASSERT_EQ(lp(turned), coming);
        EXPECT_EQ(turned, step.Landscape) << "lp's job";
        TExStringGrid* g = grid(true, rows);
        if (step.Choose)
            Printer()->SetPrinterIndex(-1);
        EXPECT_EQ(print(g, pages), coming + QStringLiteral("+1"));
        EXPECT_EQ(Printer()->Orientation(), step.Landscape ? pokLandscape : pokPortrait);
        ExpectEveryCellOnce(pages, 3, rows);
        EXPECT_EQ(g->PrintNrOfPages(), pages.size());
        (step.Landscape ? across : upright) = int(pages.size());
    }
    EXPECT_EQ(upright, 2) << "the rows of two pages upright on Letter";
    // Turned, the pages hold fewer rows each.
    EXPECT_GT(across, upright) << "pages turned and upright";

    {
        SCOPED_TRACE("a printer the caller chose stays chosen when the default changes");
        ASSERT_TRUE(gDef->WriteUserOptions(QString()));
        ASSERT_TRUE(ChoosePrinter(QStringLiteral("DefC")));
        EXPECT_GT(Printer()->PageWidth(), 0);
        ASSERT_TRUE(gDef->SetDefault(QStringLiteral("DefB")));
        ASSERT_EQ(lp(turned), QStringLiteral("DefB"));
        EXPECT_EQ(print(grid(false, rows), pages), QStringLiteral("DefC+1"));
        EXPECT_FALSE(pages.isEmpty());
        for (const TPdfPage& page : pages)
            EXPECT_EQ(SizeOf(page), SizeOf(kA5)) << "a page that came out";
    }
    {
        SCOPED_TRACE("a chosen instance's options changed after it was chosen");
        const QString instance = QStringLiteral("DefComing/turn");
        ASSERT_TRUE(gDef->WriteUserOptions(QStringLiteral("Dest DefComing/turn orientation-requested=4\n")));
        ASSERT_TRUE(ChoosePrinter(instance));
        ASSERT_EQ(lp(turned, instance), coming);
        EXPECT_TRUE(turned) << "lp's job";
        TExStringGrid* g = grid(true, rows);
        EXPECT_EQ(print(g, pages), coming + QStringLiteral("+1"));
        EXPECT_EQ(g->PrintNrOfPages(), across) << "turned";
        ASSERT_TRUE(gDef->WriteUserOptions(QStringLiteral("Dest DefComing/turn copies=1\n")));
        ASSERT_EQ(lp(turned, instance), coming);
        EXPECT_FALSE(turned) << "lp's job";
        g = grid(true, rows);
        EXPECT_EQ(print(g, pages), coming + QStringLiteral("+1"));
        EXPECT_EQ(Printer()->Orientation(), pokPortrait);
        EXPECT_EQ(g->PrintNrOfPages(), upright) << "upright";
        ExpectEveryCellOnce(pages, 3, rows);
        Printer()->SetPrinterIndex(-1);
    }
}

// Where lp finds no default printer, a print with no printer chosen raises
// EPrinter and sends no job anywhere.
TEST_F(CupsDefaultPrinterTest, APrintWithNoDefaultPrinterRaisesAndSendsNothing)
{
    const TRow rows[] = {
        {.Name = "LPDEST naming a missing queue", .Server = "DefA", .User = "Default DefB\n", .Lpdest = "DefMissing"},
        {.Name = "PRINTER naming a missing queue", .Server = "DefA", .PrinterVar = "DefMissing"},
        {.Name = "a Default line naming a missing queue", .Server = "DefA", .User = "Default DefMissing\n"},
        {.Name = "no default anywhere", .User = "Dest DefB copies=2\n"},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        TSettingsKept kept;
        if (!Arrange(r))
            continue;
        const std::map<QString, int> before = JobsByQueue();
        QString lpError;
        EXPECT_EQ(gDef->Lp(QString(), gDef->PortraitDocument(), {}, &lpError), QString()) << "lp's queue";
        EXPECT_FALSE(lpError.isEmpty());
        // Empty: nothing raised, or an EPrinter without a reason.
        const QString raised = PrintWithNoPrinterChosen();
        EXPECT_FALSE(raised.isEmpty()) << "the program raised no EPrinter with a reason";
        EXPECT_EQ(NewJobs(before, JobsByQueue()), QString()) << "jobs given";
        std::cout << "[          ] " << r.Name << ": lp: " << lpError.toStdString() << "; the program raised \""
                  << raised.toStdString() << "\"\n";
    }
}

} // namespace
