/*
 * Drives the application's hint machinery with simulated mouse, keys and clock, and checks the
 * single hint window the application reports. The usual path is a pointer move onto a probe, the
 * pause run out with AdvanceTime, then a look at the window's state. A control joins in through
 * messages: tests replace its WindowProc to edit the hint record, veto the hint, choose the window
 * class or shorten the pause. The order matters, since a hint is tied to entering a control, so
 * tests that need a second one first move the pointer elsewhere.
 */
#include "TestKit.h"

#include "platform/controls/PopupPlacement.h"

class HintsTest : public ControlsTest {
protected:
    // The form has no border and sits at the screen origin, so client and screen coordinates
    // agree: point (5, 5) of A is (15, 15) on the screen. B gets no hint and serves as the neutral
    // place to move the pointer to.
    void SetUp() override {
        ControlsTest::SetUp();
        NewForm();
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(0, 0, 300, 200);
        A = new TProbe(Form, Form, "A", &Log);
        A->SetBounds(10, 10, 80, 20);
        // The part before the bar is what the hint window shows; the tests expect "Saves the
        // table" alone.
        A->SetHint("Saves the table|Writes the file");
        A->SetShowHint(true);
        B = new TProbe(Form, Form, "B", &Log);
        B->SetBounds(100, 10, 80, 20);
        Form->Show();
    }
    // Asked afresh on each call, because a control may have the window replaced by one of another
    // class.
    THintWindow* Hint() { return Application()->HintWindow(); }
    // The window may not exist before a first hint, hence the null test ahead of Active().
    bool HintShowing() { return Hint() && Hint()->Active(); }
    TProbe *A, *B;
};

TEST_F(HintsTest, HintShowsAfterThePauseAndHidesAfterTheHidePause) {
    Input::MouseMove(A, 5, 5);
    // Stops one tick short of the pause, so the next single tick pins the exact moment of showing.
    AdvanceTime(Application()->HintPause - 1);
    EXPECT_FALSE(HintShowing());
    AdvanceTime(1);
    ASSERT_TRUE(HintShowing());
    EXPECT_EQ(Hint()->Caption(), "Saves the table");
    // Below the cursor, sized by the text.
    const TPoint cursor = A->ClientToScreen(Point(5, 5));
    EXPECT_EQ(Hint()->Left(), cursor.X);
    EXPECT_GT(Hint()->Top(), cursor.Y);
    TRect expect = Hint()->CalcHintRect(ScreenSize().cx, "Saves the table", nullptr);
    EXPECT_EQ(Hint()->Width(), expect.Width());
    EXPECT_EQ(Hint()->Height(), expect.Height());
    // It knows the pointer it opens under, and would reach below itself by
    // a see-through strip from there on Wayland (a compositor's flip then
    // puts it above the pointer).
    EXPECT_EQ(PopupAnchorOf(Hint()), Rect(cursor.X, cursor.Y, cursor.X + 1, Hint()->Top()));
    // The strip covers the gap and one unit more. With the cursor at y 15 and a hint top of, say,
    // 35, it is 35 + 1 - 15 = 21.
    EXPECT_EQ(PopupFlipStrip(PopupAnchorOf(Hint()), Hint()->BoundsRect()), Hint()->Top() + 1 - cursor.Y);
    AdvanceTime(Application()->HintHidePause);
    EXPECT_FALSE(HintShowing());
}

TEST_F(HintsTest, CalcHintRectAddsTheMarginsToTheMeasuredText) {
    THintWindow w(nullptr);
    TRect text(0, 0, 400, 0);
    // The expected size has to be measured in the window's own font, or the comparison below would
    // mix two fonts.
    w.Canvas()->Font().Assign(*w.Font());
    w.Canvas()->DrawText("Some hint", text, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    const TRect r = w.CalcHintRect(400, "Some hint", nullptr);
    // The margins add 6 to the width and 2 to the height, so text measured as 50 by 13 gives a 56
    // by 15 rectangle.
    EXPECT_EQ(r, Rect(0, 0, text.Right + 6, text.Bottom + 2));
    // A long hint wraps inside the maximum width.
    const TRect narrow = w.CalcHintRect(60, "one two three four five six", nullptr);
    // The maximum limits the text and not the window: the margin comes on top, so 66 is still
    // allowed.
    EXPECT_LE(narrow.Width(), 60 + 6);
    EXPECT_GT(narrow.Height(), r.Height());
}

TEST_F(HintsTest, TheControlMayChangeOrCancelItsHint) {
    THintInfo seen;
    bool cancel = false;
    // The old procedure is captured by value before the assignment replaces it. Captured by
    // reference, original would be this very lambda and the call below would recurse without end.
    A->WindowProc = [&, original = A->WindowProc](TMessage& m) {
        if (m.Msg == CM_HINTSHOW) {
            auto* info = reinterpret_cast<THintInfo*>(m.LParam);
            // Copied before the edits below, so the test can check the values the application
            // proposed.
            seen = *info;
            info->HintStr = "Row 4";
            info->HintColor = clYellow;
            // A non-zero result vetoes the hint. The flag is captured by reference, so the same
            // hook serves both halves of the test.
            m.Result = cancel ? 1 : 0;
            return;
        }
        original(m);
    };
    Input::MouseMove(A, 7, 3);
    AdvanceTime(Application()->HintPause);
    EXPECT_EQ(seen.HintControl, A);
    EXPECT_EQ(seen.HintStr, "Saves the table");
    EXPECT_EQ(seen.CursorPos, Point(7, 3));
    EXPECT_EQ(seen.CursorRect, A->ClientRect());
    EXPECT_EQ(seen.HintColor, clInfoBk);
    EXPECT_EQ(seen.HideTimeout, Application()->HintHidePause);
    ASSERT_TRUE(HintShowing());
    EXPECT_EQ(Hint()->Caption(), "Row 4");
    EXPECT_EQ(Hint()->Color(), clYellow);

    cancel = true;
    // A still counts as the hinted control here; only by leaving and entering it again does a new
    // CM_HINTSHOW come.
    Input::MouseMove(B, 1, 1);
    Input::MouseMove(A, 1, 1);
    AdvanceTime(Application()->HintPause);
    EXPECT_FALSE(HintShowing());
}

TEST_F(HintsTest, LeavingTheControlOrPressingAKeyCancelsTheHint) {
    Input::MouseMove(A, 5, 5);
    AdvanceTime(Application()->HintPause);
    ASSERT_TRUE(HintShowing());
    Input::MouseMove(B, 5, 5);  // B shows no hint
    EXPECT_FALSE(HintShowing());
    EXPECT_EQ(Application()->HintControl(), nullptr);
    Input::MouseMove(A, 5, 5);
    AdvanceTime(Application()->HintPause);
    ASSERT_TRUE(HintShowing());
    Input::KeyStroke('X');
    EXPECT_FALSE(HintShowing());
}

TEST_F(HintsTest, ChildrenTakeTheirParentsShowHint) {
    auto* panel = new TProbe(Form, Form, "P", nullptr);
    panel->SetBounds(0, 100, 200, 50);
    panel->SetHint("Panel");
    panel->SetShowHint(true);
    auto* child = new TProbe(Form, panel, "C", nullptr);
    EXPECT_TRUE(child->ShowHint()) << "ParentShowHint is on by default";
    panel->SetShowHint(false);
    EXPECT_FALSE(child->ShowHint());
    child->SetShowHint(true);
    // The panel is already false, so it goes to true and back to make a real change that a
    // following child would pick up.
    panel->SetShowHint(true);
    panel->SetShowHint(false);
    EXPECT_TRUE(child->ShowHint()) << "its own value no longer follows";
}

// A control may ask for its own kind of hint window through CM_HINTSHOW.
class TWideHint : public THintWindow {
public:
    explicit TWideHint(TComponent* owner) : THintWindow(owner) {}
    // Ignores the maximum width and the text, so a 200 by 40 window proves that this override did
    // the sizing.
    TRect CalcHintRect(int, const QString&, void* data) override {
        CalcData = data;
        return Rect(0, 0, 200, 40);
    }
    void ActivateHint(TRect r, const QString& hint) override {
        ++Activations;
        THintWindow::ActivateHint(r, hint);
    }
    void* CalcData = nullptr;
    int Activations = 0;
};

TEST_F(HintsTest, AControlMayChooseTheHintWindowClass) {
    A->WindowProc = [&, original = A->WindowProc](TMessage& m) {
        if (m.Msg == CM_HINTSHOW) {
            auto* info = reinterpret_cast<THintInfo*>(m.LParam);
            // A factory and not an object: the application calls it with the owner when it needs
            // the window.
            info->HintWindowClass = [](TComponent* o) { return new TWideHint(o); };
            // Only the address matters; it comes back as the data argument of CalcHintRect.
            info->HintData = &Log;
            return;
        }
        original(m);
    };
    Input::MouseMove(A, 5, 5);
    AdvanceTime(Application()->HintPause);
    ASSERT_TRUE(HintShowing());
    auto* wide = dynamic_cast<TWideHint*>(Hint());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->CalcData, &Log) << "the control's data reach the window";
    EXPECT_EQ(wide->Activations, 1) << "an overridden ActivateHint is the one that runs";
    EXPECT_EQ(Hint()->Width(), 200);
    EXPECT_EQ(Hint()->Height(), 40);
}

TEST_F(HintsTest, TheControlMayShortenThePause) {
    A->WindowProc = [&, original = A->WindowProc](TMessage& m) {
        // LParam points to an int preloaded with the default pause, and what the control leaves
        // there is the pause used.
        if (m.Msg == CM_HINTSHOWPAUSE) {
            EXPECT_EQ(*reinterpret_cast<int*>(m.LParam), Application()->HintPause);
            *reinterpret_cast<int*>(m.LParam) = 0;
            return;
        }
        original(m);
    };
    Input::MouseMove(A, 5, 5);
    // No AdvanceTime before this: with a pause of 0 the hint shows within the mouse move itself.
    EXPECT_TRUE(HintShowing()) << "no pause at all";
}

TEST_F(HintsTest, AHintIsAPopupThatTakesNoFocusAndIsFoundUnderThePoint) {
    Form->SetFocus();
    // The focus is put on B, away from the hinted control, so that a hint taking it would be
    // noticed.
    B->SetFocus();
    ASSERT_TRUE(B->Focused());
    TCustomForm* active = Screen()->ActiveForm();
    Input::MouseMove(A, 5, 5);
    AdvanceTime(Application()->HintPause);
    ASSERT_TRUE(HintShowing());
    // Shown without activation: the focus and the active form stay.
    EXPECT_TRUE(B->Focused());
    EXPECT_EQ(Screen()->ActiveForm(), active);
    // A frameless pop-up kept above the forms, out of the task bar.
    const TCreateParams& p = Hint()->Params();
    EXPECT_TRUE(p.Style & WS_POPUP);
    EXPECT_FALSE(p.Style & WS_CAPTION);
    EXPECT_TRUE(p.ExStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(p.ExStyle & WS_EX_TOPMOST);
    // The window under a point of the hint is the hint; once it hides,
    // what lies below.
    const TRect r = Hint()->ScreenRect();
    const TPoint inside(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    EXPECT_EQ(WindowFromPoint(inside), Hint());
    Hint()->ReleaseHandle();
    EXPECT_NE(WindowFromPoint(inside), Hint());
}

// A form that goes (hidden; minimised or left by the keyboard, which close
// its pop-ups) takes its controls' hints with it: the one showing, and the
// one whose pause is still running, which must not show later over a form
// nobody sees. A form that stays keeps its hint.
TEST_F(HintsTest, AFormThatGoesTakesItsHintWithIt) {
    // It has no owner, so the test deletes it at the end. It starts at x 400, clear of the main
    // form, which ends at 300.
    auto* other = NewObject<TForm>(nullptr);
    other->SetBounds(400, 0, 200, 100);
    other->Show();
    const struct {
        const char* Name;
        TCustomForm* Gone;
        bool Hidden;  // else its pop-ups closed
        bool Showing; // else its pause running
    } cases[] = {
        {"hidden, the hint showing", Form, true, true},
        {"hidden, the hint's pause running", Form, true, false},
        {"its pop-ups closed, the hint showing", Form, false, true},
        {"its pop-ups closed, the hint's pause running", Form, false, false},
        {"another form's pop-ups closed", other, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one form, and one that hid it must not leave the next without a visible
        // control.
        if (!Form->Showing()) Form->Show();
        Input::MouseMove(B, 5, 5);
        Input::MouseMove(A, 5, 5);
        if (c.Showing) {
            AdvanceTime(Application()->HintPause);
            ASSERT_TRUE(HintShowing());
        }
        if (c.Hidden) c.Gone->Hide();
        else CancelPopupsOf(c.Gone);
        // Only the last case closes the pop-ups of a form that does not hold A, so only there may
        // the hint survive.
        const bool stays = c.Gone != Form;
        EXPECT_EQ(HintShowing(), stays && c.Showing) << "as its form went";
        // A second full pause gives a timer that outlived its form the chance to fire; without it
        // the "pause running" cases would prove little.
        AdvanceTime(Application()->HintPause);
        EXPECT_EQ(HintShowing(), stays) << "after its form went";
        // Clears the hint that stayed, so no case starts with one left over.
        Application()->CancelHint();
    }
    delete other;
}
