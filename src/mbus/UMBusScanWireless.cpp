// The wireless scan of TMBusScanDecode: the gateway in configuration mode,
// its radio module set up for the chosen mode and channel, then every radio
// telegram the module passes on matched to a device of List_Slaves_wMBus,
// decoded when its data can be read, and reported to the window.
#include "mbus/UMBusScanDecode.h"

#include "platform/core/DateTime.h"

#include <algorithm>

namespace {

const QByteArray Cmd_Enable_Config("Tavlon_Enable_Configuration_Mode");
const QByteArray Cmd_Disable_Config("Tavlon_Disable_Configuration_Mode");
const QByteArray Cmd_Radio_Module("Tavlon_Type_Radio_Module");
// After this many requests without the expected answer, closing goes on regardless, so a silent
// gateway cannot hold the scan open.
constexpr int Max_Disable_Attempts = 3;
// The two receiving states and the closing state have names because code outside the state switch
// compares against them. States below Closing are working states that a stop or an error can
// divert; those from Closing upward are already leaving. A new working state must therefore be
// numbered below 500.
constexpr int Telit_Receiving = 134;
constexpr int RadioCrafts_Receiving = 320;
constexpr int Closing = 500;

constexpr uint8_t CI_Short = 0x7A;
constexpr uint8_t CI_Long = 0x72;
constexpr uint8_t CI_Ell = 0x8D;
constexpr uint8_t CI_Records = 0x78; // records follow with no transport header
constexpr uint8_t Idle_Filler = 0x2F;
constexpr uint8_t Mode_Plain = 0;
constexpr uint8_t Mode_Aes = 5;
constexpr uint8_t Ell_Encrypted = 0x20; // bit 29 of the session number, in its top byte

// The match is exact, carriage return included, so an "OK" with anything before or after it counts
// as a wrong answer.
bool isOk(const QByteArray& a)
{
    return a == QByteArray("OK\r");
}

bool isPrompt(const QByteArray& a)
{
    return a.size() == 1 && a[0] == '>';
}

// Looser than isPrompt: bytes may follow the prompt. It serves the states that wait after an
// 8-byte block or a key has been written.
bool startsWithPrompt(const QByteArray& a)
{
    return !a.isEmpty() && a[0] == '>';
}

// Ends a text command for the first kind of module with a carriage return. The "+++" sequence is
// sent without this helper, because it must go out with no terminator.
QByteArray atCommand(const QByteArray& text)
{
    return text + '\r';
}

QByteArray bytes(std::initializer_list<uint8_t> list)
{
    QByteArray b;
    for (uint8_t v : list)
        b.append(char(v));
    return b;
}

// In these modes the first kind's configuration skips three registers; see states 111, 123 and
// 129.
bool nMode(int mode)
{
    return mode == 15 || mode == 17;
}

// Plain char may be signed, so the cast matters: without it a byte such as 8Dh could become
// negative and match no CI constant. The index is not checked here; Process_Wireless_Frame proves
// the length first.
uint8_t byteAt(const QByteArray& t, int i)
{
    return uint8_t(t[i]);
}

// Low byte first: 34h 12h gives 1234h.
uint16_t le16(const QByteArray& t, int i)
{
    return uint16_t(byteAt(t, i) | byteAt(t, i + 1) << 8);
}

// Each byte is widened to unsigned before the shift, so a top byte of 80h or more does not shift
// into the sign bit of an int. The result is signed to match the address fields it is compared
// with.
int32_t le32s(const QByteArray& t, int i)
{
    return int32_t(uint32_t(byteAt(t, i)) | uint32_t(byteAt(t, i + 1)) << 8 | uint32_t(byteAt(t, i + 2)) << 16 |
                   uint32_t(byteAt(t, i + 3)) << 24);
}

// The last header byte a telegram of this CI must hold.
int lastHeaderByte(uint8_t ci)
{
    // The limits include the bytes that the readability checks look at, not just the header
    // proper. For a short header the data begin at byte 15 and the two fillers are bytes 15 and
    // 16, hence 16; for a long one they are 23 and 24. For the extended link layer, byte 19 holds
    // the following CI and byte 20 would be the first record byte.
    switch (ci) {
    case CI_Short:
        return 16;
    case CI_Ell:
        return 20;
    case CI_Long:
        return 24;
    default:
        return 10; // the identity is the link layer's
    }
}

// The data behind a short or long transport header can be read when the
// security mode (bits 8..12 of the configuration word, whose high byte is at
// `configHigh`) says plain, or says AES and the module has decrypted the
// data, which then begin with two idle fillers. Any other mode is encrypted.
bool transportReadable(const QByteArray& t, int configHigh, int dataFrom)
{
    // The mask keeps the five mode bits of the high byte, so 25h and 05h both give mode 5. The two
    // filler reads stay in range because lastHeaderByte has already demanded them.
    const uint8_t mode = byteAt(t, configHigh) & 0x1F;
    return mode == Mode_Plain ||
           (mode == Mode_Aes && byteAt(t, dataFrom) == Idle_Filler && byteAt(t, dataFrom + 1) == Idle_Filler);
}

// An extended link layer whose records follow it directly (byte 19 is 78h)
// can be read when its session number does not say encrypted, or when the
// module has decrypted it: then the payload CRC (bytes 17..18) checks over
// the payload, from byte 19 to `last`. Bytes the module could not decrypt
// start with 78h one time in 256, but check only by chance. The CRC lies in
// the encrypted part, so it reaches us as the meter sent it: low byte first.
bool ellReadable(const QByteArray& t, int last)
{
    if (byteAt(t, 19) != CI_Records)
        return false;
    if ((byteAt(t, 16) & Ell_Encrypted) == 0)
        return true;
    // The caller's length check guarantees at least 22 bytes, which makes `last` at least 19, so
    // the slice holds one byte or more.
    return le16(t, 17) == MBusFrame::Wireless_Crc(QByteArrayView(t).sliced(19, last - 19 + 1));
}

// Makes a copy by value that can be used after the list lock is released. The caller must hold
// that lock while the copy is made, since the device and its records are read through pointers.
TWirelessSlaveRow rowOf(const TSlave_wMBus& d)
{
    TWirelessSlaveRow r;
    r.Message_Type = d.Message_Type;
    r.LLA_Manufacturer = d.LLA_Manufacturer;
    r.LLA_Manu_str = d.LLA_Manu_str;
    r.LLA_Address = d.LLA_Address;
    r.LLA_Version = d.LLA_Version;
    r.LLA_DeviceType = d.LLA_DeviceType;
    r.ALA_Manufacturer = d.ALA_Manufacturer;
    r.ALA_Manu_str = d.ALA_Manu_str;
    r.ALA_Address = d.ALA_Address;
    r.ALA_Version = d.ALA_Version;
    r.ALA_DeviceType = d.ALA_DeviceType;
    r.RSSI = d.RSSI;
    r.DateTime = d.DateTime;
    r.Cripted = d.Cripted;
    r.Enable = d.Enable;
    r.Enable_Key = d.Enable_Key;
    r.Records.reserve(d.List_Var.size());
    for (const TVariable_MBus* v : d.List_Var) {
        r.Records.append(*v);
        // The copied record must not carry a pointer that belongs to the original one.
        r.Records.last().Node = nullptr;
    }
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// The window's side

bool TMBusScanDecode::Start_Scan_Wireless(TSelectHard SelHard, const QString& IP_COM, quint16 Port, int wMBus_Mode,
                                          int wMBus_Radio_Channel, TUpdateListWirelessSlave Proc_Wireless,
                                          bool FromDLL)
{
    // Stores the reason under the error lock and yields false, so each refusal can be a single
    // return statement.
    auto refuse = [this](const QString& why) {
        std::lock_guard g(FErrorLock);
        FLastError = why;
        return false;
    };
    // Tested before any member is changed, so a refused second start leaves the running scan's
    // settings alone.
    if (FInScan)
        return refuse(QStringLiteral("A scan is already running"));
    // Stays 0 for a serial scan, where no gateway address is parsed.
    uint32_t gateway = 0;
    if (SelHard == shEthernet && !MBus_Unicast_IPv4(IP_COM, gateway))
        return refuse(QStringLiteral("\"%1\" is not the IPv4 address of one gateway").arg(IP_COM));

    // Scan_Decode_Wireless takes the same lock, so no step can run on half-changed settings. It is
    // held until this method returns.
    std::lock_guard step(FWirelessLock);
    UpdateListWirelessSlave = std::move(Proc_Wireless);
    MBusType = mtWireless;
    Select_Hardware = SelHard;
    if (SelHard == shEthernet)
        IP_Address = IP_COM;
    else
        ComPort = IP_COM;
    wMBusMode = wMBus_Mode;
    wMBusRadioChannel = wMBus_Radio_Channel;
    Port_Wireless = Port;
    Wireless_Receive_Message = false;
    From_DLL = FromDLL;
    {
        // Answers queued by an earlier scan are dropped; otherwise the first waiting state could
        // take one of them as the reply to its own command.
        std::lock_guard g(FAnswerLock);
        FGatewayBE = gateway;
        FAnswerPort = 0;
        FAnswers.clear();
    }
    try {
        if (SelHard == shSerial) {
            FComm->SetDeviceName(IP_COM);
            FComm->Open();
        } else {
            // The module's telegrams come to the port the gateway listens on.
            if (FUDPServer->Active() && FUDPServer->LocalPort() != Port)
                FUDPServer->Deactivate();
            // A listener already active on the right port is kept; one on another port was closed
            // just above and is opened again here.
            if (!FUDPServer->Active())
                FUDPServer->Activate(Local_Bind_Address, Port);
        }
    } catch (const Exception& e) {
        // Opening may have failed halfway, so the link is closed before the refusal. FInScan is
        // still false, and a new start remains possible.
        Close_Link();
        return refuse(e.Message());
    }
    {
        std::lock_guard g(FErrorLock);
        FLastError.clear();
    }
    New_Frame_Wireless = false;
    Step_Scan = 0;
    FStopScan = false;
    FAbortScan = false;
    // Set last, once the link is open and the state is back at 0, because this flag is what marks
    // the scan as running.
    FInScan = true;
    return true;
}

// Accepts a key for the device at Index and starts its installation. True means accepted, not
// installed: the writing happens in later steps of the state machine, from state 200 or 400, and a
// failure there ends the scan through Closing. There is one pending key, and accepting it leaves
// the receiving state, so another call is refused until the module is receiving again.
bool TMBusScanDecode::Insert_Wireless_Key(int Index, const std::array<uint8_t, 16>& Key)
{
    std::lock_guard step(FWirelessLock);
    // Lock order is the step lock first, then the list lock, as in the state machine when it reads
    // the device during a key installation. Taking them the other way round could deadlock.
    auto list = List_Slaves_wMBus.Lock();
    if (Index < 0 || Index >= list->size())
        return false;
    TSlave_wMBus* device = (*list)[Index];
    const bool receiving = FInScan && (Step_Scan == Telit_Receiving || Step_Scan == RadioCrafts_Receiving);
    if (!receiving)
        return false;
    const bool radioCrafts = Step_Scan == RadioCrafts_Receiving;
    // A device that already has a slot keeps it, so replacing its key uses up no further one. New
    // devices carry -1, and slots are numbered from 1.
    if (radioCrafts && device->RadioCrafts_Ind_Tab_Decript <= 0) {
        // The counter holds the next free slot. With N slots the last one is given when it equals
        // N; after that it stands at N + 1 and devices without a slot are refused.
        if (Index_RadioCrafts_Position_Used > RadioCrafts_Key_Slots)
            return false; // every slot of the module is given
        device->RadioCrafts_Ind_Tab_Decript = Index_RadioCrafts_Position_Used++;
    }
    Wireless_Key = Key;
    Wireless_Key_Index = Index;
    device->Enable_Key = true;
    device->Key = Key;
    Step_Scan = radioCrafts ? 400 : 200;
    return true;
}

// ---------------------------------------------------------------------------
// Telegrams

int TMBusScanDecode::Find_Wireless_Slave(const QList<TSlave_wMBus*>& list, uint16_t manufacturer, int32_t address,
                                         uint8_t version, uint8_t deviceType)
{
    // All four parts of the application identity must agree, since meters may share an address and
    // differ in maker, version or type. The first match wins, and -1 means unknown. The caller
    // holds the list lock, and the index is valid only as long as the list keeps its order.
    for (int i = 0; i < list.size(); ++i) {
        const TSlave_wMBus* d = list[i];
        if (d->ALA_Manufacturer == manufacturer && d->ALA_Address == address && d->ALA_Version == version &&
            d->ALA_DeviceType == deviceType)
            return i;
    }
    return -1;
}

// Checks one telegram, finds or adds its device, decodes what can be read and reports it. False
// means the bytes were not a complete telegram and nothing was changed. True means it was
// accepted, even if its data stayed encrypted.
bool TMBusScanDecode::Process_Wireless_Frame(const QByteArray& t)
{
    const int n = int(t.size());
    if (n < 1)
        return false;
    const bool telit = RadioModule == rmTelit;
    const int l = byteAt(t, 0);
    // The length byte does not count itself, and the modules append different amounts. With a
    // length of 30, the first kind must deliver 33 bytes and the second 31. Any other size is
    // refused before a field is read.
    if (n != (telit ? l + 3 : l + 1))
        return false;
    // The link header and CI, then what the CI needs, then the RSSI byte.
    if (n < 12)
        return false;
    const uint8_t ci = byteAt(t, 10);
    // The last needed header byte has index h, so h + 1 bytes hold the header and one more holds
    // the signal strength.
    if (n < lastHeaderByte(ci) + 2)
        return false;

    New_Frame_Wireless = true;
    const TDateTime now = Now();

    const uint8_t c = byteAt(t, 1);
    const uint16_t llaMan = le16(t, 2);
    const int32_t llaAddr = le32s(t, 4);
    const uint8_t llaVer = byteAt(t, 8);
    const uint8_t llaType = byteAt(t, 9);
    // The application identity starts as the link layer's and is replaced only when a long header
    // brings its own. A meter sending through a separate radio unit is thus listed under the
    // meter's identity, not the radio's.
    uint16_t alaMan = llaMan;
    int32_t alaAddr = llaAddr;
    uint8_t alaVer = llaVer;
    uint8_t alaType = llaType;
    if (ci == CI_Long) {
        alaAddr = le32s(t, 11);
        alaMan = le16(t, 15);
        alaVer = byteAt(t, 17);
        alaType = byteAt(t, 18);
    }
    // Worked out in full width, then held to what the field can take.
    const uint8_t b = byteAt(t, n - 1);
    // The first kind gives a magnitude: 70 becomes -72, and 200 becomes -202, which the clamp
    // holds at -128. The second gives a signed byte in half steps: 90h is -112, which becomes -55.
    const int rssi = telit ? -int(b) - 2 : int(int8_t(b)) / 2 + 1;
    const int8_t rssi8 = int8_t(std::clamp(rssi, -128, 127));
    // The telegram ends before the bytes the module adds.
    const int last = n - 3;

    int index = -1;
    TWirelessSlaveRow row;
    {
        // The lock covers search, insertion, decoding and the copy for the window, so nobody sees
        // a device with its records half rebuilt. It is released before the callback.
        auto list = List_Slaves_wMBus.Lock();
        index = Find_Wireless_Slave(*list, alaMan, alaAddr, alaVer, alaType);
        TSlave_wMBus* device = nullptr;
        // A new device is decoded in any case. If its data cannot be read, it still enters the
        // list, marked as encrypted and without records, so that the user can pick it and give a
        // key.
        bool decode = true;
        if (index < 0) {
            device = new TSlave_wMBus;
            device->Message_Type = c;
            device->LLA_Manufacturer = llaMan;
            device->LLA_Manu_str = Manufacturer_Text(llaMan);
            device->LLA_Address = llaAddr;
            device->LLA_Version = llaVer;
            device->LLA_DeviceType = llaType;
            device->ALA_Manufacturer = alaMan;
            device->ALA_Manu_str = Manufacturer_Text(alaMan);
            device->ALA_Address = alaAddr;
            device->ALA_Version = alaVer;
            device->ALA_DeviceType = alaType;
            device->RSSI = rssi8;
            device->RadioCrafts_Ind_Tab_Decript = -1;
            list->append(device);
            index = int(list->size() - 1);
        } else {
            device = (*list)[index];
            // A known meter's extended link layer that cannot be read leaves
            // the device as it was.
            decode = ci != CI_Ell || ellReadable(t, last);
        }
        if (decode) {
            // The records are made again; they take the choices the user
            // made for the meter, which it keeps apart from them.
            device->Cancel_Var();
            device->DateTime = now;
            // These defaults serve the CI values not handled below: the device is marked as
            // encrypted and no data are decoded.
            bool readable = false;
            int from = -1;
            switch (ci) {
            case CI_Short:
                readable = transportReadable(t, 14, 15);
                from = 15;
                break;
            case CI_Long:
                readable = transportReadable(t, 22, 23);
                from = 23;
                break;
            case CI_Ell:
                if (byteAt(t, 19) == CI_Records) {
                    readable = ellReadable(t, last);
                    // Byte 19 is the 78h itself, so the records start one byte later.
                    from = 20;
                } else {
                    // Something other than plain records follows. The encryption mark is still set
                    // from the session number, but `from` stays -1 and nothing is decoded.
                    readable = (byteAt(t, 16) & Ell_Encrypted) == 0;
                }
                break;
            default:
                break;
            }
            device->Cripted = !readable;
            // Both ends are inclusive, hence the + 1 in the length. An extended link layer
            // telegram of 22 bytes has last = 19 and from = 20, so it carries no record and is
            // skipped here.
            if (readable && from > 0 && last >= from)
                Decode_Data_Records(QByteArrayView(t).sliced(from, last - from + 1), mtWireless, device->List_Var);
            // Must come after decoding, because the choices are put onto the newly made records.
            device->Take_Choices();
        }
        if (!From_DLL)
            row = rowOf(*device);
    }
    // Called without the list lock, so the receiver may lock the list itself. For the DLL the row
    // pointer is null and only the index is passed. The row is a local, so its pointer is valid
    // only during the call.
    if (UpdateListWirelessSlave) {
        try {
            UpdateListWirelessSlave(index, From_DLL ? nullptr : &row);
        } catch (...) {
            // The window's trouble must not stop the intake.
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The wireless state machine

void TMBusScanDecode::Wireless_Send(const QByteArray& data, int timeout)
{
    if (Select_Hardware != shEthernet)
        return; // the serial path sends nothing and stays
    TimeOut_Calc = timeout;
    Send_Command(data, Port_Wireless);
    Step_Scan = Step_Scan + 1;
}

// Marks the scan as failed and heads for the closing states, so the gateway is still asked to
// leave configuration mode. It only sets the state and does not interrupt the caller.
void TMBusScanDecode::Wireless_Fail()
{
    FResult = 2;
    Step_Scan = Closing;
}

// Looks once for an answer and returns at once. With neither an answer nor a timeout the state
// stays, and the next step looks again. A wrong answer fails immediately, without a retry. Callers
// with extra work to do must compare Step_Scan with `next` afterwards to learn whether the answer
// was accepted.
void TMBusScanDecode::Wireless_Expect(const std::function<bool(const QByteArray&)>& ok, int next)
{
    QByteArray answer;
    if (Take_Answer(answer))
        ok(answer) ? void(Step_Scan = next) : Wireless_Fail();
    else if (Answer_Timed_Out())
        Wireless_Fail();
}

// For commands whose answer does not matter: whatever arrives, or nothing before the timeout,
// leads on.
void TMBusScanDecode::Wireless_Any(int next)
{
    QByteArray answer;
    if (Take_Answer(answer) || Answer_Timed_Out())
        Step_Scan = next;
}

// Part of the application identity of the device whose key is installed:
// for the first kind register 461 + part, for the second kind the 8-byte
// block.
QByteArray TMBusScanDecode::Wireless_Identity(bool telit, int part) const
{
    auto list = List_Slaves_wMBus.Lock();
    // The index was stored when the key was accepted, so it is checked again against the list as
    // it is now. If it no longer fits, the result is empty.
    if (Wireless_Key_Index < 0 || Wireless_Key_Index >= list->size())
        return {};
    const TSlave_wMBus& d = *(*list)[Wireless_Key_Index];
    const auto a = uint32_t(d.ALA_Address);
    const uint8_t id[8] = {uint8_t(d.ALA_Manufacturer), uint8_t(d.ALA_Manufacturer >> 8), uint8_t(a), uint8_t(a >> 8),
                           uint8_t(a >> 16),             uint8_t(a >> 24),                  d.ALA_Version,
                           d.ALA_DeviceType};
    // One byte as decimal text, for `part` 0 to 7: a manufacturer of 1234h gives "52" for part 0
    // and "18" for part 1.
    if (telit)
        return QByteArray::number(id[part]);
    // The block puts the address first and the manufacturer after it, unlike the register order
    // above. Both go low byte first.
    return bytes({id[2], id[3], id[4], id[5], id[0], id[1], id[6], id[7]});
}

// Performs one step per call and does not wait for the gateway: sending states issue a command,
// the state after them looks for the answer. States 0 to 3 find the module kind, 100 to 134 and
// 300 to 320 set it up and receive, 200 to 221 and 400 to 419 install a key, and 500 to 503 leave.
// Whoever drives the scan must keep calling until FInScan is false.
void TMBusScanDecode::Scan_Decode_Wireless()
{
    ++FStepsTaken;
    std::lock_guard step(FWirelessLock);
    // A stop takes effect between two steps and goes through the closing states. Once closing has
    // begun the flags change nothing, so a repeated stop cannot restart it.
    if (FAbortScan || FStopScan) {
        if (Step_Scan < Closing)
            Step_Scan = Closing;
    }
    // The state is remembered because a step may change Step_Scan before it throws; the handler
    // below goes by the state the step began in.
    const int state = Step_Scan;
    const bool n = nMode(wMBusMode);
    try {
        QByteArray answer;
        switch (state) {
        case 0:
            Wireless_Receive_Message = false;
            FResult = 1;
            Wireless_Send(Cmd_Enable_Config);
            break;
        case 1:
            Wireless_Expect([](const QByteArray& a) { return MBusFrame::Is_Framed_Text(a, "Configuration_Mode Enabled!"); },
                            2);
            break;
        case 2:
            FResult = 1;
            Wireless_Send(Cmd_Radio_Module);
            break;
        case 3:
            // The answer picks the branch here, so Wireless_Expect with its single target does not
            // fit. RadioModule also tells Process_Wireless_Frame which length and signal rules
            // apply.
            if (Take_Answer(answer)) {
                if (MBusFrame::Is_Framed_Text(answer, "TELIT")) {
                    RadioModule = rmTelit;
                    Step_Scan = 100;
                } else if (MBusFrame::Is_Framed_Text(answer, "RADIOCRAFTS")) {
                    RadioModule = rmRadioCrafts;
                    Step_Scan = 300;
                } else {
                    Wireless_Fail();
                }
            } else if (Answer_Timed_Out()) {
                Wireless_Fail();
            }
            break;

        // -- the first kind: configuration --
        case 100: Wireless_Send("+++"); break;
        case 102: Wireless_Send(atCommand("ATR")); break;
        case 104: Wireless_Send(atCommand("ATS400=" + QByteArray::number(wMBusMode))); break;
        case 106: Wireless_Send(atCommand("ATS401=0")); break;
        case 108: Wireless_Send(atCommand("ATS402=191")); break;
        case 110: Wireless_Send(atCommand("ATS420=" + QByteArray::number(wMBusRadioChannel))); break;
        case 112: Wireless_Send(atCommand("ATS421=0")); break;
        case 114: Wireless_Send(atCommand("ATS422=3")); break;
        case 116: Wireless_Send(atCommand("ATS430=5")); break;
        case 118: Wireless_Send(atCommand("ATS431=5")); break;
        case 120: Wireless_Send(atCommand("ATS440=0")); break;
        case 122: Wireless_Send(atCommand("ATS441=0")); break;
        case 124: Wireless_Send(atCommand("ATS442=0")); break;
        case 126: Wireless_Send(atCommand("ATS452=0")); break;
        case 128: Wireless_Send(atCommand("ATS453=0")); break;
        case 130: Wireless_Send(atCommand("ATS454=0")); break;
        case 132: Wireless_Send(atCommand("ATO")); break;
        // These three waits have their own cases because the next state depends on the mode. In
        // mode 15 or 17, state 111 goes to 114, 123 to 126 and 129 to 132, passing over registers
        // 421, 442 and 454. The other odd waits up to 131 are handled in the default branch.
        case 111: Wireless_Expect(isOk, n ? 114 : 112); break;
        case 123: Wireless_Expect(isOk, n ? 126 : 124); break;
        case 129: Wireless_Expect(isOk, n ? 132 : 130); break;
        case 133:
            if (Take_Answer(answer)) {
                if (isOk(answer)) {
                    // Set once the module has confirmed that it has left command mode. A key
                    // installation comes back through 132 and 133 as well, so this also turns
                    // reception on again.
                    Wireless_Receive_Message = true;
                    Step_Scan = Telit_Receiving;
                } else {
                    Wireless_Fail();
                }
            } else if (Answer_Timed_Out()) {
                Wireless_Fail();
            }
            break;
        // Nothing to send or await: telegrams are handled by Process_Wireless_Frame, and
        // Insert_Wireless_Key or a stop moves the state on.
        case Telit_Receiving:
            break;

        // -- the first kind: a key --
        case 200:
            // Reception is switched off first, because what the module sends next are answers to
            // commands.
            Wireless_Receive_Message = false;
            Wireless_Send("+++");
            break;
        case 217:
            Wireless_Expect(isOk, 218);
            // True only when the last identity register was confirmed; while the answer is pending
            // the state is still 217.
            if (Step_Scan == 218)
                Index_Key_Send = 0;
            break;
        case 218:
            // Key byte i goes to register 470 + i as a decimal number, so the sixteen bytes fill
            // 470 to 485.
            Wireless_Send(atCommand("ATS" + QByteArray::number(470 + Index_Key_Send) + "=" +
                                    QByteArray::number(Wireless_Key[size_t(std::clamp(Index_Key_Send, 0, 15))])));
            break;
        case 219:
            Wireless_Expect(isOk, 218);
            // The counter advances only on a confirmed write, since a pending answer leaves the
            // state at 219. Index 15 becomes 16 after the last byte, which ends the loop; smaller
            // values go back to 218.
            if (Step_Scan == 218 && ++Index_Key_Send >= 16)
                Step_Scan = 220;
            break;
        case 220: Wireless_Send(atCommand("ATS460=5")); break;
        case 221:
            // Returns to the last configuration command, so the module resumes receiving without a
            // full setup.
            Wireless_Expect(isOk, 132);
            if (Step_Scan == 132)
                Index_Key_Send = 0;
            break;

        // -- the second kind: configuration --
        case 300:
            // No slot is given yet; numbering from 1 matches the erase loop below.
            Index_RadioCrafts_Position_Used = 1;
            Wireless_Send(bytes({0x00}));
            break;
        case 301: Wireless_Expect(isPrompt, 302); break;
        case 302: Wireless_Send(bytes({0x30})); break;
        case 303:
            // 256 bytes followed by the prompt; any other length ends the scan as failed.
            Wireless_Expect([](const QByteArray& a) { return a.size() == 257 && a.back() == '>'; }, 304);
            break;
        case 304: Wireless_Send(bytes({0x4D})); break;
        case 305: Wireless_Expect(isPrompt, 306); break;
        case 306: {
            // Translates the scan's mode number into the one this module takes. Modes other than
            // 5, 11, 15 and 17 use 3.
            uint8_t m = 3;
            switch (wMBusMode) {
            case 5: m = 1; break;
            case 11: m = 10; break;
            case 15: m = 17; break;
            case 17: m = 16; break;
            default: break;
            }
            Wireless_Send(bytes({0x03, m, 0x04, 0x00, 0x05, 0x01, 0x12, 0x01, 0x16, 0x17, 0x3A, 0x01, 0x3D, 0x02,
                                 0x37, 0x01}),
                          500);
            break;
        }
        case 307: Wireless_Any(308); break;
        case 308: Wireless_Send(bytes({0xFF})); break;
        case 309: Wireless_Expect(isPrompt, 310); break;
        case 310: Wireless_Send(bytes({0x42})); break;
        case 311: Wireless_Expect(isPrompt, 312); break;
        case 312:
            // States 313 to 317 overwrite the identity block of each key slot with eight zero
            // bytes. The index is raised before use, so with N slots the loop visits 1 to N and
            // goes to 318 when the index has reached N.
            Index_RadioCrafts_Erase_Position = 0;
            Step_Scan = 313;
            break;
        case 313:
            if (Index_RadioCrafts_Erase_Position > RadioCrafts_Key_Slots - 1) {
                Step_Scan = 318;
            } else {
                ++Index_RadioCrafts_Erase_Position;
                Step_Scan = 314;
            }
            break;
        case 314: Wireless_Send(bytes({uint8_t(Index_RadioCrafts_Erase_Position)}), 100); break;
        case 315: Wireless_Any(316); break;
        case 316: Wireless_Send(QByteArray(8, '\0')); break;
        case 317: Wireless_Expect(startsWithPrompt, 313); break;
        case 318:
            // Like Wireless_Send, this does nothing on a serial link. It is reached after the
            // setup and again after a key installation, from state 419.
            if (Select_Hardware == shEthernet) {
                TimeOut_Calc = 1000;
                Send_Command(bytes({0x58}), Port_Wireless);
                Step_Scan = 319;
            }
            break;
        case 319:
            // The preceding command's answer is not awaited; reception counts as on from the next
            // step.
            Wireless_Receive_Message = true;
            Step_Scan = RadioCrafts_Receiving;
            break;
        case RadioCrafts_Receiving:
            break;

        // -- the second kind: a key --
        case 400:
            Wireless_Receive_Message = false;
            Wireless_Send(bytes({0x00}));
            break;
        case 401: Wireless_Expect(isPrompt, 402); break;
        case 402: Wireless_Send(bytes({0x42})); break;
        case 403: Wireless_Expect(isPrompt, 404); break;
        // The slot number is sent three times: before the identity (404), before the key (410) and
        // before the closing bytes (416). Because Wireless_Send adds one to the state, the shared
        // code continues at 405, 411 or 417 as needed.
        case 404:
        case 410:
        case 416: {
            uint8_t slot = 0;
            {
                // The inner scope releases the list before the command is sent.
                auto list = List_Slaves_wMBus.Lock();
                if (Wireless_Key_Index >= 0 && Wireless_Key_Index < list->size())
                    slot = uint8_t((*list)[Wireless_Key_Index]->RadioCrafts_Ind_Tab_Decript);
            }
            Wireless_Send(bytes({slot}), 100);
            break;
        }
        case 405: Wireless_Any(406); break;
        // Writes the identity block into the chosen slot, so that the key written at 412 goes with
        // this device.
        case 406: Wireless_Send(Wireless_Identity(false, 0)); break;
        case 407: Wireless_Expect(startsWithPrompt, 408); break;
        case 408: Wireless_Send(bytes({0x4B})); break;
        case 409: Wireless_Expect(isPrompt, 410); break;
        case 411: Wireless_Any(412); break;
        case 412:
            Wireless_Send(QByteArray(reinterpret_cast<const char*>(Wireless_Key.data()), int(Wireless_Key.size())));
            break;
        case 413: Wireless_Expect(startsWithPrompt, 414); break;
        case 414: Wireless_Send(bytes({0x41})); break;
        case 415: Wireless_Expect(isPrompt, 416); break;
        case 417: Wireless_Any(418); break;
        case 418: Wireless_Send(bytes({0x00, 0x40})); break;
        case 419: Wireless_Expect(isPrompt, 318); break;

        // -- leaving --
        case Closing:
            Wireless_Receive_Message = false;
            // Clearing the counter and both stop flags here gives the leaving sequence its full
            // number of attempts.
            Count_Disable_Analyzer = 0;
            FAbortScan = false;
            FStopScan = false;
            Step_Scan = 501;
            break;
        case 501:
            // Leads on when the attempts are used up, or at once for a serial link, where there is
            // no gateway to tell.
            if (Select_Hardware != shEthernet || Count_Disable_Analyzer >= Max_Disable_Attempts) {
                Step_Scan = 503;
            } else {
                // Counted before sending, so an attempt whose send throws is counted too. The
                // handler returns to 501, and after three failures the scan still ends.
                ++Count_Disable_Analyzer;
                TimeOut_Calc = 1000;
                Step_Scan = 502;
                Send_Command(Cmd_Disable_Config, Port_Wireless);
            }
            break;
        case 502:
            if (Take_Answer(answer))
                Step_Scan = MBusFrame::Is_Framed_Text(answer, "Configuration_Mode Disabled!") ? 503 : 501;
            else if (Answer_Timed_Out())
                Step_Scan = 501;
            break;
        case 503:
            Close_Link();
            Save_Scan_Report(&TMBusScanDecode::Save_Wireless_XML_File_DLL);
            // Last, so that a new scan cannot be started while the link is being closed and the
            // report written.
            FInScan = false;
            break;

        default:
            // The first kind's odd wait states answer "OK" and go to the next
            // sending state; the key's identity registers 461..468 follow
            // one another.
            if (state >= 101 && state <= 131 && state % 2 == 1) {
                Wireless_Expect(isOk, state + 1);
            } else if (state == 201) {
                Wireless_Expect(isOk, 202);
            } else if (state >= 202 && state <= 216 && state % 2 == 0) {
                // State 202 + 2 × part writes register 461 + part: state 206 gives part 2 and
                // register 463, the lowest address byte. State 216 writes the last one, and its
                // answer is awaited in 217.
                const int part = (state - 202) / 2;
                Wireless_Send(atCommand("ATS" + QByteArray::number(461 + part) + "=" + Wireless_Identity(true, part)));
            } else if (state >= 203 && state <= 215 && state % 2 == 1) {
                Wireless_Expect(isOk, state + 1);
            }
            break;
        }
    } catch (const std::exception& e) {
        {
            std::lock_guard g(FErrorLock);
            // The program's own exceptions carry a QString message; for others the text of what()
            // is converted from the local 8-bit encoding.
            const auto* ours = dynamic_cast<const Exception*>(&e);
            FLastError = ours ? ours->Message() : QString::fromLocal8Bit(e.what());
        }
        // An error while working counts as a failed scan and goes to closing. An error while
        // closing returns to 501, where the attempt counter limits the repeats. An error in 503
        // itself just ends the scan, since repeating that step could fail without end.
        if (state < Closing) {
            FResult = 2;
            Step_Scan = Closing;
        } else if (state < 503) {
            Step_Scan = 501;
        } else {
            FInScan = false;
        }
    }
}
