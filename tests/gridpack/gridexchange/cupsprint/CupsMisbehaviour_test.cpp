// The program's printer against a print system that misbehaves, played by
// the relay between the client and the test's own scheduler: a document
// taken and never answered, answers that trickle, never end or redirect for
// ever, a connection refused, a listing cut short. The print ends within the
// time the print system is given, keeps no more of an answer than a PPD may
// be, counts a job as sent only when the scheduler answered its document,
// and says what the server did. The time limits are shortened for the tests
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

#include <atomic>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace KalTest;

namespace {

TCupsScheduler* gMis = nullptr;
QString gNoMis;
const QString kMisQueue = QStringLiteral("MisLegal");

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
            gMis->AddQueue(kMisQueue, {kLegal, kLetter});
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

// A document the scheduler took and never answered is not printed: the
// print raises naming the queue and what the scheduler did, after the
// scheduler's real silence when it stays silent, and at once when the
// connection ends; the job is not left behind for the queue to print.
TEST_F(CupsMisbehaviourTest, AJobCountsAsSentOnlyWhenItsDocumentIsAnswered)
{
    struct TCase {
        const char* Name;
        TMisbehaviour Mis;
        const char* Why;   // in what the print raises
        double AtLeastS;   // the print takes at least this long (a real silence)
    };
    const TCase cases[] = {
        {"the connection reset once the document is sent", TMisbehaviour::DocumentReset, "document", 0},
        {"the document never answered", TMisbehaviour::DocumentSilent, "did not answer within 2 seconds", 1.9},
    };
    const TLimits limits(20, 2);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!ChoosePrinter(kMisQueue))
            return;
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        QFile::remove(gMis->OutputFile(kMisQueue));
        ASSERT_TRUE(gMis->Misbehave(c.Mis, 0, 8));
        const TOutcome o = PrintMeasured([&] { g->Print(); });
        EXPECT_TRUE(gMis->MisbehaviourMet()) << "the print sent no document";
        Report(c.Name, o);
        EXPECT_NE(o.Raised.indexOf(QStringLiteral("\"%1\"").arg(kMisQueue)), -1) << o.Raised.toStdString();
        EXPECT_NE(o.Raised.indexOf(QString::fromLatin1(c.Why)), -1) << o.Raised.toStdString();
        EXPECT_GE(o.Seconds, c.AtLeastS);
        EXPECT_LT(o.Seconds, 6.0);
        // A job whose connection ended is cancelled; one the scheduler went
        // silent on is not asked about again.
        if (c.Mis == TMisbehaviour::DocumentReset) {
            EXPECT_TRUE(gMis->WaitIdle(kMisQueue, 3000)) << "the job was left waiting for its document";
        }
        EXPECT_FALSE(Printed()) << "a job printed";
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

// The table of every misbehaviour against the program's print and lp on
// the same server, with the print system's limits as the program has them
// (60 s, 10 s of silence): minutes long, so run only when asked
// (--gtest_also_run_disabled_tests --gtest_filter='*TableOfMisbehaviours').
// Each row: the print ends, what it
// raised, its time and the memory it took above what the process had, and
// what lp did. A print that raised nothing gave the queue a job that printed.
TEST_F(CupsMisbehaviourTest, DISABLED_TheTableOfMisbehaviours)
{
    struct TRow {
        std::string Name;
        std::function<bool()> Arm; // false: nothing to arm (no such request)
    };
    const QByteArray ppd = gMis->ServedPpd(kMisQueue).toUtf8();
    std::vector<TRow> rows = {
        {"document reset once sent", [] { return gMis->Misbehave(TMisbehaviour::DocumentReset); }},
        {"document never answered (closed after 90 s)", [] { return gMis->Misbehave(TMisbehaviour::DocumentSilent, 0, 90); }},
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
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        if (!ChoosePrinter(kMisQueue))
            return;
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        QFile::remove(gMis->OutputFile(kMisQueue));
        ASSERT_TRUE(r.Arm());
        const TOutcome o = PrintMeasured([&] { g->Print(); });
        const bool met = gMis->MisbehaviourMet();
        gMis->ClearMisbehaviour();
        gMis->Resume();
        const QString printed = Printed() ? CameOut({gMis->OutputFile(kMisQueue)}) : QString();
        gMis->CancelAll(kMisQueue);
        QFile::remove(gMis->OutputFile(kMisQueue));
        ASSERT_TRUE(r.Arm());
        QElapsedTimer t;
        t.start();
        QString why;
        const QString queue = gMis->Lp(kMisQueue, gMis->PortraitDocument(), {}, &why);
        const double lpSeconds = double(t.elapsed()) / 1000.0;
        gMis->ClearMisbehaviour();
        gMis->Resume();
        const QString lpPrinted = Printed() ? CameOut({gMis->OutputFile(kMisQueue)}) : QString();
        gMis->CancelAll(kMisQueue);
        std::cout << "| " << r.Name << (met || r.Name.find("stopped") != std::string::npos ? "" : " (not met)")
                  << " | ends: yes, " << o.Seconds << " s | +" << o.PeakKb / 1024 << " MB | "
                  << (o.Raised.isEmpty() ? std::string("raised nothing") : "\"" + o.Raised.toStdString() + "\"")
                  << (printed.isEmpty() ? std::string(", nothing printed") : ", printed " + printed.toStdString())
                  << " | lp: " << lpSeconds << " s, "
                  << (queue == kMisQueue ? std::string("job taken") : "failed: " + why.simplified().toStdString())
                  << (lpPrinted.isEmpty() ? std::string(", nothing printed") : ", printed " + lpPrinted.toStdString())
                  << " |" << std::endl;
        EXPECT_LT(o.Seconds, 63.0);
        EXPECT_LT(o.PeakKb, 160L * 1024);
        if (o.Raised.isEmpty()) {
            EXPECT_EQ(printed, OnePageOf(kLegal)) << "a print that raised nothing";
        }
        if (!met && r.Name.find("gone at request") != std::string::npos)
            break;
    }
}

} // namespace
