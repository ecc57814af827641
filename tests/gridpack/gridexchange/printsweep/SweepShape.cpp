// Draws the sweep's shapes from their seeds, describes them and builds their
// grids.
#include "SweepShape.h"

#include "support/PrintedCells.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <memory>
#include <sstream>

namespace PrintSweep {

// Portrait sides in millimetres, the short one first: PageWidthMm and PageHeightMm swap them for
// landscape. The order is part of what a seed means, as DrawShape draws indexes 0 to 5 often and
// those from 6 on seldom, so a paper moved or put in between changes the shapes of existing seeds.
const TPaper kPapers[kPaperCount] = {
    {"A4", 210, 297},          {"Letter", 215.9, 279.4}, {"A5", 148, 210}, {"Legal", 215.9, 355.6},
    {"A3", 297, 420},          {"60 x 40 mm", 40, 60},   {"A6", 105, 148}, {"B5", 176, 250},
    {"80 mm x 2 m roll", 80, 2000}, {"12 x 120 mm strip", 12, 120},
};

// Both ends answer 0 for a size without values, which a caller cannot tell from a handler that
// really gives 0.
int THandlerSize::Least() const { return Values.empty() ? 0 : *std::min_element(Values.begin(), Values.end()); }
int THandlerSize::Most() const { return Values.empty() ? 0 : *std::max_element(Values.begin(), Values.end()); }

double TGridShape::PageWidthMm() const { return Landscape ? kPapers[Paper].LongMm : kPapers[Paper].ShortMm; }
double TGridShape::PageHeightMm() const { return Landscape ? kPapers[Paper].ShortMm : kPapers[Paper].LongMm; }

// Maps display indexes to real ones: the position in the result is the display index, the value
// the real one. Of 5 columns with column 2 hidden it gives 0, 1, 3, 4, so display column 2 is real
// column 3.
std::vector<int> TGridShape::ShownCols() const
{
    std::vector<int> v;
    for (int c = 0; c < Cols; ++c)
        if (!HiddenCols.count(c))
            v.push_back(c);
    return v;
}

// The same mapping for rows. DrawShape never hides all data rows, so a drawn shape has at least
// one entry here at or beyond FixedRows.
std::vector<int> TGridShape::ShownRows() const
{
    std::vector<int> v;
    for (int r = 0; r < Rows; ++r)
        if (!HiddenRows.count(r))
            v.push_back(r);
    return v;
}

// Takes the column first, while the map's key holds the row first. A cell without an entry gets a
// default TContent, as DrawShape's loop over the cells stores only those that differ from a plain
// one.
TContent TGridShape::ContentOf(int RealCol, int RealRow) const
{
    const auto it = Contents.find(TCell{RealRow, RealCol});
    return it == Contents.end() ? TContent() : it->second;
}

// Length of the longest word NamedLines makes for the cell: the name, a "p" and the digits of the
// last part's number. A name of 4 characters in 12 parts ends with "p11", so 4 + 1 + 2 = 7.
int WordChars(int c, int r, int Parts)
{
    const int name = int(KalTest::CellText(c, r).size());
    return Parts > 1 ? name + 1 + int(QString::number(Parts - 1).size()) : name;
}

namespace {

// The seed's numbers: mt19937_64 gives the same sequence everywhere, and
// the ranges are cut from it here rather than by a library distribution.
class TRng {
public:
    // The multiplier is odd, so modulo 2^64 different seeds stay different after the mixing, and
    // neighbouring seeds do not hand the generator neighbouring numbers. Changing either constant
    // changes every shape a seed stands for.
    explicit TRng(std::uint64_t Seed) : FGen(Seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // Both ends are included: Int(1, 8) is 1 plus a remainder of 0 to 7. Where Hi is not above Lo
    // it answers Lo without taking a number from the generator, so the draws after it depend on
    // that too. Hi - Lo + 1 must fit an int.
    int Int(int Lo, int Hi) { return Hi <= Lo ? Lo : Lo + int(FGen() % std::uint64_t(Hi - Lo + 1)); }
    // Takes one number each time: Chance(30) holds for 0 to 29 of 0 to 99.
    bool Chance(int Percent) { return Int(0, 99) < Percent; }
    // A value listed more than once is drawn more often: with 300 twice among six resolutions it
    // comes up two times in six. The list must not be empty.
    template <class T>
    T Of(std::initializer_list<T> v)
    {
        return *(v.begin() + Int(0, int(v.size()) - 1));
    }
    // Count distinct values of [Lo, Hi] (all of them when there are fewer).
    std::set<int> Some(int Lo, int Hi, int Count)
    {
        std::set<int> s;
        // Without this cap the loop below would never end when more values are asked for than the
        // range holds. An empty range (Hi one below Lo) brings Count to 0 and gives an empty set.
        Count = std::min(Count, Hi - Lo + 1);
        while (int(s.size()) < Count)
            s.insert(Int(Lo, Hi));
        return s;
    }

private:
    std::mt19937_64 FGen;
};

// Lines a cell needs to be taller than the page whatever the font gives.
int TallLines(const TGridShape& s)
{
    // One and a half page heights divided by the least height of a line, so that a larger real
    // line only makes the cell taller. On 297 mm with lines of at least 3 mm: 445.5 / 3 = 148.5,
    // rounded up to 149, plus 2 is 151. The cap of 2500 bounds the text on the 2 m roll.
    return std::min(2500, int(std::ceil(1.5 * s.PageHeightMm() / LineLoMm(s.DataPt()))) + 2);
}

// The widest line of a cell (its first word when word-wrapped under
// NoAutoSize), in millimetres at most.
double LineWidthHiMm(const TGridShape& s, int c, int r, const TContent& k)
{
    // Words of one line stand side by side and add up, while a wrapped cell can break between
    // them, so there one word is enough. Each word is taken as long as the cell's longest, plus a
    // space. The 72 characters cover the 70 letters of DecorText's long word and the space before
    // it.
    const int words = k.Wrap && s.NoAutoSize ? 1 : k.Words;
    return words * (WordChars(c, r, k.Parts()) + 1) * CharHiMm(r < s.FixedRows || c < s.FixedCols ? s.FixedPt() : s.DataPt()) + (k.Decor == dcLong ? 72 * CharHiMm(s.DataPt()) : 0);
}

const char* PaperName(int p) { return kPapers[p].Name; }

const char* FitName(TFitToPage f)
{
    // Indexed by the enum's value, so the names must stand in the order of TFitToPage.
    static const char* const n[] = {"fpNever", "fpGrow", "fpShrink", "fpAlways", "fpCustom"};
    return n[f];
}

const char* PosName(TPrintPosition p)
{
    // Indexed by the enum's value as well. DrawShape counts on the same order: 1 to 3 at the top,
    // 4 to 6 at the bottom.
    static const char* const n[] = {"none", "top-left", "top-right", "top-centre", "bottom-left", "bottom-right",
                                    "bottom-centre"};
    return n[p];
}

std::string SetText(const std::set<int>& s)
{
    // The text is longer than its opening brace only once a value is in it, so the comma comes
    // between values alone and an empty set gives "{}".
    std::string t = "{";
    for (int v : s)
        t += (t.size() > 1 ? "," : "") + std::to_string(v);
    return t + "}";
}

std::string RectText(const TGridRect& r)
{
    return "cols " + std::to_string(r.Left) + "-" + std::to_string(r.Right) + " rows " + std::to_string(r.Top) + "-" +
           std::to_string(r.Bottom);
}

} // namespace

// One generator feeds all choices in turn, so a seed gives its shape only while the draws keep
// their number and order: a draw added, dropped or moved changes what follows it. Some draws are
// skipped by a condition, which shifts the later ones too. The steps build on each other: paper
// and fonts come before cells sized against the page, cells before the screen widths, hidden rows
// and columns before merges and selections.
TGridShape DrawShape(std::uint64_t Seed)
{
    TRng rng(Seed);
    TGridShape s;
    s.Seed = Seed;
    // 30 in 100 shapes are A4 at once. Of the other 70, four fifths come from the first six papers
    // and one fifth, 14 in 100 of all, from the unusual ones after them.
    s.Paper = rng.Chance(30) ? kA4 : rng.Chance(80) ? rng.Int(0, 5) : rng.Int(6, kPaperCount - 1);
    s.Landscape = rng.Chance(50);
    s.ToFile = s.Paper == kA4 && rng.Chance(60);
    s.Dpi = rng.Chance(4) ? 1200 : rng.Of({72, 96, 150, 300, 300, 600});
    s.AlsoPreview = s.ToFile && rng.Chance(30);

    // Now and then a grid of hundreds of columns or thousands of rows.
    const int big = rng.Int(0, 199);
    s.Cols = rng.Chance(12) ? rng.Int(9, 16) : rng.Int(1, 8);
    s.Rows = rng.Chance(12) ? rng.Int(31, 80) : rng.Int(1, 30);
    // Each of the two large kinds comes once in 200 shapes and replaces the size just drawn. That
    // size is drawn either way, so the generator stands at a known place here.
    if (big == 0) {
        s.Cols = rng.Int(150, 600);
        s.Rows = rng.Int(1, 4);
    } else if (big == 1) {
        s.Cols = rng.Int(1, 4);
        s.Rows = rng.Int(1000, 3000);
    }
    // At most one less than there are columns, so at least one data column remains: a grid of one
    // column has no fixed one. The draws of data cells, rectangles and selections below count on
    // it, and on the same for rows.
    s.FixedCols = rng.Int(0, std::min(2, s.Cols - 1));
    s.FixedRows = rng.Int(0, std::min(2, s.Rows - 1));
    // Print fonts from 1 to 72 points now and then.
    const auto size = [&]() {
        return rng.Chance(10) ? rng.Of({1, 2, 3, 5, 6, 18, 24, 36, 48, 72}) : rng.Of({7, 8, 10, 10, 10, 12, 14});
    };
    s.FontSize = size();
    s.FixedSize = rng.Chance(70) ? 10 : size();
    s.FrameSize = rng.Chance(70) ? 10 : size();
    s.PrintFontSize = rng.Chance(50) ? s.FontSize : size();
    s.UseDisplayFont = rng.Chance(75);
    s.FontName = rng.Chance(80) ? QStringLiteral("Arial") : QStringLiteral("Tahoma");
    if (big <= 1) // many cells in fonts of every size: pages beyond counting
        s.FontSize = s.FixedSize = s.FrameSize = s.PrintFontSize = 8;
    const int dataCols = s.Cols - s.FixedCols, dataRows = s.Rows - s.FixedRows;
    // Hides at most one less than the data columns, so one stays to be shown. Fixed columns are
    // never hidden, which keeps their display and real indexes equal: that is why FixedCols can
    // bound display indexes further down.
    if (dataCols >= 2 && rng.Chance(25))
        s.HiddenCols = rng.Some(s.FixedCols, s.Cols - 1, rng.Int(1, std::min(2, dataCols - 1)));
    if (dataRows >= 2 && rng.Chance(25))
        s.HiddenRows = rng.Some(s.FixedRows, s.Rows - 1, rng.Int(1, std::min(4, dataRows - 1)));
    s.Multiline = rng.Chance(40);
    s.NoAutoSize = rng.Chance(30);

    // Cells of several lines or words; word-wrapped ones wrap only within
    // the screen widths of NoAutoSize.
    for (int r = s.FixedRows; r < s.Rows; ++r)
        for (int c = s.FixedCols; c < s.Cols; ++c) {
            // Lines and words may be drawn together, as 3 lines of 2 words. Several words on an
            // unwrapped line come only without NoAutoSize, wrapped words only with it.
            TContent k;
            if (s.Multiline && rng.Chance(12))
                k.Lines = rng.Int(2, 4);
            if (!s.NoAutoSize && rng.Chance(10))
                k.Words = rng.Int(2, 5);
            if (s.NoAutoSize && rng.Chance(12)) {
                k.Wrap = true;
                k.Words = rng.Int(3, 10);
            }
            // Decoration goes only to cells of one unwrapped word, because ContentText and
            // PrintedLines leave Lines and Words aside once a cell is decorated.
            if (k.Parts() == 1 && !k.Wrap && rng.Chance(6))
                k.Decor = rng.Of({dcHtml, dcRtl, dcCombining, dcLong});
            if (k.Parts() > 1 || k.Wrap || k.Decor != dcNone)
                s.Contents[TCell{r, c}] = k;
        }
    // Gives real indexes, as Contents is keyed by them, but chooses among shown cells only, so
    // that a special cell can reach the paper. Both lists hold at least one entry thanks to the
    // limits on fixed and hidden rows and columns.
    const auto someDataCell = [&]() {
        const std::vector<int> cols = s.ShownCols(), rows = s.ShownRows();
        std::vector<int> dc, dr;
        for (int c : cols)
            if (c >= s.FixedCols)
                dc.push_back(c);
        for (int r : rows)
            if (r >= s.FixedRows)
                dr.push_back(r);
        // Values in braces are worked out from left to right, so the row is drawn before the
        // column whatever the compiler. With a plain function call that order would be open and a
        // seed could differ between builds.
        return TCell{dr[size_t(rng.Int(0, int(dr.size()) - 1))], dc[size_t(rng.Int(0, int(dc.size()) - 1))]};
    };
    // A cell taller than the page: many lines, or many words wrapped in a
    // narrow column.
    if (s.Multiline && rng.Chance(20)) {
        s.TallCell = true;
        s.Contents[someDataCell()] = TContent{TallLines(s), 1, false};
    } else if (s.NoAutoSize && rng.Chance(12)) {
        // At two words a line, 2 * TallLines words still stack to TallLines lines: 302 words make
        // 151 lines. The width step below knows such a cell again by this word count.
        s.TallCell = true;
        // Even two words a line need more lines than a page holds.
        s.Contents[someDataCell()] = TContent{1, 2 * TallLines(s), true};
    }
    if (s.Multiline && s.FixedRows > 0 && rng.Chance(8)) {
        s.TallFixedCell = true;
        s.Contents[TCell{rng.Int(0, s.FixedRows - 1), rng.Int(0, s.Cols - 1)}] = TContent{TallLines(s), 1, false, dcNone};
    }
    // Cells nearly as tall as a page, beside fixed rows of some height: a
    // row that fits a page's room must never be cut, only moved to the
    // next page.
    if (s.Multiline && rng.Chance(15)) {
        // Divides by the greatest height of a line, so the count errs on the low side: 297 mm at 4
        // mm gives 74 lines, and the data cell then gets 40 to 74 of them. The least of 2 keeps
        // the cell multi-line on small paper.
        const int pageLines = int(s.PageHeightMm() / LineHiMm(s.DataPt()));
        // The right side of an assignment is evaluated before the left, so the number of lines is
        // drawn first and the cell after it. Splitting the statement the other way round would
        // change the shape.
        s.Contents[someDataCell()] = TContent{std::max(2, pageLines * rng.Int(55, 100) / 100), 1, false, dcNone};
        if (s.FixedRows > 0 && rng.Chance(60))
            s.Contents[TCell{rng.Int(0, s.FixedRows - 1), rng.Int(0, s.Cols - 1)}] =
                TContent{std::max(2, pageLines * rng.Int(10, 90) / 100), 1, false, dcNone};
    }
    // A fixed column and a data column each narrower than a page, together
    // wider.
    if (!s.NoAutoSize && s.FixedCols > 0 && rng.Chance(8)) {
        // A generous width for one word: the row number is one past the last, and 99 parts allow
        // for a suffix of two digits.
        const double word = (WordChars(0, s.Rows, 99) + 1) * CharHiMm(s.DataPt());
        const int pageWords = std::max(2, int(s.PageWidthMm() / word));
        // Each cell alone stays below the page's words by this estimate. With 20 words a page the
        // fixed cell gets 6 to 14 and the data cell 8 to 17, so the largest pair makes 31.
        s.Contents[TCell{rng.Int(0, s.Rows - 1), rng.Int(0, s.FixedCols - 1)}] =
            TContent{1, std::max(1, pageWords * rng.Int(30, 70) / 100), false, dcNone};
        s.Contents[someDataCell()] = TContent{1, std::max(1, pageWords * rng.Int(40, 85) / 100), false, dcNone};
    }
    // A cell of one line wider than the page.
    if (!s.NoAutoSize && rng.Chance(6)) {
        s.WideCell = true;
        const TCell w = someDataCell();
        // Uses the least width of a character, so the line is too wide even in the narrowest case.
        // On 210 mm with words of at least 10 mm: 273 / 10 gives 27, plus 2 is 29 words or 290 mm.
        const int words = int(1.3 * s.PageWidthMm() / ((WordChars(w.Col, w.Row, 99) + 1) * CharLoMm(s.DataPt()))) + 2;
        s.Contents[w] = TContent{1, words, false};
    }

    // Screen widths under NoAutoSize: at least the widest line (a wrapped
    // cell's widest word) of the column, sometimes wider than the page.
    if (s.NoAutoSize)
        for (int c = 0; c < s.Cols; ++c) {
            // Goes through hidden and fixed rows too, and adds up no lines, only takes the widest.
            // The 3 mm added below leave some room beside the text.
            double need = 0;
            for (int r = 0; r < s.Rows; ++r)
                need = std::max(need, LineWidthHiMm(s, c, r, s.ContentOf(c, r)));
            int px = std::max(MmToPx(need + 3), rng.Int(40, 250));
            // From 1.2 to 1.6 times the paper's width, on 210 mm thus 252 to 336 mm.
            if (rng.Chance(10))
                px = MmToPx(s.PageWidthMm() * (1.2 + rng.Int(0, 4) / 10.0));
            bool tallWrap = false;
            for (const auto& [cell, k] : s.Contents)
                tallWrap = tallWrap || (cell.Col == c && k.Wrap && k.Words >= 2 * TallLines(s));
            // Must come last, as it overrides the random and the page-wide widths: in a wide
            // column the words would stand side by side and the cell would no longer be taller
            // than the page.
            if (tallWrap)
                px = MmToPx(need + 3); // narrow, so that the words stack up
            s.Widths[c] = px;
        }

    // Merged cells among the shown data cells of one word, apart from each
    // other.
    const int shownCols = int(s.ShownCols().size()), shownRows = int(s.ShownRows().size());
    // Merges are placed in display indexes, over shown cells only. At most 12 tries are made,
    // since a try can fail for several reasons, and a shape may end with fewer merges than wanted
    // or none.
    if (rng.Chance(25) && shownCols - s.FixedCols >= 1 && shownRows - s.FixedRows >= 1) {
        std::set<std::pair<int, int>> used;
        const int want = rng.Int(1, 3);
        for (int tries = 0; tries < 12 && int(s.Merges.size()) < want; ++tries) {
            TMerge m;
            m.Col = rng.Int(s.FixedCols, shownCols - 1);
            m.Row = rng.Int(s.FixedRows, shownRows - 1);
            // Cut at the last shown column, so that no merge reaches out of the grid. What is left
            // as a single cell is dropped below.
            m.SpanX = std::min(rng.Int(1, 3), shownCols - m.Col);
            m.SpanY = std::min(rng.Int(1, 3), shownRows - m.Row);
            if (m.SpanX * m.SpanY < 2)
                continue;
            // The grid keeps a merge at its real columns: a merge whose
            // shown columns are not neighbours in the grid is no merge one
            // can make.
            const std::vector<int> shown = s.ShownCols();
            // With real column 3 hidden the shown ones are 0, 1, 2, 4. A merge of two from display
            // column 2 would span real 2 to 4, a distance of 2 instead of 1, and is left out.
            if (shown[size_t(m.Col + m.SpanX - 1)] - shown[size_t(m.Col)] != m.SpanX - 1)
                continue;
            bool free = true;
            for (int c = m.Col; c < m.Col + m.SpanX; ++c)
                for (int r = m.Row; r < m.Row + m.SpanY; ++r) {
                    const TContent k = s.ContentOf(s.ShownCols()[size_t(c)], s.ShownRows()[size_t(r)]);
                    // One cell already merged, or with more than a plain name, rules out the whole
                    // merge. This keeps merges from overlapping and special cells from being
                    // covered.
                    free = free && !used.count({c, r}) && k.Parts() == 1 && !k.Wrap && k.Decor == dcNone;
                }
            if (!free)
                continue;
            for (int c = m.Col; c < m.Col + m.SpanX; ++c)
                for (int r = m.Row; r < m.Row + m.SpanY; ++r)
                    used.insert({c, r});
            s.Merges.push_back(m);
        }
    }

    // What is printed.
    const int v = rng.Int(0, 99);
    // Print gets 40 of 100 shapes, each of the other four ways 15. The rectangle and the selection
    // below are drawn for all of them, so the variant does not shift their numbers.
    s.Variant = v < 40 ? vPrint : v < 55 ? vRect : v < 70 ? vSelection : v < 85 ? vSelectedRows : vSelectedCols;
    s.Rect.Left = rng.Int(0, shownCols - 1);
    // The rectangle may begin among the fixed columns but reaches at least the first data column,
    // so it holds some data. Rows follow the same rule.
    s.Rect.Right = rng.Int(std::max(s.Rect.Left, s.FixedCols), shownCols - 1);
    s.Rect.Top = rng.Int(0, shownRows - 1);
    s.Rect.Bottom = rng.Int(std::max(s.Rect.Top, s.FixedRows), shownRows - 1);
    // Unlike the rectangle, the selection starts at the first data cell and holds no fixed ones.
    s.Sel.Left = rng.Int(s.FixedCols, shownCols - 1);
    s.Sel.Right = rng.Int(s.Sel.Left, shownCols - 1);
    s.Sel.Top = rng.Int(s.FixedRows, shownRows - 1);
    s.Sel.Bottom = rng.Int(s.Sel.Top, shownRows - 1);
    if (s.Variant == vSelectedRows || s.Variant == vSelectedCols) {
        s.DisjunctRows = rng.Chance(30);
        // Disjunct rows and disjunct columns exclude each other, and the second chance is not even
        // drawn where the first held.
        s.DisjunctCols = !s.DisjunctRows && rng.Chance(40);
        if (s.DisjunctRows)
            s.SelRows = rng.Some(s.FixedRows, shownRows - 1, rng.Int(1, 6));
        if (s.DisjunctCols)
            s.SelCols = rng.Some(s.FixedCols, shownCols - 1, rng.Int(1, 4));
        s.FixedCellsAlways = rng.Chance(50);
    }

    // The settings.
    s.RepeatFixedRows = s.TallFixedCell || rng.Chance(50);
    s.RepeatFixedCols = rng.Chance(50);
    const int f = rng.Int(0, 99);
    s.Fit = f < 40 ? fpNever : f < 55 ? fpGrow : f < 75 ? fpShrink : f < 90 ? fpAlways : fpCustom;
    s.FitAllowed = rng.Chance(70);
    // The title, date and time on the other edge than the page number: on a
    // narrow page texts of one edge may run into each other, and the label
    // must stay readable.
    s.PageNr = TPrintPosition(rng.Int(1, 6));
    // A page number at top-right (2) gives 3, so the title gets 4 to 6 at the bottom. One at the
    // bottom gives 0 and the title 1 to 3. Title, date and time may still meet each other.
    const int otherEdge = s.PageNr <= ppTopCenter ? 3 : 0;
    if (rng.Chance(50)) {
        s.Title = TPrintPosition(otherEdge + rng.Int(1, 3));
        if (rng.Chance(5))
            s.TitleLines = int(1.5 * s.PageHeightMm() / LineLoMm(10)) + 2; // more than a page of title
        else if (rng.Chance(40))
            s.TitleLines = rng.Int(2, 5);
    }
    if (rng.Chance(15))
        s.Date = TPrintPosition(otherEdge + rng.Int(1, 3));
    if (rng.Chance(15))
        s.Time = TPrintPosition(otherEdge + rng.Int(1, 3));
    s.Centered = rng.Chance(60);
    // The paper in tenths of a millimetre, 2100 by 2970 for A4 portrait. Side margins then go up
    // to 175 and the header and footer up to 212.
    const int w10 = int(s.PageWidthMm() * 10), h10 = int(s.PageHeightMm() * 10);
    s.LeftSize = rng.Int(0, w10 / 12);
    s.RightSize = rng.Int(0, w10 / 12);
    s.HeaderSize = rng.Int(0, h10 / 14);
    s.FooterSize = rng.Int(0, h10 / 14);
    // Now and then margins up to the page.
    if (rng.Chance(5)) {
        // The second margin is drawn from what the first leaves, so the two may use up the whole
        // paper but never more: after 1500 of 2100 the right one is at most 600.
        s.LeftSize = rng.Int(0, w10);
        s.RightSize = rng.Int(0, w10 - s.LeftSize);
    }
    if (rng.Chance(5)) {
        s.HeaderSize = rng.Int(0, h10);
        s.FooterSize = rng.Int(0, h10 - s.HeaderSize);
    }
    s.TitleSpacing = rng.Int(0, 60);
    s.ColumnSpacing = rng.Int(0, 40);
    s.RowSpacing = rng.Int(0, 40);
    s.Borders = TPrintBorders(rng.Int(0, 8));

    // The handlers: sizes of nothing, of one unit, of the page, beyond it,
    // the largest a layout might add up, negative ones, and ones that
    // differ from call to call.
    const int page10 = std::max(w10, h10);
    // Each case must give at least one value, because SetSizeHandlers takes a remainder by their
    // number. Several values are answered in turn, call by call. The default stands for 8 and 9,
    // so ordinary sizes come twice as often as each other case.
    const auto handlerSize = [&](int pageSide) {
        THandlerSize h;
        switch (rng.Int(0, 9)) {
        case 0: h.Values = {0}; break;
        case 1: h.Values = {1}; break;
        case 2: h.Values = {pageSide}; break;
        case 3: h.Values = {pageSide * rng.Int(2, 5)}; break;
        case 4: h.Values = {rng.Of({1073741823, 2000000000, 2147483647})}; break;
        case 5: h.Values = {rng.Of({-1, -50, -2000000000})}; break;
        case 6: h.Values = {rng.Int(20, 400), rng.Int(20, 400), pageSide * 2}; break;
        case 7: h.Values = {rng.Int(0, 30), rng.Int(200, 800)}; break;
        default: h.Values = {rng.Int(60, 900)}; break;
        }
        return h;
    };
    (void)page10;
    // The handlers' keys are display indexes, fixed rows and columns included, so they count the
    // shown ones and not the grid's.
    const int shownRowsAll = int(s.ShownRows().size()), shownColsAll = int(s.ShownCols().size());
    if (rng.Chance(12))
        for (int r : rng.Some(0, shownRowsAll - 1, rng.Int(1, 3)))
            s.RowHeights[r] = handlerSize(h10);
    if (rng.Chance(10))
        for (int c : rng.Some(0, shownColsAll - 1, rng.Int(1, 2)))
            s.ColWidths[c] = handlerSize(w10);
    if (rng.Chance(12))
        s.NewPageAfter = rng.Some(0, shownRowsAll - 1, rng.Int(1, 4));
    const int fast = rng.Int(0, 99);
    s.Fast = fast < 80 ? fsOff : fast < 90 ? fsOn : fast < 95 ? fsOnByHandler : fsOffByHandler;
    return s;
}

// Shapes made by hand, without the generator: a table of cases is turned into shapes, and what a
// case does not name keeps TGridShape's defaults. They stay the same when DrawShape's draws
// change.
std::vector<TMadeShape> MadeShapes()
{
    // The fields from Repeat on have defaults, so a table row may stop early. The rows are filled
    // by position, so a new field belongs at the end.
    struct TCase {
        const char* What;
        int Cols, Rows, FixedCols, FixedRows;
        std::map<TCell, TContent> Contents;
        bool Repeat = false;
        std::map<int, THandlerSize> RowHeights = {}, ColWidths = {};
        bool Landscape = false;
    };
    const auto lines = [](int n) { return TContent{n, 1, false, dcNone}; };
    const auto words = [](int n) { return TContent{1, n, false, dcNone}; };
    // Cells are keyed by row, then column: the fixed cell is row 0 and the data cell row 1 of a
    // single column. colBeside puts its two in row 0, columns 0 and 1.
    const auto rowOver = [&](int Fixed, int Data) {
        return std::map<TCell, TContent>{{{0, 0}, lines(Fixed)}, {{1, 0}, lines(Data)}};
    };
    const auto colBeside = [&](int Fixed, int Data) {
        return std::map<TCell, TContent>{{{0, 0}, words(Fixed)}, {{0, 1}, words(Data)}};
    };
    std::vector<TCase> cases = {
        {"an own fixed row of 10 lines over a data row of 80", 1, 2, 0, 1, rowOver(10, 80)},
        {"an own fixed row of 10 lines over a data row of 70", 1, 2, 0, 1, rowOver(10, 70)},
        {"an own fixed row of 70 lines over a data row of 70", 1, 2, 0, 1, rowOver(70, 70)},
        {"a repeated fixed row of 70 lines over a data row of 70", 1, 2, 0, 1, rowOver(70, 70), true},
        {"an own fixed row of 80 lines over a data row of 80", 1, 2, 0, 1, rowOver(80, 80)},
        {"a repeated fixed row of 80 lines over a data row of 80", 1, 2, 0, 1, rowOver(80, 80), true},
        {"an own fixed row of 40 lines over a data row of 50", 1, 2, 0, 1, rowOver(40, 50)},
        {"an own fixed row of 25 lines over a data row of 45, landscape", 1, 2, 0, 1, rowOver(25, 45), false, {}, {}, true},
        {"a repeated fixed row of 45 lines over a data row of 45, landscape", 1, 2, 0, 1, rowOver(45, 45), true, {}, {}, true},
        {"an own fixed column of 8 words beside a data column of 11", 2, 1, 1, 0, colBeside(8, 11)},
        {"an own fixed column of 14 words beside a data column of 18", 2, 1, 1, 0, colBeside(14, 18)},
        {"a repeated fixed column of 14 words beside a data column of 18", 2, 1, 1, 0, colBeside(14, 18), true},
        {"rows 1 and 3 of 2,000,000,000 units", 1, 5, 0, 0, {}, false, {{1, {{2000000000}}}, {3, {{2000000000}}}}},
        {"rows 1 to 3 of 1,073,741,823 units", 1, 5, 0, 0, {}, false,
         {{1, {{1073741823}}}, {2, {{1073741823}}}, {3, {{1073741823}}}}},
        {"rows of a negative height", 6, 6, 0, 0, {}, false,
         {{0, {{-40}}}, {1, {{-40}}}, {2, {{-40}}}, {3, {{-40}}}, {4, {{-40}}}, {5, {{-40}}}}},
        {"a column of 1,073,741,823 units", 3, 5, 0, 0, {}, false, {}, {{1, {{1073741823}}}}},
        {"a column of -2,000,000,000 units", 3, 5, 0, 0, {}, false, {}, {{1, {{-2000000000}}}}},
    };
    // A repeated header row over a row of one line and one of N lines: the
    // two data rows do not fit one page from 82 lines on, and the N lines
    // of the second fit its page with the header up to 90 (a page holds
    // some 93 lines of text), though its eighth added does not.
    for (int n : {78, 80, 82, 84, 86, 88, 90})
        cases.push_back({nullptr, 1, 3, 0, 1, {{{2, 0}, lines(n)}}, true});
    std::vector<TMadeShape> out;
    for (const TCase& c : cases) {
        TGridShape s;
        s.Cols = c.Cols;
        s.Rows = c.Rows;
        s.FixedCols = c.FixedCols;
        s.FixedRows = c.FixedRows;
        s.Landscape = c.Landscape;
        // Without this ContentText would join the lines of a cell into one, and the rows would
        // lose their height.
        s.Multiline = true;
        // The line counts in the table are meant for 8 points. Another size changes how many lines
        // a page holds, and with it which of the cases fit one page.
        s.FontSize = s.FixedSize = s.PrintFontSize = 8;
        s.Contents = c.Contents;
        s.RepeatFixedRows = s.RepeatFixedCols = c.Repeat;
        s.RowHeights = c.RowHeights;
        s.ColWidths = c.ColWidths;
        // All data cells, as left, top, right, bottom: one column and three rows with one fixed
        // row give 0, 1, 0, 2.
        s.Sel = TGridRect{c.FixedCols, c.FixedRows, c.Cols - 1, c.Rows - 1};
        // A case without a name is described by the lines of its first cell, so it must have at
        // least one entry in Contents.
        const std::string what =
            c.What ? c.What
                   : "a repeated header over a row of one line and one of " +
                         std::to_string(c.Contents.begin()->second.Lines) + " lines";
        out.push_back({what, s});
    }
    return out;
}

// Tells a shape in full for a failure message or a log. Real and display indexes are both used, so
// each part says which it means: cells, hidden rows and screen widths are real, rectangles and
// selections display ones.
std::string Describe(const TGridShape& s)
{
    std::ostringstream o;
    o << "seed " << s.Seed << ": " << PaperName(s.Paper) << (s.Landscape ? " landscape" : " portrait")
      << (s.ToFile ? ", printed into a PDF file" : ", previewed page by page at " + std::to_string(s.Dpi) + " dpi")
      << "\n  grid " << s.Cols << " cols x " << s.Rows << " rows, fixed " << s.FixedCols << " cols " << s.FixedRows
      << " rows, font " << s.FontSize << " pt" << (s.Multiline ? ", Multilinecells" : "");
    if (!s.HiddenCols.empty() || !s.HiddenRows.empty())
        o << "\n  hidden cols " << SetText(s.HiddenCols) << " rows " << SetText(s.HiddenRows) << " (real indexes)";
    if (s.NoAutoSize) {
        o << "\n  NoAutoSize, screen widths";
        for (const auto& [c, px] : s.Widths)
            o << " " << c << ":" << px;
    }
    if (!s.Contents.empty()) {
        o << "\n  cells (real row,col):";
        int n = 0;
        for (const auto& [cell, k] : s.Contents) {
            // Lists 40 cells and then an ellipsis, as a large grid may hold hundreds of special
            // ones.
            if (++n > 40) {
                o << " ...";
                break;
            }
            o << " r" << cell.Row << "c" << cell.Col << "=" << k.Lines << "x" << k.Words << (k.Wrap ? "w" : "")
              << (k.Decor == dcHtml ? "html" : k.Decor == dcRtl ? "rtl" : k.Decor == dcCombining ? "comb" : k.Decor == dcLong ? "long" : "");
        }
        o << " (lines x words, w: word-wrapped; html, rtl, comb, long: mark-up, right-to-left words, combining marks, a long word)";
    }
    if (s.TallCell || s.TallFixedCell || s.WideCell)
        o << "\n  larger than the page:" << (s.TallCell ? " a tall data cell" : "")
          << (s.TallFixedCell ? " a tall fixed cell" : "") << (s.WideCell ? " a wide data cell" : "");
    if (!s.Merges.empty()) {
        o << "\n  merges (display col,row span; MergeCells at real col):";
        const std::vector<int> shown = s.ShownCols();
        for (const TMerge& m : s.Merges)
            o << " (" << m.Col << "," << m.Row << " " << m.SpanX << "x" << m.SpanY << "; real col "
              << shown[size_t(m.Col)] << ")";
    }
    static const char* const variants[] = {"Print", "PrintRect", "PrintSelection", "PrintSelectedRows",
                                           "PrintSelectedCols"};
    o << "\n  " << variants[s.Variant];
    if (s.Variant == vRect)
        o << " " << RectText(s.Rect);
    if (s.Variant != vPrint && s.Variant != vRect)
        o << ", selection " << RectText(s.Sel);
    if (s.DisjunctRows)
        o << ", DisjunctRowSelect rows " << SetText(s.SelRows);
    if (s.DisjunctCols)
        o << ", DisjunctColSelect cols " << SetText(s.SelCols);
    if (s.FixedCellsAlways)
        o << ", FixedCellsAlways";
    o << " (display indexes)";
    o << "\n  " << (s.RepeatFixedRows ? "RepeatFixedRows, " : "") << (s.RepeatFixedCols ? "RepeatFixedCols, " : "")
      << FitName(s.Fit) << (s.Fit == fpCustom ? (s.FitAllowed ? " allowed" : " refused") : "") << ", page number "
      << PosName(s.PageNr);
    if (s.Title != ppNone)
        o << ", title " << PosName(s.Title) << " " << (s.TitleLines ? std::to_string(s.TitleLines) + " lines" : "one line");
    if (s.Date != ppNone)
        o << ", date " << PosName(s.Date);
    if (s.Time != ppNone)
        o << ", time " << PosName(s.Time);
    o << "\n  " << (s.Centered ? "centred" : "not centred") << ", left " << s.LeftSize << " right " << s.RightSize
      << " header " << s.HeaderSize << " footer " << s.FooterSize << " title spacing " << s.TitleSpacing
      << " column spacing " << s.ColumnSpacing << " row spacing " << s.RowSpacing << " borders " << int(s.Borders);
    o << "\n  fonts " << s.FontName.toStdString() << ": grid " << s.FontSize << " pt, fixed " << s.FixedSize
      << " pt, header and footer " << s.FrameSize << " pt, settings' Font " << s.PrintFontSize << " pt"
      << (s.UseDisplayFont ? "" : ", UseDisplayFont off (FixedFont one point more)");
    // Writes nothing for an empty map. Several values of one row appear as "3=20,400", in the
    // order the handler answers them.
    const auto sizes = [&](const char* what, const std::map<int, THandlerSize>& m) {
        if (m.empty())
            return;
        o << "\n  " << what << ":";
        for (const auto& [i, h] : m) {
            o << " " << i << "=";
            for (size_t k = 0; k < h.Values.size(); ++k)
                o << (k ? "," : "") << h.Values[k];
        }
    };
    sizes("OnPrintSetRowHeight (row=heights in turn)", s.RowHeights);
    sizes("OnPrintSetColumnWidth (col=widths in turn)", s.ColWidths);
    if (!s.NewPageAfter.empty())
        o << "\n  OnPrintNewPage after rows " << SetText(s.NewPageAfter);
    static const char* const fast[] = {"", "FastPrint on", "FastPrint turned on by OnPrintStart",
                                       "FastPrint turned off by OnPrintStart"};
    if (s.Fast != fsOff)
        o << "\n  " << fast[s.Fast];
    if (s.AlsoPreview)
        o << "\n  also previewed page by page on A4 at " << s.Dpi << " dpi, compared with the print";
    return o.str();
}

// Row before column in the text, though the column is the first parameter: FixedCellText(2, 5) is
// "h5c2". The leading "h" marks a fixed cell's name.
QString FixedCellText(int c, int r) { return QStringLiteral("h%1c%2").arg(r).arg(c); }

namespace {
// Gives what follows the name and a space. Mark-up has nothing to follow, so it falls to the empty
// default and is handled by the callers. The escapes stand in plain literals, so fromUtf8 reads
// them rightly only where the compiler stores such literals as UTF-8.
QString DecorText(TDecor d)
{
    switch (d) {
    case dcRtl: return QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627");
    case dcCombining: return QString::fromUtf8("e\u0301te\u0301 n\u0303o\u0308");
    case dcLong: return QString(70, QLatin1Char('x'));
    default: return QString();
    }
}
} // namespace

namespace {

// The lines of a plain text of Content, each word named after Name: the
// first Name, the further ones Name + "p<k>".
QStringList NamedLines(const QString& Name, const TContent& Content)
{
    // The part number runs on across lines. Two lines of two words named h0c1 give "h0c1 h0c1p1"
    // and "h0c1p2 h0c1p3", so a part's line is its number divided by the words a line, the rule
    // TData::Due uses.
    QStringList lines;
    int part = 0;
    for (int l = 0; l < Content.Lines; ++l) {
        QStringList words;
        for (int w = 0; w < Content.Words; ++w, ++part)
            words << (part == 0 ? Name : Name + QStringLiteral("p%1").arg(part));
        lines << words.join(QLatin1Char(' '));
    }
    return lines;
}

} // namespace

// The counterpart of ContentText: what should be read from the paper for the text put into the
// grid. Mark-up loses its tags, and without Multiline all lines become one. Both build on
// NamedLines, so a change to the naming reaches the two together.
QStringList PrintedLines(const QString& Name, const TContent& Content, bool Multiline)
{
    if (Content.Decor == dcHtml)
        return {Name};
    if (Content.Decor != dcNone)
        return {Name + QLatin1Char(' ') + DecorText(Content.Decor)};
    const QStringList lines = NamedLines(Name, Content);
    return Multiline ? lines : QStringList{lines.join(QLatin1Char(' '))};
}

// The raw text for the grid, with tags and line breaks in it. Any new decoration needs its case
// both here and in PrintedLines, or the expected text no longer matches the cell.
QString ContentText(const QString& Name, const TContent& Content, bool Multiline)
{
    if (Content.Decor == dcHtml)
        return QStringLiteral("<b>") + Name + QStringLiteral("</b>");
    if (Content.Decor != dcNone)
        return Name + QLatin1Char(' ') + DecorText(Content.Decor);
    return NamedLines(Name, Content).join(Multiline ? QStringLiteral("\r\n") : QStringLiteral(" "));
}

// The lambdas own copies of the sizes, so the shape need not outlive the grid's handlers. The
// counters sit behind a shared pointer, so copies of a handler go on with one count. Values 100
// and 300 for a row answer 100, 300, 100 and so on, counted for each row apart. Rows without an
// entry keep the height passed in.
void SetSizeHandlers(TExStringGrid* g, const TGridShape& s)
{
    // Each call of a size handler answers the next of its values.
    if (!s.RowHeights.empty())
        g->OnPrintSetRowHeight = [sizes = s.RowHeights, calls = std::make_shared<std::map<int, size_t>>()](
                                     TObject*, int ARow, int& Height) {
            if (const auto it = sizes.find(ARow); it != sizes.end())
                Height = it->second.Values[(*calls)[ARow]++ % it->second.Values.size()];
        };
    if (!s.ColWidths.empty())
        g->OnPrintSetColumnWidth = [sizes = s.ColWidths, calls = std::make_shared<std::map<int, size_t>>()](
                                       TObject*, int ACol, int& Width) {
            if (const auto it = sizes.find(ACol); it != sizes.end())
                Width = it->second.Values[(*calls)[ACol]++ % it->second.Values.size()];
        };
}

// The order matters, as the indexes change their meaning on the way: cells and screen widths are
// set by real index while nothing is hidden, then rows and columns are hidden, and only then come
// merges and selections, which are given by display index.
void Build(TExStringGrid* g, const TGridShape& s)
{
    g->Font()->SetName(s.FontName);
    g->Font()->SetSize(s.FontSize);
    g->FixedFont()->SetName(s.FontName);
    g->FixedFont()->SetSize(s.FixedSize);
    g->Multilinecells = s.Multiline;
    for (int r = 0; r < s.Rows; ++r)
        for (int c = 0; c < s.Cols; ++c) {
            const bool fixed = r < s.FixedRows || c < s.FixedCols;
            const QString name = fixed ? FixedCellText(c, r) : KalTest::CellText(c, r);
            const TContent k = s.ContentOf(c, r);
            g->SetCells(c, r, ContentText(name, k, s.Multiline));
            if (k.Wrap)
                g->SetWordWraps(c, r, true);
        }
    for (const auto& [c, px] : s.Widths)
        g->SetColWidths(c, px);
    // Real indexes, the highest first: a column's display index is its real
    // one while no column left of it is hidden.
    for (auto it = s.HiddenCols.rbegin(); it != s.HiddenCols.rend(); ++it)
        g->HideColumn(*it);
    for (auto it = s.HiddenRows.rbegin(); it != s.HiddenRows.rend(); ++it)
        g->HideRow(*it);
    // Merged cells are kept at their real columns (hidden rows leave the
    // grid's rows, hidden columns stay among its columns).
    const std::vector<int> shown = s.ShownCols();
    // Column and row are of different kinds here: with real column 1 hidden, a merge at display
    // column 2 goes to real column 3, while its row is passed as the display index it is.
    for (const TMerge& m : s.Merges)
        g->MergeCells(shown[size_t(m.Col)], m.Row, m.SpanX, m.SpanY);
    g->SetSelection(s.Sel);
    if (s.DisjunctRows) {
        g->MouseActions()->SetDisjunctRowSelect(true);
        for (int r : s.SelRows)
            g->SetRowSelect(r, true);
    }
    if (s.DisjunctCols) {
        g->MouseActions()->SetDisjunctColSelect(true);
        for (int c : s.SelCols)
            g->SetColSelect(c, true);
    }

    TPrintSettings* ps = g->PrintSettings();
    ps->Orientation = s.Landscape ? poLandscape : poPortrait;
    ps->NoAutoSize = s.NoAutoSize;
    ps->FixedCellsAlways = s.FixedCellsAlways;
    ps->RepeatFixedRows = s.RepeatFixedRows;
    ps->RepeatFixedCols = s.RepeatFixedCols;
    ps->FitToPage = s.Fit;
    if (s.Fit == fpCustom)
        g->OnFitToPage = [allowed = s.FitAllowed](TObject*, double&, bool& Allow) { Allow = allowed; };
    ps->PageNr = s.PageNr;
    ps->PagePrefix = QStringLiteral("Page");
    ps->Title = s.Title;
    // Title words that start with "r" and hold a "c", as a cell's name does.
    if (s.TitleLines == 0)
        ps->TitleText = QStringLiteral("Sweep record rc");
    else
        for (int i = 0; i < s.TitleLines; ++i)
            ps->TitleLines()->Add(QStringLiteral("Sweep record line %1").arg(i + 1));
    ps->Date = s.Date;
    ps->Time = s.Time;
    ps->Centered = s.Centered;
    ps->LeftSize = s.LeftSize;
    ps->RightSize = s.RightSize;
    ps->HeaderSize = s.HeaderSize;
    ps->FooterSize = s.FooterSize;
    ps->TitleSpacing = s.TitleSpacing;
    ps->ColumnSpacing = s.ColumnSpacing;
    ps->RowSpacing = s.RowSpacing;
    ps->Borders = s.Borders;
    ps->UseDisplayFont = s.UseDisplayFont;
    for (TFont* f : {&ps->Font, &ps->FixedFont, &ps->HeaderFont, &ps->FooterFont})
        f->SetName(s.FontName);
    ps->Font.SetSize(s.PrintFontSize);
    // One point above the settings' Font, as Describe tells for shapes with UseDisplayFont off.
    // The two must be changed together.
    ps->FixedFont.SetSize(s.PrintFontSize + 1);
    ps->HeaderFont.SetSize(s.FrameSize);
    ps->FooterFont.SetSize(s.FrameSize);
    SetSizeHandlers(g, s);
    // The handler only ever sets NewPage to true and leaves it as it came for other rows.
    if (!s.NewPageAfter.empty())
        g->OnPrintNewPage = [rows = s.NewPageAfter](TObject*, int ARow, bool& NewPage) {
            if (rows.count(ARow))
                NewPage = true;
        };
    // Starts at the opposite of what OnPrintStart will set: off where the handler turns it on, on
    // where the handler turns it off. Were both the same, the handler's change could not show.
    g->FastPrint = s.Fast == fsOn || s.Fast == fsOffByHandler;
    if (s.Fast == fsOnByHandler || s.Fast == fsOffByHandler)
        g->OnPrintStart = [g, on = s.Fast == fsOnByHandler](TObject*, int, int&, int&) { g->FastPrint = on; };
}

} // namespace PrintSweep
