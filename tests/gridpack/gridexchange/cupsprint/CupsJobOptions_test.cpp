// What a print job takes from the printer's own options (the user's
// lpoptions for a queue or an instance, as the print system hands them with
// the printer): the options about the sheets and the job go with it; those
// that choose, scale, turn or place pages stay out, since the program lays
// its pages out itself and they come out as laid out. The orientation a
// grid leaves to the printer is the printer's own, and a printer whose only
// word on paper is its own media option prints on that paper.
#include "CupsScheduler.h"
#include "PrintCases.h"
#include "support/MachineLoad.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Printers.h"
#include "support/GridOnFormTest.h"
#include "support/PdfReader.h"
#include "support/ProcessLocale.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace KalTest;

namespace {

TCupsScheduler* gOpts = nullptr;
QString gNoOpts;
bool gOptsMade = false;

// The queue of the layout cases (A4, then Letter) and its instances, each
// with the options of one row of a case table (made by the test that needs
// it).
const QString kOpt = QStringLiteral("Opt");
// A queue whose user options (not an instance's) ask for one page.
const QString kOptRanges = QStringLiteral("OptRanges");
// A raw queue for the media cases.
const QString kRawMedia = QStringLiteral("RawMedia");

// Options that choose, scale, turn or place the pages of a job.
const char* const kPageOptions[] = {"page-ranges",    "orientation-requested", "landscape", "fit-to-page",
                                    "print-scaling", "scaling",               "natural-scaling", "position",
                                    "mirror",        "page-set"};

class CupsJobOptionsTest : public GridOnFormTest {
protected:
    static void SetUpTestSuite()
    {
        if (gOpts || !gNoOpts.isEmpty())
            return;
        gOpts = SharedCupsScheduler(gNoOpts);
        if (gOpts)
            gOptsMade = gOpts->AddQueue(kOpt, {kA4, kLetter}) && gOpts->AddQueue(kOptRanges, {kA4, kLetter}) &&
                        gOpts->SetUserOptions(kOptRanges, {QStringLiteral("page-ranges=1")}) &&
                        gOpts->AddRawQueue(kRawMedia);
    }
    void SetUp() override
    {
        GridOnFormTest::SetUp();
        if (!gOpts)
            GTEST_SKIP() << "no CUPS scheduler of the test's own could start here: " << gNoOpts.toStdString();
        ASSERT_TRUE(gOptsMade) << "the scheduler did not make the queues";
    }
    void TearDown() override
    {
        Printer()->SetOrientation(pokPortrait);
        GridOnFormTest::TearDown();
    }

    // The 3 x Rows grid of the layout cases, its pages numbered "n/total".
    TExStringGrid* NumberedGrid(int Rows)
    {
        TExStringGrid* g = WithCellNames(NewGrid(3, Rows));
        g->PrintSettings()->PageNr = ppBottomRight;
        g->PrintSettings()->PagePrefix = QStringLiteral("Page");
        return g;
    }

    // The grid that fills three pages upright on the layout queue's paper
    // (A4) exactly, its rows read from a print there; null, with a test
    // failure, when that print told none.
    TExStringGrid* ThreePageGrid()
    {
        const int rows = RowsOfFirstPages(PrintOn(kOpt, NumberedGrid(kRowsPastSeveralPages)), 3);
        return rows > 0 ? NumberedGrid(rows) : nullptr;
    }

    // Prints the grid on the printer; the pages its queue's device printed
    // (none when no job came, with a test failure).
    QVector<TPdfPage> PrintOn(const QString& PrinterName, TExStringGrid* g)
    {
        const QString queue = PrinterName.section(QLatin1Char('/'), 0, 0);
        if (!ChoosePrinter(PrinterName))
            return {};
        QFile::remove(gOpts->OutputFile(queue));
        const qsizetype before = gOpts->Jobs(queue).size();
        const QString raised = RaisedBy([&] { g->Print(); });
        EXPECT_EQ(raised, QString()) << raised.toStdString();
        EXPECT_EQ(gOpts->Jobs(queue).size(), before + 1) << "jobs given to " << queue.toStdString();
        EXPECT_TRUE(gOpts->WaitIdle(queue)) << queue.toStdString() << " did not finish its job";
        if (!QFile::exists(gOpts->OutputFile(queue))) {
            ADD_FAILURE() << "nothing came out of " << queue.toStdString();
            return {};
        }
        return ReadPdfWords(gOpts->OutputFile(queue));
    }
};

// The words of a page by their text.
std::map<QString, TPdfWord> WordsOf(const TPdfPage& p)
{
    std::map<QString, TPdfWord> words;
    for (const TPdfWord& w : p.Words)
        words.emplace(w.Text, w);
    return words;
}

// The pages came out as the reference pages: as many, of the same sizes,
// every cell on its page at its place and size (within a point).
void ExpectTheSamePages(const QVector<TPdfPage>& pages, const QVector<TPdfPage>& reference)
{
    EXPECT_EQ(pages.size(), reference.size()) << "pages that came out";
    for (qsizetype i = 0; i < std::min(pages.size(), reference.size()); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_EQ(SizeOf(pages[i]), SizeOf(reference[i])) << "the page's size";
        EXPECT_EQ(CellsOn(pages[i]), CellsOn(reference[i]));
        const std::map<QString, TPdfWord> ref = WordsOf(reference[i]);
        int moved = 0;
        QString first;
        for (const TPdfWord& w : pages[i].Words) {
            const auto it = ref.find(w.Text);
            if (it == ref.end())
                continue;
            const TPdfWord& r = it->second;
            if (std::abs(w.XMin - r.XMin) > 1 || std::abs(w.YMin - r.YMin) > 1 || std::abs(w.XMax - r.XMax) > 1 ||
                std::abs(w.YMax - r.YMax) > 1) {
                if (moved++ == 0)
                    first = QStringLiteral("%1 at (%2,%3)-(%4,%5), laid out at (%6,%7)-(%8,%9)")
                                .arg(w.Text)
                                .arg(w.XMin)
                                .arg(w.YMin)
                                .arg(w.XMax)
                                .arg(w.YMax)
                                .arg(r.XMin)
                                .arg(r.YMin)
                                .arg(r.XMax)
                                .arg(r.YMax);
            }
        }
        EXPECT_EQ(moved, 0) << "words moved or resized, the first: " << first.toStdString();
    }
}

// The printer's options that would choose, scale, turn or place the pages
// do not reach the job: the pages come out as on the queue without them,
// and the job carries none of them.
TEST_F(CupsJobOptionsTest, OptionsThatChangeLaidOutPagesStayOutOfTheJob)
{
    struct TCase {
        const char* Printer;
        std::vector<const char*> Options; // an instance's own; none: the queue's user options
    };
    const TCase cases[] = {
        {"OptRanges", {}},
        {"Opt/ranges", {"page-ranges=1"}},
        {"Opt/landscape", {"orientation-requested=4"}},
        {"Opt/landscapeword", {"landscape=true"}},
        {"Opt/fit", {"fit-to-page=true"}},
        {"Opt/scaling", {"print-scaling=fit"}},
        {"Opt/half", {"scaling=50"}},
        {"Opt/natural", {"natural-scaling=50"}},
        {"Opt/position", {"position=bottom-right"}},
        {"Opt/mirror", {"mirror=true"}},
        {"Opt/odd", {"page-set=odd"}},
    };
    TExStringGrid* g = ThreePageGrid();
    ASSERT_NE(g, nullptr);
    const QVector<TPdfPage> reference = PrintOn(kOpt, g);
    ASSERT_EQ(reference.size(), 3) << "the grid's pages on the queue without options";
    ASSERT_EQ(g->PrintNrOfPages(), 3);
    ExpectEveryCellOnce(reference, 3, g->RowCount());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Printer);
        const QString printer = QString::fromLatin1(c.Printer);
        const QString queue = printer.section(QLatin1Char('/'), 0, 0);
        if (!c.Options.empty()) {
            QStringList options;
            for (const char* o : c.Options)
                options << QString::fromLatin1(o);
            ASSERT_TRUE(gOpts->AddInstance(queue, printer.section(QLatin1Char('/'), 1), options));
        }
        // The grid sets its orientation (upright), as a grid does by default.
        const QVector<TPdfPage> pages = PrintOn(printer, g);
        EXPECT_EQ(g->PrintNrOfPages(), 3);
        ExpectTheSamePages(pages, reference);
        const std::map<QString, QString> job = gOpts->LastJobAttributes(queue);
        for (const char* o : kPageOptions) {
            const auto it = job.find(QString::fromLatin1(o));
            EXPECT_TRUE(it == job.end()) << "the job carries " << o << "=" << it->second.toStdString();
        }
    }
}

// The options about the sheets and the job go with it from the printer's
// own, in their IPP words and in those of a PPD queue's settings: each one
// the instance sets is the job's.
TEST_F(CupsJobOptionsTest, SheetAndJobOptionsGoWithTheJob)
{
    struct TOption {
        const char* Name;
        const char* Value; // as the instance sets it
        const char* Job;   // as the scheduler keeps it
    };
    struct TCase {
        const char* Instance;
        std::vector<TOption> Options;
    };
    const TCase cases[] = {
        {"sheets",
         {{"copies", "2", "2"},
          {"collate", "true", "true"},
          {"sides", "two-sided-long-edge", "two-sided-long-edge"},
          {"number-up", "2", "2"},
          {"job-priority", "60", "60"},
          {"print-color-mode", "monochrome", "monochrome"},
          {"print-quality", "5", "high"},
          {"output-bin", "face-down", "face-down"},
          {"media-source", "tray-1", "tray-1"},
          {"media-type", "stationery", "stationery"}}},
        {"ppdwords",
         {{"Duplex", "DuplexNoTumble", "DuplexNoTumble"},
          {"InputSlot", "Upper", "Upper"},
          {"MediaType", "Plain", "Plain"},
          {"OutputBin", "FaceDown", "FaceDown"},
          {"ColorModel", "Gray", "Gray"},
          {"Collate", "True", "true"},
          {"cupsPrintQuality", "High", "High"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Instance);
        QStringList options;
        for (const TOption& o : c.Options)
            options << QStringLiteral("%1=%2").arg(QString::fromLatin1(o.Name), QString::fromLatin1(o.Value));
        ASSERT_TRUE(gOpts->AddInstance(kOpt, QString::fromLatin1(c.Instance), options));
        if (!ChoosePrinter(kOpt + QLatin1Char('/') + QString::fromLatin1(c.Instance)))
            return;
        const qsizetype before = gOpts->Jobs(kOpt).size();
        WithCellNames(NewGrid(3, 5))->Print();
        ASSERT_EQ(gOpts->Jobs(kOpt).size(), before + 1);
        const std::map<QString, QString> job = gOpts->LastJobAttributes(kOpt);
        gOpts->WaitIdle(kOpt);
        for (const TOption& o : c.Options) {
            const auto it = job.find(QString::fromLatin1(o.Name));
            if (it == job.end())
                ADD_FAILURE() << "the job does not carry " << o.Name;
            else
                EXPECT_EQ(it->second, QString::fromLatin1(o.Job)) << o.Name;
        }
    }
}

// The orientation a grid leaves to the printer (UseDefaultOrientation) is
// the chosen printer's own, read from its options as the print system reads
// them: the program lays its pages out landscape where lp, given a portrait
// document on that printer, turns the page, and portrait where it does not.
// The options are written into the user's lpoptions file as they stand (an
// empty value stays empty). A caller that sets an orientation changes it.
TEST_F(CupsJobOptionsTest, TheDefaultOrientationIsReadAsThePrintSystemReadsIt)
{
    struct TCase {
        const char* Instance; // null: the queue itself, without options
        const char* Options;  // the instance's options, as its lpoptions line holds them
        bool Turned;          // lp turns a portrait page on it
    };
    const TCase cases[] = {
        {nullptr, "", false},
        {"o3", "orientation-requested=3", false},
        {"o4", "orientation-requested=4", true},
        {"o5", "orientation-requested=5", true},
        {"o6", "orientation-requested=6", false},
        // The enumeration's keywords are no value of it.
        {"okeyword", "orientation-requested=landscape", false},
        {"oreverse", "orientation-requested=reverse-landscape", false},
        {"ocapital", "orientation-requested=Landscape", false},
        {"ocase", "orientation-requested=LANDSCAPE", false},
        // A number is read as far as it goes.
        {"owrap", "orientation-requested=4294967300", true},
        {"otrailing", "orientation-requested=4abc", true},
        {"ofraction", "orientation-requested=4.5", true},
        {"ozeros", "orientation-requested=04", true},
        {"ohex", "orientation-requested=0x4", false},
        {"obad", "orientation-requested=9", false},
        {"oempty", "orientation-requested=", false},
        {"ozero", "orientation-requested=0", false},
        {"onegative", "orientation-requested=-4", false},
        {"ohuge", "orientation-requested=99999999999999999999", false},
        // A boolean is true only for true, yes or on, in any case.
        {"ltrue", "landscape=true", true},
        {"lyes", "landscape=yes", true},
        {"lon", "landscape=ON", true},
        {"lbare", "landscape", true},
        {"lfalse", "landscape=false", false},
        {"lno", "landscape=NO", false},
        {"loff", "landscape=Off", false},
        {"lone", "landscape=1", false},
        {"lzero", "landscape=0", false},
        {"lgarbage", "landscape=garbage", false},
        {"lempty", "landscape=", false},
        {"lnegated", "nolandscape", false},
        // The landscape option, when there is one, decides.
        {"lboth", "landscape=true orientation-requested=3", true},
        {"lfalse4", "orientation-requested=4 landscape=false", false},
        {"ogarbage", "orientation-requested=garbage landscape=true", true},
    };
    const QString before = gOpts->UserOptions();
    struct TRestore {
        QString Text;
        ~TRestore() { gOpts->WriteUserOptions(Text); }
    } restore{before};
    QString lines = before;
    if (!lines.isEmpty() && !lines.endsWith(QLatin1Char('\n')))
        lines += QLatin1Char('\n');
    for (const TCase& c : cases)
        if (c.Instance)
            lines += QStringLiteral("Dest %1/%2 %3\n").arg(kOpt, QString::fromLatin1(c.Instance), QString::fromLatin1(c.Options));
    ASSERT_TRUE(gOpts->WriteUserOptions(lines));
    const QString document = gOpts->PortraitDocument();
    ASSERT_FALSE(document.isEmpty());
    TPrinter* p = Printer();
    for (const TCase& c : cases) {
        const QString name = c.Instance ? kOpt + QLatin1Char('/') + QString::fromLatin1(c.Instance) : kOpt;
        SCOPED_TRACE(name.toStdString() + " " + c.Options);
        // The witness: lp turns the portrait page, or not.
        QFile::remove(gOpts->OutputFile(kOpt));
        QString why;
        ASSERT_EQ(gOpts->Lp(name, document, {}, &why), kOpt) << why.toStdString();
        ASSERT_TRUE(gOpts->WaitIdle(kOpt));
        const QVector<TPdfPage> witness = ReadPdfWords(gOpts->OutputFile(kOpt));
        ASSERT_EQ(witness.size(), 1) << "the page lp printed";
        EXPECT_EQ(witness[0].Width > witness[0].Height, c.Turned) << "lp printed " << SizeOf(witness[0]).toStdString();
        // Chosen after the other orientation was set: the printer's own wins.
        p->SetOrientation(c.Turned ? pokPortrait : pokLandscape);
        if (!ChoosePrinter(name))
            return;
        EXPECT_EQ(p->Orientation(), c.Turned ? pokLandscape : pokPortrait);
        EXPECT_EQ(p->PageWidth() > p->PageHeight(), c.Turned) << "the page laid out";
        // A caller's choice changes it.
        p->SetOrientation(pokPortrait);
        EXPECT_EQ(p->Orientation(), pokPortrait);
        EXPECT_LT(p->PageWidth(), p->PageHeight());
    }
}

// A grid that leaves the orientation to a printer made for landscape lays
// its pages out turned, and they come out so: more pages than upright,
// every cell at its size, on the queue's paper, the job carrying no
// orientation.
TEST_F(CupsJobOptionsTest, AGridLeavingTheOrientationToALandscapePrinterPrintsLandscape)
{
    ASSERT_TRUE(gOpts->AddInstance(kOpt, QStringLiteral("turned"), {QStringLiteral("orientation-requested=4")}));
    TExStringGrid* g = ThreePageGrid();
    ASSERT_NE(g, nullptr);
    const QVector<TPdfPage> upright = PrintOn(kOpt, g);
    g->PrintSettings()->UseDefaultOrientation = true;
    // Whatever the program's printer was left at before.
    Printer()->SetOrientation(pokPortrait);
    const QVector<TPdfPage> turned = PrintOn(kOpt + QStringLiteral("/turned"), g);
    EXPECT_EQ(Printer()->Orientation(), pokLandscape);
    ASSERT_EQ(turned.size(), g->PrintNrOfPages());
    ExpectLandscapePages(turned, upright, 3, g->RowCount(), SizeOf(kA4));
    EXPECT_EQ(gOpts->LastJobAttributes(kOpt).count(QStringLiteral("orientation-requested")), 0u);
}

// A printer used by default, with none chosen, takes its orientation when
// it is first used; a caller that set one before keeps it.
TEST_F(CupsJobOptionsTest, TheDefaultPrintersOrientationIsTakenWhenItIsFirstUsed)
{
    const QString queue = QStringLiteral("OptTurnedDefault");
    ASSERT_TRUE(gOpts->AddQueue(queue, {kA4}));
    // The user's default printer, made for landscape; forgotten again at
    // the end, so that later tests meet the scheduler's default.
    ASSERT_TRUE(gOpts->SetUserDefault(queue, {QStringLiteral("orientation-requested=4")}));
    struct TForget {
        ~TForget() { gOpts->ClearUserOptions(QStringLiteral("OptTurnedDefault")); }
    } forget;
    {
        TPrinter printer;
        EXPECT_EQ(printer.Orientation(), pokLandscape);
        EXPECT_GT(printer.PageWidth(), printer.PageHeight());
        EXPECT_EQ(printer.Printers().value(printer.PrinterIndex()), queue) << "the default printer";
    }
    {
        TPrinter printer;
        EXPECT_GT(printer.PageWidth(), printer.PageHeight()) << "the page of the default printer's orientation";
    }
    {
        TPrinter printer;
        printer.SetOrientation(pokPortrait);
        EXPECT_EQ(printer.Orientation(), pokPortrait);
        EXPECT_LT(printer.PageWidth(), printer.PageHeight());
    }
}

// A raw queue whose own options name its paper (an instance's, or the
// user's options for the queue) prints on that paper, with the margins of
// a printer that states none: whatever the locale's paper (here Letter),
// in every media name the print system takes, in any case. The job's media
// is the name the printer's option gives, as the print system spells it. A
// paper with no room within the margins, or past any paper, is none: the
// next of a list, else the locale's.
TEST_F(CupsJobOptionsTest, ARawQueuePrintsOnThePaperOfItsOwnMediaOption)
{
    TProcessLocale letter("en_US.UTF-8", LC_PAPER);
    if (!letter.Available())
        GTEST_SKIP() << "the locale en_US.UTF-8 is not installed here";
    const TCupsPaper legal{QStringLiteral("Legal"), 612, 1008, 10, 10, 602, 998};
    const TCupsPaper a4 = kA4Default, us = kLetterDefault;
    struct TCase {
        const char* Printer;
        const char* Media;    // the printer's own media option
        TCupsPaper Paper;     // the paper of its pages
        const char* JobMedia; // the media of its job
    };
    const TCase cases[] = {
        {"RawMedia/a4", "A4", a4, "A4"},
        {"RawMedia/iso", "iso_a4_210x297mm", a4, "iso_a4_210x297mm"},
        {"RawMedia/legal", "Legal", legal, "Legal"},
        {"RawMedia/pwgletter", "na_letter_8.5x11in", us, "na_letter_8.5x11in"},
        {"RawMedia/list", "A4,Upper", a4, "A4"},
        {"RawMedia/unknown", "NoSuchPaper", us, "Letter"},
        {"RawMedia/lower", "legal", legal, "Legal"},
        {"RawMedia/upper", "LETTER", us, "Letter"},
        {"RawMedia/lowera4", "a4", a4, "A4"},
        {"RawMedia/tiny", "Custom.1x1mm", us, "Letter"},
        {"RawMedia/tinypoints", "Custom.5x5", us, "Letter"},
        {"RawMedia/tinypwg", "custom_tiny_5x5mm", us, "Letter"},
        {"RawMedia/huge", "Custom.21474836x21474836mm", us, "Letter"},
        {"RawMedia/tinythena4", "Custom.1x1mm,A4", a4, "A4"},
        // The user's own options for the queue itself.
        {"RawMedia", "A4", a4, "A4"},
    };
    for (const TCase& c : cases) {
        const QString printer = QString::fromLatin1(c.Printer);
        SCOPED_TRACE(printer.toStdString() + " media=" + c.Media);
        ASSERT_TRUE(gOpts->SetUserOptions(printer, {QStringLiteral("media=") + QString::fromLatin1(c.Media)}));
        if (!ChoosePrinter(printer))
            return;
        ExpectLaidOutOn(c.Paper);
        if (HasFatalFailure())
            return;
        const QVector<TPdfPage> pages = PrintOn(printer, WithCellNames(NewGrid(3, 5)));
        ASSERT_EQ(pages.size(), 1);
        ExpectEveryCellOnce(pages, 3, 5);
        EXPECT_EQ(SizeOf(pages[0]), SizeOf(c.Paper)) << "the page that came out";
        const QStringList media = gOpts->LoggedMedia(kRawMedia);
        ASSERT_FALSE(media.isEmpty());
        EXPECT_EQ(media.last(), QString::fromLatin1(c.JobMedia)) << "the job's media";
    }
}

// Makes a locale of each paper size given (millimetres) in the folder, named
// "xx_<name>.UTF-8", its other categories en_US's; false with the reason
// when the C library's localedef cannot.
bool MakePaperLocales(const QString& Dir, const std::vector<std::tuple<QString, int, int>>& Papers, QString& Why)
{
    for (const auto& [name, width, height] : Papers) {
        QString source;
        for (const char* category : {"LC_IDENTIFICATION", "LC_CTYPE", "LC_COLLATE", "LC_MONETARY", "LC_NUMERIC",
                                     "LC_TIME", "LC_MESSAGES", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE",
                                     "LC_MEASUREMENT"})
            source += QStringLiteral("%1\ncopy \"en_US\"\nEND %1\n").arg(QString::fromLatin1(category));
        source += QStringLiteral("LC_PAPER\nheight %1\nwidth %2\nEND LC_PAPER\n").arg(height).arg(width);
        const QString path = Dir + QStringLiteral("/source_") + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(source.toLatin1()) < 0) {
            Why = QStringLiteral("cannot write ") + path;
            return false;
        }
        f.close();
        const QString locale = Dir + QStringLiteral("/xx_") + name + QStringLiteral(".UTF-8");
        QProcess p;
        p.start(QStringLiteral("localedef"),
                {QStringLiteral("-c"), QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("UTF-8"), locale});
        if (!p.waitForFinished(int(KalTest::UnderLoad(300000))) || !QFile::exists(locale)) {
            Why = p.errorString() + QLatin1Char(' ') + QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
    }
    return true;
}

// A raw queue prints on the paper of the process's locale whatever size the
// locale gives: the size itself where the program can lay out on it, A4
// where it leaves no room within the margins or is past any paper.
TEST_F(CupsJobOptionsTest, ARawQueuePrintsOnALocalesPaperOfAnySize)
{
    struct TCase {
        const char* Name;
        int Width, Height; // the locale's paper, millimetres
        const char* Page;  // the page printed on, points
    };
    const TCase cases[] = {
        {"postcard", 100, 150, "283x425"},
        {"turned", 279, 216, "791x612"},
        {"largest", 10000, 10000, "28346x28346"},
        {"pastanypaper", 10001, 10001, "595x842"},
        {"noroom", 7, 7, "595x842"},
        {"tiny", 1, 1, "595x842"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<std::tuple<QString, int, int>> papers;
    for (const TCase& c : cases)
        papers.emplace_back(QString::fromLatin1(c.Name), c.Width, c.Height);
    QString why;
    if (!MakePaperLocales(dir.path(), papers, why))
        GTEST_SKIP() << "localedef cannot make the locales here: " << why.toStdString();
    // The C library finds the locales in the folder.
    struct TRestore {
        std::optional<QByteArray> Value = SavedEnv("LOCPATH");
        ~TRestore() { RestoreEnv("LOCPATH", Value); }
    } restore;
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    // A raw queue of its own: no options of the user's.
    const QString queue = QStringLiteral("RawLocale");
    ASSERT_TRUE(gOpts->AddRawQueue(queue));
    TPrinter* p = Printer();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = std::string("xx_") + c.Name + ".UTF-8";
        TProcessLocale paper(name.c_str(), LC_PAPER);
        ASSERT_TRUE(paper.Available()) << name;
        // Chosen again: its paper is asked again.
        if (!ChoosePrinter(queue))
            return;
        EXPECT_GT(p->PageWidth(), 0) << "printable width";
        EXPECT_GT(p->PageHeight(), 0) << "printable height";
        const QVector<TPdfPage> pages = PrintOn(queue, WithCellNames(NewGrid(3, 5)));
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_EQ(SizeOf(pages[0]), QString::fromLatin1(c.Page));
        ExpectEveryCellOnce(pages, 3, 5);
    }
}

// A print into a PDF file asks the print system nothing, also for the
// orientation a grid leaves to the printer: no request in the scheduler's
// log, and a stopped scheduler does not hold it up.
TEST_F(CupsJobOptionsTest, APrintToAFileAsksThePrintSystemNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/out.pdf");
    TPrinter* p = Printer();
    // A printer of its own orientation chosen before.
    ASSERT_TRUE(gOpts->AddInstance(kOpt, QStringLiteral("fileturned"), {QStringLiteral("orientation-requested=4")}));
    if (!ChoosePrinter(kOpt + QStringLiteral("/fileturned")))
        return;
    p->SetOutputFile(file);
    struct TNoFile {
        ~TNoFile() { Printer()->SetOutputFile(QString()); }
    } noFile;
    for (const bool leaves : {false, true}) {
        SCOPED_TRACE(leaves ? "the grid leaves the orientation to the printer" : "the grid sets its orientation");
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        g->PrintSettings()->UseDefaultOrientation = leaves;
        QFile::remove(file);
        const qsizetype before = gOpts->Requests().size();
        EXPECT_EQ(RaisedBy([&] { g->Print(); }), QString());
        (void)p->Orientation();
        EXPECT_EQ(gOpts->Requests().size(), before) << "requests to the scheduler";
        ASSERT_TRUE(QFile::exists(file));
        ExpectEveryCellOnce(ReadPdfWords(file), 3, 5);
    }
    ASSERT_TRUE(gOpts->Pause());
    struct TResume {
        ~TResume() { gOpts->Resume(); }
    } resume;
    TExStringGrid* g = WithCellNames(NewGrid(3, 5));
    g->PrintSettings()->UseDefaultOrientation = true;
    QElapsedTimer t;
    t.start();
    QFile::remove(file);
    EXPECT_EQ(RaisedBy([&] { g->Print(); }), QString());
    // A question to the stopped scheduler would wait its 10 s silence.
    EXPECT_LT(t.elapsed(), 8000) << "ms for a print into a file with the scheduler stopped";
    EXPECT_TRUE(QFile::exists(file));
}

} // namespace
