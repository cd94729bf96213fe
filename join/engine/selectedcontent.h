// A <select>'s <selectedcontent> element shows a copy of the selected option:
// the parser refreshes it whenever an option or a select is closed, as Chromium does.
#pragma once

#include "dom.h"

namespace folioweld::engine {

// Called for an option or select element just taken off the stack of open
// elements: when it is (or holds) the selected option of a select that has a
// <selectedcontent>, that element's children become a copy of the option's.
void refreshSelectedContent(Document &document, const Node *closed);

} // namespace folioweld::engine
