/*
 * Drives the scan engine TMBusScanDecode in two ways. The step fixtures call its step methods by
 * hand on a fake clock and a fake UDP endpoint, so waits cost no real time and no thread runs; the
 * loopback fixture lets the engine's own thread talk UDP to a fake gateway. Results are read from
 * the datagrams sent, the progress callbacks and the lists List_Slaves_MBus and List_Slaves_wMBus.
 * Those lists are shared by the whole program, so the fixtures empty them around each test. A fake
 * service has to be installed before the engine is built, because the engine fetches its endpoint
 * while it is constructed.
 */
#include "FakeMBusGateway.h"

#include "mbus/MBusScanSave.h"
#include "mbus/UMBusScanDecode.h"
#include "platform/sys/SerialPort.h"
#include "platform/xml/XmlDoc.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <array>

namespace {

QByteArray Hex(const char* text)
{
    // fromHex skips characters that are not hex digits without any error, so a typing mistake in a
    // test's text gives shorter or shifted bytes rather than a failure here.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Frames are compared as this text rather than as raw arrays, so that a failed expectation prints
// readable bytes, for example "10 40 05 45 16".
std::string HexOf(const QByteArray& b)
{
    return b.toHex(' ').toUpper().toStdString();
}

using Report = std::array<int32_t, 4>;

// A clock the test moves: every sleep of the engine advances it at once.
class TFakeClock : public IMBusClock {
public:
    uint32_t Tick() override { return Now; }
    void Sleep(uint32_t ms) override { Now += ms; }
    // Time stands still between sleeps: a wait inside the engine or the 40 ms that Step adds is
    // what moves it. The start is well above zero, so differences such as Clock->Now - started are
    // taken between ordinary values.
    std::atomic<uint32_t> Now{100000};
};

// A UDP endpoint that can be told to fail every send.
class TFailingEndpoint : public Sys::FakeUdpEndpoint {
public:
    int SendTo(const QByteArray& data, const QString& address, quint16 port) override
    {
        // The throw comes before the base class is reached, so a failed datagram is missing from
        // SentData and the fake gateway never answers it.
        if (Fail)
            throw ESysError(QStringLiteral("Network is unreachable"), 101);
        return FakeUdpEndpoint::SendTo(data, address, port);
    }
    std::atomic<bool> Fail{false};
};

class TFailingFactory : public Sys::IUdpFactory {
public:
    std::unique_ptr<Sys::IUdpEndpoint> Create() override
    {
        auto e = std::make_unique<TFailingEndpoint>();
        // The caller owns the endpoint and Last merely looks at it. It names the newest endpoint
        // made, and it is good for as long as the engine that asked for it keeps that endpoint.
        Last = e.get();
        return e;
    }
    TFailingEndpoint* Last = nullptr;
};

// The answer of a meter at primary address 5 with a 72h header. The length 15h counts the 21 bytes
// from 08 to the last record byte, 27 bytes in all with the start, the sum and the stop. The
// number 78 56 34 12 is sent low byte first and reads 12345678. The record 04 13 holds 2710h, or
// 10000 litres, which the tests expect as 10 m3. The sum of the 21 bytes is 259h, hence 59.
const QByteArray Meter5_Frame = Hex("68 15 15 68 08 05 72 78 56 34 12 42 04 01 07 2A 00 00 00 04 13 10 27 00 00 59 16");
const char* const Gateway = "127.0.0.2";

// Steps an engine that never runs its own thread, on the fake clock and a
// fake UDP endpoint, and plays the gateway with the fake gateway's script:
// what the engine sends in a step is answered before the next one.
class ScanStepTest : public ::testing::Test {
protected:
    struct Sent {
        QByteArray Data;
        uint32_t StepStart; // the clock when the step that sent it began
        uint32_t At;        // the clock when it was sent
    };

    // The order matters. The fake factory goes in first because building the engine makes it ask
    // for an endpoint, and Factory->Last is read only after that. Ownership of the factory passes
    // to Sys::SetUdp, so Factory is a plain pointer kept for looking. Each call also makes a new
    // clock, which puts time back to its start value.
    void SetUp() override
    {
        List_Slaves_MBus.Free_All();
        List_Slaves_wMBus.Free_All();
        auto factory = std::make_unique<TFailingFactory>();
        Factory = factory.get();
        Sys::SetUdp(std::move(factory));
        Clock = std::make_shared<TFakeClock>();
        Engine = std::make_unique<TMBusScanDecode>(true, Clock);
        Endpoint = Factory->Last;
    }
    void TearDown() override
    {
        // The engine goes before the service its endpoint came from is taken out. The serial
        // service is put back here too, so a test that installs its own ports needs no cleaning
        // up.
        Engine.reset();
        Sys::SetUdp(nullptr);
        Sys::SetSerialPorts(nullptr);
        List_Slaves_MBus.Free_All();
        List_Slaves_wMBus.Free_All();
    }

    TUpdateSlaveList Recorder()
    {
        // The callback holds the fixture's this pointer, so the engine must not outlive the
        // fixture; TearDown sees to that. The four numbers are the kind (1 start, 2 one address, 3
        // end), the address, whether it was found, and the scan type (1 primary, 2 secondary).
        return [this](int32_t k, int32_t a, int32_t f, int32_t t) { Reports.append({k, a, f, t}); };
    }

    bool Start(TScanType type, bool appReset = false, bool sndNke = false, int cutAfter = 3)
    {
        return Engine->Start_Scan(type, shEthernet, QString::fromLatin1(Gateway), 2400, 1, appReset, sndNke,
                                  cutAfter, Recorder());
    }

    // One turn of the simulated world: replies that are due go in, the engine takes one step, what
    // it sent is shown to the gateway script, replies without delay go in, and 40 ms pass. A reply
    // without delay therefore waits for the engine's next step, and one delayed by 20 ms is handed
    // over at the start of that next step, after the undelayed one but still before the engine
    // runs again. Several fault cases rely on this order.
    void Step()
    {
        Deliver_Due();
        // Taken before the engine runs, because the engine may sleep inside a step before it
        // sends. The gap to the send time shows how long it paused.
        const uint32_t start = Clock->Now;
        if (Wireless)
            Engine->Scan_Decode_Wireless();
        else
            Engine->Scan_Decode();
        const QList<Sys::FakeUdpEndpoint::Sent> all = Endpoint->SentData();
        // SentData keeps growing over the life of the endpoint, so SentCount marks how much of it
        // was already answered. Without it old requests would be answered again in every step.
        for (qsizetype i = SentCount; i < all.size(); ++i) {
            EXPECT_EQ(all[i].Address, QString::fromLatin1(Gateway));
            EXPECT_EQ(all[i].Port, 10000);
            // The send time is the engine's own Start_Send, read after the step. Datagrams sent in
            // one and the same step would all carry that single value.
            Datagrams.append({all[i].Data, start, Engine->Start_Send});
            // The delay counts from the clock after the step, thus after any pause the engine made
            // before sending.
            for (const TFakeReply& r : Gateway_Script.Replies(all[i].Data))
                Replies_Due.append({r, Clock->Now + uint32_t(r.DelayMs)});
        }
        SentCount = all.size();
        Deliver_Due();
        Clock->Sleep(40);
        ++Steps;
    }
    // Hands the engine the gateway's replies whose time has come, in order;
    // those from the other port come from 10001.
    void Deliver_Due()
    {
        // The list is walked in the order the replies were queued, not by due time. Two replies
        // that fall due in the same call therefore arrive as queued, even if the later one was due
        // first.
        for (qsizetype i = 0; i < Replies_Due.size();) {
            if (Replies_Due[i].second > Clock->Now) {
                ++i;
                continue;
            }
            // takeAt moves the following entry into place i, so i is not advanced here; advancing
            // it would skip that entry.
            const TFakeReply r = Replies_Due.takeAt(i).first;
            Engine->UDP_Data_Received({r.Data, QString::fromLatin1(Gateway), quint16(r.Other_Port ? 10001 : 10000)});
        }
    }

    // A new engine, endpoint and gateway for the next case of a table.
    void Restart()
    {
        // SetUp is virtual, so a derived fixture gets its own version here as well. What follows
        // clears the state SetUp leaves alone: the recordings, the queued replies, the gateway
        // script, and Steps, so that the limit of Run_To_End counts afresh.
        TearDown();
        SetUp();
        Reports.clear();
        Datagrams.clear();
        Replies_Due.clear();
        SentCount = 0;
        Steps = 0;
        Gateway_Script = TFakeGatewayScript();
    }

    // Steps until the scan has ended (bounded, so a fault fails instead of
    // hanging).
    void Run_To_End(int maxSteps = 200000)
    {
        // The limit is compared with Steps, which counts from the start of the test and not from
        // this call. A test that has already stepped therefore passes Steps + n to allow n more.
        while (Engine->InScan() && Steps < maxSteps)
            Step();
        // ASSERT leaves just this helper. The calling test goes on and will usually report further
        // failures that come from the same unfinished scan.
        ASSERT_FALSE(Engine->InScan()) << "the scan did not end";
    }

    QList<QByteArray> Sent_Data() const
    {
        QList<QByteArray> d;
        for (const Sent& s : Datagrams)
            d.append(s.Data);
        return d;
    }

    TFailingFactory* Factory = nullptr;
    TFailingEndpoint* Endpoint = nullptr;
    std::shared_ptr<TFakeClock> Clock;
    std::unique_ptr<TMBusScanDecode> Engine;
    TFakeGatewayScript Gateway_Script;
    QList<Sent> Datagrams;
    qsizetype SentCount = 0;
    QList<Report> Reports;
    int Steps = 0;
    // Selects which step method Step calls, Scan_Decode or Scan_Decode_Wireless. The wireless
    // fixture turns it on in its SetUp.
    bool Wireless = false;
    QList<std::pair<TFakeReply, uint32_t>> Replies_Due; // and when each is due
};

// ---------------------------------------------------------------------------
// Frames, time-outs, start values

TEST(MBusFrames, AreBuiltByteForByte)
{
    struct Case {
        QByteArray Frame;
        const char* Bytes;
    };
    // A digit of -1 is a wildcard and is sent as nibble F. With just the first digit set to 1 the
    // number part becomes FF FF FF 1F: the digits are packed in pairs and the most significant
    // pair is sent last.
    std::array<int32_t, 8> any;
    any.fill(-1);
    std::array<int32_t, 8> first = any;
    first[0] = 1;
    // The byte before 16 is the low byte of the sum of the user bytes: 40 + 05 = 45 for the
    // wake-up, 73 + 05 + 50 = C8 for the reset. The second argument of REQ_UD2 is the frame index
    // and only its parity shows: indexes 0 and 2 give 7B, index 1 gives 5B. A follow-up read is
    // thus told from a repeat of the one before.
    const Case cases[] = {
        {MBusFrame::SND_NKE(0xFF), "10 40 FF 3F 16"},
        {MBusFrame::SND_NKE(5), "10 40 05 45 16"},
        {MBusFrame::SND_NKE(0xFD), "10 40 FD 3D 16"},
        {MBusFrame::REQ_UD2(5, 0), "10 7B 05 80 16"},
        {MBusFrame::REQ_UD2(5, 1), "10 5B 05 60 16"},
        {MBusFrame::REQ_UD2(5, 2), "10 7B 05 80 16"},
        {MBusFrame::REQ_UD2(0xFD, 0), "10 7B FD 78 16"},
        {MBusFrame::App_Reset(5), "68 03 03 68 73 05 50 C8 16"},
        {MBusFrame::App_Reset(0xFF), "68 03 03 68 73 FF 50 C2 16"},
        {MBusFrame::Sec_Select(first), "68 0B 0B 68 73 FD 52 FF FF FF 1F FF FF FF FF DA 16"},
        {MBusFrame::Sec_Select({1, 2, 3, 4, 5, 6, 7, 8}), "68 0B 0B 68 73 FD 52 78 56 34 12 FF FF FF FF D2 16"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexOf(c.Frame), HexOf(Hex(c.Bytes))) << c.Bytes;
}

TEST(MBusFrames, AnswerChecks)
{
    EXPECT_TRUE(MBusFrame::Is_Ack(Hex("E5")));
    EXPECT_FALSE(MBusFrame::Is_Ack(Hex("E5 E5")));
    EXPECT_TRUE(MBusFrame::Is_Valid_Long_Frame(Meter5_Frame));
    // The true sum is 59, so this differs from it by one and everything else in the frame stays
    // correct.
    QByteArray badSum = Meter5_Frame;
    badSum[badSum.size() - 2] = char(0x5A);
    EXPECT_FALSE(MBusFrame::Is_Valid_Long_Frame(badSum));
    // Well formed, correct sum, but one byte short of the smallest frame.
    const QByteArray short21 = Fake_Meter_Frame(5, 0x12345678, 0x0442, 1, 7, QByteArray());
    ASSERT_EQ(short21.size(), 21);
    EXPECT_FALSE(MBusFrame::Is_Valid_Long_Frame(short21));
    // One record byte brings the frame to 22 bytes, the smallest size accepted. Together with the
    // 21 byte frame above, this pins the limit from both sides.
    EXPECT_TRUE(MBusFrame::Is_Valid_Long_Frame(Fake_Meter_Frame(5, 1, 0x0442, 1, 7, Hex("00"))));
    EXPECT_TRUE(MBusFrame::Is_No_Slave(QByteArray("NO_SLAVE\n\r")));
    // The gateway ends its text with line feed and then carriage return. The usual order, carriage
    // return first, must not pass as the same answer.
    EXPECT_FALSE(MBusFrame::Is_No_Slave(QByteArray("NO_SLAVE\r\n")));
    EXPECT_TRUE(MBusFrame::Is_Framed_Text(QByteArray("\n\rAnalyzer_Mode Enabled!\n\r"), "Analyzer_Mode Enabled!"));
    EXPECT_FALSE(MBusFrame::Is_Framed_Text(QByteArray("Analyzer_Mode Enabled!"), "Analyzer_Mode Enabled!"));
}

TEST(MBusFrames, TheWirelessCrc)
{
    // C2B7h is the published check value of this CRC for the text 123456789. The empty input gives
    // FFFFh because the register starts at zero and is inverted at the end. The third input is the
    // payload of the telegram Ell_Decrypted further down, where the same CRC appears as C5 CA.
    EXPECT_EQ(MBusFrame::Wireless_Crc(QByteArrayView("123456789")), 0xC2B7);
    EXPECT_EQ(MBusFrame::Wireless_Crc(QByteArrayView()), 0xFFFF);
    EXPECT_EQ(MBusFrame::Wireless_Crc(Hex("78 04 13 10 27 00 00 02 5A B6 02")), 0xCAC5);
}

TEST(MBusFrames, TimeOutsFollowTheBaudRate)
{
    struct Case {
        int Baud, Short, Long;
    };
    // The expected numbers fit a fixed 250 ms plus 330 bit times for the short time-out and 3245
    // bit times for the long one, with fractions cut off. At 2400 baud that is 250 + 137.5, cut to
    // 387, and 250 + 1352.08, cut to 1602. A rate of zero or below counts as 2400, which also
    // keeps the division away from zero.
    const Case cases[] = {{300, 1350, 11066}, {2400, 387, 1602}, {9600, 284, 588}, {38400, 258, 334},
                          {0, 387, 1602},     {-9600, 387, 1602}};
    for (const Case& c : cases) {
        EXPECT_EQ(MBus_Short_Timeout(c.Baud), c.Short) << c.Baud;
        EXPECT_EQ(MBus_Long_Timeout(c.Baud), c.Long) << c.Baud;
    }
    EXPECT_EQ(MBus_Command_Timeout, 1000);
}

TEST_F(ScanStepTest, StartValues)
{
    // These are the values before any scan. A result of -1 tells "never scanned" apart from 1, a
    // scan that ran, and 2, a gateway failure, which later tests expect.
    EXPECT_EQ(Engine->ScanType, saPrimaryAddress);
    EXPECT_EQ(Engine->Select_Hardware, shEthernet);
    EXPECT_EQ(Engine->Baudrate, 2400);
    EXPECT_EQ(Engine->Parity, 1);
    EXPECT_FALSE(Engine->App_Reset);
    EXPECT_FALSE(Engine->SND_NKE);
    EXPECT_EQ(Engine->Cut_After, 0);
    EXPECT_EQ(Engine->Step_Scan, 0);
    EXPECT_EQ(Engine->MBusType, mtWired);
    EXPECT_FALSE(Engine->From_DLL);
    EXPECT_EQ(Engine->Result(), -1);
    EXPECT_FALSE(Engine->InScan());
    EXPECT_EQ(Engine->Local_Bind_Address, QString());
    EXPECT_EQ(Engine->Local_Port, 10000);
    EXPECT_EQ(Engine->Gateway_Port, 10000);
    // Nothing is bound before a scan.
    EXPECT_FALSE(Endpoint->IsBound());
    ASSERT_NE(Engine->Event_Run(), nullptr);
    // Waiting zero milliseconds only asks for the state: the event exists but is not signalled, so
    // an engine with its own thread would stay blocked.
    EXPECT_EQ(Engine->Event_Run()->WaitFor(0), wrTimeout);
}

// ---------------------------------------------------------------------------
// Primary scan

TEST_F(ScanStepTest, PrimaryScanWithoutMetersPollsEveryAddressOnce)
{
    ASSERT_TRUE(Start(saPrimaryAddress));
    EXPECT_TRUE(Endpoint->IsBound());
    EXPECT_EQ(Endpoint->LocalPort(), 10000);
    Run_To_End();

    const QList<QByteArray> sent = Sent_Data();
    // One enable command, one broadcast wake-up, one read for each address from 0 to 250, and one
    // disable command, 254 datagrams in all. No address is tried twice when it stays silent.
    ASSERT_EQ(sent.size(), 1 + 1 + 251 + 1);
    EXPECT_EQ(sent[0], QByteArray("Tavlon_Enable_Analyzer_Mode"));
    EXPECT_EQ(HexOf(sent[1]), "10 40 FF 3F 16");
    for (int a = 0; a <= 250; ++a) {
        const Sent& s = Datagrams[2 + a];
        EXPECT_EQ(HexOf(s.Data), HexOf(MBusFrame::REQ_UD2(uint8_t(a), 0))) << a;
        // The engine pauses at least 500 ms within the step before it sends a poll. The pause
        // shows as the distance between the beginning of the step and the send.
        EXPECT_GE(s.At - s.StepStart, 500u) << a;
    }
    EXPECT_EQ(sent.last(), QByteArray("Tavlon_Disable_Analyzer_Mode"));

    // Reports[0] is the start, so address a is found at index 1 + a; later tests use the same
    // offset. The mode commands and the wake-up cause no report.
    ASSERT_EQ(Reports.size(), 1 + 251 + 1);
    EXPECT_EQ(Reports.first(), (Report{1, 0, 0, 1}));
    for (int a = 0; a <= 250; ++a)
        EXPECT_EQ(Reports[1 + a], (Report{2, a, 0, 1}));
    EXPECT_EQ(Reports.last(), (Report{3, 0, 0, 1}));
    EXPECT_FALSE(Engine->InScan());
    EXPECT_EQ(Engine->Result(), 1);
    EXPECT_FALSE(Endpoint->IsBound());
    EXPECT_EQ(List_Slaves_MBus.Count(), 0);
}

TEST_F(ScanStepTest, WithBothOptionsEachAddressIsResetThenWokenThenRead)
{
    ASSERT_TRUE(Start(saPrimaryAddress, true, true));
    Run_To_End();
    const QList<QByteArray> sent = Sent_Data();
    // Three datagrams per address after the enable command and the broadcast wake-up: 2 + 753 + 1
    // = 756. The block for address a begins at index 2 + 3a. The order of reset, wake-up and read
    // is what the loop pins down, and each of the three has its own pause.
    ASSERT_EQ(sent.size(), 2 + 3 * 251 + 1);
    for (int a = 0; a <= 250; ++a) {
        const uint8_t address = uint8_t(a);
        EXPECT_EQ(HexOf(sent[2 + 3 * a]), HexOf(MBusFrame::App_Reset(address))) << a;
        EXPECT_EQ(HexOf(sent[3 + 3 * a]), HexOf(MBusFrame::SND_NKE(address))) << a;
        EXPECT_EQ(HexOf(sent[4 + 3 * a]), HexOf(MBusFrame::REQ_UD2(address, 0))) << a;
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(Datagrams[2 + 3 * a + k].At - Datagrams[2 + 3 * a + k].StepStart, 500u);
    }
    EXPECT_EQ(Reports.last(), (Report{3, 0, 0, 1}));
}

TEST_F(ScanStepTest, AMeterAnsweringAValidFrameBecomesOneDevice)
{
    Gateway_Script.Meters.append({5, 0x12345678, {Meter5_Frame}, 0});
    ASSERT_TRUE(Start(saPrimaryAddress));
    Run_To_End();

    EXPECT_EQ(Reports[1 + 5], (Report{2, 5, 1, 1}));
    EXPECT_EQ(Reports[1 + 4], (Report{2, 4, 0, 1}));
    // The list is held until the end of the test, which keeps the device pointers taken from it
    // valid while they are read.
    auto list = List_Slaves_MBus.Lock();
    ASSERT_EQ(list->size(), 1);
    const TSlave_MBus* d = (*list)[0];
    EXPECT_EQ(d->Primary_Addresss, 5);
    EXPECT_EQ(d->Secondary_Addresss, QStringLiteral("12345678"));
    EXPECT_EQ(d->Manufacture, 0x0442);
    EXPECT_EQ(d->descManufacture, QStringLiteral("ABB"));
    EXPECT_EQ(d->Version, 1);
    EXPECT_EQ(d->Medium, 7);
    EXPECT_EQ(d->descmedium, QStringLiteral("Water"));
    EXPECT_EQ(d->Status, 0);
    ASSERT_EQ(d->List_Var.size(), 1);
    EXPECT_EQ(d->List_Var[0]->Desc_Type_Data, QStringLiteral("Volume m3"));
    EXPECT_EQ(d->List_Var[0]->ValueStr, QStringLiteral("10"));
}

TEST_F(ScanStepTest, SecondaryAddressIsTheIdentificationNumberWithoutLeadingZeros)
{
    struct Case {
        uint32_t Id;
        const char* Text;
    };
    // Leading zeros go, but at least two digits stay: 2 becomes "02" and 0 becomes "00", while
    // 12345 keeps its odd number of digits instead of being padded to whole bytes.
    const Case cases[] = {
        {0x00012345, "12345"}, {0x00000002, "02"}, {0x12345678, "12345678"}, {0, "00"}, {0x00000100, "100"},
    };
    for (const Case& c : cases) {
        // An index of -1 asks for a new device, and the call writes back where it was put. The
        // number is the same kind of reference the engine keeps between the frames of one meter.
        // The list is not emptied between the cases, so the new device is expected at its end each
        // time.
        int index = -1;
        Engine->Store_Wired_Answer(index, Fake_Meter_Frame(5, c.Id, 0x0442, 1, 7, Hex("00")));
        auto list = List_Slaves_MBus.Lock();
        ASSERT_EQ(index + 1, list->size());
        EXPECT_EQ((*list)[index]->Secondary_Addresss, QString::fromLatin1(c.Text));
    }
}

TEST_F(ScanStepTest, TheScanReportIsOnDiskWhenTheEndIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/scan.xml");
    Gateway_Script.Meters.append({5, 0x12345678, {Meter5_Frame}, 0});
    Engine->SaveXMLFile = path;
    bool reportSeenAtEnd = false;
    ASSERT_TRUE(Engine->Start_Scan(saPrimaryAddress, shEthernet, QString::fromLatin1(Gateway), 2400, 1, false, false,
                                   3, [&](int32_t k, int32_t, int32_t, int32_t) {
                                       if (k == 3)
                                           reportSeenAtEnd = QFile::exists(path);
                                   }));
    Run_To_End();
    EXPECT_TRUE(reportSeenAtEnd);
    XmlDocument doc;
    doc.LoadFromFile(path);
    const XmlNode root = doc.DocumentElement();
    EXPECT_EQ(root.NodeName(), QStringLiteral("SCAN_M-Bus_Wired"));
    ASSERT_EQ(root.ChildElements().size(), 1);
    EXPECT_EQ(root.ChildElements()[0].Attribute(QStringLiteral("Primary_Address")).TextOr({}), QStringLiteral("5"));
}

TEST_F(ScanStepTest, AReportThatCannotBeWrittenStillEndsTheScan)
{
    // The directory does not exist, so the save fails. The failure has to show up in Last_Error
    // and must not keep the end report away, or a window waiting for it would wait for ever.
    Engine->SaveXMLFile = QStringLiteral("/nonexistent-dir-for-mbus/scan.xml");
    ASSERT_TRUE(Start(saPrimaryAddress));
    Run_To_End();
    EXPECT_FALSE(Engine->Last_Error().isEmpty());
    ASSERT_FALSE(Reports.isEmpty());
    EXPECT_EQ(Reports.last()[0], 3);
}

TEST_F(ScanStepTest, AnInvalidAnswerIsNotFoundAndMakesNoDevice)
{
    // The three answers fail in different ways: a sum of 58 instead of 59, a good frame cut after
    // 21 bytes, and a frame with a right sum that is one byte under the minimum. In all three the
    // address must be reported as not found, and the scan must go on to its normal end.
    QByteArray badSum = Meter5_Frame;
    badSum[badSum.size() - 2] = char(0x58);
    const QByteArray cut = Meter5_Frame.left(21);
    const QByteArray short21 = Fake_Meter_Frame(5, 0x12345678, 0x0442, 1, 7, QByteArray());
    for (const QByteArray& answer : {badSum, cut, short21}) {
        // The engine is rebuilt for each answer, but Steps is not put back, so the three scans
        // share one step limit in Run_To_End.
        TearDown();
        SetUp();
        Reports.clear();
        Datagrams.clear();
        SentCount = 0;
        Gateway_Script = TFakeGatewayScript();
        Gateway_Script.Meters.append({5, 0x12345678, {answer}, 0});
        ASSERT_TRUE(Start(saPrimaryAddress));
        Run_To_End();
        EXPECT_EQ(Reports[1 + 5], (Report{2, 5, 0, 1})) << HexOf(answer);
        EXPECT_EQ(Reports.last(), (Report{3, 0, 0, 1}));
        EXPECT_EQ(List_Slaves_MBus.Count(), 0) << HexOf(answer);
    }
}

TEST_F(ScanStepTest, AMeterAnnouncingMoreRecordsIsReadUpToCutAfterFrames)
{
    // Each frame holds one volume record and ends with DIF 1Fh: more follow.
    QList<QByteArray> frames;
    // Frame i holds a volume of i litres, so the value tells which frame a record came from. The
    // fourth frame announces more as well, although the script has no fifth.
    for (int i = 1; i <= 4; ++i)
        frames.append(Fake_Meter_Frame(5, 0x12345678, 0x0442, 1, 7,
                                       Hex("04 13") + QByteArray(1, char(i)) + Hex("00 00 00 1F")));
    // Cut_After is held to the range 1 to 250: 0 and -5 still cause one read, and 100000 causes
    // 250. The cap is what ends the reading of a meter that announces more without end.
    struct Case {
        int CutAfter;
        int Requests;
    };
    // A meter that never stops announcing more is read 250 times at most.
    for (const Case c : {Case{3, 3}, Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{100000, 250}}) {
        TearDown();
        SetUp();
        Reports.clear();
        Datagrams.clear();
        SentCount = 0;
        Gateway_Script = TFakeGatewayScript();
        Gateway_Script.Meters.append({5, 0x12345678, frames, 0});
        ASSERT_TRUE(Start(saPrimaryAddress, false, false, c.CutAfter));
        Run_To_End();
        QList<QByteArray> to5;
        // Picks the five byte frames to address 5. A wake-up has the same shape, but the scan is
        // started without that option, so only reads match here.
        for (const QByteArray& d : Sent_Data())
            if (d.size() == 5 && uint8_t(d[0]) == 0x10 && uint8_t(d[2]) == 5)
                to5.append(d);
        ASSERT_EQ(to5.size(), c.Requests) << c.CutAfter;
        // The request alternates with each frame, 7B for even indexes and 5B for odd ones. A meter
        // that saw the same request twice would repeat its last frame instead of sending the next.
        for (int i = 0; i < c.Requests; ++i)
            EXPECT_EQ(HexOf(to5[i]), i % 2 == 0 ? "10 7B 05 80 16" : "10 5B 05 60 16") << c.CutAfter;
        auto list = List_Slaves_MBus.Lock();
        ASSERT_EQ(list->size(), 1);
        ASSERT_EQ((*list)[0]->List_Var.size(), c.Requests) << c.CutAfter;
        // Once its frames run out the fake meter repeats the fourth, hence the min. Values are
        // litres shown in m3, so frame 3 gives 0.003. The expected text is made the same way, from
        // a double.
        for (int i = 0; i < c.Requests; ++i)
            EXPECT_EQ((*list)[0]->List_Var[i]->ValueStr, QString::number(double(std::min(i + 1, 4)) / 1000))
                << c.CutAfter;
        EXPECT_EQ(Reports[1 + 5], (Report{2, 5, 1, 1}));
        EXPECT_EQ(Reports.last(), (Report{3, 0, 0, 1}));
    }
}

// ---------------------------------------------------------------------------
// Answers of a busy network: late, lost, duplicated, empty, from another port

// Meter p's frame f (1..n) holds one volume record of p * 100 + f litres
// with storage number f and the meter's own tariff, so the saved file shows
// whose record it is and from which frame; every frame but the last
// announces more. The frames carry the header ci names, with an access
// number that rises from frame to frame. The engine reads the records from
// byte 19 whatever the header (and in the decoder's byte order, so under a
// 76h header too), so the record lies there in every kind: a short header
// (7Ah) is followed by idle fillers, and a frame without header (78h) begins
// with a time point record (the meter's clock, one minute on per frame) and
// fillers.
QList<QByteArray> Marked_Frames(uint8_t p, uint32_t id, int tariff, int n, uint8_t ci = 0x72)
{
    QList<QByteArray> frames;
    for (int f = 1; f <= n; ++f) {
        QByteArray record;
        // The records of a 72h frame begin at byte 19, after a header of 12 bytes. A short header
        // takes 4, so 8 fillers make up the difference. Without a header the time record takes 6
        // bytes and 6 fillers follow, which comes to 12 again.
        if (ci == 0x7A)
            record.append(8, char(0x2F));
        else if (ci == 0x78)
            record.append(Hex("04 6D") + QByteArray(1, char(f)) + Hex("0C 15 61") + QByteArray(6, char(0x2F)));
        // The storage number is split: its lowest bit goes into bit 6 of the first byte, the rest
        // into the low four bits of the second, beside the tariff. Frame 3 with tariff 1 gives C4
        // 11, which reads back as storage 1 + 2 = 3. The tariff has two bits here, so it must stay
        // within 0 to 3, and the frame number must stay below 32.
        record.append(char(0x84 | (f & 1) << 6)).append(char(tariff << 4 | f >> 1)).append(char(0x13));
        // Meter 8's third frame holds 803, so a record that ends up under the wrong device is
        // recognised by its value alone. The bytes are sent lowest first.
        const uint32_t value = uint32_t(p) * 100 + uint32_t(f);
        for (int shift = 0; shift < 32; shift += 8)
            record.append(char(value >> shift));
        if (f < n)
            record.append(char(0x1F));
        frames.append(Fake_Answer_Frame(p, ci, id, uint8_t(0x29 + f), record));
    }
    return frames;
}

// Occurrence says which sighting of the same request bytes the fault applies to. It is needed
// because requests repeat: the read for a meter's third frame is byte for byte the read for its
// first, so a fault on the third frame needs occurrence 2.
TFakeFault Fault(const QByteArray& request, TFakeFault::TKind kind, int delayMs = 0, const QByteArray& data = {},
                 int occurrence = 1)
{
    TFakeFault f;
    f.Request = request;
    f.Kind = kind;
    f.DelayMs = delayMs;
    f.Data = data;
    f.Occurrence = occurrence;
    return f;
}

struct TBusMeter {
    uint8_t Primary;
    uint32_t Id;
    int Tariff;
    int Frames;
    uint8_t Ci = 0x72; // the header of its answers
};

QList<QByteArray> Frames_Of(const TBusMeter& m)
{
    return Marked_Frames(m.Primary, m.Id, m.Tariff, m.Frames, m.Ci);
}

// The meters on the fake gateway's bus, each answering with its own frames.
void Put_On_Bus(TFakeGatewayScript& Script, const QList<TBusMeter>& Bus)
{
    for (const TBusMeter& m : Bus)
        Script.Meters.append({m.Primary, m.Id, Frames_Of(m), 0});
}

// What a meter's device keeps as its identification number and a secondary
// search reports: bytes 7..10 of its first frame, least significant byte
// first. That is its number for a 72h header; a 76h header holds it the
// other way round, and the other headers hold something else there.
uint32_t Stored_Number(const TBusMeter& m)
{
    const QByteArray first = Frames_Of(m)[0];
    uint32_t n = 0;
    // Goes from byte 10 down to byte 7, so byte 7 ends up lowest. For a 72h header this restores
    // the meter's number. For a 76h header with 23456789 the bytes are 23 45 67 89, and the result
    // is 89674523h.
    for (int i = 3; i >= 0; --i)
        n = n << 8 | uint8_t(first[7 + i]);
    return n;
}

// The meters kept are exactly `found` (primary addresses, or for a secondary
// scan the numbers they are stored under), in that order; each holds the
// records of all its frames and no other; the progress reports call found
// exactly those; and the network file saved from the list holds the same.
void Expect_Own_Records(const QList<TBusMeter>& bus, bool secondary, const QList<uint32_t>& found,
                        const QList<Report>& reports, const QString& file)
{
    // Gives null when no meter on the bus has that key, which the callers treat as a failure: a
    // device was made from a frame that belongs to nobody.
    auto meterOf = [&](uint32_t key) -> const TBusMeter* {
        for (const TBusMeter& m : bus)
            if ((secondary ? Stored_Number(m) : m.Primary) == key)
                return &m;
        return nullptr;
    };
    QList<uint32_t> kept;
    {
        // The extra braces let go of the list before it is handed to Save_XML_Conf_Wired further
        // down.
        auto list = List_Slaves_MBus.Lock();
        for (const TSlave_MBus* d : *list) {
            // In a secondary scan the devices are told apart by the stored number, in a primary
            // scan by the bus address. The stored number is text without leading zeros, so it is
            // compared as a hex value.
            const uint32_t key = secondary ? d->Secondary_Addresss.toUInt(nullptr, 16) : d->Primary_Addresss;
            kept.append(key);
            const TBusMeter* m = meterOf(key);
            ASSERT_TRUE(m) << "a device of no meter: " << d->Primary_Addresss;
            EXPECT_EQ(d->Primary_Addresss, m->Primary);
            EXPECT_EQ(d->Secondary_Addresss.toUInt(nullptr, 16), Stored_Number(*m));
            // The count must be exact. Too few records means a kept meter lost a frame, too many
            // means a repeated or foreign frame was added to it.
            ASSERT_EQ(d->List_Var.size(), m->Frames) << "meter " << int(m->Primary);
            for (int i = 0; i < m->Frames; ++i) {
                const TVariable_MBus* v = d->List_Var[i];
                EXPECT_EQ(v->dato_A, m->Primary * 100 + i + 1) << "meter " << int(m->Primary) << " record " << i;
                EXPECT_EQ(v->tarif, m->Tariff) << "meter " << int(m->Primary) << " record " << i;
                EXPECT_EQ(v->storage_number, i + 1) << "meter " << int(m->Primary) << " record " << i;
            }
        }
    }
    EXPECT_EQ(kept, found);
    QList<uint32_t> reported;
    // A report carries the number as a signed value. The cast gives back numbers above 7FFFFFFFh,
    // such as 89674523h from a 76h header.
    for (const Report& r : reports)
        if (r[0] == 2 && r[2] == 1)
            reported.append(uint32_t(r[1]));
    EXPECT_EQ(reported, found) << "what the progress list says found";

    TSaveConfXML in;
    in.File_Name = file;
    in.Cut_After = 10;
    // The same path is used for case after case, so the file of the previous one is removed. If
    // saving wrote nothing, loading would fail rather than read old data.
    QFile::remove(file);
    // Saving is expected to report success exactly when there is at least one device. With an
    // empty list there is no file to look into, so the check ends there.
    ASSERT_EQ(Save_XML_Conf_Wired(in, List_Slaves_MBus), !found.isEmpty());
    if (found.isEmpty())
        return;
    XmlDocument doc;
    doc.LoadFromFile(file);
    QList<uint32_t> saved;
    for (const XmlNode& n : doc.DocumentElement().ChildElements()) {
        if (n.NodeName() != QStringLiteral("Nodo"))
            continue;
        const uint32_t key = secondary ? n.Attribute(QStringLiteral("ID_Secondary")).ToString().toUInt(nullptr, 16)
                                       : n.Attribute(QStringLiteral("ID_Primary")).ToString().toUInt();
        saved.append(key);
        const TBusMeter* m = meterOf(key);
        ASSERT_TRUE(m);
        QStringList marks;
        for (const XmlNode& v : n.ChildElements())
            if (v.NodeName() == QStringLiteral("Variabile")) {
                // The description ends with unit, storage number and tariff in brackets. Only that
                // last part is kept: "(U0S2T1)" is the record from frame 2 of a meter with tariff
                // 1.
                const QString desc = v.Attribute(QStringLiteral("Desc")).ToString();
                marks << desc.mid(desc.lastIndexOf('('));
            }
        QStringList expected;
        for (int f = 1; f <= m->Frames; ++f)
            expected << QStringLiteral("(U0S%1T%2)").arg(f).arg(m->Tariff);
        EXPECT_EQ(marks.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString())
            << "saved under meter " << int(m->Primary);
    }
    EXPECT_EQ(saved, found) << "meters in the saved file";
}

TEST_F(ScanStepTest, EachMeterKeepsItsOwnRecordsWhateverTheNetworkDoesToTheAnswers)
{
    // The meters differ in number, tariff and count of frames, so a record mixed up between two of
    // them is noticed. Address 7 is left free for the frame of a meter that does not exist.
    const QList<TBusMeter> bus{{3, 0x33333333, 1, 3}, {5, 0x55555555, 2, 3}, {8, 0x88888888, 3, 4}};
    const QByteArray stranger = Marked_Frames(7, 0x77777777, 1, 1)[0]; // no meter 7 on the bus
    const QByteArray second3 = MBusFrame::REQ_UD2(3, 1);
    struct Case {
        const char* Name;
        QList<TFakeFault> Faults;
        QList<uint32_t> Found;
    };
    // Found lists the meters that must be kept. A meter that loses a frame, or answers too late,
    // is dropped as a whole rather than kept with part of its records, and its late frame must not
    // reach the next meter. During a reading, a frame with another identification number is passed
    // over and the right one is still awaited. On the first read of an address it is different:
    // the cut frame counts as the answer, so meter 5 is not found although its good frame follows.
    const Case cases[] = {
        // Meter 3 times out; its answer comes in just after meter 5's own,
        // or while meter 5's second frame is awaited.
        {"meter 3's answer late, after meter 5's", {Fault(MBusFrame::REQ_UD2(3, 0), TFakeFault::Delay, 2860)}, {5, 8}},
        {"meter 3's answer late, during meter 5's reading", {Fault(MBusFrame::REQ_UD2(3, 0), TFakeFault::Delay, 3440)},
         {5, 8}},
        {"meter 3's second frame 2 s late", {Fault(second3, TFakeFault::Delay, 2000)}, {5, 8}},
        {"meter 3's second frame lost", {Fault(second3, TFakeFault::Lose)}, {5, 8}},
        {"meter 8's third frame lost", {Fault(MBusFrame::REQ_UD2(8, 2), TFakeFault::Lose, 0, {}, 2)}, {3, 5}},
        {"meter 8's last frame lost", {Fault(MBusFrame::REQ_UD2(8, 3), TFakeFault::Lose, 0, {}, 2)}, {3, 5}},
        // Meter 5's answer again just after address 6's NO_SLAVE; meter 3's
        // second frame again just after its third.
        {"meter 5's answer again, at address 6", {Fault(MBusFrame::REQ_UD2(5, 0), TFakeFault::Duplicate, 1800)},
         {3, 5, 8}},
        {"meter 3's second frame again, after its third", {Fault(second3, TFakeFault::Duplicate, 600)}, {3, 5, 8}},
        {"a frame for address 7 from another port",
         {Fault(MBusFrame::REQ_UD2(7, 0), TFakeFault::Other_Port, 10, stranger)},
         {3, 5, 8}},
        {"meter 8's frame from another port after a follow-up",
         {Fault(MBusFrame::REQ_UD2(8, 1), TFakeFault::Other_Port, 10, Marked_Frames(8, 0x88888888, 3, 4)[0])},
         {3, 5, 8}},
        {"an empty datagram before meter 5's answer", {Fault(MBusFrame::REQ_UD2(5, 0), TFakeFault::Empty_Before, 60)},
         {3, 5, 8}},
        {"an empty datagram before meter 8's second frame", {Fault(MBusFrame::REQ_UD2(8, 1), TFakeFault::Empty_Before, 60)},
         {3, 5, 8}},
        // A frame with meter 8's address and another identification number
        // comes just before its second frame; a frame too short to be one
        // just before meter 5's answer.
        {"another number at meter 8's address in its reading",
         {Fault(MBusFrame::REQ_UD2(8, 1), TFakeFault::Delay, 20),
          Fault(MBusFrame::REQ_UD2(8, 1), TFakeFault::Extra, 0, Marked_Frames(8, 0x88888889, 1, 4)[1])},
         {3, 5, 8}},
        {"a cut frame before meter 5's answer",
         {Fault(MBusFrame::REQ_UD2(5, 0), TFakeFault::Delay, 20),
          Fault(MBusFrame::REQ_UD2(5, 0), TFakeFault::Extra, 0, Marked_Frames(5, 0x55555555, 2, 3)[0].left(9))},
         {3, 8}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        Put_On_Bus(Gateway_Script, bus);
        Gateway_Script.Faults = c.Faults;
        // A limit of 10 frames is above the longest reading here, which is 4, so a missing record
        // is never due to the cut.
        ASSERT_TRUE(Start(saPrimaryAddress, false, false, 10));
        Run_To_End();
        EXPECT_EQ(Engine->Result(), 1);
        // The number of reports does not depend on the faults: an address is reported once,
        // whether its answer was late, lost or doubled.
        EXPECT_EQ(Reports.size(), 1 + 251 + 1);
        Expect_Own_Records(bus, false, c.Found, Reports, dir.path() + QStringLiteral("/M_Bus.xml"));
    }
}

// ---------------------------------------------------------------------------
// Answers of every header kind: what bytes 7..10 hold depends on the CI

TEST_F(ScanStepTest, MetersAnsweringWithEveryHeaderKindAreKeptWithTheirOwnRecords)
{
    struct Kind {
        const char* Name;
        uint8_t Ci;
    };
    const Kind kinds[] = {{"72h long header", 0x72},
                          {"76h long header, most significant byte first", 0x76},
                          {"7Ah short header", 0x7A},
                          {"78h no header", 0x78}};
    QTemporaryDir dir;
    for (const bool secondary : {false, true}) {
        for (const int frames : {1, 2}) {
            Restart();
            // One meter of each kind, each number with a first digit of its
            // own, so each meter alone acknowledges its selection.
            QList<TBusMeter> bus;
            QList<uint32_t> found;
            std::string meters;
            // The first digits 1, 2, 3 and 4 are all different, so a secondary search needs to fix
            // just the first digit and never meets a collision. The order also matches the order
            // in which the search comes to them, and so the order of found.
            const uint32_t ids[] = {0x12345678, 0x23456789, 0x34567890, 0x45678901};
            for (int i = 0; i < 4; ++i) {
                const TBusMeter m{uint8_t(2 + 2 * i), ids[i], i, frames, kinds[i].Ci};
                bus.append(m);
                Gateway_Script.Meters.append({m.Primary, m.Id, Frames_Of(m), 0});
                // The gateway selects a meter by its real number, but the engine files it under
                // what bytes 7 to 10 of its frame hold. For three of the four kinds these differ,
                // so a secondary scan is expected to report the stored number.
                found.append(secondary ? Stored_Number(m) : m.Primary);
                meters += " meter " + std::to_string(m.Primary) + ": " + kinds[i].Name + ";";
            }
            SCOPED_TRACE(std::string(secondary ? "secondary" : "primary") + " scan, " + std::to_string(frames) +
                         " frame(s) per meter;" + meters);
            ASSERT_TRUE(Start(secondary ? saSecondaryAddress : saPrimaryAddress, false, false, 10));
            Run_To_End();
            EXPECT_EQ(Engine->Result(), 1);
            Expect_Own_Records(bus, secondary, found, Reports, dir.path() + QStringLiteral("/M_Bus.xml"));
        }
    }
}

TEST_F(ScanStepTest, AMeterWithoutANumberInItsHeaderStillKeepsOnlyItsOwnFrames)
{
    // A follow-up frame of these meters is known by its address and CI alone.
    const QList<TBusMeter> bus{{3, 0x33333333, 1, 3, 0x7A}, {5, 0x55555555, 2, 3, 0x78}, {8, 0x88888888, 3, 4, 0x7A}};
    const QByteArray second8 = MBusFrame::REQ_UD2(8, 1);
    struct Case {
        const char* Name;
        QByteArray Stranger; // comes just before meter 8's second frame
    };
    // Each stranger passes one of the two checks and fails the other. The first has the right
    // header kind but comes from address 3; the second has address 8 but a 78h header instead of
    // 7Ah. A check on just one of the two would let one of them in.
    const Case cases[] = {
        {"meter 3's last frame again: the same header, another address", Frames_Of(bus[0])[2]},
        {"no header at meter 8's address", Marked_Frames(8, 0x88888888, 1, 4, 0x78)[1]},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Restart();
        Put_On_Bus(Gateway_Script, bus);
        // The real answer is put back by 20 ms and the stranger by none, so the stranger is handed
        // over first and lies before the real frame when the engine looks.
        Gateway_Script.Faults = {Fault(second8, TFakeFault::Delay, 20), Fault(second8, TFakeFault::Extra, 0, c.Stranger)};
        ASSERT_TRUE(Start(saPrimaryAddress, false, false, 10));
        Run_To_End();
        EXPECT_EQ(Engine->Result(), 1);
        Expect_Own_Records(bus, false, {3, 5, 8}, Reports, dir.path() + QStringLiteral("/M_Bus.xml"));
    }
}

TEST_F(ScanStepTest, AMeterWhoseDeviceLeavesTheListMidReadingIsNotFound)
{
    Gateway_Script.Meters.append({3, 0x33333333, Marked_Frames(3, 0x33333333, 1, 3), 0});
    Gateway_Script.Meters.append({5, 0x55555555, Marked_Frames(5, 0x55555555, 2, 1), 0});
    ASSERT_TRUE(Start(saPrimaryAddress, false, false, 10));
    // Stops at the point where meter 3 has given its first frame, so its device exists, and its
    // second is still to come. The index the engine remembers for that device becomes stale once
    // the list is emptied.
    while (Engine->InScan() && !(Engine->ID_Dev_Primary == 3 && Engine->Num_Frame_Read == 1))
        Step();
    List_Slaves_MBus.Free_All(); // the list emptied between meter 3's frames
    Run_To_End();
    EXPECT_EQ(Reports[1 + 3], (Report{2, 3, 0, 1}));
    EXPECT_EQ(Reports[1 + 5], (Report{2, 5, 1, 1}));
    auto list = List_Slaves_MBus.Lock();
    ASSERT_EQ(list->size(), 1);
    // Meter 5 is then the first device in the emptied list, where meter 3 was before. Its single
    // record shows that no later frame of meter 3 was added through the old index.
    EXPECT_EQ((*list)[0]->Primary_Addresss, 5);
    EXPECT_EQ((*list)[0]->List_Var.size(), 1);
}

TEST_F(ScanStepTest, AbortDuringAPrimaryScanEndsWithoutEndReport)
{
    ASSERT_TRUE(Start(saPrimaryAddress));
    // Sixty steps bring the scan past the gateway's mode command and in among the addresses, well
    // before it could end by itself.
    for (int i = 0; i < 60; ++i)
        Step();
    ASSERT_TRUE(Engine->InScan());
    Engine->Abort_Scan();
    Run_To_End(Steps + 200);
    // An aborted scan still takes the gateway out of analyzer mode and closes the socket. It keeps
    // result 1, since nothing failed, and the abort flag is cleared so that it cannot end the next
    // scan.
    EXPECT_EQ(Sent_Data().last(), QByteArray("Tavlon_Disable_Analyzer_Mode"));
    EXPECT_EQ(Engine->Result(), 1);
    for (const Report& r : Reports)
        EXPECT_NE(r[0], 3);
    EXPECT_FALSE(Endpoint->IsBound());
    EXPECT_FALSE(Engine->AbortScan());
}

TEST_F(ScanStepTest, StopEndsAPrimaryScanWithItsEndReport)
{
    // The end report comes while the scan still counts as running: the
    // window cannot yet start another one and replace the callback.
    bool scanningAtEnd = false;
    // Uses its own callback instead of Recorder so that InScan can be read from inside the end
    // report.
    ASSERT_TRUE(Engine->Start_Scan(saPrimaryAddress, shEthernet, QString::fromLatin1(Gateway), 2400, 1, false, false,
                                   3, [&](int32_t k, int32_t a, int32_t f, int32_t t) {
                                       Reports.append({k, a, f, t});
                                       if (k == 3)
                                           scanningAtEnd = Engine->InScan();
                                   }));
    for (int i = 0; i < 60; ++i)
        Step();
    Engine->Stop_Scan();
    Run_To_End(Steps + 200);
    EXPECT_EQ(Reports.last(), (Report{3, 0, 0, 1}));
    // Fewer reports than a full scan has prove that the stop cut it short and that the end report
    // is not simply that of a completed run.
    EXPECT_LT(Reports.size(), 1 + 251 + 1);
    EXPECT_TRUE(scanningAtEnd);
    EXPECT_FALSE(Engine->InScan());
}

TEST_F(ScanStepTest, AProgressCallbackThatRaisesDoesNotStopTheScan)
{
    int calls = 0;
    ASSERT_TRUE(Engine->Start_Scan(saPrimaryAddress, shEthernet, QString::fromLatin1(Gateway), 38400, 1, false, false,
                                   3, [&](int32_t, int32_t, int32_t, int32_t) {
                                       ++calls;
                                       // Raised on each call, the first included. The count of
                                       // 253, which is a start, 251 addresses and an end, shows
                                       // that the engine swallows the exception and also keeps
                                       // calling a callback that has failed before. The high baud
                                       // rate just shortens the waits.
                                       throw std::runtime_error("window gone");
                                   }));
    Run_To_End();
    EXPECT_EQ(calls, 253);
    EXPECT_EQ(Engine->Result(), 1);
}

// ---------------------------------------------------------------------------
// Gateway failures and refusals

TEST_F(ScanStepTest, ASilentGatewayEndsTheScanAfterThreeAttemptsToLeaveAnalyzerMode)
{
    Gateway_Script.Silent = true;
    ASSERT_TRUE(Start(saPrimaryAddress));
    const uint32_t started = Clock->Now;
    while (Engine->Result() != 2 && Steps < 1000)
        Step();
    // The command time-out is 1000 ms, and the engine can notice it only when it is stepped. That
    // leaves a margin of two steps of 40 ms above the limit.
    EXPECT_GE(Clock->Now - started, 1000u);
    EXPECT_LE(Clock->Now - started, 1000u + 2 * 40);
    Run_To_End(Steps + 1000);
    const QList<QByteArray> sent = Sent_Data();
    // One enable command and three tries to disable the mode, at least a second apart. The disable
    // is sent even though the enable was never confirmed, since the gateway may have switched and
    // only its answer been lost.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0], QByteArray("Tavlon_Enable_Analyzer_Mode"));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(sent[i], QByteArray("Tavlon_Disable_Analyzer_Mode"));
        if (i > 1) {
            EXPECT_GE(Datagrams[i].At - Datagrams[i - 1].At, 1000u);
        }
    }
    EXPECT_EQ(Engine->Result(), 2);
    EXPECT_FALSE(Engine->InScan());
    EXPECT_FALSE(Endpoint->IsBound());
    // The start report comes after the gateway has confirmed the mode, so a scan that fails before
    // that gives the window no report at all.
    EXPECT_TRUE(Reports.isEmpty());
}

TEST_F(ScanStepTest, AGatewayAnsweringAnotherTextFailsTheScan)
{
    // The text has the right framing but names another mode, so checking the framing alone would
    // not be enough. It also replaces the answer to the disable command, which is why all three
    // tries are used up.
    Gateway_Script.Mode_Answer_Override = QByteArray("\n\rConfiguration_Mode Enabled!\n\r");
    ASSERT_TRUE(Start(saSecondaryAddress));
    Run_To_End(1000);
    EXPECT_EQ(Engine->Result(), 2);
    EXPECT_TRUE(Reports.isEmpty());
    // Every disable attempt got the wrong text too.
    EXPECT_EQ(Sent_Data().count(QByteArray("Tavlon_Disable_Analyzer_Mode")), 3);
}

TEST_F(ScanStepTest, ASendThatFailsEndsTheScanAsAGatewayFailureAndTheNextScanRuns)
{
    ASSERT_TRUE(Start(saPrimaryAddress));
    for (int i = 0; i < 10; ++i)
        Step();
    // The failure begins in the middle of a running scan. Sends throw from here on, so the disable
    // commands fail as well, and the scan must still come to an end and release the socket.
    Endpoint->Fail = true;
    Run_To_End(Steps + 1000);
    EXPECT_EQ(Engine->Result(), 2);
    EXPECT_FALSE(Endpoint->IsBound());
    EXPECT_FALSE(Engine->Last_Error().isEmpty());

    // The same engine is used again, which shows that a failed scan leaves nothing behind that
    // blocks the next one. Result returns from 2 to 1.
    Endpoint->Fail = false;
    Reports.clear();
    ASSERT_TRUE(Start(saPrimaryAddress));
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_TRUE(Engine->InScan());
    EXPECT_EQ(Engine->Result(), 1);
    EXPECT_EQ(Reports.first(), (Report{1, 0, 0, 1}));
}

TEST_F(ScanStepTest, StartScanRefusesAnythingButOneUnicastAddress)
{
    // The list covers a part above 255, limited and local broadcast, the any-address, both ends of
    // the multicast range, too few and too many parts, a host name, and spaces around a good
    // address. Each is refused before a socket is bound or a datagram sent, and each leaves a
    // reason in Last_Error.
    for (const char* address : {"300.1.1.1", "", "255.255.255.255", "0.0.0.0", "224.0.0.1", "239.1.2.3",
                                "255.0.0.1", "127.0.0", "127.0.0.1.5", "gateway", " 127.0.0.2", "127.0.0.2 "}) {
        EXPECT_FALSE(Engine->Start_Scan(saPrimaryAddress, shEthernet, QString::fromLatin1(address), 2400, 1, false,
                                        false, 3, Recorder()))
            << address;
        EXPECT_FALSE(Engine->InScan());
        EXPECT_FALSE(Engine->Last_Error().isEmpty());
    }
    EXPECT_TRUE(Endpoint->SentData().isEmpty());
    EXPECT_FALSE(Endpoint->IsBound());
}

TEST_F(ScanStepTest, StartScanWhileAScanRunsIsRefused)
{
    ASSERT_TRUE(Start(saPrimaryAddress));
    Step();
    // The refused call asks for another scan type. That ScanType and Step_Scan stay as they were
    // shows the refusal comes before any setting of the running scan is touched.
    EXPECT_FALSE(Start(saSecondaryAddress));
    EXPECT_EQ(Engine->ScanType, saPrimaryAddress);
    EXPECT_EQ(Engine->Step_Scan, 1);
}

TEST_F(ScanStepTest, ABaudRateOfZeroOrLessKeeps2400)
{
    for (int baud : {0, -9600}) {
        // An odd value is put in first, so that finding 2400 afterwards proves that Start_Scan
        // wrote it and did not simply leave the start value in place.
        Engine->Baudrate = 1234;
        ASSERT_TRUE(Engine->Start_Scan(saPrimaryAddress, shEthernet, QString::fromLatin1(Gateway), baud, 1, false,
                                       false, 3, Recorder()));
        EXPECT_EQ(Engine->Baudrate, 2400);
        Engine->Abort_Scan();
        // With the gateway silent the scan soon gives up, which makes the engine free for the
        // second rate.
        Gateway_Script.Silent = true;
        Run_To_End(1000);
    }
}

TEST_F(ScanStepTest, OnlyTheGatewaysDatagramsAreAnswersAndALongOneIsCut)
{
    ASSERT_TRUE(Start(saPrimaryAddress));
    Step(); // the enable command is out (and answered)

    // A send drops what was not taken.
    Engine->Send_Command(QByteArray("probe"), 10000);
    QByteArray answer;
    EXPECT_FALSE(Engine->Take_Answer(answer));
    // Another host, the gateway's address on another port, an empty
    // datagram: none is an answer.
    Engine->UDP_Data_Received({Hex("E5"), QStringLiteral("127.0.0.3"), 10000});
    // The host is right but the port is not, so both have to match the gateway. The empty datagram
    // comes from the right place and is dropped all the same.
    Engine->UDP_Data_Received({Hex("E5"), QString::fromLatin1(Gateway), 4321});
    Engine->UDP_Data_Received({QByteArray(), QString::fromLatin1(Gateway), 10000});
    EXPECT_FALSE(Engine->Take_Answer(answer));

    // Answers are taken oldest first, a long one cut to the answer buffer.
    QByteArray big(3000, 'x');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    Engine->UDP_Data_Received({big, QString::fromLatin1(Gateway), 10000});
    Engine->UDP_Data_Received({Hex("E5"), QString::fromLatin1(Gateway), 10000});
    ASSERT_TRUE(Engine->Take_Answer(answer));
    EXPECT_EQ(answer, big.left(TMBusScanDecode::Answer_Buffer_Size));
    ASSERT_TRUE(Engine->Take_Answer(answer));
    EXPECT_EQ(HexOf(answer), "E5");
    EXPECT_FALSE(Engine->Take_Answer(answer));

    // A flood between two steps: the first ones wait, the rest are dropped.
    for (int i = 0; i < TMBusScanDecode::Answers_Kept + 10; ++i)
        Engine->UDP_Data_Received({QByteArray::number(i), QString::fromLatin1(Gateway), 10000});
    for (int i = 0; i < TMBusScanDecode::Answers_Kept; ++i) {
        ASSERT_TRUE(Engine->Take_Answer(answer)) << i;
        EXPECT_EQ(answer, QByteArray::number(i));
    }
    EXPECT_FALSE(Engine->Take_Answer(answer));
}

TEST_F(ScanStepTest, ASocketThatCannotBeBoundRefusesTheScanWithTheReason)
{
    // The engine is released before the fake service is taken out. Endpoint and Factory belong to
    // that fake, so from here on the test asks the engine's UDP_Server instead.
    Engine.reset();
    Sys::SetUdp(nullptr); // the real service
    Sys::RealUdpEndpoint holder;
    // Port 0 lets the system choose a free port. The engine is then told to bind that very port,
    // which is taken, so the test does not depend on a fixed number being free on the machine.
    holder.Bind(QStringLiteral("127.0.0.1"), 0);
    Engine = std::make_unique<TMBusScanDecode>(true, Clock);
    Engine->Local_Bind_Address = QStringLiteral("127.0.0.1");
    Engine->Local_Port = holder.LocalPort();
    EXPECT_FALSE(Start(saPrimaryAddress));
    EXPECT_FALSE(Engine->InScan());
    EXPECT_TRUE(Engine->Last_Error().contains(QString::number(holder.LocalPort())))
        << Engine->Last_Error().toStdString();
    EXPECT_FALSE(Engine->UDP_Server()->Active());
}

// ---------------------------------------------------------------------------
// Secondary search, stepped

TEST_F(ScanStepTest, SecondarySearchWithTheOptionsSendsTheirFramesFirst)
{
    Gateway_Script.Meters.append({5, 0x12345678, {Meter5_Frame}, 0});
    ASSERT_TRUE(Start(saSecondaryAddress, true, true));
    Run_To_End();
    const QList<QByteArray> sent = Sent_Data();
    ASSERT_GE(sent.size(), 5);
    // With the options on, a wake-up to the selection address FDh comes first, then the reset and
    // the wake-up to everyone at FFh. Without them, as the loopback test shows, only the wake-up
    // to FFh is sent before the search begins.
    EXPECT_EQ(HexOf(sent[1]), "10 40 FD 3D 16");
    EXPECT_EQ(HexOf(sent[2]), "68 03 03 68 73 FF 50 C2 16");
    EXPECT_EQ(HexOf(sent[3]), "10 40 FF 3F 16");
    const Report expected[] = {{1, 0, 0, 2}, {2, 0x12345678, 1, 2}, {3, 0, 0, 2}};
    ASSERT_EQ(Reports.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Reports[i], expected[i]);
}

TEST_F(ScanStepTest, StopDuringTheSecondarySearchSendsNoEndReport)
{
    ASSERT_TRUE(Start(saSecondaryAddress));
    for (int i = 0; i < 8; ++i)
        Step();
    Engine->Stop_Scan();
    Run_To_End(Steps + 200);
    // Only the start report is there. A stopped primary scan does send an end report, so the two
    // scan types differ here and a caller cannot wait for kind 3 after stopping a secondary
    // search.
    EXPECT_EQ(Reports.size(), 1);
    EXPECT_EQ(Engine->Result(), 1);
}

TEST_F(ScanStepTest, ACollisionAtTheLastDigitMovesOnWithoutEndlessDescent)
{
    // Two meters with one number: every selection that matches collides.
    Gateway_Script.Meters.append({1, 0x00000007, {Meter5_Frame}, 0});
    Gateway_Script.Meters.append({2, 0x00000007, {Meter5_Frame}, 0});
    ASSERT_TRUE(Start(saSecondaryAddress));
    Run_To_End();
    EXPECT_EQ(Reports.last(), (Report{3, 0, 0, 2}));
    EXPECT_EQ(List_Slaves_MBus.Count(), 0);
    // The full path down to 0000000x was searched.
    EXPECT_TRUE(Sent_Data().contains(MBusFrame::Sec_Select({0, 0, 0, 0, 0, 0, 0, 9})));
}

// ---------------------------------------------------------------------------
// Serial path

// The fake port of the serial service, kept reachable after the component
// has closed and dropped it.
class TKeptPorts : public Sys::ISerialPorts {
public:
    class TPort : public Sys::FakeSerialPort {
    public:
        explicit TPort(std::atomic<int>& closes) : FCloses(closes) {}
        // Counts each close, then does what the base does. The counter belongs to the service and
        // not to the port, so it can still be read after the component has dropped the port.
        void Close() override
        {
            ++FCloses;
            FakeSerialPort::Close();
        }

    private:
        std::atomic<int>& FCloses;
    };
    std::unique_ptr<Sys::ISerialPort> Create() override
    {
        auto p = std::make_unique<TPort>(Closes);
        Last = p.get();
        return p;
    }
    QStringList List() override { return {QStringLiteral("/dev/ttyFAKE0")}; }
    TPort* Last = nullptr;
    std::atomic<int> Closes{0};
};

TEST_F(ScanStepTest, TheSerialPathWritesFramesWithoutModeCommandsAndClosesThePortAtTheEnd)
{
    auto ports = std::make_unique<TKeptPorts>();
    // The service is owned by Sys after the move, so this pointer is taken first. It stays good
    // until TearDown removes the service.
    TKeptPorts* kept = ports.get();
    Sys::SetSerialPorts(std::move(ports));
    ASSERT_TRUE(Engine->Start_Scan(saPrimaryAddress, shSerial, QStringLiteral("/dev/ttyFAKE0"), 2400, 1, false, false,
                                   3, Recorder()));
    ASSERT_NE(kept->Last, nullptr);
    EXPECT_TRUE(Engine->Comm()->Enabled());
    for (int i = 0; i < 2; ++i)
        Step();
    // The wake-up is the first thing written. On UDP the enable command would come before it; on a
    // serial line there is no gateway whose mode has to be switched.
    EXPECT_EQ(HexOf(kept->Last->Written()), "10 40 FF 3F 16");
    Engine->Stop_Scan();
    // Runs up to state 203 and not to the end, to catch the scan just before its last step. There
    // the port is still open, and a single further step ends the scan and closes it, once.
    while (Engine->InScan() && Engine->Step_Scan != 203 && Steps < 1000)
        Step();
    ASSERT_EQ(Engine->Step_Scan, 203);
    EXPECT_TRUE(Engine->Comm()->Enabled());
    EXPECT_EQ(kept->Closes, 0);
    Step();
    EXPECT_FALSE(Engine->InScan());
    EXPECT_FALSE(Engine->Comm()->Enabled());
    EXPECT_EQ(kept->Closes, 1);
    EXPECT_TRUE(Endpoint->SentData().isEmpty()); // nothing went over UDP
    EXPECT_EQ(Reports.last(), (Report{3, 0, 0, 1}));
}

// ---------------------------------------------------------------------------
// Over real loopback UDP, with the engine's own thread

class ScanLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        List_Slaves_MBus.Free_All();
        // With false the engine runs its own thread, so it is made with NewObject and ended with
        // Free instead of being held by a smart pointer as in the step tests.
        Engine = NewObject<TMBusScanDecode>(false);
        Engine->Local_Bind_Address = QStringLiteral("127.0.0.1");
        // Port 0 makes the system choose, so tests running side by side do not compete for port
        // 10000. The gateway's port is chosen in the same spirit and is passed on to the engine
        // here.
        Engine->Local_Port = 0;
        Engine->Gateway_Port = Gateway.Port();
        // Signalled at once: the thread must not lose it to a reset of its own.
        Engine->Event_Run()->SetEvent();
    }
    void TearDown() override
    {
        // Free ends the thread before the fixture's members go. The callback uses FLock and
        // Reports, so it must not be able to run after this point.
        Engine->Free();
        List_Slaves_MBus.Free_All();
    }

    bool Start()
    {
        return Engine->Start_Scan(saSecondaryAddress, shEthernet, QString::fromLatin1(FakeMBusGateway::Address), 2400,
                                  1, false, false, 3, [this](int32_t k, int32_t a, int32_t f, int32_t t) {
                                      // The callback runs on the engine's thread while the test
                                      // reads on its own, so both sides take the lock. Got returns
                                      // a copy for the same reason.
                                      std::lock_guard g(FLock);
                                      Reports.append({k, a, f, t});
                                  });
    }
    // Waits for the end of the scan (bounded).
    bool Wait_End(int timeoutMs = 30000)
    {
        // Counts sleeps of 10 ms rather than real time, so the true limit is somewhat longer. It
        // is a guard against hanging and not a measurement.
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            if (!Engine->InScan())
                return true;
            Sleep(10);
        }
        return false;
    }
    QList<Report> Got()
    {
        std::lock_guard g(FLock);
        return Reports;
    }

    // Writes a selection as eight hex digits with F as the wildcard: 1FFFFFFF means a first digit
    // of 1 and anything after it. The shift takes the most significant digit first, which matches
    // the order Sec_Select expects.
    static QByteArray Select(uint32_t pattern)
    {
        std::array<int32_t, 8> d;
        for (int i = 0; i < 8; ++i) {
            const int nibble = int(pattern >> (28 - 4 * i)) & 0xF;
            d[size_t(i)] = nibble == 0xF ? -1 : nibble;
        }
        return MBusFrame::Sec_Select(d);
    }

    FakeMBusGateway Gateway;
    TMBusScanDecode* Engine = nullptr;
    std::mutex FLock;
    QList<Report> Reports;
};

TEST_F(ScanLoopbackTest, SecondarySearchFindsOneMeter)
{
    Gateway.Add_Meter(5, 0x12345678, {Meter5_Frame});
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Wait_End());

    // Digit 0 finds nobody and digit 1 is acknowledged by the one meter, which is read at once
    // through address FDh. The search then goes on with 2 to 9 at the same place, since others may
    // still answer there. The digits below are not tried because there was no collision.
    QList<QByteArray> expected{QByteArray("Tavlon_Enable_Analyzer_Mode"), MBusFrame::SND_NKE(0xFF),
                               Select(0x0FFFFFFF), Select(0x1FFFFFFF), MBusFrame::REQ_UD2(0xFD, 0)};
    for (uint32_t d = 2; d <= 9; ++d)
        expected.append(Select(d << 28 | 0x0FFFFFFF));
    expected.append(QByteArray("Tavlon_Disable_Analyzer_Mode"));
    const QList<QByteArray> got = Gateway.Data();
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(HexOf(got[i]), HexOf(expected[i])) << i;
    // Shows that the engine sends from the address given in Local_Bind_Address.
    for (const FakeMBusGateway::Received& r : Gateway.Datagrams())
        EXPECT_EQ(r.From, QStringLiteral("127.0.0.1"));

    const QList<Report> reports = Got();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[0], (Report{1, 0, 0, 2}));
    EXPECT_EQ(reports[1], (Report{2, 0x12345678, 1, 2}));
    EXPECT_EQ(reports[2], (Report{3, 0, 0, 2}));
    EXPECT_EQ(Engine->Result(), 1);
    EXPECT_FALSE(Engine->UDP_Server()->Active());
    EXPECT_EQ(List_Slaves_MBus.Count(), 1);
}

TEST_F(ScanLoopbackTest, TwoMetersCollideAndTheSearchDescendsOneDigit)
{
    Gateway.Add_Meter(5, 0x12345678, {Meter5_Frame});
    Gateway.Add_Meter(6, 0x15555555, {Fake_Meter_Frame(6, 0x15555555, 0x0442, 1, 7, Hex("04 13 10 27 00 00"))});
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Wait_End());

    QList<QByteArray> selections;
    // A selection is the one kind of datagram here that is 17 bytes long, so size alone picks them
    // out.
    for (const QByteArray& d : Gateway.Data())
        if (d.size() == 17)
            selections.append(d);
    // The first digit 1 collides, so the ten values of the second digit are tried under it,
    // 10xxxxxx to 19xxxxxx. After that the first digit continues with 2. That makes 2 + 10 + 8 =
    // 20 selections.
    QList<QByteArray> expected{Select(0x0FFFFFFF), Select(0x1FFFFFFF)};
    for (uint32_t d = 0; d <= 9; ++d)
        expected.append(Select(0x10FFFFFF | d << 24));
    for (uint32_t d = 2; d <= 9; ++d)
        expected.append(Select(d << 28 | 0x0FFFFFFF));
    ASSERT_EQ(selections.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(HexOf(selections[i]), HexOf(expected[i])) << i;
    // Each meter was read right after its own selection.
    const QList<QByteArray> all = Gateway.Data();
    EXPECT_EQ(all[all.indexOf(Select(0x12FFFFFF)) + 1], MBusFrame::REQ_UD2(0xFD, 0));
    EXPECT_EQ(all[all.indexOf(Select(0x15FFFFFF)) + 1], MBusFrame::REQ_UD2(0xFD, 0));

    const QList<Report> reports = Got();
    ASSERT_EQ(reports.size(), 4);
    EXPECT_EQ(reports[1], (Report{2, 0x12345678, 1, 2}));
    EXPECT_EQ(reports[2], (Report{2, 0x15555555, 1, 2}));
    EXPECT_EQ(reports[3], (Report{3, 0, 0, 2}));
}

TEST_F(ScanLoopbackTest, DatagramsFromAnotherHostAndOversizedOnesChangeNothing)
{
    Gateway.Add_Meter(5, 0x12345678, {Meter5_Frame});
    const QByteArray firstSelection = Select(0x0FFFFFFF);
    // The port is known only once Start has bound the socket, while the hook already needs it
    // during the scan; hence the atomic, which is filled right after Start.
    std::atomic<quint16> enginePort{0};
    Gateway.Before_Answer = [&](const QByteArray& d) {
        if (d != firstSelection)
            return;
        // A stranger "acknowledges" the selection, and sends far more than
        // an answer can hold, before the gateway's own NO_SLAVE.
        FakeMBusGateway::Send_From(QStringLiteral("127.0.0.3"), Hex("E5"), QStringLiteral("127.0.0.1"), enginePort);
        FakeMBusGateway::Send_From(QStringLiteral("127.0.0.3"), QByteArray(3000, char(0xE5)),
                                   QStringLiteral("127.0.0.1"), enginePort);
        // Holds back the gateway's own answer, so the strangers' datagrams have reached the engine
        // before it.
        Sleep(60);
    };
    ASSERT_TRUE(Start());
    enginePort = Engine->UDP_Server()->LocalPort();
    ASSERT_TRUE(Wait_End());
    const QList<Report> reports = Got();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[1], (Report{2, 0x12345678, 1, 2}));
    const QList<QByteArray> all = Gateway.Data();
    // Had the foreign acknowledgement counted, a read at FDh would follow here. The next selection
    // follows instead, so only NO_SLAVE was taken as the answer.
    EXPECT_EQ(all[all.indexOf(firstSelection) + 1], Select(0x1FFFFFFF));
}

TEST_F(ScanLoopbackTest, AMeterAnsweringMoreThanTheBufferHoldsIsSkipped)
{
    QByteArray huge = Meter5_Frame;
    // Brings the answer to 3000 bytes, more than the engine's answer buffer. The meter is selected
    // properly, but what is left of its answer is no valid frame, so it is passed over without a
    // report and the scan still ends with result 1.
    huge.insert(19, QByteArray(3000 - huge.size(), char(0x2F))); // fillers
    Gateway.Add_Meter(5, 0x12345678, {huge});
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Wait_End());
    const QList<Report> reports = Got();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[1], (Report{3, 0, 0, 2}));
    EXPECT_EQ(List_Slaves_MBus.Count(), 0);
    EXPECT_EQ(Engine->Result(), 1);
}

TEST_F(ScanLoopbackTest, ASilentGatewayFailsTheScanAndReleasesTheSocket)
{
    Gateway.Script([](TFakeGatewayScript& s) { s.Silent = true; });
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Wait_End(15000));
    EXPECT_EQ(Engine->Result(), 2);
    const QList<FakeMBusGateway::Received> got = Gateway.Datagrams();
    ASSERT_EQ(got.size(), 4);
    // Compares the three disable commands with one another, which are entries 1 to 3. Real time is
    // measured here, so only the lower limit is checked.
    for (int i = 2; i < 4; ++i)
        EXPECT_GE(got[i].AtMs - got[i - 1].AtMs, 1000);
    EXPECT_FALSE(Engine->UDP_Server()->Active());
    EXPECT_FALSE(Engine->UDP_Server()->Endpoint()->IsBound());
    EXPECT_TRUE(Got().isEmpty());
}

TEST_F(ScanLoopbackTest, ASecondarySearchKeepsEachMetersOwnRecordsOverABusyNetwork)
{
    // Meters 12345678 and 15555555 collide on the first digit; meter
    // 12345678 is read first, in three frames.
    const QList<TBusMeter> bus{{5, 0x12345678, 1, 3}, {6, 0x15555555, 2, 2}};
    const QByteArray firstRead = MBusFrame::REQ_UD2(0xFD, 0);
    const QByteArray stranger = Marked_Frames(7, 0x01111111, 3, 1)[0]; // no such meter on the bus
    struct Case {
        const char* Name;
        QList<TFakeFault> Faults;
        QList<uint32_t> Found;
    };
    // The read at FDh is the same for both meters, so a fault on its first occurrence falls on
    // 12345678, which the search reaches first. If that meter's frame is late or lost, the meter
    // is dropped, and 15555555 must still be found with nothing but its own two records.
    const Case cases[] = {
        {"an empty datagram before the first frame",
         {Fault(firstRead, TFakeFault::Empty_Before, 100)},
         {0x12345678, 0x15555555}},
        {"the second frame lost", {Fault(MBusFrame::REQ_UD2(0xFD, 1), TFakeFault::Lose)}, {0x15555555}},
        // The first frame comes after the engine stopped waiting, while the
        // search goes on towards meter 15555555.
        {"the first frame late", {Fault(firstRead, TFakeFault::Delay, 1800)}, {0x15555555}},
        // A selection nobody takes "acknowledged", and a read "answered",
        // from another port.
        {"an acknowledgement and a frame from another port",
         {Fault(Select(0x0FFFFFFF), TFakeFault::Other_Port, 0, Hex("E5")),
          Fault(firstRead, TFakeFault::Other_Port, 0, stranger)},
         {0x12345678, 0x15555555}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The engine and the gateway stay the same over the cases, so the list, the reports and
        // the script are emptied by hand. The script is changed through Gateway.Script because the
        // gateway may be working at that time.
        List_Slaves_MBus.Free_All();
        {
            std::lock_guard g(FLock);
            Reports.clear();
        }
        Gateway.Script([&](TFakeGatewayScript& s) {
            s = TFakeGatewayScript();
            for (const TBusMeter& m : bus)
                s.Meters.append({m.Primary, m.Id, Frames_Of(m), 0});
            s.Faults = c.Faults;
        });
        ASSERT_TRUE(Start());
        ASSERT_TRUE(Wait_End());
        EXPECT_EQ(Engine->Result(), 1);
        Expect_Own_Records(bus, true, c.Found, Got(), dir.path() + QStringLiteral("/M_Bus.xml"));
        Sleep(200); // what is still late reaches no later scan
    }
}

TEST(ScanEngineThread, EndsWhenFreedWhileBlockedOrScanning)
{
    // Blocked on its event (never signalled).
    TMBusScanDecode* idle = NewObject<TMBusScanDecode>(false);
    // Gives the new thread time to reach its wait. Free must then wake a thread that nobody has
    // signalled, or this test would hang.
    Sleep(30);
    idle->Free();

    // In the middle of a scan whose gateway never answers.
    FakeMBusGateway gateway;
    gateway.Script([](TFakeGatewayScript& s) { s.Silent = true; });
    TMBusScanDecode* busy = NewObject<TMBusScanDecode>(false);
    busy->Local_Bind_Address = QStringLiteral("127.0.0.1");
    busy->Local_Port = 0;
    busy->Gateway_Port = gateway.Port();
    busy->Event_Run()->SetEvent();
    ASSERT_TRUE(busy->Start_Scan(saPrimaryAddress, shEthernet, QString::fromLatin1(FakeMBusGateway::Address), 2400,
                                 1, false, false, 3, nullptr));
    // Waits until the first datagram has arrived, so the engine is surely in the middle of its
    // scan when it is freed. The scan was started without a callback, which has to be accepted
    // too.
    ASSERT_TRUE(gateway.Wait_Until([](const auto& r) { return !r.isEmpty(); }, 5000));
    busy->Free();
}

// ---------------------------------------------------------------------------
// The wireless scan

QByteArray Cr(const char* text)
{
    // The AT commands end with a carriage return. The sequence "+++" and the gateway's own mode
    // commands are sent without one and are therefore not built here.
    return QByteArray(text) + '\r';
}

// A telegram as the first kind of module passes it on. The length 14h is 20, so the telegram
// itself is 21 bytes; an added byte and the signal byte make 23, which is L + 3. The signal byte
// 50h is 80 and is read as -80 - 2 = -82.
const QByteArray Telegram_T = Hex("14 44 42 04 78 56 34 12 01 07 7A 2A 00 00 00 04 13 10 27 00 00 00 50");

class WirelessStepTest : public ScanStepTest {
protected:
    void SetUp() override
    {
        ScanStepTest::SetUp();
        Wireless = true;
    }
    bool Start_Wireless(TFakeRadio kind, int mode, int channel = 0)
    {
        Gateway_Script.Radio.Kind = kind;
        return Engine->Start_Scan_Wireless(shEthernet, QString::fromLatin1(Gateway), 10000, mode, channel,
                                           [this](int32_t i, const TWirelessSlaveRow* row) {
                                               // The row comes as a pointer that may be null. It is
                                               // copied at once, and an empty optional stands for a
                                               // call without a row.
                                               Rows.append({i, row ? std::optional(*row) : std::nullopt});
                                           },
                                           false);
    }
    // Steps until the scan receives (bounded).
    void Run_To_Receiving()
    {
        // Reaching the receiving state takes many steps because the module is configured command
        // by command. The loop has its own bound and also stops if the scan fails on the way.
        for (int i = 0; i < 2000 && !Engine->Wireless_Receive_Message && Engine->InScan(); ++i)
            Step();
        ASSERT_TRUE(Engine->Wireless_Receive_Message) << "state " << Engine->Step_Scan;
    }
    void Telegram(const QByteArray& t)
    {
        // In receiving mode the engine works on a telegram within this very call. Tests can
        // therefore look at the device list right afterwards without another step.
        Engine->UDP_Data_Received({t, QString::fromLatin1(Gateway), 10000});
    }
    QList<QPair<int32_t, std::optional<TWirelessSlaveRow>>> Rows;
};

TEST_F(WirelessStepTest, TheFirstKindIsConfiguredCommandByCommand)
{
    struct Case {
        int Mode;
        bool N;
    } cases[] = {{5, false}, {15, true}, {17, true}};
    // Modes 15 and 17 leave out three of the commands, so the module receives 14 instead of 17.
    // One engine serves the three modes in turn, which also shows that a stopped wireless scan can
    // be started again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        Datagrams.clear();
        Gateway_Script.Radio = TFakeRadioModule();
        ASSERT_TRUE(Start_Wireless(TFakeRadio::Telit, c.Mode));
        Run_To_Receiving();
        EXPECT_EQ(Engine->Step_Scan, 134);
        EXPECT_EQ(Engine->RadioModule, rmTelit);
        QList<QByteArray> expected = {"Tavlon_Enable_Configuration_Mode", "Tavlon_Type_Radio_Module", "+++"};
        const char* all[] = {"ATR",      "ATS400=", "ATS401=0", "ATS402=191", "ATS420=0", "ATS421=0",
                             "ATS422=3", "ATS430=5", "ATS431=5", "ATS440=0",   "ATS441=0", "ATS442=0",
                             "ATS452=0", "ATS453=0", "ATS454=0", "ATO"};
        for (const char* a : all) {
            const QByteArray cmd(a);
            if (c.N && (cmd == "ATS421=0" || cmd == "ATS442=0" || cmd == "ATS454=0"))
                continue;
            // The one command whose value depends on the case: the mode number is put behind
            // ATS400=. The others are sent as they stand in the table.
            expected.append(cmd == "ATS400=" ? Cr(("ATS400=" + QByteArray::number(c.Mode)).constData())
                                             : Cr(a));
        }
        EXPECT_EQ(Sent_Data(), expected);
        EXPECT_EQ(Gateway_Script.Radio.Received.size(), c.N ? 14 : 17); // "+++" and the AT commands
        Engine->Stop_Scan();
        Run_To_End();
        EXPECT_EQ(Sent_Data().last(), QByteArray("Tavlon_Disable_Configuration_Mode"));
        EXPECT_EQ(Engine->Result(), 1);
    }
}

TEST_F(WirelessStepTest, TheSecondKindIsConfiguredAndItsSlotsErased)
{
    struct Case {
        int Mode;
        uint8_t M;
    } cases[] = {{5, 1}, {11, 10}, {15, 17}, {17, 16}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        Datagrams.clear();
        Gateway_Script.Radio = TFakeRadioModule();
        ASSERT_TRUE(Start_Wireless(TFakeRadio::RadioCrafts, c.Mode));
        Run_To_Receiving();
        EXPECT_EQ(Engine->Step_Scan, 320);
        EXPECT_EQ(Engine->Index_RadioCrafts_Position_Used, 1);
        QList<QByteArray> expected = {"Tavlon_Enable_Configuration_Mode", "Tavlon_Type_Radio_Module", Hex("00"),
                                      Hex("30"), Hex("4D")};
        QByteArray block = Hex("03 01 04 00 05 01 12 01 16 17 3A 01 3D 02 37 01");
        // The radio mode is translated to another number for this kind of module, for example 11
        // to 10 and 15 to 17, and goes into the second byte of the block. The rest of the block is
        // the same for all five modes.
        block[1] = char(c.M);
        expected << block << Hex("FF") << Hex("42");
        // Each of the 64 slots is overwritten with eight zero bytes, its number being sent first.
        // Keys of an earlier scan are gone after this, so the count of used slots can start at 1
        // again.
        for (int slot = 1; slot <= 64; ++slot)
            expected << QByteArray(1, char(slot)) << QByteArray(8, '\0');
        expected << Hex("58");
        EXPECT_EQ(Sent_Data(), expected);
        Engine->Abort_Scan();
        Run_To_End();
    }
}

TEST_F(WirelessStepTest, AWrongOrMissingAnswerFailsTheConfiguration)
{
    Gateway_Script.Radio.Kind = TFakeRadio::Telit;
    // The gateway answers nothing at all, so the scan fails at its first command and never
    // receives. Leaving configuration mode is still tried three times.
    Gateway_Script.Silent = true;
    ASSERT_TRUE(Start_Wireless(TFakeRadio::Telit, 5));
    Run_To_End();
    EXPECT_EQ(Engine->Result(), 2);
    EXPECT_FALSE(Engine->Wireless_Receive_Message);
    EXPECT_EQ(Sent_Data().count(QByteArray("Tavlon_Disable_Configuration_Mode")), 3);
}

TEST_F(WirelessStepTest, TelegramsBecomeDevices)
{
    ASSERT_TRUE(Start_Wireless(TFakeRadio::Telit, 5));
    Run_To_Receiving();
    Telegram(Telegram_T);
    {
        auto list = List_Slaves_wMBus.Lock();
        ASSERT_EQ(list->size(), 1);
        const TSlave_wMBus* d = (*list)[0];
        EXPECT_EQ(d->Message_Type, 0x44);
        EXPECT_EQ(d->LLA_Manu_str, QStringLiteral("ABB"));
        EXPECT_EQ(d->ALA_Manu_str, QStringLiteral("ABB"));
        EXPECT_EQ(d->LLA_Address, 0x12345678);
        EXPECT_EQ(d->ALA_Address, 0x12345678);
        EXPECT_EQ(d->ALA_Version, 1);
        EXPECT_EQ(d->ALA_DeviceType, 7);
        EXPECT_EQ(d->RSSI, -82);
        EXPECT_FALSE(d->Cripted);
        ASSERT_EQ(d->List_Var.size(), 1);
        EXPECT_EQ(d->List_Var[0]->Desc_Type_Data, QStringLiteral("Volume m3"));
        EXPECT_EQ(d->List_Var[0]->ValueStr, QStringLiteral("10"));
    }
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows[0].first, 0);
    ASSERT_TRUE(Rows[0].second);
    EXPECT_EQ(Rows[0].second->Records.size(), 1);

    // The same meter again: records replaced, first RSSI and C field kept.
    QByteArray again = Telegram_T;
    // The C field and the signal byte change together with the volume. The device keeps the first
    // two from the first telegram and takes the new value 4E20h, or 20 m3, so it is updated and
    // not added again.
    again[1] = char(0x46);
    again[17] = char(0x20); // 20000 litres
    again[18] = char(0x4E);
    again[again.size() - 1] = char(0x30);
    Telegram(again);
    {
        auto list = List_Slaves_wMBus.Lock();
        ASSERT_EQ(list->size(), 1);
        const TSlave_wMBus* d = (*list)[0];
        EXPECT_EQ(d->Message_Type, 0x44);
        EXPECT_EQ(d->RSSI, -82);
        ASSERT_EQ(d->List_Var.size(), 1);
        EXPECT_EQ(d->List_Var[0]->ValueStr, QStringLiteral("20"));
    }

    // Lengths that do not match the L field are ignored.
    Telegram(Telegram_T.left(22));
    Telegram(Telegram_T + Hex("00"));
    EXPECT_EQ(Rows.size(), 2);

    // Mode 5 with data not starting 2F 2F: encrypted, records emptied.
    QByteArray secret = Telegram_T;
    // Byte 14 is the high byte of the configuration word and holds the encryption mode. The data
    // after it is still 04 13, which is not the marker 2F 2F, so the readable looking record must
    // not be taken over and the old ones are dropped.
    secret[14] = char(0x05);
    Telegram(secret);
    {
        auto list = List_Slaves_wMBus.Lock();
        EXPECT_TRUE((*list)[0]->Cripted);
        EXPECT_TRUE((*list)[0]->List_Var.isEmpty());
    }
    // Mode 5 decrypted by the module (2F 2F first): readable again.
    Telegram(Hex("16 44 42 04 78 56 34 12 01 07 7A 2A 00 00 05 2F 2F 04 13 10 27 00 00 00 50"));
    {
        auto list = List_Slaves_wMBus.Lock();
        EXPECT_FALSE((*list)[0]->Cripted);
        EXPECT_EQ((*list)[0]->List_Var.size(), 3); // two fillers and the volume
    }
}

TEST_F(WirelessStepTest, LongHeadersAndCutOffHeaders)
{
    ASSERT_TRUE(Start_Wireless(TFakeRadio::Telit, 5));
    Run_To_Receiving();
    // Two meters behind one repeater (the same link address).
    const QByteArray a = Hex("1E 44 42 04 11 11 11 11 01 07 72 78 56 34 12 42 04 01 07 2A 00 00 00 2F 2F 04 13 10 27 "
                             "00 00 00 50");
    QByteArray b = a;
    // Changes the lowest byte of the meter's number in the long header and leaves the link address
    // alone. The two telegrams must give two devices, so the link address by itself does not
    // identify a meter.
    b[11] = char(0x79);
    Telegram(a);
    Telegram(b);
    {
        auto list = List_Slaves_wMBus.Lock();
        ASSERT_EQ(list->size(), 2);
        EXPECT_EQ((*list)[0]->LLA_Address, 0x11111111);
        EXPECT_EQ((*list)[0]->ALA_Address, 0x12345678);
        EXPECT_EQ((*list)[1]->ALA_Address, 0x12345679);
        EXPECT_FALSE((*list)[0]->Cripted);
    }
    // Headers shorter than the CI needs: ignored, nothing read past the end.
    const QByteArray cut[] = {
        Hex("0B 44 42 04 78 56 34 12 01 07 7A 2A 00 50"),       // CI 7Ah without byte 15, 16
        Hex("12 44 42 04 78 56 34 12 01 07 72 78 56 34 12 42 04 01 07 00 50"), // CI 72h without 19..24
        Hex("08 44 42 04 78 56 34 12 01 07 50"),                 // no CI
    };
    for (const QByteArray& t : cut)
        EXPECT_FALSE(Engine->Process_Wireless_Frame(t)) << HexOf(t);
    EXPECT_EQ(List_Slaves_wMBus.Count(), 2);
}

TEST_F(WirelessStepTest, TheSecondKindsLengthAndRssi)
{
    ASSERT_TRUE(Start_Wireless(TFakeRadio::RadioCrafts, 5));
    Run_To_Receiving();
    QByteArray t = Telegram_T.left(Telegram_T.size() - 1);
    // After the signal byte is cut off, 22 bytes are left and the length becomes 22. With the new
    // signal byte the datagram has 23 bytes, L + 1. The unchanged Telegram_T has 23 bytes too, but
    // its length of 20 would call for 21.
    t[0] = char(t.size()); // L + 1 bytes with the RSSI byte
    t.append(char(0xA0));
    Telegram(t);
    Telegram(Telegram_T); // the first kind's length: ignored
    auto list = List_Slaves_wMBus.Lock();
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ((*list)[0]->RSSI, -47);
}

// What the radio module passes on for a telegram (from its L field, without
// block CRCs): the first kind adds a byte and the RSSI (L + 3 bytes); the
// second kind's L field counts the added byte, and the RSSI follows (L + 1).
QByteArray Module_Datagram(TFakeRadio kind, const QByteArray& telegram)
{
    QByteArray d = telegram + Hex("00");
    if (kind == TFakeRadio::Telit)
        return d + Hex("50");
    // For a telegram of 21 bytes the length byte becomes 22 here, while the first kind leaves it
    // at 20. Both datagrams have 23 bytes, so the same table of cases can be run for both kinds.
    d[0] = char(d.size());
    return d + Hex("A0");
}

// Telegrams of an extended link layer (CI 8Dh) with a session number that
// says encrypted: decrypted by the module (its payload CRC, CAC5h low byte
// first, checks), not decrypted but starting 78h by chance (the CRC does not
// check), and not decrypted.
const char* const Ell_Decrypted = "1D 44 2D 2C 78 56 34 12 1B 16 8D 20 6A 31 FB 7C 20 C5 CA "
                                  "78 04 13 10 27 00 00 02 5A B6 02";
// Encrypted data can begin with any byte, so about one telegram in 256 starts with 78h as readable
// data does. The first byte alone is no proof; the CRC before it, here A4 19, has to check as
// well.
const char* const Ell_Garbage_78 = "1D 44 2D 2C 78 56 34 12 1B 16 8D 20 6A 31 FB 7C 20 A4 19 "
                                   "78 05 2B 5C 8F 12 F9 3A C7 0E 61";
const char* const Ell_Encrypted = "1D 44 2D 2C 78 56 34 12 1B 16 8D 20 6A 31 FB 7C 20 A4 19 "
                                  "5E 05 2B 5C 8F 12 F9 3A C7 0E 61";

// A meter's extended link layer whose session number says encrypted, as the
// module passes it on once decrypted: 78h and the records, under the payload
// CRC low byte first (as the meter sends it), or with the CRC's two bytes
// swapped.
QByteArray Ell_Meter(const char* records, bool swapped)
{
    // The CRC covers the payload from 78h on and not the header. With the swap the same two bytes
    // stand in the wrong order, so the telegram is whole but its check fails.
    const QByteArray payload = Hex("78") + Hex(records);
    const uint16_t crc = MBusFrame::Wireless_Crc(payload);
    const char low = char(crc & 0xFF), high = char(crc >> 8);
    QByteArray t = Hex("00 44 2D 2C 21 43 65 87 1B 04 8D 20 6A 31 FB 7C 20");
    t.append(swapped ? high : low);
    t.append(swapped ? low : high);
    t += payload;
    // Filled in last, since the length counts all bytes after itself. With one of the two record
    // texts below the telegram has 17 + 2 + 13 = 32 bytes, and the length is 31.
    t[0] = char(t.size() - 1);
    return t;
}
// Energy 165000 Wh and volume 6.408 m3; energy 170000 Wh, the same volume.
const char* const Ell_Energy_165000 = "04 03 88 84 02 00 04 13 08 19 00 00";
// The energy differs from the record text above and the volume does not. If the telegram that must
// be ignored were taken over, the energy would read 170000.
const char* const Ell_Energy_170000 = "04 03 10 98 02 00 04 13 08 19 00 00";

// A telegram of a case: written out in hex, or built.
struct Telegram_Bytes {
    // Neither constructor is explicit, so a case can list hex text and built telegrams side by
    // side in plain braces.
    Telegram_Bytes(const char* hex) : Bytes(Hex(hex)) {}
    Telegram_Bytes(QByteArray bytes) : Bytes(std::move(bytes)) {}
    QByteArray Bytes;
};

// Telegrams heard in one scan, through the intake in receive mode, with what
// the device list then holds: how many devices, and for the device of the
// last telegram whether it is encrypted and some of its records.
TEST_F(WirelessStepTest, TelegramsAreReadAsTheirHeadersSay)
{
    using Value = QPair<QString, QString>;
    struct Case {
        const char* Name;
        QList<Telegram_Bytes> Telegrams;
        int Devices;
        // Left empty, the flag is not checked. This serves the case that is about the number of
        // devices only.
        std::optional<bool> Cripted;
        int Records; // -1: not counted
        QList<Value> Values;
    };
    const QString volume = QStringLiteral("Volume m3");
    const QString flow = QStringLiteral("Flow Temperature °C");
    const QString ret = QStringLiteral("Return Temperature °C");
    const QString energy = QStringLiteral("Energy Wh");
    // The byte before the data holds the mode: 05h is mode 5, 10h is 16, 15h is 21. The marker 2F
    // 2F proves decryption for mode 5 only; modes 16 and 21 count as encrypted even with it. For
    // the extended link layer the CRC decides. A telegram that fails it marks a new meter as
    // encrypted, but a meter already read keeps its last values and stays readable.
    const Case cases[] = {
        {"short header, mode 0",
         {"14 44 42 04 78 56 34 12 01 07 7A 2A 00 00 00 04 13 10 27 00 00"},
         1, false, 1, {{volume, "10"}}},
        {"short header, mode 5 decrypted",
         {"16 44 42 04 78 56 34 12 01 07 7A 2A 00 00 05 2F 2F 04 13 10 27 00 00"},
         1, false, 3, {{volume, "10"}}},
        {"short header, mode 5 not decrypted",
         {"14 44 42 04 78 56 34 12 01 07 7A 2A 00 00 05 04 13 10 27 00 00"},
         1, true, 0, {}},
        {"short header, mode 16 (configuration word 1006h)",
         {"4644B4097172737405077AA50006101115F78184AB0F1D1E200000005904103103208047004A4800E73C00193E00453F003E40"
          "00E64000E74100F442000144001545005B460000"},
         1, true, 0, {}},
        {"short header, mode 21 with the marker",
         {"16 44 42 04 78 56 34 12 01 07 7A 2A 00 00 15 2F 2F 04 13 10 27 00 00"},
         1, true, 0, {}},
        {"long header, mode 0 without the marker",
         {"51440186010905001837721956880101064004DA000020026CA9220E017799241103000C13641320000A2D00000A5A90060A5E"
          "800544050E77000001FD0C010A6564370AFD4731030A274907047F00000002"},
         1, false, -1, {{volume, "201.364"}, {flow, "69"}, {ret, "58"}}},
        {"long header, mode 5 decrypted",
         {"1E 44 42 04 11 11 11 11 01 07 72 78 56 34 12 42 04 01 07 2A 00 00 05 2F 2F 04 13 10 27 00 00"},
         1, false, 3, {{volume, "10"}}},
        {"long header, mode 5 not decrypted",
         {"1C 44 42 04 11 11 11 11 01 07 72 78 56 34 12 42 04 01 07 2A 00 00 05 04 13 10 27 00 00"},
         1, true, 0, {}},
        {"long header, mode 16 with the marker",
         {"1E 44 42 04 11 11 11 11 01 07 72 78 56 34 12 42 04 01 07 2A 00 00 10 2F 2F 04 13 10 27 00 00"},
         1, true, 0, {}},
        {"extended link layer decrypted", {Ell_Decrypted}, 1, false, 2, {{volume, "10"}, {flow, "69.4"}}},
        {"extended link layer decrypted, its CRC low byte first",
         {Ell_Meter(Ell_Energy_165000, false)}, 1, false, 2, {{energy, "165000"}, {volume, "6.408"}}},
        {"extended link layer, its CRC bytes swapped", {Ell_Meter(Ell_Energy_165000, true)}, 1, true, 0, {}},
        {"a known decrypted meter, then its CRC bytes swapped: the last values stay",
         {Ell_Meter(Ell_Energy_165000, false), Ell_Meter(Ell_Energy_170000, true)},
         1, false, 2, {{energy, "165000"}, {volume, "6.408"}}},
        {"extended link layer decrypted, its CRC wrong",
         {"1D 44 2D 2C 78 56 34 12 1B 16 8D 20 6A 31 FB 7C 20 C5 CB 78 04 13 10 27 00 00 02 5A B6 02"},
         1, true, 0, {}},
        {"extended link layer in plain",
         {"1D 44 2D 2C 78 56 34 12 1B 16 8D 20 6A 31 FB 7C 00 C5 CA 78 04 13 10 27 00 00 02 5A B6 02"},
         1, false, 2, {{volume, "10"}}},
        {"extended link layer not decrypted", {Ell_Encrypted}, 1, true, 0, {}},
        {"extended link layer not decrypted, 78h by chance", {Ell_Garbage_78}, 1, true, 0, {}},
        {"a known encrypted meter, then 78h by chance", {Ell_Encrypted, Ell_Garbage_78}, 1, true, 0, {}},
        {"a known decrypted meter, then 78h by chance: the last values stay",
         {Ell_Decrypted, Ell_Garbage_78}, 1, false, 2, {{volume, "10"}, {flow, "69.4"}}},
        {"one meter, CI 8Ch: the identity is the link layer's",
         {"3B44B409381317051A0D8C00497A7E000000046D2DAA153A0C03000000000C13000000008C4013999900008C804013888800000F"
          "6403000000000000",
          "3E44B409381317051A0D8C00497A7C000000046D2BAA153A0C03000000000C13000000000B3B0000000B280000000A5930230A5D"
          "08250F6402000000000000",
          "3A44B409381317051A0D8C00497A7A000000046D29AA153A0C03000000000C13000000008C1003050000008C1013040000000F64"
          "01000000000000",
          "2C44B409381317051A0D8C00497A76000000046D25AA153A0C03000000000C13000000000F6400000000000000"},
         1, std::nullopt, -1, {}},
        {"two meters behind one repeater",
         {"1E 44 42 04 11 11 11 11 01 07 72 78 56 34 12 42 04 01 07 2A 00 00 00 2F 2F 04 13 10 27 00 00",
          "1E 44 42 04 11 11 11 11 01 07 72 79 56 34 12 42 04 01 07 2A 00 00 00 2F 2F 04 13 10 27 00 00"},
         2, false, 3, {{volume, "10"}}},
    };
    for (const TFakeRadio kind : {TFakeRadio::Telit, TFakeRadio::RadioCrafts}) {
        SCOPED_TRACE(kind == TFakeRadio::Telit ? "first kind" : "second kind");
        Gateway_Script.Radio = TFakeRadioModule();
        ASSERT_TRUE(Start_Wireless(kind, 5));
        Run_To_Receiving();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            // The list is emptied while the engine keeps receiving. A case thus starts without a
            // known meter, and the second telegram of a case is the one that meets an existing
            // device.
            List_Slaves_wMBus.Free_All();
            Rows.clear();
            for (const Telegram_Bytes& t : c.Telegrams)
                Telegram(Module_Datagram(kind, t.Bytes));
            // One row per telegram, also for those that could not be read: the window still hears
            // of the meter. The first value of a row is the device's place in the list, which is
            // used to pick the device below.
            ASSERT_EQ(Rows.size(), c.Telegrams.size());
            auto list = List_Slaves_wMBus.Lock();
            ASSERT_EQ(list->size(), c.Devices);
            const TSlave_wMBus* d = (*list)[Rows.last().first];
            // These cases are one meter heard several times. Its address from the data must equal
            // its link address, so a header without an identity of its own did not produce a
            // made-up one.
            if (c.Devices == 1 && c.Telegrams.size() > 1) {
                EXPECT_EQ(d->ALA_Address, d->LLA_Address);
            }
            if (c.Cripted) {
                EXPECT_EQ(d->Cripted, *c.Cripted);
            }
            if (c.Records >= 0) {
                EXPECT_EQ(d->List_Var.size(), c.Records);
            }
            QList<Value> held;
            for (const TVariable_MBus* v : d->List_Var)
                held.append({v->Desc_Type_Data, v->ValueStr});
            for (const Value& v : c.Values)
                EXPECT_TRUE(held.contains(v)) << v.first.toStdString() << " " << v.second.toStdString();
        }
        Engine->Abort_Scan();
        Run_To_End();
    }
}

// A short-header telegram in plain of meter ABB 12345678 with these records.
QByteArray Short_Telegram(const QByteArray& records)
{
    QByteArray t = Hex("00 44 42 04 78 56 34 12 01 07 7A 2A 00 00 00") + records;
    // The header is 15 bytes. With the six byte record r1 the telegram has 21 bytes and the length
    // becomes 20.
    t[0] = char(t.size() - 1);
    return t;
}

// The user's choices belong to the meter's records, whatever the telegrams
// in between: a record made again takes the last choice made for the record
// with its data header and its place among the records with that header; a
// record never chosen takes the meter's choice. Each case is a sequence of
// telegrams heard and of ticks the user changes; the file then holds the
// meter's Enable_Node and each variable's Enable.
TEST_F(WirelessStepTest, TheUsersChoicesOfAMetersRecordsOutliveItsTelegrams)
{
    // Five records with five headers, and a second volume (the first's header).
    const QByteArray r1 = Hex("04 13 10 27 00 00"), r2 = Hex("02 5A 2C 01"), r3 = Hex("44 13 20 4E 00 00"),
                     r4 = Hex("02 DA 3B 2C 01"), r5 = Hex("04 3B 10 00 00 00"), r1b = Hex("04 13 11 27 00 00");
    // Mode 5, the data not starting 2Fh 2Fh: not readable.
    QByteArray cripted = Short_Telegram(Hex("11 22 33 44"));
    cripted[14] = char(0x05);
    // Hides the fixture's method of the same name within this test, which is why the steps of the
    // engine are made through Run_To_Receiving and Run_To_End only.
    struct Step {
        enum { Hear, Cripted, Meter, Record } What;
        QByteArray Records;  // Hear
        int Index = -1;      // Record: its place in the last telegram
        bool Enable = false; // Meter, Record
    };
    auto hear = [](const QByteArray& records) { return Step{Step::Hear, records}; };
    const Step encrypted{Step::Cripted, {}};
    auto meter = [](bool enable) { return Step{Step::Meter, {}, -1, enable}; };
    auto record = [](int index, bool enable) { return Step{Step::Record, {}, index, enable}; };
    struct Case {
        const char* Name;
        QList<Step> Steps;
        QStringList Saved; // Enable_Node, then each variable's Enable
    };
    // A choice is kept under the header and the place among equal headers. After r1, r1b, r2 with
    // the second unticked, r2, r1, r1b gives 1 1 0: the tick follows r1b as the second of its
    // header. Heard alone, r1b is the first and stays ticked. In these cases Enable_Node is 1
    // exactly when at least one record held is ticked; with no records after an unreadable
    // telegram, the last state stands.
    const Case cases[] = {
        {"record 5 unticked, a shorter telegram, the long one again",
         {hear(r1 + r2 + r3 + r4 + r5), record(4, false), hear(r1 + r2), hear(r1 + r2 + r3 + r4 + r5)},
         {"1", "1", "1", "1", "1", "0"}},
        {"record 2 unticked, an unreadable telegram, the same records",
         {hear(r1 + r2 + r3), record(1, false), encrypted, hear(r1 + r2 + r3)},
         {"1", "1", "0", "1"}},
        {"the meter unticked, an unreadable telegram", {hear(r1 + r2 + r3), meter(false), encrypted}, {"0"}},
        {"the meter unticked, an unreadable telegram, the same records",
         {hear(r1 + r2 + r3), meter(false), encrypted, hear(r1 + r2 + r3)},
         {"0", "0", "0", "0"}},
        {"record 4 unticked, record 1 left out", {hear(r1 + r2 + r3 + r4), record(3, false), hear(r2 + r3 + r4)},
         {"1", "1", "1", "0"}},
        {"the meter unticked, a record with a new header",
         {hear(r1 + r2 + r3), meter(false), hear(r1 + r2 + r3 + r5)},
         {"0", "0", "0", "0", "0"}},
        {"another DIF, a DIFE, another VIF, another VIFE: other records",
         {hear(r1 + r4), record(1, false),
          hear(r1 + Hex("03 DA 3B 2C 01 00") + Hex("82 40 DA 3B 2C 01") + Hex("02 DB 3B 1E 00") +
               Hex("02 DA 3C 2C 01") + r4)},
         {"1", "1", "1", "1", "1", "1", "0"}},
        {"records moved", {hear(r1 + r2 + r3), record(0, false), hear(r3 + r2 + r1)}, {"1", "1", "1", "0"}},
        {"a record added: it takes the meter's tick",
         {hear(r1 + r2), record(1, false), hear(r1 + r5 + r2)},
         {"1", "1", "1", "0"}},
        {"the same header twice: the second unticked",
         {hear(r1 + r1b + r2), record(1, false), hear(r2 + r1 + r1b)},
         {"1", "1", "1", "0"}},
        {"the same header twice: the first alone is the first",
         {hear(r1 + r1b + r2), record(1, false), hear(r1b)},
         {"1", "1"}},
        {"the same header twice: the second comes back unticked",
         {hear(r1 + r1b + r2), record(1, false), hear(r1b), hear(r1b + r1)},
         {"1", "1", "0"}},
        {"every record unticked one by one: the meter is off, a new record too",
         {hear(r1 + r2), record(0, false), record(1, false), hear(r1 + r2 + r5)},
         {"0", "0", "0", "0"}},
        {"every record unticked one by one, an unreadable telegram",
         {hear(r1 + r2), record(0, false), record(1, false), encrypted},
         {"0"}},
        {"the meter unticked, one record ticked: the others and a new one stay unticked",
         {hear(r1 + r2), meter(false), record(1, true), hear(r1 + r2 + r5)},
         {"1", "0", "1", "0"}},
        {"the meter unticked, every record ticked one by one: a new one comes ticked",
         {hear(r1 + r2), meter(false), record(0, true), record(1, true), hear(r1 + r2 + r5)},
         {"1", "1", "1", "1"}},
        {"a record ticked again after all were unticked, an unreadable telegram",
         {hear(r1 + r2), record(0, false), record(1, false), record(0, true), encrypted},
         {"1"}},
        {"record 2 unticked, an unreadable telegram", {hear(r1 + r2 + r3), record(1, false), encrypted}, {"1"}},
        {"the meter ticked after a record was unticked: every record is",
         {hear(r1 + r2 + r3), record(1, false), meter(false), meter(true), hear(r1 + r2 + r3)},
         {"1", "1", "1", "1"}},
        {"the meter unticked is a choice for the records not heard then",
         {hear(r1 + r2 + r3), record(2, false), record(2, true), hear(r1 + r2), meter(false), hear(r1 + r2 + r3)},
         {"0", "0", "0", "0"}},
        {"the records left ticked are unticked by a telegram: the meter follows",
         {hear(r1 + r2 + r3), record(1, false), record(2, false), hear(r2 + r3)},
         {"0", "0", "0"}},
    };
    ASSERT_TRUE(Start_Wireless(TFakeRadio::Telit, 5));
    Run_To_Receiving();
    QTemporaryDir dir;
    TSaveConfXML save;
    save.File_Name = dir.path() + QStringLiteral("/M_Bus.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        List_Slaves_wMBus.Free_All();
        for (const Step& s : c.Steps) {
            if (s.What == Step::Hear || s.What == Step::Cripted) {
                Telegram(Module_Datagram(TFakeRadio::Telit, s.What == Step::Hear ? Short_Telegram(s.Records) : cripted));
                continue;
            }
            // Taken anew for each change and released at the end of the turn, since the next
            // telegram changes this list. The device is always looked up again, because a pointer
            // from an earlier turn is not kept.
            auto list = List_Slaves_wMBus.Lock();
            ASSERT_EQ(list->size(), 1);
            TSlave_wMBus* d = (*list)[0];
            if (s.What == Step::Meter) {
                d->Choose_Meter(s.Enable);
            } else {
                ASSERT_LT(s.Index, d->List_Var.size());
                // The choice is made by key and not by index. The index holds just for the last
                // telegram, while the key finds the record again when it has moved or come back.
                d->Choose_Record(d->Record_Key(s.Index), s.Enable);
            }
        }
        QFile::remove(save.File_Name);
        ASSERT_TRUE(Save_XML_Conf_Wireless(save, List_Slaves_wMBus));
        XmlDocument doc;
        doc.LoadFromFile(save.File_Name);
        const XmlNode node = doc.DocumentElement().ChildElement(QStringLiteral("Nodo"));
        // The meter's own flag comes first and then one flag per variable in file order. A list
        // with one entry therefore means that the meter was saved without records.
        QStringList saved{node.Attribute(QStringLiteral("Enable_Node")).ToString()};
        for (const XmlNode& v : node.ChildElements())
            if (v.NodeName() == QStringLiteral("Variabile"))
                saved << v.Attribute(QStringLiteral("Enable")).ToString();
        EXPECT_EQ(saved.join(' ').toStdString(), c.Saved.join(' ').toStdString());
    }
    Engine->Abort_Scan();
    Run_To_End();
}

TEST(WirelessRssi, IsHeldToItsField)
{
    auto clock = std::make_shared<TFakeClock>();
    Sys::SetUdp(std::make_unique<TFailingFactory>());
    List_Slaves_wMBus.Free_All();
    {
        // The braces end the engine before the fake service is taken out below. No scan is
        // started: the frame goes straight into Process_Wireless_Frame.
        TMBusScanDecode engine(true, clock);
        QByteArray t = Telegram_T;
        // The formula gives -257, which does not fit. The value must stop at -128 and not wrap
        // round to a strong signal.
        t[t.size() - 1] = char(0xFF); // -255 - 2
        ASSERT_TRUE(engine.Process_Wireless_Frame(t));
        auto list = List_Slaves_wMBus.Lock();
        EXPECT_EQ((*list)[0]->RSSI, -128);
    }
    List_Slaves_wMBus.Free_All();
    Sys::SetUdp(nullptr);
}

TEST_F(WirelessStepTest, AKeyIsInstalledInTheFirstKind)
{
    ASSERT_TRUE(Start_Wireless(TFakeRadio::Telit, 5));
    std::array<uint8_t, 16> key;
    for (int i = 0; i < 16; ++i)
        key[size_t(i)] = uint8_t(i);
    // Not receiving yet (no device either): refused.
    EXPECT_FALSE(Engine->Insert_Wireless_Key(0, key));
    Run_To_Receiving();
    Telegram(Telegram_T);
    EXPECT_FALSE(Engine->Insert_Wireless_Key(1, key));
    EXPECT_FALSE(Engine->Insert_Wireless_Key(-1, key));
    Datagrams.clear();
    ASSERT_TRUE(Engine->Insert_Wireless_Key(0, key));
    EXPECT_EQ(Engine->Step_Scan, 200);
    // Installing a key interrupts reception. This step leaves the receiving state, and
    // Run_To_Receiving then waits for it to come back; if the flag were still set, that wait would
    // end at once.
    Step();
    EXPECT_FALSE(Engine->Wireless_Receive_Message);
    Run_To_Receiving();
    QList<QByteArray> expected = {"+++"};
    // The eight values are bytes 2 to 9 of the telegram in their order, written in decimal: 42h is
    // 66, 78h is 120, 12h is 18. The 16 key bytes follow in the registers from 470 to 485, also in
    // decimal.
    for (const char* a : {"ATS461=66", "ATS462=4", "ATS463=120", "ATS464=86", "ATS465=52", "ATS466=18", "ATS467=1",
                          "ATS468=7"})
        expected << Cr(a);
    for (int i = 0; i < 16; ++i)
        expected << Cr(("ATS" + QByteArray::number(470 + i) + "=" + QByteArray::number(i)).constData());
    expected << Cr("ATS460=5") << Cr("ATO");
    EXPECT_EQ(Sent_Data(), expected);
    EXPECT_EQ(Engine->Step_Scan, 134);
    auto list = List_Slaves_wMBus.Lock();
    EXPECT_TRUE((*list)[0]->Enable_Key);
    EXPECT_EQ((*list)[0]->Key, key);
}

TEST_F(WirelessStepTest, AKeyIsInstalledInTheSecondKindInAFreeSlot)
{
    ASSERT_TRUE(Start_Wireless(TFakeRadio::RadioCrafts, 5));
    Run_To_Receiving();
    // Builds the telegram in the second kind's form on the spot: 22 bytes, the length set to 22,
    // and then the signal byte.
    Telegram([] {
        QByteArray t = Telegram_T.left(Telegram_T.size() - 1);
        t[0] = char(t.size());
        return t + Hex("A0");
    }());
    std::array<uint8_t, 16> key;
    for (int i = 0; i < 16; ++i)
        key[size_t(i)] = uint8_t(0xA0 + i);
    Datagrams.clear();
    ASSERT_TRUE(Engine->Insert_Wireless_Key(0, key));
    EXPECT_EQ(Engine->Step_Scan, 400);
    Step();
    Run_To_Receiving();
    QByteArray keyBytes(reinterpret_cast<const char*>(key.data()), 16);
    // The meter's address is sent with the number first and the manufacturer after it, while the
    // telegram holds the manufacturer first. The slot number 1 comes from
    // Index_RadioCrafts_Position_Used, which moves to 2 once the slot is given.
    const QList<QByteArray> expected = {Hex("00"), Hex("42"), Hex("01"), Hex("78 56 34 12 42 04 01 07"),
                                        Hex("4B"), Hex("01"), keyBytes,  Hex("41"),
                                        Hex("01"), Hex("00 40"), Hex("58")};
    EXPECT_EQ(Sent_Data(), expected);
    EXPECT_EQ(Engine->Step_Scan, 320);
    {
        auto list = List_Slaves_wMBus.Lock();
        EXPECT_EQ((*list)[0]->RadioCrafts_Ind_Tab_Decript, 1);
    }
    EXPECT_EQ(Engine->Index_RadioCrafts_Position_Used, 2);

    // Every slot given: the next device's key is refused and nothing is sent.
    Engine->Index_RadioCrafts_Position_Used = 65;
    QByteArray other = Telegram_T.left(Telegram_T.size() - 1);
    other[0] = char(other.size());
    other[4] = char(0x79);
    Telegram(other + Hex("A0"));
    ASSERT_EQ(List_Slaves_wMBus.Count(), 2);
    Datagrams.clear();
    EXPECT_FALSE(Engine->Insert_Wireless_Key(1, key));
    // A step is made to show that the refusal did not queue anything: nothing is sent, and the
    // device still has no key and slot -1.
    Step();
    EXPECT_TRUE(Sent_Data().isEmpty());
    auto list = List_Slaves_wMBus.Lock();
    EXPECT_FALSE((*list)[1]->Enable_Key);
    EXPECT_EQ((*list)[1]->RadioCrafts_Ind_Tab_Decript, -1);
}

TEST_F(WirelessStepTest, TheWirelessReportIsWrittenAtTheEnd)
{
    QTemporaryDir dir;
    Engine->SaveXMLFile = dir.path() + QStringLiteral("/wireless.xml");
    ASSERT_TRUE(Start_Wireless(TFakeRadio::Telit, 5));
    Run_To_Receiving();
    Telegram(Telegram_T);
    // A wireless scan has no end of its own and listens until it is stopped, so the report is
    // written as part of stopping.
    Engine->Stop_Scan();
    Run_To_End();
    XmlDocument doc;
    doc.LoadFromFile(Engine->SaveXMLFile);
    const XmlNode root = doc.DocumentElement();
    EXPECT_EQ(root.NodeName(), QStringLiteral("SCAN_M-Bus_Wireless"));
    ASSERT_EQ(root.ChildElements().size(), 1);
    EXPECT_EQ(root.ChildElements()[0].Attribute(QStringLiteral("Address")).TextOr({}), QStringLiteral("12345678"));
}

} // namespace
