// File names as text. Linux names are bytes; Folioweld handles them as UTF-8
// text, and says so, naming the bytes, where a name is not UTF-8.
#pragma once

#include <QByteArray>
#include <QString>

namespace folioweld::app {

// A name as the file system or the command line hands it over. Bytes that are
// not UTF-8 become the lone surrogates U+DC80 to U+DCFF, one for each byte, so
// that the text still tells that it cannot be named again (isNameable() is
// false) and shownName() can write those bytes.
QString decodedName(const QByteArray &bytes);

// True when name can be handed to the file system: it holds neither a NUL nor
// a byte that is not UTF-8.
bool isNameable(const QString &name);

// name as a message shows it: each byte that is not UTF-8 and each control
// character of ASCII written as \xHH, each of the C1 controls as \u00HH, so
// that nothing of it is hidden and no message ends inside it.
QString shownName(const QString &name);

} // namespace folioweld::app
