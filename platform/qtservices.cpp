/*
 * Implements every platform component on Qt widgets, standard paths and the clipboard, each as a
 * class private to this file, and bundles one of each in QtServices::Parts. QtServices allocates
 * Parts once, and services() returns references into it, so a Services must not outlive the
 * QtServices that made it. Each dialog takes as its parent whatever window is active when it
 * opens, and an empty title falls back to the application's display name. Between calls, the
 * open-file dialog carries over the last filter and folder, and the random draw carries over its
 * engine state.
 */
#include "qtservices.h"

#include "app/failure.h"
#include "clipboard.h"
#include "desktop.h"
#include "folderdialog.h"
#include "inputbox.h"
#include "messagebox.h"
#include "openfiledialog.h"
#include "pointerposition.h"
#include "randomdraw.h"
#include "settingslocation.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace folioweld::platform {
namespace {

// QApplication::activeWindow is null when no window of this application is active; in that case
// the dialogs open as top-level windows.
QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

// An empty title means the caller has none, so the dialog still gets a title from the
// application's display name.
QString titleOrApplication(const QString &title)
{
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

class QtMessageBox final : public MessageBox
{
public:
    MessageAnswer show(const QString &text, const QString &title, MessageButtons buttons, MessageIcon icon) override
    {
        QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                        titleOrApplication(title),
                        text,
                        buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                        dialogParent());
        const int answer = box.exec();
        // For an Ok box the exec result is ignored, so closing it any way counts as Ok.
        if (buttons == MessageButtons::Ok) {
            return MessageAnswer::Ok;
        }
        // Escape or the close button on a Yes/No box gives something other than Yes, and that
        // reads as No.
        return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
};

class QtInputBox final : public InputBox
{
public:
    std::optional<QString> ask(const QString &prompt, const QString &title, const QString &initial) override
    {
        // accepted stays false unless the user confirms, so a cancelled prompt returns nullopt
        // while an accepted empty field returns an empty string.
        bool accepted = false;
        const QString text = QInputDialog::getText(dialogParent(), titleOrApplication(title), prompt, QLineEdit::Normal, initial, &accepted);
        if (!accepted) {
            return std::nullopt;
        }
        return text;
    }
};

class QtOpenFileDialog final : public OpenFileDialog
{
protected:
    // Returns the selected files, or an empty list on cancel. The filter and folder are stored
    // even after a cancel, so the next dialog opens where the user left off.
    QStringList pickFiles(const QString &title, const QStringList &nameFilters, bool multiSelect) override
    {
        QFileDialog dialog(dialogParent(), title);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::HideNameFilterDetails); // shows the names as the program states them
        dialog.setNameFilters(nameFilters);
        // The last choice is restored only if there was one. selectNameFilter needs the whole
        // filter text, which chosenFilter has already recovered.
        if (!m_lastFilter.isEmpty()) {
            dialog.selectNameFilter(m_lastFilter);
        }
        if (!m_lastFolder.isEmpty()) {
            dialog.setDirectory(m_lastFolder);
        }
        const bool accepted = dialog.exec() == QDialog::Accepted;
        // The filter is stored in its full form, so it can be selected again on the next call.
        m_lastFilter = chosenFilter(nameFilters, dialog.selectedNameFilter());
        // Records the folder the dialog ended in, whether the user accepted or cancelled.
        m_lastFolder = dialog.directory().absolutePath();
        return accepted ? dialog.selectedFiles() : QStringList();
    }

private:
    // The dialog names the user's choice as it shows it, without the patterns
    // that it hides, and finds a choice again only by the whole filter.
    static QString chosenFilter(const QStringList &nameFilters, const QString &shown)
    {
        // Example: if the filter is "Web pages (*.html *.htm)" and the dialog reports "Web pages",
        // the prefix "Web pages (" matches and the full filter is returned. A shown text that
        // matches no filter is returned unchanged.
        for (const QString &filter : nameFilters) {
            if (filter == shown || filter.startsWith(shown + QStringLiteral(" ("))) {
                return filter;
            }
        }
        return shown;
    }

    QString m_lastFilter; // the user's last choice, kept for the run of the program
    QString m_lastFolder; // where the dialog was closed, as the platform would remember it
};

class QtFolderDialog final : public FolderDialog
{
public:
    QString pickFolder(const QString &prompt, const QString &initialFolder) override
    {
        // Returns an empty string when the user cancels, and otherwise the chosen folder.
        return QFileDialog::getExistingDirectory(dialogParent(), prompt, initialFolder, QFileDialog::ShowDirsOnly);
    }
};

class QtDesktop final : public Desktop
{
public:
    // Prefers the desktop folder, then the home folder, and accepts each only if it exists as a
    // directory; when neither does, it returns nullopt.
    std::optional<QString> desktopFolder() override
    {
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) {
            return desktop;
        }
        const QString home = QDir::homePath();
        if (!home.isEmpty() && QFileInfo(home).isDir()) {
            return home;
        }
        return std::nullopt;
    }

    void openUrl(const QUrl &url) override
    {
        // QDesktopServices::openUrl returns false when nothing could be started for the URL; that
        // case becomes an app::Failure that names the URL as it is displayed.
        if (!QDesktopServices::openUrl(url)) {
            throw app::Failure(QStringLiteral("No program could be started to open %1.").arg(url.toDisplayString()));
        }
    }

    void endProgram() override
    {
        // Flushes every C output stream first, because std::_Exit ends the process without
        // flushing stdio, running atexit handlers or destroying statics.
        std::fflush(nullptr);
        std::_Exit(0); // settings are already on disk; nothing else is kept
    }
};

class QtClipboard final : public Clipboard
{
public:
    void setHtml(const QString &html, const QString &plainText) override
    {
        // setMimeData hands ownership of this QMimeData to the clipboard, so it is not deleted
        // here.
        auto *data = new QMimeData;
        // Offers HTML and plain text together, so a paste target that cannot take HTML still gets
        // the text.
        data->setHtml(html);
        data->setText(plainText);
        QGuiApplication::clipboard()->setMimeData(data);
    }

    QString html() const override
    {
        // The null check covers a clipboard with no data; that case, and content without HTML,
        // both give an empty string.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasHtml() ? data->html() : QString();
    }
};

class QtRandomDraw final : public RandomDraw
{
public:
    // The int is converted to the engine's unsigned result type, so a negative seed wraps to a
    // large value instead of being rejected.
    void seed(int seed) override { m_engine.seed(static_cast<std::mt19937::result_type>(seed)); }
    // A new distribution is built on each call, so all the state lives in m_engine; the value lies
    // in [0, 1).
    double fraction() override { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }

private:
    std::mt19937 m_engine;
};

class QtPointerPosition final : public PointerPosition
{
public:
    QPoint position() const override { return QCursor::pos(); }
};

class QtSettingsLocation final : public SettingsLocation
{
public:
    QString settingsFile() const override
    {
        // Uses the generic config folder rather than a per-application one, so the INI file sits
        // directly in that folder.
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Kestrelco.ini");
    }
};

} // namespace

// Members are built in the order listed here and destroyed in reverse order; each component exists
// once for the life of the QtServices that owns it.
struct QtServices::Parts {
    QtMessageBox messages;
    QtInputBox input;
    QtOpenFileDialog openFiles;
    QtFolderDialog folders;
    QtDesktop desktop;
    QtClipboard clipboard;
    QtRandomDraw random;
    QtPointerPosition pointer;
    QtSettingsLocation settingsLocation;
};

QtServices::QtServices()
    : m_parts(std::make_unique<Parts>())
{
}

// Defaulted here, where Parts is a complete type, because std::unique_ptr needs the full type to
// delete it.
QtServices::~QtServices() = default;

Services QtServices::services()
{
    // The returned references point into m_parts and stay valid only as long as this QtServices
    // does.
    Parts &p = *m_parts;
    return Services{p.messages, p.input, p.openFiles, p.folders, p.desktop, p.clipboard, p.random, p.pointer, p.settingsLocation};
}

} // namespace folioweld::platform
