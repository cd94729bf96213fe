/*
 * These tests check join::UrlRebase, which rewrites a page's relative references so they resolve
 * from the output folder. With /work/out as the output folder and /work/in/page.html as the page,
 * a sibling file gains "../in/". A null QString from rebased means the text is to be left as
 * written. That covers absolute URLs, scheme-bearing ones, fragment-only and query-only
 * references, empty text, and references that come out the same. The second test adds a base
 * element's href and srcset lists.
 */
#include "join/engine/urlrebase.h"

#include <gtest/gtest.h>

using namespace folioweld;

TEST(UrlRebase, RelativeReferencesPointFromTheOutputFolder)
{
    // A null rebased pointer in a case stands for the null QString that rebased returns when
    // nothing changes.
    struct Case {
        const char *name;
        const char *url;
        const char *rebased; // nullptr: left as written
    } const cases[] = {
        {"sibling", "a.png", "../in/a.png"},
        {"subfolder", "pics/a.png", "../in/pics/a.png"},
        {"parent, the same from both", "../shared/a.png", nullptr},
        {"above the root", "../../../../x.png", "../../x.png"},
        {"dot segments", "./pics/../a.png", "../in/a.png"},
        {"query and fragment", "b.html?x=1&y#part", "../in/b.html?x=1&y#part"},
        {"encoded space", "my%20pic.png", "../in/my%20pic.png"},
        {"raw space", "my pic.png", "../in/my%20pic.png"},
        {"hash in a name", "a%23b.png", "../in/a%23b.png"},
        {"backslashes", "pics\\a.png", "../in/pics/a.png"},
        {"folder", "pics/", "../in/pics/"},
        {"surrounding white space", "  a.png\n", "../in/a.png"},
        {"non-ASCII stays readable", "caf\xC3\xA9.png", "../in/caf\xC3\xA9.png"},
        {"web address", "https://example.org/a.png", nullptr},
        {"network path", "//example.org/a.png", nullptr},
        {"root path", "/usr/share/a.png", nullptr},
        {"data", "data:image/png;base64,AAAA", nullptr},
        {"mailto", "mailto:me@example.org", nullptr},
        {"javascript", "javascript:void(0)", nullptr},
        {"fragment", "#part", nullptr},
        {"query only", "?x=1", nullptr},
        {"empty", "", nullptr},
    };
    // "../../../../x.png" climbs past the root from /work/in, so it stops at /x.png. From
    // /work/out that file is "../../x.png".
    join::UrlRebase rebase(u"/work/out"_qs);
    rebase.setPage(u"/work/in/page.html"_qs, QString());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString rebased = rebase.rebased(QString::fromUtf8(c.url));
        EXPECT_EQ(rebased, c.rebased ? QString::fromUtf8(c.rebased) : QString());
    }
}

TEST(UrlRebase, BaseElementAndSrcsetAreHonoured)
{
    join::UrlRebase rebase(u"/work/out/"_qs);
    // A relative base is resolved against the page first, so "a.png" becomes /work/in/sub/a.png
    // and is then seen from /work/out/.
    rebase.setPage(u"/work/in/page.html"_qs, u"sub/"_qs);
    EXPECT_EQ(rebase.rebased(u"a.png"_qs), u"../in/sub/a.png"_qs);
    // With an absolute web base, the result is the absolute URL rather than a path relative to the
    // output folder.
    rebase.setPage(u"/work/in/page.html"_qs, u"https://example.org/docs/"_qs);
    EXPECT_EQ(rebase.rebased(u"a.png"_qs), u"https://example.org/docs/a.png"_qs);
    // Setting the page again with an empty base removes the earlier base for every call after it.
    rebase.setPage(u"/work/in/page.html"_qs, QString());
    // Each srcset candidate is rebased on its own, and its descriptor is kept. The list is joined
    // again with ", ", whatever spacing the input used.
    EXPECT_EQ(rebase.rebasedSrcset(u"a.png 1x,b.png 2x , c.png"_qs), u"../in/a.png 1x, ../in/b.png 2x, ../in/c.png"_qs);
    EXPECT_EQ(rebase.rebasedSrcset(u"a.png, b.png 480w"_qs), u"../in/a.png, ../in/b.png 480w"_qs);
    // When no candidate changes, the whole srcset gives a null string, as rebased does.
    EXPECT_EQ(rebase.rebasedSrcset(u"data:image/png;base64,AA 1x"_qs), QString());
    EXPECT_EQ(rebase.rebased(u"a.png"_qs), u"../in/a.png"_qs);
    // The output folder is the page's own folder, so every relative reference would be rewritten
    // to itself.
    join::UrlRebase same(u"/work/in"_qs);
    same.setPage(u"/work/in/page.html"_qs, QString());
    EXPECT_EQ(same.rebased(u"a.png"_qs), QString()); // the same text: nothing to rewrite
}
