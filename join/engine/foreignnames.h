// The HTML standard's tables for SVG and MathML in an HTML page: the SVG
// element names and the attribute names that keep their upper-case letters,
// and the attributes that live in the XLink, XML and XMLNS namespaces.
#pragma once

#include "dom.h"

#include <string_view>

namespace folioweld::engine {

// The SVG element name for a lower-cased tag name ("clippath" -> "clipPath").
std::string_view adjustedSvgTagName(std::string_view name);

// The local name and namespace that an attribute named name (lower-cased, as
// a tag gives it) takes on a new element of namespace ns.
struct AdjustedAttributeName {
    std::string_view localName;
    AttributeNamespace ns = AttributeNamespace::None;
};
AdjustedAttributeName adjustedForeignAttributeName(std::string_view name, Namespace ns);

// The name a tag gives an attribute that adjustForeignAttributes() moved into
// a namespace ("xlink:href" for href in XLink), or an empty one for any other.
std::string_view foreignAttributeTagName(const ElementAttribute &attribute);

// Renames the attributes of a new element of namespace ns as the standard's
// tables say, and moves xlink:, xml: and xmlns attributes into their namespaces.
void adjustForeignAttributes(Document &document, Node *element, Namespace ns);

} // namespace folioweld::engine
