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

// The node before node in tree order within select, with a nested select's
// children left out as selectedOption() leaves them; nullptr at the start.
const Node *previousInTree(const Node *node, const Node *select)
{
    const Node *previous = node->previousSibling();
    if (previous == nullptr) {
        return node->parent == select ? nullptr : node->parent;
    }
    while (!previous->isHtml(Tag::Select) && previous->lastChild() != nullptr) {
        previous = previous->lastChild();
    }
    return previous;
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

// Whether option is the one selectedOption() gives, asked of the nodes around
// it only: an option marked selected is, when no later one is marked; another
// is, when it is enabled, no earlier option is marked or enabled and no later
// one marked. The walk back stops at the first earlier option that decides,
// so closing many options one after another stays linear.
bool isSelectedOption(const Node *option, const Node *select)
{
    if (option->attribute("selected") == nullptr) {
        if (isDisabled(option)) {
            return false;
        }
        for (const Node *node = previousInTree(option, select); node != nullptr; node = previousInTree(node, select)) {
            if (node->isHtml(Tag::Option) && (node->attribute("selected") != nullptr || !isDisabled(node))) {
                return false;
            }
        }
    }
    for (const Node *node = nextInTree(option, select, false); node != nullptr; node = nextInTree(node, select, node->isHtml(Tag::Select))) {
        if (node->isHtml(Tag::Option) && node->attribute("selected") != nullptr) {
            return false;
        }
    }
    return true;
}

// A <selectedcontent> inside an option would copy itself; one of a nested select is that select's.
bool isInOptionOrSelect(const Node *node, const Node *select)
{
    for (const Node *ancestor = node->parent; ancestor != select; ancestor = ancestor->parent) {
        if (ancestor->isHtml(Tag::Option) || ancestor->isHtml(Tag::Select)) {
            return true;
        }
    }
    return false;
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

Node *SelectedContents::selectedContentOf(const Node *select)
{
    if (m_select != select) {
        m_select = select;
        m_selectedContent = engine::selectedContentOf(select);
    }
    return m_selectedContent;
}

// The new element went in after everything the select held: it is the
// select's own only when the select had none.
void SelectedContents::fill(Document &document, Node *selectedContent)
{
    const Node *select = nearestSelect(selectedContent);
    if (select == nullptr || select->attribute("multiple") != nullptr) {
        return;
    }
    if (m_select != select) {
        selectedContentOf(select);
    } else if (m_selectedContent == nullptr && !isInOptionOrSelect(selectedContent, select)) {
        m_selectedContent = selectedContent;
    }
    if (m_selectedContent != selectedContent) {
        return;
    }
    if (const Node *option = selectedOption(select)) {
        copyOptionInto(document, option, selectedContent);
    }
}

void SelectedContents::refresh(Document &document, const Node *closedOption)
{
    const Node *select = nearestSelect(closedOption);
    if (select == nullptr || !isSelectedOption(closedOption, select)) {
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
