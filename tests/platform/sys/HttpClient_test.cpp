/*
 * Runs the HTTP client against a small server thread on the loopback address and checks the
 * request it sends, how it finds the end of a reply and which error it raises. LoopbackServer
 * listens before its constructor returns, so Port can go straight into a URL, and its destructor
 * stops and joins the thread. It serves a single connection, so each request needs a server of its
 * own. Time-outs, raised as ESysTimeout, are kept apart from other ESysError failures throughout.
 */
#include "platform/sys/HttpClient.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cerrno>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Sys;

namespace {

// A one-connection server on 127.0.0.1 run by a thread: it reads the request
// head and then answers with the given bytes (or, with hold set, stays silent
// until the test ends).
class LoopbackServer {
public:
    // With closeAfter the end of the connection follows the reply. Without it the connection stays
    // open until the destructor runs, so the client must find the end of the body by other means.
    // With hold no reply is sent at all.
    LoopbackServer(QByteArray reply, bool closeAfter = true, bool hold = false)
    {
        FListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // The port in the address is still 0, so the system picks a free one; getsockname reads it
        // back below.
        bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(FListen, 1);
        socklen_t len = sizeof a;
        getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
        Port = ntohs(a.sin_port);
        // The reply is captured by value because the thread goes on after the constructor's
        // parameters are gone.
        FThread = std::thread([this, reply, closeAfter, hold] { Serve(reply, closeAfter, hold); });
    }
    ~LoopbackServer()
    {
        // The flag has to be set before the join, since the thread may be waiting for a client or
        // holding a connection open. The listening socket is closed only after the join because
        // the thread may still be polling it.
        FStop = true;
        FThread.join();
        close(FListen);
    }
    quint16 Port = 0;
    QByteArray Request; // valid after the client has its answer

private:
    bool WaitReadable(int fd)
    {
        // Polls in steps of 20 ms, so a stop request is noticed soon even if no client ever
        // connects.
        while (!FStop) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }
    void Serve(const QByteArray& reply, bool closeAfter, bool hold)
    {
        if (!WaitReadable(FListen))
            return;
        const int c = accept(FListen, nullptr, nullptr);
        char buf[4096];
        // The head may arrive in several pieces, so reading goes on until the blank line that ends
        // it, or until the client closes or the server is stopped.
        while (!Request.contains("\r\n\r\n") && WaitReadable(c)) {
            const ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            Request.append(buf, n);
        }
        if (!hold)
            send(c, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
        if (hold || !closeAfter)
            while (!FStop)
                usleep(10000);
        close(c);
    }
    int FListen = -1;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

QString Url(quint16 port, const char* pathAndQuery)
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(pathAndQuery));
}

} // namespace

TEST(HttpClient, GetReturnsStatusHeadersAndBodyAndSendsAnHttp10Request)
{
    // The reply gives no Content-Length, so its body ends where the server closes the connection.
    LoopbackServer server("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nX-Version: 1\r\n\r\nVER. 1.101");
    RealHttpClient http;
    const HttpResponse r = http.Get(Url(server.Port, "/home/download/GetversionSW.asp?nomesw=CF31A06"),
                                    {{"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
                                     {"User-Agent", "Kalmetor"}},
                                    3000);
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Reason, QByteArray("OK"));
    EXPECT_EQ(r.Body, QByteArray("VER. 1.101"));
    // Asked for in lower case although the server sent "Content-Type": header names are matched
    // without regard to case.
    EXPECT_EQ(r.Header("content-type"), QByteArray("text/html"));
    EXPECT_EQ(r.Headers.size(), 2);

    const QByteArray req = server.Request;
    EXPECT_TRUE(req.startsWith("GET /home/download/GetversionSW.asp?nomesw=CF31A06 HTTP/1.0\r\n")) << req.constData();
    EXPECT_TRUE(req.contains(QByteArray("\r\nHost: 127.0.0.1:") + QByteArray::number(server.Port) + "\r\n"));
    EXPECT_TRUE(req.contains("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"));
    EXPECT_TRUE(req.contains("\r\nUser-Agent: Kalmetor\r\n"));
    EXPECT_TRUE(req.endsWith("\r\n\r\n"));
}

TEST(HttpClient, ErrorStatusesAreReturnedNotRaised)
{
    LoopbackServer server("HTTP/1.1 404 Not Found\r\n\r\n");
    const HttpResponse r = RealHttpClient().Get(Url(server.Port, "/x"), {}, 3000);
    EXPECT_EQ(r.Status, 404);
    EXPECT_TRUE(r.Body.isEmpty());
}

TEST(HttpClient, ABodyWithContentLengthEndsWithoutWaitingForTheClose)
{
    // The server keeps the connection open after its reply.
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nVER. 1.100", false);
    QElapsedTimer t;
    t.start();
    const HttpResponse r = RealHttpClient().Get(Url(server.Port, "/"), {}, 3000);
    EXPECT_EQ(r.Body, QByteArray("VER. 1.100"));
    // The limit lies well below the 3000 ms time-out, so the request must have ended after the ten
    // bytes announced and not by running out of time.
    EXPECT_LT(t.elapsed(), 2000);
}

TEST(HttpClient, ARepliesEndIsCheckedAgainstItsFraming)
{
    // The server sends the bytes and then closes, or (held) keeps the
    // connection open until the client gives up.
    enum TOutcome { Body, Fails, TimesOut };
    // A case that is held open and still yields a body proves that the framing alone ended it. In
    // the complete chunked reply, the chunks "VER. " and "1.101" have five bytes each, the
    // extension ";x=y" is ignored, the size 0 ends the body and the trailer line stays out of it.
    // With Content-Length 4, only "VER." is taken from the longer text.
    const struct {
        const char* Name;
        QByteArray Raw;
        bool Held;
        TOutcome Outcome;
        QByteArray Expected;
    } cases[] = {
        {"length given", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nVER. 1.101", false, Body, "VER. 1.101"},
        {"length given, more bytes sent", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nVER. 1.101", false, Body, "VER."},
        {"no length: the body ends at the close", "HTTP/1.0 200 OK\r\n\r\nVER. 1.101", false, Body, "VER. 1.101"},
        {"empty body of length 0", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", true, Body, ""},
        {"lines ended by LF alone", "HTTP/1.0 200 OK\nContent-Length: 5\n\nVER. 1.101", true, Body, "VER. "},
        {"chunked, complete", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                              "5\r\nVER. \r\n5;x=y\r\n1.101\r\n0\r\nX-Trailer: 1\r\n\r\n",
         true, Body, "VER. 1.101"},
        {"non-200 status is a reply", "HTTP/1.0 503 Busy\r\nContent-Length: 4\r\n\r\nbusy", false, Body, "busy"},
        {"body shorter than its length", "HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\nVER. 1.101", false, Fails, ""},
        {"closed before the header ended", "HTTP/1.0 200 OK\r\nContent-Len", false, Fails, ""},
        {"closed before any byte", "", false, Fails, ""},
        {"length that is no number", "HTTP/1.0 200 OK\r\nContent-Length: ten\r\n\r\nVER. 1.101", false, Fails, ""},
        {"chunked without its last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "a\r\nVER. 1.101\r\n", false, Fails, ""},
        {"chunked, cut inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                        "a\r\nVER. ", false, Fails, ""},
        {"chunked, size not hexadecimal", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                          "zz\r\nVER. 1.101\r\n0\r\n\r\n", false, Fails, ""},
        {"body shorter than its length, held open", "HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\nVER. 1.101", true,
         TimesOut, ""},
        {"chunked without its last chunk, held open", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                      "a\r\nVER. 1.101\r\n", true, TimesOut, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoopbackServer server(c.Raw, !c.Held);
        RealHttpClient http;
        switch (c.Outcome) {
        case Body:
            // Caught here so that an unexpected error is reported under the case's name and the
            // remaining cases still run.
            try {
                EXPECT_EQ(http.Get(Url(server.Port, "/"), {}, 1000).Body, c.Expected);
            } catch (const ESysError& e) {
                ADD_FAILURE() << e.Message().toStdString();
            }
            break;
        case Fails:
            // ESysTimeout has to be caught before ESysError, its base, or a time-out would pass
            // for the expected failure.
            try {
                const HttpResponse r = http.Get(Url(server.Port, "/"), {}, 1000);
                ADD_FAILURE() << "taken as a reply: " << r.Body.toStdString();
            } catch (const ESysTimeout&) {
                ADD_FAILURE() << "a closed connection is no time-out";
            } catch (const ESysError&) {
            }
            break;
        case TimesOut:
            // The incomplete reply on an open connection could still be continued, so only the
            // clock can end the wait; 300 ms keeps these cases short.
            EXPECT_THROW(http.Get(Url(server.Port, "/"), {}, 300), ESysTimeout);
            break;
        }
    }
}

TEST(HttpClient, AServerThatNeverAnswersTimesOut)
{
    LoopbackServer server(QByteArray(), true, true);
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(RealHttpClient().Get(Url(server.Port, "/"), {}, 300), ESysTimeout);
    // The lower bound shows that the client really waited instead of failing at once, with 50 ms
    // of slack below the 300 ms asked for.
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_LT(t.elapsed(), 2000);
}

TEST(HttpClient, RefusedRequestsAndBrokenRepliesRaise)
{
    RealHttpClient http;
    // Not http, or a header that would smuggle a second line into the request.
    EXPECT_THROW(http.Get(QStringLiteral("https://127.0.0.1/"), {}, 500), ESysError);
    EXPECT_THROW(http.Get(QStringLiteral("ftp://127.0.0.1/"), {}, 500), ESysError);
    EXPECT_THROW(http.Get(QStringLiteral("not a url"), {}, 500), ESysError);
    EXPECT_THROW(http.Get(QStringLiteral("http://127.0.0.1/"), {{"X", "a\r\nHost: evil"}}, 500), ESysError);

    // Nobody listening: a port that was just free.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    try {
        http.Get(Url(ntohs(a.sin_port), "/"), {}, 1000);
        FAIL() << "no exception";
    } catch (const ESysTimeout&) {
        FAIL() << "a refused connection is not a time-out";
    } catch (const ESysError& e) {
        // The system's own error number comes through in the exception, so callers can tell a
        // refused connection from other failures.
        EXPECT_EQ(e.ErrorCode(), ECONNREFUSED);
    }

    // The blank line ends the head properly, so what fails here is the first line, which is no
    // HTTP status line.
    LoopbackServer garbage("garbage\r\n\r\n");
    EXPECT_THROW(http.Get(Url(garbage.Port, "/"), {}, 2000), ESysError);
}

TEST(HttpClient, ANameLookupThatDoesNotEndIsBoundedByTheTimeOut)
{
    // The lookup is held until the request has given up on it: the request
    // must end by itself, while the lookup is still waiting.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<bool> lookupEnded{false};
    // The hook refers to local variables of this test, so the test must not return while a lookup
    // is still inside it. That is why the end waits for lookupEnded.
    SetNameLookupHook([&](const QString&) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return release; });
        lookupEnded = true;
    });
    EXPECT_THROW(RealHttpClient().Get(QStringLiteral("http://localhost:9/"), {}, 200), ESysTimeout);
    // release is still false at this point, so the request came back while the lookup was blocked,
    // without waiting for it.
    EXPECT_FALSE(lookupEnded.load());
    SetNameLookupHook(nullptr);
    {
        // Changed under the mutex, so the waiting thread cannot miss the notification between
        // testing release and going to sleep.
        const std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    // The abandoned lookup finishes on its own thread and frees its result.
    for (int i = 0; i < 200 && !lookupEnded; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above allows up to 200 steps of 10 ms, about two seconds, for the released lookup
    // to finish.
    EXPECT_TRUE(lookupEnded.load());
}
