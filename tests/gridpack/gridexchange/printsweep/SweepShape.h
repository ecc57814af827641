#pragma once
// The shapes the print sweep draws from a seed: a grid (its size, fixed rows
// and columns, hidden ones, widths, merges, cells of several lines or words,
// word-wrapped cells, a cell taller than the page), what of it is printed
// (all of it, a rectangle, the selection, the selected rows or columns), the
// print settings (repeated fixed rows and columns, titles, page numbers,
// margins, fit to page) and the paper it goes on, upright or turned. Every
// cell names itself: a data cell "r<row>c<col>", a fixed cell
// "h<row>c<col>", each further line or word of a cell its name and
// "p<part>", with the grid's real row and column.
#include "gridpack/stringgrid/ExGrid.h"

#include <QString>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace PrintSweep {

struct TPaper {
    const char* Name;
    double ShortMm, LongMm;
};
// A4, Letter, A5, Legal, A3, a 60 x 40 mm label, A6, B5, a roll of
// paper 2 m long and a strip narrower than most columns.
constexpr int kPaperCount = 10;
extern const TPaper kPapers[kPaperCount];
constexpr int kA4 = 0;

// What a print handler answers for a row's height or a column's width:
// the values given in turn, one a call (a value of one element answers the
// same each time).
struct THandlerSize {
    std::vector<int> Values;
    int Least() const;
    int Most() const;
};

// How FastPrint is set: off, on from the start, or turned on or off by the
// print-start handler.
enum TFast { fsOff, fsOn, fsOnByHandler, fsOffByHandler };

// A further text a data cell holds beside its name: none, the name in
// mark-up, words written right to left, letters with combining marks, one
// very long word.
enum TDecor { dcNone, dcHtml, dcRtl, dcCombining, dcLong };

enum TVariant { vPrint, vRect, vSelection, vSelectedRows, vSelectedCols };

// What a cell holds: Lines lines of Words words each (lines only in a grid
// of multi-line cells); Wrap: the cell is word-wrapped.
struct TContent {
    int Lines = 1, Words = 1;
    bool Wrap = false;
    TDecor Decor = dcNone;
    int Parts() const { return Lines * Words; }
};

// A merged cell in display columns and rows: its base cell and its span
// (over shown columns that are neighbours in the grid: no hidden column
// within it).
struct TMerge {
    int Col = 0, Row = 0, SpanX = 1, SpanY = 1;
};

// A cell's place in the grid's real rows and columns.
struct TCell {
    int Row = 0, Col = 0;
    friend auto operator<=>(const TCell&, const TCell&) = default;
};

struct TGridShape {
    std::uint64_t Seed = 0;
    // The paper, how it is turned, and how the pages are made: printed into
    // a PDF file by the program's printer (A4 only), or previewed page by
    // page onto a PDF printer of the paper at Dpi.
    int Paper = kA4;
    bool Landscape = false;
    bool ToFile = false;
    int Dpi = 300;

    int Cols = 1, Rows = 1, FixedCols = 0, FixedRows = 0;
    int FontSize = 10;
    // The fonts: the grid's fixed font, the header and footer fonts, the
    // settings' Font (the gap between rows is an eighth of its line; with
    // UseDisplayFont off it is the data cells' font and FixedFont the fixed
    // cells'); all of the family FontName.
    int FixedSize = 10, FrameSize = 10, PrintFontSize = 10;
    bool UseDisplayFont = true;
    QString FontName = QStringLiteral("Arial");
    std::set<int> HiddenCols, HiddenRows; // real indexes
    bool Multiline = false;
    bool NoAutoSize = false;
    std::map<int, int> Widths; // real column -> screen width in pixels (with NoAutoSize)
    std::map<TCell, TContent> Contents; // cells holding more than their name
    std::vector<TMerge> Merges;
    // Cells drawn to be larger than any page: a data cell, a fixed cell.
    bool TallCell = false, TallFixedCell = false, WideCell = false;

    TVariant Variant = vPrint;
    TGridRect Rect{}; // PrintRect's rectangle, display columns and rows
    TGridRect Sel{};  // the selection, display columns and rows
    bool DisjunctRows = false, DisjunctCols = false;
    std::set<int> SelRows, SelCols; // display indexes selected one by one
    bool FixedCellsAlways = false;

    bool RepeatFixedRows = false, RepeatFixedCols = false;
    TFitToPage Fit = fpNever;
    bool FitAllowed = true; // what OnFitToPage answers with fpCustom
    TPrintPosition PageNr = ppBottomRight, Title = ppNone, Date = ppNone, Time = ppNone;
    int TitleLines = 0; // 0: a one-line title in TitleText
    bool Centered = true;
    int LeftSize = 0, RightSize = 0, HeaderSize = 0, FooterSize = 0, TitleSpacing = 0;
    int ColumnSpacing = 0, RowSpacing = 0;
    TPrintBorders Borders = pbSingle;

    // Print handlers: the heights OnPrintSetRowHeight gives rows and the
    // widths OnPrintSetColumnWidth gives columns (by the index the handler
    // is called with), and the rows after which OnPrintNewPage asks for a
    // new page.
    std::map<int, THandlerSize> RowHeights, ColWidths;
    std::set<int> NewPageAfter;
    TFast Fast = fsOff;
    // A print into a file also previewed page by page on the same paper,
    // the two compared page by page.
    bool AlsoPreview = false;

    // The sizes the data cells print in, by the settings.
    int DataPt() const { return UseDisplayFont ? FontSize : PrintFontSize; }
    int FixedPt() const { return UseDisplayFont ? FixedSize : PrintFontSize + 1; }

    double PageWidthMm() const;
    double PageHeightMm() const;
    // Display columns and rows: the real indexes shown, in order.
    std::vector<int> ShownCols() const;
    std::vector<int> ShownRows() const;
    TContent ContentOf(int RealCol, int RealRow) const;
};

// Bounds of printed text sizes in millimetres, loose enough for any font
// the machine may give (measured on the fonts at hand and widened): the
// height of a line, the width of a character of a cell name, at Pt points.
// Only used to tell what may not fit on a page, never where things go.
inline double EmMm(double Pt) { return Pt * 25.4 / 72.0; }
inline double LineLoMm(double Pt) { return 0.95 * EmMm(Pt); }
inline double LineHiMm(double Pt) { return 1.45 * EmMm(Pt); }
inline double CharLoMm(double Pt) { return 0.4 * EmMm(Pt); }
inline double CharHiMm(double Pt) { return 0.75 * EmMm(Pt); }
inline double PxToMm(int Px) { return Px * 25.4 / 96.0; }
inline int MmToPx(double Mm) { return int(Mm * 96.0 / 25.4 + 0.999); }
// The characters of the widest word of a cell named at (c, r) with Parts
// parts.
int WordChars(int c, int r, int Parts);

// The shape of a seed: the same seed draws the same shape.
TGridShape DrawShape(std::uint64_t Seed);
// Shapes made by hand, on A4 upright or turned in 8 pt (an upright page
// holds some 87 lines): rows and columns that fit a page but not beside the
// fixed ones, a repeated header beside rows that fit a page with it, and
// size handlers asking for sizes no page holds. Seed 0; What says what each
// is.
struct TMadeShape {
    std::string What;
    TGridShape Shape;
};
std::vector<TMadeShape> MadeShapes();
// What the shape is, enough to make it again by hand.
std::string Describe(const TGridShape& s);
// The name of a fixed cell.
QString FixedCellText(int c, int r);
// The text of a cell named Name (CellText or FixedCellText) holding Content.
QString ContentText(const QString& Name, const TContent& Content, bool Multiline);
// The lines of that text as they print (mark-up left out).
QStringList PrintedLines(const QString& Name, const TContent& Content, bool Multiline);
// Fills and sets up a grid made with the shape's columns, rows, fixed
// columns and fixed rows.
void Build(TExStringGrid* g, const TGridShape& s);
// Gives the grid the shape's size handlers, their answers from the first.
void SetSizeHandlers(TExStringGrid* g, const TGridShape& s);

} // namespace PrintSweep
