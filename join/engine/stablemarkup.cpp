#include "stablemarkup.h"

#include "foreignnames.h"
#include "treebuilder.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// The markup of a tree, tokenized again, is a well-formed stream: a start tag,
// the children, the end tag (none for a void element). The fragment parse
// starts "in body" with only the root <html> open. It rebuilds the same tree
// when every start tag is inserted into the current node and every end tag pops
// the current node, with nothing else happening between. The walk keeps what
// the parser would know of the open elements (the ancestors of each node) and
// refuses every node for which the parser would do anything else: close an
// element early, move a node out of a table, read the text back differently.
// End tags need no rule of their own: in a well-formed stream each one finds
// its element as the current node, and the adoption agency then only pops it.

namespace folioweld::engine {

namespace {

// What the walk knows of an HTML element by its name, as bits.
enum Rule : std::uint16_t {
    Refused = 1 << 0, // the parser may build it otherwise, or the walk does not follow its rules
    ClosesParagraph = 1 << 1, // its start tag closes a <p> in button scope
    Heading = 1 << 2, // h1 to h6: one closes another that is the current node
    ScopeBoundary = 1 << 3, // ends the search of the default and the button scope
    Marker = 1 << 4, // puts a marker on the list of active formatting elements
    // Special elements other than address, div and p, where the search for an
    // open <li>, <dd> or <dt> ends. Only those that hold elements: one left out
    // makes the walk refuse more, never less.
    EndsItemSearch = 1 << 5,
    TextOnly = 1 << 6, // raw text or escapable raw text: a single text node at most
    RawText = 1 << 7, // its text is written as it is, ended by its end tag
    DropsLeadingNewline = 1 << 8, // the parser drops a newline right after its start tag
    TableContainer = 1 << 9, // text in it is moved out of the table unless it is white space
    BreaksOut = 1 << 10, // as a tag in SVG or MathML, it closes the foreign elements (font: with some attributes)
};

struct Rules : TagBits<std::uint16_t> {
    constexpr Rules()
    {
        using enum Tag;
        // html, head and body merge into the open ones or are dropped; frameset
        // and frame are dropped in a body; template and select have insertion
        // modes of their own; plaintext runs to the end over its end tag;
        // image becomes img; ruby's parts close open elements; selectedcontent
        // copies an option; foreignObject is the SVG name, which an HTML tag
        // gives in lower case; math and svg tags open foreign content.
        set({Html, Head, Body, Frameset, Frame, Template, Select, Selectedcontent, Plaintext, Image, Rb, Rp, Rt, Rtc, ForeignObject, Math, Svg}, Refused);
        set({B, Big, Blockquote, Body, Br, Center, Code, Dd, Div, Dl, Dt, Em, Embed, Font, H1, H2, H3, H4, H5, H6, Head, Hr, I, Img, Li, Listing, Menu, Meta,
                Nobr, Ol, P, Pre, Ruby, S, Small, Span, Strong, Strike, Sub, Sup, Table, Tt, U, Ul, Var},
            BreaksOut);
        set({Address, Article, Aside, Blockquote, Center, Details, Dialog, Dir, Div, Dl, Fieldset, Figcaption, Figure, Footer, Header, Hgroup, Main, Menu, Nav,
                Ol, P, Search, Section, Summary, Ul, H1, H2, H3, H4, H5, H6, Pre, Listing, Form, Li, Dd, Dt, Hr, Xmp},
            ClosesParagraph); // not table: the fragment's document is in quirks mode
        set({H1, H2, H3, H4, H5, H6}, Heading);
        set({Applet, Caption, Html, Table, Td, Th, Marquee, Object, Select, Template}, ScopeBoundary);
        set({Applet, Marquee, Object, Td, Th, Caption, Template}, Marker);
        set({Applet, Article, Aside, Blockquote, Button, Caption, Center, Dd, Details, Dir, Dl, Dt, Fieldset, Figcaption, Figure, Footer, Form, H1, H2, H3, H4,
                H5, H6, Header, Hgroup, Li, Listing, Main, Marquee, Menu, Nav, Object, Ol, Pre, Section, Summary, Table, Tbody, Td, Tfoot, Th, Thead, Tr, Ul},
            EndsItemSearch);
        set({Style, Script, Xmp, Iframe, Noembed, Noframes, Noscript}, TextOnly | RawText); // noscript: the parse has scripting
        set({Textarea, Title}, TextOnly);
        set({Pre, Listing, Textarea}, DropsLeadingNewline);
        set({Table, Tbody, Thead, Tfoot, Tr, Colgroup}, TableContainer);
    }
};
constexpr Rules s_rules;

// The open elements of the fragment parse are the root <html> and the
// ancestors under the body; with more than the parser's limit, it would put a
// node elsewhere. A margin below the limit costs nothing on real pages.
constexpr std::size_t s_deepest = TreeBuilder::s_maximumDepth - 8;
// Beyond this many attributes an element is refused rather than checked for twins.
constexpr std::size_t s_mostAttributes = 32;

std::uint16_t rulesOf(Tag tag)
{
    return s_rules.of(tag);
}

std::uint16_t rulesOf(const Node *element)
{
    return element->ns == Namespace::Html ? rulesOf(element->name) : 0;
}

bool isOneOf(Tag tag, std::initializer_list<Tag> tags)
{
    for (const Tag candidate : tags) {
        if (candidate == tag) {
            return true;
        }
    }
    return false;
}

bool isAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

char asciiLower(char c)
{
    return isAsciiUpper(c) ? char(c + ('a' - 'A')) : c;
}

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool isAllWhitespace(std::string_view text)
{
    for (const char c : text) {
        if (!isWhitespace(c)) {
            return false;
        }
    }
    return true;
}

// CR becomes LF and NUL becomes U+FFFD or is dropped, whatever the tokenizer's state.
bool holdsCrOrNul(std::string_view text)
{
    return text.find('\r') != std::string_view::npos || text.find('\0') != std::string_view::npos; // each one memchr
}

bool inTablePlace(Tag tag, const Node *parent);

// Whether the tokenizer reads the name back, but for the case of its ASCII
// letters (it lowers them): nothing in it ends a name. An attribute's may
// begin with '=', a tag's begins with a letter.
bool readsAsName(std::string_view name, bool attribute)
{
    if (name.empty() || (!attribute && !isAsciiUpper(name[0]) && !(name[0] >= 'a' && name[0] <= 'z'))) {
        return false;
    }
    for (std::size_t index = 0; index < name.size(); ++index) {
        const char c = name[index];
        if (isWhitespace(c) || c == '/' || c == '>' || c == '\0' || (c == '=' && index > 0)) {
            return false;
        }
    }
    return true;
}

bool holdsAsciiUpper(std::string_view name)
{
    for (const char c : name) {
        if (isAsciiUpper(c)) {
            return true;
        }
    }
    return false;
}

// A name as the tokenizer reads it, lowered in room of its own; empty when
// the name is longer than any the walk expects.
class LowerCased
{
public:
    explicit LowerCased(std::string_view name)
    {
        if (name.size() <= m_room.size()) {
            for (const char c : name) {
                m_room[m_size++] = asciiLower(c);
            }
        }
    }
    std::string_view view() const { return {m_room.data(), m_size}; }

private:
    std::array<char, 64> m_room;
    std::size_t m_size = 0;
};

// An attribute of an SVG or MathML element: the name the serializer writes
// for it, read back and adjusted as the tree builder adjusts a foreign
// element's attributes, names the same attribute.
bool foreignAttributeReadsBack(const ElementAttribute &attribute, Namespace ns)
{
    const std::string_view written = attribute.ns() == AttributeNamespace::None ? attribute.name() : foreignAttributeTagName(attribute);
    const LowerCased read(written);
    if (!readsAsName(written, true) || read.view().empty()) {
        return false;
    }
    const AdjustedAttributeName adjusted = adjustedForeignAttributeName(read.view(), ns);
    return adjusted.localName == attribute.name() && adjusted.ns == attribute.ns();
}

bool attributeReadsBack(const ElementAttribute &attribute, Namespace ns)
{
    if (holdsCrOrNul(attribute.value())) {
        return false;
    }
    if (ns != Namespace::Html) {
        return foreignAttributeReadsBack(attribute, ns);
    }
    return attribute.ns() == AttributeNamespace::None && readsAsName(attribute.name(), true) && !holdsAsciiUpper(attribute.name());
}

bool attributesReadBack(const Node *element)
{
    const std::span<const ElementAttribute> attributes = element->attributes();
    if (attributes.size() > s_mostAttributes) {
        return false;
    }
    for (std::size_t index = 0; index < attributes.size(); ++index) {
        const ElementAttribute &attribute = attributes[index];
        if (!attributeReadsBack(attribute, element->ns)) {
            return false;
        }
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            if (attributes[earlier].name() == attribute.name() && attributes[earlier].ns() == attribute.ns()) {
                return false; // the tokenizer keeps the first of two
            }
        }
    }
    return true;
}

// The name the serializer writes for an element is the one a tag gives it:
// lower case for HTML and MathML, the adjusted name for SVG ("clipPath").
// The known names are such names, but foreignObject outside SVG.
bool elementNameReadsBack(const Document &document, const Node *element)
{
    if (element->name < Tag::KnownCount && element->name != Tag::ForeignObject) {
        return true;
    }
    const std::string_view name = document.localName(element);
    const Namespace ns = element->ns;
    if (!readsAsName(name, false)) {
        return false;
    }
    if (ns != Namespace::Svg) {
        return !holdsAsciiUpper(name);
    }
    const LowerCased read(name);
    return !read.view().empty() && adjustedSvgTagName(read.view()) == name;
}

// SVG's and MathML's elements whose children (start tags, text) the parser
// reads with the rules of HTML. annotation-xml is refused, not listed.
bool isIntegrationPoint(const Node *element)
{
    using enum Tag;
    switch (element->ns) {
    case Namespace::Svg:
        return isOneOf(element->name, {ForeignObject, Desc, Title});
    case Namespace::MathMl:
        return isOneOf(element->name, {Mi, Mo, Mn, Ms, Mtext});
    case Namespace::Html:
        return false;
    }
    return false;
}

// Where an SVG or MathML element stands as the parser puts it. Its tag opens
// foreign content where the rules of HTML read it (<svg>, <math>); in foreign
// content it takes the namespace of its parent, and inside MathML's text
// elements only <mglyph> and <malignmark> do. HTML elements in SVG or MathML
// are refused, not followed.
bool foreignPlaceReadsBack(const Node *element, const Node *parent)
{
    using enum Tag;
    const bool opensForeignContent = element->isElement(Namespace::Svg, Svg) || element->isElement(Namespace::MathMl, Math);
    if (parent->ns == Namespace::Html) {
        return opensForeignContent && inTablePlace(element->name, parent);
    }
    if (isIntegrationPoint(parent)) {
        return opensForeignContent
            || (parent->ns == Namespace::MathMl && (element->isElement(Namespace::MathMl, Mglyph) || element->isElement(Namespace::MathMl, Malignmark)));
    }
    return element->ns == parent->ns && !element->isElement(Namespace::MathMl, AnnotationXml) && (rulesOf(element->name) & BreaksOut) == 0;
}

// A comment whose data the tokenizer reads back unchanged, with a margin:
// nothing that ends a comment early or opens one inside it.
bool commentReadsBack(std::string_view data)
{
    return !holdsCrOrNul(data) && data.find("--") == std::string_view::npos && data.find("<!") == std::string_view::npos && !data.starts_with('>')
        && !data.starts_with("->") && !data.ends_with('-');
}

// Whether raw text holds "</" and the element's name in any case, which may
// end the element early.
bool holdsEndTagOf(std::string_view text, std::string_view name)
{
    for (std::size_t at = text.find("</"); at != std::string_view::npos; at = text.find("</", at + 1)) {
        const std::string_view rest = text.substr(at + 2);
        if (rest.size() < name.size()) {
            return false;
        }
        std::size_t matched = 0;
        while (matched < name.size() && asciiLower(rest[matched]) == name[matched]) {
            ++matched;
        }
        if (matched == name.size()) {
            return true;
        }
    }
    return false;
}

// A table part stands where the parser puts it, and a table's containers hold
// no other element but script and style (which the parser inserts there).
bool inTablePlace(Tag tag, const Node *parent)
{
    using enum Tag;
    switch (tag) {
    case Caption:
    case Colgroup:
    case Tbody:
    case Thead:
    case Tfoot:
        return parent->isHtml(Table);
    case Col:
        return parent->isHtml(Colgroup);
    case Tr:
        return isOneOf(parent->name, {Tbody, Thead, Tfoot});
    case Td:
    case Th:
        return parent->isHtml(Tr);
    default:
        return (rulesOf(parent) & TableContainer) == 0 || ((tag == Script || tag == Style) && !parent->isHtml(Colgroup));
    }
}

// What the parser would find open around a node, as bits: each is what a
// start tag looks for before it is inserted.
enum Open : std::uint8_t {
    ParagraphInButtonScope = 1 << 0,
    ButtonInScope = 1 << 1,
    NobrInScope = 1 << 2,
    AnchorAfterMarker = 1 << 3, // an <a> on the list of active formatting elements
    ListItemReachable = 1 << 4, // the search for an open <li> would reach one
    DefinitionReachable = 1 << 5, // the same for <dd> and <dt>
    InForm = 1 << 6, // the form element pointer is set
};

struct Frame {
    const Node *element;
    std::uint8_t open; // for the element's children
};

class Walk
{
public:
    explicit Walk(const Document &document)
        : m_document(document)
    {
    }
    bool run(const Node *body);

private:
    bool readsBack(const Node *node) const;
    bool elementReadsBack(const Node *element) const;
    static bool startTagKeepsOpenElements(const Node *element, const Frame &parent);
    bool textReadsBack(const Node *text) const;
    void enter(const Node *element);

    const Document &m_document;
    std::vector<Frame> m_open; // the body and the ancestors of the node the walk is at
};

bool Walk::run(const Node *body)
{
    m_open.reserve(64);
    m_open.push_back({body, 0});
    const Node *node = body->firstChild;
    while (node != nullptr) {
        if (!readsBack(node)) {
            return false;
        }
        if (node->type == Node::Type::Element && node->firstChild != nullptr) {
            enter(node);
            node = node->firstChild;
            continue;
        }
        while (node->nextSibling == nullptr) {
            node = node->parent;
            if (node == body) {
                return true;
            }
            m_open.pop_back();
        }
        node = node->nextSibling;
    }
    return true;
}

bool Walk::readsBack(const Node *node) const
{
    const Node *parent = m_open.back().element;
    if ((rulesOf(parent) & TextOnly) != 0 && node->type != Node::Type::Text) {
        return false;
    }
    switch (node->type) {
    case Node::Type::Element:
        return m_open.size() <= s_deepest && elementReadsBack(node);
    case Node::Type::Text:
        return textReadsBack(node);
    case Node::Type::Comment:
        return m_open.size() <= s_deepest && commentReadsBack(node->text());
    default:
        return false;
    }
}

bool Walk::elementReadsBack(const Node *element) const
{
    const Frame &parent = m_open.back();
    if (!elementNameReadsBack(m_document, element) || !attributesReadBack(element)) {
        return false;
    }
    if (element->ns != Namespace::Html) {
        return foreignPlaceReadsBack(element, parent.element);
    }
    return parent.element->ns == Namespace::Html && (rulesOf(element) & Refused) == 0 && inTablePlace(element->name, parent.element)
        && startTagKeepsOpenElements(element, parent);
}

// Whether the start tag is inserted into the current node as it is, closing
// nothing that is open.
bool Walk::startTagKeepsOpenElements(const Node *element, const Frame &parent)
{
    using enum Tag;
    const std::uint16_t rules = rulesOf(element);
    if ((rules & ClosesParagraph) != 0 && (parent.open & ParagraphInButtonScope) != 0) {
        return false;
    }
    if ((rules & Heading) != 0 && (rulesOf(parent.element) & Heading) != 0) {
        return false;
    }
    switch (element->name) {
    case Li:
        return (parent.open & ListItemReachable) == 0;
    case Dd:
    case Dt:
        return (parent.open & DefinitionReachable) == 0;
    case Button:
        return (parent.open & ButtonInScope) == 0;
    case Nobr:
        return (parent.open & NobrInScope) == 0;
    case A:
        return (parent.open & AnchorAfterMarker) == 0;
    case Form:
        return (parent.open & InForm) == 0;
    case Option:
    case Optgroup:
        return !parent.element->isHtml(Option);
    default:
        return true;
    }
}

bool Walk::textReadsBack(const Node *text) const
{
    const std::string_view data = text->text();
    const Node *parent = m_open.back().element;
    const std::uint16_t rules = rulesOf(parent);
    if (holdsCrOrNul(data)) {
        return false;
    }
    if ((rules & TextOnly) != 0 && (parent->firstChild != text || text->nextSibling != nullptr)) {
        return false; // text split over nodes could hide an end tag between them
    }
    if ((rules & RawText) != 0 && holdsEndTagOf(data, m_document.localName(parent))) {
        return false;
    }
    if (parent->isHtml(Tag::Script) && data.find("<!--") != std::string_view::npos) {
        return false; // the tokenizer reads "<script" after it as escaped, past a </script>
    }
    if ((rules & DropsLeadingNewline) != 0 && parent->firstChild == text && (data.empty() || data.front() == '\n')) {
        return false;
    }
    return (rules & TableContainer) == 0 || isAllWhitespace(data);
}

void Walk::enter(const Node *element)
{
    using enum Tag;
    const std::uint16_t rules = rulesOf(element);
    std::uint8_t open = m_open.back().open;
    if ((rules & ScopeBoundary) != 0) {
        open &= ~(ParagraphInButtonScope | ButtonInScope | NobrInScope);
    }
    if ((rules & Marker) != 0) {
        open &= ~AnchorAfterMarker;
    }
    if ((rules & EndsItemSearch) != 0) {
        open &= ~(ListItemReachable | DefinitionReachable);
    }
    switch (element->ns == Namespace::Html ? element->name : Tag::KnownCount) {
    case P:
        open |= ParagraphInButtonScope;
        break;
    case Button:
        open = (open & ~ParagraphInButtonScope) | ButtonInScope; // it ends the button scope
        break;
    case Nobr:
        open |= NobrInScope;
        break;
    case A:
        open |= AnchorAfterMarker;
        break;
    case Li:
        open |= ListItemReachable;
        break;
    case Dd:
    case Dt:
        open |= DefinitionReachable;
        break;
    case Form:
        open |= InForm;
        break;
    default:
        break;
    }
    m_open.push_back({element, open});
}

} // namespace

bool reparsesToItself(const Document &document, const Node *body)
{
    if (body == nullptr || !body->isHtml(Tag::Body)) {
        return false;
    }
    return Walk(document).run(body);
}

} // namespace folioweld::engine
