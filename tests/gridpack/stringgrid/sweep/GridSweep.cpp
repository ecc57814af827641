// Seeded random use of the string grid on a shown form, one seed at a time:
// sizes from a pixel to a screen, fonts, cell texts from empty to hundreds of
// characters in several scripts; rows and columns added, removed, moved,
// hidden and shown; columns and rows sized to their texts; scrolling by
// lines, pages, the wheel, keys and the thumb; the control resized a pixel
// at a time; the current cell and the selection.
//
// After every step the grid is checked against what the sweep measures
// itself: the content is the shown columns' widths (and rows' heights) with a
// grid line between each two; each scroll bar must show exactly when its
// content is larger than the client (a client with no room may show either);
// no row or column stays scrolled out of view with no bar to bring it back;
// the current cell is a cell of the grid. After columns are sized to their
// texts (one, or all with or without the fixed ones) each such column is its
// widest text as the canvas measures it (in the fixed font for fixed cells)
// with the text offset on both sides and a line and a pixel on both sides;
// after the rows are sized to their texts each row is its tallest line (the
// texts here are of one line) with the text offset above and below and a
// line at both edges, or, where the grid does not wrap words, a line of
// "gh" and an eighth of it. Every way a user scrolls is checked for its
// ends: a scroll message, the thumb, Page and arrow keys, Home, End and
// Ctrl+End, the wheel that asked for as far as an end or past it leave the
// first or the last row (column) wholly in view; a row (column) that a key
// or the wheel makes current at an end stands wholly in view.
#include "GridSweep.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Input.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdMessages.h"
#include "support/SweepChildren.h"
#include "support/SweepDraws.h"
#include "support/SweepSteps.h"

#include <algorithm>
#include <sstream>

namespace GridSweep {
namespace {

using KalTest::SweepStep;
using KalTest::TSweepRandom;

constexpr int kScreenW = 1920, kScreenH = 1080;

std::string S(const QString& s) { return s.toStdString(); }

class TSweep {
public:
    explicit TSweep(std::uint64_t seed) : R(seed) {}
    ~TSweep() { Teardown(); }
    void Run(std::uint64_t seed, long steps);

private:
    void Setup(std::ostringstream& what);
    void Teardown();
    void Say(const std::string& what) { SweepStep(Step, what); }
    const KalTest::TSay Said = [this](const std::string& what) { Say(what); };
    int TextWidth(const QString& s, bool fixed);
    int DataRow() { return G->RowCount() > G->FixedRows() ? R.Between(G->FixedRows(), G->RowCount() - 1) : 0; }
    int DataCol() { return G->ColCount() > G->FixedCols() ? R.Between(G->FixedCols(), G->ColCount() - 1) : 0; }
    // The first top row (or left column) from which the rest fits the client.
    int LastTop(bool rows);
    int Extent(bool rows, int i) const { return rows ? G->RowHeights(i) : G->ColWidths(i); }
    // The lines between the cells as the scrolling counts them: the class
    // library's own, which the string grid keeps at 0 (it draws its own lines
    // inside the cells).
    int ScrollLine() const { return static_cast<const TCustomGrid*>(G)->GridLineWidth(); }

    void DoStep();
    void SetTexts();
    void ChangeCounts();
    void InsertOrRemove();
    void MoveOrHide();
    void SizeToTexts();
    void SizeByHand();
    void Key();
    void ResizePixel();
    void ChangeFont();
    void Select();
    void ScrollToEnd();

    std::string Check();
    std::string CheckSized();
    std::string CheckEnd();
    std::string CheckAsked();
    // What the last step asked: the last or the first top row (left
    // column), or that nothing moves.
    enum TAskKind { akNone, akEnd, akStart, akStay };
    TAskKind AskRows = akNone, AskCols = akNone;
    int StayTop = 0, StayLeft = 0;
    std::string AskWhat;
    int RowBefore = 0, ColBefore = 0;
    bool KeysMoved = false;
    struct TBefore {
        int Top, Left, LastTop, LastLeft, PageRows, PageCols;
    };
    void AskFromMessage(const KalTest::TScrollMessage& m, const TBefore& b);

    TSweepRandom R;
    TForm* Form = nullptr;
    TExStringGrid* G = nullptr;
    TBitmap Meter{4, 4};
    long Step = 0;
    KalTest::TSweepResizeRun Resize;
    int SizedCol = -1;      // a column just sized to its texts
    int SizedFrom = -1, SizedTo = -1;  // columns just sized to their texts
    int RowsSizedFrom = -1;  // rows just sized to their texts, from this one on
    bool EndPending = false;  // scrolled to the end by the bars
    bool CtrlEndPending = false;
};

void TSweep::Setup(std::ostringstream& what)
{
    Form = NewObject<TForm>(nullptr);
    Form->SetBounds(0, 0, kScreenW + 40, kScreenH + 40);
    Form->Show();
    G = NewObject<TExStringGrid>(Form);
    G->SetParent(Form);
    const int cols = R.Between(1, 30), rows = R.Between(1, 200);
    G->SetColCount(cols);
    G->SetRowCount(rows);
    G->SetFixedCols(std::min(cols - 1, R.Pick({0, 1, 1, 2})));
    G->SetFixedRows(std::min(rows - 1, R.Pick({0, 1, 1, 2})));
    G->Font()->SetName(R.FontName());
    G->Font()->SetSize(R.FontSize());
    G->FixedFont()->SetName(R.FontName());
    G->FixedFont()->SetSize(R.FontSize());
    if (R.Chance(0.3))
        G->SetDefaultRowHeight(R.Between(4, 60));
    if (R.Chance(0.3))
        G->SetDefaultColWidth(R.Between(4, 300));
    const bool border = R.Chance(0.5);
    G->SetBorderStyle(border ? bsSingle : bsNone);
    if (R.Chance(0.3))
        G->SetOptions(G->Options() + TGridOptions{goRowSelect});
    const int w = R.Extent(kScreenW), h = R.Extent(kScreenH);
    G->SetBounds(0, 0, w, h);
    for (int i = R.Between(0, cols * rows / 3); i > 0; --i)
        G->SetCells(R.Below(cols), R.Below(rows), R.Text());
    what << "grid " << w << "x" << h << (border ? " bordered" : "") << ", " << cols << "x" << rows << " cells ("
         << G->FixedCols() << "," << G->FixedRows() << " fixed), font " << S(G->Font()->Name()) << " "
         << G->Font()->Size() << "pt";
}

void TSweep::Teardown()
{
    if (G) {
        Say("free the grid");
        G->Free();
        G = nullptr;
    }
    if (Form) {
        Form->Free();
        Form = nullptr;
    }
    Application()->RunQueuedCalls();
}

int TSweep::TextWidth(const QString& s, bool fixed)
{
    if (s.isEmpty())
        return 0;
    Meter.Canvas()->SetFont(fixed ? *G->FixedFont() : *G->Font());
    return Meter.Canvas()->TextExtent(s).cx;
}

int TSweep::LastTop(bool rows)
{
    const int count = rows ? G->RowCount() : G->ColCount(), fixed = rows ? G->FixedRows() : G->FixedCols();
    const int lw = ScrollLine();
    int room = rows ? G->ClientHeight() : G->ClientWidth();
    for (int i = 0; i < fixed; ++i)
        if (Extent(rows, i) >= 0)
            room -= Extent(rows, i) + lw;
    // From the last one back while the cells still fit (the last line may be
    // cut off).
    int used = -lw, top = count - 1;
    for (int i = count - 1; i >= fixed; --i) {
        if (Extent(rows, i) < 0) {
            top = i;
            continue;
        }
        used += Extent(rows, i) + lw;
        if (used > room)
            break;
        top = i;
    }
    return std::max(top, fixed);
}

// ---------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------

void TSweep::SetTexts()
{
    const int n = R.Chance(0.7) ? 1 : R.Between(2, 40);
    Say("set " + std::to_string(n) + " cell texts");
    for (int i = 0; i < n; ++i)
        G->SetCells(R.Below(G->ColCount()), R.Below(G->RowCount()), R.Text());
}

void TSweep::ChangeCounts()
{
    if (R.Chance(0.5)) {
        const int c = R.Chance(0.8) ? std::max(G->FixedCols() + 1, G->ColCount() + R.Between(-3, 3)) : R.Between(1, 60);
        Say("column count " + std::to_string(c));
        G->SetColCount(std::max(c, G->FixedCols() + 1));
    } else {
        const int r = R.Chance(0.8) ? std::max(G->FixedRows() + 1, G->RowCount() + R.Between(-10, 10)) : R.Between(1, 400);
        Say("row count " + std::to_string(r));
        G->SetRowCount(std::max(r, G->FixedRows() + 1));
    }
}

void TSweep::InsertOrRemove()
{
    const int at = DataRow();
    const int n = R.Between(1, 5);
    if (R.Chance(0.5) || G->RowCount() - n <= G->FixedRows()) {
        Say("insert " + std::to_string(n) + " rows at " + std::to_string(at));
        G->InsertRows(at, n, true);
    } else {
        const int k = std::min(n, G->RowCount() - at);
        Say("remove " + std::to_string(k) + " rows at " + std::to_string(at));
        G->RemoveRows(at, k);
    }
}

void TSweep::MoveOrHide()
{
    const int r = R.Below(100);
    if (r < 35) {
        const int a = DataRow(), b = DataRow();
        Say("move row " + std::to_string(a) + " to " + std::to_string(b));
        return G->MoveRow(a, b);
    }
    if (r < 70) {
        const int a = DataCol(), b = DataCol();
        Say("move column " + std::to_string(a) + " to " + std::to_string(b));
        return G->MoveColumn(a, b);
    }
    if (r < 85 && G->ColCount() > G->FixedCols() + 1) {
        const int c = DataCol();
        Say("hide column " + std::to_string(c));
        return G->HideColumn(G->RealColIndex(c));
    }
    Say("show every column");
    G->UnHideColumnsAll();
}

void TSweep::SizeToTexts()
{
    const int r = R.Below(100);
    if (r < 50) {
        const int c = R.Below(G->ColCount());
        Say("size column " + std::to_string(c) + " to its texts");
        G->AutoSizeCol(c);
        SizedCol = c;
        return;
    }
    if (r < 75) {
        const bool fixed = R.Chance(0.5);
        Say(std::string("size every column to its texts") + (fixed ? " with the fixed ones" : ""));
        G->AutoSizeColumns(fixed);
        SizedFrom = fixed ? 0 : G->FixedCols();
        SizedTo = fixed ? G->ColCount() - 1 : G->ColCount() - G->FixedRightCols() - 1;
        return;
    }
    if (R.Chance(0.3)) {
        const bool wrap = !G->WordWrap;
        Say(std::string("word wrap ") + (wrap ? "on" : "off"));
        G->WordWrap = wrap;
    }
    Say(std::string("size the rows to their texts") + (G->WordWrap ? "" : " (no word wrap)"));
    G->AutoSizeRows(false, 0);
    RowsSizedFrom = G->FixedRows();
}

void TSweep::SizeByHand()
{
    if (R.Chance(0.5)) {
        const int c = R.Below(G->ColCount()), w = R.Chance(0.1) ? 0 : R.Between(1, 700);
        Say("column " + std::to_string(c) + " " + std::to_string(w) + " px wide");
        G->SetColWidths(c, w);
    } else {
        const int row = R.Below(G->RowCount()), h = R.Chance(0.1) ? 0 : R.Between(1, 200);
        Say("row " + std::to_string(row) + " " + std::to_string(h) + " px high");
        G->SetRowHeights(row, h);
    }
}

void TSweep::Key()
{
    const KalTest::TKeysStruck k =
        KalTest::SweepKeys(G, R, Said, {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_TAB});
    Input::KeyStroke(VK_ESCAPE);  // an editor the keys opened closes
    // Plain keys move the current cell and bring it into view (with Shift
    // they extend the selection, which does not scroll to its end).
    KeysMoved = k.Shift == TShiftState(0) && G->Focused();
}

// What a scroll message asks of the top row (left column): the codes
// scroll by a row (column), by the rows (columns) in view, or to an end.
void TSweep::AskFromMessage(const KalTest::TScrollMessage& m, const TBefore& b)
{
    TAskKind& ask = m.Vertical ? AskRows : AskCols;
    const int at = m.Vertical ? b.Top : b.Left;
    const int fixed = m.Vertical ? G->FixedRows() : G->FixedCols();
    const int last = m.Vertical ? b.LastTop : b.LastLeft;
    const int page = m.Vertical ? b.PageRows : b.PageCols;
    AskWhat = std::string(m.Vertical ? "WM_VSCROLL " : "WM_HSCROLL ") + std::to_string(m.Code);
    switch (m.Code) {
    case SB_LINEDOWN: ask = at + 1 >= last ? akEnd : akNone; break;
    case SB_PAGEDOWN: ask = at + page >= last ? akEnd : akNone; break;
    case SB_LINEUP: ask = at - 1 <= fixed ? akStart : akNone; break;
    case SB_PAGEUP: ask = at - page <= fixed ? akStart : akNone; break;
    case SB_BOTTOM: ask = akEnd; break;
    case SB_TOP: ask = akStart; break;
    default: ask = akNone; break;
    }
}

void TSweep::ResizePixel()
{
    Resize.Step(G, Said, kScreenW, kScreenH);
}

void TSweep::ChangeFont()
{
    const bool fixed = R.Chance(0.4);
    const QString name = R.FontName();
    const int size = R.FontSize();
    Say(std::string(fixed ? "fixed font " : "font ") + S(name) + " " + std::to_string(size) + "pt");
    TFont* f = fixed ? G->FixedFont() : G->Font();
    f->SetName(name);
    f->SetSize(size);
}

void TSweep::Select()
{
    const int r = R.Below(100);
    if (r < 40) {
        const int c = DataCol(), row = DataRow();
        Say("current cell " + std::to_string(c) + "," + std::to_string(row));
        G->SetCol(c);
        G->SetRow(row);
        return;
    }
    if (r < 55) {
        const int c1 = DataCol(), r1 = DataRow(), c2 = DataCol(), r2 = DataRow();
        Say("select cells " + std::to_string(c1) + "," + std::to_string(r1) + " to " + std::to_string(c2) + "," +
            std::to_string(r2));
        return G->SelectCells(std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2));
    }
    if (r < 65) {
        // A top row in reach: one from which the rows below fill the client.
        const int t = R.Between(G->FixedRows(), std::max(G->FixedRows(), LastTop(true)));
        Say("top row " + std::to_string(t));
        return G->SetTopRow(t);
    }
    const int x = R.Between(0, std::max(0, G->ClientWidth() - 1)), y = R.Between(0, std::max(0, G->ClientHeight() - 1));
    Say("click at " + std::to_string(x) + "," + std::to_string(y));
    if (G->CanFocus())
        G->SetFocus();
    Input::Click(G, x, y);
    Input::KeyStroke(VK_ESCAPE);
}

void TSweep::ScrollToEnd()
{
    if (R.Chance(0.5)) {
        Say("scroll to the bottom and the right");
        G->Perform(WM_VSCROLL, SB_BOTTOM, 0);
        G->Perform(WM_VSCROLL, SB_ENDSCROLL, 0);
        G->Perform(WM_HSCROLL, SB_BOTTOM, 0);
        G->Perform(WM_HSCROLL, SB_ENDSCROLL, 0);
        EndPending = true;
        return;
    }
    Say("Ctrl+End");
    if (G->CanFocus())
        G->SetFocus();
    const int before = G->Row();
    Input::KeyStroke(VK_END, ssCtrl);
    // As in the class library, a key that leaves the current cell where it
    // is does not scroll to it.
    CtrlEndPending = G->Row() != before;
}

void TSweep::DoStep()
{
    RowBefore = G->Row();
    ColBefore = G->Col();
    if (Resize.Left > 0)
        return ResizePixel();
    const int r = R.Below(100);
    if (r < 12)
        return SetTexts();
    if (r < 17)
        return ChangeCounts();
    if (r < 22)
        return InsertOrRemove();
    if (r < 27)
        return MoveOrHide();
    if (r < 35)
        return SizeToTexts();
    if (r < 40)
        return SizeByHand();
    if (r < 50) {
        // Asked from where the grid stood before the message.
        const TBefore b{G->TopRow(), G->LeftCol(), LastTop(true), LastTop(false),
                        std::max(1, G->VisibleRowCount()), std::max(1, G->VisibleColCount())};
        return AskFromMessage(KalTest::SweepScrollMessage(G, R, Said, true), b);
    }
    if (r < 54) {
        const int top = G->TopRow(), left = G->LeftCol();
        const KalTest::TThumbDrag d = KalTest::SweepDragThumb(G, R, Said);
        TAskKind& ask = d.Bar == SB_VERT ? AskRows : AskCols;
        AskWhat = std::string("the ") + (d.Bar == SB_VERT ? "vertical" : "horizontal") + " thumb moved " +
                  std::to_string(d.Moved) + " px (" + std::to_string(d.ToStart) + " from the start, " +
                  std::to_string(d.ToEnd) + " from the end)";
        StayTop = top;
        StayLeft = left;
        // A thumb that fills its track still ends on SB_THUMBPOSITION, whose
        // 0..127 scale may round the top row to a neighbour: not checked.
        ask = d.ToTheEnd() ? akEnd : d.ToTheStart() ? akStart : akNone;
        return;
    }
    if (r < 60) {
        const KalTest::TWheelTurn w = KalTest::SweepWheel(G, R, Said, false);
        KeysMoved = w.Shift == TShiftState(0);  // the wheel moves the current row
        return;
    }
    if (r < 70)
        return Key();
    if (r < 77) {
        Resize.Start(R);
        return ResizePixel();
    }
    if (r < 80)
        return KalTest::SweepResizeJump(G, R, Said, kScreenW, kScreenH);
    if (r < 83)
        return ChangeFont();
    if (r < 93)
        return Select();
    if (r < 97)
        return ScrollToEnd();
    Say("paint");
    G->Repaint();
}

// ---------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------

std::string TSweep::CheckSized()
{
    int from = SizedCol, to = SizedCol;
    if (SizedFrom >= 0) {
        from = SizedFrom;
        to = SizedTo;
    }
    SizedCol = SizedFrom = SizedTo = -1;
    const int lw = G->GridLineWidth();
    // A column sized to its texts: its widest text, the text offset on both
    // sides (on the left only with XYOffsetTopLeftOnly), and a grid line and
    // a pixel on both sides.
    for (int c = std::max(0, from); c <= to && c < G->ColCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < G->RowCount(); ++r)
            widest = std::max(widest, TextWidth(G->Cells(G->RealColIndex(c), r), r < G->FixedRows() || c < G->FixedCols()));
        const int offset = G->XYOffsetTopLeftOnly ? G->XYOffset().X : 2 * G->XYOffset().X;
        int want = widest + offset + 2 * (lw + 1);
        if (G->MinColWidth > 0 && want < G->MinColWidth)
            want = G->MinColWidth;
        if (G->MaxColWidth > 0 && want > G->MaxColWidth)
            want = G->MaxColWidth;
        if (G->ColWidths(c) != want) {
            std::ostringstream f;
            f << "column size: column " << c << " sized to its texts is " << G->ColWidths(c)
              << " px wide, its widest text " << widest << " px needs " << want;
            return f.str();
        }
    }
    const int rowsFrom = RowsSizedFrom;
    RowsSizedFrom = -1;
    if (rowsFrom < 0)
        return {};
    // A row sized to its texts. Without word wrap: a line of "gh" in the
    // font of the row's first data cell, and an eighth of it. With it: its
    // tallest text (one line each here, where every text fits its column;
    // rows with a text wider than its column are left to the lines the
    // wrap makes) with the text offset above and below and a grid line at
    // both edges.
    for (int r = rowsFrom; r < G->RowCount(); ++r) {
        int want = 0;
        bool known = true;
        if (!G->WordWrap) {
            Meter.Canvas()->SetFont(r < G->FixedRows() || G->FixedCols() >= G->ColCount() ? *G->FixedFont() : *G->Font());
            const int h = Meter.Canvas()->TextExtent(QStringLiteral("gh")).cy;
            want = h + h / 8;
        } else {
            // Each cell's text as drawn, words wrapped, in the cell less the
            // text offset and 2 pixels on every side: the canvas's own
            // measure of the wrapped text.
            int tallest = 0;
            for (int c = 0; c < G->ColCount(); ++c) {
                if (G->ColWidths(c) < 0)
                    continue;
                const QString text = G->Cells(G->RealColIndex(c), r);
                const bool fixed = r < G->FixedRows() || c < G->FixedCols();
                Meter.Canvas()->SetFont(fixed ? *G->FixedFont() : *G->Font());
                const int offX = G->XYOffset().X, offY = G->XYOffset().Y;
                TRect cell = Rect(offX + 2, offY + 2, G->ColWidths(c) - (G->XYOffsetTopLeftOnly ? 0 : offX) - 2,
                                  1000000);
                tallest = std::max(tallest, Meter.Canvas()->DrawText(text, cell,
                                                                     DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX |
                                                                         DT_EDITCONTROL | DT_CALCRECT));
            }
            want = tallest + (G->XYOffsetTopLeftOnly ? G->XYOffset().Y : 2 * G->XYOffset().Y) + 2 * lw +
                   (G->XYOffsetTopLeftOnly ? 2 : 0);
        }
        if (!known)
            continue;
        if (G->MinRowHeight > 0 && want < G->MinRowHeight)
            want = G->MinRowHeight;
        if (G->MaxRowHeight > 0 && want > G->MaxRowHeight)
            want = G->MaxRowHeight;
        if (G->RowHeights(r) != want) {
            std::ostringstream f;
            f << "row size: row " << r << " sized to its texts is " << G->RowHeights(r) << " px high, not " << want
              << (G->WordWrap ? " (word wrap)" : " (no word wrap)");
            return f.str();
        }
    }
    return {};
}

// The ends a scroll message or the thumb asked for, and the first or the
// last row (column) that keys or the wheel made current.
std::string TSweep::CheckAsked()
{
    const TAskKind rows = AskRows, cols = AskCols;
    AskRows = AskCols = akNone;
    const bool moved = KeysMoved;
    KeysMoved = false;
    std::ostringstream f;
    if (G->ClientWidth() <= 0 || G->ClientHeight() <= 0)
        return {};  // a client with no room shows nothing to reach
    for (const bool vert : {true, false}) {
        const TAskKind ask = vert ? rows : cols;
        const int at = vert ? G->TopRow() : G->LeftCol();
        const int fixed = vert ? std::min(G->FixedRows(), G->RowCount() - 1) : std::min(G->FixedCols(), G->ColCount() - 1);
        const int want = ask == akEnd ? LastTop(vert) : ask == akStart ? fixed : ask == akStay ? (vert ? StayTop : StayLeft) : at;
        if (at != want) {
            f << "scroll end: after " << AskWhat << " the " << (vert ? "top row" : "left column") << " is " << at
              << ", not " << want << (ask == akEnd ? " (the end)" : ask == akStart ? " (the start)" : " (where it was)")
              << " (" << G->RowCount() << " rows, " << G->ColCount() << " columns, client " << G->ClientWidth() << "x"
              << G->ClientHeight() << ")";
            return f.str();
        }
    }
    if (!moved)
        return {};
    // A key or the wheel made the last (first) row or column current.
    const int lastRow = G->RowCount() - 1, lastCol = G->ColCount() - 1;
    if (G->Row() != RowBefore && G->Row() == lastRow && G->RowCount() > G->FixedRows() && G->TopRow() < LastTop(true)) {
        f << "scroll end: the last row " << lastRow << " made current is out of view (top row " << G->TopRow()
          << ", the rows fit from " << LastTop(true) << "; client " << G->ClientWidth() << "x" << G->ClientHeight() << ")";
        return f.str();
    }
    if (G->Row() != RowBefore && G->Row() == G->FixedRows() && G->TopRow() != G->FixedRows()) {
        f << "scroll end: the first row made current is out of view (top row " << G->TopRow() << ")";
        return f.str();
    }
    if (!(G->Options() & goRowSelect) && G->Col() != ColBefore && G->Col() == lastCol && G->ColCount() > G->FixedCols() &&
        G->LeftCol() < LastTop(false)) {
        f << "scroll end: the last column " << lastCol << " made current is out of view (left column " << G->LeftCol()
          << ", the columns fit from " << LastTop(false) << "; client " << G->ClientWidth() << "x" << G->ClientHeight()
          << ")";
        return f.str();
    }
    return {};
}

std::string TSweep::CheckEnd()
{
    std::ostringstream f;
    TWinScrollBars* sb = G->ScrollBarsState();
    if (EndPending && (G->ClientWidth() <= 0 || G->ClientHeight() <= 0))
        EndPending = false;  // a client with no room shows nothing to reach
    if (EndPending) {
        EndPending = false;
        const int top = LastTop(true), left = LastTop(false);
        // The last row and column are in view (the rows from the top row on
        // fit); a bar that came or went after the scroll may have left a
        // little room past them.
        if (sb->Bar(SB_VERT).Shown && G->TopRow() < top) {
            f << "scroll end: scrolled to the bottom the top row is " << G->TopRow() << ", not " << top << " (of "
              << G->RowCount() << " rows, client " << G->ClientWidth() << "x" << G->ClientHeight() << ")";
            return f.str();
        }
        if (sb->Bar(SB_HORZ).Shown && G->LeftCol() < left) {
            f << "scroll end: scrolled to the right the left column is " << G->LeftCol() << ", not " << left << " (of "
              << G->ColCount() << " columns, client " << G->ClientWidth() << "x" << G->ClientHeight() << ", widths";
            for (int c = 0; c < G->ColCount(); ++c)
                f << " " << G->ColWidths(c);
            f << ")";
            return f.str();
        }
    }
    if (CtrlEndPending) {
        CtrlEndPending = false;
        if (G->ClientHeight() > 0 && G->TopRow() < LastTop(true)) {
            f << "scroll end: after Ctrl+End the current row " << G->Row() << " is out of view (top row "
              << G->TopRow() << ", " << G->RowCount() << " rows)";
            return f.str();
        }
    }
    return {};
}

std::string TSweep::Check()
{
    std::ostringstream f;
    const int cols = G->ColCount(), rows = G->RowCount();
    if (G->Col() < 0 || G->Col() >= cols || G->Row() < 0 || G->Row() >= rows ||
        (cols > G->FixedCols() && G->Col() < G->FixedCols()) || (rows > G->FixedRows() && G->Row() < G->FixedRows())) {
        f << "current cell: " << G->Col() << "," << G->Row() << " in a grid of " << cols << "x" << rows << " with "
          << G->FixedCols() << "," << G->FixedRows() << " fixed";
        return f.str();
    }
    const int lw = ScrollLine();
    auto content = [&](bool r) {
        int64_t sum = -lw;
        for (int i = 0; i < (r ? rows : cols); ++i)
            if (Extent(r, i) >= 0)
                sum += Extent(r, i) + lw;
        return std::max<int64_t>(0, sum);
    };
    const int64_t cw = content(false), chh = content(true);
    const int clw = G->ClientWidth(), clh = G->ClientHeight();
    TWinScrollBars* sb = G->ScrollBarsState();
    const TScrollStyle bars = G->ScrollBars();
    const bool vWant = (bars == ssVertical || bars == ssBoth) && chh > clh;
    const bool hWant = (bars == ssHorizontal || bars == ssBoth) && cw > clw;
    if (sb->Bar(SB_VERT).Shown != vWant && clh > 0 && clw > 0) {
        f << "vertical bar: " << (vWant ? "hidden" : "shown") << " with content " << chh << " px high in a client "
          << clw << "x" << clh;
        return f.str();
    }
    if (sb->Bar(SB_HORZ).Shown != hWant && clh > 0 && clw > 0) {
        f << "horizontal bar: " << (hWant ? "hidden" : "shown") << " with content " << cw << " px wide in a client "
          << clw << "x" << clh;
        return f.str();
    }
    if (G->TopRow() < G->FixedRows() && rows > G->FixedRows()) {
        f << "top row: " << G->TopRow() << " among the fixed rows";
        return f.str();
    }
    // Rows or columns scrolled out of view with no bar to bring them back.
    if (!sb->Bar(SB_VERT).Shown && G->TopRow() > LastTop(true)) {
        f << "top row: " << G->TopRow() << " hides rows above it with no vertical bar (" << LastTop(true)
          << " would show them; " << rows << " rows, client " << clw << "x" << clh << ")";
        return f.str();
    }
    if (!sb->Bar(SB_HORZ).Shown && G->LeftCol() > LastTop(false)) {
        f << "left column: " << G->LeftCol() << " hides columns left of it with no horizontal bar ("
          << LastTop(false) << " would show them; " << cols << " columns, client " << clw << "x" << clh << ")";
        return f.str();
    }
    std::string s = CheckSized();
    if (s.empty())
        s = CheckEnd();
    if (s.empty())
        s = CheckAsked();
    return s;
}

void TSweep::Run(std::uint64_t seed, long steps)
{
    std::ostringstream what;
    Setup(what);
    KalTest::SweepSeedBegins(seed, what.str());
    KalTest::RunSweepSteps(Step, steps, [this] { DoStep(); }, [this] { return Check(); });
}

}  // namespace

void RunSeed(std::uint64_t Seed)
{
    const long steps = long(KalTest::EnvNumber("KAL_GRID_SWEEP_STEPS", 150));
    TSweep sweep(Seed);
    sweep.Run(Seed, steps);
}

}  // namespace GridSweep
