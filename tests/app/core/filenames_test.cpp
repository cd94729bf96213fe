/*
 * Checks that decodedName keeps every byte of a raw file name, that isNameable accepts names made
 * only of valid UTF-8 without NUL, and that shownName escapes each undecodable byte and each
 * control character visibly.
 */
#include "app/core/filenames.h"

#include <gtest/gtest.h>

using namespace folioweld;

TEST(FileNames, KeepEveryByteAndShowWhatCannotBeNamed)
{
    // Each row gives raw bytes, whether the decoded name can name a file, and how it is shown.
    // Tab, DEL and U+0085 stay nameable but are escaped in display, while any invalid byte or a
    // NUL makes the name unnameable.
    struct Case {
        const char *name;
        QByteArray bytes;
        bool nameable;
        QString shown;
    } const cases[] = {
        {"plain", "page.html", true, QStringLiteral("page.html")},
        {"UTF-8", "été 日本 😀?*.html", true, QStringLiteral("été 日本 😀?*.html")},
        {"latin-1 byte", "caf\xe9.html", false, QStringLiteral("caf\\xE9.html")},
        {"cut sequence at the end", "a\xe6\x97", false, QStringLiteral("a\\xE6\\x97")},
        {"lead byte before ASCII", "\xc3(x", false, QStringLiteral("\\xC3(x")},
        {"overlong slash", "\xc0\xaf", false, QStringLiteral("\\xC0\\xAF")},
        {"valid among invalid", "\xff\xc3\xa9\xff", false, QStringLiteral("\\xFFé\\xFF")},
        {"control characters", "tab\there\x7f", true, QStringLiteral("tab\\x09here\\x7F")},
        {"NUL", QByteArray("a\0b", 3), false, QStringLiteral("a\\x00b")},
        {"C1 control", "next\xc2\x85line", true, QStringLiteral("next\\u0085line")},
    };
    // SCOPED_TRACE labels each failure with the row's name, so a failing row can be found in the
    // table.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = app::decodedName(c.bytes);
        EXPECT_EQ(app::isNameable(name), c.nameable);
        EXPECT_EQ(app::shownName(name), c.shown);
    }
    // A pair of surrogates whose low half lies where escaped bytes do is one character.
    EXPECT_EQ(app::shownName(QString::fromUcs4(U"\U00010080")), QString::fromUcs4(U"\U00010080"));
}
