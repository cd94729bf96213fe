/*
 * Tests list editing through the real window: removing entries by Delete or double-click, the move
 * up and move down buttons, and carrying an entry with the held pointer, which exchanges it with
 * each entry it lands on. Each test starts a fresh window in SetUp and fills its list directly.
 * The helpers press, move and release on the list's viewport, and some tests place the pointer
 * through the fake services so edge scrolling can be checked with the window at any place. A mouse
 * pointer of 11 marks the window busy, in which removals and moves are ignored but carrying still
 * works.
 */
#include "filelist/filelist.h"
#include "form1fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

using namespace folioweld;

namespace {

class ListEditing : public fixtures::Form1Fixture
{
protected:
    void SetUp() override { start(); }

    QWidget *viewport() { return list()->viewport(); }
    // A motion without a button held, as the platform reports it.
    void hover(QWidget *widget, QPoint point)
    {
        QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    // One move from press to release jumps straight over the entries between, so only the two end
    // entries take part.
    void carry(int from, int to)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, pointOn(from));
        QTest::mouseMove(viewport(), pointOn(to));
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(to));
    }
    // The 1-based position of the entry under a point just inside the viewport's top edge.
    int topPosition() { return list()->hitTest(QPoint(5, 2)); }
    // index() is 0-based, so index(position) is the entry after position; the loop goes on while
    // that entry ends inside the viewport. With entries 11 to 25 whole and 26 cut off, it stops at
    // 25.
    int lastFullyVisiblePosition()
    {
        int position = topPosition();
        while (position < window->fileList().Count() && list()->visualRect(window->fileList().index(position)).bottom() < viewport()->height()) {
            ++position;
        }
        return position;
    }
    void fillNumbered(int count)
    {
        for (int i = 1; i <= count; ++i) {
            // Two-digit padding gives page-01 to page-40; larger numbers print in full.
            window->fileList().Add(QStringLiteral("/srv/pages/page-%1.htm").arg(i, 2, 10, QLatin1Char('0')));
        }
        // Waits until the list is laid out longer than its view, so row rectangles and hit tests
        // are meaningful.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list()->verticalScrollBar()->maximum() > 0; })); // laid out
    }
    void expectNoBox() { EXPECT_TRUE(fakes.messages.shown.isEmpty()) << fakes.messages.texts().join(u'|').toStdString(); }
};

const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};

} // namespace

TEST_F(ListEditing, DeleteKeyRemovesTheCurrentEntryWhateverTheModifiers)
{
    const struct {
        const char *name;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"Delete", Qt::NoModifier},
        {"Shift+Delete", Qt::ShiftModifier},
        {"Ctrl+Delete", Qt::ControlModifier},
        {"Alt+Delete", Qt::AltModifier},
        {"Ctrl+Shift+Alt+Delete", Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window->fileList().Clear();
        fill(abc);
        clickEntry(2);
        // The list is cleared and refilled for each case so every modifier starts from a, b, c
        // with b current.
        QTest::keyClick(list(), Qt::Key_Delete, c.modifiers);
        EXPECT_EQ(entries(), QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    }
    // Other keys keep the list's own handling.
    clickEntry(1);
    // Backspace removes nothing and Down moves the current entry from 1 to 2, so only Delete is
    // taken over.
    QTest::keyClick(list(), Qt::Key_Backspace);
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(list()->currentPosition(), 2);
    EXPECT_EQ(entries().size(), 2);
    expectNoBox();
}

TEST_F(ListEditing, DoubleClickRemovesTheCurrentEntryWhereverItLands)
{
    fill(abc);
    doubleClickAt(pointOn(2));
    EXPECT_EQ(entries(), QStringList({QStringLiteral("a"), QStringLiteral("c")}));

    clickEntry(1);
    // The second double-click lands below every entry yet removes the current entry, a: removal
    // follows the current entry, not the point.
    doubleClickAt(QPoint(pointOn(2).x(), viewport()->height() - 4)); // the empty area below the last entry
    EXPECT_EQ(entries(), QStringList({QStringLiteral("c")}));
    expectNoBox();
}

TEST_F(ListEditing, EmptyListIgnoresEveryEditAndMovesNoFocusToTheList)
{
    QTest::keyClick(list(), Qt::Key_Delete);
    doubleClickAt(QPoint(20, 20));
    for (const char *button : {"PushButton4", "PushButton5", "PushButton7"}) {
        SCOPED_TRACE(button);
        click(button);
        // With nothing to edit the button keeps focus, unlike a real move, which sends focus to
        // the list.
        EXPECT_EQ(window->focusWidget(), control<QWidget>(button));
    }
    EXPECT_TRUE(entries().isEmpty());
    expectNoBox();
}

TEST_F(ListEditing, BusyWindowKeepsItsEntriesButStillCarriesThem)
{
    fill({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    clickEntry(2);
    // 11 puts the window in its busy state for the removals and moves that follow.
    window->setMousePointer(11);

    QTest::keyClick(list(), Qt::Key_Delete);
    doubleClickAt(pointOn(2));
    click("PushButton4");
    click("PushButton5");
    click("PushButton7");
    EXPECT_EQ(entries(), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));

    // A carry still works while busy and exchanges only entries 1 and 3.
    carry(1, 3);
    EXPECT_EQ(entries(), QStringList({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("d")}));
    EXPECT_EQ(window->mousePointer(), 11); // motion over the list keeps the hourglass

    window->setMousePointer(0);
    click("PushButton7");
    EXPECT_TRUE(entries().isEmpty());
    expectNoBox();
}

TEST_F(ListEditing, MoveUpAndDownExchangeTheCurrentEntryWithItsNeighbour)
{
    const auto up = "PushButton4";
    const auto down = "PushButton5";
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
    const struct {
        const char *name;
        QStringList before;
        int current;
        const char *button;
        QStringList after;
        int selected;
    } cases[] = {
        {"up from the middle", {a, b, c}, 2, up, {b, a, c}, 1},
        {"up from the last", {a, b, c}, 3, up, {a, c, b}, 2},
        {"up from the first changes nothing", {a, b, c}, 1, up, {a, b, c}, 1},
        {"down from the first", {a, b, c}, 1, down, {b, a, c}, 2},
        {"down from the next-to-last", {a, b, c}, 2, down, {a, c, b}, 3},
        {"down from the last changes nothing", {a, b, c}, 3, down, {a, b, c}, 3},
        {"up moves the current one of two equal texts", {a, b, a}, 3, up, {a, a, b}, 2},
        {"down moves the current one of two equal texts", {a, b, a}, 1, down, {b, a, a}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window->fileList().Clear();
        fill(c.before);
        clickEntry(c.current);
        // Focus is moved away first, so the focus check shows the button itself sends focus to the
        // list.
        text1()->setFocus();
        click(c.button);
        EXPECT_EQ(entries(), c.after);
        EXPECT_EQ(list()->currentPosition(), c.selected);
        EXPECT_EQ(window->focusWidget(), list()); // pressing again moves the same entry on
    }
    expectNoBox();
}

TEST_F(ListEditing, MovedEntryIsScrolledIntoView)
{
    fillNumbered(40);
    // An entry is visible only when its whole row lies inside the viewport.
    const auto visible = [&](int position) { return viewport()->rect().contains(list()->visualRect(window->fileList().index(position - 1))); };

    // The moved entry starts off screen in both halves, so the visible checks show the move
    // scrolls it in.
    list()->select(39);
    list()->scrollToTop();
    click("PushButton5");
    EXPECT_EQ(list()->currentPosition(), 40);
    EXPECT_TRUE(visible(40));

    list()->select(2);
    list()->scrollToBottom();
    click("PushButton4");
    EXPECT_EQ(list()->currentPosition(), 1);
    EXPECT_TRUE(visible(1));
}

TEST_F(ListEditing, CarryingFromEntryOneStraightToFourExchangesOnlyThoseTwo)
{
    putResource(QStringLiteral("drag.ico"));
    fill({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
    // Hovering a button sets the window's pointer to 99, the value the press then copies into the
    // list's pointer.
    hover(control("PushButton6"), QPoint(3, 3)); // the hand over a button: 99
    ASSERT_EQ(window->mousePointer(), 99);

    QTest::mousePress(viewport(), Qt::LeftButton, {}, pointOn(1));
    EXPECT_EQ(list()->listPointer(), 99);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::BitmapCursor);
    // A single move from 1 to 4 exchanges only a and d; b and c stay where they are.
    QTest::mouseMove(viewport(), pointOn(4)); // the entries passed over keep their places
    EXPECT_EQ(entries(), QStringList({QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("e")}));
    EXPECT_EQ(list()->currentPosition(), 4);
    // Motion over the list sets the window's pointer back to 0 while not busy.
    EXPECT_EQ(window->mousePointer(), 0);

    QTest::mouseMove(viewport(), pointOn(5)); // the carried entry goes on from its new place
    EXPECT_EQ(entries(), QStringList({QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("a")}));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(5));
    // The release sets the list's pointer to 1 and the viewport back to the arrow.
    EXPECT_EQ(list()->listPointer(), 1);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);

    hover(viewport(), pointOn(1)); // after the release motion carries nothing
    EXPECT_EQ(entries().last(), QStringLiteral("a"));
    expectNoBox();
}

TEST_F(ListEditing, CarryingOverAnEqualTextExchangesNothing)
{
    fill({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")});
    QTest::mousePress(viewport(), Qt::LeftButton, {}, pointOn(1));
    QTest::mouseMove(viewport(), pointOn(3));
    // Moving onto an entry with equal text exchanges nothing and the current entry stays at 1.
    EXPECT_EQ(list()->currentPosition(), 1);
    // Still the first entry is carried.
    QTest::mouseMove(viewport(), pointOn(4));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(4));
    // The first a, still carried, is exchanged with c at 4.
    EXPECT_EQ(entries(), QStringList({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("a")}));
}

TEST_F(ListEditing, CarriedEntryRemovedMidwayCarriesNothing)
{
    fill(abc);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, pointOn(1));
    // Delete during the press removes a, so the following move has no entry to carry.
    QTest::keyClick(list(), Qt::Key_Delete);
    QTest::mouseMove(viewport(), pointOn(2));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(2));
    EXPECT_EQ(entries(), QStringList({QStringLiteral("b"), QStringLiteral("c")}));
    expectNoBox();
}

TEST_F(ListEditing, DragPictureIsLoadedAtEveryClick)
{
    fill(abc);
    putResource(QStringLiteral("drag.ico"));
    clickEntry(1);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, pointOn(2));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(2));

    // Without its picture the value is still set, with the default pointer, and no box.
    ASSERT_TRUE(QFile::remove(programFolder.filePath(QStringLiteral("drag.ico"))));
    QTest::mousePress(viewport(), Qt::LeftButton, {}, pointOn(1));
    EXPECT_EQ(list()->listPointer(), 99);
    EXPECT_FALSE(viewport()->testAttribute(Qt::WA_SetCursor));
    QTest::mouseMove(viewport(), pointOn(3));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(3));
    EXPECT_EQ(entries(), QStringList({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    expectNoBox();
}

TEST_F(ListEditing, CarryingScrollsAtTheListsEdgesWhereverTheWindowStands)
{
    fillNumbered(40);
    // A band of 60 rows in the viewport's middle scrolls nothing; with a height of 300 that is
    // rows 120 to 179, and rows 119 or 180 scroll.
    const int stillFrom = (viewport()->height() - 60) / 2; // 60 rows around the middle scroll nothing
    const struct {
        int listRow; // of the pointer, in the list's own coordinates
        int atTheTop; // scroll steps after an exchange with the top row
        int atTheBottom; // and with the last fully visible row
    } cases[] = {{2, -1, 0}, {stillFrom - 1, -1, 0}, {stillFrom, 0, 0}, {stillFrom + 59, 0, 0}, {stillFrom + 60, 0, 1}, {viewport()->height() - 2, 0, 1}};
    // The pointer is placed in global coordinates through the fake, so each window position,
    // including one partly off screen, must give the same scrolling.
    for (const QPoint windowAt : {QPoint(0, 0), QPoint(300, 40), QPoint(20, 520), QPoint(-200, 900)}) {
        window->move(windowAt);
        for (const auto &c : cases) {
            SCOPED_TRACE(QStringLiteral("window at %1,%2, list row %3").arg(windowAt.x()).arg(windowAt.y()).arg(c.listRow).toStdString());
            fakes.pointer.at = viewport()->mapToGlobal(QPoint(5, c.listRow));
            QScrollBar *scroll = list()->verticalScrollBar();

            // Starting at 10 leaves room to scroll either way; scrolling happens only when the
            // exchange is with the edge row and the pointer lies beyond the band on that side.
            scroll->setValue(10);
            const int top = topPosition();
            carry(top + 2, top);
            EXPECT_EQ(scroll->value(), 10 + c.atTheTop);

            scroll->setValue(10);
            const int bottom = lastFullyVisiblePosition();
            carry(bottom - 2, bottom);
            EXPECT_EQ(scroll->value(), 10 + c.atTheBottom);
        }
    }
    // At the top edge with the first entry hit there is nothing above to show.
    fakes.pointer.at = viewport()->mapToGlobal(QPoint(5, 2));
    // At the top with entry 1 hit there is nothing above; page-03 simply takes first place.
    list()->verticalScrollBar()->setValue(0);
    carry(3, 1);
    EXPECT_EQ(entries().first(), QStringLiteral("/srv/pages/page-03.htm"));
    expectNoBox();
}

TEST_F(ListEditing, LongListShowsEveryEntryAppendedWhileTheEventLoopRuns)
{
    for (int i = 0; i < 600; ++i) {
        window->fileList().Add(QStringLiteral("/srv/long/page-%1.htm").arg(i));
        // Events are handled after each addition, as during a folder walk.
        QCoreApplication::processEvents(); // as the folder walk yields after each file
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->verticalScrollBar()->maximum() > 550; }));
    list()->scrollToBottom();
    // After scrolling to the bottom the last row shows entry 600, so every entry appended with
    // events running was laid out.
    EXPECT_EQ(list()->hitTest(QPoint(5, viewport()->height() - 12)), 600);
}

// A list that scrolls under the held pointer brings new entries under it
// without any motion of the user's: the carried entry follows, exchanging
// places with each entry scrolled past, so no other entry leaves its order,
// however far the list scrolls.
TEST_F(ListEditing, CarryingToTheBottomEdgeOfALongListExchangesOnlyWithItsNeighbours)
{
    fillNumbered(1500);
    const QStringList before = entries();
    const auto moveTo = [&](QPoint point) {
        // The edge scrolling reads the pointer's place from the fake, so each move sets it as well
        // as sending the motion.
        fakes.pointer.at = viewport()->mapToGlobal(point);
        QTest::mouseMove(viewport(), point);
    };
    const int x = pointOn(1).x();
    const int edge = viewport()->height() - 2; // on the last row, which shows only in part
    QTest::mousePress(viewport(), Qt::LeftButton, {}, pointOn(1));
    for (int y = pointOn(1).y(); y < edge; y += 3) {
        moveTo(QPoint(x, y));
    }
    // Alternating x by 0, 1 and 2 makes each of the 300 moves a real motion at the edge, keeping
    // the list scrolling.
    for (int shake = 0; shake < 300; ++shake) { // held at the edge, the hand shaking a little
        moveTo(QPoint(x + shake % 3, edge));
    }
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, QPoint(x, edge));

    QStringList after = entries();
    // carriedTo is 0-based; more than 100 shows the list scrolled far past its first screen.
    const qsizetype carriedTo = after.indexOf(before.first());
    EXPECT_GT(carriedTo, 100); // the list did scroll
    // The hit test is 1-based, so the carried entry should be near carriedTo + 1, within two rows.
    EXPECT_NEAR(list()->hitTest(QPoint(x, edge)), carriedTo + 1, 2); // and the carried entry stayed at the hand
    // With the carried entry removed the rest must match the original list less its first entry,
    // so after[i] compares with before[i + 1].
    after.removeAt(carriedTo);
    QStringList misplaced;
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (after[i] != before[i + 1]) {
            // i + 2 is the entry's 1-based position in the original list.
            misplaced.append(QStringLiteral("%1: %2").arg(i + 2).arg(after[i]));
        }
    }
    EXPECT_TRUE(misplaced.isEmpty()) << misplaced.size() << " entries out of order, first: " << misplaced.mid(0, 4).join(u", ").toStdString();
    expectNoBox();
}
