#include "selectedcontent.h"

namespace folioweld::engine {

namespace {

// The next node in tree order within root, skipping the children of node when skipChildren.
const Node *nextInTree(const Node *node, const Node *root, bool skipChildren)
{
    if (!skipChildren && node->firstChild != nullptr) {
        return node->firstChild;
    }
    for (; node != root; node = node->parent) {
        if (node->nextSibling != nullptr) {
            return node->nextSibling;
        }
    }
    return nullptr;
}

const Node *nearestSelect(const Node *node)
{
    for (const Node *ancestor = node->parent; ancestor != nullptr; ancestor = ancestor->parent) {
        if (ancestor->isHtml(Tag::Select)) {
            return ancestor;
        }
    }
    return nullptr;
}

bool isDisabled(const Node *option)
{
    return option->attribute("disabled") != nullptr
        || (option->parent != nullptr && option->parent->isHtml(Tag::Optgroup) && option->parent->attribute("disabled") != nullptr);
}

// A single-choice select shows the last option marked selected, else its first enabled option.
const Node *selectedOption(const Node *select)
{
    const Node *lastMarked = nullptr;
    const Node *firstEnabled = nullptr;
    for (const Node *node = select->firstChild; node != nullptr;) {
        const bool nestedSelect = node->isHtml(Tag::Select);
        if (node->isHtml(Tag::Option)) {
            if (node->attribute("selected") != nullptr) {
                lastMarked = node;
            }
            if (firstEnabled == nullptr && !isDisabled(node)) {
                firstEnabled = node;
            }
        }
        node = nextInTree(node, select, nestedSelect);
    }
    return lastMarked != nullptr ? lastMarked : firstEnabled;
}

Node *selectedContentOf(const Node *select)
{
    if (select->attribute("multiple") != nullptr) {
        return nullptr;
    }
    // One inside an option would copy itself; one of a nested select is that select's.
    for (const Node *node = select->firstChild; node != nullptr; node = nextInTree(node, select, node->isHtml(Tag::Option) || node->isHtml(Tag::Select))) {
        if (node->isHtml(Tag::Selectedcontent)) {
            return const_cast<Node *>(node);
        }
    }
    return nullptr;
}

Node *deepClone(Document &document, const Node *node)
{
    switch (node->type) {
    case Node::Type::Text:
        return document.createText(node->text());
    case Node::Type::Comment:
        return document.createComment(node->text());
    case Node::Type::Element:
        break;
    default:
        return nullptr;
    }
    Node *clone = document.cloneElement(node);
    for (const Node *child = node->firstChild; child != nullptr; child = child->nextSibling) {
        if (Node *childClone = deepClone(document, child)) {
            document.appendChild(clone, childClone);
        }
    }
    if (node->isHtml(Tag::Template)) {
        if (const Node *contents = document.templateContents(node)) {
            for (const Node *child = contents->firstChild; child != nullptr; child = child->nextSibling) {
                document.appendChild(document.templateContents(clone), deepClone(document, child));
            }
        }
    }
    return clone;
}

void copyOptionInto(Document &document, const Node *option, Node *selectedContent)
{
    while (selectedContent->firstChild != nullptr) {
        document.remove(selectedContent->firstChild);
    }
    if (option == nullptr) {
        return;
    }
    for (const Node *child = option->firstChild; child != nullptr; child = child->nextSibling) {
        if (Node *clone = deepClone(document, child)) {
            document.appendChild(selectedContent, clone);
        }
    }
}

} // namespace

void fillSelectedContent(Document &document, Node *selectedContent)
{
    const Node *select = nearestSelect(selectedContent);
    if (select == nullptr || selectedContentOf(select) != selectedContent) {
        return;
    }
    if (const Node *option = selectedOption(select)) {
        copyOptionInto(document, option, selectedContent);
    }
}

void refreshSelectedContent(Document &document, const Node *closedOption)
{
    const Node *select = nearestSelect(closedOption);
    if (select == nullptr || selectedOption(select) != closedOption) {
        return;
    }
    if (Node *selectedContent = selectedContentOf(select)) {
        copyOptionInto(document, closedOption, selectedContent);
    }
}

void refreshSelectedContents(Document &document, const Node *root)
{
    for (const Node *node = root->firstChild; node != nullptr; node = nextInTree(node, root, false)) {
        if (!node->isHtml(Tag::Select)) {
            continue;
        }
        if (Node *selectedContent = selectedContentOf(node)) {
            copyOptionInto(document, selectedOption(node), selectedContent);
        }
    }
}

} // namespace folioweld::engine
