/*
 * Checks the tag-name tables: every known name maps to its Tag and back, near-miss spellings find
 * nothing, and a Document interns any other name into its own id at or above Tag::KnownCount.
 */
#include "join/engine/dom.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace folioweld::engine;

TEST(Names, FindEveryKnownNameAndNothingElse)
{
    for (std::uint32_t id = 0; id < std::uint32_t(Tag::KnownCount); ++id) {
        const Tag tag = static_cast<Tag>(id);
        EXPECT_EQ(knownTag(knownTagName(tag)), tag) << knownTagName(tag);
    }
    // Lookup is exact, so "DIV" finds nothing even though "div" is Tag::Div, and prefixes or
    // extensions of known names such as "di" and "divx" also miss.
    for (const std::string_view other : {"", "DIV", "g", "divx", "di", "annotation-xm"}) {
        EXPECT_EQ(knownTag(other), Tag::KnownCount) << other;
    }
}

// Other names get ids of their own that stay the same while the table grows.
TEST(Document, GivesEachNameOneIdAsTheNamesGrowInNumber)
{
    Document document;
    EXPECT_EQ(document.intern("div"), Tag::Div);
    std::vector<Tag> ids;
    for (int i = 0; i < 5000; ++i) {
        ids.push_back(document.intern("x-" + std::to_string(i)));
    }
    // A set built from the ids is as large as the list only if no two names got the same id.
    EXPECT_EQ(std::set<Tag>(ids.begin(), ids.end()).size(), ids.size());
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "x-" + std::to_string(i);
        // This second pass runs after all 5000 names are in, so it shows that ids given early
        // survived the table's growth.
        EXPECT_GE(ids[i], Tag::KnownCount);
        EXPECT_EQ(document.intern(name), ids[i]);
        EXPECT_EQ(document.name(ids[i]), name);
    }
    EXPECT_EQ(document.intern("b"), Tag::B);
}

} // namespace
