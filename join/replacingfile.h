// A file written whole under a temporary name beside its own and then renamed
// over it: the name holds either what it held before or the complete new
// content, never a part, and whatever stands at the name (a symbolic link
// included) is replaced, never followed.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace folioweld::join {

class ReplacingFile
{
public:
    // Runs with the temporary file's path just before the rename: the moment
    // at which someone else could still change what stands at the name.
    using BeforeRename = std::function<void(const QString &temporaryPath)>;

    explicit ReplacingFile(QString path);
    ~ReplacingFile(); // a temporary file that was not renamed is removed
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Creates a new temporary file in the folder of path: a file without a
    // name until commit() where the file system allows it, else a name that
    // nothing holds yet, never an existing file or the target of a link. It takes the
    // permissions of the regular file at path, if there is one. False, with
    // errorString(), when it cannot be created, or when the file at path may
    // not be written (a read-only file is not replaced behind its back).
    bool open();

    // Writes all of bytes to the temporary file, straight to the file system,
    // so that a full disk shows at the write that meets it. False, with
    // errorString(), when that fails; nothing is renamed then.
    bool write(QByteArrayView bytes);

    // Reads back length bytes of what was written, from offset on. False,
    // with errorString(), when that fails (nothing is renamed then).
    bool readBack(qint64 offset, char *into, qint64 length);
    // Writes bytes at offset, over what was written there or past its end;
    // write() goes on at the end of the file. False, with errorString(), when
    // that fails (nothing is renamed then).
    bool writeAt(qint64 offset, QByteArrayView bytes);

    // Makes the bytes written so far durable; callable from another thread
    // while nothing is written. False, with errorString(), when that fails
    // (nothing is renamed then).
    bool sync();

    // Makes the written bytes durable and renames the temporary file over
    // path. False, with errorString(), when a write, the flush or the rename
    // failed; path then keeps what it held and the temporary file is gone.
    bool commit(const BeforeRename &beforeRename = {});

    // Gives the new content up: the temporary file is removed.
    void cancel();

    // The cause of the last failure, as the system words it.
    QString errorString() const { return m_error; }

private:
    bool openUnnamed();
    bool openNamed();
    bool name();
    bool fail(int error);
    bool failToWrite(int error); // the file stays, and is not renamed

    QString m_path;
    QByteArray m_temporaryName;
    int m_handle = -1;
    bool m_writeFailed = false;
    QString m_error;
};

} // namespace folioweld::join
