#include "joinedfile.h"

#include "textstorage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace folioweld::join {

namespace {

const QString s_spoiledSource = QStringLiteral("src=\"about:");
const QString s_repairedSource = QStringLiteral("src=\"");
constexpr qsizetype s_sliceLength = 1 << 20; // of UTF-8 repaired at once, and of bytes written at once
const QByteArray s_byteOrderMark = QByteArrayLiteral("\xFF\xFE");
constexpr QByteArrayView s_utf8ByteOrderMark("\xEF\xBB\xBF");

// A spoiled source in UTF-8 is "src=" + '"' + "about:" in any letter case, as
// QString compares it without case: there the long s (U+017F, C5 BF in
// UTF-8) folds to s as well, and no other character folds to one of these.
constexpr QByteArrayView s_spoiledAfterS("rc=\"about:");
constexpr QByteArrayView s_longS("\xC5\xBF");
constexpr QByteArrayView s_repairedSourceUtf8("src=\"");
// A spoiled source's bytes but its last, at most: so many wait for the next piece.
constexpr qsizetype s_longestWait = s_longS.size() + s_spoiledAfterS.size() - 1;

char asciiLower(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : byte;
}

// Whether a spoiled source may begin with byte: most quotes have none before them.
bool mayBeginSpoiledSource(char byte)
{
    return asciiLower(byte) == 's' || byte == s_longS[0];
}

// The length of the spoiled source that begins bytes, 0 if none does, -1 if
// the bytes end before that can be told.
qsizetype spoiledSourceAt(QByteArrayView bytes)
{
    qsizetype at = 0;
    if (!bytes.isEmpty() && asciiLower(bytes[0]) == 's') {
        at = 1;
    } else if (s_longS.startsWith(bytes.first(std::min(bytes.size(), s_longS.size())))) {
        at = s_longS.size();
    } else {
        return 0;
    }
    for (const char expected : s_spoiledAfterS) {
        if (at >= bytes.size()) {
            return -1;
        }
        if (asciiLower(bytes[at++]) != expected) {
            return 0;
        }
    }
    return at;
}

// The bytes at the end that begin a character they do not complete.
qsizetype incompleteCharacterAtEnd(QByteArrayView bytes)
{
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
        const uchar byte = uchar(bytes[bytes.size() - back]);
        if ((byte & 0xC0) != 0x80) { // not a continuation byte
            const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > back ? back : 0;
        }
    }
    return 0;
}

// The bytes that are their character's own code in the file as it is written:
// ASCII, but for the control codes while it is ANSI.
using ByteSet = std::array<bool, 256>;
const ByteSet s_plainInAnsi = [] {
    ByteSet plain{};
    for (int byte = 0; byte < 0x80; ++byte) {
        plain[byte] = ansiCode(char16_t(byte)) == byte;
    }
    return plain;
}();
const ByteSet s_plainInUnicode = [] {
    ByteSet plain{};
    std::fill(plain.begin(), plain.begin() + 0x80, true);
    return plain;
}();

qsizetype leadingBytesIn(QByteArrayView bytes, const ByteSet &set, bool inSet)
{
    return std::find_if(bytes.begin(), bytes.end(), [&](char byte) { return set[uchar(byte)] != inSet; }) - bytes.begin();
}

// Eight bytes at once: whether none is outside ASCII, and whether each is
// printable ASCII (a space to a tilde), the common bytes of markup. A byte
// below n: (word - n * ones) & ~word & highs; above n: ((word + (127 - n) * ones) | word) & highs.
constexpr quint64 s_ones = 0x0101010101010101;
constexpr quint64 s_highs = 0x8080808080808080;

bool allAscii(quint64 word)
{
    return (word & s_highs) == 0;
}

bool allPrintable(quint64 word)
{
    const quint64 belowSpace = (word - ' ' * s_ones) & ~word & s_highs;
    const quint64 aboveTilde = ((word + (0x7F - '~') * s_ones) | word) & s_highs;
    return (belowSpace | aboveTilde) == 0;
}

// leadingBytesIn(bytes, the plain bytes, true), eight bytes at a time while
// they are all of the common kind, and one at a time through the eight that are not.
qsizetype plainBytesAtStart(QByteArrayView bytes, bool unicode)
{
    const ByteSet &plain = unicode ? s_plainInUnicode : s_plainInAnsi;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (at + 8 <= bytes.size()) {
            const auto word = qFromUnaligned<quint64>(bytes.data() + at);
            if (unicode ? allAscii(word) : allPrintable(word)) {
                at += 8;
                continue;
            }
        }
        for (const qsizetype end = std::min(at + 8, bytes.size()); at < end; ++at) {
            if (!plain[uchar(bytes[at])]) {
                return at;
            }
        }
    }
    return at;
}

// Four ASCII bytes as the UTF-16LE units of their characters.
quint64 widened(quint32 four)
{
    quint64 units = four;
    units = (units | (units << 16)) & 0x0000FFFF0000FFFF;
    return (units | (units << 8)) & 0x00FF00FF00FF00FF;
}

} // namespace

QString repairAboutSources(QString html)
{
    return std::move(html.replace(s_spoiledSource, s_repairedSource, Qt::CaseInsensitive)); // in place: the text can be large
}

// A byte-order mark at the very start is dropped, as decoding the whole text would.
JoinedFile::JoinedFile(const QString &path, QByteArrayView pageStart, QByteArray pageEnd)
    : m_file(path)
    , m_pageEnd(std::move(pageEnd))
{
    m_opened = m_file.open();
    append(pageStart.startsWith(s_utf8ByteOrderMark) ? pageStart.sliced(s_utf8ByteOrderMark.size()) : pageStart);
}

void JoinedFile::append(QByteArrayView utf8Markup)
{
    if (!m_opened || !m_written) {
        return;
    }
    if (!m_waiting.isEmpty()) {
        // What waits is written with the first few new bytes alone, not with
        // a copy of the whole piece: what waits after that lies in the piece.
        const qsizetype first = std::min(utf8Markup.size(), s_longestWait + 1);
        m_waiting += utf8Markup.first(first);
        const qsizetype waiting = writeRepaired(m_waiting, false);
        if (first == utf8Markup.size()) {
            m_waiting = m_waiting.last(waiting);
            return;
        }
        m_waiting.clear();
        utf8Markup = utf8Markup.sliced(first - waiting);
    }
    while (m_opened && m_written) {
        const QByteArrayView slice = utf8Markup.first(std::min(s_sliceLength, utf8Markup.size()));
        const qsizetype waiting = writeRepaired(slice, false);
        utf8Markup = utf8Markup.sliced(slice.size() - waiting);
        if (utf8Markup.size() == waiting) {
            m_waiting = utf8Markup.toByteArray();
            return;
        }
    }
}

void JoinedFile::finish()
{
    append(m_pageEnd);
    writeRepaired(m_waiting, true);
    m_waiting.clear();
    flush();
    syncWhileTheEventLoopRuns();
}

// The file is made durable before it replaces the result; on a worker
// thread, since that can take long for a large result and the window stays live meanwhile.
void JoinedFile::syncWhileTheEventLoopRuns()
{
    if (!m_opened || !m_written) {
        return;
    }
    QFuture<bool> syncing = QtConcurrent::run([this] { return m_file.sync(); });
    if (QCoreApplication::instance()) {
        QFutureWatcher<bool> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(syncing);
        if (!syncing.isFinished()) {
            loop.exec();
        }
    }
    m_written = syncing.result();
}

// The UTF-8 as repairAboutSources() would leave its text, but, unless it is
// the last, for the end after the last repair that the next bytes may
// complete into one more spoiled source or character: returns how many bytes wait for them.
qsizetype JoinedFile::writeRepaired(QByteArrayView utf8, bool last)
{
    qsizetype from = 0;
    // The quote of a spoiled source is four bytes into it, five after a long s.
    for (qsizetype quote = utf8.indexOf('"'); quote >= 0; quote = utf8.indexOf('"', quote + 1)) {
        for (const qsizetype start : {quote - 4, quote - 5}) {
            const qsizetype length = start >= from && mayBeginSpoiledSource(utf8[start]) ? spoiledSourceAt(utf8.sliced(start)) : 0;
            if (length > 0) {
                writeUtf8(utf8.sliced(from, start - from));
                writeUtf8(s_repairedSourceUtf8);
                from = start + length;
                break;
            }
        }
    }
    qsizetype waiting = 0;
    if (!last) {
        const QByteArrayView rest = utf8.sliced(from);
        for (qsizetype start = std::max<qsizetype>(0, rest.size() - s_longestWait); start < rest.size() && !waiting; ++start) {
            waiting = spoiledSourceAt(rest.sliced(start)) < 0 ? rest.size() - start : 0;
        }
        waiting = std::max(waiting, incompleteCharacterAtEnd(rest));
    }
    writeUtf8(utf8.sliced(from, utf8.size() - from - waiting));
    return waiting;
}

// UTF-8 that ends at a character's end: the bytes that stand for themselves
// are copied (or widened), and only the others decoded.
void JoinedFile::writeUtf8(QByteArrayView utf8)
{
    while (!utf8.isEmpty()) {
        const ByteSet &plain = m_unicode ? s_plainInUnicode : s_plainInAnsi;
        const qsizetype plainBytes = plainBytesAtStart(utf8, m_unicode);
        writePlain(utf8.first(plainBytes));
        utf8 = utf8.sliced(plainBytes);
        // UTF-8 is decoded the same, a whole text or in pieces split before an ASCII byte.
        const QByteArrayView other = utf8.first(leadingBytesIn(utf8, plain, false));
        m_text.resize(other.size()); // UTF-8 never has fewer bytes than UTF-16 units
        writeText(QStringView(m_text.constData(), m_decoder.appendToBuffer(m_text.data(), other)));
        utf8 = utf8.sliced(other.size());
    }
    if (m_buffer.size() >= s_sliceLength) {
        flush();
    }
}

void JoinedFile::writePlain(QByteArrayView ascii)
{
    if (!m_unicode) {
        m_buffer += ascii;
        return;
    }
    const qsizetype start = m_buffer.size();
    m_buffer.resize(start + 2 * ascii.size());
    char *bytes = m_buffer.data() + start;
    qsizetype at = 0;
    for (; at + 8 <= ascii.size(); at += 8, bytes += 16) {
        const auto eight = qFromLittleEndian<quint64>(ascii.data() + at);
        qToLittleEndian(widened(quint32(eight)), bytes);
        qToLittleEndian(widened(quint32(eight >> 32)), bytes + 8);
    }
    for (; at < ascii.size(); ++at) {
        *bytes++ = ascii[at];
        *bytes++ = '\0';
    }
}

// ANSI while every character has its code there; from the first that has
// not, Unicode, with what was written before widened.
void JoinedFile::writeText(QStringView text)
{
    qsizetype ansi = 0;
    if (!m_unicode) {
        const qsizetype start = m_buffer.size();
        m_buffer.resize(start + text.size());
        char *bytes = m_buffer.data() + start;
        for (int code = 0; ansi < text.size() && (code = ansiCode(text[ansi].unicode())) >= 0; ++ansi) {
            bytes[ansi] = char(code);
        }
        m_buffer.truncate(start + ansi);
        if (ansi < text.size()) {
            widenToUnicode();
        }
    }
    if (m_unicode) {
        appendUtf16Le(m_buffer, text.sliced(ansi));
    }
}
// Everything written so far has a code in Windows-1252 below 127 or from 160
// on, which is its character's own: each byte becomes its UTF-16LE unit, from
// the end of the file backwards so that nothing is overwritten before it is read.
void JoinedFile::widenToUnicode()
{
    flush();
    if (!m_opened || !m_written) {
        m_unicode = true; // nothing more is written: only the choice is told
        return;
    }
    QByteArray narrow(s_sliceLength, Qt::Uninitialized);
    QByteArray wide(2 * s_sliceLength, '\0');
    for (qint64 end = m_size; end > 0 && m_written;) {
        const qint64 start = std::max<qint64>(0, end - s_sliceLength);
        const qint64 length = end - start;
        m_written = m_file.readBack(start, narrow.data(), length);
        for (qint64 index = 0; index < length; ++index) {
            wide[2 * index] = narrow[index];
            wide[2 * index + 1] = '\0';
        }
        m_written = m_written && m_file.writeAt(s_byteOrderMark.size() + 2 * start, QByteArrayView(wide).first(2 * length));
        end = start;
    }
    m_written = m_written && m_file.writeAt(0, s_byteOrderMark);
    m_size = s_byteOrderMark.size() + 2 * m_size;
    m_unicode = true;
}

void JoinedFile::writeOut(QByteArrayView bytes)
{
    if (m_opened && m_written) {
        m_written = m_file.writeAt(m_size, bytes);
        m_size += bytes.size();
    }
}

void JoinedFile::flush()
{
    writeOut(m_buffer);
    m_buffer.clear();
}

} // namespace folioweld::join
