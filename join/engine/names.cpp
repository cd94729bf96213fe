/*
 * Expands the name table into an array of texts and indexes it by hash in a constexpr
 * open-addressing table of one-byte slots. knownTag probes from the name's slot, one slot at a
 * time, until sameName confirms a name or an empty slot ends the search. knownTagName indexes the
 * array by tag.
 */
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

static_assert(std::is_sorted(s_knownNames.begin(), s_knownNames.end()), "the known names stay sorted: a new one goes in its place");

// The known names by their hash: open addressing, each slot 0 (empty) or the
// name's index + 1, at most a quarter full so that a search ends in a probe or two.
struct KnownNameSlots {
    static constexpr std::size_t s_size = 512;
    // Staying a quarter full leaves empty slots for every probe to stop at. With fewer than 255
    // names, index + 1 fits in a byte and never reads as 0.
    static_assert(static_cast<std::size_t>(Tag::KnownCount) * 4 <= s_size && static_cast<std::size_t>(Tag::KnownCount) < 255);
    std::array<std::uint8_t, s_size> slots{};
    constexpr KnownNameSlots()
    {
        for (std::size_t index = 0; index < s_knownNames.size(); ++index) {
            std::size_t slot = nameHash(s_knownNames[index]) % s_size;
            while (slots[slot] != 0) {
                slot = (slot + 1) % s_size;
            }
            slots[slot] = static_cast<std::uint8_t>(index + 1);
        }
    }
};
constexpr KnownNameSlots s_knownSlots;

} // namespace

Tag knownTag(std::string_view name)
{
    return knownTag(name, nameHash(name));
}

Tag knownTag(std::string_view name, std::uint32_t hash)
{
    // The table is never full, so an empty slot always ends an unsuccessful search.
    for (std::size_t slot = hash % KnownNameSlots::s_size; s_knownSlots.slots[slot] != 0; slot = (slot + 1) % KnownNameSlots::s_size) {
        const std::size_t index = s_knownSlots.slots[slot] - 1u;
        if (sameName(s_knownNames[index], name)) {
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
