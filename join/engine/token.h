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

// A tag's attributes, their names and values one after another in one buffer
// with two offsets each, so that a tag with a million attributes costs little
// more than its text.
class TagAttributes
{
public:
    std::size_t size() const { return m_starts.size(); }
    bool empty() const { return m_starts.empty(); }
    Attribute operator[](std::size_t index) const
    {
        const std::string_view text = m_text;
        const Starts &starts = m_starts[index];
        const std::size_t end = index + 1 < m_starts.size() ? m_starts[index + 1].name : text.size();
        return {text.substr(starts.name, starts.value - starts.name), text.substr(starts.value, end - starts.value)};
    }

    // The tokenizer builds the last attribute at the end of text(): first its
    // name, then, after finishName(), its value.
    std::string &text() { return m_text; }
    void add() { m_starts.push_back({end(), end()}); }
    void finishName() { m_starts.back().value = end(); }
    void dropLast()
    {
        m_text.resize(m_starts.back().name);
        m_starts.pop_back();
    }
    void clear()
    {
        m_text.clear();
        m_starts.clear();
    }

private:
    struct Starts {
        std::uint32_t name;
        std::uint32_t value;
    };

    std::uint32_t end() const { return static_cast<std::uint32_t>(m_text.size()); }

    std::string m_text;
    std::vector<Starts> m_starts;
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
    // A tag's name, lower-cased; a doctype's name.
    std::string name;
    // A start tag's attributes in source order; of two with one name the first
    // is kept. An end tag's attributes are dropped.
    TagAttributes attributes;
    bool selfClosing = false;
    // Character: a run of characters, UTF-8. A U+0000 read in the data state
    // or in a CDATA section comes as a token of its own whose data is exactly
    // one NUL byte (the tree builder decides its fate); every other state has
    // already turned it into U+FFFD. Comment: the comment's text.
    std::string data;
    // Doctype only.
    bool forceQuirks = false;
    bool hasName = false;
    bool hasPublicId = false;
    bool hasSystemId = false;
    std::string publicId;
    std::string systemId;
};

} // namespace folioweld::engine
