// Turning the bytes of a page in any encoding a browser reads into UTF-8 (the
// Encoding standard's decoders). The rest of the engine sees only UTF-8.
#pragma once

#include "encoding.h"

#include <QByteArray>
#include <QByteArrayView>

namespace folioweld::engine {

// The bytes decoded as `encoding` (no byte-order mark is looked for: the
// caller has already chosen the encoding). Each error of the input becomes
// one U+FFFD where the standard puts it, and the bytes after it are read
// again as the standard says, so no markup after a bad sequence is lost.
// Valid UTF-8 comes back as the same bytes, without a copy.
QByteArray decode(Encoding encoding, const QByteArray &bytes);

// True when bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(QByteArrayView bytes);

} // namespace folioweld::engine
