// The tokens that the HTML tokenizer hands to the tree builder (the HTML
// standard's tokenization stage, its output side).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folioweld::engine {

// One attribute of a tag, seen in place in its token: valid until the
// tokenizer reads the next token.
struct Attribute {
    std::string_view name; // lower-cased as read; the tree builder adjusts foreign names
    std::string_view value; // UTF-8, character references resolved
};

// A tag's attributes, each name and value a view of the page where it stands
// as written, or a copy kept here where the tokenizer changed it (a lowered
// letter, a resolved character reference): a tag with a million attributes
// costs a few words an attribute.
class TagAttributes
{
public:
    std::size_t size() const { return m_attributes.size(); }
    bool empty() const { return m_attributes.empty(); }
    Attribute operator[](std::size_t index) const
    {
        const Entry &entry = m_attributes[index];
        return {text(entry.name), text(entry.value)};
    }

    // The tokenizer's side. A new tag starts at tagStart in the page; each
    // name or value is a view of the page from there on (asWritten) or text
    // of the tokenizer's own, copied here.
    void clear(const char *tagStart)
    {
        m_tagStart = tagStart;
        m_attributes.clear();
        m_copies.clear();
    }
    void add(std::string_view name, bool asWritten) { m_attributes.push_back({keep(name, asWritten), {}}); }
    void setLastValue(std::string_view value, bool asWritten) { m_attributes.back().value = keep(value, asWritten); }
    void dropLast()
    {
        const Entry &last = m_attributes.back();
        if (last.name.size & s_copied) {
            m_copies.resize(last.name.at);
        } else if (last.value.size & s_copied) {
            m_copies.resize(last.value.at);
        }
        m_attributes.pop_back();
    }

private:
    // A stretch of the page from the tag's start, or of the copies when its
    // size has the top bit.
    struct Piece {
        std::uint32_t at = 0;
        std::uint32_t size = 0;
    };
    struct Entry {
        Piece name;
        Piece value;
    };
    static constexpr std::uint32_t s_copied = std::uint32_t(1) << 31;

    Piece keep(std::string_view text, bool asWritten)
    {
        const auto size = static_cast<std::uint32_t>(text.size());
        if (text.empty()) {
            return {};
        }
        if (asWritten) {
            return {static_cast<std::uint32_t>(text.data() - m_tagStart), size};
        }
        const auto at = static_cast<std::uint32_t>(m_copies.size());
        m_copies += text;
        return {at, size | s_copied};
    }
    std::string_view text(Piece piece) const
    {
        if (piece.size & s_copied) {
            return std::string_view(m_copies).substr(piece.at, piece.size & ~s_copied);
        }
        return {m_tagStart + piece.at, piece.size};
    }

    const char *m_tagStart = nullptr;
    std::vector<Entry> m_attributes;
    std::string m_copies;
};

struct Token {
    enum class Kind {
        Doctype,
        StartTag,
        EndTag,
        Comment,
        Character,
        EndOfFile
    };

    Kind kind = Kind::EndOfFile;
    // A tag's name, lower-cased; a doctype's name. Like data, a view of the
    // page where it stands as written, else of the tokenizer's own copy.
    std::string_view name;
    // A start tag's attributes in source order; of two with one name the first
    // is kept. An end tag's attributes are dropped.
    TagAttributes attributes;
    bool selfClosing = false;
    // Character: a run of characters, UTF-8. A U+0000 read in the data state
    // or in a CDATA section comes as a token of its own whose data is exactly
    // one NUL byte (the tree builder decides its fate); every other state has
    // already turned it into U+FFFD. Comment: the comment's text.
    std::string_view data;
    // Doctype only.
    bool forceQuirks = false;
    bool hasName = false;
    bool hasPublicId = false;
    bool hasSystemId = false;
    std::string publicId;
    std::string systemId;
};

} // namespace folioweld::engine
