// The tree builder's stack of open elements, indexed so that the questions
// the tree builder asks of it ("is a <p> in button scope?", "where is the
// topmost <table>?") are answered without walking past elements that cannot
// change the answer. Each entry knows the open HTML element of its name below
// it and, for each kind of boundary, the topmost boundary at or below it.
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
    // those that end each scope's search, the special elements, and those
    // that decide the insertion mode when it is reset.
    enum Kind : std::uint8_t {
        DefaultScope = 1,
        ListItemScope = 2,
        ButtonScope = 4,
        TableScope = 8,
        Special = 16,
        ModeSetting = 32,
        HtmlElement = 64,
    };
    static constexpr std::ptrdiff_t s_none = -1;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    Node *operator[](std::size_t index) const { return m_entries[index].element; }
    Node *front() const { return m_entries.front().element; }
    Node *back() const { return m_entries.back().element; }

    // kinds: the Kind bits the element has. foreignName: a foreign element's
    // name lower-cased, as an end tag names it.
    void push(Node *element, std::uint8_t kinds, Tag foreignName = Tag::KnownCount);
    Node *pop();
    // Changes below the top cost as much as the elements above them.
    void erase(std::size_t index);
    void insert(std::size_t index, Node *element, std::uint8_t kinds);
    void replace(std::size_t index, Node *element, std::uint8_t kinds);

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
    static constexpr std::size_t s_kinds = 7;
    struct Entry {
        Node *element = nullptr;
        std::uint8_t kinds = 0;
        // Index + 1 of the open HTML element of the same name below, 0: none;
        // for a foreign element, of the foreign element of the same lower-cased name.
        std::uint32_t sameNameBelow = 0;
        Tag foreignName = Tag::KnownCount;
        // Per kind, index + 1 of the topmost element of that kind at or below this one, 0: none.
        std::array<std::uint32_t, s_kinds> kindBelow{};
    };

    void index(std::size_t at);
    void unindex(std::size_t at);
    void unindexFrom(std::size_t at);
    void indexFrom(std::size_t at);
    std::vector<std::uint32_t> &topmostOf(const Entry &entry) { return entry.element->ns == Namespace::Html ? m_topmost : m_topmostForeign; }
    static std::size_t nameIndex(const Entry &entry)
    {
        return static_cast<std::size_t>(entry.element->ns == Namespace::Html ? Tag(entry.element->name) : entry.foreignName);
    }

    std::vector<Entry> m_entries;
    // Per HTML name id, index + 1 of the topmost open element of that name, 0: none.
    std::vector<std::uint32_t> m_topmost;
    // Per lower-cased name id, the same for foreign elements.
    std::vector<std::uint32_t> m_topmostForeign;
};

} // namespace folioweld::engine
