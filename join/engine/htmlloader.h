// How the engine turns a file into a document, as a browser presents a local
// file: HTML pages, plain-text files as a text document, pictures as an image
// document. Runs on any thread; holds no state.
#pragma once

#include "pagefile.h"

#include <QString>

#include <atomic>
#include <memory>

namespace folioweld::join {

class HtmlDocument;

enum class PageKind {
    Html, // .htm .html .xhtml .shtml, and files of any other type that hold text
    PlainText, // .txt .text .log .csv .md: one <pre> with the text
    Image, // .png .jpg .jpeg .gif .bmp .webp .ico .svg .avif: one <img> with the file's URL
};

// Files larger than this are not loaded (images excepted: they are not read).
inline constexpr qint64 s_maximumPageSize = 32 * 1024 * 1024;

// The kind that the file's extension (letter case ignored) gives; Html for any other.
PageKind pageKindOfName(const QString &path);

// What can be seen before loading: throws app::Failure naming the file and the
// reason when path is missing, is not a regular file (a folder, a FIFO, a
// device: none of them is ever opened), cannot be opened for reading, or is
// larger than s_maximumPageSize. openPage() answers with the file opened for
// its load, which then needs no second open.
void checkPageFile(const QString &path);
OpenedPage openPage(const QString &path);

// Reads, decodes and parses the file, which must be a regular file no larger
// than maximumSize (checked before reading). Throws app::Failure naming the
// file and the reason: what checkPageFile() refuses, a read error, binary
// content (a file whose first bytes announce a picture, an archive, a program
// and the like, whatever its name; any binary bytes in a file of unknown
// type); throws std::bad_alloc when memory runs out. Returns nullptr, stopping
// at once, once cancelled is set. A page read already is taken as it was
// read, one opened already is read through its handle, and one without a
// handle is opened here.
std::unique_ptr<HtmlDocument> loadPage(OpenedPage &page, const std::atomic_bool *cancelled = nullptr, qint64 maximumSize = s_maximumPageSize);
// Reads the whole of a page opened already into page.bytes, a picture too,
// and lets go of its handle. Throws app::Failure naming the file and the
// reason when reading fails or finds the file larger than s_maximumPageSize.
// Does nothing for a page without a handle; leaves the bytes unset once
// cancelled is set.
void readPage(OpenedPage &page, const std::atomic_bool *cancelled);
std::unique_ptr<HtmlDocument> loadPage(const QString &path, const std::atomic_bool *cancelled = nullptr, qint64 maximumSize = s_maximumPageSize);

// The documents of the other two kinds, from the text or the file's path.
std::unique_ptr<HtmlDocument> textDocument(const QByteArray &bytes);
std::unique_ptr<HtmlDocument> imageDocument(const QString &path);

} // namespace folioweld::join
