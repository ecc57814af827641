#pragma once
// A print run in a child process of its own: on a terminal of its own or
// none, or with the folder of its temporary files (TMPDIR) made so that
// nothing can be kept there.
#include "support/PtyPair.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace KalTest {

// What a child process made of a print on a terminal of its own.
struct TChildRun {
    int Exit = -1;        // its exit code; -1: killed at the time limit, or it died
    qint64 Ms = 0;        // how long it ran
    std::string Raised;   // what the print raised, as the child told it
    std::string Terminal; // what it wrote on its terminal
};

// Runs Print in a child process of a session of its own, whose controlling
// terminal and standard streams are a pseudo-terminal when WithTerminal (it
// has no terminal otherwise); the child is killed when it has not ended
// within LimitMs. Print returns what the print raised.
inline TChildRun RunInChild(bool WithTerminal, const std::function<std::string()>& Print, int LimitMs)
{
    TChildRun r;
    PtyPair pty;
    int out[2];
    if (pty.SlavePath.isEmpty() || pipe(out) != 0) {
        ADD_FAILURE() << "no pseudo-terminal or pipe here";
        return r;
    }
    const QByteArray slave = pty.SlavePath.toLocal8Bit();
    // Nothing this process still holds to write is written again by the
    // child.
    std::cout.flush();
    fflush(nullptr);
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        setsid();
        if (WithTerminal) {
            // As a program started from a terminal: its standard streams
            // are the terminal too.
            const int tty = open(slave.constData(), O_RDWR | O_NOCTTY);
            if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0)
                _exit(3);
            for (int fd = 0; fd <= 2; ++fd)
                dup2(tty, fd);
        }
        const std::string raised = Print();
        if (write(out[1], raised.data(), raised.size()) != ssize_t(raised.size()))
            _exit(4);
        _exit(0);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        ADD_FAILURE() << "fork failed";
        return r;
    }
    int status = 0;
    bool ended = false;
    while (!ended && t.elapsed() < LimitMs) {
        r.Terminal += pty.ReadMaster(4096, 20).toStdString();
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    r.Ms = t.elapsed();
    r.Terminal += pty.ReadMaster(4096, 50).toStdString();
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        r.Exit = WEXITSTATUS(status);
    }
    char buf[512];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        r.Raised.append(buf, size_t(n));
    close(out[0]);
    return r;
}

// Where a child process keeps its temporary files (TMPDIR) when nothing can
// be kept there: a folder that does not exist, a file system mounted
// read-only, a full one (both small tmpfs mounts in a mount namespace of the
// child's own), or a folder whose files the child's file size limit
// (RLIMIT_FSIZE, 100 bytes, SIGXFSZ ignored) stops short.
enum class TTmpDirKind { Missing, ReadOnly, Full, SizeLimit };

// Makes Dir so in this (child) process and points TMPDIR at it; empty, or
// why it cannot be made here.
inline std::string MakeTmpDir(TTmpDirKind Kind, const std::string& Dir)
{
    const auto failed = [](const char* What) { return std::string(What) + ": " + std::strerror(errno); };
    if (Kind == TTmpDirKind::Missing) {
        if (rmdir(Dir.c_str()) != 0 && errno != ENOENT)
            return failed("the folder cannot be removed");
    } else if (Kind == TTmpDirKind::SizeLimit) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
            return failed("getrlimit");
        limit.rlim_cur = 100;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return failed("setrlimit");
    } else {
        if (unshare(CLONE_NEWNS) != 0)
            return failed("no mount namespace of its own");
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return failed("the mounts cannot be made private");
        const unsigned long flags = Kind == TTmpDirKind::ReadOnly ? MS_RDONLY : 0;
        if (mount("kaltest", Dir.c_str(), "tmpfs", flags, "size=16k,mode=1777") != 0)
            return failed("no tmpfs can be mounted");
        if (Kind == TTmpDirKind::Full) {
            // Filled until a write fails for want of room.
            const std::string fill = Dir + "/fill";
            const int fd = open(fill.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0)
                return failed("cannot fill the tmpfs");
            const std::string block(4096, 'x');
            while (write(fd, block.data(), block.size()) > 0) {
            }
            const int error = errno;
            close(fd);
            if (error != ENOSPC)
                return std::string("the tmpfs did not fill: ") + std::strerror(error);
        }
    }
    setenv("TMPDIR", Dir.c_str(), 1);
    return std::string();
}

} // namespace KalTest
