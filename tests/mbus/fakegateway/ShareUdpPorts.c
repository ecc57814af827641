/* Loaded (LD_PRELOAD) into the program and the fake gateway of the monkey's
 * M-Bus runs: every socket is bound with SO_REUSEADDR, so that the program's
 * end of a scan, which it binds to the gateway's own port number on every
 * address, and the fake gateway on 127.0.0.2 with that port share one
 * machine. Datagrams to 127.0.0.2 reach the gateway, the others the
 * program. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sys/socket.h>

int bind(int fd, const struct sockaddr* addr, socklen_t len)
{
    static int (*real_bind)(int, const struct sockaddr*, socklen_t);
    if (!real_bind)
        real_bind = (int (*)(int, const struct sockaddr*, socklen_t))dlsym(RTLD_NEXT, "bind");
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    return real_bind(fd, addr, len);
}
