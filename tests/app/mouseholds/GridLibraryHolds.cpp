// The grid and drop-down library's rows of the table (MouseHolds_test.cpp).
#include "MouseHoldsKit.h"

#include "gridpack/basegrid/ExGridWindows.h"
#include "gridpack/dropdown/ExDropDown.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Timers.h"

namespace {

// Supplies five rows for the table of mouse holds: four press a string grid of 5 columns and 100
// rows with one extra option each, and the fifth presses a drop-down strip's button. The test
// makes the control, takes the hold from it, and then compares its state, asks whether it is busy
// and clicks it. The grid rows add ExGridBusy to the shared GridState, GridOver and GridClick,
// which read cells up to column 3 and row 5, so the grid must stay at least that large.
TExStringGrid* NewExGrid(TForm* f, unsigned options) {
    auto* g = NewObject<TExStringGrid>(f);
    g->SetParent(f);
    g->SetBounds(10, 10, 330, 200);
    g->SetColCount(5);
    g->SetRowCount(100);
    g->SetOptions(g->Options() | options);
    // The text names the cell, so column 2 of row 5 reads c5, and a moved column changes the
    // header text that GridState reports.
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c) g->SetCells(c, r, QStringLiteral("%1%2").arg(QChar('a' + c)).arg(r));
    return g;
}

// Gathers whatever is still under way; with nothing found, joining the empty list gives the empty
// string the test expects.
QString ExGridBusy(TControl* c) {
    auto* g = static_cast<TExStringGrid*>(c);
    QStringList busy;
    if (g->GridState() != gsNormal) busy << QStringLiteral("grid state %1").arg(int(g->GridState()));
    if (g->MoveForm) busy << "the moved column's picture shows";
    // An arrow window may be null, so the pointer is tested before Visible; one that exists but is
    // hidden counts as at rest.
    for (TArrowWindow* a : {g->ArwU, g->ArwD, g->ArwL, g->ArwR})
        if (a && a->Visible()) busy << "an insertion arrow shows";
    if (g->Cursor() != crDefault) busy << QStringLiteral("cursor %1").arg(int(g->Cursor()));
    return busy.join(", ");
}

}  // namespace

std::vector<THoldCase> GridLibraryHolds() {
    const auto inside = PointsOverAndPast;
    return {
        {"the enhanced grid's range selection dragged past its bottom edge",
         [](TForm* f) { return NewExGrid(f, goRangeSelect); },
         HoldRangeSelectionPastFoot,
         GridState, ExGridBusy, GridOver, GridClick},
        {"the enhanced grid's column sizing",
         [](TForm* f) { return NewExGrid(f, goColSizing); },
         [](TControl* c) {
             auto* g = static_cast<TCustomGrid*>(c);
             const int x = g->CellRect(1, 0).Right;
             // The pointer reaches column 1's right edge with no button held before the press; the
             // drag then ends 30 pixels to the right of it.
             Input::MouseMove(g, x, 8);
             Input::MouseDown(g, mbLeft, x, 8);
             Drag(g, {Point(x + 10, 8), Point(x + 30, 8)});
         },
         GridState, ExGridBusy, GridOver, GridClick},
        {"the enhanced grid's column moving",
         [](TForm* f) { return NewExGrid(f, goColMoving); },
         [](TControl* c) {
             auto* g = static_cast<TCustomGrid*>(c);
             const TPoint p = Mid(g->CellRect(1, 0));
             Input::MouseMove(g, p.X, p.Y);
             Input::MouseDown(g, mbLeft, p.X, p.Y);
             Drag(g, {Mid(g->CellRect(2, 0)), Mid(g->CellRect(3, 0))});
         },
         GridState, ExGridBusy, GridOver, GridClick},
        {"the enhanced grid's row moving",
         [](TForm* f) { return NewExGrid(f, goRowMoving); },
         [](TControl* c) {
             auto* g = static_cast<TCustomGrid*>(c);
             const TPoint p = Mid(g->CellRect(0, 2));
             Input::MouseMove(g, p.X, p.Y);
             Input::MouseDown(g, mbLeft, p.X, p.Y);
             // From row 2 over row 4 to 20 pixels past the bottom edge; the time that follows lets
             // timers run while the row is still held.
             Drag(g, {Mid(g->CellRect(0, 4)), Point(p.X, g->Height() + 20)});
             AdvanceTime(300);
         },
         GridState, ExGridBusy, GridOver, GridClick},
        {"a drop-down strip's button pressed",
         [](TForm* f) {
             auto* b = NewObject<TExButton>(f);
             b->SetParent(f);
             b->SetBounds(10, 10, 40, 22);
             // Tag counts the clicks and is what the state function reports, so a click fired by
             // the lost hold shows up as a change.
             b->OnClick = [b](TObject*) { ++b->Tag; };
             return b;
         },
         [](TControl* c) { Input::MouseDown(c, mbLeft, 10, 10); },
         [](TControl* c) { return QStringLiteral("clicks %1").arg(c->Tag); },
         [](TControl* c) {
             return static_cast<TExButton*>(c)->State() == absUp ? QString() : QStringLiteral("shown pressed");
         },
         inside,
         [](TControl* c) {
             // Measured against the count just before, so both no click and a double click fail.
             const int before = int(c->Tag);
             Input::Click(c, 10, 10);
             return c->Tag == before + 1 ? QString() : QStringLiteral("the click did not click");
         }},
    };
}
