// A touchpad or a high-resolution wheel on the X server: the toolkit hands
// its turns on as wheel events of a part of a notch (angles of 15 or 40, in
// a touchpad's gesture phases or without), or of pixels only. Sent to the
// form's toolkit window over a focused closed combo and over the grid's
// in-cell combo, they step one item a whole notch, read back from the
// controls.
#include "display/FineWheelSteps.h"
#include "display/typing/TypingKit.h"

#include "gridpack/stringgrid/ExCGrid.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/StdCtrls.h"
#include "support/NatoItems.h"

#include <QApplication>
#include <QWheelEvent>

namespace {

using namespace WheelTurns;

const TCase kCases[] = {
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
    void SendTurns(TCustomForm* form, TControl* c, const std::vector<TTurn>& steps)
    {
        QWidget* w = ScreenReadBack::Shown(form);
        ASSERT_TRUE(w);
        const TPoint s = c->ClientToScreen(Point(c->Width() / 2, c->Height() / 2));
        const QPointF global(s.X, s.Y);
        const QPointF local = w->mapFromGlobal(global.toPoint());
        for (const TTurn& step : steps) {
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
    ClosedComboSteps(combo, kCases, [&](const std::vector<TTurn>& turns) { SendTurns(form, combo, turns); });
}

TEST_F(FineWheel, TheGridsInCellComboStepsAnItemAWholeNotchItsListClosedOrOpen)
{
    TForm* form = NewForm(560, 360);
    auto* grid = Put<TExColumnGrid>(form, 0, 0, 500, 300);
    NatoComboColumn(grid);
    ShowForm(form);
    ClickCell(grid, 2, 1);
    Tap(XK_F2);
    TGridCombo* combo = grid->Combobox();
    ASSERT_TRUE(combo && combo->Visible() && grid->EditMode) << "the cell's combo did not open";
    InCellComboSteps(combo, kCases,
                     {.ListShown = [&] {
                          Pump(100);
                          return combo->DroppedDown();
                      },
                      // Over the list's own window when it is open, else over the combo.
                      .Send = [&](bool open, const std::vector<TTurn>& turns) {
                          if (open)
                              SendTurns(combo->ListWindow(), combo->ListWindow(), turns);
                          else
                              SendTurns(form, combo, turns);
                      },
                      .AfterCase = {}});
    Tap(XK_Escape);
}
