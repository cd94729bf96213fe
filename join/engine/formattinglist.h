// The tree builder's list of active formatting elements, with markers, and
// the rule that keeps at most three equal elements after the last marker.
// Every element carries a key (its name, namespace and attributes, and the
// marker it came after), and the list counts its entries per key and per
// name, so neither the rule nor the search for a name walks a long list of
// elements that cannot match. It counts its elements too: asking for an
// element it does not hold costs no walk.
#pragma once

#include "dom.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace folioweld::engine {

// Counts per 64-bit key (keys well mixed already) in one open-addressed
// table, so a count costs no allocation.
class KeyCounts
{
public:
    std::uint32_t count(std::uint64_t key) const;
    void add(std::uint64_t key, int delta);

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t count = 0; // 0: empty
    };
    std::size_t slotOf(std::uint64_t key) const;
    void erase(std::size_t slot);
    void grow();

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

class FormattingList
{
public:
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    // The element at index; nullptr for a marker.
    Node *at(std::size_t index) const { return m_entries[index].element; }

    // Appends element; of three equal elements after the last marker, the earliest goes first.
    void push(Node *element);
    void pushMarker();
    void clearToLastMarker();

    // The index of element, or -1.
    std::ptrdiff_t indexOf(const Node *element) const;
    void remove(const Node *element);
    void eraseAt(std::size_t index);
    // Puts an equal element (a clone) in the place of the one at index.
    void replace(std::size_t index, Node *clone);
    // Takes the entry at from out and puts replacement, an equal element, in at
    // to (an index counted before the removal).
    void move(std::size_t from, std::size_t to, Node *replacement);

    // The last element with this HTML name after the last marker, if any.
    Node *lastAfterMarker(Tag tag) const;

private:
    struct Entry {
        Node *element; // nullptr: a marker
        std::uint64_t key; // a marker: the segment before it
        std::uint64_t nameKey;
    };

    static std::uint64_t keyOf(const Node *element, std::uint64_t segment);
    static std::uint64_t nameKeyOf(Tag tag, std::uint64_t segment);
    static std::uint64_t memberKeyOf(const Node *element);
    void counted(const Entry &entry, int delta);

    std::vector<Entry> m_entries;
    // The entries per key and per name, each key made with the segment (the
    // stretch after one marker) its element was pushed in.
    KeyCounts m_counts;
    KeyCounts m_members;
    std::uint64_t m_segment = 0;
    std::uint64_t m_segments = 0;
};

} // namespace folioweld::engine
