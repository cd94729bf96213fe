// Text file storage of the join: writing the result as ANSI (Windows-1252) or
// Unicode (UTF-16LE) text, and choosing between the two.
#pragma once

#include "replacingfile.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

namespace folioweld::app {
class ErrorBox;
}

namespace folioweld::join {

class JoinedFile;

inline constexpr auto s_saveStringLocation = "in Weldpage2021/08/31.RFTSFSO.SaveStringToFileFSO ";

// The storage module: its SaveAsUnicode flag and the trapped save.
class TextStorage
{
public:
    explicit TextStorage(app::ErrorBox &errorBox);

    // The form of the next save: true writes UTF-16LE with the byte-order mark
    // FF FE, false writes Windows-1252 without one. False at start; the caller
    // sets it before each save.
    bool SaveAsUnicode() const { return m_saveAsUnicode; }
    void setSaveAsUnicode(bool unicode) { m_saveAsUnicode = unicode; }

    // Writes text to path in the form SaveAsUnicode chooses, with nothing added
    // before or after it, replacing the whole file. The bytes go to a new
    // temporary file in the same folder, which is renamed over path only once
    // complete and removed on any failure, so path holds either its old
    // content or the whole new text, and a link at path is replaced, never
    // written through. Failures are shown in the error box, never thrown: an
    // open that fails (folder not writable, read-only file) shows the boxes of
    // lines 104, 112 and 120, a write that fails those of 112 and 120, both
    // with the cause. True when path now holds the text. In the ANSI form a
    // character that Windows-1252 cannot represent is written as "?"
    // (NeedsUnicode avoids that).
    bool SaveStringToFileFSO(const QString &text, const QString &path);

    // Renames the result that file has written as the join went (see
    // joinedfile.h) over path, with the same boxes as SaveStringToFileFSO for
    // the same failures, shown now: the open at the join's start that failed
    // (104, 112, 120), a write on the way that failed (112, 120). True when
    // path now holds the result. Its form was chosen as it was written.
    bool SaveJoinedFileFSO(JoinedFile &file, const QString &path);

    // A seam for tests: runs as each save is about to rename its new file over path.
    void setBeforeRename(ReplacingFile::BeforeRename beforeRename) { m_beforeRename = std::move(beforeRename); }

private:
    // The one trapped save: make the stream, open it, write it, rename it.
    bool save(const QString &path, const std::function<ReplacingFile &()> &make, const std::function<bool(ReplacingFile &)> &open,
        const std::function<bool(ReplacingFile &)> &write);

    app::ErrorBox &m_errorBox;
    ReplacingFile::BeforeRename m_beforeRename;
    bool m_saveAsUnicode = false;
};

// True when text must be written as Unicode: it holds a control character
// other than backspace, tab, line feed and carriage return, a character whose
// Windows-1252 code lies between 127 and 159, or a character that
// Windows-1252 cannot represent at all. The empty text gives false.
bool NeedsUnicode(QStringView text);

// The Windows-1252 code that an ANSI save writes for character, or -1 when
// the character needs Unicode (see NeedsUnicode).
int ansiCode(char16_t character);

// text in the form a save writes it, without the byte-order mark: UTF-16LE,
// or Windows-1252 with "?" for a character it cannot represent.
QByteArray encodedText(QStringView text, bool unicode);
// Appends text to out as UTF-16LE, without the byte-order mark.
void appendUtf16Le(QByteArray &out, QStringView text);

} // namespace folioweld::join
