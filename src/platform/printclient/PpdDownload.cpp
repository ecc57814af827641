// The bounded download of a queue's PPD, how the copy is read, and the
// copies kept for a print (see PpdDownload.h).
#include "platform/printclient/PpdDownload.h"

#include "platform/printclient/CupsLink.h"
#include "platform/printclient/Reasons.h"

#include <cups/cups.h>

#include <strings.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace PrintClient {
namespace {
// Logins and upgrades to encryption an answer may ask for before its
// request is given up: a server that asks again after each is not obeyed
// for ever.
constexpr int kMaxLogins = 2;
constexpr int kMaxUpgrades = 2;
// The most a PPD's copy may be: real ones are well below a megabyte, the
// largest a few.
constexpr qint64 kPpdCap = qint64(64) << 20;

// The scheduler's settings folder as the client knows it (CUPS_SERVERROOT,
// else the system's): a scheduler on this machine keeps its queues' PPDs in
// its "ppd" folder there.
QByteArray ServerRoot() {
    const char* root = std::getenv("CUPS_SERVERROOT");
    return root && *root ? QByteArray(root) : QByteArrayLiteral("/etc/cups");
}

// The scheduler's answer to GET Resource over the link's bounded
// connection, read as the client's own download reads it: the login the
// client works out is sent when the scheduler asks for one (the user's
// credentials on this machine; nobody is asked for a password), the
// connection is encrypted when the scheduler asks for that (426), and a
// request the scheduler left unanswered on a connection it had closed after
// its last answer is asked once more on a new one. A scheduler that asks
// for a login or an upgrade again after each is obeyed kMaxLogins and
// kMaxUpgrades times. The body is kept in memory (no temporary file, so
// that it is had wherever the program may or may not write files), at most
// kPpdCap bytes: an answer larger than that stops being read there and ends
// the exchange, as does the deadline, checked after every read. The copy is
// taken only when it is whole: the answer ended as it says it ends (its
// Content-Length reached, its last chunk, its content coding's end) and,
// for an answer sent as it is, with as many bytes as its Content-Length
// announced. An answer that ends by closing the connection (no length
// stated) cannot be told from one cut short, and is not whole; a redirect
// is not followed. NotFound: the scheduler has no such resource. Empty when
// the copy is whole, else why not (Name: what the resource is, for the
// reason).
QString FetchWhole(TCupsLink& Link, const QByteArray& Resource, QByteArray& Copy, const QString& Name, bool& NotFound) {
    NotFound = false;
    Copy.clear();
    http_t* http = Link.Http();
    http_status_t status = HTTP_STATUS_ERROR;
    int logins = 0, upgrades = 0, resent = 0;
    for (;;) {
        if (!Link.Usable()) return Link.Reason();
        httpClearFields(http);
        httpSetField(http, HTTP_FIELD_AUTHORIZATION, httpGetAuthString(http));
        if (httpGet(http, Resource.constData()) != 0) {
            // The connection was closed: the request is asked again on a
            // new one.
            if (resent++ < 1 && Link.Reconnect()) continue;
            break;
        }
        do status = httpUpdate(http);
        while (status == HTTP_STATUS_CONTINUE && Link.Usable());
        Link.Saw(status);
        if (!Link.Usable()) return Link.Reason();
        // Nothing came on a connection the scheduler had closed after its
        // last answer: once more, on a new one.
        if (status == HTTP_STATUS_ERROR && resent++ < 1 && Link.Reconnect()) continue;
        if (status == HTTP_STATUS_UNAUTHORIZED && logins++ < kMaxLogins) {
            if (cupsDoAuthentication(http, "GET", Resource.constData()) != 0) {
                status = HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED;
                break;
            }
            // The answer's body is not read: the request goes on a new
            // connection.
            if (!Link.Reconnect()) break;
            continue;
        }
        if (status == HTTP_STATUS_UPGRADE_REQUIRED && upgrades++ < kMaxUpgrades) {
            if (!Link.Reconnect() || httpEncryption(http, HTTP_ENCRYPTION_REQUIRED) != 0) break;
            continue;
        }
        break;
    }
    if (!Link.Usable()) return Link.Reason();
    if (status != HTTP_STATUS_OK) {
        NotFound = status == HTTP_STATUS_NOT_FOUND;
        // The answer's body is left unread: the next request goes on a new
        // connection.
        if (status != HTTP_STATUS_ERROR) Link.Reconnect();
        if (status == HTTP_STATUS_ERROR) {
            const int error = httpError(http);
            return QStringLiteral("the print system did not send %1: %2")
                .arg(Name, error ? ErrnoText(error) : QStringLiteral("the connection ended"));
        }
        if (status == HTTP_STATUS_UPGRADE_REQUIRED)
            return QStringLiteral("the print system asked for an encrypted connection again after %1 upgrades, "
                                  "when asked for %2")
                .arg(kMaxUpgrades)
                .arg(Name);
        return Answered(status, QStringLiteral("asked for ") + Name);
    }
    // The body, as far as the cap.
    std::vector<char> buffer(65536);
    for (;;) {
        Link.Doing(QStringLiteral("%1 bytes of %2 had come").arg(qint64(Copy.size())).arg(Name));
        const ssize_t n = httpRead2(http, buffer.data(), buffer.size());
        if (n <= 0 || !Link.Usable()) break;
        if (Copy.size() + n > kPpdCap) {
            Copy.clear();
            Link.Fail(QStringLiteral("the print system sent more than %1 MB as %2, more than any PPD is: the copy "
                                     "was not kept")
                          .arg(kPpdCap >> 20)
                          .arg(Name));
            return Link.Reason();
        }
        try {
            Copy.append(buffer.data(), qsizetype(n));
        } catch (const std::bad_alloc&) {
            Copy.clear();
            Link.Fail(QStringLiteral("no copy of %1 can be taken: %2").arg(Name, ErrnoText(ENOMEM)));
            return Link.Reason();
        }
    }
    Link.Doing(QString());
    if (!Link.Usable()) {
        Link.Doing(QStringLiteral("%1 bytes of %2 had come").arg(qint64(Copy.size())).arg(Name));
        return Link.Reason();
    }
    // The length announced counts the bytes read only when they come as
    // sent (no content coding).
    const char* coding = httpGetField(http, HTTP_FIELD_CONTENT_ENCODING);
    const bool chunked = strcasecmp(httpGetField(http, HTTP_FIELD_TRANSFER_ENCODING), "chunked") == 0;
    const bool identity = !coding || !*coding || strcasecmp(coding, "identity") == 0;
    const char* length = httpGetField(http, HTTP_FIELD_CONTENT_LENGTH);
    const off_t announced = !chunked && identity && length && *length ? httpGetLength2(http) : -1;
    // The answer is over only when it ended as it says it ends, not with
    // the connection (a chunked answer cut between two chunks reads as one
    // that ended).
    const bool ended = httpGetState(http) == HTTP_STATE_WAITING && httpError(http) == 0;
    if (!ended) Link.Reconnect();
    if (announced >= 0 && Copy.size() != announced)
        return QStringLiteral("the print system sent %1 of the %2 bytes of %3")
            .arg(qint64(Copy.size()))
            .arg(qint64(announced))
            .arg(Name);
    if (!ended)
        return QStringLiteral("the print system's answer broke off after %1 bytes of %2").arg(qint64(Copy.size())).arg(Name);
    return QString();
}

// The PPD of a queue (not a class: a class has none), asked over the link's
// bounded connection, as the client's own lookup would find it: a user who
// may read the scheduler's files (on this machine) opens the queue's file
// there; any other user is sent a copy by the scheduler
// (GET /printers/<queue>.ppd), kept in memory and taken only when it came
// whole. None when the queue has no PPD (a raw queue: "not found"); a
// Failure when the scheduler was silent (the link tells), sent no copy or
// one cut short, or it is no PPD.
TPpdCopy OpenPpd(TCupsLink& Link, const QByteArray& Queue) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    TPpdCopy copy;
    if (Queue.isEmpty()) return copy;
    if (!Link.Usable()) {
        copy.Failure = Link.Reason();
        return copy;
    }
    const QString name = QStringLiteral("the PPD of \"%1\"").arg(QString::fromUtf8(Queue));
    const auto unreadable = [&] {
        int line = 0;
        const ppd_status_t error = ppdLastError(&line);
        return QStringLiteral("%1 cannot be read: %2 (line %3)").arg(name, QString::fromUtf8(ppdErrorString(error))).arg(line);
    };
    char host[256] = "";
    httpGetHostname(Link.Http(), host, sizeof host);
    if (strcasecmp(host, "localhost") == 0) {
        const QByteArray path = ServerRoot() + "/ppd/" + Queue + ".ppd";
        if (access(path.constData(), R_OK) == 0) {
            copy.Ppd.reset(ppdOpenFile(path.constData()));
            if (!copy.Ppd) copy.Failure = unreadable();
            return copy;
        }
    }
    // The resource as the queue is named: the request escapes what a URI
    // may not hold ("%", letters beyond ASCII) itself.
    QByteArray bytes;
    bool notFound = false;
    const QString why = FetchWhole(Link, "/printers/" + Queue + ".ppd", bytes, name, notFound);
    if (notFound) return copy;
    if (!why.isEmpty()) {
        copy.Failure = why;
        return copy;
    }
    // The PPD reader reads from a descriptor: the copy is fed to it through
    // a socket pair, whose writes fail (with no signal) once the reader is
    // done, however far it read.
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        copy.Failure = QStringLiteral("the copy of %1 cannot be read: %2").arg(name, ErrnoText(errno));
        return copy;
    }
    std::thread writer;
    try {
        writer = std::thread([&bytes, out = pair[1]] {
            for (qsizetype done = 0; done < bytes.size();) {
                const ssize_t n = send(out, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                done += n;
            }
            close(out);
        });
    } catch (const std::system_error& e) {
        close(pair[0]);
        close(pair[1]);
        copy.Failure = QStringLiteral("the copy of %1 cannot be read: %2").arg(name, QString::fromLocal8Bit(e.what()));
        return copy;
    }
    if (cups_file_t* f = cupsFileOpenFd(pair[0], "r")) {
        copy.Ppd.reset(ppdOpen2(f));
        if (!copy.Ppd) copy.Failure = unreadable();
        cupsFileClose(f);
    } else {
        copy.Failure = QStringLiteral("the copy of %1 cannot be read: %2").arg(name, ErrnoText(errno));
        close(pair[0]);
    }
    writer.join();
    return copy;
#pragma GCC diagnostic pop
}
} // namespace

void TPpdClose::operator()(ppd_file_t* Ppd) const {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ppdClose(Ppd);
#pragma GCC diagnostic pop
}

const TPpdCopy& TPpdCopies::Of(TCupsLink& Link, const QByteArray& Queue) {
    const auto it = FCopies.find(Queue);
    if (it != FCopies.end()) return it->second;
    TPpdCopy copy = OpenPpd(Link, Queue);
    if (!Link.Usable()) {
        FUnkept = std::move(copy);
        return FUnkept;
    }
    return FCopies.emplace(Queue, std::move(copy)).first->second;
}

void TPpdCopies::Clear() {
    FCopies.clear();
    FUnkept = TPpdCopy();
}
} // namespace PrintClient
