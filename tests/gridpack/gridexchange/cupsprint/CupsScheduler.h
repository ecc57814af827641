#pragma once
// A CUPS scheduler of the test's own: cupsd in the foreground with its
// configuration, spool, logs and state in a scratch folder, listening on a
// domain socket there only, and the client side of this process (and of
// the tools it runs) pointed at it through CUPS_SERVER, its settings and
// instances (CUPS_SERVERROOT, HOME) in the scratch folder too. The client
// is a desktop user's: its settings folder (client.conf, the system's
// lpoptions) is not the scheduler's, so it cannot read the queues' PPD files
// and fetches them from the scheduler over HTTP, unless
// KALTEST_CUPS_CLIENT_READS_PPDS is set, when the client's settings folder is
// the scheduler's own, as for a user who may read its files. The client
// reaches the scheduler through a relay of the test's own that passes every
// byte as it came and can stop the scheduler as a PPD is asked for, or
// answer that request in the ways a print server or a go-between may
// (TPpdFault). The scheduler takes a client on its socket as the user it
// runs as when the client logs in with its own credentials, and encrypts a
// connection when asked. Queues print
// through a PPD made here into a file device, or raw, or through a device of
// the test's own, so that each job's pages can be read back as a PDF file.
// The scheduler is stopped when the object goes, and dies with the test
// program if that ends first.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>

namespace KalTest {

// A paper of a test queue's PPD: its name, its size and its printable area
// (points; the area as the PPD writes it, left, bottom, right, top).
struct TCupsPaper {
    QString Name;
    int Width = 0, Height = 0;
    int Left = 0, Bottom = 0, Right = 0, Top = 0;
};

// The paper's size in points as "widthxheight".
inline QString SizeOf(const TCupsPaper& p) { return QStringLiteral("%1x%2").arg(p.Width).arg(p.Height); }

// Papers the tests' queues print on.
inline const TCupsPaper kA4{QStringLiteral("A4"), 595, 842, 12, 12, 583, 830};
inline const TCupsPaper kLetter{QStringLiteral("Letter"), 612, 792, 18, 36, 594, 756};
inline const TCupsPaper kLegal{QStringLiteral("Legal"), 612, 1008, 18, 36, 594, 972};
// The paper of a printer that states none (A4 or Letter, as the locale's
// paper is), or whose only word on paper is its own media option: 10 points
// around the printable area.
inline const TCupsPaper kA4Default{QStringLiteral("A4"), 595, 842, 10, 10, 585, 832};
inline const TCupsPaper kLetterDefault{QStringLiteral("Letter"), 612, 792, 10, 10, 602, 782};

// A queue whose name begins so sends its PPD only to a user who logs in;
// its jobs are taken from anybody. The client works the login out from the
// user's own credentials on this machine (the peer's credentials on the
// scheduler's domain socket): nobody is asked for a password.
inline const QString kLoginQueuePrefix = QStringLiteral("Login");
// A queue whose name begins so answers nothing of its own (its PPD, its
// attributes, its jobs) but to a user who logs in: over the scheduler's
// socket the client logs in with the user's own credentials; over TCP
// (TcpServer) it has none to give and asks nobody for a password.
inline const QString kLockedQueuePrefix = QStringLiteral("Locked");

// What the next request for a PPD meets (TCupsScheduler::FaultAtPpdRequest).
enum class TPpdFault {
    Stop,     // the scheduler stops before it reads the request
    Close,    // the connection is closed, the request unread
    NotFound, // "404 Not Found" in the scheduler's place
    Slow,     // the request passed on after some seconds
    CutBody,  // the answer stops after a few bytes of the PPD (64, or Bytes); the connection stays open,
              // silent (for some seconds, then closed; none: for good)
    CutClose, // the answer stops after Bytes bytes of the PPD, and the relay closes the connection
    Chunked,  // the answer comes chunked, with no length stated: whole, or (Bytes >= 0) cut after Bytes
              // bytes of the PPD, before its last chunk, and the connection closed
    Gzip,     // the answer's body comes gzip-coded, its coded length stated: whole, or (Bytes >= 0) cut
              // after Bytes bytes of the coded body, and the connection closed
    Deflate,  // the answer's body comes deflate-coded (zlib), its coded length stated
    Http10,   // the answer comes as HTTP/1.0, with no length stated, ended by closing the connection
    Redirect, // "301 Moved Permanently" to the PPD at another place, in the scheduler's place
    CloseAfter, // the answer passes whole, and then the connection ends as a scheduler's idle one does:
                // closed for sending at once, and ended when the next request comes
    Upgrade,  // "426 Upgrade Required" in the scheduler's place to every request for the PPD on a
              // connection not encrypted, until the fault is cleared (ClearPpdFault); an encrypted
              // connection passes as it is
};

// What the relay does in the scheduler's place to the requests armed for
// (TCupsScheduler::Misbehave), beside the faults of a PPD's request: the
// ways a print server, or a go-between, fails a client.
enum class TMisbehaviour {
    DocumentReset,  // the document (Send-Document) is taken whole and the connection reset, unanswered
    DocumentSilent, // the document is taken whole and never answered (the connection closed after Seconds);
                    // Param 1: every request after it, on any connection, goes unanswered too for Seconds
    DocumentTrickle, // the document passes to the scheduler, whose answer to it comes a byte every Param ms
                     // (the connection closed after Seconds)
    PpdTrickle,     // a PPD's answer (Body, its length stated) comes a byte every Param ms (the connection
                    // closed after Seconds)
    PpdEndless,     // a PPD's answer comes chunked at full speed and never ends (closed after Param MB)
    PpdServed,      // a PPD's answer is Body, its length stated, in the scheduler's place
    RedirectAll,    // every request is answered "301 Moved Permanently" to itself, for Seconds
    UpgradeAll,     // every request on a connection not encrypted is answered "426 Upgrade Required", for
                    // Seconds; the upgrade to TLS (TUpgradeBy, Param) is the scheduler's own, after which the
                    // connection passes as it is, or the relay's (the scheduler reached over its socket as it is)
    ResetAt,        // the Param-th request from now (1: the next) is reset, unread, by the scheduler's side
    ResetAnswer,    // every answer to a request to "/" (the printers, the default one) is reset after Param bytes
};

// When a refusal of the relay's (TCupsScheduler::Refuse) is answered: as soon
// as the request's operation is read, as a scheduler refuses a request it
// reads no further, or once the request's body has come whole (a document:
// its last chunk), taken and dropped.
enum class TRefuseWhen { AtOnce, AfterBody };

// Who takes a connection's upgrade to TLS under TMisbehaviour::UpgradeAll
// (its Param).
enum TUpgradeBy {
    ubScheduler = 0,    // the scheduler
    ubTls13Tickets = 1, // the relay, TLS 1.3 sending session tickets after the handshake (as common servers do)
    ubTls13 = 2,        // the relay, TLS 1.3 without tickets
    ubTls12 = 3,        // the relay, TLS 1.2
    ubTls13Again = 4,   // the relay, TLS 1.3 with tickets, answering 426 to every request on the encrypted
                        // connection too
};

class TCupsScheduler {
public:
    TCupsScheduler();
    ~TCupsScheduler();
    TCupsScheduler(const TCupsScheduler&) = delete;
    TCupsScheduler& operator=(const TCupsScheduler&) = delete;

    // Starts the scheduler and waits until it answers; false with the
    // reason in Error when it cannot start here.
    bool Start();
    QString Error() const { return FError; }

    // A queue printing through a PDF-taking PPD of the papers given (the
    // first is its default) into the file OutputFile(Name). false with the
    // reason added as a test failure.
    bool AddQueue(const QString& Name, const QList<TCupsPaper>& Papers);
    // A queue like AddQueue's whose PPD is the text given.
    bool AddPpdQueue(const QString& Name, const QString& PpdText);
    // The PPD the scheduler keeps for the queue and sends when asked, as it
    // stands (empty when it has none).
    QString ServedPpd(const QString& Name) const;
    // The queue stops or starts taking jobs (cupsreject / cupsaccept).
    bool Reject(const QString& Name, const QString& Reason);

    // Deletes the queue (lpadmin -x).
    bool RemoveQueue(const QString& Name);
    // Cancels every job of the queue left pending.
    bool CancelAll(const QString& Name);
    // Stops the scheduler where it stands (SIGSTOP) and lets it go on
    // (SIGCONT): a scheduler that takes connections but answers nothing.
    bool Pause();
    bool Resume();
    // The next request for a PPD (for Queue's only, unless it is empty; and
    // that one only) meets the fault: a stop (SIGSTOP) of the scheduler
    // before it reads it, which is silent from then on until Resume, or a
    // fault of the relay's on that request's connection (Seconds, Bytes:
    // the fault's, as TPpdFault tells; Bytes -1: the fault's own). Resume
    // also forgets a fault not met yet. PpdFaultMet: the fault armed last was
    // met.
    bool FaultAtPpdRequest(TPpdFault Fault, int Seconds = 0, int Bytes = -1, const QString& Queue = QString());
    bool PpdFaultMet() const;
    // Forgets the fault armed, met or not.
    void ClearPpdFault();
    // The relay misbehaves so from the next request on, until cleared
    // (ClearMisbehaviour, or once met for the faults of one request);
    // MisbehaviourMet: a request met it. Requests(): those the relay saw
    // since it was armed.
    bool Misbehave(TMisbehaviour Kind, int Param = 0, int Seconds = 0, const QByteArray& Body = QByteArray());
    bool MisbehaviourMet() const;
    int MisbehaviourRequests() const;
    void ClearMisbehaviour();
    // Every request of the operations named (IPP operations by their names,
    // "Create-Job", "Send-Document"...; "GET" for every request for a PPD)
    // is answered with the HTTP status in the scheduler's place, and nothing
    // of it passed on, until cleared (ClearMisbehaviour), beside any
    // misbehaviour or fault armed: 401 "Unauthorized" asking for a login by
    // password (Basic), which the client has none to give, and, with
    // OwnLogin, by the user's own credentials too (PeerCred, as the
    // scheduler asks on its socket), which the client gives and is refused
    // again; 403 "Forbidden"; any other status with Reason as its words.
    // Refusals: the requests refused since it was armed.
    bool Refuse(const QStringList& Operations, int Status, TRefuseWhen When = TRefuseWhen::AtOnce,
                const QByteArray& Reason = QByteArray(), bool OwnLogin = false);
    // The same, answered as a print system refuses in IPP: "200 OK" with an
    // IPP answer of that status (client-error-forbidden...) and Message as
    // its status-message (none when empty).
    bool RefuseInIpp(const QStringList& Operations, int IppStatus, const QByteArray& Message,
                     TRefuseWhen When = TRefuseWhen::AtOnce);
    int Refusals() const;
    // The requests for a PPD the relay has passed on or met with a fault
    // since the scheduler started, by the resource asked for
    // ("/printers/<queue>.ppd").
    std::map<QString, int> PpdRequests() const;
    // The requests the scheduler answered so far, one access log line each.
    QStringList Requests() const;

    // The relay's address on the loopback network ("127.0.0.1:<port>"),
    // where it passes every connection on as on its socket: the scheduler
    // reached over TCP.
    QString TcpServer() const;

    QString OutputFile(const QString& Name) const;
    // The state (job-state: 3 pending ... 7 canceled, 8 aborted, 9
    // completed) of every job the queue was ever given, by job id (IPP
    // Get-Jobs).
    std::map<int, int> JobStates(const QString& Name);
    // Every job the queue was ever given, finished or not (lpstat); every
    // job of every queue for an empty name.
    QStringList Jobs(const QString& Name);
    // Waits until no job of the queue (of any queue, for an empty name) is
    // pending or printing (at most TimeoutMs); false when one still is.
    bool WaitIdle(const QString& Name, int TimeoutMs = 30000);
    // The media of the pages the queue printed, one per page log line.
    QStringList LoggedMedia(const QString& Name);

    // The other kinds of queue a desktop meets. Each prints into
    // OutputFile(Name) through a device of the test's own, a backend that
    // copies the job into that file (the scheduler's file device writes
    // nothing for a queue without filters).
    // A raw queue: no PPD and no media attributes; its jobs reach the device
    // as they were sent.
    bool AddRawQueue(const QString& Name);
    // A PPD queue like AddQueue's whose device sleeps Seconds before it
    // takes each job.
    bool AddSleepingQueue(const QString& Name, const QList<TCupsPaper>& Papers, int Seconds);
    // A class of the queues given (lpadmin -c), taking jobs; its jobs print
    // on one of them.
    bool AddClass(const QString& Name, const QStringList& Members);
    // The instance "Queue/Instance" with its own options ("name=value",
    // lpoptions -o). Instances live in lpoptions files: the client side of
    // this process and its tools keep theirs in the scratch folder.
    bool AddInstance(const QString& Queue, const QString& Instance, const QStringList& Options);
    // The user's own options ("name=value", lpoptions -o) of a printer, a
    // queue or "queue/instance": the client side hands them with the
    // printer's list, as it does an instance's.
    bool SetUserOptions(const QString& Printer, const QStringList& Options);
    // Makes the printer the user's default one with those options
    // (lpoptions -d), and forgets the user's options of a printer and that
    // it is the default (lpoptions -x).
    bool SetUserDefault(const QString& Printer, const QStringList& Options);
    bool ClearUserOptions(const QString& Printer);
    // The job attributes of the queue's newest job as the scheduler keeps
    // them (Get-Job-Attributes, all), each value as text (a list
    // joined by ","); empty when the queue has had no job.
    std::map<QString, QString> LastJobAttributes(const QString& Queue);
    // Makes the queue the scheduler's default one (lpadmin -d).
    bool SetDefault(const QString& Name);
    // The user's lpoptions file as it stands (empty when there is none), and
    // the file written with that text as it is (no line rewritten, as
    // lpoptions would: "landscape=" stays an empty value), or removed for an
    // empty text. false with a test failure when it cannot be written.
    QString UserOptions() const;
    bool WriteUserOptions(const QString& Text);
    // A one-page portrait A4 PDF document in the scratch folder, the
    // witness's document.
    QString PortraitDocument();
    // Prints the file with lp, the print system's own command, as the user
    // would: "-d Printer" unless Printer is empty, and "-o" for each option.
    // The queue the job was given to (lp's "request id is <queue>-<id>"), or
    // empty with lp's error in Error.
    // Server: another print server than this one's relay (lp -h).
    QString Lp(const QString& Printer, const QString& File, const QStringList& Options = {},
               QString* Error = nullptr, const QString& Server = QString());
    // The queue takes jobs only from a user who gives a password: the
    // user's own credentials on this machine do not make that user.
    bool RequirePassword(const QString& Name);

private:
    // Runs a CUPS tool against this scheduler; its output, or a test
    // failure naming what it printed.
    bool Tool(const QString& Program, const QStringList& Args, QByteArray* Out = nullptr);
    // The test's own device writing into OutputFile(Name), sleeping Seconds
    // before it takes a job.
    QString Device(const QString& Name, int Seconds = 0) const;
    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FDaemon;
    // The go-between of the client side and the scheduler.
    class TRelay;
    std::unique_ptr<TRelay> FRelay;
    QString FError;
    // The client's settings folder and home before Start pointed them here
    // (nullopt: not set).
    std::optional<QByteArray> FServerRoot, FHome;
};

// An environment variable's value, nullopt when it is not set; and the
// variable put back so.
std::optional<QByteArray> SavedEnv(const char* Name);
void RestoreEnv(const char* Name, const std::optional<QByteArray>& Value);

// The one scheduler of the test program, started by the first call and
// stopped after the program's last test: the client side of this process
// keeps the server it found first, so every suite of the program shares it.
// nullptr when it cannot start here, with the reason in Error.
TCupsScheduler* SharedCupsScheduler(QString& Error);

} // namespace KalTest
