// The HTML standard's fragment serialization algorithm (innerHTML, outerHTML)
// over the engine's document tree, written as UTF-8.
#pragma once

#include "dom.h"

#include <QByteArray>

#include <vector>

namespace folioweld::engine {

class Serializer
{
public:
    // Appends to out; out is the one string every function of the serializer
    // writes to. With scripting (as the engine parses), <noscript> text is
    // written as it is, like the text of <style> and <script>.
    Serializer(const Document &document, QByteArray &out, bool scripting = true);

    // Markup kept beside the tree: written after the last child of element, as
    // if the fragments were its last children (the result document's body).
    void setAppended(const Node *element, const std::vector<QByteArray> *fragments);

    // Where the fragments belong in the output, once the element is written; -1 before.
    qsizetype appendedOffset() const { return m_appendedOffset; }

    // The markup of node's children (innerHTML); a <template>'s are its contents.
    void serializeChildren(const Node *node);
    // The markup of node itself with its children (outerHTML).
    void serializeNode(const Node *node);

private:
    void walkChildren(const Node *parent);
    bool enter(const Node *node); // true for an element whose children follow
    void leave(const Node *element);
    const Node *firstChildOf(const Node *node) const;
    bool holdsRawText(const Node *element) const;

    void serializeElementStart(const Node *element);
    void serializeAttribute(const ElementAttribute &attribute);
    void serializeElementEnd(const Node *element);
    void serializeText(const Node *text);
    void serializeComment(const Node *comment);
    void serializeDoctype(const Node *doctype);
    void serializeAppended(const Node *element);

    const Document &m_document;
    QByteArray &m_out;
    bool m_scripting;
    int m_templateDepth = 0; // how many template contents the walk is in
    const Node *m_appendedTo = nullptr;
    const std::vector<QByteArray> *m_appended = nullptr;
    qsizetype m_appendedOffset = -1;
};

// The escaping rules, each on its own: text outside raw-text elements, and
// attribute values (which escape the double quote too).
void appendEscapedText(QByteArray &out, const char *text, qsizetype length);
void appendEscapedAttributeValue(QByteArray &out, const char *value, qsizetype length);

} // namespace folioweld::engine
