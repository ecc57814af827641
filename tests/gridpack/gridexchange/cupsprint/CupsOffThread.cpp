// The getters of the client library's connection state are defined here
// too: the program's calls bind to these (an executable's own definitions
// come before a shared library's), which count the calls made off the main
// thread and hand each on to the library's own.
#include "CupsOffThread.h"

#include <cups/cups.h>

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {
// Static initialisation runs on the main thread.
const std::thread::id gMainThread = std::this_thread::get_id();
std::atomic<int> gOffThread{0};
std::mutex gLastMutex;
std::string gLast;

void Note(const char* Name) {
    if (std::this_thread::get_id() == gMainThread) return;
    ++gOffThread;
    std::lock_guard<std::mutex> lock(gLastMutex);
    gLast = Name;
}
} // namespace

namespace KalTest {
int CupsCallsOffThread() { return gOffThread.load(); }
std::string CupsLastCallOffThread() {
    std::lock_guard<std::mutex> lock(gLastMutex);
    return gLast;
}
void ResetCupsCallsOffThread() {
    gOffThread = 0;
    std::lock_guard<std::mutex> lock(gLastMutex);
    gLast.clear();
}
} // namespace KalTest

#define KAL_CUPS_GETTER(Result, Name)                                                                             \
    extern "C" Result Name(http_t* Http) {                                                                        \
        static const auto library = reinterpret_cast<Result (*)(http_t*)>(dlsym(RTLD_NEXT, #Name));               \
        Note(#Name);                                                                                              \
        return library(Http);                                                                                     \
    }

KAL_CUPS_GETTER(http_status_t, httpGetStatus)
KAL_CUPS_GETTER(int, httpGetFd)
KAL_CUPS_GETTER(http_state_t, httpGetState)
KAL_CUPS_GETTER(size_t, httpGetPending)
KAL_CUPS_GETTER(size_t, httpGetReady)
KAL_CUPS_GETTER(size_t, httpGetRemaining)
KAL_CUPS_GETTER(int, httpError)
