#include "pagefile.h"

#include "app/core/failure.h"
#include "app/core/filenames.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folioweld::join {

namespace {

constexpr auto s_cannotLoad = "The file %1 cannot be loaded: %2.";
constexpr auto s_missing = "it does not exist";
constexpr auto s_notUtf8 = "its name is not valid UTF-8, so it cannot be opened by its name";
constexpr auto s_holdsNul = "its name holds a NUL character, which no file name can hold";
constexpr auto s_notSearchable = "a folder on its path cannot be searched (%1)";
constexpr auto s_notAFolder = "a part of its path is not a folder";
constexpr auto s_folder = "it is a folder";
constexpr auto s_notRegular = "it is not a regular file";
constexpr auto s_cannotOpen = "it cannot be opened for reading (%1)";
constexpr auto s_readFailed = "reading it failed (%1)";

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    failToLoad(path, reason);
}

[[noreturn]] void failWithError(const QString &path, const char *pattern, int error)
{
    fail(path, QString::fromLatin1(pattern).arg(qt_error_string(error)));
}

// Opens for reading the very file that located (an O_PATH handle) stands for,
// through its entry in /proc, so that a name changed meanwhile is not looked
// up again. Without /proc the name is opened without blocking and must still
// be the same file.
int reopenForReading(int located, const QByteArray &name, const struct stat &examined)
{
    const QByteArray procEntry = "/proc/self/fd/" + QByteArray::number(located);
    const int handle = ::open(procEntry.constData(), O_RDONLY | O_CLOEXEC);
    if (handle >= 0 || errno != ENOENT) {
        return handle;
    }
    const int fallback = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened = {};
    if (fallback >= 0 && (::fstat(fallback, &opened) != 0 || opened.st_dev != examined.st_dev || opened.st_ino != examined.st_ino)) {
        ::close(fallback);
        errno = ESTALE;
        return -1;
    }
    return fallback;
}

// Why path cannot be found, as the system tells it: a folder on the way that
// may not be searched is not a missing file.
[[noreturn]] void failToFind(const QString &path, int error)
{
    switch (error) {
    case ENOENT:
        fail(path, QLatin1String(s_missing));
    case EACCES: // finding needs no more than the search of each folder on the way
        failWithError(path, s_notSearchable, error);
    case ENOTDIR:
        fail(path, QLatin1String(s_notAFolder));
    default:
        failWithError(path, s_cannotOpen, error);
    }
}

FileStamp stampOf(const struct stat &status)
{
    constexpr qint64 nanoseconds = 1000000000;
    return FileStamp{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size), status.st_mtim.tv_sec * nanoseconds + status.st_mtim.tv_nsec,
        status.st_ctim.tv_sec * nanoseconds + status.st_ctim.tv_nsec};
}

} // namespace

std::optional<FileStamp> fileStamp(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return stampOf(status);
}

void failToLoad(const QString &path, const QString &reason)
{
    throw app::Failure(QString::fromLatin1(s_cannotLoad).arg(app::shownName(path), reason));
}

PageFile::PageFile(const QString &path)
    : m_path(path)
{
    if (!app::isNameable(path)) {
        fail(path, QLatin1String(path.contains(QChar(0)) ? s_holdsNul : s_notUtf8));
    }
    const QByteArray name = QFile::encodeName(path);
    // O_PATH finds the file, through links, without opening it.
    const int located = ::open(name.constData(), O_PATH | O_CLOEXEC);
    if (located < 0) {
        failToFind(path, errno);
    }
    struct stat examined = {};
    if (::fstat(located, &examined) != 0 || !S_ISREG(examined.st_mode)) {
        const bool folder = S_ISDIR(examined.st_mode);
        ::close(located);
        fail(path, QLatin1String(folder ? s_folder : s_notRegular));
    }
    m_handle = reopenForReading(located, name, examined);
    const int error = errno;
    ::close(located);
    if (m_handle < 0) {
        failWithError(path, s_cannotOpen, error);
    }
    m_size = examined.st_size;
    m_stamp = stampOf(examined);
}

PageFile::~PageFile()
{
    if (m_handle >= 0) {
        ::close(m_handle);
    }
}

QByteArray PageFile::read(qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    bytes.truncate(readInto(bytes.data(), length));
    return bytes;
}

qint64 PageFile::readInto(char *room, qint64 length)
{
    qint64 filled = 0;
    while (filled < length) {
        const ssize_t count = ::read(m_handle, room + filled, size_t(length - filled));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            failWithError(m_path, s_readFailed, errno);
        }
        if (count == 0) {
            break;
        }
        filled += count;
    }
    return filled;
}

} // namespace folioweld::join
