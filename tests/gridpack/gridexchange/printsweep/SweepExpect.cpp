// What a sweep shape must put on paper, and the pages checked against it.
#include "SweepExpect.h"

#include "support/PrintedCells.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

using KalTest::TPdfPage;
using KalTest::TPdfWord;

namespace PrintSweep {

namespace {

// Which display rows and columns a print takes, by the print variant.
struct TPrinted {
    const TGridShape& S;
    TGridRect Rect{};
    bool SelectedOnly = false;

    explicit TPrinted(const TGridShape& s) : S(s)
    {
        const int cols = int(s.ShownCols().size()), rows = int(s.ShownRows().size());
        Rect = TGridRect{0, 0, cols - 1, rows - 1};
        if (s.Variant == vRect)
            Rect = s.Rect;
        else if (s.Variant == vSelection)
            Rect = s.Sel;
        SelectedOnly = s.Variant == vSelectedRows || s.Variant == vSelectedCols;
    }
    bool RowSelected(int d) const
    {
        if (!SelectedOnly)
            return true;
        if (d < S.FixedRows && S.FixedCellsAlways)
            return true;
        if (S.DisjunctRows)
            return S.SelRows.count(d) > 0;
        return d >= S.Sel.Top && d <= S.Sel.Bottom;
    }
    bool ColSelected(int d) const
    {
        if (!SelectedOnly || S.DisjunctRows)
            return true;
        if (d < S.FixedCols && S.FixedCellsAlways)
            return true;
        if (S.DisjunctCols)
            return S.SelCols.count(d) > 0;
        return d >= S.Sel.Left && d <= S.Sel.Right;
    }
    bool RowInRect(int d) const { return d >= Rect.Top && d <= Rect.Bottom; }
    bool ColInRect(int d) const { return d >= Rect.Left && d <= Rect.Right; }
    // A fixed row is printed within the rectangle or repeated, when its row
    // is printed at all; likewise a fixed column.
    bool FixedRowPrinted(int d) const { return (RowInRect(d) || S.RepeatFixedRows) && RowSelected(d); }
    bool FixedColPrinted(int d) const { return (ColInRect(d) || S.RepeatFixedCols) && ColSelected(d); }
    bool RowPrinted(int d) const { return d < S.FixedRows ? FixedRowPrinted(d) : RowInRect(d) && RowSelected(d); }
    bool ColPrinted(int d) const { return d < S.FixedCols ? FixedColPrinted(d) : ColInRect(d) && ColSelected(d); }
};

std::optional<TCell> FixedWord(const QString& w, int* Part = nullptr)
{
    static const QRegularExpression name(QStringLiteral("^h(\\d+)c(\\d+)(?:p(\\d+))?$"));
    const QRegularExpressionMatch m = name.match(w);
    if (!m.hasMatch())
        return std::nullopt;
    if (Part)
        *Part = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
    return TCell{m.captured(1).toInt(), m.captured(2).toInt()};
}

// The test's own measure of printed text, in 0.1 mm: the family's metrics
// at a pixel size of the font's height in 0.1 mm (a point is 254 / 72 of
// them). The device's fonts are hinted at its own resolution and may come
// out a few percent apart from these: every size worked out from them is
// taken as a range (kTol of it, and kTolUnits, either way).
constexpr double kTol = 0.05;
constexpr double kTolUnits = 4;

class TMeasure {
public:
    explicit TMeasure(const QString& Family) : FFamily(Family) {}
    // The height of a line ("gh") of a font of Pt points.
    double Line(double Pt) { return Metrics(Pt).height(); }
    double Width(const QString& Text, double Pt) { return Metrics(Pt).horizontalAdvance(Text); }
    // The widest of the lines.
    double Widest(const QStringList& Lines, double Pt)
    {
        double w = 0;
        for (const QString& l : Lines)
            w = std::max(w, Width(l, Pt));
        return w;
    }
    // The lines the words take wrapped within Room.
    int Wrapped(const QStringList& Words, double Room, double Pt)
    {
        int lines = 1;
        double x = 0;
        const double space = Width(QStringLiteral(" "), Pt);
        for (const QString& w : Words) {
            const double ww = Width(w, Pt);
            if (x > 0 && x + space + ww > Room) {
                ++lines;
                x = ww;
            } else
                x += (x > 0 ? space : 0) + ww;
        }
        return lines;
    }

private:
    QFontMetricsF& Metrics(double Pt)
    {
        const int px = std::max(1, int(std::lround(Pt * 254.0 / 72.0)));
        auto it = FCache.find(px);
        if (it == FCache.end()) {
            QFont f(FFamily);
            f.setStyleHint(QFont::SansSerif);
            f.setKerning(false);
            f.setPixelSize(px);
            it = FCache.emplace(px, QFontMetricsF(f)).first;
        }
        return it->second;
    }
    QString FFamily;
    std::map<int, QFontMetricsF> FCache;
};

// A range of sizes in 0.1 mm.
struct TSpan {
    double Lo = 0, Hi = 0;
    TSpan operator+(const TSpan& o) const { return {Lo + o.Lo, Hi + o.Hi}; }
    TSpan operator-(const TSpan& o) const { return {Lo - o.Hi, Hi - o.Lo}; }
    TSpan operator*(double k) const { return {Lo * k, Hi * k}; }
};
TSpan Exact(double v) { return {v, v}; }
// A size measured: widened by the tolerance.
TSpan Measured(double v) { return {v * (1 - kTol) - kTolUnits, v * (1 + kTol) + kTolUnits}; }

std::string Name(const TCell& c) { return KalTest::CellText(c.Col, c.Row).toStdString(); }
std::string FixedName(const TCell& c) { return FixedCellText(c.Col, c.Row).toStdString(); }

std::string PagesText(const std::vector<int>& pages)
{
    std::string t;
    for (int p : pages)
        t += (t.empty() ? "" : ",") + std::to_string(p);
    return t;
}

// Up to Max items of a list, and how many there are.
std::string Few(const std::vector<std::string>& items, size_t Max = 8)
{
    std::string t = std::to_string(items.size()) + ":";
    for (size_t i = 0; i < items.size() && i < Max; ++i)
        t += " " + items[i];
    if (items.size() > Max)
        t += " ...";
    return t;
}

} // namespace

TExpected Expect(const TGridShape& s)
{
    TExpected e;
    const TPrinted p(s);
    const std::vector<int> cols = s.ShownCols(), rows = s.ShownRows();

    // Merged cells: the display cells each one covers, to its base.
    std::map<std::pair<int, int>, std::pair<int, int>> covered;
    for (const TMerge& m : s.Merges)
        for (int c = m.Col; c < m.Col + m.SpanX; ++c)
            for (int r = m.Row; r < m.Row + m.SpanY; ++r)
                if (c != m.Col || r != m.Row)
                    covered[{c, r}] = {m.Col, m.Row};

    for (int r : s.HiddenRows)
        for (int c = s.FixedCols; c < s.Cols; ++c)
            e.NotAsked[TCell{r, c}] = "its row is hidden";
    for (int c : s.HiddenCols)
        for (int r = s.FixedRows; r < s.Rows; ++r)
            e.NotAsked[TCell{r, c}] = "its column is hidden";
    std::vector<TCell> data;
    for (int dr = s.FixedRows; dr < int(rows.size()); ++dr)
        for (int dc = s.FixedCols; dc < int(cols.size()); ++dc) {
            const TCell cell{rows[size_t(dr)], cols[size_t(dc)]};
            if (covered.count({dc, dr}))
                e.NotAsked[cell] = "it is covered by a merged cell";
            else if (!p.RowInRect(dr) || !p.ColInRect(dc))
                e.NotAsked[cell] = "it lies outside the rectangle printed";
            else if (!p.RowSelected(dr) || !p.ColSelected(dc))
                e.NotAsked[cell] = "its row or column is not selected";
            else {
                data.push_back(cell);
            }
        }
    for (const auto& [dcr, base] : covered)
        e.Covered.insert(TCell{rows[size_t(dcr.second)], cols[size_t(dcr.first)]});

    // What a page can hold, from the paper, the settings and the fonts by
    // the test's own measure: the whole page's room (the paper less the
    // header and footer margins and the zones' own lines: the page number,
    // date and time, and a title's first line), and each row's printed
    // height (its tallest cell's lines, an eighth of them more, a gap of an
    // eighth of a line of the settings' Font above and below, the row
    // spacing). A cell may be cut only where its row (column) is larger
    // than that room; the fixed rows and columns count not in it (the
    // rectangle's own are rows like any other, the repeated ones give
    // way), nor do a title's further lines and the title spacing.
    TMeasure m(s.FontName);
    const double pageW = s.PageWidthMm() * 10, pageH = s.PageHeightMm() * 10;
    const double spacing = (s.ColumnSpacing + 20);
    const auto isFixed = [&](int c, int r) { return r < s.FixedRows || c < s.FixedCols; };
    const auto ptOf = [&](int c, int r) { return double(isFixed(c, r) ? s.FixedPt() : s.DataPt()); };
    const auto linesOfCell = [&](int c, int r) {
        const QString name = isFixed(c, r) ? FixedCellText(c, r) : KalTest::CellText(c, r);
        return PrintedLines(name, s.ContentOf(c, r), s.Multiline);
    };
    // Column widths the text asks for (unscaled), for fit to page.
    std::map<int, double> textWidth; // real column -> widest printed line
    int printedCols = 0;
    double widths = 0;
    for (int dc = 0; dc < int(cols.size()); ++dc) {
        if (!p.ColPrinted(dc))
            continue;
        const int c = cols[size_t(dc)];
        double w = 0;
        if (s.NoAutoSize)
            w = s.Widths.at(c) * 254.0 / 96.0;
        else
            for (int dr = 0; dr < int(rows.size()); ++dr)
                if (p.RowPrinted(dr) && !covered.count({dc, dr})) {
                    const int r = rows[size_t(dr)];
                    bool spans = false;
                    for (const TMerge& mg : s.Merges)
                        spans = spans || (mg.Col == dc && mg.Row == dr && mg.SpanX > 1);
                    if (!spans)
                        w = std::max(w, m.Widest(linesOfCell(c, r), ptOf(c, r)));
                }
        textWidth[c] = w;
        widths += w;
        ++printedCols;
    }
    // The scale fit to page sets the fonts in: the page's width over the
    // texts' (with the spacing fixed, or growing with the texts), as the
    // mode allows; a range, and never so small that lines go below half a
    // millimetre.
    TSpan scale = Exact(1);
    const bool mayFit = s.Fit == fpGrow || s.Fit == fpShrink || s.Fit == fpAlways || (s.Fit == fpCustom && s.FitAllowed);
    if (mayFit && widths > 0) {
        const double avail = pageW - s.LeftSize - s.RightSize;
        const double f = (avail - printedCols * spacing) / widths, z = avail / (widths + printedCols * spacing);
        double lo = std::min(f, z), hi = std::max(f, z);
        const auto keep = [&](double k) {
            return (s.Fit == fpShrink && k > 1) || (s.Fit == fpGrow && k < 1) ? 1.0 : k;
        };
        lo = keep(lo);
        hi = keep(hi);
        // Where the spacing alone fills the page's width no scale of the
        // texts fits the columns to it: the texts may keep their size.
        if (f <= 0)
            hi = std::max(hi, 1.0);
        if (lo > hi)
            std::swap(lo, hi);
        hi = std::max(hi, 6 / m.Line(s.DataPt()));
        scale = TSpan{std::max(0.0, lo * 0.9), hi * 1.1};
    }
    const auto lineAt = [&](double pt) { return Measured(m.Line(pt)) * 1.0; };
    const auto scaledLine = [&](double pt) {
        const TSpan l = lineAt(pt);
        return TSpan{l.Lo * scale.Lo, l.Hi * scale.Hi};
    };
    // The gap an eighth of a line of the settings' Font (scaled or not).
    const TSpan gapLine = lineAt(s.PrintFontSize);
    const TSpan gap{std::min(gapLine.Lo, gapLine.Lo * scale.Lo) / 8 - 1, std::max(gapLine.Hi, gapLine.Hi * scale.Hi) / 8 + 1};
    const TSpan frame = lineAt(s.FrameSize);
    const auto top = [](TPrintPosition q) { return q >= ppTopLeft && q <= ppTopCenter; };
    const auto bottom = [](TPrintPosition q) { return q >= ppBottomLeft; };
    const int titleExtra = std::max(0, s.TitleLines - 1);
    const bool anyTop = top(s.PageNr) || top(s.Title) || top(s.Date) || top(s.Time);
    const bool anyBottom = bottom(s.PageNr) || bottom(s.Title) || bottom(s.Date) || bottom(s.Time);
    TSpan header = Exact(s.HeaderSize), footer = Exact(s.FooterSize);
    if (anyTop)
        header = header + gap + frame;
    footer = footer + (anyBottom ? gap * 2 + frame * 2 : gap + frame);
    TSpan roomH = Exact(pageH) - header - footer;
    // A row larger than that room is cut; the lines of it due are those
    // within the room the whole frame leaves, its title's further lines
    // and the title spacing too.
    TSpan roomCut = roomH - Exact(s.TitleSpacing);
    if (top(s.Title) || bottom(s.Title))
        roomCut = roomCut - frame * double(titleExtra);
    // The paper is exact but for the whole points its size goes through;
    // the measured parts carry their own tolerance.
    roomH.Lo -= kTolUnits;
    roomH.Hi += kTolUnits;
    roomCut.Lo -= kTolUnits;
    e.RoomH = TRange{roomH.Lo, roomH.Hi};
    // The width of a page's room: the paper less the right margin, and the
    // left one (which a centred band does not keep).
    TSpan roomW{pageW - s.LeftSize - s.RightSize, pageW - s.RightSize - (s.Centered ? 0 : s.LeftSize)};
    roomW.Lo = roomW.Lo * (1 - kTol) - kTolUnits - 10;
    roomW.Hi = roomW.Hi * (1 + kTol) + kTolUnits;
    const TSpan rowExtra = gap * 2 + Exact(s.RowSpacing);
    const TSpan gIndent = Measured(m.Width(QStringLiteral("g"), s.PrintFontSize) / 2) * 1.0;

    // What a handler says a row or column is, by either index it may be
    // called with (display or real).
    const auto handled = [](const std::map<int, THandlerSize>& m2, int display, int real) -> const THandlerSize* {
        if (const auto it = m2.find(display); it != m2.end())
            return &it->second;
        if (const auto it = m2.find(real); it != m2.end())
            return &it->second;
        return nullptr;
    };
    const auto clampSize = [](int v) { return double(std::max(0, v)); };

    // Each printed row's content height (its tallest cell's lines) and
    // printed height, as ranges; a handler's height replaces the content's.
    struct TRowSize {
        TSpan Printed, Ink;
        const THandlerSize* Handler = nullptr;
    };
    const auto cellLines = [&](int c, int r, bool hi) {
        const TContent k = s.ContentOf(c, r);
        if (!(k.Wrap && s.NoAutoSize))
            return s.Multiline ? k.Lines : 1;
        const QStringList words = ContentText(KalTest::CellText(c, r), k, false).split(QLatin1Char(' '));
        const double colW = s.Widths.at(c) * 254.0 / 96.0;
        const double gW = m.Width(QStringLiteral("g"), ptOf(c, r));
        // A handler's width holds the text in its font grown or shrunk to
        // the page: the narrower for the fonts that much larger.
        const int dc = int(std::find(cols.begin(), cols.end(), c) - cols.begin());
        if (const THandlerSize* h = handled(s.ColWidths, dc, c))
            return m.Wrapped(words,
                             hi ? clampSize(h->Least()) / std::max(scale.Hi, 1e-3) * 0.92 - gW - 6
                                : clampSize(h->Most()) / std::max(scale.Lo, 1e-3) * 1.06,
                             ptOf(c, r));
        return m.Wrapped(words, hi ? colW * 0.92 - gW - 6 : colW * 1.06, ptOf(c, r));
    };
    const auto cellHeight = [&](int c, int r) {
        const TSpan l = scaledLine(ptOf(c, r));
        const int lo = cellLines(c, r, false), hi = cellLines(c, r, true);
        return TSpan{l.Lo * lo, l.Hi * hi};
    };
    std::map<int, TRowSize> rowSize; // display row -> size
    for (int dr = 0; dr < int(rows.size()); ++dr) {
        if (!p.RowPrinted(dr))
            continue;
        const int r = rows[size_t(dr)];
        TSpan content = scaledLine(s.DataPt());
        content.Lo = 0;
        int tallest = -1; // the real column of its tallest cell, -1: none or a fixed one
        for (int dc = 0; dc < int(cols.size()); ++dc) {
            if (!p.ColInRect(dc) && !(dc < s.FixedCols && p.FixedColPrinted(dc)))
                continue;
            bool spansRows = covered.count({dc, dr}) > 0;
            for (const TMerge& mg : s.Merges)
                spansRows = spansRows || (mg.Col == dc && mg.Row == dr && mg.SpanY > 1);
            if (spansRows)
                continue;
            const TSpan h = cellHeight(cols[size_t(dc)], r);
            if (h.Hi > content.Hi || tallest < 0)
                tallest = dc >= s.FixedCols && h.Hi >= content.Hi ? cols[size_t(dc)] : tallest;
            content.Lo = std::max(content.Lo, h.Lo);
            content.Hi = std::max(content.Hi, h.Hi);
        }
        TRowSize z;
        z.Handler = handled(s.RowHeights, dr, r);
        // (A handler's height is no cell's.)
        e.RowTallest[r] = z.Handler ? -1 : tallest;
        TSpan body = content * 1.125;
        body.Lo -= 1;
        if (z.Handler)
            body = TSpan{clampSize(z.Handler->Least()), clampSize(z.Handler->Most())};
        z.Printed = body + rowExtra;
        // What its lines take: the gap above them and their height (a
        // handler's height, where one answers).
        z.Ink = (z.Handler ? body : content) + gap;
        rowSize[dr] = z;
    }
    // The lines of a cell in display row dr that lie within a page's room
    // when its row is cut at the page's edge.
    const auto linesWithin = [&](int c, int r, double room) {
        // The tolerance of a line's height, not of each line's place.
        const double line = m.Line(ptOf(c, r)) * (1 + kTol) * scale.Hi;
        return std::max(1, int(std::floor((room - gap.Hi - kTolUnits) / line)) - 1);
    };
    const TSpan oneLine = scaledLine(s.DataPt()) + rowExtra;

    // Each column's printed width: its text's, scaled, or a handler's.
    std::map<int, TSpan> colSize; // display column -> printed width
    std::map<int, const THandlerSize*> colHandler;
    for (int dc = 0; dc < int(cols.size()); ++dc) {
        const int c = cols[size_t(dc)];
        if (!textWidth.count(c))
            continue;
        const double w = textWidth[c];
        colSize[dc] = Measured(w) * 1.0;
        colSize[dc] = TSpan{colSize[dc].Lo * scale.Lo, colSize[dc].Hi * scale.Hi} + Exact(spacing);
        if (const THandlerSize* h = handled(s.ColWidths, dc, c)) {
            colHandler[dc] = h;
            colSize[dc] = TSpan{clampSize(h->Least()), clampSize(h->Most())} + Exact(spacing);
        }
    }

    // Columns a handler, or a screen width under NoAutoSize, makes narrower
    // than a name (in the largest font a cell may take, the grid's own
    // included, fitted to the page).
    for (const auto& [dc, w] : colSize) {
        const double pt = std::max({s.FixedPt(), s.DataPt(), s.FontSize});
        const double name = m.Width(QStringLiteral("h99c99"), pt) * scale.Hi * (1 + kTol) + kTolUnits;
        const int c = cols[size_t(dc)];
        const double least = colHandler.count(dc) ? clampSize(colHandler[dc]->Least())
                             : s.NoAutoSize        ? s.Widths.at(c) * 254.0 / 96.0 * scale.Lo
                                                   : name;
        if (least + spacing < name + gIndent.Hi)
            e.NameCutCols.insert(c);
    }

    e.RoomW = TRange{roomW.Lo, roomW.Hi};
    e.Gap = TRange{gap.Lo, gap.Hi};
    e.Crowded = oneLine.Hi > roomH.Lo || roomW.Lo < 100;
    // Each row (column) printed, at its real index, among the data, the
    // rectangle's own fixed ones and the repeated ones.
    const auto sortOut = [](int Display, int Real, int Fixed, bool InRect, bool Repeat, std::vector<int>& Data,
                            std::vector<int>& Own, std::vector<int>& Repeated) {
        if (Display >= Fixed)
            Data.push_back(Real);
        else if (InRect)
            Own.push_back(Real);
        if (Display < Fixed && Repeat)
            Repeated.push_back(Real);
    };
    for (const auto& [dr, z] : rowSize) {
        e.RowSize[rows[size_t(dr)]] = TRange{z.Printed.Lo, z.Printed.Hi};
        e.RowInk[rows[size_t(dr)]] = TRange{z.Ink.Lo, z.Ink.Hi};
        sortOut(dr, rows[size_t(dr)], s.FixedRows, p.RowInRect(dr), s.RepeatFixedRows, e.DataRows, e.OwnRows,
                e.RepeatedRows);
    }
    for (const auto& [dc, w] : colSize)
        if (p.ColPrinted(dc)) {
            e.ColSize[cols[size_t(dc)]] = TRange{w.Lo, w.Hi};
            sortOut(dc, cols[size_t(dc)], s.FixedCols, p.ColInRect(dc), s.RepeatFixedCols, e.DataCols, e.OwnCols,
                    e.RepeatedCols);
        }
    // A band's first page repeats the fixed rows where the rectangle starts
    // below them; the first band the fixed columns where it starts right of
    // the first column after them.
    e.RepeatRowsFirst = p.Rect.Top >= s.FixedRows;
    e.RepeatColsFirst = p.Rect.Left > s.FixedCols;

    std::vector<int> shownRowOf(size_t(s.Rows), -1), shownColOf(size_t(s.Cols), -1);
    for (size_t i = 0; i < rows.size(); ++i)
        shownRowOf[size_t(rows[i])] = int(i);
    for (size_t i = 0; i < cols.size(); ++i)
        shownColOf[size_t(cols[i])] = int(i);
    for (const TCell& cell : data) {
        const int dr = shownRowOf[size_t(cell.Row)], dc = shownColOf[size_t(cell.Col)];
        const TContent k = s.ContentOf(cell.Col, cell.Row);
        const double pt = ptOf(cell.Col, cell.Row);
        TExpected::TData d;
        d.Parts = k.Decor == dcHtml ? 1 : k.Parts();
        d.Words = k.Words;
        d.Wrapped = k.Wrap && s.NoAutoSize;
        d.LinesDue = k.Lines;
        d.WordsDue = k.Words;
        const TRowSize& z = rowSize[dr];
        const TSpan own = cellHeight(cell.Col, cell.Row);
        // Taller than the page: the lines within its room.
        if (z.Printed.Hi > roomH.Lo)
            d.LinesDue = std::min(d.LinesDue, linesWithin(cell.Col, cell.Row, roomCut.Lo));
        // A handler's height below the text's: its first line only.
        if (z.Handler && clampSize(z.Handler->Least()) < own.Hi * 1.125 + 2)
            d.LinesDue = d.WordsDue = 1;
        // A handler's height below a line: the text runs on below its row,
        // off the paper where the row ends a page.
        if (z.Handler && clampSize(z.Handler->Least()) + gap.Hi < scaledLine(pt).Hi)
            d.MayRunOff = true;
        // Wider than a page's room: the words within it; a handler's width
        // below the text's: its first word.
        const TSpan cw = colSize.count(dc) ? colSize[dc] : Exact(0);
        const TSpan word = Measured(m.Width(ContentText(KalTest::CellText(cell.Col, cell.Row), TContent{1, 1, false, dcNone}, false) +
                                            QStringLiteral("p99 "), pt)) * 1.0;
        if (cw.Hi > roomW.Lo || (k.Decor == dcLong && colSize[dc].Hi > roomW.Lo)) {
            const double room = roomW.Lo - m.Width(QStringLiteral("g"), pt) * scale.Hi - 10;
            d.WordsDue = std::min(d.WordsDue, std::max(1, int(room / (word.Hi * scale.Hi))));
        }
        if (colHandler.count(dc)) {
            const double text = m.Widest(PrintedLines(KalTest::CellText(cell.Col, cell.Row), k, s.Multiline), pt) * scale.Hi;
            if (clampSize(colHandler[dc]->Least()) < text * (1 + kTol) + kTolUnits)
                d.LinesDue = std::min(d.LinesDue, d.Wrapped ? 1 : d.LinesDue), d.WordsDue = 1;
        }
        if (d.Wrapped && (z.Printed.Hi > roomH.Lo || cw.Hi > roomW.Lo || z.Handler || colHandler.count(dc)))
            d.LinesDue = 1;
        // Where a page may have no room for a line, only names, and those
        // only where it has.
        if (e.Crowded)
            d.LinesDue = d.WordsDue = 1;
        if (oneLine.Hi > roomH.Lo)
            d.FirstDue = false;
        const double nameWidth = m.Width(KalTest::CellText(cell.Col, cell.Row), pt) * scale.Hi * (1 + kTol) + kTolUnits;
        if (nameWidth + m.Width(QStringLiteral("g"), pt) * scale.Hi > roomW.Lo)
            d.FirstDue = false;
        // A handler's width below the name itself leaves the name no room:
        // it is cut at its column's edge, or runs on into the next column
        // (into its name) or off the paper where the column ends a band.
        if (colHandler.count(dc) && clampSize(colHandler[dc]->Least()) + spacing < nameWidth + gIndent.Hi)
            d.FirstDue = false;
        if (k.Decor == dcHtml && (z.Handler || colHandler.count(dc)))
            d.FirstDue = false;
        if (e.NameCutCols.count(cell.Col))
            d.FirstDue = false;
        // A text stands half a "g" of the settings' Font into its column,
        // which is its widest text and the spacing wide: where that half
        // "g" is more than the spacing and the right margin, the column
        // ending a band runs its widest texts off the paper.
        bool spansCols = false; // its text counts not in its column's width
        for (const TMerge& mg : s.Merges)
            spansCols = spansCols || (mg.Col == dc && mg.Row == dr && mg.SpanX > 1);
        if (textWidth.count(cell.Col) && !colHandler.count(dc) && !spansCols) {
            const double name = m.Width(KalTest::CellText(cell.Col, cell.Row), pt);
            const double diff = name - textWidth[cell.Col];
            const double beyond = gIndent.Hi + (diff > 0 ? diff * scale.Hi : diff * scale.Lo) +
                                  name * scale.Hi * kTol + kTolUnits - spacing;
            if (beyond > s.RightSize)
                d.FirstDue = false;
        }
        e.Data[cell] = d;
    }
    // Fixed cells of several lines: whole wherever they stand while their
    // row fits a page (a handler may shrink or grow it, as with data rows).
    for (int dr = 0; dr < int(rows.size()); ++dr) {
        if (!rowSize.count(dr))
            continue;
        const int r = rows[size_t(dr)];
        for (int dc = 0; dc < int(cols.size()); ++dc) {
            const int c = cols[size_t(dc)];
            if (!isFixed(c, r))
                continue;
            const TContent k = s.ContentOf(c, r);
            if (k.Parts() < 2 || k.Wrap)
                continue;
            int due = k.Parts();
            if (rowSize[dr].Printed.Hi > roomH.Lo)
                due = std::min(due, k.Words == 1 ? linesWithin(c, r, roomCut.Lo) : 1);
            if (rowSize[dr].Handler || colSize.count(dc) == 0 || colSize[dc].Hi > roomW.Lo || e.Crowded)
                due = 1;
            e.FixedParts[TCell{r, c}] = {k.Parts(), due};
        }
    }
    // OnPrintNewPage's breaks between data rows printed one after the
    // other (checked where display rows are real rows).
    if (s.HiddenRows.empty() && !p.SelectedOnly) {
        std::set<int> dataRows;
        for (const TCell& c : data)
            dataRows.insert(c.Row);
        for (int b : s.NewPageAfter) {
            const auto at = dataRows.find(b);
            if (at == dataRows.end() || at == dataRows.begin() || std::next(at) == dataRows.end())
                continue;
            e.Breaks.push_back({*std::prev(at), b, *std::next(at)});
        }
    }
    // A new page asked for beside the fixed rows may leave a page of them
    // alone.
    for (int b : s.NewPageAfter)
        e.EmptyPagesMayBe = e.EmptyPagesMayBe || b <= s.FixedRows;
    // The label "Page <n>/<N>" (or "<n>-<b>") in the footer or header font,
    // in its slot.
    {
        const double label = m.Width(QStringLiteral("Page 999/999"), s.FrameSize) * (1 + kTol) + kTolUnits;
        const bool left = s.PageNr == ppTopLeft || s.PageNr == ppBottomLeft;
        const bool right = s.PageNr == ppTopRight || s.PageNr == ppBottomRight;
        const double need = left ? s.LeftSize + label : right ? label + s.RightSize + 20 : label;
        // On a crowded page the label may run into the rows: it is read
        // back only where the page has room for them.
        e.LabelFits = need < pageW && !e.Crowded;
        if (s.Date != ppNone || s.Time != ppNone || s.Title != ppNone)
            e.LabelFits = e.LabelFits && pageW > 900; // texts of the other edge never run into it there
    }
    e.TotalMayLack = s.Fast != fsOff;
    // Where no data cell's name fits the page's width (margins leaving it
    // next to no room), the pages hold the cells cut at its edge, nothing
    // that can be read.
    e.EmptyPagesMayBe = e.EmptyPagesMayBe || (!e.Data.empty() && std::none_of(e.Data.begin(), e.Data.end(), [](const auto& d) {
                                                   return d.second.FirstDue;
                                               }));
    e.EmptyPagesMayBe = e.EmptyPagesMayBe || oneLine.Hi > roomH.Lo;
    // Fixed cells of the rows and columns printed: those of the
    // rectangle's own fixed rows and columns come out as any row or column
    // does, the repeated ones at least once where they repeat on the first
    // page (band) and never have to give way (every data row fitting the
    // room beside them, every data column beside the repeated columns).
    const auto sum = [&](const std::vector<int>& v, const std::map<int, TRange>& z) {
        double hi = 0;
        for (int x : v)
            hi += z.at(x).Hi;
        return hi;
    };
    const auto largest = [&](const std::vector<int>& v, const std::map<int, TRange>& z) {
        double hi = 0;
        for (int x : v)
            hi = std::max(hi, z.at(x).Hi);
        return hi;
    };
    const bool rowsNeverGiveWay = sum(e.RepeatedRows, e.RowSize) + largest(e.DataRows, e.RowSize) <= e.RoomH.Lo;
    const bool colsNeverGiveWay = sum(e.RepeatedCols, e.ColSize) + largest(e.DataCols, e.ColSize) <= e.RoomW.Lo;
    const auto in = [](const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); };
    for (int r = 0; r < s.Rows; ++r)
        for (int c = 0; c < s.Cols; ++c) {
            if (r >= s.FixedRows && c >= s.FixedCols)
                continue;
            const int dr = shownRowOf[size_t(r)], dc = shownColOf[size_t(c)];
            if (dr < 0 || dc < 0 || !p.RowPrinted(dr) || !p.ColPrinted(dc))
                continue;
            e.FixedAllowed.insert(TCell{r, c});
            // (The repeats of other pages or bands than the first need
            // pages or bands that may not be.)
            const bool rowSure = r >= s.FixedRows || in(e.OwnRows, r) ||
                                 (in(e.RepeatedRows, r) && e.RepeatRowsFirst && rowsNeverGiveWay);
            const bool colSure = c >= s.FixedCols || in(e.OwnCols, c) ||
                                 (in(e.RepeatedCols, c) && e.RepeatColsFirst && colsNeverGiveWay);
            // A name wider than the page's room is cut at the paper's edge.
            const double nameWidth = (m.Width(FixedCellText(c, r), s.FixedPt()) * (1 + kTol) + gIndent.Hi) * scale.Hi +
                                     kTolUnits;
            if (nameWidth > roomW.Lo)
                e.FixedUnread.insert(TCell{r, c});
            else if (rowSure && colSure && !e.NameCutCols.count(c) && !e.Crowded)
                e.FixedShown.insert(TCell{r, c});
        }
    return e;
}

std::vector<TFinding> Check(const TGridShape& s, const TExpected& e, const QVector<TPdfPage>& pages)
{
    std::vector<TFinding> out;
    const auto add = [&](const std::string& kind, const std::string& text) { out.push_back({kind, text}); };
    const int n = int(pages.size());
    const size_t count = pages.size();

    // The paper.
    const double wantW = s.PageWidthMm() * 72 / 25.4, wantH = s.PageHeightMm() * 72 / 25.4;
    std::vector<std::string> paper;
    for (int i = 0; i < n; ++i)
        if (std::abs(pages[i].Width - wantW) > 1.5 || std::abs(pages[i].Height - wantH) > 1.5)
            paper.push_back("page " + std::to_string(i + 1) + " is " + std::to_string(int(pages[i].Width)) + "x" +
                            std::to_string(int(pages[i].Height)) + " pt");
    if (!paper.empty())
        add("a page not of the paper asked for", Few(paper));

    // Where each name stands: the pages, once for every time it stands
    // there. A word running over the page's edge is cut there (the reader
    // keeps only what lies on the page): it names nothing.
    std::map<TCell, std::vector<int>> first;
    std::map<std::pair<TCell, int>, std::vector<int>> parts;
    std::vector<std::map<TCell, int>> fixedOn(count);
    std::vector<std::map<TCell, std::set<int>>> fixedPartsOn(count);
    std::vector<std::set<int>> dataRowsOn(count), dataColsOn(count);
    // How far down each data row's texts reach on each page, from the top
    // of their first line to the foot of their last (in points).
    std::vector<std::map<int, std::pair<double, double>>> inkOn(count);
    std::vector<int> dataOn(count, 0);
    // Pages holding data cells whose names need not be read: cut at the
    // page's edge (a column wider than the page) or at a column a handler
    // made narrower than the name. Such a page reads the name run over
    // the edge, or its leading letters ("r1" of "r1c4") alone.
    std::set<QString> cutNames;
    for (const auto& [cell, d] : e.Data)
        if (!d.FirstDue) {
            const QString name = KalTest::CellText(cell.Col, cell.Row);
            for (qsizetype k = 2; k <= name.size(); ++k)
                cutNames.insert(name.left(k));
        }
    std::vector<bool> dataCutOn(count, false);
    std::vector<std::string> unasked;
    // A line cut at its column's edge ends in the leading letters of its
    // last word, which may read as the cell's own name ("h1c1p11" cut to
    // "h1c1", "r12c0p1" to "r12c0"): a name right after the same cell's
    // name or a further word of it on its line is that cut word, not the
    // cell again.
    const auto cutPart = [](const TPdfWord* prev, const TPdfWord& w) {
        if (!prev || std::abs(prev->YMin - w.YMin) > 0.5 || prev->XMax > w.XMin)
            return false;
        static const QRegularExpression part(QStringLiteral("^([rh]\\d+c\\d+)(?:p\\d+)?$"));
        const QRegularExpressionMatch m = part.match(prev->Text);
        return m.hasMatch() && m.captured(1) == w.Text;
    };
    for (int i = 0; i < n; ++i) {
        const TPdfWord* prev = nullptr;
        for (const TPdfWord& w : pages[i].Words) {
            const TPdfWord* before = prev;
            prev = &w;
            if (cutPart(before, w))
                continue;
            if (cutNames.count(w.Text))
                dataCutOn[size_t(i)] = true;
            if (w.XMin < 0 || w.YMin < 0 || w.XMax > pages[i].Width || w.YMax > pages[i].Height) {
                const auto c = KalTest::ReadCellWord(w.Text);
                if (c && c->Part == 0 && e.Data.count(TCell{c->Row, c->Col}))
                    dataCutOn[size_t(i)] = true;
                continue;
            }
            int part = 0;
            if (const auto c = KalTest::ReadCellWord(w.Text)) {
                const TCell cell{c->Row, c->Col};
                const auto d = e.Data.find(cell);
                // A name cut short in a column a handler narrows may read as
                // another cell's.
                const bool cutShort = std::any_of(e.NameCutCols.begin(), e.NameCutCols.end(), [&](int col) {
                    return Name(TCell{cell.Row, col}).rfind(w.Text.toStdString(), 0) == 0;
                });
                if ((d == e.Data.end() || c->Part >= d->second.Parts) && cutShort) {
                    continue;
                } else if (d == e.Data.end() || c->Part >= d->second.Parts) {
                    const auto why = e.NotAsked.find(cell);
                    unasked.push_back(w.Text.toStdString() + " on page " + std::to_string(i + 1) + " (" +
                                      (why != e.NotAsked.end() ? why->second : std::string("no such cell")) + ")");
                } else if (c->Part == 0) {
                    first[cell].push_back(i + 1);
                    auto [ink, fresh] = inkOn[size_t(i)].try_emplace(cell.Row, w.YMin, w.YMax);
                    ink->second = {std::min(ink->second.first, w.YMin), std::max(ink->second.second, w.YMax)};
                    dataRowsOn[size_t(i)].insert(cell.Row);
                    dataColsOn[size_t(i)].insert(cell.Col);
                    ++dataOn[size_t(i)];
                } else {
                    parts[{cell, c->Part}].push_back(i + 1);
                    if (auto ink = inkOn[size_t(i)].find(cell.Row); ink != inkOn[size_t(i)].end())
                        ink->second = {std::min(ink->second.first, w.YMin), std::max(ink->second.second, w.YMax)};
                }
            } else if (const auto f = FixedWord(w.Text, &part); f && part == 0)
                ++fixedOn[size_t(i)][*f];
            else if (f)
                fixedPartsOn[size_t(i)][*f].insert(part);
        }
    }
    if (!unasked.empty())
        add("a cell printed that was not asked for", Few(unasked));

    // Every data cell exactly once, its further lines and words with it;
    // a cell whose text may run off the paper below its row not where a
    // page shows no data (that row ran off it).
    const bool pageWithoutData = std::any_of(dataOn.begin(), dataOn.end(), [](int k) { return k == 0; });
    bool ranOff = false;
    std::vector<std::string> missing, twice, partMissing, partTwice, partApart;
    for (const auto& [cell, d] : e.Data) {
        const auto it = first.find(cell);
        if (it == first.end()) {
            if (d.FirstDue && d.MayRunOff && pageWithoutData)
                ranOff = true;
            else if (d.FirstDue)
                missing.push_back(Name(cell));
            continue;
        }
        // A name cut short may read as another whose name begins it
        // ("r0c10" as "r0c1").
        const bool cutMayRead = std::any_of(e.NameCutCols.begin(), e.NameCutCols.end(), [&](int c) {
            return c == cell.Col || Name(TCell{cell.Row, c}).rfind(Name(cell), 0) == 0;
        });
        if (it->second.size() > 1 && !cutMayRead)
            twice.push_back(Name(cell) + " (pages " + PagesText(it->second) + ")");
        int due = 1, lacking = 0, got = 1;
        std::string firstLacking;
        for (int k = 1; k < d.Parts; ++k) {
            const auto pt = parts.find({cell, k});
            const std::string name = Name(cell) + "p" + std::to_string(k);
            due += d.Due(k) ? 1 : 0;
            if (pt == parts.end()) {
                if (d.Due(k) && lacking++ == 0)
                    firstLacking = name;
                continue;
            }
            ++got;
            if (pt->second.size() > 1 && !e.NameCutCols.count(cell.Col))
                partTwice.push_back(name + " (pages " + PagesText(pt->second) + ")");
            else if (pt->second[0] != it->second[0])
                partApart.push_back(name + " on page " + std::to_string(pt->second[0]) + ", its cell on page " +
                                    std::to_string(it->second[0]));
        }
        if (lacking > 0)
            partMissing.push_back(Name(cell) + " (" + std::to_string(got) + " of " +
                                  std::to_string(d.Parts) + " parts of which " + std::to_string(due) +
                                  " due, from " + firstLacking + ")");
    }
    if (!missing.empty())
        add("a data cell not printed", Few(missing));
    if (!twice.empty())
        add("a data cell printed more than once", Few(twice));
    if (!partMissing.empty())
        add("a line or word of a cell not printed", Few(partMissing));
    if (!partTwice.empty())
        add("a line or word of a cell printed more than once", Few(partTwice));
    if (!partApart.empty())
        add("a line or word of a cell on another page than the cell", Few(partApart));


    // The labels: "n/N" of the pages that came out for one band ("1" alone
    // for a single page), "k-b" for several bands, each band's pages
    // numbered from 1 and the bands from 1 in order, a band's columns left
    // of the next band's; within a band each row on one page.
    static const QRegularExpression bandLabel(QStringLiteral("^(\\d+)-(\\d+)$"));
    std::vector<QString> labels;
    bool bands = false;
    for (const TPdfPage& pg : pages) {
        labels.push_back(KalTest::LabelOf(pg));
        bands = bands || bandLabel.match(labels.back()).hasMatch();
    }
    std::vector<std::string> wrong;
    std::vector<int> bandOf(count, 1), pageInBand(count, 1); // as the labels tell them
    if (!bands) {
        for (int i = 0; i < n; ++i) {
            pageInBand[size_t(i)] = i + 1;
            const QString want = n == 1 ? QStringLiteral("1") : QStringLiteral("%1/%2").arg(i + 1).arg(n);
            // Without a count before the print the total may be unknown.
            if (labels[size_t(i)] != want && !(e.TotalMayLack && labels[size_t(i)] == QString::number(i + 1)))
                wrong.push_back("page " + std::to_string(i + 1) + " reads " + labels[size_t(i)].toStdString() +
                                ", not " + want.toStdString());
        }
    } else {
        int band = 1, inBand = 0;
        for (int i = 0; i < n; ++i) {
            const QRegularExpressionMatch m = bandLabel.match(labels[size_t(i)]);
            if (!m.hasMatch()) {
                wrong.push_back("page " + std::to_string(i + 1) + " reads " + labels[size_t(i)].toStdString() +
                                " among band labels");
                bandOf[size_t(i)] = band;
                pageInBand[size_t(i)] = ++inBand;
                continue;
            }
            const int k = m.captured(1).toInt(), b = m.captured(2).toInt();
            if (b != band || k != inBand + 1) {
                if (!(b == band + 1 && k == 1 && inBand > 0))
                    wrong.push_back("page " + std::to_string(i + 1) + " reads " + labels[size_t(i)].toStdString() +
                                    ", not " + std::to_string(inBand + 1) + "-" + std::to_string(band) + " or 1-" +
                                    std::to_string(band + 1));
            }
            band = b;
            inBand = k;
            bandOf[size_t(i)] = b;
            pageInBand[size_t(i)] = k;
        }
        if (band == 1 && wrong.empty())
            wrong.push_back("band labels \"k-1\" on a print of one band");
        // Each band's columns left of the next band's.
        std::map<int, std::pair<int, int>> span; // band -> lowest and highest data column
        for (int i = 0; i < n; ++i)
            for (int c : dataColsOn[size_t(i)]) {
                auto [it, fresh] = span.try_emplace(bandOf[size_t(i)], c, c);
                it->second.first = std::min(it->second.first, c);
                it->second.second = std::max(it->second.second, c);
            }
        for (auto it = span.begin(); it != span.end() && std::next(it) != span.end(); ++it)
            if (it->second.second >= std::next(it)->second.first)
                wrong.push_back("band " + std::to_string(it->first) + " holds columns up to " +
                                std::to_string(it->second.second) + ", band " + std::to_string(std::next(it)->first) +
                                " from " + std::to_string(std::next(it)->second.first));
    }
    // Within a band (the one band, or each labelled one), a row's data
    // cells stand on one page.
    std::map<std::pair<int, int>, std::vector<int>> rowPages; // (band, row) -> pages
    for (int i = 0; i < n; ++i)
        for (int r : dataRowsOn[size_t(i)])
            rowPages[{bandOf[size_t(i)], r}].push_back(i + 1);
    std::vector<std::string> unbroken;
    for (const TExpected::TBreak& b : e.Breaks)
        for (const auto& [key, pg] : rowPages)
            if (key.second == b.At) {
                const auto before = rowPages.find({key.first, b.Before});
                const auto after = rowPages.find({key.first, b.After});
                if (before == rowPages.end() || after == rowPages.end() || pg.empty())
                    continue;
                if (before->second.back() == pg.front() && after->second.front() == pg.back())
                    unbroken.push_back("rows " + std::to_string(b.Before) + ", " + std::to_string(b.At) + " and " +
                                       std::to_string(b.After) + " on page " + std::to_string(pg.front()));
            }
    if (!unbroken.empty())
        add("a row after a new page asked for by OnPrintNewPage on the same page", Few(unbroken));
    for (const auto& [key, pg] : rowPages)
        if (pg.size() > 1)
            wrong.push_back("row " + std::to_string(key.second) + " of band " + std::to_string(key.first) +
                            " on pages " + PagesText(pg));
    if (!wrong.empty() && e.LabelFits)
        add("page labels that do not agree with the pages", Few(wrong, 6));

    // Where each data row and column stands in the order they print, and
    // the data columns each band's pages show.
    std::map<int, int> rowPos, colPos;
    for (size_t k = 0; k < e.DataRows.size(); ++k)
        rowPos[e.DataRows[k]] = int(k);
    for (size_t k = 0; k < e.DataCols.size(); ++k)
        colPos[e.DataCols[k]] = int(k);
    std::map<int, std::set<int>> bandCols; // band -> positions of its data columns
    for (int i = 0; i < n; ++i)
        for (int c : dataColsOn[size_t(i)])
            if (colPos.count(c))
                bandCols[bandOf[size_t(i)]].insert(colPos[c]);
    const auto posOf = [](const std::map<int, int>& pos, int x) {
        const auto it = pos.find(x);
        return it == pos.end() ? -1 : it->second;
    };
    // The positions of the data rows a page may start with: those after
    // the last one its band's pages before it show, up to the first it
    // shows (rows between them show no name: covered by a merged cell).
    // Its data rows as read: the first and last positions (-1: none).
    const auto rowsSpan = [&](int i) {
        int first = -1, last = -1;
        for (int r : dataRowsOn[size_t(i)])
            if (const int k = posOf(rowPos, r); k >= 0) {
                first = first < 0 ? k : std::min(first, k);
                last = std::max(last, k);
            }
        return std::pair{first, last};
    };
    std::vector<int> lastBefore(count, -1), firstAfter(count, int(e.DataRows.size()));
    {
        std::map<int, int> last; // band -> last data row position shown so far
        for (int i = 0; i < n; ++i) {
            const int b = bandOf[size_t(i)];
            lastBefore[size_t(i)] = last.count(b) ? last[b] : -1;
            if (const auto [f, l] = rowsSpan(i); l >= 0)
                last[b] = std::max(lastBefore[size_t(i)], l);
        }
        std::map<int, int> first; // band -> first data row position of the pages after
        for (int i = n - 1; i >= 0; --i) {
            const int b = bandOf[size_t(i)];
            firstAfter[size_t(i)] = first.count(b) ? first[b] : int(e.DataRows.size());
            if (const auto [f, l] = rowsSpan(i); f >= 0)
                first[b] = std::min(firstAfter[size_t(i)], f);
        }
    }
    // The largest of the rows (columns) at positions From..To.
    const auto largest = [](const std::vector<int>& order, const std::map<int, TRange>& size, int From, int To) {
        double hi = 0;
        for (int k = std::max(0, From); k <= To && k < int(order.size()); ++k)
            hi = std::max(hi, size.at(order[size_t(k)]).Hi);
        return hi;
    };
    // Of the fixed rows (columns) repeated, those that fit the room beside
    // the page's first row (the band's first column) of height First, from
    // the first one on. A row is as high there as its lines: a row whose
    // eighth and gaps do not fit beside the repeated rows is cut in them,
    // not in the repeats.
    const auto fitting = [](const std::vector<int>& repeated, const std::map<int, TRange>& size, double First,
                            double Room) {
        std::vector<int> due;
        double used = First;
        for (int x : repeated) {
            used += size.at(x).Hi;
            if (used > Room)
                break;
            due.push_back(x);
        }
        return due;
    };
    const auto in = [](const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); };
    // The repeated fixed columns due on each band, beside its first column.
    std::map<int, std::vector<int>> colsDue; // band -> fixed columns
    for (const auto& [b, shown] : bandCols) {
        if (shown.empty() || e.RepeatedCols.empty() || (b == 1 && !e.RepeatColsFirst))
            continue;
        int before = -1; // the last data column of the bands before
        for (const auto& [ob, os] : bandCols)
            if (ob < b && !os.empty())
                before = std::max(before, *os.rbegin());
        // Own fixed columns the first band could not hold may begin the
        // band: it then repeats none.
        if (b > 1 && before < 0 && e.OwnCols.size() > 1)
            continue;
        colsDue[b] = fitting(e.RepeatedCols, e.ColSize, largest(e.DataCols, e.ColSize, before + 1, *shown.begin()),
                             e.RoomW.Lo);
    }
    // The repeated fixed rows due on each page, beside its first row.
    std::vector<std::vector<int>> rowsDue(count);
    for (int i = 0; i < n; ++i) {
        const auto [f, l] = rowsSpan(i);
        if (f < 0 || e.RepeatedRows.empty() || (pageInBand[size_t(i)] == 1 && !e.RepeatRowsFirst))
            continue;
        // A page after own fixed rows that one page could not hold may
        // start within them: it repeats those before its first.
        if (pageInBand[size_t(i)] > 1 && lastBefore[size_t(i)] < 0 && e.OwnRows.size() > 1)
            continue;
        // The page's first row as high as its lines stand on the page, where
        // the page shows which row that is and its tallest cell whole.
        double firstH = largest(e.DataRows, e.RowInk, lastBefore[size_t(i)] + 1, f);
        if (lastBefore[size_t(i)] + 1 == f) {
            const int r = e.DataRows[size_t(f)];
            const int c = e.RowTallest.count(r) ? e.RowTallest.at(r) : -1;
            const auto on = [&](const std::vector<int>& where) {
                return std::find(where.begin(), where.end(), i + 1) != where.end();
            };
            const auto shown = first.find(TCell{r, c});
            const auto d = e.Data.find(TCell{r, c});
            bool whole = c >= 0 && shown != first.end() && d != e.Data.end() && on(shown->second);
            for (int k = 1; whole && k < d->second.Parts; ++k) {
                const auto pt = parts.find({TCell{r, c}, k});
                whole = pt != parts.end() && on(pt->second);
            }
            if (whole) {
                const auto [top, foot] = inkOn[size_t(i)].at(r);
                firstH = std::min(firstH, (foot - top) * 254 / 72 + e.Gap.Hi + kTolUnits);
            }
        }
        rowsDue[size_t(i)] = fitting(e.RepeatedRows, e.RowSize, firstH, e.RoomH.Lo);
    }

    // No page without a data cell but where the paper shows why: the
    // rectangle's own fixed rows ahead of its band's data that leave no
    // room for the first data row beside them (own fixed columns: a band
    // of their own), or a row whose cells of the band are all covered by
    // merged cells.
    const auto sumHi = [](const std::vector<int>& v, const std::map<int, TRange>& size) {
        double hi = 0;
        for (int x : v)
            hi += size.at(x).Hi;
        return hi;
    };
    const bool ownRowsAlone = !e.OwnRows.empty() && !e.DataRows.empty() &&
                              sumHi(e.OwnRows, e.RowSize) + e.RowSize.at(e.DataRows.front()).Hi > e.RoomH.Lo;
    const bool ownColsAlone = !e.OwnCols.empty() && !e.DataCols.empty() &&
                              sumHi(e.OwnCols, e.ColSize) + e.ColSize.at(e.DataCols.front()).Hi > e.RoomW.Lo;
    std::vector<std::string> empty;
    std::set<int> bandsWithData;
    for (int i = 0; i < n; ++i) {
        const int b = bandOf[size_t(i)];
        const bool ahead = !bandsWithData.count(b);
        if (dataOn[size_t(i)] > 0)
            bandsWithData.insert(b);
        if (dataOn[size_t(i)] > 0 || dataCutOn[size_t(i)])
            continue;
        if ((ahead && (ownRowsAlone || ownColsAlone)) || (!bandCols.count(b) && ownColsAlone))
            continue;
        // The band's columns as its pages show them, or those between the
        // bands beside it.
        std::vector<int> bandColumns;
        if (const auto it = bandCols.find(b); it != bandCols.end())
            for (int k : it->second)
                bandColumns.push_back(e.DataCols[size_t(k)]);
        else {
            int lo = -1, hi = int(e.DataCols.size());
            for (const auto& [ob, os] : bandCols) {
                if (ob < b)
                    lo = std::max(lo, *os.rbegin());
                if (ob > b)
                    hi = std::min(hi, *os.begin());
            }
            for (int k = lo + 1; k < hi; ++k)
                bandColumns.push_back(e.DataCols[size_t(k)]);
        }
        bool covered = false;
        for (int k = lastBefore[size_t(i)] + 1; k < firstAfter[size_t(i)] && !covered; ++k)
            covered = !bandColumns.empty() && std::all_of(bandColumns.begin(), bandColumns.end(), [&](int c) {
                return e.Covered.count(TCell{e.DataRows[size_t(k)], c}) > 0;
            });
        if (!covered)
            empty.push_back("page " + std::to_string(i + 1) + " (" + std::to_string(pages[i].Words.size()) +
                            " words, " + std::to_string(fixedOn[size_t(i)].size()) + " fixed cells)");
    }
    // A band of columns a handler narrows below their names shows no name.
    if (!empty.empty() && !e.EmptyPagesMayBe && e.NameCutCols.empty() && !ranOff)
        add("a page without a data cell", Few(empty));

    // Fixed cells: of rows and columns printed, at most once a page, each at
    // least once where it must be; over each page's columns the rectangle's
    // own fixed rows on a band's first page and the repeated rows due on
    // the page, beside its rows the own fixed columns on the first band and
    // the repeated ones due on its band.
    std::vector<std::string> fixedTwice, fixedStray, fixedNever, rowGone, colGone;
    std::set<TCell> fixedSeen;
    for (int i = 0; i < n; ++i) {
        for (const auto& [cell, k] : fixedOn[size_t(i)]) {
            fixedSeen.insert(cell);
            if (!e.FixedAllowed.count(cell))
                fixedStray.push_back(FixedName(cell) + " on page " + std::to_string(i + 1));
            else if (k > 1)
                fixedTwice.push_back(FixedName(cell) + " " + std::to_string(k) + " times on page " +
                                     std::to_string(i + 1));
        }
        std::vector<int> rows = rowsDue[size_t(i)], cols;
        if (pageInBand[size_t(i)] == 1)
            rows.insert(rows.end(), e.OwnRows.begin(), e.OwnRows.end());
        if (const auto it = colsDue.find(bandOf[size_t(i)]); it != colsDue.end())
            cols = it->second;
        if (bandOf[size_t(i)] == 1)
            cols.insert(cols.end(), e.OwnCols.begin(), e.OwnCols.end());
        for (int r : rows)
            for (int c : dataColsOn[size_t(i)])
                if (!fixedOn[size_t(i)].count(TCell{r, c}) && !e.NameCutCols.count(c) &&
                    !e.FixedUnread.count(TCell{r, c}))
                    rowGone.push_back(FixedName(TCell{r, c}) + " not on page " + std::to_string(i + 1));
        for (int c : cols)
            for (int r : dataRowsOn[size_t(i)])
                if (!fixedOn[size_t(i)].count(TCell{r, c}) && !e.NameCutCols.count(c) &&
                    !e.FixedUnread.count(TCell{r, c}))
                    colGone.push_back(FixedName(TCell{r, c}) + " not on page " + std::to_string(i + 1));
    }
    for (const TCell& c : e.FixedShown)
        if (!fixedSeen.count(c))
            fixedNever.push_back(FixedName(c));
    if (!fixedStray.empty())
        add("a fixed cell printed of a row or column not printed", Few(fixedStray));
    if (!fixedTwice.empty())
        add("a fixed cell printed twice on a page", Few(fixedTwice));
    if (!fixedNever.empty())
        add("a fixed cell never printed", Few(fixedNever));
    if (!rowGone.empty() && e.LabelFits)
        add("a fixed row missing over a page's columns", Few(rowGone));
    if (!colGone.empty() && e.LabelFits)
        add("a fixed column missing beside a page's rows", Few(colGone));

    // A fixed cell of several lines stands whole where it stands as a row
    // or column of its own (the lines due of it), or as a repeat due on the
    // page; a repeat giving way may be cut.
    std::vector<std::string> fixedCut;
    for (int i = 0; i < n && e.LabelFits; ++i) {
        const int b = bandOf[size_t(i)];
        for (const auto& [cell, k] : fixedOn[size_t(i)]) {
            const auto fp = e.FixedParts.find(cell);
            if (fp == e.FixedParts.end())
                continue;
            const bool ownRow = in(e.OwnRows, cell.Row) && (pageInBand[size_t(i)] == 1 || dataOn[size_t(i)] == 0);
            const bool ownCol = in(e.OwnCols, cell.Col) && (b == 1 || !bandCols.count(b));
            const auto due = colsDue.find(b);
            const bool rowWhole = cell.Row >= s.FixedRows || ownRow || in(rowsDue[size_t(i)], cell.Row);
            const bool colWhole = cell.Col >= s.FixedCols || ownCol ||
                                  (due != colsDue.end() && in(due->second, cell.Col));
            if (!rowWhole || !colWhole)
                continue;
            const std::set<int>& seen = fixedPartsOn[size_t(i)][cell];
            int shown = 1;
            for (int part = 1; part < fp->second.first; ++part)
                shown += seen.count(part) ? 1 : 0;
            if (shown < fp->second.second)
                fixedCut.push_back(FixedName(cell) + " on page " + std::to_string(i + 1) + " with " +
                                   std::to_string(shown) + " of its " + std::to_string(fp->second.first) +
                                   " lines or words (" + std::to_string(fp->second.second) + " due)");
        }
    }
    if (!fixedCut.empty())
        add("a fixed cell cut though its row fits a page", Few(fixedCut));
    return out;
}

} // namespace PrintSweep
