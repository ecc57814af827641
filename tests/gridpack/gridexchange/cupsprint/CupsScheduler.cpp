// The test's own CUPS scheduler.
#include "CupsScheduler.h"
#include "support/MachineLoad.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>
#include <gnutls/gnutls.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace KalTest {

namespace {

bool WriteText(const QString& Path, const QString& Text)
{
    QFile f(Path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(Text.toUtf8()) >= 0;
}

QString ReadText(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The last lines of a log, to tell why the scheduler did not start.
QString Tail(const QString& Text, int Lines)
{
    QStringList l = Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (l.size() > Lines)
        l = l.mid(l.size() - Lines);
    return l.join(QLatin1Char('\n'));
}

// A PPD whose printer takes PDF as it comes (after the page-setting filter
// every queue runs), with the papers given.
QString Ppd(const QString& Name, const QList<TCupsPaper>& Papers)
{
    const QString def = Papers.first().Name;
    QString s;
    s += QStringLiteral("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                        "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                        "*PCFileName: \"KALTEST.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n");
    s += QStringLiteral("*ModelName: \"%1\"\n*ShortNickName: \"%1\"\n*NickName: \"%1\"\n").arg(Name);
    s += QStringLiteral("*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
                        "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
                        "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n*cupsVersion: 2.4\n"
                        "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n");
    for (const char* key : {"PageSize", "PageRegion"}) {
        const QString k = QString::fromLatin1(key);
        s += QStringLiteral("*OpenUI *%1/Media Size: PickOne\n*OrderDependency: 10 AnySetup *%1\n*Default%1: %2\n")
                 .arg(k, def);
        for (const TCupsPaper& p : Papers)
            s += QStringLiteral("*%1 %2/%2: \"<</PageSize[%3 %4]>>setpagedevice\"\n")
                     .arg(k, p.Name)
                     .arg(p.Width)
                     .arg(p.Height);
        s += QStringLiteral("*CloseUI: *%1\n").arg(k);
    }
    s += QStringLiteral("*DefaultImageableArea: %1\n").arg(def);
    for (const TCupsPaper& p : Papers)
        s += QStringLiteral("*ImageableArea %1/%1: \"%2 %3 %4 %5\"\n")
                 .arg(p.Name)
                 .arg(p.Left)
                 .arg(p.Bottom)
                 .arg(p.Right)
                 .arg(p.Top);
    s += QStringLiteral("*DefaultPaperDimension: %1\n").arg(def);
    for (const TCupsPaper& p : Papers)
        s += QStringLiteral("*PaperDimension %1/%1: \"%2 %3\"\n").arg(p.Name).arg(p.Width).arg(p.Height);
    s += QStringLiteral("*DefaultFont: Courier\n");
    return s;
}

// The scheduler's own programs (filters, backends) as installed.
QString SystemServerBin()
{
    for (const char* d : {"/usr/lib/cups", "/usr/libexec/cups", "/usr/lib64/cups"})
        if (QFileInfo(QString::fromLatin1(d) + QStringLiteral("/backend")).isDir())
            return QString::fromLatin1(d);
    return QString();
}

// The test's device: "kaltest:<file>[?sleep=<seconds>]" copies each job into
// the file, after sleeping when asked. Run without arguments a backend names
// the devices it finds: none.
const char* const kBackend = R"(#!/bin/sh
[ $# -eq 0 ] && exit 0
uri=${DEVICE_URI#kaltest:}
file=${uri%%\?*}
case "$uri" in *\?sleep=*) sleep "${uri##*sleep=}" ;; esac
if [ $# -ge 6 ]; then cat "$6" > "$file"; else cat > "$file"; fi
)";

// The scheduler's program folder in the scratch folder d: the system's
// programs, and beside its backends the test's own.
bool MakeServerBin(const QString& d, const QString& System)
{
    const QString bin = d + QStringLiteral("/bin");
    if (!QDir().mkpath(bin + QStringLiteral("/backend")))
        return false;
    // Run as root, the scheduler runs only programs that no one else may change.
    const auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                      QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(bin, exec);
    QFile::setPermissions(bin + QStringLiteral("/backend"), exec);
    for (const QFileInfo& f : QDir(System).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (f.fileName() != QLatin1String("backend"))
            QFile::link(f.absoluteFilePath(), bin + QLatin1Char('/') + f.fileName());
    for (const QFileInfo& f : QDir(System + QStringLiteral("/backend")).entryInfoList(QDir::Files | QDir::System))
        QFile::link(f.absoluteFilePath(), bin + QStringLiteral("/backend/") + f.fileName());
    const QString backend = bin + QStringLiteral("/backend/kaltest");
    return WriteText(backend, QString::fromLatin1(kBackend)) && QFile::setPermissions(backend, exec);
}

} // namespace

// A body coded as HTTP's content coding of that name ("gzip" or "deflate",
// the zlib format) codes it; empty when zlib fails.
QByteArray Coded(const QByteArray& Body, bool Gzip)
{
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, Gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&z, uLong(Body.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Body.constData()));
    z.avail_in = uInt(Body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int done = deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return done == Z_STREAM_END ? out : QByteArray();
}

// The scheduler's answer to a request for a PPD as a fault of the answer's
// passes it on to the client: its head, then Bytes bytes of its body (-1:
// all), after which a cut body stays silent (CutBody) or the connection is
// closed (CutClose, a Chunked answer cut short); a Chunked answer has its
// Content-Length taken out and its body sent in chunks, ended by the last
// chunk when whole. A Gzip or Deflate answer comes once whole, its body
// coded and its coded length stated (a Gzip answer cut after Bytes bytes of
// that); an Http10 answer comes as HTTP/1.0 with no length, ended by
// closing. Whatever comes after the answer passes as it comes.
class TAnswerFault {
public:
    TAnswerFault(TPpdFault Fault, int Bytes) : FFault(Fault), FBytes(Bytes) {}
    // The bytes to send for Data from the scheduler; Close: end the
    // connection after them.
    QByteArray Pass(const QByteArray& Data, bool& Close)
    {
        Close = false;
        if (FSilent)
            return {};
        QByteArray out;
        QByteArray body;
        if (!FHeadDone) {
            FHead += Data;
            const qsizetype end = FHead.indexOf("\r\n\r\n");
            if (end < 0)
                return {};
            FHeadDone = true;
            body = FHead.mid(end + 4);
            QByteArray head = FHead.left(end + 2);
            FHead.clear();
            // "Content-Length: n" in any case.
            for (const QByteArray& line : head.split('\n')) {
                const QByteArray l = line.trimmed();
                if (l.toLower().startsWith("content-length:"))
                    FLeft = l.mid(15).trimmed().toLongLong();
            }
            if (FFault != TPpdFault::CutBody && FFault != TPpdFault::CutClose && FFault != TPpdFault::CloseAfter) {
                QByteArray kept;
                for (const QByteArray& line : head.split('\n'))
                    if (!line.trimmed().isEmpty() && !line.trimmed().toLower().startsWith("content-length:"))
                        kept += line + '\n';
                head = kept;
            }
            if (FFault == TPpdFault::Chunked)
                head += "Transfer-Encoding: chunked\r\n";
            if (FFault == TPpdFault::Http10 && head.startsWith("HTTP/1.1"))
                head = "HTTP/1.0" + head.mid(8);
            if (FFault == TPpdFault::Gzip || FFault == TPpdFault::Deflate)
                FCodedHead = head;
            else
                out = head + "\r\n";
        } else {
            body = Data;
        }
        // The answer's own body, and what comes after it.
        const qsizetype own = FLeft < 0 ? body.size() : qsizetype(std::min<qint64>(body.size(), FLeft));
        QByteArray part = body.left(own);
        const QByteArray after = body.mid(own);
        if (FLeft >= 0)
            FLeft -= own;
        if (FFault == TPpdFault::Gzip || FFault == TPpdFault::Deflate) {
            FBody += part;
            if (FLeft != 0)
                return {};
            FDone = true;
            QByteArray coded = Coded(FBody, FFault == TPpdFault::Gzip);
            QByteArray head = FCodedHead + "Content-Encoding: " + (FFault == TPpdFault::Gzip ? "gzip" : "deflate") +
                              "\r\nContent-Length: " + QByteArray::number(coded.size()) + "\r\n\r\n";
            if (FBytes >= 0 && FBytes < coded.size()) {
                Close = true;
                return head + coded.left(FBytes);
            }
            return head + coded + after;
        }
        bool cut = false;
        if (FBytes >= 0 && FPassed + part.size() >= FBytes && (FPassed + part.size() > FBytes || FLeft != 0)) {
            part = part.left(FBytes - FPassed);
            cut = true;
        }
        FPassed += part.size();
        if (FFault == TPpdFault::Chunked) {
            if (!part.isEmpty())
                out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
            if (!cut && FLeft == 0)
                out += "0\r\n\r\n";
        } else {
            out += part;
        }
        if (cut) {
            if (FFault == TPpdFault::CutBody)
                FSilent = true;
            else
                Close = true;
            return out;
        }
        if (FLeft == 0) {
            FDone = true;
            // An HTTP/1.0 answer of no stated length ends with the
            // connection.
            if (FFault == TPpdFault::Http10) {
                Close = true;
                return out;
            }
            out += after;
        }
        return out;
    }
    // The answer has passed whole: the fault is over.
    bool Done() const { return FDone; }
    TPpdFault Fault() const { return FFault; }

private:
    const TPpdFault FFault;
    const int FBytes;
    QByteArray FHead, FCodedHead, FBody;
    bool FHeadDone = false;
    qint64 FLeft = -1, FPassed = 0;
    bool FSilent = false, FDone = false;
};

// A request the relay refuses in the scheduler's place, on one connection:
// none of its bytes passes on. The refusal is sent at once, or once the
// request's body has come whole (after a "100 Continue" when the client
// waits for one before its body), and the body's bytes are dropped until
// then.
class TRefusal {
public:
    // Request: the request's bytes so far, its head whole.
    TRefusal(const QByteArray& Request, QByteArray Answer, bool AfterBody)
        : FAnswer(std::move(Answer)), FAfterBody(AfterBody)
    {
        const qsizetype end = Request.indexOf("\r\n\r\n");
        for (const QByteArray& line : Request.left(end).toLower().split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.startsWith("content-length:"))
                FLeft = l.mid(15).trimmed().toLongLong();
            else if (l.startsWith("transfer-encoding:") && l.contains("chunked"))
                FChunked = true;
            else if (l.startsWith("expect:") && l.contains("100-continue"))
                FExpects = true;
        }
        FFirst = Take(Request.mid(end + 4));
    }
    // What to send the client first.
    QByteArray First() const { return FFirst; }
    // Takes more of the request's body; what to send the client for it.
    QByteArray Take(const QByteArray& Body)
    {
        QByteArray out;
        if (!FAnswered && !FAfterBody) {
            out = FAnswer;
            FAnswered = true;
        } else if (!FAnswered && FExpects && !FContinued) {
            out = "HTTP/1.1 100 Continue\r\n\r\n";
            FContinued = true;
        }
        if (FChunked) {
            // The body ends with its last chunk, of no bytes.
            FTail = (FTail + Body).right(5);
            FOver = FTail == "0\r\n\r\n";
        } else {
            FLeft -= Body.size();
            FOver = FLeft <= 0;
        }
        if (FOver && !FAnswered) {
            out += FAnswer;
            FAnswered = true;
        }
        return out;
    }
    // The request's body came whole.
    bool Over() const { return FOver; }
    bool Answered() const { return FAnswered; }

private:
    const QByteArray FAnswer;
    const bool FAfterBody;
    qint64 FLeft = 0;
    bool FChunked = false, FExpects = false, FContinued = false, FAnswered = false, FOver = false;
    QByteArray FTail, FFirst;
};

// The relay of the client side to the scheduler: a domain socket of its own
// whose every connection is passed on, byte for byte both ways, to the
// scheduler's socket. A fault armed is met (once) by the next request for a
// PPD, a GET of a ".ppd" resource.
class TCupsScheduler::TRelay {
public:
    explicit TRelay(const QString& Upstream) : FUpstream(Upstream.toLocal8Bit()) {}
    ~TRelay()
    {
        if (FWake[1] >= 0) {
            [[maybe_unused]] const ssize_t woken = write(FWake[1], "x", 1);
        }
        if (FAcceptor.joinable())
            FAcceptor.join();
        {
            // Connections still open end on both sides, and their pumps with
            // them.
            std::unique_lock<std::mutex> lock(FMutex);
            for (int fd : FOpen)
                shutdown(fd, SHUT_RDWR);
            FIdle.wait(lock, [this] { return FPumps == 0; });
        }
        for (int fd : {FListen, FListenTcp, FWake[0], FWake[1]})
            if (fd >= 0)
                close(fd);
    }
    TRelay(const TRelay&) = delete;
    TRelay& operator=(const TRelay&) = delete;

    // Listens on the socket Path; false with the reason in Error.
    bool Start(const QString& Path, QString& Error)
    {
        const QByteArray path = Path.toLocal8Bit();
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof addr.sun_path) {
            Error = QStringLiteral("the relay's socket path is too long: ") + Path;
            return false;
        }
        memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        FListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (FListen < 0 || bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(FListen, 64) != 0 || pipe2(FWake, O_CLOEXEC) != 0) {
            Error = QStringLiteral("the relay cannot listen on %1: %2").arg(Path, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        // The same on a port of the loopback network, which the system
        // chooses.
        sockaddr_in tcp{};
        tcp.sin_family = AF_INET;
        tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof tcp;
        FListenTcp = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (FListenTcp < 0 || bind(FListenTcp, reinterpret_cast<sockaddr*>(&tcp), sizeof tcp) != 0 ||
            listen(FListenTcp, 64) != 0 || getsockname(FListenTcp, reinterpret_cast<sockaddr*>(&tcp), &length) != 0) {
            Error = QStringLiteral("the relay cannot listen on the loopback network: %1")
                        .arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        FTcpPort = ntohs(tcp.sin_port);
        FAcceptor = std::thread([this] { Accept(); });
        return true;
    }
    int TcpPort() const { return FTcpPort; }
    // The next request for a PPD (of Queue's, when given) meets the fault
    // (once); a stop runs Stop before the request is passed on. Disarm
    // forgets a fault not met yet.
    void Arm(TPpdFault Fault, int Seconds, int Bytes, const QString& Queue, std::function<bool()> Stop)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FFault = Fault;
        FSeconds = Seconds;
        FBytes = Bytes;
        FQueue = Queue.toUtf8();
        FStop = std::move(Stop);
        FMet = false;
    }
    // The requests for a PPD seen, by resource.
    std::map<QString, int> PpdRequests() const
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FPpdRequests;
    }
    void Disarm()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FFault.reset();
    }
    // The fault armed last was met (a stop: and the scheduler stopped).
    bool Met() const
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FMet;
    }

private:
    void Accept()
    {
        for (;;) {
            pollfd fds[3] = {{FListen, POLLIN, 0}, {FListenTcp, POLLIN, 0}, {FWake[0], POLLIN, 0}};
            if (poll(fds, 3, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[2].revents)
                return;
            const int client = accept4(fds[0].revents ? FListen : FListenTcp, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::lock_guard<std::mutex> lock(FMutex);
            FOpen.push_back(client);
            ++FPumps;
            std::thread([this, client] { Pump(client); }).detach();
        }
    }
    // Passes one connection on until either side ends it.
    void Pump(int Client)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        memcpy(addr.sun_path, FUpstream.constData(), size_t(std::min<qsizetype>(FUpstream.size(), sizeof addr.sun_path - 1)));
        const int up = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (up >= 0 && ::connect(up, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            {
                std::lock_guard<std::mutex> lock(FMutex);
                FOpen.push_back(up);
            }
            std::vector<char> buf(65536);
            bool open = true;
            // The answer to a request met with a fault of the answer's
            // (none: answers pass as they come), and when the relay ends the
            // connection (none: never).
            std::optional<TAnswerFault> answer;
            std::optional<std::chrono::steady_clock::time_point> endAt;
            // Closed for sending after an answer: the next request ends the
            // connection.
            bool closing = false;
            // A misbehaviour met on this connection: the client's bytes are
            // dropped (a document taken unanswered; a request answered by the
            // relay), the rest of an answer dropped after some bytes, or the
            // connection passing as it is once encrypted.
            std::optional<TMisbehaviour> swallowing;
            std::optional<qint64> answerLeft;
            // The scheduler's answers trickled to the client: a byte every
            // so many ms, until the time given.
            std::optional<std::pair<int, std::chrono::steady_clock::time_point>> trickle;
            bool encrypted = false;
            // While a refusal is armed, a request's bytes are held until its
            // operation can be read (at most kHoldMs with nothing more
            // coming: then they pass on as they are); a request refused,
            // until its bytes have come.
            constexpr int kHoldMs = 1000;
            QByteArray held;
            std::optional<TRefusal> refused;
            while (open) {
                pollfd fds[2] = {{Client, POLLIN, 0}, {up, POLLIN, 0}};
                int wait = -1;
                if (endAt)
                    wait = int(std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       *endAt - std::chrono::steady_clock::now())
                                                       .count()));
                if (!held.isEmpty())
                    wait = wait < 0 ? kHoldMs : std::min(wait, kHoldMs);
                const int ready = poll(fds, 2, wait);
                if (ready < 0) {
                    open = errno == EINTR;
                    continue;
                }
                if (ready == 0 && !held.isEmpty()) {
                    open = Send(up, held);
                    held.clear();
                    continue;
                }
                if (ready == 0) {
                    open = false;
                    continue;
                }
                for (int i = 0; i < 2 && open; ++i) {
                    if (!fds[i].revents)
                        continue;
                    const ssize_t n = recv(fds[i].fd, buf.data(), buf.size(), 0);
                    if (n <= 0) {
                        open = false;
                        break;
                    }
                    QByteArray data = QByteArray::fromRawData(buf.data(), qsizetype(n));
                    if (i == 0 && !encrypted) {
                        // The rest of a request refused is dropped; a client
                        // refused at once may send none, and its next request
                        // begins.
                        if (refused && !(refused->Answered() && IsRequest(data))) {
                            open = Send(Client, refused->Take(data));
                            if (refused->Over())
                                refused.reset();
                            continue;
                        }
                        refused.reset();
                        if (!held.isEmpty() || IsRequest(data)) {
                            held += data;
                            const TJudged judged = Judge(held);
                            if (judged.Verdict == TJudged::Hold)
                                continue;
                            data = held;
                            held.clear();
                            if (judged.Verdict == TJudged::Refuse) {
                                refused.emplace(data, judged.Answer, judged.AfterBody);
                                open = Send(Client, refused->First());
                                if (refused->Over())
                                    refused.reset();
                                continue;
                            }
                        }
                    }
                    if (i == 1 && trickle) {
                        // A "100 Continue" before the answer passes as it
                        // comes: the document is sent after it.
                        qsizetype interim = 0;
                        while (data.mid(interim).startsWith("HTTP/1.1 100") && data.indexOf("\r\n\r\n", interim) >= 0)
                            interim = data.indexOf("\r\n\r\n", interim) + 4;
                        open = Send(Client, data.left(interim)) &&
                               Trickle(Client, data.mid(interim), trickle->first, trickle->second);
                        continue;
                    }
                    if (i == 1 && answerLeft) {
                        const qsizetype pass = qsizetype(std::min<qint64>(*answerLeft, data.size()));
                        Send(Client, data.left(pass));
                        *answerLeft -= pass;
                        if (*answerLeft <= 0) {
                            Reset(Client);
                            open = false;
                        }
                        continue;
                    }
                    if (i == 0 && !encrypted) {
                        const TMisStep step = Misbehaving(data, swallowing, encrypted);
                        if (step.Kind == TMisStep::Drop)
                            continue;
                        if (step.Kind == TMisStep::Reset) {
                            Reset(Client);
                            open = false;
                            continue;
                        }
                        if (step.Kind == TMisStep::Answer) {
                            open = Send(Client, step.Bytes);
                            continue;
                        }
                        if (step.Kind == TMisStep::Silent) {
                            endAt = std::chrono::steady_clock::now() + std::chrono::seconds(step.Seconds);
                            continue;
                        }
                        if (step.Kind == TMisStep::Serve) {
                            Serve(Client, step);
                            open = false;
                            continue;
                        }
                        if (step.Kind == TMisStep::CutAnswer)
                            answerLeft = step.Param;
                        if (step.Kind == TMisStep::Trickle)
                            trickle.emplace(step.Param,
                                            std::chrono::steady_clock::now() + std::chrono::seconds(step.Seconds));
                        if (step.Kind == TMisStep::Tls) {
                            TlsPump(Client, up, step.Param, step.Seconds);
                            open = false;
                            continue;
                        }
                    }
                    if (i == 1 && answer) {
                        bool close = false;
                        const QByteArray out = answer->Pass(data, close);
                        open = Send(Client, out) && !close;
                        if (answer->Done()) {
                            if (answer->Fault() == TPpdFault::CloseAfter) {
                                shutdown(Client, SHUT_WR);
                                closing = true;
                            }
                            answer.reset();
                        }
                        continue;
                    }
                    if (i == 0 && closing) {
                        open = false;
                        continue;
                    }
                    if (i == 0) {
                        int bytes = -1;
                        QByteArray resource;
                        const std::optional<TPpdFault> fault = Passing(data, bytes, resource);
                        switch (fault.value_or(TPpdFault::Stop)) {
                        case TPpdFault::Close:
                            open = false;
                            continue;
                        case TPpdFault::NotFound:
                            Send(Client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
                            continue;
                        case TPpdFault::Redirect:
                            Send(Client, "HTTP/1.1 301 Moved Permanently\r\nLocation: http://localhost:631/ppd" +
                                             resource + "\r\nContent-Length: 0\r\n\r\n");
                            continue;
                        case TPpdFault::Upgrade:
                            Send(Client, "HTTP/1.1 426 Upgrade Required\r\nUpgrade: TLS/1.2,TLS/1.3,HTTP/1.1\r\n"
                                         "Connection: Upgrade\r\nContent-Length: 0\r\n\r\n");
                            continue;
                        case TPpdFault::Slow:
                            std::this_thread::sleep_for(std::chrono::seconds(FSeconds));
                            break;
                        case TPpdFault::CutBody:
                            answer.emplace(TPpdFault::CutBody, bytes < 0 ? 64 : bytes);
                            if (FSeconds > 0)
                                endAt = std::chrono::steady_clock::now() + std::chrono::seconds(FSeconds);
                            break;
                        case TPpdFault::CutClose:
                            answer.emplace(TPpdFault::CutClose, std::max(bytes, 0));
                            break;
                        case TPpdFault::Chunked:
                        case TPpdFault::Gzip:
                        case TPpdFault::Deflate:
                        case TPpdFault::Http10:
                        case TPpdFault::CloseAfter:
                            answer.emplace(*fault, bytes);
                            break;
                        case TPpdFault::Stop:
                            break;
                        }
                    }
                    open = Send(fds[1 - i].fd, data);
                }
            }
        }
        std::lock_guard<std::mutex> lock(FMutex);
        for (int fd : {Client, up})
            if (fd >= 0) {
                FOpen.erase(std::remove(FOpen.begin(), FOpen.end(), fd), FOpen.end());
                close(fd);
            }
        --FPumps;
        FIdle.notify_all();
    }
    // A client's request passes: a request for a PPD is counted and meets
    // the fault armed for it, which is told with its Bytes and the resource
    // asked for (none for any other request or none armed); a stop has
    // stopped the scheduler. A fault is met once, but for Upgrade, met until
    // it is cleared.
    std::optional<TPpdFault> Passing(const QByteArray& Data, int& Bytes, QByteArray& Resource)
    {
        const QByteArray line = Data.left(Data.indexOf('\n'));
        if (!line.startsWith("GET ") || !line.contains(".ppd "))
            return std::nullopt;
        const QByteArray resource = line.mid(4, line.indexOf(' ', 4) - 4);
        Resource = resource;
        std::lock_guard<std::mutex> lock(FMutex);
        ++FPpdRequests[QString::fromUtf8(resource)];
        if (!FQueue.isEmpty() && resource != "/printers/" + FQueue + ".ppd")
            return std::nullopt;
        const std::optional<TPpdFault> fault = FFault;
        if (fault != TPpdFault::Upgrade)
            FFault.reset();
        Bytes = FBytes;
        if (fault)
            FMet = *fault != TPpdFault::Stop || (FStop && FStop());
        return fault;
    }
    // What becomes of a request while a refusal is armed: it passes on, it
    // is held until its operation can be read, or it is refused with Answer
    // (at once, or after its body).
    struct TJudged {
        enum { Pass, Hold, Refuse } Verdict = Pass;
        QByteArray Answer;
        bool AfterBody = false;
    };
    TJudged Judge(const QByteArray& Request)
    {
        TJudged judged;
        std::lock_guard<std::mutex> lock(FMutex);
        if (FRefuseAnswer.isEmpty())
            return judged;
        const qsizetype end = Request.indexOf("\r\n\r\n");
        if (end < 0) {
            if (Request.size() < 65536)
                judged.Verdict = TJudged::Hold;
            return judged;
        }
        const QByteArray line = Request.left(Request.indexOf('\n')).trimmed();
        bool refuse = false;
        int requestId = 1;
        if (line.startsWith("GET ")) {
            refuse = FRefusePpd && line.split(' ').value(1).endsWith(".ppd");
        } else if (line.startsWith("POST ")) {
            // The IPP request's first bytes: its version and its operation.
            QByteArray body = Request.mid(end + 4);
            if (Request.left(end).toLower().contains("transfer-encoding: chunked")) {
                const qsizetype size = body.indexOf("\r\n");
                body = size < 0 ? QByteArray() : body.mid(size + 2);
            }
            if (body.size() < 4) {
                judged.Verdict = TJudged::Hold;
                return judged;
            }
            const int operation = (uchar(body[2]) << 8) | uchar(body[3]);
            refuse = std::find(FRefuseOperations.begin(), FRefuseOperations.end(), operation) != FRefuseOperations.end();
            if (body.size() >= 8)
                requestId = int((uint(uchar(body[4])) << 24) | (uint(uchar(body[5])) << 16) |
                                (uint(uchar(body[6])) << 8) | uint(uchar(body[7])));
        }
        if (!refuse)
            return judged;
        ++FRefusals;
        judged.Verdict = TJudged::Refuse;
        judged.Answer = FRefuseIpp ? IppAnswer(FRefuseIpp, FRefuseMessage, requestId) : FRefuseAnswer;
        judged.AfterBody = FRefuseWhen == TRefuseWhen::AfterBody;
        return judged;
    }

    // An HTTP answer "200 OK" holding an IPP answer of that status, with
    // the message as its status-message (none when empty).
    static QByteArray IppAnswer(int Status, const QByteArray& Message, int RequestId)
    {
        ipp_t* ipp = ippNew();
        ippSetVersion(ipp, 2, 0);
        ippSetStatusCode(ipp, ipp_status_t(Status));
        ippSetRequestId(ipp, RequestId);
        ippAddString(ipp, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
        ippAddString(ipp, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
        if (!Message.isEmpty())
            ippAddString(ipp, IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr, Message.constData());
        QByteArray body;
        ippWriteIO(
            &body,
            [](void* To, ipp_uchar_t* Bytes, size_t Length) -> ssize_t {
                static_cast<QByteArray*>(To)->append(reinterpret_cast<const char*>(Bytes), qsizetype(Length));
                return ssize_t(Length);
            },
            1, nullptr, ipp);
        ippDelete(ipp);
        return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    }

public:
    void Refuse(const QStringList& Operations, int Status, TRefuseWhen When, const QByteArray& Reason, bool OwnLogin,
                int IppStatus = 0)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FRefuseIpp = IppStatus;
        FRefuseMessage = Reason;
        FRefuseOperations.clear();
        FRefusePpd = false;
        for (const QString& o : Operations) {
            if (o == QStringLiteral("GET"))
                FRefusePpd = true;
            else
                FRefuseOperations.push_back(ippOpValue(o.toLatin1().constData()));
        }
        const QByteArray reason = !Reason.isEmpty() ? Reason
                                  : Status == 401 ? QByteArrayLiteral("Unauthorized")
                                  : Status == 403 ? QByteArrayLiteral("Forbidden")
                                                  : QByteArrayLiteral("Refused");
        FRefuseAnswer = "HTTP/1.1 " + QByteArray::number(Status) + " " + reason + "\r\n" +
                        (Status != 401 ? QByteArray()
                         : OwnLogin    ? QByteArrayLiteral("WWW-Authenticate: Basic realm=\"CUPS\", PeerCred\r\n")
                                       : QByteArrayLiteral("WWW-Authenticate: Basic realm=\"CUPS\"\r\n")) +
                        "Content-Length: 0\r\n\r\n";
        FRefuseWhen = When;
        FRefusals = 0;
    }
    int Refusals() const
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FRefusals;
    }
    void Misbehave(TMisbehaviour Kind, int Param, int Seconds, const QByteArray& Body)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FMis = Kind;
        FMisParam = Param;
        FMisSeconds = Seconds;
        FMisBody = Body;
        FMisMet = false;
        FMisRequests = 0;
        FMisUntil = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    }
    void ClearMisbehaviour()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FMis.reset();
        FMuteUntil = {};
        FRefuseAnswer.clear();
    }
    bool MisbehaviourMet() const
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FMisMet;
    }
    int MisbehaviourRequests() const
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FMisRequests;
    }

private:
    // What the relay does with a client's bytes when misbehaving.
    struct TMisStep {
        enum { Pass, Drop, Reset, Answer, Silent, Serve, CutAnswer, Tls, Trickle } Kind = Pass;
        QByteArray Bytes;
        int Param = 0, Seconds = 0;
        TMisbehaviour Mis = TMisbehaviour::PpdServed;
    };
    static bool IsRequest(const QByteArray& Data)
    {
        for (const char* m : {"GET ", "POST ", "PUT ", "HEAD ", "OPTIONS ", "DELETE "})
            if (Data.startsWith(m))
                return true;
        return false;
    }
    TMisStep Misbehaving(const QByteArray& Data, std::optional<TMisbehaviour>& Swallowing, bool& Encrypted)
    {
        TMisStep step;
        const bool request = IsRequest(Data);
        std::lock_guard<std::mutex> lock(FMutex);
        if (Swallowing && !request) {
            // The rest of a request taken: a document's end is met now.
            step.Kind = TMisStep::Drop;
            if ((*Swallowing == TMisbehaviour::DocumentReset || *Swallowing == TMisbehaviour::DocumentSilent) &&
                Data.endsWith("0\r\n\r\n")) {
                step.Kind = *Swallowing == TMisbehaviour::DocumentReset ? TMisStep::Reset : TMisStep::Silent;
                step.Seconds = FMisSeconds;
            }
            return step;
        }
        Swallowing.reset();
        if (!request) {
            // Not a request line: bytes of a request passing, or a TLS
            // handshake after an upgrade.
            if (!Data.isEmpty() && (uchar(Data[0]) == 0x16 || uchar(Data[0]) == 0x17))
                Encrypted = true;
            return step;
        }
        // A server gone mute after a document: no request is answered.
        if (std::chrono::steady_clock::now() < FMuteUntil) {
            ++FMisRequests;
            Swallowing = TMisbehaviour::DocumentSilent;
            step.Kind = TMisStep::Silent;
            step.Seconds = int(std::chrono::duration_cast<std::chrono::seconds>(FMuteUntil -
                                                                                std::chrono::steady_clock::now())
                                   .count()) +
                           1;
            return step;
        }
        if (!FMis)
            return step;
        ++FMisRequests;
        const QByteArray line = Data.left(Data.indexOf('\n')).trimmed();
        const QByteArray resource = line.split(' ').value(1);
        const bool ppd = line.startsWith("GET ") && resource.endsWith(".ppd");
        switch (*FMis) {
        case TMisbehaviour::DocumentReset:
        case TMisbehaviour::DocumentSilent:
            if (line.startsWith("POST ") && Data.toLower().contains("transfer-encoding: chunked")) {
                FMisMet = true;
                Swallowing = *FMis;
                step.Kind = TMisStep::Drop;
                if (Data.endsWith("0\r\n\r\n")) {
                    step.Kind = *FMis == TMisbehaviour::DocumentReset ? TMisStep::Reset : TMisStep::Silent;
                    step.Seconds = FMisSeconds;
                }
                if (*FMis == TMisbehaviour::DocumentSilent && FMisParam != 0)
                    FMuteUntil = std::chrono::steady_clock::now() + std::chrono::seconds(FMisSeconds);
                FMis.reset();
            }
            return step;
        case TMisbehaviour::DocumentTrickle:
            if (line.startsWith("POST ") && Data.toLower().contains("transfer-encoding: chunked")) {
                FMisMet = true;
                step.Kind = TMisStep::Trickle;
                step.Param = FMisParam;
                step.Seconds = FMisSeconds;
                FMis.reset();
            }
            return step;
        case TMisbehaviour::PpdTrickle:
        case TMisbehaviour::PpdEndless:
        case TMisbehaviour::PpdServed:
            if (ppd) {
                FMisMet = true;
                step.Kind = TMisStep::Serve;
                step.Mis = *FMis;
                step.Param = FMisParam;
                step.Seconds = FMisSeconds;
                step.Bytes = FMisBody;
                FMis.reset();
            }
            return step;
        case TMisbehaviour::RedirectAll:
        case TMisbehaviour::UpgradeAll:
            if (std::chrono::steady_clock::now() >= FMisUntil) {
                FMis.reset();
                return step;
            }
            if (*FMis == TMisbehaviour::UpgradeAll && line.startsWith("OPTIONS ") &&
                Data.toLower().contains("upgrade:")) {
                // The upgrade is the scheduler's, or taken here.
                if (FMisParam != ubScheduler) {
                    step.Kind = TMisStep::Tls;
                    step.Param = FMisParam;
                    step.Seconds = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           FMisUntil - std::chrono::steady_clock::now())
                                           .count());
                }
                return step;
            }
            FMisMet = true;
            Swallowing = *FMis;
            step.Kind = TMisStep::Answer;
            step.Bytes = *FMis == TMisbehaviour::RedirectAll
                             ? "HTTP/1.1 301 Moved Permanently\r\nLocation: http://localhost:631" + resource +
                                   "\r\nContent-Length: 0\r\n\r\n"
                             : QByteArray("HTTP/1.1 426 Upgrade Required\r\nUpgrade: TLS/1.2,TLS/1.3,HTTP/1.1\r\n"
                                          "Connection: Upgrade\r\nContent-Length: 0\r\n\r\n");
            return step;
        case TMisbehaviour::ResetAt:
            if (FMisRequests >= FMisParam) {
                FMisMet = true;
                FMis.reset();
                step.Kind = TMisStep::Reset;
            }
            return step;
        case TMisbehaviour::ResetAnswer:
            if (line.startsWith("POST / ")) {
                FMisMet = true;
                step.Kind = TMisStep::CutAnswer;
                step.Param = FMisParam;
            }
            return step;
        }
        return step;
    }
    // Answers a PPD's request in the scheduler's place, as the step says.
    static void Serve(int Client, const TMisStep& Step)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Step.Seconds);
        if (Step.Mis == TMisbehaviour::PpdEndless) {
            if (!Send(Client, "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.cups-ppd\r\n"
                              "Transfer-Encoding: chunked\r\n\r\n"))
                return;
            const QByteArray line = "*% " + QByteArray(76, 'x') + "\n";
            QByteArray chunk;
            while (chunk.size() < 65536)
                chunk += line;
            chunk = QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
            for (qint64 sent = 0; sent < qint64(Step.Param) * 1024 * 1024; sent += chunk.size())
                if (!Send(Client, chunk))
                    return;
            return;
        }
        if (!Send(Client, "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.cups-ppd\r\nContent-Length: " +
                              QByteArray::number(Step.Bytes.size()) + "\r\n\r\n"))
            return;
        if (Step.Mis == TMisbehaviour::PpdServed) {
            Send(Client, Step.Bytes);
            // The client ends the connection.
            char b[4096];
            while (recv(Client, b, sizeof b, 0) > 0) {
            }
            return;
        }
        for (qsizetype i = 0; i < Step.Bytes.size() && std::chrono::steady_clock::now() < until; ++i) {
            if (!Send(Client, Step.Bytes.mid(i, 1)))
                return;
            pollfd p{Client, POLLIN, 0};
            if (poll(&p, 1, Step.Param) > 0) {
                char b[4096];
                if (recv(Client, b, sizeof b, MSG_DONTWAIT) == 0)
                    return;
            }
        }
    }
    // Takes the client's upgrade to TLS in the scheduler's place (By: how,
    // a TUpgradeBy) and passes the connection on, decrypted, to the
    // scheduler's socket (Up) until either side ends it; with ubTls13Again
    // every request is answered 426 on the encrypted connection too, for
    // AgainMs.
    void TlsPump(int Client, int Up, int By, int AgainMs)
    {
        const auto againUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(AgainMs);
        if (!Send(Client, "HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\nUpgrade: TLS/1.2,HTTP/1.1\r\n"
                          "Content-Length: 0\r\n\r\n"))
            return;
        gnutls_certificate_credentials_t cred = nullptr;
        gnutls_session_t tls = nullptr;
        gnutls_datum_t ticketKey{nullptr, 0};
        const auto done = [&] {
            if (tls)
                gnutls_deinit(tls);
            if (cred)
                gnutls_certificate_free_credentials(cred);
            if (ticketKey.data)
                gnutls_free(ticketKey.data);
        };
        if (gnutls_certificate_allocate_credentials(&cred) != 0 ||
            gnutls_certificate_set_x509_key_file(cred, FCert.constData(), FKey.constData(), GNUTLS_X509_FMT_PEM) != 0 ||
            gnutls_init(&tls, GNUTLS_SERVER | (By == ubTls13 || By == ubTls12 ? GNUTLS_NO_TICKETS : 0)) != 0) {
            done();
            return;
        }
        gnutls_priority_set_direct(tls, By == ubTls12 ? "NORMAL:-VERS-TLS1.3" : "NORMAL", nullptr);
        gnutls_credentials_set(tls, GNUTLS_CRD_CERTIFICATE, cred);
        if (By == ubTls13Tickets || By == ubTls13Again) {
            gnutls_session_ticket_key_generate(&ticketKey);
            gnutls_session_ticket_enable_server(tls, &ticketKey);
        }
        gnutls_transport_set_int(tls, Client);
        gnutls_handshake_set_timeout(tls, 10000);
        int r;
        do
            r = gnutls_handshake(tls);
        while (r < 0 && !gnutls_error_is_fatal(r));
        // The answer to the request that asked for the upgrade comes over
        // the encrypted connection, as a scheduler sends it.
        const QByteArray upgraded = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
        if (r < 0 || gnutls_record_send(tls, upgraded.constData(), size_t(upgraded.size())) < 0) {
            done();
            return;
        }
        std::vector<char> buf(65536);
        bool swallowing = false;
        for (bool open = true; open;) {
            pollfd fds[2] = {{Client, POLLIN, 0}, {Up, POLLIN, 0}};
            if (gnutls_record_check_pending(tls) == 0 && poll(fds, 2, -1) < 0) {
                open = errno == EINTR;
                continue;
            }
            if (gnutls_record_check_pending(tls) > 0 || fds[0].revents) {
                const ssize_t n = gnutls_record_recv(tls, buf.data(), buf.size());
                if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED)
                    continue;
                if (n <= 0)
                    break;
                const QByteArray data(buf.data(), qsizetype(n));
                if (By == ubTls13Again && std::chrono::steady_clock::now() < againUntil) {
                    if (IsRequest(data)) {
                        swallowing = true;
                        {
                            std::lock_guard<std::mutex> lock(FMutex);
                            ++FMisRequests;
                        }
                        const QByteArray again = "HTTP/1.1 426 Upgrade Required\r\nUpgrade: TLS/1.2,TLS/1.3,HTTP/1.1\r\n"
                                                 "Connection: Upgrade\r\nContent-Length: 0\r\n\r\n";
                        if (gnutls_record_send(tls, again.constData(), size_t(again.size())) < 0)
                            break;
                    }
                    if (swallowing)
                        continue;
                }
                swallowing = false;
                open = Send(Up, data);
                continue;
            }
            if (fds[1].revents) {
                const ssize_t n = recv(Up, buf.data(), buf.size(), 0);
                if (n <= 0)
                    break;
                for (ssize_t done = 0; done < n && open;) {
                    const ssize_t w = gnutls_record_send(tls, buf.data() + done, size_t(n - done));
                    if (w == GNUTLS_E_AGAIN || w == GNUTLS_E_INTERRUPTED)
                        continue;
                    open = w > 0;
                    done += std::max<ssize_t>(w, 0);
                }
            }
        }
        gnutls_bye(tls, GNUTLS_SHUT_WR);
        done();
    }
    // Passes the bytes on a byte every Ms ms until Until, when the
    // connection ends; false when it ended (then, or the client's side).
    static bool Trickle(int Client, const QByteArray& Data, int Ms, std::chrono::steady_clock::time_point Until)
    {
        for (qsizetype i = 0; i < Data.size(); ++i) {
            if (std::chrono::steady_clock::now() >= Until || !Send(Client, Data.mid(i, 1)))
                return false;
            pollfd p{Client, POLLIN, 0};
            if (poll(&p, 1, Ms) > 0) {
                char b[4096];
                if (recv(Client, b, sizeof b, MSG_DONTWAIT) <= 0)
                    return false;
            }
        }
        return true;
    }
    // Ends the connection as a scheduler that dies does: unread bytes make
    // it a reset.
    static void Reset(int Fd)
    {
        linger l{1, 0};
        setsockopt(Fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        shutdown(Fd, SHUT_RDWR);
    }
    // Sends the bytes whole; false when the socket is gone.
    static bool Send(int Fd, const QByteArray& Data)
    {
        for (qsizetype done = 0; done < Data.size();) {
            const ssize_t w = send(Fd, Data.constData() + done, size_t(Data.size() - done), MSG_NOSIGNAL);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
        return true;
    }

    const QByteArray FUpstream;
    int FListen = -1, FListenTcp = -1, FTcpPort = 0;
    int FWake[2] = {-1, -1};
    std::thread FAcceptor;
    mutable std::mutex FMutex;
    // The connections passed on now, and their sockets.
    int FPumps = 0;
    std::condition_variable FIdle;
    std::vector<int> FOpen;
    std::optional<TPpdFault> FFault;
    int FSeconds = 0;
    int FBytes = -1;
    QByteArray FQueue;
    std::function<bool()> FStop;
    bool FMet = false;
    std::map<QString, int> FPpdRequests;
public:
    // The relay's own certificate and key (PEM files) for the upgrades it
    // takes.
    QByteArray FCert, FKey;

private:
    std::optional<TMisbehaviour> FMis;
    int FMisParam = 0, FMisSeconds = 0, FMisRequests = 0;
    QByteArray FMisBody;
    bool FMisMet = false;
    std::chrono::steady_clock::time_point FMisUntil, FMuteUntil;
    // The refusal armed (no answer: none): the operations refused, and the
    // requests for a PPD too (FRefusePpd).
    std::vector<int> FRefuseOperations;
    bool FRefusePpd = false;
    QByteArray FRefuseAnswer;
    // Refused in IPP: the status (0: in HTTP) and its message.
    int FRefuseIpp = 0;
    QByteArray FRefuseMessage;
    TRefuseWhen FRefuseWhen = TRefuseWhen::AtOnce;
    int FRefusals = 0;
};

std::optional<QByteArray> SavedEnv(const char* Name)
{
    return qEnvironmentVariableIsSet(Name) ? std::optional<QByteArray>(qgetenv(Name)) : std::nullopt;
}

void RestoreEnv(const char* Name, const std::optional<QByteArray>& Value)
{
    if (Value)
        qputenv(Name, *Value);
    else
        qunsetenv(Name);
}

TCupsScheduler::TCupsScheduler()
    // A domain socket's path is short (108 bytes): the folder goes under /tmp
    // when the temporary folder's own path is long.
    : FDir(QDir::tempPath().size() < 40 ? QDir::tempPath() + QStringLiteral("/kalcups-XXXXXX")
                                        : QStringLiteral("/tmp/kalcups-XXXXXX"))
{
}

TCupsScheduler::~TCupsScheduler()
{
    if (FDaemon && FDaemon->state() != QProcess::NotRunning) {
        FDaemon->terminate();
        if (!FDaemon->waitForFinished(5000)) {
            FDaemon->kill();
            FDaemon->waitForFinished(5000);
        }
    }
    FRelay.reset();
    if (FDaemon) {
        RestoreEnv("CUPS_SERVERROOT", FServerRoot);
        RestoreEnv("HOME", FHome);
    }
}

bool TCupsScheduler::Start()
{
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"),
                                                                                  QStringLiteral("/sbin")});
    if (cupsd.isEmpty()) {
        FError = QStringLiteral("cupsd not found (the cups package is missing)");
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")}).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty()) {
        FError = QStringLiteral("lpadmin or lpstat not found (cups-client is missing)");
        return false;
    }
    if (!FDir.isValid()) {
        FError = QStringLiteral("no scratch folder: ") + FDir.errorString();
        return false;
    }
    const QString d = FDir.path();
    // Run as root, the scheduler runs its filters as the lp user: they read
    // the queues' files below this folder and write in its spool.
    QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // "ssl": the scheduler's own certificate for encrypted connections,
    // made when first asked for.
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "out", "ssl"})
        QDir(d).mkpath(QString::fromLatin1(sub));
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
                     QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QFile::setPermissions(d + QStringLiteral("/spool/tmp"), all);
    QFile::setPermissions(d + QStringLiteral("/out"), all);

    const QString socket = d + QStringLiteral("/cups.sock");
    const QString conf = QStringLiteral("Listen %1\n"
                                        "LogLevel info\n"
                                        // Every request is logged: a print's
                                        // requests are counted there.
                                        "AccessLogLevel all\n"
                                        "MaxLogSize 0\n"
                                        "Browsing No\n"
                                        "WebInterface No\n"
                                        "DefaultAuthType None\n"
                                        "PreserveJobHistory Yes\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        // The PPD of a queue whose name
                                        // begins so goes only to a user who
                                        // logs in (the scheduler finds a
                                        // PPD's place as the queue's).
                                        "<Location /printers/%2>\n  <Limit GET>\n    AuthType Basic\n"
                                        "    Require valid-user\n    Order allow,deny\n    Allow all\n"
                                        "  </Limit>\n</Location>\n"
                                        // A queue whose name begins so
                                        // answers only a user who logs in,
                                        // whatever is asked of it.
                                        "<Location /printers/%3>\n  AuthType Basic\n  Require valid-user\n"
                                        "  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                        "</Policy>\n"
                                        // A queue of this policy takes a job
                                        // only from a user who gives a
                                        // password: a user nobody is on
                                        // this machine, whom no user's own
                                        // credentials make.
                                        "<Policy password>\n"
                                        "  <Limit Create-Job Print-Job Print-URI Validate-Job Send-Document Send-URI>\n"
                                        "    AuthType Basic\n    Require user kaltest-password-user\n"
                                        "    Order deny,allow\n"
                                        "  </Limit>\n"
                                        "  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                        "</Policy>\n")
                             .arg(socket, kLoginQueuePrefix, kLockedQueuePrefix);
    QString files = QStringLiteral("ServerRoot %1\n"
                                   "RequestRoot %1/spool\n"
                                   "TempDir %1/spool/tmp\n"
                                   "CacheDir %1/cache\n"
                                   "StateDir %1/state\n"
                                   "AccessLog %1/log/access_log\n"
                                   "ErrorLog %1/log/error_log\n"
                                   "PageLog %1/log/page_log\n"
                                   "FileDevice Yes\n"
                                   // A client on the domain socket is
                                   // taken as its user when it logs in with
                                   // its own credentials, as on a desktop.
                                   "PeerCred On\n")
                        .arg(d);
    // The scheduler's programs with the test's own device beside them.
    const QString serverBin = SystemServerBin();
    if (!serverBin.isEmpty() && MakeServerBin(d, serverBin))
        files += QStringLiteral("ServerBin %1/bin\n").arg(d);
    // The scheduler refuses to run its filters as root.
    if (geteuid() == 0)
        files += QStringLiteral("User lp\nGroup lp\nSystemGroup root\n");
    if (!WriteText(d + QStringLiteral("/cupsd.conf"), conf) ||
        !WriteText(d + QStringLiteral("/cups-files.conf"), files)) {
        FError = QStringLiteral("cannot write the scheduler's configuration in ") + d;
        return false;
    }

    // The client side reaches the scheduler through the relay.
    const QString relay = d + QStringLiteral("/relay.sock");
    FRelay = std::make_unique<TRelay>(socket);
    // The relay's certificate, for the upgrades to TLS it takes itself
    // (made by openssl; without it the relay takes none).
    {
        const QString cert = d + QStringLiteral("/relay-cert.pem"), key = d + QStringLiteral("/relay-key.pem");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
        if (openssl.waitForFinished(int(KalTest::UnderLoad(120000))) && openssl.exitCode() == 0) {
            FRelay->FCert = cert.toLocal8Bit();
            FRelay->FKey = key.toLocal8Bit();
        }
    }
    if (!FRelay->Start(relay, FError))
        return false;
    // The client's settings (client.conf, the system's lpoptions) are a
    // desktop user's, in a folder of their own: the client finds no PPD file
    // of the scheduler's there and fetches each from the scheduler, as a
    // user who may not read the scheduler's files does. Asked for, they are
    // the scheduler's own folder, as for a user who may.
    const QString client =
        qEnvironmentVariableIsSet("KALTEST_CUPS_CLIENT_READS_PPDS") ? d : d + QStringLiteral("/client");
    if (!QDir().mkpath(client) ||
        (client != d && !WriteText(client + QStringLiteral("/client.conf"), QStringLiteral("ServerName %1\n").arg(relay)))) {
        FError = QStringLiteral("cannot write the client's settings in ") + client;
        return false;
    }
    // Set before the first question to CUPS: the client keeps the server it
    // found first.
    qputenv("CUPS_SERVER", relay.toLocal8Bit());
    // The client's settings and the instances (lpoptions) are read and
    // written in the scratch folder, not the machine's or the user's.
    FServerRoot = SavedEnv("CUPS_SERVERROOT");
    FHome = SavedEnv("HOME");
    qputenv("CUPS_SERVERROOT", client.toLocal8Bit());
    qputenv("HOME", d.toLocal8Bit());

    FDaemon = std::make_unique<QProcess>();
    FDaemon->setProcessChannelMode(QProcess::MergedChannels);
    // The scheduler ends with this program, also when it dies.
    FDaemon->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    FDaemon->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                           QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
    if (!FDaemon->waitForStarted(int(KalTest::UnderLoad(60000)))) {
        FError = QStringLiteral("cupsd did not start: ") + FDaemon->errorString();
        return false;
    }
    // A bound against a scheduler that never answers: a minute on a quiet
    // machine, stretched by the load.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < KalTest::UnderLoad(60000)) {
        if (QFile::exists(socket)) {
            QProcess p;
            p.start(QStringLiteral("lpstat"), {QStringLiteral("-r")});
            if (p.waitForFinished(int(KalTest::UnderLoad(30000))) && p.readAllStandardOutput().contains("is running"))
                return true;
        }
        // A scheduler that stopped (a setting it refuses) says why in its log.
        if (FDaemon->waitForFinished(50) || FDaemon->state() == QProcess::NotRunning)
            break;
    }
    FError = QStringLiteral("the scheduler did not answer: ") + QString::fromLocal8Bit(FDaemon->readAll()) +
             Tail(ReadText(d + QStringLiteral("/log/error_log")), 5);
    return false;
}

bool TCupsScheduler::Tool(const QString& Program, const QStringList& Args, QByteArray* Out)
{
    QString exe = QStandardPaths::findExecutable(Program);
    if (exe.isEmpty())
        exe = QStandardPaths::findExecutable(Program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    QProcess p;
    p.start(exe.isEmpty() ? Program : exe, Args);
    const qint64 bound = KalTest::UnderLoad(120000);
    if (!p.waitForFinished(int(bound)) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << (Program + QLatin1Char(' ') + Args.join(QLatin1Char(' '))).toStdString() << " failed: "
                      << (p.state() != QProcess::NotRunning ? KalTest::BoundReached(Program, bound).toStdString()
                                                            : p.readAllStandardError().toStdString());
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    if (Out)
        *Out = p.readAllStandardOutput();
    return true;
}

bool TCupsScheduler::AddQueue(const QString& Name, const QList<TCupsPaper>& Papers)
{
    const QString ppd = FDir.path() + QLatin1Char('/') + Name + QStringLiteral(".ppd");
    if (!WriteText(ppd, Ppd(Name, Papers))) {
        ADD_FAILURE() << "cannot write " << ppd.toStdString();
        return false;
    }
    return Tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"),
                                            QStringLiteral("file:") + OutputFile(Name), QStringLiteral("-P"), ppd});
}

bool TCupsScheduler::AddPpdQueue(const QString& Name, const QString& PpdText)
{
    const QString ppd = FDir.path() + QLatin1Char('/') + Name + QStringLiteral(".ppd");
    if (!WriteText(ppd, PpdText)) {
        ADD_FAILURE() << "cannot write " << ppd.toStdString();
        return false;
    }
    return Tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"),
                                            QStringLiteral("file:") + OutputFile(Name), QStringLiteral("-P"), ppd});
}

QString TCupsScheduler::ServedPpd(const QString& Name) const
{
    return ReadText(FDir.path() + QStringLiteral("/ppd/") + Name + QStringLiteral(".ppd"));
}

bool TCupsScheduler::Reject(const QString& Name, const QString& Reason)
{
    return Tool(QStringLiteral("cupsreject"), {QStringLiteral("-r"), Reason, Name});
}

QString TCupsScheduler::TcpServer() const
{
    return FRelay ? QStringLiteral("127.0.0.1:%1").arg(FRelay->TcpPort()) : QString();
}

std::map<int, int> TCupsScheduler::JobStates(const QString& Name)
{
    std::map<int, int> states;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     Name.toUtf8().constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    const char* const wanted[] = {"job-id", "job-state"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response || ippGetStatusCode(response) >= IPP_STATUS_REDIRECTION_OTHER_SITE)
        ADD_FAILURE() << "the jobs of " << Name.toStdString() << ": " << cupsLastErrorString();
    int id = 0;
    for (ipp_attribute_t* a = response ? ippFirstAttribute(response) : nullptr; a; a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        if (!name)
            id = 0;
        else if (std::strcmp(name, "job-id") == 0)
            id = ippGetInteger(a, 0);
        else if (std::strcmp(name, "job-state") == 0 && id > 0)
            states[id] = ippGetInteger(a, 0);
    }
    ippDelete(response);
    return states;
}

QString TCupsScheduler::OutputFile(const QString& Name) const
{
    return FDir.path() + QStringLiteral("/out/") + Name + QStringLiteral(".pdf");
}

QStringList TCupsScheduler::Jobs(const QString& Name)
{
    QStringList args{QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")};
    if (!Name.isEmpty())
        args << Name;
    QByteArray out;
    if (!Tool(QStringLiteral("lpstat"), args, &out))
        return {};
    return QString::fromLocal8Bit(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool TCupsScheduler::RemoveQueue(const QString& Name)
{
    return Tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), Name});
}

bool TCupsScheduler::CancelAll(const QString& Name)
{
    return Tool(QStringLiteral("cancel"), {QStringLiteral("-a"), Name});
}

bool TCupsScheduler::Pause()
{
    return FDaemon && FDaemon->processId() > 0 && ::kill(pid_t(FDaemon->processId()), SIGSTOP) == 0;
}

bool TCupsScheduler::Resume()
{
    if (FRelay)
        FRelay->Disarm();
    return FDaemon && FDaemon->processId() > 0 && ::kill(pid_t(FDaemon->processId()), SIGCONT) == 0;
}

bool TCupsScheduler::FaultAtPpdRequest(TPpdFault Fault, int Seconds, int Bytes, const QString& Queue)
{
    if (!FRelay || !FDaemon || FDaemon->processId() <= 0)
        return false;
    const pid_t pid = pid_t(FDaemon->processId());
    FRelay->Arm(Fault, Seconds, Bytes, Queue, [pid] { return ::kill(pid, SIGSTOP) == 0; });
    return true;
}

std::map<QString, int> TCupsScheduler::PpdRequests() const
{
    return FRelay ? FRelay->PpdRequests() : std::map<QString, int>();
}

bool TCupsScheduler::PpdFaultMet() const
{
    return FRelay && FRelay->Met();
}

void TCupsScheduler::ClearPpdFault()
{
    if (FRelay)
        FRelay->Disarm();
}

bool TCupsScheduler::Misbehave(TMisbehaviour Kind, int Param, int Seconds, const QByteArray& Body)
{
    if (!FRelay)
        return false;
    FRelay->Misbehave(Kind, Param, Seconds, Body);
    return true;
}

bool TCupsScheduler::Refuse(const QStringList& Operations, int Status, TRefuseWhen When, const QByteArray& Reason,
                            bool OwnLogin)
{
    if (!FRelay)
        return false;
    FRelay->Refuse(Operations, Status, When, Reason, OwnLogin);
    return true;
}

bool TCupsScheduler::RefuseInIpp(const QStringList& Operations, int IppStatus, const QByteArray& Message,
                                 TRefuseWhen When)
{
    if (!FRelay)
        return false;
    FRelay->Refuse(Operations, 200, When, Message, false, IppStatus);
    return true;
}

int TCupsScheduler::Refusals() const { return FRelay ? FRelay->Refusals() : 0; }

bool TCupsScheduler::MisbehaviourMet() const { return FRelay && FRelay->MisbehaviourMet(); }

int TCupsScheduler::MisbehaviourRequests() const { return FRelay ? FRelay->MisbehaviourRequests() : 0; }

void TCupsScheduler::ClearMisbehaviour()
{
    if (FRelay)
        FRelay->ClearMisbehaviour();
}

QStringList TCupsScheduler::Requests() const
{
    return ReadText(FDir.path() + QStringLiteral("/log/access_log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool TCupsScheduler::WaitIdle(const QString& Name, int TimeoutMs)
{
    QElapsedTimer t;
    t.start();
    do {
        QByteArray out;
        QStringList args{QStringLiteral("-o")};
        if (!Name.isEmpty())
            args << Name;
        if (!Tool(QStringLiteral("lpstat"), args, &out))
            return false;
        if (out.trimmed().isEmpty())
            return true;
        QThread::msleep(50);
    } while (t.elapsed() < TimeoutMs);
    return false;
}

QStringList TCupsScheduler::LoggedMedia(const QString& Name)
{
    // "queue user job [date] total pages billing host title media sides"
    QStringList media;
    for (const QString& line : ReadText(FDir.path() + QStringLiteral("/log/page_log")).split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 3 && f.first() == Name)
            media << f.at(f.size() - 2);
    }
    return media;
}

QString TCupsScheduler::Device(const QString& Name, int Seconds) const
{
    QString uri = QStringLiteral("kaltest:") + OutputFile(Name);
    if (Seconds > 0)
        uri += QStringLiteral("?sleep=%1").arg(Seconds);
    return uri;
}

bool TCupsScheduler::AddRawQueue(const QString& Name)
{
    return Tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"),
                                            Device(Name), QStringLiteral("-m"), QStringLiteral("raw")});
}

bool TCupsScheduler::AddSleepingQueue(const QString& Name, const QList<TCupsPaper>& Papers, int Seconds)
{
    const QString ppd = FDir.path() + QLatin1Char('/') + Name + QStringLiteral(".ppd");
    if (!WriteText(ppd, Ppd(Name, Papers))) {
        ADD_FAILURE() << "cannot write " << ppd.toStdString();
        return false;
    }
    return Tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"),
                                            Device(Name, Seconds), QStringLiteral("-P"), ppd});
}

bool TCupsScheduler::AddClass(const QString& Name, const QStringList& Members)
{
    for (const QString& m : Members)
        if (!Tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m, QStringLiteral("-c"), Name}))
            return false;
    return Tool(QStringLiteral("cupsenable"), {Name}) && Tool(QStringLiteral("cupsaccept"), {Name});
}

bool TCupsScheduler::AddInstance(const QString& Queue, const QString& Instance, const QStringList& Options)
{
    return SetUserOptions(Queue + QLatin1Char('/') + Instance, Options);
}

bool TCupsScheduler::SetUserOptions(const QString& Printer, const QStringList& Options)
{
    QStringList args{QStringLiteral("-p"), Printer};
    for (const QString& o : Options)
        args << QStringLiteral("-o") << o;
    return Tool(QStringLiteral("lpoptions"), args);
}

bool TCupsScheduler::SetUserDefault(const QString& Printer, const QStringList& Options)
{
    QStringList args{QStringLiteral("-d"), Printer};
    for (const QString& o : Options)
        args << QStringLiteral("-o") << o;
    return Tool(QStringLiteral("lpoptions"), args);
}

bool TCupsScheduler::ClearUserOptions(const QString& Printer)
{
    return Tool(QStringLiteral("lpoptions"), {QStringLiteral("-x"), Printer});
}

std::map<QString, QString> TCupsScheduler::LastJobAttributes(const QString& Queue)
{
    std::map<QString, QString> attrs;
    const QStringList jobs = Jobs(Queue);
    if (jobs.isEmpty())
        return attrs;
    // "Queue-<id> user size date"
    const int id = jobs.last().section(QLatin1Char(' '), 0, 0).section(QLatin1Char('-'), -1).toInt();
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", id);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response || ippGetStatusCode(response) >= IPP_STATUS_REDIRECTION_OTHER_SITE)
        ADD_FAILURE() << "the attributes of job " << id << ": " << cupsLastErrorString();
    for (ipp_attribute_t* a = response ? ippFirstAttribute(response) : nullptr; a; a = ippNextAttribute(response)) {
        if (!ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_JOB)
            continue;
        char value[2048];
        ippAttributeString(a, value, sizeof value);
        attrs[QString::fromUtf8(ippGetName(a))] = QString::fromUtf8(value);
    }
    ippDelete(response);
    return attrs;
}

bool TCupsScheduler::SetDefault(const QString& Name)
{
    return Tool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), Name});
}

bool TCupsScheduler::RequirePassword(const QString& Name)
{
    return Tool(QStringLiteral("lpadmin"),
                {QStringLiteral("-p"), Name, QStringLiteral("-o"), QStringLiteral("printer-op-policy=password")});
}

QString TCupsScheduler::UserOptions() const
{
    return ReadText(FDir.path() + QStringLiteral("/.cups/lpoptions"));
}

bool TCupsScheduler::WriteUserOptions(const QString& Text)
{
    const QString dir = FDir.path() + QStringLiteral("/.cups");
    const QString path = dir + QStringLiteral("/lpoptions");
    if (Text.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            ADD_FAILURE() << "cannot remove " << path.toStdString();
            return false;
        }
        return true;
    }
    if (!QDir().mkpath(dir) || !WriteText(path, Text)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return false;
    }
    return true;
}

QString TCupsScheduler::PortraitDocument()
{
    const QString path = FDir.path() + QStringLiteral("/portrait.pdf");
    if (QFile::exists(path))
        return path;
    // One A4 page upright with a line of text at its top left.
    const QByteArray text = "BT /F1 24 Tf 72 760 Td (Upright) Tj ET";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return QString();
    }
    return path;
}

QString TCupsScheduler::Lp(const QString& Printer, const QString& File, const QStringList& Options, QString* Error,
                           const QString& Server)
{
    QStringList args;
    if (!Server.isEmpty())
        args << QStringLiteral("-h") << Server;
    if (!Printer.isEmpty())
        args << QStringLiteral("-d") << Printer;
    for (const QString& o : Options)
        args << QStringLiteral("-o") << o;
    args << File;
    // lp is the reference the program is held against. On a busy machine it
    // now and then gives up with no reason at all ("lp: Success": its own
    // connection to the scheduler lost, nothing refused): such a run says
    // nothing of the queue, so it is tried again, twice at most, and said.
    bool ok = false;
    QString out, why;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        QProcess p;
        p.start(QStringLiteral("lp"), args);
        ok = p.waitForFinished(int(KalTest::UnderLoad(120000))) && p.exitStatus() == QProcess::NormalExit &&
             p.exitCode() == 0;
        out = QString::fromLocal8Bit(p.readAllStandardOutput());
        why = ok ? QString() : QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        const bool noReason = !ok && p.exitStatus() == QProcess::NormalExit &&
                              (why.isEmpty() || why.endsWith(QLatin1String(": Success")));
        if (!noReason || attempt == 3)
            break;
        std::cerr << "lp ended " << p.exitCode() << " with no reason (\"" << why.toStdString()
                  << "\"): its job is asked again\n";
    }
    if (Error)
        *Error = why;
    if (!ok)
        return QString();
    // "request id is <queue>-<id> (1 file(s))"
    const QString id = out.section(QStringLiteral("request id is "), 1).section(QLatin1Char(' '), 0, 0);
    return id.section(QLatin1Char('-'), 0, -2);
}

namespace {
TCupsScheduler* gShared = nullptr;
bool gSharedTried = false;
QString gSharedError;

// Ends the shared scheduler after the program's last test.
class TSharedEnd : public testing::Environment {
    void TearDown() override
    {
        delete gShared;
        gShared = nullptr;
    }
};
} // namespace

TCupsScheduler* SharedCupsScheduler(QString& Error)
{
    if (!gSharedTried) {
        gSharedTried = true;
        testing::AddGlobalTestEnvironment(new TSharedEnd);
        gShared = new TCupsScheduler;
        if (!gShared->Start()) {
            gSharedError = gShared->Error();
            delete gShared;
            gShared = nullptr;
        }
    }
    Error = gSharedError;
    return gShared;
}

} // namespace KalTest
