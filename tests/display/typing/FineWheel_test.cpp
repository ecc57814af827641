// A touchpad or a high-resolution wheel on the X server: the toolkit hands
// its turns on as wheel events of a part of a notch (angles of 15 or 40, in
// a touchpad's gesture phases or without), or of pixels only. Sent to the
// form's toolkit window over a focused closed combo and over the grid's
// in-cell combo, they step one item a whole notch, read back from the
// controls.
#include "display/typing/TypingKit.h"

#include "gridpack/stringgrid/ExCGrid.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/StdCtrls.h"
#include "support/NatoItems.h"

#include <QApplication>
#include <QWheelEvent>

namespace {

struct TWheelStep {
    int Angle, Pixels;
    Qt::ScrollPhase Phase;
};

std::vector<TWheelStep> Angles(int n, int angle, Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    return std::vector<TWheelStep>(size_t(n), TWheelStep{angle, 0, phase});
}

std::vector<TWheelStep> Gesture(const std::vector<TWheelStep>& steps)
{
    std::vector<TWheelStep> all{{0, 0, Qt::ScrollBegin}};
    all.insert(all.end(), steps.begin(), steps.end());
    all.push_back({0, 0, Qt::ScrollEnd});
    return all;
}

struct TWheelCase {
    const char* Name;
    std::vector<TWheelStep> Steps;
    int Moved; // items, towards the end of the list
};

const TWheelCase kCases[] = {
    {"eight angles of 15", Angles(8, -15), 1},
    {"three angles of 40", Angles(3, -40), 1},
    {"a touchpad gesture of eight angles of 15", Gesture(Angles(8, -15, Qt::ScrollUpdate)), 1},
    {"a touchpad gesture of seven angles of 15", Gesture(Angles(7, -15, Qt::ScrollUpdate)), 0},
    {"a touchpad gesture back up of sixteen angles of 15", Gesture(Angles(16, 15, Qt::ScrollUpdate)), -2},
    {"ten pixels only", {{0, -10, Qt::NoScrollPhase}}, 1},
    {"two of five pixels only, in a gesture", Gesture({{0, -5, Qt::ScrollUpdate}, {0, -5, Qt::ScrollUpdate}}), 1},
};

class FineWheel : public TypingTest {
protected:
    // The toolkit's wheel event at the middle of c, sent to its form's
    // toolkit window as the toolkit hands on the device's turns.
    void SendTurns(TCustomForm* form, TControl* c, const std::vector<TWheelStep>& steps)
    {
        QWidget* w = ScreenReadBack::Shown(form);
        ASSERT_TRUE(w);
        const TPoint s = c->ClientToScreen(Point(c->Width() / 2, c->Height() / 2));
        const QPointF global(s.X, s.Y);
        const QPointF local = w->mapFromGlobal(global.toPoint());
        for (const TWheelStep& step : steps) {
            QWheelEvent e(local, global, QPoint(0, step.Pixels), QPoint(0, step.Angle), Qt::NoButton,
                          Qt::NoModifier, step.Phase, false);
            QApplication::sendEvent(w, &e);
        }
        Pump(50);
    }
};

} // namespace

TEST_F(FineWheel, AFocusedClosedComboStepsAnItemAWholeNotch)
{
    TForm* form = NewForm(360, 200);
    auto* combo = Put<TComboBox>(form, 20, 20, 150, 21);
    combo->SetStyle(csDropDownList);
    for (const QString& s : NatoItems())
        combo->Items()->Add(s);
    ShowForm(form);
    combo->SetFocus();
    Pump(100);
    ASSERT_TRUE(combo->Focused());
    ASSERT_FALSE(combo->DroppedDown());
    for (const TWheelCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        combo->SetItemIndex(10);
        SendTurns(form, combo, c.Steps);
        EXPECT_EQ(combo->ItemIndex(), 10 + c.Moved);
        EXPECT_FALSE(combo->DroppedDown());
    }
}

TEST_F(FineWheel, TheGridsInCellComboStepsAnItemAWholeNotchItsListClosedOrOpen)
{
    TForm* form = NewForm(560, 360);
    auto* grid = Put<TExColumnGrid>(form, 0, 0, 500, 300);
    TGridColumnItem* col = grid->Columns()->Items(2);
    col->SetEditor(edComboList);
    for (const QString& s : NatoItems())
        col->ComboItems()->Add(s);
    for (int r = 1; r < grid->RowCount(); ++r)
        grid->SetCells(2, r, NatoItems()[10]);
    ShowForm(form);
    ClickCell(grid, 2, 1);
    Tap(XK_F2);
    TGridCombo* combo = grid->Combobox();
    ASSERT_TRUE(combo && combo->Visible() && grid->EditMode) << "the cell's combo did not open";
    for (bool open : {false, true}) {
        for (const TWheelCase& c : kCases) {
            SCOPED_TRACE(std::string(c.Name) + (open ? ", list open" : ", list closed"));
            combo->SetItemIndex(10);
            if (open) {
                combo->SetDroppedDown(true);
                Pump(100);
                ASSERT_TRUE(combo->DroppedDown());
            }
            // Over the list's own window when it is open, else over the combo.
            if (open)
                SendTurns(combo->ListWindow(), combo->ListWindow(), c.Steps);
            else
                SendTurns(form, combo, c.Steps);
            EXPECT_EQ(combo->ItemIndex(), 10 + c.Moved);
            if (open)
                combo->SetDroppedDown(false);
        }
    }
    Tap(XK_Escape);
}
