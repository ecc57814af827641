// A check box of the Scan & Decode window's wireless tree pressed through the
// X server (XTest) while a wireless scan runs against the fake gateway over
// loopback, and a meter's telegram arriving while the key or the button is
// held: the tree is filled again when the telegram is the shown meter's,
// and the release still acts once, on the box the user pressed.
#include "display/typing/TypingKit.h"

#include "mbus/FakeMBusGateway.h"
#include "mbus/MBusRecords.h"
#include "mbus/UScanDecodeTrees.h"
#include "mbus/scanwindow/TreeKit.h"
#include "platform/controls/StdCtrls.h"
#include "platform/sys/Udp.h"
#include "treeview/LazyTrees.h"

#include <QTimer>
#include <map>

namespace {

QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A meter heard by radio with these records (short header, in plain, RSSI
// byte 50h): ABB 12345678, or another one at address 87654321.
QByteArray Radio_Telegram(const QByteArray& records, bool otherMeter = false)
{
    QByteArray t = Hex("00 44 42 04 78 56 34 12 01 07 7A 2A 00 00 00") + records + Hex("00 50");
    if (otherMeter)
        t.replace(4, 4, Hex("21 43 65 87"));
    t[0] = char(t.size() - 3);
    return t;
}

// Volume, flow temperature, volume of storage 1; and the same with new
// values.
const QByteArray Volume = Hex("04 13 10 27 00 00"), Flow = Hex("02 5A 2C 01"), Stored = Hex("44 13 20 4E 00 00");
const QByteArray New_Volume = Hex("04 13 11 27 00 00"), New_Flow = Hex("02 5A 2D 01");

class ScanTreePress : public TypingTest {
protected:
    void SetUp() override
    {
        TypingTest::SetUp();
        List_Slaves_MBus.Free_All();
        List_Slaves_wMBus.Free_All();
        Gateway.Script([](TFakeGatewayScript& s) { s.Radio.Kind = TFakeRadio::Telit; });
        W = Make<TFScanDecode>();
        W->XML_Code_Dev = 15;
        W->Form_Type = 1;
        TMBusScanDecode* e = W->TR_ScanDecode;
        e->Local_Bind_Address = QStringLiteral("127.0.0.1");
        e->Local_Port = 0;
        e->Gateway_Port = Gateway.Port();
        T = dynamic_cast<TLazyStringTree*>(W->FindComponent(QStringLiteral("VST_Wireless")));
        ASSERT_TRUE(T);
    }
    void TearDown() override
    {
        TypingTest::TearDown();
        List_Slaves_MBus.Free_All();
        List_Slaves_wMBus.Free_All();
    }

    // Runs `inside` while the window is open modally, a wireless scan
    // listening at the fake gateway's radio.
    void With_Scan(const std::function<void()>& inside)
    {
        QTimer::singleShot(0, [&] {
            ScreenReadBack::Shown(W);
            W->CB_ScanMethod->SetItemIndex(1);
            W->E_IP1->SetText(QStringLiteral("127"));
            W->E_IP2->SetText(QStringLiteral("0"));
            W->E_IP3->SetText(QStringLiteral("0"));
            W->E_IP4->SetText(QStringLiteral("2"));
            W->E_Port->SetText(QString::number(Gateway.Port()));
            W->BtnClick(W->FindComponent(QStringLiteral("Btn_StartScan")));
            for (int waited = 0; waited < 20000 && !W->TR_ScanDecode->Wireless_Receive_Message; waited += 20)
                Pump(20);
            if (W->TR_ScanDecode->Wireless_Receive_Message)
                inside();
            else
                ADD_FAILURE() << "the radio did not start listening: "
                              << W->TR_ScanDecode->Last_Error().toStdString();
            W->SetModalResult(mrCancel);
        });
        W->ShowModal();
    }

    // A telegram from the gateway's address to the engine's socket.
    void Send(const QByteArray& telegram) const
    {
        FakeMBusGateway::Send_From(QStringLiteral("127.0.0.2"), telegram, QStringLiteral("127.0.0.1"),
                                   W->TR_ScanDecode->UDP_Server()->LocalPort());
    }
    // Waits (running the loop) until `done` holds; false after 10 s.
    static bool Wait(const std::function<bool()>& done)
    {
        for (int waited = 0; waited < 10000; waited += 10) {
            if (done())
                return true;
            Pump(10);
        }
        return done();
    }

    PLazyNode Meter() const { return T->RootNode()->FirstChild; }
    PLazyNode Record(int r) const
    {
        PLazyNode n = Meter() ? Meter()->FirstChild : nullptr;
        for (int i = 0; n && i < r; ++i)
            n = n->NextSibling;
        return n;
    }
    // The row of a node: "m" the meter, records by number from 1.
    std::string Row(PLazyNode n) const
    {
        if (n == Meter())
            return "m";
        int i = 1;
        for (PLazyNode r = Meter() ? Meter()->FirstChild : nullptr; r; r = r->NextSibling, ++i)
            if (r == n)
                return std::to_string(i);
        return "?";
    }
    // The meter's box, then each record's, as the tree shows them.
    std::string Shown() const
    {
        std::string s;
        for (PLazyNode n = Meter(); n; n = n == Meter() ? n->FirstChild : n->NextSibling) {
            const TCheckState c = T->GetCheckState(n);
            s += c == csCheckedNormal ? "on " : c == csUncheckedNormal ? "off " : c == csMixedNormal ? "mixed " : "? ";
        }
        return s;
    }
    // The shown meter's Enable, then its records', as Save Conf. writes them.
    static std::string Enables()
    {
        auto list = List_Slaves_wMBus.Lock();
        if (list->isEmpty())
            return "";
        std::string s = (*list)[0]->Enable ? "1 " : "0 ";
        for (const TVariable_MBus* v : (*list)[0]->List_Var)
            s += v->Enable ? "1 " : "0 ";
        return s;
    }

    FakeMBusGateway Gateway;
    TFScanDecode* W = nullptr;
    TLazyStringTree* T = nullptr;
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
         Radio_Telegram(Volume, true),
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
                List_Slaves_wMBus.Free_All();
                Send(Radio_Telegram(Volume + Flow + Stored));
                ASSERT_TRUE(Wait([] { return List_Slaves_wMBus.Count() == 1; }));
                Pump(100);
                W->Show_Slave_in_Tree_Wireless(0);
                ASSERT_TRUE(Meter() && Record(2));
                T->SetExpanded(Meter(), true);
                T->SetCheckState(Meter(), csCheckedNormal);
                ASSERT_EQ(Shown(), "on on on on ");
                TPoint label, box;
                ASSERT_TRUE(Node_Part_Point(T, Record(1), hiOnItemLabel, label));
                ASSERT_TRUE(Check_Box_Point(T, Record(1), box));
                ClickOn(T, label.X, label.Y);
                ASSERT_TRUE(T->Focused());
                ASSERT_EQ(Row(T->FocusedNode()), "2");
                const TPoint at = T->ClientToScreen(box);

                std::map<std::string, int> toggles;
                std::atomic<bool> pressed{false}, heard{false}, releasing{false};
                std::string heldAfter; // record 2's box as shown once the telegram was handled
                const TLTChangeEvent checked = T->OnChecked;
                T->OnChecked = [&](TBaseLazyTree* s, PLazyNode n) {
                    if (releasing)
                        ++toggles[Row(n)];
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
                    Send(c.Telegram);
                    for (int i = 0; i < 2000 && !heard; ++i)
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
                    if (!pressed && T->CheckNode() && Row(T->CheckNode()) == "2")
                        pressed = true;
                    if (pressed && !heard && c.Heard()) {
                        Pump(50);
                        heard = true;
                        heldAfter = Record(1) ? std::to_string(int(T->GetCheckState(Record(1)))) : "none";
                    }
                    QThread::msleep(2);
                }
                typist.join();
                Pump(300);
                T->OnChecked = checked;

                EXPECT_TRUE(pressed) << "the box was not pressed";
                EXPECT_TRUE(heard) << "the telegram was not handled";
                if (c.Kept) {
                    EXPECT_EQ(heldAfter, std::to_string(int(csCheckedPressed))) << "the box did not stay pressed";
                }
                EXPECT_EQ(toggles, c.Toggles);
                EXPECT_EQ(Shown(), c.Shown);
                EXPECT_EQ(Enables(), c.Enables);
                EXPECT_EQ(T->CheckNode(), nullptr);
            }
        }
    });
}

} // namespace
