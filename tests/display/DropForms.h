#pragma once
// Forms the display tests drop on, on X11 and on Wayland: two grids, the
// upper one's row 1 (alpha, beta, gamma) selected to be dragged onto a row
// of the lower one; and a tree of ten nodes (A00 to A09) whose nodes move
// within it by a drag. Made, not shown.
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/Forms.h"
#include "treeview/LazyTrees.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <string>

namespace DropForms {

inline const QStringList kRow = {"alpha", "beta", "gamma"};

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
        return s.empty() ? "none" : s;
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
        d->Source->SetCells(c, 1, kRow.value(c - 1));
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

struct TTreeDrop {
    std::unique_ptr<TForm> Form;
    TLazyStringTree* Tree = nullptr;
    QHash<PLazyNode, QString> Names;
    QString DroppedOn;  // where the drop handler was told the drop went

    QString Order() const
    {
        QStringList all;
        for (PLazyNode n = Tree->GetFirst(); n; n = Tree->GetNext(n))
            all << Names.value(n);
        return all.join(QLatin1Char(' '));
    }
    // A point of node `i`'s row (from 0, the tree unscrolled): `x` from the
    // tree's left, `quarter` quarters of the row down.
    TPoint RowPoint(int i, int x, int quarter) const
    {
        const int h = int(Tree->DefaultNodeHeight());
        return Point(x, i * h + h * quarter / 4);
    }
};

// The tree's nodes, A02 selected and focused; a drop moves the dragged
// nodes before, after or into the node it lands at.
inline std::unique_ptr<TTreeDrop> MakeTreeDrop()
{
    auto d = std::make_unique<TTreeDrop>();
    d->Form = std::make_unique<TForm>(nullptr);
    TForm* f = d->Form.get();
    f->AfterConstruction();
    f->SetCaption(QStringLiteral("Drops on a tree"));
    f->SetBounds(60, 60, 420, 360);
    auto* t = NewObject<TLazyStringTree>(f);
    d->Tree = t;
    t->SetParent(f);
    t->SetBorderStyle(bsNone);
    t->SetBounds(0, 0, 300, 300);
    t->SetClipboardFormats({"Lazy Tree Data", "Unicode text"});
    t->TreeOptions()->SetMiscOptions(t->TreeOptions()->MiscOptions().Include(toAcceptOLEDrop));
    t->SetDragMode(dmAutomatic);
    TTreeDrop* raw = d.get();
    t->OnGetText = [raw](TBaseLazyTree*, PLazyNode n, TColumnIndex, TVSTTextType, QString& text) {
        text = raw->Names.value(n);
    };
    t->OnSaveNode = [raw](TBaseLazyTree*, PLazyNode n, TStream* s) { s->WriteBuffer(raw->Names.value(n).toUtf8()); };
    t->OnLoadNode = [raw](TBaseLazyTree*, PLazyNode n, TStream* s) {
        char buf[3] = {};
        raw->Names.insert(n, QString::fromUtf8(buf, int(s->Read(buf, 3))));
    };
    t->OnDragOver = [](TBaseLazyTree*, TObject*, TShiftState, TDragState, TPoint, TDropMode, uint32_t&,
                       bool& accept) { accept = true; };
    t->OnDragDrop = [raw](TBaseLazyTree* s, TObject*, IDataObject* data, const QList<TClipFormat>&, TShiftState, TPoint,
                          uint32_t& effect, TDropMode mode) {
        const TLTNodeAttachMode at = mode == dmAbove   ? amInsertBefore
                                     : mode == dmBelow ? amInsertAfter
                                     : mode == dmOnNode ? amAddChildLast
                                                        : amNoWhere;
        PLazyNode target = s->DropTargetNode();
        raw->DroppedOn = QStringLiteral("%1 %2").arg(mode == dmAbove    ? QStringLiteral("before")
                                                     : mode == dmBelow  ? QStringLiteral("after")
                                                     : mode == dmOnNode ? QStringLiteral("onto")
                                                                        : QStringLiteral("nowhere near"),
                                                     target ? raw->Names.value(target) : QStringLiteral("no node"));
        s->ProcessDrop(data, target, effect, at);
    };
    for (int i = 0; i < 10; ++i)
        d->Names.insert(t->AddChild(nullptr), QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')));
    PLazyNode moved = t->GetFirst()->NextSibling->NextSibling;
    t->SetSelected(moved, true);
    t->SetFocusedNode(moved);
    return d;
}

// A02 dragged from its text to the upper quarter of A08's row, right of its
// text, lands before A08.
inline const int kTreeFrom = 2, kTreeTo = 8;
inline const QString kTreeLanded = QStringLiteral("A00 A01 A03 A04 A05 A06 A07 A02 A08 A09");

// The grid drops' rows: row 5 of the target, and its first data row.
inline const int kGridDropRows[] = {5, 1};

} // namespace DropForms
