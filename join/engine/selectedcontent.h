// A <select>'s <selectedcontent> element shows a copy of the selected option:
// the parser refreshes it whenever an option or a select is closed, as Chromium does.
#pragma once

#include "dom.h"

namespace folioweld::engine {

// The parser's side. It remembers which <selectedcontent> the select it
// last looked at shows its option in, so that many options or many
// <selectedcontent> elements in one select cost no walk of the select each.
// What it found holds while the parser only adds nodes after all others.
class SelectedContents
{
public:
    // A <selectedcontent> just inserted starts as a copy of the option its
    // select shows at that moment, if any.
    void fill(Document &document, Node *selectedContent);
    // An option just taken off the stack of open elements: when it is the
    // option its select shows, the select's <selectedcontent> becomes a copy of it.
    void refresh(Document &document, const Node *closedOption);
    // Nodes were moved, or an element went in before others: look again.
    void forget() { m_select = nullptr; }

private:
    Node *selectedContentOf(const Node *select);

    const Node *m_select = nullptr;
    Node *m_selectedContent = nullptr; // m_select's, or nullptr: none
};

// After a parsed fragment is put into a document: every select under root
// shows its selected option in its <selectedcontent>, or nothing without one.
void refreshSelectedContents(Document &document, const Node *root);

} // namespace folioweld::engine
