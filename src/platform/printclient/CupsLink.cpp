// The bounded connection's limits, its waits and its watchdog (the class is
// told in CupsLink.h).
#include "platform/printclient/CupsLink.h"

#include "platform/printclient/Reasons.h"

#include <QtGlobal>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace PrintClient {
namespace {
// An exchange with the print system (the questions of a listing, of a
// printer's paper, a job) ends at the latest this long after it began,
// whatever arrives; a wait that hears nothing for kSilenceSeconds ends it
// before. KAL_CUPS_DEADLINE_SECONDS and KAL_CUPS_SILENCE_SECONDS shorten
// them for the tests' misbehaving print servers.
constexpr double kDeadlineSeconds = 60;
constexpr double kSilenceSeconds = 10;
// A wait on a link that gave up (0 would wait without bound).
constexpr double kGiveUpSeconds = 0.01;

// Past an exchange's deadline its sockets are shut down again this often,
// for the connections the client library opens anew, until it is over.
constexpr auto kShutEvery = std::chrono::milliseconds(20);

// Calls F with every descriptor the process has open: those listed in
// /proc/self/fd, or, where that cannot be read, each number below the
// process's limit that is open.
template <typename F> void ForEachFd(F&& Each) {
    if (DIR* dir = opendir("/proc/self/fd")) {
        const int own = dirfd(dir);
        std::vector<int> fds;
        while (const dirent* e = readdir(dir)) {
            char* end = nullptr;
            const long fd = std::strtol(e->d_name, &end, 10);
            if (end != e->d_name && *end == '\0' && fd != own) fds.push_back(int(fd));
        }
        closedir(dir);
        for (const int fd : fds) Each(fd);
        return;
    }
    const long max = sysconf(_SC_OPEN_MAX);
    const long limit = max > 0 ? std::min(max, 65536L) : 1024L;
    for (int fd = 0; fd < limit; ++fd)
        if (fcntl(fd, F_GETFD) != -1) Each(fd);
}

double LimitSeconds(const char* Name, double Default) {
    bool ok = false;
    const double v = qEnvironmentVariable(Name).toDouble(&ok);
    return ok && v > 0 && v <= Default ? v : Default;
}

// The identities (inodes) of the sockets the process has open, in order.
std::vector<ino_t> OpenSockets() {
    std::vector<ino_t> sockets;
    const auto look = [&](int Fd) {
        struct stat st {};
        if (fstat(Fd, &st) == 0 && S_ISSOCK(st.st_mode)) sockets.push_back(st.st_ino);
    };
    ForEachFd([&](int Fd) { look(Fd); });
    std::sort(sockets.begin(), sockets.end());
    return sockets;
}
} // namespace

TCupsLink::TCupsLink(bool OneSilence)
    : FStart(TClock::now()), FSilence(LimitSeconds("KAL_CUPS_SILENCE_SECONDS", kSilenceSeconds)),
      FDeadline(OneSilence ? std::min(FSilence, LimitSeconds("KAL_CUPS_DEADLINE_SECONDS", kDeadlineSeconds))
                           : LimitSeconds("KAL_CUPS_DEADLINE_SECONDS", kDeadlineSeconds)) {
    // The client's password prompt, set per thread, would ask on the
    // program's terminal and wait there without bound.
    cupsSetPasswordCB2(&TCupsLink::NoPassword, nullptr);
    const double connectWait = std::min(FSilence, FDeadline);
    FBefore = OpenSockets();
    FHttp = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, int(connectWait * 1000),
                         nullptr);
    if (!FHttp) {
        FReason = NoConnection(connectWait, Elapsed(), FConnectError);
        return;
    }
    httpSetTimeout(FHttp, kSliceSeconds, &TCupsLink::Waited, this);
    if (const int fd = httpGetFd(FHttp); fd >= 0) {
        FPeerLength = sizeof FPeer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&FPeer), &FPeerLength) != 0) FPeerLength = 0;
    }
    try {
        FWatchdog = std::thread([this] { Watch(); });
    } catch (const std::system_error&) {
        // Without a watchdog the deadline is still looked at by every
        // wait of the client library.
    }
}

TCupsLink::~TCupsLink() {
    if (FWatchdog.joinable()) {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FDone = true;
        }
        FWake.notify_all();
        FWatchdog.join();
    }
    if (FHttp) httpClose(FHttp);
}

void TCupsLink::Fail(const QString& Why) {
    if (!Ended()) FFailure = Why;
    GiveUpWaits();
}

void TCupsLink::Saw(http_status_t Status) {
    if (Status >= HTTP_STATUS_OK) FSeen = Status;
}

QString TCupsLink::Reason() const {
    if (!FHttp) return FReason;
    if (!FFailure.isEmpty()) return FFailure;
    if (FSilent) return QStringLiteral("The print system did not answer within %1 seconds").arg(Seconds(FSilence));
    if (Overdue()) {
        // The library's call has returned: its connection is this
        // thread's again, and tells the last answer it read, else (the
        // connection was shut) the last one this thread saw before.
        http_status_t last = httpGetStatus(FHttp);
        if (last < HTTP_STATUS_OK) last = FSeen;
        QString what = FDoing;
        if (what.isEmpty() && last >= HTTP_STATUS_MULTIPLE_CHOICES)
            what = QStringLiteral("its last answer was \"%1\"").arg(QString::fromUtf8(httpStatus(last)));
        return QStringLiteral("The print system did not finish answering within %1 seconds%2%3")
            .arg(Seconds(FDeadline), FAsking.isEmpty() ? QString() : QStringLiteral(" when ") + FAsking,
                 what.isEmpty() ? QString() : QStringLiteral(": ") + what);
    }
    if (const QString refusal = Refusal(); !refusal.isEmpty()) return refusal;
    return CupsReason();
}

bool TCupsLink::Reconnect() {
    if (!Usable()) return false;
    if (httpReconnect2(FHttp, int(std::min(FSilence, Left()) * 1000), nullptr) != 0) return false;
    return Usable();
}

QString TCupsLink::Refusal() const {
    if (!FHttp) return QString();
    const http_status_t status = httpGetStatus(FHttp);
    if ((status < HTTP_STATUS_BAD_REQUEST || status >= 600) && status != HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED)
        return QString();
    return Answered(status, FAsking);
}

bool TCupsLink::Overdue() const {
    if (FOverdue) return true;
    if (Elapsed() < FDeadline) return false;
    FOverdue = true;
    return true;
}

void TCupsLink::GiveUpWaits() {
    if (FHttp && !FGaveUp) {
        FGaveUp = true;
        httpSetTimeout(FHttp, kGiveUpSeconds, &TCupsLink::Waited, this);
    }
}

TCupsLink::TProgress TCupsLink::Progress() const {
    return TProgress{int(httpGetState(FHttp)), httpGetRemaining(FHttp), httpGetReady(FHttp), httpGetPending(FHttp)};
}

bool TCupsLink::GoOn() {
    // Called on the link's own thread, between the library's reads.
    Saw(httpGetStatus(FHttp));
    if (FGaveUp || Ended()) {
        GiveUpWaits();
        return false;
    }
    const TClock::time_point now = TClock::now();
    const TProgress progress = Progress();
    const double since = std::chrono::duration<double>(now - (FWaited ? FLastWait : FStart)).count();
    const bool wholeSlice = since >= kSliceSeconds - kSliceSlack;
    if (!wholeSlice || !FWaited || progress != FLastProgress || since > kSliceSeconds + kSliceSlack) FQuiet = 0;
    if (wholeSlice) FQuiet += kSliceSeconds;
    FWaited = true;
    FLastProgress = progress;
    if (FQuiet >= FSilence - 1e-3) {
        FSilent = true;
        GiveUpWaits();
        return false;
    }
    FLastWait = TClock::now();
    return true;
}

void TCupsLink::Watch() {
    const TClock::time_point deadline =
        FStart + std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(FDeadline));
    std::unique_lock<std::mutex> lock(FMutex);
    if (FWake.wait_until(lock, deadline, [this] { return FDone; })) return;
    FOverdue = true;
    do ShutExchangeSockets();
    while (!FWake.wait_for(lock, kShutEvery, [this] { return FDone; }));
}

void TCupsLink::ShutExchangeSockets() const {
    if (FPeerLength == 0) return;
    ForEachFd([this](int Fd) {
        const int own = fcntl(Fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0) return;
        struct stat st {};
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (fstat(own, &st) == 0 && S_ISSOCK(st.st_mode) &&
            !std::binary_search(FBefore.begin(), FBefore.end(), st.st_ino) &&
            getpeername(own, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && length == FPeerLength &&
            std::memcmp(&peer, &FPeer, length) == 0)
            shutdown(own, SHUT_RDWR);
        close(own);
    });
}
} // namespace PrintClient
