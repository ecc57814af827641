#pragma once
// What must be on paper when a sweep shape is printed, and the pages that
// came out checked against it. Only what the print asks for is worked out
// here (which data cells, fixed cells and page labels there must be), never
// where the page engine puts them.
#include "SweepShape.h"

#include "support/PdfReader.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace PrintSweep {

struct TExpected {
    struct TData {
        int Parts = 1; // its first line and Parts - 1 further lines or words
        int Words = 1; // words a line (parts run line by line)
        // The lines and the words of each line that must come out: all of
        // them unless the cell is larger than a whole page's room (then
        // those that lie within it), or a handler gave its row or column
        // less than its text (then its first word). A word-wrapped cell
        // larger than the room need only show its first word.
        int LinesDue = 1, WordsDue = 1;
        bool Wrapped = false;
        // Its name must come out: not where its first word is wider than a
        // page's room, nor a mark-up cell a handler shrank.
        bool FirstDue = true;
        bool Due(int Part) const
        {
            if (!FirstDue)
                return false;
            if (Wrapped)
                return Part == 0 || (LinesDue >= Parts && WordsDue >= 1);
            return Part / Words < LinesDue && Part % Words < WordsDue;
        }
    };
    // The data cells of the rectangle in the rows and columns printed
    // (merged cells by their base cell), each to come out exactly once.
    std::map<TCell, TData> Data;
    // Data cells whose names must not come out, and why.
    std::map<TCell, std::string> NotAsked;
    // Fixed cells that may come out (at most once a page), and those of
    // them that must come out at least once.
    std::set<TCell> FixedAllowed, FixedShown;
    // Real columns a size handler makes narrower than a cell's name: their
    // names are cut where the next column's texts begin, and a name's cut
    // further words may read as it.
    std::set<int> NameCutCols;
    // Fixed rows on the first page of each column band and on its other
    // pages; fixed columns on the pages of the first band and of the others
    // (none of them while Crowded). A band's first page holds the fixed rows
    // of the rectangle, and the repeated ones only when the rectangle starts
    // below the fixed rows; the first band holds the fixed columns of the
    // rectangle, and the repeated ones only when the rectangle starts right
    // of the first column after them.
    std::vector<int> RowsFirstPage, RowsOtherPages, ColsFirstBand, ColsOtherBands;
    // Data rows (columns) that may not fit under the repeated fixed rows
    // (beside the repeated fixed columns): a page holding one may go without
    // the repeated ones, which then need not come out at all (real indexes).
    std::set<int> RowsCrowdingFixed, ColsCrowdingFixed;
    // A page may rightly hold no data cell: a row or column printed has its
    // data cells all covered by merged cells based outside the print, or a
    // merged cell leaves the rows of a page empty in a band of the columns
    // it covers.
    bool EmptyPagesMayBe = false;
    // The rectangle's own fixed rows (columns) may leave no room for a data
    // row (column) beside them: they may stand alone on the pages of a band
    // before its first data row (on bands before the first data column),
    // never after.
    bool OwnFixedMayStandAlone = false;
    // The header, the footer and the repeated fixed rows or columns may
    // leave a page no room for a row: the print may refuse, saying why.
    bool Crowded = false;
    // Fixed cells of several lines and the lines of them due where they
    // stand (their rows fitting a page, all of them).
    std::map<TCell, std::pair<int, int>> FixedParts; // cell -> parts, lines due
    // Pairs of data rows (real indexes) that OnPrintNewPage puts apart:
    // the second on a later page of the band than the first.
    // Triples of data rows printed one after the other: a new page before
    // the middle one or after it (the handler names a row either way).
    struct TBreak {
        int Before, At, After;
    };
    std::vector<TBreak> Breaks;
    // The page number label fits the paper's width (else it cannot be read
    // back, nor the bands told apart by it).
    bool LabelFits = true;
    // FastPrint on at some point: a page number may come without the total.
    bool TotalMayLack = false;
    // The room of a whole page and the printed height of the tallest data
    // row, in 0.1 mm (least and most), for the report.
    double RoomLo = 0, RoomHi = 0;
};

TExpected Expect(const TGridShape& s);

// A fault the pages show: its kind (to count shapes by) and the details.
struct TFinding {
    std::string Kind, Text;
};

// The pages checked against what must be on them.
std::vector<TFinding> Check(const TGridShape& s, const TExpected& e, const QVector<KalTest::TPdfPage>& pages);

} // namespace PrintSweep
