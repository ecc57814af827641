// Pop-ups of controls near the output's bottom (scripts/run-on-mutter): a
// pop-up with no room under its control shows above it, whole on the output,
// never over the control. The program asks for each pop-up under its
// control (it does not know where its form stands on the output: a person
// moved the form there with mutter's keys); mutter flips one that has no
// room there. Where the pop-up ended is read
// from the compositor's side (the last xdg_popup.configure, in the parent
// window's coordinates, against the control's place in them: the anchor
// the positioner named, less the pop-up's offset from the control) and from
// the X server's frame buffer (the pop-up's pixels against the control's).
#include "display/wayland/CompositorSuites.h"
#include "display/wayland/PopupForms.h"

#include "gridpack/dropdown/ExCalculator.h"
#include "gridpack/stringgrid/ExCGrid.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Input.h"
#include "platform/controls/StdCtrls.h"

#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <gtest/gtest.h>

using namespace WaylandKit;
using namespace CompositorKit;

namespace {

QString Text(const QRect& r)
{
    return r.isNull() ? QStringLiteral("(none)")
                      : QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect ScreenRect(TControl* c)
{
    const TPoint o = c->ClientToScreen(Point(0, 0));
    return QRect(o.X, o.Y, c->Width(), c->Height());
}

// What the program told the compositor of the pop-ups it made since a mark
// and what the compositor answered: the first anchor point the positioner
// named and the last place a configure gave (both relative to the parent
// window).
struct TPopupTrace {
    std::optional<QPoint> FirstAnchor;
    std::optional<QRect> LastConfigure;
};

TPopupTrace PopupTraceSince(qint64 mark)
{
    static const QRegularExpression anchor(QStringLiteral(R"(-> xdg_positioner@\d+\.set_anchor_rect\((-?\d+), (-?\d+), )"));
    static const QRegularExpression configure(
        QStringLiteral(R"(xdg_popup@\d+\.configure\((-?\d+), (-?\d+), (\d+), (\d+)\))"));
    TPopupTrace t;
    for (const QString& l : TraceSince(mark)) {
        if (const auto a = anchor.match(l); a.hasMatch() && !t.FirstAnchor)
            t.FirstAnchor = QPoint(a.captured(1).toInt(), a.captured(2).toInt());
        else if (const auto c = configure.match(l); c.hasMatch() && !l.contains(QLatin1String("->")))
            t.LastConfigure = QRect(c.captured(1).toInt(), c.captured(2).toInt(), c.captured(3).toInt(),
                                    c.captured(4).toInt());
    }
    return t;
}

// The input regions the program gave its surfaces since a mark (each the
// rectangles its region was made of).
QList<QRegion> InputRegionsSince(qint64 mark)
{
    static const QRegularExpression add(QStringLiteral(R"(-> wl_region@(\d+)\.add\((-?\d+), (-?\d+), (\d+), (\d+)\))"));
    static const QRegularExpression set(QStringLiteral(R"(-> wl_surface@\d+\.set_input_region\(wl_region@(\d+)\))"));
    static const QRegularExpression made(QStringLiteral(R"(-> wl_compositor@\d+\.create_region\(new id wl_region@(\d+)\))"));
    QHash<int, QRegion> regions;
    QList<QRegion> out;
    for (const QString& l : TraceSince(mark)) {
        if (const auto m = made.match(l); m.hasMatch())
            regions.remove(m.captured(1).toInt());
        else if (const auto a = add.match(l); a.hasMatch())
            regions[a.captured(1).toInt()] += QRect(a.captured(2).toInt(), a.captured(3).toInt(), a.captured(4).toInt(),
                                                    a.captured(5).toInt());
        else if (const auto r = set.match(l); r.hasMatch())
            out << regions.value(r.captured(1).toInt());
    }
    return out;
}

// A form with an edit with a calculator drop-down, a combo box and a grid
// whose combo column's first row end 8 px above its client area's bottom,
// brought by mutter's own keys (Alt+F7, arrows, Return: a person's move,
// which the program does not learn of) until its client area ends 10 px
// above the output's bottom: under the controls there is room for none of
// their pop-ups, above them for all. The program still holds the form where
// mutter first showed it, with room under the controls.
class TBottomForm : public TFormOnOutput {
public:
    TBottomForm() : TFormOnOutput(QStringLiteral("Pop-ups at the output's bottom"), 900, 400, 20)
    {
        const int bottom = Form->ClientHeight() - 8;
        Calc = Put<TExCalculatorDropdown>(20, bottom - 21, 200, 21);
        Calc->SetText(QStringLiteral("12"));
        Combo = Put<TComboBox>(260, bottom - 22, 160, 22);
        Combo->SetStyle(csDropDownList);
        for (const char* s : {"4800", "9600", "19200", "38400", "57600", "115200"})
            Combo->Items()->Add(QString::fromLatin1(s));
        Combo->SetItemIndex(1);
        Grid = Put<TExColumnGrid>(460, 40, 400, 120);
        TGridColumnItem* col = Grid->Columns()->Items(2);
        col->SetEditor(edComboList);
        for (const char* s : {"Low", "Normal", "High", "Urgent", "System", "Alarm"})
            col->ComboItems()->Add(QString::fromLatin1(s));
        for (int r = 1; r < Grid->RowCount(); ++r)
            Grid->SetCells(2, r, QStringLiteral("Normal"));
        Grid->SetBounds(Grid->Left(), bottom - Grid->CellRect(2, 1).Bottom, Grid->Width(), Grid->Height());
    }
    void Show()
    {
        Form->Show();
        ASSERT_TRUE(PumpUntil([&] { return FindClient(kBand); }, 8000)) << "the form does not show";
        const int shift = OutputSize().height() - 10 - (Client.y() + Form->ClientHeight());
        ASSERT_GT(shift, 0) << "the form shows at the output's bottom already";
        ASSERT_TRUE(PressKeys({QStringLiteral("alt+F7")}));
        Pump(300);
        QStringList downs;
        for (int moved = 10; moved <= shift; moved += 10)
            downs << QStringLiteral("Down");
        ASSERT_TRUE(PressCompositorKeys(downs));
        ASSERT_TRUE(PressCompositorKeys({QStringLiteral("Return")}));
        Pump(600);
        const QPoint before = Client;
        ASSERT_TRUE(PumpUntil([&] { return FindClient(kBand) && Client != before; }, 4000))
            << "mutter's keys did not move the form";
        ASSERT_LT(OutputSize().height() - (Client.y() + Form->ClientHeight()), 30)
            << "the form does not stand at the output's bottom";
    }
    // Where a rectangle of the program's screen coordinates shows on the output.
    QRect OnOutput(const QRect& r) const
    {
        const TPoint o = Form->ClientOrigin();
        return r.translated(Client - QPoint(o.X, o.Y));
    }
    TExCalculatorDropdown* Calc;
    TComboBox* Combo;
    TExColumnGrid* Grid;

private:
    // The band of the client area with the label.
    static constexpr QRect kBand{20, 10, 200, 22};
};

// A pop-up opened beside its control: how, which control, which pop-up.
struct TBesideCase {
    const char* Name;
    std::function<void(TBottomForm&)> Open;
    std::function<TControl*(TBottomForm&)> Control;
    std::function<TCustomForm*(TBottomForm&)> Popup;
    std::function<void(TBottomForm&)> Close;
};

const TBesideCase kBeside[] = {
    {"the calculator's drop-down form",
     [](TBottomForm& b) {
         b.Calc->SetFocus();
         b.Calc->ShowDropDown();
     },
     [](TBottomForm& b) -> TControl* { return b.Calc; },
     [](TBottomForm& b) -> TCustomForm* { return b.Calc->DroppedDown() ? b.Calc->DropDownForm() : nullptr; },
     [](TBottomForm& b) { b.Calc->HideDropDown(true); }},
    {"the combo box's list",
     [](TBottomForm& b) {
         b.Combo->SetFocus();
         b.Combo->SetDroppedDown(true);
     },
     [](TBottomForm& b) -> TControl* { return b.Combo; },
     [](TBottomForm& b) -> TCustomForm* { return b.Combo->DroppedDown() ? b.Combo->ListWindow() : nullptr; },
     [](TBottomForm& b) { b.Combo->SetDroppedDown(false); }},
    {"the grid's in-cell list",
     [](TBottomForm& b) {
         b.Grid->SetFocus();
         b.Grid->SetCol(2);
         b.Grid->SetRow(1);
         Input::KeyStroke(VK_F2);
         Pump(100);
         if (TGridCombo* cb = b.Grid->Combobox())
             cb->SetDroppedDown(true);
     },
     [](TBottomForm& b) -> TControl* { return b.Grid->Combobox(); },
     [](TBottomForm& b) -> TCustomForm* {
         TGridCombo* cb = b.Grid->Combobox();
         return cb && cb->DroppedDown() ? cb->ListWindow() : nullptr;
     },
     [](TBottomForm& b) {
         if (TGridCombo* cb = b.Grid->Combobox())
             cb->SetDroppedDown(false);
         Input::KeyStroke(VK_ESCAPE);
     }},
};

// Each pop-up of a control at the bottom of a form at the output's bottom
// ends above its control, whole on the output: by the compositor's last
// configure and by the pixels the output shows. Its window's see-through
// strip takes no input (the window's input region is the pop-up alone).
TEST_F(UnderMutter, APopupWithNoRoomUnderItsControlShowsAboveItWhole)
{
    TBottomForm b;
    ASSERT_NO_FATAL_FAILURE(b.Show());
    const QRect output(QPoint(0, 0), OutputSize());
    for (const TBesideCase& c : kBeside) {
        SCOPED_TRACE(c.Name);
        const qint64 mark = TraceEnd();
        c.Open(b);
        TCustomForm* popup = c.Popup(b);
        ASSERT_TRUE(popup) << "the pop-up did not open";
        TControl* control = c.Control(b);
        ASSERT_TRUE(control);
        ASSERT_TRUE(PumpUntil([&] { return PopupTraceSince(mark).LastConfigure.has_value(); }))
            << "the compositor placed no pop-up";
        Pump(800);
        const QRect asked(popup->Left(), popup->Top(), popup->Width(), popup->Height());
        const QRect controlRect = ScreenRect(control);

        // The compositor's side: the control in the parent window's
        // coordinates is where the first anchor named the asked place.
        const TPopupTrace t = PopupTraceSince(mark);
        ASSERT_TRUE(t.FirstAnchor && t.LastConfigure);
        const QRect controlInParent = controlRect.translated(*t.FirstAnchor - asked.topLeft());
        // The pop-up is its window's top part.
        const QRect configured(t.LastConfigure->topLeft(), asked.size());
        EXPECT_EQ(t.LastConfigure->width(), asked.width());
        EXPECT_LE(configured.bottom(), controlInParent.top() - 1)
            << "the compositor last placed the pop-up at " << Text(configured).toStdString()
            << " of its parent window, its control stands at " << Text(controlInParent).toStdString()
            << " (the pop-up was asked for at " << Text(asked.translated(*t.FirstAnchor - asked.topLeft())).toStdString()
            << ")";

        // The window reaches below the pop-up (see-through, over the control
        // now), and only the pop-up takes input: the control takes the mouse.
        EXPECT_GT(t.LastConfigure->height(), asked.height());
        EXPECT_TRUE(InputRegionsSince(mark).contains(QRegion(QRect(QPoint(0, 0), asked.size()))))
            << "the pop-up's window takes input outside the pop-up";

        // The output's side.
        const QImage picture = Painted(popup);
        std::optional<QPoint> at;
        PumpUntil([&] { return (at = FindIn(ScreenPicture(), picture)).has_value(); }, 4000);
        ScreenReadBack::Keep(ScreenPicture(), QStringLiteral("wayland-mutter"),
                             QStringLiteral("beside-") +
                                 QString::fromLatin1(c.Name).remove(QLatin1Char('\'')).replace(QLatin1Char(' '), QLatin1Char('-')));
        const QRect controlShown = b.OnOutput(controlRect);
        EXPECT_TRUE(at) << "the pop-up does not show whole on the output";
        if (at) {
            const QRect shown(*at, picture.size());
            EXPECT_TRUE(output.contains(shown)) << "shown at " << Text(shown).toStdString() << ", past the output's edge";
            EXPECT_LE(shown.bottom(), controlShown.top() - 1)
                << "shown at " << Text(shown).toStdString() << ", its control at " << Text(controlShown).toStdString();
        }
        c.Close(b);
        Pump(300);
    }

    // A click on the edit, which shows through the strip of its drop-down
    // above it, reaches the edit's form: the drop-down closes, as a press
    // away from it does.
    b.Calc->SetFocus();
    b.Calc->ShowDropDown();
    ASSERT_TRUE(b.Calc->DroppedDown());
    Pump(800);
    // mutter hands no pointer motion to a window that appeared under the
    // pointer: it comes from off the output.
    MoveMouseTo(QPoint(OutputSize().width() + 100, 100));
    Pump(200);
    const QRect edit = b.OnOutput(ScreenRect(b.Calc));
    ClickAt(QPoint(edit.left() + 40, edit.center().y()));
    Pump(500);
    EXPECT_FALSE(b.Calc->DroppedDown()) << "the click on the edit under the strip did not reach the edit's form";
    b.Calc->HideDropDown(true);
}

} // namespace
