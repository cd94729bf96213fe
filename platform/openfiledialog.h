// The open-file dialog that picks one or several files (CommonDialog1): its
// settings, kept from one showing to the next, and the selection text that it
// leaves in its file name.
#pragma once

#include "app/core/failure.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace folioweld::platform {

inline constexpr int s_selectionBufferSize = 30000; // characters of the selection text
inline constexpr int s_bufferTooSmallError = 20476;
inline constexpr int s_allowMultiSelect = 0x200;

// The selection text of the picked files (full paths, in the dialog's order):
// "" for none; the path itself for one; for several, their folder followed,
// for each file, by character 0 and the file's name. Throws app::Failure
// numbered 20476 when that text is longer than bufferSize characters.
inline QString selectionText(const QStringList &files, int bufferSize = s_selectionBufferSize)
{
    QString text;
    if (files.size() == 1) {
        text = files.first();
    } else if (files.size() > 1) {
        text = QFileInfo(files.first()).path();
        for (const QString &file : files) {
            text += QChar(0) + QFileInfo(file).fileName();
        }
    }
    if (text.size() > bufferSize) {
        throw app::Failure(
            QStringLiteral("The %1 selected files do not fit the dialog's buffer of %2 characters.").arg(files.size()).arg(bufferSize), s_bufferTooSmallError);
    }
    return text;
}

// The Qt name filters of a filter text of pairs "Name|*.a;*.b|" (the form the
// program states its filters in). Each pattern matches letters without regard
// to case, and "*.*" means every file, as users of Windows know it; the name
// shows unchanged when the dialog hides the details in parentheses.
inline QStringList qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (pattern == QLatin1String("*.*")) {
                patterns.append(QStringLiteral("*"));
                continue;
            }
            QString anyCase;
            for (const QChar c : pattern) {
                anyCase += c.isLetter() && c.toLower() != c.toUpper() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper()) : QString(c);
            }
            patterns.append(anyCase);
        }
        result.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' '))));
    }
    return result;
}

class OpenFileDialog
{
public:
    virtual ~OpenFileDialog() = default;

    void setFileName(const QString &fileName) { m_fileName = fileName; }
    void setFlags(int flags) { m_flags = flags; }
    void setDialogTitle(const QString &title) { m_dialogTitle = title; }
    // Pairs of a name and its patterns, each followed by "|".
    void setFilter(const QString &filter) { m_filter = filter; }
    // The selection text of the last ShowOpen (see selectionText), or what was set.
    QString fileName() const { return m_fileName; }
    int flags() const { return m_flags; }
    QString dialogTitle() const { return m_dialogTitle; }
    QString filter() const { return m_filter; }

    // Shows the dialog modally with the settings above (several files may be
    // picked when the flags hold 0x200), keeping the user's filter choice for
    // the run of the program. Afterwards fileName() is the selection text, ""
    // when the user cancelled. Throws app::Failure numbered 20476, with the
    // file name empty, when the selection does not fit the dialog's buffer.
    void ShowOpen()
    {
        const QStringList picked = pickFiles(m_dialogTitle, qtNameFilters(m_filter), m_flags & s_allowMultiSelect);
        m_fileName.clear();
        m_fileName = selectionText(picked);
    }

protected:
    // The picked files as full paths in the dialog's order; none on cancel.
    virtual QStringList pickFiles(const QString &title, const QStringList &nameFilters, bool multiSelect) = 0;

private:
    QString m_fileName;
    int m_flags = 0;
    QString m_dialogTitle;
    QString m_filter;
};

} // namespace folioweld::platform
