/*
 * Drives the main window through the Form1 fixture and checks what a user sees and triggers: its
 * fixed size, the captions and tab order of its controls, its look with and without the skin and
 * hand-pointer files, the random chance of opening the home page at start-up, hover pointers, the
 * help message, key presses and closing. Each test calls start() before touching the window. Files
 * placed in the program folder beforehand with putResource or writeProgramFile shape that
 * start-up. Messages, opened pages, random draws and folder answers go through fakes, so a test
 * reads back what the window asked for instead of seeing real dialogs.
 */
#include "form1fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace folioweld;

namespace {

// The program folder starts empty: no skin, no pointer pictures.
using MainWindowTest = fixtures::Form1Fixture;

} // namespace

TEST_F(MainWindowTest, HasEveryControlInTabOrderWithItsCaption)
{
    start();
    EXPECT_EQ(window->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(window->size(), QSize(536, 411));
    // Equal minimum and maximum sizes keep the user from resizing the window, and the maximize
    // button is turned off to match.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

    // Pairs each button's object name with its expected caption, so SCOPED_TRACE can name the row
    // that fails.
    const struct {
        const char *name;
        const char *caption;
    } buttons[] = {
        {"PushButton4", "Move Up"},
        {"PushButton5", "Move Down"},
        {"PushButton1", "Add HTM/HTML File(s)"},
        {"PushButton3", "Add All HTML File(s) In Folder"},
        {"PushButton2", "Start Joining"},
        {"PushButton7", "Clear List"},
        {"PushButton8", "Load Sample/Example Files"},
        {"PushButton12", "..."},
        {"PushButton6", "Help"},
    };
    for (const auto &button : buttons) {
        SCOPED_TRACE(button.name);
        EXPECT_EQ(control(button.name)->text(), QString::fromUtf8(button.caption));
    }
    EXPECT_EQ(control<QGroupBox>("Frame1")->title(), QStringLiteral("Save Results To This Folder"));
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->text(), QStringLiteral("Progress Bar"));
    // Text1 must be a child of the Frame1 group box, not of the window itself.
    EXPECT_EQ(control<QLineEdit>("Text1")->parentWidget(), control<QGroupBox>("Frame1"));

    // The expected tab order; both WebBrowser controls take their stops right after the list, even
    // though they sit out of view.
    const char *order[] = {"ListView1", "WebBrowser1", "WebBrowser2", "PushButton4", "PushButton5", "ProgressBar1", "PushButton1", "PushButton3", "PushButton2",
        "PushButton7", "PushButton8", "Frame1", "Text1", "PushButton12", "PushButton6"};
    QStringList expected;
    for (const char *name : order) {
        expected.append(QLatin1String(name));
    }
    QStringList chain; // the named controls along the focus chain, inner widgets of a control left out
    // Walks the focus chain from the list and keeps each expected name the first time it appears,
    // so inner widgets and repeat visits on the ring are skipped; the walk stops once every
    // expected name has been seen.
    for (QWidget *w = control<QWidget>("ListView1"); chain.size() < expected.size(); w = w->nextInFocusChain()) {
        if (expected.contains(w->objectName()) && !chain.contains(w->objectName())) {
            chain.append(w->objectName());
        }
    }
    EXPECT_EQ(chain, expected);
    // The engine places lie below the client area.
    EXPECT_GE(control<QWidget>("WebBrowser1")->y(), window->height());
}

// With an empty program folder, start-up shows no message, keeps a plain white window with no
// style sheet, and leaves the list empty under its single header.
TEST_F(MainWindowTest, StartUpWithoutSkinOrPointerKeepsTheDesignLook)
{
    start();
    EXPECT_TRUE(fakes.messages.shown.isEmpty()) << fakes.messages.texts().join(u'|').toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Folioweld"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Folioweld"));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(window->styleSheet().isEmpty());
    auto *list = control<QTreeView>("ListView1");
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("HTML File(s)"));
    // 6500 twips at 15 twips a pixel is 433.3, which is cut down to 433 pixels.
    EXPECT_EQ(list->header()->sectionSize(0), 433); // 6500 twips
    EXPECT_EQ(list->model()->rowCount(), 0);
    // 0 is the pointer value before the mouse has been over any button.
    EXPECT_EQ(window->mousePointer(), 0);

    // Without the hand picture the value 99 is still set, with no picture of its own.
    moveOver(control("PushButton1"));
    EXPECT_EQ(window->mousePointer(), 99);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

// Placing the skin file and the hand cursor in the program folder before start() lets start-up
// load both of them.
TEST_F(MainWindowTest, SkinAndHandPointerAreAppliedWhenPresent)
{
    putResource(QStringLiteral("x/o.cjs"));
    putResource(QStringLiteral("HAND-M.CUR"));
    start();
    EXPECT_TRUE(fakes.messages.shown.isEmpty()) << fakes.messages.texts().join(u'|').toStdString();
    // The skin paints the window and the frame in the application's button colour instead of
    // white.
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    EXPECT_EQ(window->palette().color(QPalette::Window), buttonFace);
    EXPECT_EQ(control<QGroupBox>("Frame1")->palette().color(QPalette::Window), buttonFace);
    EXPECT_FALSE(window->styleSheet().isEmpty());

    moveOver(control("PushButton2"));
    EXPECT_EQ(window->mousePointer(), 99);
    // With the picture present, value 99 shows it as a 32 by 32 bitmap cursor.
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(window->cursor().pixmap().size(), QSize(32, 32));
}

// A hand-cursor file that cannot be read gives exactly one message, which names the file's path
// and the place in Form_Load; the list header being set shows that start-up still ran on.
TEST_F(MainWindowTest, DamagedPointerFileIsReportedAtLine108AndStartUpGoesOn)
{
    writeProgramFile(QStringLiteral("HAND-M.CUR"), "not a cursor");
    start();
    ASSERT_EQ(fakes.messages.shown.size(), 1);
    const QString box = fakes.messages.shown[0].text;
    EXPECT_TRUE(box.contains(programFolder.filePath(QStringLiteral("HAND-M.CUR")))) << box.toStdString();
    // The place is preceded by a CR-LF and followed by two bare CRs, exactly as the message text
    // carries them.
    EXPECT_TRUE(box.contains(QStringLiteral("\r\nin Weldpage2021/08/31.Form1.Form_Load at line 108\r\r"))) << box.toStdString();
    EXPECT_EQ(control<QTreeView>("ListView1")->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("HTML File(s)"));
}

// Each row starts the window with a single queued random fraction and counts how many pages the
// desktop was asked to open.
TEST_F(MainWindowTest, HomePageOpensOnADrawOfSeven)
{
    const struct {
        double fraction;
        bool opens;
    } draws[] = {{0.06, true}, {0.0699999, true}, {0.07, false}, {0.05999, false}, {0.0, false}, {0.999999, false}};
    for (const auto &draw : draws) {
        SCOPED_TRACE(draw.fraction);
        fakes.desktop.opened.clear();
        fakes.random.fractions = {draw.fraction};
        start();
        EXPECT_EQ(fakes.desktop.opened.size(), draw.opens ? 1 : 0);
    }
    // Start-up seeds the random source, and the last seed must lie within one day.
    ASSERT_FALSE(fakes.random.seeds.isEmpty());
    EXPECT_GE(fakes.random.seeds.last(), 0);
    EXPECT_LT(fakes.random.seeds.last(), 86400); // seconds since midnight
}

// When the desktop fails to open the drawn home page, one Application Error message names
// Form_Load, and the list column is still sized.
TEST_F(MainWindowTest, HomePageThatCannotBeOpenedIsReportedAtLine110)
{
    fakes.random.fractions = {0.06};
    fakes.desktop.openFails = true;
    start();
    ASSERT_EQ(fakes.messages.shown.size(), 1);
    EXPECT_TRUE(fakes.messages.shown[0].text.contains(QStringLiteral("Form_Load at line 110"))) << fakes.messages.shown[0].text.toStdString();
    EXPECT_EQ(fakes.messages.shown[0].title, QStringLiteral("Application Error"));
    EXPECT_EQ(control<QTreeView>("ListView1")->header()->sectionSize(0), 433);
}

// Hovering sets 99 over push buttons and 0 over the window, the text box and the frame; once 11 is
// set, button hovers leave it alone.
TEST_F(MainWindowTest, HoverShowsTheHandOverButtonsAndNeverReplacesTheHourglass)
{
    putResource(QStringLiteral("HAND-M.CUR"));
    start();
    moveOver(control("PushButton6"));
    EXPECT_EQ(window->mousePointer(), 99);
    moveOver(window.get());
    EXPECT_EQ(window->mousePointer(), 0);
    moveOver(control("PushButton12"));
    EXPECT_EQ(window->mousePointer(), 99);
    moveOver(control<QLineEdit>("Text1"));
    EXPECT_EQ(window->mousePointer(), 0);
    moveOver(control("PushButton4"));
    // Moving from a button onto the frame returns the pointer to 0, just as the bare window does.
    moveOver(control<QGroupBox>("Frame1"));
    EXPECT_EQ(window->mousePointer(), 0);

    // 11 is set directly and shows the wait cursor; hovering over any button or the text box must
    // not replace it.
    window->setMousePointer(11);
    EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
    for (const char *name :
        {"PushButton1", "PushButton2", "PushButton3", "PushButton4", "PushButton5", "PushButton6", "PushButton7", "PushButton8", "PushButton12"}) {
        moveOver(control(name));
        EXPECT_EQ(window->mousePointer(), 11) << name;
    }
    moveOver(window.get());
    moveOver(control<QLineEdit>("Text1"));
    EXPECT_EQ(window->mousePointer(), 11);
}

// The help message is compared word for word; it must have no icon and only an OK button.
TEST_F(MainWindowTest, HelpShowsItsMessageWithTheApplicationTitle)
{
    start();
    QTest::mouseClick(control("PushButton6"), Qt::LeftButton);
    ASSERT_EQ(fakes.messages.shown.size(), 1);
    EXPECT_EQ(fakes.messages.shown[0].text,
        QStringLiteral("This software is intended to join files formatted with HTML content. "
                       "This software cannot join complex HTML files containing JavaScript for example."));
    EXPECT_TRUE(fakes.messages.shown[0].title.isEmpty()); // the application title
    EXPECT_EQ(fakes.messages.shown[0].icon, platform::MessageIcon::None);
    EXPECT_EQ(fakes.messages.shown[0].buttons, platform::MessageButtons::Ok);
}

// Return and Enter press the focused push button just as Space does; each key must produce the
// help message exactly once.
TEST_F(MainWindowTest, ReturnPressesTheFocusedButtonAsSpaceDoes)
{
    start();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        fakes.messages.shown.clear();
        control("PushButton6")->setFocus();
        QTest::keyClick(control("PushButton6"), key);
        EXPECT_EQ(fakes.messages.shown.size(), 1);
    }
    // The browse button answers Return as well, and the queued folder lands in Text1 with a slash
    // added.
    fakes.folders.answers = {QStringLiteral("/srv/Reports")};
    control("PushButton12")->setFocus();
    QTest::keyClick(control("PushButton12"), Qt::Key_Return);
    EXPECT_EQ(text1()->text(), QStringLiteral("/srv/Reports/"));
}

// After start() the list holds the focus and draws a visible focus mark even with no rows; the
// grab changes once the focus moves to another control.
TEST_F(MainWindowTest, StartShowsWhereTheFocusIs)
{
    start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(list()->hasFocus());
    const QImage focused = list()->grab().toImage();
    control("PushButton6")->setFocus();
    EXPECT_NE(list()->grab().toImage(), focused); // the empty list itself showed the focus
}

// Closing the window calls the desktop's end-program service exactly once.
TEST_F(MainWindowTest, ClosingEndsTheProgramAtOnce)
{
    start();
    window->close();
    EXPECT_EQ(fakes.desktop.endProgramCalls, 1);
}
