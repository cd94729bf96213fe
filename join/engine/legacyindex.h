// The tables from byte sequences to characters that the legacy decoders look
// up (the Encoding standard's indexes): read once, at first use, from glibc's
// iconv under its own names, then mended where iconv and browsers differ.
#pragma once

#include "encoding.h"

#include <vector>

namespace folioweld::engine {

// An index: pointer -> code point, 0 where the index has none.
class LegacyIndex
{
public:
    explicit LegacyIndex(std::size_t size)
        : m_codePoints(size, 0)
    {
    }
    char32_t operator[](std::size_t pointer) const { return pointer < m_codePoints.size() ? m_codePoints[pointer] : 0; }
    void set(std::size_t pointer, char32_t codePoint) { m_codePoints[pointer] = codePoint; }
    std::size_t size() const { return m_codePoints.size(); }

private:
    std::vector<char32_t> m_codePoints;
};

// The characters of bytes 0x80 to 0xFF of a single-byte encoding (pointer =
// byte - 0x80); 0 for a byte that has none.
const LegacyIndex &singleByteIndex(Encoding encoding);

const LegacyIndex &jis0208Index(); // Shift_JIS, EUC-JP, ISO-2022-JP
const LegacyIndex &jis0212Index(); // EUC-JP's three-byte sequences
const LegacyIndex &eucKrIndex(); // EUC-KR
const LegacyIndex &big5Index(); // Big5
const LegacyIndex &gb18030Index(); // GBK and gb18030, two bytes
const LegacyIndex &gb18030FourByteIndex(); // gb18030's four-byte pointers below 39420

// The pointers of each index, as the decoders compute them.
constexpr std::size_t s_jis0208Size = 60 * 188;
constexpr std::size_t s_jis0212Size = 94 * 94;
constexpr std::size_t s_eucKrSize = 126 * 190;
constexpr std::size_t s_big5Size = 126 * 157;
constexpr std::size_t s_gb18030Size = 126 * 190;
constexpr std::size_t s_gb18030FourByteSize = 39420;

} // namespace folioweld::engine
