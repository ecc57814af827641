// Pop-ups at the output's right edge (scripts/run-on-weston, scripts/run-on-mutter):
// the compositor hears of a pop-up the size its window shows at (the size
// the xdg_positioner names before get_popup: the pop-up's, with the
// see-through strip under one opened right under its control), as it opens
// and again whenever its size changes while it is open; under mutter, which slides and flips a
// pop-up onto the output by that size, the calculator drop-down of an edit
// at the output's right edge shows whole. Sizes come from the program's side
// of the protocol, places from the X server's frame buffer.
#include "display/wayland/CompositorSuites.h"
#include "display/wayland/PopupForms.h"

#include "gridpack/dropdown/ExCalculator.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"
#include "platform/controls/PopupPlacement.h"
#include "platform/controls/StdCtrls.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <functional>
#include <gtest/gtest.h>

using namespace WaylandKit;
using namespace CompositorKit;

namespace {

QString SizeText(const QSize& s) { return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()); }

QString SizesText(const QList<QSize>& sizes)
{
    QStringList parts;
    for (const QSize& s : sizes)
        parts << SizeText(s);
    return parts.isEmpty() ? QStringLiteral("(none)") : parts.join(QStringLiteral(", "));
}

QString Place(const std::optional<QPoint>& p)
{
    return p ? QStringLiteral("(%1, %2)").arg(p->x()).arg(p->y()) : QStringLiteral("nowhere");
}

// The size each pop-up was announced at, in the order the program asked
// the compositor to place them: the size the positioner named when the
// pop-up was made (get_popup) or placed again (reposition).
QList<QSize> PopupSizesAsked(const QStringList& trace)
{
    static const QRegularExpression setSize(QStringLiteral(R"(-> xdg_positioner@(\d+)\.set_size\((\d+), (\d+)\))"));
    static const QRegularExpression getPopup(
        QStringLiteral(R"(-> xdg_surface@\d+\.get_popup\(new id xdg_popup@\d+, [^,]+, xdg_positioner@(\d+)\))"));
    static const QRegularExpression reposition(QStringLiteral(R"(-> xdg_popup@\d+\.reposition\(xdg_positioner@(\d+),)"));
    QHash<int, QSize> sizeOf;
    QList<QSize> out;
    for (const QString& l : trace) {
        if (const auto m = setSize.match(l); m.hasMatch())
            sizeOf[m.captured(1).toInt()] = QSize(m.captured(2).toInt(), m.captured(3).toInt());
        else if (const auto g = getPopup.match(l); g.hasMatch())
            out << sizeOf.value(g.captured(1).toInt());
        else if (const auto r = reposition.match(l); r.hasMatch())
            out << sizeOf.value(r.captured(1).toInt());
    }
    return out;
}

// The size of a pop-up's window: the pop-up's own, with the see-through
// strip under it when it opens right under its control (PopupFlipStrip).
QSize WindowSizeOf(TCustomForm* f)
{
    return QSize(f->Width(), f->Height() + PopupFlipStrip(PopupAnchorOf(f), f->BoundsRect()));
}

// A form wider than the output, so that its client area reaches the
// output's right edge wherever the compositor puts it (it stands past that
// edge), with a calculator drop-down edit and a combo box whose right edges
// are 2 px from the output's right edge, and a label to find the form by.
class TEdgeForm : public TFormOnOutput {
public:
    TEdgeForm() : TFormOnOutput(QStringLiteral("Pop-ups at the output's edge"), OutputSize().width() + 240, 300, 660)
    {
        Calc = Put<TExCalculatorDropdown>(20, 80, 200, 21);
        Calc->SetText(QStringLiteral("12"));
        Combo = Put<TComboBox>(20, 160, 160, 22);
        Combo->SetStyle(csDropDownList);
        for (const char* s : {"4800", "9600", "19200", "38400", "57600", "115200"})
            Combo->Items()->Add(QString::fromLatin1(s));
        Combo->SetItemIndex(1);
    }
    // Shows the form, finds its client area on the output and puts the edit
    // and the combo box at the output's right edge.
    void Show()
    {
        Form->Show();
        ASSERT_TRUE(PumpUntil([&] { return FindClient(QRect(640, 0, 300, 40)); }, 8000)) << "the form does not show";
        const int right = OutputSize().width() - 2 - Client.x();
        Calc->SetBounds(right - Calc->Width(), Calc->Top(), Calc->Width(), Calc->Height());
        Combo->SetBounds(right - Combo->Width(), Combo->Top(), Combo->Width(), Combo->Height());
        Pump(200);
    }
    // Where the control's right edge stands on the output.
    int RightOnOutput(TControl* c) const
    {
        const TPoint o = Form->ClientOrigin();
        return Client.x() + c->ClientToScreen(Point(c->Width(), 0)).X - o.X;
    }
    TExCalculatorDropdown* Calc;
    TComboBox* Combo;
};

// Opens the calculator's drop-down form and answers it once the program
// asked the compositor for a pop-up.
TCustomForm* OpenCalculator(TEdgeForm& e, qint64 mark)
{
    e.Calc->SetFocus();
    e.Calc->ShowDropDown();
    EXPECT_TRUE(e.Calc->DroppedDown()) << "the calculator did not drop down";
    PumpUntil([&] { return !PopupSizesAsked(TraceSince(mark)).isEmpty(); });
    Pump(300);
    return e.Calc->DropDownForm();
}

// -- what the compositor hears ---------------------------------------------------

// A pop-up whose size changes while it is open: how it opens, what changes
// its size, how it closes.
struct TResizeCase {
    const char* Name;
    std::function<TCustomForm*(TEdgeForm&)> Open;
    std::function<void(TEdgeForm&, TCustomForm*)> Change;
    std::function<void(TEdgeForm&)> Close;
};

const TResizeCase kResizes[] = {
    {"the calculator made larger while open", [](TEdgeForm& e) { return OpenCalculator(e, TraceEnd()); },
     [](TEdgeForm&, TCustomForm* f) { f->SetBounds(f->Left(), f->Top(), f->Width() + 60, f->Height() + 40); },
     [](TEdgeForm& e) { e.Calc->HideDropDown(true); }},
    {"the calculator made smaller while open", [](TEdgeForm& e) { return OpenCalculator(e, TraceEnd()); },
     [](TEdgeForm&, TCustomForm* f) { f->SetBounds(f->Left(), f->Top(), f->Width() - 30, f->Height() - 20); },
     [](TEdgeForm& e) { e.Calc->HideDropDown(true); }},
    {"the combo box's list made wider while open",
     [](TEdgeForm& e) -> TCustomForm* {
         e.Combo->SetFocus();
         e.Combo->SetDroppedDown(true);
         Pump(300);
         return e.Combo->ListWindow();
     },
     [](TEdgeForm& e, TCustomForm*) { e.Combo->SetDroppedWidth(320); },
     [](TEdgeForm& e) { e.Combo->SetDroppedDown(false); }},
    {"a hint given a longer text where it shows",
     [](TEdgeForm& e) -> TCustomForm* {
         auto* hint = NewObject<THintWindow>(e.Form);
         const TPoint at = e.Form->ClientToScreen(Point(300, 200));
         const TRect r = hint->CalcHintRect(300, QStringLiteral("Collapse"), nullptr);
         hint->ActivateHint(Rect(at.X, at.Y, at.X + r.Width(), at.Y + r.Height()), QStringLiteral("Collapse"));
         Pump(300);
         return hint;
     },
     [](TEdgeForm& e, TCustomForm* f) {
         auto* hint = static_cast<THintWindow*>(f);
         const QString text = QStringLiteral("Collapse every row of the group");
         const TPoint at = e.Form->ClientToScreen(Point(300, 200));
         const TRect r = hint->CalcHintRect(300, text, nullptr);
         hint->ActivateHint(Rect(at.X, at.Y, at.X + r.Width(), at.Y + r.Height()), text);
     },
     [](TEdgeForm&) {}},
};

// The calculator's drop-down form opens at no size and then takes its own
// (as the edit opens it): the compositor is told of it once, at the size it
// shows at. Each pop-up whose size changes while open is told of once more,
// at its new size, and no more (a pop-up shown again does not show itself
// again and again).
TEST_F(UnderEveryCompositor, APopupIsAnnouncedAtTheSizeItShowsAtAndAgainWhenItChanges)
{
    TEdgeForm e;
    ASSERT_NO_FATAL_FAILURE(e.Show());
    ASSERT_EQ(e.RightOnOutput(e.Calc), OutputSize().width() - 2) << "the edit is not at the output's right edge";
    {
        SCOPED_TRACE("the calculator opened at the output's right edge");
        const qint64 mark = TraceEnd();
        TCustomForm* drop = OpenCalculator(e, mark);
        ASSERT_TRUE(drop);
        Pump(500);
        const QSize shown = drop->HostWidget()->size();
        EXPECT_EQ(shown, WindowSizeOf(drop));
        EXPECT_EQ(SizesText(PopupSizesAsked(TraceSince(mark))).toStdString(), SizeText(shown).toStdString())
            << "the sizes the compositor was told of the calculator's pop-up";
        e.Calc->HideDropDown(true);
        Pump(200);
    }
    for (const TResizeCase& c : kResizes) {
        SCOPED_TRACE(c.Name);
        TCustomForm* popup = c.Open(e);
        ASSERT_TRUE(popup && popup->HostWidget() && popup->HostWidget()->isVisible()) << "the pop-up did not show";
        const QSize before = popup->HostWidget()->size();
        const qint64 mark = TraceEnd();
        c.Change(e, popup);
        const QSize after = WindowSizeOf(popup);
        ASSERT_NE(after, before) << "the change left the size as it was";
        PumpUntil([&] { return !PopupSizesAsked(TraceSince(mark)).isEmpty(); }, 3000);
        Pump(800);
        EXPECT_EQ(SizesText(PopupSizesAsked(TraceSince(mark))).toStdString(), SizeText(after).toStdString())
            << "the sizes the compositor was told since the change (it showed at " << SizeText(before).toStdString()
            << ")";
        EXPECT_TRUE(popup->HostWidget()->isVisible()) << "the pop-up is gone";
        EXPECT_EQ(popup->HostWidget()->size(), after);
        c.Close(e);
        if (auto* hint = dynamic_cast<THintWindow*>(popup))
            hint->ReleaseHandle();
        Pump(200);
    }
}

// -- where mutter shows it --------------------------------------------------------

// Where the drop-down form shows whole on the output (its top-left corner),
// checked to stand inside the output; none when it shows nowhere whole.
std::optional<QPoint> ExpectWhole(TCustomForm* drop, const QString& name)
{
    EXPECT_EQ(drop->HostWidget()->size(), WindowSizeOf(drop));
    const QSize size(drop->Width(), drop->Height());
    const QImage picture = Painted(drop);
    std::optional<QPoint> at;
    PumpUntil([&] { return (at = FindIn(ScreenPicture(), picture)).has_value(); }, 4000);
    const QImage screen = ScreenPicture();
    ScreenReadBack::Keep(screen, QStringLiteral("wayland-mutter"), name);
    // Where its left part shows (inside its border), to tell a cut pop-up
    // from a missing one.
    auto left = FindIn(screen, picture.copy(2, 2, 40, picture.height() - 4));
    if (left)
        *left -= QPoint(2, 2);
    EXPECT_TRUE(at) << "the calculator (" << SizeText(size).toStdString()
                    << ") does not show whole; its left part shows at " << Place(left).toStdString()
                    << " on an output " << OutputSize().width() << " px wide";
    if (!at)
        return std::nullopt;
    const QRect shown(*at, size);
    EXPECT_TRUE(QRect(QPoint(0, 0), OutputSize()).contains(shown))
        << "shown at " << Place(shown.topLeft()).toStdString() << ", past the output's edge";
    return shown.topLeft();
}

// The calculator drop-down of an edit 2 px from the output's right edge,
// under mutter, which keeps a pop-up on the output by the size it was told:
// the whole calculator shows on the output as it opens, once the program
// made it larger while open, and once a person dragged its sizing grip
// (the pop-up grows as the pointer moves, and is placed again, whole, at
// the size the drag ended at).
TEST_F(UnderMutter, TheCalculatorOfAnEditAtTheOutputsRightEdgeShowsWhole)
{
    TEdgeForm e;
    ASSERT_NO_FATAL_FAILURE(e.Show());
    ASSERT_EQ(e.RightOnOutput(e.Calc), OutputSize().width() - 2) << "the edit is not at the output's right edge";
    e.Calc->DropDownFooter()->SetVisible(true);
    TCustomForm* drop = OpenCalculator(e, TraceEnd());
    ASSERT_TRUE(drop);
    {
        SCOPED_TRACE("as it opens");
        ExpectWhole(drop, QStringLiteral("calculator-at-the-right-edge-as-it-opens"));
    }
    std::optional<QPoint> at;
    {
        SCOPED_TRACE("made larger while open");
        drop->SetBounds(drop->Left(), drop->Top(), drop->Width() + 60, drop->Height() + 40);
        Pump(300);
        at = ExpectWhole(drop, QStringLiteral("calculator-at-the-right-edge-made-larger"));
    }
    {
        SCOPED_TRACE("its grip dragged by the pointer");
        auto* form = dynamic_cast<TDropDownForm*>(drop);
        ASSERT_TRUE(form && form->Footer() && form->Footer()->SizeGripVisible()) << "the drop-down has no sizing grip";
        ASSERT_TRUE(at);
        TExFooter* footer = form->Footer();
        const QPoint grip = *at + QPoint(footer->Left() + footer->Width() - 5, footer->Top() + footer->Height() - 5);
        const QSize before(drop->Width(), drop->Height());
        const qint64 mark = TraceEnd();
        auto to = [&](int dx, int dy) {
            return QStringList{QStringLiteral("mousemove"), QString::number(grip.x() + dx), QString::number(grip.y() + dy),
                               QStringLiteral("sleep"), QStringLiteral("0.2")};
        };
        // The button held, the pointer stays over the output.
        ASSERT_TRUE(MoveMouseTo(grip));
        ASSERT_TRUE(XDo(QStringList{QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"),
                                    QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.2")} +
                        to(20, 15) + to(40, 30)));
        Pump(300);
        // While the pointer holds the grip, the window grows with the drop-down
        // and stays the pop-up it was.
        EXPECT_TRUE(form->SizingDrag()) << "the press missed the grip";
        EXPECT_EQ(SizeText(drop->HostWidget()->size()).toStdString(),
                  SizeText(before + QSize(40, 30 + PopupFlipStrip(PopupAnchorOf(drop), drop->BoundsRect()))).toStdString())
            << "the window does not grow with the drag";
        EXPECT_EQ(SizesText(PopupSizesAsked(TraceSince(mark))).toStdString(), "(none)") << "placed again during the drag";
        ASSERT_TRUE(XDo({QStringLiteral("mouseup"), QStringLiteral("1")}));
        Pump(800);
        EXPECT_EQ(QSize(drop->Width(), drop->Height()), before + QSize(40, 30)) << "the drag did not size the drop-down";
        EXPECT_FALSE(form->SizingDrag());
        // Placed again once, at the size the drag ended at.
        EXPECT_EQ(SizesText(PopupSizesAsked(TraceSince(mark))).toStdString(), SizeText(WindowSizeOf(drop)).toStdString());
        ExpectWhole(drop, QStringLiteral("calculator-at-the-right-edge-dragged-larger"));
    }
    e.Calc->HideDropDown(true);
}

} // namespace
