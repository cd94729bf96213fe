#include "names.h"

#include <algorithm>
#include <array>

namespace folioweld::engine {

namespace {

constexpr std::array<std::string_view, static_cast<std::size_t>(Tag::KnownCount)> s_knownNames = {
#define FOLIOWELD_ENGINE_TAG_TEXT(id, text) text,
    FOLIOWELD_ENGINE_TAGS(FOLIOWELD_ENGINE_TAG_TEXT)
#undef FOLIOWELD_ENGINE_TAG_TEXT
};

static_assert(std::is_sorted(s_knownNames.begin(), s_knownNames.end()), "the known names must stay sorted for the binary search");

} // namespace

Tag knownTag(std::string_view name)
{
    const auto found = std::lower_bound(s_knownNames.begin(), s_knownNames.end(), name);
    if (found == s_knownNames.end() || *found != name) {
        return Tag::KnownCount;
    }
    return static_cast<Tag>(found - s_knownNames.begin());
}

std::string_view knownTagName(Tag tag)
{
    return s_knownNames[static_cast<std::size_t>(tag)];
}

} // namespace folioweld::engine
