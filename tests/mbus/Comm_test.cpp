/*
 * Exercises a serial-port component in two settings. In the first, fake ports stand behind it and
 * the calls its event thread hands over wait in a queue, so the test decides when handlers run. In
 * the second it works on a pseudo-terminal and the application's message loop runs the handlers,
 * which allows checks of processor load and hang-ups. Both fixtures replace the process-wide queue
 * hook and port service, and both destroy the component before they undo this.
 */
#include "mbus/Comm.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Timers.h"
#include "platform/sys/SerialPort.h"
#include "support/PtyPair.h"
#include "support/ToolkitApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Stands in for the user-interface thread: calls handed over with
// TThread::Queue wait here until the test runs them on its own thread.
class UiQueue {
public:
    // From here on a hand-over is only stored and the calling thread goes on at once. The hook
    // keeps a pointer to this object, so the object must outlive every thread that may still queue
    // a call.
    UiQueue()
    {
        TThread::SetQueueHook([this](const std::function<void()>& call) {
            // This part runs on the component's event thread, so the list is touched under the
            // lock only.
            std::lock_guard<std::mutex> g(FLock);
            FCalls.push_back(call);
            FArrived.notify_all();
        });
    }
    ~UiQueue() { TThread::SetQueueHook(nullptr); }

    // Waits (up to a generous bound, so a fault fails instead of hanging)
    // for one call and runs it here.
    bool RunOne()
    {
        std::function<void()> call;
        {
            std::unique_lock<std::mutex> l(FLock);
            // The condition is tested before sleeping and after each wake-up, so a call that
            // arrived earlier is found at once and a false wake-up does no harm. False means that
            // 20 seconds passed without a call.
            if (!FArrived.wait_for(l, std::chrono::seconds(20), [&] { return !FCalls.empty(); }))
                return false;
            call = std::move(FCalls.front());
            FCalls.pop_front();
        }
        // Run after the lock is released: a handler may close the port or cause another hand-over,
        // and the hook would then block on a lock this thread still held.
        call();
        return true;
    }
    // Lets a test see that a hand-over has arrived without running it, which the tests of late
    // calls depend on.
    size_t Pending()
    {
        std::lock_guard<std::mutex> g(FLock);
        return FCalls.size();
    }

private:
    // Guards FCalls, which the event thread fills and the test thread empties.
    std::mutex FLock;
    std::condition_variable FArrived;
    std::deque<std::function<void()>> FCalls;
};

class CommTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto ports = std::make_unique<Sys::FakeSerialPorts>();
        // Ownership passes to the port service two lines below. This plain pointer stays for the
        // test's use and is valid until TearDown replaces the service.
        Ports = ports.get();
        // The order matters: Com1 stands for the first entry and Com2 for the second.
        Ports->Ports = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
        Sys::SetSerialPorts(std::move(ports));
        Comm = std::make_unique<TComm>(nullptr);
    }
    void TearDown() override
    {
        // The component goes first, so that a port still open is closed while the fake behind it
        // exists.
        Comm.reset();
        Sys::SetSerialPorts(nullptr);
    }
    // The fake behind the open component.
    Sys::FakeSerialPort* Port() { return static_cast<Sys::FakeSerialPort*>(Comm->Handle()); }

    // Joins message and code with a bar so that one comparison covers both. The messages end in a
    // blank, which is why the expected texts have one before the bar. Exceptions of other types
    // pass through and fail the test.
    std::string ErrorOf(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const ECommError& e) {
            return e.Message().toStdString() + "|" + std::to_string(e.ErrorCode());
        }
        return "no error";
    }

    // Declared before the component and so destroyed after it; the hook stays in place as long as
    // an event thread could use it.
    UiQueue Ui;
    Sys::FakeSerialPorts* Ports = nullptr;
    std::unique_ptr<TComm> Comm;
};

} // namespace

TEST_F(CommTest, FreshComponent)
{
    EXPECT_FALSE(Comm->Enabled());
    EXPECT_EQ(Comm->Handle(), nullptr);
    EXPECT_EQ(Comm->DeviceName(), QStringLiteral("Com2"));
    EXPECT_EQ(Comm->BaudRate(), br9600);
    EXPECT_EQ(Comm->Databits(), da8);
    EXPECT_EQ(Comm->Parity(), paNone);
    EXPECT_EQ(Comm->Stopbits(), sb10);
    EXPECT_EQ(Comm->FlowControl(), fcDefault);
    EXPECT_EQ(Comm->ReadBufSize(), 4096);
    EXPECT_EQ(Comm->WriteBufSize(), 2048);
    EXPECT_EQ(Comm->ReadTimeout(), 1000);
    EXPECT_EQ(Comm->WriteTimeout(), 1000);
    EXPECT_EQ(Comm->MonitorEvents(), All_Comm_Events);
    // Nine bits set, one for each of the nine event types.
    EXPECT_EQ(Comm_Event_Mask(Comm->MonitorEvents()), 0x1FFu);
    EXPECT_EQ(Comm->Options(), 0u);
    EXPECT_EQ(Comm->EventChars()->XonChar(), 17);
    EXPECT_EQ(Comm->EventChars()->XoffChar(), 19);
    // Minus one means that there is no open port, as distinct from 0 for an open port with an
    // empty queue.
    EXPECT_EQ(Comm->InQueCount(), -1);
    EXPECT_EQ(Comm->OutQueCount(), -1);
    EXPECT_FALSE(Comm->CTS());
    EXPECT_FALSE(Comm->CtsHold());
}

TEST_F(CommTest, EventMaskBits)
{
    EXPECT_EQ(Comm_Event_Mask(CommEvent(evBreak)), 0x40u);
    // Masks combine by bit: 0x100 for the ring and 0x01 for the received character give 0x101.
    EXPECT_EQ(Comm_Event_Mask(CommEvent(evRing) | CommEvent(evRxChar)), 0x101u);
    // The way back: 0x84 splits into 0x80 for the error and 0x04 for the empty transmitter.
    EXPECT_EQ(Comm_Event_Types(0x84), CommEvent(evError) | CommEvent(evTxEmpty));
}

TEST_F(CommTest, SettingsStoredWhileClosedAreAppliedOnOpen)
{
    // No port exists yet, so these calls can only store their values; Open has to carry them all
    // over.
    Comm->SetBaudRate(br19200);
    Comm->SetParity(paEven);
    Comm->SetStopbits(sb20);
    Comm->SetDatabits(da7);
    Comm->SetFlowControl(fcCTS);
    Comm->SetOptions(CommOption(coParityCheck) | CommOption(coNullStrip));
    // 0x12 is one above the default of 17, so the check after Open cannot pass on an untouched
    // default.
    Comm->EventChars()->SetXonChar(0x11 + 1);
    EXPECT_EQ(Comm->BaudRate(), br19200);
    // Written in capitals here and as Com2 elsewhere: the case does not matter, and the number
    // picks the second port of the list, /dev/ttyUSB0.
    Comm->SetDeviceName(QStringLiteral("COM2"));
    Comm->Open();
    ASSERT_TRUE(Comm->Enabled());
    EXPECT_EQ(Port()->DeviceName(), QStringLiteral("/dev/ttyUSB0"));
    const Sys::SerialSettings s = Port()->Settings();
    EXPECT_EQ(s.BaudRate, 19200);
    EXPECT_EQ(s.Parity, Sys::Parity::Even);
    EXPECT_EQ(s.StopBits, Sys::StopBits::Two);
    EXPECT_EQ(s.DataBits, 7);
    EXPECT_EQ(s.Flow, Sys::FlowControl::RtsCts);
    EXPECT_TRUE(s.ParityCheck);
    EXPECT_EQ(s.XonChar, 0x12);

    // While open each change is applied at once.
    Comm->SetBaudRate(br115200);
    // The default choice leaves the device's own flow control alone, so the fake reports it as
    // unchanged and not as switched off.
    Comm->SetFlowControl(fcDefault);
    Comm->EventChars()->SetXoffChar(0x14);
    EXPECT_EQ(Port()->Settings().BaudRate, 115200);
    EXPECT_EQ(Port()->Settings().Flow, Sys::FlowControl::Unchanged);
    EXPECT_EQ(Port()->Settings().XoffChar, 0x14);
}

TEST_F(CommTest, LockedPropertiesWhileOpen)
{
    Comm->Open();
    // Setting the value already held is accepted even while open; only a real change is refused.
    EXPECT_NO_THROW(Comm->SetDeviceName(QStringLiteral("Com2")));
    EXPECT_NO_THROW(Comm->SetReadBufSize(4096));
    // The code is -1 because the component itself refuses; no system call has failed.
    const std::string refused = "Port already assigned (open) (Error: -1) |-1";
    EXPECT_EQ(ErrorOf([&] { Comm->SetDeviceName(QStringLiteral("Com1")); }), refused);
    EXPECT_EQ(ErrorOf([&] { Comm->SetReadBufSize(100); }), refused);
    EXPECT_EQ(ErrorOf([&] { Comm->SetWriteBufSize(100); }), refused);
    EXPECT_EQ(ErrorOf([&] { Comm->SetMonitorEvents(CommEvent(evRxChar)); }), refused);
    EXPECT_EQ(ErrorOf([&] { Comm->Open(); }), refused);
    // A refused change leaves the old name in force.
    EXPECT_EQ(Comm->DeviceName(), QStringLiteral("Com2"));
    Comm->Close();
    Comm->SetDeviceName(QStringLiteral("Com1"));
    EXPECT_EQ(Comm->DeviceName(), QStringLiteral("Com1"));
}

TEST_F(CommTest, SpeedsAndByteSizesTheDeviceLacks)
{
    Comm->Open();
    // The device's refusal comes back as the system's EINVAL, both in the text and as the error
    // code.
    const std::string dcb = "Error updating DataControlBlock (Error: " + std::to_string(EINVAL) + ") |" +
                            std::to_string(EINVAL);
    for (TBaudrate b : {br14400, br56000, br128000, br256000})
        EXPECT_EQ(ErrorOf([&] { Comm->SetBaudRate(b); }), dcb);
    EXPECT_EQ(ErrorOf([&] { Comm->SetDatabits(da4); }), dcb);
    // What was refused is still stored in the component, so the next Open runs into the same
    // error. That is why both byte size and speed are set to accepted values before the last
    // attempt.
    Comm->Close();
    // Refused on Open too, and the port is not left half open.
    EXPECT_EQ(ErrorOf([&] { Comm->Open(); }), dcb);
    EXPECT_FALSE(Comm->Enabled());
    Comm->SetDatabits(da8);
    Comm->SetBaudRate(br1500000);
    EXPECT_NO_THROW(Comm->Open());
}

TEST_F(CommTest, ReadWriteAndQueues)
{
    char buf[16] = {};
    // Without a port, reading and writing fail with EBADF, the system's error for a bad file
    // handle, and not with the -1 of the component's own refusals.
    EXPECT_EQ(ErrorOf([&] { Comm->Read(buf, 4); }), "Read error (Error: " + std::to_string(EBADF) + ") |" +
                                                        std::to_string(EBADF));
    EXPECT_EQ(ErrorOf([&] { Comm->Write("ab", 2); }), "Write error (Error: " + std::to_string(EBADF) + ") |" +
                                                          std::to_string(EBADF));
    Comm->Open();
    // A read never waits: with a time-out of ten minutes it still comes back.
    Comm->SetReadTimeout(600000);
    // An empty queue gives a count of 0 and no exception.
    EXPECT_EQ(Comm->Read(buf, 4), 0);
    Port()->Feed("hello");
    EXPECT_EQ(Comm->InQueCount(), 5);
    // Three of the five bytes are taken; the remaining "lo" is what PurgeIn has to remove below.
    EXPECT_EQ(Comm->Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "hel");
    EXPECT_EQ(Comm->Write("\x10\x5B\x01\x5C\x16", 5), 5);
    // The expected array is built from a plain literal, which ends at the first zero byte. This
    // works because none of the five bytes is zero.
    EXPECT_EQ(Port()->Written(), QByteArray("\x10\x5B\x01\x5C\x16"));
    Comm->PurgeIn();
    EXPECT_EQ(Comm->InQueCount(), 0);
}

TEST_F(CommTest, EscapeFunctions)
{
    // Changing a line needs an open port, whereas the two purge calls further down are accepted
    // without one.
    const std::string notOpen = "Port not open, unable to complete operation (Error: -1) |-1";
    EXPECT_EQ(ErrorOf([&] { Comm->SetDTRState(true); }), notOpen);
    EXPECT_EQ(ErrorOf([&] { Comm->SetRTSState(true); }), notOpen);
    EXPECT_EQ(ErrorOf([&] { Comm->SetBREAKState(true); }), notOpen);
    EXPECT_EQ(ErrorOf([&] { Comm->SetXONState(true); }), notOpen);
    EXPECT_NO_THROW(Comm->PurgeIn());
    EXPECT_NO_THROW(Comm->PurgeOut());

    Comm->Open();
    Comm->SetDTRState(false);
    EXPECT_FALSE(Port()->Dtr());
    Comm->SetRTSState(false);
    EXPECT_FALSE(Port()->Rts());
    // Three bytes are put in first, so that the count of 0 after the break shows a purge and not a
    // queue that was empty all along.
    Port()->Feed("xyz");
    Comm->SetBREAKState(true);
    EXPECT_TRUE(Port()->BreakOn());
    EXPECT_EQ(Comm->InQueCount(), 0); // purged after the break
    // Neighbouring lines get opposite states, so two adjacent ones read in exchange would be
    // noticed.
    Port()->SetLines({true, false, true, false});
    EXPECT_TRUE(Comm->CTS());
    EXPECT_FALSE(Comm->DSR());
    EXPECT_TRUE(Comm->RING());
    EXPECT_FALSE(Comm->RLSD());
}

TEST_F(CommTest, HandlersRunInOrderOnTheUserInterfaceThread)
{
    std::vector<std::string> calls;
    const std::thread::id ui = std::this_thread::get_id();
    // Builds a handler that records its name. The name is captured by value because it is a
    // parameter that is gone when the handler runs; the list needs no lock because all handlers
    // run on this thread.
    auto note = [&](const char* name) {
        return [&, name](TObject* sender) {
            EXPECT_EQ(sender, Comm.get());
            EXPECT_EQ(std::this_thread::get_id(), ui);
            calls.push_back(name);
        };
    };
    Comm->OnBreak = note("break");
    Comm->OnCts = note("cts");
    Comm->OnDsr = note("dsr");
    Comm->OnError = [&](TObject*, uint32_t errors) { calls.push_back("error " + std::to_string(errors)); };
    Comm->OnRing = note("ring");
    Comm->OnRlsd = note("rlsd");
    Comm->OnRxChar = [&](TObject*, uint32_t count) { calls.push_back("rxchar " + std::to_string(count)); };
    Comm->OnRxFlag = note("rxflag");
    Comm->OnTxEmpty = note("txempty");
    Comm->Open();
    // The bytes are queued before the event is raised, because the count given to OnRxChar is the
    // length of the queue: 4 here.
    Port()->Feed("abcd");
    Port()->Raise(Sys::SerialEvent::All, Sys::LineError::Frame);
    ASSERT_TRUE(Ui.RunOne());
    // One hand-over carries all nine events, and the dispatch calls their handlers in this fixed
    // order. The framing error arrives as the number 8.
    EXPECT_EQ(calls, (std::vector<std::string>{"break", "cts", "dsr", "error 8", "ring", "rlsd", "rxchar 4", "rxflag",
                                               "txempty"}));
}

TEST_F(CommTest, ReceivedCharacterWithAnEmptyQueueCallsNoHandler)
{
    int rx = 0, tx = 0;
    Comm->OnRxChar = [&](TObject*, uint32_t) { ++rx; };
    Comm->OnTxEmpty = [&](TObject*) { ++tx; };
    Comm->Open();
    // The event is raised without any bytes fed. The hand-over still takes place, but a count of 0
    // must not reach the handler.
    Port()->Raise(Sys::SerialEvent::RxChar);
    ASSERT_TRUE(Ui.RunOne());
    // A second event shows that dispatching goes on after the one that called nothing.
    Port()->Raise(Sys::SerialEvent::TxEmpty);
    ASSERT_TRUE(Ui.RunOne());
    EXPECT_EQ(rx, 0);
    EXPECT_EQ(tx, 1);
}

TEST_F(CommTest, OnlyMonitoredEventsAreWaitedFor)
{
    int breaks = 0, rings = 0;
    Comm->OnBreak = [&](TObject*) { ++breaks; };
    Comm->OnRing = [&](TObject*) { ++rings; };
    // This has to come before Open, since the set of monitored events is locked while the port is
    // open.
    Comm->SetMonitorEvents(CommEvent(evRing));
    Comm->Open();
    // Raised first on purpose: if the break were waited for, the single hand-over run below could
    // deliver it and breaks would not stay at 0.
    Port()->Raise(Sys::SerialEvent::Break);
    Port()->Raise(Sys::SerialEvent::Ring);
    ASSERT_TRUE(Ui.RunOne());
    EXPECT_EQ(breaks, 0);
    EXPECT_EQ(rings, 1);
}

// The event thread waits for the user-interface thread while it hands an
// event over; Close, running on that thread, must not wait for it in turn.
TEST_F(CommTest, CloseWhileAHandOverIsPending)
{
    int rings = 0;
    Comm->OnRing = [&](TObject*) { ++rings; };
    Comm->Open();
    Port()->Raise(Sys::SerialEvent::Ring);
    // Waits until the hand-over is queued but does not run it, so that Close meets the event
    // thread in exactly the state described above.
    while (Ui.Pending() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The queue is not emptied during this call, so a Close that waited for the hand-over to
    // finish would hang here.
    Comm->Close();
    EXPECT_FALSE(Comm->Enabled());
    // The late hand-over runs no handler.
    ASSERT_TRUE(Ui.RunOne());
    // The stored call outlives the closing of its port and must notice that when it finally runs.
    EXPECT_EQ(rings, 0);
    // And the component opens again.
    Comm->Open();
    EXPECT_TRUE(Comm->Enabled());
}

TEST_F(CommTest, AHandlerThatClosesThePortEndsTheDispatch)
{
    std::vector<std::string> calls;
    Comm->OnCts = [&](TObject*) {
        calls.push_back("cts");
        Comm->Close();
    };
    Comm->OnRing = [&](TObject*) { calls.push_back("ring"); };
    Comm->Open();
    // Both events travel in one hand-over, and OnCts comes before OnRing in the dispatch. The port
    // is therefore closed between the two, and the second handler must not run.
    Port()->Raise(Sys::SerialEvent::Cts | Sys::SerialEvent::Ring);
    ASSERT_TRUE(Ui.RunOne());
    EXPECT_EQ(calls, (std::vector<std::string>{"cts"}));
    EXPECT_FALSE(Comm->Enabled());
}

TEST_F(CommTest, DestroyingAnOpenComponentClosesIt)
{
    Comm->OnRing = [&](TObject*) { ADD_FAILURE() << "handler after destruction"; };
    Comm->Open();
    Port()->Raise(Sys::SerialEvent::Ring);
    while (Ui.Pending() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The hand-over is still queued when the component goes. The call run on the next line must
    // not touch the destroyed object.
    Comm.reset();
    ASSERT_TRUE(Ui.RunOne());
}

TEST_F(CommTest, EventCharsAssign)
{
    TCommEventChars other(nullptr);
    // Five different values, so that a character copied into the wrong place would not match.
    other.SetXonChar(1);
    other.SetXoffChar(2);
    other.SetErrorChar(3);
    other.SetEofChar(4);
    other.SetEvtChar(5);
    Comm->EventChars()->Assign(&other);
    EXPECT_EQ(Comm->EventChars()->XonChar(), 1);
    EXPECT_EQ(Comm->EventChars()->EvtChar(), 5);
    // An object of an unrelated class cannot be assigned and raises a conversion error.
    TPersistent stranger;
    EXPECT_THROW(Comm->EventChars()->Assign(&stranger), EConvertError);
}

namespace {

// The component on a real terminal (the terminal side of a pseudo-terminal
// pair, the test playing the device on the other side), its events
// dispatched by the application's own message loop.
class CommOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(P.SlavePath.isEmpty()) << "no pseudo-terminal available";
        KalTest::EnsureToolkitApp();
        SetTickCountForTest(-1);
        // Hand-overs become messages of the application, so handlers run only while a test keeps
        // the message loop going.
        TThread::SetQueueHook([](const std::function<void()>& call) { Application()->Queue(call); });
        // Null selects the system's real ports, which the pseudo-terminal needs; the fixture above
        // uses the same call to remove its fakes.
        Sys::SetSerialPorts(nullptr);
        Comm = std::make_unique<TComm>(nullptr);
        // The device is given by its path here, not by a Com number.
        Comm->SetDeviceName(P.SlavePath);
        Comm->SetBaudRate(br115200);
        Comm->SetFlowControl(fcNone);
    }
    void TearDown() override
    {
        Comm.reset();
        // Runs whatever hand-over is left after the component is gone, so that no message reaches
        // the next test. The queue hook is removed only after this.
        Application()->ProcessMessages();
        // The other tests here run handed-over calls on the calling thread.
        TThread::SetQueueHook(nullptr);
        TThread::SetSynchronizeHook(nullptr);
    }

    // Runs the message loop until `done` holds or ms milliseconds have
    // passed; answers `done`. The loop sleeps until a message comes, and a
    // call it runs does not end that sleep: a short timer wakes it to look
    // at `done` again.
    bool RunUntil(const std::function<bool()>& done, unsigned ms)
    {
        TTimer tick(nullptr);
        tick.SetInterval(20);
        // The handler has nothing to do; waking the loop is the timer's whole use.
        tick.OnTimer = [](TObject*) {};
        return RunLoop(done, ms);
    }
    // Processor seconds the process used while the message loop ran for ms
    // with nothing of its own to do.
    double CpuWhileIdle(unsigned ms)
    {
        const double before = KalTest::ProcessCpuSeconds();
        // Uses RunLoop directly, because the 20 ms timer of RunUntil would itself wake the process
        // and spoil the measurement. The condition never holds, so the full time passes. The
        // figure covers the whole process, including the event thread.
        RunLoop([] { return false; }, ms);
        return KalTest::ProcessCpuSeconds() - before;
    }
    bool RunLoop(const std::function<bool()>& done, unsigned ms)
    {
        bool expired = false;
        TTimer deadline(nullptr);
        deadline.SetInterval(ms);
        deadline.OnTimer = [&](TObject*) {
            expired = true;
            // A call pending brings the loop back here instead of sleeping on.
            Application()->Queue([] {});
        };
        // The condition is looked at before the loop may sleep, so one that already holds returns
        // without waiting for a message.
        while (!done() && !expired)
            Application()->HandleMessage();
        // Asked once more, because the condition may have come true in the same message that ended
        // the wait.
        return done();
    }

    // Declared before the component, so the terminal pair outlives it.
    KalTest::PtyPair P;
    std::unique_ptr<TComm> Comm;
};

} // namespace

// Bytes that the handler leaves in the queue (waiting for the rest of a
// frame), or that no handler takes, raise no further event: the process
// idles until more bytes arrive, and these raise the event once more.
TEST_F(CommOnPty, UnreadBytesLeaveTheProcessIdle)
{
    for (const bool withHandler : {true, false}) {
        SCOPED_TRACE(withHandler ? "a handler that does not read" : "no handler");
        std::vector<uint32_t> counts;
        if (withHandler)
            Comm->OnRxChar = [&](TObject*, uint32_t count) { counts.push_back(count); };
        Comm->Open();
        P.WriteMaster(QByteArray("\x68\x31\x31\x68", 4));
        if (withHandler)
            ASSERT_TRUE(RunUntil([&] { return !counts.empty(); }, 20000));
        else
            ASSERT_TRUE(RunUntil([&] { return Comm->InQueCount() == 4; }, 20000));
        const double cpu = CpuWhileIdle(2000);
        // The bound of 0.3 s in 2 s is 15 percent of one processor; a thread that kept spinning on
        // the unread bytes would use far more.
        EXPECT_LT(cpu, 0.3) << "processor seconds in 2 s of idle";
        if (withHandler) {
            // Up to two calls are allowed because the four bytes may arrive in two portions. The
            // last call must still report the whole queue.
            EXPECT_LE(counts.size(), 2u);
            EXPECT_EQ(counts.back(), 4u);
            const size_t before = counts.size();
            P.WriteMaster(QByteArray("\x08\x05", 2));
            // The count is the length of the queue and not the number of new bytes: 4 unread and 2
            // new give 6.
            ASSERT_TRUE(RunUntil([&] { return counts.back() == 6; }, 20000));
            EXPECT_LE(counts.size(), before + 2);
        }
        char buf[16] = {};
        const int n = Comm->Read(buf, sizeof buf);
        EXPECT_EQ(QByteArray(buf, n),
                  withHandler ? QByteArray("\x68\x31\x31\x68\x08\x05", 6) : QByteArray("\x68\x31\x31\x68", 4));
        Comm->Close();
        // The handler refers to counts, which ends with this round, so it is removed before the
        // next one starts.
        Comm->OnRxChar = nullptr;
    }
}

TEST_F(CommOnPty, TheEventCharacterCallsOnRxFlag)
{
    std::vector<std::string> calls;
    Comm->OnRxChar = [&](TObject*, uint32_t count) { calls.push_back("rxchar " + std::to_string(count)); };
    Comm->OnRxFlag = [&](TObject* sender) {
        EXPECT_EQ(sender, Comm.get());
        calls.push_back("rxflag");
    };
    Comm->Open();
    // Set while open, it is applied at once.
    Comm->EventChars()->SetEvtChar(0x16);
    // The last byte is the event character 0x16, so a single write has to cause both events.
    const QByteArray frame("\x10\x5B\xFE\x59\x16", 5);
    P.WriteMaster(frame);
    ASSERT_TRUE(RunUntil([&] { return !calls.empty() && calls.back() == "rxflag"; }, 20000))
        << (calls.empty() ? "no call" : calls.back());
    // The received bytes are reported before the event character, as in the dispatch order checked
    // with the fake port.
    EXPECT_EQ(calls, (std::vector<std::string>{"rxchar 5", "rxflag"}));
    char buf[16] = {};
    const int n = Comm->Read(buf, sizeof buf);
    // The event character is only a signal and stays in the data that Read returns.
    EXPECT_EQ(QByteArray(buf, n), frame);
}

// The other side hangs up: the event thread waits without spinning until
// the port is closed, and Read and Write raise with the system's error.
TEST_F(CommOnPty, AHangUpLeavesTheProcessIdleAndReadRaises)
{
    Comm->OnRxChar = [&](TObject*, uint32_t) {};
    Comm->Open();
    P.HangUp();
    // A terminal that was hung up keeps reporting itself as ready, so an event thread that simply
    // polled again would show up in this figure.
    const double cpu = CpuWhileIdle(2000);
    EXPECT_LT(cpu, 0.3) << "processor seconds in 2 s after the hang-up";
    // The hang-up does not close the component; that is left to its owner.
    EXPECT_TRUE(Comm->Enabled());
    char buf[8];
    const std::string eio = std::to_string(EIO);
    try {
        Comm->Read(buf, sizeof buf);
        // Reached only when Read returns normally. The failure is recorded and the test goes on to
        // Write.
        ADD_FAILURE() << "Read raised nothing";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.Message().toStdString(), "Read error (Error: " + eio + ") ");
        EXPECT_EQ(e.ErrorCode(), EIO);
    }
    try {
        Comm->Write("x", 1);
        ADD_FAILURE() << "Write raised nothing";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.Message().toStdString(), "Write error (Error: " + eio + ") ");
    }
    // Closing still ends the event thread.
    Comm->Close();
    EXPECT_FALSE(Comm->Enabled());
}
