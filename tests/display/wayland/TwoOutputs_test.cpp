// A held action goes on following the pointer on a form that GNOME's
// compositor moved to another output (two outputs side by side,
// KAL_MUTTER_MONITORS=2, the form sent across by Super+Shift+Right and
// Left): a middle-button pan held on a mapping editor's grid with the
// pointer 40 px below the press scrolls the grid, and a splitter dragged
// 50 px sizes the panel beside it by 50 px. Where the form shows is read
// back from the X server's frame buffer.
#include "display/LoopKit.h"
#include "display/PanningForms.h"
#include "display/wayland/CompositorMoves.h"
#include "display/wayland/CompositorSuites.h"
#include "display/wayland/PointerOnOutput.h"

#include "platform/controls/ExtCtrls.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

using namespace WaylandKit;
using namespace CompositorKit;

namespace {

using namespace PanningForms;
using DisplayKit::PumpFor;

class UnderMutterOnTwoOutputs : public UnderMutter {
protected:
    void SetUp() override
    {
        if (Compositor() != QStringLiteral("mutter") || qEnvironmentVariable("KAL_MUTTER_MONITORS") != QStringLiteral("2"))
            GTEST_SKIP() << "runs under scripts/run-on-mutter with KAL_MUTTER_MONITORS=2";
        UnderMutter::SetUp();
        if (HasFatalFailure())
            return;
        // mutter shows a new window on the output the pointer is on: the
        // first one's bottom-right corner.
        ASSERT_TRUE(PointAt(QPoint(SecondOutput() - 10, OutputWindowSize().height() - 10), "the pointer parked"));
    }
    // The left edge of the second output on the X server.
    static int SecondOutput() { return OutputWindowSize().width() / 2; }

    // Sends the shown form (its client area at `from` on the output) to
    // the other output by mutter's keys (Super+Shift+Right or Left); its
    // client area's place there.
    static std::optional<QPoint> ToTheOtherOutput(TCustomForm* f, QPoint from)
    {
        const bool right = from.x() < SecondOutput();
        if (!PressKeys({right ? QStringLiteral("super+shift+Right") : QStringLiteral("super+shift+Left")},
                       f->HostWidget()))
            return std::nullopt;
        const std::optional<QPoint> to = WaitShown(f, from);
        const bool there = to && (to->x() >= SecondOutput()) == right;
        EXPECT_TRUE(there) << "mutter did not move the form to its " << (right ? "second" : "first")
                           << " output (Super+Shift+" << (right ? "Right" : "Left") << "); it shows at "
                           << (to ? to->x() : -1) << " of an output window " << OutputWindowSize().width()
                           << " wide";
        return there ? to : std::nullopt;
    }
    // The form shown on the first output; its client area's place.
    static std::optional<QPoint> ShownOnTheFirstOutput(TCustomForm* f)
    {
        const std::optional<QPoint> first = WaitShown(f);
        EXPECT_TRUE(first && first->x() < SecondOutput())
            << "the form does not show on the first output (at " << (first ? first->x() : -1) << ")";
        return first && first->x() < SecondOutput() ? first : std::nullopt;
    }
};

// A form of a panel 200 px wide on its left, a splitter beside it, and a
// panel over the rest.
struct TSplitForm {
    std::unique_ptr<TForm> Form;
    TPanel *Left = nullptr, *Rest = nullptr;
    TSplitter* Splitter = nullptr;

    TSplitForm() : Form(std::make_unique<TForm>(nullptr))
    {
        Form->AfterConstruction();
        Form->SetCaption(QStringLiteral("Split"));
        Form->SetBounds(100, 100, 100, 100);
        Form->SetClientWidth(520);
        Form->SetClientHeight(300);
        Left = NewObject<TPanel>(Form.get());
        Left->SetParent(Form.get());
        Left->SetAlign(alLeft);
        Left->SetWidth(200);
        Left->SetColor(clAqua);
        Left->SetCaption(QStringLiteral("Left"));
        Splitter = NewObject<TSplitter>(Form.get());
        Splitter->SetParent(Form.get());
        Splitter->SetAlign(alLeft);
        Splitter->SetLeft(200);
        Splitter->SetWidth(6);
        Rest = NewObject<TPanel>(Form.get());
        Rest->SetParent(Form.get());
        Rest->SetAlign(alClient);
        Rest->SetColor(clYellow);
        Rest->SetCaption(QStringLiteral("Rest"));
    }
    ~TSplitForm()
    {
        if (Form)
            Form->Hide();
    }
};

} // namespace

// The rounds of each case: the form sent to the second output, back to the
// first, and to the second again, the held action made after each move (the
// toolkit may hear of the window's new output only while the button is
// held).
constexpr int kRounds = 3;

// Row 17 of model 9's KNX access editor current, the middle button pressed
// on it and the pointer then 40 px lower, held 1.5 s: the grid scrolls down
// and the panning goes on until the button is pressed again.
TEST_F(UnderMutterOnTwoOutputs, AMiddleButtonPanOnAGridScrollsOnTheOtherOutput)
{
    const TGridCase& c = kGridCases[1];
    TProjectIn project(Folder.path(), c.Model);
    const std::unique_ptr<TFMapEditor> e(c.Make());
    e->Show();
    TExStringGrid* g = e->sga;
    std::optional<QPoint> client = ShownOnTheFirstOutput(e.get());
    ASSERT_TRUE(client);
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        client = ToTheOtherOutput(e.get(), *client);
        ASSERT_TRUE(client);
        StandOnRow(g, c.Row);
        PumpFor(300);
        const int col = std::max(g->FixedCols(), g->LeftCol()), top = g->TopRow();
        const QPoint at = OnOutput(*client, g, CellMiddle(g, col, c.Row));
        const TPoint originBefore = e->ClientOrigin();
        ASSERT_TRUE(PointAt(at, "the middle press"));
        ASSERT_TRUE(RawXDo({QStringLiteral("mousedown"), QStringLiteral("2")}));
        PumpFor(300);
        const bool panning = g->wheelpan;
        QStringList lower;
        for (int dy = 5; dy <= 40; dy += 5)
            lower << MoveStep(at + QPoint(0, dy), "0.02");
        RawXDo(lower);
        PumpFor(1500);
        const int scrolled = g->TopRow();
        const bool stillPanning = g->wheelpan;
        const TPoint originAfter = e->ClientOrigin();
        RawXDo({QStringLiteral("mouseup"), QStringLiteral("2"), QStringLiteral("click"), QStringLiteral("2")});
        PumpFor(300);
        EXPECT_TRUE(panning) << "the press did not start the grid's panning";
        EXPECT_TRUE(stillPanning) << "the panning ended while the button was held";
        EXPECT_GT(scrolled, top) << "the grid did not scroll with the pointer 40 px below the press (top row "
                                 << top << " before, " << scrolled << " after 1.5 s); the form's client area as the "
                                 << "program reckons it started at (" << originBefore.X << ", " << originBefore.Y
                                 << ") at the press, at (" << originAfter.X << ", " << originAfter.Y << ") after";
        EXPECT_FALSE(g->wheelpan) << "the second press did not end the panning";
        // Back at rest for the next round.
        if (g->wheelpan)
            RawXDo({QStringLiteral("click"), QStringLiteral("2")});
        PumpFor(300);
    }
    e->Hide();
    PumpFor(200);
}

// The splitter dragged 50 px to the right (to the left in the round back):
// the panel on its left is 50 px wider (narrower).
TEST_F(UnderMutterOnTwoOutputs, ASplitterFollowsADragOnTheOtherOutput)
{
    TSplitForm form;
    form.Form->Show();
    std::optional<QPoint> client = ShownOnTheFirstOutput(form.Form.get());
    ASSERT_TRUE(client);
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        client = ToTheOtherOutput(form.Form.get(), *client);
        ASSERT_TRUE(client);
        Pump(300);
        const int dx = round % 2 == 1 ? 50 : -50;
        const int before = form.Left->Width();
        const TPoint originBefore = form.Form->ClientOrigin();
        const QPoint from = OnOutput(*client, form.Splitter, Point(form.Splitter->Width() / 2, 150));
        ASSERT_TRUE(DragOnOutput(from, from + QPoint(dx, 0)));
        Pump(300);
        const TPoint originAfter = form.Form->ClientOrigin();
        EXPECT_EQ(form.Left->Width(), before + dx)
            << "the splitter dragged " << dx << " px made the panel " << form.Left->Width() - before
            << " px wider; the form's client area as the program reckons it started at (" << originBefore.X << ", "
            << originBefore.Y << ") before the drag, at (" << originAfter.X << ", " << originAfter.Y << ") after";
        // The form shows where it did.
        client = WaitShown(form.Form.get());
        ASSERT_TRUE(client);
    }
}
