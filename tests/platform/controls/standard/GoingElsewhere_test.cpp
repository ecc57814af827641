// What ends when the window system takes a person elsewhere (CancelPopupsOf):
// a form's window moved or sized from outside ends that form's pop-ups, the
// program losing the activation ends every one; a list ends cancelled.
#include "StdKit.h"

#include "platform/controls/FormHost.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

class GoingElsewhereTest : public StdTest {
protected:
    // A shown pop-up that closes on its deactivation, as lists and calendars do.
    TPopupForm* NewPopup(TComponent* owner) {
        auto* p = NewObject<TPopupForm>(owner);
        p->SetBounds(0, 0, 80, 60);
        p->OnDeactivate = [p](TObject*) { p->Hide(); };
        p->Popup(500, 500);
        return p;
    }
};

TEST_F(GoingElsewhereTest, TheMovedFormsPopupsCloseCancelledAndOnlyThose) {
    struct Case {
        const char* Name;
        int Gone;  // 0: this test's form, 1: the other form, 2: the program's activation
        bool ListOpen, OthersPopupShown, OwnerlessShown;
    };
    const Case cases[] = {
        {"the list's form moved", 0, false, true, false},
        {"another form moved", 1, true, false, false},
        {"the program deactivated", 2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Another form first: it takes the focus as it shows.
        auto* other = NewObject<TForm>(nullptr);
        other->SetBounds(600, 100, 200, 150);
        other->Show();
        auto* combo = Place<TComboBox>(20, 20, 120, 21);
        for (const char* s : {"9600", "19200", "38400"}) combo->Items()->Add(s);
        combo->SetItemIndex(1);
        QStringList events;
        combo->OnChange = [&](TObject*) { events << "change"; };
        combo->OnCloseUp = [&](TObject*) { events << "closeup"; };
        combo->SetFocus();
        combo->SetDroppedDown(true);
        // The highlight moves; closing by going elsewhere must not take it.
        Input::KeyDown(VK_DOWN);
        ASSERT_TRUE(combo->DroppedDown());
        TPopupForm* othersPopup = NewPopup(other);
        TPopupForm* ownerless = NewPopup(nullptr);
        ASSERT_TRUE(combo->DroppedDown());

        CancelPopupsOf(c.Gone == 0 ? Form : c.Gone == 1 ? static_cast<TCustomForm*>(other) : nullptr);

        EXPECT_EQ(combo->DroppedDown(), c.ListOpen);
        EXPECT_EQ(combo->ListWindow()->IsShownOnScreen(), c.ListOpen);
        EXPECT_EQ(GetCaptureControl() == combo, c.ListOpen) << "the open list's combo holds the mouse";
        EXPECT_EQ(othersPopup->IsShownOnScreen(), c.OthersPopupShown);
        EXPECT_EQ(ownerless->IsShownOnScreen(), c.OwnerlessShown) << "a pop-up of no form belongs to every form";
        EXPECT_EQ(combo->ItemIndex(), 1) << "going elsewhere cancels";
        EXPECT_EQ(events, c.ListOpen ? QStringList() : QStringList{"closeup"});

        combo->SetDroppedDown(false);
        delete ownerless;
        delete other;
        delete combo;
    }
}

}  // namespace

namespace {

// A list left open by a caller in a state of its own ends as cancelled all
// the same when the person goes elsewhere: a list in a frameless stay-on-top
// form (a drop-down form) whose owner moves, and a list whose form was
// hidden before the program lost the activation.
TEST_F(GoingElsewhereTest, AListLeftOpenInAPopupOrAHiddenFormEndsCancelled) {
    struct Case {
        const char* Name;
        bool InDropDownForm;  // else on the test's form, which is hidden first
        bool ProgramDeactivated;  // else the test's form moved
    };
    const Case cases[] = {
        {"in a drop-down form, its owner moved", true, false},
        {"in a drop-down form, the program deactivated", true, true},
        {"its form hidden, the program deactivated", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm* holder = Form;
        if (c.InDropDownForm) {
            holder = NewObject<TForm>(Form);
            holder->SetBorderStyle(bsNone);
            holder->SetFormStyle(fsStayOnTop);
            holder->SetBounds(150, 150, 200, 100);
            holder->Show();
        }
        auto* combo = new TComboBox(holder);
        combo->AfterConstruction();
        combo->SetParent(holder);
        combo->SetBounds(10, 10, 120, 21);
        for (const char* s : {"9600", "19200", "38400"}) combo->Items()->Add(s);
        combo->SetItemIndex(1);
        combo->SetFocus();
        combo->SetDroppedDown(true);
        Input::KeyDown(VK_DOWN);
        ASSERT_TRUE(combo->DroppedDown());
        if (!c.InDropDownForm) Form->Hide();

        CancelPopupsOf(c.ProgramDeactivated ? nullptr : Form);

        EXPECT_FALSE(combo->DroppedDown());
        EXPECT_FALSE(combo->ListWindow()->IsShownOnScreen());
        EXPECT_NE(GetCaptureControl(), combo) << "nothing holds the mouse for a closed list";
        EXPECT_EQ(combo->ItemIndex(), 1) << "going elsewhere cancels";
        combo->SetDroppedDown(false);
        if (c.InDropDownForm) delete holder;
        else {
            delete combo;
            Form->Show();
        }
    }
}

}  // namespace

namespace {

// A form that goes from the screen takes what was open over it with it:
// hidden by the program, minimised (its caption's box or the window manager,
// as the toolkit reports it), or left for another form's window by the
// keyboard (a compositor that minimises it says nothing else). The list ends
// cancelled, the form's other pop-ups close, another form's pop-up stays.
TEST_F(GoingElsewhereTest, AFormThatGoesTakesItsPopupsWithItCancelled) {
    enum class Gone { Hidden, Minimised, KeyboardToAnotherForm };
    struct Case {
        const char* Name;
        Gone How;
    };
    const Case cases[] = {
        {"hidden", Gone::Hidden},
        {"minimised", Gone::Minimised},
        {"the keyboard went to another form", Gone::KeyboardToAnotherForm},
    };
    SetFormHostsEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* other = NewObject<TForm>(nullptr);
        other->SetBounds(600, 100, 200, 150);
        other->Show();
        Form->Hide();
        Form->Show();
        auto* combo = Place<TComboBox>(20, 20, 120, 21);
        for (const char* s : {"9600", "19200", "38400"}) combo->Items()->Add(s);
        combo->SetItemIndex(1);
        QStringList events;
        combo->OnChange = [&](TObject*) { events << "change"; };
        combo->OnSelect = [&](TObject*) { events << "select"; };
        combo->OnCloseUp = [&](TObject*) { events << "closeup"; };
        combo->SetFocus();
        combo->SetDroppedDown(true);
        Input::KeyDown(VK_DOWN);
        TPopupForm* formsPopup = NewPopup(Form);
        TPopupForm* othersPopup = NewPopup(other);
        ASSERT_TRUE(combo->DroppedDown());
        ASSERT_TRUE(formsPopup->IsShownOnScreen());

        QWidget* w = Form->HostWidget();
        ASSERT_TRUE(w);
        switch (c.How) {
        case Gone::Hidden: Form->Hide(); break;
        case Gone::Minimised: w->setWindowState(Qt::WindowMinimized); break;
        case Gone::KeyboardToAnotherForm:
            w->windowHandle()->requestActivate();
            QCoreApplication::processEvents();
            ASSERT_EQ(QGuiApplication::focusWindow(), w->windowHandle());
            other->HostWidget()->windowHandle()->requestActivate();
            QCoreApplication::processEvents();
            ASSERT_EQ(QGuiApplication::focusWindow(), other->HostWidget()->windowHandle());
            break;
        }

        EXPECT_FALSE(combo->DroppedDown()) << "the list stays open";
        EXPECT_FALSE(combo->ListWindow()->IsShownOnScreen());
        EXPECT_NE(GetCaptureControl(), combo) << "nothing holds the mouse for a closed list";
        EXPECT_EQ(combo->ItemIndex(), 1) << "nothing is chosen";
        EXPECT_EQ(events, QStringList{"closeup"});
        EXPECT_FALSE(formsPopup->IsShownOnScreen()) << "the form's other pop-up stays";
        // (The form the keyboard went to is activated, which ends its own
        // pop-ups as any activation does.)
        if (c.How != Gone::KeyboardToAnotherForm) {
            EXPECT_TRUE(othersPopup->IsShownOnScreen()) << "another form's pop-up closes";
        }

        w->setWindowState(Qt::WindowNoState);
        combo->SetDroppedDown(false);
        delete othersPopup;
        delete formsPopup;
        delete combo;
        delete other;
    }
    SetFormHostsEnabled(false);
}

}  // namespace
