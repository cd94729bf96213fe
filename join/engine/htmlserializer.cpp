/*
 * Writes a MyHTML tree as HTML markup into a caller's QByteArray. walk visits nodes depth first
 * without recursion. It calls enter on each node, which writes text, comments, doctypes or start
 * tags and reports whether to descend. It calls leave on an element after its children, which
 * writes any appended fragments and then the end tag. Escaping goes through appendReplacing with a
 * rule for each context, and the same rules are offered as free functions. setAppended picks one
 * element whose fragments are written just before its end tag, or at the end of serializeChildren,
 * and records the output offset at that point.
 */
#include "htmlserializer.h"

#include <myhtml/api.h>

#include <QHash>

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

namespace folioweld::join {

namespace {

using std::string_view;

// Element names that the SVG namespace writes in mixed case; the parser's
// token names are lower case.
const QHash<QByteArray, QByteArray> &svgElementNames()
{
    // The table is built once, on first use; keys are lower case and values mixed case, so
    // "clippath" maps to "clipPath".
    static const QHash<QByteArray, QByteArray> names = [] {
        QHash<QByteArray, QByteArray> table;
        for (const char *name :
            {"altGlyph", "altGlyphDef", "altGlyphItem", "animateColor", "animateMotion", "animateTransform", "clipPath", "feBlend", "feColorMatrix",
                "feComponentTransfer", "feComposite", "feConvolveMatrix", "feDiffuseLighting", "feDisplacementMap", "feDistantLight", "feDropShadow", "feFlood",
                "feFuncA", "feFuncB", "feFuncG", "feFuncR", "feGaussianBlur", "feImage", "feMerge", "feMergeNode", "feMorphology", "feOffset", "fePointLight",
                "feSpecularLighting", "feSpotLight", "feTile", "feTurbulence", "foreignObject", "glyphRef", "linearGradient", "radialGradient", "textPath"}) {
            table.insert(QByteArray(name).toLower(), QByteArray(name));
        }
        return table;
    }();
    return names;
}

bool isVoidElement(myhtml_tree_node_t *element)
{
    // Only HTML elements can be void, so every SVG or MathML element gets an end tag.
    if (myhtml_node_namespace(element) != MyHTML_NAMESPACE_HTML) {
        return false;
    }
    switch (myhtml_node_tag_id(element)) {
    case MyHTML_TAG_AREA:
    case MyHTML_TAG_BASE:
    case MyHTML_TAG_BASEFONT:
    case MyHTML_TAG_BGSOUND:
    case MyHTML_TAG_BR:
    case MyHTML_TAG_COL:
    case MyHTML_TAG_EMBED:
    case MyHTML_TAG_FRAME:
    case MyHTML_TAG_HR:
    case MyHTML_TAG_IMG:
    case MyHTML_TAG_INPUT:
    case MyHTML_TAG_KEYGEN:
    case MyHTML_TAG_LINK:
    case MyHTML_TAG_META:
    case MyHTML_TAG_PARAM:
    case MyHTML_TAG_SOURCE:
    case MyHTML_TAG_TRACK:
    case MyHTML_TAG_WBR:
        return true;
    default:
        return false;
    }
}

// Text in these HTML elements is written as it is. The engine runs no script,
// so <noscript> content was parsed as markup and is escaped like any other.
bool holdsRawText(myhtml_tree_node_t *element)
{
    // A text node with no parent has nullptr here and is escaped.
    if (element == nullptr || myhtml_node_namespace(element) != MyHTML_NAMESPACE_HTML) {
        return false;
    }
    switch (myhtml_node_tag_id(element)) {
    case MyHTML_TAG_STYLE:
    case MyHTML_TAG_SCRIPT:
    case MyHTML_TAG_XMP:
    case MyHTML_TAG_IFRAME:
    case MyHTML_TAG_NOEMBED:
    case MyHTML_TAG_NOFRAMES:
    case MyHTML_TAG_PLAINTEXT:
        return true;
    default:
        return false;
    }
}

void appendLowerCase(QByteArray &out, string_view name)
{
    // Fast path: with no ASCII capital letter the name is appended unchanged. Non-ASCII bytes are
    // never altered.
    if (std::none_of(name.begin(), name.end(), [](char character) { return character >= 'A' && character <= 'Z'; })) {
        out.append(name.data(), qsizetype(name.size()));
        return;
    }
    for (const char character : name) {
        out.append(character >= 'A' && character <= 'Z' ? char(character + ('a' - 'A')) : character);
    }
}

string_view attributeKey(myhtml_tree_attr_t *attribute)
{
    size_t length = 0;
    const char *key = myhtml_attribute_key(attribute, &length);
    // A null key becomes an empty view, so appending data() with size 0 writes nothing.
    return key ? string_view(key, length) : string_view();
}

void appendAttributeName(QByteArray &out, myhtml_tree_attr_t *attribute)
{
    const string_view key = attributeKey(attribute);
    switch (myhtml_attribute_namespace(attribute)) {
    case MyHTML_NAMESPACE_XML:
        out.append("xml:");
        break;
    case MyHTML_NAMESPACE_XMLNS:
        // The xmlns attribute itself is written bare; other attributes in that namespace get the
        // prefix, so xlink:href stays "xlink:href".
        if (key != "xmlns") {
            out.append("xmlns:");
        }
        break;
    case MyHTML_NAMESPACE_XLINK:
        out.append("xlink:");
        break;
    default:
        break;
    }
    out.append(key.data(), qsizetype(key.size()));
}

// The parser keeps every duplicate of an attribute; the document has only the first.
class SeenAttributes
{
public:
    // The first 16 keys go in a fixed array searched linearly. On the first overflow, those 16 are
    // copied into a hash set of "namespace:name" strings, and the set handles every key after
    // that. Because the namespace is part of the key, href and xlink:href are not duplicates.
    bool firstOccurrence(myhtml_tree_attr_t *attribute)
    {
        const Key key{attributeKey(attribute), myhtml_attribute_namespace(attribute)};
        if (m_count < m_small.size()) {
            for (std::size_t index = 0; index < m_count; ++index) {
                if (m_small[index] == key) {
                    return false;
                }
            }
            m_small[m_count++] = key;
            return true;
        }
        if (m_large.empty()) {
            for (const Key &earlier : m_small) {
                m_large.insert(earlier.text());
            }
        }
        return m_large.insert(key.text()).second;
    }

private:
    struct Key {
        // Views into the parser's memory: valid only while the tree lives, which is why text()
        // copies them for the set.
        string_view name;
        int space = 0;
        bool operator==(const Key &other) const { return name == other.name && space == other.space; }
        std::string text() const { return std::to_string(space) + ':' + std::string(name); }
    };
    std::array<Key, 16> m_small;
    std::size_t m_count = 0;
    std::unordered_set<std::string> m_large;
};

} // namespace

namespace {

// Copies text to out, writing the replacement that rule gives for a character
// (nullptr: the character itself). U+00A0 is passed to the rule as '\xA0', every
// other non-ASCII byte as '\0'.
template<typename Rule>
void appendReplacing(QByteArray &out, const char *text, qsizetype length, Rule rule)
{
    // plain marks the start of the unwritten run, so runs without a replacement are appended in
    // one piece. Example: "a&b" appends "a" and "&amp;" at index 1, sets plain to 2, and appends
    // "b" after the loop.
    qsizetype plain = 0;
    for (qsizetype index = 0; index < length; ++index) {
        // U+00A0 is the two bytes C2 A0; after a replacement the extra step of index skips the A0
        // byte.
        const bool noBreakSpace = text[index] == '\xC2' && index + 1 < length && text[index + 1] == '\xA0';
        // Other bytes of multi-byte characters are never replaced (A0 ends "à" too).
        const char character = noBreakSpace ? '\xA0' : (static_cast<unsigned char>(text[index]) < 0x80 ? text[index] : '\0');
        const char *replacement = rule(character);
        if (replacement) {
            out.append(text + plain, index - plain);
            out.append(replacement);
            index += noBreakSpace ? 1 : 0;
            plain = index + 1;
        }
    }
    out.append(text + plain, length - plain);
}

// Text outside raw-text elements: ampersand, no-break space, less-than and greater-than.
const char *textEscape(char character)
{
    switch (character) {
    case '&':
        return "&amp;";
    case '\xA0':
        return "&nbsp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        return nullptr;
    }
}

// Attribute values: the same, and the double quote that delimits them.
const char *attributeEscape(char character)
{
    // Values are always written inside double quotes, so the single quote needs no escape.
    return character == '"' ? "&quot;" : textEscape(character);
}

} // namespace

void appendEscapedText(QByteArray &out, const char *text, qsizetype length)
{
    appendReplacing(out, text, length, textEscape);
}

void appendEscapedAttributeValue(QByteArray &out, const char *value, qsizetype length)
{
    appendReplacing(out, value, length, attributeEscape);
}

// out is referenced, not owned, and must outlive the serializer.
HtmlSerializer::HtmlSerializer(myhtml_tree *tree, QByteArray &out)
    : m_tree(tree)
    , m_out(out)
{
}

// Only one element at a time can take fragments. The vector is not owned and must live until
// serialization ends.
void HtmlSerializer::setAppended(myhtml_tree_node *element, const std::vector<QByteArray> *fragments)
{
    m_appendedTo = element;
    m_appended = fragments;
}

void HtmlSerializer::serializeChildren(myhtml_tree_node *node)
{
    walk(node, false);
    // Written after the children, so fragments for node end up at the end of its content.
    serializeAppended(node);
}

void HtmlSerializer::serializeNode(myhtml_tree_node *node)
{
    walk(node, true);
}

// Depth first without recursion, so no nesting depth can exhaust the stack.
void HtmlSerializer::walk(myhtml_tree_node *root, bool includeRoot)
{
    // When includeRoot is false, enter is never called on root, so root's own tags are not
    // written.
    if (includeRoot && !enter(root)) {
        return;
    }
    myhtml_tree_node_t *node = myhtml_node_child(root);
    while (node) {
        if (enter(node)) {
            if (myhtml_tree_node_t *child = myhtml_node_child(node)) {
                node = child;
                continue;
            }
            // An entered element without children is closed at once; nodes for which enter
            // returned false are never left.
            leave(node);
        }
        // Climbing out of a node's last child finishes its parent, so each parent is left here.
        // Reaching root stops the walk without leaving it; root is closed below only when it was
        // entered.
        while (node && !myhtml_node_next(node)) {
            node = myhtml_node_parent(node);
            if (node == root || node == nullptr) {
                node = nullptr;
                break;
            }
            leave(node);
        }
        if (node) {
            node = myhtml_node_next(node);
        }
    }
    if (includeRoot) {
        leave(root);
    }
}

bool HtmlSerializer::enter(myhtml_tree_node *node)
{
    // The result says whether to descend and later call leave. Void elements get a start tag only,
    // and their children are never written.
    switch (myhtml_node_tag_id(node)) {
    case MyHTML_TAG__TEXT:
        serializeText(node);
        return false;
    case MyHTML_TAG__COMMENT:
        serializeComment(node);
        return false;
    case MyHTML_TAG__DOCTYPE:
        serializeDoctype(node);
        return false;
    case MyHTML_TAG__UNDEF: // the document node: only its children are written
        return true;
    default:
        serializeElementStart(node);
        return !isVoidElement(node);
    }
}

void HtmlSerializer::leave(myhtml_tree_node *element)
{
    if (myhtml_node_tag_id(element) == MyHTML_TAG__UNDEF) {
        return;
    }
    // Fragments go inside the element, before its end tag.
    serializeAppended(element);
    serializeElementEnd(element);
}

void HtmlSerializer::serializeElementStart(myhtml_tree_node *element)
{
    m_out.append('<');
    appendTagName(element);
    serializeAttributes(element);
    m_out.append('>');
}

void HtmlSerializer::serializeAttributes(myhtml_tree_node *element)
{
    // Only the first of each duplicate is written. Every attribute is written as name="value", so
    // a bare disabled becomes disabled="", and a null value gives empty quotes.
    SeenAttributes seen;
    for (myhtml_tree_attr_t *attribute = myhtml_node_attribute_first(element); attribute; attribute = myhtml_attribute_next(attribute)) {
        if (!seen.firstOccurrence(attribute)) {
            continue;
        }
        m_out.append(' ');
        appendAttributeName(m_out, attribute);
        m_out.append("=\"");
        size_t length = 0;
        const char *value = myhtml_attribute_value(attribute, &length);
        if (value) {
            appendEscapedAttributeValue(m_out, value, qsizetype(length));
        }
        m_out.append('"');
    }
}

void HtmlSerializer::serializeElementEnd(myhtml_tree_node *element)
{
    m_out.append("</");
    appendTagName(element);
    m_out.append('>');
}

void HtmlSerializer::serializeText(myhtml_tree_node *text)
{
    size_t length = 0;
    const char *data = myhtml_node_text(text, &length);
    if (data == nullptr) {
        return;
    }
    // Inside raw-text elements the text is written unescaped, so "a<b" in <script> stays as it is.
    if (holdsRawText(myhtml_node_parent(text))) {
        m_out.append(data, qsizetype(length));
    } else {
        appendEscapedText(m_out, data, qsizetype(length));
    }
}

void HtmlSerializer::serializeComment(myhtml_tree_node *comment)
{
    size_t length = 0;
    const char *data = myhtml_node_text(comment, &length);
    m_out.append("<!--");
    if (data) {
        // Comment text is written without escaping.
        m_out.append(data, qsizetype(length));
    }
    m_out.append("-->");
}

void HtmlSerializer::serializeDoctype(myhtml_tree_node *doctype)
{
    m_out.append("<!DOCTYPE");
    // Only the doctype name is written, taken from the first attribute's key, so the output is
    // like "<!DOCTYPE html>".
    if (myhtml_tree_attr_t *name = myhtml_node_attribute_first(doctype)) {
        const string_view key = attributeKey(name);
        m_out.append(' ');
        m_out.append(key.data(), qsizetype(key.size()));
    }
    m_out.append('>');
}

void HtmlSerializer::serializeAppended(myhtml_tree_node *element)
{
    if (element != m_appendedTo) {
        return;
    }
    // The offset is recorded even when there are no fragments, and it points to where they start.
    m_appendedOffset = m_out.size();
    if (m_appended == nullptr) {
        return;
    }
    for (const QByteArray &fragment : *m_appended) {
        m_out.append(fragment);
    }
}

void HtmlSerializer::appendTagName(myhtml_tree_node *element)
{
    size_t length = 0;
    const char *name = myhtml_tag_name_by_id(m_tree, myhtml_node_tag_id(element), &length);
    const string_view tagName = name ? string_view(name, length) : string_view();
    // SVG names are lowered, then mapped through the mixed-case table: "lineargradient" becomes
    // "linearGradient". Names not in the table stay lower case.
    if (myhtml_node_namespace(element) == MyHTML_NAMESPACE_SVG) {
        QByteArray lower;
        appendLowerCase(lower, tagName);
        const auto adjusted = svgElementNames().constFind(lower);
        m_out.append(adjusted != svgElementNames().cend() ? *adjusted : lower);
        return;
    }
    appendLowerCase(m_out, tagName);
}

} // namespace folioweld::join
