#include "joinedfile.h"

#include "textstorage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace folioweld::join {

namespace {

const QString s_spoiledSource = QStringLiteral("src=\"about:");
const QString s_repairedSource = QStringLiteral("src=\"");
constexpr qsizetype s_sliceLength = 1 << 20; // of UTF-8 decoded at once, and of bytes written at once
const QByteArray s_byteOrderMark = QByteArrayLiteral("\xFF\xFE");

} // namespace

QString repairAboutSources(QString html)
{
    return std::move(html.replace(s_spoiledSource, s_repairedSource, Qt::CaseInsensitive)); // in place: the text can be large
}

JoinedFile::JoinedFile(const QString &path, QByteArrayView pageStart, QByteArray pageEnd)
    : m_file(path)
    , m_pageEnd(std::move(pageEnd))
{
    m_opened = m_file.open();
    append(pageStart);
}

void JoinedFile::append(QByteArrayView utf8Markup)
{
    for (qsizetype start = 0; start < utf8Markup.size() && m_opened && m_written; start += s_sliceLength) {
        const QByteArrayView slice = utf8Markup.sliced(start, std::min(s_sliceLength, utf8Markup.size() - start));
        // The text is decoded after what the last piece left waiting, into
        // the same buffer each time: UTF-8 never has fewer bytes than UTF-16 units.
        m_text.resize(m_carry.size() + slice.size());
        std::copy(m_carry.cbegin(), m_carry.cend(), m_text.begin());
        const QChar *end = m_decoder.appendToBuffer(m_text.data() + m_carry.size(), slice);
        writeRepaired(QStringView(m_text.constData(), end));
    }
}

void JoinedFile::finish()
{
    append(m_pageEnd);
    writeText(m_carry);
    m_carry.clear();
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

// The text as repairAboutSources() would leave it, but for its last few
// characters after the last repair, which the next piece may complete into
// one more: they wait for it.
void JoinedFile::writeRepaired(QStringView text)
{
    QString repaired;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(s_spoiledSource, 0, Qt::CaseInsensitive); at >= 0; at = text.indexOf(s_spoiledSource, from, Qt::CaseInsensitive)) {
        repaired += text.sliced(from, at - from);
        repaired += s_repairedSource;
        from = at + s_spoiledSource.size();
    }
    const qsizetype waiting = std::min(s_spoiledSource.size() - 1, text.size() - from);
    const QStringView done = text.sliced(from, text.size() - from - waiting);
    const QString carry = text.last(waiting).toString();
    if (repaired.isEmpty()) {
        writeText(done);
    } else {
        writeText(repaired += done);
    }
    m_carry = carry;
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
    if (m_buffer.size() >= s_sliceLength) {
        flush();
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
