// The string grid's scroll bars and panning: the thumb's hint, the search
// footer, the proportional thumbs, the top-left follow-up, the thin Metro
// bars and middle-button panning.
#include "gridpack/stringgrid/inplace/EditTestKit.h"
#include "gridpack/stringgrid/ExHTMLHint.h"
#include "gridpack/stringgrid/ExScrollControl.h"
#include "platform/controls/ScrollBars.h"
#include "platform/core/MathUtils.h"

namespace {

// Sends scroll, timer, mouse and key messages to a grid of 100 rows and compares the top row,
// thumb, hint and cursor with values worked out in the tests. Scroll packs a message as Windows
// does, with the code in the low word and the position in the high word, while the thin-bar tests
// send mouse input to the bar controls themselves. The panning tests extend the same fixture: a
// middle press starts panning, and each tick acts on where the pointer was put before it.
class ScrollTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        NewGrid(false);
        Grid->SetRowCount(100);
    }
    LRESULT Scroll(unsigned msg, unsigned code, int pos = 0)
    {
        // The cast to 16 bits keeps the position within the high word. The zero lParam marks the
        // message as coming from the grid's own bar and not from a control.
        return Grid->Perform(msg, WPARAM(code) | (WPARAM(std::uint16_t(pos)) << 16), 0);
    }
};

} // namespace

TEST_F(ScrollTest, DraggingTheThumbHintsTheRowItStandsForAndTheHandlerMayReplaceIt)
{
    Grid->ScrollHints = shVertical;
    // The thumb runs from 0 to 127 over the top rows the grid can have. With 10 rows visible,
    // position 64 gives 64 * 89 / 127, rounded to 45, plus the fixed row: 46. Position 127 gives
    // 90, the 100 - 10 expected further down.
    const int expected = MulDiv(64, 100 - Grid->VisibleRowCount() - 1, 127) + 1;
    Scroll(WM_VSCROLL, SB_THUMBTRACK, 64);
    ASSERT_TRUE(Grid->ScrollThumbHintShown());
    EXPECT_EQ(Grid->ScrollThumbHint()->Caption(), QString("Row : %1").arg(expected));
    EXPECT_EQ(Grid->TopRow(), 1) << "without ScrollSynch the grid waits for the thumb";
    int asked = -1;
    Grid->OnScrollHint = [&](TObject*, int ARow, QString& hint) {
        asked = ARow;
        hint = QString("Line %1").arg(ARow);
    };
    Grid->ScrollSynch = true;
    Scroll(WM_VSCROLL, SB_THUMBTRACK, 127);
    EXPECT_EQ(asked, 100 - Grid->VisibleRowCount());
    EXPECT_EQ(Grid->ScrollThumbHint()->Caption(), QString("Line %1").arg(asked));
    EXPECT_EQ(Grid->TopRow(), asked) << "ScrollSynch follows the thumb";
    Scroll(WM_VSCROLL, SB_ENDSCROLL);
    EXPECT_FALSE(Grid->ScrollThumbHintShown());

    // Columns read "Col : " and only with a horizontal hint setting.
    Grid->OnScrollHint = nullptr;
    Grid->SetColCount(40);
    // ScrollHints is still shVertical here, so the horizontal thumb must stay without a hint.
    Scroll(WM_HSCROLL, SB_THUMBTRACK, 10);
    EXPECT_FALSE(Grid->ScrollThumbHintShown());
    Grid->ScrollHints = shBoth;
    Scroll(WM_HSCROLL, SB_THUMBTRACK, 0);
    EXPECT_EQ(Grid->ScrollThumbHint()->Caption(), QString("Col : 1"));
}

TEST_F(ScrollTest, WithTheSearchFooterScrollingDownNeverLeavesTheLastRowBehindIt)
{
    Grid->SearchFooter()->SetVisible(true);
    DrainPostedMessages();
    // More steps than there are rows, so the end is reached however many rows fit.
    for (int i = 0; i < 200; ++i)
        Scroll(WM_VSCROLL, SB_LINEDOWN);
    Scroll(WM_VSCROLL, SB_ENDSCROLL);
    const TRect last = Grid->CellRect(1, 99);
    // A cell out of view has an empty rectangle, which would satisfy the bottom check below
    // without proving anything.
    ASSERT_FALSE(last.Bottom == 0 && last.Top == 0) << "the last row is in view";
    EXPECT_LE(last.Bottom, Grid->ClientHeight() - Grid->SearchPanel()->Height() + 2);
    EXPECT_TRUE(Grid->IsLastRowAboveSearchPanel());
    const int top = Grid->TopRow();
    EXPECT_EQ(Scroll(WM_VSCROLL, SB_LINEDOWN), 1) << "nothing more to scroll";
    EXPECT_EQ(Grid->TopRow(), top);
}

TEST_F(ScrollTest, ProportionalThumbsWriteOnlyWhenRowsAreOutOfView)
{
    Grid->SetScrollProportional(true);
    // A few rows fit: nothing is written, whatever stood there stays.
    Grid->SetRowCount(5);
    // The mask has to be set before the call, since it selects the fields that GetScrollInfo fills
    // in.
    auto info = [&] {
        TScrollInfo si;
        si.fMask = SIF_ALL;
        ::GetScrollInfo(Grid, SB_VERT, si);
        return si;
    };
    const TScrollInfo before = info();
    Grid->UpdateVertScrollProportional();
    TScrollInfo si = info();
    EXPECT_EQ(si.nMax, before.nMax);
    EXPECT_EQ(si.nPage, before.nPage);
    EXPECT_EQ(si.nPos, before.nPos);

    // Tiny scrolling rows: shorter than the control, yet out of view behind
    // a tall header. The position is then the end of the range.
    Grid->SetRowCount(30);
    // The header leaves only 10 pixels of the client, so rows of 5 pixels are out of view although
    // all of them together are shorter than the control.
    Grid->SetRowHeights(0, Grid->ClientHeight() - 10);
    for (int r = 1; r < 30; ++r)
        Grid->SetRowHeights(r, 5);
    ASSERT_LT(Grid->VisibleRowCount() + 1, 30);
    Grid->UpdateVertScrollProportional();
    si = info();
    const int lw = Grid->GridLineWidth();
    // b is the height taken by the header and its lines, c the height of the 29 scrolling rows
    // with their lines. Their quotient e is the share of the scrolling rows that the control has
    // room for.
    const int b = lw + lw + Grid->RowHeights(0), c = lw + 29 * (lw + 5);
    const float e = float(Grid->Height() - b) / float(c);
    // The range is divided by 1 - e, so a share close to 1 would make the expected values
    // meaningless.
    ASSERT_LT(e, 0.9999f);
    // The formula keeps 127 as the last position whatever the share. For e = 0.5, nMax is 127.5 /
    // 0.5 = 255 and the page 129, and the last position, nMax - nPage + 1, is 127.
    EXPECT_EQ(si.nMax, int((e + 127.0f) / (1.0f - e)));
    EXPECT_EQ(int(si.nPage), si.nMax - 126);
    EXPECT_EQ(si.nPos, 127);

    // Off, nothing is touched.
    Grid->SetScrollProportional(false);
    Grid->SetTopRow(3);
    const TScrollInfo plain = info();
    Grid->UpdateVertScrollProportional();
    si = info();
    EXPECT_EQ(si.nMax, plain.nMax);
    EXPECT_EQ(si.nPos, plain.nPos);

    // Switching it on writes the proportional thumb at once.
    Grid->SetScrollProportional(true);
    si = info();
    // The same e still applies: it depends on the heights alone, and only the top row has changed
    // since.
    EXPECT_EQ(si.nMax, int((e + 127.0f) / (1.0f - e)));
    EXPECT_EQ(int(si.nPage), si.nMax - 126);
}

TEST_F(ScrollTest, AHorizontalThumbWithoutScrollingExtentIsLeftAlone)
{
    Grid->SetScrollProportional(true);
    // Without lines and with both scrolling columns at width 0, the scrolling extent is 0. The
    // share would be divided by that extent, so the bar has to be left as it was.
    Grid->SetGridLineWidth(0);
    Grid->SetColCount(3);
    Grid->SetColWidths(0, 900);
    Grid->SetColWidths(1, 0);
    Grid->SetColWidths(2, 0);
    TScrollInfo before;
    before.fMask = SIF_ALL;
    ::GetScrollInfo(Grid, SB_HORZ, before);
    Grid->UpdateHorzScrollProportional();
    TScrollInfo si;
    si.fMask = SIF_ALL;
    ::GetScrollInfo(Grid, SB_HORZ, si);
    EXPECT_EQ(si.nMax, before.nMax);
    EXPECT_EQ(si.nPage, before.nPage);
}

TEST_F(ScrollTest, ScrollingColumnsWiderThanTheGridGetAProportionalThumb)
{
    Grid->SetScrollProportional(true);
    Grid->SetColCount(20);
    Grid->SetLeftCol(4);
    Grid->UpdateHorzScrollProportional();
    TScrollInfo si;
    si.fMask = SIF_ALL;
    ::GetScrollInfo(Grid, SB_HORZ, si);
    const int lw = Grid->GridLineWidth(), w = Grid->DefaultColWidth();
    // b covers the fixed column, c the 19 scrolling columns, and d the three columns, 1 to 3,
    // scrolled off to the left of column 4.
    const int b = lw + (lw + w), c = lw + 19 * (lw + w), d = lw + 3 * (lw + w);
    const float e = float(Grid->Width() - b) / float(c);
    EXPECT_EQ(si.nMax, int((e + 127.0f) / (1.0f - e)));
    EXPECT_EQ(int(si.nPage), si.nMax - 126);
    EXPECT_EQ(si.nPos, int(float(d) / float(c - Grid->Width()) * 128.0f));
}

// ---------------------------------------------------------------------------
// The thin bars
// ---------------------------------------------------------------------------

TEST(ThinScrollBar, ThumbGeometry)
{
    // Half-way down, 49 of the 99 scrolling rows lie above: 380 * 49 / 99 = 188, added to the
    // start of 20. In the case past the end the thumb would begin at 399, so it is held at 400 -
    // 20 = 380.
    struct Case {
        const char* what;
        int length, start, track, visible, count, fixed, first;
        bool thumb;
        int pos, len;
    } cases[] = {
        {"100 rows, 20 shown, a 20-pixel header", 400, 20, 380, 20, 100, 1, 1, true, 20, 76},
        {"half-way down", 400, 20, 380, 20, 100, 1, 50, true, 20 + 188, 76},
        {"a short thumb is 20 long", 400, 20, 380, 2, 1000, 1, 1, true, 20, 20},
        {"a thumb past the end comes back", 400, 20, 380, 2, 1000, 1, 999, true, 380, 20},
        {"every row fits", 400, 20, 380, 99, 100, 1, 1, false, 0, 0},
        {"only fixed rows", 400, 20, 380, 0, 1, 1, 1, false, 0, 0},
        {"no track left", 10, 20, -10, 5, 100, 1, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        int pos = 0, len = 0;
        const bool thumb =
            TScrollControl::ThumbMetrics(c.length, c.start, c.track, c.visible, c.count, c.fixed, c.first, pos, len);
        EXPECT_EQ(thumb, c.thumb) << c.what;
        // Position and length count only when there is a thumb; the zeros in the other cases are
        // not compared.
        if (thumb && c.thumb) {
            EXPECT_EQ(pos, c.pos) << c.what;
            EXPECT_EQ(len, c.len) << c.what;
        }
    }
}

TEST_F(ScrollTest, TheMetroBarsPageAndDragTheGrid)
{
    Grid->SetScrollType(ssMetro);
    auto* bar = dynamic_cast<TScrollControl*>(Grid->VertScrollControl());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Direction(), sdVertical);
    ASSERT_EQ(dynamic_cast<TScrollControl*>(Grid->HorzScrollControl())->Direction(), sdHorizontal);
    int pos = 0, len = 0;
    ASSERT_TRUE(bar->Thumb(pos, len));
    // At the first normal row the thumb starts directly below the header.
    EXPECT_EQ(pos, Grid->RowHeights(0));
    const int page = Grid->VisibleRowCount();
    // A press below the thumb pages forward, above it back.
    Input::Click(bar, 2, bar->Height() - 2);
    EXPECT_EQ(Grid->TopRow(), 1 + page);
    // Just under the header is above the thumb only because the click before moved the thumb down.
    Input::Click(bar, 2, Grid->RowHeights(0) + 1);
    EXPECT_EQ(Grid->TopRow(), 1);
    // Dragging the thumb moves by the share of the strip.
    ASSERT_TRUE(bar->Thumb(pos, len));
    Input::MouseDown(bar, mbLeft, 2, pos + 1);
    EXPECT_TRUE(bar->Dragging());
    const int span = bar->Height() - Grid->RowHeights(0);
    Input::MouseMove(bar, 2, pos + 1 + span / 4);
    // The distance dragged, as a share of the strip, is applied to all 100 rows and rounded to the
    // nearest. A strip of 280 pixels dragged by 70 gives 25 rows, hence top row 26.
    EXPECT_EQ(Grid->TopRow(), 1 + int(std::nearbyint(double(span / 4) / span * 100)));
    Input::MouseUp(bar, mbLeft, 2, pos + 1 + span / 4);
    EXPECT_FALSE(bar->Dragging());
    // A top-left change repaints the bars.
    Grid->SetTopRow(10);
    ASSERT_TRUE(bar->Thumb(pos, len));
    EXPECT_GT(pos, Grid->RowHeights(0));
}

TEST_F(ScrollTest, AMetroBarOverOnlyFixedRowsNeitherDrawsNorSteps)
{
    Grid->SetScrollType(ssMetro);
    auto* bar = dynamic_cast<TScrollControl*>(Grid->VertScrollControl());
    ASSERT_NE(bar, nullptr);
    // Has to be set before the row count drops to 1, so that the remaining row stays a fixed one.
    Grid->FixedRowAlways = true;
    Grid->SetRowCount(1);
    ASSERT_EQ(Grid->FixedRows(), Grid->RowCount());
    int pos = 0, len = 0;
    EXPECT_FALSE(bar->Thumb(pos, len));
    Input::MouseDown(bar, mbLeft, 2, 50);
    Input::MouseMove(bar, 2, 150);
    Input::MouseUp(bar, mbLeft, 2, 150);
    EXPECT_EQ(Grid->TopRow(), 0);
}

// ---------------------------------------------------------------------------
// Panning
// ---------------------------------------------------------------------------

namespace {

// Messages are performed directly, so no test waits for a timer. Press takes client coordinates,
// while PointerAt sets the real pointer, which is what a tick measures against the press point;
// call it before Tick.
class PanTest : public ScrollTest {
protected:
    void Press(unsigned msg, int x, int y) { Grid->Perform(msg, 0, MakeLParam(x, y)); }
    void Tick() { Grid->Perform(WM_TIMER, TExStringGrid::PanTimerIdent, 0); }
    void PointerAt(int x, int y) { SetCursorPos(Grid->ClientToScreen(Point(x, y))); }
};

} // namespace

TEST_F(PanTest, TheMiddleButtonPansOneRowPerTickAndAnyPressStops)
{
    Grid->SetRow(5);
    // A cursor other than the default, so the check at the end proves that the earlier one was
    // restored and not merely reset.
    Grid->SetCursor(crIBeam);
    Press(WM_MBUTTONDOWN, 100, 100);
    ASSERT_TRUE(Grid->wheelpan);
    EXPECT_EQ(Grid->Cursor(), 8000);
    EXPECT_NE(Grid->wheeltimer, 0u);
    EXPECT_EQ(Grid->wheelpanpos, Point(100, 100));
    EXPECT_EQ(GetCaptureControl(), Grid);

    // Within 5 pixels nothing moves.
    PointerAt(100, 105);
    Tick();
    EXPECT_EQ(Grid->Row(), 5);
    EXPECT_EQ(Grid->Cursor(), 8000);
    // Six below: one row down per tick.
    PointerAt(100, 106);
    Tick();
    EXPECT_EQ(Grid->Row(), 6);
    EXPECT_EQ(Grid->Cursor(), 8001);
    Tick();
    EXPECT_EQ(Grid->Row(), 7);
    // ipVertical never moves sideways.
    PointerAt(200, 100);
    Tick();
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 7);

    // A key stops and restores the cursor; the key still reaches the grid.
    Grid->Perform(WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_FALSE(Grid->wheelpan);
    EXPECT_EQ(Grid->Cursor(), crIBeam);
    EXPECT_NE(GetCaptureControl(), Grid);
}

TEST_F(PanTest, SidewaysPanningNeverScrollsVertically)
{
    Grid->SetColCount(20);
    Grid->IntelliPan = ipHorizontal;
    Press(WM_MBUTTONDOWN, 100, 100);
    ASSERT_TRUE(Grid->wheelpan);
    // The pointer is 20 to the right but 60 down: the larger vertical distance must be ignored,
    // and the column moves by one.
    PointerAt(120, 160);
    Tick();
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Cursor(), 8003);
    Press(WM_LBUTTONDOWN, 5, 5);
    EXPECT_FALSE(Grid->wheelpan);
}

TEST_F(PanTest, WaScrollMovesTheTopRowAndTheMiddleButtonStopsAsWell)
{
    Grid->MouseActions()->SetWheelAction(waScroll);
    Press(WM_MBUTTONDOWN, 100, 100);
    PointerAt(100, 40);
    // Moved down after the press, because from the first row there would be nothing to scroll up
    // to.
    Grid->SetTopRow(10);
    Tick();
    EXPECT_EQ(Grid->TopRow(), 9);
    EXPECT_EQ(Grid->Cursor(), 8004);
    EXPECT_EQ(Grid->Row(), 1) << "the current row stays";
    Press(WM_MBUTTONDOWN, 100, 100);
    EXPECT_FALSE(Grid->wheelpan) << "a second middle press ends panning";
}

TEST_F(PanTest, NoPanningWithoutNormalRowsOrWithIpNone)
{
    // A header row kept alone (FixedRowAlways): every row is fixed.
    Grid->FixedRowAlways = true;
    Grid->SetRowCount(1);
    ASSERT_EQ(Grid->FixedRows(), Grid->RowCount());
    Press(WM_MBUTTONDOWN, 50, 10);
    EXPECT_FALSE(Grid->wheelpan);
    // With normal rows back, ipNone is the only thing left that can prevent panning.
    Grid->FixedRowAlways = false;
    Grid->SetRowCount(10);
    Grid->IntelliPan = ipNone;
    Press(WM_MBUTTONDOWN, 50, 10);
    EXPECT_FALSE(Grid->wheelpan);
}

// However the horizontal bar came (a narrower or a lower grid, a wider
// column, more columns) and however the grid is taken to its bottom (Ctrl+End,
// the bar's SB_BOTTOM, Page Down, the wheel, Down held), the last row stands
// wholly in the client, above the bar, with no room left below it that a
// further row would need.
TEST_F(ScrollTest, AtItsBottomTheLastRowStandsWhollyInView)
{
    struct Setup {
        const char* Name;
        std::function<void(TExStringGrid*)> Act;
    };
    const Setup setups[] = {
        {"no bar", [](TExStringGrid*) {}},
        {"narrower", [](TExStringGrid* g) { g->SetBounds(0, 0, 200, 291); }},
        {"narrower, then lower", [](TExStringGrid* g) {
             g->SetBounds(0, 0, 200, 300);
             g->SetBounds(0, 0, 200, 287);
         }},
        {"narrower and lower at once", [](TExStringGrid* g) { g->SetBounds(0, 0, 201, 289); }},
        {"a wider column", [](TExStringGrid* g) { g->SetColWidths(2, 600); }},
        {"more columns", [](TExStringGrid* g) { g->SetColCount(20); }},
    };
    struct Way {
        const char* Name;
        std::function<void()> Act;
        // Tells whether this way also makes the last row current. SB_BOTTOM only scrolls, so the
        // current row is not checked for it.
        bool LastCurrent;
    };
    const Way ways[] = {
        {"Ctrl+End", [this] { Key(VK_END, ssCtrl); }, true},
        {"SB_BOTTOM", [this] {
             Scroll(WM_VSCROLL, SB_BOTTOM);
             Scroll(WM_VSCROLL, SB_ENDSCROLL);
         }, false},
        {"Page Down x10", [this] {
             for (int i = 0; i < 10; ++i)
                 Key(VK_NEXT);
         }, true},
        {"Down x120", [this] {
             // More presses than there are rows, so the last row is reached from row 1.
             for (int i = 0; i < 120; ++i)
                 Key(VK_DOWN);
         }, true},
        {"the wheel", [this] {
             for (int i = 0; i < 60; ++i)
                 Input::Wheel(Grid, -120);
             DrainPostedMessages();
         }, true},
    };
    for (const Setup& s : setups)
        for (const Way& w : ways) {
            SCOPED_TRACE(std::string(s.Name) + ", " + w.Name);
            // One grid serves all 30 combinations, so everything a setup changes (column count,
            // width of column 2, bounds) is put back, along with the current and the top row,
            // before the next setup acts.
            Grid->SetColCount(5);
            Grid->SetColWidths(2, Grid->DefaultColWidth());
            Grid->SetBounds(0, 0, 500, 300);
            Grid->SetRow(1);
            Grid->SetTopRow(1);
            s.Act(Grid);
            DrainPostedMessages();
            w.Act();
            const int last = Grid->RowCount() - 1;
            if (w.LastCurrent) {
                EXPECT_EQ(Grid->Row(), last);
            }
            // The left column is sure to be in view, while a fixed choice might have been scrolled
            // out by Ctrl+End.
            const TRect r = Grid->CellRect(Grid->LeftCol(), last);
            ASSERT_FALSE(r.IsEmpty()) << "the last row is out of view: top row " << Grid->TopRow();
            // Sums the header and the rows from the top row to the last, the height the grid has
            // to show at its bottom.
            int below = Grid->RowHeights(0);  // the fixed row
            for (int i = Grid->TopRow(); i <= last; ++i)
                below += Grid->RowHeights(i);
            EXPECT_LE(r.Bottom, Grid->ClientHeight())
                << "the fixed row and the rows from the top row " << Grid->TopRow() << " down need " << below << " px in a "
                << Grid->ClientHeight() << " px client";
            // One row higher up would no longer fit: the grid is at its bottom.
            EXPECT_GT(below + Grid->RowHeights(Grid->TopRow() - 1), Grid->ClientHeight())
                << "top row " << Grid->TopRow();
        }
}
