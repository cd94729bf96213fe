#include "serializer.h"

namespace folioweld::engine {

namespace {

// Copies text to out, writing the replacement that rule gives for a character
// (nullptr: the character itself). U+00A0 is passed to the rule as '\xA0', every
// other non-ASCII byte as '\0'.
template<typename Rule>
void appendReplacing(QByteArray &out, const char *text, qsizetype length, Rule rule)
{
    qsizetype plain = 0;
    for (qsizetype index = 0; index < length; ++index) {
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
    return character == '"' ? "&quot;" : textEscape(character);
}

void append(QByteArray &out, std::string_view text)
{
    out.append(text.data(), qsizetype(text.size()));
}

// The prefix of an attribute's qualified name, as markup writes it.
std::string_view prefixOf(const ElementAttribute &attribute)
{
    switch (attribute.ns) {
    case AttributeNamespace::None:
        return {};
    case AttributeNamespace::XLink:
        return "xlink:";
    case AttributeNamespace::Xml:
        return "xml:";
    case AttributeNamespace::Xmlns:
        return attribute.name == "xmlns" ? std::string_view() : std::string_view("xmlns:");
    }
    return {};
}

bool isVoidElement(const Node *element)
{
    if (element->type != Node::Type::Element || element->ns != Namespace::Html) {
        return false;
    }
    switch (element->name) {
    case Tag::Area:
    case Tag::Base:
    case Tag::Basefont:
    case Tag::Bgsound:
    case Tag::Br:
    case Tag::Col:
    case Tag::Embed:
    case Tag::Frame:
    case Tag::Hr:
    case Tag::Img:
    case Tag::Input:
    case Tag::Keygen:
    case Tag::Link:
    case Tag::Meta:
    case Tag::Param:
    case Tag::Source:
    case Tag::Track:
    case Tag::Wbr:
        return true;
    default:
        return false;
    }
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

Serializer::Serializer(const Document &document, QByteArray &out, bool scripting)
    : m_document(document)
    , m_out(out)
    , m_scripting(scripting)
{
}

void Serializer::setAppended(const Node *element, const std::vector<QByteArray> *fragments)
{
    m_appendedTo = element;
    m_appended = fragments;
}

void Serializer::serializeChildren(const Node *node)
{
    walkChildren(node);
    serializeAppended(node);
}

void Serializer::serializeNode(const Node *node)
{
    if (enter(node)) {
        walkChildren(node);
        leave(node);
    }
}

// Depth first with a stack of the elements whose end tags are still to come,
// so no nesting depth can exhaust the call stack.
void Serializer::walkChildren(const Node *parent)
{
    std::vector<const Node *> open{parent};
    m_templateDepth += parent->isHtml(Tag::Template) ? 1 : 0;
    const Node *node = firstChildOf(parent);
    while (true) {
        if (node == nullptr) {
            const Node *finished = open.back();
            open.pop_back();
            m_templateDepth -= finished->isHtml(Tag::Template) ? 1 : 0;
            if (open.empty()) {
                return;
            }
            leave(finished);
            node = finished->nextSibling;
        } else if (enter(node)) {
            open.push_back(node);
            m_templateDepth += node->isHtml(Tag::Template) ? 1 : 0;
            node = firstChildOf(node);
        } else {
            node = node->nextSibling;
        }
    }
}

const Node *Serializer::firstChildOf(const Node *node) const
{
    if (node->isHtml(Tag::Template)) {
        const Node *contents = m_document.templateContents(node);
        return contents ? contents->firstChild : nullptr;
    }
    return node->firstChild;
}

bool Serializer::enter(const Node *node)
{
    switch (node->type) {
    case Node::Type::Document:
    case Node::Type::Fragment:
        return true; // only their children are written
    case Node::Type::Doctype:
        serializeDoctype(node);
        return false;
    case Node::Type::Text:
        serializeText(node);
        return false;
    case Node::Type::Comment:
        serializeComment(node);
        return false;
    case Node::Type::Element:
        serializeElementStart(node);
        return !isVoidElement(node);
    }
    return false;
}

void Serializer::leave(const Node *element)
{
    serializeAppended(element);
    if (element->type == Node::Type::Element) {
        serializeElementEnd(element);
    }
}

// Text in <style>, <script>, <xmp>, <iframe>, <noembed>, <noframes> and
// <plaintext> is written as it is; in <noscript> too when the page was parsed
// with scripting, except in a template's contents, which belong to a document
// without scripting.
bool Serializer::holdsRawText(const Node *element) const
{
    if (element == nullptr || element->type != Node::Type::Element || element->ns != Namespace::Html) {
        return false;
    }
    switch (element->name) {
    case Tag::Style:
    case Tag::Script:
    case Tag::Xmp:
    case Tag::Iframe:
    case Tag::Noembed:
    case Tag::Noframes:
    case Tag::Plaintext:
        return true;
    case Tag::Noscript:
        return m_scripting && m_templateDepth == 0;
    default:
        return false;
    }
}

void Serializer::serializeElementStart(const Node *element)
{
    m_out.append('<');
    append(m_out, m_document.localName(element));
    for (const ElementAttribute &attribute : element->attributes()) {
        serializeAttribute(attribute);
    }
    m_out.append('>');
}

void Serializer::serializeAttribute(const ElementAttribute &attribute)
{
    m_out.append(' ');
    append(m_out, prefixOf(attribute));
    append(m_out, attribute.name);
    m_out.append("=\"");
    appendEscapedAttributeValue(m_out, attribute.value.data(), qsizetype(attribute.value.size()));
    m_out.append('"');
}

void Serializer::serializeElementEnd(const Node *element)
{
    m_out.append("</");
    append(m_out, m_document.localName(element));
    m_out.append('>');
}

void Serializer::serializeText(const Node *text)
{
    if (holdsRawText(text->parent)) {
        append(m_out, text->text());
    } else {
        appendEscapedText(m_out, text->characters, qsizetype(text->size));
    }
}

void Serializer::serializeComment(const Node *comment)
{
    m_out.append("<!--");
    append(m_out, comment->text());
    m_out.append("-->");
}

void Serializer::serializeDoctype(const Node *doctype)
{
    m_out.append("<!DOCTYPE ");
    append(m_out, doctype->doctype->name);
    m_out.append('>');
}

void Serializer::serializeAppended(const Node *element)
{
    if (element != m_appendedTo) {
        return;
    }
    m_appendedOffset = m_out.size();
    if (m_appended == nullptr) {
        return;
    }
    for (const QByteArray &fragment : *m_appended) {
        m_out.append(fragment);
    }
}

} // namespace folioweld::engine
