// Form1, the program's only working window: its controls, its start-up steps,
// the pointer feedback, and the wiring of every command to its button.
#pragma once

#include "app/shell/context.h"
#include "app/shell/errorbox.h"
#include "app/shell/mousepointer.h"
#include "app/shell/settings.h"
#include "filelist/filelist.h"

#include <memory>

#include <QCursor>
#include <QWidget>

#include <optional>

class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace folioweld::filelist {
class AddFilesCommand;
class AddFolderCommand;
class DroppedFiles;
class ListEditing;
class Samples;
} // namespace folioweld::filelist

namespace folioweld::join {
class JoinCommand;
class JoinShaping;
class OutputFolder;
} // namespace folioweld::join

namespace folioweld::app {

class JoinOptionsMenu;
class LineEditFolderBox;
class ListView;

class MainWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int MousePointer READ mousePointer WRITE setMousePointer)

public:
    // Builds the window and runs its start-up steps; the caller shows it.
    MainWindow(platform::Services services, const QString &programFolder, QWidget *parent = nullptr);
    ~MainWindow() override;

    // 0 default, 1 arrow, 11 hourglass (busy), 99 the hand picture.
    int mousePointer() const { return m_pointer.value(); }
    void setMousePointer(int value) { m_pointer.set(value); }

    filelist::FileList &fileList() { return m_fileList; }
    // The output folder of the join: its text is that of Text1 at the moment it is read.
    join::OutputFolder &outputFolder() { return *m_outputFolderCommand; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    QPushButton *createButton(const char *name, const QString &caption, const QRect &place);
    QPushButton *placeButton(QPushButton *button, const char *name, const QRect &place);
    QPushButton *createStartJoining();
    void arrangeTabOrder();
    void letReturnPressButtons();
    void showWhereTheFocusIs();
    void createCommands();
    void connectCommands();
    void connectFileList();
    void connectOutputFolder();
    void connectJoin();
    void trackHover();
    join::JoinShaping *shapingForThisRun();

    void Form_Load();
    bool skinFileFound() const;
    void paintButtonFace();
    void applySkin();
    void loadHandPointer();
    void visitHomePageNowAndThen();
    void centreOnScreen();

    void PushButton6_Click();
    void showPointer(int value);
    void pointAtButton();
    void pointAtBackground();

    Settings m_settings;
    ErrorBox m_errorBox;
    MousePointer m_pointer;
    Context m_context;
    filelist::FileList m_fileList;
    std::optional<QCursor> m_handPointer;

    ListView *m_listView = nullptr;
    QWidget *m_webBrowser1 = nullptr;
    QWidget *m_webBrowser2 = nullptr;
    QPushButton *m_moveUp = nullptr;
    QPushButton *m_moveDown = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_addFiles = nullptr;
    QPushButton *m_addFolder = nullptr;
    QPushButton *m_startJoining = nullptr;
    QPushButton *m_clearList = nullptr;
    QPushButton *m_loadSamples = nullptr;
    QGroupBox *m_frame = nullptr;
    QLineEdit *m_outputFolder = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_help = nullptr;
    JoinOptionsMenu *m_joinOptions = nullptr;

    std::unique_ptr<filelist::ListEditing> m_listEditing;
    std::unique_ptr<filelist::AddFilesCommand> m_addFilesCommand;
    std::unique_ptr<LineEditFolderBox> m_outputFolderBox;
    std::unique_ptr<join::OutputFolder> m_outputFolderCommand;
    std::unique_ptr<filelist::AddFolderCommand> m_addFolderCommand;
    std::unique_ptr<filelist::DroppedFiles> m_droppedFiles;
    std::unique_ptr<filelist::Samples> m_samples;
    std::unique_ptr<join::JoinShaping> m_joinShaping; // of the run under way, or the last one
    std::unique_ptr<join::JoinCommand> m_join;
};

} // namespace folioweld::app
