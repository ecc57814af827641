/*
 * Scans an M-Bus line for meters on a thread of its own, through a UDP gateway or a serial port.
 * Start_Scan stores the settings, opens the link and raises FInScan; Execute then calls Step again
 * and again, and Scan_Decode does one state of Step_Scan per call. Send_Command sends a request,
 * UDP_Data_Received queues the gateway's datagrams, and later steps fetch them with Take_Answer.
 * States 2 to 10 walk the primary addresses, 100 to 125 narrow down secondary addresses digit by
 * digit, and 200 to 203 switch the gateway back, close the link and save the report. Meters found
 * are kept in List_Slaves_MBus under its lock.
 */
#include "mbus/UMBusScanDecode.h"

#include "platform/core/IntConv.h"
#include "platform/sys/IcmpEcho.h"

#include <algorithm>
#include <chrono>
#include <thread>

// ---------------------------------------------------------------------------
// Clock

uint32_t TMBusMonotonicClock::Tick()
{
    // The first call sets the zero point, so a tick has a meaning just in comparison with another
    // tick.
    static const auto start = std::chrono::steady_clock::now();
    // Cut to 32 bits, so it wraps to 0 after about 49.7 days. Differences taken in uint32_t stay
    // right across the wrap.
    return uint32_t(uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()));
}

void TMBusMonotonicClock::Sleep(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---------------------------------------------------------------------------
// Frames and time-outs

namespace MBusFrame {

namespace {
constexpr uint8_t Short_Start = 0x10;
constexpr uint8_t Long_Start = 0x68;
constexpr uint8_t Stop = 0x16;
constexpr uint8_t C_SND_NKE = 0x40;
constexpr uint8_t C_SND_UD = 0x73;
// The two request codes differ in the frame count bit (20h), which REQ_UD2 toggles from one frame
// to the next.
constexpr uint8_t C_REQ_UD2_FCB = 0x7B;
constexpr uint8_t C_REQ_UD2 = 0x5B;
constexpr uint8_t CI_App_Reset = 0x50;
constexpr uint8_t CI_Select = 0x52;
constexpr uint8_t Address_Selected = 0xFD;
// Store_Wired_Answer needs 19 bytes before the records and 2 after them, so 22 leaves at least one
// record byte.
constexpr int Min_Long_Frame = 22;

QByteArray Short_Frame(uint8_t c, uint8_t address)
{
    QByteArray f;
    f.append(char(Short_Start)).append(char(c)).append(char(address));
    // The sum covers C and the address, bytes 1 and 2. For SND_NKE to address 1 it is 40h + 01h =
    // 41h, and the frame reads 10 40 01 41 16.
    f.append(char(Checksum(f, 1, 3)));
    f.append(char(Stop));
    return f;
}

// 68h L L 68h, then C A CI and the data, the sum and 16h.
QByteArray Long_Frame(uint8_t address, uint8_t ci, const QByteArray& data)
{
    // L counts C, A, CI and the data, and goes out as one byte, so data may hold at most 252
    // bytes. A selection carries 8 bytes, which makes L 11 (0Bh).
    const auto l = char(3 + data.size());
    QByteArray f;
    f.append(char(Long_Start)).append(l).append(l).append(char(Long_Start));
    f.append(char(C_SND_UD)).append(char(address)).append(char(ci)).append(data);
    // Starts at byte 4, after the second 68h. An application reset to address 1 sums 73h + 01h +
    // 50h = C4h.
    f.append(char(Checksum(f, 4, f.size())));
    f.append(char(Stop));
    return f;
}
} // namespace

// Adds the bytes from `from` up to but not including `to`, modulo 256. The caller has to keep both
// within the array.
uint8_t Checksum(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    uint8_t sum = 0;
    for (qsizetype i = from; i < to; ++i)
        sum = uint8_t(sum + uint8_t(bytes[i]));
    return sum;
}

QByteArray SND_NKE(uint8_t address)
{
    return Short_Frame(C_SND_NKE, address);
}

// An even count gives 7Bh, an odd one 5Bh: frames 0, 1, 2 are asked for with 7Bh, 5Bh, 7Bh. The
// changed bit tells the meter to send its next frame; an unchanged one would ask for the last
// frame again.
QByteArray REQ_UD2(uint8_t address, int framesRead)
{
    return Short_Frame(framesRead % 2 == 0 ? C_REQ_UD2_FCB : C_REQ_UD2, address);
}

QByteArray App_Reset(uint8_t address)
{
    return Long_Frame(address, CI_App_Reset, QByteArray());
}

QByteArray Sec_Select(const std::array<int32_t, 8>& digits)
{
    // A digit below 0 becomes Fh, which M-Bus reads as "any digit". With the digits 1, 2 and six
    // times -1 the identification bytes are FF FF FF 12, which selects the meters whose number
    // begins with 12.
    auto nibble = [&](int i) { return uint8_t(digits[size_t(i)] < 0 ? 0xF : digits[size_t(i)] & 0xF); };
    QByteArray data;
    // Least significant byte first: digits 7 and 8, 5 and 6, 3 and 4, 1 and 2.
    for (int pair = 3; pair >= 0; --pair)
        data.append(char(nibble(2 * pair) << 4 | nibble(2 * pair + 1)));
    data.append(4, char(0xFF)); // manufacturer, version, medium: any
    return Long_Frame(Address_Selected, CI_Select, data);
}

bool Is_Ack(const QByteArray& answer)
{
    return answer.size() == 1 && uint8_t(answer[0]) == 0xE5;
}

bool Is_Valid_Long_Frame(const QByteArray& a)
{
    const qsizetype n = a.size();
    // The length test has to stay first: it keeps the later terms from indexing into an answer
    // that is too short.
    return n >= Min_Long_Frame && uint8_t(a[0]) == Long_Start && uint8_t(a[3]) == Long_Start && a[1] == a[2] &&
           uint8_t(a[n - 1]) == Stop && uint8_t(a[n - 2]) == Checksum(a, 4, n - 2);
}

bool Is_Framed_Text(const QByteArray& answer, const char* text)
{
    // The whole answer has to match, with the line break on both sides; Is_No_Slave expects one at
    // the end alone.
    return answer == QByteArray("\n\r") + text + "\n\r";
}

bool Is_No_Slave(const QByteArray& answer)
{
    return answer == QByteArray("NO_SLAVE\n\r");
}

uint16_t Wireless_Crc(QByteArrayView bytes)
{
    constexpr uint16_t Polynomial = 0x3D65;
    uint16_t crc = 0;
    for (const char b : bytes) {
        // Bytes enter at the high end, most significant bit first, from a start value of 0, and
        // the result is inverted at the end. An empty input and a single 00h therefore both give
        // FFFFh.
        crc ^= uint16_t(uint8_t(b) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? uint16_t(crc << 1 ^ Polynomial) : uint16_t(crc << 1);
    }
    return uint16_t(~crc);
}

} // namespace MBusFrame

namespace {
constexpr int Default_Baudrate = 2400;
// Turns 0 or a negative rate into 2400, which also keeps the time-out formulas from dividing by
// zero.
int usableBaud(int baud)
{
    return baud > 0 ? baud : Default_Baudrate;
}

const QByteArray Cmd_Enable_Analyzer("Tavlon_Enable_Analyzer_Mode");
const QByteArray Cmd_Disable_Analyzer("Tavlon_Disable_Analyzer_Mode");
constexpr int Max_Disable_Attempts = 3;
constexpr int Last_Primary_Address = 250;
constexpr uint32_t Wait_Before_Request = 500;
constexpr uint32_t Loop_Sleep_Scanning = 40;
constexpr uint32_t Loop_Sleep_Idle = 10;
// Address 255 speaks to all meters, which act on it without replying; waits after it therefore
// have to accept a time-out as a normal end.
constexpr uint8_t Broadcast = 0xFF;
constexpr uint8_t Selected = 0xFD;

} // namespace

bool MBus_Unicast_IPv4(const QString& text, uint32_t& addressBE)
{
    if (!Sys::ParseIPv4(text, addressBE))
        return false;
    const uint32_t host = (uint32_t(uint8_t(addressBE)) << 24) | (uint32_t(uint8_t(addressBE >> 8)) << 16) |
                          (uint32_t(uint8_t(addressBE >> 16)) << 8) | uint32_t(uint8_t(addressBE >> 24));
    return host != 0 && host < 0xE0000000u;
}

namespace {

// Bytes 78 56 34 12 give 12345678h. The caller has to make sure that four bytes are there from
// `at` on.
uint32_t le32(const QByteArray& b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

uint32_t be32(const QByteArray& b, int at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

// Where a long frame holds the meter's identification number, by its CI:
// the long header (72h least significant byte first, 76h most significant
// first) at bytes 7..10; the short header (7Ah) holds its access number,
// status and signature there, a frame without header (78h) its records, and
// a header this engine does not know may hold anything.
enum class TNumberOrder { None, Lsb_First, Msb_First };

TNumberOrder numberOrder(const QByteArray& frame)
{
    switch (uint8_t(frame[6])) {
    case 0x72:
        return TNumberOrder::Lsb_First;
    case 0x76:
        return TNumberOrder::Msb_First;
    default:
        return TNumberOrder::None;
    }
}

// The bytes that name the meter in its long frame: the address (byte 5),
// the CI (byte 6) and, where the header has one, the identification number
// (bytes 7..10); empty for a frame too short to hold them.
QByteArray meterKey(const QByteArray& frame)
{
    // Byte 10 is the last one read below, hence 11. The test also covers the read of byte 6 in
    // numberOrder.
    if (frame.size() < 11)
        return {};
    QByteArray key = frame.mid(5, 2);
    if (numberOrder(frame) != TNumberOrder::None)
        key += frame.mid(7, 4);
    return key;
}
} // namespace

int MBus_Short_Timeout(int baudrate)
{
    // The time of 330 bits in milliseconds plus 250 ms of reserve: at 2400 baud 330000 / 2400 is
    // 137, which gives 387 ms.
    return 330000 / usableBaud(baudrate) + 250;
}

int MBus_Long_Timeout(int baudrate)
{
    // The same with 3245 bits, for answers that carry a long data frame: at 2400 baud 1352 + 250 =
    // 1602 ms.
    return 3245000 / usableBaud(baudrate) + 250;
}

// ---------------------------------------------------------------------------
// Life

TMBusScanDecode::TMBusScanDecode(bool createSuspended, std::shared_ptr<IMBusClock> clock)
    : TThread(createSuspended),
      FClock(clock ? std::move(clock) : std::make_shared<TMBusMonotonicClock>()),
      FEventRun(std::make_unique<TEvent>(nullptr, true, false, QStringLiteral("EVENT_SCAN_DECODE_MBUS"))),
      FUDPServer(std::make_unique<TMBusUdpServer>()),
      FComm(std::make_unique<TComm>(nullptr))
{
    FEventRun->ResetEvent();
    // The callback holds a bare `this`, so the server has to be deactivated before the object
    // goes; Shutdown sees to that through Close_Link.
    FUDPServer->OnUDPRead = [this](const Sys::UdpDatagram& d) { UDP_Data_Received(d); };
    // The serial port runs at 115200 baud, 8 data bits, no parity, one stop bit. Start_Scan leaves
    // these settings alone; the rate given there goes into the time-outs.
    FComm->SetBaudRate(br115200);
    FComm->SetDatabits(da8);
    FComm->SetFlowControl(fcNone);
    FComm->SetParity(paNone);
    FComm->SetStopbits(sb10);
    FComm->SetReadBufSize(4096);
    FComm->SetWriteBufSize(4096);
}

TMBusScanDecode::~TMBusScanDecode()
{
    Shutdown();
}

void TMBusScanDecode::BeforeDestruction()
{
    // Stops the thread while the object is still whole. FShutDown lets the destructor's own call
    // return at once.
    Shutdown();
    TThread::BeforeDestruction();
}

void TMBusScanDecode::Shutdown()
{
    if (FShutDown)
        return;
    FShutDown = true;
    // Set before the event, so that a loop woken from its wait sees the flag and leaves.
    FExit = true;
    FEventRun->SetEvent();
    // A suspended thread would not reach its end, and waiting for it would block forever.
    if (!Suspended())
        WaitFor();
    // Covers a thread that did not run and so did not close the link itself; closing a second time
    // has to do no harm.
    Close_Link();
}

void TMBusScanDecode::Execute()
{
    while (!FExit) {
        if (FInScan) {
            Step();
            FClock->Sleep(Loop_Sleep_Scanning);
        } else {
            FClock->Sleep(Loop_Sleep_Idle);
        }
        // Each pass ends at this event, which has manual reset: while it is set the loop runs
        // freely, and while it is reset the scan pauses between two steps. Start_Scan does not
        // touch the event.
        FEventRun->WaitFor(INFINITE);
    }
    Close_Link();
}

void TMBusScanDecode::Step()
{
    try {
        if (MBusType == mtWireless)
            Scan_Decode_Wireless();
        else
            Scan_Decode();
    } catch (...) {
        // The thread serves the next scan whatever one step did.
    }
}

void TMBusScanDecode::Close_Link()
{
    // Reached from state 203, from a failed start, from Execute's end and from Shutdown, so errors
    // from closing the port are swallowed rather than passed on.
    FUDPServer->Deactivate();
    try {
        FComm->Close();
    } catch (...) {
    }
}

void TMBusScanDecode::Save_Scan_Report(void (TMBusScanDecode::*save)())
{
    // An empty file name means that no report was asked for. A report that fails with an Exception
    // leaves its message in FLastError.
    if (SaveXMLFile.isEmpty())
        return;
    try {
        (this->*save)();
    } catch (const Exception& e) {
        std::lock_guard g(FErrorLock);
        FLastError = e.Message();
    }
}

QString TMBusScanDecode::Last_Error() const
{
    std::lock_guard g(FErrorLock);
    return FLastError;
}

// ---------------------------------------------------------------------------
// The window's side

bool TMBusScanDecode::Start_Scan(TScanType ScanT, TSelectHard SelHard, const QString& IP_COM, int Baud, int Par,
                                 bool AppReset, bool SNDNKE, int CutAfter, TUpdateSlaveList Proc_Slave_List)
{
    auto refuse = [this](const QString& why) {
        std::lock_guard g(FErrorLock);
        FLastError = why;
        return false;
    };
    // Tested before anything is stored, because the thread reads the same members while a scan
    // runs.
    if (FInScan)
        return refuse(QStringLiteral("A scan is already running"));
    uint32_t gateway = 0;
    if (SelHard == shEthernet && !MBus_Unicast_IPv4(IP_COM, gateway))
        return refuse(QStringLiteral("\"%1\" is not the IPv4 address of one gateway").arg(IP_COM));

    // From here on members change: a refusal above leaves the last scan's settings as they were,
    // whereas a link that fails to open below does not restore them.
    Update_Slave_List = std::move(Proc_Slave_List);
    MBusType = mtWired;
    Wireless_Receive_Message = false;
    ScanType = ScanT;
    Select_Hardware = SelHard;
    if (SelHard == shEthernet)
        IP_Address = IP_COM;
    else
        ComPort = IP_COM;
    Baudrate = usableBaud(Baud);
    Parity = Par;
    App_Reset = AppReset;
    SND_NKE = SNDNKE;
    // A meter that always announces more records is read this often at most.
    Cut_After = std::clamp(CutAfter, 1, Max_Frames_Per_Meter);
    {
        // Done before the socket opens, so the first datagram is already compared with the new
        // gateway and nothing from an earlier scan stays queued.
        std::lock_guard g(FAnswerLock);
        FGatewayBE = gateway;
        FAnswerPort = Gateway_Port;
        FAnswers.clear();
    }
    // Forgets the meter the last scan was reading, whose device may no longer exist.
    FReading = nullptr;
    FReadingKey.clear();
    FReadingNumber = 0;
    try {
        if (SelHard == shSerial) {
            FComm->SetDeviceName(IP_COM);
            FComm->Open();
        } else {
            FUDPServer->Activate(Local_Bind_Address, Local_Port);
        }
    } catch (const Exception& e) {
        Close_Link();
        return refuse(e.Message());
    }
    {
        std::lock_guard g(FErrorLock);
        FLastError.clear();
    }
    Step_Scan = 0;
    FStopScan = false;
    FAbortScan = false;
    // Raised last: as soon as the thread sees it, it starts at state 0 and uses everything set
    // above.
    FInScan = true;
    return true;
}

// ---------------------------------------------------------------------------
// The link

void TMBusScanDecode::Send_Command(const QByteArray& cmd, quint16 Port)
{
    {
        // Drops answers that came too late for the previous command, which would otherwise be
        // taken as the answer to this one.
        std::lock_guard g(FAnswerLock);
        FAnswers.clear();
    }
    if (Select_Hardware == shSerial) {
        if (FComm->Write(cmd.constData(), int(cmd.size())) < 0)
            throw ECommError(QStringLiteral("Error writing to the port"), -1);
    } else {
        FUDPServer->SendTo(cmd, IP_Address, Port);
    }
    // Taken after the write, so the time spent sending does not count toward the time-out.
    Start_Send = FClock->Tick();
}

void TMBusScanDecode::Send_Command(quint16 Port)
{
    Send_Command(Req_Array, Port);
}

void TMBusScanDecode::UDP_Data_Received(const Sys::UdpDatagram& datagram)
{
    uint32_t from = 0;
    if (datagram.Data.isEmpty() || !Sys::ParseIPv4(datagram.Address, from))
        return; // an empty datagram answers nothing
    std::unique_lock g(FAnswerLock);
    // Both the address and the port have to match; an FAnswerPort of 0 accepts any port of the
    // gateway.
    if (from != FGatewayBE || (FAnswerPort != 0 && datagram.Port != FAnswerPort))
        return; // only the gateway answers, from its own port
    if (MBusType == mtWireless && Wireless_Receive_Message) {
        // A receiving module passes on radio telegrams, not answers.
        g.unlock();
        // Runs after the unlock, so a long decode does not hold up Take_Answer or Send_Command.
        Process_Wireless_Frame(datagram.Data);
        return;
    }
    // A gateway that floods the socket between two steps is heard up to the
    // limit; what comes first is what answers.
    if (FAnswers.size() < Answers_Kept)
        FAnswers.append(datagram.Data.left(Answer_Buffer_Size));
}

bool TMBusScanDecode::Take_Answer(QByteArray& answer)
{
    std::lock_guard g(FAnswerLock);
    // Hands out the oldest answer first; with an empty queue `answer` keeps its old content.
    if (FAnswers.isEmpty())
        return false;
    answer = FAnswers.takeFirst();
    return true;
}

bool TMBusScanDecode::Answer_Timed_Out()
{
    // The unsigned difference survives the clock's wrap: from FFFFFFF0h to 10h it is 20h, 32 ms.
    // The limit itself is still in time; one millisecond more is not.
    return FClock->Tick() - Start_Send > uint32_t(TimeOut_Calc);
}

// The wired states send Kind 1 at the start of a search, 2 for the result of an address and 3 at
// the end; ScanType_ is 1 for primary and 2 for secondary. Address holds the primary address or
// the identification number.
void TMBusScanDecode::Report_Scan_Event(int32_t Kind, int32_t Address, int32_t Found, int32_t ScanType_)
{
    if (!Update_Slave_List)
        return;
    try {
        Update_Slave_List(Kind, Address, Found, ScanType_);
    } catch (...) {
        // The window's trouble must not stop the scan.
    }
}

bool TMBusScanDecode::Store_Wired_Answer(int& index, const QByteArray& frame)
{
    // Take_Meter_Frame calls this while it holds the same lock, so the lock has to allow a second
    // entry by the same thread.
    auto list = List_Slaves_MBus.Lock();
    // An index outside the list, -1 above all, creates a device and gets its position back; a
    // valid one adds the frame's records to the device already there.
    TSlave_MBus* device = index >= 0 && index < list->size() ? (*list)[index] : nullptr;
    if (!device) {
        device = new TSlave_MBus;
        device->Primary_Addresss = uint8_t(frame[5]);
        // The identification number's BCD digits, as the meter shows them:
        // no leading zeros, but at least two digits.
        device->Secondary_Addresss = IntToHex(le32(frame, 7), 2);
        // Low byte first, as the identification number in the line above: bytes 78 56 34 12 there
        // read "12345678", and 05 00 00 00 reads "05".
        device->Manufacture = uint8_t(frame[11]) | uint8_t(frame[12]) << 8;
        device->descManufacture = Manufacturer_Text(uint16_t(device->Manufacture));
        device->Version = uint8_t(frame[13]);
        device->Medium = uint8_t(frame[14]);
        device->descmedium = Medium_Text(device->Medium);
        device->Status = uint8_t(frame[16]);
        list->append(device);
        index = int(list->size() - 1);
    }
    // The records lie from byte 19 up to the byte before the checksum.
    const QByteArrayView records = QByteArrayView(frame).sliced(19, frame.size() - 21);
    // The parser's result goes back to Take_Meter_Frame, which takes true as the sign that the
    // meter has no further frame.
    return Parse_Data_Records(device->List_Var, int(records.size()) - 1, records, mtWired);
}

// ---------------------------------------------------------------------------
// The wired state machine

void TMBusScanDecode::Scan_Decode()
{
    ++FStepsTaken;
    // An abort jumps to the leaving states from wherever the scan is, so the gateway is still
    // switched back and the link closed.
    if (FAbortScan)
        Step_Scan = 200;
    // Kept apart because a state may set Step_Scan before it throws; the handler below decides by
    // the state that was running.
    const int state = Step_Scan;
    try {
        QByteArray answer;
        const bool primary = ScanType == saPrimaryAddress;
        const bool ethernet = Select_Hardware == shEthernet;
        switch (state) {
        case 0:
            Enable_Send_In_Last_Step = false;
            FResult = 1;
            if (ethernet) {
                TimeOut_Calc = MBus_Command_Timeout;
                Send_Command(Cmd_Enable_Analyzer, Gateway_Port);
                Step_Scan = 1;
            } else {
                Step_Scan = primary ? 2 : 100;
            }
            break;
        case 1:
            if (Take_Answer(answer)) {
                if (MBusFrame::Is_Framed_Text(answer, "Analyzer_Mode Enabled!")) {
                    ID_Dev_Primary = -1;
                    Step_Scan = primary ? 2 : 100;
                } else {
                    FResult = 2;
                    Step_Scan = 200;
                }
            } else if (Answer_Timed_Out()) {
                FResult = 2;
                Step_Scan = 200;
            }
            break;

        // -- primary addresses --
        case 2:
            TimeOut_Calc = MBus_Short_Timeout(Baudrate);
            ID_Dev_Primary = -1;
            Report_Scan_Event(1, 0, 0, 1);
            Req_Array = MBusFrame::SND_NKE(Broadcast);
            Send_Command(Gateway_Port);
            Step_Scan = 3;
            break;
        case 3:
            // Any answer will do, and a time-out as well: the reset goes to all meters, so there
            // is no acknowledgement to insist on.
            if (Take_Answer(answer) || Answer_Timed_Out())
                Step_Scan = 4;
            break;
        case 4:
            TimeOut_Calc = MBus_Short_Timeout(Baudrate);
            Num_Frame_Read = 0;
            // Starts from -1, so the first address is 0; 251 ends the search. A stop request is
            // noticed here, between two addresses, so a meter being read is finished first.
            ++ID_Dev_Primary;
            if (ID_Dev_Primary > Last_Primary_Address || FStopScan) {
                Type_To_Send_In_Last_Step = 1;
                Enable_Send_In_Last_Step = true;
                FResult = 1;
                Step_Scan = 200;
            } else {
                // The optional steps are chained: with both options on the path is 5, 6, 7, 8, 9,
                // and with neither it goes straight to the data request.
                Step_Scan = App_Reset ? 5 : SND_NKE ? 7 : 9;
            }
            break;
        case 5:
            FClock->Sleep(Wait_Before_Request);
            Req_Array = MBusFrame::App_Reset(uint8_t(ID_Dev_Primary));
            Send_Command(Gateway_Port);
            Step_Scan = 6;
            break;
        case 6:
            // An answer other than the acknowledgement is thrown away and the wait goes on; a
            // meter that does not acknowledge is still asked for its data once the time is up.
            if ((Take_Answer(answer) && MBusFrame::Is_Ack(answer)) || Answer_Timed_Out())
                Step_Scan = SND_NKE ? 7 : 9;
            break;
        case 7:
            FClock->Sleep(Wait_Before_Request);
            Req_Array = MBusFrame::SND_NKE(uint8_t(ID_Dev_Primary));
            Send_Command(Gateway_Port);
            Step_Scan = 8;
            break;
        case 8:
            if ((Take_Answer(answer) && MBusFrame::Is_Ack(answer)) || Answer_Timed_Out())
                Step_Scan = 9;
            break;
        case 9:
            TimeOut_Calc = MBus_Long_Timeout(Baudrate);
            FClock->Sleep(Wait_Before_Request);
            // Read_Primary_Answer comes back to state 9 for each further frame, and the count read
            // so far picks the request code.
            Req_Array = MBusFrame::REQ_UD2(uint8_t(ID_Dev_Primary), Num_Frame_Read);
            Send_Command(Gateway_Port);
            Step_Scan = 10;
            break;
        case 10:
            Read_Primary_Answer();
            break;

        // -- secondary search --
        case 100:
            TimeOut_Calc = MBus_Short_Timeout(Baudrate);
            Phase_Scan_Sec_Add = 1;
            Report_Scan_Event(1, 0, 0, 2);
            Phase_Scan_Sec_Add = 2;
            // The order differs from the primary search: here SND_NKE comes before the application
            // reset.
            Step_Scan = SND_NKE ? 101 : App_Reset ? 103 : 105;
            break;
        case 101:
            Req_Array = MBusFrame::SND_NKE(Selected);
            Send_Command(Gateway_Port);
            Step_Scan = 102;
            break;
        case 102:
            if ((Take_Answer(answer) && MBusFrame::Is_Ack(answer)) || Answer_Timed_Out())
                Step_Scan = App_Reset ? 103 : 105;
            break;
        case 103:
            Req_Array = MBusFrame::App_Reset(Broadcast);
            Send_Command(Gateway_Port);
            Step_Scan = 104;
            break;
        case 104:
            if ((Take_Answer(answer) && MBusFrame::Is_Ack(answer)) || Answer_Timed_Out())
                Step_Scan = 105;
            break;
        case 105:
            // Sent whatever the options say, so that the digit search starts with no meter still
            // selected.
            Req_Array = MBusFrame::SND_NKE(Broadcast);
            Send_Command(Gateway_Port);
            Step_Scan = 106;
            break;
        case 106:
            if ((Take_Answer(answer) && MBusFrame::Is_Ack(answer)) || Answer_Timed_Out())
                Step_Scan = 107;
            break;
        case 107:
            // All digits start as wildcards; Next_Digit then raises the first one from -1 to 0.
            Index.fill(-1);
            Step_Scan = Next_Digit_State(1);
            break;
        case 124:
            TimeOut_Calc = MBus_Long_Timeout(Baudrate);
            Req_Array = MBusFrame::REQ_UD2(Selected, Num_Frame_Read);
            Send_Command(Gateway_Port);
            Step_Scan = 125;
            break;
        case 125:
            Read_Secondary_Answer();
            break;

        // -- leaving --
        case 200:
            Count_Disable_Analyzer = 0;
            // Has to be cleared here, or the test at the top would lead back to state 200 on every
            // step and the scan would not end.
            FAbortScan = false;
            Step_Scan = 201;
            break;
        case 201:
            // A serial link skips this. The counter rises before the command goes out, so a send
            // that throws uses up an attempt too and the loop ends after three.
            if (ethernet && Count_Disable_Analyzer < Max_Disable_Attempts) {
                ++Count_Disable_Analyzer;
                TimeOut_Calc = MBus_Command_Timeout;
                Step_Scan = 202;
                Send_Command(Cmd_Disable_Analyzer, Gateway_Port);
            } else {
                Step_Scan = 203;
            }
            break;
        case 202:
            // A wrong answer and no answer both return to 201, which tries again or gives up.
            if (Take_Answer(answer))
                Step_Scan = MBusFrame::Is_Framed_Text(answer, "Analyzer_Mode Disabled!") ? 203 : 201;
            else if (Answer_Timed_Out())
                Step_Scan = 201;
            break;
        case 203:
            Close_Link();
            // The report is on disk before the window can see the scan end;
            // a report that cannot be written does not keep the scan going.
            Save_Scan_Report(&TMBusScanDecode::Save_XML_File_DLL);
            // The end is reported before InScan drops: once it has dropped,
            // the window may start the next scan and replace the callback.
            if (Enable_Send_In_Last_Step)
                Report_Scan_Event(3, 0, 0, int32_t(Type_To_Send_In_Last_Step));
            FInScan = false;
            break;

        default:
            if (state >= Next_Digit_State(1) && state <= Wait_State(8)) {
                // Each digit has a state for the next value followed by one for the wait. Offset 5
                // from the first of them gives level 5 / 2 + 1 = 3, and being odd it is the wait
                // of digit 3.
                const int level = (state - Next_Digit_State(1)) / 2 + 1;
                if ((state - Next_Digit_State(1)) % 2 == 0)
                    Next_Digit(level);
                else
                    Wait_Selection(level);
            }
            break;
        }
    } catch (const std::exception& e) {
        {
            std::lock_guard g(FErrorLock);
            // The program's own Exception carries a QString; other standard exceptions offer just
            // the text of what().
            const auto* ours = dynamic_cast<const Exception*>(&e);
            FLastError = ours ? ours->Message() : QString::fromLocal8Bit(e.what());
        }
        if (state < 200) {
            // The gateway cannot be reached: the scan ends as when it does
            // not answer.
            FResult = 2;
            Step_Scan = 200;
        } else if (state < 203) {
            Step_Scan = 201; // counts as an attempt that got no answer
        } else {
            // State 203 has closed the link before it can fail, so all that is left is to mark the
            // scan as over.
            FInScan = false;
        }
    }
}

bool TMBusScanDecode::From_Meter_Asked(const QByteArray& frame) const
{
    const QByteArray key = meterKey(frame);
    if (key.isEmpty())
        return false;
    // A further frame has to repeat the first one's address, CI and, where the header has it,
    // identification number; otherwise records of two meters would end up in one device.
    if (Num_Frame_Read > 0)
        return key == FReadingKey;
    if (ScanType == saPrimaryAddress)
        return uint8_t(frame[5]) == ID_Dev_Primary;
    // A frame with no number to compare is the answer of the meter that
    // acknowledged the selection.
    const TNumberOrder order = numberOrder(frame);
    if (order == TNumberOrder::None)
        return true;
    // The digits the selection fixed, against the identification number's.
    const uint32_t id = order == TNumberOrder::Lsb_First ? le32(frame, 7) : be32(frame, 7);
    for (size_t k = 0; k < Index.size(); ++k) {
        // Digit 0 is the topmost of eight BCD digits. With 1 and 2 fixed and the rest at -1, the
        // number 12345678h passes and 13345678h fails at the second digit, where the shift is 24.
        const int shift = int(28 - 4 * k);
        if (Index[k] >= 0 && uint32_t(Index[k]) != ((id >> shift) & 0xF))
            return false;
    }
    return true;
}

TMBusScanDecode::TReading TMBusScanDecode::Take_Meter_Frame(const QByteArray& frame)
{
    auto list = List_Slaves_MBus.Lock();
    int index = -1;
    if (Num_Frame_Read > 0) {
        // The device of the first frame, unless the list lost it meanwhile:
        // the later frames alone are not the meter's reading.
        if (Index_Device < 0 || Index_Device >= list->size() || (*list)[Index_Device] != FReading)
            return TReading::Lost;
        index = Index_Device;
    }
    // With index still at -1 this creates the device; afterwards index holds its position for the
    // frames to come.
    const bool lastFrame = Store_Wired_Answer(index, frame);
    Index_Device = index;
    if (Num_Frame_Read == 0) {
        // Remembers the device itself besides its position, so a later frame can tell whether the
        // list has changed in between.
        FReading = (*list)[index];
        FReadingKey = meterKey(frame);
        FReadingNumber = le32(frame, 7);
    }
    ++Num_Frame_Read;
    // Cut_After ends a reading even when the meter announces more: with 3, the third frame
    // completes it.
    return lastFrame || Num_Frame_Read >= Cut_After ? TReading::Complete : TReading::More;
}

void TMBusScanDecode::Drop_Unfinished_Device()
{
    if (Num_Frame_Read > 0 && FReading) {
        auto list = List_Slaves_MBus.Lock();
        // Compares the pointer without following it, since the device may have been removed from
        // the list and destroyed meanwhile.
        if (Index_Device >= 0 && Index_Device < list->size() && (*list)[Index_Device] == FReading) {
            // Taken out before it is destroyed, so the list does not hold a dead pointer.
            list->removeAt(Index_Device);
            FReading->Destry();
        }
    }
    FReading = nullptr;
    Num_Frame_Read = 0;
}

bool TMBusScanDecode::Take_Reading_Answer(TReading& Reading)
{
    QByteArray answer;
    // Skips valid frames of other meters and stops at the first answer that counts. Anything that
    // is not a valid long frame ends the reading as Lost; false means that nothing usable has come
    // yet, and the caller then looks at the time-out.
    while (Take_Answer(answer)) {
        const bool frame = MBusFrame::Is_Valid_Long_Frame(answer);
        if (frame && !From_Meter_Asked(answer))
            continue; // another meter's late answer
        Reading = frame ? Take_Meter_Frame(answer) : TReading::Lost;
        return true;
    }
    return false;
}

void TMBusScanDecode::Read_Primary_Answer()
{
    ID_Dev_Found = false;
    if (TReading r; Take_Reading_Answer(r)) {
        if (r == TReading::More) {
            // Back to the request state for the next frame, with Num_Frame_Read already raised.
            Step_Scan = 9;
        } else if (r == TReading::Complete) {
            ID_Dev_Found = true;
            Report_Scan_Event(2, ID_Dev_Primary, 1, 1);
            Step_Scan = 4;
        } else {
            // Removes a device of which just some frames arrived, so the list does not show half a
            // meter; with no frame read yet there is nothing to remove.
            Drop_Unfinished_Device();
            Report_Scan_Event(2, ID_Dev_Primary, 0, 1);
            Step_Scan = 4;
        }
        return;
    }
    if (Answer_Timed_Out()) {
        Drop_Unfinished_Device();
        Report_Scan_Event(2, ID_Dev_Primary, 0, 1);
        Step_Scan = 4;
    }
}

void TMBusScanDecode::Read_Secondary_Answer()
{
    ID_Dev_Found = false;
    if (TReading r; Take_Reading_Answer(r)) {
        if (r == TReading::More) {
            Step_Scan = 124;
            return;
        }
        // The digit search waits for short acknowledgements again, so the long time-out of the
        // data request is taken back.
        TimeOut_Calc = MBus_Short_Timeout(Baudrate);
        // Wait_Selection stored here the state that tries the next value of the same digit.
        Step_Scan = Sec_Add_Next_Step;
        if (r == TReading::Complete) {
            ID_Dev_Found = true;
            // The number is passed as its BCD bits: the meter 12345678 arrives as 12345678h, not
            // as the decimal value.
            Report_Scan_Event(2, int32_t(FReadingNumber), 1, 2);
        } else {
            Drop_Unfinished_Device();
        }
        return;
    }
    if (Answer_Timed_Out()) {
        Drop_Unfinished_Device();
        TimeOut_Calc = MBus_Short_Timeout(Baudrate);
        Step_Scan = Sec_Add_Next_Step;
    }
}

void TMBusScanDecode::Next_Digit(int k)
{
    if (FStopScan) {
        Step_Scan = 200;
        return;
    }
    int32_t& digit = Index[size_t(k - 1)];
    ++digit;
    // Digits below this level return to wildcards, so that after a deeper search the new value is
    // again tried for all meters that begin with it.
    for (size_t deeper = size_t(k); deeper < Index.size(); ++deeper)
        Index[deeper] = -1;
    // The values of this digit are used up. After 1 9 the search goes back to digit 1, which
    // becomes 2 while digit 2 returns to a wildcard; on the first digit it means that the whole
    // range has been searched.
    if (digit > 9) {
        if (k == 1) {
            Phase_Scan_Sec_Add = 3;
            Type_To_Send_In_Last_Step = 2;
            Enable_Send_In_Last_Step = true;
            Step_Scan = 200;
        } else {
            Step_Scan = Next_Digit_State(k - 1);
        }
        return;
    }
    Req_Array = MBusFrame::Sec_Select(Index);
    Step_Scan = Wait_State(k);
    Send_Command(Gateway_Port);
}

void TMBusScanDecode::Wait_Selection(int k)
{
    QByteArray answer;
    if (Take_Answer(answer)) {
        if (MBusFrame::Is_Ack(answer)) {
            // Exactly one meter took the selection.
            Num_Frame_Read = 0;
            // One meter matches these digits, so there is no need to look deeper; after the
            // reading the same digit moves on.
            Sec_Add_Next_Step = Next_Digit_State(k);
            Step_Scan = 124;
        } else if (MBusFrame::Is_No_Slave(answer)) {
            // No meter has these digits, so the whole branch below them is skipped.
            Step_Scan = Next_Digit_State(k);
        } else {
            // Several meters answered at once: look one digit deeper.
            Step_Scan = Next_Digit_State(std::min(k + 1, 8));
        }
    } else if (Answer_Timed_Out()) {
        // Silence counts as no meter with these digits.
        Step_Scan = Next_Digit_State(k);
    }
}
