// The painting model: damage regions, the non-client area, window canvases
// and the loop's wake-ups.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Input.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdCtrls.h"
#include "support/ToolkitTest.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// A windowed control that fills its client area with one colour and notes
// the clip rectangle of every paint.
class TPainted : public TCustomControl {
public:
    TPainted(TWinControl* parent, TColor colour, TRect bounds) : TCustomControl(parent) {
        SetParent(parent);
        SetBoundsRect(bounds);
        FFill = colour;
    }
    // Counts the Paint calls. The fixture zeroes it after the first full render, so a test sees
    // only the paints it causes itself.
    int Paints = 0;
    // The clip of the latest paint only, in the control's own client coordinates.
    TRect LastClip;

protected:
    void Paint() override {
        ++Paints;
        LastClip = Canvas()->ClipRect();
        Canvas()->Brush().SetColor(FFill);
        // Fills the whole client area on every paint and leaves it to the canvas clip to hold the
        // drawing to the damaged part.
        Canvas()->FillRect(ClientRect());
    }

private:
    TColor FFill;
};

// A control with a band of non-client area at its top, as a header would
// take: it logs the non-client messages it gets.
class TBanded : public TCustomControl {
public:
    explicit TBanded(TWinControl* parent) : TCustomControl(parent) {
        SetParent(parent);
        SetBounds(10, 10, 120, 80);
    }
    int NCPaints = 0;
    QList<TMessage> NCMouse;
    // The code WMNCHitTest answers for a point on the band. A test sets it before sending mouse
    // input.
    int BandHit = 0;

protected:
    void WMNCCalcSize(TMessage& M) override {
        // LParam carries a pointer to the window rectangle, which is changed in place. The band
        // comes off first, so the base class works on what is left: a window 80 high keeps 60 for
        // its client area.
        reinterpret_cast<TRect*>(M.LParam)->Top += 20;
        TCustomControl::WMNCCalcSize(M);
    }
    void WMNCHitTest(TMessage& M) override {
        // The base class answers first, and only a border answer above the client area is
        // replaced. Its other answers, such as the one for the client area, stay as they are.
        TCustomControl::WMNCHitTest(M);
        // LParam holds screen coordinates. The client origin lies below the band, so points on the
        // band get a negative Y, from -20 to -1.
        const TPoint p = ScreenToClient(Point(GetXLParam(M.LParam), GetYLParam(M.LParam)));
        if (M.Result == HTBORDER && p.Y < 0) M.Result = BandHit;
    }
    void WMNCPaint(TMessage& M) override {
        ++NCPaints;
        TCanvas c;
        // WParam carries a pointer to the paint target. The canvas attached here counts from the
        // window's corner, not the client's, so the band is rows 0 to 19. It is detached before
        // the base class gets the same message.
        reinterpret_cast<const TPaintTarget*>(M.WParam)->AttachCanvas(c);
        c.Brush().SetColor(clNavy);
        c.FillRect(Rect(0, 0, Width(), 20));
        c.Detach();
        TCustomControl::WMNCPaint(M);
    }
    void WMNCMouse(TMessage& M) override {
        // The copy is taken before the base class handles the message, so the log shows the
        // message as it arrived.
        NCMouse << M;
        TCustomControl::WMNCMouse(M);
    }
    void Paint() override {
        Canvas()->Brush().SetColor(clWhite);
        Canvas()->FillRect(ClientRect());
    }
};

// Drops the alpha byte, so a pixel compares directly with a plain 0xRRGGBB value.
QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

class PaintingTest : public ToolkitTest {
protected:
    // Leaves a form that is fully painted, with nothing pending and both counts at zero. A covers
    // x 10 to 109 and B x 150 to 249, both at y 10 to 59, so damage to one never touches the
    // other.
    void SetUp() override {
        ToolkitTest::SetUp();
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetClientSize(300, 200);
        A = new TPainted(Form, clRed, Rect(10, 10, 110, 60));
        B = new TPainted(Form, clBlue, Rect(150, 10, 250, 60));
        Form->Show();
        Form->RenderClient();
        A->Paints = B->Paints = 0;
    }
    TPainted* A = nullptr;
    TPainted* B = nullptr;
};

}  // namespace

TEST_F(PaintingTest, InvalidatingOneControlPaintsOnlyThatControl) {
    A->Invalidate();
    // The update region is kept in form coordinates: A's rectangle from (10, 10) to (110, 60) is
    // 100 by 50 pixels.
    EXPECT_EQ(Form->UpdateRegion().boundingRect(), QRect(10, 10, 100, 50));
    Form->PaintPending();
    EXPECT_EQ(A->Paints, 1);
    EXPECT_EQ(B->Paints, 0) << "a control that misses the update region is not painted";
    EXPECT_TRUE(Form->UpdateRegion().isEmpty());
    // Nothing pending: nothing painted.
    A->Update();
    EXPECT_EQ(A->Paints, 1);
}

// A control moved without a change of size leaves nothing of itself where
// it stood: the place it left is painted again from what lies below, for a
// windowed control and for a graphic one.
TEST_F(PaintingTest, AControlMovedWithoutAChangeOfSizeLeavesNoPictureWhereItStood) {
    auto* shape = new TShape(Form);
    shape->SetParent(Form);
    shape->Brush()->SetColor(clLime);
    shape->Pen()->SetColor(clLime);
    shape->SetBounds(10, 100, 60, 40);
    // The corner point (295, 195) lies under no control, before or after the moves, so it gives
    // the bare form's colour.
    const QRgb form = At(Form->RenderClient(), 295, 195);
    ASSERT_EQ(At(Form->RenderClient(), 30, 120), QColor(Qt::green).rgb() & 0xFFFFFF);
    struct TCase {
        const char* What;
        TControl* Control;
        // Both points are in form coordinates: Left lies inside the control before the move, At
        // inside it afterwards.
        TPoint Left, At;
    };
    // A goes to (140, 100) and covers rows 100 to 149. The shape goes to (180, 130) and partly
    // lies under it, so its probe at (200, 150) is taken on the first row below A.
    const TCase cases[] = {{"a windowed control", A, Point(20, 30), Point(160, 120)},
                           {"a graphic control", shape, Point(30, 120), Point(200, 150)}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        c.Control->SetBounds(c.At.X - 20, c.At.Y - 20, c.Control->Width(), c.Control->Height());
        // Only what waits to be painted is painted, as the window would.
        Form->PaintPending();
        const QImage img = *Form->Surface();
        EXPECT_EQ(At(img, c.Left.X, c.Left.Y), form) << "the control's picture stays where it stood";
        EXPECT_NE(At(img, c.At.X, c.At.Y), form) << "the control shows where it went";
    }
}

TEST_F(PaintingTest, APartialInvalidationClipsTheCanvasToTheDamagedPart) {
    TRect part = Rect(20, 5, 40, 15);
    InvalidateRect(A, &part, true);
    TRect pending;
    // Asked with false, GetUpdateRect only reports the pending part, in A's client coordinates,
    // and leaves it for UpdateWindow to paint.
    ASSERT_TRUE(GetUpdateRect(A, &pending, false));
    EXPECT_EQ(pending, part);
    UpdateWindow(A);
    EXPECT_EQ(A->Paints, 1);
    EXPECT_EQ(A->LastClip, part) << "ClipRect says which part is painted";
    EXPECT_FALSE(GetUpdateRect(A, &pending, false));

    // A validated area is not painted.
    A->Invalidate();
    // Without a rectangle the whole client area is validated, so Update finds nothing to do and
    // the count stays at 1.
    ValidateRect(A, nullptr);
    A->Update();
    EXPECT_EQ(A->Paints, 1);
}

TEST_F(PaintingTest, PartsOfAChildOutsideItsParentAreNotPainted) {
    auto* panel = new TPainted(Form, clGreen, Rect(0, 100, 100, 150));
    auto* child = new TPainted(panel, clYellow, Rect(80, 10, 180, 30));  // sticks out on the right
    TRect r;
    ASSERT_TRUE(child->VisibleRectInForm(r));
    // In the form the child would reach from x 80 to 180, but the panel ends at 100. The probe at
    // (120, 120) below lies in the part cut off.
    EXPECT_EQ(r, Rect(80, 110, 100, 130));
    const QImage img = Form->RenderClient();
    EXPECT_EQ(At(img, 90, 120), QRgb(0xFFFF00));
    EXPECT_EQ(At(img, 120, 120), At(img, 290, 190)) << "beyond the panel shows the form";
}

TEST_F(PaintingTest, RenderingIsTheSameWhetherPaintedWholeOrInParts) {
    const QImage whole = Form->RenderClient();
    A->Invalidate();
    B->Invalidate();
    Form->PaintPending();
    // The first picture comes from one full render, this one from repainting two controls on the
    // kept surface. Any difference would be a trace left by partial painting.
    EXPECT_EQ(*Form->Surface(), whole);
}

// Texts changed while a dialog is hidden (a language change) must be on the
// screen when it shows again, without anything else forcing a repaint.
TEST_F(PaintingTest, AFormShownAgainShowsWhatChangedWhileItWasHidden) {
    auto* label = new TLabel(Form);
    label->SetParent(Form);
    label->SetBounds(10, 100, 200, 40);
    label->Font()->SetHeight(-24);
    label->SetCaption(QStringLiteral("Begin"));
    Form->PaintPending();
    // A deep copy, which later painting on the surface cannot change.
    const QImage before = Form->Surface()->copy();
    Form->Hide();
    label->SetCaption(QStringLiteral("WWWWWW"));
    B->Hide();
    Form->Show();
    Form->PaintPending();
    // Taken before RenderClient is called below, so it holds what the pending paint alone
    // produced.
    const QImage shown = Form->Surface()->copy();
    EXPECT_NE(shown, before);
    EXPECT_EQ(shown, Form->RenderClient()) << "the surface shown is the form as it now is";
}

TEST_F(PaintingTest, RedrawOffStopsPaintingUntilTurnedOn) {
    A->Perform(WM_SETREDRAW, 0);
    A->Invalidate();
    A->Update();
    EXPECT_EQ(A->Paints, 0);
    A->Perform(WM_SETREDRAW, 1);
    // One paint follows in all: the request made while redraw was off is not made up for with a
    // second one.
    A->Repaint();
    EXPECT_EQ(A->Paints, 1);
}

TEST_F(PaintingTest, ANonClientBandTakesRoomAndGetsItsOwnMessages) {
    auto* c = new TBanded(Form);
    c->BandHit = HTCAPTION;
    EXPECT_EQ(c->ClientHeight(), 60) << "20 pixels shorter than the window";
    EXPECT_EQ(c->ClientWidth(), 120);
    // The rectangle is used as four widths, not as a place: left, top, right and bottom room taken
    // from the window.
    EXPECT_EQ(c->NCInsets(), Rect(0, 20, 0, 0));
    // The control's top at 10 plus the band's 20.
    EXPECT_EQ(c->ClientOrigin().Y - Form->ClientOrigin().Y, 30);

    const QImage img = Form->RenderClient();
    EXPECT_GE(c->NCPaints, 1);
    // In form coordinates the band covers rows 10 to 29 and the client area starts at 30, so y 15
    // and y 35 probe one each.
    EXPECT_EQ(At(img, 50, 15), QRgb(0x000080)) << "the band is painted by WM_NCPAINT";
    EXPECT_EQ(At(img, 50, 35), QRgb(0xFFFFFF)) << "the client area by WM_PAINT";

    // A press on the band: WM_NCLBUTTONDOWN with the code WM_NCHITTEST gave.
    Input::MouseDown(c, mbLeft, 30, -10);
    Input::MouseUp(c, mbLeft, 30, -10);
    ASSERT_EQ(c->NCMouse.size(), 2);
    EXPECT_EQ(c->NCMouse[0].Msg, unsigned(WM_NCLBUTTONDOWN));
    EXPECT_EQ(c->NCMouse[0].WParam, WPARAM(HTCAPTION));
    // Non-client mouse messages carry screen coordinates, so the client point of the press is
    // converted before comparing.
    const TPoint screen = c->ClientToScreen(Point(30, -10));
    EXPECT_EQ(GetXLParam(c->NCMouse[0].LParam), screen.X);
    EXPECT_EQ(GetYLParam(c->NCMouse[0].LParam), screen.Y);
    EXPECT_EQ(c->NCMouse[1].Msg, unsigned(WM_NCLBUTTONUP));
    // The form's hit test on the band finds the control itself.
    EXPECT_EQ(Form->ControlAtPos(Point(40, 15)), c);
}

TEST_F(PaintingTest, ALineXoredTwiceThroughTheWindowCanvasLeavesTheFormAsItWas) {
    const QImage before = Form->RenderClient();
    // XOR with white flips every colour bit, so the second pass restores what the first changed,
    // also where the two lines cross and a pixel flips twice in each pass.
    for (int i = 0; i < 2; ++i) {
        auto dc = GetDC(A);
        TCanvas* c = dc->Canvas();
        c->Pen().SetMode(pmXor);
        c->Pen().SetColor(clWhite);
        c->MoveTo(0, 25);
        c->LineTo(100, 25);
        c->MoveTo(5, 0);
        c->LineTo(95, 49);
        // Checked after the first pass, as a canvas that drew nothing would also leave the form
        // unchanged at the end. The point (20, 25) lies on the level line, away from the crossing.
        if (i == 0) {
            // Drawn at once on the form's surface, where the control lies.
            EXPECT_NE(At(*Form->Surface(), 10 + 20, 10 + 25), At(before, 30, 35));
        }
        ReleaseDC(A, dc);
    }
    EXPECT_EQ(*Form->Surface(), before);
    EXPECT_TRUE(Form->UpdateRegion().isEmpty()) << "a window canvas asks for no repaint";
}

TEST_F(PaintingTest, AWindowCanvasDrawsOnlyWhereTheControlShows) {
    const QImage before = Form->RenderClient();
    {
        auto dc = GetDC(A);
        dc->Canvas()->Brush().SetColor(clLime);
        // Far larger than A on every side: unclipped it would cover the whole form. The probes
        // below are inside A, on the bare form at (5, 5) and inside B at (200, 30).
        dc->Canvas()->FillRect(Rect(-50, -50, 500, 500));
    }
    const QImage after = *Form->Surface();
    EXPECT_EQ(At(after, 50, 30), QRgb(0x00FF00));
    EXPECT_EQ(At(after, 5, 5), At(before, 5, 5));
    EXPECT_EQ(At(after, 200, 30), At(before, 200, 30));
}

// ---------------------------------------------------------------------------
// The loop's wake-ups
// ---------------------------------------------------------------------------

TEST_F(PaintingTest, AnIdleLoopDoesNotWakeAndATimerWakesItWhenDue) {
    // The test sets the tick count itself, so the delays below are exact and do not depend on how
    // fast it runs.
    SetTickCountForTest(100000);
    ASSERT_EQ(ActiveTimerCount(), 0);
    EXPECT_EQ(Application()->NextWakeUpDelay(), -1) << "nothing due: the loop sleeps";
    EXPECT_EQ(Application()->RunIdleFor(2000), 0);

    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    timer.SetInterval(1000);
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    EXPECT_EQ(Application()->NextWakeUpDelay(), 1000);
    // The span includes its end: the timer is due after 1000 and again after 2000, which makes two
    // wake-ups.
    EXPECT_EQ(Application()->RunIdleFor(2000), 2);
    EXPECT_EQ(ticks, 2);
    // The handler refers to a local variable, so the timer is stopped before the test ends. No
    // wake-up is left after that.
    timer.SetEnabled(false);
    EXPECT_EQ(Application()->RunIdleFor(2000), 0);
    SetTickCountForTest(-1);
}

TEST_F(PaintingTest, APostedMessageIsHandledWithoutWaitingForATimer) {
    SetTickCountForTest(5000);
    ASSERT_TRUE(PostMessage(A->Handle(), WM_NULL));
    // Handled in the loop's turn, not through a later wake-up.
    EXPECT_EQ(Application()->RunIdleFor(1000), 0);
    // The empty queue shows that the message was taken. No wake-ups alone would also fit a message
    // left lying.
    EXPECT_EQ(PostedMessageCount(), 0);
    SetTickCountForTest(-1);
}
