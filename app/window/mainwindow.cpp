/*
 * Builds the fixed-size main window from design measures in twips, creates the command objects
 * that carry the list editing, adding, output folder and joining, and wires the controls' signals
 * to them. The constructor's order matters: controls exist before the commands built on them,
 * commands before the connections that call them, and Form_Load runs after both, so its steps can
 * use every command and their changes already reach the handlers. Form_Load and the help button
 * run as Trap tables, so a failing step shows the error box with its number and the next step
 * still runs. One shared MousePointer value drives the window's cursor through showPointer.
 */
#include "mainwindow.h"

#include "app/core/paths.h"
#include "app/shell/apptitle.h"
#include "app/shell/trap.h"
#include "filelist/addfilescommand.h"
#include "filelist/addfoldercommand.h"
#include "filelist/droppedfiles.h"
#include "filelist/listediting.h"
#include "filelist/samples.h"
#include "folderbox.h"
#include "folderlineedit.h"
#include "join/joincommand.h"
#include "join/joinoptions.h"
#include "join/outputfolder.h"
#include "joinoptionsmenu.h"
#include "layout.h"
#include "listview.h"
#include "picturebutton.h"
#include "platform/desktop.h"
#include "platform/messagebox.h"
#include "platform/randomdraw.h"
#include "pointerpicture.h"
#include "splitbutton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTime>

namespace folioweld::app {
namespace {

// Locations that the error box reports for failures in Form_Load and in the help button.
const QString s_formLoadLocation = QStringLiteral("in Weldpage2021/08/31.Form1.Form_Load ");
const QString s_helpLocation = QStringLiteral("in Weldpage2021/08/31.Form1.PushButton6_Click ");
const QString s_helpText = QStringLiteral("This software is intended to join files formatted with HTML content. "
                                          "This software cannot join complex HTML files containing JavaScript for example.");
const QString s_listHint =
    QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.");
const QString s_startJoiningHint =
    QStringLiteral("Joins the listed files, in order, into joined.html in the output folder. The arrow at the right end (or Alt+Down) "
                   "opens the joining options: each page's styles, working links and pictures, unique ids, a table of contents, page breaks "
                   "and file markers.");
const QString s_columnHeader = QStringLiteral("HTML File(s)");
const QString s_idleProgressText = QStringLiteral("Progress Bar");
// Both files are looked for as the program folder followed by this path.
const QString s_skinFile = QStringLiteral("/x/o.cjs");
const QString s_handPointerFile = QStringLiteral("/HAND-M.CUR");
const QUrl s_homePage(QStringLiteral("https://folioweld.org/"));
// visitHomePageNowAndThen opens the home page only when its draw equals this number.
constexpr int s_homePageDraw = 7;
constexpr int s_columnWidthTwips = 6500;
// twipsToPixels rounds to the nearest pixel: (8040 + 7) / 15 = 536 and (6165 + 7) / 15 = 411, so
// the client area is 536 by 411 pixels.
constexpr QSize s_clientSize(twipsToPixels(8040), twipsToPixels(6165));

QFont arialBold(qreal points)
{
    QFont font(QStringLiteral("Arial"), 0, QFont::Bold);
    // Set as a fractional point size, since sizes such as 11.25 are not whole numbers.
    font.setPointSizeF(points);
    return font;
}

// Reads the whole file as UTF-8 text; a file that cannot be opened throws a Failure naming the
// path and the reason, which the Trap row that called it reports.
QString readSkin(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw Failure(QStringLiteral("The skin file %1 cannot be read: %2.").arg(path, file.errorString()));
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

MainWindow::MainWindow(platform::Services services, const QString &programFolder, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_settings(services.settingsLocation)
    , m_errorBox(services.messages)
    , m_context{services, m_settings, m_errorBox, m_pointer, programFolder}
{
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(s_clientSize);
    setFont(arialBold(9));
    setAutoFillBackground(true);
    // The window starts white; paintButtonFace repaints it when the skin file is found.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // Controls first, since the commands, the tab order and the Return handling all need them to
    // exist.
    createControls();
    createCommands();
    arrangeTabOrder();
    letReturnPressButtons();
    // Connected before Form_Load, so any change Form_Load makes to Text1 already reaches
    // Text1_Change.
    connectCommands();
    trackHover();
    Form_Load();
    // Centring uses size(), already fixed at s_clientSize.
    centreOnScreen();
    showWhereTheFocusIs();
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls()
{
    m_listView = new ListView(m_fileList, this);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    // Each of the four measures is rounded on its own: 120, 630, 6840 and 2535 twips become 8, 42,
    // 456 and 169 pixels.
    m_listView->setGeometry(twipsRect(120, 630, 6840, 2535));
    m_listView->setToolTip(s_listHint);

    // The engine places lie below the client area, out of the user's sight.
    m_webBrowser1 = new QWidget(this);
    m_webBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // A top of 6240 twips is 416 pixels, below the 411-pixel client height.
    m_webBrowser1->setGeometry(twipsRect(120, 6240, 600, 600));
    m_webBrowser2 = new QWidget(this);
    m_webBrowser2->setObjectName(QStringLiteral("WebBrowser2"));
    m_webBrowser2->setGeometry(twipsRect(840, 6240, 600, 600));

    m_moveUp = new PictureButton(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Move Up"), this);
    m_moveUp->setObjectName(QStringLiteral("PushButton4"));
    m_moveUp->setGeometry(twipsRect(7080, 630, 840, 1200));
    m_moveUp->setFont(arialBold(11.25));
    m_moveDown = new PictureButton(style()->standardIcon(QStyle::SP_ArrowDown), QStringLiteral("Move Down"), this);
    m_moveDown->setObjectName(QStringLiteral("PushButton5"));
    m_moveDown->setGeometry(twipsRect(7080, 1950, 840, 1200));
    m_moveDown->setFont(arialBold(11.25));

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setGeometry(twipsRect(120, 5650, 7800, 405));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(true);
    m_progressBar->setFormat(s_idleProgressText);
    m_progressBar->setAlignment(Qt::AlignCenter);

    m_addFiles = createButton("PushButton1", QStringLiteral("Add HTM/HTML File(s)"), twipsRect(120, 3250, 3840, 405));
    m_addFolder = createButton("PushButton3", QStringLiteral("Add All HTML File(s) In Folder"), twipsRect(4080, 3250, 3840, 405));
    m_startJoining = createStartJoining();
    m_clearList = createButton("PushButton7", QStringLiteral("Clear List"), twipsRect(120, 3760, 3840, 405));
    m_loadSamples = createButton("PushButton8", QStringLiteral("Load Sample/Example Files"), twipsRect(4080, 3760, 3840, 405));

    m_frame = new QGroupBox(QStringLiteral("Save Results To This Folder"), this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setGeometry(twipsRect(120, 4215, 7800, 810));
    // Text1 and the browse button are children of the frame, so their places are measured from the
    // frame, not the window.
    m_outputFolder = new FolderLineEdit(m_frame);
    m_outputFolder->setObjectName(QStringLiteral("Text1"));
    m_outputFolder->setGeometry(twipsRect(240, 300, 6630, 345));
    m_browse = new QPushButton(QStringLiteral("..."), m_frame);
    m_browse->setObjectName(QStringLiteral("PushButton12"));
    m_browse->setGeometry(twipsRect(6960, 300, 600, 345));
    m_browse->setFont(arialBold(11.25));

    m_help = createButton("PushButton6", QStringLiteral("Help"), twipsRect(120, 120, 7800, 405));
}

QPushButton *MainWindow::createButton(const char *name, const QString &caption, const QRect &place)
{
    return placeButton(new QPushButton(caption, this), name, place);
}

// Shared by plain buttons and the split button, so both get the same name, place and font.
QPushButton *MainWindow::placeButton(QPushButton *button, const char *name, const QRect &place)
{
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setFont(arialBold(11.25));
    return button;
}

QPushButton *MainWindow::createStartJoining()
{
    // The joining options hang under the button's arrow, so the layout stays as designed.
    auto *button = new SplitButton(QStringLiteral("Start Joining"), this);
    // The menu reads the remembered options through m_context while it is built, so m_context must
    // be complete before createControls runs.
    m_joinOptions = new JoinOptionsMenu(m_context, button);
    button->setArrowMenu(m_joinOptions);
    button->setToolTip(s_startJoiningHint);
    return placeButton(button, "PushButton2", twipsRect(120, 5140, 7800, 405));
}

void MainWindow::arrangeTabOrder()
{
    // Fifteen controls chained by fourteen setTabOrder calls, each putting order[i] right after
    // order[i - 1].
    const QList<QWidget *> order{m_listView, m_webBrowser1, m_webBrowser2, m_moveUp, m_moveDown, m_progressBar, m_addFiles, m_addFolder, m_startJoining,
        m_clearList, m_loadSamples, m_frame, m_outputFolder, m_browse, m_help};
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void MainWindow::letReturnPressButtons()
{
    // As Space does; outside a dialog a push button takes Return only when told so.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        // findChildren searches recursively, so this reaches PushButton12 inside the frame and the
        // Start Joining split button too; a button created after this call would be left out.
        button->setAutoDefault(true);
    }
}

void MainWindow::showWhereTheFocusIs()
{
    // The first control takes the focus; showEvent has it drawn.
    m_listView->setFocus(Qt::OtherFocusReason);
}

void MainWindow::createCommands()
{
    // Every command shares m_context and the same FileList; ListEditing is also given the view for
    // its current entry, hit test and pointer.
    m_listEditing = std::make_unique<filelist::ListEditing>(m_context, m_fileList, *m_listView);
    m_addFilesCommand = std::make_unique<filelist::AddFilesCommand>(m_context, m_fileList);
    // The folder box wraps Text1 and must exist before the OutputFolder command built on it.
    m_outputFolderBox = std::make_unique<LineEditFolderBox>(*m_outputFolder);
    m_outputFolderCommand = std::make_unique<join::OutputFolder>(m_context, *m_outputFolderBox);
    m_addFolderCommand = std::make_unique<filelist::AddFolderCommand>(m_context, m_fileList);
    m_droppedFiles = std::make_unique<filelist::DroppedFiles>(m_context, m_fileList);
    m_samples = std::make_unique<filelist::Samples>(m_context, m_fileList);
    // Both callbacks capture this, so each call reads the folder text and builds a shaping as they
    // are at that moment, not as they were here.
    m_join = std::make_unique<join::JoinCommand>(
        m_context, m_fileList, [this] { return m_outputFolderCommand->text(); }, [this] { return shapingForThisRun(); });
}

void MainWindow::connectCommands()
{
    // Any command that changes the shared pointer value has the window's cursor follow through
    // showPointer.
    connect(&m_pointer, &MousePointer::changed, this, &MainWindow::showPointer);
    connect(m_help, &QPushButton::clicked, this, &MainWindow::PushButton6_Click);
    connectFileList();
    connectOutputFolder();
    connectJoin();
}

void MainWindow::connectFileList()
{
    filelist::ListEditing *editing = m_listEditing.get();
    // The lambdas hold the raw pointer; the command lives in m_listEditing for as long as the
    // window, and the connections end with the window as their context.
    connect(m_listView, &ListView::KeyDown, this, [editing](int key) { editing->ListView1_KeyDown(key); });
    connect(m_listView, &ListView::DblClick, this, [editing] { editing->ListView1_DblClick(); });
    connect(m_listView, &ListView::ItemClick, this, [editing] { editing->ListView1_ItemClick(); });
    connect(m_listView, &ListView::MouseDown, this, [editing] { editing->ListView1_MouseDown(); });
    connect(m_listView, &ListView::MouseMove, this, [editing](QPoint point) { editing->ListView1_MouseMove(point); });
    connect(m_listView, &ListView::MouseUp, this, [editing] { editing->ListView1_MouseUp(); });
    connect(m_moveUp, &QPushButton::clicked, this, [editing] { editing->PushButton4_Click(); });
    connect(m_moveDown, &QPushButton::clicked, this, [editing] { editing->PushButton5_Click(); });
    connect(m_clearList, &QPushButton::clicked, this, [editing] { editing->PushButton7_Click(); });
    connect(m_addFiles, &QPushButton::clicked, this, [this] { m_addFilesCommand->PushButton1_Click(); });
    connect(m_addFolder, &QPushButton::clicked, this, [this] { m_addFolderCommand->PushButton3_Click(); });
    connect(m_loadSamples, &QPushButton::clicked, this, [this] { m_samples->PushButton8_Click(); });
    // Dereferenced at once: OLEDragDrop is emitted only from the view's dropEvent, with that
    // event's own mime data.
    connect(m_listView, &ListView::OLEDragDrop, this, [this](const QMimeData *data) { m_droppedFiles->ListView1_OLEDragDrop(*data); });
}

void MainWindow::connectOutputFolder()
{
    join::OutputFolder *outputFolder = m_outputFolderCommand.get();
    // textChanged fires for typing, for a dropped folder and for setText alike, so Text1_Change
    // sees every change of the text.
    connect(m_outputFolder, &QLineEdit::textChanged, this, [outputFolder] { outputFolder->Text1_Change(); });
    connect(m_browse, &QPushButton::clicked, this, [outputFolder] { outputFolder->PushButton12_Click(); });
}

void MainWindow::connectJoin()
{
    join::JoinRun *run = &m_join->run();
    connect(m_startJoining, &QPushButton::clicked, this, [run] { run->PushButton2_Click(); });
    // The run reports a percentage as a double; qRound turns 49.5 into 50 for the 0 to 100 range
    // set in createControls.
    connect(run, &join::JoinRun::progressValueChanged, m_progressBar, [this](double percent) { m_progressBar->setValue(qRound(percent)); });
    // Each progress text replaces the format, which starts as the idle text.
    connect(run, &join::JoinRun::progressTextChanged, m_progressBar, &QProgressBar::setFormat);
}

join::JoinShaping *MainWindow::shapingForThisRun()
{
    // Asked only as a run starts, so the shaping of the run before has done its work.
    const join::JoinOptions::Chosen chosen = m_joinOptions->chosen();
    // With no option checked no shaping is made and the run gets nullptr; otherwise a new
    // JoinOptions, built from the folder text and list as they are now, replaces and destroys the
    // previous one.
    m_joinShaping = chosen.any() ? std::make_unique<join::JoinOptions>(chosen, m_outputFolderCommand->text(), m_fileList) : nullptr;
    return m_joinShaping.get();
}

void MainWindow::trackHover()
{
    setMouseTracking(true);
    const QList<QWidget *> watchedControls{
        m_moveUp, m_moveDown, m_addFiles, m_addFolder, m_startJoining, m_clearList, m_loadSamples, m_browse, m_help, m_frame, m_outputFolder};
    for (QWidget *watched : watchedControls) {
        watched->setMouseTracking(true);
        watched->setAttribute(Qt::WA_NoMousePropagation); // the window's own motion handler sets another pointer
        watched->installEventFilter(this);
    }
}

void MainWindow::Form_Load()
{
    // Each row runs in turn; a row that throws shows the box with its own number and the next row
    // still runs, so a failing skin or pointer picture cannot keep the column header from being
    // added.
    Trap trap(m_errorBox, s_formLoadLocation);
    bool skinFound = true; // a failing test still runs what it governs
    bool handPointerFound = true;
    trap.run({
        {100, [&] { skinFound = skinFileFound(); }},
        {100, [&] { return skinFound; }, [&] { paintButtonFace(); }},
        {100, [&] { return skinFound; }, [&] { applySkin(); }},
        {104, [&] { setWindowTitle(QLatin1String(s_productName)); }},
        {104, [&] { setWindowIcon(QIcon(QStringLiteral(":/folioweld.png"))); }},
        {104, [&] { QGuiApplication::setApplicationDisplayName(applicationTitle(QLatin1String(s_productName))); }},
        {106, [&] { handPointerFound = FileExists(m_context.programFolder + s_handPointerFile); }},
        {108, [&] { return handPointerFound; }, [&] { loadHandPointer(); }},
        {110, [&] { visitHomePageNowAndThen(); }},
        {110, [&] { m_samples->recordSamplesIfMissing(); }},
        {126, [&] { m_samples->recordSamplesIfMissing(); }},
        {128, [&] { m_fileList.AddColumnHeader(s_columnHeader); }},
        {130, [&] { m_listView->header()->resizeSection(0, twipsToPixels(s_columnWidthTwips)); }},
        {132, [&] { m_outputFolderCommand->fillAtStartUp(); }},
    });
}

bool MainWindow::skinFileFound() const
{
    // Only a regular file counts: a folder or nothing at that path leaves both skin rows skipped.
    return QFileInfo(m_context.programFolder + s_skinFile).isFile();
}

void MainWindow::paintButtonFace()
{
    // The window and Frame1 both fill their background with the application's button colour,
    // replacing the white set in the constructor.
    for (QWidget *surface : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_frame)}) {
        QPalette face = surface->palette();
        face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
        surface->setPalette(face);
        surface->setAutoFillBackground(true);
    }
}

void MainWindow::applySkin()
{
    // A read failure throws out of readSkin before setStyleSheet runs, so the window keeps the
    // style it had.
    setStyleSheet(readSkin(m_context.programFolder + s_skinFile));
}

void MainWindow::loadHandPointer()
{
    // If loading throws, the assignment never happens and m_handPointer stays unset, so
    // showPointer shows the default pointer for the custom value.
    m_handPointer = loadPointerPicture(m_context.programFolder + s_handPointerFile);
}

void MainWindow::visitHomePageNowAndThen()
{
    // The seed is whole seconds since midnight: at 00:01:05 it is 65000 / 1000 = 65.
    m_context.platform.random.seed(QTime::currentTime().msecsSinceStartOfDay() / 1000);
    // The fraction is scaled by 100, truncated and raised by one: 0.065 gives 6 + 1 = 7, the draw
    // that opens the home page.
    const int draw = static_cast<int>(m_context.platform.random.fraction() * 100) + 1;
    if (draw == s_homePageDraw) {
        m_context.platform.desktop.openUrl(s_homePage);
    }
}

void MainWindow::centreOnScreen()
{
    // primaryScreen can be null when no screen is known; the window then stays where it was
    // placed.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // A rectangle of the window's size at the origin is centred on the screen's available
        // area, and its top-left corner becomes the window's position.
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void MainWindow::PushButton6_Click()
{
    Trap trap(m_errorBox, s_helpLocation);
    trap.run({
        {100, [&] { m_context.platform.messages.inform(s_helpText); }},
    });
}

void MainWindow::showPointer(int value)
{
    // Any value other than Arrow, Hourglass and Custom shows the system's default pointer.
    switch (value) {
    case MousePointer::Arrow:
        setCursor(Qt::ArrowCursor);
        break;
    case MousePointer::Hourglass:
        setCursor(Qt::WaitCursor);
        break;
    case MousePointer::Custom:
        m_handPointer ? setCursor(*m_handPointer) : unsetCursor(); // without its picture the value shows the default
        break;
    default:
        unsetCursor();
        break;
    }
}

void MainWindow::pointAtButton()
{
    // While the pointer reports busy, hovering over a button leaves it as it is.
    if (!m_pointer.isBusy()) {
        m_pointer.set(MousePointer::Custom);
    }
}

void MainWindow::pointAtBackground()
{
    if (!m_pointer.isBusy()) {
        m_pointer.set(MousePointer::Default);
    }
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Only motion over the window's own background arrives here, since the watched controls keep
    // their mouse events from propagating to the window.
    pointAtBackground();
    QWidget::mouseMoveEvent(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        // The frame and Text1 count as background and get the default pointer; every other watched
        // control is a button and gets the custom one.
        if (watched == m_frame || watched == m_outputFolder) {
            pointAtBackground();
        } else {
            pointAtButton();
        }
    }
    // The base filter lets the event through, so the watched control still handles its own motion
    // and entering.
    return QWidget::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing forgets how the focus came, so the focus would be drawn only
    // after the first Tab; the user sees where it is from the start.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Settings are written when they change, so nothing is left to save, and
    // a command that is still running ends with the program.
    event->accept();
    m_context.platform.desktop.endProgram();
}

} // namespace folioweld::app
