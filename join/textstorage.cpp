#include "textstorage.h"

#include "htmlcodepage.h"

#include "app/failure.h"
#include "app/paths.h"
#include "app/trap.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace folioweld::join {

namespace {

constexpr auto s_cannotOpenForWriting = "The file %1 cannot be opened for writing: %2";
constexpr auto s_cannotWrite = "The file %1 cannot be written: %2";
constexpr auto s_notOpen = "the file is not open";
constexpr auto s_cannotComplete = "The file %1 cannot be completed: %2";
constexpr auto s_cannotRead = "The file %1 cannot be read: %2";

QString describe(const char *pattern, const QString &path, const QString &reason)
{
    return QString::fromLatin1(pattern).arg(path, reason);
}

QByteArray unicodeBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.append('\xFF');
    bytes.append('\xFE');
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        bytes.append(char(unit & 0xFF));
        bytes.append(char(unit >> 8));
    }
    return bytes;
}

bool isControlCode(int code)
{
    return (code >= 0 && code <= 7) || (code >= 11 && code <= 12) || (code >= 14 && code <= 31) || (code >= 127 && code <= 159);
}

} // namespace

TextStorage::TextStorage(app::ErrorBox &errorBox)
    : m_errorBox(errorBox)
{
}

void TextStorage::SaveStringToFileFSO(const QString &text, const QString &path)
{
    app::Trap trap(m_errorBox, QLatin1String(s_saveStringLocation));
    std::unique_ptr<QSaveFile> stream;
    bool opened = false;
    trap.run({
        {102, [&] { stream = std::make_unique<QSaveFile>(path); }},
        {104, [&] {
             // Only the temporary file is opened; path keeps its content until the rename.
             if (!stream->open(QIODevice::WriteOnly)) {
                 throw app::Failure(describe(s_cannotOpenForWriting, path, stream->errorString()));
             }
             opened = true;
         }},
        {112, [&] {
             if (!opened) {
                 throw app::Failure(describe(s_cannotWrite, path, QLatin1String(s_notOpen)));
             }
             const QByteArray bytes = m_saveAsUnicode ? unicodeBytes(text) : toWindows1252(text);
             if (stream->write(bytes) != bytes.size()) {
                 const QString reason = stream->errorString();
                 stream->cancelWriting();
                 throw app::Failure(describe(s_cannotWrite, path, reason));
             }
         }},
        {120, [&] {
             if (!opened) {
                 throw app::Failure(describe(s_cannotComplete, path, QLatin1String(s_notOpen)));
             }
             if (!stream->commit()) { // removes the temporary file on failure
                 throw app::Failure(describe(s_cannotComplete, path, stream->errorString()));
             }
         }},
        {122, [&] { stream.reset(); }},
        {124, [] {}}, // nothing else to release
    });
}

bool NeedsUnicode(const QString &text)
{
    for (const QChar character : text) {
        const int code = windows1252Code(character.unicode());
        if (code < 0 || isControlCode(code)) {
            return true;
        }
    }
    return false;
}

void DeleteFileForced(const QString &path)
{
    QCoreApplication::processEvents();
    if (path.isEmpty() || QFile::remove(path)) {
        return;
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        return;
    }
    QFile file(path);
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    file.remove();
}

QString ReadFileText(const QString &path)
{
    if (!app::FileExists(path)) {
        return {};
    }
    if (QFileInfo(path).size() <= 0 && !QFileInfo(path).isDir()) {
        return QLatin1String(s_emptyFileText);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw app::Failure(describe(s_cannotRead, path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw app::Failure(describe(s_cannotRead, path, file.errorString()));
    }
    return fromWindows1252(bytes);
}

} // namespace folioweld::join
