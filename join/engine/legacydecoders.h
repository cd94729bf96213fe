// The decoders of the legacy multi-byte encodings of Chinese, Japanese and
// Korean, each a loop over the bytes that follows the Encoding standard's
// steps for its encoding: where a sequence is bad, one U+FFFD, and an ASCII
// byte that could not complete it is read again as itself.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace folioweld::engine {

QByteArray decodeGb18030(QByteArrayView bytes); // GBK decodes as gb18030
QByteArray decodeBig5(QByteArrayView bytes);
QByteArray decodeEucJp(QByteArrayView bytes);
QByteArray decodeIso2022Jp(QByteArrayView bytes);
QByteArray decodeShiftJis(QByteArrayView bytes);
QByteArray decodeEucKr(QByteArrayView bytes);

} // namespace folioweld::engine
