// The engine's document tree: nodes in an arena owned by the document, children
// as sibling links, element names interned, attributes and text in the arena.
#pragma once

#include "names.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace folioweld::engine {

enum class Namespace : std::uint8_t {
    Html,
    Svg,
    MathMl
};
enum class AttributeNamespace : std::uint8_t {
    None,
    XLink,
    Xml,
    Xmlns
};
enum class QuirksMode : std::uint8_t {
    NoQuirks,
    LimitedQuirks,
    Quirks
};

// An attribute to give an element: the document stores a copy of its strings.
struct NewAttribute {
    std::string_view name; // the local name
    std::string_view value;
    AttributeNamespace ns = AttributeNamespace::None;
};

// An element's attribute as the document keeps it, in 16 bytes: the name and
// the value stored one after the other, so that an element with a million
// attributes costs little more than its markup. Only the document makes or
// changes one.
class ElementAttribute
{
public:
    std::string_view name() const { return {m_text, m_nameSize}; } // the local name
    std::string_view value() const { return {m_text + m_nameSize, m_valueSize}; }
    AttributeNamespace ns() const { return m_ns; }

private:
    friend class Document;
    const char *m_text = nullptr;
    std::uint32_t m_nameSize = 0;
    std::uint32_t m_valueSize : 30 = 0;
    AttributeNamespace m_ns : 2 = AttributeNamespace::None;
};
static_assert(sizeof(ElementAttribute) == 16);

struct DoctypeData {
    std::string_view name;
    std::string_view publicId;
    std::string_view systemId;
};

// One node, 48 bytes: a page of empty elements needs little more than its own
// size in nodes. Every field is read freely; the tree is changed only through
// the document, which keeps the links consistent.
struct Node {
    enum class Type : std::uint8_t {
        Document,
        Fragment,
        Doctype,
        Element,
        Text,
        Comment
    };

    Node *parent = nullptr;
    Node *firstChild = nullptr;
    Node *nextSibling = nullptr;

private:
    friend class Document;
    // The previous sibling; the first child's is the last child, so that a
    // parent finds its last child without a link of its own.
    Node *m_previous = nullptr;

public:
    union {
        const char *characters = nullptr;
        ElementAttribute *attributeArray;
        const DoctypeData *doctype;
    };
    Tag name : 24 = Tag::KnownCount; // an element's local name; a document has fewer than 2^24 names
    Type type : 3 = Type::Element;
    Namespace ns : 2 = Namespace::Html;
    // Bits the tree builder keeps while it parses (whether the element is open).
    std::uint8_t parserFlags : 2 = 0;
    // 1: room is reserved after the characters or attributes, up to the next
    // power of two of size (at least 16 characters or 4 attributes); 0: none.
    std::uint8_t capacity : 1 = 0;
    std::uint32_t size = 0; // characters of a text or comment, or attributes of an element

    Node *lastChild() const { return firstChild != nullptr ? firstChild->m_previous : nullptr; }
    Node *previousSibling() const { return parent != nullptr && parent->firstChild != this ? m_previous : nullptr; }

    bool isElement(Namespace space, Tag tag) const { return type == Type::Element && ns == space && name == tag; }
    bool isHtml(Tag tag) const { return isElement(Namespace::Html, tag); }
    // A text's or a comment's characters.
    std::string_view text() const { return {characters, size}; }
    std::span<const ElementAttribute> attributes() const { return {attributeArray, size}; }
    // The value of the attribute in no namespace with this local name, if any.
    const ElementAttribute *attribute(std::string_view localName) const;
};

class Document
{
public:
    Document();
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // The document node: its children are the doctype, comments and the root element.
    Node *root() const { return m_root; }
    QuirksMode quirksMode = QuirksMode::NoQuirks;

    // New nodes, not yet in the tree. Strings and attributes are copied.
    Node *createElement(Namespace ns, Tag name, std::span<const NewAttribute> attributes = {});
    // An element with count attributes, the i-th given by attributeAt(i): the
    // caller's own list need not be copied to ElementAttribute first.
    template<typename AttributeAt>
    Node *createElement(Namespace ns, Tag name, std::size_t count, AttributeAt attributeAt);
    Node *createText(std::string_view text);
    Node *createComment(std::string_view text);
    Node *createDoctype(std::string_view name, std::string_view publicId, std::string_view systemId);
    Node *createFragment();
    // An element of the same namespace, name and attributes, without children.
    Node *cloneElement(const Node *element);

    // Tree changes. A node being inserted is first taken from where it was.
    void appendChild(Node *parent, Node *child);
    void insertBefore(Node *parent, Node *child, Node *before); // before == nullptr appends
    void remove(Node *child);
    // Adds characters at the end of a text node, in amortised constant time per character.
    void appendText(Node *text, std::string_view more);
    // Adds an attribute at the end of an element's list (the caller checks for duplicates).
    void addAttribute(Node *element, const NewAttribute &attribute);
    // Gives the element's attribute at index a new name, value and namespace.
    void setAttribute(Node *element, std::size_t index, const NewAttribute &attribute);
    // Takes the attribute in no namespace with this local name, if any, from the element's list.
    void removeAttribute(Node *element, std::string_view localName);

    // The contents fragment of a <template> element, made on first use.
    Node *templateContents(Node *templateElement);
    const Node *templateContents(const Node *templateElement) const;

    // Names: a known name's id, or a new id for a name met for the first time.
    Tag intern(std::string_view name);
    std::string_view name(Tag tag) const;
    std::string_view localName(const Node *element) const { return name(element->name); }

    // A copy of the string that lives as long as the document.
    std::string_view store(std::string_view text);

private:
    void *allocate(std::size_t size, std::size_t alignment);
    Node *createElementWithRoom(Namespace ns, Tag name, std::size_t attributeCount);
    ElementAttribute storeAttribute(const NewAttribute &attribute);
    char *allocateCharacters(std::size_t size) { return static_cast<char *>(allocate(size, 1)); }
    bool extendLastAllocation(const void *end, std::size_t more);
    Node *newNode(Node::Type type);

    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        std::size_t size = 0;
    };
    std::vector<Block> m_blocks;
    std::byte *m_cursor = nullptr;
    std::byte *m_limit = nullptr;

    Node *m_root = nullptr;
    std::uint64_t &otherNameSlot(std::string_view name, std::uint32_t hash);
    void growOtherNameSlots();

    std::vector<std::string_view> m_otherNames; // ids from Tag::KnownCount on
    // The other names by their hash: open addressing, at most half full, each
    // slot 0 (empty) or the hash in the high half and the index in
    // m_otherNames + 1 in the low half, so that most probes read no name.
    std::vector<std::uint64_t> m_otherNameSlots;
    std::unordered_map<const Node *, Node *> m_templateContents;
};

template<typename AttributeAt>
Node *Document::createElement(Namespace ns, Tag name, std::size_t count, AttributeAt attributeAt)
{
    Node *element = createElementWithRoom(ns, name, count);
    for (std::size_t index = 0; index < count; ++index) {
        new (&element->attributeArray[index]) ElementAttribute(storeAttribute(attributeAt(index)));
    }
    element->size = static_cast<std::uint32_t>(count);
    return element;
}

} // namespace folioweld::engine
