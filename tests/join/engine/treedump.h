// The tree of a parsed document or fragment in html5lib's test format: one
// line per node, "| " and two spaces per level, attributes sorted by name.
#pragma once

#include "join/engine/dom.h"

#include <algorithm>
#include <string>
#include <vector>

namespace folioweld::engine::treedump {

// Attributes in the XLink, XML or XMLNS namespace are written with the format's prefix word and a
// space, as in "xlink href". Attributes in no namespace are written by their bare name.
inline std::string attributeNameString(const ElementAttribute &attribute)
{
    switch (attribute.ns()) {
    case AttributeNamespace::XLink:
        return "xlink " + std::string(attribute.name());
    case AttributeNamespace::Xml:
        return "xml " + std::string(attribute.name());
    case AttributeNamespace::Xmlns:
        return "xmlns " + std::string(attribute.name());
    case AttributeNamespace::None:
        break;
    }
    return std::string(attribute.name());
}

// Writes "| ", then two spaces per level, then the text. For example, depth 1 and "<p>" give "|
// <p>" followed by a newline.
inline void writeLine(std::string &out, int depth, std::string_view text)
{
    out += "| ";
    out.append(std::size_t(depth) * 2, ' ');
    out += text;
    out += '\n';
}

// Declared ahead because writeElement and writeChildren call each other recursively.
inline void writeChildren(const Document &document, const Node *parent, int depth, std::string &out);

inline void writeElement(const Document &document, const Node *element, int depth, std::string &out)
{
    // Only SVG and MathML elements carry a prefix; HTML elements are written by their bare name.
    const char *prefix = element->ns == Namespace::Svg ? "svg " : element->ns == Namespace::MathMl ? "math " : "";
    writeLine(out, depth, "<" + std::string(prefix) + std::string(document.localName(element)) + ">");
    // Each attribute is built as a whole "name=\"value\"" line before sorting. The element's own
    // attribute order therefore never shows in the dump.
    std::vector<std::string> attributes;
    for (const ElementAttribute &attribute : element->attributes()) {
        attributes.push_back(attributeNameString(attribute) + "=\"" + std::string(attribute.value()) + "\"");
    }
    std::sort(attributes.begin(), attributes.end());
    for (const std::string &attribute : attributes) {
        writeLine(out, depth + 1, attribute);
    }
    // A template's contents are written under a "content" line one level below the element, and
    // that content sits one level deeper still. All of this comes before the template's ordinary
    // children.
    if (element->isHtml(Tag::Template)) {
        writeLine(out, depth + 1, "content");
        if (const Node *contents = document.templateContents(element)) {
            writeChildren(document, contents, depth + 2, out);
        }
    }
    writeChildren(document, element, depth + 1, out);
}

inline void writeChildren(const Document &document, const Node *parent, int depth, std::string &out)
{
    // Only elements, text, comments and doctypes produce lines. Any other node type is skipped
    // along with its children.
    for (const Node *child = parent->firstChild; child != nullptr; child = child->nextSibling) {
        switch (child->type) {
        case Node::Type::Element:
            writeElement(document, child, depth, out);
            break;
        case Node::Type::Text:
            writeLine(out, depth, "\"" + std::string(child->text()) + "\"");
            break;
        case Node::Type::Comment:
            writeLine(out, depth, "<!-- " + std::string(child->text()) + " -->");
            break;
        case Node::Type::Doctype: {
            const DoctypeData &doctype = *child->doctype;
            std::string line = "<!DOCTYPE " + std::string(doctype.name);
            // If either identifier is present, both are written in quotes, an empty one as "".
            if (!doctype.publicId.empty() || !doctype.systemId.empty()) {
                line += " \"" + std::string(doctype.publicId) + "\" \"" + std::string(doctype.systemId) + "\"";
            }
            writeLine(out, depth, line + ">");
            break;
        }
        default:
            break;
        }
    }
}

// The children of parent, one line each, without a final newline.
inline std::string treeDump(const Document &document, const Node *parent)
{
    // Dumping starts at depth 0 with the children of parent, so parent itself has no line.
    std::string out;
    writeChildren(document, parent, 0, out);
    // Drops the final newline so the result matches the trimmed expected tree. A parent without
    // children gives "".
    if (!out.empty()) {
        out.pop_back();
    }
    return out;
}

} // namespace folioweld::engine::treedump
