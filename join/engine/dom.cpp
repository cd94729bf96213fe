/*
 * Builds and edits the document tree in an arena the Document owns. allocate() bumps a cursor
 * through blocks of at least 64 KiB, and nothing is freed before the Document is. Nodes, strings,
 * attribute arrays and doctype data all live in the arena. A text or attribute list that outgrows
 * its room either extends in place, when it was the last allocation, or moves to power-of-two room
 * marked by Node::capacity. Siblings are kept as a ring through m_previous, and remove() and
 * insertBefore() keep it closed. Names outside the known table get ids from an open-addressed hash
 * table over m_otherNames.
 */
#include "dom.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace folioweld::engine {

namespace {

// Most pages fit in a few blocks of this size; a larger request gets a block of its own.
constexpr std::size_t s_blockSize = 64 * 1024;
// The least room a text or an attribute list gets once it has to move to grow.
constexpr std::size_t s_minimumTextRoom = 16;
// The minimum room applies only once an attribute list has moved. createElement() gives an array
// of exactly the requested size.
constexpr std::size_t s_minimumAttributeRoom = 4;
// Name ids fit in Node::name's 24 bits.
constexpr std::size_t s_maximumNames = std::size_t(1) << 24;
// Value sizes fit in ElementAttribute's 30 bits.
constexpr std::size_t s_maximumAttributeValue = std::size_t(1) << 30;

// The characters or attributes a node has room for.
std::size_t roomOf(const Node *node, std::size_t minimum)
{
    // With capacity 0 the room is exactly size. With capacity 1 it is the next power of two, at
    // least the minimum: a 20-character text has room for 32, and an empty one for 16.
    return node->capacity != 0 ? std::max(std::bit_ceil(std::size_t(node->size)), minimum) : node->size;
}

} // namespace

const ElementAttribute *Node::attribute(std::string_view localName) const
{
    // Linear scan; the first match in no namespace wins.
    for (const ElementAttribute &candidate : attributes()) {
        if (candidate.ns() == AttributeNamespace::None && candidate.name() == localName) {
            return &candidate;
        }
    }
    return nullptr;
}

Document::Document()
{
    m_root = newNode(Node::Type::Document);
}

Document::~Document() = default;

void *Document::allocate(std::size_t size, std::size_t alignment)
{
    auto address = reinterpret_cast<std::uintptr_t>(m_cursor);
    // Rounds up to the alignment, which must be a power of two for the mask to work. Address
    // 0x1003 aligned to 8 gives 0x1008.
    std::uintptr_t aligned = (address + alignment - 1) & ~(alignment - 1);
    // Any space left in the old block is abandoned. A new block holds at least size + alignment
    // bytes, so the aligned allocation always fits.
    if (m_cursor == nullptr || aligned + size > reinterpret_cast<std::uintptr_t>(m_limit)) {
        const std::size_t blockSize = std::max(s_blockSize, size + alignment);
        m_blocks.push_back({std::make_unique_for_overwrite<std::byte[]>(blockSize), blockSize});
        m_cursor = m_blocks.back().bytes.get();
        m_limit = m_cursor + blockSize;
        address = reinterpret_cast<std::uintptr_t>(m_cursor);
        aligned = (address + alignment - 1) & ~(alignment - 1);
    }
    // The cursor ends right after this allocation. extendLastAllocation() relies on that to
    // recognise the latest allocation by its end.
    m_cursor += (aligned - address) + size;
    return reinterpret_cast<void *>(aligned);
}

bool Document::extendLastAllocation(const void *end, std::size_t more)
{
    // Only the most recent allocation can grow, and only within the current block.
    if (end != m_cursor || static_cast<std::size_t>(m_limit - m_cursor) < more) {
        return false;
    }
    m_cursor += more;
    return true;
}

Node *Document::newNode(Node::Type type)
{
    Node *node = new (allocate(sizeof(Node), alignof(Node))) Node;
    node->type = type;
    return node;
}

std::string_view Document::store(std::string_view text)
{
    // An empty string takes no arena space and comes back with no data pointer.
    if (text.empty()) {
        return {};
    }
    char *copy = allocateCharacters(text.size());
    std::memcpy(copy, text.data(), text.size());
    return {copy, text.size()};
}

Node *Document::createElementWithRoom(Namespace ns, Tag name, std::size_t attributeCount)
{
    Node *element = newNode(Node::Type::Element);
    element->ns = ns;
    element->name = name;
    if (attributeCount > 0) {
        // The array is left unconstructed. The caller constructs each entry in place.
        element->attributeArray = static_cast<ElementAttribute *>(allocate(sizeof(ElementAttribute) * attributeCount, alignof(ElementAttribute)));
    }
    return element;
}

// The name and the value go into one piece of the arena. A value of a
// gigabyte or more is beyond what an attribute keeps: the page is refused as
// one too large for memory.
ElementAttribute Document::storeAttribute(const NewAttribute &attribute)
{
    const std::size_t size = attribute.name.size() + attribute.value.size();
    // The 30-bit value field caps values below 2^30 bytes.
    if (attribute.name.size() > UINT32_MAX || attribute.value.size() >= s_maximumAttributeValue) {
        throw std::bad_alloc();
    }
    ElementAttribute stored;
    // With an empty name and value, m_text stays null and both views are empty.
    if (size > 0) {
        char *text = allocateCharacters(size);
        std::memcpy(text, attribute.name.data(), attribute.name.size());
        std::memcpy(text + attribute.name.size(), attribute.value.data(), attribute.value.size());
        stored.m_text = text;
    }
    stored.m_nameSize = static_cast<std::uint32_t>(attribute.name.size());
    stored.m_valueSize = static_cast<std::uint32_t>(attribute.value.size());
    stored.m_ns = attribute.ns;
    return stored;
}

Node *Document::createElement(Namespace ns, Tag name, std::span<const NewAttribute> attributes)
{
    return createElement(ns, name, attributes.size(), [&](std::size_t index) { return attributes[index]; });
}

Node *Document::cloneElement(const Node *element)
{
    Node *clone = newNode(Node::Type::Element);
    clone->ns = element->ns;
    clone->name = element->name;
    // The strings are never changed once stored, so the clone shares them; its
    // own array keeps a later addAttribute() from touching the original.
    if (element->size > 0) {
        auto *array = static_cast<ElementAttribute *>(allocate(sizeof(ElementAttribute) * element->size, alignof(ElementAttribute)));
        std::uninitialized_copy_n(element->attributeArray, element->size, array);
        clone->attributeArray = array;
        clone->size = element->size;
    }
    return clone;
}

Node *Document::createText(std::string_view text)
{
    Node *node = newNode(Node::Type::Text);
    const std::string_view copy = store(text);
    // An empty text has a null characters pointer and size 0.
    node->characters = copy.data();
    node->size = static_cast<std::uint32_t>(copy.size());
    return node;
}

Node *Document::createComment(std::string_view text)
{
    // A comment uses the same character layout as a text, so only its type changes.
    Node *node = createText(text);
    node->type = Node::Type::Comment;
    return node;
}

Node *Document::createDoctype(std::string_view name, std::string_view publicId, std::string_view systemId)
{
    Node *node = newNode(Node::Type::Doctype);
    node->doctype = new (allocate(sizeof(DoctypeData), alignof(DoctypeData))) DoctypeData{store(name), store(publicId), store(systemId)};
    return node;
}

Node *Document::createFragment()
{
    return newNode(Node::Type::Fragment);
}

// A text that is the last thing allocated grows where it is; any other moves
// to twice the room it needs, so a text that grows piece by piece stays linear.
void Document::appendText(Node *text, std::string_view more)
{
    if (more.empty()) {
        return;
    }
    const std::size_t size = text->size;
    const std::size_t needed = size + more.size();
    const std::size_t room = roomOf(text, s_minimumTextRoom);
    // With capacity 0, the characters end at characters + size. With capacity 1, the reserved room
    // ends at characters + room. A 10-character text with capacity 0 that gets 10 more extends by
    // 10 if it was the last allocation and keeps capacity 0. Otherwise it moves to 32 bytes with
    // capacity 1. From 32 bytes, needing 40 grows it to 64: in place by 32 bytes, or moved.
    if (needed > room) {
        const std::size_t grown = std::max(std::bit_ceil(needed), s_minimumTextRoom);
        const bool inPlace =
            text->capacity == 0 ? extendLastAllocation(text->characters + size, more.size()) : extendLastAllocation(text->characters + room, grown - room);
        if (!inPlace) {
            char *moved = allocateCharacters(grown);
            std::memcpy(moved, text->characters, size);
            text->characters = moved;
            text->capacity = 1;
        }
    }
    // Arena memory is writable, so the pointer is declared const only for readers.
    std::memcpy(const_cast<char *>(text->characters) + size, more.data(), more.size());
    text->size = static_cast<std::uint32_t>(needed);
}

void Document::addAttribute(Node *element, const NewAttribute &attribute)
{
    // A list is full when its size equals its room. A list from createElement() has capacity 0, so
    // the first addition moves it. Three attributes move to room 4. The fifth attribute moves the
    // list to room 8. The old array stays unused in the arena.
    if (element->size == roomOf(element, s_minimumAttributeRoom)) {
        const std::size_t room = std::max(std::bit_ceil(std::size_t(element->size) + 1), s_minimumAttributeRoom);
        auto *array = static_cast<ElementAttribute *>(allocate(sizeof(ElementAttribute) * room, alignof(ElementAttribute)));
        std::uninitialized_copy_n(element->attributeArray, element->size, array);
        element->attributeArray = array;
        element->capacity = 1;
    }
    new (&element->attributeArray[element->size]) ElementAttribute(storeAttribute(attribute));
    ++element->size;
}

void Document::setAttribute(Node *element, std::size_t index, const NewAttribute &attribute)
{
    // The old strings stay in the arena. Other elements cloned from this one still share them.
    element->attributeArray[index] = storeAttribute(attribute);
}

void Document::removeAttribute(Node *element, std::string_view localName)
{
    const ElementAttribute *found = element->attribute(localName);
    if (found == nullptr) {
        return;
    }
    // Pointer arithmetic turns the const result back into a writable entry. The later attributes
    // shift down one place, so order is kept.
    ElementAttribute *at = element->attributeArray + (found - element->attributeArray);
    std::move(at + 1, element->attributeArray + element->size, at);
    --element->size;
}

void Document::remove(Node *child)
{
    Node *parent = child->parent;
    // Removing a node that has no parent does nothing.
    if (parent == nullptr) {
        return;
    }
    Node *next = child->nextSibling;
    Node *previous = child->m_previous;
    // The first child's m_previous is the last child, not a sibling. So only a child that is not
    // first has a previous sibling whose nextSibling points to it.
    if (child == parent->firstChild) {
        parent->firstChild = next;
    } else {
        previous->nextSibling = next;
    }
    // The node after takes the previous one, or the first child takes it as the last.
    if (next != nullptr) {
        next->m_previous = previous;
    } else if (parent->firstChild != nullptr) {
        parent->firstChild->m_previous = previous;
    }
    child->parent = child->nextSibling = child->m_previous = nullptr;
}

void Document::insertBefore(Node *parent, Node *child, Node *before)
{
    // The child is detached first, so moving a node within its own parent also keeps the ring
    // intact.
    remove(child);
    child->parent = parent;
    child->nextSibling = before;
    Node *first = parent->firstChild;
    if (before == nullptr) {
        Node *last = parent->lastChild();
        child->m_previous = last;
        if (last != nullptr) {
            last->nextSibling = child;
        } else {
            parent->firstChild = first = child;
        }
        // The new child is now last, so the first child points back to it. A lone child points to
        // itself.
        first->m_previous = child;
        return;
    }
    // The child takes over before's previous link. When before is the first child, that link is
    // the last child, so the ring stays closed.
    child->m_previous = before->m_previous;
    if (before == first) {
        parent->firstChild = child;
    } else {
        before->m_previous->nextSibling = child;
    }
    before->m_previous = child;
}

void Document::appendChild(Node *parent, Node *child)
{
    insertBefore(parent, child, nullptr);
}

Node *Document::templateContents(Node *templateElement)
{
    // operator[] adds a null entry on first lookup, and the fragment is made then. The const
    // overload makes nothing and returns nullptr for a template whose contents were never made.
    Node *&contents = m_templateContents[templateElement];
    if (contents == nullptr) {
        contents = createFragment();
    }
    return contents;
}

const Node *Document::templateContents(const Node *templateElement) const
{
    const auto found = m_templateContents.find(templateElement);
    return found == m_templateContents.end() ? nullptr : found->second;
}

Tag Document::intern(std::string_view name)
{
    const std::uint32_t hash = nameHash(name);
    const Tag known = knownTag(name, hash);
    // KnownCount is returned by knownTag() when the name is not in the known table.
    if (known != Tag::KnownCount) {
        return known;
    }
    // Growing happens before the slot is looked up, because growing would invalidate the returned
    // reference. It also keeps the table at most half full. The empty table grows to 64 slots.
    // With 32 names stored, adding another grows it to 128.
    if (m_otherNameSlots.size() < 2 * (m_otherNames.size() + 1)) {
        growOtherNameSlots();
    }
    std::uint64_t &slot = otherNameSlot(name, hash);
    if (slot == 0) {
        // Ids must fit Node::name's 24 bits.
        if (std::size_t(Tag::KnownCount) + m_otherNames.size() >= s_maximumNames) {
            throw std::bad_alloc();
        }
        m_otherNames.push_back(store(name));
        // The index is stored as index + 1, so that 0 can mean an empty slot.
        slot = std::uint64_t(hash) << 32 | m_otherNames.size();
    }
    // The first other name gets slot value 1 and so id KnownCount + 0.
    return static_cast<Tag>(static_cast<std::uint32_t>(Tag::KnownCount) + std::uint32_t(slot) - 1);
}

// The slot that holds the name, or the empty one where it goes (probing the next slot).
std::uint64_t &Document::otherNameSlot(std::string_view name, std::uint32_t hash)
{
    // The size is 64 times a power of two, so masking wraps the probe. The table is never full, so
    // the loop always reaches an empty slot.
    const std::size_t mask = m_otherNameSlots.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        std::uint64_t &slot = m_otherNameSlots[index];
        // The stored hash is compared first, so most non-matching slots read no name.
        if (slot == 0 || (slot >> 32 == hash && sameName(m_otherNames[std::uint32_t(slot) - 1], name))) {
            return slot;
        }
    }
}

void Document::growOtherNameSlots()
{
    // Slots keep only a hash and an index, so every name is placed again from m_otherNames.
    m_otherNameSlots.assign(std::max<std::size_t>(64, 2 * m_otherNameSlots.size()), 0);
    for (std::size_t index = 0; index < m_otherNames.size(); ++index) {
        const std::uint32_t hash = nameHash(m_otherNames[index]);
        otherNameSlot(m_otherNames[index], hash) = std::uint64_t(hash) << 32 | (index + 1);
    }
}

std::string_view Document::name(Tag tag) const
{
    if (tag < Tag::KnownCount) {
        return knownTagName(tag);
    }
    // Ids from KnownCount on index m_otherNames in the order the names were first interned.
    return m_otherNames[static_cast<std::uint32_t>(tag) - static_cast<std::uint32_t>(Tag::KnownCount)];
}

} // namespace folioweld::engine
