#pragma once

// Files that are not what a program expects, for tests of its readers and writers: a directory
// or a FIFO where a file belongs, a file the user may not read, and a file system with no room
// left. The unreadable file and the full file system need some help where the tests run as root
// (see each helper). Only the folder can be had on Windows: `odd_file_unsupported` says why the
// others cannot, and there their helpers fail at once (the rows that need them are skipped).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace velmora::test {

enum class OddFile { Directory, Fifo, Unreadable, FullDisk };

inline const char *odd_file_name(OddFile kind)
{
    switch (kind) {
    case OddFile::Directory:
        return "a directory";
    case OddFile::Fifo:
        return "a FIFO";
    case OddFile::Unreadable:
        return "unreadable";
    case OddFile::FullDisk:
        return "on a full file system";
    }
    return "";
}

// Why this platform cannot make `kind`, or nullptr when it can.
inline const char *odd_file_unsupported(OddFile kind)
{
#ifdef _WIN32
    switch (kind) {
    case OddFile::Directory:
        return nullptr;
    case OddFile::Fifo:
        return "Windows has no FIFO in its file system";
    case OddFile::Unreadable:
        return "Windows has no per-thread file-system user to set the test's own rights aside";
    case OddFile::FullDisk:
        return "Windows cannot mount a small file system to fill without administrator rights";
    }
    return nullptr;
#else
    (void)kind;
    return nullptr;
#endif
}

// Why this platform cannot give a folder a mode that refuses new files, or nullptr when it can.
inline const char *read_only_folder_unsupported()
{
#ifdef _WIN32
    return "a Windows folder takes no read-only mode (its access list would, set by an "
           "administrator); the Windows package test makes one for an ordinary user";
#else
    return nullptr;
#endif
}

#ifdef _WIN32

// Stand-ins for the rows skipped on Windows (see odd_file_unsupported): each fails at once.
inline bool make_fifo(const QString &)
{
    return false;
}
inline bool make_unreadable(const QString &, const QByteArray &)
{
    return false;
}
inline int chown(const char *, unsigned, unsigned)
{
    errno = ENOSYS;
    return -1;
}

class FifoRelease
{
public:
    FifoRelease(const QString &, int) { }
    bool released() const { return false; }
};

class AsNobody
{
public:
    static constexpr unsigned NOBODY = 65534;
};

class FullFileSystem
{
public:
    explicit FullFileSystem(const QString &)
        : _error(QString::fromLatin1(odd_file_unsupported(OddFile::FullDisk)))
    { }
    bool ok() const { return false; }
    const QString &error() const { return _error; }
    bool fill() { return false; }

private:
    QString _error;
};

#endif

inline bool write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

inline QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

#ifndef _WIN32

inline bool make_fifo(const QString &path)
{
    return mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// A reader that opens a FIFO waits there until someone opens it to write. So that a test of such a
// reader fails instead of hanging, this opens the FIFO to write once a reader waits, `after_ms`
// from its start: the reader then goes on and reads nothing. `released()` tells whether a reader
// was waiting.
class FifoRelease
{
public:
    FifoRelease(const QString &path, int after_ms)
        : _path(QFile::encodeName(path))
        , _thread([this, after_ms] { run(after_ms); })
    { }
    ~FifoRelease()
    {
        _stop = true;
        _thread.join();
    }
    FifoRelease(const FifoRelease &) = delete;
    FifoRelease &operator=(const FifoRelease &) = delete;

    bool released() const { return _released; }

private:
    void run(int after_ms)
    {
        const auto start = std::chrono::steady_clock::now();
        while (!_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(after_ms))
                continue;
            // Without a reader this fails at once (ENXIO) and is tried again.
            const int fd = ::open(_path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                _released = true;
            }
        }
    }

    QByteArray _path;
    std::atomic<bool> _stop { false };
    std::atomic<bool> _released { false };
    std::thread _thread;
};

// While it lives, this thread reaches files as user and group nobody: root's right to read and
// write any file is set aside (the file-system id, unlike setuid, is per thread and can be given
// back). Nothing changes for a user who is not root: their own file with mode 0 is unreadable
// already.
class AsNobody
{
public:
    static constexpr uid_t NOBODY = 65534;
    AsNobody()
        : _root(geteuid() == 0)
    {
        if (_root) {
            setfsgid(NOBODY);
            setfsuid(NOBODY);
        }
    }
    ~AsNobody()
    {
        if (_root) {
            setfsuid(0);
            setfsgid(0);
        }
    }
    AsNobody(const AsNobody &) = delete;
    AsNobody &operator=(const AsNobody &) = delete;

private:
    bool _root;
};

// A file mode 0 that only root could read, in a folder that anyone may enter and write (so that
// the reader, as nobody, meets the file itself and not its folder).
inline bool make_unreadable(const QString &path, const QByteArray &bytes)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return write_bytes(path, bytes) && chmod(QFile::encodeName(path).constData(), 0) == 0
           && chmod(folder.constData(), 01777) == 0;
}

// A small tmpfs mounted at `folder` (made when missing) and then filled to the last byte, for as
// long as the object lives. Needs root (or CAP_SYS_ADMIN); `error()` says why it could not be had.
class FullFileSystem
{
public:
    explicit FullFileSystem(const QString &folder)
        : _folder(folder)
    {
        if (!QDir().mkpath(folder)) {
            _error = QStringLiteral("cannot make ") + folder;
            return;
        }
        const QByteArray where = QFile::encodeName(folder);
        if (mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0) {
            _error = QStringLiteral("cannot mount a tmpfs (%1): a full file system needs root")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        _mounted = true;
    }
    ~FullFileSystem()
    {
        if (_mounted)
            umount2(QFile::encodeName(_folder).constData(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    bool ok() const { return _error.isEmpty(); }
    const QString &error() const { return _error; }

    // Takes every byte that is left, with a file of its own.
    bool fill()
    {
        QFile filler(_folder + QStringLiteral("/.filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) { }
        // The last partial block, byte by byte.
        while (filler.write("x", 1) == 1) { }
        return true;
    }

private:
    QString _folder;
    QString _error;
    bool _mounted = false;
};

#endif

} // namespace velmora::test
