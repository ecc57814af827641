// A wireless scan started from the keyboard alone through the X server
// (XTest), in the Scan & Decode window as the main window opens it for the
// M-Bus gateway (device code 15, wired and wireless offered): "M-Bus
// Wireless" chosen in the Scan Method list, the gateway's address typed,
// Tab to Start Scan and Space. The gateway (a fake on 127.0.0.2, at the port
// the window fixes for this device) must be asked into its configuration
// mode, the radio set up, and the meters' telegrams must reach the list;
// Down then shows the next meter and Enter on an encrypted meter's row asks
// its key, which the engine installs in the radio.
//
// Each case is one way a user gets there: the list opened by Alt+Down or
// stepped by Down alone, in a window just opened, after a scan of either
// kind started and stopped by keys and New Scan pressed by Space, or in the
// window opened again after it was closed during a wireless scan; the
// gateway's address typed, or read from the project as the window shows.
#include "display/typing/WirelessScanKit.h"

#include "mbus/UInsertKeyWireless.h"
#include "platform/grids/Grids.h"
#include "project/OpenProject.h"
#include "support/TimerScope.h"

#include <QFile>
#include <QStringList>

namespace {

// The port the window sends the wireless scan to for this device; the user
// cannot change it.
constexpr quint16 Fixed_Wireless_Port = 10001;

// What the window went through before: nothing; a scan of either kind
// started and stopped by keys, then New Scan pressed by Space; or a wireless
// scan started by keys and the window closed while it ran, then opened
// again.
enum class TBefore { Nothing, Wired_Scan, Wireless_Scan, Wireless_Scan_Closed };

struct TStartCase {
    const char* Name;
    TBefore Before;
    bool Open_List;       // Alt+Down, Down, Enter; else Down alone
    bool Project_Address; // the address as the project's general parameters give it; else typed
};

const TStartCase Start_Cases[] = {
    {"NewWindow_AltDownDownEnter", TBefore::Nothing, true, false},
    {"NewWindow_DownAlone", TBefore::Nothing, false, false},
    {"AfterWiredScanAndNewScan_AltDownDownEnter", TBefore::Wired_Scan, true, false},
    {"AfterWiredScanAndNewScan_DownAlone", TBefore::Wired_Scan, false, false},
    {"ProjectAddress_AfterWiredScanAndNewScan_AltDownDownEnter", TBefore::Wired_Scan, true, true},
    {"AfterWirelessScanAndNewScan_AltDownDownEnter", TBefore::Wireless_Scan, true, false},
    {"ReopenedAfterClosingDuringAWirelessScan_AltDownDownEnter", TBefore::Wireless_Scan_Closed, true, false},
};

class ScanStartKeys : public WirelessScanTest, public ::testing::WithParamInterface<TStartCase> {
protected:
    ScanStartKeys() : WirelessScanTest(Fixed_Wireless_Port) {}
    void SetUp() override
    {
        Saved_ParGen = File_ParGen;
        File_ParGen.clear();
        WirelessScanTest::SetUp();
        G = dynamic_cast<TStringGrid*>(W->FindComponent(QStringLiteral("SG_Wireless")));
        ASSERT_TRUE(G);
        if (GetParam().Project_Address) {
            // The gateway's address as the general parameters hold it; the
            // window reads it as it shows.
            File_ParGen = Tmp.path() + QStringLiteral("/ParGen.xml");
            QFile f(File_ParGen);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<ParGen><Modbus_TCP_Slave_IP1>127</Modbus_TCP_Slave_IP1>"
                    "<Modbus_TCP_Slave_IP2>0</Modbus_TCP_Slave_IP2><Modbus_TCP_Slave_IP3>0</Modbus_TCP_Slave_IP3>"
                    "<Modbus_TCP_Slave_IP4>2</Modbus_TCP_Slave_IP4></ParGen>");
        }
    }
    void TearDown() override
    {
        WirelessScanTest::TearDown();
        File_ParGen = Saved_ParGen;
    }

    // Runs `inside` while the window is open modally, before anything is
    // typed.
    void With_Window(const std::function<void()>& inside)
    {
        KalTest::TTimerScope timers;
        timers.After(0, [&] {
            ScreenReadBack::Shown(W);
            Pump(200);
            inside();
            W->SetModalResult(mrCancel);
        });
        W->ShowModal();
    }

    // A push button of the window (its class is not known here: its header
    // and the tree's clash).
    TWinControl* Button(const char* name) const
    {
        return dynamic_cast<TWinControl*>(W->FindComponent(QString::fromLatin1(name)));
    }
    // Whether the gateway received the datagram after the first `since`.
    bool Received(const QByteArray& datagram, qsizetype since = 0) const
    {
        return Gateway.Data().indexOf(datagram, since) >= 0;
    }
    // What the gateway was sent, the messages the window showed and the
    // engine's last error: the reason a scan did not start.
    std::string Seen() const
    {
        QStringList sent;
        for (const QByteArray& d : Gateway.Data())
            sent << QString::fromLatin1(d.toPercentEncoding(" =+"));
        QStringList shown;
        for (const TDialogRecord& r : Script.Shown)
            shown << r.Text;
        return ("gateway received [" + sent.join(QStringLiteral(", ")) + "]; messages [" +
                shown.join(QStringLiteral(" | ")) + "]; engine: \"" + W->TR_ScanDecode->Last_Error() +
                "\"; screen " + QString::number(W->Screen()))
            .toStdString();
    }

    // The gateway's address typed, or as the project gave it.
    void Type_Gateway_Address()
    {
        if (GetParam().Project_Address) {
            ASSERT_EQ(W->Gateway_Address().toStdString(), "127.0.0.2");
            return;
        }
        ASSERT_TRUE(Tab_To(W->E_IP1)) << "Tab does not reach the IP address";
        Type(QStringLiteral("127.0.0.2"), 20);
        ASSERT_EQ(W->Gateway_Address().toStdString(), "127.0.0.2");
    }

    // A scan of the kind chosen started by keys (the wireless one hears two
    // meters), then stopped by keys and New Scan pressed by Space, unless the
    // window is to be closed during the scan.
    void First_Scan(TBefore kind)
    {
        if (kind != TBefore::Wired_Scan) {
            Choose_Wireless(true);
            if (HasFatalFailure())
                return;
        }
        ASSERT_TRUE(Tab_To(Button("Btn_StartScan"))) << "Tab does not reach Start Scan";
        Tap(XK_space);
        if (kind == TBefore::Wired_Scan) {
            ASSERT_TRUE(Wait([this] { return Received("Tavlon_Enable_Analyzer_Mode"); }))
                << "the wired scan did not start: " << Seen();
            ASSERT_EQ(W->Screen(), 2);
        } else {
            ASSERT_TRUE(Wait([this] { return W->TR_ScanDecode->Wireless_Receive_Message.load(); }))
                << "the first wireless scan did not start: " << Seen();
            Send(Radio_Telegram(Volume, 0x33333333));
            Send(Cripted_Telegram(0x44444444));
            ASSERT_TRUE(Wait([this] { return G->RowCount() == 3; }));
        }
        if (kind == TBefore::Wireless_Scan_Closed)
            return;
        ASSERT_TRUE(Tab_To(Button("Btn_StopScan"))) << "Tab does not reach Stop Scan";
        Tap(XK_space);
        const int ended = kind == TBefore::Wired_Scan ? 3 : 5;
        ASSERT_TRUE(Wait([&] { return W->Screen() == ended; })) << "the first scan did not end: " << Seen();
        ASSERT_TRUE(Tab_To(Button("Btn_NewScan"))) << "Tab does not reach New Scan";
        Tap(XK_space);
        ASSERT_EQ(W->Screen(), 1);
    }

    void Choose_Wireless(bool openList)
    {
        ASSERT_TRUE(Tab_To(W->CB_ScanMethod)) << "Tab does not reach Scan Method";
        if (openList) {
            Tap(XK_Down, {XK_Alt_L});
            ASSERT_TRUE(W->CB_ScanMethod->DroppedDown()) << "Alt+Down did not open the list";
            Tap(XK_Down);
            Tap(XK_Return);
            ASSERT_FALSE(W->CB_ScanMethod->DroppedDown());
        } else {
            Tap(XK_Down);
        }
        ASSERT_EQ(W->CB_ScanMethod->ItemIndex(), 1);
        ASSERT_TRUE(W->Wireless_Method());
        // The window shows the wireless options: the fixed port, the mode
        // and the channel.
        EXPECT_TRUE(W->E_Port->Visible());
        EXPECT_EQ(W->E_Port->Text().toStdString(), std::to_string(Fixed_Wireless_Port));
        EXPECT_TRUE(W->CB_wMBus_Mode->Visible());
        EXPECT_FALSE(W->CB_ScanBy->Visible());
    }


    TStringGrid* G = nullptr;
    QString Saved_ParGen;
};

TEST_P(ScanStartKeys, StartScanBySpaceStartsTheWirelessScanAndItsMetersCanBeWorkedByKeys)
{
    Make<TFInsertKeyWireless>();
    ASSERT_TRUE(FInsertKeyWireless);
    const TStartCase& c = GetParam();
    if (c.Before == TBefore::Wireless_Scan_Closed) {
        With_Window([&] {
            Type_Gateway_Address();
            if (!HasFatalFailure())
                First_Scan(c.Before);
        });
        ASSERT_FALSE(HasFatalFailure());
        // Closing ended the scan and left the gateway's configuration mode.
        ASSERT_FALSE(W->TR_ScanDecode->InScan()) << Seen();
        ASSERT_TRUE(Received("Tavlon_Disable_Configuration_Mode")) << Seen();
    }
    With_Window([&] {
        Type_Gateway_Address();
        if (HasFatalFailure())
            return;
        if (c.Before == TBefore::Wired_Scan || c.Before == TBefore::Wireless_Scan) {
            First_Scan(c.Before);
            if (HasFatalFailure())
                return;
        }
        Choose_Wireless(c.Open_List);
        if (HasFatalFailure())
            return;

        ASSERT_TRUE(Tab_To(Button("Btn_StartScan"))) << "Tab does not reach Start Scan";
        const qsizetype mark = Gateway.Data().size();
        Tap(XK_space);
        ASSERT_TRUE(Wait([&] { return Received("Tavlon_Enable_Configuration_Mode", mark); }))
            << "the wireless scan did not start: " << Seen();
        ASSERT_TRUE(Wait([&] { return Received("ATO\r", mark) && W->TR_ScanDecode->Wireless_Receive_Message; }))
            << "the radio did not start listening: " << Seen();
        EXPECT_EQ(W->Screen(), 4);

        // Telegrams of a readable and of an encrypted meter reach the list.
        Send(Radio_Telegram(Volume + Flow, 0x11111111));
        Send(Cripted_Telegram(0x22222222));
        ASSERT_TRUE(Wait([this] { return G->RowCount() == 3; })) << "the telegrams did not reach the list";
        EXPECT_EQ(G->Cells(8, 1).toStdString(), "11111111");
        EXPECT_EQ(G->Cells(8, 2).toStdString(), "22222222");

        // Down shows the next meter.
        ASSERT_TRUE(Tab_To(G)) << "Tab does not reach the list of meters";
        Tap(XK_Home);
        ASSERT_EQ(G->Row(), 1);
        EXPECT_EQ(Tree_Address(), "11111111");
        Tap(XK_Down);
        ASSERT_EQ(G->Row(), 2);
        EXPECT_EQ(W->Wireless_Tree_Device(), 1);
        EXPECT_EQ(Tree_Address(), "22222222");

        // Enter on the encrypted meter's row asks its key; the key typed
        // there goes to the radio.
        bool asked = false;
        Script.AnswerModal([&](TCustomForm* f) {
            asked = f == FInsertKeyWireless;
            ASSERT_TRUE(asked);
            Type(QStringLiteral("000102030405060708090A0B0C0D0E0F"), 5);
            Tap(XK_Tab); // to OK
            Tap(XK_space);
        });
        Tap(XK_Return);
        Pump(300);
        ASSERT_TRUE(asked) << "Enter did not open the key dialog";
        ASSERT_TRUE(Wait([this] { return Received("ATS460=5\r"); })) << "the key did not reach the radio: " << Seen();
        const QList<QByteArray> sent = Gateway.Data();
        const qsizetype from = sent.lastIndexOf("+++");
        ASSERT_GE(from, 0);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(sent.indexOf("ATS" + QByteArray::number(470 + i) + "=" + QByteArray::number(i) + "\r", from) > from)
                << "key byte " << i;
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanStartKeys, ::testing::ValuesIn(Start_Cases),
                         [](const ::testing::TestParamInfo<TStartCase>& i) { return std::string(i.param.Name); });

} // namespace
