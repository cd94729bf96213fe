// The element names the tree builder knows by heart, interned to small
// integers so that every "is this one of ..." test compares integers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace folioweld::engine {

// One row per name, sorted by the bytes of the name (upper case before lower
// case); names.cpp checks the order and finds a name by its hash.
#define FOLIOWELD_ENGINE_TAGS(X)                                                                                                                               \
    X(A, "a")                                                                                                                                                  \
    X(Address, "address")                                                                                                                                      \
    X(AnnotationXml, "annotation-xml")                                                                                                                         \
    X(Applet, "applet")                                                                                                                                        \
    X(Area, "area")                                                                                                                                            \
    X(Article, "article")                                                                                                                                      \
    X(Aside, "aside")                                                                                                                                          \
    X(B, "b")                                                                                                                                                  \
    X(Base, "base")                                                                                                                                            \
    X(Basefont, "basefont")                                                                                                                                    \
    X(Bgsound, "bgsound")                                                                                                                                      \
    X(Big, "big")                                                                                                                                              \
    X(Blockquote, "blockquote")                                                                                                                                \
    X(Body, "body")                                                                                                                                            \
    X(Br, "br")                                                                                                                                                \
    X(Button, "button")                                                                                                                                        \
    X(Caption, "caption")                                                                                                                                      \
    X(Center, "center")                                                                                                                                        \
    X(Code, "code")                                                                                                                                            \
    X(Col, "col")                                                                                                                                              \
    X(Colgroup, "colgroup")                                                                                                                                    \
    X(Dd, "dd")                                                                                                                                                \
    X(Desc, "desc")                                                                                                                                            \
    X(Details, "details")                                                                                                                                      \
    X(Dialog, "dialog")                                                                                                                                        \
    X(Dir, "dir")                                                                                                                                              \
    X(Div, "div")                                                                                                                                              \
    X(Dl, "dl")                                                                                                                                                \
    X(Dt, "dt")                                                                                                                                                \
    X(Em, "em")                                                                                                                                                \
    X(Embed, "embed")                                                                                                                                          \
    X(Fieldset, "fieldset")                                                                                                                                    \
    X(Figcaption, "figcaption")                                                                                                                                \
    X(Figure, "figure")                                                                                                                                        \
    X(Font, "font")                                                                                                                                            \
    X(Footer, "footer")                                                                                                                                        \
    X(ForeignObject, "foreignObject")                                                                                                                          \
    X(Form, "form")                                                                                                                                            \
    X(Frame, "frame")                                                                                                                                          \
    X(Frameset, "frameset")                                                                                                                                    \
    X(H1, "h1")                                                                                                                                                \
    X(H2, "h2")                                                                                                                                                \
    X(H3, "h3")                                                                                                                                                \
    X(H4, "h4")                                                                                                                                                \
    X(H5, "h5")                                                                                                                                                \
    X(H6, "h6")                                                                                                                                                \
    X(Head, "head")                                                                                                                                            \
    X(Header, "header")                                                                                                                                        \
    X(Hgroup, "hgroup")                                                                                                                                        \
    X(Hr, "hr")                                                                                                                                                \
    X(Html, "html")                                                                                                                                            \
    X(I, "i")                                                                                                                                                  \
    X(Iframe, "iframe")                                                                                                                                        \
    X(Image, "image")                                                                                                                                          \
    X(Img, "img")                                                                                                                                              \
    X(Input, "input")                                                                                                                                          \
    X(Keygen, "keygen")                                                                                                                                        \
    X(Li, "li")                                                                                                                                                \
    X(Link, "link")                                                                                                                                            \
    X(Listing, "listing")                                                                                                                                      \
    X(Main, "main")                                                                                                                                            \
    X(Malignmark, "malignmark")                                                                                                                                \
    X(Marquee, "marquee")                                                                                                                                      \
    X(Math, "math")                                                                                                                                            \
    X(Menu, "menu")                                                                                                                                            \
    X(Meta, "meta")                                                                                                                                            \
    X(Mglyph, "mglyph")                                                                                                                                        \
    X(Mi, "mi")                                                                                                                                                \
    X(Mn, "mn")                                                                                                                                                \
    X(Mo, "mo")                                                                                                                                                \
    X(Ms, "ms")                                                                                                                                                \
    X(Mtext, "mtext")                                                                                                                                          \
    X(Nav, "nav")                                                                                                                                              \
    X(Nobr, "nobr")                                                                                                                                            \
    X(Noembed, "noembed")                                                                                                                                      \
    X(Noframes, "noframes")                                                                                                                                    \
    X(Noscript, "noscript")                                                                                                                                    \
    X(Object, "object")                                                                                                                                        \
    X(Ol, "ol")                                                                                                                                                \
    X(Optgroup, "optgroup")                                                                                                                                    \
    X(Option, "option")                                                                                                                                        \
    X(P, "p")                                                                                                                                                  \
    X(Param, "param")                                                                                                                                          \
    X(Plaintext, "plaintext")                                                                                                                                  \
    X(Pre, "pre")                                                                                                                                              \
    X(Rb, "rb")                                                                                                                                                \
    X(Rp, "rp")                                                                                                                                                \
    X(Rt, "rt")                                                                                                                                                \
    X(Rtc, "rtc")                                                                                                                                              \
    X(Ruby, "ruby")                                                                                                                                            \
    X(S, "s")                                                                                                                                                  \
    X(Script, "script")                                                                                                                                        \
    X(Search, "search")                                                                                                                                        \
    X(Section, "section")                                                                                                                                      \
    X(Select, "select")                                                                                                                                        \
    X(Selectedcontent, "selectedcontent")                                                                                                                      \
    X(Small, "small")                                                                                                                                          \
    X(Source, "source")                                                                                                                                        \
    X(Span, "span")                                                                                                                                            \
    X(Strike, "strike")                                                                                                                                        \
    X(Strong, "strong")                                                                                                                                        \
    X(Style, "style")                                                                                                                                          \
    X(Sub, "sub")                                                                                                                                              \
    X(Summary, "summary")                                                                                                                                      \
    X(Sup, "sup")                                                                                                                                              \
    X(Svg, "svg")                                                                                                                                              \
    X(Table, "table")                                                                                                                                          \
    X(Tbody, "tbody")                                                                                                                                          \
    X(Td, "td")                                                                                                                                                \
    X(Template, "template")                                                                                                                                    \
    X(Textarea, "textarea")                                                                                                                                    \
    X(Tfoot, "tfoot")                                                                                                                                          \
    X(Th, "th")                                                                                                                                                \
    X(Thead, "thead")                                                                                                                                          \
    X(Title, "title")                                                                                                                                          \
    X(Tr, "tr")                                                                                                                                                \
    X(Track, "track")                                                                                                                                          \
    X(Tt, "tt")                                                                                                                                                \
    X(U, "u")                                                                                                                                                  \
    X(Ul, "ul")                                                                                                                                                \
    X(Var, "var")                                                                                                                                              \
    X(Wbr, "wbr")                                                                                                                                              \
    X(Xmp, "xmp")

// A name id. The known names come first, in the table's order; a document
// gives every other name the next free number.
enum class Tag : std::uint32_t {
// Each row expands to its identifier, so a tag's number is its row's position: A is 0, Address is
// 1, and so on. names.cpp builds its array of texts from the same rows in the same order. That is
// why knownTag can turn an array index straight into a Tag and knownTagName can index the array by
// a tag. Inserting or moving a row renumbers every tag after it.
#define FOLIOWELD_ENGINE_TAG_ENUM(id, text) id,
    // KnownCount comes after the last row and equals the number of rows. It sizes the arrays here
    // and in names.cpp, and knownTag returns it for a name that is not known. Any value from it
    // upward lies outside every known-name array, which is why TagBits::of tests against it before
    // indexing.
    FOLIOWELD_ENGINE_TAGS(FOLIOWELD_ENGINE_TAG_ENUM)
#undef FOLIOWELD_ENGINE_TAG_ENUM
    KnownCount
};

// Bits of some meaning for each known element name, set by lists of names
// (at compile time); an unknown name has none of them.
template<typename Bits>
struct TagBits {
    // There is one entry per known tag, indexed by the tag's number. The {} zero-initialises every
    // entry, so a tag that no set call names has no bits. Bits can be any type that supports |=
    // and has a zero value Bits{}.
    std::array<Bits, static_cast<std::size_t>(Tag::KnownCount)> bits{};

    // Being constexpr, it can run in a constant expression, so a whole table can be built at
    // compile time. Flags accumulate: set({Tag::P, Tag::Div}, 1) followed by set({Tag::P}, 2)
    // leaves P with 3 and Div with 1. Listing a tag twice does no harm, because OR adds nothing
    // new.
    constexpr void set(std::initializer_list<Tag> tags, Bits flag)
    {
        for (const Tag tag : tags) {
            // Each tag passed must be a known one, below Tag::KnownCount, since it indexes the
            // array without a check.
            bits[static_cast<std::size_t>(tag)] |= flag;
        }
    }
    // Unlike set, this checks the range: a tag a document numbered beyond the known ones, or
    // KnownCount itself, gets Bits{} instead of reading past the array. The < compares the
    // underlying uint32 values, which follow the enumerator order.
    constexpr Bits of(Tag tag) const { return tag < Tag::KnownCount ? bits[static_cast<std::size_t>(tag)] : Bits{}; }
};

// The hash of a name that the tables of names are kept by (FNV-1a): names
// are short, so a byte at a time is quick.
constexpr std::uint32_t nameHash(std::string_view name)
{
    // 2166136261 and 16777619 are the 32-bit FNV offset basis and prime. Because the function is
    // constexpr, it fills the slot table in names.cpp at compile time and hashes names at run
    // time, so both sides agree on every slot. Changing the hash moves only where names sit, since
    // knownTag probes with this same function.
    std::uint32_t hash = 2166136261u;
    // Every byte counts exactly as given, with no case folding: "DIV" hashes differently from
    // "div", and sameName would reject it anyway. The table therefore finds only names spelled as
    // in the rows, such as "foreignObject" with its capital O.
    for (const char character : name) {
        // XOR first, then multiply: that order is what makes it FNV-1a. The cast to unsigned char
        // keeps a byte of 0x80 or above in 0..255; a signed char would widen to a negative value
        // and flip the top 24 bits of the hash. The product wraps modulo 2^32, which is defined
        // for unsigned arithmetic.
        hash = (hash ^ static_cast<unsigned char>(character)) * 16777619u;
    }
    // For "a" (0x61), 0x811C9DC5 ^ 0x61 = 0x811C9DA4, and multiplying by 16777619 modulo 2^32
    // gives 0xE40C292C. Then 0xE40C292C % 512 = 300, and as the first row "a" is placed first, so
    // it sits in slot 300 of names.cpp's table.
    return hash;
}

// Whether two names are the same: names are short, so a byte at a time is
// quicker than a call of memcmp.
constexpr bool sameName(std::string_view left, std::string_view right)
{
    // Comparing lengths first settles most mismatches at once. It also keeps right[index] below in
    // range, since the loop runs only over left's length.
    if (left.size() != right.size()) {
        return false;
    }
    // Case matters here, as it does in nameHash, so the two always agree on which names are the
    // same.
    for (std::size_t index = 0; index < left.size(); ++index) {
        if (left[index] != right[index]) {
            // The first differing byte ends the scan; "dd" and "dt" differ at index 1.
            return false;
        }
    }
    // Reached only when the lengths match and every byte agrees.
    return true;
}

// The known name with this text, or Tag::KnownCount when it is none of them;
// hash: nameHash(name), when the caller has it already.
Tag knownTag(std::string_view name);
// The hash is taken on trust: it chooses only where probing starts, and sameName confirms every
// candidate. A hash that is not nameHash(name) can therefore make a known name come back as
// Tag::KnownCount, but it never yields a different tag.
Tag knownTag(std::string_view name, std::uint32_t hash);

// The text of a known name.
std::string_view knownTagName(Tag tag);

} // namespace folioweld::engine
