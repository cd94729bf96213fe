#include "formattinglist.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace folioweld::engine {

namespace {

// At most this many equal elements after the last marker.
constexpr std::uint32_t s_equalLimit = 3;

std::uint64_t mix(std::uint64_t value)
{
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ULL;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

std::uint64_t hashOf(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

bool attributeLess(const ElementAttribute *a, const ElementAttribute *b)
{
    return a->ns != b->ns ? a->ns < b->ns : a->name < b->name;
}

bool sameAttribute(const ElementAttribute &a, const ElementAttribute &b)
{
    return a.name == b.name && a.ns == b.ns && a.value == b.value;
}

// Equal attributes in any order. An element's attribute names differ, so
// sorting both lists by name lines equal ones up.
bool sameAttributes(const Node *a, const Node *b)
{
    if (a->size != b->size) {
        return false;
    }
    if (a->size <= 8) {
        return std::all_of(a->attributes().begin(), a->attributes().end(), [&](const ElementAttribute &attribute) {
            return std::any_of(b->attributes().begin(), b->attributes().end(), [&](const ElementAttribute &other) { return sameAttribute(attribute, other); });
        });
    }
    auto sorted = [](const Node *element) {
        std::vector<const ElementAttribute *> list;
        for (const ElementAttribute &attribute : element->attributes()) {
            list.push_back(&attribute);
        }
        std::sort(list.begin(), list.end(), attributeLess);
        return list;
    };
    const auto left = sorted(a);
    const auto right = sorted(b);
    return std::equal(left.begin(), left.end(), right.begin(), [](const ElementAttribute *x, const ElementAttribute *y) { return sameAttribute(*x, *y); });
}

bool sameElement(const Node *a, const Node *b)
{
    return a->name == b->name && a->ns == b->ns && sameAttributes(a, b);
}

} // namespace

// Equal elements have equal keys: the attributes are summed, in any order.
std::uint64_t FormattingList::keyOf(const Node *element, std::uint64_t segment)
{
    std::uint64_t attributes = 0;
    for (const ElementAttribute &attribute : element->attributes()) {
        attributes += mix(hashOf(attribute.name) ^ mix(hashOf(attribute.value) + std::uint64_t(attribute.ns)));
    }
    return mix(mix(segment) ^ mix((std::uint64_t(element->name) << 8 | std::uint64_t(element->ns)) + attributes));
}

std::uint64_t FormattingList::nameKeyOf(Tag tag, std::uint64_t segment)
{
    return mix(mix(segment) + ~std::uint64_t(tag));
}

std::uint32_t FormattingList::count(std::uint64_t key) const
{
    const auto found = m_counts.find(key);
    return found == m_counts.end() ? 0 : found->second;
}

void FormattingList::counted(const Entry &entry, int delta)
{
    if (entry.element == nullptr) {
        return;
    }
    for (const std::uint64_t key : {entry.key, nameKeyOf(entry.element->name, entry.segment)}) {
        std::uint32_t &count = m_counts[key];
        count += delta;
        if (count == 0) {
            m_counts.erase(key);
        }
    }
}

void FormattingList::push(Node *element)
{
    const Entry entry{element, keyOf(element, m_segment), m_segment};
    // The counts only rule elements out: an equal key may still hide different attributes.
    if (count(entry.key) >= s_equalLimit) {
        std::uint32_t equal = 0;
        for (std::size_t index = m_entries.size(); index-- > 0 && m_entries[index].element != nullptr;) {
            if (m_entries[index].key == entry.key && sameElement(m_entries[index].element, element) && ++equal == s_equalLimit) {
                eraseAt(index);
                break;
            }
        }
    }
    m_entries.push_back(entry);
    counted(entry, +1);
}

void FormattingList::pushMarker()
{
    m_entries.push_back({nullptr, 0, m_segment});
    m_segment = ++m_segments;
}

void FormattingList::clearToLastMarker()
{
    while (!m_entries.empty()) {
        const Entry entry = m_entries.back();
        m_entries.pop_back();
        if (entry.element == nullptr) {
            m_segment = entry.segment;
            return;
        }
        counted(entry, -1);
    }
}

std::ptrdiff_t FormattingList::indexOf(const Node *element) const
{
    const auto found = std::find_if(m_entries.rbegin(), m_entries.rend(), [&](const Entry &entry) { return entry.element == element; });
    return found == m_entries.rend() ? -1 : std::ptrdiff_t(std::next(found).base() - m_entries.begin());
}

void FormattingList::remove(const Node *element)
{
    const std::ptrdiff_t index = indexOf(element);
    if (index >= 0) {
        eraseAt(std::size_t(index));
    }
}

void FormattingList::eraseAt(std::size_t index)
{
    counted(m_entries[index], -1);
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));
}

void FormattingList::replace(std::size_t index, Node *clone)
{
    m_entries[index].element = clone;
}

void FormattingList::move(std::size_t from, std::size_t to, Node *replacement)
{
    Entry entry = m_entries[from];
    entry.element = replacement;
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(from));
    if (from < to) {
        --to;
    }
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(to), entry);
}

Node *FormattingList::lastAfterMarker(Tag tag) const
{
    if (count(nameKeyOf(tag, m_segment)) == 0) {
        return nullptr;
    }
    for (auto it = m_entries.rbegin(); it != m_entries.rend() && it->element != nullptr; ++it) {
        if (it->element->isHtml(tag)) {
            return it->element;
        }
    }
    return nullptr;
}

} // namespace folioweld::engine
