/*
 * Checks the main window's add-files command through the fake open-file dialog, whose queued
 * answer is used when the button is clicked, by comparing the list's entries and the boxes shown.
 * Names are added exactly as the dialog gives them, in its order and again when picked again; a
 * cancel adds nothing, a selection over the length limit shows only a message, and any other
 * dialog failure gets the error box. The last tests use the Qt services: how a stated filter
 * becomes Qt name filters, and that a real dialog keeps the chosen filter between showings.
 */
#include "form1fixture.h"
#include "platform/qt/qtservices.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTimer>

using namespace folioweld;

namespace {

class AddFiles : public fixtures::Form1Fixture
{
protected:
    void SetUp() override { start(); }

    // The answer must be queued before the click that shows the dialog.
    void pick(const QStringList &files)
    {
        fakes.openFiles.answers.append(files);
        click("PushButton1");
    }
    // On failure, the texts of any boxes shown are printed joined by '|'.
    void expectNoBox() { EXPECT_TRUE(fakes.messages.shown.isEmpty()) << fakes.messages.texts().join(u'|').toStdString(); }
};

// Files in /data whose selection text (the folder, then character 0 and a
// name for each) is exactly length characters long.
QStringList selectionOfLength(int length)
{
    const QString folder = QStringLiteral("/data");
    // Each name after the folder costs character 0 plus the fourteen characters "page-00000.htm"
    // has.
    const int perName = 1 + 14; // character 0 and "page-00000.htm"
    const int names = (length - folder.size()) / perName;
    QStringList files;
    for (int i = 0; i < names - 1; ++i) {
        files.append(QStringLiteral("%1/page-%2.htm").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
    }
    // For length 30000, names is 29995 / 15 = 1999, so 1998 numbered pages take 29970 characters
    // after the folder's 5, and the last name gets 30000 - 5 - 29970 - 1 = 24 characters: twenty
    // 'z' and ".htm".
    const int lastName = length - folder.size() - perName * (names - 1) - 1;
    // lastName is the remainder of the division plus 14, so it is at least 14 and the count of 'z'
    // never drops below 10.
    files.append(folder + u'/' + QString(lastName - 4, u'z') + QStringLiteral(".htm"));
    return files;
}

} // namespace

TEST_F(AddFiles, OneFileIsAddedExactlyAsTheDialogNamesIt)
{
    fill({QStringLiteral("/old.htm")});
    // Quotes, backslashes, a doubled slash, accents and a capital extension must all come back
    // unchanged.
    const QString odd = QStringLiteral("/home/ada/My \"quoted\" files/back\\slash//ünï 'x'.HTML");
    pick({odd});
    EXPECT_EQ(entries(), QStringList({QStringLiteral("/old.htm"), odd}));

    ASSERT_EQ(fakes.openFiles.shown.size(), 1);
    const auto &shown = fakes.openFiles.shown[0];
    EXPECT_EQ(shown.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    EXPECT_EQ(shown.filter, QStringLiteral("HTML Files (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*|"));
    EXPECT_EQ(shown.flags, 2621953);
    EXPECT_TRUE(shown.multiSelect);
    expectNoBox();
}

TEST_F(AddFiles, SeveralFilesBecomeFolderSlashNameInTheDialogsOrder)
{
    const struct {
        const char *name;
        QStringList picked;
    } cases[] = {
        {"in the root folder", {QStringLiteral("/b.htm"), QStringLiteral("/a.htm")}},
        {"names with blanks, quotes, backslashes and accents",
            {QStringLiteral("/srv/x\\y z/\"1\" é.html"), QStringLiteral("/srv/x\\y z/it's.htm"), QStringLiteral("/srv/x\\y z/any.pdf")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is cleared so each case starts from the one entry filled below.
        window->fileList().Clear();
        fill({QStringLiteral("/first.htm")});
        pick(c.picked);
        pick(c.picked); // picked again: added again
        // The entries keep the dialog's order, not a sorted one: "/b.htm" stays before "/a.htm".
        EXPECT_EQ(entries(), QStringList(QStringLiteral("/first.htm")) + c.picked + c.picked);
    }
    expectNoBox();
}

TEST_F(AddFiles, CancelAddsNothingAndShowsNothing)
{
    pick({QStringLiteral("/srv/a.htm")});
    pick({});
    EXPECT_EQ(entries(), QStringList(QStringLiteral("/srv/a.htm")));
    ASSERT_EQ(fakes.openFiles.shown.size(), 2);
    // After a cancel the dialog's file name is empty, so no earlier selection can be added again.
    EXPECT_TRUE(fakes.openFiles.shown[1].fileName.isEmpty()); // the last selection does not linger
    expectNoBox();
}

TEST_F(AddFiles, SelectionLongerThanTheBufferShowsOnlyTheTooManyFilesMessage)
{
    // A selection of exactly 30000 characters is still added; one character more shows the message
    // instead and adds nothing.
    const QStringList fits = selectionOfLength(30000);
    pick(fits);
    EXPECT_EQ(entries(), fits);
    expectNoBox();

    window->fileList().Clear();
    pick(selectionOfLength(30001));
    EXPECT_TRUE(entries().isEmpty());
    ASSERT_EQ(fakes.messages.shown.size(), 1);
    const auto &box = fakes.messages.shown[0];
    EXPECT_EQ(box.text, QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button."));
    EXPECT_TRUE(box.title.isEmpty()); // the application title
    EXPECT_EQ(box.icon, platform::MessageIcon::None);
    EXPECT_EQ(box.buttons, platform::MessageButtons::Ok);
}

TEST_F(AddFiles, OtherDialogFailureGetsTheErrorBoxWithItsLine)
{
    fakes.openFiles.failure = QStringLiteral("The dialog cannot be shown.");
    pick({QStringLiteral("/srv/a.htm")});
    EXPECT_TRUE(entries().isEmpty());
    ASSERT_EQ(fakes.messages.shown.size(), 1);
    EXPECT_TRUE(
        fakes.messages.shown[0].text.startsWith(QStringLiteral("The dialog cannot be shown.\r\nin Weldpage2021/08/31.Form1.PushButton1_Click at line 112\r\r")))
        << fakes.messages.shown[0].text.toStdString();
    EXPECT_EQ(fakes.messages.shown[0].title, QStringLiteral("Application Error"));
}

TEST(QtNameFilters, MatchLettersOfAnyCaseAndShowTheNamesAsStated)
{
    // Each "description|pattern" pair becomes the description followed by its patterns in
    // brackets; ';' between patterns becomes a blank, each letter becomes a class of both cases,
    // and "*.*" becomes "*" so names without a dot match.
    EXPECT_EQ(platform::qtNameFilters(QStringLiteral("HTML Files (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*|")),
        QStringList({QStringLiteral("HTML Files (*.htm;*.html) (*.[hH][tT][mM] *.[hH][tT][mM][lL])"), QStringLiteral("All Files (*.*) (*)")}));
    // Characters that are not letters, such as '?', '-', '.' and digits, stay as they are.
    EXPECT_EQ(platform::qtNameFilters(QStringLiteral("Pages|page-?.x2|")), QStringList(QStringLiteral("Pages ([pP][aA][gG][eE]-?.[xX]2)")));

    const auto matches = [](const char *pattern, const char *name) {
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(QLatin1String(pattern))).match(QLatin1String(name)).hasMatch();
    };
    EXPECT_TRUE(matches("*.[hH][tT][mM]", "PAGE.HTM"));
    EXPECT_TRUE(matches("*.[hH][tT][mM][lL]", "page.Html"));
    EXPECT_FALSE(matches("*.[hH][tT][mM]", "page.htmx"));
    EXPECT_TRUE(matches("*", "README"));
}

TEST(QtOpenFileDialog, KeepsTheFilterChoiceForTheRunOfTheProgram)
{
    platform::QtServices qt;
    platform::OpenFileDialog &dialog = qt.services().openFiles;
    dialog.setFlags(2621953);
    dialog.setDialogTitle(QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    dialog.setFilter(QStringLiteral("HTML Files (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*|"));
    QStringList shownFilters;
    // The queued function runs once ShowOpen's modal loop is going, so it finds the open dialog,
    // records the filter it starts with, may choose "All Files", and rejects it.
    const auto answer = [&](bool chooseAllFiles) {
        QTimer::singleShot(0, [&, chooseAllFiles] {
            auto *open = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(open, nullptr);
            EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFiles);
            EXPECT_EQ(open->windowTitle(), QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
            auto *filterChoice = open->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(filterChoice, nullptr);
            // The choice list shows each description as stated, without the bracketed patterns
            // qtNameFilters adds.
            EXPECT_EQ(filterChoice->itemText(0), QStringLiteral("HTML Files (*.htm;*.html)")); // as the program states it
            EXPECT_EQ(filterChoice->itemText(1), QStringLiteral("All Files (*.*)"));
            shownFilters.append(open->selectedNameFilter());
            if (chooseAllFiles) {
                open->selectNameFilter(open->nameFilters().last());
            }
            open->reject();
        });
        dialog.ShowOpen();
    };
    answer(true);
    answer(false);
    ASSERT_EQ(shownFilters.size(), 2);
    // The second showing starts on "All Files", the choice made in the first, even though the
    // first was cancelled.
    EXPECT_TRUE(shownFilters[0].startsWith(QStringLiteral("HTML Files"))) << shownFilters[0].toStdString();
    EXPECT_TRUE(shownFilters[1].startsWith(QStringLiteral("All Files"))) << shownFilters[1].toStdString();
    // Both showings were cancelled, so no file name is left.
    EXPECT_TRUE(dialog.fileName().isEmpty());
}
