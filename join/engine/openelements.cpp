#include "openelements.h"

#include <algorithm>
#include <bit>

namespace folioweld::engine {

void OpenElements::index(std::size_t at)
{
    Entry &entry = m_entries[at];
    // What holds below holds here too, but for the kinds of this element.
    entry.kindBelow = at > 0 ? m_entries[at - 1].kindBelow : std::array<std::uint32_t, s_kinds>{};
    for (unsigned kinds = entry.kinds; kinds != 0; kinds &= kinds - 1) {
        entry.kindBelow[std::size_t(std::countr_zero(kinds))] = std::uint32_t(at + 1);
    }
    std::vector<std::uint32_t> &topmost = topmostOf(entry);
    const std::size_t name = nameIndex(entry);
    if (name >= topmost.size()) {
        topmost.resize(name + 1, 0);
    }
    entry.sameNameBelow = topmost[name];
    topmost[name] = std::uint32_t(at + 1);
}

void OpenElements::unindex(std::size_t at)
{
    const Entry &entry = m_entries[at];
    topmostOf(entry)[nameIndex(entry)] = entry.sameNameBelow;
}

// A change below the top: the entries from there up are taken out of the
// index in reverse and put back in order once the change is done.
void OpenElements::unindexFrom(std::size_t at)
{
    for (std::size_t index = m_entries.size(); index-- > at;) {
        unindex(index);
    }
}

void OpenElements::indexFrom(std::size_t at)
{
    for (std::size_t index = at; index < m_entries.size(); ++index) {
        this->index(index);
    }
}

void OpenElements::push(Node *element, std::uint8_t kinds, Tag foreignName)
{
    m_entries.push_back({element, kinds, 0, foreignName});
    index(m_entries.size() - 1);
}

Node *OpenElements::pop()
{
    unindex(m_entries.size() - 1);
    Node *element = m_entries.back().element;
    m_entries.pop_back();
    return element;
}

void OpenElements::erase(std::size_t index)
{
    unindexFrom(index);
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));
    indexFrom(index);
}

void OpenElements::insert(std::size_t index, Node *element, std::uint8_t kinds)
{
    unindexFrom(index);
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(index), {element, kinds});
    indexFrom(index);
}

void OpenElements::replace(std::size_t index, Node *element, std::uint8_t kinds)
{
    unindexFrom(index);
    m_entries[index] = {element, kinds};
    indexFrom(index);
}

std::ptrdiff_t OpenElements::indexOf(const Node *element, std::ptrdiff_t lowest) const
{
    if (element->ns != Namespace::Html) {
        const auto found = std::find_if(m_entries.rbegin(), m_entries.rend(), [&](const Entry &entry) { return entry.element == element; });
        return found == m_entries.rend() ? s_none : std::ptrdiff_t(std::next(found).base() - m_entries.begin());
    }
    // Only the open elements of its name need a look.
    for (std::ptrdiff_t index = topmost(element->name); index != s_none && index >= lowest;
         index = std::ptrdiff_t(m_entries[std::size_t(index)].sameNameBelow) - 1) {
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
    if (m_entries.empty()) {
        return s_none;
    }
    const auto bit = std::size_t(std::countr_zero(unsigned(kind)));
    return std::ptrdiff_t(m_entries.back().kindBelow[bit]) - 1;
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
