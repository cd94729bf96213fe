#include "legacyindex.h"

#include <iconv.h>

#include <cwchar>
#include <map>
#include <mutex>
#include <string>

namespace folioweld::engine {

namespace {

// Where iconv's tables and the browsers' differ: the browsers' character for
// a pointer (the byte minus 0x80 for a single-byte encoding).
struct Difference {
    std::size_t pointer;
    char32_t codePoint;
};

constexpr Difference s_koi8UDifferences[] = {{0xAE - 0x80, 0x045E}, {0xBE - 0x80, 0x040E}};
constexpr Difference s_macintoshDifferences[] = {{0xC6 - 0x80, 0x2206}, {0xF0 - 0x80, 0xF8FF}};
constexpr Difference s_windows1255Differences[] = {{0xCA - 0x80, 0x05BA}};
constexpr Difference s_xMacCyrillicDifferences[] = {{0xFF - 0x80, 0x20AC}};
// 0xA3 0xA0 stays the ideographic space that deployed pages use; six cells of
// row 0xFE keep their private-use characters, as Chromium reads them.
constexpr Difference s_gb18030Differences[] = {
    {(0xA3 - 0x81) * 190 + 0xA0 - 0x41, 0x3000},
    {(0xFE - 0x81) * 190 + 0x51 - 0x40, 0xE816},
    {(0xFE - 0x81) * 190 + 0x52 - 0x40, 0xE817},
    {(0xFE - 0x81) * 190 + 0x53 - 0x40, 0xE818},
    {(0xFE - 0x81) * 190 + 0x6C - 0x40, 0xE831},
    {(0xFE - 0x81) * 190 + 0x76 - 0x40, 0xE83B},
    {(0xFE - 0x81) * 190 + 0x91 - 0x41, 0xE855},
};

// Big5 as browsers read it, with the Hong Kong supplement's later additions
// and the punctuation that Windows code page 950 gives: the cells where glibc's
// BIG5-HKSCS has no character or another one.
// clang-format off
constexpr Difference s_big5Differences[] = {
    {2082, 0x7BB8}, {2088, 0x7C06}, {2103, 0x7CCE}, {2114, 0x7DD2}, {2123, 0x7E1D}, {2148, 0x8005}, {2151, 0x8028}, {2221, 0x83C1},
    {2239, 0x84A8}, {2244, 0x840F}, {2303, 0x89A6}, {2304, 0x89A9}, {2354, 0x8D77}, {2400, 0x90FD}, {2413, 0x92B9}, {2477, 0x975C},
    {2498, 0x97FF}, {2605, 0x9F16}, {2673, 0x8503}, {2746, 0x5159}, {2747, 0x515B}, {2748, 0x515D}, {2749, 0x515E}, {2771, 0x936E},
    {2780, 0x7479}, {2990, 0x6D67}, {3087, 0x799B}, {3259, 0x9097}, {3301, 0x975D}, {3436, 0x701E}, {3451, 0x5B28}, {4136, 0x7201},
    {4138, 0x77D7}, {4141, 0x7E87}, {4182, 0x99D6}, {4206, 0x91D4}, {4220, 0x60DE}, {4230, 0x6FB6}, {4241, 0x8F36}, {4258, 0x4FBB},
    {4273, 0x71DF}, {4279, 0x9104}, {4282, 0x9DF0}, {4294, 0x83CF}, {4329, 0x5C10}, {4330, 0x79E3}, {4349, 0x5A67}, {4419, 0x8F0B},
    {4422, 0x7B51}, {4494, 0x62D0}, {4624, 0x6062}, {4694, 0x75F9}, {4708, 0x6C4A}, {4742, 0x9B2E}, {4748, 0x9F17}, {4815, 0x50ED},
    {4828, 0x5F0C}, {4902, 0x880F}, {4922, 0x62CE}, {4982, 0x7468}, {4992, 0x7162}, {4997, 0x7250}, {5029, 0x2027}, {5038, 0xFE51},
    {5050, 0x2574}, {5120, 0x00AF}, {5121, 0xFFE3}, {5123, 0x02CD}, {5153, 0xFF5E}, {5168, 0x2295}, {5169, 0x2299}, {5180, 0xFF0F},
    {5181, 0xFF3C}, {5182, 0x2215}, {5183, 0xFE68}, {5185, 0xFFE5}, {5187, 0xFFE0}, {5188, 0xFFE1}, {5287, 0x5341}, {5289, 0x5345},
    {5432, 0x2400}, {5433, 0x2401}, {5434, 0x2402}, {5435, 0x2403}, {5436, 0x2404}, {5437, 0x2405}, {5438, 0x2406}, {5439, 0x2407},
    {5440, 0x2408}, {5441, 0x2409}, {5442, 0x240A}, {5443, 0x240B}, {5444, 0x240C}, {5445, 0x240D}, {5446, 0x240E}, {5447, 0x240F},
    {5448, 0x2410}, {5449, 0x2411}, {5450, 0x2412}, {5451, 0x2413}, {5452, 0x2414}, {5453, 0x2415}, {5454, 0x2416}, {5455, 0x2417},
    {5456, 0x2418}, {5457, 0x2419}, {5458, 0x241A}, {5459, 0x241B}, {5460, 0x241C}, {5461, 0x241D}, {5462, 0x241E}, {5463, 0x241F},
    {5464, 0x2421}, {5465, 0x20AC}, {10942, 0x5EF4}, {10946, 0x65E0}, {10948, 0x7676}, {10950, 0x96B6}, {10957, 0x3003}, {10958, 0x4EDD},
    {19028, 0x5029}, {19035, 0x507D}, {19088, 0x5305}, {19096, 0x5344}, {19112, 0x537F}, {19162, 0x5605}, {19240, 0x5A77}, {19299, 0x5E75},
    {19305, 0x5ED0}, {19326, 0x5F58}, {19355, 0x60A4}, {19398, 0x6490}, {19439, 0x6674}, {19454, 0x675E}, {19553, 0x6C9C}, {19554, 0x6E1D},
    {19557, 0x6E2F}, {19611, 0x716E}, {19643, 0x732A}, {19672, 0x745C}, {19697, 0x74E9}, {19748, 0x7809},
};
// clang-format on

// 0x81 0x35 0xF4 0x37 reads as a private-use character.
constexpr Difference s_gb18030FourByteDifferences[] = {{7457, 0xE7C7}};
// Where iconv reads nothing, browsers read consecutive characters: eight CJK
// ideographs from 0x82 0x35 0x90 0x37, ten vertical punctuation marks from
// 0x84 0x31 0x82 0x36.
struct DifferenceRun {
    std::size_t pointer;
    char32_t codePoint;
    std::size_t length;
};
constexpr DifferenceRun s_gb18030FourByteRuns[] = {{19057, 0x9FB4, 8}, {39076, 0xFE10, 10}};

// One iconv conversion from `charset` to UTF-32 in the machine's order.
class IconvReader
{
public:
    explicit IconvReader(const char *charset)
        : m_converter(iconv_open("WCHAR_T", charset))
    {
    }
    ~IconvReader()
    {
        if (m_converter != iconv_t(-1)) {
            iconv_close(m_converter);
        }
    }
    IconvReader(const IconvReader &) = delete;
    IconvReader &operator=(const IconvReader &) = delete;

    // The one character that bytes stand for, or 0 when they stand for none,
    // for an incomplete or invalid sequence, or for more than one character.
    char32_t character(std::string bytes)
    {
        if (m_converter == iconv_t(-1)) {
            return 0;
        }
        wchar_t out[4];
        char *in = bytes.data();
        std::size_t inLeft = bytes.size();
        char *outPointer = reinterpret_cast<char *>(out);
        std::size_t outLeft = sizeof(out);
        const bool converted = iconv(m_converter, &in, &inLeft, &outPointer, &outLeft) != std::size_t(-1) && inLeft == 0;
        // Flush: some converters hold a base letter back, waiting for a combining mark.
        const bool flushed = iconv(m_converter, nullptr, nullptr, &outPointer, &outLeft) != std::size_t(-1);
        const std::size_t count = (sizeof(out) - outLeft) / sizeof(wchar_t);
        return converted && flushed && count == 1 ? char32_t(out[0]) : 0;
    }

private:
    iconv_t m_converter;
};

template<std::size_t Count>
void mend(LegacyIndex &index, const Difference (&differences)[Count])
{
    for (const Difference &difference : differences) {
        index.set(difference.pointer, difference.codePoint);
    }
}

const char *iconvName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Ibm866:
        return "IBM866";
    case Encoding::Iso8859_2:
        return "ISO-8859-2";
    case Encoding::Iso8859_3:
        return "ISO-8859-3";
    case Encoding::Iso8859_4:
        return "ISO-8859-4";
    case Encoding::Iso8859_5:
        return "ISO-8859-5";
    case Encoding::Iso8859_6:
        return "ISO-8859-6";
    case Encoding::Iso8859_7:
        return "ISO-8859-7";
    case Encoding::Iso8859_8:
    case Encoding::Iso8859_8I:
        return "ISO-8859-8";
    case Encoding::Iso8859_10:
        return "ISO-8859-10";
    case Encoding::Iso8859_13:
        return "ISO-8859-13";
    case Encoding::Iso8859_14:
        return "ISO-8859-14";
    case Encoding::Iso8859_15:
        return "ISO-8859-15";
    case Encoding::Iso8859_16:
        return "ISO-8859-16";
    case Encoding::Koi8R:
        return "KOI8-R";
    case Encoding::Koi8U:
        return "KOI8-U";
    case Encoding::Macintosh:
        return "MACINTOSH";
    case Encoding::Windows874:
        return "CP874";
    case Encoding::Windows1250:
        return "CP1250";
    case Encoding::Windows1251:
        return "CP1251";
    case Encoding::Windows1252:
        return "CP1252";
    case Encoding::Windows1253:
        return "CP1253";
    case Encoding::Windows1254:
        return "CP1254";
    case Encoding::Windows1255:
        return "CP1255";
    case Encoding::Windows1256:
        return "CP1256";
    case Encoding::Windows1257:
        return "CP1257";
    case Encoding::Windows1258:
        return "CP1258";
    case Encoding::XMacCyrillic:
        return "MAC-CYRILLIC";
    default:
        return "";
    }
}

bool isWindowsCodePage(Encoding encoding)
{
    return encoding == Encoding::Windows874 || (encoding >= Encoding::Windows1250 && encoding <= Encoding::Windows1258);
}

LegacyIndex readSingleByteIndex(Encoding encoding)
{
    LegacyIndex index(128);
    IconvReader reader(iconvName(encoding));
    for (std::size_t pointer = 0; pointer < 128; ++pointer) {
        index.set(pointer, reader.character(std::string(1, char(0x80 + pointer))));
        // Browsers give the Windows code pages a C1 control for each byte
        // from 80 to 9F that has no character of its own.
        if (index[pointer] == 0 && pointer < 0x20 && isWindowsCodePage(encoding)) {
            index.set(pointer, char32_t(0x80 + pointer));
        }
    }
    switch (encoding) {
    case Encoding::Koi8U:
        mend(index, s_koi8UDifferences);
        break;
    case Encoding::Macintosh:
        mend(index, s_macintoshDifferences);
        break;
    case Encoding::Windows1255:
        mend(index, s_windows1255Differences);
        break;
    case Encoding::XMacCyrillic:
        mend(index, s_xMacCyrillicDifferences);
        break;
    default:
        break;
    }
    return index;
}

// An index of two-byte sequences: every lead byte from 0x81 with each trail
// byte of `trails` in turn, so that pointer = lead row * trails + trail column.
LegacyIndex readDoubleByteIndex(const char *charset, std::size_t size, std::string_view prefix, unsigned char firstLead, std::string_view trailRanges)
{
    std::string trails;
    for (std::size_t range = 0; range + 1 < trailRanges.size(); range += 2) {
        for (int trail = static_cast<unsigned char>(trailRanges[range]); trail <= static_cast<unsigned char>(trailRanges[range + 1]); ++trail) {
            trails.push_back(char(trail));
        }
    }
    LegacyIndex index(size);
    IconvReader reader(charset);
    for (std::size_t pointer = 0; pointer < size; ++pointer) {
        const std::size_t row = pointer / trails.size();
        const unsigned lead = firstLead + row;
        std::string bytes(prefix);
        bytes.push_back(char(lead));
        bytes.push_back(trails[pointer % trails.size()]);
        index.set(pointer, reader.character(bytes));
    }
    return index;
}

// Shift_JIS lead bytes skip 0xA0 to 0xDF, which are single-byte katakana.
LegacyIndex readJis0208Index()
{
    const std::string trails = [] {
        std::string bytes;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail != 0x7F) {
                bytes.push_back(char(trail));
            }
        }
        return bytes;
    }();
    LegacyIndex index(s_jis0208Size);
    IconvReader reader("CP932");
    for (std::size_t pointer = 0; pointer < s_jis0208Size; ++pointer) {
        const std::size_t row = pointer / 188;
        const unsigned lead = row < 0x1F ? 0x81 + row : 0xC1 + row;
        // The user-defined area maps to private use in the decoder itself.
        if (pointer >= 8836 && pointer <= 10715) {
            continue;
        }
        index.set(pointer, reader.character(std::string{char(lead), trails[pointer % 188]}));
    }
    return index;
}

LegacyIndex readGb18030FourByteIndex()
{
    LegacyIndex index(s_gb18030FourByteSize);
    IconvReader reader("GB18030");
    for (std::size_t pointer = 0; pointer < s_gb18030FourByteSize; ++pointer) {
        const std::string bytes{char(0x81 + pointer / 12600), char(0x30 + pointer / 1260 % 10), char(0x81 + pointer / 10 % 126), char(0x30 + pointer % 10)};
        index.set(pointer, reader.character(bytes));
    }
    mend(index, s_gb18030FourByteDifferences);
    for (const DifferenceRun &run : s_gb18030FourByteRuns) {
        for (std::size_t offset = 0; offset < run.length; ++offset) {
            index.set(run.pointer + offset, run.codePoint + char32_t(offset));
        }
    }
    return index;
}

} // namespace

const LegacyIndex &singleByteIndex(Encoding encoding)
{
    // Each table is read when a page first needs it; pages load on several threads.
    static std::mutex mutex;
    static std::map<Encoding, LegacyIndex> indexes;
    const std::lock_guard lock(mutex);
    auto found = indexes.find(encoding);
    if (found == indexes.end()) {
        found = indexes.emplace(encoding, readSingleByteIndex(encoding)).first;
    }
    return found->second;
}

const LegacyIndex &jis0208Index()
{
    static const LegacyIndex index = readJis0208Index();
    return index;
}

const LegacyIndex &jis0212Index()
{
    static const LegacyIndex index = readDoubleByteIndex("EUC-JP", s_jis0212Size, "\x8F", 0xA1, "\xA1\xFE");
    return index;
}

const LegacyIndex &eucKrIndex()
{
    static const LegacyIndex index = readDoubleByteIndex("CP949", s_eucKrSize, "", 0x81, "\x41\xFE");
    return index;
}

const LegacyIndex &big5Index()
{
    static const LegacyIndex index = [] {
        LegacyIndex read = readDoubleByteIndex("BIG5-HKSCS", s_big5Size, "", 0x81, "\x40\x7E\xA1\xFE");
        mend(read, s_big5Differences);
        return read;
    }();
    return index;
}

const LegacyIndex &gb18030Index()
{
    static const LegacyIndex index = [] {
        LegacyIndex read = readDoubleByteIndex("GB18030", s_gb18030Size, "", 0x81, "\x40\x7E\x80\xFE");
        mend(read, s_gb18030Differences);
        return read;
    }();
    return index;
}

const LegacyIndex &gb18030FourByteIndex()
{
    static const LegacyIndex index = readGb18030FourByteIndex();
    return index;
}

} // namespace folioweld::engine
