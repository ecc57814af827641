// A check box of the Scan & Decode window's wireless tree pressed through the
// X server (XTest) while a wireless scan runs against the fake gateway over
// loopback, and a meter's telegram arriving while the key or the button is
// held: the tree is filled again when the telegram is the shown meter's,
// and the release still acts once, on the box the user pressed.
#include "display/typing/WirelessScanKit.h"

#include <map>

namespace {

class ScanTreePress : public WirelessScanTest {
protected:
    // What a press held across a telegram came to.
    struct THold {
        bool Pressed = false; // the box showed pressed on the row pressed
        bool Heard = false;   // the telegram was handled while held
        // The box of the watched node as shown once the telegram was
        // handled ("none": no such node).
        std::string Held;
        std::map<std::string, int> Toggles; // OnChecked by row, from the release
    };

    // Presses the box on row `row` (Space on the focused node, or the left
    // button at the screen point `at`), sends `telegram` once it shows
    // pressed, and releases once `heard` holds, a little later.
    THold Hold_Across(bool byMouse, TPoint at, const std::string& row, const QByteArray& telegram,
                      const std::function<bool()>& heard, const std::function<PLazyNode()>& watched)
    {
        THold h;
        std::atomic<bool> pressed{false}, handled{false}, releasing{false};
        const TLTChangeEvent checked = T->OnChecked;
        T->OnChecked = [&](TBaseLazyTree* s, PLazyNode n) {
            if (releasing)
                ++h.Toggles[Row(n)];
            if (checked)
                checked(s, n);
        };
        std::thread typist([&] {
            if (byMouse) {
                Typer.MoveTo(at.X, at.Y);
                QThread::msleep(50);
                Typer.Button(1, true);
            } else {
                Typer.Key(XK_space, true);
            }
            for (int i = 0; i < 1000 && !pressed; ++i)
                QThread::msleep(5);
            Send(telegram);
            for (int i = 0; i < 2000 && !handled; ++i)
                QThread::msleep(5);
            QThread::msleep(150);
            releasing = true;
            if (byMouse)
                Typer.Button(1, false);
            else
                Typer.Key(XK_space, false);
        });
        while (!releasing) {
            Application()->ProcessMessages();
            if (!pressed && T->CheckNode() && Row(T->CheckNode()) == row)
                pressed = true;
            if (pressed && !handled && heard()) {
                Pump(50);
                handled = true;
                const PLazyNode n = watched();
                h.Held = n ? std::to_string(int(T->GetCheckState(n))) : "none";
            }
            QThread::msleep(2);
        }
        typist.join();
        Pump(300);
        T->OnChecked = checked;
        h.Pressed = pressed;
        h.Heard = handled;
        return h;
    }

    // The meter's three records, all ticked, shown with the meter expanded;
    // record `row` (from 1) clicked on its text, so that it has the focus
    // and the selection and the tree has the keyboard. `box` is its check
    // box on the screen.
    void Three_Records_Clicked_On(int row, TPoint& box)
    {
        List_Slaves_wMBus.Free_All();
        Send(Radio_Telegram(Volume + Flow + Stored));
        ASSERT_TRUE(Wait([] { return List_Slaves_wMBus.Count() == 1; }));
        Pump(100);
        W->Show_Slave_in_Tree_Wireless(0);
        ASSERT_TRUE(Meter() && Record(2));
        T->SetExpanded(Meter(), true);
        T->SetCheckState(Meter(), csCheckedNormal);
        ASSERT_EQ(Shown(), "on on on on ");
        TPoint label, inTree;
        ASSERT_TRUE(Node_Part_Point(T, Record(row - 1), hiOnItemLabel, label));
        ASSERT_TRUE(Check_Box_Point(T, Record(row - 1), inTree));
        ClickOn(T, label.X, label.Y);
        ASSERT_TRUE(T->Focused());
        ASSERT_EQ(Row(T->FocusedNode()), std::to_string(row));
        box = T->ClientToScreen(inTree);
    }
    // The rows of the records that are selected, or expanded.
    std::string Rows_Where(const std::function<bool(PLazyNode)>& holds) const
    {
        std::string s;
        for (PLazyNode n = Record(0); n; n = n->NextSibling)
            if (holds(n))
                s += Row(n) + " ";
        return s;
    }
};

// Record 2's box is pressed by Space (focused) or by the mouse; a telegram
// arrives while the key or the button is held, then the release. The shown
// meter's telegram with the same records fills the tree again and the
// record is on its row again: the release toggles it once, as it does when
// another meter's telegram arrives. When the shown meter's telegram leaves
// record 2 out, the pressed record is gone: the release toggles nothing.
TEST_F(ScanTreePress, APressHeldWhileTheShownMetersTelegramArrivesTogglesOnceAtTheRelease)
{
    struct Case {
        const char* Name;
        QByteArray Telegram;
        // Whether the telegram has been handled.
        std::function<bool()> Heard;
        bool Kept; // the pressed record is there after the telegram
        std::string Shown, Enables;
        std::map<std::string, int> Toggles; // OnChecked by row, after the release
    };
    const Case cases[] = {
        {"the shown meter's telegram, same records",
         Radio_Telegram(New_Volume + New_Flow + Stored),
         [this] { return Record(0) && T->GetText(Record(0), -1).startsWith(QStringLiteral("Value = 10.001 ")); },
         true, "mixed on off on ", "1 1 0 1 ", {{"2", 1}, {"m", 1}}},
        {"another meter's telegram",
         Radio_Telegram(Volume, 0x87654321),
         [] { return List_Slaves_wMBus.Count() == 2; },
         true, "mixed on off on ", "1 1 0 1 ", {{"2", 1}, {"m", 1}}},
        {"the shown meter's telegram without record 2",
         Radio_Telegram(Volume + Stored),
         [this] { return Meter() && !Record(2); },
         false, "on on on ", "1 1 1 ", {}},
    };

    With_Scan([&] {
        for (const bool byMouse : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(byMouse ? "mouse: " : "Space: ") + c.Name);
                // Every case starts from the meter's three records, all
                // ticked, record 2 focused, the tree having the keyboard.
                TPoint at;
                ASSERT_NO_FATAL_FAILURE(Three_Records_Clicked_On(2, at));
                const THold h = Hold_Across(byMouse, at, "2", c.Telegram, c.Heard, [this] { return Record(1); });

                EXPECT_TRUE(h.Pressed) << "the box was not pressed";
                EXPECT_TRUE(h.Heard) << "the telegram was not handled";
                if (c.Kept) {
                    EXPECT_EQ(h.Held, std::to_string(int(csCheckedPressed))) << "the box did not stay pressed";
                }
                EXPECT_EQ(h.Toggles, c.Toggles);
                EXPECT_EQ(Shown(), c.Shown);
                EXPECT_EQ(Enables(), c.Enables);
                EXPECT_EQ(T->CheckNode(), nullptr);
            }
        }
    });
}

// Space held on the flow record (row 2, focused, selected and expanded)
// while the shown meter's telegram brings its records in another order:
// volume, stored, flow. The tree shows them in the new order, and the
// press, the focus, the selection and the expanded record follow the flow
// record to row 3: the release toggles it once, it and no other record.
TEST_F(ScanTreePress, SpaceHeldWhileTheRecordsAreReorderedTogglesTheRecordPressed)
{
    With_Scan([&] {
        TPoint at;
        ASSERT_NO_FATAL_FAILURE(Three_Records_Clicked_On(2, at));
        T->SetExpanded(Record(1), true);
        const std::string flow = T->GetText(Record(1), -1).toStdString();
        ASSERT_EQ(Rows_Where([this](PLazyNode n) { return T->GetSelected(n); }), "2 ");
        ASSERT_EQ(Rows_Where([this](PLazyNode n) { return T->GetExpanded(n); }), "2 ");

        const THold h = Hold_Across(
            false, at, "2", Radio_Telegram(Volume + Stored + Flow),
            [&] { return Record(2) && T->GetText(Record(2), -1).toStdString() == flow; }, [this] { return Record(2); });

        EXPECT_TRUE(h.Pressed) << "the box was not pressed";
        EXPECT_TRUE(h.Heard) << "the telegram was not handled";
        EXPECT_EQ(h.Held, std::to_string(int(csCheckedPressed))) << "the flow record's box did not stay pressed";
        EXPECT_EQ(h.Toggles, (std::map<std::string, int>{{"3", 1}, {"m", 1}}));
        EXPECT_EQ(Shown(), "mixed on on off ");
        EXPECT_EQ(Enables(), "1 1 1 0 ");
        EXPECT_EQ(T->CheckNode(), nullptr);
        EXPECT_EQ(Row(T->FocusedNode()), "3");
        EXPECT_EQ(T->FocusedNode() ? T->GetText(T->FocusedNode(), -1).toStdString() : "", flow);
        EXPECT_EQ(Rows_Where([this](PLazyNode n) { return T->GetSelected(n); }), "3 ");
        EXPECT_EQ(Rows_Where([this](PLazyNode n) { return T->GetExpanded(n); }), "3 ");
    });
}

} // namespace
