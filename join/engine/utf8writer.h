// A growing UTF-8 buffer that the decoders write code points and runs of
// ASCII into, checking its room once per write.
#pragma once

#include <QByteArray>

#include <cstring>

namespace folioweld::engine {

constexpr char32_t s_replacementCharacter = 0xFFFD;

class Utf8Writer
{
public:
    // Room for expectedBytes at first; it grows as needed.
    explicit Utf8Writer(qsizetype expectedBytes)
        : m_buffer(expectedBytes + 16, Qt::Uninitialized)
        , m_data(m_buffer.data())
    {
    }

    void append(char32_t code)
    {
        reserve(4);
        char *out = m_data + m_size;
        if (code < 0x80) {
            out[0] = char(code);
            m_size += 1;
        } else if (code < 0x800) {
            out[0] = char(0xC0 | (code >> 6));
            out[1] = char(0x80 | (code & 0x3F));
            m_size += 2;
        } else if (code < 0x10000) {
            out[0] = char(0xE0 | (code >> 12));
            out[1] = char(0x80 | ((code >> 6) & 0x3F));
            out[2] = char(0x80 | (code & 0x3F));
            m_size += 3;
        } else {
            out[0] = char(0xF0 | (code >> 18));
            out[1] = char(0x80 | ((code >> 12) & 0x3F));
            out[2] = char(0x80 | ((code >> 6) & 0x3F));
            out[3] = char(0x80 | (code & 0x3F));
            m_size += 4;
        }
    }

    void appendError() { append(s_replacementCharacter); }

    // Bytes that are already UTF-8 (a run of ASCII, a checked sequence).
    void appendBytes(const char *bytes, qsizetype length)
    {
        reserve(length);
        std::memcpy(m_data + m_size, bytes, std::size_t(length));
        m_size += length;
    }

    QByteArray take()
    {
        m_buffer.truncate(m_size);
        return std::move(m_buffer);
    }

private:
    void reserve(qsizetype length)
    {
        if (m_size + length > m_buffer.size()) {
            m_buffer.resize(2 * m_buffer.size() + length);
            m_data = m_buffer.data();
        }
    }

    QByteArray m_buffer;
    char *m_data;
    qsizetype m_size = 0;
};

// The number of ASCII bytes at the start of bytes[0, length), found eight at a time.
inline qsizetype asciiRunLength(const unsigned char *bytes, qsizetype length)
{
    qsizetype index = 0;
    while (index + 8 <= length) {
        quint64 word;
        std::memcpy(&word, bytes + index, 8);
        if (word & 0x8080808080808080ULL) {
            break;
        }
        index += 8;
    }
    while (index < length && bytes[index] < 0x80) {
        ++index;
    }
    return index;
}

} // namespace folioweld::engine
