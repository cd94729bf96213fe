#include "replacingfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folioweld::join {

namespace {

// Temporary names tried before giving up: each one that already exists is
// passed over, whoever made it.
constexpr int s_attempts = 100;
constexpr mode_t s_newFileMode = 0666; // less the umask, as for any new file

QByteArray temporaryName(const QString &path, int attempt)
{
    const QFileInfo info(path);
    // Hidden, so that a folder walk over the output folder passes it by.
    const QString name = QStringLiteral(".%1.%2-%3.tmp").arg(info.fileName()).arg(::getpid()).arg(attempt);
    return QFile::encodeName(info.dir().filePath(name));
}

} // namespace

ReplacingFile::ReplacingFile(QString path)
    : m_path(std::move(path))
{
}

ReplacingFile::~ReplacingFile()
{
    cancel();
}

bool ReplacingFile::open()
{
    const QByteArray target = QFile::encodeName(m_path);
    struct stat old = {};
    const bool replacesFile = ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    if (replacesFile && ::access(target.constData(), W_OK) != 0) {
        return fail(errno);
    }
    if (!openUnnamed() && !openNamed()) {
        return false;
    }
    if (replacesFile) {
        ::fchmod(m_handle, old.st_mode & 07777);
    }
    return true;
}

// A file without a name until it is complete: a program that ends on the way
// (the window closed during a join) leaves nothing behind. False, with
// nothing done, where the file system has no such files.
bool ReplacingFile::openUnnamed()
{
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const int handle = ::open(folder.constData(), O_RDWR | O_TMPFILE | O_CLOEXEC, s_newFileMode);
    if (handle < 0) {
        return false;
    }
    m_handle = handle;
    return true;
}

bool ReplacingFile::openNamed()
{
    for (int attempt = 0; attempt < s_attempts; ++attempt) {
        const QByteArray name = temporaryName(m_path, attempt);
        // O_EXCL: a new file or nothing; a link at the name is not followed.
        const int handle = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, s_newFileMode);
        if (handle < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return fail(errno);
        }
        m_handle = handle;
        m_temporaryName = name;
        return true;
    }
    return fail(EEXIST);
}

// The unnamed file gets a temporary name beside the result, which the rename then replaces it with.
bool ReplacingFile::name()
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_handle);
    for (int attempt = 0; attempt < s_attempts; ++attempt) {
        const QByteArray name = temporaryName(m_path, attempt);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_temporaryName = name;
            return true;
        }
        if (errno != EEXIST) {
            return fail(errno);
        }
    }
    return fail(EEXIST);
}

bool ReplacingFile::commit(const BeforeRename &beforeRename)
{
    if (m_handle < 0) {
        return false;
    }
    if (m_writeFailed) {
        cancel();
        return false;
    }
    if (::fsync(m_handle) != 0) {
        return fail(errno);
    }
    if (m_temporaryName.isEmpty() && !name()) {
        return false;
    }
    const int handle = m_handle;
    m_handle = -1;
    if (::close(handle) != 0) {
        return fail(errno);
    }
    if (beforeRename) {
        beforeRename(QFile::decodeName(m_temporaryName));
    }
    // rename() replaces the entry at the name itself, be it a file or a link.
    if (::rename(m_temporaryName.constData(), QFile::encodeName(m_path).constData()) != 0) {
        return fail(errno);
    }
    m_temporaryName.clear();
    return true;
}

bool ReplacingFile::write(QByteArrayView bytes)
{
    const char *next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0 && m_handle >= 0) {
        const ssize_t written = ::write(m_handle, next, size_t(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return failToWrite(errno);
        }
        next += written;
        left -= written;
    }
    return left == 0;
}

bool ReplacingFile::sync()
{
    return m_handle >= 0 && (::fsync(m_handle) == 0 || failToWrite(errno));
}

bool ReplacingFile::readBack(qint64 offset, char *into, qint64 length)
{
    while (length > 0 && m_handle >= 0) {
        const ssize_t count = ::pread(m_handle, into, size_t(length), off_t(offset));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return failToWrite(count < 0 ? errno : EIO);
        }
        into += count;
        offset += count;
        length -= count;
    }
    return length == 0;
}

bool ReplacingFile::writeAt(qint64 offset, QByteArrayView bytes)
{
    const char *next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0 && m_handle >= 0) {
        const ssize_t written = ::pwrite(m_handle, next, size_t(left), off_t(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return failToWrite(errno);
        }
        next += written;
        offset += written;
        left -= written;
    }
    return left == 0;
}

bool ReplacingFile::failToWrite(int error)
{
    m_error = qt_error_string(error);
    m_writeFailed = true;
    return false;
}

void ReplacingFile::cancel()
{
    if (m_handle >= 0) {
        ::close(m_handle);
        m_handle = -1;
    }
    if (!m_temporaryName.isEmpty()) {
        ::unlink(m_temporaryName.constData());
        m_temporaryName.clear();
    }
}

bool ReplacingFile::fail(int error)
{
    m_error = qt_error_string(error);
    cancel();
    return false;
}

} // namespace folioweld::join
