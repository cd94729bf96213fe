// A seeded generator of tag soup for the engine's differential test: small
// pages full of what makes HTML parsers disagree (misnested formatting,
// tables with stray content, forms, SVG and MathML, character references,
// odd attribute quoting, NULs, CR/LF, templates, select and option).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace folioweld::engine::test {

class TagSoup
{
public:
    // The same seed gives the same pages, in the same order.
    explicit TagSoup(std::uint32_t seed);

    // The next page, valid UTF-8, of up to about pieces constructs: tags,
    // texts, references and comments, each a string of its own, so that a test
    // can cut a page down piece by piece.
    std::vector<std::string> page(int pieces = 40);

private:
    std::string piece();
    void startTag(std::string &out);
    void endTag(std::string &out);
    void attribute(std::string &out);
    void text(std::string &out);
    void characterReference(std::string &out);
    void comment(std::string &out);
    void doctype(std::string &out);

    int below(int bound); // a number in [0, bound)
    bool chance(int percent) { return below(100) < percent; }
    template<std::size_t N>
    const char *pick(const char *const (&choices)[N])
    {
        return choices[below(int(N))];
    }

    std::mt19937 m_random;
};

} // namespace folioweld::engine::test
