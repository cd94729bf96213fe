// Folioweld's HTML serializer: the HTML standard's fragment serialization
// algorithm over a parsed tree, written to UTF-8. Used only by join/engine/html*.cpp.
#pragma once

#include <QByteArray>

#include <vector>

struct myhtml_tree;
struct myhtml_tree_node;

namespace folioweld::join {

class HtmlSerializer
{
public:
    // Appends to out; out is the one string every function of the serializer writes to.
    HtmlSerializer(myhtml_tree *tree, QByteArray &out);

    // Markup kept beside the tree: written after the last child of element, as
    // if the fragments were its last children (the result document's body).
    void setAppended(myhtml_tree_node *element, const std::vector<QByteArray> *fragments);

    // Without fragments: where they belong in the output, once the element is written.
    qsizetype appendedOffset() const { return m_appendedOffset; }

    // The markup of node's children (innerHTML).
    void serializeChildren(myhtml_tree_node *node);
    // The markup of node itself with its children (outerHTML).
    void serializeNode(myhtml_tree_node *node);

private:
    void walk(myhtml_tree_node *root, bool includeRoot);
    bool enter(myhtml_tree_node *node); // true for an element whose children follow
    void leave(myhtml_tree_node *element);

    void serializeElementStart(myhtml_tree_node *element);
    void serializeAttributes(myhtml_tree_node *element);
    void serializeElementEnd(myhtml_tree_node *element);
    void serializeText(myhtml_tree_node *text);
    void serializeComment(myhtml_tree_node *comment);
    void serializeDoctype(myhtml_tree_node *doctype);
    void serializeAppended(myhtml_tree_node *element);

    void appendTagName(myhtml_tree_node *element);

    myhtml_tree *m_tree;
    QByteArray &m_out;
    myhtml_tree_node *m_appendedTo = nullptr;
    const std::vector<QByteArray> *m_appended = nullptr;
    qsizetype m_appendedOffset = -1;
};

// The escaping rules, each on its own.
void appendEscapedText(QByteArray &out, const char *text, qsizetype length);
void appendEscapedAttributeValue(QByteArray &out, const char *value, qsizetype length);

} // namespace folioweld::join
