/*
 * Keeps the tree builder's active formatting list as a vector of entries and markers, with two
 * hash-count tables so that common questions can skip walking the list. Each pushed element gets a
 * key from its name, namespace, attributes and current segment, and a name key from its tag and
 * segment. m_counts counts both keys, and m_members counts a mixed key of each element's address.
 * pushMarker() opens a new segment and clearToLastMarker() returns to the one saved in the marker,
 * so counts from before a marker stay apart from those after it. Every change to m_entries must be
 * matched by counted() or a members update, or the counts no longer rule out walks correctly.
 */
#include "formattinglist.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace folioweld::engine {

namespace {

// At most this many equal elements after the last marker.
constexpr std::uint32_t s_equalLimit = 3;

// Scrambles all 64 bits so that nearby inputs, such as successive segment numbers or aligned
// addresses, land far apart in KeyCounts, which picks its slot from the low bits.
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
    // Orders by namespace, then by name; the value plays no part, because the names within one
    // element differ.
    return a->ns() != b->ns() ? a->ns() < b->ns() : a->name() < b->name();
}

bool sameAttribute(const ElementAttribute &a, const ElementAttribute &b)
{
    return a.name() == b.name() && a.ns() == b.ns() && a.value() == b.value();
}

// Equal attributes in any order. An element's attribute names differ, so
// sorting both lists by name lines equal ones up.
bool sameAttributes(const Node *a, const Node *b)
{
    if (a->size != b->size) {
        return false;
    }
    // Small lists use a quadratic match with no allocation: when the sizes are equal and the names
    // distinct, finding each of a's attributes in b means the lists are equal.
    if (a->size <= 8) {
        return std::all_of(a->attributes().begin(), a->attributes().end(), [&](const ElementAttribute &attribute) {
            return std::any_of(b->attributes().begin(), b->attributes().end(), [&](const ElementAttribute &other) { return sameAttribute(attribute, other); });
        });
    }
    // Larger lists: on each side, pointers are sorted by namespace and name, then compared pair by
    // pair.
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

// Linear probing from the low bits of key stops at the key's slot or at the first empty one. An
// empty one always exists, because add() keeps the table at most half full, and the power-of-two
// size lets the mask wrap.
std::size_t KeyCounts::slotOf(std::uint64_t key) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = std::size_t(key) & mask;
    while (m_slots[slot].count != 0 && m_slots[slot].key != key) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

std::uint32_t KeyCounts::count(std::uint64_t key) const
{
    // An empty table has no mask, so it answers 0 before probing.
    return m_slots.empty() ? 0 : m_slots[slotOf(key)].count;
}

void KeyCounts::add(std::uint64_t key, int delta)
{
    // Grows before inserting so that at most half the slots are used: with 16 slots and 8 used, (8
    // + 1) * 2 = 18 > 16, so it grows to 32. The first add grows an empty table to 16.
    if ((m_used + 1) * 2 > m_slots.size()) {
        grow();
    }
    const std::size_t slot = slotOf(key);
    if (m_slots[slot].count == 0) {
        m_slots[slot].key = key;
        ++m_used;
    }
    m_slots[slot].count += delta;
    // A count that reaches zero leaves the table, so a zero count always means an empty slot.
    if (m_slots[slot].count == 0) {
        erase(slot);
    }
}

// Linear probing without tombstones: the keys after the emptied slot that
// would no longer be found move back into it.
void KeyCounts::erase(std::size_t slot)
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t next = (slot + 1) & mask; m_slots[next].count != 0; next = (next + 1) & mask) {
        // home is where probing for this key starts. Example with 16 slots: slot 3 is emptied; the
        // next key, in slot 4 with home 3, moves back to 3, while one with home 4 stays.
        const std::size_t home = std::size_t(m_slots[next].key) & mask;
        // Stays when its home lies cyclically after the empty slot, up to where it is.
        const bool stays = slot <= next ? slot < home && home <= next : slot < home || home <= next;
        if (!stays) {
            m_slots[slot] = m_slots[next];
            slot = next;
        }
    }
    m_slots[slot] = {};
    --m_used;
}

void KeyCounts::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    // Doubles the size, keeping it a power of two and at least 16; every live slot is placed
    // again, because its slot depends on the mask.
    m_slots.assign(std::max<std::size_t>(old.size() * 2, 16), {});
    for (const Slot &slot : old) {
        if (slot.count != 0) {
            m_slots[slotOf(slot.key)] = slot;
        }
    }
}

// Equal elements have equal keys: the attributes are summed, in any order.
std::uint64_t FormattingList::keyOf(const Node *element, std::uint64_t segment)
{
    std::uint64_t attributes = 0;
    for (const ElementAttribute &attribute : element->attributes()) {
        attributes += mix(hashOf(attribute.name()) ^ mix(hashOf(attribute.value()) + std::uint64_t(attribute.ns())));
    }
    // Mixing in the segment gives equal elements before and after a marker different keys. The tag
    // is shifted left 8 bits, with the namespace in the low byte.
    return mix(mix(segment) ^ mix((std::uint64_t(element->name) << 8 | std::uint64_t(element->ns)) + attributes));
}

std::uint64_t FormattingList::nameKeyOf(Tag tag, std::uint64_t segment)
{
    // Built from the complement of the tag and the segment, inputs unlike those keyOf uses, though
    // both kinds of key share m_counts.
    return mix(mix(segment) + ~std::uint64_t(tag));
}

std::uint64_t FormattingList::memberKeyOf(const Node *element)
{
    return mix(reinterpret_cast<std::uintptr_t>(element));
}

// Markers carry no element and are never counted; each element entry changes three counts at once.
void FormattingList::counted(const Entry &entry, int delta)
{
    if (entry.element != nullptr) {
        m_counts.add(entry.key, delta);
        m_counts.add(entry.nameKey, delta);
        m_members.add(memberKeyOf(entry.element), delta);
    }
}

void FormattingList::push(Node *element)
{
    const Entry entry{element, keyOf(element, m_segment), nameKeyOf(element->name, m_segment)};
    // The counts only rule elements out: an equal key may still hide different attributes.
    if (m_counts.count(entry.key) >= s_equalLimit) {
        std::uint32_t equal = 0;
        // Walks back from the end and stops at the last marker; the third equal element it meets
        // is the earliest of the last three. Example: with b1 b2 b3 equal, pushing b4 counts b3,
        // b2 and b1, then erases b1, leaving b2 b3 b4.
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
    // The marker stores in key the segment it closes, so clearToLastMarker can return to it; its
    // name key stays unused.
    m_entries.push_back({nullptr, m_segment, 0});
    // Segment numbers come from a counter that only grows, so each marker opens a segment that no
    // earlier entry used.
    m_segment = ++m_segments;
}

void FormattingList::clearToLastMarker()
{
    while (!m_entries.empty()) {
        const Entry entry = m_entries.back();
        m_entries.pop_back();
        if (entry.element == nullptr) {
            // Restores the segment in force before this marker, so later pushes are counted with
            // the entries before it.
            m_segment = entry.key;
            return;
        }
        counted(entry, -1);
    }
}

std::ptrdiff_t FormattingList::indexOf(const Node *element) const
{
    // A zero member count proves the element is absent with no walk; a nonzero one is confirmed by
    // the search, which spans markers too.
    if (m_members.count(memberKeyOf(element)) == 0) {
        return -1;
    }
    const auto found = std::find_if(m_entries.rbegin(), m_entries.rend(), [&](const Entry &entry) { return entry.element == element; });
    // next(found).base() is the forward iterator to the same entry; searching from the end gives
    // the last occurrence.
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
    // The keys stay as they were, which is right only because the clone is equal; just the member
    // count moves to the new address. index must name an element.
    m_members.add(memberKeyOf(m_entries[index].element), -1);
    m_entries[index].element = clone;
    m_members.add(memberKeyOf(clone), +1);
}

void FormattingList::move(std::size_t from, std::size_t to, Node *replacement)
{
    // The entry keeps its key, name key and segment, so m_counts is left untouched.
    Entry entry = m_entries[from];
    m_members.add(memberKeyOf(entry.element), -1);
    m_members.add(memberKeyOf(replacement), +1);
    entry.element = replacement;
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(from));
    // Erasing shifts the later entries down by one. Example: moving from 1 to 4 inserts at 3, just
    // before the entry that was at index 4.
    if (from < to) {
        --to;
    }
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(to), entry);
}

Node *FormattingList::lastAfterMarker(Tag tag) const
{
    // No entry with this name in the current segment means no walk. The count goes by tag alone,
    // so a hit is confirmed by isHtml below.
    if (m_counts.count(nameKeyOf(tag, m_segment)) == 0) {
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
