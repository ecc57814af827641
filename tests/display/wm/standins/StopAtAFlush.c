/* Loaded into a program (LD_PRELOAD) to stop it where the X server has just
 * been sent what it asked: every flush of Xlib's output buffer, on any
 * connection, goes out through xcb_writev, and once armed the program stops
 * itself (SIGSTOP) right after the flush chosen. The X server then holds
 * whatever the program had sent so far, as at that instant, for as long as
 * the program stays stopped. A test arms it from inside the program:
 *
 *   void KalStopAfterFlushes(long n)  stop right after the n-th flush from
 *                                     now (0: count only)
 *   long KalFlushesSoFar(void)        the flushes counted since the arming
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdint.h>
#include <sys/uio.h>

typedef struct xcb_connection_t xcb_connection_t;

static atomic_long gFlushes;
static atomic_long gStopAt;

void KalStopAfterFlushes(long n)
{
    atomic_store(&gFlushes, 0);
    atomic_store(&gStopAt, n);
}

long KalFlushesSoFar(void) { return atomic_load(&gFlushes); }

int xcb_writev(xcb_connection_t* c, struct iovec* vector, int count, uint64_t requests)
{
    typedef int (*TWritev)(xcb_connection_t*, struct iovec*, int, uint64_t);
    static TWritev real;
    if (!real)
        real = (TWritev)dlsym(RTLD_NEXT, "xcb_writev");
    const int r = real(c, vector, count, requests);
    const long n = atomic_fetch_add(&gFlushes, 1) + 1;
    if (atomic_load(&gStopAt) == n)
        raise(SIGSTOP);
    return r;
}
