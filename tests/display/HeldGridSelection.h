#pragma once
// A grid's range selection held while a question box comes up by itself
// (as at the end of a scan): the person lets go while the box shows and
// answers it. What the display programs share of it: the form, what the
// grid shows, and the box run from the program's loop with the steps the
// person takes while it shows.
#include "display/DisplayKit.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Messages.h"
#include "platform/grids/Grids.h"
#include "support/TimerScope.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <functional>

namespace HeldGridSelection {

// A form of `caption` holding a grid of 100 rows with range selection, the
// grid filling the form but for a strip of 40 pixels at its foot: the
// platform's string grid, or another grid derived from it (the class
// library's).
template <class TGrid = TStringGrid>
TStringGrid* MakeGridForm(const QString& caption, TForm*& form)
{
    form = new TForm(nullptr);
    form->AfterConstruction();
    form->SetBorderStyle(bsSingle);
    form->SetCaption(caption);
    form->SetBounds(120, 80, 420, 300);
    auto* g = NewObject<TGrid>(form);
    g->SetParent(form);
    g->SetBounds(0, 0, form->ClientWidth(), form->ClientHeight() - 40);
    g->SetColCount(5);
    g->SetRowCount(100);
    g->SetOptions(g->Options() | goRangeSelect);
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c) g->SetCells(c, r, QStringLiteral("%1%2").arg(QChar('a' + c)).arg(r));
    return g;
}

// What the grid shows and holds: its top row, its selection and its cells.
inline QString Shown(TStringGrid* g)
{
    const TGridRect s = g->Selection();
    QString cells;
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c) cells += g->Cells(c, r);
    return QStringLiteral("top row %1, selection %2,%3,%4,%5, cells %6")
        .arg(g->TopRow())
        .arg(s.Left)
        .arg(s.Top)
        .arg(s.Right)
        .arg(s.Bottom)
        .arg(qHash(cells), 0, 16);
}

// The middle of a cell, in the grid's client coordinates.
inline TPoint CellMiddle(TStringGrid* g, int col, int row)
{
    const TRect r = g->CellRect(col, row);
    return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// Brings up the program's question box from its loop (`atShow` runs just
// before it shows: the grid as the box found it), and runs `whileShown` from
// the box's own loop once it shows; answers the box's answer once it has
// closed, -1 when it did not come or close within `ms`.
inline int AskWhileHeld(const std::function<void()>& atShow, const std::function<void(QMessageBox*)>& whileShown,
                        int ms)
{
    bool closed = false;
    int answer = -1;
    KalTest::TTimerScope timers;
    timers.After(0, [&] {
        atShow();
        timers.After(0, [&] {
            if (DisplayKit::PumpUntil([] { return DisplayKit::ShownMessageBox() != nullptr; }, ms))
                whileShown(DisplayKit::ShownMessageBox());
        });
        answer = MessageDlg(QStringLiteral("The scan has ended. Save what it found?"), mtConfirmation,
                            MsgDlgButtons({mbYes, mbNo}));
        closed = true;
    });
    DisplayKit::PumpUntil([&] { return closed; }, ms);
    return closed ? answer : -1;
}

}  // namespace HeldGridSelection
