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

// A size in 0.1 mm as the test can tell it: at least Lo, at most Hi.
struct TRange {
    double Lo = 0, Hi = 0;
};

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
        // A handler gives its row less than a line: its text runs on below
        // the row, off the paper where the row ends a page (a page that
        // then shows no data).
        bool MayRunOff = false;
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
    // Fixed cells whose names are wider than a page: cut at its edge, not
    // read.
    std::set<TCell> FixedUnread;
    // Real columns a size handler makes narrower than a cell's name: their
    // names are cut where the next column's texts begin, and a name's cut
    // further words may read as it.
    std::set<int> NameCutCols;
    // The room a page has for rows and a band for columns (0.1 mm, least
    // and most): the paper less the margins and the zones' own lines (the
    // page number's, the date's, the time's and a title's first line), by
    // the test's measure of the fonts. A title's further lines and the title
    // spacing have no part in it: they give way to rows, as the repeated
    // fixed rows and columns do; what must stand on a page is its frame's
    // own lines and the rows (columns) that fit that room.
    TRange RoomH, RoomW;
    // The printed height of each row and width of each column printed (real
    // indexes: fixed and data), and the data rows and columns in the order
    // they print.
    std::map<int, TRange> RowSize, ColSize;
    // The height a row's lines take (the gap above them and the tallest
    // cell's lines, without the eighth added to a row and the gap below).
    std::map<int, TRange> RowInk;
    // The real column of each row's tallest cell (of the columns printed),
    // where that is a data cell: -1 where a fixed one, or where a handler
    // gives the row its height.
    std::map<int, int> RowTallest;
    // The gap above and below a row's lines.
    TRange Gap;
    std::vector<int> DataRows, DataCols;
    // The rectangle's own fixed rows (columns): rows like any other, so
    // where a band's first page holds data it holds all of them over its
    // columns (the first band beside its rows).
    std::vector<int> OwnRows, OwnCols;
    // Fixed rows (columns) repeated at the top of a band's pages (at the
    // left of its bands), on its first page (the first band) too where
    // RepeatFirst. On each page they are due, from the first, as far as
    // they fit the room beside the page's first row (the band's first
    // column), which is read from the paper.
    std::vector<int> RepeatedRows, RepeatedCols;
    bool RepeatRowsFirst = false, RepeatColsFirst = false;
    // Merged cells' covered cells (real row, column): a page or band of
    // them alone shows no name.
    std::set<TCell> Covered;
    // A page may hold no data cell whatever its rows: no name fits the
    // page, a page has no room for a line, the columns show no name, or a
    // new page is asked for beside the fixed rows.
    bool EmptyPagesMayBe = false;
    // The header and the footer leave a page no room for a line of the
    // data's font (or a band none for a word): the print may refuse,
    // saying why.
    bool Crowded = false;
    // Fixed cells of several lines and the lines of them due where they
    // stand as rows of their own or as repeats due on the page (all of
    // them where their row and column fit a page).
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
};

TExpected Expect(const TGridShape& s);

// A fault the pages show: its kind (to count shapes by) and the details.
struct TFinding {
    std::string Kind, Text;
};

// The pages checked against what must be on them.
std::vector<TFinding> Check(const TGridShape& s, const TExpected& e, const QVector<KalTest::TPdfPage>& pages);

} // namespace PrintSweep
