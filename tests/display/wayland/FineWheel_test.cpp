// A touchpad or a high-resolution wheel on Wayland: the toolkit hands its
// turns on as wheel events of a part of a notch, in gesture phases, or of
// pixels only (a finger's scroll on some compositors). Sent to the form's
// toolkit window over a focused closed combo and over the grid's in-cell
// combo (its list closed and open), they step one item a whole notch.
#include "display/FineWheelSteps.h"
#include "display/wayland/WaylandKit.h"

#include "gridpack/stringgrid/ExCGrid.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Input.h"
#include "platform/controls/StdCtrls.h"
#include "support/NatoItems.h"

#include <QApplication>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace WaylandKit;

namespace {

using namespace WheelTurns;

// The last number is the items the combo should move, positive for a turn down. Qt counts 120
// angle units to a notch: eight turns of -15 make -120, so one item, while seven make -105, short
// of a notch, so none. The last case has no angle at all, only five turns of 4 pixels up, 20 in
// all, which should move two items back.
const TCase kTurns[] = {
    {"eight angles of 15", std::vector<TTurn>(8, TTurn{-15, 0, Qt::NoScrollPhase}), 1},
    {"a gesture of eight angles of 15", Gesture(Angles(8, -15, Qt::ScrollUpdate)), 1},
    {"a gesture of seven angles of 15", Gesture(Angles(7, -15, Qt::ScrollUpdate)), 0},
    {"a gesture of four pixels, back up, five times", Gesture(std::vector<TTurn>(5, TTurn{0, 4, Qt::ScrollUpdate})), -2},
};

// Holds the form each test builds, so that it is torn down even when an ASSERT ends the test
// early.
class TheWheelOnWayland : public TWaylandClientTest {
protected:
    // Runs after a failed test too, so Form may still be null here. The pump comes after the
    // delete, to let the event loop handle the window's going before the next test.
    void TearDown() override
    {
        if (Form) {
            Form->Hide();
            delete Form;
        }
        Pump(100);
    }
    // The toolkit's events at `local` (the form's client coordinates) sent
    // to the form's toolkit window.
    static void Send(TCustomForm* form, QPointF local, const std::vector<TTurn>& turns)
    {
        // The turns go straight to the host widget and the pointer is not moved, so `local` alone
        // tells which control they are over. A failed ASSERT here leaves only Send, not the test
        // that called it.
        QWidget* w = form->HostWidget();
        ASSERT_TRUE(w);
        for (const TTurn& t : turns) {
            QWheelEvent e(local, w->mapToGlobal(local), QPoint(0, t.Pixels), QPoint(0, t.Angle), Qt::NoButton,
                          Qt::NoModifier, t.Phase, false);
            // sendEvent delivers at once and takes no ownership, so the event can live on the
            // stack. The event loop is pumped only after the last turn.
            QApplication::sendEvent(w, &e);
        }
        Pump(50);
    }
    // In the coordinates of the control's parent, so it fits Send only for a control placed
    // directly on the form. Bounds of (20, 20, 150, 21) give (95, 30).
    static QPointF Middle(TControl* c)
    {
        return QPointF(c->Left() + c->Width() / 2, c->Top() + c->Height() / 2);
    }
    TForm* Form = nullptr;
};

} // namespace

TEST_F(TheWheelOnWayland, AFocusedClosedComboStepsAnItemAWholeNotch)
{
    Form = new TForm(nullptr);
    Form->AfterConstruction();
    Form->SetCaption(QStringLiteral("Fine wheel"));
    Form->SetBounds(200, 150, 360, 200);
    auto* combo = NewObject<TComboBox>(Form);
    combo->SetParent(Form);
    combo->SetBounds(20, 20, 150, 21);
    combo->SetStyle(csDropDownList);
    for (const QString& s : NatoItems())
        combo->Items()->Add(s);
    Form->Show();
    // HostWidget() is tested first, as it may still be null while the window is being made.
    ASSERT_TRUE(PumpUntil([&] { return Form->HostWidget() && Form->HostWidget()->isVisible(); }));
    Pump(300);
    combo->SetFocus();
    ASSERT_TRUE(combo->Focused());
    ClosedComboSteps(combo, kTurns, [&](const std::vector<TTurn>& turns) { Send(Form, Middle(combo), turns); });
}

TEST_F(TheWheelOnWayland, TheGridsInCellComboStepsAnItemAWholeNotchItsListClosedOrOpen)
{
    Form = new TForm(nullptr);
    Form->AfterConstruction();
    Form->SetCaption(QStringLiteral("Fine wheel grid"));
    Form->SetBounds(200, 150, 560, 360);
    auto* grid = NewObject<TExColumnGrid>(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 0, 500, 300);
    NatoComboColumn(grid);
    Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return Form->HostWidget() && Form->HostWidget()->isVisible(); }));
    Pump(300);
    grid->SetFocus();
    // The cell (2, 1) is the one whose rectangle the closed-list turns are aimed at below.
    grid->SetCol(2);
    grid->SetRow(1);
    Input::KeyStroke(VK_F2);
    Pump(100);
    TGridCombo* combo = grid->Combobox();
    ASSERT_TRUE(combo && combo->Visible() && grid->EditMode) << "the cell's combo did not open";
    InCellComboSteps(combo, kTurns,
                     {.ListShown = [&] {
                          return PumpUntil([&] { return combo->ListWindow() && combo->ListWindow()->HostWidget() &&
                                                        combo->ListWindow()->HostWidget()->isVisible(); });
                      },
                      .Send = [&](bool open, const std::vector<TTurn>& turns) {
                          // An open list has a toolkit window of its own, so its turns are sent
                          // there, in that window's client coordinates.
                          if (open) {
                              TComboListWindow* list = combo->ListWindow();
                              Send(list, QPointF(list->ClientWidth() / 2, list->ClientHeight() / 2), turns);
                          } else {
                              // CellRect is in the grid's coordinates; they serve as the form's
                              // only because the grid stands at (0, 0).
                              const TRect r = grid->CellRect(2, 1);
                              Send(Form, QPointF((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), turns);
                          }
                      },
                      .AfterCase = [] { Pump(100); }});
    Input::KeyStroke(VK_ESCAPE);
}
