// A tree's node moved within the tree by a drag out of the program's window
// and back, its drop asking first (see BackFromOutsideFixture.h).
#include "BackFromOutsideFixture.h"

#include "treeview/LazyTrees.h"

namespace {

using namespace UnderABox;
using namespace BackFromOutside;

TEST_F(BackFromOutsideTest, ATreesMoveLandsOnceWhenItsDropAsks)
{
    // How the drop handler moves the nodes once the person said Yes.
    // Answered No (Escape on the box), the handler refuses (no effect):
    // every node stays where it was and none is deleted. A handler that
    // fails after Yes (its move answered, nothing stored) moves nothing
    // either: its error reaches the user and the source keeps its nodes.
    const struct {
        const char* Name;
        bool CopyAndLeaveTheMove;  // copies them and answers a move: the source deletes
        bool Yes;
        bool Fails = false;
    } handlers[] = {{"the handler moves them (ProcessDrop)", false, true},
                    {"the source deletes the moved ones", true, true},
                    {"the handler refuses", true, false},
                    {"the handler fails after Yes", true, true, true}};
    QStringList errors;
    Application()->OnException = [&errors](TObject*, const Exception& e) { errors << e.Message(); };
    struct Reset {
        ~Reset() { Application()->OnException = nullptr; }
    } reset;
    for (const auto& handler : handlers)
    for (const auto& ask : kAsks) {
        if ((!handler.Yes || handler.Fails) && ask.How != TAsk::Box)
            continue;  // only the box has a No; one failure is enough
        errors.clear();
        SCOPED_TRACE(ask.Name);
        SCOPED_TRACE(handler.Name);
        Answers.clear();
        Key = QString::fromLatin1(handler.Yes ? "Return" : "Escape");
        ShowWithKeys();
        auto* t = NewObject<TLazyStringTree>(Form);
        t->SetParent(Form);
        t->SetBorderStyle(bsNone);
        t->SetBounds(0, 0, 300, 300);
        t->SetClipboardFormats({"Lazy Tree Data", "Unicode text"});
        t->TreeOptions()->SetMiscOptions(t->TreeOptions()->MiscOptions().Include(toAcceptOLEDrop));
        t->TreeOptions()->SetAutoOptions(t->TreeOptions()->AutoOptions().Include(toAutoDeleteMovedNodes));
        t->SetDragMode(dmAutomatic);
        // Each node's name, carried through the tree's stream as a copy
        // goes.
        auto names = std::make_shared<QHash<PLazyNode, QString>>();
        t->OnGetText = [names](TBaseLazyTree*, PLazyNode n, TColumnIndex, TVSTTextType, QString& text) {
            text = names->value(n);
        };
        t->OnSaveNode = [names](TBaseLazyTree*, PLazyNode n, TStream* s) { s->WriteBuffer(names->value(n).toUtf8()); };
        t->OnLoadNode = [names](TBaseLazyTree*, PLazyNode n, TStream* s) {
            char buf[3] = {};
            names->insert(n, QString::fromUtf8(buf, int(s->Read(buf, 3))));
        };
        t->OnDragOver = [](TBaseLazyTree*, TObject*, TShiftState, TDragState, TPoint, TDropMode, uint32_t&,
                           bool& accept) { accept = true; };
        // The drop asks, then moves the nodes: ProcessDrop answers no effect
        // (the move is done, the source deletes nothing), or a copy and the
        // move's effect (the source deletes the originals).
        t->OnDragDrop = [&](TBaseLazyTree* s, TObject*, IDataObject* data, const QList<TClipFormat>&, TShiftState,
                            TPoint, uint32_t& effect, TDropMode mode) {
            const TLTNodeAttachMode at = mode == dmAbove   ? amInsertBefore
                                         : mode == dmBelow ? amInsertAfter
                                         : mode == dmOnNode ? amAddChildLast
                                                            : amNoWhere;
            PLazyNode target = s->DropTargetNode();
            if (!Ask(ask.How)) {
                effect = DROPEFFECT_NONE;
            } else if (handler.Fails) {
                effect = DROPEFFECT_MOVE;
                throw Exception(QStringLiteral("The nodes cannot be stored."));
            } else if (handler.CopyAndLeaveTheMove) {
                uint32_t copy = DROPEFFECT_COPY;
                s->ProcessDrop(data, target, copy, at);
                effect = DROPEFFECT_MOVE;
            } else {
                s->ProcessDrop(data, target, effect, at);
            }
        };
        for (int i = 0; i < 10; ++i)
            names->insert(t->AddChild(nullptr), QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')));
        Application()->ProcessMessages();
        auto row = [t](int i) { return t->ClientToScreen(Point(0, i * int(t->DefaultNodeHeight()))); };
        auto order = [t, names] {
            QStringList all;
            for (PLazyNode n = t->GetFirst(); n; n = t->GetNext(n))
                all << names->value(n);
            return all.join(QLatin1Char(' '));
        };
        const int h = int(t->DefaultNodeHeight());
        PLazyNode moved = t->GetFirst()->NextSibling->NextSibling;
        t->SetSelected(moved, true);
        t->SetFocusedNode(moved);
        // From A02's text to the upper half of A08's row, right of its text.
        const TPoint from = row(2), to = row(8);
        OutAndBack(QPoint(from.X + 40, from.Y + h / 2), QPoint(to.X + 220, to.Y + h / 4), handler.Yes);
        const bool landed = handler.Yes && !handler.Fails;
        EXPECT_EQ(order(), landed ? QStringLiteral("A00 A01 A03 A04 A05 A06 A07 A02 A08 A09")
                                  : QStringLiteral("A00 A01 A02 A03 A04 A05 A06 A07 A08 A09"));
        EXPECT_EQ(t->LastDragEffect(), landed && handler.CopyAndLeaveTheMove ? DROPEFFECT_MOVE : DROPEFFECT_NONE);
        EXPECT_EQ(errors, handler.Fails ? QStringList{QStringLiteral("The nodes cannot be stored.")} : QStringList());
        EXPECT_FALSE(t->Dragging());
        delete Form;
        Form = nullptr;
    }
}

}  // namespace
