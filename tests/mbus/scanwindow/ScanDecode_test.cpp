// The Scan & Decode window over a recording view: layout, refusals, the
// progress list, the device trees and the wireless grid, key entry, saving.
#include "ScanWindowKit.h"
#include "support/BoundedThread.h"

#include "app/LbButton.h"

#include "gridpack/stringgrid/ExCGrid.h"
#include "platform/controls/Messages.h"
#include "platform/core/DateTime.h"
#include "platform/sys/SerialPort.h"
#include "platform/xml/XmlDoc.h"

#include <algorithm>
#include <thread>

namespace {

// The address the wireless tests pass with each telegram as the place it came from.
const QString Gateway = QStringLiteral("127.0.0.2");

// One complete answer of the wired meter most tests use: primary address 5, identification number
// 12345678, version 1, type 7. The maker code 0x0442 is 1090 in decimal and packs the letters A,
// B, B in five bits each (1, 2, 2), so the wired tree shows it as ABB(1090).
QByteArray Meter5_Frame()
{
    return Fake_Meter_Frame(5, 0x12345678, 0x0442, 1, 7, Meter5_Records);
}

// The nodes of a written network file, each with its attributes and its
// variables' attributes.
struct TWrittenNode {
    QMap<QString, QString> Attr;
    QList<QMap<QString, QString>> Vars;
};
// Reads a saved file back through the XML reader, so the tests compare attributes and not the
// file's text. The nodes keep their order in the file, which the append tests rely on when they
// take nodes[1] as the added one.
QList<TWrittenNode> Read_Network(const QString& path)
{
    XmlDocument doc;
    doc.LoadFromFile(path);
    QList<TWrittenNode> nodes;
    for (const XmlNode& n : doc.DocumentElement().ChildElements()) {
        // Other elements directly below the root are passed over and do not count as devices.
        if (n.NodeName() != QStringLiteral("Nodo"))
            continue;
        TWrittenNode w;
        for (const auto& a : n.Attributes())
            w.Attr.insert(a.first, a.second);
        // Each child element of a node counts as a variable, whatever its name.
        for (const XmlNode& v : n.ChildElements()) {
            QMap<QString, QString> m;
            for (const auto& a : v.Attributes())
                m.insert(a.first, a.second);
            w.Vars.append(m);
        }
        nodes.append(w);
    }
    return nodes;
}

// ---------------------------------------------------------------------------
// Layout

TEST_F(ScanWindowTest, LayoutFollowsFormTypeMethodAndDeviceCode)
{
    // Each row gives the form type, device code and scan method to open with, then the layout
    // expected from them. Form type 1 offers the method and is 539 high; form type 0 does not
    // offer it and is 491 high, even when wireless is asked for.
    struct Case {
        int FormType, Code;
        bool Wireless;
        int Height;
        bool Method, ScanBy, Port;
        const char* PortText;
        bool PortEnabled;
    };
    const Case cases[] = {
        {1, 15, false, 539, true, true, false, "502", true},
        {0, 0, false, 491, false, true, false, "502", true},
        {1, 15, true, 539, true, false, true, "10001", false},
        {1, 0, true, 539, true, false, true, "502", true},
        {0, 15, true, 491, false, true, false, "502", true}, // wired only: the method is not offered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.FormType << "/" << c.Code << "/" << c.Wireless);
        // Opening changes the port only in some cases: code 15 over wireless leaves 10001 in a
        // disabled field, while the next row expects 502 enabled. Putting the field back first
        // keeps each row independent of the one before.
        W->E_Port->SetText(QStringLiteral("502"));
        W->E_Port->SetEnabled(true);
        Open(c.Code, c.FormType, c.Wireless);
        EXPECT_EQ(W->ClientHeight(), c.Height);
        EXPECT_EQ(W->L_ScanMethod->Visible(), c.Method);
        EXPECT_EQ(W->L_ScanBy->Visible(), c.ScanBy);
        EXPECT_EQ(W->E_Port->Visible(), c.Port);
        EXPECT_EQ(W->E_Port->Text(), QString::fromLatin1(c.PortText));
        EXPECT_EQ(W->E_Port->Enabled(), c.PortEnabled);
        // The first row is the method when offered, else "Scan By".
        TControl* first = c.Method ? static_cast<TControl*>(W->CB_ScanMethod) : W->CB_ScanBy;
        EXPECT_EQ(first->Top(), 16);
        // The radio settings need both form type 1 and the wireless method. The last row has
        // wireless with form type 0, so it must still show the baud rate and the cut-after field.
        const bool radio = c.FormType == 1 && c.Wireless;
        EXPECT_EQ(W->CB_wMBus_Mode->Visible(), radio);
        EXPECT_EQ(W->CB_wMBus_Radio_Channel->Visible(), radio);
        EXPECT_EQ(W->CB_MBus_Baud->Visible(), !radio);
        EXPECT_EQ(W->E_Opt_Cut_After->Visible(), !radio);
        EXPECT_EQ(W->Screen(), 1);
        EXPECT_FALSE(W->CB_HardwareType->Enabled());
    }
}

TEST_F(ScanWindowTest, TheAddressIsTakenFromParGenKeyByKey)
{
    // The two families of keys hold different numbers, so each part of the address shown tells
    // which key it came from. Only three keys of the first family and one of the second are
    // present.
    WriteFileWhole(File_ParGen, QByteArray("<?xml version=\"1.0\"?><ParGen>"
                                           "<Modbus_TCP_Slave_IP1>10</Modbus_TCP_Slave_IP1>"
                                           "<Modbus_TCP_Slave_IP2>1</Modbus_TCP_Slave_IP2>"
                                           "<Modbus_TCP_Slave_IP3>2</Modbus_TCP_Slave_IP3>"
                                           "<IP_1>172</IP_1></ParGen>"));
    struct Case {
        int Code;
        QStringList Expected;
    };
    const Case cases[] = {
        {15, {"10", "1", "2", "205"}},  // the fourth key is missing: kept
        {0, {"172", "168", "2", "205"}}, // another family's keys
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        Set_IP("192", "168", "2", "205");
        Open(c.Code);
        EXPECT_EQ((QStringList{W->E_IP1->Text(), W->E_IP2->Text(), W->E_IP3->Text(), W->E_IP4->Text()}),
                  c.Expected);
    }
    // A file that cannot be read leaves the address as it is.
    WriteFileWhole(File_ParGen, QByteArray("<ParGen><IP_1>"));
    // A full address is put in first, so that a part changed or emptied by the failed reading
    // would show.
    Set_IP("192", "168", "2", "205");
    Open(0);
    EXPECT_EQ(W->E_IP1->Text(), QStringLiteral("192"));
    // The unreadable file is passed over silently: opening the window must not bring up a message.
    EXPECT_TRUE(Messages().isEmpty());
}

// ---------------------------------------------------------------------------
// Refusals

TEST_F(ScanWindowTest, ABadAddressStartsNothing)
{
    // A part above 255, the broadcast address, the zero address and a multicast address come
    // first. The rest are parts that are not plain digits: a letter, an empty part, a sign, and
    // the $ that marks hexadecimal in Pascal-style number conversion.
    const QStringList bad[] = {
        {"192", "168", "2", "300"}, {"255", "255", "255", "255"}, {"0", "0", "0", "0"},
        {"224", "0", "0", "1"},     {"127", "0", "0", "x1"},      {"127", "0", "", "1"},
        {"127", "0", "0", "+1"},    {"127", "0", "0", "$1"},
    };
    // The address is checked for wired and wireless scans alike, so the whole list runs under both
    // methods.
    for (bool wireless : {false, true}) {
        for (const QStringList& ip : bad) {
            SCOPED_TRACE(ip.join('.').toStdString());
            Script.Shown.clear();
            Open(0, 1, wireless);
            // Zeroed after opening, so that only a clearing caused by the click is counted.
            View->Grid_Clears = 0;
            Set_IP(ip[0], ip[1], ip[2], ip[3]);
            W->BtnClick(W->Btn_StartScan);
            // The message repeats the parts as typed, not as converted: the empty third part gives
            // "127.0..1".
            EXPECT_EQ(Messages(), QStringList{"Invalid IP address: " + ip.join('.')});
            EXPECT_FALSE(W->TR_ScanDecode->InScan());
            EXPECT_EQ(W->Screen(), 1);
            EXPECT_EQ(View->Grid_Clears, 0);
        }
    }
}

TEST_F(ScanWindowTest, AWirelessPortOutsideItsRangeStartsNothing)
{
    // 65536 is the first number that no longer fits a 16-bit port. The others are far too large,
    // not a number, negative or empty, and each gets the same message.
    for (const char* port : {"70000", "abc", "-1", "65536", ""}) {
        SCOPED_TRACE(port);
        Script.Shown.clear();
        Open(0, 1, true);
        // The address is a good one, so the port alone can cause the refusal.
        Set_IP("127", "0", "0", "2");
        W->E_Port->SetText(QString::fromLatin1(port));
        View->Grid_Clears = 0;
        W->BtnClick(W->Btn_StartScan);
        EXPECT_EQ(Messages(), QStringList{Text(1238)});
        EXPECT_FALSE(W->TR_ScanDecode->InScan());
        EXPECT_EQ(W->Screen(), 1);
        EXPECT_EQ(View->Grid_Clears, 0);
    }
}

// ---------------------------------------------------------------------------
// Progress

TEST_F(ScanWindowTest, ProgressLinesAndHowTheyAreDrawn)
{
    // The first argument is the kind of report: 1 for the start, 2 for an address tried, 3 for the
    // end. Then come the number, whether a meter was found, and 1 for a primary or 2 for a
    // secondary scan. Primary numbers are shown in decimal, secondary ones as eight hexadecimal
    // digits.
    W->Scan_Event_Reported(1, 0, 0, 2);
    W->Scan_Event_Reported(2, 5, 0, 1);
    W->Scan_Event_Reported(2, 7, 1, 1);
    W->Scan_Event_Reported(2, 0x00012345, 1, 2);
    // As a signed number 0x90000001 is -1879048191. The line must still read 90000001, so the
    // number has to be formatted from its 32 bits and not from its signed value.
    W->Scan_Event_Reported(2, int32_t(0x90000001u), 1, 2); // digits from 8 on read negative
    W->Scan_Event_Reported(3, 0, 0, 2);
    QStringList lines;
    for (int i = 0; i < W->LB_AvailableDevice->Items()->Count(); ++i)
        lines << W->LB_AvailableDevice->Items()->Strings(i);
    EXPECT_EQ(lines, (QStringList{Text(1227), "ID = 5\t[NOT FOUND]", "ID = 7\t", "ID = 00012345", "ID = 90000001",
                                  Text(1228)}));

    struct Case {
        QString Line;
        QList<TProgressPart> Parts;
    };
    // A line with [NOT FOUND] is split at the tab into two red parts, the second at x = 70, and
    // the tab itself is in neither. Other lines stay one blue part, with a trailing tab kept in
    // the text.
    const Case cases[] = {
        {"ID = 5\t[NOT FOUND]", {{"ID = 5", 0, clRed}, {"[NOT FOUND]", 70, clRed}}},
        {"ID = 7\t", {{"ID = 7\t", 0, clBlue}}},
        {"ID = 00012345", {{"ID = 00012345", 0, clBlue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line.toStdString());
        const QList<TProgressPart> got = Progress_Line_Parts(c.Line);
        // This stops the case when the counts differ, so that the loop below does not index past
        // the shorter list.
        ASSERT_EQ(got.size(), c.Parts.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Text, c.Parts[i].Text);
            EXPECT_EQ(got[i].X, c.Parts[i].X);
            EXPECT_EQ(got[i].Color, c.Parts[i].Color);
        }
    }
}

// Pixels of one colour in a band of x of a list box line as drawn.
int Pixels_Of(const QImage& img, TRect line, int fromX, int toX, TColor color)
{
    // Only exact matches count. Pixels that smoothing blends with the background are left out,
    // which is why the tests ask for more than zero and not for a fixed number.
    const QRgb want = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    int n = 0;
    for (int y = line.Top; y < line.Bottom; ++y)
        for (int x = line.Left + fromX; x < std::min(line.Left + toX, line.Right); ++x)
            n += img.pixel(x, y) == want ? 1 : 0;
    return n;
}

TEST_F(ScanWindowTest, ProgressLinesAreDrawnInTheirColoursAndTheLastOneStaysInView)
{
    // Drawing needs the window shown and on screen 2, the one with the progress list.
    Open(15, 1, false);
    W->Show();
    W->Form_Style(2);
    TListBox* lb = W->LB_AvailableDevice;
    W->Scan_Event_Reported(2, 5, 0, 1);
    W->Scan_Event_Reported(2, 7, 1, 1);
    EXPECT_EQ(lb->TopIndex(), 0);
    const QImage img = W->RenderClient();
    // The picture is of the window's client area, so the list's origin is converted to the screen
    // and back to the window. Line rectangles built from it can then be used as pixel positions in
    // the picture.
    const TPoint at = W->ScreenToClient(lb->ClientToScreen(Point(0, 0)));
    const int h = lb->ItemHeight();
    const TRect notFound = Rect(at.X, at.Y, at.X + lb->ClientWidth(), at.Y + h);
    const TRect found = Rect(at.X, at.Y + h, at.X + lb->ClientWidth(), at.Y + 2 * h);
    // "ID = 5" red in the first 70 pixels, "[NOT FOUND]" red from 70 on.
    EXPECT_GT(Pixels_Of(img, notFound, 0, 70, clRed), 0);
    EXPECT_GT(Pixels_Of(img, notFound, 70, 200, clRed), 0);
    // The opposite colour must be missing over the whole band, which catches a line drawn in the
    // colour of its neighbour.
    EXPECT_EQ(Pixels_Of(img, notFound, 0, 200, clBlue), 0);
    EXPECT_GT(Pixels_Of(img, found, 0, 70, clBlue), 0);
    EXPECT_EQ(Pixels_Of(img, found, 0, 200, clRed), 0);

    // A long scan: the newest line stays in view at the bottom.
    for (int a = 8; a < 250; ++a)
        W->Scan_Event_Reported(2, a, 0, 1);
    // Two lines from before and 242 from the loop (8 to 249) make 244, so the last index is 243.
    const int last = lb->Items()->Count() - 1;
    EXPECT_GT(lb->TopIndex(), 0);
    EXPECT_LE(lb->TopIndex(), last);
    // The division drops a row that is only partly visible. With ten whole rows, for example, the
    // top index must be 244 - 10 = 234 for the newest line to be the last one fully in view.
    const int rows = lb->ClientHeight() / lb->ItemHeight();
    EXPECT_GE(rows, 10);
    EXPECT_EQ(lb->TopIndex() + rows, last + 1);
    W->Hide();
}

TEST_F(ScanWindowTest, ReportsFromAnotherThreadWaitForThisOne)
{
    // Both callbacks are fetched here, on the window's thread, and only called from the other one.
    TUpdateSlaveList wired = W->Queued_Scan_Report();
    TUpdateListWirelessSlave wireless = W->Queued_Wireless_Report();
    // Declared outside the thread and used by reference there, so it must live until the thread
    // has been joined.
    TWirelessSlaveRow row;
    row.LLA_Manu_str = QStringLiteral("ABB");
    // The reporting thread hands its reports on and goes on: it never waits
    // for this thread, which runs no message loop meanwhile.
    KalTest::BoundedThread t([&] {
        wired(2, 9, 1, 1);
        wireless(0, &row);
        wireless(1, nullptr); // a caller without a grid: nothing to show
    });
    // The join has a limit, so a report that waited for this thread would fail the test after five
    // seconds instead of hanging it.
    t.Join(5000, "the reporting thread");
    // The thread has finished, yet nothing is shown: the reports take effect when this thread runs
    // its queue. Afterwards there is one line and one row written, as the wireless report without
    // a row adds nothing.
    EXPECT_EQ(W->LB_AvailableDevice->Items()->Count(), 0);
    EXPECT_EQ(View->Row_Writes, 0);
    Run_Queued();
    EXPECT_EQ(W->LB_AvailableDevice->Items()->Count(), 1);
    EXPECT_EQ(View->Row_Writes, 1);

    // A report still queued when the window goes applies to nothing.
    KalTest::BoundedThread([&] { wired(2, 10, 1, 1); }).Join(5000, "the reporting thread");
    // The report is queued before the window is deleted and run after it. The pointer is cleared
    // so that nothing later reaches the deleted window through it.
    delete W;
    W = nullptr;
    Run_Queued();
}

// ---------------------------------------------------------------------------
// Wired scans, stepped against the gateway's script

class SteppedScanTest : public ScanWindowTest {
protected:
    // The base class goes first because it makes the window and the view. The gateway then knows
    // one meter, with one frame as its answer; a test that wants more meters appends them before
    // it starts the scan.
    void SetUp() override
    {
        ScanWindowTest::SetUp();
        Use_Stepped_Engine();
        Gateway_Script.Meters.append({5, 0x12345678, {Meter5_Frame()}, 0});
    }
    // Opens the window for a wired scan, chooses primary (index 0) or secondary (index 1), clicks
    // Start and checks that the scan screen is up. A failed ASSERT leaves only this function, so
    // the test that called it carries on.
    void Start_Wired(bool secondary)
    {
        Open(15, 1, false);
        Set_IP("127", "0", "0", "2");
        W->CB_ScanBy->SetItemIndex(secondary ? 1 : 0);
        W->BtnClick(W->Btn_StartScan);
        ASSERT_TRUE(W->TR_ScanDecode->InScan()) << W->TR_ScanDecode->Last_Error().toStdString();
        EXPECT_EQ(W->Screen(), 2);
        EXPECT_TRUE(W->T_InScan->Enabled());
        // Index 0 of the view's arrays is the wired tree, index 1 the wireless one. The tree stays
        // hidden while the scan runs.
        EXPECT_FALSE(View->Visible[0]);
    }
    QStringList Lines() const
    {
        QStringList l;
        for (int i = 0; i < W->LB_AvailableDevice->Items()->Count(); ++i)
            l << W->LB_AvailableDevice->Items()->Strings(i);
        return l;
    }
    // The poll's timer as it fires when the scan has ended.
    void Poll()
    {
        // The condition never holds, so stepping goes on past any intermediate state; the next
        // line makes sure that the scan is really over.
        Step_Until([] { return false; });
        ASSERT_FALSE(W->TR_ScanDecode->InScan());
        // Reports still queued are applied before the timer's handler is called, so the progress
        // list is complete when the screen changes.
        Run_Queued();
        W->T_InScanTimer(nullptr);
    }
};

TEST_F(SteppedScanTest, APrimaryScanListsEveryAddressThenShowsTheTree)
{
    Start_Wired(false);
    // The poll keeps waiting while the engine scans.
    W->T_InScanTimer(nullptr);
    // While the scan runs, a tick of the timer must neither stop the timer nor leave the scan
    // screen.
    EXPECT_TRUE(W->T_InScan->Enabled());
    EXPECT_EQ(W->Screen(), 2);
    Poll();
    const QStringList lines = Lines();
    EXPECT_TRUE(lines.contains("ID = 5\t"));
    // No meter answers at address 7, so it is listed with the mark. That the line is there at all
    // shows that the scan went on past the meter at 5.
    EXPECT_TRUE(lines.contains("ID = 7\t[NOT FOUND]"));
    EXPECT_EQ(W->Screen(), 3);
    EXPECT_FALSE(W->T_InScan->Enabled());
    EXPECT_TRUE(View->Visible[0]);
    EXPECT_EQ(W->L_Num_Slave->Caption(), QStringLiteral("1"));

    const auto tops = View->Top(TScanTree::Wired);
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0]->Text, QStringLiteral("Primary Address = 5 - Secondary Address = 12345678 - Manufacturer = "
                                            "ABB(1090) - Version = 1 - Type = 7"));
    EXPECT_TRUE(tops[0]->CheckBox && tops[0]->Tick);
    const auto records = View->Children(TScanTree::Wired, tops[0]);
    ASSERT_EQ(records.size(), 1u);
    // The last detail line has the data bytes 10 27 00 00, lowest first: 0x2710 = 10000. VIF 0x13
    // means volume in thousandths of a cubic metre, so the value is 10 m3.
    EXPECT_EQ(records[0]->Text, QStringLiteral("Value = 10 - Type = Volume m3 (U0S0T0)"));
    EXPECT_TRUE(records[0]->CheckBox && records[0]->Tick);
    const auto details = View->Children(TScanTree::Wired, records[0]);
    QStringList texts;
    for (const TRecNode* d : details) {
        texts << d->Text;
        EXPECT_FALSE(d->CheckBox);
        // Levels count from 0: the device, its records at 1, their detail lines at 2. Detail lines
        // carry no check box, as only devices and records can be chosen.
        EXPECT_EQ(d->Level, 2);
    }
    ASSERT_EQ(texts.size(), 12);
    EXPECT_EQ(texts.first(), QStringLiteral("Storage Number = 0"));
    EXPECT_EQ(texts[8], QStringLiteral("VIF = $13"));
    EXPECT_EQ(texts.last(), QStringLiteral("DATA = $10270000"));
    // The writers find the device's and record's places.
    auto list = List_Slaves_MBus.Lock();
    ASSERT_EQ(list->size(), 1);
    // The list's entries point at the tree's own nodes, so the same addresses must come back and
    // not merely equal texts.
    EXPECT_EQ((*list)[0]->Node, tops[0]);
    EXPECT_EQ((*list)[0]->List_Var[0]->Node, records[0]);
}

TEST_F(SteppedScanTest, ASecondaryScanShowsIdentificationNumbersBetweenItsStartAndEnd)
{
    // A second meter whose number starts with zeros, to tell the eight-digit progress line from
    // the shorter form in the tree.
    Gateway_Script.Meters.append({9, 0x00012345, {Fake_Meter_Frame(9, 0x00012345, 0x0442, 1, 7, Meter5_Records)}, 0});
    Start_Wired(true);
    Poll();
    const QStringList lines = Lines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.first(), Text(1227));
    EXPECT_EQ(lines.last(), Text(1228));
    EXPECT_TRUE(lines.contains("ID = 00012345"));
    EXPECT_TRUE(lines.contains("ID = 12345678"));
    const auto tops = View->Top(TScanTree::Wired);
    ASSERT_EQ(tops.size(), 2u);
    // The order in which the two meters are found is not fixed here. The texts are gathered and
    // searched, and exactly one of them must have the short number.
    QStringList shown;
    for (const TRecNode* t : tops)
        shown << t->Text;
    // The progress line counts eight digits; the device shows its number.
    EXPECT_TRUE(shown.filter(QStringLiteral("Secondary Address = 12345 - ")).size() == 1) << shown.join('|').toStdString();
}

TEST_F(SteppedScanTest, AScanAskedWhileOneRunsIsRefused)
{
    Start_Wired(false);
    // Steps until one meter is in the list, so that a second start would have something to lose.
    Step_Until([] { return List_Slaves_MBus.Count() == 1; });
    ASSERT_EQ(List_Slaves_MBus.Count(), 1);
    // The amount sent so far is noted, so that a refused start that still sends a request would
    // show.
    const qsizetype sent = Endpoint->SentData().size();
    W->BtnClick(W->Btn_StartScan);
    EXPECT_EQ(Messages(), QStringList{Text(1226)});
    EXPECT_EQ(List_Slaves_MBus.Count(), 1); // nothing emptied
    EXPECT_EQ(Endpoint->SentData().size(), sent);
    EXPECT_EQ(W->Screen(), 2);
}

TEST_F(SteppedScanTest, AGatewayThatDoesNotAnswerEndsOnTheFirstScreen)
{
    // Set before the scan starts, so that not even the first request is answered. The scan then
    // ends with result 2, one message and the first screen instead of an empty tree.
    Gateway_Script.Silent = true;
    Start_Wired(false);
    Poll();
    EXPECT_EQ(W->TR_ScanDecode->Result(), 2);
    EXPECT_EQ(Messages(), QStringList{Text(1229)});
    EXPECT_EQ(W->Screen(), 1);
}

TEST_F(SteppedScanTest, CutAfterIsHeldToTheFramesTheEngineReads)
{
    struct Case {
        const char* Typed;
        int Frames;
    };
    // A number is held to the range 1 to 250: 999 becomes 250, and 0 and -5 become 1. Text that is
    // not a number, the empty one included, gives 3 and not the lower limit.
    const Case cases[] = {{"999", 250}, {"0", 1}, {"-5", 1}, {"abc", 3}, {"", 3}, {"250", 250}, {"7", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        W->E_Opt_Cut_After->SetText(QString::fromLatin1(c.Typed));
        EXPECT_EQ(W->Cut_After_Frames(), c.Frames);
    }
    // The same limit must reach the engine: opening the window leaves the typed 999 as it is, and
    // the start hands over 250.
    W->E_Opt_Cut_After->SetText(QStringLiteral("999"));
    Start_Wired(false);
    EXPECT_EQ(W->TR_ScanDecode->Cut_After, 250);
}

// ---------------------------------------------------------------------------
// Wireless scans

class SteppedWirelessTest : public ScanWindowTest {
protected:
    void SetUp() override
    {
        ScanWindowTest::SetUp();
        Start_Stepped_Wireless_Scan();
    }
    // Gives a telegram straight to the engine as if the gateway had sent it from port 10001, then
    // runs the queue. When it returns, the grid and the tree already show the result.
    void Hear(const QByteArray& telegram)
    {
        W->TR_ScanDecode->UDP_Data_Received({telegram, Gateway, 10001});
        Run_Queued();
    }
};

TEST_F(SteppedWirelessTest, ATelegramFillsItsRow)
{
    EXPECT_EQ(W->Screen(), 4);
    EXPECT_EQ(W->TR_ScanDecode->wMBusMode, 1); // "S"
    Hear(Telegram_T);
    ASSERT_EQ(View->Rows.count(1), 1u);
    // Row 0 is the header, so the first device stands in row 1 and one device makes two rows.
    EXPECT_EQ(View->Row_Count, 2);
    double when = 0;
    {
        // The time of arrival is read from the list because the test cannot know it beforehand.
        // The inner block gives the lock back before the next telegram is heard.
        auto list = List_Slaves_wMBus.Lock();
        ASSERT_EQ(list->size(), 1);
        when = (*list)[0]->DateTime;
    }
    const TRecordingView::Row& r = View->Rows[1];
    // The maker, number, version and type stand twice in the row, and in this telegram both sets
    // are the same. In the grid the maker's code is hexadecimal, ABB(0442), unlike the decimal
    // ABB(1090) of the wired tree.
    EXPECT_EQ(r.Cells, (QStringList{"1", DateTimeToStr(when), "0x44", "ABB(0442)", "12345678", "1 (01)", "7 (07)",
                                    "ABB(0442)", "12345678", "1 (01)", "7 (07)", "-82"}));
    EXPECT_EQ(r.Color, Wireless_Readable_Color);
    EXPECT_EQ(r.Image, 1);

    // The same meter encrypted: the same row, now red with the lock.
    Hear(Telegram_Cripted());
    EXPECT_EQ(View->Rows[1].Color, Wireless_Cripted_Color);
    EXPECT_EQ(View->Rows[1].Image, 0);
    // The meter is recognised although its telegram changed, so its row is overwritten and none is
    // added.
    EXPECT_EQ(View->Row_Count, 2);

    // The poll ends on the wireless screen.
    W->TR_ScanDecode->Stop_Scan();
    Step_Until([] { return false; });
    W->T_InScanTimer(nullptr);
    EXPECT_EQ(W->Screen(), 5);
    EXPECT_FALSE(W->Btn_SaveConfManual->Visible());
}

TEST_F(SteppedWirelessTest, ARowClickShowsItsMeterAndTicksReachTheList)
{
    Hear(Telegram_T);
    // The second argument is the grid row, and row 1 is device 0 of the list.
    W->SG_WirelessClickCell(0, 1);
    const auto tops = View->Top(TScanTree::Wireless);
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0]->Text,
              QStringLiteral("Manufacturer = ABB - Address = 12345678 - Version = 1 - Device Type = 7"));
    const auto records = View->Children(TScanTree::Wireless, tops[0]);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->Text, QStringLiteral("Value = 10 - Type = Volume m3 (U0S0T0)"));
    EXPECT_EQ(View->Children(TScanTree::Wireless, records[0]).size(), 12u);
    EXPECT_TRUE(tops[0]->Tick && records[0]->Tick);

    // A change of a tick box goes straight to the list under the lock. The list must hold it,
    // because each later click on the row builds the tree from there.
    W->VST_WirelessChecked(records[0], false);
    W->VST_WirelessChecked(tops[0], false);
    {
        auto list = List_Slaves_wMBus.Lock();
        EXPECT_FALSE((*list)[0]->Enable);
        EXPECT_FALSE((*list)[0]->List_Var[0]->Enable);
    }
    // Clicked again, the boxes start from what the list holds.
    W->SG_WirelessClickCell(0, 1);
    EXPECT_FALSE(View->Top(TScanTree::Wireless)[0]->Tick);

    // A click on the header row or past the devices shows nothing.
    W->SG_WirelessClickCell(0, 5);
    // Row 5 has no device behind it, so the tree is emptied and does not keep the meter shown
    // before.
    EXPECT_TRUE(View->Nodes[1].empty());
}

// The tree is filled again by its own meter's telegrams only; the node at
// the focused place (here a detail line) and the expanded ones are again.
TEST_F(SteppedWirelessTest, OnlyTheShownMetersTelegramFillsTheTreeAgain)
{
    // The identification number is sent lowest byte first, so byte 4 holds its last two digits and
    // changing it makes another meter.
    QByteArray other = Telegram_T;
    other[4] = char(0x79); // meter 12345679
    Hear(Telegram_T);
    Hear(other);
    W->SG_WirelessClickCell(0, 1);
    ASSERT_EQ(W->Wireless_Tree_Device(), 0);
    // Kept to be compared after the other meter's telegram: the same node still in place means
    // that the tree was not built again.
    TRecNode* record = View->Children(TScanTree::Wireless, View->Top(TScanTree::Wireless)[0])[0];
    View->Top(TScanTree::Wireless)[0]->Open = true;
    record->Open = true;
    // Expansion, focus and scroll position are set by hand, as a user would leave them, to see
    // which of them outlive a refill.
    View->Focused[1] = View->Children(TScanTree::Wireless, record)[2];
    View->Offset[1] = TPoint{0, -18};

    Hear(other);
    EXPECT_EQ(View->Children(TScanTree::Wireless, View->Top(TScanTree::Wireless)[0])[0], record)
        << "another meter's telegram leaves the tree as it is";

    // Bytes 17 and 18 are the low bytes of the volume. 20 4E read lowest byte first is 0x4E20 =
    // 20000, and at a thousandth of a cubic metre each that is 20 m3.
    QByteArray again = Telegram_T;
    again[17] = char(0x20); // 20000 litres
    again[18] = char(0x4E);
    Hear(again);
    const auto tops = View->Top(TScanTree::Wireless);
    ASSERT_EQ(tops.size(), 1u);
    const auto records = View->Children(TScanTree::Wireless, tops[0]);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->Text, QStringLiteral("Value = 20 - Type = Volume m3 (U0S0T0)"));
    EXPECT_TRUE(tops[0]->Open && records[0]->Open);
    // The nodes are new, so the focus is compared by place: the third detail line of the first
    // record, as before.
    EXPECT_EQ(View->Focused[1], View->Children(TScanTree::Wireless, records[0])[2]);
    EXPECT_EQ(View->Offset[1].Y, -18);

    // A telegram that cannot be read empties the meter's records: so does
    // its tree, and the focus on a record's line falls back to the meter.
    Hear(Telegram_Cripted());
    ASSERT_EQ(View->Nodes[1].size(), 1u);
    EXPECT_TRUE(View->Nodes[1][0]->Text.endsWith(" - CRIPTED!!"));
    EXPECT_EQ(View->Focused[1], View->Nodes[1][0].get());
}

// The shown meter's records in another order: the expanded, selected and
// focused nodes are those of the same records (a detail line that of the
// same record's same line), wherever the records now stand. A record that
// is gone takes its look with it; the focus on it falls back to the meter.
TEST_F(SteppedWirelessTest, TheTreesLookFollowsTheRecordsByTheirKeys)
{
    // Meter 12345678 with these records (volume, flow temperature, volume
    // of storage 1).
    auto hear = [this](const QByteArray& records) {
        // The length byte does not count itself or the two bytes at the end. With all three
        // records the telegram has 15 + 16 + 2 = 33 bytes, so the length is 30.
        QByteArray t = Hex("00 44 42 04 78 56 34 12 01 07 7A 2A 00 00 00") + records + Hex("00 50");
        t[0] = char(t.size() - 3);
        Hear(t);
    };
    // Each record starts with its DIF and VIF. 04 13 is a 32-bit volume; 44 13 is the same with
    // the storage bit set, so it differs from the first only in its storage number. 02 5A is a
    // 16-bit flow temperature in tenths of a degree: 0x012C = 300 gives 30.
    const QByteArray volume = Hex("04 13 10 27 00 00"), flow = Hex("02 5A 2C 01"), stored = Hex("44 13 20 4E 00 00");
    hear(volume + flow + stored);
    W->SG_WirelessClickCell(0, 1);
    // Each record by its type, the meter "m"; a detail line as record.line.
    auto name = [this](const TRecNode* n) -> std::string {
        if (!n)
            return "none";
        // A detail line is named after the record above it; a device or record is named after
        // itself.
        const TRecNode* record = n->Level == 2 ? n->Parent : n;
        if (record->Level == 0)
            return "m";
        const QString text = record->Text;
        // The storage number is looked for in the unit text, (U0S1 against (U0S0, as both volumes
        // are otherwise of the same type. Volume is what remains when neither test fits.
        std::string s = text.contains("Flow") ? "flow" : text.contains("(U0S1") ? "stored" : "volume";
        if (n != record) {
            const auto lines = View->Children(TScanTree::Wireless, record);
            s += "." + std::to_string(std::find(lines.begin(), lines.end(), n) - lines.begin() + 1);
        }
        return s;
    };
    // The records in their order, then the look: "+" expanded, "*" selected.
    auto look = [&] {
        // Puts the whole look into one string, so that a failing step shows order, expansion,
        // selection and focus at once.
        std::string s;
        const auto top = View->Top(TScanTree::Wireless);
        if (top.empty())
            return s;
        for (TRecNode* r : View->Children(TScanTree::Wireless, top[0]))
            s += name(r) + (r->Open ? "+" : "") + (r->Chosen ? "*" : "") + " ";
        return s + "focus " + name(View->Focused[1]);
    };
    auto records = [this] { return View->Children(TScanTree::Wireless, View->Top(TScanTree::Wireless)[0]); };
    ASSERT_EQ(records().size(), 3u);
    View->Top(TScanTree::Wireless)[0]->Open = true;
    records()[1]->Open = true;    // flow
    records()[1]->Chosen = true;  // flow
    records()[2]->Chosen = true;  // stored
    // Index 3 is the fourth line, which the name above counts from 1: "flow.4".
    View->Focused[1] = View->Children(TScanTree::Wireless, records()[1])[3]; // flow's fourth line
    ASSERT_EQ(look(), "volume flow+* stored* focus flow.4");

    // The steps build on each other, each starting from the look the one before left, so their
    // order matters. When flow comes back in the last step it is neither expanded nor selected,
    // and the focus stays on the meter: the look of a vanished record is not remembered.
    struct Step {
        const char* Name;
        QByteArray Records;
        const char* Look;
    } steps[] = {
        {"reordered", stored + volume + flow, "stored* volume flow+* focus flow.4"},
        {"reordered again", flow + stored + volume, "flow+* stored* volume focus flow.4"},
        {"the focused record gone", stored + volume, "stored* volume focus m"},
        {"it comes back", flow + stored + volume, "flow stored* volume focus m"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        hear(s.Records);
        EXPECT_EQ(look(), s.Look);
        EXPECT_TRUE(View->Top(TScanTree::Wireless)[0]->Open);
    }
}

TEST_F(SteppedWirelessTest, AKeyIsTypedForAnEncryptedMeterOnly)
{
    Hear(Telegram_T);
    W->SG_WirelessDblClickCell(0, 1);
    // The dialog is counted and not just left unanswered, since a readable meter must not even
    // bring it up.
    EXPECT_EQ(Script.Count(TDialogKind::ModalForm), 0); // readable: no key asked

    Hear(Telegram_Cripted());
    W->SG_WirelessClickCell(0, 1);
    EXPECT_TRUE(View->Top(TScanTree::Wireless)[0]->Text.endsWith(" - CRIPTED!!"));
    // Near the window's bottom-right corner: the dialog stays inside.
    SetCursorPos(Point(W->Left() + W->Width() - 3, W->Top() + W->Height() - 3));
    TRect placed;
    // The answer is set up before the double click because the dialog runs inside that click. Its
    // rectangle is copied while the form is open, as the checks come after it has closed.
    Script.AnswerModal([&placed](TCustomForm* f) {
        auto* k = static_cast<TFInsertKeyWireless*>(f);
        placed = k->BoundsRect();
        k->E_Key->SetText(QStringLiteral("000102030405060708090A0B0C0D0E0F"));
        k->Btn_OKClick(nullptr);
    });
    W->SG_WirelessDblClickCell(0, 1);
    EXPECT_LE(placed.Right, W->Left() + W->Width());
    EXPECT_LE(placed.Bottom, W->Top() + W->Height());
    // The typed digits are pairs for the bytes 00 to 0F, so byte i of the stored key must be i. A
    // key stored in reverse order would not match.
    std::array<uint8_t, 16> expected{};
    for (int i = 0; i < 16; ++i)
        expected[size_t(i)] = uint8_t(i);
    auto list = List_Slaves_wMBus.Lock();
    EXPECT_TRUE((*list)[0]->Enable_Key);
    EXPECT_EQ((*list)[0]->Key, expected);
}

// ---------------------------------------------------------------------------
// Saving

class SaveTest : public ScanWindowTest {
protected:
    // Device code 15 is the default of these tests. Those about starting registers set
    // XML_Code_Dev to 0 afterwards, since code 15 asks for none.
    void SetUp() override
    {
        ScanWindowTest::SetUp();
        Open(15, 1, false);
    }
    // One wired meter found and shown.
    void Found()
    {
        // Stores the answer directly in the list, with no gateway or scan involved, then fills the
        // tree whose ticks the save takes.
        int index = -1;
        W->TR_ScanDecode->Store_Wired_Answer(index, Meter5_Frame());
        W->Show_Slave_in_Tree();
    }
    QString File() const { return W->FileName_MBus; }
};

TEST_F(SaveTest, ANewFileIsWrittenAndConfirmed)
{
    Found();
    // Only the node's tick is changed and no handler is called, so the 0 in the file shows that
    // saving takes the state from the tree.
    View->Top(TScanTree::Wired)[0]->Tick = false; // unticked in the tree
    W->BtnClick(W->Btn_SaveConf);
    EXPECT_EQ(Messages(), QStringList{Text(1230)});
    const QList<TWrittenNode> nodes = Read_Network(File());
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(nodes[0].Attr.value("Enable_Node"), QStringLiteral("0"));
    EXPECT_EQ(nodes[0].Attr.value("Cut_After"), QStringLiteral("2"));
    ASSERT_EQ(nodes[0].Vars.size(), 1);
    EXPECT_EQ(nodes[0].Vars[0].value("ModReg"), QStringLiteral("1"));
}

TEST_F(SaveTest, AnExistingFileIsAppendedOverwrittenOrLeft)
{
    struct Case {
        int Answer;
        int Nodes; // -1: the file is untouched
        QStringList Messages;
    };
    // With a file already there, Yes appends (one node becomes two), No overwrites it (one node)
    // and Cancel leaves it alone. Only the first two end with the message that confirms the save.
    const Case cases[] = {
        {mrYes, 2, {Text(1237), Text(1230)}},
        {mrNo, 1, {Text(1237), Text(1230)}},
        {mrCancel, -1, {Text(1237)}},
    };
    Found();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answer);
        // Each case starts from a file with exactly one node: the old one is removed and a first
        // save, which has nothing to ask about, writes it anew. The messages are cleared after
        // that, so only the second save is judged.
        QFile::remove(File());
        W->Select_SaveXML(0);
        const QByteArray before = ReadFileWhole(File());
        Script.Shown.clear();
        Script.Answer(c.Answer);
        W->Select_SaveXML(0);
        EXPECT_EQ(Messages(), c.Messages);
        EXPECT_EQ(Script.Count(TDialogKind::ModalForm), 0); // code 15: no register asked
        if (c.Nodes < 0) {
            EXPECT_EQ(ReadFileWhole(File()), before);
        } else {
            EXPECT_EQ(Read_Network(File()).size(), c.Nodes);
        }
    }
}

TEST_F(SaveTest, AnAppendForAFamilyWithRegistersAsksTheFirstOne)
{
    W->XML_Code_Dev = 0;
    Found();
    // This first save finds no file and asks for no register; the dialog belongs to appending.
    W->Select_SaveXML(0);
    Script.Shown.clear();
    // The question about the existing file comes first, then the register dialog, and each gets
    // its own prepared answer.
    Script.Answer(mrYes);
    Script.AnswerModal([](TCustomForm* f) {
        auto* s = static_cast<TFScanModbusStart*>(f);
        s->E_StartModAdd->SetText(QStringLiteral("100"));
        s->Btn_OKClick(nullptr);
    });
    W->Select_SaveXML(0);
    const QList<TWrittenNode> nodes = Read_Network(File());
    ASSERT_EQ(nodes.size(), 2);
    // The added node is the second one, and its first variable takes the register typed, 100.
    EXPECT_EQ(nodes[1].Vars[0].value("ModReg"), QStringLiteral("100"));

    // Cancel in the register dialog writes nothing.
    const QByteArray before = ReadFileWhole(File());
    // Yes to appending is not yet final: Cancel in the dialog after it must leave the file byte
    // for byte the same.
    Script.Answer(mrYes);
    Script.AnswerModal([](TCustomForm* f) { f->SetModalResult(mrCancel); });
    W->Select_SaveXML(0);
    EXPECT_EQ(ReadFileWhole(File()), before);
}

// The identification number as the meter writes it: its BCD digits without
// leading zeros, at least two, in the tree, the start-address grid and the
// network file.
TEST_F(SaveTest, IdentificationNumbersShowAndSaveWithoutLeadingZeros)
{
    W->XML_Code_Dev = 0;
    // The numbers are BCD, so 0x00012345 reads 12345 and 0x00000002 keeps two digits as 02. The
    // primary address is made from the lowest byte: 0x45 is 69 in decimal.
    for (uint32_t id : {0x00012345u, 0x00000002u}) {
        // A fresh -1 for each answer makes each of them a device of its own.
        int index = -1;
        W->TR_ScanDecode->Store_Wired_Answer(index, Fake_Meter_Frame(uint8_t(id & 0xFF), id, 0x0442, 1, 7, Meter5_Records));
    }
    W->Show_Slave_in_Tree();
    const auto tops = View->Top(TScanTree::Wired);
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_TRUE(tops[0]->Text.startsWith(QStringLiteral("Primary Address = 69 - Secondary Address = 12345 - ")))
        << tops[0]->Text.toStdString();
    EXPECT_TRUE(tops[1]->Text.startsWith(QStringLiteral("Primary Address = 2 - Secondary Address = 02 - ")))
        << tops[1]->Text.toStdString();
    Script.AnswerModal([](TCustomForm* f) {
        auto* d = static_cast<TFModbusStartAdd_SD*>(f);
        // Row 0 of the grid is the header, so the devices start in row 1, in the order of the
        // list.
        EXPECT_EQ(d->sga->GetCellEx(0, 1), QStringLiteral("69 - 12345"));
        EXPECT_EQ(d->sga->GetCellEx(0, 2), QStringLiteral("2 - 02"));
        d->Btn_OKClick(nullptr);
    });
    // Type 1 is the manual save: it opens the grid of start addresses, where type 0 would write a
    // new file without a dialog.
    W->Select_SaveXML(1);
    const QList<TWrittenNode> nodes = Read_Network(File());
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0].Attr.value("ID_Secondary"), QStringLiteral("12345"));
    EXPECT_EQ(nodes[1].Attr.value("ID_Secondary"), QStringLiteral("02"));
}

TEST_F(SaveTest, TheManualSaveTakesEachDevicesStartAddress)
{
    W->XML_Code_Dev = 0;
    Found();
    Script.AnswerModal([](TCustomForm* f) {
        auto* d = static_cast<TFModbusStartAdd_SD*>(f);
        EXPECT_EQ(d->sga->RowCount(), 2);
        EXPECT_EQ(d->sga->GetCellEx(0, 1), QStringLiteral("5 - 12345678"));
        // The grid proposes register 1. Typing 200 over it shows that the file takes the cell's
        // content and not the proposal.
        EXPECT_EQ(d->sga->GetCellEx(1, 1), QStringLiteral("1"));
        d->sga->SetCellEx(1, 1, QStringLiteral("200"));
        d->Btn_OKClick(nullptr);
    });
    W->Select_SaveXML(1);
    EXPECT_EQ(Messages(), QStringList{Text(1230)});
    const QList<TWrittenNode> nodes = Read_Network(File());
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(nodes[0].Vars[0].value("ModReg"), QStringLiteral("200"));
}

TEST_F(SaveTest, NothingFoundWritesAndShowsNothing)
{
    for (int type : {0, 1}) {
        W->Select_SaveXML(type);
        EXPECT_FALSE(FileExists(File()));
        EXPECT_TRUE(Script.Shown.isEmpty());
    }
    // Even with a file there, an empty list ends the save before the question of appending or
    // overwriting comes up.
    WriteFileWhole(File(), QByteArray("<M-Bus_Network/>"));
    W->Select_SaveXML(0);
    EXPECT_TRUE(Script.Shown.isEmpty());
}

TEST_F(SaveTest, ASaveThatFailsShowsWhyAndLeavesTheFile)
{
    Found();
    // A file to append to that cannot be read.
    WriteFileWhole(File(), QByteArray("<M-Bus_Network><Nodo"));
    Script.Answer(mrYes);
    W->Select_SaveXML(0);
    // The first message is the question about the existing file, the second the error. Yes was
    // answered, so the failure comes from reading the old file, which must keep its content.
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_NE(Messages()[1], Text(1230));
    EXPECT_EQ(Script.Shown[1].Type, mtError);
    EXPECT_EQ(ReadFileWhole(File()), QByteArray("<M-Bus_Network><Nodo"));

    // A folder that is not there.
    Script.Shown.clear();
    // There is no file at this path, so no question is asked and the error is the only message.
    W->FileName_MBus = Tmp.path() + "/missing/M_Bus.xml";
    W->Select_SaveXML(0);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Script.Shown[0].Type, mtError);
    EXPECT_FALSE(FileExists(W->FileName_MBus));
}

TEST_F(SaveTest, TheManualSaveButtonByScreenAndFamily)
{
    struct Case {
        int Code, Screen;
        bool Shown;
    };
    // Code 15 has no manual save on either result screen. Codes 6 and 11 hide it on the wired
    // screen 3, yet 6 offers it on the wireless screen 5, so neither the code nor the screen
    // decides alone.
    const Case cases[] = {{15, 3, false}, {15, 5, false}, {6, 3, false}, {11, 3, false},
                          {6, 5, true},   {0, 3, true},   {0, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Code << " on " << c.Screen);
        W->XML_Code_Dev = c.Code;
        W->Form_Style(c.Screen);
        EXPECT_EQ(W->Btn_SaveConfManual->Visible(), c.Shown);
        EXPECT_TRUE(W->Btn_NewScan->Visible());
        EXPECT_TRUE(W->Btn_SaveConf->Visible());
        EXPECT_FALSE(W->Btn_StartScan->Visible());
        // The save button follows New Scan with a gap of 8 pixels, whichever family or result
        // screen is shown.
        EXPECT_EQ(W->Btn_SaveConf->Left(), W->Btn_NewScan->Left() + W->Btn_NewScan->Width() + 8);
    }
}

TEST_F(SaveTest, NewScanEmptiesTheWiredListOnly)
{
    Found();
    // An empty wireless device is enough, since the test only counts whether it is still there
    // after the click.
    auto* wireless = new TSlave_wMBus;
    List_Slaves_wMBus.Add(wireless);
    W->Form_Style(3);
    W->BtnClick(W->Btn_NewScan);
    EXPECT_EQ(List_Slaves_MBus.Count(), 0);
    EXPECT_TRUE(View->Nodes[0].empty());
    EXPECT_EQ(List_Slaves_wMBus.Count(), 1);
    EXPECT_EQ(W->Screen(), 1);
}

} // namespace

namespace {

TEST_F(ScanWindowTest, SerialPortsAreListedAsCOMNumbers)
{
    auto ports = std::make_unique<Sys::FakeSerialPorts>();
    // Neither name holds a COM number: the number shown is the place in the list, counted from 1.
    ports->Ports = {"/dev/ttyS0", "/dev/ttyUSB0"};
    Sys::SetSerialPorts(std::move(ports));
    Open();
    QStringList items;
    for (int i = 0; i < W->CB_ComPort->Items()->Count(); ++i)
        items << W->CB_ComPort->Items()->Strings(i);
    EXPECT_EQ(items, (QStringList{"COM1", "COM2"}));
    EXPECT_EQ(W->CB_ComPort->ItemIndex(), 0);
    // The system now has no ports. The refresh button must empty the list and leave nothing
    // selected, index -1, instead of keeping the old choice.
    Sys::SetSerialPorts(std::make_unique<Sys::FakeSerialPorts>());
    W->Btn_COM_ListClick(nullptr);
    EXPECT_EQ(W->CB_ComPort->Items()->Count(), 0);
    EXPECT_EQ(W->CB_ComPort->ItemIndex(), -1);
    // Takes the fake ports away again, so that they do not reach the tests that run after this
    // one.
    Sys::SetSerialPorts(nullptr);
}

TEST_F(ScanWindowTest, ADotInTheAddressMovesToTheNextPart)
{
    Open();
    W->Show();
    const std::array<TEdit*, 4> edits{W->E_IP1, W->E_IP2, W->E_IP3, W->E_IP4};
    for (TEdit* e : edits)
        e->SetText(QString());
    // The keys go to the focused control, so the window has to be shown and the first part focused
    // before anything is typed.
    SetFocusedWindow(W->E_IP1);
    for (QChar ch : QStringLiteral("10.0.0.42."))
        Input::Char(ch);
    // The dots are used up by the move and appear in no part. The last one, typed in the fourth
    // part, is dropped as well.
    EXPECT_EQ((QStringList{W->E_IP1->Text(), W->E_IP2->Text(), W->E_IP3->Text(), W->E_IP4->Text()}),
              (QStringList{"10", "0", "0", "42"}));
    EXPECT_EQ(FocusedControl(), W->E_IP4); // the last part has no next
    W->Hide();
}

} // namespace
