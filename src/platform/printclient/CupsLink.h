#pragma once
// The connection to the print system's scheduler that every request of the
// print client goes over, one for each exchange, with bounded waits: a
// scheduler that takes the connection but does not answer (a stopped one)
// ends the request after kSilenceSeconds of real silence with its reason
// instead of holding the program, and every exchange (a listing, a
// printer's paper, a job) ends kDeadlineSeconds after it began whatever
// arrives (answers that trickle, redirect or ask for upgrades for ever). A
// server that takes no connection holds a print one wait for it, and no
// more. Nobody is asked for a password: a queue that wants one the client
// cannot work out itself (from the user's credentials on this machine)
// refuses the request with its own reason. The limits are CupsLink.cpp's.
#include <QString>

#include <cups/cups.h>

#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace PrintClient {

using TClock = std::chrono::steady_clock;

// The client library waits in slices of this length: each slice that hears
// nothing is counted towards a silence, and the deadline is looked at.
constexpr double kSliceSeconds = 0.5;
// A slice is taken to follow the one before without a byte between them
// when it began within this time of the other's end.
constexpr double kSliceSlack = 0.1;

// A connection to the scheduler for one exchange (a few requests). It ends
// the exchange when the scheduler is silent for kSilenceSeconds (counted in
// real time: the client library also asks whether to go on waiting when a
// read found nothing to give, as after a TLS 1.3 session ticket, which is
// no silence) or when the exchange's deadline has passed, whatever came.
//
// At the deadline a watchdog thread shuts the connection down, which ends
// any wait or loop of the client library on it (one that redirects or
// upgrades for ever never waits, so never asks the link whether to go on).
// The watchdog touches nothing of the client's connection object, which the
// link's own thread is using inside the library at that time: it finds the
// connection's sockets among the process's open descriptors. A socket is
// shut (shutdown, never closed: the descriptor stays the library's) when
// it is connected to the scheduler's exact address, recorded when the link
// connected, and was not open before the link began (its inode was not
// among the sockets open then): the library's connection and every
// reconnection it makes for this exchange, and a link opened inside the
// exchange (a job's cancel), which is over as well. Each descriptor is
// duplicated first and the duplicate looked at and shut: a number the
// library closes and another thread opens anew meanwhile is never shut
// unseen, since the duplicate holds whatever socket it held when taken.
// This is done again every kShutEvery until the exchange is over, for the
// connections the library opens anew.
//
// What the deadline's reason tells of the server is what the link's own
// thread saw: the answers it read between the library's calls, in its waits
// and in its own reads (FetchWhole), and what it was doing (Doing). Once
// ended, nothing more is asked over the connection, and every later wait on
// it (a client call may make several requests) gives up at once. An
// exchange may also be ended by its caller with a reason (an answer past
// every bound).
class TCupsLink {
public:
    // OneSilence: the exchange ends within one silence (a question asked
    // after another exchange ran out of time).
    explicit TCupsLink(bool OneSilence = false);
    ~TCupsLink();
    TCupsLink(const TCupsLink&) = delete;
    TCupsLink& operator=(const TCupsLink&) = delete;
    http_t* Http() const { return FHttp; }
    bool Usable() const { return FHttp && !Ended(); }
    // No connection could be made because nobody listens at the print
    // system's address (refused, or no socket there): no print system runs.
    bool NobodyThere() const { return !FHttp && (FConnectError == ECONNREFUSED || FConnectError == ENOENT); }
    // The exchange ended: the scheduler was silent, the deadline passed or
    // the caller ended it.
    bool Ended() const { return FSilent || Overdue() || !FFailure.isEmpty(); }
    // Ends the exchange with that reason.
    void Fail(const QString& Why);
    // What the print system was asked ("asked for the list of printers"),
    // and what was going on ("14 bytes of the PPD had come"; empty: the
    // scheduler's last answer is told, when it was no success), told with a
    // deadline's reason.
    void Asking(const QString& What) { FAsking = What; }
    void Doing(const QString& What) { FDoing = What; }
    // An answer the link's own thread read from the scheduler: the last
    // one is told with a deadline's reason when it was no success.
    void Saw(http_status_t Status);
    // Why the last request failed.
    QString Reason() const;
    // The print system refused the last request with an HTTP status of
    // failure (a login the client cannot give, "Forbidden"...), where the
    // client's calls give no IPP answer at all.
    bool Refused() const { return !Refusal().isEmpty(); }
    // Opens the connection again (the scheduler closed it, or an answer was
    // left unread); false when the exchange ended or it cannot.
    bool Reconnect();

private:
    // What the print system answered and what it was asked, when it refused
    // the last request so; else empty. The connection's status is that of
    // the last answer read on it (none once a request is sent, or a read
    // failed), whatever the client made of it after: the lookup of the
    // default printer, refused, says only that there is none. A login the
    // client could not give leaves a status of the client's own for it.
    QString Refusal() const;
    double Elapsed() const { return std::chrono::duration<double>(TClock::now() - FStart).count(); }
    double Left() const { return std::max(0.0, FDeadline - Elapsed()); }
    bool Overdue() const;
    void GiveUpWaits();
    // What the connection has taken in so far, as far as the client shows
    // it: an answer's state, what remains of its body, what is buffered.
    struct TProgress {
        int State = -1;
        size_t Remaining = 0, Ready = 0, Pending = 0;
        bool operator==(const TProgress&) const = default;
    };
    TProgress Progress() const;
    // The client library found nothing to read or no room to write: true
    // to wait on. Only a wait that lasted a whole slice with nothing heard
    // is silence, and adds the slice to it. One that ended sooner was no
    // wait but a read that found no data (a TLS record that held none, a
    // session ticket): something came, and the silence starts again, as it
    // does when anything was taken in between or a wait began well after
    // the last one ended.
    static int Waited(http_t*, void* Self) { return static_cast<TCupsLink*>(Self)->GoOn() ? 1 : 0; }
    bool GoOn();
    // Waits for the deadline; past it, shuts the exchange's sockets down
    // (see the class), and again every kShutEvery until the exchange is
    // over. Nothing else wakes it.
    void Watch();
    void ShutExchangeSockets() const;
    static const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

    const TClock::time_point FStart;
    const double FSilence, FDeadline;
    http_t* FHttp = nullptr;
    int FConnectError = 0;
    bool FSilent = false, FGaveUp = false;
    mutable std::atomic<bool> FOverdue{false};
    // The last answer the link's own thread read (none yet: an error).
    http_status_t FSeen = HTTP_STATUS_ERROR;
    QString FReason, FFailure, FAsking, FDoing;
    // The silence so far, and the last wait's end and what had come then.
    double FQuiet = 0;
    bool FWaited = false;
    TClock::time_point FLastWait;
    TProgress FLastProgress;
    // The scheduler's address, the sockets open before the link began
    // (their inodes, in order), and the watchdog.
    sockaddr_storage FPeer{};
    socklen_t FPeerLength = 0;
    std::vector<ino_t> FBefore;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FDone = false;
    std::thread FWatchdog;
};
} // namespace PrintClient
