#include "TestKit.h"

#include "platform/controls/StdCtrls.h"

#include <string>
#include <vector>

// Radio buttons that share a parent are one group. Tab enters a group at one
// radio only: the checked one, or the first one in tab order while none is
// checked (or the checked one cannot take the focus); the arrows then move
// within the group, checking the radio they reach.
//
// The form, in tab order: Before, R1, E1 (an edit-like probe), R2, R3, the
// container P with the group S1, S2, and After.
class RadioGroupTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        NewForm();
        Before = new TProbe(Form, Form, "Before", &Log);
        R[0] = Radio(Form, "R1");
        E1 = new TProbe(Form, Form, "E1", &Log, DLGC_WANTCHARS | DLGC_WANTARROWS);
        R[1] = Radio(Form, "R2");
        R[2] = Radio(Form, "R3");
        P = new TProbe(Form, Form, "P", &Log);
        P->SetTabStop(false);
        S[0] = Radio(P, "S1");
        S[1] = Radio(P, "S2");
        After = new TProbe(Form, Form, "After", &Log);
        Form->Show();
        Before->SetFocus();
    }
    TRadioButton* Radio(TWinControl* parent, const char* name) {
        auto* r = new TRadioButton(Form);
        r->SetName(name);
        r->SetParent(parent);
        return r;
    }
    // The names of the controls Tab (or Shift+Tab) focuses in turn, from the
    // focused one until Before has the focus again (at most 12 steps).
    QString TabWalk(bool backward) {
        QStringList seen;
        for (int i = 0; i < 12; ++i) {
            Input::KeyStroke(VK_TAB, backward ? ssShift : TShiftState(0));
            TWinControl* f = Form->ActiveControl();
            seen << (f ? f->Name() : QStringLiteral("none"));
            if (f == Before) break;
        }
        return seen.join(' ');
    }
    std::string Focused() const {
        TWinControl* f = Form->ActiveControl();
        return (f && f->Focused() ? f->Name() : QStringLiteral("none")).toStdString();
    }
    std::string Checked() const {
        QStringList on;
        for (TRadioButton* r : {R[0], R[1], R[2]})
            if (r->Checked()) on << r->Name();
        return (on.isEmpty() ? QStringLiteral("none") : on.join(' ')).toStdString();
    }
    TProbe *Before, *E1, *P, *After;
    TRadioButton* R[3];
    TRadioButton* S[2];
};

TEST_F(RadioGroupTest, TabStopsAtTheCheckedRadioOrTheFirstOne) {
    const struct {
        const char* Name;
        int Checked;                // index in R, -1 for none
        std::vector<int> Disabled;  // indexes in R
        const char* Forward;
        const char* Backward;
    } cases[] = {
        {"none checked", -1, {}, "R1 E1 S1 After Before", "After S1 E1 R1 Before"},
        {"the last checked", 2, {}, "E1 R3 S1 After Before", "After S1 R3 E1 Before"},
        {"the middle checked", 1, {}, "E1 R2 S1 After Before", "After S1 R2 E1 Before"},
        {"none checked, the first disabled", -1, {0}, "E1 R2 S1 After Before", "After S1 R2 E1 Before"},
        {"the checked one disabled", 1, {1}, "R1 E1 S1 After Before", "After S1 E1 R1 Before"},
        {"every radio disabled", -1, {0, 1, 2}, "E1 S1 After Before", "After S1 E1 Before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (TRadioButton* r : R) {
            r->SetChecked(false);
            r->SetEnabled(true);
        }
        if (c.Checked >= 0) R[c.Checked]->SetChecked(true);
        for (int d : c.Disabled) R[d]->SetEnabled(false);
        Before->SetFocus();
        EXPECT_EQ(TabWalk(false).toStdString(), c.Forward);
        EXPECT_EQ(TabWalk(true).toStdString(), c.Backward);
    }
    // Tab by itself checks nothing.
    for (TRadioButton* r : R) r->SetEnabled(true);
    R[1]->SetChecked(false);
    Before->SetFocus();
    Input::KeyStroke(VK_TAB);
    EXPECT_EQ(Focused(), "R1");
    EXPECT_EQ(Checked(), "none");
}

TEST_F(RadioGroupTest, ArrowsMoveWithinTheGroupAndCheckTheRadioReached) {
    Before->SetFocus();
    Input::KeyStroke(VK_TAB);
    ASSERT_EQ(Focused(), "R1");
    // The edit between R1 and R2 is no member of the group.
    const struct {
        unsigned Key;
        const char* Focus;
        const char* Checked;
    } steps[] = {
        {VK_DOWN, "R2", "R2"},  {VK_RIGHT, "R3", "R3"}, {VK_DOWN, "R1", "R1"},  // wraps to the first
        {VK_UP, "R3", "R3"},    {VK_LEFT, "R2", "R2"},  {VK_UP, "R1", "R1"},
    };
    for (const auto& s : steps) {
        Input::KeyStroke(s.Key);
        EXPECT_EQ(Focused(), s.Focus) << "after key " << s.Key;
        EXPECT_EQ(Checked(), s.Checked) << "after key " << s.Key;
    }
    EXPECT_FALSE(S[0]->Checked() || S[1]->Checked()) << "another parent's radios are another group";
    // A disabled radio is passed over.
    R[1]->SetEnabled(false);
    Input::KeyStroke(VK_DOWN);
    EXPECT_EQ(Focused(), "R3");
    EXPECT_EQ(Checked(), "R3");
    // Tab leaves the group at once, Shift+Tab comes back to the checked one.
    Input::KeyStroke(VK_TAB);
    EXPECT_EQ(Focused(), "S1");
    Input::KeyStroke(VK_TAB, ssShift);
    EXPECT_EQ(Focused(), "R3");
    // A group of one radio keeps the focus on the arrows.
    S[1]->SetEnabled(false);
    S[0]->SetFocus();
    Input::KeyStroke(VK_DOWN);
    EXPECT_EQ(Focused(), "S1");
}
