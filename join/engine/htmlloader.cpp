/*
 * Turns a file path into a parsed document, the way a browser shows a local file. The extension
 * picks the kind: pictures are never read and become a document holding one <img>; other files are
 * read whole under a size limit, with checks for cancellation between chunks. Content is sniffed
 * for binary data and known binary signatures before anything is decoded, then text files go into
 * one <pre> and everything else is decoded to UTF-8 and parsed. An OpenedPage may carry a handle
 * from openPage(), bytes from readPage(), or neither, and loadPage() takes whichever it finds
 * first.
 */
#include "htmlloader.h"

#include "htmldecoding.h"
#include "htmldocument.h"
#include "serializer.h"

#include "pagefile.h"

#include "app/core/failure.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <array>
#include <string_view>

namespace folioweld::join {

namespace {

constexpr auto s_tooLarge = "it is larger than %1 MB";
constexpr auto s_binary = "it holds binary data, not text";
constexpr auto s_binaryOfKind = "it holds binary data (%1), not text";

constexpr std::array s_plainTextSuffixes = {"txt", "text", "log", "csv", "md"};
constexpr std::array s_imageSuffixes = {"png", "jpg", "jpeg", "gif", "bmp", "webp", "ico", "svg", "avif"};

// Content sniffing looks at this many bytes, as browsers do.
constexpr qsizetype s_sniffLength = 1445;

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    failToLoad(path, reason);
}

[[noreturn]] void failAsTooLarge(const QString &path, qint64 maximumSize)
{
    // The limit is shown in whole megabytes by integer division: 32 MiB shows 32, and 1.5 MiB
    // would show 1.
    fail(path, QString::fromLatin1(s_tooLarge).arg(maximumSize / (1024 * 1024)));
}

// The first bytes of kinds of file that are never text, whatever their name.
struct Signature {
    std::string_view bytes;
    // The offset in the file at which the bytes must appear; most signatures start at 0.
    qsizetype at;
    const char *kind;
};

using namespace std::string_view_literals;
// Entries are tried in order and the first match names the kind. The sv literals keep embedded
// zero bytes in their length, and the literals split in two keep a hex escape from swallowing a
// following character that is itself a hex digit.
constexpr Signature s_binarySignatures[] = {
    {"\x89PNG\r\n\x1A\n"sv, 0, "a PNG image"},
    {"\xFF\xD8\xFF"sv, 0, "a JPEG image"},
    {"GIF87a"sv, 0, "a GIF image"},
    {"GIF89a"sv, 0, "a GIF image"},
    {"RIFF"sv, 0, "a RIFF file (WebP, WAV, AVI)"},
    {"II*\0"sv, 0, "a TIFF image"},
    {"MM\0*"sv, 0, "a TIFF image"},
    {"%PDF-"sv, 0, "a PDF document"},
    {"\x7F"
     "ELF"sv,
        0, "an ELF program"},
    {"PK\x03\x04"sv, 0, "a ZIP archive"},
    {"PK\x05\x06"sv, 0, "a ZIP archive"},
    {"\x1F\x8B"sv, 0, "gzip data"},
    {"\xFD"
     "7zXZ\0"sv,
        0, "xz data"},
    {"\x28\xB5\x2F\xFD"sv, 0, "zstd data"},
    {"7z\xBC\xAF\x27\x1C"sv, 0, "a 7-Zip archive"},
    {"Rar!\x1A\x07"sv, 0, "a RAR archive"},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, 0, "an old Office document"},
    {"SQLite format 3\0"sv, 0, "an SQLite database"},
    {"\0asm"sv, 0, "a WebAssembly module"},
    {"\xCA\xFE\xBA\xBE"sv, 0, "a Java class or Mach-O program"},
    {"OggS\0"sv, 0, "Ogg media"},
    {"fLaC"sv, 0, "FLAC audio"},
    {"\x1A\x45\xDF\xA3"sv, 0, "Matroska or WebM media"},
    {"ftyp"sv, 4, "MP4 or QuickTime media"},
};

// The kind of binary file that the first bytes announce, or nullptr.
const char *binaryKind(const QByteArray &header)
{
    for (const Signature &signature : s_binarySignatures) {
        // The size test comes first, so a header shorter than offset plus signature never reads
        // past its end.
        if (header.size() >= signature.at + qsizetype(signature.bytes.size())
            && std::string_view(header.constData() + signature.at, signature.bytes.size()) == signature.bytes) {
            return signature.kind;
        }
    }
    return nullptr;
}

template<std::size_t N>
bool hasSuffix(const QString &suffix, const std::array<const char *, N> &suffixes)
{
    // Letters are compared case-insensitively, so "TXT" and "Txt" both count.
    return std::any_of(suffixes.begin(), suffixes.end(), [&](const char *known) { return suffix.compare(QLatin1String(known), Qt::CaseInsensitive) == 0; });
}

bool startsWith(const QByteArray &bytes, const char *signature, qsizetype length, qsizetype at = 0)
{
    return bytes.size() >= at + length && bytes.mid(at, length) == QByteArray::fromRawData(signature, length);
}

bool isImage(const QByteArray &header)
{
    // The WebP test needs both the RIFF start and the second mark at offset 8.
    return startsWith(header, "\x89PNG\r\n\x1A\n", 8) || startsWith(header, "GIF87a", 6) || startsWith(header, "GIF89a", 6)
        || startsWith(header, "\xFF\xD8\xFF", 3) || startsWith(header, "BM", 2) || startsWith(header, "\0\0\1\0", 4)
        || (startsWith(header, "RIFF", 4) && startsWith(header, "WEBPVP", 6, 8));
}

bool hasByteOrderMark(const QByteArray &header)
{
    // The same three byte-order marks that decodeHtmlBytes honours; a file that starts with one is
    // taken as text without sniffing.
    return startsWith(header, "\xEF\xBB\xBF", 3) || startsWith(header, "\xFF\xFE", 2) || startsWith(header, "\xFE\xFF", 2);
}

// The binary data bytes of content sniffing: controls other than tab, line
// feed, form feed, carriage return and escape.
bool holdsBinaryData(const QByteArray &header)
{
    // Only the first s_sniffLength bytes are looked at, so a control byte at offset 2000 does not
    // mark a file as binary.
    const qsizetype length = std::min(header.size(), s_sniffLength);
    for (qsizetype index = 0; index < length; ++index) {
        const auto byte = static_cast<unsigned char>(header[index]);
        if (byte <= 0x08 || byte == 0x0B || (byte >= 0x0E && byte <= 0x1A) || (byte >= 0x1C && byte <= 0x1F)) {
            return true;
        }
    }
    return false;
}

// The whole file, its size checked before a byte is read and again as it is
// read (it may grow meanwhile): read into room for the size it had when it
// was opened and one byte more, which tells a file that has grown.
QByteArray readWhole(PageFile &file, const QString &path, qint64 maximumSize, const std::atomic_bool *cancelled)
{
    if (file.size() > maximumSize) {
        failAsTooLarge(path, maximumSize);
    }
    constexpr qint64 chunkSize = 1024 * 1024;
    // For example, a file of 10 bytes gets room for 11; a read that fills all 11 shows the file
    // has grown, and the buffer is then doubled.
    QByteArray bytes(std::min(file.size(), maximumSize) + 1, Qt::Uninitialized);
    qint64 filled = 0;
    while (true) {
        if (cancelled && cancelled->load()) {
            // The empty array is returned without a failure; callers check the flag again before
            // using it.
            return {};
        }
        if (filled == bytes.size()) {
            // Once the filled size passes maximumSize the file is too large, whatever size it had
            // when it was opened.
            if (filled > maximumSize) {
                failAsTooLarge(path, maximumSize);
            }
            // Growth is capped at maximumSize + 1, so the next full buffer is always caught by the
            // test above.
            bytes.resize(std::min(2 * filled, maximumSize + 1));
        }
        // Each read asks for at most 1 MiB, so cancellation is seen between chunks; a count of 0
        // ends the loop.
        const qint64 count = file.readInto(bytes.data() + filled, std::min(chunkSize, bytes.size() - filled));
        if (count == 0) {
            break;
        }
        filled += count;
    }
    bytes.truncate(filled);
    return bytes;
}

std::unique_ptr<HtmlDocument> parseOrFail(const QString &path, const QByteArray &utf8, const std::atomic_bool *cancelled)
{
    try {
        return HtmlDocument::parse(utf8, cancelled);
    } catch (const app::Failure &failure) {
        fail(path, failure.description());
    }
}

} // namespace

PageKind pageKindOfName(const QString &path)
{
    // QFileInfo gives the part after the last dot, so "notes.tar.txt" is plain text and a name
    // without a dot is Html.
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
    // The opened page is dropped at once; only the checks and their failures matter here.
    openPage(path);
}

OpenedPage openPage(const QString &path)
{
    auto file = std::make_shared<PageFile>(path);
    // Pictures skip the size check because they are never read.
    if (pageKindOfName(path) != PageKind::Image && file->size() > s_maximumPageSize) {
        failAsTooLarge(path, s_maximumPageSize);
    }
    OpenedPage page(path);
    page.stamp = file->stamp();
    page.file = std::move(file);
    return page;
}

std::unique_ptr<HtmlDocument> loadPage(const QString &path, const std::atomic_bool *cancelled, qint64 maximumSize)
{
    OpenedPage page(path);
    // A page with neither bytes nor a handle, so the other overload opens the file itself.
    return loadPage(page, cancelled, maximumSize);
}

std::unique_ptr<HtmlDocument> loadPage(OpenedPage &page, const std::atomic_bool *cancelled, qint64 maximumSize)
{
    const QString &path = page.path;
    const PageKind kind = pageKindOfName(path);
    if (kind == PageKind::Image) {
        return imageDocument(path);
    }
    // A page that was cancelled in readPage() has neither, and is opened again here.
    if (!page.bytes && !page.file) {
        page.file = std::make_shared<PageFile>(path);
    }
    const QByteArray bytes = page.bytes ? *page.bytes : readWhole(*page.file, path, maximumSize, cancelled);
    if (cancelled && cancelled->load()) {
        return nullptr;
    }
    const bool knownHtml = !QFileInfo(path).suffix().isEmpty() && hasSuffix(QFileInfo(path).suffix(), std::array{"htm", "html", "xhtml", "shtml"});
    // Sniffing is only for files whose name says neither text nor HTML, and a byte-order mark
    // exempts them: picture content makes an image document, and control bytes make a failure.
    if (kind == PageKind::Html && !knownHtml && !hasByteOrderMark(bytes)) {
        if (isImage(bytes)) {
            return imageDocument(path);
        }
        if (holdsBinaryData(bytes)) {
            fail(path, QLatin1String(s_binary));
        }
    }
    // A text name does not make a picture, an archive or a program text.
    if (const char *binary = binaryKind(bytes)) {
        fail(path, QString::fromLatin1(s_binaryOfKind).arg(QLatin1String(binary)));
    }
    if (kind == PageKind::PlainText) {
        return textDocument(bytes);
    }
    const DecodedText decoded = decodeHtmlBytes(bytes);
    // Decoding can be long for a large file, so the flag is checked again before the parse starts.
    if (cancelled && cancelled->load()) {
        return nullptr;
    }
    return parseOrFail(path, decoded.utf8, cancelled);
}

void readPage(OpenedPage &page, const std::atomic_bool *cancelled)
{
    if (!page.file) {
        return;
    }
    QByteArray bytes = readWhole(*page.file, page.path, s_maximumPageSize, cancelled);
    // The handle is released even when cancelled, leaving the page with neither handle nor bytes.
    page.file.reset();
    if (!cancelled || !cancelled->load()) {
        page.bytes = std::move(bytes);
    }
}

std::unique_ptr<HtmlDocument> textDocument(const QByteArray &bytes)
{
    QByteArray text = decodePlainTextBytes(bytes).utf8;
    // The replacement is done on the decoded UTF-8 before escaping, so each NUL becomes one
    // replacement character in the <pre>.
    text.replace('\0', "\xEF\xBF\xBD"); // as the parser's PLAINTEXT state does
    QByteArray markup;
    // An eighth more for the entities that escaping adds, and 64 bytes for the tags around the
    // text.
    markup.reserve(text.size() + text.size() / 8 + 64);
    // The parser drops one line feed right after <pre>; this one, so the text keeps its own.
    markup.append("<html><head></head><body><pre>\n");
    engine::appendEscapedText(markup, text.constData(), text.size());
    markup.append("</pre></body></html>");
    return HtmlDocument::parse(markup);
}

std::unique_ptr<HtmlDocument> imageDocument(const QString &path)
{
    const QByteArray url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    QByteArray markup("<html><head></head><body><img src=\"");
    // The URL is percent-encoded first and then escaped as an attribute value, so nothing in the
    // path can end the src attribute early.
    engine::appendEscapedAttributeValue(markup, url.constData(), url.size());
    markup.append("\"></body></html>");
    return HtmlDocument::parse(markup);
}

} // namespace folioweld::join
