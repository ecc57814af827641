// The program's printer against a print system that misbehaves, played by
// the relay between the client and the test's own scheduler: a document
// taken and never answered, or answered too late, answers that trickle,
// never end or redirect for ever, a connection refused or never taken, a
// listing cut short, a login refused. The print ends within the time the
// print system is given, keeps no more of an answer than a PPD may be,
// counts a job as sent only when the scheduler answered its document or
// the job is found printed, leaves no job waiting, and says what the
// server did. The time limits are shortened for the tests
// (KAL_CUPS_DEADLINE_SECONDS, KAL_CUPS_SILENCE_SECONDS); lp, run on the same
// misbehaving server, is the witness where it tells something.
#include "CupsOffThread.h"
#include "CupsScheduler.h"
#include "PrintCases.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Printers.h"
#include "support/GridOnFormTest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace KalTest;

namespace {

TCupsScheduler* gMis = nullptr;
QString gNoMis;
const QString kMisQueue = QStringLiteral("MisLegal");
// Queues that answer only a user who logs in: everything, or their PPD.
const QString kLockedQueue = kLockedQueuePrefix + QStringLiteral("Legal");
const QString kLoginMisQueue = kLoginQueuePrefix + QStringLiteral("MisLegal");

// The time limits of the print system's exchanges while the object lives.
class TLimits {
public:
    TLimits(int DeadlineS, int SilenceS)
        : FDeadline(SavedEnv("KAL_CUPS_DEADLINE_SECONDS")), FSilence(SavedEnv("KAL_CUPS_SILENCE_SECONDS"))
    {
        qputenv("KAL_CUPS_DEADLINE_SECONDS", QByteArray::number(DeadlineS));
        qputenv("KAL_CUPS_SILENCE_SECONDS", QByteArray::number(SilenceS));
    }
    ~TLimits()
    {
        RestoreEnv("KAL_CUPS_DEADLINE_SECONDS", FDeadline);
        RestoreEnv("KAL_CUPS_SILENCE_SECONDS", FSilence);
    }

private:
    std::optional<QByteArray> FDeadline, FSilence;
};

// The process's resident memory in kB (VmRSS).
long ResidentKb()
{
    std::ifstream f("/proc/self/status");
    std::string key;
    long value = 0;
    while (f >> key) {
        if (key == "VmRSS:") {
            f >> value;
            return value;
        }
        f.ignore(1 << 12, '\n');
    }
    return 0;
}

// What a print came to: what it raised, how long it took, and how far the
// process's resident memory rose above where it stood before (sampled every
// 20 ms).
struct TOutcome {
    QString Raised;
    double Seconds = 0;
    long PeakKb = 0;
};

TOutcome PrintMeasured(const std::function<void()>& Print)
{
    const long before = ResidentKb();
    std::atomic<long> peak{before};
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        while (!done) {
            const long now = ResidentKb();
            if (now > peak)
                peak = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    QElapsedTimer t;
    t.start();
    TOutcome o;
    o.Raised = RaisedBy(Print);
    o.Seconds = double(t.elapsed()) / 1000.0;
    done = true;
    sampler.join();
    o.PeakKb = std::max(0L, peak - before);
    return o;
}

void Report(const char* Case, const TOutcome& o, const QString& Lp = QString())
{
    std::cout << "[ misbehave ] " << Case << " | program: " << o.Seconds << " s, +" << o.PeakKb / 1024 << " MB, "
              << (o.Raised.isEmpty() ? std::string("raised nothing") : "raised \"" + o.Raised.toStdString() + "\"")
              << (Lp.isEmpty() ? std::string() : " | lp: " + Lp.toStdString()) << "\n";
}

// What lp did with the witness's document on the queue (within the test's
// own bound: lp waits as long as its server makes it).
QString LpOn(const QString& Queue)
{
    QString why;
    QElapsedTimer t;
    t.start();
    const QString queue = gMis->Lp(Queue, gMis->PortraitDocument(), {}, &why);
    return QStringLiteral("%1 after %2 s").arg(queue == Queue ? QStringLiteral("job taken") : "refused: " + why.trimmed())
        .arg(double(t.elapsed()) / 1000.0);
}

class CupsMisbehaviourTest : public GridOnFormTest {
protected:
    static void SetUpTestSuite()
    {
        if (gMis || !gNoMis.isEmpty())
            return;
        gMis = SharedCupsScheduler(gNoMis);
        if (gMis)
            for (const QString& q : {kMisQueue, kLockedQueue, kLoginMisQueue})
                gMis->AddQueue(q, {kLegal, kLetter});
    }
    void SetUp() override
    {
        GridOnFormTest::SetUp();
        if (!gMis)
            GTEST_SKIP() << "no CUPS scheduler of the test's own could start here: " << gNoMis.toStdString();
        if (qEnvironmentVariableIsSet("KALTEST_CUPS_CLIENT_READS_PPDS"))
            GTEST_SKIP() << "this client reads the PPD files and asks for none";
    }
    void TearDown() override
    {
        if (gMis) {
            gMis->ClearMisbehaviour();
            gMis->CancelAll(kMisQueue);
        }
        GridOnFormTest::TearDown();
    }
    // The queue printed since its device's output was last removed: once
    // no job is left pending, its device wrote a file.
    static bool Printed()
    {
        gMis->WaitIdle(kMisQueue, 5000);
        return QFile::exists(gMis->OutputFile(kMisQueue));
    }
};

// A job whose document got no answer is looked at afresh: one the
// scheduler left waiting is cancelled and the print raises, naming the
// queue, what the scheduler did and that the job was cancelled; one that
// printed (the answer came too late) counts as printed, once. A scheduler
// that answers nothing more leaves the job's state unknown, and the print
// says so within a silence more. No job is left waiting at the scheduler,
// and nothing prints but the job that counts as printed.
TEST_F(CupsMisbehaviourTest, AJobWhoseDocumentGotNoAnswerIsCancelledOrCountsAsPrinted)
{
    struct TCase {
        const char* Name;
        TMisbehaviour Mis;
        int Param, Seconds;   // the misbehaviour's
        int DeadlineS, SilenceS;
        const char* Why;      // in what the print raises (nullptr: it prints, once)
        double AtLeastS, AtMostS;
        bool LeftWaiting;     // the job stays at the scheduler (its state was not learned)
    };
    const TCase cases[] = {
        {"the connection reset once the document is sent", TMisbehaviour::DocumentReset, 0, 8, 20, 2,
         "was cancelled", 0, 4.0, false},
        {"the document never answered", TMisbehaviour::DocumentSilent, 0, 8, 20, 2, "within 2 seconds", 1.9, 4.5,
         false},
        {"the answer trickled past the deadline", TMisbehaviour::DocumentTrickle, 200, 15, 3, 10, nullptr, 2.9, 5.5,
         false},
        {"nothing answered after the document", TMisbehaviour::DocumentSilent, 1, 8, 20, 2, "could not be learned",
         3.8, 6.5, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLimits limits(c.DeadlineS, c.SilenceS);
        if (!ChoosePrinter(kMisQueue))
            return;
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        QFile::remove(gMis->OutputFile(kMisQueue));
        const std::map<int, int> before = gMis->JobStates(kMisQueue);
        const int pagesBefore = int(gMis->LoggedMedia(kMisQueue).size());
        ASSERT_TRUE(gMis->Misbehave(c.Mis, c.Param, c.Seconds));
        const TOutcome o = PrintMeasured([&] { g->Print(); });
        EXPECT_TRUE(gMis->MisbehaviourMet()) << "the print sent no document";
        gMis->ClearMisbehaviour();
        Report(c.Name, o);
        EXPECT_GE(o.Seconds, c.AtLeastS);
        EXPECT_LE(o.Seconds, c.AtMostS);
        // The jobs the print gave the queue, as the scheduler keeps them.
        const bool idle = c.LeftWaiting || gMis->WaitIdle(kMisQueue, 8000);
        std::map<int, int> made;
        std::string states;
        for (const auto& [id, state] : gMis->JobStates(kMisQueue))
            if (!before.count(id)) {
                made[id] = state;
                states += " job " + std::to_string(id) + ": " + ippEnumString("job-state", state);
            }
        EXPECT_TRUE(idle) << "a job was left waiting at the scheduler:" << states;
        EXPECT_EQ(made.size(), 1u) << "jobs made:" << states;
        if (made.size() != 1)
            continue;
        const int job = made.begin()->first, state = made.begin()->second;
        if (!c.Why) {
            EXPECT_EQ(o.Raised, QString()) << o.Raised.toStdString();
            EXPECT_EQ(state, int(IPP_JSTATE_COMPLETED));
            EXPECT_EQ(CameOut({gMis->OutputFile(kMisQueue)}), OnePageOf(kLegal));
            EXPECT_EQ(gMis->LoggedMedia(kMisQueue).size(), pagesBefore + 1) << "pages printed";
            continue;
        }
        EXPECT_NE(o.Raised.indexOf(QStringLiteral("Printer \"%1\" did not answer the document: ").arg(kMisQueue)), -1)
            << o.Raised.toStdString();
        EXPECT_NE(o.Raised.indexOf(QString::fromLatin1(c.Why)), -1) << o.Raised.toStdString();
        EXPECT_NE(o.Raised.indexOf(QStringLiteral("job %1 ").arg(job)), -1) << o.Raised.toStdString();
        EXPECT_FALSE(QFile::exists(gMis->OutputFile(kMisQueue))) << "a job printed";
        EXPECT_EQ(gMis->LoggedMedia(kMisQueue).size(), pagesBefore) << "pages printed";
        if (c.LeftWaiting) {
            EXPECT_LE(state, int(IPP_JSTATE_HELD));
        } else {
            EXPECT_NE(o.Raised.indexOf(QStringLiteral("job %1 was cancelled").arg(job)), -1) << o.Raised.toStdString();
            EXPECT_EQ(state, int(IPP_JSTATE_CANCELED));
        }
    }
}

// An exchange that never ends ends at the deadline (4 s here) whatever
// arrives: a PPD a byte every 300 ms (never a silence), every request
// redirected to itself (inside the client library's listing, where the
// program sees no answer: it tells what it asked). The print raises, naming
// the queue and what the server did as far as the program saw it, and the
// next print, on a server that behaves, prints. The ending is done without
// reading the client's connection from another thread while the print uses
// it.
TEST_F(CupsMisbehaviourTest, EveryExchangeEndsAtItsDeadline)
{
    struct TCase {
        const char* Name;
        TMisbehaviour Mis;
        int Param, Seconds; // the misbehaviour's, Seconds its end on the relay's side
        const char* Why;
    };
    const TCase cases[] = {
        {"a PPD a byte every 300 ms", TMisbehaviour::PpdTrickle, 300, 15, "within 4 seconds"},
        {"every request redirected to itself", TMisbehaviour::RedirectAll, 0, 12,
         "within 4 seconds when asked for the list of printers"},
    };
    const TLimits limits(4, 10);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!ChoosePrinter(kMisQueue))
            return;
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        ASSERT_TRUE(gMis->Misbehave(c.Mis, c.Param, c.Seconds, gMis->ServedPpd(kMisQueue).toUtf8()));
        ResetCupsCallsOffThread();
        const TOutcome o = PrintMeasured([&] { g->Print(); });
        EXPECT_EQ(CupsCallsOffThread(), 0) << "the connection was read off the print's thread, last by "
                                           << CupsLastCallOffThread();
        const int requests = gMis->MisbehaviourRequests();
        gMis->ClearMisbehaviour();
        EXPECT_TRUE(gMis->MisbehaviourMet());
        Report(c.Name, o);
        EXPECT_NE(o.Raised.indexOf(QStringLiteral("\"%1\"").arg(kMisQueue)), -1) << o.Raised.toStdString();
        EXPECT_NE(o.Raised.indexOf(QString::fromLatin1(c.Why)), -1) << o.Raised.toStdString();
        EXPECT_LT(o.Seconds, 6.5);
        std::cout << "[ misbehave ] " << c.Name << ": " << requests << " requests met it\n";
        QFile::remove(gMis->OutputFile(kMisQueue));
        EXPECT_EQ(RaisedBy([&] { g->Print(); }), QString()) << "the print after";
        EXPECT_TRUE(gMis->WaitIdle(kMisQueue));
        EXPECT_EQ(CameOut({gMis->OutputFile(kMisQueue)}), OnePageOf(kLegal)) << "the print after";
    }
}

// Behind a 426 for every request on a connection not encrypted, the
// program prints wherever lp prints: on the scheduler's own TLS, and on a
// server's that sends TLS 1.3 session tickets after the handshake (records
// that hold no data, which are no silence), or none, or speaks TLS 1.2. A
// server that asks for the upgrade again on the encrypted connection is not
// obeyed for ever: the print raises at the deadline saying what the server
// answered.
TEST_F(CupsMisbehaviourTest, APrintGoesThroughAnUpgradeToTlsWhereLpDoes)
{
    struct TCase {
        const char* Name;
        TUpgradeBy By;
        const char* Why; // in what the print raises (nullptr: it prints)
    };
    const TCase cases[] = {
        {"the scheduler's TLS", ubScheduler, nullptr},
        {"TLS 1.3 with session tickets", ubTls13Tickets, nullptr},
        {"TLS 1.3 without tickets", ubTls13, nullptr},
        {"TLS 1.2", ubTls12, nullptr},
        // The client answers the 426 at once with a new connection, inside
        // its listing: the program tells what it asked.
        {"426 again once encrypted", ubTls13Again,
         "did not finish answering within 4 seconds when asked for the list of printers"},
    };
    const TLimits limits(4, 10);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!ChoosePrinter(kMisQueue))
            return;
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        QFile::remove(gMis->OutputFile(kMisQueue));
        ASSERT_TRUE(gMis->Misbehave(TMisbehaviour::UpgradeAll, c.By, 8));
        ResetCupsCallsOffThread();
        const TOutcome o = PrintMeasured([&] { g->Print(); });
        EXPECT_EQ(CupsCallsOffThread(), 0) << "the connection was read off the print's thread, last by "
                                           << CupsLastCallOffThread();
        const int requests = gMis->MisbehaviourRequests();
        EXPECT_TRUE(gMis->MisbehaviourMet());
        const QString program = o.Raised.isEmpty() && gMis->WaitIdle(kMisQueue) ? CameOut({gMis->OutputFile(kMisQueue)})
                                                                                : QString();
        QFile::remove(gMis->OutputFile(kMisQueue));
        ASSERT_TRUE(gMis->Misbehave(TMisbehaviour::UpgradeAll, c.By, 8));
        const QString lp = LpOn(kMisQueue);
        gMis->ClearMisbehaviour();
        const QString lpPrinted = gMis->WaitIdle(kMisQueue) ? CameOut({gMis->OutputFile(kMisQueue)}) : QString();
        Report(c.Name, o, lp + QStringLiteral(", ") + lpPrinted);
        std::cout << "[ misbehave ] " << c.Name << ": " << requests << " requests met it\n";
        if (c.Why) {
            EXPECT_NE(o.Raised.indexOf(QString::fromLatin1(c.Why)), -1) << o.Raised.toStdString();
            EXPECT_LT(o.Seconds, 6.5);
        } else {
            EXPECT_EQ(o.Raised, QString()) << o.Raised.toStdString();
            EXPECT_EQ(program, OnePageOf(kLegal));
            EXPECT_EQ(lpPrinted, OnePageOf(kLegal)) << "what lp printed";
        }
    }
}

// A PPD's copy is kept up to a cap: an answer that never ends stops being
// read there and the print raises, the memory it took bounded; a PPD of
// 20 MB, far larger than any real one, still prints on its paper.
TEST_F(CupsMisbehaviourTest, APpdCopyHasACap)
{
    const TLimits limits(30, 10);
    {
        SCOPED_TRACE("an endless PPD");
        if (!ChoosePrinter(kMisQueue))
            return;
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        ASSERT_TRUE(gMis->Misbehave(TMisbehaviour::PpdEndless, 400, 0));
        const TOutcome o = PrintMeasured([&] { g->Print(); });
        EXPECT_TRUE(gMis->MisbehaviourMet());
        Report("an endless PPD (closed after 400 MB)", o);
        EXPECT_NE(o.Raised.indexOf(QStringLiteral("\"%1\"").arg(kMisQueue)), -1) << o.Raised.toStdString();
        EXPECT_NE(o.Raised.indexOf(QStringLiteral("more than")), -1) << o.Raised.toStdString();
        EXPECT_LT(o.PeakKb, 160L * 1024) << "kB taken";
    }
    {
        SCOPED_TRACE("a PPD of 20 MB");
        if (!ChoosePrinter(kMisQueue))
            return;
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        QByteArray ppd = gMis->ServedPpd(kMisQueue).toUtf8();
        const QByteArray line = "*% " + QByteArray(76, 'p') + "\n";
        QByteArray pad;
        while (pad.size() < 20 * 1024 * 1024)
            pad += line;
        ppd += pad;
        ASSERT_TRUE(gMis->Misbehave(TMisbehaviour::PpdServed, 0, 0, ppd));
        QFile::remove(gMis->OutputFile(kMisQueue));
        const TOutcome o = PrintMeasured([&] { g->Print(); });
        EXPECT_TRUE(gMis->MisbehaviourMet());
        Report("a PPD of 20 MB", o);
        EXPECT_EQ(o.Raised, QString()) << o.Raised.toStdString();
        EXPECT_TRUE(gMis->WaitIdle(kMisQueue));
        EXPECT_EQ(CameOut({gMis->OutputFile(kMisQueue)}), OnePageOf(kLegal));
    }
}

// What the print raises says what happened: a scheduler whose socket
// refuses the connection is said to refuse it (a print to a printer
// chosen), and a listing of the printers cut short is not taken for a print
// system without printers.
TEST_F(CupsMisbehaviourTest, MessagesSayWhatHappened)
{
    const TLimits limits(10, 3);
    {
        SCOPED_TRACE("a listing reset mid-answer");
        ASSERT_TRUE(gMis->SetDefault(kMisQueue));
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        Printer()->SetPrinterIndex(-1);
        ASSERT_TRUE(gMis->Misbehave(TMisbehaviour::ResetAnswer, 60));
        const TOutcome o = PrintMeasured([&] { g->Print(); });
        gMis->ClearMisbehaviour();
        EXPECT_TRUE(gMis->MisbehaviourMet());
        Report("a listing reset mid-answer", o);
        EXPECT_NE(o.Raised, QString());
        EXPECT_EQ(o.Raised.indexOf(QStringLiteral("There is no default printer")), -1) << o.Raised.toStdString();
        EXPECT_LT(o.Seconds, 3.0);
    }
    {
        SCOPED_TRACE("a socket nobody listens on");
        QTemporaryDir dir(QStringLiteral("/tmp/kalref-XXXXXX"));
        const QByteArray path = (dir.path() + QStringLiteral("/dead.sock")).toLocal8Bit();
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        if (!ChoosePrinter(kMisQueue))
            return;
        const QByteArray server = cupsServer();
        cupsSetServer(path.constData());
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        const TOutcome o = PrintMeasured([&] { g->Print(); });
        cupsSetServer(server.constData());
        close(s);
        Report("a socket nobody listens on", o);
        EXPECT_TRUE(o.Raised.startsWith(QStringLiteral("Printer \"%1\" is not available: ").arg(kMisQueue)))
            << o.Raised.toStdString();
        EXPECT_NE(o.Raised.indexOf(QStringLiteral("refused")), -1) << o.Raised.toStdString();
        EXPECT_EQ(o.Raised.indexOf(QStringLiteral("Host is down")), -1) << o.Raised.toStdString();
    }
    Printer()->AskAfresh();
}

// A print server whose connections are never taken: a listening socket
// on the loopback network whose queue of connections not yet taken is
// full (a backlog of none, filled by a connection of its own), so that
// every further connection's first packet is dropped, as behind a firewall
// that drops them. One at the same port on ::1 too where the machine has
// it, for "localhost", which the print client takes as both addresses.
class TDeafServer {
public:
    TDeafServer()
    {
        for (int attempt = 0; attempt < 20 && FPort == 0; ++attempt) {
            Close();
            if (Listen(AF_INET, 0))
                Listen(AF_INET6, FPort);
        }
    }
    ~TDeafServer() { Close(); }
    TDeafServer(const TDeafServer&) = delete;
    TDeafServer& operator=(const TDeafServer&) = delete;
    int Port() const { return FPort; }

private:
    // Listens at the port (0: one the system chooses) of the family's
    // loopback address and fills the queue; false when it cannot.
    bool Listen(int Family, int Port)
    {
        sockaddr_storage a{};
        socklen_t length = 0;
        if (Family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&a);
            in->sin_family = AF_INET;
            in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            in->sin_port = htons(uint16_t(Port));
            length = sizeof *in;
        } else {
            auto* in = reinterpret_cast<sockaddr_in6*>(&a);
            in->sin6_family = AF_INET6;
            in->sin6_addr = in6addr_loopback;
            in->sin6_port = htons(uint16_t(Port));
            length = sizeof *in;
        }
        const int l = socket(Family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (l < 0)
            return false;
        FFds.push_back(l);
        const int one = 1;
        if (Family == AF_INET6)
            setsockopt(l, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        if (bind(l, reinterpret_cast<sockaddr*>(&a), length) != 0 || listen(l, 0) != 0 ||
            getsockname(l, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return false;
        // The connection that fills the queue: taken by the system, never
        // by the server.
        const int filler = socket(Family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (filler < 0)
            return false;
        FFds.push_back(filler);
        if (::connect(filler, reinterpret_cast<sockaddr*>(&a), length) != 0 && errno != EINPROGRESS)
            return false;
        pollfd p{filler, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        if (poll(&p, 1, 5000) != 1 || getsockopt(filler, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return false;
        if (Family == AF_INET)
            FPort = ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
        return true;
    }
    void Close()
    {
        for (const int fd : FFds)
            close(fd);
        FFds.clear();
        FPort = 0;
    }
    std::vector<int> FFds;
    int FPort = 0;
};

// The print client's server while the object lives.
class TServerKept {
public:
    explicit TServerKept(const QString& Server) : FServer(cupsServer()), FPort(ippPort())
    {
        cupsSetServer(Server.toUtf8().constData());
        Printer()->AskAfresh();
    }
    ~TServerKept()
    {
        cupsSetServer(FServer.constData());
        ippSetPort(FPort);
        Printer()->AskAfresh();
    }

private:
    const QByteArray FServer;
    const int FPort;
};

// A print system whose connections are never taken holds the program one
// wait for a connection (3 s here) and no more: a listing of the printers
// lists none, and a print to a printer chosen raises saying that the print
// system could not be reached, whether the server is one address or the
// two of "localhost".
TEST_F(CupsMisbehaviourTest, APrintSystemThatTakesNoConnectionHoldsTheProgramOneWait)
{
    const TDeafServer deaf;
    ASSERT_NE(deaf.Port(), 0) << "no listening socket whose connections are never taken";
    struct TCase {
        const char* Name;
        const char* Host;
        bool Print; // a print to a printer chosen; else a listing
    };
    const TCase cases[] = {
        {"a listing, 127.0.0.1", "127.0.0.1", false},
        {"a listing, localhost", "localhost", false},
        {"a print, 127.0.0.1", "127.0.0.1", true},
        {"a print, localhost", "localhost", true},
    };
    const TLimits limits(20, 3);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Print && !ChoosePrinter(kMisQueue))
            return;
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        const QString server = QStringLiteral("%1:%2").arg(QString::fromLatin1(c.Host)).arg(deaf.Port());
        QStringList listed;
        TOutcome o;
        {
            const TServerKept kept(server);
            o = PrintMeasured([&] {
                if (c.Print)
                    g->Print();
                else
                    listed = Printer()->Printers();
            });
        }
        Report(c.Name, o);
        EXPECT_LE(o.Seconds, 4.5) << "the wait for a connection is 3 s";
        if (!c.Print) {
            EXPECT_EQ(listed, QStringList());
            continue;
        }
        EXPECT_TRUE(o.Raised.startsWith(QStringLiteral("Printer \"%1\" is not available: The print system at %2 "
                                                       "could not be reached")
                                            .arg(kMisQueue, server)))
            << o.Raised.toStdString();
        EXPECT_NE(o.Raised.indexOf(QStringLiteral("within 3 seconds")), -1) << o.Raised.toStdString();
    }
}

// A queue that answers only a user who logs in, reached over TCP, where
// the client has no login to give and asks nobody for a password: the
// print raises with the print system's own reason, as lp does, for its
// PPD and its attributes both refused. Over the scheduler's socket, where
// the client logs in with the user's own credentials, it prints, as it
// does over TCP when only the PPD is refused (its attributes tell the
// paper).
TEST_F(CupsMisbehaviourTest, ARefusedLoginReachesTheUser)
{
    const QString locked = kLockedQueue, login = kLoginMisQueue;
    struct TCase {
        const char* Name;
        QString Queue;
        bool Tcp;
        bool Refused; // else it prints Legal
    };
    const TCase cases[] = {
        {"everything refused, over TCP", locked, true, true},
        {"the PPD refused, over TCP", login, true, false},
        {"everything asked of a user who logs in, over the socket", locked, false, false},
    };
    const TLimits limits(20, 5);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString server = c.Tcp ? gMis->TcpServer() : QString(cupsServer());
        QFile::remove(gMis->OutputFile(c.Queue));
        TOutcome o;
        {
            const TServerKept kept(server);
            if (!ChoosePrinter(c.Queue))
                return;
            TExStringGrid* g = WithCellNames(NewGrid(3, 5));
            o = PrintMeasured([&] { g->Print(); });
        }
        const QString printed = gMis->WaitIdle(c.Queue) ? CameOut({gMis->OutputFile(c.Queue)}) : QString();
        QFile::remove(gMis->OutputFile(c.Queue));
        QString lpWhy;
        const bool lpTook = gMis->Lp(c.Queue, gMis->PortraitDocument(), {}, &lpWhy, server) == c.Queue;
        const QString lpPrinted = gMis->WaitIdle(c.Queue) ? CameOut({gMis->OutputFile(c.Queue)}) : QString();
        Report(c.Name, o, lpTook ? "printed " + lpPrinted : lpWhy);
        if (!c.Refused) {
            EXPECT_EQ(o.Raised, QString()) << o.Raised.toStdString();
            EXPECT_EQ(printed, OnePageOf(kLegal));
            EXPECT_EQ(lpPrinted, OnePageOf(kLegal)) << "what lp printed";
            continue;
        }
        EXPECT_FALSE(lpTook) << "lp's job";
        EXPECT_NE(lpWhy.indexOf(QStringLiteral("Unauthorized")), -1) << lpWhy.toStdString();
        EXPECT_TRUE(o.Raised.startsWith(QStringLiteral("Printer \"%1\" is not available: Unauthorized").arg(c.Queue)))
            << o.Raised.toStdString();
        EXPECT_EQ(printed, QStringLiteral("nothing"));
    }
}

// The table of every misbehaviour against the program's print and lp on
// the same server, with the print system's limits as the program has them
// (60 s, 10 s of silence): minutes long, so run only when asked
// (--gtest_also_run_disabled_tests --gtest_filter='*TableOfMisbehaviours';
// KALTEST_TABLE_ROWS=<text>|<text>...: only the rows whose names hold one). Each row:
// the print ends, what it raised, its time and the memory it took above
// what the process had, the jobs it left waiting at the scheduler, and what
// lp did. A print that raised nothing gave the queue a job that printed; a
// job is left waiting only where the print said its state was not learned.
TEST_F(CupsMisbehaviourTest, DISABLED_TheTableOfMisbehaviours)
{
    struct TRow {
        std::string Name;
        std::function<bool()> Arm; // false: nothing to arm (no such request)
        QString Queue = kMisQueue;
        QString Server = QString(); // the print server of the print and lp (empty: the relay's socket)
    };
    const QByteArray ppd = gMis->ServedPpd(kMisQueue).toUtf8();
    const TDeafServer deaf;
    const auto none = [] { return true; };
    std::vector<TRow> rows = {
        {"document reset once sent", [] { return gMis->Misbehave(TMisbehaviour::DocumentReset); }},
        {"document never answered (closed after 90 s)", [] { return gMis->Misbehave(TMisbehaviour::DocumentSilent, 0, 90); }},
        {"document never answered, nor anything after it (90 s)",
         [] { return gMis->Misbehave(TMisbehaviour::DocumentSilent, 1, 90); }},
        {"document's answer a byte every 1 s (closed after 90 s)",
         [] { return gMis->Misbehave(TMisbehaviour::DocumentTrickle, 1000, 90); }},
        {"connections never taken, 127.0.0.1", none, kMisQueue, QStringLiteral("127.0.0.1:%1").arg(deaf.Port())},
        {"connections never taken, localhost", none, kMisQueue, QStringLiteral("localhost:%1").arg(deaf.Port())},
        {"a login required for everything, over TCP", none, kLockedQueue, gMis->TcpServer()},
        {"PPD a byte every 5 s (closed after 90 s)", [&] { return gMis->Misbehave(TMisbehaviour::PpdTrickle, 5000, 90, ppd); }},
        {"every request redirected to itself (90 s)", [] { return gMis->Misbehave(TMisbehaviour::RedirectAll, 0, 90); }},
        {"426 for ever, also encrypted (90 s)", [] { return gMis->Misbehave(TMisbehaviour::UpgradeAll, ubTls13Again, 90); }},
        {"endless chunked PPD (closed after 2 GB)", [] { return gMis->Misbehave(TMisbehaviour::PpdEndless, 2048, 0); }},
        {"426, then TLS 1.3 with session tickets", [] { return gMis->Misbehave(TMisbehaviour::UpgradeAll, ubTls13Tickets, 90); }},
        {"426, then TLS 1.2", [] { return gMis->Misbehave(TMisbehaviour::UpgradeAll, ubTls12, 90); }},
        {"listing reset mid-answer", [] { return gMis->Misbehave(TMisbehaviour::ResetAnswer, 60); }},
        {"scheduler never answers (stopped)", [] { return gMis->Pause(); }},
    };
    for (int k = 1; k <= 12; ++k)
        rows.push_back({"scheduler gone at request " + std::to_string(k),
                        [k] { return gMis->Misbehave(TMisbehaviour::ResetAt, k); }});
    // Only the rows whose names hold this text, when it is set.
    const QStringList only = qEnvironmentVariable("KALTEST_TABLE_ROWS").split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const TRow& r : rows) {
        const QString name = QString::fromStdString(r.Name);
        if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString& o) { return name.contains(o); }))
            continue;
        SCOPED_TRACE(r.Name);
        // The printer is chosen on the scheduler, and the print made on the
        // row's server.
        if (!ChoosePrinter(r.Queue))
            return;
        const auto printed = [&] {
            gMis->WaitIdle(r.Queue, 5000);
            return QFile::exists(gMis->OutputFile(r.Queue)) ? CameOut({gMis->OutputFile(r.Queue)}) : QString();
        };
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        QFile::remove(gMis->OutputFile(r.Queue));
        ASSERT_TRUE(r.Arm());
        TOutcome o;
        {
            std::optional<TServerKept> kept;
            if (!r.Server.isEmpty())
                kept.emplace(r.Server);
            o = PrintMeasured([&] { g->Print(); });
        }
        const bool met = gMis->MisbehaviourMet();
        gMis->ClearMisbehaviour();
        gMis->Resume();
        const QString programPrinted = printed();
        const std::map<int, int> left = gMis->JobStates(r.Queue);
        const int held = int(std::count_if(left.begin(), left.end(), [](const auto& j) {
            return j.second == IPP_JSTATE_PENDING || j.second == IPP_JSTATE_HELD;
        }));
        gMis->CancelAll(r.Queue);
        QFile::remove(gMis->OutputFile(r.Queue));
        ASSERT_TRUE(r.Arm());
        QElapsedTimer t;
        t.start();
        QString why;
        const QString queue = gMis->Lp(r.Queue, gMis->PortraitDocument(), {}, &why, r.Server);
        const double lpSeconds = double(t.elapsed()) / 1000.0;
        gMis->ClearMisbehaviour();
        gMis->Resume();
        const QString lpPrinted = printed();
        gMis->CancelAll(r.Queue);
        const bool armed = r.Server.isEmpty() && r.Name.find("stopped") == std::string::npos;
        std::cout << "| " << r.Name << (met || !armed ? "" : " (not met)") << " | ends: yes, " << o.Seconds
                  << " s | +" << o.PeakKb / 1024 << " MB | "
                  << (o.Raised.isEmpty() ? std::string("raised nothing") : "\"" + o.Raised.toStdString() + "\"")
                  << (programPrinted.isEmpty() ? std::string(", nothing printed")
                                               : ", printed " + programPrinted.toStdString())
                  << (held ? ", " + std::to_string(held) + " job(s) left waiting" : std::string()) << " | lp: "
                  << lpSeconds << " s, "
                  << (queue == r.Queue ? std::string("job taken") : "failed: " + why.simplified().toStdString())
                  << (lpPrinted.isEmpty() ? std::string(", nothing printed") : ", printed " + lpPrinted.toStdString())
                  << " |" << std::endl;
        EXPECT_LT(o.Seconds, 63.0);
        EXPECT_LT(o.PeakKb, 160L * 1024);
        if (o.Raised.indexOf(QStringLiteral("could not be learned")) == -1) {
            EXPECT_EQ(held, 0) << "jobs left waiting";
        }
        if (o.Raised.isEmpty()) {
            EXPECT_EQ(programPrinted, OnePageOf(kLegal)) << "a print that raised nothing";
        }
        if (!met && r.Name.find("gone at request") != std::string::npos)
            break;
    }
}

} // namespace
