/*
 * Turns file-name bytes into text, and text into a printable form. decodedName maps each byte that
 * is not UTF-8 to one lone surrogate. isNameable refuses text that holds any lone surrogate or a
 * NUL. shownName writes those surrogates back out as \xHH.
 */
#include "filenames.h"

#include <QByteArrayView>

#include <algorithm>

namespace folioweld::app {
namespace {

constexpr char16_t s_escapedByteBase = 0xDC00; // + a byte from 0x80 to 0xFF

// The length of the UTF-8 sequence that lead opens, if it is a valid one.
qsizetype sequenceLength(unsigned char lead)
{
    // A continuation byte in the lead position also gets 2, so its slice fails the check below and
    // is escaped on its own.
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

bool isEscapedByte(QChar c)
{
    return c.unicode() >= s_escapedByteBase + 0x80 && c.unicode() <= s_escapedByteBase + 0xFF;
}

QString hexEscape(unsigned code)
{
    // Always at least two uppercase hex digits: 0x9 gives \x09.
    return QStringLiteral("\\x") + QString::number(code, 16).toUpper().rightJustified(2, u'0');
}

} // namespace

QString decodedName(const QByteArray &bytes)
{
    if (bytes.isValidUtf8()) {
        return QString::fromUtf8(bytes);
    }
    QString name;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // Clipped at the end of the bytes, so a truncated sequence is tested as it stands and
        // fails.
        const qsizetype length = std::min(sequenceLength(lead), bytes.size() - i);
        const QByteArrayView sequence = QByteArrayView(bytes).sliced(i, length);
        if (sequence.isValidUtf8()) {
            name += QString::fromUtf8(sequence);
            i += length;
        } else {
            // Escapes one byte at a time: "a\xFFb" becomes a, U+DCFF, b, since 0xFF never
            // validates on its own.
            name += QChar(char16_t(s_escapedByteBase + lead));
            ++i;
        }
    }
    return name;
}

bool isNameable(const QString &name)
{
    return !name.contains(QChar(0)) && name.isValidUtf16();
}

QString shownName(const QString &name)
{
    QString shown;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // A valid surrogate pair passes through whole.
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            shown += c;
            shown += name[++i];
        } else if (isEscapedByte(c)) {
            shown += hexEscape(c.unicode() - s_escapedByteBase);
        } else if (c.isSurrogate()) {
            // Any other lone surrogate cannot be shown, so U+FFFD replaces it.
            shown += QChar::ReplacementCharacter;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            shown += hexEscape(c.unicode());
        } else if (c.unicode() >= 0x80 && c.unicode() <= 0x9F) { // apart from the bytes above
            shown += QStringLiteral("\\u00") + QString::number(c.unicode(), 16).toUpper();
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace folioweld::app
