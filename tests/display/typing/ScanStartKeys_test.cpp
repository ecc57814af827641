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
// stepped by Down alone, in a window just opened or after a wired scan
// started and stopped by keys and New Scan pressed by Space.
#include "display/typing/WirelessScanKit.h"

#include "mbus/UInsertKeyWireless.h"
#include "platform/grids/Grids.h"

#include <QStringList>

namespace {

// The port the window sends the wireless scan to for this device; the user
// cannot change it.
constexpr quint16 Fixed_Wireless_Port = 10001;

struct TStartCase {
    const char* Name;
    bool Wired_Scan_First; // a wired scan started, stopped, then New Scan
    bool Open_List;        // Alt+Down, Down, Enter; else Down alone
};

const TStartCase Start_Cases[] = {
    {"NewWindow_AltDownDownEnter", false, true},
    {"NewWindow_DownAlone", false, false},
    {"AfterWiredScanAndNewScan_AltDownDownEnter", true, true},
    {"AfterWiredScanAndNewScan_DownAlone", true, false},
};

class ScanStartKeys : public WirelessScanTest, public ::testing::WithParamInterface<TStartCase> {
protected:
    ScanStartKeys() : WirelessScanTest(Fixed_Wireless_Port) {}
    void SetUp() override
    {
        WirelessScanTest::SetUp();
        G = dynamic_cast<TStringGrid*>(W->FindComponent(QStringLiteral("SG_Wireless")));
        ASSERT_TRUE(G);
    }

    // Runs `inside` while the window is open modally, before anything is
    // typed.
    void With_Window(const std::function<void()>& inside)
    {
        QTimer::singleShot(0, [&] {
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
    bool Received(const QByteArray& datagram) const { return Gateway.Data().contains(datagram); }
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

    void Type_Gateway_Address()
    {
        ASSERT_TRUE(Tab_To(W->E_IP1)) << "Tab does not reach the IP address";
        Type(QStringLiteral("127.0.0.2"), 20);
        ASSERT_EQ(W->Gateway_Address().toStdString(), "127.0.0.2");
    }

    // A primary scan by keys, stopped by keys, then New Scan by Space.
    void Wired_Scan_Then_New_Scan()
    {
        ASSERT_TRUE(Tab_To(Button("Btn_StartScan"))) << "Tab does not reach Start Scan";
        Tap(XK_space);
        ASSERT_TRUE(Wait([this] { return Received("Tavlon_Enable_Analyzer_Mode"); }))
            << "the wired scan did not start: " << Seen();
        ASSERT_EQ(W->Screen(), 2);
        ASSERT_TRUE(Tab_To(Button("Btn_StopScan"))) << "Tab does not reach Stop Scan";
        Tap(XK_space);
        ASSERT_TRUE(Wait([this] { return W->Screen() == 3; })) << "the wired scan did not end: " << Seen();
        ASSERT_TRUE(Tab_To(Button("Btn_NewScan"))) << "Tab does not reach New Scan";
        Tap(XK_space);
        ASSERT_EQ(W->Screen(), 1);
    }

    void Choose_Wireless(bool openList)
    {
        ASSERT_TRUE(Tab_To(W->CB_ScanMethod)) << "Tab does not reach Scan Method";
        ASSERT_EQ(W->CB_ScanMethod->ItemIndex(), 0);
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

    // The identification number the wireless tree's meter line shows.
    std::string Tree_Address() const
    {
        if (!Meter())
            return "";
        const QString text = T->GetText(Meter(), -1);
        const qsizetype at = text.indexOf(QStringLiteral("Address = "));
        return at < 0 ? "?" : text.mid(at + 10, 8).toStdString();
    }

    TStringGrid* G = nullptr;
};

TEST_P(ScanStartKeys, StartScanBySpaceStartsTheWirelessScanAndItsMetersCanBeWorkedByKeys)
{
    Make<TFInsertKeyWireless>();
    ASSERT_TRUE(FInsertKeyWireless);
    const TStartCase& c = GetParam();
    With_Window([&] {
        Type_Gateway_Address();
        if (HasFatalFailure())
            return;
        if (c.Wired_Scan_First) {
            Wired_Scan_Then_New_Scan();
            if (HasFatalFailure())
                return;
        }
        Choose_Wireless(c.Open_List);
        if (HasFatalFailure())
            return;

        ASSERT_TRUE(Tab_To(Button("Btn_StartScan"))) << "Tab does not reach Start Scan";
        Tap(XK_space);
        ASSERT_TRUE(Wait([this] { return Received("Tavlon_Enable_Configuration_Mode"); }))
            << "the wireless scan did not start: " << Seen();
        ASSERT_TRUE(Wait([this] { return W->TR_ScanDecode->Wireless_Receive_Message.load(); }))
            << "the radio did not start listening: " << Seen();
        EXPECT_EQ(W->Screen(), 4);
        EXPECT_TRUE(Received("ATO\r"));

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
