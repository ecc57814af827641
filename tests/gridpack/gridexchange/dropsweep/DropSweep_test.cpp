// Seeded drops between string grids of random shapes and settings, each
// run through the platform's drag loop and compared with a small model of
// what a person expects: every cell, the row and column counts, the hidden
// rows once shown again, and the effect the drag's source hears.
//
// The drags carry text, the cell stream or the pressed cell's rich text, go
// to another grid or within one, from a block or from rows picked one by one
// (with hidden rows between them), and are let go over data rows, header
// rows, a fixed column or below the last row, at the step that enters the
// grid or after steps over it. The targets take no paste or any paste, have
// read-only cells, insert or append the dropped rows, and paste handlers
// that refuse or change values.
//
// KAL_DROP_SWEEP_SEEDS (default 500) seeds from KAL_DROP_SWEEP_SEED
// (default 1). Each mismatch prints its seed, the classes of fault it falls
// in and what differed; KAL_DROP_SWEEP_SEED=<seed> KAL_DROP_SWEEP_SEEDS=1
// runs one again.
#include "gridpack/gridexchange/clipboard/GridData3Fixture.h"

#include "gridpack/basegrid/sgdd.h"
#include "gridpack/gridexchange/ExGridDragDrop.h"
#include "platform/controls/DragDrop.h"
#include "support/SweepChildren.h"

#include <QSet>

#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The model
// ---------------------------------------------------------------------------

// A grid as its data knows it: every row in order, hidden ones included.
struct MRow {
    bool Hidden = false;
    QStringList Cells;
};

struct MGrid {
    int Cols = 0, FixedCols = 0, FixedRows = 0;
    std::vector<MRow> Rows;
    std::set<std::pair<int, int>> ReadOnly; // (column, row) of a grid without hidden rows

    int Shown() const
    {
        int n = 0;
        for (const MRow& r : Rows)
            n += r.Hidden ? 0 : 1;
        return n;
    }
    // The index in Rows of shown row d (Rows.size() one past the last).
    size_t At(int d) const
    {
        int n = -1;
        for (size_t i = 0; i < Rows.size(); ++i)
            if (!Rows[i].Hidden && ++n == d)
                return i;
        return Rows.size();
    }
    QString& Cell(int c, int d) { return Rows[At(d)].Cells[c]; }
    void Grow(int cols)
    {
        for (MRow& r : Rows)
            while (r.Cells.size() < cols)
                r.Cells << QString();
        Cols = std::max(Cols, cols);
    }
    // Rows made at shown row d go just above the row shown there.
    void Insert(int d, int n)
    {
        const size_t i = At(d);
        MRow empty;
        for (int c = 0; c < Cols; ++c)
            empty.Cells << QString();
        Rows.insert(Rows.begin() + std::ptrdiff_t(i), size_t(n), empty);
    }
    void Append(int n)
    {
        MRow empty;
        for (int c = 0; c < Cols; ++c)
            empty.Cells << QString();
        Rows.insert(Rows.end(), size_t(n), empty);
    }
    void Remove(int d) { Rows.erase(Rows.begin() + std::ptrdiff_t(At(d))); }
    bool Fixed(int c, int d) const { return c < FixedCols || d < FixedRows; }
};

enum THandler { hNone, hRefuseThrees, hMark, hRefuseColumn };
enum TKind { kText, kCells, kRich };
enum TWhere { wData, wHeader, wFixedCol, wBelow };

// One drop's settings, drawn from its seed.
struct TScenario {
    bool Same = false; // within one grid
    // The source (and, within one grid, the target).
    int SCols = 0, SData = 0, SFixedRows = 1, SFixedCols = 1;
    std::vector<int> SHidden; // real rows hidden
    bool RowSelect = false, Picked = false, Persistent = false;
    int Top = 0, Bottom = 0, Left = 0, Right = 0; // the block (shown rows)
    std::vector<int> Picks;                       // shown rows picked one by one
    int Current = 0;                              // the current row with picks
    bool Stream = false, Rich = false;
    bool RemoveRows = false, SEntire = false, CopyAlways = false, Ctrl = false;
    // The target (another grid).
    int TCols = 0, TData = 0, TFixedRows = 1, TFixedCols = 1;
    bool TRowSelect = false;
    // The target's switches (within one grid: the grid's).
    bool Editing = true, Always = false, Insert = false, Entire = false, Append = false;
    std::vector<std::pair<int, int>> ReadOnly;
    THandler Handler = hNone;
    bool DropRefused = false; // OnOleDrop answers no
    // Where the drag is let go, and where it entered.
    TWhere Where = wData;
    int DropCol = 0, DropRow = 0;
    bool AtEntering = true;
    TWhere EnterWhere = wData;
    int EnterCol = 0, EnterRow = 0;
    std::string Describe() const;
};

std::string TScenario::Describe() const
{
    std::ostringstream o;
    o << (Same ? "within one grid" : "to another grid") << "; source " << SCols << " cols, " << SFixedRows << "+"
      << SData << " rows, " << SFixedCols << " fixed cols";
    if (!SHidden.empty()) {
        o << ", hidden";
        for (int h : SHidden)
            o << " " << h;
    }
    if (Picked) {
        o << (Persistent ? "; persistent picks" : "; picks");
        for (int p : Picks)
            o << " " << p;
        o << " (current " << Current << ")";
    } else {
        o << "; " << (RowSelect ? "rows " : "block ") << Left << "," << Top << ".." << Right << "," << Bottom;
    }
    o << (Stream ? "; stream" : "") << (Rich ? "; rich text" : "") << (RemoveRows ? "; OleRemoveRows" : "")
      << (SEntire ? "; source OleEntireRows" : "") << (CopyAlways ? "; OleCopyAlways" : "") << (Ctrl ? "; Ctrl" : "");
    if (!Same)
        o << "; target " << TCols << " cols, " << TFixedRows << "+" << TData << " rows, " << TFixedCols
          << " fixed cols" << (TRowSelect ? ", row select" : "");
    o << (Editing ? "" : "; no editing") << (Always ? "; AllowClipboardAlways" : "") << (Insert ? "; OleInsertRows" : "")
      << (Entire ? "; OleEntireRows" : "") << (Append ? "; OleAppendRows" : "");
    for (const auto& [c, r] : ReadOnly)
        o << "; read-only " << c << "," << r;
    const char* handlers[] = {"", "; handler refuses values with 3", "; handler marks values",
                              "; handler refuses a column"};
    o << handlers[Handler] << (DropRefused ? "; OnOleDrop refuses" : "");
    const char* where[] = {"a data row", "a header row", "a fixed column", "below the last row"};
    o << "; let go over " << where[Where] << " (" << DropCol << "," << DropRow << ")";
    if (AtEntering)
        o << " at the entering step";
    else
        o << " after entering over " << where[EnterWhere] << " (" << EnterCol << "," << EnterRow << ")";
    return o.str();
}

// The paste handler's answer for a value going to (col, row): false
// refuses, else the value (maybe changed) goes.
bool HandlerAllows(THandler h, int fixedCols, int col, QString& v)
{
    switch (h) {
    case hRefuseThrees:
        return !v.contains(QLatin1Char('3'));
    case hMark:
        v += QLatin1Char('\'');
        return true;
    case hRefuseColumn:
        return col != fixedCols + 1;
    default:
        return true;
    }
}

TScenario Draw(std::uint64_t seed)
{
    std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ull + 17);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    TScenario s;
    s.Same = chance(0.3);
    s.SCols = pick(3, 6);
    s.SFixedRows = pick(1, 2);
    s.SFixedCols = pick(0, 1);
    s.SData = pick(2, 6);
    // Hidden data rows (real indices), at most two.
    if (chance(0.35)) {
        const int n = pick(1, std::min(2, s.SData - 1));
        std::set<int> h;
        while (int(h.size()) < n)
            h.insert(s.SFixedRows + pick(0, s.SData - 1));
        s.SHidden.assign(h.begin(), h.end());
    }
    const int shownData = s.SData - int(s.SHidden.size());
    const int firstRow = s.SFixedRows, lastRow = s.SFixedRows + shownData - 1;
    const int mode = pick(0, 2); // block, whole rows, rows picked one by one
    s.RowSelect = mode >= 1;
    s.Picked = mode == 2;
    s.Persistent = s.Picked && chance(0.6);
    if (s.RowSelect) {
        s.Left = s.SFixedCols;
        s.Right = s.SCols - 1;
    } else {
        s.Left = pick(s.SFixedCols, s.SCols - 1);
        // One column often: its empty cells make empty lines.
        s.Right = chance(0.4) ? s.Left : pick(s.Left, std::min(s.SCols - 1, s.Left + 2));
    }
    if (s.Picked) {
        std::set<int> p;
        const int n = pick(1, std::min(3, shownData));
        while (int(p.size()) < n)
            p.insert(pick(firstRow, lastRow));
        s.Picks.assign(p.begin(), p.end());
        s.Current = chance(0.5) ? s.Picks[size_t(pick(0, n - 1))] : pick(firstRow, lastRow);
        s.Top = s.Bottom = s.Current;
    } else {
        s.Top = pick(firstRow, lastRow);
        s.Bottom = pick(s.Top, std::min(lastRow, s.Top + 2));
    }
    s.Stream = !s.Picked && chance(0.3);
    s.Rich = chance(0.15);
    s.RemoveRows = s.RowSelect && chance(0.5);
    s.SEntire = s.RowSelect && chance(0.3);
    s.CopyAlways = chance(0.07);
    s.Ctrl = chance(0.07);
    if (!s.Same) {
        s.TCols = pick(3, 6);
        s.TFixedRows = pick(1, 2);
        s.TFixedCols = pick(0, 1);
        s.TData = pick(2, 6);
        s.TRowSelect = chance(0.3);
    }
    s.Editing = chance(0.85);
    s.Always = chance(0.25);
    s.Insert = chance(0.45);
    s.Entire = s.Same ? s.SEntire : chance(0.3);
    s.Append = s.Entire && chance(0.5);
    const int tCols = s.Same ? s.SCols : s.TCols;
    const int tFixedRows = s.Same ? s.SFixedRows : s.TFixedRows;
    const int tFixedCols = s.Same ? s.SFixedCols : s.TFixedCols;
    const int tShown = s.Same ? s.SFixedRows + shownData : s.TFixedRows + s.TData;
    if (!s.Same && !s.Insert && chance(0.3))
        for (int i = pick(1, 2); i > 0; --i)
            s.ReadOnly.push_back({pick(tFixedCols, tCols - 1), pick(tFixedRows, tShown - 1)});
    s.Handler = THandler(chance(0.4) ? pick(1, 3) : 0);
    s.DropRefused = chance(0.04);
    auto where = [&](TWhere& w, int& c, int& r) {
        const int k = pick(0, 9);
        w = k < 6 ? wData : k < 8 ? wHeader : k < 9 ? wFixedCol : wBelow;
        if (w == wFixedCol && tFixedCols == 0)
            w = wData;
        c = w == wFixedCol ? 0 : pick(tFixedCols, tCols - 1);
        r = w == wHeader ? pick(0, tFixedRows - 1) : w == wBelow ? -1 : pick(tFixedRows, tShown - 1);
    };
    where(s.Where, s.DropCol, s.DropRow);
    s.AtEntering = chance(0.5);
    if (!s.AtEntering) {
        if (chance(0.4)) {
            s.EnterWhere = s.Where;
            s.EnterCol = s.DropCol;
            s.EnterRow = s.DropRow;
        } else {
            where(s.EnterWhere, s.EnterCol, s.EnterRow);
        }
    }
    return s;
}

// The cell texts a seed starts with: data cells named after their grid,
// real row and column (some empty), header cells after their place.
QString StartText(std::mt19937_64& rng, char grid, int c, int r, bool fixed)
{
    if (fixed)
        return QStringLiteral("%1h%2.%3").arg(QChar(grid).toUpper()).arg(r).arg(c);
    if (std::uniform_int_distribution<int>(0, 6)(rng) == 0)
        return QString();
    return QStringLiteral("%1%2.%3").arg(QChar(grid)).arg(r).arg(c);
}

MGrid StartGrid(std::uint64_t seed, char grid, int cols, int fixedRows, int fixedCols, int data)
{
    std::mt19937_64 rng(seed + (grid == 's' ? 101 : 202));
    MGrid g;
    g.Cols = cols;
    g.FixedCols = fixedCols;
    g.FixedRows = fixedRows;
    for (int r = 0; r < fixedRows + data; ++r) {
        MRow row;
        for (int c = 0; c < cols; ++c)
            row.Cells << StartText(rng, grid, c, r, r < fixedRows || c < fixedCols);
        g.Rows.push_back(row);
    }
    return g;
}

// What the model expects of a drop, and the facts that name the classes of
// fault a mismatch falls in.
struct TExpect {
    MGrid Source, Target; // Target unused within one grid
    QList<int> Stops;     // the effects the source's OnOleDragStop hears
    bool RefusedByRules = false;
    bool TakesNoPaste = false;
    bool RoomGivenBack = false;
    bool HeaderTouched = false; // a value went at a fixed cell, or a stream over a header row
    bool EmptyLine = false;     // the text has a line of one empty value
    bool PickedRows = false;
    bool LastValueEmpty = false; // the text's last value is empty (a block of more than one value)
};

TExpect Model(std::uint64_t seed, const TScenario& s)
{
    TExpect e;
    e.Source = StartGrid(seed, 's', s.SCols, s.SFixedRows, s.SFixedCols, s.SData);
    for (int h : s.SHidden)
        e.Source.Rows[size_t(h)].Hidden = true;
    if (!s.Same) {
        e.Target = StartGrid(seed, 't', s.TCols, s.TFixedRows, s.TFixedCols, s.TData);
        for (const auto& ro : s.ReadOnly)
            e.Target.ReadOnly.insert(ro);
    }
    MGrid& S = e.Source;
    MGrid& T = s.Same ? e.Source : e.Target;
    const bool tRowSelect = s.Same ? s.RowSelect : s.TRowSelect;

    // What the drag carries.
    std::vector<int> rows; // shown rows of the source
    if (s.Picked)
        rows = s.Picks;
    else
        for (int r = s.Top; r <= s.Bottom; ++r)
            rows.push_back(r);
    const bool entireText = s.RowSelect && s.SEntire;
    const int textLeft = entireText ? 0 : s.Left, textRight = entireText ? S.Cols - 1 : s.Right;
    std::vector<QStringList> lines;
    for (int r : rows) {
        QStringList v;
        for (int c = textLeft; c <= textRight; ++c)
            v << S.Cell(c, r);
        lines.push_back(v);
    }
    // A single empty cell carries an empty text: it holds no value.
    if (rows.size() == 1 && lines.front().size() == 1 && lines.front().front().isEmpty())
        lines.clear();
    e.PickedRows = s.Picked && rows.size() > 1;
    const TKind kind = s.Stream ? kCells : s.Rich ? kRich : kText;
    e.LastValueEmpty = kind == kText && !lines.empty() && lines.back().back().isEmpty() &&
                       (lines.size() > 1 || lines.back().size() > 1);
    for (const QStringList& l : lines)
        e.EmptyLine |= kind == kText && l.size() == 1 && l[0].isEmpty();

    // The drag-over rules where it is let go.
    bool append = false;
    int c = s.DropCol, r = s.DropRow;
    if (s.Where == wBelow) {
        if (s.Entire && s.Append) {
            c = T.FixedCols;
            r = T.Shown() - 1;
            append = true;
        } else {
            c = r = -1;
        }
    }
    bool allowed = c >= 0 && r >= 0 && (kind == kCells || r >= T.FixedRows);
    if (!allowed) {
        e.RefusedByRules = true;
        return e; // refused: the drag ends as cancelled
    }
    e.HeaderTouched = kind == kCells && r < T.FixedRows;

    const bool editing = s.Editing;
    auto mayWrite = [&](int col, int row) {
        if (col < 0 || row < 0 || col >= T.Cols || row >= T.Shown() || T.Fixed(col, row))
            return false;
        return s.Always || (editing && !T.ReadOnly.count({col, row}));
    };
    struct TPlaced {
        int Line, Index, Col, Row;
    };
    std::vector<TPlaced> placed;
    std::vector<int> dragged = rows; // where the carried rows are (within one grid)
    auto shiftDragged = [&](int from, int delta) {
        if (!s.Same)
            return;
        for (int& d : dragged)
            if (d >= from)
                d += delta;
    };
    int at = r, made = 0;
    auto makeRoom = [&](int row, int n) {
        if (!s.Insert || n <= 0)
            return row;
        if (append) {
            row = T.Shown();
            T.Append(n);
        } else {
            row = std::max(row, T.FixedRows);
            T.Insert(row, n);
            shiftDragged(row, n);
        }
        made = n;
        return row;
    };
    auto giveBack = [&]() {
        for (int row = at + made - 1; row >= at; --row) {
            bool any = false;
            for (const TPlaced& p : placed)
                any |= p.Row == row;
            if (any || row >= T.Shown())
                continue;
            T.Remove(row);
            e.RoomGivenBack = true;
            for (TPlaced& p : placed)
                if (p.Row > row)
                    --p.Row;
            shiftDragged(row + 1, -1);
        }
    };
    auto place = [&](int line, int index, int col, int row, QString v, bool handler) {
        if (s.Always && (col < T.FixedCols || row < T.FixedRows) && col < T.Cols && row < T.Shown())
            e.HeaderTouched = true;
        if (!mayWrite(col, row))
            return;
        if (handler && !HandlerAllows(s.Handler, T.FixedCols, col, v))
            return;
        T.Cell(col, row) = v;
        placed.push_back({line, index, col, row});
    };

    int sourceLeft = textLeft;
    if (s.DropRefused) {
        // OnOleDrop said no: nothing taken.
    } else if (kind == kRich) {
        sourceLeft = s.Left;
        const int pc = s.Left, pr = rows.front();
        place(0, 0, c, r, S.Cell(pc, pr), false);
    } else if (!s.Editing && !s.Always) {
        e.TakesNoPaste = true;
    } else if (kind == kText) {
        const int col = tRowSelect ? (s.Entire ? 0 : T.FixedCols) : c;
        int row = append ? r : std::max(r, T.FixedRows);
        at = row = makeRoom(row, int(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            const int tr = row + int(i);
            if (i > 0 && tr >= T.Shown())
                T.Append(1);
            for (int j = 0; j < lines[i].size(); ++j) {
                if (col + j >= T.Cols)
                    T.Grow(col + j + 1);
                place(int(i), j, col + j, tr, lines[i][j], true);
            }
        }
        giveBack();
    } else {
        sourceLeft = s.Left;
        const int row = append ? r : std::max(r, T.FixedRows);
        const int width = s.Right - s.Left + 1;
        // The stream holds the block's cells, read before the drop changes
        // anything.
        std::vector<QStringList> cells;
        for (int br = s.Top; br <= s.Bottom; ++br) {
            QStringList v;
            for (int bc = s.Left; bc <= s.Right; ++bc)
                v << S.Cell(bc, br);
            cells.push_back(v);
        }
        at = makeRoom(row, int(cells.size()));
        for (size_t i = 0; i < cells.size(); ++i) {
            const int tr = at + int(i);
            if (i > 0 && tr >= T.Shown())
                T.Append(1);
            for (int j = 0; j < width; ++j) {
                if (c + j >= T.Cols)
                    T.Grow(c + j + 1);
                place(int(i), j, c + j, tr, cells[i][j], true);
            }
        }
        giveBack();
    }
    if (placed.empty()) {
        e.Stops = {int(DROPEFFECT_NONE)};
        return e;
    }
    const int effect = s.Ctrl ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    e.Stops = {effect};
    if (effect != DROPEFFECT_MOVE || s.CopyAlways)
        return e;

    // The move takes from its source what landed: the cells it came from,
    // not those the drop wrote itself; with OleRemoveRows a row goes once
    // all its values landed.
    std::set<std::pair<int, int>> written;
    if (s.Same)
        for (const TPlaced& p : placed)
            written.insert({p.Col, p.Row});
    const int first = std::max(sourceLeft, S.FixedCols);
    const int width = (kind == kText ? textRight - textLeft + 1 : s.Right - s.Left + 1);
    const int moved = sourceLeft + width - first;
    std::map<int, std::set<int>> take;
    std::map<int, int> landed;
    for (const TPlaced& p : placed) {
        int sc = s.Left, sr = dragged.front();
        if (kind != kRich) {
            sc = sourceLeft + p.Index;
            sr = dragged[size_t(p.Line)];
        }
        if (sc < first)
            continue;
        ++landed[sr];
        if (!written.count({sc, sr}))
            take[sr].insert(sc);
    }
    const bool removeRows = s.RemoveRows && s.RowSelect && kind != kRich;
    std::vector<int> gone;
    for (const auto& [sr, cols] : take) {
        if (removeRows && landed[sr] == moved && int(cols.size()) == moved) {
            gone.push_back(sr);
            continue;
        }
        for (int sc : cols)
            S.Cell(sc, sr).clear();
    }
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        S.Remove(*it);
    return e;
}

// ---------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------

class DropSweepTest : public GridData3Test {
protected:
    void TearDown() override
    {
        SetDragInputSource(nullptr);
        SetRTFDragDrop(false);
        GridData3Test::TearDown();
    }
    TExStringGrid* Grid(int top, int cols, int fixedRows, int fixedCols, const MGrid& m)
    {
        auto* g = NewObject<TExStringGrid>(Form);
        g->SetParent(Form);
        g->SetBounds(0, top, 620, 330);
        g->SetColCount(cols);
        g->SetRowCount(int(m.Rows.size()));
        g->SetFixedCols(fixedCols);
        g->SetFixedRows(fixedRows);
        g->SetOptions(g->Options() | goEditing | goRangeSelect);
        for (size_t r = 0; r < m.Rows.size(); ++r)
            for (int c = 0; c < cols; ++c)
                g->SetCells(c, int(r), m.Rows[r].Cells[c]);
        return g;
    }
    static TPoint Point(TExStringGrid* g, TWhere w, int c, int r)
    {
        if (w == wBelow)
            return g->ClientToScreen(TPoint{g->ColWidths(0) + 20, g->GridHeight() + 12});
        const TRect cr = g->TBaseGrid::CellRect(c, r);
        return g->ClientToScreen(TPoint{(cr.Left + cr.Right) / 2, (cr.Top + cr.Bottom) / 2});
    }
};

// The grid's cells (shown rows), then once every hidden row is shown again,
// compared with the model; what differs, or an empty text.
std::string Compare(TExStringGrid* g, const MGrid& m, const char* name, bool& onlyHidden)
{
    std::ostringstream o;
    auto rowsOf = [](TExStringGrid* grid) {
        QStringList rows;
        for (int r = 0; r < grid->RowCount(); ++r) {
            QStringList v;
            for (int c = 0; c < grid->ColCount(); ++c)
                v << grid->Cells(c, r);
            rows << v.join(QLatin1Char('|'));
        }
        return rows.join(QStringLiteral(" / ")).toStdString();
    };
    auto rowsOfModel = [](const MGrid& model, bool all) {
        QStringList rows;
        for (const MRow& r : model.Rows)
            if (all || !r.Hidden)
                rows << r.Cells.join(QLatin1Char('|'));
        return rows.join(QStringLiteral(" / ")).toStdString();
    };
    const std::string shown = rowsOf(g), wantShown = rowsOfModel(m, false);
    bool shownDiffers = false;
    if (g->ColCount() != m.Cols || g->RowCount() != m.Shown() || shown != wantShown) {
        shownDiffers = true;
        o << name << ": " << g->ColCount() << " cols, " << g->RowCount() << " rows: " << shown << "\n  expected "
          << m.Cols << " cols, " << m.Shown() << " rows: " << wantShown << "\n";
    }
    if (g->NumHiddenRows() > 0 || m.Shown() != int(m.Rows.size())) {
        std::string all;
        try {
            g->UnHideRowsAll();
            all = rowsOf(g);
        } catch (const Exception& x) {
            all = "showing the hidden rows raised \"" + x.Message().toStdString() + "\"";
        }
        const std::string wantAll = rowsOfModel(m, true);
        if (all != wantAll) {
            o << name << " with its hidden rows shown: " << all << "\n  expected " << wantAll << "\n";
        }
    }
    onlyHidden = onlyHidden && !shownDiffers;
    return o.str();
}

TEST_F(DropSweepTest, DropsLoseNothing)
{
    const std::uint64_t first = KalTest::EnvNumber("KAL_DROP_SWEEP_SEED", 1);
    const std::uint64_t count = KalTest::EnvNumber("KAL_DROP_SWEEP_SEEDS", 500);
    std::map<std::string, std::vector<std::uint64_t>> byClass;
    std::vector<std::uint64_t> onlyRows; // seeds that differ only in the hidden rows' places
    int shown = 0, mismatches = 0;
    for (std::uint64_t seed = first; seed < first + count; ++seed) {
        const TScenario s = Draw(seed);
        const TExpect e = Model(seed, s);

        ShownForm(700, 700);
        MGrid sm = StartGrid(seed, 's', s.SCols, s.SFixedRows, s.SFixedCols, s.SData);
        TExStringGrid* a = Grid(0, s.SCols, s.SFixedRows, s.SFixedCols, sm);
        TExStringGrid* b = s.Same ? a
                                  : Grid(350, s.TCols, s.TFixedRows, s.TFixedCols,
                                         StartGrid(seed, 't', s.TCols, s.TFixedRows, s.TFixedCols, s.TData));
        // Hidden rows, from the last, by their real indices.
        for (auto it = s.SHidden.rbegin(); it != s.SHidden.rend(); ++it)
            a->HideRow(*it);
        TDragDropSettings* ad = a->DragDropSettings();
        ad->OleDropSource = true;
        ad->OleRemoveRows = s.RemoveRows;
        ad->OleEntireRows = s.SEntire;
        ad->OleCopyAlways = s.CopyAlways;
        ad->SetOleDropRTF(s.Rich);
        a->Navigation()->AllowFmtClipboard = s.Stream;
        if (s.RowSelect)
            a->SetOptions(a->Options() | goRowSelect);
        if (!s.Same && s.TRowSelect)
            b->SetOptions(b->Options() | goRowSelect);
        TDragDropSettings* bd = b->DragDropSettings();
        bd->SetOleDropTarget(true);
        bd->OleInsertRows = s.Insert;
        bd->OleEntireRows = s.Entire;
        bd->OleAppendRows = s.Append;
        if (!s.Editing)
            b->SetOptions(b->Options() & ~goEditing);
        b->Navigation()->AllowClipboardAlways = s.Always;
        for (const auto& [c, r] : s.ReadOnly)
            b->SetReadOnly(c, r, true);
        // The selection last: the options change it.
        if (s.Picked) {
            a->SetRow(s.Current);
            a->MouseActions()->SetDisjunctRowSelect(true);
            a->MouseActions()->RowSelectPersistent = s.Persistent;
            a->ClearRowSelect();
            for (int p : s.Picks)
                a->SetRowSelect(s.Persistent ? a->RealRowIndex(p) : p, true);
        } else {
            Select(a, s.Left, s.Top, s.Right, s.Bottom);
        }
        const THandler h = s.Handler;
        b->OnClipboardBeforePasteCell = [h, b](TObject*, int col, int, QString& v, bool& allow) {
            allow = HandlerAllows(h, b->FixedCols(), col, v);
        };
        b->OnOleDrop = [&s](TObject*, int, int, const QString&, bool& allow) { allow = !s.DropRefused; };
        QList<int> stops;
        a->OnOleDragStop = [&](TObject*, int effect) { stops << effect; };

        const std::uint32_t keys = s.Ctrl ? std::uint32_t(MK_CONTROL) : 0u;
        const TPoint at = Point(b, s.Where, s.DropCol, s.DropRow);
        if (s.AtEntering)
            ScriptDrag({{at, MK_LBUTTON | keys}, {at, keys}});
        else
            ScriptDrag({{Point(b, s.EnterWhere, s.EnterCol, s.EnterRow), MK_LBUTTON | keys},
                        {at, MK_LBUTTON | keys},
                        {at, keys}});
        const int pressRow = s.Picked ? s.Picks.front() : s.Top;
        std::string raised;
        try {
            if (!a->OleDragStart(s.Left, pressRow))
                raised = "the drag did not start";
        } catch (const Exception& x) {
            raised = "the drag raised \"" + x.Message().toStdString() + "\"";
        }
        SetRTFDragDrop(false);

        bool onlyHidden = true;
        std::string diff = raised.empty() ? "" : raised + "\n";
        if (stops != e.Stops) {
            onlyHidden = false;
            std::ostringstream o;
            o << "the source heard " << ::testing::PrintToString(stops) << ", expected "
              << ::testing::PrintToString(e.Stops) << "\n";
            diff += o.str();
        }
        diff += Compare(a, e.Source, s.Same ? "the grid" : "the source", onlyHidden);
        if (!s.Same)
            diff += Compare(b, e.Target, "the target", onlyHidden);
        if (!raised.empty())
            onlyHidden = false;
        if (!diff.empty()) {
            ++mismatches;
            std::vector<std::string> classes;
            // Everything shown as expected, only the hidden rows out of place
            // once shown: the row operations' fault alone.
            const bool hiddenOnly = onlyHidden && !s.SHidden.empty();
            if (hiddenOnly)
                classes.push_back("2 (hidden rows misplaced by a row operation)");
            else if (e.HeaderTouched)
                classes.push_back("1 (a header written or displaced)");
            if (!hiddenOnly && (e.PickedRows || e.LastValueEmpty))
                classes.push_back("3 (the dragged text's line breaks: rows picked one by one, an empty last value)");
            if (!hiddenOnly && e.EmptyLine && s.Insert)
                classes.push_back("4 (an empty line with OleInsertRows)");
            if (!hiddenOnly && ((e.TakesNoPaste && s.Insert) || e.RoomGivenBack))
                classes.push_back("5 (rows inserted where nothing is pasted)");
            if (!hiddenOnly && e.RefusedByRules && s.AtEntering)
                classes.push_back("6 (let go at the entering step)");
            if (classes.empty())
                classes.push_back("unclassified");
            std::string names;
            for (const std::string& k : classes) {
                byClass[k].push_back(seed);
                names += (names.empty() ? "" : ", ") + k;
            }
            if (hiddenOnly)
                onlyRows.push_back(seed);
            if (shown++ < 12)
                ADD_FAILURE() << "seed " << seed << ": class " << names << "\n  " << s.Describe() << "\n" << diff;
            else
                std::printf("seed %llu: class %s\n", static_cast<unsigned long long>(seed), names.c_str());
        }
        delete Form;
        Form = nullptr;
        DrainPostedMessages();
    }
    std::printf("%llu drops from seed %llu, %d ended otherwise than expected\n",
                static_cast<unsigned long long>(count), static_cast<unsigned long long>(first), mismatches);
    for (const auto& [k, seeds] : byClass) {
        std::string list;
        for (size_t i = 0; i < seeds.size() && i < 40; ++i)
            list += " " + std::to_string(seeds[i]);
        std::printf("  class %s: %zu seeds:%s%s\n", k.c_str(), seeds.size(), list.c_str(),
                    seeds.size() > 40 ? " ..." : "");
    }
    if (!onlyRows.empty()) {
        std::string list;
        for (std::uint64_t s : onlyRows)
            list += " " + std::to_string(s);
        std::printf("  differing only in the hidden rows' places once shown:%s\n", list.c_str());
    }
    std::fflush(stdout);
    EXPECT_EQ(mismatches, 0) << "KAL_DROP_SWEEP_SEED=<seed> KAL_DROP_SWEEP_SEEDS=1 runs one seed again";
}

} // namespace
