/*
 * Sends a plain HTTP GET and returns the parsed reply, with one deadline over name lookup,
 * connecting, sending and receiving. RealHttpClient::Get checks the address and headers; Connect
 * then resolves the host and tries its addresses in turn, asking the destination guard before
 * each; SendAll writes the request, and Receive gathers bytes until the reply's framing says it is
 * complete. Failures are thrown, but an HTTP error status is not one: it comes back in the
 * response. Callers reach the client in use through HttpClient(), which SetHttpClient changes.
 */
#include "platform/sys/HttpClient.h"
#include "platform/sys/DestinationGuard.h"
#include "platform/sys/ServiceSlot.h"
#include "platform/sys/SysWait.h"
#include "platform/core/StrUtils.h"

#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace Sys {

namespace {

// Closes the socket when Get ends, by return or by exception. Pass it by reference: a copy would
// close the same descriptor a second time.
struct Fd {
    int V = -1;
    ~Fd()
    {
        if (V >= 0)
            ::close(V);
    }
};

[[noreturn]] void TimedOut(const QString& url)
{
    throw ESysTimeout(QStringLiteral("HTTP request to %1 timed out").arg(url), ETIMEDOUT);
}

// Waits for the socket to be ready for the events; false when the time ran out.
bool WaitFor(int fd, short events, const Deadline& d)
{
    return WaitReady(fd, events, d, QStringLiteral("Cannot wait on the connection"));
}

// A CR or LF within a header would end its line early and make the rest another line of the
// request, so Get refuses such headers.
bool HasLineBreak(const QByteArray& s)
{
    return s.contains('\r') || s.contains('\n');
}

// Asks the destination guard about one resolved address.
void checkResolved(const addrinfo* a, int port)
{
    if (a->ai_family == AF_INET) {
        // The address is handed over in network byte order, as the guard's IPv4 check expects it.
        CheckDestinationIPv4(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr, quint16(port),
                             QStringLiteral("connection"));
        return;
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (a->ai_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr, text, sizeof text);
    CheckDestinationText(QString::fromLatin1(text), quint16(port), QStringLiteral("connection"));
}

std::function<void(const QString&)>& lookupHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// One name lookup, shared by the caller and the thread that does it: the
// caller may stop waiting, and the thread then frees what it found.
struct TLookup {
    // Guards the fields below, which both threads use.
    std::mutex M;
    std::condition_variable Ready;
    bool Done = false;
    // Set by a caller that gave up; it decides which side has to free the address list.
    bool Abandoned = false;
    int Gai = 0;
    addrinfo* Res = nullptr;
};

// getaddrinfo cannot be given a time-out and may wait for a name server for
// many seconds: it runs on a thread of its own, and the caller waits for it
// only until the request's deadline.
addrinfo* Resolve(const QString& host, int port, const QString& url, const Deadline& d)
{
    // Shared ownership keeps the lookup's state alive for whichever side finishes last, since the
    // detached thread may outlive this call.
    const auto lookup = std::make_shared<TLookup>();
    const QByteArray h = QUrl::toAce(host);
    const QByteArray p = QByteArray::number(port);
    // Everything the thread needs is captured by value, the hook included, because the caller's
    // arguments may be gone before the lookup ends.
    std::thread([lookup, h, p, host, hook = lookupHook()] {
        if (hook)
            hook(host);
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        const int gai = ::getaddrinfo(h.constData(), p.constData(), &hints, &res);
        const std::lock_guard<std::mutex> lock(lookup->M);
        if (lookup->Abandoned) {
            if (gai == 0 && res)
                ::freeaddrinfo(res);
            return;
        }
        lookup->Gai = gai;
        lookup->Res = gai == 0 ? res : nullptr;
        lookup->Done = true;
        lookup->Ready.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(lookup->M);
    // The predicate covers a lookup that finished before the wait began, as well as spurious
    // wake-ups.
    if (!lookup->Ready.wait_for(lock, std::chrono::milliseconds(d.Left()), [&] { return lookup->Done; })) {
        // The lock is held again here, so the thread sees either a waiting caller or an abandoned
        // lookup, and the list is neither leaked nor freed twice.
        lookup->Abandoned = true;
        TimedOut(url);
    }
    if (lookup->Gai != 0)
        throw ESysError(
            QStringLiteral("Cannot resolve \"%1\": %2").arg(host, QString::fromLocal8Bit(gai_strerror(lookup->Gai))));
    // The list now belongs to the caller, which must release it with freeaddrinfo.
    return lookup->Res;
}

// Connects to one of the resolved addresses within the deadline.
void Connect(Fd& fd, const QString& host, int port, const QString& url, const Deadline& d)
{
    addrinfo* res = Resolve(host, port, url, d);
    int lastErr = ECONNREFUSED;
    for (addrinfo* a = res; a; a = a->ai_next) {
        try {
            // The guard is asked before a socket exists. A refusal ends the whole request, without
            // trying the remaining addresses, and the list is freed before the exception goes on.
            checkResolved(a, port);
        } catch (...) {
            ::freeaddrinfo(res);
            throw;
        }
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (s < 0) {
            lastErr = errno;
            continue;
        }
        if (::connect(s, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
            // The deadline is shared, not divided among addresses: one that stays silent can use
            // up all the time, and the later ones are then not tried.
            if (!WaitFor(s, POLLOUT, d)) {
                ::close(s);
                ::freeaddrinfo(res);
                TimedOut(url);
            }
            int soErr = 0;
            socklen_t len = sizeof soErr;
            ::getsockopt(s, SOL_SOCKET, SO_ERROR, &soErr, &len);
            // A writable socket may still have failed to connect; only a pending error of 0 means
            // success. The descriptor then passes to fd, which closes it from there on.
            if (soErr == 0) {
                fd.V = s;
                ::freeaddrinfo(res);
                return;
            }
            lastErr = soErr;
        } else {
            lastErr = errno;
        }
        ::close(s);
    }
    ::freeaddrinfo(res);
    // Reports the error of the last address tried; earlier ones are overwritten.
    RaiseErrno(QStringLiteral("Cannot connect to %1:%2").arg(host).arg(port), lastErr);
}

void SendAll(int fd, const QByteArray& data, const QString& url, const Deadline& d)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // The kernel may take only part of the data, so sending goes on from what is done.
        // MSG_NOSIGNAL turns a closed connection into an EPIPE error instead of a signal that
        // would end the process.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            RaiseErrno(QStringLiteral("Cannot send the HTTP request"), errno);
        if (!WaitFor(fd, POLLOUT, d))
            TimedOut(url);
    }
}

[[noreturn]] void Malformed(const QString& url, const char* what)
{
    throw ESysError(QStringLiteral("Malformed HTTP reply from %1: %2").arg(url, QLatin1String(what)));
}

// Where the reply's head ends: the offset of the blank line and of the body
// after it (some servers end lines with LF alone). False while incomplete.
bool FindHeadEnd(const QByteArray& data, qsizetype& headEnd, qsizetype& bodyAt)
{
    const qsizetype crlf = data.indexOf("\r\n\r\n");
    const qsizetype lf = data.indexOf("\n\n");
    if (crlf < 0 && lf < 0)
        return false;
    // The earlier blank line wins, so one inside the body cannot be taken for the end of the head.
    // For "HTTP/1.0 200 OK\r\n\r\nhi" the head ends at 15 and the body starts at 19.
    if (crlf >= 0 && (lf < 0 || crlf < lf)) {
        headEnd = crlf;
        bodyAt = crlf + 4;
    } else {
        headEnd = lf;
        bodyAt = lf + 2;
    }
    return true;
}

// How the body's end is known.
struct TFraming {
    bool Chunked = false;
    qsizetype Length = -1; // -1: the body runs to the close
};

// The head's lines after the status line, split into name and value.
HttpHeaders HeaderLines(const QList<QByteArray>& lines)
{
    HttpHeaders headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The split was on LF alone, so trimming also removes the CR left at the end of a line.
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or with nothing before it, are skipped rather than failing the
        // reply.
        if (colon > 0)
            headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return headers;
}

TFraming FramingOf(const HttpHeaders& headers, const QString& url)
{
    TFraming f;
    for (const auto& h : headers) {
        if (h.first.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            // The last coding applied is the one that frames the body.
            const QByteArray last = h.second.split(',').last().trimmed();
            // For "gzip, chunked" the last coding is "chunked", so the body is read as chunks; the
            // gzip layer is not undone here.
            f.Chunked = last.compare("chunked", Qt::CaseInsensitive) == 0;
        } else if (h.first.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qlonglong n = h.second.toLongLong(&ok);
            // A repeated length is accepted only when it is the same number. The plus sign needs
            // its own test because toLongLong would accept "+5".
            if (!ok || n < 0 || h.second.startsWith('+') || (f.Length >= 0 && f.Length != n))
                Malformed(url, "bad Content-Length");
            if (n > RealHttpClient::MaxResponseBytes)
                throw ESysError(QStringLiteral("HTTP reply from %1 is too large").arg(url));
            f.Length = qsizetype(n);
        }
    }
    // Done after the loop so that chunking overrides a length whichever header comes first.
    if (f.Chunked)
        f.Length = -1; // a chunked body's length is its chunks'
    return f;
}

enum class TChunks { Complete, Incomplete, Broken };

// Decodes a chunked body as it arrives: size lines in hexadecimal (extensions
// after ';' ignored), each chunk followed by a line end, a chunk of size 0,
// then trailer lines up to a blank line. Each call goes on from the last
// whole chunk (or trailer line) it took.
class TChunkReader {
public:
    explicit TChunkReader(qsizetype from) : FAt(from) {}
    const QByteArray& Body() const { return FBody; }

    // Takes the whole reply received so far, not just the new bytes, since FAt is an offset into
    // it. With "5;x=1\r\nhello\r\n" at offset 0, the size line ends at 7, the data at 12 and its
    // line end at 14, where FAt then stands.
    TChunks Feed(const QByteArray& data)
    {
        while (!FInTrailers) {
            // Works on a copy of the position: if the chunk is incomplete, FAt stays put and the
            // next call reads the size line again.
            qsizetype at = FAt;
            QByteArray sizeLine;
            if (!Line(data, at, sizeLine))
                return TChunks::Incomplete;
            const qsizetype semi = sizeLine.indexOf(';');
            const QByteArray hex = (semi < 0 ? sizeLine : sizeLine.left(semi)).trimmed();
            // Eight hexadecimal digits are at most 4294967295, which fits the 64-bit size.
            // Checking every character also rejects a sign or "0x", which toLongLong would let
            // through.
            bool ok = !hex.isEmpty() && hex.size() <= 8;
            for (char c : hex)
                ok = ok && IsAsciiHexDigit(c);
            const qlonglong size = ok ? hex.toLongLong(&ok, 16) : 0;
            if (!ok)
                return TChunks::Broken;
            if (size == 0) {
                FAt = at;
                // Remembered between calls, so that trailer lines arriving later are not read as
                // chunk sizes.
                FInTrailers = true;
                break;
            }
            if (data.size() - at < size)
                return TChunks::Incomplete;
            const qsizetype chunkAt = at;
            at += qsizetype(size);
            QByteArray rest;
            if (!Line(data, at, rest))
                return TChunks::Incomplete;
            // Text between the data and its line end means the stated size was too small.
            if (!rest.isEmpty())
                return TChunks::Broken;
            FBody.append(data.constData() + chunkAt, qsizetype(size));
            FAt = at;
        }
        for (;;) {
            QByteArray trailer;
            // Moves FAt itself, so each trailer line is taken once; its content is dropped.
            if (!Line(data, FAt, trailer))
                return TChunks::Incomplete;
            if (trailer.isEmpty())
                return TChunks::Complete;
        }
    }

private:
    // The line from `at` without its line end, `at` moved past it; false
    // (and `at` kept) while the line has not fully arrived.
    static bool Line(const QByteArray& data, qsizetype& at, QByteArray& text)
    {
        const qsizetype eol = data.indexOf('\n', at);
        if (eol < 0)
            return false;
        text = data.mid(at, eol - at);
        if (text.endsWith('\r'))
            text.chop(1);
        at = eol + 1;
        return true;
    }

    qsizetype FAt;
    bool FInTrailers = false;
    QByteArray FBody;
};

HttpResponse ParseHead(const QByteArray& data, qsizetype headEnd, const QString& url)
{
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QByteArray status = lines.first().trimmed();
    // "HTTP/1.x NNN reason"
    const QList<QByteArray> parts = status.split(' ');
    bool ok = false;
    const int code = parts.size() >= 2 ? parts[1].toInt(&ok) : 0;
    if (!status.startsWith("HTTP/") || !ok || code < 100 || code > 999)
        throw ESysError(QStringLiteral("Malformed HTTP status line from %1").arg(url));
    HttpResponse r;
    r.Status = code;
    // Finds the second space: in "HTTP/1.1 404 Not Found" it is at 12 and the reason is "Not
    // Found". Without one the search gives -1 and the reason stays empty.
    const qsizetype reasonAt = status.indexOf(' ', status.indexOf(' ') + 1);
    if (reasonAt > 0)
        r.Reason = status.mid(reasonAt + 1);
    r.Headers = HeaderLines(lines);
    return r;
}

// Reads the reply: its head, then its body as the head frames it (a length,
// chunks, or up to the server's close, as HTTP/1.0 allows). A connection
// that closes before the framed body is complete is a failure, not a reply.
HttpResponse Receive(int fd, const QString& url, const Deadline& d)
{
    QByteArray data;
    char buf[16384];
    bool haveHead = false;
    qsizetype headEnd = 0, bodyAt = 0;
    HttpResponse r;
    TFraming framing;
    std::optional<TChunkReader> chunks;
    for (;;) {
        if (!WaitFor(fd, POLLIN, d))
            TimedOut(url);
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            RaiseErrno(QStringLiteral("Cannot receive the HTTP reply"), errno);
        }
        // A recv of 0 is the server's orderly close. It is judged only below, because it completes
        // an unframed body but cuts short a framed one.
        const bool closed = n == 0;
        if (!closed) {
            data.append(buf, n);
            // The limit counts everything received: head, body and the size lines of chunks.
            if (data.size() > RealHttpClient::MaxResponseBytes)
                throw ESysError(QStringLiteral("HTTP reply from %1 is too large").arg(url));
        }
        if (!haveHead) {
            if (FindHeadEnd(data, headEnd, bodyAt)) {
                haveHead = true;
                r = ParseHead(data, headEnd, url);
                framing = FramingOf(r.Headers, url);
                if (framing.Chunked)
                    chunks.emplace(bodyAt);
            } else if (closed) {
                if (data.isEmpty())
                    throw ESysError(QStringLiteral("The connection to %1 closed without a reply").arg(url));
                throw ESysError(QStringLiteral("The connection to %1 closed inside the reply's header").arg(url));
            } else if (data.size() > 65536) {
                Malformed(url, "header too long");
            }
        }
        if (haveHead) {
            if (framing.Chunked) {
                switch (chunks->Feed(data)) {
                case TChunks::Complete:
                    r.Body = chunks->Body();
                    return r;
                case TChunks::Broken:
                    // Malformed does not return, so control cannot fall into the next case.
                    Malformed(url, "bad chunk");
                case TChunks::Incomplete:
                    if (closed)
                        throw ESysError(QStringLiteral("The connection to %1 closed before the last chunk").arg(url));
                    break;
                }
            } else if (framing.Length >= 0) {
                // Tested before the close, so a body that is complete when the server closes still
                // counts; a length of 0 finishes with the head. Bytes beyond the length are
                // ignored.
                if (data.size() - bodyAt >= framing.Length) {
                    r.Body = data.mid(bodyAt, framing.Length);
                    return r;
                }
                if (closed)
                    throw ESysError(QStringLiteral("The connection to %1 closed after %2 of %3 bytes")
                                        .arg(url)
                                        .arg(data.size() - bodyAt)
                                        .arg(framing.Length));
            } else if (closed) {
                // With neither chunks nor a length, the close is the only end mark, so a body cut
                // short cannot be told from a whole one.
                r.Body = data.mid(bodyAt);
                return r;
            }
        }
    }
}

} // namespace

// Returns the first header of that name in any case; a missing header and one with an empty value
// both give an empty array.
QByteArray HttpResponse::Header(const QByteArray& name) const
{
    for (const auto& h : Headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

void SetNameLookupHook(std::function<void(const QString& host)> hook)
{
    lookupHook() = std::move(hook);
}

HttpResponse RealHttpClient::Get(const QString& url, const HttpHeaders& headers, int timeoutMs)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) != 0 || u.host().isEmpty())
        throw ESysError(QStringLiteral("\"%1\" is not an http address").arg(url));
    for (const auto& h : headers)
        if (h.first.isEmpty() || HasLineBreak(h.first) || HasLineBreak(h.second) || h.first.contains(':'))
            throw ESysError(QStringLiteral("Invalid HTTP request header \"%1\"").arg(QString::fromLatin1(h.first)));

    // Starts the clock before the name lookup, so timeoutMs limits the whole request and not each
    // step.
    const Deadline d(timeoutMs);
    const int port = u.port(80);
    Fd fd;
    Connect(fd, u.host(), port, url, d);

    QByteArray path = u.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (u.hasQuery())
        path += '?' + u.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = QUrl::toAce(u.host());
    // A colon in the host means an IPv6 address, which QUrl gives without the brackets that the
    // Host header needs.
    if (u.host().contains(u':'))
        host = '[' + u.host().toLatin1() + ']';
    // The default port is left out: port 8080 on example.test gives "example.test:8080", port 80
    // just the name.
    if (port != 80)
        host += ':' + QByteArray::number(port);
    // Asking in HTTP/1.0 suits a connection used for one reply, whose body may end with the close.
    QByteArray req = "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n";
    for (const auto& h : headers)
        req += h.first + ": " + h.second + "\r\n";
    req += "\r\n";
    SendAll(fd.V, req, url, d);
    return Receive(fd.V, url, d);
}

HttpResponse FakeHttpClient::Get(const QString& url, const HttpHeaders& headers, int timeoutMs)
{
    // Recorded before the failure test, so a request made to fail is listed as well.
    Requests.append({url, headers, timeoutMs});
    if (!FailWith.isEmpty())
        throw ESysError(FailWith);
    return Response;
}

namespace {
ServiceSlot<IHttpClient, RealHttpClient>& Slot()
{
    // Built on first use, so it does not depend on the order in which other files' statics are
    // initialised.
    static ServiceSlot<IHttpClient, RealHttpClient> s;
    return s;
}
} // namespace

IHttpClient& HttpClient()
{
    return Slot().Get();
}

void SetHttpClient(std::unique_ptr<IHttpClient> p)
{
    Slot().Set(std::move(p));
}

} // namespace Sys
