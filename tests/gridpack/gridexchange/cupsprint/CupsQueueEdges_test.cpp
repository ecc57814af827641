// Kinds of queue a desktop meets beyond those of the queue-kind cases: a
// class whose members state no paper, an instance of a raw queue, a PPD
// that names no usable paper, and an instance whose own options are not
// about paper. Each one-page print must reach the queue the user chose.
#include "CupsScheduler.h"
#include "PrintCases.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Printers.h"
#include "support/GridOnFormTest.h"
#include "support/PdfReader.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <functional>
#include <iostream>

using namespace KalTest;

namespace {

TCupsScheduler* gEdges = nullptr;
QString gNoEdges;
QTemporaryDir* gPpdDir = nullptr;

// Runs a CUPS tool against the test's scheduler (the client side points at it).
bool RunTool(const QString& Program, const QStringList& Args)
{
    QProcess p;
    p.start(Program, Args);
    const bool ok = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << (Program + QLatin1Char(' ') + Args.join(QLatin1Char(' '))).toStdString() << ": "
                      << p.readAllStandardError().toStdString();
    return ok;
}

// A PPD queue printing into the file device, its PPD's text as given.
bool AddPpdText(const QString& Name, const QString& Text)
{
    const QString path = gPpdDir->path() + QLatin1Char('/') + Name + QStringLiteral(".ppd");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Text.toLatin1()) < 0)
        return false;
    f.close();
    return RunTool(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"),
                                                      QStringLiteral("file:") + gEdges->OutputFile(Name),
                                                      QStringLiteral("-P"), path});
}

// The head of a PDF-taking PPD; Sizes: its PageSize group (may be empty).
QString PpdWith(const QString& Sizes)
{
    return QStringLiteral("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                          "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                          "*PCFileName: \"KALEDGE.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n"
                          "*ModelName: \"Edge\"\n*ShortNickName: \"Edge\"\n*NickName: \"Edge\"\n"
                          "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
                          "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
                          "*cupsVersion: 2.4\n"
                          "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n") +
           Sizes + QStringLiteral("*DefaultFont: Courier\n");
}

class CupsQueueEdgeTest : public GridOnFormTest {
protected:
    static void SetUpTestSuite()
    {
        if (gEdges || !gNoEdges.isEmpty())
            return;
        gEdges = SharedCupsScheduler(gNoEdges);
        if (gEdges)
            gPpdDir = new QTemporaryDir;
    }
    void SetUp() override
    {
        GridOnFormTest::SetUp();
        if (!gEdges)
            GTEST_SKIP() << "no CUPS scheduler of the test's own could start here: " << gNoEdges.toStdString();
    }
    TExStringGrid* SmallGrid() { return WithCellNames(NewGrid(3, 5)); }
};

// Every one of these queues prints a one-page grid: one job, no exception.
TEST_F(CupsQueueEdgeTest, EveryKindOfQueueTakesAOnePagePrint)
{
    struct TCase {
        const char* Name;
        const char* Printer; // the printer chosen
        const char* Queue;   // the queue or class given the job
        std::function<bool()> Make;
    };
    const TCase cases[] = {
        {"a class of two raw queues", "EdgeRawClass", "EdgeRawClass",
         [] {
             return gEdges->AddRawQueue(QStringLiteral("EdgeRaw1")) && gEdges->AddRawQueue(QStringLiteral("EdgeRaw2")) &&
                    gEdges->AddClass(QStringLiteral("EdgeRawClass"), {QStringLiteral("EdgeRaw1"), QStringLiteral("EdgeRaw2")});
         }},
        {"a class of a raw queue and a PPD queue", "EdgeMixClass", "EdgeMixClass",
         [] {
             return gEdges->AddRawQueue(QStringLiteral("EdgeMixRaw")) &&
                    gEdges->AddQueue(QStringLiteral("EdgeMixPpd"), {{QStringLiteral("A4"), 595, 842, 12, 12, 583, 830}}) &&
                    gEdges->AddClass(QStringLiteral("EdgeMixClass"),
                                     {QStringLiteral("EdgeMixRaw"), QStringLiteral("EdgeMixPpd")});
         }},
        {"an instance of a raw queue", "EdgeRawBase/copies", "EdgeRawBase",
         [] {
             return gEdges->AddRawQueue(QStringLiteral("EdgeRawBase")) &&
                    gEdges->AddInstance(QStringLiteral("EdgeRawBase"), QStringLiteral("copies"), {QStringLiteral("copies=2")});
         }},
        {"a PPD without a PageSize group", "EdgeNoSizes", "EdgeNoSizes",
         [] { return AddPpdText(QStringLiteral("EdgeNoSizes"), PpdWith(QString())); }},
        {"a PPD whose default size is none of its sizes", "EdgeBadDefault", "EdgeBadDefault",
         [] {
             return AddPpdText(QStringLiteral("EdgeBadDefault"),
                               PpdWith(QStringLiteral("*OpenUI *PageSize/Media Size: PickOne\n"
                                                      "*OrderDependency: 10 AnySetup *PageSize\n"
                                                      "*DefaultPageSize: Tabloid\n"
                                                      "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                                                      "*CloseUI: *PageSize\n"
                                                      "*DefaultImageableArea: A4\n"
                                                      "*ImageableArea A4/A4: \"12 12 583 830\"\n"
                                                      "*DefaultPaperDimension: A4\n"
                                                      "*PaperDimension A4/A4: \"595 842\"\n")));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(c.Make()) << "the scheduler did not make the queue";
        const QString printer = QString::fromLatin1(c.Printer), queue = QString::fromLatin1(c.Queue);
        ChoosePrinter(printer);
        if (HasFatalFailure())
            return;
        TExStringGrid* g = SmallGrid();
        const qsizetype before = gEdges->Jobs(queue).size();
        const QString raised = RaisedBy([&] { g->Print(); });
        EXPECT_EQ(raised, QString()) << raised.toStdString();
        EXPECT_EQ(gEdges->Jobs(queue).size(), before + 1) << "jobs given to " << queue.toStdString();
        gEdges->WaitIdle(queue);
        std::cout << "[          ] " << c.Name << ": raised \"" << raised.toStdString() << "\"\n";
    }
}

// The copies of the newest job of the queue, as the scheduler keeps them.
int CopiesOfLastJob(const QString& Queue)
{
    const QStringList jobs = gEdges->Jobs(Queue);
    if (jobs.isEmpty())
        return -1;
    const QString name = jobs.last().section(QLatin1Char(' '), 0, 0);
    const int id = name.section(QLatin1Char('-'), -1).toInt();
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", id);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "copies");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    int copies = 0;
    if (ipp_attribute_t* a = response ? ippFindAttribute(response, "copies", IPP_TAG_INTEGER) : nullptr)
        copies = ippGetInteger(a, 0);
    else
        copies = 1; // the scheduler states no copies for a job of one copy
    ippDelete(response);
    return copies;
}

// An instance's own options are the user's settings for every job on it:
// a job on an instance that asks for two copies is a job of two copies.
TEST_F(CupsQueueEdgeTest, AnInstancesOwnOptionsGoWithItsJobs)
{
    struct TCase {
        const char* Name;
        std::function<bool()> Make;
    };
    const TCase cases[] = {
        {"EdgeCopiesPpd",
         [] { return gEdges->AddQueue(QStringLiteral("EdgeCopiesPpd"), {{QStringLiteral("A4"), 595, 842, 12, 12, 583, 830}}); }},
        {"EdgeCopiesRaw", [] { return gEdges->AddRawQueue(QStringLiteral("EdgeCopiesRaw")); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString queue = QString::fromLatin1(c.Name);
        ASSERT_TRUE(c.Make() && gEdges->AddInstance(queue, QStringLiteral("two"), {QStringLiteral("copies=2")}));
        // The scheduler's copies are read right: a job of two copies given by lp.
        const QString file = gPpdDir->path() + QStringLiteral("/one.txt");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("one\n") == 4);
        f.close();
        ASSERT_TRUE(RunTool(QStringLiteral("lp"), {QStringLiteral("-d"), queue, QStringLiteral("-n"), QStringLiteral("2"), file}));
        ASSERT_EQ(CopiesOfLastJob(queue), 2) << "the job of lp -n 2";
        gEdges->WaitIdle(queue);
        ChoosePrinter(queue + QStringLiteral("/two"));
        if (HasFatalFailure())
            return;
        SmallGrid()->Print();
        EXPECT_EQ(CopiesOfLastJob(queue), 2);
        gEdges->WaitIdle(queue);
    }
}

} // namespace
