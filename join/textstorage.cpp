/*
 * Saves join results through ReplacingFile inside one trapped sequence of numbered steps.
 * SaveStringToFileFSO writes a whole text at once. SaveJoinedFileFSO finishes a JoinedFile that
 * was already written during the join. Both hand their own make, open and write callbacks to
 * save(), which reports each failure in the error box and returns whether the rename happened. The
 * encoding helpers decide whether text fits Windows-1252 without control codes, through ansiCode
 * and NeedsUnicode, and produce the bytes for either form.
 */
#include "textstorage.h"

#include "join/engine/htmlcodepage.h"

#include "app/core/failure.h"
#include "app/shell/trap.h"
#include "joinedfile.h"
#include "replacingfile.h"

#include <algorithm>
#include <optional>

namespace folioweld::join {

namespace {

constexpr auto s_cannotOpenForWriting = "The file %1 cannot be opened for writing: %2";
constexpr auto s_cannotWrite = "The file %1 cannot be written: %2";
constexpr auto s_notOpen = "the file is not open";
constexpr auto s_cannotComplete = "The file %1 cannot be completed: %2";
constexpr auto s_writeFailed = "writing it failed (%1)";

QString describe(const char *pattern, const QString &path, const QString &reason)
{
    return QString::fromLatin1(pattern).arg(path, reason);
}

// Writes text in the chosen form, a slice at a time, so that a long result is
// never held a second time as one block of bytes. False on a failed write.
bool writeText(ReplacingFile &file, const QString &text, bool unicode)
{
    // Slices hold 1,048,576 characters. A text of 2,500,000 characters is written as 1,048,576 +
    // 1,048,576 + 402,848, the last slice cut by std::min.
    constexpr qsizetype sliceLength = 1 << 20;
    // The mark is written once, before the first slice, even for an empty text: an empty Unicode
    // save leaves just FF FE.
    if (unicode && !file.write("\xFF\xFE")) {
        return false;
    }
    for (qsizetype start = 0; start < text.size(); start += sliceLength) {
        if (!file.write(encodedText(QStringView(text).sliced(start, std::min(sliceLength, text.size() - start)), unicode))) {
            return false;
        }
    }
    return true;
}

bool isControlCode(int code)
{
    // Codes 8 to 10 and 13 are left outside these ranges, so backspace, tab, line feed and
    // carriage return stay ANSI. Every code from 127 to 159 counts as a control code here.
    return (code >= 0 && code <= 7) || (code >= 11 && code <= 12) || (code >= 14 && code <= 31) || (code >= 127 && code <= 159);
}

} // namespace

TextStorage::TextStorage(app::ErrorBox &errorBox)
    : m_errorBox(errorBox)
{
}

bool TextStorage::SaveStringToFileFSO(const QString &text, const QString &path)
{
    // The stream lives in this frame, not in a step, so that it outlives the trap. Its destructor
    // removes any temporary file that was not renamed when this function returns.
    std::optional<ReplacingFile> stream;
    return save(
        path, [&]() -> ReplacingFile & { return stream.emplace(path); }, [](ReplacingFile &file) { return file.open(); },
        [&](ReplacingFile &file) { return writeText(file, text, m_saveAsUnicode); });
}

bool TextStorage::SaveJoinedFileFSO(JoinedFile &joined, const QString &path)
{
    // Opened as the join began and written as it went: only what came of it is left to tell.
    return save(
        path, [&]() -> ReplacingFile & { return joined.file(); }, [&](ReplacingFile &) { return joined.opened(); },
        [&](ReplacingFile &) { return joined.written(); });
}

bool TextStorage::save(const QString &path, const std::function<ReplacingFile &()> &make, const std::function<bool(ReplacingFile &)> &open,
    const std::function<bool(ReplacingFile &)> &write)
{
    app::Trap trap(m_errorBox, QLatin1String(s_saveStringLocation));
    ReplacingFile *stream = nullptr;
    bool opened = false;
    QString writeFailure; // the cause, again at 120, of a write that failed
    bool saved = false;
    // A step that throws shows its box and the next step still runs. For that reason 112 and 120
    // test opened and writeFailure themselves: a failed open yields three boxes, a failed write
    // two.
    trap.run({
        {102, [&] { stream = &make(); }},
        {104,
            [&] {
                // Only the temporary file is opened; path keeps its content until the rename.
                if (!open(*stream)) {
                    throw app::Failure(describe(s_cannotOpenForWriting, path, stream->errorString()));
                }
                opened = true;
            }},
        {112,
            [&] {
                if (!opened) {
                    throw app::Failure(describe(s_cannotWrite, path, QLatin1String(s_notOpen)));
                }
                if (!write(*stream)) {
                    writeFailure = stream->errorString();
                    // The temporary file is removed at once, so step 120 only reports and path
                    // keeps its old content.
                    stream->cancel();
                    throw app::Failure(describe(s_cannotWrite, path, writeFailure));
                }
            }},
        {120,
            [&] {
                if (!opened) {
                    throw app::Failure(describe(s_cannotComplete, path, QLatin1String(s_notOpen)));
                }
                if (!writeFailure.isEmpty()) {
                    throw app::Failure(describe(s_cannotComplete, path, QString::fromLatin1(s_writeFailed).arg(writeFailure)));
                }
                if (!stream->commit(m_beforeRename)) { // the temporary file is removed on failure
                    throw app::Failure(describe(s_cannotComplete, path, stream->errorString()));
                }
                saved = true;
            }},
        {122,
            [&] {
                // stream is null only when make threw at 102. After a successful commit, cancel
                // finds no handle and no temporary name and does nothing.
                if (stream) {
                    stream->cancel();
                }
            }},
        {124, [] {}}, // nothing else to release
    });
    return saved;
}

int ansiCode(char16_t character)
{
    // Negative codes and control codes both become -1: a tab gives 9, while U+20AC, which
    // Windows-1252 writes as 0x80, gives -1.
    const int code = windows1252Code(character);
    return code < 0 || isControlCode(code) ? -1 : code;
}

bool NeedsUnicode(QStringView text)
{
    // An empty text has no characters to test, so the answer is false.
    return std::any_of(text.begin(), text.end(), [](QChar character) { return ansiCode(character.unicode()) < 0; });
}

QByteArray encodedText(QStringView text, bool unicode)
{
    if (!unicode) {
        return toWindows1252(text);
    }
    QByteArray bytes;
    appendUtf16Le(bytes, text);
    return bytes;
}

void appendUtf16Le(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    // Two bytes for each UTF-16 unit, so a surrogate pair takes four bytes. The loop writes the
    // low byte first: U+20AC becomes AC 20.
    out.resize(start + 2 * text.size());
    char *bytes = out.data() + start;
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        *bytes++ = char(unit & 0xFF);
        *bytes++ = char(unit >> 8);
    }
}

} // namespace folioweld::join
