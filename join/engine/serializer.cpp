/*
 * Writes a node tree as markup into one QByteArray. serializeChildren() and serializeNode() each
 * set up a MarkupWriter for the one call and clear m_writer with a scope guard, so the writer
 * exists only during a walk. walkChildren() goes depth first: enter() writes a start tag, text,
 * comment or doctype, and leave() writes any appended fragments and then the end tag. All text
 * passes through byte tables that pick out which bytes are escaped.
 */
#include "serializer.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>

namespace folioweld::engine {

namespace {

// The bytes that may begin a replacement: the escaped characters, and 0xC2,
// the first byte of U+00A0 (replaced when 0xA0 follows it). The other bytes
// of multi-byte characters are never replaced (0xA0 ends "à" too).
template<bool Attribute>
constexpr std::array<bool, 256> escapedBytes()
{
    // Value-initialised, so every byte not set below is written as it is.
    std::array<bool, 256> escaped{};
    escaped['&'] = escaped['<'] = escaped['>'] = escaped[0xC2] = true;
    // Only the attribute table flags the double quote, because text keeps it plain.
    escaped['"'] = Attribute;
    return escaped;
}
constexpr std::array<bool, 256> s_textEscapes = escapedBytes<false>();
constexpr std::array<bool, 256> s_attributeEscapes = escapedBytes<true>();

// Reached only for flagged bytes other than 0xC2, so the default case only gets the double quote,
// which only attribute values flag.
std::string_view replacementOf(char character)
{
    switch (character) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        return "&quot;";
    }
}

constexpr std::string_view s_noBreakSpace = "&nbsp;";

// The prefix of an attribute's qualified name, as markup writes it.
std::string_view prefixOf(const ElementAttribute &attribute)
{
    switch (attribute.ns()) {
    case AttributeNamespace::None:
        return {};
    case AttributeNamespace::XLink:
        return "xlink:";
    case AttributeNamespace::Xml:
        return "xml:";
    case AttributeNamespace::Xmlns:
        // A bare xmlns attribute has the name "xmlns" and no prefix, while xmlns:foo is written
        // with "xmlns:" in front of its name.
        return attribute.name() == "xmlns" ? std::string_view() : std::string_view("xmlns:");
    }
    return {};
}

bool isVoidElement(const Node *element)
{
    // Only HTML elements are void, so a foreign element with one of these names still gets an end
    // tag.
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

// Writing begins at out's current end, so earlier contents are kept. A capacity of 0 makes the
// first write call grow().
MarkupWriter::MarkupWriter(QByteArray &out)
    : m_out(out)
    , m_size(out.size())
{
}

void MarkupWriter::close()
{
    // With no grow() there is no slack to cut, and out is left untouched.
    if (m_data != nullptr) {
        m_out.truncate(m_size);
        m_data = nullptr;
        m_capacity = 0;
    }
}

// out's size is the writer's room: what lies past what was written is cut
// off by close().
void MarkupWriter::grow(qsizetype length)
{
    // resize() rather than reserve(), so the bytes can be written through data(). For example,
    // with size 10 and a 5-byte write, this is max(20, 4111, capacity).
    m_out.resize(std::max({2 * m_out.size(), m_size + length + 4096, m_out.capacity()}));
    // The buffer may have moved when it grew, so the pointer and room are taken again.
    m_data = m_out.data();
    m_capacity = m_out.size();
}

template<bool Attribute>
void MarkupWriter::writeEscaped(const char *text, qsizetype length)
{
    const std::array<bool, 256> &escaped = Attribute ? s_attributeEscapes : s_textEscapes;
    // Room for the text unescaped; longer replacements grow the buffer through write() as needed.
    reserve(length);
    qsizetype plain = 0;
    qsizetype index = 0;
    while (true) {
        // The cast keeps bytes from 0x80 up at indices 128–255 rather than negative ones.
        while (index < length && !escaped[static_cast<unsigned char>(text[index])]) {
            ++index;
        }
        if (index == length) {
            break;
        }
        const char character = text[index];
        // For "a<b": '<' is at index 1, so "a" and then "&lt;" are written and plain becomes 2.
        // The tail "b" is written after the loop.
        if (character != '\xC2') {
            write(text + plain, index - plain);
            write(replacementOf(character));
            plain = ++index;
        } else if (index + 1 < length && text[index + 1] == '\xA0') {
            write(text + plain, index - plain);
            write(s_noBreakSpace);
            plain = index += 2;
        } else {
            ++index;
        }
    }
    // The rest after the last replacement; this may be empty, which write() ignores.
    write(text + plain, length - plain);
}

void MarkupWriter::writeEscapedText(const char *text, qsizetype length)
{
    writeEscaped<false>(text, length);
}

void MarkupWriter::writeEscapedAttributeValue(const char *value, qsizetype length)
{
    writeEscaped<true>(value, length);
}

void appendEscapedText(QByteArray &out, const char *text, qsizetype length)
{
    // The temporary writer closes at the end of this statement, so out holds exactly the result
    // when the call returns.
    MarkupWriter(out).writeEscapedText(text, length);
}

void appendEscapedAttributeValue(QByteArray &out, const char *value, qsizetype length)
{
    MarkupWriter(out).writeEscapedAttributeValue(value, length);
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
    MarkupWriter writer(m_out);
    m_writer = &writer;
    // Runs before the writer's destructor (reverse order of declaration), and on an exception too.
    const auto done = qScopeGuard([this] { m_writer = nullptr; });
    walkChildren(node);
    // The walk never calls leave() for node itself, so fragments appended to it are written here,
    // after its children.
    serializeAppended(node);
}

void Serializer::serializeNode(const Node *node)
{
    MarkupWriter writer(m_out);
    m_writer = &writer;
    const auto done = qScopeGuard([this] { m_writer = nullptr; });
    if (enter(node)) {
        walkChildren(node);
        leave(node);
    }
}

// Depth first with a stack of the elements whose end tags are still to come,
// so no nesting depth can exhaust the call stack.
void Serializer::walkChildren(const Node *parent)
{
    // parent is at the bottom of the stack and is popped without leave(), so its end tag is never
    // written.
    std::vector<const Node *> open{parent};
    // Counted too, so text inside a template's contents is treated as having no scripting.
    m_templateDepth += parent->isHtml(Tag::Template) ? 1 : 0;
    const Node *node = firstChildOf(parent);
    while (true) {
        if (node == nullptr) {
            const Node *finished = open.back();
            open.pop_back();
            // Undone before returning, so m_templateDepth ends where it began.
            m_templateDepth -= finished->isHtml(Tag::Template) ? 1 : 0;
            if (open.empty()) {
                return;
            }
            // Fragments first, then the end tag, once every child of finished has been written.
            leave(finished);
            node = finished->nextSibling;
        } else if (enter(node)) {
            open.push_back(node);
            m_templateDepth += node->isHtml(Tag::Template) ? 1 : 0;
            node = firstChildOf(node);
        } else {
            // Text, comments, doctypes and void elements have no children to descend into.
            node = node->nextSibling;
        }
    }
}

const Node *Serializer::firstChildOf(const Node *node) const
{
    if (node->isHtml(Tag::Template)) {
        const Node *contents = m_document.templateContents(node);
        // A template without contents is written as having no children.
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
        // A void element gets neither children nor an end tag.
        return !isVoidElement(node);
    }
    // For any other node type nothing is written, and the walk skips it.
    return false;
}

void Serializer::leave(const Node *element)
{
    // Written before the end tag, so the fragments read as the element's last children.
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
        // Only outside template contents, whose document has no scripting.
        return m_scripting && m_templateDepth == 0;
    default:
        return false;
    }
}

void Serializer::serializeElementStart(const Node *element)
{
    m_writer->write('<');
    m_writer->write(m_document.localName(element));
    for (const ElementAttribute &attribute : element->attributes()) {
        serializeAttribute(attribute);
    }
    m_writer->write('>');
}

void Serializer::serializeAttribute(const ElementAttribute &attribute)
{
    m_writer->write(' ');
    m_writer->write(prefixOf(attribute));
    m_writer->write(attribute.name());
    m_writer->write("=\"");
    m_writer->writeEscapedAttributeValue(attribute.value().data(), qsizetype(attribute.value().size()));
    m_writer->write('"');
}

void Serializer::serializeElementEnd(const Node *element)
{
    m_writer->write("</");
    m_writer->write(m_document.localName(element));
    m_writer->write('>');
}

void Serializer::serializeText(const Node *text)
{
    if (holdsRawText(text->parent)) {
        // Raw text goes out unescaped; "</script>" inside it is written verbatim.
        m_writer->write(text->text());
    } else {
        m_writer->writeEscapedText(text->characters, qsizetype(text->size));
    }
}

void Serializer::serializeComment(const Node *comment)
{
    m_writer->write("<!--");
    m_writer->write(comment->text());
    m_writer->write("-->");
}

void Serializer::serializeDoctype(const Node *doctype)
{
    m_writer->write("<!DOCTYPE ");
    // Only the name is written, never a public or system identifier.
    m_writer->write(doctype->doctype->name);
    m_writer->write('>');
}

void Serializer::serializeAppended(const Node *element)
{
    if (element != m_appendedTo) {
        return;
    }
    // Set even when no fragments were given. It counts out's earlier contents as well, so it is an
    // offset into the whole of out.
    m_appendedOffset = m_writer->size();
    if (m_appended == nullptr) {
        return;
    }
    for (const QByteArray &fragment : *m_appended) {
        m_writer->write(fragment.constData(), fragment.size());
    }
}

} // namespace folioweld::engine
