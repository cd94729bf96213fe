// A <select>'s <selectedcontent> element shows a copy of the selected option:
// the parser refreshes it whenever an option or a select is closed, as Chromium does.
#pragma once

#include "dom.h"

namespace folioweld::engine {

// A <selectedcontent> just inserted by the parser starts as a copy of the
// option its select shows at that moment, if any.
void fillSelectedContent(Document &document, Node *selectedContent);

// An option just taken off the stack of open elements: when it is the option
// its select shows, the select's <selectedcontent> becomes a copy of it.
void refreshSelectedContent(Document &document, const Node *closedOption);

// After a parsed fragment is put into a document: every select under root
// shows its selected option in its <selectedcontent>, or nothing without one.
void refreshSelectedContents(Document &document, const Node *root);

} // namespace folioweld::engine
