// Pages built to make a careless HTML parser slow or greedy: each is the
// worst of one of the tree builder's or the tokenizer's habits (deep nesting,
// long lists of formatting elements, attributes by the million, one huge text).
#pragma once

#include <string>
#include <vector>

namespace folioweld::bench {

struct HostilePage {
    const char *name;
    std::string (*make)();
};

// Every hostile page, in a fixed order; each is made on demand.
const std::vector<HostilePage> &hostilePages();

} // namespace folioweld::bench
