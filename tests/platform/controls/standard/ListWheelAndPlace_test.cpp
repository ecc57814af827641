// A combo box's open list: the wheel over the list scrolls it as the combo's
// own handler does, and the list opens whole on the monitor of its combo,
// flipped above it at the bottom and moved sideways at the edges.
#include "StdKit.h"

#include "platform/controls/Monitors.h"
#include "platform/controls/PopupPlacement.h"
#include "support/NatoItems.h"

namespace {

// The monitors a case names, given back when it ends.
struct TMonitorsScope {
    explicit TMonitorsScope(const std::vector<TMonitorArea>& m) { SetMonitorsForTest(m); }
    ~TMonitorsScope() { SetMonitorsForTest({}); }
};

class ListWheelTest : public StdTest {
protected:
    TComboBox* NatoCombo() {
        auto* c = Place<TComboBox>(20, 20, 150, 21);
        c->SetStyle(csDropDownList);
        c->SetItemHeight(15);
        for (const QString& s : NatoItems()) c->Items()->Add(s);
        return c;
    }
    // Opens the list as a person does: a click on the combo's button.
    static void OpenByMouse(TComboBox* c) { Input::Click(c, c->Width() - 6, c->Height() / 2); }
    // The text of the list's row `row` (from 0) as shown now, clicked.
    static void ClickRow(TComboBox* c, int row) {
        TComboListWindow* list = c->ListWindow();
        const TRect r = list->ItemRect(list->TopIndex() + row);
        Input::Click(list, r.Left + 5, (r.Top + r.Bottom) / 2);
    }
};

}  // namespace

// The wheel turns over the list's own window (the control under the mouse),
// which has no parent: the combo scrolls it, three items a notch.
TEST_F(ListWheelTest, TheWheelOverTheOpenListScrollsItAndTheClickPicksWhatItShows) {
    struct Case {
        const char* Name;
        std::vector<int> Deltas;
        const char* Picked;  // the third row clicked afterwards
    };
    const Case cases[] = {
        {"two notches down", {-120, -120}, "India"},
        {"two notches in one message", {-240}, "India"},
        {"a fine wheel's half notches add up", {-60, -60, -60, -60}, "India"},
        {"down and back up", {-120, 120}, "Charlie"},
        {"up at the top", {120}, "Charlie"},
        {"a turn of nothing", {0}, "Charlie"},
        {"far past the end", {-1200, -1200, -1200}, "Yankee"},
        {"one huge turn", {-32760}, "Yankee"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.Name);
        TComboBox* c = NatoCombo();
        c->SetItemIndex(0);
        OpenByMouse(c);
        ASSERT_TRUE(c->DroppedDown());
        ASSERT_EQ(c->ListWindow()->TopIndex(), 0) << "Alpha on top";
        for (int d : tc.Deltas) Input::Wheel(c->ListWindow(), d);
        ClickRow(c, 2);
        EXPECT_FALSE(c->DroppedDown());
        EXPECT_EQ(c->Text(), QString::fromLatin1(tc.Picked));
        c->Free();
    }
}

TEST_F(ListWheelTest, AListThatCannotScrollOrIsClosedTakesTheWheelQuietly) {
    // Fewer items than the list shows, and none at all.
    for (int items : {3, 0}) {
        SCOPED_TRACE(items);
        TComboBox* c = Place<TComboBox>(20, 20, 150, 21);
        c->SetStyle(csDropDownList);
        for (int i = 0; i < items; ++i) c->Items()->Add(NatoItems()[i]);
        c->SetItemIndex(items > 0 ? 0 : -1);
        OpenByMouse(c);
        ASSERT_TRUE(c->DroppedDown());
        Input::Wheel(c->ListWindow(), -120);
        Input::Wheel(c->ListWindow(), -120);
        EXPECT_EQ(c->ListWindow()->TopIndex(), 0);
        EXPECT_TRUE(c->DroppedDown());
        c->SetDroppedDown(false);
        c->Free();
    }
    // A combo disabled while its list is open closes it with nothing picked;
    // a turn over the list's window then moves nothing.
    {
        TComboBox* c = NatoCombo();
        c->SetItemIndex(1);
        OpenByMouse(c);
        ASSERT_TRUE(c->DroppedDown());
        TComboListWindow* list = c->ListWindow();
        c->SetEnabled(false);
        EXPECT_FALSE(c->DroppedDown());
        EXPECT_FALSE(list->Showing());
        Input::Wheel(list, -120);
        EXPECT_EQ(c->ItemIndex(), 1);
        EXPECT_EQ(list->TopIndex(), 0);
        c->Free();
    }
    // A turn that reaches the list's window after it closed moves nothing.
    TComboBox* c = NatoCombo();
    c->SetItemIndex(4);
    c->SetFocus();
    OpenByMouse(c);
    ASSERT_TRUE(c->DroppedDown());
    TComboListWindow* list = c->ListWindow();
    c->SetDroppedDown(false);
    Input::Wheel(list, -120);
    EXPECT_EQ(c->ItemIndex(), 4);
    EXPECT_EQ(c->Text(), QStringLiteral("Echo"));
}

// Where the list opens, in screen coordinates, on one monitor or two.
TEST_F(ListWheelTest, TheListOpensWholeOnTheMonitorOfItsCombo) {
    // The form's client area covers the screens from their origin, so the
    // combo's place is its screen place.
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(-400, 0, 4400, 1400);
    const TMonitorArea one{Rect(0, 0, 1500, 1000), Rect(0, 0, 1500, 960)};
    // A second monitor to the right, taller, its panel at its top.
    const TMonitorArea right{Rect(1500, 0, 3420, 1080), Rect(1500, 40, 3420, 1080)};
    // A monitor left of the first one (negative coordinates).
    const TMonitorArea left{Rect(-1280, 0, 0, 1024), Rect(-1280, 0, 0, 1024)};
    struct Case {
        const char* Name;
        std::vector<TMonitorArea> Monitors;
        TRect Combo;      // on the screen
        int Width;        // the list's (the combo's when 0)
        int Left;         // the list's left expected
        bool Above;       // flipped above the combo
    };
    const int W = 192, H = 21;
    const Case cases[] = {
        {"inside", {one}, Bounds(400, 300, W, H), 0, 400, false},
        {"past the right edge", {one}, Bounds(1390, 300, W, H), 0, 1500 - W, false},
        {"wider than its combo at the right edge", {one}, Bounds(1300, 300, W, H), 320, 1500 - 320, false},
        {"past the left edge", {one}, Bounds(-60, 300, W, H), 0, 0, false},
        {"at the bottom: flipped and moved sideways", {one}, Bounds(1390, 900, W, H), 0, 1500 - W, true},
        {"wider than the whole screen", {one}, Bounds(100, 300, W, H), 1800, 0, false},
        {"entirely off the screen", {one}, Bounds(1700, 300, W, H), 0, 1500 - W, false},
        {"mostly on the second monitor: onto it", {one, right}, Bounds(1450, 300, W, H), 0, 1500, false},
        {"at the second monitor's right edge", {one, right}, Bounds(3300, 300, W, H), 0, 3420 - W, false},
        {"low on the taller second monitor", {one, right}, Bounds(2000, 900, W, H), 0, 2000, false},
        {"at the left monitor's left edge", {left, one}, Bounds(-1300, 300, W, H), 0, -1280, false},
        {"a monitor without a work area", {{Rect(0, 0, 1500, 1000), TRect()}}, Bounds(1390, 300, W, H), 0, 1500 - W,
         false},
    };
    // The mouse's screen stays the first one throughout.
    struct TRestore {
        TSize Size = ScreenSize();
        TRect Work = ScreenWorkArea();
        ~TRestore() {
            SetScreenSize(Size);
            SetScreenWorkArea(Work);
        }
    } restore;
    SetScreenSize(TSize(1500, 1000));
    SetScreenWorkArea(Rect(0, 0, 1500, 960));
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.Name);
        const TMonitorsScope monitors(tc.Monitors);
        TComboBox* c = NatoCombo();
        const TPoint origin = Form->ClientToScreen(Point(0, 0));
        c->SetBounds(tc.Combo.Left - origin.X, tc.Combo.Top - origin.Y, tc.Combo.Width(), tc.Combo.Height());
        if (tc.Width) c->SetDroppedWidth(tc.Width);
        ASSERT_EQ(c->ClientToScreen(Point(0, 0)), tc.Combo.TopLeft());
        c->SetFocus();
        Input::KeyStroke(VK_DOWN, ssAlt);
        ASSERT_TRUE(c->DroppedDown());
        const TRect list = c->ListWindow()->BoundsRect();
        EXPECT_EQ(list.Left, tc.Left);
        EXPECT_EQ(list.Width(), tc.Width ? tc.Width : W);
        if (tc.Above) EXPECT_EQ(list.Bottom, tc.Combo.Top) << "flipped above";
        else EXPECT_EQ(list.Top, tc.Combo.Bottom) << "under the combo";
        // The list knows its combo (a Wayland compositor's flip keeps off it).
        EXPECT_EQ(PopupAnchorOf(c->ListWindow()), tc.Combo);
        c->SetDroppedDown(false);
        c->Free();
    }
}
