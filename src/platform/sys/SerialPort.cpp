/*
 * Drives a serial line through Linux termios, offers an in-memory port with the same interface,
 * and lists the ports that have hardware behind them. On the real port, WaitEvent moves arriving
 * bytes from the terminal into FRxQueue, and Read empties that queue before it reads the terminal
 * itself; FRxLock covers both steps so the bytes stay in order. Two eventfds link the calls: FRxFd
 * tells a waiting Read that the queue has grown, and FWakeFd makes a running WaitEvent look again
 * or give up. Settings may be stored before Open, which applies them; reading, writing, waiting
 * and switching lines need an open port and raise ESerialError without one.
 */
#include "platform/sys/SerialPort.h"
#include "platform/sys/ServiceSlot.h"
#include "platform/sys/SysWait.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace Sys {

namespace {

// Speed in bits per second and its termios code.
const std::pair<int, speed_t> BaudTable[] = {
    {110, B110},       {300, B300},         {600, B600},         {1200, B1200},       {2400, B2400},
    {4800, B4800},     {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200}, {230400, B230400},   {460800, B460800},   {500000, B500000},   {576000, B576000},
    {921600, B921600}, {1000000, B1000000}, {1500000, B1500000}, {2000000, B2000000}, {3000000, B3000000},
};

// An unknown speed returns false and leaves code untouched; Apply counts on that to keep its own
// starting value.
bool SpeedCode(int baud, speed_t& code)
{
    for (const auto& [bps, c] : BaudTable)
        if (bps == baud) {
            code = c;
            return true;
        }
    return false;
}

// A device that simply has no modem lines (a pseudo-terminal) answers so.
bool IsUnsupported(int err)
{
    return err == ENOTTY || err == EINVAL || err == EOPNOTSUPP;
}

// Most bytes WaitEvent keeps taken from the terminal for a reader that does
// not read; the rest stays with the terminal, whose flow control then holds
// the sender back.
constexpr qsizetype Rx_Queue_Limit = 65536;

// Adds one to the eventfd counter. Several signals before a look merge into one wake-up, which is
// enough because the woken side checks the state afresh.
void Signal(int fd)
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

// One read takes the whole count and sets it to zero; the next fails with EAGAIN and ends the
// loop. This needs the descriptor to be non-blocking, otherwise the second read would hang.
void ClearSignal(int fd)
{
    uint64_t v;
    while (::read(fd, &v, sizeof v) > 0) {
    }
}

} // namespace

// Built once from BaudTable, so the fake port, which checks against this list, accepts the same
// speeds as the real one.
const QList<int>& StandardBaudRates()
{
    static const QList<int> rates = [] {
        QList<int> r;
        for (const auto& e : BaudTable)
            r.append(e.first);
        return r;
    }();
    return rates;
}

// ---- real port ---------------------------------------------------------------

RealSerialPort::RealSerialPort() = default;

RealSerialPort::~RealSerialPort()
{
    Close();
}

void RealSerialPort::RequireOpen(const char* what) const
{
    if (FFd < 0)
        throw ESerialError(QStringLiteral("Serial port not open, unable to %1").arg(QLatin1String(what)));
}

void RealSerialPort::Open(const QString& device)
{
    if (FFd >= 0)
        throw ESerialError(QStringLiteral("Serial port %1 is already open").arg(FDevice));
    const QByteArray path = QFile::encodeName(device);
    // O_NOCTTY keeps the device from becoming the controlling terminal of the process. O_NONBLOCK
    // stops the open from waiting for a carrier, and Read, Write and TakeArrivals later rely on it
    // to come back at once instead of blocking.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        RaiseErrno<ESerialError>(QStringLiteral("Cannot open serial port %1").arg(device), errno);
    termios saved{};
    if (!::isatty(fd) || ::tcgetattr(fd, &saved) != 0) {
        ::close(fd);
        throw ESerialError(QStringLiteral("%1 is not a serial device").arg(device), ENOTTY);
    }
    // Not shared: a second open by another program fails with EBUSY.
    ::ioctl(fd, TIOCEXCL);
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The second eventfd is not tried when the first failed, so the single test of rx below covers
    // both.
    const int rx = wake < 0 ? -1 : ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (rx < 0) {
        // Kept before the close calls, which may overwrite errno.
        const int err = errno;
        if (wake >= 0)
            ::close(wake);
        ::close(fd);
        RaiseErrno<ESerialError>(QStringLiteral("Cannot open serial port %1").arg(device), err);
    }
    // The members are set once all three descriptors exist, so a failure above leaves the object
    // closed. From here on Close can undo everything, which is what the catch below uses.
    FFd = fd;
    FWakeFd = wake;
    FRxFd = rx;
    FCancel = false;
    FHungUp = false;
    {
        std::lock_guard g(FRxLock);
        FRxQueue.clear();
    }
    FDevice = device;
    FSaved = std::make_unique<termios>(saved);
    try {
        Apply();
        // DTR and RTS up, as a port is after opening; a device without modem
        // lines is still a usable port.
        int bits = TIOCM_DTR | TIOCM_RTS;
        if (::ioctl(FFd, TIOCMBIS, &bits) != 0 && !IsUnsupported(errno))
            RaiseErrno<ESerialError>(QStringLiteral("Cannot raise DTR and RTS on %1").arg(device), errno);
    } catch (...) {
        Close();
        throw;
    }
    // Starting points for WaitEvent, taken after DTR and RTS went up, so that only later changes
    // count as events. A result of -1 or invalid counts switches off the watching of modem lines
    // or counters.
    FLastModem = ModemBits();
    FLastCounts = ReadCounts();
    FLineErrors = 0;
    FTxPending = false;
}

// Does nothing on a closed port, so the destructor and a failed Open may call it freely. The
// terminal settings found by Open are put back while the descriptor is still usable.
void RealSerialPort::Close()
{
    if (FFd < 0)
        return;
    if (FSaved)
        ::tcsetattr(FFd, TCSANOW, FSaved.get());
    ::ioctl(FFd, TIOCNXCL);
    ::close(FFd);
    ::close(FWakeFd);
    ::close(FRxFd);
    FFd = -1;
    FWakeFd = -1;
    FRxFd = -1;
    FSaved.reset();
    std::lock_guard g(FRxLock);
    FRxQueue.clear();
}

// Checks the values before anything changes. On a closed port the settings are just stored for the
// next Open; on an open one a failed Apply puts the old ones back, so FSettings keeps describing
// the line.
void RealSerialPort::SetSettings(const SerialSettings& s)
{
    speed_t code;
    if (!SpeedCode(s.BaudRate, code))
        throw ESerialError(QStringLiteral("Unsupported baud rate %1").arg(s.BaudRate), EINVAL);
    if (s.DataBits < 5 || s.DataBits > 8)
        throw ESerialError(QStringLiteral("Unsupported number of data bits %1").arg(s.DataBits), EINVAL);
    const SerialSettings old = FSettings;
    FSettings = s;
    if (FFd >= 0) {
        try {
            Apply();
        } catch (...) {
            FSettings = old;
            throw;
        }
    }
    // Stored as 0 to 255: a char of 0xFF becomes 255, not -1. TakeArrivals casts it back to char
    // for the search.
    FEventChar = int(static_cast<unsigned char>(s.EventChar));
}

void RealSerialPort::Apply()
{
    termios t{};
    if (::tcgetattr(FFd, &t) != 0)
        RaiseErrno<ESerialError>(QStringLiteral("Cannot read the settings of %1").arg(FDevice), errno);
    const termios before = t;
    // Both flow settings are noted before cfmakeraw, which clears IXON; FlowControl::Unchanged
    // could not restore it afterwards.
    const tcflag_t oldFlow = t.c_cflag & CRTSCTS;
    const tcflag_t oldSoft = t.c_iflag & (IXON | IXOFF | IXANY);
    ::cfmakeraw(&t);
    // CLOCAL makes the driver ignore the carrier line, so a missing carrier does not hang up the
    // port; CREAD switches the receiver on.
    t.c_cflag |= CLOCAL | CREAD;

    speed_t code = B9600;
    SpeedCode(FSettings.BaudRate, code);
    ::cfsetispeed(&t, code);
    ::cfsetospeed(&t, code);

    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // SetSettings lets 5 to 8 through, which gives index 0 to 3; 8 data bits pick sizes[3], CS8.
    t.c_cflag = (t.c_cflag & ~CSIZE) | sizes[FSettings.DataBits - 5];

    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (FSettings.Parity) {
    case Parity::None: break;
    case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
    case Parity::Even: t.c_cflag |= PARENB; break;
    // CMSPAR fixes the parity bit instead of computing it: with PARODD it is always 1 (mark),
    // without PARODD always 0 (space).
    case Parity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
    }
    t.c_iflag &= ~INPCK;
    if (FSettings.ParityCheck && FSettings.Parity != Parity::None)
        t.c_iflag |= INPCK;

    // termios knows one and two stop bits; the UART sends 1.5 for "two" at
    // five data bits.
    if (FSettings.StopBits == StopBits::One)
        t.c_cflag &= ~CSTOPB;
    else
        t.c_cflag |= CSTOPB;

    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    switch (FSettings.Flow) {
    case FlowControl::None:
    case FlowControl::DtrDsr: // no termios flag: Write holds back while DSR is low
        break;
    case FlowControl::RtsCts: t.c_cflag |= CRTSCTS; break;
    case FlowControl::XonXoff: t.c_iflag |= IXON | IXOFF; break;
    // Puts back the flags cleared just above, so the flow control found on the terminal stays in
    // force.
    case FlowControl::Unchanged:
        t.c_cflag |= oldFlow;
        t.c_iflag |= oldSoft;
        break;
    }
    t.c_cc[VSTART] = cc_t(FSettings.XonChar);
    t.c_cc[VSTOP] = cc_t(FSettings.XoffChar);
    // With both at zero a read returns at once with whatever is there, and waiting is left to
    // poll. A read of 0 bytes can therefore simply mean that nothing has come, which is why Read
    // asks TerminalHungUp separately.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(FFd, TCSANOW, &t) != 0)
        RaiseErrno<ESerialError>(QStringLiteral("Cannot apply the settings of %1").arg(FDevice), errno);
    // A driver takes what it can and drops the rest without a word; framing it
    // dropped would garble every byte, so that is refused here.
    termios now{};
    const tcflag_t framing = CSIZE | PARENB | PARODD | CMSPAR;
    // tcsetattr reports success when it could make even one of the changes, so the result is read
    // back. Asked for CS5 on a driver that keeps CS8, the masked flags differ, and the previous
    // settings return before the error is raised.
    if (::tcgetattr(FFd, &now) == 0 && (now.c_cflag & framing) != (t.c_cflag & framing)) {
        ::tcsetattr(FFd, TCSANOW, &before);
        throw ESerialError(QStringLiteral("%1 does not support %2 data bits with this parity")
                               .arg(FDevice)
                               .arg(FSettings.DataBits),
                           EINVAL);
    }
}

// The text in what serves two messages: "set DTR" gives "unable to set DTR" on a closed port and
// "Cannot set DTR on ..." when the ioctl fails. TIOCMBIS and TIOCMBIC change just the given bit
// and leave the other lines alone.
void RealSerialPort::SetModemBit(int bit, bool on, const char* what)
{
    RequireOpen(what);
    if (::ioctl(FFd, on ? TIOCMBIS : TIOCMBIC, &bit) != 0)
        RaiseErrno<ESerialError>(QStringLiteral("Cannot %1 on %2").arg(QLatin1String(what), FDevice), errno);
}

void RealSerialPort::SetDTR(bool on)
{
    SetModemBit(TIOCM_DTR, on, "set DTR");
}

void RealSerialPort::SetRTS(bool on)
{
    SetModemBit(TIOCM_RTS, on, "set RTS");
}

void RealSerialPort::SetBreak(bool on)
{
    RequireOpen("set break");
    if (::ioctl(FFd, on ? TIOCSBRK : TIOCCBRK) != 0)
        RaiseErrno<ESerialError>(QStringLiteral("Cannot set break on %1").arg(FDevice), errno);
}

void RealSerialPort::SetXon(bool on)
{
    RequireOpen("resume or suspend output");
    if (::tcflow(FFd, on ? TCOON : TCOOFF) != 0)
        RaiseErrno<ESerialError>(QStringLiteral("Cannot change output flow on %1").arg(FDevice), errno);
}

// Returns -1 both for a closed port and for a device without modem lines. Callers take that as
// "not known", not as "all lines low".
int RealSerialPort::ModemBits()
{
    int bits = 0;
    if (FFd < 0 || ::ioctl(FFd, TIOCMGET, &bits) != 0)
        return -1;
    return bits;
}

ModemLines RealSerialPort::Lines()
{
    const int bits = ModemBits();
    if (bits < 0)
        return ModemLines{};
    return ModemLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_RNG) != 0,
                      (bits & TIOCM_CAR) != 0};
}

// The queue and the terminal are emptied under one lock; otherwise WaitEvent could move old bytes
// from the terminal into the queue just after it was cleared.
void RealSerialPort::Purge(bool input, bool output)
{
    if (FFd < 0 || (!input && !output))
        return;
    bool wasFull = false;
    {
        std::lock_guard g(FRxLock);
        if (input) {
            wasFull = FRxQueue.size() >= Rx_Queue_Limit;
            FRxQueue.clear();
        }
        ::tcflush(FFd, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH);
    }
    // Discarded output has not been sent, so no TxEmpty event may follow from it.
    if (output)
        FTxPending = false;
    // At the limit WaitEvent stops watching the terminal for input; the kick makes it notice the
    // new room.
    if (wasFull)
        Kick();
}

// Counts under the lock so that a byte WaitEvent is just moving is neither missed nor counted
// twice: 100 queued and 20 still in the terminal give 120.
int RealSerialPort::InQueCount()
{
    if (FFd < 0)
        return -1;
    std::lock_guard g(FRxLock);
    int n = 0;
    if (::ioctl(FFd, TIOCINQ, &n) != 0)
        return -1;
    return int(FRxQueue.size()) + n;
}

int RealSerialPort::OutQueCount()
{
    int n = 0;
    if (FFd < 0 || ::ioctl(FFd, TIOCOUTQ, &n) != 0)
        return -1;
    return n;
}

// Returns as soon as there is at least one byte, without waiting for maxBytes, and returns an
// empty array when the time runs out. A timeout of zero or less means a single look.
QByteArray RealSerialPort::Read(int maxBytes, int timeoutMs)
{
    RequireOpen("read");
    if (maxBytes <= 0)
        return QByteArray();
    const qint64 start = NowMs();
    for (;;) {
        // Cleared before looking, so bytes WaitEvent queues after the look
        // still end the wait below.
        ClearSignal(FRxFd);
        QByteArray got;
        bool wasFull = false;
        int err = 0;
        {
            std::lock_guard g(FRxLock);
            wasFull = FRxQueue.size() >= Rx_Queue_Limit;
            // Queued bytes are older than those in the terminal, so they go first. With maxBytes
            // 10 and 4 queued, the read below asks for 6 more; if it gets 2, the buffer is cut
            // back to 6, and if it fails, to 4.
            got = FRxQueue.left(maxBytes);
            FRxQueue.remove(0, got.size());
            if (got.size() < maxBytes) {
                const qsizetype have = got.size();
                got.resize(maxBytes);
                const ssize_t n = ::read(FFd, got.data() + have, size_t(maxBytes - have));
                got.truncate(have + qMax<ssize_t>(n, 0));
                if (n < 0 && errno != EAGAIN && errno != EINTR)
                    err = errno;
            }
        }
        if (wasFull && !got.isEmpty())
            Kick();
        // Bytes already taken are handed over even when the read after them failed, since raising
        // here would lose them.
        if (!got.isEmpty())
            return got;
        if (err)
            RaiseErrno<ESerialError>(QStringLiteral("Read error on %1").arg(FDevice), err);
        // A hung-up terminal answers reads with end of file; every other call
        // on it fails with EIO, and so does this one.
        if (TerminalHungUp())
            RaiseErrno<ESerialError>(QStringLiteral("Read error on %1: the line is hung up").arg(FDevice), EIO);
        // Counted from the start of the call, so a wake-up that brings no bytes does not lengthen
        // the wait.
        const qint64 left = timeoutMs - (NowMs() - start);
        if (left <= 0)
            return QByteArray();
        // New bytes may show up in the terminal or, when WaitEvent was quicker, in the queue;
        // either one ends the wait.
        pollfd p[2] = {{FFd, POLLIN, 0}, {FRxFd, POLLIN, 0}};
        if (::poll(p, 2, int(left)) < 0 && errno != EINTR)
            RaiseErrno<ESerialError>(QStringLiteral("Read error on %1").arg(FDevice), errno);
    }
}

// Asks for no events, because poll reports hang-up and error states unasked; the zero timeout
// makes it a plain look.
bool RealSerialPort::TerminalHungUp() const
{
    pollfd p{FFd, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// Returns how many bytes the terminal has accepted, which can be fewer than given when the time
// runs out. Accepted bytes may still be waiting to go out; TxEmpty from WaitEvent tells when they
// are gone.
int RealSerialPort::Write(const QByteArray& data, int timeoutMs)
{
    RequireOpen("write");
    const qint64 start = NowMs();
    qsizetype done = 0;
    while (done < data.size()) {
        // Taken before the attempt and tested after it, so a timeout of zero still tries one
        // write, unless DSR holds it back.
        const qint64 left = timeoutMs - (NowMs() - start);
        if (FSettings.Flow == FlowControl::DtrDsr) {
            // The other side holds us back by dropping DSR.
            const int bits = ModemBits();
            // A device without modem lines gives -1 and is not held back, or it could never send.
            if (bits >= 0 && !(bits & TIOCM_DSR)) {
                if (left <= 0)
                    break;
                ::poll(nullptr, 0, int(qMin<qint64>(left, 10)));
                continue;
            }
        }
        const ssize_t n = ::write(FFd, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            // A wait that looks for the end of transmission starts looking.
            if (!FTxPending.exchange(true))
                Kick();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            RaiseErrno<ESerialError>(QStringLiteral("Write error on %1").arg(FDevice), errno);
        if (left <= 0)
            break;
        pollfd p{FFd, POLLOUT, 0};
        if (::poll(&p, 1, int(left)) < 0 && errno != EINTR)
            RaiseErrno<ESerialError>(QStringLiteral("Write error on %1").arg(FDevice), errno);
    }
    return int(done);
}

// A driver without these counters leaves Valid false, and CountEvents then reports nothing.
RealSerialPort::Counts RealSerialPort::ReadCounts()
{
    Counts c;
    serial_icounter_struct ic{};
    if (FFd >= 0 && ::ioctl(FFd, TIOCGICOUNT, &ic) == 0) {
        c.Valid = true;
        c.Brk = ic.brk;
        c.Frame = ic.frame;
        c.Overrun = ic.overrun;
        c.Parity = ic.parity;
        c.BufOverrun = ic.buf_overrun;
    }
    return c;
}

// Break and line-error events from the driver's counters since the last look.
uint32_t RealSerialPort::CountEvents(const Counts& now)
{
    uint32_t ev = 0;
    if (!now.Valid || !FLastCounts.Valid)
        return 0;
    uint32_t errs = 0;
    // The counters are compared for being different, not larger, so one that wraps round still
    // counts as a change. A jump from 3 to 5 is one event, not two.
    if (now.Brk != FLastCounts.Brk) {
        ev |= SerialEvent::Break;
        errs |= LineError::Break;
    }
    if (now.Frame != FLastCounts.Frame)
        errs |= LineError::Frame;
    if (now.Overrun != FLastCounts.Overrun)
        errs |= LineError::Overrun;
    if (now.Parity != FLastCounts.Parity)
        errs |= LineError::RxParity;
    if (now.BufOverrun != FLastCounts.BufOverrun)
        errs |= LineError::RxOver;
    // A break on its own is reported as Break; Error needs at least one other kind.
    if (errs & ~LineError::Break)
        ev |= SerialEvent::Error;
    // Collected whatever the caller's mask was, until TakeLineErrors fetches them.
    FLineErrors |= errs;
    return ev;
}

// Moves what the terminal holds into the queue and returns the matching receive events, or 0 when
// nothing came.
uint32_t RealSerialPort::TakeArrivals()
{
    std::lock_guard g(FRxLock);
    const qsizetype before = FRxQueue.size();
    while (FRxQueue.size() < Rx_Queue_Limit) {
        char buf[1024];
        // The read is cut to the room left, so the queue cannot pass its limit: at 65000 bytes it
        // asks for 536, not 1024.
        const ssize_t n = ::read(FFd, buf, size_t(qMin<qsizetype>(sizeof buf, Rx_Queue_Limit - FRxQueue.size())));
        if (n > 0) {
            FRxQueue.append(buf, n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            FHungUp = true; // Read reports it
        break;
    }
    if (FRxQueue.size() == before)
        return 0;
    // Sent after the bytes are in the queue. Read clears this signal before it looks, so it either
    // sees the bytes or is woken for them.
    Signal(FRxFd);
    uint32_t ev = SerialEvent::RxChar;
    // Searches from the first new byte; an event character still unread from an earlier arrival
    // would otherwise be reported again.
    if (FRxQueue.indexOf(char(FEventChar.load()), before) >= 0)
        ev |= SerialEvent::RxFlag;
    return ev;
}

// Wakes WaitEvent without setting FCancel, so it goes round its loop and works out afresh what to
// watch instead of returning.
void RealSerialPort::Kick()
{
    if (FWakeFd >= 0)
        Signal(FWakeFd);
}

// Returns the events of mask that occurred, or 0 on timeout or cancel; a negative timeout waits
// without limit. Each round decides what to watch, sleeps in poll, then compares lines and
// counters with the last look. That comparison moves on for unwanted events too, so a CTS change
// seen while only DSR is asked for is not reported by a later call.
uint32_t RealSerialPort::WaitEvent(uint32_t mask, int timeoutMs)
{
    RequireOpen("wait for events");
    const qint64 start = NowMs();
    const bool receive = (mask & (SerialEvent::RxChar | SerialEvent::RxFlag)) != 0;
    for (;;) {
        // One copy per round keeps the choice of what to watch consistent. Once set, the flag
        // stays until the next Open.
        const bool hungUp = FHungUp;
        bool room;
        {
            std::lock_guard g(FRxLock);
            room = FRxQueue.size() < Rx_Queue_Limit;
        }
        // Arrivals wake the wait: every byte is taken from the terminal as it
        // comes, so the terminal is readable only when new bytes are there.
        const bool watchRx = receive && room && !hungUp;
        // Modem lines, counters and the draining of the transmit queue have
        // no file event; while one of them is watched it is looked at every
        // few milliseconds. With none, the wait sleeps until woken.
        const bool lines = (mask & (SerialEvent::Cts | SerialEvent::Dsr | SerialEvent::Rlsd | SerialEvent::Ring)) &&
                           FLastModem >= 0;
        const bool counters = (mask & (SerialEvent::Break | SerialEvent::Error)) && FLastCounts.Valid;
        const bool draining = (mask & SerialEvent::TxEmpty) && FTxPending;
        const bool polled = !hungUp && (lines || counters || draining);
        // For poll, -1 means no limit. While something has to be looked at regularly the sleep is
        // capped at 10 ms, so a timeout of 25 is slept in steps of about 10, 10 and 5.
        qint64 left = timeoutMs < 0 ? -1 : qMax<qint64>(0, timeoutMs - (NowMs() - start));
        if (polled)
            left = left < 0 ? 10 : qMin<qint64>(left, 10);
        // A hung-up terminal is always "ready": only the wake-up is waited for.
        pollfd p[2] = {{FWakeFd, POLLIN, 0}, {hungUp ? -1 : FFd, short(watchRx ? POLLIN : 0), 0}};
        // poll skips an entry with a negative descriptor, and it reports a hang-up even when no
        // events were asked for, so a lost line is noticed without a receive mask.
        const int pr = ::poll(p, 2, int(left));
        if (pr < 0 && errno != EINTR)
            RaiseErrno<ESerialError>(QStringLiteral("Cannot wait for events on %1").arg(FDevice), errno);
        if (pr > 0 && (p[0].revents & POLLIN)) {
            // Cleared before FCancel is read. CancelWait sets the flag first and signals second,
            // so a cancel arriving in between leaves the descriptor readable and the next poll
            // returns at once.
            ClearSignal(FWakeFd);
            if (FCancel.exchange(false))
                return 0;
        }
        uint32_t ev = 0;
        if (pr > 0 && (p[1].revents & (POLLHUP | POLLERR | POLLNVAL)))
            FHungUp = true;
        else if (pr > 0 && (p[1].revents & POLLIN))
            ev |= TakeArrivals();

        if (!FHungUp) {
            const int modem = ModemBits();
            if (modem >= 0 && FLastModem >= 0) {
                // The exclusive or leaves the bits that differ: CTS on before and off now sets
                // TIOCM_CTS here, and so does the opposite change.
                const int changed = modem ^ FLastModem;
                if (changed & TIOCM_CTS)
                    ev |= SerialEvent::Cts;
                if (changed & TIOCM_DSR)
                    ev |= SerialEvent::Dsr;
                if (changed & TIOCM_CAR)
                    ev |= SerialEvent::Rlsd;
                // Ring is reported when the ring indicator goes off, the end of a ring.
                if ((changed & TIOCM_RNG) && !(modem & TIOCM_RNG))
                    ev |= SerialEvent::Ring;
            }
            FLastModem = modem;
            const Counts now = ReadCounts();
            ev |= CountEvents(now);
            FLastCounts = now;
            // FTxPending is cleared with the report, so TxEmpty comes once after a run of writes
            // and not on an idle port. A failed count is -1 and does not pass for empty.
            if ((mask & SerialEvent::TxEmpty) && FTxPending && OutQueCount() == 0) {
                FTxPending = false;
                ev |= SerialEvent::TxEmpty;
            }
        }
        if (ev & mask)
            return ev & mask;
        // Tested after the events, so a timeout of zero still makes one full look.
        if (timeoutMs >= 0 && NowMs() - start >= timeoutMs)
            return 0;
    }
}

// With no wait running, the flag and the signal stay set and end the next WaitEvent at once. A
// closed port ignores the call.
void RealSerialPort::CancelWait()
{
    if (FWakeFd >= 0) {
        FCancel = true;
        Signal(FWakeFd);
    }
}

// Reads the counters first, so errors no wait has looked at yet are included, then hands out the
// collected set and empties it in one step.
uint32_t RealSerialPort::TakeLineErrors()
{
    if (FFd >= 0) {
        const Counts now = ReadCounts();
        CountEvents(now);
        FLastCounts = now;
    }
    return FLineErrors.exchange(0);
}

// ---- fake port ---------------------------------------------------------------

void FakeSerialPort::Open(const QString& device)
{
    std::lock_guard g(FLock);
    // Tested first, so a scripted failure is raised even when the port is already open.
    if (!FailOpenWith.isEmpty())
        throw ESerialError(FailOpenWith, FailOpenCode);
    if (FOpen)
        throw ESerialError(QStringLiteral("Serial port %1 is already open").arg(FDevice));
    FOpen = true;
    FDevice = device;
    FDtr = FRts = true;
    FCancel = false;
}

// The buffers stay as they are, so what was written can still be examined after closing.
void FakeSerialPort::Close()
{
    std::lock_guard g(FLock);
    FOpen = false;
}

bool FakeSerialPort::IsOpen() const
{
    std::lock_guard g(FLock);
    return FOpen;
}

QString FakeSerialPort::DeviceName() const
{
    std::lock_guard g(FLock);
    return FDevice;
}

void FakeSerialPort::SetSettings(const SerialSettings& s)
{
    if (!StandardBaudRates().contains(s.BaudRate))
        throw ESerialError(QStringLiteral("Unsupported baud rate %1").arg(s.BaudRate), EINVAL);
    if (s.DataBits < 5 || s.DataBits > 8)
        throw ESerialError(QStringLiteral("Unsupported number of data bits %1").arg(s.DataBits), EINVAL);
    std::lock_guard g(FLock);
    FSettings = s;
}

SerialSettings FakeSerialPort::Settings() const
{
    std::lock_guard g(FLock);
    return FSettings;
}

// The argument must be a string literal, as it is joined to the text before it. The macro brings
// its own semicolon and reads FOpen, so it belongs after the lock is taken.
#define KAL_FAKE_REQUIRE_OPEN(what)                                                                \
    if (!FOpen)                                                                                    \
        throw ESerialError(QStringLiteral("Serial port not open, unable to " what));

void FakeSerialPort::SetDTR(bool on)
{
    std::lock_guard g(FLock);
    KAL_FAKE_REQUIRE_OPEN("set DTR")
    FDtr = on;
}

void FakeSerialPort::SetRTS(bool on)
{
    std::lock_guard g(FLock);
    KAL_FAKE_REQUIRE_OPEN("set RTS")
    FRts = on;
}

void FakeSerialPort::SetBreak(bool on)
{
    std::lock_guard g(FLock);
    KAL_FAKE_REQUIRE_OPEN("set break")
    FBreak = on;
}

void FakeSerialPort::SetXon(bool)
{
    std::lock_guard g(FLock);
    KAL_FAKE_REQUIRE_OPEN("resume or suspend output")
}

ModemLines FakeSerialPort::Lines()
{
    std::lock_guard g(FLock);
    return FOpen ? FLines : ModemLines{};
}

void FakeSerialPort::Purge(bool input, bool output)
{
    std::lock_guard g(FLock);
    if (input)
        FIn.clear();
    if (output)
        FOut.clear();
}

int FakeSerialPort::InQueCount()
{
    std::lock_guard g(FLock);
    return FOpen ? int(FIn.size()) : -1;
}

// Written bytes count as sent at once, so an open port has nothing waiting.
int FakeSerialPort::OutQueCount()
{
    std::lock_guard g(FLock);
    return FOpen ? 0 : -1;
}

// Looks once per millisecond and gives up the lock while sleeping, so another thread can call
// Feed. Closing the port during the wait raises the error on the next look.
QByteArray FakeSerialPort::Read(int maxBytes, int timeoutMs)
{
    const qint64 start = NowMs();
    for (;;) {
        {
            std::lock_guard g(FLock);
            KAL_FAKE_REQUIRE_OPEN("read")
            if (!FIn.isEmpty()) {
                const QByteArray out = FIn.left(maxBytes);
                FIn.remove(0, out.size());
                return out;
            }
        }
        if (NowMs() - start >= timeoutMs)
            return QByteArray();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int FakeSerialPort::Write(const QByteArray& data, int)
{
    std::lock_guard g(FLock);
    KAL_FAKE_REQUIRE_OPEN("write")
    FOut += data;
    return int(data.size());
}

// A cancel wins over pending events, which then remain for the next call. Events outside mask
// remain as well: with RxChar and Cts pending, a wait for Cts returns Cts and keeps RxChar.
uint32_t FakeSerialPort::WaitEvent(uint32_t mask, int timeoutMs)
{
    const qint64 start = NowMs();
    for (;;) {
        {
            std::lock_guard g(FLock);
            KAL_FAKE_REQUIRE_OPEN("wait for events")
            if (FCancel) {
                FCancel = false;
                return 0;
            }
            const uint32_t hit = FPending & mask;
            if (hit) {
                FPending &= ~hit;
                return hit;
            }
        }
        if (timeoutMs >= 0 && NowMs() - start >= timeoutMs)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void FakeSerialPort::CancelWait()
{
    std::lock_guard g(FLock);
    FCancel = true;
}

uint32_t FakeSerialPort::TakeLineErrors()
{
    std::lock_guard g(FLock);
    return std::exchange(FErrors, 0u);
}

// The bytes and their events are set under one lock, so a wait that returns RxChar finds the bytes
// already there.
void FakeSerialPort::Feed(const QByteArray& bytes)
{
    std::lock_guard g(FLock);
    FIn += bytes;
    FPending |= SerialEvent::RxChar;
    if (bytes.contains(FSettings.EventChar))
        FPending |= SerialEvent::RxFlag;
}

// Events are merged as bits; raising the same one twice before a wait collects it gives one
// report.
void FakeSerialPort::Raise(uint32_t events, uint32_t lineErrors)
{
    std::lock_guard g(FLock);
    FPending |= events;
    FErrors |= lineErrors;
}

// Changes just what Lines returns; a wait for a line change also needs a call to Raise.
void FakeSerialPort::SetLines(const ModemLines& l)
{
    std::lock_guard g(FLock);
    FLines = l;
}

QByteArray FakeSerialPort::Written() const
{
    std::lock_guard g(FLock);
    return FOut;
}

bool FakeSerialPort::Dtr() const
{
    std::lock_guard g(FLock);
    return FDtr;
}

bool FakeSerialPort::Rts() const
{
    std::lock_guard g(FLock);
    return FRts;
}

bool FakeSerialPort::BreakOn() const
{
    std::lock_guard g(FLock);
    return FBreak;
}

// ---- port list -------------------------------------------------------------

void SortNaturally(QStringList& names)
{
    // Splits a name into its text before the trailing number and the number.
    const auto key = [](const QString& s) {
        qsizetype i = s.size();
        while (i > 0 && s[i - 1].isDigit())
            --i;
        const QString digits = s.mid(i);
        qsizetype z = 0;
        // Drops leading zeros but keeps the last digit: "ttyS007" gives "ttyS" and "7", "ttyS0"
        // keeps its "0", and a name without a number gets an empty second part.
        while (z + 1 < digits.size() && digits[z] == u'0')
            ++z;
        return std::make_pair(s.left(i), digits.mid(z));
    };
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        const auto ka = key(a);
        const auto kb = key(b);
        if (ka.first != kb.first)
            return ka.first < kb.first;
        // Without leading zeros the longer number is the larger one, and equal lengths compare as
        // text. So ttyUSB9 comes before ttyUSB10, and no length of digits can overflow an integer.
        if (ka.second.size() != kb.second.size())
            return ka.second.size() < kb.second.size();
        if (ka.second != kb.second)
            return ka.second < kb.second;
        // Reached when the numbers are equal but written differently; "ttyS01" then comes before
        // "ttyS1".
        return a < b;
    });
}

namespace {

// Whether the node is a serial port with hardware behind it.
bool IsPresentPort(const QString& path, bool isTtyS)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st{};
    // Tested before opening, so that a plain file or a pipe with a matching name is not opened at
    // all.
    if (::stat(p.constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const int fd = ::open(p.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY || errno == EACCES; // there, but in use or not ours
    bool present = ::isatty(fd) != 0;
    if (present && isTtyS) {
        // The kernel makes ttyS nodes for UARTs that are not fitted.
        serial_struct ss{};
        // The port is dropped just when the driver says that no UART is there; if the query itself
        // fails, it stays in the list.
        if (::ioctl(fd, TIOCGSERIAL, &ss) == 0 && ss.type == PORT_UNKNOWN)
            present = false;
    }
    ::close(fd);
    return present;
}

} // namespace

QStringList RealSerialPorts::List()
{
    static const QRegularExpression pattern(QStringLiteral("^tty(S|USB|ACM)[0-9]+$"));
    QStringList out;
    // QDir::System is needed because device nodes do not count as ordinary files for QDir.
    const QStringList entries = QDir(FDevDir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        const auto m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        const QString path = FDevDir + u'/' + name;
        if (IsPresentPort(path, m.captured(1) == u"S"))
            out.append(path);
    }
    SortNaturally(out);
    return out;
}

// The caller owns the port. Created keeps a bare pointer for access from outside, valid for as
// long as the caller keeps the port alive.
std::unique_ptr<ISerialPort> FakeSerialPorts::Create()
{
    auto p = std::make_unique<FakeSerialPort>();
    Created.append(p.get());
    return p;
}

namespace {
// Created on first use, so other static objects may ask for the service during start-up whatever
// their order.
ServiceSlot<ISerialPorts, RealSerialPorts>& Slot()
{
    static ServiceSlot<ISerialPorts, RealSerialPorts> s;
    return s;
}
} // namespace

ISerialPorts& SerialPorts()
{
    return Slot().Get();
}

void SetSerialPorts(std::unique_ptr<ISerialPorts> p)
{
    Slot().Set(std::move(p));
}

} // namespace Sys
