#include "platform/sys/SerialPort.h"

#include "support/BoundedThread.h"
#include "support/PtyPair.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace Sys;

namespace {

// The port under test opens the terminal side, the test plays the device on
// the controlling side.
using Pty = KalTest::PtyPair;

class SerialPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(P.SlavePath.isEmpty()) << "no pseudo-terminal available";
        Port.Open(P.SlavePath);
    }
    // A wait with no time-out goes on until CancelWait releases it with no event.
    void ExpectCancelReleasesAnUnboundedWait()
    {
        std::atomic<uint32_t> result{0xFFFF};
        KalTest::BoundedThread waiter([&] { result = Port.WaitEvent(SerialEvent::All, -1); });
        usleep(50000);
        EXPECT_EQ(result.load(), 0xFFFFu); // still waiting
        Port.CancelWait();
        waiter.Join(5000, "the wait CancelWait should have released");
        EXPECT_EQ(result.load(), 0u);
    }
    Pty P;
    RealSerialPort Port;
};

} // namespace

TEST_F(SerialPty, BytesTravelBothWays)
{
    ASSERT_TRUE(Port.IsOpen());
    // Raw mode: no echo, no line editing, CR and LF and 0x03 pass untouched.
    const QByteArray frame("\x68\x03\x03\x68\x53\xFE\x0D\x0A\x03\x16", 10);
    EXPECT_EQ(Port.Write(frame, 1000), frame.size());
    EXPECT_EQ(P.ReadMaster(frame.size()), frame);

    P.WriteMaster(frame);
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < frame.size() && t.elapsed() < 1000)
        got += Port.Read(64, 200);
    EXPECT_EQ(got, frame);
    // Nothing was echoed back to the device side.
    EXPECT_TRUE(P.ReadMaster(1, 100).isEmpty());
}

TEST_F(SerialPty, ReadWaitsAtMostItsTimeOut)
{
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(Port.Read(16, 0).isEmpty());
    EXPECT_LT(t.elapsed(), 50);
    t.restart();
    EXPECT_TRUE(Port.Read(16, 150).isEmpty());
    EXPECT_GE(t.elapsed(), 140);
    EXPECT_LT(t.elapsed(), 1500);
}

TEST_F(SerialPty, ReceivedCharactersWakeTheEventWaitAndFillTheQueue)
{
    EXPECT_EQ(Port.WaitEvent(SerialEvent::All, 100), 0u);
    P.WriteMaster("abc");
    EXPECT_EQ(Port.WaitEvent(SerialEvent::RxChar, 1000), SerialEvent::RxChar);
    EXPECT_EQ(Port.InQueCount(), 3);
    Port.Purge(true, false);
    EXPECT_EQ(Port.InQueCount(), 0);
    EXPECT_TRUE(Port.Read(16, 0).isEmpty());
}

// A received-character event stands for an arrival: bytes left unread raise
// no further event, the next bytes do, and the queue keeps them all in order.
TEST_F(SerialPty, UnreadBytesRaiseNoEventUntilMoreArrive)
{
    P.WriteMaster("abcd");
    EXPECT_EQ(Port.WaitEvent(SerialEvent::All, 2000), SerialEvent::RxChar);
    EXPECT_EQ(Port.InQueCount(), 4);
    EXPECT_EQ(Port.WaitEvent(SerialEvent::All, 200), 0u);
    EXPECT_EQ(Port.InQueCount(), 4);
    P.WriteMaster("ef");
    EXPECT_EQ(Port.WaitEvent(SerialEvent::All, 2000), SerialEvent::RxChar);
    EXPECT_EQ(Port.InQueCount(), 6);
    EXPECT_EQ(Port.Read(4, 0), QByteArray("abcd"));
    EXPECT_EQ(Port.InQueCount(), 2);
    EXPECT_EQ(Port.WaitEvent(SerialEvent::All, 100), 0u);
    EXPECT_EQ(Port.Read(16, 0), QByteArray("ef"));
    // Purged bytes are gone from the count and from the reads.
    P.WriteMaster("gh");
    EXPECT_EQ(Port.WaitEvent(SerialEvent::RxChar, 2000), SerialEvent::RxChar);
    Port.Purge(true, false);
    EXPECT_EQ(Port.InQueCount(), 0);
    EXPECT_TRUE(Port.Read(16, 0).isEmpty());
}

// A reader that does not read: the waits keep at most a bounded amount taken
// from the terminal, leave the rest with it (the sender is held back), do not
// report that rest as arriving, and reads still get every byte in order.
TEST_F(SerialPty, BytesBeyondWhatTheWaitKeepsAreHeldBackAndNotLost)
{
    QByteArray sent(80000, Qt::Uninitialized);
    for (int i = 0; i < sent.size(); ++i)
        sent[i] = char(i % 251);
    // The writer gives up after a while when the port stops taking bytes,
    // so a port that loses or stops reading fails the test instead of
    // holding it.
    std::atomic<qsizetype> written{-1};
    std::thread writer([&] { written = P.WriteMasterWithin(sent, 25000); });
    QElapsedTimer t;
    t.start();
    // Events stop once the queue kept by the waits is full.
    while (Port.WaitEvent(SerialEvent::All, 300) != 0 || Port.InQueCount() < 65536) {
        if (t.elapsed() > 20000) {
            ADD_FAILURE() << "queued " << Port.InQueCount();
            break;
        }
    }
    EXPECT_LT(Port.InQueCount(), sent.size());
    EXPECT_EQ(Port.WaitEvent(SerialEvent::All, 200), 0u);
    QByteArray got;
    while (got.size() < sent.size() && t.elapsed() < 20000)
        got += Port.Read(4096, 200);
    writer.join();
    EXPECT_EQ(written.load(), sent.size());
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
}

// The terminal has no event character of its own: the port finds it among
// the bytes it receives.
TEST_F(SerialPty, TheEventCharacterAmongReceivedBytesRaisesRxFlag)
{
    SerialSettings s;
    s.BaudRate = 115200;
    s.EventChar = 0x16;
    Port.SetSettings(s);
    const uint32_t both = SerialEvent::RxChar | SerialEvent::RxFlag;
    struct Case {
        const char* name;
        QByteArray bytes;
        uint32_t mask;
        uint32_t expected;
    } cases[] = {
        {"frame ending in it", QByteArray("\x10\x5B\xFE\x59\x16", 5), SerialEvent::All, both},
        {"no event character", QByteArray("\x10\x40\xFE\x3E", 4), SerialEvent::All, SerialEvent::RxChar},
        {"only RxFlag watched", QByteArray("\x68\x16\x00", 3), SerialEvent::RxFlag, SerialEvent::RxFlag},
        {"only RxChar watched", QByteArray("\x16", 1), SerialEvent::RxChar, SerialEvent::RxChar},
    };
    for (const Case& c : cases) {
        P.WriteMaster(c.bytes);
        EXPECT_EQ(Port.WaitEvent(c.mask, 2000), c.expected) << c.name;
        // The bytes themselves are all still there to be read.
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < c.bytes.size() && t.elapsed() < 2000)
            got += Port.Read(64, 100);
        EXPECT_EQ(got, c.bytes) << c.name;
    }
    // A byte 0 is the event character when none was set.
    s.EventChar = 0;
    Port.SetSettings(s);
    P.WriteMaster(QByteArray("\x01\x00", 2));
    EXPECT_EQ(Port.WaitEvent(SerialEvent::All, 2000), both);
}

// The other side hangs up (a pseudo-terminal's controlling side closes; a
// pulled USB adapter ends the same way): a wait then idles until it is
// cancelled, and reads raise with the system's error like writes do.
TEST_F(SerialPty, AHungUpLineWaitsWithoutSpinningAndRefusesReads)
{
    P.HangUp();
    const double cpu0 = KalTest::ProcessCpuSeconds();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(Port.WaitEvent(SerialEvent::All, 1500), 0u);
    const double cpu = KalTest::ProcessCpuSeconds() - cpu0;
    EXPECT_LT(cpu, 0.2 * double(t.elapsed()) / 1000.0) << "processor seconds " << cpu << " in " << t.elapsed() << " ms";

    ExpectCancelReleasesAnUnboundedWait();

    for (int timeout : {0, 100}) {
        try {
            Port.Read(16, timeout);
            ADD_FAILURE() << "no exception, time-out " << timeout;
        } catch (const ESerialError& e) {
            EXPECT_EQ(e.ErrorCode(), EIO) << e.what();
        }
    }
    try {
        Port.Write("x", 100);
        ADD_FAILURE() << "no exception";
    } catch (const ESerialError& e) {
        EXPECT_EQ(e.ErrorCode(), EIO) << e.what();
    }
}

TEST_F(SerialPty, TransmitEmptyIsReportedOncePerWrite)
{
    // Nothing written yet: no transmit-empty event.
    EXPECT_EQ(Port.WaitEvent(SerialEvent::TxEmpty, 50), 0u);
    // A pseudo-terminal passes written bytes on at once, so the queue drains
    // as soon as the write is done.
    ASSERT_EQ(Port.Write("hello", 500), 5);
    EXPECT_EQ(Port.WaitEvent(SerialEvent::TxEmpty | SerialEvent::RxChar, 1000), SerialEvent::TxEmpty);
    EXPECT_EQ(Port.OutQueCount(), 0);
    EXPECT_EQ(Port.WaitEvent(SerialEvent::TxEmpty, 50), 0u);
    EXPECT_EQ(P.ReadMaster(5), QByteArray("hello"));
}

TEST_F(SerialPty, CancelReleasesAnUnboundedWait)
{
    ExpectCancelReleasesAnUnboundedWait();
}

TEST_F(SerialPty, SettingsReachTheTerminal)
{
    // A pseudo-terminal keeps speed, stop bits and flow control but always
    // frames 8 bits without parity.
    struct Case {
        SerialSettings s;
        speed_t speed;
        bool twoStop;
        bool rtscts;
        bool xon;
    } cases[] = {
        {{9600, 8, Parity::None, StopBits::One, FlowControl::None}, B9600, false, false, false},
        {{19200, 8, Parity::None, StopBits::Two, FlowControl::RtsCts}, B19200, true, true, false},
        {{115200, 8, Parity::None, StopBits::One, FlowControl::XonXoff}, B115200, false, false, true},
        {{110, 8, Parity::None, StopBits::OneAndHalf, FlowControl::DtrDsr}, B110, true, false, false},
        {{921600, 8, Parity::None, StopBits::One, FlowControl::None}, B921600, false, false, false},
    };
    for (const Case& c : cases) {
        Port.SetSettings(c.s);
        termios t{};
        const int fd = open(QFile::encodeName(P.SlavePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(tcgetattr(fd, &t), 0);
        close(fd);
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.s.BaudRate;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop) << c.s.BaudRate;
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtscts) << c.s.BaudRate;
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.xon) << c.s.BaudRate;
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    }
}

TEST_F(SerialPty, RefusedSettingsKeepTheOldOnes)
{
    SerialSettings s;
    s.BaudRate = 19200;
    Port.SetSettings(s);
    SerialSettings bad = s;
    bad.BaudRate = 12345;
    EXPECT_THROW(Port.SetSettings(bad), ESerialError);
    bad = s;
    bad.DataBits = 4;
    EXPECT_THROW(Port.SetSettings(bad), ESerialError);
    // Framing the device silently drops (a pseudo-terminal has no parity and
    // no 7-bit characters) is refused, not reported as done.
    for (auto [bits, parity] : {std::pair{7, Parity::None}, std::pair{8, Parity::Even}, std::pair{8, Parity::Mark}}) {
        bad = s;
        bad.DataBits = bits;
        bad.Parity = parity;
        bad.BaudRate = 2400;
        EXPECT_THROW(Port.SetSettings(bad), ESerialError) << bits;
    }
    EXPECT_EQ(Port.Settings().BaudRate, 19200);
    EXPECT_EQ(Port.Settings().DataBits, 8);
    EXPECT_EQ(Port.Settings().Parity, Parity::None);
    termios t{};
    const int fd = open(QFile::encodeName(P.SlavePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    close(fd);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
}

TEST(SerialPort, OpenFailuresRaiseWithTheSystemError)
{
    RealSerialPort port;
    try {
        port.Open(QStringLiteral("/dev/ttyNoSuchPort7"));
        FAIL() << "no exception";
    } catch (const ESerialError& e) {
        EXPECT_EQ(e.ErrorCode(), ENOENT);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/dev/ttyNoSuchPort7"))) << e.what();
    }
    // Not a terminal.
    try {
        port.Open(QStringLiteral("/dev/null"));
        FAIL() << "no exception";
    } catch (const ESerialError& e) {
        EXPECT_EQ(e.ErrorCode(), ENOTTY);
    }
    EXPECT_FALSE(port.IsOpen());
    // Closed: the queues answer -1 and the line calls refuse.
    EXPECT_EQ(port.InQueCount(), -1);
    EXPECT_EQ(port.OutQueCount(), -1);
    EXPECT_THROW(port.SetDTR(true), ESerialError);
    EXPECT_THROW(port.SetBreak(true), ESerialError);
    EXPECT_THROW(port.Read(1, 0), ESerialError);
    EXPECT_FALSE(port.Lines().Cts);
}

TEST(SerialPort, OpenTwiceRaisesAndReopenWorksAfterClose)
{
    Pty p;
    ASSERT_FALSE(p.SlavePath.isEmpty());
    RealSerialPort port;
    port.Open(p.SlavePath);
    EXPECT_THROW(port.Open(p.SlavePath), ESerialError);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    port.Open(p.SlavePath);
    EXPECT_EQ(port.Write("z", 500), 1);
    EXPECT_EQ(p.ReadMaster(1), QByteArray("z"));
}

TEST(SerialPortList, ListsOnlyTerminalsWithHardwareInNaturalOrder)
{
    Pty a, b, c;
    ASSERT_FALSE(c.SlavePath.isEmpty());
    QTemporaryDir dev;
    const auto link = [&](const QString& target, const char* name) {
        ASSERT_TRUE(QFile::link(target, dev.filePath(QLatin1String(name)))) << name;
    };
    link(a.SlavePath, "ttyUSB10");
    link(b.SlavePath, "ttyUSB9");
    link(c.SlavePath, "ttyACM0");
    link(QStringLiteral("/dev/null"), "ttyS1");       // a node, but no terminal
    link(QStringLiteral("/nonexistent"), "ttyS2");    // nothing behind it
    link(a.SlavePath, "ttyX0");                       // not a serial name
    link(a.SlavePath, "ttyUSB");                      // no number
    QFile plain(dev.filePath(QStringLiteral("ttyS3"))); // a plain file
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    const QString d = dev.path();
    EXPECT_EQ(RealSerialPorts(d).List(),
              (QStringList{d + "/ttyACM0", d + "/ttyUSB9", d + "/ttyUSB10"}));
}

TEST(SerialPortList, NaturalOrder)
{
    QStringList names{"/dev/ttyUSB10", "/dev/ttyS10", "/dev/ttyS2", "/dev/ttyUSB9", "/dev/ttyACM0", "/dev/ttyS0"};
    SortNaturally(names);
    EXPECT_EQ(names, (QStringList{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB9",
                                  "/dev/ttyUSB10"}));
}
