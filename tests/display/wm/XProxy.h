#pragma once
// A display of the test's own in front of its X server: a program pointed
// at it (DISPLAY) connects through it, and every byte goes on to the server
// and back unchanged but for the connection's credentials (the server's
// cookie is put in, as the program finds none for the proxy's display). The
// test learns three moments of the program's start, and a step of the test's
// own runs at each, in the proxy's thread: the program's first and its
// second connection up (the server answered its setup and then its first
// request; the step runs before that answer goes on to the program, so
// before any later request on that connection reaches the server), and the
// program's first request to map a window (the step runs before that
// request goes on to the server), and once that request has gone on (the
// step runs before anything more of the program's reaches the server: the
// program is as if busy meanwhile).
#include "support/BoundedThread.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace XProxy {

enum class TMoment { FirstConnectionUp, SecondConnectionUp, FirstMapAsked, FirstMapGoneOn };

class TXProxy {
public:
    // `at` runs once at each moment (above), in that order.
    explicit TXProxy(std::function<void(TMoment)> at);
    ~TXProxy();
    TXProxy(const TXProxy&) = delete;
    TXProxy& operator=(const TXProxy&) = delete;
    // Listens on a display of its own; false, with why not, where it cannot.
    bool Start(QString& why);
    // The display's name, as DISPLAY names it (":<n>").
    QString Display() const;
    // How many connections came so far.
    int Connections() const { return FConnections; }
    // Whether the step of `moment` ran.
    bool Seen(TMoment moment) const { return FSeen[int(moment)]; }

private:
    void Relay();
    void Reached(TMoment moment);
    std::function<void(TMoment)> FAt;
    int FListen = -1;
    int FStop[2] = {-1, -1};
    int FNumber = -1;
    QString FServerPath;
    QByteArray FCookie;
    std::atomic<int> FConnections{0};
    std::atomic<bool> FSeen[4] = {false, false, false, false};
    std::unique_ptr<KalTest::BoundedThread> FThread;
};

}  // namespace XProxy
