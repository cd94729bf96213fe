// The HTML standard's fragment serialization algorithm over the engine's
// document tree, written as UTF-8: what innerHTML and outerHTML give.
#pragma once

#include "dom.h"

#include <QByteArray>

namespace folioweld::engine {

class Serializer
{
public:
    // Appends to out. With scripting (as the engine parses), <noscript> text is
    // written as it is, like the text of <style> and <script>.
    Serializer(const Document &document, QByteArray &out, bool scripting = true);

    // The markup of node's children (innerHTML); a template's are its contents.
    void serializeChildren(const Node *node);
    // The markup of node itself and its children (outerHTML).
    void serializeNode(const Node *node);

private:
    void walk(const Node *first);
    bool enter(const Node *node); // true for an element whose children follow
    const Node *childrenOf(const Node *element) const;

    void serializeElementStart(const Node *element);
    void serializeElementEnd(const Node *element);
    void serializeText(const Node *text);
    void serializeComment(const Node *comment);
    void serializeDoctype(const Node *doctype);

    bool holdsRawText(const Node *element) const;
    void appendName(std::string_view name);
    void appendAttributeName(const ElementAttribute &attribute);

    const Document &m_document;
    QByteArray &m_out;
    bool m_scripting;
    int m_templateDepth = 0; // how many template contents the walk is in
};

} // namespace folioweld::engine
