// Seeded sequences of row and column operations on string grids with fixed,
// hidden and read-only rows, columns and cells, compared after every row and
// column is shown again against a small model of the grid written from what
// each operation is to do, not from the grid's code.
//
// The model is a list of rows in their real order, each with its hidden flag
// and its cells by real column (text, cell object, read-only, colour), the
// hidden flags of the real columns, and the rows stored past the row count
// (a count lowered and raised again brings them back). Its rules:
// - an insert at display row d opens empty rows just above the shown row d
//   (below any hidden rows directly above it); at the row count, after
//   every row; AddRow is an insert at the row count, so its row is empty;
// - a removal takes out the shown rows named; hidden rows among and around
//   them stay where they stood among the remaining rows;
// - a row move takes the shown row out and puts it in again as an insert at
//   its target does; a column move moves the cells of every row, hidden or
//   shown (and the rows past the count), and the columns' hidden flags;
// - lowering the row count moves the shown rows past it to the front of the
//   rows past the count; the hidden rows that stood among them stay hidden,
//   in their order, right after the last row left; raising it brings rows
//   from the front of the rows past the count back after every row;
// - lowering the column count drops the hidden flags of the real columns
//   past the last column left shown; the cells stay and come back when the
//   count is raised again;
// - Clear empties every cell of the shown rows (texts and properties) and
//   leaves hidden rows alone; hiding a row keeps the cells of the grid's
//   columns;
// - a column swap exchanges the cells of every row, a column insert opens
//   empty cells in every row just left of the display column named (after
//   every column at the column count), a column removal takes the real
//   columns from the one shown there out of every row;
// - MoveRows takes the shown rows out and opens them again at the target
//   (lowered by their count when they lay wholly above it) with their texts
//   alone;
// - fixed rows and columns never move.
//
// KAL_ROW_OPS_SEEDS (default 300) seeds from KAL_ROW_OPS_SEED (default 1);
// a mismatch prints its seed, the grid's shape and the operations;
// KAL_ROW_OPS_PRINT=1 prints them for every seed; KAL_ROW_OPS_KEPT=1 brings
// the rows kept past a lowered count back before comparing.
// `make grid-ops-sweep SEEDS=20000` runs a long sweep.
#include "gridpack/stringgrid/core/ExGridFixture.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

TObject* FakeObject(int i)
{
    static char store[256];
    return reinterpret_cast<TObject*>(store + i);
}

struct MCell {
    QString Text;
    TObject* Obj = nullptr;
    bool ReadOnly = false;
    TColor Color = clNone;
    bool operator==(const MCell&) const = default;
};

struct MRow {
    bool Hidden = false;
    std::vector<MCell> Cells; // by real column; may reach past the columns
    MCell& At(int c)
    {
        if (int(Cells.size()) <= c)
            Cells.resize(std::size_t(c) + 1);
        return Cells[std::size_t(c)];
    }
    MCell Get(int c) const { return c < int(Cells.size()) ? Cells[std::size_t(c)] : MCell{}; }
};

struct Model {
    std::vector<MRow> Rows;    // real order
    std::vector<MRow> Beyond;  // stored past the row count, from it on
    std::vector<bool> ColHidden; // one per real column
    int FixedRows = 0, FixedCols = 0;

    std::vector<int> Shown() const
    {
        std::vector<int> v;
        for (int i = 0; i < int(Rows.size()); ++i)
            if (!Rows[std::size_t(i)].Hidden)
                v.push_back(i);
        return v;
    }
    int RowCount() const { return int(Shown().size()); }
    std::vector<int> ShownCols() const
    {
        std::vector<int> v;
        for (int i = 0; i < int(ColHidden.size()); ++i)
            if (!ColHidden[std::size_t(i)])
                v.push_back(i);
        return v;
    }
    int ColCount() const { return int(ShownCols().size()); }
    int TotalCols() const { return int(ColHidden.size()); }
    // Where rows inserted at display row d go in the real order.
    int InsertPlace(int d) const
    {
        const std::vector<int> s = Shown();
        return d < int(s.size()) ? s[std::size_t(d)] : int(Rows.size());
    }
    void Insert(int d, int n)
    {
        const int at = InsertPlace(d);
        Rows.insert(Rows.begin() + at, std::size_t(n), MRow{});
    }
    void Remove(int d, int n)
    {
        std::vector<int> s = Shown();
        for (int k = n - 1; k >= 0; --k)
            Rows.erase(Rows.begin() + s[std::size_t(d + k)]);
    }
    void MoveRow(int f, int t)
    {
        const int from = Shown()[std::size_t(f)];
        MRow row = Rows[std::size_t(from)];
        Rows.erase(Rows.begin() + from);
        Rows.insert(Rows.begin() + InsertPlace(t), row);
    }
    void MoveColumn(int f, int t)
    {
        const std::vector<int> sc = ShownCols();
        const int rf = sc[std::size_t(f)], rt = sc[std::size_t(t)];
        const auto rot = [&](auto& v) {
            if (rf < rt)
                std::rotate(v.begin() + rf, v.begin() + rf + 1, v.begin() + rt + 1);
            else
                std::rotate(v.begin() + rt, v.begin() + rf, v.begin() + rf + 1);
        };
        for (auto* rows : {&Rows, &Beyond})
            for (MRow& r : *rows) {
                if (int(r.Cells.size()) <= std::min(rf, rt))
                    continue;
                r.At(std::max(rf, rt));
                rot(r.Cells);
            }
        std::vector<bool> h = ColHidden;
        rot(h);
        ColHidden = h;
    }
    // Display columns f and t exchange their cells in every row.
    void SwapColumns(int f, int t)
    {
        const std::vector<int> sc = ShownCols();
        const int a = sc[std::size_t(f)], b = sc[std::size_t(t)];
        for (auto* rows : {&Rows, &Beyond})
            for (MRow& r : *rows)
                if (int(r.Cells.size()) > std::min(a, b)) {
                    r.At(std::max(a, b));
                    std::swap(r.Cells[std::size_t(a)], r.Cells[std::size_t(b)]);
                }
    }
    // n empty columns open just left of display column d (after every
    // column at the column count).
    void InsertCols(int d, int n)
    {
        const std::vector<int> sc = ShownCols();
        const int at = d < int(sc.size()) ? sc[std::size_t(d)] : TotalCols();
        for (auto* rows : {&Rows, &Beyond})
            for (MRow& r : *rows)
                if (int(r.Cells.size()) > at)
                    r.Cells.insert(r.Cells.begin() + at, std::size_t(n), MCell{});
        ColHidden.insert(ColHidden.begin() + at, std::size_t(n), false);
    }
    // The n real columns from display column d go, hidden ones among them.
    void RemoveCols(int d, int n)
    {
        const int at = ShownCols()[std::size_t(d)];
        n = std::min(n, TotalCols() - at);
        for (auto* rows : {&Rows, &Beyond})
            for (MRow& r : *rows)
                if (int(r.Cells.size()) > at)
                    r.Cells.erase(r.Cells.begin() + at, r.Cells.begin() + std::min(at + n, int(r.Cells.size())));
        ColHidden.erase(ColHidden.begin() + at, ColHidden.begin() + at + n);
    }
    // The n shown rows from f taken out and opened again at t (lowered by
    // n when the block lay wholly above it), with their texts alone.
    void MoveRows(int f, int t, int n)
    {
        std::vector<MRow> moved;
        const std::vector<int> s = Shown();
        for (int k = 0; k < n; ++k) {
            MRow r;
            for (int c = 0; c < TotalCols(); ++c)
                r.At(c).Text = Rows[std::size_t(s[std::size_t(f + k)])].Get(c).Text;
            moved.push_back(r);
        }
        if (f + n < t)
            t -= n;
        Remove(f, n);
        const int at = InsertPlace(t);
        Rows.insert(Rows.begin() + at, moved.begin(), moved.end());
    }
    void SetRowCount(int v)
    {
        const int n = RowCount();
        if (v < n) {
            const int lastKept = Shown()[std::size_t(v - 1)];
            std::vector<MRow> kept(Rows.begin(), Rows.begin() + lastKept + 1), cut, hidden;
            for (int i = lastKept + 1; i < int(Rows.size()); ++i)
                (Rows[std::size_t(i)].Hidden ? hidden : cut).push_back(Rows[std::size_t(i)]);
            kept.insert(kept.end(), hidden.begin(), hidden.end());
            Rows = kept;
            Beyond.insert(Beyond.begin(), cut.begin(), cut.end());
        } else {
            for (int k = 0; k < v - n; ++k) {
                if (Beyond.empty()) {
                    Rows.push_back(MRow{});
                } else {
                    Rows.push_back(Beyond.front());
                    Beyond.erase(Beyond.begin());
                }
            }
        }
    }
    void SetColCount(int v)
    {
        const int n = ColCount();
        if (v < n) {
            const int lastKept = ShownCols()[std::size_t(v - 1)];
            ColHidden.resize(std::size_t(lastKept) + 1);
        } else {
            ColHidden.resize(ColHidden.size() + std::size_t(v - n), false);
        }
    }
    void Clear()
    {
        for (MRow& r : Rows)
            if (!r.Hidden)
                for (int c = 0; c < TotalCols() && c < int(r.Cells.size()); ++c)
                    r.Cells[std::size_t(c)] = MCell{};
    }
    void HideRow(int real)
    {
        MRow& r = Rows[std::size_t(real)];
        r.Hidden = true;
        if (int(r.Cells.size()) > TotalCols())
            r.Cells.resize(std::size_t(TotalCols()));
    }
};

int EnvInt(const char* name, int fallback);

struct Sweep {
    std::mt19937 Rng;
    explicit Sweep(unsigned seed) : Rng(seed) {}
    int Pick(int lo, int hi) { return lo > hi ? lo : std::uniform_int_distribution<int>(lo, hi)(Rng); }
    bool Chance(int percent) { return Pick(0, 99) < percent; }
};

class RowOpsSweepTest : public ExGridTest {
protected:
    // Runs one seed; answers an empty string or the mismatch found.
    QString RunSeed(unsigned seed)
    {
        Sweep s(seed);
        Model m;
        QStringList& log = Log;
        log.clear();
        delete Form;
        Form = nullptr;
        NewGrid();
        const int cols = s.Pick(3, 6), rows = s.Pick(3, 9);
        Grid->SetColCount(cols);
        Grid->SetRowCount(rows);
        m.FixedRows = s.Pick(0, std::min(2, rows - 2));
        m.FixedCols = s.Pick(0, std::min(1, cols - 2));
        Grid->SetFixedRows(m.FixedRows);
        Grid->SetFixedCols(m.FixedCols);
        m.ColHidden.assign(std::size_t(cols), false);
        m.Rows.resize(std::size_t(rows));
        log << QString("grid %1x%2 fixed %3/%4").arg(cols).arg(rows).arg(m.FixedCols).arg(m.FixedRows);
        int objects = 0;
        const auto touch = [&](int c, int r) {
            // A cell of the grid (real column c, real row r shown now at
            // display row d) gets a text and maybe properties.
            MCell& mc = m.Rows[std::size_t(r)].At(c);
            const std::vector<int> shown = m.Shown();
            const int d = int(std::find(shown.begin(), shown.end(), r) - shown.begin());
            mc.Text = s.Chance(85) ? QString("s%1r%2c%3").arg(seed).arg(r).arg(c) : QString();
            Grid->SetCellEx(c, d, mc.Text);
            if (s.Chance(15)) {
                mc.Obj = FakeObject(++objects % 256);
                Grid->SetObjectEx(c, d, mc.Obj);
            }
            if (s.Chance(12)) {
                mc.ReadOnly = true;
                Grid->SetReadOnly(c, d, true);
            }
            if (s.Chance(12))
                Grid->SetColors(c, d, TColor(0x010000 * s.Pick(1, 200)));
            // The colour set, or the one the cell's properties took when
            // they were made for the object or the read-only flag.
            mc.Color = Grid->GetColors(c, d);
        };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                touch(c, r);
        // Some rows and columns hidden from the start.
        const int hideRows = s.Pick(0, 2);
        for (int k = 0; k < hideRows && m.RowCount() - m.FixedRows > 1; ++k) {
            const int d = s.Pick(m.FixedRows, m.RowCount() - 1);
            const int real = m.Shown()[std::size_t(d)];
            const bool fast = s.Chance(30);
            log << QString("%1(%2)").arg(fast ? "HideRowsEx" : "HideRow").arg(real);
            fast ? Grid->HideRowsEx(real, real) : Grid->HideRow(real);
            m.HideRow(real);
        }
        if (s.Chance(40) && m.ColCount() - m.FixedCols > 1) {
            const int real = m.ShownCols()[std::size_t(s.Pick(m.FixedCols, m.ColCount() - 1))];
            log << QString("HideColumn(%1)").arg(real);
            Grid->HideColumn(real);
            m.ColHidden[std::size_t(real)] = true;
        }

        const int ops = s.Pick(1, 6);
        for (int k = 0; k < ops; ++k) {
            const int n = m.RowCount(), nc = m.ColCount();
            const int normal = n - m.FixedRows;
            switch (s.Pick(0, 19)) {
            case 0: { // insert
                const int d = s.Pick(m.FixedRows, n), c = s.Pick(1, 3);
                log << QString("InsertRows(%1,%2)").arg(d).arg(c);
                Grid->InsertRows(d, c, true);
                m.Insert(d, c);
                break;
            }
            case 1:
            case 2:
            case 3: { // removals, one normal row always left
                if (normal < 2)
                    break;
                const int d = s.Pick(m.FixedRows, n - 2);
                const int c = s.Pick(1, std::min(3, n - 1 - d));
                const int which = s.Pick(0, 2);
                const char* name[] = {"RemoveRows", "RemoveRowRange", "RemoveRowsEx"};
                log << QString("%1(%2,%3)").arg(name[which]).arg(d).arg(c);
                if (which == 0)
                    Grid->RemoveRows(d, c);
                else if (which == 1)
                    Grid->RemoveRowRange(d, c);
                else
                    Grid->RemoveRowsEx(d, c);
                m.Remove(d, c);
                break;
            }
            case 4: { // move a row
                if (normal < 2)
                    break;
                const int f = s.Pick(m.FixedRows, n - 1);
                int t = s.Pick(m.FixedRows, n - 2);
                t += t >= f;
                log << QString("MoveRow(%1,%2)").arg(f).arg(t);
                Grid->MoveRow(f, t);
                m.MoveRow(f, t);
                break;
            }
            case 5: { // move a column
                if (nc - m.FixedCols < 2)
                    break;
                const int f = s.Pick(m.FixedCols, nc - 1);
                int t = s.Pick(m.FixedCols, nc - 2);
                t += t >= f;
                log << QString("MoveColumn(%1,%2)").arg(f).arg(t);
                Grid->MoveColumn(f, t);
                m.MoveColumn(f, t);
                break;
            }
            case 6:
                log << "AddRow";
                Grid->AddRow();
                m.Insert(n, 1);
                break;
            case 7: { // the row count
                int v = s.Pick(m.FixedRows + 1, n + 2);
                if (v == n)
                    v = n + 1;
                log << QString("RowCount=%1").arg(v);
                Grid->SetRowCount(v);
                m.SetRowCount(v);
                break;
            }
            case 8: { // the column count
                int v = s.Pick(m.FixedCols + 1, nc + 2);
                if (v == nc)
                    v = nc + 1;
                if (m.TotalCols() - nc + v > 8)
                    break;
                log << QString("ColCount=%1").arg(v);
                Grid->SetColCount(v);
                m.SetColCount(v);
                break;
            }
            case 9:
                log << "Clear";
                Grid->Clear();
                m.Clear();
                break;
            case 10: { // hide a normal row, or show one
                const std::vector<int> shown = m.Shown();
                std::vector<int> hidden;
                for (int i = 0; i < int(m.Rows.size()); ++i)
                    if (m.Rows[std::size_t(i)].Hidden)
                        hidden.push_back(i);
                if (!hidden.empty() && (normal < 2 || s.Chance(40))) {
                    const int real = hidden[std::size_t(s.Pick(0, int(hidden.size()) - 1))];
                    log << QString("UnHideRow(%1)").arg(real);
                    Grid->UnHideRow(real);
                    m.Rows[std::size_t(real)].Hidden = false;
                } else if (normal >= 2) {
                    const int real = shown[std::size_t(s.Pick(m.FixedRows, n - 1))];
                    const bool fast = s.Chance(30);
                    log << QString("%1(%2)").arg(fast ? "HideRowsEx" : "HideRow").arg(real);
                    fast ? Grid->HideRowsEx(real, real) : Grid->HideRow(real);
                    m.HideRow(real);
                }
                break;
            }
            case 11: { // hide a normal column, or show one
                std::vector<int> hidden;
                for (int i = 0; i < m.TotalCols(); ++i)
                    if (m.ColHidden[std::size_t(i)])
                        hidden.push_back(i);
                if (!hidden.empty() && (nc - m.FixedCols < 2 || s.Chance(50))) {
                    const int real = hidden[std::size_t(s.Pick(0, int(hidden.size()) - 1))];
                    log << QString("UnHideColumn(%1)").arg(real);
                    Grid->UnHideColumn(real);
                    m.ColHidden[std::size_t(real)] = false;
                } else if (nc - m.FixedCols >= 2) {
                    const int real = m.ShownCols()[std::size_t(s.Pick(m.FixedCols, nc - 1))];
                    log << QString("HideColumn(%1)").arg(real);
                    Grid->HideColumn(real);
                    m.ColHidden[std::size_t(real)] = true;
                }
                break;
            }
            case 12: { // sort the normal rows by a column
                if (normal < 2)
                    break;
                const int col = s.Pick(0, nc - 1);
                log << QString("SortByColumn(%1)").arg(col);
                Grid->SortByColumn(col);
                // The order is the sort's to choose: the model takes it from
                // the grid, row by row, each row whole (all its cells) one of
                // the rows sorted. Hidden rows stay between the same numbers
                // of shown rows.
                const std::vector<int> shown = m.Shown();
                std::vector<MRow> pool;
                for (int d = m.FixedRows; d < n; ++d)
                    pool.push_back(m.Rows[std::size_t(shown[std::size_t(d)])]);
                std::vector<MRow> sorted;
                for (int d = m.FixedRows; d < n; ++d) {
                    MRow got;
                    for (int c = 0; c < m.TotalCols(); ++c) {
                        MCell& mc = got.At(c);
                        mc.Text = Grid->GetCellEx(c, d);
                        mc.Obj = Grid->GetObjectEx(c, d);
                        mc.ReadOnly = Grid->GetReadOnly(c, d);
                        mc.Color = Grid->GetColors(c, d);
                    }
                    const auto same = [&](const MRow& r) {
                        for (int c = 0; c < m.TotalCols(); ++c)
                            if (!(r.Get(c) == got.Get(c)))
                                return false;
                        return true;
                    };
                    const auto it = std::find_if(pool.begin(), pool.end(), same);
                    if (it == pool.end())
                        return QString("seed %1: after the sort, display row %2 (\"%3\") is none of the rows sorted\n  %4")
                            .arg(seed)
                            .arg(d)
                            .arg(got.Get(0).Text, log.join("; "));
                    sorted.push_back(*it);
                    pool.erase(it);
                }
                for (int d = m.FixedRows; d < n; ++d)
                    m.Rows[std::size_t(shown[std::size_t(d)])] = sorted[std::size_t(d - m.FixedRows)];
                break;
            }
            case 13: { // hide a range of real rows, some of them hidden already
                if (normal < 2)
                    break;
                const std::vector<int> shown = m.Shown();
                const int a = shown[std::size_t(s.Pick(m.FixedRows, n - 2))];
                int b = a + s.Pick(0, 3);
                // One shown normal row always stays.
                int left = 0;
                for (int d = m.FixedRows; d < n; ++d)
                    left += shown[std::size_t(d)] < a || shown[std::size_t(d)] > b;
                if (left < 1 || b >= int(m.Rows.size()))
                    break;
                log << QString("HideRows(%1,%2)").arg(a).arg(b);
                Grid->HideRows(a, b);
                for (int r = a; r <= b; ++r)
                    if (!m.Rows[std::size_t(r)].Hidden)
                        m.HideRow(r);
                break;
            }
            case 16: { // swap two columns
                if (nc - m.FixedCols < 2)
                    break;
                const int f = s.Pick(m.FixedCols, nc - 1);
                int t = s.Pick(m.FixedCols, nc - 2);
                t += t >= f;
                log << QString("SwapColumns(%1,%2)").arg(f).arg(t);
                Grid->SwapColumns(f, t);
                m.SwapColumns(f, t);
                break;
            }
            case 17: { // insert columns
                const int d = s.Pick(m.FixedCols, nc), c = s.Pick(1, 2);
                if (m.TotalCols() + c > 8)
                    break;
                log << QString("InsertCols(%1,%2)").arg(d).arg(c);
                Grid->InsertCols(d, c);
                m.InsertCols(d, c);
                break;
            }
            case 18: { // remove columns, one normal column always left
                if (nc - m.FixedCols < 2)
                    break;
                const int d = s.Pick(m.FixedCols, nc - 2);
                const int c = s.Pick(1, std::min(2, nc - 1 - d));
                // Hidden columns among them go too: the shown ones left must
                // keep one normal column.
                const std::vector<int> sc = m.ShownCols();
                const int at = sc[std::size_t(d)];
                int shownLeft = 0;
                for (int k = m.FixedCols; k < nc; ++k)
                    shownLeft += sc[std::size_t(k)] < at || sc[std::size_t(k)] >= at + c;
                if (shownLeft < 1)
                    break;
                log << QString("RemoveCols(%1,%2)").arg(d).arg(c);
                Grid->RemoveCols(d, c);
                m.RemoveCols(d, c);
                break;
            }
            case 19: { // move a block of rows
                if (normal < 3)
                    break;
                const int c = s.Pick(1, 2);
                const int f = s.Pick(m.FixedRows, n - c);
                int t = s.Pick(m.FixedRows, n - c);
                if (t == f)
                    break;
                log << QString("MoveRows(%1,%2,%3)").arg(f).arg(t).arg(c);
                Grid->MoveRows(f, t, c);
                m.MoveRows(f, t, c);
                break;
            }
            default: { // a shown cell written
                const std::vector<int> shown = m.Shown();
                const int r = shown[std::size_t(s.Pick(0, n - 1))];
                const int c = s.Pick(0, m.TotalCols() - 1);
                log << QString("Write(%1,%2)").arg(c).arg(r);
                touch(c, r);
                break;
            }
            }
        }

        // Everything shown again, then compared.
        Grid->UnHideColumnsAll();
        Grid->UnHideRowsAll();
        for (MRow& r : m.Rows)
            r.Hidden = false;
        m.ColHidden.assign(m.ColHidden.size(), false);
        // KAL_ROW_OPS_KEPT=1: the rows kept past the row count come back
        // too, and are compared with the rest.
        if (!m.Beyond.empty() && EnvInt("KAL_ROW_OPS_KEPT", 0)) {
            const int v = m.RowCount() + int(m.Beyond.size());
            log << QString("RowCount=%1 (the kept rows back)").arg(v);
            Grid->SetRowCount(v);
            m.SetRowCount(v);
        }
        const auto fail = [&](const QString& what) {
            return QString("seed %1: %2\n  %3").arg(seed).arg(what, log.join("; "));
        };
        if (Grid->NumHiddenRows() != 0 || Grid->NumHiddenColumns() != 0)
            return fail(QString("still hidden: %1 rows, %2 columns")
                            .arg(Grid->NumHiddenRows())
                            .arg(Grid->NumHiddenColumns()));
        if (Grid->RowCount() != m.RowCount() || Grid->ColCount() != m.ColCount())
            return fail(QString("counts %1x%2, expected %3x%4")
                            .arg(Grid->ColCount())
                            .arg(Grid->RowCount())
                            .arg(m.ColCount())
                            .arg(m.RowCount()));
        if (Grid->FixedRows() != m.FixedRows || Grid->FixedCols() != m.FixedCols)
            return fail(QString("fixed %1/%2").arg(Grid->FixedCols()).arg(Grid->FixedRows()));
        for (int r = 0; r < m.RowCount(); ++r) {
            for (int c = 0; c < m.ColCount(); ++c) {
                const MCell want = m.Rows[std::size_t(r)].Get(c);
                MCell got;
                got.Text = Grid->GetCellEx(c, r);
                got.Obj = Grid->GetObjectEx(c, r);
                got.ReadOnly = Grid->GetReadOnly(c, r);
                got.Color = Grid->GetColors(c, r);
                if (!(got == want))
                    return fail(QString("cell (%1,%2): \"%3\" obj %4 ro %5 colour %6, expected \"%7\" obj %8 ro %9 "
                                        "colour %10")
                                    .arg(c)
                                    .arg(r)
                                    .arg(got.Text)
                                    .arg(quintptr(got.Obj))
                                    .arg(got.ReadOnly)
                                    .arg(got.Color)
                                    .arg(want.Text)
                                    .arg(quintptr(want.Obj))
                                    .arg(want.ReadOnly)
                                    .arg(want.Color));
            }
        }
        return QString();
    }
    // The grid's shape and the operations of the seed running.
    QStringList Log;
};

int EnvInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

} // namespace

TEST_F(RowOpsSweepTest, RowAndColumnOperationsKeepEveryRowWholeAndInPlace)
{
    const int seeds = EnvInt("KAL_ROW_OPS_SEEDS", 300);
    const int first = EnvInt("KAL_ROW_OPS_SEED", 1);
    int failed = 0;
    for (int k = 0; k < seeds; ++k) {
        QString miss;
        try {
            miss = RunSeed(unsigned(first + k));
        } catch (const std::exception& e) {
            miss = QString("seed %1: raised \"%2\"\n  %3").arg(first + k).arg(e.what(), Log.join("; "));
        }
        // KAL_ROW_OPS_PRINT=1 prints every seed's operations (to replay one).
        if (EnvInt("KAL_ROW_OPS_PRINT", 0))
            std::printf("seed %d: %s\n", first + k, qPrintable(Log.join("; ")));
        if (miss.isEmpty())
            continue;
        // The first few are printed whole; the rest are counted.
        if (++failed <= 10)
            ADD_FAILURE() << miss.toStdString();
    }
    delete Form;
    Form = nullptr;
    EXPECT_EQ(failed, 0) << "of " << seeds << " seeds from " << first;
}
