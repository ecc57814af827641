// The Scan & Decode window's list of wireless meters driven by the keyboard
// alone through the X server (XTest), a wireless scan running against the
// fake gateway over loopback: keys that move the current row show that
// row's meter in the tree as a click does, its records are ticked by keys
// and Save Conf. writes them; Enter on an encrypted meter's row asks its
// key as a double click does.
#include "display/typing/WirelessScanKit.h"
#include "mbus/scanwindow/NetworkFlags.h"

#include "mbus/UInsertKeyWireless.h"
#include "platform/grids/Grids.h"

#include <QFile>
#include <array>

namespace {

class ScanWindowKeys : public WirelessScanTest {
protected:
    void SetUp() override
    {
        WirelessScanTest::SetUp();
        G = dynamic_cast<TStringGrid*>(W->FindComponent(QStringLiteral("SG_Wireless")));
        ASSERT_TRUE(G);
    }
    // A push button of the window (its class is not known here).
    TWinControl* Button(const char* name) const
    {
        return dynamic_cast<TWinControl*>(W->FindComponent(QString::fromLatin1(name)));
    }
    int Records_Shown() const
    {
        int n = 0;
        for (PLazyNode r = Record(0); r; r = r->NextSibling)
            ++n;
        return n;
    }
    // Enable_Node and the variables' Enable of every meter of the network
    // file, as "1:101" per meter.
    std::string Written() const
    {
        QFile f(W->FileName_MBus);
        if (!f.open(QIODevice::ReadOnly))
            return "no file";
        return Network_Enables(f.readAll()).toStdString();
    }

    TStringGrid* G = nullptr;
};

// Three meters heard; the list takes the keyboard by Tab. Every key that
// puts the current row somewhere shows that row's meter, even Home on the
// row that is current already when the tree shows none. Then Tab to the
// tree, the second meter's second record unticked by Space, the scan
// stopped and Save Conf. pressed by keys: the file holds that choice.
TEST_F(ScanWindowKeys, KeysInTheMeterListShowTheRowsMeterAndItsTicksAreSaved)
{
    With_Scan([&] {
        Send(Radio_Telegram(Volume + Flow + Stored, 0x11111111));
        Send(Radio_Telegram(Volume + Flow, 0x22222222));
        Send(Radio_Telegram(Volume, 0x33333333));
        ASSERT_TRUE(Wait([this] { return G->RowCount() == 4; }));
        ASSERT_TRUE(Tab_To(G)) << "Tab does not reach the list of meters";
        ASSERT_EQ(G->Row(), 1);
        ASSERT_EQ(W->Wireless_Tree_Device(), -1);

        struct Step {
            const char* Name;
            unsigned long Key;
            int Row;
            const char* Address;
            int Records;
        } steps[] = {
            {"Home", XK_Home, 1, "11111111", 3},      {"Down", XK_Down, 2, "22222222", 2},
            {"Down", XK_Down, 3, "33333333", 1},      {"Up", XK_Up, 2, "22222222", 2},
            {"Page Up", XK_Page_Up, 1, "11111111", 3}, {"End", XK_End, 3, "33333333", 1},
            {"Home", XK_Home, 1, "11111111", 3},      {"Page Down", XK_Page_Down, 3, "33333333", 1},
            {"Up", XK_Up, 2, "22222222", 2},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.Name + std::string(" to row ") + std::to_string(s.Row));
            Tap(s.Key);
            ASSERT_TRUE(G->Focused());
            EXPECT_EQ(G->Row(), s.Row);
            EXPECT_EQ(W->Wireless_Tree_Device(), s.Row - 1);
            EXPECT_EQ(Tree_Address(), s.Address);
            EXPECT_EQ(Records_Shown(), s.Records);
        }

        // The second meter's flow record unticked in the tree by keys.
        ASSERT_TRUE(Tab_To(T)) << "Tab does not reach the tree";
        ASSERT_TRUE(Meter());
        ASSERT_EQ(T->FocusedNode(), Meter());
        Tap(XK_Right); // expands the meter
        Tap(XK_Down);
        Tap(XK_Down);
        ASSERT_EQ(Row(T->FocusedNode()), "2");
        Tap(XK_space);
        EXPECT_EQ(Shown(), "mixed on off ");

        // Stop Scan, then Save Conf., by keys.
        TWinControl* stop = Button("Btn_StopScan");
        TWinControl* save = Button("Btn_SaveConf");
        ASSERT_TRUE(stop && save);
        ASSERT_TRUE(Tab_To(stop)) << "Tab does not reach Stop Scan";
        Tap(XK_space);
        ASSERT_TRUE(Wait([this] { return W->Screen() == 5; })) << "the scan did not end";
        ASSERT_TRUE(Tab_To(save)) << "Tab does not reach Save Conf.";
        Tap(XK_space);
        ASSERT_TRUE(Wait([this] { return QFile::exists(W->FileName_MBus); })) << "nothing was saved";
        EXPECT_EQ(Written(), "1:111 1:10 1:1");
    });
}

// Enter on a readable meter's row asks nothing, as a double click there
// does; on an encrypted meter's row it opens the key dialog, and the key
// typed there reaches the meter.
TEST_F(ScanWindowKeys, EnterOnAnEncryptedMetersRowOpensItsKeyDialog)
{
    Make<TFInsertKeyWireless>();
    ASSERT_TRUE(FInsertKeyWireless);
    With_Scan([&] {
        Send(Radio_Telegram(Volume, 0x11111111));
        Send(Cripted_Telegram(0x22222222));
        ASSERT_TRUE(Wait([this] { return G->RowCount() == 3; }));
        ASSERT_TRUE(Tab_To(G)) << "Tab does not reach the list of meters";
        Tap(XK_Home);
        ASSERT_EQ(G->Row(), 1);
        Tap(XK_Return);
        EXPECT_EQ(Script.Count(TDialogKind::ModalForm), 0) << "a key was asked for a readable meter";

        Tap(XK_Down);
        ASSERT_EQ(G->Row(), 2);
        const QString key = QStringLiteral("000102030405060708090A0B0C0D0E0F");
        bool asked = false;
        TRect placed;
        Script.AnswerModal([&](TCustomForm* f) {
            asked = f == FInsertKeyWireless;
            placed = f->BoundsRect();
            ASSERT_TRUE(asked);
            ASSERT_TRUE(FInsertKeyWireless->E_Key->Focused());
            Type(key, 5);
            Tap(XK_Tab); // to OK
            Tap(XK_space);
        });
        Tap(XK_Return);
        Pump(300);
        EXPECT_TRUE(asked) << "Enter did not open the key dialog";
        // Inside the window.
        const TRect inside = W->BoundsRect();
        EXPECT_TRUE(placed.Left >= inside.Left && placed.Top >= inside.Top && placed.Right <= inside.Right &&
                    placed.Bottom <= inside.Bottom);
        ASSERT_EQ(Script.Count(TDialogKind::ModalForm), 1);
        EXPECT_EQ(Script.Last().Result, mrOk);
        std::array<uint8_t, 16> expected{};
        for (int i = 0; i < 16; ++i)
            expected[size_t(i)] = uint8_t(i);
        auto list = List_Slaves_wMBus.Lock();
        ASSERT_EQ(list->size(), 2);
        EXPECT_FALSE((*list)[0]->Enable_Key);
        EXPECT_TRUE((*list)[1]->Enable_Key);
        EXPECT_EQ((*list)[1]->Key, expected);
    });
}

} // namespace
