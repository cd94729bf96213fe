/*
 * Tests the natural order of names. Each text is first turned into a key by naturalSortKey, and
 * two keys are then compared with naturalCompare. Each case is checked in both directions, so the
 * comparison must also give the opposite sign when its arguments are swapped.
 */
#include "filelist/naturalorder.h"

#include <gtest/gtest.h>

using namespace folioweld;

namespace {

TEST(NaturalOrder, ComparesLettersWithoutCaseAndDigitRunsByValue)
{
    struct Case {
        const char *left;
        const char *right;
        int order; // -1 left first, 0 equal, 1 right first
    } const cases[] = {
        {"chapter2", "chapter10", -1},
        {"chapter10", "chapter9", 1},
        {"Chapter3", "chapter10", -1},
        {"a", "B", -1},
        {"ÉTÉ", "été", 0},
        {"a01", "a1", 0}, // equal by value: the bytes break the tie
        {"a007b", "a7c", -1},
        {"x", "x1", -1},
        {"v1.10", "v1.9", 1},
        {"1000000000000000000001", "1000000000000000000000", 1}, // beyond any integer type
        {"page", "page", 0},
        {"", "a", -1},
    };
    // chapter2 before chapter10 shows digit runs compared by value, and the 22-digit case shows
    // they still compare by value past 64 bits. ÉTÉ equal to été shows case is ignored beyond
    // ASCII.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.left) + " ~ " + c.right);
        const QString left = filelist::naturalSortKey(QString::fromUtf8(c.left));
        const QString right = filelist::naturalSortKey(QString::fromUtf8(c.right));
        const int order = filelist::naturalCompare(left, right);
        // Only the sign is compared: (order > 0) - (order < 0) maps any negative to -1 and any
        // positive to 1.
        EXPECT_EQ((order > 0) - (order < 0), c.order);
        const int reverse = filelist::naturalCompare(right, left);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order);
    }
}

} // namespace
