// The window's real device trees: node texts in the node records, check
// boxes, and ticks that reach the writer and the wireless list.
#include "ScanWindowKit.h"
#include "NetworkFlags.h"
#include "TreeKit.h"

#include "mbus/UScanDecodeTrees.h"
#include "platform/controls/Input.h"
#include "platform/controls/ScrollBars.h"
#include "platform/xml/XmlDoc.h"
#include "treeview/LazyTrees.h"

#include <QFile>

namespace {

class RealTreeTest : public ScanWindowTest {
protected:
    void SetUp() override
    {
        Recording_View = false;
        ScanWindowTest::SetUp();
        VST = dynamic_cast<TLazyStringTree*>(W->FindComponent(QStringLiteral("VST")));
        VST_Wireless = dynamic_cast<TLazyStringTree*>(W->FindComponent(QStringLiteral("VST_Wireless")));
        ASSERT_TRUE(VST && VST_Wireless);
    }
    static QString Caption(TLazyStringTree* t, PLazyNode n) { return t->GetNodeRecord<TMyRec>(n)->Caption; }
    static std::vector<PLazyNode> Children(PLazyNode n)
    {
        std::vector<PLazyNode> r;
        for (PLazyNode c = n->FirstChild; c; c = c->NextSibling)
            r.push_back(c);
        return r;
    }
    // Enable_Node, then each variable's Enable, as Save Conf. writes them
    // (each save on its own, not added to the last).
    QStringList Saved()
    {
        QFile::remove(W->FileName_MBus);
        W->Select_SaveXML(0);
        XmlDocument doc;
        doc.LoadFromFile(W->FileName_MBus);
        const XmlNode node = doc.DocumentElement().ChildElement(QStringLiteral("Nodo"));
        QStringList r{node.Attribute(QStringLiteral("Enable_Node")).ToString()};
        for (const XmlNode& v : node.ChildElements())
            if (v.NodeName() == QStringLiteral("Variabile"))
                r << v.Attribute(QStringLiteral("Enable")).ToString();
        return r;
    }
    TLazyStringTree* VST = nullptr;
    TLazyStringTree* VST_Wireless = nullptr;
};

TEST_F(RealTreeTest, TheWiredTreeHoldsTheTextsAndTheUsersTicksReachTheFile)
{
    Open(15, 1, false);
    int index = -1;
    W->TR_ScanDecode->Store_Wired_Answer(index, Fake_Meter_Frame(5, 0x12345678, 0x0442, 1, 7, Meter5_Records));
    W->Form_Style(3);
    W->Show_Slave_in_Tree();
    EXPECT_TRUE(VST->Visible());
    const auto tops = Children(VST->RootNode());
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(Caption(VST, tops[0]), QStringLiteral("Primary Address = 5 - Secondary Address = 12345678 - "
                                                    "Manufacturer = ABB(1090) - Version = 1 - Type = 7"));
    EXPECT_EQ(VST->GetCheckType(tops[0]), ctTriStateCheckBox);
    EXPECT_EQ(VST->GetCheckState(tops[0]), csCheckedNormal);
    EXPECT_EQ(VST->GetNodeLevel(tops[0]), 0u);
    const auto records = Children(tops[0]);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Caption(VST, records[0]), QStringLiteral("Value = 10 - Type = Volume m3 (U0S0T0)"));
    const auto details = Children(records[0]);
    ASSERT_EQ(details.size(), 12u);
    EXPECT_EQ(VST->GetCheckType(details[0]), ctNone);
    EXPECT_EQ(Caption(VST, details[11]), QStringLiteral("DATA = $10270000"));

    // The record unticked in the tree is written disabled; the meter, left
    // with no ticked record, follows it.
    VST->SetCheckState(records[0], csUncheckedNormal);
    EXPECT_EQ(VST->GetCheckState(tops[0]), csUncheckedNormal);
    W->Select_SaveXML(0);
    XmlDocument doc;
    doc.LoadFromFile(W->FileName_MBus);
    const XmlNode node = doc.DocumentElement().ChildElement(QStringLiteral("Nodo"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node.Attribute(QStringLiteral("Enable_Node")).ToString(), QStringLiteral("0"));
    EXPECT_EQ(node.ChildElement(QStringLiteral("Variabile")).Attribute(QStringLiteral("Enable")).ToString(),
              QStringLiteral("0"));

    // A new scan's emptying leaves no node behind.
    W->BtnClick(W->FindComponent(QStringLiteral("Btn_NewScan")));
    EXPECT_EQ(VST->RootNodeCount(), 0u);
}

TEST_F(RealTreeTest, AGridClickShowsTheMeterAndTicksChangeTheList)
{
    auto* d = new TSlave_wMBus;
    d->ALA_Manu_str = QStringLiteral("ABB");
    d->ALA_Address = 0x12345678;
    d->ALA_Version = 1;
    d->ALA_DeviceType = 7;
    for (bool real : {true, false}) {
        auto* v = new TVariable_MBus;
        v->Real_Wireless_Var = real;
        v->ValueStr = QStringLiteral("10");
        v->Desc_Type_Data = QStringLiteral("Volume m3");
        d->List_Var.append(v);
    }
    d->List_Var[1]->Enable = false;
    List_Slaves_wMBus.Add(d);
    TWirelessSlaveRow row;
    row.ALA_Manu_str = QStringLiteral("ABB");
    Open(15, 1, true);
    W->Form_Style(5);
    W->Wireless_Slave_Updated(0, row);

    const TPoint p = Wireless_Cell_Centre(W, 2, 1);
    Input::Click(Wireless_Grid(W), p.X, p.Y);
    const auto tops = Children(VST_Wireless->RootNode());
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(Caption(VST_Wireless, tops[0]),
              QStringLiteral("Manufacturer = ABB - Address = 12345678 - Version = 1 - Device Type = 7"));
    const auto records = Children(tops[0]);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Caption(VST_Wireless, records[1]), QStringLiteral("Idle Filler"));
    EXPECT_EQ(VST_Wireless->GetCheckState(records[0]), csCheckedNormal);
    EXPECT_EQ(VST_Wireless->GetCheckState(records[1]), csUncheckedNormal);
    EXPECT_EQ(VST_Wireless->GetCheckState(tops[0]), csMixedNormal) << "one of two records ticked";
    EXPECT_TRUE(d->Enable);

    VST_Wireless->SetCheckState(records[0], csUncheckedNormal);
    EXPECT_FALSE(d->List_Var[0]->Enable);
    EXPECT_EQ(VST_Wireless->GetCheckState(tops[0]), csUncheckedNormal);
    EXPECT_FALSE(d->Enable) << "no record ticked: the meter is off";
    VST_Wireless->SetCheckState(records[1], csCheckedNormal);
    EXPECT_TRUE(d->List_Var[1]->Enable);
    EXPECT_TRUE(d->Enable);
    // The meter ticked carries the tick to every record.
    VST_Wireless->SetCheckState(tops[0], csCheckedNormal);
    EXPECT_TRUE(d->List_Var[0]->Enable && d->List_Var[1]->Enable && d->Enable);
    VST_Wireless->SetCheckState(tops[0], csUncheckedNormal);
    EXPECT_FALSE(d->List_Var[0]->Enable || d->List_Var[1]->Enable || d->Enable);
}

// Lines wider than the wireless tree: the meter's line (its node made
// while the tree shows, its text given after) and the DATA line of a second
// record holding a text of 60 or 100 bytes; and a meter whose data cannot be
// read, its line alone. Right after the meter's row of the grid is clicked,
// and with the window narrowed a pixel at a time, each line in view can be
// scrolled to its end and the horizontal bar shows.
TEST_F(RealTreeTest, EveryWirelessLineCanBeScrolledToItsEnd)
{
    Open(15, 1, true);
    W->Form_Style(5);
    VST_Wireless->HandleNeeded();
    // How far the node's text ends right of the client once the tree is
    // scrolled as far right as it goes (0 or less: its end is in view).
    auto beyond = [&](PLazyNode n) {
        VST_Wireless->SetTopNode(n);
        VST_Wireless->Perform(WM_HSCROLL, SB_RIGHT);
        VST_Wireless->Canvas()->Font().Assign(*VST_Wireless->Font());
        return VST_Wireless->GetDisplayRect(n, -1, true, true).Left + VST_Wireless->TextMargin() +
               VST_Wireless->Canvas()->TextWidth(Caption(VST_Wireless, n)) - VST_Wireless->ClientWidth();
    };
    auto hbar = [&] { return VST_Wireless->ScrollBarsState()->Bar(SB_HORZ).Shown; };
    struct Case {
        const char* Name;
        int TextBytes; // the second record's text; 0: no records
    } const cases[] = {{"a 60-byte text", 60}, {"a 100-byte text", 100}, {"no records readable", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        List_Slaves_wMBus.Free_All();
        auto* d = new TSlave_wMBus;
        d->ALA_Manu_str = QStringLiteral("ABB");
        d->ALA_Address = 0x12345678;
        d->ALA_Version = 1;
        d->ALA_DeviceType = 7;
        d->Cripted = c.TextBytes == 0;
        if (c.TextBytes > 0)
            for (const QString& data : {QStringLiteral("10270000"), QString(2 * c.TextBytes, QLatin1Char('4'))}) {
                auto* v = new TVariable_MBus;
                v->Real_Wireless_Var = true;
                v->ValueStr = QStringLiteral("10");
                v->Desc_Type_Data = QStringLiteral("Volume m3");
                v->totdati = data;
                d->List_Var.append(v);
            }
        List_Slaves_wMBus.Add(d);
        TWirelessSlaveRow row;
        row.ALA_Manu_str = QStringLiteral("ABB");
        W->Wireless_Slave_Updated(0, row);
        // The window narrower than the meter's line when the meter's row is
        // clicked: the meter alone is in view.
        W->SetBounds(0, 0, 440, 539);
        const TPoint p = Wireless_Cell_Centre(W, 2, 1);
        Input::Click(Wireless_Grid(W), p.X, p.Y);
        PLazyNode meter = VST_Wireless->RootNode()->FirstChild;
        ASSERT_TRUE(meter);
        EXPECT_TRUE(hbar()) << "no bar for the meter's line: content width " << VST_Wireless->RangeX()
                            << ", client " << VST_Wireless->ClientWidth();
        EXPECT_LE(beyond(meter), 0) << "the meter's line cannot be scrolled to its end";
        if (c.TextBytes == 0)
            continue;
        ASSERT_TRUE(meter->FirstChild && meter->FirstChild->NextSibling);
        PLazyNode record = meter->FirstChild->NextSibling;
        VST_Wireless->SetExpanded(record, true);
        PLazyNode data = record->LastChild;
        ASSERT_TRUE(Caption(VST_Wireless, data).startsWith(QStringLiteral("DATA = $")));
        // Narrower a pixel at a time: the meter alone in view, then with its
        // records open.
        for (int width = 439; width >= 420; --width) {
            SCOPED_TRACE("the window " + std::to_string(width) + " wide");
            W->SetBounds(0, 0, width, 539);
            VST_Wireless->SetExpanded(meter, false);
            ASSERT_GT(VST_Wireless->ClientWidth(), 0);
            EXPECT_LE(beyond(meter), 0) << "the meter's line cannot be scrolled to its end";
            EXPECT_TRUE(hbar());
            VST_Wireless->SetExpanded(meter, true);
            EXPECT_LE(beyond(data), 0) << "the DATA line cannot be scrolled to its end";
            EXPECT_TRUE(hbar());
        }
    }
}

// A meter's tick and its records' ticks follow each other, and Save Conf.
// writes what the tree shows.
TEST_F(RealTreeTest, AMetersTickAndItsRecordsTicksFollowEachOtherIntoTheFile)
{
    Open(15, 1, false);
    int index = -1;
    // Meter 5 with three records.
    W->TR_ScanDecode->Store_Wired_Answer(
        index, Fake_Meter_Frame(5, 0x12345678, 0x0442, 1, 7, Hex("04 13 10 27 00 00 02 5A 2C 01 04 13 20 4E 00 00")));
    W->Form_Style(3);
    W->Show_Slave_in_Tree();
    const auto tops = Children(VST->RootNode());
    ASSERT_EQ(tops.size(), 1u);
    const auto records = Children(tops[0]);
    ASSERT_EQ(records.size(), 3u);
    PLazyNode meter = tops[0];
    auto states = [&] {
        QStringList r;
        for (PLazyNode n : {meter, records[0], records[1], records[2]}) {
            const TCheckState s = VST->GetCheckState(n);
            r << (s == csCheckedNormal ? "on" : s == csUncheckedNormal ? "off" : s == csMixedNormal ? "mixed" : "?");
        }
        return r;
    };
    struct Step {
        PLazyNode node;
        TCheckState to;
        QStringList shown, saved;
    } steps[] = {
        {meter, csUncheckedNormal, {"off", "off", "off", "off"}, {"0", "0", "0", "0"}},
        {meter, csCheckedNormal, {"on", "on", "on", "on"}, {"1", "1", "1", "1"}},
        {records[1], csUncheckedNormal, {"mixed", "on", "off", "on"}, {"1", "1", "0", "1"}},
        {records[0], csUncheckedNormal, {"mixed", "off", "off", "on"}, {"1", "0", "0", "1"}},
        {records[2], csUncheckedNormal, {"off", "off", "off", "off"}, {"0", "0", "0", "0"}},
        {records[0], csCheckedNormal, {"mixed", "on", "off", "off"}, {"1", "1", "0", "0"}},
        {meter, csCheckedNormal, {"on", "on", "on", "on"}, {"1", "1", "1", "1"}},
    };
    int i = 0;
    for (const Step& step : steps) {
        VST->SetCheckState(step.node, step.to);
        EXPECT_EQ(states(), step.shown) << "step " << i;
        EXPECT_EQ(Saved(), step.saved) << "step " << i;
        ++i;
    }
}

} // namespace

namespace {

TEST_F(RealTreeTest, EachNodesImageIsItsLevel)
{
    Open(15, 1, false);
    int index = -1;
    W->TR_ScanDecode->Store_Wired_Answer(index, Fake_Meter_Frame(5, 0x12345678, 0x0442, 1, 7, Meter5_Records));
    W->Show_Slave_in_Tree();
    PLazyNode top = VST->RootNode()->FirstChild;
    ASSERT_TRUE(top && top->FirstChild && top->FirstChild->FirstChild);
    const PLazyNode nodes[] = {top, top->FirstChild, top->FirstChild->FirstChild->NextSibling};
    for (int level = 0; level < 3; ++level) {
        for (TLTImageKind kind : {ikNormal, ikSelected}) {
            bool ghosted = false;
            int image = -1;
            TCustomImageList* list = VST->Images();
            VST->OnGetImageIndexEx(VST, nodes[level], kind, 0, ghosted, image, list);
            EXPECT_EQ(image, level);
        }
    }
    EXPECT_EQ(VST->Images()->Count(), 3);
}

TEST_F(RealTreeTest, AClickOnAWirelessCheckBoxReachesTheList)
{
    auto* d = new TSlave_wMBus;
    auto* v = new TVariable_MBus;
    v->Real_Wireless_Var = true;
    d->List_Var.append(v);
    List_Slaves_wMBus.Add(d);
    Open(15, 1, true);
    W->Show();
    W->Form_Style(5);
    W->Show_Slave_in_Tree_Wireless(0);
    PLazyNode top = VST_Wireless->RootNode()->FirstChild;
    ASSERT_TRUE(top);
    TPoint p;
    ASSERT_TRUE(Check_Box_Point(VST_Wireless, top, p));
    Input::Click(VST_Wireless, p.X, p.Y);
    EXPECT_FALSE(TBaseLazyTree::IsCheckStateChecked(VST_Wireless->GetCheckState(top)));
    EXPECT_FALSE(d->Enable);
    Input::Click(VST_Wireless, p.X, p.Y);
    EXPECT_TRUE(d->Enable);
    W->Hide();
}

} // namespace

namespace {

// Meter ABB 12345678 heard by radio with these records (short header, in
// plain, RSSI byte 50h).
QByteArray Radio_Telegram(const QByteArray& records)
{
    QByteArray t = Hex("00 44 42 04 78 56 34 12 01 07 7A 2A 00 00 00") + records + Hex("00 50");
    t[0] = char(t.size() - 3);
    return t;
}

// A wireless scan stepped against the gateway's script, with the window's
// real trees on the screen.
class RealWirelessTreeTest : public RealTreeTest {
protected:
    void SetUp() override
    {
        RealTreeTest::SetUp();
        Start_Stepped_Wireless_Scan(true);
    }
    void TearDown() override
    {
        W->Hide();
        RealTreeTest::TearDown();
    }
    void Hear(const QByteArray& records)
    {
        W->TR_ScanDecode->UDP_Data_Received({Radio_Telegram(records), QStringLiteral("127.0.0.2"), 10001});
        Run_Queued();
    }
    // A click on a part of the node's row, scrolled into view first as a
    // user scrolls to it.
    void Click_Part(PLazyNode n, THitPosition part, TShiftState shift = 0)
    {
        VST_Wireless->ScrollIntoView(n, false);
        TPoint p;
        ASSERT_TRUE(Node_Part_Point(VST_Wireless, n, part, p));
        Input::Click(VST_Wireless, p.X, p.Y, mbLeft, shift);
    }
    PLazyNode Meter() const { return VST_Wireless->RootNode()->FirstChild; }
    PLazyNode Record(int r) const
    {
        const auto records = Children(Meter());
        return r < int(records.size()) ? records[size_t(r)] : nullptr;
    }
    // The meter's box, then each record's, as the tree shows them.
    QStringList Shown() const
    {
        QStringList r;
        std::vector<PLazyNode> nodes{Meter()};
        for (PLazyNode n : Children(Meter()))
            nodes.push_back(n);
        for (PLazyNode n : nodes) {
            const TCheckState s = VST_Wireless->GetCheckState(n);
            r << (s == csCheckedNormal ? "on" : s == csUncheckedNormal ? "off" : s == csMixedNormal ? "mixed" : "?");
        }
        return r;
    }
    // What the user made of the tree's look: the expanded rows (the meter
    // "m", records by number), the selected rows, the focused row and the
    // scroll position.
    QStringList Look() const
    {
        QStringList r;
        if (VST_Wireless->GetExpanded(Meter()))
            r << "m open";
        const auto records = Children(Meter());
        for (size_t i = 0; i < records.size(); ++i)
            if (VST_Wireless->GetExpanded(records[i]))
                r << QString::number(i + 1) + " open";
        if (VST_Wireless->GetSelected(Meter()))
            r << "m selected";
        for (size_t i = 0; i < records.size(); ++i)
            if (VST_Wireless->GetSelected(records[i]))
                r << QString::number(i + 1) + " selected";
        const PLazyNode f = VST_Wireless->FocusedNode();
        if (f == Meter())
            r << "focus m";
        for (size_t i = 0; i < records.size(); ++i) {
            if (f == records[i])
                r << "focus " + QString::number(i + 1);
            const auto details = Children(records[i]);
            for (size_t k = 0; k < details.size(); ++k)
                if (f == details[k])
                    r << "focus " + QString::number(i + 1) + "." + QString::number(k + 1);
        }
        r << "offset " + QString::number(VST_Wireless->OffsetY());
        return r;
    }
};

// The user's ticks outlive the meter's next telegrams: the records made
// again keep them where their headers are the same, the tree shows the new
// records at once, and Save Conf. writes what the tree shows.
TEST_F(RealWirelessTreeTest, TicksChangedDuringTheScanAreKeptOnTheScreenAndInTheFile)
{
    // Volume, flow temperature, volume of storage 1.
    const QByteArray volume = Hex("04 13 10 27 00 00"), flow = Hex("02 5A 2C 01"), stored = Hex("44 13 20 4E 00 00");
    const QByteArray flowInDegrees = Hex("02 5B 1E 00"); // another VIF: another header
    Hear(volume + flow + stored);
    const TPoint cell = Wireless_Cell_Centre(W, 2, 1);
    Input::Click(Wireless_Grid(W), cell.X, cell.Y);
    ASSERT_EQ(W->Wireless_Tree_Device(), 0);
    ASSERT_TRUE(Meter() && Record(2));
    Click_Part(Meter(), hiOnItemButton);
    Click_Part(Record(2), hiOnItemLabel);
    Click_Part(Record(0), hiOnItemLabel, ssCtrl);
    Click_Part(Record(2), hiOnItemButton);
    const QStringList look = Look();
    EXPECT_TRUE(look.contains("m open") && look.contains("3 open") && look.contains("focus 1") &&
                look.contains("1 selected") && look.contains("3 selected") && !look.contains("2 selected"))
        << look.join(", ").toStdString();

    struct Step {
        const char* Name;
        std::function<void()> Act;
        QStringList Shown, Saved;
        bool Heard = false; // a telegram: the tree's look must stay as it was
        const char* Volume = "Value = 10 - Type = Volume m3 (U0S0T0)"; // record 1 as the tree shows it
    } steps[] = {
        {"record 2 unticked with the mouse", [&] { Click_Part(Record(1), hiOnItemCheckbox); },
         {"mixed", "on", "off", "on"}, {"1", "1", "0", "1"}},
        {"a telegram with new values", [&] { Hear(Hex("04 13 11 27 00 00 02 5A 2D 01 44 13 21 4E 00 00")); },
         {"mixed", "on", "off", "on"}, {"1", "1", "0", "1"}, true, "Value = 10.001 - Type = Volume m3 (U0S0T0)"},
        {"a telegram whose record 2 has another header", [&] { Hear(volume + flowInDegrees + stored); },
         {"on", "on", "on", "on"}, {"1", "1", "1", "1"}, true},
        {"the meter unticked with the mouse", [&] { Click_Part(Meter(), hiOnItemCheckbox); },
         {"off", "off", "off", "off"}, {"0", "0", "0", "0"}},
        {"a telegram with the same headers", [&] { Hear(volume + flowInDegrees + stored); },
         {"off", "off", "off", "off"}, {"0", "0", "0", "0"}, true},
        // Unticking the meter was a choice for all of its records, this one
        // too: it comes back unticked.
        {"a telegram whose record 2 has its first header again", [&] { Hear(volume + flow + stored); },
         {"off", "off", "off", "off"}, {"0", "0", "0", "0"}, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        const QStringList before = Look();
        s.Act();
        ASSERT_TRUE(Meter());
        EXPECT_EQ(Shown().join(' ').toStdString(), s.Shown.join(' ').toStdString());
        EXPECT_EQ(Saved().join(' ').toStdString(), s.Saved.join(' ').toStdString());
        EXPECT_EQ(Caption(VST_Wireless, Record(0)).toStdString(), s.Volume);
        if (s.Heard) {
            EXPECT_EQ(Look().join(", ").toStdString(), before.join(", ").toStdString());
        }
    }
}

// Looking at a meter changes none of the user's choices: Save Conf. writes
// the same file whichever meter the tree shows, or none, after every
// telegram, and the tree of each meter shows what is written.
TEST_F(RealWirelessTreeTest, SaveWritesTheSameFileWhicheverMeterIsShown)
{
    const QByteArray volume = Hex("04 13 10 27 00 00"), flow = Hex("02 5A 2C 01"), stored = Hex("44 13 20 4E 00 00");
    const QByteArray flowRate = Hex("04 3B 10 00 00 00"); // a header none of the meters sent before
    // Meters ...78 (row 1), ...79 (row 2) and ...7A (row 3).
    auto hear = [this](int meter, const QByteArray& records) {
        QByteArray t = Radio_Telegram(records);
        t[4] = char(0x78 + meter);
        W->TR_ScanDecode->UDP_Data_Received({t, QStringLiteral("127.0.0.2"), 10001});
        Run_Queued();
    };
    // Mode 5, the data not starting 2Fh 2Fh: not readable.
    auto hearCripted = [&](int meter) {
        QByteArray t = Radio_Telegram(Hex("11 22 33 44"));
        t[4] = char(0x78 + meter);
        t[14] = char(0x05);
        W->TR_ScanDecode->UDP_Data_Received({t, QStringLiteral("127.0.0.2"), 10001});
        Run_Queued();
    };
    // A click on the meter's row; -1: on no meter's, the tree shows none.
    auto show = [this](int meter) {
        if (meter < 0) {
            W->SG_WirelessClickCell(0, 4); // past the meters
        } else {
            const TPoint cell = Wireless_Cell_Centre(W, 2, meter + 1);
            Input::Click(Wireless_Grid(W), cell.X, cell.Y);
        }
        ASSERT_EQ(W->Wireless_Tree_Device(), meter);
    };
    auto which = [](int meter) { return meter < 0 ? std::string("no meter shown") : "meter " + std::to_string(meter + 1) + " shown"; };
    auto saveBytes = [this] {
        QFile::remove(W->FileName_MBus);
        W->Select_SaveXML(0);
        QFile f(W->FileName_MBus);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The meter's box and its records' as Save writes them ("1:" + the
    // records) from what the tree shows.
    auto shownAsWritten = [this] {
        QString r = QString(Shown()[0] == "off" ? "0" : "1") + ":";
        for (const QString& s : Shown().mid(1))
            r += s == "on" ? "1" : "0";
        return r;
    };

    hear(0, volume + flow + stored);
    hear(1, volume + flow + stored);
    hear(2, volume + flow);
    show(0);
    Click_Part(Meter(), hiOnItemCheckbox); // meter 1 unticked as a whole
    show(1);
    Click_Part(Record(1), hiOnItemCheckbox); // meter 2's flow unticked
    struct Step {
        const char* Name;
        std::function<void()> Act;
        const char* Written;
    } steps[] = {
        {"the choices made", [] {}, "0:000 1:101 1:11"},
        {"meter 1 not readable, then readable", [&] { hearCripted(0); hear(0, volume + flow + stored); },
         "0:000 1:101 1:11"},
        {"meter 1 with a new header", [&] { hear(0, volume + flowRate + flow + stored); }, "0:0000 1:101 1:11"},
        {"meter 2 not readable", [&] { hearCripted(1); }, "0:0000 1: 1:11"},
        {"meter 2 readable again, its flow moved", [&] { hear(1, flow + volume + stored); }, "0:0000 1:011 1:11"},
        {"meter 3 with a new header", [&] { hear(2, volume + flow + flowRate); }, "0:0000 1:011 1:111"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        // The telegrams heard with no meter shown, then with each.
        for (int shown : {-1, 0, 1, 2}) {
            show(shown);
            s.Act();
            const QByteArray first = saveBytes();
            EXPECT_EQ(Network_Enables(first).toStdString(), s.Written) << "heard with " << which(shown);
            // Saved with each meter shown in turn, and with none.
            for (int m : {0, 1, 2, -1}) {
                show(m);
                EXPECT_EQ(saveBytes().toStdString(), first.toStdString()) << "saved with " << which(m);
                if (m >= 0) {
                    EXPECT_EQ(shownAsWritten().toStdString(), QString::fromUtf8(s.Written).split(' ')[m].toStdString())
                        << which(m);
                }
            }
        }
    }
}

} // namespace
