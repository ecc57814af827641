// Kinds of queue a desktop meets beyond those of the queue-kind cases: a
// class whose members state no paper, an instance of a raw queue, a PPD
// that names no usable paper, and an instance whose own options are not
// about paper. Each one-page print must reach the queue the user chose.
#include "CupsScheduler.h"
#include "PrintCases.h"
#include "support/MachineLoad.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Printers.h"
#include "support/GridOnFormTest.h"
#include "support/PdfReader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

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
    const bool ok =
        p.waitForFinished(int(KalTest::UnderLoad(120000))) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << (Program + QLatin1Char(' ') + Args.join(QLatin1Char(' '))).toStdString() << ": "
                      << p.readAllStandardError().toStdString();
    return ok;
}

// A PPD queue printing into the file device, its PPD's text as given, into
// the output file of Device (empty: of its name).
bool AddPpdText(const QString& Name, const QString& Text, const QString& Device = QString())
{
    const QString file = Device.isEmpty() ? Name : Device;
    const QString path = gPpdDir->path() + QLatin1Char('/') + file + QStringLiteral(".ppd");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Text.toLatin1()) < 0)
        return false;
    f.close();
    return RunTool(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"),
                                                      QStringLiteral("file:") + gEdges->OutputFile(file),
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

// A PageSize group of Letter alone, with the printable area of kLetter, and
// custom sizes from 36 x 36 to 1080 x 1800 points (CustomPageSize True): a
// PPD with no A4 choice that prints A4 as a custom size.
QString LetterAndCustomSizes()
{
    return QStringLiteral("*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
                          "*DefaultPageSize: Letter\n*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
                          "*CloseUI: *PageSize\n"
                          "*OpenUI *PageRegion/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
                          "*DefaultPageRegion: Letter\n*PageRegion Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
                          "*CloseUI: *PageRegion\n"
                          "*DefaultImageableArea: Letter\n*ImageableArea Letter/Letter: \"18 36 594 756\"\n"
                          "*DefaultPaperDimension: Letter\n*PaperDimension Letter/Letter: \"612 792\"\n"
                          "*VariablePaperSize: True\n*HWMargins: 12 12 12 12\n"
                          "*MaxMediaWidth: \"1080\"\n*MaxMediaHeight: \"1800\"\n"
                          "*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice\"\n"
                          "*ParamCustomPageSize Width: 1 points 36 1080\n"
                          "*ParamCustomPageSize Height: 2 points 36 1800\n"
                          "*ParamCustomPageSize WidthOffset: 3 points 0 0\n"
                          "*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
                          "*ParamCustomPageSize Orientation: 5 int 0 0\n");
}

// The requests for a PPD the relay passed on since Before (PpdRequests), by
// resource.
std::map<QString, int> PpdRequestsSince(const std::map<QString, int>& Before)
{
    std::map<QString, int> since;
    for (const auto& [resource, count] : gEdges->PpdRequests()) {
        const auto it = Before.find(resource);
        const int n = count - (it == Before.end() ? 0 : it->second);
        if (n > 0)
            since[resource] = n;
    }
    return since;
}

std::string Joined(const std::map<QString, int>& Requests)
{
    std::string s;
    for (const auto& [resource, count] : Requests)
        s += resource.toStdString() + " x" + std::to_string(count) + " ";
    return s;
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

// Every one of these queues prints a one-page grid: one job, no exception,
// the page laid out on the paper the job names as its media, and the page
// that came out of the device on that paper.
TEST_F(CupsQueueEdgeTest, EveryKindOfQueueTakesAOnePagePrint)
{
    struct TCase {
        const char* Name;
        const char* Printer;              // the printer chosen
        const char* Queue;                // the queue or class given the job
        std::vector<const char*> Devices; // the queues whose device may print it
        TCupsPaper Paper;                 // the paper and printable area of its page
        std::function<bool()> Make;
    };
    const TCase cases[] = {
        // Raw queues state no paper: the locale's (this program's: A4).
        {"a class of two raw queues", "EdgeRawClass", "EdgeRawClass", {"EdgeRaw1", "EdgeRaw2"}, kA4Default,
         [] {
             return gEdges->AddRawQueue(QStringLiteral("EdgeRaw1")) && gEdges->AddRawQueue(QStringLiteral("EdgeRaw2")) &&
                    gEdges->AddClass(QStringLiteral("EdgeRawClass"), {QStringLiteral("EdgeRaw1"), QStringLiteral("EdgeRaw2")});
         }},
        {"a class of a raw queue and a PPD queue", "EdgeMixClass", "EdgeMixClass", {"EdgeMixRaw", "EdgeMixPpd"},
         kA4Default,
         [] {
             return gEdges->AddRawQueue(QStringLiteral("EdgeMixRaw")) &&
                    gEdges->AddQueue(QStringLiteral("EdgeMixPpd"), {{QStringLiteral("A4"), 595, 842, 12, 12, 583, 830}}) &&
                    gEdges->AddClass(QStringLiteral("EdgeMixClass"),
                                     {QStringLiteral("EdgeMixRaw"), QStringLiteral("EdgeMixPpd")});
         }},
        {"an instance of a raw queue", "EdgeRawBase/copies", "EdgeRawBase", {"EdgeRawBase"}, kA4Default,
         [] {
             return gEdges->AddRawQueue(QStringLiteral("EdgeRawBase")) &&
                    gEdges->AddInstance(QStringLiteral("EdgeRawBase"), QStringLiteral("copies"), {QStringLiteral("copies=2")});
         }},
        // No paper in its PPD: the locale's, as a raw queue.
        {"a PPD without a PageSize group", "EdgeNoSizes", "EdgeNoSizes", {"EdgeNoSizes"}, kA4Default,
         [] { return AddPpdText(QStringLiteral("EdgeNoSizes"), PpdWith(QString())); }},
        // Its one size, with the printable area its PPD gives.
        {"a PPD whose default size is none of its sizes", "EdgeBadDefault", "EdgeBadDefault", {"EdgeBadDefault"},
         kA4,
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
        // The page laid out: the printable area of the paper.
        ExpectLaidOutOn(c.Paper);
        if (HasFatalFailure())
            return;

        TExStringGrid* g = SmallGrid();
        for (const char* d : c.Devices)
            QFile::remove(gEdges->OutputFile(QString::fromLatin1(d)));
        const qsizetype before = gEdges->Jobs(queue).size();
        const QString raised = RaisedBy([&] { g->Print(); });
        EXPECT_EQ(raised, QString()) << raised.toStdString();
        EXPECT_EQ(gEdges->Jobs(queue).size(), before + 1) << "jobs given to " << queue.toStdString();
        EXPECT_TRUE(gEdges->WaitIdle(queue));

        // The job's media, as the device's queue logged it, and the page
        // that came out.
        QStringList media, printed;
        for (const char* d : c.Devices) {
            const QString device = QString::fromLatin1(d);
            media << gEdges->LoggedMedia(device);
            if (QFile::exists(gEdges->OutputFile(device)))
                printed << gEdges->OutputFile(device);
        }
        media << gEdges->LoggedMedia(queue);
        ASSERT_FALSE(media.isEmpty()) << "no page logged";
        EXPECT_EQ(media.last(), c.Paper.Name) << "the job's media";
        ASSERT_EQ(printed.size(), 1) << "devices that printed: " << printed.join(' ').toStdString();
        const QVector<TPdfPage> pages = ReadPdfWords(printed.first());
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(SizeOf(pages[0]), SizeOf(c.Paper)) << "the page that came out";
        ExpectEveryCellOnce(pages, 3, 5);
        std::cout << "[          ] " << c.Name << ": raised \"" << raised.toStdString() << "\", media "
                  << media.join(',').toStdString() << "\n";
    }
}

// Chooses the printer, whose page must be laid out on the paper, and prints
// the 3 x 5 grid of cell names on it: one job reaches the queue, and one
// page with every cell comes out of the device, on that paper.
void ExpectOnePageOn(const QString& PrinterName, const QString& Device, const TCupsPaper& Paper, TExStringGrid* g)
{
    const QString queue = PrinterName.section(QLatin1Char('/'), 0, 0);
    if (!ChoosePrinter(PrinterName))
        return;
    ExpectLaidOutOn(Paper);
    QFile::remove(gEdges->OutputFile(Device));
    const qsizetype before = gEdges->Jobs(queue).size();
    const std::map<QString, int> asked = gEdges->PpdRequests();
    const QString raised = RaisedBy([&] { g->Print(); });
    EXPECT_EQ(raised, QString()) << raised.toStdString();
    EXPECT_EQ(gEdges->Jobs(queue).size(), before + 1) << "jobs given to " << queue.toStdString();
    // The print asks for no PPD twice.
    const std::map<QString, int> ppds = PpdRequestsSince(asked);
    EXPECT_TRUE(std::all_of(ppds.begin(), ppds.end(), [](const auto& r) { return r.second == 1; }))
        << "PPDs asked for: " << Joined(ppds);
    EXPECT_TRUE(gEdges->WaitIdle(queue));
    ASSERT_TRUE(QFile::exists(gEdges->OutputFile(Device))) << "nothing came out of " << Device.toStdString();
    const QVector<TPdfPage> pages = ReadPdfWords(gEdges->OutputFile(Device));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(SizeOf(pages[0]), SizeOf(Paper)) << "the page that came out";
    ExpectEveryCellOnce(pages, 3, 5);
}

// Every member of a class prints on the paper the pages were laid out on,
// whatever the members' order and whatever each member's PPD calls that
// paper: a raw queue, a PPD queue whose PPD names no paper (its filter reads
// the paper from the job's PageSize only), a PPD queue of sizes, one whose
// default is Letter, and PPDs that spell A4 by its PWG name or in lower
// case, as their default paper or not. Each member in turn is the only one
// taking jobs; where a member has a PPD, lp of the portrait document on the
// class is the witness that the member prints that paper when the job
// names it in the word the member reads (media, or PageSize for a PPD of
// no papers), or, for a class whose members know no one name for it, in
// the options given (a member prints its default paper for a PageSize it
// does not know, so one whose default is that paper reads any name).
TEST_F(CupsQueueEdgeTest, EveryMemberOfAClassPrintsOnThePaperLaidOut)
{
    const QString raw = QStringLiteral("EdgeMemberRaw"), noSizes = QStringLiteral("EdgeMemberNoSizes"),
                  sized = QStringLiteral("EdgeMemberSized"), letterFirst = QStringLiteral("EdgeMemberLetterFirst"),
                  pwg = QStringLiteral("EdgeMemberPwg"), lower = QStringLiteral("EdgeMemberLower"),
                  pwgSecond = QStringLiteral("EdgeMemberPwgSecond"),
                  lowerFirst = QStringLiteral("EdgeMemberLowerFirst"), custom = QStringLiteral("EdgeMemberCustom");
    // A4 under other names, with the printable area of kA4.
    TCupsPaper pwgA4 = kA4, lowerA4 = kA4;
    pwgA4.Name = QStringLiteral("iso_a4_210x297mm");
    lowerA4.Name = QStringLiteral("a4");
    TCupsPaper lowerLetter = kLetter;
    lowerLetter.Name = QStringLiteral("letter");
    ASSERT_TRUE(gEdges->AddRawQueue(raw) && AddPpdText(noSizes, PpdWith(QString())) &&
                gEdges->AddQueue(sized, {kA4, kLetter}) && gEdges->AddQueue(letterFirst, {kLetter, kA4}) &&
                gEdges->AddQueue(pwg, {pwgA4}) && gEdges->AddQueue(lower, {lowerA4}) &&
                gEdges->AddQueue(pwgSecond, {kLetter, pwgA4}) && gEdges->AddQueue(lowerFirst, {lowerA4, lowerLetter}) &&
                AddPpdText(custom, PpdWith(LetterAndCustomSizes())));
    struct TCase {
        const char* Class;
        QStringList Members;
        TCupsPaper Paper;    // laid out on: the first member's
        QStringList Witness = {}; // lp's options; empty: the paper in the member's word
    };
    const TCase cases[] = {
        {"EdgeRawFirst", {raw, noSizes}, kA4Default},
        {"EdgeNoSizesFirst", {noSizes, raw}, kA4Default},
        {"EdgeSizedFirst", {sized, noSizes}, kA4},
        {"EdgePwgFirst", {pwg, letterFirst}, kA4},
        {"EdgeLowerFirst", {lower, noSizes}, kA4},
        {"EdgePwgBeforeNoSizes", {pwg, noSizes}, kA4},
        {"EdgeSizedBeforePwgSecond", {sized, pwgSecond}, kA4},
        {"EdgePwgSecondBeforeNoSizes", {pwgSecond, noSizes}, kLetter},
        {"EdgeNoSizesBeforePwgSecond", {noSizes, pwgSecond}, kA4Default},
        // "a4" and "iso_a4_210x297mm" name A4 to one member each; the first
        // member's default is A4, so the PWG name is read by all three.
        {"EdgeLowerPwgSecondNoSizes",
         {lowerFirst, pwgSecond, noSizes},
         kA4,
         {QStringLiteral("media=A4"), QStringLiteral("PageSize=iso_a4_210x297mm")}},
        // A member with custom sizes and no A4 choice prints A4 only as a
        // custom size ("A4" it prints on its default, Letter), a PPD of no
        // papers reads the custom size too, and a member whose default is
        // A4 reads any name.
        {"EdgeSizedCustomNoSizes",
         {sized, custom, noSizes},
         kA4,
         {QStringLiteral("media=A4"), QStringLiteral("PageSize=Custom.595x842")}},
        {"EdgeSizedCustom", {sized, custom}, kA4, {QStringLiteral("media=A4"), QStringLiteral("PageSize=Custom.595x842")}},
        // Laid out on the custom member's Letter, which every member names.
        {"EdgeCustomFirst", {custom, sized}, kLetter},
    };
    const QString document = gEdges->PortraitDocument();
    ASSERT_FALSE(document.isEmpty());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class);
        const QString cls = QString::fromLatin1(c.Class);
        ASSERT_TRUE(gEdges->AddClass(cls, c.Members));
        for (const QString& member : c.Members) {
            SCOPED_TRACE("printed by " + member.toStdString());
            for (const QString& other : c.Members) {
                if (other != member) {
                    ASSERT_TRUE(RunTool(QStringLiteral("/usr/sbin/cupsdisable"), {other}));
                }
            }
            struct TEnable {
                QStringList Members;
                ~TEnable()
                {
                    for (const QString& m : Members)
                        RunTool(QStringLiteral("/usr/sbin/cupsenable"), {m});
                }
            } enable{c.Members};
            if (member != raw) {
                QFile::remove(gEdges->OutputFile(member));
                QString why;
                const QString word = member == noSizes ? QStringLiteral("PageSize=") : QStringLiteral("media=");
                const QStringList options = c.Witness.isEmpty() ? QStringList{word + c.Paper.Name} : c.Witness;
                ASSERT_EQ(gEdges->Lp(cls, document, options, &why), cls) << why.toStdString();
                ASSERT_TRUE(gEdges->WaitIdle(cls));
                const QVector<TPdfPage> witness = ReadPdfWords(gEdges->OutputFile(member));
                ASSERT_EQ(witness.size(), 1);
                EXPECT_EQ(SizeOf(witness[0]), SizeOf(c.Paper)) << "the page lp printed";
            }
            ExpectOnePageOn(cls, member, c.Paper, SmallGrid());
            if (HasFatalFailure())
                return;
        }
    }
}

// The user's paper option in a PPD's word (PageSize), for a queue or an
// instance, is the printer's paper as the media option is, for a PPD queue
// that names no paper and for a raw queue: the pages are laid out on it and
// come out on it. Where the print system's own lp reads the name, it prints
// that paper on the queue too (its filter takes PageSize over media); a name
// it does not read (its filter falls back to a paper of its own) is none:
// the pages are laid out on the locale's paper and come out on it.
TEST_F(CupsQueueEdgeTest, APaperOptionInAPpdsWordIsThePrintersPaper)
{
    const QString noSizes = QStringLiteral("EdgeSizeNoSizes"), raw = QStringLiteral("EdgeSizeRaw");
    ASSERT_TRUE(AddPpdText(noSizes, PpdWith(QString())) && gEdges->AddRawQueue(raw));
    const TCupsPaper letter = kLetterDefault, a4 = kA4Default;
    const TCupsPaper legal{QStringLiteral("Legal"), 612, 1008, 10, 10, 602, 998};
    const TCupsPaper postcard{QStringLiteral("Custom.100x150mm"), 283, 425, 10, 10, 273, 415};
    struct TCase {
        const char* Printer;
        QStringList Options; // the user's options for it
        TCupsPaper Paper;    // laid out on and come out on
        bool Witness;        // lp prints on that paper too
    };
    const TCase cases[] = {
        {"EdgeSizeNoSizes/letter", {QStringLiteral("PageSize=Letter")}, letter, true},
        {"EdgeSizeNoSizes/legal", {QStringLiteral("PageSize=Legal")}, legal, true},
        {"EdgeSizeNoSizes/pwg", {QStringLiteral("PageSize=na_legal_8.5x14in")}, legal, true},
        {"EdgeSizeNoSizes/custom", {QStringLiteral("PageSize=Custom.100x150mm")}, postcard, true},
        {"EdgeSizeNoSizes/both", {QStringLiteral("media=A4"), QStringLiteral("PageSize=Legal")}, legal, true},
        {"EdgeSizeNoSizes", {QStringLiteral("PageSize=Letter")}, letter, true},
        {"EdgeSizeNoSizes/lower", {QStringLiteral("PageSize=legal")}, legal, false},
        {"EdgeSizeNoSizes/unknown", {QStringLiteral("PageSize=NoSuchPaper")}, a4, false},
        // A PPD option holds one choice: a list is no name (lp's filter
        // too falls back to a paper of its own).
        {"EdgeSizeNoSizes/list", {QStringLiteral("PageSize=Legal,Letter")}, a4, false},
        {"EdgeSizeRaw/letter", {QStringLiteral("PageSize=Letter")}, letter, false},
    };
    const QString document = gEdges->PortraitDocument();
    ASSERT_FALSE(document.isEmpty());
    for (const TCase& c : cases) {
        const QString printer = QString::fromLatin1(c.Printer), queue = printer.section(QLatin1Char('/'), 0, 0);
        SCOPED_TRACE(printer.toStdString() + " " + c.Options.join(' ').toStdString());
        ASSERT_TRUE(gEdges->SetUserOptions(printer, c.Options));
        if (c.Witness) {
            QFile::remove(gEdges->OutputFile(queue));
            QString why;
            ASSERT_EQ(gEdges->Lp(printer, document, {}, &why), queue) << why.toStdString();
            ASSERT_TRUE(gEdges->WaitIdle(queue));
            const QVector<TPdfPage> witness = ReadPdfWords(gEdges->OutputFile(queue));
            ASSERT_EQ(witness.size(), 1);
            EXPECT_EQ(SizeOf(witness[0]), SizeOf(c.Paper)) << "the page lp printed";
        }
        ExpectOnePageOn(printer, queue, c.Paper, SmallGrid());
        if (HasFatalFailure())
            return;
    }
}

// A queue's name may hold characters a URI escapes (a percent sign,
// letters beyond ASCII, "&", "+", ";"): its PPD is asked for under that
// name and sent, and the print is laid out on the PPD's paper and comes out
// of the queue's device on it. (lpstat names such a queue's jobs escaped:
// they are counted among all.)
TEST_F(CupsQueueEdgeTest, AQueueOfAnyNameIsSentItsPpd)
{
    // Letter, the default, and A4, with the printable areas of kLetter and kA4.
    const QString sizes = QStringLiteral("*OpenUI *PageSize/Media Size: PickOne\n"
                                         "*OrderDependency: 10 AnySetup *PageSize\n"
                                         "*DefaultPageSize: Letter\n"
                                         "*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
                                         "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                                         "*CloseUI: *PageSize\n"
                                         "*DefaultImageableArea: Letter\n"
                                         "*ImageableArea Letter/Letter: \"18 36 594 756\"\n"
                                         "*ImageableArea A4/A4: \"12 12 583 830\"\n"
                                         "*DefaultPaperDimension: Letter\n"
                                         "*PaperDimension Letter/Letter: \"612 792\"\n"
                                         "*PaperDimension A4/A4: \"595 842\"\n");
    const std::pair<QString, QString> cases[] = {{QStringLiteral("EdgePct%41"), QStringLiteral("EdgeName1")},
                                                 {QString::fromUtf8("Edge\u00dcml\u00e4ut"), QStringLiteral("EdgeName2")},
                                                 {QStringLiteral("EdgeAmp&Plus+Semi;"), QStringLiteral("EdgeName3")}};
    for (const auto& [name, device] : cases) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(AddPpdText(name, PpdWith(sizes), device));
        const qsizetype before = gEdges->Requests().size();
        if (!ChoosePrinter(name))
            return;
        ExpectLaidOutOn(kLetter);
        TExStringGrid* g = SmallGrid();
        const qsizetype jobs = gEdges->Jobs(QString()).size();
        const QString raised = RaisedBy([&] { g->Print(); });
        EXPECT_EQ(raised, QString()) << raised.toStdString();
        EXPECT_EQ(gEdges->Jobs(QString()).size(), jobs + 1);
        EXPECT_TRUE(gEdges->WaitIdle(QString()));
        const QVector<TPdfPage> pages = ReadPdfWords(gEdges->OutputFile(device));
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(SizeOf(pages[0]), SizeOf(kLetter)) << "the page that came out";
        ExpectEveryCellOnce(pages, 3, 5);
        QStringList asked;
        for (const QString& line : gEdges->Requests().mid(before))
            if (line.contains(QStringLiteral(".ppd ")))
                asked << line;
        // "GET /printers/<name>.ppd HTTP/1.1" 200 <size>, each time.
        ASSERT_FALSE(asked.isEmpty()) << "no PPD asked for";
        for (const QString& line : asked)
            EXPECT_TRUE(line.contains(QStringLiteral("HTTP/1.1\" 200 "))) << line.toStdString();
    }
}

// A print asks the scheduler once for each PPD it reads: a queue's own, and
// for a class every member's, the first member's (whose PPD gives the
// class's paper) too, also when the page was measured before the print and
// when the print's handler chooses the printer again; a raw member's
// request is answered "not found" once.
TEST_F(CupsQueueEdgeTest, APrintAsksForEachPpdOnce)
{
    if (qEnvironmentVariableIsSet("KALTEST_CUPS_CLIENT_READS_PPDS"))
        GTEST_SKIP() << "this client reads the PPD files and asks for none";
    const QString queue = QStringLiteral("EdgeOnceQueue"), raw = QStringLiteral("EdgeOnceRaw"),
                  noSizes = QStringLiteral("EdgeOnceNoSizes"), cls = QStringLiteral("EdgeOnceClass");
    ASSERT_TRUE(gEdges->AddQueue(queue, {kA4, kLetter}) && gEdges->AddRawQueue(raw) &&
                AddPpdText(noSizes, PpdWith(QString())) && gEdges->AddClass(cls, {queue, raw, noSizes}));
    struct TCase {
        QString Printer;
        std::map<QString, int> Expected;
        bool ChooseInHandler;
    };
    const std::map<QString, int> ofQueue{{QStringLiteral("/printers/EdgeOnceQueue.ppd"), 1}};
    const std::map<QString, int> ofClass{{QStringLiteral("/printers/EdgeOnceQueue.ppd"), 1},
                                         {QStringLiteral("/printers/EdgeOnceRaw.ppd"), 1},
                                         {QStringLiteral("/printers/EdgeOnceNoSizes.ppd"), 1}};
    const TCase cases[] = {{queue, ofQueue, false}, {cls, ofClass, false}, {cls, ofClass, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Printer.toStdString() + (c.ChooseInHandler ? ", chosen again by the handler" : ""));
        if (!ChoosePrinter(c.Printer))
            return;
        TExStringGrid* g = SmallGrid();
        // The page measured before, as a caller sizing its pages would.
        Printer()->PageWidth();
        if (c.ChooseInHandler)
            g->OnPrintStart = [&](TObject*, int, int&, int&) { ChoosePrinter(c.Printer); };
        const std::map<QString, int> before = gEdges->PpdRequests();
        const qsizetype jobs = gEdges->Jobs(c.Printer).size();
        const QString raised = RaisedBy([&] { g->Print(); });
        g->OnPrintStart = nullptr;
        EXPECT_EQ(raised, QString()) << raised.toStdString();
        EXPECT_EQ(gEdges->Jobs(c.Printer).size(), jobs + 1);
        const std::map<QString, int> asked = PpdRequestsSince(before);
        EXPECT_EQ(asked, c.Expected) << "asked for: " << Joined(asked);
        EXPECT_TRUE(gEdges->WaitIdle(c.Printer));
    }
}

// The copies of the newest job of the queue, as the scheduler keeps them.
int CopiesOfLastJob(const QString& Queue)
{
    const std::map<QString, QString> attrs = gEdges->LastJobAttributes(Queue);
    if (attrs.empty())
        return -1;
    const auto it = attrs.find(QStringLiteral("copies"));
    // The scheduler states no copies for a job of one copy.
    return it == attrs.end() ? 1 : it->second.toInt();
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
