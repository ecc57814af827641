// Every control that holds the mouse for a press lets go when the hold is
// taken from it before the release: a question box shows, another control
// takes the mouse, or the control hears WM_CANCELMODE. Afterwards, with no
// button held, moving over it and letting its timers run change nothing, it
// is back at rest, and the next click acts where it lands.
#include "MouseHoldsKit.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/KeyboardRouting.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Timers.h"
#include "platform/grids/Grids.h"
#include "support/FixedClock.h"
#include "support/QtPrinters.h"
#include "support/ToolkitTest.h"

#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>

namespace {
// Runs each row of the mouse hold table through two tests. The first starts a hold, takes the
// mouse away in one of three ways and checks that the control stops where it was, keeps no timer
// and answers the next click; the second lets a question box appear while the press moves the
// focus. The rows come from ClassLibraryHolds here and from the two library functions, and the
// grid helpers serve both grid kinds. Capture, keyboard state, timers and the form are shared by
// the whole process or fixture, so each pass resets them before the next one starts.
QString SelectionText(const TGridRect& s) {
    return QStringLiteral("%1,%2,%3,%4").arg(s.Left).arg(s.Top).arg(s.Right).arg(s.Bottom);
}

// The cast requires a string grid behind the TCustomGrid pointer. Row 0 of a freshly built grid
// reads "a0 b0 c0 d0 e0", so swapped columns change the text.
QString RowText(const TCustomGrid* g, int row) {
    QStringList out;
    for (int c = 0; c < g->ColCount(); ++c) out << static_cast<const TStringGrid*>(g)->Cells(c, row);
    return out.join(QLatin1Char(' '));
}

}  // namespace

// The grid rows' common parts (MouseHoldsKit.h).
QString GridState(TControl* c) {
    auto* g = static_cast<TStringGrid*>(c);
    QStringList widths, heights;
    for (int i = 0; i < g->ColCount(); ++i) widths << QString::number(g->ColWidths(i));
    // Rows 0 to 3 are enough to notice row 1 growing in the row sizing hold; the grid must have at
    // least four rows.
    for (int i = 0; i < 4; ++i) heights << QString::number(g->RowHeights(i));
    // One string carries everything that must stay put, so a single comparison covers it and a
    // failure prints both versions in full.
    return QStringLiteral("top %1 left %2 sel %3 widths %4 heights %5 header %6 row1 %7")
        .arg(g->TopRow())
        .arg(g->LeftCol())
        .arg(SelectionText(g->Selection()))
        .arg(widths.join(','))
        .arg(heights.join(','))
        .arg(RowText(g, 0))
        .arg(RowText(g, 1));
}

// Anything other than gsNormal counts as unfinished, and its number goes into the failure message.
QString GridBusy(TControl* c) {
    auto* g = static_cast<TCustomGrid*>(c);
    return g->GridState() == gsNormal ? QString() : QStringLiteral("grid state %1").arg(int(g->GridState()));
}

std::vector<TPoint> GridOver(TControl* c) {
    auto* g = static_cast<TCustomGrid*>(c);
    // The rectangles are asked for on each call, so the points follow the scroll position and
    // sizes the hold left behind. The third point lies 40 pixels below the grid.
    return {Mid(g->CellRect(2, 3)), Mid(g->CellRect(3, 5)), Point(60, g->Height() + 40), Mid(g->CellRect(1, 2))};
}

// A click on a data cell makes it the current cell, alone selected.
QString GridClick(TControl* c) {
    auto* g = static_cast<TCustomGrid*>(c);
    // Counted from the top row because a hold may have scrolled the grid: with row 10 on top, the
    // click goes to row 12.
    const int row = g->TopRow() + 2;
    const TPoint p = Mid(g->CellRect(3, row));
    Input::Click(g, p.X, p.Y);
    // A rectangle with equal corners is one cell, for example "3,12,3,12"; a range left over from
    // the hold would give different corners.
    const QString want = SelectionText(TGridRect{3, row, 3, row});
    const QString got = SelectionText(g->Selection());
    // The current cell is checked besides the selection, so a click that moves one without the
    // other fails.
    return got == want && g->Col() == 3 && g->Row() == row ? QString()
                                                           : QStringLiteral("selection %1, want %2").arg(got, want);
}

namespace {

// How a hold is taken from the control that has it.
enum class TTake { Box, OtherControl, CancelMode };

// The default branch names CancelMode, so a new way of taking the hold needs its own case here or
// its trace will carry the wrong name.
const char* TakeName(TTake t) {
    switch (t) {
    case TTake::Box: return "a question box";
    case TTake::OtherControl: return "another control taking the mouse";
    default: return "WM_CANCELMODE";
    }
}

// Fixture with the ways of taking a hold. Its helpers are static because they work on the controls
// passed in and on process-wide capture, not on fixture data.
class MouseHolds : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // The boxes in these tests are closed by their own timer, so no dialog script is supplied.
        InstallDialogScript(nullptr);
    }
    // Shows a question box as the program does and answers it.
    static void ShowBox() {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Scan"), QStringLiteral("The scan ended. Save?"),
                        QMessageBox::Yes | QMessageBox::No);
        // Must be queued before RunModalBox, which does not return until the box is done. The
        // timer fires inside the modal loop and answers No; with the box as its context, it cannot
        // fire after the box is destroyed.
        QTimer::singleShot(0, &box, [&box] { box.done(QMessageBox::No); });
        RunModalBox(&box);
    }
    // Only one of the two controls matters in each case: CancelMode sends to the holder,
    // OtherControl moves the capture to the other, and Box uses neither.
    static void Take(TTake how, TControl* holder, TControl* other) {
        switch (how) {
        case TTake::Box: ShowBox(); break;
        case TTake::OtherControl:
            // Capture goes to the other control and is then dropped, so the holder loses it to a
            // rival and nobody is left holding the mouse.
            SetCaptureControl(other);
            SetCaptureControl(nullptr);
            break;
        // Performed directly on the control that has the capture, so the message does not depend
        // on the focus or on the pointer's place.
        case TTake::CancelMode: holder->Perform(WM_CANCELMODE); break;
        }
    }
};

// --- the class library's controls --------------------------------------------

// A list box of 60 items, more than it shows: its bar has a thumb to drag.
TControl* NewListBox(TForm* f) {
    auto* l = NewObject<TListBox>(f);
    l->SetParent(f);
    l->SetBounds(10, 10, 150, 120);
    // The list must overflow its 120 pixels, or the rows that press the thumb and the line arrow
    // would have nothing to scroll.
    for (int i = 0; i < 60; ++i) l->Items()->Add(QStringLiteral("Item %1").arg(i));
    return l;
}

// The top index shows scrolling and the item index shows selection, so one function serves the
// thumb, the arrow and the item drag.
QString ListBoxState(TControl* c) {
    auto* l = static_cast<TListBox*>(c);
    return QStringLiteral("top %1 item %2").arg(l->TopIndex()).arg(l->ItemIndex());
}

// Has the same bounds, size and cell texts as the enhanced grid's builder, which lets the shared
// grid functions serve both kinds. The extra option is added to the defaults rather than replacing
// them.
TStringGrid* NewGrid(TForm* f, unsigned options) {
    auto* g = NewObject<TStringGrid>(f);
    g->SetParent(f);
    g->SetBounds(10, 10, 330, 200);
    g->SetColCount(5);
    g->SetRowCount(100);
    g->SetOptions(g->Options() | options);
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c) g->SetCells(c, r, QStringLiteral("%1%2").arg(QChar('a' + c)).arg(r));
    return g;
}

// Builds the rows for the class library's controls. Each hold must return with the button still
// down and the mouse captured, because the first test stops if nothing holds it.
std::vector<THoldCase> ClassLibraryHolds() {
    // Reports success without clicking, for rows that make no claim about what a click does.
    const auto noClick = [](TControl*) { return QString(); };
    // For controls whose state of rest is not inspected; the test itself still checks their
    // capture and timers.
    const auto atRest = [](TControl*) { return QString(); };
    const auto inside = PointsOverAndPast;
    return {
        {"the grid's range selection dragged past its bottom edge",
         [](TForm* f) { return NewGrid(f, goRangeSelect); },
         HoldRangeSelectionPastFoot,
         GridState, GridBusy, GridOver, GridClick},
        {"the grid's row sizing",
         [](TForm* f) { return NewGrid(f, goRowSizing); },
         [](TControl* c) {
             auto* g = static_cast<TCustomGrid*>(c);
             // The lower edge of row 1 is the line to grab; the drag ends 25 pixels below it, so
             // the row's height appears in GridState.
             const int y = g->CellRect(0, 1).Bottom;
             Input::MouseDown(g, mbLeft, 10, y);
             Drag(g, {Point(10, y + 10), Point(10, y + 25)});
         },
         GridState, GridBusy, GridOver, GridClick},
        {"the grid's column sizing",
         [](TForm* f) { return NewGrid(f, goColSizing); },
         [](TControl* c) {
             auto* g = static_cast<TCustomGrid*>(c);
             // Grabs the boundary on the right of column 1 within the header and ends 30 pixels
             // further right.
             const int x = g->CellRect(1, 0).Right;
             Input::MouseDown(g, mbLeft, x, 8);
             Drag(g, {Point(x + 10, 8), Point(x + 30, 8)});
         },
         GridState, GridBusy, GridOver, GridClick},
        {"the grid's column moving",
         [](TForm* f) { return NewGrid(f, goColMoving); },
         [](TControl* c) {
             auto* g = static_cast<TCustomGrid*>(c);
             Input::MouseDown(g, mbLeft, Mid(g->CellRect(1, 0)).X, 8);
             // Crosses the headers of columns 2 and 3 and then goes 30 pixels past the right edge,
             // so the hold is taken with the pointer outside the grid.
             Drag(g, {Point(Mid(g->CellRect(2, 0)).X, 8), Point(Mid(g->CellRect(3, 0)).X, 8),
                      Point(g->Width() + 30, 8)});
             AdvanceTime(300);
         },
         GridState, GridBusy, GridOver, GridClick},
        {"the grid's row moving",
         [](TForm* f) { return NewGrid(f, goRowMoving); },
         [](TControl* c) {
             auto* g = static_cast<TCustomGrid*>(c);
             Input::MouseDown(g, mbLeft, 10, Mid(g->CellRect(0, 2)).Y);
             // x stays at 10, in the fixed column, while the pointer goes from row 2 over row 4 to
             // 20 pixels below the grid.
             Drag(g, {Point(10, Mid(g->CellRect(0, 4)).Y), Point(10, g->Height() + 20)});
             AdvanceTime(300);
         },
         GridState, GridBusy, GridOver, GridClick},
        {"a scroll bar's arrow, repeating",
         [](TForm* f) {
             auto* b = NewObject<TScrollBar>(f);
             b->SetParent(f);
             b->SetKind(sbVertical);
             b->SetBounds(10, 10, 17, 150);
             // Position 0 in a range of 0 to 100, which leaves the repeating arrow room to move.
             b->SetParams(0, 0, 100);
             return b;
         },
         [](TControl* c) {
             // With a height of 150 the press lands at y 144, on the arrow at the bottom; the 600
             // ms let it repeat before the hold is taken.
             Input::MouseDown(c, mbLeft, 8, c->Height() - 6);
             AdvanceTime(600);
         },
         [](TControl* c) { return QString::number(static_cast<TScrollBar*>(c)->Position()); }, atRest, inside,
         noClick},
        {"a list box's scroll bar thumb",
         NewListBox,
         [](TControl* c) {
             auto* l = static_cast<TListBox*>(c);
             // The part's rectangle comes from the bar's own state, so the press finds the thumb
             // whatever its size; the drag pulls it 30 pixels down.
             const TPoint t = Mid(l->ScrollBarsState()->PartRect(SB_VERT, sbpThumb));
             Input::MouseDown(l, mbLeft, t.X, t.Y);
             Drag(l, {Point(t.X, t.Y + 10), Point(t.X, t.Y + 30)});
         },
         ListBoxState,
         atRest, inside, noClick},
        {"a list box's scroll bar arrow, repeating",
         NewListBox,
         [](TControl* c) {
             auto* l = static_cast<TListBox*>(c);
             // Presses the lower arrow and moves nowhere; any scrolling comes from the press
             // itself and from the time that passes.
             const TPoint t = Mid(l->ScrollBarsState()->PartRect(SB_VERT, sbpLineDown));
             Input::MouseDown(l, mbLeft, t.X, t.Y);
             AdvanceTime(600);
         },
         ListBoxState,
         atRest, inside, noClick},
        {"a list box's selection dragged over its items",
         NewListBox,
         [](TControl* c) {
             auto* l = static_cast<TListBox*>(c);
             const int h = l->ItemHeight();
             Input::MouseDown(l, mbLeft, 20, h / 2);
             // Aims at the middles of rows: with an item height of 16 the press is at y 8, and the
             // moves go to 24 and 56, the second and fourth rows.
             Drag(l, {Point(20, h + h / 2), Point(20, 3 * h + h / 2)});
         },
         ListBoxState,
         atRest, inside,
         [](TControl* c) {
             auto* l = static_cast<TListBox*>(c);
             const int h = l->ItemHeight();
             Input::Click(l, 20, 5 * h + h / 2);
             // The sixth visible row is the top index plus 5, so the check still holds if the drag
             // scrolled the list.
             return l->ItemIndex() == l->TopIndex() + 5 ? QString()
                                                        : QStringLiteral("item %1 after a click on the sixth row")
                                                              .arg(l->ItemIndex());
         }},
        {"an edit's text selected by the mouse",
         [](TForm* f) {
             auto* e = NewObject<TEdit>(f);
             e->SetParent(f);
             e->SetBounds(10, 10, 200, 21);
             e->SetText(QStringLiteral("the quick brown fox jumps"));
             return e;
         },
         [](TControl* c) {
             Input::MouseDown(c, mbLeft, 4, 8);
             // Moving from x 4 to x 60 within the text stretches the selection, which the state
             // function reports as start and length.
             Drag(c, {Point(30, 8), Point(60, 8)});
         },
         [](TControl* c) {
             auto* e = static_cast<TEdit*>(c);
             return QStringLiteral("%1+%2 %3").arg(e->SelStart()).arg(e->SelLength()).arg(e->Text());
         },
         atRest, inside, noClick},
        {"a track bar's thumb",
         [](TForm* f) {
             auto* t = NewObject<TTrackBar>(f);
             t->SetParent(f);
             t->SetBounds(10, 10, 220, 30);
             t->SetMax(20);
             // Starts away from both ends of the range, so a drag of 50 pixels to the right can
             // change the position.
             t->SetPosition(5);
             return t;
         },
         [](TControl* c) {
             auto* t = static_cast<TTrackBar*>(c);
             const TPoint p = Mid(t->ThumbRect());
             Input::MouseDown(t, mbLeft, p.X, p.Y);
             Drag(t, {Point(p.X + 20, p.Y), Point(p.X + 50, p.Y)});
         },
         [](TControl* c) { return QString::number(static_cast<TTrackBar*>(c)->Position()); }, atRest, inside,
         noClick},
        {"a spin button's repeat",
         [](TForm* f) {
             auto* u = NewObject<TUpDown>(f);
             u->SetParent(f);
             u->SetBounds(10, 10, 17, 30);
             // A high maximum gives the repeats room to count up for the whole 700 ms.
             u->SetMax(1000);
             return u;
         },
         [](TControl* c) {
             // In a control 30 high, y 5 is on the upper button; the later click at y 25 is on the
             // lower one.
             Input::MouseDown(c, mbLeft, 8, 5);
             AdvanceTime(700);
         },
         [](TControl* c) { return QString::number(static_cast<TUpDown*>(c)->Position()); }, atRest, inside,
         [](TControl* c) {
             auto* u = static_cast<TUpDown*>(c);
             const int before = u->Position();
             Input::Click(u, 8, 25);
             // Exactly one step down is wanted, so the position must be above its minimum by now;
             // the repeats of the hold have raised it.
             return u->Position() == before - 1 ? QString()
                                                : QStringLiteral("%1 after a click on the down arrow from %2")
                                                      .arg(u->Position())
                                                      .arg(before);
         }},
        {"a speed button pressed",
         [](TForm* f) {
             auto* b = NewObject<TSpeedButton>(f);
             b->SetParent(f);
             b->SetBounds(10, 10, 60, 25);
             // The lambda keeps its own copy of the pointer, so it stays usable after this builder
             // has returned.
             b->OnClick = [b](TObject*) { ++b->Tag; };
             return b;
         },
         [](TControl* c) { Input::MouseDown(c, mbLeft, 10, 10); },
         [](TControl* c) { return QStringLiteral("clicks %1").arg(c->Tag); },
         [](TControl* c) {
             // The button's look is the thing checked: it must have come up again even though no
             // release reached it.
             return static_cast<TSpeedButton*>(c)->State() == bsUp ? QString() : QStringLiteral("shown pressed");
         },
         inside, noClick},
        {"a button pressed",
         [](TForm* f) {
             auto* b = NewObject<TButton>(f);
             b->SetParent(f);
             b->SetBounds(10, 10, 75, 25);
             b->OnClick = [b](TObject*) { ++b->Tag; };
             return b;
         },
         [](TControl* c) { Input::MouseDown(c, mbLeft, 10, 10); },
         [](TControl* c) { return QStringLiteral("clicks %1").arg(c->Tag); }, atRest, inside,
         [](TControl* c) {
             // The count is read just before the click, so the check asks for exactly one more.
             const int before = int(c->Tag);
             Input::Click(c, 10, 10);
             return c->Tag == before + 1 ? QString() : QStringLiteral("the click did not click");
         }},
        {"a splitter dragged",
         [](TForm* f) {
             auto* p = NewObject<TPanel>(f);
             p->SetParent(f);
             p->SetAlign(alLeft);
             p->SetWidth(120);
             auto* s = NewObject<TSplitter>(f);
             s->SetParent(f);
             // Placed to the right of the 120 wide panel before it is aligned, since controls
             // aligned left are laid out in order of their Left. The panel is then the neighbour
             // that the splitter resizes.
             s->SetLeft(130);
             s->SetAlign(alLeft);
             return s;
         },
         [](TControl* c) {
             Input::MouseDown(c, mbLeft, 1, 50);
             Drag(c, {Point(20, 50), Point(40, 50)});
         },
         [](TControl* c) {
             auto* s = static_cast<TSplitter*>(c);
             // The neighbour's width and the splitter's own place together show a resize; -1
             // stands for having no control to resize.
             return QStringLiteral("sized %1 at %2").arg(s->ResizeControl() ? s->ResizeControl()->Width() : -1).arg(s->Left());
         },
         atRest,
         [](TControl*) {
             // A splitter is too thin for the usual points, so these lie on it and well to either
             // side of it.
             return std::vector<TPoint>{Point(1, 40), Point(60, 40), Point(-40, 40), Point(1, 80)};
         },
         noClick},
        {"a combo box's list dropped by a press",
         [](TForm* f) {
             auto* c = NewObject<TComboBox>(f);
             c->SetParent(f);
             c->SetBounds(10, 10, 150, 21);
             for (int i = 0; i < 20; ++i) c->Items()->Add(QStringLiteral("Item %1").arg(i));
             // Six pixels in from the right edge, at x 144 of 150, is where the drop-down button
             // sits.
             return c;
         },
         [](TControl* c) { Input::MouseDown(c, mbLeft, c->Width() - 6, 10); },
         [](TControl* c) { return QString::number(static_cast<TComboBox*>(c)->ItemIndex()); },
         [](TControl* c) {
             // Losing the hold must also close the list, so a list still down counts as busy.
             return static_cast<TComboBox*>(c)->DroppedDown() ? QStringLiteral("its list is down") : QString();
         },
         inside, noClick},
    };
}

TEST_F(MouseHolds, AHoldTakenEndsUnfinishedAndTheNextClickActsWhereItLands) {
    std::vector<THoldCase> cases = ClassLibraryHolds();
    for (auto more : {GridLibraryHolds(), TreeHolds()}) cases.insert(cases.end(), more.begin(), more.end());
    for (const THoldCase& tc : cases) {
        // Each way of taking the hold gets a new form and control, since the pass before has
        // already changed its own.
        for (TTake how : {TTake::Box, TTake::OtherControl, TTake::CancelMode}) {
            SCOPED_TRACE(QStringLiteral("%1, taken by %2").arg(tc.what, TakeName(how)).toStdString());
            // Stands before anything is built, so the controls start under the fixed clock and
            // time moves on through AdvanceTime.
            const TFixedClock clock;
            ResetKeyboardState();
            TForm* form = ShownForm(500, 400);
            TControl* c = tc.make(form);
            auto* elsewhere = NewObject<TButton>(form);
            elsewhere->SetParent(form);
            // At x 400 it is clear of the row's control, whose bounds end at x 340 at most.
            elsewhere->SetBounds(400, 340, 75, 25);
            int elsewhereClicks = 0;
            elsewhere->OnClick = [&](TObject*) { ++elsewhereClicks; };
            auto* other = NewObject<TPanel>(form);
            other->SetParent(form);
            other->SetBounds(400, 300, 40, 30);
            // Its window made first: the timers it keeps for as long as it
            // has one are no hold's.
            if (auto* w = dynamic_cast<TWinControl*>(c)) {
                w->HandleNeeded();
                // Focus is given before the press so that the press itself moves none; the second
                // test covers the other case.
                if (w->CanFocus()) w->SetFocus();
            }
            Application()->ProcessMessages();
            // Counted after pending messages have run, so timers started by showing and focusing
            // the control belong to the baseline and not to the hold.
            const int timers = ActiveTimerCount();

            tc.hold(c);
            // Read while the control still holds the mouse: a drag half done must stay exactly as
            // it is, neither completed nor undone.
            const QString held = tc.state(c);
            // A fatal check: it leaves the whole test, so the rows after a press that holds
            // nothing are not run.
            ASSERT_NE(GetCaptureControl(), nullptr) << "the press holds nothing";
            TControl* holder = GetCaptureControl();
            Take(how, holder, other);
            // The release went to a window the hold no longer reaches.
            ResetKeyboardState();

            // Asks that the old holder has lost the mouse, not that the capture is empty.
            EXPECT_NE(GetCaptureControl(), holder) << "still holds the mouse";
            // Fewer timers than before are accepted; one more means that something the hold
            // started is still running.
            EXPECT_LE(ActiveTimerCount(), timers) << "a timer of the hold still runs";
            for (const TPoint& p : tc.over(c)) Input::MouseMove(c, p.X, p.Y);
            // Longer than the 300 to 700 ms the holds wait, so a repeat or scroll timer left
            // behind gets its chance to change the state.
            AdvanceTime(2000);
            EXPECT_EQ(tc.state(c), held) << "changed after the hold was taken";
            EXPECT_EQ(tc.busy(c), QString()) << "not back at rest";

            // A click elsewhere acts; moving back over the control changes
            // nothing; a click on it acts where it lands.
            Input::Click(elsewhere, 5, 5);
            EXPECT_EQ(elsewhereClicks, 1) << "the click elsewhere";
            for (const TPoint& p : tc.over(c)) Input::MouseMove(c, p.X, p.Y);
            AdvanceTime(2000);
            EXPECT_EQ(tc.state(c), held) << "changed after a click elsewhere";
            // Comes after the last state comparison because the click may change the selection,
            // position or count.
            EXPECT_EQ(tc.click(c), QString()) << "the click on it";
            EXPECT_EQ(GetCaptureControl(), nullptr);
            Input::MouseLeave();
            // Capture is dropped before the form is deleted, so it cannot go on pointing at a
            // destroyed control; the fixture's pointer is then cleared for the next pass.
            SetCaptureControl(nullptr);
            delete Form;
            Form = nullptr;
            Application()->ProcessMessages();
        }
    }
}

} // namespace

namespace {

// The focus leaves an edit whose OnExit asks a question as a press arrives on
// a control that takes the focus: the box takes the release, and what the
// press goes on to start after it ends unfinished. The control holds no
// mouse and is at rest, and moves with no button held change nothing.
TEST_F(MouseHolds, ABoxShownAsThePressMovesTheFocusEndsThePress) {
    std::vector<THoldCase> cases = ClassLibraryHolds();
    for (auto more : {GridLibraryHolds(), TreeHolds()}) cases.insert(cases.end(), more.begin(), more.end());
    // Collects the rows whose press really brought up the box, so that the end of the test can
    // prove the checks were not all skipped.
    QStringList boxed;
    for (const THoldCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        const TFixedClock clock;
        ResetKeyboardState();
        TForm* form = ShownForm(500, 400);
        TControl* c = tc.make(form);
        auto* edit = NewObject<TEdit>(form);
        edit->SetParent(form);
        edit->SetBounds(400, 300, 80, 24);
        int boxes = 0;
        // Runs when the focus leaves the edit, which happens in the middle of the hold's press;
        // the box opens and closes before that press goes on.
        edit->OnExit = [&](TObject*) {
            ++boxes;
            ShowBox();
        };
        edit->SetFocus();
        Application()->ProcessMessages();
        // The row's drag and waiting still follow after the box has closed, so they too run
        // against a press that should have ended.
        tc.hold(c);
        ResetKeyboardState();
        // A press that leaves the focus where it was holds the mouse as usual.
        if (boxes == 1) {
            boxed << tc.what;
            // Taken after the whole hold, so what is compared is the effect of the moves that
            // follow and not of the press.
            const QString after = tc.state(c);
            EXPECT_EQ(GetCaptureControl(), nullptr) << "holds the mouse after the box";
            EXPECT_EQ(tc.busy(c), QString()) << "not back at rest after the box";
            for (const TPoint& p : tc.over(c)) Input::MouseMove(c, p.X, p.Y);
            AdvanceTime(2000);
            EXPECT_EQ(tc.state(c), after) << "changed by moves with no button held";
        }
        Input::MouseLeave();
        // Rows whose press moved no focus still hold the mouse at this point, so the capture has
        // to be released here.
        SetCaptureControl(nullptr);
        delete Form;
        Form = nullptr;
        Application()->ProcessMessages();
    }
    // These names must match the rows' texts letter for letter; renaming a row means changing it
    // here as well.
    for (const char* focusing : {"the grid's range selection dragged past its bottom edge",
                                 "the enhanced grid's column sizing", "an edit's text selected by the mouse",
                                 "a track bar's thumb", "the tree's band selection dragged past its bottom edge"})
        EXPECT_TRUE(boxed.contains(QLatin1String(focusing))) << focusing << ": the press moved no focus";
}

}  // namespace
