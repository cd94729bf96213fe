// What both parser fuzz targets share: parse a page with the engine's own
// tokenizer and tree builder, find its body, and serialize a node's children.
#pragma once

#include "join/engine/serializer.h"
#include "join/engine/treebuilder.h"

#include <QByteArray>

#include <cstdlib>
#include <string_view>

namespace folioweld::fuzz {

using namespace folioweld::engine;

// The first child of parent that is an HTML element named tag.
inline const Node *htmlChild(const Node *parent, Tag tag)
{
    for (const Node *child = parent ? parent->firstChild : nullptr; child; child = child->nextSibling) {
        if (child->isHtml(tag)) {
            return child;
        }
    }
    return nullptr;
}

// The page's <body>, or its <frameset>; nullptr for neither.
inline const Node *bodyOf(const Document &document)
{
    const Node *html = htmlChild(document.root(), Tag::Html);
    const Node *body = htmlChild(html, Tag::Body);
    return body ? body : htmlChild(html, Tag::Frameset);
}

inline QByteArray innerMarkup(const Document &document, const Node *node)
{
    QByteArray out;
    Serializer(document, out).serializeChildren(node);
    return out;
}

// The markup of the children of a fragment parsed in the context of <body>.
inline QByteArray bodyFragmentMarkup(std::string_view html, QuirksMode quirksMode)
{
    Document document;
    const Node *fragment = TreeBuilder::parseFragment(html, document, FragmentContext{Namespace::Html, "body", quirksMode});
    return innerMarkup(document, fragment);
}

// The fuzzer's input as text: the engine parses UTF-8, so bytes that are not
// valid UTF-8 are left out rather than decoded.
inline std::string_view inputText(const uint8_t *data, size_t size)
{
    return {reinterpret_cast<const char *>(data), size};
}

} // namespace folioweld::fuzz
