// The tokens that the HTML tokenizer hands to the tree builder (the HTML
// standard's tokenization stage, its output side).
#pragma once

#include <string>
#include <vector>

namespace folioweld::engine {

struct Attribute {
    std::string name; // lower-cased as read; the tree builder adjusts foreign names
    std::string value; // UTF-8, character references resolved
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
    std::vector<Attribute> attributes;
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
