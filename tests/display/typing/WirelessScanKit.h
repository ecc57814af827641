#pragma once
// The Scan & Decode window open modally on the X server, a wireless scan
// listening at the fake gateway's radio over loopback, and meters' telegrams
// sent to the engine's socket: the ground of the typing tests of the
// wireless grid and tree.
#include "display/typing/TypingKit.h"

#include "mbus/FakeMBusGateway.h"
#include "mbus/MBusRecords.h"
#include "mbus/UScanDecodeTrees.h"
#include "mbus/scanwindow/TreeKit.h"
#include "platform/controls/StdCtrls.h"
#include "platform/sys/Udp.h"
#include "treeview/LazyTrees.h"
#include "support/TimerScope.h"

#include <QTimer>
#include <string>

inline QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A meter heard by radio with these records (short header, in plain, RSSI
// byte 50h): ABB at this address, version 1, water.
inline QByteArray Radio_Telegram(const QByteArray& records, uint32_t address = 0x12345678)
{
    QByteArray t = Hex("00 44 42 04 78 56 34 12 01 07 7A 2A 00 00 00") + records + Hex("00 50");
    for (int i = 0; i < 4; ++i)
        t[4 + i] = char((address >> (8 * i)) & 0xFF);
    t[0] = char(t.size() - 3);
    return t;
}

// The same meter whose data cannot be read (security mode 5, the data not
// starting 2Fh 2Fh).
inline QByteArray Cripted_Telegram(uint32_t address)
{
    QByteArray t = Radio_Telegram(Hex("11 22 33 44"), address);
    t[14] = char(0x05);
    return t;
}

// Volume, flow temperature, volume of storage 1; and the same with new
// values.
inline const QByteArray Volume = Hex("04 13 10 27 00 00"), Flow = Hex("02 5A 2C 01"),
                        Stored = Hex("44 13 20 4E 00 00");
inline const QByteArray New_Volume = Hex("04 13 11 27 00 00"), New_Flow = Hex("02 5A 2D 01");

class WirelessScanTest : public TypingTest {
protected:
    // The gateway on 127.0.0.2 at `gatewayPort` (0: a free port).
    explicit WirelessScanTest(quint16 gatewayPort = 0) : Gateway(gatewayPort) {}
    void SetUp() override
    {
        TypingTest::SetUp();
        List_Slaves_MBus.Free_All();
        List_Slaves_wMBus.Free_All();
        Gateway.Script([](TFakeGatewayScript& s) { s.Radio.Kind = TFakeRadio::Telit; });
        W = Make<TFScanDecode>();
        W->XML_Code_Dev = 15;
        W->Form_Type = 1;
        W->FileName_MBus = Tmp.path() + QStringLiteral("/M_Bus.xml");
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
        KalTest::TTimerScope timers;
        timers.After(0, [&] {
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
    // Tab pressed until `c` has the keyboard (at most a round of the
    // window's controls); false when it never gets it.
    bool Tab_To(TWinControl* c)
    {
        for (int i = 0; i < 20 && !c->Focused(); ++i)
            Tap(XK_Tab);
        return c->Focused();
    }

    PLazyNode Meter() const { return T->RootNode()->FirstChild; }
    // The identification number the tree's meter line shows ("" no meter).
    std::string Tree_Address() const
    {
        if (!Meter())
            return "";
        const QString text = T->GetText(Meter(), -1);
        const qsizetype at = text.indexOf(QStringLiteral("Address = "));
        return at < 0 ? "?" : text.mid(at + 10, 8).toStdString();
    }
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
    // The first meter's Enable, then its records', as Save Conf. writes them.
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
