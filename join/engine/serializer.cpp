#include "serializer.h"

#include "htmlserializer.h"

#include <vector>

namespace folioweld::engine {

namespace {

bool isVoidElement(const Node *element)
{
    using enum Tag;
    if (element->ns != Namespace::Html) {
        return false;
    }
    switch (element->name) {
    case Area:
    case Base:
    case Basefont:
    case Bgsound:
    case Br:
    case Col:
    case Embed:
    case Frame:
    case Hr:
    case Img:
    case Input:
    case Keygen:
    case Link:
    case Meta:
    case Param:
    case Source:
    case Track:
    case Wbr:
        return true;
    default:
        return false;
    }
}

} // namespace

Serializer::Serializer(const Document &document, QByteArray &out, bool scripting)
    : m_document(document)
    , m_out(out)
    , m_scripting(scripting)
{
}

void Serializer::serializeChildren(const Node *node)
{
    const Node *children = childrenOf(node);
    if (children == nullptr) {
        return;
    }
    const bool contents = node->isHtml(Tag::Template);
    m_templateDepth += contents ? 1 : 0;
    walk(children->firstChild);
    m_templateDepth -= contents ? 1 : 0;
}

void Serializer::serializeNode(const Node *node)
{
    if (!enter(node)) {
        return;
    }
    serializeChildren(node);
    serializeElementEnd(node);
}

// Depth first with a stack of its own, so no nesting depth can exhaust the call stack.
void Serializer::walk(const Node *first)
{
    std::vector<const Node *> open;
    const Node *node = first;
    for (;;) {
        while (node != nullptr) {
            if (enter(node)) {
                const Node *children = childrenOf(node);
                if (children != nullptr && children->firstChild != nullptr) {
                    open.push_back(node);
                    m_templateDepth += node->isHtml(Tag::Template) ? 1 : 0;
                    node = children->firstChild;
                    continue;
                }
                serializeElementEnd(node);
            }
            node = node->nextSibling;
        }
        if (open.empty()) {
            return;
        }
        m_templateDepth -= open.back()->isHtml(Tag::Template) ? 1 : 0;
        serializeElementEnd(open.back());
        node = open.back()->nextSibling;
        open.pop_back();
    }
}

const Node *Serializer::childrenOf(const Node *element) const
{
    if (element->isHtml(Tag::Template)) {
        return m_document.templateContents(element);
    }
    return element;
}

bool Serializer::enter(const Node *node)
{
    switch (node->type) {
    case Node::Type::Element:
        serializeElementStart(node);
        return !isVoidElement(node);
    case Node::Type::Text:
        serializeText(node);
        return false;
    case Node::Type::Comment:
        serializeComment(node);
        return false;
    case Node::Type::Doctype:
        serializeDoctype(node);
        return false;
    case Node::Type::Document:
    case Node::Type::Fragment:
        serializeChildren(node);
        return false;
    }
    return false;
}

void Serializer::appendName(std::string_view name)
{
    m_out.append(name.data(), qsizetype(name.size()));
}

// The prefix of a namespaced attribute, then its local name ("xmlns" alone stays so).
void Serializer::appendAttributeName(const ElementAttribute &attribute)
{
    switch (attribute.ns) {
    case AttributeNamespace::XLink:
        m_out.append("xlink:");
        break;
    case AttributeNamespace::Xml:
        m_out.append("xml:");
        break;
    case AttributeNamespace::Xmlns:
        if (attribute.name != "xmlns") {
            m_out.append("xmlns:");
        }
        break;
    case AttributeNamespace::None:
        break;
    }
    appendName(attribute.name);
}

void Serializer::serializeElementStart(const Node *element)
{
    m_out.append('<');
    appendName(m_document.localName(element));
    for (const ElementAttribute &attribute : element->attributes()) {
        m_out.append(' ');
        appendAttributeName(attribute);
        m_out.append("=\"");
        join::appendEscapedAttributeValue(m_out, attribute.value.data(), qsizetype(attribute.value.size()));
        m_out.append('"');
    }
    m_out.append('>');
}

void Serializer::serializeElementEnd(const Node *element)
{
    m_out.append("</");
    appendName(m_document.localName(element));
    m_out.append('>');
}

bool Serializer::holdsRawText(const Node *element) const
{
    using enum Tag;
    if (element == nullptr || element->type != Node::Type::Element || element->ns != Namespace::Html) {
        return false;
    }
    switch (element->name) {
    case Style:
    case Script:
    case Xmp:
    case Iframe:
    case Noembed:
    case Noframes:
    case Plaintext:
        return true;
    case Noscript:
        // A template's contents belong to a document without scripting.
        return m_scripting && m_templateDepth == 0;
    default:
        return false;
    }
}

void Serializer::serializeText(const Node *text)
{
    const std::string_view data = text->text();
    if (holdsRawText(text->parent)) {
        appendName(data);
    } else {
        join::appendEscapedText(m_out, data.data(), qsizetype(data.size()));
    }
}

void Serializer::serializeComment(const Node *comment)
{
    m_out.append("<!--");
    appendName(comment->text());
    m_out.append("-->");
}

void Serializer::serializeDoctype(const Node *doctype)
{
    m_out.append("<!DOCTYPE ");
    appendName(doctype->doctype->name);
    m_out.append('>');
}

} // namespace folioweld::engine
