// A fresh temporary folder for one fuzz input, on a memory file system where
// the machine has one (/dev/shm). The program writes every file through a
// flush to disk before the rename; on an ordinary disk those flushes, not the
// readers, were nearly all of a fuzz input's time. On a memory file system a
// flush costs nothing, so the fuzzer tries far more inputs in the same time.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <memory>

inline std::unique_ptr<QTemporaryDir> NewMemoryFolder(const char* name)
{
    static const QString base = [] {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        return shm.isDir() && shm.isWritable() ? shm.absoluteFilePath() : QDir::tempPath();
    }();
    return std::make_unique<QTemporaryDir>(base + QLatin1Char('/') + QLatin1String(name) +
                                           QStringLiteral("-XXXXXX"));
}
