#include "names.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace folioweld::engine {

namespace {

constexpr std::array<std::string_view, static_cast<std::size_t>(Tag::KnownCount)> s_knownNames = {
#define FOLIOWELD_ENGINE_TAG_TEXT(id, text) text,
    FOLIOWELD_ENGINE_TAGS(FOLIOWELD_ENGINE_TAG_TEXT)
#undef FOLIOWELD_ENGINE_TAG_TEXT
};

static_assert(std::is_sorted(s_knownNames.begin(), s_knownNames.end()), "the known names must stay sorted for the binary search");

} // namespace

namespace {

// For each first byte, the range of the table's names that start with it.
struct FirstByteRanges {
    std::array<std::uint8_t, 257> begin{};
    constexpr FirstByteRanges()
    {
        std::size_t index = 0;
        for (std::size_t byte = 0; byte < 256; ++byte) {
            begin[byte] = static_cast<std::uint8_t>(index);
            while (index < s_knownNames.size() && static_cast<unsigned char>(s_knownNames[index][0]) == byte) {
                ++index;
            }
        }
        begin[256] = static_cast<std::uint8_t>(index);
    }
};
constexpr FirstByteRanges s_ranges;

} // namespace

Tag knownTag(std::string_view name)
{
    if (name.empty()) {
        return Tag::KnownCount;
    }
    const auto first = static_cast<unsigned char>(name[0]);
    for (std::size_t index = s_ranges.begin[first]; index < s_ranges.begin[first + 1]; ++index) {
        if (s_knownNames[index] == name) {
            return static_cast<Tag>(index);
        }
    }
    return Tag::KnownCount;
}

std::string_view knownTagName(Tag tag)
{
    return s_knownNames[static_cast<std::size_t>(tag)];
}

} // namespace folioweld::engine
