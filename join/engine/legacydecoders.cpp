#include "legacydecoders.h"

#include "legacyindex.h"
#include "utf8writer.h"

#include <optional>
#include <utility>

namespace folioweld::engine {

namespace {

bool inRange(unsigned byte, unsigned low, unsigned high)
{
    return byte >= low && byte <= high;
}

// The input of one decoder: the bytes, where it stands, and the output.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView bytes, qsizetype expectedOutput)
        : m_bytes(reinterpret_cast<const unsigned char *>(bytes.data()))
        , m_size(bytes.size())
        , out(expectedOutput)
    {
    }

    bool atEnd() const { return m_position >= m_size; }
    unsigned next() { return m_bytes[m_position++]; }
    // The last byte read is read again: the standard "prepends" it.
    void unread(qsizetype count = 1) { m_position -= count; }
    // Copies a run of ASCII through at once, where the decoder has no
    // sequence pending and ASCII stands for itself.
    void copyAscii()
    {
        if (m_position < m_size && m_bytes[m_position] >= 0x80) {
            return; // most often, in text of these scripts
        }
        const qsizetype run = asciiRunLength(m_bytes + m_position, m_size - m_position);
        out.appendBytes(reinterpret_cast<const char *>(m_bytes + m_position), run);
        m_position += run;
    }
    // A character from an index, or an error where the index has none.
    void appendIndexed(char32_t codePoint) { out.append(codePoint ? codePoint : s_replacementCharacter); }

private:
    const unsigned char *m_bytes;
    qsizetype m_size;
    qsizetype m_position = 0;

public:
    Utf8Writer out;
};

// After a lead byte whose trail gave no character: an ASCII trail is read
// again as itself; the pair is one error.
void failTrail(ByteReader &reader, unsigned trail)
{
    if (trail < 0x80) {
        reader.unread();
    }
    reader.out.appendError();
}

// The byte after a lead byte; nothing, and one error, at the very end.
std::optional<unsigned> trailAfterLead(ByteReader &reader)
{
    if (reader.atEnd()) {
        reader.out.appendError();
        return std::nullopt;
    }
    return reader.next();
}

// The character a pair stands for, or (for 0) the pair's error.
void appendPair(ByteReader &reader, char32_t codePoint, unsigned trail)
{
    if (codePoint) {
        reader.out.append(codePoint);
    } else {
        failTrail(reader, trail);
    }
}

// The loop that the decoders of lead and trail bytes share: runs of ASCII
// copied through, then step(reader, byte) for each other byte, which reads
// on as far as its sequence goes.
template<typename Step>
QByteArray decodeLeadBytes(QByteArrayView bytes, Step step)
{
    ByteReader reader(bytes, bytes.size() * 3 / 2);
    while (!reader.atEnd()) {
        reader.copyAscii();
        if (!reader.atEnd()) {
            step(reader, reader.next());
        }
    }
    return reader.out.take();
}

// The four Big5 cells that stand for a letter with a combining mark.
struct Big5CombinedCell {
    std::size_t pointer;
    char32_t letter;
    char32_t mark;
};
constexpr Big5CombinedCell s_big5CombinedCells[] = {{1133, 0x00CA, 0x0304}, {1135, 0x00CA, 0x030C}, {1164, 0x00EA, 0x0304}, {1166, 0x00EA, 0x030C}};

bool appendBig5CombinedCell(ByteReader &reader, std::size_t pointer)
{
    for (const Big5CombinedCell &cell : s_big5CombinedCells) {
        if (cell.pointer == pointer) {
            reader.out.append(cell.letter);
            reader.out.append(cell.mark);
            return true;
        }
    }
    return false;
}

char32_t gb18030RangesCodePoint(std::size_t pointer)
{
    if (pointer >= 189000 && pointer <= 1237575) {
        return char32_t(0x10000 + pointer - 189000);
    }
    return gb18030FourByteIndex()[pointer];
}

void readGb18030FourBytes(ByteReader &reader, unsigned first, unsigned second)
{
    const std::optional<unsigned> third = trailAfterLead(reader);
    if (!third) {
        return;
    }
    if (!inRange(*third, 0x81, 0xFE)) {
        reader.unread(2); // the second and third bytes are read again
        reader.out.appendError();
        return;
    }
    const std::optional<unsigned> fourth = trailAfterLead(reader);
    if (!fourth) {
        return;
    }
    if (!inRange(*fourth, 0x30, 0x39)) {
        reader.unread(3);
        reader.out.appendError();
        return;
    }
    const std::size_t pointer = (((first - 0x81) * 10 + second - 0x30) * 126 + *third - 0x81) * 10 + *fourth - 0x30;
    reader.appendIndexed(gb18030RangesCodePoint(pointer));
}

} // namespace

QByteArray decodeGb18030(QByteArrayView bytes)
{
    const LegacyIndex &index = gb18030Index();
    return decodeLeadBytes(bytes, [&](ByteReader &reader, unsigned lead) {
        if (lead == 0x80) {
            reader.out.append(0x20AC);
            return;
        }
        if (lead == 0xFF) {
            reader.out.appendError();
            return;
        }
        const std::optional<unsigned> trail = trailAfterLead(reader);
        if (trail && inRange(*trail, 0x30, 0x39)) {
            readGb18030FourBytes(reader, lead, *trail);
        } else if (trail) {
            const bool inTable = inRange(*trail, 0x40, 0x7E) || inRange(*trail, 0x80, 0xFE);
            appendPair(reader, inTable ? index[(lead - 0x81) * 190 + *trail - (*trail < 0x7F ? 0x40 : 0x41)] : 0, *trail);
        }
    });
}

QByteArray decodeBig5(QByteArrayView bytes)
{
    const LegacyIndex &index = big5Index();
    return decodeLeadBytes(bytes, [&](ByteReader &reader, unsigned lead) {
        if (!inRange(lead, 0x81, 0xFE)) {
            reader.out.appendError();
            return;
        }
        const std::optional<unsigned> trail = trailAfterLead(reader);
        if (!trail) {
            return;
        }
        if (!inRange(*trail, 0x40, 0x7E) && !inRange(*trail, 0xA1, 0xFE)) {
            failTrail(reader, *trail);
            return;
        }
        const std::size_t pointer = (lead - 0x81) * 157 + *trail - (*trail < 0x7F ? 0x40 : 0x62);
        if (!appendBig5CombinedCell(reader, pointer)) {
            appendPair(reader, index[pointer], *trail);
        }
    });
}

QByteArray decodeEucJp(QByteArrayView bytes)
{
    const LegacyIndex &jis0208 = jis0208Index();
    return decodeLeadBytes(bytes, [&](ByteReader &reader, unsigned lead) {
        if (lead != 0x8E && lead != 0x8F && !inRange(lead, 0xA1, 0xFE)) {
            reader.out.appendError();
            return;
        }
        std::optional<unsigned> trail = trailAfterLead(reader);
        if (trail && lead == 0x8E && inRange(*trail, 0xA1, 0xDF)) {
            reader.out.append(0xFF61 - 0xA1 + *trail); // half-width katakana
            return;
        }
        const bool jis0212 = trail && lead == 0x8F && inRange(*trail, 0xA1, 0xFE);
        if (jis0212) {
            lead = *trail;
            trail = trailAfterLead(reader);
        }
        if (trail) {
            const std::size_t pointer = (lead - 0xA1) * 94 + *trail - 0xA1;
            const bool inTable = inRange(lead, 0xA1, 0xFE) && inRange(*trail, 0xA1, 0xFE);
            appendPair(reader, inTable ? (jis0212 ? jis0212Index()[pointer] : jis0208[pointer]) : 0, *trail);
        }
    });
}

namespace {

// ISO-2022-JP's states, and what the escape sequences switch to.
enum class Iso2022JpState {
    Ascii,
    Roman,
    Katakana,
    LeadByte,
    TrailByte,
    EscapeStart,
    Escape
};

class Iso2022JpDecoder
{
public:
    explicit Iso2022JpDecoder(QByteArrayView bytes)
        : m_reader(bytes, bytes.size() * 3 / 2)
    {
    }

    QByteArray run()
    {
        do {
            while (!m_reader.atEnd()) {
                step(m_reader.next());
            }
        } while (readsAgainAtEnd());
        return m_reader.out.take();
    }

private:
    void output(char32_t codePoint)
    {
        m_outputFlag = false;
        m_reader.out.append(codePoint);
    }
    void fail()
    {
        m_outputFlag = false;
        m_reader.out.appendError();
    }

    void step(unsigned byte)
    {
        switch (m_state) {
        case Iso2022JpState::Ascii:
        case Iso2022JpState::Roman:
        case Iso2022JpState::Katakana:
        case Iso2022JpState::LeadByte:
            if (byte == 0x1B) {
                m_state = Iso2022JpState::EscapeStart;
            } else {
                character(byte);
            }
            break;
        case Iso2022JpState::TrailByte:
            trailByte(byte);
            break;
        case Iso2022JpState::EscapeStart:
            escapeStart(byte);
            break;
        case Iso2022JpState::Escape:
            escape(byte);
            break;
        }
    }

    // A byte other than ESC in one of the four states that hold a character set.
    void character(unsigned byte)
    {
        const bool shiftOrEscape = byte == 0x0E || byte == 0x0F;
        switch (m_state) {
        case Iso2022JpState::Ascii:
            byte < 0x80 && !shiftOrEscape ? output(byte) : fail();
            break;
        case Iso2022JpState::Roman:
            if (byte == 0x5C) {
                output(0x00A5);
            } else if (byte == 0x7E) {
                output(0x203E);
            } else {
                byte < 0x80 && !shiftOrEscape ? output(byte) : fail();
            }
            break;
        case Iso2022JpState::Katakana:
            inRange(byte, 0x21, 0x5F) ? output(0xFF61 - 0x21 + byte) : fail();
            break;
        default: // the lead byte of a JIS X 0208 pair
            if (inRange(byte, 0x21, 0x7E)) {
                m_outputFlag = false;
                m_lead = byte;
                m_state = Iso2022JpState::TrailByte;
            } else {
                fail();
            }
            break;
        }
    }

    void trailByte(unsigned byte)
    {
        if (byte == 0x1B) {
            m_state = Iso2022JpState::EscapeStart;
            m_reader.out.appendError();
            return;
        }
        m_state = Iso2022JpState::LeadByte;
        if (inRange(byte, 0x21, 0x7E)) {
            m_reader.appendIndexed(jis0208Index()[(m_lead - 0x21) * 94 + byte - 0x21]);
        } else {
            m_reader.out.appendError();
        }
    }

    void escapeStart(unsigned byte)
    {
        if (byte == 0x24 || byte == 0x28) {
            m_lead = byte;
            m_state = Iso2022JpState::Escape;
            return;
        }
        m_reader.unread();
        m_outputFlag = false;
        m_state = m_outputState;
        m_reader.out.appendError();
    }

    void escape(unsigned byte)
    {
        const unsigned lead = m_lead;
        m_lead = 0;
        std::optional<Iso2022JpState> state;
        if (lead == 0x28 && byte == 0x42) {
            state = Iso2022JpState::Ascii;
        } else if (lead == 0x28 && byte == 0x4A) {
            state = Iso2022JpState::Roman;
        } else if (lead == 0x28 && byte == 0x49) {
            state = Iso2022JpState::Katakana;
        } else if (lead == 0x24 && (byte == 0x40 || byte == 0x42)) {
            state = Iso2022JpState::LeadByte;
        }
        if (state) {
            m_state = m_outputState = *state;
            // Two escape sequences in a row with nothing between them are an error.
            if (std::exchange(m_outputFlag, true)) {
                m_reader.out.appendError();
            }
            return;
        }
        m_reader.unread(2); // the lead and this byte are read again
        m_outputFlag = false;
        m_state = m_outputState;
        m_reader.out.appendError();
    }

    // The input ends inside a pair or an escape sequence: one error. True when
    // the byte after an ESC is to be read again.
    bool readsAgainAtEnd()
    {
        switch (m_state) {
        case Iso2022JpState::TrailByte:
            m_state = Iso2022JpState::LeadByte;
            m_reader.out.appendError();
            break;
        case Iso2022JpState::EscapeStart:
            m_outputFlag = false;
            m_state = m_outputState;
            m_reader.out.appendError();
            break;
        case Iso2022JpState::Escape:
            m_reader.unread(1);
            m_lead = 0;
            m_outputFlag = false;
            m_state = m_outputState;
            m_reader.out.appendError();
            return true;
        default:
            break;
        }
        return false;
    }

    ByteReader m_reader;
    Iso2022JpState m_state = Iso2022JpState::Ascii;
    Iso2022JpState m_outputState = Iso2022JpState::Ascii;
    unsigned m_lead = 0;
    bool m_outputFlag = false;
};

} // namespace

QByteArray decodeIso2022Jp(QByteArrayView bytes)
{
    return Iso2022JpDecoder(bytes).run();
}

QByteArray decodeShiftJis(QByteArrayView bytes)
{
    const LegacyIndex &index = jis0208Index();
    return decodeLeadBytes(bytes, [&](ByteReader &reader, unsigned lead) {
        if (lead == 0x80 || inRange(lead, 0xA1, 0xDF)) {
            reader.out.append(lead == 0x80 ? 0x80 : 0xFF61 - 0xA1 + lead); // half-width katakana
            return;
        }
        if (!inRange(lead, 0x81, 0x9F) && !inRange(lead, 0xE0, 0xFC)) {
            reader.out.appendError();
            return;
        }
        const std::optional<unsigned> trail = trailAfterLead(reader);
        if (!trail) {
            return;
        }
        if (!inRange(*trail, 0x40, 0x7E) && !inRange(*trail, 0x80, 0xFC)) {
            failTrail(reader, *trail);
            return;
        }
        const std::size_t pointer = (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + *trail - (*trail < 0x7F ? 0x40 : 0x41);
        const bool userDefined = pointer >= 8836 && pointer <= 10715; // private use
        appendPair(reader, userDefined ? char32_t(0xE000 - 8836 + pointer) : index[pointer], *trail);
    });
}

QByteArray decodeEucKr(QByteArrayView bytes)
{
    const LegacyIndex &index = eucKrIndex();
    return decodeLeadBytes(bytes, [&](ByteReader &reader, unsigned lead) {
        if (!inRange(lead, 0x81, 0xFE)) {
            reader.out.appendError();
            return;
        }
        if (const std::optional<unsigned> trail = trailAfterLead(reader)) {
            appendPair(reader, inRange(*trail, 0x41, 0xFE) ? index[(lead - 0x81) * 190 + *trail - 0x41] : 0, *trail);
        }
    });
}

} // namespace folioweld::engine
