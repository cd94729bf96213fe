// Whether a page's body markup reads back as itself: when it does, appending
// it to the result (the fragment parse of insertAdjacentHTML) builds the very
// tree it came from, and the join may take the markup as it is.
#pragma once

#include "dom.h"

namespace folioweld::engine {

// Whether the markup of body's children (as the Serializer writes it, with
// scripting), parsed as a fragment in the context of a <body> of a
// quirks-mode document with scripting (as TreeBuilder::parseFragment does for
// insertAdjacentHTML), builds a tree that serializes to that same markup.
// One walk over the tree, linear in its size, with no allocation per node
// beyond a stack of the open elements; it answers true only when the walk
// proves it, and false for anything it does not follow (a <frameset> page,
// foreign content, templates, select, tag soup the parser would rebuild).
bool reparsesToItself(const Document &document, const Node *body);

} // namespace folioweld::engine
