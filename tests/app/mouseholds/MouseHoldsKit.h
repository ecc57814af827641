#pragma once
// The table of controls that hold the mouse for a press, one part per
// library (the grid and drop-down library and the tree library cannot share
// a source file), and what their rows share.
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Input.h"
#include "platform/controls/Timers.h"
#include "platform/grids/Grids.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

// One control that holds the mouse, and what a person can see of it.
struct THoldCase {
    const char* what;
    // Builds the control on the form and answers it.
    std::function<TControl*(TForm*)> make;
    // Presses (and drags) with the button kept down; the control holds the
    // mouse after it.
    std::function<void(TControl*)> hold;
    // What the control shows and holds: the place of its view, its
    // selection, its data. Nothing of it may change after the hold is taken.
    std::function<QString(TControl*)> state;
    // Empty when the control is back at rest, else what is still under way.
    std::function<QString(TControl*)> busy;
    // Points of the control the mouse passes over afterwards, no button held.
    std::function<std::vector<TPoint>(TControl*)> over;
    // A click afterwards: empty when it acted where it landed, else what
    // went wrong.
    std::function<QString(TControl*)> click;
};

inline TPoint Mid(const TRect& r) { return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

// Where the moves with no button held go: a corner, the middle, past the
// foot and the right edge, the far corner.
inline std::vector<TPoint> PointsOverAndPast(TControl* c) {
    return std::vector<TPoint>{Point(3, 3), Point(c->Width() / 2, c->Height() / 2),
                               Point(c->Width() + 30, c->Height() + 30), Point(c->Width() - 3, c->Height() - 3)};
}


// Moves to the points given, the button held.
inline void Drag(TControl* c, std::initializer_list<TPoint> points)
{
    for (const TPoint& p : points) Input::MouseMove(c, p.X, p.Y);
}

// A grid's range selection pressed on a cell and dragged past the grid's
// foot, held there while its scroll timer runs.
inline void HoldRangeSelectionPastFoot(TControl* c) {
    auto* g = static_cast<TCustomGrid*>(c);
    const TPoint p = Mid(g->CellRect(1, 1));
    Input::MouseDown(g, mbLeft, p.X, p.Y);
    Drag(g, {Mid(g->CellRect(1, 3)), Point(p.X, g->Height() + 20)});
    AdvanceTime(400);
}

// A grid of the class library or of the grid library (a TStringGrid): its
// top row, left column, selection, sizes and the cells of its first rows;
// whether it is at rest; points over its cells and past its bottom edge; a
// click on a data cell, which must make that cell current and alone
// selected.
QString GridState(TControl* c);
QString GridBusy(TControl* c);
std::vector<TPoint> GridOver(TControl* c);
QString GridClick(TControl* c);

std::vector<THoldCase> GridLibraryHolds();
std::vector<THoldCase> TreeHolds();
