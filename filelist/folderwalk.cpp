#include "folderwalk.h"

#include "naturalorder.h"
#include "walkreport.h"

#include "app/core/eventloop.h"
#include "app/core/failure.h"
#include "app/core/filenames.h"
#include "app/core/paths.h"
#include "app/shell/trap.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <unordered_set>
#include <variant>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folioweld::filelist {
namespace {

const QString s_location = QLatin1String(s_getSubDirectoriesLocation);
const QString s_cannotBeRead = QStringLiteral("The folder %1 cannot be read: %2.");
const QString s_cannotBeSearched = QStringLiteral("The folder %1 cannot be searched: %2.");
const QString s_notUtf8 = QStringLiteral("The name %1 is not valid UTF-8, so it cannot be opened by its name.");
const QString s_holdsNul = QStringLiteral("The name %1 holds a NUL character, which no file name can hold.");
const QString s_controlCharacter = QStringLiteral("The folder %1 has a control character in its name.");
const QString s_tooLong = QStringLiteral("The path %1 is too long to be opened (%2 bytes or more).");

// One name of a folder as the file system keeps it.
struct FolderEntry {
    QByteArray bytes;
    QString name; // decodedName(bytes); stands in for bytes only when validUtf8
    bool validUtf8;
    unsigned char type; // DT_DIR, DT_REG, DT_LNK, DT_UNKNOWN, ...
    QString sortKey; // naturalSortKey(name)
};

// text: s_cannotBeRead or s_cannotBeSearched.
app::Failure folderFailure(const QString &text, const QByteArray &folder, int error)
{
    int number = 0;
    if (error == EACCES || error == EPERM) {
        number = s_permissionDenied;
    } else if (error == ENOENT || error == ENOTDIR) {
        number = s_pathNotFound;
    }
    return app::Failure(text.arg(app::shownName(app::decodedName(folder)), qt_error_string(error)), number);
}

// Natural order, as file managers list a folder; one order for every name.
bool listedBefore(const FolderEntry &left, const FolderEntry &right)
{
    const int order = naturalCompare(left.sortKey, right.sortKey);
    return order != 0 ? order < 0 : left.bytes < right.bytes;
}

// What a listing looks for: the kinds of entry that may be subfolders, or files.
enum class Looking {
    ForFolders,
    ForFiles
};

bool mayBe(Looking looking, unsigned char type)
{
    if (looking == Looking::ForFolders) {
        return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
    }
    return type != DT_DIR;
}

// The names of folder that may be what the caller looks for, but "." and
// "..", sorted as the walk lists them.
std::vector<FolderEntry> readFolder(const QByteArray &folder, Looking looking)
{
    std::unique_ptr<DIR, int (*)(DIR *)> directory(::opendir(folder.constData()), &::closedir);
    if (!directory) {
        throw folderFailure(s_cannotBeRead, folder, errno);
    }
    // A folder that can be listed but not searched names entries that cannot be opened.
    if (::faccessat(AT_FDCWD, folder.constData(), X_OK, AT_EACCESS) != 0) {
        throw folderFailure(s_cannotBeSearched, folder, errno);
    }
    std::vector<FolderEntry> entries;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(directory.get());
        if (!entry) {
            break;
        }
        const QByteArray bytes(entry->d_name);
        if (!mayBe(looking, entry->d_type) || bytes == "." || bytes == "..") {
            continue;
        }
        const QString name = app::decodedName(bytes);
        entries.push_back({bytes, name, bytes.isValidUtf8(), entry->d_type, naturalSortKey(name)});
    }
    if (errno != 0) {
        throw folderFailure(s_cannotBeRead, folder, errno);
    }
    std::sort(entries.begin(), entries.end(), listedBefore);
    return entries;
}

struct FolderIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderIdentity &other) const = default;
};

struct FolderIdentityHash {
    size_t operator()(const FolderIdentity &identity) const { return std::hash<ino_t>()(identity.inode) ^ (std::hash<dev_t>()(identity.device) << 1); }
};

// The identity of a folder, or the error number when path names no folder now.
std::variant<FolderIdentity, int> folderIdentity(const QByteArray &path)
{
    struct stat status;
    if (::stat(path.constData(), &status) != 0) {
        return errno;
    }
    if (!S_ISDIR(status.st_mode)) {
        return ENOTDIR;
    }
    return FolderIdentity{status.st_dev, status.st_ino};
}

bool isRegularFile(const QByteArray &path)
{
    struct stat status;
    return ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

void leaveOut(WalkReport *report, const QString &sentence)
{
    if (report) {
        report->leftOut(sentence);
    }
}

void removeFirst(QStringList &folders, const QString &folder)
{
    const qsizetype position = folders.indexOf(folder);
    if (position >= 0) {
        folders.removeAt(position);
    }
}

// One walk: remembers the folders it has reached, so that a folder reached
// again through a symbolic link is not walked twice and link loops end.
class FolderWalk
{
public:
    FolderWalk(app::Trap &trap, WalkReport &report)
        : m_trap(trap)
        , m_report(report)
    {
    }

    // Lists the subfolders of every entry of level, in order; drops the
    // entries whose subfolders cannot be listed.
    QStringList firstPass(QStringList &level)
    {
        QStringList found;
        bool innerHandling = false;
        qsizetype position = 0;
        while (position < level.size()) {
            if (!walkEntry(level, level.at(position), innerHandling, found)) {
                ++position; // the entry stayed; a dropped one leaves the next entry at position
            }
        }
        return found;
    }

    // Turns found (depth 1) into every deeper level in turn, breadth-first,
    // level by level, so neither the stack nor the memory grows with depth.
    void deeperLevels(QStringList &found)
    {
        QStringList level = std::move(found);
        found.clear();
        while (!level.isEmpty()) {
            QStringList next = firstPass(level);
            found.append(level);
            level = std::move(next);
        }
    }

    void secondPass(const QStringList &found, QStringList &folders)
    {
        for (const QString &folder : found) {
            bool exists = true;
            m_trap.run({
                {154, [&] { exists = app::FolderExists(folder); }},
                {156, [&] { return exists; }, [&] { app::yieldOnce(); }},
                {160, [&] { return exists; }, [&] { folders.append(folder); }},
            });
        }
    }

private:
    // Answers whether folder was dropped from level. folder is a copy, as the
    // entry it came from may be the one removed.
    bool walkEntry(QStringList &level, const QString folder, bool &innerHandling, QStringList &found)
    {
        bool dropped = false;
        // From the moment a folder is examined, a folder that cannot be read
        // ends its own entry quietly instead of showing the box.
        auto absorbed = [&](std::function<void()> statement) {
            return [&, statement] {
                try {
                    statement();
                } catch (const app::Failure &failure) {
                    if (!innerHandling) {
                        throw;
                    }
                    m_report.leftOut(failure.description());
                    dropped = failure.number() == s_permissionDenied || failure.number() == s_pathNotFound;
                    m_trap.goTo(148);
                }
            };
        };
        const QByteArray folderBytes = QFile::encodeName(folder);
        m_trap.run({
            {108, [&] { return !app::FolderExists(folder); }, [&] { m_trap.goTo(148); }},
            {110, [&] { return folderBytes.size() >= s_pathLimit; }, [&] { m_trap.goTo(148); }},
            {112, absorbed([&] { rememberFolder(folderBytes); })},
            {114, absorbed([&] { app::yieldOnce(); })},
            {116, [&] { innerHandling = true; }}, // Linux refuses no folder by its attributes
            {118, absorbed([&] { appendSubfolders(folder, folderBytes, found); })},
            {148, [&] { return dropped; }, [&] { removeFirst(level, folder); }},
        });
        return dropped;
    }

    void rememberFolder(const QByteArray &folder)
    {
        const std::variant<FolderIdentity, int> identity = folderIdentity(folder);
        if (const int *error = std::get_if<int>(&identity)) {
            throw folderFailure(s_cannotBeRead, folder, *error);
        }
        m_walked.insert(std::get<FolderIdentity>(identity));
    }

    void appendSubfolders(const QString &folder, const QByteArray &folderBytes, QStringList &found)
    {
        for (const FolderEntry &entry : readFolder(folderBytes, Looking::ForFolders)) {
            const QString subfolder = folder + entry.name + QLatin1Char('/');
            if (!isNewSubfolder(entry, folderBytes + entry.bytes + '/', subfolder)) {
                continue;
            }
            app::yieldOnce();
            found.append(subfolder);
        }
    }

    // A subfolder that may be walked and has not been reached before. One that
    // cannot be walked for its name or length is reported; an entry that is no
    // folder is left to the listing of files.
    bool isNewSubfolder(const FolderEntry &entry, const QByteArray &path, const QString &subfolder)
    {
        if (entry.bytes.size() >= s_nameLimit || path.size() >= s_pathLimit) {
            if (entry.type == DT_DIR) {
                m_report.leftOut(s_tooLong.arg(app::shownName(subfolder)).arg(s_pathLimit));
            }
            return false;
        }
        const std::variant<FolderIdentity, int> identity = folderIdentity(path);
        const FolderIdentity *reached = std::get_if<FolderIdentity>(&identity);
        if (!reached) {
            return false;
        }
        if (!entry.validUtf8) {
            m_report.leftOut(cannotBeNamed(subfolder));
            return false;
        }
        if (HasUnsafeCharacters(entry.name)) {
            m_report.leftOut(s_controlCharacter.arg(app::shownName(subfolder)));
            return false;
        }
        return m_walked.insert(*reached).second;
    }

    app::Trap &m_trap;
    WalkReport &m_report;
    std::unordered_set<FolderIdentity, FolderIdentityHash> m_walked;
};

std::u32string caseFolded(const QString &text)
{
    const QList<uint> codes = text.toCaseFolded().toUcs4();
    return std::u32string(codes.begin(), codes.end());
}

// The name as its folder holds it, then the forms that the short names of
// Windows add: with an empty extension, or with the extension cut to three.
std::vector<std::u32string> wildcardForms(const QString &name)
{
    const std::u32string form = caseFolded(name);
    std::vector<std::u32string> forms{form};
    const size_t dot = form.rfind(U'.');
    if (dot == std::u32string::npos) {
        forms.push_back(form + U'.');
    } else if (form.size() - dot - 1 > 3) {
        forms.push_back(form.substr(0, dot + 4));
    }
    return forms;
}

bool matches(const std::u32string &name, const std::u32string &pattern)
{
    size_t n = 0;
    size_t p = 0;
    size_t starPattern = std::u32string::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern != std::u32string::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') {
        ++p;
    }
    return p == pattern.size();
}

bool matchesAnyForm(const QString &name, const std::u32string &foldedPattern)
{
    if (foldedPattern == U"*.*" || foldedPattern == U"*") {
        return true; // every name, with or without a dot
    }
    const std::vector<std::u32string> forms = wildcardForms(name);
    return std::any_of(forms.begin(), forms.end(), [&](const std::u32string &form) { return matches(form, foldedPattern); });
}

} // namespace

void GetSubDirectories2016(QStringList &folders, bool recurse, app::ErrorBox &errorBox, WalkReport &report)
{
    app::Trap trap(errorBox, s_location);
    FolderWalk walk(trap, report);
    QStringList found;
    trap.run({
        {104, [&] { found.clear(); }},
        {106, [&] { found = walk.firstPass(folders); }},
        {150, [&] { return recurse && !found.isEmpty(); }, [&] { walk.deeperLevels(found); }},
        {152, [&] { walk.secondPass(found, folders); }},
    });
}

QStringList ListFolderFiles(const QString &folder, const QString &pattern, WalkReport *report)
{
    const QString path = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QByteArray pathBytes = QFile::encodeName(path);
    std::vector<FolderEntry> entries;
    try {
        entries = readFolder(pathBytes, Looking::ForFiles);
    } catch (const app::Failure &failure) {
        if (failure.number() == s_pathNotFound) {
            return {}; // a folder that has vanished holds no file
        }
        throw;
    }
    const std::u32string foldedPattern = caseFolded(pattern);
    QStringList names;
    for (const FolderEntry &entry : entries) {
        const QByteArray entryPath = pathBytes + entry.bytes;
        // The listing already tells a regular file; links and unknown kinds are looked up.
        if (!matchesAnyForm(entry.name, foldedPattern) || (entry.type != DT_REG && !isRegularFile(entryPath))) {
            continue;
        }
        if (!entry.validUtf8) {
            leaveOut(report, cannotBeNamed(path + entry.name));
        } else if (entryPath.size() >= s_pathLimit) {
            leaveOut(report, s_tooLong.arg(app::shownName(path + entry.name)).arg(s_pathLimit));
        } else {
            names.append(entry.name);
        }
    }
    return names;
}

QString cannotBeNamed(const QString &path)
{
    if (path.contains(QChar(0))) {
        return s_holdsNul.arg(app::shownName(path));
    }
    return path.isValidUtf16() ? QString() : s_notUtf8.arg(app::shownName(path));
}

bool FileCanBeOpened(const QString &path)
{
    return !path.isEmpty() && app::isNameable(path) && isRegularFile(QFile::encodeName(path));
}

bool HasUnsafeCharacters(const QString &name)
{
    const QList<uint> codes = name.toUcs4();
    return !name.isValidUtf16() || std::any_of(codes.begin(), codes.end(), [](uint code) { return code < 32 || (code >= 127 && code <= 159); });
}

bool MatchesWildcard(const QString &name, const QString &pattern)
{
    return matchesAnyForm(name, caseFolded(pattern));
}

bool IsSkippedName(const QString &name)
{
    return name.startsWith(QLatin1Char('~'));
}

QString FilePathIn(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

} // namespace folioweld::filelist
