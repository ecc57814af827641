// The words of the print system's refusals and of the answers it did not
// give (see Reasons.h).
#include "platform/printclient/Reasons.h"

#include "platform/printclient/CupsLink.h"

#include <QByteArray>
#include <QChar>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace PrintClient {
namespace {
// The most characters of the print system's own words that are kept
// (LastWords).
constexpr qsizetype kMostWords = 255;
} // namespace

QString Seconds(double S) { return QString::number(S, 'g', 3); }

// Words of up to 255 characters pass unchanged. From 300, the cut falls at 254, so characters 0 to
// 253 and the ellipsis make 255; when character 253 is the first half of a surrogate pair, it is
// dropped too and the result has 254.
QString LastWords() {
    QString words = QString::fromUtf8(cupsLastErrorString());
    if (words.size() <= kMostWords) return words;
    qsizetype cut = kMostWords - 1;
    if (words.at(cut - 1).isHighSurrogate()) --cut;
    return words.left(cut) + QChar(0x2026);
}

QString CupsReason() {
    const QString why = LastWords();
    // The status is tested as well as the text, because a leftover success has words of its own
    // that would otherwise be shown as the reason.
    if (why.isEmpty() || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return QStringLiteral("The print system ended the connection before it answered");
    return why;
}

QString ErrnoText(int Error) { return QString::fromLocal8Bit(std::strerror(Error)); }

QString Answered(const QString& Words, const QString& Asked) {
    const QString answered = QStringLiteral("the print system answered \"%1\"").arg(Words);
    return Asked.isEmpty() ? answered : QStringLiteral("%1 when %2").arg(answered, Asked);
}
QString Answered(http_status_t Status, const QString& Asked) {
    // A login the client could not work out (it asks nobody) leaves the
    // scheduler's own answer.
    if (Status == HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED) Status = HTTP_STATUS_UNAUTHORIZED;
    const QString words = QString::fromUtf8(httpStatus(Status));
    // The library has no words for a status when it gives the same text as for HTTP_STATUS_NONE.
    // Comparing the two texts, not a fixed word, holds in whatever language the library answers.
    return Answered(words == QString::fromUtf8(httpStatus(HTTP_STATUS_NONE)) ? QString::number(int(Status)) : words,
                    Asked);
}

QString NoConnection(double WaitSeconds, double ElapsedSeconds, int& Error) {
    const QByteArray server = cupsServer();
    // A server on the network is named with its port; a socket by its path.
    const QString where =
        server.startsWith('/') ? QString::fromUtf8(server) : QStringLiteral("%1:%2").arg(QString::fromUtf8(server)).arg(ippPort());
    // This value stands when the client's own attempt used up the wait: the block below is skipped
    // and the time-out wording is chosen.
    Error = ETIMEDOUT;
    if (ElapsedSeconds < WaitSeconds - kSliceSlack) {
        http_addrlist_t* list =
            httpAddrGetList(server.constData(), AF_UNSPEC, QByteArray::number(ippPort()).constData());
        if (!list) {
            // A failed name lookup has no errno value, so the caller gets 0 along with the text.
            Error = 0;
            return QStringLiteral("The print system's address \"%1\" is not known").arg(QString::fromUtf8(server));
        }
        // One end time serves all the addresses together: with a wait of 10 seconds and 2 elapsed,
        // the whole list shares the remaining 8.
        const TClock::time_point until =
            TClock::now() + std::chrono::duration_cast<TClock::duration>(
                                std::chrono::duration<double>(std::max(0.0, WaitSeconds - ElapsedSeconds)));
        for (http_addrlist_t* a = list; a; a = a->next) {
            // The socket is non-blocking so that connect returns at once and the poll below bounds
            // the wait.
            const int fd = socket(a->addr.addr.sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0) {
                Error = errno;
                continue;
            }
            const int result = ::connect(fd, &a->addr.addr, socklen_t(httpAddrLength(&a->addr)));
            Error = result == 0 ? 0 : errno;
            if (result != 0 && Error == EINPROGRESS) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - TClock::now()).count();
                pollfd p{fd, POLLOUT, 0};
                // The remaining time is held at 0 or more, since poll takes a negative time-out as
                // waiting without end.
                if (poll(&p, 1, int(std::max<long long>(0, left))) == 1) {
                    socklen_t len = sizeof Error;
                    // Readiness to write only says that the attempt has ended; SO_ERROR tells how,
                    // with 0 for a connection made.
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &Error, &len);
                } else {
                    Error = ETIMEDOUT;
                }
            }
            close(fd);
            if (Error == 0) break;
        }
        httpAddrFreeList(list);
    }
    if (Error == ECONNREFUSED) return QStringLiteral("The print system at %1 refused the connection").arg(where);
    if (Error == ETIMEDOUT)
        return QStringLiteral("The print system at %1 could not be reached: it did not take the connection within %2 "
                              "seconds")
            .arg(where, Seconds(WaitSeconds));
    if (Error != 0) return QStringLiteral("The print system at %1 could not be reached: %2").arg(where, ErrnoText(Error));
    // Error is 0 here: an address did accept this second attempt, so the only reason left to give
    // is the client library's own for the first.
    return QStringLiteral("The print system at %1 took no connection from the print client: %2").arg(where, CupsReason());
}

QString NoAnswer(const TCupsLink& Link) {
    // The link's own reason comes first, and this test also keeps a null connection from reaching
    // httpError.
    if (!Link.Http() || Link.Ended() || Link.Refused()) return Link.Reason();
    const int error = httpError(Link.Http());
    // EPIPE says no more than that the connection was closed, which the sentence already tells, so
    // its text is left out.
    return error && error != EPIPE
               ? QStringLiteral("the print system ended the connection before it answered (%1)").arg(ErrnoText(error))
               : QStringLiteral("the print system ended the connection before it answered");
}
} // namespace PrintClient
