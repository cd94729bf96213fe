/*
 * Maps names that arrive lower-cased from an HTML tag to the forms SVG and MathML elements use.
 * Two sorted rename tables are searched by binary search through one template, renamed(), which
 * first skips names shorter than any in its table. A third, unsorted table links qualified names
 * such as xlink:href to a local name and an attribute namespace. adjustedForeignAttributeName()
 * applies the renames and then that table, adjustForeignAttributes() runs it over a new element's
 * attributes and writes back only what changed, and foreignAttributeTagName() goes the other way,
 * from local name and namespace back to the tag's name.
 */
#include "foreignnames.h"

#include <algorithm>
#include <array>
#include <utility>

namespace folioweld::engine {

namespace {

using Rename = std::pair<std::string_view, std::string_view>;

// Sorted by the lower-cased name, for a binary search.
constexpr Rename s_svgTagNames[] = {
    {"altglyph", "altGlyph"},
    {"altglyphdef", "altGlyphDef"},
    {"altglyphitem", "altGlyphItem"},
    {"animatecolor", "animateColor"},
    {"animatemotion", "animateMotion"},
    {"animatetransform", "animateTransform"},
    {"clippath", "clipPath"},
    {"feblend", "feBlend"},
    {"fecolormatrix", "feColorMatrix"},
    {"fecomponenttransfer", "feComponentTransfer"},
    {"fecomposite", "feComposite"},
    {"feconvolvematrix", "feConvolveMatrix"},
    {"fediffuselighting", "feDiffuseLighting"},
    {"fedisplacementmap", "feDisplacementMap"},
    {"fedistantlight", "feDistantLight"},
    {"fedropshadow", "feDropShadow"},
    {"feflood", "feFlood"},
    {"fefunca", "feFuncA"},
    {"fefuncb", "feFuncB"},
    {"fefuncg", "feFuncG"},
    {"fefuncr", "feFuncR"},
    {"fegaussianblur", "feGaussianBlur"},
    {"feimage", "feImage"},
    {"femerge", "feMerge"},
    {"femergenode", "feMergeNode"},
    {"femorphology", "feMorphology"},
    {"feoffset", "feOffset"},
    {"fepointlight", "fePointLight"},
    {"fespecularlighting", "feSpecularLighting"},
    {"fespotlight", "feSpotLight"},
    {"fetile", "feTile"},
    {"feturbulence", "feTurbulence"},
    {"foreignobject", "foreignObject"},
    {"glyphref", "glyphRef"},
    {"lineargradient", "linearGradient"},
    {"radialgradient", "radialGradient"},
    {"textpath", "textPath"},
};

// Sorted the same way as the tag table; the static_assert below stops the build if a row is added
// out of order, since lower_bound would then miss it.
constexpr Rename s_svgAttributeNames[] = {
    {"attributename", "attributeName"},
    {"attributetype", "attributeType"},
    {"basefrequency", "baseFrequency"},
    {"baseprofile", "baseProfile"},
    {"calcmode", "calcMode"},
    {"clippathunits", "clipPathUnits"},
    {"diffuseconstant", "diffuseConstant"},
    {"edgemode", "edgeMode"},
    {"filterunits", "filterUnits"},
    {"glyphref", "glyphRef"},
    {"gradienttransform", "gradientTransform"},
    {"gradientunits", "gradientUnits"},
    {"kernelmatrix", "kernelMatrix"},
    {"kernelunitlength", "kernelUnitLength"},
    {"keypoints", "keyPoints"},
    {"keysplines", "keySplines"},
    {"keytimes", "keyTimes"},
    {"lengthadjust", "lengthAdjust"},
    {"limitingconeangle", "limitingConeAngle"},
    {"markerheight", "markerHeight"},
    {"markerunits", "markerUnits"},
    {"markerwidth", "markerWidth"},
    {"maskcontentunits", "maskContentUnits"},
    {"maskunits", "maskUnits"},
    {"numoctaves", "numOctaves"},
    {"pathlength", "pathLength"},
    {"patterncontentunits", "patternContentUnits"},
    {"patterntransform", "patternTransform"},
    {"patternunits", "patternUnits"},
    {"pointsatx", "pointsAtX"},
    {"pointsaty", "pointsAtY"},
    {"pointsatz", "pointsAtZ"},
    {"preservealpha", "preserveAlpha"},
    {"preserveaspectratio", "preserveAspectRatio"},
    {"primitiveunits", "primitiveUnits"},
    {"refx", "refX"},
    {"refy", "refY"},
    {"repeatcount", "repeatCount"},
    {"repeatdur", "repeatDur"},
    {"requiredextensions", "requiredExtensions"},
    {"requiredfeatures", "requiredFeatures"},
    {"specularconstant", "specularConstant"},
    {"specularexponent", "specularExponent"},
    {"spreadmethod", "spreadMethod"},
    {"startoffset", "startOffset"},
    {"stddeviation", "stdDeviation"},
    {"stitchtiles", "stitchTiles"},
    {"surfacescale", "surfaceScale"},
    {"systemlanguage", "systemLanguage"},
    {"tablevalues", "tableValues"},
    {"targetx", "targetX"},
    {"targety", "targetY"},
    {"textlength", "textLength"},
    {"viewbox", "viewBox"},
    {"viewtarget", "viewTarget"},
    {"xchannelselector", "xChannelSelector"},
    {"ychannelselector", "yChannelSelector"},
    {"zoomandpan", "zoomAndPan"},
};

// One qualified name as a tag writes it, with the local name and namespace it becomes; its rows
// are searched linearly in both directions.
struct ForeignAttribute {
    std::string_view name;
    std::string_view localName;
    AttributeNamespace ns;
};

constexpr ForeignAttribute s_foreignAttributes[] = {
    {"xlink:actuate", "actuate", AttributeNamespace::XLink},
    {"xlink:arcrole", "arcrole", AttributeNamespace::XLink},
    {"xlink:href", "href", AttributeNamespace::XLink},
    {"xlink:role", "role", AttributeNamespace::XLink},
    {"xlink:show", "show", AttributeNamespace::XLink},
    {"xlink:title", "title", AttributeNamespace::XLink},
    {"xlink:type", "type", AttributeNamespace::XLink},
    {"xml:lang", "lang", AttributeNamespace::Xml},
    {"xml:space", "space", AttributeNamespace::Xml},
    {"xmlns", "xmlns", AttributeNamespace::Xmlns},
    {"xmlns:xlink", "xlink", AttributeNamespace::Xmlns},
};

// Run at compile time by the static_assert; it checks that each lower-cased name is not less than
// the one before it, the order lower_bound needs.
template<std::size_t N>
constexpr bool sortedByFirst(const Rename (&table)[N])
{
    return std::is_sorted(std::begin(table), std::end(table), [](const Rename &a, const Rename &b) { return a.first < b.first; });
}
static_assert(sortedByFirst(s_svgTagNames) && sortedByFirst(s_svgAttributeNames), "rename tables must stay sorted");

// The length of the table's shortest lower-cased name: 6 for the tag table ("fetile"), 4 for the
// attribute table ("refx", "refy").
template<std::size_t N>
constexpr std::size_t shortestNameOf(const Rename (&table)[N])
{
    std::size_t shortest = table[0].first.size();
    for (const Rename &row : table) {
        shortest = std::min(shortest, row.first.size());
    }
    return shortest;
}

// A name shorter than every name of the table (g, path, rect, ...) needs no search.
template<const auto &table>
std::string_view renamed(std::string_view name)
{
    // Computed once per table at compile time; with the tag table, a name of 5 bytes or fewer,
    // such as "rect", comes back unchanged without a search.
    static constexpr std::size_t s_shortest = shortestNameOf(table);
    if (name.size() < s_shortest) {
        return name;
    }
    // lower_bound finds the first row not less than name. Only an exact, case-sensitive match
    // renames, so a name that still has upper-case letters passes through unchanged.
    const auto found = std::lower_bound(std::begin(table), std::end(table), name, [](const Rename &row, std::string_view key) { return row.first < key; });
    // On a miss the input view itself is returned, which lets adjustForeignAttributes tell renamed
    // names apart by their data pointer.
    return found != std::end(table) && found->first == name ? found->second : name;
}

} // namespace

std::string_view adjustedSvgTagName(std::string_view name)
{
    return renamed<s_svgTagNames>(name);
}

// SVG renames come first, then the namespaced-attribute table, whatever ns is; a name found in
// neither comes back as the same view with no namespace. Example: on SVG, "xlink:href" misses the
// SVG table, then matches the third table and gives local name "href" in XLink.
AdjustedAttributeName adjustedForeignAttributeName(std::string_view name, Namespace ns)
{
    if (ns == Namespace::Svg) {
        name = renamed<s_svgAttributeNames>(name);
    } else if (ns == Namespace::MathMl && name == "definitionurl") {
        name = "definitionURL";
    }
    for (const ForeignAttribute &foreign : s_foreignAttributes) {
        if (name == foreign.name) {
            return {foreign.localName, foreign.ns};
        }
    }
    return {name, AttributeNamespace::None};
}

// Reverse of the table lookup: both the namespace and the local name must match, so href in XLink
// gives "xlink:href", while href with no namespace gives an empty view.
std::string_view foreignAttributeTagName(const ElementAttribute &attribute)
{
    for (const ForeignAttribute &foreign : s_foreignAttributes) {
        if (attribute.ns() == foreign.ns && attribute.name() == foreign.localName) {
            return foreign.name;
        }
    }
    return {};
}

void adjustForeignAttributes(Document &document, Node *element, Namespace ns)
{
    for (std::uint32_t index = 0; index < element->size; ++index) {
        const ElementAttribute &attribute = element->attributes()[index];
        const AdjustedAttributeName adjusted = adjustedForeignAttributeName(attribute.name(), ns);
        // A renamed or namespaced name points into static storage, while an unchanged one is the
        // attribute's own view handed back, so comparing data pointers finds a rename without
        // comparing text; the namespace test catches any other change.
        if (adjusted.localName.data() != attribute.name().data() || adjusted.ns != attribute.ns()) {
            document.setAttribute(element, index, {adjusted.localName, attribute.value(), adjusted.ns});
        }
    }
}

} // namespace folioweld::engine
