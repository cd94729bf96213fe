// joined.html written as the join goes, rather than held whole: the result
// page's markup up to the end of its body, then what each file appends, in
// list order, then the rest of the page. Each piece is repaired as
// repairAboutSources() repairs the whole text, in its UTF-8, and encoded at
// once, only what is not ASCII decoded on the way: in
// Windows-1252 while no character has needed Unicode (NeedsUnicode), and from
// the first that does in UTF-16LE behind its byte-order mark, what was
// written before being widened in place. The file ends byte for byte as
// SaveStringToFileFSO would have saved the whole text, while no more than a
// slice of it is held in memory. The bytes go to a temporary file beside the
// result, which TextStorage::SaveJoinedFileFSO renames over it.
#pragma once

#include "replacingfile.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace folioweld::join {

// The engine's serialization with "src=" + '"' + "about:" (any letter case)
// turned back into "src=" + '"', all occurrences, left to right.
QString repairAboutSources(QString html);

class JoinedFile
{
public:
    // Opens the temporary file and writes pageStart. A failure is kept for
    // SaveJoinedFileFSO to report; the pieces are then not written.
    JoinedFile(const QString &path, QByteArrayView pageStart, QByteArray pageEnd);

    // Adds the next piece of UTF-8 markup.
    void append(QByteArrayView utf8Markup);
    // Writes the end of the page and makes the file durable, letting the
    // event loop run meanwhile: nothing may be appended after it.
    void finish();

    // Whether the file is written as Unicode (UTF-16LE): a character so far needed it.
    bool needsUnicode() const { return m_unicode; }
    // Whether the temporary file was opened, and every write so far succeeded.
    bool opened() const { return m_opened; }
    bool written() const { return m_written; }
    ReplacingFile &file() { return m_file; }

private:
    qsizetype writeRepaired(QByteArrayView utf8, bool last);
    void writeUtf8(QByteArrayView utf8);
    void writePlain(QByteArrayView ascii);
    void writeText(QStringView text);
    void widenToUnicode();
    void writeOut(QByteArrayView bytes);
    void flush();
    void syncWhileTheEventLoopRuns();

    ReplacingFile m_file;
    QByteArray m_pageEnd;
    // Each run of bytes that are not ASCII on its own: it ends at a character's end.
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    QByteArray m_waiting; // the end of the UTF-8 so far, which may begin a spoiled source or a character with the next piece
    QString m_text; // the text decoded, kept for its capacity
    QByteArray m_buffer; // encoded, not yet written
    qint64 m_size = 0; // of the file, written so far
    bool m_opened = false;
    bool m_written = true;
    bool m_unicode = false;
};

} // namespace folioweld::join
