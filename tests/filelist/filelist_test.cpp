/*
 * Tests FileList as a list of texts addressed by 1-based positions, from 1 through Count. The
 * fixture starts each test with a, b and c, and the texts helper reads every position back in
 * order. Out-of-range positions must throw app::Failure and leave the list as it was. Model
 * indexes taken from the list must track their entry through insertions and moves.
 */
#include "app/core/failure.h"
#include "filelist/filelist.h"

#include <QPersistentModelIndex>

#include <gtest/gtest.h>

using namespace folioweld;

namespace {

QStringList words(const char *text)
{
    // Splits on single spaces, so "a b" gives two words.
    return QString::fromUtf8(text).split(u' ');
}

QStringList texts(const filelist::FileList &list)
{
    QStringList result;
    for (int position = 1; position <= list.Count(); ++position) {
        result.append(list.Text(position));
    }
    return result;
}

class FileList : public ::testing::Test
{
protected:
    FileList()
    {
        for (const char *text : {"a", "b", "c"}) {
            list.Add(QString::fromUtf8(text));
        }
    }
    filelist::FileList list;
};

} // namespace

TEST_F(FileList, AddInsertsAtAnyPositionFromOneToCountPlusOne)
{
    list.Add(1, QStringLiteral("first"));
    // Add at 1 puts first before a, Add at 3 lands between a and b, and Count + 1 appends.
    list.Add(3, QStringLiteral("middle"));
    list.Add(list.Count() + 1, QStringLiteral("last"));
    EXPECT_EQ(texts(list), words("first a middle b c last"));
    // Position 2 now holds a and position Count holds last, so both go and four entries remain.
    list.Remove(2);
    list.Remove(list.Count());
    EXPECT_EQ(texts(list), words("first middle b c"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(FileList, PositionsOutsideTheListFailAndChangeNothing)
{
    const struct {
        const char *name;
        std::function<void()> operation;
    } cases[] = {
        {"Add at 0", [&] { list.Add(0, QStringLiteral("x")); }},
        {"Add at Count + 2", [&] { list.Add(5, QStringLiteral("x")); }},
        {"Remove 0", [&] { list.Remove(0); }},
        {"Remove Count + 1", [&] { list.Remove(4); }},
        {"Text of 0", [&] { list.Text(0); }},
        {"Text of Count + 1", [&] { list.Text(4); }},
        {"SetText of Count + 1", [&] { list.SetText(4, QStringLiteral("x")); }},
        {"Move from Count + 1", [&] { list.Move(4, 1); }},
        {"Move to 0", [&] { list.Move(1, 0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.operation(), app::Failure);
        // After each throwing call the list still reads a b c, so a failed call changes nothing.
        // Add at 5 is Count + 2 with three entries.
        EXPECT_EQ(texts(list), words("a b c"));
    }
}

TEST_F(FileList, FileListContainsComparesExactly)
{
    list.Add(QStringLiteral("/home/ada/Page.htm"));
    const struct {
        const char *text;
        bool contained;
    } cases[] = {
        {"/home/ada/Page.htm", true},
        {"/home/ada/page.htm", false},
        {"/home/ada/Page.htm ", false},
        {"/home/ada//Page.htm", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The comparison is on the exact text: case, a trailing space and a doubled separator all
        // count.
        EXPECT_EQ(list.FileListContains(QString::fromUtf8(c.text)), c.contained);
    }
    // An empty text is not found, even in an empty list.
    EXPECT_FALSE(filelist::FileList().FileListContains(QString()));
}

// The carried entry of a drag is held by such an index: it must follow its
// entry through insertions and moves and be lost when the entry leaves the list.
TEST_F(FileList, EntryReferenceFollowsItsEntryUntilItIsRemoved)
{
    // Index rows count from 0 while FileList positions count from 1, hence the + 1 on every row
    // passed back.
    QPersistentModelIndex entry(list.index(1)); // "b"
    list.Add(1, QStringLiteral("new"));
    EXPECT_EQ(list.Text(entry.row() + 1), QStringLiteral("b"));
    // Add at 1 pushed b to row 2, so position 3 moves to 1, giving b new a c with b at row 0.
    list.Move(entry.row() + 1, 1);
    EXPECT_EQ(texts(list), words("b new a c"));
    EXPECT_EQ(entry.row(), 0);
    // Moving position 1 to 4 gives new a c b, and the index follows b to row 3.
    list.Move(1, 4);
    EXPECT_EQ(texts(list), words("new a c b"));
    EXPECT_EQ(entry.row(), 3);
    list.Remove(entry.row() + 1);
    EXPECT_FALSE(entry.isValid());

    // Clear invalidates indexes just as Remove does.
    QPersistentModelIndex cleared(list.index(0));
    list.Clear();
    EXPECT_FALSE(cleared.isValid());
}
