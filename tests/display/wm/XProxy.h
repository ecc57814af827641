#pragma once
// A display of the test's own in front of its X server: a program pointed
// at it (DISPLAY) connects through it, and every byte goes on to the server
// and back unchanged but for the connection's credentials (the server's
// cookie is put in, as the program finds none for the proxy's display). The
// test learns the moment the program's first connection is up: the server
// answered its setup and then its first request; a step of the test's own
// runs then, in the proxy's thread, before that answer goes on to the
// program (so before any later request of the program's reaches the server).
#include "support/BoundedThread.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace XProxy {

class TXProxy {
public:
    // `atFirst` runs once, as the first connection is up (above).
    explicit TXProxy(std::function<void()> atFirst);
    ~TXProxy();
    TXProxy(const TXProxy&) = delete;
    TXProxy& operator=(const TXProxy&) = delete;
    // Listens on a display of its own; false, with why not, where it cannot.
    bool Start(QString& why);
    // The display's name, as DISPLAY names it (":<n>").
    QString Display() const;
    // How many connections came so far.
    int Connections() const { return FConnections; }
    // Whether the step ran.
    bool FirstSeen() const { return FFirstSeen; }

private:
    void Relay();
    std::function<void()> FAtFirst;
    int FListen = -1;
    int FStop[2] = {-1, -1};
    int FNumber = -1;
    QString FServerPath;
    QByteArray FCookie;
    std::atomic<int> FConnections{0};
    std::atomic<bool> FFirstSeen{false};
    std::unique_ptr<KalTest::BoundedThread> FThread;
};

}  // namespace XProxy
