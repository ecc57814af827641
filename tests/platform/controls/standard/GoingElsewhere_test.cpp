// What ends when the window system takes a person elsewhere (CancelPopupsOf):
// a form's window moved or sized from outside ends that form's pop-ups, the
// program losing the activation ends every one; a list ends cancelled.
#include "StdKit.h"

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
