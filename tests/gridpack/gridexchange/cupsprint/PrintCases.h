#pragma once
// Pieces the printing tests share: the cell texts they print and read back,
// choosing a printer by its name, what a print raised, and the pages that
// came out.
#include "CupsScheduler.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Printers.h"
#include "support/PdfReader.h"
#include "support/PrintedCells.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace KalTest {

// Chooses the printer of that name (a queue, or "queue/instance") as the
// program's printer; a fatal test failure and false when it is not listed.
inline bool ChoosePrinter(const QString& Name)
{
    const QStringList names = Printer()->Printers();
    const int i = int(names.indexOf(Name));
    if (i < 0) {
        [&] { FAIL() << Name.toStdString() << " is not among " << names.join(',').toStdString(); }();
        return false;
    }
    Printer()->SetPrinterIndex(i);
    return true;
}

// The message of the EPrinter a print raised; Nothing when it raised none.
inline QString RaisedBy(const std::function<void()>& Print, const QString& Nothing = QString())
{
    try {
        Print();
    } catch (const EPrinter& e) {
        return e.Message();
    }
    return Nothing;
}

// The page the program's printer lays out now is the paper's printable
// area, upright or (Landscape) turned a quarter.
inline void ExpectLaidOutOn(const TCupsPaper& Paper, bool Landscape = false)
{
    TPrinter* p = Printer();
    const int dpi = p->PixelsPerInchX();
    ASSERT_GT(dpi, 0);
    double width = (Paper.Right - Paper.Left) / 72.0 * dpi, height = (Paper.Top - Paper.Bottom) / 72.0 * dpi;
    if (Landscape)
        std::swap(width, height);
    EXPECT_NEAR(p->PageWidth(), width, 1.0) << "the printable width of " << Paper.Name.toStdString();
    EXPECT_NEAR(p->PageHeight(), height, 1.0) << "the printable height of " << Paper.Name.toStdString();
}

// A page's size in points, rounded, as "widthxheight"; Turned: the short
// side first whatever the page's orientation.
inline QString SizeOf(const TPdfPage& p, bool Turned = false)
{
    int w = qRound(p.Width), h = qRound(p.Height);
    if (Turned && w > h)
        std::swap(w, h);
    return QStringLiteral("%1x%2").arg(w).arg(h);
}

// Pages laid out landscape came out as laid out: more of them than of the
// same grid upright, every cell once, each on the paper (PaperSize, as
// SizeOf gives it upright) whichever way up, a cell's text as long along
// its line as upright (not shrunk to fit the paper upright).
inline void ExpectLandscapePages(const QVector<TPdfPage>& turned, const QVector<TPdfPage>& upright, int cols, int rows,
                                 const QString& PaperSize)
{
    EXPECT_GT(turned.size(), upright.size());
    ExpectEveryCellOnce(turned, cols, rows);
    std::set<QString> sizes;
    for (const TPdfPage& p : turned)
        sizes.insert(SizeOf(p, true));
    EXPECT_EQ(sizes, std::set<QString>{PaperSize}) << "page sizes";
    // The length of a cell's text along its line, upright and turned.
    const auto length = [](const QVector<TPdfPage>& pages, const QString& text) {
        for (const TPdfPage& p : pages)
            for (const TPdfWord& w : p.Words)
                if (w.Text == text)
                    return std::max(w.XMax - w.XMin, w.YMax - w.YMin);
        return 0.0;
    };
    const double u = length(upright, CellText(2, 7)), t = length(turned, CellText(2, 7));
    ASSERT_GT(u, 0);
    EXPECT_NEAR(t, u, u * 0.03);
}

// Rows enough for a grid of cell names to run past several pages on any
// paper the tests' queues hold, in any face the machine resolves: the
// grid printed to learn how many rows a page holds.
inline constexpr int kRowsPastSeveralPages = 400;

// The rows of the grid (fixed and data) that stand on the first Pages pages
// that came out: a grid of that many rows, printed on the same paper the
// same way up, fills exactly those pages. How many rows a page holds
// follows from the face's line height, which is the machine's: a case that
// needs a print of so many pages takes its rows from here, not from a count
// that holds for one face. 0, with a test failure, when the print ended
// within those pages (its last page need not be full).
inline int RowsOfFirstPages(const QVector<TPdfPage>& pages, int Pages)
{
    if (pages.size() <= Pages) {
        ADD_FAILURE() << "the grid took " << pages.size() << " page(s), not more than " << Pages
                      << ": too few rows to tell how many fill a page";
        return 0;
    }
    std::set<int> rows;
    for (int i = 0; i < Pages; ++i)
        for (const TPdfWord& w : pages[i].Words)
            if (const auto c = ReadCellWord(w.Text))
                rows.insert(c->Row);
    return int(rows.size());
}

// What came out of the first of the devices that printed (Files: their
// output files, removed before the print): "<size>, <n> page(s)", the
// sizes of its pages upright (SizeOf) joined by "/" when they differ;
// "nothing" when none did.
inline QString CameOut(const QStringList& Files)
{
    for (const QString& f : Files) {
        if (!QFile::exists(f))
            continue;
        const QVector<TPdfPage> pages = ReadPdfWords(f);
        QStringList sizes;
        for (const TPdfPage& p : pages)
            if (!sizes.contains(SizeOf(p, true)))
                sizes << SizeOf(p, true);
        return QStringLiteral("%1, %2 page(s)").arg(sizes.join(QLatin1Char('/'))).arg(pages.size());
    }
    return QStringLiteral("nothing");
}

// The output files of the queues' devices.
inline QStringList OutputsOf(TCupsScheduler& Sched, const QStringList& Queues)
{
    QStringList files;
    for (const QString& q : Queues)
        files << Sched.OutputFile(q);
    return files;
}

inline void RemoveFiles(const QStringList& Files)
{
    for (const QString& f : Files)
        QFile::remove(f);
}

// The witness: what lp, the print system's own command, printed of the
// portrait document on the printer, whose jobs come out of the devices of
// Outputs (CameOut's words); a test failure and "lp refused" when it did
// not take the job.
inline QString LpPrinted(TCupsScheduler& Sched, const QString& Printer, const QStringList& Outputs)
{
    RemoveFiles(Outputs);
    QString why;
    const QString queue = Sched.Lp(Printer, Sched.PortraitDocument(), {}, &why);
    EXPECT_EQ(queue, Printer) << why.toStdString();
    if (queue != Printer || !Sched.WaitIdle(Printer))
        return QStringLiteral("lp refused");
    return CameOut(Outputs);
}

// What the paper printed comes out as: CameOut's words for one page.
inline QString OnePageOf(const TCupsPaper& Paper) { return SizeOf(Paper) + QStringLiteral(", 1 page(s)"); }

} // namespace KalTest
