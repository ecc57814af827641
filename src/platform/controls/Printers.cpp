// The printer over the CUPS client: the print system names the printers and
// the default one, a printer's PPD gives its default paper and printable
// area (the printer's own media attributes when it has no PPD or its PPD
// did not come whole, its own media or PageSize option when it states
// nothing else, the locale's paper when it states none), and a job's pages,
// drawn as PDF into memory by the PDF printer of the graphics layer, are
// handed to the queue through CUPS, which answers whether it took them.
// A PDF file in place of a printer goes through the same PDF printer.
//
// Every request goes over a connection of this file's own whose waits are
// bounded: a scheduler that takes the connection but does not answer (a
// stopped one) ends the request after kSilenceSeconds of real silence with
// its reason instead of holding the program, and every exchange (a listing,
// a printer's paper, a job) ends kDeadlineSeconds after it began whatever
// arrives (answers that trickle, redirect or ask for upgrades for ever). A
// PPD's copy is kept up to kPpdCap bytes, and a job counts as sent only
// when the scheduler answered its document, or, its answer lost, when the
// job is found printing or printed; one found waiting is cancelled. A
// server that takes no connection holds a print one wait for it, and no
// more. Nobody is asked for a password: a queue
// that wants one the client cannot work out itself (from the user's
// credentials on this machine) refuses the request with its own reason. A
// request refused with an HTTP status instead of an answer ("Unauthorized",
// "Forbidden") is told as that answer and what was asked, at every step.
#include "platform/controls/Printers.h"

#include "platform/graphics/PdfPrinter.h"

#include <QByteArray>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {
constexpr double kPdfWidthMm = 210.0;
constexpr double kPdfHeightMm = 297.0;
constexpr int kPdfDpi = 300;
// Pages for a printer are laid out at this resolution (the PDF is drawn
// with vectors; the resolution only sets the units of the canvas).
constexpr int kPrinterDpi = 1200;
// An exchange with the print system (the questions of a listing, of a
// printer's paper, a job) ends at the latest this long after it began,
// whatever arrives; a wait that hears nothing for kSilenceSeconds ends it
// before. KAL_CUPS_DEADLINE_SECONDS and KAL_CUPS_SILENCE_SECONDS shorten
// them for the tests' misbehaving print servers.
constexpr double kDeadlineSeconds = 60;
constexpr double kSilenceSeconds = 10;
// The client library waits in slices of this length: each slice that hears
// nothing is counted towards a silence, and the deadline is looked at.
constexpr double kSliceSeconds = 0.5;
// A slice is taken to follow the one before without a byte between them
// when it began within this time of the other's end.
constexpr double kSliceSlack = 0.1;
// A wait on a link that gave up (0 would wait without bound).
constexpr double kGiveUpSeconds = 0.01;
// Logins and upgrades to encryption an answer may ask for before its
// request is given up: a server that asks again after each is not obeyed
// for ever.
constexpr int kMaxLogins = 2;
constexpr int kMaxUpgrades = 2;
// The most a PPD's copy may be: real ones are well below a megabyte, the
// largest a few.
constexpr qint64 kPpdCap = qint64(64) << 20;

using TClock = std::chrono::steady_clock;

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

QString Seconds(double S) { return QString::number(S, 'g', 3); }

// The print system's own words for the last failure, as the client keeps
// them (its status message), at most kMostWords characters: IPP lets a
// status message be 255 octets, and a server that sends more is cut there,
// with an ellipsis (never within a character of two UTF-16 units).
constexpr qsizetype kMostWords = 255;
QString LastWords() {
    QString words = QString::fromUtf8(cupsLastErrorString());
    if (words.size() <= kMostWords) return words;
    qsizetype cut = kMostWords - 1;
    if (words.at(cut - 1).isHighSurrogate()) --cut;
    return words.left(cut) + QChar(0x2026);
}

// The client's reason for the last failure. A request that got no answer
// at all leaves the last status the client knew, a success ("Success",
// "successful-ok"): that is no reason.
QString CupsReason() {
    const QString why = LastWords();
    if (why.isEmpty() || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return QStringLiteral("The print system ended the connection before it answered");
    return why;
}

QString ErrnoText(int Error) { return QString::fromLocal8Bit(std::strerror(Error)); }

// What the print system answered when it refused a request, in its words
// or, for an HTTP status of failure, in the client's words for the status
// ("Unauthorized", "Forbidden"; its number when the client has none), and
// when (Asked: "asked for the list of printers"; empty: not told).
QString Answered(const QString& Words, const QString& Asked) {
    const QString answered = QStringLiteral("the print system answered \"%1\"").arg(Words);
    return Asked.isEmpty() ? answered : QStringLiteral("%1 when %2").arg(answered, Asked);
}
QString Answered(http_status_t Status, const QString& Asked) {
    // A login the client could not work out (it asks nobody) leaves the
    // scheduler's own answer.
    if (Status == HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED) Status = HTTP_STATUS_UNAUTHORIZED;
    const QString words = QString::fromUtf8(httpStatus(Status));
    return Answered(words == QString::fromUtf8(httpStatus(HTTP_STATUS_NONE)) ? QString::number(int(Status)) : words,
                    Asked);
}

// Why no connection to the print system can be made, the client's own
// attempt having taken Elapsed of the Wait it was given. An attempt that
// waited it out was not taken within it, which is said without trying
// again. Of one that ended sooner the client tells nothing useful ("Host
// is down" whatever happened): the server's addresses are tried once more,
// within what is left of the wait, to learn what they answer. Error: the
// last address's error (ECONNREFUSED, ENOENT: nobody listens there).
QString NoConnection(double WaitSeconds, double ElapsedSeconds, int& Error) {
    const QByteArray server = cupsServer();
    // A server on the network is named with its port; a socket by its path.
    const QString where =
        server.startsWith('/') ? QString::fromUtf8(server) : QStringLiteral("%1:%2").arg(QString::fromUtf8(server)).arg(ippPort());
    Error = ETIMEDOUT;
    if (ElapsedSeconds < WaitSeconds - kSliceSlack) {
        http_addrlist_t* list =
            httpAddrGetList(server.constData(), AF_UNSPEC, QByteArray::number(ippPort()).constData());
        if (!list) {
            Error = 0;
            return QStringLiteral("The print system's address \"%1\" is not known").arg(QString::fromUtf8(server));
        }
        const TClock::time_point until =
            TClock::now() + std::chrono::duration_cast<TClock::duration>(
                                std::chrono::duration<double>(std::max(0.0, WaitSeconds - ElapsedSeconds)));
        for (http_addrlist_t* a = list; a; a = a->next) {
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
                if (poll(&p, 1, int(std::max<long long>(0, left))) == 1) {
                    socklen_t len = sizeof Error;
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
    return QStringLiteral("The print system at %1 took no connection from the print client: %2").arg(where, CupsReason());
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
    explicit TCupsLink(bool OneSilence = false)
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
    ~TCupsLink() {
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
    void Fail(const QString& Why) {
        if (!Ended()) FFailure = Why;
        GiveUpWaits();
    }
    // What the print system was asked ("asked for the list of printers"),
    // and what was going on ("14 bytes of the PPD had come"; empty: the
    // scheduler's last answer is told, when it was no success), told with a
    // deadline's reason.
    void Asking(const QString& What) { FAsking = What; }
    void Doing(const QString& What) { FDoing = What; }
    // An answer the link's own thread read from the scheduler: the last
    // one is told with a deadline's reason when it was no success.
    void Saw(http_status_t Status) {
        if (Status >= HTTP_STATUS_OK) FSeen = Status;
    }
    // Why the last request failed.
    QString Reason() const {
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
    // The print system refused the last request with an HTTP status of
    // failure (a login the client cannot give, "Forbidden"...), where the
    // client's calls give no IPP answer at all.
    bool Refused() const { return !Refusal().isEmpty(); }
    // Opens the connection again (the scheduler closed it, or an answer was
    // left unread); false when the exchange ended or it cannot.
    bool Reconnect() {
        if (!Usable()) return false;
        if (httpReconnect2(FHttp, int(std::min(FSilence, Left()) * 1000), nullptr) != 0) return false;
        return Usable();
    }

private:
    // What the print system answered and what it was asked, when it refused
    // the last request so; else empty. The connection's status is that of
    // the last answer read on it (none once a request is sent, or a read
    // failed), whatever the client made of it after: the lookup of the
    // default printer, refused, says only that there is none. A login the
    // client could not give leaves a status of the client's own for it.
    QString Refusal() const {
        if (!FHttp) return QString();
        const http_status_t status = httpGetStatus(FHttp);
        if ((status < HTTP_STATUS_BAD_REQUEST || status >= 600) && status != HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED)
            return QString();
        return Answered(status, FAsking);
    }
    double Elapsed() const { return std::chrono::duration<double>(TClock::now() - FStart).count(); }
    double Left() const { return std::max(0.0, FDeadline - Elapsed()); }
    bool Overdue() const {
        if (FOverdue) return true;
        if (Elapsed() < FDeadline) return false;
        FOverdue = true;
        return true;
    }
    void GiveUpWaits() {
        if (FHttp && !FGaveUp) {
            FGaveUp = true;
            httpSetTimeout(FHttp, kGiveUpSeconds, &TCupsLink::Waited, this);
        }
    }
    // What the connection has taken in so far, as far as the client shows
    // it: an answer's state, what remains of its body, what is buffered.
    struct TProgress {
        int State = -1;
        size_t Remaining = 0, Ready = 0, Pending = 0;
        bool operator==(const TProgress&) const = default;
    };
    TProgress Progress() const {
        return TProgress{int(httpGetState(FHttp)), httpGetRemaining(FHttp), httpGetReady(FHttp), httpGetPending(FHttp)};
    }
    // The client library found nothing to read or no room to write: true
    // to wait on. Only a wait that lasted a whole slice with nothing heard
    // is silence, and adds the slice to it. One that ended sooner was no
    // wait but a read that found no data (a TLS record that held none, a
    // session ticket): something came, and the silence starts again, as it
    // does when anything was taken in between or a wait began well after
    // the last one ended.
    static int Waited(http_t*, void* Self) { return static_cast<TCupsLink*>(Self)->GoOn() ? 1 : 0; }
    bool GoOn() {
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
    // Waits for the deadline; past it, shuts the exchange's sockets down
    // (see the class), and again every kShutEvery until the exchange is
    // over. Nothing else wakes it.
    void Watch() {
        const TClock::time_point deadline =
            FStart + std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(FDeadline));
        std::unique_lock<std::mutex> lock(FMutex);
        if (FWake.wait_until(lock, deadline, [this] { return FDone; })) return;
        FOverdue = true;
        do ShutExchangeSockets();
        while (!FWake.wait_for(lock, kShutEvery, [this] { return FDone; }));
    }
    void ShutExchangeSockets() const {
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

// Why a request over the link got no answer: the link's reason when the
// exchange ended (a silence, the deadline) or the print system refused the
// request, else how the connection ended.
QString NoAnswer(const TCupsLink& Link) {
    if (!Link.Http() || Link.Ended() || Link.Refused()) return Link.Reason();
    const int error = httpError(Link.Http());
    return error && error != EPIPE
               ? QStringLiteral("the print system ended the connection before it answered (%1)").arg(ErrnoText(error))
               : QStringLiteral("the print system ended the connection before it answered");
}

// The queue and the instance of a printer name ("queue/instance").
struct TDestName {
    QByteArray Queue, Instance;
    explicit TDestName(const QString& Name)
        : Queue(Name.section(QLatin1Char('/'), 0, 0).toUtf8()), Instance(Name.section(QLatin1Char('/'), 1).toUtf8()) {}
    const char* InstanceOrNull() const { return Instance.isEmpty() ? nullptr : Instance.constData(); }
};

// A printer's default paper and the margins around its printable area, in
// millimetres as the paper stands upright, with the paper's name in each
// option a job names it in.
struct TPaper {
    QPageSize Size;
    QMarginsF Margins; // left, top, right, bottom
    // Its name in the job's media option.
    QString Media = QString();
    // Its name in the job's PageSize option, a PPD's word (empty: the job
    // has none): for a printer whose PPD names no paper, whose filters read
    // a job's paper only from that option, and for a class, whose members
    // may be such printers or have PPDs of their own names.
    QString PageSize = QString();
};

// The paper of that size and margins, named in the job's media by Media,
// else by the size's own key.
TPaper PaperSized(const QPageSize& Size, const QMarginsF& Margins, const QString& Media = QString()) {
    return TPaper{Size, Margins, Media.isEmpty() ? Size.key() : Media};
}

// The paper of that size with the margins of a printer that states none,
// 10 points all round as the toolkit's printer gives such a queue (Media:
// its name in the job's media): none when a side leaves no room within the
// margins or is past any paper (10 m).
std::optional<TPaper> PaperWithDefaultMargins(const QPageSize& Size, const QString& Media = QString()) {
    constexpr double kMargin = 10 * 25.4 / 72.0, kLargest = 10000;
    const QSizeF mm = Size.size(QPageSize::Millimeter);
    if (!Size.isValid() || !(mm.width() > 2 * kMargin && mm.height() > 2 * kMargin) || mm.width() > kLargest ||
        mm.height() > kLargest)
        return std::nullopt;
    return PaperSized(Size, QMarginsF(kMargin, kMargin, kMargin, kMargin), Media);
}

// The printer's own options that go with its jobs: those about the sheets
// and the job, which a desktop print of a laid-out document leaves to the
// printer. The program lays its pages out itself, on the paper and in the
// orientation the job's media and pages state: an option that chooses,
// scales, turns or places pages (page-ranges, orientation-requested,
// landscape, fit-to-page, print-scaling, scaling, natural-scaling,
// position, mirror, page-set and the like) would change or lose them, and
// the media is the job's own. Every option not named here stays out. A PPD
// queue's settings may hold the same options in the PPD's words: Collate,
// Duplex (sides), InputSlot (media-source), MediaType, OutputBin,
// ColorModel (print-color-mode) and cupsPrintQuality. Names are compared
// regardless of case.
constexpr const char* kJobOptions[] = {
    // In IPP's words.
    "copies", "collate", "sides", "number-up", "job-hold-until", "job-priority", "job-sheets", "finishings",
    "output-bin", "media-source", "media-type", "print-color-mode", "print-quality",
    // In a PPD's.
    "Duplex", "InputSlot", "MediaType", "OutputBin", "ColorModel", "cupsPrintQuality"};

bool GoesWithJobs(const char* Name) {
    for (const char* o : kJobOptions)
        if (strcasecmp(o, Name) == 0) return true;
    return false;
}

// The orientation a printer's own options ask for, read as the print
// system reads them when they go with a job: the client's encoder makes the
// values a job would carry (a landscape option a boolean, true only for
// true, yes or on; orientation-requested a number read as far as it goes,
// a keyword none), and the print system turns a page for the landscape
// option when there is one, else for orientation-requested 4 (landscape) or
// 5 (reverse landscape). Anything else is portrait.
TPrinterOrientationKind OrientationOf(const cups_dest_t* Dest) {
    if (!Dest) return pokPortrait;
    ipp_t* job = ippNew();
    for (const char* name : {"landscape", "orientation-requested"})
        if (const char* value = cupsGetOption(name, Dest->num_options, Dest->options))
            cupsEncodeOption(job, IPP_TAG_JOB, name, value);
    TPrinterOrientationKind orientation = pokPortrait;
    if (ipp_attribute_t* l = ippFindAttribute(job, "landscape", IPP_TAG_BOOLEAN)) {
        if (ippGetBoolean(l, 0)) orientation = pokLandscape;
    } else if (ipp_attribute_t* o = ippFindAttribute(job, "orientation-requested", IPP_TAG_ENUM)) {
        const int v = ippGetInteger(o, 0);
        if (v == IPP_ORIENT_LANDSCAPE || v == IPP_ORIENT_REVERSE_LANDSCAPE) orientation = pokLandscape;
    }
    ippDelete(job);
    return orientation;
}

// A PPD opened, closed when it goes.
struct TPpdClose {
    void operator()(ppd_file_t* Ppd) const {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        ppdClose(Ppd);
#pragma GCC diagnostic pop
    }
};
using TPpdFile = std::unique_ptr<ppd_file_t, TPpdClose>;

// The scheduler's settings folder as the client knows it (CUPS_SERVERROOT,
// else the system's): a scheduler on this machine keeps its queues' PPDs in
// its "ppd" folder there.
QByteArray ServerRoot() {
    const char* root = std::getenv("CUPS_SERVERROOT");
    return root && *root ? QByteArray(root) : QByteArrayLiteral("/etc/cups");
}

// What asking for a queue's PPD came to: the PPD, had whole; none, as the
// scheduler says (a raw queue: "not found", Failure empty); or nothing to
// tell by (Failure: why: a copy cut short, an answer that is no PPD or
// not the PPD, a silence).
struct TPpdCopy {
    TPpdFile Ppd;
    QString Failure;
};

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

// The PPDs asked for since the print system was last asked afresh, by
// queue: each is fetched once for a print, however many questions need it
// (a class's paper from its first member, every member's for the class's
// PageSize). What a silence left unanswered is not kept.
class TPpdCopies {
public:
    const TPpdCopy& Of(TCupsLink& Link, const QByteArray& Queue) {
        const auto it = FCopies.find(Queue);
        if (it != FCopies.end()) return it->second;
        TPpdCopy copy = OpenPpd(Link, Queue);
        if (!Link.Usable()) {
            FUnkept = std::move(copy);
            return FUnkept;
        }
        return FCopies.emplace(Queue, std::move(copy)).first->second;
    }
    void Clear() {
        FCopies.clear();
        FUnkept = TPpdCopy();
    }

private:
    std::map<QByteArray, TPpdCopy> FCopies;
    TPpdCopy FUnkept;
};

// The paper of a PPD, when it names a paper: its default, or the one the
// printer's own options choose (an instance's media). HasPpd: there is a
// PPD (the printer's queue's, or a class's first member's).
std::optional<TPaper> PaperOfPpd(const TPpdCopy& Copy, cups_dest_t* Dest, bool& HasPpd) {
    HasPpd = false;
    // The PPD interface is the one that knows the printable area of a PPD
    // queue exactly as its PPD states it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ppd_file_t* ppd = Copy.Ppd.get();
    if (!ppd) return std::nullopt;
    HasPpd = true;
    ppdMarkDefaults(ppd);
    cupsMarkOptions(ppd, Dest->num_options, Dest->options);
    const ppd_size_t* s = ppdPageSize(ppd, nullptr);
#pragma GCC diagnostic pop
    if (!s || s->width <= 0 || s->length <= 0) return std::nullopt;
    constexpr double mm = 25.4 / 72.0;
    return PaperSized(QPageSize(QSizeF(s->width * mm, s->length * mm), QPageSize::Millimeter),
                      QMarginsF(s->left * mm, (s->length - s->top) * mm, (s->width - s->right) * mm, s->bottom * mm));
}

// The size a media name stands for in any name the print system takes (PWG,
// legacy or PPD names), in any case ("letter", "A4", "LEGAL"); Name becomes
// the spelling the print system knows.
const pwg_media_t* MediaNamed(QByteArray& Name) {
    const QByteArray lower = Name.toLower();
    const QByteArray spellings[] = {Name, lower, lower.left(1).toUpper() + lower.mid(1), Name.toUpper()};
    for (const QByteArray& n : spellings) {
        const pwg_media_t* pwg = pwgMediaForPWG(n.constData());
        if (!pwg) pwg = pwgMediaForLegacy(n.constData());
        if (!pwg) pwg = pwgMediaForPPD(n.constData());
        if (pwg) {
            Name = n;
            return pwg;
        }
    }
    return nullptr;
}

// The paper of a media name the print system knows, with the margins of a
// printer that states none; its name, in the spelling the print system
// knows, is the job's media.
std::optional<TPaper> PaperNamed(QByteArray Name) {
    if (Name.isEmpty()) return std::nullopt;
    if (const pwg_media_t* pwg = MediaNamed(Name); pwg && pwg->width > 0 && pwg->length > 0)
        return PaperWithDefaultMargins(QPageSize(QSizeF(pwg->width / 100.0, pwg->length / 100.0), QPageSize::Millimeter),
                                       QString::fromUtf8(Name));
    return std::nullopt;
}

// The paper of a media collection as the scheduler states it (media-size
// and margins, in hundredths of millimetres); none when it states no size.
std::optional<TPaper> PaperOfMediaCol(ipp_t* Col) {
    ipp_t* size = Col ? ippGetCollection(ippFindAttribute(Col, "media-size", IPP_TAG_BEGIN_COLLECTION), 0) : nullptr;
    const auto value = [](ipp_t* In, const char* Name) {
        ipp_attribute_t* a = In ? ippFindAttribute(In, Name, IPP_TAG_INTEGER) : nullptr;
        return a ? std::max(ippGetInteger(a, 0), 0) : 0;
    };
    const int width = value(size, "x-dimension"), length = value(size, "y-dimension");
    if (width <= 0 || length <= 0) return std::nullopt;
    return PaperSized(QPageSize(QSizeF(width / 100.0, length / 100.0), QPageSize::Millimeter),
                      QMarginsF(value(Col, "media-left-margin") / 100.0, value(Col, "media-top-margin") / 100.0,
                                value(Col, "media-right-margin") / 100.0, value(Col, "media-bottom-margin") / 100.0));
}

// The paper of the printer's own media attributes: the paper its own media
// option names (the user's or an instance's), when the printer has it, else
// the paper the scheduler states as the printer's default (media-col-default,
// else media-default), else, unless only a paper stated counts (Stated),
// the one the client's library chooses among the printer's sizes (Letter,
// else A4, else its first); none when there is none. Answered: the
// scheduler told the printer's attributes; else Why tells why not (its own
// reason when it refused, "Unauthorized" say).
std::optional<TPaper> PaperOfMedia(TCupsLink& Link, cups_dest_t* Dest, bool Stated, bool& Answered, QString& Why) {
    http_t* http = Link.Http();
    cups_dinfo_t* info = cupsCopyDestInfo(http, Dest);
    // The scheduler may have closed the connection after its last answer.
    if (!info && Link.Reconnect())
        info = cupsCopyDestInfo(http, Dest);
    Answered = info != nullptr;
    if (!info) {
        Why = Link.Ended() ? Link.Reason() : CupsReason();
        return std::nullopt;
    }
    const auto sized = [](const cups_size_t& s) -> std::optional<TPaper> {
        if (s.width <= 0 || s.length <= 0) return std::nullopt;
        return PaperSized(QPageSize(QSizeF(s.width / 100.0, s.length / 100.0), QPageSize::Millimeter),
                          QMarginsF(s.left / 100.0, s.top / 100.0, s.right / 100.0, s.bottom / 100.0));
    };
    // A size the printer has, with its margins.
    const auto named = [&](const char* Name) -> std::optional<TPaper> {
        cups_size_t s{};
        if (!Name || !Link.Usable() || !cupsGetDestMediaByName(http, Dest, info, Name, 0, &s)) return std::nullopt;
        return sized(s);
    };
    std::optional<TPaper> paper = named(cupsGetOption("media", Dest->num_options, Dest->options));
    if (!paper)
        if (ipp_attribute_t* col = cupsFindDestDefault(http, Dest, info, "media-col"))
            paper = PaperOfMediaCol(ippGetCollection(col, 0));
    if (!paper)
        if (ipp_attribute_t* media = cupsFindDestDefault(http, Dest, info, "media")) {
            const char* name = ippGetString(media, 0, nullptr);
            paper = named(name);
            if (!paper && name) paper = PaperNamed(QByteArray(name));
        }
    if (!paper && !Stated && Link.Usable()) {
        cups_size_t s{};
        if (cupsGetDestMediaDefault(http, Dest, info, 0, &s)) paper = sized(s);
    }
    cupsFreeDestInfo(info);
    return paper;
}

// The paper the printer's own paper options name: its media option
// ("media=Letter", or a list such as "Letter,Upper": its first paper the
// program can lay out on) or the same in a PPD's word, PageSize (one name).
// A printer with a PPD reads PageSize before media, as its filters do; one
// without, media first.
std::optional<TPaper> PaperOfOption(const cups_dest_t* Dest, bool HasPpd) {
    const auto media = [&]() -> std::optional<TPaper> {
        const char* list = cupsGetOption("media", Dest->num_options, Dest->options);
        if (!list) return std::nullopt;
        for (const QByteArray& part : QByteArray(list).split(','))
            if (std::optional<TPaper> paper = PaperNamed(part.trimmed())) return paper;
        return std::nullopt;
    };
    const auto pageSize = [&]() -> std::optional<TPaper> {
        const char* name = cupsGetOption("PageSize", Dest->num_options, Dest->options);
        return name ? PaperNamed(QByteArray(name).trimmed()) : std::nullopt;
    };
    std::optional<TPaper> paper = HasPpd ? pageSize() : media();
    if (!paper) paper = HasPpd ? media() : pageSize();
    return paper;
}

// The printer is a class of printers, as the print system types it.
bool IsClass(const cups_dest_t* Dest) {
    const char* type = cupsGetOption("printer-type", Dest->num_options, Dest->options);
    return type && (std::strtoul(type, nullptr, 10) & CUPS_PRINTER_CLASS) != 0;
}

// A size of the locale's paper category in millimetres, as the C library
// gives it (0: none). The number stands in the place of the text pointer,
// in its first bytes.
unsigned LocalePaperMm(nl_item Item) {
    const char* word = nl_langinfo(Item);
    unsigned mm = 0;
    std::memcpy(&mm, &word, sizeof mm);
    return mm;
}

// The paper of a printer that states none (a raw queue): the paper of the
// process's locale (LC_PAPER), as the desktop's print dialogs take it, with
// 10 points around the printable area, as the toolkit's printer gives such
// a queue. 216 x 279 mm is Letter, 210 x 297 A4, another size is itself;
// none, or one the program cannot lay out on, is A4.
TPaper DefaultPaper() {
    const unsigned w = LocalePaperMm(_NL_PAPER_WIDTH), h = LocalePaperMm(_NL_PAPER_HEIGHT);
    const TPaper a4 = *PaperWithDefaultMargins(QPageSize(QPageSize::A4));
    if (w == 216 && h == 279) return *PaperWithDefaultMargins(QPageSize(QPageSize::Letter));
    if ((w == 210 && h == 297) || w == 0 || h == 0) return a4;
    return PaperWithDefaultMargins(QPageSize(QSizeF(w, h), QPageSize::Millimeter)).value_or(a4);
}

// The scheduler's URI of a queue.
QByteArray PrinterUri(const QByteArray& Queue) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     Queue.constData());
    return QByteArray(uri);
}

// Asks the scheduler whether the queue is there, in one request: empty when
// it is, else the reason it is not or the scheduler's silence.
QString QueueMissing(const QByteArray& Queue) {
    TCupsLink link;
    if (!link.Http()) return link.Reason();
    link.Asking(QStringLiteral("asked whether printer \"%1\" is there").arg(QString::fromUtf8(Queue)));
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(Queue).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* response = cupsDoRequest(link.Http(), request, "/");
    const bool answered = response != nullptr;
    const bool found = answered && ippGetStatusCode(response) < IPP_STATUS_REDIRECTION_OTHER_SITE;
    ippDelete(response);
    if (found) return QString();
    return answered ? link.Reason() : NoAnswer(link);
}

// What a member of a class reads a job's paper from: nothing (a queue
// without a PPD), a PPD that names no paper (its filters read the job's
// PageSize only, in a spelling the print system's client knows, a custom
// size "Custom.<width>x<length>" too), or a PPD of papers, which reads the
// job's media by its size unless the job names the paper in PageSize, and
// then only in its own spelling (Name: its name for the paper's size;
// empty: it has no such paper) or, when it takes custom sizes of that
// size (TakesCustom: its PPD's CustomPageSize, within its limits), as a
// custom size; a PageSize it does not know it prints on its default paper,
// so one whose default is the paper (DefaultIsPaper) prints it for any
// name.
struct TMemberPaper {
    enum { mpNone, mpNoPaper, mpPapers } Kind = mpNone;
    QByteArray Name;
    bool DefaultIsPaper = false;
    bool TakesCustom = false;
};

// The members of a class, one request; empty when the scheduler did not
// say.
QList<QByteArray> ClassMembers(TCupsLink& Link, const QByteArray& Class) {
    QList<QByteArray> members;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(Class).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "member-names");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* response = cupsDoRequest(Link.Http(), request, "/");
    if (response && ippGetStatusCode(response) < IPP_STATUS_REDIRECTION_OTHER_SITE)
        if (ipp_attribute_t* a = ippFindAttribute(response, "member-names", IPP_TAG_NAME))
            for (int i = 0; i < ippGetCount(a); ++i)
                if (const char* name = ippGetString(a, i, nullptr)) members << QByteArray(name);
    ippDelete(response);
    return members;
}

// How a member whose PPD is Ppd (none: a queue without one) reads the
// paper of that size (points).
TMemberPaper MemberPaper(ppd_file_t* Ppd, double WidthPt, double LengthPt) {
    TMemberPaper member;
    if (!Ppd) return member;
    const auto isPaper = [&](const ppd_size_t& Size) {
        return std::fabs(Size.width - WidthPt) <= 1.0 && std::fabs(Size.length - LengthPt) <= 1.0;
    };
    member.Kind = Ppd->num_sizes > 0 ? TMemberPaper::mpPapers : TMemberPaper::mpNoPaper;
    for (int i = 0; i < Ppd->num_sizes; ++i)
        if (isPaper(Ppd->sizes[i]) && std::strcmp(Ppd->sizes[i].name, "Custom") != 0) {
            member.Name = QByteArray(Ppd->sizes[i].name);
            break;
        }
    // The custom size a job names is in whole points (ClassPageSize).
    const double w = std::round(WidthPt), l = std::round(LengthPt);
    member.TakesCustom = member.Kind == TMemberPaper::mpPapers && Ppd->variable_sizes && w >= Ppd->custom_min[0] &&
                         w <= Ppd->custom_max[0] && l >= Ppd->custom_min[1] && l <= Ppd->custom_max[1];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ppdMarkDefaults(Ppd);
    const ppd_size_t* def = ppdPageSize(Ppd, nullptr);
#pragma GCC diagnostic pop
    member.DefaultIsPaper = member.Kind == TMemberPaper::mpPapers && def && isPaper(*def);
    return member;
}

// The name a class's job gives its paper in PageSize (empty: none), so that
// every member (Members: the class's, their PPDs from Copies) prints on it
// whatever its PPD calls it. Without a member whose PPD names no paper or
// has the paper only as a custom size the job names it in media alone,
// which each member reads by its size. With one, PageSize is a spelling the
// client knows: the paper's standard PPD name, its PWG name, a member's own
// name, the job's media name or the paper as a custom size in whole points
// ("Custom.595x842"), the first that every member with papers prints the
// paper with: its own spelling (in any case), the custom size when it takes
// custom sizes of the paper's, or any name when the paper is its default;
// when none is, the standard name for a member whose PPD names no paper,
// else none.
// Failure: why the paper every member prints cannot be told (a member's
// PPD not had whole: what it reads is not known); empty when it can.
QString ClassPageSize(TCupsLink& Link, TPpdCopies& Copies, const QList<QByteArray>& Members, const TPaper& Paper,
                      QString& Failure) {
    const QSizeF pt = Paper.Size.size(QPageSize::Point);
    QList<TMemberPaper> members;
    for (const QByteArray& name : Members) {
        if (!Link.Usable()) break;
        const TPpdCopy& copy = Copies.Of(Link, name);
        if (!copy.Failure.isEmpty()) {
            if (Failure.isEmpty() && Link.Usable()) Failure = copy.Failure;
            continue;
        }
        members << MemberPaper(copy.Ppd.get(), pt.width(), pt.height());
    }
    if (!Failure.isEmpty()) return QString();
    // A member whose PPD names no paper prints its default without a
    // PageSize; one that has the paper only as a custom size reads media as
    // the scheduler maps it (its custom size in points cut to whole ones),
    // and the paper itself in a PageSize every member prints it with.
    const bool noPaper = std::any_of(members.begin(), members.end(),
                                     [](const TMemberPaper& m) { return m.Kind == TMemberPaper::mpNoPaper; });
    const bool customOnly = std::any_of(members.begin(), members.end(), [](const TMemberPaper& m) {
        return m.Kind == TMemberPaper::mpPapers && m.Name.isEmpty() && m.TakesCustom && !m.DefaultIsPaper;
    });
    if (!noPaper && !customOnly) return QString();
    const QSizeF mm = Paper.Size.size(QPageSize::Millimeter);
    const pwg_media_t* pwg = nullptr;
    if (Paper.Size.isValid() && mm.width() > 0 && mm.height() > 0 && mm.width() < 1e6 && mm.height() < 1e6)
        pwg = pwgMediaForSize(int(std::lround(mm.width() * 100)), int(std::lround(mm.height() * 100)));
    const bool standard = pwg && std::strncmp(pwg->pwg, "custom_", 7) != 0;
    const QByteArray custom = Paper.Size.isValid() && pt.width() > 0 && pt.height() > 0 && pt.width() < 1e6 &&
                                      pt.height() < 1e6
                                  ? "Custom." + QByteArray::number(std::lround(pt.width())) + "x" +
                                        QByteArray::number(std::lround(pt.height()))
                                  : QByteArray();
    QList<QByteArray> candidates;
    if (standard && pwg->ppd) candidates << QByteArray(pwg->ppd);
    if (standard) candidates << QByteArray(pwg->pwg);
    for (const TMemberPaper& m : members) candidates << m.Name;
    candidates << Paper.Media.toUtf8() << custom;
    for (const QByteArray& name : candidates) {
        if (name.isEmpty() || !(pwgMediaForPWG(name.constData()) || pwgMediaForLegacy(name.constData()) ||
                                pwgMediaForPPD(name.constData())))
            continue;
        if (std::all_of(members.begin(), members.end(), [&](const TMemberPaper& m) {
                if (m.Kind != TMemberPaper::mpPapers || m.DefaultIsPaper) return true;
                if (name == custom && m.TakesCustom) return true;
                // A member that has the paper neither by a name nor as a
                // custom size prints it on no name.
                if (m.Name.isEmpty()) return !m.TakesCustom;
                // A PPD's choices are found whatever their case.
                return m.Name.compare(name, Qt::CaseInsensitive) == 0;
            }))
            return QString::fromUtf8(name);
    }
    // No name serves every member: media alone serves every member with
    // papers, and a member without needs a name.
    if (!noPaper) return QString();
    return standard && pwg->ppd ? QString::fromUtf8(pwg->ppd) : Paper.Media;
}

// The state of the queue's job (job-state: pending ... completed), asked
// over the link; 0 when the scheduler did not tell, Why then says why.
int JobState(TCupsLink& Link, const QByteArray& Queue, int Job, QString& Why) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(Queue).constData());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", Job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    ipp_t* response = cupsDoRequest(Link.Http(), request, "/");
    int state = 0;
    if (response && ippGetStatusCode(response) < IPP_STATUS_REDIRECTION_OTHER_SITE)
        if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) state = ippGetInteger(a, 0);
    if (state == 0) Why = response ? Link.Reason() : NoAnswer(Link);
    ippDelete(response);
    return state;
}

// Cancels the queue's job over a connection of its own, which ends within
// one silence: the job's own connection may be in any state. Empty when
// the scheduler cancelled it, else why not.
QString CancelJob(const QByteArray& Queue, int Job) {
    TCupsLink link(true);
    if (!link.Http()) return link.Reason();
    link.Asking(QStringLiteral("asked to cancel job %1").arg(Job));
    if (cupsCancelJob2(link.Http(), Queue.constData(), Job, 0) == IPP_STATUS_OK) return QString();
    return link.Reason();
}

// What became of a job whose document the scheduler did not answer, asked
// over a connection of its own that ends within one silence (the job's own
// may be in any state, or out of time): empty when the job printed or is
// printing, which counts as printed; else what became of it. A job still
// waiting for its document or for the printer is cancelled, so that it
// does not print after the print said it failed (or sit held for ever).
QString JobAfterNoAnswer(const QByteArray& Queue, int Job) {
    TCupsLink link(true);
    const auto unknown = [&](const QString& Why) {
        return QStringLiteral("what became of job %1 could not be learned: %2").arg(Job).arg(Why);
    };
    if (!link.Http()) return unknown(link.Reason());
    link.Asking(QStringLiteral("asked for the state of job %1").arg(Job));
    QString why;
    int state = JobState(link, Queue, Job, why);
    if (state == IPP_JSTATE_PENDING || state == IPP_JSTATE_HELD) {
        link.Asking(QStringLiteral("asked to cancel job %1").arg(Job));
        if (cupsCancelJob2(link.Http(), Queue.constData(), Job, 0) == IPP_STATUS_OK)
            return QStringLiteral("job %1 was cancelled").arg(Job);
        const QString refused = link.Reason();
        // The job may have gone on meanwhile.
        if (!link.Usable()) return QStringLiteral("job %1 could not be cancelled: %2").arg(Job).arg(refused);
        link.Asking(QStringLiteral("asked for the state of job %1").arg(Job));
        state = JobState(link, Queue, Job, why);
        if (state == IPP_JSTATE_PENDING || state == IPP_JSTATE_HELD)
            return QStringLiteral("job %1 could not be cancelled: %2").arg(Job).arg(refused);
    }
    switch (state) {
    case 0: return unknown(why);
    case IPP_JSTATE_PROCESSING:
    case IPP_JSTATE_STOPPED:
    case IPP_JSTATE_COMPLETED: return QString();
    case IPP_JSTATE_CANCELED: return QStringLiteral("job %1 had been cancelled").arg(Job);
    case IPP_JSTATE_ABORTED: return QStringLiteral("the print system had aborted job %1").arg(Job);
    default: return unknown(QStringLiteral("it is in state %1").arg(state));
    }
}

// Makes the job on the queue and sends it the document, over a connection
// of its own that ends with the call. Empty when the scheduler took it;
// else why not, with the job it made (0: none) and whether it answered the
// document (Unanswered: it did not, and the job may be in any state).
QString HandOver(const QString& PrinterName, const cups_dest_t* Printer, const QString& Title, const TPaper& Paper,
                 const QByteArray& Pdf, int& Job, bool& Unanswered) {
    Job = 0;
    Unanswered = false;
    // An instance ("queue/instance") prints on its queue.
    const TDestName dest(PrinterName);
    const char* queue = dest.Queue.constData();
    const QByteArray title = Title.toUtf8();
    const QByteArray media = Paper.Media.toUtf8();
    TCupsLink link;
    if (!link.Http()) return link.Reason();
    link.Asking(QStringLiteral("asked to make a job on printer \"%1\"").arg(PrinterName));
    http_t* http = link.Http();
    // The job is made by a request of its own: the client's helper looks the
    // printer up again first, over a connection that waits without bound.
    bool answered = false;
    {
        ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(dest.Queue).constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        if (!title.isEmpty()) ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
        int count = 0;
        cups_option_t* options = nullptr;
        if (!media.isEmpty()) {
            count = cupsAddOption("media", media.constData(), count, &options);
            if (!Paper.PageSize.isEmpty())
                count = cupsAddOption("PageSize", Paper.PageSize.toUtf8().constData(), count, &options);
        }
        for (int i = 0; Printer && i < Printer->num_options; ++i)
            if (GoesWithJobs(Printer->options[i].name) && !cupsGetOption(Printer->options[i].name, count, options))
                count = cupsAddOption(Printer->options[i].name, Printer->options[i].value, count, &options);
        cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
        cupsFreeOptions(count, options);
        ipp_t* response = cupsDoRequest(http, request, "/printers/" + dest.Queue);
        answered = response != nullptr;
        if (response && ippGetStatusCode(response) < IPP_STATUS_REDIRECTION_OTHER_SITE)
            if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) Job = ippGetInteger(id, 0);
        ippDelete(response);
    }
    // A refusal passes as the print system words it; no answer names the
    // printer and what became of the request.
    if (Job == 0 && !answered)
        return QStringLiteral("Printer \"%1\" did not take the job: %2").arg(PrinterName, NoAnswer(link));
    if (Job == 0) return link.Reason();
    // A document the connection did not carry, or the print system refused,
    // names the printer and what became of it.
    const auto notCarried = [&] {
        return httpError(http) != 0 || link.Ended() || link.Refused()
                   ? QStringLiteral("Printer \"%1\" did not take the document: %2").arg(PrinterName, NoAnswer(link))
                   : link.Reason();
    };
    link.Asking(QStringLiteral("sent the document of job %1 on printer \"%2\"").arg(Job).arg(PrinterName));
    Unanswered = true;
    if (cupsStartDocument(http, queue, Job, title.isEmpty() ? nullptr : title.constData(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        // The print system may refuse the document in IPP before it is sent:
        // that answer is read, and passes as it words it. No other answer
        // before the document counts.
        if (link.Usable() && httpGetStatus(http) == HTTP_STATUS_OK) {
            ipp_t* early = cupsGetResponse(http, "/printers/" + dest.Queue);
            const bool refused = early && ippGetStatusCode(early) >= IPP_STATUS_REDIRECTION_OTHER_SITE;
            ippDelete(early);
            if (refused) {
                Unanswered = false;
                return link.Reason();
            }
        }
        return notCarried();
    }
    if (cupsWriteRequestData(http, Pdf.constData(), size_t(Pdf.size())) != HTTP_STATUS_CONTINUE) {
        // The write's own reason, before the scheduler's answer replaces it.
        const QString why = notCarried();
        if (link.Usable()) ippDelete(cupsGetResponse(http, "/printers/" + dest.Queue));
        return why;
    }
    // The job is sent only when the scheduler answered its document (the
    // client's own ending of a document gives the last status it knew, a
    // success, when no answer came at all). Every successful status counts,
    // also those that report attributes ignored, substituted or in
    // conflict.
    ipp_t* answer = cupsGetResponse(http, "/printers/" + dest.Queue);
    const ipp_status_t status = answer ? ippGetStatusCode(answer) : IPP_STATUS_ERROR_INTERNAL;
    ippDelete(answer);
    if (!answer)
        return QStringLiteral("Printer \"%1\" did not %2 the document: %3")
            .arg(PrinterName, link.Refused() ? QStringLiteral("take") : QStringLiteral("answer"), NoAnswer(link));
    Unanswered = false;
    if (status >= IPP_STATUS_REDIRECTION_OTHER_SITE) return link.Reason();
    return QString();
}

// Hands a PDF document to a printer's queue as one job on the paper given,
// with those of the printer's own options that go with jobs (an instance's
// copies, say); raises EPrinter with the print system's reason when the
// queue does not take it or does not answer. A job the scheduler refused is
// cancelled; one whose document got no answer is looked at afresh once the
// job's own connection is closed (its deadline's watchdog would end any
// other opened meanwhile): one that printed counts as printed, else the
// reason tells what became of it.
void SendToQueue(const QString& PrinterName, const cups_dest_t* Printer, const QString& Title, const TPaper& Paper,
                 const QByteArray& Pdf) {
    int job = 0;
    bool unanswered = false;
    const QString why = HandOver(PrinterName, Printer, Title, Paper, Pdf, job, unanswered);
    if (why.isEmpty()) return;
    if (job == 0) throw EPrinter(why);
    const QByteArray queue = TDestName(PrinterName).Queue;
    if (!unanswered) {
        CancelJob(queue, job);
        throw EPrinter(why);
    }
    const QString fate = JobAfterNoAnswer(queue, job);
    if (!fate.isEmpty()) throw EPrinter(QStringLiteral("%1; %2").arg(why, fate));
}
} // namespace

struct TPrinter::TState {
    // The printer chosen; empty: the default one.
    QString Chosen;
    // What the print system said, kept until the job ends.
    bool Listed = false;
    QStringList Names;
    int DestCount = 0;
    cups_dest_t* Dests = nullptr;
    // The default printer, asked when first needed after a listing: the
    // one lp uses without a printer named, with the user's options for it
    // (empty, nullptr: none).
    bool DefaultAsked = false;
    QString Default;
    cups_dest_t* DefaultDest = nullptr;
    // Why the print system left a question of this job unanswered (empty:
    // it answered): the job then ends at once instead of asking again, and
    // nothing more is asked until the job ends or a print starts.
    QString Unanswered;
    // The listing found no print system running here (nobody listens at
    // its address).
    bool NoPrintSystem = false;
    // The paper of the printer named PaperOf (nullopt: it has none known),
    // and why it is not the paper the printer prints (PaperFailure: a
    // class's member whose PPD was not had whole, or a queue whose PPD was
    // not had whole and whose attributes state no paper; empty: it is).
    bool PaperAsked = false;
    QString PaperOf;
    std::optional<TPaper> Paper;
    QString PaperFailure;
    // The PPDs asked for, each once until the print system is asked afresh.
    TPpdCopies Ppds;
    // The orientation of the pages, and whose it is: a caller's, the
    // printer's own (taken when it was chosen), or nobody's yet (the default
    // printer's is then taken when it is first used).
    TPrinterOrientationKind Orientation = pokPortrait;
    enum { ofNobody, ofPrinter, ofCaller } OrientationFrom = ofNobody;
    // The job: its pages, and the queue and paper they go to (no queue: a
    // file). The object outlives its document, so that a canvas taken from
    // it stays a valid (if blank) canvas until the next job.
    std::unique_ptr<TPdfPrinter> Job;
    QString JobPrinter;
    TPaper JobPaper;
    // The page measured on outside a job, and the page it was made for.
    std::unique_ptr<TPdfPrinter> Measure;
    QString MeasureKey;

    ~TState() { DropDests(); }
    void DropDests() {
        if (Dests) cupsFreeDests(DestCount, Dests);
        Dests = nullptr;
        DestCount = 0;
        if (DefaultDest) cupsFreeDests(1, DefaultDest);
        DefaultDest = nullptr;
        DefaultAsked = false;
        Default.clear();
    }
    // Asks the print system for its printers and the default one, unless
    // already known (Fresh: ask again). A fresh question replaces what an
    // earlier one met, and what it reads during a silence is not kept: the
    // next question asks again.
    void List(bool Fresh) {
        if (Listed && !Fresh) return;
        DropDests();
        Names.clear();
        PaperAsked = false;
        Listed = true;
        if (Fresh) Unanswered.clear();
        NoPrintSystem = false;
        // A print system that cannot be reached lists no printer. Within a
        // print the reason is kept, so that the print raises it without
        // trying the server's addresses again; where nobody listens there,
        // no print system runs, and there is no default printer.
        TCupsLink link;
        if (!link.Http()) {
            if (Fresh) {
                Listed = false;
            } else {
                Unanswered = link.Reason();
                NoPrintSystem = link.NobodyThere();
            }
            return;
        }
        link.Asking(QStringLiteral("asked for the list of printers"));
        DestCount = cupsGetDests2(link.Http(), &Dests);
        // A listing that broke off (the connection ended mid-answer, the
        // server failed) or that the print system refused, in HTTP or in IPP
        // (an answer whole with a client error but "not found": it has no
        // printers), lists no printer: it is no print system without
        // printers.
        QString broken;
        const ipp_status_t status = cupsLastError();
        if (link.Ended() || (DestCount == 0 && link.Refused())) broken = link.Reason();
        else if (DestCount == 0 && httpGetStatus(link.Http()) == HTTP_STATUS_OK && httpError(link.Http()) == 0 &&
                 status >= IPP_STATUS_ERROR_BAD_REQUEST && status < IPP_STATUS_ERROR_INTERNAL &&
                 status != IPP_STATUS_ERROR_NOT_FOUND)
            broken = Answered(LastWords(), QStringLiteral("asked for the list of printers"));
        else if (DestCount == 0 && status >= IPP_STATUS_ERROR_INTERNAL) {
            const int error = httpError(link.Http());
            broken = error == ECONNRESET ? QStringLiteral("The print system reset the connection while it listed the printers")
                                         : QStringLiteral("The print system's list of printers broke off before its end");
        }
        if (!broken.isEmpty()) {
            if (Fresh) Listed = false;
            else Unanswered = broken;
        }
        for (int i = 0; i < DestCount; ++i) {
            const cups_dest_t& d = Dests[i];
            QString name = QString::fromUtf8(d.name);
            if (d.instance) name += QLatin1Char('/') + QString::fromUtf8(d.instance);
            Names << name;
        }
    }
    // The default printer's name, asked once per listing: the client's own
    // reading, as lp's (the environment's LPDEST or PRINTER, a Default line
    // of the user's or the system's lpoptions, else the server's default;
    // a Dest line with the user's options for the server's default counts
    // too). Nothing is asked when the print system listed no printer or
    // left a question of this job unanswered.
    const QString& DefaultName() {
        if (DefaultAsked) return Default;
        DefaultAsked = true;
        if (DestCount == 0 || !Unanswered.isEmpty()) return Default;
        TCupsLink link;
        if (!link.Http()) return Default;
        link.Asking(QStringLiteral("asked for the default printer"));
        cups_dest_t* dest = cupsGetNamedDest(link.Http(), nullptr, nullptr);
        // A question refused is no answer that there is none.
        if (link.Ended() || (!dest && link.Refused())) {
            Unanswered = link.Reason();
            if (dest) cupsFreeDests(1, dest);
            return Default;
        }
        if (dest) {
            DefaultDest = dest;
            Default = QString::fromUtf8(dest->name);
            if (dest->instance) Default += QLatin1Char('/') + QString::fromUtf8(dest->instance);
        }
        return Default;
    }
    // The printer of that name; the default one as the client read it.
    cups_dest_t* Dest(const QString& Name) const {
        if (DefaultDest && Name == Default) return DefaultDest;
        const TDestName n(Name);
        return cupsGetDest(n.Queue.constData(), n.InstanceOrNull(), DestCount, Dests);
    }
    // Takes the orientation the printer's own options ask for; nothing
    // when the printer is not among those read.
    void TakeOrientationOf(const QString& Name) {
        if (const cups_dest_t* dest = Dest(Name)) {
            Orientation = OrientationOf(dest);
            OrientationFrom = ofPrinter;
        }
    }
    // The paper of the printer, asked once.
    const std::optional<TPaper>& PaperFor(const QString& Name) {
        if (PaperAsked && PaperOf == Name) return Paper;
        PaperAsked = true;
        PaperOf = Name;
        Paper.reset();
        PaperFailure.clear();
        cups_dest_t* dest = Dest(Name);
        if (!dest || !Unanswered.isEmpty()) return Paper;
        TCupsLink link;
        if (!link.Http()) return Paper;
        link.Asking(QStringLiteral("asked for the paper of printer \"%1\"").arg(Name));
        bool answered = false, hasPpd = false;
        // A class has no PPD of its own: its paper is its first member's, as
        // the client's own lookup of a class's PPD has it (none when that
        // member has none).
        const QByteArray queue = TDestName(Name).Queue;
        const bool isClass = IsClass(dest);
        const QList<QByteArray> members = isClass ? ClassMembers(link, queue) : QList<QByteArray>();
        // A PPD not had whole is none here: a queue's paper is then the one
        // its attributes state, which is the paper the scheduler's filters
        // take from that PPD; a class's members' PPDs decide below.
        const TPpdCopy& copy = Ppds.Of(link, isClass ? members.value(0) : queue);
        const QString ppdFailure = copy.Failure;
        Paper = PaperOfPpd(copy, dest, hasPpd);
        QString unanswered;
        if (!Paper && link.Usable()) Paper = PaperOfMedia(link, dest, !ppdFailure.isEmpty(), answered, unanswered);
        // A printer whose attributes the scheduler refused or did not tell
        // (a login it asks for, say) prints on no paper known: the print
        // says why, and why there was no PPD either.
        if (!Paper && !answered && !unanswered.isEmpty() && link.Usable()) {
            PaperFailure = QStringLiteral("Printer \"%1\" is not available: %2%3")
                               .arg(Name, unanswered,
                                    ppdFailure.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(ppdFailure));
            return Paper;
        }
        // A queue with a PPD not had whole whose attributes state no paper
        // prints on a paper nobody knows: the print says so.
        if (!Paper && !isClass && !ppdFailure.isEmpty() && answered && link.Usable()) {
            PaperFailure = QStringLiteral("Printer \"%1\" is not available: the paper it prints is not known (%2)")
                               .arg(Name, ppdFailure);
            return Paper;
        }
        // A printer whose PPD (if it has one) and attributes state no paper
        // prints on the one its own media or PageSize option names, else on
        // the default one; a question that failed fails the job.
        if (!Paper && answered && link.Usable()) {
            Paper = PaperOfOption(dest, hasPpd);
            if (!Paper) Paper = DefaultPaper();
            if (hasPpd) Paper->PageSize = Paper->Media;
        }
        // A class's job names its paper so that every member reads it; a
        // member whose PPD was not had whole may read it otherwise, and the
        // print then says so.
        if (Paper && isClass && link.Usable()) {
            QString failure;
            Paper->PageSize = ClassPageSize(link, Ppds, members, *Paper, failure);
            if (!failure.isEmpty() && link.Usable())
                PaperFailure = QStringLiteral("Printer \"%1\" is not available: the paper its members print is "
                                              "not known (%2)")
                                   .arg(Name, failure);
        }
        if (link.Ended()) Unanswered = link.Reason();
        return Paper;
    }
};

TPrinter::TPrinter() : FState(std::make_unique<TState>()) {}

TPrinter::~TPrinter() { Abort(); }

void TPrinter::Forget() {
    FState->DropDests();
    FState->Listed = false;
    FState->Names.clear();
    FState->PaperAsked = false;
    FState->Paper.reset();
    FState->PaperFailure.clear();
    FState->Ppds.Clear();
    FState->Unanswered.clear();
    FState->NoPrintSystem = false;
}

void TPrinter::AskAfresh() {
    if (FPrinting) return;
    Forget();
    // The default printer may be another one now, and any printer's options
    // other ones: the printer's own orientation is taken again with them.
    if (FState->OrientationFrom == TState::ofPrinter) FState->OrientationFrom = TState::ofNobody;
}

QStringList TPrinter::Printers() const {
    FState->List(true);
    return FState->Names;
}

QString TPrinter::Target() const {
    FState->List(false);
    const QString target = FState->Chosen.isEmpty() ? FState->DefaultName() : FState->Chosen;
    // The printer's own orientation is taken when it is first used (the
    // default printer's, or any printer's once a print asks afresh),
    // unless a caller set one; never in the middle of a job.
    if (FState->OrientationFrom == TState::ofNobody && !FPrinting && !target.isEmpty())
        FState->TakeOrientationOf(target);
    return target;
}

int TPrinter::PrinterIndex() const {
    const QString target = Target();
    return target.isEmpty() ? -1 : int(FState->Names.indexOf(target));
}

void TPrinter::SetPrinterIndex(int v) {
    const QStringList names = Printers();
    if (v < -1 || v >= names.size()) throw EPrinter(QStringLiteral("Printer index out of range"));
    FState->Chosen = v < 0 ? QString() : names.at(v);
    // The chosen printer's paper is asked for again, and its orientation
    // is the one its own options ask for (the default printer's: when it is
    // first used, should none be known now).
    FState->PaperAsked = false;
    if (FPrinting) return;
    FState->OrientationFrom = TState::ofNobody;
    FState->TakeOrientationOf(v < 0 ? FState->DefaultName() : FState->Chosen);
}

TPrinterOrientationKind TPrinter::Orientation() const {
    if (FOutputFile.isEmpty()) Target();
    return FState->Orientation;
}

void TPrinter::SetOrientation(TPrinterOrientationKind v) {
    if (FPrinting) throw EPrinter(QStringLiteral("Cannot perform this operation while printing"));
    FState->Orientation = v;
    FState->OrientationFrom = TState::ofCaller;
}

bool TPrinter::OrientationSetByCaller() const { return FState->OrientationFrom == TState::ofCaller; }

std::unique_ptr<TPdfPrinter> TPrinter::NewPages(const QString& Path) const {
    // The printer first: the default one's orientation is taken on its
    // first use.
    const QString target = FOutputFile.isEmpty() ? Target() : QString();
    const bool landscape = FState->Orientation == pokLandscape;
    if (FOutputFile.isEmpty()) {
        if (!target.isEmpty())
            if (const std::optional<TPaper>& paper = FState->PaperFor(target)) {
                // Turned a quarter to the left, the paper's bottom margin is
                // the page's left one.
                const QMarginsF m = paper->Margins;
                const QMarginsF margins = landscape ? QMarginsF(m.bottom(), m.left(), m.top(), m.right()) : m;
                return std::make_unique<TPdfPrinter>(
                    QPageLayout(paper->Size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                                QPageLayout::Millimeter),
                    kPrinterDpi);
            }
    }
    // Without a printer the page is the PDF file's.
    return std::make_unique<TPdfPrinter>(Path, landscape ? kPdfHeightMm : kPdfWidthMm,
                                         landscape ? kPdfWidthMm : kPdfHeightMm, kPdfDpi);
}

void TPrinter::BeginDoc() {
    if (FPrinting) throw EPrinter(QStringLiteral("Printing in progress"));
    FAborted = false;
    std::unique_ptr<TPdfPrinter> job;
    if (!FOutputFile.isEmpty()) {
        job = NewPages(FOutputFile);
        FState->JobPrinter.clear();
    } else {
        const QString target = Target();
        if (target.isEmpty()) {
            // No default printer is known when the print system did not say;
            // there is none where no print system runs.
            const QString why = FState->NoPrintSystem ? QString() : FState->Unanswered;
            Forget();
            if (!why.isEmpty()) throw EPrinter(QStringLiteral("The default printer is not available: %1").arg(why));
            throw EPrinter(QStringLiteral("There is no default printer currently selected"));
        }
        // The printer may have gone since it was chosen or listed: the job
        // goes to it or nowhere.
        QString why = FState->Unanswered;
        if (why.isEmpty()) why = QueueMissing(TDestName(target).Queue);
        if (!why.isEmpty()) {
            Forget();
            throw EPrinter(QStringLiteral("Printer \"%1\" is not available: %2").arg(target, why));
        }
        const std::optional<TPaper>& paper = FState->PaperFor(target);
        // A silence met asking for the paper fails the job as one met before.
        if (!FState->Unanswered.isEmpty()) {
            why = FState->Unanswered;
            Forget();
            throw EPrinter(QStringLiteral("Printer \"%1\" is not available: %2").arg(target, why));
        }
        if (!FState->PaperFailure.isEmpty()) {
            why = FState->PaperFailure;
            Forget();
            throw EPrinter(why);
        }
        if (!paper) {
            Forget();
            throw EPrinter(QStringLiteral("Printer selected is not valid"));
        }
        job = NewPages();
        FState->JobPrinter = target;
        FState->JobPaper = *paper;
    }
    job->Title = Title;
    job->BeginDoc();
    if (!job->Canvas() || !job->Canvas()->HandleAllocated()) {
        job->Abort();
        Forget();
        throw EPrinter(QStringLiteral("Printer selected is not valid"));
    }
    FState->Job = std::move(job);
    FPrinting = true;
    FPageNumber = 1;
}

void TPrinter::EndDoc() {
    if (!FPrinting) return;
    FPrinting = false;
    TPdfPrinter& job = *FState->Job;
    if (FState->JobPrinter.isEmpty()) {
        job.EndDoc();
        return;
    }
    const QByteArray pdf = job.EndDocToMemory();
    // The next job asks the print system again, whatever this one's end.
    struct TForget {
        TPrinter* P;
        ~TForget() { P->Forget(); }
    } forget{this};
    SendToQueue(FState->JobPrinter, FState->Dest(FState->JobPrinter), Title, FState->JobPaper, pdf);
}

void TPrinter::NewPage() {
    if (!FPrinting) return;
    FState->Job->NewPage();
    ++FPageNumber;
}

void TPrinter::Abort() {
    if (!FState) return;
    if (FPrinting) {
        FAborted = true;
        Forget();
    }
    FPrinting = false;
    if (FState->Job) FState->Job->Abort();
}

int TPrinter::PixelsPerInchX() const {
    if (FPrinting) return FState->Job->Dpi();
    return NewPages()->Dpi();
}

int TPrinter::PixelsPerInchY() const { return PixelsPerInchX(); }

int TPrinter::PageWidth() const {
    if (FPrinting) return FState->Job->PageWidth();
    return NewPages()->PageWidth();
}

int TPrinter::PageHeight() const {
    if (FPrinting) return FState->Job->PageHeight();
    return NewPages()->PageHeight();
}

TCanvas* TPrinter::Canvas() {
    if (!FPrinting) return nullptr;
    return FState->Job->Canvas();
}

TCanvas* TPrinter::MeasureCanvas() {
    std::unique_ptr<TPdfPrinter> pages = NewPages();
    // One measuring page per page size and resolution.
    const QString key = QStringLiteral("%1x%2@%3").arg(pages->PageWidth()).arg(pages->PageHeight()).arg(pages->Dpi());
    if (FState->MeasureKey != key || !FState->Measure || !FState->Measure->Printing()) {
        pages->BeginDoc();
        FState->Measure = std::move(pages);
        FState->MeasureKey = key;
    }
    return FState->Measure->Canvas();
}

TPrinter* Printer() {
    static TPrinter* printer = new TPrinter;
    return printer;
}
