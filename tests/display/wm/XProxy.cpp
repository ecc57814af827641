#include "display/wm/XProxy.h"

#include "display/wm/Managers.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace XProxy {

namespace {
// The socket address of display `number`: the abstract one a client tries
// first on Linux, or the file the server makes.
sockaddr_un AddressOf(const QByteArray& path, bool abstract, socklen_t& length)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const size_t at = abstract ? 1 : 0;
    std::memcpy(a.sun_path + at, path.constData(), size_t(path.size()));
    length = socklen_t(offsetof(sockaddr_un, sun_path) + at + size_t(path.size()) + (abstract ? 0 : 1));
    return a;
}

// Sends what waits for `fd` as far as it takes it now; false when the
// socket is gone.
bool Flush(int fd, QByteArray& waiting)
{
    while (!waiting.isEmpty()) {
        const ssize_t n = ::send(fd, waiting.constData(), size_t(waiting.size()), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n <= 0)
            return false;
        waiting.remove(0, int(n));
    }
    return true;
}

void NonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

unsigned Card16(const QByteArray& b, int at, bool little)
{
    const auto lo = uchar(b[at + (little ? 0 : 1)]), hi = uchar(b[at + (little ? 1 : 0)]);
    return unsigned(lo) | (unsigned(hi) << 8);
}
void PutCard16(QByteArray& b, int at, unsigned v, bool little)
{
    b[at + (little ? 0 : 1)] = char(v & 0xFF);
    b[at + (little ? 1 : 0)] = char((v >> 8) & 0xFF);
}
unsigned long Card32(const QByteArray& b, int at, bool little)
{
    unsigned long v = 0;
    for (int i = 0; i < 4; ++i)
        v |= (unsigned long)uchar(b[at + (little ? i : 3 - i)]) << (8 * i);
    return v;
}
int Padded(int n) { return (n + 3) & ~3; }

// The core protocol's request to map a window.
constexpr uchar kMapWindow = 8;

// Where a client's requests begin in the bytes it sends: the bytes of the
// request under way still to pass, and the head of the next one read so far
// (its opcode, its length, the longer length of a big request).
struct TRequests {
    bool Little = true;
    unsigned long Skip = 0;
    QByteArray Head;
    // Reads `n` more bytes; whether a request to map a window began in them.
    bool MapAskedIn(const char* data, int n)
    {
        bool map = false;
        for (int i = 0; i < n;) {
            if (Skip > 0) {
                const unsigned long take = std::min<unsigned long>(Skip, (unsigned long)(n - i));
                i += int(take);
                Skip -= take;
                continue;
            }
            Head.append(data[i++]);
            if (Head.size() < 4)
                continue;
            unsigned long length = Card16(Head, 2, Little) * 4ul;
            if (length == 0) {
                if (Head.size() < 8)
                    continue;
                length = Card32(Head, 4, Little) * 4ul;
            }
            map = map || uchar(Head[0]) == kMapWindow;
            Skip = length > (unsigned long)Head.size() ? length - (unsigned long)Head.size() : 0;
            Head.clear();
        }
        return map;
    }
};

// One program's connection: its socket and the server's.
struct TPair {
    int Client = -1, Server = -1;
    int Index = 0;             // the program's first connection is 1
    bool SetUp = false;        // its setup request went on
    bool Answered = false;     // the server's answer to it came back
    bool Asked = false;        // a request went on after that answer
    QByteArray Setup;          // the setup request read so far
    TRequests Requests;        // the requests after it
    bool MapGoesOn = false;    // a map request waits to go on whole
    // What waits to go to either side: the proxy never blocks on a write,
    // so that a side that writes no more until it is read (a server whose
    // answers wait) is read all the same.
    QByteArray ToServer, ToClient;
};
}  // namespace

TXProxy::TXProxy(std::function<void(TMoment)> at) : FAt(std::move(at)) {}

void TXProxy::Reached(TMoment moment)
{
    if (FSeen[int(moment)])
        return;
    if (FAt)
        FAt(moment);
    FSeen[int(moment)] = true;
}

TXProxy::~TXProxy()
{
    if (FStop[1] >= 0) {
        const char stop = 1;
        (void)!::write(FStop[1], &stop, 1);
    }
    if (FThread)
        FThread->Join(10000, "the X proxy's thread");
    for (int fd : {FListen, FStop[0], FStop[1]})
        if (fd >= 0)
            ::close(fd);
}

QString TXProxy::Display() const { return QStringLiteral(":%1").arg(FNumber); }

bool TXProxy::Start(QString& why)
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const int colon = display.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int server = display.mid(colon + 1).section(QLatin1Char('.'), 0, 0).toInt(&ok);
    if (colon != 0 || !ok) {
        why = QStringLiteral("the test's display %1 is no local one").arg(display);
        return false;
    }
    FServerPath = QStringLiteral("/tmp/.X11-unix/X%1").arg(server);
    // The server's cookie, which the program finds none of for the proxy's
    // display.
    const QStringList fields =
        Managers::RunTool(QStringLiteral("xauth"), {QStringLiteral("list"), display}).split(QLatin1Char('\n')).value(0).simplified().split(QLatin1Char(' '));
    if (fields.size() == 3 && fields[1] == QLatin1String("MIT-MAGIC-COOKIE-1"))
        FCookie = QByteArray::fromHex(fields[2].toLatin1());
    FListen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListen < 0 || ::pipe2(FStop, O_CLOEXEC) != 0) {
        why = QStringLiteral("no socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A display number no server uses: its abstract address is free, and
    // no socket file names it.
    for (int n = 700; n < 800 && FNumber < 0; ++n) {
        const QByteArray path = QByteArrayLiteral("/tmp/.X11-unix/X") + QByteArray::number(n);
        if (::access(path.constData(), F_OK) == 0)
            continue;
        socklen_t length = 0;
        const sockaddr_un a = AddressOf(path, true, length);
        if (::bind(FListen, reinterpret_cast<const sockaddr*>(&a), length) == 0)
            FNumber = n;
    }
    if (FNumber < 0 || ::listen(FListen, 16) != 0) {
        why = QStringLiteral("no free display number for the proxy");
        return false;
    }
    FThread = std::make_unique<KalTest::BoundedThread>([this] { Relay(); });
    return true;
}

void TXProxy::Relay()
{
    std::vector<TPair> pairs;
    const auto close = [](TPair& p) {
        for (int* fd : {&p.Client, &p.Server})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    };
    // The map request has gone on whole: the step runs before anything
    // later of the program's.
    const auto GoneOn = [this](TPair& p) {
        if (p.MapGoesOn && p.ToServer.isEmpty() && p.Client >= 0) {
            p.MapGoesOn = false;
            Reached(TMoment::FirstMapGoneOn);
        }
    };
    char buffer[65536];
    for (;;) {
        std::vector<pollfd> fds{{FStop[0], POLLIN, 0}, {FListen, POLLIN, 0}};
        for (const TPair& p : pairs) {
            fds.push_back({p.Client, short(POLLIN | (p.ToClient.isEmpty() ? 0 : POLLOUT)), 0});
            fds.push_back({p.Server, short(POLLIN | (p.ToServer.isEmpty() ? 0 : POLLOUT)), 0});
        }
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        // The pairs this round's poll list holds: one accepted below is
        // polled from the next round on.
        const size_t polled = pairs.size();
        if (fds[1].revents & POLLIN) {
            TPair p;
            p.Client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            p.Server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            socklen_t length = 0;
            const sockaddr_un a = AddressOf(FServerPath.toLocal8Bit(), false, length);
            if (p.Client >= 0 && p.Server >= 0 && ::connect(p.Server, reinterpret_cast<const sockaddr*>(&a), length) == 0) {
                NonBlocking(p.Client);
                NonBlocking(p.Server);
                p.Index = ++FConnections;
                pairs.push_back(p);
            } else {
                close(p);
            }
        }
        for (size_t i = 0; i < polled; ++i) {
            TPair& p = pairs[i];
            for (const bool fromClient : {true, false}) {
                const pollfd& f = fds[2 + 2 * i + (fromClient ? 0 : 1)];
                if (p.Client < 0 || !f.revents)
                    continue;
                const int from = fromClient ? p.Client : p.Server, to = fromClient ? p.Server : p.Client;
                QByteArray& onward = fromClient ? p.ToServer : p.ToClient;
                if ((f.revents & POLLOUT) && !Flush(from, fromClient ? p.ToClient : p.ToServer)) {
                    close(p);
                    continue;
                }
                GoneOn(p);
                if (!(f.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(from, buffer, sizeof buffer);
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                if (n <= 0) {
                    close(p);
                    continue;
                }
                if (!fromClient) {
                    // The first or second connection is up: the server
                    // answered its setup and then its first request. The step
                    // runs before that answer goes on, so before anything
                    // later on that connection reaches the server.
                    if (p.Asked && (p.Index == 1 || p.Index == 2))
                        Reached(p.Index == 1 ? TMoment::FirstConnectionUp : TMoment::SecondConnectionUp);
                    p.Answered = p.Answered || p.SetUp;
                    onward.append(buffer, int(n));
                } else if (!p.SetUp) {
                    // The setup request, whole, with the server's cookie.
                    p.Setup.append(buffer, int(n));
                    if (p.Setup.size() < 12)
                        continue;
                    const bool little = p.Setup[0] == 'l';
                    const int name = int(Card16(p.Setup, 6, little)), data = int(Card16(p.Setup, 8, little));
                    const int whole = 12 + Padded(name) + Padded(data);
                    if (p.Setup.size() < whole)
                        continue;
                    QByteArray setup = p.Setup.left(12);
                    if (!FCookie.isEmpty()) {
                        const QByteArray kind = QByteArrayLiteral("MIT-MAGIC-COOKIE-1");
                        PutCard16(setup, 6, unsigned(kind.size()), little);
                        PutCard16(setup, 8, unsigned(FCookie.size()), little);
                        setup += kind + QByteArray(Padded(int(kind.size())) - int(kind.size()), '\0');
                        setup += FCookie + QByteArray(Padded(int(FCookie.size())) - int(FCookie.size()), '\0');
                    } else {
                        setup = p.Setup.left(whole);
                    }
                    p.SetUp = true;
                    p.Requests.Little = little;
                    const QByteArray after = p.Setup.mid(whole);
                    if (p.Requests.MapAskedIn(after.constData(), int(after.size())))
                        Reached(TMoment::FirstMapAsked);
                    onward.append(setup + after);
                } else {
                    p.Asked = p.Asked || p.Answered;
                    // The step runs before the request goes on.
                    if (p.Requests.MapAskedIn(buffer, int(n))) {
                        Reached(TMoment::FirstMapAsked);
                        p.MapGoesOn = true;
                    }
                    onward.append(buffer, int(n));
                }
                if (!Flush(to, onward))
                    close(p);
                GoneOn(p);
            }
        }
        std::erase_if(pairs, [](const TPair& p) { return p.Client < 0; });
    }
    for (TPair& p : pairs)
        close(p);
}

}  // namespace XProxy
