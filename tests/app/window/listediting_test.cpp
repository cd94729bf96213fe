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
    void carry(int from, int to)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, pointOn(from));
        QTest::mouseMove(viewport(), pointOn(to));
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(to));
    }
    int topPosition() { return list()->hitTest(QPoint(5, 2)); }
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
            window->fileList().Add(QStringLiteral("/srv/pages/page-%1.htm").arg(i, 2, 10, QLatin1Char('0')));
        }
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
        QTest::keyClick(list(), Qt::Key_Delete, c.modifiers);
        EXPECT_EQ(entries(), QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    }
    // Other keys keep the list's own handling.
    clickEntry(1);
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
        EXPECT_EQ(window->focusWidget(), control<QWidget>(button));
    }
    EXPECT_TRUE(entries().isEmpty());
    expectNoBox();
}

TEST_F(ListEditing, BusyWindowKeepsItsEntriesButStillCarriesThem)
{
    fill({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    clickEntry(2);
    window->setMousePointer(11);

    QTest::keyClick(list(), Qt::Key_Delete);
    doubleClickAt(pointOn(2));
    click("PushButton4");
    click("PushButton5");
    click("PushButton7");
    EXPECT_EQ(entries(), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));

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
    const auto visible = [&](int position) { return viewport()->rect().contains(list()->visualRect(window->fileList().index(position - 1))); };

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
    hover(control("PushButton6"), QPoint(3, 3)); // the hand over a button: 99
    ASSERT_EQ(window->mousePointer(), 99);

    QTest::mousePress(viewport(), Qt::LeftButton, {}, pointOn(1));
    EXPECT_EQ(list()->listPointer(), 99);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseMove(viewport(), pointOn(4));
    EXPECT_EQ(entries(), QStringList({QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("e")}));
    EXPECT_EQ(list()->currentPosition(), 4);
    EXPECT_EQ(window->mousePointer(), 0);

    QTest::mouseMove(viewport(), pointOn(5)); // the carried entry goes on from its new place
    EXPECT_EQ(entries(), QStringList({QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("a")}));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(5));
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
    EXPECT_EQ(list()->currentPosition(), 1);
    // Still the first entry is carried.
    QTest::mouseMove(viewport(), pointOn(4));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointOn(4));
    EXPECT_EQ(entries(), QStringList({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("a")}));
}

TEST_F(ListEditing, CarriedEntryRemovedMidwayCarriesNothing)
{
    fill(abc);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, pointOn(1));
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

TEST_F(ListEditing, ExchangeScrollsTheNeighbourIntoViewOnlyOutsideScreenRows305To364)
{
    fillNumbered(40);
    const struct {
        int screenRow;
        int atTheTop; // scroll steps after an exchange with the top row
        int atTheBottom; // and with the last fully visible row
    } cases[] = {{304, -1, 0}, {305, 0, 0}, {364, 0, 0}, {365, 0, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screenRow);
        fakes.pointer.at = QPoint(900, c.screenRow); // the screen row matters, not the list's own
        QScrollBar *scroll = list()->verticalScrollBar();

        scroll->setValue(10);
        const int top = topPosition();
        carry(top + 2, top);
        EXPECT_EQ(scroll->value(), 10 + c.atTheTop);

        scroll->setValue(10);
        const int bottom = lastFullyVisiblePosition();
        carry(bottom - 2, bottom);
        EXPECT_EQ(scroll->value(), 10 + c.atTheBottom);
    }
    // Above row 305 with the first entry hit there is nothing above to show.
    fakes.pointer.at = QPoint(0, 304);
    list()->verticalScrollBar()->setValue(0);
    carry(3, 1);
    EXPECT_EQ(entries().first(), QStringLiteral("/srv/pages/page-03.htm"));
    expectNoBox();
}

TEST_F(ListEditing, LongListShowsEveryEntryAppendedWhileTheEventLoopRuns)
{
    for (int i = 0; i < 600; ++i) {
        window->fileList().Add(QStringLiteral("/srv/long/page-%1.htm").arg(i));
        QCoreApplication::processEvents(); // as the folder walk yields after each file
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->verticalScrollBar()->maximum() > 550; }));
    list()->scrollToBottom();
    EXPECT_EQ(list()->hitTest(QPoint(5, viewport()->height() - 12)), 600);
}
