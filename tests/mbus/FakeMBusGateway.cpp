/*
 * Plays an M-Bus gateway in-process: a script turns each datagram into replies, and a thread
 * exchanges them over UDP. The thread in run() records a datagram, asks Replies for what to send,
 * and either sends it at once or parks it in FPending. Replies gets the plain answer from Answer
 * and then lays the faults on it; Answer picks the radio module, the mode commands or the bus of
 * meters. The script and the list of received datagrams are shared with the test's thread and
 * touched under FLock, while FPending belongs to the gateway thread alone.
 */
#include "FakeMBusGateway.h"

#include <algorithm>
#include <chrono>

namespace {

const QByteArray Ack("\xE5", 1);

// The breaks go on both sides here; No_Slave carries them only at its end, so it is not built with
// this.
QByteArray framed(const char* text)
{
    return QByteArray("\n\r") + text + "\n\r";
}

// Adds the bytes from `from` up to but not including `to`, modulo 256. For 10 40 FD 3D 16 the
// range 1..3 gives 40h + FDh = 13Dh, kept as 3Dh, which is the frame's checksum byte.
uint8_t sum(const QByteArray& b, qsizetype from, qsizetype to)
{
    uint8_t s = 0;
    for (qsizetype i = from; i < to; ++i)
        s = uint8_t(s + uint8_t(b[i]));
    return s;
}

// The steady clock does not jump when the system time is set, so due times of late replies stay
// comparable.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The eight digits of a selection (bytes 7..10 of the frame, least
// significant byte first); Fh in a nibble matches any digit.
bool matches(uint32_t pattern, uint32_t id)
{
    // Goes nibble by nibble from the lowest digit: pattern FFFF5678h matches 12345678h, while
    // FFFF5679h already fails at the first nibble.
    for (int shift = 0; shift < 32; shift += 4) {
        const uint32_t p = (pattern >> shift) & 0xF;
        if (p != 0xF && p != ((id >> shift) & 0xF))
            return false;
    }
    return true;
}

} // namespace

const QByteArray TFakeGatewayScript::No_Slave("NO_SLAVE\n\r");
// What a receiver makes of two meters answering at once.
const QByteArray TFakeGatewayScript::Garbled("\xE5\x7F\xF1\x03", 4);

std::optional<QByteArray> TFakeGatewayScript::Answer(const QByteArray& datagram)
{
    // Tested before any command, so a silent gateway changes no mode either.
    if (Silent)
        return std::nullopt;
    struct Command {
        const char* Text;
        bool Analyzer;
        const char* Reply;
    };
    static const Command commands[] = {
        {"Tavlon_Enable_Analyzer_Mode", true, "Analyzer_Mode Enabled!"},
        {"Tavlon_Disable_Analyzer_Mode", false, "Analyzer_Mode Disabled!"},
    };
    // Without a radio module this text is no command and falls through to the tests below. It
    // stands before the module's branch, so repeating it in configuration mode is answered by the
    // gateway and not passed to the module.
    if (datagram == "Tavlon_Enable_Configuration_Mode" && Radio.Kind != TFakeRadio::None) {
        Radio.Config_Mode = true;
        return framed("Configuration_Mode Enabled!");
    }
    if (datagram == "Tavlon_Disable_Configuration_Mode" && Radio.Config_Mode) {
        Radio.Config_Mode = false;
        Radio.Receiving = false;
        return framed("Configuration_Mode Disabled!");
    }
    // Configuration mode takes precedence over analyzer mode: until it is left, bus frames and
    // analyzer commands go to the module as well. The type query is answered here and does not
    // show up in Radio.Received.
    if (Radio.Config_Mode) {
        if (datagram == "Tavlon_Type_Radio_Module")
            return framed(Radio.Kind == TFakeRadio::Telit ? "TELIT" : "RADIOCRAFTS");
        return Radio.Answer(datagram);
    }
    for (const Command& c : commands) {
        if (datagram == c.Text) {
            // The mode switches even when the override replaces the reply, so a test can have a
            // strange answer and a working bus together. The configuration commands above do not
            // consult the override.
            Analyzer_Mode = c.Analyzer;
            if (Mode_Answer_Override)
                return *Mode_Answer_Override;
            return framed(c.Reply);
        }
    }
    if (!Analyzer_Mode)
        return std::nullopt;
    return Bus_Answer(datagram);
}

QList<TFakeReply> TFakeGatewayScript::Replies(const QByteArray& datagram)
{
    const std::optional<QByteArray> answer = Answer(datagram);
    QList<TFakeReply> out;
    if (answer)
        out.append({*answer, 0, false});
    // Faults apply in list order to the replies gathered so far, so the order matters: Lose after
    // Duplicate drops both copies, Duplicate after Lose leaves one.
    for (TFakeFault& f : Faults) {
        // The comparison comes first, so Seen counts only datagrams equal to Request. Each fault
        // fires once, when Seen reaches Occurrence.
        if (datagram != f.Request || ++f.Seen != f.Occurrence)
            continue;
        switch (f.Kind) {
        case TFakeFault::Delay:
            for (TFakeReply& r : out)
                r.DelayMs += f.DelayMs;
            break;
        case TFakeFault::Lose:
            out.clear();
            break;
        case TFakeFault::Duplicate:
            // Copies the script's answer, not the reply in `out`, so an earlier Delay does not add
            // to this copy's time.
            if (answer)
                out.append({*answer, f.DelayMs, false});
            break;
        case TFakeFault::Empty_Before:
            for (TFakeReply& r : out)
                r.DelayMs += f.DelayMs;
            out.prepend({QByteArray(), 0, false});
            break;
        case TFakeFault::Other_Port:
        case TFakeFault::Extra:
            out.append({f.Data, f.DelayMs, f.Kind == TFakeFault::Other_Port});
            break;
        }
    }
    // A Delay of 50 ms and an Extra at 10 ms put the extra datagram first. Stable, so with equal
    // delays the answer stays ahead of what a fault appended.
    std::stable_sort(out.begin(), out.end(),
                     [](const TFakeReply& a, const TFakeReply& b) { return a.DelayMs < b.DelayMs; });
    return out;
}

QList<int> TFakeGatewayScript::Addressed(uint8_t address) const
{
    // FDh stands for whatever the last selection matched: no meter, one, or several. The result
    // holds indexes into Meters.
    if (address == 0xFD)
        return FSelected;
    QList<int> found;
    for (int i = 0; i < Meters.size(); ++i)
        if (address == 0xFF || Meters[i].Primary == address)
            found.append(i);
    return found;
}

std::optional<QByteArray> TFakeGatewayScript::Bus_Answer(const QByteArray& f)
{
    const qsizetype n = f.size();
    // The size is tested first, so no byte past a shorter datagram is read.
    const bool shortFrame = n == 5 && uint8_t(f[0]) == 0x10 && uint8_t(f[4]) == 0x16 && uint8_t(f[3]) == sum(f, 1, 3);
    // L counts the bytes from the C field to the last record byte, leaving out four bytes before
    // and two after, hence n - 6. The smallest frame here has nine bytes and L = 3.
    const bool longFrame = n >= 9 && uint8_t(f[0]) == 0x68 && uint8_t(f[3]) == 0x68 && f[1] == f[2] &&
                           uint8_t(f[1]) == n - 6 && uint8_t(f[n - 1]) == 0x16 && uint8_t(f[n - 2]) == sum(f, 4, n - 2);
    if (!shortFrame && !longFrame)
        return No_Slave;
    const uint8_t c = uint8_t(f[shortFrame ? 1 : 4]);
    const uint8_t a = uint8_t(f[shortFrame ? 2 : 5]);

    // Handled before Addressed, since FDh would otherwise mean the previous selection. Only the
    // identification number is compared; the manufacturer, version and medium bytes are not looked
    // at.
    if (longFrame && uint8_t(f[6]) == 0x52 && n == 17) {
        const uint32_t pattern = uint32_t(uint8_t(f[7])) | uint32_t(uint8_t(f[8])) << 8 |
                                 uint32_t(uint8_t(f[9])) << 16 | uint32_t(uint8_t(f[10])) << 24;
        // Every selection replaces the last one, even when nothing matches. Several matches all
        // stay selected, so a later REQ_UD2 to FDh is garbled too.
        FSelected.clear();
        for (int i = 0; i < Meters.size(); ++i)
            if (matches(pattern, Meters[i].Id))
                FSelected.append(i);
        for (int i : FSelected)
            Meters[i].Next = 0;
        if (FSelected.isEmpty())
            return No_Slave;
        return FSelected.size() == 1 ? Ack : Garbled;
    }

    const QList<int> to = Addressed(a);
    if (to.isEmpty())
        return No_Slave;
    const bool reset = (shortFrame && c == 0x40) || (longFrame && uint8_t(f[6]) == 0x50);
    if (reset) {
        for (int i : to)
            Meters[i].Next = 0;
        // `to` is a copy, so clearing the selection here does not disturb it. An application reset
        // to FDh rewinds the frames but keeps the selection.
        if (shortFrame && a == 0xFD)
            FSelected.clear(); // SND_NKE deselects
        return Ack;
    }
    // 7Bh and 5Bh differ in the frame count bit, which is ignored: a repeated request also moves
    // on to the next frame.
    if (shortFrame && (c == 0x7B || c == 0x5B)) {
        if (to.size() > 1)
            return Garbled;
        TFakeMeter& m = Meters[to[0]];
        if (m.Frames.isEmpty())
            return No_Slave;
        // With two frames, Next = 0, 1, 2 gives frames 0, 1, 1.
        const QByteArray answer = m.Frames[std::min<qsizetype>(m.Next, m.Frames.size() - 1)];
        ++m.Next;
        return answer;
    }
    return No_Slave;
}

namespace {
// 68h L L 68h, the body (C field onwards), the checksum, 16h.
QByteArray longFrame(const QByteArray& body)
{
    QByteArray f;
    // L is one byte, so the body may have at most 255 bytes.
    f.append(char(0x68)).append(char(body.size())).append(char(body.size())).append(char(0x68)).append(body);
    f.append(char(sum(f, 4, f.size()))).append(char(0x16));
    return f;
}
} // namespace

QByteArray Fake_Meter_Frame(uint8_t primary, uint32_t id, uint16_t manufacturer, uint8_t version, uint8_t medium,
                            const QByteArray& records)
{
    QByteArray body;
    body.append(char(0x08)).append(char(primary)).append(char(0x72));
    // Least significant byte first: 12345678h goes out as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8)
        body.append(char(id >> shift));
    body.append(char(manufacturer)).append(char(manufacturer >> 8));
    body.append(char(version)).append(char(medium)).append(char(0x2A)).append(char(0)).append(2, char(0));
    body.append(records);
    return longFrame(body);
}

QByteArray Fake_Answer_Frame(uint8_t primary, uint8_t ci, uint32_t id, uint8_t access, const QByteArray& records)
{
    constexpr uint16_t manufacturer = 0x0442;
    QByteArray body;
    body.append(char(0x08)).append(char(primary)).append(char(ci));
    if (ci == 0x72 || ci == 0x76) {
        const bool msbFirst = ci == 0x76;
        // For 12345678h the shifts 24, 16, 8, 0 give 12 34 56 78 under 76h, and the reverse order
        // under 72h.
        for (int i = 0; i < 4; ++i)
            body.append(char(id >> (msbFirst ? 24 - 8 * i : 8 * i)));
        for (int i = 0; i < 2; ++i)
            body.append(char(manufacturer >> (msbFirst ? 8 - 8 * i : 8 * i)));
        body.append(char(1)).append(char(7)).append(char(access)).append(char(0)).append(2, char(0));
    } else if (ci == 0x7A) {
        body.append(char(access)).append(char(0)).append(2, char(0));
    }
    body.append(records);
    return longFrame(body);
}

// ---------------------------------------------------------------------------

FakeMBusGateway::FakeMBusGateway(quint16 port)
{
    // Both endpoints are bound and their real ports read before the thread starts, so Port() is
    // valid at once and a failed bind leaves no thread to join.
    FEndpoint.Bind(QString::fromLatin1(Address), port);
    FPort = FEndpoint.LocalPort();
    FOther.Bind(QString::fromLatin1(Address), 0);
    FOtherPort = FOther.LocalPort();
    FThread = std::thread([this] { run(); });
}

FakeMBusGateway::~FakeMBusGateway()
{
    FStop = true;
    // The loop looks at FStop between waits of at most 20 ms. Late replies still pending are
    // dropped.
    FThread.join();
}

void FakeMBusGateway::Script(const std::function<void(TFakeGatewayScript&)>& change)
{
    std::lock_guard g(FLock);
    // Runs with FLock held, and the mutex is not recursive: `change` must not call Add_Meter,
    // Datagrams or Wait_Until.
    change(FScript);
}

void FakeMBusGateway::Add_Meter(uint8_t primary, uint32_t id, const QList<QByteArray>& frames)
{
    Script([&](TFakeGatewayScript& s) { s.Meters.append(TFakeMeter{primary, id, frames, 0}); });
}

QList<FakeMBusGateway::Received> FakeMBusGateway::Datagrams() const
{
    std::lock_guard g(FLock);
    return FReceived;
}

QList<QByteArray> FakeMBusGateway::Data() const
{
    QList<QByteArray> data;
    for (const Received& r : Datagrams())
        data.append(r.Data);
    return data;
}

bool FakeMBusGateway::Wait_Until(const std::function<bool(const QList<Received>&)>& done, int timeoutMs) const
{
    std::unique_lock l(FLock);
    // The predicate is tested before the first wait, so datagrams that came earlier count. It runs
    // under FLock and must not call back into the gateway's locking methods.
    return FChanged.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return done(FReceived); });
}

void FakeMBusGateway::Send_From(const QString& from, const QByteArray& data, const QString& to, quint16 port)
{
    Sys::RealUdpEndpoint e;
    e.Bind(from, 0);
    e.SendTo(data, to, port);
}

void FakeMBusGateway::send(const TFakeReply& r, const QString& to, quint16 port)
{
    // A failed send is swallowed: an exception leaving the gateway thread would end the process.
    try {
        (r.Other_Port ? FOther : FEndpoint).SendTo(r.Data, to, port);
    } catch (const std::exception&) {
    }
}

void FakeMBusGateway::Send(const QByteArray& data, const QString& to, quint16 port)
{
    send(TFakeReply{data, 0, false}, to, port);
}

void FakeMBusGateway::run()
{
    while (!FStop) {
        // Late replies whose time has come go first; the wait for the next
        // datagram ends when the next late one is due.
        int waitMs = 20;
        const qint64 now = nowMs();
        for (qsizetype i = 0; i < FPending.size();) {
            if (FPending[i].DueMs <= now) {
                send(FPending[i].Reply, FPending[i].To, FPending[i].ToPort);
                FPending.removeAt(i);
            } else {
                // Keeps the shortest remaining time: due in 50 ms leaves 20, due in 7 lowers it to
                // 7, and a later 12 keeps 7. The floor of 1 ms keeps the wait above zero.
                waitMs = int(std::clamp<qint64>(FPending[i].DueMs - now, 1, waitMs));
                ++i;
            }
        }
        std::optional<Sys::UdpDatagram> d;
        try {
            d = FEndpoint.Receive(waitMs);
        } catch (const std::exception&) {
            continue;
        }
        if (!d)
            continue;
        QList<TFakeReply> replies;
        {
            std::lock_guard g(FLock);
            FReceived.append({d->Data, nowMs(), d->Address, d->Port});
            // The replies are fixed here, so a script change made in Before_Answer affects only
            // later datagrams.
            replies = FScript.Replies(d->Data);
        }
        FChanged.notify_all();
        // Called without the lock, so the callback may use Script or Datagrams.
        if (Before_Answer)
            Before_Answer(d->Data);
        const qint64 at = nowMs();
        for (const TFakeReply& r : replies) {
            if (r.DelayMs <= 0)
                send(r, d->Address, d->Port);
            else
                FPending.append({r, at + r.DelayMs, d->Address, d->Port});
        }
    }
}

std::optional<QByteArray> TFakeRadioModule::Answer(const QByteArray& d)
{
    Received.append(d);
    const QByteArray prompt(">");
    if (Kind == TFakeRadio::Telit) {
        if (d == "+++") {
            Receiving = false;
            return QByteArray("OK\r");
        }
        if (d.startsWith("AT") && d.endsWith('\r')) {
            if (d == "ATO\r")
                Receiving = true;
            return QByteArray("OK\r");
        }
        return std::nullopt;
    }
    if (d.size() == 1) {
        const auto b = uint8_t(d[0]);
        // A slot number can look like a command: 30h after 42h is slot 48 and gets no reply, not
        // the 256 bytes. FLastCommand is left alone, so the next byte in 1..64 is a slot as well.
        const bool slotFollows = FLastCommand == 0x42 || FLastCommand == 0x4B || FLastCommand == 0x41;
        if (slotFollows && b >= 1 && b <= 64)
            return std::nullopt; // a slot number: the block after it is answered
        FLastCommand = b;
        switch (b) {
        case 0x00:
            Receiving = false;
            return prompt;
        case 0x30:
            return QByteArray(256, 'R') + prompt;
        case 0x58:
            Receiving = true;
            return std::nullopt;
        default:
            return prompt;
        }
    }
    return prompt;
}
