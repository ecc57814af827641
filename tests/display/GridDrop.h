#pragma once
// A form the display tests drop on, on X11 and on Wayland: two grids, the
// upper one's row 1 (alpha, beta, gamma) selected to be dragged onto a row
// of the lower one. Made, not shown. (A tree's: TreeDrop.h; the grids' and
// the trees' headers do not go into one file.)
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/Forms.h"

#include <QStringList>
#include <memory>
#include <string>

namespace GridDrop {

inline const QStringList kDragged = {"alpha", "beta", "gamma"};

inline QStringList CellsOfRow(TExStringGrid* on, int r) { return {on->Cells(1, r), on->Cells(2, r), on->Cells(3, r)}; }

struct TGridDrop {
    std::unique_ptr<TForm> Form;
    TExStringGrid* Source = nullptr;  // row 1 filled and selected, a drag source
    TExStringGrid* Target = nullptr;  // eight data rows, empty, taking drops
    QList<int> DropRows;              // the rows the target's drop handler was asked for

    // The rows of the target that hold anything, for a failure's text.
    std::string TargetRowsFilled() const
    {
        std::string s;
        for (int r = 0; r < Target->RowCount(); ++r)
            if (!CellsOfRow(Target, r).join(QString()).isEmpty())
                s += std::to_string(r) + " ";
        return s.empty() ? "none " : s;
    }
};

inline std::unique_ptr<TGridDrop> MakeGridDrop()
{
    auto d = std::make_unique<TGridDrop>();
    d->Form = std::make_unique<TForm>(nullptr);
    TForm* f = d->Form.get();
    f->AfterConstruction();
    f->SetCaption(QStringLiteral("Drops on a grid"));
    f->SetBounds(60, 60, 620, 470);
    auto grid = [f](int top, int height, int rows) {
        auto* g = NewObject<TExStringGrid>(f);
        g->SetParent(f);
        g->SetBounds(0, top, 600, height);
        g->SetColCount(5);
        g->SetRowCount(rows);
        g->SetOptions(g->Options() & ~goEditing);
        g->DragDropSettings()->SetOleDropRTF(false);
        return g;
    };
    d->Source = grid(0, 180, 4);
    d->Source->DragDropSettings()->OleDropSource = true;
    for (int c = 1; c <= 3; ++c)
        d->Source->SetCells(c, 1, kDragged.value(c - 1));
    d->Source->SetSelection(TGridRect{1, 1, 3, 1});
    d->Target = grid(200, 250, 9);
    d->Target->Navigation()->AllowClipboardAlways = true;
    d->Target->DragDropSettings()->SetOleDropTarget(true);
    TGridDrop* raw = d.get();
    d->Target->OnOleDrop = [raw](TObject*, int r, int, const QString&, bool& allow) {
        raw->DropRows << r;
        allow = true;
    };
    return d;
}

// Where a person presses on the cell (`c`, `r`), in the grid's client
// coordinates: a little right of its left edge, half way down.
inline TPoint CellPress(TExStringGrid* on, int c, int r)
{
    const TRect cr = on->CellRect(c, r);
    return Point(cr.Left + 12, (cr.Top + cr.Bottom) / 2);
}

// The grid drops' rows: row 5 of the target, and its first data row.
inline const int kGridDropRows[] = {5, 1};

} // namespace GridDrop
