// The tree builder's stack of open elements, indexed so that the questions
// the tree builder asks of it ("is a <p> in button scope?", "where is the
// topmost <table>?") are answered without walking past elements that cannot
// change the answer, and so that no change deep in the stack costs as much as
// the elements above it.
//
// Each element keeps the slot it was pushed into until it moves in an
// adoption. An element taken out from below the top leaves a hole, so the
// slots above keep their numbers; the holes go when the top comes down to
// them. The elements of a name are linked both ways; each kind keeps the
// slots of its elements in order, and a slot there that no longer holds an
// element of the kind is dropped once it reaches the end.
#pragma once

#include "dom.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace folioweld::engine {

class OpenElements
{
public:
    // The kinds of elements the tree builder looks for below the top, as bits:
    // those that end each scope's search, the special elements, those that
    // decide the insertion mode when it is reset, and those that end the
    // search of a new list item for an open one.
    enum Kind : std::uint8_t {
        DefaultScope = 1,
        ListItemScope = 2,
        ButtonScope = 4,
        TableScope = 8,
        Special = 16,
        ModeSetting = 32,
        HtmlElement = 64,
        ListItemStop = 128, // special, other than <address>, <div> and <p>
    };
    static constexpr std::ptrdiff_t s_none = -1;

    // One past the slot of the top; the slots below may hold holes.
    std::size_t height() const { return m_entries.size(); }
    // The number of open elements.
    std::size_t depth() const { return m_depth; }
    bool empty() const { return m_depth == 0; }
    // The element in the slot; nullptr for a hole.
    Node *operator[](std::size_t index) const { return m_entries[index].element; }
    Node *front() const { return m_entries.front().element; }
    Node *back() const { return m_entries.back().element; }
    // The slot of the open element below the one at index, or s_none.
    std::ptrdiff_t below(std::size_t index) const;

    // kinds: the Kind bits the element has. foreignName: a foreign element's
    // name lower-cased, as an end tag names it.
    void push(Node *element, std::uint8_t kinds, Tag foreignName = Tag::KnownCount);
    Node *pop();
    // Takes the element at index out; below the top, it leaves a hole.
    void erase(std::size_t index);
    // Puts an element of the same namespace and name in the place of the one at index.
    void replace(std::size_t index, Node *element);
    // The adoption agency's change to the stack: the formatting element at
    // formatting leaves, and adopted, an element of its name, goes right
    // above the furthest block at furthest. The elements between keep their
    // order; they, the furthest block and the holes between are all that move.
    void adopt(std::size_t formatting, std::size_t furthest, Node *adopted);

    // The index of element on the stack at lowest or above, or s_none.
    std::ptrdiff_t indexOf(const Node *element, std::ptrdiff_t lowest = 0) const;
    // The index of the topmost open HTML element with this name, or s_none.
    std::ptrdiff_t topmost(Tag tag) const;
    // The index of the topmost foreign element whose lower-cased name is this, or s_none.
    std::ptrdiff_t topmostForeign(Tag lowerCaseName) const;
    // The index of the topmost element of this kind, or s_none.
    std::ptrdiff_t topmostOfKind(Kind kind) const;
    // Whether an HTML element with this name is open above every boundary of
    // the scope, or is the topmost boundary itself.
    bool inScope(Tag tag, Kind scope) const;
    bool inScope(const Node *element, Kind scope) const;

private:
    static constexpr std::size_t s_kinds = 8;
    struct Entry {
        Node *element = nullptr; // nullptr: a hole
        // Slot + 1 of the open element of the same name below and above, 0: none.
        std::uint32_t below = 0;
        std::uint32_t above = 0;
        Tag name = Tag::KnownCount; // an HTML name, or a foreign element's lower-cased one
        std::uint8_t kinds = 0;
    };

    std::vector<std::uint32_t> &topmostOf(const Entry &entry) { return entry.element->ns == Namespace::Html ? m_topmost : m_topmostForeign; }
    void link(std::size_t at, std::uint32_t below, std::uint32_t above);
    void unlink(std::size_t at);
    void moveDown(std::size_t from, std::size_t to);
    void dropStaleKinds(std::uint8_t kinds);
    void rewriteKinds(std::size_t from, std::size_t to);

    std::vector<Entry> m_entries;
    std::size_t m_depth = 0;
    // Per HTML name id, slot + 1 of the topmost open element of that name, 0: none.
    std::vector<std::uint32_t> m_topmost;
    // Per lower-cased name id, the same for foreign elements.
    std::vector<std::uint32_t> m_topmostForeign;
    // Per kind, in increasing order, the slots of the open elements of the
    // kind, and slots that held one and were not yet dropped.
    std::array<std::vector<std::uint32_t>, s_kinds> m_ofKind;
};

} // namespace folioweld::engine
