// An input file opened for reading only when it is a regular file (a symbolic
// link to one counts): a FIFO, a socket or a device is refused without ever
// being opened, so reading can neither block nor wake a device.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace folioweld::join {

// What tells one state of a file from another: which file a path names, its
// size, and the times its content and its status last changed.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds
    qint64 changed = 0; // nanoseconds
    bool operator==(const FileStamp &) const = default;
};

// The stamp of the file at path (links followed), or std::nullopt when there
// is none to be had (a missing file, a folder on the way that cannot be searched).
std::optional<FileStamp> fileStamp(const QString &path);

// Throws app::Failure "The file <path> cannot be loaded: <reason>.", the
// words of every refusal of a page.
[[noreturn]] void failToLoad(const QString &path, const QString &reason);

class PageFile
{
public:
    // Throws app::Failure naming the file and the reason when path cannot be
    // named (not UTF-8, a NUL), is missing, lies behind a folder that cannot be
    // searched, is a folder, is not a regular file or cannot be opened for reading.
    explicit PageFile(const QString &path);
    ~PageFile();
    PageFile(const PageFile &) = delete;
    PageFile &operator=(const PageFile &) = delete;

    // The file's size when it was opened, known before a byte is read.
    qint64 size() const { return m_size; }
    // The file's stamp when it was opened.
    const FileStamp &stamp() const { return m_stamp; }

    // The next bytes, at most length of them; empty at the end of the file.
    // Throws app::Failure naming the file when reading fails.
    QByteArray read(qint64 length);
    // Reads into room for at most length bytes and answers how many were
    // read: fewer only at the end of the file. Throws as read() does.
    qint64 readInto(char *room, qint64 length);

private:
    QString m_path;
    int m_handle = -1;
    qint64 m_size = 0;
    FileStamp m_stamp;
};

// A page's file as its load opens it, once: the handle its bytes are read
// from, and the file's stamp as it was opened.
struct OpenedPage {
    explicit OpenedPage(QString pagePath)
        : path(std::move(pagePath))
    {
    }
    QString path;
    std::shared_ptr<PageFile> file; // none yet for a page that a stand-in loads
    std::optional<FileStamp> stamp;
    std::optional<QByteArray> bytes; // the whole file, when it was read before its load
};

} // namespace folioweld::join
