#pragma once
// A form the display tests drop on, on X11 and on Wayland: a tree of ten
// nodes (A00 to A09) whose nodes move within it by a drag. Made, not shown.
#include "platform/controls/DragDrop.h"
#include "platform/controls/Forms.h"
#include "treeview/LazyTrees.h"

#include <QHash>
#include <QStringList>
#include <memory>

namespace TreeDrop {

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

} // namespace TreeDrop
