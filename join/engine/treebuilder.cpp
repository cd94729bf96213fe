/*
 * Builds a document or fragment tree from the tokens of an HTML tokenizer. parseDocument and
 * parseFragment set up a TreeBuilder and call run, which feeds each token to process. process
 * sends the token either to the handler of the current insertion mode or to the foreign-content
 * rules for SVG and MathML. The handlers share several pieces of state: the stack of open
 * elements, the list of active formatting elements, the template mode stack, the head and form
 * pointers, and the foster-parenting flag. They build nodes only through the insert helpers, which
 * choose the parent, apply the depth limit and keep the stack and each node's open flag in step.
 * Many handlers change m_mode and then call process again on the same token, so one token may pass
 * through several modes.
 */
#include "treebuilder.h"

#include "foreignnames.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace folioweld::engine {

namespace {

// Both bits live on the node, so isOpen and the shadow-host test are bit checks rather than stack
// walks. push, closed and replaceInStack keep s_open in step with the stack.
constexpr std::uint8_t s_open = 1; // Node::parserFlags: the element is on the stack of open elements
constexpr std::uint8_t s_shadowHost = 2; // Node::parserFlags: a declarative shadow root is attached

// The five HTML whitespace characters. Vertical tab and non-ASCII spaces do not count.
bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Counts the leading whitespace bytes. Example: "  \nab" gives 3; "" and "x " give 0.
std::size_t whitespacePrefix(std::string_view text)
{
    std::size_t length = 0;
    while (length < text.size() && isWhitespace(text[length])) {
        ++length;
    }
    return length;
}

// Also true for an empty run, because its prefix length 0 equals its size 0.
bool isAllWhitespace(std::string_view text)
{
    return whitespacePrefix(text) == text.size();
}

// Matches only a character token that is exactly one NUL byte; a NUL inside a longer run is not
// caught here.
bool isNul(const Token &token)
{
    return token.kind == Token::Kind::Character && token.data.size() == 1 && token.data[0] == '\0';
}

// The lists name known tags only: a name the document met first on the page
// (an SVG <g>, a custom element) is in none of them.
inline bool isOneOf(Tag tag, std::initializer_list<Tag> tags)
{
    // A name at or past KnownCount was interned from the page, so it is rejected before the list
    // is searched.
    return tag < Tag::KnownCount && std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Text nodes, comments and same-named SVG or MathML elements all fail, because the node type and
// the namespace are checked before the name.
bool isHtmlOneOf(const Node *node, std::initializer_list<Tag> tags)
{
    return node->type == Node::Type::Element && node->ns == Namespace::Html && isOneOf(node->name, tags);
}

// Folds only A-Z, by adding 32 to each, and compares lengths first. Example: "Hidden" equals
// "hidden", but "hidden " does not.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y); });
}

// Returns the value of the first attribute whose name matches exactly, case included. nullopt
// tells an absent attribute apart from one with an empty value.
std::optional<std::string_view> findAttribute(const Token &token, std::string_view name)
{
    for (std::size_t index = 0; index < token.attributes.size(); ++index) {
        if (const Attribute attribute = token.attributes[index]; attribute.name == name) {
            return attribute.value;
        }
    }
    return std::nullopt;
}

// What the tree builder needs to know of an HTML element by its name, as bits.
enum HtmlTagFlag : std::uint8_t {
    // Special elements end the search of inBodyOtherEndTag and are the candidates for the adoption
    // agency's furthest block.
    Special = 1,
    DefaultScopeBoundary = 2, // also ends the list item, button and table scopes' searches ...
    TableScopeBoundary = 4, // ... which add a few of their own
    // ImpliedEndTag is popped by generateImpliedEndTags. ThoroughImpliedEndTag adds the table
    // parts and is used only when a template ends.
    ImpliedEndTag = 8,
    ThoroughImpliedEndTag = 16,
    ModeSetting = 32, // decides the insertion mode when it is reset
};

// One byte of HtmlTagFlag bits per known tag, filled at compile time. s_htmlStackKinds is derived
// from it.
struct HtmlTagFlags : TagBits<std::uint8_t> {
    constexpr HtmlTagFlags()
    {
        using enum Tag;
        set({Address, Applet, Area, Article, Aside, Base, Basefont, Bgsound, Blockquote, Body, Br, Button, Caption, Center, Col, Colgroup, Dd, Details, Dir,
                Div, Dl, Dt, Embed, Fieldset, Figcaption, Figure, Footer, Form, Frame, Frameset, H1, H2, H3, H4, H5, H6, Head, Header, Hgroup, Hr, Html, Iframe,
                Img, Input, Keygen, Li, Link, Listing, Main, Marquee, Menu, Meta, Nav, Noembed, Noframes, Noscript, Object, Ol, P, Param, Plaintext, Pre,
                Script, Section, Select, Source, Style, Summary, Table, Tbody, Td, Template, Textarea, Tfoot, Th, Thead, Title, Tr, Track, Ul, Wbr, Xmp},
            Special); // without <search>, as Chromium: it closes a <p> but is no furthest block for </a>
        // Chromium ends scopes at a <select> too, so markup inside a select stays inside it.
        set({Applet, Caption, Html, Table, Td, Th, Marquee, Object, Select, Template}, DefaultScopeBoundary);
        set({Html, Table, Template}, TableScopeBoundary);
        set({Dd, Dt, Li, Optgroup, Option, P, Rb, Rp, Rt, Rtc}, ImpliedEndTag | ThoroughImpliedEndTag);
        set({Caption, Colgroup, Tbody, Td, Tfoot, Th, Thead, Tr}, ThoroughImpliedEndTag);
        set({Body, Caption, Colgroup, Frameset, Head, Html, Table, Tbody, Td, Template, Tfoot, Th, Thead, Tr}, ModeSetting);
    }
};
// Must be defined before s_htmlStackKinds, whose constexpr constructor reads its bits.
constexpr HtmlTagFlags s_htmlTagFlags;

// Non-elements and foreign elements have no flags, so the implied-end-tag loops stop at them.
bool hasHtmlFlag(const Node *node, std::uint8_t flag)
{
    return node->type == Node::Type::Element && node->ns == Namespace::Html && (s_htmlTagFlags.of(node->name) & flag) != 0;
}

// MathML's text integration points and SVG's HTML integration points, which
// are special and end every scope but the table scope.
bool isForeignBoundary(const Node *node)
{
    using enum Tag;
    // annotation-xml counts here whatever its encoding, unlike isHtmlIntegrationPoint, so it ends
    // scopes even when it is not an integration point.
    switch (node->ns) {
    case Namespace::MathMl:
        return isOneOf(node->name, {Mi, Mo, Mn, Ms, Mtext, AnnotationXml});
    case Namespace::Svg:
        return isOneOf(node->name, {ForeignObject, Desc, Title});
    case Namespace::Html:
        return false;
    }
    return false;
}

bool isSpecial(const Node *node)
{
    // HTML elements go by the flag table; a foreign element is special only when it is one of the
    // boundary elements.
    return node->ns == Namespace::Html ? hasHtmlFlag(node, Special) : isForeignBoundary(node);
}

// The kinds the stack of open elements indexes an HTML element by, per name.
// A scope's search ends at its boundaries: the default scope's end the list
// item scope's (which adds <ol> and <ul>) and the button scope's (<button>);
// the table scope has its own.
struct HtmlStackKinds : TagBits<std::uint8_t> {
    // Translates each tag's flags into stack kinds. Example: Table, which has
    // DefaultScopeBoundary, TableScopeBoundary, Special and ModeSetting, becomes DefaultScope,
    // ListItemScope, ButtonScope, TableScope, Special, ModeSetting and ListItemStop.
    constexpr HtmlStackKinds()
    {
        for (std::size_t tag = 0; tag < bits.size(); ++tag) {
            const std::uint8_t flags = s_htmlTagFlags.bits[tag];
            bits[tag] = ((flags & DefaultScopeBoundary) != 0 ? OpenElements::DefaultScope | OpenElements::ListItemScope | OpenElements::ButtonScope : 0)
                | ((flags & TableScopeBoundary) != 0 ? OpenElements::TableScope : 0) | ((flags & Special) != 0 ? OpenElements::Special : 0)
                | ((flags & ModeSetting) != 0 ? OpenElements::ModeSetting : 0) | ((flags & Special) != 0 ? OpenElements::ListItemStop : 0);
        }
        // Address, div and p are special, but an open <li> or <dd> behind them must still be
        // closed by a new item, so they lose ListItemStop.
        for (const Tag tag : {Tag::Address, Tag::Div, Tag::P}) {
            bits[static_cast<std::size_t>(tag)] &= ~OpenElements::ListItemStop;
        }
        // Ol and ul end only the list-item scope, and button ends only the button scope, on top of
        // the default boundaries they inherit.
        bits[static_cast<std::size_t>(Tag::Ol)] |= OpenElements::ListItemScope;
        bits[static_cast<std::size_t>(Tag::Ul)] |= OpenElements::ListItemScope;
        bits[static_cast<std::size_t>(Tag::Button)] |= OpenElements::ButtonScope;
    }
};
constexpr HtmlStackKinds s_htmlStackKinds;

// The kinds of element the stack of open elements finds without a walk.
std::uint8_t stackKindsOf(const Node *node)
{
    // Foreign elements never get the HtmlElement bit, so topmostOfKind(HtmlElement) finds the
    // nearest HTML element for foreignOtherEndTag.
    if (node->ns != Namespace::Html) {
        return isForeignBoundary(node)
            ? OpenElements::DefaultScope | OpenElements::ListItemScope | OpenElements::ButtonScope | OpenElements::Special | OpenElements::ListItemStop
            : 0;
    }
    return OpenElements::HtmlElement | s_htmlStackKinds.of(node->name);
}

// A custom element's name: a lower-case letter first, a hyphen, no upper case, none of the reserved names.
bool isCustomElementName(std::string_view name)
{
    static constexpr std::string_view reserved[] = {
        "annotation-xml", "color-profile", "font-face", "font-face-src", "font-face-uri", "font-face-format", "font-face-name", "missing-glyph"};
    // Example: "my-el" passes; "My-el" fails on the capital; "font-face" fails as reserved; "x"
    // fails for lack of a hyphen.
    return !name.empty() && name[0] >= 'a' && name[0] <= 'z' && name.find('-') != std::string_view::npos
        && std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })
        && std::find(std::begin(reserved), std::end(reserved), name) == std::end(reserved);
}

// Only HTML elements qualify: those on the fixed list, or those whose local name is a valid custom
// element name. The local name is used because a custom name has no known Tag.
bool canHostShadowRoot(const Document &document, const Node *element)
{
    using enum Tag;
    if (element->type != Node::Type::Element || element->ns != Namespace::Html) {
        return false;
    }
    return isOneOf(element->name, {Article, Aside, Blockquote, Body, Div, Footer, H1, H2, H3, H4, H5, H6, Header, Main, Nav, P, Section, Span})
        || isCustomElementName(document.localName(element));
}

// The doctype's verdict on the document's mode.
QuirksMode quirksModeOf(const Token &doctype)
{
    // The checks run top to bottom and the first match wins. Public and system ids are compared
    // after ASCII lower-casing, and hasPublicId and hasSystemId tell a missing id apart from an
    // empty one.
    static constexpr std::string_view quirkyPublicPrefixes[] = {
        "+//silmaril//dtd html pro v0r11 19970101//",
        "-//as//dtd html 3.0 aswedit + extensions//",
        "-//advasoft ltd//dtd html 3.0 aswedit + extensions//",
        "-//ietf//dtd html 2.0 level 1//",
        "-//ietf//dtd html 2.0 level 2//",
        "-//ietf//dtd html 2.0 strict level 1//",
        "-//ietf//dtd html 2.0 strict level 2//",
        "-//ietf//dtd html 2.0 strict//",
        "-//ietf//dtd html 2.0//",
        "-//ietf//dtd html 2.1e//",
        "-//ietf//dtd html 3.0//",
        "-//ietf//dtd html 3.2 final//",
        "-//ietf//dtd html 3.2//",
        "-//ietf//dtd html 3//",
        "-//ietf//dtd html level 0//",
        "-//ietf//dtd html level 1//",
        "-//ietf//dtd html level 2//",
        "-//ietf//dtd html level 3//",
        "-//ietf//dtd html strict level 0//",
        "-//ietf//dtd html strict level 1//",
        "-//ietf//dtd html strict level 2//",
        "-//ietf//dtd html strict level 3//",
        "-//ietf//dtd html strict//",
        "-//ietf//dtd html//",
        "-//metrius//dtd metrius presentational//",
        "-//microsoft//dtd internet explorer 2.0 html strict//",
        "-//microsoft//dtd internet explorer 2.0 html//",
        "-//microsoft//dtd internet explorer 2.0 tables//",
        "-//microsoft//dtd internet explorer 3.0 html strict//",
        "-//microsoft//dtd internet explorer 3.0 html//",
        "-//microsoft//dtd internet explorer 3.0 tables//",
        "-//netscape comm. corp.//dtd html//",
        "-//netscape comm. corp.//dtd strict html//",
        "-//o'reilly and associates//dtd html 2.0//",
        "-//o'reilly and associates//dtd html extended 1.0//",
        "-//o'reilly and associates//dtd html extended relaxed 1.0//",
        "-//sq//dtd html 2.0 hotmetal + extensions//",
        "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//",
        "-//softquad//dtd hotmetal pro 4.0::19970916::extensions to html 4.0//",
        "-//spyglass//dtd html 2.0 extended//",
        "-//sun microsystems corp.//dtd hotjava html//",
        "-//sun microsystems corp.//dtd hotjava strict html//",
        "-//w3c//dtd html 3 1995-03-24//",
        "-//w3c//dtd html 3.2 draft//",
        "-//w3c//dtd html 3.2 final//",
        "-//w3c//dtd html 3.2//",
        "-//w3c//dtd html 3.2s draft//",
        "-//w3c//dtd html 4.0 frameset//",
        "-//w3c//dtd html 4.0 transitional//",
        "-//w3c//dtd html experimental 19960712//",
        "-//w3c//dtd html experimental 970421//",
        "-//w3c//dtd w3 html//",
        "-//w3o//dtd w3 html 3.0//",
        "-//webtechs//dtd mozilla html 2.0//",
        "-//webtechs//dtd mozilla html//",
    };
    // An owning ASCII-lower-cased copy, so the prefix checks below are case-insensitive.
    auto lower = [](std::string_view text) {
        std::string result(text);
        for (char &c : result) {
            if (c >= 'A' && c <= 'Z') {
                c = char(c + 32);
            }
        }
        return result;
    };
    const std::string publicId = lower(doctype.publicId);
    const std::string systemId = lower(doctype.systemId);
    auto publicStartsWith = [&](std::string_view prefix) { return std::string_view(publicId).starts_with(prefix); };
    // A doctype with any name other than html, or one flagged by the tokenizer, forces quirks
    // before the ids are read.
    if (doctype.forceQuirks || doctype.name != "html") {
        return QuirksMode::Quirks;
    }
    // These are whole-id matches, not prefixes.
    if (doctype.hasPublicId && (publicId == "-//w3o//dtd w3 html strict 3.0//en//" || publicId == "-/w3c/dtd html 4.0 transitional/en" || publicId == "html")) {
        return QuirksMode::Quirks;
    }
    if (doctype.hasSystemId && systemId == "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd") {
        return QuirksMode::Quirks;
    }
    if (doctype.hasPublicId && std::any_of(std::begin(quirkyPublicPrefixes), std::end(quirkyPublicPrefixes), publicStartsWith)) {
        return QuirksMode::Quirks;
    }
    // Example: "-//W3C//DTD HTML 4.01 Transitional//EN" with no system id returns Quirks below;
    // with a system id it falls through to LimitedQuirks.
    const bool html401FramesetOrTransitional =
        doctype.hasPublicId && (publicStartsWith("-//w3c//dtd html 4.01 frameset//") || publicStartsWith("-//w3c//dtd html 4.01 transitional//"));
    if (html401FramesetOrTransitional && !doctype.hasSystemId) {
        return QuirksMode::Quirks;
    }
    if (doctype.hasPublicId && (publicStartsWith("-//w3c//dtd xhtml 1.0 frameset//") || publicStartsWith("-//w3c//dtd xhtml 1.0 transitional//"))) {
        return QuirksMode::LimitedQuirks;
    }
    if (html401FramesetOrTransitional) {
        return QuirksMode::LimitedQuirks;
    }
    return QuirksMode::NoQuirks;
}

} // namespace

// ---------------------------------------------------------------------------
// Entry points

TreeBuilder::TreeBuilder(std::string_view html, Document &document, Options options)
    : m_tokenizer(html)
    , m_document(document)
    , m_options(options)
{
}

// The document starts in no-quirks mode. The mode the builder settles on, from the doctype or from
// missing it, is copied back after the run.
void TreeBuilder::parseDocument(std::string_view html, Document &document, Options options)
{
    TreeBuilder builder(html, document, options);
    builder.m_quirksMode = document.quirksMode = QuirksMode::NoQuirks;
    builder.run();
    document.quirksMode = builder.m_quirksMode;
}

// The context element is created only to guide the rules and is never inserted. Parsed nodes
// collect under a bare html root and are moved into a new fragment at the end.
Node *TreeBuilder::parseFragment(std::string_view html, Document &document, const FragmentContext &context, Options options)
{
    options.declarativeShadowRoots = false; // as innerHTML and insertAdjacentHTML
    TreeBuilder builder(html, document, options);
    builder.m_quirksMode = context.quirksMode;
    builder.m_context = document.createElement(context.ns, document.intern(context.localName));
    // Only an HTML context changes the tokenizer's start state; an SVG or MathML context starts in
    // the data state.
    if (context.ns == Namespace::Html) {
        // No last start tag: an end tag of the context's own name stays text.
        builder.m_tokenizer.setState(initialStateFor(builder.m_context->name, options.scripting));
    }
    // The root is the only open element, so adjustedCurrentNode returns the context until
    // something else is pushed.
    Node *root = document.createElement(Namespace::Html, Tag::Html);
    builder.push(root);
    // With a template context, resetInsertionMode sees the context at the bottom and takes this
    // pushed mode.
    if (builder.m_context->isHtml(Tag::Template)) {
        builder.m_templateModes.push_back(Mode::InTemplate);
    }
    builder.resetInsertionMode();
    builder.run();

    Node *fragment = document.createFragment();
    // appendChild moves the first child away on each pass, so the loop ends with root empty and
    // the children in their order.
    while (root->firstChild != nullptr) {
        document.appendChild(fragment, root->firstChild);
    }
    return fragment;
}

// Noscript depends on scripting: its contents are raw text only when scripts would run.
Tokenizer::State TreeBuilder::initialStateFor(Tag context, bool scripting)
{
    using enum Tag;
    switch (context) {
    case Title:
    case Textarea:
        return Tokenizer::State::RCDATA;
    case Style:
    case Xmp:
    case Iframe:
    case Noembed:
    case Noframes:
        return Tokenizer::State::RAWTEXT;
    case Noscript:
        return scripting ? Tokenizer::State::RAWTEXT : Tokenizer::State::Data;
    case Script:
        return Tokenizer::State::ScriptData;
    case Plaintext:
        return Tokenizer::State::PLAINTEXT;
    default:
        return Tokenizer::State::Data;
    }
}

void TreeBuilder::run()
{
    // One token per pass until end of file or stopParsing.
    for (;;) {
        const Node *adjusted = adjustedCurrentNode();
        // Set before next(), because the tokenizer decides while reading whether "<![CDATA[" opens
        // a section; that is allowed only under a foreign adjusted current node.
        m_tokenizer.setCdataAllowed(adjusted != nullptr && adjusted->ns != Namespace::Html);
        const Token &token = m_tokenizer.next();
        // Cleared on each pass so that tagOf never hands a stale tag to a token built by a
        // handler.
        m_currentToken = nullptr;
        if (token.kind == Token::Kind::StartTag || token.kind == Token::Kind::EndTag) {
            // The name is interned once per tag token. tagOf recognises this token by its address.
            m_currentTag = m_document.intern(token.name);
            m_currentToken = &token;
        }
        // Set after <pre>, <listing> and <textarea>, and used only by the very next token.
        // Example: "\nabc" goes on as "abc"; a lone "\n" is dropped; a tag token just clears the
        // flag.
        if (m_skipNextNewline) {
            m_skipNextNewline = false;
            if (token.kind == Token::Kind::Character && token.data.starts_with('\n')) {
                if (token.data.size() > 1) {
                    reprocessCharacters(token.data.substr(1));
                }
                continue;
            }
        }
        process(token);
        // stopParsing sets m_stopped from inside the handlers, which ends the loop even before end
        // of file is reached.
        if (token.kind == Token::Kind::EndOfFile || m_stopped) {
            return;
        }
    }
}

// The tree construction dispatcher: HTML content goes by the insertion mode,
// foreign content by its own rules.
void TreeBuilder::process(const Token &token)
{
    // Chromium drops a NUL of the data state before it becomes a token unless
    // the parser is in foreign content, so it never opens a <body> or leaves "after body".
    if (isNul(token) && !inForeignContentProper()) {
        return;
    }
    // The dispatcher decides whether the insertion mode or the foreign-content rules handle the
    // token.
    if (usesCurrentMode(token)) {
        processIn(m_mode, token);
    } else {
        inForeignContent(token);
    }
}

// True when the adjusted current node is foreign and is not an integration point. Only then does a
// NUL reach the handlers.
bool TreeBuilder::inForeignContentProper() const
{
    const Node *node = adjustedCurrentNode();
    return node != nullptr && node->ns != Namespace::Html && !isHtmlIntegrationPoint(node) && !isMathMlTextIntegrationPoint(node);
}

// Example: under <mtext>, a <b> start tag or text goes by the mode, but <mglyph> uses the foreign
// rules. Under annotation-xml, only an svg start tag goes by the mode. End of file always goes by
// the mode.
bool TreeBuilder::usesCurrentMode(const Token &token) const
{
    const Node *node = adjustedCurrentNode();
    if (node == nullptr || node->ns == Namespace::Html || token.kind == Token::Kind::EndOfFile) {
        return true;
    }
    const bool startTag = token.kind == Token::Kind::StartTag;
    const bool characters = token.kind == Token::Kind::Character;
    if (isMathMlTextIntegrationPoint(node) && ((startTag && token.name != "mglyph" && token.name != "malignmark") || characters)) {
        return true;
    }
    if (node->isElement(Namespace::MathMl, Tag::AnnotationXml) && startTag && token.name == "svg") {
        return true;
    }
    return isHtmlIntegrationPoint(node) && (startTag || characters);
}

// A plain switch over Mode. The handlers may change m_mode and call process again, which
// dispatches afresh.
void TreeBuilder::processIn(Mode mode, const Token &token)
{
    switch (mode) {
    case Mode::Initial:
        return initial(token);
    case Mode::BeforeHtml:
        return beforeHtml(token);
    case Mode::BeforeHead:
        return beforeHead(token);
    case Mode::InHead:
        return inHead(token);
    case Mode::InHeadNoscript:
        return inHeadNoscript(token);
    case Mode::AfterHead:
        return afterHead(token);
    case Mode::InBody:
        return inBody(token);
    case Mode::Text:
        return text(token);
    case Mode::InTable:
        return inTable(token);
    case Mode::InTableText:
        return inTableText(token);
    case Mode::InCaption:
        return inCaption(token);
    case Mode::InColumnGroup:
        return inColumnGroup(token);
    case Mode::InTableBody:
        return inTableBody(token);
    case Mode::InRow:
        return inRow(token);
    case Mode::InCell:
        return inCell(token);
    case Mode::InTemplate:
        return inTemplate(token);
    case Mode::AfterBody:
        return afterBody(token);
    case Mode::InFrameset:
        return inFrameset(token);
    case Mode::AfterFrameset:
        return afterFrameset(token);
    case Mode::AfterAfterBody:
        return afterAfterBody(token);
    case Mode::AfterAfterFrameset:
        return afterAfterFrameset(token);
    }
}

// The rest of a split run goes back through process, so the dispatcher and the NUL check see it
// again under the mode just set.
void TreeBuilder::reprocessCharacters(std::string_view rest)
{
    Token characters;
    characters.kind = Token::Kind::Character;
    characters.data = rest;
    process(characters);
}

// Modes that keep leading whitespace of a run and treat the rest otherwise.
void TreeBuilder::whitespaceThen(const Token &token, void (TreeBuilder::*rest)(const Token &))
{
    // Example: " \tx y" inserts " \t" here and hands "x y" to rest, which may switch modes first.
    const std::size_t length = whitespacePrefix(token.data);
    if (length > 0) {
        insertCharacters(std::string_view(token.data).substr(0, length));
    }
    if (length < token.data.size()) {
        Token remainder;
        remainder.kind = Token::Kind::Character;
        remainder.data = token.data.substr(length);
        (this->*rest)(remainder);
    }
}

// The name id of a tag token; the tokenizer's current token is looked up once.
Tag TreeBuilder::tagOf(const Token &token)
{
    // Matched by address, not by name. A copied token such as the renamed <image> gets its new
    // name interned instead of reusing m_currentTag.
    if (&token == m_currentToken) {
        return m_currentTag;
    }
    return m_document.intern(token.name);
}

// ---------------------------------------------------------------------------
// The insertion modes

void TreeBuilder::initial(const Token &token)
{
    // No doctype was seen yet: any token other than whitespace, a comment or a doctype puts the
    // document into quirks mode.
    switch (token.kind) {
    case Token::Kind::Character: {
        const std::size_t length = whitespacePrefix(token.data);
        if (length == token.data.size()) {
            return;
        }
        // Example: "  hi" drops the two spaces, sets quirks and reprocesses "hi" in BeforeHtml.
        m_quirksMode = QuirksMode::Quirks;
        m_mode = Mode::BeforeHtml;
        reprocessCharacters(std::string_view(token.data).substr(length));
        return;
    }
    case Token::Kind::Comment:
        insertComment(token, m_document.root());
        return;
    case Token::Kind::Doctype:
        // The doctype node goes to the document itself, and its ids decide the quirks mode.
        m_document.appendChild(m_document.root(), m_document.createDoctype(token.name, token.publicId, token.systemId));
        m_quirksMode = quirksModeOf(token);
        m_mode = Mode::BeforeHtml;
        return;
    // A tag or end of file before any doctype means quirks; the token is then reprocessed in
    // BeforeHtml.
    default:
        m_quirksMode = QuirksMode::Quirks;
        m_mode = Mode::BeforeHtml;
        process(token);
    }
}

// An implied html element is created before any token other than a doctype, a comment, whitespace
// or a stray end tag.
void TreeBuilder::beforeHtml(const Token &token)
{
    switch (token.kind) {
    case Token::Kind::Doctype:
        return;
    case Token::Kind::Comment:
        insertComment(token, m_document.root());
        return;
    case Token::Kind::Character: {
        const std::size_t length = whitespacePrefix(token.data);
        if (length == token.data.size()) {
            return;
        }
        // Leading whitespace is dropped, and the rest comes back here as a run with no whitespace
        // prefix, which falls to the implied html.
        if (length > 0) {
            return reprocessCharacters(std::string_view(token.data).substr(length));
        }
        break;
    }
    case Token::Kind::StartTag:
        if (tagOf(token) == Tag::Html) {
            Node *html = createElement(token, Namespace::Html, m_document.intern(token.name));
            m_document.appendChild(m_document.root(), html);
            push(html);
            m_mode = Mode::BeforeHead;
            return;
        }
        break;
    case Token::Kind::EndTag:
        // End tags other than head, body, html and br are ignored here; those four fall through to
        // the implied html.
        if (!isOneOf(tagOf(token), {Tag::Head, Tag::Body, Tag::Html, Tag::Br})) {
            return;
        }
        break;
    case Token::Kind::EndOfFile:
        break;
    }
    // The implied html element has no attributes; a later <html> tag can still add some through
    // mergeAttributes.
    Node *html = m_document.createElement(Namespace::Html, Tag::Html);
    m_document.appendChild(m_document.root(), html);
    push(html);
    m_mode = Mode::BeforeHead;
    process(token);
}

// Creates the head element, explicit or implied, and records it in m_head for afterHead and
// resetInsertionMode.
void TreeBuilder::beforeHead(const Token &token)
{
    switch (token.kind) {
    case Token::Kind::Character: {
        const std::size_t length = whitespacePrefix(token.data);
        if (length == token.data.size()) {
            return;
        }
        if (length > 0) {
            return reprocessCharacters(std::string_view(token.data).substr(length));
        }
        break;
    }
    case Token::Kind::Comment:
        insertComment(token);
        return;
    case Token::Kind::Doctype:
        return;
    case Token::Kind::StartTag: {
        const Tag tag = tagOf(token);
        if (tag == Tag::Html) {
            // An <html> start tag here only merges its attributes into the html element.
            return inBody(token);
        }
        if (tag == Tag::Head) {
            m_head = insertElement(token);
            m_mode = Mode::InHead;
            return;
        }
        break;
    }
    case Token::Kind::EndTag:
        if (!isOneOf(tagOf(token), {Tag::Head, Tag::Body, Tag::Html, Tag::Br})) {
            return;
        }
        break;
    case Token::Kind::EndOfFile:
        break;
    }
    // Implied head, then the token is reprocessed in InHead.
    m_head = insertElementNamed(Tag::Head);
    m_mode = Mode::InHead;
    process(token);
}

void TreeBuilder::inHead(const Token &token)
{
    using enum Tag;
    switch (token.kind) {
    // Example: " x" puts " " in the head, pops the head and reprocesses "x" in AfterHead, which
    // opens the body.
    case Token::Kind::Character: {
        const std::size_t length = whitespacePrefix(token.data);
        if (length > 0) {
            insertCharacters(std::string_view(token.data).substr(0, length));
        }
        if (length == token.data.size()) {
            return;
        }
        // The current node is taken to be the head here, as it is whenever this mode runs.
        pop();
        m_mode = Mode::AfterHead;
        return reprocessCharacters(std::string_view(token.data).substr(length));
    }
    case Token::Kind::Comment:
        insertComment(token);
        return;
    case Token::Kind::Doctype:
        return;
    case Token::Kind::StartTag: {
        const Tag tag = tagOf(token);
        switch (tag) {
        case Html:
            return inBody(token);
        case Base:
        case Basefont:
        case Bgsound:
        case Link:
        case Meta:
            insertVoidElement(token);
            return;
        case Title:
            return genericRawText(token, Tokenizer::State::RCDATA);
        // With scripting off, the noscript content is parsed as markup in InHeadNoscript; with
        // scripting on it is raw text.
        case Noscript:
            if (!m_options.scripting) {
                insertElement(token);
                m_mode = Mode::InHeadNoscript;
                return;
            }
            return genericRawText(token, Tokenizer::State::RAWTEXT);
        case Noframes:
        case Style:
            return genericRawText(token, Tokenizer::State::RAWTEXT);
        case Script:
            return genericRawText(token, Tokenizer::State::ScriptData);
        case Template:
            return startTemplate(token);
        // A second <head> is ignored.
        case Head:
            return;
        default:
            break;
        }
        break;
    }
    case Token::Kind::EndTag: {
        const Tag tag = tagOf(token);
        if (tag == Head) {
            pop();
            m_mode = Mode::AfterHead;
            return;
        }
        if (tag == Template) {
            return endTemplate();
        }
        if (!isOneOf(tag, {Body, Html, Br})) {
            return;
        }
        break;
    }
    case Token::Kind::EndOfFile:
        break;
    }
    // Anything else closes the head and is reprocessed in AfterHead.
    pop();
    m_mode = Mode::AfterHead;
    process(token);
}

// Only head-type elements and whitespace may stay in a head noscript; anything else closes it and
// is reprocessed in InHead.
void TreeBuilder::inHeadNoscript(const Token &token)
{
    using enum Tag;
    switch (token.kind) {
    case Token::Kind::Doctype:
        return;
    case Token::Kind::Comment:
        return inHead(token);
    case Token::Kind::Character: {
        const std::size_t length = whitespacePrefix(token.data);
        if (length > 0) {
            insertCharacters(std::string_view(token.data).substr(0, length));
        }
        if (length == token.data.size()) {
            return;
        }
        // Text closes the noscript; the rest of the run reaches InHead, which closes the head as
        // well.
        pop();
        m_mode = Mode::InHead;
        return reprocessCharacters(std::string_view(token.data).substr(length));
    }
    case Token::Kind::StartTag: {
        const Tag tag = tagOf(token);
        if (tag == Html) {
            return inBody(token);
        }
        if (isOneOf(tag, {Basefont, Bgsound, Link, Meta, Noframes, Style})) {
            return inHead(token);
        }
        // Chromium lets a second <head> end the <noscript>, as any other tag does.
        if (tag == Noscript) {
            return;
        }
        break;
    }
    case Token::Kind::EndTag: {
        const Tag tag = tagOf(token);
        if (tag == Noscript) {
            pop();
            m_mode = Mode::InHead;
            return;
        }
        // Only </br> falls through and closes the noscript; other end tags are ignored.
        if (tag != Br) {
            return;
        }
        break;
    }
    case Token::Kind::EndOfFile:
        break;
    }
    pop();
    m_mode = Mode::InHead;
    process(token);
}

// Between </head> and the body: whitespace stays here, and anything that needs a body creates an
// implied one.
void TreeBuilder::afterHead(const Token &token)
{
    using enum Tag;
    switch (token.kind) {
    case Token::Kind::Character: {
        const std::size_t length = whitespacePrefix(token.data);
        if (length > 0) {
            insertCharacters(std::string_view(token.data).substr(0, length));
        }
        if (length == token.data.size()) {
            return;
        }
        insertElementNamed(Body);
        m_mode = Mode::InBody;
        return reprocessCharacters(std::string_view(token.data).substr(length));
    }
    case Token::Kind::Comment:
        insertComment(token);
        return;
    case Token::Kind::Doctype:
        return;
    case Token::Kind::StartTag: {
        const Tag tag = tagOf(token);
        switch (tag) {
        case Html:
            return inBody(token);
        case Body:
            insertElement(token);
            // After an explicit <body>, a later <frameset> start tag is ignored.
            m_framesetOk = false;
            m_mode = Mode::InBody;
            return;
        case Frameset:
            insertElement(token);
            m_mode = Mode::InFrameset;
            return;
        case Base:
        case Basefont:
        case Bgsound:
        case Link:
        case Meta:
        case Noframes:
        case Script:
        case Style:
        case Template:
        case Title:
            // The head is pushed back for a moment so that the element lands inside it.
            // removeFromStack finds the head wherever it now is, so an element inHead left open,
            // such as a script in Text mode, stays current.
            push(m_head);
            inHead(token);
            removeFromStack(m_head);
            return;
        case Head:
            return;
        default:
            break;
        }
        break;
    }
    case Token::Kind::EndTag: {
        const Tag tag = tagOf(token);
        if (tag == Template) {
            return inHead(token);
        }
        if (!isOneOf(tag, {Body, Html, Br})) {
            return;
        }
        break;
    }
    case Token::Kind::EndOfFile:
        break;
    }
    insertElementNamed(Body);
    m_mode = Mode::InBody;
    process(token);
}

// Routes by token kind; doctypes are ignored.
void TreeBuilder::inBody(const Token &token)
{
    switch (token.kind) {
    case Token::Kind::Character:
        return inBodyCharacters(token);
    case Token::Kind::Comment:
        insertComment(token);
        return;
    case Token::Kind::Doctype:
        return;
    case Token::Kind::StartTag:
        return inBodyStartTag(token);
    case Token::Kind::EndTag:
        return inBodyEndTag(token);
    case Token::Kind::EndOfFile:
        return inBodyEndOfFile(token);
    }
}

// A lone NUL is dropped. Formatting is reconstructed first, so text after "</p>" still goes inside
// the reopened <b> or <i>.
void TreeBuilder::inBodyCharacters(const Token &token)
{
    if (isNul(token)) {
        return;
    }
    reconstructFormatting();
    insertCharacters(token.data);
    if (!isAllWhitespace(token.data)) {
        m_framesetOk = false;
    }
}

// At end of file, open templates are closed through inTemplate before parsing stops.
void TreeBuilder::inBodyEndOfFile(const Token &token)
{
    if (!m_templateModes.empty()) {
        return inTemplate(token);
    }
    stopParsing();
}

void TreeBuilder::inBodyStartTag(const Token &token)
{
    using enum Tag;
    const Tag tag = tagOf(token);
    switch (tag) {
    case Html:
        // Attributes from a later <html> go onto the bottom element, but only for names it lacks.
        if (!templateOnStack()) {
            mergeAttributes(m_openElements.front(), token);
        }
        return;
    case Base:
    case Basefont:
    case Bgsound:
    case Link:
    case Meta:
    case Noframes:
    case Script:
    case Style:
    case Template:
    case Title:
        return inHead(token);
    case Body:
        // A second <body> adds attributes to the open body. It is ignored when the second element
        // is not a body or when a template is open.
        if (!secondOpenIsBody() || templateOnStack()) {
            return;
        }
        m_framesetOk = false;
        mergeAttributes(secondOpen(), token);
        return;
    case Frameset:
        if (!secondOpenIsBody() || !m_framesetOk) {
            return;
        }
        // The body is taken out of the tree and every element but html is popped, so the frameset
        // replaces the body. Only allowed while nothing has cleared m_framesetOk.
        m_document.remove(secondOpen());
        m_selectedContents.forget();
        while (m_openElements.depth() > 1) {
            pop();
        }
        insertElement(token);
        m_mode = Mode::InFrameset;
        return;
    case Address:
    case Article:
    case Aside:
    case Blockquote:
    case Center:
    case Details:
    case Dialog:
    case Dir:
    case Div:
    case Dl:
    case Fieldset:
    case Figcaption:
    case Figure:
    case Footer:
    case Header:
    case Hgroup:
    case Main:
    case Menu:
    case Nav:
    case Ol:
    case P:
    case Search:
    case Section:
    case Summary:
    case Ul:
        // Each block start closes an open <p> first, so "<p>a<div>" makes the div a sibling of the
        // p.
        closePIfInButtonScope();
        insertElement(token);
        return;
    case H1:
    case H2:
    case H3:
    case H4:
    case H5:
    case H6:
        closePIfInButtonScope();
        // Only a heading that is the current node is popped. A heading deeper in the stack stays
        // open.
        if (isHtmlOneOf(currentNode(), {H1, H2, H3, H4, H5, H6})) {
            pop();
        }
        insertElement(token);
        return;
    case Pre:
    case Listing:
        closePIfInButtonScope();
        insertElement(token);
        // A newline right after <pre> or <listing> is dropped by run.
        m_skipNextNewline = true;
        m_framesetOk = false;
        return;
    case Form:
        // A second form is ignored while m_form is set, unless a template is open; forms inside
        // templates never set m_form.
        if (m_form != nullptr && !templateOnStack()) {
            return;
        }
        closePIfInButtonScope();
        {
            Node *form = insertElement(token);
            if (!templateOnStack()) {
                m_form = form;
            }
        }
        return;
    case Li:
    case Dd:
    case Dt:
        return inBodyListItem(token, tag);
    case Plaintext:
        closePIfInButtonScope();
        insertElement(token);
        // Plaintext switches the tokenizer for the rest of the input, so no further tags are
        // recognised.
        m_tokenizer.setState(Tokenizer::State::PLAINTEXT);
        return;
    case Button:
        // A nested <button> first closes the open one and everything above it.
        if (inScope(Button)) {
            generateImpliedEndTags();
            popUntil(Button);
        }
        reconstructFormatting();
        insertElement(token);
        m_framesetOk = false;
        return;
    case A:
        // An <a> still active after the last marker is closed as if by </a>. Any leftover list or
        // stack entry is then removed, so "<a>1<a>2" gives two sibling links.
        if (Node *active = m_formatting.lastAfterMarker(A)) {
            if (!adoptionAgency(A)) {
                inBodyOtherEndTag(A);
            }
            m_formatting.remove(active);
            if (isOpen(active)) {
                removeFromStack(active);
            }
        }
        reconstructFormatting();
        m_formatting.push(insertElement(token));
        return;
    case B:
    case Big:
    case Code:
    case Em:
    case Font:
    case I:
    case S:
    case Small:
    case Strike:
    case Strong:
    case Tt:
    case U:
        reconstructFormatting();
        m_formatting.push(insertElement(token));
        return;
    // A <nobr> in scope is closed before a new one opens; formatting is reconstructed again
    // because the adoption agency may have closed elements.
    case Nobr:
        reconstructFormatting();
        if (inScope(Nobr)) {
            if (!adoptionAgency(Nobr)) {
                inBodyOtherEndTag(Nobr);
            }
            reconstructFormatting();
        }
        m_formatting.push(insertElement(token));
        return;
    case Applet:
    case Marquee:
    case Object:
        reconstructFormatting();
        insertElement(token);
        // The marker keeps reconstructFormatting from reopening formatting elements from outside
        // the applet, marquee or object.
        m_formatting.pushMarker();
        m_framesetOk = false;
        return;
    case Table:
        // In quirks mode an open <p> stays open, so the table nests inside it.
        if (m_quirksMode != QuirksMode::Quirks) {
            closePIfInButtonScope();
        }
        insertElement(token);
        m_framesetOk = false;
        m_mode = Mode::InTable;
        return;
    case Area:
    case Br:
    case Embed:
    case Img:
    case Keygen:
    case Wbr:
        reconstructFormatting();
        insertVoidElement(token);
        m_framesetOk = false;
        return;
    case Input: {
        // An input closes any select in scope before it is inserted. A type of "hidden", in any
        // ASCII case, leaves m_framesetOk untouched; a missing or other type clears it.
        if (inScope(Select)) {
            popUntil(Select); // an input ends an open select
        }
        reconstructFormatting();
        insertVoidElement(token);
        const std::optional<std::string_view> type = findAttribute(token, "type");
        if (!type || !equalsIgnoringAsciiCase(*type, "hidden")) {
            m_framesetOk = false;
        }
        return;
    }
    case Param:
    case Source:
    case Track:
        insertVoidElement(token);
        return;
    case Hr:
        // Inside a <select>, a rule ends the open option or group rather than a paragraph around the select.
        if (inScope(Select)) {
            generateImpliedEndTags();
        } else {
            closePIfInButtonScope();
        }
        insertVoidElement(token);
        m_framesetOk = false;
        return;
    case Image: {
        // <image> is reprocessed as <img>. The copy has a new address, so tagOf interns "img" for
        // it.
        Token renamed = token;
        renamed.name = "img";
        return inBodyStartTag(renamed);
    }
    case Textarea:
        // Unlike the other raw-text tags, a textarea does not close an open <p>. It drops a
        // leading newline and reads RCDATA in Text mode until its end tag.
        insertElement(token);
        m_skipNextNewline = true;
        m_tokenizer.setState(Tokenizer::State::RCDATA);
        m_originalMode = m_mode;
        m_framesetOk = false;
        m_mode = Mode::Text;
        return;
    case Xmp:
        closePIfInButtonScope();
        reconstructFormatting();
        m_framesetOk = false;
        return genericRawText(token, Tokenizer::State::RAWTEXT);
    case Iframe:
        m_framesetOk = false;
        return genericRawText(token, Tokenizer::State::RAWTEXT);
    case Noembed:
        return genericRawText(token, Tokenizer::State::RAWTEXT);
    // With scripting off, noscript falls through and becomes an ordinary element whose content is
    // parsed as markup.
    case Noscript:
        if (m_options.scripting) {
            return genericRawText(token, Tokenizer::State::RAWTEXT);
        }
        break;
    // In a fragment whose context is a select, a nested <select> is ignored. Otherwise an open
    // select is closed and the new tag is dropped, so selects never nest.
    case Select:
        if (m_context != nullptr && m_context->isHtml(Select)) {
            return;
        }
        if (inScope(Select)) {
            popUntil(Select);
            return;
        }
        reconstructFormatting();
        insertElement(token);
        m_framesetOk = false;
        return;
    case Option:
    case Optgroup:
        return inBodyOptionOrGroup(token, tag);
    case Rb:
    case Rtc:
        // Inside ruby, <rb> and <rtc> close any open rb, rp, rt or rtc first.
        if (inScope(Ruby)) {
            generateImpliedEndTags();
        }
        insertElement(token);
        return;
    case Rp:
    case Rt:
        if (inScope(Ruby)) {
            // <rp> and <rt> keep an open <rtc> open, so they nest inside it.
            generateImpliedEndTags(Rtc);
        }
        insertElement(token);
        return;
    case Math:
        reconstructFormatting();
        insertForeignElement(token, Namespace::MathMl);
        return;
    case Svg:
        reconstructFormatting();
        insertForeignElement(token, Namespace::Svg);
        return;
    // Table parts and stray frame or head tags are ignored in the body.
    case Caption:
    case Col:
    case Colgroup:
    case Frame:
    case Head:
    case Tbody:
    case Td:
    case Tfoot:
    case Th:
    case Thead:
    case Tr:
        return;
    default:
        break;
    }
    // Any other tag, including custom and page-interned names, becomes an ordinary element after
    // formatting is reconstructed.
    reconstructFormatting();
    insertElement(token);
}

// <li>, <dd> and <dt> close an open item of their kind unless a special
// element other than address, div or p stands between.
void TreeBuilder::inBodyListItem(const Token &token, Tag tag)
{
    using enum Tag;
    m_framesetOk = false;
    // For dd and dt, the higher of the two open positions is used, so a <dd> closes an open <dt>
    // and the reverse.
    const std::ptrdiff_t item = tag == Li ? m_openElements.topmost(Li) : std::max(m_openElements.topmost(Dd), m_openElements.topmost(Dt));
    // The item is special itself: no other such element may stand above it.
    if (item != OpenElements::s_none && item >= m_openElements.topmostOfKind(OpenElements::ListItemStop)) {
        const Tag name = m_openElements[std::size_t(item)]->name;
        generateImpliedEndTags(name);
        popUntil(name);
    }
    closePIfInButtonScope();
    insertElement(token);
}

// Options and groups: inside a <select> they close the open option (and a
// group closes the open group too); elsewhere only an option that is the
// current node.
void TreeBuilder::inBodyOptionOrGroup(const Token &token, Tag tag)
{
    // KnownCount excepts nothing. Example: in a select, <option> pops an open option but stops at
    // an optgroup, while <optgroup> pops both.
    if (inScope(Tag::Select)) {
        generateImpliedEndTags(tag == Tag::Option ? Tag::Optgroup : Tag::KnownCount);
    } else if (currentNode()->isHtml(Tag::Option)) {
        pop();
    }
    reconstructFormatting();
    insertElement(token);
}

void TreeBuilder::inBodyEndTag(const Token &token)
{
    using enum Tag;
    const Tag tag = tagOf(token);
    switch (tag) {
    case Template:
        return inHead(token);
    case Body:
        // </body> only changes the mode; the body stays on the stack.
        if (inScope(Body)) {
            m_mode = Mode::AfterBody;
        }
        return;
    case Html:
        // </html> moves to AfterBody and is reprocessed there. Both are ignored when no body is in
        // scope.
        if (inScope(Body)) {
            m_mode = Mode::AfterBody;
            process(token);
        }
        return;
    case Address:
    case Article:
    case Aside:
    case Blockquote:
    case Button:
    case Center:
    case Details:
    case Dialog:
    case Dir:
    case Div:
    case Dl:
    case Fieldset:
    case Figcaption:
    case Figure:
    case Footer:
    case Header:
    case Hgroup:
    case Listing:
    case Main:
    case Menu:
    case Nav:
    case Ol:
    case Pre:
    case Search:
    case Section:
    case Select:
    case Summary:
    case Ul:
        // Block end tags pop to their element only when it is in scope; otherwise they are
        // ignored.
        if (inScope(tag)) {
            generateImpliedEndTags();
            popUntil(tag);
        }
        return;
    case Form:
        // Outside templates, m_form is cleared even when the end tag is ignored. The form is
        // removed from the stack where it stands, not popped to, so elements above it stay open.
        if (!templateOnStack()) {
            Node *form = m_form;
            m_form = nullptr;
            if (form == nullptr || !inScope(form)) {
                return;
            }
            generateImpliedEndTags();
            removeFromStack(form);
        } else if (inScope(Form)) {
            generateImpliedEndTags();
            popUntil(Form);
        }
        return;
    case P:
        // A stray </p> with no p in button scope creates an empty <p> and closes it at once, so
        // "</p>" alone gives "<p></p>".
        if (!inScope(P, Scope::Button)) {
            insertElementNamed(P);
        }
        closePElement();
        return;
    case Li:
        if (inScope(Li, Scope::ListItem)) {
            generateImpliedEndTags(Li);
            popUntil(Li);
        }
        return;
    case Dd:
    case Dt:
        if (inScope(tag)) {
            generateImpliedEndTags(tag);
            popUntil(tag);
        }
        return;
    case H1:
    case H2:
    case H3:
    case H4:
    case H5:
    case H6:
        // Any heading end tag closes the nearest open heading of any level.
        if (anyInScope({H1, H2, H3, H4, H5, H6}, Scope::Default)) {
            generateImpliedEndTags();
            popUntilOneOf({H1, H2, H3, H4, H5, H6});
        }
        return;
    case A:
    case B:
    case Big:
    case Code:
    case Em:
    case Font:
    case I:
    case Nobr:
    case S:
    case Small:
    case Strike:
    case Strong:
    case Tt:
    case U:
        // The formatting end tags go through the adoption agency; false means no active entry, so
        // they are treated as other end tags.
        if (!adoptionAgency(tag)) {
            inBodyOtherEndTag(tag);
        }
        return;
    case Applet:
    case Marquee:
    case Object:
        if (inScope(tag)) {
            generateImpliedEndTags();
            popUntil(tag);
            // After an applet, marquee or object closes, the formatting entries added since its
            // marker are dropped.
            m_formatting.clearToLastMarker();
        }
        return;
    case Br: {
        // A </br> becomes a <br> start tag. This fresh token's address differs from
        // m_currentToken, so tagOf interns "br".
        Token start;
        start.kind = Token::Kind::StartTag;
        start.name = "br";
        return inBodyStartTag(start);
    }
    default:
        return inBodyOtherEndTag(tag);
    }
}

// Walking down from the top, the search for the element ends at the first
// special element, unless an element of the name stands higher.
void TreeBuilder::inBodyOtherEndTag(Tag tag)
{
    // Stack indexes grow towards the top. Example: html, body, div, span: </span> finds span at 3,
    // not below div at 2, and pops until height 3. </x> with x below the div is ignored.
    const std::ptrdiff_t index = m_openElements.topmost(tag);
    if (index == OpenElements::s_none || index < m_openElements.topmostOfKind(OpenElements::Special)) {
        return;
    }
    generateImpliedEndTags(tag);
    while (m_openElements.height() > std::size_t(index)) {
        pop();
    }
}

void TreeBuilder::text(const Token &token)
{
    switch (token.kind) {
    case Token::Kind::Character:
        // Raw text and RCDATA arrive as character tokens appended to the current element; any end
        // tag here closes it.
        insertCharacters(token.data);
        return;
    case Token::Kind::EndOfFile:
        // At end of file the unfinished element is closed, the saved mode is restored and end of
        // file is reprocessed there.
        pop();
        m_mode = m_originalMode;
        return process(token);
    case Token::Kind::EndTag:
        pop();
        m_mode = m_originalMode;
        return;
    default:
        return;
    }
}

void TreeBuilder::inTable(const Token &token)
{
    using enum Tag;
    switch (token.kind) {
    case Token::Kind::Character:
        // Text directly in a table part is buffered in InTableText. In any other current node it
        // goes through the body rules with foster parenting.
        if (isHtmlOneOf(currentNode(), {Table, Tbody, Template, Tfoot, Thead, Tr})) {
            m_pendingTableText.clear();
            m_originalMode = m_mode;
            m_mode = Mode::InTableText;
            return inTableText(token);
        }
        return inTableAnythingElse(token);
    case Token::Kind::Comment:
        insertComment(token);
        return;
    case Token::Kind::Doctype:
        return;
    case Token::Kind::StartTag: {
        const Tag tag = tagOf(token);
        switch (tag) {
        case Caption:
            // Each table child first pops back to the table, template or html, so stray rows or
            // cells above are closed.
            clearStackBackTo({Table, Template, Html});
            m_formatting.pushMarker();
            insertElement(token);
            m_mode = Mode::InCaption;
            return;
        case Colgroup:
            clearStackBackTo({Table, Template, Html});
            insertElement(token);
            m_mode = Mode::InColumnGroup;
            return;
        // A bare <col> gets an implied colgroup and is then reprocessed in InColumnGroup.
        case Col:
            clearStackBackTo({Table, Template, Html});
            insertElementNamed(Colgroup);
            m_mode = Mode::InColumnGroup;
            return process(token);
        case Tbody:
        case Tfoot:
        case Thead:
            clearStackBackTo({Table, Template, Html});
            insertElement(token);
            m_mode = Mode::InTableBody;
            return;
        case Td:
        case Th:
        // A row or cell without a section gets an implied tbody, then the token is reprocessed.
        case Tr:
            clearStackBackTo({Table, Template, Html});
            insertElementNamed(Tbody);
            m_mode = Mode::InTableBody;
            return process(token);
        // "<table><table>" closes the first table, resets the mode and reprocesses, which gives
        // two sibling tables.
        case Table:
            if (!inScope(Table, Scope::Table)) {
                return;
            }
            popUntil(Table);
            resetInsertionMode();
            return process(token);
        case Style:
        case Script:
        case Template:
            return inHead(token);
        case Input: {
            const std::optional<std::string_view> type = findAttribute(token, "type");
            // Only a hidden input stays in the table; other inputs are fostered out through the
            // body rules.
            if (!type || !equalsIgnoringAsciiCase(*type, "hidden")) {
                break;
            }
            insertVoidElement(token);
            return;
        }
        case Form:
            // As in the body, Chromium lets a template hold a form even when another is open.
            if (m_form != nullptr && !templateOnStack()) {
                return;
            }
            {
                // The form is pushed and popped at once, so its contents do not end up inside it.
                Node *form = insertVoidElement(token);
                if (!templateOnStack()) {
                    m_form = form;
                }
            }
            return;
        default:
            break;
        }
        break;
    }
    case Token::Kind::EndTag: {
        const Tag tag = tagOf(token);
        if (tag == Table) {
            if (inScope(Table, Scope::Table)) {
                popUntil(Table);
                resetInsertionMode();
            }
            return;
        }
        if (isOneOf(tag, {Body, Caption, Col, Colgroup, Html, Tbody, Td, Tfoot, Th, Thead, Tr})) {
            return;
        }
        if (tag == Template) {
            return inHead(token);
        }
        break;
    }
    case Token::Kind::EndOfFile:
        return inBody(token);
    }
    inTableAnythingElse(token);
}

void TreeBuilder::inTableAnythingElse(const Token &token)
{
    // Set only for the length of this call; appropriatePlace reads it, so the body rules put the
    // nodes before the table.
    m_fosterParenting = true;
    inBody(token);
    m_fosterParenting = false;
}

void TreeBuilder::inTableText(const Token &token)
{
    // Text runs are collected until some other token arrives. A lone NUL is dropped.
    if (token.kind == Token::Kind::Character) {
        if (!isNul(token)) {
            m_pendingTableText += token.data;
        }
        return;
    }
    // Any other token flushes the buffer, restores the saved mode and is reprocessed there.
    flushTableText();
    m_mode = m_originalMode;
    process(token);
}

// Whitespace stays in the table; a run with anything else goes before it.
void TreeBuilder::flushTableText()
{
    if (m_pendingTableText.empty()) {
        return;
    }
    // The buffer is taken before inserting, so a nested pass back through the table modes starts
    // with an empty buffer.
    const std::string pending = std::exchange(m_pendingTableText, {});
    Token characters;
    characters.kind = Token::Kind::Character;
    characters.data = pending;
    // Example: "  \n" stays in the table, but " x " is fostered before it as one run, spaces
    // included.
    if (isAllWhitespace(characters.data)) {
        insertCharacters(characters.data);
    } else {
        inTableAnythingElse(characters);
    }
}

void TreeBuilder::inCaption(const Token &token)
{
    using enum Tag;
    // KnownCount stands for "not a tag", so the isOneOf checks below are false for text, comments
    // and end of file.
    const Tag tag = token.kind == Token::Kind::StartTag || token.kind == Token::Kind::EndTag ? tagOf(token) : Tag::KnownCount;
    const bool endCaption = token.kind == Token::Kind::EndTag && tag == Caption;
    const bool closesCaption = (token.kind == Token::Kind::StartTag && isOneOf(tag, {Caption, Col, Colgroup, Tbody, Td, Tfoot, Th, Thead, Tr}))
        || (token.kind == Token::Kind::EndTag && tag == Table);
    if (endCaption || closesCaption) {
        if (!inScope(Caption, Scope::Table)) {
            return;
        }
        generateImpliedEndTags();
        popUntil(Caption);
        m_formatting.clearToLastMarker();
        m_mode = Mode::InTable;
        // Table parts and </table> close the caption and are reprocessed in InTable; </caption>
        // itself is consumed.
        if (closesCaption) {
            process(token);
        }
        return;
    }
    if (token.kind == Token::Kind::EndTag && isOneOf(tag, {Body, Col, Colgroup, Html, Tbody, Td, Tfoot, Th, Thead, Tr})) {
        return;
    }
    inBody(token);
}

void TreeBuilder::inColumnGroup(const Token &token)
{
    using enum Tag;
    switch (token.kind) {
    case Token::Kind::Character:
        // When a template, not a colgroup, is current in this mode, each character is handled on
        // its own: whitespace is kept and the rest dropped.
        if (!currentNode()->isHtml(Colgroup)) {
            // Each character on its own: whitespace stays, anything else is dropped.
            return insertWhitespaceOf(token);
        }
        // Inside a colgroup, non-whitespace text closes it and is reprocessed in InTable.
        return whitespaceThen(token, &TreeBuilder::inColumnGroupAnythingElse);
    case Token::Kind::Comment:
        insertComment(token);
        return;
    case Token::Kind::Doctype:
        return;
    case Token::Kind::StartTag: {
        const Tag tag = tagOf(token);
        if (tag == Html) {
            return inBody(token);
        }
        if (tag == Col) {
            insertVoidElement(token);
            return;
        }
        if (tag == Template) {
            return inHead(token);
        }
        break;
    }
    case Token::Kind::EndTag: {
        const Tag tag = tagOf(token);
        if (tag == Colgroup) {
            if (currentNode()->isHtml(Colgroup)) {
                pop();
                m_mode = Mode::InTable;
            }
            return;
        }
        if (tag == Col) {
            return;
        }
        if (tag == Template) {
            return inHead(token);
        }
        break;
    }
    case Token::Kind::EndOfFile:
        return inBody(token);
    }
    inColumnGroupAnythingElse(token);
}

void TreeBuilder::inColumnGroupAnythingElse(const Token &token)
{
    // Without a colgroup to close, the token is ignored.
    if (!currentNode()->isHtml(Tag::Colgroup)) {
        return;
    }
    pop();
    m_mode = Mode::InTable;
    process(token);
}

void TreeBuilder::inTableBody(const Token &token)
{
    using enum Tag;
    if (token.kind == Token::Kind::StartTag) {
        const Tag tag = tagOf(token);
        if (tag == Tr) {
            // Stray elements above the section are popped before the row is added.
            clearStackBackTo({Tbody, Tfoot, Thead, Template, Html});
            insertElement(token);
            m_mode = Mode::InRow;
            return;
        }
        if (tag == Th || tag == Td) {
            clearStackBackTo({Tbody, Tfoot, Thead, Template, Html});
            // A cell without a row gets an implied <tr> and is reprocessed in InRow.
            insertElementNamed(Tr);
            m_mode = Mode::InRow;
            return process(token);
        }
        if (isOneOf(tag, {Caption, Col, Colgroup, Tbody, Tfoot, Thead})) {
            return leaveTableBodyAndReprocess(token);
        }
    } else if (token.kind == Token::Kind::EndTag) {
        const Tag tag = tagOf(token);
        if (isOneOf(tag, {Tbody, Tfoot, Thead})) {
            // A section end tag closes its section only when such an element is in table scope.
            if (inScope(tag, Scope::Table)) {
                clearStackBackTo({Tbody, Tfoot, Thead, Template, Html});
                pop();
                m_mode = Mode::InTable;
            }
            return;
        }
        if (tag == Table) {
            return leaveTableBodyAndReprocess(token);
        }
        if (isOneOf(tag, {Body, Caption, Col, Colgroup, Html, Td, Th, Tr})) {
            return;
        }
    }
    inTable(token);
}

void TreeBuilder::leaveTableBodyAndReprocess(const Token &token)
{
    using enum Tag;
    // Ignored unless some section is open in table scope. Otherwise the section is closed and the
    // token reprocessed in InTable.
    if (!anyInScope({Tbody, Thead, Tfoot}, Scope::Table)) {
        return;
    }
    clearStackBackTo({Tbody, Tfoot, Thead, Template, Html});
    pop();
    m_mode = Mode::InTable;
    process(token);
}

void TreeBuilder::inRow(const Token &token)
{
    using enum Tag;
    if (token.kind == Token::Kind::StartTag) {
        const Tag tag = tagOf(token);
        if (tag == Th || tag == Td) {
            clearStackBackTo({Tr, Template, Html});
            insertElement(token);
            m_mode = Mode::InCell;
            // The marker added with each cell keeps formatting from outside the cell out of
            // reconstruction inside it.
            m_formatting.pushMarker();
            return;
        }
        if (isOneOf(tag, {Caption, Col, Colgroup, Tbody, Tfoot, Thead, Tr})) {
            return leaveRowAndReprocess(token);
        }
    } else if (token.kind == Token::Kind::EndTag) {
        const Tag tag = tagOf(token);
        if (tag == Tr) {
            if (inScope(Tr, Scope::Table)) {
                clearStackBackTo({Tr, Template, Html});
                pop();
                m_mode = Mode::InTableBody;
            }
            return;
        }
        if (tag == Table) {
            return leaveRowAndReprocess(token);
        }
        // </tbody> in a row closes the row; the reprocessed token then closes the section in
        // InTableBody.
        if (isOneOf(tag, {Tbody, Tfoot, Thead})) {
            if (inScope(tag, Scope::Table)) {
                leaveRowAndReprocess(token);
            }
            return;
        }
        if (isOneOf(tag, {Body, Caption, Col, Colgroup, Html, Td, Th})) {
            return;
        }
    }
    inTable(token);
}

void TreeBuilder::leaveRowAndReprocess(const Token &token)
{
    // Closes the row and reprocesses in InTableBody, but only with a row in table scope.
    if (!inScope(Tag::Tr, Scope::Table)) {
        return;
    }
    clearStackBackTo({Tag::Tr, Tag::Template, Tag::Html});
    pop();
    m_mode = Mode::InTableBody;
    process(token);
}

void TreeBuilder::inCell(const Token &token)
{
    using enum Tag;
    if (token.kind == Token::Kind::EndTag) {
        const Tag tag = tagOf(token);
        if (tag == Td || tag == Th) {
            if (inScope(tag, Scope::Table)) {
                generateImpliedEndTags();
                popUntil(tag);
                m_formatting.clearToLastMarker();
                m_mode = Mode::InRow;
            }
            return;
        }
        if (isOneOf(tag, {Body, Caption, Col, Colgroup, Html})) {
            return;
        }
        if (isOneOf(tag, {Table, Tbody, Tfoot, Thead, Tr})) {
            // A table end tag in a cell first closes the cell, then is reprocessed in InRow.
            if (inScope(tag, Scope::Table)) {
                closeCell();
                process(token);
            }
            return;
        }
    } else if (token.kind == Token::Kind::StartTag && isOneOf(tagOf(token), {Caption, Col, Colgroup, Tbody, Td, Tfoot, Th, Thead, Tr})) {
        // A new cell or other table part closes the open cell before it is reprocessed.
        if (anyInScope({Td, Th}, Scope::Table)) {
            closeCell();
            process(token);
        }
        return;
    }
    inBody(token);
}

void TreeBuilder::closeCell()
{
    // Pops to the nearest td or th, drops formatting back to the cell's marker and returns to
    // InRow.
    generateImpliedEndTags();
    popUntilOneOf({Tag::Td, Tag::Th});
    m_formatting.clearToLastMarker();
    m_mode = Mode::InRow;
}

void TreeBuilder::inTemplate(const Token &token)
{
    using enum Tag;
    switch (token.kind) {
    case Token::Kind::Character:
    case Token::Kind::Comment:
    case Token::Kind::Doctype:
        return inBody(token);
    case Token::Kind::StartTag: {
        const Tag tag = tagOf(token);
        // The first start tag decides the template's content mode. Example: "<template><tr>"
        // switches to InTableBody; other tags go to InBody.
        Mode next = Mode::InBody;
        switch (tag) {
        case Base:
        case Basefont:
        case Bgsound:
        case Link:
        case Meta:
        case Noframes:
        case Script:
        case Style:
        case Template:
        case Title:
            return inHead(token);
        case Caption:
        case Colgroup:
        case Tbody:
        case Tfoot:
        case Thead:
            next = Mode::InTable;
            break;
        case Col:
            next = Mode::InColumnGroup;
            break;
        case Tr:
            next = Mode::InTableBody;
            break;
        case Td:
        case Th:
            next = Mode::InRow;
            break;
        default:
            break;
        }
        // The top template mode is overwritten so that resetInsertionMode restores this mode after
        // nested content.
        m_templateModes.back() = next;
        m_mode = next;
        return process(token);
    }
    case Token::Kind::EndTag:
        if (tagOf(token) == Template) {
            return inHead(token);
        }
        return;
    // At end of file each open template is closed in turn and end of file reprocessed, until no
    // template is left and parsing stops.
    case Token::Kind::EndOfFile:
        if (!templateOnStack()) {
            return stopParsing();
        }
        popUntil(Template);
        m_formatting.clearToLastMarker();
        m_templateModes.pop_back();
        resetInsertionMode();
        return process(token);
    }
}

void TreeBuilder::afterBody(const Token &token)
{
    switch (token.kind) {
    case Token::Kind::Character:
        // Whitespace after </body> is still added through the body rules.
        if (isAllWhitespace(token.data)) {
            return inBody(token);
        }
        break;
    case Token::Kind::Comment:
        // Comments go into the html element, not into the body.
        insertComment(token, m_openElements.front());
        return;
    case Token::Kind::Doctype:
        return;
    case Token::Kind::StartTag:
        if (tagOf(token) == Tag::Html) {
            return inBody(token);
        }
        break;
    case Token::Kind::EndTag:
        if (tagOf(token) == Tag::Html) {
            // In a fragment, </html> leaves the mode unchanged.
            if (m_context == nullptr) {
                m_mode = Mode::AfterAfterBody;
            }
            return;
        }
        break;
    case Token::Kind::EndOfFile:
        return stopParsing();
    }
    // Any other token reopens InBody and is reprocessed.
    m_mode = Mode::InBody;
    process(token);
}

// Frames keep only the whitespace of a run of characters.
void TreeBuilder::insertWhitespaceOf(const Token &token)
{
    std::string whitespace;
    // Example: "a b\n" keeps " \n"; a run with no whitespace inserts nothing.
    std::copy_if(token.data.begin(), token.data.end(), std::back_inserter(whitespace), isWhitespace);
    if (!whitespace.empty()) {
        insertCharacters(whitespace);
    }
}

void TreeBuilder::inFrameset(const Token &token)
{
    using enum Tag;
    switch (token.kind) {
    case Token::Kind::Character:
        return insertWhitespaceOf(token);
    case Token::Kind::Comment:
        insertComment(token);
        return;
    case Token::Kind::Doctype:
        return;
    case Token::Kind::StartTag:
        switch (tagOf(token)) {
        case Html:
            return inBody(token);
        case Frameset:
            insertElement(token);
            return;
        case Frame:
            insertVoidElement(token);
            return;
        case Noframes:
            return inHead(token);
        default:
            return;
        }
    case Token::Kind::EndTag:
        // The root is never popped. AfterFrameset starts only in a document and only once no
        // frameset remains current.
        if (tagOf(token) == Frameset && m_openElements.depth() > 1) {
            pop();
            if (m_context == nullptr && !currentNode()->isHtml(Frameset)) {
                m_mode = Mode::AfterFrameset;
            }
        }
        return;
    case Token::Kind::EndOfFile:
        return stopParsing();
    }
}

void TreeBuilder::afterFrameset(const Token &token)
{
    // Only whitespace, comments, noframes and </html> matter after the frameset; other tokens are
    // ignored.
    switch (token.kind) {
    case Token::Kind::Character:
        return insertWhitespaceOf(token);
    case Token::Kind::Comment:
        insertComment(token);
        return;
    case Token::Kind::StartTag: {
        const Tag tag = tagOf(token);
        if (tag == Tag::Html) {
            return inBody(token);
        }
        if (tag == Tag::Noframes) {
            return inHead(token);
        }
        return;
    }
    case Token::Kind::EndTag:
        if (tagOf(token) == Tag::Html) {
            m_mode = Mode::AfterAfterFrameset;
        }
        return;
    case Token::Kind::EndOfFile:
        return stopParsing();
    default:
        return;
    }
}

void TreeBuilder::afterAfterBody(const Token &token)
{
    switch (token.kind) {
    case Token::Kind::Comment:
        // Comments after </html> go to the document itself.
        insertComment(token, m_document.root());
        return;
    case Token::Kind::Doctype:
        // A doctype goes through the body rules, which ignore it.
        return inBody(token);
    case Token::Kind::Character:
        if (isAllWhitespace(token.data)) {
            // Anything but whitespace, a comment, a doctype, <html> or end of file reopens the
            // body.
            return inBody(token);
        }
        break;
    case Token::Kind::StartTag:
        if (tagOf(token) == Tag::Html) {
            return inBody(token);
        }
        break;
    case Token::Kind::EndOfFile:
        return stopParsing();
    default:
        break;
    }
    m_mode = Mode::InBody;
    process(token);
}

void TreeBuilder::afterAfterFrameset(const Token &token)
{
    switch (token.kind) {
    case Token::Kind::Comment:
        insertComment(token, m_document.root());
        return;
    case Token::Kind::Doctype:
        return inBody(token);
    case Token::Kind::Character: {
        // Whitespace goes to the body rules, which put it in the frameset.
        std::string whitespace;
        std::copy_if(token.data.begin(), token.data.end(), std::back_inserter(whitespace), isWhitespace);
        if (!whitespace.empty()) {
            Token characters;
            characters.kind = Token::Kind::Character;
            characters.data = whitespace;
            inBody(characters);
        }
        return;
    }
    case Token::Kind::StartTag: {
        const Tag tag = tagOf(token);
        if (tag == Tag::Html) {
            return inBody(token);
        }
        if (tag == Tag::Noframes) {
            return inHead(token);
        }
        return;
    }
    case Token::Kind::EndOfFile:
        return stopParsing();
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Foreign content

void TreeBuilder::inForeignContent(const Token &token)
{
    using enum Tag;
    switch (token.kind) {
    case Token::Kind::Character:
        if (isNul(token)) {
            // In foreign content a NUL is not dropped but inserted as this fixed text.
            insertCharacters("\xEF\xBF\xBD");
            return;
        }
        insertCharacters(token.data);
        if (!isAllWhitespace(token.data)) {
            m_framesetOk = false;
        }
        return;
    case Token::Kind::Comment:
        insertComment(token);
        return;
    case Token::Kind::Doctype:
        return;
    case Token::Kind::StartTag: {
        const Tag tag = tagOf(token);
        // These HTML names break out of SVG or MathML. A <font> breaks out only with a color, face
        // or size attribute.
        const bool breaksOut = isOneOf(tag,
                                   {B, Big, Blockquote, Body, Br, Center, Code, Dd, Div, Dl, Dt, Em, Embed, H1, H2, H3, H4, H5, H6, Head, Hr, I, Img, Li,
                                       Listing, Menu, Meta, Nobr, Ol, P, Pre, Ruby, S, Small, Span, Strong, Strike, Sub, Sup, Table, Tt, U, Ul, Var})
            || (tag == Font && (findAttribute(token, "color") || findAttribute(token, "face") || findAttribute(token, "size")));
        if (breaksOut) {
            return leaveForeignContentAndReprocess(token);
        }
        // Any other start tag takes the adjusted current node's namespace, so in an SVG fragment
        // context it becomes SVG.
        insertForeignElement(token, adjustedCurrentNode()->ns);
        return;
    }
    case Token::Kind::EndTag: {
        const Tag tag = tagOf(token);
        if (tag == Br || tag == P) {
            return leaveForeignContentAndReprocess(token);
        }
        // An end tag for an SVG script closes it directly.
        if (tag == Script && currentNode()->isElement(Namespace::Svg, Script)) {
            pop();
            return;
        }
        return foreignOtherEndTag(token);
    }
    case Token::Kind::EndOfFile:
        return;
    }
}

// Walking down from the top (never to the bottom element), the search ends at
// a foreign element of the tag's name, ASCII case ignored, or goes back to
// the insertion mode when the element below is an HTML one: the stack finds
// both without the walk.
void TreeBuilder::foreignOtherEndTag(const Token &token)
{
    // With at most one element open, the end tag is ignored.
    if (m_openElements.depth() <= 1) {
        return;
    }
    const std::ptrdiff_t match = m_openElements.topmostForeign(tagOf(token));
    const std::ptrdiff_t html = m_openElements.topmostOfKind(OpenElements::HtmlElement);
    // match > 0 keeps the bottom element out. Example: html, body, svg, g: </g> matches 3, above
    // body at 1, and pops until height 3.
    if (match > 0 && match > html) {
        while (m_openElements.height() > std::size_t(match)) {
            pop();
        }
        return;
    }
    // With no matching foreign element above the nearest HTML element, the end tag goes to the
    // current insertion mode.
    if (html != OpenElements::s_none) {
        processIn(m_mode, token);
    }
}

void TreeBuilder::leaveForeignContentAndReprocess(const Token &token)
{
    while (true) {
        const Node *node = currentNode();
        // Pops foreign elements until an HTML element or an integration point is current.
        if (node->ns == Namespace::Html || isMathMlTextIntegrationPoint(node) || isHtmlIntegrationPoint(node)) {
            break;
        }
        pop();
    }
    // By the insertion mode, not the dispatcher: in a fragment for an SVG or
    // MathML element the adjusted current node stays foreign.
    processIn(m_mode, token);
}

bool TreeBuilder::isMathMlTextIntegrationPoint(const Node *element)
{
    using enum Tag;
    // Unlike isForeignBoundary, annotation-xml is not included here.
    return element->type == Node::Type::Element && element->ns == Namespace::MathMl && isOneOf(element->name, {Mi, Mo, Mn, Ms, Mtext});
}

bool TreeBuilder::isHtmlIntegrationPoint(const Node *element)
{
    if (element->type != Node::Type::Element) {
        return false;
    }
    // annotation-xml counts only with an encoding attribute of text/html or application/xhtml+xml,
    // in any ASCII case.
    if (element->ns == Namespace::MathMl && element->name == Tag::AnnotationXml) {
        const ElementAttribute *encoding = element->attribute("encoding");
        return encoding != nullptr
            && (equalsIgnoringAsciiCase(encoding->value(), "text/html") || equalsIgnoringAsciiCase(encoding->value(), "application/xhtml+xml"));
    }
    return element->ns == Namespace::Svg && isOneOf(element->name, {Tag::ForeignObject, Tag::Desc, Tag::Title});
}

void TreeBuilder::insertForeignElement(const Token &token, Namespace ns)
{
    // SVG names get their adjusted case. m_currentTag is reused only when the name is unchanged;
    // otherwise the adjusted name is interned.
    const std::string_view name = ns == Namespace::Svg ? adjustedSvgTagName(token.name) : token.name;
    Node *element = createElement(token, ns, name == token.name ? tagOf(token) : m_document.intern(name));
    adjustForeignAttributes(m_document, element, ns);
    insertCreatedElement(element);
    // A self-closing foreign element is popped at once and has no children.
    if (token.selfClosing) {
        pop();
    }
}

// ---------------------------------------------------------------------------
// Creating and inserting nodes

Node *TreeBuilder::createElement(const Token &token, Namespace ns, Tag name)
{
    // Attributes are copied by index, in token order, with no namespace; foreign namespaces are
    // set afterwards by adjustForeignAttributes.
    return m_document.createElement(ns, name, token.attributes.size(), [&](std::size_t index) {
        const Attribute attribute = token.attributes[index];
        return NewAttribute{attribute.name, attribute.value, AttributeNamespace::None};
    });
}

TreeBuilder::InsertionPlace TreeBuilder::appropriatePlace(Node *overrideTarget) const
{
    using enum Tag;
    Node *target = overrideTarget != nullptr ? overrideTarget : currentNode();
    // Foster parenting applies only while the flag is set and the target is a table or table
    // section or row; otherwise the target gets the node as its last child.
    if (!m_fosterParenting || !isHtmlOneOf(target, {Table, Tbody, Tfoot, Thead, Tr})) {
        return {target, nullptr, false};
    }
    const std::ptrdiff_t lastTemplate = m_openElements.topmost(Template);
    const std::ptrdiff_t lastTable = m_openElements.topmost(Table);
    // A template opened above the nearest table takes the node, and insertAt redirects it into the
    // template contents.
    if (lastTemplate >= 0 && (lastTable < 0 || lastTemplate > lastTable)) {
        return {m_openElements[std::size_t(lastTemplate)], nullptr, true};
    }
    // With no table open, as in a fragment parsed in table context, the bottom element takes the
    // node.
    if (lastTable < 0) {
        return {m_openElements.front(), nullptr, true};
    }
    Node *table = m_openElements[std::size_t(lastTable)];
    // The node goes just before the table in the table's parent; a table without a parent hands it
    // to the element below it on the stack.
    if (table->parent != nullptr) {
        return {table->parent, table, true};
    }
    return {m_openElements[std::size_t(m_openElements.below(std::size_t(lastTable)))], nullptr, true};
}

// Chromium's limit: past s_maximumDepth open elements, a new element or
// comment goes into the parent of the node it was meant for.
TreeBuilder::InsertionPlace TreeBuilder::limitDepth(InsertionPlace place) const
{
    // Fostered places are exempt, and so is a parent with no parent of its own.
    if (place.fostered || m_openElements.depth() <= s_maximumDepth || place.parent->parent == nullptr) {
        return place;
    }
    return {place.parent->parent, nullptr, false};
}

void TreeBuilder::insertAt(InsertionPlace place, Node *node)
{
    if (place.fostered) {
        // Fostering moves nodes out of their usual place, so the selectedcontent tracking is
        // reset.
        m_selectedContents.forget();
    }
    if (place.parent->isHtml(Tag::Template)) {
        // A template's children go into its contents node, never into the template itself.
        place = {m_document.templateContents(place.parent), nullptr, place.fostered};
    }
    m_document.insertBefore(place.parent, node, place.before);
}

void TreeBuilder::insertCreatedElement(Node *element)
{
    // Inserted first and then pushed, so the new element becomes the current node.
    insertAt(limitDepth(appropriatePlace()), element);
    push(element);
}

Node *TreeBuilder::insertElement(const Token &token)
{
    Node *element = createElement(token, Namespace::Html, tagOf(token));
    insertCreatedElement(element);
    return element;
}

Node *TreeBuilder::insertVoidElement(const Token &token)
{
    // Pushed and popped at once, so closed still runs for it.
    Node *element = insertElement(token);
    pop();
    return element;
}

Node *TreeBuilder::insertElementNamed(Tag tag)
{
    Node *element = m_document.createElement(Namespace::Html, tag);
    insertCreatedElement(element);
    return element;
}

void TreeBuilder::insertCharacters(std::string_view characters)
{
    // Characters are not depth-limited, unlike elements and comments.
    InsertionPlace place = appropriatePlace();
    if (place.parent->isHtml(Tag::Template)) {
        place = {m_document.templateContents(place.parent), nullptr, place.fostered};
    }
    // Text directly under the document node is dropped.
    if (place.parent->type == Node::Type::Document) {
        return;
    }
    // Adjacent text merges into the previous text node. Example: "a" then "b" in the same place
    // gives one "ab" node.
    Node *previous = place.before != nullptr ? place.before->previousSibling() : place.parent->lastChild();
    if (previous != nullptr && previous->type == Node::Type::Text) {
        m_document.appendText(previous, characters);
        return;
    }
    m_document.insertBefore(place.parent, m_document.createText(characters), place.before);
}

void TreeBuilder::insertComment(const Token &token, Node *parent)
{
    Node *comment = m_document.createComment(token.data);
    // An explicit parent, such as the document or the html element, takes the comment as its last
    // child.
    if (parent != nullptr) {
        m_document.appendChild(parent, comment);
        return;
    }
    insertAt(limitDepth(appropriatePlace()), comment);
}

void TreeBuilder::genericRawText(const Token &token, Tokenizer::State state)
{
    // The element opens, the tokenizer switches state, and the Text handler restores
    // m_originalMode when the element closes.
    insertElement(token);
    m_tokenizer.setState(state);
    m_originalMode = m_mode;
    m_mode = Mode::Text;
}

// The names already on the element are kept in a set, so that a page of
// many <html> tags with new attributes each stays linear.
void TreeBuilder::mergeAttributes(Node *element, const Token &token)
{
    // One cache for the html element and one for the body. A cache whose element differs is
    // rebuilt from that element's attributes.
    MergedNames &merged = element->isHtml(Tag::Html) ? m_htmlNames : m_bodyNames;
    if (merged.element != element) {
        merged.element = element;
        merged.names.clear();
        for (const ElementAttribute &attribute : element->attributes()) {
            merged.names.insert(attribute.name());
        }
    }
    for (std::size_t index = 0; index < token.attributes.size(); ++index) {
        const Attribute attribute = token.attributes[index];
        // A name already present keeps its first value; only new names are added.
        if (!merged.names.contains(attribute.name)) {
            m_document.addAttribute(element, {attribute.name, attribute.value, AttributeNamespace::None});
            merged.names.insert(element->attributes().back().name());
        }
    }
}

// ---------------------------------------------------------------------------
// The stack of open elements

Node *TreeBuilder::adjustedCurrentNode() const
{
    // In a fragment, while only the root is open, the context element acts as the current node.
    if (m_context != nullptr && m_openElements.depth() == 1) {
        return m_context;
    }
    return currentNode();
}

void TreeBuilder::push(Node *element)
{
    // Once any selectedcontent appears, m_sawSelectedContent makes closed refresh it whenever an
    // option closes.
    if (element->isHtml(Tag::Selectedcontent)) {
        m_sawSelectedContent = true;
        m_selectedContents.fill(m_document, element);
    }
    // Foreign elements are indexed under their lower-cased name, so end tags can match them; HTML
    // elements pass KnownCount.
    m_openElements.push(element, stackKindsOf(element), element->ns == Namespace::Html ? Tag::KnownCount : lowerCaseName(element));
    element->parserFlags |= s_open;
}

// A foreign element's name as an end tag names it: only SVG's adjusted names
// (clipPath, foreignObject, ...) have capitals.
Tag TreeBuilder::lowerCaseName(const Node *element)
{
    // Example: "clipPath" is interned as "clippath"; a name with no capitals keeps its Tag.
    const std::string_view name = m_document.localName(element);
    if (std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        return element->name;
    }
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return m_document.intern(lower);
}

void TreeBuilder::pop()
{
    // closed clears the open flag of the popped element.
    closed(m_openElements.pop());
}

void TreeBuilder::closed(Node *element)
{
    // Clears the open flag that push set; isOpen depends on this.
    element->parserFlags &= ~s_open;
    if (m_sawSelectedContent && element->isHtml(Tag::Option)) {
        m_selectedContents.refresh(m_document, element);
    }
}

void TreeBuilder::popUntil(Tag tag)
{
    // The matching element is popped too. With no match the stack empties, so callers check scope
    // first.
    while (!m_openElements.empty()) {
        const bool found = currentNode()->isHtml(tag);
        pop();
        if (found) {
            return;
        }
    }
}

void TreeBuilder::popUntilOneOf(std::initializer_list<Tag> tags)
{
    while (!m_openElements.empty()) {
        const bool found = isHtmlOneOf(currentNode(), tags);
        pop();
        if (found) {
            return;
        }
    }
}

void TreeBuilder::removeFromStack(Node *element)
{
    // Does nothing for an element that is not on the stack.
    const std::ptrdiff_t index = m_openElements.indexOf(element);
    if (index != OpenElements::s_none) {
        removeFromStackAt(std::size_t(index));
    }
}

void TreeBuilder::removeFromStackAt(std::size_t index)
{
    Node *element = m_openElements[index];
    m_openElements.erase(index);
    closed(element);
}

void TreeBuilder::replaceInStack(std::size_t index, Node *element)
{
    // Swaps the open flags directly. closed is not called, so no option refresh runs.
    m_openElements[index]->parserFlags &= ~s_open;
    m_openElements.replace(index, element);
    element->parserFlags |= s_open;
}

// The second open element, or nullptr when only one is open.
Node *TreeBuilder::secondOpen() const
{
    // Null slots are skipped, so the first non-null entry above the bottom counts as the second
    // element.
    for (std::size_t index = 1; index < m_openElements.height(); ++index) {
        if (Node *element = m_openElements[index]) {
            return element;
        }
    }
    return nullptr;
}

bool TreeBuilder::secondOpenIsBody() const
{
    const Node *second = secondOpen();
    return second != nullptr && second->isHtml(Tag::Body);
}

std::size_t TreeBuilder::stackIndexOf(const Node *element) const
{
    // The element must be open: a missing one would give a cast of s_none.
    return std::size_t(m_openElements.indexOf(element));
}

bool TreeBuilder::isOpen(const Node *element) const
{
    // A flag test in constant time, in step with the stack through push, closed and
    // replaceInStack.
    return (element->parserFlags & s_open) != 0;
}

bool TreeBuilder::hasOpen(Tag tag) const
{
    return m_openElements.topmost(tag) != OpenElements::s_none;
}

OpenElements::Kind TreeBuilder::scopeKind(Scope scope)
{
    switch (scope) {
    case Scope::ListItem:
        return OpenElements::ListItemScope;
    case Scope::Button:
        return OpenElements::ButtonScope;
    case Scope::Table:
        return OpenElements::TableScope;
    case Scope::Default:
        // Default and any other value map to DefaultScope.
        break;
    }
    return OpenElements::DefaultScope;
}

bool TreeBuilder::inScope(Tag tag, Scope scope) const
{
    return m_openElements.inScope(tag, scopeKind(scope));
}

bool TreeBuilder::anyInScope(std::initializer_list<Tag> tags, Scope scope) const
{
    return std::any_of(tags.begin(), tags.end(), [&](Tag tag) { return inScope(tag, scope); });
}

bool TreeBuilder::inScope(const Node *element) const
{
    // Used for elements known by identity, such as the form pointer and the adoption agency's
    // formatting element.
    return m_openElements.inScope(element, OpenElements::DefaultScope);
}

void TreeBuilder::generateImpliedEndTags(Tag except)
{
    using enum Tag;
    // Callers that pass KnownCount except nothing. Example: with p, li, option on top,
    // generateImpliedEndTags(Li) pops option and stops at li.
    while (hasHtmlFlag(currentNode(), ImpliedEndTag) && currentNode()->name != except) {
        pop();
    }
}

void TreeBuilder::generateAllImpliedEndTagsThoroughly()
{
    // Also pops table parts; used only when a template ends.
    while (hasHtmlFlag(currentNode(), ThoroughImpliedEndTag)) {
        pop();
    }
}

void TreeBuilder::closePElement()
{
    // Pops open li, dd, option and the like above the p, then the p itself.
    generateImpliedEndTags(Tag::P);
    popUntil(Tag::P);
}

void TreeBuilder::closePIfInButtonScope()
{
    if (inScope(Tag::P, Scope::Button)) {
        closePElement();
    }
}

void TreeBuilder::clearStackBackTo(std::initializer_list<Tag> tags)
{
    // Pops until one of the named HTML elements is current. The html element is always among the
    // callers' tags.
    while (!isHtmlOneOf(currentNode(), tags)) {
        pop();
    }
}

// The walk starts at the topmost element that can decide: those above it
// would all be passed over.
void TreeBuilder::resetInsertionMode()
{
    using enum Tag;
    // Example: html, body, table, tbody, tr, td, span: the topmost ModeSetting is td at 5, so the
    // walk starts there and picks InCell.
    for (auto index = std::size_t(m_openElements.topmostOfKind(OpenElements::ModeSetting) + 1); index-- > 0;) {
        const bool last = index == 0;
        // In a fragment, the context element stands in for the bottom entry.
        const Node *node = last && m_context != nullptr ? m_context : m_openElements[index];
        if (node == nullptr) {
            continue;
        }
        if (node->ns != Namespace::Html) {
            // A foreign element decides only at the bottom, as a fragment context, and then gives
            // InBody.
            if (last) {
                m_mode = Mode::InBody;
                return;
            }
            continue;
        }
        switch (node->name) {
        case Td:
        case Th:
            // A cell, or a head, at the bottom as a fragment context does not decide; it falls
            // through to InBody.
            if (!last) {
                m_mode = Mode::InCell;
                return;
            }
            break;
        case Tr:
            m_mode = Mode::InRow;
            return;
        case Tbody:
        case Thead:
        case Tfoot:
            m_mode = Mode::InTableBody;
            return;
        case Caption:
            m_mode = Mode::InCaption;
            return;
        case Colgroup:
            m_mode = Mode::InColumnGroup;
            return;
        case Table:
            m_mode = Mode::InTable;
            return;
        case Template:
            m_mode = m_templateModes.empty() ? Mode::InBody : m_templateModes.back();
            return;
        case Head:
            if (!last) {
                m_mode = Mode::InHead;
                return;
            }
            break;
        case Body:
            m_mode = Mode::InBody;
            return;
        case Frameset:
            m_mode = Mode::InFrameset;
            return;
        case Html:
            // An html element at the top of the walk gives BeforeHead until a head exists, and
            // AfterHead after.
            m_mode = m_head == nullptr ? Mode::BeforeHead : Mode::AfterHead;
            return;
        default:
            break;
        }
        if (last) {
            m_mode = Mode::InBody;
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// The list of active formatting elements

void TreeBuilder::reconstructFormatting()
{
    std::size_t index = m_formatting.size();
    // Nothing to do when the list is empty, or when its last entry is a marker or still open.
    if (index == 0 || m_formatting.at(--index) == nullptr || isOpen(m_formatting.at(index))) {
        return;
    }
    // Walks back to the first entry after the last marker or open element.
    while (index > 0) {
        --index;
        if (m_formatting.at(index) == nullptr || isOpen(m_formatting.at(index))) {
            ++index;
            break;
        }
    }
    // Example: after "<p><b><i>x</p>y", b and i are closed, so y is put in fresh clones of b and
    // then i.
    for (; index < m_formatting.size(); ++index) {
        Node *element = m_document.cloneElement(m_formatting.at(index));
        insertCreatedElement(element);
        // The clone replaces its entry, so the next call sees it open.
        m_formatting.replace(index, element);
    }
}

// The adoption agency algorithm. False: the caller treats the tag as any other end tag.
bool TreeBuilder::adoptionAgency(Tag subject)
{
    Node *current = currentNode();
    if (current->isHtml(subject) && !m_formatting.empty() && m_formatting.at(m_formatting.size() - 1) == current) {
        // The most common case, <b>text</b>: the formatting element is the
        // last entry and the current node, so no element stands above it.
        pop();
        m_formatting.eraseAt(m_formatting.size() - 1);
        return true;
    }
    // A current node of the name with no list entry is just popped.
    if (current->isHtml(subject) && m_formatting.indexOf(current) < 0) {
        pop();
        return true;
    }
    // At most eight rounds; each one moves the formatting element under a furthest block.
    for (int outer = 0; outer < 8; ++outer) {
        Node *formatting = m_formatting.lastAfterMarker(subject);
        if (formatting == nullptr) {
            return false;
        }
        // An entry whose element has closed is removed, and the tag is consumed.
        if (!isOpen(formatting)) {
            m_formatting.remove(formatting);
            return true;
        }
        // An open formatting element out of default scope makes the end tag ignored.
        if (!inScope(formatting)) {
            return true;
        }
        const std::size_t formattingIndex = stackIndexOf(formatting);
        std::size_t furthestIndex = formattingIndex + 1;
        // The furthest block is the lowest special element above the formatting element; null
        // slots are skipped.
        while (furthestIndex < m_openElements.height() && (m_openElements[furthestIndex] == nullptr || !isSpecial(m_openElements[furthestIndex]))) {
            ++furthestIndex;
        }
        // Without a furthest block, everything above the formatting element is popped along with
        // it. Example: "<b>x</b>" under a non-b current node.
        if (furthestIndex == m_openElements.height()) {
            while (currentNode() != formatting) {
                pop();
            }
            pop();
            m_formatting.remove(formatting);
            return true;
        }
        Node *furthestBlock = m_openElements[furthestIndex];
        // The common ancestor is the element just below the formatting element on the stack.
        Node *commonAncestor = m_openElements[std::size_t(m_openElements.below(formattingIndex))];
        std::ptrdiff_t bookmark = m_formatting.indexOf(formatting);
        Node *lastNode = furthestBlock;
        std::size_t nodeIndex = furthestIndex;
        for (int inner = 1;; ++inner) {
            nodeIndex = std::size_t(m_openElements.below(nodeIndex));
            Node *node = m_openElements[nodeIndex];
            if (node == formatting) {
                break;
            }
            std::ptrdiff_t entry = m_formatting.indexOf(node);
            // After the third step, any formatting element met has its list entry removed. The
            // bookmark shifts if the entry was before it.
            if (inner > 3 && entry >= 0) {
                m_formatting.eraseAt(std::size_t(entry));
                if (entry < bookmark) {
                    --bookmark;
                }
                entry = -1;
            }
            // Elements with no list entry are taken off the stack and skipped.
            if (entry < 0) {
                removeFromStackAt(nodeIndex);
                continue;
            }
            // Other formatting elements are cloned. The clone replaces the original in the list
            // and on the stack and takes lastNode as a child.
            Node *clone = m_document.cloneElement(node);
            m_formatting.replace(std::size_t(entry), clone);
            replaceInStack(nodeIndex, clone);
            if (lastNode == furthestBlock) {
                // The bookmark follows the first clone, so the new formatting entry lands after
                // it.
                bookmark = entry + 1;
            }
            m_document.appendChild(clone, lastNode);
            lastNode = clone;
        }
        m_selectedContents.forget();
        // The chain built from the furthest block moves under the common ancestor, fostered if
        // that is a table part.
        insertAt(appropriatePlace(commonAncestor), lastNode);
        // Example: "<b>1<p>2</b>3" gives <b>1</b><p><b>2</b>3</p>: a new b takes the p's children
        // and becomes its child.
        Node *adopted = m_document.cloneElement(formatting);
        while (furthestBlock->firstChild != nullptr) {
            m_document.appendChild(adopted, furthestBlock->firstChild);
        }
        m_document.appendChild(furthestBlock, adopted);
        m_formatting.move(std::size_t(m_formatting.indexOf(formatting)), std::size_t(bookmark), adopted);
        // The stack and list swap the old formatting element for the adopted clone, placed after
        // the furthest block.
        m_openElements.adopt(formattingIndex, furthestIndex, adopted);
        closed(formatting);
        adopted->parserFlags |= s_open;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Templates

void TreeBuilder::startTemplate(const Token &token)
{
    if (!startDeclarativeShadowRoot(token)) {
        insertElement(token);
    }
    // The marker keeps formatting from outside the template out of its content; InTemplate is
    // pushed both as the mode and on the template mode stack.
    m_formatting.pushMarker();
    m_framesetOk = false;
    m_mode = Mode::InTemplate;
    m_templateModes.push_back(Mode::InTemplate);
}

// Chromium, parsing a page, turns <template shadowrootmode="open|closed">
// into the shadow root of the element it is in: the template is parsed as
// usual but stays out of the tree, so body.innerHTML does not show it. A host
// takes one such root; on any other element the template stays a template.
bool TreeBuilder::startDeclarativeShadowRoot(const Token &token)
{
    // Needs the option, a shadowrootmode of "open" or "closed" in any ASCII case, and at least two
    // open elements.
    const std::optional<std::string_view> mode = findAttribute(token, "shadowrootmode");
    if (!m_options.declarativeShadowRoots || !mode || m_openElements.depth() < 2
        || !(equalsIgnoringAsciiCase(*mode, "open") || equalsIgnoringAsciiCase(*mode, "closed"))) {
        return false;
    }
    Node *host = adjustedCurrentNode();
    // The host is the adjusted current node. A host that already has a root, or an element that
    // cannot host one, gets an ordinary template.
    if ((host->parserFlags & s_shadowHost) != 0 || !canHostShadowRoot(m_document, host)) {
        return false;
    }
    host->parserFlags |= s_shadowHost;
    // The template is pushed but not inserted, so its content never appears in the tree.
    push(createElement(token, Namespace::Html, tagOf(token)));
    return true;
}

void TreeBuilder::endTemplate()
{
    // </template> with no template open is ignored.
    if (!templateOnStack()) {
        return;
    }
    // Unlike other end tags, this pops open table parts as well before popping to the template.
    generateAllImpliedEndTagsThoroughly();
    popUntil(Tag::Template);
    m_formatting.clearToLastMarker();
    m_templateModes.pop_back();
    resetInsertionMode();
}

} // namespace folioweld::engine
