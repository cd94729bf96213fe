/*
 * Turns page bytes in a chosen encoding into UTF-8. decode() picks a decoder by encoding, and
 * every decoder writes through a Utf8Writer, which adds one U+FFFD per error and goes on reading.
 * UTF-8 input is first checked by isValidUtf8() and returned unchanged when valid. Otherwise it is
 * walked sequence by sequence with utf8SequenceLength(), the same check the validator uses.
 * UTF-16, x-user-defined, replacement and the single-byte encodings are decoded here, and the
 * multi-byte legacy encodings go to their own decoders.
 */
#include "decoder.h"

#include "legacydecoders.h"
#include "legacyindex.h"
#include "utf8writer.h"

namespace folioweld::engine {

namespace {

// The length of the well-formed UTF-8 sequence at bytes[0], or 0 when the
// bytes there start an ill-formed one; *consumed tells how many bytes that
// ill-formed start covers (its maximal subpart), each of which is one error.
int utf8SequenceLength(const unsigned char *bytes, qsizetype available, int *consumed)
{
    const unsigned char lead = bytes[0];
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 must be followed by A0..BF, so overlong three-byte forms fail. ED stops at 9F, so
        // surrogates fail. For E0 80 80, *consumed is 1: the E0 is one error, then each 80 is read
        // again and is one error, giving three U+FFFD.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 must be followed by 90..BF, so overlong forms fail. F4 stops at 8F, so nothing beyond
        // U+10FFFF passes.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        *consumed = 1;
        return 0;
    }
    for (int index = 1; index < length; ++index) {
        // Only the second byte has the narrowed range. Running out of input counts as a bad byte:
        // E2 82 at the very end gives *consumed 2, which is one error.
        const bool inRange = index < available && bytes[index] >= (index == 1 ? low : 0x80) && bytes[index] <= (index == 1 ? high : 0xBF);
        if (!inRange) {
            *consumed = index;
            return 0;
        }
    }
    return length;
}

QByteArray decodeUtf8(const QByteArray &bytes)
{
    // Most pages are valid UTF-8, so the slow path below is skipped for them.
    if (isValidUtf8(bytes)) {
        return bytes;
    }
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    Utf8Writer out(bytes.size());
    qsizetype index = 0;
    while (index < bytes.size()) {
        int consumed = 0;
        const int sequence = utf8SequenceLength(data + index, bytes.size() - index, &consumed);
        if (sequence == 0) {
            out.appendError();
            // Only the maximal subpart is skipped, so the byte that broke the sequence starts the
            // next read and may begin valid markup.
            index += consumed;
        } else {
            out.appendBytes(bytes.constData() + index, sequence);
            index += sequence;
        }
    }
    return out.take();
}

QByteArray decodeUtf16(QByteArrayView bytes, bool littleEndian)
{
    Utf8Writer out(bytes.size() * 3 / 2);
    const auto unitAt = [&](qsizetype index) -> char16_t {
        const auto first = static_cast<unsigned char>(bytes[index]);
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        // Two bytes form one code unit, with the byte order chosen by the caller.
        return littleEndian ? char16_t(first | (second << 8)) : char16_t((first << 8) | second);
    };
    const auto isLead = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    const auto isTrail = [](char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    qsizetype index = 0;
    // Needs two whole bytes. A single byte left over is handled after the loop.
    while (index + 1 < bytes.size()) {
        const char16_t unit = unitAt(index);
        index += 2;
        if (isLead(unit)) {
            if (index + 1 >= bytes.size()) {
                index = bytes.size(); // a lead surrogate with an odd byte after it is one error
                out.appendError();
                break;
            }
            const char16_t next = unitAt(index);
            if (isTrail(next)) {
                index += 2;
                // Joins the pair into one code point. D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = U+1F600.
                out.append(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (next - 0xDC00));
            } else {
                out.appendError(); // the next unit is read again on its own
            }
        } else if (isTrail(unit)) {
            // A trail unit with no lead before it is one error.
            out.appendError();
        } else {
            out.append(unit);
        }
    }
    if (index < bytes.size()) {
        out.appendError(); // an odd last byte
    }
    return out.take();
}

QByteArray decodeSingleByte(QByteArrayView bytes, const LegacyIndex &index)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    Utf8Writer out(bytes.size() * 2);
    qsizetype position = 0;
    while (position < bytes.size()) {
        // The ASCII run is copied in one piece. The byte that ends it is looked up in the index,
        // which is addressed by the byte minus 0x80.
        const qsizetype run = asciiRunLength(data + position, bytes.size() - position);
        out.appendBytes(bytes.data() + position, run);
        position += run;
        if (position < bytes.size()) {
            const char32_t character = index[data[position] - 0x80];
            // A zero entry is a byte the encoding leaves unmapped.
            out.append(character ? character : s_replacementCharacter);
            ++position;
        }
    }
    return out.take();
}

QByteArray decodeXUserDefined(QByteArrayView bytes)
{
    Utf8Writer out(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        // Bytes 0x80..0xFF map to U+F780..U+F7FF, one character per byte.
        out.append(value < 0x80 ? char32_t(value) : char32_t(0xF780 + value - 0x80));
    }
    return out.take();
}

// The whole input, whatever it holds, is one error.
QByteArray decodeReplacement(QByteArrayView bytes)
{
    return bytes.isEmpty() ? QByteArray() : QByteArray("\xEF\xBF\xBD");
}

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype length = bytes.size();
    qsizetype index = 0;
    while (index < length) {
        // ASCII runs are skipped without a per-byte sequence check.
        index += asciiRunLength(data + index, length - index);
        if (index == length) {
            break;
        }
        int consumed = 0;
        const int sequence = utf8SequenceLength(data + index, length - index, &consumed);
        if (sequence == 0) {
            return false;
        }
        index += sequence;
    }
    return true;
}

QByteArray decode(Encoding encoding, const QByteArray &bytes)
{
    switch (encoding) {
    case Encoding::Utf8:
        return decodeUtf8(bytes);
    case Encoding::Utf16Le:
        return decodeUtf16(bytes, true);
    case Encoding::Utf16Be:
        return decodeUtf16(bytes, false);
    case Encoding::XUserDefined:
        return decodeXUserDefined(bytes);
    case Encoding::Replacement:
        return decodeReplacement(bytes);
    // GBK is decoded with the gb18030 decoder.
    case Encoding::Gbk:
    case Encoding::Gb18030:
        return decodeGb18030(bytes);
    case Encoding::Big5:
        return decodeBig5(bytes);
    case Encoding::EucJp:
        return decodeEucJp(bytes);
    case Encoding::Iso2022Jp:
        return decodeIso2022Jp(bytes);
    case Encoding::ShiftJis:
        return decodeShiftJis(bytes);
    case Encoding::EucKr:
        return decodeEucKr(bytes);
    // Every remaining encoding is single-byte, decoded through its table from singleByteIndex().
    default:
        return decodeSingleByte(bytes, singleByteIndex(encoding));
    }
}

} // namespace folioweld::engine
