// A right-click opens the context menu at the pointer, as a person sees it:
// the menu's top-left on the compositor's output (found in the X server's
// frame buffer by the menu's own picture) within a few pixels of the point
// clicked. On a class-library grid's cell and on a tree's node of a form
// asked away from (0, 0) and placed by the compositor, fresh, after the
// compositor moved it and after it maximised it; under weston, mutter and
// sway (UnderEveryCompositor), kwin (MenuUnderKwin) and mutter at twice the
// pixels (MenuAtScaleTwo); and on the M-Bus network dialog's tree of model
// 10 (its Copy Variable / Copy Node / Delete Items menu) under mutter.
#include "display/MBusDialogRun.h"
#include "display/wayland/CompositorMoves.h"
#include "display/wayland/CompositorSuites.h"

#include "platform/controls/Controls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/TreeView.h"
#include "platform/grids/Grids.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace WaylandKit;
using namespace CompositorKit;

namespace {

// How far the menu's top-left may stand from the point clicked, in pixels of
// the output: the program's pixel under the pointer at twice the pixels.
constexpr int kNear = 4;

// A form asked at (100, 100): a class-library string grid on its left and a
// tree on its right, each with a context menu of three items.
struct TMenuForm {
    std::unique_ptr<TForm> Form;
    TStringGrid* Grid = nullptr;
    TTreeView* Tree = nullptr;
    TPopupMenu* Menu = nullptr;

    TMenuForm() : Form(std::make_unique<TForm>(nullptr))
    {
        Form->AfterConstruction();
        Form->SetCaption(QStringLiteral("Context menus"));
        Form->SetBounds(100, 100, 100, 100);
        Form->SetClientWidth(560);
        Form->SetClientHeight(330);
        Menu = new TPopupMenu(Form.get());
        for (const char* caption : {"Copy Cells", "Paste Cells", "Delete Rows"}) {
            auto* item = new TMenuItem(Menu);
            item->Caption = QString::fromLatin1(caption);
            Menu->Items()->Add(item);
        }
        Grid = NewObject<TStringGrid>(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetAlign(alLeft);
        Grid->SetWidth(300);
        Grid->SetColCount(4);
        Grid->SetRowCount(30);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 4; ++c)
                Grid->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        Grid->SetPopupMenu(Menu);
        Tree = NewObject<TTreeView>(Form.get());
        Tree->SetParent(Form.get());
        Tree->SetAlign(alClient);
        TTreeNode* root = Tree->Items()->AddChild(nullptr, QStringLiteral("Network"));
        for (int i = 0; i < 8; ++i)
            Tree->Items()->AddChild(root, QStringLiteral("Node %1").arg(i));
        root->Expand(false);
        Tree->SetPopupMenu(Menu);
    }
    ~TMenuForm()
    {
        if (Form)
            Form->Hide();
    }
    QWidget* Window() const { return Form->HostWidget(); }
    // Offset from the form's client area of the point `local` of `c`.
    QPoint InClient(TControl* c, TPoint local) const
    {
        const TPoint o = Form->ClientOrigin(), s = c->ClientToScreen(local);
        return QPoint(s.X - o.X, s.Y - o.Y);
    }
};

// What a right-click showed: whether a menu opened, and where the
// compositor showed its top-left on the output.
struct TMenuSeen {
    bool Opened = false;
    std::optional<QPoint> TopLeft;
};

// A right-click at `aim` on the output, once the program heard the pointer
// there. While the menu is open (the toolkit's own loop runs it), its
// picture is found in the X server's frame buffer by its lower half (the
// pointer may stand over its first item); then it is closed unchosen.
TMenuSeen RightClickAt(QPoint aim)
{
    TMenuSeen seen;
    if (!PointAt(aim, "the right click"))
        return seen;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!m || !m->isVisible())
            return;
        watch.stop();
        seen.Opened = true;
        // Its pixels as the output shows them (at twice the size at scale 2).
        const QImage pic = m->grab().toImage();
        const int half = pic.height() / 2;
        const QImage lower = pic.copy(0, half, pic.width(), pic.height() - half);
        std::optional<QPoint> at;
        PumpUntil([&] { return (at = FindIn(ScreenPicture(), lower)).has_value(); }, 3000);
        if (at)
            seen.TopLeft = *at - QPoint(0, half);
        m->close();
    });
    watch.start();
    if (!RawXDo({QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("click"), QStringLiteral("3")}))
        return seen;
    PumpUntil([&] { return seen.Opened && !QApplication::activePopupWidget(); }, 6000);
    watch.stop();
    Pump(200);
    return seen;
}

QString Text(QPoint p) { return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y()); }

// The menu opened by a right-click at `aim` stands at the pointer.
void ExpectTheMenuAtThePointer(QPoint aim, const char* what, TCustomForm* f)
{
    SCOPED_TRACE(QStringLiteral("a right-click on %1 at %2 of the output").arg(QString::fromLatin1(what), Text(aim)).toStdString());
    const TMenuSeen seen = RightClickAt(aim);
    ASSERT_TRUE(seen.Opened) << "no context menu opened";
    ASSERT_TRUE(seen.TopLeft) << "the menu was not found on the output";
    const QPoint off = *seen.TopLeft - aim;
    EXPECT_TRUE(std::abs(off.x()) <= kNear && std::abs(off.y()) <= kNear)
        << "the menu's top-left shows at " << Text(*seen.TopLeft).toStdString() << ", " << Text(off).toStdString()
        << " from the pointer; the form's client area starts at (" << f->ClientOrigin().X << ", "
        << f->ClientOrigin().Y << ") as the program reckons it";
}

// A right-click on a cell of the grid and on a node of the tree, the form's
// client area at `client` on the output.
void RightClickTheGridAndTheTree(TMenuForm& form, const QPoint& client)
{
    const TRect cell = form.Grid->CellRect(1, 3);
    const QPoint onCell = client + form.InClient(form.Grid, Point(cell.Left + 6, (cell.Top + cell.Bottom) / 2)) * Scale();
    ASSERT_NO_FATAL_FAILURE(ExpectTheMenuAtThePointer(onCell, "the grid's cell (1, 3)", form.Form.get()));
    const TRect node = form.Tree->Items()->Item(2)->DisplayRect(true);
    ASSERT_FALSE(node.IsEmpty()) << "the tree's third node is on no shown row";
    const QPoint onNode = client + form.InClient(form.Tree, Point(node.Left + 4, (node.Top + node.Bottom) / 2)) * Scale();
    ASSERT_NO_FATAL_FAILURE(ExpectTheMenuAtThePointer(onNode, "the tree's third node", form.Form.get()));
}

// Fresh, moved and maximised by the compositor (sway tiles its windows and
// moves none).
void MenusFreshMovedAndMaximised()
{
    TMenuForm form;
    form.Form->Show();
    FreshMovedAndMaximised(form.Form.get(), form.Window(),
                           [&](const QPoint& client) { RightClickTheGridAndTheTree(form, client); });
}

class MenuUnderKwin : public KwinAlone {};

class MenuAtScaleTwo : public MutterAtScaleTwo {};

} // namespace

TEST_F(UnderEveryCompositor, ARightClickOpensTheContextMenuAtThePointerFreshMovedAndMaximised)
{
    MenusFreshMovedAndMaximised();
}

TEST_F(MenuUnderKwin, ARightClickOpensTheContextMenuAtThePointerFreshMovedAndMaximised)
{
    MenusFreshMovedAndMaximised();
}

TEST_F(MenuAtScaleTwo, ARightClickOpensTheContextMenuAtThePointerFreshMovedAndMaximised)
{
    MenusFreshMovedAndMaximised();
}

// Model 10's M-Bus network dialog, shown modal as the program shows it, a
// meter with its variables in its tree: a right-click on a variable's node
// opens Copy Variable / Copy Node / Delete Items at the pointer.
TEST_F(UnderMutter, TheMBusNetworkTreesContextMenuOpensAtThePointer)
{
    TMBusModelFolder model(Folder.path());
    bool ran = false;
    RunMBusDialogModal([&](TFMeter_Bus* d) {
        ran = true;
        TTreeView* tree = d->TW;
        TTreeNode* meter = tree->Items()->AddChild(d->NODE_ORIG, QStringLiteral("ID 1 - Meter"));
        TTreeNode* variable = nullptr;
        for (int i = 0; i < 4; ++i)
            variable = tree->Items()->AddChild(meter, QStringLiteral("VAR - Variable %1").arg(i));
        if (d->NODE_ORIG)
            d->NODE_ORIG->Expand(false);
        meter->Expand(false);
        const std::optional<QPoint> client = WaitShown(d);
        EXPECT_TRUE(client) << "the dialog does not show";
        if (client) {
            const TRect node = variable->DisplayRect(true);
            const TPoint o = d->ClientOrigin(), s = tree->ClientToScreen(Point(node.Left + 4, (node.Top + node.Bottom) / 2));
            ExpectTheMenuAtThePointer(*client + QPoint(s.X - o.X, s.Y - o.Y) * Scale(), "the tree's last variable", d);
        }
        d->SetModalResult(mrCancel);
    });
    EXPECT_TRUE(ran) << "the dialog did not show";
}
