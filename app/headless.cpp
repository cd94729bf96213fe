/*
 * Runs the join from the command line without a window. parse turns the arguments, and any list
 * file, into a Request or an early exit status. join then builds the same Context the window uses,
 * with a console message box in its place. It feeds the items through the drop path into a file
 * list and drives the join command once. The outcome, together with the count of items that did
 * not reach the result, decides the exit status.
 */
#include "headless.h"

#include "app/core/filenames.h"
#include "app/shell/errorbox.h"
#include "app/shell/mousepointer.h"
#include "app/shell/settings.h"
#include "filelist/droppedfiles.h"
#include "filelist/filelist.h"
#include "filelist/walkreport.h"
#include "join/joincommand.h"
#include "join/joinoptions.h"
#include "platform/consolemessagebox.h"
#include "platform/qt/qtservices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <unistd.h>
#include <variant>

namespace folioweld::app {
namespace {

// The exit statuses that s_description and the help text promise.
constexpr int s_exitDone = 0;
constexpr int s_exitCannotJoin = 1;
constexpr int s_exitUsage = 2;
constexpr int s_exitSomeNotJoined = 3;

const QString s_description = QStringLiteral("Joins the files, in order, into FOLDER/joined.html, exactly as \"Start Joining\" does.\n"
                                             "A folder among the items adds every file of it and of its subfolders, breadth-first,\n"
                                             "as a drop onto the list does. Messages go to standard error, \"Done.\" to standard output.\n"
                                             "Exit status: 0 \"Done.\" with every item joined, 1 \"Can not join.\", 2 no files, a missing folder\n"
                                             "or bad usage, 3 \"Done.\" but some items not joined: each is named on standard error, then how many.\n"
                                             "Without the options from --rebase-links to --markers the result is exactly that of the window;\n"
                                             "each option changes it as its line says, and they combine (docs/joining-options.md).");

struct Request {
    QString outputFolder;
    QStringList items;
    bool printList = false;
    join::JoinOptions::Chosen options;
};

// Writes the UTF-8 bytes by size, so an embedded NUL does not cut the text short.
void printTo(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream); // all of it, a NUL included
}

// Reads the whole list file, or standard input for "-", as one path per line. A failure is printed
// here, and the caller only returns the usage status.
std::optional<QStringList> readListFile(const QString &name)
{
    QFile file;
    // The comma sets the file name first, then opens the named file.
    const bool opened = name == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly) : (file.setFileName(name), file.open(QIODevice::ReadOnly));
    if (!opened) {
        printTo(stderr, QStringLiteral("folioweld: cannot read the list %1: %2\n").arg(name, file.errorString()));
        return std::nullopt;
    }
    QStringList paths;
    // Both LF and CR LF endings work, and blank lines are dropped. Each line goes through
    // decodedName, so a name that is not UTF-8 keeps its bytes as escapes.
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!line.isEmpty()) {
            paths.append(decodedName(line));
        }
    }
    return paths;
}

// The request, or the exit status when there is nothing to join.
std::variant<Request, int> parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(s_description);
    const QCommandLineOption join(QStringLiteral("join"), QStringLiteral("Join the items without opening the window."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("The output folder."), QStringLiteral("FOLDER"));
    const QCommandLineOption list(
        QStringLiteral("list"), QStringLiteral("Read the items from FILE, one path per line (- for standard input)."), QStringLiteral("FILE"));
    const QCommandLineOption printList(QStringLiteral("print-list"), QStringLiteral("Print the list that would be joined, one entry per line, and stop."));
    parser.addOptions({join, output, list, printList});
    // One switch for each entry of the join options table, added in table order so that index i
    // below finds its own entry.
    QList<QCommandLineOption> joinOptions;
    for (const join::JoinOptions::Option &option : join::JoinOptions::options()) {
        joinOptions.append(QCommandLineOption(QLatin1String(option.name), QString::fromUtf8(option.description)));
        parser.addOption(joinOptions.last());
    }
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("ITEM"), QStringLiteral("A file or a folder to join, in order."), QStringLiteral("[ITEM...]"));

    // Unknown options and missing option values end with status 2.
    if (!parser.parse(arguments)) {
        printTo(stderr, QStringLiteral("folioweld: %1\nTry 'folioweld --help'.\n").arg(parser.errorText()));
        return s_exitUsage;
    }
    // Qt's own options (-platform, -style, ...) are taken by the window alone,
    // so --help-all has nothing to add here.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        printTo(stdout, parser.helpText());
        return s_exitDone;
    }
    if (parser.isSet(version)) {
        printTo(stdout, QStringLiteral("folioweld %1\n").arg(QCoreApplication::applicationVersion()));
        return s_exitDone;
    }
    // --print-list may leave out -o, since it stops before joining; otherwise the folder is
    // required.
    if (!parser.isSet(output) && !parser.isSet(printList)) {
        printTo(stderr, QStringLiteral("folioweld: --join needs the output folder: -o FOLDER\n"));
        return s_exitUsage;
    }
    Request request{parser.value(output), parser.positionalArguments(), parser.isSet(printList), {}};
    for (qsizetype i = 0; i < joinOptions.size(); ++i) {
        // Each table entry holds a pointer to its member of Chosen, so this sets that flag from
        // the command line.
        request.options.*join::JoinOptions::options()[size_t(i)].chosen = parser.isSet(joinOptions[i]);
    }
    // Listed paths follow the positional ones. An unreadable list ends with status 2 before
    // anything is joined.
    if (parser.isSet(list)) {
        const std::optional<QStringList> listed = readListFile(parser.value(list));
        if (!listed) {
            return s_exitUsage;
        }
        request.items += *listed;
    }
    return request;
}

// Done maps to 0, and CannotJoin and TurnedAway map to 1. The three outcomes that break out of the
// switch, and any other value, fall through to 2.
int exitStatusOf(join::JoinOutcome outcome)
{
    switch (outcome) {
    case join::JoinOutcome::Done:
        return s_exitDone;
    case join::JoinOutcome::CannotJoin:
    case join::JoinOutcome::TurnedAway:
        return s_exitCannotJoin;
    case join::JoinOutcome::NoFilesAdded:
    case join::JoinOutcome::FolderMissing:
    case join::JoinOutcome::ResultInList:
        break;
    }
    return s_exitUsage;
}

void showProgressOnTerminal(join::JoinRun &run)
{
    // Only an interactive standard error gets the progress line; redirected output gets none.
    if (!::isatty(STDERR_FILENO)) {
        return;
    }
    QObject::connect(&run, &join::JoinRun::progressTextChanged,
        [](const QString &text) { printTo(stderr, QStringLiteral("\r\033[K") + (text == QLatin1String("Progress Bar") ? QString() : text)); });
}

int join(const Request &request)
{
    // Each platform service is copied from Qt's except the message box, which is replaced by the
    // console one, so every box, error boxes included, goes to the console.
    platform::QtServices qt;
    platform::ConsoleMessageBox console({QStringLiteral("Done.")});
    const platform::Services system = qt.services();
    const platform::Services services{
        console, system.input, system.openFiles, system.folders, system.desktop, system.random, system.pointer, system.settingsLocation};
    Settings settings(services.settingsLocation);
    ErrorBox errorBox(console);
    MousePointer pointer;
    Context context{services, settings, errorBox, pointer, QCoreApplication::applicationDirPath()};

    filelist::FileList list;
    filelist::WalkReport report;
    filelist::DroppedFiles(context, list).addDroppedPaths(request.items, report);
    // Items the walk could not add are counted before the report is printed, for the total below.
    const qsizetype leftOut = report.count();
    report.tell(console);
    // Prints the list, 1-based as FileList counts it, after the report of left-out items, and
    // joins nothing.
    if (request.printList) {
        for (int i = 1; i <= list.Count(); ++i) {
            printTo(stdout, list.Text(i) + u'\n');
        }
        return s_exitDone;
    }
    std::optional<join::JoinOptions> options;
    // Options are built only when at least one was chosen. A null pointer from the lambda below
    // leaves the join as the window does it.
    if (request.options.any()) {
        options.emplace(request.options, request.outputFolder, list);
    }
    // Both lambdas hold references to locals of this function, which outlive command.
    join::JoinCommand command(
        context, list, [&request] { return request.outputFolder; }, [&options] { return options ? &*options : nullptr; });
    showProgressOnTerminal(command.run());
    // Runs the join once, through the same handler the window's button uses.
    const join::JoinOutcome outcome = command.run().PushButton2_Click();
    // Example: 2 items left out by the walk, 5 in the list and 4 joined give 3 not joined, and
    // status 3.
    const qsizetype notJoined = leftOut + list.Count() - command.run().joinedFiles();
    // Only a Done run with something missing reaches status 3.
    if (outcome != join::JoinOutcome::Done || notJoined == 0) {
        return exitStatusOf(outcome);
    }
    printTo(stderr,
        notJoined == 1 ? QStringLiteral("folioweld: 1 item was not joined; the result holds the others.\n")
                       : QStringLiteral("folioweld: %1 items were not joined; the result holds the others.\n").arg(notJoined));
    return s_exitSomeNotJoined;
}

} // namespace

bool wantsHeadless(const QStringList &arguments)
{
    // Only exact matches count, and the program name is skipped. "--join=x" or "-o" alone opens
    // the window, and --print-list needs --join beside it.
    static const QStringList s_headlessOptions{QStringLiteral("--join"), QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--help-all"),
        QStringLiteral("--version"), QStringLiteral("-v")};
    for (const QString &argument : arguments.mid(1)) {
        if (s_headlessOptions.contains(argument)) {
            return true;
        }
    }
    return false;
}

int runHeadless(const QStringList &arguments)
{
    // An int means parse has already printed what it had to.
    const auto parsed = parse(arguments);
    if (const int *status = std::get_if<int>(&parsed)) {
        return *status;
    }
    return join(std::get<Request>(parsed));
}

} // namespace folioweld::app
