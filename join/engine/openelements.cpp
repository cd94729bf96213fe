#include "openelements.h"

#include <algorithm>
#include <bit>

namespace folioweld::engine {

namespace {

constexpr std::uint8_t bitOf(std::size_t kind)
{
    return std::uint8_t(1U << kind);
}

} // namespace

std::ptrdiff_t OpenElements::below(std::size_t index) const
{
    while (index-- > 0) {
        if (m_entries[index].element != nullptr) {
            return std::ptrdiff_t(index);
        }
    }
    return s_none;
}

// Puts the element at `at` between its neighbours of the same name (slot + 1, 0: none).
void OpenElements::link(std::size_t at, std::uint32_t below, std::uint32_t above)
{
    Entry &entry = m_entries[at];
    entry.below = below;
    entry.above = above;
    const auto slot = std::uint32_t(at + 1);
    if (below != 0) {
        m_entries[below - 1].above = slot;
    }
    if (above != 0) {
        m_entries[above - 1].below = slot;
        return;
    }
    std::vector<std::uint32_t> &topmost = topmostOf(entry);
    const auto name = static_cast<std::size_t>(entry.name);
    if (name >= topmost.size()) {
        topmost.resize(name + 1, 0);
    }
    topmost[name] = slot;
}

void OpenElements::unlink(std::size_t at)
{
    const Entry &entry = m_entries[at];
    if (entry.below != 0) {
        m_entries[entry.below - 1].above = entry.above;
    }
    if (entry.above != 0) {
        m_entries[entry.above - 1].below = entry.below;
    } else {
        topmostOf(entry)[static_cast<std::size_t>(entry.name)] = entry.below;
    }
}

// Moves the element at from into the free slot to below it; its neighbours
// of the same name follow it there.
void OpenElements::moveDown(std::size_t from, std::size_t to)
{
    m_entries[to] = m_entries[from];
    m_entries[from] = {};
    const Entry &entry = m_entries[to];
    const auto slot = std::uint32_t(to + 1);
    if (entry.below != 0) {
        m_entries[entry.below - 1].above = slot;
    }
    if (entry.above != 0) {
        m_entries[entry.above - 1].below = slot;
    } else {
        topmostOf(entry)[static_cast<std::size_t>(entry.name)] = slot;
    }
}

// The last slot of each kind among `kinds` holds an element of the kind
// again. An element leaving the stack can only stale the kinds it had: the
// last slot of any other kind lies below it and still holds its element.
void OpenElements::dropStaleKinds(std::uint8_t kinds)
{
    for (; kinds != 0; kinds &= std::uint8_t(kinds - 1)) {
        const auto kind = std::size_t(std::countr_zero(unsigned(kinds)));
        std::vector<std::uint32_t> &slots = m_ofKind[kind];
        while (!slots.empty()
            && (slots.back() >= m_entries.size() || m_entries[slots.back()].element == nullptr || (m_entries[slots.back()].kinds & bitOf(kind)) == 0)) {
            slots.pop_back();
        }
    }
}

// After the elements from `from` to `to` moved among themselves, each kind's
// slots there are written anew. No kind has more elements there than before,
// so the new slots fit where the old ones were; the room left over, in
// front, repeats `from`, which keeps the order and stays out of the way of
// the next adoption higher up.
void OpenElements::rewriteKinds(std::size_t from, std::size_t to)
{
    std::uint8_t kinds = 0;
    for (std::size_t slot = from; slot <= to; ++slot) {
        kinds |= m_entries[slot].kinds;
    }
    for (std::size_t kind = 0; kind < s_kinds; ++kind) {
        if ((kinds & bitOf(kind)) == 0) {
            continue;
        }
        std::vector<std::uint32_t> &slots = m_ofKind[kind];
        const auto first = std::lower_bound(slots.begin(), slots.end(), std::uint32_t(from));
        const auto last = std::upper_bound(first, slots.end(), std::uint32_t(to));
        auto out = last;
        for (std::size_t slot = to + 1; slot-- > from;) {
            if ((m_entries[slot].kinds & bitOf(kind)) != 0) {
                *--out = std::uint32_t(slot);
            }
        }
        std::fill(first, out, std::uint32_t(from));
    }
    dropStaleKinds(kinds);
}

void OpenElements::push(Node *element, std::uint8_t kinds, Tag foreignName)
{
    const std::size_t at = m_entries.size();
    m_entries.push_back({element, 0, 0, element->ns == Namespace::Html ? Tag(element->name) : foreignName, kinds});
    const std::vector<std::uint32_t> &topmost = topmostOf(m_entries.back());
    const auto name = static_cast<std::size_t>(m_entries.back().name);
    link(at, name < topmost.size() ? topmost[name] : 0, 0);
    for (std::size_t kind = 0; kind < s_kinds; ++kind) {
        if ((kinds & bitOf(kind)) != 0) {
            m_ofKind[kind].push_back(std::uint32_t(at));
        }
    }
    ++m_depth;
}

Node *OpenElements::pop()
{
    unlink(m_entries.size() - 1);
    Node *element = m_entries.back().element;
    const std::uint8_t kinds = m_entries.back().kinds;
    m_entries.pop_back();
    --m_depth;
    while (!m_entries.empty() && m_entries.back().element == nullptr) {
        m_entries.pop_back();
    }
    dropStaleKinds(kinds);
    return element;
}

void OpenElements::erase(std::size_t index)
{
    if (index + 1 == m_entries.size()) {
        pop();
        return;
    }
    unlink(index);
    const std::uint8_t kinds = m_entries[index].kinds;
    m_entries[index] = {};
    --m_depth;
    dropStaleKinds(kinds);
}

void OpenElements::replace(std::size_t index, Node *element)
{
    m_entries[index].element = element;
}

// The elements between and the furthest block move down to the formatting
// element's slot and up, the holes gather under the adopted element, which
// takes the furthest block's slot. An element between of the adopted one's
// name (a clone the agency made) stays below it among those of the name.
void OpenElements::adopt(std::size_t formatting, std::size_t furthest, Node *adopted)
{
    const Entry leaving = m_entries[formatting];
    unlink(formatting);
    m_entries[formatting] = {};
    std::uint32_t sameNameBelow = leaving.below;
    std::size_t to = formatting;
    for (std::size_t from = formatting + 1; from <= furthest; ++from) {
        if (m_entries[from].element == nullptr) {
            continue;
        }
        moveDown(from, to);
        if ((m_entries[to].element->ns == Namespace::Html) == (adopted->ns == Namespace::Html) && m_entries[to].name == leaving.name) {
            sameNameBelow = std::uint32_t(to + 1);
        }
        ++to;
    }
    m_entries[furthest] = {adopted, 0, 0, leaving.name, leaving.kinds};
    link(furthest, sameNameBelow, sameNameBelow != 0 ? m_entries[sameNameBelow - 1].above : leaving.above);
    rewriteKinds(formatting, furthest);
}

std::ptrdiff_t OpenElements::indexOf(const Node *element, std::ptrdiff_t lowest) const
{
    if (element->ns != Namespace::Html) {
        const auto found = std::find_if(m_entries.rbegin(), m_entries.rend(), [&](const Entry &entry) { return entry.element == element; });
        return found == m_entries.rend() ? s_none : std::ptrdiff_t(std::next(found).base() - m_entries.begin());
    }
    // Only the open elements of its name need a look.
    for (std::ptrdiff_t index = topmost(element->name); index != s_none && index >= lowest; index = std::ptrdiff_t(m_entries[std::size_t(index)].below) - 1) {
        if (m_entries[std::size_t(index)].element == element) {
            return index;
        }
    }
    return s_none;
}

std::ptrdiff_t OpenElements::topmost(Tag tag) const
{
    const auto name = static_cast<std::size_t>(tag);
    return name < m_topmost.size() ? std::ptrdiff_t(m_topmost[name]) - 1 : s_none;
}

std::ptrdiff_t OpenElements::topmostForeign(Tag lowerCaseName) const
{
    const auto name = static_cast<std::size_t>(lowerCaseName);
    return name < m_topmostForeign.size() ? std::ptrdiff_t(m_topmostForeign[name]) - 1 : s_none;
}

std::ptrdiff_t OpenElements::topmostOfKind(Kind kind) const
{
    const std::vector<std::uint32_t> &slots = m_ofKind[std::size_t(std::countr_zero(unsigned(kind)))];
    return slots.empty() ? s_none : std::ptrdiff_t(slots.back());
}

// Walking down from the top, the search meets the element before the
// boundary when the element stands higher (or is the boundary itself).
bool OpenElements::inScope(Tag tag, Kind scope) const
{
    const std::ptrdiff_t index = topmost(tag);
    return index != s_none && index >= topmostOfKind(scope);
}

bool OpenElements::inScope(const Node *element, Kind scope) const
{
    return indexOf(element, std::max<std::ptrdiff_t>(topmostOfKind(scope), 0)) != s_none;
}

} // namespace folioweld::engine
