#include "htmlloader.h"

#include "htmldecoding.h"
#include "htmldocument.h"
#include "htmlserializer.h"

#include "app/core/failure.h"
#include "app/core/filenames.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cerrno>

#include <sys/stat.h>

namespace folioweld::join {

namespace {

constexpr auto s_cannotLoad = "The file %1 cannot be loaded: %2.";
constexpr auto s_missing = "it does not exist";
constexpr auto s_notUtf8 = "its name is not valid UTF-8, so it cannot be opened by its name";
constexpr auto s_holdsNul = "its name holds a NUL character, which no file name can hold";
constexpr auto s_notSearchable = "a folder on its path cannot be searched (%1)";
constexpr auto s_notAFolder = "a part of its path is not a folder";
constexpr auto s_cannotLookUp = "it cannot be looked up (%1)";
constexpr auto s_folder = "it is a folder";
constexpr auto s_notRegular = "it is not a regular file";
constexpr auto s_cannotOpen = "it cannot be opened for reading (%1)";
constexpr auto s_tooLarge = "it is larger than %1 MB";
constexpr auto s_readFailed = "reading it failed (%1)";
constexpr auto s_binary = "it holds binary data, not text";

constexpr std::array s_plainTextSuffixes = {"txt", "text", "log", "csv", "md"};
constexpr std::array s_imageSuffixes = {"png", "jpg", "jpeg", "gif", "bmp", "webp", "ico", "svg", "avif"};

// Content sniffing looks at this many bytes, as browsers do.
constexpr qsizetype s_sniffLength = 1445;

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw app::Failure(QString::fromLatin1(s_cannotLoad).arg(app::shownName(path), reason));
}

// Why path names nothing that can be loaded, as the system tells it: a
// folder on the way that may not be searched is not a missing file.
[[noreturn]] void failToFind(const QString &path)
{
    if (path.contains(QChar(0))) {
        fail(path, QLatin1String(s_holdsNul));
    }
    if (!path.isValidUtf16()) {
        fail(path, QLatin1String(s_notUtf8));
    }
    struct stat status;
    const int error = ::stat(QFile::encodeName(path).constData(), &status) == 0 ? 0 : errno;
    switch (error) {
    case ENOENT:
    case 0: // it went away meanwhile
        fail(path, QLatin1String(s_missing));
    case EACCES:
        fail(path, QString::fromLatin1(s_notSearchable).arg(qt_error_string(error)));
    case ENOTDIR:
        fail(path, QLatin1String(s_notAFolder));
    default:
        fail(path, QString::fromLatin1(s_cannotLookUp).arg(qt_error_string(error)));
    }
}

template<std::size_t N>
bool hasSuffix(const QString &suffix, const std::array<const char *, N> &suffixes)
{
    return std::any_of(suffixes.begin(), suffixes.end(), [&](const char *known) { return suffix.compare(QLatin1String(known), Qt::CaseInsensitive) == 0; });
}

bool startsWith(const QByteArray &bytes, const char *signature, qsizetype length, qsizetype at = 0)
{
    return bytes.size() >= at + length && bytes.mid(at, length) == QByteArray::fromRawData(signature, length);
}

bool isImage(const QByteArray &header)
{
    return startsWith(header, "\x89PNG\r\n\x1A\n", 8) || startsWith(header, "GIF87a", 6) || startsWith(header, "GIF89a", 6)
        || startsWith(header, "\xFF\xD8\xFF", 3) || startsWith(header, "BM", 2) || startsWith(header, "\0\0\1\0", 4)
        || (startsWith(header, "RIFF", 4) && startsWith(header, "WEBPVP", 6, 8));
}

bool hasByteOrderMark(const QByteArray &header)
{
    return startsWith(header, "\xEF\xBB\xBF", 3) || startsWith(header, "\xFF\xFE", 2) || startsWith(header, "\xFE\xFF", 2);
}

// The binary data bytes of content sniffing: controls other than tab, line
// feed, form feed, carriage return and escape.
bool holdsBinaryData(const QByteArray &header)
{
    const qsizetype length = std::min(header.size(), s_sniffLength);
    for (qsizetype index = 0; index < length; ++index) {
        const auto byte = static_cast<unsigned char>(header[index]);
        if (byte <= 0x08 || byte == 0x0B || (byte >= 0x0E && byte <= 0x1A) || (byte >= 0x1C && byte <= 0x1F)) {
            return true;
        }
    }
    return false;
}

QByteArray readWhole(const QString &path, const std::atomic_bool *cancelled)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(path, QString::fromLatin1(s_cannotOpen).arg(file.errorString()));
    }
    QByteArray bytes;
    constexpr qint64 chunkSize = 1024 * 1024;
    while (true) {
        if (cancelled && cancelled->load()) {
            return {};
        }
        const QByteArray chunk = file.read(chunkSize);
        if (file.error() != QFileDevice::NoError) {
            fail(path, QString::fromLatin1(s_readFailed).arg(file.errorString()));
        }
        if (chunk.isEmpty()) {
            break;
        }
        bytes.append(chunk);
        if (bytes.size() > s_maximumPageSize) {
            fail(path, QString::fromLatin1(s_tooLarge).arg(s_maximumPageSize / (1024 * 1024)));
        }
    }
    return bytes;
}

std::unique_ptr<HtmlDocument> parseOrFail(const QString &path, const QByteArray &utf8)
{
    try {
        return HtmlDocument::parse(utf8);
    } catch (const app::Failure &failure) {
        fail(path, failure.description());
    }
}

} // namespace

PageKind pageKindOfName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (hasSuffix(suffix, s_plainTextSuffixes)) {
        return PageKind::PlainText;
    }
    if (hasSuffix(suffix, s_imageSuffixes)) {
        return PageKind::Image;
    }
    return PageKind::Html;
}

void checkPageFile(const QString &path)
{
    const QFileInfo info(path);
    if (!app::isNameable(path) || !info.exists()) {
        failToFind(path);
    }
    if (info.isDir()) {
        fail(path, QLatin1String(s_folder));
    }
    if (!info.isFile()) {
        fail(path, QLatin1String(s_notRegular));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(path, QString::fromLatin1(s_cannotOpen).arg(file.errorString()));
    }
    if (pageKindOfName(path) != PageKind::Image && info.size() > s_maximumPageSize) {
        fail(path, QString::fromLatin1(s_tooLarge).arg(s_maximumPageSize / (1024 * 1024)));
    }
}

std::unique_ptr<HtmlDocument> loadPage(const QString &path, const std::atomic_bool *cancelled)
{
    const PageKind kind = pageKindOfName(path);
    if (kind == PageKind::Image) {
        return imageDocument(path);
    }
    const QByteArray bytes = readWhole(path, cancelled);
    if (cancelled && cancelled->load()) {
        return nullptr;
    }
    if (kind == PageKind::PlainText) {
        return textDocument(bytes);
    }
    const bool knownHtml = !QFileInfo(path).suffix().isEmpty() && hasSuffix(QFileInfo(path).suffix(), std::array{"htm", "html", "xhtml", "shtml"});
    if (!knownHtml && !hasByteOrderMark(bytes)) {
        if (isImage(bytes)) {
            return imageDocument(path);
        }
        if (holdsBinaryData(bytes)) {
            fail(path, QLatin1String(s_binary));
        }
    }
    const DecodedText decoded = decodeHtmlBytes(bytes);
    if (cancelled && cancelled->load()) {
        return nullptr;
    }
    return parseOrFail(path, decoded.utf8);
}

std::unique_ptr<HtmlDocument> textDocument(const QByteArray &bytes)
{
    QByteArray text = decodePlainTextBytes(bytes).utf8;
    text.replace('\0', "\xEF\xBF\xBD"); // as the parser's PLAINTEXT state does
    QByteArray markup;
    markup.reserve(text.size() + text.size() / 8 + 64);
    // The parser drops one line feed right after <pre>; this one, so the text keeps its own.
    markup.append("<html><head></head><body><pre>\n");
    appendEscapedText(markup, text.constData(), text.size());
    markup.append("</pre></body></html>");
    return HtmlDocument::parse(markup);
}

std::unique_ptr<HtmlDocument> imageDocument(const QString &path)
{
    const QByteArray url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    QByteArray markup("<html><head></head><body><img src=\"");
    appendEscapedAttributeValue(markup, url.constData(), url.size());
    markup.append("\"></body></html>");
    return HtmlDocument::parse(markup);
}

} // namespace folioweld::join
