// What a sweep shape must put on paper, and the pages checked against it.
#include "SweepExpect.h"

#include "support/PrintedCells.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

using KalTest::TPdfPage;
using KalTest::TPdfWord;

namespace PrintSweep {

namespace {

// The font of the page frame texts and of fixed cells is at most this large
// (the settings' fonts and the grid's fixed font are left as they come).
constexpr double kFramePt = 10;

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
    std::map<int, int> dataInRow, dataInCol; // display rows and columns printed -> their data cells
    for (int dr = s.FixedRows; dr < int(rows.size()); ++dr)
        for (int dc = s.FixedCols; dc < int(cols.size()); ++dc) {
            const TCell cell{rows[size_t(dr)], cols[size_t(dc)]};
            const bool printed = p.RowInRect(dr) && p.ColInRect(dc) && p.RowSelected(dr) && p.ColSelected(dc);
            if (printed) {
                dataInRow[dr] += 0;
                dataInCol[dc] += 0;
            }
            if (covered.count({dc, dr}))
                e.NotAsked[cell] = "it is covered by a merged cell";
            else if (!p.RowInRect(dr) || !p.ColInRect(dc))
                e.NotAsked[cell] = "it lies outside the rectangle printed";
            else if (!p.RowSelected(dr) || !p.ColSelected(dc))
                e.NotAsked[cell] = "its row or column is not selected";
            else {
                data.push_back(cell);
                ++dataInRow[dr];
                ++dataInCol[dc];
            }
        }
    for (const auto* m : {&dataInRow, &dataInCol})
        for (const auto& [i, k] : *m)
            e.EmptyPagesMayBe = e.EmptyPagesMayBe || k == 0;
    e.EmptyPagesMayBe = e.EmptyPagesMayBe || !s.Merges.empty();

    // What may not fit: bounds of the heights of the header, the footer and
    // the repeated fixed rows, and of the cells, in millimetres. Fonts grow
    // with the columns when the print may fit them to a wider page.
    const double pageW = s.PageWidthMm(), pageH = s.PageHeightMm();
    const double margins = (s.LeftSize + s.RightSize) / 10.0;
    const double spacing = 2 + s.ColumnSpacing / 10.0;
    double grow = 1;
    if (s.Fit == fpGrow || s.Fit == fpAlways || (s.Fit == fpCustom && s.FitAllowed)) {
        double least = 0;
        for (int dc = 0; dc < int(cols.size()); ++dc) {
            if (!p.ColPrinted(dc))
                continue;
            const int c = cols[size_t(dc)];
            if (s.NoAutoSize) {
                least += PxToMm(s.Widths.at(c)) * 0.9;
                continue;
            }
            int chars = 0;
            for (int dr = 0; dr < int(rows.size()); ++dr)
                if (p.RowPrinted(dr))
                    chars = std::max(chars, int(KalTest::CellText(c, rows[size_t(dr)]).size()));
            least += chars * CharLoMm(s.FontSize);
        }
        grow = std::max(1.0, 1.2 * (pageW - margins) / std::max(1.0, least));
    }
    const double line = LineHiMm(s.FontSize) * grow, frameLine = LineHiMm(kFramePt);
    const double rowExtra = 2 + s.RowSpacing / 10.0;
    const auto linesOf = [&](const TContent& k) { return k.Wrap && s.NoAutoSize ? k.Parts() : k.Lines; };
    const bool top = s.PageNr <= ppTopCenter || (s.Title >= ppTopLeft && s.Title <= ppTopCenter) ||
                     (s.Date >= ppTopLeft && s.Date <= ppTopCenter) || (s.Time >= ppTopLeft && s.Time <= ppTopCenter);
    const int titleExtra = std::max(0, s.TitleLines - 1);
    const bool titleTop = s.Title >= ppTopLeft && s.Title <= ppTopCenter;
    const bool titleBottom = s.Title >= ppBottomLeft;
    double header = s.HeaderSize / 10.0 + s.TitleSpacing / 10.0 + 1;
    if (top)
        header += (1 + (titleTop ? titleExtra : 0)) * frameLine + 2;
    const double footer = s.FooterSize / 10.0 + (2 + (titleBottom ? titleExtra : 0)) * frameLine + 3;
    // The fixed rows and columns beside the data: repeated on every page
    // and band, or the rectangle's own on the first; either way they give
    // way to a data row or column that does not fit beside them.
    double fixedRows = 0;
    if (s.RepeatFixedRows || p.Rect.Top < s.FixedRows)
        for (int r = 0; r < s.FixedRows; ++r) {
            int lines = 1;
            for (int c = 0; c < s.Cols; ++c)
                lines = std::max(lines, linesOf(s.ContentOf(c, r)));
            fixedRows += lines * std::max(line, LineHiMm(kFramePt) * grow) + rowExtra;
        }
    double fixedCols = 0;
    if (s.RepeatFixedCols || p.Rect.Left < s.FixedCols)
        for (int c = 0; c < s.FixedCols; ++c)
            fixedCols += (s.NoAutoSize ? PxToMm(s.Widths.at(c)) : WordChars(c, s.Rows, 1) * CharHiMm(kFramePt) * grow) +
                         spacing;
    const double roomH = pageH - header - footer - fixedRows;
    const double roomW = pageW - margins - fixedCols - spacing;
    e.Crowded = line + rowExtra > roomH || roomW < 10;

    std::map<int, double> rowHeight, colWidth; // of the data rows and columns printed, at most
    for (const TCell& cell : data) {
        const TContent k = s.ContentOf(cell.Col, cell.Row);
        TExpected::TData d;
        d.Parts = k.Parts();
        // A word-wrapped cell's lines are as wide as its column at most.
        double width = k.Words * (WordChars(cell.Col, cell.Row, k.Parts()) + 1) * CharHiMm(s.FontSize) * grow;
        if (k.Wrap && s.NoAutoSize)
            width = std::min(width, PxToMm(s.Widths.at(cell.Col)) * grow);
        const double height = linesOf(k) * line + rowExtra;
        d.MayCut = height > roomH || width > roomW;
        e.Data[cell] = d;
        rowHeight[cell.Row] = std::max(rowHeight[cell.Row], height);
        colWidth[cell.Col] = std::max(colWidth[cell.Col], s.NoAutoSize ? PxToMm(s.Widths.at(cell.Col)) * grow : width);
    }
    for (const auto& [r, h] : rowHeight)
        if (fixedRows > 0 && h > roomH)
            e.RowsCrowdingFixed.insert(r);
    for (const auto& [c, w] : colWidth)
        if (fixedCols > 0 && w > roomW)
            e.ColsCrowdingFixed.insert(c);

    // Fixed cells of the rows and columns printed.
    if (!e.Crowded) {
        for (int r = 0; r < s.FixedRows; ++r)
            if (p.FixedRowPrinted(r)) {
                if (p.RowInRect(r) || p.Rect.Top >= s.FixedRows)
                    e.RowsFirstPage.push_back(r);
                if (s.RepeatFixedRows)
                    e.RowsOtherPages.push_back(r);
            }
        for (int c = 0; c < s.FixedCols; ++c)
            if (p.FixedColPrinted(c)) {
                if (p.ColInRect(c) || p.Rect.Left > s.FixedCols)
                    e.ColsFirstBand.push_back(c);
                if (s.RepeatFixedCols)
                    e.ColsOtherBands.push_back(c);
            }
    }
    const auto in = [](const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); };
    std::vector<int> shownRow(size_t(s.Rows), -1), shownCol(size_t(s.Cols), -1);
    for (size_t i = 0; i < rows.size(); ++i)
        shownRow[size_t(rows[i])] = int(i);
    for (size_t i = 0; i < cols.size(); ++i)
        shownCol[size_t(cols[i])] = int(i);
    for (int r = 0; r < s.Rows; ++r)
        for (int c = 0; c < s.Cols; ++c) {
            if (r >= s.FixedRows && c >= s.FixedCols)
                continue;
            const int dr = shownRow[size_t(r)], dc = shownCol[size_t(c)];
            if (dr < 0 || dc < 0 || !p.RowPrinted(dr) || !p.ColPrinted(dc))
                continue;
            e.FixedAllowed.insert(TCell{r, c});
            // A fixed row or column, the rectangle's own too, gives way to
            // a data row or column that does not fit beside it.
            const bool rowSure = r >= s.FixedRows || (in(e.RowsFirstPage, r) && e.RowsCrowdingFixed.empty());
            const bool colSure = c >= s.FixedCols || (in(e.ColsFirstBand, c) && e.ColsCrowdingFixed.empty());
            if (rowSure && colSure)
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
    std::vector<std::set<int>> dataRowsOn(count), dataColsOn(count);
    std::vector<int> dataOn(count, 0);
    std::vector<std::string> unasked;
    for (int i = 0; i < n; ++i)
        for (const TPdfWord& w : pages[i].Words) {
            if (w.XMin < 0 || w.YMin < 0 || w.XMax > pages[i].Width || w.YMax > pages[i].Height)
                continue;
            int part = 0;
            if (const auto c = KalTest::ReadCellWord(w.Text)) {
                const TCell cell{c->Row, c->Col};
                const auto d = e.Data.find(cell);
                if (d == e.Data.end() || c->Part >= d->second.Parts) {
                    const auto why = e.NotAsked.find(cell);
                    unasked.push_back(w.Text.toStdString() + " on page " + std::to_string(i + 1) + " (" +
                                      (why != e.NotAsked.end() ? why->second : std::string("no such cell")) + ")");
                } else if (c->Part == 0) {
                    first[cell].push_back(i + 1);
                    dataRowsOn[size_t(i)].insert(cell.Row);
                    dataColsOn[size_t(i)].insert(cell.Col);
                    ++dataOn[size_t(i)];
                } else
                    parts[{cell, c->Part}].push_back(i + 1);
            } else if (const auto f = FixedWord(w.Text, &part); f && part == 0)
                ++fixedOn[size_t(i)][*f];
        }
    if (!unasked.empty())
        add("a cell printed that was not asked for", Few(unasked));

    // Every data cell exactly once, its further lines and words with it.
    std::vector<std::string> missing, twice, partMissing, partTwice, partApart;
    for (const auto& [cell, d] : e.Data) {
        const auto it = first.find(cell);
        if (it == first.end()) {
            missing.push_back(Name(cell));
            continue;
        }
        if (it->second.size() > 1)
            twice.push_back(Name(cell) + " (pages " + PagesText(it->second) + ")");
        for (int k = 1; k < d.Parts; ++k) {
            const auto pt = parts.find({cell, k});
            const std::string name = Name(cell) + "p" + std::to_string(k);
            if (pt == parts.end()) {
                if (!d.MayCut)
                    partMissing.push_back(name);
                continue;
            }
            if (pt->second.size() > 1)
                partTwice.push_back(name + " (pages " + PagesText(pt->second) + ")");
            else if (pt->second[0] != it->second[0])
                partApart.push_back(name + " on page " + std::to_string(pt->second[0]) + ", its cell on page " +
                                    std::to_string(it->second[0]));
        }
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

    // No page without a data cell.
    std::vector<std::string> empty;
    for (int i = 0; i < n; ++i)
        if (dataOn[size_t(i)] == 0)
            empty.push_back("page " + std::to_string(i + 1) + " (" + std::to_string(pages[i].Words.size()) +
                            " words, " + std::to_string(fixedOn[size_t(i)].size()) + " fixed cells)");
    if (!empty.empty() && !e.EmptyPagesMayBe)
        add("a page without a data cell", Few(empty));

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
            if (labels[size_t(i)] != want)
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
    for (const auto& [key, pg] : rowPages)
        if (pg.size() > 1)
            wrong.push_back("row " + std::to_string(key.second) + " of band " + std::to_string(key.first) +
                            " on pages " + PagesText(pg));
    if (!wrong.empty())
        add("page labels that do not agree with the pages", Few(wrong, 6));

    // Fixed cells: of rows and columns printed, at most once a page, each at
    // least once, and on each page the fixed rows over its columns and the
    // fixed columns beside its rows, as the page's place in its band and the
    // band's place among the bands (as labelled) ask for.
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
        const std::vector<int>& rows = pageInBand[size_t(i)] == 1 ? e.RowsFirstPage : e.RowsOtherPages;
        const std::vector<int>& cols = bandOf[size_t(i)] == 1 ? e.ColsFirstBand : e.ColsOtherBands;
        const auto crowds = [](const std::set<int>& on, const std::set<int>& crowding) {
            return std::any_of(on.begin(), on.end(), [&](int x) { return crowding.count(x) > 0; });
        };
        if (!crowds(dataRowsOn[size_t(i)], e.RowsCrowdingFixed))
            for (int r : rows)
                for (int c : dataColsOn[size_t(i)])
                    if (!fixedOn[size_t(i)].count(TCell{r, c}))
                        rowGone.push_back(FixedName(TCell{r, c}) + " not on page " + std::to_string(i + 1));
        if (!crowds(dataColsOn[size_t(i)], e.ColsCrowdingFixed))
            for (int c : cols)
                for (int r : dataRowsOn[size_t(i)])
                    if (!fixedOn[size_t(i)].count(TCell{r, c}))
                        colGone.push_back(FixedName(TCell{r, c}) + " not on page " + std::to_string(i + 1));
    }
    for (const TCell& c : e.FixedShown)
        if (!fixedSeen.count(c))
            fixedNever.push_back(FixedName(c));
    if (!fixedStray.empty())
        add("a fixed cell printed of a row or column not printed", Few(fixedStray));
    if (!fixedTwice.empty())
        add("a fixed cell printed twice on a page", Few(fixedTwice));
    if (!fixedNever.empty() && !e.Crowded)
        add("a fixed cell never printed", Few(fixedNever));
    if (!rowGone.empty())
        add("a fixed row missing over a page's columns", Few(rowGone));
    if (!colGone.empty())
        add("a fixed column missing beside a page's rows", Few(colGone));
    return out;
}

} // namespace PrintSweep
