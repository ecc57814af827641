// What a handler of the print's start (OnPrintStart) chooses holds for the
// print it starts: an orientation it sets or a printer it chooses gives
// the pages their layout, counted again on what it chose so that no row
// is lost, and a range it narrowed stands within the pages there are then.
// The printer is left as the handler left it.
#include "CupsScheduler.h"
#include "PrintCases.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Printers.h"
#include "support/GridOnFormTest.h"
#include "support/PdfReader.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace KalTest;

namespace {

TCupsScheduler* gStart = nullptr;
QString gNoStart;
bool gStartMade = false;

// The queue of these cases (A4, then Letter), and its instances: one made
// for landscape, one whose paper is Letter.
const QString kStart = QStringLiteral("Start");
const QString kStartTurned = QStringLiteral("Start/turned");
const QString kStartLetter = QStringLiteral("Start/letter");

class CupsPrintStartTest : public GridOnFormTest {
protected:
    static void SetUpTestSuite()
    {
        if (gStart || !gNoStart.isEmpty())
            return;
        gStart = SharedCupsScheduler(gNoStart);
        if (gStart)
            gStartMade =
                gStart->AddQueue(kStart, {kA4, kLetter}) &&
                gStart->AddInstance(kStart, QStringLiteral("turned"), {QStringLiteral("orientation-requested=4")}) &&
                gStart->AddInstance(kStart, QStringLiteral("letter"), {QStringLiteral("media=Letter")});
    }
    void SetUp() override
    {
        GridOnFormTest::SetUp();
        if (!gStart)
            GTEST_SKIP() << "no CUPS scheduler of the test's own could start here: " << gNoStart.toStdString();
        ASSERT_TRUE(gStartMade) << "the scheduler did not make the queue and its instances";
    }
    void TearDown() override
    {
        Printer()->SetOrientation(pokPortrait);
        GridOnFormTest::TearDown();
    }

    // The 3 x Rows grid, its pages numbered "n/total".
    TExStringGrid* Grid(int Rows)
    {
        TExStringGrid* g = WithCellNames(NewGrid(3, Rows));
        g->PrintSettings()->PageNr = ppBottomRight;
        g->PrintSettings()->PagePrefix = QStringLiteral("Page");
        return g;
    }

    // Chooses the printer and prints the grid on it; the pages the queue's
    // device printed. Job: whether a job is to reach the queue (a test
    // failure otherwise); with none, no pages.
    QVector<TPdfPage> PrintOn(const QString& PrinterName, TExStringGrid* g, bool Job = true)
    {
        if (!ChoosePrinter(PrinterName))
            return {};
        QFile::remove(gStart->OutputFile(kStart));
        const qsizetype before = gStart->Jobs(kStart).size();
        const QString raised = RaisedBy([&] { g->Print(); });
        EXPECT_EQ(raised, QString()) << raised.toStdString();
        EXPECT_EQ(gStart->Jobs(kStart).size(), before + (Job ? 1 : 0)) << "jobs given to the queue";
        EXPECT_TRUE(gStart->WaitIdle(kStart)) << "the queue did not finish its job";
        if (!QFile::exists(gStart->OutputFile(kStart))) {
            if (Job)
                ADD_FAILURE() << "nothing came out of the queue";
            return {};
        }
        return ReadPdfWords(gStart->OutputFile(kStart));
    }
};

// Whether the page's cells run across it turned a quarter (their text
// along y), as pages laid out landscape come out of the queue turned onto
// its paper.
bool Turned(const TPdfPage& page)
{
    int along = 0, across = 0;
    for (const TPdfWord& w : page.Words)
        if (w.Text.startsWith(QLatin1Char('r')) && w.Text.contains(QLatin1Char('c')))
            ++(w.YMax - w.YMin > w.XMax - w.XMin ? along : across);
    return along > across;
}

// A page as it came out: its size, whether turned, and the rows of its
// cells ("595x842 upright, rows 0-49, 150 cells").
std::string Describe(const TPdfPage& page)
{
    const std::set<QString> cells = CellsOn(page);
    int top = INT_MAX, bottom = -1;
    for (const QString& t : cells) {
        const int row = t.mid(1, t.indexOf(QLatin1Char('c')) - 1).toInt();
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    }
    std::string d = SizeOf(page).toStdString() + (Turned(page) ? " turned" : " upright");
    if (!cells.empty())
        d += ", rows " + std::to_string(top) + "-" + std::to_string(bottom);
    return d + ", " + std::to_string(cells.size()) + " cells";
}

// The layouts a print can come out in.
enum TLayout { lUpright, lTurned, lLetter };
const char* const kLayoutNames[] = {"upright on A4", "turned on A4", "upright on Letter"};

// The orientation, printer or range the handler chooses prints the pages
// of that choice: the pages of the print of the layout chosen made with no
// handler that fall in the range, each with its cells and its "n/total"
// label, the total being the last page printed; the printer is left as the
// handler left it. The grid fills three pages upright on A4 exactly (its
// rows read from a print on that paper), so that a turned page and a
// Letter page, each holding fewer rows, need more pages than were counted
// in whatever face the machine measures the rows.
TEST_F(CupsPrintStartTest, TheHandlersChoicesHoldForThePrint)
{
    const int rows = RowsOfFirstPages(PrintOn(kStart, Grid(kRowsPastSeveralPages)), 3);
    ASSERT_GT(rows, 0);
    // The grid printed whole in a layout with no handler, as the pages of
    // that layout to compare with.
    std::map<TLayout, QVector<TPdfPage>> refs;
    const auto reference = [&](TLayout Layout) {
        SCOPED_TRACE(std::string("reference ") + kLayoutNames[Layout] + ", " + std::to_string(rows) + " rows");
        TExStringGrid* g = Grid(rows);
        g->PrintSettings()->Orientation = Layout == lTurned ? poLandscape : poPortrait;
        const QVector<TPdfPage> pages = PrintOn(Layout == lLetter ? kStartLetter : kStart, g);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(SizeOf(pages[i]), SizeOf(Layout == lLetter ? kLetter : kA4)) << "page " << i + 1;
            EXPECT_EQ(Turned(pages[i]), Layout == lTurned) << "page " << i + 1 << " turned";
        }
        ExpectEveryCellOnce(pages, 3, rows);
        refs[Layout] = pages;
    };
    reference(lUpright);
    reference(lTurned);
    reference(lLetter);
    // Turned at the text's size, not shrunk onto the paper upright.
    ExpectLandscapePages(refs[lTurned], refs[lUpright], 3, rows, SizeOf(kA4));
    ASSERT_FALSE(HasFailure()) << "the prints with no handler";
    const auto pagesOf = [&](TLayout Layout) { return int(refs.at(Layout).size()); };
    const int upright = pagesOf(lUpright), turned = pagesOf(lTurned);
    ASSERT_EQ(upright, 3) << "the rows of three pages upright on A4";
    // A turned page holds fewer rows: the count made upright falls short.
    ASSERT_GT(turned, upright) << "pages turned and upright";
    // Letter holds fewer rows a page: a count made on A4 falls short.
    ASSERT_GT(pagesOf(lLetter), upright) << "pages on Letter and on A4";
    // A page past any the print has, counted or counted again.
    const int past = turned + 6;

    const auto turn = [] { Printer()->SetOrientation(pokLandscape); };
    using THandler = std::function<void(int Pages, int& From, int& To)>;
    struct TCase {
        const char* Name;
        const QString& Before; // the printer chosen before the print
        bool Leaves;           // the grid leaves the orientation to the printer
        THandler Handler;
        TLayout Layout;        // the layout the pages come out in
        int First, Last;       // its pages printed; Last 0: its last; First > Last: none, no job
        TPrinterOrientationKind After;
    };
    const TCase cases[] = {
        {"turned, grid sets its orientation", kStart, false, [&](int, int&, int&) { turn(); }, lTurned, 1, 0,
         pokLandscape},
        {"turned, grid leaves its orientation", kStart, true, [&](int, int&, int&) { turn(); }, lTurned, 1, 0,
         pokLandscape},
        {"turned, the range given back as it came", kStart, false,
         [&](int n, int& from, int& to) {
             turn();
             from = 1;
             to = n;
         },
         lTurned, 1, 0, pokLandscape},
        {"turned, pages 2 to past the last", kStart, false,
         [&](int, int& from, int& to) {
             turn();
             from = 2;
             to = past;
         },
         lTurned, 2, turned, pokLandscape},
        // A range narrowed at its start only runs to the last page: a last
        // page left as counted is the last page there is after the pages
        // are counted again; one that runs past any count ends at the last
        // page there is.
        {"turned, from page 2 to the last counted", kStart, false,
         [&](int, int& from, int&) {
             turn();
             from = 2;
         },
         lTurned, 2, 0, pokLandscape},
        {"from page 2 to the last counted", kStart, false, [&](int, int& from, int&) { from = 2; }, lUpright, 2, 0,
         pokPortrait},
        // A range past the pages there are is clipped to them, whether or
        // not they were counted again.
        {"pages to past the last", kStart, false, [&](int, int&, int& to) { to = past; }, lUpright, 1, 0,
         pokPortrait},
        {"pages 2 to past the last", kStart, false,
         [&](int, int& from, int& to) {
             from = 2;
             to = past;
         },
         lUpright, 2, 0, pokPortrait},
        {"turned, pages to past the last", kStart, false,
         [&](int, int&, int& to) {
             turn();
             to = past;
         },
         lTurned, 1, 0, pokLandscape},
        {"pages after the last", kStart, false,
         [&](int, int& from, int& to) {
             from = upright + 1;
             to = past;
         },
         lUpright, upright + 1, upright, pokPortrait},
        // A range narrowed at its end stands.
        {"turned, pages 1 to 2", kStart, false,
         [&](int, int& from, int& to) {
             turn();
             from = 1;
             to = 2;
         },
         lTurned, 1, 2, pokLandscape},
        {"turned, from page 2 on", kStart, false,
         [&](int, int& from, int& to) {
             turn();
             from = 2;
             to = INT_MAX;
         },
         lTurned, 2, 0, pokLandscape},
        // The counted last page alone is the last page: turned, the range
        // runs from it to the last page there is then.
        {"turned, the counted last page alone", kStart, true,
         [&](int, int& from, int& to) {
             turn();
             from = to = upright;
         },
         lTurned, upright, 0, pokLandscape},
        {"turned, page 2 alone", kStart, true,
         [&](int, int& from, int& to) {
             turn();
             from = to = 2;
         },
         lTurned, 2, 2, pokLandscape},
        {"turned, pages after the last", kStart, false,
         [&](int, int& from, int& to) {
             turn();
             from = turned + 1;
             to = past;
         },
         lTurned, turned + 1, turned, pokLandscape},
        {"landscape printer chosen, grid leaves its orientation", kStart, true,
         [](int, int&, int&) { ChoosePrinter(kStartTurned); }, lTurned, 1, 0, pokLandscape},
        {"landscape printer chosen, grid sets its orientation", kStart, false,
         [](int, int&, int&) { ChoosePrinter(kStartTurned); }, lUpright, 1, 0, pokPortrait},
        {"landscape printer chosen then turned, grid sets its orientation", kStart, false,
         [&](int, int&, int&) {
             ChoosePrinter(kStartTurned);
             turn();
         },
         lTurned, 1, 0, pokLandscape},
        {"the same plain printer chosen, grid sets its orientation", kStart, false,
         [](int, int&, int&) { ChoosePrinter(kStart); }, lUpright, 1, 0, pokPortrait},
        {"the same plain printer chosen, grid leaves its orientation", kStart, true,
         [](int, int&, int&) { ChoosePrinter(kStart); }, lUpright, 1, 0, pokPortrait},
        {"plain printer chosen instead of a landscape one, grid leaves its orientation", kStartTurned, true,
         [](int, int&, int&) { ChoosePrinter(kStart); }, lUpright, 1, 0, pokPortrait},
        {"Letter printer chosen, grid sets its orientation", kStart, false,
         [](int, int&, int&) { ChoosePrinter(kStartLetter); }, lLetter, 1, 0, pokPortrait},
        {"Letter printer chosen, grid leaves its orientation", kStart, true,
         [](int, int&, int&) { ChoosePrinter(kStartLetter); }, lLetter, 1, 0, pokPortrait},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QVector<TPdfPage>& ref = refs.at(c.Layout);
        const int first = c.First, last = c.Last ? c.Last : int(ref.size());
        const bool job = first <= last;
        TExStringGrid* g = Grid(rows);
        g->PrintSettings()->UseDefaultOrientation = c.Leaves;
        int given = -1;
        g->OnPrintStart = [&](TObject*, int n, int& from, int& to) {
            given = n;
            c.Handler(n, from, to);
        };
        const QVector<TPdfPage> pages = PrintOn(c.Before, g, job);
        // The handler is told the pages counted on the printer chosen before.
        EXPECT_EQ(given, pagesOf(c.Before == kStartTurned && c.Leaves ? lTurned : lUpright));
        EXPECT_EQ(Printer()->Orientation(), c.After) << "the printer's orientation after the print";
        if (!job) {
            EXPECT_TRUE(pages.isEmpty());
            continue;
        }
        // Page by page: as it came out, and its cells exactly.
        std::vector<std::string> got, want;
        for (const TPdfPage& page : pages)
            got.push_back(Describe(page) + ", label " + LabelOf(page).toStdString());
        for (int p = first; p <= last; ++p)
            want.push_back(Describe(ref[p - 1]) + ", label " + std::to_string(p) + "/" + std::to_string(last));
        EXPECT_EQ(got, want) << kLayoutNames[c.Layout] << " pages " << first << " to " << last << " expected";
        for (int p = first; p <= std::min(last, first + int(pages.size()) - 1); ++p)
            EXPECT_TRUE(CellsOn(pages[p - first]) == CellsOn(ref[p - 1]))
                << "the cells of page " << p << " are not those of " << kLayoutNames[c.Layout] << " page " << p;
        EXPECT_EQ(g->PrintNrOfPages(), last);
        if (first == 1 && last == ref.size())
            ExpectEveryCellOnce(pages, 3, rows);
    }
}

} // namespace
